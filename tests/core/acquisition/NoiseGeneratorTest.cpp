// The test-noise generator: the white and pink fills, their spectra, the
// alternating buffers the sound output pulls, and opening the output.
#include "AcqTestSupport.h"
#include "FakeSoundOutput.h"
#include "core/acquisition/NoiseGenerator.h"
#include "core/measurement/SpectralCore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using acq_test::FakeSound;

// Has to equal the 44100 given to the generators' constructors, because the helpers use it to turn
// FFT bins into hertz. With segments of 4096 samples one bin is about 10.77 Hz wide.
constexpr double kRate = 44100.0;
// The order matters: results are matched by index, with index 0 as the 250 Hz reference and index
// 6 as the 16 kHz band. The top band would reach 22627 Hz, but a measured spectrum ends just below
// half the sample rate, at 22050 Hz.
const double kBandCentres[] = {250, 500, 1000, 2000, 4000, 8000, 16000};

// Collects n samples in requests of at most 1000, as a sound output would. The loop advances by
// what ReadSamples returns, so it ends only if the calls keep delivering samples.
std::vector<std::int16_t> Pull(CNoiseGenerator& g, int n)
{
    std::vector<std::int16_t> x(static_cast<std::size_t>(n));
    int done = 0;
    while (done < n)
        done += g.ReadSamples(x.data() + done, std::min(1000, n - done));
    return x;
}

// Mean power density (relative) of each octave band (fc / sqrt 2 .. fc sqrt 2):
// Welch's method over Hann-windowed segments of 4096 samples, mean removed.
std::vector<double> BandLevels(const std::vector<std::int16_t>& x)
{
    // Samples of both generators are zero or positive, so they carry a large constant offset.
    // Subtracting the mean keeps it out of the spectrum.
    double mean = 0.0;
    for (std::int16_t v : x)
        mean += v;
    mean /= static_cast<double>(x.size());
    constexpr int n = 4096;
    std::vector<double> psd(n / 2, 0.0);
    std::vector<float> buffer(2 * n);
    // The segments do not overlap and an incomplete last one is dropped: 2^21 samples give 512
    // segments. The sum is never divided by their number or by the window's power, which shifts
    // all bands by the same number of decibels, so callers may compare only differences between
    // bands.
    for (std::size_t start = 0; start + n <= x.size(); start += n) {
        for (int i = 0; i < n; ++i) {
            const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / n);
            // ComplexFFT takes interleaved real and imaginary parts and leaves its result in the
            // same buffer, so both parts must be written anew for each segment.
            buffer[static_cast<std::size_t>(2 * i)] = static_cast<float>(w * (x[start + static_cast<std::size_t>(i)] - mean));
            buffer[static_cast<std::size_t>(2 * i + 1)] = 0.0f;
        }
        ComplexFFT(buffer.data(), n, -1);
        // The input is real, so the upper half of the spectrum mirrors the lower and adds nothing.
        for (int k = 0; k < n / 2; ++k) {
            const double re = buffer[static_cast<std::size_t>(2 * k)], im = buffer[static_cast<std::size_t>(2 * k + 1)];
            psd[static_cast<std::size_t>(k)] += re * re + im * im;
        }
    }
    std::vector<double> levels;
    for (double fc : kBandCentres) {
        double sum = 0.0;
        int count = 0;
        for (int k = 1; k < n / 2; ++k) {
            const double f = k * kRate / n;
            // Half-open, so that a bin on a shared edge counts in one band only. The 250 Hz band
            // runs from 176.8 to 353.6 Hz and takes bins 17 to 32.
            if (f >= fc / std::sqrt(2.0) && f < fc * std::sqrt(2.0)) {
                sum += psd[static_cast<std::size_t>(k)];
                ++count;
            }
        }
        // The mean over the bins, not their sum: each octave has about twice the bins of the one
        // below, so a sum would make white noise rise by 3 dB per octave.
        levels.push_back(10.0 * std::log10(sum / count));
    }
    return levels;
}

// The spectrum of five Voss rows held for 2^k samples:
// S(f) = sum over k of (1 / 2^k) (sin(pi f 2^k / fs) / sin(pi f / fs))^2,
// averaged over each octave band.
std::vector<double> VossBandLevels()
{
    // At low frequencies the term for k approaches 2^k, so the sum approaches 1 + 2 + 4 + 8 + 16 =
    // 31, or 14.9 dB. The divisor is zero only at multiples of kRate, which no band reaches.
    auto s = [](double f) {
        double sum = 0.0;
        for (int k = 0; k < 5; ++k) {
            const double r = std::sin(std::numbers::pi * f * (1 << k) / kRate) / std::sin(std::numbers::pi * f / kRate);
            sum += r * r / (1 << k);
        }
        return sum;
    };
    std::vector<double> levels;
    for (double fc : kBandCentres) {
        const double lo = fc / std::sqrt(2.0), hi = fc * std::sqrt(2.0);
        // Midpoint rule in equal steps of frequency, which matches the plain mean over equally
        // spaced bins in BandLevels.
        constexpr int m = 20000;
        double sum = 0.0;
        for (int i = 0; i < m; ++i)
            sum += s(lo + (hi - lo) * (i + 0.5) / m);
        levels.push_back(10.0 * std::log10(sum / m));
    }
    return levels;
}

TEST(NoiseGenerator, WhiteSamplesUseOnlyTheBitsOfTheAmplitude)
{
    CWhiteNoiseGenerator g(1, 16, 44100);
    const auto x = Pull(g, 100000);
    int seen = 0;
    for (std::int16_t v : x) {
        // 0x2710 is 10000, made of the bits 8192, 1024, 512, 256 and 16. Any other bit in a sample
        // fails here.
        EXPECT_EQ(v & ~0x2710, 0) << v;
        seen |= v;
    }
    EXPECT_EQ(seen, 0x2710);  // every one of those bits occurs
}

TEST(NoiseGenerator, PinkSamplesLieBetweenZeroAndFiveRowMaxima)
{
    CPinkNoiseGenerator g(1, 16, 44100);
    const auto x = Pull(g, 100000);
    // Both start outside the 16-bit range of interest, so the first sample replaces them.
    int lo = 1 << 20, hi = -1;
    for (std::int16_t v : x) {
        lo = std::min<int>(lo, v);
        hi = std::max<int>(hi, v);
    }
    EXPECT_GE(lo, 0);
    // Five rows of at most 1999 each: 5 x 1999 = 9995.
    EXPECT_LE(hi, 9995);
    EXPECT_GT(hi, 7000);  // the sum of five rows of 0..1999 spreads widely
    EXPECT_LT(lo, 3000);
}

TEST(NoiseGenerator, VossFormulaGivesTheExpectedBandLevels)
{
    const auto formula = VossBandLevels();
    // Pins the helper to fixed numbers, so that the pink test below compares the generator with a
    // curve that is itself checked. One value for each entry of kBandCentres, in the same order.
    const double expected[] = {14.83, 14.60, 13.71, 11.20, 8.19, 5.00, 2.02};
    for (std::size_t b = 0; b < formula.size(); ++b)
        EXPECT_NEAR(formula[b], expected[b], 0.01) << kBandCentres[b];
}

TEST(NoiseGenerator, PinkOctaveBandsFallAsTheVossSpectrum)
{
    CPinkNoiseGenerator g(1, 16, 44100);
    const auto measured = BandLevels(Pull(g, 1 << 21));
    const auto formula = VossBandLevels();
    // Only the shape counts: compare with the offset of the 250 Hz band.
    const double offset = measured[0] - formula[0];
    // The first band matches by construction, since it defines the offset. The other six carry the
    // test.
    for (std::size_t b = 0; b < formula.size(); ++b)
        EXPECT_NEAR(measured[b] - offset, formula[b], 0.5) << kBandCentres[b];
    // Pink, not white: 12.8 dB between the 250 Hz and the 16 kHz band.
    EXPECT_GT(measured[0] - measured[6], 12.0);
}

TEST(NoiseGenerator, WhiteIsFlatAcrossTheOctaveBands)
{
    CWhiteNoiseGenerator g(1, 16, 44100);
    const auto levels = BandLevels(Pull(g, 1 << 21));
    const auto [lo, hi] = std::minmax_element(levels.begin(), levels.end());
    EXPECT_LE(*hi - *lo, 1.0);
}

TEST(NoiseGenerator, OutputPullsTheTwoBuffersInTurnAndRefillsThePlayedOne)
{
    CWhiteNoiseGenerator g(1, 16, 44100);
    // Both buffers are copied before anything is pulled, because playing a buffer to its end
    // overwrites it.
    const std::vector<std::int16_t> first(g.GetBuffer(0), g.GetBuffer(0) + CNoiseGenerator::kPlayedSamples);
    const std::vector<std::int16_t> second(g.GetBuffer(1), g.GetBuffer(1) + CNoiseGenerator::kPlayedSamples);
    // The 100 extra samples carry playback over the end of buffer 0 and into buffer 1.
    const auto x = Pull(g, CNoiseGenerator::kPlayedSamples + 100);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), x.begin()));
    EXPECT_TRUE(std::equal(x.begin() + CNoiseGenerator::kPlayedSamples, x.end(), second.begin()));
    // Buffer 0 was refilled after it had been played.
    EXPECT_FALSE(std::equal(first.begin(), first.end(), g.GetBuffer(0)));
    // One channel of 16 bits is 2 bytes per sample frame, and 2 x 44100 gives the 88200 bytes per
    // second.
    EXPECT_EQ(g.GetBlockAlign(), 2);
    EXPECT_EQ(g.GetAverageBytesPerSecond(), 88200);
}

TEST(NoiseGenerator, OpenReportsWhyThereIsNoSound)
{
    acq_test::SimFixture sim;
    {
        // No sound output installed: no device.
        CScopedHook soundOutputs = InstallHook(SetSoundOutputFactory, SoundOutputFactory());
        CWhiteNoiseGenerator g(1, 16, 44100);
        EXPECT_EQ(g.Open(), 0);
        EXPECT_EQ(g.Start(), 0);
        EXPECT_EQ(g.IsPlaying(), 0);
        // The previous factory is put back before the cases below set up their own fake output.
        soundOutputs.Restore();
    }
    struct Case {
        ISoundOutput::OpenResult result;
        const char* text;
    };
    for (const Case& c : {Case{ISoundOutput::OpenResult::NoDevice, "No Sound Output Device"},
                          Case{ISoundOutput::OpenResult::NoCapabilities, "Noise Generator Cannot determine card capabilities"},
                          Case{ISoundOutput::OpenResult::CannotOpen, "Noise Generator Cannot Open Sound Device"}}) {
        FakeSound sound;
        sound.log.openResult = c.result;
        sim.env().ui().Clear();
        CPinkNoiseGenerator g(1, 16, 44100);
        EXPECT_EQ(g.Open(), 0) << c.text;
        EXPECT_EQ(g.Start(), 0) << c.text;
        EXPECT_FALSE(sound.log.calls.contains(QStringLiteral("Resume"))) << c.text;
        // Compared after both Open and Start: the failed Open leaves exactly one message and the
        // refused Start adds none.
        EXPECT_EQ(sim.env().ui().Messages(), std::vector<QString>({QString::fromLatin1(c.text)}));
    }
    EXPECT_EQ(sim.env().ui().Messages().size(), 1u);
}

TEST(NoiseGenerator, SecondStartOnlyResumes)
{
    FakeSound sound;
    CWhiteNoiseGenerator g(1, 16, 44100);
    ASSERT_EQ(g.Open(), 1);
    EXPECT_EQ(g.Open(), 1);  // already open
    ASSERT_EQ(g.Start(), 1);
    ASSERT_EQ(sound.log.source, &g);
    // Copied before reading, to compare with two reads of 10 samples made on either side of the
    // pause.
    const std::vector<std::int16_t> first(g.GetBuffer(0), g.GetBuffer(0) + 20);
    std::int16_t x[20];
    sound.log.source->ReadSamples(x, 10);
    g.Pause();
    ASSERT_EQ(g.Start(), 1);
    sound.log.source->ReadSamples(x + 10, 10);
    // Playing went on where it was paused.
    EXPECT_TRUE(std::equal(first.begin(), first.end(), x));
    // Two calls of Open and two of Start still open the device only once.
    EXPECT_EQ(sound.log.calls, QStringList({"Open", "Resume", "Pause", "Resume"}));
}

} // namespace
