/*
 * Shows a grid whose fixed and scrolling cells share one model and one numbering, on top of a
 * table view that knows only the scrolling ones. Grid positions therefore lose the fixed counts on
 * the way to Qt and regain them on the way back; the two headers and the corner button paint the
 * fixed cells. The model reports through signals: ShapeChanged makes the grid resize its per-row
 * and per-column lists, clamp its current cell and rebuild the merged spans, FixedCellsChanged
 * repaints the headers. While redraw is off this work is held back, and SetRedraw(true) catches
 * up.
 */
#include "gui/ui/MSFlexGrid.h"

#include "platform/NumberText.h"
#include "gui/ui/ControlRules.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QTimer>
#include <algorithm>

// ---------------------------------------------------------------- model

CFlexGridModel::CFlexGridModel(QObject* parent) : QAbstractTableModel(parent) {}

const QString& CFlexGridModel::Text(int row, int col) const
{
    // The function returns a reference, so a position outside the grid needs a string that
    // outlives the call.
    static const QString empty;
    return IsCell(row, col) ? m_text[static_cast<std::size_t>(Index(row, col))] : empty;
}

void CFlexGridModel::Changed(int row, int col)
{
    // A suspended model only notes that something changed; SetSuspended(false) then reports the
    // whole grid once.
    if (m_suspended) {
        m_pending = true;
        return;
    }
    // Fixed cells have no model index, so dataChanged can't name them and they get a signal of
    // their own.
    if (row < m_fixedRows || col < m_fixedCols) {
        emit FixedCellsChanged();
        return;
    }
    const QModelIndex i = index(row - m_fixedRows, col - m_fixedCols);
    emit dataChanged(i, i);
}

void CFlexGridModel::SetText(int row, int col, const QString& text)
{
    if (!IsCell(row, col))
        return;
    m_text[static_cast<std::size_t>(Index(row, col))] = text;
    Changed(row, col);
}

void CFlexGridModel::Reshape(int rows, int cols)
{
    rows = std::max(rows, 0);
    cols = std::max(cols, 0);
    beginResetModel();
    // The cells lie row by row, so a new column count moves them: going from 2 to 3 columns, cell
    // (1, 0) goes from place 2 to place 3. Cells outside the new shape are lost, new ones are
    // empty.
    std::vector<QString> text(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
    for (int r = 0; r < std::min(rows, m_rows); ++r)
        for (int c = 0; c < std::min(cols, m_cols); ++c)
            text[static_cast<std::size_t>(r * cols + c)] = std::move(m_text[static_cast<std::size_t>(Index(r, c))]);
    m_text = std::move(text);
    m_rows = rows;
    m_cols = cols;
    // Fixed rows can't outnumber the rows: cutting a grid with 2 fixed rows to 1 row leaves 1
    // fixed, and growing it again does not bring the second back.
    m_fixedRows = std::min(m_fixedRows, rows);
    m_fixedCols = std::min(m_fixedCols, cols);
    // A style's key has the row in its upper 32 bits and the column in the lower ones. Styles
    // outside the new shape go, or they would show up again when the grid grows.
    for (auto it = m_styles.begin(); it != m_styles.end();) {
        const int r = static_cast<int>(it->first >> 32);
        const int c = static_cast<int>(it->first & 0xFFFFFFFFu);
        it = r >= rows || c >= cols ? m_styles.erase(it) : std::next(it);
    }
    m_colAlignment.resize(static_cast<std::size_t>(cols), FlexAlign::General);
    m_fixedAlignment.resize(static_cast<std::size_t>(cols), FlexAlign::LeftCenter);
    endResetModel();
    emit ShapeChanged();
}

void CFlexGridModel::SetRows(int rows)
{
    rows = std::max(rows, 0);
    if (rows == m_rows)
        return;
    // Cutting into the fixed rows changes the fixed count as well, which a plain row removal can't
    // express, so the model is reset. A grid without columns takes the same way.
    if (rows < m_fixedRows || m_cols == 0) {
        Reshape(rows, m_cols);
        return;
    }
    // Rows come and go at the end: the cells before stay where they are.
    const int first = m_rows - m_fixedRows;
    // Both are model rows. With 1 fixed row, going from 3 rows to 5 gives first 2 and last 3, the
    // rows inserted. Going from 5 to 3 gives first 4 and last 1, so rows 2 to 3 are removed.
    const int last = rows - m_fixedRows - 1;
    if (rows > m_rows) {
        beginInsertRows(QModelIndex(), first, last);
        m_text.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(m_cols));
        // rowCount is worked out from m_rows, so the count must change between the begin and end
        // calls, when Qt expects it to.
        m_rows = rows;
        endInsertRows();
    } else {
        beginRemoveRows(QModelIndex(), last + 1, first - 1);
        m_text.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(m_cols));
        for (auto it = m_styles.begin(); it != m_styles.end();)
            it = static_cast<int>(it->first >> 32) >= rows ? m_styles.erase(it) : std::next(it);
        m_rows = rows;
        endRemoveRows();
    }
    emit ShapeChanged();
}

void CFlexGridModel::SetCols(int cols)
{
    if (std::max(cols, 0) != m_cols)
        Reshape(m_rows, cols);
}

void CFlexGridModel::SetFixedRows(int rows)
{
    // All rows may be fixed, which leaves the view with none.
    rows = std::clamp(rows, 0, m_rows);
    if (rows == m_fixedRows)
        return;
    // A new fixed count shifts the model number of each scrolling row, so the view has to start
    // afresh. The texts stay where they are.
    beginResetModel();
    m_fixedRows = rows;
    endResetModel();
    emit ShapeChanged();
}

void CFlexGridModel::SetFixedCols(int cols)
{
    cols = std::clamp(cols, 0, m_cols);
    if (cols == m_fixedCols)
        return;
    beginResetModel();
    m_fixedCols = cols;
    endResetModel();
    emit ShapeChanged();
}

void CFlexGridModel::InsertRow(int index, const QString& cells)
{
    // An index outside the grid, such as -1, appends the row.
    if (index < 0 || index > m_rows)
        index = m_rows;
    // An index equal to the fixed count is not fixed: the row becomes the first scrolling one. A
    // new row among the fixed ones has no model index, so that case resets the model.
    const bool fixed = index < m_fixedRows;
    if (fixed)
        beginResetModel();
    else
        beginInsertRows(QModelIndex(), index - m_fixedRows, index - m_fixedRows);
    // Tabs part the cells. "a\tb\tc" in a grid of two columns fills "a" and "b" and drops the
    // rest; with too few parts the remaining cells are empty.
    const QStringList parts = cells.split(QLatin1Char('\t'));
    std::vector<QString> row(static_cast<std::size_t>(m_cols));
    for (int c = 0; c < m_cols && c < parts.size(); ++c)
        row[static_cast<std::size_t>(c)] = parts[c];
    m_text.insert(m_text.begin() + static_cast<std::ptrdiff_t>(index) * m_cols, std::make_move_iterator(row.begin()),
                  std::make_move_iterator(row.end()));
    // The keys contain the row, so the styles are filed anew: on an insert at row 2, the style of
    // row 2 moves to row 3 and that of row 1 stays.
    std::map<quint64, CellStyle> styles;
    for (auto& [key, style] : m_styles) {
        const int r = static_cast<int>(key >> 32);
        const int c = static_cast<int>(key & 0xFFFFFFFFu);
        styles[Key(r >= index ? r + 1 : r, c)] = style;
    }
    m_styles = std::move(styles);
    ++m_rows;
    if (fixed) {
        // The fixed block grows with the row, so the row that was the first scrolling one remains
        // so.
        ++m_fixedRows;
        endResetModel();
    } else {
        endInsertRows();
    }
    emit ShapeChanged();
}

void CFlexGridModel::RemoveRow(int index)
{
    // Unlike InsertRow, an index outside the grid does nothing here.
    if (index < 0 || index >= m_rows)
        return;
    const bool fixed = index < m_fixedRows;
    if (fixed)
        beginResetModel();
    else
        beginRemoveRows(QModelIndex(), index - m_fixedRows, index - m_fixedRows);
    const auto first = m_text.begin() + static_cast<std::ptrdiff_t>(index) * m_cols;
    m_text.erase(first, first + m_cols);
    // The removed row's styles are left out, and those of the rows below move up by one.
    std::map<quint64, CellStyle> styles;
    for (auto& [key, style] : m_styles) {
        const int r = static_cast<int>(key >> 32);
        const int c = static_cast<int>(key & 0xFFFFFFFFu);
        if (r != index)
            styles[Key(r > index ? r - 1 : r, c)] = style;
    }
    m_styles = std::move(styles);
    --m_rows;
    if (fixed) {
        // Without this the first scrolling row would slide into the fixed block.
        --m_fixedRows;
        endResetModel();
    } else {
        endRemoveRows();
    }
    emit ShapeChanged();
}

void CFlexGridModel::ClearCells()
{
    for (QString& t : m_text)
        t.clear();
    // Texts and cell styles go; the shape, the fixed counts and the column alignments stay.
    m_styles.clear();
    if (m_suspended) {
        m_pending = true;
        return;
    }
    // With no scrolling cells there are no valid indexes to report.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    emit FixedCellsChanged();
}

CFlexGridModel::CellStyle CFlexGridModel::Style(int row, int col) const
{
    auto it = m_styles.find(Key(row, col));
    return it == m_styles.end() ? CellStyle() : it->second;
}

void CFlexGridModel::SetStyle(int row, int col, const CellStyle& style)
{
    if (!IsCell(row, col))
        return;
    // A style equal to the default is not stored, so the map holds just the cells that differ, and
    // setting the default is the way to remove a style.
    if (style == CellStyle())
        m_styles.erase(Key(row, col));
    else
        m_styles[Key(row, col)] = style;
    Changed(row, col);
}

int CFlexGridModel::ColAlignment(int col) const
{
    return col >= 0 && col < m_cols ? m_colAlignment[static_cast<std::size_t>(col)] : FlexAlign::General;
}

void CFlexGridModel::SetColAlignment(int col, int alignment)
{
    if (col < 0 || col >= m_cols)
        return;
    m_colAlignment[static_cast<std::size_t>(col)] = alignment;
    // A fixed column has nothing to report here, because CellAlignment takes its cells' alignment
    // from the fixed list.
    if (m_suspended)
        m_pending = true;
    else if (rowCount() > 0 && col >= m_fixedCols)
        emit dataChanged(index(0, col - m_fixedCols), index(rowCount() - 1, col - m_fixedCols));
}

int CFlexGridModel::FixedAlignment(int col) const
{
    return col >= 0 && col < m_cols ? m_fixedAlignment[static_cast<std::size_t>(col)] : FlexAlign::LeftCenter;
}

void CFlexGridModel::SetFixedAlignment(int col, int alignment)
{
    if (col < 0 || col >= m_cols)
        return;
    m_fixedAlignment[static_cast<std::size_t>(col)] = alignment;
    if (m_suspended)
        m_pending = true;
    else
        emit FixedCellsChanged();
}

Qt::Alignment CFlexGridModel::CellAlignment(int row, int col) const
{
    // The cell's own alignment comes first; a negative one means none is set, and the column's
    // decides, from the fixed list for fixed cells and from the ordinary one for the others.
    int a = Style(row, col).alignment;
    if (a < 0)
        a = row < m_fixedRows || col < m_fixedCols ? FixedAlignment(col) : ColAlignment(col);
    if (a == FlexAlign::General) {
        // General alignment depends on the text: a cell that reads as a number in full goes to the
        // right, any other to the left.
        const bool number = number_text::ReadDouble(Text(row, col), number_text::kWholeField).has_value();
        return (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    }
    static const Qt::Alignment horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    static const Qt::Alignment vertical[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    // The number packs both directions: divided by 3 it gives the horizontal one, the remainder
    // the vertical one. 5 is 1 remainder 2, centre and bottom. The clamp keeps the index inside
    // the tables.
    a = std::clamp(a, 0, 8);
    return horizontal[a / 3] | vertical[a % 3];
}

void CFlexGridModel::SetSuspended(bool suspended)
{
    if (suspended == m_suspended)
        return;
    m_suspended = suspended;
    // Nothing is reported on suspending, nor on resuming when no change came in between. Changes
    // of shape are not held back by this switch; they signal at once.
    if (suspended || !m_pending)
        return;
    m_pending = false;
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    emit FixedCellsChanged();
}

// Counts the scrolling rows alone. A valid parent has no children, as Qt expects of a table.
int CFlexGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows - m_fixedRows; }

int CFlexGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_cols - m_fixedCols; }

QVariant CFlexGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // From here on the position is a grid position, which is what the texts and styles are filed
    // under.
    const int row = index.row() + m_fixedRows;
    const int col = index.column() + m_fixedCols;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return Text(row, col);
    case Qt::TextAlignmentRole: return QVariant::fromValue(CellAlignment(row, col));
    default: break;
    }
    if (role != Qt::BackgroundRole && role != Qt::ForegroundRole && role != Qt::FontRole)
        return {};
    auto it = m_styles.find(Key(row, col));
    if (it == m_styles.end())
        return {};
    const CellStyle& s = it->second;
    // A colour that was not set gives an empty value, so the view falls back on its own.
    if (role == Qt::BackgroundRole)
        return s.back.isValid() ? QVariant(s.back) : QVariant();
    if (role == Qt::ForegroundRole)
        return s.fore.isValid() ? QVariant(s.fore) : QVariant();
    if (!s.bold)
        return {};
    // Only the weight is set on this font; the delegate merges it with the view's font, which
    // supplies family and size.
    QFont bold;
    bold.setBold(true);
    return bold;
}

bool CFlexGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // The editable switch governs edits that arrive through the view; SetText does not look at it.
    if (!index.isValid() || role != Qt::EditRole || !m_editable)
        return false;
    const int row = index.row() + m_fixedRows;
    const int col = index.column() + m_fixedCols;
    const QString text = value.toString();
    // An edit that ends with the same text is no change, and CellEdited stays silent.
    if (text == Text(row, col))
        return false;
    SetText(row, col, text);
    // Sent from here and not from SetText, so texts written by the program don't pass for the
    // user's edits.
    emit CellEdited(row, col);
    return true;
}

Qt::ItemFlags CFlexGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_editable)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant CFlexGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The last fixed row names the columns, the last fixed column the rows.
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_fixedRows > 0 ? QVariant(Text(m_fixedRows - 1, section + m_fixedCols)) : QVariant();
    return m_fixedCols > 0 ? QVariant(Text(section + m_fixedRows, m_fixedCols - 1)) : QVariant();
}

// ---------------------------------------------------------------- headers

// A header that paints the fixed rows (horizontal) or fixed columns
// (vertical) of the grid, stacked, and is as thick as they are together.
class CFlexHeader : public QHeaderView {
public:
    CFlexHeader(Qt::Orientation orientation, CMSFlexGrid* grid) : QHeaderView(orientation, grid), m_grid(grid)
    {
        setSectionsClickable(false);
        setHighlightSections(false);
        // Lets columns and rows shrink to one pixel, below the style's own minimum.
        setMinimumSectionSize(1);
        setMinimumSize(0, 0);
    }

    QSize sizeHint() const override
    {
        // The view makes room for a header by its size hint, so the fixed rows' heights added up
        // become the header's thickness. A change of a fixed size therefore needs updateGeometries
        // to take effect.
        if (orientation() == Qt::Horizontal)
            return QSize(length(), m_grid->FixedRowsHeight());
        return QSize(m_grid->FixedColsWidth(), length());
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        const CFlexGridModel* m = m_grid->Model();
        if (orientation() == Qt::Horizontal) {
            const int col = logicalIndex + m->FixedCols();
            // Qt asks for one section at a time; the section's fixed cells are stacked from the
            // top, one per fixed row.
            int y = rect.top();
            for (int r = 0; r < m->FixedRows(); ++r) {
                const int h = m_grid->FixedRowHeight(r);
                const QRect cell(rect.left(), y, rect.width(), h);
                int first = col, last = col;
                m_grid->FixedCellRun(r, col, first, last, true);
                // A merged run is painted in full by each section it covers, clipped to that
                // section. For three columns of 50 the text is laid out over 150 pixels and each
                // section shows its own 50, so the pieces join up.
                const int left = sectionViewportPosition(first - m->FixedCols());
                const int right = sectionViewportPosition(last - m->FixedCols()) + sectionSize(last - m->FixedCols());
                painter->save();
                painter->setClipRect(cell);
                m_grid->PaintFixedCell(painter, viewport(), QRect(left, y, right - left, h), r, first);
                painter->restore();
                y += h;
            }
        } else {
            const int row = logicalIndex + m->FixedRows();
            int x = rect.left();
            for (int c = 0; c < m->FixedCols(); ++c) {
                const int w = m_grid->FixedColWidth(c);
                const QRect cell(x, rect.top(), w, rect.height());
                int first = row, last = row;
                // The same with the directions swapped: the run goes down the rows, and its first
                // row supplies text and style.
                m_grid->FixedCellRun(row, c, first, last, false);
                const int top = sectionViewportPosition(first - m->FixedRows());
                const int bottom = sectionViewportPosition(last - m->FixedRows()) + sectionSize(last - m->FixedRows());
                painter->save();
                painter->setClipRect(cell);
                m_grid->PaintFixedCell(painter, viewport(), QRect(x, top, w, bottom - top), first, c);
                painter->restore();
                x += w;
            }
        }
    }

private:
    CMSFlexGrid* m_grid;
};

// ---------------------------------------------------------------- grid

CMSFlexGrid::CMSFlexGrid(QWidget* parent)
    : QTableView(parent), m_model(new CFlexGridModel(this)), m_hHeader(new CFlexHeader(Qt::Horizontal, this)),
      m_vHeader(new CFlexHeader(Qt::Vertical, this)), m_backColorSel(RefFromColor(palette().color(QPalette::Highlight)))
{
    setHorizontalHeader(m_hHeader);
    setVerticalHeader(m_vHeader);
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    setCornerButtonEnabled(false);
    setWordWrap(false);
    // Without tracking, moves would arrive only while a button is down, and the mouse cell would
    // go stale.
    viewport()->setMouseTracking(true);

    const int rowHeight = fontMetrics().height() + 4;
    m_vHeader->setDefaultSectionSize(rowHeight);
    m_hHeader->setDefaultSectionSize(m_defaultColWidth);
    SetAllowUserResizing(0);

    // The mouse over the fixed cells goes to the headers' viewports, not to the grid; eventFilter
    // picks it up there.
    m_hHeader->viewport()->installEventFilter(this);
    m_vHeader->viewport()->installEventFilter(this);
    // The view's corner button is found as its direct child. It may be null, so its uses are
    // guarded.
    m_corner = findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
    if (m_corner)
        m_corner->installEventFilter(this);

    // Connected before the first shape is set below, because OnShapeChanged is what sizes the
    // grid's lists.
    connect(m_model, &CFlexGridModel::ShapeChanged, this, &CMSFlexGrid::OnShapeChanged);
    connect(m_model, &CFlexGridModel::FixedCellsChanged, this, &CMSFlexGrid::RepaintFixedCells);
    // Merged blocks follow the texts, once the changes at hand are done.
    auto textsChanged = [this] {
        // A burst of changes needs one rebuild: the flag lets the first change start the timer and
        // the rest pass. With redraw off the timer does nothing, as SetRedraw(true) rebuilds the
        // spans itself.
        if (m_mergeCells == 0 || m_spansPending)
            return;
        m_spansPending = true;
        QTimer::singleShot(0, this, [this] {
            m_spansPending = false;
            if (m_redraw)
                UpdateSpans();
        });
    };
    connect(m_model, &CFlexGridModel::FixedCellsChanged, this, textsChanged);
    connect(m_model, &QAbstractItemModel::dataChanged, this, textsChanged);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { emit Scroll(); });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { emit Scroll(); });

    // The classic grid starts with two rows and two columns, one of each fixed.
    m_model->SetCols(2);
    m_model->SetRows(2);
    // The fixed counts come after the sizes, as they are clamped to the rows and columns present.
    m_model->SetFixedRows(1);
    m_model->SetFixedCols(1);
    m_row = m_rowSel = 1;
    m_col = m_colSel = 1;
    SyncSelection();
}

void CMSFlexGrid::RepaintFixedCells()
{
    m_hHeader->viewport()->update();
    m_vHeader->viewport()->update();
    if (m_corner)
        m_corner->update();
}

CMSFlexGrid::~CMSFlexGrid() = default;

void CMSFlexGrid::OnShapeChanged()
{
    const int fr = m_model->FixedRows();
    const int fc = m_model->FixedCols();
    // Resizing keeps the sizes already set and gives the default to new fixed rows and columns.
    m_fixedRowHeights.resize(static_cast<std::size_t>(fr), m_vHeader->defaultSectionSize());
    m_fixedColWidths.resize(static_cast<std::size_t>(fc), m_defaultColWidth);
    // New rows and columns start without merging.
    m_mergeRow.resize(static_cast<std::size_t>(m_model->Rows()), false);
    m_mergeCol.resize(static_cast<std::size_t>(m_model->Cols()), false);
    m_hHeader->setVisible(fr > 0);
    m_vHeader->setVisible(fc > 0);
    const int lastRow = std::max(0, m_model->Rows() - 1);
    const int lastCol = std::max(0, m_model->Cols() - 1);
    // After a cut the current cell and the far corner of the block move to the last row and column
    // left; in an empty grid they rest at 0.
    m_row = std::clamp(m_row, 0, lastRow);
    m_rowSel = std::clamp(m_rowSel, 0, lastRow);
    m_col = std::clamp(m_col, 0, lastCol);
    m_colSel = std::clamp(m_colSel, 0, lastCol);
    updateGeometries();
    // With redraw off both steps wait for SetRedraw(true).
    if (m_redraw) {
        UpdateSpans();
        SyncSelection();
    }
}

void CMSFlexGrid::SetRows(int rows) { m_model->SetRows(rows); }
void CMSFlexGrid::SetCols(int cols) { m_model->SetCols(cols); }
void CMSFlexGrid::SetFixedRows(int rows) { m_model->SetFixedRows(rows); }
void CMSFlexGrid::SetFixedCols(int cols) { m_model->SetFixedCols(cols); }

void CMSFlexGrid::SetRow(int row)
{
    if (row < 0 || row >= m_model->Rows())
        return;
    // Setting the row or the column collapses the block onto the current cell, so a program that
    // wants a block has to call SetRowSel and SetColSel afterwards.
    m_row = m_rowSel = row;
    m_colSel = m_col;
    SyncSelection();
}

void CMSFlexGrid::SetCol(int col)
{
    if (col < 0 || col >= m_model->Cols())
        return;
    m_col = m_colSel = col;
    m_rowSel = m_row;
    SyncSelection();
}

void CMSFlexGrid::SetRowSel(int row)
{
    if (row < 0 || row >= m_model->Rows())
        return;
    // Moves the far corner alone; the current cell stays.
    m_rowSel = row;
    SyncSelection();
}

void CMSFlexGrid::SetColSel(int col)
{
    if (col < 0 || col >= m_model->Cols())
        return;
    m_colSel = col;
    SyncSelection();
}

void CMSFlexGrid::SyncSelection()
{
    // m_row, m_col and the far corner are the truth here and Qt's selection is a copy of them, so
    // a skipped call loses nothing: SetRedraw(true) calls again.
    if (!m_redraw || !selectionModel())
        return;
    // Moving the current cell by program does not scroll, as in the classic grid.
    m_syncing = true;
    const bool scrolls = hasAutoScroll();
    setAutoScroll(false);
    const int fr = m_model->FixedRows();
    const int fc = m_model->FixedCols();
    QItemSelectionModel* sel = selectionModel();
    if (m_row >= fr && m_col >= fc && m_model->IsCell(m_row, m_col)) {
        // m_syncing is set at this point, so currentChanged does not take this move for the user's
        // and collapse the block.
        sel->setCurrentIndex(m_model->index(m_row - fr, m_col - fc), QItemSelectionModel::NoUpdate);
        // The far corner may lie in the fixed cells, which Qt can't select. With 1 fixed row,
        // current row 4 and far row 0, rows 1 to 4 are selected. The upper bounds need no such
        // limit, as the current cell is known to be a scrolling one.
        const int r0 = std::max(fr, std::min(m_row, m_rowSel)), r1 = std::max(m_row, m_rowSel);
        const int c0 = std::max(fc, std::min(m_col, m_colSel)), c1 = std::max(m_col, m_colSel);
        sel->select(QItemSelection(m_model->index(r0 - fr, c0 - fc), m_model->index(r1 - fr, c1 - fc)),
                    QItemSelectionModel::ClearAndSelect);
    } else {
        // A current cell among the fixed ones has no index, so nothing is shown as selected; m_row
        // and m_col still hold it.
        sel->clear();
    }
    setAutoScroll(scrolls);
    m_syncing = false;
}

void CMSFlexGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // Leaves out the moves SyncSelection makes and the loss of the current index, as on a model
    // reset, so neither overwrites the stored cell.
    if (m_syncing || !current.isValid())
        return;
    const int r = current.row() + m_model->FixedRows();
    const int c = current.column() + m_model->FixedCols();
    // Dragging or Shift moves the far corner of the block; otherwise the
    // current cell moves and the block collapses onto it.
    if (m_extend) {
        m_rowSel = r;
        m_colSel = c;
    } else {
        m_row = m_rowSel = r;
        m_col = m_colSel = c;
    }
    OnCurrentCellChanged();
}

int CMSFlexGrid::GetTopRow() const
{
    const int r = rowAt(0);
    // rowAt gives -1 where there is no row; the first scrolling row's number is returned then.
    return m_model->FixedRows() + std::max(0, r);
}

void CMSFlexGrid::SetTopRow(int row)
{
    if (row < m_model->FixedRows() || row >= m_model->Rows())
        return;
    // The scroll bar counts rows rather than pixels because the constructor chose scrolling per
    // item.
    verticalScrollBar()->setValue(row - m_model->FixedRows());
}

int CMSFlexGrid::GetLeftCol() const
{
    const int c = columnAt(0);
    return m_model->FixedCols() + std::max(0, c);
}

void CMSFlexGrid::SetLeftCol(int col)
{
    if (col < m_model->FixedCols() || col >= m_model->Cols())
        return;
    // Relies on scrolling per item, as SetTopRow does.
    horizontalScrollBar()->setValue(col - m_model->FixedCols());
}

void CMSFlexGrid::SetText(const QString& text) { SetTextMatrix(m_row, m_col, text); }

void CMSFlexGrid::SetTextMatrix(int row, int col, const QString& text) { m_model->SetText(row, col, text); }

// A twip is 1/1440 inch, so at 96 dots per inch 1500 twips are 100 pixels. The widths and heights
// given to and read from the grid are in twips, the stored ones in pixels.
int CMSFlexGrid::TwipsToPixelsX(int twips) const { return ::TwipsToPixels(twips, logicalDpiX()); }
int CMSFlexGrid::TwipsToPixelsY(int twips) const { return ::TwipsToPixels(twips, logicalDpiY()); }
int CMSFlexGrid::PixelsToTwipsX(int pixels) const { return ::PixelsToTwips(pixels, logicalDpiX()); }
int CMSFlexGrid::PixelsToTwipsY(int pixels) const { return ::PixelsToTwips(pixels, logicalDpiY()); }

int CMSFlexGrid::FixedRowHeight(int row) const
{
    // An index outside the list has no height, so callers may add up without checking.
    return row >= 0 && row < static_cast<int>(m_fixedRowHeights.size()) ? m_fixedRowHeights[static_cast<std::size_t>(row)] : 0;
}

int CMSFlexGrid::FixedColWidth(int col) const
{
    return col >= 0 && col < static_cast<int>(m_fixedColWidths.size()) ? m_fixedColWidths[static_cast<std::size_t>(col)] : 0;
}

int CMSFlexGrid::FixedRowsHeight() const
{
    int h = 0;
    for (int v : m_fixedRowHeights)
        h += v;
    return h;
}

int CMSFlexGrid::FixedColsWidth() const
{
    int w = 0;
    for (int v : m_fixedColWidths)
        w += v;
    return w;
}

QRect CMSFlexGrid::CellRect(int row, int col) const
{
    if (!m_model->IsCell(row, col))
        return {};
    const int fr = m_model->FixedRows();
    const int fc = m_model->FixedCols();
    int x, w, y, h;
    if (col < fc) {
        // The result is in the grid widget's coordinates. Fixed cells start at the header's place
        // and never scroll; the others start from the viewport, and their position is negative
        // once they are scrolled out to the left or the top.
        x = m_vHeader->x();
        for (int c = 0; c < col; ++c)
            x += FixedColWidth(c);
        w = FixedColWidth(col);
    } else {
        x = viewport()->x() + columnViewportPosition(col - fc);
        w = columnWidth(col - fc);
    }
    if (row < fr) {
        y = m_hHeader->y();
        for (int r = 0; r < row; ++r)
            y += FixedRowHeight(r);
        h = FixedRowHeight(row);
    } else {
        y = viewport()->y() + rowViewportPosition(row - fr);
        h = rowHeight(row - fr);
    }
    return QRect(x, y, w, h);
}

bool CMSFlexGrid::CellAt(const QPoint& pos, int& row, int& col) const
{
    const int fr = m_model->FixedRows();
    const int fc = m_model->FixedCols();
    // Works in the grid widget's coordinates, as CellRect does. Column and row are looked up
    // apart, each first among the fixed ones and then in the viewport.
    row = col = -1;
    if (fc > 0 && pos.x() >= m_vHeader->x() && pos.x() < m_vHeader->x() + FixedColsWidth()) {
        int x = m_vHeader->x();
        for (int c = 0; c < fc; ++c) {
            x += FixedColWidth(c);
            if (pos.x() < x) {
                col = c;
                break;
            }
        }
    } else if (pos.x() >= viewport()->x()) {
        const int c = columnAt(pos.x() - viewport()->x());
        col = c < 0 ? -1 : c + fc;
    }
    if (fr > 0 && pos.y() >= m_hHeader->y() && pos.y() < m_hHeader->y() + FixedRowsHeight()) {
        int y = m_hHeader->y();
        for (int r = 0; r < fr; ++r) {
            y += FixedRowHeight(r);
            if (pos.y() < y) {
                row = r;
                break;
            }
        }
    } else if (pos.y() >= viewport()->y()) {
        const int r = rowAt(pos.y() - viewport()->y());
        row = r < 0 ? -1 : r + fr;
    }
    // A point beside the last column or below the last row has only half a position; both are then
    // set to -1, so callers never see a mix.
    if (row < 0 || col < 0) {
        row = col = -1;
        return false;
    }
    return true;
}

// Measured from the inside of the frame, in twips.
int CMSFlexGrid::GetCellLeft() const { return PixelsToTwipsX(CellRect(m_row, m_col).x() - contentsRect().left()); }
int CMSFlexGrid::GetCellTop() const { return PixelsToTwipsY(CellRect(m_row, m_col).y() - contentsRect().top()); }
int CMSFlexGrid::GetCellWidth() const { return PixelsToTwipsX(CellRect(m_row, m_col).width()); }
int CMSFlexGrid::GetCellHeight() const { return PixelsToTwipsY(CellRect(m_row, m_col).height()); }

QString CMSFlexGrid::GetFontName() const { return font().family(); }

void CMSFlexGrid::SetFontName(const QString& name)
{
    QFont f = font();
    f.setFamily(name);
    setFont(f);
}

double CMSFlexGrid::GetFontSize() const { return font().pointSizeF(); }

void CMSFlexGrid::SetFontSize(double points)
{
    // Qt does not take a point size of zero or less, so the font is left alone.
    if (points <= 0)
        return;
    QFont f = font();
    f.setPointSizeF(points);
    setFont(f);
}

bool CMSFlexGrid::GetRowIsVisible(int row) const
{
    const int fr = m_model->FixedRows();
    // Fixed rows don't scroll and count as visible; a negative row does not.
    if (row < fr)
        return row >= 0;
    if (row >= m_model->Rows())
        return false;
    const int y = rowViewportPosition(row - fr);
    // A row that is cut off at the top or bottom counts as not visible.
    return y >= 0 && y + rowHeight(row - fr) <= viewport()->height();
}

bool CMSFlexGrid::GetColIsVisible(int col) const
{
    const int fc = m_model->FixedCols();
    if (col < fc)
        return col >= 0;
    if (col >= m_model->Cols())
        return false;
    const int x = columnViewportPosition(col - fc);
    return x >= 0 && x + columnWidth(col - fc) <= viewport()->width();
}

void CMSFlexGrid::SetRedraw(bool redraw)
{
    // This is a switch, not a counter: after two calls with false, a single true turns drawing on
    // again.
    if (redraw == m_redraw)
        return;
    // Has to change before the steps below, because SyncSelection does nothing while m_redraw is
    // false.
    m_redraw = redraw;
    for (QWidget* w : {viewport(), m_hHeader->viewport(), m_vHeader->viewport(), m_corner})
        if (w)
            w->setUpdatesEnabled(redraw);
    // On resuming, the model now sends the one signal for all changes it held back.
    m_model->SetSuspended(!redraw);
    if (redraw) {
        updateGeometries();
        UpdateSpans();
        SyncSelection();
    }
}

void CMSFlexGrid::SetBackColorSel(COLORREF color)
{
    m_backColorSel = color;
    QPalette p = palette();
    p.setColor(QPalette::Highlight, ColorFromRef(color));
    p.setColor(QPalette::Inactive, QPalette::Highlight, ColorFromRef(color));
    setPalette(p);
}

void CMSFlexGrid::AddItem(const QString& item, int index)
{
    // The rows' merge switches move with the rows.
    if (index >= 0 && index < static_cast<int>(m_mergeRow.size()))
        m_mergeRow.insert(m_mergeRow.begin() + index, false);
    // The merge switch goes in before the row. InsertRow ends in OnShapeChanged, which sizes the
    // list to the row count; inserting afterwards would make it one too long. An appended row gets
    // its switch from that resizing.
    m_model->InsertRow(index, item);
}

void CMSFlexGrid::RemoveItem(int index)
{
    // Taken out before the row for the same reason: resizing after the removal would cut the last
    // row's switch instead of this one's.
    if (index >= 0 && index < m_model->Rows() && index < static_cast<int>(m_mergeRow.size()))
        m_mergeRow.erase(m_mergeRow.begin() + index);
    m_model->RemoveRow(index);
}

void CMSFlexGrid::Clear()
{
    // The texts are gone, so runs of equal texts end and their spans must go too; spans set by
    // SetCellSpan stay.
    m_model->ClearCells();
    if (m_redraw)
        UpdateSpans();
}

int CMSFlexGrid::GetColWidth(int col) const
{
    const int fc = m_model->FixedCols();
    if (col < 0 || col >= m_model->Cols())
        return 0;
    return PixelsToTwipsX(col < fc ? FixedColWidth(col) : columnWidth(col - fc));
}

void CMSFlexGrid::SetColWidth(int col, int twips)
{
    const int fc = m_model->FixedCols();
    if (col < 0 || col >= m_model->Cols() || twips < 0)
        return;
    const int px = TwipsToPixelsX(twips);
    if (col < fc) {
        // Fixed columns are no sections of the view, so their widths are kept here, and the
        // vertical header must be measured and painted again. The other columns' widths belong to
        // the view.
        m_fixedColWidths[static_cast<std::size_t>(col)] = px;
        updateGeometries();
        m_vHeader->viewport()->update();
    } else {
        setColumnWidth(col - fc, px);
    }
}

void CMSFlexGrid::FitColumnToHeader(int col)
{
    // The fixed rows come first in the numbering, so their count as the limit measures just them.
    FitColumnToRows(col, m_model->FixedRows());
}

void CMSFlexGrid::FitColumnToCells(int col)
{
    FitColumnToRows(col, m_model->Rows());
}

void CMSFlexGrid::FitColumnToRows(int col, int rows)
{
    if (col < 0 || col >= m_model->Cols())
        return;
    // Cells are drawn 3 pixels in from each side, bold where so styled.
    int need = 0;
    for (int r = 0; r < rows; ++r) {
        const QString& text = m_model->Text(r, col);
        if (text.isEmpty())
            continue;
        QFont f = font();
        f.setBold(m_model->Style(r, col).bold);
        // The 8 covers the 3 pixels on each side and leaves 2 to spare. The widest text decides:
        // advances of 40 and 62 need 70.
        need = std::max(need, QFontMetrics(f).horizontalAdvance(text) + 8);
    }
    const int fc = m_model->FixedCols();
    const int now = col < fc ? FixedColWidth(col) : columnWidth(col - fc);
    // Fitting only ever widens: a column at 80 pixels with a need of 70 stays at 80.
    if (need <= now)
        return;
    if (col < fc) {
        m_fixedColWidths[static_cast<std::size_t>(col)] = need;
        updateGeometries();
        m_vHeader->viewport()->update();
    } else {
        setColumnWidth(col - fc, need);
    }
}

int CMSFlexGrid::GetRowHeight(int row) const
{
    const int fr = m_model->FixedRows();
    if (row < 0 || row >= m_model->Rows())
        return 0;
    return PixelsToTwipsY(row < fr ? FixedRowHeight(row) : rowHeight(row - fr));
}

void CMSFlexGrid::SetRowHeight(int row, int twips)
{
    const int fr = m_model->FixedRows();
    if (row < 0 || row >= m_model->Rows() || twips < 0)
        return;
    const int px = TwipsToPixelsY(twips);
    if (row < fr) {
        // Fixed rows are kept here like the fixed columns; the horizontal header, which paints
        // them, has to follow.
        m_fixedRowHeights[static_cast<std::size_t>(row)] = px;
        updateGeometries();
        m_hHeader->viewport()->update();
    } else {
        setRowHeight(row - fr, px);
    }
}

void CMSFlexGrid::SetColAlignment(int col, int alignment) { m_model->SetColAlignment(col, alignment); }

void CMSFlexGrid::SetFixedAlignment(int col, int alignment) { m_model->SetFixedAlignment(col, alignment); }

void CMSFlexGrid::SetAllowUserResizing(int mode)
{
    m_allowResizing = mode;
    // Bit 1 frees the columns and bit 2 the rows, so 3 frees both and 0 neither.
    m_hHeader->setSectionResizeMode((mode & 1) ? QHeaderView::Interactive : QHeaderView::Fixed);
    m_vHeader->setSectionResizeMode((mode & 2) ? QHeaderView::Interactive : QHeaderView::Fixed);
}

void CMSFlexGrid::SetMergeCells(int mode)
{
    // The merging code below tests the mode for zero only; which rows and columns merge is left to
    // SetMergeRow and SetMergeCol.
    m_mergeCells = mode;
    if (m_redraw) {
        UpdateSpans();
        RepaintFixedCells();
    }
}

void CMSFlexGrid::SetMergeRow(int row, bool merge)
{
    if (row < 0 || row >= static_cast<int>(m_mergeRow.size()))
        return;
    m_mergeRow[static_cast<std::size_t>(row)] = merge;
    // With redraw off the switch is just stored; the spans are built when drawing resumes.
    if (m_redraw)
        UpdateSpans();
}

bool CMSFlexGrid::GetMergeRow(int row) const
{
    return row >= 0 && row < static_cast<int>(m_mergeRow.size()) && m_mergeRow[static_cast<std::size_t>(row)];
}

void CMSFlexGrid::SetMergeCol(int col, bool merge)
{
    if (col < 0 || col >= static_cast<int>(m_mergeCol.size()))
        return;
    m_mergeCol[static_cast<std::size_t>(col)] = merge;
    if (m_redraw)
        UpdateSpans();
}

bool CMSFlexGrid::GetMergeCol(int col) const
{
    return col >= 0 && col < static_cast<int>(m_mergeCol.size()) && m_mergeCol[static_cast<std::size_t>(col)];
}

void CMSFlexGrid::FixedCellRun(int row, int col, int& first, int& last, bool acrossColumns) const
{
    // Starts as a run of one cell, which is also the answer when merging is off, the text is empty
    // or the row is not switched on. MergedBlock uses it for scrolling cells as well.
    first = last = acrossColumns ? col : row;
    if (m_mergeCells == 0)
        return;
    const QString& text = m_model->Text(row, col);
    if (text.isEmpty())
        return;
    if (acrossColumns) {
        if (!GetMergeRow(row))
            return;
        // A run stays on its side of the border between fixed and scrolling cells. With 1 fixed
        // column and the texts A A A B, the run at column 2 covers columns 1 to 2; the A in column
        // 0 is not joined.
        const int lo = col < m_model->FixedCols() ? 0 : m_model->FixedCols();
        const int hi = col < m_model->FixedCols() ? m_model->FixedCols() - 1 : m_model->Cols() - 1;
        while (first > lo && m_model->Text(row, first - 1) == text)
            --first;
        while (last < hi && m_model->Text(row, last + 1) == text)
            ++last;
    } else {
        if (!GetMergeCol(col))
            return;
        // The same border holds for rows, so a fixed heading never merges with an equal text below
        // it.
        const int lo = row < m_model->FixedRows() ? 0 : m_model->FixedRows();
        const int hi = row < m_model->FixedRows() ? m_model->FixedRows() - 1 : m_model->Rows() - 1;
        while (first > lo && m_model->Text(first - 1, col) == text)
            --first;
        while (last < hi && m_model->Text(last + 1, col) == text)
            ++last;
    }
    return;
}

QRect CMSFlexGrid::MergedBlock(int row, int col) const
{
    if (!m_model->IsCell(row, col))
        return {};
    // Blocks are given as rectangles with the column as x and the row as y.
    int first, last;
    FixedCellRun(row, col, first, last, true);
    if (first != last)
        return QRect(first, row, last - first + 1, 1);
    // Rows switched on for merging merge across first; their cells join no column run.
    if (GetMergeRow(row) && m_mergeCells != 0)
        return QRect(col, row, 1, 1);
    FixedCellRun(row, col, first, last, false);
    // The run found so far looks at this column alone; the two loops cut it back to the nearest
    // merging row on either side. For a run over rows 1 to 6 seen from row 4, with row 2 merging
    // across, the block is rows 3 to 6.
    int top = first, bottom = last;
    // A column run stops at rows that merge across.
    for (int r = row - 1; r >= first; --r)
        if (GetMergeRow(r)) {
            top = r + 1;
            break;
        }
    for (int r = row + 1; r <= last; ++r)
        if (GetMergeRow(r)) {
            bottom = r - 1;
            break;
        }
    return QRect(col, top, 1, bottom - top + 1);
}

void CMSFlexGrid::SetCellSpan(int row, int col, int rows, int cols)
{
    // A span of a single cell is none, and is not stored.
    if (rows < 1 || cols < 1 || (rows == 1 && cols == 1))
        return;
    // Kept in grid positions, so it outlives the rebuilding in UpdateSpans and a change of shape.
    m_cellSpans.emplace_back(col, row, cols, rows);
    if (m_redraw)
        UpdateSpans();
}

void CMSFlexGrid::ClearCellSpans()
{
    m_cellSpans.clear();
    if (m_redraw)
        UpdateSpans();
}

void CMSFlexGrid::UpdateSpans()
{
    // The spans are built from nothing each time, so those whose texts no longer match disappear.
    clearSpans();
    const int fr = m_model->FixedRows();
    const int fc = m_model->FixedCols();
    for (const QRect& span : m_cellSpans) {
        // Only the part that lies in the grid's cells below the fixed ones.
        const QRect cells = span.intersected(QRect(fc, fr, m_model->Cols() - fc, m_model->Rows() - fr));
        // A span that begins in the fixed cells or outside the grid is left out whole, while one
        // that runs past the end is cut: 4 rows starting at the last but one become 2.
        if (cells.topLeft() == span.topLeft() && (cells.width() > 1 || cells.height() > 1))
            setSpan(cells.top() - fr, cells.left() - fc, cells.height(), cells.width());
    }
    if (m_mergeCells == 0)
        return;
    for (int r = fr; r < m_model->Rows(); ++r) {
        if (!GetMergeRow(r))
            continue;
        for (int c = fc; c < m_model->Cols();) {
            const QRect block = MergedBlock(r, c);
            if (block.width() > 1)
                setSpan(r - fr, c - fc, 1, block.width());
            // Goes on behind the block, since its other cells are covered already. The minimum of
            // 1 keeps the loop moving.
            c += std::max(1, block.width());
        }
    }
    // MergedBlock gives a height of 1 in rows that merge across, so this pass sets no span over
    // those of the pass before.
    for (int c = fc; c < m_model->Cols(); ++c) {
        if (!GetMergeCol(c))
            continue;
        for (int r = fr; r < m_model->Rows();) {
            const QRect block = MergedBlock(r, c);
            if (block.height() > 1)
                setSpan(r - fr, c - fc, block.height(), 1);
            r += std::max(1, block.height());
        }
    }
}

void CMSFlexGrid::SetCellBackColor(int row, int col, COLORREF color)
{
    // The style is read, changed in one part and written back, so the cell's other settings stay.
    // Outside the grid SetStyle drops the write.
    CFlexGridModel::CellStyle s = m_model->Style(row, col);
    s.back = ColorFromRef(color);
    m_model->SetStyle(row, col, s);
}

void CMSFlexGrid::SetCellForeColor(int row, int col, COLORREF color)
{
    CFlexGridModel::CellStyle s = m_model->Style(row, col);
    s.fore = ColorFromRef(color);
    m_model->SetStyle(row, col, s);
}

void CMSFlexGrid::SetCellFontBold(int row, int col, bool bold)
{
    CFlexGridModel::CellStyle s = m_model->Style(row, col);
    s.bold = bold;
    m_model->SetStyle(row, col, s);
}

void CMSFlexGrid::SetCellAlignment(int row, int col, int alignment)
{
    CFlexGridModel::CellStyle s = m_model->Style(row, col);
    s.alignment = alignment;
    m_model->SetStyle(row, col, s);
}

COLORREF CMSFlexGrid::GetCellBackColor() const
{
    const QColor c = m_model->Style(m_row, m_col).back;
    // A cell without a back colour of its own gives 0.
    return c.isValid() ? RefFromColor(c) : 0;
}

void CMSFlexGrid::PaintFixedCell(QPainter* painter, QWidget* on, const QRect& rect, int row, int col) const
{
    QStyleOptionHeader opt;
    opt.initFrom(on);
    opt.rect = rect;
    opt.state |= QStyle::State_Raised;
    opt.orientation = Qt::Horizontal;
    // The style's section comes first, then the cell's colour one pixel in so that the edges stay
    // visible, then the text. Another order would cover the text or the edges.
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, on);
    const CFlexGridModel::CellStyle s = m_model->Style(row, col);
    if (s.back.isValid())
        painter->fillRect(rect.adjusted(1, 1, -1, -1), s.back);
    const QString& text = m_model->Text(row, col);
    if (text.isEmpty())
        return;
    QFont f = font();
    f.setBold(s.bold);
    painter->setFont(f);
    painter->setPen(s.fore.isValid() ? s.fore : palette().color(QPalette::ButtonText));
    // The 3 pixels on each side are what FitColumnToRows allows for.
    painter->drawText(rect.adjusted(3, 0, -3, 0), static_cast<int>(m_model->CellAlignment(row, col)) | Qt::TextSingleLine, text);
}

void CMSFlexGrid::PaintCorner(QWidget* corner)
{
    QPainter p(corner);
    int y = 0;
    for (int r = 0; r < m_model->FixedRows(); ++r) {
        int x = 0;
        for (int c = 0; c < m_model->FixedCols(); ++c) {
            // Where fixed rows and fixed columns cross, each cell is painted by itself; runs are
            // not joined here.
            PaintFixedCell(&p, corner, QRect(x, y, FixedColWidth(c), FixedRowHeight(r)), r, c);
            x += FixedColWidth(c);
        }
        y += FixedRowHeight(r);
    }
}

void CMSFlexGrid::updateGeometries()
{
    // The base class places the headers and the viewport by the size hints, so the corner is
    // repainted only after it.
    QTableView::updateGeometries();
    if (m_corner && m_hHeader->isVisible() && m_vHeader->isVisible())
        m_corner->update();
}

void CMSFlexGrid::TrackMouse(const QPoint& gridPos)
{
    int row, col;
    // Off the cells CellAt gives -1 for both, and the mouse cell then says so.
    CellAt(gridPos, row, col);
    m_mouseRow = row;
    m_mouseCol = col;
}

bool CMSFlexGrid::eventFilter(QObject* watched, QEvent* event)
{
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && w == m_corner && event->type() == QEvent::Paint) {
        PaintCorner(m_corner);
        // The paint event ends here, or the button would draw itself over the cells.
        return true;
    }
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(event);
        // The position is relative to the header's viewport or the corner, and CellAt wants it
        // relative to the grid.
        if (w)
            TrackMouse(w->mapTo(this, me->position().toPoint()));
        if (event->type() == QEvent::MouseButtonDblClick)
            emit DblClick();
        break;
    }
    default: break;
    }
    // The mouse events go on to the header after being noted, so dragging a column's edge still
    // works.
    return QTableView::eventFilter(watched, event);
}

void CMSFlexGrid::keyPressEvent(QKeyEvent* event)
{
    // Packs the modifiers into bits: Shift 1, Ctrl 2, Alt 4, so Ctrl with Shift is 3.
    int shift = 0;
    if (event->modifiers() & Qt::ShiftModifier)
        shift |= 1;
    if (event->modifiers() & Qt::ControlModifier)
        shift |= 2;
    if (event->modifiers() & Qt::AltModifier)
        shift |= 4;
    // Sent before the view handles the key, so a listener still sees the cell the key was pressed
    // in.
    emit KeyDown(event->key(), shift);
    const QString text = event->text();
    // KeyPress is for single printable characters; arrows, Enter and Delete give KeyDown alone.
    if (text.size() == 1 && text[0].unicode() >= 0x20 && text[0].unicode() != 0x7F)
        emit KeyPress(text[0].unicode());
    // currentChanged runs inside the base class call and reads m_extend, so it must be set before
    // and cleared after; left on, the next plain move would stretch the block.
    m_extend = (event->modifiers() & Qt::ShiftModifier) != 0;
    QTableView::keyPressEvent(event);
    m_extend = false;
}

void CMSFlexGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Tracked before the signal, so that a listener to DblClick finds the cell under the mouse.
    TrackMouse(viewport()->mapTo(this, event->position().toPoint()));
    emit DblClick();
    QTableView::mouseDoubleClickEvent(event);
}

void CMSFlexGrid::mousePressEvent(QMouseEvent* event)
{
    TrackMouse(viewport()->mapTo(this, event->position().toPoint()));
    // A click with Shift keeps the current cell and moves the far corner to the cell clicked.
    m_extend = (event->modifiers() & Qt::ShiftModifier) != 0;
    QTableView::mousePressEvent(event);
    m_extend = false;
}

void CMSFlexGrid::mouseMoveEvent(QMouseEvent* event)
{
    TrackMouse(viewport()->mapTo(this, event->position().toPoint()));
    // With the left button down a move is a drag: the cell first pressed stays current and the far
    // corner follows the mouse.
    m_extend = (event->buttons() & Qt::LeftButton) != 0;
    QTableView::mouseMoveEvent(event);
    m_extend = false;
}

void CMSFlexGrid::mouseReleaseEvent(QMouseEvent* event)
{
    // Tracked before the base class acts, so the mouse cell is up to date for whatever the release
    // sets off.
    TrackMouse(viewport()->mapTo(this, event->position().toPoint()));
    QTableView::mouseReleaseEvent(event);
}
