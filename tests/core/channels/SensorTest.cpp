// Sensor, bundle and group records: archive forms and the group's rules.
#include "core/channels/Sensor.h"

#include "core/common/ChannelCount.h"
#include "platform/Resources.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using testing_support::Bytes;
using testing_support::Load;
using testing_support::Store;

namespace {

// The arguments run bundle, position, channel, whereas the archive stores channel, order, bundle,
// position, so the numbers of a call cannot be copied from the byte strings below. nOrder stays 0
// unless a test passes it.
SENSORGROUPMEMBER Member(const char* id, int bundle, int position, int channel, int order = 0)
{
    SENSORGROUPMEMBER m;
    m.strSensorID = QString::fromLatin1(id);
    m.nBundle = bundle;
    m.nPosition = position;
    m.nChannel = channel;
    m.nOrder = order;
    return m;
}

// Reads the members by index without sorting them, so comparing the result with a literal list
// checks the group's own order as well as its contents.
std::vector<int> Channels(const CSensorGroup& g)
{
    std::vector<int> out;
    for (int i = 0; i < g.GetMemberCount(); ++i)
        out.push_back(g.GetMemberChannel(i));
    return out;
}

std::vector<QString> Names(const CSensorGroup& g)
{
    std::vector<QString> out;
    for (int i = 0; i < g.GetMemberCount(); ++i)
        out.push_back(g.GetMemberName(i));
    return out;
}

// ---------------------------------------------------------------- CSensor

TEST(SensorArchive, VersionByteElementPartIdentity)
{
    const QByteArray bytes = Bytes()
                                 .u8(0) // version
                                 .str("ACC-7").i32(ElementKind::Accelerometer).u16(0) // element: name, kind, no children
                                 .str("ACC-7").str("Maker").str("M1").str("S9")
                                 .i32(-1).str("").str("").i32(7).f32(1.02f).i32(0)
                                 .f32(0.0f).i32(0).i32(0).f32(1.0f).f32(0.0f);
    CSensor s;
    EXPECT_EQ(s.GetKind(), ElementKind::None);
    EXPECT_EQ(s.GetOwner(), nullptr);
    Load(bytes, [&](CArchive& ar) { s.Serialize(ar); });
    EXPECT_EQ(s.GetName(), QStringLiteral("ACC-7"));
    EXPECT_EQ(s.GetKind(), ElementKind::Accelerometer);
    EXPECT_EQ(s.GetID(), QStringLiteral("ACC-7"));
    EXPECT_EQ(s.GetSensorInfo().strSerialNumber, QStringLiteral("S9"));
    EXPECT_EQ(s.GetChannelInfo().nIndex, -1);
    EXPECT_FLOAT_EQ(s.GetChannelInfo().fSensitivity, 1.02f);
    EXPECT_EQ(s.GetChannelInfo().fLimit, 0.0f);
    // Writing back covers the fields without an expectation of their own, such as "Maker" and
    // "M1": a field that was dropped, swapped or given another width would change the bytes.
    EXPECT_EQ(Store([&](CArchive& ar) { s.Serialize(ar); }), bytes);
}

TEST(Sensor, NameFollowsTheID)
{
    CMElement folder(QStringLiteral("folder"), nullptr, ElementKind::Project);
    CSensor s(QStringLiteral("M-1"), &folder, ElementKind::Microphone);
    EXPECT_EQ(s.GetName(), QStringLiteral("M-1"));
    EXPECT_EQ(s.GetChannelInfo().nIndex, -1);
    EXPECT_EQ(s.GetChannelInfo().fInputRange, 1.0f);
    s.SetID(QStringLiteral("M-2"));
    EXPECT_EQ(s.GetName(), QStringLiteral("M-2"));
    SENSORINFO info = s.GetSensorInfo();
    info.strID = QStringLiteral("M-3");
    s.SetSensorInfo(info);
    EXPECT_EQ(s.GetName(), QStringLiteral("M-3"));
}

// ---------------------------------------------------------------- CSensorBundle

TEST(SensorBundle, HoldsAtMostEightDistinctIDs)
{
    CSensorBundle b;
    EXPECT_EQ(b.GetNumber(), -1);
    // Nine different IDs are offered to eight places. The ninth is dropped, so the count stops at
    // 8 and "S9" is not found; no earlier entry makes room for it.
    for (int i = 1; i <= 9; ++i)
        b.AddSensor(QStringLiteral("S%1").arg(i));
    EXPECT_EQ(b.GetSensorCount(), 8);
    EXPECT_EQ(b.IndexOfSensor(QStringLiteral("S9")), -1);

    CSensorBundle c;
    c.AddSensor(QStringLiteral("A"));
    c.AddSensor(QStringLiteral("A"));
    c.AddSensor(QStringLiteral("a")); // case counts
    EXPECT_EQ(c.GetSensorIDs(), (QStringList{QStringLiteral("A"), QStringLiteral("a")}));
    // Index 5 is past the two entries and removes nothing. Removing index 0 closes the gap, so "a"
    // moves from index 1 to 0; an index kept across a removal may therefore be stale.
    EXPECT_EQ(c.RemoveSensorAt(5), FALSE);
    EXPECT_EQ(c.RemoveSensorAt(0), TRUE);
    EXPECT_EQ(c.GetSensorID(0), QStringLiteral("a"));
}

TEST(SensorBundle, NamePrefixAndSuffix)
{
    // The first hyphen splits the name: "A-B-C" gives "A" and "B-C", not "A-B" and "C". Without a
    // hyphen both parts are empty, so "1234" does not count as a prefix.
    const struct {
        const char* name;
        const char* prefix;
        const char* suffix;
    } cases[] = {{"12-AB", "12", "AB"}, {"12-", "12", ""}, {"1234", "", ""}, {"A-B-C", "A", "B-C"}, {"-X", "", "X"}};
    for (const auto& c : cases) {
        CSensorBundle b;
        b.GetName() = QString::fromLatin1(c.name);
        EXPECT_EQ(b.GetNamePrefix(), QString::fromLatin1(c.prefix)) << c.name;
        EXPECT_EQ(b.GetNameSuffix(), QString::fromLatin1(c.suffix)) << c.name;
    }
}

TEST(SensorBundleArchive, VersionOneCarriesNumberAndName)
{
    const QByteArray bytes = Bytes().u8(1).i32(2).str("S1").str("S2").i32(4).str("U-12");
    CSensorBundle b;
    // An ID present before loading shows that Serialize() replaces the list. If it appended, "old"
    // would still stand ahead of "S1".
    b.AddSensor(QStringLiteral("old"));
    Load(bytes, [&](CArchive& ar) { b.Serialize(ar); });
    EXPECT_EQ(b.GetSensorIDs(), (QStringList{QStringLiteral("S1"), QStringLiteral("S2")}));
    EXPECT_EQ(b.GetNumber(), 4);
    EXPECT_EQ(b.GetName(), QStringLiteral("U-12"));
    EXPECT_EQ(Store([&](CArchive& ar) { b.Serialize(ar); }), bytes);
}

TEST(SensorBundleArchive, VersionZeroHasNoNumberOrName)
{
    CSensorBundle b;
    // A version 0 record ends after its IDs. The reader must stop there, since looking for a
    // number and a name would run past the end; the bundle then reports -1 and an empty name.
    Load(Bytes().u8(0).i32(1).str("S1"), [&](CArchive& ar) { b.Serialize(ar); });
    EXPECT_EQ(b.GetSensorCount(), 1);
    EXPECT_EQ(b.GetNumber(), -1);
    EXPECT_TRUE(b.GetName().isEmpty());
}

TEST(SensorBundleArchive, ImpossibleCountsAreRefused)
{
    for (std::int32_t count : {-1, 0x7FFFFFFF}) {
        CSensorBundle b;
        EXPECT_THROW(Load(Bytes().u8(1).i32(count).str("S1"), [&](CArchive& ar) { b.Serialize(ar); }, false),
                     CArchiveException)
            << count;
    }
}

// ---------------------------------------------------------------- CSensorGroup

class SensorGroupRules : public ::testing::Test {
protected:
    void SetUp() override { SetTestChannelCount(16); }
    // The channel count is set through a free function and not held by the fixture, so it is put
    // back to 16 here in case a test has changed it.
    void TearDown() override { SetTestChannelCount(16); }
    testing_support::TestEnvironment env;
};

TEST_F(SensorGroupRules, MembersStaySortedByChannelAndBundlesInArrivalOrder)
{
    CSensorGroup g;
    // The channels arrive as 9, 2, 5 and come out as 2, 5, 9. The bundles arrive as 3, 1, 3:
    // number 3 is listed once, at its first arrival, and is not sorted behind 1.
    g.AddMember(Member("C", 3, 0, 9));
    g.AddMember(Member("A", 1, 0, 2));
    g.AddMember(Member("B", 3, 1, 5));
    EXPECT_EQ(Channels(g), (std::vector<int>{2, 5, 9}));
    EXPECT_EQ(Names(g), (std::vector<QString>{"A", "B", "C"}));
    ASSERT_EQ(g.GetBundleCount(), 2);
    EXPECT_EQ(g.GetBundleNumber(0), 3);
    EXPECT_EQ(g.GetBundleNumber(1), 1);
}

TEST_F(SensorGroupRules, OccupiedChannelIsReplacedAndFullGroupRefusesWith7081)
{
    CSensorGroup g;
    // Sixteen members share the ID "S" and are still kept apart, because bundle and position
    // identify a member, not the ID. Position and channel both run from 0 to 15, so the group ends
    // up full.
    for (int ch = 0; ch < 16; ++ch)
        g.AddMember(Member("S", 1, ch, ch));
    ASSERT_EQ(g.GetMemberCount(), 16);

    // A new (bundle, position) on channel 3 replaces the occupant.
    EXPECT_TRUE(g.AddMember(Member("NEW", 2, 0, 3)));
    EXPECT_EQ(g.GetMemberCount(), 16);
    EXPECT_EQ(g.GetMemberName(3), QStringLiteral("NEW"));
    EXPECT_EQ(g.GetMemberBundle(3), 2);
    EXPECT_TRUE(env.ui().Messages().empty());

    // Channel 16 does not exist: refused with the message naming 16 channels.
    EXPECT_FALSE(g.AddMember(Member("X", 2, 1, 16)));
    EXPECT_EQ(g.GetMemberCount(), 16);
    EXPECT_EQ(g.FindMemberByChannel(16), -1);
    ASSERT_EQ(env.ui().Messages().size(), 1u);
    EXPECT_EQ(env.ui().Messages()[0], FormatResString(CSensorGroup::kTooManyMembersMessage, {16}));
    // The comparison with FormatResString() would also pass if neither text contained the number,
    // so this checks separately that 16 really reaches the message.
    EXPECT_TRUE(env.ui().Messages()[0].contains(QStringLiteral("16")));
}

TEST_F(SensorGroupRules, SameBundlePositionMovesToTheNewChannel)
{
    CSensorGroup g;
    g.AddMember(Member("A", 1, 0, 0));
    g.AddMember(Member("B", 1, 1, 1));
    g.AddMember(Member("C", 1, 2, 2));

    // Position 0 moves to the free channel 7: still three members, re-sorted.
    g.AddMember(Member("A", 1, 0, 7));
    EXPECT_EQ(Channels(g), (std::vector<int>{1, 2, 7}));
    EXPECT_EQ(Names(g), (std::vector<QString>{"B", "C", "A"}));

    // Position 2 moves onto channel 1: its occupant B is removed first.
    g.AddMember(Member("C", 1, 2, 1));
    EXPECT_EQ(Channels(g), (std::vector<int>{1, 7}));
    EXPECT_EQ(Names(g), (std::vector<QString>{"C", "A"}));
}

TEST_F(SensorGroupRules, ShiftChannels)
{
    CSensorGroup g;
    g.AddMember(Member("A", 1, 0, 0));
    g.AddMember(Member("B", 2, 0, 5));
    // The shift is all or nothing: A would land on -1, so B stays on 5 although 4 is free. The
    // result is 0 when nothing moved and 1 when the whole group did.
    EXPECT_EQ(g.ShiftChannels(-1), 0); // a member sits on channel 0
    EXPECT_EQ(Channels(g), (std::vector<int>{0, 5}));
    EXPECT_EQ(g.ShiftChannels(10), 1);
    EXPECT_EQ(Channels(g), (std::vector<int>{10, 15}));
    EXPECT_EQ(Names(g), (std::vector<QString>{"A", "B"}));
    EXPECT_EQ(g.ShiftChannels(1), 0); // a member sits on channel 15 = C-1
    EXPECT_EQ(g.ShiftChannels(-10), 1);
    EXPECT_EQ(Channels(g), (std::vector<int>{0, 5}));
    EXPECT_EQ(g.GetBundleNumber(0), 1);
    EXPECT_EQ(g.GetBundleNumber(1), 2);
}

TEST_F(SensorGroupRules, AccessorsOutsideTheListGiveNothing)
{
    CSensorGroup g;
    g.AddMember(Member("A", 1, 0, 4));
    SENSORGROUPMEMBER m;
    EXPECT_FALSE(g.GetMember(1, m));
    EXPECT_FALSE(g.GetMember(-1, m));
    EXPECT_TRUE(g.GetMemberName(1).isEmpty());
    // Channel 0 is also a real channel, so this result cannot tell a bad index from a member on 0.
    // A caller that is unsure of the index has to use GetMember(), whose return value makes the
    // difference.
    EXPECT_EQ(g.GetMemberChannel(7), 0);
    EXPECT_TRUE(g.GetMember(0, m));
    EXPECT_EQ(m.nChannel, 4);
}

// Bundle numbers 1, 2; members: S1 on channel 0 (order 3, bundle 1,
// position 0) and S2 on channel 6 (order 4, bundle 2, position 1).
QByteArray GroupBytes()
{
    return Bytes()
        .u8(0)
        .i32(2).i32(1).i32(2)
        .i32(2)
        .str("S1").i32(0).i32(3).i32(1).i32(0)
        .str("S2").i32(6).i32(4).i32(2).i32(1);
}

TEST(SensorGroupArchive, MemberFieldsInArchiveOrder)
{
    CSensorGroup g;
    Load(GroupBytes(), [&](CArchive& ar) { g.Serialize(ar); });
    ASSERT_EQ(g.GetMemberCount(), 2);
    SENSORGROUPMEMBER m;
    ASSERT_TRUE(g.GetMember(1, m));
    EXPECT_EQ(m.strSensorID, QStringLiteral("S2"));
    EXPECT_EQ(m.nChannel, 6);
    EXPECT_EQ(m.nOrder, 4);
    EXPECT_EQ(m.nBundle, 2);
    EXPECT_EQ(m.nPosition, 1);
    EXPECT_EQ(g.GetBundleCount(), 2);
    EXPECT_EQ(Store([&](CArchive& ar) { g.Serialize(ar); }), GroupBytes());

    const std::unique_ptr<CSensorGroup> copy = g.Clone();
    EXPECT_EQ(Store([&](CArchive& ar) { copy->Serialize(ar); }), GroupBytes());
}

TEST(SensorGroupArchive, LoadingReplacesAndRefusesImpossibleCounts)
{
    CSensorGroup g;
    Load(GroupBytes(), [&](CArchive& ar) { g.Serialize(ar); });
    // The same bytes go into a group that is already filled. If loading appended, there would be
    // four members now instead of two.
    Load(GroupBytes(), [&](CArchive& ar) { g.Serialize(ar); });
    EXPECT_EQ(g.GetMemberCount(), 2);
    EXPECT_EQ(g.GetBundleCount(), 2);

    // The bundle count is 0, so the reader goes straight on to the member count, which claims 100
    // million records while one follows.
    const QByteArray hugeMembers = Bytes().u8(0).i32(0).i32(100000000).str("S1").i32(0).i32(0).i32(0).i32(0);
    EXPECT_THROW(Load(hugeMembers, [&](CArchive& ar) { g.Serialize(ar); }, false), CArchiveException);
    const QByteArray negativeBundles = Bytes().u8(0).i32(-5).i32(0);
    EXPECT_THROW(Load(negativeBundles, [&](CArchive& ar) { g.Serialize(ar); }, false), CArchiveException);
}

} // namespace
