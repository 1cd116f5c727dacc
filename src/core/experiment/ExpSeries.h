#pragma once
// The numbers behind the charts of the experiment window, as plain
// functions of plain values: which samples of a record are drawn, the
// points of a narrow-band or band spectrum, the whole-decade bounds of the
// logarithmic axes, the value of one local point in the diagnosis chart,
// the range annotations and the RPM choice of the window.
#include <QString>
#include <vector>

// The points of one chart series.
struct CExpSeries {
    std::vector<double> x;
    std::vector<double> y;
    int GetCount() const { return static_cast<int>(x.size()); }
};

// The bounds of one axis.
struct CExpAxisBounds {
    double from = 0.0;
    double to = 0.0;
};

namespace ExpSeries {

// The bounds an axis takes when the values give no whole decade: 0.1 to 1.
inline constexpr double kFallbackFrom = 0.1;
inline constexpr double kFallbackTo = 1.0;

// Every s-th sample of a record of n samples at fs Hz is drawn, where s is
// the whole part of half the record length in seconds, at least 1.
int DecimationStep(int n, double fs);

// The drawn samples of a record: indexes 0, s, 2s, ... below n at
// index x 1000 / fs ms. Empty without samples or with fs <= 0.
CExpSeries TimeSeries(const float* samples, int n, double fs);

// The time axis of a list of events at sample positions: position x 1000 / fs ms.
double SampleToMs(double position, double fs);

// A narrow-band spectrum of m values (value i at line i), drawn without the
// value at 0 Hz: m - 1 points at (i + 1) x df, df = fs / m x 0.5.
CExpSeries NarrowBandSeries(const std::vector<float>& values, double fs);
double NarrowBandLineSpacing(int m, double fs);

// A band spectrum: one point per band whose value is above the lowest float
// and whose centre is not above maxFreq, at the band's centre.
CExpSeries BandSeries(const std::vector<double>& centres, const std::vector<float>& values, double maxFreq);

// 10^floor(log10 lo) to 10^ceil(log10 hi), where lo is the smallest value
// above 0 (loCeiling when none is smaller) and hi the largest value above 0;
// one decade (0.1 to 1) when no value is above 0. When lo and hi give the
// same power of ten the upper bound is one decade higher.
CExpAxisBounds DecadeBounds(const std::vector<double>& values, double loCeiling = 1e300);
// The same rule for two given ends (lo the smallest, hi the largest value):
// without a positive hi the fallback decade; a lo not above 0 is taken as hi.
CExpAxisBounds DecadeBounds(double lo, double hi);
// The lo ceiling of the spectrum charts.
inline constexpr double kSpectrumLoCeiling = 1e10;

// The value of one local point in the diagnosis chart:
//   display 1: the largest absolute sample x the sensitivity (mV);
//   display 2: the largest absolute sample;
//   display 3: the sum of the squared samples / fs (0 with fs <= 0).
// 0 for any other display and without samples.
double DiagnosisValue(int display, const float* samples, int n, float sensitivity, double fs);

// The input range as the diagnosis chart writes it beside a peak: "%5.1f".
QString RangeAnnotation(double inputRange);

// The RPM choice of the experiment window. Mode 0: start, start + step, ...
// up to and including the last value not above end (a step of 0 or less
// lists the start alone); mode 1: the fixed RPM alone; other modes: none.
std::vector<double> MakeRpmList(int rpmMode, int startRpm, int endRpm, int rpmStep, int fixedRpm);

// The RPM of entry k of the choice: start + k x step, in integers.
double RpmForChoice(int startRpm, int rpmStep, int k);

} // namespace ExpSeries
