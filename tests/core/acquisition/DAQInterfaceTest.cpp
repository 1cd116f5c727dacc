// The abstract acquisition interface's own behaviour, its channel set-up
// helper and the process-wide instance.
#include "AcqTestSupport.h"
#include "FakeSoundOutput.h"
#include "core/acquisition/DAQInterface.h"
#include "core/acquisition/MultiTLXInterface.h"
#include "core/acquisition/NoiseGenerator.h"

#include <gtest/gtest.h>

namespace {

using acq_test::FakeSound;

// Drives a base interface that has no device behind it: a setter answers 1 or 0, and the getters
// then show whether the stored state changed. Channel records and ranges are guarded by the
// enabled flag, so tests enable a channel before they read it. The noise tests swap the sound
// output for a logging one and compare the calls that reach it. The last two tests put the channel
// manager on top of such an interface and take the process-wide instance through release, creation
// on first use and release again.
TEST(DAQInterface, NeverRunInterfaceReadsFinishedWithValidData)
{
    CBaseDAQInterface daq;
    EXPECT_EQ(daq.GetChannelCount(), 16);
    EXPECT_EQ(daq.IsFinished(), 1);
    EXPECT_EQ(daq.IsDataValid(), 1);
    EXPECT_EQ(daq.GetEnabledChannelCount(), 0);
    CHANNELINFO c;
    c.nIndex = 3;
    // GetChannelInfo refuses a disabled channel, so channel 3 is enabled first. Nothing was stored
    // for it, so the values read below are the defaults.
    ASSERT_TRUE(daq.EnableChannel(3));
    ASSERT_TRUE(daq.GetChannelInfo(c));
    EXPECT_EQ(c.strName, QStringLiteral("NONE"));
    EXPECT_FLOAT_EQ(c.fSensitivity, 1.0f);
    EXPECT_FLOAT_EQ(c.fSecondScale, 1.0f);
    EXPECT_EQ(c.nMode, 2);
    EXPECT_FLOAT_EQ(c.fInputRange, 10.0f);
}

TEST(DAQInterface, EnablingOrDisablingTwiceFailsAndChangesNothing)
{
    CBaseDAQInterface daq;
    EXPECT_EQ(daq.EnableChannel(5), 1);
    EXPECT_EQ(daq.EnableChannel(5), 0);
    EXPECT_EQ(daq.IsChannelEnabled(5), 1);
    EXPECT_EQ(daq.GetEnabledChannelCount(), 1);
    EXPECT_EQ(daq.DisableChannel(5), 1);
    EXPECT_EQ(daq.DisableChannel(5), 0);
    EXPECT_EQ(daq.IsChannelEnabled(5), 0);
    // With 16 channels, 16 is one past the last index. A bad index reads 0 from IsChannelEnabled,
    // so that answer alone does not tell a disabled channel from one that does not exist.
    for (int bad : {-1, 16, 100}) {
        EXPECT_EQ(daq.EnableChannel(bad), 0) << bad;
        EXPECT_EQ(daq.IsChannelEnabled(bad), 0) << bad;
    }
}

TEST(DAQInterface, RangeOfDisabledChannelIsTheNegativeLargestFloat)
{
    CBaseDAQInterface daq;
    // The range is accepted and stored although channel 2 is still disabled. The getter hides it
    // behind the negative sentinel until the channel is enabled, and then 1.0 shows without being
    // set again.
    ASSERT_TRUE(daq.SetChannelRange(2, 1.0));
    EXPECT_EQ(daq.GetChannelRange(2), -3.4028235e38f);
    daq.EnableChannel(2);
    EXPECT_FLOAT_EQ(daq.GetChannelRange(2), 1.0f);
    EXPECT_EQ(daq.SetChannelRange(16, 1.0), 0);
}

TEST(DAQInterface, ChannelInfoKeepsStoredValuesWhereTheRecordHoldsZero)
{
    CBaseDAQInterface daq;
    daq.EnableChannel(1);
    CHANNELINFO first;
    first.nIndex = 1;
    first.strName = QStringLiteral("Engine mount");
    first.fSensitivity = 10.2f;
    first.fInputRange = 1.0f;
    first.fLimit = 50.0f;
    ASSERT_TRUE(daq.SetChannelInfo(first));
    // Sensitivity, input range and limit are left unset here, so the second call must replace the
    // name and unit code and keep the other values. It follows that SetChannelInfo cannot be used
    // to set these fields back to zero.
    CHANNELINFO second;
    second.nIndex = 1;
    second.strName = QStringLiteral("Floor");
    second.nUnitCode = 7;
    ASSERT_TRUE(daq.SetChannelInfo(second));
    CHANNELINFO read;
    read.nIndex = 1;
    ASSERT_TRUE(daq.GetChannelInfo(read));
    EXPECT_EQ(read.strName, QStringLiteral("Floor"));
    EXPECT_EQ(read.nUnitCode, 7);
    EXPECT_FLOAT_EQ(read.fSensitivity, 10.2f);
    EXPECT_FLOAT_EQ(read.fInputRange, 1.0f);
    EXPECT_FLOAT_EQ(read.fLimit, 50.0f);
    EXPECT_FLOAT_EQ(read.fSecondScale, 1.0f);
}

TEST(DAQInterface, ChannelInfoRefusesIndexEqualToTheChannelCountAndDisabledChannels)
{
    CBaseDAQInterface daq;
    // With every channel enabled, the refusals in the next loop can come from the index check
    // alone and not from a disabled channel.
    for (int i = 0; i < 16; ++i)
        daq.EnableChannel(i);
    for (int bad : {-1, 16, 17}) {
        CHANNELINFO c;
        c.nIndex = bad;
        EXPECT_EQ(daq.SetChannelInfo(c), 0) << bad;
        EXPECT_EQ(daq.GetChannelInfo(c), 0) << bad;
    }
    daq.DisableChannel(4);
    CHANNELINFO c;
    c.nIndex = 4;
    EXPECT_EQ(daq.SetChannelInfo(c), 0);
    EXPECT_EQ(daq.GetChannelInfo(c), 0);
}

TEST(DAQInterface, TriggerLevelByMode)
{
    // In mode 0 the sign picks the level and the other one becomes 0: -2 gives upper 0, lower -2.
    // Mode 1 sets both from the magnitude: -2 gives 2 and -2, while 0 is refused and changes
    // nothing. Mode 7 is stored and answers 1, but the levels stay at 3 and -3.
    struct Case {
        float level;
        int mode;
        int result;
        float upper, lower;
        int storedMode;
    };
    // Levels before each case: upper 3, lower -3, mode 1.
    const Case cases[] = {
        {-2.0f, 0, 1, 0.0f, -2.0f, 0},
        {2.5f, 0, 1, 2.5f, 0.0f, 0},
        {-2.0f, 1, 1, 2.0f, -2.0f, 1},
        {0.0f, 1, 0, 3.0f, -3.0f, 1},
        {4.0f, 7, 1, 3.0f, -3.0f, 7},
    };
    for (const Case& c : cases) {
        CBaseDAQInterface daq;
        // Non-zero starting levels are needed to tell a level that was reset to 0 from one that
        // was left alone.
        ASSERT_TRUE(daq.SetTriggerLevel(3.0f, 1));
        EXPECT_EQ(daq.SetTriggerLevel(c.level, c.mode), c.result) << c.level << " " << c.mode;
        EXPECT_FLOAT_EQ(daq.GetUpperTriggerLevel(), c.upper) << c.level << " " << c.mode;
        EXPECT_FLOAT_EQ(daq.GetLowerTriggerLevel(), c.lower) << c.level << " " << c.mode;
        EXPECT_EQ(daq.GetTriggerMode(), c.storedMode) << c.level << " " << c.mode;
    }
}

TEST(DAQInterface, PlainSettersRefuseValuesOutOfTheirDomain)
{
    CBaseDAQInterface daq;
    EXPECT_EQ(daq.SetManualTrigger(2), 0);
    EXPECT_EQ(daq.IsManualTrigger(), 0);
    EXPECT_EQ(daq.SetManualTrigger(1), 1);
    EXPECT_EQ(daq.IsManualTrigger(), 1);
    EXPECT_EQ(daq.SetSamplingFrequency(0.0f), 0);
    EXPECT_EQ(daq.SetMeasureTime(-1.0f), 0);
    EXPECT_EQ(daq.SetPreTriggerCount(-1), 0);
    EXPECT_EQ(daq.SetHammerChannel(3), 0);  // not enabled
    daq.EnableChannel(3);
    EXPECT_EQ(daq.SetHammerChannel(3), 1);
    CHANNELINFO c;
    c.nIndex = 3;
    daq.GetChannelInfo(c);
    EXPECT_EQ(c.nUnitCode, 8);
    // The base interface has nothing to run or read from, so both calls answer 0 even though
    // channel 3 is enabled.
    EXPECT_EQ(daq.Start(), 0);
    EXPECT_EQ(daq.ReadChannelData(3, nullptr, 0, 0), 0);
}

TEST(DAQInterface, SampleCountRoundsHalfUp)
{
    struct Case {
        float fs, seconds;
        int count;
    };
    // 10 Hz for 0.25 s is 2.5 samples and gives 3; 0.24 s is 2.4 and gives 2. 10.24f lies just
    // below 10.24, so the exact product with 16000 is a little under 163840 and cutting it off
    // could lose a sample.
    for (const Case& c : {Case{16384.0f, 1.0f, 16384}, Case{16000.0f, 10.24f, 163840}, Case{10.0f, 0.25f, 3},
                          Case{10.0f, 0.24f, 2}}) {
        CBaseDAQInterface daq;
        daq.SetSamplingFrequency(c.fs);
        daq.SetMeasureTime(c.seconds);
        EXPECT_EQ(daq.GetSampleCount(), c.count) << c.fs << " x " << c.seconds;
    }
}

TEST(DAQInterface, UnknownNoiseTypeDeletesTheGeneratorAndWhiteCanBeChosenAgain)
{
    acq_test::SimFixture sim;
    // Declared before daq and so destroyed after it: the outputs made by the factory keep a
    // pointer to this log.
    FakeSound sound;
    CBaseDAQInterface daq;
    ASSERT_EQ(daq.SetNoiseGenerator(CBaseDAQInterface::NoiseWhite), 1);
    ASSERT_EQ(daq.StartNoise(), 1);
    // The call answers 0 yet is not without effect: the white generator, playing at this moment,
    // is closed and removed. A caller cannot take the 0 to mean that the old noise goes on.
    EXPECT_EQ(daq.SetNoiseGenerator(3), 0);
    EXPECT_EQ(daq.GetNoiseGenerator(), nullptr);
    EXPECT_EQ(daq.GetNoiseType(), 0);
    EXPECT_TRUE(sound.log.calls.contains(QStringLiteral("Close")));
    EXPECT_EQ(daq.StartNoise(), 0);
    // The type reads "none", so white is a change and makes a new generator.
    EXPECT_EQ(daq.SetNoiseGenerator(CBaseDAQInterface::NoiseWhite), 1);
    ASSERT_NE(daq.GetNoiseGenerator(), nullptr);
    EXPECT_EQ(daq.StartNoise(), 1);
}

TEST(DAQInterface, PinkAfterPlayingWhiteStopsWhiteAndOpensPinkWithoutStarting)
{
    acq_test::SimFixture sim;
    FakeSound sound;
    CBaseDAQInterface daq;
    ASSERT_EQ(daq.SetNoiseGenerator(CBaseDAQInterface::NoiseWhite), 1);
    ASSERT_EQ(daq.StartNoise(), 1);
    sound.log.calls.clear();
    ASSERT_EQ(daq.SetNoiseGenerator(CBaseDAQInterface::NoisePink), 1);
    // The order matters: white is paused and closed before pink opens. No Resume follows, so the
    // playing state is not carried over and StartNoise has to be called again.
    EXPECT_EQ(sound.log.calls, QStringList({"Pause", "Close", "Open"}));
    EXPECT_EQ(daq.GetNoiseGenerator()->IsPlaying(), 0);
    EXPECT_EQ(daq.GetNoiseGenerator()->IsOpened(), 1);
    EXPECT_EQ(sound.log.channels, 1);
    EXPECT_EQ(sound.log.bits, 16);
    EXPECT_EQ(sound.log.rate, 44100);
    // The same type again changes nothing.
    sound.log.calls.clear();
    EXPECT_EQ(daq.SetNoiseGenerator(CBaseDAQInterface::NoisePink), 1);
    EXPECT_TRUE(sound.log.calls.isEmpty());
}

TEST(DaqChannelManager, SetsUpChannelsOnItsInterface)
{
    CBaseDAQInterface daq;
    CDaqChannelManager manager;
    manager.SetInterface(&daq);
    manager.SetChannelCount(8);
    EXPECT_EQ(manager.SetupChannel(-1, 1.0f), 0);
    ASSERT_EQ(manager.SetupChannel(15, 0.1f), 1);  // the pulse channel: the count does not limit it
    CHANNELINFO c;
    c.nIndex = 15;
    // Success here also shows that SetupChannel enabled channel 15, because a disabled channel's
    // record cannot be read.
    ASSERT_TRUE(daq.GetChannelInfo(c));
    EXPECT_FLOAT_EQ(c.fSensitivity, 1.0f);
    EXPECT_EQ(c.nMode, 2);
    EXPECT_FLOAT_EQ(c.fInputRange, 0.1f);
    EXPECT_FLOAT_EQ(c.fSecondScale, 1.0f);  // zero in the record keeps the stored value

    CHANNELINFO rec;
    rec.strName = QStringLiteral("Mount");
    rec.nMode = 0;
    // Channel 8 exists on the interface, but the manager's count of 8 makes 7 the last index
    // accepted here.
    EXPECT_EQ(manager.SetupChannelInfo(8, &rec), 0);
    EXPECT_EQ(manager.SetupChannelInfo(2, nullptr), 0);
    ASSERT_EQ(manager.SetupChannelInfo(2, &rec), 1);
    // The caller's own record is changed: it receives the channel index, and its mode 0 is
    // replaced by 2.
    EXPECT_EQ(rec.nIndex, 2);
    EXPECT_EQ(rec.nMode, 2);
    EXPECT_EQ(daq.IsChannelEnabled(2), 1);

    EXPECT_EQ(manager.DisableChannelAt(8), 0);
    EXPECT_EQ(manager.DisableChannelAt(3), 1);  // already disabled
    // Channels 2 and 15 are enabled at this point. The count of 0 that follows shows that channel
    // 15 is reached too, although it lies beyond the manager's count.
    EXPECT_EQ(manager.DisableAllChannels(), 1);
    EXPECT_EQ(daq.GetEnabledChannelCount(), 0);
}

TEST(DAQ, OneProcessWideMultiUnitInterfaceMadeOnFirstUse)
{
    // The instance outlives a single test, so one left by earlier code in the process is dropped
    // before first use is checked.
    CDAQ::Release();
    EXPECT_EQ(CDAQ::HasDAQInterface(), 0);
    CBaseDAQInterface* daq = CDAQ::GetDAQInterface();
    ASSERT_NE(daq, nullptr);
    EXPECT_EQ(CDAQ::HasDAQInterface(), 1);
    EXPECT_EQ(CDAQ::GetDAQInterface(), daq);
    auto* multi = dynamic_cast<CMultiTLXInterface*>(daq);
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(multi->GetUnitCount(), 0);
    // Ends the test without an instance that later tests could see; daq and multi are not used
    // after this.
    CDAQ::Release();
    EXPECT_EQ(CDAQ::HasDAQInterface(), 0);
}

} // namespace
