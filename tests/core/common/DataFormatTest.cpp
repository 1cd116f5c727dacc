// Labels, value texts and decibel conversions by data kind.
#include "FakeProviders.h"
#include "core/common/DataFormat.h"
#include "core/elements/MElement.h"
#include "support/AWeightingReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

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
    using namespace ElementKind;
    struct Case {
        int kind;
        const char* plain;
        const char* velocity;
    };
    const Case cases[] = {
        {InputPower, "Input Power", "Input Power"},
        {ModalDensity, "Modal Density", "Modal Density"},
        {Energy, "Energy", "Energy"},
        {ModalEnergy, "Modal Energy", "Modal Energy"},
        {VibrationLevel, "Vibration Level", "Vibration Level"},
        {Spl, "SPL", "SPL"},
        {Pressure, "Pressure", "Pressure"},
        {Force, "Force", "Force"},
        {Velocity, "Velocity", "Velocity"},
        {BandResponse, "Pressure", "Velocity"},
        {OrderResponse, "Pressure", "Velocity"},
        {LocalPointBandResponse, "Pressure", "Velocity"},
        {LocalPointOrderResponse, "Pressure", "Velocity"},
        {FrequencyResponse, "Pressure", "Velocity"},
        {CountPerRpmStep, "N", "N"},
        // A comparison names the quantity it compares.
        {VibrationLevelComparison, "Vibration Level", "Vibration Level"},
        {ResultVibrationLevelComparison, "Vibration Level", "Vibration Level"},
        {SplComparison, "SPL", "SPL"},
        {ResultSplComparison, "SPL", "SPL"},
        {Project, "", ""},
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
    using namespace ElementKind;
    struct Case {
        int kind;
        BOOL dB, velocity, weighted;
        const char* label;
    };
    const Case cases[] = {
        {InputPower, 1, 0, 0, "dB (ref=1W)"}, {InputPower, 0, 0, 0, "W"},
        {ModalDensity, 1, 0, 0, "Modes/(rad/s)"}, {ModalDensity, 0, 0, 0, "Modes/(rad/s)"},
        {Energy, 1, 0, 1, "dB (ref=1J)"}, {Energy, 0, 0, 0, "J"},
        {ModalEnergy, 0, 0, 0, "Energy/(Modal Density)"},
        {VibrationLevel, 0, 0, 1, "dB (ref=1m/s)"},
        {Spl, 1, 0, 0, "dB (ref=2E-5Pa)"}, {Spl, 0, 0, 1, "dB (ref=2E-5Pa) (A-Weight)"},
        {Pressure, 1, 0, 1, "dB (ref=2E-5Pa) (A-Weight)"}, {Pressure, 0, 0, 1, "Pa"},
        {Force, 1, 0, 0, "N"},
        {Velocity, 1, 0, 1, "dB (ref=1m/s)"}, {Velocity, 0, 0, 0, "m/s"},
        {OrderResponse, 1, 1, 1, "dB (ref=1m/s)"}, {OrderResponse, 0, 1, 0, "m/s"},
        {FrequencyResponse, 1, 0, 1, "dB (ref=2E-5Pa) (A-Weight)"},
        {BandResponse, 1, 0, 0, "dB (ref=2E-5Pa)"}, {BandResponse, 0, 0, 1, "Pa"},
        {CountPerRpmStep, 1, 0, 0, "N * Delta RPM"},
        {VibrationLevelComparison, 1, 0, 0, "dB (ref=1m/s)"}, {ResultVibrationLevelComparison, 0, 0, 1, "dB (ref=1m/s)"},
        {SplComparison, 1, 0, 0, "dB (ref=2E-5Pa)"}, {SplComparison, 1, 0, 1, "dB (ref=2E-5Pa) (A-Weight)"},
        {ResultSplComparison, 1, 0, 1, "dB (ref=2E-5Pa) (A-Weight)"},
        {Project, 1, 0, 0, ""},
    };
    for (const Case& c : cases) {
        auto e = Kind(c.kind);
        EXPECT_EQ(GetDataUnitLabel(e.get(), c.dB, c.velocity, c.weighted), c.label)
            << c.kind << " dB " << c.dB << " v " << c.velocity << " A " << c.weighted;
    }
}

TEST(FormatDataValueTest, Cases)
{
    using namespace ElementKind;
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
        {Pressure, 0.0, 1, 0, 0.0, "----"},                       // a pressure of 0 cannot be shown
        {Pressure, -1.0, 0, 0, 0.0, "----"},
        {Pressure, 0.02, 1, 0, 0.0, "60.00"},                     // 20 log10(0.02 / 2e-5)
        {Pressure, 0.02, 1, 0, 500.0, "56.75"},                   // A-weighted
        {Pressure, 0.02, 0, 0, 0.0, "2.00e-02"},
        {VibrationLevel, 0.0, 1, 0, 0.0, "0"},                    // a vibration level of 0 shows "0"
        {VibrationLevel, kNaN, 1, 0, 0.0, "0"},
        {VibrationLevel, kInf, 1, 0, 0.0, "----"},
        {VibrationLevelComparison, -12.345, 0, 0, 0.0, "-12.35"}, // already a level
        {Spl, 70.0, 1, 0, 500.0, "66.75"},                        // level A-weighted at f
        {ResultSplComparison, 70.0, 0, 0, 0.0, "70.00"},
        {InputPower, 0.001, 1, 0, 0.0, "-30.00"},
        {Energy, 0.001, 0, 0, 0.0, "1.00e-03"},
        {Energy, kInf, 0, 0, 0.0, "----"},
        {Velocity, 0.1, 1, 0, 500.0, "-20.00"},                   // reference 1, never weighted
        {BandResponse, 0.1, 1, 1, 500.0, "-20.00"},               // velocity: as a velocity
        {LocalPointBandResponse, 0.02, 1, 0, 500.0, "56.75"},     // pressure: as a pressure
        {FrequencyResponse, -0.5, 0, 1, 0.0, "----"},
        {Force, -3.0, 1, 0, 0.0, "-3.00e+00"},                    // other kinds: scientific
        {Force, kNaN, 1, 0, 0.0, "----"},
    };
    for (const Case& c : cases) {
        auto e = Kind(c.kind);
        EXPECT_EQ(FormatDataValue(e.get(), c.value, 2, c.dB, c.velocity, c.f), c.text)
            << c.kind << " " << c.value;
        // The number a graph or a column fit reads is the one the text shows.
        const ShownValue shown = ShowDataValue(e.get(), c.value, c.dB, c.velocity, c.f);
        const QString text = QString::fromLatin1(c.text);
        ASSERT_EQ(shown.HasNumber(), text != QStringLiteral("----")) << c.kind << " " << c.value;
        if (shown.HasNumber()) {
            const double printed = text.toDouble();
            const double tolerance = text.contains(QLatin1Char('e')) ? 0.005 * std::fabs(printed) : 0.005;
            EXPECT_NEAR(shown.number, printed, tolerance) << c.kind << " " << c.value;
        }
    }
}

TEST(DecibelTest, LinearToDecibelAndBack)
{
    using namespace ElementKind;
    CFakeProject project;
    struct Case {
        int kind;
        BOOL velocity;
        double value, f;
        BOOL converted;
        double level;
    };
    const Case cases[] = {
        {InputPower, 0, 0.01, 0.0, TRUE, -20.0},
        {Energy, 0, 100.0, 0.0, TRUE, 20.0},
        {Pressure, 0, 0.2, 0.0, TRUE, 80.0},
        {Pressure, 0, 0.2, 100.0, TRUE, 80.0 - 19.145},
        {Velocity, 0, 0.01, 100.0, TRUE, -40.0},
        {BandResponse, 1, 0.01, 0.0, TRUE, -40.0},
        {OrderResponse, 0, 0.2, 0.0, TRUE, 80.0},
        {LocalPointOrderResponse, 0, 0.2, 0.0, TRUE, 80.0},
        {FrequencyResponse, 1, 10.0, 0.0, TRUE, 20.0},
        {Spl, 0, 65.0, 500.0, TRUE, 65.0 - 3.248},
        {VibrationLevel, 0, 65.0, 500.0, TRUE, 65.0},
        {Force, 0, 5.0, 0.0, FALSE, 5.0},
        {Pressure, 0, 0.0, 0.0, FALSE, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto e = Kind(c.kind);
        double out = -1.0;
        EXPECT_EQ(LinearToDecibel(out, e.get(), c.value, c.velocity, c.f), c.converted);
        // Weighted levels against the standard's formula, within 0.01 dB.
        EXPECT_NEAR(out, c.level, c.f > 0.0 && c.kind != Velocity && c.kind != VibrationLevel ? 1e-2 : 1e-9);
        // Unweighted levels of kinds with a linear form come back to the value.
        if (c.converted && c.f == 0.0 && c.kind != VibrationLevel && c.kind != Spl) {
            const std::optional<double> back = StoredOfShown(e.get(), out, TRUE, c.velocity, 0.0);
            ASSERT_TRUE(back.has_value());
            EXPECT_NEAR(*back, c.value, 1e-12 * (1.0 + c.value));
        }
    }
    double out = 0.0;
    EXPECT_FALSE(LinearToDecibel(out, Kind(Pressure).get(), kInf, FALSE, 0.0));
    EXPECT_TRUE(std::isinf(out));
    EXPECT_FALSE(LinearToDecibel(out, Kind(Pressure).get(), kNaN, FALSE, 0.0));
    EXPECT_TRUE(std::isnan(out));
}

// What a table shows reads back as the value stored: the dB level of the
// display back to its linear value, the A-weighting of the cell taken off.
// The stored values are worked out by hand (10^(L/10) J, 10^(L/20) m/s,
// 10^(L/20) * 2E-5 Pa) and the weighting by the standard's formula.
TEST(DecibelTest, TheStoredValueOfAShownNumberShowsAsThatNumber)
{
    using namespace ElementKind;
    CFakeProject project;
    const double a315 = testing_support::ReferenceAWeighting(31.5);
    const double a100 = testing_support::ReferenceAWeighting(100.0);
    struct Case {
        int kind;
        BOOL dB, velocity;
        double f, shown, stored;
    };
    const Case cases[] = {
        // A cabin's A-weighted SPL at 31.5 Hz: 18.86 dB(A) is 18.86 - A(31.5) unweighted.
        {Spl, TRUE, FALSE, 31.5, 18.86, 18.86 - a315},
        {Spl, FALSE, FALSE, 0.0, 18.86, 18.86},
        {ResultSplComparison, TRUE, FALSE, 100.0, 50.0, 50.0 - a100},
        {VibrationLevel, TRUE, FALSE, 100.0, 50.0, 50.0},
        {Energy, TRUE, FALSE, 0.0, 20.0, 100.0},
        {InputPower, TRUE, FALSE, 0.0, -20.0, 0.01},
        {Energy, FALSE, FALSE, 0.0, 20.0, 20.0},
        {Pressure, TRUE, FALSE, 0.0, 80.0, 0.2},
        {Pressure, TRUE, FALSE, 100.0, 80.0 + a100, 0.2},
        {Pressure, 2, FALSE, 0.0, 80.0, 0.2}, // any dB flag shows dB
        {BandResponse, TRUE, FALSE, 100.0, 80.0 + a100, 0.2},
        {BandResponse, TRUE, TRUE, 100.0, -40.0, 0.01}, // a velocity is not weighted
        {Velocity, TRUE, FALSE, 100.0, -40.0, 0.01},
        {Pressure, FALSE, FALSE, 100.0, 0.2, 0.2},
        {ModalDensity, TRUE, FALSE, 0.0, 0.22, 0.22},
        // A level kind's 0 is the cell without a level, which shows 0.
        {Spl, TRUE, FALSE, 31.5, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", dB " << c.dB << ", f " << c.f << ", " << c.shown);
        auto e = Kind(c.kind);
        const std::optional<double> stored = StoredOfShown(e.get(), c.shown, c.dB, c.velocity, c.f);
        ASSERT_TRUE(stored.has_value());
        // A weighted level within the reference's tolerance; a weighted
        // pressure within the same 0.02 dB (0.3 %).
        const bool level = c.kind == Spl || c.kind == ResultSplComparison || c.kind == VibrationLevel;
        const double tolerance = c.f <= 0.0 ? 1e-12 * std::max(1.0, std::abs(c.stored))
                                 : level    ? testing_support::kAWeightingTolerance
                                            : 0.003 * std::abs(c.stored);
        EXPECT_NEAR(*stored, c.stored, tolerance);
        // And the display gives the number back (its own weighting, exactly up to rounding).
        const ShownValue shown = ShowDataValue(e.get(), *stored, c.dB, c.velocity, c.f);
        ASSERT_TRUE(shown.HasNumber());
        EXPECT_NEAR(shown.number, c.shown, 1e-9 * std::max(1.0, std::abs(c.shown)));
    }
    // A level whose linear value a double does not hold, or one so low that
    // it would be 0 (shown as no value), has none.
    for (double level : {8000.0, -8000.0, 1e308, -1e308}) {
        EXPECT_FALSE(StoredOfShown(Kind(Energy).get(), level, TRUE, FALSE, 0.0)) << level;
        EXPECT_FALSE(StoredOfShown(Kind(Pressure).get(), level, TRUE, FALSE, 0.0)) << level;
        EXPECT_FALSE(StoredOfShown(Kind(BandResponse).get(), level, TRUE, TRUE, 0.0)) << level;
    }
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
