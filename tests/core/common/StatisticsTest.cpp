// Robust central value, averages and power-of-two rounding.
#include "core/common/Statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

TEST(RobustEstimateTest, Examples)
{
    struct Case {
        const char* what;
        std::vector<double> x;
        double expected;
    };
    // Worked by hand from the three-value rule; b = x0 - x1, c = x1 - x2.
    const double w0 = 10.0 + (1.0 - 90.0) / 198.0; // (100, 10, 9): neither gap 100-fold
    const Case cases[] = {
        {"none", {}, 0.0},
        {"one", {7.0}, 7.0},
        {"two", {7.0, 4.0}, 5.5},
        {"equal gaps", {3.0, 2.0, 1.0}, 2.0},
        {"lower gap larger, not 100-fold", {10.0, 2.0, 1.0}, 2.0 + (1.0 - 8.0) / 198.0},
        {"upper gap 100-fold smaller", {2.001, 2.0, 0.0}, 2.0 + 0.001 / 2.0},
        {"lower gap 100-fold smaller", {1000.0, 2.0, 1.875}, 2.0 - 0.125 / 2.0},
        {"upper gap smaller, not 100-fold", {2.5, 2.0, 0.0}, 2.0 + (2.0 - 0.5) / 198.0},
        {"four: windows then two", {100.0, 10.0, 9.0, 8.0}, (w0 + 9.0) / 2.0},
        {"five: evenly spaced", {5.0, 4.0, 3.0, 2.0, 1.0}, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(RobustEstimate(c.x.data(), static_cast<int>(c.x.size())), c.expected, 1e-12);
    }
    const double x[] = {3.0, 2.0, 1.0};
    EXPECT_EQ(RobustEstimate(x, -1), 0.0);
}

TEST(RobustEstimateTest, FiveValuesReduceTwice)
{
    // (64, 16, 8, 4, 0): windows (64,16,8), (16,8,4), (8,4,0), then one more
    // window of three over their estimates.
    const double x[] = {64.0, 16.0, 8.0, 4.0, 0.0};
    const double w0 = 16.0 + (8.0 - 48.0) / 198.0;
    const double w1 = 8.0 + (4.0 - 8.0) / 198.0;
    const double w2 = 4.0;
    const double b = w0 - w1, c = w1 - w2; // c < b, not 100-fold
    EXPECT_NEAR(RobustEstimate(x, 5), w1 + (c - b) / 198.0, 1e-12);
}

TEST(AverageTest, AverageOrRobustValue)
{
    const double x[] = {1.0, 3.0, 2.0, 10.0};
    EXPECT_DOUBLE_EQ(AverageOrRobustValue(x, 4, 0), 4.0);
    EXPECT_DOUBLE_EQ(AverageOrRobustValue(x, 4, 1), 4.0);
    // Method 2 sorts a copy: (10, 3, 2, 1) -> windows (10,3,2) and (3,2,1).
    const double w0 = 3.0 + (1.0 - 7.0) / 198.0;
    EXPECT_NEAR(AverageOrRobustValue(x, 4, 2), (w0 + 2.0) / 2.0, 1e-12);
    EXPECT_EQ(x[0], 1.0); // the caller's values stay as they were
    EXPECT_EQ(AverageOrRobustValue(x, 4, 3), 0.0);
    EXPECT_EQ(AverageOrRobustValue(x, 4, -1), 0.0);
}

TEST(AverageTest, RmsOrDecibelRobustValueOverwritesTheCallersValues)
{
    double squares[] = {3.0, 4.0};
    EXPECT_NEAR(RmsOrDecibelRobustValue(squares, 2, 0), std::sqrt(12.5), 1e-12);
    EXPECT_EQ(squares[0], 9.0);
    EXPECT_EQ(squares[1], 16.0);

    double levels[] = {10.0, 1000.0, 100.0};
    // 20, 60, 40 dB; sorted (60, 40, 20): equal gaps give 40 dB = 100.
    EXPECT_NEAR(RmsOrDecibelRobustValue(levels, 3, 2), 100.0, 1e-9);
    EXPECT_NEAR(levels[0], 20.0, 1e-12);
    EXPECT_NEAR(levels[1], 60.0, 1e-12);
    EXPECT_NEAR(levels[2], 40.0, 1e-12);

    double untouched[] = {2.0, 3.0};
    EXPECT_EQ(RmsOrDecibelRobustValue(untouched, 2, 5), 0.0);
    EXPECT_EQ(untouched[0], 2.0);
}

TEST(AverageTest, DecibelRobustValueWithZeroOrNegativeValues)
{
    // A zero gives -infinity dB, which sorts last: (40, 20, -inf) has an
    // infinitely larger lower gap, so the estimate is 20 + 20 / 2 = 30 dB.
    double withZero[] = {0.0, 10.0, 100.0};
    EXPECT_NEAR(RmsOrDecibelRobustValue(withZero, 3, 2), std::pow(10.0, 1.5), 1e-9);
    // A negative value has no level; it sorts last and leaves the middle value.
    double withNegative[] = {-1.0, 10.0, 100.0};
    EXPECT_NEAR(RmsOrDecibelRobustValue(withNegative, 3, 2), 10.0, 1e-9);
}

TEST(PowerOfTwoTest, Rounding)
{
    struct Case {
        int n, nearest, next;
    };
    const Case cases[] = {
        {1, 1, 1}, {2, 2, 2}, {3, 4, 4}, {5, 4, 8}, {6, 8, 8}, {7, 8, 8}, {12, 16, 16}, {11, 8, 16},
        {1000, 1024, 1024}, {1024, 1024, 1024}, {1025, 1024, 2048}, {0, 0, 0}, {-4, 0, 0},
        {(1 << 30) + 1, 1 << 30, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(NearestPowerOfTwo(c.n), c.nearest);
        EXPECT_EQ(NextPowerOfTwo(c.n), c.next);
    }
    EXPECT_EQ(NearestPowerOfTwo(0x7FFFFFFF), 0); // 2^31 does not fit
}

TEST(PowerOfTwoTest, RatioOfLinesFrequencies)
{
    EXPECT_EQ(NearestPowerOfTwoOfRatio(400.0f, 12800.0f, 5000.0f), 1024);  // 1024 exactly
    EXPECT_EQ(NearestPowerOfTwoOfRatio(800.0f, 51200.0f, 10000.0f), 4096); // 4096
    EXPECT_EQ(NearestPowerOfTwoOfRatio(3.0f, 7.0f, 2.0f), 8);              // 10.5 -> 10 -> 8
    EXPECT_EQ(NearestPowerOfTwoOfRatio(400.0f, 12800.0f, 0.0f), 0);
    EXPECT_EQ(NearestPowerOfTwoOfRatio(1.0f, 1.0f, 4.0f), 0);
    EXPECT_EQ(NearestPowerOfTwoOfRatio(std::numeric_limits<float>::quiet_NaN(), 1.0f, 1.0f), 0);
}

} // namespace
