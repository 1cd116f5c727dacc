/*
 * Drives one measuring unit through the driver interface and gives the rest of the program
 * channels numbered from 0. OpenUnit connects and builds the index-to-address table that the later
 * channel calls look up. Rate, measure time, ranges and trigger are then set, the rate before the
 * time because the sample count is derived from it. Start prepares the hardware and buffers and
 * launches a worker that waits for the inputs to settle, starts the driver, polls the counts,
 * copies the samples and posts notifications. Caller and worker share atomic flags, and the sample
 * buffers are guarded by m_bufferMutex. ReadChannelData finally hands out scaled samples.
 */
#include "core/acquisition/TLXDAQInterface.h"

#include "core/acquisition/AcqClock.h"
#include "core/acquisition/ChannelRecordCopy.h"
#include "core/acquisition/TlxConfigReader.h"
#include "platform/Format.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "platform/UiSink.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <system_error>

namespace {

// The index is the driver's rate code, so the order must agree with the thresholds in
// SetSamplingFrequency.
constexpr double kRates[4] = {102400.0, 51200.0, 25600.0, 12800.0};
// The index is the driver's range code. The simulated unit uses these same three numbers as the
// gains of codes 0 to 2.
constexpr double kRanges[3] = {0.1, 1.0, 10.0};
// Relative tolerance of one single-precision step, scaled by the compared value before use.
constexpr float kFloatEpsilon = 1.1920929e-7f;
// "Channel [%d] is not available." with the 1-based channel number.
constexpr UINT kChannelNotAvailable = 7650;

// The unit's key of the application profile ("TLX").
std::unique_ptr<ISettingsKey> ProfileKey()
{
    return SettingsBackend().OpenKey(QStringLiteral("Software\\%1\\%2\\TLX").arg(QLatin1String(kRegistryKey), AppName()));
}

} // namespace

CTLXDAQInterface::CTLXDAQInterface() : CTLXDAQInterface(CreateTlxDriver()) {}

// The driver may be null, so later methods test m_driver, m_master or m_settings before use. The
// two sub-interfaces come from the driver object, which is kept for as long as they are used; the
// cascade is fetched only when first needed.
CTLXDAQInterface::CTLXDAQInterface(std::unique_ptr<ITlxMainDevice> driver) : m_driver(std::move(driver))
{
    m_fUpperTriggerLevel = 5.0f;
    m_fLowerTriggerLevel = -5.0f;
    m_enabled.clear();
    m_channels.clear();
    if (m_driver) {
        m_master = m_driver->GetMasterBoard();
        m_settings = m_driver->GetChannelSettings();
    }
}

CTLXDAQInterface::~CTLXDAQInterface()
{
    // The worker runs on this object's members, so it has to end before any of them is destroyed.
    AbortWorker();
    std::lock_guard lock(m_bufferMutex);
    m_buffers.clear();
}

// 0 means "no such channel". A stored address cannot be 0, because InitialiseChannels sets the top
// bit in each one.
int CTLXDAQInterface::GetChannelAddress(int channel) const
{
    return HasChannel(channel) ? m_addresses[static_cast<std::size_t>(channel)] : 0;
}

// The mask drops the marker bit and the sign bits that the shift brings in: 0x80010080 gives board
// 1, and its low half gives hardware channel 128.
int CTLXDAQInterface::BoardOf(int channel) const { return (GetChannelAddress(channel) >> 16) & 0x7FFF; }

int CTLXDAQInterface::HardwareOf(int channel) const { return GetChannelAddress(channel) & 0xFFFF; }

// ---------------------------------------------------------------- opening

int CTLXDAQInterface::IsConnected()
{
    // Hands on the driver's own state value, with 0 for a missing driver or a failed query.
    int state = 0;
    if (!m_driver || TlxFailed(m_driver->GetState(&state)))
        return 0;
    return state;
}

int CTLXDAQInterface::Connect()
{
    // Used when the settings hold no address yet.
    QString address = QStringLiteral("0.0.0.0");
    if (auto key = ProfileKey())
        address = key->ReadString(QStringLiteral("IP")).value_or(address);
    m_driver->SetAddress(address);
    if (TlxFailed(m_driver->Connect(1, 1)))
        return 0;
    QString reported;
    // The address the driver reports is stored and becomes the one tried at the next connect.
    // Failing to read it does not undo the connection.
    if (!TlxFailed(m_driver->GetAddress(&reported))) {
        m_strAddress = reported;
        if (auto key = ProfileKey())
            key->WriteString(QStringLiteral("IP"), reported);
    }
    return 1;
}

CoreStatus CTLXDAQInterface::OpenUnit()
{
    bool ok = false;
    if (m_driver) {
        // A driver that is already connected is reinitialised, since a second Connect would be a
        // new request for a unit. Both paths then rebuild the channel table.
        if (IsConnected())
            ok = !TlxFailed(m_driver->Reinitialize());
        else
            ok = Connect() && IsConnected();
    }
    if (!ok) {
        m_nUsable = 0;
        return CoreStatus::Failed();
    }
    CoreStatus checked = InitialiseChannels();
    // Taken after the channel setup, so the settling time counts from the end of the
    // initialisation and not from the connect.
    m_openTimeMs.store(AcqClock().NowMs());
    return checked.AsDone();
}

CoreStatus CTLXDAQInterface::InitialiseChannels()
{
    // The master board: the first board of its kind.
    m_nMasterBoard = -1;
    int boards = 0;
    if (TlxFailed(m_driver->GetBoardCount(&boards)))
        boards = 0;
    // The board number shares the upper half of an address with the marker bit, which leaves it 15
    // bits.
    boards = std::clamp(boards, 0, 0x7FFF);
    for (int b = 0; b < boards; ++b) {
        std::uint32_t kind = 0;
        if (TlxFailed(m_driver->GetBoardKind(b, &kind)))
            break;
        if (kind == kTlxBoardMaster) {
            m_nMasterBoard = b;
            break;
        }
    }
    // Every present channel of the unit boards gets the next index.
    m_addresses.clear();
    for (int b = 0; b < boards; ++b) {
        std::uint32_t kind = 0;
        if (TlxFailed(m_driver->GetBoardKind(b, &kind)) || kind != kTlxBoardUnit)
            continue;
        // Indexes are given without gaps in board and hardware order. With 128..135 and 192..199
        // present, 192 becomes index 8; if 131 is absent, 132 takes index 3 and every later
        // channel moves down by one. An index is therefore not a fixed hardware position.
        for (int h = 128; h < 256; ++h) {
            int present = 0;
            if (!TlxFailed(m_driver->IsChannelPresent(b, h, &present)) && present)
                m_addresses.push_back(((b | 0x8000) << 16) | h);
        }
    }
    const int n = GetChannelCountConst();
    // Sized before the loop, because EnableChannel writes its flag by index. A channel that is
    // busy or refused keeps 0 and is left out of runs.
    m_enabled.assign(static_cast<std::size_t>(n), 0);
    for (int i = 0; i < n; ++i)
        EnableChannel(i);
    m_channels.clear();
    // The records start afresh at each opening, with the range read back from the hardware;
    // settings made on earlier records are lost.
    for (int i = 0; i < n; ++i) {
        CHANNELINFO c = CHANNELINFO::NewChannel(i);
        c.fSecondScale = 2.5f;
        c.fInputRange = GetChannelRange(i);
        m_channels.push_back(c);
    }
    CTlxConfigReader reader;
    reader.SetInterface(this);
    reader.AddModel(&m_model);
    // A block the driver did not give is told; the unit opens with the rest.
    const CoreStatus read = reader.ReadAll();
    return read.AsDone().Then(reader.VerifyAll());
}

int CTLXDAQInterface::Close()
{
    // A unit that is not connected counts as closed already. Otherwise the worker is ended first,
    // as it still calls the driver.
    if (IsConnected() != 1)
        return 1;
    AbortWorker();
    return TlxFailed(m_driver->Disconnect()) ? 0 : 1;
}

// The time restarts at each opening and at each range change that reaches the hardware.
bool CTLXDAQInterface::WaitedSinceOpen() { return AcqClock().NowMs() - m_openTimeMs.load() >= kSettleMs; }

int CTLXDAQInterface::CheckAllChannelsAvailable()
{
    if (!IsConnected()) {
        m_nUsable = 0;
        return 0;
    }
    for (int i = 0; i < GetChannelCountConst(); ++i) {
        if (m_addresses[static_cast<std::size_t>(i)] == 0) {
            AfxMessageBox(FormatResString(kChannelNotAvailable, {i + 1}));
            m_nUsable = 0;
            return 0;
        }
    }
    return 1;
}

int CTLXDAQInterface::CheckChannelAvailable(int channel, int show)
{
    // A missing connection is answered with 0 and no message, whatever show says; the message is
    // kept for an unknown channel.
    if (!IsConnected())
        return 0;
    if (GetChannelAddress(channel) != 0)
        return 1;
    if (show)
        AfxMessageBox(FormatResString(kChannelNotAvailable, {channel + 1}));
    return 0;
}

int CTLXDAQInterface::SetCascadeRole(int role)
{
    if (!m_cascade && m_driver)
        m_cascade = m_driver->GetCascade();
    if (!m_cascade || TlxFailed(m_cascade->SetRole(m_nMasterBoard, 0, role)))
        return 0;
    // Remembered only once the driver took it, because PrepareRun decides from this role whether
    // the hammer channel keeps its trigger.
    m_nCascadeRole = role;
    return 1;
}

int CTLXDAQInterface::CommitCascade()
{
    if (!m_cascade && m_driver)
        m_cascade = m_driver->GetCascade();
    return m_cascade && !TlxFailed(m_cascade->Commit()) ? 1 : 0;
}

// ---------------------------------------------------------------- channels

int CTLXDAQInterface::GetMaxFrequency() { return static_cast<int>(GetSamplingFrequency() * 0.4f); }

int CTLXDAQInterface::SetChannelRange(int channel, double volts)
{
    if (!IsOpenAndConnected() && !IsFinished())
        return 0;
    if (!HasChannel(channel) || !m_settings)
        return 0;
    const float v = static_cast<float>(volts);
    const float current = GetChannelRange(channel);
    // A range already in force returns before the hardware is written, so the settling time is not
    // started again for nothing.
    if (std::fabs(current - v) <= current * kFloatEpsilon)
        return 1;
    const float tolerance = std::fabs(v) * kFloatEpsilon;
    // Comparing as float lets a double 0.1 match 0.1f. Values other than 0.1 and 1 select code 2,
    // so 5.0 is set, and recorded below, as 10.
    const int code = std::fabs(v - 0.1f) <= tolerance ? 0 : (std::fabs(v - 1.0f) <= tolerance ? 1 : 2);
    if (TlxFailed(m_settings->SetRangeCode(BoardOf(channel), HardwareOf(channel), code)))
        return 0;
    // A changed range needs the settling time again before the next start.
    m_openTimeMs.store(AcqClock().NowMs());
    if (channel < static_cast<int>(m_channels.size()))
        m_channels[static_cast<std::size_t>(channel)].fInputRange = static_cast<float>(kRanges[code]);
    return 1;
}

int CTLXDAQInterface::SetAllChannelRanges(double volts)
{
    // One failing channel does not keep the others from being set; the result only tells that at
    // least one failed.
    int ok = 1;
    for (int i = 0; i < GetChannelCountConst(); ++i)
        if (!SetChannelRange(i, volts))
            ok = 0;
    return ok;
}

float CTLXDAQInterface::GetChannelRange(int channel)
{
    // Asks the hardware each time instead of trusting the record. A failed query or a code outside
    // the table gives kInvalidRange.
    int code = -1;
    if (!HasChannel(channel) || !m_settings || TlxFailed(m_settings->GetRangeCode(BoardOf(channel), HardwareOf(channel), &code)) ||
        code < 0 || code > 2)
        return kInvalidRange;
    return static_cast<float>(kRanges[code]);
}

int CTLXDAQInterface::EnableChannel(int channel)
{
    if (!HasChannel(channel) || !m_driver)
        return 0;
    int busy = 0;
    if (TlxFailed(m_driver->IsChannelBusy(BoardOf(channel), HardwareOf(channel), &busy))) {
        int error = 0;
        m_driver->GetLastError(&error);
        return 0;
    }
    if (busy || TlxFailed(m_driver->EnableChannel(BoardOf(channel), HardwareOf(channel), 1)))
        return 0;
    // Set only after the driver agreed, so the flag never promises a channel the driver refused
    // here.
    m_enabled[static_cast<std::size_t>(channel)] = 1;
    return 1;
}

int CTLXDAQInterface::DisableChannel(int channel)
{
    if (!HasChannel(channel) || !m_driver)
        return 0;
    m_driver->EnableChannel(BoardOf(channel), HardwareOf(channel), 0);
    // Cleared whatever the driver answers; from here on runs and reads skip the channel.
    m_enabled[static_cast<std::size_t>(channel)] = 0;
    return 1;
}

int CTLXDAQInterface::IsChannelEnabled(int channel)
{
    return HasChannel(channel) && channel < static_cast<int>(m_enabled.size()) ? m_enabled[static_cast<std::size_t>(channel)]
                                                                                : 0;
}

int CTLXDAQInterface::GetEnabledChannelCount()
{
    int n = 0;
    for (int i = 0; i < GetChannelCountConst(); ++i)
        n += IsChannelEnabled(i) ? 1 : 0;
    return n;
}

int CTLXDAQInterface::SetChannelInfo(const CHANNELINFO& record)
{
    const int ch = record.nIndex;
    if (!IsChannelEnabled(ch) || ch >= static_cast<int>(m_channels.size()))
        return 0;
    // The unit's range goes through the hardware (below). The unit keeps no
    // limit on purpose: the limit is the sensor's, checked on the measured
    // data, and a unit's record neither takes nor gives it.
    StoreChannelRecord(m_channels[static_cast<std::size_t>(ch)], record, false, false);
    // A range of 0 means "leave it as it is". The other fields are stored by now, so a refused
    // range returns 0 with those already changed.
    if (record.fInputRange != 0.0f && !SetChannelRange(ch, record.fInputRange))
        return 0;
    return 1;
}

int CTLXDAQInterface::GetChannelInfo(CHANNELINFO& record)
{
    const int ch = record.nIndex;
    if (!IsChannelEnabled(ch) || ch >= static_cast<int>(m_channels.size()))
        return 0;
    // Every field but the limit (see SetChannelInfo).
    GiveChannelRecord(record, m_channels[static_cast<std::size_t>(ch)], false);
    return 1;
}

int CTLXDAQInterface::SetSamplingFrequency(float hz)
{
    if (!(hz > 0.0f) || !m_settings)
        return 0;
    // Rounds up to the next available rate: 44100 gives code 1 (51200) and exactly 25600 gives
    // code 2. Requests above 102400 get 102400, those below 12800 get 12800. The test above also
    // turns away NaN.
    const int code = hz > 51200.0f ? 0 : (hz > 25600.0f ? 1 : (hz > 12800.0f ? 2 : 3));
    int ok = 1;
    for (int i = 0; i < GetChannelCountConst(); ++i)
        if (TlxFailed(m_settings->SetRateCode(BoardOf(i), HardwareOf(i), code)))
            ok = 0;
    return ok;
}

float CTLXDAQInterface::GetSamplingFrequency()
{
    int code = -1;
    // Channel 0 speaks for the unit, as SetSamplingFrequency sends the same code to all channels.
    if (!HasChannel(0) || !m_settings || TlxFailed(m_settings->GetRateCode(BoardOf(0), HardwareOf(0), &code)) || code < 0 ||
        code > 3)
        return kInvalidRange;
    return static_cast<float>(kRates[code]);
}

int CTLXDAQInterface::SetMeasureTime(float seconds)
{
    if (!(seconds > 0.0f) || !m_settings)
        return 0;
    const float fs = GetSamplingFrequency();
    if (!(fs > 0.0f))
        return 0;
    // Rounded up so that the run is not shorter than asked: 0.3333 s at 12800 Hz is 4266.24, hence
    // 4267 samples, and the time kept below is 4267 / 12800, about 0.33336 s.
    const double n = std::ceil(static_cast<double>(fs) * seconds);
    // The driver takes the count as an int, and converting a larger value would be undefined.
    if (n > 2147483647.0)
        return 0;
    const int count = static_cast<int>(n);
    int ok = 1;
    for (int i = 0; i < GetChannelCountConst(); ++i)
        if (TlxFailed(m_settings->SetSampleCount(BoardOf(i), HardwareOf(i), count)))
            ok = 0;
    m_nSampleCount = count;
    m_fUnitMeasureTime = static_cast<float>(count / static_cast<double>(fs));
    return ok;
}

float CTLXDAQInterface::GetMeasureTime()
{
    // The time kept by SetMeasureTime has precedence; only without one is it worked out from the
    // sample count and rate, and then kept as well.
    if (m_fUnitMeasureTime > 0.0f)
        return m_fUnitMeasureTime;
    const float fs = GetSamplingFrequency();
    if (fs > 0.0f) {
        const float t = GetSampleCount() / fs;
        if (t > 0.0f) {
            m_fUnitMeasureTime = t;
            return t;
        }
    }
    return kInvalidRange;
}

int CTLXDAQInterface::ReadChannelData(int channel, float* buffer, int count, int first)
{
    // Only the samples of a run that ended with valid data are read.
    const int acquired = m_nAcquired.load();
    if (!IsDataValid() || !buffer || !IsChannelEnabled(channel) || count > acquired || first >= acquired || first < 0 || count < 0 ||
        first + count > acquired)
        return 0;
    std::lock_guard lock(m_bufferMutex);
    // The acquired count and the buffer length are separate numbers: the buffer was sized before
    // the run, the count came from the driver. The range asked for must fit both.
    if (channel >= static_cast<int>(m_buffers.size()) ||
        first + count > static_cast<int>(m_buffers[static_cast<std::size_t>(channel)].size()))
        return 0;
    const std::vector<float>& samples = m_buffers[static_cast<std::size_t>(channel)];
    const float sensitivity = channel < static_cast<int>(m_channels.size()) ? m_channels[static_cast<std::size_t>(channel)].fSensitivity : 1.0f;
    // Volts become millivolts and are divided by the sensitivity: 0.5 V at a sensitivity of 100
    // gives 5. The buffer keeps raw volts, so a sensitivity changed after the run applies to the
    // next read.
    for (int i = 0; i < count; ++i)
        buffer[i] = samples[static_cast<std::size_t>(first + i)] * 1000.0f / sensitivity;
    return 1;
}

// ---------------------------------------------------------------- triggers

int CTLXDAQInterface::Trigger()
{
    if (!m_driver || TlxFailed(m_driver->SoftwareTrigger()))
        return 0;
    m_nTriggered.store(1);
    return 1;
}

int CTLXDAQInterface::SetHammerTriggerLevel(float level)
{
    if (level == 0.0f)
        return 0;
    const int ch = m_nHammerChannel;
    // The level reaches the hardware only if a hammer channel is already chosen, so
    // SetHammerChannel comes first. Otherwise it is just remembered.
    if (m_settings && HasChannel(ch)) {
        const float sensitivity = ch < static_cast<int>(m_channels.size()) ? m_channels[static_cast<std::size_t>(ch)].fSensitivity : 1.0f;
        m_settings->SetTriggerRole(BoardOf(ch), HardwareOf(ch), 2);
        // The inverse of the scaling in ReadChannelData: a level of 5 at a sensitivity of 100 is
        // sent as 0.5 V.
        m_settings->SetTriggerLevel(BoardOf(ch), HardwareOf(ch), level * sensitivity * 0.001f);
    }
    m_fHammerTriggerLevel = level;
    return 1;
}

int CTLXDAQInterface::SetHammerChannel(int channel)
{
    if (!IsChannelEnabled(channel) || !m_settings)
        return 0;
    // All roles are cleared first, so that a previously chosen channel does not keep its trigger
    // beside the new one.
    for (int i = 0; i < GetChannelCountConst(); ++i)
        m_settings->SetTriggerRole(BoardOf(i), HardwareOf(i), 0);
    if (TlxFailed(m_settings->SetTriggerRole(BoardOf(channel), HardwareOf(channel), 1)))
        return 0;
    m_driver->SetHammerChannel(BoardOf(channel), HardwareOf(channel));
    m_nHammerChannel = channel;
    if (channel < static_cast<int>(m_channels.size()))
        m_channels[static_cast<std::size_t>(channel)].nUnitCode = 8;
    return 1;
}

int CTLXDAQInterface::SetTriggerLevel(float, int mode)
{
    // The level argument is ignored; only the mode is kept.
    m_nTriggerMode = mode;
    return 1;
}

// ---------------------------------------------------------------- runs

void CTLXDAQInterface::JoinWorker()
{
    // A thread that joins itself would deadlock or throw, so a call from the worker passes
    // through.
    if (m_worker.joinable() && m_worker.get_id() != std::this_thread::get_id())
        m_worker.join();
}

void CTLXDAQInterface::AbortWorker()
{
    // The flag is set even when no worker of this unit runs yet: a worker of
    // the multi-unit interface may be about to take the unit.
    m_nAbort.store(1);
    if (m_worker.joinable()) {
        JoinWorker();
        return;
    }
    // Without a thread of its own the unit may still be run by another one through RunWorker, and
    // m_nRunning is then the sole sign of its end. The abort flag stays set on return; PrepareRun
    // clears it.
    while (m_nRunning.load())
        AcqClock().SleepMs(kAbortPollMs);
}

void CTLXDAQInterface::PrepareRun()
{
    // The previous worker must be gone before the buffers are replaced and the flags reset.
    AbortWorker();
    if (m_settings) {
        for (int i = 0; i < GetChannelCountConst(); ++i) {
            // The hammer channel keeps its role and level only in a unit with cascade role 0 or
            // none (-1) and without manual trigger. In the other cases its trigger is cleared like
            // the rest.
            const bool keep = (m_nCascadeRole == 0 || m_nCascadeRole == -1) && !m_nManualTrigger && i == m_nHammerChannel;
            if (keep)
                continue;
            if (!TlxFailed(m_settings->SetTriggerRole(BoardOf(i), HardwareOf(i), 0)))
                m_settings->SetTriggerLevel(BoardOf(i), HardwareOf(i), 0.0f);
        }
    }
    if (m_master) {
        m_master->SetMode(m_nMasterBoard, 0, 1);
        m_master->SetLevel(m_nMasterBoard, 0, m_nManualTrigger ? 0.0f : 10.0f);
    }
    if (m_settings)
        for (int i = 0; i < GetChannelCountConst(); ++i)
            m_settings->SetChannelMode(BoardOf(i), HardwareOf(i), 2);
    if (m_driver)
        m_driver->Prepare();
    {
        std::lock_guard lock(m_bufferMutex);
        m_buffers.clear();
        const int n = GetChannelCountConst();
        const int samples = GetSampleCount();
        // The length is fixed here, so the measure time has to be set before the start. Samples of
        // the previous run are gone from this point.
        if (n > 0 && samples > 0)
            m_buffers.assign(static_cast<std::size_t>(n), std::vector<float>(static_cast<std::size_t>(samples), 0.0f));
    }
    m_nAcquired.store(0);
    // AbortWorker above has set this flag; left set, it would end the new run before it began.
    m_nAbort.store(0);
    m_nDataValid.store(0);
    m_nFinished.store(0);
    m_nTriggered.store(0);
    m_nFinishNow.store(0);
}

// A result of 1 says that the worker was launched, not that the driver has started: that happens
// later on the worker, after the settling time.
int CTLXDAQInterface::Start()
{
    PrepareRun();
    // The owner hears of the start before anything the worker posts: a short
    // run can end before this thread would be back from starting it.
    PostNotify(m_nStartedId);
    try {
        m_worker = std::thread([this] { RunWorker(); });
    } catch (const std::system_error&) {
        // The start it heard of ends at once.
        Stop();
        m_nFinished.store(1);
        return 0;
    }
    return 1;
}

int CTLXDAQInterface::Stop()
{
    // The owner is notified only when the driver accepted the stop. The abort flag is not touched,
    // so a call from outside does not by itself tell the worker to quit.
    if (!m_driver || TlxFailed(m_driver->Stop()))
        return 0;
    m_nStopped.store(1);
    PostNotify(m_nStoppedId);
    return 1;
}

int CTLXDAQInterface::StartDriver() { return m_driver && !TlxFailed(m_driver->Start()) ? 1 : 0; }

bool CTLXDAQInterface::WaitUntilReady()
{
    // Checked again after each poll, because a range change in the meantime moves the start of the
    // settling time.
    while (!WaitedSinceOpen()) {
        // One readiness poll, in slices so that an abort ends the wait at once.
        for (int slept = 0; slept < kReadyPollMs; slept += kCompletionPollMs) {
            if (m_nAbort.load())
                return false;
            AcqClock().SleepMs(kCompletionPollMs);
        }
    }
    // Catches an abort that arrived when no waiting was needed, or during the last slice.
    return !m_nAbort.load();
}

int CTLXDAQInterface::WaitForCompletion()
{
    // The first enabled channel stands for all of them in the polling.
    int watched = -1;
    for (int i = 0; i < GetChannelCountConst() && watched < 0; ++i)
        if (IsChannelEnabled(i))
            watched = i;
    // With no channel enabled there is nothing to wait for or transfer. The 0 makes RunWorker skip
    // both the transfer and the data-ready notification.
    if (watched < 0) {
        m_nDataValid.store(1);
        return 0;
    }
    while (!m_nAbort.load()) {
        int acquired = 0, total = 0, e1 = 0, e2 = 0;
        const bool failed = !m_driver || TlxFailed(m_driver->GetCounts(BoardOf(watched), HardwareOf(watched), &acquired, &total, &e1, &e2));
        // When an early finish is asked for, the count reached is noted here, and TransferData
        // leaves a count that is not 0 alone.
        if (!failed && m_nFinishNow.load() && m_nAcquired.load() == 0)
            m_nAcquired.store(acquired);
        if (failed || acquired >= total) {
            // An abort that came in during the query wins over completion, so the run ends with
            // its data marked invalid.
            if (m_nAbort.load())
                break;
            m_nDataValid.store(1);
            return 1;
        }
        AcqClock().SleepMs(kCompletionPollMs);
    }
    m_nDataValid.store(0);
    return 0;
}

int CTLXDAQInterface::TransferData()
{
    // Held over all channels, so a reader waits for the whole transfer and does not meet a
    // half-filled set.
    std::lock_guard lock(m_bufferMutex);
    int ok = 1;
    for (int ch = 0; ch < GetChannelCountConst(); ++ch) {
        if (!IsChannelEnabled(ch))
            continue;
        int acquired = 0, total = 0, e1 = 0, e2 = 0;
        // The first count that is not 0 becomes the run's count, which ReadChannelData applies as
        // the limit for every channel.
        if (!TlxFailed(m_driver->GetCounts(BoardOf(ch), HardwareOf(ch), &acquired, &total, &e1, &e2)) &&
            m_nAcquired.load() == 0)
            m_nAcquired.store(acquired);
        bool read = false;
        // A failed request is repeated up to kTransferAttempts times, each time with a fresh
        // vector of the acquired length.
        for (int attempt = 0; attempt < kTransferAttempts && !read && acquired >= 0; ++attempt) {
            std::vector<float> data(static_cast<std::size_t>(acquired));
            if (TlxFailed(m_driver->GetData(BoardOf(ch), HardwareOf(ch), data)))
                continue;
            if (ch < static_cast<int>(m_buffers.size())) {
                std::vector<float>& buffer = m_buffers[static_cast<std::size_t>(ch)];
                // Copies no more than the prepared length. With 1000 samples prepared and 1200
                // delivered the last 200 are dropped; with 800 delivered the tail keeps its zeros.
                std::copy_n(data.begin(), std::min(data.size(), buffer.size()), buffer.begin());
            }
            read = true;
        }
        // A channel that could not be read makes the run's data invalid.
        if (!read)
            ok = 0;
    }
    return ok;
}

void CTLXDAQInterface::RunWorker()
{
    m_nRunning.store(1);
    if (WaitUntilReady()) {
        if (!StartDriver()) {
            m_nFinished.store(1);
            m_nRunning.store(0);
            return;
        }
        if (WaitForCompletion()) {
            // A channel that could not be read makes the data invalid; the
            // owner still hears of the end of the run.
            if (!TransferData())
                m_nDataValid.store(0);
            // Posted before Stop, so the owner hears that data are ready before it hears that the
            // run stopped.
            PostNotify(m_nDataReadyId);
        }
    } else {
        m_nDataValid.store(0);
    }
    // Also reached after an abort, even one before the driver was started, so the start the owner
    // heard of is followed by a stop request.
    Stop();
    m_nFinished.store(1);
    // Cleared last: AbortWorker on another thread may be waiting for it and go on to rebuild the
    // buffers or disconnect as soon as it reads 0.
    m_nRunning.store(0);
}
