#include "platform/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <cstddef>
#include <string>

namespace number_text {
namespace {

constexpr bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The characters of a text as ASCII; any other character reads as 0, which
// is neither a blank, a sign, a digit nor a point.
struct Chars16 {
    QStringView text;
    std::size_t size() const { return static_cast<std::size_t>(text.size()); }
    char operator[](std::size_t i) const
    {
        const char16_t c = text[static_cast<qsizetype>(i)].unicode();
        return c < 128 ? static_cast<char>(c) : '\0';
    }
};

struct Chars8 {
    std::string_view text;
    std::size_t size() const { return text.size(); }
    char operator[](std::size_t i) const
    {
        const char c = text[i];
        return static_cast<unsigned char>(c) < 128 ? c : '\0';
    }
};

template <class Chars>
std::size_t SkipBlanks(const Chars& t, std::size_t i)
{
    while (i < t.size() && IsBlank(t[i]))
        ++i;
    return i;
}

// Whether what stands from i on is allowed after the number.
template <class Chars>
bool RestAllowed(const Chars& t, std::size_t i, Rule rule)
{
    switch (rule.after) {
    case After::Anything: return true;
    case After::Blanks: return SkipBlanks(t, i) == t.size();
    case After::Nothing: return i == t.size();
    }
    return false;
}

// The integer at the start of the text, clamped to the range of Int.
template <class Int, class Chars>
std::optional<Int> IntOf(const Chars& t, Rule rule)
{
    std::size_t i = SkipBlanks(t, 0);
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        negative = t[i] == '-';
        ++i;
    }
    if (i == t.size() || !IsDigit(t[i]))
        return std::nullopt;
    // The magnitude grows no further than one past the largest value, which
    // is the smallest value's magnitude; a digit that would take it further
    // is not multiplied in, so it cannot overflow.
    constexpr unsigned long long kBeyond = static_cast<unsigned long long>(std::numeric_limits<Int>::max()) + 1;
    unsigned long long magnitude = 0;
    for (; i < t.size() && IsDigit(t[i]); ++i) {
        const auto digit = static_cast<unsigned long long>(t[i] - '0');
        magnitude = magnitude > (kBeyond - digit) / 10 ? kBeyond : magnitude * 10 + digit;
    }
    if (!RestAllowed(t, i, rule))
        return std::nullopt;
    if (negative)
        return magnitude == kBeyond ? std::numeric_limits<Int>::min() : -static_cast<Int>(magnitude);
    return magnitude == kBeyond ? std::numeric_limits<Int>::max() : static_cast<Int>(magnitude);
}

template <class Chars>
std::optional<double> DoubleOf(const Chars& t, Rule rule)
{
    std::size_t i = SkipBlanks(t, 0);
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        negative = t[i] == '-';
        ++i;
    }
    // The digits of the number, with its point and exponent, for the
    // conversion; where the first digit other than 0 stands, as a power of
    // ten, to tell a number too large from one too small.
    std::string number;
    bool nonZero = false;
    long long firstPower = 0;
    std::size_t intDigits = 0;
    for (; i < t.size() && IsDigit(t[i]); ++i) {
        number += t[i];
        ++intDigits;
    }
    for (std::size_t k = 0; k < intDigits && !nonZero; ++k) {
        if (number[k] != '0') {
            nonZero = true;
            firstPower = static_cast<long long>(intDigits - k) - 1;
        }
    }
    std::size_t fracDigits = 0;
    if (i < t.size() && t[i] == '.') {
        number += '.';
        for (++i; i < t.size() && IsDigit(t[i]); ++i) {
            if (!nonZero && t[i] != '0') {
                nonZero = true;
                firstPower = -static_cast<long long>(fracDigits) - 1;
            }
            number += t[i];
            ++fracDigits;
        }
    }
    if (intDigits + fracDigits == 0)
        return std::nullopt;
    long long exponent = 0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        std::size_t j = i + 1;
        bool negativeExponent = false;
        if (j < t.size() && (t[j] == '+' || t[j] == '-')) {
            negativeExponent = t[j] == '-';
            ++j;
        }
        if (j < t.size() && IsDigit(t[j])) {
            number += 'e';
            if (negativeExponent)
                number += '-';
            for (; j < t.size() && IsDigit(t[j]); ++j) {
                number += t[j];
                exponent = std::min(exponent * 10 + (t[j] - '0'), 1000000000LL);
            }
            if (negativeExponent)
                exponent = -exponent;
            i = j;
        }
    }
    if (!RestAllowed(t, i, rule))
        return std::nullopt;
    double value = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        if (nonZero && firstPower + exponent > 0)
            return std::nullopt; // beyond the range of a double
        value = 0.0;
    } else if (result.ec != std::errc()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

// The shown text of a value of type T: see FloatText.
template <class T>
QString ShownText(T value)
{
    const double v = static_cast<double>(value);
    auto readsBack = [value](const QString& text) {
        const std::optional<double> read = ReadDouble(text, kWholeField);
        return read && static_cast<T>(*read) == value;
    };
    const QString usual = QString::number(v, 'g', 6);
    if (!std::isfinite(v) || readsBack(usual))
        return usual;
    if (std::trunc(v) == v && std::fabs(v) < 1e15)
        return QString::number(v, 'f', 0);
    // std::numeric_limits<T>::max_digits10 significant digits always read
    // back.
    for (int digits = 7; digits < std::numeric_limits<T>::max_digits10; ++digits) {
        const QString text = QString::number(v, 'g', digits);
        if (readsBack(text))
            return text;
    }
    return QString::number(v, 'g', std::numeric_limits<T>::max_digits10);
}

} // namespace

QString FloatText(float value) { return ShownText(value); }
QString DoubleText(double value) { return ShownText(value); }

QString GridText(double value)
{
    if (!(std::fabs(value) <= static_cast<double>(std::numeric_limits<float>::max())))
        return ShownText(value);
    const float single = static_cast<float>(value);
    return static_cast<double>(single) == value ? ShownText(single) : ShownText(value);
}

std::optional<int> ReadInt(QStringView text, Rule rule) { return IntOf<int>(Chars16{text}, rule); }
std::optional<int> ReadInt(std::string_view text, Rule rule) { return IntOf<int>(Chars8{text}, rule); }
std::optional<long long> ReadLongLong(QStringView text, Rule rule) { return IntOf<long long>(Chars16{text}, rule); }
std::optional<long long> ReadLongLong(std::string_view text, Rule rule) { return IntOf<long long>(Chars8{text}, rule); }
std::optional<double> ReadDouble(QStringView text, Rule rule) { return DoubleOf(Chars16{text}, rule); }
std::optional<double> ReadDouble(std::string_view text, Rule rule) { return DoubleOf(Chars8{text}, rule); }

} // namespace number_text
