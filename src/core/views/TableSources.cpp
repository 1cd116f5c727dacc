/*
 * Presents table-shaped result elements as one grid of texts, colours and numbers, and writes
 * pasted text back into them. The sources hold borrowed pointers and ask the element on each call;
 * numbers come directly from elements that offer them and otherwise by parsing the cell text.
 * CSwAxisIndex maps the same grid onto either one entry's bands or one band across the entries. A
 * paste runs from text to rows, drops titles, places rows by title and then follows that same
 * mapping. Pieces are all read before the first cell is written, so a refusal leaves the table
 * unchanged.
 */
#include "core/views/TableSources.h"

#include "platform/NumberText.h"
#include "core/elements/ZuFunc.h"
#include "core/elements/ZuRpmSelFunc.h"
#include "core/elements/ZuTableData.h"
#include "core/results/MultiVectorFunction.h"
#include "core/results/ResultText.h"
#include "core/results/ZuOTSelFuncs.h"
#include "core/results/ZuRpmFunc.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "platform/Format.h"
#include "platform/TypedNumber.h"

#include <algorithm>
#include <cstring>

bool DataViewShowsGraph(const CZuTableData* table)
{
    // The class test comes first, so a CZuOTPathFunc gives false whatever data type it reports.
    if (!table || dynamic_cast<const CZuOTPathFunc*>(table))
        return false;
    const int type = table->GetTableDataType();
    return type >= 3 && type <= 5;
}

bool ITableSource::CellValue(int row, int col, double& value) const
{
    return ParseCellNumber(CellText(row, col, kFullPrecisionDecimals), value);
}

void ITableSource::ColumnValues(int col, std::vector<double>& values, std::vector<char>& has) const
{
    // Row 0 is the header and is left out; the lower bound of 0 covers a source without data,
    // whose RowCount is 0.
    const int rows = std::max(RowCount() - 1, 0);
    values.assign(static_cast<size_t>(rows), 0.0);
    has.assign(static_cast<size_t>(rows), 0);
    // Table row r + 1 goes to index r. A cell whose text does not parse leaves its 0.0 in place,
    // so has must be consulted to tell it from a real zero.
    for (int r = 0; r < rows; ++r)
        has[static_cast<size_t>(r)] = CellValue(r + 1, col, values[static_cast<size_t>(r)]) ? 1 : 0;
}

bool ParseCellNumber(const QString& text, double& value)
{
    // On failure value is left untouched, which ColumnValues relies on for its 0.0 default.
    const std::optional<double> v = number_text::ReadDouble(text);
    if (!v)
        return false;
    value = *v;
    return true;
}

// ---------------------------------------------------------------- table data

int CTableDataSource::RowCount() const { return m_data ? m_data->GetTableRowCount(m_curve) : 0; }
int CTableDataSource::ColCount() const { return m_data ? m_data->GetTableColCount(m_curve) : 0; }

QString CTableDataSource::CellText(int row, int col, int decimals) const
{
    return m_data ? m_data->GetTableCellData(row, col, m_curve, decimals) : QString();
}

COLORREF CTableDataSource::CellColor(int row, int col) const
{
    return m_data ? m_data->GetTableCellColor(row, col, m_curve) : 0;
}

// Data and its RPM view are set together: m_rpm must be the same element as m_data or null,
// because the texts come from one and the numbers from the other. The element is not owned and has
// to outlive its use here.
void CTableDataSource::Set(CZuTableData* data, int curve)
{
    m_data = data;
    m_rpm = dynamic_cast<const CZuRpmFunc*>(data);
    m_curve = curve;
}

bool CTableDataSource::CellValue(int row, int col, double& value) const
{
    // An RPM function gives the number its cell shows without the text.
    if (m_rpm)
        return m_rpm->GetTableCellValue(row, col, m_curve, value);
    return ITableSource::CellValue(row, col, value);
}

void CTableDataSource::ColumnValues(int col, std::vector<double>& values, std::vector<char>& has) const
{
    // A whole column is asked for in one call here, in place of the base class's call for each
    // cell.
    if (m_rpm)
        m_rpm->GetTableColumnValues(col, m_curve, values, has);
    else
        ITableSource::ColumnValues(col, values, has);
}

int CRpmSelTableSource::RowCount() const { return m_data ? m_data->GetTableRowCount(m_curve) : 0; }
int CRpmSelTableSource::ColCount() const { return m_data ? m_data->GetTableColCount(m_curve) : 0; }

QString CRpmSelTableSource::CellText(int row, int col, int decimals) const
{
    return m_data ? m_data->GetTableCellData(row, col, m_curve, decimals) : QString();
}

COLORREF CRpmSelTableSource::CellColor(int row, int col) const
{
    return m_data ? m_data->GetTableCellColor(row, col, m_curve) : 0;
}

// As in CTableDataSource, m_multi is refreshed with m_data so that texts and numbers come from one
// element; for another kind of table it is null and numbers are parsed from the text.
void CRpmSelTableSource::Set(IZuRpmSelTable* data, int curve)
{
    m_data = data;
    m_multi = dynamic_cast<const CZuRpmMultiVecFunc*>(data);
    m_curve = curve;
}

bool CRpmSelTableSource::CellValue(int row, int col, double& value) const
{
    if (m_multi)
        return m_multi->GetTableCellValue(row, col, m_curve, value);
    return ITableSource::CellValue(row, col, value);
}

void CRpmSelTableSource::ColumnValues(int col, std::vector<double>& values, std::vector<char>& has) const
{
    if (m_multi)
        m_multi->GetTableColumnValues(col, m_curve, values, has);
    else
        ITableSource::ColumnValues(col, values, has);
}

// ---------------------------------------------------------------- switchable axis

CZuTableData* CSwAxisIndex::Entry(int i) const
{
    // The single gate to the entries: without a selector or with an index out of range it gives
    // null, which the callers turn into 0, -1 or an empty text. A stale m_first therefore shows an
    // empty table.
    if (!m_func || i < 0 || i >= m_func->GetRpmCount())
        return nullptr;
    return m_func->GetRpmData(i);
}

int CSwAxisIndex::Get1stIndexCount() const
{
    if (!m_func)
        return 0;
    // In view type 1 the first entry stands for the others: its row count less the header row is
    // the number of bands.
    if (m_viewType == 1) {
        const CZuTableData* e = Entry(0);
        return e ? e->GetTableRowCount(0) - 1 : 0;
    }
    return m_func->GetRpmCount();
}

double CSwAxisIndex::Get1stIndex(int i) const
{
    // The band value can be had only from an entry that is a CZuFuncElement; otherwise, and for an
    // index out of range, 0.0 is returned.
    if (m_viewType == 1) {
        const auto* f = dynamic_cast<const CZuFuncElement*>(Entry(0));
        return f && i >= 0 && i < f->GetDataCount() ? f->DataIndex(i) : 0.0;
    }
    return m_func && i >= 0 && i < m_func->GetRpmCount() ? m_func->GetRpm(i) : 0.0;
}

int CSwAxisIndex::Get2ndIndexCount() const
{
    if (!m_func)
        return 0;
    if (m_viewType == 1)
        return m_func->GetRpmCount();
    // Taken from the selected entry, not the first one, so the row count follows the selection
    // when entries differ in length. With no such entry the grid keeps just its header row.
    const CZuTableData* e = Entry(m_first);
    return e ? e->GetTableRowCount(0) - 1 : 0;
}

QString CSwAxisIndex::Get2ndIndexAsString(int i) const
{
    if (m_viewType == 1)
        return m_func && i >= 0 && i < m_func->GetRpmCount() ? number_text::GridText(m_func->GetRpm(i))
                                                             : QString();
    const CZuTableData* e = Entry(m_first);
    // Point i is in table row i + 1, below the header, and its title is in column 0. The same text
    // serves as row title when PasteTextIntoTable matches pasted rows.
    return e ? e->GetTableCellData(i + 1, 0, 0, 2) : QString();
}

int CSwAxisIndex::GetSubsetCount() const
{
    // The columns come from the first entry in both view types; column 0 holds the row titles and
    // is not counted.
    const CZuTableData* e = Entry(0);
    return e ? e->GetTableColCount(0) - 1 : 0;
}

QString CSwAxisIndex::GetSubsetName(int i) const
{
    const CZuTableData* e = Entry(0);
    return e ? e->GetTableCellData(0, i + 1, 0, 2) : QString();
}

QString CSwAxisIndex::GetValueAsString(int row, int col, int decimals) const
{
    // The two view types swap the roles of row and selection. With m_first = 2, value (4, 1) reads
    // entry 4 at table cell (3, 2) in view type 1, but entry 2 at table cell (5, 2) otherwise.
    // GetCellColor and PasteRowsIntoTable follow the same mapping and must change together with
    // it.
    if (m_viewType == 1) {
        const CZuTableData* e = Entry(row);
        return e ? e->GetTableCellData(m_first + 1, col + 1, 0, decimals) : QString();
    }
    const CZuTableData* e = Entry(m_first);
    return e ? e->GetTableCellData(row + 1, col + 1, 0, decimals) : QString();
}

COLORREF CSwAxisIndex::GetCellColor(int row, int col) const
{
    // Same cell as in GetValueAsString, so a colour belongs to the text shown with it.
    if (m_viewType == 1) {
        const CZuTableData* e = Entry(row);
        return e ? e->GetTableCellColor(m_first + 1, col + 1, 0) : 0;
    }
    const CZuTableData* e = Entry(m_first);
    return e ? e->GetTableCellColor(row + 1, col + 1, 0) : 0;
}

QString CSwAxisIndex::GetGraphTitle() const
{
    return m_func ? m_func->GetName() : QString();
}

int CSwAxisIndex::GetTableDataType() const
{
    const CZuTableData* e = Entry(0);
    return e ? e->GetTableDataType() : -1;
}

CZuTableData* CSwAxisIndex::GetDisplayedEntry() const
{
    // In view type 1 the grid draws on many entries, so the first one is given to represent them.
    return Entry(m_viewType == 0 ? m_first : 0);
}

QString CSwAxisIndex::CellText(int row, int col, int decimals) const
{
    // The corner has to be tested first: the row 0 case would ask for subset -1. Past the headers
    // both indices drop by one, so grid cell (3, 2) is value (2, 1).
    if (row == 0 && col == 0)
        return GetGraphTitle();
    if (row == 0)
        return GetSubsetName(col - 1);
    if (col == 0)
        return Get2ndIndexAsString(row - 1);
    return GetValueAsString(row - 1, col - 1, decimals);
}

COLORREF CSwAxisIndex::CellColor(int row, int col) const
{
    return row > 0 && col > 0 ? GetCellColor(row - 1, col - 1) : 0;
}

// ---------------------------------------------------------------- paste

std::vector<QStringList> SplitPasteText(const QString& text)
{
    std::vector<QStringList> rows;
    // Dropping empty lines means that a row's index no longer tells its line in the text;
    // PasteTextIntoTable rebuilds that link with the same test.
    for (QStringList& pieces : typed_number::SplitPastedText(text)) {
        if (!typed_number::IsEmptyLine(pieces))
            rows.push_back(std::move(pieces));
    }
    return rows;
}

namespace {

// One value of a pasted table: its place and the number read.
struct PastedCell {
    // col is the subsystem, while row is the point in PasteRowsIntoSelector and the entry in
    // PasteRowsAcrossEntries.
    int row, col;
    double value;
};

// Reads the pieces of the rows that fall within the target's points and
// subsystems as the target shows its values: every piece a number or blank
// (0.0), or the refusal of the first that is neither; a piece that keeps
// its cell (the number the cell's copy writes) is passed over. Refused
// with NothingPasted when no piece falls within them.
CoreStatus ReadPastedCells(const CMultiVectorFunction& target, const std::vector<QStringList>& rows,
                           const PasteOrigin& origin, std::vector<PastedCell>& cells)
{
    // Counts the pieces that fall on a cell, including those that keep it, so pasting a table's
    // own unchanged copy succeeds instead of reporting NothingPasted.
    int landed = 0;
    for (int i = 0; i < static_cast<int>(rows.size()) && i < target.GetDataCount(); ++i) {
        const QStringList& row = rows[static_cast<size_t>(i)];
        for (int j = 0; j < target.GetSubsystemCount() && j < row.size(); ++j) {
            // Line and field are those of the original text, counted from 1: with one title field
            // removed, piece 0 is reported as field 2.
            const result_text::PastedValue v =
                target.ReadPastedCell(row[j], origin.LineOf(i), origin.fields + j + 1, i, j);
            if (v.kind == result_text::PastedValue::Refused)
                return v.refusal;
            ++landed;
            if (v.kind == result_text::PastedValue::Store)
                cells.push_back({i, j, v.stored});
        }
    }
    return landed > 0 ? CoreStatus() : result_text::NothingPasted();
}

} // namespace

CoreStatus PasteRowsIntoSelector(CZuRpmSelFunc* func, int entry, const std::vector<QStringList>& rows,
                                 const PasteOrigin& origin)
{
    if (!func || entry < 0 || entry >= func->GetRpmCount())
        return CoreStatus::Failed();
    // A missing entry ends here too, as dynamic_cast passes null on.
    auto* target = dynamic_cast<CMultiVectorFunction*>(func->GetRpmData(entry));
    if (!target)
        return CoreStatus::Failed();
    std::vector<PastedCell> cells;
    if (CoreStatus read = ReadPastedCells(*target, rows, origin, cells); !read.ok())
        return read;
    // Reached only when all pieces have been read, so the function is never left half pasted.
    for (const PastedCell& c : cells)
        target->DataValue(c.row, c.col) = c.value;
    return CoreStatus();
}

CoreStatus PasteRowsAcrossEntries(CZuRpmSelFunc* func, int point, const std::vector<QStringList>& rows,
                                  const PasteOrigin& origin)
{
    // The lambda uses func unchecked; the condition below tests func and the entry count before it
    // calls target(0).
    const auto target = [func, point](int entry) -> CMultiVectorFunction* {
        auto* f = dynamic_cast<CMultiVectorFunction*>(func->GetRpmData(entry));
        return f && point < f->GetDataCount() ? f : nullptr;
    };
    if (!func || point < 0 || func->GetRpmCount() < 1 || !target(0))
        return CoreStatus::Failed();
    // Row i goes to entry i, piece j to its subsystem j: the pieces read are
    // those of the entries that take them.
    std::vector<PastedCell> cells;
    int landed = 0;
    for (int i = 0; i < static_cast<int>(rows.size()) && i < func->GetRpmCount(); ++i) {
        const CMultiVectorFunction* f = target(i);
        // The row of an entry that cannot take it is used up, not moved to the next entry, and its
        // pieces are not read, so they cannot refuse the paste.
        if (!f)
            continue;
        const QStringList& row = rows[static_cast<size_t>(i)];
        for (int j = 0; j < f->GetSubsystemCount() && j < row.size(); ++j) {
            const result_text::PastedValue v =
                f->ReadPastedCell(row[j], origin.LineOf(i), origin.fields + j + 1, point, j);
            if (v.kind == result_text::PastedValue::Refused)
                return v.refusal;
            ++landed;
            if (v.kind == result_text::PastedValue::Store)
                cells.push_back({i, j, v.stored});
        }
    }
    if (landed == 0)
        return result_text::NothingPasted();
    // target cannot give null here, since cells holds only entries that passed the same test in
    // the loop above.
    for (const PastedCell& c : cells)
        target(c.row)->DataValue(point, c.col) = c.value;
    return CoreStatus();
}

CoreStatus PasteRowsIntoTable(const CSwAxisIndex& index, const std::vector<QStringList>& rows,
                              const PasteOrigin& origin)
{
    // The first-index selection is a band in view type 1 and an entry otherwise, hence the two
    // different parameters it is passed to.
    if (index.GetViewType() == 1)
        return PasteRowsAcrossEntries(index.GetRpmSelFunc(), index.GetCurSel1stIndex(), rows, origin);
    return PasteRowsIntoSelector(index.GetRpmSelFunc(), index.GetCurSel1stIndex(), rows, origin);
}

CoreStatus PasteTextIntoTable(const CSwAxisIndex& index, const QString& text)
{
    std::vector<QStringList> rows = SplitPasteText(text);
    // With no rows the call writes nothing; it is made for its status, which is a failure for an
    // unusable target and NothingPasted for a valid one.
    if (rows.empty())
        return PasteRowsIntoTable(index, rows);
    // The line in the text of each row: empty lines give no row, and a
    // refusal names the piece at its own line.
    std::vector<int> lineOfRow;
    {
        // Splits the text again with the filter of SplitPasteText so that lineOfRow runs parallel
        // to rows: a first line, an empty line and a third line give 1 and 3.
        int line = 0;
        for (const QStringList& pieces : typed_number::SplitPastedText(text)) {
            ++line;
            if (!typed_number::IsEmptyLine(pieces))
                lineOfRow.push_back(line);
        }
    }
    // The header line the table's own copy writes starts with the corner
    // title (the graph title); a spreadsheet's title lines hold words and
    // no number. After them every line starts with its row title (band or
    // entry) unless the block is one column.
    const QStringList ownStarts = {index.GetGraphTitle()};
    const int headers = typed_number::CountTitleLines(rows, ownStarts);
    // With nothing but title lines there is no row to paste, and rows.front() below the erase
    // would not exist.
    if (headers == static_cast<int>(rows.size()))
        return typed_number::RefusalOfTitleLine(rows.front(), lineOfRow.front());
    int skip = typed_number::HasIndexField(rows, headers, ownStarts) ? 1 : 0;
    // A one-column block under the title of a column of row titles ("RPM",
    // the corner) holds row titles, not levels.
    if (skip == 0 && headers > 0 && typed_number::HeadsRowTitles(rows[static_cast<std::size_t>(headers - 1)], ownStarts))
        skip = 1;
    // Both lists are cut by the same amount, since a row and its line number are matched by index.
    rows.erase(rows.begin(), rows.begin() + headers);
    lineOfRow.erase(lineOfRow.begin(), lineOfRow.begin() + headers);
    // Without row titles the rows fill the table from its first row down, in the order of the
    // text.
    if (skip == 0)
        return PasteRowsIntoTable(index, rows, {headers, skip, std::move(lineOfRow)});
    // A block of row titles without a level after them pastes nothing.
    if (std::none_of(rows.begin(), rows.end(), [](const QStringList& pieces) { return pieces.size() > 1; }))
        return result_text::NothingPasted();
    // A titled row lands on the row (band or entry) its title names, and is
    // refused when it names none; a row without a title on the row after
    // the one before it.
    const int rowCount = std::max(index.RowCount() - 1, 0);
    const auto rowTitle = [&index](int row) { return index.Get2ndIndexAsString(row); };
    std::vector<QStringList> placed;
    std::vector<int> lineOfPlaced;
    // Starts at -1 so that a first row with a blank title lands on row 0.
    int previous = -1;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        QStringList& pieces = rows[i];
        int at = previous + 1;
        // With an empty table there are no titles to compare, so rows just follow one another and
        // the paste functions decide the outcome.
        if (rowCount > 0 && !typed_number::IsBlankPiece(pieces.front())) {
            at = typed_number::RowOfTitle(pieces.front(), rowCount, rowTitle, previous + 1);
            // Returning here is still free of side effects, as rows are only being arranged and no
            // cell has been written.
            if (at < 0)
                return typed_number::RowTitleNamesNoRow(pieces, lineOfRow[i], rowTitle(0), rowTitle(rowCount - 1));
        }
        // With the title gone, piece 0 is the first subsystem; the skip of 1 passed on as the
        // field offset keeps reported field numbers right.
        pieces.removeFirst();
        previous = at;
        // Rows nobody names stay empty lists, which hold no pieces and so leave their cells alone.
        // Titles naming row 2, blank, then row 5 land on 2, 3 and 5; placed has 6 rows, with 0, 1
        // and 4 empty. Their line number 0 is never reported.
        if (at >= static_cast<int>(placed.size())) {
            placed.resize(static_cast<std::size_t>(at) + 1);
            lineOfPlaced.resize(static_cast<std::size_t>(at) + 1, 0);
        }
        // When two pasted rows land on the same table row, the later one replaces the earlier one
        // whole.
        placed[static_cast<std::size_t>(at)] = std::move(pieces);
        lineOfPlaced[static_cast<std::size_t>(at)] = lineOfRow[i];
    }
    return PasteRowsIntoTable(index, placed, {headers, skip, std::move(lineOfPlaced)});
}
