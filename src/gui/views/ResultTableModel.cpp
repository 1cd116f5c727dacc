#include "gui/views/ResultTableModel.h"

#include "core/views/TableSources.h"

#include <QColor>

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
