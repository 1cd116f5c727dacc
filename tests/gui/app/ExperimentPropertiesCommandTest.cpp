// Command 1110 (and its forwarder 1213) opens the experiment property list
// for the DAQ project of the active tab, one per main window.
#include "CommandTestSupport.h"

#include "core/measurement/DaqProject.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "gui/acquisition/AcqWindows.h"
#include "gui/app/CommandIds.h"
#include "gui/app/MainFrame.h"
#include "gui/experiment/DlgExpProperty2.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace app_testing;

namespace {

class ExperimentPropertiesCommand : public DemoProjectTest {
protected:
    // No acquisition unit answers: the dialog opens with its controls off.
    void BeforeOpening() override { m_ready = InstallHook(SetAcqReadyCheck, [](int, int) { return FALSE; }); }
    void SetUp() override
    {
        DemoProjectTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        SelectIn(app, daq);
    }
    void TearDown() override
    {
        CDlgExpProperty2::DestroyInstance(app.GetMainFrame());
        m_ready.Restore();
        DemoProjectTest::TearDown();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private:
    CScopedHook m_ready;
};

TEST_F(ExperimentPropertiesCommand, OpensOneListForTheActiveDaqProject)
{
    for (UINT command : {Cmd::ExperimentProperties, Cmd::FwdExperimentProperties}) {
        ASSERT_TRUE(app.FrameCommandEnabled(Cmd::ExperimentProperties));
        app.ExecuteCommand(command);
        CDlgExpProperty2* dlg = CDlgExpProperty2::GetInstance(app.GetMainFrame());
        ASSERT_NE(dlg, nullptr) << command;
        EXPECT_EQ(dlg->GetTarget().m_pProject, daq);
        EXPECT_EQ(dlg->GetTarget().m_nKind, 0);
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Experiment Properties")) << "titled as the command";
        EXPECT_EQ(dlg->parentWidget(), app.GetMainFrame());
        // Again: the open one stays the only one.
        app.ExecuteCommand(command);
        EXPECT_EQ(CDlgExpProperty2::GetInstance(app.GetMainFrame()), dlg);
        dlg->OnCancel();
        EXPECT_EQ(CDlgExpProperty2::GetInstance(app.GetMainFrame()), nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
