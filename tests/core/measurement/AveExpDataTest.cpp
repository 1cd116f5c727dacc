// Averaging of measured results over experiments: RPM functions on a
// common grid or on confirmed RPM points, order-tracking functions, and
// energies at one RPM.
#include "core/measurement/RpmSettingPrompt.h"
#include "core/project/SyntheticRunUp.h"
#include "core/channels/Sensor.h"
#include "core/channels/SensorProject.h"
#include "core/measurement/DaqExpGroups.h"
#include "core/measurement/ExpData.h"
#include "core/measurement/ExpInfo.h"
#include "core/project/ProjectProviders.h"
#include "core/projectbase/ProjectFolders.h"
#include "platform/Format.h"
#include "platform/Resources.h"

#include "core/results/ZuOTFunc.h"
#include "core/results/ZuOTSelFuncs.h"
#include "core/results/ZuRpmFunc.h"
#include "core/elements/ZuStringList.h"
#include "core/measurement/AveExpData.h"
#include "core/results/RPMOptions.h"
#include "core/model/HSEAOptions.h"
#include "core/modeldb/ModelData.h"
#include "platform/ScopedHook.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {
const QString kCab = QStringLiteral("Cab (air)");

// Stores an RPM function of the cabin with two frequencies (100, 125 Hz):
// values[row][freq].
void GiveRpmFunc(CDAQExperiment* e, const std::vector<double>& rpms, const std::vector<std::vector<double>>& values)
{
    std::unique_ptr<CZuRpmFunc> f(CZuRpmFunc::CreateRpmFunc(kCab, 87, nullptr, kCab, std::vector<double>{100.0, 125.0}, rpms));
    for (std::size_t r = 0; r < values.size(); ++r)
        for (std::size_t j = 0; j < values[r].size(); ++j)
            f->DataValue(static_cast<int>(r), static_cast<int>(j)) = values[r][j];
    CMElementList one;
    one.Add(f.get());
    e->StoreResults(one);
}

// Stores the cabin's order-2 function with one row per RPM, each holding value.
void GiveOrderFunc(CDAQExperiment* e, const std::vector<double>& rpms, double value)
{
    auto* table = new CZuSubsystemTable;
    table->Add(QStringLiteral("Order#2"));
    const int rows = static_cast<int>(rpms.size());
    std::unique_ptr<COTMultiVecFunc> o(new COTMultiVecFunc(FormatResString(MeasurementIds::OrderDataName, {kCab}),
                                                           table, rows, nullptr, ElementKind::OrderResponse));
    o->SetSubsystemName(kCab);
    o->SetOrderList(COrderList{2.0});
    for (int r = 0; r < rows; ++r) {
        o->DataIndex(r) = rpms[static_cast<std::size_t>(r)];
        o->DataValue(r, 0) = value;
    }
    CMElementList one;
    one.Add(o.get());
    e->StoreResults(one);
}

struct Averaging {
    explicit Averaging(const QString& folder) : x(folder, synthetic::MakeSpec(2, 1, 1))
    {
        average.SetProject(x.daq);
        x.m_doc.GetProject()->GetHSEAOptions()->SetAveragingMode(0); // RMS
    }
    synthetic::Experiment x;
    CAveExpData average;
};
} // namespace

TEST(AveExpData, ExperimentsOnOneGridAverageCellByCellSkippingZeros)
{
    testing_support::TestEnvironment env;
    Averaging a(env.tempPath());
    const std::vector<double> rpms{1000.0, 1050.0, 1100.0};
    GiveRpmFunc(a.x.experiments[0], rpms, {{3.0, 0.0}, {1.0, 0.0}, {2.0, 5.0}});
    GiveRpmFunc(a.x.experiments[1], rpms, {{4.0, 0.0}, {0.0, 0.0}, {2.0, 5.0}});
    std::unique_ptr<CZuRpmFunc> f(a.average.AverageRpmFunctions(kCab, nullptr, FALSE, nullptr));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->GetRpmArray(), rpms);
    EXPECT_EQ(f->GetSubsystemName(), kCab);
    EXPECT_EQ(f->GetKind(), ElementKind::BandResponse);
    EXPECT_DOUBLE_EQ(f->GetValue(0, 0), std::sqrt((9.0 + 16.0) / 2.0));
    EXPECT_DOUBLE_EQ(f->GetValue(1, 0), 1.0); // the other experiment's 0 does not count
    EXPECT_DOUBLE_EQ(f->GetValue(2, 1), 5.0);
    EXPECT_EQ(f->GetValue(0, 1), 0.0);        // 0 everywhere stays 0

    // The robust estimate in dB of a single value is that value.
    a.x.m_doc.GetProject()->GetHSEAOptions()->SetAveragingMode(2);
    f.reset(a.average.AverageRpmFunctions(kCab, nullptr, FALSE, nullptr));
    EXPECT_NEAR(f->GetValue(1, 0), 1.0, 1e-12);
}

TEST(AveExpData, DifferentRowsNeedTheConfirmedRange)
{
    testing_support::TestEnvironment env;
    Averaging a(env.tempPath());
    GiveRpmFunc(a.x.experiments[0], {1000.0, 2000.0}, {{1.0, 1.0}, {3.0, 3.0}});
    GiveRpmFunc(a.x.experiments[1], {1000.0, 1500.0, 2000.0}, {{1.0, 1.0}, {2.0, 2.0}, {3.0, 3.0}});
    EXPECT_EQ(a.average.AverageRpmFunctions(kCab, nullptr, FALSE, nullptr), nullptr);
    EXPECT_TRUE(env.ui().Messages().empty());

    CDAQConfig* config = a.x.daq->GetDAQConfig();
    config->SetStartRpm(1000);
    config->SetEndRpm(2000);
    config->SetRpmStep(100);
    float shownStart = 0, shownEnd = 0, shownStep = 0;
    CScopedHook rpmPrompt = InstallHook(SetRpmSettingPrompt, [&](CRPMOptions& o) {
        shownStart = o.GetStartRpm();
        shownEnd = o.GetEndRpm();
        shownStep = o.GetRpmStep();
        return true;
    });
    a.x.m_doc.SetModifiedFlag(FALSE);
    std::unique_ptr<CZuRpmFunc> f(a.average.AverageRpmFunctions(kCab, nullptr, TRUE, nullptr));
    rpmPrompt.Restore();
    // The range confirmed as shown keeps the acquisition settings: the
    // project stays unmodified.
    EXPECT_FALSE(a.x.m_doc.IsModified());
    EXPECT_EQ(shownStart, 1000.0f);
    EXPECT_EQ(shownEnd, 2000.0f);
    EXPECT_EQ(shownStep, 100.0f);
    ASSERT_TRUE(f);
    ASSERT_EQ(f->GetRpmCount(), 11);
    // Both resampled onto 1500 RPM: 2 (experiment 1 interpolated) and 2.
    EXPECT_NEAR(f->GetValue(5, 0), 2.0, 1e-9);

    // Without a prompt the dialog counts as cancelled.
    EXPECT_EQ(a.average.AverageRpmFunctions(kCab, nullptr, TRUE, nullptr), nullptr);
}

TEST(AveExpData, GivenRangeOptionsMakeTheRowsAndAnEmptyRangeNone)
{
    testing_support::TestEnvironment env;
    Averaging a(env.tempPath());
    GiveRpmFunc(a.x.experiments[0], {1000.0, 2000.0}, {{1.0, 1.0}, {3.0, 3.0}});
    CRPMOptions backwards;
    backwards.SetStartRpm(2000.0f);
    backwards.SetEndRpm(1000.0f);
    std::unique_ptr<CZuRpmFunc> f(a.average.AverageRpmFunctions(kCab, nullptr, FALSE, &backwards));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->GetRpmCount(), 0);
}

TEST(AveExpData, NoCheckedMeasurementIsSaidToInteractiveCallersOnly)
{
    testing_support::TestEnvironment env;
    Averaging a(env.tempPath());
    for (CDAQExperiment* e : a.x.experiments)
        e->SetCheck(0);
    EXPECT_EQ(a.average.AverageRpmFunctions(kCab, nullptr, FALSE, nullptr), nullptr);
    EXPECT_TRUE(env.ui().Messages().empty());
    EXPECT_EQ(a.average.AverageRpmFunctions(kCab, nullptr, TRUE, nullptr), nullptr);
    ASSERT_EQ(env.ui().Messages().size(), 1u);
    EXPECT_EQ(env.ui().Messages()[0], ResString(MeasurementIds::NoCheckedMeasurement));
}

TEST(AveExpData, OrderTrackingGridUsesTheWholeRpmStep)
{
    testing_support::TestEnvironment env;
    Averaging a(env.tempPath());
    const std::vector<double> rpms{1000.0, 1062.5, 1125.0};
    for (CDAQExperiment* e : a.x.experiments) {
        GiveRpmFunc(e, rpms, {{1.0, 1.0}, {1.0, 1.0}, {1.0, 1.0}});
        GiveOrderFunc(e, rpms, 2.0);
    }
    std::unique_ptr<CZuOTFunc> f(a.average.AverageOTFunctions(kCab, nullptr, FALSE));
    ASSERT_TRUE(f);
    ASSERT_EQ(f->GetOrderCount(), 1);
    CZuRpmFunc* table = f->GetRpmFunc(0);
    EXPECT_EQ(table->GetRpmArray(), (std::vector<double>{1000.0, 1062.0, 1124.0}));
    // Order 2 at 1000 RPM is 33.3 Hz: the 31.5 Hz third octave (index 2 from 20 Hz).
    EXPECT_DOUBLE_EQ(table->GetValue(0, 2), 2.0);
    EXPECT_EQ(table->GetValue(0, 3), 0.0);
}

// Order 2 at 4250 RPM is 141.67 Hz, above the 141.25 Hz edge of the 125 Hz
// band; the average puts it where identification, response and comparison
// look for an order value: the band of the whole-hertz frequency, 141 Hz
// (the 125 Hz band).
TEST(AveExpData, OrderAverageAtABandEdgeUsesTheWholeHertzBand)
{
    testing_support::TestEnvironment env;
    Averaging a(env.tempPath());
    for (CDAQExperiment* e : a.x.experiments) {
        GiveRpmFunc(e, {4250.0}, {{1.0, 1.0}});
        GiveOrderFunc(e, {4250.0}, 4.0);
    }
    std::unique_ptr<CZuOTFunc> f(a.average.AverageOTFunctions(kCab, nullptr, FALSE));
    ASSERT_TRUE(f);
    CZuRpmFunc* table = f->GetRpmFunc(0);
    ASSERT_EQ(table->GetRpmCount(), 1);
    const std::vector<double> freqs = table->GetFreqArray();
    const auto band = [&](double centre) {
        return static_cast<int>(std::find(freqs.begin(), freqs.end(), centre) - freqs.begin());
    };
    ASSERT_LT(band(160.0), table->GetFreqCount());
    EXPECT_DOUBLE_EQ(table->GetValue(0, band(125.0)), 4.0);
    EXPECT_EQ(table->GetValue(0, band(160.0)), 0.0);
}

TEST(AveExpData, EnergyOfOnePascalInOneCubicMetre)
{
    CModelCavity cavity(QStringLiteral("Cab"), 5);
    cavity.m_dVolume = 1.0;
    EXPECT_DOUBLE_EQ(CAveExpData::EnergyFactor(&cavity) * 1.0 * 1.0, 1.0 / 142355.29);
    CModelShell shell(QStringLiteral("Floor"), 1);
    shell.m_dMass = 12.5;
    EXPECT_DOUBLE_EQ(CAveExpData::EnergyFactor(&shell), 12.5);
    EXPECT_EQ(CAveExpData::EnergyFactor(nullptr), 0.0);

    testing_support::TestEnvironment env;
    Averaging a(env.tempPath());
    GiveRpmFunc(a.x.experiments[0], {1000.0}, {{1.0, 2.0}});
    std::vector<double> energy;
    ASSERT_TRUE(a.average.AverageEnergyAtRpm(kCab, 1500, energy)); // no experiment has 1500 RPM
    EXPECT_EQ(energy, (std::vector<double>{0.0, 0.0}));
    EXPECT_FALSE(a.average.AverageEnergyAtRpm(QStringLiteral("Nowhere"), 1000, energy));
}

TEST(AveExpData, OrderAverageFillsOnlyTheRowsTheResultHas)
{
    testing_support::TestEnvironment env;
    Averaging a(env.tempPath());
    // Half an RPM apart: the whole step is 0, so the result has one row
    // while the functions have three.
    const std::vector<double> rpms{1000.0, 1000.5, 1001.0};
    for (CDAQExperiment* e : a.x.experiments) {
        GiveRpmFunc(e, rpms, {{1.0, 1.0}, {1.0, 1.0}, {1.0, 1.0}});
        GiveOrderFunc(e, rpms, 3.0);
    }
    std::unique_ptr<CZuOTFunc> f(a.average.AverageOTFunctions(kCab, nullptr, FALSE));
    ASSERT_TRUE(f);
    CZuRpmFunc* table = f->GetRpmFunc(0);
    ASSERT_EQ(table->GetRpmCount(), 1);
    EXPECT_DOUBLE_EQ(table->GetValue(0, 2), 3.0);
}

TEST(AveExpData, ProjectsAndGroupsKeepTheirLastAverage)
{
    testing_support::TestEnvironment env;
    Averaging a(env.tempPath());
    GiveRpmFunc(a.x.experiments[0], {1000.0}, {{1.0, 2.0}});
    GiveRpmFunc(a.x.experiments[1], {1000.0}, {{1.0, 2.0}});
    CMElement* first = a.x.daq->AverageExperimentData(kCab, FALSE);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(a.x.daq->GetAveragedResult(), first);
    EXPECT_EQ(a.x.daq->AverageExperimentData(QStringLiteral("Nowhere"), FALSE), nullptr);
    EXPECT_EQ(a.x.daq->GetAveragedResult(), nullptr); // the previous one is gone

    auto* group = dynamic_cast<CVARNOExp*>(a.x.experiments[1]->GetOwner());
    auto* averaged = dynamic_cast<CZuRpmFunc*>(group->AverageExperimentData(kCab, FALSE));
    ASSERT_NE(averaged, nullptr);
    EXPECT_EQ(group->GetAveragedResult(), averaged);
    EXPECT_DOUBLE_EQ(averaged->GetValue(0, 1), 2.0);
}

// ---------------------------------------------------------------- averaging on chosen RPM points

namespace {
// An RPM function of one frequency (100 Hz): one value per RPM row.
std::unique_ptr<CZuRpmFunc> OneBandFunc(const std::vector<double>& rpms, const std::vector<double>& values)
{
    std::unique_ptr<CZuRpmFunc> f(CZuRpmFunc::CreateRpmFunc(kCab, 87, nullptr, kCab, std::vector<double>{100.0}, rpms));
    for (std::size_t r = 0; r < values.size(); ++r)
        f->DataValue(static_cast<int>(r), 0) = values[r];
    return f;
}

CRPMOptions RangeOptions(float start, float end, float step)
{
    CRPMOptions o;
    o.SetMode(CRPMOptions::kRangeMode);
    o.SetStartRpm(start);
    o.SetEndRpm(end);
    o.SetRpmStep(step);
    return o;
}
} // namespace

TEST(AveExpDataOnRpmPoints, RangeResamplesEachFunctionLinearlyThenTakesTheRms)
{
    // Different grids: a (1000 -> 1, 2000 -> 3) and b (1000 -> 2, 1500 -> 4,
    // 2000 -> 6). Below the first row and above the last nothing was
    // measured: no level there, not that of the nearest row.
    const auto a = OneBandFunc({1000.0, 2000.0}, {1.0, 3.0});
    const auto b = OneBandFunc({1000.0, 1500.0, 2000.0}, {2.0, 4.0, 6.0});
    const CRPMOptions range = RangeOptions(750.0f, 2250.0f, 250.0f);
    std::unique_ptr<CZuRpmFunc> f(CAveExpData::AverageOnRpmPoints({a.get(), b.get()}, range, {100.0, 125.0}, 0, kCab, nullptr));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->GetRpmArray(), (std::vector<double>{750.0, 1000.0, 1250.0, 1500.0, 1750.0, 2000.0, 2250.0}));
    EXPECT_EQ(f->GetFreqArray(), (std::vector<double>{100.0, 125.0}));
    EXPECT_EQ(f->GetName(), kCab);
    EXPECT_EQ(f->GetSubsystemName(), kCab);
    EXPECT_EQ(f->GetKind(), 87);
    EXPECT_EQ(f->GetAxisMode(), 0);
    EXPECT_EQ(f->GetRpmData(2)->GetName(), QStringLiteral("1250.00"));
    struct Cell {
        int row;
        double a, b;
    };
    for (const Cell& c : {Cell{0, 0.0, 0.0}, Cell{1, 1.0, 2.0}, Cell{2, 1.5, 3.0}, Cell{3, 2.0, 4.0},
                          Cell{4, 2.5, 5.0}, Cell{5, 3.0, 6.0}, Cell{6, 0.0, 0.0}}) {
        SCOPED_TRACE(c.row);
        EXPECT_NEAR(f->GetValue(c.row, 0), std::sqrt((c.a * c.a + c.b * c.b) / 2.0), 1e-12);
        EXPECT_EQ(f->GetValue(c.row, 1), 0.0); // a band the functions do not have
    }
}

TEST(AveExpDataOnRpmPoints, EachMethodAveragesTheCountingValues)
{
    // Values 1 and 4 (and one that does not count): RMS sqrt(17/2), the dB
    // estimate of two levels their mean, 10^((0 + 12.04) / 20) = 2.
    const double nan = std::nan("");
    struct Case {
        int method;
        double expected;
    };
    for (const Case& c : {Case{0, std::sqrt(8.5)}, Case{1, std::sqrt(8.5)}, Case{2, 2.0}, Case{3, 0.0}}) {
        SCOPED_TRACE(c.method);
        for (double ignored : {0.0, nan}) {
            const auto a = OneBandFunc({1000.0}, {1.0});
            const auto b = OneBandFunc({1000.0}, {ignored});
            const auto d = OneBandFunc({1000.0}, {4.0});
            std::unique_ptr<CZuRpmFunc> f(CAveExpData::AverageOnRpmPoints({a.get(), b.get(), d.get()},
                                                                          RangeOptions(1000.0f, 1000.0f, 50.0f),
                                                                          {100.0}, c.method, kCab, nullptr));
            ASSERT_TRUE(f);
            EXPECT_NEAR(f->GetValue(0, 0), c.expected, 1e-12);
        }
    }
}

TEST(AveExpDataOnRpmPoints, ListReadsTheSharedGridRowByRow)
{
    // The list has a row more than the functions: it stays 0. The functions
    // are read by row, whatever RPM the list gives the row.
    const auto a = OneBandFunc({1000.0, 1100.0}, {3.0, 1.0});
    const auto b = OneBandFunc({1000.0, 1100.0}, {4.0, 1.0});
    CRPMOptions list;
    list.SetMode(CRPMOptions::kListMode);
    for (float rpm : {1000.0f, 1100.0f, 1200.0f})
        list.GetRpmList().Add(rpm);
    std::unique_ptr<CZuRpmFunc> f(CAveExpData::AverageOnRpmPoints({a.get(), b.get()}, list, {100.0}, 0, kCab, nullptr));
    ASSERT_TRUE(f);
    ASSERT_EQ(f->GetRpmCount(), 3);
    EXPECT_DOUBLE_EQ(f->GetValue(0, 0), std::sqrt(12.5));
    EXPECT_DOUBLE_EQ(f->GetValue(1, 0), 1.0);
    EXPECT_EQ(f->GetValue(2, 0), 0.0);
    // The sources are left as they were.
    EXPECT_EQ(a->GetValue(0, 0), 3.0);
    EXPECT_EQ(a->GetRpmCount(), 2);

    CRPMOptions fixed;
    fixed.SetMode(CRPMOptions::kListMode);
    fixed.GetRpmList().Add(3000.0f);
    f.reset(CAveExpData::AverageOnRpmPoints({a.get(), b.get()}, fixed, {100.0}, 0, kCab, nullptr));
    ASSERT_EQ(f->GetRpmArray(), (std::vector<double>{3000.0}));
    EXPECT_DOUBLE_EQ(f->GetValue(0, 0), std::sqrt(12.5));

    EXPECT_EQ(CAveExpData::AverageOnRpmPoints({}, list, {100.0}, 0, kCab, nullptr), nullptr);
}

TEST(AveExpData, OrderTrackingSaysDifferentRowsOnlyWhenThereAreFunctions)
{
    testing_support::TestEnvironment env;
    Averaging a(env.tempPath());
    // No experiment has an RPM function of the subsystem: nothing to
    // compare, so nothing is said.
    EXPECT_EQ(a.average.AverageOTFunctions(kCab, nullptr, TRUE), nullptr);
    EXPECT_TRUE(env.ui().Messages().empty());

    GiveRpmFunc(a.x.experiments[0], {1000.0, 2000.0}, {{1.0, 1.0}, {3.0, 3.0}});
    GiveRpmFunc(a.x.experiments[1], {1000.0, 1500.0, 2000.0}, {{1.0, 1.0}, {2.0, 2.0}, {3.0, 3.0}});
    EXPECT_EQ(a.average.AverageOTFunctions(kCab, nullptr, FALSE), nullptr);
    EXPECT_TRUE(env.ui().Messages().empty());
    EXPECT_EQ(a.average.AverageOTFunctions(kCab, nullptr, TRUE), nullptr);
    ASSERT_EQ(env.ui().Messages().size(), 1u);
    EXPECT_EQ(env.ui().Messages()[0], ResString(MeasurementIds::RpmRowsDiffer));
}
