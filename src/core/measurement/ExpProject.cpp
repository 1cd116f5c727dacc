/*
 * Keeps the measured tree of experiments that share one target, and answers questions about it
 * from its own children, a borrowed experiment list and the settings lent by the DAQ project.
 * Subsystems are addressed by an index derived from the experiment list; the by-name calls first
 * turn a label into that index. A new measurement needs the experiment list and the DAQ project
 * link in place before Initialize, because the tree's labels and the channel count come from them.
 * Data sets are then added below the pulse holder and the excitations, and a calculation manager
 * turns them into results. For one experiment's file a smaller project is made, with copied or
 * lent elements, and Serialize writes either kind in the same layout.
 */
#include "core/measurement/ExpProject.h"

#include "core/channels/ChannelInfo.h"
#include "core/channels/DAQConfig.h"
#include "core/common/Statistics.h"
#include "core/elements/ZfxOle.h"
#include "core/measurement/ChannelRangeReader.h"
#include "core/measurement/ExpInfo.h"
#include "core/results/ZuOTSelFuncs.h"
#include "core/results/ZuRpmFunc.h"
#include "core/results/CalcOptions.h"
#include "core/measurement/CalcProject.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqProject.h"
#include "core/measurement/ExpData.h"
#include "core/channels/Sensor.h"
#include "core/channels/SensorProject.h"
#include "platform/Archive.h"
#include "platform/Progress.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <utility>

// With VERSIONABLE_SCHEMA the archive leaves a differing schema number to Serialize, which decides
// there what it accepts.
IMPLEMENT_SERIAL(CExpProject, CMElement, VERSIONABLE_SCHEMA | CExpProject::kSchema)

namespace {
// Built on the first call and shared by every project without settings of its own, hence const.
const CDAQConfig& DefaultConfig()
{
    static const CDAQConfig config;
    return config;
}

const CCalcOptions& DefaultOptions()
{
    static const CCalcOptions options;
    return options;
}
} // namespace

CExpProject::CExpProject()
{
    // Each constructor takes one application lock and the destructor gives one back, so a further
    // constructor must take it too.
    ZfxOleLockApp();
}

CExpProject::CExpProject(const QString& name, CMElement* owner) : CMElement(name, owner, ElementKind::Project)
{
    ZfxOleLockApp();
}

CExpProject::~CExpProject()
{
    ZfxOleUnlockApp();
}

void CExpProject::SetDaqProject(CDaqProject* project)
{
    // Null only clears the link: the settings and options pointers keep their values. A caller
    // that wants other records calls SetProjectRecords after this, since linking a project
    // overwrites them.
    m_pDaqProject = project;
    if (project)
        SetProjectRecords(project->GetDAQConfig(), project->GetCalcOptions());
}

COctaveManagerEx* CExpProject::GetOctaveManagerEx() const
{
    // A band set given to this project wins over the one of the DAQ project.
    if (m_pOctaveManagerEx)
        return m_pOctaveManagerEx;
    return m_pDaqProject ? m_pDaqProject->GetOctaveManagerEx() : nullptr;
}

COctaveManager* CExpProject::GetOctaveManager() const
{
    return m_pDaqProject ? m_pDaqProject->GetOctaveManager() : nullptr;
}

// ---------------------------------------------------------------- calculation

namespace {
// One folder for the whole program, not one per project. Being local to the function, it is
// constructed on first use, whatever the order in which other statics are initialized.
QString& MarkerFolder()
{
    static QString folder;
    return folder;
}
} // namespace

QString CExpProject::SetMarkerFolder(QString folder)
{
    // Gives the former folder back, so a caller can set one for a while and restore it with a
    // second call.
    return std::exchange(MarkerFolder(), std::move(folder));
}

QString CExpProject::GetMarkerFolder()
{
    return MarkerFolder().isEmpty() ? QCoreApplication::applicationDirPath() : MarkerFolder();
}

int CExpProject::CalculateBands(CMElementList& results)
{
    results.Clear(FALSE);
    if (!HasMeasuredData())
        return 0;
    // Looked up once and remembered, so that adding the manager to the tree and deleting it below
    // follow the same decision even if the file appears or vanishes during the calculation.
    const bool keep = QFileInfo::exists(GetMarkerFolder() + QLatin1Char('/') + QString::fromLatin1(kMarkerFileName));
    auto* manager = new CCalcProjectManager(this);
    if (keep) {
        // Added before the calculation, so the views already know the manager while it works. From
        // here on it belongs to the tree and must not be deleted below.
        AddChild(manager);
        NotifyViews();
    }
    manager->Calculate(nullptr, nullptr, keep ? 0 : 1);
    const int result = manager->CollectResults(results);
    // Deleted only after CollectResults has filled the list, as the manager holds the calculation
    // until then.
    if (!keep)
        delete manager;
    return result;
}

CMElement* CExpProject::MakeRpmFunc(const QString& label, const CRPMOptions* options)
{
    if (!options || label.isEmpty() || FindExperiment(label) < 0)
        return nullptr;
    // The manager lives only for this call and calculates the one label; what MakeRpmFunc returns
    // has to outlast it.
    CCalcProjectManager manager(this);
    manager.CalculateBandResults(label, options, 1);
    return manager.MakeRpmFunc(label);
}

CMElement* CExpProject::MakeFuncElement(const QString& label, const CRPMOptions* options)
{
    if (!options || label.isEmpty() || FindExperiment(label) < 0)
        return nullptr;
    // Same course as MakeRpmFunc, but through the order results instead of the band results.
    CCalcProjectManager manager(this);
    manager.CalculateOrderResults(label, options, 1);
    return manager.MakeOrderFunc(label);
}

void CExpProject::SetProjectRecords(CDAQConfig* config, CCalcOptions* options)
{
    m_pDAQConfig = config;
    m_pCalcOptions = options;
}

void CExpProject::SetChildList(const CMElementList& experiments)
{
    // The list only refers to experiments owned elsewhere, so replacing it must not destroy the
    // old entries.
    m_experiments.Clear(FALSE);
    m_experiments.Append(experiments);
}

CDAQExperiment* CExpProject::GetExperiment(int i) const
{
    // An entry of another element type gives null here, which is why the loops over the list test
    // each result.
    return dynamic_cast<CDAQExperiment*>(m_experiments.At(i));
}

// ---------------------------------------------------------------- forwards

#define VARNO_CONFIG (m_pDAQConfig ? *m_pDAQConfig : DefaultConfig())
// The pointer is tested at each use, so a getter follows a later SetProjectRecords at once and
// falls back to the defaults while none is set.
#define VARNO_OPTIONS (m_pCalcOptions ? *m_pCalcOptions : DefaultOptions())

int CExpProject::GetBlockMode() const { return VARNO_CONFIG.GetBlockMode(); }
float CExpProject::GetMaxFrequency() const { return VARNO_CONFIG.GetMaxFrequency(); }
float CExpProject::GetSamplingFrequency() const { return VARNO_CONFIG.GetSamplingFrequency(); }
float CExpProject::GetLimitFrequency() const { return VARNO_CONFIG.GetLimitFrequency(); }
int CExpProject::GetPulseChannel() const { return VARNO_CONFIG.GetPulseChannel(); }
// Gives the same number as GetPulseChannel; no offset is applied.
int CExpProject::GetPulseChannelIndex() const { return VARNO_CONFIG.GetPulseChannel(); }
float CExpProject::GetDetectionLevel() const { return VARNO_CONFIG.GetDetectionLevel(); }
float CExpProject::GetPulseCount() const { return VARNO_CONFIG.GetPulseCount(); }
float CExpProject::GetEngineCount() const { return VARNO_CONFIG.GetEngineCount(); }
float CExpProject::GetGearCount() const { return VARNO_CONFIG.GetGearCount(); }
int CExpProject::GetStartRpm() const { return VARNO_CONFIG.GetStartRpm(); }
int CExpProject::GetEndRpm() const { return VARNO_CONFIG.GetEndRpm(); }
int CExpProject::GetRpmStep() const { return VARNO_CONFIG.GetRpmStep(); }
float CExpProject::GetRecordLength() const { return VARNO_CONFIG.GetRecordLength(); }
int CExpProject::GetFixedRpm() const { return VARNO_CONFIG.GetFixedRpm(); }
float CExpProject::GetRoundedRecordLength() const { return VARNO_CONFIG.GetRoundedRecordLength(); }
int CExpProject::GetConfigRpmMode() const { return VARNO_CONFIG.GetRpmMode(); }
const COrderList* CExpProject::GetOrderList() const { return VARNO_OPTIONS.GetOrderList(); }
float CExpProject::GetOTBandWidth() const { return VARNO_OPTIONS.GetOTBandWidth(); }
float CExpProject::GetHighPassFrequency() const { return VARNO_OPTIONS.GetHighPassFrequency(); }
int CExpProject::GetWindowType() const { return VARNO_OPTIONS.GetWindowType(); }
float CExpProject::GetLineCount() const { return VARNO_OPTIONS.GetLineCount(); }

#undef VARNO_CONFIG
#undef VARNO_OPTIONS

void CExpProject::SetOrderList(const COrderList& list)
{
    // Without options of its own the project drops the change, because the shared defaults must
    // stay as they are.
    if (m_pCalcOptions)
        m_pCalcOptions->SetOrderList(list);
}

void CExpProject::SetOTBandWidth(float width)
{
    if (m_pCalcOptions)
        m_pCalcOptions->SetOTBandWidth(width);
}

float CExpProject::GetDataSamplingFrequency() const
{
    // Data that was read from a file may have been sampled at another rate than the current
    // settings say, so the first datum of the first pulse data set is asked first. The settings
    // answer when there is no pulse holder, no data set or no datum.
    CRPMSignalData* pulse = FindRpmSignalData();
    if (pulse && GetChildCount() > 0) {
        if (CExpDataSet* set = pulse->GetDataSet(0))
            if (auto* d = dynamic_cast<CExpData*>(set->GetChild(0)))
                return d->GetSamplingFrequency();
    }
    return GetSamplingFrequency();
}

// ---------------------------------------------------------------- experiments

int CExpProject::GetExperimentCount() const
{
    // The experiments share one target, which is counted once: three experiments give four
    // indexes, 0 for the target and 1 to 3 for their first subsystems. An empty list has no target
    // either and gives 0.
    const int n = m_experiments.GetSize();
    return n == 0 ? 0 : n + 1;
}

QString CExpProject::GetExperimentLabel(int i) const
{
    // The target's name is taken from the first experiment alone; the second names of the later
    // ones are not compared with it.
    if (i == 0) {
        const CDAQExperiment* e = GetExperiment(0);
        return e ? e->GetSecondSubsystemName() : QString();
    }
    const CDAQExperiment* e = GetExperiment(i - 1);
    return i > 0 && e ? e->GetFirstSubsystemName() : QString();
}

int CExpProject::FindExperiment(const QString& name) const
{
    if (m_experiments.IsEmpty())
        return -1;
    // The target is tested first, so a name that is both the target and a first subsystem gives 0.
    // Among equal first names the earliest experiment wins.
    if (GetExperimentLabel(0) == name)
        return 0;
    for (int k = 0; k < m_experiments.GetSize(); ++k) {
        const CDAQExperiment* e = GetExperiment(k);
        // List position k becomes index k + 1, as 0 is taken by the target: a match at position 2
        // gives 3.
        if (e && e->GetFirstSubsystemName() == name)
            return k + 1;
    }
    return -1;
}

CSensorGroup* CExpProject::GetSensorGroup(int i) const
{
    // Slot 1 of the record belongs to the second subsystem and slot 0 to the first, matching the
    // names that GetExperimentLabel gives for the same index.
    if (i == 0) {
        const CDAQExperiment* e = GetExperiment(0);
        return e && e->GetExpInfo() ? e->GetExpInfo()->GetSensorGroup(1) : nullptr;
    }
    // Index -1, which FindExperiment gives for an unknown name, ends as null here. The by-name
    // calls rely on this and need no test of their own.
    const CDAQExperiment* e = i > 0 ? GetExperiment(i - 1) : nullptr;
    return e && e->GetExpInfo() ? e->GetExpInfo()->GetSensorGroup(0) : nullptr;
}

int CExpProject::GetGroupMemberCount(int i) const
{
    const CSensorGroup* g = GetSensorGroup(i);
    return g ? g->GetMemberCount() : 0;
}

int CExpProject::GetGroupMember(int i, int j) const
{
    const CSensorGroup* g = GetSensorGroup(i);
    // The member number is checked here, and -1 stands for no such member as well as for no group.
    return g && j >= 0 && j < g->GetMemberCount() ? g->GetMemberChannel(j) : -1;
}

QString CExpProject::GetSensorName(int i, int j) const
{
    const CSensorGroup* g = GetSensorGroup(i);
    return g ? g->GetMemberName(j) : QString();
}

CSensorGroup* CExpProject::GetSensorGroupByName(const QString& name) const
{
    return GetSensorGroup(FindExperiment(name));
}

int CExpProject::GetGroupMemberCountByName(const QString& name) const
{
    return GetGroupMemberCount(FindExperiment(name));
}

int CExpProject::GetGroupMemberByName(const QString& name, int j) const
{
    return GetGroupMember(FindExperiment(name), j);
}

QString CExpProject::GetSensorNameByName(const QString& name, int j) const
{
    return GetSensorName(FindExperiment(name), j);
}

CSensorProject* CExpProject::GetSensorProject() const
{
    // The sensor database hangs on the root project, so a project without a DAQ project, or with
    // one outside a root, has no sensors.
    const IProjectRoot* root = m_pDaqProject ? m_pDaqProject->GetRoot() : nullptr;
    return root ? root->GetSensorProject() : nullptr;
}

CSensor* CExpProject::GetSensor(int i, int j) const
{
    const CSensorGroup* g = GetSensorGroup(i);
    const CSensorProject* sensors = GetSensorProject();
    if (!g || !sensors || j < 0 || j >= g->GetMemberCount())
        return nullptr;
    // The group holds only names and channels; the sensor itself is looked up by the member's
    // name, so null is also possible for a valid member.
    return sensors->FindSensor(g->GetMemberName(j));
}

CSensor* CExpProject::GetSensorByName(const QString& name, int j) const
{
    return GetSensor(FindExperiment(name), j);
}

int CExpProject::GetChannelInfo(int i, int j, CHANNELINFO& out) const
{
    // On 0 the caller's record is left untouched.
    const CSensor* s = GetSensor(i, j);
    if (!s)
        return 0;
    out = s->GetChannelInfo();
    return 1;
}

int CExpProject::FindChannel(int channel) const
{
    for (int i = 0; i < GetExperimentCount(); ++i) {
        const CSensorGroup* g = GetSensorGroup(i);
        if (!g)
            continue;
        // The member number goes into the high part and the experiment index into the low 16 bits:
        // member 2 of index 1 gives 2 * 65536 + 1 = 131073. The target's group is searched first,
        // so it wins when a channel occurs in several groups.
        for (int j = 0; j < g->GetMemberCount(); ++j)
            if (g->GetMemberChannel(j) == channel)
                return j * 65536 + i;
    }
    return -1;
}

int CExpProject::SetChannelInfo(const CHANNELINFO& record)
{
    const int found = FindChannel(record.nIndex);
    if (found < 0)
        return 0;
    // Takes the packed number apart again: 131073 % 65536 = 1 is the experiment index and 131073 /
    // 65536 = 2 the member.
    CSensor* s = GetSensor(found % 65536, found / 65536);
    if (!s)
        return 0;
    // Replaces the sensor's whole record, so the caller must pass a completely filled one and not
    // just the changed fields.
    s->GetChannelInfo() = record;
    return 1;
}

// ---------------------------------------------------------------- input ranges

int CExpProject::GetChannelCount() const
{
    // The open project's channel count (the root's), which the sensor groups
    // also obey; a DAQ project outside a root gives its own.
    const IProjectRoot* root = m_pDaqProject ? m_pDaqProject->GetRoot() : nullptr;
    // The root's count has precedence even when the DAQ project holds a different one.
    if (root)
        return root->GetChannelCount();
    return m_pDaqProject ? m_pDaqProject->GetChannelCount() : CDaqProject::kDefaultChannelCount;
}

void CExpProject::MakeRangeTable()
{
    // The table is made on first use, when the channel count is known, and an existing one keeps
    // its size and values. The lower bound of 0 keeps a negative count from turning into a huge
    // unsigned size.
    if (m_ranges.empty())
        m_ranges.assign(static_cast<std::size_t>(std::max(0, GetChannelCount())), kDefaultInputRange);
}

float CExpProject::GetChannelValue(int channel)
{
    MakeRangeTable();
    // A channel outside the table reads as 10.0, the same as one never set, so the caller cannot
    // tell the two apart.
    if (channel < 0 || channel >= static_cast<int>(m_ranges.size()))
        return kDefaultInputRange;
    return m_ranges[static_cast<std::size_t>(channel)];
}

void CExpProject::SetChannelValue(int channel, float range)
{
    // The table must exist before the bounds test, else the first value set would be dropped. A
    // channel beyond its end is ignored; EnsureChannelCount makes room after the channel count has
    // grown.
    MakeRangeTable();
    if (channel >= 0 && channel < static_cast<int>(m_ranges.size()))
        m_ranges[static_cast<std::size_t>(channel)] = range;
}

void CExpProject::Initialize()
{
    // BuildTree only appends, so running it on a filled tree would double the pulse holder and the
    // excitations.
    if (GetChildCount() == 0)
        BuildTree();
    const ChannelRangeReader& reader = GetChannelRangeReader();
    // With no reader installed the ranges stay as they are.
    if (!reader)
        return;
    for (int channel = 0; channel < GetChannelCount(); ++channel)
        SetChannelValue(channel, reader(channel));
}

void CExpProject::EnsureChannelCount()
{
    const int n = GetChannelCount();
    // The table only grows: values already set are kept, new channels start at 10.0, and a smaller
    // channel count cuts nothing off.
    if (n > static_cast<int>(m_ranges.size()))
        m_ranges.resize(static_cast<std::size_t>(n), kDefaultInputRange);
}

int CExpProject::GetLPFlag(const QString& subsystem, int localPoint) const
{
    const CDAQExperiment* owner = nullptr;
    // Experiments that have the subsystem as their second are searched first, and only then those
    // that have it as their first. For the target, which is shared, this settles on the first
    // experiment's options.
    for (int k = 0; k < m_experiments.GetSize() && !owner; ++k)
        if (const CDAQExperiment* e = GetExperiment(k); e && e->GetSecondSubsystemName() == subsystem)
            owner = e;
    for (int k = 0; k < m_experiments.GetSize() && !owner; ++k)
        if (const CDAQExperiment* e = GetExperiment(k); e && e->GetFirstSubsystemName() == subsystem)
            owner = e;
    if (!owner)
        return 0;
    const CSubsystemLPInfoList* list = owner->GetCalcOptions()->GetSubsystemLPInfoList();
    for (int i = 0; i < list->GetSize(); ++i) {
        const CSubsystemLPInfo& entry = list->GetAt(i);
        // The first entry with that name decides; a point outside its range gives 0 just like a
        // point whose flag is 0.
        if (entry.GetName() == subsystem)
            return localPoint >= 0 && localPoint < entry.GetLPCount() ? entry.GetLPFlag(localPoint) : 0;
    }
    return 0;
}

int CExpProject::GetCalcOptionsList(std::vector<CCalcOptions*>& options) const
{
    // Entry k belongs to list position k, so an element that is no experiment leaves a null in its
    // place instead of moving the later ones up. The pointers are borrowed from the experiments.
    options.assign(static_cast<std::size_t>(m_experiments.GetSize()), nullptr);
    for (int k = 0; k < m_experiments.GetSize(); ++k)
        if (CDAQExperiment* e = GetExperiment(k))
            options[static_cast<std::size_t>(k)] = e->GetCalcOptions();
    return 1;
}

void CExpProject::ApplyRecalculationOptions(const CCalcOptions& edited)
{
    auto write = [&edited](CCalcOptions* to) {
        // The edited record may itself be one of the targets, and then needs no writing.
        if (!to || to == &edited)
            return;
        // The fields are copied one by one because a plain assignment would overwrite the rest of
        // each experiment's options. A new field on the options sheet has to be added here.
        to->SetHighPassFrequency(edited.GetHighPassFrequency());
        to->SetWindowType(edited.GetWindowType());
        to->SetOrderList(*edited.GetOrderList());
        to->SetOTBandWidth(edited.GetOTBandWidth());
        to->SetLineCount(edited.GetLineCount());
        to->SetFrequencyStep(edited.GetFrequencyStep());
    };
    write(m_pCalcOptions);
    // The two pointers are equal after SetDaqProject and differ only when SetProjectRecords has
    // lent other options.
    if (m_pDaqProject && m_pDaqProject->GetCalcOptions() != m_pCalcOptions)
        write(m_pDaqProject->GetCalcOptions());
    for (int k = 0; k < m_experiments.GetSize(); ++k)
        if (CDAQExperiment* e = GetExperiment(k))
            write(e->GetCalcOptions());
}

// ---------------------------------------------------------------- tree

CRPMSignalData* CExpProject::FindRpmSignalData() const
{
    for (int i = 0; i < GetChildCount(); ++i)
        if (auto* p = dynamic_cast<CRPMSignalData*>(GetChild(i)))
            return p;
    return nullptr;
}

CExcitation* CExpProject::FindExcitation(const QString& name) const
{
    for (int i = 0; i < GetChildCount(); ++i)
        if (auto* e = dynamic_cast<CExcitation*>(GetChild(i)); e && e->GetName() == name)
            return e;
    return nullptr;
}

QString CExpProject::GetTargetSubsystemName() const
{
    const IProjectRoot* root = m_pDaqProject ? m_pDaqProject->GetRoot() : nullptr;
    // A target named by the root wins over the label from the experiment list, so the two can
    // differ; FindTargetExcitation then looks for the root's name.
    if (root && !root->GetTargetSubsystem().isEmpty())
        return root->GetTargetSubsystem();
    return GetExperimentLabel(0);
}

CExcitation* CExpProject::FindTargetExcitation() const
{
    const QString name = GetTargetSubsystemName();
    return name.isEmpty() ? nullptr : FindExcitation(name);
}

CExcitation* CExpProject::FindExperimentExcitation(int i) const
{
    // Here i is a list position and not an experiment index: 0 means the first experiment's first
    // subsystem, not the target.
    const CDAQExperiment* e = GetExperiment(i);
    return e ? FindExcitation(e->GetFirstSubsystemName()) : nullptr;
}

BOOL CExpProject::HasMeasuredData() const
{
    const CRPMSignalData* pulse = FindRpmSignalData();
    // Counts the data sets below the pulse holder, not their samples, so a freshly added set is
    // enough.
    return pulse && pulse->GetChildCount() > 0;
}

CExpDataSet* CExpProject::NewRpmDataSet()
{
    CRPMSignalData* pulse = FindRpmSignalData();
    if (!pulse)
        return nullptr;
    // The data elements are created before the views are told, so that they never show a
    // half-built set.
    CExpDataSet* set = pulse->AddDataSet();
    set->CreateDataElements();
    NotifyViews();
    return set;
}

CExpDataSet* CExpProject::NewDataSet(int i)
{
    // Takes an experiment index, with 0 for the target. The excitation is found by its label, so
    // BuildTree or a loaded file must have supplied it first.
    const QString label = GetExperimentLabel(i);
    CExcitation* excitation = label.isEmpty() ? nullptr : FindExcitation(label);
    if (!excitation)
        return nullptr;
    CExpDataSet* set = excitation->AddDataSet();
    set->CreateDataElements();
    NotifyViews();
    return set;
}

int CExpProject::BuildTree()
{
    // The pulse holder comes first, followed by the excitations in index order. Two experiments
    // give four children, while the returned count is 3, the excitations alone; without
    // experiments only the pulse holder is made and 0 returned.
    AddChild(new CRPMSignalData(this));
    NotifyViews();
    const int n = GetExperimentCount();
    for (int i = 0; i < n; ++i) {
        // The element's name and its subsystem name both get the label; FindExcitation searches by
        // the element's name.
        auto* e = new CExcitation(GetExperimentLabel(i), this);
        e->SetSubsystemName(GetExperimentLabel(i));
        AddChild(e);
        NotifyViews();
    }
    return n;
}

void CExpProject::ExpandDataSetSelection(CMElementList& list) const
{
    // Runs backwards so that removing an entry does not shift those still to be tested.
    for (int i = list.GetSize() - 1; i >= 0; --i)
        if (!dynamic_cast<CExpDataSet*>(list[i]))
            list.Remove(i);
    // The count is fixed before the list grows, so only the originally selected sets are searched
    // for; their namesakes are appended once each.
    const int n = list.GetSize();
    for (int i = 0; i < n; ++i) {
        CMElementList same;
        Find(list[i]->GetName(), same);
        for (CMElement* e : same)
            if (list.Index(e) < 0)
                list.Add(e);
    }
}

bool CExpProject::ElementsFor(CDAQExperiment* experiment, CMElement* out[3]) const
{
    const int k = m_experiments.Index(experiment);
    if (k < 0)
        return false;
    // The order pulse holder, target, experiment's excitation is the order in the file. The
    // entries are filled even when the result is false, so they count only on true.
    out[0] = FindRpmSignalData();
    out[1] = FindTargetExcitation();
    out[2] = FindExcitation(experiment->GetFirstSubsystemName());
    return out[0] && out[1] && out[2];
}

CExpProject* CExpProject::ExtractExperimentProject(CDAQExperiment* experiment) const
{
    CMElement* parts[3] = {};
    if (!ElementsFor(experiment, parts))
        return nullptr;
    // Held by a smart pointer until the end, so a failed copy also releases the project and the
    // parts copied so far.
    auto project = std::make_unique<CExpProject>(GetName(), nullptr);
    project->m_nRpmMode = m_nRpmMode;
    for (CMElement* part : parts) {
        CMElement* copy = part->Duplicate(project.get());
        if (!copy)
            return nullptr;
        project->AddChild(copy);
    }
    // Neither the document, the band set nor the file stamps are passed on, so notifications of
    // the new project reach no view.
    project->m_experiments.Add(experiment);
    project->m_ranges = m_ranges;
    project->m_pDaqProject = m_pDaqProject;
    project->m_pDAQConfig = m_pDAQConfig;
    project->m_pCalcOptions = m_pCalcOptions;
    return project.release();
}

CExpProject* CExpProject::MakeWritingProject(CDAQExperiment* experiment) const
{
    CMElement* parts[3] = {};
    if (!ElementsFor(experiment, parts))
        return nullptr;
    auto* project = new CExpProject(GetName(), nullptr);
    project->m_nRpmMode = m_nRpmMode;
    // The originals stay in this project's tree, which must outlive the writing project. Since
    // they are not its children, searches such as HasMeasuredData find nothing in it.
    project->m_lent.assign(parts, parts + 3);
    project->m_experiments.Add(experiment);
    project->m_ranges = m_ranges;
    project->m_pDaqProject = m_pDaqProject;
    project->m_pDAQConfig = m_pDAQConfig;
    project->m_pCalcOptions = m_pCalcOptions;
    return project;
}

const CFileStamp* CExpProject::FindFileStamp(const QString& fileName) const
{
    const auto it = m_fileStamps.find(fileName);
    return it == m_fileStamps.end() ? nullptr : &it->second;
}

void CExpProject::AddFileStamps(const CExpProject& other)
{
    // For a file name known to both projects the other project's stamp replaces the one here.
    for (const auto& [name, stamp] : other.m_fileStamps)
        m_fileStamps[name] = stamp;
}

int CExpProject::GetBlockSize(float fs, float lines, float fmax) const
{
    // Zero and negative arguments mean to use the setting. The negated test also catches NaN, for
    // which every comparison is false.
    if (!(fs > 0.0f))
        fs = GetSamplingFrequency();
    if (!(lines > 0.0f))
        lines = GetLineCount();
    if (!(fmax > 0.0f))
        fmax = GetMaxFrequency();
    return NearestPowerOfTwoOfRatio(fs, lines, fmax);
}

int CExpProject::NotifyViews()
{
    if (!m_pDocument)
        return 0;
    m_pDocument->UpdateAllViews(0, nullptr);
    return 1;
}

int CExpProject::NotifyElementChanged(CMElement* element)
{
    if (!m_pDocument)
        return 0;
    // Passes the changed element along, so a view can limit its update to it, whereas NotifyViews
    // sends hint 0 and no element.
    m_pDocument->UpdateAllViews(kElementChangedHint, element);
    return 1;
}

// ---------------------------------------------------------------- archive

void CExpProject::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        IProgressSink& progress = Progress();
        int count = 0;
        // The progress range counts each lent element and everything below it. The project itself
        // is not counted, just as GetAllChildCount counts only what lies below it.
        for (const CMElement* e : m_lent)
            count += 1 + e->GetAllChildCount();
        if (m_lent.empty())
            count = GetAllChildCount();
        progress.Show();
        progress.SetRange(0, count, 1);
        // The message number is shared by all elements, so the former value is put back on the
        // normal path and on an exception alike; otherwise later writing would still send progress
        // steps.
        const UINT previous = CMElement::sm_messageID;
        CMElement::sm_messageID = kProgressStepMessage;
        try {
            if (m_lent.empty()) {
                CMElement::Serialize(ar);
            } else {
                // The element part of a project whose children are the lent elements.
                ar << GetName() << static_cast<std::int32_t>(GetKind());
                // Has to match what CMElement::Serialize writes for a project with these children,
                // because the loading branch reads both kinds through that one function.
                ar.WriteCount(static_cast<DWORD>(m_lent.size()));
                for (const CMElement* e : m_lent)
                    ar.WriteObject(e);
            }
        } catch (...) {
            CMElement::sm_messageID = previous;
            progress.Hide();
            throw;
        }
        CMElement::sm_messageID = previous;
        // The count is written even when it is 0, as loading expects it before the RPM mode.
        ar << static_cast<DWORD>(m_ranges.size());
        if (!m_ranges.empty())
            ar.Write(m_ranges.data(), static_cast<qint64>(m_ranges.size() * sizeof(float)));
        ar << static_cast<DWORD>(m_nRpmMode);
        progress.Hide();
        return;
    }
    const UINT schema = ar.GetObjectSchema();
    // Schemas below 3 are refused, while the value 0xFFFFFFFF passes without being compared.
    if (schema != 0xFFFFFFFFu && schema < static_cast<UINT>(kSchema))
        ar.Fail(CArchiveException::badSchema, QStringLiteral("An experiment project is too old"));
    m_lent.clear();
    CMElement::Serialize(ar);
    DWORD n = 0;
    ar >> n;
    // The count comes from the file and is checked before it sizes the buffer, so a damaged one
    // fails here instead of asking for a huge block.
    ar.CheckCount(n, sizeof(float));
    // Read into a local table and swapped in only when complete, so a failed read leaves the
    // former ranges in place.
    std::vector<float> ranges(n);
    if (n)
        ar.Read(ranges.data(), static_cast<qint64>(n * sizeof(float)));
    m_ranges.swap(ranges);
    DWORD mode = 0;
    ar >> mode;
    m_nRpmMode = static_cast<int>(mode);
}
