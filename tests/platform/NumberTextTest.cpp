// The one reading of numbers in texts: every edge of it in one table.
#include "platform/NumberText.h"

#include <QString>
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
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

// ---------------------------------------------------------------- shown texts

TEST(NumberText, AValueIsShownWithTheDigitsThatReadBackAsIt)
{
    // The texts as printf's %g gives them with the precision named, worked
    // out by hand: six digits where they read back, all the digits of a
    // whole number, else the fewest that read back.
    const struct {
        float value;
        const char* text;
    } floats[] = {
        {0.1f, "0.1"},               // %.6g
        {1e6f, "1e+06"},             // %.6g
        {-2.5f, "-2.5"},             // %.6g
        {1234567.0f, "1234567"},     // %.6g gives 1.23457e+06, which is 1234570
        {16777215.0f, "16777215"},   // 2^24 - 1
        {2147483520.0f, "2147483520"}, // the largest float below 2^31
        {1.0197163f, "1.0197163"},   // 10 / 9.80665 as a float: %.8g
        {FLT_MAX, "3.4028235e+38"},  // %.8g; %.7g is 3.402823e+38, another float
    };
    for (const auto& c : floats)
        EXPECT_EQ(number_text::FloatText(c.value), QString::fromLatin1(c.text)) << c.text;
    const struct {
        double value;
        const char* text;
    } doubles[] = {
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1234567.0, "1234567"},
        {2147483647.0, "2147483647"},
        {1e300, "1e+300"},
        {DBL_MAX, "1.7976931348623157e+308"},
    };
    for (const auto& c : doubles)
        EXPECT_EQ(number_text::DoubleText(c.value), QString::fromLatin1(c.text)) << c.text;
}

// A value of a single-precision grid held as a double is shown with the
// digits that read back as the float it was; any other double with its own.
TEST(NumberText, AGridValueIsShownAsTheFloatItWas)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {1234567.0, "1234567"}, // %g gives 1.23457e+06 to this and the next
        {1234568.0, "1234568"},
        {static_cast<double>(1234.567f), "1234.567"}, // 1234.5670166015625
        {static_cast<double>(1000.1f), "1000.1"},     // 1000.0999755859375
        {2500.0, "2500"},
        {0.1, "0.1"},                                 // no float: the double's digits
        {1234.567, "1234.567"},
        {2.123456789, "2.123456789"},
        {1e300, "1e+300"},                            // beyond every float
        {-static_cast<double>(FLT_MAX) * 2.0, "-6.805646932770577e+38"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(number_text::GridText(c.value), QString::fromLatin1(c.text)) << c.text;
}

TEST(NumberText, EveryShownValueReadsBackAsItself)
{
    // Values of every exponent, from their bits: the shown text read as a
    // field reads it is the value again.
    std::mt19937 random(88);
    for (int i = 0; i < 20000; ++i) {
        const std::uint32_t bits = static_cast<std::uint32_t>(random());
        float f = 0.0f;
        std::memcpy(&f, &bits, sizeof f);
        if (!std::isfinite(f))
            continue;
        const std::optional<double> read = number_text::ReadDouble(number_text::FloatText(f), kWholeField);
        ASSERT_TRUE(read.has_value()) << number_text::FloatText(f).toStdString();
        ASSERT_EQ(static_cast<float>(*read), f) << number_text::FloatText(f).toStdString();
        const std::uint64_t wide = (static_cast<std::uint64_t>(random()) << 32) | random();
        double d = 0.0;
        std::memcpy(&d, &wide, sizeof d);
        if (!std::isfinite(d))
            continue;
        ASSERT_EQ(number_text::ReadDouble(number_text::DoubleText(d), kWholeField), d)
            << number_text::DoubleText(d).toStdString();
    }
}

} // namespace
