/*
 * Draws and edits the grid cells that were given a type, and leaves the others to the standard
 * delegate. The types are kept by grid row and column, while Qt hands in model indexes that leave
 * the fixed cells out, so each virtual method first converts the index and looks the cell up. A
 * drop-down goes through createEditor, setEditorData and setModelData; a check box has no editor
 * and changes in editorEvent. Both end in SetValueByUser, which writes the text and reports the
 * edit.
 */
#include "gui/ui/GridCellTypes.h"

#include "gui/ui/MSFlexGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace {
const QString kTicked = QStringLiteral("1");
const QString kClear = QStringLiteral("0");

QStyle* StyleOf(const QStyleOptionViewItem& option)
{
    return option.widget ? option.widget->style() : QApplication::style();
}
} // namespace

CGridCellTypes::CGridCellTypes(CMSFlexGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

CGridCellTypes* CGridCellTypes::Of(CMSFlexGrid* grid)
{
    // A delegate of this class already on the grid is reused, so its cell types stay. Otherwise
    // the new one replaces the grid's delegate; setItemDelegate takes no ownership, so the grid,
    // passed as parent, is what deletes it.
    if (auto* types = qobject_cast<CGridCellTypes*>(grid->itemDelegate()))
        return types;
    auto* types = new CGridCellTypes(grid);
    grid->setItemDelegate(types);
    return types;
}

QStringList CGridCellTypes::SplitChoiceList(const QString& choiceList)
{
    // "A\nB\n" splits into "A", "B" and an empty rest, which is dropped; empty entries further up
    // stay.
    QStringList entries = choiceList.split(QLatin1Char('\n'));
    // The line feed ends an entry: nothing after the last one is an entry.
    if (!entries.isEmpty() && entries.back().isEmpty())
        entries.removeLast();
    return entries;
}

void CGridCellTypes::SetDropDown(int row, int col, const QString& choiceList)
{
    // Replaces an earlier type of the cell; its text in the grid is left as it is.
    m_cells[Key(row, col)] = Cell{Kind::DropDown, SplitChoiceList(choiceList)};
    m_grid->viewport()->update();
}

void CGridCellTypes::SetCheckBox(int row, int col, const QString& choiceList)
{
    m_cells[Key(row, col)] = Cell{Kind::CheckBox, SplitChoiceList(choiceList)};
    m_grid->viewport()->update();
}

void CGridCellTypes::Clear()
{
    m_cells.clear();
    m_grid->viewport()->update();
}

const CGridCellTypes::Cell* CGridCellTypes::Find(int row, int col) const
{
    const auto it = m_cells.find(Key(row, col));
    // The pointer leads into the map, so it must not be kept past Clear.
    return it == m_cells.end() ? nullptr : &it->second;
}

// With one fixed row, model row 0 is grid row 1.
int CGridCellTypes::GridRow(const QModelIndex& index) const { return index.row() + m_grid->GetFixedRows(); }
int CGridCellTypes::GridCol(const QModelIndex& index) const { return index.column() + m_grid->GetFixedCols(); }

const CGridCellTypes::Cell* CGridCellTypes::Find(const QModelIndex& index) const
{
    return index.isValid() ? Find(GridRow(index), GridCol(index)) : nullptr;
}

bool CGridCellTypes::IsCheckBox(int row, int col) const
{
    const Cell* cell = Find(row, col);
    return cell && cell->kind == Kind::CheckBox;
}

bool CGridCellTypes::IsDropDown(int row, int col) const
{
    const Cell* cell = Find(row, col);
    return cell && cell->kind == Kind::DropDown;
}

QStringList CGridCellTypes::Choices(int row, int col) const
{
    const Cell* cell = Find(row, col);
    return cell ? cell->choices : QStringList();
}

void CGridCellTypes::SetValueByUser(int row, int col, const QString& value)
{
    CFlexGridModel* model = m_grid->Model();
    // Writing the same value again reports no edit.
    if (!model->IsCell(row, col) || model->Text(row, col) == value)
        return;
    // The text goes in before the signal, so that a listener reads the new value. Calling SetText
    // rather than setData passes by the model's editable switch.
    model->SetText(row, col, value);
    emit model->CellEdited(row, col);
}

void CGridCellTypes::Toggle(int row, int col)
{
    // Any text other than "1" counts as clear, so the first toggle of an empty cell ticks it.
    SetValueByUser(row, col, m_grid->GetTextMatrix(row, col) == kTicked ? kClear : kTicked);
}

QWidget* CGridCellTypes::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const Cell* cell = Find(index);
    if (!cell)
        return QStyledItemDelegate::createEditor(parent, option, index);
    // Without an editor a box can't be opened for typing; its clicks and keys arrive in
    // editorEvent.
    if (cell->kind == Kind::CheckBox)
        return nullptr;
    auto* list = new QComboBox(parent);
    list->addItems(cell->choices);
    // A choice ends the edit at once.
    auto* self = const_cast<CGridCellTypes*>(this);
    // The activated signal comes from the user's choice, not from setCurrentIndex, so filling the
    // editor commits nothing. The commit must come before the close, after which the view disposes
    // of the editor.
    connect(list, &QComboBox::activated, self, [self, list] {
        emit self->commitData(list);
        emit self->closeEditor(list);
    });
    // Waits for the event loop, by when the view has placed and filled the editor; with the list
    // as context the call lapses if the list is deleted first.
    QTimer::singleShot(0, list, &QComboBox::showPopup);
    return list;
}

void CGridCellTypes::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* list = qobject_cast<QComboBox*>(editor); list && Find(index)) {
        // A value that is not among the choices gives index -1, and setModelData then writes
        // nothing, so the cell keeps that value.
        list->setCurrentIndex(list->findText(index.data(Qt::EditRole).toString()));
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void CGridCellTypes::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* list = qobject_cast<QComboBox*>(editor); list && Find(index)) {
        if (list->currentIndex() >= 0)
            const_cast<CGridCellTypes*>(this)->SetValueByUser(GridRow(index), GridCol(index), list->currentText());
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void CGridCellTypes::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const Cell* cell = Find(index);
    if (!cell) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    QStyle* style = StyleOf(option);
    if (cell->kind == Kind::CheckBox) {
        item.features |= QStyleOptionViewItem::HasCheckIndicator;
        // The cell's text is its value here; it has to be read before the next line puts the label
        // in its place.
        item.checkState = item.text == kTicked ? Qt::Checked : Qt::Unchecked;
        item.text = cell->choices.value(0);
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, option.widget);
        return;
    }
    // The value on a list face with its arrow.
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &item, painter, option.widget);
    QStyleOptionComboBox box;
    // One pixel in on each side, so the panel with its selection colour shows around the list
    // face.
    box.rect = option.rect.adjusted(1, 1, -1, -1);
    box.state = QStyle::State_Enabled;
    box.palette = item.palette;
    box.currentText = item.text;
    box.frame = false;
    style->drawComplexControl(QStyle::CC_ComboBox, &box, painter, option.widget);
    style->drawControl(QStyle::CE_ComboBoxLabel, &box, painter, option.widget);
}

bool CGridCellTypes::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                 const QModelIndex& index)
{
    const Cell* cell = Find(index);
    if (!cell || cell->kind != Kind::CheckBox)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The filter is asked on each button release over a box, before the button and the
        // position are checked; without a filter the click counts.
        const bool accept = !m_accept || m_accept();
        if (accept && mouse->button() == Qt::LeftButton && option.rect.contains(mouse->position().toPoint()))
            Toggle(GridRow(index), GridCol(index));
        return true;
    }
    // The space bar toggles without asking the click filter.
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space)
            Toggle(GridRow(index), GridCol(index));
        return true; // nothing is typed into a box
    case QEvent::MouseButtonDblClick: return true;
    default: return false;
    }
}
