// Experiment records: copies, the archive form of every version and the
// checks on its per-slot arrays.
#include "core/channels/TlxConfig.h"
#include "core/measurement/ExpInfo.h"
#include "core/channels/Sensor.h"
#include "platform/Archive.h"
#include "support/TestSupport.h"
#include "core/common/ChannelCount.h"

#include <gtest/gtest.h>

using testing_support::Bytes;

namespace {
// Bundle is fixed at 1, so members differ just in ID, channel and position. Channel comes before
// position and both are ints, so swapped arguments compile without complaint: Member("M1", 5, 0)
// is channel 5 at position 0.
SENSORGROUPMEMBER Member(const char* id, int channel, int position)
{
    SENSORGROUPMEMBER m;
    m.strSensorID = QString::fromLatin1(id);
    m.nBundle = 1;
    m.nPosition = position;
    m.nChannel = channel;
    return m;
}

// The channel count is set before the record is constructed, so records from separate calls start
// from the same count. Slot 1's group index and three of the four reserved texts stay at their
// defaults, which lets the comparisons cover untouched fields too.
CExpInfo MakeRecord()
{
    SetTestChannelCount(16);
    CExpInfo info;
    info.SetSubsystemName(0, QStringLiteral("Floor Panel"));
    info.SetSubsystemName(1, QStringLiteral("Cab (air)"));
    info.SetModelValue(0, 12.5);
    info.SetModelValue(1, 3.25);
    info.SetGroupIndex(0, 4);
    CSensorGroup g0;
    g0.AddMember(Member("A1", 0, 0));
    g0.AddMember(Member("A2", 1, 1));
    info.SetSensorGroup(0, &g0);
    CSensorGroup g1;
    g1.AddMember(Member("M1", 5, 0));
    info.SetSensorGroup(1, &g1);
    // A fixed time, not the current one: the copy test compares a record with a second one made
    // later, and both must carry the same date.
    info.SetDate(CTime(1700000000));
    info.SetInfo1(QStringLiteral("run-up"));
    info.SetInfo2(QStringLiteral("3rd gear"));
    info.SetInfo3(QStringLiteral("WOT"));
    info.SetComment(QStringLiteral("windy"));
    info.SetReserved(2, QStringLiteral("r3"));
    return info;
}

// The channel manager and the members' bundle and position are not compared, so a test that cares
// about them has to check them itself. A failed ASSERT in here ends this helper but not the test
// that called it.
void ExpectSameRecord(const CExpInfo& a, const CExpInfo& b)
{
    ASSERT_EQ(a.GetSlotCount(), b.GetSlotCount());
    for (int s = 0; s < a.GetSlotCount(); ++s) {
        EXPECT_EQ(a.GetSubsystemName(s), b.GetSubsystemName(s));
        EXPECT_EQ(a.GetModelValue(s), b.GetModelValue(s));
        EXPECT_EQ(a.GetGroupIndex(s), b.GetGroupIndex(s));
        // This has to be an ASSERT because the loop below uses a's member count to index b's
        // members as well.
        ASSERT_EQ(a.GetSensorGroup(s)->GetMemberCount(), b.GetSensorGroup(s)->GetMemberCount());
        for (int m = 0; m < a.GetSensorGroup(s)->GetMemberCount(); ++m) {
            EXPECT_EQ(a.GetSensorGroup(s)->GetMemberName(m), b.GetSensorGroup(s)->GetMemberName(m));
            EXPECT_EQ(a.GetSensorGroup(s)->GetMemberChannel(m), b.GetSensorGroup(s)->GetMemberChannel(m));
        }
    }
    EXPECT_EQ(a.GetDate().GetTime(), b.GetDate().GetTime());
    EXPECT_EQ(a.GetInfo1(), b.GetInfo1());
    EXPECT_EQ(a.GetInfo2(), b.GetInfo2());
    EXPECT_EQ(a.GetInfo3(), b.GetInfo3());
    EXPECT_EQ(a.GetComment(), b.GetComment());
    for (int i = 0; i < CExpInfo::kReservedCount; ++i)
        EXPECT_EQ(a.GetReserved(i), b.GetReserved(i));
}

// The head of a record up to the sensor groups, with n slots.
Bytes Head(unsigned version, int names, int values, int groups)
{
    // The three counts are written separately so that a test can make them disagree. Head(2, 2, 1,
    // 2) gives two names, the single value 1.5 and the group indexes -1 and 0.
    Bytes b;
    b.u8(version).u32(names);
    for (int i = 0; i < names; ++i)
        b.str(i == 0 ? "First" : "Second");
    b.u32(values);
    for (int i = 0; i < values; ++i)
        b.f64(1.5 * (i + 1));
    b.u32(groups);
    for (int i = 0; i < groups; ++i)
        b.i32(i - 1);
    return b;
}

// n empty sensor groups, the date and eight texts.
Bytes& Tail(Bytes& b, int groups)
{
    // This count is independent of those in the head. The bytes are appended to the caller's
    // buffer and that same buffer is returned, so further calls can be chained to it.
    b.u32(groups);
    for (int i = 0; i < groups; ++i) {
        // The class name is spelled out for the first group; later groups refer back to it by
        // index 1, its place in the archive's numbering.
        if (i == 0)
            b.newClass(0, "CSensorGroup");
        else
            b.classRef(1);
        b.u8(0).u32(0).u32(0);
    }
    b.i32(1600000000);
    // The order is fixed by the format: three info texts, the comment, then the four reserved
    // texts, so "r4" is read back as reserved text 3.
    for (const char* t : {"i1", "i2", "i3", "comment", "r1", "r2", "r3", "r4"})
        b.str(t);
    return b;
}
} // namespace

TEST(ExpInfoRecord, StoredAndLoadedAgainItIsTheSameInEveryField)
{
    testing_support::TestEnvironment env;
    CExpInfo source = MakeRecord();
    CTlxBoardInfo board;
    board.SetBoardNumber(3);
    board.SetText1(QStringLiteral("rack"));
    // ExpectSameRecord does not look at the channel manager, so a board is added here and checked
    // separately after loading.
    source.GetChMgr()->GetBoards().Add(board);
    const QByteArray bytes = testing_support::Store([&](CArchive& ar) { source.Serialize(ar); });
    CExpInfo loaded;
    testing_support::Load(bytes, [&](CArchive& ar) { loaded.Serialize(ar); });
    ExpectSameRecord(source, loaded);
    ASSERT_EQ(loaded.GetChMgr()->GetBoards().GetSize(), 1);
    EXPECT_EQ(loaded.GetChMgr()->GetBoards().GetAt(0).GetBoardNumber(), 3);
    EXPECT_EQ(loaded.GetChMgr()->GetBoards().GetAt(0).GetText1(), QStringLiteral("rack"));
}

TEST(ExpInfoRecord, VersionTwoHasNoChannelManagerAndThreeSlotsStayThree)
{
    testing_support::TestEnvironment env;
    Bytes v2 = Head(2, 2, 2, 2);
    // A version 2 record ends after the eight texts. Loading it must still leave a channel manager
    // in place, with no units, so that callers need no null check.
    Tail(v2, 2);
    CExpInfo info;
    testing_support::Load(v2, [&](CArchive& ar) { info.Serialize(ar); });
    EXPECT_EQ(info.GetSubsystemName(1), QStringLiteral("Second"));
    EXPECT_EQ(info.GetModelValue(1), 3.0);
    EXPECT_EQ(info.GetGroupIndex(0), -1);
    EXPECT_EQ(info.GetComment(), QStringLiteral("comment"));
    EXPECT_EQ(info.GetReserved(3), QStringLiteral("r4"));
    EXPECT_EQ(info.GetDate().GetTime(), 1600000000);
    ASSERT_NE(info.GetChMgr(), nullptr);
    EXPECT_EQ(info.GetChMgr()->GetUnits().GetSize(), 0);

    Bytes v3 = Head(3, 3, 3, 3);
    // Tail returns v3 itself, so the class header lands directly after the texts and the manager's
    // contents follow it as one object.
    Tail(v3, 3).newClass(0, "CTlxOmraChMgr");
    // An empty unit-channel manager: its own layout of three empty lists.
    const QByteArray manager = testing_support::Store([](CArchive& ar) { CTlxOmraChMgr m; m.Serialize(ar); });
    v3.raw(manager);
    CExpInfo three;
    testing_support::Load(v3, [&](CArchive& ar) { three.Serialize(ar); });
    EXPECT_EQ(three.GetSlotCount(), 3);
    EXPECT_NE(three.GetSensorGroup(2), nullptr);
}

TEST(ExpInfoRecord, InconsistentOrTooFewSlotsAndOldVersionsAreRefused)
{
    testing_support::TestEnvironment env;
    struct Case {
        const char* what;
        unsigned version;
        int names, values, groups, sensorGroups;
    };
    // The first two cases have matching counts, so what is wrong with them is the version or the
    // minimum of two slots. Each of the other three has one count that differs from the rest.
    for (const Case c : {Case{"version 1", 1, 2, 2, 2, 2}, Case{"one slot", 2, 1, 1, 1, 1},
                         Case{"values short", 2, 2, 1, 2, 2}, Case{"groups long", 2, 2, 2, 3, 2},
                         Case{"sensor groups short", 2, 2, 2, 2, 1}}) {
        Bytes b = Head(c.version, c.names, c.values, c.groups);
        Tail(b, c.sensorGroups);
        // The load goes into a filled record, so a failure that had already overwritten part of it
        // would show in the checks below.
        CExpInfo info = MakeRecord();
        EXPECT_THROW(testing_support::Load(b, [&](CArchive& ar) { info.Serialize(ar); }, false), CArchiveException)
            << c.what;
        EXPECT_EQ(info.GetSlotCount(), 2) << c.what; // the record is unchanged
        EXPECT_EQ(info.GetSubsystemName(0), QStringLiteral("Floor Panel")) << c.what;
    }
    // A count larger than the rest of the archive is refused before anything is allocated.
    const QByteArray huge = Bytes().u8(3).u32(0xFFFFFFF0u);
    CExpInfo info;
    EXPECT_THROW(testing_support::Load(huge, [&](CArchive& ar) { info.Serialize(ar); }, false), CArchiveException);
}

TEST(ExpInfoRecord, CopiesAreIndependentAndSlotsOutOfRangeAreHarmless)
{
    testing_support::TestEnvironment env;
    CExpInfo copy;
    {
        CExpInfo source = MakeRecord();
        copy.Copy(source);
        // Clearing the source's group after the copy shows whether the copy has groups of its own
        // or shares the pointers.
        source.GetSensorGroup(0)->Clear();
        EXPECT_EQ(copy.GetSensorGroup(0)->GetMemberCount(), 2);
    }
    // The source is already destroyed here, so the copy must not refer to anything inside it.
    ExpectSameRecord(copy, MakeRecord());
    // The record has slots 0 and 1. Reading outside them gives a neutral value: empty text, 0.0,
    // -1 or a null group.
    EXPECT_EQ(copy.GetSubsystemName(2), QString());
    EXPECT_EQ(copy.GetSubsystemName(-1), QString());
    EXPECT_EQ(copy.GetModelValue(5), 0.0);
    EXPECT_EQ(copy.GetGroupIndex(2), -1);
    EXPECT_EQ(copy.GetSensorGroup(2), nullptr);
    // Writing outside the slots is ignored and does not add a slot, as the count of 2 below shows.
    copy.SetSubsystemName(2, QStringLiteral("x"));
    copy.SetSensorGroup(7, nullptr);
    EXPECT_EQ(copy.GetSlotCount(), 2);

    CExpInfoList list;
    list.AddTail(copy);
    // The list holds its own copy, so a change made after AddTail does not reach it.
    copy.SetComment(QStringLiteral("changed"));
    EXPECT_EQ(list.begin()->GetComment(), QStringLiteral("windy"));
}
