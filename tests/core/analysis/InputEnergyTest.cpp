// Measured input energies of an analysis: band values of the checked
// experiments turned into joules by mass or volume / rho c^2, matched to the
// RPM points in single precision, averaged over experiments, smoothed and
// trimmed by the moving average, and the refusals with their messages.
#include "InputFixtures.h"

#include "core/analysis/InputEnergyCalculator.h"
#include "core/model/HSEAOptions.h"
#include "core/modeldb/ModelData.h"
#include "core/results/ZuOTSelFuncs.h"
#include "platform/Resources.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <cmath>

using input_test::InputProject;
using input_test::Part;
using input_test::Rows;
using testing_support::TestEnvironment;

namespace {

// rho c^2 of air from its parts: 1.21 kg/m3 and 343 m/s.
const double kRhoC2 = 1.21 * 343.0 * 343.0;

// Builds the table CalcInputEnergy takes its subsystems from. The names keep the order given here,
// and the test of the ten-name message relies on it.
CZuSubsystemTable Table(const QStringList& names)
{
    CZuSubsystemTable t;
    for (const QString& n : names)
        t.Add(n);
    return t;
}

// The progress pane is hidden at the end of every calculation.
void ExpectProgressHidden(TestEnvironment& env)
{
    // An empty event list passes, so the check also suits a calculation that never opened the
    // pane; once there were events, the last one has to be the hide.
    const auto& events = env.progress().Events();
    EXPECT_FALSE(env.progress().Visible());
    if (!events.empty()) {
        EXPECT_EQ(events.back(), QStringLiteral("hide"));
    }
}

} // namespace

TEST(InputEnergy, APascalInACubicMetreAndACentimetrePerSecondOnFiveKilograms)
{
    TestEnvironment env;
    // The two numbers are the lowest and highest band, here the same one, so each row has a single
    // column. A part carries its name, whether it is a cavity, and its mass in kg or, for a
    // cavity, its volume in m3.
    InputProject p(env.tempPath(), 1000.0, 1000.0, {{"Panel", false, 5.0}, {"Cab", true, 1.0}});
    ASSERT_TRUE(p.analytical);
    // Start and end coincide, which leaves exactly one RPM point.
    p.SetRange(2500.0f, 2500.0f, 50.0f);
    p.AddExperiment("Panel", {2500.0}, {{0.01}});
    p.AddExperiment("Cab", {2500.0}, {{1.0}});

    // With 1 as second argument the listed subsystems are calculated anew; with 0 the energies
    // already in the folder stay.
    ASSERT_EQ(p.analysis->CalcInputEnergy(Table({"Panel", "Cab"}), 1), 1);
    CZuRpmFunc* panel = p.Energy("Panel");
    CZuRpmFunc* cab = p.Energy("Cab");
    ASSERT_TRUE(panel && cab);
    // Mass times velocity squared: 5 x 0.01^2 = 5e-4 J.
    EXPECT_NEAR(panel->GetValue(0, 0), 5e-4, 5e-4 * 1e-12);
    // Pressure squared times volume over rho c^2: 1^2 x 1 / 142355.29 = 7.0247e-6 J.
    EXPECT_NEAR(cab->GetValue(0, 0), 1.0 / kRhoC2, 1e-12 / kRhoC2);
    // The number written out does not depend on kRhoC2, so a slip in that constant would show
    // here.
    EXPECT_NEAR(cab->GetValue(0, 0), 7.02e-6, 0.01e-6);
    EXPECT_EQ(cab->GetName(), QStringLiteral("Cab"));
    EXPECT_EQ(cab->GetKind(), 5);
    EXPECT_EQ(cab->GetRpmArray(), std::vector<double>{2500.0});
    EXPECT_EQ(cab->GetRpmData(0)->GetName(), QStringLiteral("2500"));
    EXPECT_TRUE(env.ui().Messages().empty());
    ExpectProgressHidden(env);
}

// One measured row: its RPM, and whether it should reach the 2500 RPM point.
struct RowCase {
    double rpm;
    bool counts;
};

class RowMatching : public ::testing::TestWithParam<RowCase> {};

// A measured row counts for a point when its RPM rounded to single
// precision equals the point: 2500.00001 does, 2500.01 does not.
TEST_P(RowMatching, TheRowRpmIsRoundedToSinglePrecision)
{
    TestEnvironment env;
    InputProject p(env.tempPath(), 1000.0, 1000.0, {{"Panel", false, 1.0}});
    // The second point, 2550, gets no row in either case and shows that an unmeasured point keeps
    // the energy 0.
    p.SetRange(2500.0f, 2550.0f, 50.0f);
    p.AddExperiment("Panel", {GetParam().rpm}, {{2.0}});
    ASSERT_EQ(p.analysis->CalcInputEnergy(Table({"Panel"}), 1), 1);
    CZuRpmFunc* f = p.Energy("Panel");
    ASSERT_TRUE(f);
    // A hit gives 1 kg x 2^2 = 4 J. Near 2500 neighbouring single-precision values lie about
    // 0.00024 apart, so 2500.00001 rounds to 2500 while 2500.01 remains a different number.
    EXPECT_NEAR(f->GetValue(0, 0), GetParam().counts ? 4.0 : 0.0, 1e-12);
    EXPECT_EQ(f->GetValue(1, 0), 0.0);
}

// The case names come from the flag alone, which is enough for one case of each; another case
// needs a distinct name, since GoogleTest refuses duplicates.
INSTANTIATE_TEST_SUITE_P(Rpms, RowMatching, ::testing::Values(RowCase{2500.00001, true}, RowCase{2500.01, false}),
                         [](const ::testing::TestParamInfo<RowCase>& i) { return i.param.counts ? "counts" : "not"; });

// The mean is taken band by band: an experiment enters it only in those bands where its energy is
// above zero.
TEST(InputEnergy, ExperimentsAreAveragedOverTheirPositiveEnergies)
{
    TestEnvironment env;
    // The range covers the bands 800, 1000 and 1250 Hz, hence three values in each row below.
    InputProject p(env.tempPath(), 800.0, 1250.0, {{"Panel", false, 5.0}});
    p.SetRange(2500.0f, 2500.0f, 50.0f);
    // Mode 0 is the plain arithmetic mean of the energies.
    p.root.GetHSEAOptions()->SetAveragingMode(0);
    p.AddExperiment("Panel", {2500.0}, {{0.01, 0.0, 0.0}});
    p.AddExperiment("Panel", {2500.0}, {{0.02, 0.0, 0.1}});
    p.AddExperiment("Panel", {2500.0}, {{0.0, 0.0, 0.0}});     // counts nowhere
    p.AddExperiment("Panel", {2500.0}, {{1.0, 1.0, 1.0}}, 0);  // not checked
    ASSERT_EQ(p.analysis->CalcInputEnergy(Table({"Panel"}), 1), 1);
    CZuRpmFunc* f = p.Energy("Panel");
    ASSERT_TRUE(f);
    // (0.0005 + 0.002) / 2 = 0.00125 J. Had the all-zero experiment counted, the divisor would be
    // 3 and the result 0.00083 J.
    EXPECT_NEAR(f->GetValue(0, 0), (5e-4 + 2e-3) / 2.0, 1e-15);
    // No checked experiment is positive in this band, so there is nothing to average and the
    // energy stays 0.
    EXPECT_EQ(f->GetValue(0, 1), 0.0);
    // Only the second experiment counts here: 5 x 0.1^2 = 0.05 J.
    EXPECT_NEAR(f->GetValue(0, 2), 0.05, 1e-15);

    // The robust estimate over decibels gives a single value back.
    p.root.GetHSEAOptions()->SetAveragingMode(2);
    ASSERT_EQ(p.analysis->CalcInputEnergy(Table({"Panel"}), 1), 1);
    // The tolerance is relative and wider than above because the value passes through logarithms
    // and back.
    EXPECT_NEAR(p.Energy("Panel")->GetValue(0, 2), 0.05, 0.05 * 1e-12);
}

TEST(InputEnergy, ElevenUnmeasuredSubsystemsListTenNamesAndAnEllipsis)
{
    TestEnvironment env;
    std::vector<Part> parts;
    QStringList names;
    for (int i = 1; i <= 12; ++i) {
        parts.push_back({QStringLiteral("S%1").arg(i), false, 1.0});
        names << QStringLiteral("S%1").arg(i);
    }
    InputProject p(env.tempPath(), 1000.0, 1000.0, parts);
    p.SetRange(2500.0f, 2500.0f, 50.0f);
    p.AddExperiment("S12", {2500.0}, {{1.0}});
    QStringList table = names;
    table.move(11, 0); // the measured one first: eleven without measurements follow
    // One measured subsystem does not save the calculation: a single unmeasured name in the table
    // is enough to refuse it all.
    EXPECT_EQ(p.analysis->CalcInputEnergy(Table(table), 1), 0);
    ASSERT_EQ(env.ui().Messages().size(), 1u);
    // Each listed name ends with a line feed and the ellipsis takes the place of the eleventh,
    // S11.
    EXPECT_EQ(env.ui().Messages()[0],
              FormatResString(InputEnergyIds::Unmeasured, {QStringLiteral("S1\nS2\nS3\nS4\nS5\nS6\nS7\nS8\nS9\nS10\n...")}));
    // The folder exists even after a refusal, but it stays empty: S12, though measured, gets no
    // energy either.
    ASSERT_TRUE(p.analysis->FindInputEnergyFolder());
    EXPECT_EQ(p.analysis->FindInputEnergyFolder()->GetChildCount(), 0);
}

// The two doors differ in mass, so the result tells whose mass was used with the borrowed
// velocity.
TEST(InputEnergy, ASubsystemWithoutMeasurementsBorrowsItsSymmetricOnesWithItsOwnMass)
{
    TestEnvironment env;
    InputProject p(env.tempPath(), 1000.0, 1000.0, {{"Door-L", false, 2.0}, {"Door-R", false, 8.0}});
    p.SetRange(2500.0f, 2500.0f, 50.0f);
    p.AddExperiment("Door-R", {2500.0}, {{0.1}});
    ASSERT_EQ(p.analysis->CalcInputEnergy(Table({"Door-L"}), 1), 1);
    CZuRpmFunc* f = p.Energy("Door-L");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->GetName(), QStringLiteral("Door-L"));
    // 0.1^2 x 2 kg = 0.02 J; the mass of Door-R would give 0.08 J.
    EXPECT_NEAR(f->GetValue(0, 0), 0.01 * 2.0, 1e-15);

    // Without borrowing the subsystem has no measurements.
    CCalcIEOptions options;
    options.SetUseSymmetricSubsystem(FALSE);
    p.analysis->SetIEOptions(options);
    EXPECT_EQ(p.analysis->CalcInputEnergy(Table({"Door-L"}), 1), 0);
    // One message in total also proves that the borrowing run before it raised none.
    ASSERT_EQ(env.ui().Messages().size(), 1u);
    EXPECT_EQ(env.ui().Messages()[0], FormatResString(InputEnergyIds::Unmeasured, {QStringLiteral("Door-L\n")}));
}

struct AverageCase {
    const char* label;
    float end;        // the range runs from 1000 RPM in steps of 50
    float width;      // moving-average width (RPM)
    int rpmMode;      // the DAQ project's RPM mode (0 sweep)
    int rows;         // rows left
    int trimmed;      // rows trimmed at each end
    int half;         // half width of the average (0: values as measured)
};

class MovingAverage : public ::testing::TestWithParam<AverageCase> {};

// Energies (r + 1)^2 J in row r: a window of five rows around row r
// averages to (r + 1)^2 + 2.
TEST_P(MovingAverage, SmoothsAndTrimsOnlyWhenTwiceTheHalfWidthIsBelowTheRows)
{
    const AverageCase& c = GetParam();
    TestEnvironment env;
    InputProject p(env.tempPath(), 1000.0, 1000.0, {{"Panel", false, 1.0}});
    p.SetRange(1000.0f, c.end, 50.0f);
    CCalcIEOptions options;
    // In steps of 50 RPM a width of 120 gives a half width of 2 rows, and a width of 40 gives 0,
    // which means no smoothing.
    options.SetMovingAverageWidth(c.width);
    p.analysis->SetIEOptions(options);
    p.Daq()->GetDAQConfig()->SetRpmMode(c.rpmMode);
    std::vector<double> rpms;
    Rows values;
    // Multiples of 50 are exact in single precision, so the comparison reliably includes the end
    // point: r = 10 gives 1500.
    for (int r = 0; 1000.0f + 50.0f * r <= c.end; ++r) {
        rpms.push_back(1000.0 + 50.0 * r);
        values.push_back({r + 1.0});
    }
    const int points = static_cast<int>(rpms.size());
    p.AddExperiment("Panel", rpms, values);

    ASSERT_EQ(p.analysis->CalcInputEnergy(Table({"Panel"}), 1), 1);
    CZuRpmFunc* f = p.Energy("Panel");
    ASSERT_TRUE(f);
    ASSERT_EQ(f->GetRpmCount(), c.rows);
    for (int i = 0; i < c.rows; ++i) {
        // Row i of the result is measured row i + trimmed, since the average drops rows that lack
        // a full window.
        const int r = i + c.trimmed;
        EXPECT_EQ(f->GetRpm(i), rpms[static_cast<std::size_t>(r)]);
        // Row 2 for example: (1 + 4 + 9 + 16 + 25) / 5 = 11 = 3^2 + 2.
        const double expected = (r + 1.0) * (r + 1.0) + (c.half == 2 ? 2.0 : 0.0);
        EXPECT_NEAR(f->GetValue(i, 0), expected, 1e-12) << "row " << i;
    }
    // The analysis range keeps the rows the energies have.
    EXPECT_EQ(p.analysis->GetRPMOptions().GetStartRpm(), rpms[static_cast<std::size_t>(c.trimmed)]);
    // Eleven points with two trimmed at each end leave 1100 to 1400 RPM, seven points.
    EXPECT_EQ(p.analysis->GetRPMOptions().GetEndRpm(), rpms[static_cast<std::size_t>(points - 1 - c.trimmed)]);
    std::vector<double> left;
    EXPECT_EQ(p.analysis->GetRPMOptions().GetRpmPoints(left), c.rows);
}

// With a half width of 2 the rows must exceed 4: eleven become seven, five become one, four stay
// untouched. RPM mode 1 leaves the rows as measured whatever the width.
INSTANTIATE_TEST_SUITE_P(Widths, MovingAverage,
                         ::testing::Values(AverageCase{"Eleven120", 1500.0f, 120.0f, 0, 7, 2, 2},
                                           AverageCase{"Five120", 1200.0f, 120.0f, 0, 1, 2, 2},
                                           AverageCase{"Four120", 1150.0f, 120.0f, 0, 4, 0, 0},
                                           AverageCase{"Eleven40", 1500.0f, 40.0f, 0, 11, 0, 0},
                                           AverageCase{"Eleven120Fixed", 1500.0f, 120.0f, 1, 11, 0, 0}),
                         [](const ::testing::TestParamInfo<AverageCase>& i) { return i.param.label; });

TEST(InputEnergy, ASubsystemTheModelLacksIsRefusedByName)
{
    TestEnvironment env;
    InputProject p(env.tempPath(), 1000.0, 1000.0, {{"Panel", false, 5.0}});
    p.SetRange(2500.0f, 2500.0f, 50.0f);
    p.AddExperiment("Panel", {2500.0}, {{0.01}});
    // Ghost has an experiment, so the refusal can only come from the model, not from missing
    // measurements.
    p.AddExperiment("Ghost", {2500.0}, {{0.01}});
    EXPECT_EQ(p.analysis->CalcInputEnergy(Table({"Panel", "Ghost"}), 1), 0);
    ASSERT_EQ(env.ui().Messages().size(), 1u);
    EXPECT_EQ(env.ui().Messages()[0], FormatResString(ModelDbIds::SubsystemNotInModel, {QStringLiteral("Ghost")}));
    // Panel stands first in the table and is valid, yet nothing of it is stored.
    EXPECT_EQ(p.analysis->FindInputEnergyFolder()->GetChildCount(), 0);
    ExpectProgressHidden(env);
}

TEST(InputEnergy, AnExperimentWithoutItsBandFunctionFailsTheWholeCalculation)
{
    TestEnvironment env;
    InputProject p(env.tempPath(), 1000.0, 1000.0, {{"Panel", false, 5.0}, {"Cab", true, 1.0}});
    p.SetRange(2500.0f, 2500.0f, 50.0f);
    p.AddExperiment("Panel", {2500.0}, {{0.01}});
    // An experiment without rows still counts as a measurement, so the check for unmeasured
    // subsystems passes and the failure comes later, at the averaging.
    p.AddExperiment("Cab", {}, {});
    EXPECT_EQ(p.analysis->CalcInputEnergy(Table({"Panel", "Cab"}), 1), 0);
    ASSERT_EQ(env.ui().Messages().size(), 1u);
    EXPECT_EQ(env.ui().Messages()[0], ResString(InputEnergyIds::NoAverage));
    EXPECT_EQ(p.analysis->FindInputEnergyFolder()->GetChildCount(), 0);
    ExpectProgressHidden(env);
    // Panel was announced first, so the work had already begun when Cab failed; its energy is
    // dropped all the same.
    EXPECT_EQ(env.progress().Texts().front(), QStringLiteral("Calculating Energy for [Panel]..."));
}

TEST(InputEnergy, SkipExistingKeepsTheEnergiesTheFolderHolds)
{
    TestEnvironment env;
    InputProject p(env.tempPath(), 1000.0, 1000.0, {{"Panel", false, 1.0}, {"Cab", true, 1.0}});
    p.SetRange(2500.0f, 2500.0f, 50.0f);
    p.AddExperiment("Panel", {2500.0}, {{1.0}});
    ASSERT_EQ(p.analysis->CalcInputEnergy(Table({"Panel"}), 1), 1);
    CZuRpmFunc* first = p.Energy("Panel");
    p.AddExperiment("Cab", {2500.0}, {{1.0}});
    ASSERT_EQ(p.analysis->CalcInputEnergy(Table({"Panel", "Cab"}), 0), 1);
    // Comparing addresses shows that the very same function was kept, not one recalculated to
    // equal values.
    EXPECT_EQ(p.Energy("Panel"), first);
    ASSERT_TRUE(p.Energy("Cab"));
    ASSERT_EQ(p.analysis->CalcInputEnergy(Table({"Panel"}), 1), 1);
    EXPECT_NE(p.Energy("Panel"), first);
    // The new Panel replaced the old one instead of joining it, and Cab was left alone.
    EXPECT_EQ(p.analysis->FindInputEnergyFolder()->GetChildCount(), 2);
}

TEST(InputEnergy, OrderEnergiesTakeEachVectorForItsOrder)
{
    TestEnvironment env;
    InputProject p(env.tempPath(), 1000.0, 1000.0, {{"Panel", false, 5.0}});
    p.SetRange(1000.0f, 1100.0f, 50.0f);
    p.analysis->SetProjectType(CAnalysisProject::kOrderTracking);
    p.analysis->SetOrders(COrderList{2.0, 4.0});
    // The experiment starts without band values; its order data are built by hand below.
    CDAQExperiment* e = p.AddExperiment("Panel", {}, {});
    auto* columns = new CZuSubsystemTable;
    // Order 6 is measured but not asked for, so it must not reach the result.
    for (const char* c : {"Order#2", "Order#4", "Order#6"})
        columns->Add(QString::fromLatin1(c));
    auto* measured = new COTMultiVecFunc(QStringLiteral("Order Data"), columns, 2, e, ElementKind::OrderResponse);
    measured->SetSubsystemName(QStringLiteral("Panel"));
    measured->DataIndex(0) = 1000.0;
    measured->DataIndex(1) = 1100.0;
    // Row 1000 RPM holds 0.1, 0.2, 0.3 and row 1100 RPM a tenth of that, so a swapped order or row
    // changes the energy.
    for (int c = 0; c < 3; ++c) {
        measured->DataValue(0, c) = 0.1 * (c + 1);
        measured->DataValue(1, c) = 0.01 * (c + 1);
    }
    e->AddChild(measured);

    ASSERT_EQ(p.analysis->CalcInputEnergy(Table({"Panel"}), 1), 1);
    auto* f = dynamic_cast<COTMultiVecFunc*>(p.analysis->FindInputEnergyFolder()->FindBySubsystem("Panel"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->GetKind(), 5);
    EXPECT_EQ(f->GetOrderList(), (COrderList{2.0, 4.0}));
    ASSERT_EQ(f->GetSubsystemCount(), 2);
    EXPECT_EQ(f->GetColumnTable()->At(1), FormatResString(InputEnergyIds::OrderName, {4.0}));
    // The rows follow the points of the analysis, three of them, not the two that were measured.
    ASSERT_EQ(f->GetDataCount(), 3);
    EXPECT_EQ(f->GetIndexArray(), (std::vector<double>{1000.0, 1050.0, 1100.0}));
    EXPECT_NEAR(f->DataValue(0, 0), 0.01 * 5.0, 1e-15);
    // Order 4 took the second vector: 0.2^2 x 5 kg = 0.2 J.
    EXPECT_NEAR(f->DataValue(0, 1), 0.04 * 5.0, 1e-15);
    EXPECT_EQ(f->DataValue(1, 0), 0.0); // 1050 RPM was not measured
    EXPECT_NEAR(f->DataValue(2, 1), 0.0004 * 5.0, 1e-15);
}

TEST(InputEnergy, ExternalDataStartFromZeroEnergies)
{
    TestEnvironment env;
    InputProject p(env.tempPath(), 800.0, 1250.0, {{"Panel", false, 5.0}, {"Cab", true, 1.0}});
    p.SetRange(1000.0f, 1100.0f, 50.0f);
    // No experiment was added: this way needs no measurements and gives each listed subsystem a
    // function filled with zeros.
    p.analysis->CalcInputEnergyFromExternalData(Table({"Panel", "Cab"}));
    CInputEnergyFolder* folder = p.analysis->FindInputEnergyFolder();
    ASSERT_TRUE(folder);
    ASSERT_EQ(folder->GetChildCount(), 2);
    CZuRpmFunc* f = p.Energy("Cab");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->GetRpmArray(), (std::vector<double>{1000.0, 1050.0, 1100.0}));
    EXPECT_EQ(f->GetFreqCount(), 3);
    for (int r = 0; r < 3; ++r)
        for (int b = 0; b < 3; ++b)
            EXPECT_EQ(f->GetValue(r, b), 0.0);
}
