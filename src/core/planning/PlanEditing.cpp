/*
 * Edits experiment plans and their column layouts: moves, sorts and drops rows within a plan,
 * carries rows to another plan, and takes over pasted text. Rows inside one plan change places
 * only by swapping, so no row is lost. The paste checks its whole text first and writes
 * afterwards, and the layout builder likewise hands over its columns only when every row has
 * passed, so a refusal leaves the plan or layout as it was. Texts for messages and the clipboard
 * are built here too.
 */
#include "core/planning/PlanEditing.h"

#include "core/channels/SensorProperties.h"
#include "core/office/ExcelWrapper.h"
#include "core/planning/SensorAssignment.h"
#include "platform/TypedNumber.h"

#include <algorithm>

// Shifts the block first to last by one row and lets the neighbour it passes hop over to the other
// side. Returns false, with nothing moved, for a bad range, a step other than 1 or -1, or a block
// already at that edge.
bool MovePlanRows(CHALVExpPlan& plan, int first, int last, int step)
{
    if (first > last || first < 0 || last >= plan.GetRowCount() || (step != 1 && step != -1))
        return false;
    if (step > 0) {
        if (last + 1 >= plan.GetRowCount())
            return false;
        // Starts at the end facing the free neighbour. Rows 2 to 4 moved down swap 4 with 5, 3
        // with 4, then 2 with 3: old row 5 lands in row 2 and the block keeps its order in 3 to 5.
        // Ascending order would carry row 2 alone to row 5.
        for (int r = last; r >= first; --r)
            plan.SwapRows(r, r + 1);
    } else {
        if (first < 1)
            return false;
        for (int r = first; r <= last; ++r)
            plan.SwapRows(r, r - 1);
    }
    return true;
}

// An exchange sort that swaps only used rows of the same subsystem, so the rows a subsystem
// occupies stay its own. With points A3, B9, A1 in rows 0 to 2, rows 0 and 2 swap and B stays in
// the middle. The result tells whether any row moved.
bool SortPlanByLocalPoint(CHALVExpPlan& plan, const PlanRowContext& context)
{
    bool moved = false;
    const int n = plan.GetRowCount();
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            const tagHALV_SENSORMAP& a = plan.Rows()[static_cast<std::size_t>(i)];
            const tagHALV_SENSORMAP& b = plan.Rows()[static_cast<std::size_t>(j)];
            if (!plan.IsRowUsed(i) || !plan.IsRowUsed(j) || a.strSubsystem != b.strSubsystem)
                continue;
            if (PlanRowLocalPoint(a, context) > PlanRowLocalPoint(b, context)) {
                plan.SwapRows(i, j);
                moved = true;
            }
        }
    }
    return moved;
}

bool DropPlanRows(CHALVExpPlan& plan, const std::vector<int>& rows, int target)
{
    const int count = static_cast<int>(rows.size());
    // The run of target rows must fit completely, or nothing is dropped: in a plan of 8 rows, 3
    // rows dropped at row 6 would need row 8 and are refused.
    if (count == 0 || target < 0 || target + count - 1 >= plan.GetRowCount())
        return false;
    for (int i = 0; i < count; ++i)
        plan.SwapRows(rows[static_cast<std::size_t>(i)], target + i);
    return true;
}

// Each row keeps its index in the other plan. A row that cannot be read, lies beyond the other
// plan or meets an occupied row there stays where it is; the result lists just the rows moved, so
// a caller can tell which were left behind.
std::vector<int> MoveRowsToPlan(CHALVExpPlan& from, CHALVExpPlan& to, const std::vector<int>& rows)
{
    std::vector<int> moved;
    for (int r : rows) {
        tagHALV_SENSORMAP row;
        if (!from.GetRow(r, row) || r >= to.GetRowCount() || !to.IsRowFree(r))
            continue;
        to.SetRowSensor(r, row.strSensor);
        to.SetRowSubsystem(r, row.strSubsystem);
        to.SetRowThirdText(r, row.strThird);
        to.SetRowInputMode(r, row.strInputMode);
        to.SetRowValue(r, row.nValue);
        from.ClearRow(r);
        moved.push_back(r);
    }
    return moved;
}

namespace {
// The field of a paste that the first layout column of an id fills (fields
// count from the row header, so layout column c is field c + 1); -1 when
// the layout has no such column.
int PlanFieldOf(const std::vector<tagCHTABLECOL>& columns, int id)
{
    for (std::size_t c = 0; c < columns.size(); ++c)
        if (columns[c].nID == id)
            return static_cast<int>(c) + 1;
    return -1;
}
} // namespace

CoreStatus CheckLayoutTitle(int row, const QString& title)
{
    if (title.size() <= kLongestLayoutTitle)
        return {};
    const int longest = static_cast<int>(kLongestLayoutTitle);
    return CoreStatus::Failed(PlanningIds::LayoutTitleTooLong, {row, longest, longest});
}

// Ten entries are listed in full; from eleven on, the first ten are followed by "...", which keeps
// a message short.
QString ListedFirst(const QStringList& entries)
{
    constexpr qsizetype kEntriesListed = 10;
    QStringList listed = entries.mid(0, kEntriesListed);
    if (entries.size() > kEntriesListed)
        listed << QStringLiteral("...");
    return listed.join(QStringLiteral(", "));
}

// The names are quoted before the list is cut, so the "..." of a long list stays without quotes.
QString QuotedNames(const QStringList& names)
{
    QStringList quoted;
    for (const QString& name : names)
        quoted << QLatin1Char('"') + typed_number::QuotedPiece(name) + QLatin1Char('"');
    return ListedFirst(quoted);
}

qsizetype LongestPlanText(int columnId)
{
    return columnId == 2 ? kLongestSensorText : static_cast<qsizetype>(CExcelWrapper::kMaxCellText);
}

CoreStatus CheckPastedPlanTexts(const CHALVExpPlan& plan, const QString& text, const std::vector<tagCHTABLECOL>& columns)
{
    // The fields PastePlanRows stores: those of the first layout column of
    // ids 2, 6 and 11, on the lines it takes.
    std::vector<std::pair<int, const tagCHTABLECOL*>> stored;
    for (int id : {2, 6, 11})
        if (const int field = PlanFieldOf(columns, id); field > 0)
            stored.emplace_back(field, &columns[static_cast<std::size_t>(field) - 1]);
    // Sorted by field so that a refusal names the lacking columns in layout order, and the
    // leftmost of several overlong texts.
    std::sort(stored.begin(), stored.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const std::vector<QStringList> lines = typed_number::SplitPastedText(text);
    for (std::size_t k = 1; k < lines.size(); ++k) {
        if (static_cast<int>(k) - 1 >= plan.GetRowCount() || typed_number::IsEmptyLine(lines[k]))
            break;
        // A line that ends before a column the paste fills would empty
        // that column's cell of its row.
        QStringList lacked;
        for (const auto& [field, column] : stored)
            if (field >= lines[k].size())
                lacked << QLatin1Char('"') + column->strTitle + QLatin1Char('"');
        if (!lacked.isEmpty())
            return CoreStatus::Failed(PlanningIds::PastedPlanLineShort,
                                      {static_cast<int>(k) + 1, lacked.join(QStringLiteral(", "))});
        for (const auto& [field, column] : stored) {
            // In range, because a line too short for a stored field was refused above.
            const QString& piece = lines[k][field];
            const qsizetype longest = LongestPlanText(column->nID);
            if (piece.size() > longest)
                return CoreStatus::Failed(PlanningIds::PastedPlanTextTooLong,
                                          {column->strTitle, typed_number::QuotedPiece(piece), static_cast<int>(k) + 1,
                                           static_cast<int>(longest)});
        }
    }
    return {};
}

std::vector<int> PastePlanRows(CHALVExpPlan& plan, const QString& text, const std::vector<tagCHTABLECOL>& columns,
                               CoreStatus* told)
{
    const int sensorField = PlanFieldOf(columns, 2);
    const int modeField = PlanFieldOf(columns, 6);
    const int subsystemField = PlanFieldOf(columns, 11);

    std::vector<int> filled;
    const std::vector<QStringList> lines = typed_number::SplitPastedText(text);
    // The first line of data (from 1) not read, and why: an empty line
    // before it, or the plan's rows all filled.
    int unread = 0;
    int emptyLine = 0;
    const auto tell = [&] {
        if (!told)
            return;
        // Data left unread: a line after the stop that is not empty.
        const auto dataFrom = [&](std::size_t k) {
            for (; k < lines.size(); ++k)
                if (!typed_number::IsEmptyLine(lines[k]))
                    return static_cast<int>(k) + 1;
            return 0;
        };
        const int last = filled.empty() ? 0 : filled.back() + 1;
        const int firstUnread = unread > 0 ? dataFrom(static_cast<std::size_t>(unread) - 1) : 0;
        if (sensorField <= 0 && modeField <= 0 && subsystemField <= 0)
            *told = CoreStatus::Done(PlanningIds::PlanPasteNoColumn);
        else if (firstUnread == 0)
            *told = filled.empty() ? CoreStatus::Done(PlanningIds::PlanPasteNoData)
                                   : CoreStatus::Done(PlanningIds::PlanDataPasted);
        else if (emptyLine > 0)
            *told = filled.empty() ? CoreStatus::Done(PlanningIds::PlanPasteNothingBeforeEmpty, {emptyLine})
                                   : CoreStatus::Done(PlanningIds::PlanPasteStoppedAtEmpty, {last, firstUnread});
        else
            *told = CoreStatus::Done(PlanningIds::PlanPasteBeyondRows, {last, firstUnread, plan.GetRowCount()});
    };
    // A layout without a column the paste fills changes no row.
    if (sensorField <= 0 && modeField <= 0 && subsystemField <= 0) {
        tell();
        return filled;
    }
    // A line that would empty a cell it does not reach, or a text longer
    // than the plan keeps, refuses the whole paste.
    if (CoreStatus kept = CheckPastedPlanTexts(plan, text, columns); !kept.ok()) {
        if (told)
            *told = std::move(kept);
        return filled;
    }
    for (std::size_t k = 1; k < lines.size(); ++k) {
        const int row = static_cast<int>(k) - 1;
        if (row >= plan.GetRowCount() || typed_number::IsEmptyLine(lines[k])) {
            unread = static_cast<int>(k) + 1;
            // When the rows are full, emptyLine stays 0 even if this line is empty, so the message
            // speaks of the plan's end and not of the gap.
            if (row < plan.GetRowCount())
                emptyLine = unread;
            break;
        }
        // Every line taken reaches each column filled (checked above).
        const QStringList& fields = lines[k];
        if (sensorField > 0)
            plan.SetRowSensor(row, fields[sensorField]);
        if (modeField > 0)
            plan.SetRowInputMode(row, fields[modeField]);
        if (subsystemField > 0)
            plan.SetRowSubsystem(row, fields[subsystemField]);
        filled.push_back(row);
    }
    tell();
    return filled;
}

// Every cell, the last one included, is followed by a tab, and every line ends with CR LF: cells a
// and b give a, tab, b, tab, CR LF.
QString TableClipboardText(const std::vector<QStringList>& lines)
{
    QString text;
    for (const QStringList& line : lines) {
        for (const QString& cell : line)
            text += cell + QLatin1Char('\t');
        text += QStringLiteral("\r\n");
    }
    return text;
}

CoreStatus LayoutFromRows(const std::vector<std::pair<QString, QString>>& rows, const QStringList& typeNames,
                          std::vector<tagCHTABLECOL>& columns)
{
    // The Unicode line and paragraph separators have categories of their own, so testing for
    // control characters alone would let them through.
    const auto isControl = [](QChar c) {
        const QChar::Category category = c.category();
        return category == QChar::Other_Control || category == QChar::Separator_Line ||
               category == QChar::Separator_Paragraph;
    };
    std::vector<tagCHTABLECOL> result;
    int number = 0;
    for (const auto& [title, type] : rows) {
        // Counted before rows without a title are skipped, so the messages give the row's place in
        // the input and not among the columns kept.
        ++number;
        if (title.isEmpty())
            continue;
        if (!CHALVExpPlanList::IsValidTitle(title))
            return CoreStatus::Failed(PlanningIds::LayoutTitleHasComma);
        if (std::any_of(title.begin(), title.end(), isControl))
            return CoreStatus::Failed(PlanningIds::LayoutTitleHasControl, {number});
        if (const CoreStatus kept = CheckLayoutTitle(number, title); !kept.ok())
            return kept;
        // A column's id is the position of its type in typeNames, so the order of that list
        // matters. An empty type gives 0, an unknown one -1, which refuses the layout.
        const qsizetype id = type.isEmpty() ? 0 : typeNames.indexOf(type);
        if (id < 0)
            return CoreStatus::Failed(PlanningIds::LayoutTypeUnknown, {number, type});
        tagCHTABLECOL col;
        col.strTitle = title;
        col.nID = static_cast<int>(id);
        result.push_back(col);
    }
    columns = std::move(result);
    return {};
}
