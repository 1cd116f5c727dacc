#pragma once
// The rules of the engine rotation set-up: how fast a sweep may run for the
// band set. One FFT block of the band set's first band lasts t seconds; a
// sweep from start to end RPM in steps of s RPM over a record of L seconds
// needs L > (end - start) t / s, so for a given step the record has a
// shortest length and for a given length the step has a smallest size.
// Also the rounding of the fixed-RPM measuring time to whole blocks and the
// checks before the settings are taken.
#include "platform/CoreStatus.h"
#include "platform/Types.h"

#include <QString>

#include <limits>

class COctaveManager;

// The block time of the band set's first band at the sampling frequency:
// the smallest power of two N not below fs x 2 / (upper - lower) (the
// quotient truncated first), t = N / fs; 0 when there is no such block (no
// band, a band without width, fs not above 0).
double RotationBlockTime(float fs, const COctaveManager* bands);

// Which value the bound is worked out for.
enum : int {
    kBoundRecordLength = 0, // the RPM step is given, the record length is bounded
    kBoundRpmStep = 1       // the record length is given, the RPM step is bounded
};

// The ranges of the set-up's RPM step and record length fields: a bound is
// never raised into a value its field refuses.
constexpr int kHighestRotationRpmStep = 10000;
constexpr int kHighestRecordLength = 1000;

struct RotationBound {
    int minRecordLength = 0;  // 0 unless the record length is bounded
    int minRpmStep = 0;       // 0 unless the RPM step is bounded
    int recordLength = 0;     // the entered value, raised to its minimum when that fits its field
    int rpmStep = 0;          // the entered value, raised to its minimum when that fits its field
    QString minRpmStepText;      // ">%d RPM" with the minimum step, or empty
    QString minRecordLengthText; // string 7136 with the minimum length, or empty
    // Message 7134 (the step entered was below the minimum and has been
    // raised to it) or 7135 (the same of the length), with the minimum;
    // when the minimum lies above its field's range, one of 7975 to 7978,
    // which says what would fit (a longer record, a larger step, a narrower
    // RPM range) and the value is left as entered; done when the entered
    // value met the bound.
    CoreStatus status;
    // The minimum lies above its field's range: no value of the field fits.
    bool beyondField() const;
};

constexpr UINT kStepBelowBoundMessage = 7134;
constexpr UINT kLengthBelowBoundMessage = 7135;
constexpr UINT kMinRecordLengthText = 7136;
constexpr UINT kNoStepFitsMessage = 7975;            // a longer record or a narrower range would fit
constexpr UINT kNoStepFitsNarrowMessage = 7976;      // only a narrower range would fit
constexpr UINT kNoLengthFitsMessage = 7977;          // a larger step or a narrower range would fit
constexpr UINT kNoLengthFitsNarrowMessage = 7978;    // only a narrower range would fit
constexpr UINT kFixedTimeRoundedMessage = 7979;      // the measuring time typed became whole blocks
// "%s %s %s": the time typed, the longest the field takes, the time it became.
constexpr UINT kFixedTimeRoundedDownMessage = 7988;
// The value the set-up opened with was below its bound: "%d %d", the value
// opened with and the value it became.
constexpr UINT kOpenedStepBelowBoundMessage = 7989;
constexpr UINT kOpenedLengthBelowBoundMessage = 7990;
// A value raised for a change of another field (the record length, the
// RPM range, the bound chosen), not typed itself: "%d %d %d %d %d", the
// value that bounds it, the start and end RPM, the least, and the value
// it had.
constexpr UINT kStepRaisedForLengthMessage = 7796;
constexpr UINT kLengthRaisedForStepMessage = 7797;
// The same for a value raised before that a change of another field
// lowered to its new least (still above the value entered).
constexpr UINT kStepLoweredForLengthMessage = 8311;
constexpr UINT kLengthLoweredForStepMessage = 8312;

// The bound: the integer part of (end - start) t / given value, plus 1. No
// bound (both minima 0, the values as entered) when the block time, or the
// given step or length, is not above 0. A minimum above its field's range
// (kHighestRotationRpmStep, kHighestRecordLength) leaves the value as it was
// entered and says what would fit.
RotationBound ComputeRotationBound(int startRpm, int endRpm, int rpmStep, int recordLength, int boundChoice,
                                   double blockTime);

// The fixed-RPM measuring time rounded up to whole blocks: with block mode
// 0 a block is the power of two nearest to fs x lines / fmax, with block
// mode 1 the smallest power of two not below fs. A time rounded up beyond
// highest is rounded down to the most whole blocks within it instead (when
// one block fits). Unchanged when no block can be formed (fs, lines or fmax
// not above 0). The time is worked out in double and rounded to a float
// once, so that it reads as its decimal (10.24 s, not 10.240001).
float RoundFixedRpmTime(float seconds, float fs, int blockMode, float lineCount, float maxFrequency,
                        float highest = std::numeric_limits<float>::infinity());
// The range of the fixed-RPM measuring time field, s.
constexpr float kLowestFixedRpmTime = 0.1f;
constexpr float kHighestFixedRpmTime = 100.0f;

// The checks before OK, in order: start RPM not above 0 (6119), end RPM not
// above 0 (6104), start not below end (6118), step below the minimum step
// (6115), end - start below the step (6211), length below the minimum
// length (6109), gear factor not above 0 (6106). 0 when all pass.
UINT CheckEngineRotation(int startRpm, int endRpm, int rpmStep, int recordLength, float gearFactor,
                         const RotationBound& bound);
