// The acquisition set-up rules, worked out by hand: the sweep bound of the
// engine rotation set-up and its checks, the sampling frequencies and their
// checks with the pulse channel choice, the acceleration diagnosis blocks,
// and the unit status grid.
#include "core/acquisition/AccelDiagnosis.h"
#include "core/acquisition/EngineRotationRules.h"
#include "core/acquisition/OmraStatusGrid.h"
#include "core/acquisition/SamplingRules.h"
#include "core/bands/OctaveManager.h"
#include "core/channels/DAQConfig.h"
#include "core/channels/TlxConfig.h"
#include "platform/Resources.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One band from 11.2 to 22.4 Hz: at 16 kHz, 2 x 16000 / 11.2 = 2857 (truncated),
// so a block is 4096 samples, 0.256 s.
struct FirstBand {
    FirstBand() { bands.AddFreqInfo(16.0, 11.2, 22.4, BandType::kUserDefined); }
    COctaveManagerEx bands{BandType::kUserDefined};
};

} // namespace

// ---------------------------------------------------------------- engine rotation

TEST(EngineRotationRules, BoundOfTheRecordLengthAndOfTheStep)
{
    testing_support::TestEnvironment env;
    FirstBand band;
    const double t = RotationBlockTime(16000.0f, &band.bands);
    EXPECT_DOUBLE_EQ(t, 0.256);

    // The step is given: (6000 - 1000) x 0.256 / 50 = 25.6, so 26 s.
    RotationBound b = ComputeRotationBound(1000, 6000, 50, 10, kBoundRecordLength, t);
    EXPECT_EQ(b.minRecordLength, 26);
    EXPECT_EQ(b.minRpmStep, 0);
    EXPECT_EQ(b.recordLength, 26);
    EXPECT_EQ(b.rpmStep, 50);
    EXPECT_EQ(b.status.id(), kLengthBelowBoundMessage);
    ASSERT_EQ(b.status.args().size(), 1u);
    EXPECT_EQ(b.status.args()[0], FmtArg(26));
    EXPECT_EQ(b.minRecordLengthText, FormatResString(kMinRecordLengthText, {26}));
    EXPECT_TRUE(b.minRpmStepText.isEmpty());

    // The length is given: 5000 x 0.256 / 10 = 128, so 129 RPM.
    b = ComputeRotationBound(1000, 6000, 50, 10, kBoundRpmStep, t);
    EXPECT_EQ(b.minRpmStep, 129);
    EXPECT_EQ(b.minRecordLength, 0);
    EXPECT_EQ(b.rpmStep, 129);
    EXPECT_EQ(b.recordLength, 10);
    EXPECT_EQ(b.minRpmStepText, ">129 RPM");
    EXPECT_EQ(b.status.id(), kStepBelowBoundMessage);

    // Values at or above the bound stay and raise nothing.
    b = ComputeRotationBound(1000, 6000, 200, 10, kBoundRpmStep, t);
    EXPECT_EQ(b.rpmStep, 200);
    EXPECT_TRUE(b.status.ok());
    b = ComputeRotationBound(1000, 6000, 50, 26, kBoundRecordLength, t);
    EXPECT_TRUE(b.status.ok());
}

// A minimum above its field's range (step 1 to 10000 RPM, record 1 to
// 1000 s) is not raised into: the value stays as entered and the message
// says what would fit. With t = 0.256 s, by hand:
//  - 1 to 1000000 RPM, 3 s: step 999999 x 0.256 / 3 = 85333.2, so 85334;
//    a step of 10000 needs 999999 x 0.256 / 10000 = 25.6, 26 s; at 3 s a
//    range below 10000 x 3 / 0.256 = 117187.5 fits, at most 117187 RPM;
//  - 1 to 50000001 RPM, 3 s: step 4266667; a step of 10000 would need
//    1281 s, beyond the field: only a narrower range fits;
//  - 1000 to 6000 RPM, step 1: 5000 x 0.256 = 1280, so 1281 s; 1000 s needs
//    a step of 1.28, 2 RPM; at step 1 a range below 1000 / 0.256 = 3906.25;
//  - 1 to 50000001 RPM, step 1: 12800001 s; 1000 s would need a step of
//    12801 RPM, beyond the field.
TEST(EngineRotationRules, AMinimumBeyondItsFieldIsNotRaisedIntoAndSaysWhatWouldFit)
{
    testing_support::TestEnvironment env;
    const double t = 0.256;
    struct Case {
        int start, end, step, length, choice;
        UINT message;
        std::vector<int> args;
    };
    const Case cases[] = {
        {1, 1000000, 50, 3, kBoundRpmStep, kNoStepFitsMessage, {10000, 3, 1, 1000000, 85334, 26, 117187}},
        {1, 50000001, 50, 3, kBoundRpmStep, kNoStepFitsNarrowMessage, {10000, 3, 1, 50000001, 4266667, 117187}},
        {1000, 6000, 1, 10, kBoundRecordLength, kNoLengthFitsMessage, {1000, 1, 1000, 6000, 1281, 2, 3906}},
        {1, 50000001, 1, 10, kBoundRecordLength, kNoLengthFitsNarrowMessage, {1000, 1, 1, 50000001, 12800001, 3906}},
    };
    for (const Case& c : cases) {
        const RotationBound b = ComputeRotationBound(c.start, c.end, c.step, c.length, c.choice, t);
        EXPECT_EQ(b.rpmStep, c.step) << c.message;
        EXPECT_EQ(b.recordLength, c.length) << c.message;
        EXPECT_TRUE(b.beyondField()) << c.message;
        ASSERT_EQ(b.status.id(), c.message);
        ASSERT_EQ(b.status.args().size(), c.args.size()) << c.message;
        for (size_t i = 0; i < c.args.size(); ++i)
            EXPECT_EQ(b.status.args()[i], FmtArg(c.args[i])) << c.message << " argument " << i;
        EXPECT_EQ(CheckEngineRotation(c.start, c.end, c.step, c.length, 1.0f, b),
                  c.choice == kBoundRpmStep ? 6115u : 6109u);
    }
    // A bound at the field's top is still raised to: 1000 to 6000 RPM at
    // 128 s needs 5000 x 0.256 / 128 + 1 = 11 RPM.
    const RotationBound inside = ComputeRotationBound(1000, 6000, 5, 128, kBoundRpmStep, t);
    EXPECT_EQ(inside.rpmStep, 11);
    EXPECT_FALSE(inside.beyondField());
    EXPECT_EQ(inside.status.id(), kStepBelowBoundMessage);
}

TEST(EngineRotationRules, NoBoundInsteadOfADivisionByZero)
{
    COctaveManagerEx flat(BandType::kUserDefined);
    flat.AddFreqInfo(16.0, 16.0, 16.0, BandType::kUserDefined);
    EXPECT_EQ(RotationBlockTime(16000.0f, &flat), 0.0);
    EXPECT_EQ(RotationBlockTime(16000.0f, nullptr), 0.0);
    FirstBand band;
    EXPECT_EQ(RotationBlockTime(0.0f, &band.bands), 0.0);

    struct Case {
        int step, length, choice;
        double t;
    };
    for (const Case& c : {Case{0, 10, kBoundRecordLength, 0.256}, Case{50, 0, kBoundRpmStep, 0.256},
                          Case{50, 10, kBoundRecordLength, 0.0}, Case{50, 10, kBoundRpmStep, 0.0},
                          Case{-5, 10, kBoundRecordLength, 0.256}}) {
        const RotationBound b = ComputeRotationBound(1000, 6000, c.step, c.length, c.choice, c.t);
        EXPECT_EQ(b.minRecordLength, 0);
        EXPECT_EQ(b.minRpmStep, 0);
        EXPECT_EQ(b.rpmStep, c.step);
        EXPECT_EQ(b.recordLength, c.length);
        EXPECT_TRUE(b.status.ok());
        EXPECT_TRUE(b.minRecordLengthText.isEmpty() && b.minRpmStepText.isEmpty());
    }
}

TEST(EngineRotationRules, ChecksBeforeOkInTheirOrder)
{
    RotationBound stepBound;
    stepBound.minRpmStep = 129;
    RotationBound lengthBound;
    lengthBound.minRecordLength = 26;
    struct Case {
        int start, end, step, length;
        float gear;
        const RotationBound* bound;
        UINT message;
    };
    const RotationBound none;
    for (const Case& c : {Case{3000, 2000, 50, 10, 0.0f, &stepBound, 6118}, Case{0, 2000, 50, 10, 1.0f, &none, 6119},
                          Case{1000, 0, 50, 10, 1.0f, &none, 6104}, Case{1000, 1000, 50, 10, 1.0f, &none, 6118},
                          Case{1000, 6000, 50, 10, 1.0f, &stepBound, 6115}, Case{1000, 1100, 129, 10, 1.0f, &stepBound, 6211},
                          Case{1000, 6000, 50, 10, 1.0f, &lengthBound, 6109}, Case{1000, 6000, 50, 26, 0.0f, &lengthBound, 6106},
                          Case{1000, 6000, 50, 26, 0.5f, &lengthBound, 0}, Case{1000, 6000, 129, 10, 1.0f, &stepBound, 0}})
        EXPECT_EQ(CheckEngineRotation(c.start, c.end, c.step, c.length, c.gear, *c.bound), c.message)
            << c.start << " " << c.end << " " << c.step << " " << c.length;
}

TEST(EngineRotationRules, FixedRpmTimeFillsWholeBlocks)
{
    // Block mode 1 at 16 kHz: blocks of 16384 samples; 10 s = 160000
    // samples, 9.77 blocks, so 10 blocks = 10.24 s.
    EXPECT_FLOAT_EQ(RoundFixedRpmTime(10.0f, 16000.0f, 1, 0.0f, 0.0f), 10.24f);
    // Block mode 0: 12800 x 1600 / 5000 = 4096 samples; 1 s = 12800
    // samples, 3.125 blocks, so 4 blocks = 1.28 s.
    EXPECT_FLOAT_EQ(RoundFixedRpmTime(1.0f, 12800.0f, 0, 1600.0f, 5000.0f), 1.28f);
    // 12800 x 1000 / 5000 = 2560 lies nearer 2048 than 4096: 1 s is 6.25
    // blocks of 2048, so 7 blocks = 1.12 s. Whole blocks stay.
    EXPECT_FLOAT_EQ(RoundFixedRpmTime(1.0f, 12800.0f, 0, 1000.0f, 5000.0f), 1.12f);
    EXPECT_FLOAT_EQ(RoundFixedRpmTime(1.28f, 12800.0f, 0, 1600.0f, 5000.0f), 1.28f);
    // No block: the time as entered.
    EXPECT_FLOAT_EQ(RoundFixedRpmTime(1.0f, 0.0f, 1, 0.0f, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(RoundFixedRpmTime(1.0f, 12800.0f, 0, 1600.0f, 0.0f), 1.0f);
}

// A time that rounded up would pass the longest the field takes is rounded
// down to the most whole blocks within it; one that fits stays rounded up.
// The time is counted in double and rounded to a float once: ten blocks of
// 1.024 s are exactly the float nearest 10.24.
TEST(EngineRotationRules, ATimeRoundedBeyondTheFieldIsRoundedDownWithinIt)
{
    const struct {
        float seconds, fs;
        int blockMode;
        float lines, fmax;
        float expected;
    } cases[] = {
        // Block mode 1 at 16 kHz: 1.024 s; 99.9 s is 97.56 blocks, 98 =
        // 100.352 s above 100, so 97 = 99.328 s; 98 s is 95.7 blocks, 96 =
        // 98.304 s within.
        {99.9f, 16000.0f, 1, 0.0f, 0.0f, 99.328f},
        {100.0f, 16000.0f, 1, 0.0f, 0.0f, 99.328f},
        {98.0f, 16000.0f, 1, 0.0f, 0.0f, 98.304f},
        // Block mode 0 at 12.8 kHz, 400 lines to 5 kHz: 1024 samples, 0.08 s;
        // 99.9 s is 1248.75 blocks, 1249 = 99.92 s; 100 s is 1250 blocks.
        {99.9f, 12800.0f, 0, 400.0f, 5000.0f, 99.92f},
        {100.0f, 12800.0f, 0, 400.0f, 5000.0f, 100.0f},
        // 16 kHz, 800 lines to 5 kHz: 2048 samples, 0.128 s; 100 s is
        // 781.25 blocks, 782 = 100.096 s, so 781 = 99.968 s.
        {100.0f, 16000.0f, 0, 800.0f, 5000.0f, 99.968f},
        {0.14f, 16000.0f, 0, 800.0f, 5000.0f, 0.256f},
        {10.0f, 16000.0f, 1, 0.0f, 0.0f, 10.24f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s at " << c.fs << " Hz, mode " << c.blockMode);
        EXPECT_EQ(RoundFixedRpmTime(c.seconds, c.fs, c.blockMode, c.lines, c.fmax, 100.0f), c.expected);
    }
    // Without a highest the time is only rounded up.
    EXPECT_EQ(RoundFixedRpmTime(100.0f, 16000.0f, 1, 0.0f, 0.0f), 100.352f);
    EXPECT_EQ(CDAQConfig::RoundRecordLength(10.0f, 16000.0f), 10.24f);
    EXPECT_EQ(CDAQConfig().GetRoundedRecordLength(), 10.24f);
}

// A time rounded to whole blocks stays as it is when rounded again, although
// its float lies a hair above the whole blocks: the run set-up's OK does not
// lengthen it each time it is given.
TEST(EngineRotationRules, ARoundedTimeStaysWhenRoundedAgain)
{
    const struct {
        float seconds, fs;
        int blockMode;
        float lines, fmax, expected;
    } cases[] = {
        // Block mode 0: 25600 x 50 / 5000 = 256 samples; 0.137 s = 3507.2
        // samples, 13.7 blocks, so 14 blocks = 0.14 s; 0.14 s is 14 blocks.
        {0.137f, 25600.0f, 0, 50.0f, 5000.0f, 0.14f},
        {0.14f, 25600.0f, 0, 50.0f, 5000.0f, 0.14f},
        {0.33f, 25600.0f, 0, 50.0f, 5000.0f, 0.33f},
        // Block mode 1 at 25.6 kHz: 32768 samples, 1.28 s; 69.2 s is 54.06
        // blocks, so 55 blocks = 70.4 s; 70.4 s is 55 blocks.
        {69.2f, 25600.0f, 1, 0.0f, 0.0f, 70.4f},
        {70.4f, 25600.0f, 1, 0.0f, 0.0f, 70.4f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_FLOAT_EQ(RoundFixedRpmTime(c.seconds, c.fs, c.blockMode, c.lines, c.fmax), c.expected);
        if (c.blockMode != 0) {
            EXPECT_FLOAT_EQ(CDAQConfig::RoundRecordLength(c.seconds, c.fs), c.expected);
        }
    }
    // Every time rounded once is a fixed point of the rounding.
    for (const float fs : {12800.0f, 25600.0f, 44100.0f, 48000.0f})
        for (int mode = 0; mode < 2; ++mode)
            for (float t = 0.1f; t < 80.0f; t += 0.137f) {
                const float once = RoundFixedRpmTime(t, fs, mode, 400.0f, 5000.0f);
                // Never shorter, but for a time within single precision of whole blocks.
                ASSERT_GE(once, t * (1.0f - 1e-6f));
                ASSERT_EQ(RoundFixedRpmTime(once, fs, mode, 400.0f, 5000.0f), once) << fs << " " << mode << " " << t;
                const float length = CDAQConfig::RoundRecordLength(t, fs);
                ASSERT_EQ(CDAQConfig::RoundRecordLength(length, fs), length) << fs << " " << t;
            }
}

// ---------------------------------------------------------------- sampling

TEST(SamplingRules, FrequenciesOfTheHardware)
{
    struct Case {
        float fmax, fs;
        int limit;
    };
    for (const Case& c : {Case{5000.0f, 12800.0f, 5759}, Case{5000.1f, 25600.0f, 11519}, Case{20000.0f, 51200.0f, 23039},
                          Case{40000.0f, 102400.0f, 46079}, Case{100.0f, 12800.0f, 5759}}) {
        EXPECT_FLOAT_EQ(SamplingFrequencyFor(c.fmax), c.fs) << c.fmax;
        EXPECT_EQ(LimitFrequencyFor(SamplingFrequencyFor(c.fmax)), c.limit) << c.fmax;
    }
    EXPECT_EQ(LimitFrequencyFor(0.0f), 0);
}

TEST(SamplingRules, ChecksBeforeOkInTheirOrder)
{
    struct Case {
        float fmax, fs, limit, level;
        double pulses, engine; // as typed
        int pulseChannel;
        bool isNew;
        UINT message;
    };
    for (const Case& c : {Case{5000, 12800, 5759, 100.0f, 1, 1, 15, true, 0},
                          Case{5000, 12800, 5759, 100.5f, 1, 1, 15, true, 6103},
                          Case{5000, 12800, 5759, 0.0f, 1, 1, 15, true, 6103},
                          Case{0, 12800, 5759, 80, 1, 1, 15, true, 6116},
                          Case{5000, 0, 5759, 80, 1, 1, 15, true, 6116},
                          Case{5000, 12799, 5759, 80, 1, 1, 15, true, 6117},
                          Case{5000, 12800, 0, 80, 1, 1, 15, true, 6100},
                          Case{5000, 12800, 5759, 80, 0, 1, 15, true, 6114},
                          Case{5000, 12800, 5759, 80, 1, -1, 15, true, 6105},
                          // Counts the run cannot truncate to an int.
                          Case{5000, 12800, 5759, 80, 2147483648.0, 1, 15, true, 6114},
                          Case{5000, 12800, 5759, 80, 1e20, 1, 15, true, 6114},
                          Case{5000, 12800, 5759, 80, 1, 2147483648.0, 15, true, 6105},
                          // Counts the float they are stored in does not hold
                          // exactly: it holds every whole number up to 2^24.
                          Case{5000, 12800, 5759, 80, 16777216.0, 16777216.0, 15, true, 0},
                          Case{5000, 12800, 5759, 80, 16777217.0, 1, 15, true, 6114},
                          Case{5000, 12800, 5759, 80, 16777216.5, 1, 15, true, 6114},
                          Case{5000, 12800, 5759, 80, 1, 16777217.0, 15, true, 6105},
                          Case{5000, 12800, 5759, 80, 2147483520.0, 1, 15, true, 6114},
                          Case{5000, 12800, 5759, 80, 1, 2147483521.0, 15, true, 6105},
                          // The run cuts a fraction: 0.5 pulses would be none,
                          // 2.5 would be 2. Counts are whole.
                          Case{5000, 12800, 5759, 80, 0.5f, 1, 15, true, 6114},
                          Case{5000, 12800, 5759, 80, 2.5f, 1, 15, true, 6114},
                          Case{5000, 12800, 5759, 80, 1, 0.5f, 15, true, 6105},
                          Case{5000, 12800, 5759, 80, 1, 1.5f, 15, true, 6105},
                          Case{0, 0, 0, 0, 0.5f, 1, -1, false, 6114},
                          Case{5000, 12800, 5759, 80, 1, 1, -1, true, 6128},
                          Case{5000, 12800, 5759, 80, 1, 1, -1, false, 0},
                          // An existing project changes only its counts: the
                          // frequencies and level it shows are not checked.
                          Case{0, 0, 0, 0, 1, 1, -1, false, 0},
                          Case{5000, 12799, 0, 100.5f, 2, 3, 15, false, 0},
                          Case{0, 0, 0, 0, 0, 1, -1, false, 6114},
                          Case{0, 0, 0, 0, 2147483648.0, 1, -1, false, 6114},
                          Case{0, 0, 0, 0, 1, -1, -1, false, 6105}})
        EXPECT_EQ(CheckSamplingSettings(c.fmax, c.fs, c.limit, c.level, c.pulses, c.engine, c.pulseChannel, c.isNew),
                  c.message)
            << c.fmax << " " << c.fs << " " << c.level;
}

TEST(SamplingRules, PulseEntriesCarryTheirChannelIndex)
{
    CTlxOmraChMgr model;
    // Units 10101 and 10102 of eight channels each, channel 3 missing.
    for (int i = 0; i < 16; ++i) {
        if (i == 3)
            continue;
        CTlxOmraChInfo c;
        c.SetSerial(i < 8 ? QStringLiteral("10101") : QStringLiteral("10102"));
        c.SetUnitChannel(static_cast<BYTE>(i % 8 + 1));
        c.SetChannelIndex(static_cast<std::int16_t>(i));
        model.GetChannels().Add(c);
    }
    const std::vector<PulseChannelEntry> entries = PulseChannelEntries(model, 16);
    ASSERT_EQ(entries.size(), 15u);
    EXPECT_EQ(entries[2].text, "3: 10101-3");
    EXPECT_EQ(entries[3].text, "5: 10101-5");
    EXPECT_EQ(entries[3].channel, 4);
    EXPECT_EQ(entries[14].text, "16: 10102-8");
    EXPECT_EQ(PulseEntryOfChannel(entries, 15), 14);
    EXPECT_EQ(PulseEntryOfChannel(entries, 4), 3);
    EXPECT_EQ(PulseEntryOfChannel(entries, 3), -1);
    // Channels beyond the count have no entry.
    EXPECT_EQ(PulseChannelEntries(model, 8).size(), 7u);
}

// ---------------------------------------------------------------- acceleration diagnosis

TEST(AccelDiagnosis, BlocksPointsAndSpreads)
{
    FirstBand band;
    CAccelDiagnosis d;
    d.Reset(16000.0f, &band.bands, 10.0f);
    EXPECT_EQ(d.GetBlockLength(), 4096);
    EXPECT_EQ(d.GetPointCount(), 40); // 160000 / 4096 = 39.06

    // 10000 samples: two blocks, the last 1808 samples are left. The first
    // block has rising edges at 100.5, 900.5 and 1900.5 (800 and 1000
    // samples apart: 1200 and 960 RPM at one pulse a revolution); the
    // second has only two.
    std::vector<float> x(10000, 0.0f);
    auto edge = [&](int at) {
        for (int i = at; i < at + 50; ++i)
            x[static_cast<std::size_t>(i)] = 5.0f;
    };
    for (int at : {101, 901, 1901, 4096 + 200, 4096 + 1200})
        edge(at);
    d.Evaluate(x.data(), static_cast<int>(x.size()), 1, 1);
    ASSERT_EQ(d.GetValues().size(), 2u);
    EXPECT_NEAR(d.GetValues()[0], 240.0f, 1e-3);
    EXPECT_EQ(d.GetValues()[1], 0.0f);
    EXPECT_EQ(d.GetConsumed(), 8192);

    const std::vector<double> values = d.ValueSeries();
    ASSERT_EQ(values.size(), 40u);
    EXPECT_NEAR(values[0], 240.0, 1e-3);
    EXPECT_EQ(values[2], 0.0);
    EXPECT_EQ(d.LimitSeries(50), std::vector<double>(40, 50.0));
    EXPECT_DOUBLE_EQ(AccelChartTop(50), 55.0);

    // A new reset forgets the values; no band gives no block and no point.
    d.Reset(16000.0f, nullptr, 10.0f);
    EXPECT_EQ(d.GetBlockLength(), 0);
    EXPECT_EQ(d.GetPointCount(), 0);
    d.Evaluate(x.data(), static_cast<int>(x.size()), 1, 1);
    EXPECT_TRUE(d.GetValues().empty());
}

TEST(AccelDiagnosis, TextsAndTheWrappingClock)
{
    testing_support::TestEnvironment env;
    EXPECT_EQ(AccelRpmText(2345.67f), "2345.7 RPM");
    EXPECT_EQ(AccelRpmText(950.0f), "950.0 RPM");
    EXPECT_NEAR(AccelMeterValue(2345.67f), 2.34567, 1e-6);
    EXPECT_EQ(AccelElapsedMs(5000u, 2000u), 3000u);
    // Wrapped: 100 - 0xFFFFFF00 - 1 = 100 + 256 - 1.
    EXPECT_EQ(AccelElapsedMs(100u, 0xFFFFFF00u), 355u);
    EXPECT_EQ(AccelTimeText(1500u), FormatResString(kAccelTimeText, {1.5}));
    EXPECT_TRUE(AccelTimeText(1500u).contains(QLatin1String("1.5")));
}

// ---------------------------------------------------------------- unit status

namespace {

// Boards 3 and 5; units on board 3 chain 0 (two), board 5 chain 1 and an
// unknown board; two channels each.
void StatusModel(CTlxOmraChMgr& model)
{
    for (const auto& [number, name] : {std::pair{3, "BRD-3"}, std::pair{5, "BRD-5"}}) {
        CTlxBoardInfo b;
        b.SetBoardNumber(static_cast<BYTE>(number));
        b.SetName(QString::fromLatin1(name));
        model.GetBoards().Add(b);
    }
    struct Unit {
        const char* serial;
        const char* board;
        int chain;
        int status;
    };
    int index = 0;
    for (const Unit& u : {Unit{"00012", "BRD-3", 0, 0}, Unit{"00013", "BRD-3", 0, 1}, Unit{"00020", "BRD-5", 1, 0},
                          Unit{"00030", "BRD-9", 0, 0}}) {
        CTlxOmraInfo unit;
        unit.SetSerial(QString::fromLatin1(u.serial));
        unit.SetBoardName(QString::fromLatin1(u.board));
        unit.SetPosition(static_cast<BYTE>(u.chain));
        unit.SetStatus(static_cast<BYTE>(u.status));
        model.GetUnits().Add(unit);
        for (int ch = 1; ch <= 2; ++ch) {
            CTlxOmraChInfo c;
            c.SetSerial(unit.GetSerial());
            c.SetUnitChannel(static_cast<BYTE>(ch));
            c.SetChannelIndex(static_cast<std::int16_t>(index++));
            model.GetChannels().Add(c);
        }
    }
    model.Relink();
}

} // namespace

TEST(OmraStatusGrid, ChainsOfUnitsOnTheirSlots)
{
    CTlxOmraChMgr model;
    StatusModel(model);
    const std::vector<OmraChainRow> rows = BuildOmraChains(model);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(OmraChainLabel(rows[0]), "Slot 3 - Chain A");
    ASSERT_EQ(rows[0].channels.size(), 4u);
    QStringList cells;
    for (const CTlxOmraChInfo* c : rows[0].channels)
        cells << OmraCellText(*c) + (OmraCellMarked(*c) ? QStringLiteral(" yellow") : QStringLiteral(" green"));
    EXPECT_EQ(cells, (QStringList{"00012\n#1 green", "00012\n#2 green", "00013\n#1 yellow", "00013\n#2 yellow"}));
    EXPECT_EQ(OmraChainLabel(rows[1]), "Slot 5 - Chain B");
    EXPECT_EQ(rows[1].channels.size(), 2u);
    // A unit without a linked board: "?" as its slot.
    EXPECT_EQ(OmraChainLabel(rows[2]), "Slot ? - Chain A");
    EXPECT_EQ(rows[2].channels.size(), 2u);

    EXPECT_EQ(OmraColumnHeader(1), "OMRA 1");
    EXPECT_EQ(OmraColumnHeader(2), "OMRA 1");
    EXPECT_EQ(OmraColumnHeader(3), "OMRA 2");
    EXPECT_EQ(OmraColumnHeader(8), "OMRA 4");
}
