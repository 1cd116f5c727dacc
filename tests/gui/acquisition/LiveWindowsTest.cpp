// The live windows of an acquisition on an injected clock: the sampling
// progress form (settling wait, sampling time, transfer states, its close
// box), the acceleration chart (blocks, points, series, scale, the RPM
// text and meter) and the real-time monitor (runs repeated until Stop on
// the simulated unit, drawings at most ten a second).
#include "core/acquisition/AcqTestSupport.h"
#include "core/acquisition/MultiTLXInterface.h"
#include "core/bands/OctaveManager.h"
#include "core/channels/DAQConfig.h"
#include "core/measurement/DaqProject.h"
#include "core/project/SyntheticRunUp.h"
#include "gui/acquisition/AcqLiveWindows.h"
#include "gui/acquisition/AcqWindows.h"
#include "gui/acquisition/FormProgress.h"
#include "platform/Resources.h"
#include "platform/ScopedHook.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include "gui/ui/CustomPlot.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using acq_test::PumpPending;
using acq_test::PumpUntil;
using acq_test::SimFixture;

// A parent that records the messages its child windows send.
class Parent : public QWidget {
public:
    // Messages in order of arrival. Comparing the whole vector also shows that nothing else was
    // sent; back() looks at the latest one only.
    std::vector<UINT> got;

protected:
    // The type is checked before the cast, so only a real CMessageEvent is read as one. Other
    // events go on to QWidget, which still needs them to work as a window; true marks a message as
    // handled.
    bool event(QEvent* e) override
    {
        if (e->type() != CMessageEvent::EventType())
            return QWidget::event(e);
        got.push_back(static_cast<CMessageEvent*>(e)->Message());
        return true;
    }
};

} // namespace

TEST(SamplingProgressForm, StartWaitsUntilEveryUnitHasSettled)
{
    SimFixture sim({8}, false);
    CMultiTLXInterface daq;
    ASSERT_EQ(daq.AddUnit(), 1);
    Parent parent;
    // While a form exists Create gives null rather than the existing form, so callers must test
    // the result or use GetInstance.
    CFormProgress* form = CFormProgress::Create(&parent);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(CFormProgress::Create(&parent), nullptr); // one at a time
    form->SetInterface(&daq);
    EXPECT_EQ(form->StatusText(), "<< Wait ... >>");
    EXPECT_EQ(form->TimeText(), "Sampling Time: 0.0 sec");
    EXPECT_TRUE(form->IsTimerRunning(CFormProgress::kWaitTimer));

    // The settling time is 30000 ms and its end is inclusive: at 29999 Start is still disabled,
    // one more millisecond enables it. The timer handler is called directly, so the result depends
    // on the clock alone and not on real waiting.
    sim.clock().Advance(29999);
    form->OnWaitTimer();
    EXPECT_FALSE(form->StartButton()->isEnabled());
    sim.clock().Advance(1);
    form->OnWaitTimer();
    EXPECT_TRUE(form->StartButton()->isEnabled());
    EXPECT_EQ(form->StatusText(), "<< Start >>");
    EXPECT_FALSE(form->IsTimerRunning(CFormProgress::kWaitTimer));

    // Sampling counts the time of the injected clock.
    form->StartButton()->click();
    // The whole list is compared: the wait itself must have sent the parent nothing.
    EXPECT_EQ(parent.got, std::vector<UINT>{AcqMsg::FormStart});
    EXPECT_EQ(form->StatusText(), "<< Sampling ... >>");
    EXPECT_FALSE(form->StartButton()->isEnabled());
    EXPECT_TRUE(form->StopButton()->isEnabled());
    // The 30000 ms spent settling are not part of the sampling time: 1500 ms after the click reads
    // 1.5 sec, not 31.5.
    sim.clock().Advance(1500);
    form->OnSamplingTimer();
    EXPECT_EQ(form->TimeText(), "Sampling Time: 1.5 sec");

    form->StopButton()->click();
    EXPECT_EQ(parent.got.back(), AcqMsg::FormStop);
    EXPECT_EQ(form->StatusText(), "<< Wait ... >>");
    // Stop leaves the form at the wait text; the transfer states come from outside, through
    // messages sent to the form.
    SendMessage(form, AcqMsg::FormTransferBegin);
    EXPECT_EQ(form->StatusText(), "<< Data transfer ... >>");
    SendMessage(form, AcqMsg::FormTransferEnd);
    EXPECT_EQ(form->StatusText(), "<< Data Transfer ... done >>");
    // The result tells whether there was a form to destroy: 1 the first time, 0 when called again
    // with none left.
    EXPECT_EQ(CFormProgress::DestroyInstance(), 1);
    EXPECT_EQ(CFormProgress::GetInstance(), nullptr);
    EXPECT_EQ(CFormProgress::DestroyInstance(), 0);
}

TEST(SamplingProgressForm, CloseBoxStopsTheTimersAndKeepsTheForm)
{
    testing_support::TestEnvironment env;
    // With no unit added there is nothing to settle, so Start can be clicked at once. Qt ignores
    // click() on a disabled button, so the sampling timer running below also proves that the
    // button was enabled.
    CMultiTLXInterface daq;
    Parent parent;
    CFormProgress* form = CFormProgress::Create(&parent);
    form->SetInterface(&daq);
    form->show();
    form->StartButton()->click();
    EXPECT_TRUE(form->IsTimerRunning(CFormProgress::kSamplingTimer));
    // Closing differs from cancelling: the instance remains and only its timers end, whereas
    // reject() below removes it.
    form->close();
    EXPECT_EQ(CFormProgress::GetInstance(), form);
    EXPECT_FALSE(form->IsTimerRunning(CFormProgress::kSamplingTimer));
    EXPECT_FALSE(form->IsTimerRunning(CFormProgress::kWaitTimer));

    // Cancel tells the parent and the form goes.
    form->reject();
    EXPECT_EQ(parent.got.back(), AcqMsg::FormCancel);
    EXPECT_EQ(CFormProgress::GetInstance(), nullptr);
    PumpPending();
}

// ---------------------------------------------------------------- acceleration chart

namespace {

// fs 16 kHz, one band from 11.2 to 22.4 Hz (blocks of 4096 samples), a
// record of 10 s, RPM step 50, one pulse per revolution.
struct Accel {
    Accel()
    {
        bands.AddFreqInfo(16.0, 11.2, 22.4, BandType::kUserDefined);
        config.SetSamplingFrequency(16000.0f);
        config.SetRecordLength(10.0f);
        config.SetRpmStep(50);
        config.SetPulseCount(1.0f);
        config.SetEngineCount(2.0f);
        // The window comes last, once the configuration and the band are filled in, because its
        // block length and point count follow from them.
        w = ShowAccelRpm(&config, &bands, nullptr, &parent);
    }
    // A destructor body runs before the members are destroyed, so the window goes while the
    // parent, configuration and bands it was given still exist. It works through the single
    // instance and not through w, which a test may have cleared.
    ~Accel() { CDlgAccelRpm::DestroyInstance(); }
    // The values of one graph in the order of their keys: graph 0 is the measured spread, graph 1
    // the constant line at the RPM step.
    std::vector<double> Series(int g) const
    {
        std::vector<double> v;
        for (auto it = w->Chart()->graph(g)->data()->constBegin(); it != w->Chart()->graph(g)->data()->constEnd(); ++it)
            v.push_back(it->value);
        return v;
    }
    testing_support::TestEnvironment env;
    COctaveManagerEx bands{BandType::kUserDefined};
    CDAQConfig config;
    Parent parent;
    CDlgAccelRpm* w = nullptr;
};

// A pulse train at a steady rate: one rising edge every period samples.
std::vector<float> Pulses(int n, double period)
{
    std::vector<float> x(static_cast<std::size_t>(n));
    // The first half of each period is high. With a period of 160, samples 0 to 79 are 5 V and 80
    // to 159 are 0 V; the record starts high, so the first rising edge is at sample 160.
    for (int i = 0; i < n; ++i)
        x[static_cast<std::size_t>(i)] = std::fmod(i, period) < period / 2 ? 5.0f : 0.0f;
    return x;
}

} // namespace

TEST(AccelerationChart, BlocksPointsAndSeries)
{
    Accel a;
    ASSERT_NE(a.w, nullptr);
    EXPECT_EQ(ShowAccelRpm(&a.config, &a.bands, nullptr, &a.parent), a.w); // one at a time
    // 16000 x 10 / 4096 = 39.06: 40 points.
    EXPECT_EQ(a.w->Diagnosis().GetBlockLength(), 4096);
    EXPECT_EQ(a.w->Diagnosis().GetPointCount(), 40);
    // The second graph holds the RPM step of 50 at each of the 40 points, and the axis ends a
    // tenth above it, at 55.
    EXPECT_EQ(a.Series(1), std::vector<double>(40, 50.0));
    EXPECT_DOUBLE_EQ(a.w->Chart()->yAxis->range().lower, 0.0);
    EXPECT_DOUBLE_EQ(a.w->Chart()->yAxis->range().upper, 55.0);
    EXPECT_EQ(a.w->Chart()->graph(0)->pen().color(), QColor(0, 0, 128));
    EXPECT_EQ(a.w->Chart()->graph(1)->pen().color(), QColor(255, 69, 0));

    // 10000 samples: two blocks, 1808 left over. A steady pulse every 160
    // samples (6000 RPM at one pulse a revolution) spreads by 0.
    const std::vector<float> steady = Pulses(10000, 160.0);
    // WPARAM carries the address of the samples, LPARAM their number. The message is handled
    // before SendMessage returns, so the results can be read on the next line.
    SendMessage(a.w, AcqMsg::AccelSamples, reinterpret_cast<WPARAM>(steady.data()), 10000);
    EXPECT_EQ(a.w->Diagnosis().GetValues().size(), 2u);
    EXPECT_EQ(a.w->Diagnosis().GetConsumed(), 8192);
    const std::vector<double> values = a.Series(0);
    // The series keeps its full 40 points although only two blocks were measured; the last one,
    // not reached, is 0.
    ASSERT_EQ(values.size(), 40u);
    EXPECT_NEAR(values[0], 0.0, 1e-6);
    EXPECT_EQ(values[39], 0.0);

    // Only two crossings in a block: 0.
    std::vector<float> two(4096, 0.0f);
    for (int i = 1000; i < 1100; ++i)
        two[static_cast<std::size_t>(i)] = 5.0f;
    for (int i = 3000; i < 3100; ++i)
        two[static_cast<std::size_t>(i)] = 5.0f;
    SendMessage(a.w, AcqMsg::AccelSamples, reinterpret_cast<WPARAM>(two.data()), 4096);
    // A new message replaces the earlier values: one block gives one value, not three.
    ASSERT_EQ(a.w->Diagnosis().GetValues().size(), 1u);
    EXPECT_EQ(a.w->Diagnosis().GetValues()[0], 0.0f);
}

TEST(AccelerationChart, RpmTextMeterAndTime)
{
    Accel a;
    const float rpm = 2345.67f;
    SendMessage(a.w, AcqMsg::AccelRpm, reinterpret_cast<WPARAM>(&rpm));
    EXPECT_EQ(a.w->RpmText()->text(), "2345.7 RPM");
    // The meter counts in thousands of RPM, so 2345.67 shows as 2.34567, while the text rounds to
    // one decimal.
    EXPECT_NEAR(a.w->Meter()->Value(), 2.34567, 1e-6);
    SendMessage(a.w, AcqMsg::AccelRpm, 0); // no value: ignored
    EXPECT_EQ(a.w->CurrentRpm(), rpm);

    CManualAcqClock clock;
    // Declared after the clock, the hook is released before it, so the clock in use never points
    // to a destroyed object.
    const CScopedHook scope = InstallHook(SetAcqClock, &clock);
    // The clock is moved before the record starts to show that time counts from the start message:
    // the text below is 1.5, not 6.5.
    clock.Advance(5000);
    SendMessage(a.w, AcqMsg::AccelRecordStart);
    EXPECT_TRUE(a.w->IsTimerRunning());
    clock.Advance(1500);
    a.w->OnTimer();
    EXPECT_EQ(a.w->TimeText()->text(), FormatResString(7140, {1.5}));
    SendMessage(a.w, AcqMsg::AccelRecordStop);
    EXPECT_FALSE(a.w->IsTimerRunning());

    // Disabled, the time text is empty; the stop button needs a fixed RPM.
    SendMessage(a.w, AcqMsg::AccelEnable, 0, 0);
    EXPECT_TRUE(a.w->TimeText()->text().isEmpty());
    EXPECT_FALSE(a.w->CloseButton()->isEnabled());
    // Enabling again starts the text at 0.0 and not at the 1.5 shown before.
    SendMessage(a.w, AcqMsg::AccelEnable, 0, 1);
    EXPECT_EQ(a.w->TimeText()->text(), FormatResString(7140, {0.0}));
    EXPECT_FALSE(a.w->StopButton()->isEnabled());
}

TEST(AccelerationChart, CloseButtonStopsTheRunAndGoes)
{
    Accel a;
    a.w->CloseButton()->click();
    EXPECT_EQ(a.parent.got, std::vector<UINT>{Msg::AcqCloseRpmMonitor});
    EXPECT_EQ(CDlgAccelRpm::GetInstance(), nullptr);
    // The window is gone, so the pointer is cleared rather than left dangling.
    a.w = nullptr;
}

// ---------------------------------------------------------------- real-time monitor

TEST(RealTimeMonitor, RunsAgainUntilStopped)
{
    SimFixture sim({16});
    CMultiTLXInterface daq;
    ASSERT_EQ(daq.AddUnit(), 1);
    // The readiness check is answered with yes, so Start goes straight to the interface.
    const CScopedHook ready = InstallHook(SetAcqReadyCheck, [](int, int) { return TRUE; });
    QTemporaryDir dir;
    synthetic::Experiment e(dir.path(), synthetic::MakeSpec(1, 2, 1));

    CDlgRealTimeMonitor* monitor = CDlgRealTimeMonitor::CreateInstance(nullptr);
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(CDlgRealTimeMonitor::CreateInstance(nullptr), nullptr);
    monitor->SetInterface(&daq);
    monitor->SetExpProject(e.project.get());
    // Channels count from 0 here and from 1 on the screen: 15 is the last of the unit's 16 and is
    // titled "Channel 16".
    monitor->SetChannel(15);
    monitor->UpdateChannel(-1);
    auto* title = qobject_cast<QCPTextElement*>(monitor->Chart()->plotLayout()->element(0, 0));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Channel 16");
    EXPECT_EQ(monitor->Chart()->xAxis->label(), "Data Point");
    EXPECT_EQ(monitor->Chart()->yAxis->label(), "Voltage [V]");

    // Each run lasts half a second.
    monitor->OnStart();
    EXPECT_TRUE(monitor->IsMonitoring());
    EXPECT_TRUE(daq.IsMonitoring());
    // The runs are finished by events, so the loop must be pumped; three of them prove that the
    // monitor restarts by itself.
    ASSERT_TRUE(PumpUntil([&] { return monitor->RunCount() >= 3; }));
    monitor->OnStop();
    EXPECT_FALSE(daq.IsMonitoring());
    const int runs = monitor->RunCount();
    PumpPending();
    // A run that ended just before Stop may still have its notice queued, so one more may be
    // counted, but no further run may follow.
    EXPECT_LE(monitor->RunCount(), runs + 1);
    // Each drawing holds one whole run of the channel.
    EXPECT_EQ(daq.GetMeasureTime(), CDlgRealTimeMonitor::kRunSeconds);
    ASSERT_GT(daq.GetSampleCount(), 0);
    // The samples of a run replace those of the run before; they do not pile up over the three
    // runs.
    EXPECT_EQ(static_cast<int>(monitor->Samples().size()), daq.GetSampleCount());
    EXPECT_GE(monitor->DrawCount(), 1);
    EXPECT_LE(monitor->DrawCount(), monitor->RunCount());
    // The monitor holds pointers to the local interface and project, so it is destroyed before
    // they go out of scope.
    CDlgRealTimeMonitor::DestroyInstance();
    EXPECT_EQ(CDlgRealTimeMonitor::GetInstance(), nullptr);
}

TEST(RealTimeMonitor, DrawsAtMostTenTimesASecond)
{
    testing_support::TestEnvironment env;
    CManualAcqClock clock;
    const CScopedHook scope = InstallHook(SetAcqClock, &clock);
    CMultiTLXInterface daq;
    CDlgRealTimeMonitor* monitor = CDlgRealTimeMonitor::CreateInstance(nullptr);
    monitor->SetInterface(&daq);
    monitor->SetChannel(0);
    // Each notice counts as a run, but a drawing needs 100 ms since the last one. At 0 ms the
    // first draws and the second does not, at 99 ms the third does not either, and at exactly 100
    // ms the fourth draws again.
    monitor->OnDataReady();
    monitor->OnDataReady();
    clock.Advance(99);
    monitor->OnDataReady();
    EXPECT_EQ(monitor->RunCount(), 3);
    EXPECT_EQ(monitor->DrawCount(), 1);
    clock.Advance(1);
    monitor->OnDataReady();
    EXPECT_EQ(monitor->DrawCount(), 2);
    CDlgRealTimeMonitor::DestroyInstance();
}

TEST(RealTimeMonitor, RefusedChannelIsSaid)
{
    testing_support::TestEnvironment env;
    CMultiTLXInterface daq; // no unit: no channel can be enabled
    // With readiness granted, the refusal can only come from the channel itself.
    const CScopedHook ready = InstallHook(SetAcqReadyCheck, [](int, int) { return TRUE; });
    CDlgRealTimeMonitor* monitor = CDlgRealTimeMonitor::CreateInstance(nullptr);
    monitor->SetInterface(&daq);
    monitor->SetChannel(4);
    monitor->OnStart();
    EXPECT_FALSE(monitor->IsMonitoring());
    ASSERT_EQ(env.ui().Calls().size(), 1u);
    // The message names the channel as the user sees it: index 4 is channel 5.
    EXPECT_EQ(env.ui().Calls()[0].text, FormatResString(7053, {5}));
    CDlgRealTimeMonitor::DestroyInstance();
}
