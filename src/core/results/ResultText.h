#pragma once
// Text rules shared by the result tables: reading numbers from pasted
// table text, splitting it into lines and fields, finding its header lines,
// and the band centre text of the power-contribution copy.
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTextStream>

namespace result_text {

// The number format (decimals) of value cells in copied table text: the
// most the number texts give, so that pasting a copy gives back the values
// (a display format of 0 or 2 decimals would round them away).
constexpr int kCopyValueFormat = 15;

// Longest field a pasted line is split into; longer fields are cut.
constexpr int kMaxFieldLength = 255;

// Reads a number at the start of the text as the C library's scanf does
// with "%f" / "%lf": leading white space is skipped, the longest prefix that
// forms a number is taken (sign, digits, point, exponent, "inf", "nan"),
// trailing text is ignored. False when no number starts the text.
bool ScanNumber(const QString& text, double& value);
inline bool IsNumber(const QString& text)
{
    double v;
    return ScanNumber(text, v);
}

// The lines of a pasted text; line ends are "\r\n" or "\n". A line end at
// the very end does not start another line.
QStringList SplitLines(const QString& text);
// The tab-separated fields of a line, each cut to kMaxFieldLength.
QStringList SplitFields(const QString& line);

// Whether a line is a header: one of its fields is not a number.
bool IsHeaderLine(const QString& line);

// The number of leading header lines of pasted table text. The first line
// is a header when one of its fields is not a number; after it, every
// further leading line whose first field is not a number is a header too
// (a copy with header writes a title line and a column-title line). A text
// whose first line is all numbers has none.
int CountHeaderLines(const QStringList& lines);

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
