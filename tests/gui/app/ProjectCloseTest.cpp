// Closing the project closes every window that shows its data: result
// views, the waterfall, the model and sensor windows, the power
// contribution and comparison windows, picture windows and the experiment
// windows; and a window whose element goes on its own closes with it.
#include "CommandTestSupport.h"

#include "core/acquisition/AcqTestSupport.h"
#include "core/acquisition/MultiTLXInterface.h"
#include "core/analysis/AnalysisProject.h"
#include "core/measurement/DaqExpGroups.h"
#include "core/measurement/DaqProject.h"
#include "core/model/ModelProject.h"
#include "core/modeldb/ModelData.h"
#include "core/office/PictureElement.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "core/results/ZuRpmFunc.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "gui/app/Features.h"
#include "gui/app/MainFrame.h"
#include "gui/experiment/DlgExpDataComp.h"
#include "gui/experiment/DlgExpProperty2.h"
#include "gui/views/DlgCavPcView.h"
#include "gui/views/DlgCompSplBySingleIP.h"
#include "gui/views/DlgPicture.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <gtest/gtest.h>

using namespace app_testing;

namespace {

class ProjectClose : public DemoProjectTest {
protected:
    QMdiArea* Area() const { return app.GetMainFrame()->MdiArea(); }
    QWidget* Frame() const { return app.GetMainFrame(); }
    // Windows deleted later go now.
    static void Settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST_F(ProjectClose, ClosesEveryWindowThatShowsItsData)
{
    // The experiment property window asks for a ready acquisition system:
    // a simulated unit, connected when the dialog asks.
    acq_test::SimFixture sim({16}, false);
    ASSERT_EQ(CDAQ::GetMultiInterface()->AddUnit(), 1);
    ScopedDialogRunner yes([](QDialog&) { return static_cast<int>(QDialog::Accepted); });
    std::vector<std::pair<const char*, QPointer<QObject>>> windows;
    auto keep = [&](const char* what, QObject* window) {
        EXPECT_NE(window, nullptr) << what << " opens";
        windows.emplace_back(what, window);
    };
    auto* function = FirstOf<CZuRpmFunc>(rpm);
    auto* cavity = FirstOf<CZuRpmPcFunc>(rpm);
    auto* group = FirstOf<CVARNOExp>(daq);
    CModelProject* model = root->GetModelProject();
    ASSERT_TRUE(function && cavity && group && model);

    keep("result view", app.OpenDataView(function, Frame()));
    keep("waterfall", app.OpenWaterfall(daq, 0, Frame()));
    keep("model window", app.OpenModelView(model->GetModelData(TRUE), Frame()));
    keep("sensor window", app.OpenSensorView(root->GetSensorProject(), Frame()));
    keep("acquisition window", app.NewDAQSystemDocument(FALSE));
    feature::ShowCavityPowerContribution(cavity, Frame());
    keep("power contribution window", CDlgCavPcView::Find(cavity));
    keep("single-input comparison", CDlgCompSplBySingleIP::CreateInstance(rpm, Frame()));
    feature::OpenExpDataComparison(group, Frame());
    keep("experiment data comparison", CDlgExpDataComp::FindInstance(Frame()));
    feature::OpenExperimentProperties(daq, Frame());
    keep("experiment property window", CDlgExpProperty2::GetInstance(Frame()));
    auto* picture = new CPictureElement(QStringLiteral("Front"), daq, 91);
    daq->AddChild(picture);
    picture->ShowPicture();
    keep("picture window", CDlgPicture::WindowOf(picture));
    ASSERT_FALSE(Area()->subWindowList().isEmpty());

    CloseWithoutSaving(app);
    Settle();
    for (const auto& [what, window] : windows)
        EXPECT_TRUE(window.isNull()) << what << " stays open";
    EXPECT_TRUE(Area()->subWindowList().isEmpty());
    CDAQ::Release();
}

TEST_F(ProjectClose, AWindowClosesWithItsElementAndTheOthersStay)
{
    auto* function = FirstOf<CZuRpmFunc>(rpm);
    ASSERT_NE(function, nullptr);
    QPointer<QObject> result = app.OpenDataView(function, Frame());
    QPointer<QObject> waterfall = app.OpenWaterfall(daq, 0, Frame());
    ASSERT_TRUE(result && waterfall);

    // The analysis project taken out: its result's window goes, the
    // waterfall of the DAQ project stays.
    doc->RemoveProject(rpm);
    Settle();
    EXPECT_TRUE(result.isNull());
    EXPECT_FALSE(waterfall.isNull());
}

} // namespace
