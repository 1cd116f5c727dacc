/*
 * Turns a pulse signal into engine speeds in stages: a detection level is settled, rising
 * crossings of it are searched, each is refined to a fractional sample position, and the distance
 * between two positions becomes an RPM. The public calls combine these stages and differ in what
 * they collect. No results are kept between calls, but the counts and the sampling frequency must
 * be set first. The block-length calls use only the band definition and the sampling frequency.
 */
#include "core/measurement/RpmDetection.h"

#include "core/bands/OctaveManager.h"

#include <climits>
#include <cmath>

namespace {

// Truncates toward zero; values beyond the int range saturate.
int TruncateToInt(double v)
{
    // NaN would pass both comparisons below and reach the cast, which is undefined for it as for
    // values outside the int range.
    if (std::isnan(v))
        return 0;
    if (v >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (v <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(v);
}

} // namespace

// Halfway between the extremes rather than the mean, so narrow pulses do not pull it down: 0, 0,
// 0, 4 gives 2, not 1.
float CRpmDetection::GetMidLevel(const float* samples, int count) const
{
    if (!samples || count <= 0)
        return 0.0f;
    float minimum = samples[0];
    float maximum = samples[0];
    for (int i = 1; i < count; ++i) {
        if (samples[i] >= maximum)
            maximum = samples[i];
        if (samples[i] <= minimum)
            minimum = samples[i];
    }
    return (minimum + maximum) * 0.5f;
}

int CRpmDetection::FindRisingCrossing(int start, const float* samples, int count, float level) const
{
    if (!samples || count <= 0)
        return -1;
    if (!(level > 0.0f))
        level = GetMidLevel(samples, count);
    // Ends one short of the last sample because each step reads sample i + 1.
    for (int i = start < 0 ? 0 : start; i < count - 1; ++i) {
        if (samples[i] - level < 0.0f && samples[i + 1] - level > 0.0f)
            return i + 1;
    }
    return -1;
}

double CRpmDetection::CrossingPosition(const float* samples, int index, float level) const
{
    if (!samples || index < 1)
        return 0.0; // no sample before it to interpolate from
    const double before = samples[index - 1];
    const double after = samples[index];
    // For an index from FindRisingCrossing the level lies between the two samples, so the divisor
    // is positive. Samples 0 and 4 at indices 4 and 5 with level 1 give 4 + 1/4 = 4.25.
    return (index - 1) + (level - before) / (after - before);
}

double CRpmDetection::GetCrossingTime(const float* samples, int index, float level) const
{
    // ((i dt - dt) (x(i) - level) + i dt (level - x(i-1))) / (x(i) - x(i-1)),
    // taken as the position in samples times dt.
    return CrossingPosition(samples, index, level) / m_fSamplingFrequency;
}

double CRpmDetection::IntervalRpm(double position1, double position2) const
{
    // Equal positions would divide by zero; positions in reverse order give a negative speed.
    if (!CanGiveRpm() || position2 == position1)
        return -1.0;
    // 1 / (t2 - t1) x (engine count / pulse count) x 60, with the interval
    // kept in samples until the end so that whole-sample intervals give
    // exact speeds (an edge every 200 samples at 10 kHz is 3000, not
    // 2999.9999999999995 truncated to 2999).
    const float ratio = static_cast<float>(m_nEngineCount) / static_cast<float>(m_nPulseCount);
    return static_cast<double>(m_fSamplingFrequency) / (position2 - position1) * ratio * 60.0;
}

double CRpmDetection::GetRpm(const float* samples, int index1, int index2, float level) const
{
    if (!CanGiveRpm())
        return -1.0;
    return IntervalRpm(CrossingPosition(samples, index1, level), CrossingPosition(samples, index2, level));
}

std::vector<int> CRpmDetection::FindCrossings(const float* samples, int count, float level) const
{
    std::vector<int> crossings;
    if (!samples || count <= 0)
        return crossings;
    int next = FindRisingCrossing(0, samples, count, level);
    while (next >= 0) {
        crossings.push_back(next);
        // Restarting at the crossing cannot find it twice: that sample is above the level, and a
        // rise must begin below it. The indices therefore grow and the loop ends.
        next = FindRisingCrossing(next, samples, count, level);
    }
    return crossings;
}

double CRpmDetection::GetFirstRpm(const float* samples, int count) const
{
    if (!samples || count <= 0 || !CanGiveRpm())
        return -1.0;
    const float level = GetMidLevel(samples, count);
    const int first = FindRisingCrossing(0, samples, count, level);
    if (first < 0)
        return -1.0;
    const int second = FindRisingCrossing(first, samples, count, level);
    if (second < 0)
        return -1.0;
    return GetRpm(samples, first, second, level);
}

int CRpmDetection::GetPulsePositions(const float* samples, int count, std::vector<int>& positions, float level) const
{
    positions.clear();
    if (!samples || count <= 0)
        return 0;
    // Settled once so that a positive mid level is not recomputed on every search; one of 0 or
    // less is recomputed by FindRisingCrossing with the same result.
    if (!(level > 0.0f))
        level = GetMidLevel(samples, count);
    positions = FindCrossings(samples, count, level);
    return static_cast<int>(positions.size());
}

int CRpmDetection::GetRpmInfo(const float* samples, int count, CRPMInfoListInt& list) const
{
    // Emptied before the checks, so a refused call leaves no earlier records behind.
    list.RemoveAll();
    if (!samples || count <= 0 || !CanGiveRpm())
        return 0;
    const float level = GetMidLevel(samples, count);
    const std::vector<int> crossings = FindCrossings(samples, count, level);
    // Crossings at 200, 400 and 650 give two records: start 200 with count 200, and start 400 with
    // count 250.
    for (size_t i = 1; i < crossings.size(); ++i) {
        const int c1 = crossings[i - 1];
        const int c2 = crossings[i];
        tagIRPMINFO record;
        record.rpm = TruncateToInt(GetRpm(samples, c1, c2, level));
        record.start = c1;
        record.count = c2 - c1;
        list.AddTail(record);
    }
    return list.GetCount();
}

int CRpmDetection::GetRpmInfoFloat(const float* samples, int count, CRPMInfoListFloat& list) const
{
    list.RemoveAll();
    if (!samples || count <= 0 || !CanGiveRpm())
        return 0;
    const float level = GetMidLevel(samples, count);
    const std::vector<int> crossings = FindCrossings(samples, count, level);
    for (size_t i = 1; i < crossings.size(); ++i) {
        const int c1 = crossings[i - 1];
        const int c2 = crossings[i];
        tagFRPMINFO record;
        record.rpm = GetRpm(samples, c1, c2, level);
        record.start = CrossingPosition(samples, c1, level); // t(c1) x fs
        // Still a difference of whole indices, so start + count need not meet the next start:
        // positions 4.25 and 9.5, found at indices 5 and 10, give start 4.25 and count 5.
        record.count = c2 - c1;
        list.AddTail(record);
    }
    return list.GetCount();
}

double CRpmDetection::GetRpmVariation(const float* samples, int count, float level) const
{
    if (!samples || count <= 0 || !CanGiveRpm())
        return 0.0;
    // GetRpm interpolates at the level exactly as passed, with no fallback to the mid level, so it
    // must be settled here.
    if (!(level > 0.0f))
        level = GetMidLevel(samples, count);
    const std::vector<int> crossings = FindCrossings(samples, count, level);
    if (crossings.size() < 3)
        return 0.0;
    float maximum = -3.4028235e38f;
    float minimum = 3.4028235e38f;
    for (size_t i = 1; i < crossings.size(); ++i) {
        const float rpm = static_cast<float>(GetRpm(samples, crossings[i - 1], crossings[i], level));
        if (rpm > maximum)
            maximum = rpm;
        if (rpm < minimum)
            minimum = rpm;
    }
    return static_cast<double>(maximum - minimum);
}

int CRpmDetection::GetBlockLength() const
{
    if (!m_pOctaveManager || m_pOctaveManager->GetFreqCount() <= 0)
        return 0;
    const double lower = m_pOctaveManager->GetLowerFreq(0);
    const double upper = m_pOctaveManager->GetUpperFreq(0);
    if (!(upper - lower > 0.0))
        return 0; // a band without width has no line spacing to meet
    const double r = 1.0 / ((upper - lower) * 0.5);
    const double samples = m_fSamplingFrequency * r;
    // Also refuses NaN and a sampling frequency of 0 or less; the upper limit keeps the rounded-up
    // power within int.
    if (!(samples >= 1.0) || samples > static_cast<double>(1 << 30))
        return 0;
    const int n = static_cast<int>(samples);
    // Band edges 90 and 110 Hz at 10 kHz: half the width is 10 Hz, 10000 / 10 = 1000 samples,
    // rounded up to 1024, a spacing of about 9.77 Hz.
    return static_cast<int>(std::pow(2.0, std::ceil(std::log10(static_cast<double>(n)) / std::log10(2.0))));
}

double CRpmDetection::GetBlockDuration() const
{
    const int length = GetBlockLength();
    if (length <= 0 || !(m_fSamplingFrequency > 0.0f))
        return 0.0;
    return length / static_cast<double>(m_fSamplingFrequency);
}
