#pragma once
// Numbers read from texts: cells, fields of text files, edit texts, names
// and serials. One reading for the whole program, the same in every locale,
// the way the C library's atoi and atof read the start of a text:
// - blanks first are skipped (space, tab, line and page breaks);
// - an optional sign ("+" or "-"), then the digits; a real number may have
//   a point with digits on either side (".5", "5.") and an exponent ("e" or
//   "E", an optional sign, digits); an "e" without digits ends the number;
// - only plain decimal forms: no hexadecimal, "inf" or "nan" words;
// - an integer beyond the range of its type (int, or long long for the
//   wide readers) is clamped to it; a real number beyond the range of a
//   double is no number, one too small for it reads as 0;
// - what follows the number is ignored ("12abc" is 12), unless the rule of
//   the field says otherwise.
// A text without a number reads as nothing (the Read functions) or 0 (the
// Leading functions, as atoi and atof give).
#include <QString>
#include <QStringView>

#include <optional>
#include <string_view>

namespace number_text {

// What a field allows after its number.
enum class After {
    Anything, // "12abc" is 12: a cell, an edit text, a serial, a name
    Blanks,   // "12 " is 12, "12abc" is no number: a field that holds a number and nothing else
    Nothing,  // " 12" is 12, "12 " is no number: a right-aligned field of fixed width
};

struct Rule {
    After after = After::Anything;
};

// The reading of atoi and atof: the number at the start, the rest ignored.
inline constexpr Rule kLeading{};
// A field that is a number and nothing else, blanks around it allowed (the
// node numbers of a node table).
inline constexpr Rule kWholeField{After::Blanks};
// A field of fixed width with its number right-aligned: blanks before it,
// the last digit at the field's end (the record columns of a universal
// file).
inline constexpr Rule kFixedField{After::Nothing};

std::optional<int> ReadInt(QStringView text, Rule rule = kLeading);
std::optional<int> ReadInt(std::string_view text, Rule rule = kLeading);
// An integer wider than an int: an edit field's whole number, which its
// reader then holds against the field's own range (an unsigned field's
// 3000000000, a -5 that no unsigned field takes).
std::optional<long long> ReadLongLong(QStringView text, Rule rule = kLeading);
std::optional<long long> ReadLongLong(std::string_view text, Rule rule = kLeading);
std::optional<double> ReadDouble(QStringView text, Rule rule = kLeading);
std::optional<double> ReadDouble(std::string_view text, Rule rule = kLeading);

// atoi and atof: the leading number, 0 without one.
inline int LeadingInt(QStringView text) { return ReadInt(text).value_or(0); }
inline int LeadingInt(std::string_view text) { return ReadInt(text).value_or(0); }
inline double LeadingDouble(QStringView text) { return ReadDouble(text).value_or(0.0); }
inline double LeadingDouble(std::string_view text) { return ReadDouble(text).value_or(0.0); }

// The text a value is shown with, which a field's reading (kWholeField)
// gives back as the same value of its type: "%g" with six significant
// digits where that reads back as the value ("0.1", "1e+06"); else a whole
// number below 10^15 with all its digits ("1234567", "2147483520"); else
// the fewest significant digits that read back as the value. A value that
// is not finite is shown as "%g" shows it.
QString FloatText(float value);
QString DoubleText(double value);
// The text of a value of a single-precision grid held as a double (the RPM
// points of a range, the lines of a spectrum): FloatText where the value is
// a float, else DoubleText. Names and labels that a file or a copy carries
// are written with it or with DoubleText, never with "%g", which gives
// 1234567 and 1234568 the one text "1.23457e+06".
QString GridText(double value);

} // namespace number_text
