#pragma once
// What the comparison windows share in their tables and line charts: the
// chart's own series colours, twips, and the flex-grid habits of a
// QTableWidget whose row 0 and column 0 are the headers (a whole column is
// rows 1 to the last; a press on a header cell selects its column).
#include <QColor>
#include <QStringList>
#include <vector>

class QTableWidget;
class QWidget;

namespace comp_table {

// The colour the line chart gives a series of its own.
QColor DefaultSeriesColor(int series);
// Twips to pixels at the widget's logical DPI (1440 twips per inch).
int TwipsToPixels(const QWidget* widget, int twips);

// Makes a table of that size, its row 0 and column 0 header cells.
void Shape(QTableWidget* table, int rows, int cols);
// Sets a cell's text; header cells (row 0, column 0) look like headers.
void SetCell(QTableWidget* table, int row, int col, const QString& text);
// Fills the table with the cells, row by row.
void Fill(QTableWidget* table, const std::vector<QStringList>& cells);
// The texts of every cell, headers included.
std::vector<QStringList> Cells(const QTableWidget* table);

// Selects rows 1 to the last of a column and scrolls it into view; a
// column below 0 collapses the selection to the current cell.
void SelectColumn(QTableWidget* table, int column);
// The column (from 1) whose rows 1 to the last are the whole selection; -1
// when the selection is anything else.
int WholeSelectedColumn(const QTableWidget* table);

} // namespace comp_table
