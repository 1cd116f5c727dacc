/*
 * Picks the sampling and limit frequencies, lists the channels that can serve as pulse channel and
 * checks a set of settings. The functions share no state. A list position becomes a channel
 * through the entry itself, and PulseEntryOfChannel goes the other way. The factor 2.56 stands
 * both in the choice and in the check, so the two must change together.
 */
#include "core/acquisition/SamplingRules.h"

#include "core/channels/TlxConfig.h"
#include "platform/Format.h"

#include <cmath>

float SamplingFrequencyFor(float maxFrequency)
{
    const float x = 2.56f * maxFrequency;
    for (const float fs : {12800.0f, 25600.0f, 51200.0f})
        if (x <= fs)
            return fs;
    // The highest rate is returned even when it is too low: 50000 Hz needs 128000, gets 102400,
    // and CheckSamplingSettings then answers 6117.
    return 102400.0f;
}

int LimitFrequencyFor(float samplingFrequency)
{
    // The negated comparison also catches NaN, which has no defined conversion to int.
    if (!(samplingFrequency > 0.0f) || !std::isfinite(samplingFrequency))
        return 0;
    const double limit = static_cast<double>(samplingFrequency) * static_cast<double>(0.45f);
    return limit >= 2147483647.0 ? 2147483647 : static_cast<int>(limit);
}

std::vector<PulseChannelEntry> PulseChannelEntries(const CTlxOmraChMgr& model, int channelCount)
{
    std::vector<PulseChannelEntry> entries;
    const CTlxOmraChInfoList& channels = model.GetChannels();
    for (int i = 0; i < channelCount; ++i) {
        const int k = channels.FindByChannelIndex(i);
        if (k < 0)
            continue;
        const CTlxOmraChInfo& c = channels[k];
        entries.push_back({Sprintf(QStringLiteral("%d: %s-%1d"), {i + 1, c.GetSerial(), static_cast<int>(c.GetUnitChannel())}), i});
    }
    return entries;
}

int PulseEntryOfChannel(const std::vector<PulseChannelEntry>& entries, int channel)
{
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].channel == channel)
            return static_cast<int>(i);
    return -1;
}

UINT CheckSamplingSettings(float maxFrequency, float samplingFrequency, float limitFrequency, float detectionLevel,
                           double pulseCount, double engineCount, int pulseChannel, bool newProject)
{
    if (newProject) {
        // Written as a negated comparison so that NaN is refused too.
        if (!(maxFrequency > 0.0f) || !(samplingFrequency > 0.0f))
            return 6116;
        if (samplingFrequency < 2.56f * maxFrequency)
            return 6117;
        if (!(limitFrequency > 0.0f))
            return 6100;
        if (!(detectionLevel > 0.0f) || detectionLevel > 100.0f)
            return 6103;
    }
    // The run truncates each count to an int, so a fraction would be cut
    // (0.5 pulses to none); the float it is stored in holds a whole number
    // exactly up to kHighestPulseOrEngineCount. A count is a whole number from 1 to there.
    const auto wholeCount = [](double count) {
        return count >= 1.0 && count <= kHighestPulseOrEngineCount && count == std::floor(count);
    };
    if (!wholeCount(pulseCount))
        return 6114;
    if (!wholeCount(engineCount))
        return 6105;
    if (newProject && pulseChannel < 0)
        return 6128;
    return 0;
}
