// Measurement roads walked from the demo project: an experiment group opened
// from the project tree, and leaving the program with a single window open.
#include "CommandTestSupport.h"

#include "core/acquisition/AcqTestSupport.h"
#include "core/acquisition/MultiTLXInterface.h"
#include "core/experiment/ExpDoc.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/ExpData.h"
#include "gui/acquisition/FormProgress.h"
#include "gui/experiment/ExpFrame.h"
#include "gui/experiment/ExpTreeView.h"
#include "gui/experiment/ExpViews.h"
#include "gui/measurement/DataCheckDialogs.h"
#include "gui/ui/ToolBarEx.h"

#include "core/elements/MTreeCtrl.h"
#include "core/measurement/DaqExpGroups.h"
#include "core/measurement/DaqProject.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "gui/acquisition/AcqLiveWindows.h"
#include "gui/app/CommandIds.h"
#include "gui/app/Features.h"
#include "gui/experiment/DlgDaqDataManagement.h"
#include "gui/planning/DlgWizHALVMenu.h"
#include "gui/app/MainFrame.h"
#include "gui/ui/DlgSelectSubsystem.h"
#include "platform/Messages.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

using namespace app_testing;

namespace {

// The demo opened with a stand-in for the RPM function windows.
class DemoWithVrnStandIn : public DemoProjectTest {
protected:
    void BeforeOpening() override
    {
        app.GetMainFrame()->MdiArea()->setViewMode(QMdiArea::SubWindowView);
        vrn = AddStandIn(app, 107, QStringLiteral("VrnDataView"));
    }
    StandInTemplate* vrn = nullptr;
};

TEST_F(DemoWithVrnStandIn, OpeningAnExperimentGroupOffersItsSubsystemsWithTheFirstChosen)
{
    auto* group = FirstOf<CVARNOExp>(daq);
    ASSERT_NE(group, nullptr);

    // The double-click's command on the selected group.
    QStringList offered;
    QString shown;
    bool okEnabled = false;
    {
        const CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& dialog) {
            auto* picker = dynamic_cast<CDlgSelectSubsystem*>(&dialog);
            if (!picker)
                return int(QDialog::Rejected);
            for (int i = 0; i < picker->List()->count(); ++i)
                offered << picker->List()->itemText(i);
            shown = picker->List()->currentText();
            okEnabled = picker->OkButton()->isEnabled();
            return int(QDialog::Accepted);
        });
        SelectIn(app, daq, {group});
        app.ExecuteCommand(Cmd::OpenSelection);
    }
    // The second (target) subsystem, then the first; the first entry stands
    // chosen so that OK takes it at once.
    EXPECT_EQ(offered, (QStringList{group->GetSecondSubsystemName(), group->GetFirstSubsystemName()}));
    EXPECT_EQ(shown, group->GetSecondSubsystemName());
    EXPECT_TRUE(okEnabled);
    // OK shows the target averaged over the DAQ project.
    ASSERT_EQ(vrn->requests.size(), 1u);
    EXPECT_NE(vrn->requests[0].element, nullptr);
}

// A measurement with the demo DAQ project's own settings, on the simulated
// unit: the cabin's microphones sit on the unit's sound channels, so their
// time signal is not cut at the default range; and "Spectrum" of a cabin
// point clicked in the experiment tree draws narrow-band lines up to half
// the rate the unit sampled at.
TEST(MeasurementRoads, ARecordingWithTheDefaultsKeepsTheCabinSignalInsideTheRangeAndDrawsItsSpectrum)
{
    acq_test::SimFixture sim({16}, false);
    const CScopedHook services = NoStartupServices();
    CVARNOApp app;
    ASSERT_TRUE(app.InitInstance(QStringList()));
    app.GetMainFrame()->MdiArea()->setViewMode(QMdiArea::SubWindowView);
    // On screen, so that the tree's rows have their places for the click.
    app.GetMainFrame()->show();
    // A demo of its own: the shared one keeps what other tests recorded
    // and set on it.
    const QString demoFile = MakeQuietDemo(sim.env().tempPath());
    ASSERT_FALSE(demoFile.isEmpty());
    CVARNODoc* doc = app.OpenDocumentFile(demoFile);
    ASSERT_NE(doc, nullptr);
    CDaqProject* daq = doc->GetProject()->GetDaqProject(0);
    ASSERT_NE(daq, nullptr);
    ASSERT_EQ(CDAQ::GetMultiInterface()->AddUnit(), 1);
    const CScopedHook yes = InstallHook(SetDialogRunner, [](QDialog&) { return static_cast<int>(QDialog::Accepted); });
    CExpFrame* frame = OpenNewMeasurement(app, daq);
    ASSERT_NE(frame, nullptr);
    CExpDoc* expDoc = frame->GetDocument();
    app.ExecuteCommand(Cmd::FwdTree1098);
    ASSERT_TRUE(acq_test::PumpUntil([] { return CFormProgress::GetInstance() != nullptr; }));
    CFormProgress* form = CFormProgress::GetInstance();
    sim.clock().Advance(30000);
    ASSERT_TRUE(acq_test::PumpUntil([form] { return form->StartButton()->isEnabled(); }));
    form->StartButton()->click();
    sim.clock().SetAutoAdvance(true);
    ASSERT_TRUE(acq_test::PumpUntil([] { return CDlgDaqDataCheck::GetInstance() != nullptr; }, 120000));
    CDAQ::GetMultiInterface()->AbortWorkers();

    CExpProject* p = expDoc->GetProject();
    const QString cabin = doc->GetProject()->GetTargetSubsystem();
    CMElement* holder = p->FindExcitation(cabin);
    ASSERT_NE(holder, nullptr);
    ASSERT_GT(holder->GetChildCount(), 0);
    auto* datum = dynamic_cast<CExpData*>(holder->GetChild(0)->GetChild(0));
    ASSERT_NE(datum, nullptr);
    // The time signal stays inside the range: no run of equal extreme samples.
    const auto& x = datum->Samples();
    ASSERT_FALSE(x.empty());
    float peak = 0.0f;
    for (float v : x)
        peak = std::max(peak, std::fabs(v));
    int atPeak = 0;
    for (float v : x)
        atPeak += std::fabs(v) == peak ? 1 : 0;
    EXPECT_LT(atPeak, 10) << "clipped at " << peak;

    // The user clicks the cabin point in the experiment tree, then the
    // "Spectrum" button.
    CExpTreeView* tree = frame->TreeView();
    const QModelIndex row = tree->Model()->IndexOf(datum);
    ASSERT_TRUE(row.isValid());
    for (QModelIndex up = row.parent(); up.isValid(); up = up.parent())
        tree->expand(up);
    tree->scrollTo(row);
    const QRect place = tree->visualRect(row);
    ASSERT_FALSE(place.isEmpty());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, place.center());
    ASSERT_EQ(tree->GetCurrentElement(), datum);
    QAction* spectrum = nullptr;
    for (QAction* a : frame->ToolBar2()->actions())
        if (CToolBarEx::CommandId(a) == ExpFrameCmd::ChannelSpectrum)
            spectrum = a;
    ASSERT_NE(spectrum, nullptr);
    ASSERT_TRUE(frame->UpdateCommand(ExpFrameCmd::ChannelSpectrum).m_enabled);
    spectrum->trigger();
    EXPECT_EQ(frame->GetChannelDisplay(), 2);

    auto* dataView = qobject_cast<CExpDataView*>(frame->DataView());
    ASSERT_NE(dataView, nullptr);
    EXPECT_EQ(dataView->GetCurrentElement(), datum);
    // The spectrum is taken at the first RPM of the choice.
    ASSERT_GT(frame->RpmCombo()->count(), 0);
    EXPECT_GT(dataView->GetCurrentRpm(), 0.0);
    const std::optional<CExpChart>& chart = dataView->GetShownChart();
    ASSERT_TRUE(chart.has_value());
    EXPECT_TRUE(chart->title.endsWith(QStringLiteral(" (Freq. Domain)"))) << chart->title.toStdString();
    // The demo asks for 12800 Hz, the unit's lowest rate, so
    // the lines reach 6400 Hz (less one line) and the frequency axis ends
    // at the decade above, 10 kHz.
    constexpr double kUnitRate = 12800.0;
    const int lines = chart->series.GetCount();
    ASSERT_GT(lines, 100);
    const double spacing = chart->series.x[0];
    EXPECT_NEAR(chart->series.x.back(), kUnitRate / 2.0 - spacing, 1e-6 * kUnitRate);
    EXPECT_NEAR(spacing * (lines + 1), kUnitRate / 2.0, 1e-6 * kUnitRate);
    EXPECT_DOUBLE_EQ(chart->x.to, 10000.0);
    int drawn = 0;
    for (double v : chart->series.y)
        drawn += v > 0.0 ? 1 : 0;
    EXPECT_GT(drawn, lines / 2);
    EXPECT_LE(chart->y.from, chart->y.to / 10.0);
    ASSERT_NE(dataView->Chart(), nullptr);
    CDlgDaqDataCheck::DestroyInstance();
    CloseWithoutSaving(app);
    CDAQ::Release();
}

// The visible top-level windows.
int VisibleWindows()
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            ++n;
    return n;
}

TEST(MeasurementRoads, LeavingWithASingleWindowOpenClosesEveryWindow)
{
    struct Case {
        const char* name;
        std::function<QWidget*(CVARNOApp&, CVARNOExp*)> open;
        std::function<bool()> gone;
    };
    const std::vector<Case> cases = {
        {"pre-processing wizard",
         [](CVARNOApp&, CVARNOExp*) -> QWidget* {
             CDlgWizHALVMenu* menu = CDlgWizHALVMenu::CreateInstance();
             menu->show();
             return menu;
         },
         [] { return CDlgWizHALVMenu::GetInstance() == nullptr; }},
        {"acceleration diagnosis",
         [](CVARNOApp& app, CVARNOExp*) -> QWidget* {
             CDlgAccelRpm* w = CDlgAccelRpm::CreateInstance(app.GetMainFrame());
             w->show();
             return w;
         },
         [] { return CDlgAccelRpm::GetInstance() == nullptr; }},
        {"data management",
         [](CVARNOApp& app, CVARNOExp* group) -> QWidget* { return CDlgDaqDataManagement::Open(group, app.GetMainFrame()); },
         [] { return CDlgDaqDataManagement::GetInstance() == nullptr; }},
        {"a window of its own",
         [](CVARNOApp&, CVARNOExp*) -> QWidget* {
             auto* w = new QDialog;
             w->show();
             return w;
         },
         [] { return true; }},
    };
    for (const Case& c : cases) {
        testing_support::TestEnvironment env;
        const CScopedHook services = NoStartupServices();
        CVARNOApp app;
        ASSERT_TRUE(app.InitInstance(QStringList()));
        app.GetMainFrame()->show();
        CVARNODoc* doc = app.OpenDocumentFile(DemoProjectFile());
        ASSERT_NE(doc, nullptr);
        auto* group = FirstOf<CVARNOExp>(doc->GetProject()->GetDaqProject(0));
        ASSERT_NE(group, nullptr);
        QWidget* window = c.open(app, group);
        ASSERT_NE(window, nullptr) << c.name;
        ASSERT_TRUE(window->isVisible()) << c.name;
        doc->SetModifiedFlag(FALSE);
        // File > Exit closes the frame; nothing may stay on screen to keep
        // the program running.
        EXPECT_TRUE(app.GetMainFrame()->close()) << c.name;
        QCoreApplication::processEvents();
        EXPECT_TRUE(c.gone()) << c.name;
        EXPECT_EQ(VisibleWindows(), 0) << c.name;
        // The one window nobody destroys (the others are gone by now).
        if (std::string(c.name) == "a window of its own")
            delete window;
    }
}

// The pre-processing wizard's menu opened by the main frame stays in front
// of the main window: it is a window of the main window (transient for it),
// not a window of its own that the main window covers after a message box.
TEST(MeasurementRoads, ThePreprocessingWizardIsAWindowOfTheMainWindow)
{
    testing_support::TestEnvironment env;
    const CScopedHook services = NoStartupServices();
    CVARNOApp app;
    ASSERT_TRUE(app.InitInstance(QStringList()));
    CMainFrame* frame = app.GetMainFrame();
    frame->show();
    feature::OpenPreprocessingWizard(nullptr, frame);
    CDlgWizHALVMenu* menu = CDlgWizHALVMenu::GetInstance();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    ASSERT_NE(menu->windowHandle(), nullptr);
    ASSERT_NE(frame->windowHandle(), nullptr);
    EXPECT_EQ(menu->windowHandle()->transientParent(), frame->windowHandle());
    EXPECT_EQ(menu->parentWidget(), nullptr) << "no child of the frame's widgets";

    // Opened again (the command once more): the same menu, still in front.
    feature::OpenPreprocessingWizard(nullptr, frame);
    EXPECT_EQ(CDlgWizHALVMenu::GetInstance(), menu);
    EXPECT_EQ(menu->windowHandle()->transientParent(), frame->windowHandle());
    CDlgWizHALVMenu::DestroyInstance();
}

} // namespace
