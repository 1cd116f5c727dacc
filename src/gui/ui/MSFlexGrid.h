#pragma once
// The flex grid: a table of texts addressed like the classic flex grid
// control. Rows and columns count the fixed ones, which look like headers,
// stay in view when the grid scrolls and are never edited; TextMatrix(0, c)
// is a header cell. Sizes are in twips (pixels = twips x logical DPI / 1440).
// Redraw off suspends every update of the window; switching it on refreshes
// once. The grid's events are signals: DblClick, KeyDown, KeyPress, Scroll.
#include "platform/Types.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QTableView>
#include <map>
#include <vector>

class CFlexHeader;

// Alignment values of columns and cells.
namespace FlexAlign {
constexpr int LeftTop = 0;
constexpr int LeftCenter = 1;
constexpr int LeftBottom = 2;
constexpr int CenterTop = 3;
constexpr int CenterCenter = 4;
constexpr int CenterBottom = 5;
constexpr int RightTop = 6;
constexpr int RightCenter = 7;
constexpr int RightBottom = 8;
// Text on the left, numbers on the right, both centred vertically.
constexpr int General = 9;
} // namespace FlexAlign

// The cells of a flex grid, fixed ones included. The item model shows the
// non-fixed cells: model row i is grid row FixedRows + i.
class CFlexGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct CellStyle {
        QColor back;         // invalid: the grid's colour
        QColor fore;
        bool bold = false;
        int alignment = -1;  // -1: the column's alignment
        bool operator==(const CellStyle&) const = default;
    };

    explicit CFlexGridModel(QObject* parent = nullptr);

    int Rows() const { return m_rows; }
    int Cols() const { return m_cols; }
    int FixedRows() const { return m_fixedRows; }
    int FixedCols() const { return m_fixedCols; }
    void SetRows(int rows);
    void SetCols(int cols);
    void SetFixedRows(int rows);
    void SetFixedCols(int cols);
    bool IsCell(int row, int col) const { return row >= 0 && row < m_rows && col >= 0 && col < m_cols; }

    // An empty text outside the grid.
    const QString& Text(int row, int col) const;
    void SetText(int row, int col, const QString& text);
    // Inserts a row at index (appends when index is -1 or the row count);
    // tabs separate the texts of its cells.
    void InsertRow(int index, const QString& cells);
    void RemoveRow(int index);
    // Empties every cell and drops every cell's style.
    void ClearCells();

    CellStyle Style(int row, int col) const;
    void SetStyle(int row, int col, const CellStyle& style);
    int ColAlignment(int col) const;
    void SetColAlignment(int col, int alignment);
    int FixedAlignment(int col) const;
    void SetFixedAlignment(int col, int alignment);
    // The Qt alignment of a cell's text.
    Qt::Alignment CellAlignment(int row, int col) const;

    // While suspended no change is signalled to views; resuming signals one
    // change of every cell when anything changed.
    void SetSuspended(bool suspended);
    bool Suspended() const { return m_suspended; }

    // Whether the user may type into non-fixed cells.
    void SetEditable(bool editable) { m_editable = editable; }
    bool Editable() const { return m_editable; }

    // QAbstractTableModel over the non-fixed cells.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // A fixed cell changed (headers repaint).
    void FixedCellsChanged();
    // The user typed a new text into a cell (grid row and column).
    void CellEdited(int row, int col);
    // The shape (rows, columns or fixed counts) changed.
    void ShapeChanged();

private:
    int Index(int row, int col) const { return row * m_cols + col; }
    void Changed(int row, int col);
    void Reshape(int rows, int cols);
    static quint64 Key(int row, int col) { return (static_cast<quint64>(row) << 32) | static_cast<quint32>(col); }

    int m_rows = 0;
    int m_cols = 0;
    int m_fixedRows = 0;
    int m_fixedCols = 0;
    std::vector<QString> m_text;          // row by row
    std::map<quint64, CellStyle> m_styles; // by (row, column)
    std::vector<int> m_colAlignment;
    std::vector<int> m_fixedAlignment;
    bool m_suspended = false;
    bool m_pending = false;
    bool m_editable = false;
};

class CMSFlexGrid : public QTableView {
    Q_OBJECT
public:
    explicit CMSFlexGrid(QWidget* parent = nullptr);
    ~CMSFlexGrid() override;

    CFlexGridModel* Model() const { return m_model; }

    int GetRows() const { return m_model->Rows(); }
    void SetRows(int rows);
    int GetCols() const { return m_model->Cols(); }
    void SetCols(int cols);
    int GetFixedRows() const { return m_model->FixedRows(); }
    void SetFixedRows(int rows);
    int GetFixedCols() const { return m_model->FixedCols(); }
    void SetFixedCols(int cols);

    // The current cell; setting either collapses the selection onto it.
    int GetRow() const { return m_row; }
    void SetRow(int row);
    int GetCol() const { return m_col; }
    void SetCol(int col);
    // The far corner of the selected block (the current cell is the other).
    int GetRowSel() const { return m_rowSel; }
    void SetRowSel(int row);
    int GetColSel() const { return m_colSel; }
    void SetColSel(int col);
    // The first non-fixed row and column in view.
    int GetTopRow() const;
    void SetTopRow(int row);
    int GetLeftCol() const;
    void SetLeftCol(int col);

    // The text of the current cell.
    QString GetText() const { return m_model->Text(m_row, m_col); }
    void SetText(const QString& text);
    QString GetTextMatrix(int row, int col) const { return m_model->Text(row, col); }
    void SetTextMatrix(int row, int col, const QString& text);

    // The cell under the mouse at its last move, press or click; -1 when none.
    int GetMouseRow() const { return m_mouseRow; }
    int GetMouseCol() const { return m_mouseCol; }
    // The current cell's rectangle in twips, from the top-left of the
    // grid's client area (inside its frame).
    int GetCellLeft() const;
    int GetCellTop() const;
    int GetCellWidth() const;
    int GetCellHeight() const;

    QString GetFontName() const;
    void SetFontName(const QString& name);
    double GetFontSize() const;
    void SetFontSize(double points);

    // Fixed rows and columns always count as visible; others when wholly in view.
    bool GetRowIsVisible(int row) const;
    bool GetColIsVisible(int col) const;

    bool GetRedraw() const { return m_redraw; }
    void SetRedraw(bool redraw);

    COLORREF GetBackColorSel() const { return m_backColorSel; }
    void SetBackColorSel(COLORREF color);

    // Adds a row (tab-separated texts) at index, or at the end for -1.
    void AddItem(const QString& item, int index = -1);
    void RemoveItem(int index);
    // Empties every cell and drops cell colours, bold and alignment.
    void Clear();

    // Widths and heights in twips.
    int GetColWidth(int col) const;
    void SetColWidth(int col, int twips);
    // Widens a column that is narrower than the text of its fixed cells in
    // the header rows (a wider column stays as it is).
    void FitColumnToHeader(int col);
    // The same for the text of every cell of the column (cells that span
    // several columns are measured in their first).
    void FitColumnToCells(int col);
    int GetRowHeight(int row) const;
    void SetRowHeight(int row, int twips);

    int GetColAlignment(int col) const { return m_model->ColAlignment(col); }
    void SetColAlignment(int col, int alignment);
    void SetFixedAlignment(int col, int alignment);

    // 0 none, 1 columns, 2 rows, 3 both.
    void SetAllowUserResizing(int mode);
    int GetAllowUserResizing() const { return m_allowResizing; }

    // Merging of neighbouring cells with equal, non-empty texts: 0 never,
    // otherwise across the rows and down the columns switched on for it.
    void SetMergeCells(int mode);
    int GetMergeCells() const { return m_mergeCells; }
    void SetMergeRow(int row, bool merge);
    bool GetMergeRow(int row) const;
    void SetMergeCol(int col, bool merge);
    bool GetMergeCol(int col) const;
    // The merged block that holds a cell (the cell itself when none).
    QRect MergedBlock(int row, int col) const;
    // A cell that covers a block of rows and columns below and right of it,
    // whatever the texts; kept until ClearCellSpans. Fixed cells are left out.
    void SetCellSpan(int row, int col, int rows, int cols);
    void ClearCellSpans();

    // Colours, bold and alignment of the current cell, or of a given cell.
    void SetCellBackColor(COLORREF color) { SetCellBackColor(m_row, m_col, color); }
    void SetCellBackColor(int row, int col, COLORREF color);
    void SetCellForeColor(COLORREF color) { SetCellForeColor(m_row, m_col, color); }
    void SetCellForeColor(int row, int col, COLORREF color);
    void SetCellFontBold(bool bold) { SetCellFontBold(m_row, m_col, bold); }
    void SetCellFontBold(int row, int col, bool bold);
    void SetCellAlignment(int alignment) { SetCellAlignment(m_row, m_col, alignment); }
    void SetCellAlignment(int row, int col, int alignment);
    COLORREF GetCellBackColor() const;
    bool GetCellFontBold() const { return m_model->Style(m_row, m_col).bold; }

    // Pixels and twips of this window.
    int TwipsToPixelsX(int twips) const;
    int TwipsToPixelsY(int twips) const;
    int PixelsToTwipsX(int pixels) const;
    int PixelsToTwipsY(int pixels) const;

    // The rectangle of a cell (fixed or not) in the grid's widget
    // coordinates; empty outside the grid.
    QRect CellRect(int row, int col) const;
    // The cell at a point of the grid's widget coordinates; false when none.
    bool CellAt(const QPoint& pos, int& row, int& col) const;

signals:
    void DblClick();
    // keyCode is the key (Qt::Key), shift 1 Shift, 2 Ctrl, 4 Alt.
    void KeyDown(int keyCode, int shift);
    // A typed character.
    void KeyPress(int keyAscii);
    void Scroll();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void updateGeometries() override;

    // Called after the user moved the current cell (click or key).
    virtual void OnCurrentCellChanged() {}
    // Records the cell under a point of the grid's widget coordinates.
    void TrackMouse(const QPoint& gridPos);
    // Shows the current cell and the selected block in the view.
    void SyncSelection();
    // Applies the merge spans to the view.
    void UpdateSpans();

private:
    friend class CFlexHeader;
    // Widens the column to the texts of its rows 0 to rows - 1.
    void FitColumnToRows(int col, int rows);
    int FixedRowHeight(int row) const;
    int FixedColWidth(int col) const;
    int FixedRowsHeight() const;
    int FixedColsWidth() const;
    void OnShapeChanged();
    void PaintCorner(QWidget* corner);
    // The cell's text and style painted as a fixed cell.
    void PaintFixedCell(QPainter* painter, QWidget* on, const QRect& rect, int row, int col) const;
    // The run of equal texts that a cell merges into, across the columns of
    // its row or down the rows of its column (first = last = the cell's
    // index when it merges with none).
    void FixedCellRun(int row, int col, int& first, int& last, bool acrossColumns) const;
    void RepaintFixedCells();

    CFlexGridModel* m_model;
    CFlexHeader* m_hHeader;
    CFlexHeader* m_vHeader;
    QWidget* m_corner = nullptr;
    int m_row = 0, m_col = 0, m_rowSel = 0, m_colSel = 0;
    int m_mouseRow = -1, m_mouseCol = -1;
    bool m_redraw = true;
    bool m_syncing = false;
    bool m_extend = false; // the input at hand moves the block's far corner
    COLORREF m_backColorSel;
    std::vector<int> m_fixedRowHeights; // pixels
    std::vector<int> m_fixedColWidths;  // pixels
    int m_defaultColWidth = 64;
    int m_allowResizing = 0;
    int m_mergeCells = 0;
    bool m_spansPending = false;
    std::vector<bool> m_mergeRow;
    std::vector<bool> m_mergeCol;
    std::vector<QRect> m_cellSpans; // (col, row, cols, rows) in grid cells
};
