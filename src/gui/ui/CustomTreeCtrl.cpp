#include "gui/ui/CustomTreeCtrl.h"

#include "gui/ui/ControlRules.h"

#include <QMouseEvent>
#include <QStyledItemDelegate>

namespace {
// Gives the tree the style option of an item as it is painted.
class CTreeItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    using QStyledItemDelegate::initStyleOption;
};
} // namespace

CCustomTreeCtrl::CCustomTreeCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setItemDelegate(new CTreeItemDelegate(this));
    setHeaderHidden(true);
}

QTreeWidgetItem* CCustomTreeCtrl::HitTest(const QPoint& pos, Part& part) const
{
    QTreeWidgetItem* item = itemAt(QPoint(std::max(pos.x(), 0), pos.y()));
    if (!item)
        return nullptr;
    const QModelIndex index = indexFromItem(item, 0);
    const QRect cell = visualRect(index);
    QStyleOptionViewItem opt;
    initViewItemOption(&opt);
    opt.rect = cell;
    static_cast<CTreeItemDelegate*>(itemDelegate())->initStyleOption(&opt, index);
    const QRect check = (opt.features & QStyleOptionViewItem::HasCheckIndicator)
                            ? style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, this)
                            : QRect();
    const QRect icon = (opt.features & QStyleOptionViewItem::HasDecoration)
                           ? style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &opt, this)
                           : QRect();
    QRect label = style()->subElementRect(QStyle::SE_ItemViewItemText, &opt, this);
    // The label is as wide as its text, not the rest of the row.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    label.setWidth(std::min(label.width(), opt.fontMetrics.horizontalAdvance(opt.text) + 2 * margin));

    if (icon.contains(pos))
        part = Icon;
    else if (label.contains(pos))
        part = Label;
    else if (check.contains(pos))
        part = StateIcon;
    else if (pos.x() < cell.left()) {
        // The last step of the indentation holds the expand button.
        QStyleOption branch;
        branch.initFrom(this);
        branch.rect = QRect(cell.left() - indentation(), cell.top(), indentation(), cell.height());
        const QRect button = style()->subElementRect(QStyle::SE_TreeViewDisclosureItem, &branch, this);
        const bool hasButton = rootIsDecorated() || item->parent();
        const bool expandable = item->childCount() > 0 || item->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator;
        part = hasButton && expandable && button.contains(pos) ? Button : Indent;
    } else if (pos.x() >= label.right() + 1)
        part = RightOfItem;
    else
        part = Label;
    return item;
}

void CCustomTreeCtrl::Notify(const QPoint& pos, bool doubleClick, Qt::MouseButton button)
{
    int kind;
    if (button == Qt::LeftButton)
        kind = doubleClick ? LeftDoubleClick : LeftClick;
    else if (button == Qt::RightButton)
        kind = doubleClick ? RightDoubleClick : RightClick;
    else
        return;
    Part part;
    QTreeWidgetItem* item = HitTest(pos, part);
    if (!item)
        return;
    emit ItemClick(TreeClickMessage(kind, part), item);
    if (part == Icon || part == Label || part == StateIcon)
        emit ItemClick(TreeClickMessage(kind, Anywhere), item);
}

void CCustomTreeCtrl::mousePressEvent(QMouseEvent* event)
{
    Notify(event->position().toPoint(), false, event->button());
    QTreeWidget::mousePressEvent(event);
}

void CCustomTreeCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    Notify(event->position().toPoint(), true, event->button());
    QTreeWidget::mouseDoubleClickEvent(event);
}

QTreeWidgetItem* CCustomTreeCtrl::GetNextTreeItem(QTreeWidgetItem* item) const
{
    if (!item)
        return nullptr;
    if (item->childCount() > 0)
        return item->child(0);
    // Climb until an ancestor (or the item itself) has a next sibling.
    for (QTreeWidgetItem* at = item; at;) {
        QTreeWidgetItem* parent = at->parent();
        QTreeWidgetItem* holder = parent ? parent : invisibleRootItem();
        const int i = holder->indexOfChild(at);
        if (i >= 0 && i + 1 < holder->childCount())
            return holder->child(i + 1);
        at = parent;
    }
    return nullptr;
}

int CCustomTreeCtrl::ExpandAll(int code)
{
    for (QTreeWidgetItem* item = topLevelItem(0); item; item = GetNextTreeItem(item)) {
        switch (code) {
        case Collapse: item->setExpanded(false); break;
        case Expand: item->setExpanded(true); break;
        case Toggle: item->setExpanded(!item->isExpanded()); break;
        default: break;
        }
    }
    return 1;
}
