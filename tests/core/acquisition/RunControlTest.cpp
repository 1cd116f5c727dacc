// Run control: the owner's callbacks, the interface calls of each step and
// the RPM window of a sweep.
#include "AcqTestSupport.h"
#include "core/acquisition/DAQExeManager.h"
#include "core/acquisition/MultiTLXInterface.h"
#include "core/acquisition/TLXDAQInterface.h"
#include "core/channels/DAQConfig.h"
#include "core/measurement/DaqProject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>

namespace {

using acq_test::RecordingSupport;

// A run manager of a 0.05 s record on one unit of the multi-unit
// interface, prepared, with its messages logged.
struct OneUnitRun {
    // Everything Prepare works from is set before it is called. The result of AddUnit is kept in a
    // member because a fatal gtest assertion cannot be used in a constructor; the tests assert on
    // it.
    OneUnitRun()
    {
        added = multi.AddUnit() == 1;
        log.Attach(multi);
        manager.SetMeasureTime(0.05f);
        manager.SetOwner(&owner);
        manager.SetSupport(&support);
        manager.SetConfig(&config);
        manager.SetInterface(&multi);
        manager.Prepare();
    }

    acq_test::MessageLog log; // outlives the interface, whose worker posts to it
    CMultiTLXInterface multi;
    bool added = false;
    CDaqProject owner{QStringLiteral("DAQ1")};
    CDAQConfig config;
    RecordingSupport support;
    // Declared last and so destroyed first, while the owner, settings, support and interface it
    // was given still exist.
    CDAQExeManager manager;
};

// An interface that records which operations were called.
class RecordingInterface : public CBaseDAQInterface {
public:
    // The setters log their name and then call the base class, so its getters return what the
    // manager set. Start, Stop and IsDataValid do not reach the base class.
    int SetManualTrigger(int on) override { calls << QStringLiteral("SetManualTrigger"); return CBaseDAQInterface::SetManualTrigger(on); }
    int SetRunFlag(int f) override { calls << QStringLiteral("SetRunFlag"); return CBaseDAQInterface::SetRunFlag(f); }
    int SetSamplingFrequency(float hz) override { calls << QStringLiteral("SetSamplingFrequency"); return CBaseDAQInterface::SetSamplingFrequency(hz); }
    int SetMeasureTime(float s) override { calls << QStringLiteral("SetMeasureTime"); return CBaseDAQInterface::SetMeasureTime(s); }
    int ResetCounters() override { calls << QStringLiteral("ResetCounters"); return CBaseDAQInterface::ResetCounters(); }
    int Start() override { calls << QStringLiteral("Start"); return startResult; }
    int Stop() override { calls << QStringLiteral("Stop"); return 1; }
    int Trigger() override { calls << QStringLiteral("Trigger"); return CBaseDAQInterface::Trigger(); }
    int IsDataValid() override { calls << QStringLiteral("IsDataValid"); return dataValid; }

    QStringList calls;
    // Set to 0 to make the interface refuse a start.
    int startResult = 1;
    // Set to 0 to make a finished record count as invalid.
    int dataValid = 1;
};

// A manager over a recording interface, with a DAQ project whose settings
// give whole-sample pulse periods at 950 and 6050 RPM (11495 Hz x 60 / 950
// = 726 samples, / 6050 = 114 samples).
struct SweepRun {
    SweepRun()
    {
        // The sampling frequency and the pulse and engine counts are set on the owner's own
        // configuration, while the RPM range goes into the separate config member. Tests that
        // change settings have to pick the right one.
        owner.GetDAQConfig()->SetSamplingFrequency(11495.0f);
        owner.GetDAQConfig()->SetPulseCount(1.0f);
        owner.GetDAQConfig()->SetEngineCount(1.0f);
        config.SetStartRpm(1000);
        config.SetEndRpm(6000);
        // The step widens the range on both sides: 1000 - 50 = 950 and 6000 + 50 = 6050 RPM are
        // the ends of the record window.
        config.SetRpmStep(50);
        manager.SetRpmMode(0);
        manager.SetMeasureTime(2.0f);
        manager.SetOwner(&owner);
        manager.SetSupport(&support);
        manager.SetConfig(&config);
        // Prepare is left to the tests, so that they can change settings or results first. Setting
        // the interface logs no call on it.
        manager.SetInterface(&daq);
    }
    // Two rising edges period samples apart.
    static std::vector<float> Pulses(int period)
    {
        std::vector<float> x(static_cast<std::size_t>(2 * period + 10), 0.0f);
        // The first pulse starts at sample 5, so the signal is low before it and the rise lies
        // inside the block. Each pulse stays high for half a period.
        for (int start : {5, 5 + period})
            for (int i = start; i < start + period / 2; ++i)
                x[static_cast<std::size_t>(i)] = 5.0f;
        return x;
    }
    // Pulses at a speed that is no whole number of samples: each rising edge
    // is a ramp two samples wide centred on the edge time, so the crossing
    // interpolated between samples falls on the edge.
    static std::vector<float> PulsesAt(double rpm, double fs)
    {
        // Samples per revolution at one pulse per revolution: 11495 x 60 / 940 = 733.72 for 940
        // RPM.
        const double period = fs * 60.0 / rpm;
        const int n = static_cast<int>(3 * period) + 10;
        std::vector<float> x(static_cast<std::size_t>(n), 0.0f);
        // Three edges give two full periods, and the length of three periods plus 10 samples
        // leaves room for the last pulse.
        for (int k = 0; k < 3; ++k) {
            const double edge = 5.0 + k * period;
            for (int i = 0; i < n; ++i) {
                const double d = i - edge;
                // With d the distance from the edge in samples, d = -0.5 gives 1.25, d = 0 gives
                // 2.5, half the height, and from d = 1 on the pulse stays at 5.
                if (d > -1.0 && d < period / 2)
                    x[static_cast<std::size_t>(i)] = static_cast<float>(5.0 * std::min(1.0, 0.5 + d / 2.0));
            }
        }
        return x;
    }
    // Hands the samples to the manager as a delivered block. The result is 1 when a speed was
    // found in the stream and 0 when not.
    int Block(const std::vector<float>& x) { return manager.HandleBlock(0, 0, x.data(), static_cast<int>(x.size())); }

    CDaqProject owner{QStringLiteral("DAQ1")};
    CDAQConfig config;
    RecordingInterface daq;
    RecordingSupport support;
    CDAQExeManager manager;
};

TEST(RunControl, PrepareSizesTheStreamAndConfiguresTheInterface)
{
    SweepRun r;
    r.manager.SetInterface(&r.daq);
    EXPECT_EQ(r.manager.Prepare(), 1);
    // 11495 samples per second x 10 s, which is five times the measuring time of 2 s.
    EXPECT_EQ(r.manager.GetStream().GetSize(), 114950);
    // The whole list is compared, so an additional call or another order fails too. Prepare itself
    // neither resets the counters nor starts anything.
    EXPECT_EQ(r.daq.calls, QStringList({"SetManualTrigger", "SetRunFlag", "SetSamplingFrequency", "SetMeasureTime"}));
    EXPECT_EQ(r.daq.IsManualTrigger(), 1);
    EXPECT_EQ(r.daq.GetRunFlag(), 1);
    EXPECT_FLOAT_EQ(r.daq.GetSamplingFrequency(), 11495.0f);
    EXPECT_FLOAT_EQ(r.daq.GetMeasureTime(), 2.0f);
    EXPECT_EQ(r.manager.GetWindowLow(), 950);
    EXPECT_EQ(r.manager.GetWindowHigh(), 6050);
}

TEST(RunControl, RefusedPrepareLeavesTheInterfaceUntouched)
{
    SweepRun r;
    // Makes OnPrepare refuse. Start asks it before anything else, so not even ResetCounters
    // reaches the interface.
    r.support.prepareResult = 0;
    EXPECT_EQ(r.manager.Start(), 0);
    EXPECT_TRUE(r.daq.calls.isEmpty());
    EXPECT_EQ(r.manager.IsRunning(), 0);
    EXPECT_EQ(r.support.calls, QStringList({"OnPrepare"}));
}

TEST(RunControl, StartResetsCountersAndRunsTheInterface)
{
    SweepRun r;
    EXPECT_EQ(r.manager.Start(), 1);
    // The counters are reset before the interface starts, so they cannot wipe counts of the new
    // run. Start does not repeat the configuration that Prepare does.
    EXPECT_EQ(r.daq.calls, QStringList({"ResetCounters", "Start"}));
    EXPECT_EQ(r.manager.IsRunning(), 1);
    // Running and recording are separate states: a started run records only after a record start,
    // from HandleRecordStart or from a speed inside the window.
    EXPECT_EQ(r.manager.IsRecording(), 0);
}

TEST(RunControl, StartTheInterfaceRefusesLeavesNoRun)
{
    SweepRun r;
    r.daq.startResult = 0;
    EXPECT_EQ(r.manager.Start(), 0);
    EXPECT_EQ(r.manager.IsRunning(), 0);
    // Nothing runs, so a stop has nothing to do.
    r.daq.calls.clear();
    r.support.calls.clear();
    EXPECT_EQ(r.manager.HandleStop(), 0);
    EXPECT_TRUE(r.daq.calls.isEmpty());
    EXPECT_TRUE(r.support.calls.isEmpty());
}

TEST(RunControl, StopWhenIdleCallsNothing)
{
    SweepRun r;
    // HandleStop returns 0 here and also after stopping a real run, so only the call lists tell
    // the two apart.
    EXPECT_EQ(r.manager.HandleStop(), 0);
    EXPECT_TRUE(r.daq.calls.isEmpty());
    EXPECT_TRUE(r.support.calls.isEmpty());
}

TEST(RunControl, StopOfARunStopsTheInterfaceAndTellsTheOwner)
{
    SweepRun r;
    r.manager.Start();
    // Puts the manager into the recording state as well, so that the stop has both flags to clear.
    r.manager.HandleRecordStart();
    r.daq.calls.clear();
    r.support.calls.clear();
    EXPECT_EQ(r.manager.HandleStop(), 0);
    EXPECT_EQ(r.daq.calls, QStringList({"Stop"}));
    // A stop in the middle of a record reports OnRunStopped alone, without an OnRecordStop before
    // it.
    EXPECT_EQ(r.support.calls, QStringList({"OnRunStopped"}));
    EXPECT_EQ(r.manager.IsRunning(), 0);
    EXPECT_EQ(r.manager.IsRecording(), 0);
}

TEST(RunControl, DataReadyByValidity)
{
    {
        SweepRun r;
        r.manager.Start();
        r.support.calls.clear();
        // Valid data ends the run: the data is handed over first and the run is reported finished
        // after that.
        EXPECT_EQ(r.manager.HandleDataReady(), 0);
        EXPECT_EQ(r.support.calls, QStringList({"OnDataReady", "OnRunFinished"}));
        EXPECT_EQ(r.manager.IsRunning(), 0);
    }
    {
        SweepRun r;
        r.daq.dataValid = 0;
        r.manager.Start();
        r.manager.HandleRecordStart();
        r.support.calls.clear();
        // Invalid data ends the run as stopped, with -1 as the result. OnDataReady is not called,
        // so nobody processes a broken record.
        EXPECT_EQ(r.manager.HandleDataReady(), -1);
        EXPECT_EQ(r.support.calls, QStringList({"OnRunStopped"}));
        EXPECT_EQ(r.manager.IsRunning(), 0);
        EXPECT_EQ(r.manager.IsRecording(), 0);
    }
}

TEST(RunControl, DataReadyOfAStoppedRunIsIgnored)
{
    SweepRun r;
    r.manager.Start();
    // The data-ready notice travels as a posted message, so it can still arrive after the run was
    // aborted. The manager has to drop it without calling the owner.
    r.manager.HandleAbort();
    r.support.calls.clear();
    EXPECT_EQ(r.manager.HandleDataReady(), 0);
    EXPECT_TRUE(r.support.calls.isEmpty());
}

TEST(RunControl, RecordWindowOfASweepIncludesItsEnds)
{
    SweepRun r;
    // Start does not size the stream, so Prepare must come first or the blocks would have no room.
    r.manager.Prepare();
    r.manager.Start();
    // 940 RPM: below the window.
    EXPECT_EQ(r.Block(SweepRun::PulsesAt(940.0, 11495.0)), 1);
    EXPECT_EQ(r.manager.IsRecording(), 0);
    // 950.0 RPM exactly: recording starts.
    EXPECT_EQ(r.Block(SweepRun::Pulses(726)), 1);
    ASSERT_FALSE(r.support.rpms.empty());
    // An exact comparison works because the period is a whole number of samples: 689700 / 726 =
    // 950.
    EXPECT_EQ(r.support.rpms.back(), 950.0f);
    EXPECT_EQ(r.manager.IsRecording(), 1);
    // Entering the window also triggers the interface, which Prepare had set to manual trigger.
    EXPECT_TRUE(r.daq.calls.contains(QStringLiteral("Trigger")));
    // 6049.9 RPM keeps it.
    EXPECT_EQ(r.Block(SweepRun::PulsesAt(6049.9, 11495.0)), 1);
    EXPECT_NEAR(r.support.rpms.back(), 6049.9f, 0.01f);
    EXPECT_EQ(r.manager.IsRecording(), 1);
    // 6050.0 RPM exactly stops it.
    EXPECT_EQ(r.Block(SweepRun::Pulses(114)), 1);
    EXPECT_EQ(r.support.rpms.back(), 6050.0f);
    EXPECT_EQ(r.manager.IsRecording(), 0);
    // One start and one stop, although two blocks in a row lay inside the window: the callbacks
    // mark the change of state, not each block.
    EXPECT_EQ(r.support.calls.count(QStringLiteral("OnRecordStart")), 1);
    EXPECT_EQ(r.support.calls.count(QStringLiteral("OnRecordStop")), 1);
    // Each of the four blocks held a speed, including the one below the window, so speed and
    // progress are reported whether or not a record runs.
    EXPECT_EQ(r.support.calls.count(QStringLiteral("OnRpm")), 4);
    EXPECT_EQ(r.support.calls.count(QStringLiteral("OnProgress")), 4);
    // The stream is emptied after each speed.
    EXPECT_EQ(r.manager.GetStream().GetFill(), 0);
}

TEST(RunControl, BlockWithoutASpeedReportsNothing)
{
    SweepRun r;
    r.manager.Prepare();
    r.manager.Start();
    r.support.calls.clear();
    EXPECT_EQ(r.manager.HandleBlock(0, 0), 0);  // no samples at all
    // A constant level has no rising edge and so gives no speed.
    const std::vector<float> flat(500, 1.0f);
    EXPECT_EQ(r.Block(flat), 0);
    EXPECT_TRUE(r.support.calls.isEmpty());
    // Without a speed the samples stay in the stream, so later blocks add to them and a pulse
    // period may span several blocks. Only a found speed empties it.
    EXPECT_EQ(r.manager.GetStream().GetFill(), 500);
}

TEST(RunControl, FixedRpmReportsTheSpeedButNeverRecords)
{
    SweepRun r;
    // Replaces the sweep mode 0 set by the constructor.
    r.manager.SetRpmMode(1);
    r.manager.Prepare();
    r.manager.Start();
    // These periods are 950, 6050 and 2299 RPM: both ends of the window and a speed well inside
    // it, where a sweep would record.
    for (int period : {726, 114, 300}) {
        EXPECT_EQ(r.Block(SweepRun::Pulses(period)), 1);
        EXPECT_EQ(r.manager.IsRecording(), 0);
    }
    EXPECT_EQ(r.support.rpms.size(), 3u);
    EXPECT_FALSE(r.support.calls.contains(QStringLiteral("OnRecordStart")));
    EXPECT_FALSE(r.support.calls.contains(QStringLiteral("OnRecordStop")));
}

// Settings that no run can take (set past the reader, which refuses them
// in a file): nothing is sized, the interface is not touched and a block
// gives no speed. Sampling frequencies above the limit are kept small, so
// that the buffer sized before this check stays small too.
TEST(RunControl, SettingsNoRunCanTakeStartNothing)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        // Spoils one setting of an otherwise usable run, so a failure points to that setting
        // alone.
        std::function<void(SweepRun&)> set;
    };
    // The values cover not-a-number, infinity, numbers beyond the int range, negative numbers and
    // a finite frequency that is simply too high. The lowest int is written as -2147483647 - 1
    // because 2147483648 does not fit an int literal.
    const Case cases[] = {
        {"fs NaN", [](SweepRun& r) { r.owner.GetDAQConfig()->SetSamplingFrequency(nan); }},
        {"fs inf", [](SweepRun& r) { r.owner.GetDAQConfig()->SetSamplingFrequency(inf); }},
        {"fs 1e20", [](SweepRun& r) { r.owner.GetDAQConfig()->SetSamplingFrequency(1e20f); }},
        {"fs 2147483647", [](SweepRun& r) { r.owner.GetDAQConfig()->SetSamplingFrequency(2147483647.0f); }},
        {"fs above the units", [](SweepRun& r) { r.owner.GetDAQConfig()->SetSamplingFrequency(204800.0f); }},
        {"fs negative", [](SweepRun& r) { r.owner.GetDAQConfig()->SetSamplingFrequency(-16000.0f); }},
        {"pulse count NaN", [](SweepRun& r) { r.owner.GetDAQConfig()->SetPulseCount(nan); }},
        {"pulse count 1e20", [](SweepRun& r) { r.owner.GetDAQConfig()->SetPulseCount(1e20f); }},
        {"engine count inf", [](SweepRun& r) { r.owner.GetDAQConfig()->SetEngineCount(inf); }},
        {"engine count 2147483647", [](SweepRun& r) { r.owner.GetDAQConfig()->SetEngineCount(2147483647.0f); }},
        {"start RPM", [](SweepRun& r) { r.config.SetStartRpm(-2147483647 - 1); }},
        {"end RPM", [](SweepRun& r) { r.config.SetEndRpm(2147483647); }},
        {"RPM step", [](SweepRun& r) { r.config.SetRpmStep(2147483647); }},
    };
    for (const Case& k : cases) {
        // A fresh run for each case, so neither a setting nor a logged call carries over.
        SweepRun r;
        k.set(r);
        EXPECT_FALSE(r.manager.HasUsableSettings()) << k.what;
        EXPECT_EQ(r.manager.Prepare(), 0) << k.what;
        EXPECT_EQ(r.manager.GetStream().GetSize(), 0) << k.what;
        EXPECT_EQ(r.manager.Start(), 0) << k.what;
        EXPECT_EQ(r.manager.IsRunning(), 0) << k.what;
        // With usable settings this signal gives 950 RPM, so the 0 comes from the settings and not
        // from the samples.
        EXPECT_EQ(r.Block(SweepRun::Pulses(726)), 0) << k.what;
        EXPECT_TRUE(r.daq.calls.isEmpty()) << k.what << ": " << r.daq.calls.join(QLatin1Char(' ')).toStdString();
        // OnPrepare is missing as well: the settings are checked before the owner is asked.
        EXPECT_TRUE(r.support.calls.isEmpty()) << k.what << ": " << r.support.calls.join(QLatin1Char(' ')).toStdString();
    }
}

// The record window is held to the int range instead of wrapping around.
TEST(RunControl, RecordWindowOfExtremeSettingsStaysInTheIntRange)
{
    SweepRun r;
    r.config.SetStartRpm(-2147483647 - 1);
    r.config.SetEndRpm(2147483647);
    r.config.SetRpmStep(50);
    // The start less the step would be 50 below the lowest int, and the end plus the step 50 above
    // the highest.
    EXPECT_EQ(r.manager.GetWindowLow(), std::numeric_limits<int>::min());
    EXPECT_EQ(r.manager.GetWindowHigh(), std::numeric_limits<int>::max());
    r.config.SetStartRpm(2147483647);
    r.config.SetRpmStep(-2147483647 - 1);
    // Subtracting the lowest int from the highest gives 4294967295, which is held to the highest
    // int.
    EXPECT_EQ(r.manager.GetWindowLow(), std::numeric_limits<int>::max());
    // This sum fits, so it is not clamped: 2147483647 - 2147483648 = -1.
    EXPECT_EQ(r.manager.GetWindowHigh(), -1);
}

TEST(RunControl, StreamBufferRefusesSamplesBeyondItsSize)
{
    CDAQExeManager::CStreamBufferManager stream;
    EXPECT_EQ(stream.Resize(10), 10);
    const float x[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Append returns the new fill, not the number of samples added.
    EXPECT_EQ(stream.Append(x, 8), 8);
    // 8 + 3 = 11 exceeds the size of 10, so the block is refused as a whole. The next call shows
    // that the fill is still 8, since 8 + 2 = 10 fits exactly.
    EXPECT_EQ(stream.Append(x, 3), -1);
    EXPECT_EQ(stream.Append(x, 2), 10);
    // The last place holds the second sample of the block appended last.
    EXPECT_EQ(stream.GetData()[9], 2.0f);
    stream.Reset();
    EXPECT_EQ(stream.GetFill(), 0);
    // Reset clears the samples too, not just the fill.
    EXPECT_EQ(stream.GetData()[0], 0.0f);
}

TEST(RunControl, RecordFinishAndAbortOnTheMultiUnitInterface)
{
    // Declared before the run, so the simulated units outlive the interface and its worker.
    acq_test::SimFixture sim;
    OneUnitRun run;
    ASSERT_TRUE(run.added);
    acq_test::MessageLog& log = run.log;
    CMultiTLXInterface& multi = run.multi;
    RecordingSupport& support = run.support;
    CDAQExeManager& manager = run.manager;
    EXPECT_EQ(multi.IsManualTrigger(), 1);
    ASSERT_EQ(manager.Start(), 1);
    EXPECT_EQ(manager.HandleRecordFinish(), 1);
    EXPECT_EQ(support.calls.back(), QStringLiteral("OnRecordStop"));
    // Finishing the record did not end the run, so there is still one to abort. The abort reaches
    // the unit itself, which no longer runs afterwards.
    EXPECT_EQ(manager.HandleAbort(), 1);
    EXPECT_EQ(support.calls.back(), QStringLiteral("OnRunStopped"));
    EXPECT_EQ(multi.GetUnit(0)->IsRunning(), 0);
    EXPECT_EQ(multi.IsFinished(), 1);
    // Delivers whatever the worker had already posted, so that the count of 0 also covers messages
    // that were still waiting.
    acq_test::PumpPending();
    EXPECT_EQ(log.Count(Msg::AcqDataReady), 0);
}

// With the manual trigger the units start at the user's start of sampling,
// however long they have been ready; a monitoring run needs no trigger.
TEST(RunControl, AManualTriggerRunStartsTheUnitsAtTheTrigger)
{
    // Without automatic advance the simulated time moves only when the test moves it, which makes
    // the start time below exact.
    acq_test::SimFixture sim({16}, /*autoAdvance=*/false);
    OneUnitRun run;
    ASSERT_TRUE(run.added);
    acq_test::MessageLog& log = run.log;
    CMultiTLXInterface& multi = run.multi;
    CDAQExeManager& manager = run.manager;
    ASSERT_EQ(manager.Start(), 1);
    // Settled, and longer ago than a whole record: still nothing runs.
    sim.clock().Advance(40000);
    // A pause in real time, so that the worker thread can react to the advanced clock. Without it,
    // finding no start would prove little.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    acq_test::PumpPending();
    EXPECT_EQ(sim.Record(0).starts, 0);
    EXPECT_EQ(log.Count(Msg::AcqDataReady), 0);
    manager.HandleTrigger();
    // The units are started from the worker thread, so the test waits for the start instead of
    // expecting it when HandleTrigger returns.
    ASSERT_TRUE(acq_test::PumpUntil([&] { return sim.Record(0).starts == 1; }));
    EXPECT_EQ(sim.Record(0).startTimeMs, 40000) << "the record begins at the trigger";
    // Well past the 50 ms record, so the data becomes ready.
    sim.clock().Advance(1000);
    ASSERT_TRUE(acq_test::PumpUntil([&] { return log.Count(Msg::AcqDataReady) == 1; }));
    multi.AbortWorkers();

    // A monitoring run starts without one.
    manager.Prepare();
    // Set after Prepare, which configures the manual trigger; monitoring then lets the units start
    // without it.
    multi.SetMonitoring(1);
    ASSERT_EQ(manager.Start(), 1);
    // The second start of the unit comes with no HandleTrigger in between.
    ASSERT_TRUE(acq_test::PumpUntil([&] { return sim.Record(0).starts == 2; }));
    multi.SetMonitoring(0);
    multi.AbortWorkers();
}

TEST(RunControl, UnreadableChannelEndsTheRunAsStopped)
{
    acq_test::SimFixture sim({16, 8});
    CSimTlxSetup setup = sim.Setup();
    // Only the second unit fails, so the test shows that one unreadable unit is enough to
    // invalidate the whole record.
    setup.units[1].failTransfer = true;
    sim.Configure(setup);
    CDaqProject owner(QStringLiteral("DAQ1"));
    CDAQConfig config;
    RecordingSupport support;
    CDAQExeManager manager;
    CMessageTarget window;
    // Routes the data-ready message to the manager, whose HandleDataReady decides how the run
    // ends. The handler holds a reference to the manager, which is declared earlier and therefore
    // outlives the window.
    window.OnMessage(Msg::AcqDataReady, [&manager](WPARAM w, LPARAM l) { return manager.HandleDataReady(w, l); });
    // Declared after the window and so destroyed before it, since the interface posts its messages
    // there.
    CMultiTLXInterface multi;
    ASSERT_EQ(multi.AddUnit(), 1);
    ASSERT_EQ(multi.AddUnit(), 1);
    multi.SetNotify(&window, Msg::AcqStarted, Msg::AcqStopped, Msg::AcqDataReady);
    manager.SetMeasureTime(0.02f);
    manager.SetOwner(&owner);
    manager.SetSupport(&support);
    manager.SetConfig(&config);
    manager.SetInterface(&multi);
    manager.Prepare();
    ASSERT_EQ(manager.Start(), 1);
    // The software trigger of the user's start: the record begins.
    multi.Trigger();
    // The first call is the OnPrepare made by Start, so a second one means that the run has ended.
    ASSERT_TRUE(acq_test::PumpUntil([&] { return support.calls.size() > 1; }));
    multi.AbortWorkers();
    // Lets late messages through before the list is compared, so that a second report of the same
    // run would show up in it.
    acq_test::PumpPending();
    EXPECT_EQ(support.calls, QStringList({"OnPrepare", "OnRunStopped"}));
    // Whether the readable unit finished its own transfer before the run
    // stopped depends on the threads' timing; the unreadable one never does.
    EXPECT_EQ(multi.GetUnit(1)->IsDataValid(), 0);
    EXPECT_EQ(manager.IsRunning(), 0);
}

} // namespace
