// The one reading of numbers in texts: every edge of it in one table.
#include "core/common/NumberText.h"

#include <QString>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <optional>
#include <string>

namespace {

using number_text::kLeading;
using number_text::kWholeField;

struct Case {
    const char* text;
    std::optional<int> leadingInt;
    std::optional<double> leadingDouble;
    std::optional<int> wholeInt;
    std::optional<double> wholeDouble;
};

constexpr std::nullopt_t none = std::nullopt;

// Each row as atoi and atof of the C locale read the text (nothing where
// they find no digit), and as a field that must hold only the number.
const Case kCases[] = {
    // plain numbers, blanks before and after
    {"12", 12, 12.0, 12, 12.0},
    {"  7", 7, 7.0, 7, 7.0},
    {"\t\r\n 8 \t", 8, 8.0, 8, 8.0},
    {"00012", 12, 12.0, 12, 12.0},
    // signs
    {"-3", -3, -3.0, -3, -3.0},
    {"+4", 4, 4.0, 4, 4.0},
    {"- 4", none, none, none, none},
    {"+-4", none, none, none, none},
    {"-", none, none, none, none},
    // something after the number
    {"12abc", 12, 12.0, none, none},
    {"-40rpm", -40, -40.0, none, none},
    {"3000 rpm", 3000, 3000.0, none, none},
    {"1,5", 1, 1.0, none, none},
    {"101 b X-Eng-5", 101, 101.0, none, none},
    // no number at the start
    {"", none, none, none, none},
    {"   ", none, none, none, none},
    {"abc", none, none, none, none},
    {"x7", none, none, none, none},
    {"----", none, none, none, none},
    {"NONE", none, none, none, none},
    // points and exponents: an integer stops at them
    {"1500.7", 1500, 1500.7, none, 1500.7},
    {".5", none, 0.5, none, 0.5},
    {"5.", 5, 5.0, none, 5.0},
    {".", none, none, none, none},
    {"-.25", none, -0.25, none, -0.25},
    {"2e3", 2, 2000.0, none, 2000.0},
    {"2.5E-2", 2, 0.025, none, 0.025},
    {"3.000000000000000e-03", 3, 0.003, none, 0.003},
    {"1e", 1, 1.0, none, none},
    {"1e+", 1, 1.0, none, none},
    {"1e+x", 1, 1.0, none, none},
    // only decimal forms: a hexadecimal text is its leading 0, words are none
    {"0x1A", 0, 0.0, none, none},
    {"inf", none, none, none, none},
    {"-Infinity", none, none, none, none},
    {"nan", none, none, none, none},
    // beyond the ranges
    {"2147483647", INT_MAX, 2147483647.0, INT_MAX, 2147483647.0},
    {"99999999999", INT_MAX, 99999999999.0, INT_MAX, 99999999999.0},
    {"-99999999999", INT_MIN, -99999999999.0, INT_MIN, -99999999999.0},
    {"1e999", 1, none, none, none},
    {"-1e999", -1, none, none, none},
    {"1e-999", 1, 0.0, none, 0.0},
    {"0.000e999", 0, 0.0, none, 0.0},
    {"0.0001e-400", 0, 0.0, none, 0.0},
};

TEST(NumberText, ReadsEachTextAsTheTableSays)
{
    for (const Case& c : kCases) {
        const QString text = QString::fromLatin1(c.text);
        const std::string bytes(c.text);
        EXPECT_EQ(number_text::ReadInt(text, kLeading), c.leadingInt) << c.text;
        EXPECT_EQ(number_text::ReadInt(std::string_view(bytes), kLeading), c.leadingInt) << c.text;
        EXPECT_EQ(number_text::ReadInt(text, kWholeField), c.wholeInt) << c.text;
        EXPECT_EQ(number_text::ReadInt(std::string_view(bytes), kWholeField), c.wholeInt) << c.text;
        EXPECT_EQ(number_text::ReadDouble(text, kLeading), c.leadingDouble) << c.text;
        EXPECT_EQ(number_text::ReadDouble(std::string_view(bytes), kLeading), c.leadingDouble) << c.text;
        EXPECT_EQ(number_text::ReadDouble(text, kWholeField), c.wholeDouble) << c.text;
        EXPECT_EQ(number_text::ReadDouble(std::string_view(bytes), kWholeField), c.wholeDouble) << c.text;
        EXPECT_EQ(number_text::LeadingInt(text), c.leadingInt.value_or(0)) << c.text;
        EXPECT_EQ(number_text::LeadingDouble(text), c.leadingDouble.value_or(0.0)) << c.text;
    }
}

TEST(NumberText, AWideIntegerIsClampedToTheLongLongRange)
{
    // The limits are 2^63 - 1 and -2^63; a text beyond them is clamped as
    // an int's is to its range. A point or an exponent ends the integer,
    // so a whole field refuses them.
    const struct {
        const char* text;
        std::optional<long long> leading, whole;
    } cases[] = {
        {"3000000000", 3000000000LL, 3000000000LL},
        {" -4294967297 ", -4294967297LL, -4294967297LL},
        {"+2147483648", 2147483648LL, 2147483648LL},
        {"9223372036854775807", LLONG_MAX, LLONG_MAX},
        {"9223372036854775808", LLONG_MAX, LLONG_MAX},
        {"-9223372036854775808", LLONG_MIN, LLONG_MIN},
        {"-9223372036854775809", LLONG_MIN, LLONG_MIN},
        {"123456789012345678901234567890", LLONG_MAX, LLONG_MAX},
        {"-0", 0, 0},
        {"1e3", 1, none},
        {"5.0", 5, none},
        {"12abc", 12, none},
        {"0x10", 0, none},
        {"inf", none, none},
        {"", none, none},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(number_text::ReadLongLong(QString::fromLatin1(c.text), kLeading), c.leading) << c.text;
        EXPECT_EQ(number_text::ReadLongLong(std::string_view(c.text), kLeading), c.leading) << c.text;
        EXPECT_EQ(number_text::ReadLongLong(QString::fromLatin1(c.text), kWholeField), c.whole) << c.text;
        EXPECT_EQ(number_text::ReadLongLong(std::string_view(c.text), kWholeField), c.whole) << c.text;
    }
}

TEST(NumberText, AFixedFieldEndsWithItsLastDigit)
{
    // Right-aligned in its columns: blanks only before the number.
    const struct {
        const char* text;
        std::optional<int> value;
    } cases[] = {{"   12", 12}, {"12", 12},   {"  -7", -7},   {" +7", 7},     {"  12 ", none},
                 {"  1 2", none}, {"     ", none}, {"", none}, {"  1.0", none}, {"   -", none}};
    for (const auto& c : cases) {
        EXPECT_EQ(number_text::ReadInt(QString::fromLatin1(c.text), number_text::kFixedField), c.value) << c.text;
        EXPECT_EQ(number_text::ReadInt(std::string_view(c.text), number_text::kFixedField), c.value) << c.text;
    }
    EXPECT_EQ(number_text::ReadDouble(QStringLiteral("  2.5"), number_text::kFixedField), 2.5);
    EXPECT_EQ(number_text::ReadDouble(QStringLiteral("2.5 "), number_text::kFixedField), std::nullopt);
}

TEST(NumberText, RealNumbersAreTheNearestDouble)
{
    // 0.1 + 0.2 in text is not 0.3: each text converts to its own nearest
    // double, as a correctly rounded conversion gives.
    EXPECT_EQ(number_text::LeadingDouble(QStringLiteral("0.1")), 0.1);
    EXPECT_EQ(number_text::LeadingDouble(QStringLiteral("0.30000000000000004")), 0.1 + 0.2);
    EXPECT_EQ(number_text::LeadingDouble(QStringLiteral("1.7976931348623157e308")), 1.7976931348623157e308);
    EXPECT_EQ(number_text::LeadingDouble(QStringLiteral("4.9406564584124654e-324")), 4.9406564584124654e-324);
    EXPECT_TRUE(std::signbit(number_text::LeadingDouble(QStringLiteral("-0"))));
}

TEST(NumberText, OnlyAsciiDigitsAndBlanksCount)
{
    // Full-width digits and a no-break space are other characters.
    EXPECT_EQ(number_text::ReadInt(QStringView(u"\uFF11\uFF12")), std::nullopt);
    EXPECT_EQ(number_text::ReadInt(QStringView(u"\u00A012")), std::nullopt);
    EXPECT_EQ(number_text::ReadInt(QStringView(u"12\uFF13")), 12);
    EXPECT_EQ(number_text::ReadInt(QStringView(u"12\u00A0"), kWholeField), std::nullopt);
    // Bytes beyond ASCII in a byte text are other characters as well.
    EXPECT_EQ(number_text::ReadInt(std::string_view("\xA0" "5")), std::nullopt);
    EXPECT_EQ(number_text::ReadDouble(std::string_view("2.5\xB0")), 2.5);
}

} // namespace
