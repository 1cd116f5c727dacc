// The flex grid: its address space with fixed rows and columns, sizes in
// twips, redraw switching, rows added and removed, merged cells and styles.
#include "gui/ui/ControlRules.h"
#include "gui/ui/MSFlexGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// A grid of 5 rows and 4 columns with one fixed row and column, shown.
struct ShownGrid {
    CMSFlexGrid grid;
    ShownGrid()
    {
        grid.SetCols(4);
        grid.SetRows(5);
        grid.resize(400, 200);
        grid.show();
        QApplication::processEvents();
    }
};
} // namespace

TEST(FlexGrid, RowsAndColsCountTheFixedOnes)
{
    CMSFlexGrid grid;
    grid.SetCols(4);
    grid.SetRows(5);
    EXPECT_EQ(grid.GetFixedRows(), 1);
    EXPECT_EQ(grid.GetFixedCols(), 1);
    // The item model holds the non-fixed cells only.
    EXPECT_EQ(grid.Model()->rowCount(), 4);
    EXPECT_EQ(grid.Model()->columnCount(), 3);

    grid.SetTextMatrix(0, 2, QStringLiteral("Level"));
    grid.SetTextMatrix(3, 0, QStringLiteral("LP3"));
    grid.SetTextMatrix(3, 2, QStringLiteral("81.5"));
    EXPECT_EQ(grid.GetTextMatrix(0, 2), QStringLiteral("Level"));
    // Grid cell (3, 2) is model cell (2, 1).
    EXPECT_EQ(grid.Model()->index(2, 1).data().toString(), QStringLiteral("81.5"));
    // Fixed cells are never in the item model, so never edited in it.
    EXPECT_FALSE(grid.Model()->index(-1, 1).isValid());

    grid.SetFixedRows(2);
    EXPECT_EQ(grid.Model()->rowCount(), 3);
    EXPECT_EQ(grid.GetTextMatrix(3, 2), QStringLiteral("81.5"));
    EXPECT_EQ(grid.Model()->index(1, 1).data().toString(), QStringLiteral("81.5"));

    // Outside the grid: empty, and writing changes nothing.
    grid.SetTextMatrix(9, 9, QStringLiteral("x"));
    EXPECT_TRUE(grid.GetTextMatrix(9, 9).isEmpty());
}

TEST(FlexGrid, CurrentCellAndSelectedBlock)
{
    ShownGrid s;
    CMSFlexGrid& grid = s.grid;
    grid.SetRow(2);
    grid.SetCol(1);
    grid.SetRowSel(4);
    grid.SetColSel(3);
    grid.SetText(QStringLiteral("here"));
    EXPECT_EQ(grid.GetTextMatrix(2, 1), QStringLiteral("here"));
    // The view shows the block from the current cell to the far corner.
    EXPECT_EQ(grid.selectionModel()->selectedIndexes().size(), 3 * 3);
    EXPECT_EQ(grid.currentIndex(), grid.Model()->index(1, 0));
    // Setting the row collapses the block onto the current cell.
    grid.SetRow(3);
    EXPECT_EQ(grid.GetRowSel(), 3);
    EXPECT_EQ(grid.GetColSel(), 1);
    EXPECT_EQ(grid.selectionModel()->selectedIndexes().size(), 1);

    // A click moves the current cell; Shift+click moves the far corner.
    const QRect cell = grid.visualRect(grid.Model()->index(0, 2)); // grid cell (1, 3)
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(grid.GetRow(), 1);
    EXPECT_EQ(grid.GetCol(), 3);
    const QRect other = grid.visualRect(grid.Model()->index(2, 0)); // grid cell (3, 1)
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ShiftModifier, other.center());
    EXPECT_EQ(grid.GetRow(), 1);
    EXPECT_EQ(grid.GetCol(), 3);
    EXPECT_EQ(grid.GetRowSel(), 3);
    EXPECT_EQ(grid.GetColSel(), 1);
}

TEST(FlexGrid, SizesInTwips)
{
    ShownGrid s;
    CMSFlexGrid& grid = s.grid;
    const int dpiX = grid.logicalDpiX();
    const int dpiY = grid.logicalDpiY();
    grid.SetColWidth(1, 720);  // half an inch
    grid.SetColWidth(2, 1440); // one inch
    EXPECT_EQ(grid.columnWidth(1), dpiX);
    EXPECT_EQ(grid.GetColWidth(2), 1440);
    EXPECT_EQ(grid.GetColWidth(1), 720);
    grid.SetRowHeight(3, 720);
    EXPECT_EQ(grid.rowHeight(2), dpiY / 2);
    // Fixed columns and rows make the headers as wide and high as they are.
    grid.SetColWidth(0, 1440);
    grid.SetRowHeight(0, 480);
    QApplication::processEvents();
    EXPECT_EQ(grid.verticalHeader()->width(), dpiX);
    EXPECT_EQ(grid.horizontalHeader()->height(), dpiY / 3);
    // The current cell's rectangle in twips from the client area's corner:
    // right of the fixed inch and the half inch of column 1, below the fixed row.
    grid.SetRow(1);
    grid.SetCol(2);
    EXPECT_EQ(grid.GetCellLeft(), 1440 + 720);
    EXPECT_EQ(grid.GetCellTop(), 480);
    EXPECT_EQ(grid.GetCellWidth(), 1440);
    EXPECT_EQ(grid.CellRect(0, 0).topLeft(), grid.contentsRect().topLeft());
}

TEST(FlexGrid, AColumnFitsItsHeaderTextAndAWiderOneStays)
{
    ShownGrid s;
    CMSFlexGrid& grid = s.grid;
    grid.SetTextMatrix(0, 1, QStringLiteral("User Channel ID"));
    grid.SetTextMatrix(0, 2, QStringLiteral("ID"));
    grid.SetColWidth(1, grid.PixelsToTwipsX(30));
    grid.SetColWidth(2, grid.PixelsToTwipsX(90));
    grid.FitColumnToHeader(1);
    grid.FitColumnToHeader(2);
    // Drawn 3 pixels in from each side (view columns count without the fixed one).
    EXPECT_GE(grid.columnWidth(0), grid.fontMetrics().horizontalAdvance(QStringLiteral("User Channel ID")) + 6);
    EXPECT_EQ(grid.columnWidth(1), 90);
}

TEST(FlexGrid, MouseRowAndColOverHeadersAndCells)
{
    ShownGrid s;
    CMSFlexGrid& grid = s.grid;
    struct Case {
        int row, col;
    };
    for (const Case& c : {Case{0, 0}, Case{0, 2}, Case{3, 0}, Case{2, 3}}) {
        const QRect r = grid.CellRect(c.row, c.col);
        int row = -1, col = -1;
        ASSERT_TRUE(grid.CellAt(r.center(), row, col));
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(col, c.col);
    }
    const QRect header = grid.CellRect(0, 2);
    QTest::mouseMove(grid.horizontalHeader()->viewport(), grid.horizontalHeader()->viewport()->mapFrom(&grid, header.center()));
    QTest::mouseClick(grid.horizontalHeader()->viewport(), Qt::LeftButton, {},
                      grid.horizontalHeader()->viewport()->mapFrom(&grid, header.center()));
    EXPECT_EQ(grid.GetMouseRow(), 0);
    EXPECT_EQ(grid.GetMouseCol(), 2);
}

TEST(FlexGrid, RedrawOffSuspendsUpdatesAndOnRefreshesOnce)
{
    CMSFlexGrid grid;
    grid.SetCols(5);
    grid.SetRows(50);
    QSignalSpy changed(grid.Model(), &QAbstractItemModel::dataChanged);
    grid.SetRedraw(false);
    for (int r = 1; r < 50; ++r)
        for (int c = 0; c < 5; ++c)
            grid.SetTextMatrix(r, c, QString::number(r * c));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(grid.viewport()->updatesEnabled());
    grid.SetRedraw(true);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(grid.viewport()->updatesEnabled());
    EXPECT_EQ(grid.GetTextMatrix(49, 4), QStringLiteral("196"));
    // With redraw on, each change is told.
    grid.SetTextMatrix(2, 2, QStringLiteral("x"));
    EXPECT_EQ(changed.count(), 2);
}

TEST(FlexGrid, AddItemRemoveItemAndClear)
{
    CMSFlexGrid grid;
    grid.SetCols(3);
    grid.SetRows(3);
    grid.SetTextMatrix(1, 1, QStringLiteral("first"));
    grid.SetTextMatrix(2, 1, QStringLiteral("second"));
    grid.SetCellBackColor(2, 1, 0x0000FF);
    grid.AddItem(QStringLiteral("n\tnew\tx"), 2);
    EXPECT_EQ(grid.GetRows(), 4);
    EXPECT_EQ(grid.GetTextMatrix(2, 1), QStringLiteral("new"));
    EXPECT_EQ(grid.GetTextMatrix(2, 2), QStringLiteral("x"));
    EXPECT_EQ(grid.GetTextMatrix(3, 1), QStringLiteral("second"));
    // The cell's colour moved with its row.
    EXPECT_EQ(grid.Model()->Style(3, 1).back, QColor(255, 0, 0));
    EXPECT_FALSE(grid.Model()->Style(2, 1).back.isValid());
    grid.AddItem(QStringLiteral("end"));
    EXPECT_EQ(grid.GetTextMatrix(4, 0), QStringLiteral("end"));
    grid.RemoveItem(1);
    EXPECT_EQ(grid.GetRows(), 4);
    EXPECT_EQ(grid.GetTextMatrix(1, 1), QStringLiteral("new"));
    grid.Clear();
    EXPECT_EQ(grid.GetRows(), 4);
    EXPECT_TRUE(grid.GetTextMatrix(1, 1).isEmpty());
    EXPECT_FALSE(grid.Model()->Style(2, 1).back.isValid());
}

TEST(FlexGrid, CellStylesAndAlignment)
{
    CMSFlexGrid grid;
    grid.SetCols(3);
    grid.SetRows(3);
    grid.SetRow(1);
    grid.SetCol(2);
    grid.SetCellBackColor(0x9EA0EE);
    grid.SetCellForeColor(0x0000FF);
    grid.SetCellFontBold(true);
    const QModelIndex i = grid.Model()->index(0, 1);
    EXPECT_EQ(i.data(Qt::BackgroundRole).value<QColor>(), QColor(0xEE, 0xA0, 0x9E));
    EXPECT_EQ(i.data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    EXPECT_TRUE(i.data(Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(grid.GetCellBackColor(), 0x9EA0EEu);
    // General alignment: numbers right, texts left.
    grid.SetTextMatrix(1, 1, QStringLiteral("12.5"));
    grid.SetTextMatrix(2, 1, QStringLiteral("Cab"));
    auto align = [&](int r, int c) { return Qt::Alignment(grid.Model()->index(r, c).data(Qt::TextAlignmentRole).toInt()); };
    EXPECT_TRUE(align(0, 0) & Qt::AlignRight);
    EXPECT_TRUE(align(1, 0) & Qt::AlignLeft);
    grid.SetColAlignment(1, FlexAlign::CenterCenter);
    EXPECT_EQ(align(0, 0), Qt::AlignHCenter | Qt::AlignVCenter);
    grid.SetCellAlignment(2, 1, FlexAlign::RightTop);
    EXPECT_EQ(align(1, 0), Qt::AlignRight | Qt::AlignTop);
}

TEST(FlexGrid, MergedCells)
{
    CMSFlexGrid grid;
    grid.SetCols(5);
    grid.SetRows(5);
    // Header row 0: "Cab" over columns 1 and 2, "Floor" over 3 and 4.
    for (int c = 1; c <= 4; ++c)
        grid.SetTextMatrix(0, c, c <= 2 ? QStringLiteral("Cab") : QStringLiteral("Floor"));
    // Column 1: "x" in rows 1 to 3.
    for (int r = 1; r <= 3; ++r)
        grid.SetTextMatrix(r, 1, QStringLiteral("x"));
    grid.SetMergeRow(0, true);
    grid.SetMergeCol(1, true);
    EXPECT_EQ(grid.MergedBlock(0, 2), QRect(2, 0, 1, 1)); // merging still off
    grid.SetMergeCells(1);
    EXPECT_EQ(grid.MergedBlock(0, 2), QRect(1, 0, 2, 1));
    EXPECT_EQ(grid.MergedBlock(0, 3), QRect(3, 0, 2, 1));
    EXPECT_EQ(grid.MergedBlock(2, 1), QRect(1, 1, 1, 3));
    // The view spans the merged non-fixed cells.
    EXPECT_EQ(grid.rowSpan(0, 0), 3);
    EXPECT_EQ(grid.rowSpan(3, 0), 1);
    grid.SetTextMatrix(2, 1, QString());
    EXPECT_EQ(grid.MergedBlock(1, 1), QRect(1, 1, 1, 1));
}

TEST(FlexGrid, TopRowAndVisibility)
{
    ShownGrid s;
    CMSFlexGrid& grid = s.grid;
    grid.SetRows(200);
    QApplication::processEvents();
    EXPECT_EQ(grid.GetTopRow(), 1);
    EXPECT_TRUE(grid.GetRowIsVisible(2));
    EXPECT_FALSE(grid.GetRowIsVisible(150));
    QSignalSpy scrolled(&grid, &CMSFlexGrid::Scroll);
    grid.SetTopRow(150);
    EXPECT_EQ(grid.GetTopRow(), 150);
    EXPECT_TRUE(grid.GetRowIsVisible(150));
    EXPECT_FALSE(grid.GetRowIsVisible(2));
    EXPECT_TRUE(grid.GetRowIsVisible(0)); // the fixed row stays in view
    EXPECT_GE(scrolled.count(), 1);
}
