/*
 * Works out how fast an engine sweep may run and checks that its settings hold together. The block
 * time from RotationBlockTime feeds ComputeRotationBound, which raises the bounded value or
 * reports what would fit, and CheckEngineRotation then compares the settings with the minima found
 * there. RoundFixedRpmTime stands apart and serves fixed-speed runs. Nothing is kept between
 * calls, so a changed setting needs the bound worked out afresh.
 */
#include "core/acquisition/EngineRotationRules.h"

#include "core/bands/OctaveManager.h"
#include "core/channels/DAQConfig.h"
#include "core/channels/WholeBlocks.h"
#include "core/common/Statistics.h"
#include "core/measurement/RpmDetection.h"
#include "platform/Format.h"
#include "platform/Resources.h"

#include <algorithm>
#include <cmath>

double RotationBlockTime(float fs, const COctaveManager* bands)
{
    CRpmDetection detection;
    detection.SetSamplingFrequency(fs);
    detection.SetOctaveManager(bands);
    return detection.GetBlockDuration();
}

bool RotationBound::beyondField() const
{
    // An id is read only from a failed status. The messages for a value raised to its minimum do
    // not count here, because a fitting value exists for them.
    const UINT id = status.ok() ? 0 : status.id();
    return id == kNoStepFitsMessage || id == kNoStepFitsNarrowMessage || id == kNoLengthFitsMessage ||
           id == kNoLengthFitsNarrowMessage;
}

namespace {

// The integer part of span x t / given + 1, kept inside the int range.
int RotationMinimum(double span, double blockTime, int given)
{
    // The quotient must be exceeded, not just met, hence the added 1: a span of 5000, a block of
    // 0.5 s and a step of 50 give 100 x 0.5 = 50, so 51. The given value must not be 0, which the
    // callers see to.
    const double v = std::trunc(span * blockTime / given) + 1.0;
    // Converting a double outside the int range is undefined, so the clamp comes before the cast.
    return static_cast<int>(std::clamp(v, -2147483648.0, 2147483647.0));
}

// The widest RPM range (end - start) whose minimum for the given value is
// not above highest: span t / given < highest.
int WidestRotationSpan(double blockTime, int given, int highest)
{
    // This first guess can be one too wide. For highest 1000, given 50 and 0.5 s it is 100000,
    // whose minimum is 1001; the loop steps down to 99999, whose minimum is 1000.
    double span = std::floor(static_cast<double>(highest) * given / blockTime);
    span = std::clamp(span, 0.0, 2147483647.0);
    while (span > 0.0 && RotationMinimum(span, blockTime, given) > highest)
        span -= 1.0;
    return static_cast<int>(span);
}

} // namespace

RotationBound ComputeRotationBound(int startRpm, int endRpm, int rpmStep, int recordLength, int boundChoice,
                                   double blockTime)
{
    RotationBound b;
    b.rpmStep = rpmStep;
    b.recordLength = recordLength;
    const double span = static_cast<double>(endRpm) - startRpm;
    auto bound = [&](int given) { return RotationMinimum(span, blockTime, given); };
    if (boundChoice == kBoundRecordLength) {
        if (blockTime > 0.0 && rpmStep > 0) {
            b.minRecordLength = bound(rpmStep);
            if (b.minRecordLength <= kHighestRecordLength)
                b.recordLength = std::max(recordLength, b.minRecordLength);
            b.minRecordLengthText = FormatResString(kMinRecordLengthText, {b.minRecordLength});
        }
    } else if (boundChoice == kBoundRpmStep) {
        if (blockTime > 0.0 && recordLength > 0) {
            b.minRpmStep = bound(recordLength);
            if (b.minRpmStep <= kHighestRotationRpmStep)
                b.rpmStep = std::max(rpmStep, b.minRpmStep);
            b.minRpmStepText = Sprintf(QStringLiteral(">%d RPM"), {b.minRpmStep});
        }
    }
    if (b.minRpmStep > kHighestRotationRpmStep) {
        // No step of the field fits: a record long enough for the field's
        // largest step, or a range narrow enough for this record, would.
        const int length = bound(kHighestRotationRpmStep);
        // With a record of 1 s, a block of 2 s and a span of 6000 the minimum step is 12001. Step
        // 10000 would then need a length of 2, and a record of 1 s allows a span of 4999 at most.
        const int widest = WidestRotationSpan(blockTime, recordLength, kHighestRotationRpmStep);
        if (length <= kHighestRecordLength)
            b.status = CoreStatus::Failed(kNoStepFitsMessage, {kHighestRotationRpmStep, recordLength, startRpm,
                                                               endRpm, b.minRpmStep, length, widest});
        else
            b.status = CoreStatus::Failed(kNoStepFitsNarrowMessage,
                                          {kHighestRotationRpmStep, recordLength, startRpm, endRpm, b.minRpmStep, widest});
    } else if (b.minRecordLength > kHighestRecordLength) {
        const int step = bound(kHighestRecordLength);
        const int widest = WidestRotationSpan(blockTime, rpmStep, kHighestRecordLength);
        if (step <= kHighestRotationRpmStep)
            b.status = CoreStatus::Failed(kNoLengthFitsMessage, {kHighestRecordLength, rpmStep, startRpm, endRpm,
                                                                 b.minRecordLength, step, widest});
        else
            b.status = CoreStatus::Failed(kNoLengthFitsNarrowMessage,
                                          {kHighestRecordLength, rpmStep, startRpm, endRpm, b.minRecordLength, widest});
    } else if (!b.minRpmStepText.isEmpty() && rpmStep < b.minRpmStep) {
        // The entered step is compared, as b.rpmStep already holds the raised value.
        b.status = CoreStatus::Failed(kStepBelowBoundMessage, {b.minRpmStep});
    } else if (!b.minRecordLengthText.isEmpty() && recordLength < b.minRecordLength) {
        b.status = CoreStatus::Failed(kLengthBelowBoundMessage, {b.minRecordLength});
    }
    return b;
}

float RoundFixedRpmTime(float seconds, float fs, int blockMode, float lineCount, float maxFrequency, float highest)
{
    // The negated comparison refuses NaN as well.
    if (!(fs > 0.0f) || !std::isfinite(fs))
        return seconds;
    double block = 0.0;
    if (blockMode != 0) {
        // At 51200 Hz the doubling stops at 65536, so one block lasts 1.28 s and a typed 1 s
        // becomes 1.28 s.
        const double whole = std::trunc(static_cast<double>(fs));
        block = 1.0;
        while (block < whole)
            block *= 2.0;
    } else {
        block = NearestPowerOfTwoOfRatio(fs, lineCount, maxFrequency);
    }
    if (!(block > 0.0))
        return seconds;
    // Counted in double and rounded to a float once: 10.24 s, not 10.240001.
    const double samples = static_cast<double>(fs) * seconds;
    double blocks = WholeBlocks(samples / block);
    const auto time = [&](double count) { return static_cast<float>(count * block / fs); };
    // Rounded up beyond the longest time the field takes: the most whole
    // blocks within it instead, when one block fits.
    if (time(blocks) > highest) {
        // With that block and a limit of 100 s, 79 blocks would last 101.12 s, so 78 blocks or
        // 99.84 s are taken. The loop corrects a count whose time lands above highest once rounded
        // to float.
        double within = std::floor(static_cast<double>(highest) * fs / block);
        while (within >= 1.0 && time(within) > highest)
            within -= 1.0;
        if (within >= 1.0)
            blocks = within;
    }
    return time(blocks);
}

UINT CheckEngineRotation(int startRpm, int endRpm, int rpmStep, int recordLength, float gearFactor,
                         const RotationBound& bound)
{
    if (startRpm <= 0)
        return 6119;
    if (endRpm <= 0)
        return 6104;
    if (startRpm >= endRpm)
        return 6118;
    if (rpmStep < bound.minRpmStep)
        return 6115;
    // A range of 1000 to 1500 RPM with a step of 600 ends here, as not one full step fits.
    if (static_cast<long long>(endRpm) - startRpm < rpmStep)
        return 6211;
    if (recordLength < bound.minRecordLength)
        return 6109;
    if (!(gearFactor > 0.0f))
        return 6106;
    return 0;
}
