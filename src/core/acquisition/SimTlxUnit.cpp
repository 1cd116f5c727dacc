/*
 * Simulates acquisition units behind the driver interface: one process-wide system holds the
 * units, and each device object drives the unit it claimed in Connect. Settings sent through a
 * device land in that unit's record, which GetRecord hands out as a copy. No samples are stored:
 * Start notes the clock, the elapsed time gives the number acquired, and GetData generates the
 * signal on request. A measurement goes through Connect, the setters, Prepare and Start, then
 * GetCounts and GetData. Device calls take the system's mutex, and functions ending in Locked
 * expect it to be held already.
 */
#include "core/acquisition/SimTlxUnit.h"

#include <QList>

#include "core/acquisition/AcqClock.h"
#include "core/acquisition/SimRunUp.h"
#include "platform/Settings.h"

#include <algorithm>
#include <cstring>

namespace {

// Each unit shows two boards: board 0 takes the master mode, level and role, board 1 carries the
// channels.
constexpr int kMasterBoard = 0;
constexpr int kUnitBoard = 1;
constexpr int kMaxChannels = 16;

// Writes text at offset at and fills the rest of the room with zeros. Longer text is cut, text
// that fills the room gets no terminator, and nothing is written past the end of the block.
void PutText(std::vector<std::uint8_t>& block, std::size_t at, const QByteArray& text, std::size_t room)
{
    for (std::size_t i = 0; i < room && at + i < block.size(); ++i)
        block[at + i] = i < static_cast<std::size_t>(text.size()) ? static_cast<std::uint8_t>(text[static_cast<qsizetype>(i)]) : 0;
}

} // namespace

// ---------------------------------------------------------------- system

CSimTlxSystem& CSimTlxSystem::Instance()
{
    // Never destroyed: driver objects of the process-wide interface are
    // deleted while static objects are destroyed at exit.
    static auto* system = new CSimTlxSystem;
    return *system;
}

CSimTlxSystem::CSimTlxSystem()
{
    // LoadSettings returns early when there is no settings key, so the defaults have to be in
    // place first. This call needs no lock, since no other thread can reach the object during
    // construction.
    ConfigureLocked(CSimTlxSetup());
    LoadSettings();
}

void CSimTlxSystem::Configure(const CSimTlxSetup& setup)
{
    std::lock_guard lock(m_mutex);
    ConfigureLocked(setup);
}

// Rebuilds the units from scratch, so owners, records, running measurements and the log are all
// dropped.
void CSimTlxSystem::ConfigureLocked(const CSimTlxSetup& setup)
{
    m_setup = setup;
    m_units.clear();
    for (const CSimUnitSetup& s : m_setup.units) {
        Unit u;
        u.setup = s;
        // Clamped before the vectors are sized: AcquiredLocked reads rateCode[0], so one channel
        // is the least, and HardwareChannel has numbers for 16 at most.
        u.setup.channels = std::clamp(s.channels, 1, kMaxChannels);
        const std::size_t n = static_cast<std::size_t>(u.setup.channels);
        // Rate code 2 is 25600 Hz. Sample counts start at 0, so a channel acquires nothing until
        // SetSampleCount is called.
        u.record.rateCode.assign(n, 2);
        u.record.rangeCode.assign(n, kPowerOnRangeCode);
        u.record.sampleCount.assign(n, 0);
        u.record.channelMode.assign(n, 0);
        u.record.triggerRole.assign(n, 0);
        u.record.enabled.assign(n, 0);
        u.record.triggerLevel.assign(n, 0.0f);
        m_units.push_back(std::move(u));
    }
    m_log.clear();
    // Devices remember the generation they connected in. Raising it makes UnitLocked refuse their
    // old index, which might now name a different unit.
    ++m_generation;
}

void CSimTlxSystem::LoadSettings()
{
    auto key = SettingsBackend().OpenKey(QStringLiteral("Software\\%1\\%2\\TLX").arg(QLatin1String(kRegistryKey), AppName()));
    if (!key)
        return;
    CSimTlxSetup setup;
    const int units = std::clamp(key->ReadDWord(QStringLiteral("SimUnits")).value_or(1), 0, 64);
    const int channels = key->ReadDWord(QStringLiteral("SimChannels")).value_or(16);
    setup.startRpm = key->ReadDWord(QStringLiteral("SimStartRpm")).value_or(800);
    setup.endRpm = key->ReadDWord(QStringLiteral("SimEndRpm")).value_or(6500);
    const int faults = key->ReadDWord(QStringLiteral("SimFaults")).value_or(0);
    const int faultUnit = key->ReadDWord(QStringLiteral("SimFaultUnit")).value_or(-1);
    const int missing = key->ReadDWord(QStringLiteral("SimMissingChannel")).value_or(-1);
    setup.units.assign(static_cast<std::size_t>(units), CSimUnitSetup());
    for (int i = 0; i < units; ++i) {
        CSimUnitSetup& u = setup.units[static_cast<std::size_t>(i)];
        // Passed on as read; ConfigureLocked limits it to 1 to 16.
        u.channels = channels;
        // A negative SimFaultUnit, the default, gives the faults to every unit; otherwise only the
        // unit with that index gets them.
        if (faultUnit < 0 || faultUnit == i) {
            // SimFaults is a sum of bits: 10 (2 + 8) makes Start fail and changes the board name,
            // and leaves the other faults off.
            u.failConnect = (faults & 1) != 0;
            u.failStart = (faults & 2) != 0;
            u.failTransfer = (faults & 4) != 0;
            u.wrongBoardName = (faults & 8) != 0;
            u.needsCheck = (faults & 16) != 0;
            u.missingChannel = missing;
        }
    }
    Configure(setup);
}

CSimTlxSetup CSimTlxSystem::Setup() const
{
    std::lock_guard lock(m_mutex);
    return m_setup;
}

// Changes the faults of a unit while devices stay connected, as the generation is not raised. The
// serials are replaced along with the faults, but the channel count is kept because the record's
// vectors were sized by it.
bool CSimTlxSystem::SetUnitFaults(int unit, const CSimUnitSetup& faults)
{
    std::lock_guard lock(m_mutex);
    if (unit < 0 || unit >= static_cast<int>(m_units.size()))
        return false;
    CSimUnitSetup& s = m_units[static_cast<std::size_t>(unit)].setup;
    const int channels = s.channels;
    s = faults;
    s.channels = channels;
    // Setup() answers from m_setup, so the change has to go into both copies.
    m_setup.units[static_cast<std::size_t>(unit)] = s;
    return true;
}

int CSimTlxSystem::UnitCount() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_units.size());
}

// Returns a copy, so the caller can read it after the lock is released. An unknown unit gives a
// default record.
CSimTlxSystem::Record CSimTlxSystem::GetRecord(int unit) const
{
    std::lock_guard lock(m_mutex);
    if (unit < 0 || unit >= static_cast<int>(m_units.size()))
        return Record();
    return m_units[static_cast<std::size_t>(unit)].record;
}

QStringList CSimTlxSystem::Log() const
{
    std::lock_guard lock(m_mutex);
    return m_log;
}

void CSimTlxSystem::ClearLog()
{
    std::lock_guard lock(m_mutex);
    m_log.clear();
}

// Channels 0 to 7 map to 128 to 135 and channels 8 to 15 to 192 to 199, so channel 9 is 193.
// UnitChannel is the exact inverse, and both answer -1 outside these ranges.
int CSimTlxSystem::HardwareChannel(int unitChannel)
{
    if (unitChannel < 0 || unitChannel >= kMaxChannels)
        return -1;
    return unitChannel < 8 ? 128 + unitChannel : 192 + unitChannel - 8;
}

int CSimTlxSystem::UnitChannel(int hardwareChannel)
{
    if (hardwareChannel >= 128 && hardwareChannel < 136)
        return hardwareChannel - 128;
    if (hardwareChannel >= 192 && hardwareChannel < 200)
        return hardwareChannel - 192 + 8;
    return -1;
}

// One configured serial covers eight channels: channel 9 belongs to module 1. Takes no lock
// although it reads m_units; the device methods reach it through Serial and ChannelNumber with the
// mutex held.
QByteArray CSimTlxSystem::ModuleSerial(int unit, int unitChannel) const
{
    const int module = unitChannel / 8;
    if (unit >= 0 && unit < static_cast<int>(m_units.size()) && module >= 0 && module < 2)
        return m_units[static_cast<std::size_t>(unit)].setup.serials[module];
    return QByteArray();
}

// A configured serial wins. Otherwise one is made up that differs between units and between groups
// of kUnitChannels channels: the first group of unit 0 gets 10101, that of unit 1 gets 10201.
QByteArray CSimTlxSystem::Serial(int unit, int unitChannel) const
{
    const QByteArray given = ModuleSerial(unit, unitChannel);
    if (!given.isEmpty())
        return given;
    return QByteArray::number(10000 + 100 * (unit + 1) + unitChannel / kUnitChannels + 1);
}

// Counts from 1 within the group that shares a serial, so the grouping must match Serial: with a
// configured serial, channel 9 is number 2 of its module.
int CSimTlxSystem::ChannelNumber(int unit, int unitChannel) const
{
    if (!ModuleSerial(unit, unitChannel).isEmpty())
        return unitChannel % 8 + 1;
    return unitChannel % kUnitChannels + 1;
}

double CSimTlxSystem::RateOf(int code)
{
    static constexpr double rates[4] = {102400.0, 51200.0, 25600.0, 12800.0};
    return code >= 0 && code < 4 ? rates[code] : 0.0;
}

double CSimTlxSystem::RangeOf(int code)
{
    static constexpr double ranges[3] = {0.1, 1.0, 10.0};
    return code >= 0 && code < 3 ? ranges[code] : 0.0;
}

// The range code selects a gain and full scale is its inverse: code 0 has gain 0.1 and takes 10 V,
// code 2 has gain 10 and takes 0.1 V.
double CSimTlxSystem::FullScaleOf(int code)
{
    const double gain = RangeOf(code);
    return gain > 0.0 ? 1.0 / gain : 0.0;
}

// Derives the samples acquired so far from the clock: 1500 ms at 25600 Hz give 38400, limited to
// the channel's sample count. A stopped unit answers with the number frozen by Stop.
std::int64_t CSimTlxSystem::AcquiredLocked(const Unit& u, int unitChannel) const
{
    const std::int64_t total = u.record.sampleCount[static_cast<std::size_t>(unitChannel)];
    if (!u.started)
        return std::min(u.frozenAcquired, total);
    // Channel 0's rate times the whole unit, whatever codes the other channels hold.
    const double fs = RateOf(u.record.rateCode[0]);
    const std::int64_t elapsed = AcqClock().NowMs() - u.record.startTimeMs;
    const std::int64_t acquired = static_cast<std::int64_t>(static_cast<double>(elapsed) * fs / 1000.0);
    return std::clamp<std::int64_t>(acquired, 0, total);
}

// ---------------------------------------------------------------- device

CSimTlxDevice::~CSimTlxDevice() { Disconnect(); }

int CSimTlxDevice::UnitIndex() const
{
    std::lock_guard lock(m_system.m_mutex);
    return UnitLocked() ? m_unit : -1;
}

// The device's unit, or null when it has none, when the system was configured again since Connect,
// or when the unit belongs to another device. The index is checked before it is used. The pointer
// is only good while the mutex is held, because Configure rebuilds the vector.
CSimTlxSystem::Unit* CSimTlxDevice::UnitLocked() const
{
    if (m_unit < 0 || m_generation != m_system.m_generation || m_unit >= static_cast<int>(m_system.m_units.size()))
        return nullptr;
    CSimTlxSystem::Unit& u = m_system.m_units[static_cast<std::size_t>(m_unit)];
    return u.owner == this ? &u : nullptr;
}

// Translates a hardware channel into an index for the record's vectors, or -1 without a unit, on a
// board other than 1, or beyond the unit's channel count. A result of 0 or more also proves that
// UnitLocked is not null, which the callers rely on when they dereference it.
int CSimTlxDevice::ChannelLocked(int board, int hardwareChannel) const
{
    const CSimTlxSystem::Unit* u = UnitLocked();
    if (!u || board != kUnitBoard)
        return -1;
    const int ch = CSimTlxSystem::UnitChannel(hardwareChannel);
    return ch >= 0 && ch < u->setup.channels ? ch : -1;
}

// Claims the first unit without an owner; the arguments play no part. A device that already holds
// a unit keeps it and succeeds.
TLXRESULT CSimTlxDevice::Connect(int, int)
{
    std::lock_guard lock(m_system.m_mutex);
    if (UnitLocked())
        return TLX_OK;
    for (std::size_t i = 0; i < m_system.m_units.size(); ++i) {
        CSimTlxSystem::Unit& u = m_system.m_units[i];
        if (u.owner)
            continue;
        // The search ends here instead of going on to the next unit: if unit 1 is set to fail, the
        // first device gets unit 0 and the second gets an error.
        if (u.setup.failConnect) {
            m_lastError = 0x101;
            return TLX_FAIL;
        }
        u.owner = this;
        u.record.connected = true;
        u.record.boardReads = 0;
        ++u.record.connects;
        m_unit = static_cast<int>(i);
        m_generation = m_system.m_generation;
        m_address = QStringLiteral("192.168.10.%1").arg(100 + m_unit);
        return TLX_OK;
    }
    m_lastError = 0x102;
    return TLX_FAIL;
}

// Gives the unit back for another Connect and ends a running measurement. The record stays
// readable. Succeeds without a unit too, so the destructor can call it in any state.
TLXRESULT CSimTlxDevice::Disconnect()
{
    std::lock_guard lock(m_system.m_mutex);
    CSimTlxSystem::Unit* u = UnitLocked();
    if (u) {
        u->owner = nullptr;
        u->started = false;
        u->armed = false;
        u->record.connected = false;
    }
    m_unit = -1;
    return TLX_OK;
}

TLXRESULT CSimTlxDevice::GetState(int* state)
{
    std::lock_guard lock(m_system.m_mutex);
    if (state)
        *state = UnitLocked() ? 1 : 0;
    return TLX_OK;
}

// Only Connect, Start and IsChannelBusy set an error code, and success does not clear it, so the
// value may stem from an earlier call.
TLXRESULT CSimTlxDevice::GetLastError(int* error)
{
    std::lock_guard lock(m_system.m_mutex);
    if (error)
        *error = m_lastError;
    return TLX_OK;
}

// Leaves settings and a running measurement alone; restarting the board reads brings back the
// normal name in GetBoardInformation.
TLXRESULT CSimTlxDevice::Reinitialize()
{
    std::lock_guard lock(m_system.m_mutex);
    CSimTlxSystem::Unit* u = UnitLocked();
    if (!u)
        return TLX_FAIL;
    ++u->record.reinitialisations;
    u->record.boardReads = 0;
    return TLX_OK;
}

// Arms the unit for one Start and ends a running measurement. With the frozen number cleared,
// GetCounts reports 0 acquired until Start.
TLXRESULT CSimTlxDevice::Prepare()
{
    std::lock_guard lock(m_system.m_mutex);
    CSimTlxSystem::Unit* u = UnitLocked();
    if (!u)
        return TLX_FAIL;
    u->armed = true;
    u->started = false;
    u->frozenAcquired = 0;
    ++u->record.prepares;
    return TLX_OK;
}

TLXRESULT CSimTlxDevice::Start()
{
    std::lock_guard lock(m_system.m_mutex);
    CSimTlxSystem::Unit* u = UnitLocked();
    if (!u || !u->armed || u->setup.failStart) {
        m_lastError = 0x201;
        return TLX_FAIL;
    }
    // Start uses up the arming, so each further Start needs its own Prepare.
    u->armed = false;
    u->started = true;
    u->record.startTimeMs = AcqClock().NowMs();
    ++u->record.starts;
    m_system.m_log.append(QStringLiteral("u%1 start").arg(m_unit));
    return TLX_OK;
}

TLXRESULT CSimTlxDevice::Stop()
{
    std::lock_guard lock(m_system.m_mutex);
    CSimTlxSystem::Unit* u = UnitLocked();
    if (!u)
        return TLX_FAIL;
    if (u->started) {
        // Must run before started is cleared: after that, AcquiredLocked would return the old
        // frozen number instead of the one reached now.
        u->frozenAcquired = m_system.AcquiredLocked(*u, 0);
        u->started = false;
    }
    ++u->record.stops;
    return TLX_OK;
}

// Only counted; it neither starts a measurement nor changes the samples.
TLXRESULT CSimTlxDevice::SoftwareTrigger()
{
    std::lock_guard lock(m_system.m_mutex);
    CSimTlxSystem::Unit* u = UnitLocked();
    if (!u)
        return TLX_FAIL;
    ++u->record.softwareTriggers;
    return TLX_OK;
}

// Kept in the record only: GetCounts and GetData answer for a disabled channel as well.
TLXRESULT CSimTlxDevice::EnableChannel(int board, int channel, int enable)
{
    std::lock_guard lock(m_system.m_mutex);
    const int ch = ChannelLocked(board, channel);
    if (ch < 0)
        return TLX_FAIL;
    UnitLocked()->record.enabled[static_cast<std::size_t>(ch)] = enable ? 1 : 0;
    return TLX_OK;
}

// Fills the caller's buffer, whose size sets how many samples are wanted. May be called during a
// measurement and then delivers what has been acquired so far.
TLXRESULT CSimTlxDevice::GetData(int board, int channel, std::vector<float>& data)
{
    std::lock_guard lock(m_system.m_mutex);
    const int ch = ChannelLocked(board, channel);
    CSimTlxSystem::Unit* u = UnitLocked();
    // The channel test comes first because u is null when there is no unit.
    if (ch < 0 || u->setup.failTransfer || ch == u->setup.missingChannel)
        return TLX_FAIL;
    const std::size_t c = static_cast<std::size_t>(ch);
    const int total = u->record.sampleCount[c];
    const int acquired = static_cast<int>(m_system.AcquiredLocked(*u, ch));
    // The sweep spans the full sample count, not the part acquired, so an early read shows the
    // beginning of the run-up and not a compressed whole one.
    const CSimRunUp run(CSimTlxSystem::RateOf(u->record.rateCode[0]), total, m_system.m_setup.startRpm,
                        m_system.m_setup.endRpm);
    const bool tacho = m_unit == m_system.m_setup.tachoUnit && ch == m_system.m_setup.tachoChannel;
    const int n = std::min(static_cast<int>(data.size()), acquired);
    // Samples not yet acquired, or beyond the run, read as 0.
    std::fill(data.begin(), data.end(), 0.0f);
    // The signal is clipped at the full scale of the channel's range: the 5 V tacho pulse passes
    // at code 0 (10 V) but is cut to 1 V at code 1.
    run.Generate(CSimRunUp::ChannelFor(m_unit, ch, u->setup.channels, tacho), data.data(), n,
                 static_cast<float>(CSimTlxSystem::FullScaleOf(u->record.rangeCode[c])));
    return TLX_OK;
}

// Each output may be null and is then skipped. A channel set as missing still gets its counts
// here, while GetData fails for it.
TLXRESULT CSimTlxDevice::GetCounts(int board, int channel, int* acquired, int* total, int* extra1, int* extra2)
{
    std::lock_guard lock(m_system.m_mutex);
    const int ch = ChannelLocked(board, channel);
    if (ch < 0)
        return TLX_FAIL;
    const CSimTlxSystem::Unit* u = UnitLocked();
    if (acquired)
        *acquired = static_cast<int>(m_system.AcquiredLocked(*u, ch));
    if (total)
        *total = u->record.sampleCount[static_cast<std::size_t>(ch)];
    if (extra1)
        *extra1 = 0;
    if (extra2)
        *extra2 = 0;
    return TLX_OK;
}

// A position without a channel succeeds with kind 0, so callers can probe for modules; failure
// means no unit or no output pointer.
TLXRESULT CSimTlxDevice::GetModuleKind(int board, int channel, std::uint32_t* kind)
{
    std::lock_guard lock(m_system.m_mutex);
    const CSimTlxSystem::Unit* u = UnitLocked();
    if (!u || !kind)
        return TLX_FAIL;
    *kind = 0;
    if (board == kUnitBoard && ChannelLocked(board, channel) >= 0)
        *kind = kTlxModuleGX53;
    return TLX_OK;
}

TLXRESULT CSimTlxDevice::GetBoardKind(int board, std::uint32_t* kind)
{
    std::lock_guard lock(m_system.m_mutex);
    if (!UnitLocked() || !kind || board < 0 || board > 1)
        return TLX_FAIL;
    *kind = board == kMasterBoard ? kTlxBoardMaster : kTlxBoardUnit;
    return TLX_OK;
}

TLXRESULT CSimTlxDevice::GetBoardCount(int* count)
{
    std::lock_guard lock(m_system.m_mutex);
    if (!UnitLocked() || !count)
        return TLX_FAIL;
    *count = 2;
    return TLX_OK;
}

// Fills a block with three texts of up to eight bytes, at offsets 8, 16 and 24; the remaining
// bytes are zero.
TLXRESULT CSimTlxDevice::GetBoardInformation(int board, std::vector<std::uint8_t>& block)
{
    std::lock_guard lock(m_system.m_mutex);
    CSimTlxSystem::Unit* u = UnitLocked();
    if (!u || board < 0 || board > 1)
        return TLX_FAIL;
    std::fill(block.begin(), block.end(), 0);
    PutText(block, 8, "TLX", 8);
    if (board == kMasterBoard) {
        PutText(block, 16, "QTB4-M", 8);
        PutText(block, 24, "1.0", 8);
        return TLX_OK;
    }
    // Takes the value before the increment, so the first read is number 0. Reads of the master
    // board are not counted.
    const int reads = u->record.boardReads++;
    QByteArray name = QByteArray("K27-") + QByteArray::number(m_unit + 1).rightJustified(2, '0');
    // Opening reads the board once for the board and once per measuring
    // unit found; a board exchanged after that answers with another name.
    QList<QByteArray> serials;
    // Counts the distinct serials, one for each measuring unit.
    for (int ch = 0; ch < u->setup.channels; ++ch)
        if (!serials.contains(m_system.Serial(m_unit, ch)))
            serials.append(m_system.Serial(m_unit, ch));
    // With two serials, reads 0 to 2 give the normal name and the fourth read is the first to
    // differ: unit 0 changes from K27-01 to K27-X1.
    if (u->setup.wrongBoardName && reads > serials.size())
        name = QByteArray("K27-X") + QByteArray::number(m_unit + 1);
    PutText(block, 16, name, 8);
    PutText(block, 24, "2.1", 8);
    return TLX_OK;
}

// Stores the unit channel index, not the hardware number passed in.
TLXRESULT CSimTlxDevice::SetHammerChannel(int board, int channel)
{
    std::lock_guard lock(m_system.m_mutex);
    const int ch = ChannelLocked(board, channel);
    if (ch < 0)
        return TLX_FAIL;
    UnitLocked()->record.hammerChannel = ch;
    return TLX_OK;
}

// A missing channel reports no bits at all, even when the unit-check fault is set.
TLXRESULT CSimTlxDevice::GetChannelStatus(int board, int channel, std::uint32_t* bits)
{
    std::lock_guard lock(m_system.m_mutex);
    const int ch = ChannelLocked(board, channel);
    if (ch < 0 || !bits)
        return TLX_FAIL;
    // A healthy channel; the unit-check bit only when a fault asks for it.
    const CSimUnitSetup& setup = UnitLocked()->setup;
    *bits = ch == setup.missingChannel ? 0u : (0x200000u | 0x8000u | (setup.needsCheck ? 0x10000000u : 0u));
    return TLX_OK;
}

// A missing or unmapped channel is a successful answer of 0 here, where most other channel calls
// would fail.
TLXRESULT CSimTlxDevice::IsChannelPresent(int board, int channel, int* present)
{
    std::lock_guard lock(m_system.m_mutex);
    if (!UnitLocked() || !present)
        return TLX_FAIL;
    const int ch = ChannelLocked(board, channel);
    *present = ch >= 0 && ch != UnitLocked()->setup.missingChannel ? 1 : 0;
    return TLX_OK;
}

// No channel is ever busy, since the setters take effect at once.
TLXRESULT CSimTlxDevice::IsChannelBusy(int board, int channel, int* busy)
{
    std::lock_guard lock(m_system.m_mutex);
    if (ChannelLocked(board, channel) < 0 || !busy) {
        m_lastError = 0x301;
        return TLX_FAIL;
    }
    *busy = 0;
    return TLX_OK;
}

TLXRESULT CSimTlxDevice::GetAddress(QString* address)
{
    std::lock_guard lock(m_system.m_mutex);
    if (address)
        *address = m_address;
    return TLX_OK;
}

// Needs no unit, but a later Connect that claims one replaces the address.
TLXRESULT CSimTlxDevice::SetAddress(const QString& address)
{
    std::lock_guard lock(m_system.m_mutex);
    m_address = address;
    return TLX_OK;
}

// Accepted on the master board only, with the channel ignored; SetLevel and SetRole follow the
// same rule.
TLXRESULT CSimTlxDevice::SetMode(int board, int, int mode)
{
    std::lock_guard lock(m_system.m_mutex);
    CSimTlxSystem::Unit* u = UnitLocked();
    if (!u || board != kMasterBoard)
        return TLX_FAIL;
    u->record.masterMode = mode;
    return TLX_OK;
}

TLXRESULT CSimTlxDevice::SetLevel(int board, int, float level)
{
    std::lock_guard lock(m_system.m_mutex);
    CSimTlxSystem::Unit* u = UnitLocked();
    if (!u || board != kMasterBoard)
        return TLX_FAIL;
    u->record.masterLevel = level;
    return TLX_OK;
}

// The role is recorded but does not influence when a measurement starts or what it delivers.
TLXRESULT CSimTlxDevice::SetTriggerRole(int board, int channel, int role)
{
    std::lock_guard lock(m_system.m_mutex);
    const int ch = ChannelLocked(board, channel);
    if (ch < 0 || role < 0 || role > 2)
        return TLX_FAIL;
    UnitLocked()->record.triggerRole[static_cast<std::size_t>(ch)] = role;
    return TLX_OK;
}

TLXRESULT CSimTlxDevice::SetSampleCount(int board, int channel, int count)
{
    std::lock_guard lock(m_system.m_mutex);
    const int ch = ChannelLocked(board, channel);
    // A negative count would give std::clamp in AcquiredLocked an upper bound below its lower one,
    // which is undefined.
    if (ch < 0 || count < 0)
        return TLX_FAIL;
    UnitLocked()->record.sampleCount[static_cast<std::size_t>(ch)] = count;
    return TLX_OK;
}

TLXRESULT CSimTlxDevice::SetChannelMode(int board, int channel, int mode)
{
    std::lock_guard lock(m_system.m_mutex);
    const int ch = ChannelLocked(board, channel);
    if (ch < 0)
        return TLX_FAIL;
    UnitLocked()->record.channelMode[static_cast<std::size_t>(ch)] = mode;
    return TLX_OK;
}

TLXRESULT CSimTlxDevice::SetRateCode(int board, int channel, int code)
{
    std::lock_guard lock(m_system.m_mutex);
    const int ch = ChannelLocked(board, channel);
    // Keeps stored codes within RateOf's table; any other code would mean a rate of 0.
    if (ch < 0 || code < 0 || code > 3)
        return TLX_FAIL;
    CSimTlxSystem::Unit* u = UnitLocked();
    u->record.rateCode[static_cast<std::size_t>(ch)] = code;
    // Keeps each accepted code in the order sent, repeats included, while rateCode holds only the
    // latest for each channel.
    u->record.sentRateCodes.push_back(code);
    return TLX_OK;
}

TLXRESULT CSimTlxDevice::GetRateCode(int board, int channel, int* code)
{
    std::lock_guard lock(m_system.m_mutex);
    const int ch = ChannelLocked(board, channel);
    if (ch < 0 || !code)
        return TLX_FAIL;
    *code = UnitLocked()->record.rateCode[static_cast<std::size_t>(ch)];
    return TLX_OK;
}

TLXRESULT CSimTlxDevice::SetTriggerLevel(int board, int channel, float volts)
{
    std::lock_guard lock(m_system.m_mutex);
    const int ch = ChannelLocked(board, channel);
    if (ch < 0)
        return TLX_FAIL;
    UnitLocked()->record.triggerLevel[static_cast<std::size_t>(ch)] = volts;
    return TLX_OK;
}

TLXRESULT CSimTlxDevice::SetRangeCode(int board, int channel, int code)
{
    std::lock_guard lock(m_system.m_mutex);
    const int ch = ChannelLocked(board, channel);
    // A code outside the table would have a full scale of 0, and GetData would clip every sample
    // to 0.
    if (ch < 0 || code < 0 || code > 2)
        return TLX_FAIL;
    CSimTlxSystem::Unit* u = UnitLocked();
    u->record.rangeCode[static_cast<std::size_t>(ch)] = code;
    u->record.sentRangeCodes.emplace_back(ch, code);
    return TLX_OK;
}

TLXRESULT CSimTlxDevice::GetRangeCode(int board, int channel, int* code)
{
    std::lock_guard lock(m_system.m_mutex);
    const int ch = ChannelLocked(board, channel);
    if (ch < 0 || !code)
        return TLX_FAIL;
    *code = UnitLocked()->record.rangeCode[static_cast<std::size_t>(ch)];
    return TLX_OK;
}

// Describes one channel in fixed places: byte 3 a code, 4 to 8 the serial, 9 the channel number,
// 10 to 13 the type. Other bytes are zero, and fields beyond a shorter block are left out.
TLXRESULT CSimTlxDevice::GetChannelInformation(int board, int channel, std::vector<std::uint8_t>& block)
{
    std::lock_guard lock(m_system.m_mutex);
    const int ch = ChannelLocked(board, channel);
    if (ch < 0)
        return TLX_FAIL;
    std::fill(block.begin(), block.end(), 0);
    // Exactly five bytes, cut or padded with zeros, because the channel number follows directly
    // without a terminator.
    const QByteArray serial = m_system.Serial(m_unit, ch).leftJustified(5, '\0', true);
    if (block.size() > 3)
        block[3] = 0x11;  // the module's own unit code
    PutText(block, 4, serial, 5);
    if (block.size() > 9)
        block[9] = static_cast<std::uint8_t>(m_system.ChannelNumber(m_unit, ch));
    PutText(block, 10, "GX53", 4);
    return TLX_OK;
}

TLXRESULT CSimTlxDevice::SetRole(int board, int, int role)
{
    std::lock_guard lock(m_system.m_mutex);
    CSimTlxSystem::Unit* u = UnitLocked();
    if (!u || board != kMasterBoard || role < 0 || role > 2)
        return TLX_FAIL;
    u->record.cascadeRole = role;
    // Role, commit and start entries of all units go into one log, so it shows the order of these
    // commands across units.
    m_system.m_log.append(QStringLiteral("u%1 role %2").arg(m_unit).arg(role));
    return TLX_OK;
}

TLXRESULT CSimTlxDevice::Commit()
{
    std::lock_guard lock(m_system.m_mutex);
    CSimTlxSystem::Unit* u = UnitLocked();
    if (!u)
        return TLX_FAIL;
    ++u->record.commits;
    m_system.m_log.append(QStringLiteral("u%1 commit").arg(m_unit));
    return TLX_OK;
}

// ---------------------------------------------------------------- driver

std::unique_ptr<ITlxMainDevice> CreateTlxDriver()
{
    // Each driver object is separate but shares the one system; which unit it drives is settled in
    // Connect.
    return std::make_unique<CSimTlxDevice>(CSimTlxSystem::Instance());
}
