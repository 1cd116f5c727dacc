/*
 * Reads the selected rows of a list as the numbers stored in them, and selects rows by position;
 * stored numbers and positions need not be the same.
 */
#include "gui/ui/ListSelection.h"

#include <QTreeWidget>

std::vector<int> SelectedRowData(const QTreeWidget* list)
{
    std::vector<int> data;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->isSelected())
            data.push_back(list->topLevelItem(i)->data(0, Qt::UserRole).toInt());
    return data;
}

void SelectRowsAt(QTreeWidget* list, const std::vector<int>& rows)
{
    list->clearSelection();
    // A position outside the list gives a null item and is skipped.
    for (int i : rows)
        if (QTreeWidgetItem* item = list->topLevelItem(i)) {
            item->setSelected(true);
            // NoUpdate moves the current row without dropping the rows selected so far.
            list->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
        }
}
