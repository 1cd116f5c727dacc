// The rules of the sensor-assignment and add-subsystem dialogs: the
// subsystems of a vehicle side, the channels and units subsystems need, and
// a chosen sensor list applied to the plans and the assignment.
#include "core/planning/SensorChoice.h"
#include "core/planning/TLXSensorMap.h"
#include "support/FakePlanningRoot.h"

#include <gtest/gtest.h>

namespace {

using namespace SensorChoice;

TEST(SensorChoice, SideShowsItsOwnHalvesAndTheSubsystemsOfNoSide)
{
    const QStringList all{"Door -L-F", "Door -R-F", "Roof-F", "Cabin-", "Sill -L", "Sill -R", "Floor Lid"};
    EXPECT_EQ(SubsystemsOfSide(all, 0), (QStringList{"Door -L-F", "Roof-F", "Cabin-", "Sill -L", "Floor Lid"}));
    EXPECT_EQ(SubsystemsOfSide(all, 1), (QStringList{"Door -R-F", "Roof-F", "Cabin-", "Sill -R", "Floor Lid"}));
}

TEST(SensorChoice, WholeUnitsRoundEverySubsystemUpToAnEvenChannelCount)
{
    struct Case {
        std::vector<int> counts;
        bool wholeUnits;
        int channels, units;
    };
    const Case cases[] = {
        {{3, 2}, true, 6, 3},   // 4 + 2 channels
        {{3, 2}, false, 5, 0},  // a plan without units
        {{1, 1, 1}, true, 6, 3},
        {{0, 4}, true, 4, 2},
        {{}, true, 0, 0},
        {{-1, 2}, true, 2, 1},  // a count of a missing record adds nothing
    };
    for (const Case& c : cases) {
        const PlanNeeds needs = NeededChannels(c.counts, c.wholeUnits);
        EXPECT_EQ(needs.channels, c.channels) << c.counts.size() << " " << c.wholeUnits;
        EXPECT_EQ(needs.units, c.units) << c.counts.size() << " " << c.wholeUnits;
    }
}

TEST(SensorChoice, AssignmentAndPlansKeepTheSameFirstSixtySensors)
{
    testing_support::FakePlanningRoot root;
    root.SetPoints("Roof", {"R1", "R2"});
    for (int slot = 0; slot < 8; ++slot)
        for (int position = 0; position < 4; ++position)
            root.lists[0]->SetText(slot, position, QStringLiteral("U%1-%2").arg(slot).arg(position));
    CTLXSensorMap* plan = root.maps.AddMap(0);
    ASSERT_TRUE(plan->AddSubsystem(root.assignment, root.assignment.FindSubsystem("Roof")));
    QStringList chosen;
    for (int i = 1; i <= 75; ++i)
        chosen << QStringLiteral("S%1").arg(i);
    ASSERT_TRUE(ApplySensorList(root.assignment, &root.maps, "Roof", chosen).ok());
    EXPECT_EQ(root.Points("Roof"), chosen.mid(0, 60));
    QStringList wired;
    for (const tagSENSORMAP& row : plan->Rows())
        if (row.strSubsystem == QLatin1String("Roof"))
            wired << row.strSensor;
    EXPECT_EQ(wired, chosen.mid(0, 60));

    // Without plans only the assignment changes.
    ASSERT_TRUE(ApplySensorList(root.assignment, nullptr, "Floor", {"F1"}).ok());
    EXPECT_EQ(root.Points("Floor"), QStringList{"F1"});
}

} // namespace
