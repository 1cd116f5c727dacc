/*
 * Reduces measured values to one central figure, by mean or robust estimate, and rounds sizes to
 * powers of two. The robust path sorts a copy in descending order, then shrinks it through
 * overlapping windows of three. RobustEstimate does not sort, so its callers must.
 */
#include "core/common/Statistics.h"

#include "core/bands/GfxCalc.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Leans from the middle value toward its nearer neighbour. For 10, 9, 5 the gaps are 1 and 4,
// giving 9 + 3/99/2, about 9.015. Where one gap is 100 times the other, both formulas shift by
// half the smaller gap, so the result does not jump. Equal gaps, or a NaN gap, give the middle
// value.
double RobustOfThree(const double* x)
{
    const double b = std::fabs(x[0] - x[1]);
    const double c = std::fabs(x[1] - x[2]);
    if (b < c)
        return 100.0 * b < c ? x[1] + b / 2.0 : x[1] + (c - b) * 0.010101010101010102 / 2.0;
    if (c < b)
        return 100.0 * c < b ? x[1] - c / 2.0 : x[1] + (c - b) * 0.010101010101010102 / 2.0;
    return x[1];
}

// Descending order; a value that is not a number goes last, so the sort
// stays well defined for levels of zero or negative values.
std::vector<double> SortedDescending(const double* values, int count)
{
    std::vector<double> v(values, values + count);
    std::sort(v.begin(), v.end(), [](double a, double b) {
        if (std::isnan(a))
            return false;
        if (std::isnan(b))
            return true;
        return a > b;
    });
    return v;
}

} // namespace

double RobustEstimate(const double* values, int count)
{
    if (count <= 0 || !values)
        return 0.0;
    if (count == 1)
        return values[0];
    if (count == 2)
        return (values[0] + values[1]) / 2.0;
    if (count == 3)
        return RobustOfThree(values);
    // Each pass replaces the run by the estimates of its windows of three
    // (in their order, not re-sorted); window i only reads entries i..i+2,
    // so the pass can overwrite in place.
    std::vector<double> w(values, values + count);
    // Each pass drops two values: 7 shrinks to 5 and 3, 6 to 4 and 2, so the final call meets a
    // direct case.
    int n = count;
    while (n > 3) {
        for (int i = 0; i + 2 < n; ++i)
            w[static_cast<size_t>(i)] = RobustOfThree(&w[static_cast<size_t>(i)]);
        n -= 2;
    }
    return RobustEstimate(w.data(), n);
}

double AverageOrRobustValue(const double* values, int count, int method)
{
    switch (method) {
    case 0:
    case 1:
        return CGfxCalc::GetAverage(values, count, method);
    case 2:
        if (!values || count <= 0)
            return 0.0;
        {
            const std::vector<double> sorted = SortedDescending(values, count);
            return RobustEstimate(sorted.data(), count);
        }
    default:
        return 0.0;
    }
}

double RmsOrDecibelRobustValue(double* values, int count, int method)
{
    if (!values || count <= 0)
        return 0.0;
    switch (method) {
    case 0:
    case 1:
        for (int i = 0; i < count; ++i)
            values[i] *= values[i];
        return std::sqrt(CGfxCalc::GetAverage(values, count, method));
    case 2: {
        // Zero becomes minus infinity and a negative value NaN, which the sort has to cope with.
        for (int i = 0; i < count; ++i)
            values[i] = 20.0 * std::log10(values[i]);
        const std::vector<double> sorted = SortedDescending(values, count);
        return std::pow(10.0, RobustEstimate(sorted.data(), count) / 20.0);
    }
    default:
        return 0.0;
    }
}

int NextPowerOfTwo(int n)
{
    // Above 2^30 the next power would not fit an int.
    if (n < 1 || n > (1 << 30))
        return 0;
    int p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

int NearestPowerOfTwo(int n)
{
    if (n < 1)
        return 0;
    // 64 bits wide, as c * 2 can reach 2^31. For n = 5 the result is 4; for 6 the tie goes to 8.
    std::int64_t c = 1;
    while (c * 2 <= n)
        c *= 2;
    const std::int64_t result = (n - c < 2 * c - n) ? c : 2 * c;
    return result > INT_MAX ? 0 : static_cast<int>(result);
}

int NearestPowerOfTwoOfRatio(float a, float b, float c)
{
    const double ratio = static_cast<double>(a) * b / c;
    // Tested before the cast, because converting NaN, infinity or an out-of-range value to int is
    // undefined.
    if (!std::isfinite(ratio) || ratio < 1.0 || ratio > static_cast<double>(INT_MAX))
        return 0;
    return NearestPowerOfTwo(static_cast<int>(ratio));
}
