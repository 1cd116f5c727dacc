// The multi-vector function: cell texts, copy, paste and its schemas.
#include "platform/TypedNumber.h"
#include "core/results/MultiVectorFunction.h"

#include "ResultTestSupport.h"
#include "platform/Archive.h"

#include <QPoint>
#include <QRect>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace result_test;
using testing_support::Load;
using testing_support::Store;

namespace {

std::unique_ptr<CMultiVectorFunction> MakeSpl()
{
    // Made with new and not deleted here, as the function takes over the column table. That sole
    // ownership is also why an archive in which two functions name one table is refused.
    auto* columns = new CZuSubsystemTable;
    columns->Add(QStringLiteral("A"));
    columns->Add(QStringLiteral("B"));
    auto f = std::make_unique<CMultiVectorFunction>(QStringLiteral("SPL"), columns, 2, nullptr, ElementKind::Spl);
    f->SetSubsystemName(QStringLiteral("Cabin"));
    f->DataIndex(0) = 100.0;
    f->DataIndex(1) = 125.0;
    // Values are addressed by frequency, then column. MultiVectorFixture lists the same numbers
    // row by row, 60, 61, 70, 71, and must be changed together with these.
    f->DataValue(0, 0) = 60.0;
    f->DataValue(0, 1) = 61.0;
    f->DataValue(1, 0) = 70.0;
    f->DataValue(1, 1) = 71.0;
    return f;
}

TEST(MultiVectorFunctionTable, CellTexts)
{
    FakeEnvironment env;
    auto f = MakeSpl();
    EXPECT_EQ(f->GetColumnTable()->GetCount(), 2);
    // The table adds a header row and a frequency column to the 2 by 2 values, so cell (r, c)
    // shows DataValue(r - 1, c - 1): cell (2, 1) is 70.
    EXPECT_EQ(f->GetTableRowCount(0), 3);
    EXPECT_EQ(f->GetTableColCount(0), 3);
    EXPECT_EQ(f->GetTableCellData(0, 0, 0, 2), QStringLiteral("SPL [Cabin]"));
    EXPECT_EQ(f->GetTableCellData(0, 2, 0, 2), QStringLiteral("B"));
    EXPECT_EQ(f->GetTableCellData(2, 0, 0, 2), QStringLiteral("125"));
    EXPECT_EQ(f->GetTableCellData(2, 1, 0, 2), QStringLiteral("70.00"));
    EXPECT_TRUE(f->GetTableCellData(2, 1, 1, 2).isEmpty());
    EXPECT_TRUE(f->GetTableCellData(3, 1, 0, 2).isEmpty());
    EXPECT_TRUE(f->GetTableCellData(1, 3, 0, 2).isEmpty());
}

TEST(MultiVectorFunctionClipboard, CopyWithHeaderAndWithARectangle)
{
    FakeEnvironment env;
    auto f = MakeSpl();
    // Two header lines come first, one with the subsystem and the quantity with its unit, one with
    // the axis and the column names. Each line ends in CR LF, the last included.
    EXPECT_EQ(Capture([&](QTextStream& out) { f->CopyToClipboard(out, TRUE, 0, nullptr); }),
              QStringLiteral("Cabin\tSPL [dB (ref=2E-5Pa)]\r\nRPM\tA\tB\r\n100\t%1\t%2\r\n125\t%3\t%4\r\n")
                  .arg(Fix(60), Fix(61), Fix(70), Fix(71)));
    // The rectangle counts table cells as x = column, y = row, header row and frequency column
    // included. Cell (2, 2) is therefore DataValue(1, 1) = 71, copied without its frequency.
    const QRect cell(2, 2, 1, 1);
    EXPECT_EQ(Capture([&](QTextStream& out) { f->CopyToClipboard(out, FALSE, 0, &cell); }), Fix(71) + QStringLiteral("\r\n"));
}

// A word among the values was skipped, and 2.5 went into its column: now
// the paste is refused with the word's line and field and writes nothing.
TEST(MultiVectorFunctionClipboard, APieceThatIsNoNumberRefusesThePasteAndWritesNothing)
{
    FakeEnvironment env;
    auto f = MakeSpl();
    // The target is a table cell too: column 1, row 1 is the first value, DataValue(0, 0).
    const QPoint target(1, 1);
    const double before = f->DataValue(0, 0);
    for (const char* text : {"5\t6\n1.5\tword\t2.5\n", "5\t6\n1.5\t2.5abc\n", "5\t6\n1.5\tinf\n"}) {
        CoreStatus pasted;
        Feed(QString::fromLatin1(text), [&](QTextStream& in) { pasted = f->PasteFromClipboard(in, 0, &target); });
        EXPECT_FALSE(pasted.ok()) << text;
        EXPECT_EQ(pasted.id(), TypedNumberIds::NotAPastedNumber) << text;
        EXPECT_EQ(pasted.args()[0], FmtArg(2)) << text;
        EXPECT_EQ(pasted.args()[1], FmtArg(2)) << text;
        // The 5 of the good first line would land here. The cell keeping its value shows that the
        // whole text is read before the first cell is written.
        EXPECT_EQ(f->DataValue(0, 0), before) << text;
    }
    Feed(QStringLiteral("5\t6\n1.5\t2.5\n"), [&](QTextStream& in) { EXPECT_TRUE(f->PasteFromClipboard(in, 0, &target).ok()); });
    EXPECT_EQ(f->DataValue(0, 0), 5.0);
    EXPECT_EQ(f->DataValue(0, 1), 6.0);
    EXPECT_EQ(f->DataValue(1, 0), 1.5);
    EXPECT_EQ(f->DataValue(1, 1), 2.5);

    // Without a target nothing is pasted; extra columns and rows are dropped.
    Feed(QStringLiteral("9\n"), [&](QTextStream& in) { EXPECT_TRUE(f->PasteFromClipboard(in, 0, nullptr).ok()); });
    EXPECT_EQ(f->DataValue(0, 0), 5.0);
    // From the last cell, 8 fits, 7 would need a third column and 6 a third frequency. Both are
    // dropped and the paste still succeeds, unlike one with a piece that is no number.
    const QPoint second(2, 2);
    Feed(QStringLiteral("8\t7\n6\n"), [&](QTextStream& in) { EXPECT_TRUE(f->PasteFromClipboard(in, 0, &second).ok()); });
    EXPECT_EQ(f->DataValue(1, 1), 8.0);
    EXPECT_EQ(f->DataValue(1, 0), 1.5);
}

TEST(MultiVectorFunctionClipboard, PastedDecibelsOfACavityPressureAreStoredLinear)
{
    FakeEnvironment env;
    // With decibels shown, the pasted number is taken as a level and turned back before it is
    // stored.
    env.showInDB = TRUE;
    auto* columns = new CZuSubsystemTable;
    columns->Add(QStringLiteral("Exp"));
    CMultiVectorFunction f(QStringLiteral("P"), columns, 1, nullptr, ElementKind::Pressure);
    f.SetSubsystemName(QStringLiteral("Cabin"));
    const QPoint target(1, 1);
    Feed(QStringLiteral("94\n"), [&](QTextStream& in) { EXPECT_TRUE(f.PasteFromClipboard(in, 0, &target).ok()); });
    // A pressure level is 20 log10(p / 2e-5 Pa), so 94 dB is 10^4.7 x 2e-5, about 1.002 Pa. The
    // second check bounds the result near 1 without using the formula.
    EXPECT_NEAR(f.DataValue(0, 0), std::pow(10.0, 94.0 / 20.0) * 2e-5, 1e-12);
    EXPECT_NEAR(f.DataValue(0, 0), 1.0, 0.01);
}

// The column names stand twice, in the function's body and in the column table stored as an object
// of its own. The subsystem name is added from schema 2 on. Schemas 0 and 1 give the same bytes
// apart from the schema number, so a refusal of 0 rests on that number.
QByteArray MultiVectorFixture(int schema)
{
    Bytes b;
    b.newClass(static_cast<unsigned>(schema), "CMultiVectorFunction");
    VecFuncBody(b, "SPL", ElementKind::Spl, {100.0, 125.0}, {"A", "B"}, {60.0, 61.0, 70.0, 71.0});
    b.newClass(1, "CZuSubsystemTable");
    Strings(b, {"A", "B"});
    if (schema >= 2)
        b.str("Cabin");
    return b;
}

TEST(MultiVectorFunctionArchive, CurrentSchemaStoresAndLoads)
{
    auto f = MakeSpl();
    EXPECT_EQ(Store([&](CArchive& ar) { ar.WriteObject(f.get()); }), MultiVectorFixture(2));
    Load(MultiVectorFixture(2), [](CArchive& ar) {
        auto read = ar.ReadOwned<CMultiVectorFunction>();
        EXPECT_EQ(read->GetSubsystemName(), QStringLiteral("Cabin"));
        ASSERT_TRUE(read->GetColumnTable());
        EXPECT_EQ(read->GetColumnTable()->At(1), QStringLiteral("B"));
        // Row 1, column 0 is the third of the stored values; 61 here would mean that rows and
        // columns were exchanged on loading.
        EXPECT_EQ(read->DataValue(1, 0), 70.0);
    });
}

TEST(MultiVectorFunctionArchive, SchemaOneHasNoSubsystemNameAndSchemaZeroIsRefused)
{
    Load(MultiVectorFixture(1), [](CArchive& ar) {
        auto read = ar.ReadOwned<CMultiVectorFunction>();
        EXPECT_TRUE(read->GetSubsystemName().isEmpty());
        EXPECT_EQ(read->GetColumnTable()->GetCount(), 2);
    });
    try {
        Load(MultiVectorFixture(0), [](CArchive& ar) { ar.ReadOwned<CMultiVectorFunction>(); }, false);
        FAIL() << "schema 0 was read";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.GetCause(), CArchiveException::badSchema);
    }
}

} // namespace

namespace {

TEST(MultiVectorFunctionArchive, AColumnTableNamedByTwoFunctionsIsRefused)
{
    // The second function refers back to the first one's column table (object 4).
    Bytes b;
    b.newClass(2, "CMultiVectorFunction");
    VecFuncBody(b, "SPL", ElementKind::Spl, {100.0}, {"A"}, {1.0});
    b.newClass(1, "CZuSubsystemTable");
    Strings(b, {"A"});
    b.str("Cabin");
    // Classes and objects share one numbering in the order they are written: 1 the function class,
    // 2 the first function, 3 the table class, 4 its table. This refers to class 1 again, and the
    // 4 further down names an existing object in place of a new table.
    b.classRef(1);
    VecFuncBody(b, "SPL2", ElementKind::Spl, {100.0}, {"A"}, {1.0});
    b.u16(4).str("Cabin");
    Load(b, [](CArchive& ar) {
        // The first function is kept in a variable so that it still owns the table while the
        // second is read. The refusal is caught inside the lambda, as it must come from the second
        // read and not from the first.
        auto first = ar.ReadOwned<CMultiVectorFunction>();
        try {
            ar.ReadOwned<CMultiVectorFunction>();
            ADD_FAILURE() << "the shared table was taken";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.GetCause(), CArchiveException::badIndex);
            EXPECT_TRUE(e.Message().contains(QStringLiteral("CZuSubsystemTable for two owners"))) << e.Message().toStdString();
        }
    }, false);
}

// A first line with one piece that is no number was a header: the block
// went one line up and one field left. Blank pieces store 0.0 in their
// place, an empty line writes nothing and uses up its row, and the
// table's own copy header is skipped with columns named by numbers.
TEST(MultiVectorFunctionClipboard, HeadersAndBlankPieces)
{
    FakeEnvironment env;
    auto f = MakeSpl();
    const QPoint target(1, 1);
    for (const char* text : {"1,5\t6\n7\t8\n", "-\t6\n7\t8\n", "abc\n"}) {
        CoreStatus pasted;
        Feed(QString::fromLatin1(text), [&](QTextStream& in) { pasted = f->PasteFromClipboard(in, 0, &target); });
        EXPECT_EQ(pasted.id(), TypedNumberIds::NotAPastedNumber) << text;
        // Stops the test here if there are no arguments, before args()[0] is read from an empty
        // list.
        ASSERT_FALSE(pasted.args().empty()) << text;
        EXPECT_EQ(pasted.args()[0], FmtArg(1)) << text;
        EXPECT_EQ(f->DataValue(0, 0), 60.0) << text;
        EXPECT_EQ(f->DataValue(1, 1), 71.0) << text;
    }
    // The first line holds a blank piece and "----", the second is empty. So cell (0, 0) becomes
    // 0.0, (0, 1) keeps 61 and the second frequency keeps 70.
    Feed(QStringLiteral("\t----\n\n"), [&](QTextStream& in) { EXPECT_TRUE(f->PasteFromClipboard(in, 0, &target).ok()); });
    EXPECT_EQ(f->DataValue(0, 0), 0.0);
    EXPECT_EQ(f->DataValue(0, 1), 61.0); // "----" keeps the cell
    EXPECT_EQ(f->DataValue(1, 0), 70.0);
    // Columns named "1" and "2" in the copy's header.
    auto* columns = new CZuSubsystemTable;
    columns->Add(QStringLiteral("1"));
    columns->Add(QStringLiteral("2"));
    CMultiVectorFunction g(QStringLiteral("SPL"), columns, 1, nullptr, ElementKind::Spl);
    g.SetSubsystemName(QStringLiteral("Cabin"));
    g.DataValue(0, 0) = 50.0;
    g.DataValue(0, 1) = 51.0;
    // The copy brings two header lines and a frequency in front of the values. Pasted at the first
    // value cell, 50 and 51 must land where they came from, so the "1" and "2" of the header line
    // must not count as data and the frequency field must be left out.
    const QString copy = Capture([&](QTextStream& out) { g.CopyToClipboard(out, TRUE, 0, nullptr); });
    // Overwritten so that the 50 and 51 checked below can come from the paste alone.
    g.DataValue(0, 0) = 1.0;
    g.DataValue(0, 1) = 1.0;
    Feed(copy, [&](QTextStream& in) { EXPECT_TRUE(g.PasteFromClipboard(in, 0, &target).ok()); });
    EXPECT_EQ(g.DataValue(0, 0), 50.0);
    EXPECT_EQ(g.DataValue(0, 1), 51.0);
}

} // namespace
