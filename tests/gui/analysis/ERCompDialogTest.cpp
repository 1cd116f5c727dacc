// The energy-ratio comparison window: one at a time, the choices of both
// modes, the chart's series, axes and title, and the table copied.
#include "gui/analysis/DlgDaqERComp.h"

#include "core/analysis/ERComparisonFixture.h"
#include "platform/Messages.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QRadioButton>
#include <cmath>
#include <gtest/gtest.h>
#include "gui/ui/CustomPlot.h"

using namespace analysis_test;

namespace {

// Opens the comparison window on a small measured project, works it through its radio button,
// combo box and copy command, and checks the chart and the clipboard against worked values. SetUp
// measures Floor and Dash at 1000 and 2000 RPM, with the same Cabin rows for both, and each test
// then gets its window from Open, which returns null when the data cannot be loaded. The window is
// a single instance held outside the fixture, so TearDown destroys it and delivers the deferred
// deletes before the project goes.
class ERCompDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(project.analytical);
        // One row per RPM and one column per band (100, 125 and 160 Hz). The 0.0 at 1000 RPM in
        // the 160 Hz band is there to test a missing target energy.
        const Rows cabin{{1.0, 2.0, 0.0}, {0.5, 1.0, 2.0}};
        project.Measure(QStringLiteral("Floor"), {1000.0, 2000.0}, {{0.01, 0.02, 0.0}, {0.03, 0.01, 0.02}},
                        {1000.0, 2000.0}, cabin);
        project.Measure(QStringLiteral("Dash"), {1000.0, 2000.0}, {{0.1, 0.1, 0.1}, {0.1, 0.1, 0.1}}, {1000.0, 2000.0},
                        cabin);
    }
    void TearDown() override
    {
        CDlgDaqERComp::DestroyInstance();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static QStringList Choices(const CDlgDaqERComp& dlg)
    {
        QStringList items;
        for (int i = 0; i < dlg.ChoiceCombo()->count(); ++i)
            items << dlg.ChoiceCombo()->itemText(i);
        return items;
    }
    testing_support::TestEnvironment env;
    // Declared after env, whose temporary path it is built with.
    ERProject project{env.tempPath()};
};

TEST_F(ERCompDialogTest, OpensOverTheRpmsAndSwitchesToTheBands)
{
    CDlgDaqERComp* dlg = CDlgDaqERComp::Open(project.daq, nullptr);
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(CDlgDaqERComp::GetInstance(), dlg);
    EXPECT_EQ(Choices(*dlg), (QStringList{"1000RPM", "2000RPM"}));
    EXPECT_EQ(dlg->ChoiceCombo()->currentIndex(), 0);
    QCustomPlot* chart = dlg->Chart();
    ASSERT_EQ(chart->graphCount(), 5);
    // One point per band at the first RPM.
    EXPECT_EQ(chart->graph(0)->dataCount(), 3);
    EXPECT_EQ(chart->xAxis->label(), QStringLiteral("Freq [Hz]"));

    // Changing the mode refills the combo box with bands, goes back to its first entry and turns
    // the x axis from frequency to RPM.
    dlg->ByBandRadio()->click();
    EXPECT_EQ(dlg->GetMode(), CDaqERComparison::kByBand);
    EXPECT_EQ(Choices(*dlg), (QStringList{"100Hz", "125Hz", "160Hz"}));
    EXPECT_EQ(dlg->ChoiceCombo()->currentIndex(), 0);
    EXPECT_EQ(dlg->GetComparison().GetChoiceValue(), 100.0);
    EXPECT_EQ(chart->xAxis->label(), QStringLiteral("RPM"));
    // Emitted by hand, because setting the index from code does not raise activated in Qt.
    emit dlg->ChoiceCombo()->activated(1);
    EXPECT_EQ(dlg->GetComparison().GetChoiceValue(), 125.0);
    // One point per RPM in this mode, so the point at index 1 lies at 2000.
    ASSERT_EQ(chart->graph(0)->dataCount(), 2);
    EXPECT_EQ(chart->graph(0)->data()->at(1)->key, 2000.0);
}

TEST_F(ERCompDialogTest, FiveSeriesOnTwoAxesWithTheirLegendsAndColours)
{
    CDlgDaqERComp* dlg = CDlgDaqERComp::Open(project.daq, nullptr);
    ASSERT_NE(dlg, nullptr);
    QCustomPlot* chart = dlg->Chart();
    // Graphs 1 and 2 are energies, and graphs 3 and 4 are their differences from the measured one,
    // so each pair shares its name and colour.
    const char* names[5] = {"This", "Speaker/Tapping", "Model", "Speaker/Tapping", "Model"};
    const QColor colours[5] = {QColor(255, 0, 0), QColor(0, 128, 0), QColor(0, 0, 128), QColor(0, 128, 0),
                               QColor(0, 0, 128)};
    for (int g = 0; g < 5; ++g) {
        EXPECT_EQ(chart->graph(g)->name(), QString::fromLatin1(names[g])) << g;
        EXPECT_EQ(chart->graph(g)->pen().color(), colours[g]) << g;
        EXPECT_EQ(chart->graph(g)->valueAxis(), g < 3 ? chart->yAxis : chart->yAxis2) << g;
    }
    EXPECT_EQ(chart->yAxis->label(), QStringLiteral("Energy [J]"));
    EXPECT_EQ(chart->yAxis2->label(), QStringLiteral("Diff. [dB]"));
    EXPECT_TRUE(chart->yAxis2->visible());
    auto* title = qobject_cast<QCPTextElement*>(chart->plotLayout()->element(0, 0));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Target Energy [Cabin]"));
    // At 1000 RPM: Spk / Exp in the 125 Hz band is 4.8e-4 / (2 / 142355.29).
    const double exp = 2.0 / 142355.29;
    // The ratio is about 34.17, which gives about 15.34 dB.
    EXPECT_NEAR(chart->graph(3)->data()->at(1)->value, 10.0 * std::log10(4.8e-4 / exp), 1e-9);
    // The 160 Hz band has no measured target energy: no difference point.
    EXPECT_TRUE(std::isnan(chart->graph(3)->data()->at(2)->value));
}

TEST_F(ERCompDialogTest, EditCopyPutsTheTableOnTheClipboard)
{
    CDlgDaqERComp* dlg = CDlgDaqERComp::Open(project.daq, nullptr);
    ASSERT_NE(dlg, nullptr);
    // Emptied first, so text left from before cannot pass for the copy.
    QGuiApplication::clipboard()->clear();
    SendMessage(dlg, Msg::Command, Cmd::EditCopy, 0);
    // Only the three energies are copied, one row per band, without the dB differences. The 125 Hz
    // row shows 2 / 142355.29 as 1.40494e-05, and the band without target energy is written as
    // zeros.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("Target Energy [Cabin]\tRPM: 1000\n"
                             "Freq.[Hz]\tby Exp\tby Speaker/Tapping ER\tby Model ER\n"
                             "100\t3.51234e-06\t0.0001\t2e-05\n"
                             "125\t1.40494e-05\t0.00048\t0.00016\n"
                             "160\t0\t0\t0\n"));
}

TEST_F(ERCompDialogTest, OneWindowAtATimeAndNoneWhenTheDataDoNotLoad)
{
    CDlgDaqERComp* first = CDlgDaqERComp::Open(project.daq, nullptr);
    ASSERT_NE(first, nullptr);
    // CreateInstance refuses while a window exists, whereas Open replaces it. The first pointer
    // must not be used after the next Open.
    EXPECT_EQ(CDlgDaqERComp::CreateInstance(nullptr), nullptr);
    CDlgDaqERComp* second = CDlgDaqERComp::Open(project.daq, nullptr); // replaces the first
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(CDlgDaqERComp::GetInstance(), second);

    project.root.SetTargetSubsystem(QStringLiteral("Roof"));
    // Drops earlier messages, so the comparison below sees only what this Open reports.
    env.ui().Clear();
    EXPECT_EQ(CDlgDaqERComp::Open(project.daq, nullptr), nullptr);
    // The failed Open has also removed the second window; the old one does not stay on show.
    EXPECT_EQ(CDlgDaqERComp::GetInstance(), nullptr);
    EXPECT_EQ(env.ui().Messages(), std::vector<QString>{QStringLiteral("There are no measured data of \"Roof\".")});

    project.root.SetTargetSubsystem(QStringLiteral("Cabin"));
    CDlgDaqERComp* third = CDlgDaqERComp::Open(project.daq, nullptr);
    ASSERT_NE(third, nullptr);
    // Closing the window itself must clear the instance too, not only DestroyInstance.
    third->close();
    EXPECT_EQ(CDlgDaqERComp::GetInstance(), nullptr);
}

} // namespace
