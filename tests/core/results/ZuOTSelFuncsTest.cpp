// The order-tracking selection functions: path tables per order, the
// multi-vector function per order and the order multi-vector function.
#include "core/results/ZuOTSelFuncs.h"

#include "core/results/HSEAPowerContribution.h"
#include "core/common/ProjectShortcuts.h"
#include "core/results/ResultUpgrader.h"
#include "platform/ScopedHook.h"
#include "ResultTestSupport.h"
#include "platform/Archive.h"
#include "platform/TypedNumber.h"

#include <QPoint>
#include <QRect>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <cstring>
#include <limits>
#include <memory>

using namespace result_test;
using testing_support::Load;
using testing_support::Store;
using testing_support::TestEnvironment;

namespace {

// Power-contribution tables of five bands (100 to 250 Hz) in which only
// band 2 has flows: +1 from A-F and -1 to the input.
CHSEAPowerContribution* MakeContribution(const CZuSubsystemTable* table)
{
    // The function keeps this table pointer and makes no copy of the names, so the table has to
    // outlive the contributions that use it.
    auto* pc = new CHSEAPowerContribution(QStringLiteral("Cabin-"), table, 5, nullptr);
    const double centres[] = {100.0, 125.0, 160.0, 200.0, 250.0};
    for (int b = 0; b < 5; ++b)
        pc->DataIndex(b) = centres[b];
    // The first index is the band and the second the partner. Partner 0 is the table's single name
    // and partner 1, one past the names, is the input. The sign gives the direction: the negative
    // power appears in the outflow columns as a positive 1.00e+00.
    pc->GetValuePtr(2, 0, CHSEAPowerContribution::kPower) = 1.0;
    pc->GetValuePtr(2, 1, CHSEAPowerContribution::kPower) = -1.0;
    // Runs once both powers are in place. The fixture does not call it again, so a power written
    // later would not be taken into account.
    pc->Recompute(-1);
    return pc;
}

// Two orders with three RPM entries apiece, six contributions in all, sharing one name table.
struct PathFixture {
    // Declared before the function so that it is destroyed after it; the contributions hold its
    // address.
    CZuSubsystemTable table;
    std::unique_ptr<CZuOTPcFunc> ot;

    PathFixture()
    {
        table.Add(QStringLiteral("A-F"));
        ot = std::make_unique<CZuOTPcFunc>(QStringLiteral("PC"), nullptr, ElementKind::PowerContribution);
        ot->SetSubsystemName(QStringLiteral("Cabin-"));
        for (double order : {2.0, 4.5}) {
            auto* f = new CZuRpmPcFunc(QStringLiteral("PC"), nullptr, ElementKind::PowerContribution);
            // A fresh contribution for each RPM; they are handed over by raw pointer and not
            // deleted here.
            for (double rpm : {1000.0, 2000.0, 3000.0})
                f->AddRpmData(rpm, MakeContribution(&table));
            ot->AddOrder(order, f);
        }
    }
};

// Two orders times three RPMs give six blocks. Of the five bands just 160 Hz has flows, so the
// other four leave no trace in the text. With a single flow on either side, both rates are 100 %.
TEST(ZuOTPathFunc, DumpWritesOneBlockPerOrderRpmAndBandWithFlows)
{
    TestEnvironment env;
    PathFixture fx;
    auto block = [](const char* order, const char* rpm) {
        return QStringLiteral("O=%1,R=%2,F=160\tFlow in from\tInflow Power (W)\tRate (%)\tFlow out to"
                              "\tOutflow Power (W)\tRate (%)\r\n"
                              "1\tA-F\t1.00e+00\t100.00\tInput Power\t1.00e+00\t100.00\r\n"
                              "\t<<Inflow>>\t1.00e+00\t\t<<Outflow>>\t1.00e+00\t\r\n\r\n")
            .arg(QLatin1String(order), QLatin1String(rpm));
    };
    QString expected = QStringLiteral("Cabin-\r\n");
    // The nesting fixes the block order: all RPMs of order 2 come before the first RPM of order
    // 4.5.
    for (const char* order : {"2", "4.5"}) {
        for (const char* rpm : {"1000", "2000", "3000"})
            expected += block(order, rpm);
    }
    EXPECT_EQ(Dump([&](CStdioFile* file) { EXPECT_EQ(fx.ot->WriteData(file, QString()), TRUE); }), expected);
}

// Band 2 has one flow line followed by the sums, as the dump test shows, but the row count comes
// from band 0, whatever band is asked for. Hence the count is 2, the cell where <<Inflow>> would
// stand is empty, and the copy ends after the A-F line.
TEST(ZuOTPathFunc, TheTableIsTheFirstRpmTableOfTheFirstOrderWithTheCountsOfBandZero)
{
    TestEnvironment env;
    PathFixture fx;
    EXPECT_EQ(fx.ot->GetTableDataType(), 4);
    EXPECT_EQ(fx.ot->GetTableFreqCount(), 5);
    EXPECT_EQ(fx.ot->GetTableRowCount(2), 2); // band 0 has no flows
    EXPECT_EQ(fx.ot->GetTableColCount(1), 7);
    // The band label is empty although the table reports five bands; the frequency appears in the
    // copied text instead, as the corner cell 160.
    EXPECT_TRUE(fx.ot->GetFreqIndicator(2).isEmpty());
    EXPECT_EQ(fx.ot->GetTableCellData(1, 1, 2, 2), QStringLiteral("A-F"));
    EXPECT_TRUE(fx.ot->GetTableCellData(2, 1, 2, 2).isEmpty());
    EXPECT_EQ(Capture([&](QTextStream& out) { fx.ot->CopyToClipboard(out, TRUE, 2, nullptr); }),
              QStringLiteral("Cabin-\r\n160\tFlow in from\tInflow Power (W)\tRate (%)\tFlow out to"
                             "\tOutflow Power (W)\tRate (%)\r\n"
                             "1\tA-F\t%1\t%2\tInput Power\t%1\t%2\r\n")
                  .arg(Sci(1), Fix(100)));
}

// There are two ways to have nothing to show: no order at all, or an order whose RPM function
// holds no entry. Both must answer with a null table, zero counts and empty texts.
TEST(ZuOTPathFunc, WithoutAnOrderOrAnEntryTheTableIsEmpty)
{
    CZuOTDpFunc none(QStringLiteral("DP"), nullptr, ElementKind::DominantPaths);
    CZuOTPcFunc noEntry(QStringLiteral("PC"), nullptr, ElementKind::PowerContribution);
    noEntry.AddOrder(2.0, new CZuRpmPcFunc(QStringLiteral("PC"), nullptr, ElementKind::PowerContribution));
    // The casts give both pointers the common base type, which the braced list needs to have a
    // single element type.
    for (const CZuOTPathFunc* f : {static_cast<const CZuOTPathFunc*>(&none), static_cast<const CZuOTPathFunc*>(&noEntry)}) {
        EXPECT_EQ(f->GetShownTable(), nullptr);
        EXPECT_EQ(f->GetTableRowCount(0), 0);
        EXPECT_EQ(f->GetTableColCount(0), 0);
        EXPECT_EQ(f->GetTableFreqCount(), 0);
        EXPECT_TRUE(f->GetTableCellData(0, 0, 0, 2).isEmpty());
        EXPECT_TRUE(Capture([&](QTextStream& out) { f->CopyToClipboard(out, FALSE, 0, nullptr); }).isEmpty());
    }
    // An order counts even when its function is empty; it is just the shown table that is missing.
    EXPECT_EQ(noEntry.GetOrderCount(), 1);
    EXPECT_EQ(noEntry.FindRpmPcFunc(2.0), noEntry.GetRpmPcFunc(0));
    // Orders are matched exactly, without a tolerance, so a look-up has to use the stored value
    // itself.
    EXPECT_EQ(noEntry.FindRpmPcFunc(2.0000001), nullptr);
    EXPECT_EQ(none.GetRpmDpFunc(0), nullptr);
}

// Looks at the last RPM entry of the last order, so a loop that stops after the first order or the
// first entry is caught.
TEST(ZuOTPathFunc, SubsystemTableReachesEveryPowerContribution)
{
    PathFixture fx;
    CZuSubsystemTable other;
    fx.ot->SetSubsystemTable(&other);
    // The cast holds because the fixture put nothing but power contributions into these functions.
    const auto* pc = static_cast<CHSEAPowerContribution*>(fx.ot->GetRpmPcFunc(1)->GetRpmData(2));
    EXPECT_EQ(pc->GetSubsystemTable(), &other);
}

// The expected bytes are built by hand for one order at 2.0, with a single RPM function that has
// no entries.
QByteArray PathFixtureBytes()
{
    Bytes b;
    b.newClass(0, "CZuOTPcFunc").u8(1);
    TableData(b, "PC", ElementKind::PowerContribution, 4);
    // Orders and functions are two separate lists, each with its own count, and belong together by
    // position.
    b.i32(1).f64(2.0).i32(1);
    b.newClass(0, "CZuRpmPcFunc");
    // The kind is a literal here, while the table part above uses the enumerator. Renumbering the
    // enumerator would therefore make the comparison fail, which is what keeps stored files
    // readable.
    Element(b, "PC", 56).u16(1).u16(0).str("Cabin-");
    // The table's own subsystem name follows that of the inner function, and the gear factor comes
    // last.
    b.str("Cabin-").f32(0.5f);
    return b;
}

// Storing and loading are checked separately against the same fixed bytes. A plain round trip
// would still pass if both sides changed in the same way.
TEST(ZuOTPathFunc, ArchiveForm)
{
    CZuOTPcFunc ot(QStringLiteral("PC"), nullptr, ElementKind::PowerContribution);
    ot.SetSubsystemName(QStringLiteral("Cabin-"));
    ot.SetGearFactor(0.5f);
    auto* f = new CZuRpmPcFunc(QStringLiteral("PC"), nullptr, ElementKind::PowerContribution);
    f->SetSubsystemName(QStringLiteral("Cabin-"));
    ot.AddOrder(2.0, f);
    EXPECT_EQ(Store([&](CArchive& ar) { ar.WriteObject(&ot); }), PathFixtureBytes());
    Load(PathFixtureBytes(), [](CArchive& ar) {
        auto read = ar.ReadOwned<CZuOTPcFunc>();
        EXPECT_EQ(read->GetOrderCount(), 1);
        EXPECT_EQ(read->GetRpmPcFunc(0)->GetSubsystemName(), QStringLiteral("Cabin-"));
        EXPECT_EQ(read->GetGearFactor(), 0.5f);
        EXPECT_EQ(read->GetSubsystemName(), QStringLiteral("Cabin-"));
    });
}

// ---------------------------------------------------------------- multi-vector per order

std::unique_ptr<CZuOTMultiVecFunc> MakeOTMultiVec()
{
    // One order with one RPM entry of two bands and two columns, one value of which is missing.
    auto ot = std::make_unique<CZuOTMultiVecFunc>(QStringLiteral("SPL by input"), nullptr, ElementKind::SplBySingleInput);
    ot->SetSubsystemName(QStringLiteral("Cabin-"));
    auto* f = new CZuRpmMultiVecFunc(QStringLiteral("2"), ot.get(), 96);
    // This table is gone when the function returns, yet the dump still prints A and B, so the
    // vector function must keep its own copy of the names.
    CZuSubsystemTable names;
    names.Add(QStringLiteral("A"));
    names.Add(QStringLiteral("B"));
    auto* v = new CZuVecFunc(QStringLiteral("v"), &names, 2, nullptr, ElementKind::SplBySingleInput);
    v->DataIndex(0) = 100.0;
    v->DataIndex(1) = 125.0;
    v->DataValue(0, 0) = 1.5;
    // Infinity marks a missing value; the dump writes it as ---.
    v->DataValue(0, 1) = std::numeric_limits<double>::infinity();
    v->DataValue(1, 0) = 2.0;
    v->DataValue(1, 1) = 0.25;
    f->AddRpmData(3000.0, v);
    EXPECT_EQ(ot->AddOrder(2.0, f), TRUE);
    return ot;
}

// A refused order leaves the count at 1, and asking for an order past the end gives 0.0. The
// function holds data, yet its table has no rows, columns or bands, and even a copy with header
// writes nothing.
TEST(ZuOTMultiVecFunc, RefusesANullFunctionAndShowsNothingInATable)
{
    auto ot = MakeOTMultiVec();
    EXPECT_EQ(ot->AddOrder(4.0, nullptr), FALSE);
    EXPECT_EQ(ot->GetOrderCount(), 1);
    EXPECT_EQ(ot->GetOrder(1), 0.0);
    EXPECT_EQ(ot->FindRpmSelFunc(2.0), ot->GetRpmSelFunc(0));
    EXPECT_EQ(ot->FindRpmSelFunc(2.0000001), nullptr);
    EXPECT_EQ(ot->GetTableRowCount(0), 0);
    EXPECT_EQ(ot->GetTableColCount(0), 0);
    EXPECT_EQ(ot->GetTableFreqCount(), 0);
    EXPECT_TRUE(ot->GetTableCellData(0, 0, 0, 2).isEmpty());
    EXPECT_TRUE(Capture([&](QTextStream& out) { ot->CopyToClipboard(out, TRUE, 0, nullptr); }).isEmpty());
}

// The path tables of the orders, the order multi-vector function and the
// RPM multi-vector function (Local Point Data among them) take no paste:
// whatever the text and the cell, the refusal says the table takes none,
// not that the text missed its cells, and nothing changes.
TEST(PasteIntoATableThatTakesNone, SaysTheTableTakesNone)
{
    // Two of the four functions hold data and two are empty, so the refusal cannot depend on the
    // contents.
    TestEnvironment env;
    PathFixture fx;
    auto dp = std::make_unique<CZuOTDpFunc>(QStringLiteral("DP"), nullptr, ElementKind::DominantPaths);
    auto otMultiVec = MakeOTMultiVec();
    auto rpmMultiVec = std::make_unique<CZuRpmMultiVecFunc>(QStringLiteral("Local Point Data [Cabin]"), nullptr,
                                                            ElementKind::LocalPointBandResponse);
    // The four classes are called through one signature so that a single loop can drive them.
    const struct {
        const char* name;
        std::function<CoreStatus(QTextStream&, const QPoint&)> paste;
    } tables[] = {
        {"order power contributions", [&](QTextStream& in, const QPoint& p) { return fx.ot->PasteFromClipboard(in, 0, &p); }},
        {"order dominant paths", [&](QTextStream& in, const QPoint& p) { return dp->PasteFromClipboard(in, 0, &p); }},
        {"order multi-vector", [&](QTextStream& in, const QPoint& p) { return otMultiVec->PasteFromClipboard(in, 0, &p); }},
        {"RPM multi-vector", [&](QTextStream& in, const QPoint& p) { return rpmMultiVec->PasteFromClipboard(in, 0, &p); }},
    };
    // Taken before the twelve pastes (four tables, three texts) and compared after the last one.
    // It covers the power contributions.
    const QString before = Capture([&](QTextStream& out) { fx.ot->CopyToClipboard(out, TRUE, 0, nullptr); });
    for (const auto& t : tables) {
        // The empty text matters as well: it has no field to misplace, but must still get the same
        // refusal.
        for (const char* text : {"5\t6\n", "1\n", ""}) {
            SCOPED_TRACE(testing::Message() << t.name << " pasted \"" << text << '"');
            Feed(QString::fromLatin1(text), [&](QTextStream& in) {
                EXPECT_EQ(t.paste(in, QPoint(1, 1)).id(), TypedNumberIds::TableTakesNoPaste);
            });
        }
    }
    EXPECT_EQ(Capture([&](QTextStream& out) { fx.ot->CopyToClipboard(out, TRUE, 0, nullptr); }), before);
}

// One block per order and RPM, with the column names in its heading line and a row per band. The
// missing value becomes --- while its neighbours keep six decimals.
TEST(ZuOTMultiVecFunc, DumpMarksMissingValues)
{
    auto ot = MakeOTMultiVec();
    EXPECT_EQ(Dump([&](CStdioFile* file) { EXPECT_EQ(ot->WriteData(file, QString()), TRUE); }),
              QStringLiteral("##### CZuOTMultiVecFunc #####\r\nSUBSYSTEM:\tCabin-\r\n\r\n"
                             "ORDER:2, RPM:3000\tA\tB\r\n100\t1.500000e+00\t---\r\n125\t2.000000e+00\t2.500000e-01\r\n"
                             "\r\n"));
}

// 0.1f has no exact binary form, so a detour through rounded text could change its last bit.
TEST(ZuOTMultiVecFunc, ArchiveFormKeepsTheGearFactorBitForBit)
{
    Bytes b;
    b.newClass(0, "CZuOTMultiVecFunc").u8(1);
    // A plain element part stands here, without the table part that the path functions store.
    Element(b, "SPL by input", 96).u16(1).u16(0);
    b.i32(1).f64(2.0).i32(1);
    b.newClass(0, "CZuRpmMultiVecFunc");
    Element(b, "2", 96).u16(1).u16(0).str("Cabin-");
    // The gear factor comes before the subsystem name, the reverse of the path functions. Swapping
    // the two would make existing data unreadable.
    b.f32(0.1f).str("Cabin-");

    CZuOTMultiVecFunc ot(QStringLiteral("SPL by input"), nullptr, ElementKind::SplBySingleInput);
    ot.SetSubsystemName(QStringLiteral("Cabin-"));
    ot.SetGearFactor(0.1f);
    auto* f = new CZuRpmMultiVecFunc(QStringLiteral("2"), nullptr, ElementKind::SplBySingleInput);
    f->SetSubsystemName(QStringLiteral("Cabin-"));
    ot.AddOrder(2.0, f);
    EXPECT_EQ(Store([&](CArchive& ar) { ar.WriteObject(&ot); }), b.data());
    Load(b, [](CArchive& ar) {
        auto read = ar.ReadOwned<CZuOTMultiVecFunc>();
        const float gear = read->GetGearFactor();
        const float expected = 0.1f;
        // Compares the bytes themselves, so the check has no tolerance of any kind.
        EXPECT_EQ(std::memcmp(&gear, &expected, sizeof(float)), 0);
        EXPECT_EQ(read->GetSubsystemName(), QStringLiteral("Cabin-"));
        EXPECT_EQ(read->GetOrderCount(), 1);
        EXPECT_EQ(read->GetRpmSelFunc(0)->GetName(), QStringLiteral("2"));
    });
}

// ---------------------------------------------------------------- order multi-vector function

TEST(COTMultiVecFunc, RowHeadersAreRpmValues)
{
    FakeEnvironment env;
    auto* columns = new CZuSubsystemTable;
    columns->Add(QStringLiteral("1"));
    COTMultiVecFunc f(QStringLiteral("Orders"), columns, 2, nullptr, ElementKind::OrderResponse);
    f.DataIndex(0) = 2500.0;
    f.DataIndex(1) = 2750.5;
    f.DataValue(1, 0) = 0.5;
    EXPECT_EQ(f.GetTableCellData(1, 0, 0, 2), QStringLiteral("2500.00"));
    EXPECT_EQ(f.GetTableCellData(2, 0, 0, 2), QStringLiteral("2750.50"));
    EXPECT_TRUE(f.GetTableCellData(3, 0, 0, 2).isEmpty());
    EXPECT_EQ(f.GetTableCellData(2, 1, 0, 2), QStringLiteral("5.00e-01"));
}

// The copy takes over name, kind, owner, table type, subsystem name and data. Its column table is
// a separate object with the same texts, so neither function depends on the other's table.
TEST(COTMultiVecFunc, CopyOfAMultiVectorFunction)
{
    auto* columns = new CZuSubsystemTable;
    columns->Add(QStringLiteral("1"));
    columns->Add(QStringLiteral("2"));
    CMElement owner(QStringLiteral("IE"), nullptr, ElementKind::InputEnergyFolder);
    CMultiVectorFunction source(QStringLiteral("Orders"), columns, 2, &owner, ElementKind::OrderResponse);
    source.SetSubsystemName(QStringLiteral("S-F"));
    source.SetTableDataType(3);
    source.DataIndex(1) = 2000.0;
    source.DataValue(1, 1) = 7.0;
    COTMultiVecFunc copy(source);
    EXPECT_EQ(copy.GetName(), QStringLiteral("Orders"));
    EXPECT_EQ(copy.GetKind(), ElementKind::OrderResponse);
    EXPECT_EQ(copy.GetOwner(), &owner);
    EXPECT_EQ(copy.GetTableDataType(), 3);
    EXPECT_EQ(copy.GetSubsystemName(), QStringLiteral("S-F"));
    EXPECT_EQ(copy.GetColumnTable()->At(1), QStringLiteral("2"));
    EXPECT_NE(copy.GetColumnTable(), source.GetColumnTable());
    EXPECT_EQ(copy.DataIndex(1), 2000.0);
    EXPECT_EQ(copy.DataValue(1, 1), 7.0);
    // A plain multi-vector function has no orders to give, so the list starts empty and whoever
    // makes the copy has to set it.
    EXPECT_EQ(copy.GetOrderList().GetSize(), 0);
}

// One RPM row with two order columns. The data goes in row by row, and the order list is its count
// followed by the values.
TEST(COTMultiVecFunc, ArchiveFormIsAVersionByteTheMultiVectorPartAndTheOrderList)
{
    Bytes b;
    // Schema 2 is the form with a subsystem name after the column table; schema 1 goes on without
    // that string.
    b.newClass(2, "COTMultiVecFunc").u8(0);
    VecFuncBody(b, "Orders", ElementKind::OrderResponse, {2500.0}, {"1", "2"}, {1.0, 2.0});
    b.newClass(1, "CZuSubsystemTable");
    Strings(b, {"1", "2"});
    b.str("S-F").u8(0).i32(2).f64(1.0).f64(2.5);

    auto* columns = new CZuSubsystemTable;
    columns->Add(QStringLiteral("1"));
    columns->Add(QStringLiteral("2"));
    COTMultiVecFunc f(QStringLiteral("Orders"), columns, 1, nullptr, ElementKind::OrderResponse);
    f.SetSubsystemName(QStringLiteral("S-F"));
    f.DataIndex(0) = 2500.0;
    f.DataValue(0, 0) = 1.0;
    f.DataValue(0, 1) = 2.0;
    f.SetOrderList(COrderList{1.0, 2.5});
    EXPECT_EQ(Store([&](CArchive& ar) { ar.WriteObject(&f); }), b.data());
    Load(b, [](CArchive& ar) {
        auto read = ar.ReadOwned<COTMultiVecFunc>();
        EXPECT_EQ(read->GetOrderList().GetSize(), 2);
        EXPECT_EQ(read->GetOrderList()[1], 2.5);
        EXPECT_EQ(read->GetSubsystemName(), QStringLiteral("S-F"));
        EXPECT_EQ(read->DataValue(0, 1), 2.0);
    });
}

} // namespace

namespace {

// Children of kind OrderResponse and Energy are replaced by order functions, the Spl one is left
// alone. The replacements go to the end of the folder in their former sequence, so the four
// children end up as Spl, the existing order function, OrderResponse, Energy.
TEST(COTMultiVecFunc, OldOrderResultsAreUpgradedWithOneOrderPerVector)
{
    CMElement folder(QStringLiteral("Input Energy"), nullptr, ElementKind::InputEnergyFolder);
    // The name carries the kind number, which lets the checks below tell the children apart after
    // they have moved.
    auto add = [&](int kind, int columns) {
        auto* names = new CZuSubsystemTable;
        for (int c = 0; c < columns; ++c)
            names->Add(QString::number(c + 1));
        auto* f = new CMultiVectorFunction(QStringLiteral("k%1").arg(kind), names, 1, nullptr, kind);
        // Written to the last column, so a conversion that drops columns or values shows up: for
        // three columns this is cell (0, 2).
        f->DataValue(0, columns - 1) = kind;
        folder.AddChild(f);
    };
    add(ElementKind::OrderResponse, 3);
    add(ElementKind::Spl, 2);
    add(ElementKind::Energy, 1);
    // Already of the new type; it has to stay the very same object, not be converted a second
    // time.
    auto* already = new COTMultiVecFunc(QStringLiteral("new"), new CZuSubsystemTable, 1, nullptr, ElementKind::CountPerRpmStep);
    folder.AddChild(already);

    CHookInstallations upgrader;
    InstallResultUpgrader(&upgrader);
    // This changes the folder's child list in place, so child positions taken before the call no
    // longer hold.
    UpgradeToOTMultiVecFunctions(&folder);
    ASSERT_EQ(folder.GetChildCount(), 4);
    EXPECT_EQ(folder.GetChild(0)->GetName(), QStringLiteral("k54"));
    EXPECT_EQ(folder.GetChild(1), already);
    auto* k93 = dynamic_cast<COTMultiVecFunc*>(folder.GetChild(2));
    ASSERT_TRUE(k93);
    EXPECT_EQ(k93->GetName(), QStringLiteral("k93"));
    EXPECT_EQ(k93->GetOwner(), &folder);
    // The orders are simply numbered from 1 by column: three columns give 1, 2, 3 and one column
    // gives 1.
    EXPECT_EQ(k93->GetOrderList(), (COrderList{1.0, 2.0, 3.0}));
    EXPECT_EQ(k93->DataValue(0, 2), 93.0);
    auto* k5 = dynamic_cast<COTMultiVecFunc*>(folder.GetChild(3));
    ASSERT_TRUE(k5);
    EXPECT_EQ(k5->GetOrderList(), (COrderList{1.0}));
}

} // namespace

namespace {

// Two functions of the same class follow each other, which shows how the archive writes a repeated
// class.
TEST(ZuOTPathFunc, DominantPathTablesStoreTheirOrderFunctions)
{
    Bytes b;
    b.newClass(0, "CZuOTDpFunc").u8(1);
    TableData(b, "DP", ElementKind::DominantPaths, 4);
    // Both orders come first, then the function count, then the functions in the same sequence.
    b.i32(2).f64(1.0).f64(2.0).i32(2);
    b.newClass(0, "CZuRpmDpFunc");
    Element(b, "DP", 55).u16(1).u16(0).str("Cabin-");
    // The class name is written once and referred to by number afterwards. Classes and objects
    // share one count: the outer class is 1, the outer object 2 and the RPM function class 3.
    b.classRef(3);
    Element(b, "DP", 55).u16(1).u16(0).str("Cabin-");
    b.str("Cabin-").f32(2.0f);

    CZuOTDpFunc ot(QStringLiteral("DP"), nullptr, ElementKind::DominantPaths);
    ot.SetSubsystemName(QStringLiteral("Cabin-"));
    ot.SetGearFactor(2.0f);
    for (double order : {1.0, 2.0}) {
        auto* f = new CZuRpmDpFunc(QStringLiteral("DP"), nullptr, ElementKind::DominantPaths);
        f->SetSubsystemName(QStringLiteral("Cabin-"));
        ot.AddOrder(order, f);
    }
    EXPECT_EQ(Store([&](CArchive& ar) { ar.WriteObject(&ot); }), b.data());
    Load(b, [](CArchive& ar) {
        auto read = ar.ReadOwned<CZuOTDpFunc>();
        EXPECT_EQ(read->GetOrderCount(), 2);
        // Order 2 is the second entry, so this fails if orders and functions are paired up wrongly
        // on loading.
        EXPECT_EQ(read->FindRpmDpFunc(2.0), read->GetRpmDpFunc(1));
        EXPECT_EQ(read->GetGearFactor(), 2.0f);
    });
}

// Loading must accept schema 1 and leave the name empty. There is no storing half, because these
// functions are stored with schema 2.
TEST(COTMultiVecFunc, AnOlderMultiVectorPartLoadsWithoutSubsystemName)
{
    Bytes b;
    b.newClass(1, "COTMultiVecFunc").u8(0);
    VecFuncBody(b, "Orders", ElementKind::OrderResponse, {2500.0}, {"1"}, {1.0});
    b.newClass(1, "CZuSubsystemTable");
    Strings(b, {"1"});
    // The subsystem name would stand before this byte. A reader that expected it here would take
    // the following bytes for a string and lose its place.
    b.u8(0).i32(1).f64(1.0);
    Load(b, [](CArchive& ar) {
        auto read = ar.ReadOwned<COTMultiVecFunc>();
        EXPECT_TRUE(read->GetSubsystemName().isEmpty());
        EXPECT_EQ(read->GetOrderList(), (COrderList{1.0}));
    });
}

} // namespace
