// One acquisition unit over the simulated driver: settings sent to the
// driver, the run worker, its clock-driven waits, aborts and faults.
#include "AcqTestSupport.h"
#include "core/acquisition/TLXDAQInterface.h"
#include "platform/Resources.h"
#include "platform/ScopedHook.h"
#include "platform/UiSink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using acq_test::MessageLog;
using acq_test::PumpPending;
using acq_test::PumpUntil;
using acq_test::SimFixture;

// An opened unit of the simulated system with its notification window.
struct OpenUnit {
    // Opening comes before the log is attached. The check is an EXPECT because gtest's fatal
    // ASSERT macros contain a plain return, which a constructor does not accept; a failed open is
    // reported but the test body still runs.
    explicit OpenUnit(SimFixture& sim) : sim(sim)
    {
        EXPECT_EQ(unit.Open(), 1);
        log.Attach(unit);
    }
    // Sampling and measure time of a short run.
    void ShortRun(float seconds = 0.05f)
    {
        // The rate goes first because the measure time is turned into a whole number of samples at
        // the rate in force. 16000 Hz becomes 25600 Hz, so 0.05 s is about 1280 samples. A failing
        // ASSERT here leaves this helper, not the calling test.
        ASSERT_TRUE(unit.SetSamplingFrequency(16000.0f));
        ASSERT_TRUE(unit.SetMeasureTime(seconds));
    }
    // Held by reference, so each test declares its SimFixture before the OpenUnit and it is
    // destroyed after it.
    SimFixture& sim;
    MessageLog log;  // outlives the unit, whose worker posts to it
    // Members are destroyed in reverse order of declaration, so the unit goes first and the log is
    // still there while it does.
    CTLXDAQInterface unit;
};

TEST(TLXUnit, OpenNumbersThePresentChannelsAndEnablesThem)
{
    // Twelve channels fill the first module of eight and half of the second, so valid indices are
    // 0 to 11.
    SimFixture sim({12});
    OpenUnit u(sim);
    EXPECT_EQ(u.unit.GetChannelCount(), 12);
    EXPECT_EQ(u.unit.GetEnabledChannelCount(), 12);
    EXPECT_EQ(u.unit.GetMasterBoardIndex(), 0);
    // Channel 8 is the first channel of the second module: board 1, hardware channel 192.
    EXPECT_EQ(u.unit.GetChannelAddress(8), static_cast<int>(((1u | 0x8000u) << 16) | 192u));
    // Index 12 is one past the last channel; a missing channel has address 0.
    EXPECT_EQ(u.unit.GetChannelAddress(12), 0);
    // nIndex is the input of GetChannelInfo, which fills in the other fields for that channel.
    CHANNELINFO c;
    c.nIndex = 4;
    ASSERT_TRUE(u.unit.GetChannelInfo(c));
    EXPECT_FLOAT_EQ(c.fSecondScale, 2.5f);
    EXPECT_FLOAT_EQ(c.fInputRange, 0.1f);  // range code 0, the unit's power-on gain, as the unit reports it
    EXPECT_EQ(u.unit.GetAddress(), QStringLiteral("192.168.10.100"));
    EXPECT_EQ(u.unit.IsOpenAndConnected(), 1);
}

TEST(TLXUnit, ConnectTakesTheNextFreeUnitAndFailsWithNoneFree)
{
    // The differing channel counts show which unit each object got: 16 means the first, 8 the
    // second.
    SimFixture sim({16, 8});
    CTLXDAQInterface a, b, c;
    ASSERT_EQ(a.Open(), 1);
    ASSERT_EQ(b.Open(), 1);
    EXPECT_EQ(a.GetChannelCount(), 16);
    EXPECT_EQ(b.GetChannelCount(), 8);
    EXPECT_EQ(c.Open(), 0);
    EXPECT_EQ(c.IsUsable(), 0);
    EXPECT_EQ(c.IsOpenAndConnected(), 0);
    ASSERT_EQ(a.Close(), 1);
    EXPECT_FALSE(sim.Record(0).connected);
    EXPECT_EQ(c.Open(), 1);  // the freed unit
    EXPECT_EQ(c.GetChannelCount(), 16);
    // Opening again re-initialises instead of connecting.
    EXPECT_EQ(c.Open(), 1);
    EXPECT_EQ(sim.Record(0).reinitialisations, 1);
}

TEST(TLXUnit, FailingConnectClearsTheUsableFlag)
{
    SimFixture sim;
    // The setup is a copy, so a changed flag has no effect until Configure hands it back, which
    // must come before the unit opens.
    CSimTlxSetup setup = sim.Setup();
    setup.units[0].failConnect = true;
    sim.Configure(setup);
    CTLXDAQInterface unit;
    EXPECT_EQ(unit.Open(), 0);
    EXPECT_EQ(unit.IsUsable(), 0);
    EXPECT_EQ(unit.GetChannelCount(), 0);
}

TEST(TLXUnit, SamplingFrequencyBecomesARateCodeOnEveryChannel)
{
    SimFixture sim;
    OpenUnit u(sim);
    ASSERT_EQ(u.unit.SetSamplingFrequency(16000.0f), 1);
    // Record is copied into a local, so it is a snapshot; later checks fetch it again to see what
    // the driver received since.
    const auto record = sim.Record(0);
    // Sixteen entries in total mean one code per channel of the default unit, with no channel sent
    // twice.
    ASSERT_EQ(record.sentRateCodes.size(), 16u);
    for (int code : record.sentRateCodes)
        EXPECT_EQ(code, 2);
    EXPECT_FLOAT_EQ(u.unit.GetSamplingFrequency(), 25600.0f);
    ASSERT_EQ(u.unit.SetMeasureTime(1.0f), 1);
    for (int n : sim.Record(0).sampleCount)
        EXPECT_EQ(n, 25600);
    EXPECT_EQ(u.unit.GetSampleCount(), 25600);
    EXPECT_FLOAT_EQ(u.unit.GetMeasureTime(), 1.0f);
    // The maximum frequency follows the rate in use: 0.4 x 25600 = 10240, not 0.4 x the 16000
    // asked for.
    EXPECT_EQ(u.unit.GetMaxFrequency(), 10240);

    struct Case {
        float hz;
        float rate;
    };
    // The cases sit on both sides of each step: an exact rate is kept, half a hertz more moves to
    // the next higher one, and anything down to 1 Hz gets the lowest rate, 12800.
    for (const Case& c : {Case{102400.0f, 102400.0f}, Case{51200.5f, 102400.0f}, Case{51200.0f, 51200.0f},
                          Case{25600.5f, 51200.0f}, Case{25600.0f, 25600.0f}, Case{12800.5f, 25600.0f},
                          Case{12800.0f, 12800.0f}, Case{1.0f, 12800.0f}}) {
        ASSERT_EQ(u.unit.SetSamplingFrequency(c.hz), 1) << c.hz;
        EXPECT_FLOAT_EQ(u.unit.GetSamplingFrequency(), c.rate) << c.hz;
    }
    EXPECT_EQ(u.unit.SetSamplingFrequency(0.0f), 0);
    // A measure time that is no whole number of samples is rounded up.
    u.unit.SetSamplingFrequency(12800.0f);
    // 0.0001 s at 12800 Hz is 1.28 samples, which becomes 2; the measure time read back is that of
    // the 2 samples, 0.00015625 s, not the value asked for.
    ASSERT_EQ(u.unit.SetMeasureTime(0.0001f), 1);
    EXPECT_EQ(u.unit.GetSampleCount(), 2);
    EXPECT_FLOAT_EQ(u.unit.GetMeasureTime(), 2.0f / 12800.0f);
}

TEST(TLXUnit, RangeIsSentAsACodeAndStoredAsTheUnitsRange)
{
    SimFixture sim;
    OpenUnit u(sim);
    struct Case {
        double volts;
        int code;
        float stored;
    };
    // Values other than 0.1 and 1.0 take the 10 V range, even 0.5, which would fit into 1 V. The
    // order matters: each case must differ from the range in use, or nothing is sent and the size
    // check fails. The channel starts at 0.1 V, so 0.1 could not come first.
    for (const Case& c : {Case{0.5, 2, 10.0f}, Case{1.0, 1, 1.0f}, Case{0.1, 0, 0.1f}, Case{7.0, 2, 10.0f}}) {
        const auto before = sim.Record(0).sentRangeCodes.size();
        ASSERT_EQ(u.unit.SetChannelRange(3, c.volts), 1) << c.volts;
        const auto record = sim.Record(0);
        ASSERT_EQ(record.sentRangeCodes.size(), before + 1) << c.volts;
        EXPECT_EQ(record.sentRangeCodes.back(), std::make_pair(3, c.code)) << c.volts;
        CHANNELINFO info;
        info.nIndex = 3;
        u.unit.GetChannelInfo(info);
        EXPECT_FLOAT_EQ(info.fInputRange, c.stored) << c.volts;
        EXPECT_FLOAT_EQ(u.unit.GetChannelRange(3), c.stored) << c.volts;
    }
    // The range in use is not sent again.
    const auto before = sim.Record(0).sentRangeCodes.size();
    // The last case, 7.0, left the channel at 10 V, so this request succeeds without reaching the
    // driver.
    EXPECT_EQ(u.unit.SetChannelRange(3, 10.0), 1);
    EXPECT_EQ(sim.Record(0).sentRangeCodes.size(), before);
    EXPECT_EQ(u.unit.SetChannelRange(16, 1.0), 0);
}

TEST(TLXUnit, ReadChannelDataOnlyWithinTheAcquiredSamples)
{
    SimFixture sim;
    OpenUnit u(sim);
    u.ShortRun();
    CHANNELINFO info;
    info.nIndex = 0;
    info.fSensitivity = 100.0f;  // mV per unit
    ASSERT_TRUE(u.unit.SetChannelInfo(info));
    ASSERT_EQ(u.unit.Start(), 1);
    ASSERT_TRUE(PumpUntil([&] { return u.log.Count(Msg::AcqDataReady) == 1; }));
    const int n = u.unit.GetAcquiredCount();
    ASSERT_EQ(n, u.unit.GetSampleCount());
    std::vector<float> data(static_cast<std::size_t>(n));
    // The last two arguments are count and offset, and their sum may not pass n. The refused calls
    // end at n + 10, n + 1 and n + 1, and the third has no buffer; n samples from offset 0 just
    // fit.
    EXPECT_EQ(u.unit.ReadChannelData(0, data.data(), n, 10), 0);
    EXPECT_EQ(u.unit.ReadChannelData(0, data.data(), n + 1, 0), 0);
    EXPECT_EQ(u.unit.ReadChannelData(0, data.data(), 1, n), 0);
    EXPECT_EQ(u.unit.ReadChannelData(0, nullptr, 1, 0), 0);
    ASSERT_EQ(u.unit.ReadChannelData(0, data.data(), n, 0), 1);
    // Volts x 1000 / sensitivity: at 1000 mV per unit the values are the volts.
    info.fSensitivity = 1000.0f;
    // Sensitivity is applied when reading, so changing it after the run rescales samples already
    // acquired. At 100 mV per unit a volt reads as 10, at 1000 as 1, hence the factor 10 below;
    // the offset of 10 pairs volts[i] with data[i + 10].
    ASSERT_TRUE(u.unit.SetChannelInfo(info));
    std::vector<float> volts(static_cast<std::size_t>(n));
    ASSERT_EQ(u.unit.ReadChannelData(0, volts.data(), n - 10, 10), 1);
    double energy = 0.0;
    for (int i = 0; i + 10 < n; ++i) {
        EXPECT_FLOAT_EQ(data[static_cast<std::size_t>(i + 10)], 10.0f * volts[static_cast<std::size_t>(i)]);
        energy += volts[static_cast<std::size_t>(i)] * volts[static_cast<std::size_t>(i)];
    }
    // All-zero data would pass the factor-10 comparison too, so this makes sure there was a
    // signal.
    EXPECT_GT(energy, 0.0);
}

TEST(TLXUnit, StartFiveSecondsAfterOpenWaitsTwentyFiveSecondsOfClock)
{
    SimFixture sim({16}, /*autoAdvance=*/false);
    OpenUnit u(sim);
    u.ShortRun(0.01f);
    sim.clock().Advance(5000);
    ASSERT_EQ(u.unit.Start(), 1);
    // 5000 + 24999 = 29999 ms since opening, one short of the 30000 ms settling time.
    sim.clock().Advance(24999);
    // Real time, not the simulated clock: the worker thread gets a chance to start too early,
    // which could not be noticed by waiting for an event.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(sim.Record(0).starts, 0);
    sim.clock().Advance(1);
    ASSERT_TRUE(PumpUntil([&] { return sim.Record(0).starts == 1; }));
    EXPECT_EQ(sim.Record(0).startTimeMs, 30000);
    sim.clock().Advance(1000);
    ASSERT_TRUE(PumpUntil([&] { return u.log.Count(Msg::AcqDataReady) == 1; }));
    EXPECT_EQ(u.unit.IsDataValid(), 1);
}

TEST(TLXUnit, ChangingARangeRestartsTheSettlingTime)
{
    SimFixture sim({16}, /*autoAdvance=*/false);
    OpenUnit u(sim);
    u.ShortRun(0.01f);
    sim.clock().Advance(40000);
    EXPECT_TRUE(u.unit.WaitedSinceOpen());
    // 1 V differs from the power-on range of 0.1 V, so this is a real change of range.
    ASSERT_EQ(u.unit.SetChannelRange(0, 1.0), 1);
    EXPECT_FALSE(u.unit.WaitedSinceOpen());
    sim.clock().Advance(30000);
    EXPECT_TRUE(u.unit.WaitedSinceOpen());
}

TEST(TLXUnit, AbortEndsTheSettlingWaitAtOnceWithoutDataOrStart)
{
    // The clock stands still: the worker would wait for ever.
    SimFixture sim({16}, /*autoAdvance=*/false);
    OpenUnit u(sim);
    u.ShortRun();
    ASSERT_EQ(u.unit.Start(), 1);
    // Waiting for the running flag makes the abort meet a live worker in its settling wait.
    ASSERT_TRUE(PumpUntil([&] { return u.unit.IsRunning() == 1; }));
    u.unit.AbortWorker();
    // Checked without pumping: the worker has ended by the time AbortWorker returns.
    EXPECT_EQ(u.unit.IsRunning(), 0);
    EXPECT_EQ(u.unit.IsFinished(), 1);
    EXPECT_EQ(u.unit.IsDataValid(), 0);
    // Delivers what is still queued; without it a wrongly posted message would go unseen and the
    // zero count would prove nothing.
    PumpPending();
    EXPECT_EQ(u.log.Count(Msg::AcqDataReady), 0);
    EXPECT_EQ(sim.Record(0).starts, 0);
}

TEST(TLXUnit, AbortDuringTheRunGivesInvalidDataAndNoDataReady)
{
    SimFixture sim({16}, /*autoAdvance=*/false);
    OpenUnit u(sim);
    u.ShortRun(1.0f);
    // The settling time is used up before Start, so the driver starts while the clock stands still
    // and the later 500 ms belong to the run alone.
    sim.clock().Advance(30000);
    ASSERT_EQ(u.unit.Start(), 1);
    ASSERT_TRUE(PumpUntil([&] { return sim.Record(0).starts == 1; }));
    sim.clock().Advance(500);  // half the samples
    u.unit.AbortWorker();
    EXPECT_EQ(u.unit.IsDataValid(), 0);
    EXPECT_EQ(u.unit.IsFinished(), 1);
    PumpPending();
    EXPECT_EQ(u.log.Count(Msg::AcqDataReady), 0);
    EXPECT_EQ(u.log.Count(Msg::AcqStarted), 1);
    // A run that reached the driver reports its stop even when aborted; the missing AcqDataReady
    // is what sets it apart from a completed one.
    EXPECT_EQ(u.log.Count(Msg::AcqStopped), 1);
}

TEST(TLXUnit, RunWithoutEnabledChannelsEndsAtOnceWithValidFlag)
{
    SimFixture sim({16}, /*autoAdvance=*/false);
    OpenUnit u(sim);
    u.ShortRun(1.0f);
    for (int i = 0; i < 16; ++i)
        ASSERT_TRUE(u.unit.DisableChannel(i));
    sim.clock().Advance(30000);
    ASSERT_EQ(u.unit.Start(), 1);
    // The clock does not move: only a run that needs no samples can end.
    ASSERT_TRUE(PumpUntil([&] { return u.unit.IsFinished() == 1 && u.log.Count(Msg::AcqStopped) == 1; }));
    EXPECT_EQ(u.unit.IsDataValid(), 1);
    PumpPending();
    // A valid flag does not imply a data-ready message: with nothing to read, the run ends valid
    // but unannounced.
    EXPECT_EQ(u.log.Count(Msg::AcqDataReady), 0);
}

TEST(TLXUnit, ChannelThatCannotBeReadMakesTheRunInvalid)
{
    SimFixture sim;
    CSimTlxSetup setup = sim.Setup();
    setup.units[0].failTransfer = true;
    sim.Configure(setup);
    OpenUnit u(sim);
    u.ShortRun();
    ASSERT_EQ(u.unit.Start(), 1);
    ASSERT_TRUE(PumpUntil([&] { return u.log.Count(Msg::AcqStopped) == 1; }));
    u.unit.AbortWorker();  // joins the ended worker
    EXPECT_EQ(u.unit.IsDataValid(), 0);
    PumpPending();
    // The owner hears of the end and finds the data invalid.
    EXPECT_EQ(u.log.ids, std::vector<UINT>({Msg::AcqStarted, Msg::AcqDataReady, Msg::AcqStopped}));
    std::vector<float> data(8);
    EXPECT_EQ(u.unit.ReadChannelData(0, data.data(), 8, 0), 0);
}

TEST(TLXUnit, FailingDriverStartEndsFinishedWithoutAnyMessage)
{
    SimFixture sim;
    CSimTlxSetup setup = sim.Setup();
    setup.units[0].failStart = true;
    sim.Configure(setup);
    OpenUnit u(sim);
    u.ShortRun();
    // Start succeeds although the driver will refuse: the driver is started later, by the worker,
    // so the failure cannot show in this return value.
    ASSERT_EQ(u.unit.Start(), 1);
    ASSERT_TRUE(PumpUntil([&] { return u.unit.IsFinished() == 1; }));
    u.unit.AbortWorker();
    EXPECT_EQ(u.unit.IsRunning(), 0);
    PumpPending();
    // AcqStarted arrives even here, so it does not prove that the driver runs. Neither
    // AcqDataReady nor AcqStopped follows; the end shows in IsFinished.
    EXPECT_EQ(u.log.ids, std::vector<UINT>({Msg::AcqStarted}));
}

TEST(TLXUnit, NewStartEndsTheRunningWorkerFirst)
{
    SimFixture sim({16}, /*autoAdvance=*/false);
    OpenUnit u(sim);
    u.ShortRun(0.01f);
    ASSERT_EQ(u.unit.Start(), 1);  // waits for the settling time, which never comes
    ASSERT_TRUE(PumpUntil([&] { return u.unit.IsRunning() == 1; }));
    // From here the waits pass by themselves, so the second run can get through its settling time.
    sim.clock().SetAutoAdvance(true);
    ASSERT_EQ(u.unit.Start(), 1);
    ASSERT_TRUE(PumpUntil([&] { return u.log.Count(Msg::AcqDataReady) == 1; }));
    u.unit.AbortWorker();
    PumpPending();
    // One driver start and one data-ready: the first run ended unstarted.
    EXPECT_EQ(sim.Record(0).starts, 1);
    // Each Start prepares the unit and reports AcqStarted, including the one that was ended while
    // settling; the driver start comes after that wait.
    EXPECT_EQ(sim.Record(0).prepares, 2);
    EXPECT_EQ(u.log.Count(Msg::AcqDataReady), 1);
    EXPECT_EQ(u.log.Count(Msg::AcqStarted), 2);
}

TEST(TLXUnit, CloseAndDestructionJoinTheWorker)
{
    SimFixture sim({16}, /*autoAdvance=*/false);
    {
        auto unit = std::make_unique<CTLXDAQInterface>();
        ASSERT_EQ(unit->Open(), 1);
        unit->SetSamplingFrequency(16000.0f);
        unit->SetMeasureTime(0.01f);
        ASSERT_EQ(unit->Start(), 1);
        ASSERT_TRUE(PumpUntil([&] { return unit->IsRunning() == 1; }));
        EXPECT_EQ(unit->Close(), 1);
        EXPECT_EQ(unit->IsRunning(), 0);
        EXPECT_FALSE(sim.Record(0).connected);
        // The same object can be opened again after Close; rate and measure time are set anew
        // before the next run.
        ASSERT_EQ(unit->Open(), 1);
        unit->SetSamplingFrequency(16000.0f);
        unit->SetMeasureTime(0.01f);
        ASSERT_EQ(unit->Start(), 1);
        ASSERT_TRUE(PumpUntil([&] { return unit->IsRunning() == 1; }));
        // Destroyed with its worker waiting: the worker ends before the object goes.
    }
    // Letting time pass touches nothing that was deleted.
    sim.clock().Advance(60000);
    PumpPending();
    EXPECT_EQ(sim.Record(0).starts, 0);
}

TEST(TLXUnit, HammerChannelAndTriggerRolesOfARun)
{
    SimFixture sim;
    OpenUnit u(sim);
    u.ShortRun();
    // Choosing the hammer channel gives it role 1 and unit code 8; setting a trigger level
    // afterwards raises the role to 2.
    ASSERT_EQ(u.unit.SetHammerChannel(2), 1);
    auto record = sim.Record(0);
    EXPECT_EQ(record.hammerChannel, 2);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(record.triggerRole[static_cast<std::size_t>(i)], i == 2 ? 1 : 0) << i;
    CHANNELINFO info;
    info.nIndex = 2;
    u.unit.GetChannelInfo(info);
    EXPECT_EQ(info.nUnitCode, 8);
    ASSERT_EQ(u.unit.SetHammerTriggerLevel(50.0f), 1);
    record = sim.Record(0);
    EXPECT_EQ(record.triggerRole[2], 2);
    // The level is sent in volts: 50 units x 1.0 mV per unit x 0.001 = 0.05 V.
    EXPECT_FLOAT_EQ(record.triggerLevel[2], 50.0f * 1.0f * 0.001f);

    // Manual trigger off, no cascade role: the run keeps the hammer channel's role.
    u.unit.PrepareRun();
    record = sim.Record(0);
    EXPECT_EQ(record.triggerRole[2], 2);
    EXPECT_EQ(record.masterMode, 1);
    EXPECT_FLOAT_EQ(record.masterLevel, 10.0f);
    for (int mode : record.channelMode)
        EXPECT_EQ(mode, 2);
    // Manual trigger on: every role is cleared and the master level is 0.
    ASSERT_EQ(u.unit.SetManualTrigger(1), 1);
    // The roles and levels sent to the driver are read after PrepareRun, which applies the manual
    // trigger setting to them.
    u.unit.PrepareRun();
    record = sim.Record(0);
    EXPECT_EQ(record.triggerRole[2], 0);
    EXPECT_FLOAT_EQ(record.triggerLevel[2], 0.0f);
    EXPECT_FLOAT_EQ(record.masterLevel, 0.0f);
    EXPECT_EQ(u.unit.Trigger(), 1);
    EXPECT_EQ(sim.Record(0).softwareTriggers, 1);
    EXPECT_EQ(u.unit.IsTriggered(), 1);
}

// A channel the unit does not have is told with its 1-based number, in the
// language of the bundle in use.
TEST(TLXUnit, AMissingChannelIsToldInTheLanguageOfTheBundle)
{
    SimFixture sim({12});
    OpenUnit u(sim);
    CRecordingUiSink sink;
    // Declared after the sink, so the hook is destroyed before the sink it points to.
    const CScopedHook ui = InstallHook(SetUiSink, &sink);
    EXPECT_EQ(u.unit.CheckChannelAvailable(12, 0), 0);
    EXPECT_TRUE(sink.Messages().empty()) << "asked not to tell";
    EXPECT_EQ(u.unit.CheckChannelAvailable(12, 1), 0);
    auto japanese = CResourceBundle::Load(BundleFolder() + QLatin1Char('/') + BundleFileName(Language::Japanese));
    ASSERT_TRUE(japanese);
    {
        // The bundle is moved into the hook, and the block limits it to the one call that should
        // speak Japanese.
        const CScopedHook bundle = InstallHook(SetCurrentBundle, std::move(japanese));
        EXPECT_EQ(u.unit.CheckChannelAvailable(12, 1), 0);
    }
    // Three calls but two messages, as the first asked for silence. Index 12 is told as channel
    // 13.
    EXPECT_EQ(sink.Messages(), (std::vector<QString>{QStringLiteral("Channel [13] is not available."),
                                                     QString::fromUtf8("チャンネル [13] は使用できません。")}));
}

} // namespace
