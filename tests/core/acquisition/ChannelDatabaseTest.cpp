// The channel database's list operations: its order, removal, the collect
// and find-next families, lookup of a whole entry and list equality.
#include "core/acquisition/OmraChDB.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

using Item = COmraChDB::CItem;
using Fields = std::tuple<QString, QString, int, QString>;

// The channel is narrowed to a BYTE, so 255 is the largest value that survives; 256 would become
// 0. The item is allocated here, handed to a list's Add by the callers, and not deleted by them.
Item* Make(const char* subsystem, const char* serial, int channel, const char* sensor)
{
    auto* item = new Item;
    item->SetSubsystem(QString::fromUtf8(subsystem));
    item->SetOmraSerial(QString::fromUtf8(serial));
    item->SetChannel(static_cast<BYTE>(channel));
    item->SetSensorId(QString::fromUtf8(sensor));
    return item;
}

// Copies the fields into tuples, so an expectation compares values and order rather than item
// pointers.
std::vector<Fields> FieldsOf(const COmraChDB::CItemList& list)
{
    std::vector<Fields> out;
    for (int i = 0; i < list.GetSize(); ++i) {
        const Item* e = list.GetAt(i);
        out.emplace_back(e->GetSubsystem(), e->GetOmraSerial(), e->GetChannel(), e->GetSensorId());
    }
    return out;
}

// Five entries, the last two equal in every field.
void Fill(COmraChDB::CItemList& list)
{
    // The tests below address these entries by index: 0 and 2 are Engine, 1 is Cabin, 3 and 4 are
    // the equal pair. A change of order or content here shifts their expected positions and
    // counts.
    list.Add(Make("Engine", "Unit 12", 0, "A1"));
    list.Add(Make("Cabin", "Unit 12", 1, "A2"));
    list.Add(Make("Engine", "Unit 7", 1, "M1"));
    list.Add(Make("Floor", "Unit 7", 0, "A1"));
    list.Add(Make("Floor", "Unit 7", 0, "A1"));
}

} // namespace

// Subsystem is compared first, then serial, then channel. As text "10" comes before "9" because
// "1" is less than "9"; as numbers the two would change places. Sort returns the number of
// entries, here 4.
TEST(ChannelDatabase, SortComparesSerialsAsText)
{
    COmraChDB db;
    COmraChDB::CItemList& list = *db.GetItemList();
    list.Add(Make("B", "2", 0, "x"));
    list.Add(Make("A", "10", 1, "y"));
    list.Add(Make("A", "10", 0, "z"));
    list.Add(Make("A", "9", 0, "a"));
    EXPECT_EQ(db.Sort(), 4);
    EXPECT_EQ(FieldsOf(list), (std::vector<Fields>{{"A", "10", 0, "z"}, {"A", "10", 1, "y"}, {"A", "9", 0, "a"},
                                                   {"B", "2", 0, "x"}}));
}

// With subsystem, serial and channel equal, the sensor ID decides, so "S" (0x53) precedes "t"
// (0x74). Read as a signed byte, channel 255 would be -1 and come before channel 1.
TEST(ChannelDatabase, SortOrdersByBytesAndChannelAsUnsigned)
{
    COmraChDB db;
    COmraChDB::CItemList& list = *db.GetItemList();
    list.Add(Make("a", "1", 0, "s"));          // lower case after every upper-case letter
    list.Add(Make("Z", "1", 255, "s"));        // an unset channel after channel 1
    list.Add(Make("Z", "1", 1, "t"));
    list.Add(Make("Z", "1", 1, "S"));
    list.Add(Make("\xC3\xA9", "1", 0, "s"));   // e acute (U+00E9) after "a"
    db.Sort();
    EXPECT_EQ(FieldsOf(list), (std::vector<Fields>{{"Z", "1", 1, "S"}, {"Z", "1", 1, "t"}, {"Z", "1", 255, "s"},
                                                   {"a", "1", 0, "s"}, {QString::fromUtf8("\xC3\xA9"), "1", 0, "s"}}));
}

TEST(ChannelDatabase, CollectAppendsToTheCallersArray)
{
    COmraChDB::CItemList list;
    Fill(list);
    Item outside;
    // The array starts with two foreign pointers to show that collecting keeps what is there. The
    // result is the size of the whole array, not the number of matches: 2 already present plus
    // entries 1 and 2 give 4.
    std::vector<Item*> found{&outside, &outside};
    EXPECT_EQ(list.CollectByChannel(1, found), 4);
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[2], list.GetAt(1));
    EXPECT_EQ(found[3], list.GetAt(2));

    std::vector<Item*> bySerial;
    EXPECT_EQ(list.CollectByOmraSerial(QStringLiteral("Unit 7"), bySerial), 3);
    EXPECT_EQ(bySerial, (std::vector<Item*>{list.GetAt(2), list.GetAt(3), list.GetAt(4)}));
    std::vector<Item*> bySensor;
    // Both copies of the repeated entry are kept and found.
    EXPECT_EQ(list.CollectBySensorId(QStringLiteral("A1"), bySensor), 3);
    std::vector<Item*> bySubsystem;
    // Names are matched with their case, so "engine" finds nothing and the array stays empty for
    // the next call, which then returns 2.
    EXPECT_EQ(list.CollectBySubsystem(QStringLiteral("engine"), bySubsystem), 0);
    EXPECT_EQ(list.CollectBySubsystem(QStringLiteral("Engine"), bySubsystem), 2);
}

TEST(ChannelDatabase, FindNextIndexOfAndFind)
{
    COmraChDB::CItemList list;
    Fill(list);
    EXPECT_EQ(list.FindNextBySubsystem(QStringLiteral("Engine")), 0);
    EXPECT_EQ(list.FindNextBySubsystem(QStringLiteral("Engine"), 1), 2);
    EXPECT_EQ(list.FindNextBySubsystem(QStringLiteral("Engine"), 3), -1);
    // A negative start searches from the beginning of the list, and a start at the list's size (5,
    // below) finds nothing instead of reading past the end.
    EXPECT_EQ(list.FindNextByOmraSerial(QStringLiteral("Unit 7"), -5), 2);
    EXPECT_EQ(list.FindNextByChannel(0, 1), 3);
    EXPECT_EQ(list.FindNextByChannel(0, 5), -1);
    EXPECT_EQ(list.FindNextBySensorId(QStringLiteral("A1"), 1), 3);

    // Entries 3 and 4 are equal in all four fields, and the lower index is returned. One differing
    // field, be it the channel or the case of a letter, is enough for -1.
    EXPECT_EQ(list.IndexOf(QStringLiteral("Floor"), QStringLiteral("Unit 7"), 0, QStringLiteral("A1")), 3);
    EXPECT_EQ(list.IndexOf(QStringLiteral("Floor"), QStringLiteral("Unit 7"), 1, QStringLiteral("A1")), -1);
    EXPECT_EQ(list.IndexOf(QStringLiteral("floor"), QStringLiteral("Unit 7"), 0, QStringLiteral("A1")), -1);
    // Find returns the stored entry itself, not a copy, and null where IndexOf would give -1.
    EXPECT_EQ(list.Find(QStringLiteral("Cabin"), QStringLiteral("Unit 12"), 1, QStringLiteral("A2")), list.GetAt(1));
    EXPECT_EQ(list.Find(QStringLiteral("Cabin"), QStringLiteral("Unit 12"), 1, QStringLiteral("A3")), nullptr);
}

TEST(ChannelDatabase, RemoveAtClosesTheGap)
{
    COmraChDB::CItemList list;
    Fill(list);
    // The arguments are the first index and a count, and the result is the number of entries left:
    // 5 less entries 1 and 2 is 3.
    EXPECT_EQ(list.RemoveAt(1, 2), 3);
    EXPECT_EQ(FieldsOf(list), (std::vector<Fields>{{"Engine", "Unit 12", 0, "A1"}, {"Floor", "Unit 7", 0, "A1"},
                                                   {"Floor", "Unit 7", 0, "A1"}}));
    // Only the part inside the list goes; nothing outside it.
    EXPECT_EQ(list.RemoveAt(2, 10), 2);
    // A start beyond the end and a count of zero both leave the two entries in place.
    EXPECT_EQ(list.RemoveAt(5, 1), 2);
    EXPECT_EQ(list.RemoveAt(0, 0), 2);
    // Without a count one entry goes, the Engine one, and the next entry moves to index 0.
    EXPECT_EQ(list.RemoveAt(0), 1);
    EXPECT_EQ(list.GetAt(0)->GetSubsystem(), "Floor");
}

TEST(ChannelDatabase, ListsAreEqualEntryByEntryInOrder)
{
    COmraChDB::CItemList a, b;
    Fill(a);
    Fill(b);
    EXPECT_TRUE(a == b);
    b.GetAt(2)->SetSensorId(QStringLiteral("m1"));
    EXPECT_FALSE(a == b);
    b.GetAt(2)->SetSensorId(QStringLiteral("M1"));
    // The first four entries still match pairwise, so the lists differ by their length alone.
    b.RemoveAt(4);
    EXPECT_FALSE(a == b);
    // The added item is a new object with the same fields, so equality goes by content and not by
    // pointer.
    b.Add(Make("Floor", "Unit 7", 0, "A1"));
    EXPECT_TRUE(a == b);
    a.Sort();
    EXPECT_FALSE(a == b);  // the same entries in another order
}
