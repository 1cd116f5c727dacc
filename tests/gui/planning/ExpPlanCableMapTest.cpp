// The cable map offscreen: its grid over the cables of the chosen slot
// groups, the count of ticked cables, and the plan built from the cables
// in the slots the assignment gives them.
#include "core/planning/SensorAssignment.h"
#include "core/planning/TLXSensorMap.h"
#include "core/planning/TLXSensorMapList.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "gui/planning/DlgAssignCables.h"
#include "gui/planning/DlgExpPlanCableMap.h"
#include "gui/planning/DlgExpPlanList.h"
#include "gui/ui/ControlRules.h"
#include "gui/ui/DialogRunner.h"
#include "gui/ui/EmbeddedGridWnd.h"
#include "gui/ui/GridCellTypes.h"
#include "platform/Format.h"
#include "platform/Resources.h"
#include "platform/ScopedHook.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// A 16-channel project with the unit lists 0 ("a<slot>.<position>" on
// every place) and 3 ("b<slot>.<position>"); the cable map opens on the
// groups {1, 0}, so cables 0 to 7 are list 3's slots and 8 to 15 list 0's.
class ExpPlanCableMap : public ::testing::Test {
protected:
    // The language bundle comes first because the tests compare captions and messages with English
    // text. Filling the project goes through normal setters, so the modified flag is cleared after
    // the lists are in place; otherwise the checks on IsModified could not tell a test's own
    // change from the setup.
    void SetUp() override
    {
        ASSERT_TRUE(testing_support::UseEnglishBundle());
        m_hooks.Install(SetOpenProjectDocument, &doc);
        root = doc.GetProject();
        root->SetChannelCount(16);
        CTLXOmraListOwner lists;
        lists.push_back(std::make_unique<CTLXOmraList>(0));
        lists.push_back(std::make_unique<CTLXOmraList>(3));
        for (int s = 0; s < CTLXOmraList::kSlots; ++s)
            for (int p = 0; p < CTLXOmraList::kPositions; ++p) {
                lists[0]->SetText(s, p, QStringLiteral("a%1.%2").arg(s).arg(p));
                lists[1]->SetText(s, p, QStringLiteral("b%1.%2").arg(s).arg(p));
            }
        root->SetOmraLists(std::move(lists));
        doc.SetModifiedFlag(FALSE);
        // A default-constructed runner is the starting state. Tests that reach a modal dialog put
        // their own runner over it with InstallHook, and the scoped hook lasts until the end of
        // that test.
        m_hooks.Install(SetDialogRunner, DialogRunner());
    }

    // Both windows hold on to the project, so they go while doc is still alive. The posted
    // DeferredDelete events are delivered by hand because no event loop runs between tests, and
    // the hooks are restored last so that anything destroyed here still finds the test's document.
    void TearDown() override
    {
        CDlgExpPlanCableMap::DestroyInstance();
        CDlgExpPlanList::DestroyInstance();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_hooks.RestoreAll();
    }

    // The groups are indexes into the project's lists, not system numbers: index 1 is the list
    // numbered 3. Cable 11 with {1, 0} is therefore slot 11 - 8 = 3 of groups[1], which is list 0.
    // If a cable map is already open, ShowCableMap returns that one and the groups given here have
    // no effect.
    CDlgExpPlanCableMap* Open(const std::vector<int>& groups = {1, 0})
    {
        return CDlgExpPlanCableMap::ShowCableMap(root, groups, nullptr);
    }

    // Works on the cell's check box directly, without a mouse event. It is a toggle, so a second
    // call for the same cable takes the tick away again.
    static void Tick(CDlgExpPlanCableMap* map, int cable)
    {
        int row = 0, col = 0;
        map->CableCell(cable, row, col);
        CGridCellTypes::Of(map->Grid())->Toggle(row, col);
    }

    // Wires a sensor of subsystem S on a map row of the working plan.
    static void Wire(CDlgExpPlanCableMap* map, int row, const QString& sensor)
    {
        // Writes straight into the working plan. The row is a plan row, eight to a cable: RowOf(3,
        // 2, 1) is 3 * 8 + 2 * 2 + 1 = 29, the second channel of the third unit on cable 3.
        map->WorkingPlan().SetRowSensor(row, sensor);
        map->WorkingPlan().SetRowSubsystem(row, QStringLiteral("S"));
    }

    testing_support::TestEnvironment env;
    CVARNODoc doc;
    CVARNOProject* root = nullptr;

private:
    // Declared after doc, so it is destroyed before it: the hook that hands out &doc does not
    // outlive the document, even if SetUp stops early.
    CHookInstallations m_hooks;
};

// Checks the layout by arithmetic: a cable has eight channel rows, a block stacks four cables, and
// blocks stand side by side. The 16 cables give 16 * 8 = 128 channels although the project itself
// has 16, so the map's size follows the chosen groups and not the project's channel count.
TEST_F(ExpPlanCableMap, TwoGroupsGiveSixteenCablesInFourBlocks)
{
    CDlgExpPlanCableMap* map = Open();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(CDlgExpPlanCableMap::Instance(), map);
    EXPECT_EQ(map->windowTitle(), ResString(ExpPlanCableMapIds::Caption));
    EXPECT_EQ(map->GetChannelCount(), 128);
    EXPECT_EQ(map->GetCableCount(), 16);
    const CEmbeddedGridWnd* grid = map->Grid();
    // Column 0 comes before the four blocks of five columns. The 33 rows below are one header row
    // and 4 * 8 channel rows.
    EXPECT_EQ(grid->GetCols(), 1 + 4 * 5);
    EXPECT_EQ(grid->GetRows(), 33);
    CGridCellTypes* types = CGridCellTypes::Of(map->Grid());
    for (int b = 0; b < 4; ++b) {
        const int c = b * 5 + 1;
        EXPECT_EQ(grid->GetTextMatrix(0, c), QStringLiteral("Cable"));
        EXPECT_EQ(grid->GetColWidth(c), grid->PixelsToTwipsX(80));
        for (int k = 0; k < 4; ++k) {
            const int cable = b * 4 + k;
            int row = 0, col = 0;
            // Cable 6, for example, has b = 1 and k = 2, so its box is at row 17, column 6.
            map->CableCell(cable, row, col);
            EXPECT_EQ(row, k * 8 + 1);
            EXPECT_EQ(col, c);
            EXPECT_TRUE(types->IsCheckBox(row, col));
            EXPECT_EQ(types->Choices(row, col), QStringList{Sprintf(QStringLiteral("Cable %d"), {cable + 1})});
            EXPECT_EQ(grid->GetTextMatrix(row, col), QStringLiteral("0"));
            EXPECT_EQ(grid->Model()->Style(row, col).fore, QColor(255, 0, 0));
            EXPECT_EQ(grid->Model()->Style(row, col).back, QColor(204, 255, 204));
            // The view leaves out the one fixed row and the one fixed column, so its indexes are
            // one less than the grid's. The box cell spans all eight rows of its cable.
            EXPECT_EQ(grid->rowSpan(row - 1, col - 1), 8);
        }
    }
    // Cable 3 is slot 3 of list 3 (the first group), cable 8 slot 0 of list 0.
    EXPECT_EQ(grid->GetTextMatrix(25, 2), QStringLiteral("b3.0"));
    // Each unit position takes two channel rows, so position 3 starts six rows below the cable's
    // first row 25.
    EXPECT_EQ(grid->GetTextMatrix(31, 2), QStringLiteral("b3.3"));
    EXPECT_EQ(grid->GetTextMatrix(1, 12), QStringLiteral("a0.0"));
    // The combined list numbers its slots by cable: 15 is slot 7 of the second group. Slot 16 lies
    // past the last cable and reads as empty text.
    EXPECT_EQ(map->CombinedList().GetText(15, 3), QStringLiteral("a7.3"));
    EXPECT_EQ(map->CombinedList().GetText(16, 0), QString());
}

TEST_F(ExpPlanCableMap, ClickOnACableTicksItsBox)
{
    CDlgExpPlanCableMap* map = Open();
    int row = 0, col = 0;
    // Cable 5 is the second cable of the second block, so its box is anchored at row 9, column 6.
    // The index used for the click lies five rows further down, within the span, and the tick must
    // still land on cable 5.
    map->CableCell(5, row, col);
    CEmbeddedGridWnd* grid = map->Grid();
    // The cell rectangles are needed in their final place, so the window has to be exposed before
    // they are read.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(map));
    // A point on the lower part of the cell that covers the cable's rows.
    const QRect covered = grid->visualRect(grid->model()->index(row + 5 - 1, col - 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, covered.center());
    const QStringList values = map->CableCheckValues();
    ASSERT_EQ(values.size(), 16);
    EXPECT_EQ(values.indexOf(QStringLiteral("1")), 5);
    EXPECT_EQ(values.count(QStringLiteral("1")), 1);
}

// A left click on a box cell has two meanings: during a move it drops the units, otherwise it
// toggles the box. The same point is clicked twice to show that the drop uses up the first click
// and that ending the move gives the box back its own.
TEST_F(ExpPlanCableMap, DroppingUnitsOnACableMovesThemAndLeavesItsBox)
{
    CDlgExpPlanCableMap* map = Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(map));
    Wire(map, 0, QStringLiteral("U1"));
    map->SelectRows(0, 1);
    map->ExecuteCommand(ExpPlanMapCmd::Drag);
    ASSERT_TRUE(map->IsDragging());
    int row = 0, col = 0;
    map->CableCell(2, row, col);
    CEmbeddedGridWnd* grid = map->Grid();
    const QRect cell = grid->visualRect(grid->model()->index(row - 1, col - 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_FALSE(map->IsDragging());
    tagSENSORMAP moved;
    // Cable 2 starts at plan row 2 * 8 = 16, so U1 goes there from row 0.
    ASSERT_TRUE(map->WorkingPlan().GetRow(CTLXOmraList::RowOf(2, 0, 0), moved));
    EXPECT_EQ(moved.strSensor, QStringLiteral("U1"));
    EXPECT_EQ(grid->GetTextMatrix(row, col), QStringLiteral("0"));
    // The next click is a click on the box again.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(grid->GetTextMatrix(row, col), QStringLiteral("1"));
}

// Sixteen channels at eight to a cable need two cables. One tick and three ticks are both refused
// with a message, before the assignment dialog is run, which the runs counter proves.
TEST_F(ExpPlanCableMap, SixteenChannelProjectNeedsExactlyTwoTicks)
{
    CDlgExpPlanCableMap* map = Open();
    int runs = 0;
    const CScopedHook runner = InstallHook(SetDialogRunner, [&runs](QDialog& dlg) {
        ++runs;
        EXPECT_NE(dynamic_cast<CDlgAssignCables*>(&dlg), nullptr);
        return static_cast<int>(QDialog::Rejected);
    });
    // The arguments are the number of cables needed and the number ticked, here 2 and 1.
    const QString expectedOne = FormatResString(6260, {2, 1});
    Tick(map, 4);
    map->ExecuteCommand(ExpPlanMapCmd::Ok);
    ASSERT_EQ(env.ui().Messages().size(), 1u);
    EXPECT_EQ(env.ui().Messages()[0], expectedOne);
    Tick(map, 0);
    Tick(map, 9);
    map->ExecuteCommand(ExpPlanMapCmd::Ok);
    ASSERT_EQ(env.ui().Messages().size(), 2u);
    EXPECT_EQ(env.ui().Messages()[1], FormatResString(6260, {2, 3}));
    EXPECT_EQ(runs, 0);

    // Two ticks reach the assignment; cancelling it makes nothing.
    Tick(map, 9);
    // The second toggle of cable 9 leaves 0 and 4 ticked, so the check passes. The runner rejects
    // the dialog, and the project must then have neither a new list nor a new plan, while the
    // cable map stays open for another try.
    map->ExecuteCommand(ExpPlanMapCmd::Ok);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(env.ui().Messages().size(), 2u);
    EXPECT_EQ(root->GetOmraLists().size(), 2u);
    EXPECT_EQ(root->GetSensorMapList()->GetCount(), 0);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(CDlgExpPlanCableMap::Instance(), map);
}

TEST_F(ExpPlanCableMap, CablesThreeAndZeroMakeANewListAndPlanOpenedForEditing)
{
    // The plan list is opened first so that the test can see it take up the plan made later by the
    // cable map.
    CDlgExpPlanList* list = CDlgExpPlanList::ShowExpPlanList(root, nullptr);
    ASSERT_NE(list, nullptr);
    CDlgExpPlanCableMap* map = Open();
    Wire(map, CTLXOmraList::RowOf(0, 0, 0), QStringLiteral("Z1"));
    Wire(map, CTLXOmraList::RowOf(3, 0, 0), QStringLiteral("T1"));
    Wire(map, CTLXOmraList::RowOf(3, 2, 1), QStringLiteral("T2"));
    Tick(map, 3);
    Tick(map, 0);
    std::vector<int> offered;
    // Stands in for the user: it reads the cables offered, swaps them, and accepts. The ticks were
    // made as 3, 0 but are offered in ascending order. The model is changed directly, so the
    // dialog's change handler is called by hand; it moves cable 0 to the second slot.
    const CScopedHook runner = InstallHook(SetDialogRunner, [&offered](QDialog& dlg) {
        auto& assign = dynamic_cast<CDlgAssignCables&>(dlg);
        assign.GetCables(offered);
        // Slot 1 takes the cable shown in slot 2's row: cable 3 ("Cable 4").
        assign.Grid()->Model()->SetText(1, 1, QStringLiteral("Cable 4"));
        assign.OnCellChanged(PackCell(1, 1));
        return static_cast<int>(QDialog::Accepted);
    });
    map->ExecuteCommand(ExpPlanMapCmd::Ok);
    EXPECT_EQ(offered, (std::vector<int>{0, 3}));

    const CTLXOmraListArray lists = root->GetOmraLists();
    ASSERT_EQ(lists.size(), 3u);
    const CTLXOmraList* added = lists[2];
    // With 0 and 3 in use the new list takes 4; the gaps 1 and 2 are not filled.
    EXPECT_EQ(added->GetSystemNo(), 4);
    EXPECT_EQ(added->GetText(0, 0), QStringLiteral("b3.0"));
    EXPECT_EQ(added->GetText(1, 3), QStringLiteral("b0.3"));
    ASSERT_EQ(root->GetSensorMapList()->GetCount(), 1);
    CTLXSensorMap* plan = root->GetSensorMapList()->GetMap(0);
    EXPECT_EQ(plan->GetName(), QStringLiteral("Plan 1"));
    EXPECT_EQ(plan->GetSystemNo(), 4);
    // Rows move with their cable. Cable 3 goes to slot 0, so T1 moves from row 24 to 0 and T2 from
    // 29 to 5; cable 0 goes to slot 1, so Z1 moves from row 0 to 8. Rows 1 and 13 had no sensor
    // and must stay empty.
    const std::pair<int, const char*> rows[] = {{0, "T1"}, {5, "T2"}, {8, "Z1"}, {1, ""}, {13, ""}};
    for (const auto& [row, sensor] : rows) {
        tagSENSORMAP r;
        ASSERT_TRUE(plan->GetRow(row, r));
        EXPECT_EQ(r.strSensor, QString::fromLatin1(sensor)) << row;
    }
    EXPECT_TRUE(doc.IsModified());
    // The list shows the plan; the plan map edits it; the cable map stays.
    EXPECT_EQ(list->List()->topLevelItemCount(), 1);
    CDlgExpPlanMap* edit = CDlgExpPlanMap::Instance();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetMode(), CDlgExpPlanMap::EditPlan);
    EXPECT_EQ(edit->StoredPlan(), plan);
    EXPECT_EQ(CDlgExpPlanCableMap::Instance(), map);
    EXPECT_TRUE(map->isVisible());
}

TEST_F(ExpPlanCableMap, OpeningFromThePlanListReplacesTheOpenCableMap)
{
    CDlgExpPlanList* list = CDlgExpPlanList::ShowExpPlanList(root, nullptr);
    // Two ways of opening behave differently: OpenCableMap of the list replaces an open cable map,
    // while ShowCableMap returns the open one unchanged. The groups and the cable count, 8 or 16,
    // tell which window is there.
    list->OpenCableMap({0});
    CDlgExpPlanCableMap* first = CDlgExpPlanCableMap::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetCableCount(), 8);
    // Showing it again directly leaves the open one as it is.
    EXPECT_EQ(CDlgExpPlanCableMap::ShowCableMap(root, {1, 0}, nullptr), first);
    EXPECT_EQ(first->Groups(), std::vector<int>{0});

    list->OpenCableMap({1, 0});
    CDlgExpPlanCableMap* second = CDlgExpPlanCableMap::Instance();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Groups(), (std::vector<int>{1, 0}));
    EXPECT_EQ(second->GetCableCount(), 16);

    // Closing forgets it.
    second->ExecuteCommand(ExpPlanMapCmd::Cancel);
    EXPECT_EQ(CDlgExpPlanCableMap::Instance(), nullptr);

    // The plan windows closed together (as the main frame does) take it along.
    list->OpenCableMap({0});
    ASSERT_NE(CDlgExpPlanCableMap::Instance(), nullptr);
    CDlgExpPlanList::DestroyInstance();
    EXPECT_EQ(CDlgExpPlanCableMap::Instance(), nullptr);
}

} // namespace
