// The synthetic run-up's channel samples: the sines, tones and noise of a
// channel as its description gives them, and the same for a channel made
// beside others that share its tones as for the channel alone.
#include "core/project/SyntheticRunUp.h"

#include "core/measurement/ExpData.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace {

// Channels whose tones, orders and growths partly agree: the same fixed
// line and engine orders at other amplitudes, orders growing at other
// rates, a gain on one, noise on one, first sines fixed or following an
// order.
synthetic::Spec SharedToneSpec()
{
    synthetic::Spec spec = synthetic::MakeSpec(1, 3, 2, 2048.0f, 1.0);
    spec.rpm0 = 1500.0;
    spec.rpm1 = 4500.0;
    spec.repeats = 2;
    std::vector<synthetic::Channel>& target = spec.target.channels;
    std::vector<synthetic::Channel>& first = spec.firsts.front().channels;
    target[0].tones = {{100.0, 0.0, 0.3}, {0.0, 2.0, 0.2}};
    target[0].orderRise = 1.0;
    target[1].tones = {{100.0, 0.0, 0.4}, {0.0, 2.0, 0.1}, {0.0, 3.0, 0.1}};
    target[1].orderRise = 0.5;
    target[1].gain = [](double hz) { return 1.0 + hz / 1000.0; };
    target[2].order = 2.0;
    target[2].tones = {{0.0, 2.0, 0.05}};
    first[0].tones = {{150.0, 0.0, 0.2}, {0.0, 3.0, 0.3}};
    first[0].orderRise = 1.0;
    first[0].noise = {{1e-4, 20.0, 900.0, 3, 0.0}};
    first[0].noiseRise = 1.5;
    first[1].order = 3.0;
    return spec;
}

} // namespace

TEST(SyntheticRunUp, ChannelsThatShareTonesHoldTheSamplesEachHasAlone)
{
    testing_support::TestEnvironment env;
    const synthetic::Spec spec = SharedToneSpec();
    synthetic::Experiment x(env.tempPath(), spec);
    std::vector<const synthetic::Subsystem*> subsystems = {&spec.target};
    for (const synthetic::Subsystem& s : spec.firsts)
        subsystems.push_back(&s);
    for (int r = 0; r < spec.repeats; ++r)
        for (const synthetic::Subsystem* s : subsystems)
            for (std::size_t lp = 0; lp < s->channels.size(); ++lp) {
                CExcitation* excitation = x.project->FindExcitation(s->name);
                ASSERT_NE(excitation, nullptr);
                ASSERT_NE(excitation->GetDataSet(r), nullptr);
                const CExpData* data = excitation->GetDataSet(r)->FindDataByLocalPoint(static_cast<int>(lp));
                ASSERT_NE(data, nullptr);
                const std::vector<float> alone = x.ChannelSamples(s->channels[lp], r);
                ASSERT_EQ(data->Samples().size(), alone.size());
                EXPECT_TRUE(std::equal(alone.begin(), alone.end(), data->Samples().begin()))
                    << s->name.toStdString() << " " << lp << ", repeat " << r;
            }
}

TEST(SyntheticRunUp, ChannelSamplesFollowTheirDescription)
{
    testing_support::TestEnvironment env;
    const synthetic::Spec spec = SharedToneSpec();
    synthetic::Experiment x(env.tempPath(), spec);
    const int n = x.SampleCount();
    ASSERT_EQ(n, 2048);
    const long double pi = std::numbers::pi_v<long double>;
    const long double duration = 1.0L;
    for (int r = 0; r < spec.repeats; ++r) {
        const long double phase = 0.25L * r;
        // First sines without tones are the sine and the order sine alone.
        const synthetic::Channel& orderOnly = spec.firsts.front().channels[1];
        EXPECT_EQ(x.ChannelSamples(orderOnly, r),
                  synthetic::OrderSine(spec.fs, n, orderOnly.amplitude, orderOnly.order, spec.rpm0, spec.rpm1, 0.25 * r));
        // Tones by the formulas of the description, in long double: a fixed
        // tone a g(f) sin(2 pi f t + phase), an order tone a (rpm /
        // 1000)^rise g(order rpm / 60) sin(2 pi order rev(t) + phase), with
        // rev(t) = (rpm0 t + (rpm1 - rpm0) t^2 / (2 T)) / 60.
        for (std::size_t lp : {0u, 1u}) {
            const synthetic::Channel& c = spec.target.channels[lp];
            const std::vector<float> samples = x.ChannelSamples(c, r);
            ASSERT_EQ(samples.size(), static_cast<std::size_t>(n));
            for (int i = 0; i < n; i += 7) {
                const long double t = i / static_cast<long double>(spec.fs);
                const long double rpm = spec.rpm0 + (spec.rpm1 - spec.rpm0) * t / duration;
                const long double rev = (spec.rpm0 * t + (spec.rpm1 - spec.rpm0) * t * t / (2.0L * duration)) / 60.0L;
                const auto gain = [&c](long double hz) { return c.gain ? static_cast<long double>(c.gain(static_cast<double>(hz))) : 1.0L; };
                long double expected = c.amplitude * std::sin(2.0L * pi * c.frequency * t + phase);
                for (const synthetic::Tone& tone : c.tones) {
                    if (tone.order > 0.0)
                        expected += tone.amplitude * std::pow(rpm / 1000.0L, static_cast<long double>(c.orderRise))
                                    * gain(tone.order * rpm / 60.0L) * std::sin(2.0L * pi * tone.order * rev + phase);
                    else
                        expected += tone.amplitude * gain(tone.frequency)
                                    * std::sin(2.0L * pi * tone.frequency * t + phase);
                }
                EXPECT_NEAR(samples[static_cast<std::size_t>(i)], static_cast<double>(expected), 2e-6)
                    << "channel " << lp << ", sample " << i << ", repeat " << r;
            }
        }
    }
}
