// The spectral core against independent computations: a direct DFT in long
// double, the filter recurrence run literally, closed forms and the IEC
// A-weighting table.
#include "core/measurement/SpectralCore.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <complex>
#include <random>
#include <thread>
#include <vector>

namespace {

using LD = long double;
const LD kPiL = 3.14159265358979323846264338327950288L;

std::vector<float> RandomBlock(int n, unsigned seed, float offset = 0.0f)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> x(static_cast<size_t>(n));
    for (float& v : x)
        v = dist(gen) + offset;
    return x;
}

// The filter exactly as described: run forward over (reversed block, block),
// the difference scaled by (1 + r) / 2, so that the gain at fs / 2 is 1.
std::vector<LD> ReferenceHighPass(const std::vector<float>& x, LD r)
{
    const LD g = (1 + r) / 2;
    const size_t n = x.size();
    std::vector<LD> z(2 * n);
    for (size_t i = 0; i < n; ++i) {
        z[i] = x[n - 1 - i];
        z[n + i] = x[i];
    }
    std::vector<LD> y(2 * n);
    y[0] = g * z[0];
    for (size_t m = 1; m < 2 * n; ++m)
        y[m] = g * (z[m] - z[m - 1]) + r * y[m - 1];
    return std::vector<LD>(y.begin() + static_cast<long>(n), y.end());
}

// The window weights written from their definitions.
LD ReferenceWindow(int type, int i, int n)
{
    if (n == 1)
        return 1;
    const LD c = (n - 1) / 2.0L;
    const LD x = (i - c) / c;
    switch (type) {
    case 1:
        return 1 - std::fabs(x);
    case 2:
        return 1 - x * x;
    case 3:
        return 0.5L - 0.5L * std::cos(2 * kPiL * i / (n - 1));
    case 4:
        return 0.54L - 0.46L * std::cos(2 * kPiL * i / (n - 1));
    default:
        return 1;
    }
}

// X(k) = sum x(m) e^(sign j 2 pi k m / n), in long double.
std::vector<std::complex<LD>> DirectDft(const std::vector<std::complex<LD>>& x, int sign)
{
    const size_t n = x.size();
    std::vector<LD> c(n), s(n);
    for (size_t m = 0; m < n; ++m) {
        c[m] = std::cos(2 * kPiL * m / n);
        s[m] = std::sin(2 * kPiL * m / n);
    }
    std::vector<std::complex<LD>> out(n);
    for (size_t k = 0; k < n; ++k) {
        std::complex<LD> sum = 0;
        for (size_t m = 0; m < n; ++m) {
            const size_t idx = (k * m) % n;
            sum += x[m] * std::complex<LD>(c[idx], sign * s[idx]);
        }
        out[k] = sum;
    }
    return out;
}

// The whole spectrum of a block of n samples, worked out independently.
std::vector<std::complex<LD>> ReferenceSpectrum(const std::vector<float>& samples, int n, int window, LD r, bool filter)
{
    std::vector<float> block(samples.begin(), samples.begin() + n);
    std::vector<LD> y(block.begin(), block.end());
    if (filter)
        y = ReferenceHighPass(block, r);
    std::vector<std::complex<LD>> x(static_cast<size_t>(n));
    LD sumSquares = 0;
    for (int i = 0; i < n; ++i) {
        const LD w = ReferenceWindow(window, i, n);
        x[static_cast<size_t>(i)] = y[static_cast<size_t>(i)] * w;
        sumSquares += w * w;
    }
    auto X = DirectDft(x, +1);
    const LD scale = std::sqrt(n * sumSquares);
    for (auto& v : X)
        v /= scale;
    return X;
}

struct Spectrum {
    int lines = 0;
    float spacing = 0;
    std::vector<float> re, im;
};

Spectrum Transform(const std::vector<float>& samples, float fs, float fc, int window)
{
    CFFT fft;
    fft.SetData(samples.data(), static_cast<int>(samples.size()));
    fft.SetSamplingFrequency(fs);
    fft.SetHighPassFrequency(fc);
    fft.SetWindowType(window);
    Spectrum s;
    s.lines = fft.Calculate(s.re, s.im);
    EXPECT_EQ(s.lines, fft.GetLineCount());
    s.spacing = fft.GetLineSpacing();
    return s;
}

} // namespace

// ---------------------------------------------------------------------------
// Block length, line count and spacing.

TEST(SpectralCoreBlock, BlockLengthIsTheLargestPowerOfTwoInTheBlock)
{
    struct Case {
        int count;
        float fs;
        int n;
    };
    const Case cases[] = {
        {1000, 51200.0f, 512}, {1000, 100.0f, 512}, {1024, 51200.0f, 1024}, {1024, 3.0f, 1024},
        {1025, 1000.0f, 1024}, {1, 1000.0f, 1},     {2, 1000.0f, 2},        {3, 1.0f, 2},
        {65536, 44100.0f, 65536}, {0, 1000.0f, 0},
    };
    for (const Case& c : cases) {
        std::vector<float> x(static_cast<size_t>(std::max(c.count, 1)), 1.0f);
        CFFT fft;
        fft.SetData(x.data(), c.count);
        fft.SetSamplingFrequency(c.fs);
        EXPECT_EQ(fft.GetBlockLength(), c.n) << c.count << " samples at " << c.fs;
    }
}

TEST(SpectralCoreBlock, LineCountAndSpacingFollowTheBlock)
{
    const std::vector<float> x = RandomBlock(1000, 1);
    const Spectrum s = Transform(x, 1000.0f, 0.0f, 0);
    EXPECT_EQ(s.lines, 256);
    EXPECT_FLOAT_EQ(s.spacing, 1000.0f / 512.0f);
    EXPECT_EQ(s.re.size(), 512u);
    EXPECT_EQ(s.im.size(), 512u);
}

TEST(SpectralCoreBlock, NoBlockOrNoTimeBaseGivesNoLinesAndEmptyArrays)
{
    const std::vector<float> x = RandomBlock(64, 2);
    for (const float fs : {0.0f, -100.0f}) {
        CFFT fft;
        fft.SetData(x.data(), 64);
        fft.SetSamplingFrequency(fs);
        fft.SetHighPassFrequency(20.0f);
        fft.SetWindowType(3);
        std::vector<float> re(5, 1.0f), im(5, 1.0f);
        EXPECT_EQ(fft.Calculate(re, im), 0) << fs;
        EXPECT_EQ(fft.GetLineCount(), 0);
        EXPECT_TRUE(re.empty());
        EXPECT_TRUE(im.empty());
    }
    CFFT empty;
    empty.SetSamplingFrequency(1000.0f);
    std::vector<float> re(3), im(3);
    EXPECT_EQ(empty.Calculate(re, im), 0);
    EXPECT_TRUE(re.empty() && im.empty());
}

TEST(SpectralCoreBlock, OneSampleGivesItsValueForEveryWindow)
{
    const std::vector<float> x{0.75f};
    for (int window = 0; window <= 4; ++window) {
        const Spectrum s = Transform(x, 1000.0f, 0.0f, window);
        EXPECT_EQ(s.lines, 0);
        ASSERT_EQ(s.re.size(), 1u);
        EXPECT_FLOAT_EQ(s.re[0], 0.75f) << "window " << window;
        EXPECT_FLOAT_EQ(s.im[0], 0.0f);
    }
}

TEST(SpectralCoreBlock, TwoSamplesWithAllZeroWeightsGiveAZeroSpectrum)
{
    // Triangular, Welch and Hann weights of a two-point window are both 0.
    const std::vector<float> x{0.5f, -1.0f};
    for (int window = 1; window <= 3; ++window) {
        const Spectrum s = Transform(x, 1000.0f, 0.0f, window);
        ASSERT_EQ(s.re.size(), 2u);
        for (size_t k = 0; k < 2; ++k) {
            EXPECT_EQ(s.re[k], 0.0f) << "window " << window;
            EXPECT_EQ(s.im[k], 0.0f);
        }
    }
}

// ---------------------------------------------------------------------------
// The spectrum against a direct DFT.

TEST(SpectralCoreSpectrum, MatchesADirectTransformForEveryWindowWithAndWithoutFilter)
{
    const float fs = 16000.0f;
    const float fc = 20.0f;
    const LD r = 1 - 2 * kPiL * fc / fs;
    for (const int count : {1000, 64, 8}) {
        const std::vector<float> x = RandomBlock(count, 3 + count, 0.25f);
        const std::vector<float> original = x;
        for (int window = -1; window <= 5; ++window) {
            for (const bool filter : {false, true}) {
                const Spectrum s = Transform(x, fs, filter ? fc : 0.0f, window);
                const int n = static_cast<int>(s.re.size());
                ASSERT_EQ(n, count == 1000 ? 512 : count);
                const auto expected = ReferenceSpectrum(x, n, window, r, filter);
                LD peak = 0;
                for (const auto& v : expected)
                    peak = std::max(peak, std::abs(v));
                for (int k = 0; k < n; ++k) {
                    const auto& e = expected[static_cast<size_t>(k)];
                    ASSERT_NEAR(s.re[static_cast<size_t>(k)], static_cast<double>(e.real()), 2e-5 * peak)
                        << "point " << k << " window " << window << " filter " << filter << " n " << n;
                    ASSERT_NEAR(s.im[static_cast<size_t>(k)], static_cast<double>(e.imag()), 2e-5 * peak)
                        << "point " << k << " window " << window << " filter " << filter << " n " << n;
                }
            }
        }
        EXPECT_EQ(x, original) << "the caller's samples stay unchanged";
    }
}

TEST(SpectralCoreSpectrum, BlocksOfARecalculationMatchADirectTransform)
{
    // The 20 Hz high-pass at 51.2 kHz with the Hann window, on the block
    // lengths of a recalculation, and on a block whose rest after the
    // power of two is left out.
    const float fs = 51200.0f;
    const float fc = 20.0f;
    const LD r = static_cast<LD>(CFFT::HighPassCoefficient(fc, 1.0f / fs));
    for (const int count : {1024, 2048, 2100}) {
        const std::vector<float> x = RandomBlock(count, 11 + count, 1.5f);
        for (const int window : {kWindowHann, kWindowRectangular}) {
            const Spectrum s = Transform(x, fs, fc, window);
            const int n = static_cast<int>(s.re.size());
            ASSERT_EQ(n, count == 2100 ? 2048 : count);
            const auto expected = ReferenceSpectrum(x, n, window, r, true);
            LD peak = 0;
            for (const auto& v : expected)
                peak = std::max(peak, std::abs(v));
            LD worst = 0;
            for (int k = 0; k < n; ++k) {
                const auto& e = expected[static_cast<size_t>(k)];
                worst = std::max(worst, std::abs(std::complex<LD>(s.re[static_cast<size_t>(k)],
                                                                  s.im[static_cast<size_t>(k)]) - e));
            }
            EXPECT_LT(static_cast<double>(worst / peak), 2e-5) << "n " << n << " window " << window;
        }
    }
}

TEST(SpectralCoreSpectrum, SineOnALineGivesHalfItsAmplitudeAtKAndNMinusK)
{
    const int n = 256;
    const int k0 = 19;
    std::vector<float> x(n);
    for (int i = 0; i < n; ++i)
        x[static_cast<size_t>(i)] = static_cast<float>(std::cos(2 * kPiL * k0 * i / n));
    const Spectrum s = Transform(x, 256.0f, 0.0f, 0);
    for (int k = 0; k < n; ++k) {
        const double magnitude = std::hypot(s.re[static_cast<size_t>(k)], s.im[static_cast<size_t>(k)]);
        EXPECT_NEAR(magnitude, (k == k0 || k == n - k0) ? 0.5 : 0.0, 1e-6) << "point " << k;
    }
}

TEST(SpectralCoreSpectrum, ImaginaryPartHasThePositiveExponentSign)
{
    // sin(2 pi k0 n / N) = (e^(+j..) - e^(-j..)) / 2j; with e^(+j 2 pi k n / N)
    // in the transform, X(k0) = +j N/2, so Im X(k0) / N = +1/2.
    const int n = 64;
    const int k0 = 5;
    std::vector<float> x(n);
    for (int i = 0; i < n; ++i)
        x[static_cast<size_t>(i)] = static_cast<float>(std::sin(2 * kPiL * k0 * i / n));
    const Spectrum s = Transform(x, 1000.0f, 0.0f, 0);
    EXPECT_NEAR(s.im[k0], 0.5, 1e-6);
    EXPECT_NEAR(s.im[n - k0], -0.5, 1e-6);
    EXPECT_NEAR(s.re[k0], 0.0, 1e-6);
}

TEST(SpectralCoreSpectrum, BandValueOfASineIsItsRmsForEveryWindow)
{
    // A sine of amplitude A centred on line k0: sqrt(2 * sum |X|^2) over the
    // lines around it is the RMS value A / sqrt(2), whatever the window.
    const int n = 4096;
    const int k0 = 300;
    const double amplitude = 3.0;
    std::vector<float> x(n);
    for (int i = 0; i < n; ++i)
        x[static_cast<size_t>(i)] = static_cast<float>(amplitude * std::sin(2 * kPiL * k0 * i / n + 0.3L));
    for (int window = 0; window <= 4; ++window) {
        const Spectrum s = Transform(x, 8192.0f, 0.0f, window);
        double sum = 0.0;
        for (int k = k0 - 40; k <= k0 + 40; ++k)
            sum += double(s.re[static_cast<size_t>(k)]) * s.re[static_cast<size_t>(k)] +
                   double(s.im[static_cast<size_t>(k)]) * s.im[static_cast<size_t>(k)];
        EXPECT_NEAR(std::sqrt(2.0 * sum), amplitude / std::sqrt(2.0), 2e-3 * amplitude) << "window " << window;
    }
}

TEST(SpectralCoreSpectrum, WindowScalingKeepsTheWeightedPowerOfTheBlock)
{
    // Parseval: the sum of |X(k)|^2 over all N points is
    // sum (x(i) w(i))^2 / sum w(i)^2, the weighted mean square.
    const int n = 1024;
    const std::vector<float> x = RandomBlock(n, 11);
    for (int window = 0; window <= 4; ++window) {
        const Spectrum s = Transform(x, 1000.0f, 0.0f, window);
        LD weighted = 0, weights = 0;
        for (int i = 0; i < n; ++i) {
            const LD w = ReferenceWindow(window, i, n);
            weighted += (x[static_cast<size_t>(i)] * w) * (x[static_cast<size_t>(i)] * w);
            weights += w * w;
        }
        double power = 0.0;
        for (int k = 0; k < n; ++k)
            power += double(s.re[static_cast<size_t>(k)]) * s.re[static_cast<size_t>(k)] +
                     double(s.im[static_cast<size_t>(k)]) * s.im[static_cast<size_t>(k)];
        EXPECT_NEAR(power, static_cast<double>(weighted / weights), 1e-5) << "window " << window;
    }
}

TEST(SpectralCoreSpectrum, SeveralThreadsGetTheSameSpectraAsOne)
{
    const int sizes[] = {256, 1024, 4096, 2048, 512, 8192};
    std::vector<std::vector<float>> blocks;
    std::vector<Spectrum> expected;
    for (int i = 0; i < 6; ++i) {
        blocks.push_back(RandomBlock(sizes[i], 40 + static_cast<unsigned>(i)));
        expected.push_back(Transform(blocks.back(), 16000.0f, 20.0f, i % 5));
    }
    std::vector<std::thread> threads;
    std::vector<int> mismatches(6, 0);
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                const int i = (t + round) % 6;
                CFFT fft;
                fft.SetData(blocks[static_cast<size_t>(i)].data(), sizes[i]);
                fft.SetSamplingFrequency(16000.0f);
                fft.SetHighPassFrequency(20.0f);
                fft.SetWindowType(i % 5);
                std::vector<float> re, im;
                fft.Calculate(re, im);
                if (re != expected[static_cast<size_t>(i)].re || im != expected[static_cast<size_t>(i)].im)
                    ++mismatches[static_cast<size_t>(t)];
            }
        });
    }
    for (auto& th : threads)
        th.join();
    for (int t = 0; t < 6; ++t)
        EXPECT_EQ(mismatches[static_cast<size_t>(t)], 0) << "thread " << t;
}

// ---------------------------------------------------------------------------
// Windows.

TEST(SpectralCoreWindow, WeightsOfAnEightPointWindow)
{
    // c = 3.5, x = (i - 3.5) / 3.5.
    const double triangular[8] = {0, 1 / 3.5, 2 / 3.5, 3 / 3.5, 3 / 3.5, 2 / 3.5, 1 / 3.5, 0};
    for (int i = 0; i < 8; ++i) {
        const double x = (i - 3.5) / 3.5;
        EXPECT_NEAR(CFFT::GetWindowValue(1, i, 8), triangular[i], 1e-12) << i;
        EXPECT_NEAR(CFFT::GetWindowValue(2, i, 8), 1 - x * x, 1e-12) << i;
        EXPECT_NEAR(CFFT::GetWindowValue(3, i, 8), 0.5 - 0.5 * std::cos(2 * M_PI * i / 7), 1e-12) << i;
        EXPECT_NEAR(CFFT::GetWindowValue(4, i, 8), 0.54 - 0.46 * std::cos(2 * M_PI * i / 7), 1e-12) << i;
        EXPECT_EQ(CFFT::GetWindowValue(0, i, 8), 1.0);
        EXPECT_EQ(CFFT::GetWindowValue(-1, i, 8), 1.0);
        EXPECT_EQ(CFFT::GetWindowValue(9, i, 8), 1.0);
    }
    EXPECT_NEAR(CFFT::GetWindowValue(1, 1, 8), 0.2857, 1e-4);
    EXPECT_NEAR(CFFT::GetWindowValue(1, 2, 8), 0.5714, 1e-4);
    EXPECT_NEAR(CFFT::GetWindowValue(1, 3, 8), 0.8571, 1e-4);
    EXPECT_NEAR(CFFT::GetWindowValue(4, 0, 8), 0.08, 1e-12);
    EXPECT_NEAR(CFFT::GetWindowValue(4, 7, 8), 0.08, 1e-12);
    EXPECT_NEAR(CFFT::GetWindowValue(3, 0, 8), 0.0, 1e-12);
    EXPECT_NEAR(CFFT::GetWindowValue(3, 7, 8), 0.0, 1e-12);
}

TEST(SpectralCoreWindow, OnePointWindowHasWeightOne)
{
    for (int type = 0; type <= 4; ++type)
        EXPECT_EQ(CFFT::GetWindowValue(type, 0, 1), 1.0) << type;
}

// ---------------------------------------------------------------------------
// High-pass pre-filter.

TEST(SpectralCoreHighPass, CoefficientForTwentyHertzAtSixteenKilohertz)
{
    EXPECT_NEAR(CFFT::HighPassCoefficient(20.0f, 1.0f / 16000.0f), 0.99214601836603, 1e-7);
}

// The highest cut-off taken: fs / (2 pi), where r = 1 - 2 pi fc / fs
// reaches 0, rounded down to six digits: 12800 / (2 pi) = 2037.1833,
// 16000 / (2 pi) = 2546.4791, 51200 / (2 pi) = 8148.7331. At it r is not
// below 0, a unit of the sixth digit above it r is.
TEST(SpectralCoreHighPass, TheHighestCutOffIsTheSamplingFrequencyOverTwoPiWhereTheFilterIsStillAHighPass)
{
    struct Case {
        float fs, highest, above;
    };
    for (const Case& c : {Case{12800.0f, 2037.18f, 2037.19f}, Case{16000.0f, 2546.47f, 2546.48f},
                          Case{51200.0f, 8148.73f, 8148.74f}}) {
        EXPECT_EQ(CFFT::HighestHighPassFrequency(c.fs), c.highest) << c.fs;
        const LD rAt = 1 - 2 * kPiL * static_cast<LD>(c.highest) / static_cast<LD>(c.fs);
        const LD rAbove = 1 - 2 * kPiL * static_cast<LD>(c.above) / static_cast<LD>(c.fs);
        EXPECT_GE(static_cast<double>(rAt), 0.0) << c.fs;
        EXPECT_LT(static_cast<double>(rAbove), 0.0) << c.fs;
    }
    EXPECT_EQ(CFFT::HighestHighPassFrequency(0.0f), 0.0f);
    EXPECT_EQ(CFFT::HighestHighPassFrequency(-1.0f), 0.0f);
}

namespace {
// The amplitude of the cosine of frequency f in the second half of a block
// of sampling frequency fs, by least squares over a cosine and a sine.
double AmplitudeAt(const std::vector<float>& y, double f, double fs)
{
    const size_t n = y.size();
    LD cc = 0, ss = 0, cs = 0, yc = 0, ys = 0;
    for (size_t m = n / 2; m < n; ++m) {
        const LD w = 2 * kPiL * static_cast<LD>(f) * static_cast<LD>(m) / static_cast<LD>(fs);
        const LD c = std::cos(w), s = std::sin(w);
        cc += c * c;
        ss += s * s;
        cs += c * s;
        yc += y[m] * c;
        ys += y[m] * s;
    }
    // A cosine at fs / 2 has no sine part.
    if (ss < 1e-9L * cc)
        return static_cast<double>(std::fabs(yc / cc));
    const LD det = cc * ss - cs * cs;
    const LD a = (yc * ss - ys * cs) / det;
    const LD b = (ys * cc - yc * cs) / det;
    return static_cast<double>(std::sqrt(a * a + b * b));
}

// |H(e^jw)| = (1 + r) / 2 |1 - e^-jw| / |1 - r e^-jw|, w = 2 pi f / fs.
double FirstOrderGain(LD r, double f, double fs)
{
    const std::complex<LD> e = std::polar(1.0L, -2 * kPiL * static_cast<LD>(f) / static_cast<LD>(fs));
    return static_cast<double>((1 + r) / 2 * std::abs((1.0L - e) / (1.0L - r * e)));
}

// The same in closed form: |1 - e^-jw|^2 = 2 - 2 cos w and
// |1 - r e^-jw|^2 = 1 - 2 r cos w + r^2.
double ClosedFormGain(LD r, double f, double fs)
{
    const LD c = std::cos(2 * kPiL * static_cast<LD>(f) / static_cast<LD>(fs));
    return static_cast<double>((1 + r) / 2 * std::sqrt((2 - 2 * c) / (1 - 2 * r * c + r * r)));
}

// A cosine of unit amplitude at f through the filter of cut-off fc.
// The block is long enough that the second half holds a few periods of the
// lowest frequency asked and the run-in's start has died away.
std::vector<float> FilteredCosine(float fc, double f, float fs, int n = 16384)
{
    std::vector<float> x(n);
    for (int m = 0; m < n; ++m)
        x[static_cast<size_t>(m)] = static_cast<float>(std::cos(2 * kPiL * static_cast<LD>(f) * m / static_cast<LD>(fs)));
    CFFT::HighPassFilter(fc, 1.0f / fs, x.data(), n);
    return x;
}
} // namespace

// Sines fed through the filter come out with the gain of the normalised
// first-order filter, worked from its closed form: at the cut-off, at fs / 4
// and at fs / 2, for cut-offs from 1 Hz up to the highest taken. At fs / 2
// the gain is 1 (0 dB), at fs / 4 it is (1 + r) / sqrt(2 (1 + r^2)), at most
// 1, and at the cut-off it is below both: the filter lifts no band.
TEST(SpectralCoreHighPass, SinesComeOutWithTheGainOfTheFirstOrderFilterAndNoneIsLifted)
{
    for (const float fs : {12800.0f, 51200.0f}) {
        const float highest = CFFT::HighestHighPassFrequency(fs);
        for (const float fc : {1.0f, 20.0f, 500.0f, 1500.0f, highest}) {
            const LD r = 1 - 2 * kPiL * static_cast<LD>(fc) / static_cast<LD>(fs);
            const double atQuarter = static_cast<double>((1 + r) / std::sqrt(2 * (1 + r * r)));
            EXPECT_NEAR(ClosedFormGain(r, fs / 4.0, fs), atQuarter, 1e-12) << fc;
            EXPECT_NEAR(ClosedFormGain(r, fs / 2.0, fs), 1.0, 1e-12) << fc;
            for (const double f : {static_cast<double>(fc), fs / 4.0, fs / 2.0}) {
                const double expected = ClosedFormGain(r, f, fs);
                const double gain = AmplitudeAt(FilteredCosine(fc, f, fs, 1 << 18), f, fs);
                EXPECT_NEAR(gain, expected, 1e-3 * expected) << "fs " << fs << " fc " << fc << " f " << f;
                EXPECT_LE(gain, 1.0 + 1e-4) << "fs " << fs << " fc " << fc << " f " << f;
            }
            EXPECT_LT(ClosedFormGain(r, fc, fs), atQuarter) << fc;
        }
    }
}

// The cabin's top bands at the highest cut-off at 12.8 kHz against 20 Hz:
// no band comes out above its level at 20 Hz. At r = 0 the gain is
// sin(pi f / fs) (5 kHz: -0.52 dB, 1 kHz: -12.3 dB), at 20 Hz nearly 1.
TEST(SpectralCoreHighPass, TheHighestCutOffLiftsNoBandAboveTheLowest)
{
    const float fs = 12800.0f;
    const float highest = CFFT::HighestHighPassFrequency(fs);
    for (const double f : {1000.0, 4000.0, 5000.0, 6300.0}) {
        const double low = AmplitudeAt(FilteredCosine(20.0f, f, fs), f, fs);
        const double high = AmplitudeAt(FilteredCosine(highest, f, fs), f, fs);
        EXPECT_LT(high, low) << f;
        const double expected = std::sin(static_cast<double>(kPiL) * f / fs);
        EXPECT_NEAR(high, expected, 2e-3 * expected) << f;
    }
}

// A cut-off above the highest, which a project stored before that limit
// may hold, filters as the highest does (r = 0: gain sin(w / 2), 1 at fs
// / 2), never with a coefficient below 0 (r = 1 - 2 pi 3000 / 12800 =
// -0.4726 for 3000 Hz; a run-in without bound from fs / pi on).
TEST(SpectralCoreHighPass, ACutOffAboveTheHighestFiltersAsTheHighestDoes)
{
    const float fs = 12800.0f;
    for (const float fc : {3000.0f, 4074.36f, 6400.0f, 100000.0f}) {
        for (const double f : {1000.0, 5000.0, 6400.0}) {
            const double expected = FirstOrderGain(0, f, fs);
            const std::vector<float> y = FilteredCosine(fc, f, fs);
            ASSERT_TRUE(std::all_of(y.begin(), y.end(), [](float v) { return std::isfinite(v); })) << fc;
            EXPECT_NEAR(AmplitudeAt(y, f, fs), expected, 1e-3 * expected) << "fc " << fc << " f " << f;
        }
    }
}

TEST(SpectralCoreHighPass, ConstantBlockDecaysFromTheRunIn)
{
    // z is constant, so y(m) = g c r^m and the block is g c r^(n+k),
    // g = (1 + r) / 2.
    const LD r = 0.99214601836603L;
    const LD g = (1 + r) / 2;
    const float c = 2.5f;
    for (const int n : {1, 10, 64, 300}) {
        std::vector<float> x(static_cast<size_t>(n), c);
        CFFT::HighPassFilter(20.0f, 1.0f / 16000.0f, x.data(), n);
        for (int k = 0; k < n; ++k) {
            const double expected = static_cast<double>(g * c * std::pow(r, n + k));
            EXPECT_NEAR(x[static_cast<size_t>(k)], expected, 2e-5 * expected) << "n " << n << " k " << k;
        }
    }
}

TEST(SpectralCoreHighPass, MatchesTheRecurrenceRunLiterally)
{
    struct Case {
        float fc;
        float fs;
    };
    const Case cases[] = {{20.0f, 16000.0f}, {0.1f, 51200.0f}, {400.0f, 8000.0f}, {2000.0f, 16000.0f}};
    for (const Case& c : cases) {
        const float r = CFFT::HighPassCoefficient(c.fc, 1.0f / c.fs);
        for (const int n : {1, 2, 3, 17, 63, 64, 65, 100, 128, 1000, 1024, 4096, 65536}) {
            const std::vector<float> original = RandomBlock(n, static_cast<unsigned>(n), 1.5f);
            std::vector<float> x = original;
            CFFT::HighPassFilter(c.fc, 1.0f / c.fs, x.data(), n);
            const std::vector<LD> expected = ReferenceHighPass(original, r);
            LD worst = 0;
            for (int k = 0; k < n; ++k)
                worst = std::max(worst, std::fabs(x[static_cast<size_t>(k)] - expected[static_cast<size_t>(k)]));
            // The recurrence run in single precision itself is off by up to 1.6e-5 here.
            EXPECT_LT(static_cast<double>(worst), 6e-5) << "fc " << c.fc << " n " << n;
        }
    }
}

TEST(SpectralCoreHighPass, NoCutOffLeavesTheBlock)
{
    const std::vector<float> original = RandomBlock(100, 5);
    for (const float fc : {0.0f, -5.0f}) {
        std::vector<float> x = original;
        CFFT::HighPassFilter(fc, 1.0f / 1000.0f, x.data(), 100);
        EXPECT_EQ(x, original);
    }
}

TEST(SpectralCoreHighPass, RemovesTheOffsetAndPassesHighFrequencies)
{
    // Offset 4 plus a sine of amplitude 1 on line 64 of 1024 at 16 kHz
    // (1000 Hz). The first-order filter's gain at f is
    // (1 + r) / 2 |1 - e^(-jw)| / |1 - r e^(-jw)|, w = 2 pi f / fs.
    const int n = 1024;
    const float fs = 16000.0f;
    std::vector<float> x(n);
    for (int i = 0; i < n; ++i)
        x[static_cast<size_t>(i)] = 4.0f + static_cast<float>(std::sin(2 * kPiL * 64 * i / n));
    const Spectrum plain = Transform(x, fs, 0.0f, 0);
    const Spectrum filtered = Transform(x, fs, 20.0f, 0);
    EXPECT_NEAR(plain.re[0], 4.0, 1e-5);
    // What is left of the offset is the decay c r^(n+k) of the run-in.
    const LD r = 0.99214601836603L;
    const LD residual = (1 + r) / 2 * 4 * std::pow(r, n) * (1 - std::pow(r, n)) / (1 - r) / n;
    EXPECT_NEAR(filtered.re[0], static_cast<double>(residual), 0.02);
    EXPECT_LT(std::fabs(filtered.re[0]), 0.1);
    const std::complex<LD> e = std::polar(1.0L, -2 * kPiL * 1000 / fs);
    const double gain = static_cast<double>((1 + r) / 2 * std::abs((1.0L - e) / (1.0L - r * e)));
    EXPECT_NEAR(std::hypot(filtered.re[64], filtered.im[64]), 0.5 * gain, 5e-3);
}

// ---------------------------------------------------------------------------
// Complex transform.

TEST(SpectralCoreComplexFFT, MatchesADirectTransformForBothSigns)
{
    const int n = 32;
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    // One float more in front, so that the points start off the SIMD alignment.
    std::vector<float> storage(2 * n + 1);
    for (const int offset : {0, 1}) {
        for (const int sign : {+1, -1}) {
            float* data = storage.data() + offset;
            std::vector<std::complex<LD>> x(n);
            for (int i = 0; i < n; ++i) {
                data[2 * i] = dist(gen);
                data[2 * i + 1] = dist(gen);
                x[static_cast<size_t>(i)] = {data[2 * i], data[2 * i + 1]};
            }
            ComplexFFT(data, n, sign);
            const auto expected = DirectDft(x, sign);
            for (int k = 0; k < n; ++k) {
                EXPECT_NEAR(data[2 * k], static_cast<double>(expected[static_cast<size_t>(k)].real()), 1e-5);
                EXPECT_NEAR(data[2 * k + 1], static_cast<double>(expected[static_cast<size_t>(k)].imag()), 1e-5);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// A weighting and powers of two.

TEST(SpectralCoreAWeighting, ZeroAtOneKilohertz)
{
    const double correction = ApplyAWeighting(1000.0, 0.0);
    EXPECT_GT(correction, 0.0);
    EXPECT_LT(correction, 2e-4);
    EXPECT_NEAR(ApplyAWeighting(1000.0, 60.0), 60.0, 2e-4);
    EXPECT_NEAR(AWeightingRatio(1000.0), 1.0, 5e-5);
}

TEST(SpectralCoreAWeighting, CorrectionsOfTheDefinition)
{
    EXPECT_NEAR(ApplyAWeighting(100.0, 60.0), 40.86, 0.01);
    EXPECT_NEAR(ApplyAWeighting(63.0, 0.0), -26.22, 0.01);
    EXPECT_NEAR(ApplyAWeighting(125.0, 0.0), -16.19, 0.01);
    EXPECT_NEAR(ApplyAWeighting(4000.0, 0.0), 0.96, 0.01);
    EXPECT_NEAR(ApplyAWeighting(8000.0, 0.0), -1.15, 0.01);
}

TEST(SpectralCoreAWeighting, InsideTheClassOneToleranceOfIec61672)
{
    // IEC 61672-1:2013 Table 3: A weighting at the exact base-ten
    // frequencies 1000 * 10^(k/10) and the class 1 limits (-inf below).
    struct Row {
        int k;
        double a;
        double upper;
        double lower;
    };
    const double inf = 1e9;
    const Row rows[] = {
        {-20, -70.4, 3.0, -inf}, {-19, -63.4, 2.5, -inf}, {-18, -56.7, 2.0, -4.0}, {-17, -50.5, 2.0, -2.0},
        {-16, -44.7, 2.0, -1.5}, {-15, -39.4, 1.5, -1.5},  {-14, -34.6, 1.0, -1.0}, {-13, -30.2, 1.0, -1.0},
        {-12, -26.2, 1.0, -1.0}, {-11, -22.5, 1.0, -1.0},  {-10, -19.1, 1.0, -1.0}, {-9, -16.1, 1.0, -1.0},
        {-8, -13.4, 1.0, -1.0},  {-7, -10.9, 1.0, -1.0},   {-6, -8.6, 1.0, -1.0},   {-5, -6.6, 1.0, -1.0},
        {-4, -4.8, 1.0, -1.0},   {-3, -3.2, 1.0, -1.0},    {-2, -1.9, 1.0, -1.0},   {-1, -0.8, 1.0, -1.0},
        {0, 0.0, 0.7, -0.7},     {1, 0.6, 1.0, -1.0},      {2, 1.0, 1.0, -1.0},     {3, 1.2, 1.0, -1.0},
        {4, 1.3, 1.0, -1.0},     {5, 1.2, 1.0, -1.0},      {6, 1.0, 1.0, -1.0},     {7, 0.5, 1.5, -1.5},
        {8, -0.1, 1.5, -2.0},    {9, -1.1, 1.5, -2.5},     {10, -2.5, 2.0, -3.0},   {11, -4.3, 2.0, -5.0},
        {12, -6.6, 2.5, -16.0},  {13, -9.3, 3.0, -inf},
    };
    for (const Row& row : rows) {
        const double f = 1000.0 * std::pow(10.0, row.k / 10.0);
        const double deviation = ApplyAWeighting(f, 0.0) - row.a;
        EXPECT_LE(deviation, row.upper) << f << " Hz";
        EXPECT_GE(deviation, row.lower) << f << " Hz";
        // The table's values are rounded to 0.1 dB.
        EXPECT_NEAR(deviation, 0.0, 0.051) << f << " Hz";
    }
}

TEST(SpectralCorePowerOfTwo, RoundsUp)
{
    EXPECT_EQ(RoundUpToPowerOfTwo(1000), 1024);
    EXPECT_EQ(RoundUpToPowerOfTwo(1024), 1024);
    EXPECT_EQ(RoundUpToPowerOfTwo(1025), 2048);
    EXPECT_EQ(RoundUpToPowerOfTwo(1), 1);
    EXPECT_EQ(RoundUpToPowerOfTwo(3), 4);
}
