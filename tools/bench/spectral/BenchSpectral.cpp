// Times full spectra (high-pass filter, Hann window, transform, scaling) of
// the spectral core for block lengths 1024 to 65536, spectra without filter
// and window, and, in the same run, a bare single-precision FFTW
// real-input transform of the same size on the same data, planned the same
// way (FFTW_ESTIMATE). Prints microseconds per spectrum and the ratios.
// Times are the CPU time of the benchmark's thread, so that the time other
// programs take the processor from it does not count.
// Usage: bench_spectral [seconds per block length, default 2]
#include "core/measurement/SpectralCore.h"
#include "BenchRatio.h"

#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <time.h>

namespace {

// The CPU time of this thread.
struct Clock {
    using time_point = std::chrono::duration<double>;
    static time_point now()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return time_point(static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec));
    }
};

// Times several calls in alternating rounds, so that a load from other
// programs falls on all of them alike; gives the best mean time of one call
// of each, in microseconds. A round of each runs for about seconds / 40.
std::vector<double> TimeCalls(const std::vector<std::function<void()>>& calls, double seconds)
{
    std::vector<long> perRound;
    for (const auto& call : calls) {
        call(); // plans, tables and buffers are made here, not timed
        long iterations = 1;
        for (;;) {
            const auto start = Clock::now();
            for (long i = 0; i < iterations; ++i)
                call();
            const double elapsed = (Clock::now() - start).count();
            if (elapsed > seconds / 40 || iterations > (1L << 30))
                break;
            iterations *= 2;
        }
        perRound.push_back(iterations);
    }
    std::vector<double> best(calls.size(), 1e30);
    for (int round = 0; round < 20; ++round) {
        for (size_t c = 0; c < calls.size(); ++c) {
            const auto start = Clock::now();
            for (long i = 0; i < perRound[c]; ++i)
                calls[c]();
            const double elapsed = (Clock::now() - start).count();
            best[c] = std::min(best[c], elapsed / static_cast<double>(perRound[c]));
        }
    }
    for (double& b : best)
        b *= 1e6;
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
    const float fs = 51200.0f;
    std::printf("spectral core: full spectrum vs bare FFTW r2c (FFTW_ESTIMATE), single precision\n");
    std::printf("%8s %14s %14s %14s %9s %9s\n", "N", "full us", "no filter us", "bare r2c us", "full/bare",
                "nof/bare");
    struct Ratios {
        int n;
        double full, plain;
    };
    std::vector<Ratios> ratios;
    for (int n = 1024; n <= 65536; n *= 2) {
        std::mt19937 gen(static_cast<unsigned>(n));
        std::normal_distribution<float> noise(0.0f, 0.3f);
        std::vector<float> samples(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            samples[static_cast<size_t>(i)] =
                1.5f + std::sin(2.0f * 3.14159265f * 1000.0f * static_cast<float>(i) / fs) + noise(gen);

        std::vector<float> part1, part2;
        CFFT full;
        full.SetData(samples.data(), n);
        full.SetSamplingFrequency(fs);
        full.SetHighPassFrequency(20.0f);
        full.SetWindowType(kWindowHann);

        CFFT plain;
        plain.SetData(samples.data(), n);
        plain.SetSamplingFrequency(fs);
        plain.SetHighPassFrequency(0.0f);
        plain.SetWindowType(kWindowRectangular);

        float* in = fftwf_alloc_real(static_cast<size_t>(n));
        fftwf_complex* out = fftwf_alloc_complex(static_cast<size_t>(n) / 2 + 1);
        // This program plans on one thread only, after the core's own plans.
        fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);
        std::memcpy(in, samples.data(), static_cast<size_t>(n) * sizeof(float));

        const std::vector<double> us = TimeCalls({[&] { full.Calculate(part1, part2); },
                                                  [&] { plain.Calculate(part1, part2); },
                                                  [&] { fftwf_execute(plan); }},
                                                 seconds);
        const double fullUs = us[0], plainUs = us[1], bareUs = us[2];
        fftwf_destroy_plan(plan);
        fftwf_free(in);
        fftwf_free(out);

        std::printf("%8d %14.2f %14.2f %14.2f %9.2f %9.2f\n", n, fullUs, plainUs, bareUs, fullUs / bareUs,
                    plainUs / bareUs);
        ratios.push_back({n, fullUs / bareUs, plainUs / bareUs});
    }
    for (const Ratios& r : ratios)
        PrintRatio(("spectral.full/bare." + std::to_string(r.n)).c_str(), r.full);
    for (const Ratios& r : ratios)
        PrintRatio(("spectral.nofilter/bare." + std::to_string(r.n)).c_str(), r.plain);
    return 0;
}
