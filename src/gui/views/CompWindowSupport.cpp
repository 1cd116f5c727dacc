/*
 * Builds the common controls of a comparison dialog and provides the table operations that go with
 * them. BuildComparison creates and arranges the widgets and returns pointers to them, while the
 * dialog owns them through Qt's parent relation. The table functions treat row 0 and column 0 as
 * ordinary cells painted like headers, so data starts at index 1. Shape sets the size that Fill
 * then stays within, and Cells reads the whole grid back for the clipboard text.
 * WholeSelectedColumn recognises the selection that SelectColumn makes.
 */
#include "gui/views/CompWindowSupport.h"

#include "core/views/SplCompCalc.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedLayout>
#include <QTableWidget>
#include <QVBoxLayout>
#include "gui/ui/CustomPlot.h"

#include <algorithm>
#include <iterator>

namespace comp_table {

ComparisonControls BuildComparison(QDialog* dialog, const ComparisonIds& ids)
{
    ComparisonControls c{};
    // The control id in decimal becomes the object name, so a control with id 1001 can be found as
    // "1001".
    auto named = [](auto* widget, int id) {
        widget->setObjectName(QString::number(id));
        return widget;
    };
    c.list = named(new QComboBox(dialog), ids.list);
    c.hover = named(new QLineEdit(dialog), ids.hover);
    c.hover->setReadOnly(true);
    c.first = named(new QCustomPlot(dialog), ids.first);
    c.second = named(new QCustomPlot(dialog), ids.second);
    c.table = named(new QTableWidget(dialog), ids.table);
    c.table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    c.reset = named(new QPushButton(ResString(ids.resetText), dialog), ids.reset);
    c.find = named(new QPushButton(ResString(ids.findText), dialog), ids.find);
    // Radio buttons with the same parent exclude each other by default. Separate groups let one
    // mode and one axis be checked at the same time, and the loop index serves as the button's id
    // in its group.
    c.modeGroup = new QButtonGroup(dialog);
    c.axisGroup = new QButtonGroup(dialog);
    auto* top = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        c.modes[i] = named(new QRadioButton(ResString(ids.modeTexts[i]), dialog), ids.modes[i]);
        c.modeGroup->addButton(c.modes[i], i);
        top->addWidget(c.modes[i]);
    }
    top->addSpacing(12);
    for (int i = 0; i < 2; ++i) {
        c.axes[i] = named(new QRadioButton(ResString(ids.axisTexts[i]), dialog), ids.axes[i]);
        c.axisGroup->addButton(c.axes[i], i);
        top->addWidget(c.axes[i]);
    }
    top->addWidget(c.list, 1);
    top->addWidget(c.reset);
    top->addWidget(c.find);
    // The initial choices are made before the caller has the pointers, so handlers it connects
    // afterwards do not run for them.
    c.modes[0]->setChecked(true);
    c.axes[0]->setChecked(true);
    // The charts share one place, and only the current one is visible; the first one added starts
    // as current.
    c.charts = new QStackedLayout;
    c.charts->addWidget(c.first);
    c.charts->addWidget(c.second);
    auto* layout = new QVBoxLayout(dialog);
    layout->addLayout(top);
    layout->addWidget(c.hover);
    // The stretch factors share spare height 3 to 2 between the charts and the table.
    layout->addLayout(c.charts, 3);
    layout->addWidget(c.table, 2);
    return c;
}

QColor DefaultSeriesColor(int series)
{
    static const QColor palette[] = {QColor(0, 0, 255),   QColor(255, 0, 0),   QColor(0, 160, 0),
                                     QColor(200, 0, 200), QColor(0, 170, 170), QColor(190, 140, 0),
                                     QColor(0, 0, 0),     QColor(120, 60, 200), QColor(230, 110, 0)};
    // A negative series takes the first colour, and numbers past the nine entries start over: 9 is
    // blue again, 10 red.
    return palette[static_cast<std::size_t>(std::max(series, 0)) % std::size(palette)];
}

int TwipsToPixels(const QWidget* widget, int twips)
{
    // Multiplying first keeps the precision of the integer division: 720 twips at 96 DPI give
    // 69120 / 1440 = 48 pixels, whereas 720 / 1440 would already be 0.
    return twips * widget->logicalDpiX() / 1440;
}

void Shape(QTableWidget* table, int rows, int cols)
{
    // Clearing first keeps old texts and selections from surviving in the cells that remain after
    // resizing.
    table->clear();
    table->setRowCount(rows);
    table->setColumnCount(cols);
}

void SetCell(QTableWidget* table, int row, int col, const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    if (row == 0 || col == 0)
        item->setBackground(table->palette().button());
    // The table takes ownership of the item and deletes the one it replaces.
    table->setItem(row, col, item);
}

void Fill(QTableWidget* table, const std::vector<QStringList>& cells)
{
    // Cells beyond the table's size are dropped, and table cells without a counterpart in the
    // input are left as they are.
    for (int r = 0; r < static_cast<int>(cells.size()) && r < table->rowCount(); ++r) {
        const QStringList& row = cells[static_cast<std::size_t>(r)];
        for (int c = 0; c < row.size() && c < table->columnCount(); ++c)
            SetCell(table, r, c, row[c]);
    }
}

// Columns only grow here; one already wider than its contents keeps its width.
void WidenToContents(QTableWidget* table)
{
    for (int c = 0; c < table->columnCount(); ++c) {
        // QTableView makes this method protected, but it is public in QAbstractItemView; the call
        // is virtual, so the table's own version still runs.
        const int need = static_cast<const QAbstractItemView*>(table)->sizeHintForColumn(c);
        if (need > table->columnWidth(c))
            table->setColumnWidth(c, need);
    }
}

std::vector<QStringList> Cells(const QTableWidget* table)
{
    std::vector<QStringList> cells;
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < table->columnCount(); ++c) {
            const QTableWidgetItem* item = table->item(r, c);
            // A cell without an item counts as empty text, so each row has as many entries as the
            // table has columns.
            row << (item ? item->text() : QString());
        }
        cells.push_back(row);
    }
    return cells;
}

QString TableText(const QTableWidget* table)
{
    return SplComp::ClipboardText(Cells(table));
}

void CopyText(const QString& text, UINT failureMessage)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        AfxMessageBox(failureMessage);
        return;
    }
    clipboard->setText(text);
}

void SelectColumn(QTableWidget* table, int column)
{
    const int rows = table->rowCount();
    if (column < 0) {
        // Without a current cell the row and column are -1 and become 0; the test below then rules
        // out a table too small to have that cell.
        const int r = std::max(table->currentRow(), 0);
        const int c = std::max(table->currentColumn(), 0);
        table->clearSelection();
        if (r < rows && c < table->columnCount())
            table->setCurrentCell(r, c);
        return;
    }
    // With fewer than two rows there is only the header row, and the selection is left alone.
    if (column >= table->columnCount() || rows < 2)
        return;
    table->clearSelection();
    // This has to come before the range, because setting the current cell changes the selection
    // itself. In a table of 5 rows the range then covers rows 1 to 4.
    table->setCurrentCell(1, column);
    table->setRangeSelected(QTableWidgetSelectionRange(1, column, rows - 1, column), true);
    // The header cell may have no item, in which case nothing is scrolled.
    if (QTableWidgetItem* item = table->item(0, column))
        table->scrollToItem(item, QAbstractItemView::PositionAtTop);
}

int WholeSelectedColumn(const QTableWidget* table)
{
    const QList<QTableWidgetSelectionRange> ranges = table->selectedRanges();
    if (ranges.size() != 1)
        return -1;
    const QTableWidgetSelectionRange& r = ranges.first();
    // In a table of 5 rows, column 2 selected from row 1 to 4 gives 2. Including row 0, stopping
    // at row 3 or spanning two columns gives -1.
    if (r.leftColumn() == r.rightColumn() && r.leftColumn() >= 1 && r.topRow() == 1 &&
        r.bottomRow() == table->rowCount() - 1)
        return r.leftColumn();
    return -1;
}

} // namespace comp_table
