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

RotationBound ComputeRotationBound(int startRpm, int endRpm, int rpmStep, int recordLength, int boundChoice,
                                   double blockTime)
{
    RotationBound b;
    b.rpmStep = rpmStep;
    b.recordLength = recordLength;
    const double span = static_cast<double>(endRpm) - startRpm;
    // The integer part of span x t / given + 1, kept inside the int range.
    auto bound = [&](int given) {
        const double v = std::trunc(span * blockTime / given) + 1.0;
        return static_cast<int>(std::clamp(v, -2147483648.0, 2147483647.0));
    };
    if (boundChoice == kBoundRecordLength) {
        if (blockTime > 0.0 && rpmStep > 0) {
            b.minRecordLength = bound(rpmStep);
            b.recordLength = std::max(recordLength, b.minRecordLength);
            b.minRecordLengthText = FormatResString(kMinRecordLengthText, {b.minRecordLength});
        }
    } else if (boundChoice == kBoundRpmStep) {
        if (blockTime > 0.0 && recordLength > 0) {
            b.minRpmStep = bound(recordLength);
            b.rpmStep = std::max(rpmStep, b.minRpmStep);
            b.minRpmStepText = Sprintf(QStringLiteral(">%d RPM"), {b.minRpmStep});
        }
    }
    if (!b.minRpmStepText.isEmpty() && rpmStep < b.minRpmStep)
        b.status = CoreStatus::Failed(kStepBelowBoundMessage, {b.minRpmStep});
    else if (!b.minRecordLengthText.isEmpty() && recordLength < b.minRecordLength)
        b.status = CoreStatus::Failed(kLengthBelowBoundMessage, {b.minRecordLength});
    return b;
}

float RoundFixedRpmTime(float seconds, float fs, int blockMode, float lineCount, float maxFrequency)
{
    if (!(fs > 0.0f) || !std::isfinite(fs))
        return seconds;
    if (blockMode != 0)
        return CDAQConfig::RoundRecordLength(seconds, fs);
    const int block = NearestPowerOfTwoOfRatio(fs, lineCount, maxFrequency);
    if (block <= 0)
        return seconds;
    const double samples = static_cast<double>(fs) * seconds;
    const double blocks = WholeBlocks(samples / block);
    return static_cast<float>(blocks * block / fs);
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
    if (static_cast<long long>(endRpm) - startRpm < rpmStep)
        return 6211;
    if (recordLength < bound.minRecordLength)
        return 6109;
    if (!(gearFactor > 0.0f))
        return 6106;
    return 0;
}
