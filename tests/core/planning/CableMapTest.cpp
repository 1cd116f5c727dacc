// Building a plan from the cables of several slot groups: the combined
// list, the ticked-cable check, the new unit list and plan, and the cable
// exchange of the assignment grid.
#include "core/planning/CableMap.h"
#include "support/FakePlanningRoot.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using FakeRoot = testing_support::FakePlanningRoot;

// Unit text "g<group>-s<slot>-p<position>" on every place of a list.
std::unique_ptr<CTLXOmraList> FullList(int systemNo, int group)
{
    // The group goes only into the text and the system number only into the list, so a unit copied
    // elsewhere still tells which list, slot and position it came from.
    auto list = std::make_unique<CTLXOmraList>(systemNo);
    for (int s = 0; s < CTLXOmraList::kSlots; ++s)
        for (int p = 0; p < CTLXOmraList::kPositions; ++p)
            list->SetText(s, p, QStringLiteral("g%1-s%2-p%3").arg(group).arg(s).arg(p));
    return list;
}

TEST(CableMap, TwoGroupsGiveSixteenCablesInFourBlocks)
{
    // Each group brings 8 slots of 4 units with 2 channels, so 2 groups give 2 * 8 * 8 = 128
    // channels, and at 8 channels a cable that makes 16 cables.
    const int channels = CableMapChannelCount(2);
    EXPECT_EQ(channels, 128);
    EXPECT_EQ(CableCount(channels), 16);
    // A block of the grid shows 32 channel rows.
    EXPECT_EQ((channels + 31) / 32, 4);
}

TEST(CableMap, CombinedListTakesEightSlotsOfEachGroupInChosenOrder)
{
    CTLXOmraListOwner owner;
    owner.push_back(FullList(0, 0));
    // System number 7 differs from the list's index 1, so the choice {1, 0} below can only be met
    // by going by index.
    owner.push_back(FullList(7, 1));
    CTLXOmraList combined(0);
    // Slot 20 lies past the 16 slots that two groups fill, so this text disappears only if the
    // fill also clears the slots it does not write.
    combined.SetText(20, 2, QStringLiteral("stale"));
    FillCombinedList(combined, PointersOf(owner), {1, 0});
    EXPECT_EQ(combined.GetText(0, 0), QStringLiteral("g1-s0-p0"));
    EXPECT_EQ(combined.GetText(7, 3), QStringLiteral("g1-s7-p3"));
    EXPECT_EQ(combined.GetText(8, 0), QStringLiteral("g0-s0-p0"));
    EXPECT_EQ(combined.GetText(15, 2), QStringLiteral("g0-s7-p2"));
    // Slot 8 of a group is no cable of it; nothing of the earlier fill stays.
    EXPECT_EQ(combined.GetText(16, 0), QString());
    EXPECT_EQ(combined.GetText(20, 2), QString());
    EXPECT_EQ(combined.GetSystemNo(), 0);
    EXPECT_EQ(combined.CountUnits(), 64);
}

TEST(CableMap, CombinedListDropsGroupsBeyondTheThirtyTwoSlots)
{
    CTLXOmraListOwner owner;
    for (int g = 0; g < 5; ++g)
        owner.push_back(FullList(g, g));
    CTLXOmraList combined(0);
    // Four groups of 8 slots use up all 32, so the fifth finds no room. The indexes 9 and -1 name
    // no list and must do no harm.
    FillCombinedList(combined, PointersOf(owner), {0, 1, 2, 3, 4, 9, -1});
    EXPECT_EQ(combined.GetText(31, 3), QStringLiteral("g3-s7-p3"));
    EXPECT_EQ(combined.CountUnits(), 128);
    // The channel count is not capped by the list: 5 * 64 = 320, although 32 slots hold only 256
    // channels.
    EXPECT_EQ(CableMapChannelCount(5), 320);
}

TEST(CableMap, TickedCablesMustMatchTheProjectSlotCount)
{
    struct Case {
        int channels;
        QStringList values;
        std::vector<int> ticked;
        // An id of 0 marks an accepted case; expected and count are compared only for a refused
        // one.
        UINT id;
        long long expected, count;
    };
    // The index of a value is the cable number and "1" means ticked, so this list ticks cables 2
    // and 7.
    const QStringList two = {"0", "0", "1", "0", "0", "0", "0", "1", "0", "0", "0", "0", "0", "0", "0", "0"};
    const Case cases[] = {
        {16, two, {2, 7}, 0, 0, 0},
        {12, two, {2, 7}, 0, 0, 0}, // 12 channels still take two slots
        {16, {"1", "0", "0"}, {0}, CableMapIds::WrongCableCount, 2, 1},
        {16, {"1", "1", "1", "0"}, {0, 1, 2}, CableMapIds::WrongCableCount, 2, 3},
        {8, {"0", "0"}, {}, CableMapIds::WrongCableCount, 1, 0},
    };
    for (const Case& c : cases) {
        // The leftover 99 shows that the result is replaced and not appended to, even when nothing
        // is ticked.
        std::vector<int> ticked{99};
        const CoreStatus status = CollectTickedCables(c.values, c.channels, ticked);
        // The ticked cables are handed out on a refusal too: three ticks for 16 channels give {0,
        // 1, 2} along with the error.
        EXPECT_EQ(ticked, c.ticked) << c.channels;
        EXPECT_EQ(status.ok(), c.id == 0);
        EXPECT_EQ(status.id(), c.id);
        if (c.id) {
            // The slot count the project needs comes first, then the number of ticked cables.
            const std::vector<FmtArg> args{FmtArg(c.expected), FmtArg(c.count)};
            EXPECT_EQ(status.args(), args);
        }
    }
}

// A 16-channel project with the lists 0 and 4 and a plan "Plan 1"; the
// cable map of the groups {1, 0} with sensors on cables 0 and 3.
class BuildFromCables : public ::testing::Test {
protected:
    void SetUp() override
    {
        CTLXOmraListOwner owner;
        owner.push_back(FullList(0, 0));
        owner.push_back(FullList(4, 1));
        root.SetOmraLists(std::move(owner));
        root.maps.AddMap(0);
        // The lists were moved into the root above, so they are read from there; owner no longer
        // holds them.
        FillCombinedList(combined, root.GetOmraLists(), {1, 0});
        working.Relink(&combined);
        // Cable 3: A on its first unit (both channels) and on the second
        // unit's channel 0; cable 0: B on its last unit's channel 1.
        Wire(CTLXOmraList::RowOf(3, 0, 0), "A-1", "A");
        Wire(CTLXOmraList::RowOf(3, 0, 1), "A-2", "A");
        Wire(CTLXOmraList::RowOf(3, 1, 0), "A-3", "A");
        Wire(CTLXOmraList::RowOf(0, 3, 1), "B-1", "B");
        Wire(CTLXOmraList::RowOf(9, 0, 0), "C-1", "C"); // a cable not chosen
    }
    void Wire(int row, const char* sensor, const char* subsystem)
    {
        working.SetRowSensor(row, QString::fromUtf8(sensor));
        working.SetRowSubsystem(row, QString::fromUtf8(subsystem));
    }

    FakeRoot root;
    // Declared before working, which is linked to it, and therefore destroyed after it.
    CTLXOmraList combined{0};
    CTLXSensorMap working;
};

TEST_F(BuildFromCables, CableThreeAndZeroGoOnSlotsZeroAndOneOfANewList)
{
    // The place in the vector is the new slot and the value is the combined cable, so cable 3
    // lands on slot 0 and cable 0 on slot 1.
    CTLXSensorMap* plan = BuildPlanFromCables(root, combined, working, {3, 0});
    ASSERT_NE(plan, nullptr);

    const CTLXOmraListArray lists = root.GetOmraLists();
    ASSERT_EQ(lists.size(), 3u);
    EXPECT_EQ(lists[0]->GetSystemNo(), 0);
    EXPECT_EQ(lists[0]->GetText(5, 2), QStringLiteral("g0-s5-p2"));
    EXPECT_EQ(lists[1]->GetSystemNo(), 4);
    const CTLXOmraList* added = lists[2];
    // One past the 4 already in use; the gap from 1 to 3 is not filled.
    EXPECT_EQ(added->GetSystemNo(), 5);
    // Combined cable 3 is slot 3 of group 1; cable 0 slot 0 of group 1.
    EXPECT_EQ(added->GetText(0, 0), QStringLiteral("g1-s3-p0"));
    EXPECT_EQ(added->GetText(0, 3), QStringLiteral("g1-s3-p3"));
    EXPECT_EQ(added->GetText(1, 2), QStringLiteral("g1-s0-p2"));
    EXPECT_EQ(added->CountUnits(), 8);

    EXPECT_EQ(root.maps.GetCount(), 2);
    EXPECT_EQ(root.maps.GetMap(1), plan);
    EXPECT_EQ(plan->GetName(), QStringLiteral("Plan 2"));
    EXPECT_EQ(plan->GetSystemNo(), 5);
    EXPECT_EQ(plan->GetUnitCount(), 8);

    const struct {
        int row;
        const char* unit;
        const char* sensor;
        const char* subsystem;
    } wired[] = {
        {0, "g1-s3-p0", "A-1", "A"},
        {1, "g1-s3-p0", "A-2", "A"},
        {2, "g1-s3-p1", "A-3", "A"},
        {15, "g1-s0-p3", "B-1", "B"},
    };
    // Counting over the whole plan catches strays that the four lookups below would miss, such as
    // C-1 from the unchosen cable 9.
    int used = 0;
    for (const tagSENSORMAP& r : plan->Rows())
        used += !r.strSensor.isEmpty() || !r.strSubsystem.isEmpty();
    EXPECT_EQ(used, 4);
    for (const auto& w : wired) {
        tagSENSORMAP r;
        ASSERT_TRUE(plan->GetRow(w.row, r));
        EXPECT_EQ(r.strUnit, QString::fromUtf8(w.unit)) << w.row;
        EXPECT_EQ(r.strSensor, QString::fromUtf8(w.sensor)) << w.row;
        EXPECT_EQ(r.strSubsystem, QString::fromUtf8(w.subsystem)) << w.row;
    }
    // The working plan is left as it was.
    tagSENSORMAP r;
    ASSERT_TRUE(working.GetRow(CTLXOmraList::RowOf(3, 0, 0), r));
    EXPECT_EQ(r.strSensor, QStringLiteral("A-1"));
}

TEST_F(BuildFromCables, EveryBuildAddsOneListAndOnePlan)
{
    BuildPlanFromCables(root, combined, working, {3, 0});
    CTLXSensorMap* second = BuildPlanFromCables(root, combined, working, {0, 3});
    const CTLXOmraListArray lists = root.GetOmraLists();
    ASSERT_EQ(lists.size(), 4u);
    EXPECT_EQ(lists[3]->GetSystemNo(), 6);
    EXPECT_EQ(second->GetSystemNo(), 6);
    EXPECT_EQ(second->GetName(), QStringLiteral("Plan 3"));
    tagSENSORMAP r;
    // With the order {0, 3} cable 3 sits on slot 1, so its first sensor moves there from slot 0.
    ASSERT_TRUE(second->GetRow(CTLXOmraList::RowOf(1, 0, 0), r));
    EXPECT_EQ(r.strSensor, QStringLiteral("A-1"));
    // The first plan stays linked to its own list.
    ASSERT_TRUE(root.maps.GetMap(1)->GetRow(0, r));
    EXPECT_EQ(r.strUnit, QStringLiteral("g1-s3-p0"));
}

TEST(CableMap, LabelsAndTheNumbersTheyName)
{
    EXPECT_EQ(CableLabel(0), QStringLiteral("Cable 1\n"));
    // Labels count from 1 while cables count from 0, and the choices keep the given order instead
    // of being sorted.
    EXPECT_EQ(CableChoiceList({3, 0, 11}), QStringLiteral("Cable 4\nCable 1\nCable 12\n"));
    // The number comes back as written, still counted from 1, and 0 means none was found. Trailing
    // text is ignored, a negative number is passed through, and a number after a line break does
    // not count.
    const std::pair<QString, int> texts[] = {
        {"Cable 4\n", 4}, {"Cable 12", 12}, {"  Cable   7 ", 7}, {"Cable 3x", 3}, {"Cable -2", -2},
        {"Cable", 0},     {"", 0},          {"Cable x", 0},      {"Cable\n5", 0},
    };
    for (const auto& [text, number] : texts)
        EXPECT_EQ(CableNumberOfText(text), number) << text.toStdString();
}

TEST(CableMap, ChoosingAnotherRowsCableSwapsTheTwoRows)
{
    std::vector<int> cables{3, 0, 5};
    // Slot 1 chooses the cable of slot 2's row (cable 0, "Cable 1").
    EXPECT_EQ(ExchangeCable(cables, 0, 1), 1);
    EXPECT_EQ(cables, (std::vector<int>{0, 3, 5}));
    EXPECT_EQ(ExchangeCable(cables, 2, 4), 1);
    EXPECT_EQ(cables, (std::vector<int>{0, 5, 3}));

    const std::vector<int> before = cables;
    // In turn: the row's own cable, two numbers below 1, cable 1 which no row holds, a number far
    // too high, and two rows outside the list. Each must give -1 and leave the order alone.
    const std::pair<int, int> refused[] = {{0, 1}, {0, 0}, {0, -3}, {0, 2}, {1, 99}, {3, 1}, {-1, 4}};
    for (const auto& [row, number] : refused) {
        EXPECT_EQ(ExchangeCable(cables, row, number), -1) << row << " " << number;
        EXPECT_EQ(cables, before);
    }
}

} // namespace
