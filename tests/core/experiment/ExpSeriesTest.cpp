// The series of the experiment charts as plain functions: decimation of
// time records, narrow-band and band points, whole-decade axis bounds,
// diagnosis values, range annotations and the RPM choice.
#include "core/experiment/ExpSeries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(TimeSeries, TenSecondsAt16kHzTakesEveryFifthSample)
{
    const int n = 160000; // 10 s at 16000 Hz
    std::vector<float> samples(n);
    // The ramp repeats after 997 samples, a length that 5 does not divide, so the values checked
    // below tell which sample a point took.
    for (int i = 0; i < n; ++i)
        samples[static_cast<std::size_t>(i)] = static_cast<float>(i % 997);
    EXPECT_EQ(ExpSeries::DecimationStep(n, 16000.0), 5); // int(10 s x 0.5)
    const CExpSeries s = ExpSeries::TimeSeries(samples.data(), n, 16000.0);
    ASSERT_EQ(s.GetCount(), 32000);
    ASSERT_EQ(s.y.size(), 32000u);
    // 5 samples at 16000 Hz are 0.3125 ms apart.
    EXPECT_DOUBLE_EQ(s.x[0], 0.0);
    EXPECT_DOUBLE_EQ(s.x[1], 0.3125);
    EXPECT_DOUBLE_EQ(s.x[2], 0.625);
    EXPECT_DOUBLE_EQ(s.x[31999], 31999 * 0.3125);
    // Point 1 is sample 5 itself; an average over the first five samples would give 2.0.
    EXPECT_EQ(s.y[1], 5.0);
    // Point 31999 is sample 31999 x 5 = 159995, with the ramp value 475, so the stride holds to
    // the end of the record.
    EXPECT_EQ(s.y[31999], static_cast<double>(159995 % 997));
}

TEST(TimeSeries, StepIsHalfTheRecordLengthInWholeSecondsAtLeastOne)
{
    struct Case {
        int n;
        double fs;
        int step;
        int points;
    };
    // Half the seconds are cut to a whole number: 3999 samples at 1000 Hz give int(1.9995) = 1,
    // 4000 give 2. The point count is samples / step rounded up, so 4001 / 2 makes 2001.
    for (const Case& c : {Case{1999, 1000.0, 1, 1999}, // under 2 s: sample by sample
                          Case{3999, 1000.0, 1, 3999},
                          Case{4000, 1000.0, 2, 2000}, // 4 s: every second sample
                          Case{4001, 1000.0, 2, 2001}, // the last index 4000 is drawn
                          Case{60000, 1000.0, 30, 2000},
                          Case{1, 1000.0, 1, 1}}) {
        EXPECT_EQ(ExpSeries::DecimationStep(c.n, c.fs), c.step) << c.n;
        std::vector<float> samples(static_cast<std::size_t>(c.n), 1.0f);
        const CExpSeries s = ExpSeries::TimeSeries(samples.data(), c.n, c.fs);
        EXPECT_EQ(s.GetCount(), c.points) << c.n;
        // The last x is in milliseconds: 4001 samples give 2000 x 2 x 1000 / 1000 = 4000 ms.
        EXPECT_DOUBLE_EQ(s.x.back(), (c.points - 1) * c.step * 1000.0 / c.fs) << c.n;
    }
}

TEST(TimeSeries, NoSamplesOrNoSamplingFrequencyGiveNoPoints)
{
    const float one = 1.0f;
    EXPECT_EQ(ExpSeries::TimeSeries(nullptr, 10, 1000.0).GetCount(), 0);
    EXPECT_EQ(ExpSeries::TimeSeries(&one, 0, 1000.0).GetCount(), 0);
    EXPECT_EQ(ExpSeries::TimeSeries(&one, 1, 0.0).GetCount(), 0);
    // With no sampling frequency there is no length in seconds; the step is then 1, still usable
    // as a stride.
    EXPECT_EQ(ExpSeries::DecimationStep(100, 0.0), 1);
}

TEST(SpectrumSeries, NarrowBandLeavesOutZeroHertz)
{
    // 4 values at 800 Hz: df = 800 / 4 x 0.5 = 100 Hz.
    const CExpSeries s = ExpSeries::NarrowBandSeries({9.0f, 1.0f, 2.0f, 3.0f}, 800.0);
    ASSERT_EQ(s.GetCount(), 3);
    EXPECT_DOUBLE_EQ(s.x[0], 100.0);
    EXPECT_DOUBLE_EQ(s.x[2], 300.0);
    EXPECT_EQ(s.y, (std::vector<double>{1.0, 2.0, 3.0}));
    EXPECT_EQ(ExpSeries::NarrowBandSeries({}, 800.0).GetCount(), 0);
    // A lone value is the one at 0 Hz, so nothing is left to draw.
    EXPECT_EQ(ExpSeries::NarrowBandSeries({5.0f}, 800.0).GetCount(), 0);
}

TEST(SpectrumSeries, BandsAboveTheMaximumFrequencyOrWithoutValueAreDropped)
{
    // A band without a value is marked by the most negative float, not by 0: the 0.0 at 80 Hz is a
    // level and keeps its point.
    const float none = std::numeric_limits<float>::lowest();
    const std::vector<double> centres{50.0, 63.0, 80.0, 100.0, 125.0, 160.0};
    const std::vector<float> values{1.0f, none, 0.0f, 4.0f, 5.0f, 6.0f};
    const CExpSeries s = ExpSeries::BandSeries(centres, values, 125.0); // 125 is not above the maximum
    EXPECT_EQ(s.x, (std::vector<double>{50.0, 80.0, 100.0, 125.0}));
    EXPECT_EQ(s.y, (std::vector<double>{1.0, 0.0, 4.0, 5.0}));
}

TEST(DecadeBounds, WholeDecadesAroundThePositiveValues)
{
    struct Case {
        std::vector<double> values;
        double from;
        double to;
    };
    // The lower end is rounded down and the upper end up to a power of ten: 0.03 gives 0.01, 40
    // gives 100. Ends already on a power of ten stay, unless both would meet, as for the lone 10,
    // and leave the axis without length.
    for (const Case& c : {Case{{0.03, 0.5, 40.0}, 0.01, 100.0},
                          Case{{-5.0, 0.0, 0.2, 3.0}, 0.1, 10.0}, // values of 0 or below stay out
                          Case{{5.0}, 1.0, 10.0},
                          Case{{1.0, 1000.0}, 1.0, 1000.0},
                          Case{{10.0}, 10.0, 100.0}}) { // one power of ten: one decade above it
        const CExpAxisBounds b = ExpSeries::DecadeBounds(c.values);
        EXPECT_DOUBLE_EQ(b.from, c.from) << c.values.front();
        EXPECT_DOUBLE_EQ(b.to, c.to) << c.values.front();
    }
}

TEST(DecadeBounds, NoPositiveValueFallsBackToOneDecade)
{
    for (const std::vector<double>& values : {std::vector<double>{}, std::vector<double>{0.0},
                                              std::vector<double>{-3.0, -0.5, 0.0}}) {
        const CExpAxisBounds b = ExpSeries::DecadeBounds(values, ExpSeries::kSpectrumLoCeiling);
        EXPECT_DOUBLE_EQ(b.from, 0.1);
        EXPECT_DOUBLE_EQ(b.to, 1.0);
        EXPECT_TRUE(std::isfinite(b.from) && std::isfinite(b.to));
    }
    const CExpAxisBounds b = ExpSeries::DecadeBounds(0.0, 0.0);
    EXPECT_DOUBLE_EQ(b.from, 0.1);
    EXPECT_DOUBLE_EQ(b.to, 1.0);
}

TEST(DecadeBounds, TheSpectrumCeilingCapsTheLowerEnd)
{
    // Every value above 1e10: the lower end stays at 1e10.
    const CExpAxisBounds b = ExpSeries::DecadeBounds({5e11, 2e12}, ExpSeries::kSpectrumLoCeiling);
    // 5e11 alone would round down to 1e11; the ceiling pulls the lower end one decade further,
    // while the upper end still follows 2e12.
    EXPECT_DOUBLE_EQ(b.from, 1e10);
    EXPECT_DOUBLE_EQ(b.to, 1e13);
    // Band edges: the decades of the first and last centre.
    const CExpAxisBounds x = ExpSeries::DecadeBounds(20.0, 5000.0);
    EXPECT_DOUBLE_EQ(x.from, 10.0);
    EXPECT_DOUBLE_EQ(x.to, 10000.0);
}

TEST(DiagnosisValue, PeakTimesSensitivityPeakOrEnergy)
{
    // The largest magnitude belongs to the negative sample; a peak taken without the absolute
    // value would be 1.5.
    const float samples[] = {0.5f, -2.0f, 1.5f};
    // display 1: largest absolute sample 2.0 x 10 mV per unit.
    EXPECT_DOUBLE_EQ(ExpSeries::DiagnosisValue(1, samples, 3, 10.0f, 100.0), 20.0);
    EXPECT_DOUBLE_EQ(ExpSeries::DiagnosisValue(2, samples, 3, 10.0f, 100.0), 2.0);
    // display 3: (0.25 + 4 + 2.25) / 100 Hz.
    EXPECT_DOUBLE_EQ(ExpSeries::DiagnosisValue(3, samples, 3, 10.0f, 100.0), 0.065);
    // A frequency of 0 gives an energy of 0 instead of a division by it.
    EXPECT_DOUBLE_EQ(ExpSeries::DiagnosisValue(3, samples, 3, 10.0f, 0.0), 0.0);
    EXPECT_DOUBLE_EQ(ExpSeries::DiagnosisValue(4, samples, 3, 10.0f, 100.0), 0.0);
    EXPECT_DOUBLE_EQ(ExpSeries::DiagnosisValue(1, nullptr, 3, 10.0f, 100.0), 0.0);
}

TEST(RangeAnnotation, FiveWideOneDecimal)
{
    EXPECT_EQ(ExpSeries::RangeAnnotation(10.0), QStringLiteral(" 10.0"));
    EXPECT_EQ(ExpSeries::RangeAnnotation(0.1), QStringLiteral("  0.1"));
    EXPECT_EQ(ExpSeries::RangeAnnotation(1.04), QStringLiteral("  1.0"));
    EXPECT_EQ(ExpSeries::RangeAnnotation(100.0), QStringLiteral("100.0"));
}

TEST(RpmList, SweepListsTheStepsUpToTheEnd)
{
    using V = std::vector<double>;
    // Mode 0 sweeps from start to end and ignores the last argument; mode 1 gives only that last
    // RPM, and mode 2 gives none.
    EXPECT_EQ(ExpSeries::MakeRpmList(0, 1000, 3000, 500, 0), (V{1000, 1500, 2000, 2500, 3000}));
    // The next step, 3000, lies beyond 2900: the end is a limit and is not added as a point of its
    // own.
    EXPECT_EQ(ExpSeries::MakeRpmList(0, 1000, 2900, 500, 0), (V{1000, 1500, 2000, 2500}));
    EXPECT_EQ(ExpSeries::MakeRpmList(0, 3000, 1000, 500, 0), V{});
    EXPECT_EQ(ExpSeries::MakeRpmList(1, 1000, 3000, 500, 2200), V{2200});
    EXPECT_EQ(ExpSeries::MakeRpmList(2, 1000, 3000, 500, 2200), V{});
}

TEST(RpmList, AStepOfZeroOrLessListsTheStartAlone)
{
    using V = std::vector<double>;
    // Adding 0 or a negative step to 1000 would never pass 3000, so the sweep has to stop after
    // the start.
    EXPECT_EQ(ExpSeries::MakeRpmList(0, 1000, 3000, 0, 0), V{1000});
    EXPECT_EQ(ExpSeries::MakeRpmList(0, 1000, 3000, -250, 0), V{1000});
}

TEST(RpmList, ChoiceIsStartPlusPositionTimesStep)
{
    EXPECT_DOUBLE_EQ(ExpSeries::RpmForChoice(1000, 250, 0), 1000.0);
    EXPECT_DOUBLE_EQ(ExpSeries::RpmForChoice(1000, 250, 3), 1750.0);
    // The largest 32-bit int is 2147483647, 1353 less than this sum, so the arithmetic has to be
    // done in double.
    EXPECT_DOUBLE_EQ(ExpSeries::RpmForChoice(2147483000, 1000, 2), 2147485000.0); // no int overflow
}

} // namespace
