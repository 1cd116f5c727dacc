// A simulated run-up acquired through run control and read back: the
// engine speed found on the tacho channel and an engine-order band of a
// vibration channel against what the simulation put in; and the input
// ranges a new experiment project takes from the interface.
#include "AcqTestSupport.h"
#include "core/acquisition/DAQExeManager.h"
#include "core/acquisition/MultiTLXInterface.h"
#include "core/acquisition/SimRunUp.h"
#include "core/channels/DAQConfig.h"
#include "core/measurement/ChannelRangeReader.h"
#include "core/measurement/DaqProject.h"
#include "core/measurement/ExpProject.h"
#include "core/measurement/RpmDetection.h"
#include "core/measurement/SpectralCore.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using acq_test::PumpUntil;
using acq_test::RecordingSupport;
using acq_test::SimFixture;

// The owner's window: it forwards the acquisition messages to run control.
class RunWindow : public CMessageTarget {
public:
    explicit RunWindow(CDAQExeManager& manager)
    {
        OnMessage(Msg::AcqStarted, [&manager](WPARAM w, LPARAM l) { return manager.HandleStarted(w, l); });
        OnMessage(Msg::AcqStopped, [&manager](WPARAM w, LPARAM l) { return manager.HandleStopped(w, l); });
        OnMessage(Msg::AcqDataReady, [&manager](WPARAM w, LPARAM l) { return manager.HandleDataReady(w, l); });
        OnMessage(Msg::MultiUnitTransferBegin, [this](WPARAM, LPARAM) { ++transfers; return 1; });
    }
    int transfers = 0;
};

class RunUpReadBack : public ::testing::Test {
protected:
    static constexpr float kSeconds = 4.0f;
    static constexpr double kFs = 25600.0;  // 16000 Hz asked: rate code 2

    void SetUp() override
    {
        owner.GetDAQConfig()->SetSamplingFrequency(16000.0f);
        manager.SetMeasureTime(kSeconds);
        manager.SetOwner(&owner);
        manager.SetSupport(&support);
        manager.SetConfig(&config);
        manager.SetInterface(&multi);
        ASSERT_EQ(multi.AddUnit(), 1);
        multi.SetNotify(&window, Msg::AcqStarted, Msg::AcqStopped, Msg::AcqDataReady);
        manager.Prepare();
        ASSERT_EQ(manager.Start(), 1);
        // The software trigger of the user's start: the record begins.
        multi.Trigger();
        ASSERT_TRUE(PumpUntil([&] { return support.calls.contains(QStringLiteral("OnRunFinished")); }));
        multi.AbortWorkers();
        n = multi.GetSampleCount();
    }

    std::vector<float> Channel(int channel)
    {
        std::vector<float> x(static_cast<std::size_t>(n));
        EXPECT_EQ(multi.ReadChannelData(channel, x.data(), n, 0), 1);
        return x;
    }

    SimFixture sim;
    CDaqProject owner{QStringLiteral("DAQ1")};
    CDAQConfig config;
    RecordingSupport support;
    CDAQExeManager manager;
    RunWindow window{manager};
    CMultiTLXInterface multi;
    int n = 0;
};

TEST_F(RunUpReadBack, RunReachesTheOwnerOnce)
{
    EXPECT_EQ(support.calls, QStringList({"OnPrepare", "OnDataReady", "OnRunFinished"}));
    EXPECT_EQ(window.transfers, 1);
    EXPECT_EQ(n, static_cast<int>(kFs * kSeconds));
    EXPECT_FLOAT_EQ(multi.GetSamplingFrequency(), 25600.0f);
    EXPECT_EQ(manager.IsRunning(), 0);
}

TEST_F(RunUpReadBack, TachoChannelGivesTheSimulatedSpeed)
{
    const std::vector<float> tacho = Channel(15);  // 0..5000 mV at 1000 mV per volt
    CRpmDetection detector;
    detector.SetPulseCount(1);
    detector.SetEngineCount(1);
    detector.SetSamplingFrequency(static_cast<float>(kFs));
    std::vector<int> crossings;
    const float level = detector.GetMidLevel(tacho.data(), n);
    EXPECT_NEAR(level, 2500.0f, 1.0f);
    ASSERT_GT(detector.GetPulsePositions(tacho.data(), n, crossings, level), 100);
    const CSimRunUp run(kFs, n, 800.0, 6500.0);
    for (double instant : {0.5, 2.0, 3.5}) {
        // The pulse interval around the instant; its mean speed is the
        // sweep's speed half-way through it.
        std::size_t i = 0;
        while (i + 1 < crossings.size() && crossings[i + 1] / kFs < instant)
            ++i;
        ASSERT_LT(i + 1, crossings.size());
        const double rpm = detector.GetRpm(tacho.data(), crossings[i], crossings[i + 1], level);
        const double t1 = detector.GetCrossingTime(tacho.data(), crossings[i], level);
        const double t2 = detector.GetCrossingTime(tacho.data(), crossings[i + 1], level);
        const double expected = run.RpmAt(0.5 * (t1 + t2));
        EXPECT_NEAR(rpm, expected, 0.01 * expected) << instant;
        EXPECT_NEAR(expected, 800.0 + 5700.0 * instant / kSeconds, 0.02 * expected) << instant;
    }
}

TEST_F(RunUpReadBack, OrderTwoBandCarriesTheSimulatedAmplitude)
{
    const std::vector<float> vibration = Channel(0);
    const CSimRunUp run(kFs, n, 800.0, 6500.0);
    const CSimRunUp::Channel params = CSimRunUp::ChannelFor(0, 0, 16, false);
    for (double instant : {1.0, 2.0, 3.0}) {
        constexpr int block = 2048;
        const int start = static_cast<int>(instant * kFs) - block / 2;
        CFFT fft;
        fft.SetData(vibration.data() + start, block);
        fft.SetSamplingFrequency(static_cast<float>(kFs));
        fft.SetWindowType(kWindowHann);
        std::vector<float> re, im;
        const int lines = fft.Calculate(re, im);
        ASSERT_GT(lines, 0);
        const double rpm = run.RpmAt(instant);
        const double f2 = 2.0 * rpm / 60.0;
        double power = 0.0;
        for (int k = 0; k < lines; ++k) {
            const double f = k * kFs / block;
            if (std::fabs(f - f2) <= 20.0)
                power += re[static_cast<std::size_t>(k)] * re[static_cast<std::size_t>(k)] +
                         im[static_cast<std::size_t>(k)] * im[static_cast<std::size_t>(k)];
        }
        const double rms = std::sqrt(2.0 * power);
        // Peak volts of the order, in mV, as an RMS value.
        const double expected = CSimRunUp::OrderAmplitude(params, 2, rpm) * 1000.0 / std::sqrt(2.0);
        EXPECT_NEAR(rms, expected, 0.03 * expected) << instant;
    }
}

TEST(ExperimentProject, InitializeTakesTheInputRangesOfTheInterface)
{
    SimFixture sim;
    CDAQ::Release();
    CMultiTLXInterface* daq = CDAQ::GetMultiInterface();
    ASSERT_EQ(daq->AddUnit(), 1);
    ASSERT_EQ(daq->SetChannelRange(3, 1.0), 1);
    ASSERT_EQ(daq->SetChannelRange(15, 10.0), 1);
    CDaqProject project(QStringLiteral("DAQ1"));
    CExpProject exp(QStringLiteral("DAQ System"), nullptr);
    exp.SetDaqProject(&project);
    // Without the interface's reader the table keeps its own values.
    exp.Initialize();
    EXPECT_EQ(exp.GetChannelValue(3), 10.0f);
    ASSERT_EQ(exp.GetChildCount(), 1);  // the pulse signal holder of a project without experiments
    CHookInstallations rangeReader;
    InstallAcquisitionRangeReader(&rangeReader);
    exp.Initialize();
    EXPECT_EQ(exp.GetChildCount(), 1);  // the tree is built once
    EXPECT_EQ(exp.GetChannelValue(3), 1.0f);
    EXPECT_EQ(exp.GetChannelValue(15), 10.0f);
    EXPECT_EQ(exp.GetChannelValue(0), 0.1f);  // the unit's power-on gain
    rangeReader.RestoreAll();
    CDAQ::Release();
}

} // namespace
