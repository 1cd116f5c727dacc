#include "gui/views/ResultTableModel.h"

#include "core/views/TableSources.h"

#include <QApplication>
#include <QColor>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QWidget>

void CResultTableModel::SetSource(const ITableSource* source, int decimals)
{
    m_source = source;
    m_decimals = decimals;
    Refresh();
}

void CResultTableModel::Refresh()
{
    beginResetModel();
    m_rows = m_source ? std::max(m_source->RowCount(), 0) : 0;
    m_cols = m_source ? std::max(m_source->ColCount(), 0) : 0;
    endResetModel();
}

QString CResultTableModel::GridText(int row, int col) const
{
    return m_source ? m_source->CellText(row, col, m_decimals) : QString();
}

int CResultTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int CResultTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_cols;
}

QVariant CResultTableModel::data(const QModelIndex& index, int role) const
{
    if (!m_source || !index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return m_source->CellText(index.row(), index.column(), m_decimals);
    if (role == Qt::BackgroundRole) {
        // A table without colours answers 0 for every cell.
        const COLORREF c = m_source->CellColor(index.row(), index.column());
        if (c == 0)
            return {};
        return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
    }
    if (role == Qt::TextAlignmentRole && index.row() > 0 && index.column() > 0)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant CResultTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !m_source)
        return QAbstractTableModel::headerData(section, orientation, role);
    return orientation == Qt::Horizontal ? m_source->CellText(0, section, m_decimals)
                                         : m_source->CellText(section, 0, m_decimals);
}

void CResultCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (option.state & QStyle::State_Active) ? QPalette::Active
                                                                               : QPalette::Inactive;
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    if (selected) {
        painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
    } else {
        const QVariant back = index.data(Qt::BackgroundRole);
        if (back.canConvert<QColor>())
            painter->fillRect(option.rect, back.value<QColor>());
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    if (!text.isEmpty()) {
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect area = option.rect.adjusted(margin, 0, -margin, 0);
        const QVariant align = index.data(Qt::TextAlignmentRole);
        const int flags = (align.isValid() ? align.toInt() : int(Qt::AlignLeft | Qt::AlignVCenter)) | Qt::TextSingleLine;
        painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setFont(option.font);
        if (option.fontMetrics.horizontalAdvance(text) <= area.width())
            painter->drawText(area, flags, text);
        else
            painter->drawText(area, flags, option.fontMetrics.elidedText(text, Qt::ElideRight, area.width()));
    }
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.rect = option.rect;
        focus.state |= QStyle::State_KeyboardFocusChange;
        focus.backgroundColor = option.palette.color(group, selected ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
}
