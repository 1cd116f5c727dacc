// Global CLFs: groups, the look-up order, extraction, creation and the text form.
#include "ModelFixtures.h"

#include "core/elements/StdioFile.h"
#include "core/model/GClfData.h"
#include "core/model/SEAModelData.h"
#include "platform/Archive.h"
#include "platform/Resources.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace model_test;
using testing_support::TestEnvironment;

namespace {

// A global CLF of a pair with value v (a to b) and w (b to a) in every band.
CZuClfFunc* AddPair(CMElement* parent, const char* a, const char* b, double v, double w)
{
    // The label is free text; the look-ups below pass the two subsystem names separately. The
    // literal 3 must match the band count of the fixture's data.
    auto* f = new CZuClfFunc(QStringLiteral("%1/%2").arg(a, b), QString::fromLatin1(a), QString::fromLatin1(b), 3,
                             parent, ElementKind::ClfFunction);
    for (int i = 0; i < 3; ++i) {
        // Column 0 holds the direction from the first name to the second and column 1 the way
        // back, so the order of a and b decides which value a later extraction returns.
        f->DataValue(i, 0) = v;
        f->DataValue(i, 1) = w;
    }
    parent->AddChild(f);
    return f;
}

class GlobalClfs : public ::testing::Test {
protected:
    TestEnvironment env;
    // Band type 0 from 100 to 160 Hz gives three bands: 100, 125 and 160 Hz.
    CGClfData data{nullptr, 0, 100.0, 160.0};
};

TEST_F(GlobalClfs, LookupOrderGroupThenCommonThenDirect)
{
    // The group drops the "-F" ending from its name, so both "E-F" and "E" lead to it in the
    // look-ups below.
    CMElement* e = data.AddGroup(QStringLiteral("E-F"));
    EXPECT_EQ(e->GetName(), QStringLiteral("E"));
    CMElement* common = data.GetOrAddCommonGroup();
    EXPECT_EQ(common->GetName(), QStringLiteral("Common Global CLFs"));
    EXPECT_EQ(data.GetOrAddCommonGroup(), common);
    // Each pair is stored in just one place, so the pointer returned shows which level of the
    // search answered.
    CZuClfFunc* inCommon = AddPair(common, "A-F", "B-F", 0.1, 0.2);
    CZuClfFunc* direct = AddPair(&data, "A-F", "C-", 0.3, 0.4);
    CZuClfFunc* inE = AddPair(e, "C-", "D-F", 0.5, 0.6);

    // The group lacks (A, B): with fallback the common group answers.
    EXPECT_EQ(data.FindGlobalClf(QStringLiteral("A-F"), QStringLiteral("B-F"), QStringLiteral("E-F"), TRUE), inCommon);
    // Without the fallback, an existing group that lacks the pair ends the search, although the
    // common group holds (A, B).
    EXPECT_EQ(data.FindGlobalClf(QStringLiteral("A-F"), QStringLiteral("B-F"), QStringLiteral("E"), FALSE), nullptr);
    // The pair is stored as (C-, D-F); a look-up with the names exchanged returns the same
    // function.
    EXPECT_EQ(data.FindGlobalClf(QStringLiteral("D-F"), QStringLiteral("C-"), QStringLiteral("E"), FALSE), inE);
    // No such group: common group, then the direct functions.
    EXPECT_EQ(data.FindGlobalClf(QStringLiteral("C-"), QStringLiteral("A-F"), QStringLiteral("X"), FALSE), direct);
    // This pair exists only in group E. With no group named, the search does not wander into the
    // other groups, even with the fallback on.
    EXPECT_EQ(data.FindGlobalClf(QStringLiteral("C-"), QStringLiteral("D-F"), QString(), TRUE), nullptr);
}

TEST_F(GlobalClfs, GroupOfMirroredSubsystem)
{
    CMElement* left = data.AddGroup(QStringLiteral("Door -L-F"));
    // The right-hand name matches the left-hand group only when the last argument allows the
    // mirrored name.
    EXPECT_EQ(data.FindGroup(QStringLiteral("Door -R"), FALSE), nullptr);
    EXPECT_EQ(data.FindGroup(QStringLiteral("Door -R"), TRUE), left);
}

TEST_F(GlobalClfs, ExtractionReadsTheDirectionOfTheFirstName)
{
    AddPair(&data, "B-F", "A-F", 0.25, 0.75); // stored as (B, A)
    // The ones are overwritten by the extraction, so a band left untouched would show up as 1.
    double v[3] = {1, 1, 1};
    ASSERT_EQ(data.ExtractGlobalClf(QStringLiteral("A-F"), QStringLiteral("B-F"), v, 3, QString()), 1);
    // The function is stored as B to A = 0.25 and A to B = 0.75. Asking for A to B therefore reads
    // the second column.
    EXPECT_EQ(v[2], 0.75);
    EXPECT_EQ(data.ExtractGlobalClf(QStringLiteral("B-F"), QStringLiteral("A-F"), 1, QString()), 0.25);
    // Bands count from 0, so 3 is one past the last band and gives the no-value mark instead of
    // reading outside the data.
    EXPECT_EQ(data.ExtractGlobalClf(QStringLiteral("B-F"), QStringLiteral("A-F"), 3, QString()), kZuNoValue);

    double w[4] = {1, 1, 1, 1};
    EXPECT_EQ(data.ExtractGlobalClf(QStringLiteral("A-F"), QStringLiteral("C-"), w, 3, QString()), 0);
    EXPECT_EQ(w[0], kZuNoValue);
    EXPECT_EQ(w[2], kZuNoValue);
    // More bands than the function holds: refused, nothing but the no-value marks.
    EXPECT_EQ(data.ExtractGlobalClf(QStringLiteral("A-F"), QStringLiteral("B-F"), w, 4, QString()), 0);
    // The call before this one asked for three bands and left w[3] at 1. The mark here shows that
    // a refused request still fills the whole requested length.
    EXPECT_EQ(w[3], kZuNoValue);
}

TEST_F(GlobalClfs, CreationNamesByConnectionAndFillsFromSource)
{
    // A subsystem cannot be coupled to itself. The refusal comes before the common group is made,
    // so the data stays without children.
    EXPECT_EQ(data.GetOrCreateGlobalClf(QStringLiteral("A-F"), QStringLiteral("A-F"), 1, nullptr), nullptr);
    EXPECT_EQ(data.GetChildCount(), 0);

    // Passing 17 instead of 1 shows that the connection argument is not compared with 1; the
    // result is still the connected kind. The common group is created on demand as the owner.
    CZuClfFunc* c = data.GetOrCreateGlobalClf(QStringLiteral("A-F"), QStringLiteral("B-F"), 17, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetKind(), ElementKind::ConnectedGlobalClf);
    EXPECT_EQ(c->GetName(), FormatResString(7026, {QStringLiteral("A-F"), QStringLiteral("B-F")}));
    EXPECT_EQ(c->GetOwner(), data.GetCommonGroup());
    EXPECT_EQ(c->GetDataCount(), 3);
    EXPECT_DOUBLE_EQ(c->DataIndex(1), 125.0);
    CZuClfFunc* u = data.GetOrCreateGlobalClf(QStringLiteral("A-F"), QStringLiteral("C-"), 0, nullptr);
    EXPECT_EQ(u->GetKind(), ElementKind::UnconnectedGlobalClf);
    EXPECT_EQ(u->GetName(), FormatResString(7027, {QStringLiteral("A-F"), QStringLiteral("C-")}));
    // The reversed pair returns the existing function, so no second one is created for the
    // opposite direction.
    EXPECT_EQ(data.GetOrCreateGlobalClf(QStringLiteral("B-F"), QStringLiteral("A-F"), 0, nullptr), c);

    // From a source model with only two bands: only those are copied.
    TypedProject project;
    auto* model = new CSEAModelData(QStringLiteral("M"), &project, ElementKind::AnalyticalModel, 0, 100.0, 125.0);
    project.AddChild(model);
    SetNames(*model, {"A-F", "B-F"});
    Losses l;
    l.density = {2.0, 4.0};
    l.intrinsic = {0.01, 0.01};
    // Row is the source and column the receiver: 0.02 runs from A to B and 0.03 from B to A.
    l.clf = {{0.0, 0.02}, {0.03, 0.0}};
    FillModel(*model, {l, l});
    // The source model ends at 125 Hz, so this value in the 160 Hz band must survive the copy.
    c->DataValue(2, 0) = 5.0;
    ASSERT_EQ(data.GetOrCreateGlobalClf(QStringLiteral("A-F"), QStringLiteral("B-F"), 1, model), c);
    // GetIndex gives the column whose direction starts at the named subsystem, which keeps the
    // check independent of the stored order.
    EXPECT_NEAR(c->DataValue(1, c->GetIndex(QStringLiteral("A-F"))), 0.02, 1e-15);
    EXPECT_NEAR(c->DataValue(1, c->GetIndex(QStringLiteral("B-F"))), 0.03, 1e-15);
    EXPECT_EQ(c->DataValue(2, 0), 5.0);
}

TEST_F(GlobalClfs, TextRoundTrip)
{
    data.SetName(QStringLiteral("My GCLFs"));
    AddPair(&data, "A-F", "B-F", 0.1, 0.2);
    CMElement* g = data.AddGroup(QStringLiteral("E"));
    AddPair(g, "A-F", "C-", 0.3, 0.4);
    AddPair(g, "B-F", "C-", 0.5, 0.6);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    CStdioFile out(&buffer);
    ASSERT_EQ(data.Export(out), 1);
    // Writing and reading share one buffer, so the position has to go back to the start before the
    // import.
    buffer.seek(0);
    CStdioFile in(&buffer);
    CGClfData copy(nullptr, 0, 100.0, 160.0);
    ASSERT_EQ(copy.Import(in), 1);
    EXPECT_EQ(copy.GetName(), QStringLiteral("My GCLFs"));
    // One direct function and one group are expected; the functions inside the group must not turn
    // up at the top level.
    ASSERT_EQ(copy.GetChildCount(), 2);
    auto* direct = dynamic_cast<CZuClfFunc*>(copy.GetChild(0));
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(direct->DataValue(2, 1), 0.2);
    CMElement* group = copy.FindGroup(QStringLiteral("E"), FALSE);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetChildCount(), 2);
    // The pair was stored as (B-F, C-) with 0.6 for the way back, so this checks the group, the
    // names and the direction together.
    EXPECT_EQ(copy.ExtractGlobalClf(QStringLiteral("C-"), QStringLiteral("B-F"), 0, QStringLiteral("E")), 0.6);
}

TEST_F(GlobalClfs, ArchiveRoundTrip)
{
    CMElement* g = data.AddGroup(QStringLiteral("E"));
    AddPair(g, "A-F", "C-", 0.3, 0.4);
    const QByteArray bytes = testing_support::Store([&](CArchive& ar) { ar.WriteObject(&data); });
    testing_support::Load(bytes, [&](CArchive& ar) {
        std::unique_ptr<CGClfData> copy = ar.ReadOwned<CGClfData>();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetBandType(), 0);
        EXPECT_EQ(copy->GetEndFreq(), 160.0);
        // The names are reversed against the stored pair, so the second column, 0.4, has to come
        // back from the archive.
        EXPECT_EQ(copy->ExtractGlobalClf(QStringLiteral("C-"), QStringLiteral("A-F"), 2, QStringLiteral("E")), 0.4);
    });
}

} // namespace
