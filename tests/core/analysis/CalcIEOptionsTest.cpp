// The input identification options record and its archive schemas.
#include "core/analysis/CalcIEOptions.h"

#include "platform/Archive.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using testing_support::Bytes;
using testing_support::Load;
using testing_support::Store;

namespace {

// Compares doubles by bit pattern, since == takes 0.0 and -0.0 as equal and a NaN as unequal to
// itself. memcpy reads the bits without breaking the aliasing rules.
std::uint64_t Bits(double v)
{
    std::uint64_t u;
    std::memcpy(&u, &v, 8);
    return u;
}

TEST(CalcIEOptions, Defaults)
{
    CCalcIEOptions o;
    EXPECT_EQ(o.GetUseSymmetricSubsystem(), 1);
    EXPECT_EQ(o.GetMovingAverageWidth(), 0.0f);
    EXPECT_EQ(Bits(o.GetReservedReal()), Bits(0.3321125));
}

struct IEOptionsSchemaCase {
    unsigned schema;
    QByteArray fields;
    BOOL useSymmetric;
    float width;
    double reserved;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct; a failed case is then shown by its schema number.
void PrintTo(const IEOptionsSchemaCase& c, std::ostream* os) { *os << "schema " << c.schema; }

class CalcIEOptionsSchema : public testing::TestWithParam<IEOptionsSchemaCase> {};

TEST_P(CalcIEOptionsSchema, ReadsTheFieldsOfItsSchemaAndKeepsTheOthers)
{
    const IEOptionsSchemaCase& c = GetParam();
    const QByteArray bytes = Bytes().newClass(c.schema, "CCalcIEOptions").raw(c.fields);
    std::unique_ptr<CCalcIEOptions> o;
    Load(bytes, [&](CArchive& ar) { o = ar.ReadOwned<CCalcIEOptions>(); });
    ASSERT_TRUE(o);
    EXPECT_EQ(o->GetUseSymmetricSubsystem(), c.useSymmetric);
    EXPECT_EQ(o->GetMovingAverageWidth(), c.width);
    EXPECT_EQ(Bits(o->GetReservedReal()), Bits(c.reserved));
}

// Each schema adds one field at the end: the flag, then the width, then the reserved real. Fields
// a schema lacks are expected at their constructor defaults, so schema 0 leaves width 0 and
// 0.3321125. Its flag is 0 because the default 1 would not show that it was read.
INSTANTIATE_TEST_SUITE_P(
    AllSchemas, CalcIEOptionsSchema,
    testing::Values(IEOptionsSchemaCase{0, Bytes().i32(0), 0, 0.0f, 0.3321125},
                    IEOptionsSchemaCase{1, Bytes().i32(0).f32(120.0f), 0, 120.0f, 0.3321125},
                    IEOptionsSchemaCase{2, Bytes().i32(1).f32(75.5f).f64(-2.5), 1, 75.5f, -2.5}));

TEST(CalcIEOptionsArchive, StoringWritesAllThreeAndTheReservedRealRoundTripsBitForBit)
{
    CCalcIEOptions o;
    o.SetUseSymmetricSubsystem(0);
    o.SetMovingAverageWidth(120.0f);
    // The reserved real is not set above, yet it is written with its default.
    const QByteArray expected = Bytes().newClass(2, "CCalcIEOptions").i32(0).f32(120.0f).f64(0.3321125);
    const QByteArray written = Store([&](CArchive& ar) { ar.WriteObject(&o); });
    EXPECT_EQ(written, expected);
    std::unique_ptr<CCalcIEOptions> back;
    Load(written, [&](CArchive& ar) { back = ar.ReadOwned<CCalcIEOptions>(); });
    ASSERT_TRUE(back);
    EXPECT_EQ(Bits(back->GetReservedReal()), Bits(0.3321125));
}

TEST(CalcIEOptionsCopy, CopiesAllThreeFields)
{
    CCalcIEOptions a;
    a.SetUseSymmetricSubsystem(0);
    a.SetMovingAverageWidth(40.0f);
    a.SetReservedReal(1.5);
    CCalcIEOptions b;
    b.Copy(a);
    CCalcIEOptions c(a);
    // Each value set in a differs from its default, so a field missed by Copy or by the copy
    // constructor shows up.
    for (const CCalcIEOptions* x : {&b, &c}) {
        EXPECT_EQ(x->GetUseSymmetricSubsystem(), 0);
        EXPECT_EQ(x->GetMode(), 0);
        EXPECT_EQ(x->GetMovingAverageWidth(), 40.0f);
        EXPECT_EQ(x->GetReservedReal(), 1.5);
    }
}

} // namespace
