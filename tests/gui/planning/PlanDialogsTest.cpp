// The plan editor, its holding plan, the plan list with the workbook export
// and the plan option dialogs, offscreen on a project with the example
// model: row contents, moves, drags, pasting and copying, closing and
// saving, the list's commands and the options' checks.
#include "core/channels/SensorProject.h"
#include "core/model/ModelProject.h"
#include "core/office/Workbook.h"
#include "core/planning/ExtUFDaqProject.h"
#include "core/planning/PlanEditing.h"
#include "core/planning/SensorAssignment.h"
#include "core/project/DemoProjectMaker.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "core/projectbase/ProjectWindow.h"
#include "gui/planning/PlanDialogs.h"
#include "gui/planning/PlanOptionDialogs.h"
#include "gui/project/DockTreeWnd.h"
#include "gui/ui/ControlRules.h"
#include "gui/ui/DialogRunner.h"
#include "gui/ui/EmbeddedGridWnd.h"
#include "platform/Resources.h"
#include "platform/ScopedHook.h"
#include "platform/Settings.h"
#include "gui/planning/PlanningTestNames.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace planning_testing;

namespace {

// The example model with the cabin as target; the dash panel has the local
// points D1, D2, D3 and the cabin M1; sensor D2 has the sensitivity 10; an
// external DAQ project whose plans have 16 rows.
class PlanDialogs : public ::testing::Test {
protected:
    // The order matters: the texts come first because the tests compare shown strings with
    // resource texts, and the model must exist before a target and sensors can refer to its
    // subsystems. A failed ASSERT here ends the set-up, and googletest then skips the test body,
    // so a test may use root and ext without checking them.
    void SetUp() override
    {
        ASSERT_TRUE(testing_support::UseEnglishBundle());
        doc.SetPathName(QDir(env.tempPath()).filePath(QStringLiteral("project.vrn")));
        // Makes doc the open project document until TearDown restores the hook.
        m_open = InstallHook(SetOpenProjectDocument, &doc);
        root = doc.GetProject();
        const QString dataFile = QDir(env.tempPath()).filePath(QStringLiteral("model.txt"));
        const CoreStatus written = demo::WriteModelDataFile(kModel, dataFile, {kDash});
        ASSERT_TRUE(written.ok()) << written.Text().toStdString() << ' ' << written.Detail().toStdString();
        ASSERT_NE(root->CreateModelProjectFromFiles(kModel, dataFile), nullptr);
        root->SetTargetSubsystem(kCabin);
        // The project's own table gets the dash panel as the source, while the cabin is known
        // there as the target. The assignment below needs the local points of both, hence the
        // separate table with the two.
        root->GetSubsystemTable()->Add(kDash);
        CZuSubsystemTable all;
        all.Add(kDash);
        all.Add(kCabin);
        CSensorAssignment* assignment = root->GetSensorAssignment();
        assignment->AddSubsystems(&all);
        const int dash = assignment->FindSubsystem(kDash);
        // The count is set before the points it makes room for. Indexes start at 0 and names at 1:
        // k = 2 gives "D3", whose Local# cell reads "03".
        assignment->SetLocalPointCount(dash, 3);
        for (int k = 0; k < 3; ++k)
            assignment->SetLocalPoint(dash, k, QStringLiteral("D%1").arg(k + 1));
        const int cabin = assignment->FindSubsystem(kCabin);
        assignment->SetLocalPointCount(cabin, 1);
        assignment->SetLocalPoint(cabin, 0, QStringLiteral("M1"));
        SENSORINFO sensor = SENSORINFO::NewSensor();
        sensor.strID = QStringLiteral("D2");
        sensor.channel.nUnitCode = 7;
        // The value 10 makes both displays easy to tell apart: the editor shows "10" as it stands
        // and 1/10 = 1.00e-01 with the reverse flag on.
        sensor.channel.fSensitivity = 10.0f;
        ASSERT_NE(root->GetSensorProject()->AddSensor(sensor), nullptr);
        // The node table reports through its own status, apart from the returned pointer, so the
        // two are checked one after the other.
        CoreStatus nodeTable;
        ext = root->AddExtDaqProject(nodeTable);
        ASSERT_NE(ext, nullptr);
        ASSERT_TRUE(nodeTable.ok()) << nodeTable.Text().toStdString();
        // Sixteen rows are plan rows 0 to 15 and grid rows 1 to 16. The move and drag tests count
        // on row 15 being the last one.
        ext->SetMaxChannelCount(16);
        // Clears the flag after the set-up's own changes, so that a test finding the document
        // modified knows its own commands did it.
        doc.SetModifiedFlag(FALSE);
    }

    // The dialogs go first, while the project they show is still alive. A test runs no event loop
    // of its own, so widgets waiting in deleteLater are deleted by sending their events here,
    // before the document's hook is undone.
    void TearDown() override
    {
        DestroyPlanDialogs();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_open.Restore();
    }

    // A saved plan with the dash panel's sensors in the rows given.
    CHALVExpPlan* AddPlan(const QString& name, std::initializer_list<std::pair<int, const char*>> rows)
    {
        // The row count is the same 16 as the project's channel maximum; a plan of another size
        // would shift the limits that the tests check.
        CHALVExpPlan* plan = ext->GetPlanList().AddPlan(16, &name);
        for (const auto& [row, sensor] : rows) {
            plan->SetRowSensor(row, QString::fromLatin1(sensor));
            // The first letter chooses the subsystem: "M1" goes to the cabin, "D1" to "D3" go to
            // the dash panel. A sensor name with another first letter would land in the dash panel
            // too.
            plan->SetRowSubsystem(row, sensor[0] == 'M' ? kCabin : kDash);
        }
        return plan;
    }

    // The grid column of a layout column id.
    int Column(int id) const
    {
        // The position in the layout decides, not the id, because layouts can leave columns out.
        // Grid column 0 holds the channel number, hence the + 1: in the export test's layout (ids
        // 2, 11, 12) id 11 is at index 1 and so in grid column 2. An id the layout lacks gives -1.
        const auto& columns = ext->GetPlanList().Columns();
        for (std::size_t c = 0; c < columns.size(); ++c)
            if (columns[c].nID == id)
                return static_cast<int>(c) + 1;
        return -1;
    }

    // Takes a plan row counted from 0 and skips the grid's header row, so plan row 4 is read from
    // grid row 5.
    QString Cell(CDlgHALVExpPlan* dlg, int planRow, int id) const
    {
        return dlg->Grid()->GetTextMatrix(planRow + 1, Column(id));
    }

    // Members are destroyed in reverse order, so env outlives the document and whatever the
    // project still uses of the environment.
    testing_support::TestEnvironment env;
    CVARNODoc doc;
    // Both pointers are borrowed: root comes from doc and ext from root, and the fixture deletes
    // neither.
    CVARNOProject* root = nullptr;
    CExtUFDaqProject* ext = nullptr;

private:
    CScopedHook m_open;
};

// Opens the same plan twice, with the flag off and on. The sensitivity 10 turns into its
// reciprocal 0.1 and the unit is turned over with it, while the other columns stay the same.
TEST_F(PlanDialogs, RowsShowTheSensitivityAsTheFlagSays)
{
    CHALVExpPlan* plan = AddPlan(QStringLiteral("Run"), {{0, "D2"}, {1, "M1"}});
    for (int reverse : {0, 1}) {
        ext->SetReverseSensitivity(reverse, FALSE);
        CDlgHALVExpPlan* dlg = OpenPlanEditor(ext, nullptr, CDlgHALVExpPlan::EditOfPlan, plan);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(Cell(dlg, 0, 9), reverse ? QStringLiteral("  1.00e-01") : QStringLiteral("10"));
        EXPECT_EQ(Cell(dlg, 0, 10), reverse ? QStringLiteral("(m/s2)/mV") : QStringLiteral("mV/(m/s2)"));
        EXPECT_EQ(Cell(dlg, 0, 3), QStringLiteral("Vibration"));
        // Local numbers are shown from 1 with two digits: D2 is local point 1 of the dash panel
        // and reads "02".
        EXPECT_EQ(Cell(dlg, 0, 12), QStringLiteral("02"));
        EXPECT_EQ(Cell(dlg, 1, 7), QStringLiteral("Pressure"));
        EXPECT_EQ(Cell(dlg, 2, 2), QString()) << "a free row";
        EXPECT_EQ(dlg->Grid()->GetTextMatrix(0, 0), QStringLiteral("CH."));
        // The last grid row carries the channel number of plan row 15, counted from 1.
        EXPECT_EQ(dlg->Grid()->GetTextMatrix(16, 0), QStringLiteral("16"));
        EXPECT_EQ(dlg->NameEdit()->text(), QStringLiteral("Run"));
        EXPECT_TRUE(dlg->TryClose()) << "nothing changed: no question";
        EXPECT_EQ(CDlgHALVExpPlan::Instance(), nullptr);
    }
    // Calls() also records prompts other than messages, so an empty list shows that neither of the
    // two closings asked for anything.
    EXPECT_TRUE(env.ui().Calls().empty());
}

// A move has two steps: the selected row changes places with its neighbour, then the rows of a
// subsystem are put in local point order among the places they hold. Rows 2 to 4 go from D2, M1,
// D1 to D2, D1, M1 and end as D1, D2, M1.
TEST_F(PlanDialogs, AMoveReSortsTheRowsOfASubsystemByLocalPoint)
{
    CHALVExpPlan* plan = AddPlan(QStringLiteral("Run"), {{2, "D2"}, {3, "M1"}, {4, "D1"}});
    CDlgHALVExpPlan* dlg = OpenPlanEditor(ext, nullptr, CDlgHALVExpPlan::EditOfPlan, plan);
    // Moving the cabin's row down puts local points 2 and 1 of the dash
    // panel into rows 3 and 4; they end in the order 1, 2.
    dlg->SelectRows(3, 3);
    dlg->ExecuteCommand(PlanCmd::MoveDown);
    EXPECT_EQ(Cell(dlg, 2, 2), QStringLiteral("D1"));
    EXPECT_EQ(Cell(dlg, 3, 2), QStringLiteral("D2"));
    EXPECT_EQ(Cell(dlg, 4, 2), QStringLiteral("M1"));
    // The local number travels with its sensor: D2 now sits in row 3 and still reads "02".
    EXPECT_EQ(Cell(dlg, 3, 12), QStringLiteral("02"));
    EXPECT_EQ(dlg->SelectedRows(), std::vector<int>({4})) << "the selection follows";
    EXPECT_TRUE(dlg->IsModified());
    // The editor works on its own copy. The plan in the list still has D1 in row 4, although the
    // editor shows M1 there.
    EXPECT_EQ(plan->Rows()[4].strSensor, QStringLiteral("D1")) << "the list's plan waits for the save";

    // Rows 1 and 2 cannot move up; a block with the last row cannot move down.
    dlg->SelectRows(0, 1);
    // The block starts at row 0, so a move up would need a row above the first one; the command
    // leaves the plan alone.
    dlg->ExecuteCommand(PlanCmd::MoveUp);
    dlg->SelectRows(14, 15);
    dlg->ExecuteCommand(PlanCmd::MoveDown);
    EXPECT_EQ(Cell(dlg, 2, 2), QStringLiteral("D1"));
    // The count shows that the refused moves lost no row and doubled none.
    EXPECT_EQ(dlg->WorkingPlan().GetUsedRowCount(), 3);
}

// A dragged block keeps its length, so the row it drops on must leave room for the rest: two rows
// dropped on 15 would need row 16, while 14 takes them into 14 and 15.
TEST_F(PlanDialogs, DraggedRowsDropOnARowWithRoomBelowIt)
{
    AddPlan(QStringLiteral("Run"), {{0, "D1"}, {1, "D3"}});
    CDlgHALVExpPlan* dlg =
        OpenPlanEditor(ext, nullptr, CDlgHALVExpPlan::EditOfPlan, ext->GetPlanList().GetPlan(0));
    dlg->SelectRows(0, 1);
    dlg->ExecuteCommand(PlanCmd::Drag);
    ASSERT_TRUE(dlg->IsDragging());
    // The label names the dragged rows by channel number, so plan rows 0 and 1 appear as 1ch and
    // 2ch.
    EXPECT_EQ(dlg->DragLabelText(), ResString(PlanDialogIds::DragLabel) + QStringLiteral(", 1ch, 2ch"));
    // A refused drop ends the drag as well and leaves the rows where they were.
    dlg->DropAt(15);
    EXPECT_FALSE(dlg->IsDragging());
    ASSERT_EQ(env.ui().Messages().size(), 1u);
    EXPECT_EQ(env.ui().Messages()[0], ResString(PlanDialogIds::DropNoRoom));
    EXPECT_EQ(Cell(dlg, 0, 2), QStringLiteral("D1"));

    // A new drag is needed after the refusal, but no new selection: both rows move, so the
    // selection outlived the failed drop.
    dlg->ExecuteCommand(PlanCmd::Drag);
    dlg->DropAt(14);
    EXPECT_EQ(Cell(dlg, 14, 2), QStringLiteral("D1"));
    EXPECT_EQ(Cell(dlg, 15, 2), QStringLiteral("D3"));
    // A drop moves rather than copies, so the row the block came from is free afterwards.
    EXPECT_EQ(Cell(dlg, 0, 2), QString());

    // The command again cancels a drag.
    dlg->SelectRows(14, 14);
    dlg->ExecuteCommand(PlanCmd::Drag);
    dlg->ExecuteCommand(PlanCmd::Drag);
    EXPECT_FALSE(dlg->IsDragging());
}

// The first line of the text is taken as a header and each later one fills a row from the top. The
// paste takes the sensor ID, the input mode and the subsystem name (fields 2, 6 and 11 from 0);
// the plan works out other cells itself.
TEST_F(PlanDialogs, AHeaderAndThreePastedLinesChangeRowsOneToThree)
{
    CDlgHALVExpPlan* dlg = OpenPlanEditor(ext, nullptr, CDlgHALVExpPlan::EditOfPlan,
                                          AddPlan(QStringLiteral("Run"), {{3, "D3"}}));
    QGuiApplication::clipboard()->setText(QStringLiteral(
        "CH.\tGlobal#\tUser Channel ID\n1\t5\tD1\t\t\t\tICP\t\t\t\t\tDash Panel\n"
        "2\t6\tD2\t\t\t\tDC\t\t\t\t\tDash Panel\n3\t7\tM1\t\t\t\tICP\t\t\t\t\tCabin\n"));
    dlg->ExecuteCommand(PlanCmd::Paste);
    EXPECT_EQ(Cell(dlg, 0, 2), QStringLiteral("D1"));
    EXPECT_EQ(Cell(dlg, 1, 6), QStringLiteral("DC"));
    EXPECT_EQ(Cell(dlg, 2, 11), kCabin);
    // The text leaves this field empty. The point's name comes from the subsystem and its local
    // number, which the plan finds for M1.
    EXPECT_EQ(Cell(dlg, 2, 4), QStringLiteral("Cabin:01"));
    EXPECT_EQ(Cell(dlg, 3, 2), QStringLiteral("D3")) << "row 4 keeps its sensor";
    // Three pasted rows and the untouched D3 make four; a paste that cleared the rows below it
    // would give three.
    EXPECT_EQ(dlg->WorkingPlan().GetUsedRowCount(), 4);
    EXPECT_TRUE(dlg->IsModified());
    ASSERT_EQ(env.ui().Messages().size(), 1u);
    EXPECT_EQ(env.ui().Messages()[0], ResString(PlanDialogIds::Pasted));

    // The copy holds every cell of the grid, headers included.
    dlg->ExecuteCommand(PlanCmd::Copy);
    const QStringList lines = QGuiApplication::clipboard()->text().split(QStringLiteral("\r\n"));
    // One header row and 16 plan rows each end with a line break, so splitting leaves an empty
    // eighteenth piece.
    ASSERT_EQ(lines.size(), 18) << "17 grid rows and the end";
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("CH.\tGlobal#\tUser Channel ID\t")));
    // The Global# cell is empty although the pasted line had 5 there: the paste does not take that
    // column. "Vibration" was not in the text and comes from the plan.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("1\t\tD1\tVibration\t")));
    // The grid has 13 columns, the channel number and the layout's twelve. Thirteen tabs mean that
    // each cell is followed by one, the last cell included.
    EXPECT_EQ(lines[1].count(QLatin1Char('\t')), 13);
    EXPECT_EQ(env.ui().Messages().back(), ResString(PlanDialogIds::Copied));
}

// A pasted sensor ID longer than the sensor list keeps refuses the whole
// paste, with the column, the piece and its line: the plan stays as it was.
TEST_F(PlanDialogs, APastedTextLongerThanThePlanKeepsPastesNothing)
{
    CDlgHALVExpPlan* dlg = OpenPlanEditor(ext, nullptr, CDlgHALVExpPlan::EditOfPlan,
                                          AddPlan(QStringLiteral("Run"), {{3, "D3"}}));
    // Each line reaches every column the paste fills (the last, "Subsystem
    // Name", is field 11).
    const QString rest(10, QLatin1Char('\t'));
    QGuiApplication::clipboard()->setText(QStringLiteral("CH.\tGlobal#\tUser Channel ID\n1\t5\tD1") + rest +
                                          QStringLiteral("\n2\t6\t") + QString(40000, QLatin1Char('s')) + rest +
                                          QStringLiteral("\n"));
    dlg->ExecuteCommand(PlanCmd::Paste);
    ASSERT_EQ(env.ui().Messages().size(), 1u);
    EXPECT_EQ(env.ui().Messages()[0],
              QStringLiteral("The User Channel ID \"%1...\" on line 3 of the pasted text is longer than 255 "
                             "characters, which the plan keeps. Nothing was pasted.")
                  .arg(QString(40, QLatin1Char('s'))));
    EXPECT_TRUE(Cell(dlg, 0, 2).isEmpty()) << "line 2 is not pasted either";
    EXPECT_EQ(Cell(dlg, 3, 2), QStringLiteral("D3"));
    // A refused paste must not mark the plan as changed, or closing the editor would ask to save
    // nothing.
    EXPECT_FALSE(dlg->IsModified());
}

// A one-column list pasted into a plan emptied every row it reached, said
// "The data were pasted." and the plan was changed: the paste is refused,
// naming the line and the columns it does not reach, and the plan is as it
// was.
TEST_F(PlanDialogs, AListThatDoesNotReachThePastedColumnsPastesNothing)
{
    CDlgHALVExpPlan* dlg = OpenPlanEditor(ext, nullptr, CDlgHALVExpPlan::EditOfPlan,
                                          AddPlan(QStringLiteral("Run"), {{0, "D1"}, {1, "D2"}}));
    // Drops what was recorded so far, so that the comparison with the whole message list sees the
    // paste alone.
    env.ui().Clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("Sensor\r\nACC9\r\nACC8\r\n"));
    dlg->ExecuteCommand(PlanCmd::Paste);
    EXPECT_EQ(env.ui().Messages(),
              std::vector<QString>({QStringLiteral(
                  "Line 2 of the pasted text ends before these columns of the plan, whose cells it would empty: "
                  "\"User Channel ID\", \"Input Mode\", \"Subsystem Name\". Nothing was pasted.")}));
    EXPECT_EQ(Cell(dlg, 0, 2), QStringLiteral("D1"));
    EXPECT_EQ(Cell(dlg, 1, 2), QStringLiteral("D2"));
    // Both sensors are still counted: the check comes before the first row is written.
    EXPECT_EQ(dlg->WorkingPlan().GetUsedRowCount(), 2);
    EXPECT_FALSE(dlg->IsModified());
}

// A paste that fills no row said "The data were pasted."; it says that
// nothing was, and the plan is as it was.
TEST_F(PlanDialogs, APasteThatFillsNoRowSaysNothingWasPasted)
{
    CDlgHALVExpPlan* dlg = OpenPlanEditor(ext, nullptr, CDlgHALVExpPlan::EditOfPlan,
                                          AddPlan(QStringLiteral("Run"), {{3, "D3"}}));
    env.ui().Clear();
    // The empty second line ends the data before a row is filled, so D1 on the third line is not
    // reached. The message is given that line, 2, as its argument.
    QGuiApplication::clipboard()->setText(QStringLiteral("CH.\tGlobal#\tUser Channel ID\n\n1\t5\tD1\n"));
    dlg->ExecuteCommand(PlanCmd::Paste);
    EXPECT_EQ(env.ui().Messages(), std::vector<QString>({FormatResString(PlanningIds::PlanPasteNothingBeforeEmpty, {2})}));
    EXPECT_EQ(Cell(dlg, 0, 2), QString());
    // The one used row is D3 from the start of the test.
    EXPECT_EQ(dlg->WorkingPlan().GetUsedRowCount(), 1);
    EXPECT_FALSE(dlg->IsModified());
}

// The Hold command moves the selected rows between the editor and the holding plan, in whichever
// of the two it is given. While the holding plan has rows neither window closes, since those rows
// would be lost.
TEST_F(PlanDialogs, TheHoldingPlanBlocksClosingWhileItHoldsRows)
{
    CHALVExpPlan* plan = AddPlan(QStringLiteral("Run"), {{0, "D1"}, {1, "D2"}});
    CDlgHALVExpPlan* dlg = OpenPlanEditor(ext, nullptr, CDlgHALVExpPlan::EditOfPlan, plan);
    dlg->SelectRows(1, 1);
    dlg->ExecuteCommand(PlanCmd::Hold);
    CDlgHALVExpPlanEdit* holding = CDlgHALVExpPlanEdit::Instance();
    ASSERT_NE(holding, nullptr);
    // The holding plan has as many rows as the edited plan, so a row can keep its number: D2
    // leaves plan row 1 and appears in grid row 2 here.
    EXPECT_EQ(holding->WorkingPlan().GetRowCount(), 16);
    EXPECT_EQ(holding->Grid()->GetTextMatrix(2, Column(2)), QStringLiteral("D2"));
    EXPECT_EQ(Cell(dlg, 1, 2), QString());

    const QString notEmpty = ResString(PlanDialogIds::HoldingNotEmpty);
    EXPECT_FALSE(dlg->TryClose());
    EXPECT_FALSE(holding->TryClose());
    // Each of the two refused closings gives the same message, and neither asks a question, so no
    // answer is queued before them.
    EXPECT_EQ(env.ui().Messages(), std::vector<QString>({notEmpty, notEmpty}));
    EXPECT_EQ(CDlgHALVExpPlan::Instance(), dlg);

    // Back into the editor: both may close; the edit asks to be saved.
    holding->SelectRows(1, 1);
    holding->ExecuteCommand(PlanCmd::Hold);
    EXPECT_EQ(Cell(dlg, 1, 2), QStringLiteral("D2"));
    env.ui().Clear();
    // The answer must be waiting before TryClose, because the question is asked and answered
    // inside that call.
    env.ui().QueueAnswer(IDNO);
    EXPECT_TRUE(dlg->TryClose());
    // The rows are back where they began, yet the editor still asks: the moves themselves count as
    // a change.
    EXPECT_EQ(env.ui().Messages(), std::vector<QString>({ResString(PlanDialogIds::SaveEditedPlan)}));
    EXPECT_EQ(CDlgHALVExpPlan::Instance(), nullptr);
    // Closing the editor takes the emptied holding plan with it.
    EXPECT_EQ(CDlgHALVExpPlanEdit::Instance(), nullptr);
    // Answering No drops the edit without touching the project.
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(PlanDialogs, NewPlansStartWithTheTargetAndSaveUnderAUniqueName)
{
    AddPlan(QStringLiteral("Plan 1"), {});
    CDlgHALVExpPlan* dlg = OpenPlanEditor(ext, nullptr);
    // The proposed name skips the one in use: "Plan 1" exists, so the new plan is offered as "Plan
    // 2".
    EXPECT_EQ(dlg->NameEdit()->text(), QStringLiteral("Plan 2"));
    EXPECT_EQ(Cell(dlg, 0, 2), QStringLiteral("M1"));
    EXPECT_EQ(Cell(dlg, 0, 6), QStringLiteral("ICP"));
    EXPECT_FALSE(dlg->Button(PlanCmd::AddSubsystem)->isEnabled()) << "no add-subsystem dialog yet";
    // The second call asks to edit another plan but gets the window that is already open, still
    // with the new plan in it.
    EXPECT_EQ(OpenPlanEditor(ext, nullptr, CDlgHALVExpPlan::EditOfPlan, ext->GetPlanList().GetPlan(0)), dlg)
        << "one editor";

    // The target stays; another subsystem goes after the question.
    dlg->SelectRows(0, 0);
    dlg->ExecuteCommand(PlanCmd::RemoveSubsystem);
    EXPECT_EQ(env.ui().Messages().back(), ResString(PlanDialogIds::TargetNotRemovable));
    // Nine tabs after the sensor put the subsystem name into field 11, where the paste expects it.
    // The pasted text keeps the target's M1 in row 0 and adds D3 in row 1 for the removal below.
    QGuiApplication::clipboard()->setText(QStringLiteral("h\n1\t\tM1\t\t\t\t\t\t\t\t\tCabin\n2\t\tD3\t\t\t\t\t\t\t\t\tDash Panel\n"));
    dlg->ExecuteCommand(PlanCmd::Paste);
    dlg->SelectRows(1, 1);
    // This question is answered with OK, whereas the save question further down takes Yes.
    env.ui().QueueAnswer(IDOK);
    dlg->ExecuteCommand(PlanCmd::RemoveSubsystem);
    EXPECT_EQ(env.ui().Messages().back(), FormatResString(PlanDialogIds::RemoveSubsystem, {kDash}));
    // The removal takes the dash panel's row and leaves the cabin's.
    EXPECT_EQ(dlg->WorkingPlan().GetUsedRowCount(), 1);

    // Typing a name that is taken is allowed. The save settles the clash by adding a number, which
    // turns "Plan 1" into "Plan 1 1".
    dlg->NameEdit()->setText(QStringLiteral("Plan 1"));
    dlg->CommentEdit()->setText(QStringLiteral("front"));
    env.ui().QueueAnswer(IDYES);
    EXPECT_TRUE(dlg->TryClose());
    EXPECT_EQ(env.ui().Messages().back(), ResString(PlanDialogIds::SaveNewPlan));
    const CHALVExpPlanList& list = ext->GetPlanList();
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetPlan(1)->GetName(), QStringLiteral("Plan 1 1"));
    EXPECT_EQ(list.GetPlan(1)->GetComment(), QStringLiteral("front"));
    EXPECT_EQ(list.GetPlan(1)->GetUsedRowCount(), 1);
    EXPECT_TRUE(doc.IsModified());
}

// Saving an edit writes into the plan it was opened from: the count stays at two and the pointer b
// sees the new name. The name is made unique against the other plan, so "A" becomes "A 1".
TEST_F(PlanDialogs, AnEditSavesIntoItsPlanAndCancelKeepsTheEditorOpen)
{
    AddPlan(QStringLiteral("A"), {{0, "D1"}});
    CHALVExpPlan* b = AddPlan(QStringLiteral("B"), {{0, "D2"}});
    CDlgHALVExpPlan* dlg = OpenPlanEditor(ext, nullptr, CDlgHALVExpPlan::EditOfPlan, b);
    EXPECT_EQ(dlg->Button(PlanCmd::Close)->text(), ResString(PlanDialogIds::SaveText));
    dlg->NameEdit()->setText(QStringLiteral("A"));
    // Cancel answers the save question and stops the closing too, so the same editor can be closed
    // again with Yes.
    env.ui().QueueAnswer(IDCANCEL);
    EXPECT_FALSE(dlg->TryClose()) << "a changed name counts as a change";
    env.ui().QueueAnswer(IDYES);
    EXPECT_TRUE(dlg->TryClose());
    EXPECT_EQ(ext->GetPlanList().GetCount(), 2);
    EXPECT_EQ(b->GetName(), QStringLiteral("A 1"));
    EXPECT_EQ(b->Rows()[0].strSensor, QStringLiteral("D2"));
}

TEST_F(PlanDialogs, TheListMovesDeletesAndOpensTheEditor)
{
    CHALVExpPlan* first = AddPlan(QStringLiteral("First"), {{0, "D1"}, {1, "D2"}});
    first->SetComment(QStringLiteral("note"));
    AddPlan(QStringLiteral("Second"), {});
    CDlgHALVExpPlanList* dlg = OpenPlanListDialog(ext, nullptr);
    ASSERT_EQ(dlg->List()->topLevelItemCount(), 2);
    // The item is read before the first command. Later checks fetch their items anew, because a
    // command can refresh the list.
    QTreeWidgetItem* row = dlg->List()->topLevelItem(0);
    EXPECT_EQ(row->text(0), QStringLiteral("First"));
    EXPECT_EQ(row->text(1), QStringLiteral("2"));
    EXPECT_EQ(row->text(2), QStringLiteral("note"));
    // Opening the list a second time returns the same window.
    EXPECT_EQ(OpenPlanListDialog(ext, nullptr), dlg);

    dlg->SelectPlans({0});
    dlg->ExecuteCommand(PlanCmd::PlanUp);
    EXPECT_EQ(ext->GetPlanList().GetPlan(0), first) << "the first plan cannot go up";
    dlg->ExecuteCommand(PlanCmd::PlanDown);
    EXPECT_EQ(ext->GetPlanList().GetPlan(1), first);
    EXPECT_EQ(dlg->List()->topLevelItem(1)->text(0), QStringLiteral("First"));
    // The selection follows the moved plan, so a repeated command would act on the same plan.
    EXPECT_EQ(dlg->SelectedPlans(), std::vector<int>({1}));
    EXPECT_TRUE(doc.IsModified());

    // A copy opens the editor; new, copy and edit wait until it closes.
    dlg->ExecuteCommand(PlanCmd::CopyPlan);
    CDlgHALVExpPlan* editor = CDlgHALVExpPlan::Instance();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetMode(), CDlgHALVExpPlan::CopyOfPlan);
    // A copy gets the first free default name, not the name of its source; "First" and "Second"
    // leave "Plan 1" free.
    EXPECT_EQ(editor->NameEdit()->text(), QStringLiteral("Plan 1"));
    EXPECT_EQ(editor->WorkingPlan().GetUsedRowCount(), 2);
    EXPECT_FALSE(dlg->Button(PlanCmd::NewPlan)->isEnabled());
    env.ui().QueueAnswer(IDYES);
    EXPECT_TRUE(editor->TryClose());
    EXPECT_TRUE(dlg->Button(PlanCmd::NewPlan)->isEnabled());
    ASSERT_EQ(dlg->List()->topLevelItemCount(), 3) << "the save refreshed the list";
    EXPECT_EQ(dlg->List()->topLevelItem(2)->text(0), QStringLiteral("Plan 1"));

    // The order is now Second, First, Plan 1. Deleting rows 0 and 2 together checks that removing
    // one does not make the other index point at the wrong plan: First must be left.
    dlg->SelectPlans({0, 2});
    // Cancelling the question keeps all three plans and the selection, so the next command needs
    // just a new answer.
    env.ui().QueueAnswer(IDCANCEL);
    dlg->ExecuteCommand(PlanCmd::DeletePlans);
    EXPECT_EQ(ext->GetPlanList().GetCount(), 3);
    env.ui().QueueAnswer(IDOK);
    dlg->ExecuteCommand(PlanCmd::DeletePlans);
    ASSERT_EQ(ext->GetPlanList().GetCount(), 1);
    // The same object as at the start: moving plans and deleting its neighbours left this one
    // where pointers to it expect it.
    EXPECT_EQ(ext->GetPlanList().GetPlan(0), first);
    EXPECT_EQ(dlg->List()->topLevelItemCount(), 1);
}

TEST_F(PlanDialogs, TheExportWritesCleanedSheetNamesAndTheLayoutColumns)
{
    // The layout text is a row of title and column id pairs. Three columns are enough to show that
    // the sheet follows the layout and not a fixed set.
    ext->GetPlanList().ParseLayout(QStringLiteral("User Channel ID,2,Subsystem Name,11,Local#,12"));
    AddPlan(QStringLiteral("Run 1/2: [front]"), {{1, "D3"}});
    CDlgHALVExpPlanList* dlg = OpenPlanListDialog(ext, nullptr);
    // With nothing selected the command stops at a message, before it asks for a file, so no file
    // name is queued yet.
    dlg->ExecuteCommand(PlanCmd::Export);
    EXPECT_EQ(env.ui().Messages().back(), ResString(PlanDialogIds::NoPlanSelected));

    const QString path = QDir(env.tempPath()).filePath(QStringLiteral("plans.xlsx"));
    env.ui().QueueFiles({path});
    dlg->SelectPlans({0});
    dlg->ExecuteCommand(PlanCmd::Export);
    // The file prompt is the last recorded call, so a successful export ends without a message.
    const auto& prompt = env.ui().Calls().back();
    EXPECT_EQ(prompt.kind, CRecordingUiSink::Call::Files);

    const Workbook book = ReadWorkbookFile(path);
    // The plan's sheet comes after two others, the second being the subsystem list. Each further
    // exported plan would need a sheet of its own.
    ASSERT_EQ(book.sheets.size(), 3u);
    EXPECT_EQ(book.sheets[1].Name(), QStringLiteral("SS List"));
    const WorkbookSheet& list = book.sheets[1];
    ASSERT_NE(list.Cell(6, 3), nullptr);
    // The source subsystem and the target, by name, with short names and
    // the cabin's volume.
    EXPECT_EQ(list.Cell(5, 3)->Text(), kCabin);
    EXPECT_EQ(list.Cell(6, 3)->Text(), kDash);
    EXPECT_FALSE(list.Cell(5, 4)->Text().isEmpty());
    const WorkbookSheet& sheet = book.sheets[2];
    // Excel allows no slash, colon or square bracket in a sheet name. They are dropped, not
    // replaced: "Run 1/2: [front]" becomes "Run 12 front".
    EXPECT_EQ(sheet.Name(), QStringLiteral("Run 12 front"));
    const char* header[] = {"CH.", "User Channel ID", "Subsystem Name", "Local#"};
    for (int c = 0; c < 4; ++c) {
        // Sheet rows and columns count from 1. The headers stand in row 4 from column 2 (B) on:
        // the channel number and then the layout's three titles, up to column 5 (E).
        ASSERT_NE(sheet.Cell(4, 2 + c), nullptr) << c;
        EXPECT_EQ(sheet.Cell(4, 2 + c)->Text(), QString::fromLatin1(header[c]));
    }
    EXPECT_EQ(sheet.Cell(4, 6), nullptr) << "nothing beyond column E";
    // Plan row 0 is in sheet row 5, right under the headers, so D3 from plan row 1 is in row 6.
    EXPECT_EQ(sheet.Cell(6, 3)->Text(), QStringLiteral("D3"));
    EXPECT_EQ(sheet.Cell(6, 5)->Text(), QStringLiteral("03"));
}

TEST_F(PlanDialogs, ChannelListOptionsRefuseACommaAndRebuildTheEditor)
{
    CDlgHALVExpPlan* editor = OpenPlanEditor(ext, nullptr, CDlgHALVExpPlan::EditOfPlan,
                                             AddPlan(QStringLiteral("Run"), {{0, "D2"}}));
    // A copy of the columns, not a reference, so the later comparison sees whether the list itself
    // changed.
    const std::vector<tagCHTABLECOL> before = ext->GetPlanList().Columns();
    {
        // The hook takes the place of running the dialog modally: the function fills it in,
        // accepts it and hands back its result. The cast to a reference throws if another dialog
        // is run.
        const CScopedHook runner = InstallHook(SetDialogRunner, [](QDialog& d) {
            auto& dlg = dynamic_cast<CDlgHALVChListOptions&>(d);
            EXPECT_EQ(dlg.Grid()->GetTextMatrix(2, 1), QStringLiteral("User Channel ID"));
            EXPECT_EQ(dlg.Grid()->GetTextMatrix(2, 2), ResString(6313));
            // The layout is stored as text with commas between titles and ids, so a comma inside a
            // title would break it apart when read back.
            dlg.Grid()->SetTextMatrix(2, 1, QStringLiteral("User, ID"));
            dlg.accept();
            return dlg.result();
        });
        editor->ExecuteCommand(PlanCmd::Options);
    }
    EXPECT_EQ(env.ui().Messages().back(), ResString(PlanningIds::LayoutTitleHasComma));
    EXPECT_EQ(ext->GetPlanList().Columns(), before);

    {
        const CScopedHook runner = InstallHook(SetDialogRunner, [](QDialog& d) {
            auto& dlg = dynamic_cast<CDlgHALVChListOptions&>(d);
            // Row 1 keeps Global#; row 2 becomes the sensitivity under a
            // title of its own; row 3 is left out, the rows after it stay;
            // the flag turns on.
            dlg.Grid()->SetTextMatrix(2, 1, QStringLiteral("Sens"));
            dlg.Grid()->SetTextMatrix(2, 2, ResString(6308));
            // An emptied title takes the column out of the layout.
            dlg.Grid()->SetTextMatrix(3, 1, QString());
            dlg.ReverseCheck()->setChecked(true);
            dlg.accept();
            return dlg.result();
        });
        editor->ExecuteCommand(PlanCmd::Options);
    }
    // Twelve columns less the one left out. Type 9 now stands twice, as "Sens" and in its old
    // place, which the dialog accepts.
    ASSERT_EQ(ext->GetPlanList().Columns().size(), 11u);
    EXPECT_EQ(ext->GetPlanList().Columns()[1], (tagCHTABLECOL{9, QStringLiteral("Sens")}));
    // The columns after the gap move up by one: "Point" was in row 4 and is now at index 2.
    EXPECT_EQ(ext->GetPlanList().Columns()[2], (tagCHTABLECOL{4, QStringLiteral("Point")}));
    EXPECT_EQ(ext->GetPlanList().Columns()[10], (tagCHTABLECOL{12, QStringLiteral("Local#")}));
    // The open editor is rebuilt at once: eleven layout columns and the channel number make
    // twelve. Its sensitivity is now the reciprocal, 1/10, because the flag was switched on as
    // well.
    EXPECT_EQ(editor->Grid()->GetCols(), 12);
    EXPECT_EQ(editor->Grid()->GetTextMatrix(0, 2), QStringLiteral("Sens"));
    EXPECT_EQ(editor->Grid()->GetTextMatrix(1, 2), QStringLiteral("  1.00e-01"));
    CHSEARegOptions options;
    ASSERT_TRUE(options.Open());
    EXPECT_FALSE(options.GetString(CHALVExpPlanList::kLayoutValue).has_value()) << "OK does not store";
}

TEST_F(PlanDialogs, StoredOptionsComeBackOnReload)
{
    // No dialog runner is needed here: the dialog is built directly and its commands are called
    // without showing it.
    CDlgHALVChListOptions dlg(ext, nullptr);
    dlg.Grid()->SetTextMatrix(2, 1, QString());
    dlg.ReverseCheck()->setChecked(true);
    dlg.ExecuteCommand(PlanOptionCmd::ApplyAndStore);
    CHSEARegOptions options;
    ASSERT_TRUE(options.Open());
    // The row with an emptied label is left out; the rows after it stay.
    EXPECT_EQ(options.GetString(CHALVExpPlanList::kLayoutValue).value_or(QString()),
              QStringLiteral("Global#,1,Channel Group ID,3,Point,4,Direction,5,Input Mode,6,Measured Quantity,7,"
                             "Electrical Unit,8,Actual Sensitivity,9,unit,10,Subsystem Name,11,Local#,12"));
    EXPECT_EQ(options.GetDWord(CExtUFDaqProject::kReverseValue), 1);

    // An edit that is not stored, so that the reload has something to throw away and the undo
    // something to bring back.
    dlg.Grid()->SetTextMatrix(2, 1, QStringLiteral("Other"));
    dlg.ExecuteCommand(PlanOptionCmd::Reload);
    // The stored layout has no gap where the emptied row was, so its second column, "Channel Group
    // ID", now fills row 2.
    EXPECT_EQ(dlg.Grid()->GetTextMatrix(2, 1), QStringLiteral("Channel Group ID"));
    // Undo takes back the reload itself and shows the cells as they were before it.
    dlg.ExecuteCommand(PlanOptionCmd::Undo);
    EXPECT_EQ(dlg.Grid()->GetTextMatrix(2, 1), QStringLiteral("Other"));
}

// A pasted type that is none of the types, or a label with a null or a
// line break, is refused with its row; nothing changes, the dialog stays
// and nothing is stored.
TEST_F(PlanDialogs, ChannelListOptionsRefuseAnUnknownPastedTypeAndAControlCharacter)
{
    const std::vector<tagCHTABLECOL> before = ext->GetPlanList().Columns();
    CDlgHALVChListOptions dlg(ext, nullptr);
    // The paste starts at the current cell, so the label goes to row 4, column 1 and the type
    // beside it.
    dlg.Grid()->SetRow(4);
    dlg.Grid()->SetCol(1);
    QGuiApplication::clipboard()->setText(QStringLiteral("Pt\tNo such type\r\n"));
    dlg.ExecuteCommand(PlanOptionCmd::Paste);
    // The paste accepts an unknown type as plain text; the check comes with OK. The test needs the
    // text in the grid to reach that check.
    ASSERT_EQ(dlg.Grid()->GetTextMatrix(4, 2), QStringLiteral("No such type"));
    dlg.accept();
    // A new QDialog has the result Rejected. It still has it after accept(), which shows that the
    // refusal came before the dialog was closed.
    EXPECT_EQ(dlg.result(), QDialog::Rejected) << "the dialog stays";
    EXPECT_EQ(env.ui().Messages(),
              std::vector<QString>{FormatResString(PlanningIds::LayoutTypeUnknown, {4, QStringLiteral("No such type")})});
    EXPECT_EQ(ext->GetPlanList().Columns(), before);

    // Puts a known type back, so that the label is the one thing wrong in the loop below. The last
    // check finds this row with the type 4.
    dlg.Grid()->SetTextMatrix(4, 2, ResString(6304));
    for (const QString& label : {QString(QStringLiteral("Pt")) + QChar(0) + QStringLiteral("x"), QStringLiteral("Pt\nx")}) {
        env.ui().Clear();
        dlg.Grid()->SetTextMatrix(4, 1, label);
        // Storing goes through the same check as OK, and a refusal leaves both the project's
        // layout and the store as they were.
        dlg.ExecuteCommand(PlanOptionCmd::ApplyAndStore);
        EXPECT_EQ(env.ui().Messages(), std::vector<QString>{FormatResString(PlanningIds::LayoutTitleHasControl, {4})});
        EXPECT_EQ(ext->GetPlanList().Columns(), before);
        CHSEARegOptions options;
        ASSERT_TRUE(options.Open());
        EXPECT_FALSE(options.GetString(CHALVExpPlanList::kLayoutValue).has_value()) << "nothing stored";
    }
    env.ui().Clear();
    // With a good label the same dialog is accepted, so the earlier refusals left nothing behind
    // that blocks it.
    dlg.Grid()->SetTextMatrix(4, 1, QStringLiteral("Pt"));
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(env.ui().Messages().empty());
    ASSERT_EQ(ext->GetPlanList().Columns().size(), before.size());
    EXPECT_EQ(ext->GetPlanList().Columns()[3], (tagCHTABLECOL{4, QStringLiteral("Pt")}));
}

// A label longer than a column title keeps (255 characters), pasted or
// typed, is refused with its row and the length kept: the cells stay as
// they were (a 5 MB label never reaches the grid), and OK takes no such
// title.
TEST_F(PlanDialogs, ChannelListOptionsRefuseALabelLongerThanATitleKeeps)
{
    const std::vector<tagCHTABLECOL> before = ext->GetPlanList().Columns();
    const QString refusal = QStringLiteral("The label of row 5 is longer than 255 characters, which a column title of "
                                           "the channel list keeps, and was not taken. Enter a label of at most 255 "
                                           "characters.");
    CDlgHALVChListOptions dlg(ext, nullptr);
    // The label and type of rows 4 and 5 before the pastes; each refusal must leave these four
    // cells unchanged.
    const QStringList cells = {dlg.Grid()->GetTextMatrix(4, 1), dlg.Grid()->GetTextMatrix(4, 2),
                               dlg.Grid()->GetTextMatrix(5, 1), dlg.Grid()->GetTextMatrix(5, 2)};
    const auto shown = [&dlg] {
        return QStringList{dlg.Grid()->GetTextMatrix(4, 1), dlg.Grid()->GetTextMatrix(4, 2),
                           dlg.Grid()->GetTextMatrix(5, 1), dlg.Grid()->GetTextMatrix(5, 2)};
    };
    // 256 is the first length over the limit, and 5 * 1024 * 1024 characters is a size that would
    // be costly to put into a grid.
    for (const qsizetype length : {qsizetype(256), qsizetype(5 * 1024 * 1024)}) {
        SCOPED_TRACE(length);
        env.ui().Clear();
        dlg.Grid()->SetRow(4);
        dlg.Grid()->SetCol(1);
        // Row 4 gets a good label and row 5 the long one. Row 4 staying as it was shows that the
        // lines are checked before the first cell is written.
        QGuiApplication::clipboard()->setText(QStringLiteral("Pt\t\r\n") + QString(length, QLatin1Char('L')) +
                                              QStringLiteral("\t\r\n"));
        dlg.ExecuteCommand(PlanOptionCmd::Paste);
        EXPECT_EQ(env.ui().Messages(), std::vector<QString>{refusal});
        EXPECT_EQ(shown(), cells) << "nothing pasted";
    }

    // Typed into the cell: the cell goes back to its text.
    env.ui().Clear();
    // The model counts without the fixed rows and columns, so both are taken off the grid
    // position. With one of each, grid cell (5, 1) is model index (4, 0).
    const QModelIndex label = dlg.Grid()->Model()->index(5 - dlg.Grid()->GetFixedRows(), 1 - dlg.Grid()->GetFixedCols());
    // Signals the start of an edit as typing into the cell would, before the new text is set.
    // PackCell takes the column first, then the row.
    emit dlg.Grid()->StartEditing(PackCell(1, 5));
    // setData reports success although the text is not kept: the cell is put back to its old text,
    // and the message tells the user why.
    ASSERT_TRUE(dlg.Grid()->Model()->setData(label, QString(300, QLatin1Char('L')), Qt::EditRole));
    EXPECT_EQ(shown(), cells);
    // The cell is checked before the events run and the message after them, since the message may
    // wait for the event loop.
    QCoreApplication::processEvents();
    EXPECT_EQ(env.ui().Messages(), std::vector<QString>{refusal});

    // A label of 255 characters is a title; one longer, put in the grid
    // otherwise, is refused by OK.
    env.ui().Clear();
    emit dlg.Grid()->StartEditing(PackCell(1, 5));
    ASSERT_TRUE(dlg.Grid()->Model()->setData(label, QString(255, QLatin1Char('L')), Qt::EditRole));
    // 255 characters are still taken, so the limit itself is a valid length.
    EXPECT_EQ(dlg.Grid()->GetTextMatrix(5, 1), QString(255, QLatin1Char('L')));
    // Setting the cell by code does not go through the check on typed text. OK must therefore
    // check the lengths itself.
    dlg.Grid()->SetTextMatrix(5, 1, QString(256, QLatin1Char('L')));
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Rejected) << "the dialog stays";
    QCoreApplication::processEvents();
    EXPECT_EQ(env.ui().Messages(), std::vector<QString>{refusal});
    EXPECT_EQ(ext->GetPlanList().Columns(), before);
}

// Lines ended by lone carriage returns were pasted as one line, the
// returns kept in its cells. Every line end, a byte-order mark and a tab
// that ends a line paste alike.
TEST_F(PlanDialogs, ChannelListOptionsPasteLinesAlikeWhateverEndsThem)
{
    // The same two rows with CR LF, LF and CR ends, then with a byte-order mark and no last line
    // end, then with a tab closing each line.
    const char16_t* texts[] = {
        u"A\tB\r\nC\tD\r\n", u"A\tB\nC\tD\n", u"A\tB\rC\tD\r", u"\uFEFFA\tB\nC\tD", u"A\tB\t\r\nC\tD\t\r\n",
    };
    for (const char16_t* text : texts) {
        const QString pasted = QString::fromUtf16(text);
        SCOPED_TRACE(pasted.toStdString());
        CDlgHALVChListOptions dlg(ext, nullptr);
        // Row 6 lies below the two pasted rows. It must keep its label, which it would lose if the
        // final line end were read as one more, empty line.
        const QString below = dlg.Grid()->GetTextMatrix(6, 1);
        dlg.Grid()->SetRow(4);
        dlg.Grid()->SetCol(1);
        QGuiApplication::clipboard()->setText(pasted);
        dlg.ExecuteCommand(PlanOptionCmd::Paste);
        // Joining the two cells shows a leftover character at once: a kept carriage return would
        // give "B\r", a kept byte-order mark would stand before "A".
        EXPECT_EQ(dlg.Grid()->GetTextMatrix(4, 1) + QLatin1Char('/') + dlg.Grid()->GetTextMatrix(4, 2),
                  QStringLiteral("A/B"));
        EXPECT_EQ(dlg.Grid()->GetTextMatrix(5, 1) + QLatin1Char('/') + dlg.Grid()->GetTextMatrix(5, 2),
                  QStringLiteral("C/D"));
        EXPECT_EQ(dlg.Grid()->GetTextMatrix(6, 1), below);
    }
}

// The first pass sets 20 for the project alone, the second 24 with the default box checked. The
// second value must be found in the project and in the store.
TEST_F(PlanDialogs, TheChannelCountGoesToTheProjectAndOnRequestToTheStore)
{
    for (bool store : {false, true}) {
        const CScopedHook runner = InstallHook(SetDialogRunner, [store](QDialog& d) {
            auto& dlg = dynamic_cast<CDlgHALVMaxCh&>(d);
            dlg.CountEdit()->setValue(store ? 24 : 20);
            dlg.DefaultCheck()->setChecked(store);
            dlg.accept();
            return dlg.result();
        });
        EXPECT_TRUE(RunMaxChannelCount(ext, nullptr));
    }
    EXPECT_EQ(ext->GetMaxChannelCount(), 24);
    EXPECT_TRUE(doc.IsModified());
    // A project built from nothing takes its count from the stored options, so reading 24 here
    // shows that the store was written.
    EXPECT_EQ(CExtUFDaqProject().GetMaxChannelCount(), 24);
    CDlgHALVExpPlan* editor = OpenPlanEditor(ext, nullptr);
    // New plans get as many rows as the project's count says, here 24 and no longer 16.
    EXPECT_EQ(editor->WorkingPlan().GetRowCount(), 24);
}

TEST_F(PlanDialogs, AnEmptiedShortNameComesBackAndAlternativesAreKept)
{
    CModelProject* model = root->GetModelProject();
    const QStringList names = root->GetModelSubsystemTable()->Names();
    ASSERT_FALSE(names.isEmpty());
    // The function captures locals by reference, which holds because it is called inside
    // RunSubsystemShortNames, before this test returns.
    const CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& d) {
        auto& dlg = dynamic_cast<CDlgHALVSSList&>(d);
        CFlexGridModel* cells = dlg.Grid()->Model();
        EXPECT_EQ(dlg.Grid()->GetRows(), names.size() + 1);
        EXPECT_EQ(dlg.Grid()->GetTextMatrix(1, 0), names[0]);
        const QString before = dlg.Grid()->GetTextMatrix(1, 1);
        EXPECT_FALSE(before.isEmpty());
        // Model index (0, 0) is grid cell (1, 1), the short name of the first subsystem. An empty
        // text is not taken: the cell shows the former name again and the model keeps it.
        cells->setData(cells->index(0, 0), QString(), Qt::EditRole);
        EXPECT_EQ(dlg.Grid()->GetTextMatrix(1, 1), before);
        EXPECT_EQ(model->GetShortNames().value(0), before);
        // Two names with a semicolon between them stay one text, in the cell and, after OK, in the
        // model.
        cells->setData(cells->index(0, 0), QStringLiteral("EMR;Mount R"), Qt::EditRole);
        EXPECT_EQ(dlg.Grid()->GetTextMatrix(1, 1), QStringLiteral("EMR;Mount R"));
        dlg.accept();
        return dlg.result();
    });
    EXPECT_TRUE(RunSubsystemShortNames(ext, nullptr));
    EXPECT_EQ(model->GetShortNames().value(0), QStringLiteral("EMR;Mount R"));
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(PlanDialogs, AMouseReleaseOverARowDropsTheDraggedRows)
{
    CDlgHALVExpPlan* dlg = OpenPlanEditor(ext, nullptr, CDlgHALVExpPlan::EditOfPlan,
                                          AddPlan(QStringLiteral("Run"), {{0, "D2"}}));
    // Makes the editor large enough for grid row 5 to be on view, since the drop position is taken
    // from that cell's rectangle.
    dlg->resize(900, 900);
    dlg->SelectRows(0, 0);
    dlg->ExecuteCommand(PlanCmd::Drag);
    const QPoint over = dlg->Grid()->CellRect(5, 2).center();
    // A cell without a rectangle has its centre at (0, 0), which isNull() catches before the mouse
    // messages are sent to the wrong place.
    ASSERT_FALSE(over.isNull());
    // Moving with the button down keeps the drag going; the release that follows drops the rows on
    // the row under the pointer.
    emit dlg->Grid()->MouseMessage(CEmbeddedGridWnd::MouseMoveMessage, Qt::LeftButton, over);
    EXPECT_TRUE(dlg->IsDragging());
    emit dlg->Grid()->MouseMessage(CEmbeddedGridWnd::LeftButtonUpMessage, Qt::NoButton, over);
    EXPECT_FALSE(dlg->IsDragging());
    EXPECT_EQ(Cell(dlg, 4, 2), QStringLiteral("D2")) << "grid row 5 is plan row 4";
    EXPECT_EQ(Cell(dlg, 0, 2), QString());
}

TEST_F(PlanDialogs, TheAddSubsystemButtonWaitsForItsDialog)
{
    // Takes the place of the dialog: it adds the dash panel to the plan it is given and returns
    // whether the plan changed.
    const auto addDash = [this](CHALVExpPlan& plan, CExtUFDaqProject* project, QWidget*) {
        EXPECT_EQ(project, ext);
        const CSensorAssignment* assignment = root->GetSensorAssignment();
        return plan.AddSubsystem(*assignment, assignment->FindSubsystem(kDash)) != FALSE;
    };
    // Installed before the editor opens, as the button is enabled only with such a hook in place.
    CScopedHook addSubsystem = InstallHook(SetPlanAddSubsystemHook, addDash);
    CDlgHALVExpPlan* dlg = OpenPlanEditor(ext, nullptr);
    ASSERT_TRUE(dlg->Button(PlanCmd::AddSubsystem)->isEnabled());
    dlg->Button(PlanCmd::AddSubsystem)->click();
    addSubsystem.Restore();
    // The target's M1 stays in row 0 and the dash panel's three points follow in rows 1 to 3, so
    // D3 is in row 3.
    EXPECT_EQ(Cell(dlg, 0, 2), QStringLiteral("M1"));
    EXPECT_EQ(Cell(dlg, 3, 2), QStringLiteral("D3"));
    EXPECT_EQ(Cell(dlg, 3, 4), QStringLiteral("Dash Panel:03"));
    EXPECT_TRUE(dlg->IsModified());
}

// The editor holds its own copy, so the edited plan can be deleted from the list while it is open.
// With its plan gone, the save adds a new one under the old name. The pointer plan must not be
// used after the deletion.
TEST_F(PlanDialogs, AnEditedPlanThatIsDeletedIsSavedAsANewPlan)
{
    CHALVExpPlan* plan = AddPlan(QStringLiteral("Run"), {{0, "D1"}});
    CDlgHALVExpPlan* editor = OpenPlanEditor(ext, nullptr, CDlgHALVExpPlan::EditOfPlan, plan);
    CDlgHALVExpPlanList* list = OpenPlanListDialog(ext, nullptr);
    list->SelectPlans({0});
    env.ui().QueueAnswer(IDOK);
    list->ExecuteCommand(PlanCmd::DeletePlans);
    ASSERT_EQ(ext->GetPlanList().GetCount(), 0);
    env.ui().QueueAnswer(IDYES);
    EXPECT_TRUE(editor->TryClose());
    ASSERT_EQ(ext->GetPlanList().GetCount(), 1);
    EXPECT_EQ(ext->GetPlanList().GetPlan(0)->GetName(), QStringLiteral("Run"));
    EXPECT_EQ(ext->GetPlanList().GetPlan(0)->Rows()[0].strSensor, QStringLiteral("D1"));
    // The save also refreshes the open list window, which was empty after the deletion.
    EXPECT_EQ(list->List()->topLevelItemCount(), 1);
}

TEST_F(PlanDialogs, ThePlanWindowsCloseWithTheProject)
{
    CDockTreeWnd window;
    // The project window is set before the three plan windows open, so that removing its tabs
    // closes them too.
    CScopedHook installed = InstallHook(SetProjectWindow, &window);
    OpenPlanEditor(ext, nullptr);
    OpenHoldingPlan(ext, nullptr);
    OpenPlanListDialog(ext, nullptr);
    window.RemoveAllTabs();
    // The hook is undone before the checks and before window goes out of scope, so it does not
    // point at a dead window.
    installed.Restore();
    EXPECT_EQ(CDlgHALVExpPlan::Instance(), nullptr);
    EXPECT_EQ(CDlgHALVExpPlanEdit::Instance(), nullptr);
    EXPECT_EQ(CDlgHALVExpPlanList::Instance(), nullptr);
    EXPECT_TRUE(env.ui().Calls().empty()) << "closed without a word";
}

TEST_F(PlanDialogs, ATargetThatDoesNotFitIsReportedAndEscapeKeepsTheEditor)
{
    // With no rows at all, even the target's single sensor does not fit. The editor still opens,
    // reports it and shows an empty plan.
    ext->SetMaxChannelCount(0);
    CDlgHALVExpPlan* dlg = OpenPlanEditor(ext, nullptr);
    EXPECT_EQ(env.ui().Messages(),
              std::vector<QString>({FormatResString(PlanDialogIds::TargetDoesNotFit, {kCabin})}));
    EXPECT_EQ(dlg->WorkingPlan().GetRowCount(), 0);
    // QDialog turns the Escape key into reject(). The key and the direct call are both tried, and
    // neither may close or hide the editor.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(dlg, &escape);
    dlg->reject();
    EXPECT_EQ(CDlgHALVExpPlan::Instance(), dlg);
    EXPECT_TRUE(dlg->isVisible());
}

} // namespace
