/*
 * Serves a table source to Qt views cell by cell and paints the cells cheaply. The row and column
 * counts are cached when the model resets, while text and colour are fetched from the source on
 * each request, so the source has to stay alive while it is set and a new size shows only after
 * Refresh. The delegate reads text, colour and alignment back through the index's roles. It tries
 * to draw the text from cached glyphs first and falls back to ordinary text drawing when that
 * declines.
 */
#include "gui/views/ResultTableModel.h"

#include "core/views/TableSources.h"

#include <QApplication>
#include <QColor>
#include <QFontMetricsF>
#include <QGlyphRun>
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
    // The counts change only between the begin and end calls, so attached views drop their indexes
    // and read the new size. A negative count from the source becomes 0, as does a missing source.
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
    // Qt also asks for the children of a cell; a valid parent must answer 0, or the flat table
    // would look like a tree.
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
        // COLORREF keeps red in the lowest byte, so 0x0000FF becomes QColor(255, 0, 0).
        return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
    }
    // Header cells get no alignment here, which the delegate turns into left-aligned.
    if (role == Qt::TextAlignmentRole && index.row() > 0 && index.column() > 0)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant CResultTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !m_source)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Sections are not shifted by one: horizontal section 3 reads grid cell (0, 3).
    return orientation == Qt::Horizontal ? m_source->CellText(0, section, m_decimals)
                                         : m_source->CellText(section, 0, m_decimals);
}

void CResultCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    // Disabled wins over active, so a disabled cell in the active window is still drawn with
    // disabled colours.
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
        // The extra pixel keeps the text off the focus frame. With a style margin of 2, a cell 60
        // wide leaves 54 for the text.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect area = option.rect.adjusted(margin, 0, -margin, 0);
        const QVariant align = index.data(Qt::TextAlignmentRole);
        const int flags = (align.isValid() ? align.toInt() : int(Qt::AlignLeft | Qt::AlignVCenter)) | Qt::TextSingleLine;
        // The pen has to be set before DrawNumber, since glyph runs are drawn with the painter's
        // pen. The font set next serves the drawText fallback.
        painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setFont(option.font);
        if (!DrawNumber(painter, option.font, area, flags, text)) {
            // A number too wide for the cell also ends up here and is cut with an ellipsis.
            if (option.fontMetrics.horizontalAdvance(text) <= area.width())
                painter->drawText(area, flags, text);
            else
                painter->drawText(area, flags, option.fontMetrics.elidedText(text, Qt::ElideRight, area.width()));
        }
    }
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.rect = option.rect;
        // Some styles draw the focus frame only when this state is set.
        focus.state |= QStyle::State_KeyboardFocusChange;
        focus.backgroundColor = option.palette.color(group, selected ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
}

// Places the characters side by side by their cached advances, without kerning or shaping, and
// draws them in one run. Nothing is painted before the last test has passed, so the caller can
// draw the text itself after a false.
bool CResultCellDelegate::DrawNumber(QPainter* painter, const QFont& font, const QRect& area, int flags,
                                     const QString& text) const
{
    static const char kChars[] = "0123456789.,-+eE %";
    // The cache holds one font and is rebuilt when another arrives. The valid flag is set even if
    // the raw font turns out unusable, so a failure is not retried for the same font.
    if (!m_glyphsValid || m_glyphs.font != font) {
        m_glyphsValid = true;
        m_glyphs = NumberGlyphs();
        m_glyphs.font = font;
        m_glyphs.raw = QRawFont::fromFont(font);
        if (m_glyphs.raw.isValid()) {
            const QFontMetricsF metrics(font);
            m_glyphs.ascent = metrics.ascent();
            m_glyphs.height = metrics.height();
            for (const char* c = kChars; *c; ++c) {
                const QList<quint32> glyphs = m_glyphs.raw.glyphIndexesForString(QString(QLatin1Char(*c)));
                // Glyph 0 stands for a missing character. Such a character stays unknown, and a
                // text containing it is declined.
                if (glyphs.size() != 1 || glyphs[0] == 0)
                    continue;
                const QList<QPointF> advances = m_glyphs.raw.advancesForGlyphIndexes(glyphs);
                const auto k = static_cast<std::size_t>(*c);
                m_glyphs.glyph[k] = glyphs[0];
                m_glyphs.advance[k] = advances.value(0).x();
                m_glyphs.known[k] = true;
            }
        }
    }
    // 64 is the size of the two stack arrays below.
    if (!m_glyphs.raw.isValid() || text.size() > 64)
        return false;
    quint32 glyphs[64];
    QPointF positions[64];
    qreal width = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        // The range test must come first, as the tables have 128 entries.
        if (c >= 128 || !m_glyphs.known[c])
            return false;
        glyphs[i] = m_glyphs.glyph[c];
        positions[i] = QPointF(width, 0);
        width += m_glyphs.advance[c];
    }
    if (width > area.width())
        return false;
    qreal x = area.left();
    // With left 100, area width 80 and text width 30, x is 150. QRect::right() would be one pixel
    // short.
    if (flags & Qt::AlignRight)
        x = area.left() + area.width() - width;
    else if (flags & Qt::AlignHCenter)
        x = area.left() + (area.width() - width) / 2;
    qreal y = area.top() + m_glyphs.ascent;
    // The run is placed by its baseline, hence the added ascent: top 0, cell height 20, font
    // height 14 and ascent 11 give 3 + 11 = 14.
    if (flags & Qt::AlignVCenter)
        y = area.top() + (area.height() - m_glyphs.height) / 2 + m_glyphs.ascent;
    else if (flags & Qt::AlignBottom)
        y = area.top() + area.height() - m_glyphs.height + m_glyphs.ascent;
    QGlyphRun run;
    run.setRawFont(m_glyphs.raw);
    // setRawData does not copy, so both arrays must live until the run is drawn.
    run.setRawData(glyphs, positions, static_cast<int>(n));
    painter->drawGlyphRun(QPointF(x, y), run);
    return true;
}
