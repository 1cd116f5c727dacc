// The plan workbook read into a root project: a workbook that lists no unit
// list leaves the project without one, and its plans offer every channel
// position of a system, in the project and after the project file.
#include "ProjectTestSupport.h"

#include "core/elements/ZuStringList.h"
#include "core/office/Workbook.h"
#include "core/planning/ExpPlanIO.h"
#include "core/planning/SensorAssignment.h"
#include "core/planning/TLXSensorMapList.h"
#include "core/project/VARNOProject.h"

#include <gtest/gtest.h>

namespace {

// 16 channels, 2 slots and no unit-list rows; plan "P" of system 0 with
// sensor S-1 of Floor on its first row.
Workbook WorkbookWithoutUnitLists()
{
    Workbook book;
    for (const char* name : {"OMRAs", "Local Points", "Exp. Plans", "P"})
        book.sheets.emplace_back(QString::fromLatin1(name));
    book.sheets[0].SetText(3, 2, QStringLiteral("Max CH#"));
    book.sheets[0].SetText(3, 3, QStringLiteral("16"));
    book.sheets[0].SetText(4, 2, QStringLiteral("Max TLX Slot#"));
    book.sheets[0].SetText(4, 3, QStringLiteral("2"));
    book.sheets[2].SetText(3, 2, QStringLiteral("P"));
    book.sheets[2].SetText(3, 5, QStringLiteral("0"));
    book.sheets[3].SetText(3, 5, QStringLiteral("S-1"));
    book.sheets[3].SetText(3, 6, QStringLiteral("Floor"));
    return book;
}

// Free channels of the plan: its rows less the used ones.
int FreeChannels(const CTLXSensorMap& plan)
{
    return plan.GetRowCount() - plan.GetUsedRowCount();
}

} // namespace

TEST(RootPlanWorkbook, WithoutUnitListsThePlansOfferEveryChannelPosition)
{
    testing_support::TestEnvironment env;
    CVARNOProject root;
    ASSERT_EQ(root.GetOmraLists().size(), 1u);
    ASSERT_TRUE(CExpPlanIO(root).ImportWorkbook(WorkbookWithoutUnitLists()).ok());

    EXPECT_TRUE(root.GetOmraLists().empty());
    ASSERT_EQ(root.GetSensorMapList()->GetCount(), 1);
    CTLXSensorMap& plan = *root.GetSensorMapList()->GetMap(0);
    EXPECT_EQ(plan.GetSystemNo(), 0);
    // 32 slots x 4 units x 2 channels; row 0 takes its whole unit (rows 0, 1).
    EXPECT_EQ(plan.GetRowCount(), 256);
    EXPECT_EQ(FreeChannels(plan), 254);

    // A subsystem of three points starts on the next unit: rows 2, 3 and 4.
    CZuSubsystemTable table;
    table.Add(QStringLiteral("Roof"));
    CSensorAssignment assignment(&table);
    assignment.SetLocalPointCount(0, 3);
    for (int k = 0; k < 3; ++k)
        assignment.SetLocalPoint(0, k, QStringLiteral("R-%1").arg(k + 1));
    ASSERT_TRUE(plan.AddSubsystem(assignment, 0));
    for (int r = 2; r <= 4; ++r)
        EXPECT_EQ(plan.Rows()[static_cast<std::size_t>(r)].strSubsystem, "Roof") << r;
    EXPECT_EQ(FreeChannels(plan), 250);

    // The project file keeps "no unit list": the plan still offers them all.
    const QByteArray bytes = testing_support::Store([&](CArchive& ar) { root.Serialize(ar); });
    CVARNOProject loaded;
    testing_support::Load(bytes, [&](CArchive& ar) { loaded.Serialize(ar); });
    EXPECT_TRUE(loaded.GetOmraLists().empty());
    ASSERT_EQ(loaded.GetSensorMapList()->GetCount(), 1);
    EXPECT_EQ(FreeChannels(*loaded.GetSensorMapList()->GetMap(0)), 250);
}
