// Measurement roads walked from the demo project: an experiment group opened
// from the project tree, and leaving the program with a single window open.
#include "CommandTestSupport.h"

#include "core/measurement/DaqExpGroups.h"
#include "core/measurement/DaqProject.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "gui/acquisition/AcqLiveWindows.h"
#include "gui/app/CommandIds.h"
#include "gui/experiment/DlgDaqDataManagement.h"
#include "gui/planning/DlgWizHALVMenu.h"
#include "gui/app/MainFrame.h"
#include "gui/ui/DlgSelectSubsystem.h"
#include "platform/Messages.h"

#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QPushButton>
#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace app_testing;

namespace {

TEST(MeasurementRoads, OpeningAnExperimentGroupOffersItsSubsystemsWithTheFirstChosen)
{
    testing_support::TestEnvironment env;
    ScopedServices services;
    CVARNOApp app;
    ASSERT_TRUE(app.InitInstance(QStringList()));
    app.GetMainFrame()->MdiArea()->setViewMode(QMdiArea::SubWindowView);
    StandInTemplate* vrn = AddStandIn(app, 107, QStringLiteral("VrnDataView"));
    CVARNODoc* doc = app.OpenDocumentFile(DemoProjectFile());
    ASSERT_NE(doc, nullptr);
    CDaqProject* daq = doc->GetProject()->GetDaqProject(0);
    ASSERT_NE(daq, nullptr);
    auto* group = FirstOf<CVARNOExp>(daq);
    ASSERT_NE(group, nullptr);

    // The double-click's command on the selected group.
    QStringList offered;
    QString shown;
    bool okEnabled = false;
    {
        ScopedDialogRunner runner([&](QDialog& dialog) {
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
    CloseWithoutSaving(app);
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
        ScopedServices services;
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
        if (!window->parentWidget() && std::string(c.name) == "a window of its own")
            delete window;
    }
}

} // namespace
