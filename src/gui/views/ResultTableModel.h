#pragma once
// The one table model of the result windows: it asks a table source for
// every cell when the view asks, so nothing is copied into widgets. Model
// rows and columns are the grid's (row 0 and column 0 hold the headers; the
// views hide them and show them as their frozen header sections).
#include <QAbstractTableModel>
#include <QFont>
#include <QRawFont>
#include <QStyledItemDelegate>

#include <array>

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
// full item layout of the style for every cell: the text of a number is
// set from the glyphs of its characters, taken once per font, without
// laying it out as general text.
class CResultCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // Draws a text of the characters of numbers in the area; false (nothing
    // drawn) for any other text or one that does not fit.
    bool DrawNumber(QPainter* painter, const QFont& font, const QRect& area, int flags, const QString& text) const;

    // The glyph and advance of each character numbers are written with.
    struct NumberGlyphs {
        QFont font;
        QRawFont raw;
        std::array<quint32, 128> glyph{};
        std::array<qreal, 128> advance{};
        std::array<bool, 128> known{};
        qreal ascent = 0;
        qreal height = 0;
    };
    mutable NumberGlyphs m_glyphs;
    mutable bool m_glyphsValid = false;
};
