// The graphs' axis rules, the switchable-axis indexing and the text paste
// into a multi-vector function.
#include "core/views/AxisRules.h"
#include "core/views/TableSources.h"

#include "platform/NumberText.h"
#include "platform/Resources.h"
#include "platform/TypedNumber.h"
#include "support/TestSupport.h"
#include "core/elements/ZuRpmSelFunc.h"
#include "core/elements/ZuStringList.h"
#include "core/elements/ZuFunc.h"
#include "core/results/HSEAPowerContribution.h"
#include "core/results/MultiVectorFunction.h"
#include "core/results/ResultEnvironment.h"
#include "platform/ScopedHook.h"
#include "core/results/ZuOTSelFuncs.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(AxisRules, DecadeRanges)
{
    struct Case {
        double lo, hi;
        bool manual;
        double from, to;
    };
    const Case cases[] = {
        {20.0, 5000.0, true, 10.0, 10000.0}, // a frequency axis
        {0.003, 45.0, true, 0.001, 100.0},   // a value axis
        {100.0, 1000.0, true, 100.0, 1000.0}, // whole decades stay
        {125.0, 125.0, false, 0, 0},         // one point
        {0.0, 5.0, false, 0, 0},             // not above 0
    };
    for (const Case& c : cases) {
        double from = 0.0;
        double to = 0.0;
        EXPECT_EQ(DecadeRange(c.lo, c.hi, from, to), c.manual) << c.lo << " " << c.hi;
        if (c.manual) {
            EXPECT_NEAR(from, c.from, c.from * 1e-12);
            EXPECT_NEAR(to, c.to, c.to * 1e-12);
        }
    }
}

TEST(AxisRules, ExtentLeavesNonPositiveYOut)
{
    CAxisExtent e;
    e.Add(20.0, 0.0);
    e.Add(5000.0, -3.0);
    double from = 0.0;
    double to = 0.0;
    EXPECT_FALSE(DecadeRange(e.minY, e.maxY, from, to)) << "all y <= 0: no value range";
    EXPECT_TRUE(DecadeRange(e.minX, e.maxX, from, to));
    e.Add(100.0, 0.003);
    e.Add(100.0, 45.0);
    EXPECT_DOUBLE_EQ(e.minY, 0.003);
    EXPECT_DOUBLE_EQ(e.maxY, 45.0);
}

TEST(AxisRules, LinearValueRangesKeepAMarginAroundTheData)
{
    struct Case {
        double lo, hi;
        bool manual;
        double from, to; // worked out by hand: a twentieth of the span each side
    };
    const Case cases[] = {
        {56.42, 61.03, true, 56.1895, 61.2605},  // the demo's SPL at 1000 RPM
        {-56.87, -53.17, true, -57.055, -52.985}, // levels below 0 count
        {40.0, 40.0, true, 38.0, 42.0},           // one value: a twentieth of it
        {0.0, 0.0, true, -1.0, 1.0},              // one zero
        {5.0, 1.0, false, 0, 0},                  // no data (an empty extent)
    };
    for (const Case& c : cases) {
        double from = 0.0;
        double to = 0.0;
        EXPECT_EQ(MarginRange(c.lo, c.hi, from, to), c.manual) << c.lo << " " << c.hi;
        if (c.manual) {
            EXPECT_NEAR(from, c.from, 1e-9) << c.lo << " " << c.hi;
            EXPECT_NEAR(to, c.to, 1e-9) << c.lo << " " << c.hi;
        }
    }
    // The extent keeps every finite y for the linear range.
    CAxisExtent e;
    double from = 0.0;
    double to = 0.0;
    EXPECT_FALSE(MarginRange(e.lowY, e.highY, from, to)) << "no points";
    e.Add(100.0, -56.87);
    e.Add(125.0, std::numeric_limits<double>::quiet_NaN());
    e.Add(160.0, -53.17);
    EXPECT_DOUBLE_EQ(e.lowY, -56.87);
    EXPECT_DOUBLE_EQ(e.highY, -53.17);
}

TEST(AxisRules, LinearValueKinds)
{
    EXPECT_TRUE(IsLinearValueAxis(53, false));
    EXPECT_TRUE(IsLinearValueAxis(54, false));
    EXPECT_FALSE(IsLinearValueAxis(5, false));
    EXPECT_TRUE(IsLinearValueAxis(5, true));
    EXPECT_FALSE(IsLinearValueAxis(94, false));
    EXPECT_TRUE(IsLinearValueAxis(94, false, true));
}

TEST(DataViewGraph, TablesOfNumberedRowsHaveAGraphPathTablesDoNot)
{
    CZuSubsystemTable names;
    names.Add(QStringLiteral("Dash Panel-F"));
    CZuVecFunc vector(QStringLiteral("V"), &names, 2, nullptr, 5);
    struct Case {
        int type;
        bool graph;
    };
    for (const Case c : {Case{0, false}, Case{1, false}, Case{2, false}, Case{3, true}, Case{4, true}, Case{5, true}}) {
        vector.SetTableDataType(c.type);
        EXPECT_EQ(DataViewShowsGraph(&vector), c.graph) << c.type;
    }
    EXPECT_FALSE(DataViewShowsGraph(nullptr));
    // The order-tracking path tables are of type 4 but list subsystems.
    CZuOTPcFunc contributions(QStringLiteral("PC"), nullptr, ElementKind::PowerContribution);
    auto* perOrder = new CZuRpmPcFunc(QStringLiteral("PC"), nullptr, ElementKind::PowerContribution);
    perOrder->AddRpmData(1000.0, new CHSEAPowerContribution(QStringLiteral("Cabin-"), &names, 1, nullptr));
    contributions.AddOrder(2.0, perOrder);
    ASSERT_EQ(contributions.GetTableDataType(), 4);
    EXPECT_FALSE(DataViewShowsGraph(&contributions));
    CZuOTDpFunc paths(QStringLiteral("DP"), nullptr, ElementKind::DominantPaths);
    ASSERT_EQ(paths.GetTableDataType(), 4);
    EXPECT_FALSE(DataViewShowsGraph(&paths));
}

TEST(TableNumbers, CellTextsReadAsNumbers)
{
    double v = 0.0;
    EXPECT_TRUE(ParseCellNumber(QStringLiteral("3.000000000000000e-03"), v));
    EXPECT_DOUBLE_EQ(v, 0.003);
    EXPECT_FALSE(ParseCellNumber(QStringLiteral("----"), v));
    EXPECT_FALSE(ParseCellNumber(QString(), v));
    EXPECT_DOUBLE_EQ(number_text::LeadingDouble(QStringLiteral("2.5abc")), 2.5);
    EXPECT_DOUBLE_EQ(number_text::LeadingDouble(QStringLiteral("abc")), 0.0);
    EXPECT_DOUBLE_EQ(number_text::LeadingDouble(QString()), 0.0);
}

namespace {

// Two RPM entries of a 3-band x 2-subsystem vector function each; value =
// entry * 100 + band * 10 + subsystem.
std::unique_ptr<CZuRpmSelFunc> MakeSelector()
{
    auto sel = std::make_unique<CZuRpmSelFunc>(QStringLiteral("Sel"), nullptr, 91);
    for (int e = 0; e < 2; ++e) {
        auto* columns = new CZuSubsystemTable;
        columns->Add(QStringLiteral("A"));
        columns->Add(QStringLiteral("B"));
        auto* f = new CMultiVectorFunction(QStringLiteral("V"), columns, 3, nullptr, 5);
        f->SetTableDataType(3);
        const double freqs[] = {100.0, 125.0, 160.0};
        for (int b = 0; b < 3; ++b) {
            f->DataIndex(b) = freqs[b];
            for (int s = 0; s < 2; ++s)
                f->DataValue(b, s) = e * 100 + b * 10 + s;
        }
        sel->AddRpmData(1000.0 + 1000.0 * e, f);
    }
    return sel;
}

double Value(CSwAxisIndex& index, int row, int col)
{
    double v = -1.0;
    EXPECT_TRUE(index.CellValue(row + 1, col + 1, v)) << row << " " << col;
    return v;
}

} // namespace

TEST(SwAxisIndex, IndexingByViewTypeAndFirstIndex)
{
    auto sel = MakeSelector();
    CSwAxisIndex index(sel.get());
    // View type 0: first index RPM, table over bands.
    EXPECT_EQ(index.Get1stIndexCount(), 2);
    EXPECT_DOUBLE_EQ(index.Get1stIndex(1), 2000.0);
    EXPECT_EQ(index.Get2ndIndexCount(), 3);
    EXPECT_EQ(index.GetSubsetCount(), 2);
    EXPECT_EQ(index.GetSubsetName(1), QStringLiteral("B"));
    index.SetCurSel1stIndex(1);
    EXPECT_DOUBLE_EQ(Value(index, 2, 1), 121.0);
    // View type 1: first index band, table over RPM.
    index.SetViewType(1);
    index.SetCurSel1stIndex(2);
    EXPECT_EQ(index.Get1stIndexCount(), 3);
    EXPECT_DOUBLE_EQ(index.Get1stIndex(1), 125.0);
    EXPECT_EQ(index.Get2ndIndexCount(), 2);
    EXPECT_EQ(index.Get2ndIndexAsString(1), QStringLiteral("2000"));
    EXPECT_DOUBLE_EQ(Value(index, 0, 0), 20.0);
    EXPECT_DOUBLE_EQ(Value(index, 1, 1), 121.0);
    EXPECT_EQ(index.RowCount(), 3);
    EXPECT_EQ(index.ColCount(), 3);
}

TEST(SwAxisPaste, PiecesOfLines)
{
    const std::vector<QStringList> rows = SplitPasteText(QStringLiteral("1\t\t3\r\n\r\n1\t2\t\r\n"));
    ASSERT_EQ(rows.size(), 2U) << "an empty line gives no row";
    EXPECT_EQ(rows[0], (QStringList{QStringLiteral("1"), QString(), QStringLiteral("3")}));
    EXPECT_EQ(rows[1], (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}

TEST(SwAxisPaste, WritesTheEntryAndCutsAnOversizeBlock)
{
    auto sel = MakeSelector();
    auto* target = static_cast<CMultiVectorFunction*>(sel->GetRpmData(1));
    // 4 rows x 3 pieces into 3 bands x 2 subsystems; the empty line is no row.
    const auto rows = SplitPasteText(QStringLiteral("1\t0\t3\n\n1\t2\t\n7\t8\t9\n5\t5\t5\n"));
    EXPECT_TRUE(PasteRowsIntoSelector(sel.get(), 1, rows).ok());
    EXPECT_DOUBLE_EQ(target->DataValue(0, 0), 1.0);
    EXPECT_DOUBLE_EQ(target->DataValue(0, 1), 0.0);
    EXPECT_DOUBLE_EQ(target->DataValue(1, 0), 1.0);
    EXPECT_DOUBLE_EQ(target->DataValue(1, 1), 2.0);
    EXPECT_DOUBLE_EQ(target->DataValue(2, 0), 7.0);
    EXPECT_DOUBLE_EQ(target->DataValue(2, 1), 8.0);
    auto* other = static_cast<CMultiVectorFunction*>(sel->GetRpmData(0));
    EXPECT_DOUBLE_EQ(other->DataValue(0, 0), 0.0) << "the other entry is untouched";
    const CoreStatus nowhere = PasteRowsIntoSelector(sel.get(), 2, rows);
    EXPECT_FALSE(nowhere.ok()) << "no entry there";
    EXPECT_EQ(nowhere.id(), 0u) << "nothing to tell";
}

TEST(SwAxisPaste, OnTheRpmAxisRowIGoesIntoEntryIAtTheChosenBand)
{
    auto sel = MakeSelector();
    CSwAxisIndex index(sel.get());
    index.SetViewType(1);
    index.SetCurSel1stIndex(2); // the 160 Hz band
    // 3 rows into 2 entries: the third row has no entry; the third piece no subsystem.
    ASSERT_TRUE(PasteRowsIntoTable(index, SplitPasteText(QStringLiteral("7\t8\t99\n9\t10\n11\t12\n"))).ok());
    auto* first = static_cast<CMultiVectorFunction*>(sel->GetRpmData(0));
    auto* second = static_cast<CMultiVectorFunction*>(sel->GetRpmData(1));
    EXPECT_DOUBLE_EQ(first->DataValue(2, 0), 7.0);
    EXPECT_DOUBLE_EQ(first->DataValue(2, 1), 8.0);
    EXPECT_DOUBLE_EQ(second->DataValue(2, 0), 9.0);
    EXPECT_DOUBLE_EQ(second->DataValue(2, 1), 10.0);
    // The other bands keep entry * 100 + band * 10 + subsystem.
    for (int e = 0; e < 2; ++e)
        for (int b = 0; b < 2; ++b)
            for (int s = 0; s < 2; ++s)
                EXPECT_DOUBLE_EQ(static_cast<CMultiVectorFunction*>(sel->GetRpmData(e))->DataValue(b, s),
                                 e * 100 + b * 10 + s)
                    << e << " " << b << " " << s;
    // The table shows the pasted block where it was pasted.
    EXPECT_DOUBLE_EQ(Value(index, 0, 0), 7.0);
    EXPECT_DOUBLE_EQ(Value(index, 1, 1), 10.0);

    index.SetCurSel1stIndex(3);
    EXPECT_FALSE(PasteRowsIntoTable(index, SplitPasteText(QStringLiteral("1\t1\n"))).ok()) << "no such band";
    // View type 0 keeps writing the chosen entry down its bands.
    index.SetViewType(0);
    index.SetCurSel1stIndex(0);
    ASSERT_TRUE(PasteRowsIntoTable(index, SplitPasteText(QStringLiteral("5\t6\n"))).ok());
    EXPECT_DOUBLE_EQ(first->DataValue(0, 0), 5.0);
    EXPECT_DOUBLE_EQ(first->DataValue(0, 1), 6.0);
    EXPECT_DOUBLE_EQ(second->DataValue(0, 0), 100.0);
}

// The open project shows the values in dB.
struct DecibelDisplay : IResultEnvironment {
    BOOL GetShowDataInDB() const override { return TRUE; }
    int GetWeightingFilter() const override { return 0; }
    BOOL IsStructure(const QString&) const override { return FALSE; }
    BOOL IsAcoustic(const QString&) const override { return FALSE; }
};

// A pasted piece was stored as typed although the table shows dB, and an
// empty piece was refused (two TABs paste 1, 0 and 3): a piece reads as
// the cell shows it, an empty one stores 0.0 and "----" keeps the cell.
TEST(SwAxisPaste, APieceReadsAsTheCellShowsItAndABlankOneStoresZero)
{
    DecibelDisplay display;
    const CScopedHook installed = InstallHook(SetResultEnvironment, static_cast<IResultEnvironment*>(&display));
    auto sel = MakeSelector(); // energies (kind 5): 10 log10(E) dB
    CSwAxisIndex index(sel.get());
    index.SetCurSel1stIndex(1);
    ASSERT_TRUE(PasteRowsIntoTable(index, SplitPasteText(QStringLiteral("20\t\n----\t-10\n"))).ok());
    auto* target = static_cast<CMultiVectorFunction*>(sel->GetRpmData(1));
    EXPECT_NEAR(target->DataValue(0, 0), 100.0, 1e-12);
    EXPECT_EQ(target->DataValue(0, 1), 101.0) << "a trailing empty piece is no piece";
    EXPECT_EQ(target->DataValue(1, 0), 110.0);
    EXPECT_NEAR(target->DataValue(1, 1), 0.1, 1e-15);
    EXPECT_NEAR(Value(index, 0, 0), 20.0, 1e-12);
    ASSERT_TRUE(PasteRowsIntoTable(index, SplitPasteText(QStringLiteral("1\t\t3\n"))).ok());
    EXPECT_NEAR(target->DataValue(0, 0), std::pow(10.0, 0.1), 1e-12);
    EXPECT_EQ(target->DataValue(0, 1), 0.0);
    // A level beyond a double is refused, and nothing is written.
    const CoreStatus beyond = PasteRowsIntoTable(index, SplitPasteText(QStringLiteral("30\t8000\n")));
    EXPECT_EQ(beyond.id(), TypedNumberIds::PastedLevelBeyondRange);
    EXPECT_NEAR(target->DataValue(0, 0), std::pow(10.0, 0.1), 1e-12);
}

// A pasted piece the table takes is a number and nothing else: one read by
// its leading digits ("12abc" was 12, "abc" 0) refuses
// the paste with its row, piece and reason, on either axis, and nothing is
// written. Pieces beyond the table are not read.
TEST(SwAxisPaste, APieceThatIsNoNumberRefusesThePasteAndWritesNothing)
{
    testing_support::TestEnvironment env;
    const struct {
        const char* text;
        int line, piece;
        const char* shown;
        const char* reason;
    } cases[] = {
        {"1\t12abc\n", 1, 2, "12abc", "Enter a number."},
        {"1\t2\nabc\t4\n", 2, 1, "abc", "Enter a number."},
        {"0x10\t1\n", 1, 1, "0x10", "Enter a number."},
        {"inf\t1\n", 1, 1, "inf", "Enter a number."},
        {"1\tnan\n", 1, 2, "nan", "Enter a number."},
        {"1,5\t1\n", 1, 1, "1,5", "Enter a number."},
        {"1e999\t1\n", 1, 1, "1e999", "Enter a number."},
        {"1\t2\n3\t4\n5\t6\n7\tx\n", 4, 2, "x", "Enter a number."},
    };
    for (int viewType : {0, 1}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.text);
            auto sel = MakeSelector();
            CSwAxisIndex index(sel.get());
            index.SetViewType(viewType);
            index.SetCurSel1stIndex(viewType == 1 ? 0 : 1);
            const CoreStatus pasted = PasteRowsIntoTable(index, SplitPasteText(QString::fromLatin1(c.text)));
            if (c.line > (viewType == 1 ? 2 : 3)) {
                EXPECT_TRUE(pasted.ok()) << "a row beyond the entries or bands is not read";
                continue;
            }
            EXPECT_FALSE(pasted.ok());
            EXPECT_EQ(pasted.Text(), FormatResString(TypedNumberIds::NotAPastedNumber,
                                                     {c.line, c.piece, QString::fromLatin1(c.shown)}));
            EXPECT_EQ(pasted.Detail(), QString::fromLatin1(c.reason));
            for (int e = 0; e < 2; ++e)
                for (int b = 0; b < 3; ++b)
                    for (int s = 0; s < 2; ++s)
                        EXPECT_DOUBLE_EQ(static_cast<CMultiVectorFunction*>(sel->GetRpmData(e))->DataValue(b, s),
                                         e * 100 + b * 10 + s);
        }
    }
    // Blanks around a number, an exponent and the edges of the double range
    // are numbers.
    auto sel = MakeSelector();
    CSwAxisIndex index(sel.get());
    index.SetCurSel1stIndex(1);
    ASSERT_TRUE(PasteRowsIntoTable(index, SplitPasteText(QStringLiteral(" 1.5 \t1e3\n-1.7976931348623157e308\t4.9e-324\n"))).ok());
    auto* target = static_cast<CMultiVectorFunction*>(sel->GetRpmData(1));
    EXPECT_EQ(target->DataValue(0, 0), 1.5);
    EXPECT_EQ(target->DataValue(0, 1), 1000.0);
    EXPECT_EQ(target->DataValue(1, 0), -1.7976931348623157e308);
    EXPECT_EQ(target->DataValue(1, 1), 4.9e-324);
}

// Empty lines give no row, yet a refused piece is named at its own line in
// the text: empty lines before the block, between its lines and after its
// title line move the lines, not the line named. A block of titles only
// is refused at its own line too.
TEST(SwAxisPaste, ARefusedPieceIsNamedAtItsOwnLineAfterEmptyLines)
{
    testing_support::TestEnvironment env;
    const struct {
        const char* text;
        int line, piece;
        const char* shown;
    } cases[] = {
        {"\n\n1\tx\n", 3, 2, "x"},
        {"\r\n1\t2\n\nabc\t4\n", 4, 1, "abc"},
        {"\n\n\n\n1\t2\r\r3\tx\r", 7, 2, "x"},
        {"\nBand\tA\tB\n\n100\t1\tx\n", 4, 3, "x"},
        {"\n\nBand\tA\tB\n", 3, 1, "Band"},
    };
    for (int viewType : {0, 1}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "view type " << viewType << ": " << c.text);
            auto sel = MakeSelector();
            CSwAxisIndex index(sel.get());
            index.SetViewType(viewType);
            index.SetCurSel1stIndex(viewType == 1 ? 0 : 1);
            const CoreStatus pasted = PasteTextIntoTable(index, QString::fromLatin1(c.text));
            EXPECT_EQ(pasted.Text(), FormatResString(TypedNumberIds::NotAPastedNumber,
                                                     {c.line, c.piece, QString::fromLatin1(c.shown)}));
            for (int e = 0; e < 2; ++e)
                for (int b = 0; b < 3; ++b)
                    for (int s = 0; s < 2; ++s)
                        EXPECT_DOUBLE_EQ(static_cast<CMultiVectorFunction*>(sel->GetRpmData(e))->DataValue(b, s),
                                         e * 100 + b * 10 + s);
        }
    }
}

// A block whose rows are titled landed from the first row whatever its
// titles said, and a one-column block under "RPM" stored the RPMs as
// levels. A titled row lands on the row (band or entry) its title names;
// a title that names no row refuses the paste, naming the rows; a block of
// row titles alone pastes nothing.
TEST(SwAxisPaste, ATitledRowLandsOnTheRowItsTitleNames)
{
    testing_support::TestEnvironment env;
    for (int viewType : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "view type " << viewType);
        auto sel = MakeSelector();
        const auto value = [&sel](int e, int b, int s) {
            return static_cast<CMultiVectorFunction*>(sel->GetRpmData(e))->DataValue(b, s);
        };
        const auto unchanged = [&value] {
            for (int e = 0; e < 2; ++e)
                for (int b = 0; b < 3; ++b)
                    for (int s = 0; s < 2; ++s)
                        if (value(e, b, s) != e * 100 + b * 10 + s)
                            return false;
            return true;
        };
        CSwAxisIndex index(sel.get());
        index.SetViewType(viewType);
        index.SetCurSel1stIndex(viewType == 1 ? 0 : 1);
        const int last = index.RowCount() - 1;
        const QString first = index.CellText(1, 0, 2);
        const QString end = index.CellText(last, 0, 2);
        const CoreStatus refused = PasteTextIntoTable(index, QStringLiteral("Title\tA\tB\r\n7777\t5\t6\r\n"));
        EXPECT_EQ(refused.id(), TypedNumberIds::PastedRowTitleNamesNoRow);
        EXPECT_EQ(refused.args(), (std::vector<FmtArg>{2, QStringLiteral("7777"), first, end}));
        for (const char* alone : {"RPM\r\n7777\r\n8888\r\n", "Title\tA\r\n7777\t\r\n"})
            EXPECT_EQ(PasteTextIntoTable(index, QString::fromLatin1(alone)).id(), TypedNumberIds::NothingPasted);
        EXPECT_TRUE(unchanged());
        const CoreStatus pasted =
            PasteTextIntoTable(index, QStringLiteral("Title\tA\tB\r\n%1\t5\t6\r\n").arg(end));
        ASSERT_TRUE(pasted.ok()) << pasted.Text().toStdString();
        // The last row: band 2 of entry 1, or entry 1 at band 0.
        const int e = 1;
        const int b = viewType == 1 ? 0 : 2;
        EXPECT_EQ(value(e, b, 0), 5.0);
        EXPECT_EQ(value(e, b, 1), 6.0);
        EXPECT_EQ(value(viewType == 1 ? 0 : 1, 0, 0), viewType == 1 ? 0.0 : 100.0) << "the first row is kept";
    }
}

// The values of the switchable-axis table, copied with every digit their
// texts give and pasted back, changed in their last bits through the way
// back from dB; a byte-order mark refused the paste; a text that fell on no
// cell answered as done. The table's copy pasted back keeps every bit, on
// either axis; a byte-order mark is no piece; a paste that takes nothing
// says so.
TEST(SwAxisPaste, CopyThenPasteKeepsEveryBitAndAPasteThatTakesNothingSaysSo)
{
    DecibelDisplay display;
    const CScopedHook installed = InstallHook(SetResultEnvironment, static_cast<IResultEnvironment*>(&display));
    auto sel = MakeSelector();
    for (int e = 0; e < 2; ++e) {
        auto* f = static_cast<CMultiVectorFunction*>(sel->GetRpmData(e));
        for (int b = 0; b < 3; ++b)
            for (int s = 0; s < 2; ++s)
                f->DataValue(b, s) = 0.1 + 0.37 * (b + 1) + 1.9 * s + e; // no 15-decimal dB text reads back
    }
    CSwAxisIndex index(sel.get());
    const auto bytes = [&sel] {
        QByteArray all;
        for (int e = 0; e < 2; ++e)
            all += sel->GetRpmData(e)->StoredBytes();
        return all;
    };
    const QByteArray before = bytes();
    for (int viewType : {0, 1}) {
        index.SetViewType(viewType);
        index.SetCurSel1stIndex(1);
        QString copy;
        for (int row = 1; row < index.RowCount(); ++row) {
            for (int col = 1; col < index.ColCount(); ++col)
                copy += (col > 1 ? QStringLiteral("\t") : QString()) + index.CellText(row, col, 15);
            copy += QStringLiteral("\r\n");
        }
        SCOPED_TRACE(copy.toStdString());
        ASSERT_TRUE(PasteRowsIntoTable(index, SplitPasteText(copy)).ok());
        EXPECT_TRUE(bytes() == before) << "view type " << viewType;
        EXPECT_EQ(PasteRowsIntoTable(index, SplitPasteText(QStringLiteral("\n\r\n"))).id(),
                  TypedNumberIds::NothingPasted);
    }
    // The copy with its header line and row titles (as Ctrl+C writes it)
    // was refused at the title: pasted back it changes nothing either.
    for (int viewType : {0, 1}) {
        index.SetViewType(viewType);
        index.SetCurSel1stIndex(1);
        QString copy = index.CellText(0, 0, 2);
        for (int col = 1; col < index.ColCount(); ++col)
            copy += QStringLiteral("\t") + index.CellText(0, col, 2);
        copy += QStringLiteral("\r\n");
        for (int row = 1; row < index.RowCount(); ++row) {
            copy += index.CellText(row, 0, 2);
            for (int col = 1; col < index.ColCount(); ++col)
                copy += QStringLiteral("\t") + index.CellText(row, col, 15);
            copy += QStringLiteral("\r\n");
        }
        SCOPED_TRACE(copy.toStdString());
        const CoreStatus pasted = PasteTextIntoTable(index, copy);
        EXPECT_TRUE(pasted.ok()) << pasted.Text().toStdString();
        EXPECT_TRUE(bytes() == before) << "view type " << viewType;
        // A word among the values is named at its line and field in the text.
        const QString typo = copy.section(QStringLiteral("\r\n"), 0, 1) + QStringLiteral("\r\n")
                             + index.CellText(2, 0, 2) + QStringLiteral("\t1\tx\r\n");
        EXPECT_EQ(PasteTextIntoTable(index, typo).Text(),
                  FormatResString(TypedNumberIds::NotAPastedNumber, {3, 3, QStringLiteral("x")}));
        EXPECT_TRUE(bytes() == before);
    }
    index.SetViewType(0);
    index.SetCurSel1stIndex(0);
    ASSERT_TRUE(PasteRowsIntoTable(index, SplitPasteText(QStringLiteral("\uFEFF20\t10\r30\r"))).ok());
    auto* target = static_cast<CMultiVectorFunction*>(sel->GetRpmData(0));
    EXPECT_NEAR(target->DataValue(0, 0), 100.0, 1e-12);
    EXPECT_NEAR(target->DataValue(0, 1), 10.0, 1e-12);
    EXPECT_NEAR(target->DataValue(1, 0), 1000.0, 1e-9);
}
