// Reading pasted table text and the band centre text of copied tables.
#include "core/results/ResultText.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace result_text;

namespace {

TEST(ResultTextNumbers, ReadsTheLeadingNumberAsScanfDoes)
{
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {"1.5", true, 1.5},       {"  -2e3", true, -2000.0}, {"100 [Hz]", true, 100.0},
        {"3000.00", true, 3000.0}, {".5", true, 0.5},        {"7.", true, 7.0},
        {"1e", true, 1.0},        {"+4", true, 4.0},         {"RPM", false, 0.0},
        {"", false, 0.0},         {"----", false, 0.0},      {"-", false, 0.0},
        {".", false, 0.0},        {"word 1", false, 0.0},    {"1e400", true, INFINITY},
        {"1e-400", true, 0.0},
    };
    for (const Case& c : cases) {
        double v = -99.0;
        EXPECT_EQ(ScanNumber(QString::fromLatin1(c.text), v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    double v = 0;
    EXPECT_TRUE(ScanNumber(QStringLiteral("inf"), v));
    EXPECT_TRUE(std::isinf(v));
}

TEST(ResultTextLines, SplitsOnBothLineEndsWithoutATrailingEmptyLine)
{
    EXPECT_EQ(SplitLines(QStringLiteral("a\r\nb\nc\r\n")), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(SplitLines(QStringLiteral("a\r\n\r\nb")), (QStringList{"a", "", "b"}));
    EXPECT_TRUE(SplitLines(QString()).isEmpty());
    EXPECT_EQ(SplitLines(QStringLiteral("\r\nx")), (QStringList{"", "x"}));
}

TEST(ResultTextLines, FieldsAreCutTo255Characters)
{
    const QString longField(300, QLatin1Char('7'));
    const QStringList f = SplitFields(QStringLiteral("1\t") + longField);
    ASSERT_EQ(f.size(), 2);
    EXPECT_EQ(f[1].size(), 255);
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
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountHeaderLines(c.lines), c.headers) << c.lines.join(QLatin1Char('|')).toStdString();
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
