// Unit lists, sensor maps and the plan list of the multi-slot system.
#include "core/elements/ZuStringList.h"
#include "core/planning/SensorAssignment.h"
#include "core/planning/TLXOmraList.h"
#include "core/planning/TLXSensorMap.h"
#include "core/planning/TLXSensorMapList.h"
#include "platform/Archive.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using testing_support::Bytes;

namespace {

// An assignment whose records carry the given sensor IDs, in name order.
CSensorAssignment MapAssignment(const std::vector<std::pair<QString, QStringList>>& records)
{
    // Each name goes into the table before the assignment is built from it, since the loop below
    // looks every name up again with FindSubsystem to get its index.
    CZuSubsystemTable table;
    for (const auto& r : records)
        table.Add(r.first);
    CSensorAssignment a(&table);
    for (const auto& [name, ids] : records) {
        const int i = a.FindSubsystem(name);
        // The count is set before the points, which then go to indices 0 to count - 1.
        a.SetLocalPointCount(i, static_cast<int>(ids.size()));
        for (int k = 0; k < ids.size(); ++k)
            a.SetLocalPoint(i, k, ids[k]);
    }
    // The table ends with this function, so the tests rely on the returned assignment keeping what
    // it needs from it.
    return a;
}

// The sensor and subsystem of a row as "sensor/subsystem".
QString Cell(const CTLXSensorMap& map, int row)
{
    // The result of GetRow is ignored here, so callers pass rows inside the array; a row without
    // sensor and subsystem comes out as "/".
    tagSENSORMAP r;
    map.GetRow(row, r);
    return r.strSensor + QLatin1Char('/') + r.strSubsystem;
}

std::unique_ptr<CTLXSensorMap> ReadMap(const QByteArray& bytes)
{
    // Declared outside the callback so that the map read there outlives the archive, with
    // ownership passed to the caller.
    std::unique_ptr<CTLXSensorMap> map;
    testing_support::Load(bytes, [&](CArchive& ar) { map = ar.ReadOwned<CTLXSensorMap>(); });
    return map;
}

} // namespace

TEST(UnitList, RowIndexRuleBothWays)
{
    struct Case {
        int slot, position, channel, row;
    };
    // The row is slot * 8 + position * 2 + channel: 1 * 8 + 2 * 2 + 1 = 13, 5 * 8 + 3 * 2 + 0 =
    // 46, and the last one is 31 * 8 + 3 * 2 + 1 = 255.
    for (const Case& c : {Case{1, 2, 1, 13}, Case{31, 3, 1, 255}, Case{0, 0, 0, 0}, Case{5, 3, 0, 46}}) {
        EXPECT_EQ(CTLXOmraList::RowOf(c.slot, c.position, c.channel), c.row);
        EXPECT_EQ(CTLXOmraList::SlotOfRow(c.row), c.slot);
        EXPECT_EQ(CTLXOmraList::PositionOfRow(c.row), c.position);
        EXPECT_EQ(CTLXOmraList::ChannelOfRow(c.row), c.channel);
    }
    CTLXOmraList list(2);
    // Slot 1, position 2 covers rows 12 and 13, one for each channel of the unit.
    list.SetText(1, 2, QStringLiteral("U12"));
    CTLXSensorMap map(&list);
    ASSERT_EQ(map.GetRowArraySize(), 256);
    tagSENSORMAP row;
    ASSERT_TRUE(map.GetRow(13, row));
    EXPECT_EQ(row.nSlot, 1);
    EXPECT_EQ(row.nChannel, 1);
    EXPECT_EQ(row.strUnit, "U12");
    EXPECT_EQ(map.GetSystemNo(), 2);
    EXPECT_FALSE(map.GetRow(256, row));
    EXPECT_EQ(map.FindRow(QStringLiteral("U12"), 1), 13);
    // Channels are 0 and 1, so channel 2 matches no row even though the unit exists.
    EXPECT_EQ(map.FindRow(QStringLiteral("U12"), 2), -1);
}

TEST(UnitList, CountsAndCopy)
{
    CTLXOmraList list(4);
    // Gives the units U00, U03, U50 and U53: two slots in use with two units each.
    for (int slot : {0, 5})
        for (int position : {0, 3})
            list.SetText(slot, position, QStringLiteral("U%1%2").arg(slot).arg(position));
    EXPECT_EQ(list.CountUsedSlots(), 2);
    EXPECT_EQ(list.CountUnits(), 4);
    CTLXSensorMap map(&list);
    // Four units with two channels each make 8 rows. This counts rows that have a unit, while
    // GetRowArraySize stays at 256.
    EXPECT_EQ(map.GetRowCount(), 8);
    EXPECT_EQ(map.GetUsedSlotCount(), 2);
    EXPECT_EQ(map.GetUnitCount(), 4);

    // The copy takes over the unit texts but not the system number, which comes from the second
    // argument: 9 instead of 4.
    const CTLXOmraList copy(list, 9);
    EXPECT_EQ(copy.GetSystemNo(), 9);
    EXPECT_EQ(copy.GetText(5, 3), "U53");
    QString unit;
    int slot = -1, channel = -1;
    // 47 = 5 * 8 + 3 * 2 + 1, so the row leads back to slot 5, position 3, channel 1.
    copy.FillRow(47, unit, slot, channel);
    EXPECT_EQ(unit, "U53");
    EXPECT_EQ(slot, 5);
    EXPECT_EQ(channel, 1);

    // Without a list: every unit text empty, 32 slots and 128 units.
    CTLXSensorMap bare;
    EXPECT_EQ(bare.GetRowCount(), 256);
    EXPECT_EQ(bare.GetUsedSlotCount(), 32);
    EXPECT_EQ(bare.GetSystemNo(), 0);
}

TEST(UnitList, ArrayOperationsBySystemNumber)
{
    CTLXOmraListOwner lists;
    lists.push_back(std::make_unique<CTLXOmraList>(3));
    lists.push_back(std::make_unique<CTLXOmraList>(7));
    lists.push_back(std::make_unique<CTLXOmraList>(3));
    CTLXOmraListArray pointers = PointersOf(lists);
    // A null entry at the front checks that the lookups below pass over it instead of stopping or
    // reading through it.
    pointers.insert(pointers.begin(), nullptr);
    // Two lists have number 3; the first one in order is found.
    EXPECT_EQ(FindBySystemNo(pointers, 3), lists[0].get());
    EXPECT_EQ(FindBySystemNo(pointers, 5), nullptr);
    EXPECT_EQ(GetMaxSystemNo(pointers), 7);
    // With no list to ask, the maximum is -1, which stays distinct from system number 0.
    EXPECT_EQ(GetMaxSystemNo({}), -1);
    EXPECT_EQ(GetMaxSystemNo({nullptr}), -1);
    // One call removes one list: the first 3 goes, the second stays behind 7. The raw pointers
    // gathered above must not be used from here on, as one of them refers to the removed list.
    EXPECT_TRUE(RemoveBySystemNo(lists, 3));
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0]->GetSystemNo(), 7);
    EXPECT_FALSE(RemoveBySystemNo(lists, 5));
}

TEST(SensorMap, AddSubsystemStartsEachSubsystemOnAWholeUnit)
{
    const CSensorAssignment a = MapAssignment({{"A", {"a1", "a2", "a3"}}, {"B", {"b1"}}});
    CTLXSensorMap map;
    ASSERT_TRUE(map.AddSubsystem(a, 0));
    EXPECT_EQ(Cell(map, 0), "a1/A");
    EXPECT_EQ(Cell(map, 1), "a2/A");
    EXPECT_EQ(Cell(map, 2), "a3/A");
    EXPECT_EQ(Cell(map, 3), "/");
    // Four used rows for three points: a unit is taken whole, so the idle second channel on row 3
    // counts as well. That makes 4 / 2 = 2 units.
    EXPECT_EQ(map.GetUsedRowCount(), 4);
    EXPECT_EQ(map.GetUsedUnitCount(), 2);
    tagSENSORMAP row;
    map.GetRow(2, row);
    // Rows that received a point are highlighted; the idle channel of the last unit is not.
    EXPECT_EQ(row.nHighlight, 1);
    map.GetRow(3, row);
    EXPECT_EQ(row.nHighlight, 0);

    ASSERT_TRUE(map.AddSubsystem(a, 1));
    // Row 3 stays empty because its unit belongs to A, so B starts on the next whole unit at row
    // 4.
    EXPECT_EQ(Cell(map, 3), "/");
    EXPECT_EQ(Cell(map, 4), "b1/B");

    // A subsystem already planned is left as it is, even with new points.
    CSensorAssignment changed = a;
    changed.SetLocalPoint(0, 0, QStringLiteral("x"));
    EXPECT_TRUE(map.AddSubsystem(changed, 0));
    EXPECT_EQ(Cell(map, 0), "a1/A");
    EXPECT_TRUE(map.HasSubsystem("A"));
    // Subsystem names are compared with case.
    EXPECT_FALSE(map.HasSubsystem("a"));
}

TEST(SensorMap, AddSubsystemRefusesWhenTheFreeChannelsAreTooFew)
{
    CTLXOmraList list;
    // One unit offers two channels, one too few for three points. The refusal comes before
    // anything is written, so no row holds a part of A afterwards.
    list.SetText(0, 0, QStringLiteral("U1"));
    CTLXSensorMap map(&list);
    const CSensorAssignment a = MapAssignment({{"A", {"a1", "a2", "a3"}}});
    EXPECT_FALSE(map.AddSubsystem(a, 0));
    EXPECT_FALSE(map.HasSubsystem("A"));
    EXPECT_EQ(map.GetUsedRowCount(), 0);
}

TEST(SensorMap, MovedUnitsReflowTheLocalPointsInUnitOrder)
{
    const CSensorAssignment a = MapAssignment({{"A", {"a1", "a2", "a3"}}, {"B", {"b1", "b2"}}});
    CTLXSensorMap map;
    // Adding order decides the rows, not the index in the assignment: B has index 1 but goes in
    // first and gets the top unit.
    map.AddSubsystem(a, 1); // B on rows 0, 1
    map.AddSubsystem(a, 0); // A on rows 2, 3, 4
    // A's second unit (rows 4, 5) goes to the top.
    map.SwapRows(0, 4);
    // Both channels have to move, or the unit would be split. A now holds rows 0 to 3, with a3 and
    // the idle channel on top.
    map.SwapRows(1, 5);
    // The names are dealt out again from the top over A's rows: the idle channel on row 1 receives
    // a2, and the idle place moves to row 3, the end of A's last unit.
    map.RefreshSensorNames(a);
    EXPECT_EQ(Cell(map, 0), "a1/A");
    EXPECT_EQ(Cell(map, 1), "a2/A");
    EXPECT_EQ(Cell(map, 2), "a3/A");
    EXPECT_EQ(Cell(map, 3), "/");
    EXPECT_EQ(Cell(map, 4), "b1/B");
    EXPECT_EQ(Cell(map, 5), "b2/B");
    CZuSubsystemTable table;
    EXPECT_EQ(map.GetSubsystemTable(table), 2);
    EXPECT_EQ(table.Names(), (QStringList{"A", "B"}));
    map.RemoveSubsystem("A");
    EXPECT_FALSE(map.HasSubsystem("A"));
    // Only B's two rows are left.
    EXPECT_EQ(map.GetUsedRowCount(), 2);
}

TEST(SensorMap, AssignSensorListTakesFreeRowsOrRestoresThePlan)
{
    const CSensorAssignment a = MapAssignment({{"A", {"a1", "a2"}}});
    CTLXOmraList list;
    // Two units give four usable rows, and A takes the first two of them.
    list.SetText(0, 0, QStringLiteral("U1"));
    list.SetText(0, 1, QStringLiteral("U2"));
    CTLXSensorMap map(&list);
    map.SetName(QStringLiteral("P"));
    map.AddSubsystem(a, 0);

    // Fewer IDs: the surplus row is freed.
    EXPECT_TRUE(map.AssignSensorList("A", {"n1"}).ok());
    EXPECT_EQ(Cell(map, 0), "n1/A");
    EXPECT_EQ(Cell(map, 1), "/");
    // More IDs than rows: free rows from the top take the rest.
    EXPECT_TRUE(map.AssignSensorList("A", {"m1", "m2", "m3"}).ok());
    EXPECT_EQ(Cell(map, 1), "m2/A");
    EXPECT_EQ(Cell(map, 2), "m3/A");

    // Beyond the room (the array has 256 rows): nothing changes, 7123.
    const std::vector<tagSENSORMAP> before = map.Rows();
    QStringList many;
    // 257 IDs are one more than the whole array holds, so the call cannot succeed however many
    // units are fitted.
    for (int i = 0; i < 257; ++i)
        many << QStringLiteral("s%1").arg(i);
    const CoreStatus status = map.AssignSensorList("A", many);
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(status.id(), 7123u);
    ASSERT_EQ(status.args().size(), 2u);
    EXPECT_EQ(map.Rows(), before);
    // A subsystem the plan does not have is no change and no failure.
    EXPECT_TRUE(map.AssignSensorList("Z", many).ok());
    EXPECT_EQ(map.Rows(), before);
}

TEST(SensorMap, CopyKeepsTheTargetsHighlightsAndGrowsOnly)
{
    const CSensorAssignment a = MapAssignment({{"A", {"a1"}}, {"B", {"b1"}}});
    CTLXSensorMap working;
    working.AddSubsystem(a, 0); // row 0 highlighted
    CTLXSensorMap stored;
    stored.SetName(QStringLiteral("Stored"));
    stored.SetComment(QStringLiteral("c"));
    stored.SetReservedText(QStringLiteral("r"));
    stored.SetRowSensor(2, QStringLiteral("b1"));
    stored.SetRowSubsystem(2, QStringLiteral("B"));
    stored.SetRowHighlight(2, 1);
    working = stored;
    EXPECT_EQ(working.GetName(), "Stored");
    EXPECT_EQ(working.GetComment(), "c");
    EXPECT_EQ(working.GetReservedText(), "r");
    EXPECT_EQ(Cell(working, 0), "/");
    EXPECT_EQ(Cell(working, 2), "b1/B");
    tagSENSORMAP row;
    // Highlights belong to the target: row 0 keeps its 1 although its sensor was overwritten with
    // nothing, and row 2 stays 0 although the source has 1 there.
    working.GetRow(0, row);
    EXPECT_EQ(row.nHighlight, 1);
    working.GetRow(2, row);
    EXPECT_EQ(row.nHighlight, 0);

    // A short source leaves the rows beyond it.
    const QByteArray oneRow = Bytes().newClass(2, "CTLXSensorMap").str("").str("S").str("").u32(0).u32(1)
                                  .u32(0).str("X").u32(0).str("x1").str("X");
    // A map that was read has as many rows as its archive states, here one, not the usual 256.
    auto shortMap = ReadMap(oneRow);
    working = *shortMap;
    EXPECT_EQ(working.GetRowArraySize(), 256);
    EXPECT_EQ(Cell(working, 0), "x1/X");
    EXPECT_EQ(Cell(working, 2), "b1/B");
    // In the other direction the one-row target grows to the 256 rows of its source.
    shortMap->operator=(working);
    EXPECT_EQ(shortMap->GetRowArraySize(), 256);
}

TEST(SensorMap, RelinkTakesUnitsAndCountsFromTheList)
{
    CTLXSensorMap map;
    // Row 3 is slot 0, position 1, channel 1, the second channel of the unit set below.
    map.SetRowSensor(3, QStringLiteral("s"));
    map.SetRowSubsystem(3, QStringLiteral("A"));
    CTLXOmraList list(6);
    list.SetText(0, 1, QStringLiteral("U9"));
    // Relinking rewrites the unit side of each row and leaves sensor and subsystem alone.
    map.Relink(&list);
    tagSENSORMAP row;
    map.GetRow(3, row);
    EXPECT_EQ(row.strUnit, "U9");
    EXPECT_EQ(row.nChannel, 1);
    EXPECT_EQ(row.strSensor, "s");
    EXPECT_EQ(map.GetSystemNo(), 6);
    EXPECT_EQ(map.GetUnitCount(), 1);
    map.Relink(nullptr);
    EXPECT_EQ(map.GetUnitCount(), 128);
    // Dropping the list resets the unit counts but keeps the last system number, unlike a map
    // built without a list, which has 0.
    EXPECT_EQ(map.GetSystemNo(), 6);
}

TEST(SensorMap, ArchiveFormAndSchemaOne)
{
    // Two rows written out by hand; the highlight is not stored.
    const QByteArray bytes = Bytes()
                                 .newClass(2, "CTLXSensorMap")
                                 .str("res").str("Run A").str("note").u32(5).u32(2)
                                 .u32(0).str("U1").u32(0).str("S1").str("Floor")
                                 .u32(0).str("U1").u32(1).str("").str("");
    auto map = ReadMap(bytes);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetName(), "Run A");
    EXPECT_EQ(map->GetComment(), "note");
    EXPECT_EQ(map->GetReservedText(), "res");
    EXPECT_EQ(map->GetSystemNo(), 5);
    EXPECT_EQ(map->GetRowArraySize(), 2);
    EXPECT_EQ(Cell(*map, 0), "S1/Floor");
    // Set before storing so that the byte comparison can tell: if the highlight were written, the
    // bytes would differ.
    map->SetRowHighlight(0, 1);
    EXPECT_EQ(testing_support::Store([&](CArchive& ar) { ar.WriteObject(map.get()); }), bytes);

    // Schema 1 has no system number: 0, relinked to list 0.
    const QByteArray old = Bytes().newClass(1, "CTLXSensorMap").str("").str("Old").str("").u32(1)
                               .u32(0).str("").u32(0).str("S").str("A");
    // In this form the number after the comment is already the row count, with no system number in
    // between.
    auto oldMap = ReadMap(old);
    EXPECT_EQ(oldMap->GetSystemNo(), 0);
    EXPECT_EQ(Cell(*oldMap, 0), "S/A");

    // A row count beyond what the archive holds is refused.
    const QByteArray huge = Bytes().newClass(2, "CTLXSensorMap").str("").str("").str("").u32(0).u32(0x40000000);
    EXPECT_THROW(testing_support::Load(huge, [&](CArchive& ar) { ar.ReadOwned<CTLXSensorMap>(); }, false),
                 CArchiveException);
}

TEST(SensorMapList, UniqueNamesAndPlanOperations)
{
    // The plan list holds only pointers to these lists; declared first, they outlive it.
    CTLXOmraList zero(0), two(2);
    two.SetText(0, 0, QStringLiteral("U1"));
    CTLXSensorMapList maps;
    // Without any lists set, the array holds one null entry and is not empty.
    EXPECT_EQ(maps.GetOmraLists(), CTLXOmraListArray{nullptr});
    maps.SetOmraLists({&zero, &two});

    const QString one = QStringLiteral("Plan 1"), three = QStringLiteral("Plan 3");
    maps.AddMap(0, &one);
    maps.AddMap(0, &three);
    // The lowest free number is taken, so the gap between 1 and 3 is filled. The name is only
    // proposed, not reserved: the plan for system 9 below gets "Plan 2" too.
    EXPECT_EQ(maps.MakeUniqueName(), "Plan 2");
    const QString test = QStringLiteral("Test");
    EXPECT_EQ(maps.MakeUniqueName(&test), "Test");
    CTLXSensorMap* added = maps.AddMap(2, &test);
    EXPECT_EQ(added->GetName(), "Test");
    EXPECT_EQ(added->GetUnitCount(), 1);
    // A wanted name that is taken gets a number appended, starting at 1.
    EXPECT_EQ(maps.MakeUniqueName(&test), "Test 1");
    EXPECT_EQ(maps.AddMap(2, &test)->GetName(), "Test 1");
    EXPECT_EQ(maps.AddMap(9)->GetName(), "Plan 2");
    // No list of system 9: built without one.
    EXPECT_EQ(maps.GetMap(4)->GetSystemNo(), 0);
    EXPECT_EQ(maps.GetMap(4)->GetUnitCount(), 128);

    EXPECT_TRUE(maps.HasMapForSystem(2));
    // The plan asked for with system 9 carries number 0, so it does not count for 9.
    EXPECT_FALSE(maps.HasMapForSystem(9));
    EXPECT_EQ(maps.FindMapIndex("Test 1"), 3);
    EXPECT_TRUE(maps.SwapMaps(0, 3));
    EXPECT_EQ(maps.GetMap(0)->GetName(), "Test 1");
    // Five plans have the indices 0 to 4, so 5 is out of range and nothing is swapped.
    EXPECT_FALSE(maps.SwapMaps(0, 5));
    EXPECT_TRUE(maps.RemoveMap("Plan 3"));
    EXPECT_FALSE(maps.RemoveMap("Plan 3"));
    EXPECT_FALSE(maps.RemoveMapAt(-1));
    EXPECT_EQ(maps.GetCount(), 4);
    EXPECT_EQ(maps.GetMap(4), nullptr);
}

TEST(SensorMapList, SetOmraListsRelinksEveryPlan)
{
    CTLXOmraList first(0);
    CTLXSensorMapList maps({&first});
    CTLXSensorMap* plan = maps.AddMap(0);
    // A list without unit texts counts 0 units, whereas having no list at all counts 128, as the
    // end of this test shows.
    EXPECT_EQ(plan->GetUnitCount(), 0);
    CTLXOmraList replaced(0);
    replaced.SetText(1, 0, QStringLiteral("N1"));
    maps.SetOmraLists({&replaced});
    tagSENSORMAP row;
    // Row 8 is slot 1, position 0, channel 0, where the new list has its unit. The plan pointer
    // stays valid because relinking changes the plan in place.
    plan->GetRow(8, row);
    EXPECT_EQ(row.strUnit, "N1");
    EXPECT_EQ(plan->GetUnitCount(), 1);
    maps.SetOmraLists({});
    EXPECT_EQ(plan->GetUnitCount(), 128);
}

TEST(SensorMapList, AssignSensorListToAllStopsAtTheFirstRefusal)
{
    const CSensorAssignment a = MapAssignment({{"A", {"a1"}}});
    CTLXOmraList big(0), small(1);
    for (int p = 0; p < 4; ++p)
        big.SetText(0, p, QStringLiteral("B%1").arg(p));
    // The small system has one unit and so two rows; the big one has eight.
    small.SetText(0, 0, QStringLiteral("S0"));
    CTLXSensorMapList maps({&big, &small});
    maps.AddMap(0)->AddSubsystem(a, 0);
    CTLXSensorMap* tight = maps.AddMap(1);
    tight->AddSubsystem(a, 0);
    // Fill the small plan so that no row is free.
    for (int r = 2; r < 256; ++r) {
        tight->SetRowSensor(r, QStringLiteral("x"));
        tight->SetRowSubsystem(r, QStringLiteral("X"));
    }
    // Three IDs fit the first plan on rows 0 to 2. The second has its own row 0 and at most row 1
    // beside it, one row short.
    const CoreStatus status = maps.AssignSensorListToAll("A", {"n1", "n2", "n3"});
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(status.id(), 7123u);
    // The first plan keeps its change; the refusing one is as before.
    EXPECT_EQ(Cell(*maps.GetMap(0), 2), "n3/A");
    // The refusing plan still has a1, not n1, so the room is checked before the first name is
    // written.
    EXPECT_EQ(Cell(*tight, 0), "a1/A");
    EXPECT_EQ(Cell(*tight, 1), "/");
}

TEST(SensorMapList, ArchiveWithPlansAndBoundedCount)
{
    CTLXSensorMapList maps;
    const QString a = QStringLiteral("A");
    maps.AddMap(0, &a)->SetComment(QStringLiteral("first"));
    maps.AddMap(0)->SetRowSensor(0, QStringLiteral("s"));
    const QByteArray bytes = testing_support::Store([&](CArchive& ar) { ar.WriteObject(&maps); });
    // Only the start is compared, up to the first of the 256 rows of plan "A"; the rest is covered
    // by reading the bytes back below.
    EXPECT_TRUE(bytes.startsWith(QByteArray(Bytes().newClass(2, "CTLXSensorMapList").u32(2)
                                                .newClass(2, "CTLXSensorMap").str("").str("A").str("first").u32(0)
                                                .u32(256).u32(0).str("").u32(0).str("").str(""))));

    std::unique_ptr<CTLXSensorMapList> read;
    testing_support::Load(bytes, [&](CArchive& ar) { read = ar.ReadOwned<CTLXSensorMapList>(); });
    ASSERT_EQ(read->GetCount(), 2);
    EXPECT_EQ(read->GetMap(0)->GetComment(), "first");
    // The second plan was added without a name, and "A" does not use up a number, so it became
    // "Plan 1".
    EXPECT_EQ(read->GetMap(1)->GetName(), "Plan 1");
    EXPECT_EQ(Cell(*read->GetMap(1), 0), "s/");

    // The count claims 2147483647 plans while only two bytes follow, so reading has to end in an
    // exception.
    const QByteArray huge = Bytes().newClass(2, "CTLXSensorMapList").u32(0x7FFFFFFF).u16(0);
    EXPECT_THROW(testing_support::Load(huge, [&](CArchive& ar) { ar.ReadOwned<CTLXSensorMapList>(); }, false),
                 CArchiveException);
}
