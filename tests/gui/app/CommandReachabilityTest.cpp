// Every command that a table runs has a way to it: an item of the main
// menu, of a shortcut-bar popup or of the result context menu, a toolbar
// button, or a control of the window whose table runs it. A command that
// only code sends is listed here with its sender; a new command without a
// way to it fails this test.
#include "CommandTestSupport.h"

#include "core/measurement/DaqProject.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "gui/app/AppIds.h"
#include "gui/app/CommandIds.h"
#include "gui/app/MainFrame.h"
#include "gui/app/MenuResource.h"
#include "gui/experiment/ExpFrame.h"
#include "gui/experiment/ExpTreeView.h"
#include "gui/planning/SensorWindow.h"
#include "gui/views/HSEADataWindow.h"
#include "gui/views/ResultViewRouting.h"
#include "gui/views/ResultViewTemplates.h"
#include "gui/views/ResultWindow.h"
#include "gui/views/WaterfallWindow.h"
#include "platform/Settings.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

using namespace app_testing;

namespace {

// Commands with a handler that no control offers, and who sends them.
const std::map<UINT, const char*> kSentByCode = {
    {1104, "the Dump menu that hidden_menu.flg beside the program adds (main frame, experiment window)"},
    {1105, "the same Dump menu, with a parameter"},
    {1161, "the experiment window's system menu with hidden_menu.flg (never enabled)"},
    {1209, "nothing: the second id of the sources-and-target forwarder, which runs as 1208 on the toolbar"},
    {57600, "nothing: the framework's own New, which runs as 1206 in the menus"},
    {57601, "nothing: the framework's own Open, which runs as 1207 in the menus"},
};

struct Offered {
    std::set<UINT> ids;
    std::vector<std::pair<UINT, UINT>> ranges;
    bool Has(UINT id) const
    {
        if (ids.count(id))
            return true;
        for (const auto& [first, last] : ranges)
            if (id >= first && id <= last)
                return true;
        return false;
    }
};

void AddMenu(const std::vector<MenuEntry>& entries, Offered& out)
{
    for (const MenuEntry& e : entries) {
        if (e.type == MenuEntry::Item)
            out.ids.insert(e.id);
        else if (e.type == MenuEntry::RecentFiles)
            out.ranges.emplace_back(Cmd::RecentFileFirst, Cmd::RecentFileLast);
        AddMenu(e.children, out);
    }
}

// The menus and the toolbar of the bundle in use.
Offered ApplicationWays()
{
    CMenuResources res;
    EXPECT_TRUE(res.LoadFromCurrentBundle());
    Offered out;
    for (UINT menu : {AppIds::MainResource, AppIds::ShortcutMenu, FrameIds::ResultMenu}) {
        const auto* entries = res.Menu(menu);
        EXPECT_TRUE(entries) << "menu " << menu;
        if (entries)
            AddMenu(*entries, out);
    }
    if (const auto* bar = res.Toolbar(AppIds::MainResource))
        for (const ToolbarButton& b : *bar)
            if (!b.separator)
                out.ids.insert(b.id);
    return out;
}

// The main menus and the controls of a window (its bars and the menus its
// widgets carry).
Offered WindowWays(const QObject* window, const Offered& application)
{
    Offered out = application;
    for (const QAction* a : window->findChildren<QAction*>()) {
        const QVariant id = a->property("commandId");
        if (id.isValid())
            out.ids.insert(id.toUInt());
    }
    return out;
}

// The ids of the tables with no way to them (and not listed as sent by code).
std::vector<UINT> Unreachable(const std::vector<CCmdTarget*>& tables, const Offered& offered)
{
    std::vector<UINT> missing;
    for (const CCmdTarget* t : tables) {
        for (UINT id : t->CommandIds())
            if (!offered.Has(id) && !kSentByCode.count(id))
                missing.push_back(id);
        for (const auto& [first, last] : t->CommandRanges())
            if (!offered.Has(first) || !offered.Has(last))
                missing.push_back(first);
    }
    return missing;
}

class CommandReachability : public DemoProjectTest {
protected:
    void SetUp() override
    {
        DemoProjectTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        application = ApplicationWays();
    }

    QMdiSubWindow* Active() const { return app.GetMainFrame()->MdiArea()->activeSubWindow(); }

    Offered application;
};

TEST_F(CommandReachability, EveryApplicationFrameAndDocumentCommandIsInAMenuOrOnTheToolbar)
{
    CMainFrame* frame = app.GetMainFrame();
    const std::vector<CCmdTarget*> tables = {&app, app.DocumentCommands(), frame->Commands()};
    EXPECT_EQ(Unreachable(tables, application), std::vector<UINT>());

    // The ones the issue names, by id.
    for (UINT id : {Cmd::OptionsSheet, Cmd::ImportModelData, Cmd::AddModelProject, Cmd::DeleteActiveProject,
                    Cmd::RenameActiveProject, Cmd::InputPowerSolve, Cmd::HybridClfPair, Cmd::HybridIntrinsicDlf,
                    Cmd::HybridKind6Pair, Cmd::CompareLocalPoints, Cmd::EnergyRatioComparison, Cmd::ExpPlanList,
                    Cmd::DaqExpPlanList, Cmd::RegisterUnits, Cmd::AssignSensors, Cmd::ConnectionDialog,
                    Cmd::ExportExpPlans, Cmd::ImportExpPlans, Cmd::PreprocessingWizard, Cmd::DaqDbCheck,
                    Cmd::PowerContributionOut, Cmd::UnitStatus, UINT(1194), Cmd::FwdTree1087})
        EXPECT_TRUE(application.Has(id)) << id;
}

TEST_F(CommandReachability, ATableThatRunsACommandNobodyOffersIsFound)
{
    // The check itself: a command only the table knows is reported, a
    // listed one is not, a range counts only when its ends are offered.
    CCmdTarget table;
    table.OnCommand(4242, [] {});
    table.OnCommand(1104, [] {});
    table.OnCommand(Cmd::ProjectSave, [] {});
    table.OnCommandRange(5000, 5009, [](UINT) {});
    EXPECT_EQ(Unreachable({&table}, application), (std::vector<UINT>{4242, 5000}));
}

TEST_F(CommandReachability, EveryResultWindowCommandIsOfferedByTheWindowOrTheMainMenu)
{
    std::map<QString, CMElement*> examples;
    std::vector<CMElement*> all;
    std::function<void(CMElement*)> collect = [&](CMElement* e) {
        all.push_back(e);
        for (int i = 0; i < e->GetChildCount(); ++i)
            collect(e->GetChild(i));
    };
    for (int i = 0; i < root->GetProjectCount(); ++i)
        collect(root->GetProjectAt(i));
    // An example of each family: the first element its window can show, as
    // the routing decides that (the demo sends no element to the
    // switchable-axis view by itself: its selection functions with RPM data
    // are all of the kinds that stay in "DataView").
    for (const char* family : {ResultViewDoc::kVrnDataView, ResultViewDoc::kRMVView, ResultViewDoc::kDataView,
                               ResultViewDoc::kSwAxisView})
        for (CMElement* e : all)
            if (ResultViewAccepts(QLatin1String(family), e)) {
                examples.emplace(QLatin1String(family), e);
                break;
            }
    ASSERT_EQ(examples.size(), 4u);
    for (const auto& [name, element] : examples) {
        auto* t = dynamic_cast<CResultViewTemplate*>(app.FindViewTemplate(name));
        ASSERT_NE(t, nullptr) << name.toStdString();
        QObject* frame = t->OpenView(element);
        CResultWindow* w = CResultViewTemplate::WindowOf(frame);
        ASSERT_NE(w, nullptr) << name.toStdString();
        EXPECT_EQ(Unreachable({&w->Commands()}, WindowWays(w, application)), std::vector<UINT>()) << name.toStdString();
        // The options command of the window is the one the main menu reaches.
        EXPECT_TRUE(w->Commands().HandlesCommand(Cmd::OptionsSheet)) << name.toStdString();
        delete frame;
    }
}

TEST_F(CommandReachability, TheWaterfallSensorAndExperimentWindowsOfferTheirCommands)
{
    // The waterfall of the demo's DAQ project.
    SelectIn(app, root->GetDaqProject(0));
    ASSERT_TRUE(app.ExecuteCommand(Cmd::WaterfallDaq));
    auto* waterfall = dynamic_cast<CTlxWaterFallFrame*>(Active());
    ASSERT_NE(waterfall, nullptr);
    EXPECT_EQ(Unreachable(waterfall->CommandChain(), WindowWays(waterfall, application)), std::vector<UINT>());
    waterfall->close();

    // The sensor window: its toolbar.
    ASSERT_TRUE(app.ExecuteCommand(Cmd::SensorView));
    QMdiSubWindow* sensors = GetSensorViewFrame();
    ASSERT_NE(sensors, nullptr);
    auto* sensorFrame = qobject_cast<CSensorFrame*>(sensors->widget());
    ASSERT_NE(sensorFrame, nullptr);
    EXPECT_EQ(Unreachable({sensorFrame->GetView(), sensorFrame->GetDocument()}, WindowWays(sensorFrame, application)),
              std::vector<UINT>());
    CloseSensorWindow();

    // The experiment window: its two toolbars and the tree's context menu.
    CExpFrame experiment(std::make_unique<CExpDoc>(), 800, 600);
    std::unique_ptr<QMenu> menu(experiment.TreeView()->CreateContextMenu(&experiment));
    Offered ways = WindowWays(&experiment, application);
    for (const QAction* a : menu->actions())
        if (a->property("commandId").isValid())
            ways.ids.insert(a->property("commandId").toUInt());
    EXPECT_EQ(Unreachable(experiment.CommandChain(), ways), std::vector<UINT>());
    EXPECT_TRUE(ways.Has(ExpTreeCmd::AccelDiagnosis));
}

} // namespace
