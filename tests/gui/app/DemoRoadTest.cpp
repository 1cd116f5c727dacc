// The road through the window on the demo project: a new RPM analysis of
// its DAQ project, identified, solved, and the cabin's SPL derived from the
// result, each step through the commands and messages the user's clicks give.
#include "CommandTestSupport.h"

#include "core/analysis/AnalysisFolders.h"
#include "core/analysis/AnalysisProject.h"
#include "core/analysis/ZuRpmResultData.h"
#include "core/measurement/DaqProject.h"
#include "core/model/ModelProject.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "core/projectbase/ProjectWindow.h"
#include "gui/analysis/CalcDialogs.h"
#include "gui/app/CommandIds.h"
#include "gui/app/MainFrame.h"
#include "gui/project/DockTreeWnd.h"
#include "gui/project/ProjectDialogs.h"
#include "gui/ui/DlgSelectSubsystem.h"
#include "gui/ui/PropertySheet.h"
#include "platform/Resources.h"
#include "platform/Settings.h"

#include <QListWidget>
#include <gtest/gtest.h>

using namespace app_testing;

namespace {

// Ticks exactly the names in the chooser and confirms it.
void Confirm(CDlgSelectCalcSubsystem* chooser, const QStringList& names)
{
    for (int i = 0; i < chooser->List()->count(); ++i) {
        QListWidgetItem* item = chooser->List()->item(i);
        item->setCheckState(names.contains(item->text()) ? Qt::Checked : Qt::Unchecked);
    }
    chooser->accept();
}

class DemoRoad : public DemoProjectTest {
};

TEST_F(DemoRoad, NewAnalysisIdentifiedSolvedAndItsCabinSpl)
{
    const QStringList sources = root->GetSubsystemTable()->Names();
    ASSERT_EQ(sources.size(), 2);
    WriteOptionInt(FrameIds::OptOrderTracking, 0);
    env.ui().Clear();

    QString cavity;
    const CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& d) {
        if (auto* s = dynamic_cast<CDlgSelectDaqProject*>(&d)) {
            s->OnInitDialog();
            s->accept();
            return s->result();
        }
        if (dynamic_cast<CPropertySheet*>(&d))
            return int(QDialog::Accepted);
        if (auto* p = dynamic_cast<CDlgSelectSubsystem*>(&d)) {
            cavity = p->GetSelectedName();
            p->accept();
            return p->result();
        }
        return int(QDialog::Rejected);
    });

    // 1155: the analysis project of the DAQ project, then identification's chooser at once.
    const int before = root->GetProjectCount();
    SelectIn(app, root->GetModelProject());
    app.ExecuteCommand(Cmd::NewAnalysisProject);
    ASSERT_EQ(root->GetProjectCount(), before + 1);
    auto* project = dynamic_cast<CAnalysisProject*>(root->GetProjectAt(before));
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->GetDAQProject(), daq);
    EXPECT_EQ(app.GetProject(-1), project) << "its tab is active";
    CDlgSelectCalcSubsystem* chooser = CDlgSelectCalcSubsystem::Get();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->GetProject(), project);

    // 1033's chooser confirmed: 0x2410 identifies the sources.
    Confirm(chooser, sources);
    EXPECT_EQ(CDlgSelectCalcSubsystem::Get(), nullptr);
    CZuSubsystemTable identified;
    EXPECT_EQ(project->GetInputPowerSubsystems(identified), 2);
    EXPECT_NE(project->FindInputEnergyFolder(), nullptr);
    ASSERT_EQ(env.ui().Messages().size(), 1u);
    EXPECT_EQ(env.ui().Messages()[0], ResString(FrameIds::CalcDone));
    EXPECT_FALSE(app.UpdateCommand(Cmd::InputIdentification).m_enabled) << "identified";

    // 1177: the energy response of both sources (0x2411).
    app.ExecuteCommand(Cmd::EnergyResponse);
    chooser = CDlgSelectCalcSubsystem::Get();
    ASSERT_NE(chooser, nullptr);
    ASSERT_EQ(chooser->List()->count(), 2);
    Confirm(chooser, identified.Names());
    ASSERT_EQ(env.ui().Messages().size(), 2u);
    EXPECT_EQ(env.ui().Messages()[1], ResString(FrameIds::CalcDone));
    auto* result = FirstOf<CZuRpmResultData>(project);
    ASSERT_NE(result, nullptr);
    CDockTreeWnd* window = app.GetMainFrame()->ProjectWindow();
    EXPECT_TRUE(window->GetTreeAt(before)->IndexOf(result).isValid()) << "shown in the project's tab";

    // 1057 on the result: the SPL of the cavity the picker proposes (the target).
    SelectIn(app, project, {result});
    ASSERT_TRUE(app.UpdateCommand(Cmd::SoundPressureLevel).m_enabled);
    app.ExecuteCommand(Cmd::SoundPressureLevel);
    EXPECT_TRUE(cavity.startsWith(root->GetTargetSubsystem())) << cavity.toStdString();
    CMElementList levels;
    ASSERT_EQ(result->Find(ElementKind::Spl, levels, TRUE), 1);
    EXPECT_TRUE(window->GetTreeAt(before)->IndexOf(levels[0]).isValid());
    EXPECT_EQ(env.ui().Messages().size(), 2u) << "no further message";
    EXPECT_TRUE(doc->IsModified());
}

} // namespace
