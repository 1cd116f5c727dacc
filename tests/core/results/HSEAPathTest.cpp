// The dominant-path record and its archive form.
#include "core/results/HSEAPath.h"

#include "platform/Archive.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using testing_support::Bytes;
using testing_support::Load;
using testing_support::Store;

namespace {

// AddStep returns the number of steps held after the call, so 1 and then 2, while the getters
// count from 0: the second step is index 1.
TEST(HSEAPath, StepsKeepPathOrderAndOutOfRangeGivesNeutralValues)
{
    CHSEAPath p;
    EXPECT_EQ(p.AddStep(QStringLiteral("Engine-F"), 1.5), 1);
    EXPECT_EQ(p.AddStep(QStringLiteral("Dash-B"), 0.25), 2);
    EXPECT_EQ(p.GetStepName(1), QStringLiteral("Dash-B"));
    EXPECT_EQ(p.GetStepValue(0), 1.5);
    EXPECT_TRUE(p.GetStepName(2).isEmpty());
    // A negative index is tested apart from one past the end, as a check against the count alone
    // would let -1 through.
    EXPECT_TRUE(p.GetStepName(-1).isEmpty());
    EXPECT_EQ(p.GetStepValue(5), 0.0);
}

TEST(HSEAPath, ArchiveFormIsCountThenNameAndValuePerStep)
{
    // Written by hand and used for both directions, so an error made alike in storing and loading
    // would still show: class record of schema 1, count 2, then each name followed by its value.
    const QByteArray plain = Bytes().newClass(1, "CHSEAPath").i32(2).str("A-F").f64(2.5).str("Cabin").f64(-1.0);

    CHSEAPath p;
    p.AddStep(QStringLiteral("A-F"), 2.5);
    p.AddStep(QStringLiteral("Cabin"), -1.0);
    EXPECT_EQ(Store([&](CArchive& ar) { ar.WriteObject(&p); }), plain);

    Load(plain, [](CArchive& ar) {
        auto read = ar.ReadOwned<CHSEAPath>();
        ASSERT_TRUE(read);
        ASSERT_EQ(read->GetStepCount(), 2);
        EXPECT_EQ(read->GetStepName(0), QStringLiteral("A-F"));
        EXPECT_EQ(read->GetStepValue(1), -1.0);
    });
}

TEST(HSEAPath, SchemaZeroIsRefused)
{
    const QByteArray old = Bytes().newClass(0, "CHSEAPath").i32(1).str("A-F").f64(2.5);
    try {
        Load(old, [](CArchive& ar) { ar.ReadOwned<CHSEAPath>(); }, false);
        ADD_FAILURE() << "a path of schema 0 was read";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.GetCause(), CArchiveException::badSchema);
    }
}

TEST(HSEAPath, LoadingReplacesTheStepsHeld)
{
    // Serialize is called on the object itself here, so the bytes start at the count and carry no
    // class record.
    const QByteArray bytes = Bytes().i32(1).str("X").f64(3.0);
    CHSEAPath p;
    p.AddStep(QStringLiteral("old"), 1.0);
    Load(bytes, [&](CArchive& ar) { p.Serialize(ar); });
    ASSERT_EQ(p.GetStepCount(), 1);
    EXPECT_EQ(p.GetStepName(0), QStringLiteral("X"));
}

TEST(HSEAPath, ACountBeyondTheDataOrNegativeIsRefused)
{
    // The bytes hold one step. A count of 1000000 runs past them and -1 is no count at all; both
    // must end in CArchiveException.
    for (std::int32_t count : {1000000, -1}) {
        const QByteArray bytes = Bytes().i32(count).str("X").f64(3.0);
        CHSEAPath p;
        EXPECT_THROW(Load(bytes, [&](CArchive& ar) { p.Serialize(ar); }, false), CArchiveException) << count;
    }
}

} // namespace
