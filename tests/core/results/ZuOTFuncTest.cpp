// The order-tracking function table: order band look-up, table texts,
// copy, paste, dump and its schemas.
#include "platform/TypedNumber.h"
#include "core/results/ZuOTFunc.h"

#include "core/elements/ResultBandSetOwner.h"
#include "core/results/ResultHooks.h"
#include "core/results/ZuRpmFunc.h"
#include "core/bands/FreqInfo.h"
#include "core/bands/OctaveManager.h"
#include "ResultTestSupport.h"
#include "core/results/ResultText.h"
#include "support/AWeightingReference.h"
#include "platform/Archive.h"

#include <QPoint>
#include <QRect>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace result_test;
using testing_support::Load;
using testing_support::Store;
using testing_support::TestEnvironment;

namespace {

// An analysis project stand-in: the element whose band set the tables below
// it use (null: none).
struct BandSetOwner : CMElement, IResultBandSetOwner {
    BandSetOwner() : CMElement(QStringLiteral("Analysis1"), nullptr, 0) {}
    const COctaveManager* GetResultBandSet() const override { return bandSet; }
    const COctaveManager* bandSet = nullptr;
};

// An analysis project stand-in that holds the third-octave bands 20 Hz to
// 1 kHz, and order tables below it whose every value is the centre of its band.
struct OrderFixture {
    COctaveManagerEx bands{BandType::kThirdOctave, 20.0, 1000.0};
    BandSetOwner project;

    OrderFixture() { project.bandSet = &bands; }
    OrderFixture(const OrderFixture&) = delete;
    OrderFixture& operator=(const OrderFixture&) = delete;

    std::unique_ptr<CZuOTFunc> Make(std::vector<double> rpms, std::initializer_list<double> orders, float gear,
                                    int kind = ElementKind::Spl)
    {
        std::vector<double> centres;
        for (int b = 0; b < bands.GetFreqCount(); ++b)
            centres.push_back(bands.GetFreq(b));
        const CArrayEx<double, double> list(orders);
        std::unique_ptr<CZuOTFunc> ot(CZuOTFunc::CreateOTFunc(QStringLiteral("SPL"), kind, &project,
                                                              QStringLiteral("Cabin-"), centres.data(),
                                                              static_cast<int>(centres.size()), rpms.data(),
                                                              static_cast<int>(rpms.size()), list, gear));
        for (int k = 0; k < ot->GetOrderCount(); ++k) {
            CZuRpmFunc* f = ot->GetRpmFunc(k);
            for (int r = 0; r < f->GetRpmCount(); ++r) {
                for (int b = 0; b < f->GetFreqCount(); ++b)
                    f->DataValue(r, b) = centres[static_cast<size_t>(b)];
            }
        }
        return ot;
    }
};

TEST(ZuOTFuncCreate, OneRpmTablePerOrderWithTheSameTitleKindAndParent)
{
    OrderFixture fx;
    auto ot = fx.Make({1000.0, 2000.0}, {2.0, 4.5}, 0.5f);
    EXPECT_EQ(ot->GetTableDataType(), 4);
    EXPECT_EQ(ot->GetOrderCount(), 2);
    EXPECT_EQ(ot->GetOrder(1), 4.5);
    EXPECT_EQ(ot->GetGearFactor(), 0.5f);
    const CZuRpmFunc* f = ot->GetRpmFunc(1);
    EXPECT_EQ(f->GetName(), QStringLiteral("SPL"));
    EXPECT_EQ(f->GetKind(), ElementKind::Spl);
    EXPECT_EQ(f->GetOwner(), &fx.project);
    EXPECT_EQ(f->GetAxisMode(), 0);
    EXPECT_EQ(ot->FindRpmFunc(4.5), f);
    EXPECT_EQ(ot->FindRpmFunc(2.0000001), nullptr);
    EXPECT_EQ(ot->GetRpmFunc(2), nullptr);
    EXPECT_EQ(ot->GetOrder(-1), 0.0);
}

TEST(ZuOTFuncCells, TheOrderFrequencyPicksTheBand)
{
    OrderFixture fx;
    struct Case {
        double rpm;
        double order;
        float gear;
        double centre;
    };
    const Case cases[] = {
        {3000.0, 2.0, 1.0f, 100.0}, // 100 Hz
        {3000.0, 2.0, 0.5f, 50.0},  // 50 Hz
        {5394.0, 1.0, 1.0f, 80.0},  // 89.9 Hz is looked up as 89 Hz: below the 100 Hz band's edge at 89.1 Hz
        {5352.0, 1.0, 1.0f, 80.0},  // 89.2 Hz is looked up as 89 Hz too
        {5460.0, 1.0, 1.0f, 100.0}, // 91 Hz
    };
    for (const Case& c : cases) {
        auto ot = fx.Make({c.rpm}, {c.order}, c.gear);
        EXPECT_EQ(ot->GetCellValue(0, 0), c.centre) << c.rpm << " x " << c.order << " x " << c.gear;
    }
}

TEST(ZuOTFuncCells, WithoutABandSetTheValueIsMissing)
{
    OrderFixture fx;
    auto ot = fx.Make({3000.0}, {2.0}, 1.0f);
    fx.project.bandSet = nullptr;
    EXPECT_TRUE(std::isinf(ot->GetCellValue(0, 0)));
    EXPECT_EQ(ot->GetTableCellData(1, 1, 0, 2), QStringLiteral("----"));
}

// With the dB display on, every band holding 70 dB: under A-weighting a
// sound level of order e at n RPM reads 70 dB plus the A weighting at its
// frequency e x n x gear / 60 (the standard's formula), a vibration level
// reads 70 dB; without the weighting both read 70 dB. A copy holds the
// levels the table shows, weighted, as the unit in its header says.
TEST(ZuOTFuncCells, UnderAWeightingASoundLevelIsWeightedAtItsOrderFrequency)
{
    FakeEnvironment env;
    env.showInDB = TRUE;
    OrderFixture fx;
    const std::vector<double> rpms = {1500.0, 3000.0, 4000.0};
    const double orders[] = {2.0, 4.5};
    struct Case {
        int kind;
        float gear;
        bool weighted;
    };
    const Case cases[] = {
        {ElementKind::Spl, 1.0f, true},            // 50 .. 300 Hz
        {ElementKind::Spl, 0.5f, true},            // 25 .. 150 Hz
        {ElementKind::VibrationLevel, 1.0f, false}, // a structure's level has no weighting
    };
    for (const Case& c : cases) {
        auto ot = fx.Make(rpms, {orders[0], orders[1]}, c.gear, c.kind);
        for (int k = 0; k < 2; ++k)
            for (int r = 0; r < 3; ++r)
                for (int b = 0; b < fx.bands.GetFreqCount(); ++b)
                    ot->GetRpmFunc(k)->DataValue(r, b) = 70.0;
        for (int weighting : {0, 1}) {
            env.weighting = weighting;
            for (int k = 0; k < 2; ++k) {
                for (int r = 0; r < 3; ++r) {
                    const double f = orders[k] * rpms[static_cast<size_t>(r)] * c.gear / 60.0;
                    const double expected =
                        70.0 + (weighting == 1 && c.weighted ? testing_support::ReferenceAWeighting(f) : 0.0);
                    const typed_number::Reading shown =
                        typed_number::Read(ot->GetTableCellData(r + 1, k + 1, 0, 4), typed_number::AnyDouble());
                    ASSERT_TRUE(shown.value);
                    EXPECT_NEAR(*shown.value, expected, testing_support::kAWeightingTolerance)
                        << "kind " << c.kind << ", weighting " << weighting << ", order " << orders[k] << " at "
                        << rpms[static_cast<size_t>(r)] << " RPM, gear " << c.gear << " (" << f << " Hz)";
                }
            }
        }
        if (c.kind != ElementKind::Spl)
            continue;
        env.weighting = 1;
        const QStringList lines =
            Capture([&](QTextStream& out) { ot->CopyToClipboard(out, TRUE, 0, nullptr); }).split(QStringLiteral("\r\n"));
        ASSERT_EQ(lines.size(), 6); // title, column titles, three RPM rows, the end
        EXPECT_EQ(lines[0], QStringLiteral("Cabin-\tSPL [dB (ref=2E-5Pa) (A-Weight)]"));
        for (int r = 0; r < 3; ++r) {
            const QStringList fields = lines[r + 2].split(QLatin1Char('\t'));
            ASSERT_EQ(fields.size(), 3);
            EXPECT_EQ(fields[0], QString::number(rpms[static_cast<size_t>(r)]));
            for (int k = 0; k < 2; ++k) {
                const double f = orders[k] * rpms[static_cast<size_t>(r)] * c.gear / 60.0;
                EXPECT_NEAR(fields[k + 1].toDouble(), 70.0 + testing_support::ReferenceAWeighting(f),
                            testing_support::kAWeightingTolerance)
                    << "order " << orders[k] << " at " << rpms[static_cast<size_t>(r)] << " RPM";
            }
        }
    }
}

TEST(ZuOTFuncTable, CellTextsAndAnEmptyTable)
{
    TestEnvironment env;
    OrderFixture fx;
    auto ot = fx.Make({3000.0, 4000.0}, {2.0, 4.5}, 1.0f);
    EXPECT_EQ(ot->GetTableRowCount(5), 3);
    EXPECT_EQ(ot->GetTableColCount(0), 3);
    EXPECT_EQ(ot->GetTableFreqCount(), 0);
    EXPECT_TRUE(ot->GetFreqIndicator(0).isEmpty());
    EXPECT_EQ(ot->GetTableCellData(0, 0, 0, 2), QStringLiteral("SPL [Cabin-]"));
    EXPECT_EQ(ot->GetTableCellData(0, 2, 0, 2), QStringLiteral("Order 4.5"));
    EXPECT_EQ(ot->GetTableCellData(2, 0, 0, 2), QStringLiteral("4000"));
    EXPECT_EQ(ot->GetTableCellData(1, 1, 0, 2), QStringLiteral("100.00"));
    EXPECT_EQ(ot->GetTableCellData(1, 2, 0, 2), QStringLiteral("250.00")); // 225 Hz
    EXPECT_TRUE(ot->GetTableCellData(3, 1, 0, 2).isEmpty());
    EXPECT_TRUE(ot->GetTableCellData(1, 3, 0, 2).isEmpty());

    CZuOTFunc empty(QStringLiteral("E"), nullptr, ElementKind::Spl);
    EXPECT_EQ(empty.GetTableRowCount(0), 1);
    EXPECT_EQ(empty.GetTableColCount(0), 1);
    EXPECT_TRUE(empty.GetTableCellData(1, 0, 0, 2).isEmpty());
    EXPECT_TRUE(empty.GetTableCellData(1, 1, 0, 2).isEmpty());
    EXPECT_TRUE(Capture([&](QTextStream& out) { empty.CopyToClipboard(out, FALSE, 0, nullptr); }).isEmpty());
}

TEST(ZuOTFuncClipboard, CopyWithHeaderARectangleBeyondTheTableAndSelectAll)
{
    TestEnvironment env;
    OrderFixture fx;
    auto ot = fx.Make({3000.0}, {2.0, 4.5}, 1.0f);
    EXPECT_EQ(Capture([&](QTextStream& out) { ot->CopyToClipboard(out, TRUE, 0, nullptr); }),
              QStringLiteral("Cabin-\tSPL [dB (ref=2E-5Pa)]\r\nSPL [Cabin-]\tOrder 2\tOrder 4.5\r\n3000\t%1\t%2\r\n")
                  .arg(Fix(100), Fix(250)));
    // The part of a rectangle outside the table holds no cell.
    const QRect beyond(QPoint(2, 1), QPoint(3, 2));
    EXPECT_EQ(Capture([&](QTextStream& out) { ot->CopyToClipboard(out, FALSE, 0, &beyond); }),
              Fix(250) + QStringLiteral("\r\n"));
    // Select All takes the header row and column too: they are written once.
    const QRect all(QPoint(0, 0), QPoint(2, 1));
    EXPECT_EQ(Capture([&](QTextStream& out) { ot->CopyToClipboard(out, TRUE, 0, &all); }),
              QStringLiteral("Cabin-\tSPL [dB (ref=2E-5Pa)]\r\nSPL [Cabin-]\tOrder 2\tOrder 4.5\r\n3000\t%1\t%2\r\n")
                  .arg(Fix(100), Fix(250)));
}

TEST(ZuOTFuncClipboard, PasteFillsTheBandOfEachOrder)
{
    OrderFixture fx;
    auto ot = fx.Make({3000.0, 6000.0}, {2.0, 4.5}, 1.0f);
    const QPoint target(1, 1);
    // A field that is no number refuses the paste (it was skipped, and 2.5
    // went into its column), and nothing is written.
    CoreStatus refused;
    Feed(QStringLiteral("7\t8\n1.5\tabc\t2.5\n"), [&](QTextStream& in) { refused = ot->PasteFromClipboard(in, 0, &target); });
    EXPECT_EQ(refused.id(), TypedNumberIds::NotAPastedNumber);
    EXPECT_EQ(refused.args(), (std::vector<FmtArg>{2, 2, QStringLiteral("abc")}));
    EXPECT_EQ(ot->GetCellValue(0, 0), 100.0);
    Feed(QStringLiteral("7\t8\n1.5\t2.5\n"), [&](QTextStream& in) { EXPECT_TRUE(ot->PasteFromClipboard(in, 0, &target).ok()); });
    EXPECT_EQ(ot->GetCellValue(0, 0), 7.0);
    EXPECT_EQ(ot->GetCellValue(0, 1), 8.0);
    EXPECT_EQ(ot->GetCellValue(1, 0), 1.5);
    EXPECT_EQ(ot->GetCellValue(1, 1), 2.5);
    // The value went to the band of the order frequency: 100 Hz for order 2 at 3000 RPM.
    const CZuRpmFunc* f = ot->GetRpmFunc(0);
    EXPECT_EQ(f->DataValue(0, fx.bands.GetIndex(100.0)), 7.0);
    EXPECT_EQ(f->DataValue(0, fx.bands.GetIndex(125.0)), 125.0);

    // A header line and its RPM field are skipped; without a target nothing is pasted.
    const QPoint second(2, 2);
    Feed(QStringLiteral("RPM\tOrder 4.5\n6000\t9\t10\n"), [&](QTextStream& in) { EXPECT_TRUE(ot->PasteFromClipboard(in, 0, &second).ok()); });
    EXPECT_EQ(ot->GetCellValue(1, 1), 9.0);
    EXPECT_EQ(ot->GetCellValue(1, 0), 1.5);
    Feed(QStringLiteral("1\t1\n"), [&](QTextStream& in) { EXPECT_TRUE(ot->PasteFromClipboard(in, 0, nullptr).ok()); });
    EXPECT_EQ(ot->GetCellValue(0, 0), 7.0);
}

// A value pasted into an A-weighted order table was stored unweighted: it
// showed the weighting lower. It reads as the cell shows it, weighted at
// the frequency of its order at its RPM; an empty piece stores 0.0 and
// "----" keeps the cell.
TEST(ZuOTFuncClipboard, APastedValueIsReadAsTheCellShowsIt)
{
    FakeEnvironment env;
    OrderFixture fx;
    auto ot = fx.Make({3000.0, 6000.0}, {2.0, 4.5}, 1.0f);
    env.weighting = 1;
    env.showInDB = TRUE;
    const QPoint target(1, 1);
    Feed(QStringLiteral("65.04\t70\n\t----\n"), [&](QTextStream& in) { EXPECT_TRUE(ot->PasteFromClipboard(in, 0, &target).ok()); });
    EXPECT_EQ(ot->GetTableCellData(1, 1, 0, 2), QStringLiteral("65.04"));
    EXPECT_EQ(ot->GetTableCellData(1, 2, 0, 2), QStringLiteral("70.00"));
    // Order 2 at 3000 RPM is 100 Hz: the stored level is the unweighted one.
    EXPECT_NEAR(ot->GetCellValue(0, 0), 65.04 - testing_support::ReferenceAWeighting(100.0),
                testing_support::kAWeightingTolerance);
    EXPECT_NEAR(ot->GetCellValue(0, 1), 70.0 - testing_support::ReferenceAWeighting(225.0),
                testing_support::kAWeightingTolerance);
    EXPECT_EQ(ot->GetCellValue(1, 0), 0.0);
    EXPECT_EQ(ot->GetCellValue(1, 1), 500.0);
    // A first line with a piece that is no number is data, and refuses the paste.
    CoreStatus refused;
    Feed(QStringLiteral("1,5\t6\n7\t8\n"), [&](QTextStream& in) { refused = ot->PasteFromClipboard(in, 0, &target); });
    EXPECT_EQ(refused.args(), (std::vector<FmtArg>{1, 1, QStringLiteral("1,5")}));
    EXPECT_EQ(ot->GetTableCellData(1, 1, 0, 2), QStringLiteral("65.04"));
}

// Copy then paste changes nothing in any display: the copy holds the levels
// as the table shows them (dB or linear, A-weighted or not) and the paste
// reads them back as shown, with the header or without it.
TEST(ZuOTFuncClipboard, CopyThenPasteChangesNothingInAnyDisplay)
{
    FakeEnvironment env;
    OrderFixture fx;
    const std::vector<double> rpms = {1500.0, 3000.0, 6000.0};
    const double levels[3][2] = {{0.5, 12.0}, {0.5 + 0.37 * 2 + 1.9, 0.0}, {1e-3, 42.0 / 3.0}};
    for (const BOOL dB : {FALSE, TRUE}) {
        for (const int weighting : {0, 1}) {
            for (const BOOL header : {FALSE, TRUE}) {
                SCOPED_TRACE(testing::Message() << "dB " << dB << ", weighting " << weighting << ", header " << header);
                auto ot = fx.Make(rpms, {2.0, 4.5}, 1.0f);
                for (int k = 0; k < 2; ++k)
                    for (int r = 0; r < 3; ++r)
                        for (int b = 0; b < fx.bands.GetFreqCount(); ++b)
                            ot->GetRpmFunc(k)->DataValue(r, b) = levels[r][k];
                env.showInDB = dB;
                env.weighting = weighting;
                std::vector<QString> shown;
                for (int r = 0; r < 3; ++r)
                    for (int k = 0; k < 2; ++k)
                        shown.push_back(ot->GetTableCellData(r + 1, k + 1, 0, 2));
                const QString copied = Capture([&](QTextStream& out) { ot->CopyToClipboard(out, header, 0, nullptr); });
                const QByteArray held = ot->StoredBytes();
                const QPoint target(1, 1);
                Feed(copied, [&](QTextStream& in) { EXPECT_TRUE(ot->PasteFromClipboard(in, 0, &target).ok()); });
                std::size_t i = 0;
                for (int r = 0; r < 3; ++r)
                    for (int k = 0; k < 2; ++k)
                        EXPECT_EQ(ot->GetTableCellData(r + 1, k + 1, 0, 2), shown[i++]) << "row " << r << ", order " << k;
                EXPECT_TRUE(ot->StoredBytes() == held) << "not even in the last bit";
            }
        }
    }
}

TEST(ZuOTFuncDump, NumbersTheOrderBlocks)
{
    OrderFixture fx;
    fx.bands = COctaveManagerEx(BandType::kOctave, 60.0, 130.0); // 63 and 125 Hz
    auto ot = fx.Make({1000.0}, {2.0, 4.5}, 1.0f);
    const QString text = Dump([&](CStdioFile* file) { EXPECT_EQ(ot->WriteData(file, QString()), TRUE); });
    EXPECT_EQ(text, QStringLiteral("Cabin-\r\n1\t63\t125\r\n1000\t6.300000e+01\t1.250000e+02\r\n\r\n"
                                   "2\t63\t125\r\n1000\t6.300000e+01\t1.250000e+02\r\n\r\n"));
}

QByteArray OrderFixtureBytes(unsigned schema)
{
    Bytes b;
    b.newClass(schema, "CZuOTFunc");
    TableData(b, "SPL", ElementKind::Spl, 4);
    b.i32(1).f64(2.0).i32(1);
    b.newClass(0, "CZuRpmFunc");
    TableData(b, "SPL", ElementKind::Spl);
    Doubles(b, {3000.0});
    Doubles(b, {100.0});
    b.str("Cabin-").i32(1).newClass(1, "CZuFunc");
    FuncBody(b, "3000", ElementKind::None, {100.0}, {0.25});
    b.str("Cabin-").f32(0.5f);
    return b;
}

TEST(ZuOTFuncArchive, SchemaTwoStoresAndLoadsAndSchemaOneIsRefused)
{
    CZuOTFunc ot(QStringLiteral("SPL"), nullptr, ElementKind::Spl);
    ot.SetSubsystemName(QStringLiteral("Cabin-"));
    ot.SetGearFactor(0.5f);
    CZuRpmFunc* f = CZuRpmFunc::CreateRpmFunc(QStringLiteral("SPL"), ElementKind::Spl, nullptr, QStringLiteral("Cabin-"),
                                              {100.0}, {3000.0});
    f->DataValue(0, 0) = 0.25;
    ot.AddOrder(2.0, f);
    EXPECT_EQ(Store([&](CArchive& ar) { ar.WriteObject(&ot); }), OrderFixtureBytes(2));

    Load(OrderFixtureBytes(2), [](CArchive& ar) {
        auto read = ar.ReadOwned<CZuOTFunc>();
        EXPECT_EQ(read->GetOrderCount(), 1);
        EXPECT_EQ(read->GetOrder(0), 2.0);
        EXPECT_EQ(read->GetSubsystemName(), QStringLiteral("Cabin-"));
        EXPECT_EQ(read->GetGearFactor(), 0.5f);
        EXPECT_EQ(read->GetRpmFunc(0)->DataValue(0, 0), 0.25);
    });
    try {
        Load(OrderFixtureBytes(1), [](CArchive& ar) { ar.ReadOwned<CZuOTFunc>(); }, false);
        FAIL() << "schema 1 was read";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.GetCause(), CArchiveException::badSchema);
    }
}

TEST(ZuOTFuncArchive, AnOrderStoredWithoutItsFunctionIsSkipped)
{
    // Orders 2 and 4, the first function stored empty: order 4 keeps its own.
    Bytes b;
    b.newClass(2, "CZuOTFunc");
    TableData(b, "SPL", ElementKind::Spl, 4);
    b.i32(2).f64(2.0).f64(4.0).i32(2).u16(0);
    b.newClass(0, "CZuRpmFunc");
    TableData(b, "SPL", ElementKind::Spl);
    Doubles(b, {3000.0});
    Doubles(b, {100.0});
    b.str("Cabin-").i32(1).newClass(1, "CZuFunc");
    FuncBody(b, "3000", ElementKind::None, {100.0}, {0.75});
    b.str("Cabin-").f32(0.5f);
    Load(b, [](CArchive& ar) {
        auto read = ar.ReadOwned<CZuOTFunc>();
        ASSERT_EQ(read->GetOrderCount(), 1);
        EXPECT_EQ(read->GetOrder(0), 4.0);
        EXPECT_EQ(read->GetRpmFunc(0)->DataValue(0, 0), 0.75);
        EXPECT_EQ(read->FindRpmFunc(2.0), nullptr);
        EXPECT_EQ(read->FindRpmFunc(4.0), read->GetRpmFunc(0));
    });
}

TEST(ZuOTFuncArchive, CountsBeyondTheDataAreRefused)
{
    Bytes b;
    b.newClass(2, "CZuOTFunc");
    TableData(b, "SPL", ElementKind::Spl, 4);
    b.i32(50000000).f64(2.0);
    EXPECT_THROW(Load(b, [](CArchive& ar) { ar.ReadOwned<CZuOTFunc>(); }, false), CArchiveException);
}

} // namespace
