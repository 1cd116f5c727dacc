/*
 * Holds one measurement: it creates and loads the measurement project, sets up the channels, runs
 * the acquisition, reads the samples, calculates band results and writes the files. CreateForRun
 * opens a document and calls SetupChannels, which ends in PrepareRun; StartRun then hands the
 * interface the run window and starts m_manager. OnDataReady reads the blocks into new data sets,
 * and OnRunFinished calculates, updates the views and saves. m_runSets, m_bLastReadFailed and
 * m_runTold carry the state of a run between these steps. The experiments belong to the DAQ
 * project, so a measurement project must give up its child list without deleting it before it is
 * destroyed after a reload.
 */
#include "core/experiment/ExpDoc.h"

#include "core/acquisition/MultiTLXInterface.h"
#include "core/channels/ChannelInfo.h"
#include "core/channels/DAQConfig.h"
#include "core/common/Statistics.h"
#include "core/elements/ElementLifetime.h"
#include "core/elements/StdioFile.h"
#include "core/elements/ZuStdData.h"
#include "core/measurement/DAQCalculator.h"
#include "core/measurement/DaqExpGroups.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqFile.h"
#include "core/measurement/DaqProject.h"
#include "core/measurement/ExpData.h"
#include "core/measurement/ExpInfo.h"
#include "core/measurement/ExperimentShell.h"
#include "core/projectbase/OpenProjectDocument.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/Format.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

#include <QBuffer>
#include <QByteArray>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <utility>

// Mode 0 steps from start to end, mode 1 gives the one fixed value, and other modes give an empty
// list. The end value is listed only when a step hits it: 1000 to 2000 by 300 gives 1000, 1300,
// 1600 and 1900. A step of 0 or less gives the start value alone, as the loop would not end
// otherwise.
std::vector<double> MakeRpmList(int rpmMode, int startRpm, int endRpm, int rpmStep, int fixedRpm)
{
    std::vector<double> values;
    if (rpmMode == 0) {
        if (rpmStep <= 0) {
            values.push_back(static_cast<double>(startRpm));
            return values;
        }
        // Counted in long long, so that adding the step near the largest int does not overflow
        // before the end test.
        for (long long rpm = startRpm; rpm <= endRpm; rpm += rpmStep)
            values.push_back(static_cast<double>(rpm));
    } else if (rpmMode == 1) {
        values.push_back(static_cast<double>(fixedRpm));
    }
    return values;
}

CExpDoc::CExpDoc() = default;

CExpDoc::~CExpDoc()
{
    // The run manager goes first: a run still going ends without callbacks.
    m_manager.SetSupport(nullptr);
    // The interface may be the one all documents fall back to, so its notify window is detached
    // only when it is this document's own.
    if (CMultiTLXInterface* daq = GetInterface(); daq && RunWindow() && daq->GetNotifyWindow() == RunWindow())
        daq->DetachNotifyWindow();
    if (m_pProject)
        m_pProject->SetDocument(nullptr);
}

namespace {
// The experiments as the project file holds them, with their results;
// empty when they cannot be written.
QByteArray StoredExperiments(const std::vector<CDAQExperiment*>& experiments)
{
    QByteArray bytes;
    for (const CDAQExperiment* x : experiments) {
        const QByteArray stored = x->StoredBytes();
        if (stored.isEmpty())
            return QByteArray();
        bytes += stored;
    }
    return bytes;
}

// A refusal told in an exclamation box unless its message has a box type
// of its own.
CoreStatus Exclaimed(const CoreStatus& told)
{
    return told.id() != 0 && told.BoxType(0) == 0 ? told.WithBoxType(MB_OK | MB_ICONEXCLAMATION) : told;
}
} // namespace

// A returned document does not mean that its channels are ready. setupResult is 1 after a complete
// setup, 0 when the channel setup failed (the document is still returned) or when nothing could be
// opened without a message, and -1 when the DAQ project refused with a text in told.
CExpDoc* CExpDoc::CreateForRun(CDaqProject* daq, CExpInfoList& records, CoreStatus& told, int* setupResult)
{
    told = CoreStatus();
    if (setupResult)
        *setupResult = 0;
    IExperimentShell* shell = ExperimentShell();
    if (!daq || !shell)
        return nullptr;
    auto* doc = dynamic_cast<CExpDoc*>(shell->NewDAQSystemDocument(FALSE));
    if (!doc)
        return nullptr;
    if (!daq->OpenDAQSystemDocument(doc, records, told)) {
        // The refused document closes as unprepared, which keeps OnCloseDocument from offering a
        // next measurement or the comparison.
        doc->CloseUnprepared();
        if (!told.Text().isEmpty()) {
            told = Exclaimed(told);
            if (setupResult)
                *setupResult = -1;
        }
        return nullptr;
    }
    const CoreStatus setup = doc->SetupChannels();
    if (setupResult)
        *setupResult = setup.ok() ? 1 : 0;
    if (!setup.ok())
        told = told.Then(setup).Then(CoreStatus::Failed(ExpDocIds::SetupFailed).WithBoxType(MB_OK | MB_ICONEXCLAMATION));
    return doc;
}

// ---------------------------------------------------------------- project

void CExpDoc::SetProject(CExpProject* project)
{
    // Resetting a unique_ptr to the pointer it already holds would delete the project and keep its
    // address.
    if (m_pProject.get() == project)
        return;
    m_pProject.reset(project);
}

CExpProject* CExpDoc::CreateProject()
{
    m_pProject = std::make_unique<CExpProject>(QStringLiteral("DAQ System"), nullptr);
    return m_pProject.get();
}

// The old project goes before the reading starts, so a failed load leaves the document without a
// project.
CExpProject* CExpDoc::LoadProject(const CMElementList& experiments, CoreStatus& status)
{
    m_pProject.reset();
    CDAQIO reader(experiments);
    reader.SetCopyBack(1);
    std::unique_ptr<CExpProject> project = reader.Load(status);
    if (!project)
        return nullptr;
    if (!status.ok()) {
        // The experiments belong to the DAQ project.
        project->GetChildList().Clear(FALSE);
        return nullptr;
    }
    m_pProject = std::move(project);
    return m_pProject.get();
}

// The maker of the consent of the writes a window makes by itself (a friend
// of it): a run's record, into the files the question at the run's start
// agreed to (AskToRecordIntoSharedData), and a new measurement's set-up,
// into files that are not there yet.
class CRunWrite {
public:
    static CDataWriteConsent OfRecord(const CDAQIO& files) { return CDataWriteConsent(files.FileNames(), {}); }
    static CDataWriteConsent OfNewFiles(const CDAQIO& files)
    {
        QStringList absent;
        for (CMElement* e : files.GetExperiments())
            if (const auto* experiment = dynamic_cast<const CDAQExperiment*>(e))
                if (const QString path = CDAQIO::GetDAQFilePath(experiment); !path.isEmpty() && !QFileInfo::exists(path))
                    absent << QFileInfo(path).fileName();
        return CDataWriteConsent(absent, {});
    }
};

// Writes what the consent covers and tells of files left alone without the user's knowledge. If
// the consent lists files a and b with b declined and both come back in kept, only a is reported:
// b was the user's own choice.
CoreStatus CExpDoc::DoFileSave(const CDataWriteConsent& consent)
{
    QStringList kept;
    CoreStatus saved = WriteFiles(consent, &kept);
    // What another program or window wrote while the question was open was
    // not shown to the user: it is left as it is, and said.
    QStringList unasked;
    for (const QString& name : kept)
        if (consent.Files().contains(name) && !consent.Declined().contains(name) && !unasked.contains(name))
            unasked << name;
    if (!unasked.isEmpty())
        saved = std::move(saved).Then(CoreStatus::Failed(ExpDocIds::ChangedWhileAsked, {unasked.join(QLatin1Char('\n'))})
                                          .WithBoxType(MB_OK | MB_ICONEXCLAMATION));
    return saved;
}

// Writes only files that do not exist yet; those already there are outside the consent, and the
// names kept back are not reported.
CoreStatus CExpDoc::WriteSetUp()
{
    if (!m_pProject)
        return CoreStatus::Failed();
    return WriteFiles(CRunWrite::OfNewFiles(CDAQIO(m_pProject->GetChildList())), nullptr);
}

CoreStatus CExpDoc::WriteFiles(const CDataWriteConsent& consent, QStringList* kept)
{
    if (!m_pProject)
        return CoreStatus::Failed();
    CDAQIO writer(m_pProject->GetChildList());
    QStringList left;
    const CoreStatus saved = writer.SaveAll(m_pProject.get(), consent, &left);
    // A file left unwritten keeps the document modified, even when the save itself reports
    // success. Results are remade only after a complete save, when the files hold the same data as
    // the window.
    if (saved.ok() && left.isEmpty()) {
        SetModifiedFlag(FALSE);
        if (m_bDataDeleted)
            RemakeResultsOfDataHeld();
    }
    if (kept)
        *kept << left;
    return saved;
}

// Describes what a save of this window would touch: its title, the data shown, the file names, and
// those changed on disk since they were read. Without a project only the title is filled.
DataWriteOfWindow CExpDoc::PendingWrite() const
{
    DataWriteOfWindow pending;
    pending.title = m_strTitle;
    if (!m_pProject)
        return pending;
    // A new measurement's window has the title every one has: the DAQ
    // project and the experiments it shows ("group-experiment") name it.
    QString daq;
    QStringList experiments;
    for (const CMElement* e : m_pProject->GetChildList()) {
        const CMElement* group = e ? e->GetOwner() : nullptr;
        if (!e)
            continue;
        experiments << (group ? Sprintf(QStringLiteral("%s-%s"), {group->GetName(), e->GetName()}) : e->GetName());
        // The first experiment whose group has an owner names the DAQ project for the whole list.
        if (daq.isEmpty() && group && group->GetOwner())
            daq = group->GetOwner()->GetName();
    }
    if (!experiments.isEmpty()) {
        const QString shown = experiments.join(QStringLiteral(", "));
        pending.shows = daq.isEmpty() ? shown : Sprintf(QStringLiteral("%s: %s"), {daq, shown});
    }
    const CDAQIO files(m_pProject->GetChildList());
    pending.files = files.FileNames();
    pending.changedOnDisk = files.ChangedOnDisk(m_pProject.get());
    return pending;
}

// Reading again replaces the project object, so it is refused while a run is going on and in run
// states other than 1.
bool CExpDoc::CanReadFilesAgain() const
{
    return m_nRunState == 1 && m_pProject && !m_manager.IsRunning();
}

// Loads a fresh project from the same experiments and moves the views over to it. The present
// project stays untouched until the load has succeeded, so a failure leaves the window as it was.
CoreStatus CExpDoc::ReadFilesAgain()
{
    // Unsaved changes would be lost with the old project, so a modified document is not read
    // again.
    if (!CanReadFilesAgain() || IsModified())
        return CoreStatus::Failed();
    CDAQIO reader(m_pProject->GetChildList());
    CoreStatus status;
    std::unique_ptr<CExpProject> read = reader.Load(status);
    if (!read || !status.ok()) {
        if (read)
            read->GetChildList().Clear(FALSE); // the experiments stay in the tree
        return status.ok() ? CoreStatus::Failed() : status;
    }
    read->SetDocument(this);
    read->SetDaqProject(m_pProject->GetDaqProject());
    // The old project is kept alive in a local, because the views still point into it and
    // SamePlaceIn walks its owner chain to find the matching places.
    std::unique_ptr<CExpProject> old = std::exchange(m_pProject, std::move(read));
    const CMElement* oldRoot = old.get();
    CMElement* newRoot = m_pProject.get();
    const auto samePlace = [oldRoot, newRoot](const CMElement* e) { return SamePlaceIn(e, oldRoot, newRoot); };
    const std::vector<IExpView*> views = m_views;
    for (IExpView* v : views)
        v->TakeCopyReadAgain(oldRoot, samePlace);
    old->GetChildList().Clear(FALSE); // the experiments belong to the DAQ project
    return {};
}

// Finds in the new tree the element that stands where the old one stood, going down from the root
// one step at a time. An element outside the old tree is given back itself. When a step has no
// match, the deepest place reached so far is returned, which is newRoot if the first step already
// fails. Null gives null.
CMElement* SamePlaceIn(const CMElement* old, const CMElement* oldRoot, CMElement* newRoot)
{
    if (!old)
        return nullptr;
    // The chain from the element up to the root, the root left out.
    std::vector<const CMElement*> chain;
    const CMElement* e = old;
    for (; e && e != oldRoot; e = e->GetOwner())
        chain.push_back(e);
    // The walk ended at a null owner without meeting oldRoot, so the element is not part of the
    // replaced tree.
    if (!e)
        return const_cast<CMElement*>(old);
    CMElement* place = newRoot;
    for (auto it = chain.rbegin(); it != chain.rend() && place; ++it) {
        const CMElement* step = *it;
        const CMElement* owner = step->GetOwner();
        int position = -1;
        for (int i = 0; owner && i < owner->GetChildCount(); ++i)
            if (owner->GetChild(i) == step)
                position = i;
        // Name and dynamic type must both agree. The same position is tried first, since siblings
        // can share a name; only then is the first matching sibling taken. For a child once at
        // index 2 under a place that now has two children, the position test fails and the search
        // by name decides.
        const auto same = [step](const CMElement* c) {
            return c && c->GetName() == step->GetName() && typeid(*c) == typeid(*step);
        };
        CMElement* next = nullptr;
        if (position >= 0 && position < place->GetChildCount() && same(place->GetChild(position)))
            next = place->GetChild(position);
        for (int i = 0; !next && i < place->GetChildCount(); ++i)
            if (same(place->GetChild(i)))
                next = place->GetChild(i);
        if (!next)
            break;
        place = next;
    }
    return place;
}

std::vector<CDAQExperiment*> CExpDoc::Experiments() const
{
    std::vector<CDAQExperiment*> experiments;
    if (m_pProject)
        for (CMElement* e : m_pProject->GetChildList())
            if (auto* experiment = dynamic_cast<CDAQExperiment*>(e))
                experiments.push_back(experiment);
    return experiments;
}

// The bytes in before must be taken ahead of the change, from the same experiments in the same
// order, or the comparison says nothing.
void CExpDoc::MarkProjectModifiedIfChanged(const std::vector<CDAQExperiment*>& experiments,
                                           const QByteArray& before)
{
    // Empty bytes leave nothing to compare with, so the project counts as changed rather than risk
    // losing new results.
    if (before.isEmpty() || StoredExperiments(experiments) != before)
        if (IProjectDocument* document = OpenProjectDocument())
            document->SetModifiedFlag(TRUE);
}

// Called once the data deletion has been written. Needs a project, which WriteFiles has checked.
void CExpDoc::RemakeResultsOfDataHeld()
{
    m_bDataDeleted = false;
    const std::vector<CDAQExperiment*> experiments = Experiments();
    const QByteArray before = StoredExperiments(experiments);
    // Results that cannot be made again were calculated from data no longer held, so they are
    // removed instead of being left beside the new data.
    if (!m_pProject->HasMeasuredData() || !CalculateResults())
        for (CDAQExperiment* x : experiments)
            x->RemoveCalculatedResults();
    MarkProjectModifiedIfChanged(experiments, before);
}

// Only the first view is asked for an RPM choice; without a view, a choice or a project the list
// stays as it is.
void CExpDoc::FillRpmList()
{
    IExpRpmChoice* choice = m_views.empty() ? nullptr : m_views.front()->GetRpmChoice();
    if (!choice || !m_pProject)
        return;
    const CExpProject& p = *m_pProject;
    choice->SetRpmList(MakeRpmList(p.GetConfigRpmMode(), p.GetStartRpm(), p.GetEndRpm(), p.GetRpmStep(), p.GetFixedRpm()));
}

void CExpDoc::SendInitialUpdate()
{
    // Runs over a copy, because a view may add or remove views during the call, and that would
    // invalidate iterators into m_views. The other loops that call the views do the same.
    const std::vector<IExpView*> views = m_views;
    for (IExpView* v : views)
        v->OnInitialUpdate();
    UpdateAllViews(nullptr, 0, nullptr);
}

void CExpDoc::CloseDocument()
{
    if (m_closeHandler)
        m_closeHandler();
}

// The flag makes OnCloseDocument return at once, so it must be set before the close handler runs.
void CExpDoc::CloseUnprepared()
{
    m_bUnprepared = true;
    // Nothing of it is worth a save question.
    SetModifiedFlag(FALSE);
    CloseDocument();
}

// Appends to what the list already holds, unlike GetCalcOptionsList, which empties its list first.
// The result is 1 whenever there is a project, even one without experiments.
int CExpDoc::GetElementList(CMElementList& list) const
{
    if (!m_pProject)
        return 0;
    list.Append(m_pProject->GetChildList());
    return 1;
}

bool CExpDoc::ShowsDataWithin(const CMElement* going) const
{
    if (!m_pProject)
        return false;
    if (const CDaqProject* daq = m_pProject->GetDaqProject(); daq && IsWithin(daq, going))
        return true;
    for (const CMElement* e : m_pProject->GetChildList())
        if (e && IsWithin(e, going))
            return true;
    return false;
}

void CExpDoc::GetCalcOptionsList(std::vector<CCalcOptions*>& options) const
{
    options.clear();
    if (m_pProject)
        m_pProject->GetCalcOptionsList(options);
}

// ---------------------------------------------------------------- views

void CExpDoc::AddView(IExpView* view)
{
    // A view registered twice would get each update twice, so a repeated one is ignored, as is
    // null.
    if (view && std::find(m_views.begin(), m_views.end(), view) == m_views.end())
        m_views.push_back(view);
}

void CExpDoc::RemoveView(IExpView* view)
{
    m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
}

// The sender is left out, as it made the change itself; a null sender reaches all views.
void CExpDoc::UpdateAllViews(IExpView* sender, int hint, CMElement* element)
{
    const std::vector<IExpView*> views = m_views;
    for (IExpView* v : views)
        if (v != sender)
            v->OnUpdate(sender, hint, element);
}

void CExpDoc::ReleaseElement(const CMElement* element)
{
    const std::vector<IExpView*> views = m_views;
    for (IExpView* v : views)
        v->ReleaseElement(element);
}

// The first view that offers a window gets the acquisition messages; null when none does.
QObject* CExpDoc::RunWindow() const
{
    for (IExpView* v : m_views)
        if (QObject* w = v->GetRunWindow())
            return w;
    return nullptr;
}

// ---------------------------------------------------------------- acquisition

void CExpDoc::SetInterface(CMultiTLXInterface* daq)
{
    m_pInterface = daq;
    m_manager.SetInterface(daq);
}

// An interface set on this document wins over the one CDAQ holds for the whole program.
CMultiTLXInterface* CExpDoc::GetInterface() const
{
    return m_pInterface ? m_pInterface : CDAQ::GetMultiInterface();
}

// Disables all channels, then sets up the pulse channel and the sensor channel of each group
// member, stopping at the first failure. PrepareRun follows only when all of them were accepted,
// so a failed setup leaves the run manager without these settings.
CoreStatus CExpDoc::SetupChannels()
{
    CMultiTLXInterface* daq = GetInterface();
    if (!m_pProject || !daq)
        return CoreStatus::Failed();
    CExpProject& p = *m_pProject;
    // Settings no run can take end the setup before any channel is touched.
    if (!HasUsableRunSettings())
        return CoreStatus::Failed(ExpDocIds::SettingsUnusable).WithBoxType(MB_OK | MB_ICONEXCLAMATION);
    p.EnsureChannelCount();
    CDaqChannelManager channels;
    channels.SetChannelCount(p.GetChannelCount());
    channels.SetInterface(daq);
    // Starting from all channels disabled leaves only those set up below in use, not some from an
    // earlier setup.
    if (!channels.DisableAllChannels())
        return CoreStatus::Failed();
    // Holds the index of the channel being set up, so that after a failure it names the culprit.
    // The message counts from 1: index 4 is told as channel 5.
    int failed = p.GetPulseChannelIndex();
    bool ok = channels.SetupChannel(failed, p.GetChannelValue(failed)) != 0;
    for (int i = 0; ok && i < p.GetExperimentCount(); ++i) {
        for (int j = 0; ok && j < p.GetGroupMemberCount(i); ++j) {
            CHANNELINFO record;
            // A member without channel data is told by its sensor name, since there is no record
            // to set a channel up with.
            if (!p.GetChannelInfo(i, j, record))
                return CoreStatus::Failed(ExpDocIds::SensorMissing, {p.GetSensorName(i, j)})
                    .WithBoxType(MB_OK | MB_ICONEXCLAMATION);
            failed = p.GetGroupMember(i, j);
            ok = channels.SetupChannelInfo(failed, &record) != 0;
        }
    }
    if (!ok)
        return CoreStatus::Failed(ExpDocIds::ChannelUnusable, {failed + 1}).WithBoxType(MB_OK | MB_ICONEXCLAMATION);
    PrepareRun();
    return {};
}

// Copies the project's settings into the run manager and then lets it prepare. It must run again
// when the project changes, as the manager gets the mode and the measuring time as plain values
// here.
int CExpDoc::PrepareRun()
{
    if (!m_pProject)
        return 0;
    CExpProject& p = *m_pProject;
    // RPM mode 0 records for the length that was set; other modes take the rounded length.
    const float length = p.GetRpmMode() == 0 ? p.GetRecordLength() : p.GetRoundedRecordLength();
    m_manager.SetInterface(m_pInterface);
    m_manager.SetRpmMode(p.GetRpmMode());
    m_manager.SetMeasureTime(length);
    m_manager.SetOwner(p.GetDaqProject());
    m_manager.SetSupport(this);
    m_manager.SetConfig(p.GetDAQConfig());
    return m_manager.Prepare();
}

// Two configurations are looked at, the DAQ project's and the measurement project's own. Either
// one unusable refuses the run, while a missing DAQ project or a missing own configuration does
// not.
bool CExpDoc::HasUsableRunSettings() const
{
    if (!m_pProject)
        return false;
    const CDaqProject* owner = m_pProject->GetDaqProject();
    if (owner && !owner->GetDAQConfig()->IsUsableForRun())
        return false;
    return !m_pProject->GetDAQConfig() || m_pProject->GetDAQConfig()->IsUsableForRun();
}

CoreStatus CExpDoc::CheckStorage() const
{
    if (!m_pProject)
        return CoreStatus::Failed();
    return CDAQIO(m_pProject->GetChildList()).CheckWritable();
}

// Checks unit, settings and storage before the interface is changed, so a refusal at that stage
// leaves it alone. Each refusal is the same warning with its reason as detail. SetupChannels must
// have run before, because the measuring time is taken from the manager it prepared.
CoreStatus CExpDoc::StartRun()
{
    const auto notStarted = [](const QString& why) {
        return CoreStatus::Failed(ExpDocIds::StartFailed).WithBoxType(MB_OK | MB_ICONWARNING).WithDetail(why);
    };
    CMultiTLXInterface* daq = GetInterface();
    if (!daq || daq->GetUnitCount() == 0)
        return notStarted(ResString(ExpDocIds::NoUnitConnected));
    if (!HasUsableRunSettings())
        return notStarted(ResString(ExpDocIds::SettingsUnusable));
    if (const CoreStatus storage = CheckStorage(); !storage.ok())
        return notStarted(storage.Text());
    // The run goes to this document's interface, also when it was changed
    // after the channels were set up.
    m_manager.SetInterface(m_pInterface);
    m_manager.SetSupport(this);
    daq->SetMeasureTime(m_manager.GetMeasureTime());
    // The window and its messages are registered before Start, so that the first notification
    // already has a receiver.
    daq->SetNotify(RunWindow(), Msg::AcqStarted, Msg::AcqStopped, Msg::AcqDataReady);
    if (!m_manager.Start())
        return notStarted(ResString(ExpDocIds::UnitRefusedStart));
    return {};
}

int CExpDoc::OnDataBlock(WPARAM w, LPARAM l) { return m_manager.HandleBlock(w, l); }
int CExpDoc::OnStopRequest(WPARAM w, LPARAM l) { return m_manager.HandleStop(w, l); }
// OnDataReady and OnRunFinished collect their failures in m_runTold, and the caller gets them
// through told. The member is emptied before and after, so that one message does not carry
// failures of another.
int CExpDoc::OnDataReadyMessage(WPARAM w, LPARAM l, CoreStatus& told)
{
    m_runTold = CoreStatus();
    const int result = m_manager.HandleDataReady(w, l);
    told = std::move(m_runTold);
    m_runTold = CoreStatus();
    return result;
}
int CExpDoc::OnRecordStartRequest(WPARAM w, LPARAM l) { return m_manager.HandleRecordStart(w, l); }
int CExpDoc::OnRecordStopRequest(WPARAM w, LPARAM l) { return m_manager.HandleRecordStop(w, l); }
int CExpDoc::OnSamplingStart(WPARAM, LPARAM) { return m_manager.HandleTrigger(); }
int CExpDoc::OnSamplingStop(WPARAM, LPARAM) { return m_manager.HandleRecordFinish(); }
int CExpDoc::OnSamplingCancel(WPARAM, LPARAM) { return m_manager.HandleAbort(); }

// Asks the interface for the input ranges of the pulse channel and the group members, then stores
// the ranges it reports back. The project thus holds the ranges in force, which may differ from
// those requested.
int CExpDoc::OnPrepare()
{
    CMultiTLXInterface* daq = GetInterface();
    if (!m_pProject || !daq)
        return 0;
    CExpProject& p = *m_pProject;
    std::vector<CHANNELINFO> records;
    auto add = [&](int channel) {
        CHANNELINFO r;
        r.nIndex = channel;
        r.fInputRange = p.GetChannelValue(channel);
        records.push_back(r);
    };
    add(p.GetPulseChannelIndex());
    for (int i = 0; i < p.GetExperimentCount(); ++i)
        for (int j = 0; j < p.GetGroupMemberCount(i); ++j)
            add(p.GetGroupMember(i, j));
    daq->SetChannelRanges(records.data(), static_cast<int>(records.size()));
    for (const CHANNELINFO& r : records)
        p.SetChannelValue(r.nIndex, daq->GetChannelRange(r.nIndex));
    return 1;
}

// Gives the samples per data set. RPM mode 0 takes the whole record as one block, block mode 0
// takes the project's own size, and otherwise the size is a power of two found from the sampling
// frequency. A size of 0 makes the readers read nothing.
int CExpDoc::GetReadBlockSize(int sampleCount) const
{
    if (!m_pProject)
        return 0;
    if (m_pProject->GetRpmMode() == 0)
        return sampleCount;
    if (m_pProject->GetBlockMode() == 0)
        return m_pProject->GetBlockSize(0.0f, 0.0f, 0.0f);
    CMultiTLXInterface* daq = GetInterface();
    const double fs = daq ? std::ceil(static_cast<double>(daq->GetSamplingFrequency())) : 0.0;
    // 1073741824 is 2 to the power 30, the largest power of two an int holds, so higher
    // frequencies give 0 instead of overflowing. A frequency of 25600 Hz gives 32768.
    return fs >= 1.0 && fs <= 1073741824.0 ? NextPowerOfTwo(static_cast<int>(fs)) : 0;
}

// Makes one RPM data set per full block and fills its first child from the pulse channel. Samples
// beyond the last full block are not read: 100000 samples in blocks of 32768 give 3 sets, and 1696
// samples are left out. Project and interface must exist; OnDataReady checks both.
CoreStatus CExpDoc::ReadPulseData(int sampleCount, int blockSize)
{
    CMultiTLXInterface* daq = GetInterface();
    const int n = blockSize > 0 ? sampleCount / blockSize : 0;
    const int channel = m_pProject->GetPulseChannelIndex();
    for (int k = 0; k < n; ++k) {
        CExpDataSet* set = m_pProject->NewRpmDataSet();
        // Noted before the reading, so that RemoveRunDataSets also finds the set whose read fails.
        if (set)
            m_runSets.push_back(set);
        auto* datum = set ? dynamic_cast<CExpData*>(set->GetChild(0)) : nullptr;
        if (!datum)
            continue;
        datum->Samples().assign(static_cast<std::size_t>(blockSize), 0.0f);
        if (!daq->ReadChannelData(channel, datum->Samples().data(), blockSize, k * blockSize))
            return CoreStatus::Failed(ExpDocIds::ReadFailed).WithBoxType(MB_OK | MB_ICONEXCLAMATION);
        TakeUnitRate(datum);
    }
    SetModifiedFlag();
    return {};
}

void CExpDoc::TakeUnitRate(CExpData* datum) const
{
    // The unit samples at the nearest rate it has at or above the one the
    // settings ask for: the samples are stamped with the rate they were
    // taken at, or every time and frequency read from them would be off.
    CMultiTLXInterface* daq = GetInterface();
    const float rate = daq ? daq->GetSamplingFrequency() : 0.0f;
    // Without an interface, or with a rate that is zero, negative or not finite, the datum keeps
    // the rate it has.
    if (datum && rate > 0.0f && std::isfinite(rate))
        datum->SetSamplingFrequency(rate);
}

// Makes the data sets of all experiments first, n for each, and then reads channel by channel
// through the blocks. The first set of an experiment serves as the pattern: child j of each
// further set belongs to the same channel as child j of the first. An experiment whose first set
// could not be made is passed over.
CoreStatus CExpDoc::ReadChannelData(int sampleCount, int blockSize)
{
    CMultiTLXInterface* daq = GetInterface();
    const int n = blockSize > 0 ? sampleCount / blockSize : 0;
    CExpProject& p = *m_pProject;
    const int count = p.GetExperimentCount();
    std::vector<std::vector<CExpDataSet*>> sets(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < n; ++k) {
            CExpDataSet* set = p.NewDataSet(i);
            sets[static_cast<std::size_t>(i)].push_back(set);
            if (set)
                m_runSets.push_back(set);
        }
    for (int i = 0; i < count && n > 0; ++i) {
        const std::vector<CExpDataSet*>& row = sets[static_cast<std::size_t>(i)];
        CExpDataSet* first = row.front();
        for (int j = 0; first && j < first->GetChildCount(); ++j) {
            auto* firstDatum = dynamic_cast<CExpData*>(first->GetChild(j));
            if (!firstDatum)
                continue;
            // The channel comes from the datum's local point number and not from its place j among
            // the children, as the two need not agree.
            const int channel = p.GetGroupMember(i, firstDatum->GetLocalPointNumber());
            for (int k = 0; k < n; ++k) {
                auto* datum = row[static_cast<std::size_t>(k)] ? dynamic_cast<CExpData*>(row[static_cast<std::size_t>(k)]->GetChild(j)) : nullptr;
                if (!datum)
                    continue;
                datum->Samples().assign(static_cast<std::size_t>(blockSize), 0.0f);
                if (!daq->ReadChannelData(channel, datum->Samples().data(), blockSize, k * blockSize))
                    return CoreStatus::Failed(ExpDocIds::ReadFailed).WithBoxType(MB_OK | MB_ICONEXCLAMATION);
                TakeUnitRate(datum);
            }
        }
    }
    SetModifiedFlag();
    return {};
}

// Undoes what the current run added to the project and leaves data of earlier runs alone.
void CExpDoc::RemoveRunDataSets()
{
    // Last made first, so that every holder keeps its earlier sets in order.
    for (auto it = m_runSets.rbegin(); it != m_runSets.rend(); ++it) {
        // The views let go of the set before it is deleted, or they would keep a pointer to freed
        // memory.
        ReleaseElement(*it);
        if (CMElement* owner = (*it)->GetOwner())
            owner->DeleteChild(*it, TRUE);
    }
    m_runSets.clear();
    // The tree shows the project again without them.
    UpdateAllViews(nullptr, 0, m_pProject.get());
}

// Reads the pulse data first and the channel data only when that worked. A failed read removes the
// sets of both steps and sets m_bLastReadFailed, which OnRunFinished looks at. No acquired
// samples, no project or no interface is not counted as a failed read.
void CExpDoc::OnDataReady()
{
    m_runSets.clear();
    m_bLastReadFailed = false;
    CMultiTLXInterface* daq = GetInterface();
    int ok = 0;
    if (m_pProject && daq) {
        const int samples = daq->GetAcquiredCount();
        if (samples >= 1) {
            const int blockSize = GetReadBlockSize(samples);
            CoreStatus read = ReadPulseData(samples, blockSize);
            if (read.ok())
                read = ReadChannelData(samples, blockSize);
            ok = read.ok();
            if (!ok)
                m_runTold = std::move(m_runTold).Then(read);
            // Half-read data never reach the files: what this run made goes.
            if (!ok) {
                m_bLastReadFailed = true;
                RemoveRunDataSets();
            }
        }
    }
    // Only the list is emptied here; the sets of a good run stay in the project. A later run must
    // not find them in the list, or its failure would delete them too.
    m_runSets.clear();
    if (IExperimentShell* shell = ExperimentShell())
        shell->DestroyProgressForm();
}

void CExpDoc::OnRunFinished()
{
    // The band results of the new record are made at once, so that the
    // comparison and the result windows show it beside the earlier
    // experiments; one that cannot be calculated waits for a recalculation,
    // which says why.
    if (!m_bLastReadFailed && m_pProject && m_pProject->HasMeasuredData())
        CalculateResults();
    // Comes after the calculation, so that the views already find the new results.
    UpdateAllViews(nullptr, 0, nullptr);
    if (!m_bLastReadFailed)
        if (IExperimentShell* shell = ExperimentShell())
            shell->SendMainWindowCommand(ExpDocIds::DataCheckCommand);
    // A file another program or window wrote since is not written over
    // unasked: the window keeps the record, unsaved, and says so.
    QStringList kept;
    // The consent names the project's files, and those changed since come back in kept. The save
    // can succeed and still leave files in kept, so both outcomes are told separately. This step
    // also runs after a failed read.
    if (const CoreStatus saved = m_pProject ? WriteFiles(CRunWrite::OfRecord(CDAQIO(m_pProject->GetChildList())), &kept)
                                            : CoreStatus::Failed();
        !saved.ok())
        m_runTold = std::move(m_runTold).Then(saved);
    if (!kept.isEmpty())
        m_runTold = std::move(m_runTold).Then(
            CoreStatus::Failed(ExpDocIds::RunNotWrittenOverChange, {kept.join(QLatin1Char('\n'))})
                .WithBoxType(MB_OK | MB_ICONEXCLAMATION));
}

// ---------------------------------------------------------------- calculation and dumps

CoreStatus CExpDoc::Recalculate()
{
    if (!m_pProject)
        return CoreStatus::Failed();
    const std::vector<CDAQExperiment*> experiments = Experiments();
    const QByteArray before = StoredExperiments(experiments);
    if (!CalculateResults())
        return CoreStatus::Failed(ExpDocIds::RecalcFailed).WithBoxType(MB_OK | MB_ICONEXCLAMATION);
    // The project file holds the results: it is changed when they are.
    MarkProjectModifiedIfChanged(experiments, before);
    // The window read the experiments' files and calculated them: a
    // failure an earlier recalculation filed for them no longer holds.
    QStringList names;
    for (const CDAQExperiment* experiment : experiments)
        names << CDAQIO::GetDAQFileName(experiment);
    (void)CDAQCalculator::ForgetInErrorFile(CDaqProject::GetErrorFilePath(), names); // the error file only reports
    return {};
}

// Calculates into a separate list and touches the experiments only after success, so their earlier
// results survive a failure. Needs a project, which the callers check.
bool CExpDoc::CalculateResults()
{
    CMElementList results;
    if (!m_pProject->CalculateBands(results))
        return false;
    for (CMElement* e : m_pProject->GetChildList())
        if (auto* experiment = dynamic_cast<CDAQExperiment*>(e))
            experiment->ReplaceResults(results);
    // What the experiments leave in the list is deleted with it. The results now match the data
    // held, so a pending remake is cancelled as well.
    results.Clear(TRUE);
    m_bDataDeleted = false;
    return true;
}

// Elements that are not data writers, null and an empty path are refused; a missing parameter is
// passed on as an empty string.
CoreStatus CExpDoc::DumpElement(CMElement* element, const QString& path, const QString* parameter)
{
    auto* writer = dynamic_cast<IDataWriter*>(element);
    if (!writer || path.isEmpty())
        return CoreStatus::Failed();
    return WriteDataFile(*writer, path, parameter ? *parameter : QString());
}

// ---------------------------------------------------------------- closing

CoreStatus CExpDoc::OnCloseDocument(const std::function<bool()>& goOn, bool sessionEnding)
{
    IExperimentShell* shell = ExperimentShell();
    const bool ending = sessionEnding || (shell && shell->IsShuttingDown());
    if (ending || m_bUnprepared || m_nRunState != 0 || !m_pProject)
        return {};
    CExpInfoList records;
    CMElementList groups;
    for (CMElement* e : m_pProject->GetChildList()) {
        auto* experiment = dynamic_cast<CDAQExperiment*>(e);
        if (!experiment)
            continue;
        // The check puts the experiment among those the comparison takes; a first group without a
        // checked experiment would give it nothing to show.
        experiment->SetCheck(1);
        records.AddTail(*experiment->GetExpInfo());
        // Several experiments can share a group, which is listed once, in the order of its first
        // experiment.
        if (CMElement* group = experiment->GetOwner(); group && groups.Index(group) < 0)
            groups.Add(group);
    }
    CDaqProject* daq = m_pProject->GetDaqProject();
    if (goOn && goOn()) {
        auto* next = shell && daq ? dynamic_cast<CExpDoc*>(shell->NewDAQSystemDocument(TRUE)) : nullptr;
        CoreStatus told;
        if (next && daq->OpenDAQSystemDocument(next, records, told)) {
            // Only the run manager is prepared here; unlike in CreateForRun, the channels are not
            // set up again.
            next->PrepareRun();
            return told;
        }
        if (next) {
            next->CloseUnprepared();
            return Exclaimed(told);
        }
    } else if (shell && daq) {
        shell->ShowExpDataComparison(daq, groups);
    }
    return {};
}
