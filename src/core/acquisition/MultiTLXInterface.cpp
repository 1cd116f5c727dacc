/*
 * Makes several acquisition units act as one interface with continuous channel numbers. Calls for
 * a channel go through MapChannel to the unit that holds it; calls that name no channel go to all
 * units or to the first alone. Start launches one worker thread that waits for the units, starts
 * them, collects their data and posts the notices, and a run is ended through the units' abort
 * flags, which the worker polls. Since the worker walks the unit list, AbortWorkers must end it
 * before the list changes. CDAQ owns the shared instance and creates it on first use.
 */
#include "core/acquisition/MultiTLXInterface.h"

#include "core/acquisition/AcqClock.h"
#include "core/acquisition/TLXDAQInterface.h"
#include "core/acquisition/WorkerMessages.h"
#include "core/measurement/ChannelRangeReader.h"
#include "platform/Messages.h"
#include "platform/ScopedHook.h"

#include <new>
#include <system_error>
#include <utility>

CMultiTLXInterface::CMultiTLXInterface()
{
    // The interface's own channel table is never used: the units hold theirs.
    m_enabled.clear();
    m_channels.clear();
}

CMultiTLXInterface::~CMultiTLXInterface()
{
    // Nothing is announced any more: the window may be gone already.
    DetachNotifyWindow();
    for (auto& u : m_units)
        u->DetachNotifyWindow();
    // The worker runs on this object and walks m_units, so it must be joined before the units go.
    // A std::thread that is still joinable when destroyed would end the program.
    AbortWorkers();
    m_units.clear();
}

CTLXDAQInterface* CMultiTLXInterface::GetUnit(int index) const
{
    return index >= 0 && index < GetUnitCount() ? m_units[static_cast<std::size_t>(index)].get() : nullptr;
}

// Walks the units in order and subtracts the channels of those before. With units of 4 and 8
// channels, channel 5 becomes unit 1, local 1, while channel 12 gives 0 and leaves both outputs
// untouched. A global number therefore holds only as long as the order and sizes of the units do.
int CMultiTLXInterface::MapChannel(int channel, int& unit, int& local) const
{
    if (channel < 0)
        return 0;
    int before = 0;
    for (int u = 0; u < GetUnitCount(); ++u) {
        const int n = m_units[static_cast<std::size_t>(u)]->GetChannelCount();
        if (channel < before + n) {
            unit = u;
            local = channel - before;
            return 1;
        }
        before += n;
    }
    return 0;
}

// ---------------------------------------------------------------- units

int CMultiTLXInterface::AddUnit(CoreStatus* told) { return AddUnit(std::make_unique<CTLXDAQInterface>(), told); }

// Takes the unit over in every case: one that does not open is destroyed on return and the list
// stays as it was. told gets the result of the open, success included.
int CMultiTLXInterface::AddUnit(std::unique_ptr<CTLXDAQInterface> unit, CoreStatus* told)
{
    if (!unit)
        return 0;
    // This ends a run even if the new unit then fails to open. Growing m_units while the worker
    // iterates over it would invalidate its iterators.
    AbortWorkers();
    const CoreStatus opened = unit->OpenUnit();
    if (told)
        *told = opened;
    if (!opened.ok())
        return 0;
    m_units.push_back(std::move(unit));
    // m_offsets holds one entry per unit at the same index, so RemoveUnit erases from both.
    m_offsets.push_back(0);
    SetCascadeRoles();
    BuildChannelManager();
    return 1;
}

int CMultiTLXInterface::RemoveUnit(int index)
{
    CTLXDAQInterface* unit = GetUnit(index);
    if (!unit)
        return 0;
    // The run's worker touches every unit: it ends before one goes.
    AbortWorkers();
    // A unit that refuses to close stays in the list, but the run has ended by then.
    if (!unit->Close())
        return 0;
    m_units.erase(m_units.begin() + index);
    m_offsets.erase(m_offsets.begin() + index);
    SetCascadeRoles();
    BuildChannelManager();
    return 1;
}

// The order of the units decides both the cascade roles and the global channel numbers, so a swap
// renumbers channels and both are worked out again.
int CMultiTLXInterface::SwapUnits(int i, int j)
{
    if (!GetUnit(i) || !GetUnit(j))
        return 0;
    AbortWorkers();
    std::swap(m_units[static_cast<std::size_t>(i)], m_units[static_cast<std::size_t>(j)]);
    SetCascadeRoles();
    BuildChannelManager();
    return 1;
}

void CMultiTLXInterface::SetCascadeRoles()
{
    const int n = GetUnitCount();
    if (n < 2)
        return;
    for (int u = 0; u < n; ++u) {
        // Two units get the roles 0 and 2, three get 0, 1 and 2.
        const int role = u == 0 ? 0 : (u == n - 1 ? 2 : 1);
        if (!m_units[static_cast<std::size_t>(u)]->SetCascadeRole(role))
            return;
    }
    // Nothing is committed until every unit has taken its role, so a refusal above leaves the new
    // roles uncommitted on all of them.
    for (auto& u : m_units)
        if (!u->CommitCascade())
            return;
}

int CMultiTLXInterface::BuildChannelManager()
{
    // The model is rebuilt from nothing, since adding, removing or moving one unit can shift the
    // numbers of all units after it.
    m_model.Clear();
    int boardOffset = 0;
    int channelOffset = 0;
    for (auto& unit : m_units) {
        const CTlxOmraChMgr& model = unit->GetChannelManager();
        int lastBoard = -1;
        int lastChannel = -1;
        for (int i = 0; i < model.GetBoards().GetSize(); ++i) {
            CTlxBoardInfo b = model.GetBoards()[i];
            // The offset is the last board number so far, not one more: after a unit ending in
            // board 1, board 1 of the next unit becomes 2.
            b.SetBoardNumber(static_cast<BYTE>(b.GetBoardNumber() + boardOffset));
            m_model.GetBoards().Add(b);
            lastBoard = b.GetBoardNumber();
        }
        for (int i = 0; i < model.GetUnits().GetSize(); ++i)
            m_model.GetUnits().Add(model.GetUnits()[i]);
        for (int i = 0; i < model.GetChannels().GetSize(); ++i) {
            CTlxOmraChInfo c = model.GetChannels()[i];
            c.SetChannelIndex(static_cast<std::int16_t>(c.GetChannelIndex() + channelOffset));
            m_model.GetChannels().Add(c);
            lastChannel = c.GetChannelIndex();
        }
        if (lastBoard >= 0)
            boardOffset = lastBoard;
        // Channels go one above the last index instead: after indexes 0 to 7 the offset is 8, and
        // the next unit's channel 0 becomes 8. A unit without channels leaves the offset
        // unchanged.
        if (lastChannel >= 0 || model.GetChannels().GetSize() > 0)
            channelOffset = lastChannel + 1;
    }
    m_model.Relink();
    return 1;
}

// ---------------------------------------------------------------- queries

int CMultiTLXInterface::AreAllUnitsOpen()
{
    for (auto& u : m_units)
        if (!u->IsOpenAndConnected())
            return 0;
    // This is also the answer when there are no units, as in the similar checks below.
    return 1;
}

int CMultiTLXInterface::AreAllUnitsConnected()
{
    for (auto& u : m_units)
        if (!u->IsConnected())
            return 0;
    return 1;
}

int CMultiTLXInterface::HaveAllUnitsWaited()
{
    for (auto& u : m_units)
        if (!u->WaitedSinceOpen())
            return 0;
    return 1;
}

int CMultiTLXInterface::CheckAllChannelsAvailable()
{
    for (auto& u : m_units)
        if (!u->CheckAllChannelsAvailable())
            return 0;
    return 1;
}

int CMultiTLXInterface::CheckChannelAvailable(int channel, int show)
{
    int unit = 0, local = 0;
    if (!MapChannel(channel, unit, local))
        return 0;
    return GetUnit(unit)->CheckChannelAvailable(local, show);
}

int CMultiTLXInterface::IsMonitoring()
{
    // One monitoring unit is enough, unlike in the checks above. The worker asks this to go ahead
    // without waiting for a trigger.
    for (auto& u : m_units)
        if (u->IsMonitoring())
            return 1;
    return 0;
}

// The first unit speaks for all. First gives null when there are no units, so the queries that go
// straight through it carry their own fallback value.
int CMultiTLXInterface::GetAcquiredCount() { return First() ? First()->GetAcquiredCount() : 0; }

void CMultiTLXInterface::SetUsable(int flag)
{
    for (auto& u : m_units)
        u->SetUsable(flag);
}

void CMultiTLXInterface::SetMonitoring(int flag)
{
    for (auto& u : m_units)
        u->SetMonitoring(flag);
}

void CMultiTLXInterface::FinishRecordNow()
{
    for (auto& u : m_units)
        u->FinishRecordNow();
}

// Returns once the run's worker is joined, unless it is called on the worker itself. Code that
// changes the unit list or starts a new run calls this first.
void CMultiTLXInterface::AbortWorkers()
{
    // Every unit is told first: the worker may be waiting for any of them.
    for (auto& u : m_units)
        u->RequestAbort();
    for (auto& u : m_units)
        u->AbortWorker();
    EndWorker();
}

void CMultiTLXInterface::EndWorker()
{
    if (!m_worker.joinable())
        return;
    for (auto& u : m_units)
        u->RequestAbort();
    // A thread cannot join itself, so a call made on the worker leaves the join to a later call
    // from another thread.
    if (m_worker.get_id() != std::this_thread::get_id())
        m_worker.join();
}

bool CMultiTLXInterface::AnyAbort() const
{
    // One flagged unit is enough to abort the run of all.
    for (const auto& u : m_units)
        if (u->IsAbortRequested())
            return true;
    return false;
}

// ---------------------------------------------------------------- forwarded operations

CoreStatus CMultiTLXInterface::OpenUnits()
{
    // A unit that does not open is left as it is, as the others open; what
    // the opens found is told unit by unit.
    CoreStatus told;
    for (auto& u : m_units)
        told = std::move(told).Then(u->OpenUnit().AsDone());
    // The rebuild happens even when some units did not open, from whatever each unit's own channel
    // manager holds now.
    BuildChannelManager();
    return told.AsDone();
}

int CMultiTLXInterface::Configure(int x)
{
    // Stops at the first refusal, and the units before it keep the new setting. The other setters
    // that return 0 from such a loop behave alike.
    for (auto& u : m_units)
        if (!u->Configure(x))
            return 0;
    return 1;
}

int CMultiTLXInterface::GetMaxFrequency() { return First() ? First()->GetMaxFrequency() : 0; }

// Gives 0 for a channel no unit holds, which CGainTable::Apply takes as a sign neither to read the
// gain back nor to store it.
int CMultiTLXInterface::SetChannelRange(int channel, double volts)
{
    int unit = 0, local = 0;
    return MapChannel(channel, unit, local) ? GetUnit(unit)->SetChannelRange(local, volts) : 0;
}

int CMultiTLXInterface::SetChannelRanges(const CHANNELINFO* records, int count)
{
    // Each record is routed by its own index, so one list may span several units. A null or empty
    // list counts as success.
    for (int i = 0; records && i < count; ++i)
        if (!SetChannelRange(records[i].nIndex, records[i].fInputRange))
            return 0;
    return 1;
}

int CMultiTLXInterface::SetAllChannelRanges(double volts)
{
    for (auto& u : m_units)
        if (!u->SetAllChannelRanges(volts))
            return 0;
    return 1;
}

float CMultiTLXInterface::GetChannelRange(int channel)
{
    int unit = 0, local = 0;
    return MapChannel(channel, unit, local) ? GetUnit(unit)->GetChannelRange(local) : 0.0f;
}

int CMultiTLXInterface::IsAnyChannelFlagged()
{
    // The result is 1 only when every unit reports a flagged channel. Without this test an empty
    // list would pass the loop and give 1 as well.
    if (m_units.empty())
        return 0;
    for (auto& u : m_units)
        if (!u->IsAnyChannelFlagged())
            return 0;
    return 1;
}

int CMultiTLXInterface::SetNotify(QObject* window, UINT startedId, UINT stoppedId, UINT dataReadyId)
{
    // The units get the same window and ids, and the base class keeps them for the notices this
    // class posts itself.
    for (auto& u : m_units)
        u->SetNotify(window, startedId, stoppedId, dataReadyId);
    return CBaseDAQInterface::SetNotify(window, startedId, stoppedId, dataReadyId);
}

int CMultiTLXInterface::EnableChannel(int channel)
{
    int unit = 0, local = 0;
    return MapChannel(channel, unit, local) ? GetUnit(unit)->EnableChannel(local) : 0;
}

int CMultiTLXInterface::DisableChannel(int channel)
{
    int unit = 0, local = 0;
    return MapChannel(channel, unit, local) ? GetUnit(unit)->DisableChannel(local) : 0;
}

int CMultiTLXInterface::IsChannelEnabled(int channel)
{
    int unit = 0, local = 0;
    return MapChannel(channel, unit, local) ? GetUnit(unit)->IsChannelEnabled(local) : 0;
}

int CMultiTLXInterface::GetEnabledChannelCount()
{
    int n = 0;
    for (auto& u : m_units)
        n += u->GetEnabledChannelCount();
    return n;
}

int CMultiTLXInterface::GetChannelCount()
{
    int n = 0;
    for (auto& u : m_units)
        n += u->GetChannelCount();
    // The total is one above the highest channel number MapChannel accepts.
    return n;
}

int CMultiTLXInterface::SetChannelInfo(const CHANNELINFO& record)
{
    int unit = 0, local = 0;
    if (!MapChannel(record.nIndex, unit, local))
        return 0;
    // A unit counts its channels from 0, so it is handed a copy with the local index while the
    // caller's record keeps the global one.
    CHANNELINFO copy = record;
    copy.nIndex = local;
    return GetUnit(unit)->SetChannelInfo(copy);
}

int CMultiTLXInterface::GetChannelInfo(CHANNELINFO& record)
{
    int unit = 0, local = 0;
    if (!MapChannel(record.nIndex, unit, local))
        return 0;
    CHANNELINFO copy = record;
    copy.nIndex = local;
    if (!GetUnit(unit)->GetChannelInfo(copy))
        return 0;
    // The global index is put back before the copy is handed over. The caller's record is written
    // only after the unit succeeded, so a failure leaves it as it was.
    copy.nIndex = record.nIndex;
    record = copy;
    return 1;
}

int CMultiTLXInterface::SetSamplingFrequency(float hz)
{
    for (auto& u : m_units)
        if (!u->SetSamplingFrequency(hz))
            return 0;
    return 1;
}

float CMultiTLXInterface::GetSamplingFrequency() { return First() ? First()->GetSamplingFrequency() : 0.0f; }

int CMultiTLXInterface::SetMeasureTime(float seconds)
{
    for (auto& u : m_units)
        if (!u->SetMeasureTime(seconds))
            return 0;
    return 1;
}

float CMultiTLXInterface::GetMeasureTime() { return First() ? First()->GetMeasureTime() : 0.0f; }

int CMultiTLXInterface::Start()
{
    if (m_units.empty())
        return 0;
    // An earlier run ends first; its worker is joined.
    AbortWorkers();
    // The units are prepared only after the earlier worker is joined, so that worker cannot alter
    // their fresh state.
    for (auto& u : m_units)
        u->PrepareRun();
    // The owner hears of the start before anything the worker posts.
    PostNotify(m_nStartedId);
    try {
        m_worker = std::thread([this] { RunWorker(); });
    } catch (const std::system_error&) {
        // std::thread throws when the system cannot start a thread. The drivers are stopped, and
        // the Stop below posts the notice that pairs with the started one.
        for (auto& u : m_units) {
            if (u->GetDriver())
                u->GetDriver()->Stop();
        }
        // The start it heard of ends at once.
        Stop();
        return 0;
    }
    return 1;
}

// Flags the units and returns without joining. The worker calls this at its own end, so a wait
// here would be a wait for itself; AbortWorkers does the waiting.
int CMultiTLXInterface::Stop()
{
    for (auto& u : m_units) {
        u->SetStopped(1);
        u->SetRunning(0);
        u->SetFinished(1);
        u->RequestAbort();
    }
    PostNotify(m_nStoppedId);
    return 1;
}

int CMultiTLXInterface::IsFinished()
{
    for (auto& u : m_units)
        if (!u->IsFinished())
            return 0;
    return 1;
}

int CMultiTLXInterface::IsDataValid()
{
    for (auto& u : m_units)
        if (!u->IsDataValid())
            return 0;
    return 1;
}

int CMultiTLXInterface::GetSampleCount() { return First() ? First()->GetSampleCount() : 0; }

int CMultiTLXInterface::ReadChannelData(int channel, float* buffer, int count, int first)
{
    int unit = 0, local = 0;
    return MapChannel(channel, unit, local) ? GetUnit(unit)->ReadChannelData(local, buffer, count, first) : 0;
}

int CMultiTLXInterface::SetManualTrigger(int on)
{
    for (auto& u : m_units)
        if (!u->SetManualTrigger(on))
            return 0;
    return 1;
}

// The -1 tells an interface without units apart from a manual trigger that is off.
int CMultiTLXInterface::IsManualTrigger() { return First() ? First()->IsManualTrigger() : -1; }
int CMultiTLXInterface::Trigger() { return First() ? First()->Trigger() : 0; }
int CMultiTLXInterface::SetAuxValue1(int v) { return First() ? First()->SetAuxValue1(v) : 0; }
int CMultiTLXInterface::GetAuxValue1() { return First() ? First()->GetAuxValue1() : 0; }
int CMultiTLXInterface::SetHammerTriggerLevel(float level) { return First() ? First()->SetHammerTriggerLevel(level) : 0; }
float CMultiTLXInterface::GetHammerTriggerLevel() { return First() ? First()->GetHammerTriggerLevel() : 0.0f; }
int CMultiTLXInterface::GetHammerChannel() { return First() ? First()->GetHammerChannel() : 0; }
int CMultiTLXInterface::GetPreTriggerCount() { return First() ? First()->GetPreTriggerCount() : 0; }
float CMultiTLXInterface::GetUpperTriggerLevel() { return First() ? First()->GetUpperTriggerLevel() : 0.0f; }
float CMultiTLXInterface::GetLowerTriggerLevel() { return First() ? First()->GetLowerTriggerLevel() : 0.0f; }
int CMultiTLXInterface::GetAuxValue2() { return First() ? First()->GetAuxValue2() : 0; }
int CMultiTLXInterface::SetAuxValue3(int v) { return First() ? First()->SetAuxValue3(v) : 0; }
int CMultiTLXInterface::GetAuxValue3() { return First() ? First()->GetAuxValue3() : 0; }

int CMultiTLXInterface::SetHammerChannel(int channel)
{
    int unit = 0, local = 0;
    if (!MapChannel(channel, unit, local))
        return 0;
    // With the manual trigger off, the hammer channel must lie in the first unit: with units of 4
    // and 8 channels, channel 5 maps to unit 1 and is refused. First is not null here, since
    // MapChannel found a unit.
    if (First()->IsManualTrigger() == 0 && unit != 0)
        return 0;
    return First()->SetHammerChannel(local);
}

int CMultiTLXInterface::SetTriggerLevel(float level, int mode)
{
    for (auto& u : m_units)
        if (!u->SetTriggerLevel(level, mode))
            return 0;
    return 1;
}

int CMultiTLXInterface::SetPreTriggerCount(int count)
{
    // The count travels as the level of SetTriggerLevel with mode 1. A float holds whole numbers
    // exactly up to 16777216.
    for (auto& u : m_units)
        if (!u->SetTriggerLevel(static_cast<float>(count), 1))
            return 0;
    return 1;
}

int CMultiTLXInterface::SetAuxValue2(int v)
{
    for (auto& u : m_units)
        if (!u->SetAuxValue2(v))
            return 0;
    return 1;
}

// ---------------------------------------------------------------- run worker

void CMultiTLXInterface::RunWorker()
{
    // The phases follow one another on this thread: wait until the units are ready, wait for the
    // trigger, start, wait for completion, transfer, announce, stop. An abort seen in the first
    // two waits skips to the closing steps.
    for (auto& u : m_units)
        u->SetRunning(1);
    bool aborted = false;
    bool delivered = false;  // the owner was told the data is ready
    for (auto& u : m_units) {
        while (!aborted && !u->WaitedSinceOpen()) {
            // One readiness poll, in slices so that an abort ends the wait at once.
            for (int slept = 0; slept < CTLXDAQInterface::kReadyPollMs && !aborted;
                 slept += CTLXDAQInterface::kCompletionPollMs) {
                aborted = AnyAbort();
                if (!aborted)
                    AcqClock().SleepMs(CTLXDAQInterface::kCompletionPollMs);
            }
        }
    }
    // With the manual trigger the record begins at the software trigger
    // (the progress form's start): the units start then. A monitoring run
    // starts at once.
    while (!aborted && First()->IsManualTrigger() == 1 && !First()->IsTriggered() && !IsMonitoring()) {
        aborted = AnyAbort();
        if (!aborted)
            AcqClock().SleepMs(CTLXDAQInterface::kCompletionPollMs);
    }
    // The flags are asked again because units that are ready at once pass both waits without a
    // look at them.
    if (!aborted && !AnyAbort()) {
        // The last unit starts first: the first unit of the cascade releases them all.
        for (int i = GetUnitCount() - 1; i >= 0; --i) {
            if (!m_units[static_cast<std::size_t>(i)]->StartDriver()) {
                for (auto& u : m_units) {
                    u->SetFinished(1);
                    u->SetRunning(0);
                }
                return;
            }
        }
        // A unit that fails without an abort does not end this loop; the others are still waited
        // for, and the validity test below decides about the data.
        for (auto& u : m_units)
            if (!u->WaitForCompletion() && u->IsAbortRequested())
                break;  // an aborted run waits for no further unit
        bool valid = !AnyAbort();
        // One unit without valid data keeps the data of all units from being transferred.
        for (auto& u : m_units)
            valid = valid && u->IsDataValid();
        if (valid) {
            QObject* window = GetNotifyWindow();
            // The owner's thread may be joining this one in EndWorker while a message to it is
            // under way. The predicate lets the send learn of the abort, so that the two need not
            // wait for each other.
            const auto cancelled = [this] { return AnyAbort(); };
            SendMessageFromWorker(window, Msg::MultiUnitTransferBegin, 0, 0, cancelled);
            // A channel that could not be read makes its unit's data invalid;
            // the owner still hears of the end of the run.
            for (auto& u : m_units)
                if (!u->TransferData())
                    u->SetDataValid(0);
            SendMessageFromWorker(window, Msg::MultiUnitTransferEnd, 0, 0, cancelled);
            // An abort during the transfer withholds the announcement, and the data is marked
            // invalid below.
            if (!AnyAbort()) {
                PostNotify(m_nDataReadyId);
                delivered = true;
            }
        }
    } else {
        aborted = true;
    }
    // An abort that comes once the data is announced (the owner may handle
    // the announcement and end the run before this thread gets here) leaves
    // the data the owner was told of as it is.
    if (!delivered && (aborted || AnyAbort()))
        for (auto& u : m_units)
            u->SetDataValid(0);
    // The stopped notice comes last, after the data-ready one if that was posted.
    Stop();
}

// ---------------------------------------------------------------- process-wide interface

namespace {
// A plain pointer: it is still there when the static CDAQ is destroyed.
CMultiTLXInterface* g_interface = nullptr;
// The one owner of the interface; its destruction at program end deletes it.
CDAQ g_daq;
} // namespace

// The interface is shared by the process, so the end of any CDAQ object deletes it, not only that
// of g_daq.
CDAQ::~CDAQ() { Release(); }

CBaseDAQInterface* CDAQ::GetDAQInterface() { return GetMultiInterface(); }

CMultiTLXInterface* CDAQ::GetMultiInterface()
{
    if (!g_interface) {
        try {
            // Created on the first request. A pointer handed out is good until Release, after
            // which the next request makes a new interface without units.
            g_interface = new CMultiTLXInterface();
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
    return g_interface;
}

// Looks without creating, unlike the two getters.
int CDAQ::HasDAQInterface() { return g_interface ? 1 : 0; }

// The pointer is cleared before the delete begins, so HasDAQInterface already answers 0 while the
// destructor ends the run.
void CDAQ::Release() { delete std::exchange(g_interface, nullptr); }

void InstallAcquisitionRangeReader(CHookInstallations* installed)
{
    CHookInstallations hooks;
    // The interface is looked up at each call instead of being captured, so the reader outlives a
    // Release. The first call may create the interface; 10 is the answer only when that fails,
    // while a channel no unit holds reads as 0.
    hooks.Install(SetChannelRangeReader, [](int channel) {
        CBaseDAQInterface* daq = CDAQ::GetDAQInterface();
        return daq ? daq->GetChannelRange(channel) : 10.0f;
    });
    // The installation is handed on to the caller's object rather than ending with the local one.
    hooks.MoveTo(installed);
}
