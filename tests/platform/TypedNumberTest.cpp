// The one rule by which every paste cuts its text into lines and pieces,
// the pieces meant as numbers, and the quoting of a piece in a message.
#include "platform/TypedNumber.h"

#include <gtest/gtest.h>

#include <vector>

using namespace typed_number;

namespace {

// Line ends other than "\n" and "\r\n" joined lines into one piece; a
// byte-order mark stuck to the first piece; a line's last tab added an
// empty piece.
TEST(PastedText, OneRuleForLineEndsTabsAndAByteOrderMark)
{
    const struct {
        QString text;
        std::vector<QStringList> lines;
    } cases[] = {
        {QStringLiteral("1\t2\r\n3\t4\r\n"), {{"1", "2"}, {"3", "4"}}},
        {QStringLiteral("1\t2\n3\t4"), {{"1", "2"}, {"3", "4"}}},
        {QStringLiteral("1\t2\r3\t4\r"), {{"1", "2"}, {"3", "4"}}},
        {QStringLiteral("1\r\r2"), {{"1"}, {""}, {"2"}}},
        {QStringLiteral("1\n\r\n2"), {{"1"}, {""}, {"2"}}},
        {QStringLiteral("\uFEFFLevel\r\n21.5\r\n"), {{"Level"}, {"21.5"}}},
        {QStringLiteral("21.5\t\r\n22.5\t\r\n"), {{"21.5"}, {"22.5"}}},
        {QStringLiteral("1\t\t\n\t\n"), {{"1", ""}, {""}}},
        {QStringLiteral("\t6"), {{"", "6"}}},
        {QString(), {}},
        {QStringLiteral("\n"), {{""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(SplitPastedText(c.text), c.lines);
    }
    EXPECT_TRUE(IsEmptyLine(SplitPastedText(QStringLiteral("\t")).front()));
}

// "1e999" and a number with a no-break space were taken for titles and
// passed over with their line: a piece meant as a number is data.
TEST(PastedText, APieceMeantAsANumberIsNoTitle)
{
    for (const char* piece : {"1e999", "21\xc2\xa0" "500", "21.5\xc2\xa0", "12abc", "-.5x", "7", " 3 "})
        EXPECT_TRUE(StartsAsNumber(QString::fromUtf8(piece))) << piece;
    for (const char* piece : {"Level", "100 [Hz]", "2 order", "----", "", ".", "-", "x-44", "inf"})
        EXPECT_FALSE(StartsAsNumber(QString::fromUtf8(piece))) << piece;
    EXPECT_EQ(CountTitleLines({{"1e999"}, {"5"}}, {}), 0);
    EXPECT_EQ(CountTitleLines({{"Level"}, {"5"}}, {}), 1);
    // A one-column block has no index field, title or not.
    EXPECT_FALSE(HasIndexField({{"Level"}, {"21.5"}}, 1));
    EXPECT_TRUE(HasIndexField({{"RPM", "Level"}, {"1000", "21.5"}}, 1));
    EXPECT_FALSE(HasIndexField({{"1000", "21.5"}}, 0));
}

// A refused piece of a megabyte was quoted whole in its message.
TEST(PastedText, AMessageQuotesAPieceShort)
{
    EXPECT_EQ(QuotedPiece(QStringLiteral("abc")), QStringLiteral("abc"));
    const QString forty(40, QLatin1Char('7'));
    EXPECT_EQ(QuotedPiece(forty), forty);
    EXPECT_EQ(QuotedPiece(QString(1 << 20, QLatin1Char('7'))), forty + QStringLiteral("..."));
    const Reading read = ReadPasted(QString(1 << 20, QLatin1Char('x')), 3, 2);
    ASSERT_FALSE(read.value);
    EXPECT_EQ(read.refusal.args(), (std::vector<FmtArg>{3, 2, QString(40, QLatin1Char('x')) + QStringLiteral("...")}));
}

} // namespace
