// The RPM selection functions: the multi-vector table over RPM, the
// power-contribution function and their archive forms.
#include "core/results/ZuRpmSelFuncs.h"
#include "platform/TypedNumber.h"
#include "core/elements/ElementLifetime.h"
#include "core/elements/OrderResultOwner.h"
#include "support/AWeightingReference.h"

#include "core/results/HSEAPowerContribution.h"
#include "ResultTestSupport.h"
#include "core/results/ResultHooks.h"
#include "platform/Archive.h"

#include <QPoint>
#include <QRect>

#include <gtest/gtest.h>

#include <memory>

using namespace result_test;
using testing_support::Load;
using testing_support::Store;

namespace {

// Three RPM entries over the bands 100 and 125 Hz and the subsystems A, B;
// value(entry, band, subsystem) = 100 entry + 10 band + subsystem + 1.
std::unique_ptr<CZuRpmMultiVecFunc> MakeMultiVec(int kind = ElementKind::SplBySingleInput)
{
    auto f = std::make_unique<CZuRpmMultiVecFunc>(QStringLiteral("SPL by input"), nullptr, kind);
    f->SetSubsystemName(QStringLiteral("Cabin-"));
    CZuSubsystemTable names;
    names.Add(QStringLiteral("A"));
    names.Add(QStringLiteral("B"));
    for (int e = 0; e < 3; ++e) {
        auto* v = new CZuVecFunc(QStringLiteral("v"), &names, 2, nullptr, kind);
        v->DataIndex(0) = 100.0;
        v->DataIndex(1) = 125.0;
        for (int b = 0; b < 2; ++b) {
            for (int s = 0; s < 2; ++s)
                v->DataValue(b, s) = 100.0 * e + 10.0 * b + s + 1.0;
        }
        f->AddRpmData(1000.0 * (e + 1), v);
    }
    return f;
}

TEST(ZuRpmMultiVecFunc, CountsAndValuesInBothAxisModes)
{
    auto f = MakeMultiVec();
    EXPECT_EQ(f->GetAxisMode(), -1);
    f->SetAxisMode(1);
    EXPECT_EQ(f->GetFreqCount(), 2);
    EXPECT_EQ(f->GetSubsystemCount(), 2);
    EXPECT_EQ(f->GetIndexCount(), 3);
    EXPECT_EQ(f->GetTableRowCount(0), 4);
    EXPECT_EQ(f->GetTableColCount(0), 3);
    EXPECT_EQ(f->GetTableFreqCount(), 2);
    EXPECT_EQ(f->IndexValue(2), 3000.0);
    EXPECT_EQ(f->GetValue(1, 2, 1), 212.0); // band 1 of entry 2, subsystem B
    f->SetAxisMode(0);
    EXPECT_EQ(f->GetIndexCount(), 2);
    EXPECT_EQ(f->GetTableFreqCount(), 3);
    EXPECT_EQ(f->GetValue(2, 1, 1), 212.0);
    EXPECT_EQ(f->GetFreqIndicator(1), QStringLiteral("2000.00"));
    EXPECT_EQ(f->GetValue(3, 0, 0), 0.0);
    EXPECT_THROW(f->DataValue(3, 0, 0), std::out_of_range);
}

TEST(ZuRpmMultiVecFunc, HalfWidthOneShowsNoLevelAtTheFirstAndLastRpm)
{
    FakeEnvironment env;
    auto f = MakeMultiVec();
    f->SetAxisMode(1);
    f->SetAverageWidth(1);
    EXPECT_EQ(f->GetAveragedValue(0, 0, 0), kNoAveragedValue);
    EXPECT_EQ(f->GetAveragedValue(0, 2, 0), kNoAveragedValue);
    EXPECT_DOUBLE_EQ(f->GetAveragedValue(0, 1, 0), (1.0 + 101.0 + 201.0) / 3.0);
    EXPECT_EQ(f->GetTableCellData(1, 1, 0, 2), QStringLiteral("----"));
    EXPECT_EQ(f->GetTableCellData(2, 1, 0, 2), QStringLiteral("101.00"));
}

TEST(ZuRpmMultiVecFunc, CellTextsAndAnEmptyTable)
{
    FakeEnvironment env;
    auto f = MakeMultiVec();
    f->SetAxisMode(1);
    EXPECT_EQ(f->GetTableCellData(0, 0, 0, 2), QStringLiteral("RPM"));
    EXPECT_EQ(f->GetTableCellData(3, 0, 0, 2), QStringLiteral("3000.00"));
    EXPECT_EQ(f->GetTableCellData(0, 2, 0, 2), QStringLiteral("B"));
    EXPECT_EQ(f->GetTableCellData(3, 2, 1, 2), QStringLiteral("212.00"));
    f->SetAxisMode(0);
    EXPECT_EQ(f->GetTableCellData(0, 0, 0, 2), QStringLiteral("Freq. [Hz]"));
    EXPECT_EQ(f->GetTableCellData(2, 0, 0, 2), QStringLiteral("125"));

    CZuRpmMultiVecFunc empty(QStringLiteral("E"), nullptr, ElementKind::SplBySingleInput);
    empty.SetAxisMode(1);
    EXPECT_EQ(empty.GetTableRowCount(0), 1);
    EXPECT_EQ(empty.GetTableColCount(0), 1);
    EXPECT_EQ(empty.GetFreqCount(), 0);
    EXPECT_TRUE(empty.GetTableCellData(0, 1, 0, 2).isEmpty());
}

TEST(ZuRpmMultiVecFunc, CopyWithHeaderAndWithAZeroCornerRectangle)
{
    FakeEnvironment env;
    auto f = MakeMultiVec(54);
    f->SetAxisMode(1);
    EXPECT_EQ(Capture([&](QTextStream& out) { f->CopyToClipboard(out, TRUE, 1, nullptr); }),
              QStringLiteral("Cabin-\t125 [Hz]\tSPL [dB (ref=2E-5Pa)]\r\nRPM\tA\tB\r\n"
                             "1000.00\t%1\t%2\r\n2000.00\t%3\t%4\r\n3000.00\t%5\t%6\r\n")
                  .arg(Fix(11), Fix(12), Fix(111), Fix(112), Fix(211), Fix(212)));
    // Left and top 0 start at the first value column and data row.
    const QRect corner(QPoint(0, 0), QPoint(1, 1));
    EXPECT_EQ(Capture([&](QTextStream& out) { f->CopyToClipboard(out, FALSE, 0, &corner); }), Fix(1) + QStringLiteral("\r\n"));
    // A curve that does not exist copies nothing.
    EXPECT_TRUE(Capture([&](QTextStream& out) { f->CopyToClipboard(out, FALSE, 2, nullptr); }).isEmpty());
}

// An order-tracking result stand-in: the comparisons directly below it
// hold one entry per order over RPM values.
struct OrderResultStandIn : CMElement, IOrderResultOwner {
    OrderResultStandIn() : CMElement(QStringLiteral("Result #1"), nullptr, ElementKind::OtResultData) {}
    float GetOrderGearFactor() const override { return gear; }
    float gear = 1.0f;
};

// A comparison of orders 2 and 3 (the entries) over 1200, 3000 and 4500
// RPM (the points), "Exp" and "Calc" both 70 dB everywhere. With the dB
// display and A-weighting on, each cell reads 70 dB plus the A weighting at
// order x RPM x gear / 60 (the standard's formula) in both axis modes; the
// index column and a copy's header name orders "Order" and RPM values "RPM".
TEST(ZuRpmMultiVecFunc, AnOrderComparisonIsWeightedAtTheOrderFrequencyAndTitlesOrdersAndRpm)
{
    FakeEnvironment env;
    env.showInDB = TRUE;
    env.weighting = 1;
    OrderResultStandIn result;
    const double orders[] = {2.0, 3.0};
    const double rpms[] = {1200.0, 3000.0, 4500.0};
    auto* f = new CZuRpmMultiVecFunc(QStringLiteral("SPL Comparison [Cabin-]"), &result, ElementKind::SplComparison);
    result.AddChild(f);
    f->SetSubsystemName(QStringLiteral("Cabin-"));
    CZuSubsystemTable columns;
    columns.Add(QStringLiteral("Exp"));
    columns.Add(QStringLiteral("Calc"));
    for (double order : orders) {
        auto* v = new CZuVecFunc(QStringLiteral("v"), &columns, 3, nullptr, ElementKind::Spl);
        for (int j = 0; j < 3; ++j) {
            v->DataIndex(j) = rpms[j];
            v->DataValue(j, 0) = 70.0;
            v->DataValue(j, 1) = 70.0;
        }
        f->AddRpmData(order, v);
    }
    for (float gear : {1.0f, 0.5f}) {
        result.gear = gear;
        for (int mode : {0, 1}) {
            f->SetAxisMode(mode);
            EXPECT_EQ(f->GetTableCellData(0, 0, 0, 2), mode == 0 ? QStringLiteral("RPM") : QStringLiteral("Order"));
            for (int k = 0; k < 2; ++k) {
                for (int j = 0; j < 3; ++j) {
                    // Mode 0: a table per order, rows over RPM; mode 1: a table per RPM, rows over orders.
                    const int curve = mode == 0 ? k : j;
                    const int row = mode == 0 ? j + 1 : k + 1;
                    const double hz = orders[k] * rpms[j] * gear / 60.0;
                    for (int col : {1, 2}) {
                        double value = 0.0;
                        ASSERT_TRUE(f->GetTableCellValue(row, col, curve, value));
                        EXPECT_NEAR(value, 70.0 + testing_support::ReferenceAWeighting(hz),
                                    testing_support::kAWeightingTolerance)
                            << "mode " << mode << ", order " << orders[k] << " at " << rpms[j] << " RPM, gear " << gear;
                    }
                }
            }
        }
    }
    f->SetAxisMode(0);
    EXPECT_EQ(f->GetFreqIndicator(1), QStringLiteral("3.00"));
    EXPECT_TRUE(Capture([&](QTextStream& out) { f->CopyToClipboard(out, TRUE, 1, nullptr); })
                    .startsWith(QStringLiteral("Cabin-\t3 [Order]\t")));
    f->SetAxisMode(1);
    EXPECT_EQ(f->GetFreqIndicator(1), QStringLiteral("3000"));
    EXPECT_TRUE(Capture([&](QTextStream& out) { f->CopyToClipboard(out, TRUE, 1, nullptr); })
                    .startsWith(QStringLiteral("Cabin-\t3000 [RPM]\t")));
}

// A comparison of orders 2, 4 and 6 (the entries) over 1000 to 3000 RPM in
// steps of 500 (the points); "Exp" of order k at point p holds
// 60 + 10 k + p^2 dB, "Calc" 1 dB more. The moving average runs over the
// RPM values of one order: order 4 at 2000 RPM with half width 1 is the
// mean of its levels at 1500, 2000 and 2500 RPM, (71 + 74 + 79) / 3, where
// a mix of the three orders at 2000 RPM would give 74. A band pair, which
// over orders names no band, leaves every cell its order's own level.
TEST(ZuRpmMultiVecFunc, OverOrdersTheAverageRunsOverRpmAndNoBandsAreSummed)
{
    FakeEnvironment env;
    env.showInDB = TRUE;
    OrderResultStandIn result;
    auto* f = new CZuRpmMultiVecFunc(QStringLiteral("SPL Comparison [Cabin-]"), &result, ElementKind::SplComparison);
    result.AddChild(f);
    f->SetSubsystemName(QStringLiteral("Cabin-"));
    CZuSubsystemTable columns;
    columns.Add(QStringLiteral("Exp"));
    columns.Add(QStringLiteral("Calc"));
    auto level = [](int k, int p, int col) { return 60.0 + 10.0 * k + p * p + col; };
    for (int k = 0; k < 3; ++k) {
        auto* v = new CZuVecFunc(QStringLiteral("v"), &columns, 5, nullptr, ElementKind::Spl);
        for (int p = 0; p < 5; ++p) {
            v->DataIndex(p) = 1000.0 + 500.0 * p;
            for (int col = 0; col < 2; ++col)
                v->DataValue(p, col) = level(k, p, col);
        }
        f->AddRpmData(2.0 * (k + 1), v);
    }
    auto cell = [&](int row, int col, int curve) {
        double value = 0.0;
        EXPECT_TRUE(f->GetTableCellValue(row, col, curve, value)) << row << "," << col << " of " << curve;
        return value;
    };
    f->SetAverageWidth(1);
    // Over RPM (mode 0): the table of order 4, row 3 is 2000 RPM.
    f->SetAxisMode(0);
    EXPECT_NEAR(cell(3, 1, 1), (71.0 + 74.0 + 79.0) / 3.0, 1e-9);
    EXPECT_NEAR(cell(3, 2, 1), (72.0 + 75.0 + 80.0) / 3.0, 1e-9);
    // The ends of the RPM range: the window would pass them; no level,
    // shown "----" and not drawn (they showed "0" at 0 dB).
    EXPECT_EQ(f->GetAveragedValue(1, 0, 0), kNoAveragedValue);
    EXPECT_EQ(f->GetAveragedValue(1, 4, 0), kNoAveragedValue);
    for (const int row : {1, 5}) {
        double none = 0.0;
        EXPECT_FALSE(f->GetTableCellValue(row, 1, 1, none)) << row;
        EXPECT_EQ(f->GetTableCellData(row, 1, 1, 2), QStringLiteral("----")) << row;
    }
    // Over orders (mode 1): the table of 2000 RPM, one row per order, each
    // averaged over its own RPM values; the first and last order too.
    f->SetAxisMode(1);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(cell(k + 1, 1, 2), (level(k, 1, 0) + level(k, 2, 0) + level(k, 3, 0)) / 3.0, 1e-9) << k;
    // The band pair of "Overall 31.5 - 400" (the first 12 bands): no sum.
    f->SetAverageWidth(0);
    f->SetIndexPair(0, 11);
    EXPECT_FALSE(f->SumsBands());
    for (int curve = 0; curve < 5; ++curve)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(cell(k + 1, 2, curve), level(k, curve, 1), 1e-9) << k << " at point " << curve;
    // The copy names the RPM of its table and the quantity with its unit.
    EXPECT_TRUE(Capture([&](QTextStream& out) { f->CopyToClipboard(out, TRUE, 2, nullptr); })
                    .startsWith(QStringLiteral("Cabin-\t2000 [RPM]\tSPL [dB (ref=2E-5Pa)]\r\nOrder\tExp\tCalc\r\n")));
}

// The copy of the Overall and the moving-average displays headed its
// column with the band it was taken at, like the band display: it says the
// band range summed and the width of the average.
TEST(ZuRpmMultiVecFunc, TheCopysHeaderSaysWhatTheColumnsHold)
{
    FakeEnvironment env;
    const struct {
        const char* display;
        int mode, width, first, last, curve;
        const char* title;
    } cases[] = {
        {"band", 1, 0, -1, -1, 1, "125 [Hz]"},
        {"Overall", 1, 0, 0, 1, 0, "Overall 100-125 [Hz]"},
        {"moving average", 1, 1, -1, -1, 1, "125 [Hz], average 1000 [RPM]"},
        {"Overall of moving averages", 1, 1, 0, 1, 0, "Overall 100-125 [Hz], average 1000 [RPM]"},
        {"moving average over frequency", 0, 1, -1, -1, 2, "3000 [RPM], average 1000 [RPM]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.display);
        auto f = MakeMultiVec();
        f->SetAxisMode(c.mode);
        f->SetAverageWidth(c.width);
        f->SetIndexPair(c.first, c.last);
        const std::vector<QStringList> lines = typed_number::SplitPastedText(
            Capture([&](QTextStream& out) { f->CopyToClipboard(out, TRUE, c.curve, nullptr); }));
        ASSERT_GE(lines.size(), 2u);
        ASSERT_EQ(lines[0].size(), 3);
        EXPECT_EQ(lines[0][1], QString::fromLatin1(c.title));
        EXPECT_EQ(typed_number::CountTitleLines(lines, {}), 2);
    }
}

TEST(ZuRpmMultiVecFunc, PasteChangesNothing)
{
    auto f = MakeMultiVec();
    f->SetAxisMode(1);
    const QPoint target(1, 1);
    // It says that it takes none.
    Feed(QStringLiteral("5\t6\n"), [&](QTextStream& in) {
        EXPECT_EQ(f->PasteFromClipboard(in, 0, &target).id(), TypedNumberIds::TableTakesNoPaste);
    });
    EXPECT_EQ(f->GetValue(0, 0, 0), 1.0);
    EXPECT_EQ(f->GetValue(0, 0, 1), 2.0);
}

TEST(ZuRpmMultiVecFunc, DumpWritesEveryEntry)
{
    auto f = MakeMultiVec();
    f->RemoveRpmData(3000.0);
    f->RemoveRpmData(2000.0);
    const QString text = Dump([&](CStdioFile* file) { EXPECT_EQ(f->WriteData(file, QString()), TRUE); });
    EXPECT_EQ(text, QStringLiteral("1000\tA\tB\r\n100\t1.000000e+00\t2.000000e+00\r\n"
                                   "125\t1.100000e+01\t1.200000e+01\r\n\r\n"));
}

QByteArray MultiVecFixture()
{
    Bytes b;
    b.newClass(0, "CZuRpmMultiVecFunc");
    Element(b, "SPL by input", 96).u16(1).u16(1).f64(1000.0);
    b.newClass(1, "CZuVecFunc");
    VecFuncBody(b, "v", ElementKind::SplBySingleInput, {100.0}, {"A"}, {42.0});
    b.str("Cabin-");
    return b;
}

TEST(ZuRpmMultiVecFunc, ArchiveForm)
{
    CZuRpmMultiVecFunc f(QStringLiteral("SPL by input"), nullptr, ElementKind::SplBySingleInput);
    f.SetSubsystemName(QStringLiteral("Cabin-"));
    CZuSubsystemTable names;
    names.Add(QStringLiteral("A"));
    auto* v = new CZuVecFunc(QStringLiteral("v"), &names, 1, nullptr, ElementKind::SplBySingleInput);
    v->DataIndex(0) = 100.0;
    v->DataValue(0, 0) = 42.0;
    f.AddRpmData(1000.0, v);
    EXPECT_EQ(Store([&](CArchive& ar) { ar.WriteObject(&f); }), MultiVecFixture());
    Load(MultiVecFixture(), [](CArchive& ar) {
        auto read = ar.ReadOwned<CZuRpmMultiVecFunc>();
        EXPECT_EQ(read->GetSubsystemName(), QStringLiteral("Cabin-"));
        EXPECT_EQ(read->GetRpm(0), 1000.0);
        read->SetAxisMode(1);
        EXPECT_EQ(read->GetValue(0, 0, 0), 42.0);
        EXPECT_EQ(read->GetAxisMode(), 1);
    });
}

TEST(ZuRpmPcFunc, GivesTheSubsystemTableToEveryEntryAndAnnouncesItsGoingWhileWhole)
{
    // The first announcement is the function itself, while its entries are
    // still there (its window reads them as it goes).
    const void* firstGoing = nullptr;
    int entriesThen = -1;
    const void* expected = nullptr;
    CElementGoingListener listener([&](CMElement* e) {
        if (firstGoing)
            return;
        firstGoing = e;
        if (auto* f = dynamic_cast<CZuRpmPcFunc*>(e))
            entriesThen = f->GetRpmCount();
    });
    CZuSubsystemTable table;
    table.Add(QStringLiteral("A-F"));
    {
        CZuRpmPcFunc f(QStringLiteral("PC"), nullptr, ElementKind::PowerContribution);
        f.AddRpmData(1000.0, new CHSEAPowerContribution(QStringLiteral("X"), nullptr, 1, nullptr));
        f.AddRpmData(2000.0, new CHSEAPowerContribution(QStringLiteral("X"), nullptr, 1, nullptr));
        EXPECT_EQ(f.SetSubsystemTable(&table), 2);
        EXPECT_EQ(f.GetContribution(1)->GetSubsystemTable(), &table);
        EXPECT_EQ(f.GetContribution(2), nullptr);
        expected = &f;
    }
    EXPECT_EQ(firstGoing, expected);
    EXPECT_EQ(entriesThen, 2);
}

TEST(ZuRpmPcFunc, IsAcousticAsksTheOpenProject)
{
    CZuRpmPcFunc f(QStringLiteral("PC"), nullptr, ElementKind::PowerContribution);
    f.SetSubsystemName(QStringLiteral("Cabin-"));
    EXPECT_EQ(f.IsAcoustic(), FALSE);
    FakeEnvironment env;
    env.cavities.insert(QStringLiteral("Cabin-"));
    EXPECT_EQ(f.IsAcoustic(), TRUE);
}

TEST(ZuRpmDpFunc, ArchiveFormIsTheEntriesThenTheSubsystemName)
{
    Bytes b;
    b.newClass(0, "CZuRpmDpFunc");
    Element(b, "DP", 55).u16(1).u16(0).str("Cabin-");
    CZuRpmDpFunc f(QStringLiteral("DP"), nullptr, ElementKind::DominantPaths);
    f.SetSubsystemName(QStringLiteral("Cabin-"));
    EXPECT_EQ(Store([&](CArchive& ar) { ar.WriteObject(&f); }), b.data());
    Load(b, [](CArchive& ar) {
        auto read = ar.ReadOwned<CZuRpmDpFunc>();
        EXPECT_EQ(read->GetSubsystemName(), QStringLiteral("Cabin-"));
        EXPECT_EQ(read->GetRpmCount(), 0);
    });
}

} // namespace

namespace {

TEST(ZuRpmPcFunc, ArchiveFormHoldsItsContributionTables)
{
    testing_support::TestEnvironment env;
    Bytes b;
    b.newClass(0, "CZuRpmPcFunc");
    Element(b, "PC", 56).u16(1).u16(1).f64(1000.0);
    b.newClass(2, "CHSEAPowerContribution");
    TableData(b, "Power Contribution [Cabin-]", ElementKind::PowerContribution, 1).u16(1);
    Doubles(b, {100.0});
    b.i32(1).f64(-1.0).f64(4.0).f64(0.0).f64(0.0);
    b.str("Cabin-");

    CZuSubsystemTable table;
    table.Add(QStringLiteral("A-F"));
    CZuRpmPcFunc f(QStringLiteral("PC"), nullptr, ElementKind::PowerContribution);
    f.SetSubsystemName(QStringLiteral("Cabin-"));
    auto* pc = new CHSEAPowerContribution(QStringLiteral("Cabin-"), &table, 1, nullptr);
    pc->DataIndex(0) = 100.0;
    pc->GetValuePtr(0, 0, CHSEAPowerContribution::kPower) = -1.0;
    pc->GetValuePtr(0, 1, CHSEAPowerContribution::kPower) = 4.0;
    f.AddRpmData(1000.0, pc);
    EXPECT_EQ(Store([&](CArchive& ar) { ar.WriteObject(&f); }), b.data());

    Load(b, [&](CArchive& ar) {
        auto read = ar.ReadOwned<CZuRpmPcFunc>();
        EXPECT_EQ(read->GetSubsystemName(), QStringLiteral("Cabin-"));
        ASSERT_EQ(read->GetRpmCount(), 1);
        CHSEAPowerContribution* loaded = read->GetContribution(0);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->GetOutflowSubsystem(0, 0), 0);
        EXPECT_DOUBLE_EQ(loaded->GetValue(0, 0, CHSEAPowerContribution::kRate), -25.0);
        EXPECT_EQ(read->SetSubsystemTable(&table), 1);
        EXPECT_EQ(loaded->GetTableCellData(1, 4, 0, 2), QStringLiteral("A-F"));
    });
}

} // namespace
