// Several simulated units as one interface: channel mapping, cascade
// roles, the merged model, the synchronised run and its announcements,
// aborts and stops at any moment.
#include "AcqTestSupport.h"
#include "core/acquisition/MultiTLXInterface.h"
#include "core/acquisition/TLXDAQInterface.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using acq_test::MessageLog;
using acq_test::PumpPending;
using acq_test::PumpUntil;
using acq_test::SimFixture;

// Runs several simulated units behind one CMultiTLXInterface and checks both its bookkeeping and
// its worker thread. Start returns before the run is over; the worker starts the units, waits for
// their data, announces the transfer to the window, copies, and then reports data and stop by
// message. The tests therefore pump events until a message or state appears, and call AbortWorkers
// and pump once more before they compare final counts. Where the clock does not advance by itself,
// a test decides with Advance how far a run gets.
struct Units {
    Units(SimFixture& sim, int count) : sim(sim)
    {
        // This has to be EXPECT: the fatal ASSERT macros contain a return that does not compile in
        // a constructor.
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(multi.AddUnit(), 1);
        log.Attach(multi);
    }
    // A failed ASSERT leaves this helper but not the calling test, which goes on with whatever
    // settings were reached.
    void ShortRun(float seconds = 0.02f)
    {
        ASSERT_TRUE(multi.SetSamplingFrequency(16000.0f));
        ASSERT_TRUE(multi.SetMeasureTime(seconds));
    }
    SimFixture& sim;
    MessageLog log;  // outlives the interface, whose worker posts to it
    CMultiTLXInterface multi;
};

TEST(MultiUnit, GlobalChannelsMapToUnitsInOrder)
{
    SimFixture sim({16, 8});
    Units u(sim, 2);
    EXPECT_EQ(u.multi.GetChannelCount(), 24);
    struct Case {
        int global, unit, local;
        bool mapped;
    };
    // The local index is the global one less the channels of the units before it: 16 - 16 = 0 and
    // 23 - 16 = 7 on unit 1. The total, 24, is the first index that maps nowhere.
    for (const Case& c : {Case{0, 0, 0, true}, Case{15, 0, 15, true}, Case{16, 1, 0, true}, Case{23, 1, 7, true},
                          Case{24, 0, 0, false}, Case{-1, 0, 0, false}}) {
        int unit = -1, local = -1;
        ASSERT_EQ(u.multi.MapChannel(c.global, unit, local), c.mapped ? 1 : 0) << c.global;
        if (c.mapped) {
            EXPECT_EQ(unit, c.unit) << c.global;
            EXPECT_EQ(local, c.local) << c.global;
        }
    }
    CHANNELINFO info;
    info.nIndex = 24;
    EXPECT_EQ(u.multi.SetChannelInfo(info), 0);
    EXPECT_EQ(u.multi.GetChannelInfo(info), 0);
    // Global 17 is local 1 of unit 1, which is why the record is looked up there under index 1.
    info.nIndex = 17;
    info.strName = QStringLiteral("Dash panel");
    info.fSensitivity = 9.8f;
    ASSERT_EQ(u.multi.SetChannelInfo(info), 1);
    CHANNELINFO local;
    local.nIndex = 1;
    ASSERT_TRUE(u.multi.GetUnit(1)->GetChannelInfo(local));
    EXPECT_EQ(local.strName, QStringLiteral("Dash panel"));
    CHANNELINFO back;
    back.nIndex = 17;
    ASSERT_EQ(u.multi.GetChannelInfo(back), 1);
    // The unit holds this record under local index 1, so the interface has to hand it back with
    // the global number.
    EXPECT_EQ(back.nIndex, 17);
    EXPECT_FLOAT_EQ(back.fSensitivity, 9.8f);
    // Global 20 is local 4 of unit 1. One channel less leaves 23 of 24, so the units' channels
    // start out enabled, unlike those of the base interface.
    EXPECT_EQ(u.multi.DisableChannel(20), 1);
    EXPECT_EQ(u.multi.GetUnit(1)->IsChannelEnabled(4), 0);
    EXPECT_EQ(u.multi.GetEnabledChannelCount(), 23);
}

TEST(MultiUnit, CascadeRolesThenCommits)
{
    SimFixture sim({16, 16, 16});
    CMultiTLXInterface multi;
    ASSERT_EQ(multi.AddUnit(), 1);
    EXPECT_TRUE(CSimTlxSystem::Instance().Log().isEmpty());  // one unit: no cascade
    ASSERT_EQ(multi.AddUnit(), 1);
    // The first unit gets role 0, the last role 2 and those between role 1. The roles are all set
    // before the first commit.
    EXPECT_EQ(CSimTlxSystem::Instance().Log(), QStringList({"u0 role 0", "u1 role 2", "u0 commit", "u1 commit"}));
    CSimTlxSystem::Instance().ClearLog();
    // A further unit changes its predecessor's role: u1 was last with role 2 and now becomes 1, so
    // the whole chain is set and committed again.
    ASSERT_EQ(multi.AddUnit(), 1);
    EXPECT_EQ(CSimTlxSystem::Instance().Log(),
              QStringList({"u0 role 0", "u1 role 1", "u2 role 2", "u0 commit", "u1 commit", "u2 commit"}));
    CSimTlxSystem::Instance().ClearLog();
    // The u numbers in the log stay with the simulated devices, while roles follow position: after
    // the swap u2 comes first and takes role 0.
    ASSERT_EQ(multi.SwapUnits(0, 2), 1);
    EXPECT_EQ(CSimTlxSystem::Instance().Log(),
              QStringList({"u2 role 0", "u1 role 1", "u0 role 2", "u2 commit", "u1 commit", "u0 commit"}));
}

TEST(MultiUnit, NoUnitsReadsFinishedWithNothingToRun)
{
    SimFixture sim;
    CMultiTLXInterface multi;
    EXPECT_EQ(multi.IsFinished(), 1);
    EXPECT_EQ(multi.IsDataValid(), 1);
    EXPECT_EQ(multi.GetSampleCount(), 0);
    EXPECT_EQ(multi.GetChannelCount(), 0);
    // With no unit to ask, the answer is -1, neither on nor off. Code that tests it as a plain
    // truth value would read it as on.
    EXPECT_EQ(multi.IsManualTrigger(), -1);
    EXPECT_FLOAT_EQ(multi.GetSamplingFrequency(), 0.0f);
    EXPECT_FLOAT_EQ(multi.GetChannelRange(0), 0.0f);
    EXPECT_EQ(multi.GetAcquiredCount(), 0);
    EXPECT_EQ(multi.Start(), 0);
}

TEST(MultiUnit, HammerChannelOutsideTheFirstUnitNeedsManualTrigger)
{
    SimFixture sim({16, 8});
    Units u(sim, 2);
    // Global 18 is local 2 of unit 1. The refusal comes before a unit is touched, so unit 0 still
    // holds -1.
    EXPECT_EQ(u.multi.SetHammerChannel(18), 0);
    EXPECT_EQ(sim.Record(0).hammerChannel, -1);
    EXPECT_EQ(u.multi.SetHammerChannel(3), 1);
    EXPECT_EQ(sim.Record(0).hammerChannel, 3);
    ASSERT_EQ(u.multi.SetManualTrigger(1), 1);
    EXPECT_EQ(u.multi.SetHammerChannel(18), 1);
    // Unit 0 takes the local index.
    EXPECT_EQ(sim.Record(0).hammerChannel, 2);
    EXPECT_EQ(sim.Record(1).hammerChannel, -1);
    // Manual trigger lifts the first-unit rule but not the range check: 24 maps to no unit.
    EXPECT_EQ(u.multi.SetHammerChannel(24), 0);
}

TEST(MultiUnit, RemovingTheMiddleUnitRenumbersTheLastOne)
{
    SimFixture sim({16, 8, 12});
    Units u(sim, 3);
    EXPECT_EQ(u.multi.GetChannelCount(), 36);
    // Kept to show below that removal renumbers this same unit object and does not replace it.
    CTLXDAQInterface* last = u.multi.GetUnit(2);
    const CTlxOmraChMgr& model = u.multi.GetChannelManager();
    EXPECT_EQ(model.GetChannels().GetSize(), 36);
    // The last unit's channels begin at 16 + 8 = 24; after the middle unit goes they begin at 16.
    EXPECT_EQ(model.GetChannels().FindByChannelIndex(24), 24);
    ASSERT_EQ(u.multi.RemoveUnit(1), 1);
    EXPECT_EQ(u.multi.GetUnitCount(), 2);
    EXPECT_EQ(u.multi.GetSampleOffsets().size(), 2u);
    EXPECT_EQ(u.multi.GetChannelCount(), 28);
    int unit = -1, local = -1;
    ASSERT_EQ(u.multi.MapChannel(16, unit, local), 1);
    EXPECT_EQ(u.multi.GetUnit(unit), last);
    EXPECT_EQ(local, 0);
    EXPECT_EQ(u.multi.MapChannel(28, unit, local), 0);
    // Records go by simulated device and not by position, so index 1 is still the removed unit.
    EXPECT_FALSE(sim.Record(1).connected);
    // The merged model numbers the last unit's channels from 16, its boards after the first unit's.
    const CTlxOmraChMgr& merged = u.multi.GetChannelManager();
    ASSERT_EQ(merged.GetChannels().GetSize(), 28);
    EXPECT_EQ(merged.GetChannels()[16].GetChannelIndex(), 16);
    EXPECT_EQ(merged.GetChannels()[16].GetSerial(), QStringLiteral("10301"));
    ASSERT_EQ(merged.GetBoards().GetSize(), 2);
    EXPECT_EQ(merged.GetBoards()[0].GetBoardNumber(), 1);
    EXPECT_EQ(merged.GetBoards()[1].GetBoardNumber(), 2);
    ASSERT_NE(merged.GetChannels()[16].GetUnit(), nullptr);
    // Addresses are compared because the links must stay inside the merged model: a channel still
    // pointing at a board held elsewhere would fail here even if the board numbers agreed.
    EXPECT_EQ(merged.GetChannels()[16].GetUnit()->GetBoard(), &merged.GetBoards()[1]);
}

TEST(MultiUnit, SynchronisedRunStartsTheLastUnitFirstAndAnnouncesTheTransfer)
{
    SimFixture sim({16, 8});
    Units u(sim, 2);
    u.ShortRun();
    std::vector<int> validAtBegin;
    u.log.onMessage = [&](UINT id) {
        if (id == Msg::MultiUnitTransferBegin)
            validAtBegin.push_back(u.multi.GetAcquiredCount());
    };
    // Adding the units logged their cascade roles and commits; without clearing, the comparison
    // with the two starts would fail.
    CSimTlxSystem::Instance().ClearLog();
    ASSERT_EQ(u.multi.Start(), 1);
    ASSERT_TRUE(PumpUntil([&] { return u.log.Count(Msg::AcqStopped) == 1; }));
    // Aborting after the run has ended does no harm to its result: the data is still valid below.
    // Pumping afterwards brings in late messages before the exact list is compared.
    u.multi.AbortWorkers();
    PumpPending();
    EXPECT_EQ(CSimTlxSystem::Instance().Log(), QStringList({"u1 start", "u0 start"}));
    EXPECT_EQ(u.log.ids, std::vector<UINT>({Msg::AcqStarted, Msg::MultiUnitTransferBegin, Msg::MultiUnitTransferEnd,
                                             Msg::AcqDataReady, Msg::AcqStopped}));
    EXPECT_EQ(u.log.wParams[1], 0u);
    // The data message carries the interface's address, so a receiver can tell which interface has
    // data.
    EXPECT_EQ(u.log.wParams[3], reinterpret_cast<WPARAM>(&u.multi));
    // The announcement comes before the copy: nothing was copied yet.
    EXPECT_EQ(validAtBegin, std::vector<int>({0}));
    EXPECT_EQ(u.multi.IsDataValid(), 1);
    EXPECT_EQ(u.multi.IsFinished(), 1);
    const int n = u.multi.GetSampleCount();
    ASSERT_EQ(n, 512);  // 0.02 s at 25600 Hz
    std::vector<float> data(static_cast<std::size_t>(n));
    // Global 20 is read from unit 1 as its local 4, while 24 lies past the last channel and is
    // refused.
    EXPECT_EQ(u.multi.ReadChannelData(20, data.data(), n, 0), 1);
    EXPECT_EQ(u.multi.ReadChannelData(24, data.data(), n, 0), 0);
}

TEST(MultiUnit, StartFailingOnTheLastUnitLeavesEveryUnitFinished)
{
    SimFixture sim({16, 8});
    Units u(sim, 2);
    u.ShortRun();
    CSimUnitSetup fault;
    fault.failStart = true;
    CSimTlxSystem::Instance().SetUnitFaults(1, fault);
    // Start answers 1 even though the run is bound to fail, since the units are started later by
    // the worker. The caller learns the outcome from IsFinished.
    ASSERT_EQ(u.multi.Start(), 1);
    ASSERT_TRUE(PumpUntil([&] { return u.multi.IsFinished() == 1; }));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(u.multi.GetUnit(i)->IsRunning(), 0) << i;
        EXPECT_EQ(u.multi.GetUnit(i)->IsFinished(), 1) << i;
    }
    EXPECT_EQ(sim.Record(0).starts, 0);  // the last unit failed first
    CSimTlxSystem::Instance().SetUnitFaults(1, CSimUnitSetup());
    // With the fault cleared the same interface runs again, so a failed start must leave nothing
    // behind that blocks the next one. The log is not cleared, and its counts cover both runs.
    ASSERT_EQ(u.multi.Start(), 1);
    ASSERT_TRUE(PumpUntil([&] { return u.log.Count(Msg::AcqDataReady) == 1; }));
    u.multi.AbortWorkers();
    PumpPending();
    EXPECT_EQ(u.log.Count(Msg::AcqDataReady), 1);
    EXPECT_EQ(u.log.Count(Msg::AcqStopped), 1);  // the failed start sent none
}

TEST(MultiUnit, AbortFromTheTransferAnnouncementDoesNotDeadlock)
{
    SimFixture sim({16, 8});
    Units u(sim, 2);
    u.ShortRun();
    // The handler runs on this thread while the worker is blocked until it returns. An abort that
    // simply waited for the worker to end would therefore hang here.
    u.log.onMessage = [&](UINT id) {
        if (id == Msg::MultiUnitTransferBegin)
            u.multi.AbortWorkers();  // from inside the handler the worker waits for
    };
    ASSERT_EQ(u.multi.Start(), 1);
    ASSERT_TRUE(PumpUntil([&] { return u.log.Count(Msg::MultiUnitTransferBegin) == 1; }));
    PumpPending();
    EXPECT_EQ(u.log.Count(Msg::AcqDataReady), 0);
    // Finished without valid data is how an aborted run reads; a completed one reads 1 for both.
    EXPECT_EQ(u.multi.IsDataValid(), 0);
    EXPECT_EQ(u.multi.IsFinished(), 1);
}

TEST(MultiUnit, AbortWhileTheAnnouncementWaitsForTheWindowDoesNotDeadlock)
{
    SimFixture sim({16, 8});
    Units u(sim, 2);
    u.ShortRun();
    ASSERT_EQ(u.multi.Start(), 1);
    // No events are processed: once both units completed, the worker waits
    // for this thread to handle 0xA304.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The units are polled directly because PumpUntil would process events and so deliver the
    // announcement that has to stay pending.
    while (!(u.multi.GetUnit(0)->IsDataValid() && u.multi.GetUnit(1)->IsDataValid()) &&
           std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    u.multi.AbortWorkers();
    PumpPending();
    EXPECT_EQ(u.log.Count(Msg::AcqDataReady), 0);
    EXPECT_EQ(u.log.Count(Msg::MultiUnitTransferBegin), 0);  // dropped, never delivered late
    EXPECT_EQ(u.multi.IsDataValid(), 0);
}

TEST(MultiUnit, StopEndsTheRunWithoutData)
{
    SimFixture sim({16}, /*autoAdvance=*/false);
    Units u(sim, 1);
    u.ShortRun(1.0f);
    // The clock moves here by hand only. These 30 s let the unit get as far as its start; it then
    // stands still, so the 1 s record cannot complete.
    sim.clock().Advance(30000);
    ASSERT_EQ(u.multi.Start(), 1);
    ASSERT_TRUE(PumpUntil([&] { return sim.Record(0).starts == 1; }));
    ASSERT_EQ(u.multi.Stop(), 1);
    EXPECT_EQ(u.multi.IsFinished(), 1);
    // The worker sees the stop and ends without the remaining samples.
    ASSERT_TRUE(PumpUntil([&] { return u.log.Count(Msg::AcqStopped) == 2; }));
    u.multi.AbortWorkers();
    PumpPending();
    EXPECT_EQ(u.log.Count(Msg::AcqDataReady), 0);
    EXPECT_EQ(u.multi.IsDataValid(), 0);
}

TEST(MultiUnit, RemovingAUnitOrDestroyingTheInterfaceDuringARunIsSafe)
{
    SimFixture sim({16, 8, 8}, /*autoAdvance=*/false);
    // Declared outside the block so that it can still be checked after the interface is gone.
    MessageLog log;
    {
        CMultiTLXInterface multi;
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(multi.AddUnit(), 1);
        log.Attach(multi);
        multi.SetSamplingFrequency(16000.0f);
        multi.SetMeasureTime(0.02f);
        ASSERT_EQ(multi.Start(), 1);
        // Units are started from the last to the first, so unit 2 is the one to wait for; after
        // the removal below, that is unit 1.
        ASSERT_TRUE(PumpUntil([&] { return multi.GetUnit(2)->IsRunning() == 1; }));
        ASSERT_EQ(multi.RemoveUnit(0), 1);  // the worker ends before the unit goes
        EXPECT_EQ(multi.GetUnitCount(), 2);
        EXPECT_EQ(multi.GetUnit(0)->IsRunning(), 0);
        // This run is not stopped by a call: the block ends while it is under way, and the
        // destructor has to end the worker.
        ASSERT_EQ(multi.Start(), 1);
        ASSERT_TRUE(PumpUntil([&] { return multi.GetUnit(1)->IsRunning() == 1; }));
    }
    // Moves the clock well past the 30 s at which a waiting unit would start. A worker left over
    // from either run would show up as a start count above 0.
    sim.clock().Advance(60000);
    PumpPending();
    EXPECT_EQ(log.Count(Msg::AcqDataReady), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(sim.Record(i).starts, 0) << i;
}

TEST(MultiUnit, AbortWhileTheWorkerWaitsForALaterUnitEndsTheRun)
{
    // Unit 0 completes, unit 1 never does: the clock stands still after 31 s.
    SimFixture sim({16, 8}, /*autoAdvance=*/false);
    Units u(sim, 2);
    u.ShortRun();
    // Set on the unit itself, so unit 1 needs 100 s while unit 0 keeps the 0.02 s of the short
    // run.
    ASSERT_TRUE(u.multi.GetUnit(1)->SetMeasureTime(100.0f));
    ASSERT_EQ(u.multi.Start(), 1);
    sim.clock().Advance(30000);
    // Unit 0 starts last, so its start shows that the worker has already dealt with unit 1.
    ASSERT_TRUE(PumpUntil([&] { return sim.Record(0).starts == 1; }));
    // One second is enough for unit 0's 0.02 s and far too short for unit 1's 100 s, which leaves
    // the worker waiting for unit 1.
    sim.clock().Advance(1000);
    ASSERT_TRUE(PumpUntil([&] { return u.multi.GetUnit(0)->IsDataValid() == 1; }));
    u.multi.AbortWorkers();
    EXPECT_EQ(u.multi.GetUnit(1)->IsRunning(), 0);
    EXPECT_EQ(u.multi.IsDataValid(), 0);
    PumpPending();
    EXPECT_EQ(u.log.Count(Msg::AcqDataReady), 0);
}

} // namespace
