/*
 * Makes, opens, recalculates and averages the experiments of one acquisition project and stores
 * that project's own settings. Group and experiment searches are passed on to DaqLookups with the
 * project as the place to search. A new measurement goes from the records to groups and
 * experiments in the tree, then to a document project that lists the same experiments, and last to
 * the .daq files. The tree keeps the experiments, so a project read from file must have its child
 * list emptied without deletion before it is destroyed. The band set and the last average are held
 * until they are replaced.
 */
#include "core/measurement/DaqProject.h"

#include "core/bands/OctaveManager.h"
#include "core/channels/TlxConfig.h"
#include "core/measurement/ExperimentShell.h"
#include "core/results/ZuOTFunc.h"
#include "core/results/ZuRpmFunc.h"
#include "core/measurement/AveExpData.h"
#include "core/measurement/DAQCalculator.h"
#include "core/measurement/DaqExpGroups.h"
#include "core/measurement/DaqExpLookups.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqFile.h"
#include "core/measurement/ExpData.h"
#include "core/measurement/ExpInfo.h"
#include "core/measurement/ExpProject.h"
#include "core/projectbase/OpenProjectDocument.h"
#include "core/projectbase/ProjectFolders.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/Format.h"
#include "platform/Resources.h"
#include "platform/Time.h"
#include "platform/UiSink.h"

#include <algorithm>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

// The schema number stays 0 because changes of the archive form are told apart by the version byte
// that Serialize writes itself.
IMPLEMENT_SERIAL(CDaqProject, CBaseProject, 0)

namespace {
// The band set a project without a root band definition measures in.
constexpr double kFallbackLowestFreq = 20.0;
} // namespace

CDaqProject::CDaqProject() = default;

CDaqProject::CDaqProject(const QString& name) : CBaseProject(name, nullptr, ElementKind::Project) {}

CDaqProject::~CDaqProject()
{
    // The average is a raw owning pointer and no child of the project, so it has to be deleted
    // here; the experiments it was made from are only pointed to.
    delete m_pAveraged;
}

COctaveManager* CDaqProject::GetOctaveManager() const
{
    IProjectRoot* root = GetRoot();
    return root ? root->GetOctaveManager() : nullptr;
}

COctaveManagerEx* CDaqProject::GetOctaveManagerEx()
{
    // The set is built once and then kept: a later change of the root's bands or of the maximum
    // frequency does not reach it until SetOctaveManagerEx(nullptr) drops it and the next call
    // builds it anew.
    if (!m_pOctaveManagerEx) {
        const COctaveManager* bands = GetOctaveManager();
        const int type = bands ? bands->GetDomainType() : BandType::kThirdOctave;
        // A root definition without bands still gives its type, but GetFreq(0) would have nothing
        // to give, so the lowest frequency falls back to 20. Without any root the result is a
        // third-octave set from 20 up to the configured maximum.
        const double lowest = bands && bands->GetFreqCount() > 0 ? bands->GetFreq(0) : kFallbackLowestFreq;
        m_pOctaveManagerEx = std::make_unique<COctaveManagerEx>(type, lowest, m_config.GetMaxFrequency());
    }
    return m_pOctaveManagerEx.get();
}

void CDaqProject::SetOctaveManagerEx(COctaveManagerEx* bands)
{
    // Handing in the set already held must do nothing: reset() with the same pointer would delete
    // the set and keep the dangling pointer.
    if (bands != m_pOctaveManagerEx.get())
        m_pOctaveManagerEx.reset(bands);
}

CSensorProject* CDaqProject::GetSensorProject() const
{
    IProjectRoot* root = GetRoot();
    return root ? root->GetSensorProject() : nullptr;
}

// ---------------------------------------------------------------- groups

CVARNOExp* CDaqProject::FindExperimentGroup(const QString& first, const QString& second) const
{
    return DaqLookups::FindExperimentGroup(this, first, second);
}

CVARNOExp* CDaqProject::FindExperimentGroupFor(const QString& first) const
{
    return DaqLookups::FindExperimentGroupFor(this, first);
}

// The group made here is not yet in the tree; the caller adds it with AddElement, as
// OpenDAQSystemDocument does, or later searches will not find it.
CVARNOExp* CDaqProject::CreateExperimentGroup(const QString& first, const QString& second)
{
    return CVARNOExp::CreateGroup(this, first, second);
}

int CDaqProject::GetCheckedExperiments(CMElementList& list) const
{
    return DaqLookups::GetCheckedExperiments(this, list);
}

int CDaqProject::GetCheckedExperimentsFor(const QString& first, CMElementList& list) const
{
    return DaqLookups::GetCheckedExperimentsFor(this, first, list);
}

int CDaqProject::GetCheckedExperimentsWithSubsystem(const QString& name, CMElementList& list) const
{
    return DaqLookups::GetCheckedExperimentsWithSubsystem(this, name, list);
}

int CDaqProject::GetMeasuredSubsystems(CZuSubsystemTable& table) const
{
    return DaqLookups::GetMeasuredSubsystems(this, table);
}

int CDaqProject::GetSubsystemsWithResults(CZuSubsystemTable& table) const
{
    return DaqLookups::GetSubsystemsWithResults(this, table);
}

int CDaqProject::ApplyCalcOptionsToExperiments(CMElementList& out, const CCalcOptions* options,
                                               const CSubsystemLPInfo* entry, BOOL force)
{
    return DaqLookups::ApplyCalcOptionsToExperiments(this, m_calcOptions, out, options, entry, force);
}

// ---------------------------------------------------------------- calculations

QString CDaqProject::GetErrorFilePath()
{
    QString folder = GetProjectDataFolder();
    if (folder.isEmpty())
        return QString();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QString::fromLatin1(kErrorFileName);
}

BOOL CDaqProject::Recalculate(const CMElementList& experiments, BOOL /*flag*/)
{
    if (experiments.IsEmpty()) {
        AfxMessageBox(FormatResString(MeasurementIds::RecalcNoneChosen, {GetName()}), MB_OK | MB_ICONINFORMATION);
        return FALSE;
    }
    // The calculator lives for this one run, so its error list and its count of recalculated
    // experiments concern only the experiments given here.
    CDAQCalculator calculator(this);
    calculator.AddExperiments(experiments);
    const BOOL ok = calculator.Run();
    // A cancelled run changed nothing; the progress display says so.
    if (calculator.WasCancelled())
        return FALSE;
    const QString path = GetErrorFilePath();
    // The failures an earlier run filed for the experiments read now no
    // longer hold; this run's are filed.
    const bool filed = calculator.UpdateErrorFile(path);
    if (ok) {
        AfxMessageBox(MeasurementIds::RecalcDone, MB_ICONINFORMATION);
        return TRUE;
    }
    // "Finished" is said only of a run that recalculated every experiment.
    const std::vector<CDAQCalculator::tagERRORINFO>& errors = calculator.GetErrorList();
    QStringList lines;
    // Each failed file becomes one line, its text and then its reason. With 3 of 5 experiments
    // recalculated and two errors, the message gets 3, 5, 2 and two lines.
    for (const CDAQCalculator::tagERRORINFO& error : errors)
        lines << error.strText + QStringLiteral(": ") + CDAQCalculator::GetErrorReason(error);
    QString text = FormatResString(MeasurementIds::RecalcIncomplete,
                                   {calculator.GetRecalculatedCount(), experiments.GetSize(),
                                    static_cast<int>(errors.size()), lines.join(QLatin1Char('\n'))});
    // The error file is named only when it was really written; otherwise the message box is the
    // only place where the failures are listed.
    if (filed)
        text += QStringLiteral("\n\n") + FormatResString(MeasurementIds::RecalcErrorFile, {path});
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
}

// Stops at the first experiment that settles the answer as false, so later files are then not read
// and add nothing to told. A project without experiments gives true.
bool CDaqProject::HoldsNoMeasuredData(CoreStatus* told)
{
    CMElementList experiments;
    Find(ElementKind::Experiment, experiments, TRUE);
    // Only the pulse signal is read of each file.
    const CDeferredSampleReading deferred(1);
    for (CMElement* element : experiments) {
        auto* experiment = dynamic_cast<CDAQExperiment*>(element);
        if (!experiment)
            continue;
        CoreStatus read;
        CDAQIO reader(experiment);
        std::unique_ptr<CExpProject> project = reader.Load(read);
        // What was put right is collected before the project is tested, because it must be told
        // even when the read then fails. Then() appends to what earlier experiments, or the
        // caller, already left in told.
        if (told && reader.CutShortSavesTold().id() != 0)
            *told = std::move(*told).Then(reader.CutShortSavesTold());
        // An unreadable file counts as possibly holding data, so the answer leans towards false.
        if (!project)
            return false;
        // The answer is kept in a variable so that the list can be emptied before either way out
        // of this pass, where the project read is destroyed.
        const bool measured = project->HasMeasuredData();
        // The project read lists the experiments it was read for: they are not its own.
        project->GetChildList().Clear(FALSE);
        if (measured)
            return false;
    }
    return true;
}

// Looks at the direct children of each experiment only and skips empty child slots; one child of
// the three order kinds is enough.
bool CDaqProject::HoldsOrderResults() const
{
    CMElementList experiments;
    Find(ElementKind::Experiment, experiments, TRUE);
    for (const CMElement* experiment : experiments)
        for (int i = 0; i < experiment->GetChildCount(); ++i)
            if (const CMElement* held = experiment->GetChild(i)) {
                const int kind = held->GetKind();
                if (kind == ElementKind::OrderResponse || kind == ElementKind::LocalPointOrderResponse ||
                    kind == ElementKind::CountPerRpmStep)
                    return true;
            }
    return false;
}

void CDaqProject::SetAveragedResult(CMElement* result)
{
    // Setting the same result again must return early: going on would delete the object and then
    // store its dangling pointer. It also keeps the experiments recorded when the result was first
    // set.
    if (result == m_pAveraged)
        return;
    delete m_pAveraged;
    m_pAveraged = result;
    m_averagedFrom.clear();
    CMElementList checked;
    // With a null result nothing is looked up, so the record ends up empty and
    // AverageMadeFromExperiment gives false for every experiment.
    if (result)
        GetCheckedExperiments(checked);
    m_averagedFrom.assign(checked.begin(), checked.end());
}

bool CDaqProject::AverageMadeFromExperiment(const CMElement* experiment) const
{
    return m_pAveraged && std::find(m_averagedFrom.begin(), m_averagedFrom.end(), experiment) != m_averagedFrom.end();
}

CMElement* CDaqProject::AverageExperimentData(const QString& subsystem, BOOL interactive, CRPMOptions* options)
{
    // The old average is dropped before the new one is made. If the averaging gives null, the
    // second SetAveragedResult finds null already held and returns at once, so no outdated average
    // survives a failed or abandoned attempt.
    SetAveragedResult(nullptr);
    CAveExpData average;
    average.SetProject(this);
    SetAveragedResult(average.AverageRpmFunctions(subsystem, nullptr, interactive, options));
    return m_pAveraged;
}

CMElement* CDaqProject::AverageExperimentDataOT(const QString& subsystem, BOOL interactive)
{
    // Works as in AverageExperimentData, and both share the one result slot: an average made here
    // replaces one made there, and the other way round.
    SetAveragedResult(nullptr);
    CAveExpData average;
    average.SetProject(this);
    SetAveragedResult(average.AverageOTFunctions(subsystem, nullptr, interactive));
    return m_pAveraged;
}

// ---------------------------------------------------------------- archive

void CDaqProject::Serialize(CArchive& ar)
{
    // The order of writing is the form of the file: the reading branch must take the parts in
    // exactly this order, and a new part belongs at the end with a higher kVersion and its own
    // version test below.
    if (ar.IsStoring()) {
        ar << kVersion;
        CBaseProject::Serialize(ar);
        m_config.Serialize(ar);
        ar.WriteObject(&m_calcOptions);
        ar << static_cast<std::int32_t>(m_nChannelCount);
        // Goes through the getter rather than the member because the set may not have been built
        // yet; storing builds it, so every archive written here holds one.
        GetOctaveManagerEx()->Serialize(ar);
        ar << m_strDBCheckFile << m_dDBCheckRpm << m_dDBCheckValue;
        ar << static_cast<std::int32_t>(m_dbCheckItems.size());
        for (std::int32_t item : m_dbCheckItems)
            ar << item;
        return;
    }
    BYTE version = 0;
    ar >> version;
    // Version 5 is the oldest form read. It ends after the calculation options; 6 adds the channel
    // count, 7 the band set and 8 the database check. Parts that an older archive lacks keep the
    // values the object has, so a new project read from version 5 stays at 16 channels.
    if (version <= 4)
        ar.Fail(CArchiveException::badSchema,
                Sprintf(QStringLiteral("A DAQ project of version %d cannot be read"), {static_cast<int>(version)}));
    CBaseProject::Serialize(ar);
    m_config.Serialize(ar);
    {
        std::unique_ptr<CCalcOptions> options = ar.ReadOwned<CCalcOptions>();
        // The copy below dereferences the pointer, so it relies on Fail not returning.
        if (!options)
            ar.Fail(CArchiveException::generic, QStringLiteral("A DAQ project lacks its calculation options"));
        // The options are a plain member, so the object read is copied into it and the temporary
        // one is then handed back to the archive.
        m_calcOptions = *options;
        ar.Release(std::move(options));
    }
    if (version >= 6) {
        std::int32_t count = 0;
        ar >> count;
        // Tested before it is stored, so a damaged count never gets into the member.
        if (!IsTlxChannelCount(count))
            ar.Fail(CArchiveException::generic,
                    Sprintf(QStringLiteral("A DAQ project has %d channels, more than an acquisition system can have (%d)"),
                            {count, kMaxTlxChannelCount}));
        m_nChannelCount = count;
    }
    if (version >= 7) {
        // Read into a local set first: if the reading throws, the band set held so far stays in
        // place.
        auto bands = std::make_unique<COctaveManagerEx>(BandType::kUserDefined);
        bands->Serialize(ar);
        m_pOctaveManagerEx = std::move(bands);
    }
    if (version >= 8) {
        ar >> m_strDBCheckFile >> m_dDBCheckRpm >> m_dDBCheckValue;
        std::int32_t count = 0;
        ar >> count;
        // The sign has to be tested before the cast: -1 as a quint64 would be
        // 18446744073709551615.
        if (count < 0)
            ar.Fail(CArchiveException::generic, QStringLiteral("A DAQ project has a negative item count"));
        // The count comes from the file, so it is checked before memory is taken for it; 1000
        // items are put to the check as 1000 of 4 bytes each.
        ar.CheckCount(static_cast<quint64>(count), sizeof(std::int32_t));
        std::vector<std::int32_t> items(static_cast<std::size_t>(count));
        for (std::int32_t& item : items)
            ar >> item;
        m_dbCheckItems.swap(items);
    }
}

// ---------------------------------------------------------------- experiment documents

BOOL CDaqProject::OpenDAQSystemDocument(IDAQSystemDocument* document, CExpInfoList& records, CoreStatus& told)
{
    // Cleared first, so a return for a missing document or an empty list leaves no message from an
    // earlier call.
    told = CoreStatus();
    if (!document || records.IsEmpty())
        return FALSE;
    // Every new experiment has its file from the start: where the data
    // folder cannot take files, no experiment is made that could have none.
    if (CoreStatus folder = CDAQIO::CheckDataFolder(); !folder.ok()) {
        told = folder.WithBoxType(MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // Taken once before the loop, so all experiments of one measurement carry the same time.
    const CTime now = CTime::GetCurrentTime();
    // A new experiment takes a name no file of the data folder has, nor a
    // file another project file of the folder reads: a file there is
    // another's (a project file's, or a recording of another program whose
    // project is not saved yet) and is left as it is.
    const IProjectDocument* projectDocument = OpenProjectDocument();
    const CDataFileReaders others(projectDocument ? projectDocument->GetPathName() : QString());
    QStringList leftAlone;
    CMElementList experiments;
    for (CExpInfo& record : records) {
        record.SetDate(now);
        const QString first = record.GetSubsystemName(0);
        const QString second = record.GetSubsystemName(1);
        CVARNOExp* group = FindExperimentGroup(first, second);
        if (!group) {
            group = CreateExperimentGroup(first, second);
            if (!group)
                continue;
            // Added to the tree at once, so that a second record with the same subsystem pair
            // finds this group instead of making another.
            AddElement(this, group);
        }
        CDAQExperiment* experiment = group->CreateExperiment(record);
        if (!experiment)
            continue;
        for (QString name = CDAQIO::GetDAQFileName(experiment); others.Taken(name);
             name = CDAQIO::GetDAQFileName(experiment)) {
            if (others.NoSavedProjectFileReads(name) && !leftAlone.contains(name))
                leftAlone << name;
            // The file name follows from the experiment's number, so the counter, the number and
            // the element name move on together before the name is asked for again. Starting at 4
            // with the names for 4 and 5 taken, the loop ends with counter and number at 6, and
            // the group goes on counting from there.
            group->SetExperimentCounter(group->GetExperimentCounter() + 1);
            experiment->SetNumber(group->GetExperimentCounter());
            experiment->UpdateElementName();
        }
        // The experiment joins the tree only once its name is settled. The same object also goes
        // into the list that becomes the document project's children.
        AddElement(group, experiment);
        experiments.Add(experiment);
    }
    // The files passed over that no saved project file reads are named:
    // all that is known of them is that another program may hold them.
    if (!leftAlone.isEmpty())
        told = CoreStatus::Done(CDAQIO::kMsgLeftAlone,
                                 {QDir::toNativeSeparators(others.DataFolder()), leftAlone.join(QLatin1Char('\n'))})
                    .WithBoxType(MB_OK | MB_ICONINFORMATION);
    CExpProject* project = document->CreateProject();
    if (!project)
        return FALSE;
    // The mode, the links and the experiments are set before Initialize, which works on the
    // project as it then stands; WriteSetUp follows because it needs the finished project.
    project->SetRpmMode(GetDAQConfig()->GetRpmMode());
    project->SetDocument(document);
    project->SetDaqProject(this);
    project->SetChildList(experiments);
    project->Initialize();
    // The files not written are told before the files passed over.
    const CoreStatus saved = document->WriteSetUp();
    // A file that could not be written does not stop the document from opening. TRUE therefore
    // does not mean that every file was written; the caller has to look at told.
    if (!saved.ok())
        told = saved.AsDone().Then(told);
    document->SetTitle(QStringLiteral("DAQ System"));
    document->FillRpmList();
    document->SendInitialUpdate();
    return TRUE;
}

CExpProject* CDaqProject::OpenExperimentDocument(CDAQExperiment* experiment, CoreStatus& status)
{
    status = CoreStatus();
    IExperimentShell* shell = ExperimentShell();
    IDAQSystemDocument* document = shell && experiment ? shell->OpenDAQSystemDocumentFor(experiment) : nullptr;
    if (!document)
        return nullptr;
    CDAQIO reader(experiment);
    std::unique_ptr<CExpProject> read = reader.Load(status);
    // A project can come back together with a failed status, so both are tested; a partly read
    // file is not shown.
    if (!read || !status.ok()) {
        if (read)
            read->GetChildList().Clear(FALSE);  // the experiments stay in the tree
        read.reset();
        document->CloseDocument();
        return nullptr;
    }
    // Ownership is let go only after the last failure exit; up to there the unique_ptr deletes the
    // project by itself.
    CExpProject* project = read.release();
    document->SetProject(project);
    project->SetDocument(document);
    project->SetDaqProject(this);
    document->SetTitle(QFileInfo(CDAQIO::GetDAQFileName(experiment)).fileName());
    document->FillRpmList();
    document->SendInitialUpdate();
    return project;
}
