#pragma once
// The new-project dialog: the parent folder and the name of a new project.
// The project lives in a new folder named after it:
// "<folder>/<name>/<name>.vrn".
#include "platform/Types.h"

#include <QDialog>

class QLineEdit;

class CDlgNewProject : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 4037, IDC_BROWSE = 3018, IDC_FOLDER = 3112, IDC_NAME = 3113 };
    enum : UINT { NameEmpty = 6275, FolderEmpty = 6276, NameInvalid = 6042, BrowseTitle = 6278, ProjectExists = 7096 };

    explicit CDlgNewProject(QWidget* parent = nullptr);

    void SetParentFolder(const QString& folder);
    void SetProjectName(const QString& name);
    QString ParentFolder() const { return m_folder; }
    QString ProjectName() const { return m_name; }
    // The parent folder without trailing "/" or "\".
    QString StrippedFolder() const { return StripFolder(m_folder); }
    QString GetProjectPath() const { return ProjectPath(m_folder, m_name); }

    static QString StripFolder(const QString& folder);
    static QString ProjectPath(const QString& folder, const QString& name);
    // The message that refuses the entries, 0 when they are accepted.
    static UINT CheckEntries(const QString& folder, const QString& name);

    // The OK step: checks the entries, shows the refusal or closes.
    void accept() override;
    // Cancel empties both fields.
    void reject() override;
    void OnBrowse();

private:
    void UpdateData(bool fromControls);

    QString m_folder;
    QString m_name;
    QLineEdit* m_folderEdit;
    QLineEdit* m_nameEdit;
};
