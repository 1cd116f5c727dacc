/*
 * Implements a flat list on QTreeWidget whose delegate makes, places and reads the in-place edit
 * and paints the cells. The delegate and the list share m_editColumn and m_editor: createEditor
 * sets them, paint uses the column to leave the edited cell blank and to hide the selection, and
 * closeEditor resets them. A changed text goes into the model first and is then signalled with
 * ItemEdited. Columns are added through InsertColumn, which keeps m_formats in step with the
 * column count.
 */
#include "gui/ui/EditListCtrl.h"

#include "gui/ui/ControlRules.h"

#include <QHeaderView>
#include <QMoveEvent>
#include <QPainter>
#include <QStyledItemDelegate>

void CLVEdit::moveEvent(QMoveEvent* event)
{
    // Moving back raises a second move event, whose position equals StayAt, so the correction
    // stops after one round.
    QLineEdit::moveEvent(event);
    if (event->pos() != StayAt())
        move(StayAt());
}

// Edits any column with a CLVEdit and draws texts cut with "...".
class CEditListDelegate : public QStyledItemDelegate {
public:
    explicit CEditListDelegate(CEditListCtrl* list) : QStyledItemDelegate(list), m_list(list) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* edit = new CLVEdit(parent);
        edit->setFrame(false);
        // Recorded here because paint and GetEditColumn depend on it for as long as the edit is
        // open.
        m_list->m_editColumn = index.column();
        m_list->m_editor = edit;
        return edit;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        static_cast<CLVEdit*>(editor)->setText(index.data(Qt::DisplayRole).toString());
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        // At the cell's left, one pixel above its top.
        auto* edit = static_cast<CLVEdit*>(editor);
        const QPoint at(option.rect.left(), option.rect.top() - 1);
        // The position is set before the geometry; otherwise moveEvent would push the edit back to
        // its earlier place, at first (0, 0). A cell with top 20 and height 18 gets an edit with
        // top 19 and height 20, one pixel over on both sides.
        edit->SetStayAt(at);
        edit->setGeometry(QRect(at, QSize(option.rect.width(), option.rect.height() + 2)));
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        const QString text = static_cast<CLVEdit*>(editor)->text();
        // Returning here leaves the model untouched and sends no signal, so receivers of
        // ItemEdited can count on a new, non-empty text that is already stored.
        if (text.isEmpty() || text == index.data(Qt::DisplayRole).toString())
            return;
        model->setData(index, text, Qt::EditRole);
        emit m_list->ItemEdited(index.column(), m_list);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // During an edit no row is drawn as selected, and the cell under the edit gets just its
        // background, so its old text does not show around the edit.
        const bool editing = m_list->m_editColumn >= 0;
        const bool selected = (opt.state & QStyle::State_Selected) && !editing;
        const QPalette::ColorGroup group = (opt.state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
        painter->fillRect(opt.rect, opt.palette.color(group, selected ? QPalette::Highlight : QPalette::Base));
        if (editing && index.column() == m_list->m_editColumn && index.row() == m_list->currentIndex().row())
            return;
        // Six pixels stay free on each side: a column 100 wide leaves 88 for the text. The width
        // is measured with opt.font, the font the painter is given below.
        const QRect textRect = opt.rect.adjusted(6, 0, -6, 0);
        const QFontMetrics fm(opt.font);
        const QString text = CutToFit(opt.text, textRect.width(), [&fm](const QString& t) { return fm.horizontalAdvance(t); });
        Qt::Alignment align = Qt::AlignLeft;
        const int format = m_list->GetColumnFormat(index.column());
        if (format == CEditListCtrl::FormatRight)
            align = Qt::AlignRight;
        else if (format == CEditListCtrl::FormatCenter)
            align = Qt::AlignHCenter;
        painter->save();
        painter->setFont(opt.font);
        painter->setPen(opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(textRect, static_cast<int>(align | Qt::AlignVCenter) | Qt::TextSingleLine, text);
        painter->restore();
    }

private:
    CEditListCtrl* m_list;
};

CEditListCtrl::CEditListCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    // The view does not own its delegate; the list passed to the constructor becomes the
    // delegate's parent and deletes it.
    setItemDelegate(new CEditListDelegate(this));
    // A new QTreeWidget has one column. Starting from none keeps the column count equal to the
    // size of m_formats.
    setColumnCount(0);
    header()->setStretchLastSection(false);
}

int CEditListCtrl::InsertColumn(int col, const QString& heading, int format, int width)
{
    const int n = columnCount();
    // A position out of range is moved to the nearest end, so the return value can differ from the
    // argument.
    col = std::clamp(col, 0, n);
    QStringList headings;
    for (int c = 0; c < n; ++c)
        headings << headerItem()->text(c);
    headings.insert(col, heading);
    m_formats.insert(m_formats.begin() + col, format);
    setColumnCount(n + 1);
    // Cells right of the new column move one on.
    for (int r = 0; r < topLevelItemCount(); ++r) {
        QTreeWidgetItem* item = topLevelItem(r);
        // Runs from the right so that no text is overwritten before it is copied: with n = 3 and
        // col = 1, cell 3 takes 2, cell 2 takes 1, and cell 1 is then emptied.
        for (int c = n; c > col; --c)
            item->setText(c, item->text(c - 1));
        item->setText(col, QString());
    }
    setHeaderLabels(headings);
    if (width >= 0)
        setColumnWidth(col, width);
    return col;
}

int CEditListCtrl::GetColumnFormat(int col) const
{
    return col >= 0 && col < static_cast<int>(m_formats.size()) ? m_formats[static_cast<std::size_t>(col)] : FormatLeft;
}

int CEditListCtrl::InsertItem(int row, const QString& text)
{
    row = std::clamp(row, 0, topLevelItemCount());
    auto* item = new QTreeWidgetItem;
    // Items are not editable by default, and without this flag the edit triggers would open
    // nothing.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    item->setText(0, text);
    insertTopLevelItem(row, item);
    return row;
}

bool CEditListCtrl::SetItemText(int row, int col, const QString& text)
{
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item || col < 0 || col >= columnCount())
        return false;
    // A text set from code does not raise ItemEdited; that signal comes from the delegate's
    // setModelData.
    item->setText(col, text);
    return true;
}

QString CEditListCtrl::GetItemText(int row, int col) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item && col >= 0 && col < columnCount() ? item->text(col) : QString();
}

bool CEditListCtrl::DeleteItem(int row)
{
    // Taking the item passes its ownership to this method; a row out of range gives null, which
    // delete ignores.
    QTreeWidgetItem* item = takeTopLevelItem(row);
    delete item;
    return item != nullptr;
}

void CEditListCtrl::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTreeWidget::closeEditor(editor, hint);
    // The row loses its selected and focused states.
    m_lastEditColumn = m_editColumn;
    m_editColumn = -1;
    m_editor = nullptr;
    clearSelection();
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    // The edited cell was painted blank and the selection left out while m_editColumn was set, so
    // everything is drawn again now that it is -1.
    viewport()->update();
}
