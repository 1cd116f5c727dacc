#pragma once
// Decibel arithmetic, averages and the complex square root.
#include <complex>

class CGfxCalc {
public:
    // 20 log10(value / reference); callers pass 0.00002 (sound pressure) or 1.
    static double GetPressureDecibel(double value, double reference);
    // 10 log10(value): an energy or power level with reference 1.
    static double GetEnergyDecibel(double value);
    // The arithmetic mean of count values for methods 0 and 1 (both the
    // plain mean; the callers square and take the root themselves for an
    // RMS average). 0 for another method, no values or a null array.
    static double GetAverage(const double* values, int count, int method);
    // The principal complex square root.
    static std::complex<double> Csqrt(const std::complex<double>& z);
};
