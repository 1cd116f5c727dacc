// The one rule by which every paste cuts its text into lines and pieces,
// the pieces meant as numbers, and the quoting of a piece in a message.
#include "platform/TypedNumber.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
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

// A first data line whose last cell was empty (a spreadsheet ends it with
// a tab) made the block's row titles levels; band titles over data without
// row titles made the first level a row title. The row title is told by
// the whole block, the same for every line.
TEST(PastedText, ARowTitleIsToldTheSameOnEveryLine)
{
    const struct {
        const char* text;
        bool index;
    } cases[] = {
        {"RPM\tLevel\n1000\t\n1500\t65\n2000\t66\n", true},
        {"RPM\t31.5 Hz\t40 Hz\n1000\t\n1500\t65\t66\n", true},
        {"\t31.5 Hz\t40 Hz\n1000\t65\t66\n", true},
        {"31.5 Hz\t40 Hz\n65.2\t63.1\n", false},
        {"31.5 Hz\t40 Hz\n65.2\t\n", false},
        {"1000 [RPM]\t1500 [RPM]\n65.2\t63.1\n", false},
        {"31.5 Hz\t40 Hz\n1000\t65.2\t63.1\n", true},
        {"Level\n1000\t\n65\n", false},
        {"Level\n21.5\n22.5\n", false},
        {"Level\n1000\t21.5\n", true},
        {"1000\t21.5\n", false},
        {"Cabin\t1000 [RPM]\nFreq. [Hz]\tLevel [dB]\n31.5\t\n40\t65\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<QStringList> lines = SplitPastedText(QString::fromUtf8(c.text));
        EXPECT_EQ(HasIndexField(lines, CountTitleLines(lines, {}), {}), c.index);
    }
    // The table's own corner title stands over the row titles though it
    // is a number (a matrix's band).
    const std::vector<QStringList> own = {{"31.5", "A", "B"}, {"A", "1", "2"}};
    EXPECT_TRUE(HasIndexField(own, CountTitleLines(own, {"31.5"}), {"31.5"}));
}

// A copy of a display pasted where the cells show other values wrote 0
// over a value wherever it held "----": the table's own mark of a cell
// without a value stores nothing, on any cell; an empty piece stores 0.0
// on a cell that shows a value.
TEST(PastedText, NoValueKeepsTheCellAndAnEmptyPieceStoresZero)
{
    const auto same = [](double shown) { return std::optional<double>(shown); };
    using P = PasteCell;
    using V = PastedValue;
    const struct {
        const char* piece;
        const char* copied;
        P::Shows shows;
        V::Kind kind;
        double stored;
        unsigned refusal;
    } cases[] = {
        {"----", "12.5", P::Value, V::Keep, 0.0, 0},
        {" ---- ", "12.5", P::Value, V::Keep, 0.0, 0},
        {"----", "55", P::Sum, V::Keep, 0.0, 0},
        {"----", "55", P::Average, V::Keep, 0.0, 0},
        {"----", "----", P::Average, V::Keep, 0.0, 0},
        {"", "12.5", P::Value, V::Store, 0.0, 0},
        {" ", "----", P::Value, V::Keep, 0.0, 0},
        {"", "----", P::Average, V::Keep, 0.0, 0},
        {"", "55", P::Average, V::Refused, 0.0, TypedNumberIds::PastedOnAverage},
        {"12.5", "12.5", P::Value, V::Keep, 0.0, 0},
        {"13", "12.5", P::Value, V::Store, 13.0, 0},
        {"13", "55", P::Sum, V::Refused, 0.0, TypedNumberIds::PastedOnSum},
        {"---", "12.5", P::Value, V::Refused, 0.0, TypedNumberIds::NotAPastedNumber},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.piece) + " on " + c.copied);
        const V v = ReadPastedValue(QString::fromLatin1(c.piece), 2, 3, P{QString::fromLatin1(c.copied), c.shows}, same);
        EXPECT_EQ(v.kind, c.kind);
        EXPECT_EQ(v.stored, c.stored);
        EXPECT_EQ(v.refusal.id(), c.refusal);
    }
}

// A pasted row title names the row its table shows with that text, or
// with that number to the digits it shows; of rows of one title the first
// from the row asked; a title naming no row gives -1.
TEST(PastedText, ARowTitleNamesTheRowShownSo)
{
    const QStringList rows = {QStringLiteral("1000.00"), QStringLiteral("1500.00"), QStringLiteral("31.5"),
                              QStringLiteral("Plate"), QStringLiteral("1500.00"), QStringLiteral("1050")};
    const auto title = [&rows](int row) { return rows.at(row); };
    const struct {
        const char* pasted;
        int from;
        int row;
    } cases[] = {
        {"1000", 0, 0},     {" 1000.004 ", 0, 0}, {"1000.006", 0, -1}, {"1050", 0, 5}, {"1049.6", 0, 5},
        {"1049.4", 0, -1},  {"1500", 0, 1},       {"1500", 2, 4},      {"1500", 5, 1}, {"31.5", 0, 2},
        {"31.54", 0, 2},    {"31.56", 0, -1},     {"Plate", 0, 3},     {"plate", 0, -1}, {"Cavity", 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pasted);
        EXPECT_EQ(RowOfTitle(QString::fromLatin1(c.pasted), static_cast<int>(rows.size()), title, c.from), c.row);
    }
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

// The one paste of a block into a table of values: where the pieces land,
// what an empty line does, titles and index fields skipped, and a refusal
// or a paste that lands nowhere writing nothing.
TEST(PastedText, ABlockLandsOnItsCellsOrWritesNothing)
{
    using A = PasteArea;
    const double n = 9.0; // the value every cell of the 3 x 3 table holds before
    const struct {
        const char* text;
        A area;
        std::vector<double> after; // row by row
        unsigned refusal;
    } cases[] = {
        {"1\t2\n3\t4", {0, 0, 3, 3}, {1, 2, n, 3, 4, n, n, n, n}, 0},
        {"1\t2\t3\t4", {1, 1, 3, 3}, {n, n, n, n, 1, 2, n, n, n}, 0},
        {"1\n\n3", {0, 0, 3, 3}, {1, n, n, n, n, n, 3, n, n}, 0},
        {"1\n\n3", {0, 0, 3, 3, A::EachLine}, {1, n, n, 0, n, n, 3, n, n}, 0},
        {"----\t7\n\t9", {0, 0, 3, 3}, {n, 7, n, 0, n, n, n, n, n}, 0},
        {"Corner\tA\tB\nr1\t5\t6", {0, 0, 3, 3}, {5, 6, n, n, n, n, n, n, n}, 0},
        {"Corner\tA\n1\t5\n2", {0, 1, 3, 2, A::OnePiece}, {n, 5, n, n, 0, n, n, n, n}, 0},
        {"1\t2\nx", {0, 0, 3, 3}, {n, n, n, n, n, n, n, n, n}, TypedNumberIds::NotAPastedNumber},
        {"1", {3, 0, 3, 3}, {n, n, n, n, n, n, n, n, n}, TypedNumberIds::NothingPasted},
        {"\n1", {0, 0, 3, 3}, {1, n, n, n, n, n, n, n, n}, 0},
        {"\r\n\r\nCorner\tA\nr1\t5", {0, 0, 3, 3}, {5, n, n, n, n, n, n, n, n}, 0},
        {"\n\n", {0, 0, 3, 3}, {n, n, n, n, n, n, n, n, n}, TypedNumberIds::NothingPasted},
        {"RPM\n1\n2", {0, 0, 3, 3}, {n, n, n, n, n, n, n, n, n}, TypedNumberIds::NothingPasted},
        {"RPM\tLevel\n1\t\n2\t", {0, 0, 3, 3, A::OnePiece}, {n, n, n, n, n, n, n, n, n},
         TypedNumberIds::NothingPasted},
        {"Only\tTitles", {0, 0, 3, 3}, {n, n, n, n, n, n, n, n, n}, TypedNumberIds::NotAPastedNumber},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<double> table(9, n);
        const CoreStatus status = ReadPastedCells(
            QString::fromLatin1(c.text), {QStringLiteral("Corner")}, c.area,
            [&table](int row, int col) {
                return PasteCell{QString::number(table[static_cast<size_t>(row * 3 + col)]), PasteCell::Value};
            },
            [](int, int, double shown) { return std::optional<double>(shown); },
            [&table](int row, int col, double value) { table[static_cast<size_t>(row * 3 + col)] = value; });
        EXPECT_EQ(status.id(), c.refusal);
        EXPECT_EQ(table, c.after);
    }
}

} // namespace
