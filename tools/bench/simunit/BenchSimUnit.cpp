// Times the simulated acquisition unit: 60 s (or the given seconds) of 16
// channels at 102,400 Hz (the tacho and 15 engine run-up channels) read
// from a simulated unit's driver, against the floor of filling the same
// float buffers with a constant, and as a ratio to real time (one core).
//   bench_simunit [seconds]
#include "core/acquisition/AcqClock.h"
#include "core/acquisition/SimTlxUnit.h"
#include "platform/ScopedHook.h"
#include "BenchRatio.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

constexpr int kChannels = 16;
constexpr int kUnitBoard = 1;

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? std::max(0.1, std::atof(argv[1])) : 60.0;
    const int n = static_cast<int>(seconds * 102400.0);

    CManualAcqClock clock;
    const CScopedHook scope = InstallHook(SetAcqClock, &clock);
    CSimTlxSetup setup;
    CSimTlxSystem::Instance().Configure(setup);
    CSimTlxDevice device(CSimTlxSystem::Instance());
    ITlxChannelSettings* settings = device.GetChannelSettings();
    if (device.Connect(1, 1) < 0) {
        std::fprintf(stderr, "no simulated unit\n");
        return 1;
    }
    for (int ch = 0; ch < kChannels; ++ch) {
        const int hw = CSimTlxSystem::HardwareChannel(ch);
        settings->SetRateCode(kUnitBoard, hw, 0);
        settings->SetSampleCount(kUnitBoard, hw, n);
        device.EnableChannel(kUnitBoard, hw, 1);
    }
    device.Prepare();
    device.Start();
    clock.Advance(static_cast<std::int64_t>(seconds * 1000.0) + 1);

    std::vector<std::vector<float>> buffers(kChannels, std::vector<float>(static_cast<std::size_t>(n)));

    // The floor: the same buffers filled with a constant.
    auto t0 = Clock::now();
    for (auto& b : buffers)
        std::fill(b.begin(), b.end(), 0.5f);
    const double floor = Seconds(t0);
    volatile float sink = buffers[3][static_cast<std::size_t>(n / 2)];

    // The simulated unit's data, channel by channel, as the transfer asks for them.
    t0 = Clock::now();
    for (int ch = 0; ch < kChannels; ++ch)
        if (device.GetData(kUnitBoard, CSimTlxSystem::HardwareChannel(ch), buffers[static_cast<std::size_t>(ch)]) < 0) {
            std::fprintf(stderr, "data request failed\n");
            return 1;
        }
    const double generated = Seconds(t0);
    sink = buffers[3][static_cast<std::size_t>(n / 2)];
    (void)sink;

    std::printf("%.1f s of %d channels at 102400 Hz (%d samples each)\n", seconds, kChannels, n);
    std::printf("fill with a constant (floor): %8.3f s\n", floor);
    std::printf("simulated unit data:          %8.3f s  (%.1f x the floor)\n", generated, generated / floor);
    std::printf("faster than real time:        %8.1f x\n", seconds / generated);
    PrintRatio("simunit.data/fill", generated / floor);
    PrintRatio("simunit.realtime/data", seconds / generated);
    return 0;
}
