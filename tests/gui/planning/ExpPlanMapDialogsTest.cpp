// The plan list and the plan map of the project's experiment plans,
// offscreen: the list's modes and commands, applying a plan, the map's grid
// layout, unit moves by button and by mouse, the final command per mode and
// the clipboard text.
#include "core/acquisition/OmraChDB.h"
#include "core/channels/Sensor.h"
#include "core/channels/SensorProject.h"
#include "core/measurement/ExperimentShell.h"
#include "core/planning/ExpPlanIO.h"
#include "core/planning/PlanEditing.h"
#include "core/planning/SensorAssignment.h"
#include "core/planning/TLXSensorMap.h"
#include "core/planning/TLXSensorMapList.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "gui/planning/DlgExpPlanList.h"
#include "gui/planning/DlgExpPlanMap.h"
#include "gui/acquisition/TLXConnectionDialogs.h"
#include "gui/ui/DialogRunner.h"
#include "gui/ui/EmbeddedGridWnd.h"
#include "platform/Format.h"
#include "platform/Resources.h"
#include "platform/ScopedHook.h"
#include "gui/planning/PlanningTestNames.h"
#include "support/TestSupport.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Records the commands routed to the main window.
class RecordingShell : public IExperimentShell {
public:
    // The document calls return null and the shutdown query returns false, so a test that depends
    // on a real main window gets nothing from here. The commands are kept in the order they were
    // sent.
    IDAQSystemDocument* NewDAQSystemDocument(BOOL) override { return nullptr; }
    IDAQSystemDocument* OpenDAQSystemDocumentFor(CMElement*) override { return nullptr; }
    void DestroyProgressForm() override {}
    void SendMainWindowCommand(UINT id) override { commands.push_back(id); }
    bool IsShuttingDown() const override { return false; }
    std::vector<UINT> commands;
};

// The points of each subsystem start with a letter of their own, T, F or R, which is what lets
// AddPlan find the subsystem from a sensor's name.
const QString kTarget = QStringLiteral("Cabin");
const QString kA = QStringLiteral("Floor");
const QString kB = QStringLiteral("Roof");

// A 16-channel project: unit list 0 with units "101" to "108" on slots 0
// and 1 (eight units, sixteen channels); the target "Cabin" with local
// point T1, "Floor" with F1, F2, F3 and "Roof" with R1, R2.
class ExpPlanMapDialogs : public ::testing::Test {
protected:
    // Order matters here: the subsystems must be in the assignment before SetPoints looks them up,
    // and the modified flag is cleared last so that each test starts from an unmodified document.
    void SetUp() override
    {
        ASSERT_TRUE(testing_support::UseEnglishBundle());
        m_hooks.Install(SetOpenProjectDocument, &doc);
        m_hooks.Install(SetExperimentShell, &shell);
        root = doc.GetProject();
        root->SetChannelCount(16);
        CTLXOmraListOwner lists;
        lists.push_back(std::make_unique<CTLXOmraList>(0));
        // Four units fill a slot and each unit has two channels. Unit 5 is "106" on slot 1,
        // position 1, and has the plan rows 10 and 11. In general row / 2 gives the unit and row %
        // 2 its channel, a rule that the row numbers in the tests below rely on.
        for (int u = 0; u < 8; ++u)
            lists[0]->SetText(u / 4, u % 4, QString::number(101 + u));
        root->SetOmraLists(std::move(lists));
        root->SetTargetSubsystem(kTarget);
        CZuSubsystemTable all;
        for (const QString& s : {kTarget, kA, kB})
            all.Add(s);
        CSensorAssignment* assignment = root->GetSensorAssignment();
        assignment->AddSubsystems(&all);
        SetPoints(kTarget, {"T1"});
        SetPoints(kA, {"F1", "F2", "F3"});
        SetPoints(kB, {"R1", "R2"});
        doc.SetModifiedFlag(FALSE);
    }

    // The windows are destroyed while doc and shell still exist, the deletes they posted are
    // carried out, and the hooks are taken back only then.
    void TearDown() override
    {
        CDlgExpPlanList::DestroyInstance();
        CDlgExpPlanMap::DestroyInstance();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_hooks.RestoreAll();
    }

    // The subsystem must already be in the assignment, since the index found is used as it is. The
    // count is set first to make room for the points.
    void SetPoints(const QString& subsystem, const QStringList& points)
    {
        CSensorAssignment* assignment = root->GetSensorAssignment();
        const int i = assignment->FindSubsystem(subsystem);
        assignment->SetLocalPointCount(i, static_cast<int>(points.size()));
        for (int k = 0; k < points.size(); ++k)
            assignment->SetLocalPoint(i, k, points[k]);
    }

    CTLXSensorMapList& Plans() { return *root->GetSensorMapList(); }

    // A stored plan with these rows wired (sensor, subsystem by its first letter).
    CTLXSensorMap* AddPlan(const QString& name, std::initializer_list<std::pair<int, const char*>> rows)
    {
        // The plan belongs to system 0 and is owned by the project's list; callers keep a plain
        // pointer.
        CTLXSensorMap* plan = Plans().AddMap(0, &name);
        for (const auto& [row, sensor] : rows) {
            plan->SetRowSensor(row, QString::fromLatin1(sensor));
            // Any first letter other than T or F means Roof, so a plan with another subsystem has
            // to set its rows itself, as the test of the column widths does.
            plan->SetRowSubsystem(row, sensor[0] == 'T' ? kTarget : sensor[0] == 'F' ? kA : kB);
        }
        return plan;
    }

    // The sensors of map rows first to last of the plan ("-" for none).
    static QStringList Sensors(const CTLXSensorMap& plan, int first, int last)
    {
        // Both ends are included, so (0, 0) gives one entry. The range has to lie within the rows
        // the plan holds, which may go beyond the project's channels.
        QStringList out;
        for (int r = first; r <= last; ++r) {
            const QString s = plan.Rows()[static_cast<std::size_t>(r)].strSensor;
            out << (s.isEmpty() ? QStringLiteral("-") : s);
        }
        return out;
    }

    // The list is a single window: if it is open, the same one comes back and only its mode
    // changes.
    CDlgExpPlanList* OpenList(int mode)
    {
        CDlgExpPlanList* list = CDlgExpPlanList::ShowExpPlanList(root, nullptr);
        list->SetMode(mode);
        return list;
    }

    // The plan map opened from the list in that mode on that plan.
    CDlgExpPlanMap* OpenMap(int mode, CTLXSensorMap* plan)
    {
        // A plan is viewed from the list in Select mode and made or edited from the list in Manage
        // mode, so the list is put into the fitting mode before the map opens. The list stays
        // open, and tests can reach it through its Instance.
        OpenList(mode == CDlgExpPlanMap::ViewPlan ? CDlgExpPlanList::Select : CDlgExpPlanList::Manage)
            ->OpenPlanMap(mode, plan);
        return CDlgExpPlanMap::Instance();
    }

    // Returns a copy, so a result taken earlier does not change when more messages come.
    std::vector<QString> Messages() { return env.ui().Messages(); }

    testing_support::TestEnvironment env;
    CVARNODoc doc;
    CVARNOProject* root = nullptr;
    RecordingShell shell;

private:
    // Last member, so first destroyed: no hook is left pointing at doc or shell once those are
    // gone.
    CHookInstallations m_hooks;
};

// ---------------------------------------------------------------- plan list

TEST_F(ExpPlanMapDialogs, OpeningTheListKeepsTheChannelDatabase)
{
    // An entry that no plan accounts for. If opening the list rebuilt the database from the plans,
    // this entry would be lost or the count would change.
    auto* imported = new COmraChDB::CItem;
    imported->SetSensorId(QStringLiteral("imported"));
    root->GetOmraChDB()->GetItemList()->Add(imported);
    AddPlan(QStringLiteral("Run"), {{0, "T1"}});
    for (int mode : {CDlgExpPlanList::Manage, CDlgExpPlanList::Select}) {
        // Without this the second round would get the window of the first, and opening in Select
        // mode would not be tested.
        CDlgExpPlanList::DestroyInstance();
        CDlgExpPlanList* list = OpenList(mode);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->List()->topLevelItemCount(), 1);
        EXPECT_EQ(root->GetOmraChDB()->GetItemList()->GetSize(), 1) << "mode " << mode;
    }
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(ExpPlanMapDialogs, TheListShowsItsColumnsAndTheButtonsOfItsMode)
{
    // F1 and F2 fill unit 0 and F3 takes the first channel of unit 1, hence two units and 2 * 2 =
    // 4 channels in the row's text.
    CTLXSensorMap* plan = AddPlan(QStringLiteral("Run"), {{0, "F1"}, {1, "F2"}, {2, "F3"}});
    plan->SetComment(QStringLiteral("idle"));
    CDlgExpPlanList* list = OpenList(CDlgExpPlanList::Manage);
    const QTreeWidgetItem* row = list->List()->topLevelItem(0);
    // Three channels wired on two units: the second unit's free channel counts.
    const QStringList expected{"Run", "2", "4", "System 0", "idle"};
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(row->text(c), expected[c]) << c;
    EXPECT_EQ(list->List()->headerItem()->text(1), QStringLiteral("OMRA"));

    // Each button belongs to one of the two modes. The check uses isHidden and not isVisible, so
    // it looks at what the mode set on the button itself.
    const UINT manage[] = {2001, 2002, 2004, 2009, 3031, 3036, 3032};
    const UINT select[] = {2003, 2005};
    for (int mode : {CDlgExpPlanList::Manage, CDlgExpPlanList::Select}) {
        list->SetMode(mode);
        for (UINT id : manage)
            EXPECT_EQ(!list->Button(id)->isHidden(), mode == CDlgExpPlanList::Manage) << id;
        for (UINT id : select)
            EXPECT_EQ(!list->Button(id)->isHidden(), mode == CDlgExpPlanList::Select) << id;
    }
    EXPECT_EQ(CDlgExpPlanList::ShowExpPlanList(root, nullptr), list) << "one list";
}

// Measures the text of each cell with the font it is drawn in and compares it with the column's
// width, first in the list and then in the map.
TEST_F(ExpPlanMapDialogs, TheListAndTheMapAreWideEnoughForTheirTexts)
{
    // Unit names as long as the units' serial numbers, a long comment, a
    // long sensor id and subsystem name: wider than the columns' own widths.
    CTLXOmraListOwner lists;
    lists.push_back(std::make_unique<CTLXOmraList>(0));
    for (int u = 0; u < 8; ++u)
        lists[0]->SetText(u / 4, u % 4, QString::number(10100001 + u));
    root->SetOmraLists(std::move(lists));
    const QString longSubsystem = QStringLiteral("Side Frame Left Rear Lower");
    CZuSubsystemTable more;
    more.Add(longSubsystem);
    root->GetSensorAssignment()->AddSubsystems(&more);
    CTLXSensorMap* plan = AddPlan(QStringLiteral("A plan with a long name"), {{0, "T1"}});
    plan->SetRowSensor(1, QStringLiteral("ACC-TRIAXIAL-000123-X"));
    plan->SetRowSubsystem(1, longSubsystem);
    plan->SetComment(QStringLiteral("run-up in third gear, windows closed"));

    CDlgExpPlanList* list = OpenList(CDlgExpPlanList::Manage);
    QTreeWidget* rows = list->List();
    ASSERT_EQ(rows->topLevelItemCount(), 1);
    // Qt's item views keep this margin, the focus frame's plus one pixel, on both sides of the
    // text, so a column needs the text's width and twice the margin to show it uncut.
    const int itemMargin = rows->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, rows) + 1;
    for (int c = 0; c < rows->columnCount(); ++c) {
        const QString text = rows->topLevelItem(0)->text(c);
        EXPECT_GE(rows->columnWidth(c), rows->fontMetrics().horizontalAdvance(text) + 2 * itemMargin)
            << c << " \"" << text.toStdString() << "\"";
    }

    CDlgExpPlanMap* map = OpenMap(CDlgExpPlanMap::EditPlan, plan);
    ASSERT_NE(map, nullptr);
    const CEmbeddedGridWnd* grid = map->Grid();
    // These two checks make sure that the long texts really are in the grid; with short or empty
    // cells the width comparison would pass without proving anything.
    ASSERT_EQ(grid->GetTextMatrix(1, 2), QStringLiteral("10100001")) << "sure of what is measured";
    ASSERT_EQ(grid->GetTextMatrix(2, 5), longSubsystem);
    // A cell's text lies inside the item's margins and the grid line.
    const int cellMargin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    const int fixedCols = grid->Model()->FixedCols();
    // Grid columns count the fixed ones and view columns do not, so columnWidth takes c -
    // fixedCols.
    for (int c = fixedCols; c < grid->GetCols(); ++c) {
        for (int r = 0; r < grid->GetRows(); ++r) {
            const QString text = grid->GetTextMatrix(r, c);
            QFont font = grid->font();
            // Header cells are bold and so wider than the same text in the plain font.
            font.setBold(grid->Model()->Style(r, c).bold);
            EXPECT_GE(grid->columnWidth(c - fixedCols), QFontMetrics(font).horizontalAdvance(text) + 2 * cellMargin + 1)
                << r << "," << c << " \"" << text.toStdString() << "\"";
        }
    }
}

TEST_F(ExpPlanMapDialogs, DeletingTwoSelectedPlansRenumbersTheRest)
{
    AddPlan(QStringLiteral("P1"), {});
    CTLXSensorMap* p2 = AddPlan(QStringLiteral("P2"), {});
    AddPlan(QStringLiteral("P3"), {});
    CDlgExpPlanList* list = OpenList(CDlgExpPlanList::Manage);
    // The two plans are not neighbours: once plan 0 is gone, plan 2 has index 1, so a deletion
    // that kept using the old indexes would miss it. P2 has to survive.
    list->SelectPlans({0, 2});
    // The answers are queued before the command because the question is answered at once. The
    // first round is cancelled and keeps all three plans; the same selection is still there for
    // the second.
    env.ui().QueueAnswer(IDCANCEL);
    list->ExecuteCommand(ExpPlanListCmd::DeletePlans);
    EXPECT_EQ(Plans().GetCount(), 3);
    env.ui().QueueAnswer(IDOK);
    list->ExecuteCommand(ExpPlanListCmd::DeletePlans);
    EXPECT_EQ(Messages(), (std::vector<QString>{ResString(6048), ResString(6048)}));
    ASSERT_EQ(Plans().GetCount(), 1);
    EXPECT_EQ(Plans().GetMap(0), p2);
    ASSERT_EQ(list->List()->topLevelItemCount(), 1);
    EXPECT_EQ(list->List()->topLevelItem(0)->text(0), QStringLiteral("P2"));
    // The item stores its plan's index. P2 had 1 and must now have 0, or later commands on this
    // item would reach for a plan that is not there.
    EXPECT_EQ(list->List()->topLevelItem(0)->data(0, Qt::UserRole).toInt(), 0);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(ExpPlanMapDialogs, MovesStopAtTheEndsOfTheList)
{
    CTLXSensorMap* p1 = AddPlan(QStringLiteral("P1"), {});
    CTLXSensorMap* p2 = AddPlan(QStringLiteral("P2"), {});
    CDlgExpPlanList* list = OpenList(CDlgExpPlanList::Manage);
    list->SelectPlans({0});
    // Moving the first plan up and the last one down changes nothing and must not mark the project
    // as modified either.
    list->ExecuteCommand(ExpPlanListCmd::MoveUp);
    list->SelectPlans({1});
    list->ExecuteCommand(ExpPlanListCmd::MoveDown);
    EXPECT_EQ(Plans().GetMap(0), p1);
    EXPECT_FALSE(doc.IsModified());

    // Plan 1 is still selected from the move that was refused. The selection goes along with the
    // plan to index 0, so that repeated moves act on the same plan.
    list->ExecuteCommand(ExpPlanListCmd::MoveUp);
    EXPECT_EQ(Plans().GetMap(0), p2);
    EXPECT_EQ(list->List()->topLevelItem(0)->text(0), QStringLiteral("P2"));
    EXPECT_EQ(list->SelectedPlans(), std::vector<int>({0}));
    EXPECT_TRUE(doc.IsModified());
}

// Applying replaces the channel database by the plan's wired rows, builds the sensor bundles,
// sends one command to the main window and closes the list. Row 1 becomes unit 101, channel 1, and
// row 2 becomes unit 102, channel 0.
TEST_F(ExpPlanMapDialogs, ApplyFillsTheDatabaseRoutesThePropertyListAndCloses)
{
    // Unit 101 wired on channel 1 only; unit 102 on channel 0; a sensor on
    // row 16, beyond the 16 channels.
    CTLXSensorMap* plan = AddPlan(QStringLiteral("Run"), {{1, "F1"}, {2, "F2"}, {16, "R1"}});
    auto* stale = new COmraChDB::CItem;
    root->GetOmraChDB()->GetItemList()->Add(stale);
    CDlgExpPlanList* list = OpenList(CDlgExpPlanList::Select);
    list->SelectPlans({0});
    list->ExecuteCommand(ExpPlanListCmd::ApplyPlan);

    const COmraChDB::CItemList& items = *root->GetOmraChDB()->GetItemList();
    ASSERT_EQ(items.GetSize(), 2) << "the old entry went, row 16 stays out";
    EXPECT_EQ(items.GetAt(0)->GetOmraSerial(), QStringLiteral("101"));
    EXPECT_EQ(items.GetAt(0)->GetChannel(), 1);
    EXPECT_EQ(items.GetAt(1)->GetSensorId(), QStringLiteral("F2"));
    const CSensorBundle* first = root->GetSensorProject()->FindBundle(QStringLiteral("101-OMRA"));
    ASSERT_NE(first, nullptr);
    // The position in the bundle is the channel, so F1 stays at index 1 and the unwired channel 0
    // keeps an empty place before it.
    EXPECT_EQ(first->GetSensorIDs(), (QStringList{QString(), QStringLiteral("F1")}));
    EXPECT_EQ(plan->GetName(), QStringLiteral("Run"));
    EXPECT_EQ(shell.commands, std::vector<UINT>({1110}));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(CDlgExpPlanList::Instance(), nullptr) << "the list closes";
}

// ---------------------------------------------------------------- plan map grid

TEST_F(ExpPlanMapDialogs, ASixteenChannelGridIsOneBlockWithRowsOneToSixteen)
{
    CTLXSensorMap* plan = AddPlan(QStringLiteral("Run"), {{3, "F1"}});
    CDlgExpPlanMap* map = OpenMap(CDlgExpPlanMap::EditPlan, plan);
    ASSERT_NE(map, nullptr);
    const CEmbeddedGridWnd* grid = map->Grid();
    // One header row and 32 channel rows. A block has room for four slots even though 16 channels
    // fill two, so the lower half stays blank.
    ASSERT_EQ(grid->GetRows(), 33);
    ASSERT_EQ(grid->GetCols(), 6) << "column 0 and one block of five";
    const QStringList headers{"Slot", "OMRA", "CH#", "Sensor", "Subsystem"};
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(grid->GetTextMatrix(0, c + 1), headers[c]);
        EXPECT_TRUE(grid->Model()->Style(0, c + 1).bold);
        EXPECT_EQ(grid->Model()->Style(0, c + 1).back, QColor(204, 255, 204));
    }
    EXPECT_EQ(grid->GetTextMatrix(1, 1), QStringLiteral("Slot 1"));
    EXPECT_EQ(grid->GetTextMatrix(9, 1), QStringLiteral("Slot 2"));
    // Grid row 16 is plan row 15: unit 15 / 2 = 7, which is "108", and its second channel,
    // numbered from one in the grid.
    EXPECT_EQ(grid->GetTextMatrix(16, 2), QStringLiteral("108"));
    EXPECT_EQ(grid->GetTextMatrix(16, 3), QStringLiteral("2"));
    EXPECT_EQ(grid->Model()->Style(16, 2).back, QColor(255, 255, 204));
    for (int c = 1; c <= 5; ++c)
        EXPECT_EQ(grid->GetTextMatrix(17, c), QString()) << "row 17 is beyond the channels";
    // The slot cell covers eight rows, the unit cell two (view cells start
    // below and right of the fixed ones).
    EXPECT_EQ(grid->rowSpan(8, 0), 8);
    EXPECT_EQ(grid->rowSpan(2, 1), 2);
    // Row 3 (grid row 4): a stored row, not placed in this window, is black.
    EXPECT_EQ(grid->GetTextMatrix(4, 4), QStringLiteral("F1"));
    EXPECT_EQ(grid->GetTextMatrix(4, 5), kA);
    EXPECT_EQ(grid->Model()->Style(4, 4).fore, QColor(0, 0, 0));
    EXPECT_EQ(map->Button(ExpPlanMapCmd::Units)->text(), QStringLiteral("System 0"));
}

// The static conversions and the drawn grid must agree. Row 39 is 39 % 32 + 1 = 8 in the grid and
// lies in block 39 / 32 = 1, whose first column is 1 * 5 + 1 = 6. Column 8 belongs to the same
// block, so (8, 8) leads back to 39.
TEST_F(ExpPlanMapDialogs, BlocksFollowTheChannelCountAndMapRowsTheirCells)
{
    root->SetChannelCount(40);
    CDlgExpPlanMap* map = OpenMap(CDlgExpPlanMap::NewPlan, nullptr);
    // Five slots make two blocks; row 39 is the last channel of the second.
    EXPECT_EQ(map->Grid()->GetCols(), 11);
    // Row 8 is the last row of the slot's span, and the text can be read there too. Row 9 would be
    // the sixth slot, which 40 channels do not reach.
    EXPECT_EQ(map->Grid()->GetTextMatrix(8, 6), QStringLiteral("Slot 5"));
    EXPECT_EQ(map->Grid()->GetTextMatrix(9, 6), QString());
    EXPECT_EQ(CDlgExpPlanMap::MapRowOf(8, 8), 39);
    EXPECT_EQ(CDlgExpPlanMap::GridRowOf(39), 8);
    EXPECT_EQ(CDlgExpPlanMap::BlockColOf(39), 6);
}

// A channel count beyond what a system can number (set past the readers,
// which refuse it) is taken as the 32768 a system can have: 4096 slots in
// 1024 blocks, and the plan's 256 rows in the first eight.
TEST_F(ExpPlanMapDialogs, AChannelCountBeyondTheSystemIsHeldToIt)
{
    root->SetChannelCount(2147483647);
    CDlgExpPlanMap* map = OpenMap(CDlgExpPlanMap::NewPlan, nullptr);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetChannelCount(), 32768);
    EXPECT_EQ(map->Grid()->GetCols(), 1 + 1024 * 5);
    // Plan row 255 is at grid row 255 % 32 + 1 = 32 and in slot 255 / 8 = 31, shown as 32.
    EXPECT_EQ(map->Grid()->GetTextMatrix(32, CDlgExpPlanMap::BlockColOf(255)), QStringLiteral("Slot 32"));
}

// ---------------------------------------------------------------- moves

TEST_F(ExpPlanMapDialogs, MoveUpFromAChannelOneCellMovesTheWholeUnit)
{
    CTLXSensorMap* plan = AddPlan(QStringLiteral("Run"), {{0, "T1"}, {4, "R1"}, {5, "R2"}});
    CDlgExpPlanMap* map = OpenMap(CDlgExpPlanMap::EditPlan, plan);
    // Row 5 is the second channel of unit 2. The move takes rows 4 and 5 together and swaps them
    // with the empty unit 1, so the sensors arrive on rows 2 and 3.
    map->SelectRows(5, 5);
    map->ExecuteCommand(ExpPlanMapCmd::MoveUp);
    EXPECT_EQ(Sensors(map->WorkingPlan(), 0, 5), (QStringList{"T1", "-", "R1", "R2", "-", "-"}));
    EXPECT_EQ(map->RememberedRows(), std::vector<int>({2, 3}));
    // The current cell goes along to the first row of the moved unit: plan row 2 is grid row 3.
    EXPECT_EQ(map->Grid()->GetRow(), 3);
    EXPECT_EQ(map->Grid()->GetCol(), 4);
    EXPECT_EQ(map->Grid()->GetTextMatrix(3, 4), QStringLiteral("R1"));
    EXPECT_EQ(Sensors(*plan, 0, 5), (QStringList{"T1", "-", "-", "-", "R1", "R2"})) << "the stored plan waits";

    // The remembered unit goes on up; at row 0 it stops.
    map->ExecuteCommand(ExpPlanMapCmd::MoveUp);
    map->ExecuteCommand(ExpPlanMapCmd::MoveUp);
    EXPECT_EQ(Sensors(map->WorkingPlan(), 0, 3), (QStringList{"R1", "R2", "T1", "-"}));
    EXPECT_EQ(map->RememberedRows(), std::vector<int>({0, 1}));
}

TEST_F(ExpPlanMapDialogs, LocalPointsFollowTheUnitOrderAfterAMove)
{
    // Roof on unit 0; Floor on units 1 (F1, F2) and 2 (F3).
    CTLXSensorMap* plan = AddPlan(QStringLiteral("Run"), {{0, "R1"}, {1, "R2"}, {2, "F1"}, {3, "F2"}, {4, "F3"}});
    CDlgExpPlanMap* map = OpenMap(CDlgExpPlanMap::EditPlan, plan);
    // Floor's second unit goes above its first: local point 1 moves with
    // the order, onto the unit now placed first.
    map->SelectRows(4, 4);
    map->ExecuteCommand(ExpPlanMapCmd::MoveUp);
    // The picture is the same as before although two units changed places. The points are given
    // out again in unit order; a plain swap would have left F3 on row 2 and F1 and F2 on rows 4
    // and 5.
    EXPECT_EQ(Sensors(map->WorkingPlan(), 0, 5), (QStringList{"R1", "R2", "F1", "F2", "F3", "-"}));
    // Above Roof's unit.
    map->ExecuteCommand(ExpPlanMapCmd::MoveUp);
    // The remembered unit is now on rows 2 and 3 and passes Roof's. Floor's points keep their
    // order over the units 0 and 2, with Roof between them.
    EXPECT_EQ(Sensors(map->WorkingPlan(), 0, 5), (QStringList{"F1", "F2", "R1", "R2", "F3", "-"}));
    EXPECT_EQ(map->WorkingPlan().Rows()[2].strSubsystem, kB);
}

TEST_F(ExpPlanMapDialogs, MoveDownAtTheLastChannelDoesNothing)
{
    CTLXSensorMap* plan = AddPlan(QStringLiteral("Run"), {{14, "R1"}, {15, "R2"}, {12, "F1"}, {13, "F2"}});
    CDlgExpPlanMap* map = OpenMap(CDlgExpPlanMap::EditPlan, plan);
    // The selection includes unit 7, the last of the 16 channels, so the block cannot go down.
    // Reading on to row 17 shows that nothing was pushed past the channels, and the units stay
    // remembered after the refused move.
    map->SelectRows(12, 15);
    map->ExecuteCommand(ExpPlanMapCmd::MoveDown);
    EXPECT_EQ(Sensors(map->WorkingPlan(), 12, 17), (QStringList{"F1", "F2", "R1", "R2", "-", "-"}));
    EXPECT_EQ(map->RememberedRows(), std::vector<int>({12, 13, 14, 15}));

    // One unit further up goes down by one unit.
    map->SelectRows(12, 12);
    // Unit 6 alone has a place below it: it swaps with unit 7, so F1 and F2 end on rows 14 and 15.
    map->ExecuteCommand(ExpPlanMapCmd::MoveDown);
    EXPECT_EQ(Sensors(map->WorkingPlan(), 12, 15), (QStringList{"R1", "R2", "F1", "F2"}));
    EXPECT_EQ(map->RememberedRows(), std::vector<int>({14, 15}));
}

TEST_F(ExpPlanMapDialogs, DroppingThreeUnitsOnTheLastUnitDoesNothing)
{
    CTLXSensorMap* plan = AddPlan(QStringLiteral("Run"), {{0, "F1"}, {1, "F2"}, {2, "F3"}, {4, "T1"}, {14, "R1"}});
    CDlgExpPlanMap* map = OpenMap(CDlgExpPlanMap::EditPlan, plan);
    // Rows 0 to 5 are three units. Dropped on grid row 16, which is unit 7, they would need the
    // rows 14 to 19, but the channels end at row 15. The drop is refused whole and still ends the
    // move.
    map->SelectRows(0, 5);
    map->ExecuteCommand(ExpPlanMapCmd::Drag);
    ASSERT_TRUE(map->IsDragging());
    map->SelectCell(16, 4);
    map->DropOnCurrentCell();
    EXPECT_FALSE(map->IsDragging());
    EXPECT_EQ(Sensors(map->WorkingPlan(), 0, 15), Sensors(*plan, 0, 15));

    // The command again cancels a move; a drop on a channel-1 cell takes its unit.
    map->ExecuteCommand(ExpPlanMapCmd::Drag);
    map->ExecuteCommand(ExpPlanMapCmd::Drag);
    EXPECT_FALSE(map->IsDragging());
    map->SelectRows(4, 4);
    map->ExecuteCommand(ExpPlanMapCmd::Drag);
    // Grid row 12 is plan row 11, the second channel of unit 5. The drop goes to the start of that
    // unit, so T1 lands on row 10 and keeps its own channel.
    map->SelectCell(12, 5);
    map->DropOnCurrentCell();
    EXPECT_EQ(Sensors(map->WorkingPlan(), 4, 11), (QStringList{"-", "-", "-", "-", "-", "-", "T1", "-"}));
}

TEST_F(ExpPlanMapDialogs, AMoveByMouseEndsWhereTheButtonIsReleasedOnTheGrid)
{
    CTLXSensorMap* plan = AddPlan(QStringLiteral("Run"), {{0, "T1"}, {2, "R1"}, {3, "R2"}});
    CDlgExpPlanMap* map = OpenMap(CDlgExpPlanMap::EditPlan, plan);
    CEmbeddedGridWnd* grid = map->Grid();
    QWidget* viewport = grid->viewport();
    // CellRect counts from the grid's corner, while the mouse events go to the viewport, so the
    // point is converted.
    const auto at = [&](int row, int col) { return viewport->mapFrom(grid, grid->CellRect(row, col).center()); };
    map->SelectRows(2, 3);
    map->ExecuteCommand(ExpPlanMapCmd::Drag);
    ASSERT_TRUE(map->IsDragging());
    // The press picks the cell of row 9 (grid row 10) and keeps the units;
    // the release drops them there.
    QTest::mousePress(viewport, Qt::LeftButton, {}, at(10, 4));
    EXPECT_EQ(map->RememberedRows(), std::vector<int>({2, 3}));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at(10, 4));
    EXPECT_FALSE(map->IsDragging());
    EXPECT_EQ(Sensors(map->WorkingPlan(), 0, 9), (QStringList{"T1", "-", "-", "-", "-", "-", "-", "-", "R1", "R2"}));
    // A press while not moving forgets the remembered units.
    QTest::mousePress(viewport, Qt::LeftButton, {}, at(1, 4));
    EXPECT_TRUE(map->RememberedRows().empty());
}

TEST_F(ExpPlanMapDialogs, TheUnitRegistrationRelinksTheWorkingPlan)
{
    CTLXOmraListOwner lists;
    lists.push_back(std::make_unique<CTLXOmraList>(0));
    lists.push_back(std::make_unique<CTLXOmraList>(4));
    // The only unit of this list is on slot 1, so its rows start at 8 and not at 0. That separates
    // the place of a unit from the number of units.
    lists[1]->SetText(1, 0, QStringLiteral("301"));
    root->SetOmraLists(std::move(lists));
    CDlgExpPlanMap* map = OpenMap(CDlgExpPlanMap::NewPlan, nullptr);
    EXPECT_EQ(map->Button(ExpPlanMapCmd::Units)->text(), QStringLiteral("System 0"));
    // Runs in place of the modal loop: it picks the second table by its index and accepts. Another
    // kind of dialog is rejected, so the checks that follow would fail and the test would not
    // hang.
    CScopedHook runner = InstallHook(SetDialogRunner, [](QDialog& dialog) {
        auto* units = dynamic_cast<CDlgRegTLXOmra*>(&dialog);
        if (!units)
            return static_cast<int>(QDialog::Rejected);
        units->OnSelectTable(1);
        units->accept();
        return dialog.result();
    });
    map->ExecuteCommand(ExpPlanMapCmd::Units);
    runner.Restore();
    EXPECT_EQ(map->WorkingPlan().GetSystemNo(), 4);
    // One unit gives two rows, wherever in the list it is placed. The unit's name appears at grid
    // row 9, the first row of the second slot.
    EXPECT_EQ(map->WorkingPlan().GetRowCount(), 2);
    EXPECT_EQ(map->Button(ExpPlanMapCmd::Units)->text(), QStringLiteral("System 4"));
    EXPECT_EQ(map->Grid()->GetTextMatrix(9, 2), QStringLiteral("301"));
}

// A table that a stored plan refers to must not be deleted, even when the registration is opened
// from the map of a different plan. The map's own new plan uses system 0, so it is the stored plan
// alone that holds system 4.
TEST_F(ExpPlanMapDialogs, TheUnitRegistrationOfTheMapKeepsATableThatAPlanUses)
{
    CTLXOmraListOwner lists;
    lists.push_back(std::make_unique<CTLXOmraList>(0));
    lists.push_back(std::make_unique<CTLXOmraList>(4));
    root->SetOmraLists(std::move(lists));
    const QString name = QStringLiteral("On four");
    Plans().AddMap(4, &name);
    CDlgExpPlanMap* map = OpenMap(CDlgExpPlanMap::NewPlan, nullptr);
    int tables = 0;
    CScopedHook runner = InstallHook(SetDialogRunner, [&tables](QDialog& dialog) {
        auto* units = dynamic_cast<CDlgRegTLXOmra*>(&dialog);
        if (!units)
            return static_cast<int>(QDialog::Rejected);
        units->OnSelectTable(1);
        units->OnDelete();
        // Counted inside the runner, while the dialog still exists. Two tables left means that the
        // deletion was refused.
        tables = units->GetTableCount();
        return static_cast<int>(QDialog::Rejected);
    });
    map->ExecuteCommand(ExpPlanMapCmd::Units);
    runner.Restore();
    EXPECT_EQ(tables, 2);
    EXPECT_EQ(Messages().back(), FormatResString(7127, {FormatResString(7126, {4})}));
}

TEST_F(ExpPlanMapDialogs, RemovingASubsystemAsksAndTheTargetStays)
{
    CTLXSensorMap* plan = AddPlan(QStringLiteral("Run"), {{0, "T1"}, {2, "F1"}, {3, "F2"}});
    CDlgExpPlanMap* map = OpenMap(CDlgExpPlanMap::EditPlan, plan);
    // Grid row 1 holds T1 of the target subsystem. The command answers with a message and asks
    // nothing, so no answer is queued for it.
    map->SelectCell(1, 4);
    map->ExecuteCommand(ExpPlanMapCmd::RemoveSubsystem);
    EXPECT_EQ(Messages().back(), ResString(6229));
    // Any row of the subsystem will do: this is F2's row, and F1 goes as well.
    map->SelectCell(4, 5);
    env.ui().QueueAnswer(IDCANCEL);
    map->ExecuteCommand(ExpPlanMapCmd::RemoveSubsystem);
    // Used rows are counted by whole units: T1's unit and Floor's unit make four, although three
    // sensors are wired. Four after the cancelled question means that nothing was removed.
    EXPECT_EQ(map->WorkingPlan().GetUsedRowCount(), 4);
    env.ui().QueueAnswer(IDOK);
    map->ExecuteCommand(ExpPlanMapCmd::RemoveSubsystem);
    EXPECT_EQ(Messages().back(), QStringLiteral("Delete \"Floor\"?"));
    EXPECT_EQ(Sensors(map->WorkingPlan(), 0, 3), (QStringList{"T1", "-", "-", "-"}));
    EXPECT_EQ(map->Grid()->GetTextMatrix(3, 4), QString());
}

// ---------------------------------------------------------------- final command and clipboard

TEST_F(ExpPlanMapDialogs, ANewPlanStartsWithTheTargetAndIsSavedUnderAUniqueName)
{
    // This plan takes the name "Plan 1", so the map proposes "Plan 2" for the new one.
    AddPlan(QStringLiteral("Plan 1"), {});
    CDlgExpPlanList* list = OpenList(CDlgExpPlanList::Manage);
    list->ExecuteCommand(ExpPlanListCmd::NewPlan);
    CDlgExpPlanMap* map = CDlgExpPlanMap::Instance();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->NameEdit()->text(), QStringLiteral("Plan 2"));
    EXPECT_EQ(map->Button(ExpPlanMapCmd::Final)->text(), ResString(6234));
    EXPECT_EQ(Sensors(map->WorkingPlan(), 0, 1), (QStringList{"T1", "-"}));
    EXPECT_EQ(map->Grid()->Model()->Style(1, 4).fore, QColor(255, 0, 0)) << "placed here: red";

    // Typing a name that is taken is not refused: saving adds a number to it, which gives "Plan 1
    // 1".
    map->NameEdit()->setText(QStringLiteral("Plan 1"));
    map->CommentEdit()->setText(QStringLiteral("front"));
    map->ExecuteCommand(ExpPlanMapCmd::Final);
    ASSERT_EQ(Plans().GetCount(), 2);
    const CTLXSensorMap* made = Plans().GetMap(1);
    EXPECT_EQ(made->GetName(), QStringLiteral("Plan 1 1"));
    EXPECT_EQ(made->GetComment(), QStringLiteral("front"));
    // Eight units with two channels each; the stored plan has rows for all of them and not just
    // for the one that is wired.
    EXPECT_EQ(made->GetRowCount(), 16);
    EXPECT_EQ(Sensors(*made, 0, 1), (QStringList{"T1", "-"}));
    EXPECT_EQ(list->List()->topLevelItemCount(), 2) << "the list is refilled";
    EXPECT_TRUE(doc.IsModified());
    // The map closes by a posted delete, which has to be delivered here before the instance can be
    // expected to be gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(CDlgExpPlanMap::Instance(), nullptr);
}

TEST_F(ExpPlanMapDialogs, ATargetThatDoesNotFitIsSaid)
{
    CZuSubsystemTable big;
    big.Add(QStringLiteral("Engine"));
    root->GetSensorAssignment()->AddSubsystems(&big);
    QStringList points;
    // Seventeen points are one more than the 16 channels. The subsystem is then left out whole,
    // with no points placed, and the message names it.
    for (int k = 0; k < 17; ++k)
        points << QStringLiteral("E%1").arg(k);
    SetPoints(QStringLiteral("Engine"), points);
    root->SetTargetSubsystem(QStringLiteral("Engine"));
    CDlgExpPlanMap* map = OpenMap(CDlgExpPlanMap::NewPlan, nullptr);
    EXPECT_EQ(Messages(), std::vector<QString>{FormatResString(7117, {QStringLiteral("Engine")})});
    EXPECT_EQ(map->WorkingPlan().GetUsedRowCount(), 0);
}

TEST_F(ExpPlanMapDialogs, AnEditRenamesUniquelyAndKeepsItsPlace)
{
    AddPlan(QStringLiteral("A"), {});
    CTLXSensorMap* b = AddPlan(QStringLiteral("B"), {{0, "T1"}});
    CDlgExpPlanMap* map = OpenMap(CDlgExpPlanMap::EditPlan, b);
    EXPECT_EQ(map->Button(ExpPlanMapCmd::Final)->text(), ResString(6244));
    map->SelectRows(0, 0);
    // Unit 0 moves down by one, so T1 goes from row 0 to row 2.
    map->ExecuteCommand(ExpPlanMapCmd::MoveDown);
    map->NameEdit()->setText(QStringLiteral("A"));
    map->ExecuteCommand(ExpPlanMapCmd::Final);
    ASSERT_EQ(Plans().GetCount(), 2);
    // The edit is written into the same plan object at the same index; pointers to it and its
    // place in the list stay valid.
    EXPECT_EQ(Plans().GetMap(1), b);
    EXPECT_EQ(b->GetName(), QStringLiteral("A 1"));
    EXPECT_EQ(Sensors(*b, 0, 3), (QStringList{"-", "-", "T1", "-"}));
}

// The map works on its own copy, so deleting the stored plan does not take the edit away. The
// final command then finds no stored plan to write to and adds a new one, under the old name since
// that is free again. The local pointer to the deleted plan must not be used after the deletion.
TEST_F(ExpPlanMapDialogs, ThePlanBeingEditedCanBeDeletedAndIsThenSavedAsNew)
{
    CTLXSensorMap* plan = AddPlan(QStringLiteral("Run"), {{0, "T1"}});
    CDlgExpPlanMap* map = OpenMap(CDlgExpPlanMap::EditPlan, plan);
    CDlgExpPlanList* list = CDlgExpPlanList::Instance();
    list->SelectPlans({0});
    env.ui().QueueAnswer(IDOK);
    list->ExecuteCommand(ExpPlanListCmd::DeletePlans);
    ASSERT_EQ(Plans().GetCount(), 0);
    map->ExecuteCommand(ExpPlanMapCmd::Final);
    ASSERT_EQ(Plans().GetCount(), 1);
    EXPECT_EQ(Plans().GetMap(0)->GetName(), QStringLiteral("Run"));
    EXPECT_EQ(Sensors(*Plans().GetMap(0), 0, 0), QStringList{"T1"});
}

TEST_F(ExpPlanMapDialogs, InViewModeAPasteChangesOnlyTheWorkingPlan)
{
    CTLXSensorMap* stored = AddPlan(QStringLiteral("Run"), {{0, "T1"}});
    // A plan outside the project's list, used only to produce clipboard text. It is linked to the
    // project's units first, so its rows match those of the map.
    CTLXSensorMap other;
    other.Relink(root->GetOmraLists().front());
    other.SetRowSensor(4, QStringLiteral("R1"));
    other.SetRowSubsystem(4, kB);
    CDlgExpPlanMap* map = OpenMap(CDlgExpPlanMap::ViewPlan, stored);
    // Commands that would rearrange the plan are off in view mode, and so is the name. Paste stays
    // on but writes to the working copy.
    for (UINT id : {3005u, 3031u, 3036u, 3032u, 3034u, 2001u})
        EXPECT_FALSE(map->IsCommandEnabled(id)) << id;
    EXPECT_FALSE(map->NameEdit()->isEnabled());
    EXPECT_TRUE(map->IsCommandEnabled(ExpPlanMapCmd::Paste));

    QGuiApplication::clipboard()->setText(CExpPlanIO::WriteSensorMapText(other));
    map->ExecuteCommand(ExpPlanMapCmd::Paste);
    // The paste covers all rows: R1 arrives on row 4, and T1 disappears because row 0 is empty in
    // the text. Those are the one row given and the one emptied in the message. Roof is known to
    // the project, so only the sensor is reported as missing.
    EXPECT_EQ(Sensors(map->WorkingPlan(), 0, 4), (QStringList{"-", "-", "-", "-", "R1"}));
    EXPECT_EQ(map->Grid()->GetTextMatrix(5, 4), QStringLiteral("R1"));
    EXPECT_EQ(Sensors(*stored, 0, 4), (QStringList{"T1", "-", "-", "-", "-"}));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(Messages(),
              (std::vector<QString>{
                  QStringLiteral("Rows of the plan changed by the paste: 1 given a sensor and subsystem, 1 emptied."),
                  QStringLiteral("Sensors pasted into the plan that the sensor database does not have: \"R1\".")}));

    // The final command applies the stored plan as it was.
    map->CommentEdit()->setText(QStringLiteral("checked"));
    // In view mode this command applies the stored plan, so the database gets T1 and not the
    // pasted R1. The comment is the one thing written back to the plan.
    map->ExecuteCommand(ExpPlanMapCmd::Final);
    const COmraChDB::CItemList& items = *root->GetOmraChDB()->GetItemList();
    ASSERT_EQ(items.GetSize(), 1);
    EXPECT_EQ(items.GetAt(0)->GetSensorId(), QStringLiteral("T1"));
    EXPECT_EQ(stored->GetComment(), QStringLiteral("checked"));
    EXPECT_EQ(Sensors(*stored, 0, 4), (QStringList{"T1", "-", "-", "-", "-"}));
    EXPECT_EQ(CDlgExpPlanList::Instance()->List()->topLevelItem(0)->text(4), QStringLiteral("checked"));
}

// A paste said "The operation has finished." and marked the project
// modified for any text, emptied a row whose line gave a sensor and no
// subsystem, and took a sensor of any length and names the project lacks
// without a word. A paste that changes nothing says why and marks nothing;
// one that would empty a row by one field alone, or holds a sensor longer
// than the plan keeps, is refused whole; the names the project lacks are
// named.
TEST_F(ExpPlanMapDialogs, APasteSaysWhatItChangedAndMarksOnlyAChange)
{
    // F1 is put into the sensor database so that the last part of the test has one known sensor to
    // set against the unknown X9.
    SENSORINFO sensor = SENSORINFO::NewSensor();
    sensor.strID = QStringLiteral("F1");
    sensor.channel.nUnitCode = 7; // an accelerometer
    ASSERT_NE(root->GetSensorProject()->AddSensor(sensor), nullptr);
    CTLXSensorMap* plan = AddPlan(QStringLiteral("Run"), {{0, "T1"}, {1, "F1"}});
    CDlgExpPlanMap* map = OpenMap(CDlgExpPlanMap::EditPlan, plan);
    const QStringList before = {"T1", "F1", "-"};
    // Each text must leave the plan alone and give exactly the messages beside it: text with no
    // rows in it, a sensor without a subsystem, a sensor of 300 characters where 255 are kept (the
    // message quotes the first 40), and the plan's own text.
    const struct {
        QString text;
        std::vector<QString> said;
    } unchanged[] = {
        {QStringLiteral("hello"), {ResString(PlanningIds::PastedMapNoData)}},
        {QStringLiteral("\t\t1\tMIC1\n"),
         {QStringLiteral("Line 1 of the pasted text gives the sensor \"MIC1\" and the subsystem \"\" (fields 4 and 5): a "
                         "row of the plan takes a sensor and a subsystem together, and one of them alone would empty "
                         "the row. Nothing was pasted.")}},
        {QStringLiteral("\t\t1\t") + QString(300, QLatin1Char('s')) + QStringLiteral("\tCabin\n"),
         {QStringLiteral("The Sensor \"%1...\" on line 1 of the pasted text is longer than 255 characters, which the "
                         "plan keeps. Nothing was pasted.")
              .arg(QString(40, QLatin1Char('s')))}},
        {CExpPlanIO::WriteSensorMapText(*plan), {ResString(PlanningIds::PastedMapNoChange)}},
    };
    for (const auto& c : unchanged) {
        SCOPED_TRACE(c.text.left(60).toStdString());
        // Clears the messages of the previous case, since the whole list is compared.
        env.ui().Clear();
        QGuiApplication::clipboard()->setText(c.text);
        map->ExecuteCommand(ExpPlanMapCmd::Paste);
        EXPECT_EQ(Messages(), c.said);
        EXPECT_EQ(Sensors(map->WorkingPlan(), 0, 2), before);
        EXPECT_EQ(map->Grid()->GetTextMatrix(1, 5), kTarget);
        EXPECT_FALSE(doc.IsModified());
    }

    // Known names are taken without a word; unknown ones are named.
    env.ui().Clear();
    // The lines replace rows 0 to 2. Row 0 changes from T1 to F1, which counts as given and not as
    // emptied. F1 appears twice and is accepted both times.
    QGuiApplication::clipboard()->setText(QStringLiteral("\t\t1\tF1\tFloor\n\t\t2\tX9\tAttic\n\t\t3\tF1\tCabin\n"));
    map->ExecuteCommand(ExpPlanMapCmd::Paste);
    EXPECT_EQ(Messages(),
              (std::vector<QString>{
                  QStringLiteral("Rows of the plan changed by the paste: 3 given a sensor and subsystem, 0 emptied."),
                  QStringLiteral("Sensors pasted into the plan that the sensor database does not have: \"X9\"."),
                  QStringLiteral("Subsystems pasted into the plan that the project does not have: \"Attic\".")}));
    EXPECT_EQ(Sensors(map->WorkingPlan(), 0, 2), (QStringList{"F1", "X9", "F1"}));
    EXPECT_EQ(map->Grid()->GetTextMatrix(2, 5), QStringLiteral("Attic"));
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(ExpPlanMapDialogs, CopyWritesTheTextBlockWithLineFeeds)
{
    CTLXSensorMap* plan = AddPlan(QStringLiteral("Run"), {{1, "F1"}});
    CDlgExpPlanMap* map = OpenMap(CDlgExpPlanMap::EditPlan, plan);
    // With an empty clipboard, paste gives its own message; this has to be checked before Copy
    // fills the clipboard.
    QGuiApplication::clipboard()->clear();
    map->ExecuteCommand(ExpPlanMapCmd::Paste);
    EXPECT_EQ(Messages().back(), ResString(6018));

    map->ExecuteCommand(ExpPlanMapCmd::Copy);
    const QString text = QGuiApplication::clipboard()->text();
    EXPECT_FALSE(text.contains(QLatin1Char('\r')));
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Each of the 32 lines ends in a line feed, so splitting gives one empty part more. The text
    // covers the full block of four slots, not just the 16 channels in use.
    ASSERT_EQ(lines.size(), 33) << "32 lines and the end";
    // The slot and the unit are written on their first line and left blank on the lines after it;
    // the tabs stay, so each line has five fields.
    EXPECT_EQ(lines[0], QStringLiteral("Slot 1\t101\t1\t\t"));
    EXPECT_EQ(lines[1], QStringLiteral("\t\t2\tF1\tFloor"));
    EXPECT_EQ(Messages().back(), ResString(6168));
    EXPECT_FALSE(doc.IsModified()) << "a copy changes nothing";
}

TEST_F(ExpPlanMapDialogs, AnEditedPlanOfAnotherSystemKeepsItsUnitCount)
{
    CTLXOmraListOwner lists;
    lists.push_back(std::make_unique<CTLXOmraList>(0));
    for (int u = 0; u < 8; ++u)
        lists[0]->SetText(u / 4, u % 4, QString::number(101 + u));
    lists.push_back(std::make_unique<CTLXOmraList>(1));
    lists[1]->SetText(0, 0, QStringLiteral("201"));
    root->SetOmraLists(std::move(lists));
    // The plan belongs to system 1, which has a single unit, while the project's first list has
    // eight. If the map linked the working plan to the first list, it would show 16 rows and unit
    // "101" in place of 2 rows and "201".
    CTLXSensorMap* plan = Plans().AddMap(1);
    ASSERT_EQ(plan->GetRowCount(), 2);
    CDlgExpPlanMap* map = OpenMap(CDlgExpPlanMap::EditPlan, plan);
    EXPECT_EQ(map->WorkingPlan().GetRowCount(), 2) << "one unit: room for two channels";
    EXPECT_EQ(map->Button(ExpPlanMapCmd::Units)->text(), QStringLiteral("System 1"));
    EXPECT_EQ(map->Grid()->GetTextMatrix(1, 2), QStringLiteral("201"));
}

} // namespace
