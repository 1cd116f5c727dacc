#pragma once
// The row operations of the plan editor that need no window: moving a block
// of rows, putting the rows of each subsystem back into local-point order,
// dropping dragged rows, parking rows in a holding plan, pasting channel
// data and rebuilding the channel-table layout from its edited rows.
#include "core/planning/ExpPlan.h"
#include "core/planning/PlanExport.h"
#include "platform/CoreStatus.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace PlanningIds {
constexpr UINT LayoutTitleHasComma = 6391; // a column title may not contain ","
constexpr UINT LayoutTypeUnknown = 7969;     // the row, the type text
constexpr UINT LayoutTitleHasControl = 7970; // the row
constexpr UINT LayoutTitleTooLong = 8167;    // the row, the longest title kept (twice)
// The column's title, the piece, its line in the pasted text, the longest
// text kept.
constexpr UINT PastedPlanTextTooLong = 8168;
// What a paste of channel data did.
constexpr UINT PlanDataPasted = 6268;            // every line of data was read
constexpr UINT PlanPasteNoData = 7791;           // no line of data after the header line
constexpr UINT PlanPasteStoppedAtEmpty = 7792;   // "%d %d": the last row filled, the first line not read
constexpr UINT PlanPasteNothingBeforeEmpty = 7793; // "%d": the empty line that ended the paste
constexpr UINT PlanPasteBeyondRows = 7794;       // "%d %d %d": the last row filled, the first line not read, the rows
constexpr UINT PlanPasteNoColumn = 7795;         // the layout has no column a paste fills
// "%d %s": a line of the pasted text and the titles of the columns it
// ends before.
constexpr UINT PastedPlanLineShort = 8230;
// What a paste into the plan map did (CExpPlanIO::ReadSensorMapText).
// "%d %s %s %d %d": the line, the sensor, the subsystem and their fields.
constexpr UINT PastedMapRowHalf = 8231;
constexpr UINT PastedMapRowsChanged = 8232;       // "%d %d": the rows given, the rows emptied
constexpr UINT PastedMapNoChange = 8233;          // every row reached holds what was pasted
constexpr UINT PastedMapNoData = 8234;            // no line reaches a sensor field
constexpr UINT PastedMapUnknownSensors = 8235;    // "%s": the sensors
constexpr UINT PastedMapUnknownSubsystems = 8236; // "%s": the subsystems
} // namespace PlanningIds

// The longest column title of the channel-table layout: what the stored
// layout text keeps of a title.
inline constexpr qsizetype kLongestLayoutTitle = 255;
// Whether the label of an edited layout row (counted from 1) is one a
// column title keeps: refused (LayoutTitleTooLong) when it is longer than
// kLongestLayoutTitle; never cut. Where a label is typed or pasted, and
// when the layout is taken.
CoreStatus CheckLayoutTitle(int row, const QString& title);

// Entries as a message lists them: separated by ", ", the first ten and
// then "...".
QString ListedFirst(const QStringList& entries);
// Names as a message lists them (ListedFirst), each quoted (QuotedPiece).
QString QuotedNames(const QStringList& names);

// The longest texts a plan row keeps of a paste: a sensor ID as the sensor
// list keeps it (kLongestSensorText), an input mode and a subsystem as a
// cell of the exported workbook keeps them (CExcelWrapper::kMaxCellText).
qsizetype LongestPlanText(int columnId);
// Whether every line the paste would take (PastePlanRows, the same lines
// and fields) reaches every column it fills, and every text it would store
// is one the plan keeps: refused for the first line that ends before such
// a column (PastedPlanLineShort, with the line and the titles of the
// columns it lacks: their cells would be emptied) or holds a text longer
// than kept (PastedPlanTextTooLong, with the column's title, the piece,
// its line and the longest text kept); done otherwise. A paste it refuses
// changes nothing.
CoreStatus CheckPastedPlanTexts(const CHALVExpPlan& plan, const QString& text, const std::vector<tagCHTABLECOL>& columns);

// Moves the rows first .. last (0-based, first <= last) one row up (step
// -1) or down (+1) as one block; false (nothing moved) when the block
// already touches that end of the plan.
bool MovePlanRows(CHALVExpPlan& plan, int first, int last, int step);

// Puts the used rows of each subsystem back into local-point order: every
// pair of used rows i < j of one subsystem whose local points stand in
// reverse order is exchanged. Gives whether any row moved.
bool SortPlanByLocalPoint(CHALVExpPlan& plan, const PlanRowContext& context);

// Exchanges the i-th of the rows with row target + i, in order; false
// (nothing moved) when the plan has too few rows after the target.
bool DropPlanRows(CHALVExpPlan& plan, const std::vector<int>& rows, int target);

// Moves each of the rows, in order, to the same row of the other plan when
// that row is free there: it takes sensor, subsystem, third text, input
// mode and value, and the row here is cleared. Gives the rows moved.
std::vector<int> MoveRowsToPlan(CHALVExpPlan& from, CHALVExpPlan& to, const std::vector<int>& rows);

// Pasted channel data: the first line is a header and is passed over; line
// k fills plan row k - 1 while there are plan rows and the lines are not
// empty. Its tab-separated fields after the row header are read at the
// places of the layout's columns of ids 2 (sensor), 6 (input mode) and 11
// (subsystem), those the layout has; a layout with none of them fills no
// row. A text CheckPastedPlanTexts refuses fills no row. Gives the rows
// filled. What the paste did is told in told, when given: every line of
// data read (PlanDataPasted), or the rows pasted and the first line of
// data not read, after an empty line or beyond the plan's rows, or that
// nothing was pasted and why (PlanningIds; failed for a refused text).
std::vector<int> PastePlanRows(CHALVExpPlan& plan, const QString& text, const std::vector<tagCHTABLECOL>& columns,
                               CoreStatus* told = nullptr);

// The text of a table on the clipboard: every cell followed by a tab, every
// line ended by "\r\n".
QString TableClipboardText(const std::vector<QStringList>& lines);

// The layout of edited (title, type name) rows, in their order: a row with
// an empty title is no column, and the rows after it stay; the id is the
// place of the type name in the list of type names, 0 (the first, "not
// used") for an empty type text. Refused, the columns untouched, for the
// first row (counted from 1) whose title holds "," (LayoutTitleHasComma),
// which the stored layout text cannot keep, or a control character
// (LayoutTitleHasControl), which the stored text would cut, or which is
// longer than a column title keeps (CheckLayoutTitle), or whose type text
// is none of the type names (LayoutTypeUnknown, with the text).
CoreStatus LayoutFromRows(const std::vector<std::pair<QString, QString>>& rows, const QStringList& typeNames,
                    std::vector<tagCHTABLECOL>& columns);
