#include "gui/project/DlgNewProject.h"

#include "gui/ui/SXButton.h"
#include "platform/Format.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
constexpr UINT kCaption = 20901;
constexpr UINT kNameLabel = 20902;
constexpr UINT kFolderLabel = 20903;
constexpr UINT kNote = 20920;
// The browse button's folder icon.
constexpr UINT kBrowseIcon = 5026;
} // namespace

CDlgNewProject::CDlgNewProject(QWidget* parent)
    : QDialog(parent), m_folderEdit(new QLineEdit(this)), m_nameEdit(new QLineEdit(this))
{
    setWindowTitle(ResString(kCaption));
    m_nameEdit->setObjectName(QStringLiteral("name"));
    m_folderEdit->setObjectName(QStringLiteral("folder"));
    auto* browse = new CSXButton(this);
    browse->setObjectName(QStringLiteral("browse"));
    browse->SetDlgCtrlID(IDC_BROWSE);
    browse->setFixedSize(28, 24);
    if (!browse->SetIcon(kBrowseIcon, 16, 16))
        browse->setText(QStringLiteral("..."));
    connect(browse, &QPushButton::clicked, this, &CDlgNewProject::OnBrowse);

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folderEdit, 1);
    folderRow->addWidget(browse);
    auto* form = new QFormLayout;
    form->addRow(ResString(kNameLabel), m_nameEdit);
    form->addRow(ResString(kFolderLabel), folderRow);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgNewProject::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgNewProject::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    auto* note = new QLabel(ResString(kNote), this);
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addWidget(buttons);
    resize(460, sizeHint().height());
}

void CDlgNewProject::SetParentFolder(const QString& folder)
{
    m_folder = folder;
    UpdateData(false);
}

void CDlgNewProject::SetProjectName(const QString& name)
{
    m_name = name;
    UpdateData(false);
}

void CDlgNewProject::UpdateData(bool fromControls)
{
    if (fromControls) {
        m_folder = m_folderEdit->text();
        m_name = m_nameEdit->text();
    } else {
        m_folderEdit->setText(m_folder);
        m_nameEdit->setText(m_name);
    }
}

QString CDlgNewProject::StripFolder(const QString& folder)
{
    QString f = folder;
    while (f.endsWith(QLatin1Char('/')) || f.endsWith(QLatin1Char('\\')))
        f.chop(1);
    return f;
}

QString CDlgNewProject::ProjectPath(const QString& folder, const QString& name)
{
    return Sprintf("%s/%s/%s.vrn", {StripFolder(folder), name, name});
}

UINT CDlgNewProject::CheckEntries(const QString& folder, const QString& name)
{
    if (name.isEmpty())
        return NameEmpty;
    if (folder.isEmpty())
        return FolderEmpty;
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    for (QChar c : name)
        if (forbidden.contains(c))
            return NameInvalid;
    // "." and ".." would name the parent folder itself or the one above it.
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return NameInvalid;
    if (QFileInfo::exists(ProjectPath(folder, name)))
        return ProjectExists;
    return 0;
}

void CDlgNewProject::accept()
{
    UpdateData(true);
    const UINT refusal = CheckEntries(m_folder, m_name);
    if (refusal == ProjectExists) {
        AfxMessageBox(FormatResString(ProjectExists, {m_folder}), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (refusal) {
        AfxMessageBox(refusal, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    QDialog::accept();
}

void CDlgNewProject::reject()
{
    m_folder.clear();
    m_name.clear();
    QDialog::reject();
}

void CDlgNewProject::OnBrowse()
{
    UpdateData(true);
    const QString chosen = Ui().AskFolder(ResString(BrowseTitle), m_folder);
    if (chosen.isEmpty())
        return;
    m_folder = chosen;
    UpdateData(false);
}
