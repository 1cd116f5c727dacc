/*
 * Keeps the root of a project: it owns the child projects in creation order together with the
 * acquisition, sensor and subsystem data they share, and writes and reads them as one block. The
 * child at index 0 plays the model project, and the lookups of frequency bands, subsystems and
 * model data go through it, giving null or a neutral value when it is absent. New children take
 * their number from one counter, which gives both the ID and the default name. Where a document is
 * attached, adding and removing can pass through it so that tabs and the modified flag follow.
 * Storing and loading must keep the same item order, and loading replaces the held data after the
 * whole block has been read.
 */
#include "core/project/VARNOProject.h"

#include "core/common/VerRes.h"
#include "core/project/VARNODoc.h"

#include "core/channels/DAQConfig.h"
#include "core/acquisition/OmraChDB.h"
#include "core/analysis/AnalysisFolders.h"
#include "core/acquisition/OmraChIO.h"
#include "core/analysis/AnalysisProject.h"
#include "core/elements/ElementLifetime.h"
#include "core/elements/MElement.h"
#include "core/measurement/DaqProject.h"
#include "core/elements/StdioFile.h"
#include "core/elements/ZuFunc.h"
#include "core/model/ASEAModelData.h"
#include "core/model/ModelProject.h"
#include "core/modeldb/ModelData.h"
#include "core/planning/SensorAssignment.h"
#include "core/planning/ExtUFDaqProject.h"
#include "core/planning/MkExtDaqProject.h"
#include "core/projectbase/OpenProjectDocument.h"
#include "core/projectbase/ProjectFolders.h"
#include "core/channels/SensorProject.h"
#include "core/channels/TlxConfig.h"
#include "core/planning/TLXSensorMapList.h"
#include "core/projectbase/BaseProject.h"
#include "core/project/ProjectIdentifier.h"
#include "core/projectbase/ProjectIds.h"
#include "core/projectbase/ProjectWindow.h"
#include "platform/Archive.h"
#include "platform/Format.h"
#include "platform/Messages.h"
#include "platform/Progress.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "platform/Time.h"
#include "platform/UiSink.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
// The texts this file shows.
constexpr UINT kLoading = 7450; // "Loading..."
constexpr UINT kStoring = 7451; // "Storing [%s]..."
} // namespace

// The class schema stays 0. Changes of the file layout are told apart by the version byte that
// Store writes and Load checks.
IMPLEMENT_SERIAL(CVARNOProject, CObject, VERSIONABLE_SCHEMA | 0)

namespace {

// Sets the element library's progress message for the life of the object.
class ProgressMessageScope {
public:
    explicit ProgressMessageScope(UINT id) { CMElement::sm_messageID = id; }
    // Sets the message back to 0, not to the value found at construction, so two of these scopes
    // must not be nested: the inner one would clear the outer one's message.
    ~ProgressMessageScope() { CMElement::sm_messageID = 0; }
    ProgressMessageScope(const ProgressMessageScope&) = delete;
    ProgressMessageScope& operator=(const ProgressMessageScope&) = delete;
};

// Reads an object item of the root block that the root will own: it must
// be present and of its class; the archive refuses one that another item or
// tree owns already.
template <class T>
std::unique_ptr<T> ReadItem(CArchive& ar, const char* what)
{
    std::unique_ptr<T> ob = ar.ReadOwned<T>();
    // Load dereferences the items without a null test of its own, so a missing one has to end the
    // reading here. The items already read sit in unique pointers and are freed as the exception
    // passes.
    if (!ob)
        ar.Fail(CArchiveException::badClass,
                QStringLiteral("The project file has no %1 where one is required").arg(QLatin1String(what)));
    return ob;
}

} // namespace

CVARNOProject::CVARNOProject()
    : m_pid(CUUID::CreateNew())
    , m_pSensorProject(std::make_unique<CSensorProject>())
    , m_pDAQConfig(std::make_unique<CDAQConfig>())
    , m_pOmraChDB(std::make_unique<COmraChDB>())
    , m_pSensorMapList(std::make_unique<CTLXSensorMapList>())
    , m_pSensorAssignment(std::make_unique<CSensorAssignment>())
{
    // A new project starts with one unit list. Loading a version 7 file counts on this layout and
    // exchanges the front list alone.
    m_omraLists.push_back(std::make_unique<CTLXOmraList>());
}

CVARNOProject::~CVARNOProject()
{
    // The body of a destructor runs before the members are destroyed, so the children go while the
    // settings they can reach through their root still exist.
    DeleteAllProjects();
}

// Takes ownership of the project and gives it the root, a free name and the next number as its ID.
// Callers build the default name from the same counter beforehand, so with the counter at 3 a new
// child is "DAQ3" with ID 3 and the counter goes to 4. Removing a child does not turn the counter
// back, so a number given here is not handed out again by a removal.
void CVARNOProject::Append(CBaseProject* project)
{
    // "Analysis<n>" may be the name a user gave another child.
    if (HasProjectNamed(project->GetName()))
        project->SetName(UnusedProjectName(project->GetName()));
    project->SetRoot(this);
    project->SetID(m_nNextProjectNo);
    m_projects.emplace_back(project);
    ++m_nNextProjectNo;
}

CDaqProject* CVARNOProject::AddDaqProject()
{
    auto* p = new CDaqProject(Sprintf("DAQ%d", {m_nNextProjectNo}));
    p->SetChannelCount(m_nChannelCount);
    Append(p);
    return p;
}

// The node table of the new project comes from one of three places: the settings of the newest
// earlier external project, the table file in the project's folder, or a table newly saved. The
// project is added in each case; nodeTable tells how the loading or saving went and stays at its
// default when the settings were copied.
CExtUFDaqProject* CVARNOProject::AddExtDaqProject(CoreStatus& nodeTable)
{
    nodeTable = CoreStatus();
    // The newest external DAQ project made before this one.
    const CExtUFDaqProject* previous = nullptr;
    // Searches from the back, and ends at the first hit because the loop condition tests previous.
    // This has to happen before Append, or the new project would find itself.
    for (auto it = m_projects.rbegin(); it != m_projects.rend() && !previous; ++it)
        if ((*it)->GetKind() == ElementKind::ExternalDaqProject)
            previous = dynamic_cast<const CExtUFDaqProject*>(it->get());
    auto* p = new CExtUFDaqProject(Sprintf("DAQ%d", {m_nNextProjectNo}));
    p->SetChannelCount(m_nChannelCount);
    if (m_pDAQConfig)
        *p->GetDAQConfig() = *m_pDAQConfig;
    // The first frequency of the new project is the frequency of the model's last band. The count
    // test keeps the index count - 1 from becoming -1 when the model has no bands.
    if (const COctaveManager* bands = GetOctaveManager(); bands && bands->GetFreqCount() > 0)
        p->GetDAQConfig()->SetFirstFrequency(static_cast<float>(bands->GetFreq(bands->GetFreqCount() - 1)));
    // Appended before the node table is dealt with, so that the project already has its root and
    // ID when the maker works on it.
    Append(p);
    CMkExtDaqProject maker(p);
    // An earlier external project wins over a table file. A project without a folder cannot have
    // such a file, so its first external project goes to the last branch.
    if (previous) {
        maker.CopySettingsFrom(*previous);
    } else if (!GetProjectFolder().isEmpty() && QFileInfo::exists(GetProjectFolder() + QStringLiteral("UFNodeTable.txt"))) {
        nodeTable = maker.LoadNodeTable();
    } else {
        nodeTable = maker.SaveNodeTable();
    }
    return p;
}

// Writes the tables of those external projects that are still marked as waiting into the folder,
// and joins the outcomes into one status. A failure for one child does not keep the later ones
// from being tried.
CoreStatus CVARNOProject::WriteWaitingNodeTables(const QString& folder)
{
    CoreStatus told;
    for (const std::unique_ptr<CBaseProject>& child : m_projects) {
        auto* p = dynamic_cast<CExtUFDaqProject*>(child.get());
        if (!p || !p->NodeTableWaits())
            continue;
        // Cleared before the file is looked for or written, so a table is tried once: neither an
        // existing file nor a failed write leaves it waiting for the next save.
        p->SetNodeTableWaits(false);
        // A file that stands there is not overwritten. The link test is needed because exists()
        // follows a symbolic link and gives false when its target is missing. When two projects
        // wait, the second finds the file the first has written and is passed over.
        const QFileInfo there(QDir(folder).filePath(QStringLiteral("UFNodeTable.txt")));
        if (there.exists() || there.isSymLink())
            continue;
        told = std::move(told).Then(CMkExtDaqProject(p).SaveNodeTableIn(folder));
    }
    return told;
}

CBaseProject* CVARNOProject::AddExtDaqProjectWithTab(CoreStatus& nodeTable)
{
    CExtUFDaqProject* p = AddExtDaqProject(nodeTable);
    // The window and the document are both optional: without them the project is still made, just
    // with no tab and no modified mark.
    if (IProjectWindow* window = ProjectWindow())
        window->AddProjectTab(p);
    if (m_pDocument)
        m_pDocument->SetModifiedFlag(TRUE);
    return p;
}

// With a document the work goes through it, since it also makes the tab and marks the change; the
// null stands for no DAQ project. Without one the same type and band index map are set up here, so
// both routes must be kept alike.
CBaseProject* CVARNOProject::CreateRpmAnalysisProject(const CRPMOptions* options, const COctaveManagerEx* bands)
{
    if (m_pDocument)
        return m_pDocument->CreateRpmAnalysisProject(nullptr, options, bands);
    CAnalysisProject* p = AddAnalysisProject(options, bands);
    p->SetProjectType(CAnalysisProject::kRpmAnalysis);
    p->BuildBandIndexMap();
    return p;
}

void CVARNOProject::RemoveProjectWithTab(CBaseProject* project)
{
    // The document removes the tab before the project. Returning here matters, because after that
    // call the pointer refers to a deleted project.
    if (m_pDocument) {
        m_pDocument->RemoveProject(project);
        return;
    }
    RemoveProject(project);
}

CAnalysisProject* CVARNOProject::AddAnalysisProject(const CRPMOptions* options, const COctaveManagerEx* bands)
{
    auto* p = new CAnalysisProject(Sprintf("Analysis%d", {m_nNextProjectNo}));
    if (bands) {
        const COctaveManager* model = GetOctaveManager();
        // The project gets a manager of its own, started from the model's when there is one and
        // then overwritten with the caller's bands. The caller's object is copied, not kept.
        // Without bands the project stays with what its constructor set up.
        auto* own = model ? new COctaveManagerEx(*model) : new COctaveManagerEx();
        *own = *bands;
        p->SetOctaveManager(own);
    }
    if (options)
        p->SetRPMOptions(*options);
    Append(p);
    return p;
}

// Gives the counter after the call, not an index or the new ID: with the counter at 4 the project
// gets ID 4 and the result is 5. Null or a project already held changes nothing, which also
// prevents a second owner for the same object.
int CVARNOProject::AddProject(CBaseProject* project)
{
    if (project && IndexOfProject(project) < 0)
        Append(project);
    return m_nNextProjectNo;
}

// Erasing the owning pointer deletes the child, and the children behind it move down by one index
// while keeping their IDs. An index out of range removes nothing and is given back as it came, so
// the result does not tell whether something was removed.
int CVARNOProject::RemoveProjectAt(int index)
{
    if (index >= 0 && index < GetProjectCount()) {
        // Whatever shows the project or its data lets go while it is whole.
        AnnounceElementGoing(m_projects[static_cast<std::size_t>(index)].get());
        m_projects.erase(m_projects.begin() + index);
    }
    return index;
}

// A project that is not a child gives -1 and is not deleted; it still belongs to the caller.
int CVARNOProject::RemoveProject(CBaseProject* project)
{
    const int index = IndexOfProject(project);
    return index >= 0 ? RemoveProjectAt(index) : index;
}

void CVARNOProject::DeleteAllProjects()
{
    std::vector<std::unique_ptr<CBaseProject>> projects;
    // The list is emptied first and the children are destroyed from the local one. A child that
    // asks its root for projects while it is being destroyed then finds none, instead of a
    // half-deleted neighbour.
    projects.swap(m_projects);
    projects.clear();
}

CBaseProject* CVARNOProject::GetProjectAt(int index) const
{
    return index >= 0 && index < GetProjectCount() ? m_projects[static_cast<std::size_t>(index)].get() : nullptr;
}

int CVARNOProject::IndexOfProject(const CBaseProject* project) const
{
    if (!project)
        return -1;
    for (std::size_t i = 0; i < m_projects.size(); ++i) {
        if (m_projects[i].get() == project)
            return static_cast<int>(i);
    }
    return -1;
}

// IDs are not indexes: with children 1, 2 and 3 and the second one removed, ID 3 is found at index
// 1.
CBaseProject* CVARNOProject::FindProjectByID(int id) const
{
    if (id < 0)
        return nullptr;
    for (const auto& p : m_projects) {
        if (p->GetID() == id)
            return p.get();
    }
    return nullptr;
}

bool CVARNOProject::HasProjectNamed(const QString& name) const
{
    return std::any_of(m_projects.begin(), m_projects.end(), [&](const auto& p) { return p->GetName() == name; });
}

// If "DAQ2" is taken the result is "Copy of DAQ2", and if that is taken too, "Copy of Copy of
// DAQ2". Names are compared exactly, including case.
QString CVARNOProject::UnusedProjectName(QString name) const
{
    // Each round makes the name longer, so the loop ends within the child count.
    while (HasProjectNamed(name))
        name = QStringLiteral("Copy of ") + name;
    return name;
}

CoreStatus CVARNOProject::CheckProjectName(const CBaseProject* project, const QString& name) const
{
    // The project itself is left out of the comparison, so giving it the name it already has is
    // accepted. With a null project the name is compared with those of all children.
    const bool taken = std::any_of(m_projects.begin(), m_projects.end(),
                                   [&](const auto& p) { return p.get() != project && p->GetName() == name; });
    return taken ? CoreStatus::Failed(ProjectIds::ProjectNameTaken, {name}) : CoreStatus();
}

// The name is changed after the check has passed; otherwise the project keeps its old name and the
// status carries the reason. The document is not marked modified here.
CoreStatus CVARNOProject::RenameProject(CBaseProject* project, const QString& name)
{
    if (!project)
        return CoreStatus::Failed();
    CoreStatus checked = CheckProjectName(project, name);
    if (checked.ok())
        project->SetName(name);
    return checked;
}

// Starts the project over with a single model project: first the analytical model, then the model
// data, both from the given source. Any failure or cancel leaves the root without children, since
// the former ones are gone before the source is asked.
CModelProject* CVARNOProject::CreateModelProject(const ModelProjectSource& source, CoreStatus* status)
{
    auto* model = new CModelProject(QStringLiteral("Model"));
    DeleteAllProjects();
    model->SetRoot(this);
    model->SetID(m_nNextProjectNo);
    // The model must be in the list before the source runs. The import checks its data against the
    // analytical model, which it finds through GetModelProject, and that looks at the front of the
    // list. The counter is advanced only on success, so a failed attempt uses up no number.
    m_projects.emplace_back(model);

    // Why the source gave no analytical model comes before "no model was made".
    CoreStatus why = CoreStatus::Failed();
    CASEAModelData* analytical = source.analyticalModel ? source.analyticalModel(*model, why) : nullptr;
    const CoreStatus noModel = CoreStatus::Failed(ProjectIds::NoModelMade);
    // An id of 0 means that the source gave no reason, so the general message stands alone;
    // otherwise the reason is shown first and the general message after it.
    CoreStatus result = why.id() == 0 ? noModel : why.Then(noModel);
    if (analytical) {
        m_HSEAOptions.SetSymmetricCopy(analytical->IsSymmetricModel());
        m_pSensorAssignment->AddSubsystems(model->GetSubsystemTable());
        // Model data that come without a reason were cancelled.
        result = CoreStatus::Failed();
        // A source without a data function fails here just as one whose import gives null. In both
        // cases result keeps a failure without a message unless the import filled it in.
        if (source.modelData && source.modelData(*model, result) != nullptr) {
            ++m_nNextProjectNo;
            // What the data's import still has to tell (a section that
            // could not be read).
            if (status)
                *status = result.AsDone();
            return model;
        }
    }
    // Deletes the model through the list that owns it, so the pointer must not be used below this
    // line.
    RemoveProject(model);
    if (status)
        *status = result;
    return nullptr;
}

CModelProject* CVARNOProject::CreateModelProject(CoreStatus* status)
{
    // The data step ignores its status argument because PromptImportModelData shows the outcome of
    // each file itself. What remains for the caller is a plain cancel, or a success.
    return CreateModelProject({[](CModelProject& model, CoreStatus& why) { return model.NewASEAModelData(&why); },
                               [this](CModelProject& model, CoreStatus&) { return PromptImportModelData(&model); }},
                              status);
}

CModelProject* CVARNOProject::CreateModelProjectFromFiles(const QString& modelFile, const QString& dataFile,
                                                         CoreStatus* status)
{
    // The functions capture by reference, which holds because they are called before this call
    // returns and are not kept.
    return CreateModelProject(
        {[&](CModelProject& model, CoreStatus& why) { return model.CreateASEAModelData(modelFile, &why); },
         [&](CModelProject& model, CoreStatus& why) { return ImportModelData(&model, dataFile, &why); }},
        status);
}

// Adds a further model project at the end of the list, so the first one stays the reference for
// the others. The new project is held by a unique pointer until the checks have passed, and a
// failure return deletes it with the list and the counter unchanged.
CModelProject* CVARNOProject::AddModelProject(CoreStatus* status)
{
    auto fail = [status](const CoreStatus& why) -> CModelProject* {
        if (status)
            *status = why;
        return nullptr;
    };
    CModelProject* first = GetModelProject();
    if (first == nullptr)
        return fail(CoreStatus::Failed());
    // Tells the user when the first model project has no analytical model;
    // the new one is still made and checked against it.
    CoreStatus missing;
    if (first->GetASEAModelData(&missing) == nullptr)
        ShowStatus(missing);
    const int number = m_nNextProjectNo;
    auto model = std::make_unique<CModelProject>(Sprintf(QStringLiteral("Model #%1d"), {number}));
    // Root and ID are set before the analytical model is made, so that the project is already tied
    // to its root during that step. Append later sets the same values again and then advances the
    // counter.
    model->SetRoot(this);
    model->SetID(number);
    CoreStatus why;
    CASEAModelData* analytical = model->NewASEAModelData(&why);
    if (analytical == nullptr)
        return fail(why);
    analytical->SetName(Sprintf(QStringLiteral("Analytical SEA Model #%1d"), {number}));
    // Compares bands and subsystems with the first model project. The coupling test is left out,
    // as FALSE says; it is used for imported model data.
    if (CoreStatus check = CheckModelCompatibility(analytical, FALSE); !check.ok())
        return fail(check);
    // Append takes over a raw pointer, so the unique pointer must give the project up first or it
    // would be deleted twice.
    CModelProject* added = model.release();
    Append(added);
    if (status)
        *status = CoreStatus();
    return added;
}

// Asks again after each file that could not be imported, until one is taken or the prompt is
// cancelled. Null therefore means cancelled, and the errors have been shown by then.
CZuData* CVARNOProject::PromptImportModelData(CModelProject* model)
{
    for (;;) {
        FilePrompt prompt;
        prompt.open = true;
        prompt.filter = ResString(ProjectIds::ModelDataFilter);
        prompt.title = ResString(ProjectIds::ModelDataFileTitle);
        const QStringList files = Ui().AskFileNames(prompt);
        if (files.isEmpty())
            return nullptr;
        CoreStatus status;
        CZuData* data = ImportModelData(model, files.front(), &status);
        // Shown after a success as well, since a done status can still tell of an optional section
        // that could not be read.
        ShowStatus(status);
        if (data)
            return data;
    }
}

// Reads the data, checks them against the analytical model and then adds them to the model
// project. A failure before the adding leaves the model project without the new data; after it the
// data are returned whatever the optional sections give.
CZuData* CVARNOProject::ImportModelData(CModelProject* model, const QString& path, CoreStatus* status)
{
    auto fail = [status](const CoreStatus& why) -> CZuData* {
        if (status)
            *status = why;
        return nullptr;
    };
    if (model == nullptr)
        return fail(CoreStatus::Failed());
    CoreStatus read;
    CZuData* data = model->ReadModelData(path, FALSE, &read);
    if (data == nullptr)
        return fail(read);
    if (CoreStatus check = CheckModelCompatibility(data, TRUE); !check.ok()) {
        // The data have not been added to the model project yet, so nothing else deletes them.
        delete data;
        return fail(check);
    }
    model->AddElement(model, data);
    // Runs after the check, so a file that was refused does not touch the list of source
    // subsystems.
    ReadSourceSubsystems(path);
    // The sections are optional: a file without them removes the old sets.
    // One that cannot be read keeps them and is told after the data have
    // been taken (once, when both fail alike).
    const CoreStatus ers = model->ImportTargetERs(path);
    const CoreStatus clfs = model->ImportTransmissionCLFs(path);
    CoreStatus told = ers;
    if (clfs.id() != ers.id() || clfs.args() != ers.args())
        told = std::move(told).Then(clfs);
    if (status)
        *status = told.AsDone();
    return data;
}

void CVARNOProject::ReadSourceSubsystems(const QString& path)
{
    // Without model data the names cannot be checked, and the table stays as it is. With model
    // data it is cleared first, so a file that does not open leaves it empty.
    const CModelData* modelData = GetModelData();
    if (modelData == nullptr)
        return;
    m_sourceSubsystems.Clear();
    CStdioFile file;
    if (!file.Open(path, CStdioFile::modeRead | CStdioFile::typeText))
        return;
    static const QString kSourceMark = QStringLiteral("[Src]\t");
    try {
        QString line;
        while (file.ReadString(line)) {
            if (!line.startsWith(kSourceMark))
                continue;
            // The mark is six characters long, the tab included, so the line "[Src]", tab, "Floor"
            // gives "Floor". Names the model does not know are dropped.
            const QString name = line.mid(kSourceMark.size());
            if (modelData->GetSubsystem(name, FALSE, FALSE) != nullptr)
                m_sourceSubsystems.Add(name);
        }
    } catch (const CFileException&) {
        // What was read so far stays.
    }
}

// Compares data with the analytical model of the first model project: the frequency bands, the
// number of subsystems, their names in the eta matrices and, on request, that couplings absent
// from the model are absent from the data. The first difference ends the test with its message.
CoreStatus CVARNOProject::CheckModelCompatibility(CZuData* data, BOOL testCouplings)
{
    CoreStatus missing;
    CASEAModelData* analytical = GetModelSEAData(&missing);
    if (analytical == nullptr)
        return missing;
    if (data == nullptr)
        return CoreStatus::Failed();
    auto refuse = [](UINT id) { return CoreStatus::Failed(id); };
    if (analytical->GetFreqCount() != data->GetFreqCount() || analytical->GetStartFreq() != data->GetStartFreq() ||
        analytical->GetEndFreq() != data->GetEndFreq())
        return refuse(ProjectIds::BandsDoNotMatch);
    const int count = analytical->GetSubsystemTable()->GetCount();
    if (count != data->GetSubsystemTable()->GetCount())
        return refuse(ProjectIds::SubsystemsDoNotMatch);

    CZuMatFunc* reference = analytical->GetEtaMatrix(1);
    CZuMatFunc* eta = data->GetEtaMatrix(1);
    CZuVecFunc* density = data->GetModalDensity(1);
    // With no subsystems there is nothing to compare, so missing matrices are accepted then and
    // the loops below do not run.
    if (count > 0 && (reference == nullptr || eta == nullptr))
        return refuse(ProjectIds::SubsystemsDoNotMatch);
    // The coupling test reads band 0 of all three functions.
    const bool coupled = testCouplings && count > 0 && density != nullptr && reference->GetDataCount() > 0 &&
                         eta->GetDataCount() > 0 && density->GetDataCount() > 0;
    // When the coupling test was asked for but its values are missing, the data are refused rather
    // than accepted untested.
    if (testCouplings && count > 0 && !coupled)
        return refuse(ProjectIds::SubsystemsDoNotMatch);
    // Visits each pair above the diagonal once: with 4 subsystems these are 6 pairs, i from 0 to 2
    // and j from i + 1 to 3. Rows and columns of the data are looked up by name, so its subsystems
    // may stand in another order.
    for (int i = 0; i + 1 < count; ++i) {
        const int r = eta->GetRowIndex(reference->GetRowTable()->At(i));
        if (r < 0)
            return refuse(ProjectIds::SubsystemsDoNotMatch);
        for (int j = i + 1; j < count; ++j) {
            const QString column = reference->GetColTable()->At(j);
            const int c = eta->GetColIndex(column);
            if (c < 0)
                return refuse(ProjectIds::SubsystemsDoNotMatch);
            // A pair needs the value test only where the analytical model has exactly 0 in band 0.
            // Other pairs have had their names checked and are done.
            if (!coupled || i >= reference->GetRowCount() || j >= reference->GetColCount() ||
                reference->DataValue(0, i, j) != 0.0)
                continue;
            // No coupling in the analytical model: none in the data either.
            const double value = eta->DataValue(0, r, c);
            if (value == 0.0)
                continue;
            const int k = density->GetIndex(column);
            const double n = k >= 0 ? density->DataValue(0, k) : 0.0;
            // A tiny value passes as rounding when it is small against the modal density of the
            // column's subsystem. With a density of 0.01, 2e-18 gives 2e-16 and passes, while
            // 2e-17 gives 2e-15 and is refused. A density that is missing or 0 refuses the data
            // and avoids the division.
            if (n == 0.0 || std::fabs(value / n) >= 1e-15)
                return refuse(ProjectIds::SubsystemsDoNotMatch);
        }
    }
    return CoreStatus();
}

BOOL CVARNOProject::CreateGlobalClfs()
{
    CModelProject* model = GetModelProject();
    return model && model->CreateGlobalClfs(m_strTargetSubsystem, &m_sourceSubsystems) ? TRUE : FALSE;
}

// Calculates the input powers of the analysis projects anew. A project that fails is reported and
// the next one is still done; the result is FALSE when at least one failed, and TRUE when there
// are none to do.
BOOL CVARNOProject::RecalculateInputPowers(QStringList* notIdentified)
{
    CMElementList projects;
    if (GetAnalysisProjects(projects) == 0)
        return TRUE;
    int revise = 0;
    // Asked once, before the loop, so that one answer holds for all the projects. Without the
    // option set, nothing is asked and revise stays 0.
    if (GetOptionInt(ProjectIds::ReviseInputPowersOption) != 0
        && AfxMessageBox(ProjectIds::ReviseInputPowersQuestion, MB_YESNO | MB_ICONQUESTION) == IDYES)
        revise = 1;
    BOOL result = TRUE;
    for (CMElement* e : projects) {
        // The static cast holds because GetAnalysisProjects fills the list by a dynamic cast to
        // this class, and the list was empty before.
        auto* project = static_cast<CAnalysisProject*>(e);
        // The old results and the old input power folder go before the calculation, so a project
        // whose calculation fails is left without them rather than with outdated values.
        project->ClearResults();
        project->DeleteElement(project->FindInputPowerFolder());
        if (!project->CalcInputPower(nullptr, 1, revise)) {
            AfxMessageBox(FormatResString(ProjectIds::InputPowersFailed, {project->GetName()}), MB_OK);
            if (notIdentified)
                notIdentified->append(project->GetName());
            result = FALSE;
        }
    }
    return result;
}

// The common way to the analytical model, used by the band and model data lookups and by the
// compatibility check. The status is optional and tells why null was given.
CASEAModelData* CVARNOProject::GetModelSEAData(CoreStatus* status) const
{
    CModelProject* model = GetModelProject();
    if (model == nullptr) {
        if (status)
            *status = CoreStatus::Failed(ProjectIds::NoAnalyticalModel);
        return nullptr;
    }
    return model->GetASEAModelData(status);
}

CModelData* CVARNOProject::GetModelData() const
{
    CASEAModelData* analytical = GetModelSEAData();
    return analytical ? analytical->GetModelData(FALSE) : nullptr;
}

COctaveManager* CVARNOProject::GetOctaveManager() const
{
    CASEAModelData* analytical = GetModelSEAData();
    return analytical ? analytical->GetOctaveManager() : nullptr;
}

// Goes by position: the first child counts if it is a model project, and otherwise the result is
// null. Further model projects made by AddModelProject stand later in the list and are not found
// here.
CModelProject* CVARNOProject::GetModelProject() const
{
    return m_projects.empty() ? nullptr : dynamic_cast<CModelProject*>(m_projects.front().get());
}

namespace {

// Runs an import or export of the channel database; on failure writes the
// report beside the file, and the status says where it went.
CoreStatus RunChannelIO(CVARNOProject& root, const QString& path, const std::function<BOOL(COmraChIO&)>& run)
{
    // The parameters and the import or export object are locals that live until the end of the
    // function, so the pointer handed over stays valid while run works.
    COmraChIO::CParams params;
    params.strFileName = path;
    params.pChDB = root.GetOmraChDB();
    params.pRoot = &root;
    COmraChIO io;
    io.SetParams(&params);
    if (run(io))
        return CoreStatus();
    // The suffix is added to the full file name: "channels.txt" gives "channels.txt.err.txt". The
    // report is written after a failure only, and if that fails as well the status names the
    // report and carries the reason as its detail.
    const QString report = path + QStringLiteral(".err.txt");
    const CoreStatus written = io.GetErrRep()->WriteToFile(report);
    if (!written.ok())
        return CoreStatus::Failed(CVARNOProject::kChannelReportNotWritten, {report})
            .WithDetail(written.Text())
            .WithBoxType(MB_OK | MB_ICONEXCLAMATION);
    return CoreStatus::Failed(CVARNOProject::kChannelReportWritten, {report}).WithBoxType(MB_OK | MB_ICONEXCLAMATION);
}

} // namespace

CoreStatus CVARNOProject::ExportChannelDB(const QString& path)
{
    return RunChannelIO(*this, path,
                        [](COmraChIO& io) { return io.Export(COmraChIO::DatedTitle(TextHeaderTime())); });
}

CoreStatus CVARNOProject::ImportChannelDB(const QString& path)
{
    return RunChannelIO(*this, path, [](COmraChIO& io) {
        // The import gives back the header text of the file, which has no use here.
        QString header;
        return io.Import(header);
    });
}

const CZuSubsystemTable* CVARNOProject::GetModelSubsystemTable() const
{
    const CModelProject* model = GetModelProject();
    return model ? model->GetSubsystemTable() : nullptr;
}

// Looks in the source subsystems that were read with the model data, not in the subsystem table of
// the model.
BOOL CVARNOProject::HasSubsystem(const QString& name) const
{
    return m_sourceSubsystems.Names().contains(name) ? TRUE : FALSE;
}

BOOL CVARNOProject::IsStructure(const QString& name) const
{
    const CModelProject* model = GetModelProject();
    return model ? model->IsStructure(name) : FALSE;
}

BOOL CVARNOProject::IsAcoustic(const QString& name) const
{
    const CModelProject* model = GetModelProject();
    return model ? model->IsAcoustic(name) : FALSE;
}

int CVARNOProject::GetSubsystemType(QString& name, BOOL append) const
{
    const CModelProject* model = GetModelProject();
    return model ? model->GetSubsystemType(name, append) : -1;
}

// Counts DAQ projects alone, from 0. With the children Model, DAQ1, Analysis2 and DAQ3, n = 1
// gives DAQ3, because n is lowered only when the cast has succeeded.
CDaqProject* CVARNOProject::GetDaqProject(int n) const
{
    if (n < 0)
        return nullptr;
    for (const auto& p : m_projects) {
        if (auto* daq = dynamic_cast<CDaqProject*>(p.get()); daq && n-- == 0)
            return daq;
    }
    return nullptr;
}

// Adds to the list without clearing it, and the result is the size of the whole list. It equals
// the number of DAQ projects only when the caller passes an empty list.
int CVARNOProject::GetDaqProjects(CMElementList& list) const
{
    for (const auto& p : m_projects) {
        if (auto* daq = dynamic_cast<CDaqProject*>(p.get()))
            list.Add(daq);
    }
    return list.GetSize();
}

// As with GetDaqProjects, the result counts what the list held before, so callers that test it for
// 0 must pass an empty list.
int CVARNOProject::GetAnalysisProjects(CMElementList& list) const
{
    for (const auto& p : m_projects) {
        if (auto* analysis = dynamic_cast<CAnalysisProject*>(p.get()))
            list.Add(analysis);
    }
    return list.GetSize();
}

CTLXOmraListArray CVARNOProject::GetOmraLists() const
{
    return PointersOf(m_omraLists);
}

void CVARNOProject::SetOmraLists(CTLXOmraListOwner lists)
{
    m_omraLists = std::move(lists);
    // The sensor map list works with plain pointers to the unit lists. The assignment above has
    // destroyed the old lists, so the pointers must be renewed at once.
    if (m_pSensorMapList)
        m_pSensorMapList->SetOmraLists(GetOmraLists());
}

void CVARNOProject::SetChannelCount(int n)
{
    m_nChannelCount = n;
    for (const auto& p : m_projects) {
        if (auto* daq = dynamic_cast<CDaqProject*>(p.get()))
            daq->SetChannelCount(n);
    }
}

// Tests the children too, because a DAQ project can carry a count that differs from the root's.
// SetChannelCount brings them all to one value.
bool CVARNOProject::HasChannelCount(int n) const
{
    if (m_nChannelCount != n)
        return false;
    for (const auto& p : m_projects) {
        if (const auto* daq = dynamic_cast<const CDaqProject*>(p.get()); daq && daq->GetChannelCount() != n)
            return false;
    }
    return true;
}

// Load does not come through here, as it needs the header text for its decision between an old
// file and a damaged one. Both ways must take exactly one string from the archive.
BOOL CVARNOProject::SerializeHeader(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << ResString(ProjectIds::FileHeader);
        return TRUE;
    }
    // The header is a text of the language the file was written in: it is
    // read and passed over, never a reason to refuse the file.
    ar.ReadString();
    return TRUE;
}

void CVARNOProject::SerializeInfo(CArchive& ar)
{
    if (ar.IsLoading()) {
        // Four strings, matching the four written below. If the two numbers differ, the project ID
        // and the version byte after them are read from the wrong place.
        for (int i = 0; i < 4; ++i)
            ar.ReadString();
        return;
    }
    const CModuleInfo module = CModuleInfo::Current();
    ar << FormatResString(ProjectIds::InfoFileName, {module.GetFileName()});
    ar << FormatResString(ProjectIds::InfoModifiedTime, {CTime(module.GetModifiedTime()).Format("%m/%d/%Y(%H:%M:%S)")});
    ar << FormatResString(ProjectIds::InfoFileVersion, {module.GetFileVersionText()});
    ar << FormatResString(ProjectIds::InfoProductVersion, {module.GetProductVersionText()});
}

void CVARNOProject::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        Store(ar);
    else
        Load(ar);
}

// Writes the block in the order in which Load reads it. An item added, removed or moved needs a
// new kVersion and a matching branch in Load.
void CVARNOProject::Store(CArchive& ar)
{
    SerializeHeader(ar);
    SerializeInfo(ar);
    SerializePID(ar, m_pid);
    // The header, the information lines and the project ID stand before the version, so Load has
    // to read them without knowing it. Their form must therefore stay the same in all versions.
    ar << kVersion;
    ar.WriteObject(&m_HSEAOptions);
    ar << static_cast<DWORD>(m_nNextProjectNo);

    // Counts the children and everything below them, so that the progress range follows the
    // elements to be written rather than the few children.
    int work = GetProjectCount();
    for (const auto& p : m_projects)
        work += p->GetAllChildCount();
    Progress().SetRange(0, work & 0xFFFF, 1);
    // Holds the progress message until the function is left, also when writing throws, so no later
    // work reports steps under it.
    ProgressMessageScope steps(Msg::ProgressStep);

    ar << static_cast<DWORD>(m_projects.size());
    for (const auto& p : m_projects) {
        Progress().SetText(FormatResString(kStoring, {p->GetName()}));
        ar.WriteObject(p.get());
    }
    ar << m_strTargetSubsystem;
    ar.WriteObject(&m_sourceSubsystems);
    ar.WriteObject(m_pSensorProject.get());
    ar.WriteObject(m_pDAQConfig.get());
    ar.WriteObject(m_pOmraChDB.get());
    ar << static_cast<DWORD>(m_nChannelCount);
    ar << static_cast<DWORD>(m_omraLists.size());
    for (const auto& l : m_omraLists)
        ar.WriteObject(l.get());
    ar.WriteObject(m_pSensorMapList.get());
    ar.WriteObject(m_pSensorAssignment.get());
    m_properties.Serialize(ar);
}

// Reads the block into locals and takes it over at the end, so an exception on the way leaves the
// held project data as they were. Items that an older version does not have keep the values this
// object had before.
void CVARNOProject::Load(CArchive& ar)
{
    // A message of 0 keeps the element library from reporting steps here; the progress is moved
    // once per child instead.
    ProgressMessageScope noSteps(0);

    // Not a file of an old program: the header itself is damaged. The
    // message says so, with the file below it, in place of the document's
    // report of a file it cannot read.
    auto damaged = [&ar] {
        throw CArchiveStatusException(CArchiveException::badSchema, QStringLiteral("The project file header is damaged"),
                                      CoreStatus::Failed(ProjectIds::DamagedProjectFile)
                                          .WithBoxType(MB_OK | MB_ICONEXCLAMATION)
                                          .WithDetail(ar.GetFilePath()));
    };
    // The header text is the language's own: a file whose version this
    // program reads opens whatever it says. It only tells an old program's
    // file (this program's text before a version too old) from a damaged
    // one when the version cannot be read.
    const QString marker = ResString(ProjectIds::FileHeader);
    const QString header = ar.ReadString();
    // When the header text resource is empty there is nothing to compare with, and the file counts
    // as having this program's header.
    const bool ownHeader = marker.isEmpty() || header == marker;
    BYTE version = 0;
    CPID pid;
    try {
        SerializeInfo(ar);
        SerializePID(ar, pid);
        ar >> version;
    } catch (const CArchiveException&) {
        // With the expected header the archive's own error goes on to the caller; with another one
        // the file is reported as damaged.
        if (ownHeader)
            throw;
        damaged();
    }
    if (version == 0 || version > kVersion)
        damaged();
    if (version < kOldestVersion && !ownHeader)
        damaged();
    if (version < kOldestVersion) {
        // The file is too old, then (as for any file that cannot be read)
        // the document's report with the file and the version found.
        const QString what = QStringLiteral("The project file has version %1, older than this program reads").arg(version);
        throw CArchiveStatusException(CArchiveException::badSchema, what,
                                      CoreStatus::Failed(ProjectIds::OldProjectFile)
                                          .Then(CVARNODoc::LoadFailure(ar.GetFilePath(), what)));
    }

    auto options = ReadItem<CHSEAOptions>(ar, "HSEA options");
    DWORD nextNumber = 0;
    ar >> nextNumber;

    DWORD n = 0;
    ar >> n;
    // Every child takes at least a two-byte tag.
    ar.CheckCount(n, 2);
    Progress().SetRange(0, static_cast<int>(n & 0xFFFF), 1);
    Progress().SetText(ResString(kLoading));
    std::vector<std::unique_ptr<CBaseProject>> children;
    for (DWORD i = 0; i < n; ++i) {
        auto child = ReadItem<CBaseProject>(ar, "child project");
        // The child knows its root at once but is not in the root's list yet. A search through the
        // root finds the former children until the swap below.
        child->SetRoot(this);
        children.push_back(std::move(child));
        Progress().Step();
    }

    QString target;
    ar >> target;
    auto sources = ReadItem<CZuSubsystemTable>(ar, "source subsystem table");
    auto sensorProject = ReadItem<CSensorProject>(ar, "sensor project");
    auto daqConfig = ReadItem<CDAQConfig>(ar, "acquisition settings");

    std::unique_ptr<COmraChDB> channelDB;
    // Starts from the present count, which remains when an older file has no DAQ project to take
    // it from.
    int channelCount = m_nChannelCount;
    // The block grew with the versions: 5 added the channel database and count, 6 the property
    // list, 7 one unit list with the sensor maps and the assignment, and 8 a counted number of
    // unit lists.
    if (version >= 5) {
        channelDB = ReadItem<COmraChDB>(ar, "channel database");
        DWORD count = 0;
        ar >> count;
        // Stored as an unsigned 32-bit value and turned back into a signed one before the range
        // test, so 0xFFFFFFFF arrives there as -1.
        channelCount = static_cast<std::int32_t>(count);
        if (!IsTlxChannelCount(channelCount))
            ar.Fail(CArchiveException::generic,
                    Sprintf(QStringLiteral("The project has %d channels, more than an acquisition system can have (%d)"),
                            {channelCount, kMaxTlxChannelCount}));
    } else {
        // Files before version 5 hold no count for the root, so the first DAQ project's count is
        // taken for it.
        for (const auto& c : children) {
            if (auto* daq = dynamic_cast<CDaqProject*>(c.get())) {
                channelCount = daq->GetChannelCount();
                break;
            }
        }
    }

    std::vector<std::unique_ptr<CTLXOmraList>> unitLists;
    // Tells a version 8 file with no unit lists, which must empty the root's lists, from an older
    // file that has none to give and leaves them alone.
    bool allUnitLists = false;
    std::unique_ptr<CTLXSensorMapList> sensorMaps;
    std::unique_ptr<CSensorAssignment> assignment;
    if (version == 7) {
        unitLists.push_back(ReadItem<CTLXOmraList>(ar, "unit list"));
    } else if (version >= 8) {
        DWORD m = 0;
        ar >> m;
        ar.CheckCount(m, 2);
        for (DWORD i = 0; i < m; ++i)
            unitLists.push_back(ReadItem<CTLXOmraList>(ar, "unit list"));
        allUnitLists = true;
    }
    if (version >= 7) {
        sensorMaps = ReadItem<CTLXSensorMapList>(ar, "sensor map list");
        assignment = ReadItem<CSensorAssignment>(ar, "sensor assignment");
    }

    CZuStdDataList properties;
    if (version >= 6)
        properties.Serialize(ar);

    // Everything was read: take it over.
    m_pid = pid;
    m_HSEAOptions.Copy(*options);
    m_nNextProjectNo = static_cast<std::int32_t>(nextNumber);
    // After the swap the local list holds the former children. They are deleted next, before the
    // settings they may still use are replaced below.
    m_projects.swap(children);
    children.clear();
    m_strTargetSubsystem = target;
    m_sourceSubsystems = *sources;
    m_pSensorProject = std::move(sensorProject);
    m_pDAQConfig = std::move(daqConfig);
    if (channelDB)
        m_pOmraChDB = std::move(channelDB);
    m_nChannelCount = channelCount;
    if (allUnitLists) {
        m_omraLists.swap(unitLists);
    } else if (!unitLists.empty()) {
        // A version 7 file brings one list, which takes the front place; further lists the root
        // holds stay behind it.
        if (m_omraLists.empty())
            m_omraLists.push_back(std::move(unitLists.front()));
        else
            m_omraLists.front() = std::move(unitLists.front());
    }
    if (sensorMaps)
        m_pSensorMapList = std::move(sensorMaps);
    // Needed for every version and after both exchanges above: either the map list or the unit
    // lists it points to may be new.
    m_pSensorMapList->SetOmraLists(GetOmraLists());
    if (assignment)
        m_pSensorAssignment = std::move(assignment);
    if (version >= 6)
        m_properties = properties;
    // The options and the source table were read only to be copied.
    ar.Release(std::move(options));
    ar.Release(std::move(sources));

    // Comes last because it joins the subsystem table of the newly loaded model project with the
    // newly loaded assignment.
    m_pSensorAssignment->AddSubsystems(GetModelSubsystemTable());
}

IProjectDocument* CVARNOProject::GetProjectDocument() const
{
    return m_pDocument;
}
