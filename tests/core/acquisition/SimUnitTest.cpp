// The simulated unit behind the driver interface: its setup from the
// settings store, the clock-driven acquisition count, the tacho pulses and
// clipping at the full scale of a channel's gain.
#include "AcqTestSupport.h"
#include "core/acquisition/SimRunUp.h"
#include "core/acquisition/TLXDAQInterface.h"
#include "platform/Settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using acq_test::SimFixture;

constexpr int kBoard = 1;

std::unique_ptr<ISettingsKey> TlxKey()
{
    return SettingsBackend().OpenKey(QStringLiteral("Software\\%1\\%2\\TLX").arg(QLatin1String(kRegistryKey), AppName()));
}

TEST(SimUnit, SetupComesFromTheSettingsStore)
{
    SimFixture sim;
    {
        auto key = TlxKey();
        ASSERT_TRUE(key);
        key->WriteDWord(QStringLiteral("SimUnits"), 3);
        key->WriteDWord(QStringLiteral("SimChannels"), 12);
        key->WriteDWord(QStringLiteral("SimStartRpm"), 1000);
        key->WriteDWord(QStringLiteral("SimEndRpm"), 5000);
        key->WriteDWord(QStringLiteral("SimFaults"), 2 | 4 | 16);
        key->WriteDWord(QStringLiteral("SimFaultUnit"), 1);
        key->WriteDWord(QStringLiteral("SimMissingChannel"), 5);
    }
    CSimTlxSystem::Instance().LoadSettings();
    const CSimTlxSetup setup = CSimTlxSystem::Instance().Setup();
    ASSERT_EQ(setup.units.size(), 3u);
    EXPECT_EQ(setup.startRpm, 1000.0);
    EXPECT_EQ(setup.endRpm, 5000.0);
    for (int i = 0; i < 3; ++i) {
        const CSimUnitSetup& u = setup.units[static_cast<std::size_t>(i)];
        EXPECT_EQ(u.channels, 12) << i;
        EXPECT_EQ(u.failStart, i == 1) << i;
        EXPECT_EQ(u.failTransfer, i == 1) << i;
        EXPECT_FALSE(u.failConnect) << i;
        EXPECT_EQ(u.missingChannel, i == 1 ? 5 : -1) << i;
        EXPECT_EQ(u.needsCheck, i == 1) << i;
    }
    // The unit with the missing channel numbers only the present ones.
    CTLXDAQInterface a, b;
    ASSERT_EQ(a.Open(), 1);
    ASSERT_EQ(b.Open(), 1);
    EXPECT_EQ(a.GetChannelCount(), 12);
    EXPECT_EQ(b.GetChannelCount(), 11);
    // The address the unit reported is kept in the profile.
    EXPECT_EQ(TlxKey()->ReadString(QStringLiteral("IP")).value_or(QString()), QStringLiteral("192.168.10.101"));
}

TEST(SimUnit, AcquiredCountGrowsWithTheClockAtTheRate)
{
    SimFixture sim({16}, /*autoAdvance=*/false);
    CSimTlxDevice device(CSimTlxSystem::Instance());
    ASSERT_EQ(device.Connect(1, 1), TLX_OK);
    ITlxChannelSettings* s = device.GetChannelSettings();
    for (int ch = 0; ch < 16; ++ch) {
        s->SetRateCode(kBoard, CSimTlxSystem::HardwareChannel(ch), 2);  // 25600 Hz
        s->SetSampleCount(kBoard, CSimTlxSystem::HardwareChannel(ch), 25600);
    }
    int acquired = -1, total = 0;
    EXPECT_LT(device.Start(), 0);  // not armed
    ASSERT_EQ(device.Prepare(), TLX_OK);
    ASSERT_EQ(device.Start(), TLX_OK);
    ASSERT_EQ(device.GetCounts(kBoard, 128, &acquired, &total, nullptr, nullptr), TLX_OK);
    EXPECT_EQ(acquired, 0);
    EXPECT_EQ(total, 25600);
    sim.clock().Advance(250);
    device.GetCounts(kBoard, 192, &acquired, &total, nullptr, nullptr);
    EXPECT_EQ(acquired, 6400);
    sim.clock().Advance(2000);
    device.GetCounts(kBoard, 128, &acquired, &total, nullptr, nullptr);
    EXPECT_EQ(acquired, 25600);
    EXPECT_LT(device.GetCounts(kBoard, 136, &acquired, &total, nullptr, nullptr), 0);  // no such channel
}

TEST(SimUnit, TachoPulsesOncePerRevolution)
{
    SimFixture sim({16}, /*autoAdvance=*/false);
    CSimTlxDevice device(CSimTlxSystem::Instance());
    ASSERT_EQ(device.Connect(1, 1), TLX_OK);
    ITlxChannelSettings* s = device.GetChannelSettings();
    const int n = 51200;  // 2 s at 25600 Hz
    s->SetRateCode(kBoard, CSimTlxSystem::HardwareChannel(15), 2);
    s->SetSampleCount(kBoard, CSimTlxSystem::HardwareChannel(15), n);
    device.Prepare();
    device.Start();
    sim.clock().Advance(2000);
    std::vector<float> tacho(static_cast<std::size_t>(n));
    ASSERT_EQ(device.GetData(kBoard, CSimTlxSystem::HardwareChannel(15), tacho), TLX_OK);
    // 0 and 5 V (the power-on gain 0.1 takes 10 V); the number of rising
    // edges is the number of revolutions of the sweep 800 -> 6500 RPM over
    // 2 s: (800 + 6500) / 2 / 60 x 2 = 121.67.
    int rising = 0;
    for (int i = 1; i < n; ++i) {
        EXPECT_GE(tacho[static_cast<std::size_t>(i)], 0.0f);
        EXPECT_LE(tacho[static_cast<std::size_t>(i)], 5.0f);
        if (tacho[static_cast<std::size_t>(i - 1)] < 2.5f && tacho[static_cast<std::size_t>(i)] >= 2.5f)
            ++rising;
    }
    EXPECT_EQ(rising, 121);
    EXPECT_FLOAT_EQ(*std::max_element(tacho.begin(), tacho.end()), 5.0f);
}

// A range code is a gain; the input clips at the full scale the gain rules
// give it, 1 V / gain. The tacho (0 / 5 V) and vibration channel 0, whose
// order 2 passes the 180 Hz mode (a resonance gain near 1 + 0.35 / 0.1) at
// 5400 RPM and peaks between 1 and 2 V there, show where.
TEST(SimUnit, ChannelsClipAtTheFullScaleOfTheirGain)
{
    struct Case {
        int code;
        float gain;
        float fullScale;  // volts
    };
    for (const Case c : {Case{0, 0.1f, 10.0f}, Case{1, 1.0f, 1.0f}, Case{2, 10.0f, 0.1f}}) {
        SCOPED_TRACE(c.code);
        SimFixture sim({16}, /*autoAdvance=*/false);
        CSimTlxDevice device(CSimTlxSystem::Instance());
        ASSERT_EQ(device.Connect(1, 1), TLX_OK);
        ITlxChannelSettings* s = device.GetChannelSettings();
        const int n = 51200;  // 2 s at 25600 Hz
        for (int ch : {0, 15}) {
            s->SetRateCode(kBoard, CSimTlxSystem::HardwareChannel(ch), 2);
            s->SetSampleCount(kBoard, CSimTlxSystem::HardwareChannel(ch), n);
            s->SetRangeCode(kBoard, CSimTlxSystem::HardwareChannel(ch), c.code);
        }
        EXPECT_FLOAT_EQ(static_cast<float>(CSimTlxSystem::RangeOf(c.code)), c.gain);
        EXPECT_FLOAT_EQ(static_cast<float>(CSimTlxSystem::FullScaleOf(c.code)), c.fullScale);
        device.Prepare();
        device.Start();
        sim.clock().Advance(2000);
        std::vector<float> tacho(static_cast<std::size_t>(n)), vibration(static_cast<std::size_t>(n));
        ASSERT_EQ(device.GetData(kBoard, CSimTlxSystem::HardwareChannel(15), tacho), TLX_OK);
        ASSERT_EQ(device.GetData(kBoard, CSimTlxSystem::HardwareChannel(0), vibration), TLX_OK);
        EXPECT_FLOAT_EQ(*std::max_element(tacho.begin(), tacho.end()), std::min(5.0f, c.fullScale));
        const auto [lo, hi] = std::minmax_element(vibration.begin(), vibration.end());
        const float peak = std::max(*hi, -*lo);
        if (c.fullScale <= 1.0f) {
            EXPECT_FLOAT_EQ(peak, c.fullScale);
            EXPECT_FLOAT_EQ(std::min(*hi, -*lo), c.fullScale);  // clipped on both sides
        } else {
            EXPECT_GT(peak, 1.0f);
            EXPECT_LT(peak, 2.0f);
        }
    }
}

TEST(SimUnit, ChannelsPowerUpAtTheLeastSensitiveGain)
{
    SimFixture sim({16});
    CSimTlxDevice device(CSimTlxSystem::Instance());
    ASSERT_EQ(device.Connect(1, 1), TLX_OK);
    for (int ch = 0; ch < 16; ++ch) {
        int code = -1;
        ASSERT_EQ(device.GetChannelSettings()->GetRangeCode(kBoard, CSimTlxSystem::HardwareChannel(ch), &code), TLX_OK);
        EXPECT_FLOAT_EQ(static_cast<float>(CSimTlxSystem::RangeOf(code)), 0.1f) << ch;
    }
}

TEST(SimUnit, OrderAmplitudesRiseWithSpeedAndPeakAtTheResonances)
{
    const CSimRunUp::Channel c = CSimRunUp::ChannelFor(0, 0, 16, false);
    EXPECT_EQ(c.kind, CSimRunUp::Kind::Vibration);
    EXPECT_EQ(CSimRunUp::ChannelFor(0, 11, 16, false).kind, CSimRunUp::Kind::Vibration);
    EXPECT_EQ(CSimRunUp::ChannelFor(0, 12, 16, false).kind, CSimRunUp::Kind::Sound);
    EXPECT_EQ(CSimRunUp::ChannelFor(0, 13, 16, false).kind, CSimRunUp::Kind::Sound);
    EXPECT_EQ(CSimRunUp::ChannelFor(1, 15, 16, false).kind, CSimRunUp::Kind::Sound);
    EXPECT_EQ(CSimRunUp::ChannelFor(1, 13, 16, false).kind, CSimRunUp::Kind::Vibration);
    // Far from the resonances the amplitude goes as the square of the speed.
    const double a1 = CSimRunUp::OrderAmplitude(c, 2, 3000.0) / CSimRunUp::ResonanceGain(c.kind, 100.0);
    const double a2 = CSimRunUp::OrderAmplitude(c, 2, 6000.0) / CSimRunUp::ResonanceGain(c.kind, 200.0);
    EXPECT_NEAR(a2 / a1, 4.0, 1e-9);
    // The first structural mode at 180 Hz: order 2 at 5400 RPM.
    EXPECT_GT(CSimRunUp::ResonanceGain(c.kind, 180.0), 2.5 * CSimRunUp::ResonanceGain(c.kind, 60.0));
    EXPECT_EQ(CSimRunUp::OrderAmplitude(c, 3, 3000.0), 0.0);
}

} // namespace
