// What the waterfall chart draws, apart from pixels: drawn rows, levels in
// display units with and without level hold, colour bands and the colour
// table, legend labels, captions, the frequency axis, cells, the hit test,
// the read-out and the cross-hair.
#include "core/views/TlxWaterFallChart.h"

#include "core/elements/ZuFunc.h"
#include "core/views/TlxWaterFallDoc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace waterfall;

namespace {

// 20 log10(1 / 2E-5) = 93.9794 dB.
constexpr double k1Pa = 93.97940008672037;

std::unique_ptr<CTlxRpmData> MakeSet(int kind, const std::vector<double>& abscissa, const std::vector<double>& rpms,
                                     const std::vector<std::vector<double>>& rows)
{
    auto set = std::make_unique<CTlxRpmData>(QStringLiteral("Cabin"), static_cast<int>(abscissa.size()), nullptr, kind);
    for (std::size_t j = 0; j < abscissa.size(); ++j)
        set->SetAbscissa(static_cast<int>(j), abscissa[j]);
    for (std::size_t r = 0; r < rpms.size(); ++r) {
        auto* row = new CZuFunc(QStringLiteral("r"), static_cast<int>(abscissa.size()), nullptr, kind);
        for (std::size_t j = 0; j < abscissa.size(); ++j)
            row->DataValue(static_cast<int>(j)) = rows.empty() ? 60.0 : rows[r][j];
        set->AddRpmData(rpms[r], row);
    }
    return set;
}

std::vector<double> Rpms(int n)
{
    std::vector<double> rpms;
    for (int k = 0; k < n; ++k)
        rpms.push_back(1000.0 + 100.0 * k);
    return rpms;
}

} // namespace

// ---------------------------------------------------------------- rows and levels

TEST(WaterfallChartRows, SkippedRowsLeaveOutSkipRowsAfterEachDrawnOne)
{
    struct Case {
        int rows, skip;
        std::vector<int> drawn;
    };
    const Case cases[] = {
        {30, 10, {0, 11, 22}}, {33, 10, {0, 11, 22}}, {34, 10, {0, 11, 22, 33}}, {4, 0, {0, 1, 2, 3}},
        {3, -2, {0, 1, 2}},    {0, 10, {}},           {1, 10, {0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DrawnRows(c.rows, c.skip), c.drawn) << c.rows << ' ' << c.skip;
        EXPECT_EQ(GetDrawnRowCount(c.rows, c.skip), static_cast<int>(c.drawn.size())) << c.rows << ' ' << c.skip;
    }
}

TEST(WaterfallChartRows, DrawnRowsSetTheStoredRpmSpan)
{
    auto set = MakeSet(2, {100.0}, Rpms(30), {});
    CTlxWaterFallDoc doc;
    doc.m_nRpmSkip = 10;
    const ChartData data = FillChartData(*set, doc.m_nRpmSkip, false, false, 0.0, 0.0);
    EXPECT_EQ(data.rows, (std::vector<int>{0, 11, 22}));
    ASSERT_EQ(data.levels.size(), 3U);
    StoreDrawnRpmSpan(doc, *set, data);
    EXPECT_EQ(doc.m_dRpmAxisMin, 1000.0);
    EXPECT_EQ(doc.m_dRpmAxisMax, 3200.0);

    // A set without rows leaves the stored range as it was.
    auto empty = MakeSet(2, {100.0}, {}, {});
    StoreDrawnRpmSpan(doc, *empty, FillChartData(*empty, 10, false, false, 0.0, 0.0));
    EXPECT_EQ(doc.m_dRpmAxisMax, 3200.0);
}

TEST(WaterfallChartLevels, HeldRangeClampsJustOutsideIt)
{
    const double missing = CTlxWaterFallDoc::kMissingLevel;
    auto set = MakeSet(2, {100.0, 200.0, 400.0, 800.0}, {1000.0}, {{90.0, 30.0, 55.0, missing}});

    const ChartData held = FillChartData(*set, 0, false, true, 40.0, 80.0);
    EXPECT_DOUBLE_EQ(held.Level(0, 0), 80.8);
    EXPECT_DOUBLE_EQ(held.Level(0, 1), 39.6);
    EXPECT_DOUBLE_EQ(held.Level(0, 2), 55.0);
    EXPECT_TRUE(std::isnan(held.Level(0, 3))) << "a missing band is a gap";
    // A narrow-band line of amplitude 0 lies below the range and takes the
    // lowest colour.
    const ChartData zero = FillChartData(*set, 0, false, true, 40.0, 80.0, true);
    EXPECT_EQ(zero.Level(0, 3), -INFINITY);
    EXPECT_EQ(ColourIndex(zero.Level(0, 3), zero.minimum, zero.maximum), 0);
    EXPECT_EQ(held.minimum, 40.0);
    EXPECT_EQ(held.maximum, 80.0);

    // From the data: the missing cell takes no part in the range.
    const ChartData free = FillChartData(*set, 0, false, false, 0.0, 0.0);
    EXPECT_EQ(free.minimum, 30.0);
    EXPECT_EQ(free.maximum, 90.0);
    EXPECT_TRUE(free.hasLevels);
    const ChartData freeZero = FillChartData(*set, 0, true, false, 0.0, 0.0, true);
    EXPECT_EQ(freeZero.Level(0, 3), -INFINITY) << "in linear display too";
    EXPECT_NEAR(freeZero.minimum, CTlxWaterFallDoc::ValueOf(2, 30.0), 1e-12) << "and out of the range";

    // A negative dB minimum: 0.99 of it lies just inside the range.
    const ChartData negative = FillChartData(*set, 0, false, true, -100.0, 50.0);
    EXPECT_DOUBLE_EQ(negative.Level(0, 0), 50.5);
    EXPECT_DOUBLE_EQ(negative.Level(0, 1), 30.0);

    auto allMissing = MakeSet(1, {100.0}, {1000.0}, {{missing}});
    EXPECT_FALSE(FillChartData(*allMissing, 0, false, false, 0.0, 0.0).hasLevels);
}

TEST(WaterfallChartLevels, LinearDisplayGivesPascalOrMetresPerSecond)
{
    auto pressure = MakeSet(2, {100.0}, {1000.0}, {{k1Pa}});
    auto velocity = MakeSet(1, {100.0}, {1000.0}, {{-60.0}});
    EXPECT_NEAR(FillChartData(*pressure, 0, true, false, 0.0, 0.0).Level(0, 0), 1.0, 1e-12);
    EXPECT_NEAR(FillChartData(*velocity, 0, true, false, 0.0, 0.0).Level(0, 0), 0.001, 1e-15);
    // Held in pascals: 1 Pa above a 0.02 to 0.5 Pa range is drawn as 0.505.
    EXPECT_NEAR(FillChartData(*pressure, 0, true, true, 0.02, 0.5).Level(0, 0), 0.505, 1e-12);
}

// ---------------------------------------------------------------- colours and legend

TEST(WaterfallChartColours, TheTableOfTwentyTwoColoursInEightBits)
{
    const int expected[kColourCount][3] = {
        {0, 38, 132},   {0, 38, 186},   {0, 38, 252},   {0, 86, 255},   {0, 117, 255},  {0, 153, 255},
        {0, 186, 255},  {0, 224, 252},  {0, 214, 198},  {0, 193, 147},  {0, 186, 114},  {0, 193, 71},
        {0, 216, 56},   {48, 232, 15},  {147, 221, 43}, {191, 232, 17}, {229, 242, 17}, {249, 249, 68},
        {234, 216, 0},  {242, 183, 0},  {244, 127, 0},  {249, 51, 40},
    };
    for (int i = 0; i < kColourCount; ++i) {
        const Rgb c = ContourColour(i);
        EXPECT_EQ(c.r, expected[i][0]) << i;
        EXPECT_EQ(c.g, expected[i][1]) << i;
        EXPECT_EQ(c.b, expected[i][2]) << i;
    }
}

TEST(WaterfallChartColours, EachLevelTakesTheBandItFallsIn)
{
    // Range 40 to 62: the 22 colours share it in steps of 1 dB, band k
    // from 40 + k; the maximum and above take the last band.
    struct Case {
        double level;
        int band;
    };
    const Case cases[] = {{40.0, 0},  {40.99, 0}, {41.0, 1},   {50.5, 10},  {60.99, 20},     {61.0, 21},
                          {62.0, 21}, {80.0, 21}, {39.6, 0},   {-100.0, 0}, {-INFINITY, 0}, {std::nan(""), -1}};
    for (const Case& c : cases)
        EXPECT_EQ(ColourIndex(c.level, 40.0, 62.0), c.band) << c.level;
    EXPECT_EQ(ColourIndex(70.0, 70.0, 70.0), 0) << "a flat range has one band";
}

TEST(WaterfallChartColours, TwentyThreeLegendLabelsInDisplayFormat)
{
    // The labels run from the minimum to the maximum, one at each edge of
    // the 22 colour bands: 40 to 84 dB in steps of 44 / 22 = 2 dB.
    const QStringList db = LegendLabels(40.0, 84.0, false);
    ASSERT_EQ(db.size(), 23);
    EXPECT_EQ(db.first(), QStringLiteral("40.0"));
    EXPECT_EQ(db[1], QStringLiteral("42.0"));
    EXPECT_EQ(db.last(), QStringLiteral("84.0")) << "the maximum";
    // The range of a bar that disagreed with its fields: 26.7 to 78.8 dB
    // ends at 78.8, not at 26.7 + 22 x 52.1 / 21 = 81.3.
    EXPECT_EQ(LegendLabels(26.7, 78.8, false).last(), QStringLiteral("78.8"));

    const QStringList linear = LegendLabels(0.001, 0.023, true);
    ASSERT_EQ(linear.size(), 23);
    EXPECT_EQ(linear.first(), QStringLiteral(" 1.0e-03"));
    EXPECT_EQ(linear[20], QStringLiteral(" 2.1e-02"));
    EXPECT_EQ(linear.last(), QStringLiteral(" 2.3e-02"));
}

// ---------------------------------------------------------------- captions and axes

TEST(WaterfallChartCaptions, ByKindAndDisplay)
{
    struct Case {
        int kind;
        bool linear;
        const char* title;
        const char* subtitle;
    };
    const Case cases[] = {
        {2, false, "SPL[Cabin]", "dB (ref=2E-5Pa)"},
        {2, true, "Pressure[Cabin]", "Pa"},
        {1, false, "VVL[Cabin]", "dB (ref=1m/s)"},
        {1, true, "Vibration[Cabin]", "m/s"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TitleText(c.kind, c.linear, QStringLiteral("Cabin")), QString::fromLatin1(c.title));
        EXPECT_EQ(SubtitleText(c.kind, c.linear), QString::fromLatin1(c.subtitle));
    }
    // Vibration read as acceleration says so; sound pressure stays pressure.
    const Case accelerations[] = {
        {1, false, "VAL[Dash]", "dB (ref=1m/s2)"},
        {1, true, "Acceleration[Dash]", "m/s2"},
        {2, false, "SPL[Dash]", "dB (ref=2E-5Pa)"},
        {2, true, "Pressure[Dash]", "Pa"},
    };
    for (const Case& c : accelerations) {
        EXPECT_EQ(TitleText(c.kind, c.linear, QStringLiteral("Dash"), true), QString::fromLatin1(c.title));
        EXPECT_EQ(SubtitleText(c.kind, c.linear, true), QString::fromLatin1(c.subtitle));
    }
    EXPECT_EQ(HorizontalAxisTitle(0), QStringLiteral("Freq.[Hz]"));
    EXPECT_EQ(VerticalAxisTitle(0), QStringLiteral("RPM"));
    EXPECT_EQ(HorizontalAxisTitle(1), QStringLiteral("RPM"));
    EXPECT_EQ(VerticalAxisTitle(1), QStringLiteral("Freq.[Hz]"));
}

TEST(WaterfallChartAxes, FrequencyAxisEndsWithTheLastBand)
{
    auto octave = MakeSet(2, {63.0, 125.0}, {1000.0}, {});
    auto fromZero = MakeSet(2, {0.0, 125.0}, {1000.0}, {});
    EXPECT_TRUE(IsLogFrequencyAxis(true, *octave));
    EXPECT_FALSE(IsLogFrequencyAxis(true, *fromZero));
    EXPECT_FALSE(IsLogFrequencyAxis(false, *octave)) << "narrow band is always linear";

    // Third-octave bands of 125 Hz to 1250 Hz (ratio 1.25 at the top): the
    // log axis starts at the decade below and ends with the 1250 Hz band at
    // 1250 x 1.25 = 1562.5 Hz, not at the next decade.
    const std::vector<double> bands = {125.0, 160.0, 200.0, 250.0, 315.0, 400.0, 500.0, 630.0, 800.0, 1000.0, 1250.0};
    auto thirds = MakeSet(2, bands, {1000.0}, {});
    // The same bands, measured up to 630 Hz only: the axis ends with the
    // 630 Hz band at 800 Hz.
    const double m = CTlxWaterFallDoc::kMissingLevel;
    auto partly = MakeSet(2, bands, {1000.0, 2000.0},
                          {{60.0, 60.0, 60.0, 60.0, 60.0, 60.0, 60.0, 60.0, m, m, m},
                           {60.0, 60.0, 60.0, 60.0, 60.0, 60.0, m, m, m, m, m}});
    // Narrow band, 1.25 Hz lines from 0 to 998.75 Hz: the last line ends at 1000 Hz.
    std::vector<double> lines;
    for (int j = 0; j < 800; ++j)
        lines.push_back(1.25 * j);
    auto narrow = MakeSet(1, lines, {1000.0}, {});
    struct Case {
        const CTlxRpmData* set;
        double minimum, maximum;
        bool log;
        double lo, hi;
    };
    const Case cases[] = {
        {thirds.get(), 125.0, 1250.0, true, 100.0, 1562.5},
        {partly.get(), 125.0, 1250.0, true, 100.0, 800.0},
        // A maximum typed between bands ends with the band it lies in.
        {thirds.get(), 200.0, 700.0, true, 100.0, 800.0},
        {thirds.get(), 160.0, 1000.0, true, 100.0, 1250.0},
        {narrow.get(), 0.0, 998.75, false, 0.0, 1000.0},
        {narrow.get(), 100.0, 500.0, false, 100.0, 501.25},
    };
    for (const Case& c : cases) {
        double lo = 0.0, hi = 0.0;
        FrequencyAxisRange(*c.set, FillChartData(*c.set, 0, false, false, 0.0, 0.0), c.minimum, c.maximum, c.log, lo,
                           hi);
        EXPECT_DOUBLE_EQ(lo, c.lo) << c.minimum << ' ' << c.maximum;
        EXPECT_DOUBLE_EQ(hi, c.hi) << c.minimum << ' ' << c.maximum;
    }
}

TEST(WaterfallChartAxes, RpmAxisEndsWithTheLastDrawnRow)
{
    // 1000 to 6000 RPM by 250: 21 rows. With every row drawn the axis ends
    // where the cell of the 6000 RPM row ends (6250); with a skip of 10
    // rows 0 and 11 (1000 and 3750 RPM) are drawn and the axis ends with
    // the cell of 3750 RPM, as tall as the drawn step (6500).
    std::vector<double> rpms;
    for (int k = 0; k <= 20; ++k)
        rpms.push_back(1000.0 + 250.0 * k);
    auto set = MakeSet(1, {100.0}, rpms, {});
    struct Case {
        int skip;
        double maximum, lo, hi;
    };
    const Case cases[] = {{0, 6000.0, 1000.0, 6250.0}, {0, 3000.0, 1000.0, 3250.0}, {10, 3750.0, 1000.0, 6500.0}};
    for (const Case& c : cases) {
        const ChartData data = FillChartData(*set, c.skip, false, false, 0.0, 0.0);
        double lo = 0.0, hi = 0.0;
        RpmAxisRange(*set, data, 1000.0, c.maximum, lo, hi);
        EXPECT_DOUBLE_EQ(lo, c.lo) << c.skip << ' ' << c.maximum;
        EXPECT_DOUBLE_EQ(hi, c.hi) << c.skip << ' ' << c.maximum;
    }
}

TEST(WaterfallChartAxes, CellsReachToTheNextDrawnPointAndRow)
{
    auto set = MakeSet(2, {10.0, 20.0, 40.0}, Rpms(30), {});
    const ChartData data = FillChartData(*set, 10, false, false, 0.0, 0.0); // rows 0, 11, 22
    const Cell first = CellOf(*set, data, 0, 0, false);
    EXPECT_EQ(first.f0, 10.0);
    EXPECT_EQ(first.f1, 20.0);
    EXPECT_EQ(first.r0, 1000.0);
    EXPECT_EQ(first.r1, 2100.0);
    const Cell lastLinear = CellOf(*set, data, 2, 2, false);
    EXPECT_EQ(lastLinear.f1, 60.0);
    EXPECT_EQ(lastLinear.r0, 3200.0);
    EXPECT_EQ(lastLinear.r1, 4300.0);
    EXPECT_EQ(CellOf(*set, data, 2, 2, true).f1, 80.0) << "the same ratio on a logarithmic axis";
}

// ---------------------------------------------------------------- hit test and read-out

TEST(WaterfallChartHitTest, TakesTheLowerNeighbourNotTheNearest)
{
    auto set = MakeSet(2, {10.0, 20.0, 40.0}, {1000.0, 1500.0, 2000.0}, {});
    struct Case {
        double f, r;
        bool hit;
        int row, point;
    };
    const Case cases[] = {
        {25.0, 1600.0, true, 1, 1}, {39.9, 1999.0, true, 1, 1}, {40.0, 5000.0, true, 2, 2},
        {10.0, 1000.0, true, 0, 0}, {9.9, 1500.0, false, -1, 0}, {20.0, 999.0, false, -1, -1},
    };
    for (const Case& c : cases) {
        const Hit hit = HitTest(*set, c.f, c.r);
        EXPECT_EQ(hit.hit, c.hit) << c.f << ' ' << c.r;
        if (c.hit) {
            EXPECT_EQ(hit.row, c.row) << c.f << ' ' << c.r;
            EXPECT_EQ(hit.point, c.point) << c.f << ' ' << c.r;
        }
    }
}

TEST(WaterfallChartHitTest, ReadoutInDbOrPhysicalUnits)
{
    EXPECT_EQ(ReadoutText(60.04, 2, false, 125.9, 2000.7), QStringLiteral("60.0dB at 125Hz, 2000RPM"));
    EXPECT_EQ(ReadoutText(k1Pa, 2, true, 125.0, 2000.0), QStringLiteral("1.000e+00Pa at 125Hz, 2000RPM"));
    EXPECT_EQ(ReadoutText(-60.0, 1, true, 63.0, 1500.0), QStringLiteral("1.000e-03m/s at 63Hz, 1500RPM"));
    EXPECT_EQ(ReadoutText(20.0, 1, true, 100.0, 1000.0, true), QStringLiteral("1.000e+01m/s2 at 100Hz, 1000RPM"));
}

// ---------------------------------------------------------------- cross-hair

class WaterfallCrosshair : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc.m_dFreqAxisMin = 10.0;
        doc.m_dFreqAxisMax = 1000.0;
        doc.m_dRpmAxisMin = 1000.0;
        doc.m_dRpmAxisMax = 5000.0;
    }
    CTlxWaterFallDoc doc;
    CCrosshair crosshair;
};

TEST_F(WaterfallCrosshair, OrientationSwitchKeepsFrequencyAndRpm)
{
    ASSERT_TRUE(crosshair.Set(doc, 500.0, 3000.0, CCrosshair::kBoth));
    EXPECT_EQ(crosshair.HorizontalLabel(), QStringLiteral("  500.0 Hz "));
    EXPECT_EQ(crosshair.VerticalLabel(), QStringLiteral("3000.0 RPM"));

    doc.m_nOrientation = 1;
    ASSERT_TRUE(crosshair.Replace(doc));
    EXPECT_EQ(crosshair.H(), 3000.0);
    EXPECT_EQ(crosshair.V(), 500.0);
    EXPECT_EQ(crosshair.HorizontalLabel(), QStringLiteral("  3000.0 RPM "));
    EXPECT_EQ(crosshair.VerticalLabel(), QStringLiteral("500.0 Hz"));

    // Replaced again in the same orientation nothing moves.
    ASSERT_TRUE(crosshair.Replace(doc));
    EXPECT_EQ(crosshair.H(), 3000.0);
}

TEST_F(WaterfallCrosshair, OutsideTheStoredRangesItHidesAndEndsTracking)
{
    ASSERT_TRUE(crosshair.Set(doc, 500.0, 3000.0, CCrosshair::kBoth));
    crosshair.SetTracking(1);
    struct Case {
        double h, v;
    };
    for (const Case& c : {Case{5000.0, 3000.0}, Case{500.0, 999.0}, Case{9.0, 1000.0}}) {
        EXPECT_FALSE(crosshair.Set(doc, c.h, c.v, CCrosshair::kBoth)) << c.h << ' ' << c.v;
        EXPECT_FALSE(crosshair.IsShown());
        EXPECT_EQ(crosshair.H(), -1.0);
        EXPECT_EQ(crosshair.Tracking(), -1);
        ASSERT_TRUE(crosshair.Set(doc, 500.0, 3000.0, CCrosshair::kBoth));
    }
    // The range ends belong to it.
    EXPECT_TRUE(crosshair.Set(doc, 10.0, 5000.0, CCrosshair::kBoth));
    // A new axis range that leaves it out hides it at the next rebuild.
    doc.m_dRpmAxisMax = 4000.0;
    EXPECT_FALSE(crosshair.Replace(doc));
}

TEST_F(WaterfallCrosshair, ClicksOnTheLinesSwitchTrackingTheTrackedLineMovesAlone)
{
    ASSERT_TRUE(crosshair.Set(doc, 500.0, 3000.0, CCrosshair::kBoth));
    EXPECT_FALSE(crosshair.OnClick(CCrosshair::kHorizontalLine, false));
    EXPECT_EQ(crosshair.Tracking(), 1);
    EXPECT_TRUE(crosshair.Set(doc, 700.0, 2000.0, crosshair.Tracking()));
    EXPECT_EQ(crosshair.H(), 500.0) << "the vertical line stays";
    EXPECT_EQ(crosshair.V(), 2000.0);
    EXPECT_FALSE(crosshair.OnClick(CCrosshair::kHorizontalLine, false));
    EXPECT_EQ(crosshair.Tracking(), -1);

    EXPECT_FALSE(crosshair.OnClick(CCrosshair::kVerticalLine, false));
    EXPECT_EQ(crosshair.Tracking(), 0);
    EXPECT_TRUE(crosshair.Set(doc, 700.0, 4000.0, crosshair.Tracking()));
    EXPECT_EQ(crosshair.H(), 700.0);
    EXPECT_EQ(crosshair.V(), 2000.0) << "the horizontal line stays";
    EXPECT_FALSE(crosshair.OnClick(CCrosshair::kVerticalLine, false));
    EXPECT_EQ(crosshair.Tracking(), -1);

    // A plain click places the cross-hair, unless click mode is set.
    crosshair.SetTracking(0);
    EXPECT_FALSE(crosshair.OnClick(CCrosshair::kPlain, true));
    EXPECT_EQ(crosshair.Tracking(), 0);
    EXPECT_TRUE(crosshair.OnClick(CCrosshair::kPlain, false));
    EXPECT_EQ(crosshair.Tracking(), -1);
}

TEST(WaterfallChartAxes, AxisRangesAreTakenFromTheDataOnlyWhenBothAreUnset)
{
    CTlxWaterFallDoc doc;
    doc.m_dataSets.push_back(MakeSet(2, {12.5, 3199.21875}, {1000.0, 3000.0}, {}));
    doc.m_nCurrentDataIndex = 0;
    ResolveAxisRanges(doc);
    EXPECT_EQ(doc.m_dFreqAxisMin, 12.5);
    EXPECT_EQ(doc.m_dFreqAxisMax, 3199.21875);
    EXPECT_EQ(doc.m_dRpmAxisMax, 3000.0);
    doc.m_dFreqAxisMin = 100.0;
    doc.m_dFreqAxisMax = 1000.0;
    ResolveAxisRanges(doc);
    EXPECT_EQ(doc.m_dFreqAxisMin, 100.0) << "a stored range stays";
}
