#pragma once
// The one table model of the result windows: it asks a table source for
// every cell when the view asks, so nothing is copied into widgets. Model
// rows and columns are the grid's (row 0 and column 0 hold the headers; the
// views hide them and show them as their frozen header sections).
#include <QAbstractTableModel>
#include <QStyledItemDelegate>

class ITableSource;

class CResultTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CResultTableModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    // Shows the source (not owned; null empties the table) with that many decimals.
    void SetSource(const ITableSource* source, int decimals);
    // Takes the source's size again and redraws every cell.
    void Refresh();
    const ITableSource* Source() const { return m_source; }
    int Decimals() const { return m_decimals; }
    // The text of a grid cell (headers included).
    QString GridText(int row, int col) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const ITableSource* m_source = nullptr;
    int m_decimals = 2;
    int m_rows = 0;
    int m_cols = 0;
};

// Paints a result cell the plain way: its background colour or the
// selection, its text on one line (right-aligned numbers), the focus frame
// of the current cell. Tables of thousands of numbers scroll without the
// full item layout of the style for every cell.
class CResultCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
