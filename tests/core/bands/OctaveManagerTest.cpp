// Band sets: standard series against the IEC 61260-1 formula and the ISO 266
// nominal list, band lookup at the edges, explicit lists and their archive form.
#include "core/bands/OctaveManager.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using testing_support::Bytes;
using testing_support::Load;
using testing_support::Store;

namespace {

// ISO 266 preferred frequencies (R10), 1 Hz to 40 kHz.
const std::vector<double> kIso266 = {
    1, 1.25, 1.6, 2, 2.5, 3.15, 4, 5, 6.3, 8,
    10, 12.5, 16, 20, 25, 31.5, 40, 50, 63, 80,
    100, 125, 160, 200, 250, 315, 400, 500, 630, 800,
    1000, 1250, 1600, 2000, 2500, 3150, 4000, 5000, 6300, 8000,
    10000, 12500, 16000, 20000, 25000, 31500, 40000};

// Exact base-ten band edges: band n of a series with b bands per octave has
// its centre at 10^(3 + 0.3 n / b) Hz, its edges a factor 10^(0.15 / b) away.
double IecEdge(int n, int b, int side)
{
    // Side -1 gives the lower edge, +1 the upper edge and 0 the centre. Band 0 with b = 3 has its
    // lower edge at 10^(3 - 0.05) = 891.25 Hz. The product 0.3 * n is formed first, so n / b is
    // never an integer division.
    return std::pow(10.0, 3.0 + 0.3 * n / b + side * 0.15 / b);
}

TEST(OctaveManagerTest, ThirdOctaveSeriesHasNominalCentresAndIecEdges)
{
    COctaveManager bands(BandType::kThirdOctave, 1.0, 40000.0);
    // The loop indexes the nominal list by band number, so a different count has to end the test
    // here.
    ASSERT_EQ(bands.GetFreqCount(), static_cast<int>(kIso266.size()));
    EXPECT_EQ(bands.GetDomainType(), 0);
    for (int i = 0; i < bands.GetFreqCount(); ++i) {
        const int n = i - 30; // 1000 Hz is the 31st entry
        SCOPED_TRACE(kIso266[static_cast<size_t>(i)]);
        // The centre is the rounded nominal value, whereas the edges lie around the exact one. The
        // last band is listed as 40000 Hz, but with n = 16 its exact centre is 10^4.6, about 39811
        // Hz.
        EXPECT_DOUBLE_EQ(bands.GetFreq(i), kIso266[static_cast<size_t>(i)]);
        // The tolerance is relative because the edges run from about 0.89 Hz to about 44.7 kHz;
        // one absolute limit would be too loose at one end or too tight at the other.
        EXPECT_NEAR(bands.GetLowerFreq(i), IecEdge(n, 3, -1), 1e-9 * IecEdge(n, 3, -1));
        EXPECT_NEAR(bands.GetUpperFreq(i), IecEdge(n, 3, +1), 1e-9 * IecEdge(n, 3, +1));
        EXPECT_NEAR(bands.GetBandWidth(i), IecEdge(n, 3, 1) - IecEdge(n, 3, -1), 1e-9 * IecEdge(n, 3, 1));
        EXPECT_EQ(bands.GetFreqInfo(i)->GetDomainType(), 0);
    }
    // Neighbouring bands share their edge exactly (no gap for GetIndex).
    for (int i = 1; i < bands.GetFreqCount(); ++i)
        EXPECT_EQ(bands.GetLowerFreq(i), bands.GetUpperFreq(i - 1));
}

// With one band per octave the edges lie a factor 10^0.15 from the exact centre, so the 1000 Hz
// band runs from about 707.9 to 1412.5 Hz.
TEST(OctaveManagerTest, OctaveSeriesHasNominalCentresAndIecEdges)
{
    const std::vector<double> nominal = {16, 31.5, 63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
    COctaveManager bands(BandType::kOctave, 16.0, 16000.0);
    ASSERT_EQ(bands.GetFreqCount(), static_cast<int>(nominal.size()));
    EXPECT_EQ(bands.GetDomainType(), BandType::kOctave);
    for (int i = 0; i < bands.GetFreqCount(); ++i) {
        // 1000 Hz is entry 6. Entry 0 gives n = -6 and an exact centre of 10^1.2, about 15.85 Hz,
        // which is listed as 16.
        const int n = i - 6;
        EXPECT_DOUBLE_EQ(bands.GetFreq(i), nominal[static_cast<size_t>(i)]);
        EXPECT_NEAR(bands.GetLowerFreq(i), IecEdge(n, 1, -1), 1e-9 * IecEdge(n, 1, -1));
        EXPECT_NEAR(bands.GetUpperFreq(i), IecEdge(n, 1, +1), 1e-9 * IecEdge(n, 1, +1));
    }
}

// Both ends of the range are included when their nominal centres match, and ends between two
// centres take in only the centres that lie inside.
TEST(OctaveManagerTest, RangeIsMatchedAgainstNominalCentres)
{
    struct Case {
        double lowest, highest;
        int count;
        double first, last;
    };
    // The range 90 to 5120 therefore gives the same 18 bands as 100 to 5000. The value 3.15f
    // widens to a double slightly above 3.15, so an exact comparison would lose the first band and
    // count 10 instead of 11.
    const Case cases[] = {
        {2.0, 16000.0, 40, 2.0, 16000.0},
        {100.0, 5000.0, 18, 100.0, 5000.0},
        {100.0, 10000.0, 21, 100.0, 10000.0},
        {90.0, 5120.0, 18, 100.0, 5000.0}, // no nominal centre at the ends
        {3.15f, 31.5f, 11, 3.15, 31.5},    // single-precision ends
        {1000.0, 1000.0, 1, 1000.0, 1000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lowest);
        COctaveManager bands(BandType::kThirdOctave, c.lowest, c.highest);
        // Guards the access to the last band below, whose index comes from the expected count.
        ASSERT_EQ(bands.GetFreqCount(), c.count);
        EXPECT_DOUBLE_EQ(bands.GetFreq(0), c.first);
        EXPECT_DOUBLE_EQ(bands.GetFreq(c.count - 1), c.last);
    }
    // A range with its ends reversed is not swapped; it gives an empty set.
    EXPECT_EQ(COctaveManager(BandType::kThirdOctave, 5000.0, 100.0).GetFreqCount(), 0);
}

// Only the octave and third-octave types generate a series here. A user-defined set ignores the
// limits and starts empty, to be filled band by band.
TEST(OctaveManagerTest, OtherBandTypesGiveAnEmptySetOfThatType)
{
    EXPECT_EQ(COctaveManager(BandType::kUserDefined, 2.0, 16000.0).GetFreqCount(), 0);
    EXPECT_EQ(COctaveManager(BandType::kUserDefined, 2.0, 16000.0).GetDomainType(), 3);
    COctaveManager none(-1, 0.0, 0.0);
    EXPECT_EQ(none.GetFreqCount(), 0);
    // The type -1 reads back as 255, the value -1 takes in an unsigned byte, so code that looks
    // for "no type" must not compare this result with -1.
    EXPECT_EQ(none.GetDomainType(), 255);
    // With no bands, every frequency lies outside the set and the lookup gives -1.
    EXPECT_EQ(none.GetIndex(1000.0), -1);
}

// Labels come from the nominal centres without trailing zeros or exponents: "31.5" but "1000", not
// "1000.0" or "1e+03".
TEST(OctaveManagerTest, LabelsAreNominalValues)
{
    COctaveManager bands(BandType::kThirdOctave, 1.0, 20000.0);
    const QStringList expected = {"1", "1.25", "1.6", "2", "2.5", "3.15", "4", "5", "6.3", "8",
                                  "10", "12.5", "16", "20", "25", "31.5", "40", "50", "63", "80",
                                  "100", "125", "160", "200", "250", "315", "400", "500", "630", "800",
                                  "1000", "1250", "1600", "2000", "2500", "3150", "4000", "5000", "6300",
                                  "8000", "10000", "12500", "16000", "20000"};
    ASSERT_EQ(bands.GetFreqCount(), expected.size());
    for (int i = 0; i < bands.GetFreqCount(); ++i)
        EXPECT_EQ(bands.GetFreqAsString(i), expected[i]);
    // Indexes just before the first and just after the last band give an empty text.
    EXPECT_EQ(bands.GetFreqAsString(-1), QString());
    EXPECT_EQ(bands.GetFreqAsString(bands.GetFreqCount()), QString());
}

// Bands are half-open intervals, lower edge included and upper edge excluded, so that a frequency
// on a shared edge belongs to exactly one band.
TEST(OctaveManagerTest, GetIndexAtBandEdges)
{
    COctaveManager bands(BandType::kThirdOctave, 100.0, 1000.0);
    const int last = bands.GetFreqCount() - 1;
    // The lower edge belongs to the band, the upper edge to the next one.
    for (int i = 0; i <= last; ++i) {
        EXPECT_EQ(bands.GetIndex(bands.GetLowerFreq(i)), i);
        EXPECT_EQ(bands.GetIndex(bands.GetFreq(i)), i);
        // nextafter gives the largest double below the upper edge, the last value that may still
        // fall into this band.
        EXPECT_EQ(bands.GetIndex(std::nextafter(bands.GetUpperFreq(i), 0.0)), i);
    }
    // The last band is left out because no band follows it; its upper edge is checked separately
    // below.
    for (int i = 0; i < last; ++i)
        EXPECT_EQ(bands.GetIndex(bands.GetUpperFreq(i)), i + 1);
    // One step below the first band is outside the set, and so is the upper edge of the last band,
    // since that edge is excluded.
    EXPECT_EQ(bands.GetIndex(std::nextafter(bands.GetLowerFreq(0), 0.0)), -1);
    EXPECT_EQ(bands.GetIndex(bands.GetUpperFreq(last)), -1);
    // 1000 Hz band: 891.25 .. 1122.02 Hz.
    EXPECT_EQ(bands.GetIndex(891.0), last - 1);
    EXPECT_EQ(bands.GetIndex(892.0), last);
    EXPECT_EQ(bands.GetIndex(1122.0), last);
    EXPECT_EQ(bands.GetIndex(1123.0), -1);
}

TEST(OctaveManagerTest, OutOfRangeQueriesGiveNeutralValues)
{
    COctaveManager bands(BandType::kThirdOctave, 100.0, 200.0);
    EXPECT_EQ(bands.GetFreq(-1), 0.0);
    EXPECT_EQ(bands.GetLowerFreq(99), 0.0);
    // 100 to 200 Hz holds four bands (100, 125, 160 and 200), so index 4 is the first one past the
    // end.
    EXPECT_EQ(bands.GetFreqInfo(4), nullptr);
}

// Builds the explicit list shared by several tests. The first two bands touch at 96.39, the third
// leaves a gap from 102.1 to 112.2, and it carries band type 0 inside a set of type 3, so a band's
// own type can be told from that of the set.
COctaveManagerEx MakeUserBands()
{
    COctaveManagerEx bands(BandType::kUserDefined);
    bands.AddFreqInfo(93.64, 90.98, 96.39, 3);
    bands.AddFreqInfo(99.21, 96.39, 102.1, 3);
    bands.AddFreqInfo(125.0, 112.2, 141.3, 0);
    return bands;
}

TEST(OctaveManagerExTest, ExplicitListOperations)
{
    COctaveManagerEx bands = MakeUserBands();
    EXPECT_EQ(bands.GetDomainType(), 3);
    ASSERT_EQ(bands.GetFreqCount(), 3);
    EXPECT_EQ(bands.GetFreqAsString(0), "93.64");
    // 96.39 is the upper edge of band 0 and the lower edge of band 1; the half-open rule puts it
    // in band 1 for explicit lists too.
    EXPECT_EQ(bands.GetIndex(96.39), 1);
    EXPECT_EQ(bands.GetIndex(105.0), -1); // gap between 102.1 and 112.2
    // The list is searched by centre, not by the band that contains the value: 126.0 lies inside
    // the third band, yet the next line finds nothing.
    EXPECT_EQ(bands.GetFreqInfoList().FindIndex(125.0), 2);
    EXPECT_EQ(bands.GetFreqInfoList().Find(126.0), nullptr);
    EXPECT_EQ(bands.GetFreqInfoList().Find(99.21)->GetDomainType(), 3);
    EXPECT_TRUE(bands.RemoveFreqInfo(1));
    // After the removal only indexes 0 and 1 are left, so 2, valid a moment ago, is refused with
    // FALSE and changes nothing.
    EXPECT_FALSE(bands.RemoveFreqInfo(2));
    EXPECT_FALSE(bands.RemoveFreqInfo(-1));
    EXPECT_EQ(bands.GetFreqCount(), 2);
    // Later bands move up: 125 Hz was at index 2 and is now at index 1.
    EXPECT_DOUBLE_EQ(bands.GetFreq(1), 125.0);
}

TEST(OctaveManagerExTest, CopiesAndEquality)
{
    COctaveManager standard(BandType::kThirdOctave, 100.0, 10000.0);
    // A set can be built from the plain base class, taking over its bands and its type; it then
    // equals one generated directly from the same limits.
    COctaveManagerEx fromStandard(standard);
    EXPECT_EQ(fromStandard.GetFreqCount(), 21);
    EXPECT_EQ(fromStandard.GetDomainType(), 0);
    EXPECT_EQ(fromStandard, COctaveManagerEx(BandType::kThirdOctave, 100.0, 10000.0));

    COctaveManagerEx edited(fromStandard);
    EXPECT_EQ(edited, fromStandard);
    // GetFreqInfo points into the set itself, so this edits the 200 Hz band in place. The
    // inequality shows that the edges take part in the comparison and that the copy does not share
    // its bands with the source.
    edited.GetFreqInfo(3)->SetUpperFreq(251.0);
    EXPECT_NE(edited, fromStandard);

    COctaveManagerEx user = MakeUserBands();
    // Assignment replaces the bands already there, first with three user bands and then, below,
    // with the 21 of a plain base-class set.
    edited = user;
    EXPECT_EQ(edited, user);
    edited = standard;
    EXPECT_EQ(edited, fromStandard);

    // Same bands but another set type differ.
    COctaveManagerEx retyped(fromStandard);
    retyped.SetDomainType(3);
    EXPECT_NE(retyped, fromStandard);
}

TEST(OctaveManagerExTest, ArchiveRoundTrip)
{
    const COctaveManagerEx user = MakeUserBands();
    const COctaveManagerEx standard(BandType::kThirdOctave, 2.0, 16000.0);
    // Two sets go into one archive back to back, so the second can be read only if the first
    // consumes exactly the bytes it wrote.
    const QByteArray bytes = Store([&](CArchive& ar) {
        // Serialize both loads and stores and is therefore not const; the cast is needed to store
        // a const set.
        const_cast<COctaveManagerEx&>(user).Serialize(ar);
        const_cast<COctaveManagerEx&>(standard).Serialize(ar);
    });
    // Starts out with bands of its own, so the comparison fails if loading appends to the list
    // instead of replacing it.
    COctaveManagerEx a(BandType::kThirdOctave, 100.0, 200.0);
    COctaveManagerEx b;
    Load(bytes, [&](CArchive& ar) {
        a.Serialize(ar);
        b.Serialize(ar);
    });
    EXPECT_EQ(a, user);
    EXPECT_EQ(b, standard);
}

Bytes UserBandBytes()
{
    Bytes b;
    // The header is a 16-bit version 1, the set type as one byte and a 16-bit band count. Each
    // band follows as centre, lower edge and upper edge in doubles plus its type byte, 25 bytes in
    // all, so two bands make 5 + 50 = 55 bytes.
    b.u16(1).u8(3).u16(2);
    b.f64(93.64).f64(90.98).f64(96.39).u8(3);
    b.f64(125.0).f64(112.2).f64(141.3).u8(0);
    return b;
}

TEST(OctaveManagerExTest, WritesAndReadsTheInPlaceLayout)
{
    COctaveManagerEx bands(BandType::kUserDefined);
    bands.AddFreqInfo(93.64, 90.98, 96.39, 3);
    bands.AddFreqInfo(125.0, 112.2, 141.3, 0);
    const QByteArray expected = UserBandBytes();
    // Comparing with bytes built by hand pins the layout itself; a round trip alone would also
    // pass if reader and writer changed together.
    EXPECT_EQ(Store([&](CArchive& ar) { bands.Serialize(ar); }), expected);

    COctaveManagerEx read;
    Load(expected, [&](CArchive& ar) { read.Serialize(ar); });
    EXPECT_EQ(read, bands);
    EXPECT_EQ(read.GetDomainType(), 3);
    EXPECT_DOUBLE_EQ(read.GetLowerFreq(1), 112.2);
}

TEST(OctaveManagerExTest, BadArchivesAreRefusedAndLeaveTheListAsItWas)
{
    const COctaveManagerEx before(BandType::kThirdOctave, 100.0, 1000.0);
    struct Case {
        const char* what;
        QByteArray bytes;
        CArchiveException::Cause cause;
    };
    // Truncation at 40 bytes leaves the header (5), one whole band (25) and 10 bytes of the
    // second. In the huge count, 0xFFFF is the escape value after which the archive holds a 32-bit
    // count; no band data follows, and the reader must report the end of the file.
    const Case cases[] = {
        {"unknown version", Bytes().u16(2).u8(3).u16(0), CArchiveException::badSchema},
        {"count beyond the data", Bytes().u16(1).u8(3).u16(1000).f64(1.0), CArchiveException::endOfFile},
        {"huge count", Bytes().u16(1).u8(3).u16(0xFFFF).u32(0x7FFFFFFF), CArchiveException::endOfFile},
        {"truncated band", QByteArray(UserBandBytes()).left(40), CArchiveException::endOfFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COctaveManagerEx bands(before);
        // Records that the exception was seen, because a load that returns normally would
        // otherwise skip the check in the catch block unnoticed.
        bool thrown = false;
        try {
            Load(c.bytes, [&](CArchive& ar) { bands.Serialize(ar); }, false);
        } catch (const CArchiveException& e) {
            thrown = true;
            EXPECT_EQ(e.GetCause(), c.cause);
        }
        EXPECT_TRUE(thrown);
        // Holds even for the truncated case, where one complete band was readable before the data
        // ran out: a partly read list must never replace the old one.
        EXPECT_EQ(bands, before);
    }
}

} // namespace
