#include "core/bands/GfxCalc.h"

#include <cmath>

double CGfxCalc::GetPressureDecibel(double value, double reference)
{
    return 20.0 * std::log10(value / reference);
}

double CGfxCalc::GetEnergyDecibel(double value)
{
    return 10.0 * std::log10(value);
}

double CGfxCalc::GetAverage(const double* values, int count, int method)
{
    if (!values || count <= 0 || (method != 0 && method != 1))
        return 0.0;
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += values[i];
    return sum / count;
}

std::complex<double> CGfxCalc::Csqrt(const std::complex<double>& z)
{
    return std::sqrt(z);
}
