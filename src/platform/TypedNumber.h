#pragma once
// The one reading of a number a user types or pastes: into an edit field,
// an input box, a grid cell or a table. The whole text (blanks around it
// allowed) is a plain decimal number of the field's kind ("12abc", "0x10",
// "inf" and "nan" are no numbers, "1e3" and "5.0" no integers) within the
// field's range; otherwise it is refused with the message that says what
// the field takes, with the range where the number is one of its kind but
// lies outside it. The edit fields read through ddx::Read...
// (gui/ui/DataExchange.h), which say the refusal on the field; a grid or a
// paste of the core reads here and gives the refusal back as a status.
#include "platform/CoreStatus.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

// String ids of the refusals.
namespace TypedNumberIds {
constexpr unsigned NotANumber = 20954;
constexpr unsigned NotAnInteger = 21300;
constexpr unsigned IntegerOutOfRange = 21301; // "%s" lowest, "%s" highest
constexpr unsigned NumberOutOfRange = 21302;  // "%s" lowest, "%s" highest
constexpr unsigned NotAPastedNumber = 7841;   // line, field, the piece; the reason as the detail
constexpr unsigned PastedLevelBeyondRange = 7955; // line, field, the piece: its stored value is beyond a double
constexpr unsigned PastedOnSum = 7853;     // line, field, the piece: the cell shows a sum of bands (Overall)
constexpr unsigned PastedOnAverage = 7854; // line, field, the piece: the cell shows a moving average
constexpr unsigned NothingPasted = 7855;   // no piece of the text lands on a cell of the table
constexpr unsigned TableTakesNoPaste = 7790; // the table takes no paste at all
constexpr unsigned PastedRowTitleNamesNoRow = 8290; // line, the title; the table's first and last row titles
} // namespace TypedNumberIds

namespace typed_number {

// What a field holds: its kind of number and its range. An integer field
// takes at most its type's range; a real field without a range of its own
// takes every finite value of its type.
struct Field {
    enum Kind { Integer, Double, Float } kind = Integer;
    long long intMin = 0, intMax = 0;
    double realMin = 0.0, realMax = 0.0;
};

Field IntegerField(long long min, long long max);
Field DoubleField(double min, double max);
Field FloatField(float min, float max);
// Every finite double, every finite float.
Field AnyDouble();
Field AnyFloat();

// The number taken, as the field's type holds it (a float field's is the
// float nearest to the text, and its range is compared as floats: a typed
// 0.1 is the range's end 0.1f); or nothing, and the refusal (failed, with
// the message of TypedNumberIds).
struct [[nodiscard]] Reading {
    std::optional<double> value;
    CoreStatus refusal;
};
Reading Read(QStringView text, const Field& field);

// A piece of a text pasted into a table, at its line and field (counted
// from 1 in the pasted text), read as Read reads it; the refusal names the
// line, the field and the piece (TypedNumberIds::NotAPastedNumber, the
// piece as QuotedPiece gives it), with the reason as its detail. A paste
// that meets one changes nothing.
Reading ReadPasted(QStringView text, int line, int field, const Field& kind = AnyDouble());

// A piece as a message quotes it: whole up to kQuotedPieceLength
// characters, else its first kQuotedPieceLength characters and "...", so
// that a message about a megabyte-long piece stays a line.
inline constexpr qsizetype kQuotedPieceLength = 40;
QString QuotedPiece(QStringView piece);

// The lines of a text pasted into a table, each cut at its tabs into its
// pieces. The one rule of every paste: a byte-order mark at the start is
// no piece; "\r\n", "\n" and "\r" each end a line, and a line end at the
// very end starts no line; a tab at the end of a line ends the line (no
// empty piece after it); an empty line is one empty piece. Linear in the
// length of the text.
std::vector<QStringList> SplitPastedText(const QString& text);
// Whether a line of SplitPastedText is empty (one empty piece).
inline bool IsEmptyLine(const QStringList& pieces)
{
    return pieces.size() == 1 && pieces.front().isEmpty();
}

// The text a table shows and copies for a cell without a value.
inline constexpr char16_t kNoValueText[] = u"----";

// A piece of a text pasted into a table of values: blank (empty or blanks
// only, which a table stores as 0.0 in its place), the no-value text
// "----" (the table's own mark of a cell without a value, which stores
// nothing), a number (read as ReadPasted reads it) or refused.
struct PastedPiece {
    enum Kind { Number, Blank, NoValue, Refused } kind = Refused;
    double value = 0.0; // the number; 0.0 for a blank piece
    CoreStatus refusal;
};
// Whether a piece holds no number, by the title rules: empty, blanks only
// or "----".
bool IsBlankPiece(QStringView text);
// Whether a piece is the no-value text "----" (blanks around it allowed).
bool IsNoValuePiece(QStringView text);
PastedPiece ReadPastedPiece(QStringView text, int line, int field, const Field& kind = AnyDouble());

// The cell a pasted piece lands on, as its table shows it: the text its
// copy writes for it (kCopyValueFormat decimals; "----" for a cell without
// a value), and whether it shows a sum of bands (the Overall display) or a
// moving average rather than the one value it stands for.
struct PasteCell {
    QString copied;
    enum Shows { Value, Sum, Average } shows = Value;
};

// What a pasted piece does to its cell, read as the table shows it:
// - Keep: the cell stays as it is, to the last bit. A number that reads as
//   the cell's copy (the table's own copy pasted back), "----" wherever it
//   lands (the mark a table writes for a cell without a value: a copy taken
//   in another display, where a moving average has no full window, says
//   nothing of the value held), or an empty piece on a cell that shows
//   "----" (no value: a value of 0, a negative one, no full window of a
//   moving average).
// - Refused: a piece that is no number (ReadPasted), a
//   number whose stored value is beyond a double (toStored gives nothing),
//   or any other piece on a cell that shows a sum or an average, which a
//   paste cannot set (PastedOnSum, PastedOnAverage: they name the display
//   to paste in). Each refusal names the piece at its line and field,
//   from 1; a paste that meets one changes nothing.
// - Store: an empty piece stores 0.0; a number is turned into the value to
//   store by toStored (the inverse of the display at that cell).
struct PastedValue {
    enum Kind { Store, Keep, Refused } kind = Refused;
    double stored = 0.0;
    CoreStatus refusal;
};
template <class ToStored>
PastedValue ReadPastedValue(const QString& piece, int line, int field, const PasteCell& cell, ToStored toStored)
{
    PastedPiece read = ReadPastedPiece(piece, line, field);
    if (read.kind == PastedPiece::Refused)
        return {PastedValue::Refused, 0.0, std::move(read.refusal)};
    if (read.kind == PastedPiece::NoValue)
        return {PastedValue::Keep, 0.0, {}};
    if (read.kind == PastedPiece::Blank) {
        if (IsBlankPiece(cell.copied))
            return {PastedValue::Keep, 0.0, {}};
    } else {
        const Reading copied = Read(cell.copied, AnyDouble());
        if (copied.value && *copied.value == read.value)
            return {PastedValue::Keep, 0.0, {}};
    }
    if (cell.shows != PasteCell::Value) {
        const unsigned id = cell.shows == PasteCell::Sum ? TypedNumberIds::PastedOnSum : TypedNumberIds::PastedOnAverage;
        return {PastedValue::Refused, 0.0, CoreStatus::Failed(id, {line, field, QuotedPiece(piece)})};
    }
    if (read.kind == PastedPiece::Blank)
        return {PastedValue::Store, 0.0, {}};
    const std::optional<double> stored = toStored(read.value);
    if (!stored)
        return {PastedValue::Refused, 0.0,
                CoreStatus::Failed(TypedNumberIds::PastedLevelBeyondRange, {line, field, QuotedPiece(piece)})};
    return {PastedValue::Store, *stored, {}};
}

// The refusal of a paste none of whose pieces lands on a cell of the table
// (the target beyond its last row or column, or a text of empty lines).
inline CoreStatus NothingPasted()
{
    return CoreStatus::Failed(TypedNumberIds::NothingPasted);
}

// The refusal of a paste into a table that takes none, whatever the text.
inline CoreStatus TableTakesNoPaste()
{
    return CoreStatus::Failed(TypedNumberIds::TableTakesNoPaste);
}

// Whether a piece is a number or meant as one: after blanks it starts as a
// number does (a sign, then a digit or a point and a digit) and what
// follows the number's digits, point and exponent is nothing, blanks, or
// runs on without a blank: a number the reader refuses ("1e999",
// "1\u00a0000", "12abc"), never a title. A number, a blank and a word
// ("100 [Hz]") is a title.
bool StartsAsNumber(QStringView piece);
// Whether a line of a pasted table (its pieces) is a title line: it holds a
// piece that is a word (neither a number nor blank) and none that starts
// as a number. A line of numbers and blanks is data, and so is a line with
// a number among words, whose words then refuse the paste.
bool IsTitleLine(const QStringList& pieces);
// The number of leading title lines of a pasted table, given by the pieces
// of its lines: each leading line that is a title line, or that holds a
// word and starts with one of the texts the table's own copy starts its
// header lines with (ownStarts: a subsystem name, a corner title), which
// a title of numbers (a subsystem "12", orders "2" and "4.5") may follow.
int CountTitleLines(const std::vector<QStringList>& lines, const QStringList& ownStarts);
// Whether the data lines of a pasted table, after its title lines
// (titles of them), start with an index field (a row title) that is no
// value, as the tables' own copies with their headers and a spreadsheet's
// titled range with its row titles do. Told by the whole block, the same
// for every line whatever its last cell holds (a spreadsheet copies an
// empty last cell as a line's last tab, which ends the line): there is
// none without titles, nor in a one-column block (a column of values,
// title or not); there is one when a data line holds more pieces than the
// last title line, or when that line starts with a corner title (blank,
// a word, or one of the texts the table's own copy starts its header
// lines with: ownStarts). A last title line that starts with a number and
// a word ("31.5 Hz", "1000 [RPM]") titles the first column of values: the
// data lines under it start with their values.
bool HasIndexField(const std::vector<QStringList>& lines, int titles, const QStringList& ownStarts = {});
// The refusal of a paste that holds title lines only (nothing to paste):
// that of the first word of its first line (at that line number).
CoreStatus RefusalOfTitleLine(const QStringList& pieces, int line);

// The cells a paste into a table of values lands on: the cell its first
// value lands on (row and column from 0) and the end of the table (one past
// its last row and column). A piece beyond either end lands nowhere.
struct PasteArea {
    int firstRow = 0;
    int firstCol = 0;
    int rowEnd = 0;
    int colEnd = 0;
    // How the lines land. SkipEmpty: an empty line writes nothing and uses
    // up its row. The RPM table reads every line: EachLine reads its pieces
    // as they stand (an empty line's one piece is a blank); OnePiece reads
    // one piece of each line into the first column, the piece after the
    // index field, or an empty piece when the line holds none.
    enum Lines { SkipEmpty, EachLine, OnePiece } lines = SkipEmpty;
};
// The copy's text of the cell at a row and column (PasteCell), the value to
// store for a number read there (the inverse of the display at that cell;
// nothing when it is beyond a double), and the write of a value read.
using PastedCellText = std::function<PasteCell(int row, int col)>;
using StoredOfPasted = std::function<std::optional<double>(int row, int col, double shown)>;
using WritePastedCell = std::function<void(int row, int col, double value)>;

// What a table knows of the titles of a block pasted into it.
struct PasteTitles {
    // The texts the table's own copy starts its header lines with (a
    // subsystem name, the corner title): CountTitleLines, HasIndexField.
    QStringList ownStarts;
    // The titles of a column of row titles besides kRowTitleColumnTitles
    // (the table's own corner title): a one-column block under one of them
    // holds row titles, no level.
    QStringList indexTitles;
    // The title of each row of the table (row from 0, as PasteArea counts
    // them), as its copy writes it. Given, a line whose index field holds a
    // title lands on the row that title names (RowOfTitle); none names no
    // row, and the line lands on the row after the line before it.
    std::function<QString(int row)> rowTitle;
    // The check of the block's title lines (the first at line firstLine of
    // the text, from 1) against the display the table shows: a refusal when
    // they name another display, else ok.
    std::function<CoreStatus(const std::vector<QStringList>& titleLines, int firstLine)> checkTitles;
};
// The titles every table's copy gives a column of row titles: a column
// under one of them holds RPMs or bands, never levels.
inline const QStringList& RowTitleColumnTitles()
{
    static const QStringList titles = {QStringLiteral("RPM"), QStringLiteral("Freq. [Hz]")};
    return titles;
}
// The row of rowCount rows whose title (rowTitle) a pasted row title
// names, or -1: the same text (blanks around either passed over), or both
// numbers and the pasted one, taken to the digits the row's title shows,
// is the row's (a pasted "1000" names the row shown "1000.00"; "1050"
// names none of rows 1000 and 1500). Of rows with the same title, the
// first from row from on, else the first.
int RowOfTitle(QStringView title, int rowCount, const std::function<QString(int row)>& rowTitle, int from = 0);
// Whether a block's last title line is one title of a column of row
// titles (RowTitleColumnTitles, or one of titles): the one column under it
// holds row titles, no level.
bool HeadsRowTitles(const QStringList& titleLine, const QStringList& titles);
// The refusal of a pasted line (its pieces, its row title first) whose row
// title names no row of the table, by its line (from 1): a piece after the
// title that is no number first, else the title, with the titles of the
// table's first and last rows.
CoreStatus RowTitleNamesNoRow(const QStringList& pieces, int line, const QString& firstRow, const QString& lastRow);

// The one paste of a text into a table of values: the text cut by
// SplitPastedText, its leading empty lines passed over (a refusal still
// names each piece at its own line); its title lines (CountTitleLines,
// given titles.ownStarts) checked by titles.checkTitles and skipped, and
// the first field of every line after them when the block shows an index
// field (HasIndexField; or a one-column block under one of the titles of
// a column of row titles, RowTitleColumnTitles and titles.indexTitles);
// each piece read as its cell shows it (ReadPastedValue with cellText and
// toStored). A line whose index field holds a title lands on the row it
// names (titles.rowTitle; RowOfTitle), and is refused when it names none
// (RowTitleNamesNoRow). Every value is read before any is written: the
// first refusal (the display the title lines name, a piece that is no
// number, a level beyond a double, a piece that would change a sum or an
// average, a row title that names no row) is the answer and nothing is
// written; a text that is empty, holds no level after its index fields or
// lands on no cell is refused with NothingPasted; a text of titles only
// with the refusal of its first line (RefusalOfTitleLine). Otherwise each
// value to store is written through write, in the order of the text.
CoreStatus ReadPastedCells(const QString& text, const PasteTitles& titles, const PasteArea& area,
                           const PastedCellText& cellText, const StoredOfPasted& toStored,
                           const WritePastedCell& write);
// The same, the table's titles given by their ownStarts only (no row
// titles known: a block's lines land one row after the other).
inline CoreStatus ReadPastedCells(const QString& text, const QStringList& ownStarts, const PasteArea& area,
                                  const PastedCellText& cellText, const StoredOfPasted& toStored,
                                  const WritePastedCell& write)
{
    return ReadPastedCells(text, PasteTitles{ownStarts, {}, {}, {}}, area, cellText, toStored, write);
}

} // namespace typed_number
