// Spectrum lines in bands, bands in bands and lines around engine orders,
// against the examples worked out by hand and a literal line-by-line walk.
#include "core/bands/OctaveManager.h"
#include "core/measurement/BandMapping.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace {

// Builds a user-defined band set from pairs of lower and upper edge. The centre is the arithmetic
// mean, so {10, 20} gets centre 15, and each inner vector must hold two values because the indexes
// are not checked.
COctaveManagerEx Bands(const std::vector<std::vector<double>>& edges)
{
    COctaveManagerEx bands(BandType::kUserDefined);
    for (const auto& e : edges)
        bands.AddFreqInfo((e[0] + e[1]) / 2.0, e[0], e[1], BandType::kUserDefined);
    return bands;
}

// The lines j = 0 .. count-1 at f = j x spacing with lower <= f < upper.
tagBandInfo WalkLines(double lower, double upper, double spacing, int count)
{
    // Only firstLine is set here; the count is incremented from whatever tagBandInfo starts with,
    // so the walk relies on that being zero.
    tagBandInfo info;
    info.firstLine = -1;
    for (int j = 0; j < count; ++j) {
        // The frequency is a product for each line and not a running sum, so rounding errors do
        // not pile up along the spectrum.
        const double f = j * spacing;
        if (lower <= f && f < upper) {
            if (info.firstLine == -1)
                info.firstLine = j;
            ++info.lineCount;
        }
    }
    return info;
}

// Runs a whole Build for a single band and returns its record by value, because the list it is
// read from is reached through the local manager.
tagBandInfo BuildOne(double lower, double upper, double spacing, int count)
{
    const COctaveManagerEx bands = Bands({{lower, upper}});
    CBandInfoManager manager;
    manager.SetOctaveManager(&bands);
    manager.SetLineSpacing(spacing);
    manager.SetLineCount(count);
    // The EXPECT forms are needed here: the ASSERT forms return without a value and do not compile
    // in a function that returns one.
    EXPECT_EQ(manager.Build(), TRUE);
    EXPECT_EQ(manager.GetBandInfoList()->GetSize(), 1);
    return manager.GetBandInfoList()->GetAt(0);
}

} // namespace

// ---------------------------------------------------------------------------
// Lines in bands.

TEST(BandInfoManager, LinesInsideABand)
{
    struct Case {
        const char* what;
        double lower, upper, spacing;
        int count, first, lines;
    };
    // With a spacing of 1 Hz and ten lines, the lines lie at 0 to 9 Hz. The band 2.5 to 5
    // therefore holds 3 and 4, and the band 7.5 to 30 stops at 9 and holds 8 and 9. A band without
    // lines has first line -1 and count 0.
    const Case cases[] = {
        {"lines 3 and 4; line 5 is on the upper edge", 2.5, 5.0, 1.0, 10, 3, 2},
        {"the DC line alone", 0.0, 1.0, 1.0, 10, 0, 1},
        {"a band between two lines", 3.2, 3.8, 1.0, 10, -1, 0},
        {"a band above the last line", 20.0, 30.0, 1.0, 10, -1, 0},
        {"a band reaching past the last line", 7.5, 30.0, 1.0, 10, 8, 2},
        {"a lower edge on a line", 3.0, 4.5, 1.0, 10, 3, 2},
        {"edges in the wrong order", 5.0, 2.5, 1.0, 10, -1, 0},
    };
    for (const Case& c : cases) {
        const tagBandInfo info = BuildOne(c.lower, c.upper, c.spacing, c.count);
        EXPECT_EQ(info.firstLine, c.first) << c.what;
        EXPECT_EQ(info.lineCount, c.lines) << c.what;
        // Bands computes the centre with this same expression, so exact equality holds. It is
        // expected for bands without lines too.
        EXPECT_EQ(info.centre, (c.lower + c.upper) / 2.0) << c.what;
    }
}

TEST(BandInfoManager, AgreesWithALineByLineWalk)
{
    // Third-octave bands over FFT lines, and edges on exact multiples of
    // spacings that are not binary fractions (0.3 is below 3 x 0.1).
    const COctaveManager third(BandType::kThirdOctave, 2.0, 16000.0);
    ASSERT_GT(third.GetFreqCount(), 30);
    // The fixed seed makes the random edges repeat from run to run, so a failing band can be found
    // again by its index and spacing.
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> dist(0.0, 1.0);
    for (const double spacing : {6.25, 0.1, 1.5625, 12.5, 0.7, 3.0}) {
        for (const int count : {1, 7, 4096}) {
            // Each combination starts from a fresh copy of the third-octave set, so the random
            // bands added below do not pile up over the loops.
            COctaveManagerEx bands(third);
            for (int i = 0; i < 30; ++i) {
                const double lower = spacing * static_cast<int>(dist(gen) * count);
                bands.AddFreqInfo(lower, lower, lower + spacing * static_cast<int>(dist(gen) * 20),
                                  BandType::kUserDefined);
                // These edges lie anywhere between the lines, and the upper one may run past the
                // last line.
                const double x = dist(gen) * spacing * count;
                bands.AddFreqInfo(x, x, x + dist(gen) * spacing * 10, BandType::kUserDefined);
            }
            CBandInfoManager manager;
            manager.SetOctaveManager(&bands);
            manager.SetLineSpacing(spacing);
            manager.SetLineCount(count);
            ASSERT_EQ(manager.Build(), TRUE);
            const CBandInfoList& list = *manager.GetBandInfoList();
            ASSERT_EQ(list.GetSize(), bands.GetFreqCount());
            for (int i = 0; i < bands.GetFreqCount(); ++i) {
                const tagBandInfo expected = WalkLines(bands.GetLowerFreq(i), bands.GetUpperFreq(i), spacing, count);
                EXPECT_EQ(list[i].firstLine, expected.firstLine) << "band " << i << " spacing " << spacing;
                EXPECT_EQ(list[i].lineCount, expected.lineCount) << "band " << i << " spacing " << spacing;
                EXPECT_EQ(list[i].centre, bands.GetFreq(i));
            }
        }
    }
}

TEST(BandInfoManager, BuildNeedsSpacingLinesAndBands)
{
    const COctaveManagerEx bands = Bands({{1.0, 2.0}});
    struct Case {
        const COctaveManager* bands;
        double spacing;
        int count;
    };
    // Every case spoils one input and leaves the others valid: a zero or negative spacing, no
    // lines, or no band set.
    const Case cases[] = {{&bands, 0.0, 10}, {&bands, -1.0, 10}, {&bands, 1.0, 0}, {nullptr, 1.0, 10}};
    for (const Case& c : cases) {
        CBandInfoManager manager;
        manager.SetOctaveManager(&bands);
        manager.SetLineSpacing(1.0);
        manager.SetLineCount(10);
        // The good Build fills the list first. Without it, the checks for an empty list below
        // would also pass if a failed Build left old bands in place.
        ASSERT_EQ(manager.Build(), TRUE);
        manager.SetOctaveManager(c.bands);
        manager.SetLineSpacing(c.spacing);
        manager.SetLineCount(c.count);
        EXPECT_EQ(manager.Build(), FALSE);
        EXPECT_TRUE(manager.GetBandInfoList()->IsEmpty());
        // 1.5 Hz lies inside the only band, so -1 here shows that the failed Build left nothing to
        // search.
        EXPECT_EQ(manager.FindBandIndex(1.5), -1);
    }
}

TEST(BandInfoManager, FindsTheBandOfAFrequency)
{
    const COctaveManagerEx bands = Bands({{10.0, 20.0}, {20.0, 30.0}, {40.0, 50.0}});
    CBandInfoManager manager;
    manager.SetOctaveManager(&bands);
    manager.SetLineSpacing(1.0);
    manager.SetLineCount(100);
    EXPECT_EQ(manager.FindBandIndex(15.0), -1); // Build has not run
    ASSERT_EQ(manager.Build(), TRUE);
    EXPECT_EQ(manager.FindBandIndex(10.0), 0);
    // 20 Hz is the upper edge of band 0 and the lower edge of band 1. Bands include their lower
    // edge and exclude their upper one, so band 1 is found, and 50 Hz below belongs to no band.
    EXPECT_EQ(manager.FindBandIndex(20.0), 1);
    EXPECT_EQ(manager.FindBandIndex(29.999), 1);
    EXPECT_EQ(manager.FindBandIndex(35.0), -1); // a gap
    EXPECT_EQ(manager.FindBandIndex(50.0), -1);
    EXPECT_EQ(manager.GetBandInfoList()->FindCentre(45.0), 2);
    // The centre is matched exactly: an offset of 1e-7 Hz is already a miss.
    EXPECT_EQ(manager.GetBandInfoList()->FindCentre(45.0000001), -1);
}

// ---------------------------------------------------------------------------
// Bands in bands.

TEST(OctFreqIndexMap, MapsCentresStrictlyInsideTargetBands)
{
    const COctaveManagerEx target = Bands({{10.0, 20.0}, {20.0, 30.0}, {30.0, 40.0}});
    struct Case {
        const char* what;
        std::vector<double> centres;
        std::vector<int> expected;
    };
    // A centre inside no target band takes the result of the band before it. Band 0 has none
    // before it and takes band 1's: in {5, 32, 18}, 32 maps to target 2, so 5 gets 2 as well. In
    // {5, 6, 18} band 1 finds only -1 to its left, and so both stay at -1.
    const Case cases[] = {
        {"plain matches", {15.0, 25.0, 35.0}, {0, 1, 2}},
        {"a centre on an edge takes its left neighbour's band", {15.0, 20.0, 35.0}, {0, 0, 2}},
        {"a run of unmatched bands takes the last match", {25.0, 45.0, 50.0, 12.0}, {1, 1, 1, 0}},
        {"band 0 unmatched takes band 1's match", {5.0, 32.0, 18.0}, {2, 2, 0}},
        {"bands 0 and 1 unmatched stay unmatched", {5.0, 6.0, 18.0}, {-1, -1, 0}},
        {"one unmatched band", {50.0}, {-1}},
        {"no bands", {}, {}},
    };
    for (const Case& c : cases) {
        COctaveManagerEx source(BandType::kUserDefined);
        for (const double centre : c.centres)
            source.AddFreqInfo(centre, centre - 1.0, centre + 1.0, BandType::kUserDefined);
        COctFreqIndexMap map(&source, &target);
        ASSERT_EQ(map.Build(), TRUE) << c.what;
        EXPECT_EQ(map.GetIndexArray()->Vector(), c.expected) << c.what;
    }
}

TEST(OctFreqIndexMap, NeedsBothBandSets)
{
    const COctaveManagerEx bands = Bands({{10.0, 20.0}});
    COctFreqIndexMap none;
    EXPECT_EQ(none.Build(), FALSE);
    COctFreqIndexMap noTarget(&bands, nullptr);
    EXPECT_EQ(noTarget.Build(), FALSE);
    COctFreqIndexMap noSource(nullptr, &bands);
    EXPECT_EQ(noSource.Build(), FALSE);
    EXPECT_TRUE(noSource.GetIndexArray()->IsEmpty());
    // Creation by runtime class yields a plain CObject pointer that the caller owns, hence the
    // unique_ptr.
    const std::unique_ptr<CObject> made(RUNTIME_CLASS(COctFreqIndexMap)->CreateObject());
    EXPECT_TRUE(made != nullptr);
}

// ---------------------------------------------------------------------------
// Lines around an engine order.

TEST(OTBandMgr, FindsTheLinesAroundAnOrder)
{
    struct Case {
        const char* what;
        double spacing;
        int lines;
        double order;
        float factor;
        double rpm, width;
        // The expected return value, the factor k by which the width was multiplied. The band is
        // fo plus and minus k x width / 2, with fo = order x factor x RPM / 60. For fo = 104 and
        // width 1, k = 7 spans 100.5 to 107.5 and misses the line at 100 Hz, while k = 8 reaches
        // it. A search without success gives 100 and a count of 0.
        double k;
        int first, count;
    };
    const Case cases[] = {
        // fo = 100 Hz, band 75 .. 125 Hz: lines 10 .. 15 at 78.125 .. 117.1875 Hz.
        {"order 2 at 3000 RPM", 7.8125, 1024, 2.0, 1.0f, 3000.0, 50.0, 1.0, 10, 6},
        // fo = 200 Hz, band 175 .. 225 Hz: lines 23 .. 28.
        {"gear factor 2", 7.8125, 1024, 2.0, 2.0f, 3000.0, 50.0, 1.0, 23, 6},
        // fo = 104 Hz, width 1 Hz, lines every 10 Hz: k = 8 (100 .. 108) holds line 10.
        {"the band widens until it holds a line", 10.0, 100, 2.0, 1.0f, 3120.0, 1.0, 8.0, 10, 1},
        // fo = 0: -25 .. 25 Hz from line 0: lines 0 .. 3.
        {"order 0 starts at line 0", 7.8125, 1024, 0.0, 1.0f, 3000.0, 50.0, 1.0, 0, 4},
        // fo = 200 Hz over lines up to 90 Hz: k = 99 starts at 150.5 Hz, line 16.
        {"no line near enough", 10.0, 10, 4.0, 1.0f, 3000.0, 1.0, 100.0, 16, 0},
    };
    for (const Case& c : cases) {
        COTBandMgr manager;
        manager.SetLineSpacing(c.spacing);
        manager.SetLineCount(c.lines);
        // -7 is no result the cases expect, so an output that was never written shows up.
        int first = -7, count = -7;
        EXPECT_EQ(manager.FindOrderLines(c.order, c.factor, c.rpm, c.width, &first, &count), c.k) << c.what;
        EXPECT_EQ(first, c.first) << c.what;
        EXPECT_EQ(count, c.count) << c.what;
    }
}

TEST(OTBandMgr, InvalidArgumentsGiveZeroAndLeaveTheOutputs)
{
    struct Case {
        const char* what;
        double spacing;
        int lines;
        double order, rpm, width;
    };
    const Case cases[] = {
        {"no spacing", 0.0, 1024, 2.0, 3000.0, 50.0}, {"no lines", 7.8125, 0, 2.0, 3000.0, 50.0},
        {"negative order", 7.8125, 1024, -1.0, 3000.0, 50.0}, {"no RPM", 7.8125, 1024, 2.0, 0.0, 50.0},
        {"no width", 7.8125, 1024, 2.0, 3000.0, 0.0},
    };
    for (const Case& c : cases) {
        COTBandMgr manager;
        manager.SetLineSpacing(c.spacing);
        manager.SetLineCount(c.lines);
        int first = -7, count = -7;
        EXPECT_EQ(manager.FindOrderLines(c.order, 1.0f, c.rpm, c.width, &first, &count), 0.0) << c.what;
        EXPECT_EQ(first, -7) << c.what;
        EXPECT_EQ(count, -7) << c.what;
    }
    // Spacing, line count and arguments are all valid from here on, so the 0.0 can only come from
    // the null output pointer.
    COTBandMgr manager;
    manager.SetLineSpacing(7.8125);
    manager.SetLineCount(1024);
    int value = 0;
    EXPECT_EQ(manager.FindOrderLines(2.0, 1.0f, 3000.0, 50.0, nullptr, &value), 0.0);
    EXPECT_EQ(manager.FindOrderLines(2.0, 1.0f, 3000.0, 50.0, &value, nullptr), 0.0);
}
