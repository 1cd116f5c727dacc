// The gain dialog of an experiment: its rows and list, gains chosen by
// hand, and a trial run on the simulated unit that gives every channel the
// gain its amplitude calls for, applied on OK.
#include "core/acquisition/AcqTestSupport.h"
#include "core/acquisition/MultiTLXInterface.h"
#include "core/acquisition/SimRunUp.h"
#include "core/project/SyntheticRunUp.h"
#include "gui/acquisition/AcqWindows.h"
#include "gui/acquisition/DlgTlxGainSetting.h"
#include "gui/acquisition/FormProgress.h"
#include "platform/ScopedHook.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using acq_test::PumpUntil;
using acq_test::SimFixture;

QStringList Row(const QTreeWidget* list, int i)
{
    QStringList texts;
    for (int c = 0; c < 4; ++c)
        texts << list->topLevelItem(i)->text(c);
    return texts;
}

// One simulated unit of 16 channels with its tacho on channel 15, and an
// experiment of two target channels (0, 1), one first-subsystem channel (2)
// and the pulse on channel 15.
struct GainFixture {
    GainFixture() : e(dir.path(), synthetic::MakeSpec(1, 2, 1))
    {
        daq.AddUnit();
        e.config.SetPulseChannel(15);
        e.daq->GetDAQConfig()->SetPulseChannel(15);
    }
    SimFixture sim{{16}};
    QTemporaryDir dir;
    synthetic::Experiment e;
    CMultiTLXInterface daq;
    CScopedHook ready = InstallHook(SetAcqReadyCheck, [](int, int) { return TRUE; });
};

} // namespace

TEST(GainSettingDialog, ListsTheRowsAndSetsChosenGains)
{
    GainFixture f;
    CDlgTlxGainSetting dlg(f.e.project.get());
    dlg.SetInterface(&f.daq);
    dlg.OnInitDialog();
    ASSERT_EQ(dlg.Table().Rows().size(), 4u);
    ASSERT_EQ(dlg.List()->topLevelItemCount(), 4);
    const QString serial = f.daq.GetChannelManager().GetChannels()[0].GetSerial();
    EXPECT_EQ(Row(dlg.List(), 0)[0], "1");
    EXPECT_EQ(Row(dlg.List(), 0)[1], serial + "-1");
    EXPECT_EQ(Row(dlg.List(), 0)[2], f.e.project->GetExperimentLabel(0) + " - LP#1");
    EXPECT_EQ(Row(dlg.List(), 3)[0], "16");
    EXPECT_EQ(Row(dlg.List(), 3)[2], "** Pulse Signal **");
    EXPECT_EQ(dlg.GainBox()->count(), 3);
    EXPECT_EQ(dlg.GainBox()->itemText(0), "0.1");
    EXPECT_EQ(dlg.TargetEdit()->text(), "95");
    EXPECT_EQ(dlg.TimeEdit()->text(), "5");

    // The step chosen goes to the selected rows only.
    dlg.List()->topLevelItem(1)->setSelected(true);
    dlg.List()->topLevelItem(2)->setSelected(true);
    dlg.OnChooseGain(2);
    EXPECT_EQ(dlg.Table().Rows()[1].fGain, 10.0f);
    EXPECT_EQ(dlg.Table().Rows()[2].fGain, 10.0f);
    EXPECT_EQ(Row(dlg.List(), 2)[3], "10");
    // Clicking a row shows its step.
    dlg.List()->setCurrentItem(dlg.List()->topLevelItem(1));
    dlg.OnRowClicked();
    EXPECT_EQ(dlg.GainBox()->currentIndex(), 2);
}

TEST(GainSettingDialog, TrialRunOnTheSimulatedUnitGivesTheGainsItsAmplitudesCallFor)
{
    GainFixture f;
    CDlgTlxGainSetting dlg(f.e.project.get());
    dlg.SetInterface(&f.daq);
    dlg.OnInitDialog();
    dlg.TimeEdit()->setText(QStringLiteral("1"));
    dlg.OnAutoAdjust();
    ASSERT_TRUE(dlg.RunManager().IsRunning());
    // The run's start opens the progress form, whose start begins the
    // record; the data adjust the gains and close it.
    bool sawForm = false;
    ASSERT_TRUE(PumpUntil([&] {
        if (CFormProgress* form = CFormProgress::GetInstance()) {
            sawForm = true;
            if (form->StartButton()->isEnabled())
                form->StartButton()->click();
        }
        return !dlg.RunManager().IsRunning();
    }));
    EXPECT_TRUE(sawForm);
    EXPECT_EQ(CFormProgress::GetInstance(), nullptr);
    f.daq.AbortWorkers();

    // Every row ran at gain 0.1 (full scale 10 V); the peak of the
    // simulation's voltage below that, in mV (the samples are read in the
    // sensor's units and scaled back by its sensitivity), gives the step
    // (target 95 %: 950 mV and 95 mV are the bounds).
    const int n = f.daq.GetSampleCount();
    ASSERT_GT(n, 0);
    const CSimRunUp run(f.daq.GetSamplingFrequency(), n, 800.0, 6500.0);
    std::vector<float> x(static_cast<std::size_t>(n));
    for (const GAININFO& row : dlg.Table().Rows()) {
        run.Generate(CSimRunUp::ChannelFor(0, row.nChannel, 16, row.nChannel == 15), x.data(), n, 10.0f);
        double peak = -1.0;
        for (float v : x)
            peak = std::max(peak, std::fabs(static_cast<double>(v) * 1000.0));
        const float expected = peak >= 950.0 ? 0.1f : (peak >= 95.0 ? 1.0f : 10.0f);
        EXPECT_EQ(row.fGain, expected) << "channel " << row.nChannel << " peak " << peak;
        EXPECT_TRUE(row.bAuto);
    }
    // The pulse row's 5 V (5000 mV) keeps the smallest gain.
    ASSERT_TRUE(dlg.Table().Rows().back().bPulse);
    EXPECT_EQ(dlg.Table().Rows().back().fGain, 0.1f);

    // OK puts the gains on the interface and into the experiment project.
    dlg.accept();
    for (const GAININFO& row : dlg.Table().Rows()) {
        EXPECT_EQ(f.daq.GetChannelRange(row.nChannel), row.fGain) << row.nChannel;
        EXPECT_EQ(f.e.project->GetChannelValue(row.nChannel), row.fGain) << row.nChannel;
    }
}

TEST(GainSettingDialog, ATargetLevelOutsideOneToAHundredPercentIsRefused)
{
    GainFixture f;
    CDlgTlxGainSetting dlg(f.e.project.get());
    dlg.SetInterface(&f.daq);
    dlg.OnInitDialog();
    dlg.TimeEdit()->setText(QStringLiteral("1"));
    std::vector<float> before;
    for (const GAININFO& row : dlg.Table().Rows())
        before.push_back(row.fGain);
    for (const char* text : {"-5", "0", "150"}) {
        f.sim.env().ui().Clear();
        dlg.TargetEdit()->setText(QString::fromLatin1(text));
        dlg.OnAutoAdjust();
        EXPECT_FALSE(dlg.RunManager().IsRunning()) << text;
        EXPECT_EQ(f.sim.env().ui().Messages().size(), 1u) << text;
        std::vector<float> after;
        for (const GAININFO& row : dlg.Table().Rows())
            after.push_back(row.fGain);
        EXPECT_EQ(after, before) << text << ": no gain changed";
    }
}
