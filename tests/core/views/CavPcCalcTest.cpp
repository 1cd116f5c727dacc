// The numbers of the cavity power-contribution window: the SPL per
// contributor over the chain of the power-balance tests, the rows listed,
// missing values for a cavity without loss factor or volume, the hover
// test of the stacked chart and the repeating bar colours.
#include "core/views/CavPcCalc.h"

#include "core/views/CavPcFixture.h"
#include "core/modeldb/ModelData.h"
#include "core/results/HSEAPowerContribution.h"
#include "core/results/ZuRpmFunc.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using analysis_test::ChainProject;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// 1 W into S1 of the chain at 1000 Hz leaves E(S3) = 0.000884194 J in the
// cabin (the chain's hand solution), so the cabin dissipates, and S2 (its
// only coupled neighbour) feeds it, P = omega eta3 E3 = 2 pi 1000 x 0.005 x
// 0.000884194 = 0.0277778 W = 1/36 W. That power alone gives
// E = P / (2 pi f) = 4.42097e-6 J, E / eta = 8.84194e-4 J and
// p^2 / p0^2 = 8.84194e-4 x 1.21 x 343^2 / 3.08 / 4e-10 = 1.02173e11:
// 110.0931 dB, the cabin's SPL itself.
const double kSplS2IntoS3 = 10.0 * std::log10((1.0 / 36.0) / (2.0 * M_PI * 1000.0) / 0.005 * 1.21 * 343.0 * 343.0 /
                                              3.08 / 4e-10);

class CavPcChain : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(setup.Build());
        chain = &setup.chain;
        function = setup.function;
    }
    cavpc_test::ChainSetup setup;
    ChainProject* chain = nullptr;
    CZuRpmPcFunc* function = nullptr;
};

TEST_F(CavPcChain, SplPerContributorEqualsTheCabinSplWhenItIsTheOnlyOne)
{
    CavPc::CCavPcCalc calc(function, QStringLiteral("S3"));
    CZuRpmFunc* spl = calc.ObtainTotalSpl();
    ASSERT_NE(spl, nullptr);
    EXPECT_NEAR(spl->GetValue(0, 1), kSplS2IntoS3, 1e-3);
    EXPECT_NEAR(calc.CavityVolume(), 3.08, 1e-12);
    EXPECT_NEAR(calc.CavityEta(0, 1), 0.005, 1e-12);

    const CavPc::Display d = calc.Compute(2, 0, 0, {});
    ASSERT_EQ(d.rows, (QStringList{"S2-F", "O.A.", "O.A.(Excluding Selected Data)"}));
    EXPECT_EQ(d.index, (std::vector<double>{800.0, 1000.0, 1250.0}));
    EXPECT_NEAR(d.values[0][1], 110.093, 5e-4);
    EXPECT_NEAR(d.values[0][1], spl->GetValue(0, 1), 1e-6);
    // With one contributor both overall levels are its own.
    EXPECT_NEAR(d.values[1][1], d.values[0][1], 1e-9);
    EXPECT_NEAR(d.values[2][1], d.values[0][1], 1e-9);
    // The same power at 800 Hz keeps 10 log10(1000 / 800) dB more energy.
    EXPECT_NEAR(d.values[0][0] - d.values[0][1], 10.0 * std::log10(1000.0 / 800.0), 1e-9);

    // A selected contributor leaves the second overall level empty.
    const CavPc::Display selected = calc.Compute(2, 0, 0, {0});
    EXPECT_EQ(selected.values[2], (std::vector<double>{0.0, 0.0, 0.0}));
    EXPECT_NEAR(selected.values[1][1], d.values[1][1], 1e-9);

    // Over RPM at the 1000 Hz band: the same level at both RPMs.
    const CavPc::Display overRpm = calc.Compute(2, 1, 1, {});
    EXPECT_EQ(overRpm.index, (std::vector<double>{1000.0, 2000.0}));
    EXPECT_NEAR(overRpm.values[0][0], 110.093, 5e-4);
    EXPECT_NEAR(overRpm.values[0][1], 110.093, 5e-4);
}

TEST_F(CavPcChain, SharesAndRatesOfTheOnlyContributor)
{
    CavPc::CCavPcCalc calc(function, QStringLiteral("S3"));
    CZuRpmFunc* spl = calc.ObtainTotalSpl();
    ASSERT_NE(spl, nullptr);
    // S2 carries all of the cabin's inflow: 100 %, and its share is the total SPL.
    const CavPc::Display rates = calc.Compute(1, 0, 0, {});
    ASSERT_EQ(rates.rows, QStringList{"S2-F"});
    for (double v : rates.values[0])
        EXPECT_NEAR(v, 100.0, 1e-9);
    const CavPc::Display shares = calc.Compute(0, 0, 1, {});
    for (int b = 0; b < 3; ++b)
        EXPECT_NEAR(shares.values[0][static_cast<std::size_t>(b)], spl->GetValue(1, b), 1e-9) << b;
    EXPECT_EQ(calc.EntryTexts(0), (QStringList{"1000 RPM", "2000 RPM"}));
    EXPECT_EQ(calc.EntryTexts(1), (QStringList{"800 Hz", "1000 Hz", "1250 Hz"}));
}

TEST_F(CavPcChain, AContributorWithoutPowerAtTheFirstBandIsNotListed)
{
    CavPc::CCavPcCalc calc(function, QStringLiteral("S3"));
    CHSEAPowerContribution* first = function->GetContribution(0);
    ASSERT_NE(first, nullptr);
    // S2 still feeds the cabin in the two upper bands.
    first->GetValuePtr(0, 1, CHSEAPowerContribution::kPower) = 0.0;
    ASSERT_GT(first->GetValue(1, 1, CHSEAPowerContribution::kPower), 0.0);
    EXPECT_TRUE(calc.Contributors(0, 0).isEmpty());
    EXPECT_EQ(calc.Compute(2, 0, 0, {}).rows, (QStringList{"O.A.", "O.A.(Excluding Selected Data)"}));
    // Over RPM the rows come from the first RPM's table.
    EXPECT_TRUE(calc.Contributors(1, 2).isEmpty());
    // The second RPM's table still lists it.
    EXPECT_EQ(calc.Contributors(0, 1), QStringList{"S2-F"});
}

TEST_F(CavPcChain, ACavityWithoutVolumeGivesMissingValuesNotInfinities)
{
    CModelSubsystem* cabin = chain->model->GetModelSubsystem(QStringLiteral("S3"), FALSE, FALSE);
    auto* cavity = dynamic_cast<CModelCavity*>(cabin);
    ASSERT_NE(cavity, nullptr);
    cavity->m_dVolume = 0.0;
    CavPc::CCavPcCalc calc(function, QStringLiteral("S3"));
    const CavPc::Display d = calc.Compute(2, 0, 0, {});
    ASSERT_EQ(d.rows.size(), 3);
    for (double v : d.values[0])
        EXPECT_TRUE(std::isnan(v));
    EXPECT_EQ(d.values[1], (std::vector<double>{0.0, 0.0, 0.0}));
    EXPECT_EQ(d.values[2], (std::vector<double>{0.0, 0.0, 0.0}));
}

TEST(CavPcMode2, LossFactorOrVolumeNotAboveZeroIsMissing)
{
    struct Case {
        double eta;
        double volume;
        bool missing;
    };
    const Case cases[] = {{0.005, 3.08, false}, {0.0, 3.08, true}, {-0.01, 3.08, true}, {0.005, 0.0, true},
                          {0.005, -1.0, true}, {kNaN, 3.08, true}};
    for (const Case& c : cases) {
        const double q = CavPc::PressureRatio(1.0 / 36.0, 1000.0, c.eta, c.volume);
        EXPECT_EQ(std::isnan(q), c.missing) << c.eta << " " << c.volume;
        EXPECT_FALSE(std::isinf(q));
    }
    // Two contributors at two points: the second point has no loss factor.
    // At the first, 1/36 W and 1/18 W give 110.0931 and 113.1034 dB and
    // together 3/36 W: 110.0931 + 10 log10(3) = 114.8643 dB.
    const std::vector<std::vector<double>> powers = {{1.0 / 36.0, 1.0 / 36.0}, {1.0 / 18.0, 0.0}};
    const std::vector<CavPc::Mode2Point> points = {{1000.0, 0.005}, {1000.0, 0.0}};
    const auto v = CavPc::Mode2Values(powers, points, 3.08, {1, 0});
    ASSERT_EQ(v.size(), 4u);
    EXPECT_NEAR(v[0][0], kSplS2IntoS3, 1e-9);
    EXPECT_NEAR(v[1][0], kSplS2IntoS3 + 10.0 * std::log10(2.0), 1e-9);
    EXPECT_NEAR(v[2][0], kSplS2IntoS3 + 10.0 * std::log10(3.0), 1e-9);
    EXPECT_NEAR(v[3][0], kSplS2IntoS3, 1e-9); // the second one is selected
    EXPECT_TRUE(std::isnan(v[0][1]));
    EXPECT_EQ(v[1][1], 0.0); // no power: 0
    EXPECT_EQ(v[2][1], 0.0);
    EXPECT_EQ(v[3][1], 0.0);
}

TEST(CavPcMode2, SharesWithoutRateAreTheSmallMarker)
{
    EXPECT_EQ(CavPc::ShareValue(1, 40.0, 90.0), 40.0);
    EXPECT_EQ(CavPc::ShareValue(0, 40.0, 90.0), 36.0);
    EXPECT_EQ(CavPc::ShareValue(0, 0.0, 90.0), 1e-10);
    EXPECT_EQ(CavPc::ShareValue(1, -5.0, 90.0), 1e-10);
}

TEST(CavPcHover, TheRowUnderThePositionInTheStack)
{
    // Two rows over three points: row 0 is 10, 20, 30; row 1 adds 5 everywhere.
    const std::vector<std::vector<double>> values = {{10.0, 20.0, 30.0}, {5.0, 5.0, 5.0}};
    struct Case {
        double x, y;
        int row;
    };
    const Case cases[] = {
        {1.0, 9.0, 0},   {1.0, 12.0, 1},  {1.0, 16.0, -1}, // at point 1: 0-10, 10-15
        {1.5, 14.0, 0},  {1.5, 16.0, 1},  {1.5, 21.0, -1}, // halfway: 0-15, 15-20
        {2.25, 22.0, 0}, {2.25, 23.0, 1},                  // a quarter on: 0-22.5, 22.5-27.5
        {0.5, 1.0, -1},  {3.0, 1.0, -1},  {3.5, 1.0, -1},  // outside the point range
    };
    for (const Case& c : cases)
        EXPECT_EQ(CavPc::HoverRow(values, c.x, c.y), c.row) << c.x << ", " << c.y;
    EXPECT_EQ(CavPc::HoverRow({}, 1.5, 1.0), -1);
}

TEST(CavPcColors, TheBarColoursRepeatAndFollowTheTypeBoundary)
{
    // The generator seeded with 2 gives 908, 22817, 10239 (the C library's
    // sample generator, worked out separately).
    CavPc::CRandom15 random(2);
    EXPECT_EQ(random.Next(), 908);
    EXPECT_EQ(random.Next(), 22817);
    EXPECT_EQ(random.Next(), 10239);

    struct Hsv {
        int h, s, v;
        COLORREF color;
    };
    const Hsv hsv[] = {{0, 255, 255, 0x0000FF},   {60, 255, 255, 0x00FFFF},  {120, 255, 255, 0x00FF00},
                       {240, 255, 255, 0xFF0000}, {300, 255, 255, 0xFF00FF}, {200, 0, 255, 0xFFFFFF},
                       {180, 255, 0, 0x000000}};
    for (const Hsv& c : hsv)
        EXPECT_EQ(CavPc::HsvToColor(c.h, c.s, c.v), c.color) << c.h << " " << c.s << " " << c.v;

    EXPECT_EQ(CavPc::TypeBoundary({true, true, false, true}), 2);
    EXPECT_EQ(CavPc::TypeBoundary({false, false}), -1);
    const auto first = CavPc::BarColors(3, 1, false);
    EXPECT_EQ(CavPc::BarColors(3, 1, false), first) << "reseeded for every drawing";
    // Hues 38, 238 and 123 degrees; rows 0 and 1 full, row 2 pale (80).
    EXPECT_EQ(first[1], CavPc::HsvToColor(238, 255, 255));
    EXPECT_EQ(first[2], CavPc::HsvToColor(123, 80, 255));
    EXPECT_EQ(CavPc::BarColors(3, 1, true)[2], CavPc::HsvToColor(123, 32, 255));
    EXPECT_EQ(CavPc::BarColors(1, -1, false)[0], CavPc::HsvToColor(38, 80, 255));
}

} // namespace
