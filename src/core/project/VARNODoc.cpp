#include "core/project/VARNODoc.h"

#include "core/elements/ElementLifetime.h"
#include "platform/CoreStatus.h"
#include "core/analysis/AnalysisProject.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqFile.h"
#include "core/measurement/DaqProject.h"
#include "core/elements/StdioFile.h"
#include "core/elements/ZfxOle.h"
#include "core/elements/ZuData.h"
#include "core/model/ModelProject.h"
#include "core/project/ExperimentDocumentHooks.h"
#include "core/project/NewProjectHandler.h"
#include "core/projectbase/BaseProject.h"
#include "core/projectbase/OpenProjectDocument.h"
#include "core/projectbase/ProjectFolders.h"
#include "core/projectbase/ProjectIds.h"
#include "core/projectbase/ProjectWindow.h"
#include "platform/Archive.h"
#include "platform/Digest.h"
#include "platform/EventHold.h"
#include "platform/Format.h"
#include "platform/ModuleInfo.h"
#include "platform/Progress.h"
#include "platform/Resources.h"
#include "platform/Time.h"
#include "platform/UiSink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

IMPLEMENT_DYNCREATE(CVARNODoc, CObject)

namespace {
CVARNODoc* g_openDocument = nullptr;
// The project document string: window title, document name, new-file
// name, filter name, filter extension, ...
constexpr UINT kProjectDocString = 108;

LONG Now()
{
    return static_cast<LONG>(CTime::GetCurrentTime().GetTime());
}

// Whether two paths name one file: the same file where both exist, else
// the same absolute path.
bool SameFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QFileInfo ia(a), ib(b);
    if (ia.exists() && ib.exists())
        return ia.canonicalFilePath() == ib.canonicalFilePath();
    return QDir::cleanPath(ia.absoluteFilePath()) == QDir::cleanPath(ib.absoluteFilePath());
}
} // namespace

CVARNODoc* GetOpenProjectDocument() { return g_openDocument; }

CVARNODoc* SetOpenProjectDocument(CVARNODoc* doc)
{
    CVARNODoc* previous = std::exchange(g_openDocument, doc);
    SetOpenProjectDocumentLink(doc);
    return previous;
}

QString ProjectAppName() { return ResString(Ids::AppTitle); }

CVARNODoc::CVARNODoc()
    : m_pHistory(std::make_unique<CProjectHistory>(ProjectAppName(), CProjectHistory::kOriginThisProgram, nullptr))
{
    m_project.SetDocument(this);
    ResetHistory();
    ZfxOleLockApp();
}

CVARNODoc::~CVARNODoc()
{
    if (g_openDocument == this)
        SetOpenProjectDocument(nullptr);
    m_properties.DeleteAll();
    m_pHistory.reset();
    ZfxOleUnlockApp();
    m_project.SetDocument(nullptr);
}

QString CVARNODoc::GetTitle() const
{
    const qsizetype cut = std::max(m_strPathName.lastIndexOf(QLatin1Char('/')), m_strPathName.lastIndexOf(QLatin1Char('\\')));
    return m_strPathName.mid(cut + 1);
}

void CVARNODoc::ClearContents()
{
    m_project.DeleteAllProjects();
    m_properties.DeleteAll();
}

void CVARNODoc::Serialize(CArchive& ar)
{
    // The steps paint the progress window; nothing else that could reach
    // the half-read or half-written project runs until the end.
    CEventHold hold;
    Progress().Show();
    try {
        m_project.Serialize(ar);
        if (ar.IsLoading())
            KeepLoadedCreationCount();
        SerializeProperties(ar);
        SerializeHistory(ar);
    } catch (...) {
        Progress().Hide();
        throw;
    }
    Progress().Hide();
}

namespace {

// The highest serial number of the data under the element, the element's
// own included.
DWORD HighestSerial(const CMElement* element)
{
    DWORD highest = 0;
    if (const auto* data = dynamic_cast<const CZuData*>(element); data && data->GetSerialNumber() > 0)
        highest = static_cast<DWORD>(data->GetSerialNumber());
    for (int i = 0; i < element->GetChildCount(); ++i)
        highest = std::max(highest, HighestSerial(element->GetChild(i)));
    return highest;
}

} // namespace

void CVARNODoc::KeepLoadedCreationCount()
{
    // Every data object made while the projects after the model project
    // were read counted as a new one, though each took its stored serial
    // number: the counter goes back to the one stored, above every serial
    // number held, so that a project opened and saved again keeps it.
    const CModelProject* model = m_project.GetModelProject();
    if (!model || model->GetLoadedCreationCount() == 0)
        return;
    DWORD count = model->GetLoadedCreationCount();
    for (int i = 0; i < m_project.GetProjectCount(); ++i)
        if (const CBaseProject* project = m_project.GetProjectAt(i))
            count = std::max(count, HighestSerial(project));
    CZuData::SetCreationCount(count);
}

void CVARNODoc::SerializeProperties(CArchive& ar)
{
    if (ar.IsStoring()) {
        const CModuleInfo module = CModuleInfo::Current();
        m_properties.SetString(ProjectKeys::AppName, ProjectAppName());
        m_properties.SetString(ProjectKeys::ModuleFileName, module.GetFileName());
        m_properties.SetLong(ProjectKeys::ModuleTime, static_cast<LONG>(module.GetModifiedTime()));
        m_properties.SetString(ProjectKeys::FileVersion, module.GetFileVersionText());
        m_properties.SetString(ProjectKeys::ProductVersion, module.GetProductVersionText());
        m_properties.Serialize(ar);
        return;
    }
    m_properties.DeleteAll();
    try {
        m_properties.Serialize(ar);
    } catch (const CArchiveException&) {
        // A file written before the list existed ends here.
    }
}

void CVARNODoc::SerializeHistory(CArchive& ar)
{
    if (ar.IsStoring()) {
        ChainHistory(ar.GetFilePath());
        ar.WriteObject(m_pHistory.get());
        return;
    }
    if (m_properties.GetData(ProjectKeys::FileVersion)) {
        std::unique_ptr<CProjectHistory> head = ar.ReadOwned<CProjectHistory>();
        if (!head)
            ar.Fail(CArchiveException::badClass, QStringLiteral("The project file has no history where one is required"));
        head->SetStringProperty(CProjectHistory::kPathName, ar.GetFilePath());
        m_pHistory = std::move(head);
        return;
    }
    m_pHistory = std::make_unique<CProjectHistory>(QString(), CProjectHistory::kOriginUnknown, nullptr);
    ResetHistory(ar.GetFilePath());
}

void CVARNODoc::ChainHistory(const QString& targetPath)
{
    const QString current = BaseNameOfPath(m_strPathName);
    const QString target = BaseNameOfPath(targetPath);
    const QString version = CModuleInfo::Current().GetFileVersionText();
    if (!current.isEmpty() && current != target) {
        auto entry = std::make_unique<CProjectHistory>(ProjectAppName(), CProjectHistory::kOriginThisProgram, nullptr);
        entry->SetStringProperty(CProjectHistory::kAppVersion, version);
        entry->SetStringProperty(CProjectHistory::kPathName, targetPath);
        const LONG now = Now();
        entry->SetLongProperty(CProjectHistory::kCreationDate, now);
        entry->SetLongProperty(CProjectHistory::kModifiedDate, now);
        entry->AddChild(m_pHistory.release());
        m_pHistory = std::move(entry);
        return;
    }
    m_pHistory->SetStringProperty(CProjectHistory::kAppVersion, version);
    m_pHistory->SetStringProperty(CProjectHistory::kPathName, targetPath);
    m_pHistory->SetLongProperty(CProjectHistory::kModifiedDate, Now());
}

void CVARNODoc::ResetHistory(const QString& path)
{
    m_pHistory->SetName(ProjectAppName());
    m_pHistory->SetKind(CProjectHistory::kOriginThisProgram);
    m_pHistory->SetStringProperty(CProjectHistory::kAppVersion, CModuleInfo::Current().GetFileVersionText());
    const QFileInfo info(path);
    if (!path.isEmpty() && info.exists()) {
        const QDateTime modified = info.lastModified();
        // Where the file system keeps no birth time, the file was last
        // made at its modification time.
        QDateTime created = info.birthTime();
        if (!created.isValid())
            created = modified;
        m_pHistory->SetStringProperty(CProjectHistory::kPathName, path);
        m_pHistory->SetLongProperty(CProjectHistory::kCreationDate, static_cast<LONG>(created.toSecsSinceEpoch()));
        m_pHistory->SetLongProperty(CProjectHistory::kModifiedDate, static_cast<LONG>(modified.toSecsSinceEpoch()));
        return;
    }
    const LONG now = Now();
    m_pHistory->SetLongProperty(CProjectHistory::kCreationDate, now);
    m_pHistory->SetLongProperty(CProjectHistory::kModifiedDate, now);
}

CVARNODoc::DiskStamp CVARNODoc::StampOf(const QString& path, QIODevice& file)
{
    DiskStamp stamp;
    if (!file.seek(0))
        return stamp;
    const QByteArray hash = digest::Sha256(file);
    if (hash.isEmpty())
        return stamp;
    stamp.path = path;
    stamp.size = file.size();
    stamp.hash = hash;
    return stamp;
}

bool CVARNODoc::ChangedOnDisk(const QString& path) const
{
    if (m_disk.path.isEmpty() || !SameFile(path, m_disk.path))
        return false;
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    if (file.size() != m_disk.size)
        return true;
    const DiskStamp now = StampOf(path, file);
    return !now.hash.isEmpty() && now.hash != m_disk.hash;
}

namespace {

// The sentence first; the file and what exactly failed below it.
CoreStatus SaveLoadFailure(UINT id, const QString& path, const QString& what)
{
    QStringList detail;
    if (!path.isEmpty())
        detail << path;
    if (!what.isEmpty())
        detail << what;
    return CoreStatus::Failed(id).WithBoxType(MB_OK | MB_ICONEXCLAMATION).WithDetail(detail.join(QLatin1Char('\n')));
}

} // namespace

CoreStatus CVARNODoc::LoadFailure(const QString& path, const QString& what)
{
    return SaveLoadFailure(ProjectIds::InvalidFileFormat, path, what);
}

CoreStatus CVARNODoc::SaveLoadStatus(const QString& path, const CException& e, bool saving)
{
    // A reader that knows what to tell of the file says it itself.
    if (const auto* told = dynamic_cast<const CArchiveStatusException*>(&e))
        return told->Status();
    UINT id = saving ? ProjectIds::FailedToSaveDocument : ProjectIds::FailedToOpenDocument;
    if (!saving && dynamic_cast<const CArchiveException*>(&e))
        id = ProjectIds::InvalidFileFormat;
    return SaveLoadFailure(id, path, e.Message());
}

void CVARNODoc::ReportSaveLoadException(const QString& path, const CException& e, bool saving) const
{
    ShowStatus(SaveLoadStatus(path, e, saving));
}

BOOL CVARNODoc::OnNewDocument()
{
    // The framework's step: an empty document without a file.
    ClearContents();
    m_strPathName.clear();
    SetModifiedFlag(FALSE);

    if (AfxMessageBox(ProjectIds::NewProjectQuestion, MB_ICONQUESTION | MB_YESNO) != IDYES)
        return FALSE;
    INewProjectHandler* handler = NewProjectHandler();
    if (!handler)
        return FALSE;
    QString folder, name;
    if (!handler->AskNewProject(folder, name))
        return FALSE;
    CModelProject* model = handler->ImportModel(*this);
    if (!model) {
        SetOpenProjectDocument(nullptr);
        return FALSE;
    }
    AddProjectTab(model);
    handler->OpenModelView(model);
    SetOpenProjectDocument(this);
    // Nothing is on disk yet: a save that fails leaves the project to be saved later.
    SetModifiedFlag(TRUE);
    DoSave(QDir::cleanPath(Sprintf("%s/%s/%s.vrn", {folder, name, name})), TRUE);
    handler->UpdateFrameTitle();
    return TRUE;
}

BOOL CVARNODoc::OnOpenDocument(const QString& path)
{
    // A save of the file cut short in a rewrite in place is finished first,
    // and the user told where its old contents were put back.
    if (const CoreStatus recovered = RecoverCutShortSave(path); recovered.id() != 0)
        ShowStatus(recovered);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ReportSaveLoadException(path, CFileException(CFileException::fileNotFound, path, file.errorString()), false);
        return FALSE;
    }
    ClearContents();
    SetModifiedFlag(TRUE);
    try {
        CArchive ar(&file, CArchive::load, path);
        ar.m_pDocument = this;
        Serialize(ar);
    } catch (const CException& e) {
        ClearContents();
        SetModifiedFlag(FALSE);
        ReportSaveLoadException(path, e, false);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    m_strPathName = path;
    // The bytes just read, from the file that was opened, whatever has been
    // put under its name since.
    m_disk = StampOf(path, file);

    AddProjectTabs();
    SetOpenProjectDocument(this);
    if (IProjectWindow* window = ProjectWindow())
        window->ActivateTab(0);
    MakeProjectDataFolder(path);
    // The data files its experiments read, put right where a save of one
    // was cut short in its rewrite in place, and the user told.
    CoreStatus dataFiles;
    QStringList looked;
    for (int i = 0; i < m_project.GetProjectCount(); ++i) {
        CMElementList experiments;
        if (const CBaseProject* project = m_project.GetProjectAt(i))
            project->Find(ElementKind::Experiment, experiments, TRUE);
        for (const CMElement* e : experiments) {
            const QString data = CDAQIO::GetDAQFilePath(dynamic_cast<const CDAQExperiment*>(e));
            if (data.isEmpty() || looked.contains(data))
                continue;
            looked << data;
            if (const CoreStatus recovered = RecoverCutShortSave(data); recovered.id() != 0)
                dataFiles = std::move(dataFiles).Then(recovered);
        }
    }
    if (dataFiles.id() != 0)
        ShowStatus(dataFiles);
    return TRUE;
}

BOOL CVARNODoc::OnSaveDocument(const QString& path)
{
    const CoreStatus saved = SaveDocumentFile(path);
    if (!saved.ok() || saved.id() != 0 || !saved.FollowOn().empty())
        ShowStatus(saved);
    return saved.ok() ? TRUE : FALSE;
}

CoreStatus CVARNODoc::SaveDocumentFile(const QString& path)
{
    MakeProjectDataFolder(path);

    // The history head as it was, to be put back when the save fails.
    CProjectHistory* head = m_pHistory.get();
    const CZuStdDataList headProperties = *head->GetZuStdDataList();
    auto restoreHistory = [&] {
        if (m_pHistory.get() != head) {
            std::unique_ptr<CProjectHistory> chained(m_pHistory.release());
            chained->DeleteChild(head, FALSE);
            head->SetOwner(nullptr);
            m_pHistory.reset(head);
        }
        *head->GetZuStdDataList() = headProperties;
    };

    // Written the one way: the old file stays whole on any failure.
    const CoreStatus saved = WriteFileWith(
        path,
        [&](CStdioFile& file) {
            try {
                CArchive ar(file.Device(), CArchive::store, path);
                ar.m_pDocument = this;
                Serialize(ar);
                ar.Close();
            } catch (const CException& e) {
                return SaveLoadStatus(path, e, true);
            }
            return CoreStatus();
        },
        [&](const WriteFailure& failure) {
            const auto cause = failure.step == FileStep::Open ? CFileException::accessDenied : CFileException::generic;
            return SaveLoadStatus(path, CFileException(cause, path, failure.reason), true);
        });
    if (!saved.ok()) {
        restoreHistory(); // as it was, whether or not the project was serialized
        return saved;
    }
    SetModifiedFlag(FALSE);
    QFile written(path);
    m_disk = written.open(QIODevice::ReadOnly) ? StampOf(path, written) : DiskStamp();
    // A node table made while the project had no folder goes with it now;
    // a table that cannot be written is told, the project saved all the same.
    return m_project.WriteWaitingNodeTables(QFileInfo(path).absolutePath()).AsDone();
}

void CVARNODoc::OnCloseDocument()
{
    // Every window that shows the project's data goes first.
    AnnounceProjectGoing();
    // The tabs and their tree items go before the elements they show.
    if (IProjectWindow* window = ProjectWindow())
        window->RemoveAllTabs();
    m_project.DeleteAllProjects();
    if (g_openDocument == this)
        SetOpenProjectDocument(nullptr);
}

QString CVARNODoc::AskSavePath() const
{
    FilePrompt prompt;
    prompt.open = false;
    prompt.title = ResString(ProjectIds::SaveAsTitle);
    prompt.defaultExtension = QStringLiteral("vrn");
    prompt.fileName = m_strPathName.isEmpty() ? GetTitle() : m_strPathName;
    // The project files' filter of the project document string, as the open prompt offers.
    const QStringList fields = ResString(kProjectDocString).split(QLatin1Char('\n'));
    if (fields.size() > 4 && !fields[3].isEmpty() && !fields[4].isEmpty())
        prompt.filter = fields[3] + QStringLiteral("|*") + fields[4] + QLatin1Char('|');
    prompt.filter += QStringLiteral("All Files (*.*)|*|");
    const QString extension = QStringLiteral(".") + prompt.defaultExtension;
    for (;;) {
        const QStringList chosen = Ui().AskFileNames(prompt);
        if (chosen.isEmpty())
            return {};
        QString path = chosen.first();
        if (path.endsWith(extension, Qt::CaseInsensitive))
            return path;
        // The prompt asked about replacing the name as chosen, not this one.
        path += extension;
        const QFileInfo there(path);
        if (!there.exists() && !there.isSymLink())
            return path;
        if (AfxMessageBox(FormatResString(ProjectIds::ReplaceProjectFile, {QDir::toNativeSeparators(path)}),
                          MB_YESNO | MB_ICONEXCLAMATION)
            == IDYES)
            return path;
        prompt.fileName = path;
    }
}

BOOL CVARNODoc::DoSave(const QString& path, BOOL replace)
{
    const QString target = path.isEmpty() ? AskSavePath() : path;
    if (target.isEmpty())
        return FALSE;
    // Another window or program wrote the file since this document read or
    // wrote it: overwriting it loses that work unless the user wants it so.
    if (ChangedOnDisk(target)
        && AfxMessageBox(ResString(ProjectIds::ChangedOnDisk), target, MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
        return FALSE;
    // A save into another folder takes the project's data files along
    // before the project file is written there, and takes them back when
    // that write fails.
    CProjectDataCopy data;
    if (const CoreStatus carried = data.Copy(m_strPathName, target); !carried.ok()) {
        ShowStatus(carried, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    const DiskStamp before = m_disk;
    if (!OnSaveDocument(target)) {
        data.Undo();
        return FALSE;
    }
    if (replace) {
        const bool renamed = m_strPathName != target;
        m_strPathName = target;
        // The main window's title names the file the document now is.
        if (INewProjectHandler* handler = NewProjectHandler(); handler && renamed)
            handler->UpdateFrameTitle();
    } else {
        m_disk = before; // a copy: the document stays with its own file
    }
    return TRUE;
}

BOOL CVARNODoc::DoFileSave()
{
    return DoSave(m_strPathName, TRUE);
}

int CVARNODoc::AskToSaveChanges() const
{
    if (!IsModified())
        return IDNO;
    return AfxMessageBox(FormatResString(ProjectIds::AskToSave, {GetTitle()}), MB_YESNOCANCEL | MB_ICONEXCLAMATION);
}

BOOL CVARNODoc::SaveModified()
{
    if (!IsModified())
        return TRUE;
    const int answer = AskToSaveChanges();
    if (answer == IDCANCEL)
        return FALSE;
    if (answer == IDYES)
        return DoFileSave();
    return TRUE;
}

int CVARNODoc::AddProjectTabs()
{
    for (int i = 0; i < m_project.GetProjectCount(); ++i)
        AddProjectTab(m_project.GetProjectAt(i));
    return m_project.GetProjectCount();
}

CDaqProject* CVARNODoc::AddDaqProject()
{
    CDaqProject* project = m_project.AddDaqProject();
    AddProjectTab(project);
    SetModifiedFlag(TRUE);
    return project;
}

CAnalysisProject* CVARNODoc::CreateRpmAnalysisProject(CDaqProject* daq, const CRPMOptions* options,
                                                      const COctaveManagerEx* bands)
{
    CAnalysisProject* project = m_project.AddAnalysisProject(options, bands);
    AddProjectTab(project);
    project->SetProjectType(CAnalysisProject::kRpmAnalysis);
    if (daq)
        project->SetDAQProjectID(daq->GetID());
    project->BuildBandIndexMap();
    SetModifiedFlag(TRUE);
    return project;
}

CAnalysisProject* CVARNODoc::CreateOrderAnalysisProject(CDaqProject* daq, const CRPMOptions* options,
                                                        const std::vector<double>& orders, float orderBandWidth)
{
    if (!daq)
        return nullptr;
    CAnalysisProject* project = m_project.AddAnalysisProject(options, nullptr);
    AddProjectTab(project);
    project->SetProjectType(CAnalysisProject::kOrderTracking);
    project->SetDAQProjectID(daq->GetID());
    COrderList list;
    for (double order : orders)
        list.Add(order);
    project->SetOrders(list);
    project->BuildBandIndexMap();
    project->SetOrderBandWidth(orderBandWidth);
    SetModifiedFlag(TRUE);
    return project;
}

int CVARNODoc::AddModelProject()
{
    CoreStatus status;
    CModelProject* project = m_project.AddModelProject(&status);
    if (project == nullptr) {
        ShowStatus(status);
        return 0;
    }
    AddProjectTab(project);
    SetModifiedFlag(TRUE);
    if (INewProjectHandler* handler = NewProjectHandler())
        handler->OpenModelView(project);
    return 1;
}

void CVARNODoc::ImportModelDataFile()
{
    FilePrompt prompt;
    prompt.open = true;
    prompt.defaultExtension = QStringLiteral("dmd");
    prompt.filter = ResString(ProjectIds::ModelDataFilter);
    prompt.title = ResString(ProjectIds::ImportModelDataTitle);
    const QStringList files = Ui().AskFileNames(prompt);
    CModelProject* model = m_project.GetModelProject();
    if (files.isEmpty() || model == nullptr)
        return;
    CoreStatus status;
    CZuData* data = model->ReadModelData(files.front(), FALSE, &status);
    if (data == nullptr) {
        ShowStatus(status);
        return;
    }
    if (data->GetKind() == CModelProject::kKindInputPower) {
        model->AddElement(model, data);
        return;
    }
    delete data;
    AfxMessageBox(ProjectIds::NotInputPowerData, MB_OK);
}

BOOL CVARNODoc::DeleteProject(int index)
{
    if (index == 0) {
        AfxMessageBox(ProjectIds::ModelProjectNotDeletable, MB_OK);
        return FALSE;
    }
    if (index < 0 || index >= m_project.GetProjectCount())
        return FALSE;
    if (AfxMessageBox(ProjectIds::DeleteProjectQuestion, MB_ICONQUESTION | MB_OKCANCEL) != IDOK)
        return FALSE;
    if (IProjectWindow* window = ProjectWindow())
        window->RemoveTab(index);
    m_project.RemoveProjectAt(index);
    SetModifiedFlag(TRUE);
    return TRUE;
}

void CVARNODoc::RemoveProject(CBaseProject* project)
{
    const int index = m_project.IndexOfProject(project);
    if (index < 0)
        return;
    if (IProjectWindow* window = ProjectWindow())
        window->RemoveTab(index);
    m_project.RemoveProjectAt(index);
    SetModifiedFlag(TRUE);
}
