// Engine speed from pulse signals with known crossings and known speeds.
#include "core/bands/OctaveManager.h"
#include "core/measurement/RpmDetection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// 0 V, then 5 V from sample 100 of every 200: rising edges at 100, 300, ...
std::vector<float> SquarePulses(int count)
{
    std::vector<float> x(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        x[static_cast<size_t>(i)] = (i % 200) >= 100 ? 5.0f : 0.0f;
    return x;
}

CRpmDetection Detector(int pulseCount, int engineCount, float fs)
{
    CRpmDetection d;
    d.SetPulseCount(pulseCount);
    d.SetEngineCount(engineCount);
    d.SetSamplingFrequency(fs);
    return d;
}

} // namespace

TEST(RpmDetection, SquarePulseTrainReadsItsSpeed)
{
    // 10 kHz, an edge every 200 samples: 50 pulses per second, one per
    // revolution: 3000 RPM. Each crossing lies half a sample before the
    // first high sample, where the line from 0 to 5 V passes 2.5 V.
    const std::vector<float> x = SquarePulses(2000);
    const CRpmDetection d = Detector(1, 1, 10000.0f);

    std::vector<int> positions{42};
    EXPECT_EQ(d.GetPulsePositions(x.data(), 2000, positions, 0.0f), 10);
    for (int m = 0; m < 10; ++m)
        EXPECT_EQ(positions[static_cast<size_t>(m)], 100 + 200 * m);

    CRPMInfoListInt ints;
    ASSERT_EQ(d.GetRpmInfo(x.data(), 2000, ints), 9);
    CRPMInfoListFloat floats;
    ASSERT_EQ(d.GetRpmInfoFloat(x.data(), 2000, floats), 9);
    for (int m = 0; m < 9; ++m) {
        EXPECT_EQ(ints[m].rpm, 3000) << m;
        EXPECT_EQ(ints[m].start, 100 + 200 * m);
        EXPECT_EQ(ints[m].count, 200);
        EXPECT_NEAR(floats[m].rpm, 3000.0, 1e-9);
        EXPECT_DOUBLE_EQ(floats[m].start, 99.5 + 200 * m);
        EXPECT_EQ(floats[m].count, 200);
    }
    EXPECT_NEAR(d.GetFirstRpm(x.data(), 2000), 3000.0, 1e-9);
    EXPECT_NEAR(d.GetRpmVariation(x.data(), 2000, 0.0f), 0.0, 1e-9);
    EXPECT_NEAR(d.GetCrossingTime(x.data(), 300, 2.5f), 299.5 / 10000.0, 1e-12);
    EXPECT_NEAR(d.GetRpm(x.data(), 100, 500, 2.5f), 1500.0, 1e-9);
}

TEST(RpmDetection, TwoPulsesPerRevolutionHalveTheSpeed)
{
    const std::vector<float> x = SquarePulses(2000);
    const CRpmDetection d = Detector(2, 1, 10000.0f);
    CRPMInfoListInt ints;
    ASSERT_EQ(d.GetRpmInfo(x.data(), 2000, ints), 9);
    for (const tagIRPMINFO& r : ints)
        EXPECT_EQ(r.rpm, 1500);
    EXPECT_NEAR(d.GetFirstRpm(x.data(), 2000), 1500.0, 1e-9);
}

TEST(RpmDetection, RunUpSweepGivesTheSpeedOfEveryInterval)
{
    // 2 pulses per revolution, RPM rising linearly from 1000 to 6000 over
    // 2 s at 51.2 kHz. Pulses per second p(t) = 2 (rpm0 + a t) / 60, so the
    // pulse phase is phi(t) = phi0 + 2 (rpm0 t + a t^2 / 2) / 60 and the
    // signal 2.5 + 2.5 sin(2 pi phi) rises through 2.5 V at whole phi. The
    // start phase keeps every crossing off the sampling instants (a sample
    // exactly on the level would hide its crossing).
    const double fs = 51200.0, rpm0 = 1000.0, a = 2500.0, phi0 = 0.2371, seconds = 2.0;
    const int count = static_cast<int>(fs * seconds);
    std::vector<float> x(static_cast<size_t>(count));
    auto phase = [&](double t) { return phi0 + 2.0 * (rpm0 * t + 0.5 * a * t * t) / 60.0; };
    for (int i = 0; i < count; ++i)
        x[static_cast<size_t>(i)] = static_cast<float>(2.5 + 2.5 * std::sin(2.0 * M_PI * phase(i / fs)));
    // Crossing times: the roots of phi(t) = m.
    std::vector<double> times;
    for (int m = 1;; ++m) {
        const double c = (m - phi0) * 60.0 / 2.0;
        const double t = (-rpm0 + std::sqrt(rpm0 * rpm0 + 2.0 * a * c)) / a;
        if (t >= (count - 1) / fs)
            break;
        times.push_back(t);
    }
    const CRpmDetection d = Detector(2, 1, static_cast<float>(fs));
    CRPMInfoListFloat floats;
    ASSERT_EQ(d.GetRpmInfoFloat(x.data(), count, floats), static_cast<int>(times.size()) - 1);
    CRPMInfoListInt ints;
    ASSERT_EQ(d.GetRpmInfo(x.data(), count, ints), static_cast<int>(times.size()) - 1);
    double lowest = 1e30, highest = -1e30;
    for (int m = 0; m < floats.GetCount(); ++m) {
        const double expected = 60.0 / 2.0 / (times[static_cast<size_t>(m) + 1] - times[static_cast<size_t>(m)]);
        lowest = std::min(lowest, expected);
        highest = std::max(highest, expected);
        EXPECT_NEAR(floats[m].rpm, expected, 1e-4 * expected) << "interval " << m;
        EXPECT_NEAR(floats[m].start, times[static_cast<size_t>(m)] * fs, 1e-3) << "interval " << m;
        EXPECT_NEAR(ints[m].rpm, expected, 1.0) << "interval " << m;
        EXPECT_EQ(ints[m].start, static_cast<int>(std::ceil(times[static_cast<size_t>(m)] * fs)));
    }
    EXPECT_GT(lowest, 1000.0);
    EXPECT_LT(highest, 6000.0);
    EXPECT_NEAR(d.GetRpmVariation(x.data(), count, 0.0f), highest - lowest, 1e-3 * highest);
    EXPECT_NEAR(d.GetFirstRpm(x.data(), count), 60.0 / 2.0 / (times[1] - times[0]), 0.1);
}

TEST(RpmDetection, FewCrossings)
{
    const CRpmDetection d = Detector(1, 1, 1000.0f);
    // Two rising crossings (at 2 and 6): one record, variation 0, a first RPM.
    const std::vector<float> two{0, 0, 4, 4, 0, 0, 4, 4};
    CRPMInfoListInt ints;
    EXPECT_EQ(d.GetRpmInfo(two.data(), 8, ints), 1);
    EXPECT_EQ(ints[0].start, 2);
    EXPECT_EQ(ints[0].count, 4);
    EXPECT_EQ(ints[0].rpm, 15000); // 4 ms per revolution
    EXPECT_EQ(d.GetRpmVariation(two.data(), 8, 0.0f), 0.0);
    EXPECT_NEAR(d.GetFirstRpm(two.data(), 8), 15000.0, 1e-9);
    // One crossing.
    const std::vector<float> one{0, 0, 4, 4, 4};
    EXPECT_EQ(d.GetFirstRpm(one.data(), 5), -1.0);
    EXPECT_EQ(d.GetRpmInfo(one.data(), 5, ints), 0);
    EXPECT_TRUE(ints.IsEmpty());
    // No samples.
    CRPMInfoListFloat floats;
    floats.AddTail(tagFRPMINFO{});
    std::vector<int> positions{1, 2};
    EXPECT_EQ(d.GetMidLevel(nullptr, 0), 0.0f);
    EXPECT_EQ(d.GetFirstRpm(one.data(), 0), -1.0);
    EXPECT_EQ(d.GetRpmInfoFloat(one.data(), 0, floats), 0);
    EXPECT_TRUE(floats.IsEmpty());
    EXPECT_EQ(d.GetPulsePositions(one.data(), 0, positions, 0.0f), 0);
    EXPECT_TRUE(positions.empty());
    EXPECT_EQ(d.GetRpmVariation(one.data(), 0, 0.0f), 0.0);
}

TEST(RpmDetection, CrossingsAreStrictAtTheLevel)
{
    const CRpmDetection d = Detector(1, 1, 1000.0f);
    // The mid level is 2.5; a sample exactly on it starts and ends no crossing.
    const std::vector<float> onLevel{0, 2.5f, 5, 0, 2.5f, 5};
    EXPECT_EQ(d.FindRisingCrossing(0, onLevel.data(), 6, 0.0f), -1);
    const std::vector<float> across{0, 5, 0, 5};
    EXPECT_EQ(d.FindRisingCrossing(0, across.data(), 4, 0.0f), 1);
    EXPECT_EQ(d.FindRisingCrossing(1, across.data(), 4, 0.0f), 3);
    EXPECT_EQ(d.FindRisingCrossing(3, across.data(), 4, 0.0f), -1);
}

TEST(RpmDetection, LevelAndInterpolation)
{
    const CRpmDetection d = Detector(1, 1, 100.0f);
    // Minimum 10, maximum 20: mid level 15, used for any level <= 0.
    const std::vector<float> x{12, 10, 14, 20, 16, 12, 18};
    EXPECT_FLOAT_EQ(d.GetMidLevel(x.data(), 7), 15.0f);
    std::vector<int> positions;
    EXPECT_EQ(d.GetPulsePositions(x.data(), 7, positions, -1.0f), 2);
    EXPECT_EQ(positions, (std::vector<int>{3, 6}));
    // An explicit level is used as given.
    EXPECT_EQ(d.GetPulsePositions(x.data(), 7, positions, 11.0f), 1);
    EXPECT_EQ(positions, (std::vector<int>{2}));
    // From 14 at sample 2 to 20 at sample 3, 15 is passed a sixth of the
    // way: t = 2 1/6 samples at 100 Hz. From 12 to 18, at half way: 5.5.
    EXPECT_NEAR(d.GetCrossingTime(x.data(), 3, 15.0f), (2.0 + 1.0 / 6.0) / 100.0, 1e-12);
    EXPECT_NEAR(d.GetCrossingTime(x.data(), 6, 15.0f), 5.5 / 100.0, 1e-12);
    EXPECT_NEAR(d.GetRpm(x.data(), 3, 6, 15.0f), 60.0 / ((5.5 - 2.0 - 1.0 / 6.0) / 100.0), 1e-9);
}

TEST(RpmDetection, NoSpeedWithoutPulseCountOrTimeBase)
{
    const std::vector<float> x = SquarePulses(2000);
    const CRpmDetection cases[] = {Detector(0, 1, 10000.0f), Detector(1, 1, 0.0f), Detector(1, 1, -10.0f)};
    for (const CRpmDetection& d : cases) {
        EXPECT_EQ(d.GetRpm(x.data(), 100, 300, 2.5f), -1.0);
        EXPECT_EQ(d.GetFirstRpm(x.data(), 2000), -1.0);
        CRPMInfoListInt ints;
        EXPECT_EQ(d.GetRpmInfo(x.data(), 2000, ints), 0);
        CRPMInfoListFloat floats;
        EXPECT_EQ(d.GetRpmInfoFloat(x.data(), 2000, floats), 0);
        EXPECT_EQ(d.GetRpmVariation(x.data(), 2000, 0.0f), 0.0);
        // Pulse positions need neither.
        std::vector<int> positions;
        EXPECT_EQ(d.GetPulsePositions(x.data(), 2000, positions, 0.0f), 10);
    }
}

TEST(RpmDetection, BlockLengthForTheFirstBand)
{
    // 88.4 .. 111.4 Hz at 51200 Hz: r = 1 / 11.5, n = 4452, 2^13.
    COctaveManagerEx bands(BandType::kUserDefined);
    bands.AddFreqInfo(100.0, 88.4, 111.4, BandType::kUserDefined);
    bands.AddFreqInfo(125.0, 111.4, 140.3, BandType::kUserDefined);
    CRpmDetection d = Detector(1, 1, 51200.0f);
    EXPECT_EQ(d.GetBlockLength(), 0); // no band definition
    d.SetOctaveManager(&bands);
    EXPECT_EQ(d.GetBlockLength(), 8192);
    EXPECT_NEAR(d.GetBlockDuration(), 8192.0 / 51200.0, 1e-12);
    // A band exactly 2 fs / 2^k wide gives n = 2^k itself.
    COctaveManagerEx exact(BandType::kUserDefined);
    exact.AddFreqInfo(100.0, 95.0, 120.0, BandType::kUserDefined); // n = 51200 / 12.5 = 4096
    d.SetOctaveManager(&exact);
    EXPECT_EQ(d.GetBlockLength(), 4096);
    // Bands without width, an empty set and no time base give no length.
    COctaveManagerEx flat(BandType::kUserDefined);
    flat.AddFreqInfo(100.0, 100.0, 100.0, BandType::kUserDefined);
    d.SetOctaveManager(&flat);
    EXPECT_EQ(d.GetBlockLength(), 0);
    EXPECT_EQ(d.GetBlockDuration(), 0.0);
    COctaveManagerEx empty(BandType::kUserDefined);
    d.SetOctaveManager(&empty);
    EXPECT_EQ(d.GetBlockLength(), 0);
    d.SetOctaveManager(&bands);
    d.SetSamplingFrequency(0.0f);
    EXPECT_EQ(d.GetBlockLength(), 0);
    EXPECT_EQ(d.GetBlockDuration(), 0.0);
}

TEST(RpmInfoList, FindsTheFirstRecordOfAnExactRpm)
{
    CRPMInfoListInt list;
    list.AddTail({1000, 0, 10});
    list.AddTail({1500, 10, 20});
    list.AddTail({1500, 30, 40});
    const tagIRPMINFO* found = list.FindRpm(1500);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->start, 10);
    EXPECT_EQ(list.FindRpm(1499), nullptr);
    EXPECT_EQ(list.At(3), nullptr);
    EXPECT_EQ(list.At(-1), nullptr);
    list.RemoveAll();
    EXPECT_EQ(list.FindRpm(1000), nullptr);
}
