#pragma once
// The selection of report lists (a QTreeWidget of top-level rows whose
// first column keeps an index as item data).
#include <vector>

class QTreeWidget;

// The item data (user role of column 0) of the selected rows, in row order.
std::vector<int> SelectedRowData(const QTreeWidget* list);
// Selects the rows at those positions only; the last one becomes current.
void SelectRowsAt(QTreeWidget* list, const std::vector<int>& rows);
