// Every kind of project made from the demo as the run command opens it,
// each through its own menu item: a DAQ project of the acquisition system
// and an external DAQ project of universal files (Measurement, New DAQ
// Project), an analysis of a DAQ project and an analysis of external data
// (Analysis, New Analysis Project).
#include "CommandTestSupport.h"

#include "core/analysis/AnalysisProject.h"
#include "core/measurement/DaqProject.h"
#include "core/planning/ExtUFDaqProject.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "gui/acquisition/AcqSettingsDialogs.h"
#include "gui/acquisition/AcqWindows.h"
#include "gui/analysis/CalcDialogs.h"
#include "gui/app/CommandIds.h"
#include "gui/app/MainFrame.h"
#include "gui/planning/DlgWizHALVMenu.h"
#include "gui/planning/UFImportDialogs.h"
#include "gui/project/ProjectDialogs.h"
#include "gui/ui/PropertySheet.h"
#include "platform/Settings.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <optional>

using namespace app_testing;

namespace {

// The demo started as the run command starts it, on settings of its own
// (userSetting: the multiple-DAQ-projects switch as the user set it, or
// none).
class DemoProjectKinds : public ::testing::Test {
protected:
    void Start(std::optional<int> userSetting = std::nullopt)
    {
        const QString demo = DemoProjectFile();
        ASSERT_FALSE(demo.isEmpty());
        if (userSetting)
            WriteOptionInt(FrameIds::OptSecondDaqProject, *userSetting);
        // The demo folder holds "Demo/Demo.vrn": it opens as made.
        app.SetDemoFolder(QFileInfo(QFileInfo(demo).absolutePath()).absolutePath());
        ASSERT_TRUE(app.InitInstance({QStringLiteral("/Demo")}));
        ASSERT_NE(app.GetProjectDocument(), nullptr);
        ASSERT_EQ(app.GetProjectDocument()->GetPathName(), demo);
        root = app.GetRootProject();
        ASSERT_NE(root->GetDaqProject(0), nullptr);
        ASSERT_NE(root->GetDaqProject(1), nullptr) << "the demo holds a DAQ project and an external one";
    }
    void TearDown() override
    {
        CDlgSelectCalcSubsystem::Close();
        if (CDlgWizHALVMenu* menu = CDlgWizHALVMenu::GetInstance())
            menu->close();
        CloseWithoutSaving(app);
    }
    // The project the command added to the root, null when none or another count.
    CMElement* Added(UINT command)
    {
        const int before = root->GetProjectCount();
        app.ExecuteCommand(command);
        return root->GetProjectCount() == before + 1 ? root->GetProjectAt(before) : nullptr;
    }

    testing_support::TestEnvironment env;
    CScopedHook services = NoStartupServices();
    CVARNOApp app;
    CVARNOProject* root = nullptr;
};

TEST_F(DemoProjectKinds, EachKindIsMadeThroughItsMenuItem)
{
    Start();
    // Acquisition is ready (the connection dialogs have tests of their own).
    const CScopedHook ready = InstallHook(SetAcqReadyCheck, [](int, int) { return TRUE; });
    int system = 0;
    bool externalData = false;
    const CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& d) {
        if (auto* choice = dynamic_cast<CDlgSelectDAQSystem*>(&d)) {
            choice->SetChoice(system);
            return int(QDialog::Accepted);
        }
        if (auto* select = dynamic_cast<CDlgSelectDaqProject*>(&d)) {
            select->OnInitDialog();
            // The last entry is the external data.
            select->Combo()->setCurrentIndex(externalData ? select->Combo()->count() - 1 : 0);
            select->accept();
            return select->result();
        }
        // The settings dialogs and sheets of a new project are taken as shown.
        return int(QDialog::Accepted);
    });

    // Measurement, New DAQ Project: the acquisition system, then universal files.
    ASSERT_TRUE(app.UpdateCommand(Cmd::NewDaqProject).m_enabled);
    CMElement* made = Added(Cmd::NewDaqProject);
    ASSERT_NE(dynamic_cast<CDaqProject*>(made), nullptr);
    EXPECT_EQ(dynamic_cast<CExtUFDaqProject*>(made), nullptr);
    system = 1;
    ASSERT_TRUE(app.UpdateCommand(Cmd::NewDaqProject).m_enabled);
    made = Added(Cmd::NewDaqProject);
    auto* external = dynamic_cast<CExtUFDaqProject*>(made);
    ASSERT_NE(external, nullptr);
    ASSERT_NE(CDlgWizHALVMenu::GetInstance(), nullptr) << "the pre-processing wizard opens on it";
    EXPECT_EQ(CDlgWizHALVMenu::GetInstance()->GetProject(), external);

    // Analysis, New Analysis Project: of the demo's DAQ project, then of external data.
    ASSERT_TRUE(app.UpdateCommand(Cmd::NewAnalysisProject).m_enabled);
    auto* analysis = dynamic_cast<CAnalysisProject*>(Added(Cmd::NewAnalysisProject));
    ASSERT_NE(analysis, nullptr);
    EXPECT_EQ(analysis->GetDAQProject(), root->GetDaqProject(0));
    CDlgSelectCalcSubsystem::Close();
    externalData = true;
    analysis = dynamic_cast<CAnalysisProject*>(Added(Cmd::NewAnalysisProject));
    ASSERT_NE(analysis, nullptr);
    EXPECT_EQ(analysis->GetDAQProject(), nullptr);
    ASSERT_NE(CDlgSelectCalcSubsystem::Get(), nullptr) << "the sources of the external data are chosen next";
    EXPECT_EQ(CDlgSelectCalcSubsystem::Get()->GetProject(), analysis);
}

// The switch the demo turns on is the user's: set off, the menu item stays
// off beside the demo's DAQ projects, as the command's rule says.
TEST_F(DemoProjectKinds, AUsersSwitchForOneDaqProjectIsKept)
{
    Start(0);
    EXPECT_EQ(GetOptionInt(FrameIds::OptSecondDaqProject), 0);
    EXPECT_FALSE(app.UpdateCommand(Cmd::NewDaqProject).m_enabled);
}

} // namespace
