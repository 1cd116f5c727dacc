// Labels, value texts and decibel conversions by data kind.
#include "FakeProviders.h"
#include "core/common/DataFormat.h"
#include "core/elements/MElement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

std::unique_ptr<CMElement> Kind(int kind)
{
    return std::make_unique<CMElement>(QStringLiteral("data"), nullptr, kind);
}

TEST(LabelsTest, UnitText)
{
    struct Case {
        int unit, flag;
        const char* text;
    };
    const Case cases[] = {{5, 0, "N"},   {8, 0, "N"},     {7, 0, "m/s2"}, {7, 1, "G"},  {9, 0, "Pa"},
                          {15, 1, "Pa"}, {10, 0, "Kg"},   {11, 0, "Sec"}, {12, 0, "Hz"}, {6, 0, "?"},
                          {13, 0, "?"},  {14, 0, "?"},    {-1, 0, "?"}};
    for (const Case& c : cases)
        EXPECT_EQ(GetUnitText(c.unit, c.flag), c.text) << c.unit << "/" << c.flag;
}

TEST(LabelsTest, DataTypeNames)
{
    struct Case {
        int kind;
        const char* plain;
        const char* velocity;
    };
    const Case cases[] = {
        {3, "Input Power", "Input Power"}, {4, "Modal Density", "Modal Density"}, {5, "Energy", "Energy"},
        {52, "Modal Energy", "Modal Energy"}, {53, "Vibration Level", "Vibration Level"}, {54, "SPL", "SPL"},
        {64, "Pressure", "Pressure"}, {65, "Force", "Force"}, {66, "Velocity", "Velocity"},
        {87, "Pressure", "Velocity"}, {93, "Pressure", "Velocity"}, {103, "Pressure", "Velocity"},
        {106, "Pressure", "Velocity"}, {110, "Pressure", "Velocity"}, {94, "N", "N"}, {91, "", ""}, {0, "", ""},
    };
    for (const Case& c : cases) {
        auto e = Kind(c.kind);
        EXPECT_EQ(GetDataTypeName(e.get(), FALSE), c.plain) << c.kind;
        EXPECT_EQ(GetDataTypeName(e.get(), TRUE), c.velocity) << c.kind;
    }
    EXPECT_EQ(GetDataTypeName(nullptr, FALSE), QString());
}

TEST(LabelsTest, DataUnitLabels)
{
    struct Case {
        int kind;
        BOOL dB, velocity, weighted;
        const char* label;
    };
    const Case cases[] = {
        {3, 1, 0, 0, "dB (ref=1W)"}, {3, 0, 0, 0, "W"},
        {4, 1, 0, 0, "Modes/(rad/s)"}, {4, 0, 0, 0, "Modes/(rad/s)"},
        {5, 1, 0, 1, "dB (ref=1J)"}, {5, 0, 0, 0, "J"},
        {52, 0, 0, 0, "Energy/(Modal Density)"},
        {53, 0, 0, 1, "dB (ref=1m/s)"},
        {54, 1, 0, 0, "dB (ref=2E-5Pa)"}, {54, 0, 0, 1, "dB (ref=2E-5Pa) (A-Weight)"},
        {64, 1, 0, 1, "dB (ref=2E-5Pa) (A-Weight)"}, {64, 0, 0, 1, "Pa"},
        {65, 1, 0, 0, "N"},
        {66, 1, 0, 1, "dB (ref=1m/s)"}, {66, 0, 0, 0, "m/s"},
        {93, 1, 1, 1, "dB (ref=1m/s)"}, {93, 0, 1, 0, "m/s"},
        {110, 1, 0, 1, "dB (ref=2E-5Pa) (A-Weight)"}, {87, 1, 0, 0, "dB (ref=2E-5Pa)"}, {87, 0, 0, 1, "Pa"},
        {94, 1, 0, 0, "N * Delta RPM"},
        {91, 1, 0, 0, ""},
    };
    for (const Case& c : cases) {
        auto e = Kind(c.kind);
        EXPECT_EQ(GetDataUnitLabel(e.get(), c.dB, c.velocity, c.weighted), c.label)
            << c.kind << " dB " << c.dB << " v " << c.velocity << " A " << c.weighted;
    }
}

TEST(FormatDataValueTest, Cases)
{
    // A weighting (IEC 61672-1 formula): -3.248 dB at 500 Hz, -19.145 dB at 100 Hz.
    CFakeProject project;
    struct Case {
        int kind;
        double value;
        BOOL dB, velocity;
        double f;
        const char* text;
    };
    const Case cases[] = {
        {64, 0.0, 1, 0, 0.0, "----"},          // a pressure of 0 cannot be shown
        {64, -1.0, 0, 0, 0.0, "----"},
        {64, 0.02, 1, 0, 0.0, "60.00"},        // 20 log10(0.02 / 2e-5)
        {64, 0.02, 1, 0, 500.0, "56.75"},      // A-weighted
        {64, 0.02, 0, 0, 0.0, "2.00e-02"},
        {53, 0.0, 1, 0, 0.0, "0"},             // a vibration level of 0 shows "0"
        {53, kNaN, 1, 0, 0.0, "0"},
        {53, kInf, 1, 0, 0.0, "----"},
        {91, -12.345, 0, 0, 0.0, "-12.35"},    // already a level
        {54, 70.0, 1, 0, 500.0, "66.75"},      // level A-weighted at f
        {105, 70.0, 0, 0, 0.0, "70.00"},
        {3, 0.001, 1, 0, 0.0, "-30.00"},
        {5, 0.001, 0, 0, 0.0, "1.00e-03"},
        {5, kInf, 0, 0, 0.0, "----"},
        {66, 0.1, 1, 0, 500.0, "-20.00"},      // reference 1, never weighted
        {87, 0.1, 1, 1, 500.0, "-20.00"},      // velocity: as 66
        {103, 0.02, 1, 0, 500.0, "56.75"},     // pressure: as 64
        {110, -0.5, 0, 1, 0.0, "----"},
        {65, -3.0, 1, 0, 0.0, "-3.00e+00"},    // other kinds: scientific
        {65, kNaN, 1, 0, 0.0, "----"},
    };
    for (const Case& c : cases) {
        auto e = Kind(c.kind);
        EXPECT_EQ(FormatDataValue(e.get(), c.value, 2, c.dB, c.velocity, c.f), c.text)
            << c.kind << " " << c.value;
    }
}

TEST(DecibelTest, LinearToDecibelAndBack)
{
    CFakeProject project;
    struct Case {
        int kind;
        BOOL velocity;
        double value, f;
        BOOL converted;
        double level;
    };
    const Case cases[] = {
        {3, 0, 0.01, 0.0, TRUE, -20.0},
        {5, 0, 100.0, 0.0, TRUE, 20.0},
        {64, 0, 0.2, 0.0, TRUE, 80.0},
        {64, 0, 0.2, 100.0, TRUE, 80.0 - 19.145},
        {66, 0, 0.01, 100.0, TRUE, -40.0},
        {87, 1, 0.01, 0.0, TRUE, -40.0},
        {93, 0, 0.2, 0.0, TRUE, 80.0},
        {106, 0, 0.2, 0.0, TRUE, 80.0},
        {110, 1, 10.0, 0.0, TRUE, 20.0},
        {54, 0, 65.0, 500.0, TRUE, 65.0 - 3.248},
        {53, 0, 65.0, 500.0, TRUE, 65.0},
        {65, 0, 5.0, 0.0, FALSE, 5.0},
        {64, 0, 0.0, 0.0, FALSE, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto e = Kind(c.kind);
        double out = -1.0;
        EXPECT_EQ(LinearToDecibel(out, e.get(), c.value, c.velocity, c.f), c.converted);
        // Weighted levels against the standard's formula, within 0.01 dB.
        EXPECT_NEAR(out, c.level, c.f > 0.0 && c.kind != 66 && c.kind != 53 ? 1e-2 : 1e-9);
        // Unweighted levels of kinds with a linear form come back to the value.
        if (c.converted && c.f == 0.0 && c.kind != 53 && c.kind != 54) {
            EXPECT_NEAR(DecibelToLinear(e.get(), out, TRUE, c.velocity), c.value, 1e-12 * (1.0 + c.value));
        }
    }
    double out = 0.0;
    EXPECT_FALSE(LinearToDecibel(out, Kind(64).get(), kInf, FALSE, 0.0));
    EXPECT_TRUE(std::isinf(out));
    EXPECT_FALSE(LinearToDecibel(out, Kind(64).get(), kNaN, FALSE, 0.0));
    EXPECT_TRUE(std::isnan(out));
}

TEST(DecibelTest, DecibelToLinearPassesOtherCasesThrough)
{
    EXPECT_EQ(DecibelToLinear(Kind(3).get(), 20.0, FALSE, FALSE), 20.0);
    EXPECT_EQ(DecibelToLinear(Kind(64).get(), 20.0, 2, FALSE), 20.0); // only dB = 1 for 64
    EXPECT_NEAR(DecibelToLinear(Kind(87).get(), 20.0, 2, FALSE), 10.0 * 0.00002, 1e-15);
    EXPECT_EQ(DecibelToLinear(Kind(53).get(), 20.0, TRUE, FALSE), 20.0);
    EXPECT_EQ(DecibelToLinear(nullptr, 20.0, TRUE, FALSE), 20.0);
}

TEST(LabelsTest, LocalPointName)
{
    EXPECT_EQ(FormatLocalPointName("Dash Panel-F", 0), "Dash Panel-F:01");
    CFakeProject project;
    project.aliases["Dash Panel"] = "DP";
    EXPECT_EQ(FormatLocalPointName("Dash Panel", 11), "DP:12");
    EXPECT_EQ(FormatLocalPointName("Roof", 99), "Roof:100");
}

} // namespace
