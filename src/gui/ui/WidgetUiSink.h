#pragma once
// Message boxes and file prompts shown as real dialogs: file prompts run
// CMultiFileDialog, folder prompts CBrowseDir.
#include "platform/UiSink.h"

#include <functional>

class QWidget;

class CWidgetUiSink : public IUiSink {
public:
    explicit CWidgetUiSink(QWidget* parent = nullptr) : m_parent(parent) {}
    void SetParent(QWidget* parent) { m_parent = parent; }
    // The folder a file prompt starts in when it names none (the open
    // project's folder); without one the toolkit's choice.
    void SetDefaultFolder(std::function<QString()> folder) { m_defaultFolder = std::move(folder); }

    int MessageBox(const QString& text, const QString& caption, UINT type) override;
    // The detail is the box's secondary (informative) text.
    int MessageBoxWithDetail(const QString& text, const QString& detail, const QString& caption, UINT type) override;
    QStringList AskFileNames(const FilePrompt& prompt) override;
    QString AskFolder(const QString& title, const QString& start, const QString& root = QString()) override;

    // "Text files (*.txt)|*.txt|All files (*.*)|*.*|" as a Qt filter list.
    static QString QtFilter(const QString& filter);
    // Where a prompt for fileName starts: a relative name is taken in
    // folder, an empty one starts in folder itself.
    static QString StartPath(const QString& fileName, const QString& folder);

private:
    QWidget* m_parent;
    std::function<QString()> m_defaultFolder;
};
