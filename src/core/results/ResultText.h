#pragma once
// Text rules shared by the result tables: reading pasted table text (its
// lines and pieces, its header lines, the value each piece gives its
// cell), the value cells a copy takes, and the band centre text of the
// power-contribution copy.
#include "platform/CoreStatus.h"
#include "platform/TypedNumber.h"

#include <QRect>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <optional>
#include <utility>
#include <vector>

class CMElement;

// String ids of a paste refused by the display its header names.
namespace PasteDisplayIds {
constexpr unsigned PastedOverall = 8291; // line, the title: copied in an Overall display the table does not show
constexpr unsigned PastedAverage = 8292; // line, the title: copied as a moving average the table does not show
constexpr unsigned PastedUnit = 8293;    // line, the title, the table's title, the title: copied in another unit
} // namespace PasteDisplayIds

namespace result_text {

// The number format (decimals) of value cells in copied table text: the
// most the number texts give, so that pasting a copy gives back the values
// (a display format of 0 or 2 decimals would round them away).
constexpr int kCopyValueFormat = 15;

// The lines of a pasted text, each cut into its pieces, by the one rule of
// every paste (typed_number::SplitPastedText: a byte-order mark is no
// piece, "\r\n", "\n" and "\r" end a line, a tab at a line's end ends it).
inline std::vector<QStringList> SplitPasted(const QString& text)
{
    return typed_number::SplitPastedText(text);
}
// The lines of a pasted text by the same rule, whole.
QStringList SplitLines(const QString& text);
// The tab-separated fields of a line, whole.
QStringList SplitFields(const QString& line);

// The number of leading header lines of pasted table text: the lines of
// the table's own copy header (a title line and a column-title line, which
// start with the texts ownStarts names: the subsystem name, the corner
// title) and the title lines of a spreadsheet, which hold a word and no
// piece that starts as a number (typed_number::CountTitleLines). The first
// line that holds a number, a blank piece only or a number among words is
// data, and so is every line after it: a word in it refuses the paste.
// After header lines the data lines start with an index field as the
// block shows it (typed_number::HasIndexField, given the same ownStarts).
int CountHeaderLines(const std::vector<QStringList>& lines, const QStringList& ownStarts = {});
int CountHeaderLines(const QStringList& lines, const QStringList& ownStarts = {});

// The value each pasted piece gives its cell: the one reader of a paste
// into a table (platform/TypedNumber.h, where the element tables below the
// results read with it too).
using typed_number::NothingPasted;
using typed_number::PasteCell;
using typed_number::PastedValue;
using typed_number::ReadPastedValue;

// The band centre as the power-contribution copy writes it: "%3.3f" with
// trailing zeros removed, and the point too when nothing follows it
// (31.500 gives "31.5", 1000.000 gives "1000", 100.050 gives "100.05").
QString BandCentreText(double frequency);

// What the column title of a copy says of a display that shows no single
// value per cell, so that a spreadsheet does not file it as the band or
// RPM it was taken at. Both are titles to a paste (a word leads, or a
// number and a blank: typed_number::IsTitleLine), so that such a copy
// pasted back in its display is read as the copy it is.
// The band sum of the Overall display, by the centres of the first and the
// last band summed: "Overall 31.5-400 [Hz]".
QString OverallTitle(double firstCentre, double lastCentre);
// The moving average, by the RPM it reaches on each side of a row: the
// half width in rows times the step of the RPM values the average runs
// over (RpmStep): ", average 500 [RPM]", added to the title of the band or
// RPM the column is taken at. Empty without an average; without a step
// (fewer than two RPM values) the half width in rows: ", average 5 rows".
QString AverageTitle(int halfWidth, double rpmStep);
// The quantity and unit the header of a copy names for its values, as the
// table shows them: "SPL [dB(A)]", "Energy [J]".
QString UnitTitle(const CMElement* element, BOOL dB, BOOL velocity, BOOL aWeighting);

// The display a copy's header names, as the table's own copy writes it:
// the quantity and unit (UnitTitle), the band sum of the Overall display
// (OverallTitle; empty without it) and the moving average (AverageTitle;
// empty without it). element is the table: the quantity and unit of its
// every display are known from it.
struct CopiedDisplay {
    const CMElement* element = nullptr;
    QString unit;
    QString overall;
    QString average;
};
// The title lines of a pasted block (the first at line firstLine of the
// text) against the display a table shows: a title that names another
// display is refused, naming the display to paste in: an Overall title
// other than the table's (PastedOverall), an average other than the
// table's (PastedAverage), the quantity and unit of another display of
// the table (PastedUnit). A block whose titles name no display, or the
// table's own, is read as the table shows it.
CoreStatus CheckPastedDisplay(const std::vector<QStringList>& titleLines, int firstLine, const CopiedDisplay& shown);
// The check as typed_number::PasteTitles::checkTitles takes it.
inline auto PastedDisplayCheck(CopiedDisplay shown)
{
    return [shown = std::move(shown)](const std::vector<QStringList>& titleLines, int firstLine) {
        return CheckPastedDisplay(titleLines, firstLine, shown);
    };
}

// The mean step of count RPM values, rpm(0) ... rpm(count - 1); 0 for
// fewer than two.
template <class Rpm>
double RpmStep(int count, Rpm rpm)
{
    return count >= 2 ? (rpm(count - 1) - rpm(0)) / (count - 1) : 0.0;
}

// The value cells a copy of a table takes: rows 1..rowCount-1 and columns
// 1..colCount-1 (row 0 and column 0 are the table's headers, which a copy
// writes once, with the header flag), narrowed to the selection when there
// is one. A selection that takes a header row or column (Select All, a
// column's header) takes the value cells next to it; its part outside the
// table is left out.
struct CopiedCells {
    int firstRow = 1;
    int lastRow = 0;
    int firstCol = 1;
    int lastCol = 0;
};
CopiedCells CopiedCellsOf(const QRect* selection, int rowCount, int colCount);

// Writes the rows firstRow..lastRow of a table as copied text: cells of the
// columns firstCol..lastCol tab-separated with full precision, each row
// led by its row title when header is set, "\r\n" line ends.
template <class Table>
void WriteCopiedRows(QTextStream& out, const Table& table, int curve, int firstRow, int lastRow, int firstCol,
                     int lastCol, bool header)
{
    for (int r = firstRow; r <= lastRow; ++r) {
        if (header)
            out << table.GetTableCellData(r, 0, curve, 2) << '\t';
        for (int c = firstCol; c <= lastCol; ++c) {
            if (c > firstCol)
                out << '\t';
            out << table.GetTableCellData(r, c, curve, kCopyValueFormat);
        }
        out << "\r\n";
    }
}

} // namespace result_text
