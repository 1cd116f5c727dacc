// Counts, steps and skips that come from a typed field and are added to,
// multiplied or used as a stride: the waterfall's row skip and RPM range,
// the moving-average widths of the data window and of the database check,
// the unit count of the channel count. Each place takes the extreme values
// a field lets through without an overflow, a hang or a value beyond its
// type.
#include "core/common/ChannelCount.h"
#include "core/common/ProjectShortcuts.h"
#include "core/measurement/DatabaseLimitCheck.h"
#include "core/results/RPMOptions.h"
#include "core/views/TLXDataCore.h"
#include "core/views/TlxWaterFallChart.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

namespace {

// The RPM points of the waterfall's octave-band range (minimum, maximum and
// step as its dialog stores them): how many, and the last.
std::vector<double> RangePoints(int minimum, int maximum, int step)
{
    CRPMOptions options;
    options.SetMode(CRPMOptions::kRangeMode);
    options.SetStartRpm(static_cast<float>(minimum));
    options.SetEndRpm(static_cast<float>(maximum));
    options.SetRpmStep(static_cast<float>(step));
    std::vector<double> points;
    options.GetRpmPoints(points);
    return points;
}

long long UnitsFor(int channels)
{
    CTestChannelCount project;
    project.SetChannelCount(channels);
    const CScopedHook provider = InstallHook(SetProjectProvider, static_cast<IProjectProvider*>(&project));
    return GetOmraUnitCount();
}

struct Row {
    const char* place;
    long long typed;
    std::function<long long(long long)> result;
    long long expected;
};

int Int(long long v) { return static_cast<int>(v); }

} // namespace

// Each expected value is worked out by hand: a skip k of n rows draws rows
// 0, k+1, 2(k+1) ... below n, that is ceil(n / (k+1)) of them, and all n
// for k <= 0; a width is range / step truncated toward zero, held to the
// int range; 8 channels make a unit, a part of 8 one more.
TEST(TypedCounts, ExtremeValuesNeitherOverflowNorHang)
{
    const auto drawnOf30 = [](long long skip) { return static_cast<long long>(waterfall::DrawnRows(30, Int(skip)).size()); };
    const auto lastOf30 = [](long long skip) { return static_cast<long long>(waterfall::DrawnRows(30, Int(skip)).back()); };
    const auto countOfMost = [](long long skip) { return static_cast<long long>(waterfall::GetDrawnRowCount(INT_MAX, Int(skip))); };
    const auto rowsAtSkip4 = [](long long rows) { return static_cast<long long>(waterfall::DrawnRows(Int(rows), 4).size()); };
    const auto checkWidthAt50 = [](long long range) { return static_cast<long long>(AveragingWidthRows(static_cast<double>(range), 50)); };
    const auto checkWidthOf1000 = [](long long step) { return static_cast<long long>(AveragingWidthRows(1000.0, Int(step))); };
    const auto dataWidthAtHalf = [](long long rpm) { return static_cast<long long>(AverageHalfWidth(1, Int(rpm), 0.5)); };
    const auto pointsFrom1000 = [](long long step) { return static_cast<long long>(RangePoints(1000, 5000, Int(step)).size()); };
    const auto pointsUpTo = [](long long maximum) { return static_cast<long long>(RangePoints(0, Int(maximum), 1).size()); };
    const auto pointsOfWidest = [](long long step) { return static_cast<long long>(RangePoints(INT_MIN, INT_MAX, Int(step)).size()); };
    const auto units = [](long long channels) { return UnitsFor(Int(channels)); };

    const Row rows[] = {
        // the waterfall's row skip over 30 rows
        {"drawn of 30, skip", 0, drawnOf30, 30},
        {"drawn of 30, skip", -1, drawnOf30, 30},
        {"drawn of 30, skip", INT_MIN, drawnOf30, 30},
        {"drawn of 30, skip", 10, drawnOf30, 3},
        {"drawn of 30, skip", 28, drawnOf30, 2},
        {"drawn of 30, skip", 29, drawnOf30, 1},
        {"drawn of 30, skip", 2147483646, drawnOf30, 1},
        {"drawn of 30, skip", INT_MAX, drawnOf30, 1},
        {"last drawn of 30, skip", 28, lastOf30, 29},
        {"last drawn of 30, skip", INT_MAX, lastOf30, 0},
        {"count of INT_MAX rows, skip", 0, countOfMost, INT_MAX},
        {"count of INT_MAX rows, skip", 1, countOfMost, 1073741824},
        {"count of INT_MAX rows, skip", INT_MAX - 1, countOfMost, 1},
        {"count of INT_MAX rows, skip", INT_MAX, countOfMost, 1},
        {"rows at skip 4, rows", 0, rowsAtSkip4, 0},
        {"rows at skip 4, rows", -1, rowsAtSkip4, 0},
        {"rows at skip 4, rows", INT_MIN, rowsAtSkip4, 0},
        {"rows at skip 4, rows", 11, rowsAtSkip4, 3},
        // the database check's averaging range over RPM rows 50 RPM apart
        {"check width at step 50, range", 0, checkWidthAt50, 0},
        {"check width at step 50, range", -1, checkWidthAt50, 0},
        {"check width at step 50, range", 149, checkWidthAt50, 2},
        {"check width at step 50, range", INT_MAX, checkWidthAt50, 42949672},
        {"check width at step 50, range", INT_MIN, checkWidthAt50, -42949672},
        {"check width at step 50, range", LLONG_MAX, checkWidthAt50, INT_MAX},
        {"check width at step 50, range", LLONG_MIN, checkWidthAt50, INT_MIN},
        {"check width of 1000 RPM, step", 0, checkWidthOf1000, 0},
        {"check width of 1000 RPM, step", -1, checkWidthOf1000, 0},
        {"check width of 1000 RPM, step", INT_MIN, checkWidthOf1000, 0},
        {"check width of 1000 RPM, step", INT_MAX, checkWidthOf1000, 0},
        {"check width of 1000 RPM, step", 300, checkWidthOf1000, 3},
        // the data window's moving-average width over rows 0.5 RPM apart
        {"data window width at step 0.5, width", 0, dataWidthAtHalf, 0},
        {"data window width at step 0.5, width", -1, dataWidthAtHalf, -2},
        {"data window width at step 0.5, width", 1073741823, dataWidthAtHalf, 2147483646},
        {"data window width at step 0.5, width", INT_MAX, dataWidthAtHalf, INT_MAX},
        {"data window width at step 0.5, width", INT_MIN, dataWidthAtHalf, INT_MIN},
        // the waterfall's RPM range: 1000 to 5000 by a step, 0 to a maximum
        // by 1 and the whole int range (at most CRPMOptions::kMaxRangePoints
        // points; the maximum INT_MAX is the float 2^31)
        {"points of 1000 to 5000, step", 0, pointsFrom1000, 1},
        {"points of 1000 to 5000, step", -1, pointsFrom1000, 1},
        {"points of 1000 to 5000, step", INT_MIN, pointsFrom1000, 1},
        {"points of 1000 to 5000, step", INT_MAX, pointsFrom1000, 1},
        {"points of 1000 to 5000, step", 50, pointsFrom1000, 81},
        {"points of 0 to a maximum, maximum", 0, pointsUpTo, 1},
        {"points of 0 to a maximum, maximum", -1, pointsUpTo, 0},
        {"points of 0 to a maximum, maximum", INT_MIN, pointsUpTo, 0},
        {"points of 0 to a maximum, maximum", INT_MAX, pointsUpTo, CRPMOptions::kMaxRangePoints},
        {"points of the int range, step", 1, pointsOfWidest, CRPMOptions::kMaxRangePoints},
        {"points of the int range, step", INT_MAX, pointsOfWidest, 3},
        // the acquisition units of the channel count
        {"units of channels", 0, units, 0},
        {"units of channels", -1, units, 0},
        {"units of channels", INT_MIN, units, 0},
        {"units of channels", 9, units, 2},
        {"units of channels", 100000, units, 12500},
        {"units of channels", INT_MAX, units, 268435456},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.result(row.typed), row.expected) << row.place << ' ' << row.typed;
}
