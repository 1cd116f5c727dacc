// The comparison of calculated levels with measurement: the measured data
// averaged and put on the calculation's decibel reference, its moving
// average, missing measurements, and how the analysis project hangs the
// comparison under the result data.
#include "core/analysis/AnalysisFixtures.h"
#include "core/analysis/CompExpData.h"
#include "core/analysis/ZuOTResultData.h"
#include "core/analysis/ZuRpmResultData.h"
#include "core/bands/OctaveManager.h"
#include "core/elements/ElementKinds.h"
#include "core/elements/ResultRemade.h"
#include "core/elements/ZuStringList.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqProject.h"
#include "core/measurement/ExpInfo.h"
#include "core/model/HSEAOptions.h"
#include "core/results/MultiVectorFunction.h"
#include "core/results/ZuOTFunc.h"
#include "core/results/ZuOTSelFuncs.h"
#include "core/results/ZuRpmFunc.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "platform/Resources.h"
#include "platform/ScopedHook.h"
#include "core/results/ResultEnvironment.h"
#include "support/AWeightingReference.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

using analysis_test::ChainProject;
using analysis_test::RecordingWindow;
using testing_support::TestEnvironment;

namespace {

using analysis_test::kInf;

// The chain with a DAQ project (RPM step 50, one band at 1000 Hz) holding
// one checked experiment on S3 (a cavity, pressure in Pa) and S1 (a shell,
// velocity in m/s), averaged by RMS.
class CompExp : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(chain.analytical);
        a = chain.analysis;
        a->SetDAQProjectID(daq->GetID());
        chain.root.GetHSEAOptions()->SetAveragingMode(0);
        daq->SetOctaveManagerEx(new COctaveManagerEx(0, 1000.0, 1000.0));
        experiment = new CDAQExperiment(QStringLiteral("01"), daq);
        experiment->SetCheck(1);
        experiment->GetExpInfo()->SetSubsystemName(0, QStringLiteral("S3"));
        experiment->GetExpInfo()->SetSubsystemName(1, QStringLiteral("S1"));
        daq->AddChild(experiment);
        data = new CZuRpmResultData(nullptr, QString(), a, ElementKind::RpmResultData, -1, 0.0, 0.0);
        a->AddChild(data);
    }
    // A measured function of the subsystem at one band: one value per RPM.
    void Measure(const char* subsystem, const std::vector<double>& rpms, const std::vector<double>& values)
    {
        CZuRpmFunc* f = CZuRpmFunc::CreateRpmFunc(QString::fromLatin1(subsystem), ElementKind::BandResponse, experiment,
                                                  QString::fromLatin1(subsystem), std::vector<double>{1000.0}, rpms);
        for (std::size_t r = 0; r < values.size(); ++r)
            f->DataValue(static_cast<int>(r), 0) = values[r];
        experiment->AddChild(f);
    }
    // A calculated level of the subsystem (with wave suffix) under the result data.
    CZuRpmFunc* Calculated(const char* subsystem, int kind, const std::vector<double>& rpms, double level = 70.0)
    {
        CZuRpmFunc* f = CZuRpmFunc::CreateRpmFunc(QStringLiteral("Level [%1]").arg(subsystem), kind, data,
                                                  QString::fromLatin1(subsystem), std::vector<double>{1000.0}, rpms);
        for (int r = 0; r < f->GetRpmCount(); ++r)
            f->DataValue(r, 0) = level + r;
        data->AddChild(f);
        return f;
    }
    std::unique_ptr<CZuRpmMultiVecFunc> Compare(CZuRpmFunc* calc)
    {
        CCompExpData c;
        c.SetCalcFunc(calc);
        c.SetProject(a);
        return std::unique_ptr<CZuRpmMultiVecFunc>(c.MakeRpmComparison());
    }

    TestEnvironment env;
    ChainProject chain{env.tempPath()};
    CDaqProject* daq = chain.root.AddDaqProject();
    CAnalysisProject* a = nullptr;
    CDAQExperiment* experiment = nullptr;
    CZuRpmResultData* data = nullptr;
};

TEST_F(CompExp, MeasuredLevelsAreOnTheCalculationsReference)
{
    Measure("S3", {1200.0, 1300.0}, {1.0, 2.0});
    Measure("S1", {1200.0, 1300.0}, {0.001, 0.01});

    std::unique_ptr<CZuRpmMultiVecFunc> spl = Compare(Calculated("S3-", ElementKind::Spl, {1200.0, 1250.0, 1300.0}));
    ASSERT_NE(spl, nullptr);
    EXPECT_EQ(spl->GetKind(), ElementKind::SplComparison);
    EXPECT_EQ(spl->GetName(), QStringLiteral("SPL Comparison [S3-]"));
    EXPECT_EQ(spl->GetSubsystemName(), QStringLiteral("S3-"));
    EXPECT_EQ(spl->GetOwner(), nullptr);
    ASSERT_EQ(spl->GetRpmCount(), 3);
    const CZuVecFunc* at1200 = spl->GetVecFunc(0);
    EXPECT_EQ(at1200->GetSubsystemTable()->Names(), QStringList({"Exp", "Calc"}));
    EXPECT_EQ(at1200->GetKind(), ElementKind::Spl);
    EXPECT_EQ(at1200->GetIndexArray(), std::vector<double>{1000.0});
    EXPECT_NEAR(at1200->DataValue(0, 0), 93.9794, 1e-4); // 1 Pa re 20 uPa
    EXPECT_EQ(at1200->DataValue(0, 1), 70.0);
    // 1250 RPM was not measured: missing, not 0 dB.
    EXPECT_EQ(spl->GetVecFunc(1)->DataValue(0, 0), kInf);
    EXPECT_EQ(spl->GetVecFunc(1)->DataValue(0, 1), 71.0);
    EXPECT_NEAR(spl->GetVecFunc(2)->DataValue(0, 0), 93.9794 + 6.0206, 1e-4);

    std::unique_ptr<CZuRpmMultiVecFunc> vib = Compare(Calculated("S1-F", ElementKind::VibrationLevel, {1200.0, 1300.0}));
    ASSERT_NE(vib, nullptr);
    EXPECT_EQ(vib->GetKind(), ElementKind::VibrationLevelComparison);
    EXPECT_EQ(vib->GetName(), QStringLiteral("Vibration Level Comparison [S1-F]"));
    EXPECT_NEAR(vib->GetVecFunc(0)->DataValue(0, 0), -60.0, 1e-9); // 0.001 m/s re 1 m/s
    EXPECT_NEAR(vib->GetVecFunc(1)->DataValue(0, 0), -40.0, 1e-9);
}

// Measured 0.1 (k + 1) Pa at 1000 + 50 k RPM (k = 0 .. 20), compared at
// 1500 RPM (k = 10): the RMS over 2n + 1 rows around it with
// n = width / step.
struct SmoothingCase {
    float width;
    double pressure;
};

class CompExpSmoothing : public CompExp, public ::testing::WithParamInterface<SmoothingCase> {};

TEST_P(CompExpSmoothing, TheMovingAverageWidthCoversWholeRpmSteps)
{
    std::vector<double> rpms, values;
    for (int k = 0; k <= 20; ++k) {
        rpms.push_back(1000.0 + 50.0 * k);
        values.push_back(0.1 * (k + 1));
    }
    Measure("S3", rpms, values);
    CCalcIEOptions options;
    options.SetMovingAverageWidth(GetParam().width);
    a->SetIEOptions(options);
    std::unique_ptr<CZuRpmMultiVecFunc> c = Compare(Calculated("S3-", ElementKind::Spl, {1500.0, 1000.0}));
    ASSERT_NE(c, nullptr);
    EXPECT_NEAR(c->GetVecFunc(0)->DataValue(0, 0), 20.0 * std::log10(GetParam().pressure / 2e-5), 1e-9);
    // Rows without a whole window around them have no average.
    EXPECT_EQ(c->GetVecFunc(1)->DataValue(0, 0), GetParam().width >= 50.0f ? kInf : 20.0 * std::log10(0.1 / 2e-5));
}

INSTANTIATE_TEST_SUITE_P(
    Widths, CompExpSmoothing,
    ::testing::Values(SmoothingCase{0.0f, 1.1},
                      // 7 rows: 0.8 ... 1.4 Pa, mean square 8.75 / 7
                      SmoothingCase{150.0f, std::sqrt(8.75 / 7.0)},
                      // 5 rows (120 / 50 truncates to 2): 0.9 ... 1.3 Pa, mean square 6.15 / 5
                      SmoothingCase{120.0f, std::sqrt(6.15 / 5.0)}));

TEST_F(CompExp, TheProjectHangsTheComparisonUnderTheResultData)
{
    RecordingWindow window;
    const CScopedHook scoped = InstallHook(SetProjectWindow, &window);
    Measure("S3", {1200.0}, {1.0});
    CZuRpmFunc* calc = Calculated("S3-", ElementKind::Spl, {1200.0});
    CZuRpmMultiVecFunc* first = a->CreateExpComparison(calc);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetOwner(), data);
    EXPECT_EQ(CZuRpmResultData::FindComparisonFunc(data, QStringLiteral("S3-")), first);
    CZuRpmMultiVecFunc* second = a->CreateExpComparison(calc);
    ASSERT_NE(second, nullptr);
    // The new one is in its place before the earlier one goes.
    EXPECT_EQ(window.calls, QStringList({"add SPL Comparison [S3-]", "add SPL Comparison [S3-]",
                                         "remove SPL Comparison [S3-] (attached)"}));
    EXPECT_EQ(data->GetChildCount(), 2); // the calculated function and one comparison

    // Nothing measured on S1: no comparison, nothing attached.
    window.calls.clear();
    EXPECT_EQ(a->CreateExpComparison(Calculated("S1-F", ElementKind::VibrationLevel, {1200.0})), nullptr);
    EXPECT_TRUE(window.calls.isEmpty());
    // A function outside a result data set.
    std::unique_ptr<CZuRpmFunc> loose(CZuRpmFunc::CreateRpmFunc(QStringLiteral("L"), ElementKind::Spl, nullptr,
                                                                QStringLiteral("S3-"), std::vector<double>{1000.0},
                                                                std::vector<double>{1200.0}));
    EXPECT_EQ(a->CreateExpComparison(loose.get()), nullptr);
}

// Compared again, the earlier comparison is told as made again, with the
// new one in its place: what shows it shows the new one.
TEST_F(CompExp, ComparedAgainTheEarlierComparisonIsToldAsMadeAgain)
{
    Measure("S3", {1200.0}, {1.0});
    CZuRpmFunc* calc = Calculated("S3-", ElementKind::Spl, {1200.0});
    CZuRpmMultiVecFunc* first = a->CreateExpComparison(calc);
    ASSERT_NE(first, nullptr);
    std::vector<std::pair<CMElement*, CMElement*>> told;
    bool newInPlace = false;
    const CResultRemadeListener listener([&](CMElement* old, CMElement* replacement) {
        told.emplace_back(old, replacement);
        newInPlace = replacement && replacement->GetOwner() == data && old->GetOwner() == data;
    });
    CZuRpmMultiVecFunc* second = a->CreateExpComparison(calc);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].first, first);
    EXPECT_EQ(told[0].second, second);
    EXPECT_TRUE(newInPlace) << "told while both are whole, the new one in its place";
}

// A measured result made again: the comparison of its subsystem is made
// again from the measured data as they are now, in place of the old one,
// which is told as made again; one of a subsystem not measured again stays;
// one that comes out the same stays untold; one whose measurement went
// goes, told without a new one.
TEST_F(CompExp, ComparisonsFollowTheMeasuredDataMadeAgain)
{
    RecordingWindow window;
    const CScopedHook scoped = InstallHook(SetProjectWindow, &window);
    Measure("S3", {1200.0}, {1.0});
    Measure("S1", {1200.0}, {0.001});
    CZuRpmMultiVecFunc* spl = a->CreateExpComparison(Calculated("S3-", ElementKind::Spl, {1200.0}));
    CZuRpmMultiVecFunc* vib = a->CreateExpComparison(Calculated("S1-F", ElementKind::VibrationLevel, {1200.0}));
    ASSERT_NE(spl, nullptr);
    ASSERT_NE(vib, nullptr);
    EXPECT_NEAR(spl->GetVecFunc(0)->DataValue(0, 0), 93.9794, 1e-4); // 1 Pa re 20 uPa
    std::vector<std::pair<CMElement*, CMElement*>> told;
    const CResultRemadeListener listener([&](CMElement* old, CMElement* replacement) { told.emplace_back(old, replacement); });

    // The cavity measured again at a tenth of the pressure: 20 dB less.
    CZuRpmFunc* cavity = experiment->FindRpmFunc(QStringLiteral("S3"));
    ASSERT_NE(cavity, nullptr);
    cavity->DataValue(0, 0) = 0.1;
    window.calls.clear();
    EXPECT_EQ(a->FollowMeasuredData({QStringLiteral("S3")}), 1);
    CZuRpmMultiVecFunc* splNow = CZuRpmResultData::FindComparisonFunc(data, QStringLiteral("S3-"));
    ASSERT_NE(splNow, nullptr);
    EXPECT_NEAR(splNow->GetVecFunc(0)->DataValue(0, 0), 73.9794, 1e-4); // 0.1 Pa re 20 uPa
    EXPECT_EQ(splNow->GetVecFunc(0)->DataValue(0, 1), 70.0);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].first, spl);
    EXPECT_EQ(told[0].second, splNow);
    EXPECT_EQ(window.calls, QStringList({"add SPL Comparison [S3-]", "remove SPL Comparison [S3-] (attached)"}));
    EXPECT_EQ(CZuRpmResultData::FindComparisonFunc(data, QStringLiteral("S1-F")), vib) << "not measured again";

    // Nothing changed: both stay as they are, untold.
    told.clear();
    EXPECT_EQ(a->FollowMeasuredData({QStringLiteral("S3"), QStringLiteral("S1")}), 0);
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(CZuRpmResultData::FindComparisonFunc(data, QStringLiteral("S3-")), splNow);
    EXPECT_EQ(CZuRpmResultData::FindComparisonFunc(data, QStringLiteral("S1-F")), vib);

    // The cavity's measurement gone: its comparison goes, told without a new one.
    ASSERT_TRUE(experiment->DeleteChild(cavity, TRUE));
    EXPECT_EQ(a->FollowMeasuredData({QStringLiteral("S3")}), 1);
    EXPECT_EQ(CZuRpmResultData::FindComparisonFunc(data, QStringLiteral("S3-")), nullptr);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].first, splNow);
    EXPECT_EQ(told[0].second, nullptr);
    EXPECT_TRUE(env.ui().Messages().empty()) << "nothing asked or said";
}

// Order 2 measured at 1500 and 3000 RPM (50 and 100 Hz): 1 Pa, then
// nothing; the calculation at 1500, 2250 and 3000 RPM.
class CompExpOrders : public CompExp {
protected:
    // The calculation under an order-tracking result: band b at RPM row r
    // holds 10 b + r.
    CZuOTFunc* MeasureAndCalculateOrderTwo();
    CZuOTResultData* otData = nullptr;
    const std::vector<double> rpms = {1500.0, 2250.0, 3000.0};
};

CZuOTFunc* CompExpOrders::MeasureAndCalculateOrderTwo()
{
    daq->SetOctaveManagerEx(new COctaveManagerEx(0, 40.0, 125.0)); // 40, 50, 63, 80, 100, 125 Hz
    a->SetOrders(COrderList{2.0});
    Measure("S3", {1500.0, 3000.0}, {1.0, 1.0});
    auto* columns = new CZuSubsystemTable;
    columns->Add(QStringLiteral("Order#2"));
    auto* orders = new COTMultiVecFunc(QStringLiteral("Order data"), columns, 2, experiment, ElementKind::OrderResponse);
    orders->SetSubsystemName(QStringLiteral("S3"));
    orders->SetOrderList(COrderList{2.0});
    orders->DataIndex(0) = 1500.0;
    orders->DataIndex(1) = 3000.0;
    orders->DataValue(0, 0) = 1.0;
    orders->DataValue(1, 0) = 0.0;
    experiment->AddChild(orders);

    otData = new CZuOTResultData(nullptr, QString(), a, ElementKind::OtResultData, -1, 0.0, 0.0);
    a->AddChild(otData);
    const std::vector<double> freqs = {40.0, 50.0, 63.0, 80.0, 100.0, 125.0};
    CZuOTFunc* calc = CZuOTFunc::CreateOTFunc(QStringLiteral("SPL [S3-]"), ElementKind::Spl, otData, QStringLiteral("S3-"),
                                              freqs.data(), 6, rpms.data(), 3, a->GetOrders(), 1.0f);
    for (int r = 0; r < 3; ++r)
        for (int b = 0; b < 6; ++b)
            calc->GetRpmFunc(0)->DataValue(r, b) = 10.0 * b + r;
    otData->AddChild(calc);
    return calc;
}

TEST_F(CompExpOrders, OrderComparisonTakesTheBandOfEachOrderFrequency)
{
    CZuRpmMultiVecFunc* c = a->CreateExpComparisonOT(MeasureAndCalculateOrderTwo());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetOwner(), otData);
    EXPECT_EQ(c->GetKind(), ElementKind::SplComparison);
    ASSERT_EQ(c->GetRpmCount(), 1);
    EXPECT_EQ(c->GetRpm(0), 2.0);
    const CZuVecFunc* order2 = c->GetVecFunc(0);
    EXPECT_EQ(order2->GetIndexArray(), rpms);
    EXPECT_NEAR(order2->DataValue(0, 0), 93.9794, 1e-4); // 50 Hz: 1 Pa
    EXPECT_EQ(order2->DataValue(0, 1), 10.0);             // band 1 (50 Hz), row 0
    EXPECT_EQ(order2->DataValue(1, 0), kInf);             // 2250 RPM not measured
    EXPECT_EQ(order2->DataValue(1, 1), 31.0);             // 75 Hz: band 3 (80 Hz), row 1
    EXPECT_EQ(order2->DataValue(2, 0), kInf);             // 100 Hz measured as nothing
    EXPECT_EQ(order2->DataValue(2, 1), 42.0);             // band 4 (100 Hz), row 2
}

// An open project that shows levels in dB with A-weighting.
struct AWeightedDisplay : IResultEnvironment {
    BOOL GetShowDataInDB() const override { return TRUE; }
    int GetWeightingFilter() const override { return 1; }
    BOOL IsStructure(const QString&) const override { return FALSE; }
    BOOL IsAcoustic(const QString&) const override { return TRUE; }
};

// Under A-weighting the comparison shows each level weighted at the
// frequency of order 2 at its RPM (50, 75 and 100 Hz; the DAQ project's gear
// factor is 1), by the standard's formula: not at the RPM read as hertz.
TEST_F(CompExpOrders, OrderComparisonIsWeightedAtTheOrderFrequency)
{
    AWeightedDisplay display;
    const CScopedHook shown = InstallHook(SetResultEnvironment, &display);
    CZuRpmMultiVecFunc* c = a->CreateExpComparisonOT(MeasureAndCalculateOrderTwo());
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(a->GetGearFactor(), 1.0f);
    const double calculated[] = {10.0, 31.0, 42.0}; // as the comparison holds them (above)
    for (int mode : {0, 1}) {
        c->SetAxisMode(mode);
        for (int j = 0; j < 3; ++j) {
            const double hz = 2.0 * rpms[static_cast<size_t>(j)] / 60.0;
            double calc = 0.0;
            // Mode 0: the order's table, a row per RPM; mode 1: the RPM's table, a row per order.
            ASSERT_TRUE(c->GetTableCellValue(mode == 0 ? j + 1 : 1, 2, mode == 0 ? 0 : j, calc));
            EXPECT_NEAR(calc, calculated[j] + testing_support::ReferenceAWeighting(hz),
                        testing_support::kAWeightingTolerance)
                << "mode " << mode << ", " << rpms[static_cast<size_t>(j)] << " RPM";
        }
    }
    double measured = 0.0;
    c->SetAxisMode(0);
    ASSERT_TRUE(c->GetTableCellValue(1, 1, 0, measured));
    EXPECT_NEAR(measured, 93.9794 + testing_support::ReferenceAWeighting(50.0), testing_support::kAWeightingTolerance);
}

// Order 2 at 4250 RPM is 141.67 Hz, just above the 141.25 Hz edge between
// the 125 and 160 Hz bands; in whole hertz (141 Hz) it lies in the 125 Hz
// band, where the calculation keeps its order values. Measurement and
// calculation are compared in that one band.
TEST_F(CompExp, OrderComparisonAtABandEdgeComparesOneBand)
{
    daq->SetOctaveManagerEx(new COctaveManagerEx(0, 100.0, 200.0)); // 100, 125, 160, 200 Hz
    a->SetOrders(COrderList{2.0});
    Measure("S3", {4250.0}, {1.0});
    auto* columns = new CZuSubsystemTable;
    columns->Add(QStringLiteral("Order#2"));
    auto* orders = new COTMultiVecFunc(QStringLiteral("Order data"), columns, 1, experiment, ElementKind::OrderResponse);
    orders->SetSubsystemName(QStringLiteral("S3"));
    orders->SetOrderList(COrderList{2.0});
    orders->DataIndex(0) = 4250.0;
    orders->DataValue(0, 0) = 1.0;
    experiment->AddChild(orders);

    auto* otData = new CZuOTResultData(nullptr, QString(), a, ElementKind::OtResultData, -1, 0.0, 0.0);
    a->AddChild(otData);
    const std::vector<double> freqs = {100.0, 125.0, 160.0, 200.0};
    const std::vector<double> rpms = {4250.0};
    CZuOTFunc* calc = CZuOTFunc::CreateOTFunc(QStringLiteral("SPL [S3-]"), ElementKind::Spl, otData, QStringLiteral("S3-"),
                                              freqs.data(), 4, rpms.data(), 1, a->GetOrders(), 1.0f);
    for (int b = 0; b < 4; ++b)
        calc->GetRpmFunc(0)->DataValue(0, b) = 10.0 * b;
    otData->AddChild(calc);

    CZuRpmMultiVecFunc* c = a->CreateExpComparisonOT(calc);
    ASSERT_NE(c, nullptr);
    const CZuVecFunc* order2 = c->GetVecFunc(0);
    EXPECT_EQ(order2->DataValue(0, 1), 10.0);             // the 125 Hz band of the calculation
    EXPECT_NEAR(order2->DataValue(0, 0), 93.9794, 1e-4); // 1 Pa measured, in the same band
}

} // namespace

// A comparison made again keeps the name of the one it replaces, in
// whichever language that was made or however the user renamed it: made
// again by the measurement's recalculation or by the command, it is not
// renamed into the language shown. One made for the first time takes the
// name in the language shown.
TEST_F(CompExp, AComparisonMadeAgainKeepsItsName)
{
    Measure("S3", {1200.0}, {1.0});
    CZuRpmFunc* calc = Calculated("S3-", ElementKind::Spl, {1200.0});
    CZuRpmMultiVecFunc* first = a->CreateExpComparison(calc);
    ASSERT_NE(first, nullptr);
    const QString english = first->GetName();
    ASSERT_EQ(english, QStringLiteral("SPL Comparison [S3-]"));
    const CScopedHook japanese = InstallHook(
        SetCurrentBundle, CResourceBundle::Load(BundleFolder() + QLatin1Char('/') + BundleFileName(Language::Japanese)));
    ASSERT_NE(FormatResString(CAnalysisProject::kSplComparisonName, {QStringLiteral("S3-")}), english)
        << "the bundles name it differently";

    // Made again by the recalculation of the measured data.
    experiment->FindRpmFunc(QStringLiteral("S3"))->DataValue(0, 0) = 0.1;
    ASSERT_EQ(a->FollowMeasuredData({QStringLiteral("S3")}), 1);
    CZuRpmMultiVecFunc* followed = CZuRpmResultData::FindComparisonFunc(data, QStringLiteral("S3-"));
    ASSERT_NE(followed, nullptr);
    EXPECT_EQ(followed->GetName(), english);
    // Made again by the command, after the user renamed it.
    followed->SetName(QStringLiteral("Cabin, as measured"));
    CZuRpmMultiVecFunc* again = a->CreateExpComparison(calc);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetName(), QStringLiteral("Cabin, as measured"));

    // The first comparison of another data set takes the language shown.
    auto* other = new CZuRpmResultData(nullptr, QString(), a, ElementKind::RpmResultData, -1, 0.0, 0.0);
    a->AddChild(other);
    CZuRpmFunc* otherCalc = CZuRpmFunc::CreateRpmFunc(QStringLiteral("Level [S3-]"), ElementKind::Spl, other,
                                                      QStringLiteral("S3-"), std::vector<double>{1000.0},
                                                      std::vector<double>{1200.0});
    other->AddChild(otherCalc);
    CZuRpmMultiVecFunc* fresh = a->CreateExpComparison(otherCalc);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetName(), FormatResString(CAnalysisProject::kSplComparisonName, {QStringLiteral("S3-")}));
}
