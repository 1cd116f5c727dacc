// The numbers of the universal-file writer's datasets 58: every value and
// header field as the C library's printf writes it with the format's field
// (values "%13.5E", six to a line; integers "%5d", "%10d" ...), over values
// whose rounding, exponent or sign is hard to get right and thousands of
// pseudo-random ones of every magnitude.
#include "core/planning/UfGen.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

std::string PrintfText(const char* format, auto... args)
{
    char buffer[512];
    const int n = std::snprintf(buffer, sizeof buffer, format, args...);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

std::vector<std::string> TextLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The lines of a dataset before its values: delimiter, number, five ID
// lines and records 6 to 11.
constexpr std::size_t kUfGenHeaderLines = 13;

// A run of one point whose line i holds values[i] (line i lies at i Hz).
ufgen::RunUp RunOfValues(const std::vector<double>& values)
{
    ufgen::RunUp run;
    run.lineCount = static_cast<int>(values.size());
    run.minimum = 0.0;
    run.increment = 1.0;
    run.rpms = {3000.0};
    ufgen::Point p;
    p.subsystem = QStringLiteral("Cabin");
    p.shortName = QStringLiteral("C");
    p.node = 7;
    p.cavity = true;
    p.background = [values](double hz, double) { return values.at(static_cast<std::size_t>(std::lround(hz))); };
    run.points = {p};
    return run;
}

// Values whose printing is hard: rounding up to the next power of ten,
// exact ties (rounded to even), the ends of the normal and subnormal
// ranges, exponents of one, two and three digits, both signs, infinities
// and NaNs. (A zero is no value of a line: the writer's zero is tested with
// the header's fields.)
std::vector<double> HardValues()
{
    constexpr double max = std::numeric_limits<double>::max();
    constexpr double minNormal = std::numeric_limits<double>::min();
    constexpr double minSubnormal = std::numeric_limits<double>::denorm_min();
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> values = {
        1.0,        9.999995,    9.9999949999, 9.99999,   0.000999995, 0.00099999499, 99999.95,    999999.5,
        9.999995e99, 9.999995e-100, 1e100,      1e-100,    1e9,         1e-9,          1.5,         0.1,
        // Exact ties at the sixth digit: 0.001953125 (2^-9), 9765625 (5^10), 1953125 (5^9).
        0.001953125, 9765625.0,  1953125.0,    0.1953125, 48828125.0, 1e10,           1e-10,       123456789.0,
        max,        minNormal,   std::nextafter(minNormal, 0.0), minSubnormal, 2.0 * minSubnormal,
        std::nextafter(max, 0.0), 1e308,      1e-308,    1e-320,      4.9406564584124654e-324, 5e-324,
        inf,        nan,         std::nextafter(1.0, 2.0), std::nextafter(10.0, 0.0), 0.5e-5, 12345.65};
    const std::size_t positive = values.size();
    for (std::size_t k = 0; k < positive; ++k)
        values.push_back(-values[k]);
    return values;
}

// Doubles of every magnitude: random bit patterns (every exponent alike,
// subnormals, infinities and NaNs among them), random mantissas over
// exponents from -320 to 320, and decimals of seven digits ending in 5,
// which lie next to a tie of the sixth.
std::vector<double> RandomValues()
{
    std::mt19937_64 draw(20260612);
    std::vector<double> values;
    for (int k = 0; k < 2000; ++k) {
        const double v = std::bit_cast<double>(static_cast<std::uint64_t>(draw()));
        if (v != 0.0)
            values.push_back(v);
    }
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> exponent(-320, 308);
    for (int k = 0; k < 2000; ++k) {
        const double v = mantissa(draw) * std::pow(10.0, exponent(draw));
        if (v != 0.0 && std::isfinite(v))
            values.push_back(k % 2 ? -v : v);
    }
    std::uniform_int_distribution<int> digits(100000, 999999);
    std::uniform_int_distribution<int> scale(-30, 30);
    for (int k = 0; k < 2000; ++k) {
        const double v = (digits(draw) * 10.0 + 5.0) * std::pow(10.0, scale(draw) - 6);
        values.push_back(k % 3 ? v : -v);
    }
    return values;
}

// The value lines printf gives: six fields of "%13.5E" to a line.
std::vector<std::string> PrintfValueLines(const std::vector<double>& values)
{
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < values.size(); ++i) {
        line += PrintfText("%13.5E", values[i]);
        if (i % 6 == 5 || i + 1 == values.size()) {
            lines.push_back(line);
            line.clear();
        }
    }
    return lines;
}

void ExpectValuesPrintedAsPrintf(const std::vector<double>& values)
{
    const ufgen::RunUp run = RunOfValues(values);
    const std::vector<std::string> lines = TextLines(ufgen::Dataset58(run, run.points.front(), 3000.0, 0));
    const std::vector<std::string> expected = PrintfValueLines(values);
    ASSERT_EQ(lines.size(), kUfGenHeaderLines + expected.size() + 1);
    EXPECT_EQ(lines[8], PrintfText("%10d%10d%10d%13.5E%13.5E%13.5E", 2, static_cast<int>(values.size()), 1, 0.0, 1.0,
                                   3000.0));
    EXPECT_EQ(lines.back(), "    -1");
    for (std::size_t k = 0; k < expected.size(); ++k) {
        const std::string& line = lines[kUfGenHeaderLines + k];
        if (line == expected[k])
            continue;
        // Name the first value that differs.
        for (std::size_t i = 6 * k; i < values.size() && i < 6 * k + 6; ++i) {
            const std::string field = line.substr(13 * (i - 6 * k), 13);
            EXPECT_EQ(field, PrintfText("%13.5E", values[i])) << "value " << PrintfText("%.17g", values[i]);
        }
        EXPECT_EQ(line, expected[k]);
    }
}

} // namespace

TEST(UfGenNumbers, HardValuesAreWrittenAsPrintfWritesThem)
{
    ExpectValuesPrintedAsPrintf(HardValues());
}

TEST(UfGenNumbers, RandomValuesOfEveryMagnitudeAreWrittenAsPrintfWritesThem)
{
    const std::vector<double> values = RandomValues();
    ASSERT_GT(values.size(), 5000u);
    ExpectValuesPrintedAsPrintf(values);
}

TEST(UfGenNumbers, HeaderFieldsAreWrittenAsPrintfWritesThem)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    const struct {
        double minimum, increment, rpm;
        int functionType, node, abscissaType;
        bool cavity;
    } cases[] = {
        {0.0, 1.25, 1000.0, 12, 1, 18, false},
        {-0.0, 0.5, -0.0, 1, 12345, 17, true},
        {-2.5, 9.999995e-5, 6000.0, -1, -7, 0, false},
        {1e-320, 1e300, 999999.5, INT_MAX, INT_MAX, INT_MIN, true},
        {-1.7976931348623157e308, -inf, 0.001953125, INT_MIN, INT_MIN, INT_MAX, false},
        {12.0, 123456789.0, 99999.95, 123456, 1234567890, 99999, true},
    };
    for (const auto& c : cases) {
        ufgen::RunUp run;
        run.lineCount = 0;
        run.minimum = c.minimum;
        run.increment = c.increment;
        run.functionType = c.functionType;
        run.abscissaType = c.abscissaType;
        ufgen::Point p;
        p.subsystem = QStringLiteral("Dash Panel");
        p.shortName = QStringLiteral("DP");
        p.node = c.node;
        p.cavity = c.cavity;
        const std::vector<std::string> lines = TextLines(ufgen::Dataset58(run, p, c.rpm, 0));
        ASSERT_EQ(lines.size(), kUfGenHeaderLines + 1);
        const std::string label = "rpm " + PrintfText("%.17g", c.rpm) + ", node " + std::to_string(c.node);
        EXPECT_EQ(lines[7], PrintfText("%5d%10d%5d%10d %-10s%10d%4d %-10s%10d%4d", c.functionType, 1, 1, 0, "PNT",
                                       c.node, 3, "NONE", 0, 0))
            << label;
        EXPECT_EQ(lines[8], PrintfText("%10d%10d%10d%13.5E%13.5E%13.5E", 2, 0, 1, c.minimum, c.increment, c.rpm))
            << label;
        EXPECT_EQ(lines[9], PrintfText("%10d%5d%5d%5d %-20s %-20s", c.abscissaType, 0, 0, 0, "Frequency", "Hz"))
            << label;
        EXPECT_EQ(lines[10], c.cavity ? PrintfText("%10d%5d%5d%5d %-20s %-20s", 15, 0, 0, 0, "Pressure", "Pa")
                                      : PrintfText("%10d%5d%5d%5d %-20s %-20s", 12, 0, 0, 0, "Acceleration", "m/s2"))
            << label;
        for (std::size_t k : {11u, 12u})
            EXPECT_EQ(lines[k], PrintfText("%10d%5d%5d%5d %-20s %-20s", 0, 0, 0, 0, "NONE", "NONE")) << label;
    }
}
