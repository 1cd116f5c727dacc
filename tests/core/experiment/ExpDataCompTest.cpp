// The comparison's numbers: data infos, fixed values, levels, differences
// with their marks, chart series and the clipboard text, over hand-made
// result functions.
#include "CompFixture.h"
#include "core/experiment/ExpDataComp.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using comp_test::CompProject;
using comp_test::LocalTime;

namespace {

// Axis values used by many of the tests: two bands in Hz and two RPM rows. Function values are
// given as one inner list per RPM row, with one value per band in it, so {{a, b}, {c, d}} puts b
// at 1000 RPM and 200 Hz.
const std::vector<double> kBands = {100.0, 200.0};
const std::vector<double> kRpms = {1000.0, 2000.0};

// A group "P1" (Engine to Cabin) with experiments of the given values at
// RPM row 0 (row 1 holds 1.0 everywhere).
struct TwoBandGroup {
    CompProject p;
    CVARNOExp* group = nullptr;
    std::vector<CDAQExperiment*> experiments;

    // Numbers the experiments from 1 and uses the same number as the minute of their time, so no
    // two of them share a time stamp. That matters because the target info of the subsystem
    // comparison counts experiments of one time stamp once.
    explicit TwoBandGroup(const std::vector<std::vector<double>>& row0)
    {
        group = p.AddGroup(QStringLiteral("Engine"), QStringLiteral("Cabin"), QStringLiteral("P1"));
        int n = 1;
        for (const auto& values : row0) {
            CDAQExperiment* x = p.AddExperiment(group, n, LocalTime(2024, 3, 5, 9, n));
            CompProject::AddRpmFunc(x, QStringLiteral("Engine"), kBands, kRpms, {values, {1.0, 1.0}});
            experiments.push_back(x);
            ++n;
        }
    }
    // Returns the group's own info. The list starts with the target's info, so one group gives two
    // entries and the group is at index 1. The size is checked with EXPECT because a fatal
    // assertion cannot be used in a function that returns a value; the empty info keeps a short
    // list from being indexed past its end.
    CExpCompDataInfo GroupInfo()
    {
        CMElementList groups;
        groups.Add(group);
        CExpCompDataInfoList infos = BuildExpCompDataInfos(&p.daq, groups, ExpCompFlavour::Subsystem);
        EXPECT_EQ(infos.size(), 2u);
        return infos.size() > 1 ? infos[1] : CExpCompDataInfo();
    }
};

} // namespace

// ---------------------------------------------------------------- levels

struct LevelCase {
    double value;
    bool acoustic;
    const char* text;
};

class ExpCompLevels : public testing::TestWithParam<LevelCase> {};

// Puts the value at row 0, band 0 and reads it back from cell (1, 1), since row 0 of the table
// holds the headings and column 0 the x values.
TEST_P(ExpCompLevels, AreTwentyLogOfTheValueOverItsReference)
{
    testing_support::TestEnvironment env;
    const LevelCase c = GetParam();
    TwoBandGroup g({{c.value, 1.0}});
    CExpCompDataInfo info = g.GroupInfo();
    std::vector<double> fixed;
    ASSERT_EQ(MakeExpCompFixedValues(&info, 0, fixed), ExpCompFixedResult::Ok);
    // After the fixed values come the index of the fixed value, the axis mode, the local point and
    // the options. The options choose the acoustic reference and the number of decimals.
    const ExpCompTable t = MakeExpCompLevelTable(&info, fixed, 0, 0, 0, {c.acoustic, 2});
    ASSERT_TRUE(t.valid);
    EXPECT_EQ(t.At(1, 1), QString::fromLatin1(c.text));
}

// Worked through: 20 log10(0.001 / 1) = -60 and 20 log10(0.02 / 0.00002) = 20 log10(1000) = 60. A
// value equal to its reference gives 0.00, while 0 has no logarithm and shows dashes under either
// reference.
INSTANTIATE_TEST_SUITE_P(ExpDataComp, ExpCompLevels,
                         testing::Values(LevelCase{1e-3, false, "-60.00"}, // 1 mm/s against 1 m/s
                                         LevelCase{0.02, true, "60.00"},   // 0.02 Pa against 20 uPa
                                         LevelCase{1.0, false, "0.00"},
                                         LevelCase{0.0, false, "---"},     // no level
                                         LevelCase{0.0, true, "---"}));

TEST(ExpDataComp, LevelTableHasAColumnPerFunctionAndARowPerXPoint)
{
    testing_support::TestEnvironment env;
    TwoBandGroup g({{1e-3, 1e-2}, {1e-1, 0.0}});
    CExpCompDataInfo info = g.GroupInfo();
    std::vector<double> fixed;
    ASSERT_EQ(MakeExpCompFixedValues(&info, 0, fixed), ExpCompFixedResult::Ok);
    // In axis mode 0 the table runs over the bands and the RPM is held fixed, so the values to
    // choose from are the RPM rows. Index 0 below means 1000 RPM.
    EXPECT_EQ(fixed, kRpms);
    const ExpCompTable t = MakeExpCompLevelTable(&info, fixed, 0, 0, 0, {false, 2});
    ASSERT_EQ(t.rows, 3);
    ASSERT_EQ(t.cols, 3);
    EXPECT_EQ(t.Rows()[0], (QStringList{"Freq. [Hz]", "P1-#01", "P1-#02"}));
    EXPECT_EQ(t.Rows()[1], (QStringList{"100", "-60.00", "-20.00"}));
    EXPECT_EQ(t.Rows()[2], (QStringList{"200", "-40.00", "---"}));

    // Axis mode 1: RPM rows over band 1 (200 Hz).
    ASSERT_EQ(MakeExpCompFixedValues(&info, 1, fixed), ExpCompFixedResult::Ok);
    // The list is refilled, not appended to: the RPM values of the first call are gone. An index
    // into it is therefore good only for the axis mode it was made with.
    EXPECT_EQ(fixed, kBands);
    const ExpCompTable r = MakeExpCompLevelTable(&info, fixed, 1, 1, 0, {false, 1});
    EXPECT_EQ(r.Rows()[0][0], "RPM");
    // At 200 Hz the 1000 RPM row takes the second value of each list: 1e-2 gives -40.0 and 0 gives
    // dashes. The 2000 RPM row holds 1.0 for both experiments, hence 0.0. One decimal this time,
    // as the options ask.
    EXPECT_EQ(r.Rows()[1], (QStringList{"1000", "-40.0", "---"}));
    EXPECT_EQ(r.Rows()[2], (QStringList{"2000", "0.0", "0.0"}));

    // A fixed index beyond the values leaves nothing to show.
    EXPECT_FALSE(MakeExpCompLevelTable(&info, fixed, 2, 1, 0, {false, 2}).valid);
    EXPECT_FALSE(MakeExpCompLevelTable(nullptr, fixed, 0, 1, 0, {false, 2}).valid);
}

TEST(ExpDataComp, TargetLabelsCarryNumberAndDate)
{
    testing_support::TestEnvironment env;
    TwoBandGroup g({{1.0, 1.0}});
    // The target's info takes its functions from results stored under the target's name, so the
    // experiment needs one for "Cabin" beside the one for "Engine" before a target column can be
    // labelled.
    CompProject::AddRpmFunc(g.experiments[0], QStringLiteral("Cabin"), kBands, kRpms, {{1.0, 1.0}});
    CMElementList groups;
    groups.Add(g.group);
    CExpCompDataInfoList infos = BuildExpCompDataInfos(&g.p.daq, groups, ExpCompFlavour::Subsystem);
    ASSERT_EQ(infos.size(), 2u);
    // The target comes first with kind 0, and its element is the DAQ project itself, not a group.
    // Its labels differ in form from a group's, which read like "P1-#01".
    EXPECT_EQ(infos[0].kind, 0);
    EXPECT_EQ(infos[0].name, "Cabin");
    EXPECT_EQ(infos[0].element, &g.p.daq);
    EXPECT_EQ(infos[1].name, "Engine");
    EXPECT_EQ(ExpCompLabel(infos[0], 0), "SN#01-03/05/2024");
}

// ---------------------------------------------------------------- differences

struct MarkCase {
    double difference;
    ExpCompMark mark;
};

class ExpCompMarks : public testing::TestWithParam<MarkCase> {};

TEST_P(ExpCompMarks, FollowTheHalfAndOneDecibelSteps)
{
    EXPECT_EQ(ExpCompDifferenceMark(GetParam().difference), GetParam().mark);
}

INSTANTIATE_TEST_SUITE_P(ExpDataComp, ExpCompMarks,
                         testing::Values(MarkCase{0.0, ExpCompMark::None}, MarkCase{0.49, ExpCompMark::None},
                                         MarkCase{0.5, ExpCompMark::Yellow}, MarkCase{1.0, ExpCompMark::Yellow},
                                         MarkCase{1.01, ExpCompMark::Red}, MarkCase{12.0, ExpCompMark::Red}));

TEST(ExpDataComp, DifferenceTableMarksTheLevelDifferenceOfTwoExperiments)
{
    testing_support::TestEnvironment env;
    // Ratios of 10^(d/20) give differences of d dB: 0.49, 0.7 and 1.01.
    auto ratio = [](double db) { return std::pow(10.0, db / 20.0); };
    CompProject p;
    CVARNOExp* group = p.AddGroup(QStringLiteral("Engine"), QStringLiteral("Cabin"), QStringLiteral("P1"));
    const std::vector<double> bands = {100.0, 200.0, 400.0, 800.0};
    CDAQExperiment* a = p.AddExperiment(group, 1, LocalTime(2024, 3, 5, 9));
    CDAQExperiment* b = p.AddExperiment(group, 2, LocalTime(2024, 3, 6, 9));
    CompProject::AddRpmFunc(a, QStringLiteral("Engine"), bands, {1000.0}, {{1.0, 1.0, 1.0, 1.0}});
    // The signs are mixed on purpose of the check: the second experiment is louder at 100 Hz and
    // quieter at 200 Hz, yet both cells below show a positive number, so the table gives the size
    // of the difference without its direction.
    CompProject::AddRpmFunc(b, QStringLiteral("Engine"), bands, {1000.0}, {{ratio(0.49), ratio(-0.7), ratio(1.01), 0.0}});
    CMElementList groups;
    groups.Add(group);
    CExpCompDataInfoList infos = BuildExpCompDataInfos(&p.daq, groups, ExpCompFlavour::Subsystem);
    ASSERT_EQ(infos.size(), 2u);
    std::vector<double> fixed;
    ASSERT_EQ(MakeExpCompFixedValues(&infos[1], 0, fixed), ExpCompFixedResult::Ok);
    const ExpCompTable t = MakeExpCompDifferenceTable(&infos[1], fixed, 0, 0, 0);
    ASSERT_TRUE(t.valid);
    // A heading row and four bands make five rows; the x column and the single difference column
    // make two columns.
    ASSERT_EQ(t.rows, 5);
    ASSERT_EQ(t.cols, 2);
    EXPECT_EQ(t.At(0, 1), "Diff.[dB] - [P1 Engine Cabin - SN#01 (03/05/2024)]/[P1 Engine Cabin - SN#02 (03/06/2024)]");
    // The text is rounded but the mark follows the unrounded difference. So 0.49 reads "0.5" and
    // stays unmarked, and 1.01 reads "1.0" and is red. Taking the mark from the shown text would
    // break both cells.
    EXPECT_EQ(t.At(1, 1), "0.5");
    EXPECT_EQ(t.MarkAt(1, 1), ExpCompMark::None);
    EXPECT_EQ(t.At(2, 1), "0.7");
    EXPECT_EQ(t.MarkAt(2, 1), ExpCompMark::Yellow);
    EXPECT_EQ(t.At(3, 1), "1.0");
    EXPECT_EQ(t.MarkAt(3, 1), ExpCompMark::Red);
    // A value of 0 has no level: no difference and no mark.
    EXPECT_EQ(t.At(4, 1), "---");
    EXPECT_EQ(t.MarkAt(4, 1), ExpCompMark::None);
}

TEST(ExpDataComp, DifferenceTableNeedsExactlyTwoExperiments)
{
    testing_support::TestEnvironment env;
    std::vector<double> fixed;
    for (int n : {1, 3}) {
        // Parentheses, not braces, choose the constructor that makes n copies of the same row, one
        // for each experiment.
        TwoBandGroup g(std::vector<std::vector<double>>(static_cast<std::size_t>(n), {1.0, 2.0}));
        CExpCompDataInfo info = g.GroupInfo();
        ASSERT_EQ(MakeExpCompFixedValues(&info, 0, fixed), ExpCompFixedResult::Ok);
        EXPECT_FALSE(MakeExpCompDifferenceTable(&info, fixed, 0, 0, 0).valid) << n;
        // The same info still gives a level table, so the refusal above comes from the number of
        // experiments and not from the data.
        EXPECT_TRUE(MakeExpCompLevelTable(&info, fixed, 0, 0, 0, {}).valid) << n;
    }
}

// ---------------------------------------------------------------- axes

TEST(ExpDataComp, CellsBeyondAShorterFunctionShowNoValue)
{
    testing_support::TestEnvironment env;
    CompProject p;
    CVARNOExp* group = p.AddGroup(QStringLiteral("Engine"), QStringLiteral("Cabin"), QStringLiteral("P1"));
    CDAQExperiment* a = p.AddExperiment(group, 1, LocalTime(2024, 3, 5, 9));
    CDAQExperiment* b = p.AddExperiment(group, 2, LocalTime(2024, 3, 6, 9));
    CompProject::AddRpmFunc(a, QStringLiteral("Engine"), {100.0, 200.0, 400.0}, {1000.0, 2000.0},
                            {{1.0, 1.0, 1.0}, {1.0, 1.0, 1.0}});
    // One band and one RPM row only.
    CompProject::AddRpmFunc(b, QStringLiteral("Engine"), {100.0}, {1000.0}, {{1.0}});
    CMElementList groups;
    groups.Add(group);
    // The info is copied out of the list, which is a temporary and ends with this statement.
    CExpCompDataInfo info = BuildExpCompDataInfos(&p.daq, groups, ExpCompFlavour::Subsystem)[1];
    for (int axis : {0, 1}) {
        std::vector<double> fixed;
        // Differing axes are reported, but the list is filled all the same and can be used. A
        // caller must not treat this result as having no values.
        EXPECT_EQ(MakeExpCompFixedValues(&info, axis, fixed), ExpCompFixedResult::AxesDiffer) << axis;
        ASSERT_FALSE(fixed.empty());
        // The last index is 1 (2000 RPM) in mode 0 and 2 (400 Hz) in mode 1. The second function
        // has neither, so its whole column shows dashes, even in the row whose x value it does
        // have.
        const int k = static_cast<int>(fixed.size()) - 1; // beyond the second function's own
        const ExpCompTable level = MakeExpCompLevelTable(&info, fixed, k, axis, 0, {false, 2});
        const ExpCompTable diff = MakeExpCompDifferenceTable(&info, fixed, k, axis, 0);
        for (int r = 1; r < level.rows; ++r) {
            EXPECT_EQ(level.At(r, 1), "0.00") << axis << r;
            EXPECT_EQ(level.At(r, 2), "---") << axis << r;
            EXPECT_EQ(diff.At(r, 1), "---") << axis << r;
            EXPECT_EQ(diff.MarkAt(r, 1), ExpCompMark::None) << axis << r;
        }
    }
}

TEST(ExpDataComp, ChartSeriesDrawNoValueAsZero)
{
    testing_support::TestEnvironment env;
    TwoBandGroup g({{1e-3, 0.0}, {1e-2, 1e-1}});
    CExpCompDataInfo info = g.GroupInfo();
    std::vector<double> fixed;
    ASSERT_EQ(MakeExpCompFixedValues(&info, 0, fixed), ExpCompFixedResult::Ok);
    const std::vector<ExpCompSeries> s = MakeExpCompSeries(&info, fixed, 0, 0, 0, false);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].label, "P1-#01");
    EXPECT_EQ(s[0].x, kBands);
    EXPECT_NEAR(s[0].y[0], -60.0, 1e-9);
    // The table shows dashes for this point, but a series needs a number for each x. In the chart
    // it therefore looks the same as a true level of 0 dB, which a value of 1 m/s gives.
    EXPECT_EQ(s[0].y[1], 0.0);
    EXPECT_NEAR(s[1].y[1], -20.0, 1e-9);
}

// ---------------------------------------------------------------- experiments

TEST(ExpDataComp, TargetCountsExperimentsOfOneTimeStampOnceInTheSubsystemComparison)
{
    testing_support::TestEnvironment env;
    CompProject p;
    CVARNOExp* g1 = p.AddGroup(QStringLiteral("Engine"), QStringLiteral("Cabin"), QStringLiteral("P1"));
    CVARNOExp* g2 = p.AddGroup(QStringLiteral("Floor"), QStringLiteral("Cabin"), QStringLiteral("P2"));
    // One measurement of both pairs at one time, then another one.
    const CTime same = LocalTime(2024, 3, 5, 9, 30, 15);
    // The first two experiments share a time stamp across the two groups; the third has its own.
    // Each gets both kinds of function, so that either flavour finds results for the target.
    for (CDAQExperiment* x : {p.AddExperiment(g1, 1, same), p.AddExperiment(g2, 1, same),
                              p.AddExperiment(g1, 2, LocalTime(2024, 3, 5, 10))}) {
        CompProject::AddRpmFunc(x, QStringLiteral("Cabin"), kBands, kRpms, {{1.0, 1.0}});
        CompProject::AddLocalPointFunc(x, QStringLiteral("Cabin"), kBands, kRpms, 2,
                                       [](int, int, int) { return 1.0; });
    }
    // An unchecked one never counts.
    p.AddExperiment(g2, 2, LocalTime(2024, 3, 7, 9), 0);
    CMElementList groups;
    groups.Add(g1);
    // Only the first group is compared, yet the target draws on the checked experiments of the
    // whole project: three, thinned to two time stamps here. The local point flavour below keeps
    // all three.
    const CExpCompDataInfoList sub = BuildExpCompDataInfos(&p.daq, groups, ExpCompFlavour::Subsystem);
    ASSERT_EQ(sub.size(), 2u);
    EXPECT_EQ(sub[0].experiments.GetSize(), 2);
    EXPECT_EQ(sub[0].functions.size(), 2u);
    const CExpCompDataInfoList lp = BuildExpCompDataInfos(&p.daq, groups, ExpCompFlavour::LocalPoint);
    EXPECT_EQ(lp[0].experiments.GetSize(), 3);
    EXPECT_EQ(lp[0].functions.size(), 3u);

    // The selection window's lists: every group for the target, thinned
    // the same way; the comparison's own groups for another info.
    CMElementList outGroups, outChecked;
    MakeExpCompSelectionLists(&p.daq, groups, 0, ExpCompFlavour::Subsystem, outGroups, outChecked);
    EXPECT_EQ(outGroups.GetSize(), 2);
    EXPECT_EQ(outChecked.GetSize(), 2);
    MakeExpCompSelectionLists(&p.daq, groups, 0, ExpCompFlavour::LocalPoint, outGroups, outChecked);
    EXPECT_EQ(outChecked.GetSize(), 3);
    // Index 1 is the info of the first group, so only that group and its own two experiments are
    // listed. The output lists are reused between calls and hold just the latest result.
    MakeExpCompSelectionLists(&p.daq, groups, 1, ExpCompFlavour::Subsystem, outGroups, outChecked);
    EXPECT_EQ(outGroups.GetSize(), 1);
    EXPECT_EQ(outChecked.GetSize(), 2);
}

TEST(ExpDataComp, ExperimentsWithoutTheFunctionAreNoColumnAndNoCheckedExperimentGivesNoInfo)
{
    testing_support::TestEnvironment env;
    TwoBandGroup g({{1.0, 1.0}});
    g.p.AddExperiment(g.group, 5, LocalTime(2024, 3, 8, 9)); // no results
    CExpCompDataInfo info = g.GroupInfo();
    // An experiment without results counts among the experiments but has no function, so the two
    // lists can differ in length. A column's experiment must be looked up through
    // ExpCompExperiment, not by using the column index on the experiment list.
    EXPECT_EQ(info.experiments.GetSize(), 2);
    ASSERT_EQ(info.functions.size(), 1u);
    EXPECT_EQ(ExpCompExperiment(info, 0), g.experiments[0]);

    // Unchecks the experiments only; the group stays in the list passed below. Without a checked
    // experiment even the target's info is left out, so callers must expect an empty list.
    for (int i = 0; i < g.group->GetChildCount(); ++i)
        static_cast<CDAQExperiment*>(g.group->GetChild(i))->SetCheck(0);
    CMElementList groups;
    groups.Add(g.group);
    EXPECT_TRUE(BuildExpCompDataInfos(&g.p.daq, groups, ExpCompFlavour::Subsystem).empty());
    EXPECT_TRUE(BuildExpCompDataInfos(&g.p.daq, CMElementList(), ExpCompFlavour::Subsystem).empty());
}

// ---------------------------------------------------------------- local points

TEST(ExpDataComp, LocalPointsFollowTheFirstFunctionAndReportADifference)
{
    testing_support::TestEnvironment env;
    CompProject p;
    CVARNOExp* group = p.AddGroup(QStringLiteral("Engine"), QStringLiteral("Cabin"), QStringLiteral("P1"));
    CDAQExperiment* a = p.AddExperiment(group, 1, LocalTime(2024, 3, 5, 9));
    CDAQExperiment* b = p.AddExperiment(group, 2, LocalTime(2024, 3, 6, 9));
    // value = 10^-(p + 1) m/s: -20, -40, -60 dB at local points 1 to 3.
    auto value = [](int, int, int lp) { return std::pow(10.0, -(lp + 1)); };
    CompProject::AddLocalPointFunc(a, QStringLiteral("Engine"), kBands, kRpms, 3, value);
    CompProject::AddLocalPointFunc(b, QStringLiteral("Engine"), kBands, kRpms, 4, value);
    CMElementList groups;
    groups.Add(group);
    CExpCompDataInfo info = BuildExpCompDataInfos(&p.daq, groups, ExpCompFlavour::LocalPoint)[1];
    // Starts as true so that the false expected below can only come from the call.
    bool agree = true;
    EXPECT_EQ(ExpCompLocalPoints(info, agree), 3);
    EXPECT_FALSE(agree);

    std::vector<double> fixed;
    ASSERT_EQ(MakeExpCompFixedValues(&info, 0, fixed), ExpCompFixedResult::Ok);
    // The value depends on the local point alone, so every band and RPM gives the same level.
    // Index 0 is 10^-1, or -20 dB, in both columns, and the difference is 0.0.
    for (int lp = 0; lp < 3; ++lp) {
        const ExpCompTable t = MakeExpCompLevelTable(&info, fixed, 1, 0, lp, {false, 2});
        const QString expected = QString::number(-20 * (lp + 1)) + QStringLiteral(".00");
        EXPECT_EQ(t.At(1, 1), expected);
        EXPECT_EQ(t.At(2, 2), expected);
        EXPECT_EQ(MakeExpCompDifferenceTable(&info, fixed, 1, 0, lp).At(1, 1), "0.0");
    }
    // Local point 4 exists only in the second function.
    const ExpCompTable t = MakeExpCompLevelTable(&info, fixed, 0, 0, 3, {false, 2});
    EXPECT_EQ(t.At(1, 1), "---");
    EXPECT_EQ(t.At(1, 2), "-80.00");
}

// ---------------------------------------------------------------- clipboard

TEST(ExpDataComp, ClipboardTextOfATwoExperimentTable)
{
    testing_support::TestEnvironment env;
    TwoBandGroup g({{1e-3, 1e-2}, {1e-1, 0.0}});
    CExpCompDataInfo info = g.GroupInfo();
    std::vector<double> fixed;
    ASSERT_EQ(MakeExpCompFixedValues(&info, 0, fixed), ExpCompFixedResult::Ok);
    const ExpCompTable t = MakeExpCompLevelTable(&info, fixed, 0, 0, 0, {false, 2});
    // The subsystem and the fixed RPM are passed as ready text and head the output. The table's
    // rows follow with tabs between cells, and each line ends in CR LF, the last one too.
    EXPECT_EQ(MakeExpCompClipboardText(QStringLiteral("Engine"), QStringLiteral("1000"), t.Rows()),
              QByteArray("Subsystem:\tEngine\r\n"
                         "RPM:\t1000\r\n"
                         "Freq. [Hz]\tP1-#01\tP1-#02\r\n"
                         "100\t-60.00\t-20.00\r\n"
                         "200\t-40.00\t---\r\n"));
}
