// The numbers of the SPL comparisons by single input power: levels of
// energies (the cavity formula and the invalid cases), "O.A." and the sum
// without the selected sources, the stacked shares with negative sources,
// the table and its clipboard text, the axis ranges, and the
// structure-borne / air-borne groups with their one highlighted entry.
#include "core/views/SplCompCalc.h"
#include "core/views/SplCompFixture.h"

#include "core/analysis/AnalysisFixtures.h"
#include "core/views/CavPcCalc.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace SplComp;

constexpr double kTol = 5e-4;

// The level cells of a table row (without the x column).
QStringList Levels(const std::vector<QStringList>& cells, int row)
{
    return cells[static_cast<std::size_t>(row)].mid(1);
}

// ---------------------------------------------------------------- levels

TEST(SplCompLevel, CabinEnergyReadsItsCavityLevel)
{
    // 0.000884194 J in 3.08 m3: p^2 = E rho c^2 / V = 0.000884194 x 142355.29
    // / 3.08 = 40.8669 Pa^2, over (20 uPa)^2 = 1.02167e11, i.e. 110.093 dB.
    EXPECT_NEAR(LevelFactor(3.08), 142355.29 / 3.08 / 4e-10, 1.0);
    EXPECT_NEAR(Level(0.000884194, LevelFactor(3.08)), 110.093, kTol);
}

TEST(SplCompLevel, NoPositiveProductHasNoLevel)
{
    struct Case {
        double energy;
        double factor;
    };
    // A negative or zero energy, and the factor 0 of a target that is not a cavity.
    for (const Case c : {Case{-1e-6, 1e10}, Case{0.0, 1e10}, Case{1e-6, 0.0}, Case{1e-6, LevelFactor(0.0)},
                         Case{1e-6, LevelFactor(-2.0)}}) {
        EXPECT_EQ(Level(c.energy, c.factor), kInvalidLevel) << c.energy << " " << c.factor;
    }
    EXPECT_EQ(FormatLevel(kInvalidLevel, false), QStringLiteral("---"));
    EXPECT_EQ(FormatLevel(63.0103, true), QStringLiteral("63.01"));
}

TEST(SplCompLevel, TargetsOfTheModelGiveTheirCavityVolume)
{
    testing_support::TestEnvironment env;
    analysis_test::ChainProject chain(env.tempPath());
    ASSERT_TRUE(chain.analytical);
    // S3 is the 3.08 m3 cavity, with or without its wave suffix; S1 a shell.
    EXPECT_DOUBLE_EQ(CavPc::CavityVolumeIn(chain.model, QStringLiteral("S3")), 3.08);
    EXPECT_DOUBLE_EQ(CavPc::CavityVolumeIn(chain.model, QStringLiteral("S3-")), 3.08);
    EXPECT_EQ(CavPc::CavityVolumeIn(chain.model, QStringLiteral("S1-F")), 0.0);
    EXPECT_EQ(CavPc::CavityVolumeIn(chain.model, QStringLiteral("Nowhere")), 0.0);
    EXPECT_EQ(CavPc::CavityVolumeIn(nullptr, QStringLiteral("S3")), 0.0);
}

// ---------------------------------------------------------------- by single input

class SingleInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        table = splcomp_test::EnergyTable();
        calc.SetEnergyTable(table.get());
        calc.SetLevelFactor(1e10);
        calc.Recompute();
    }
    std::unique_ptr<CZuRpmMultiVecFunc> table;
    CSplBySingleIPCalc calc;
};

TEST_F(SingleInput, EntriesAreTheSourcesAndTheTwoOverallLevels)
{
    EXPECT_EQ(calc.EntryNames(), QStringList({"S1-F", "S2-F", "C1-", "O.A.", "O.A.(Excluding Selected Data)"}));
    const std::vector<CDataStruct>& e = calc.Entries();
    EXPECT_EQ(e[0].lineStyle, 0);
    EXPECT_EQ(e[0].baseColor, 0u);
    EXPECT_EQ(e[3].lineStyle, 6);
    EXPECT_EQ(e[4].lineStyle, 2);
    EXPECT_EQ(e[3].baseColor, 0x0000FFu);
    EXPECT_EQ(e[3].shown, 1);
    EXPECT_EQ(e[4].shown, 0);
    EXPECT_EQ(calc.FixedValueTexts(), QStringList({"1000", "2000"}));
}

TEST_F(SingleInput, OverallAndExcludedSumsAddEnergies)
{
    // RPM 1000, over the bands: O.A. = 4e-6 J (46.02 dB) and 2e-5 J (53.01 dB).
    std::vector<QStringList> cells = calc.TableCells();
    EXPECT_EQ(Levels(cells, 1), QStringList({"40.00", "40.00", "43.01", "46.02", ""}));
    EXPECT_EQ(Levels(cells, 2), QStringList({"50.00", "---", "50.00", "53.01", ""}));

    // Without S1: 3e-6 J (44.77 dB) and 1e-5 J (50 dB); S1 keeps its colour, the others grey.
    ASSERT_TRUE(calc.AddToSelection(0));
    EXPECT_FALSE(calc.AddToSelection(0));
    calc.Recompute();
    cells = calc.TableCells();
    EXPECT_EQ(Levels(cells, 1), QStringList({"40.00", "40.00", "43.01", "46.02", "44.77"}));
    EXPECT_EQ(Levels(cells, 2), QStringList({"50.00", "---", "50.00", "53.01", "50.00"}));
    EXPECT_EQ(calc.Entries()[4].shown, 1);
    EXPECT_EQ(calc.Entries()[1].drawnColor, kGrey);
    EXPECT_EQ(calc.Entries()[0].drawnColor, calc.Entries()[0].baseColor);

    // Selecting "O.A." changes no sum and greys every other source.
    ASSERT_TRUE(calc.AddToSelection(3));
    calc.Recompute();
    EXPECT_EQ(Levels(calc.TableCells(), 1).last(), QStringLiteral("44.77"));
    EXPECT_EQ(calc.Entries()[2].drawnColor, kGrey);
    EXPECT_EQ(calc.Selection(), std::vector<int>({0, 3}));

    calc.ClearSelection();
    calc.Recompute();
    EXPECT_EQ(calc.Entries()[4].shown, 0);
    EXPECT_EQ(calc.Entries()[1].drawnColor, calc.Entries()[1].baseColor);
}

TEST_F(SingleInput, TheRpmAxisRunsOverRpmInTheFixedBand)
{
    calc.SetAxisMode(1);
    EXPECT_EQ(calc.FixedValueTexts(), QStringList({"500", "1000"}));
    calc.SetFixedIndex(1);
    calc.SetFixedIndex(7); // out of range: ignored
    calc.Recompute();
    EXPECT_EQ(calc.XValues(), std::vector<double>({1000.0, 2000.0}));
    const std::vector<QStringList> cells = calc.TableCells();
    EXPECT_EQ(cells[1], QStringList({"1000", "50.00", "---", "50.00", "53.01", ""}));
    EXPECT_EQ(cells[2], QStringList({"2000", "60.00", "60.00", "60.00", "64.77", ""}));
}

TEST_F(SingleInput, ANegativeSourceDrawsNothingAndShrinksItsKind)
{
    // RPM 2000, band 500: structures 3e-6 and -1e-6 (P = 3e-6, N = 1e-6,
    // factor 2/3), the cavity 2e-6, O.A. 4e-6: S1 2/3 x 3/4 = 50 %, the
    // cavity 2/4 = 50 %. Band 1000: three equal sources, a third each.
    calc.SetFixedIndex(1);
    calc.Recompute();
    const std::vector<bool> structural{true, true, false};
    const std::vector<std::vector<double>> percent = calc.SourceShares(1, structural);
    EXPECT_NEAR(percent[0][0], 50.0, 1e-9);
    EXPECT_EQ(percent[1][0], kMinShare);
    EXPECT_NEAR(percent[2][0], 50.0, 1e-9);
    for (int s = 0; s < 3; ++s)
        EXPECT_NEAR(percent[static_cast<std::size_t>(s)][1], 100.0 / 3.0, 1e-9);
}

TEST_F(SingleInput, DecibelSharesSplitTheOverallLevel)
{
    // RPM 1000, band 500: O.A. 46.0206 dB split 1 : 1 : 2.
    const std::vector<std::vector<double>> db = calc.SourceShares(0, {true, true, false});
    EXPECT_NEAR(db[0][0], 46.0206 / 4.0, kTol);
    EXPECT_NEAR(db[1][0], 46.0206 / 4.0, kTol);
    EXPECT_NEAR(db[2][0], 46.0206 / 2.0, kTol);
    // Band 1000: S2 has nothing and draws the smallest share.
    EXPECT_EQ(db[1][1], kMinShare);
}

TEST(SplCompShares, PercentSharesAddUpToAHundred)
{
    const std::vector<std::vector<double>> values{{0.3, 7.0, 1e-9}, {2.5, 0.1, 4e-9}, {1.2, 0.0, 5e-9}};
    std::vector<double> overall(3, 0.0);
    for (const auto& v : values)
        for (std::size_t i = 0; i < 3; ++i)
            overall[i] += v[i];
    const auto shares = Shares(values, overall, {true, false, true}, 1, 1.0);
    for (std::size_t i = 0; i < 3; ++i) {
        double sum = 0.0;
        for (const auto& s : shares)
            sum += s[i] == kMinShare ? 0.0 : s[i];
        EXPECT_NEAR(sum, 100.0, 1e-9) << i;
    }
}

TEST(SplCompShares, AKindWithoutPositiveEnergyHasOnlyTheSmallestShares)
{
    // The structures: -1 and 0 at the point; the cavity 2; O.A. 1.
    const auto shares = Shares({{-1.0}, {0.0}, {2.0}}, {1.0}, {true, true, false}, 1, 1.0);
    EXPECT_EQ(shares[0][0], kMinShare);
    EXPECT_EQ(shares[1][0], kMinShare);
    EXPECT_NEAR(shares[2][0], 200.0, 1e-9);
    // A point whose overall energy is 0 has no share at all.
    EXPECT_EQ(Shares({{0.0}}, {0.0}, {true}, 1, 1.0)[0][0], kMinShare);
}

TEST_F(SingleInput, TheClipboardTextHasEveryCellWithItsTabAndCrLfRows)
{
    EXPECT_EQ(ClipboardText(calc.TableCells()),
              QStringLiteral("\tS1-F\tS2-F\tC1-\tO.A.\tO.A.(Excluding Selected Data)\t\r\n"
                             "500\t40.00\t40.00\t43.01\t46.02\t\t\r\n"
                             "1000\t50.00\t---\t50.00\t53.01\t\t\r\n"));
    EXPECT_EQ(ClipboardText({}), QString());
}

TEST_F(SingleInput, WithoutALevelFactorEveryLevelIsMissing)
{
    calc.SetLevelFactor(0.0);
    const std::vector<QStringList> cells = calc.TableCells();
    EXPECT_EQ(Levels(cells, 1), QStringList({"---", "---", "---", "---", ""}));
    const LineData lines = calc.Lines();
    EXPECT_EQ(lines.y[0], std::vector<double>({kMissingPoint, kMissingPoint}));
    EXPECT_GT(lines.yMin, lines.yMax); // no level at all
}

TEST_F(SingleInput, LinesHaveGapsAndExtentsOfTheShownEntries)
{
    const LineData lines = calc.Lines();
    EXPECT_EQ(lines.x, std::vector<double>({500.0, 1000.0}));
    EXPECT_EQ(lines.y[1][1], kMissingPoint); // S2 has 0 J at 1000 Hz
    EXPECT_TRUE(lines.y[4].empty());         // not shown without a selection
    EXPECT_DOUBLE_EQ(lines.xMin, 500.0);
    EXPECT_DOUBLE_EQ(lines.xMax, 1000.0);
    EXPECT_NEAR(lines.yMin, 40.0, 1e-9);
    EXPECT_NEAR(lines.yMax, 53.0103, kTol);
}

TEST(SplCompCalcEmpty, NoTableOrNoRpmPointHasNoData)
{
    CSplBySingleIPCalc calc;
    calc.SetEnergyTable(nullptr);
    calc.Recompute();
    EXPECT_FALSE(calc.HasData());
    EXPECT_EQ(calc.EntryCount(), 0);
    CZuRpmMultiVecFunc empty(QString(), nullptr, 5);
    calc.SetEnergyTable(&empty);
    EXPECT_FALSE(calc.HasData());
}

// ---------------------------------------------------------------- axes and colours

TEST(SplCompAxes, FrequencyDecadesAndLevelAxis)
{
    struct Case {
        double min, max, lower, upper;
    };
    for (const Case c : {Case{12.5, 3150.0, 10.0, 10000.0}, Case{100.0, 1000.0, 100.0, 1000.0},
                         Case{0.0, 500.0, 0.0, 1000.0}}) {
        const AxisRange r = DecadeRange(c.min, c.max);
        EXPECT_DOUBLE_EQ(r.lower, c.lower) << c.min;
        EXPECT_DOUBLE_EQ(r.upper, c.upper) << c.max;
    }
    for (const Case c : {Case{35.0, 64.77, 10.0, 70.0}, Case{-3.0, 70.0, 0.0, 70.0}, Case{0.5, 9.0, 0.1, 10.0}}) {
        const AxisRange r = LevelRange(c.min, c.max);
        EXPECT_DOUBLE_EQ(r.lower, c.lower) << c.min;
        EXPECT_DOUBLE_EQ(r.upper, c.upper) << c.max;
    }
}

TEST(SplCompColours, HuesRepeatAndSaturationFollowsTheKind)
{
    const std::vector<COLORREF> a = ShareColors({true, false, true}, false);
    EXPECT_EQ(a, ShareColors({true, false, true}, false));
    ASSERT_EQ(a.size(), 3u);
    // A structure is fully saturated: one of its components is 0.
    auto lowest = [](COLORREF c) { return std::min({c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF}); };
    EXPECT_EQ(lowest(a[0]), 0u);
    // Saturation 80 of value 255 keeps 255 x (1 - 80/255) = 175; 32 keeps 223.
    EXPECT_EQ(lowest(a[1]), 175u);
    EXPECT_EQ(lowest(ShareColors({true, false}, true)[1]), 223u);
}

// ---------------------------------------------------------------- structure-borne / air-borne

class StAc : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One RPM point, two bands; S1, S2 structures, C1 a cavity, X neither.
        table = splcomp_test::Table({3000.0}, {250.0, 500.0}, {"S1-F", "S2-F", "C1-", "X"},
                                    {{{60.0, 60.0, HUGE_VAL, 50.0}, {HUGE_VAL, 70.0, 40.0, HUGE_VAL}}});
        calc.SetSplTable(
            table.get(), [](const QString& n) { return n.endsWith(QStringLiteral("-F")); },
            [](const QString& n) { return n == QStringLiteral("C1-"); });
        calc.Recompute();
    }
    std::unique_ptr<CZuRpmMultiVecFunc> table;
    CStAcSplCalc calc;
};

TEST_F(StAc, GroupsAddTheirSourcesEnergetically)
{
    EXPECT_EQ(calc.EntryNames(), QStringList({"Structure", "Acoustic", "O.A."}));
    double level = 0.0;
    // Two structures at 60 dB: 10 log10(2e6) = 63.0103 dB.
    ASSERT_TRUE(calc.LevelAt(0, 0, level));
    EXPECT_NEAR(level, 63.0103, kTol);
    // No acoustic source has a level in the first band.
    EXPECT_FALSE(calc.LevelAt(1, 0, level));
    // O.A. with X: 10 log10(2e6 + 1e5) = 63.2222 dB.
    ASSERT_TRUE(calc.LevelAt(2, 0, level));
    EXPECT_NEAR(level, 63.2222, kTol);
    // Second band: 70 dB and 40 dB give 10 log10(1e7 + 1e4) = 70.0043 dB.
    ASSERT_TRUE(calc.LevelAt(2, 1, level));
    EXPECT_NEAR(level, 70.0043, kTol);
    EXPECT_EQ(calc.TableCells()[1], QStringList({"250", "63.01", "---", "63.22"}));
    EXPECT_EQ(calc.TableCells()[2], QStringList({"500", "70.00", "40.00", "70.00"}));
}

TEST_F(StAc, AGroupWithoutMembersShowsNoLevelAnywhere)
{
    CStAcSplCalc none;
    none.SetSplTable(table.get(), [](const QString&) { return false; }, nullptr);
    none.Recompute();
    const std::vector<QStringList> cells = none.TableCells();
    for (int row = 1; row <= 2; ++row) {
        EXPECT_EQ(cells[static_cast<std::size_t>(row)][1], QStringLiteral("---"));
        EXPECT_EQ(cells[static_cast<std::size_t>(row)][2], QStringLiteral("---"));
    }
    EXPECT_EQ(none.Lines().y[0], std::vector<double>({kMissingPoint, kMissingPoint}));
}

TEST_F(StAc, OneEntryIsHighlightedAtATime)
{
    const std::vector<CDataStruct>& e = calc.Entries();
    EXPECT_EQ(e[0].baseColor, kNavy);
    EXPECT_EQ(e[1].baseColor, kMagenta);
    EXPECT_EQ(e[2].baseColor, kGreen);
    calc.SetSelectedEntry(2);
    calc.Recompute();
    EXPECT_EQ(e[0].drawnColor, kGrey);
    EXPECT_EQ(e[1].drawnColor, kGrey);
    EXPECT_EQ(e[2].drawnColor, kGreen);
    calc.SetSelectedEntry(0);
    calc.Recompute();
    EXPECT_EQ(e[0].drawnColor, kNavy);
    EXPECT_EQ(e[2].drawnColor, kGrey);
    calc.SetSelectedEntry(9); // no such entry: none
    calc.Recompute();
    EXPECT_EQ(calc.GetSelectedEntry(), -1);
    EXPECT_EQ(e[1].drawnColor, kMagenta);
}

} // namespace
