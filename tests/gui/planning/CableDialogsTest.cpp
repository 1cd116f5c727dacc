// The cable assignment dialog offscreen: its grid, the exchange of cables
// between slot rows through the drop-down cells, and Enter not closing it.
#include "gui/planning/DlgAssignCables.h"
#include "gui/ui/ControlRules.h"
#include "gui/ui/EmbeddedGridWnd.h"
#include "gui/ui/GridCellTypes.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The cables of the slot rows as the grid shows them.
QStringList Shown(const CEmbeddedGridWnd* grid)
{
    QStringList out;
    // Row 0 holds the titles, so the slot rows start at 1.
    for (int r = 1; r < grid->GetRows(); ++r)
        out << grid->GetTextMatrix(r, 1);
    return out;
}

// Opens the drop-down cell of a row and picks an entry, as the user does.
void Choose(CEmbeddedGridWnd* grid, int row, const QString& entry)
{
    // Grid rows and columns include the fixed ones, the Qt model leaves them out: with one fixed
    // row and one fixed column, row 2, column 1 becomes index (1, 0).
    const QModelIndex index = grid->model()->index(row - grid->GetFixedRows(), 1 - grid->GetFixedCols());
    grid->setCurrentIndex(index);
    // edit(index) is a public slot of the base class, hence the cast. The editor it opens is then
    // found as a child of the viewport.
    static_cast<QAbstractItemView*>(grid)->edit(index);
    auto* list = grid->viewport()->findChild<QComboBox*>();
    // A failed assertion leaves only this helper; the calling test still runs on.
    ASSERT_NE(list, nullptr);
    const int i = list->findText(entry);
    ASSERT_GE(i, 0) << entry.toStdString();
    list->setCurrentIndex(i);
    // Qt sends activated only for a pick by the user, not for setCurrentIndex, so the signal is
    // sent by hand.
    emit list->activated(i);
    // The closed list goes away before the next edit.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class AssignCables : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests compare English texts, so the bundle comes first; if it fails, the test body
        // does not run.
        ASSERT_TRUE(testing_support::UseEnglishBundle());
        dlg.SetCables({0, 3, 5});
    }
    CDlgAssignCables dlg;
};

TEST_F(AssignCables, GridHasASlotRowWithADropDownOfTheTickedCables)
{
    const CEmbeddedGridWnd* grid = dlg.Grid();
    // Three ticked cables give three slot rows, plus the title row.
    ASSERT_EQ(grid->GetRows(), 4);
    ASSERT_EQ(grid->GetCols(), 2);
    EXPECT_EQ(grid->GetTextMatrix(0, 0), QStringLiteral("Slot"));
    EXPECT_EQ(grid->GetTextMatrix(0, 1), QStringLiteral("Cable ID"));
    EXPECT_EQ(grid->GetTextMatrix(2, 0), QStringLiteral("Slot 2"));
    EXPECT_TRUE(grid->Model()->Style(2, 0).bold);
    EXPECT_EQ(Shown(grid), (QStringList{"Cable 1", "Cable 4", "Cable 6"}));
    const CGridCellTypes* types = CGridCellTypes::Of(dlg.Grid());
    for (int r = 1; r <= 3; ++r) {
        EXPECT_TRUE(types->IsDropDown(r, 1));
        EXPECT_EQ(types->Choices(r, 1), (QStringList{"Cable 1", "Cable 4", "Cable 6"}));
    }
    // GetCables answers in slot order with indices from zero, one less than the number shown:
    // "Cable 6" is 5.
    std::vector<int> cables;
    dlg.GetCables(cables);
    EXPECT_EQ(cables, (std::vector<int>{0, 3, 5}));
}

TEST_F(AssignCables, ChoosingAnotherRowsCableSwapsTheTwoRows)
{
    // In slot 1's row the cable shown in slot 2's row.
    Choose(dlg.Grid(), 1, QStringLiteral("Cable 4"));
    EXPECT_EQ(Shown(dlg.Grid()), (QStringList{"Cable 4", "Cable 1", "Cable 6"}));
    std::vector<int> cables;
    dlg.GetCables(cables);
    EXPECT_EQ(cables, (std::vector<int>{3, 0, 5}));

    // Continues from 3, 0, 5: slot 3 takes index 3 from slot 1 and hands over its 5, which gives
    // 5, 0, 3. Slot 2 is not involved.
    Choose(dlg.Grid(), 3, QStringLiteral("Cable 4"));
    dlg.GetCables(cables);
    EXPECT_EQ(cables, (std::vector<int>{5, 0, 3}));
    EXPECT_EQ(Shown(dlg.Grid()), (QStringList{"Cable 6", "Cable 1", "Cable 4"}));
}

TEST_F(AssignCables, ChoosingTheRowsOwnCableChangesNothing)
{
    // Picking the entry a row already shows must not be reported as an edit, so the spy has to
    // stay at zero.
    QSignalSpy edited(dlg.Grid(), &CEmbeddedGridWnd::CellChangedByUser);
    Choose(dlg.Grid(), 2, QStringLiteral("Cable 4"));
    EXPECT_EQ(edited.count(), 0);
    // A text that names no ticked cable leaves the cables alone.
    dlg.Grid()->SetTextMatrix(2, 1, QStringLiteral("Cable 9"));
    // The handler is called directly for the cell written above, row 2 and column 1; PackCell
    // takes the column first.
    dlg.OnCellChanged(PackCell(1, 2));
    std::vector<int> cables;
    dlg.GetCables(cables);
    EXPECT_EQ(cables, (std::vector<int>{0, 3, 5}));
}

TEST_F(AssignCables, EnterDoesNotCloseTheDialog)
{
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    dlg.Grid()->setFocus();
    // Both keys are tried, Return in the grid and the keypad's Enter on the dialog itself.
    QTest::keyClick(dlg.Grid(), Qt::Key_Return);
    QTest::keyClick(&dlg, Qt::Key_Enter);
    EXPECT_TRUE(dlg.isVisible());
    // 0 is also the value of QDialog::Rejected, so it only rules out acceptance; the visibility
    // check is what shows that the dialog is still open.
    EXPECT_EQ(dlg.result(), 0);
    dlg.reject();
}

TEST(GridCellTypes, CheckBoxCellsToggleByClickAndTellTheGrid)
{
    CEmbeddedGridWnd grid;
    grid.SetRows(3);
    grid.SetCols(3);
    grid.SetFixedRows(1);
    grid.SetFixedCols(1);
    // Text editing is switched off for the grid, yet the check box must still toggle.
    grid.Model()->SetEditable(false);
    grid.SetTextMatrix(1, 1, QStringLiteral("0"));
    CGridCellTypes* types = CGridCellTypes::Of(&grid);
    // A grid has one cell type object: asking again returns the same pointer, so types set through
    // one call are seen through the next.
    EXPECT_EQ(CGridCellTypes::Of(&grid), types);
    types->SetCheckBox(1, 1, QStringLiteral("Cable 1\n"));
    EXPECT_TRUE(types->IsCheckBox(1, 1));
    EXPECT_FALSE(types->IsCheckBox(2, 1));
    EXPECT_EQ(types->Choices(1, 1), QStringList{"Cable 1"});
    // The grid needs a size and has to be on screen before its cell rectangles can be clicked.
    grid.resize(300, 200);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));

    QSignalSpy edited(&grid, &CEmbeddedGridWnd::CellChangedByUser);
    const QRect cell = grid.visualRect(grid.model()->index(0, 0));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(grid.GetTextMatrix(1, 1), QStringLiteral("1"));
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edited.at(0).at(0).toInt(), PackCell(1, 1));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(grid.GetTextMatrix(1, 1), QStringLiteral("0"));
    // A text cell next to it is no box.
    const QRect text = grid.visualRect(grid.model()->index(0, 1));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, text.center());
    EXPECT_EQ(grid.GetTextMatrix(1, 2), QString());
    // The two clicks on the box made two edits; the click on the text cell added none.
    EXPECT_EQ(edited.count(), 2);
}

TEST(GridCellTypes, ChoiceListsEndEveryEntryWithALineFeed)
{
    // A closing line feed adds no empty entry, a last entry without one still counts, and an empty
    // text gives an empty list.
    EXPECT_EQ(CGridCellTypes::SplitChoiceList(QStringLiteral("Cable 1\nCable 4\n")), (QStringList{"Cable 1", "Cable 4"}));
    EXPECT_EQ(CGridCellTypes::SplitChoiceList(QStringLiteral("A\nB")), (QStringList{"A", "B"}));
    EXPECT_EQ(CGridCellTypes::SplitChoiceList(QString()), QStringList());
}

} // namespace
