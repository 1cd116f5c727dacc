// Channel-index arithmetic and the shortcuts to the open project.
#include "FakeProviders.h"
#include "core/common/ProjectShortcuts.h"
#include "core/common/ResultUpgraderHook.h"
#include "core/elements/MElement.h"
#include "platform/ScopedHook.h"

#include <gtest/gtest.h>

namespace {

TEST(ChannelIndexTest, SplitAndMake)
{
    struct Case {
        int x, unit, pair, member;
    };
    const Case cases[] = {{0, 0, 0, 0}, {1, 0, 0, 1}, {7, 0, 3, 1}, {8, 1, 0, 0}, {13, 1, 2, 1}, {63, 7, 3, 1}};
    for (const Case& c : cases) {
        int unit = -1, pair = -1, member = -1;
        EXPECT_EQ(SplitChannelIndex(c.x, unit, pair, member), c.member) << c.x;
        EXPECT_EQ(unit, c.unit);
        EXPECT_EQ(pair, c.pair);
        EXPECT_EQ(member, c.member);
        EXPECT_EQ(MakeChannelIndex(unit, pair, member), c.x);
    }
    EXPECT_EQ(MakeChannelIndex(2, 1, 100), 118);
}

TEST(ProjectShortcutsTest, ChannelCounts)
{
    EXPECT_EQ(GetProjectChannelCount(), 0); // no project
    EXPECT_EQ(GetOmraUnitCount(), 0);
    SetProjectChannelCount(32); // nothing to set
    CFakeProject project;
    struct Case {
        int channels, units;
    };
    const Case cases[] = {{16, 2}, {17, 3}, {8, 1}, {1, 1}, {0, 0}};
    for (const Case& c : cases) {
        SetProjectChannelCount(c.channels);
        EXPECT_EQ(project.channels, c.channels);
        EXPECT_EQ(GetProjectChannelCount(), c.channels);
        EXPECT_EQ(GetOmraUnitCount(), c.units) << c.channels;
    }
}

TEST(ProjectShortcutsTest, MassOrVolume)
{
    EXPECT_EQ(GetSubsystemMassOrVolume("Roof-F"), 0.0); // no model
    CFakeProject project;
    project.model["Roof"] = {2, 12.5, 0.0};
    project.model["Cabin"] = {5, 0.0, 3.2};
    project.model["Trunk"] = {4, 7.0, 0.4};
    EXPECT_EQ(GetSubsystemMassOrVolume("Roof-F"), 12.5);
    EXPECT_EQ(GetSubsystemMassOrVolume("Roof"), 12.5);
    EXPECT_EQ(GetSubsystemMassOrVolume("Cabin-"), 3.2);
    EXPECT_EQ(GetSubsystemMassOrVolume("Trunk-F"), 7.0); // type 4 is still a structure
    EXPECT_EQ(GetSubsystemMassOrVolume("Floor-F"), 0.0);
}

TEST(ProjectShortcutsTest, Sensors)
{
    QStringList ids{"stale"};
    EXPECT_EQ(GetSensorSensitivity("A1"), 0.0);
    EXPECT_EQ(GetSensorAssignment("Roof", ids), -1);
    EXPECT_TRUE(ids.isEmpty());
    CFakeProject project;
    project.sensitivities["A1"] = 10.2;
    project.assignment["Roof"] = QStringList{"A1", "A7", "B2"};
    EXPECT_EQ(GetSensorSensitivity("A1"), 10.2);
    EXPECT_EQ(GetSensorSensitivity("A2"), 0.0);
    EXPECT_EQ(GetSensorAssignment("Roof", ids), 3);
    EXPECT_EQ(ids, (QStringList{"A1", "A7", "B2"}));
    EXPECT_EQ(GetSensorAssignment("Roof", QString("B2")), 2);
    EXPECT_EQ(GetSensorAssignment("Roof", QString("C9")), -1);
    EXPECT_EQ(GetSensorAssignment("Dash", QString("A1")), -1);
}

TEST(ProjectShortcutsTest, LookupIdByName)
{
    const NameIdMap map = {{{"Roof", 0}, 101}, {{"Roof", 1}, 102}, {{"Dash", 0}, 7}};
    EXPECT_EQ(LookupIdByName(map, "Roof", 1), 102);
    EXPECT_EQ(LookupIdByName(map, "Dash", 0), 7);
    EXPECT_EQ(LookupIdByName(map, "Dash", 1), -1);
    EXPECT_EQ(LookupIdByName(map, "roof", 0), -1); // names compare exactly
}

class CCountingUpgrader : public IResultUpgrader {
public:
    void UpgradeToOTMultiVecFunctions(CMElement* element) override { last = element; ++calls; }
    CMElement* last = nullptr;
    int calls = 0;
};

TEST(ProjectShortcutsTest, UpgradeGoesToTheInstalledUpgrader)
{
    CMElement folder("Input Energies", nullptr, ElementKind::Folder);
    UpgradeToOTMultiVecFunctions(&folder); // none installed: nothing happens
    CCountingUpgrader upgrader;
    CScopedHook installed = InstallHook(SetResultUpgrader, &upgrader);
    UpgradeToOTMultiVecFunctions(&folder);
    UpgradeToOTMultiVecFunctions(nullptr);
    installed.Restore();
    EXPECT_EQ(upgrader.calls, 1);
    EXPECT_EQ(upgrader.last, &folder);
}

} // namespace
