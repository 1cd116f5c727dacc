/*
 * Holds the settings and the channel table that concrete acquisition interfaces build on. Channel
 * state lives in two parallel vectors, m_enabled and m_channels, indexed by channel number; a
 * channel must be enabled before SetChannelInfo or GetChannelInfo will touch its record. Two
 * helpers decide which fields cross between a caller's record and the table. CDaqChannelManager
 * sits on top and does the enabling and writing in the order this needs. Nothing here samples: the
 * base versions of starting, stopping and reading just return 0.
 */
#include "core/acquisition/DAQInterface.h"
#include "core/acquisition/ChannelRecordCopy.h"

#include "core/acquisition/NoiseGenerator.h"
#include "platform/Messages.h"

#include <cmath>

CBaseDAQInterface::CBaseDAQInterface()
{
    // The qualified name spells out that the base count of 16 is used: during construction a
    // derived override is not yet in force, so both vectors start with 16 entries.
    const int n = CBaseDAQInterface::GetChannelCount();
    m_enabled.assign(static_cast<std::size_t>(n), 0);
    m_channels.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        m_channels.push_back(CHANNELINFO::NewChannel(i));
}

CBaseDAQInterface::~CBaseDAQInterface() = default;

void CBaseDAQInterface::PostNotify(UINT id)
{
    // The pointer is loaded once, so the test and the post use the same value even if
    // DetachNotifyWindow runs in between.
    if (QObject* window = m_pNotifyWindow.load())
        PostMessage(window, id, reinterpret_cast<WPARAM>(this), 0);
}

bool CBaseDAQInterface::IsUsableChannel(int channel)
{
    return channel >= 0 && channel < GetChannelCount() && IsChannelEnabled(channel);
}

int CBaseDAQInterface::SetChannelRange(int channel, double volts)
{
    // A range can be set on a disabled channel, although GetChannelRange does not give it back
    // until the channel is enabled.
    if (channel < 0 || channel >= static_cast<int>(m_channels.size()))
        return 0;
    m_channels[static_cast<std::size_t>(channel)].fInputRange = static_cast<float>(volts);
    return 1;
}

int CBaseDAQInterface::SetChannelRanges(const CHANNELINFO* records, int count)
{
    // Stops at the first bad index, with the earlier ranges already stored; null records give 1
    // and change nothing.
    for (int i = 0; records && i < count; ++i)
        if (!SetChannelRange(records[i].nIndex, records[i].fInputRange))
            return 0;
    return 1;
}

int CBaseDAQInterface::SetAllChannelRanges(double volts)
{
    for (CHANNELINFO& c : m_channels)
        c.fInputRange = static_cast<float>(volts);
    return 1;
}

float CBaseDAQInterface::GetChannelRange(int channel)
{
    if (!IsChannelEnabled(channel) || channel >= static_cast<int>(m_channels.size()))
        return kInvalidRange;
    return m_channels[static_cast<std::size_t>(channel)].fInputRange;
}

int CBaseDAQInterface::IsAnyChannelFlagged()
{
    for (const CHANNELINFO& c : m_channels)
        if (c.nFlag == 1)
            return 1;
    return 0;
}

int CBaseDAQInterface::SetNotify(QObject* window, UINT startedId, UINT stoppedId, UINT dataReadyId)
{
    m_pNotifyWindow.store(window);
    m_nStartedId = startedId;
    m_nStoppedId = stoppedId;
    m_nDataReadyId = dataReadyId;
    return 1;
}

int CBaseDAQInterface::EnableChannel(int channel)
{
    // A derived class may report more channels than m_enabled holds, hence the second upper bound.
    // Enabling a channel that is already on gives 0, not 1.
    if (channel < 0 || channel >= GetChannelCount() || channel >= static_cast<int>(m_enabled.size()) ||
        m_enabled[static_cast<std::size_t>(channel)])
        return 0;
    m_enabled[static_cast<std::size_t>(channel)] = 1;
    return 1;
}

int CBaseDAQInterface::DisableChannel(int channel)
{
    if (channel < 0 || channel >= GetChannelCount() || channel >= static_cast<int>(m_enabled.size()) ||
        !m_enabled[static_cast<std::size_t>(channel)])
        return 0;
    m_enabled[static_cast<std::size_t>(channel)] = 0;
    return 1;
}

int CBaseDAQInterface::IsChannelEnabled(int channel)
{
    if (channel < 0 || channel >= GetChannelCount() || channel >= static_cast<int>(m_enabled.size()))
        return 0;
    return m_enabled[static_cast<std::size_t>(channel)];
}

int CBaseDAQInterface::GetEnabledChannelCount()
{
    int n = 0;
    for (int i = 0; i < GetChannelCount(); ++i)
        n += IsChannelEnabled(i) ? 1 : 0;
    return n;
}

void StoreChannelRecord(CHANNELINFO& stored, const CHANNELINFO& record, bool withRange, bool withLimit)
{
    stored.nIndex = record.nIndex;
    stored.strName = record.strName;
    stored.strText = record.strText;
    stored.nUnitCode = record.nUnitCode;
    stored.nGFlag = record.nGFlag;
    stored.nFlag = record.nFlag;
    stored.nMode = record.nMode;
    // Zero means "not given" from here on, so a partly filled record cannot wipe a stored scale;
    // the fields above are overwritten even when empty.
    if (record.fSensitivity != 0.0f)
        stored.fSensitivity = record.fSensitivity;
    if (record.fSecondScale != 0.0f)
        stored.fSecondScale = record.fSecondScale;
    if (withRange && record.fInputRange != 0.0f)
        stored.fInputRange = record.fInputRange;
    if (withLimit && record.fLimit != 0.0f)
        stored.fLimit = record.fLimit;
}

void GiveChannelRecord(CHANNELINFO& record, const CHANNELINFO& stored, bool withLimit)
{
    record.strName = stored.strName;
    record.strText = stored.strText;
    record.nUnitCode = stored.nUnitCode;
    record.fSensitivity = stored.fSensitivity;
    record.nGFlag = stored.nGFlag;
    record.fSecondScale = stored.fSecondScale;
    record.nFlag = stored.nFlag;
    record.nMode = stored.nMode;
    record.fInputRange = stored.fInputRange;
    if (withLimit)
        record.fLimit = stored.fLimit;
}

int CBaseDAQInterface::SetChannelInfo(const CHANNELINFO& record)
{
    // An index equal to the channel count names no channel.
    if (record.nIndex < 0 || record.nIndex >= GetChannelCount() || record.nIndex >= static_cast<int>(m_channels.size()) ||
        !IsChannelEnabled(record.nIndex))
        return 0;
    StoreChannelRecord(m_channels[static_cast<std::size_t>(record.nIndex)], record, true, true);
    return 1;
}

int CBaseDAQInterface::GetChannelInfo(CHANNELINFO& record)
{
    if (record.nIndex < 0 || record.nIndex >= GetChannelCount() || record.nIndex >= static_cast<int>(m_channels.size()) ||
        !IsChannelEnabled(record.nIndex))
        return 0;
    GiveChannelRecord(record, m_channels[static_cast<std::size_t>(record.nIndex)], true);
    return 1;
}

int CBaseDAQInterface::SetSamplingFrequency(float hz)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!(hz > 0.0f))
        return 0;
    m_fSamplingFrequency = hz;
    return 1;
}

int CBaseDAQInterface::SetMeasureTime(float seconds)
{
    if (!(seconds > 0.0f))
        return 0;
    m_fMeasureTime = seconds;
    return 1;
}

int CBaseDAQInterface::GetSampleCount()
{
    // The defaults, 16384 Hz for 1 s, give 16384 samples; 1000 Hz for 0.0126 s comes to 13.1 with
    // the added half and is cut to 13.
    return static_cast<int>(GetSamplingFrequency() * GetMeasureTime() + 0.5f);
}

int CBaseDAQInterface::ReadChannelData(int, float*, int, int) { return 0; }

int CBaseDAQInterface::SetRunFlag(int flag)
{
    m_nRunFlag = flag;
    return 1;
}

int CBaseDAQInterface::ResetCounters()
{
    m_nCounterA = 0;
    m_nCounterB = 0;
    return 0;
}

int CBaseDAQInterface::SetManualTrigger(int on)
{
    if (on != 0 && on != 1)
        return 0;
    m_nManualTrigger = on;
    return 1;
}

int CBaseDAQInterface::Trigger()
{
    m_nTriggered.store(1);
    return 1;
}

int CBaseDAQInterface::SetAuxValue1(int v)
{
    m_nAux1 = v;
    return 1;
}

int CBaseDAQInterface::SetHammerTriggerLevel(float level)
{
    m_fHammerTriggerLevel = level;
    return 1;
}

int CBaseDAQInterface::SetHammerChannel(int channel)
{
    if (!IsUsableChannel(channel) || channel >= static_cast<int>(m_channels.size()))
        return 0;
    m_nHammerChannel = channel;
    // The unit code in the channel's record is overwritten as a side effect, and choosing another
    // hammer channel later does not put the old code back.
    m_channels[static_cast<std::size_t>(channel)].nUnitCode = 8;
    return 1;
}

int CBaseDAQInterface::SetTriggerLevel(float level, int mode)
{
    // Zero is refused before the levels or the mode are touched; in mode 0 the sign picks the
    // side, and zero has none.
    if (level == 0.0f)
        return 0;
    // In mode 0 a level of -2.5 sets the lower level to -2.5 and the upper to 0; in mode 1 it sets
    // them to -2.5 and 2.5. Another mode is stored with the levels unchanged.
    if (mode == 0) {
        if (level > 0.0f) {
            m_fUpperTriggerLevel = level;
            m_fLowerTriggerLevel = 0.0f;
        } else {
            m_fLowerTriggerLevel = level;
            m_fUpperTriggerLevel = 0.0f;
        }
    } else if (mode == 1) {
        m_fUpperTriggerLevel = std::fabs(level);
        m_fLowerTriggerLevel = -std::fabs(level);
    }
    m_nTriggerMode = mode;
    return 1;
}

int CBaseDAQInterface::SetPreTriggerCount(int count)
{
    if (count < 0)
        return 0;
    m_nPreTriggerCount = count;
    return 1;
}

int CBaseDAQInterface::SetAuxValue2(int v)
{
    m_nAux2 = v;
    return 1;
}

int CBaseDAQInterface::SetAuxValue3(int v)
{
    m_nAux3 = v;
    return 1;
}

int CBaseDAQInterface::SetNoiseGenerator(int type)
{
    // Asking for the current type keeps the existing generator in whatever state it is.
    if (type == m_nNoiseType)
        return 1;
    // The old generator is destroyed before a new one is built, so the two never exist together. A
    // pointer taken from GetNoiseGenerator earlier is dangling after this.
    m_pNoise.reset();
    switch (type) {
    case NoiseNone:
        m_nNoiseType = NoiseNone;
        return 1;
    case NoiseWhite:
        m_pNoise = std::make_unique<CWhiteNoiseGenerator>(1, 16, 44100);
        break;
    case NoisePink:
        m_pNoise = std::make_unique<CPinkNoiseGenerator>(1, 16, 44100);
        break;
    default:
        // The generator is gone: the type says so, and white or pink can be chosen again.
        m_nNoiseType = NoiseNone;
        return 0;
    }
    m_nNoiseType = type;
    return m_pNoise->Open();
}

// Without a generator there is nothing to start, and the result is 0.
int CBaseDAQInterface::StartNoise() { return m_pNoise ? m_pNoise->Start() : 0; }

void CBaseDAQInterface::PauseNoise()
{
    if (m_pNoise)
        m_pNoise->Pause();
}

// ---------------------------------------------------------------- channel manager

int CDaqChannelManager::DisableAllChannels()
{
    if (!m_pInterface)
        return 0;
    // Channels already off are passed over, because DisableChannel gives 0 for them and that would
    // end the loop as a failure.
    for (int i = 0; i < m_pInterface->GetChannelCount(); ++i)
        if (m_pInterface->IsChannelEnabled(i) && !m_pInterface->DisableChannel(i))
            return 0;
    return 1;
}

int CDaqChannelManager::DisableChannelAt(int channel)
{
    if (!m_pInterface || channel >= m_nChannelCount)
        return 0;
    // A channel that is already off counts as success.
    if (m_pInterface->IsChannelEnabled(channel))
        return m_pInterface->DisableChannel(channel) ? 1 : 0;
    return 1;
}

int CDaqChannelManager::EnsureEnabled(int channel)
{
    // The test comes first because EnableChannel gives 0 for a channel that is already on. Callers
    // must have checked m_pInterface, which is used here without a test.
    return m_pInterface->IsChannelEnabled(channel) || m_pInterface->EnableChannel(channel);
}

int CDaqChannelManager::SetupChannel(int channel, float range)
{
    if (!m_pInterface || channel < 0)
        return 0;
    // With the base SetChannelInfo, the name, text, unit code and flags of this fresh record
    // replace the stored ones too, while a range of 0 keeps the stored range.
    CHANNELINFO record;
    record.nIndex = channel;
    record.fSensitivity = 1.0f;
    record.nMode = 2;
    record.fInputRange = range;
    // Enabling has to come before SetChannelInfo, which refuses a disabled channel.
    if (!EnsureEnabled(channel))
        return 0;
    return m_pInterface->SetChannelInfo(record);
}

int CDaqChannelManager::SetupChannelInfo(int channel, CHANNELINFO* record)
{
    if (!m_pInterface || !record || channel >= m_nChannelCount)
        return 0;
    // The caller's own record is changed here, and it stays changed even if enabling the channel
    // then fails.
    record->nIndex = channel;
    record->nMode = 2;
    if (!EnsureEnabled(channel))
        return 0;
    return m_pInterface->SetChannelInfo(*record);
}
