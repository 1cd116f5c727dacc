/*
 * Computes chart points, axis bounds and RPM values from plain numbers, with no state kept between
 * calls. Input that cannot be drawn gives an empty series, a zero or a fallback instead of an
 * error. Tests written as !(x > 0.0) also catch NaN, which a plain x <= 0.0 would let through.
 */
#include "core/experiment/ExpSeries.h"

#include "platform/Format.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ExpSeries {

int DecimationStep(int n, double fs)
{
    if (!(fs > 0.0) || n <= 0)
        return 1;
    // 48000 samples at 8000 Hz last 6 s, so the step is 3; a record shorter than 4 s gives step 1.
    const double half = static_cast<double>(n) / fs * 0.5;
    // A very small fs can push the value past the int range, where the cast below would be
    // undefined; the step then becomes n, which draws sample 0 alone.
    if (!(half < static_cast<double>(std::numeric_limits<int>::max())))
        return std::max(1, n);
    return std::max(1, static_cast<int>(half));
}

double SampleToMs(double position, double fs)
{
    return fs > 0.0 ? position * 1000.0 / fs : 0.0;
}

CExpSeries TimeSeries(const float* samples, int n, double fs)
{
    CExpSeries s;
    if (!samples || n <= 0 || !(fs > 0.0))
        return s;
    const int step = DecimationStep(n, fs);
    const std::size_t count = static_cast<std::size_t>((n - 1) / step + 1);
    s.x.reserve(count);
    s.y.reserve(count);
    // The 64-bit index cannot overflow when a step is added close to the largest int. For n = 10
    // and step 3 it visits 0, 3, 6 and 9, matching the reserved (10 - 1) / 3 + 1 = 4.
    for (long long i = 0; i < n; i += step) {
        s.x.push_back(SampleToMs(static_cast<double>(i), fs));
        s.y.push_back(samples[i]);
    }
    return s;
}

double NarrowBandLineSpacing(int m, double fs)
{
    // 400 values at 8000 Hz lie 8000 / 400 x 0.5 = 10 Hz apart.
    return m > 0 ? fs / m * 0.5 : 0.0;
}

CExpSeries NarrowBandSeries(const std::vector<float>& values, double fs)
{
    CExpSeries s;
    const int m = static_cast<int>(values.size());
    const double df = NarrowBandLineSpacing(m, fs);
    for (int i = 0; i + 1 < m; ++i) {
        s.x.push_back((i + 1) * df);
        s.y.push_back(values[static_cast<std::size_t>(i + 1)]);
    }
    return s;
}

CExpSeries BandSeries(const std::vector<double>& centres, const std::vector<float>& values, double maxFreq)
{
    CExpSeries s;
    const std::size_t count = std::min(centres.size(), values.size());
    for (std::size_t k = 0; k < count; ++k) {
        // The lowest float marks a band without a value, and NaN fails the same test. A centre
        // equal to maxFreq is kept.
        if (!(values[k] > std::numeric_limits<float>::lowest()) || centres[k] > maxFreq)
            continue;
        s.x.push_back(centres[k]);
        s.y.push_back(values[k]);
    }
    return s;
}

CExpAxisBounds DecadeBounds(double lo, double hi)
{
    if (!(hi > 0.0) || !std::isfinite(hi))
        return {kFallbackFrom, kFallbackTo};
    if (!(lo > 0.0) || lo > hi)
        lo = hi;
    CExpAxisBounds b;
    // Ends of 3 and 250 give 1 to 1000. With both ends at 100 the two powers coincide, and the
    // next step widens the range to 100 to 1000.
    b.from = std::pow(10.0, std::floor(std::log10(lo)));
    b.to = std::pow(10.0, std::ceil(std::log10(hi)));
    if (!(b.to > b.from))
        b.to = b.from * 10.0;
    return b;
}

CExpAxisBounds DecadeBounds(const std::vector<double>& values, double loCeiling)
{
    double lo = loCeiling;
    double hi = 0.0;
    for (double v : values) {
        if (!(v > 0.0) || !std::isfinite(v))
            continue;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    return DecadeBounds(lo, hi);
}

double DiagnosisValue(int display, const float* samples, int n, float sensitivity, double fs)
{
    if (!samples || n <= 0)
        return 0.0;
    switch (display) {
    case 1:
    case 2: {
        float peak = 0.0f;
        for (int i = 0; i < n; ++i)
            peak = std::max(peak, std::fabs(samples[i]));
        return display == 1 ? static_cast<double>(peak * sensitivity) : static_cast<double>(peak);
    }
    case 3: {
        if (!(fs > 0.0))
            return 0.0;
        double sum = 0.0;
        for (int i = 0; i < n; ++i)
            sum += static_cast<double>(samples[i]) * samples[i];
        return sum / fs;
    }
    default:
        return 0.0;
    }
}

QString RangeAnnotation(double inputRange)
{
    return Sprintf(QStringLiteral("%5.1f"), {inputRange});
}

std::vector<double> MakeRpmList(int rpmMode, int startRpm, int endRpm, int rpmStep, int fixedRpm)
{
    std::vector<double> list;
    if (rpmMode == 1) {
        list.push_back(fixedRpm);
    } else if (rpmMode == 0) {
        for (long long rpm = startRpm; rpm <= endRpm; rpm += rpmStep) {
            list.push_back(static_cast<double>(rpm));
            // Checked after the push, so a step of 0 or less lists the start once instead of
            // looping forever.
            if (rpmStep <= 0)
                break;
        }
    }
    return list;
}

double RpmForChoice(int startRpm, int rpmStep, int k)
{
    return static_cast<double>(static_cast<long long>(startRpm) + static_cast<long long>(k) * rpmStep);
}

} // namespace ExpSeries
