#pragma once
// The folder browser: a folder dialog that starts at an initial folder and,
// with a root folder, accepts only that folder or one below it.
#include <QString>

class QWidget;

class CBrowseDir {
public:
    // 1 and the chosen folder (absolute, cleaned) in result; 0 and an empty
    // result when the user cancels.
    static int BrowseForFolder(QString& result, const QString& title, QWidget* owner, const QString& root = QString(),
                               const QString& initial = QString());
};
