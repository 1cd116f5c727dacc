#pragma once
// The texts of a table widget, for the GUI tests.

#include <QLatin1Char>
#include <QStringList>
#include <QTableWidget>

namespace testing_support {

// The texts of the grid, row by row, "|" between cells (an empty cell
// without an item).
inline QStringList GridRows(const QTableWidget* grid)
{
    QStringList rows;
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid->columnCount(); ++c)
            cells << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace testing_support
