#pragma once
// The spectral core: one block of time samples becomes a high-pass filtered,
// windowed, scaled complex spectrum. The scaling 1/sqrt(N * sum of w(i)^2)
// makes sqrt(2 * sum |X(k)|^2) over a run of lines an RMS value.
//
// Transforms run on FFTW in single precision. Plans are made once per size
// (planning is serialised by a lock, execution is not), and each thread
// keeps its own aligned work buffers, so any number of CFFT objects may
// calculate at the same time on different threads.
#include "core/bands/AWeighting.h"

#include <vector>

namespace spectral {
inline constexpr double kTwoPi = 6.28318530717959;
}

// Window types of CFFT::SetWindowType; any other value is rectangular.
enum : int {
    kWindowRectangular = 0,
    kWindowTriangular = 1,
    kWindowWelch = 2,
    kWindowHann = 3,
    kWindowHamming = 4,
};

class CFFT {
public:
    CFFT() = default;
    virtual ~CFFT() = default;

    // The caller's block; it is read, never changed, and must outlive Calculate.
    void SetData(const float* samples, int count);
    void SetSamplingFrequency(float fs);
    // Cut-off of the high-pass pre-filter in Hz; 0 or less switches it off.
    void SetHighPassFrequency(float fc);
    void SetWindowType(int type);

    // Transforms the block. part1 and part2 receive the real and imaginary
    // parts of all N points (points N/2 .. N-1 mirror the lower half);
    // returns the line count N/2. No samples or a sampling frequency <= 0
    // give 0 lines and empty arrays.
    int Calculate(std::vector<float>& part1, std::vector<float>& part2);

    int GetLineCount() const { return m_nLineCount; }
    float GetLineSpacing() const { return m_fLineSpacing; }
    // The largest power of two that does not exceed the sample count (0 for none).
    int GetBlockLength() const;

    const float* GetData() const { return m_pSamples; }
    int GetDataCount() const { return m_nSampleCount; }
    float GetSamplingFrequency() const { return m_fSamplingFrequency; }
    float GetHighPassFrequency() const { return m_fHighPassFrequency; }
    int GetWindowType() const { return m_nWindowType; }

    // Weight of sample i of an n-point window. A window of one point has weight 1.
    static double GetWindowValue(int type, int i, int n);
    // The first-order DC-removing high-pass
    //     y(m) = g (x(m) - x(m-1)) + r y(m-1),  g = (1 + r) / 2,
    // run over the reversed block as a run-in and then over the block;
    // filters the samples in place. The gain g that scales the difference
    // makes the filter's gain 1 at fs / 2 and below 1 at every lower
    // frequency: it lifts no band.
    static void HighPassFilter(float fc, float dt, float* samples, int count);
    // The feedback coefficient r = 1 - 2 pi fc dt of that filter, at least
    // 0: a higher cut-off filters as fs / (2 pi) does.
    static float HighPassCoefficient(float fc, float dt);
    // The gain (1 + r) / 2 of the difference, for the coefficient r.
    static float HighPassGain(float r);
    // The highest cut-off, with six significant digits, at which the filter
    // of data sampled at fs is still a high-pass: r >= 0, that is a cut-off
    // of at most fs / (2 pi). Above it the coefficient would fall below 0
    // and the filter would no longer fall towards low frequencies as a
    // first-order high-pass does. 0 for a sampling frequency of 0 or less.
    static float HighestHighPassFrequency(float fs);

private:
    int m_nLineCount = 0;
    float m_fLineSpacing = 0.0f;
    const float* m_pSamples = nullptr;
    int m_nSampleCount = 0;
    float m_fSamplingFrequency = 0.0f;
    float m_fHighPassFrequency = 0.0f;
    int m_nWindowType = -1;
};

// In-place transform of n complex points stored interleaved (real,
// imaginary) in data[0 .. 2n-1]: X(k) = sum x(m) e^(sign j 2 pi k m / n),
// sign +1 or -1, in natural order and not divided by n.
void ComplexFFT(float* data, int n, int sign);

// The smallest power of two not below n (NextPowerOfTwo).
int RoundUpToPowerOfTwo(int n);
