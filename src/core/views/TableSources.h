#pragma once
// What a result table view shows, as one interface over the table-shaped
// elements: the grid's size, cell texts and colours of the table in use
// (row 0 and column 0 are headers), and the number a value cell holds for
// the graphs. Nothing is copied: every call asks the element.
#include "platform/CoreStatus.h"
#include "platform/Types.h"

#include <QString>
#include <QStringList>
#include <vector>

class CZuRpmFunc;
class CZuRpmMultiVecFunc;
class CZuRpmSelFunc;
class CZuTableData;
class IZuRpmSelTable;

class ITableSource {
public:
    virtual ~ITableSource() = default;
    virtual int RowCount() const = 0;
    virtual int ColCount() const = 0;
    virtual QString CellText(int row, int col, int decimals) const = 0;
    virtual COLORREF CellColor(int row, int col) const = 0;
    // The number a cell holds at full precision (dB, averaging and band
    // levels as the table shows them); false when the cell has none.
    // Reads the number back from the cell's text at full precision unless
    // the element gives it directly.
    virtual bool CellValue(int row, int col, double& value) const;
    // True when CellValue does not go through the text (cheap enough to
    // ask for every cell).
    virtual bool HasDirectValues() const { return false; }
    // The numbers of rows 1 to RowCount() - 1 of a column: has[i] says
    // whether row i + 1 holds one, values[i] is then its number.
    virtual void ColumnValues(int col, std::vector<double>& values, std::vector<char>& has) const;
};

// The decimals a value is read back with for the graphs.
constexpr int kFullPrecisionDecimals = 15;

// The number at the start of a cell's text (number_text::ReadDouble);
// false when none. A pasted piece is read whole (typed_number::ReadPasted).
bool ParseCellNumber(const QString& text, double& value);

// Whether the general table window draws a graph of the table: tables of
// data types 3 to 5, whose rows stand for numbers (bands, RPM values). The
// order-tracking dominant-path and power-contribution tables name their
// rows by subsystem: like the per-RPM tables of the RPM forms they are
// shown as a table alone.
bool DataViewShowsGraph(const CZuTableData* table);

// One table of a table-data element (its curve / frequency index).
class CTableDataSource : public ITableSource {
public:
    CTableDataSource(CZuTableData* data = nullptr, int curve = 0) { Set(data, curve); }
    void Set(CZuTableData* data, int curve);
    CZuTableData* Data() const { return m_data; }
    int Curve() const { return m_curve; }
    int RowCount() const override;
    int ColCount() const override;
    QString CellText(int row, int col, int decimals) const override;
    COLORREF CellColor(int row, int col) const override;
    bool CellValue(int row, int col, double& value) const override;
    bool HasDirectValues() const override { return m_rpm != nullptr; }
    void ColumnValues(int col, std::vector<double>& values, std::vector<char>& has) const override;

private:
    CZuTableData* m_data = nullptr;
    // The same element when it is an RPM function (its numbers come direct).
    const CZuRpmFunc* m_rpm = nullptr;
    int m_curve = 0;
};

// One table of an RPM selection function that offers the table operations
// itself (the multi-vector functions).
class CRpmSelTableSource : public ITableSource {
public:
    CRpmSelTableSource(IZuRpmSelTable* data = nullptr, int curve = 0) { Set(data, curve); }
    void Set(IZuRpmSelTable* data, int curve);
    int Curve() const { return m_curve; }
    int RowCount() const override;
    int ColCount() const override;
    QString CellText(int row, int col, int decimals) const override;
    COLORREF CellColor(int row, int col) const override;
    bool CellValue(int row, int col, double& value) const override;
    bool HasDirectValues() const override { return m_multi != nullptr; }
    void ColumnValues(int col, std::vector<double>& values, std::vector<char>& has) const override;

private:
    IZuRpmSelTable* m_data = nullptr;
    // The same element when it is a multi-vector function.
    const CZuRpmMultiVecFunc* m_multi = nullptr;
    int m_curve = 0;
};

// The switchable-axis indexing of an RPM selection function whose entries
// are band x subsystem tables. View type 0: the first index is the entry
// (RPM or order) and the table runs over the bands; view type 1: the first
// index is the band and the table runs over the entries.
class CSwAxisIndex : public ITableSource {
public:
    explicit CSwAxisIndex(CZuRpmSelFunc* func = nullptr) : m_func(func) {}
    void SetRpmSelFunc(CZuRpmSelFunc* func) { m_func = func; }
    CZuRpmSelFunc* GetRpmSelFunc() const { return m_func; }
    void SetViewType(int type) { m_viewType = type; }
    int GetViewType() const { return m_viewType; }
    void SetCurSel1stIndex(int i) { m_first = i; }
    int GetCurSel1stIndex() const { return m_first; }

    int Get1stIndexCount() const;
    double Get1stIndex(int i) const;
    int Get2ndIndexCount() const;
    QString Get2ndIndexAsString(int i) const;
    int GetSubsetCount() const;
    QString GetSubsetName(int i) const;
    QString GetValueAsString(int row, int col, int decimals) const;
    COLORREF GetCellColor(int row, int col) const;
    QString GetGraphTitle() const;
    // The data type of the first entry's table (-1 without one).
    int GetTableDataType() const;
    // The entry table at the first-index selection in view type 0, the
    // first entry in view type 1; null when missing.
    CZuTableData* GetDisplayedEntry() const;

    // The grid: (0, 0) the title, row 0 the subsets, column 0 the second index.
    int RowCount() const override { return Get2ndIndexCount() + 1; }
    int ColCount() const override { return GetSubsetCount() + 1; }
    QString CellText(int row, int col, int decimals) const override;
    COLORREF CellColor(int row, int col) const override;

private:
    CZuTableData* Entry(int i) const;
    CZuRpmSelFunc* m_func;
    int m_viewType = 0;
    int m_first = 0;
};

// The rows of a pasted text, by the one rule of every paste
// (typed_number::SplitPastedText): each line cut at its TABs; empty pieces
// between TABs stay, an empty piece after the last TAB does not; an empty
// line gives no row.
std::vector<QStringList> SplitPasteText(const QString& text);

// Where the rows given to a paste start in the pasted text: the lines and
// the fields before them (titles), so that a refusal names the piece at its
// line and field in the text. Where empty lines (which give no row) come
// before or between the rows, lineOfRow gives each row's own line in the
// text (from 1); without it row i is line lines + i + 1.
struct PasteOrigin {
    int lines = 0;
    int fields = 0;
    std::vector<int> lineOfRow;
    int LineOf(int row) const
    {
        return row >= 0 && row < static_cast<int>(lineOfRow.size()) ? lineOfRow[static_cast<std::size_t>(row)]
                                                                     : lines + row + 1;
    }
};

// The pastes below read every piece they write as the cell shows its value
// (CMultiVectorFunction::ReadPastedCell: a number, in dB when the table
// shows dB, or an empty piece, which stores 0.0; "----", the number the
// cell's copy writes, and an empty piece on a cell that shows "----",
// keep the cell as it is): a piece that is neither refuses the
// paste, with its row and piece (from 1), and nothing is written. A paste
// none of whose pieces falls on a cell says so (NothingPasted).

// Writes the rows into the multi-vector function at the first-index entry
// of the selector (point i, subsystem j), cut to its size; failed without a
// message when that entry is missing or not a multi-vector function.
CoreStatus PasteRowsIntoSelector(CZuRpmSelFunc* func, int entry, const std::vector<QStringList>& rows,
                                 const PasteOrigin& origin = {});

// Writes the rows across the selector's entries at one point (the band of
// the view type 1 table): row i into entry i, piece j as subsystem j, cut
// to the entries and subsystems; an entry that is not a multi-vector
// function or lacks the point is passed over. Failed without a message when
// the first entry (the one the table's columns come from) is not a
// multi-vector function holding the point.
CoreStatus PasteRowsAcrossEntries(CZuRpmSelFunc* func, int point, const std::vector<QStringList>& rows,
                                  const PasteOrigin& origin = {});

// Writes the rows where the switchable-axis table shows its cells: view
// type 1 across the entries at the first-index band, any other view type
// into the first-index entry.
CoreStatus PasteRowsIntoTable(const CSwAxisIndex& index, const std::vector<QStringList>& rows,
                              const PasteOrigin& origin = {});

// Writes a pasted text where the switchable-axis table shows its cells, as
// PasteRowsIntoTable writes its rows: the header line the table's own copy
// writes (the graph title and the subset names) and a spreadsheet's title
// lines are skipped, and so is the first field of every line after them
// (the row title: band or entry) unless the block is one column (a column
// under "RPM", "Freq. [Hz]" or the graph title holds row titles). A titled
// line lands on the row its title names (typed_number::RowOfTitle) and is
// refused when it names none; a block of row titles without a level pastes
// nothing. A text of title lines only is refused at its first word.
CoreStatus PasteTextIntoTable(const CSwAxisIndex& index, const QString& text);
