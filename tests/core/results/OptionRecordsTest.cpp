// The calculation options with their order and local-point lists, and the
// RPM options: defaults, rules and archive forms.
#include "core/results/CalcOptions.h"
#include "core/results/RPMOptions.h"

#include "platform/NumberText.h"
#include "core/elements/ZfxOle.h"

#include "platform/Archive.h"
#include "platform/ScopedHook.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using testing_support::Bytes;
using testing_support::Load;
using testing_support::Store;
using testing_support::TestEnvironment;

namespace {

// Gives the orders as a plain vector, which can be compared with a literal list and is printed in
// full when a check fails.
std::vector<double> Orders(const COrderList& l) { return l.Vector(); }

// ---------------------------------------------------------------- order list

TEST(OrderListFind, MatchesWithinTwoToTheMinus23)
{
    const COrderList l{1.0, 2.0, 3.0, 4.0};
    // 2^-23 is about 1.19e-7. The first value is 1e-7 away from 2.0 and matches, the next one is
    // 1e-3 away and does not.
    EXPECT_EQ(l.Find(2.0000001), 1);
    EXPECT_EQ(l.Find(2.001), -1);
    // Near 2.0 a double resolves far finer steps than 2^-24, so the offsets here are exact and the
    // two lines lie clearly on either side of the limit.
    EXPECT_EQ(l.Find(2.0 + std::ldexp(1.0, -24)), 1);
    EXPECT_EQ(l.Find(2.0 + std::ldexp(1.0, -23)), -1); // not below the tolerance
    EXPECT_EQ(l.Find(4.0), 3);
    EXPECT_EQ(COrderList{}.Find(1.0), -1);
}

// Index 2 holds exactly 2.0, but index 1 is within the tolerance and comes first. Find stops at
// the first match and does not look for the nearest one.
TEST(OrderListFind, GivesTheFirstOfNearOrders)
{
    const COrderList l{2.5, 2.0 + std::ldexp(1.0, -25), 2.0};
    EXPECT_EQ(l.Find(2.0), 1);
}

TEST(OrderListSort, Ascending)
{
    COrderList l{3.0, 1.0, 2.5};
    l.Sort();
    EXPECT_EQ(Orders(l), (std::vector<double>{1.0, 2.5, 3.0}));
    // Equal orders are kept: the 2.0 given twice is there twice after sorting.
    COrderList d{4.0, 3.0, 2.0, 1.0, 2.0};
    d.Sort();
    EXPECT_EQ(Orders(d), (std::vector<double>{1.0, 2.0, 2.0, 3.0, 4.0}));
}

TEST(OrderListEquality, CountsAndTolerance)
{
    // Counts must agree, then the orders are compared in pairs with a tolerance, as in Find: a
    // difference of 2^-24 is equal, one of 0.001 is not.
    EXPECT_TRUE((COrderList{1.0, 2.0}) == (COrderList{1.0, 2.0 + std::ldexp(1.0, -24)}));
    EXPECT_TRUE((COrderList{1.0, 2.0}) != (COrderList{1.0, 2.001}));
    EXPECT_TRUE((COrderList{1.0, 2.0}) != (COrderList{1.0, 2.0, 3.0}));
}

TEST(OrderListArchive, VersionByteCountAndDoubles)
{
    const QByteArray bytes = Bytes().u8(0).i32(3).f64(1.0).f64(1.5).f64(6.0);
    // Starts with an order of its own, which has to be gone after loading: reading replaces the
    // list and does not add to it.
    COrderList l{9.0};
    Load(bytes, [&](CArchive& ar) { ar >> l; });
    EXPECT_EQ(Orders(l), (std::vector<double>{1.0, 1.5, 6.0}));
    EXPECT_EQ(Store([&](CArchive& ar) { ar << l; }), bytes);
}

TEST(OrderListArchive, CountBeyondTheDataOrNegativeIsAnArchiveError)
{
    // Only two doubles follow. 3 is the count that misses by one, 0x7FFFFFFF the largest possible,
    // -1 the negative case.
    for (std::int32_t count : {0x7FFFFFFF, 3, -1}) {
        const QByteArray bytes = Bytes().u8(0).i32(count).f64(1.0).f64(2.0);
        COrderList l{1.0, 2.0, 3.0, 4.0};
        EXPECT_THROW(Load(bytes, [&](CArchive& ar) { ar >> l; }, false), CArchiveException) << count;
        // The list still holds its four orders, so the count has to be checked before the old
        // content is given up.
        EXPECT_EQ(l.GetSize(), 4) << count;
    }
}

// ---------------------------------------------------------------- local-point entries

std::vector<int> Flags(const CSubsystemLPInfo& e)
{
    std::vector<int> f;
    for (int i = 0; i < e.GetLPCount(); ++i)
        f.push_back(e.GetLPFlag(i));
    return f;
}

TEST(SubsystemLPInfo, CountConstructorAndSetLPCountSetEveryFlag)
{
    EXPECT_EQ(CSubsystemLPInfo().GetLPCount(), 0);
    EXPECT_EQ(CSubsystemLPInfo(0).GetLPCount(), 0);
    EXPECT_EQ(Flags(CSubsystemLPInfo(3)), (std::vector<int>{1, 1, 1}));
    CSubsystemLPInfo e(3);
    e.SetLPFlag(1, 0);
    ASSERT_EQ(Flags(e), (std::vector<int>{1, 0, 1}));
    // SetLPCount is no plain resize: it sets all flags again, and the 0 at index 1 is lost though
    // that entry still exists. Flags to be cleared must therefore be cleared after the count is
    // set.
    e.SetLPCount(4);
    EXPECT_EQ(Flags(e), (std::vector<int>{1, 1, 1, 1}));
    e.SetLPFlag(3, 0);
    e.SetAllLPFlags();
    EXPECT_EQ(Flags(e), (std::vector<int>{1, 1, 1, 1}));
}

TEST(SubsystemLPInfo, EqualityNeedsNameCountAndFlags)
{
    CSubsystemLPInfo a(2), b(2), c(3);
    a.SetName(QStringLiteral("Floor-F"));
    b.SetName(QStringLiteral("Floor-F"));
    c.SetName(QStringLiteral("Floor-F"));
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a != c); // same name and flags, different counts
    b.SetLPFlag(0, 0);
    EXPECT_TRUE(a != b);
    b.SetLPFlag(0, 1);
    // The flags are equal again by now, so the lower-case name alone makes the entries differ:
    // names are compared with case.
    b.SetName(QStringLiteral("floor-F"));
    EXPECT_TRUE(a != b);
}

// The list accepts the same name twice and the search returns the first of them. "Dash" finds
// nothing, as the start of a name is not enough.
TEST(SubsystemLPInfoList, FindByNameIsExact)
{
    CSubsystemLPInfoList list;
    for (const char* n : {"Floor-F", "Dash-F", "Floor-F"}) {
        CSubsystemLPInfo e(1);
        e.SetName(QString::fromLatin1(n));
        list.Add(e);
    }
    EXPECT_EQ(list.FindByName(QStringLiteral("Floor-F")), 0);
    EXPECT_EQ(list.FindByName(QStringLiteral("Dash-F")), 1);
    EXPECT_EQ(list.FindByName(QStringLiteral("Dash")), -1);
    EXPECT_EQ(list.FindByName(QString()), -1);
}

// ---------------------------------------------------------------- calculation options

TEST(CalcOptionsDefaults, EmptyStore)
{
    TestEnvironment env;
    CCalcOptions o;
    EXPECT_EQ(o.GetHighPassFrequency(), 20.0f);
    EXPECT_EQ(o.GetWindowType(), 0);
    EXPECT_EQ(o.GetOTBandWidth(), 50.0f);
    // This default holds for a new object. A record below schema 6 does not fall back to it but
    // gets 5000 / line count, which is 6.25 at 800 lines.
    EXPECT_EQ(o.GetFrequencyStep(), 62.5f);
    EXPECT_EQ(o.GetLineCount(), 800.0f);
    EXPECT_EQ(Orders(*o.GetOrderList()), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(o.GetSubsystemLPInfoList()->GetSize(), 0);
    EXPECT_TRUE(env.ui().Messages().empty());
}

TEST(CalcOptionsDefaults, WindowTypeFromTheStore)
{
    TestEnvironment env;
    CCalcOptions o;
    o.SetWindowType(3);
    // The default lives in the settings store, not in the object: once it is saved, the static
    // getter and each newly made object read 3 from there.
    ASSERT_EQ(o.SaveDefaultWindowType(), TRUE);
    EXPECT_EQ(CCalcOptions::GetDefaultWindowType(), 3);
    EXPECT_EQ(CCalcOptions().GetWindowType(), 3);
    {
        CHSEARegOptions reg;
        ASSERT_TRUE(reg.Open());
        // Puts a value into the store that is no window type. Reading the default then gives 0 and
        // not -1.
        ASSERT_TRUE(reg.SetDWord("DAQ_DataWindowing", -1));
    }
    EXPECT_EQ(CCalcOptions::GetDefaultWindowType(), 0);
}

TEST(CalcOptionsDefaults, ClosedStoreGivesRectangularAndSaveFails)
{
    TestEnvironment env;
    CFailingSettingsBackend failing;
    // The object is built and saved while the failing backend is installed, and the results are
    // kept in variables. The hook is taken back before the checks, so these run with the usual
    // backend again.
    CScopedHook backend = InstallHook(SetSettingsBackend, &failing);
    const int type = CCalcOptions::GetDefaultWindowType();
    CCalcOptions o;
    o.SetWindowType(2);
    const BOOL saved = o.SaveDefaultWindowType();
    backend.Restore();
    EXPECT_EQ(type, 0);
    EXPECT_EQ(o.GetHighPassFrequency(), 20.0f);
    EXPECT_EQ(saved, FALSE);
}

// The local-point list of the fixtures: one entry "Floor-F" with flags 1, 0, 1.
Bytes& LPList(Bytes& b) { return b.u16(1).str("Floor-F").u16(3).i32(1).i32(0).i32(1); }

// One archive schema with its bytes and the values expected after loading. The high-pass
// frequency, the window type and the local-point list are the same in all rows and are checked by
// the test itself, so they are not fields here.
struct CalcSchemaCase {
    unsigned schema;
    QByteArray body;               // the fields after the class record
    std::vector<double> orders;
    float otBandWidth;
    float lineCount;
    float frequencyStep;           // 5000 / line count below schema 6
};

// GoogleTest finds this by the argument's type, so it must stay in the namespace of
// CalcSchemaCase. A failure then names the schema in place of dumping the struct's bytes.
void PrintTo(const CalcSchemaCase& c, std::ostream* os) { *os << "schema " << c.schema; }

// All schemas begin with the high-pass frequency and window type and end with the local-point
// list; fill writes what differs in between. Since the list comes last, a field read too much or
// too little shifts it and shows up in its check.
QByteArray Body(const std::function<void(Bytes&)>& fill)
{
    Bytes b;
    b.f32(10.0f).i32(3); // high-pass, window type
    fill(b);
    LPList(b);
    return b;
}

// The newest schema must stay first, as the storing test takes its expected bytes from row 0.
// Schema 7 has two more words before the list, which are read and dropped. Schema 5 derives the
// step, 5000 / 1600 = 3.125. Schema 4 stores 1234 lines, but 800 is used, giving 6.25. Schemas 1
// and 2 store an order count, 6, which means 1 to 6; schema 0 has none and gets the default 1 to
// 4.
std::vector<CalcSchemaCase> CalcSchemaCases()
{
    auto orderList = [](Bytes& b) { b.u8(0).i32(2).f64(1.5).f64(2.0); };
    return {
        {8, Body([&](Bytes& b) { orderList(b); b.f32(30.0f).f32(1600.0f).f32(12.5f); }), {1.5, 2.0}, 30.0f, 1600.0f, 12.5f},
        {7, Body([&](Bytes& b) { orderList(b); b.f32(30.0f).f32(1600.0f).f32(12.5f).u32(0xDEADBEEF).u32(0x01020304); }),
         {1.5, 2.0}, 30.0f, 1600.0f, 12.5f},
        {6, Body([&](Bytes& b) { orderList(b); b.f32(30.0f).f32(1600.0f).f32(12.5f); }), {1.5, 2.0}, 30.0f, 1600.0f, 12.5f},
        {5, Body([&](Bytes& b) { orderList(b); b.f32(30.0f).f32(1600.0f); }), {1.5, 2.0}, 30.0f, 1600.0f, 3.125f},
        {4, Body([&](Bytes& b) { orderList(b); b.f32(30.0f).f32(1234.0f); }), {1.5, 2.0}, 30.0f, 800.0f, 6.25f},
        {3, Body([&](Bytes& b) { orderList(b); b.f32(30.0f); }), {1.5, 2.0}, 30.0f, 800.0f, 6.25f},
        {2, Body([&](Bytes& b) { b.i32(6).f32(30.0f); }), {1, 2, 3, 4, 5, 6}, 30.0f, 800.0f, 6.25f},
        {1, Body([&](Bytes& b) { b.i32(6); }), {1, 2, 3, 4, 5, 6}, 50.0f, 800.0f, 6.25f},
        {0, Body([](Bytes&) {}), {1, 2, 3, 4}, 50.0f, 800.0f, 6.25f},
    };
}

class CalcOptionsSchema : public testing::TestWithParam<CalcSchemaCase> {};

TEST_P(CalcOptionsSchema, ReadsTheFieldsOfItsSchema)
{
    TestEnvironment env;
    const CalcSchemaCase& c = GetParam();
    // The schema travels in the class record and not in the body, so the reader has to choose the
    // fields from there.
    const QByteArray bytes = Bytes().newClass(c.schema, "CCalcOptions").raw(c.body);
    std::unique_ptr<CCalcOptions> o;
    Load(bytes, [&](CArchive& ar) { o = ar.ReadOwned<CCalcOptions>(); });
    ASSERT_TRUE(o);
    EXPECT_EQ(o->GetHighPassFrequency(), 10.0f);
    EXPECT_EQ(o->GetWindowType(), 3);
    EXPECT_EQ(Orders(*o->GetOrderList()), c.orders);
    EXPECT_EQ(o->GetOTBandWidth(), c.otBandWidth);
    EXPECT_EQ(o->GetLineCount(), c.lineCount);
    EXPECT_EQ(o->GetFrequencyStep(), c.frequencyStep);
    const CSubsystemLPInfoList& list = *o->GetSubsystemLPInfoList();
    ASSERT_EQ(list.GetSize(), 1);
    EXPECT_EQ(list[0].GetName(), QStringLiteral("Floor-F"));
    EXPECT_EQ(Flags(list[0]), (std::vector<int>{1, 0, 1}));
}

INSTANTIATE_TEST_SUITE_P(AllSchemas, CalcOptionsSchema, testing::ValuesIn(CalcSchemaCases()),
                         [](const testing::TestParamInfo<CalcSchemaCase>& i) {
                             // GoogleTest needs a distinct name for each case, made of letters and
                             // digits; the schema number gives "Schema8" to "Schema0".
                             return "Schema" + std::to_string(i.param.schema);
                         });

TEST(CalcOptionsArchive, StoringWritesTheSchema8Object)
{
    TestEnvironment env;
    CCalcOptions o;
    o.SetHighPassFrequency(10.0f);
    o.SetWindowType(3);
    o.SetOrderList(COrderList{1.5, 2.0});
    o.SetOTBandWidth(30.0f);
    o.SetLineCount(1600.0f);
    o.SetFrequencyStep(12.5f);
    CSubsystemLPInfo e(3);
    e.SetName(QStringLiteral("Floor-F"));
    e.SetLPFlag(1, 0);
    o.GetSubsystemLPInfoList()->Add(e);
    // The same bytes are read back in the schema 8 case above. The values set here must match that
    // row and the constants in Body and LPList.
    const QByteArray expected = Bytes().newClass(8, "CCalcOptions").raw(CalcSchemaCases()[0].body);
    EXPECT_EQ(Store([&](CArchive& ar) { ar.WriteObject(&o); }), expected);
}

TEST(CalcOptionsArchive, OldOrderCountIsBounded)
{
    TestEnvironment env;
    // Schema 1 stores a bare count and the orders 1 to n are made up from it, so the length of the
    // data sets no limit. kMaxImplicitOrders does, and one more than it is refused like the
    // largest int.
    for (std::int32_t n : {0x7FFFFFFF, CCalcOptions::kMaxImplicitOrders + 1}) {
        const QByteArray bytes =
            Bytes().newClass(1, "CCalcOptions").raw(Body([&](Bytes& b) { b.i32(n); }));
        EXPECT_THROW(Load(bytes, [&](CArchive& ar) { ar.ReadOwned<CCalcOptions>(); }, false),
                     CArchiveException)
            << n;
    }
    // No orders at all is an empty list.
    const QByteArray none = Bytes().newClass(1, "CCalcOptions").raw(Body([](Bytes& b) { b.i32(0); }));
    std::unique_ptr<CCalcOptions> o;
    Load(none, [&](CArchive& ar) { o = ar.ReadOwned<CCalcOptions>(); });
    ASSERT_TRUE(o);
    EXPECT_EQ(o->GetOrderList()->GetSize(), 0);
}

TEST(CalcOptionsArchive, LocalPointCountsBeyondTheDataAreArchiveErrors)
{
    TestEnvironment env;
    // Serialize is called directly, so the bytes start with the fields. A count word of 0xFFFF
    // announces a 32-bit count behind it: here it is the number of entries that is too large.
    const QByteArray entries = Bytes().f32(20).i32(0).u8(0).i32(0).f32(50).f32(800).f32(62.5f)
                                   .u16(0xFFFF).u32(0x7FFFFFFF).str("Floor-F").u16(0);
    // One valid entry this time, whose flag count of 2^30 would need 4 GB of flags while a single
    // one follows. The count inside an entry must be checked as well as the one of the list.
    const QByteArray flags = Bytes().f32(20).i32(0).u8(0).i32(0).f32(50).f32(800).f32(62.5f)
                                 .u16(1).str("Floor-F").u16(0xFFFF).u32(0x40000000).i32(1);
    for (const QByteArray& body : {entries, flags}) {
        CCalcOptions o;
        EXPECT_THROW(Load(body, [&](CArchive& ar) { o.Serialize(ar); }, false), CArchiveException);
    }
}

TEST(CalcOptionsCopy, CopiesEveryMemberAndDropsSurplusEntries)
{
    TestEnvironment env;
    CCalcOptions a;
    // Values other than the defaults are set throughout, 0 for the high-pass frequency among them,
    // so a member left out of the copy would show its default.
    a.SetHighPassFrequency(0.0f);
    a.SetWindowType(4);
    a.SetOTBandWidth(25.0f);
    a.SetFrequencyStep(3.125f);
    a.SetLineCount(1600.0f);
    a.SetOrderList(COrderList{0.5});
    CSubsystemLPInfo e(2);
    e.SetName(QStringLiteral("Cabin-"));
    a.GetSubsystemLPInfoList()->Add(e);

    CCalcOptions b;
    // The target starts with more entries than the source, and with other flags. After the
    // assignment one entry is left, so the list is replaced and not overwritten from the front.
    for (int i = 0; i < 3; ++i)
        b.GetSubsystemLPInfoList()->Add(CSubsystemLPInfo(5));
    b = a;
    CCalcOptions c(a);
    for (const CCalcOptions* x : {&b, &c}) {
        EXPECT_EQ(x->GetHighPassFrequency(), 0.0f);
        EXPECT_EQ(x->GetWindowType(), 4);
        EXPECT_EQ(x->GetOTBandWidth(), 25.0f);
        EXPECT_EQ(x->GetFrequencyStep(), 3.125f);
        EXPECT_EQ(x->GetLineCount(), 1600.0f);
        EXPECT_EQ(Orders(*x->GetOrderList()), (std::vector<double>{0.5}));
        ASSERT_EQ(x->GetSubsystemLPInfoList()->GetSize(), 1);
        EXPECT_TRUE((*x->GetSubsystemLPInfoList())[0] == e);
    }
}

// ---------------------------------------------------------------- RPM options

std::vector<float> FloatPoints(const CRPMOptions& o)
{
    std::vector<float> p{-1.0f}; // emptied first
    const int n = o.GetRpmPointsFloat(p);
    // The returned count and the vector's length must agree, also for a vector that was not empty
    // on entry.
    EXPECT_EQ(n, static_cast<int>(p.size()));
    return p;
}

std::vector<double> DoublePoints(const CRPMOptions& o)
{
    std::vector<double> p{-1.0}; // emptied first
    const int n = o.GetRpmPoints(p);
    EXPECT_EQ(n, static_cast<int>(p.size()));
    return p;
}

// Leaves the mode as the constructor sets it, which is the range mode, so the three values decide
// the points.
CRPMOptions Range(float start, float end, float step)
{
    CRPMOptions o;
    o.SetStartRpm(start);
    o.SetEndRpm(end);
    o.SetRpmStep(step);
    return o;
}

TEST(RPMOptionsPoints, DefaultGives101PointsFrom1000To6000)
{
    const CRPMOptions o;
    EXPECT_EQ(o.GetRpmStep(), 50.0f);
    std::vector<float> expected;
    for (int i = 0; i <= 100; ++i)
        expected.push_back(1000.0f + 50.0f * i);
    // (6000 - 1000) / 50 + 1 = 101: both ends are points when the step divides the range.
    EXPECT_EQ(FloatPoints(o), expected);
    EXPECT_EQ(DoublePoints(o), std::vector<double>(expected.begin(), expected.end()));
    CArrayEx<float, float> arr;
    EXPECT_EQ(o.GetRpmPointsFloat(arr), 101);
}

// The points are given as floats and serve for both precisions. The ranges with points use whole
// numbers, which a float holds exactly, so widening them to double gives the true double points.
struct RangeCase {
    float start, end, step;
    std::vector<float> expected;
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.start << " to " << c.end << " step " << c.step; }

class RPMOptionsRange : public testing::TestWithParam<RangeCase> {};

TEST_P(RPMOptionsRange, GivesThePointsOfTheRange)
{
    const RangeCase& c = GetParam();
    const CRPMOptions o = Range(c.start, c.end, c.step);
    EXPECT_EQ(FloatPoints(o), c.expected);
    EXPECT_EQ(DoublePoints(o), std::vector<double>(c.expected.begin(), c.expected.end()));
}

// The end is a point only if a step lands on it: 1000 to 1100 by 30 stops at 1090, as 1120 would
// pass the end. The start is compared with the end first, so 3000 to 2000 is empty even without a
// step. A step that is not-a-number acts like no step, and a start that is not-a-number gives no
// points.
INSTANTIATE_TEST_SUITE_P(
    Cases, RPMOptionsRange,
    testing::Values(RangeCase{1000, 1100, 30, {1000, 1030, 1060, 1090}},
                    RangeCase{1100, 1000, 30, {}},                // start above end
                    RangeCase{1000, 1000, 30, {1000}},
                    RangeCase{1000, 2000, 0, {1000}},             // no step: the start alone
                    RangeCase{1000, 2000, -50, {1000}},
                    RangeCase{3000, 2000, 0, {}},
                    RangeCase{1000, 2000, std::numeric_limits<float>::quiet_NaN(), {1000}},
                    RangeCase{std::numeric_limits<float>::quiet_NaN(), 2000, 50, {}}));

TEST(RPMOptionsPoints, AStepTooSmallForTheFloatValueEndsTheRange)
{
    // At 1e8 a float's spacing is 8: adding 1 leaves the value as it is.
    const CRPMOptions o = Range(1e8f, 2e8f, 1.0f);
    EXPECT_EQ(FloatPoints(o), (std::vector<float>{1e8f}));
    // In double precision the step does advance; the point count is capped.
    const std::vector<double> d = DoublePoints(o);
    ASSERT_EQ(d.size(), static_cast<std::size_t>(CRPMOptions::kMaxRangePoints));
    // The last of n points lies n - 1 steps above the start.
    EXPECT_EQ(d.back(), 1e8 + CRPMOptions::kMaxRangePoints - 1);
}

TEST(RPMOptionsPoints, PointCountIsCapped)
{
    // With no finite end, the cap is what keeps this short: a walk by 1 in floats would otherwise
    // go on to 2^24, where adding 1 no longer changes the value.
    const CRPMOptions o = Range(0.0f, std::numeric_limits<float>::infinity(), 1.0f);
    EXPECT_EQ(FloatPoints(o).size(), static_cast<std::size_t>(CRPMOptions::kMaxRangePoints));
}

// A range is taken where it is typed only when it is evaluated at the
// points it names. Counts by hand: floor((end - start) / step) + 1 points
// (whole numbers below 2^24 are exact in a float); at 1e8 a float's
// spacing is 8, so a step of 1 leaves the value as it is.
TEST(RPMOptionsRangeCheck, ARangeOfNoPointOrMorePointsThanEvaluatedIsAFault)
{
    using Fault = CRPMOptions::RangeFault;
    struct Case {
        float start, end, step;
        Fault fault;
    };
    // A step of 0 is a fault only where a second point is asked for: 1000 to 1000 passes, 1000 to
    // 2000 does not. The case at 1e8 would be 1001 points by count, far below the limit; it is
    // refused because the float walk stands still.
    const Case cases[] = {
        {1000, 6000, 50, Fault::kNone},            // 101 points
        {2000, 1000, 50, Fault::kNoPoint},         // the end below the start
        {1000, 999.9f, 50, Fault::kNoPoint},
        {1000, 1000, 0, Fault::kNone},             // the start alone
        {1000, 2000, 0, Fault::kStepNotPositive},
        {1000, 2000, -50, Fault::kStepNotPositive},
        {0, 99999, 1, Fault::kNone},               // 100000 points, the most evaluated
        {0, 100000, 1, Fault::kStepTooSmall},      // 100001
        {0, 199998, 2, Fault::kNone},              // 100000
        {0, 200000, 2, Fault::kStepTooSmall},      // 100001
        {1e8f, 1e8f + 1000, 1, Fault::kStepTooSmall}, // does not advance in a float
        {-2147483648.0f, 2147483647.0f, 50, Fault::kStepTooSmall},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CRPMOptions::CheckRange(c.start, c.end, c.step), c.fault) << c.start << ' ' << c.end << ' ' << c.step;
}

// The smallest step said with a refusal: whole steps by hand (0 to 200000
// by 2 gives 100001 points, by 3 66667; the int range, 2^32 wide as floats,
// needs a step above 2^32 / 100000 = 42949.67); a step of six digits lies
// above the width over the most points and is taken.
TEST(RPMOptionsRangeCheck, TheSmallestStepIsTakenAndLiesJustAboveTheWidthOverTheMostPoints)
{
    EXPECT_EQ(CRPMOptions::SmallestStep(0, 200000, true), 3.0f);
    // 199998 / 2 + 1 is 100000 points, exactly the most evaluated, so 2 is still enough; with
    // 200000 the end adds one point and the next whole step is needed.
    EXPECT_EQ(CRPMOptions::SmallestStep(0, 199998, true), 2.0f);
    EXPECT_EQ(CRPMOptions::SmallestStep(-2147483648.0f, 2147483647.0f, true), 42950.0f);
    // 1e8 to 1e8 + 1000: a float advances by 8 there, by a step of 4 or more.
    const float far = CRPMOptions::SmallestStep(1e8f, 1e8f + 1000, true);
    EXPECT_GE(far, 4.0f);
    EXPECT_LE(far, 8.0f);
    EXPECT_EQ(CRPMOptions::CheckRange(1e8f, 1e8f + 1000, far), CRPMOptions::RangeFault::kNone);
    // above is the width over 100000 and is itself not allowed: 125000 by 1.25 gives 100001
    // points, so the step must be larger. atMost keeps it from being much larger than needed.
    struct Case {
        float start, end;
        double above, atMost;
    };
    const Case cases[] = {
        {0, 125000, 1.25, 1.26},
        {0, 100000, 1.0, 1.01},
        {-2147483648.0f, 2147483647.0f, 42949.67296, 42960.0},
    };
    for (const Case& c : cases) {
        const float step = CRPMOptions::SmallestStep(c.start, c.end, false);
        EXPECT_GT(step, c.above) << c.start << ' ' << c.end;
        EXPECT_LE(step, c.atMost) << c.start << ' ' << c.end;
        EXPECT_EQ(CRPMOptions::CheckRange(c.start, c.end, step), CRPMOptions::RangeFault::kNone);
        // Six significant digits: the text of six digits is the step.
        const std::optional<double> shown = number_text::ReadDouble(QString::number(static_cast<double>(step), 'g', 6));
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(static_cast<float>(*shown), step);
    }
}

namespace {
// Whether the calculations evaluate every point of a range: the points they
// walk, in single and in double precision, end where the next point would
// pass the end, not cut after the most points nor stalled below the end.
bool EvaluatesEveryPoint(float start, float end, float step)
{
    // Uses the real point functions, not a formula, because the rounding that adds up in a long
    // walk decides the border cases.
    const CRPMOptions o = Range(start, end, step);
    const std::vector<float> single = FloatPoints(o);
    const std::vector<double> twice = DoublePoints(o);
    // The emptiness checks come first, as back() needs a point. 0 to 99999 by 1 ends at 99999 and
    // the next point, 100000, passes the end: complete. 0 to 100000 by 1 is cut at 99999 and the
    // next point would still lie in the range, so it is not. A stalled walk fails too, since
    // adding the step leaves its last value.
    return !single.empty() && !twice.empty() && single.back() + step > end &&
           twice.back() + static_cast<double>(step) > static_cast<double>(end);
}

// The decimal one unit of the last digit of a shown number below it:
// "0.0501" gives "0.0500", "42950" "42949", "1.25e+06" "1.24e+06".
QString OneLastDigitBelow(const QString& shown)
{
    // The exponent is split off first so that the borrow works on the mantissa alone; it is put
    // back unchanged at the end.
    const qsizetype e = shown.indexOf(QLatin1Char('e'));
    const QString mantissa = e < 0 ? shown : shown.left(e);
    const QString exponent = e < 0 ? QString() : shown.mid(e);
    // The position of the point is kept and used again below. This works because the digits are
    // replaced in place and their number does not change, so leading zeros stay as well.
    const qsizetype point = mantissa.indexOf(QLatin1Char('.'));
    QString digits = mantissa;
    digits.remove(QLatin1Char('.'));
    // Borrow from the right as in written subtraction.
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        // The first digit from the right that is not 0 goes down by one and ends the loop; the
        // zeros passed on the way have become 9. In "42950" the 0 turns into 9 and the 5 into 4,
        // giving 42949.
        if (digits[i] != QLatin1Char('0')) {
            digits[i] = QChar(digits[i].unicode() - 1);
            break;
        }
        digits[i] = QLatin1Char('9');
    }
    if (point >= 0)
        digits.insert(point, QLatin1Char('.'));
    return digits + exponent;
}
} // namespace

// The step message 7802 states is the smallest the field takes: typed, the
// range is evaluated at every point it names, and one unit of its last shown
// digit below it is not. From 1000 to 6000 a step of 0.0501 is evaluated
// whole (so the step said lies at or below it, not near 0.1); in exact
// arithmetic a step must exceed 5000 / 99999 = 0.0500005.
TEST(RPMOptionsRangeCheck, TheSmallestStepSaidIsTakenAndOneUnitOfItsLastShownDigitBelowIsNot)
{
    // The helper is checked first, as the proof below rests on it: a plain decimal, a borrow, and
    // a text with an exponent.
    EXPECT_EQ(OneLastDigitBelow(QStringLiteral("0.0501")), QStringLiteral("0.0500"));
    EXPECT_EQ(OneLastDigitBelow(QStringLiteral("42950")), QStringLiteral("42949"));
    EXPECT_EQ(OneLastDigitBelow(QStringLiteral("1.25e+06")), QStringLiteral("1.24e+06"));
    // These two set the frame for 1000 to 6000: the smallest step must lie above 0.05 and no
    // higher than 0.0501, which the last two checks of this test ask for.
    ASSERT_TRUE(EvaluatesEveryPoint(1000, 6000, 0.0501f));
    ASSERT_FALSE(EvaluatesEveryPoint(1000, 6000, 0.05f));
    struct Case {
        float start, end;
        bool whole;
    };
    const Case cases[] = {
        {1000, 6000, false},
        {0, 125000, false},
        {0, 100000, false},
        {0.5f, 1.5f, false},
        {1e8f, 1e8f + 1000, false},
        {-2147483648.0f, 2147483647.0f, false},
        {1000, 6000, true},
        {0, 200000, true},
        {-2147483648.0f, 2147483647.0f, true},
    };
    for (const Case& c : cases) {
        const float step = CRPMOptions::SmallestStep(c.start, c.end, c.whole);
        // As the messages show it: whole, or with the digits that read back.
        const QString shown =
            c.whole ? QString::number(static_cast<double>(step), 'f', 0) : number_text::FloatText(step);
        const std::string where = std::to_string(c.start) + " .. " + std::to_string(c.end) + " by " + shown.toStdString();
        const std::optional<double> typed = number_text::ReadDouble(shown, number_text::kWholeField);
        ASSERT_TRUE(typed.has_value()) << where;
        // The shown text must read back as the same float. Otherwise the user would type a step
        // other than the one that was tested.
        EXPECT_EQ(static_cast<float>(*typed), step) << where;
        EXPECT_TRUE(EvaluatesEveryPoint(c.start, c.end, step)) << where;
        const std::optional<double> below = number_text::ReadDouble(OneLastDigitBelow(shown), number_text::kWholeField);
        ASSERT_TRUE(below.has_value()) << where;
        // One unit of the last shown digit less must fail to cover the range. This keeps the
        // stated step from being merely large enough: a shorter, rounder number would pass the
        // check above and fail here.
        EXPECT_FALSE(EvaluatesEveryPoint(c.start, c.end, static_cast<float>(*below)))
            << where << ": " << OneLastDigitBelow(shown).toStdString() << " is taken too";
        // Above the width over the most points in exact arithmetic.
        EXPECT_GT(static_cast<double>(step), (static_cast<double>(c.end) - c.start) / 100000.0 * 0.999) << where;
    }
    EXPECT_LE(CRPMOptions::SmallestStep(1000, 6000, false), 0.0501f);
    EXPECT_GT(CRPMOptions::SmallestStep(1000, 6000, false), 0.05f);
}

TEST(RPMOptionsPoints, ListModeGivesTheListAndOtherModesNothing)
{
    CRPMOptions o;
    // Switching the mode keeps the range values, so the start still reads 1000, but the points now
    // come from the list, which is empty at first.
    o.SetMode(CRPMOptions::kListMode);
    EXPECT_TRUE(FloatPoints(o).empty());
    EXPECT_EQ(o.GetStartRpm(), 1000.0f);
    o.SetListRpmStep(25.0f);
    EXPECT_EQ(o.GetRpmStep(), 25.0f);
    for (float v : {2500.0f, 1200.0f, 1800.5f})
        o.GetRpmList().Add(v);
    // The list is given as entered, neither sorted nor checked against the start and end of the
    // range.
    EXPECT_EQ(FloatPoints(o), (std::vector<float>{2500.0f, 1200.0f, 1800.5f}));
    EXPECT_EQ(DoublePoints(o), (std::vector<double>{2500.0, 1200.0, 1800.5}));
    // A mode that is neither range nor list gives no points and a step of 0, though both the range
    // and the list are still filled.
    o.SetMode(2);
    EXPECT_TRUE(FloatPoints(o).empty());
    EXPECT_EQ(o.GetRpmStep(), 0.0f);
}

TEST(RPMOptionsEquality, ComparesOnlyWhatTheModeUses)
{
    CRPMOptions a = Range(1000, 3000, 100), b = Range(1000, 3000, 100);
    a.GetRpmList().Add(1500.0f);
    EXPECT_TRUE(a == b); // range mode ignores the lists
    b.SetEndRpm(3100);
    EXPECT_TRUE(a != b);

    CRPMOptions l1 = Range(1000, 2000, 50), l2 = Range(500, 900, 10);
    for (CRPMOptions* x : {&l1, &l2}) {
        x->SetMode(CRPMOptions::kListMode);
        // Both lists get the same speeds while the ranges differ in all three values, so equality
        // here shows that list mode does not look at the range.
        x->GetRpmList().Add(1200.0f);
        x->GetRpmList().Add(1300.0f);
    }
    EXPECT_TRUE(l1 == l2); // list mode ignores the range
    l2.SetListRpmStep(10.0f);
    EXPECT_TRUE(l1 != l2);
    l2.SetListRpmStep(50.0f);
    l2.GetRpmList().Add(1400.0f);
    EXPECT_TRUE(l1 != l2);

    CRPMOptions odd1, odd2;
    odd1.SetMode(5);
    odd2.SetMode(5);
    // Two records in an unknown mode are unequal even with the same content, as there is nothing
    // defined to compare. Code that waits for equality must not count on it there.
    EXPECT_FALSE(odd1 == odd2);
    EXPECT_TRUE(Range(1, 2, 1) != l1);
}

TEST(RPMOptionsArchive, ReadsTheHandWrittenRecord)
{
    const QByteArray bytes =
        Bytes().i32(1).f32(800.0f).f32(4000.0f).f32(100.0f).f32(25.0f).u16(3).f32(1000.0f).f32(1500.0f).f32(1250.0f);
    CRPMOptions o;
    Load(bytes, [&](CArchive& ar) { o.Serialize(ar); });
    EXPECT_EQ(o.GetMode(), 1);
    EXPECT_EQ(o.GetStartRpm(), 800.0f);
    EXPECT_EQ(o.GetEndRpm(), 4000.0f);
    EXPECT_EQ(o.GetRpmStep(), 25.0f);
    EXPECT_EQ(o.GetRpmList().Vector(), (std::vector<float>{1000.0f, 1500.0f, 1250.0f}));
    // GetRpmStep follows the mode: 25 is the list step, 100 the range step. The mode is set back
    // to 1 before storing, as it is the first field of the expected bytes.
    o.SetMode(0);
    EXPECT_EQ(o.GetRpmStep(), 100.0f);
    o.SetMode(1);
    EXPECT_EQ(Store([&](CArchive& ar) { o.Serialize(ar); }), bytes);
}

TEST(RPMOptionsArchive, ObjectFormWithSchema1)
{
    // As an object, the record has a class record with schema 1 in front; the fields behind it are
    // the same as in the plain form. The list is empty and still writes its count.
    const QByteArray bytes = Bytes().newClass(1, "CRPMOptions").i32(0).f32(1000.0f).f32(1100.0f).f32(30.0f)
                                 .f32(50.0f).u16(0);
    std::unique_ptr<CRPMOptions> o;
    Load(bytes, [&](CArchive& ar) { o = ar.ReadOwned<CRPMOptions>(); });
    ASSERT_TRUE(o);
    EXPECT_EQ(FloatPoints(*o), (std::vector<float>{1000, 1030, 1060, 1090}));
    EXPECT_EQ(Store([&](CArchive& ar) { ar.WriteObject(o.get()); }), bytes);
}

TEST(RPMOptionsArchive, A70000ValueListUsesTheLongCount)
{
    Bytes b;
    // A count too large for 16 bits is written as 0xFFFF followed by 32 bits; 70000 needs this
    // form.
    b.i32(1).f32(1000.0f).f32(6000.0f).f32(50.0f).f32(50.0f).u16(0xFFFF).u32(70000);
    for (int i = 0; i < 70000; ++i)
        b.f32(static_cast<float>(i) * 0.5f);
    CRPMOptions o;
    Load(b, [&](CArchive& ar) { o.Serialize(ar); });
    ASSERT_EQ(o.GetRpmList().GetSize(), 70000);
    EXPECT_EQ(o.GetRpmList()[69999], 69999 * 0.5f);
    EXPECT_EQ(Store([&](CArchive& ar) { o.Serialize(ar); }), b.data());
}

TEST(RPMOptionsArchive, ListCountBeyondTheDataIsAnArchiveError)
{
    const QByteArray bytes =
        Bytes().i32(1).f32(1000.0f).f32(6000.0f).f32(50.0f).f32(50.0f).u16(0xFFFF).u32(0x7FFFFFFF).f32(1.0f);
    CRPMOptions o;
    EXPECT_THROW(Load(bytes, [&](CArchive& ar) { o.Serialize(ar); }, false), CArchiveException);
}

TEST(RPMOptionsCopy, CopiesEveryField)
{
    CRPMOptions a = Range(500, 900, 10);
    a.SetMode(CRPMOptions::kListMode);
    a.SetListRpmStep(20.0f);
    a.GetRpmList().Add(700.0f);
    CRPMOptions b;
    // Assignment and the copy constructor are separate paths, so both copies go through the same
    // checks; a new field has to be added to each path that lists its members.
    b = a;
    CRPMOptions c(a);
    for (const CRPMOptions* x : {&b, &c}) {
        EXPECT_EQ(x->GetMode(), 1);
        EXPECT_EQ(x->GetStartRpm(), 500.0f);
        EXPECT_EQ(x->GetEndRpm(), 900.0f);
        EXPECT_EQ(x->GetRpmStep(), 20.0f);
        EXPECT_EQ(x->GetRpmList().Vector(), (std::vector<float>{700.0f}));
    }
}

TEST(RPMOptionsLifetime, EachRecordLocksTheApplicationForItsLife)
{
    // Counted from the value found at the start, as other objects may hold locks already.
    const int before = ZfxOleGetLockCount();
    {
        CRPMOptions a;
        EXPECT_EQ(ZfxOleGetLockCount(), before + 1);
        {
            CRPMOptions b(a);
            EXPECT_EQ(ZfxOleGetLockCount(), before + 2);
            // Assigning must not touch the count: both records already hold their lock, and one
            // more or less would leave the balance wrong when they are destroyed. Copy
            // construction makes a new record and does add one.
            b = a;
            EXPECT_EQ(ZfxOleGetLockCount(), before + 2);
        }
        EXPECT_EQ(ZfxOleGetLockCount(), before + 1);
    }
    EXPECT_EQ(ZfxOleGetLockCount(), before);
}

} // namespace

// The smallest step stated is the one kept: no step below it is taken,
// though the rounding of the walks would take a few (over 0 to 2^24 RPM
// the walks take 167.7722 while the smallest they take without a gap above
// it is stated as 167.773); each step from it on that CheckRange takes is
// taken.
TEST(RPMOptionsRangeCheck, NoStepBelowTheSmallestStatedIsTaken)
{
    using Fault = CRPMOptions::RangeFault;
    struct Case {
        float start, end;
    };
    // The ranges differ in how coarse their floats are: a step near 0.05 for 1000 to 6000, about
    // 168 up to 2^24, about 42950 for the int range.
    for (const Case& c : {Case{0.0f, 16777216.0f}, Case{1000.0f, 6000.0f}, Case{0.0f, 125000.0f},
                          Case{-2147483648.0f, 2147483647.0f}}) {
        SCOPED_TRACE(std::to_string(c.start) + " to " + std::to_string(c.end));
        const float smallest = CRPMOptions::SmallestStep(c.start, c.end, false);
        EXPECT_EQ(CRPMOptions::CheckRangeAsStated(c.start, c.end, smallest), Fault::kNone);
        // Every float from a tenth below the smallest up to it, a few
        // thousand in all.
        int refused = 0;
        // nextafter goes down through each float in turn, so no step just under the smallest is
        // left out. The limit of 4000 keeps the number of steps tried small, as a float has
        // millions of values within a tenth.
        for (float step = std::nextafter(smallest, 0.0f); step > 0.9f * smallest && refused < 4000;
             step = std::nextafter(step, 0.0f), ++refused)
            ASSERT_EQ(CRPMOptions::CheckRangeAsStated(c.start, c.end, step), Fault::kStepTooSmall) << step;
        // Well above the smallest step the two checks must agree: the stated limit adds refusals
        // below it and none here.
        for (const float step : {smallest * 1.5f, smallest * 4.0f, smallest * 100.0f})
            EXPECT_EQ(CRPMOptions::CheckRangeAsStated(c.start, c.end, step), CRPMOptions::CheckRange(c.start, c.end, step))
                << step;
    }
    // The width over the most points is 2^24 / 100000 = 167.77216. 167.7722 lies just above that
    // but below the stated smallest step, so the stated check refuses it.
    EXPECT_EQ(CRPMOptions::CheckRangeAsStated(0.0f, 16777216.0f, 167.7722f), Fault::kStepTooSmall);
    EXPECT_EQ(CRPMOptions::CheckRangeAsStated(1000.0f, 1000.0f, 50.0f), Fault::kNone) << "one point";
    EXPECT_EQ(CRPMOptions::CheckRangeAsStated(6000.0f, 1000.0f, 50.0f), Fault::kNoPoint);
}

// The smallest step is kept for the range last asked on a thread: asked in
// turn for other ranges, for whole steps and not, for 0 and -0 and for
// not-a-number, each answer is the one worked out on a thread that never
// asked before; and a range checked between others refuses and takes the
// steps it refuses and takes alone (0.0501 gives 99801 points from 1000 to
// 6000, over 3 * 10^8 from 0 to 2^24; 0.05 gives 100001 from 1000).
TEST(RPMOptionsRangeCheck, TheSmallestStepKeptServesOnlyItsOwnRange)
{
    using Fault = CRPMOptions::RangeFault;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float start, end;
        bool whole;
    };
    // The first range stands at the end again, so its answer must come back after all the others.
    // 0.0 and -0.0 follow each other because they compare equal though their bits differ, and
    // not-a-number is not even equal to itself; a kept answer looked up with a plain comparison
    // could be confused by either.
    const Case cases[] = {
        {1000, 6000, false}, {1000, 6000, true},  {0, 200000, true},       {0, 199998, true},    {0.0f, 125000, false},
        {-0.0f, 125000, false}, {nan, 6000, false}, {1000, nan, false}, {0.5f, 1.5f, false}, {1000, 6000, false},
    };
    std::vector<float> alone;
    for (const Case& c : cases) {
        float step = 0.0f;
        // What is kept belongs to a thread, so a new thread for each case starts with nothing
        // kept. It is joined at once, which keeps the references to step and c valid and the main
        // thread's kept answer untouched.
        std::thread([&step, &c] { step = CRPMOptions::SmallestStep(c.start, c.end, c.whole); }).join();
        alone.push_back(step);
    }
    // The second round begins with the range the first one ended on, so this call meets the kept
    // answer of its own range; the other calls come after a different one.
    for (int round = 0; round < 2; ++round) {
        for (std::size_t i = 0; i < alone.size(); ++i) {
            const Case& c = cases[i];
            // Compared as bits: two not-a-number results would fail a float comparison though they
            // are the same, and 0 and -0 would pass as equal.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(CRPMOptions::SmallestStep(c.start, c.end, c.whole)),
                      std::bit_cast<std::uint32_t>(alone[i]))
                << c.start << " to " << c.end << (c.whole ? " whole" : "") << ", round " << round;
        }
    }
    struct Check {
        float start, end, step;
        Fault fault;
    };
    // The two ranges alternate with the same step, 0.0501, which is too small for one and enough
    // for the other, so a smallest step kept from the previous range would turn the answer round.
    // The empty range and the negative step stand in between to show that a refusal of another
    // kind leaves the next answer right.
    const Check checks[] = {
        {0.0f, 16777216.0f, 0.0501f, Fault::kStepTooSmall}, {1000.0f, 6000.0f, 0.0501f, Fault::kNone},
        {1000.0f, 6000.0f, 0.05f, Fault::kStepTooSmall},   {0.0f, 16777216.0f, 0.0501f, Fault::kStepTooSmall},
        {1000.0f, 6000.0f, 0.0501f, Fault::kNone},         {6000.0f, 1000.0f, 0.0501f, Fault::kNoPoint},
        {1000.0f, 6000.0f, -0.0501f, Fault::kStepNotPositive}, {1000.0f, 6000.0f, 0.0501f, Fault::kNone},
    };
    for (const Check& c : checks)
        EXPECT_EQ(CRPMOptions::CheckRangeAsStated(c.start, c.end, c.step), c.fault)
            << c.start << " to " << c.end << " by " << c.step;
}

