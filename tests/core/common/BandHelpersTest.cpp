// Band lookup by frequency and order, and bands built around an order.
#include "FakeProviders.h"
#include "core/bands/OctaveManager.h"
#include "core/common/BandHelpers.h"

#include <gtest/gtest.h>

namespace {

TEST(BandLookupTest, FindBandIndex)
{
    // Third-octave bands 100 .. 1000 Hz; the 100 Hz band starts at 89.13 Hz,
    // the 160 Hz band at 141.25 Hz.
    const COctaveManager bands(BandType::kThirdOctave, 100.0, 1000.0);
    const int last = bands.GetFreqCount() - 1;
    struct Case {
        double f;
        int index;
    };
    const Case cases[] = {
        {10.0, 0},    // below the first lower edge still gives the first band
        {100.0, 0},   {105.0, 0}, {112.0, 0}, {113.0, 1}, {141.0, 1}, {142.0, 2},
        {1000.0, last}, {5000.0, last},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.f);
        EXPECT_EQ(FindBandIndex(c.f, &bands), c.index);
    }
    // A gap between two bands.
    COctaveManagerEx gappy(BandType::kUserDefined);
    gappy.AddFreqInfo(100.0, 90.0, 110.0, 3);
    gappy.AddFreqInfo(200.0, 180.0, 220.0, 3);
    EXPECT_EQ(FindBandIndex(150.0, &gappy), -1);
    EXPECT_EQ(FindBandIndex(185.0, &gappy), 1);
    const COctaveManagerEx empty(BandType::kUserDefined);
    EXPECT_EQ(FindBandIndex(1.0, &empty), -1);
}

TEST(BandLookupTest, FindBandCentreFreq)
{
    const COctaveManager bands(BandType::kThirdOctave, 100.0, 1000.0);
    EXPECT_EQ(FindBandCentreFreq(150.0, &bands), 160.0);
    EXPECT_EQ(FindBandCentreFreq(89.2, &bands), 100.0);
    EXPECT_EQ(FindBandCentreFreq(89.0, &bands), -1.0); // below the first lower edge
    EXPECT_EQ(FindBandCentreFreq(1200.0, &bands), -1.0);
}

TEST(BandLookupTest, WithoutABandSetTheProjectsIsUsed)
{
    EXPECT_EQ(FindBandIndex(150.0), -1); // no project
    EXPECT_EQ(FindBandCentreFreq(150.0), -1.0);
    const COctaveManager bands(BandType::kOctave, 63.0, 8000.0);
    CFakeProject project;
    project.bands = &bands;
    EXPECT_EQ(FindBandIndex(150.0), 1); // 125 Hz octave: 88.4 .. 176.8 Hz
    EXPECT_EQ(FindBandCentreFreq(150.0), 125.0);
}

TEST(BandLookupTest, OrderBands)
{
    EXPECT_DOUBLE_EQ(OrderFrequency(3000.0, 2.0, 1.5), 150.0);
    const COctaveManager bands(BandType::kThirdOctave, 100.0, 1000.0);
    // 4257 RPM x order 2 / 60 = 141.9 Hz: in the 160 Hz band (from 141.25 Hz),
    // but 141 Hz after truncation is in the 125 Hz band.
    EXPECT_EQ(FindOrderBandIndex(4257.0, 2.0, 1.0, &bands), 2);
    EXPECT_EQ(FindOrderBandIndexInt(4257.0, 2.0, 1.0, &bands), 1);
}

TEST(OrderBandsTest, EdgeTables)
{
    const std::vector<double>& third = OrderBandEdges(0);
    const std::vector<double>& twelfth = OrderBandEdges(3);
    ASSERT_EQ(third.size(), 44u);
    ASSERT_EQ(twelfth.size(), 85u);
    EXPECT_EQ(third.front(), 1.12);
    EXPECT_EQ(third.back(), 22390.0);
    EXPECT_EQ(twelfth.front(), 90.98);
    EXPECT_EQ(twelfth[42], 1029.0);
    EXPECT_EQ(twelfth.back(), 11650.0);
    // Twelfth-octave steps: each edge is 2^(1/12) above the one before, to
    // the four digits the table is given with.
    for (size_t k = 1; k < twelfth.size(); ++k)
        EXPECT_NEAR(twelfth[k] / twelfth[k - 1], std::pow(2.0, 1.0 / 12.0), 0.003) << k;
    for (size_t k = 1; k < third.size(); ++k)
        EXPECT_NEAR(third[k] / third[k - 1], std::pow(2.0, 1.0 / 3.0), 0.03) << k;
    EXPECT_TRUE(OrderBandEdges(2).empty());
}

TEST(OrderBandsTest, BuildOrderBands)
{
    struct Case {
        const char* what;
        int type;
        double width, rpm, order, gear;
        double centre, lower, upper;
        int domain;
    };
    const Case cases[] = {
        // 3000 x 2 x 10 / 60 = 1000 Hz in [891, 1122): half width 115.5.
        {"third-octave table", 0, 50.0, 3000.0, 2.0, 10.0, 1000.0, 884.5, 1115.5, 0},
        // 1000 Hz in [971.5, 1029): half width 28.75.
        {"twelfth-octave table", 3, 50.0, 3000.0, 2.0, 10.0, 1000.0, 971.25, 1028.75, 3},
        // 1500 x 2 / 60 = 50 Hz is below the twelfth-octave table.
        {"outside the table", 3, 50.0, 1500.0, 2.0, 1.0, 50.0, 50.0, 50.0, 3},
        {"at the upper end of the table", 0, 50.0, 22390.0, 60.0, 1.0, 22390.0, 22390.0, 22390.0, 0},
        {"constant width", 2, 50.0, 3000.0, 2.0, 1.0, 100.0, 75.0, 125.0, 2},
        {"no type", -1, 20.0, 3000.0, 2.0, 1.0, 100.0, 90.0, 110.0, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFreqInfoList list;
        list.Add(CFreqInfo(1.0, 0.0, 2.0, 0)); // emptied first
        BuildOrderBands(list, c.type, c.width, c.order, std::vector<double>{c.rpm}, c.gear);
        ASSERT_EQ(list.GetCount(), 1);
        EXPECT_NEAR(list[0].GetFreq(), c.centre, 1e-9);
        EXPECT_NEAR(list[0].GetLowerFreq(), c.lower, 1e-9);
        EXPECT_NEAR(list[0].GetUpperFreq(), c.upper, 1e-9);
        EXPECT_EQ(list[0].GetDomainType(), c.domain);
    }
}

TEST(OrderBandsTest, OneBandPerRpmPointInOrderAndTheOtherArgumentOrder)
{
    const std::vector<double> rpm = {3000.0, 1200.0, 6000.0};
    CFreqInfoList a, b;
    BuildOrderBands(a, 2, 50.0, 2.0, rpm, 1.0);
    BuildOrderBandList(b, 2, 50.0, 2.0, 1.0, rpm);
    ASSERT_EQ(a.GetCount(), 3);
    EXPECT_EQ(a[0].GetFreq(), 100.0);
    EXPECT_EQ(a[1].GetFreq(), 40.0);
    EXPECT_EQ(a[2].GetFreq(), 200.0);
    EXPECT_EQ(a[1].GetBandWidth(), 50.0);
    EXPECT_EQ(a, b);
    BuildOrderBands(a, 0, 0.0, 2.0, std::vector<double>{}, 1.0);
    EXPECT_TRUE(a.IsEmpty());
}

} // namespace
