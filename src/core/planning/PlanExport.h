#pragma once
// The cells of a plan row in the channel table, shared by the plan editor
// and the workbook export, and the export of plans with the subsystem list
// into a workbook.
#include "core/planning/ExpPlan.h"
#include "platform/CoreStatus.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class CExcelWrapper;
class CSensorAssignment;
class CUFNodeMap;

namespace PlanningIds {
// "%s": the workbook; the sheet, the row, the column, the text's length and
// the longest text a cell holds.
constexpr UINT CellTextTooLong = 8250;
// "%s": the workbook; the sheet, the row and the column of a cell the sheet
// cannot hold.
constexpr UINT CellNotWritten = 8251;
} // namespace PlanningIds

// The cells an export writes into the current sheet of its workbook. A cell
// the workbook refuses (a text longer than a cell holds, a place beyond the
// sheet) is not written, and the first of them is kept, so that the export
// saves nothing and says which cell.
class CheckedCells {
public:
    explicit CheckedCells(CExcelWrapper& excel) : m_excel(excel) {}
    void Put(int row, int col, const QString& text);
    bool Refused() const { return m_refused; }
    // Done when every cell was written; else failed for the first cell
    // refused (CellTextTooLong or CellNotWritten, with the workbook's path).
    CoreStatus Status(const QString& path) const;

private:
    CExcelWrapper& m_excel;
    bool m_refused = false;
    QString m_sheet;
    int m_row = 0;
    int m_col = 0;
    qsizetype m_length = 0;
};

// What the row contents look up outside the plan.
struct PlanRowContext {
    const CSensorAssignment* assignment = nullptr;
    const CUFNodeMap* nodes = nullptr;
    BOOL reverseSensitivity = FALSE;
    // Structure (TRUE) or acoustic space; the display name of a subsystem;
    // the sensitivity of a sensor (0 when the database has none).
    std::function<bool(const QString&)> isStructure;
    std::function<QString(const QString&)> displayName;
    std::function<double(const QString&)> sensitivity;
};

// The local point of the row's sensor in its subsystem's entry of the
// sensor assignment; -1 when it is not there.
int PlanRowLocalPoint(const tagHALV_SENSORMAP& row, const PlanRowContext& context);

// The text of one cell of a plan row for a column id (0 to 12); empty for a
// row without sensor or subsystem.
QString PlanRowCell(const tagHALV_SENSORMAP& row, int columnId, const PlanRowContext& context);
// The cells of a row, one per layout column.
QStringList PlanRowCells(const tagHALV_SENSORMAP& row, const std::vector<tagCHTABLECOL>& columns,
                         const PlanRowContext& context);

// The longest name and the longest comment a plan keeps: what a cell of the
// exported workbook holds (CExcelWrapper::kMaxCellText).
inline constexpr qsizetype kLongestPlanNameOrComment = 32767;

// What a window shows of a stored text: the text itself, or, when it is
// longer than longest, its first longest - 1 characters and "\u2026"
// (longest characters in all). The stored text is never changed.
QString ShownText(const QString& text, qsizetype longest);

// A sheet name from a plan name: ":" "/" "\" "?" "*" "[" "]" removed and
// cut to 31 characters; an empty result becomes "Plan", and a name in use
// (compared without case) gets " 2", " 3", ... within the 31 characters.
QString PlanSheetName(const QString& planName, const QStringList& namesInUse);

class CExportExpPlanToExcel {
public:
    struct SubsystemRow {
        QString name;
        QString shortName;
        double massOrVolume = 0.0;
    };

    CExportExpPlanToExcel(const CHALVExpPlanList& plans, const PlanRowContext& context)
        : m_plans(plans), m_context(context)
    {
    }

    void SetPlans(const std::vector<int>& indices) { m_selected = indices; }
    void SetSubsystems(const std::vector<SubsystemRow>& rows) { m_subsystems = rows; }

    // A new workbook with the sheet "SS List" and one sheet per selected
    // plan, saved as .xlsx under the path; failed with why otherwise. A text
    // a workbook cell cannot hold fails it (CheckedCells) and nothing is
    // written.
    CoreStatus Export(const QString& path);

private:
    const CHALVExpPlanList& m_plans;
    PlanRowContext m_context;
    std::vector<int> m_selected;
    std::vector<SubsystemRow> m_subsystems;
};
