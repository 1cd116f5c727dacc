/*
 * Works out the text of a channel-table cell from a plan row and writes the selected plans, after
 * a list of subsystems, into a new Excel workbook. A cell's text depends on the row, the column id
 * and the lookups in PlanRowContext, which are tested for presence before use. PlanRowCells
 * gathers the texts in layout order and Export places them. Export sends its cell texts through
 * one CheckedCells, which remembers the first refusal across all sheets, so whether to save is
 * decided once, at the end. The sheet names in use are kept in a list that grows with each sheet
 * added.
 */
#include "core/planning/PlanExport.h"

#include "core/office/ExcelWrapper.h"
#include "core/planning/SensorAssignment.h"
#include "core/planning/UFNodeMap.h"
#include "platform/Format.h"
#include "platform/Resources.h"

#include <algorithm>

namespace {
// The texts this file shows.
constexpr UINT kExcelNotStarted = 7435; // "Failed to run MS-Excel."
constexpr UINT kWorkbookNotAdded = 7436; // "Failed to add new workbook."
} // namespace

// The header only forward-declares CExcelWrapper and so repeats the limit as a number; this stops
// the build if the two drift apart.
static_assert(kLongestPlanNameOrComment == CExcelWrapper::kMaxCellText);

QString ShownText(const QString& text, qsizetype longest)
{
    if (text.size() <= longest)
        return text;
    // One place is kept for the ellipsis: with longest 5, "abcdefg" gives kept 4, so "abcd" and
    // the ellipsis. If the fourth unit were the first half of a surrogate pair, kept would drop to
    // 3.
    qsizetype kept = std::max<qsizetype>(0, longest - 1);
    // A character of two code units is kept whole or left out.
    if (kept > 0 && text.at(kept - 1).isHighSurrogate())
        --kept;
    return text.left(kept) + QChar(0x2026);
}

void CheckedCells::Put(int row, int col, const QString& text)
{
    // The write comes first in the condition, so cells after a refusal are still tried; only
    // noting their place is skipped. The sheet name is taken at once because Export has moved on
    // to other sheets by the time Status is asked.
    if (m_excel.SetCellText(row, col, text) || m_refused)
        return;
    m_refused = true;
    m_sheet = m_excel.GetSheetName();
    m_row = row;
    m_col = col;
    m_length = text.size();
}

CoreStatus CheckedCells::Status(const QString& path) const
{
    if (!m_refused)
        return {};
    // The cause is worked out from the noted length: a text within the limit must have been
    // refused for some other reason than its size.
    if (m_length > CExcelWrapper::kMaxCellText)
        return CoreStatus::Failed(PlanningIds::CellTextTooLong,
                                  {path, m_sheet, m_row, m_col, static_cast<qint64>(m_length),
                                   static_cast<int>(CExcelWrapper::kMaxCellText)});
    return CoreStatus::Failed(PlanningIds::CellNotWritten, {path, m_sheet, m_row, m_col});
}

int PlanRowLocalPoint(const tagHALV_SENSORMAP& row, const PlanRowContext& c)
{
    if (!c.assignment)
        return -1;
    // An unknown subsystem gives index -1, which FindSensorLocalPoint answers with -1 in turn, so
    // the two calls chain without a check between them.
    return c.assignment->FindSensorLocalPoint(c.assignment->FindSubsystem(row.strSubsystem), row.strSensor);
}

QString PlanRowCell(const tagHALV_SENSORMAP& row, int columnId, const PlanRowContext& c)
{
    // This also keeps an empty sensor from matching an unfilled local point, which the assignment
    // holds as an empty string.
    if (row.strSensor.isEmpty() || row.strSubsystem.isEmpty())
        return QString();
    const bool structure = c.isStructure && c.isStructure(row.strSubsystem);
    const int lp = PlanRowLocalPoint(row, c);
    switch (columnId) {
    case 1: {
        if (!c.nodes)
            return QString();
        // The node goes in with the subsystem and the local point counted from 0; its number is
        // read back from the same object after the lookup.
        CUFNode node(row.strSubsystem, lp);
        if (!c.nodes->FindNode(node) || node.m_nNumber < 1)
            return QString();
        return Sprintf(QStringLiteral("%d"), {node.m_nNumber});
    }
    case 2:
        return row.strSensor;
    case 3:
        return structure ? QStringLiteral("Vibration") : QStringLiteral("Acoustic");
    case 4: {
        const QString shown = c.displayName ? c.displayName(row.strSubsystem) : row.strSubsystem;
        // Local points count from 0 inside and from 1 on display, so lp 4 is shown as "05". Column
        // 12 follows the same rule.
        return Sprintf(QStringLiteral("%s:%02d"), {shown, lp + 1});
    }
    case 6:
        return row.strInputMode.isEmpty() ? QStringLiteral("ICP") : row.strInputMode;
    case 7:
        return structure ? QStringLiteral("Acceleration") : QStringLiteral("Pressure");
    case 8:
        return QStringLiteral("mV");
    case 9: {
        const double s = c.sensitivity ? c.sensitivity(row.strSensor) : 0.0;
        // A sensitivity of 0 stands for none known and must not be divided by, so it falls through
        // to "%g". Reversed, 50 becomes 1 / 50 = 0.02 in exponent form. The units in column 10
        // depend on the same flag and must change along with this.
        if (c.reverseSensitivity && s > 0.0)
            return Sprintf(QStringLiteral("%10.2e"), {1.0 / s});
        return Sprintf(QStringLiteral("%g"), {s});
    }
    case 10:
        if (structure)
            return c.reverseSensitivity ? QStringLiteral("(m/s2)/mV") : QStringLiteral("mV/(m/s2)");
        return c.reverseSensitivity ? QStringLiteral("Pa/mV") : QStringLiteral("mV/Pa");
    case 11:
        return row.strSubsystem;
    case 12:
        return lp < 0 ? QString() : Sprintf(QStringLiteral("%02d"), {lp + 1});
    // Ids 0 and 5 end here too, so such a layout column keeps its title but has blank cells.
    default:
        return QString();
    }
}

QStringList PlanRowCells(const tagHALV_SENSORMAP& row, const std::vector<tagCHTABLECOL>& columns,
                         const PlanRowContext& context)
{
    QStringList cells;
    for (const tagCHTABLECOL& col : columns)
        cells << PlanRowCell(row, col.nID, context);
    return cells;
}

QString PlanSheetName(const QString& planName, const QStringList& namesInUse)
{
    QString base = CExcelWrapper::MakeSheetName(planName);
    // Excel accepts no sheet name that begins or ends with an apostrophe. Stripping may leave
    // nothing, so the test for an empty name has to follow it.
    while (base.startsWith(QLatin1Char('\'')))
        base.remove(0, 1);
    while (base.endsWith(QLatin1Char('\'')))
        base.chop(1);
    if (base.isEmpty())
        base = QStringLiteral("Plan");
    auto used = [&](const QString& name) {
        for (const QString& n : namesInUse)
            if (n.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    if (!used(base))
        return base;
    for (int k = 2;; ++k) {
        const QString suffix = Sprintf(QStringLiteral(" %d"), {k});
        // The base is cut to make room for the suffix: " 2" leaves 29 characters of it, " 10"
        // leaves 28. Each k gives a different name, so the search ends once the finite list has no
        // match.
        const QString candidate = base.left(31 - suffix.size()) + suffix;
        if (!used(candidate))
            return candidate;
    }
}

CoreStatus CExportExpPlanToExcel::Export(const QString& path)
{
    CExcelWrapper excel;
    if (!excel.Create(TRUE))
        return CoreStatus::Failed(kExcelNotStarted);
    if (!excel.Open())
        return CoreStatus::Failed(kWorkbookNotAdded);
    CheckedCells cells(excel);
    QStringList names;
    // The sheets a new workbook starts with also occupy names, so they are collected before any
    // plan sheet is named.
    for (int i = 0; i < excel.GetSheetCount(); ++i) {
        excel.ActivateSheetByIndex(i);
        names << excel.GetSheetName();
    }

    // The subsystem list.
    excel.AddSheet(QStringLiteral("SS List"), excel.GetSheetCount());
    names << QStringLiteral("SS List");
    cells.Put(2, 3, QStringLiteral("Subystem List"));
    cells.Put(4, 2, QStringLiteral("No."));
    cells.Put(4, 3, QStringLiteral("Subsystem"));
    cells.Put(4, 4, QStringLiteral("Short Name"));
    cells.Put(4, 5, QStringLiteral("Mass[Kg]/Volume[m3]"));
    excel.SetInteriorColor(4, 2, 4, 5, 40);
    excel.SetFontBold(4, 2, 4, 5, TRUE);
    int row = 5;
    for (std::size_t i = 0; i < m_subsystems.size(); ++i, ++row) {
        cells.Put(row, 2, Sprintf(QStringLiteral("%d"), {static_cast<int>(i) + 1}));
        cells.Put(row, 3, m_subsystems[i].name);
        cells.Put(row, 4, m_subsystems[i].shortName);
        cells.Put(row, 5, Sprintf(QStringLiteral("%g"), {m_subsystems[i].massOrVolume}));
    }
    // After the loop, row is one past the last subsystem. With no subsystems it is still 5, and
    // the frame closes around the header row 4 alone.
    for (int edge : {CExcelWrapper::kEdgeLeft, CExcelWrapper::kEdgeTop, CExcelWrapper::kEdgeBottom,
                     CExcelWrapper::kEdgeRight, CExcelWrapper::kInsideVertical, CExcelWrapper::kInsideHorizontal})
        excel.SetBorder(4, 2, row - 1, 5, edge, 1, 2, -1);
    excel.AutoFitColumns(2, 5);

    // One sheet per plan.
    const std::vector<tagCHTABLECOL>& columns = m_plans.Columns();
    // Column 2 holds the channel number and the layout starts at column 3, so five layout columns
    // end at column 7.
    const int lastColumn = 2 + static_cast<int>(columns.size());
    for (int index : m_selected) {
        const CHALVExpPlan* plan = m_plans.GetPlan(index);
        if (!plan)
            continue;
        const QString sheet = PlanSheetName(plan->GetName(), names);
        if (!excel.AddSheet(sheet, excel.GetSheetCount()))
            continue;
        // Recording the name here makes a second selected plan of the same name get the suffix "
        // 2".
        names << sheet;
        cells.Put(2, 3, plan->GetName());
        cells.Put(2, 4, plan->GetComment());
        cells.Put(4, 2, QStringLiteral("CH."));
        excel.SetInteriorColor(4, 2, 4, 2, 15);
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const int col = 3 + static_cast<int>(c);
            const int id = columns[c].nID;
            cells.Put(4, col, columns[c].strTitle);
            excel.SetInteriorColor(4, col, 4, col, id == 1 ? 45 : (id == 11 || id == 12) ? 15 : 35);
        }
        excel.SetFontBold(4, 2, 4, lastColumn, TRUE);
        excel.SetBorder(4, 2, 4, lastColumn, CExcelWrapper::kEdgeTop, 1, 2, -1);
        excel.SetBorder(4, 2, 4, lastColumn, CExcelWrapper::kEdgeBottom, 1, 2, -1);
        const std::vector<tagHALV_SENSORMAP>& rows = plan->Rows();
        const int last = 4 + static_cast<int>(rows.size());
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const int line = 5 + static_cast<int>(r);
            cells.Put(line, 2, Sprintf(QStringLiteral("%d"), {rows[r].nRow + 1}));
            const QStringList texts = PlanRowCells(rows[r], columns, m_context);
            for (qsizetype c = 0; c < texts.size(); ++c)
                cells.Put(line, 3 + static_cast<int>(c), texts[c]);
        }
        // A plan without rows gives last = 4; the ranges below would then run backwards from row 5
        // to row 4.
        if (last >= 5) {
            excel.SetInteriorColor(5, 2, last, 2, 15);
            for (std::size_t c = 0; c < columns.size(); ++c) {
                const int col = 3 + static_cast<int>(c);
                const int id = columns[c].nID;
                excel.SetInteriorColor(5, col, last, col, id == 1 ? 45 : (id == 11 || id == 12) ? 15 : 2);
            }
            excel.SetBorder(4, 2, last, lastColumn, CExcelWrapper::kEdgeLeft, 1, 2, -1);
            excel.SetBorder(4, 2, last, lastColumn, CExcelWrapper::kInsideVertical, 1, 2, -1);
            excel.SetBorder(last, 2, last, lastColumn, CExcelWrapper::kEdgeBottom, 1, 2, -1);
        }
        excel.AutoFitColumns(2, lastColumn);
    }
    // This must stay ahead of SaveAs: a workbook lacking a refused cell is never saved.
    if (cells.Refused())
        return cells.Status(path);
    if (!excel.SaveAs(path, CExcelWrapper::kFormatWorkbookNormal))
        return CoreStatus::Failed(PlanningIds::WorkbookNotWritten, {path}).WithDetail(excel.GetLastReason());
    return {};
}
