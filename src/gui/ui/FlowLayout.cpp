/*
 * Places a bar's items in one pass that both measures and applies. DoLayout walks the list from
 * left to right, wraps when the next item would pass the right edge, then puts the end group
 * against the right edge; heightForWidth runs it without moving anything, setGeometry runs it for
 * real, so the height promised and the height used come from the same steps. One list holds all
 * items, and m_firstAtEnd splits it: items before it flow, items from it on form the end group,
 * and -1 means there is no such group.
 */
#include "gui/ui/FlowLayout.h"

#include <QWidget>

#include <algorithm>

CFlowLayout::CFlowLayout(QWidget* parent, int spacing) : QLayout(parent), m_spacing(spacing) {}

CFlowLayout::~CFlowLayout()
{
    // takeAt hands the item over to the caller, so the destructor must delete it; the loop ends
    // when the emptied list gives null.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void CFlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

void CFlowLayout::AddToEnd(QWidget* widget)
{
    // Only the first call sets the split. Items are appended, so whatever is added after that
    // point, by addWidget too, joins the end group.
    if (m_firstAtEnd < 0)
        m_firstAtEnd = static_cast<int>(m_items.size());
    addWidget(widget);
}

int CFlowLayout::count() const
{
    return static_cast<int>(m_items.size());
}

QLayoutItem* CFlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* CFlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    // The split must follow the items: with it at 3, taking item 1 moves it to 2. Taking the
    // group's first item leaves it in place, as the next one slides in, unless that was the last
    // item and the group is gone.
    if (m_firstAtEnd > index)
        --m_firstAtEnd;
    else if (m_firstAtEnd == index && index == m_items.size() - 1)
        m_firstAtEnd = -1;
    return m_items.takeAt(index);
}

int CFlowLayout::heightForWidth(int width) const
{
    return DoLayout(QRect(0, 0, width, 0), false);
}

QSize CFlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem* item : m_items)
        size = size.expandedTo(item->minimumSize());
    // The end group stays together on its line.
    if (m_firstAtEnd >= 0) {
        int group = 0;
        // Widths plus the gaps between them: 50 and 30 with a spacing of 6 need 86.
        for (int i = m_firstAtEnd; i < m_items.size(); ++i)
            group += m_items.at(i)->sizeHint().width() + (i > m_firstAtEnd ? m_spacing : 0);
        size.setWidth(std::max(size.width(), group));
    }
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize CFlowLayout::sizeHint() const
{
    // All on one line.
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        width += item->sizeHint().width() + (width > 0 ? m_spacing : 0);
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void CFlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    DoLayout(rect, true);
}

int CFlowLayout::DoLayout(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int first = m_firstAtEnd >= 0 ? m_firstAtEnd : static_cast<int>(m_items.size());
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    // The flowing items.
    for (int i = 0; i < first; ++i) {
        QLayoutItem* item = m_items.at(i);
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // QRect's right() is the last pixel inside, hence the + 1: in a 100 wide area an item of
        // 40 at x 60 still fits. An item at the line's start never wraps, so one that is too wide
        // leaves no blank line before it.
        if (x > area.x() && x + hint.width() > area.right() + 1) {
            x = area.x();
            y += lineHeight + m_spacing;
            lineHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + m_spacing;
        lineHeight = std::max(lineHeight, hint.height());
    }
    // The end group: right-aligned, on the last line when it fits there.
    int group = 0;
    int groupHeight = 0;
    for (int i = first; i < m_items.size(); ++i) {
        const QLayoutItem* item = m_items.at(i);
        if (item->isEmpty())
            continue;
        group += item->sizeHint().width() + (group > 0 ? m_spacing : 0);
        groupHeight = std::max(groupHeight, item->sizeHint().height());
    }
    if (group > 0) {
        // x already includes the gap after the last flowing item, so the group keeps its distance
        // from it.
        if (x > area.x() && x + group > area.right() + 1) {
            y += lineHeight + m_spacing;
            lineHeight = 0;
        }
        // A group wider than the area starts at the left edge and runs over on the right.
        int gx = std::max(area.x(), area.right() + 1 - group);
        for (int i = first; i < m_items.size(); ++i) {
            QLayoutItem* item = m_items.at(i);
            if (item->isEmpty())
                continue;
            const QSize hint = item->sizeHint();
            // Centred in the line: a 20 high item in a 30 high line sits 5 lower.
            if (apply)
                item->setGeometry(QRect(QPoint(gx, y + (std::max(lineHeight, groupHeight) - hint.height()) / 2), hint));
            gx += hint.width() + m_spacing;
        }
        lineHeight = std::max(lineHeight, groupHeight);
    }
    const QMargins m = contentsMargins();
    // y began below the top margin, so taking rect.y() off leaves that margin counted; only the
    // bottom one is added.
    return y + lineHeight - rect.y() + m.bottom();
}
