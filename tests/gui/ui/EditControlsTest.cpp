// Grids and lists edited in place: typing into the current cell of the
// editable flex grid, editing any column of the report list, and the
// embedded grid's cell and mouse notifications.
#include "gui/ui/ControlRules.h"
#include "gui/ui/EditFlexGrid.h"
#include "gui/ui/EditListCtrl.h"
#include "gui/ui/EmbeddedGridWnd.h"

#include <QApplication>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>
#include <gtest/gtest.h>

namespace {
template <class W>
void ShowActive(W& w)
{
    w.resize(400, 300);
    w.show();
    w.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
}
} // namespace

// ---------------------------------------------------------------- editable flex grid

TEST(EditFlexGrid, TypingWritesTheBufferToTheCell)
{
    CEditFlexGrid grid;
    grid.SetCols(5);
    grid.SetRows(6);
    ShowActive(grid);
    grid.SetRow(2);
    grid.SetCol(3);
    grid.BeginCellEdit();
    EXPECT_EQ(grid.GetBackColorSel(), 0xFFFF00u);
    QTest::keyClicks(&grid, QStringLiteral("3.5"));
    EXPECT_EQ(grid.GetTextMatrix(2, 3), QStringLiteral("3.5"));
    EXPECT_EQ(grid.Buffer(), QStringLiteral("3.5"));
    QTest::keyClick(&grid, Qt::Key_Backspace);
    EXPECT_EQ(grid.GetTextMatrix(2, 3), QStringLiteral("3."));
    // Only the Delete key empties the cell.
    QTest::keyClick(&grid, Qt::Key_Delete);
    EXPECT_TRUE(grid.GetTextMatrix(2, 3).isEmpty());
    EXPECT_TRUE(grid.Buffer().isEmpty());
    grid.ProcessKeyPress('.');
    EXPECT_EQ(grid.GetTextMatrix(2, 3), QStringLiteral("."));
}

TEST(EditFlexGrid, MovesStayInTheEditableArea)
{
    CEditFlexGrid grid;
    grid.SetCols(4);
    grid.SetRows(4);
    ShowActive(grid);
    grid.SetTextMatrix(2, 1, QStringLiteral("below"));

    // Up on row 1 and Left on column 1 only write the buffer back.
    grid.SetRow(1);
    grid.SetCol(1);
    grid.BeginCellEdit();
    grid.ProcessKeyPress('7');
    grid.SetTextMatrix(1, 1, QStringLiteral("overwritten"));
    QTest::keyClick(&grid, Qt::Key_Up);
    EXPECT_EQ(grid.GetRow(), 1);
    EXPECT_EQ(grid.GetTextMatrix(1, 1), QStringLiteral("7"));
    grid.SetTextMatrix(1, 1, QStringLiteral("again"));
    QTest::keyClick(&grid, Qt::Key_Left);
    EXPECT_EQ(grid.GetCol(), 1);
    EXPECT_EQ(grid.GetTextMatrix(1, 1), QStringLiteral("7"));

    // Down loads the next cell's text into the buffer.
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(grid.GetRow(), 2);
    EXPECT_EQ(grid.Buffer(), QStringLiteral("below"));
    grid.ProcessKeyPress('!');
    EXPECT_EQ(grid.GetTextMatrix(2, 1), QStringLiteral("below!"));
    QTest::keyClick(&grid, Qt::Key_Right);
    QTest::keyClick(&grid, Qt::Key_Right);
    QTest::keyClick(&grid, Qt::Key_Right); // column 3 is the last
    EXPECT_EQ(grid.GetCol(), 3);
    QTest::keyClick(&grid, Qt::Key_Down);
    QTest::keyClick(&grid, Qt::Key_Down); // row 3 is the last
    EXPECT_EQ(grid.GetRow(), 3);
}

TEST(EditFlexGrid, MovingOutOfViewScrollsTheCellToTheTop)
{
    CEditFlexGrid grid;
    grid.SetCols(3);
    grid.SetRows(300);
    ShowActive(grid);
    grid.SetRow(1);
    grid.SetCol(1);
    grid.BeginCellEdit();
    int guard = 0;
    while (grid.GetRowIsVisible(grid.GetRow() + 1) && ++guard < 300)
        grid.MoveDown();
    grid.MoveDown();
    EXPECT_EQ(grid.GetTopRow(), grid.GetRow());
}

// ---------------------------------------------------------------- report list

namespace {
struct EditedList {
    CEditListCtrl list;
    EditedList()
    {
        list.InsertColumn(0, QStringLiteral("Channel"), CEditListCtrl::FormatLeft, 120);
        list.InsertColumn(1, QStringLiteral("Sensor"), CEditListCtrl::FormatLeft, 120);
        list.InsertColumn(2, QStringLiteral("Gain"), CEditListCtrl::FormatRight, 80);
        for (int r = 0; r < 3; ++r) {
            list.InsertItem(r, QStringLiteral("CH%1").arg(r + 1));
            list.SetItemText(r, 1, QStringLiteral("S%1").arg(r + 1));
            list.SetItemText(r, 2, QStringLiteral("1.0"));
        }
        ShowActive(list);
    }
    // Edits a cell: opens the in-place edit, types the text and presses Return.
    void Edit(int row, int col, const QString& text)
    {
        list.setCurrentItem(list.topLevelItem(row), col);
        list.editItem(list.topLevelItem(row), col);
        CLVEdit* edit = list.Editor();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(list.GetEditColumn(), col);
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        // The list takes the text and closes the edit once the key is done.
        QApplication::processEvents();
    }
};
} // namespace

TEST(EditListCtrl, AnyColumnIsEditedInPlace)
{
    EditedList e;
    QSignalSpy edited(&e.list, &CEditListCtrl::ItemEdited);
    e.Edit(1, 2, QStringLiteral("2.5"));
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edited.at(0).at(0).toInt(), 2);
    EXPECT_EQ(edited.at(0).at(1).value<CEditListCtrl*>(), &e.list);
    EXPECT_EQ(e.list.GetItemText(1, 2), QStringLiteral("2.5"));
    EXPECT_EQ(e.list.GetItemText(1, 1), QStringLiteral("S2"));
    // The edit is over: no column edited, the last one remembered, no selection.
    EXPECT_EQ(e.list.GetEditColumn(), -1);
    EXPECT_EQ(e.list.GetLastEditColumn(), 2);
    EXPECT_TRUE(e.list.selectedItems().isEmpty());
}

TEST(EditListCtrl, EmptyOrUnchangedTextSignalsNothing)
{
    EditedList e;
    QSignalSpy edited(&e.list, &CEditListCtrl::ItemEdited);
    e.Edit(0, 1, QString());
    e.Edit(0, 1, QStringLiteral("S1"));
    EXPECT_EQ(edited.count(), 0);
    EXPECT_EQ(e.list.GetItemText(0, 1), QStringLiteral("S1"));
}

TEST(EditListCtrl, TheEditStaysOverItsCell)
{
    EditedList e;
    e.list.editItem(e.list.topLevelItem(2), 1);
    CLVEdit* edit = e.list.Editor();
    ASSERT_NE(edit, nullptr);
    const QRect cell = e.list.visualRect(e.list.model()->index(2, 1));
    EXPECT_EQ(edit->pos(), QPoint(cell.left(), cell.top() - 1));
    edit->move(0, 0);
    EXPECT_EQ(edit->pos(), QPoint(cell.left(), cell.top() - 1));
    QTest::keyClick(edit, Qt::Key_Escape);
    QApplication::processEvents();
}

// ---------------------------------------------------------------- embedded grid

TEST(EmbeddedGridWnd, CellEventsCarryTheCell)
{
    CEmbeddedGridWnd grid;
    grid.SetCols(4);
    grid.SetRows(5);
    ShowActive(grid);
    QSignalSpy started(&grid, &CEmbeddedGridWnd::StartEditing);
    QSignalSpy moved(&grid, &CEmbeddedGridWnd::CurrentCellMoved);
    QSignalSpy changed(&grid, &CEmbeddedGridWnd::CellChangedByUser);

    QString textWhenTold;
    QObject::connect(&grid, &CEmbeddedGridWnd::CellChangedByUser, &grid,
                     [&](int cell) { textWhenTold = grid.GetTextMatrix(CellRow(cell), CellColumn(cell)); });
    const QRect cell = grid.visualRect(grid.Model()->index(1, 2)); // grid cell (2, 3)
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_GE(moved.count(), 1);
    EXPECT_EQ(moved.last().at(0).toInt(), PackCell(3, 2));
    // A typed key starts the edit; the rest goes to the cell's editor.
    QTest::keyClick(&grid, '4');
    ASSERT_EQ(started.count(), 1);
    EXPECT_EQ(started.at(0).at(0).toInt(), PackCell(3, 2));
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor, &grid);
    QTest::keyClick(editor, '2');
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), PackCell(3, 2));
    // The new value is in the grid when the parent is told.
    EXPECT_EQ(textWhenTold, QStringLiteral("42"));
    // Text set by the program is not the user's change.
    grid.SetTextMatrix(1, 1, QStringLiteral("program"));
    EXPECT_EQ(changed.count(), 1);
}

TEST(EmbeddedGridWnd, MouseMessagesReachTheParentBeforeTheGrid)
{
    CEmbeddedGridWnd grid;
    grid.SetCols(4);
    grid.SetRows(5);
    ShowActive(grid);
    grid.SetRow(1);
    grid.SetCol(1);
    std::vector<UINT> messages;
    std::vector<QPoint> points;
    int rowWhenPressed = -1;
    QObject::connect(&grid, &CEmbeddedGridWnd::MouseMessage, &grid, [&](UINT message, Qt::MouseButtons, const QPoint& pos) {
        messages.push_back(message);
        points.push_back(pos);
        if (message == CEmbeddedGridWnd::LeftButtonDownMessage)
            rowWhenPressed = grid.GetRow();
    });
    const QRect cell = grid.CellRect(3, 2);
    const QPoint at = grid.viewport()->mapFrom(&grid, cell.center());
    // Far enough from any earlier click not to make a double click of it.
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, at, QGuiApplication::styleHints()->mouseDoubleClickInterval() + 1);
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, at);
    const QPoint next = at + QPoint(5, 1);
    QTest::mouseMove(grid.viewport(), next);
    QTest::mousePress(grid.viewport(), Qt::RightButton, {}, next); // not passed on
    QTest::mouseRelease(grid.viewport(), Qt::RightButton, {}, next);
    ASSERT_GE(messages.size(), 3u);
    const std::vector<UINT> last(messages.end() - 3, messages.end());
    EXPECT_EQ(last, (std::vector<UINT>{CEmbeddedGridWnd::LeftButtonDownMessage, CEmbeddedGridWnd::LeftButtonUpMessage,
                                       CEmbeddedGridWnd::MouseMoveMessage}));
    // Relative to the grid.
    EXPECT_EQ(points[points.size() - 3], cell.center());
    EXPECT_EQ(points.back(), cell.center() + QPoint(5, 1));
    // The parent heard of the press while the current cell was still the old one.
    EXPECT_EQ(rowWhenPressed, 1);
    EXPECT_EQ(grid.GetRow(), 3);
}
