/*
 * Picks, applies and stores input gains through a table with one row per group member and one for
 * the pulse channel. Build fills the table, Prepare lowers the gains before a trial run, Adjust
 * picks new ones from its samples, and Apply sends them to the interface and stores in the project
 * what the interface took. Adjust changes the rows alone, so its choice reaches the interface only
 * with Apply.
 */
#include "core/acquisition/GainAdjustment.h"

#include "core/acquisition/DAQInterface.h"
#include "core/channels/TlxConfig.h"
#include "core/measurement/ExpProject.h"
#include "platform/Format.h"

#include <cmath>

// With a target of 80 percent the limits are 800 and 80 mV, both inclusive: a peak of 500 gives
// gain 1, and the -1 of a channel without samples gives 10.
float ChooseGain(float peak, float targetPercent)
{
    const float t = targetPercent * 0.01f;
    if (peak >= t * 1000.0f)
        return kGainSteps[0];
    if (peak >= t * 100.0f)
        return kGainSteps[1];
    return kGainSteps[2];
}

float ChannelPeak(const float* samples, int count, float sensitivity)
{
    float peak = -1.0f;
    for (int i = 0; samples && i < count; ++i)
        peak = std::max(peak, std::fabs(samples[i] * sensitivity));
    return peak;
}

void CGainTable::Build(CExpProject& project, CBaseDAQInterface& daq)
{
    m_rows.clear();
    for (int g = 0; g < project.GetExperimentCount(); ++g) {
        for (int m = 0; m < project.GetGroupMemberCount(g); ++m) {
            GAININFO row;
            row.nChannel = project.GetGroupMember(g, m);
            row.nGroup = g;
            row.nMember = m;
            row.fGain = project.GetChannelValue(row.nChannel);
            CHANNELINFO record;
            record.nIndex = row.nChannel;
            // A channel whose record cannot be read is left out of the automatic adjustment.
            row.bAuto = daq.GetChannelInfo(record) ? (record.nFlag != 0 ? TRUE : FALSE) : FALSE;
            m_rows.push_back(row);
        }
    }
    GAININFO pulse;
    pulse.nChannel = project.GetPulseChannelIndex();
    pulse.fGain = project.GetChannelValue(pulse.nChannel);
    // The auto flag of this row starts off, so the pulse channel is adjusted only once the flag is
    // set, as MarkAllAuto does.
    pulse.bPulse = TRUE;
    m_rows.push_back(pulse);
}

bool CGainTable::RowTexts(int i, const CTlxOmraChMgr& model, const CExpProject& project, QStringList& texts) const
{
    if (i < 0 || i >= static_cast<int>(m_rows.size()))
        return false;
    const GAININFO& row = m_rows[static_cast<std::size_t>(i)];
    const int k = model.GetChannels().FindByChannelIndex(row.nChannel);
    if (k < 0)
        return false;
    const CTlxOmraChInfo& c = model.GetChannels()[k];
    // Indexes count from 0 but are shown from 1, so channel 0 is listed as 1 and member 0 as LP#1.
    texts = {Sprintf(QStringLiteral("%d"), {row.nChannel + 1}),
             Sprintf(QStringLiteral("%s-%1d"), {c.GetSerial(), static_cast<int>(c.GetUnitChannel())}),
             row.bPulse ? QStringLiteral("** Pulse Signal **")
                        : Sprintf(QStringLiteral("%s - LP#%d"), {project.GetExperimentLabel(row.nGroup), row.nMember + 1}),
             Sprintf(QStringLiteral("%g"), {row.fGain})};
    return true;
}

void CGainTable::MarkAllAuto()
{
    for (GAININFO& row : m_rows)
        row.bAuto = TRUE;
}

void CGainTable::Prepare(CBaseDAQInterface& daq)
{
    for (GAININFO& row : m_rows) {
        if (!row.bAuto)
            continue;
        row.fGain = kGainSteps[0];
        daq.SetChannelRange(row.nChannel, kGainSteps[0]);
    }
}

void CGainTable::Adjust(CBaseDAQInterface& daq, int sampleCount, float targetPercent)
{
    const int n = std::max(sampleCount, 0);
    std::vector<float> samples(static_cast<std::size_t>(n));
    for (GAININFO& row : m_rows) {
        if (!row.bAuto)
            continue;
        CHANNELINFO record;
        record.nIndex = row.nChannel;
        if (!daq.GetChannelInfo(record))
            continue;
        // The rows share one buffer; skipping a failed read keeps the samples of an earlier
        // channel from choosing this gain. With n = 0 nothing is read and ChannelPeak gives -1.
        if (n > 0 && !daq.ReadChannelData(row.nChannel, samples.data(), n, 0))
            continue;
        row.fGain = ChooseGain(ChannelPeak(samples.data(), n, record.fSensitivity), targetPercent);
    }
}

void CGainTable::ReadGains(CBaseDAQInterface& daq)
{
    for (GAININFO& row : m_rows)
        row.fGain = daq.GetChannelRange(row.nChannel);
}

int CGainTable::Apply(CBaseDAQInterface& daq, CExpProject& project)
{
    // A channel the interface does not take a range for (no unit holds it)
    // has no gain to read back and keeps what the project stored.
    std::vector<bool> taken;
    // All ranges are set before any is read back, so rows that name the same channel read the gain
    // that was set last.
    for (const GAININFO& row : m_rows)
        taken.push_back(daq.SetChannelRange(row.nChannel, row.fGain) != 0);
    int stored = 0;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (!taken[i])
            continue;
        GAININFO& row = m_rows[i];
        row.fGain = daq.GetChannelRange(row.nChannel);
        ++stored;
        project.SetChannelValue(row.nChannel, row.fGain);
        if (row.bPulse)
            continue;
        // The member's record is fetched first so that its other fields survive the store.
        CHANNELINFO record;
        if (!project.GetChannelInfo(row.nGroup, row.nMember, record))
            continue;
        record.nIndex = row.nChannel;
        record.fInputRange = row.fGain;
        record.nFlag = row.bAuto;
        project.SetChannelInfo(record);
    }
    return stored;
}
