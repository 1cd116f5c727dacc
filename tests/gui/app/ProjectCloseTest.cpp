// Closing the project closes every window that shows its data: result
// views, the waterfall, the model and sensor windows, the power
// contribution and comparison windows, picture windows, the experiment
// windows, the calculation dialogs, the plan windows and the pre-processing
// wizard; and a window whose element goes on its own closes with it.
#include "CommandTestSupport.h"

#include "core/acquisition/AcqTestSupport.h"
#include "core/acquisition/MultiTLXInterface.h"
#include "core/analysis/AnalysisProject.h"
#include "platform/CoreStatus.h"
#include "core/elements/ElementKinds.h"
#include "core/experiment/ExpDoc.h"
#include "core/measurement/DaqExpGroups.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqFile.h"
#include "core/measurement/DaqProject.h"
#include "core/model/ModelProject.h"
#include "core/modeldb/ModelData.h"
#include "core/office/PictureElement.h"
#include "core/planning/ExtUFDaqProject.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "core/results/ZuRpmFunc.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "gui/app/Features.h"
#include "gui/app/MainFrame.h"
#include "gui/analysis/CalcDialogs.h"
#include "gui/analysis/DlgDaqERComp.h"
#include "gui/app/CommandIds.h"
#include "gui/experiment/DlgDaqDataManagement.h"
#include "gui/experiment/DlgExpDataComp.h"
#include "gui/experiment/ExpFrame.h"
#include "gui/experiment/DlgExpProperty2.h"
#include "gui/planning/DlgExpPlanCableMap.h"
#include "gui/planning/DlgExpPlanList.h"
#include "gui/planning/DlgExpPlanMap.h"
#include "gui/planning/DlgWizHALVMenu.h"
#include "gui/planning/PlanDialogs.h"
#include "gui/planning/PreprocessingSteps.h"
#include "gui/views/DlgCavPcView.h"
#include "gui/views/DlgCompSplBySingleIP.h"
#include "gui/views/DlgPicture.h"

#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

using namespace app_testing;

namespace {

class ProjectClose : public DemoProjectTest {
protected:
    QMdiArea* Area() const { return app.GetMainFrame()->MdiArea(); }
    QWidget* Frame() const { return app.GetMainFrame(); }
    // Windows deleted later go now.
    static void Settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    CExtUFDaqProject* External() const
    {
        for (int i = 0; i < root->GetProjectCount(); ++i)
            if (auto* p = dynamic_cast<CExtUFDaqProject*>(root->GetProjectAt(i)))
                return p;
        return nullptr;
    }
    // The pre-processing wizard of the external DAQ project, opened the
    // user's way (1231 on its tab).
    CDlgWizHALVMenu* OpenWizard()
    {
        CExtUFDaqProject* external = External();
        if (!external)
            return nullptr;
        SelectIn(app, external);
        app.ExecuteCommand(Cmd::PreprocessingWizard);
        return CDlgWizHALVMenu::GetInstance();
    }
    // The first element of a kind under the element.
    static CMElement* FirstOfKind(CMElement* element, int kind)
    {
        if (!element || element->GetKind() == kind)
            return element;
        for (int i = 0; i < element->GetChildCount(); ++i)
            if (CMElement* e = FirstOfKind(element->GetChild(i), kind))
                return e;
        return nullptr;
    }
};

TEST_F(ProjectClose, ClosesEveryWindowThatShowsItsData)
{
    // The experiment property window asks for a ready acquisition system:
    // a simulated unit, connected when the dialog asks.
    acq_test::SimFixture sim({16}, false);
    ASSERT_EQ(CDAQ::GetMultiInterface()->AddUnit(), 1);
    const CScopedHook yes = InstallHook(SetDialogRunner, [](QDialog&) { return static_cast<int>(QDialog::Accepted); });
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
    daq->AddElement(daq, picture);
    picture->ShowPicture();
    keep("picture window", CDlgPicture::WindowOf(picture));
    SelectIn(app, daq, {group});
    app.ExecuteCommand(Cmd::DataManagement);
    keep("data management", CDlgDaqDataManagement::GetInstance());
    SelectIn(app, daq);
    app.ExecuteCommand(Cmd::EnergyRatioComparison);
    keep("energy-ratio comparison", CDlgDaqERComp::GetInstance());
    app.ExecuteCommand(Cmd::SourceTargetDefinition);
    keep("source and target definition", CDlgSrcTrgDefinition::Get());
    CMElement* level = FirstOfKind(rpm, ElementKind::VibrationLevel);
    ASSERT_NE(level, nullptr);
    SelectIn(app, rpm, {level});
    app.ExecuteCommand(Cmd::ResultSelection);
    keep("result selection", CDlgSelectResult::Get());
    app.ExecuteCommand(Cmd::ExpPlanList);
    keep("experiment plan list", CDlgExpPlanList::Instance());
    keep("experiment plan map", CDlgExpPlanMap::ShowExpPlanMap(root, Frame()));
    keep("cable map", CDlgExpPlanCableMap::ShowCableMap(root, {0}, Frame()));
    // The pre-processing wizard and the plan windows its steps open.
    keep("pre-processing wizard", OpenWizard());
    CExtUFDaqProject* external = External();
    keep("plan editor", OpenPlanEditor(external, Frame()));
    keep("holding plan", OpenHoldingPlan(external, Frame()));
    keep("plan list of the external project", OpenPlanListDialog(external, Frame()));
    ASSERT_FALSE(Area()->subWindowList().isEmpty());

    CloseWithoutSaving(app);
    Settle();
    for (const auto& [what, window] : windows)
        EXPECT_TRUE(window.isNull()) << what << " stays open";
    EXPECT_TRUE(Area()->subWindowList().isEmpty());
    CDAQ::Release();
}

// The wizard goes when its project closes or another opens, also while
// one of its steps runs; the next 1231 makes a menu for the project open
// then.
TEST_F(ProjectClose, ThePreprocessingWizardGoesWithItsProject)
{
    QPointer<CDlgWizHALVMenu> menu = OpenWizard();
    ASSERT_FALSE(menu.isNull());
    ASSERT_TRUE(menu->isVisible());
    doc->SetModifiedFlag(FALSE);
    const QString other = WriteProjectFile(env.tempPath(), QStringLiteral("Other"));
    ASSERT_FALSE(other.isEmpty());
    ASSERT_NE(app.OpenDocumentFile(other), nullptr);
    Settle();
    EXPECT_TRUE(menu.isNull()) << "the wizard stays over another project";
    EXPECT_EQ(CDlgWizHALVMenu::GetInstance(), nullptr);

    // Back to the demo; the project closes while step 1 runs: the step
    // ends, and the menu goes once the step has returned.
    CloseWithoutSaving(app);
    doc = app.OpenDocumentFile(DemoProjectFile());
    ASSERT_NE(doc, nullptr);
    root = doc->GetProject();
    menu = OpenWizard();
    ASSERT_FALSE(menu.isNull());
    int steps = 0;
    bool stepEnded = false;
    {
        const CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& d) {
            if (!dynamic_cast<CDlgWizStep*>(&d))
                return int(QDialog::Rejected);
            ++steps;
            QTimer::singleShot(0, &d, [&] { CloseWithoutSaving(app); });
            // Only a step that the closing left open is answered.
            QTimer::singleShot(0, &d, [&d] {
                if (d.isVisible())
                    d.done(QDialog::Accepted);
            });
            const int answer = d.exec();
            stepEnded = answer == QDialog::Rejected;
            return answer;
        });
        menu->RunStep(WizardIds::SensorConfigStep);
    }
    EXPECT_EQ(steps, 1);
    EXPECT_TRUE(stepEnded) << "the step was ended by the closing";
    EXPECT_EQ(app.GetProjectDocument(), nullptr);
    EXPECT_EQ(CDlgWizHALVMenu::GetInstance(), nullptr);
    Settle();
    EXPECT_TRUE(menu.isNull());
    // TearDown closes nothing: the demo is opened again for it.
    doc = app.OpenDocumentFile(DemoProjectFile());
    ASSERT_NE(doc, nullptr);
    root = doc->GetProject();
    QPointer<CDlgWizHALVMenu> next = OpenWizard();
    ASSERT_FALSE(next.isNull());
    EXPECT_EQ(next->GetProject(), External());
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

TEST_F(ProjectClose, RemovingADaqProjectClosesTheWindowsOfItsDataAndTheOthersStay)
{
    auto* experiment = FirstOf<CDAQExperiment>(daq);
    ASSERT_NE(experiment, nullptr);
    auto* group = dynamic_cast<CVARNOExp*>(experiment->GetOwner());
    ASSERT_NE(group, nullptr);
    ASSERT_TRUE(CDAQIO::DAQFileExists(experiment));

    // The stored experiment in its window, the data management of its
    // group (1091) and the energy-ratio comparison of the project (1082),
    // each opened the user's way.
    CoreStatus opened;
    ASSERT_NE(daq->OpenExperimentDocument(experiment, opened), nullptr);
    QPointer<CExpFrame> window = qobject_cast<CExpFrame*>(Area()->activeSubWindow());
    ASSERT_FALSE(window.isNull());
    ASSERT_EQ(window->GetDocument()->GetProject()->GetDaqProject(), daq);
    SelectIn(app, daq, {group});
    app.ExecuteCommand(Cmd::DataManagement);
    QPointer<CDlgDaqDataManagement> management = CDlgDaqDataManagement::GetInstance();
    ASSERT_FALSE(management.isNull());
    SelectIn(app, daq);
    app.ExecuteCommand(Cmd::EnergyRatioComparison);
    QPointer<CDlgDaqERComp> comparison = CDlgDaqERComp::GetInstance();
    ASSERT_FALSE(comparison.isNull());
    // Windows of other data: a result of the RPM analysis and a new
    // measurement window that holds no data yet.
    QPointer<QObject> result = app.OpenDataView(FirstOf<CZuRpmFunc>(rpm), Frame());
    QPointer<QMdiSubWindow> empty = app.NewDAQSystemDocument(FALSE);
    ASSERT_FALSE(result.isNull());
    ASSERT_FALSE(empty.isNull());

    const int projects = root->GetProjectCount();
    SelectIn(app, daq);
    env.ui().QueueAnswer(IDYES);
    app.ExecuteCommand(Cmd::RemoveProject);
    ASSERT_EQ(root->GetProjectCount(), projects - 1);
    // Gone at once, before anything else can reach them.
    EXPECT_TRUE(window.isNull());
    EXPECT_FALSE(Area()->subWindowList().contains(window.data()));
    Settle();
    EXPECT_TRUE(management.isNull());
    EXPECT_EQ(CDlgDaqDataManagement::GetInstance(), nullptr);
    EXPECT_TRUE(comparison.isNull());
    EXPECT_EQ(CDlgDaqERComp::GetInstance(), nullptr);
    EXPECT_FALSE(result.isNull());
    EXPECT_FALSE(empty.isNull());
}

TEST_F(ProjectClose, AnExperimentWindowClosesWhenItsExperimentIsDeleted)
{
    auto* experiment = FirstOf<CDAQExperiment>(daq);
    ASSERT_NE(experiment, nullptr);
    auto* group = dynamic_cast<CVARNOExp*>(experiment->GetOwner());
    ASSERT_NE(group, nullptr);
    CoreStatus opened;
    ASSERT_NE(daq->OpenExperimentDocument(experiment, opened), nullptr);
    QPointer<CExpFrame> window = qobject_cast<CExpFrame*>(Area()->activeSubWindow());
    ASSERT_FALSE(window.isNull());

    // The data management deletes the experiments whose data file is gone.
    // The demo's file comes back whatever happens: later tests read it.
    struct PutBack {
        QString file;
        ~PutBack() { QFile::rename(file + QStringLiteral(".away"), file); }
    } putBack{CDAQIO::GetDAQFilePath(experiment)};
    const QString& file = putBack.file;
    ASSERT_TRUE(QFile::rename(file, file + QStringLiteral(".away")));
    SelectIn(app, daq, {group});
    app.ExecuteCommand(Cmd::DataManagement);
    CDlgDaqDataManagement* management = CDlgDaqDataManagement::GetInstance();
    ASSERT_NE(management, nullptr);
    const int before = group->GetChildCount();
    env.ui().QueueAnswer(IDOK);
    management->OnDelete();
    EXPECT_EQ(group->GetChildCount(), before - 1);
    EXPECT_TRUE(window.isNull());
    // The dialog stays: its group is still there.
    EXPECT_EQ(CDlgDaqDataManagement::GetInstance(), management);
}

} // namespace
