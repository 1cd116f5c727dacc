// The commands the menus gained a way to, on the demo project: the
// imported-file list, the unit status, and the main menu's commands that
// the active workspace window answers (options and plot all of a result
// window, Edit > Copy of the waterfall).
#include "CommandTestSupport.h"

#include "core/acquisition/MultiTLXInterface.h"
#include "core/measurement/DaqProject.h"
#include "core/model/HSEAOptions.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "core/results/ZuRpmFunc.h"
#include "core/views/TlxWaterFallDoc.h"
#include "gui/acquisition/DlgOmraStatus.h"
#include "gui/app/CommandIds.h"
#include "gui/app/MainFrame.h"
#include "gui/project/OptionsSheet.h"
#include "gui/ui/DlgProgress.h"
#include "gui/project/ProjectDialogs.h"
#include "gui/views/ResultViewTemplates.h"
#include "gui/views/TLXDataWindow.h"
#include "gui/views/WaterfallWindow.h"

#include "platform/Messages.h"
#include "platform/Progress.h"

#include <QAction>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace app_testing;

namespace {

constexpr UINT kImportedFileList = 1194;
constexpr UINT kPlotAll = 1159;

class WindowCommandRouting : public DemoProjectTest {
protected:
    void TearDown() override
    {
        CDlgOmraStatus::DestroyInstance();
        DemoProjectTest::TearDown();
    }
};

// A command whose handler throws, chosen from a menu, sent or posted as a
// message: the user is told, the progress pane it left shown is hidden,
// and the program keeps the project with its unsaved changes.
TEST_F(WindowCommandRouting, ACommandThatThrowsIsReportedAndTheUnsavedProjectStays)
{
    constexpr UINT kThrowing = 0x7FF0;
    int runs = 0;
    app.OnCommand(kThrowing, [&] {
        ++runs;
        Progress().Show();
        throw std::runtime_error("lost the thread");
    });
    doc->SetModifiedFlag(TRUE);
    const int projects = root->GetProjectCount();
    CMainFrame* frame = app.GetMainFrame();
    env.ui().Clear();

    bool ran = false;
    EXPECT_NO_THROW(ran = app.ExecuteCommand(kThrowing));
    EXPECT_TRUE(ran);
    EXPECT_FALSE(frame->ProgressVisible());
    EXPECT_NO_THROW(SendMessage(app.GetMainWndHandle(), Msg::Command, kThrowing));
    EXPECT_FALSE(frame->ProgressVisible());
    EXPECT_TRUE(PostMessage(app.GetMainWndHandle(), Msg::Command, kThrowing));
    EXPECT_NO_THROW(QCoreApplication::processEvents());
    EXPECT_FALSE(frame->ProgressVisible());
    EXPECT_EQ(runs, 3);

    ASSERT_EQ(env.ui().Calls().size(), 3u);
    for (const CRecordingUiSink::Call& call : env.ui().Calls()) {
        EXPECT_EQ(call.text, QStringLiteral("An unexpected error occurred."));
        EXPECT_EQ(call.detail, QStringLiteral("lost the thread"));
    }
    EXPECT_EQ(app.GetRootProject(), root);
    EXPECT_EQ(root->GetProjectCount(), projects);
    EXPECT_TRUE(doc->IsModified());
}

// Work that breaks off inside a nested progress display (its Hide never
// runs) leaves no progress window behind to hold the program's input.
TEST_F(WindowCommandRouting, ACommandThatThrowsInANestedProgressDisplayClosesTheProgressWindow)
{
    constexpr UINT kThrowing = 0x7FF1;
    app.OnCommand(kThrowing, [] {
        Progress().Show();
        Progress().Show();
        throw std::runtime_error("out of memory in the middle");
    });
    EXPECT_NO_THROW(app.ExecuteCommand(kThrowing));
    EXPECT_EQ(GetProgressDialog(), nullptr);
    EXPECT_FALSE(app.GetMainFrame()->ProgressVisible());
    // The next run opens and closes it as usual.
    Progress().Show();
    EXPECT_NE(GetProgressDialog(), nullptr);
    Progress().Hide();
    EXPECT_EQ(GetProgressDialog(), nullptr);
}

TEST_F(WindowCommandRouting, ImportedFileListShowsTheRootProjectsVersions)
{
    int rows = -1;
    const CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& d) {
        if (auto* list = dynamic_cast<CDlgImportedFileList*>(&d))
            rows = list->List()->topLevelItemCount();
        return int(QDialog::Rejected);
    });
    ASSERT_TRUE(app.UpdateCommand(kImportedFileList).m_enabled);
    ASSERT_TRUE(app.ExecuteCommand(kImportedFileList));
    EXPECT_EQ(rows, static_cast<int>(CDlgImportedFileList::CollectRows(root).size()));
    CloseWithoutSaving(app);
    EXPECT_FALSE(app.UpdateCommand(kImportedFileList).m_enabled) << "no project, no list";
}

TEST_F(WindowCommandRouting, UnitStatusOpensOneModelessWindowOnTheProcessesUnits)
{
    ASSERT_EQ(CDlgOmraStatus::GetInstance(), nullptr);
    ASSERT_TRUE(app.ExecuteCommand(Cmd::UnitStatus));
    CDlgOmraStatus* status = CDlgOmraStatus::GetInstance();
    ASSERT_NE(status, nullptr);
    EXPECT_FALSE(status->isModal());
    EXPECT_TRUE(status->isVisible());
    ASSERT_TRUE(app.ExecuteCommand(Cmd::UnitStatus));
    EXPECT_EQ(CDlgOmraStatus::GetInstance(), status) << "the open one comes forward";
}

TEST_F(WindowCommandRouting, TheActiveResultWindowAnswersOptionsAndPlotAll)
{
    CZuRpmFunc* rpm = nullptr;
    std::function<void(CMElement*)> find = [&](CMElement* e) {
        if (auto* f = dynamic_cast<CZuRpmFunc*>(e); f && !rpm && f->GetTableFreqCount() > 1)
            rpm = f;
        for (int i = 0; i < e->GetChildCount(); ++i)
            find(e->GetChild(i));
    };
    for (int i = 0; i < root->GetProjectCount(); ++i)
        find(root->GetProjectAt(i));
    ASSERT_NE(rpm, nullptr);
    EXPECT_FALSE(app.UpdateCommand(kPlotAll).m_enabled) << "no result window";

    auto* t = dynamic_cast<CResultViewTemplate*>(app.FindViewTemplate(QStringLiteral("VrnDataView")));
    ASSERT_NE(t, nullptr);
    auto* w = dynamic_cast<CVRNDataWindow*>(CResultViewTemplate::WindowOf(t->OpenView(rpm)));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(CResultViewTemplate::WindowOf(app.GetMainFrame()->MdiArea()->activeSubWindow()), w);

    // Plot all from the main window's chain reaches the window.
    root->GetHSEAOptions()->SetPlotAllData(FALSE);
    ASSERT_TRUE(app.UpdateCommand(kPlotAll).m_enabled);
    ASSERT_TRUE(app.ExecuteCommand(kPlotAll));
    EXPECT_TRUE(root->GetHSEAOptions()->GetPlotAllData());
    EXPECT_EQ(app.UpdateCommand(kPlotAll).m_check, 1);

    // Options: the application's sheet, then the window's bar follows it.
    root->GetHSEAOptions()->SetWeightingFilter(1);
    SendMessage(w, kMsgRefreshDataBar);
    ASSERT_TRUE(w->WeightingRadio(0)->isChecked());
    int sheets = 0;
    const CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& d) {
        if (dynamic_cast<CPSheetOptions*>(&d)) {
            ++sheets;
            root->GetHSEAOptions()->SetWeightingFilter(0);
        }
        return int(QDialog::Rejected);
    });
    ASSERT_TRUE(app.ExecuteCommand(Cmd::OptionsSheet));
    EXPECT_EQ(sheets, 1);
    EXPECT_TRUE(w->WeightingRadio(1)->isChecked()) << "the window's command ran, not only the sheet";
}

TEST_F(WindowCommandRouting, EditCopyFollowsTheWaterfallAndLeavesCtrlCToTheWindows)
{
    EXPECT_FALSE(app.UpdateCommand(Cmd::EditCopy).m_enabled) << "no window copies";
    SelectIn(app, root->GetDaqProject(0));
    ASSERT_TRUE(app.ExecuteCommand(Cmd::WaterfallDaq));
    auto* waterfall = dynamic_cast<CTlxWaterFallFrame*>(app.GetMainFrame()->MdiArea()->activeSubWindow());
    ASSERT_NE(waterfall, nullptr);
    EXPECT_EQ(app.UpdateCommand(Cmd::EditCopy).m_enabled, static_cast<bool>(waterfall->Doc()->CanCopy()));

    // The menu names the key; the window's own action has it.
    QAction* copy = app.GetMainFrame()->Action(Cmd::EditCopy);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->shortcut().isEmpty());
    EXPECT_TRUE(copy->text().endsWith(QStringLiteral("\tCtrl+C")));
    bool windowKey = false;
    for (QAction* a : waterfall->actions())
        windowKey = windowKey || (a->shortcut() == QKeySequence(QKeySequence::Copy) &&
                                  a->property("commandId").toUInt() == Cmd::EditCopy);
    EXPECT_TRUE(windowKey);
}

} // namespace
