// The decisions of the data management dialog and the view-data selection:
// check flags written back on Cancel, the images of the tree, the day of
// "check by date" and the use flags applied per time stamp.
#include "CompFixture.h"
#include "core/experiment/ExpDataManagement.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using comp_test::CompProject;
using comp_test::LocalTime;

TEST(ExpDataManagement, SnapshotRestoresGroupAndExperimentFlags)
{
    testing_support::TestEnvironment env;
    CompProject p;
    CVARNOExp* g = p.AddGroup(QStringLiteral("Engine"), QStringLiteral("Cabin"), QStringLiteral("P1"));
    CDAQExperiment* a = p.AddExperiment(g, 1, LocalTime(2024, 3, 5, 9), 1);
    CDAQExperiment* b = p.AddExperiment(g, 2, LocalTime(2024, 3, 5, 10), 1);
    CDAQExperiment* c = p.AddExperiment(g, 3, LocalTime(2024, 3, 5, 11), 0);
    CDaqCheckSnapshot saved;
    saved.Record(*g);
    a->SetCheck(0);
    b->SetCheck(0);
    c->SetCheck(1);
    g->SetCheck(0);
    saved.Restore(*g);
    EXPECT_EQ(a->GetCheck(), 1);
    EXPECT_EQ(b->GetCheck(), 1);
    EXPECT_EQ(c->GetCheck(), 0);
    EXPECT_EQ(g->GetCheck(), 1);
}

TEST(ExpDataManagement, SnapshotSkipsExperimentsDeletedMeanwhile)
{
    testing_support::TestEnvironment env;
    CompProject p;
    CVARNOExp* g = p.AddGroup(QStringLiteral("Engine"), QStringLiteral("Cabin"), QStringLiteral("P1"));
    CDAQExperiment* a = p.AddExperiment(g, 1, LocalTime(2024, 3, 5, 9), 1);
    CDAQExperiment* b = p.AddExperiment(g, 2, LocalTime(2024, 3, 5, 10), 1);
    CDaqCheckSnapshot saved;
    saved.Record(*g);
    a->SetCheck(0);
    b->SetCheck(0);
    // Taken out of the group elsewhere while the dialog was open (here
    // kept alive, so that a write through the old entry would show).
    ASSERT_TRUE(g->DeleteChild(b, FALSE));
    saved.Restore(*g);
    EXPECT_EQ(a->GetCheck(), 1);
    EXPECT_EQ(b->GetCheck(), 0);
    delete b;
    // A deleted one: nothing is written through its address.
    CDAQExperiment* c = p.AddExperiment(g, 3, LocalTime(2024, 3, 6, 9), 1);
    saved.Record(*g);
    ASSERT_TRUE(g->DeleteChild(c, TRUE));
    saved.Restore(*g);
    EXPECT_EQ(g->GetChildCount(), 1);
}

TEST(ExpDataManagement, RowTextsAndImages)
{
    testing_support::TestEnvironment env;
    CompProject p;
    CVARNOExp* g = p.AddGroup(QStringLiteral("Engine"), QStringLiteral("Cabin"), QStringLiteral("P1"),
                              ElementKind::GroupAcousticStructure);
    CDAQExperiment* a = p.AddExperiment(g, 7, LocalTime(2024, 11, 25, 9), 1);
    a->GetExpInfo()->SetComment(QStringLiteral("warm engine"));
    EXPECT_EQ(DataManagementRowTexts(*a), (QStringList{"#07", "11/25/2024", "warm engine"}));

    EXPECT_EQ(ViewDataImageIndex(g), 74);
    EXPECT_EQ(ViewDataImageIndex(a), 84);
    g->SetCheck(0);
    a->SetCheck(0);
    EXPECT_EQ(ViewDataImageIndex(g), 100);
    EXPECT_EQ(ViewDataImageIndex(a), 102);
    EXPECT_EQ(ViewDataImageIndex(&p.daq), p.daq.GetKind());
}

TEST(ExpDataManagement, DayTestUsesTheLocalDay)
{
    EXPECT_TRUE(IsOnLocalDay(LocalTime(2024, 3, 5, 0, 0, 0), QDate(2024, 3, 5)));
    EXPECT_TRUE(IsOnLocalDay(LocalTime(2024, 3, 5, 23, 59, 59), QDate(2024, 3, 5)));
    EXPECT_FALSE(IsOnLocalDay(LocalTime(2024, 3, 6, 0, 0, 0), QDate(2024, 3, 5)));
    EXPECT_FALSE(IsOnLocalDay(LocalTime(2023, 3, 5, 12), QDate(2024, 3, 5)));
}

TEST(ExpDataManagement, UseFlagsPerTimeStampFollowTheFirstItem)
{
    testing_support::TestEnvironment env;
    CompProject p;
    CVARNOExp* g1 = p.AddGroup(QStringLiteral("Engine"), QStringLiteral("Cabin"), QStringLiteral("P1"));
    CVARNOExp* g2 = p.AddGroup(QStringLiteral("Floor"), QStringLiteral("Cabin"), QStringLiteral("P2"));
    const CTime same = LocalTime(2024, 3, 5, 9, 30, 15);
    CDAQExperiment* a = p.AddExperiment(g1, 1, same, 0);
    CDAQExperiment* b = p.AddExperiment(g1, 2, LocalTime(2024, 3, 5, 9, 30, 16), 1);
    CDAQExperiment* c = p.AddExperiment(g2, 1, same, 0);
    // Walk order a, b, c with checks on, off, off: c follows a.
    ApplyUseFlagsByTimeStamp({{a, true}, {b, false}, {c, false}});
    EXPECT_EQ(a->GetCheck(), 1);
    EXPECT_EQ(b->GetCheck(), 0);
    EXPECT_EQ(c->GetCheck(), 1);
}
