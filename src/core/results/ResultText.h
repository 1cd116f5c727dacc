#pragma once
// Text rules shared by the result tables: reading numbers from pasted
// table text, splitting it into lines and fields, finding its header lines,
// and the band centre text of the power-contribution copy.
#include "platform/CoreStatus.h"
#include "platform/TypedNumber.h"

#include <QRect>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <optional>
#include <utility>

namespace result_text {

// The number format (decimals) of value cells in copied table text: the
// most the number texts give, so that pasting a copy gives back the values
// (a display format of 0 or 2 decimals would round them away).
constexpr int kCopyValueFormat = 15;

// Reads a number at the start of the text as the C library's scanf does
// with "%f" / "%lf": leading white space is skipped, the longest prefix that
// forms a number is taken (sign, digits, point, exponent, "inf", "nan"),
// trailing text is ignored. False when no number starts the text.
bool ScanNumber(const QString& text, double& value);

// The lines of a pasted text; line ends are "\r\n" or "\n". A line end at
// the very end does not start another line.
QStringList SplitLines(const QString& text);
// The tab-separated fields of a line, whole.
QStringList SplitFields(const QString& line);

// The number of leading header lines of pasted table text: the lines of
// the table's own copy header (a title line and a column-title line, which
// start with the texts ownStarts names: the subsystem name, the corner
// title) and the title lines of a spreadsheet, which hold a word and no
// number (typed_number::CountTitleLines). The first line that holds a
// number, a blank piece only or a number among words is data, and so is
// every line after it: a word in it refuses the paste.
int CountHeaderLines(const QStringList& lines, const QStringList& ownStarts = {});

// Reads the value pieces of a pasted table as the table shows them:
// a blank piece (empty or "----") stores 0.0 in its place; a number is
// turned into the value to store by toStored (the inverse of the display
// at that cell), which gives nothing for a value beyond a double. The
// result is the value to store, or the refusal (the piece at its line and
// field, from 1).
struct PastedValue {
    std::optional<double> stored;
    CoreStatus refusal;
};
template <class ToStored>
PastedValue ReadPastedValue(const QString& piece, int line, int field, ToStored toStored)
{
    typed_number::PastedPiece read = typed_number::ReadPastedPiece(piece, line, field);
    if (read.kind == typed_number::PastedPiece::Refused)
        return {std::nullopt, std::move(read.refusal)};
    if (read.kind == typed_number::PastedPiece::Blank)
        return {0.0, {}};
    const std::optional<double> stored = toStored(read.value);
    if (!stored)
        return {std::nullopt, CoreStatus::Failed(TypedNumberIds::PastedLevelBeyondRange, {line, field, piece})};
    return {stored, {}};
}

// The band centre as the power-contribution copy writes it: "%3.3f" with
// trailing zeros removed, and the point too when nothing follows it
// (31.500 gives "31.5", 1000.000 gives "1000", 100.050 gives "100.05").
QString BandCentreText(double frequency);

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
