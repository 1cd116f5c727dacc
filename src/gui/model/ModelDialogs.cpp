/*
 * Runs the steps of starting a new model: choosing a source, naming a model file, or exporting
 * models through a project that an installed connector opens. The two simpler dialogs keep OK
 * disabled until their input is usable. The import dialog must connect before it can list or
 * export, and it keeps the opened project until it is destroyed or connects again. How that
 * conversation ended is kept too, and from it one function derives the message of whichever step
 * failed. Exports go into the work folder, and the resulting paths are stored for the caller to
 * read after success.
 */
#include "gui/model/ModelDialogs.h"

#include "gui/ui/DialogRunner.h"
#include "gui/ui/SXButton.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"
#include "gui/ui/WaitCursor.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// String resource ids. Where a text takes arguments, the trailing comment names them in the order
// they are passed to FormatResString.
constexpr UINT kNewModelCaption = 20904;
constexpr UINT kFromPeltra = 20905;
constexpr UINT kFromFiles = 20906;
constexpr UINT kModelFileCaption = 20907;
constexpr UINT kModelFileLabel = 20908;
constexpr UINT kImportCaption = 20909;
constexpr UINT kPeltraFileLabel = 20910;
constexpr UINT kHybridModelsLabel = 20911;
constexpr UINT kCheckLabel = 20919;
constexpr UINT kChooseHybridModel = 7330;
constexpr UINT kNoHybridModel = 7331; // the PELTRA project file
constexpr UINT kNoAnswerInTime = 7601;
constexpr UINT kWaitCancelled = 7602;
constexpr UINT kNoAnalyticalModel = 7603; // the PELTRA project file
constexpr UINT kPeltraNotRunning = 7741;
constexpr UINT kModelFileTypeRefused = 7742; // the type PELTRA gave, the PELTRA project file
// The browse buttons' folder icon.
constexpr UINT kBrowseIcon = 5026;

// The connector is built on first use, so one can be installed even while other statics are still
// being initialized. It starts empty, which ConnectProject treats as a failed connection.
CDlgImportHSEAModel::Connector& TheConnector()
{
    static CDlgImportHSEAModel::Connector connector;
    return connector;
}
} // namespace

QString PeltraComError() { return ResString(kPeltraComErrorId); }

// ---------------------------------------------------------------- source

CDlgNewModel::CDlgNewModel(QWidget* parent) : QDialog(parent), m_group(new QButtonGroup(this))
{
    setWindowTitle(ResString(kNewModelCaption));
    auto* layout = new QVBoxLayout(this);
    auto* peltra = new QRadioButton(ResString(kFromPeltra), this);
    auto* files = new QRadioButton(ResString(kFromFiles), this);
    // The ids are given explicitly because Choice returns them. Ids that Qt assigns itself are
    // negative and would fail the Choice() >= 0 test below.
    m_group->addButton(peltra, 0);
    m_group->addButton(files, 1);
    layout->addWidget(peltra);
    layout->addWidget(files);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Nothing is chosen at first: OK waits for a choice.
    m_ok = buttons->button(QDialogButtonBox::Ok);
    // Switching sources toggles both buttons. The handler asks the group instead of using the
    // signal's arguments, so the button going off does not disable OK.
    connect(m_group, &QButtonGroup::idToggled, this, [this] { m_ok->setEnabled(Choice() >= 0); });
    m_ok->setEnabled(false);
}

// checkedId gives -1 while no button is checked, which is the "none" value callers see.
int CDlgNewModel::Choice() const { return m_group->checkedId(); }

// An id without a button, such as -1, clears the choice.
void CDlgNewModel::SetChoice(int choice)
{
    if (QAbstractButton* b = m_group->button(choice)) {
        b->setChecked(true);
        return;
    }
    // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted for the
    // loop and restored afterwards.
    m_group->setExclusive(false);
    for (QAbstractButton* b : m_group->buttons())
        b->setChecked(false);
    m_group->setExclusive(true);
    // Set directly because no toggle signal comes when nothing was checked before.
    m_ok->setEnabled(false);
}

// ---------------------------------------------------------------- model file

CModelInformationDlg::CModelInformationDlg(BOOL flag, QWidget* parent)
    : QDialog(parent), m_flag(flag), m_edit(new QLineEdit(this)), m_checkBox(new QCheckBox(ResString(kCheckLabel), this))
{
    setWindowTitle(ResString(kModelFileCaption));
    auto* browse = new CSXButton(this);
    browse->setObjectName(QStringLiteral("browse"));
    browse->SetDlgCtrlID(IDC_BROWSE);
    browse->setFixedSize(28, 24);
    // Without the icon the button falls back to dots, so it is never blank.
    if (!browse->SetIcon(kBrowseIcon, 16, 16))
        browse->setText(QStringLiteral("..."));
    connect(browse, &QPushButton::clicked, this, &CModelInformationDlg::OnBrowse);
    // Typing keeps m_path current, and OK follows it at each change of the text.
    connect(m_edit, &QLineEdit::textChanged, this, [this] {
        UpdateData(true);
        UpdateControls();
    });
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(ResString(kModelFileLabel), this));
    row->addWidget(m_edit, 1);
    row->addWidget(browse);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(m_checkBox);
    layout->addWidget(buttons);
    m_checkBox->setChecked(m_check != 0);
    resize(480, sizeHint().height());
    UpdateControls();
}

// Copies between the controls and the members: true reads the controls, false writes them. Neither
// direction updates OK, so callers run UpdateControls themselves.
void CModelInformationDlg::UpdateData(bool fromControls)
{
    if (fromControls) {
        m_path = m_edit->text();
        m_check = m_checkBox->isChecked() ? 1 : 0;
    } else {
        // Without the blocker, setText would fire textChanged, whose handler reads the controls
        // back and would overwrite m_check with the check box's old state before the next line
        // shows it.
        const QSignalBlocker block(m_edit);
        m_edit->setText(m_path);
        m_checkBox->setChecked(m_check != 0);
    }
}

void CModelInformationDlg::SetModelFilePath(const QString& path)
{
    m_path = path;
    UpdateData(false);
    UpdateControls();
}

bool CModelInformationDlg::OkEnabled() const { return m_ok->isEnabled(); }

// Only emptiness is tested here; whether the file exists plays no part in enabling OK.
void CModelInformationDlg::UpdateControls() { m_ok->setEnabled(!m_path.isEmpty()); }

void CModelInformationDlg::OnBrowse()
{
    // Takes over what was typed so that the prompt starts from it. Cancelling the prompt leaves
    // that path as it is.
    UpdateData(true);
    FilePrompt prompt;
    prompt.open = true;
    prompt.title = ResString(ModelIds::ModelFileTitle);
    prompt.filter = ResString(ModelIds::ModelFileFilter);
    prompt.fileName = m_path;
    const QStringList chosen = Ui().AskFileNames(prompt);
    if (chosen.isEmpty())
        return;
    m_path = chosen.first();
    UpdateControls();
    UpdateData(false);
}

// ---------------------------------------------------------------- PELTRA

CDlgImportHSEAModel::Connector CDlgImportHSEAModel::SetConnector(Connector connector)
{
    // Returns the connector that was installed before, so a caller can put it back later.
    return std::exchange(TheConnector(), std::move(connector));
}

CDlgImportHSEAModel::CDlgImportHSEAModel(const QString& workFolder, QWidget* parent)
    : QDialog(parent), m_workFolder(workFolder), m_pathEdit(new QLineEdit(this)), m_list(new QListWidget(this))
{
    setWindowTitle(ResString(kImportCaption));
    m_pathEdit->setReadOnly(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(ResString(kPeltraFileLabel), this));
    layout->addWidget(m_pathEdit);
    layout->addWidget(new QLabel(ResString(kHybridModelsLabel), this));
    layout->addWidget(m_list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgImportHSEAModel::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// The conversation ends with the dialog: the project file is closed in
// PELTRA while the dialog is still whole (the call waits for its answer).
// PELTRA itself is left running; this program did not start it.
CDlgImportHSEAModel::~CDlgImportHSEAModel()
{
    m_project.reset();
}

void CDlgImportHSEAModel::SetProjectFilePath(const QString& path)
{
    m_projectFilePath = path;
    m_pathEdit->setText(path);
}

// The list is filled only after a successful connection; a failed one leaves it empty, as
// ConnectProject clears it first.
bool CDlgImportHSEAModel::Connect()
{
    if (!ConnectProject())
        return false;
    FillModelList();
    return true;
}

bool CDlgImportHSEAModel::ConnectProject()
{
    // Set before anything can fail, so ConnectOnce does not repeat a failed attempt.
    m_connectTried = true;
    m_list->clear();
    // The previous project is released before the connector is asked for another, so the dialog
    // never holds two at once.
    m_project.reset();
    m_history.reset();
    // Reset for the connector, which changes it only to report why no project came back. An empty
    // path or absent connector leaves it at Answering, and Failure then gives the plain message.
    m_connectEnding = PeltraEnd::Answering;
    if (m_projectFilePath.isEmpty() || !TheConnector())
        return false;
    m_project = TheConnector()(m_projectFilePath, m_connectEnding);
    if (!m_project)
        return false;
    m_history = m_project->TakeHistory();
    return true;
}

void CDlgImportHSEAModel::FillModelList()
{
    m_list->clear();
    if (!m_project)
        return;
    const QStringList names = m_project->HybridModelNames();
    for (int i = 0; i < names.size(); ++i) {
        auto* item = new QListWidgetItem(names[i], m_list);
        // The item carries the model's position in the project's own name list. The export uses
        // that number, so two models of the same name stay distinct.
        item->setData(Qt::UserRole, i);
    }
}

// The result is dropped on purpose: Ending and Failure still tell it afterwards.
void CDlgImportHSEAModel::ConnectOnce()
{
    if (m_connectTried)
        return;
    CWaitCursor wait;
    Connect();
}

int CDlgImportHSEAModel::exec()
{
    ConnectOnce();
    return QDialog::exec();
}

int CDlgImportHSEAModel::Run()
{
    ConnectOnce();
    // A PELTRA that stopped answering gives no list: no empty dialog. One
    // that is not running leaves the dialog empty, and its OK says why.
    if (Ending() == PeltraEnd::TimedOut || Ending() == PeltraEnd::Cancelled) {
        ShowStatus(Failure(), MB_OK);
        return QDialog::Rejected;
    }
    return RunDialog(*this);
}

PeltraEnd CDlgImportHSEAModel::Ending() const
{
    // Once a project is open its own ending counts; the connector's applies only while there is
    // none.
    return m_project ? m_project->Ending() : m_connectEnding;
}

// The ending is looked at first, because a broken conversation explains the failure better than
// the project's state. Only while PELTRA is still answering are the missing analytical model and
// then the refused file type considered.
CoreStatus CDlgImportHSEAModel::Failure() const
{
    switch (Ending()) {
    case PeltraEnd::Cancelled: return CoreStatus::Failed(kWaitCancelled);
    case PeltraEnd::TimedOut: return CoreStatus::Failed(kPeltraComErrorId).WithDetail(ResString(kNoAnswerInTime));
    case PeltraEnd::NotRunning: return CoreStatus::Failed(kPeltraComErrorId).WithDetail(ResString(kPeltraNotRunning));
    case PeltraEnd::Answering: break;
    }
    if (m_project && m_project->HoldsNoAnalyticalModel())
        return CoreStatus::Failed(kPeltraComErrorId).WithDetail(FormatResString(kNoAnalyticalModel, {m_projectFilePath}));
    if (const std::optional<int> type = m_project ? m_project->RefusedModelFileType() : std::nullopt)
        return CoreStatus::Failed(kPeltraComErrorId).WithDetail(FormatResString(kModelFileTypeRefused, {*type, m_projectFilePath}));
    return CoreStatus::Failed(kPeltraComErrorId);
}

bool CDlgImportHSEAModel::ExportASEAModel()
{
    // The analytical model has to be selected before its file type is asked for and it is
    // exported.
    if (!m_project || m_workFolder.isEmpty() || !m_project->SelectAnalyticalModel())
        return false;
    const int type = m_project->ModelFileType();
    if (type < 0)
        return false;
    const QString base = QDir(m_workFolder).filePath(QStringLiteral("model"));
    const QString dataPath = base + QStringLiteral(".dat");
    if (!m_project->ExportAnalyticalModel(dataPath))
        return false;
    // The export is given the .dat path, but the path kept is the model file beside it: type 1
    // gives model.dat and model.xml, any other non-negative type model.dat and model.ntf. It
    // changes only after a successful export.
    m_modelFilePath = base + (type == 1 ? QStringLiteral(".xml") : QStringLiteral(".ntf"));
    return true;
}

bool CDlgImportHSEAModel::ExportHSEAModel(int index)
{
    // The list holds one line per hybrid model, so its count bounds the index.
    if (!m_project || index < 0 || index >= m_list->count())
        return false;
    const QString path = QDir(m_workFolder).filePath(QStringLiteral("hybrid.txt"));
    if (!m_project->ExportHybridModel(index, path))
        return false;
    m_textFilePath = path;
    return true;
}

// Both tests are needed because a Qt list can have a current row that is not selected.
bool CDlgImportHSEAModel::HybridChosen() const { return m_list->currentRow() >= 0 && !m_list->selectedItems().isEmpty(); }

bool CDlgImportHSEAModel::ExportModels()
{
    // Cleared first so that an earlier export's result does not survive a failure or a run without
    // a hybrid model.
    m_hybridExported = false;
    if (!ExportASEAModel())
        return false;
    // A failed hybrid export does not fail the whole step; callers learn of it from
    // HybridExported.
    if (HybridChosen())
        m_hybridExported = ExportHSEAModel(m_list->currentItem()->data(Qt::UserRole).toInt());
    return true;
}

bool CDlgImportHSEAModel::ConnectAndExportASEAModel()
{
    bool exported = false;
    {
        // The conversation may take a while; the message comes after it.
        CWaitCursor wait;
        // Connects afresh even if the dialog tried before, and leaves the model list empty since
        // this path does not show it.
        exported = ConnectProject() && ExportASEAModel();
    }
    if (exported)
        return true;
    ShowStatus(Failure(), MB_OK);
    return false;
}

void CDlgImportHSEAModel::accept()
{
    // A flow that reads a hybrid model says which is missing before
    // anything is exported; an unconnected dialog fails below as before.
    if (m_project && m_hybridRequired && !HybridChosen()) {
        // An empty list means the project has no hybrid model to offer; otherwise the user just
        // has to pick one.
        if (m_list->count() == 0)
            AfxMessageBox(FormatResString(kNoHybridModel, {m_projectFilePath}), MB_OK | MB_ICONEXCLAMATION);
        else
            AfxMessageBox(ResString(kChooseHybridModel), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    bool ok = false;
    {
        CWaitCursor wait;
        ok = ExportModels();
    }
    // On failure the dialog stays open with its selection, and the message is shown after the wait
    // cursor's scope has ended.
    if (!ok) {
        ShowStatus(Failure(), MB_OK);
        return;
    }
    QDialog::accept();
}
