// Automatic gains: the step a peak calls for, a channel without samples, a
// trial run on the simulated unit against the peaks of the signals the
// simulation makes, and the gain table built from an experiment project and
// applied back to it.
#include "AcqTestSupport.h"
#include "core/acquisition/DAQExeManager.h"
#include "core/acquisition/GainAdjustment.h"
#include "core/acquisition/MultiTLXInterface.h"
#include "core/acquisition/SimRunUp.h"
#include "core/channels/DAQConfig.h"
#include "core/measurement/DaqProject.h"

#include "core/project/SyntheticRunUp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

using acq_test::PumpUntil;
using acq_test::SimFixture;

// An interface whose records and samples (four channels) and ranges (eight)
// the test sets.
class ScriptedInterface : public CBaseDAQInterface {
public:
    int GetChannelInfo(CHANNELINFO& record) override
    {
        if (record.nIndex < 0 || record.nIndex >= 4)
            return 0;
        record.fSensitivity = sensitivity[record.nIndex];
        record.nFlag = autoFlag[record.nIndex];
        return 1;
    }
    int ReadChannelData(int channel, float* buffer, int count, int first) override
    {
        const std::vector<float>& x = samples[static_cast<std::size_t>(channel)];
        if (channel == unreadable || first + count > static_cast<int>(x.size()))
            return 0;
        std::copy(x.begin() + first, x.begin() + first + count, buffer);
        return 1;
    }
    int SetChannelRange(int channel, double volts) override
    {
        if (channel < 0 || channel >= 8)
            return 0;
        ranges[channel] = static_cast<float>(volts);
        sets.push_back(channel);
        return 1;
    }
    float GetChannelRange(int channel) override { return channel >= 0 && channel < 8 ? ranges[channel] : -1.0f; }

    float sensitivity[4] = {1.0f, 10.0f, 100.0f, 1.0f};
    int autoFlag[4] = {1, 0, 1, 0};
    std::vector<float> samples[4];
    float ranges[8] = {10.0f, 10.0f, 10.0f, 10.0f, 10.0f, 10.0f, 10.0f, 10.0f};
    std::vector<int> sets;
    int unreadable = -1;
};

GAININFO Row(int channel, float gain, BOOL isAuto)
{
    GAININFO r;
    r.nChannel = channel;
    r.fGain = gain;
    r.bAuto = isAuto;
    return r;
}

} // namespace

TEST(GainAdjustment, StepForAPeak)
{
    struct Case {
        float peak, target, gain;
    };
    for (const Case& c : {Case{950.0f, 95.0f, 0.1f}, Case{949.0f, 95.0f, 1.0f}, Case{95.0f, 95.0f, 1.0f},
                          Case{94.0f, 95.0f, 10.0f}, Case{-1.0f, 95.0f, 10.0f}, Case{500.0f, 50.0f, 0.1f},
                          Case{499.0f, 50.0f, 1.0f}})
        EXPECT_EQ(ChooseGain(c.peak, c.target), c.gain) << c.peak << " at " << c.target;
    const float x[] = {0.5f, -2.0f, 1.0f};
    EXPECT_FLOAT_EQ(ChannelPeak(x, 3, 10.0f), 20.0f);
    EXPECT_FLOAT_EQ(ChannelPeak(x, 0, 10.0f), -1.0f);
}

TEST(GainAdjustment, PrepareAndAdjustTheRowsMarkedAuto)
{
    ScriptedInterface daq;
    daq.samples[0] = {0.0f, 960.0f, -20.0f};   // 960 mV
    daq.samples[1] = {0.0f, 9.6f, 0.0f};       // x 10 = 96 mV
    daq.samples[2] = {0.0f, -0.94f, 0.0f};     // x 100 = 94 mV
    daq.samples[3] = {0.0f, 2000.0f, 0.0f};
    CGainTable table;
    table.Rows() = {Row(0, 10.0f, TRUE), Row(1, 10.0f, TRUE), Row(2, 10.0f, TRUE), Row(3, 10.0f, FALSE)};
    table.Prepare(daq);
    EXPECT_EQ(daq.sets, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(daq.ranges[1], 0.1f);
    EXPECT_EQ(table.Rows()[3].fGain, 10.0f);

    table.Adjust(daq, 3, 95.0f);
    EXPECT_EQ(table.Rows()[0].fGain, 0.1f);
    EXPECT_EQ(table.Rows()[1].fGain, 1.0f);
    EXPECT_EQ(table.Rows()[2].fGain, 10.0f);
    EXPECT_EQ(table.Rows()[3].fGain, 10.0f); // not marked auto: kept

    // No samples at all: every auto row gets the largest step. A channel
    // that cannot be read keeps its gain.
    table.Rows()[0].fGain = 0.1f;
    daq.unreadable = 1;
    table.Adjust(daq, 0, 95.0f);
    EXPECT_EQ(table.Rows()[0].fGain, 10.0f);
    table.Rows()[1].fGain = 1.0f;
    table.Adjust(daq, 3, 95.0f);
    EXPECT_EQ(table.Rows()[1].fGain, 1.0f);
}

TEST(GainAdjustment, TrialRunOnTheSimulatedUnit)
{
    SimFixture sim;
    CMultiTLXInterface multi;
    ASSERT_EQ(multi.AddUnit(), 1);
    CGainTable table;
    for (int ch = 0; ch < 16; ++ch)
        table.Rows().push_back(Row(ch, 10.0f, FALSE));
    table.Rows()[15].bPulse = TRUE;
    table.MarkAllAuto();

    // The run's owner prepares and adjusts the table.
    struct Owner : public acq_test::RecordingSupport {
        CGainTable* table = nullptr;
        CMultiTLXInterface* daq = nullptr;
        int OnPrepare() override
        {
            table->Prepare(*daq);
            return RecordingSupport::OnPrepare();
        }
        void OnDataReady() override
        {
            table->Adjust(*daq, daq->GetSampleCount(), 95.0f);
            RecordingSupport::OnDataReady();
        }
    } owner;
    owner.table = &table;
    owner.daq = &multi;
    CDAQExeManager manager;
    CMessageTarget window;
    window.OnMessage(Msg::AcqStarted, [&](WPARAM w, LPARAM l) { return manager.HandleStarted(w, l); });
    window.OnMessage(Msg::AcqStopped, [&](WPARAM w, LPARAM l) { return manager.HandleStopped(w, l); });
    window.OnMessage(Msg::AcqDataReady, [&](WPARAM w, LPARAM l) { return manager.HandleDataReady(w, l); });
    CDaqProject project(QStringLiteral("DAQ1"));
    project.GetDAQConfig()->SetSamplingFrequency(16000.0f);
    CDAQConfig config;
    manager.SetMeasureTime(1.0f);
    manager.SetOwner(&project);
    manager.SetSupport(&owner);
    manager.SetConfig(&config);
    manager.SetInterface(&multi);
    multi.SetNotify(&window, Msg::AcqStarted, Msg::AcqStopped, Msg::AcqDataReady);
    manager.Prepare();
    ASSERT_EQ(manager.Start(), 1);
    // The user's start of sampling: the record begins.
    manager.HandleTrigger();
    ASSERT_TRUE(PumpUntil([&] { return owner.calls.contains(QStringLiteral("OnRunFinished")); }));
    multi.AbortWorkers();
    const int n = multi.GetSampleCount();
    ASSERT_GT(n, 0);

    // Every channel ran at the smallest gain, 0.1, whose full scale is
    // 10 V; the simulation's signals below that give each channel's peak.
    const CSimRunUp run(multi.GetSamplingFrequency(), n, 800.0, 6500.0);
    std::vector<float> x(static_cast<std::size_t>(n));
    std::set<float> seen;
    for (int ch = 0; ch < 16; ++ch) {
        run.Generate(CSimRunUp::ChannelFor(0, ch, 16, ch == 15), x.data(), n, 10.0f);
        double peak = 0.0;
        for (float v : x)
            peak = std::max(peak, std::fabs(v * 1000.0));
        const float expected = peak >= 950.0 ? 0.1f : (peak >= 95.0 ? 1.0f : 10.0f);
        EXPECT_EQ(table.Rows()[static_cast<std::size_t>(ch)].fGain, expected) << "channel " << ch << " peak " << peak;
        seen.insert(expected);
    }
    // The run tells loud channels from quiet ones; the tacho's 5 V pulses
    // (5000 mV) and the vibration of channel 0, which peaks above 1 V,
    // keep the smallest gain.
    EXPECT_GE(seen.size(), 2u);
    EXPECT_EQ(table.Rows()[15].fGain, 0.1f);
    EXPECT_EQ(table.Rows()[0].fGain, 0.1f);
}

TEST(GainAdjustment, TableOfAnExperimentAppliedBack)
{
    QTemporaryDir dir;
    testing_support::TestEnvironment env;
    synthetic::Experiment e(dir.path(), synthetic::MakeSpec(1, 2, 1));
    CExpProject& project = *e.project;
    e.config.SetPulseChannel(5);
    ScriptedInterface daq;
    daq.autoFlag[0] = 0;
    daq.autoFlag[2] = 1;
    CGainTable table;
    table.Build(project, daq);
    // Group 0 (the target, two members on channels 0 and 1), group 1 (one
    // member on channel 2), then the pulse row; gains are the stored ones
    // (1 + channel).
    ASSERT_EQ(table.Rows().size(), 4u);
    struct Expect {
        int channel, group, member;
        float gain;
        BOOL isAuto, pulse;
    };
    const Expect expected[] = {{0, 0, 0, 1.0f, FALSE, FALSE}, {1, 0, 1, 2.0f, FALSE, FALSE},
                               {2, 1, 0, 3.0f, TRUE, FALSE}, {5, -1, -1, 6.0f, FALSE, TRUE}};
    for (std::size_t i = 0; i < 4; ++i) {
        const GAININFO& r = table.Rows()[i];
        EXPECT_EQ(r.nChannel, expected[i].channel) << i;
        EXPECT_EQ(r.nGroup, expected[i].group) << i;
        EXPECT_EQ(r.nMember, expected[i].member) << i;
        EXPECT_EQ(r.fGain, expected[i].gain) << i;
        EXPECT_EQ(r.bAuto, expected[i].isAuto) << i;
        EXPECT_EQ(r.bPulse, expected[i].pulse) << i;
    }

    for (GAININFO& r : table.Rows())
        r.fGain = 0.1f;
    table.Rows()[0].bAuto = TRUE;
    table.Apply(daq, project);
    for (int ch : {0, 1, 2, 5})
        EXPECT_EQ(project.GetChannelValue(ch), 0.1f) << ch;
    CHANNELINFO record;
    ASSERT_TRUE(project.GetChannelInfo(0, 0, record));
    EXPECT_EQ(record.fInputRange, 0.1f);
    EXPECT_EQ(record.nFlag, 1);
    EXPECT_EQ(record.nIndex, 0);
    ASSERT_TRUE(project.GetChannelInfo(0, 1, record));
    EXPECT_EQ(record.nFlag, 0);
    // The pulse row's gain goes into the channel values only.
    EXPECT_EQ(project.FindChannel(5), -1);
}

// Applying stores only gains the interface took: without an acquisition unit
// nothing at all, with a channel no unit holds every other row. What the
// project held before stays (the stored gains are 1 + channel).
TEST(GainAdjustment, ApplyStoresOnlyTheGainsTheInterfaceTook)
{
    QTemporaryDir dir;
    testing_support::TestEnvironment env;
    struct Case {
        const char* what;
        bool noUnit;
        int pulseChannel;
        std::vector<int> stored, kept;
    };
    const Case cases[] = {
        {"no acquisition unit", true, 5, {}, {0, 1, 2, 5}},
        {"pulse channel beyond the units", false, 9, {0, 1, 2}, {9}},
    };
    for (const Case& c : cases) {
        synthetic::Experiment e(dir.path(), synthetic::MakeSpec(1, 2, 1));
        CExpProject& project = *e.project;
        e.config.SetPulseChannel(c.pulseChannel);
        project.SetChannelValue(c.pulseChannel, 1.0f + static_cast<float>(c.pulseChannel));
        ScriptedInterface scripted;
        CMultiTLXInterface noUnit;
        CBaseDAQInterface& daq = c.noUnit ? static_cast<CBaseDAQInterface&>(noUnit) : scripted;
        CGainTable table;
        table.Build(project, daq);
        ASSERT_EQ(table.Rows().size(), 4u) << c.what;
        for (GAININFO& r : table.Rows())
            r.fGain = 0.1f;
        CHANNELINFO before;
        ASSERT_TRUE(project.GetChannelInfo(1, 0, before)) << c.what;
        ASSERT_NE(before.fInputRange, 0.1f);

        EXPECT_EQ(table.Apply(daq, project), static_cast<int>(c.stored.size())) << c.what;
        for (int ch : c.stored)
            EXPECT_EQ(project.GetChannelValue(ch), 0.1f) << c.what << " channel " << ch;
        for (int ch : c.kept)
            EXPECT_EQ(project.GetChannelValue(ch), 1.0f + static_cast<float>(ch)) << c.what << " channel " << ch;
        CHANNELINFO record;
        ASSERT_TRUE(project.GetChannelInfo(1, 0, record)) << c.what;
        EXPECT_EQ(record.fInputRange, c.noUnit ? before.fInputRange : 0.1f) << c.what;
    }
}
