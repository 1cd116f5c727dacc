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

#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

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
struct Reading {
    std::optional<double> value;
    CoreStatus refusal;
};
Reading Read(QStringView text, const Field& field);

// A piece of a text pasted into a table, at its line and field (counted
// from 1 in the pasted text), read as Read reads it; the refusal names the
// line, the field and the piece (TypedNumberIds::NotAPastedNumber), with
// the reason as its detail. A paste that meets one changes nothing.
Reading ReadPasted(QStringView text, int line, int field, const Field& kind = AnyDouble());

// The text a table shows and copies for a cell without a value.
inline constexpr char16_t kNoValueText[] = u"----";

// A piece of a text pasted into a table of values: blank (empty, blanks
// only, or the no-value text "----", which a table stores as 0.0 in its
// place), a number (read as ReadPasted reads it) or refused.
struct PastedPiece {
    enum Kind { Number, Blank, Refused } kind = Refused;
    double value = 0.0; // the number; 0.0 for a blank piece
    CoreStatus refusal;
};
bool IsBlankPiece(QStringView text);
PastedPiece ReadPastedPiece(QStringView text, int line, int field, const Field& kind = AnyDouble());

// Whether a line of a pasted table (its pieces) is a title line: it holds a
// piece that is a word (neither a number nor blank) and none that reads as
// a number. A line of numbers and blanks is data, and so is a line with a
// number among words, whose words then refuse the paste.
bool IsTitleLine(const QStringList& pieces);
// The number of leading title lines of a pasted table, given by the pieces
// of its lines: each leading line that is a title line, or that holds a
// word and starts with one of the texts the table's own copy starts its
// header lines with (ownStarts: a subsystem name, a corner title), which
// a title of numbers (a subsystem "12", orders "2" and "4.5") may follow.
int CountTitleLines(const std::vector<QStringList>& lines, const QStringList& ownStarts);
// The refusal of a paste that holds title lines only (nothing to paste):
// that of the first word of its first line (at that line number).
CoreStatus RefusalOfTitleLine(const QStringList& pieces, int line);

} // namespace typed_number

// String ids of the refusals.
namespace TypedNumberIds {
constexpr unsigned NotANumber = 20954;
constexpr unsigned NotAnInteger = 21300;
constexpr unsigned IntegerOutOfRange = 21301; // "%s" lowest, "%s" highest
constexpr unsigned NumberOutOfRange = 21302;  // "%s" lowest, "%s" highest
constexpr unsigned NotAPastedNumber = 7841;   // line, field, the piece; the reason as the detail
constexpr unsigned PastedLevelBeyondRange = 7955; // line, field, the piece: its stored value is beyond a double
} // namespace TypedNumberIds
