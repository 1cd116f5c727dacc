// The view settings of the RPM-function windows kept in a property list,
// the averaging half width, and the bar's enabling rules.
#include "core/views/TLXDataCore.h"

#include "core/analysis/AnalysisProject.h"
#include "platform/NumberText.h"
#include "core/elements/ZuStdData.h"
#include "core/results/RPMOptions.h"
#include "core/results/ZuRpmFunc.h"

#include <QTextStream>
#include <algorithm>
#include <limits>
#include <gtest/gtest.h>

namespace {

// A core over a function under an optional owner.
class TestCore : public CTLXDataCore {
public:
    TestCore(CZuStdDataList* list, int bands, CMElement* data = nullptr) : CTLXDataCore(list, bands), m_data(data) {}
    CMElement* GetViewData() const override { return m_data; }
    QString GetSubsystemName() const override { return QString(); }
    void ApplySettings(int) override {}
    void CopyTable(QTextStream&) override {}

private:
    CMElement* m_data;
};

} // namespace

TEST(ViewSettings, FreshListReadsDefaultsAndCreatesNothing)
{
    CZuStdDataList list;
    TestCore core(&list, 21);
    EXPECT_EQ(core.GetAxisMode(), 0);
    EXPECT_EQ(core.GetRangeMode(), 0);
    EXPECT_EQ(core.GetMovingAverage(), 0);
    EXPECT_EQ(core.GetAverageRpm(), 500);
    EXPECT_EQ(core.GetBandLow(), 0);
    EXPECT_EQ(core.GetBandHigh(), 20);
    EXPECT_EQ(list.GetCount(), 0) << "reading adds no entry";
    core.SetAxisMode(7);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetLong(356), 1) << "any non-zero flag stores 1";
    EXPECT_FALSE(core.HasSetting(357));
}

TEST(ViewSettings, BandRangeIsStoredInOrder)
{
    CZuStdDataList list;
    TestCore core(&list, 10);
    core.SetBandRange(7, 3);
    EXPECT_EQ(list.GetLong(360), 3);
    EXPECT_EQ(list.GetLong(361), 7);
    int first = 0;
    int last = 0;
    core.GetBandPair(first, last);
    EXPECT_EQ(first, -1) << "the pair is off outside the overall RPM-axis mode";
    core.SetAxisMode(1);
    core.SetRangeMode(1);
    core.GetBandPair(first, last);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(last, 7);
}

TEST(ViewSettings, SettingsAreSharedThroughTheList)
{
    CZuStdDataList list;
    TestCore a(&list, 10);
    TestCore b(&list, 10);
    a.SetMovingAverage(1);
    a.SetAverageRpm(250);
    EXPECT_EQ(b.GetMovingAverage(), 1);
    EXPECT_EQ(b.GetAverageRpm(), 250);
    EXPECT_EQ(list.GetCount(), 2);
}

TEST(ViewSettings, HalfWidthRule)
{
    struct Case {
        int average;
        int rpm;
        double step;
        int rows;
    };
    // trunc(width / step) only with the average on and a positive step.
    const Case cases[] = {{1, 500, 100.0, 5}, {1, 550, 100.0, 5}, {1, -550, 100.0, -5}, {0, 500, 100.0, 0},
                          {1, 500, 0.0, 0},   {1, 0, 100.0, 0},   {1, 500, -50.0, 0},   {1, 250, 40.0, 6}};
    for (const Case& c : cases)
        EXPECT_EQ(AverageHalfWidth(c.average, c.rpm, c.step), c.rows) << c.average << " " << c.rpm << " " << c.step;
}

TEST(ViewSettings, ResolutionComesFromTheAnalysisProject)
{
    CAnalysisProject project(QStringLiteral("A"));
    project.GetRPMOptions().SetRpmStep(100.0F);
    CZuRpmFunc func(QStringLiteral("SPL"), 0, &project, 54);
    CZuStdDataList list;
    TestCore core(&list, 10, &func);
    EXPECT_EQ(core.GetOwnerProject(), &project);
    core.SetMovingAverage(1);
    core.SetAverageRpm(550);
    EXPECT_DOUBLE_EQ(core.GetRpmResolution(), 100.0);
    EXPECT_EQ(core.GetAverageHalfWidth(), 5) << "trunc(550 / 100)";
    // Without an owner project the resolution is 0 and so is the half width.
    CZuRpmFunc loose(QStringLiteral("SPL"), 0, nullptr, 54);
    TestCore orphan(&list, 10, &loose);
    orphan.SetAverageRpm(550);
    EXPECT_EQ(orphan.GetRpmResolution(), 0.0);
    EXPECT_EQ(orphan.GetAverageHalfWidth(), 0);
}

TEST(ViewSettings, LeadingIntReadsAnEditText)
{
    EXPECT_EQ(number_text::LeadingInt(QStringLiteral("250")), 250);
    EXPECT_EQ(number_text::LeadingInt(QStringLiteral("-40rpm")), -40);
    EXPECT_EQ(number_text::LeadingInt(QStringLiteral("+7")), 7);
    EXPECT_EQ(number_text::LeadingInt(QStringLiteral("abc")), 0);
    EXPECT_EQ(number_text::LeadingInt(QString()), 0);
}

TEST(DataBarRules, EnablingByModeAndKind)
{
    // Axis mode 0: range controls off, select pane shown.
    DataBarEnables e = ComputeDataBarEnables(0, 1, 0, 54, false);
    EXPECT_FALSE(e.rangeRadios);
    EXPECT_FALSE(e.bandLists);
    EXPECT_TRUE(e.showSelectPane);
    EXPECT_FALSE(e.averageEdit);
    EXPECT_TRUE(e.weighting);
    // RPM axis, overall range: band lists on, select pane hidden.
    e = ComputeDataBarEnables(1, 1, 1, 53, false);
    EXPECT_TRUE(e.rangeRadios);
    EXPECT_TRUE(e.bandLists);
    EXPECT_FALSE(e.showSelectPane);
    EXPECT_TRUE(e.averageEdit);
    EXPECT_FALSE(e.weighting) << "vibration level is never A-weighted";
    e = ComputeDataBarEnables(1, 0, 0, 64, false);
    EXPECT_TRUE(e.showSelectPane);
    EXPECT_FALSE(e.bandLists);
    EXPECT_FALSE(e.weighting) << "structural pressure-kind data";
    EXPECT_TRUE(ComputeDataBarEnables(1, 0, 0, 103, true).weighting);
    for (int kind : {54, 92, 96, 105})
        EXPECT_TRUE(ComputeDataBarEnables(0, 0, 0, kind, false).weighting) << kind;
}

// Orders over RPM hold no bands: in either axis mode and with either range
// stored, the band and overall choices are greyed and the select list
// (the RPM values over orders) stays; the average and weighting are offered.
TEST(DataBarRules, OrdersOfferNoBandRange)
{
    for (int axis : {0, 1}) {
        for (int range : {0, 1}) {
            const DataBarEnables e = ComputeDataBarEnables(axis, range, 1, 92, true, true);
            EXPECT_FALSE(e.rangeRadios) << axis << range;
            EXPECT_FALSE(e.bandLists) << axis << range;
            EXPECT_TRUE(e.showSelectPane) << axis << range;
            EXPECT_TRUE(e.averageEdit) << axis << range;
            EXPECT_TRUE(e.weighting) << axis << range;
        }
    }
}

namespace {

// A core over a function of that many rows at that RPM resolution.
class RowsCore : public TestCore {
public:
    RowsCore(CZuStdDataList* list, int rows, double resolution)
        : TestCore(list, 10), m_rows(rows), m_resolution(resolution)
    {
    }
    double GetRpmResolution() const override { return m_resolution; }
    int GetAverageRowCount() const override { return m_rows; }

private:
    int m_rows;
    double m_resolution;
};

} // namespace

// The widest averaging width whose half width trunc(width / step) leaves a
// row with a full window, 2 x half + 1 rows: half at most (rows - 1) / 2,
// so the width lies below ((rows - 1) / 2 + 1) x step. Without rows or a
// positive step the half width is 0 whatever the width: no limit.
TEST(ViewSettings, TheWidestAverageLeavesARowWithAFullWindow)
{
    struct Case {
        int rows;
        double step;
        int highest;
    };
    constexpr int kNone = std::numeric_limits<int>::max();
    const Case cases[] = {
        {101, 50.0, 2549}, // half 50: below 51 x 50
        {100, 50.0, 2499}, // half 49
        {3, 50.0, 99},     // half 1
        {2, 50.0, 49},     // half 0: no average, the plain values
        {1, 50.0, 49},
        {101, 33.3, 1698}, // below 51 x 33.3 = 1698.3
        {101, 0.5, 25},    // below 51 x 0.5 = 25.5
        {0, 50.0, kNone},
        {101, 0.0, kNone},
        {101, -50.0, kNone},
    };
    CZuStdDataList list;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows by " << c.step);
        RowsCore core(&list, c.rows, c.step);
        EXPECT_EQ(core.GetHighestAverageRpm(), c.highest);
        if (c.highest != kNone) {
            EXPECT_LE(2 * AverageHalfWidth(1, c.highest, c.step) + 1, std::max(c.rows, 1));
            EXPECT_GT(2 * AverageHalfWidth(1, c.highest + 1, c.step) + 1, std::max(c.rows, 1));
        }
    }
}
