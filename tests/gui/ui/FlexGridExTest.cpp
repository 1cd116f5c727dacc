// The flex grid with the in-place list: Ctrl+arrow jumps, the list opened
// by a double click, its keys, rows added by a choice in the last row, and
// the Delete key over a block.
#include "gui/ui/ControlRules.h"
#include "gui/ui/FlexGridEx.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <set>

namespace {

// A dialog with a default button and the grid: 9 rows (one fixed) and 3
// columns (one fixed); column 1 holds a, b, c, -, -, d, -, - in rows 1 to 8.
struct GridDialog {
    // Held by value, while the grid and the button are heap children of it, so its destructor
    // deletes both and no test frees anything.
    QDialog dialog;
    CFlexGridEx* grid;
    QPushButton* ok;
    GridDialog()
    {
        grid = new CFlexGridEx(&dialog);
        ok = new QPushButton(QStringLiteral("OK"), &dialog);
        // In a QDialog, a Return that no child widget takes clicks the default button, so this
        // button shows whether the grid or its list let the key through.
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(grid);
        layout->addWidget(ok);
        // The size must be set before the texts, since writing to a cell outside the grid changes
        // nothing.
        grid->SetCols(3);
        grid->SetRows(9);
        const char* cells[] = {"a", "b", "c", "", "", "d", "", ""};
        for (int r = 1; r <= 8; ++r)
            grid->SetTextMatrix(r, 1, QString::fromLatin1(cells[r - 1]));
        dialog.resize(400, 400);
        dialog.show();
        dialog.activateWindow();
        // Key focus needs an active window. EXPECT is used because the ASSERT macros return from
        // the function, which a constructor does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        grid->setFocus();
    }
    // Double clicks the middle of a cell.
    void DoubleClick(int row, int col)
    {
        const QRect r = grid->CellRect(row, col);
        // The headers are separate child widgets, so a click on a fixed cell must go to the
        // viewport of its header. The row is tested first, so the corner cell (0, 0) goes to the
        // horizontal header.
        QWidget* target = grid->viewport();
        if (row < grid->GetFixedRows())
            target = grid->horizontalHeader()->viewport();
        else if (col < grid->GetFixedCols())
            target = grid->verticalHeader()->viewport();
        const QPoint at = target->mapFrom(grid, r.center());
        // A plain click comes first, as from a real mouse, so that a non-fixed cell is already the
        // current one when the double click arrives.
        QTest::mouseClick(target, Qt::LeftButton, {}, at);
        QTest::mouseDClick(target, Qt::LeftButton, {}, at);
    }
    // The list offers these entries whenever it opens.
    void OfferEntries(const QStringList& entries)
    {
        // The entries are captured by value because the connection outlives the argument. Clearing
        // first keeps a list that is opened again from collecting duplicates. Call this before the
        // double click, as the list is filled while the signal is handled.
        QObject::connect(grid, &CFlexGridEx::BeginListEdit, grid, [entries](int, CCmbEx* list) {
            list->clear();
            list->addItems(entries);
        });
    }
};

} // namespace

TEST(FlexGridEx, CtrlArrowsJumpLikeASpreadsheet)
{
    GridDialog d;
    CFlexGridEx& grid = *d.grid;
    struct Case {
        int from;
        Qt::Key key;
        int to;
    };
    // With a filled neighbour the jump ends at the last filled cell of the run (1 to 3). With an
    // empty one it goes on to the next filled cell (3 over 4 and 5 to 6), or to the last row if
    // none follows (6 to 8). Up from row 1 stays, because row 0 is fixed.
    const Case cases[] = {
        {1, Qt::Key_Down, 3}, {3, Qt::Key_Down, 6}, {6, Qt::Key_Down, 8}, {8, Qt::Key_Down, 8}, {1, Qt::Key_Up, 1},
    };
    for (const Case& c : cases) {
        // Each case sets its own start, so none depends on where the one before ended.
        grid.SetRow(c.from);
        grid.SetCol(1);
        QTest::keyClick(&grid, c.key, Qt::ControlModifier);
        EXPECT_EQ(grid.GetRow(), c.to) << "from " << c.from;
        EXPECT_EQ(grid.GetCol(), 1);
    }
    // Ctrl+Right in the last column stays.
    grid.SetRow(2);
    grid.SetCol(2);
    QTest::keyClick(&grid, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(grid.GetCol(), 2);
    // All filled: from row 1 straight to the last row.
    for (int r = 1; r <= 8; ++r)
        grid.SetTextMatrix(r, 1, QStringLiteral("v"));
    grid.SetRow(1);
    grid.SetCol(1);
    QTest::keyClick(&grid, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(grid.GetRow(), 8);
}

TEST(FlexGridEx, NoListOnFixedCellsOrWhenTheCallbackRefuses)
{
    GridDialog d;
    CFlexGridEx& grid = *d.grid;
    // The list is off by default, so without this flag the checks below would pass for the wrong
    // reason.
    grid.m_flags = CFlexGridEx::EnableList;
    QSignalSpy opened(&grid, &CFlexGridEx::BeginListEdit);
    QSignalSpy doubleClicks(&grid, &CMSFlexGrid::DblClick);
    d.DoubleClick(0, 1); // a header cell
    EXPECT_EQ(grid.GetMouseRow(), 0);
    EXPECT_EQ(grid.GetMouseCol(), 1);
    d.DoubleClick(2, 0); // a fixed column
    EXPECT_EQ(grid.GetMouseRow(), 2);
    EXPECT_EQ(grid.GetMouseCol(), 0);
    // Double clicks on fixed cells are still signalled, so the missing list is the grid's decision
    // and not a click that went astray.
    EXPECT_GE(doubleClicks.count(), 2);
    EXPECT_EQ(opened.count(), 0);
    EXPECT_FALSE(grid.IsEditing());

    std::vector<int> asked;
    grid.m_userData = 77;
    // A return of 0 refuses the edit and 1 allows it. The cell arrives packed into one int, and
    // the second argument is m_userData handed through unchanged.
    grid.m_beginEditCallback = [&asked](int cell, int userData) {
        asked.push_back(cell);
        EXPECT_EQ(userData, 77);
        return 0;
    };
    d.DoubleClick(2, 2);
    EXPECT_EQ(opened.count(), 0);
    EXPECT_FALSE(grid.List()->isVisible());
    // Stops the test here if the callback was never asked, since back() on an empty vector is
    // undefined.
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), PackCell(2, 2));

    // Allowed: the list opens over the cell, with the cell in the signal.
    grid.m_beginEditCallback = [](int, int) { return 1; };
    d.DoubleClick(3, 2);
    ASSERT_EQ(opened.count(), 1);
    // PackCell takes the column first: grid cell (3, 2), given as row and column everywhere else,
    // is PackCell(2, 3).
    EXPECT_EQ(opened.at(0).at(0).toInt(), PackCell(2, 3));
    EXPECT_TRUE(grid.IsEditing());
    EXPECT_TRUE(grid.List()->isVisible());
    EXPECT_EQ(grid.List()->geometry(), grid.CellRect(3, 2));
}

TEST(FlexGridEx, NoListWithoutItsFlag)
{
    GridDialog d;
    QSignalSpy opened(d.grid, &CFlexGridEx::BeginListEdit);
    // The same kind of cell opens the list in the other tests, so only the untouched m_flags can
    // keep it shut.
    d.DoubleClick(2, 2);
    EXPECT_EQ(opened.count(), 0);
    EXPECT_FALSE(d.grid->IsEditing());
}

TEST(FlexGridEx, TheListSelectsTheEntryOfTheCellsText)
{
    GridDialog d;
    CFlexGridEx& grid = *d.grid;
    grid.m_flags = CFlexGridEx::EnableList;
    d.OfferEntries({QStringLiteral("Mic front"), QStringLiteral("Accel"), QStringLiteral("mic rear")});
    struct Case {
        const char* cell;
        int selected;
    };
    // The search starts at the second entry and wraps round; case is ignored.
    const Case cases[] = {{"MIC", 2}, {"accel", 1}, {"Mic f", 0}, {"laser", -1}};
    // "MIC" passes over "Accel" and stops at "mic rear" (2), though "Mic front" would match too.
    // "Mic f" fits neither 1 nor 2 and wraps round to 0. "laser" fits nothing and leaves no
    // selection, -1.
    for (const Case& c : cases) {
        grid.SetTextMatrix(2, 2, QString::fromLatin1(c.cell));
        d.DoubleClick(2, 2);
        // Without an open list, currentIndex() would still be the one of the case before.
        ASSERT_TRUE(grid.IsEditing());
        EXPECT_EQ(grid.List()->currentIndex(), c.selected) << c.cell;
        // Escape closes the list without writing to the cell, so the next case can set its own
        // text and open the list anew.
        QTest::keyClick(grid.List(), Qt::Key_Escape);
    }
}

TEST(FlexGridEx, EscapeChangesNothingAndReturnCommitsWithoutClosingTheDialog)
{
    GridDialog d;
    CFlexGridEx& grid = *d.grid;
    grid.m_flags = CFlexGridEx::EnableList;
    d.OfferEntries({QStringLiteral(""), QStringLiteral("Cab"), QStringLiteral("Floor")});
    QSignalSpy changed(&grid, &CFlexGridEx::CellChanged);
    QSignalSpy okClicked(d.ok, &QPushButton::clicked);

    d.DoubleClick(4, 2);
    grid.List()->setCurrentIndex(2);
    QTest::keyClick(grid.List(), Qt::Key_Escape);
    // Picking an entry does not write it; only the commit does. The list also loses the focus as
    // it closes, which would otherwise commit, so Escape has to drop the edit first.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(grid.GetTextMatrix(4, 2).isEmpty());
    EXPECT_FALSE(grid.IsEditing());
    EXPECT_FALSE(grid.List()->isVisible());
    // An Escape that reached the dialog would reject and hide it.
    EXPECT_TRUE(d.dialog.isVisible());

    d.DoubleClick(4, 2);
    grid.List()->setCurrentIndex(2);
    QTest::keyClick(grid.List(), Qt::Key_Return);
    // Exactly one signal: the focus lost when the list closes after Return must not commit a
    // second time.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), PackCell(2, 4));
    EXPECT_EQ(changed.at(0).at(1).toString(), QStringLiteral("Floor"));
    EXPECT_EQ(grid.GetTextMatrix(4, 2), QStringLiteral("Floor"));
    EXPECT_EQ(grid.GetRow(), 4);
    EXPECT_EQ(grid.GetCol(), 2);
    // Neither the default button nor closing.
    EXPECT_EQ(okClicked.count(), 0);
    EXPECT_TRUE(d.dialog.isVisible());
    // A rejected dialog has the result 0 as well, so this rules out only an accept; the visibility
    // check above covers the reject.
    EXPECT_EQ(d.dialog.result(), 0);

    // Escape and Return on the grid itself stay there too.
    QTest::keyClick(&grid, Qt::Key_Return);
    QTest::keyClick(&grid, Qt::Key_Escape);
    EXPECT_EQ(okClicked.count(), 0);
    EXPECT_TRUE(d.dialog.isVisible());

    // An empty choice is an empty text, not a cleared cell.
    d.DoubleClick(4, 2);
    grid.List()->setCurrentIndex(0);
    QTest::keyClick(grid.List(), Qt::Key_Return);
    // The spy still holds the first commit, so this one is the second entry, at index 1.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_TRUE(changed.at(1).at(1).toString().isEmpty());
    EXPECT_FALSE(changed.at(1).at(1).toString().isNull());
}

TEST(FlexGridEx, LosingTheFocusCommits)
{
    GridDialog d;
    CFlexGridEx& grid = *d.grid;
    grid.m_flags = CFlexGridEx::EnableList;
    d.OfferEntries({QStringLiteral("Cab"), QStringLiteral("Floor")});
    QSignalSpy changed(&grid, &CFlexGridEx::CellChanged);
    d.DoubleClick(2, 2);
    grid.List()->setCurrentIndex(0);
    // Only the focus moves to the button; it is not clicked, so the dialog stays open and the
    // commit comes from the lost focus alone.
    d.ok->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(grid.GetTextMatrix(2, 2), QStringLiteral("Cab"));
    EXPECT_FALSE(grid.List()->isVisible());
}

TEST(FlexGridEx, AChoiceInTheLastRowAddsARowOnlyWhenNotEmpty)
{
    struct Case {
        int row;
        int entry; // 0 is the empty entry
        int flags;
        int rowsAfter;
    };
    // Row 8 is the last of the 9 rows. The first case meets all conditions and grows the grid to
    // 10; each of the others drops one: the filled entry, the last row, or the AppendRow flag.
    const Case cases[] = {
        {8, 1, CFlexGridEx::EnableList | CFlexGridEx::AppendRow, 10},
        {8, 0, CFlexGridEx::EnableList | CFlexGridEx::AppendRow, 9},
        {7, 1, CFlexGridEx::EnableList | CFlexGridEx::AppendRow, 9},
        {8, 1, CFlexGridEx::EnableList, 9},
    };
    for (const Case& c : cases) {
        // A fresh dialog for each case, since an added row would move the last row for the cases
        // after it.
        GridDialog d;
        d.grid->m_flags = c.flags;
        d.OfferEntries({QString(), QStringLiteral("Cab")});
        d.DoubleClick(c.row, 2);
        d.grid->List()->setCurrentIndex(c.entry);
        QTest::keyClick(d.grid->List(), Qt::Key_Return);
        EXPECT_EQ(d.grid->GetRows(), c.rowsAfter) << "row " << c.row << " entry " << c.entry << " flags " << c.flags;
    }
}

TEST(FlexGridEx, DeleteClearsTheBlockUnlessTheCallbackRefuses)
{
    GridDialog d;
    CFlexGridEx& grid = *d.grid;
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 2; ++c)
            grid.SetTextMatrix(r, c, QStringLiteral("v%1%2").arg(r).arg(c));
    QSignalSpy changed(&grid, &CFlexGridEx::CellChanged);

    // A refusing callback: nothing cleared, nothing told.
    grid.m_deleteCallback = [](int, int) { return 0; };
    // The current cell is set before the far corner, because SetRow collapses the block onto the
    // current cell. The block runs backwards on purpose, from (3, 2) to (1, 1).
    grid.SetRow(3);
    grid.SetCol(2);
    grid.SetRowSel(1);
    grid.SetColSel(1);
    QTest::keyClick(&grid, Qt::Key_Delete);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(grid.GetTextMatrix(2, 2), QStringLiteral("v22"));

    // Rows 3 to 1 and columns 2 to 1: six cells, each told with a null text.
    grid.m_deleteCallback = nullptr;
    // The refused key left the block selected, so the same six cells are cleared now without
    // selecting them again.
    QTest::keyClick(&grid, Qt::Key_Delete);
    ASSERT_EQ(changed.count(), 6);
    // A set leaves the order of the signals open; six signals and six different cells together
    // mean that each cell was told once.
    std::set<int> cells;
    for (const QList<QVariant>& args : changed) {
        cells.insert(args.at(0).toInt());
        // The null text marks a cleared cell. An empty choice from the list is empty but not null,
        // so a receiver can tell them apart with isNull().
        EXPECT_TRUE(args.at(1).toString().isNull());
    }
    EXPECT_EQ(cells, (std::set<int>{PackCell(1, 1), PackCell(2, 1), PackCell(1, 2), PackCell(2, 2), PackCell(1, 3), PackCell(2, 3)}));
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 2; ++c)
            EXPECT_TRUE(grid.GetTextMatrix(r, c).isEmpty());
    EXPECT_EQ(grid.GetTextMatrix(6, 1), QStringLiteral("d"));
    // Redraw left off would keep the viewport's updates suspended after the key.
    EXPECT_TRUE(grid.GetRedraw());
}

TEST(FlexGridEx, InsertAndRemoveRowsStayOutOfTheFixedRows)
{
    GridDialog d;
    CFlexGridEx& grid = *d.grid;
    grid.InsertRows(0, 2); // within the fixed rows: nothing
    EXPECT_EQ(grid.GetRows(), 9);
    grid.InsertRows(10, 1); // beyond the row count: nothing
    EXPECT_EQ(grid.GetRows(), 9);
    // Two rows go in before row 2: "a" stays in row 1, the new rows are 2 and 3, and "b" moves
    // from 2 to 4.
    grid.InsertRows(2, 2);
    EXPECT_EQ(grid.GetRows(), 11);
    EXPECT_EQ(grid.GetTextMatrix(1, 1), QStringLiteral("a"));
    EXPECT_TRUE(grid.GetTextMatrix(2, 1).isEmpty());
    EXPECT_EQ(grid.GetTextMatrix(4, 1), QStringLiteral("b"));
    // A range that touches a fixed row is refused as a whole; rows 1 to 3 are not removed either.
    grid.RemoveRows(0, 3); // row 0 is fixed: nothing
    EXPECT_EQ(grid.GetRows(), 11);
    // Both ends are included, so rows 2 and 3 go and "b" is back in row 2.
    grid.RemoveRows(3, 2); // either order
    EXPECT_EQ(grid.GetRows(), 9);
    EXPECT_EQ(grid.GetTextMatrix(2, 1), QStringLiteral("b"));
    // The range is not cut down to the existing row 8; nothing is removed.
    grid.RemoveRows(8, 9); // row 9 does not exist
    EXPECT_EQ(grid.GetRows(), 9);
}

TEST(FlexGridEx, ScrollingHidesTheList)
{
    GridDialog d;
    CFlexGridEx& grid = *d.grid;
    // Enough rows that row 100 can really be scrolled to the top, which moves the edited cell away
    // from under the list.
    grid.SetRows(300);
    grid.m_flags = CFlexGridEx::EnableList;
    d.DoubleClick(2, 2);
    ASSERT_TRUE(grid.List()->isVisible());
    grid.SetTopRow(100);
    EXPECT_FALSE(grid.List()->isVisible());
}
