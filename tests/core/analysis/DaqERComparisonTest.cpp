// The energy-ratio comparison of a DAQ project: energies of measured
// spectra, the sums over the sources with measured and model energy
// ratios, model bands read at the DAQ band holding their centre, sources
// read at the target's RPM, the decibel differences and the table text.
#include "core/analysis/DaqERComparison.h"
#include "core/analysis/ERComparisonFixture.h"

#include "support/TestSupport.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace analysis_test;

namespace {

constexpr double kRhoC2 = 1.21 * 343.0 * 343.0; // 142355.29 Pa
const QString kMissingSpk = QStringLiteral("There are no speaker/tapping energy ratios from \"Dash\" to \"Cabin\".");
const QString kMissingModel = QStringLiteral("There are no model energy ratios from \"Dash\" to \"Cabin\".");

// Every test gets a fresh project with three DAQ bands and the measured and model ratios of Floor;
// the tests add measurements first and call SetData afterwards.
class ERComparisonTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a project that
    // did not come up.
    void SetUp() override { ASSERT_TRUE(project.analytical); }
    // The same cabin rows in both experiments.
    void MeasureBoth(const Rows& floor, const Rows& cabin)
    {
        // Rows are the RPMs 1000 and 2000, columns the DAQ bands. The 0.1 values of Dash must
        // never show up in a sum, because Dash has no ratio to Cabin.
        project.Measure(QStringLiteral("Floor"), {1000.0, 2000.0}, floor, {1000.0, 2000.0}, cabin);
        project.Measure(QStringLiteral("Dash"), {1000.0, 2000.0}, {{0.1, 0.1, 0.1}, {0.1, 0.1, 0.1}}, {1000.0, 2000.0},
                        cabin);
    }
    // The order of these members matters: the project takes its folder from env, so env has to be
    // constructed before it and destroyed after it.
    testing_support::TestEnvironment env;
    ERProject project{env.tempPath()};
    CDaqERComparison comparison;
};

// The tolerance is relative, so an expected 0 leaves a tolerance of 0 and the value must be
// exactly 0.
void ExpectValues(const std::vector<double>& got, const std::vector<double>& expected, const char* what)
{
    // The sizes are compared first because the loop indexes both vectors. A failure here leaves
    // only this helper; the calling test goes on.
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], std::abs(expected[i]) * 1e-12) << what << " " << i;
}

} // namespace

TEST_F(ERComparisonTest, EnergyIsMassOrVolumeOverRhoC2TimesTheSquare)
{
    MeasureBoth({{0.01, 0.0, 0.0}, {0.0, 0.0, 0.0}}, {{1.0, 0.0, 0.0}, {0.0, 0.0, 0.0}});
    ASSERT_TRUE(comparison.SetData(project.daq));
    // A structure's factor is its mass, here the 2 kg of Floor, and a cavity's is its volume over
    // rho c^2. A name the project does not know gives 0.
    EXPECT_EQ(comparison.EnergyFactor(QStringLiteral("Floor")), 2.0);
    EXPECT_DOUBLE_EQ(comparison.EnergyFactor(QStringLiteral("Cabin")), 0.5 / kRhoC2);
    EXPECT_EQ(comparison.EnergyFactor(QStringLiteral("Roof")), 0.0);
    // In the by-RPM mode the second argument picks an RPM row, here 1000, and the results run over
    // the bands.
    comparison.Compute(CDaqERComparison::kByRpm, 0);
    ASSERT_EQ(comparison.GetExp().size(), 3u);
    EXPECT_NEAR(comparison.GetExp()[0], 3.51e-6, 0.005e-6); // 0.5 m3 cavity at 1 Pa
    // 2 kg at 0.01 m/s is 2e-4 J, times the measured ER 0.5 of the 100 Hz band.
    EXPECT_NEAR(comparison.GetSpk()[0], 0.5 * 2e-4, 1e-16);
}

TEST_F(ERComparisonTest, OverTheModelBandsAtOneRpm)
{
    MeasureBoth({{0.01, 0.02, 0.0}, {0.03, 0.01, 0.02}}, {{1.0, 2.0, 0.0}, {0.5, 1.0, 2.0}});
    ASSERT_TRUE(comparison.SetData(project.daq));
    // DAQ and model share the bands 100, 125 and 160 Hz, so each model band maps to the DAQ band
    // of the same index.
    EXPECT_EQ(comparison.GetBandMap(), (std::vector<int>{0, 1, 2}));
    comparison.Compute(CDaqERComparison::kByRpm, 0);
    ExpectValues(comparison.GetX(), {100.0, 125.0, 160.0}, "x");
    // The cabin row is 1, 2 and 0 Pa, and 0.5 m3 times the squares gives 0.5, 2 and 0 before the
    // division by rho c^2.
    ExpectValues(comparison.GetExp(), {0.5 / kRhoC2, 2.0 / kRhoC2, 0.0}, "exp");
    // Floor: 2 kg x v^2 = 2e-4, 8e-4, 0; measured ER 0.5, 0.6, 0.7; model ER
    // 0.1, 0.2, 0.3 (a structure: the model ER set). Dash has no ER: nothing.
    ExpectValues(comparison.GetSpk(), {1e-4, 4.8e-4, 0.0}, "spk");
    ExpectValues(comparison.GetModel(), {2e-5, 1.6e-4, 0.0}, "model");
    EXPECT_EQ(env.ui().Messages(), (std::vector<QString>{kMissingSpk, kMissingModel})) << "once per computation";

    // Cleared so that the count below holds only the messages of the second computation.
    env.ui().Clear();
    comparison.Compute(CDaqERComparison::kByRpm, 1);
    EXPECT_EQ(env.ui().Messages().size(), 2u) << "again for the next computation";
    ExpectValues(comparison.GetSpk(), {0.5 * 2 * 0.03 * 0.03, 0.6 * 2 * 0.01 * 0.01, 0.7 * 2 * 0.02 * 0.02}, "spk 2000");
}

TEST_F(ERComparisonTest, OverRpmInOneBand)
{
    MeasureBoth({{0.01, 0.02, 0.0}, {0.03, 0.01, 0.02}}, {{1.0, 2.0, 0.0}, {0.5, 1.0, 2.0}});
    ASSERT_TRUE(comparison.SetData(project.daq));
    // In the by-band mode the second argument picks a model band, here 125 Hz, and the results run
    // over the RPMs of the target.
    comparison.Compute(CDaqERComparison::kByBand, 1);
    EXPECT_EQ(comparison.GetChoiceValue(), 125.0);
    ExpectValues(comparison.GetX(), {1000.0, 2000.0}, "x");
    ExpectValues(comparison.GetExp(), {2.0 / kRhoC2, 0.5 / kRhoC2}, "exp");
    // The 125 Hz column of Floor is 0.02 and 0.01, giving 2 kg x v^2 = 8e-4 and 2e-4; the ratio of
    // that band stays the same for both RPMs.
    ExpectValues(comparison.GetSpk(), {0.6 * 8e-4, 0.6 * 2e-4}, "spk");
    ExpectValues(comparison.GetModel(), {0.2 * 8e-4, 0.2 * 2e-4}, "model");
}

TEST_F(ERComparisonTest, ModelBandsReadTheDaqBandHoldingTheirCentre)
{
    // DAQ bands 125, 160, 200 Hz: the model's 100 Hz band has none.
    project.SetDaqBands(BandType::kThirdOctave, 125.0, 200.0);
    // Measured after the bands are changed, because Measure builds its functions over the band set
    // the DAQ project holds at that moment. The columns now mean 125, 160 and 200 Hz.
    MeasureBoth({{0.02, 0.03, 0.05}, {0.0, 0.0, 0.0}}, {{2.0, 3.0, 4.0}, {1.0, 1.0, 1.0}});
    ASSERT_TRUE(comparison.SetData(project.daq));
    // The index is the model band and the value the DAQ band; -1 marks a model band without a DAQ
    // band.
    EXPECT_EQ(comparison.GetBandMap(), (std::vector<int>{-1, 0, 1}));
    comparison.Compute(CDaqERComparison::kByRpm, 0);
    ExpectValues(comparison.GetX(), {125.0, 160.0}, "x");
    ExpectValues(comparison.GetExp(), {0.5 * 4.0 / kRhoC2, 0.5 * 9.0 / kRhoC2}, "exp");
    // Two indices are at work: the velocities 0.02 and 0.03 come from DAQ bands 0 and 1, the
    // ratios 0.6 and 0.7 from model bands 1 and 2. The 200 Hz values are not used.
    ExpectValues(comparison.GetSpk(), {0.6 * 2 * 0.02 * 0.02, 0.7 * 2 * 0.03 * 0.03}, "spk");
    ExpectValues(comparison.GetModel(), {0.2 * 2 * 0.02 * 0.02, 0.3 * 2 * 0.03 * 0.03}, "model");

    comparison.Compute(CDaqERComparison::kByBand, 0); // 100 Hz: no point
    EXPECT_TRUE(comparison.GetX().empty());
    EXPECT_TRUE(comparison.GetExp().empty());
}

TEST_F(ERComparisonTest, SourcesAreReadOnTheirOwnRowOfTheTargetsRpm)
{
    // Row 1 is 2000 RPM for the cabin but 1500 RPM for Floor. Reading Floor by row index would
    // take 0.05 and give 3e-3 instead of 4.8e-4 at the second point.
    project.Measure(QStringLiteral("Floor"), {1000.0, 1500.0, 2000.0}, {{0.0, 0.01, 0.0}, {0.0, 0.05, 0.0}, {0.0, 0.02, 0.0}},
                    {1000.0, 2000.0}, {{1.0, 1.0, 1.0}, {1.0, 1.0, 1.0}});
    // Dash lacks the 2000 RPM row, yet the target's point at 2000 must remain.
    project.Measure(QStringLiteral("Dash"), {1000.0}, {{0.1, 0.1, 0.1}}, {1000.0, 2000.0}, {{1.0, 1.0, 1.0}, {1.0, 1.0, 1.0}});
    ASSERT_TRUE(comparison.SetData(project.daq));
    comparison.Compute(CDaqERComparison::kByBand, 1);
    ExpectValues(comparison.GetX(), {1000.0, 2000.0}, "x");
    ExpectValues(comparison.GetSpk(), {0.6 * 2 * 0.01 * 0.01, 0.6 * 2 * 0.02 * 0.02}, "spk");
}

TEST_F(ERComparisonTest, DecibelDifferencesAreMissingWhereExpIsZero)
{
    struct Case {
        double value, exp, db;
    };
    // The difference is 10 log10(value / exp), so 1 against 100 is -20 dB. A value of 0 gives 0 dB
    // and not minus infinity.
    for (const Case& c : {Case{1.0, 1.0, 0.0}, Case{10.0, 1.0, 10.0}, Case{1.0, 100.0, -20.0}, Case{0.0, 5.0, 0.0}})
        EXPECT_NEAR(CDaqERComparison::DifferenceDb(c.value, c.exp), c.db, 1e-12) << c.value << " " << c.exp;
    // With exp at 0 the result is NaN, even when both are 0, so a missing difference cannot be
    // mistaken for 0 dB.
    EXPECT_TRUE(std::isnan(CDaqERComparison::DifferenceDb(5.0, 0.0)));
    EXPECT_TRUE(std::isnan(CDaqERComparison::DifferenceDb(0.0, 0.0)));
}

TEST_F(ERComparisonTest, TableTextOfBothModes)
{
    MeasureBoth({{0.01, 0.02, 0.0}, {0.03, 0.01, 0.02}}, {{1.0, 2.0, 0.0}, {0.5, 1.0, 2.0}});
    ASSERT_TRUE(comparison.SetData(project.daq));
    comparison.Compute(CDaqERComparison::kByRpm, 0);
    // Numbers carry six significant digits: 0.5 / 142355.29 prints as 3.51234e-06, and the 2 Pa
    // band is four times that.
    EXPECT_EQ(comparison.GetTableText(), QStringLiteral("Target Energy [Cabin]\tRPM: 1000\n"
                                                        "Freq.[Hz]\tby Exp\tby Speaker/Tapping ER\tby Model ER\n"
                                                        "100\t3.51234e-06\t0.0001\t2e-05\n"
                                                        "125\t1.40494e-05\t0.00048\t0.00016\n"
                                                        "160\t0\t0\t0\n"));
    comparison.Compute(CDaqERComparison::kByBand, 2);
    // At 160 Hz only the 2000 RPM row has signal: 2 kg x 0.02^2 = 8e-4 J, times 0.7 measured and
    // 0.3 model.
    EXPECT_EQ(comparison.GetTableText(), QStringLiteral("Target Energy [Cabin]\tFreq.: 160\n"
                                                        "RPM\tby Exp\tby Speaker/Tapping ER\tby Model ER\n"
                                                        "1000\t0\t0\t0\n"
                                                        "2000\t1.40494e-05\t0.00056\t0.00024\n"));
}

TEST_F(ERComparisonTest, AMissingMeasurementIsSaidAndASymmetricOneStandsIn)
{
    // Door-L becomes a third source, while MeasureBoth covers only Floor and Dash.
    project.root.GetSubsystemTable()->Add(QStringLiteral("Door-L"));
    MeasureBoth({{0.01, 0.0, 0.0}, {0.0, 0.0, 0.0}}, {{1.0, 0.0, 0.0}, {0.0, 0.0, 0.0}});
    // One source without data fails the whole load, although the other two are measured.
    EXPECT_FALSE(comparison.SetData(project.daq));
    EXPECT_EQ(env.ui().Messages(), std::vector<QString>{QStringLiteral("There are no measured data of \"Door-L\".")});

    env.ui().Clear();
    project.Measure(QStringLiteral("Door-R"), {1000.0, 2000.0}, {{0.1, 0.1, 0.1}, {0.1, 0.1, 0.1}}, {1000.0, 2000.0},
                    {{1.0, 0.0, 0.0}, {0.0, 0.0, 0.0}});
    ASSERT_TRUE(comparison.SetData(project.daq));
    EXPECT_TRUE(env.ui().Messages().empty());
    // Sources keep the order of the subsystem table. The entry keeps its own name Door-L while its
    // function is the one measured on Door-R.
    ASSERT_EQ(comparison.GetSources().size(), 3u);
    EXPECT_EQ(comparison.GetSources()[2].name, QStringLiteral("Door-L"));
    EXPECT_EQ(comparison.GetSources()[2].function->GetName(), QStringLiteral("Door-R"));

    // Without a measured target nothing loads.
    project.root.SetTargetSubsystem(QStringLiteral("Roof"));
    EXPECT_FALSE(comparison.SetData(project.daq));
    EXPECT_EQ(env.ui().Messages(), std::vector<QString>{QStringLiteral("There are no measured data of \"Roof\".")});
}
