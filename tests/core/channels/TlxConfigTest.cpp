// The configuration model of the acquisition system: archive form, links
// between its records, copies and finders.
#include "core/channels/TlxConfig.h"

#include "platform/Archive.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using testing_support::Bytes;
using testing_support::Load;
using testing_support::Store;

namespace {

// One board "BRD-A"; unit 00012 on it; unit 00345 on a board that is not in
// the model; channel 1 of unit 00012 with index 5, channel 2 of unit 00345
// never numbered (-1), and a channel of a unit 99999 that is not there.
Bytes ManagerBody()
{
    Bytes b;
    // The manager version is followed by boards, units and channels, each list with its own
    // version byte and a 32-bit count, and each record with a version byte again. One byte too
    // many or too few shifts everything behind it.
    b.u8(0); // manager version
    // boards
    b.u8(0).u32(1);
    b.u8(0).u8(3).str("t1").str("BRD-A").str("t3");
    // units
    b.u8(0).u32(2);
    b.u8(0).str("BRD-A").u8(0).str("00012").str("OMRA").u8(4).u8(1);
    b.u8(0).str("BRD-X").u8(1).str("00345").str("OMRB").u8(6).u8(0);
    // channels
    b.u8(0).u32(3);
    b.u8(0).str("00012").u8(1).u8(128).u16(5).u8(2);
    // The channel index is stored in 16 bits, and 0xFFFF stands for "never numbered": it has to
    // come back as -1, not as 65535.
    b.u8(0).str("00345").u8(2).u8(193).u16(0xFFFF).u8(0);
    b.u8(0).str("99999").u8(1).u8(130).u16(7).u8(8);
    return b;
}

class TlxModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        Load(ManagerBody(), [&](CArchive& ar) { mgr.Serialize(ar); });
    }
    CTlxOmraChMgr mgr;
};

TEST_F(TlxModel, LoadsEveryFieldInOrder)
{
    ASSERT_EQ(mgr.GetBoards().GetSize(), 1);
    ASSERT_EQ(mgr.GetUnits().GetSize(), 2);
    ASSERT_EQ(mgr.GetChannels().GetSize(), 3);

    const CTlxBoardInfo& b = mgr.GetBoards()[0];
    EXPECT_EQ(b.GetBoardNumber(), 3);
    EXPECT_EQ(b.GetText1(), QStringLiteral("t1"));
    EXPECT_EQ(b.GetName(), QStringLiteral("BRD-A"));
    EXPECT_EQ(b.GetText3(), QStringLiteral("t3"));

    const CTlxOmraInfo& u = mgr.GetUnits()[1];
    EXPECT_EQ(u.GetBoardName(), QStringLiteral("BRD-X"));
    EXPECT_EQ(u.GetPosition(), 1);
    EXPECT_EQ(u.GetSerial(), QStringLiteral("00345"));
    EXPECT_EQ(u.GetUnitText(), QStringLiteral("OMRB"));
    EXPECT_EQ(u.GetUnitCode(), 6);
    EXPECT_EQ(u.GetStatus(), 0);
    EXPECT_FALSE(u.IsPresent());
    EXPECT_TRUE(mgr.GetUnits()[0].IsPresent());

    const CTlxOmraChInfo& c = mgr.GetChannels()[1];
    EXPECT_EQ(c.GetSerial(), QStringLiteral("00345"));
    EXPECT_EQ(c.GetUnitChannel(), 2);
    EXPECT_EQ(c.GetUnitChannelIndex(), 1);
    EXPECT_EQ(c.GetHardwareChannel(), 193);
    EXPECT_EQ(c.GetChannelIndex(), -1); // never numbered
    EXPECT_EQ(mgr.GetChannels()[2].GetStatusBits(), 8);
    // The model counts as complete even though unit 00345 has no board and channel 99999 has no
    // unit. IsComplete() is no guarantee that links are set, so check GetBoard() and GetUnit() for
    // null.
    EXPECT_TRUE(mgr.IsComplete());
}

TEST_F(TlxModel, WritesTheBytesItRead)
{
    // The texts "BRD-X" and "99999" have to be kept although they lead to no record, and -1 has to
    // go back out as 0xFFFF; otherwise the bytes would differ.
    EXPECT_EQ(Store([&](CArchive& ar) { mgr.Serialize(ar); }), ManagerBody().data());
}

TEST_F(TlxModel, UnitOfAnUnknownBoardLinksToNoneWhileItsChannelsLinkToIt)
{
    CTlxOmraInfo& onBoard = mgr.GetUnits()[0];
    CTlxOmraInfo& orphan = mgr.GetUnits()[1];
    // Links are compared by address, so a record with equal content in another place would not do.
    // They are ready straight after Load(), with no further call in between.
    EXPECT_EQ(onBoard.GetBoard(), &mgr.GetBoards()[0]);
    EXPECT_EQ(orphan.GetBoard(), nullptr);
    EXPECT_EQ(mgr.GetChannels()[0].GetUnit(), &onBoard);
    EXPECT_EQ(mgr.GetChannels()[1].GetUnit(), &orphan);
    EXPECT_EQ(mgr.GetChannels()[2].GetUnit(), nullptr);
}

TEST_F(TlxModel, WrittenAsObjectWithItsClass)
{
    const QByteArray bytes = Bytes().newClass(0, "CTlxOmraChMgr").raw(ManagerBody().data());
    EXPECT_EQ(Store([&](CArchive& ar) { ar.WriteObject(&mgr); }), bytes);
    std::unique_ptr<CTlxOmraChMgr> read;
    Load(bytes, [&](CArchive& ar) { read = ar.ReadOwned<CTlxOmraChMgr>(); });
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetChannels().GetSize(), 3);
    EXPECT_EQ(read->GetChannels()[0].GetUnit(), &read->GetUnits()[0]);
}

TEST_F(TlxModel, CopyLinksToItsOwnRecords)
{
    CTlxOmraChMgr copy;
    // The links are pointers into the manager's lists, so copying them as they are would leave the
    // copy pointing into mgr. CopyFrom() has to end with links to the copy's own records.
    copy.CopyFrom(mgr);
    mgr.Clear(); // the source's records are gone; the copy must not point at them

    ASSERT_EQ(copy.GetUnits().GetSize(), 2);
    EXPECT_EQ(copy.GetUnits()[0].GetBoard(), &copy.GetBoards()[0]);
    EXPECT_EQ(copy.GetUnits()[1].GetBoard(), nullptr);
    EXPECT_EQ(copy.GetChannels()[0].GetUnit(), &copy.GetUnits()[0]);
    EXPECT_EQ(copy.GetChannels()[1].GetUnit(), &copy.GetUnits()[1]);
    EXPECT_EQ(copy.GetChannels()[1].GetChannelIndex(), -1);
    EXPECT_EQ(Store([&](CArchive& ar) { copy.Serialize(ar); }), ManagerBody().data());
}

TEST_F(TlxModel, CopyOfAnEmptyModelEmptiesThisOne)
{
    CTlxOmraChMgr empty;
    mgr.CopyFrom(empty);
    EXPECT_EQ(mgr.GetBoards().GetSize(), 0);
    EXPECT_EQ(mgr.GetUnits().GetSize(), 0);
    EXPECT_EQ(mgr.GetChannels().GetSize(), 0);
    EXPECT_FALSE(mgr.IsComplete());
}

TEST_F(TlxModel, LinksSurviveAppendingRecords)
{
    CTlxOmraInfo* unit = &mgr.GetUnits()[0];
    // Growing a plain contiguous array can move its elements, which would leave the channels' unit
    // pointers dangling. The list therefore has to keep existing records at their addresses while
    // a hundred more are added.
    for (int i = 0; i < 100; ++i)
        mgr.GetUnits().Add(CTlxOmraInfo());
    EXPECT_EQ(mgr.GetChannels()[0].GetUnit(), unit);
    EXPECT_EQ(&mgr.GetUnits()[0], unit);
}

TEST_F(TlxModel, ChannelFinders)
{
    const CTlxOmraChInfoList& ch = mgr.GetChannels();
    // A channelIndex of -1 has two meanings: channel 2 of unit 345 is found at position 1 but has
    // no number, while channel 2 of unit 12 does not exist. Find() tells them apart,
    // FindChannelIndex() does not.
    struct Case {
        int serial, unitChannel, position, channelIndex;
    } cases[] = {
        {12, 1, 0, 5},     // serial "00012" read as the integer 12
        {345, 2, 1, -1},   // found, but never numbered
        {99999, 1, 2, 7},
        {12, 2, -1, -1},   // no such channel
        {13, 1, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ch.Find(c.serial, c.unitChannel), c.position) << c.serial << "/" << c.unitChannel;
        EXPECT_EQ(ch.FindChannelIndex(c.serial, c.unitChannel), c.channelIndex) << c.serial << "/" << c.unitChannel;
    }
    EXPECT_EQ(ch.Find(QStringLiteral("00012"), 1), 0);
    EXPECT_EQ(ch.Find(QStringLiteral("12"), 1), -1); // the text form compares texts
    EXPECT_EQ(ch.FindByChannelIndex(7), 2);
    // Here -1 is searched for like another value and hits the channel without a number, so a
    // caller must not pass it to mean "nothing".
    EXPECT_EQ(ch.FindByChannelIndex(-1), 1);

    EXPECT_EQ(mgr.GetBoards().FindByName(QStringLiteral("BRD-A")), 0);
    EXPECT_EQ(mgr.GetBoards().FindByNumber(3), 0);
    EXPECT_EQ(mgr.GetBoards().FindByNumber(255), -1);
    EXPECT_EQ(mgr.GetUnits().FindBySerial(QStringLiteral("00345")), 1);
}

TEST_F(TlxModel, CollectBySerialAppendsAndPointerFindersSkipNulls)
{
    std::vector<CTlxOmraChInfo*> list{nullptr};
    // The result 2 is the length of the list afterwards, not the number of matches: the null stays
    // at 0 and the one channel of 00345 is appended at 1.
    EXPECT_EQ(mgr.GetChannels().CollectBySerial(QStringLiteral("00345"), list), 2);
    ASSERT_EQ(list[1], &mgr.GetChannels()[1]);
    EXPECT_EQ(CTlxOmraChInfoList::Find(list, QStringLiteral("00345"), 2), 1);
    EXPECT_EQ(CTlxOmraChInfoList::FindByChannelIndex(list, -1), 1);

    std::vector<CTlxBoardInfo*> boards{nullptr, &mgr.GetBoards()[0]};
    EXPECT_EQ(CTlxBoardInfoList::FindByName(boards, QStringLiteral("BRD-A")), 1);
}

TEST_F(TlxModel, LabelsAndFindByLabel)
{
    testing_support::TestEnvironment env;
    const CTlxOmraChInfo& c = mgr.GetChannels()[0];
    const QString unitLabel = mgr.GetUnits()[0].GetLabel();
    EXPECT_FALSE(unitLabel.isEmpty());
    EXPECT_TRUE(unitLabel.contains(QStringLiteral("12")));
    EXPECT_FALSE(unitLabel.contains(QStringLiteral("00012"))); // the serial read as an integer
    EXPECT_TRUE(c.GetLabel().contains(QStringLiteral("00012")));
    EXPECT_NE(c.GetLabel(), mgr.GetChannels()[1].GetLabel());
    EXPECT_EQ(mgr.GetChannels().FindByLabel(mgr.GetChannels()[1].GetLabel()), 1);
    EXPECT_EQ(mgr.GetUnits().FindByLabel(mgr.GetUnits()[1].GetLabel()), 1);
    // Both are channel 1 of their unit, so the short label needs more than the unit channel to
    // keep them apart.
    EXPECT_NE(c.GetShortLabel(), mgr.GetChannels()[2].GetShortLabel());
}

TEST(TlxModelArchive, AbsurdCountIsRefused)
{
    // The list announces 0x40000000 boards, about a billion, and delivers one. Such a count must
    // end in an exception.
    const QByteArray bytes = Bytes().u8(0).u8(0).u32(0x40000000u).u8(0).u8(1).str("").str("").str("");
    CTlxOmraChMgr mgr;
    EXPECT_THROW(Load(bytes, [&](CArchive& ar) { mgr.Serialize(ar); }, false), CArchiveException);
}

TEST(TlxModelArchive, DefaultsOfNewRecords)
{
    EXPECT_EQ(CTlxBoardInfo().GetBoardNumber(), 255);
    EXPECT_EQ(CTlxOmraInfo().GetPosition(), 255);
    EXPECT_EQ(CTlxOmraInfo().GetUnitCode(), 255);
    EXPECT_EQ(CTlxOmraInfo().GetStatus(), 0);
    EXPECT_EQ(CTlxOmraChInfo().GetChannelIndex(), -1);
    EXPECT_EQ(CTlxOmraChInfo().GetUnitChannel(), 0);
}

TEST(TlxSerial, ReadAsInteger)
{
    // Reading stops at the first character that does not belong to a number, so "12AB" gives 12.
    // "AB12" and the empty text give 0, so 0 does not prove that digits were read. A value too
    // large for int ends at INT_MAX.
    const struct {
        const char* text;
        int value;
    } cases[] = {{"00012", 12}, {"12AB", 12}, {"AB12", 0}, {"", 0}, {" 7", 7}, {"-3", -3}, {"99999999999", INT_MAX}};
    for (const auto& c : cases)
        EXPECT_EQ(TlxSerialToInt(QString::fromLatin1(c.text)), c.value) << c.text;
}

} // namespace
