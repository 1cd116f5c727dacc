/*
 * Gathers the extent of plotted points and derives axis ranges from it, by whole decades or with a
 * margin, and tells which value axes are linear.
 */
#include "core/views/AxisRules.h"

#include <cmath>

void CAxisExtent::Add(double x, double y)
{
    if (std::isfinite(x)) {
        if (x < minX)
            minX = x;
        if (x > maxX)
            maxX = x;
    }
    if (std::isfinite(y)) {
        if (y < lowY)
            lowY = y;
        if (y > highY)
            highY = y;
    }
    if (std::isfinite(y) && y > 0.0) {
        if (y < minY)
            minY = y;
        if (y > maxY)
            maxY = y;
    }
}

bool DecadeRange(double lo, double hi, double& from, double& to)
{
    // The negated comparisons also reject NaN.
    if (!(lo > 0.0) || !(lo < hi) || !std::isfinite(hi))
        return false;
    // Data from 30 to 2500 gives 10 to 10000.
    from = std::pow(10.0, std::floor(std::log10(lo)));
    to = std::pow(10.0, std::ceil(std::log10(hi)));
    return true;
}

bool MarginRange(double lo, double hi, double& from, double& to)
{
    if (!std::isfinite(lo) || !std::isfinite(hi) || lo > hi)
        return false;
    const double span = hi - lo;
    double margin = span / 20.0;
    // A zero span takes its margin from the value: 40 alone gives 38 to 42.
    if (!(margin > 0.0))
        margin = lo == 0.0 ? 1.0 : std::fabs(lo) / 20.0;
    from = lo - margin;
    to = hi + margin;
    return true;
}

bool IsLinearValueAxis(int kind, bool showInDB, bool countsAreLinear)
{
    return showInDB || kind == 53 || kind == 54 || (countsAreLinear && kind == 94);
}
