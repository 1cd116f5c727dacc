#pragma once
// What the comparison windows share: their controls and layout, the line
// chart's own series colours, twips, and the flex-grid habits of a
// QTableWidget whose row 0 and column 0 are the headers (a whole column is
// rows 1 to the last).
#include "platform/Types.h"

#include <QColor>
#include <QStringList>
#include <tuple>
#include <vector>

class QButtonGroup;
class QComboBox;
class QCustomPlot;
class QDialog;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedLayout;
class QTableWidget;
class QWidget;

namespace comp_table {

// The control ids (object names) and caption string ids of a comparison.
struct ComparisonIds {
    int list, hover, first, second, table, reset, find;
    int modes[3];
    int axes[2];
    UINT modeTexts[3];
    UINT axisTexts[2];
    UINT resetText, findText;
};
// The controls of a comparison window, laid out in the dialog: a top row
// of the mode radios, the axis radios, the list and the two buttons; below
// it the read-only hover line, the two charts in one place (the first
// shown) and the table. The first radio of each group is checked.
struct ComparisonControls {
    QComboBox* list;
    QLineEdit* hover;
    QCustomPlot* first;
    QCustomPlot* second;
    QStackedLayout* charts;
    QTableWidget* table;
    QPushButton* reset;
    QPushButton* find;
    QRadioButton* modes[3];
    QRadioButton* axes[2];
    QButtonGroup* modeGroup;
    QButtonGroup* axisGroup;

    // The single controls, for std::tie in the window's members.
    auto Widgets() const { return std::make_tuple(list, hover, first, second, charts, table, reset, find); }
};
ComparisonControls BuildComparison(QDialog* dialog, const ComparisonIds& ids);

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
// Widens every column that is narrower than its widest cell (header cells
// included); wider columns stay.
void WidenToContents(QTableWidget* table);
// The texts of every cell, headers included.
std::vector<QStringList> Cells(const QTableWidget* table);
// The table as clipboard text (every cell with its tab, CR LF rows).
QString TableText(const QTableWidget* table);
// Puts the text on the clipboard; without a clipboard the message of that
// string id and nothing copied.
void CopyText(const QString& text, UINT failureMessage);

// Selects rows 1 to the last of a column and scrolls it into view; a
// column below 0 collapses the selection to the current cell.
void SelectColumn(QTableWidget* table, int column);
// The column (from 1) whose rows 1 to the last are the whole selection; -1
// when the selection is anything else.
int WholeSelectedColumn(const QTableWidget* table);

} // namespace comp_table
