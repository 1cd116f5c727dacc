// Reading pasted table text and the band centre text of copied tables.
#include "core/results/ResultText.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace result_text;

namespace {

TEST(ResultTextLines, SplitsOnBothLineEndsWithoutATrailingEmptyLine)
{
    EXPECT_EQ(SplitLines(QStringLiteral("a\r\nb\nc\r\n")), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(SplitLines(QStringLiteral("a\r\n\r\nb")), (QStringList{"a", "", "b"}));
    EXPECT_TRUE(SplitLines(QString()).isEmpty());
    EXPECT_EQ(SplitLines(QStringLiteral("\r\nx")), (QStringList{"", "x"}));
}

// A field was cut to 255 characters, and a long number read as another.
TEST(ResultTextLines, FieldsAreKeptWhole)
{
    const QString longField(300, QLatin1Char('7'));
    const QStringList f = SplitFields(QStringLiteral("1\t") + longField);
    ASSERT_EQ(f.size(), 2);
    EXPECT_EQ(f[1], longField);
}

TEST(ResultTextHeaders, CountsTheLeadingTitleLines)
{
    struct Case {
        QStringList lines;
        int headers;
    };
    const Case cases[] = {
        {{"1\t2", "3\t4"}, 0},
        {{"RPM\tValue", "1000\t2"}, 1},
        {{"Shell-F\t100 [Hz]", "RPM\tVelocity [m/s]", "1000.00\t2"}, 2},
        // a data line of missing values keeps its numeric index: it is data
        {{"Shell-F\t100 [Hz]", "RPM\tVelocity [m/s]", "1000.00\t----"}, 2},
        {{"Title", "Sub title", "More"}, 3},
        {{}, 0},
        // A spreadsheet's titles, a blank among them.
        {{"Freq\tSPL\t", "31.5\t18.86\t"}, 1},
        // A first line with a number is data, whatever else it holds: its
        // odd piece is not a header's, and refuses the paste.
        {{"1,5\t6", "7\t8"}, 0},
        {{"\t6", "7\t8"}, 0},
        {{"----\t6", "7\t8"}, 0},
        {{"\u0665\t6", "7\t8"}, 0}, // an Arabic-Indic five
        {{"\u200f\t6", "7\t8"}, 0}, // a right-to-left mark
        {{".\t6", "7\t8"}, 0},
        {{"-\t6", "7\t8"}, 0},
        {{"x-44\t6"}, 0},
        // Blanks only are data (values of 0.0).
        {{"\t", "7\t8"}, 0},
        {{"----\t----", "7\t8"}, 0},
        // A title line, then a line of numbers with one word: data.
        {{"Freq\tSPL", "word\t6", "7\t8"}, 1},
        // Title lines only.
        {{"abc"}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountHeaderLines(c.lines), c.headers) << c.lines.join(QLatin1Char('|')).toStdString();
}

// The table's own copy header is a header even where it holds numbers: a
// subsystem named "12", columns named "1" and "2".
TEST(ResultTextHeaders, TheTablesOwnCopyHeaderIsAHeaderWithNumbersInIt)
{
    const QStringList copy = {"12\tSPL [dB (ref=2E-5Pa)]", "RPM\t1\t2", "1000\t60\t61"};
    EXPECT_EQ(CountHeaderLines(copy, {"12", "RPM"}), 2);
    // Without the table's own starts the first line is data.
    EXPECT_EQ(CountHeaderLines(copy), 0);
    // A line of numbers that starts as the own header does is data.
    EXPECT_EQ(CountHeaderLines({"12\t60\t61"}, {"12", "RPM"}), 0);
}

TEST(ResultTextBandCentre, StripsTrailingZerosOnly)
{
    EXPECT_EQ(BandCentreText(31.5), QStringLiteral("31.5"));
    EXPECT_EQ(BandCentreText(1000.0), QStringLiteral("1000"));
    EXPECT_EQ(BandCentreText(100.05), QStringLiteral("100.05"));
    EXPECT_EQ(BandCentreText(2.0), QStringLiteral("2"));
    EXPECT_EQ(BandCentreText(12.345), QStringLiteral("12.345"));
    EXPECT_EQ(BandCentreText(10.5), QStringLiteral("10.5"));
}

} // namespace
