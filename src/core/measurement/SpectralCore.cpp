#include "core/measurement/SpectralCore.h"

#include "core/common/Statistics.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

namespace {

constexpr double kPi = 3.14159265358979;

// Largest block whose window table is kept for reuse (4 MB of weights);
// longer windows are computed for the one transform.
constexpr int kLargestCachedWindow = 1 << 20;

// ---------------------------------------------------------------------------
// Plans: one per transform kind and size, made on scratch arrays from
// fftwf_malloc so that any other fftwf_malloc array meets their alignment.

class PlanCache {
public:
    // Made once and kept to the end of the process, so that a transform on
    // another thread during shutdown never meets a destroyed cache.
    static PlanCache& Instance()
    {
        static PlanCache* cache = new PlanCache;
        return *cache;
    }

    // Real input of n floats to n/2+1 complex points, out of place.
    fftwf_plan RealToComplex(int n) { return Get(n, 0); }
    // n complex points in place; sign +1 or -1 is the sign of the exponent.
    fftwf_plan ComplexInPlace(int n, int sign) { return Get(n, sign > 0 ? 1 : -1); }

private:
    fftwf_plan Get(int n, int kind)
    {
        // The planner is not thread-safe; executing a finished plan is.
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto key = std::make_pair(n, kind);
        const auto found = m_plans.find(key);
        if (found != m_plans.end())
            return found->second;
        fftwf_plan plan = nullptr;
        if (kind == 0) {
            float* in = fftwf_alloc_real(static_cast<size_t>(n));
            fftwf_complex* out = fftwf_alloc_complex(static_cast<size_t>(n) / 2 + 1);
            if (in && out)
                plan = fftwf_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);
            fftwf_free(in);
            fftwf_free(out);
        } else {
            fftwf_complex* data = fftwf_alloc_complex(static_cast<size_t>(n));
            if (data)
                plan = fftwf_plan_dft_1d(n, data, data, kind > 0 ? FFTW_BACKWARD : FFTW_FORWARD, FFTW_ESTIMATE);
            fftwf_free(data);
        }
        if (!plan)
            throw std::bad_alloc();
        m_plans.emplace(key, plan);
        return plan;
    }

    std::mutex m_mutex;
    std::map<std::pair<int, int>, fftwf_plan> m_plans;
};

// ---------------------------------------------------------------------------
// Work buffers of one thread, grown on demand and reused by later transforms.

template <typename T>
class AlignedBuffer {
public:
    AlignedBuffer() = default;
    AlignedBuffer(const AlignedBuffer&) = delete;
    AlignedBuffer& operator=(const AlignedBuffer&) = delete;
    ~AlignedBuffer() { fftwf_free(m_data); }

    T* Get(size_t count)
    {
        if (count > m_capacity) {
            fftwf_free(m_data);
            m_data = nullptr;
            m_capacity = 0;
            m_data = static_cast<T*>(fftwf_malloc(count * sizeof(T)));
            if (!m_data)
                throw std::bad_alloc();
            m_capacity = count;
        }
        return m_data;
    }

private:
    T* m_data = nullptr;
    size_t m_capacity = 0;
};

struct WindowTable;

struct Workspace {
    AlignedBuffer<float> input;    // the block handed to the transform
    AlignedBuffer<fftwf_complex> spectrum;
    AlignedBuffer<fftwf_complex> complexData; // misaligned ComplexFFT data
    // The plan and window table of the last transform, so that a run of
    // blocks of one length takes no lock. Both caches keep what they hand
    // out to the end of the process.
    int planSize = 0;
    fftwf_plan plan = nullptr;
    int windowType = -1;
    int windowSize = 0;
    const WindowTable* window = nullptr;
    // r^0 .. r^m of the segmented filter for the last r and m.
    std::vector<float> powers;
    float powersOf = 0.0f;
    int powersUpTo = -1;
};

Workspace& ThreadWorkspace()
{
    thread_local Workspace workspace;
    return workspace;
}

// r^j for j = 0 .. m as floats (0 below 1e-30, far below single precision),
// kept for the next block with the same r and m.
const float* SegmentPowers(float r, int m)
{
    Workspace& ws = ThreadWorkspace();
    if (ws.powersOf != r || ws.powersUpTo != m) {
        ws.powers.resize(static_cast<size_t>(m) + 8);
        double power[8], step = 1.0;
        for (int i = 0; i < 8; ++i) {
            power[i] = step;
            step *= r;
        }
        for (int j = 0; j <= m; j += 8) {
            for (int i = 0; i < 8; ++i) {
                ws.powers[static_cast<size_t>(j + i)] = power[i] >= 1e-30 ? static_cast<float>(power[i]) : 0.0f;
                power[i] *= step;
            }
        }
        ws.powersOf = r;
        ws.powersUpTo = m;
    }
    return ws.powers.data();
}

// ---------------------------------------------------------------------------
// Window tables.

int NormalisedWindowType(int type)
{
    return (type >= kWindowTriangular && type <= kWindowHamming) ? type : kWindowRectangular;
}

struct WindowTable {
    std::vector<float> weights;
    double sumOfSquares = 0.0;
};

std::shared_ptr<const WindowTable> MakeWindowTable(int type, int n)
{
    auto table = std::make_shared<WindowTable>();
    table->weights.resize(static_cast<size_t>(n));
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        const float w = static_cast<float>(CFFT::GetWindowValue(type, i, n));
        table->weights[static_cast<size_t>(i)] = w;
        sum += static_cast<double>(w) * w;
    }
    table->sumOfSquares = sum;
    return table;
}

// Tables up to kLargestCachedWindow points are kept to the end of the
// process; longer ones only while the returned pointer lives.
std::shared_ptr<const WindowTable> GetWindowTable(int type, int n)
{
    if (n > kLargestCachedWindow)
        return MakeWindowTable(type, n);
    // Kept to the end of the process, as the plans are.
    struct Cache {
        std::mutex mutex;
        std::map<std::pair<int, int>, std::shared_ptr<const WindowTable>> tables;
    };
    static Cache* cache = new Cache;
    std::lock_guard<std::mutex> lock(cache->mutex);
    auto& slot = cache->tables[std::make_pair(type, n)];
    if (!slot)
        slot = MakeWindowTable(type, n);
    return slot;
}

// ---------------------------------------------------------------------------
// The high-pass pre-filter.
//
// Over z = (x(n-1), ..., x(0), x(0), ..., x(n-1)) it runs
//     y(0) = z(0),  y(m) = z(m) - z(m-1) + r y(m-1),
// and the block becomes g y(n .. 2n-1), g = (1 + r) / 2 (CFFT::HighPassGain;
// the kernels below run the filter without it, their callers scale by it).
// Written with e(m) = z(m) - z(m-1):
//     y(n-1) = sum over j = 0 .. n-2 of r^j (x(j) - x(j+1)) + r^(n-1) x(n-1)
// (the state after the reversed run-in), and with d(0) = 0,
// d(k) = x(k) - x(k-1), the block is y(k) = d(k) + r y(k-1), y(-1) = y(n-1).

// The recurrence sample by sample; out may be the samples themselves.
void HighPassPlain(const float* x, int n, float r, float* out)
{
    float y = x[n - 1];
    for (int m = 1; m < n; ++m)
        y = (x[n - 1 - m] - x[n - m]) + r * y;
    float previous = x[0];
    for (int k = 0; k < n; ++k) {
        const float current = x[k];
        y = (current - previous) + r * y;
        previous = current;
        out[k] = y;
    }
}

// Eight floats; on a processor with AVX2 one register, else two. The
// kernels below are built for both (what they call is inlined into each
// build), and the first call finds which one the processor runs. Both do
// the same single-precision operations in the same order, except that the
// AVX2 build fuses a product and the sum it goes into (one rounding instead
// of two), so their results may differ in the last bits.
using Float8 = float __attribute__((vector_size(32)));
// The same eight floats read or written at any float of an array: copies
// compile to one unaligned load or store, never bind a vector reference to
// a float's address, and (as macros) pass no vector across a call of a build
// without AVX.
#define LOAD8(p) (__extension__({ Float8 load8_; std::memcpy(&load8_, (p), sizeof load8_); load8_; }))
#define STORE8(p, v) do { const Float8 store8_ = (v); std::memcpy((p), &store8_, sizeof store8_); } while (0)

// The state after the run-in,
//     y(n-1) = sum over j = 0 .. n-2 of r^j (x(j) - x(j+1)) + r^(n-1) x(n-1),
// summed in 16 lanes: single precision over 16 rows at a time, then added
// into double-precision totals (one long single-precision sum would lose
// more than the recurrence itself does).
[[gnu::always_inline]] inline float RunInState(const float* __restrict x, int n, const double* power)
{
    double totals[16] = {};
    double weight = 1.0;
    const int fullBlocks = (n - 1) / 16;
    int block = 0;
    // Weights below 1e-30 of the first one are far below single precision.
    while (block < fullBlocks && weight >= 1e-30) {
        const int end = std::min(fullBlocks, block + 16);
        Float8 low = {}, high = {};
        for (; block < end && weight >= 1e-30; ++block) {
            const float* p = x + 16 * block;
            const Float8 w = Float8{} + static_cast<float>(weight);
            low += w * (LOAD8(p) - LOAD8(p + 1));
            high += w * (LOAD8(p + 8) - LOAD8(p + 9));
            weight *= power[16];
        }
        for (int l = 0; l < 8; ++l) {
            totals[l] += low[l];
            totals[8 + l] += high[l];
        }
    }
    double state = 0.0;
    for (int l = 0; l < 16; ++l)
        state += power[l] * totals[l];
    if (weight >= 1e-30) {
        const double r = power[1];
        for (int j = 16 * block; j < n; ++j) {
            const float term = (j < n - 1) ? x[j] - x[j + 1] : x[n - 1];
            state += weight * term;
            weight *= r;
        }
    }
    return static_cast<float>(state);
}

// The block part y(k) = d(k) + r y(k-1) with d(0) = 0, d(k) = x(k) - x(k-1)
// and y(-1) = state, written as
//     y(k) = B(k) + r^16 y(k-16),  B(k) = sum over j = 0 .. 15 of r^j d(k-j),
// with B built in four doubling stages
//     h1(k) = d(k) + r d(k-1),     h2(k) = h1(k) + r^2 h1(k-2),
//     h3(k) = h2(k) + r^4 h2(k-4), B(k) = h3(k) + r^8 h3(k-8),
// eight samples at a time; the only carried dependency reaches back 16
// samples. out(k) = y(k) w(k) when weighted. Needs n >= 16.
template <bool kWeighted>
[[gnu::always_inline]] inline void HighPassLookAhead(const float* __restrict x, int n, const double* power, float state,
                              const float* __restrict w, float* __restrict out)
{
    const float r = static_cast<float>(power[1]);
    const float r2 = static_cast<float>(power[2]);
    const float r4 = static_cast<float>(power[4]);
    const float r8 = static_cast<float>(power[8]);
    // r^16 carries the decay over the whole block: it is split into a float
    // and the float of its rest, so that its rounding does not build up.
    const float r16 = static_cast<float>(power[16]);
    const float r16Rest = static_cast<float>(power[16] - static_cast<double>(r16));

    // The first 16 samples, and the stage values the vector loop starts from.
    float d[16], h1[16], h2[16], h3[16], y[16];
    for (int k = 0; k < 16; ++k)
        d[k] = k == 0 ? 0.0f : x[k] - x[k - 1];
    for (int k = 0; k < 16; ++k)
        h1[k] = k >= 1 ? d[k] + r * d[k - 1] : d[k];
    for (int k = 0; k < 16; ++k)
        h2[k] = k >= 2 ? h1[k] + r2 * h1[k - 2] : h1[k];
    for (int k = 0; k < 16; ++k)
        h3[k] = k >= 4 ? h2[k] + r4 * h2[k - 4] : h2[k];
    float previous = state;
    for (int k = 0; k < 16; ++k) {
        previous = d[k] + r * previous;
        y[k] = previous;
        out[k] = kWeighted ? previous * w[k] : previous;
    }

    const Float8 R = Float8{} + r, R2 = Float8{} + r2, R4 = Float8{} + r4, R8 = Float8{} + r8;
    const Float8 R16 = Float8{} + r16, R16Rest = Float8{} + r16Rest;
    Float8 h1Last = LOAD8(h1 + 8); // h1(k-8 .. k-1)
    Float8 h2Last = LOAD8(h2 + 8); // h2(k-8 .. k-1)
    Float8 h3Last = LOAD8(h3 + 8); // h3(k-8 .. k-1)
    Float8 yBack2 = LOAD8(y), yBack1 = LOAD8(y + 8); // y(k-16 ..), y(k-8 ..)
    int k = 16;
    for (; k + 8 <= n; k += 8) {
        const Float8 x0 = LOAD8(x + k);
        const Float8 x1 = LOAD8(x + k - 1);
        const Float8 x2 = LOAD8(x + k - 2);
        const Float8 s1 = (x0 - x1) + R * (x1 - x2);
        const Float8 s2 = s1 + R2 * __builtin_shufflevector(h1Last, s1, 6, 7, 8, 9, 10, 11, 12, 13);
        const Float8 s3 = s2 + R4 * __builtin_shufflevector(h2Last, s2, 4, 5, 6, 7, 8, 9, 10, 11);
        const Float8 b = s3 + R8 * h3Last;
        const Float8 v = b + (R16 * yBack2 + R16Rest * yBack2);
        STORE8(out + k, kWeighted ? v * LOAD8(w + k) : v);
        h1Last = s1;
        h2Last = s2;
        h3Last = s3;
        yBack2 = yBack1;
        yBack1 = v;
    }
    // A tail of fewer than eight samples runs the recurrence itself.
    previous = yBack1[7];
    for (; k < n; ++k) {
        previous = (x[k] - x[k - 1]) + r * previous;
        out[k] = kWeighted ? previous * w[k] : previous;
    }
}

// Short blocks run the filter in kSegments segments of m = n / kSegments
// samples, eight segments to a register, two registers at a time:
//  - each segment is filtered from a zero state (the recurrence runs down
//    the columns of 8 x 8 tiles turned on their side, one segment a lane),
//    and the run-in sum is gathered on the way;
//  - the true state before each segment follows from its predecessor's,
//    Y(l) = z(l-1, m-1) + r^m Y(l-1), Y(0) the run-in state;
//  - each sample gets r^(t+1) Y(l) added and its weight.
// With the run-in in the same pass this reads the block once and writes it
// twice, and no dependency reaches across more than one step of a segment.
// Needs m a multiple of 8, r in [kLeastSegmentedR, 1), and powers(j) = r^j
// for j = 0 .. m (as floats; 0 where they fall below 1e-30, which leaves out
// nothing that counts while r is not tiny: the run-in weights are r^(j-1)).
constexpr int kSegments = 16;
constexpr int kShortestSegmented = 8 * kSegments;
constexpr int kLongestSegmented = 4096; // longer blocks meet cache conflicts between the segments
constexpr float kLeastSegmentedR = 1e-3f;

using Double4 = double __attribute__((vector_size(32)));

// r^k for k >= 0 by repeated squaring (a handful of products, where a call
// of pow costs as much as a tenth of the filter of a short block).
[[gnu::always_inline]] inline double PowerOf(double r, int k)
{
    double result = 1.0;
    for (; k > 0; k >>= 1) {
        if (k & 1)
            result *= r;
        r *= r;
    }
    return result;
}

// Turns the 8 x 8 tile a (a[i] the rows) on its side: a[i] become the columns.
[[gnu::always_inline]] inline void Transpose8(Float8 (&a)[8])
{
    Float8 t[8], u[8];
    for (int i = 0; i < 8; i += 2) {
        t[i] = __builtin_shufflevector(a[i], a[i + 1], 0, 8, 1, 9, 4, 12, 5, 13);
        t[i + 1] = __builtin_shufflevector(a[i], a[i + 1], 2, 10, 3, 11, 6, 14, 7, 15);
    }
    for (int i = 0; i < 8; i += 4) {
        u[i] = __builtin_shufflevector(t[i], t[i + 2], 0, 1, 8, 9, 4, 5, 12, 13);
        u[i + 1] = __builtin_shufflevector(t[i], t[i + 2], 2, 3, 10, 11, 6, 7, 14, 15);
        u[i + 2] = __builtin_shufflevector(t[i + 1], t[i + 3], 0, 1, 8, 9, 4, 5, 12, 13);
        u[i + 3] = __builtin_shufflevector(t[i + 1], t[i + 3], 2, 3, 10, 11, 6, 7, 14, 15);
    }
    for (int i = 0; i < 4; ++i) {
        a[i] = __builtin_shufflevector(u[i], u[i + 4], 0, 1, 2, 3, 8, 9, 10, 11);
        a[i + 4] = __builtin_shufflevector(u[i], u[i + 4], 4, 5, 6, 7, 12, 13, 14, 15);
    }
}

template <bool kWeighted>
[[gnu::always_inline]] inline void HighPassSegmented(const float* __restrict x, int n, float r,
                                                     const float* __restrict powers, const float* __restrict w,
                                                     float* __restrict out)
{
    const int m = n / kSegments;
    const Float8 R = Float8{} + r;
    // Pass 1: zero-state segments, and per segment l the run-in part
    // sum over t of r^t d(l m + t), in double precision across tiles.
    Float8 previous[2] = {}, y[2] = {};
    Double4 runIn[4] = {};
    for (int g = 0; g < 2; ++g)
        for (int l = 0; l < 8; ++l) {
            const int start = (8 * g + l) * m;
            previous[g][l] = x[start == 0 ? 0 : start - 1]; // d(0) = 0
        }
    for (int t0 = 0; t0 < m; t0 += 8) {
        for (int g = 0; g < 2; ++g) {
            Float8 tile[8];
            for (int l = 0; l < 8; ++l)
                tile[l] = LOAD8(x + (8 * g + l) * m + t0);
            Transpose8(tile);
            Float8 even = {}, odd = {};
            for (int t = 0; t < 8; ++t) {
                const Float8 d = tile[t] - previous[g];
                previous[g] = tile[t];
                y[g] = d + R * y[g];
                if (t % 2 == 0)
                    even += powers[t0 + t] * d;
                else
                    odd += powers[t0 + t] * d;
                tile[t] = y[g];
            }
            Transpose8(tile);
            for (int l = 0; l < 8; ++l)
                STORE8(out + (8 * g + l) * m + t0, tile[l]);
            const Float8 sum = even + odd;
            runIn[2 * g] += __builtin_convertvector(__builtin_shufflevector(sum, sum, 0, 1, 2, 3), Double4);
            runIn[2 * g + 1] += __builtin_convertvector(__builtin_shufflevector(sum, sum, 4, 5, 6, 7), Double4);
        }
    }
    // The run-in state y(n-1) = r^(n-1) x(n-1) - sum over k = 1 .. n-1 of
    // r^(k-1) d(k), with k = l m + t; then the state before each segment.
    const double rd = r;
    const double rm = PowerOf(rd, m);
    double state = 0.0, segmentPower = 1.0 / rd;
    for (int l = 0; l < kSegments; ++l) {
        state -= segmentPower * runIn[l / 4][l % 4];
        segmentPower *= rm;
    }
    state += PowerOf(rd, n - 1) * static_cast<double>(x[n - 1]);
    // Pass 2: y(l m + t) = z(l m + t) + r^(t+1) Y(l), weighted.
    for (int l = 0; l < kSegments; ++l) {
        float* segment = out + l * m;
        const double end = segment[m - 1]; // z(l, m-1), before it is overwritten
        const Float8 carry = Float8{} + static_cast<float>(state);
        const float* weights = kWeighted ? w + l * m : nullptr;
        for (int t0 = 0; t0 < m; t0 += 8) {
            const Float8 v = LOAD8(segment + t0) + LOAD8(powers + t0 + 1) * carry;
            STORE8(segment + t0, kWeighted ? v * LOAD8(weights + t0) : v);
        }
        state = end + rm * state;
    }
}

// HighPassInto (below) for either kind of processor.
// powers: r^0 .. r^(n / kSegments) when the block is run in segments, else null.
[[gnu::always_inline]] inline void HighPassIntoKernel(const float* x, int n, float r, const float* powers,
                                                      const float* w, float* out)
{
    if (powers) {
        if (w)
            HighPassSegmented<true>(x, n, r, powers, w, out);
        else
            HighPassSegmented<false>(x, n, r, powers, w, out);
        return;
    }
    if (n >= 64 && r >= 0.0f && r < 1.0f) {
        double power[17];
        power[0] = 1.0;
        for (int i = 1; i <= 16; ++i)
            power[i] = power[i - 1] * r;
        const float state = RunInState(x, n, power);
        if (w)
            HighPassLookAhead<true>(x, n, power, state, w, out);
        else
            HighPassLookAhead<false>(x, n, power, state, w, out);
        return;
    }
    // Short blocks, and coefficients outside [0, 1) whose filter does not
    // decay, run the recurrence as it stands.
    HighPassPlain(x, n, r, out);
    if (w) {
        for (int k = 0; k < n; ++k)
            out[k] *= w[k];
    }
}

// WeightInto (below) for either kind of processor.
[[gnu::always_inline]] inline void WeightIntoKernel(const float* __restrict x, int n, const float* __restrict w,
                                                    float* __restrict out)
{
    int k = 0;
    for (; k + 8 <= n; k += 8)
        STORE8(out + k, LOAD8(x + k) * LOAD8(w + k));
    for (; k < n; ++k)
        out[k] = x[k] * w[k];
}

// The scaled spectrum of the positive exponent: re(k) = s(k) c and
// im(k) = -s'(k) c for k = 0 .. n/2 from FFTW's half spectrum s (exponent
// negative), and X(n-k), the conjugate of X(k), above.
[[gnu::always_inline]] inline void ScaleAndMirrorKernel(const fftwf_complex* spectrum, int n, float c,
                                                        float* __restrict re, float* __restrict im)
{
    const float* s = spectrum[0];
    const int half = n / 2;
    re[0] = s[0] * c;
    im[0] = -s[1] * c;
    re[half] = s[2 * half] * c;
    im[half] = -s[2 * half + 1] * c;
    const Float8 scale = Float8{} + c;
    int k = 1;
    for (; k + 8 <= half; k += 8) {
        const Float8 a = LOAD8(s + 2 * k), b = LOAD8(s + 2 * k + 8);
        const Float8 real = __builtin_shufflevector(a, b, 0, 2, 4, 6, 8, 10, 12, 14) * scale;
        const Float8 imag = -__builtin_shufflevector(a, b, 1, 3, 5, 7, 9, 11, 13, 15) * scale;
        STORE8(re + k, real);
        STORE8(im + k, imag);
        STORE8(re + n - k - 7, __builtin_shufflevector(real, real, 7, 6, 5, 4, 3, 2, 1, 0));
        STORE8(im + n - k - 7, -__builtin_shufflevector(imag, imag, 7, 6, 5, 4, 3, 2, 1, 0));
    }
    for (; k < half; ++k) {
        re[k] = s[2 * k] * c;
        im[k] = -s[2 * k + 1] * c;
        re[n - k] = re[k];
        im[n - k] = -im[k];
    }
}

// The kernels built for AVX2 with fused multiply-add, and the choice between those and the ones for
// any x86-64 processor. (The choice is made at the first call rather than
// when the program loads, which also keeps the code usable in builds with
// sanitizers.)
bool HasAvx2()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("fma") != 0;
    }();
    return has;
}

__attribute__((target("avx2,fma"))) void HighPassIntoAvx2(const float* x, int n, float r, const float* powers,
                                                          const float* w, float* out)
{
    HighPassIntoKernel(x, n, r, powers, w, out);
}

__attribute__((target("avx2,fma"))) void WeightIntoAvx2(const float* x, int n, const float* w, float* out)
{
    WeightIntoKernel(x, n, w, out);
}

__attribute__((target("avx2,fma"))) void ScaleAndMirrorAvx2(const fftwf_complex* spectrum, int n, float c, float* re,
                                                        float* im)
{
    ScaleAndMirrorKernel(spectrum, n, c, re, im);
}

// Filters n samples of x with coefficient r into out (which must not be
// x), each multiplied by its weight w(k) when w is given.
void HighPassInto(const float* x, int n, float r, const float* w, float* out)
{
    const float* powers = nullptr;
    if (n >= kShortestSegmented && n <= kLongestSegmented && n % kShortestSegmented == 0 && r >= kLeastSegmentedR &&
        r < 1.0f)
        powers = SegmentPowers(r, n / kSegments);
    if (HasAvx2())
        HighPassIntoAvx2(x, n, r, powers, w, out);
    else
        HighPassIntoKernel(x, n, r, powers, w, out);
}

// out(k) = x(k) w(k).
void WeightInto(const float* x, int n, const float* w, float* out)
{
    if (HasAvx2())
        WeightIntoAvx2(x, n, w, out);
    else
        WeightIntoKernel(x, n, w, out);
}

void ScaleAndMirror(const fftwf_complex* spectrum, int n, float c, float* re, float* im)
{
    if (HasAvx2())
        ScaleAndMirrorAvx2(spectrum, n, c, re, im);
    else
        ScaleAndMirrorKernel(spectrum, n, c, re, im);
}

} // namespace

// ---------------------------------------------------------------------------

void CFFT::SetData(const float* samples, int count)
{
    m_pSamples = samples;
    m_nSampleCount = count;
}

void CFFT::SetSamplingFrequency(float fs) { m_fSamplingFrequency = fs; }
void CFFT::SetHighPassFrequency(float fc) { m_fHighPassFrequency = fc; }
void CFFT::SetWindowType(int type) { m_nWindowType = type; }

int CFFT::GetBlockLength() const
{
    if (!m_pSamples || m_nSampleCount <= 0)
        return 0;
    // The power of two nearest the larger of count and fs is taken when it
    // fits the block; otherwise the largest that fits. Both roads end at
    // the largest power of two not above the count, computed exactly here.
    int n = 1;
    while (n <= m_nSampleCount / 2)
        n *= 2;
    return n;
}

double CFFT::GetWindowValue(int type, int i, int n)
{
    type = NormalisedWindowType(type);
    if (type == kWindowRectangular || n <= 1)
        return 1.0; // one point: the weight 1 instead of 0/0
    const double c = (n - 1) / 2.0;
    const double x = (i - c) / c;
    switch (type) {
    case kWindowTriangular:
        return 1.0 - std::fabs(x);
    case kWindowWelch:
        return 1.0 - x * x;
    case kWindowHann:
        return 0.5 - 0.5 * std::cos(kPi * i / c);
    case kWindowHamming:
        return 0.54 - 0.46 * std::cos(kPi * i / c);
    default:
        return 1.0;
    }
}

namespace {
// 1 - 2 pi fc dt as the filter computes it, below 0 too.
float RawHighPassCoefficient(float fc, float dt)
{
    const float a = static_cast<float>(fc * static_cast<double>(dt) * spectral::kTwoPi);
    return 1.0f - a;
}
} // namespace

float CFFT::HighPassCoefficient(float fc, float dt)
{
    // Below 0 the filter is no high-pass: the difference's gain needed to
    // keep fs / 2 at 1, (1 + r) / 2, falls towards 0 at r = -1 and the run-in
    // grows without bound. A cut-off above fs / (2 pi) is refused where it
    // is typed; one that a project stored before that limit filters as
    // fs / (2 pi) does.
    return std::max(RawHighPassCoefficient(fc, dt), 0.0f);
}

float CFFT::HighPassGain(float r)
{
    // |1 - e^(-jw)| / |1 - r e^(-jw)| rises with w from 0 to 2 / (1 + r) at
    // fs / 2 (w = pi) for 0 <= r < 1; scaled by (1 + r) / 2 it ends at 1.
    return static_cast<float>((1.0 + static_cast<double>(r)) / 2.0);
}

float CFFT::HighestHighPassFrequency(float fs)
{
    if (!(fs > 0.0f) || !std::isfinite(fs))
        return 0.0f;
    const float dt = 1.0f / fs;
    // fs / (2 pi) rounded down to six significant digits, then lowered by a
    // unit of the sixth digit while the coefficient the filter computes
    // falls below 0.
    const double bound = static_cast<double>(fs) / spectral::kTwoPi;
    const double unit = std::pow(10.0, std::floor(std::log10(bound)) - 5.0);
    double fc = std::floor(bound / unit) * unit;
    for (int i = 0; i < 100 && fc > 0.0 && RawHighPassCoefficient(static_cast<float>(fc), dt) < 0.0f; ++i)
        fc -= unit;
    return static_cast<float>(std::max(fc, 0.0));
}

void CFFT::HighPassFilter(float fc, float dt, float* samples, int count)
{
    if (!(fc > 0.0f) || !samples || count <= 0)
        return;
    const float r = HighPassCoefficient(fc, dt);
    float* out = ThreadWorkspace().input.Get(static_cast<size_t>(count));
    HighPassInto(samples, count, r, nullptr, out);
    // The filter is linear: the gain of the difference scales the whole run.
    const float gain = HighPassGain(r);
    for (int k = 0; k < count; ++k)
        samples[k] = out[k] * gain;
}

int CFFT::Calculate(std::vector<float>& part1, std::vector<float>& part2)
{
    const int n = GetBlockLength();
    if (n == 0 || !(m_fSamplingFrequency > 0.0f)) {
        // No block, or no time base to build one on.
        m_nLineCount = 0;
        m_fLineSpacing = 0.0f;
        part1.clear();
        part2.clear();
        return 0;
    }
    m_nLineCount = n / 2;
    m_fLineSpacing = m_fSamplingFrequency / static_cast<float>(n);

    const size_t count = static_cast<size_t>(n);
    Workspace& ws = ThreadWorkspace();
    float* block = ws.input.Get(count);
    const int window = NormalisedWindowType(m_nWindowType);

    // Filter and weight into the work block; the caller's samples stay
    // unchanged.
    double sumOfSquares = static_cast<double>(n);
    // The high-pass's gain of the difference, (1 + r) / 2, which the filter
    // is linear in: it goes into the spectrum's scale below.
    double filterGain = 1.0;
    std::shared_ptr<const WindowTable> ownTable;
    const float* weights = nullptr;
    if (window != kWindowRectangular) {
        const WindowTable* table = nullptr;
        if (n > kLargestCachedWindow) {
            ownTable = GetWindowTable(window, n);
            table = ownTable.get();
        } else if (ws.window && ws.windowType == window && ws.windowSize == n) {
            table = ws.window;
        } else {
            table = GetWindowTable(window, n).get(); // kept by the cache
            ws.window = table;
            ws.windowType = window;
            ws.windowSize = n;
        }
        weights = table->weights.data();
        sumOfSquares = table->sumOfSquares;
    }
    if (m_fHighPassFrequency > 0.0f) {
        const float dt = 1.0f / m_fSamplingFrequency;
        const float r = HighPassCoefficient(m_fHighPassFrequency, dt);
        filterGain = HighPassGain(r);
        HighPassInto(m_pSamples, n, r, weights, block);
    } else if (weights) {
        WeightInto(m_pSamples, n, weights, block);
    } else {
        std::memcpy(block, m_pSamples, count * sizeof(float));
    }

    // Real-input transform; FFTW's exponent is negative, so the spectrum of
    // the positive exponent is its complex conjugate.
    fftwf_complex* spectrum = ws.spectrum.Get(count / 2 + 1);
    if (ws.planSize != n) {
        ws.plan = PlanCache::Instance().RealToComplex(n);
        ws.planSize = n;
    }
    fftwf_execute_dft_r2c(ws.plan, block, spectrum);

    // A window whose weights are all 0 (n = 2 with windows 1 to 3) leaves a
    // zero block; its spectrum is zero rather than 0/0.
    const double scale = sumOfSquares > 0.0 ? std::sqrt(static_cast<double>(n) * sumOfSquares) : 1.0;
    const float inverse = static_cast<float>(filterGain / scale);
    part1.resize(count);
    part2.resize(count);
    ScaleAndMirror(spectrum, n, inverse, part1.data(), part2.data());
    return m_nLineCount;
}

// ---------------------------------------------------------------------------

void ComplexFFT(float* data, int n, int sign)
{
    if (!data || n <= 0)
        return;
    fftwf_plan plan = PlanCache::Instance().ComplexInPlace(n, sign);
    auto* points = reinterpret_cast<fftwf_complex*>(data);
    if (fftwf_alignment_of(data) == 0) {
        fftwf_execute_dft(plan, points, points);
        return;
    }
    // The plan was made for aligned data: work on an aligned copy.
    const size_t bytes = static_cast<size_t>(n) * sizeof(fftwf_complex);
    fftwf_complex* copy = ThreadWorkspace().complexData.Get(static_cast<size_t>(n));
    std::memcpy(copy, data, bytes);
    fftwf_execute_dft(plan, copy, copy);
    std::memcpy(data, copy, bytes);
}

int RoundUpToPowerOfTwo(int n) { return NextPowerOfTwo(n); }
