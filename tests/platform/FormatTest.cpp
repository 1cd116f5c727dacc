// Checked printf-style formatting.
#include "platform/Format.h"

#include <gtest/gtest.h>

TEST(Format, Conversions)
{
    // The text is formatted while the table is being built, so each row holds a finished result
    // and the loop only compares.
    struct Case {
        QString got;
        const char* want;
    };
    // The argument's type need not match the conversion exactly: -1 under %u wraps to 2^32 - 1,
    // 2.9 under %d loses its fraction, and the integer 2 is accepted by %f. A star takes its width
    // from the list first, so {5, 42} prints 42 in five columns.
    const Case cases[] = {
        {Sprintf(QStringLiteral("%d"), {5}), "5"},
        {Sprintf(QStringLiteral("%5.2f|"), {3.14159}), " 3.14|"},
        {Sprintf(QStringLiteral("%s-%s"), {"a", "b"}), "a-b"},
        {Sprintf(QStringLiteral("%g Hz"), {5000.0}), "5000 Hz"},
        {Sprintf(QStringLiteral("%g"), {31.5}), "31.5"},
        {Sprintf(QStringLiteral("100%%")), "100%"},
        {Sprintf(QStringLiteral("%x %X %04x"), {255, 255, 10}), "ff FF 000a"},
        {Sprintf(QStringLiteral("%-4s|%4s|"), {"ab", "cd"}), "ab  |  cd|"},
        {Sprintf(QStringLiteral("%.3s"), {"abcdef"}), "abc"},
        {Sprintf(QStringLiteral("%ld %lu"), {7, 8}), "7 8"},
        {Sprintf(QStringLiteral("%*d"), {5, 42}), "   42"},
        {Sprintf(QStringLiteral("%02d%02d"), {3, 7}), "0307"},
        {Sprintf(QStringLiteral("%d.%d.%d build(%d)"), {2, 1, 1, 40}), "2.1.1 build(40)"},
        {Sprintf(QStringLiteral("%e"), {1.5}), "1.500000e+00"},
        {Sprintf(QStringLiteral("%u"), {-1}), "4294967295"},
        {Sprintf(QStringLiteral("%d"), {2.9}), "2"},
        {Sprintf(QStringLiteral("%f"), {2}), "2.000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, QString::fromUtf8(c.want));
}

TEST(Format, MismatchedOrMissingArgumentsNeverReadPastTheList)
{
    // A number is not turned into text for %s; the conversion yields nothing and the text around
    // it stays.
    EXPECT_EQ(Sprintf(QStringLiteral("[%s]"), {5}), QStringLiteral("[]"));
    EXPECT_EQ(Sprintf(QStringLiteral("%d and %d"), {1}), QStringLiteral("1 and "));
    // With no arguments each %s yields nothing, while %n is no supported conversion and is copied
    // as it stands.
    EXPECT_EQ(Sprintf(QStringLiteral("%s%s%s%n%s")), QStringLiteral("%n"));
    EXPECT_EQ(Sprintf(QStringLiteral("%d"), {"text"}), QString());
    EXPECT_EQ(Sprintf(QStringLiteral("ends with %")), QStringLiteral("ends with %"));
    // Huge widths are cut instead of producing huge texts.
    EXPECT_LE(Sprintf(QStringLiteral("%99999999d"), {1}).size(), 1000);
}
