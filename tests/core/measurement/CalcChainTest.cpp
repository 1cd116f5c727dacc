// The calculation chain: band values of one channel, integration of
// acceleration, averages over repeats and local points, the calculation
// projects over the RPM points and the result functions they give.
#include "core/project/SyntheticRunUp.h"
#include "core/channels/Sensor.h"
#include "core/channels/SensorProject.h"
#include "core/measurement/DaqExpGroups.h"
#include "core/measurement/DaqProject.h"
#include "core/measurement/ExpData.h"
#include "core/measurement/ExpInfo.h"
#include "core/project/ProjectProviders.h"
#include "core/projectbase/ProjectFolders.h"
#include "platform/Format.h"
#include "platform/Resources.h"

#include "core/results/MultiVectorFunction.h"
#include "core/results/ZuOTSelFuncs.h"
#include "core/results/ZuRpmFunc.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "core/bands/OctaveManager.h"
#include "core/measurement/CalcData.h"
#include "core/measurement/CalcProject.h"
#include "core/elements/StdioFile.h"
#include "core/results/RPMOptions.h"
#include "platform/HeldOptions.h"
#include "platform/ScopedHook.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using CalcValues::kMissing;

namespace {
constexpr double kPi = std::numbers::pi;

// A spectrum of n lines (2n points) with the given lines set.
void SetLines(CCalcData& d, int n, float spacing, std::initializer_list<std::tuple<int, float, float>> lines)
{
    // The arrays have 2n points, but only the given indexes are filled; no mirrored upper half is
    // set.
    std::vector<float> re(static_cast<std::size_t>(2 * n), 0.0f), im(re.size(), 0.0f);
    for (auto [i, a, b] : lines) {
        re[static_cast<std::size_t>(i)] = a;
        im[static_cast<std::size_t>(i)] = b;
    }
    d.SetSpectrum(re, im, n, spacing);
}

// Writes the option to the settings, where it stays for later calculations until it is written
// again. A failed open ends only this function and not the calling test, because ASSERT returns
// from the function it stands in.
void SetOrderTracking(int on)
{
    CHSEARegOptions reg;
    ASSERT_TRUE(reg.Open());
    reg.SetDWord(ResString(MeasurementIds::OrderTrackingOption).toLatin1().constData(), on);
}

// One target channel (0.5 at 1000 Hz) and one floor channel (2.0 at 2000
// Hz) at 8192 Hz for 2 s over a sweep of 1000 to 3000 RPM; blocks of 1024
// samples (8 Hz lines, both sines on a line), rectangular window, no
// high-pass filter.
synthetic::Spec SineSpec(int repeats = 1)
{
    synthetic::Spec spec;
    spec.fs = 8192.0f;
    spec.seconds = 2.0;
    spec.repeats = repeats;
    spec.target = {QStringLiteral("Cab (air)"), {{QStringLiteral("T1"), 0.5, 1000.0, 10.0f}}};
    spec.firsts = {{QStringLiteral("Floor"), {{QStringLiteral("F1"), 2.0, 2000.0, 5.0f}}}};
    return spec;
}

// Must run before the calculation in tests that compare with the RMS of the sines: a high-pass
// filter or another window would change the levels.
void Prepare(synthetic::Experiment& x)
{
    x.options.SetHighPassFrequency(0.0f);
    x.options.SetWindowType(0);
}

// Compares centres exactly, so the caller has to pass the value as the band set holds it. The
// result is -1 when there is no such band, which must not be used as a column.
int BandIndex(const COctaveManagerEx* bands, double centre)
{
    for (int i = 0; i < bands->GetFreqCount(); ++i)
        if (bands->GetFreq(i) == centre)
            return i;
    return -1;
}

// Returns the first band function over RPM of the subsystem, passing over elements of other
// classes. The pointer still belongs to the list and must not be used after the list is cleared.
CZuRpmFunc* RpmFuncOf(const CMElementList& list, const QString& subsystem)
{
    for (CMElement* e : list)
        if (auto* f = dynamic_cast<CZuRpmFunc*>(e); f && f->GetSubsystemName() == subsystem)
            return f;
    return nullptr;
}

// Keeps the order of the list, so a comparison checks the number of results and their sequence as
// well as their kinds.
std::vector<int> Kinds(const CMElementList& list)
{
    std::vector<int> kinds;
    for (CMElement* e : list)
        kinds.push_back(e->GetKind());
    return kinds;
}
} // namespace

// ---------------------------------------------------------------- one channel

struct BandValueCase {
    const char* what;
    int first;
    int count;
    // The RMS is the square root of twice the sum of re² + im² over the run, or kMissing for a run
    // that is refused.
    float expected;
};

class CalcDataBandValue : public testing::TestWithParam<BandValueCase> {};

TEST_P(CalcDataBandValue, IsTheRmsOfHeldLinesOnly)
{
    const BandValueCase& c = GetParam();
    CCalcData d(nullptr, nullptr);
    SetLines(d, 8, 1.0f, {{0, 0.5f, 0.0f}, {3, 0.3f, 0.4f}, {4, 0.0f, 1.0f}});
    // kMissing is a marker and not a calculated number, so it is compared exactly, while real
    // values get a tolerance.
    if (c.expected == kMissing)
        EXPECT_EQ(d.GetBandValue(c.first, c.count), kMissing) << c.what;
    else
        EXPECT_NEAR(d.GetBandValue(c.first, c.count), c.expected, 1e-6) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    CalcData, CalcDataBandValue,
    testing::Values(BandValueCase{"one line of 0.5", 0, 1, static_cast<float>(std::sqrt(2.0 * 0.25))},
                    BandValueCase{"lines 3 and 4", 3, 2, static_cast<float>(std::sqrt(2.0 * (0.25 + 1.0)))},
                    BandValueCase{"count equal to the line count", 0, 8, kMissing},
                    BandValueCase{"negative first line", -1, 2, kMissing},
                    BandValueCase{"no lines", 2, 0, kMissing},
                    BandValueCase{"a run past the last line", 6, 3, kMissing}));

TEST(CalcData, IntegratesAccelerationInMetresPerSecondSquaredOnly)
{
    for (int gFlag : {0, 1}) {
        CExpData source(QStringLiteral("acc"), nullptr, ElementKind::StructureData);
        SENSORINFO info = SENSORINFO::NewSensor();
        info.channel.nUnitCode = 7;
        info.channel.nGFlag = gFlag;
        source.SetSensorInfo(info);
        CCalcData d(&source, nullptr);
        SetLines(d, 16, 1.0f, {{0, 3.0f, 0.0f}, {10, 0.0f, 628.3185f}});
        EXPECT_EQ(d.Integrate(), gFlag == 0 ? TRUE : FALSE);
        // X / (j 2 pi 10): (0 + 628.3185 j) / (62.83185 j) = 10.
        EXPECT_NEAR(d.GetLine(10).real(), gFlag == 0 ? 10.0 : 0.0, 1e-4);
        EXPECT_NEAR(d.GetLine(10).imag(), gFlag == 0 ? 0.0 : 628.3185, 1e-3);
        EXPECT_EQ(d.GetLine(0), std::complex<double>(3.0, 0.0));
    }
}

// ---------------------------------------------------------------- averages

TEST(CalcExcit, RepeatsAverageValidValuesAndLocalPointsAveragePositiveOnes)
{
    testing_support::TestEnvironment env;
    synthetic::Spec spec = synthetic::MakeSpec(1, 2, 1);
    spec.repeats = 3;
    synthetic::Experiment x(env.tempPath(), spec);
    CCalcProject calc(2000, nullptr, x.project.get());
    calc.CreateExcitations();
    CCalcExcit* target = calc.GetCalcExcit(0); // the target excitation comes first
    ASSERT_NE(target, nullptr);
    ASSERT_EQ(target->GetName(), "Cab (air)");
    const int bands = x.project->GetOctaveManagerEx()->GetFreqCount();
    // Local point 1 over three repeats: 1, missing, 3; local point 2: 0 in every repeat.
    const float lp1[] = {1.0f, kMissing, 3.0f};
    for (int r = 0; r < 3; ++r) {
        // The children of the excitation are the repeats, and GetData within a repeat picks the
        // local point.
        auto* set = dynamic_cast<CCalcDataSet*>(target->GetChild(r));
        ASSERT_NE(set, nullptr);
        std::vector<float> v1(static_cast<std::size_t>(bands), 0.0f), v2(v1.size(), 0.0f);
        v1[0] = lp1[r];
        v2[0] = 0.0f;
        v1[1] = 4.0f;
        // The band values are written by hand, so the averages are tested without any signal
        // processing before them.
        set->GetData(0)->SetBandValues(v1);
        set->GetData(1)->SetBandValues(v2);
    }
    // The order matters: the average over local points below works on the averages over repeats
    // made here.
    ASSERT_TRUE(target->CalcLPBandValues());
    target->CalcSubsystemBandValues();
    ASSERT_EQ(target->GetLPBandValues().size(), 2u);
    // The missing repeat is left out of the divisor as well: (1 + 3) / 2 = 2, where counting it as
    // 0 would give 4 / 3.
    EXPECT_FLOAT_EQ(target->GetLPBandValues()[0][0], 2.0f);
    // A zero is a valid value in the average over repeats, unlike in the average over local
    // points, where only positive values count.
    EXPECT_FLOAT_EQ(target->GetLPBandValues()[1][0], 0.0f);
    // Band 0: local points 2 and 0 give 2 (the 0 does not count); band 1: 4.
    EXPECT_FLOAT_EQ(target->GetSubsystemBandValues()[0], 2.0f);
    EXPECT_FLOAT_EQ(target->GetSubsystemBandValues()[1], 4.0f);

    // A local point switched off adds nothing.
    CSubsystemLPInfoList* entries = x.experiments[0]->GetCalcOptions()->GetSubsystemLPInfoList();
    entries->ElementAt(entries->FindByName(QStringLiteral("Cab (air)"))).SetLPFlag(0, 0);
    // The switch is read when the averages are made, so the same calculation objects can be used
    // again. Band 0 of this point falls from 2 to 0 although its repeats still hold 1 and 3.
    target->CalcLPBandValues();
    EXPECT_FLOAT_EQ(target->GetLPBandValues()[0][0], 0.0f);
}

// ---------------------------------------------------------------- projects and functions

TEST(CalcProjectManager, KnownSinesGiveTheirRmsInTheirBands)
{
    testing_support::TestEnvironment env;
    synthetic::Experiment x(env.tempPath(), SineSpec());
    Prepare(x);
    CMElementList results;
    ASSERT_EQ(x.project->CalculateBands(results), 1);
    const COctaveManagerEx* bands = x.project->GetOctaveManagerEx();
    const int b1000 = BandIndex(bands, 1000.0);
    const int b2000 = BandIndex(bands, 2000.0);
    ASSERT_GE(b1000, 0);
    ASSERT_GE(b2000, 0);
    CZuRpmFunc* cab = RpmFuncOf(results, QStringLiteral("Cab (air)"));
    CZuRpmFunc* floor = RpmFuncOf(results, QStringLiteral("Floor"));
    ASSERT_TRUE(cab && floor);
    // The RPM points follow the settings and not the sweep: 1000 to 6000 in steps of 50 gives 5000
    // / 50 + 1 = 101.
    EXPECT_EQ(cab->GetRpmCount(), 101);
    // All three points lie within the sweep of 1000 to 3000 RPM, so there is signal to analyse at
    // each.
    for (double rpm : {1500.0, 2000.0, 2800.0}) {
        const int row = cab->GetRpmIndex(rpm);
        ASSERT_GE(row, 0);
        // The RMS of a sine is its amplitude over the square root of 2: 0.5 gives about 0.3536,
        // and the floor's 2.0 gives about 1.4142.
        EXPECT_NEAR(cab->GetValue(row, b1000), 0.5 / std::sqrt(2.0), 1e-4) << rpm;
        EXPECT_NEAR(cab->GetValue(row, b2000), 0.0, 1e-4) << rpm;
        EXPECT_NEAR(floor->GetValue(row, b2000), 2.0 / std::sqrt(2.0), 1e-4) << rpm;
    }
    // The sweep never reaches 5000 RPM: no segment, zero band values.
    EXPECT_EQ(cab->GetValue(cab->GetRpmIndex(5000.0), b1000), 0.0);
    // cab and floor point into this list, so they are not used after this.
    results.Clear(TRUE);
}

TEST(CalcProjectManager, AccelerationBecomesVelocity)
{
    testing_support::TestEnvironment env;
    synthetic::Experiment x(env.tempPath(), SineSpec());
    Prepare(x);
    // The target channel is an accelerometer in m/s2.
    auto* datum = dynamic_cast<CExpData*>(x.project->FindExcitation(QStringLiteral("Cab (air)"))->GetDataSet(0)->GetChild(0));
    SENSORINFO info;
    // The sensor data is read, changed and written back, so that only the unit code differs. This
    // has to happen before the calculation below.
    datum->GetSensorInfo(info);
    info.channel.nUnitCode = 7;
    datum->SetSensorInfo(info);
    CCalcProjectManager manager(x.project.get());
    manager.Calculate(nullptr, nullptr, 1);
    // The function made here belongs to the caller, unlike those found in a result list.
    std::unique_ptr<CZuRpmFunc> cab(manager.MakeRpmFunc(QStringLiteral("Cab (air)")));
    const int b1000 = BandIndex(x.project->GetOctaveManagerEx(), 1000.0);
    // Integration divides the amplitude by 2 pi f: 0.3536 / 6283.2 is about 5.63e-5. The tolerance
    // is far smaller than in the other tests because the value itself is so small.
    EXPECT_NEAR(cab->GetValue(cab->GetRpmIndex(2000.0), b1000), 0.5 / std::sqrt(2.0) / (2.0 * kPi * 1000.0), 1e-7);
}

TEST(CalcProjectManager, RpmPointsComeFromTheSettingsOrTheOptions)
{
    testing_support::TestEnvironment env;
    synthetic::Experiment x(env.tempPath(), SineSpec());
    CCalcProjectManager manager(x.project.get());
    // Without options the RPM points come from the settings.
    EXPECT_EQ(manager.Calculate(nullptr, nullptr, 1), 101);
    EXPECT_EQ(manager.GetChild(0)->GetName(), "1000 RPM");
    EXPECT_EQ(manager.GetChild(100)->GetName(), "6000 RPM");

    CRPMOptions list;
    list.SetMode(CRPMOptions::kListMode);
    // Points are cut to whole RPM and not rounded: 1500.7 becomes 1500.
    list.GetRpmList().Add(1500.7f);
    list.GetRpmList().Add(2000.0f);
    // The same manager is used again, and 2 points instead of 103 show that a calculation replaces
    // the points of the one before.
    EXPECT_EQ(manager.Calculate(nullptr, &list, 1), 2);
    EXPECT_EQ(manager.GetRpmList(), (std::vector<int>{1500, 2000}));

    CRPMOptions stuck; // a step that does not advance: the start point alone
    stuck.SetStartRpm(1200.0f);
    stuck.SetRpmStep(0.0f);
    EXPECT_EQ(manager.Calculate(nullptr, &stuck, 1), 1);
    EXPECT_EQ(manager.GetRpmList(), (std::vector<int>{1200}));

    // A negative step in the settings is handled like the zero step in the options: only the start
    // point is left.
    x.config.SetRpmStep(-50);
    EXPECT_EQ(manager.Calculate(nullptr, nullptr, 1), 1);

    x.config.SetRpmMode(0);
    x.project->SetRpmMode(1);
    x.config.SetFixedRpm(2500);
    // The list is passed but has no effect: in fixed mode the single fixed RPM wins over the
    // options.
    EXPECT_EQ(manager.Calculate(nullptr, &list, 1), 1);
    EXPECT_EQ(manager.GetRpmList(), (std::vector<int>{2500}));
}

TEST(CalcProjectManager, OrderTrackingAddsOrderFunctionsAndTheirWidths)
{
    using namespace ElementKind;
    testing_support::TestEnvironment env;
    synthetic::Experiment x(env.tempPath(), SineSpec());
    Prepare(x);
    CMElementList results;
    SetOrderTracking(0);
    ASSERT_EQ(x.project->CalculateBands(results), 1);
    // Each function comes twice, once for the target and once for the floor.
    EXPECT_EQ(Kinds(results),
              (std::vector<int>{BandResponse, BandResponse, LocalPointBandResponse, LocalPointBandResponse}));
    results.Clear(TRUE);

    SetOrderTracking(1);
    ASSERT_EQ(x.project->CalculateBands(results), 1);
    EXPECT_EQ(Kinds(results),
              (std::vector<int>{BandResponse, BandResponse, LocalPointBandResponse, LocalPointBandResponse, OrderResponse,
                                OrderResponse, LocalPointOrderResponse, LocalPointOrderResponse, CountPerRpmStep}));
    // Order 30 of the floor's 2000 Hz sine is met at 4000 RPM; the sweep
    // reaches 3000, so order 30 x 2000 RPM / 60 = 1000 Hz: the target's sine.
    x.options.SetOrderList(COrderList{30.0});
    results.Clear(TRUE);
    ASSERT_EQ(x.project->CalculateBands(results), 1);
    // Index 4 follows the two band functions and the two local-point functions, so it is the first
    // order function. Index 8 below is the last of the nine results.
    auto* orders = dynamic_cast<COTMultiVecFunc*>(results[4]);
    ASSERT_NE(orders, nullptr);
    EXPECT_EQ(orders->GetSubsystemName(), "Cab (air)");
    const int row = orders->GetDataIndex(2000.0);
    ASSERT_GE(row, 0);
    // Column 0 is order 30, the only one in the list. At 2000 RPM it falls on the target's 1000 Hz
    // sine, so the whole RMS of 0.3536 is expected.
    EXPECT_NEAR(orders->DataValue(row, 0), 0.5 / std::sqrt(2.0), 1e-3);
    auto* widths = dynamic_cast<COTMultiVecFunc*>(results[8]);
    ASSERT_NE(widths, nullptr);
    EXPECT_GE(widths->DataValue(row, 0), 1.0);
    results.Clear(TRUE);

    // An empty order list gives no order functions; fixed RPM neither.
    x.options.SetOrderList(COrderList{});
    ASSERT_EQ(x.project->CalculateBands(results), 1);
    EXPECT_EQ(results.GetSize(), 4);
    results.Clear(TRUE);
    // The list holds an order again, so the missing order functions below are due to the fixed RPM
    // mode alone.
    x.options.SetOrderList(COrderList{1.0});
    x.project->SetRpmMode(1);
    ASSERT_EQ(x.project->CalculateBands(results), 1);
    EXPECT_EQ(Kinds(results),
              (std::vector<int>{BandResponse, BandResponse, LocalPointBandResponse, LocalPointBandResponse}));
    results.Clear(TRUE);
}

// Whether a calculation tracks orders: as the user set the option, and
// with it unset as the DAQ project's experiments say: once one holds order
// results, a calculation makes them again (a user's 0 keeps it off).
TEST(CalcProjectManager, OrderTrackingFollowsTheUsersOptionElseTheOrderResultsTheDaqProjectHolds)
{
    using namespace ElementKind;
    const std::vector<int> bands{BandResponse, BandResponse, LocalPointBandResponse, LocalPointBandResponse};
    const std::vector<int> withOrders{BandResponse,   BandResponse,  LocalPointBandResponse,  LocalPointBandResponse,
                                      OrderResponse,  OrderResponse, LocalPointOrderResponse, LocalPointOrderResponse,
                                      CountPerRpmStep};
    testing_support::TestEnvironment env;
    synthetic::Experiment x(env.tempPath(), SineSpec());
    Prepare(x);
    ASSERT_NE(x.daq, nullptr);
    ASSERT_EQ(x.project->GetDaqProject(), x.daq) << "the experiment project knows its DAQ project";
    int stored = 0;
    // The first case below needs an unset option, so this stops the test if a value is already
    // stored.
    ASSERT_FALSE(ReadOptionInt(MeasurementIds::OrderTrackingOption, &stored)) << "unset";
    CMElementList results;
    EXPECT_EQ(OrderTrackingOptionFor(x.daq), 0) << "no order results held";
    ASSERT_EQ(x.project->CalculateBands(results), 1);
    EXPECT_EQ(Kinds(results), bands);
    results.Clear(TRUE);

    // The experiments come to hold order results (made while the option
    // was held on, as the demo's are); the option is unset again after.
    {
        // The hook holds the option at 1 until the end of this block. Unlike SetOrderTracking it
        // leaves nothing stored, which the check after the block confirms.
        const CScopedHook held = HoldOptionIntForSession(MeasurementIds::OrderTrackingOption, 1);
        ASSERT_EQ(x.project->CalculateBands(results), 1);
        ASSERT_EQ(Kinds(results), withOrders);
        for (CDAQExperiment* e : x.experiments)
            e->ReplaceResults(results);
        // The experiments keep the order results they took over after this list is cleared;
        // HoldsOrderResults relies on that below.
        results.Clear(TRUE);
    }
    ASSERT_FALSE(ReadOptionInt(MeasurementIds::OrderTrackingOption, &stored));
    ASSERT_TRUE(x.daq->HoldsOrderResults());

    // The unset case has to come first: the later ones store a value, and nothing here removes it
    // again.
    const struct {
        const char* name;
        int option; // -1: unset
        int effective;
    } cases[] = {{"unset", -1, 1}, {"set off by the user", 0, 0}, {"set to 2", 2, 2}, {"set on", 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.option >= 0)
            SetOrderTracking(c.option);
        // A stored value is passed on as it is, so 2 stays 2, and any value but 0 turns order
        // tracking on. A stored 0 wins even though the experiments hold order results.
        EXPECT_EQ(OrderTrackingOptionFor(x.daq), c.effective);
        ASSERT_EQ(x.project->CalculateBands(results), 1);
        EXPECT_EQ(Kinds(results), c.effective != 0 ? withOrders : bands);
        results.Clear(TRUE);
    }
}

TEST(CalcProjectManager, SpreadingChannelsOverThreadsGivesTheSameValues)
{
    testing_support::TestEnvironment env;
    synthetic::Spec spec = synthetic::MakeSpec(2, 3, 3, 8192.0f, 2.0);
    spec.rpm0 = 1000.0;
    spec.rpm1 = 3000.0;
    spec.repeats = 2;
    synthetic::Experiment x(env.tempPath(), spec);
    // Order tracking is on so that the order tables and their widths are filled and compared too.
    SetOrderTracking(1);
    // Two managers calculate the same project one after the other, and only the thread count
    // differs.
    CCalcProjectManager one(x.project.get());
    one.SetThreadCount(1);
    one.Calculate(nullptr, nullptr, 1);
    CCalcProjectManager many(x.project.get());
    many.SetThreadCount(4);
    many.Calculate(nullptr, nullptr, 1);
    // The tables are compared without a tolerance. Sums must therefore not depend on which thread
    // finishes first, since adding floats in another order can change the last digits.
    EXPECT_TRUE(one.GetBandData() == many.GetBandData());
    EXPECT_TRUE(one.GetLPBandData() == many.GetLPBandData());
    EXPECT_TRUE(one.GetOrderData() == many.GetOrderData());
    EXPECT_TRUE(one.GetOrderWidthData() == many.GetOrderWidthData());
}

TEST(ExpProject, MarkerFileKeepsTheCalculationManagerInTheTree)
{
    testing_support::TestEnvironment env;
    synthetic::Experiment x(env.tempPath(), SineSpec());
    // The marker file is looked for in the temporary folder as long as this hook lives, so a
    // marker elsewhere on the machine does not disturb the test.
    const CScopedHook markerFolder = InstallHook(CExpProject::SetMarkerFolder, env.tempPath());
    CMElementList results;
    const int children = x.project->GetChildCount();
    x.project->CalculateBands(results);
    // Without the marker file the calculation leaves no child behind in the project.
    EXPECT_EQ(x.project->GetChildCount(), children);
    results.Clear(TRUE);
    {
        // The file stays empty, because its existence is enough. The inner block closes it before
        // the next calculation.
        QFile marker(env.tempPath() + QStringLiteral("/as_tree_item.flg"));
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    }
    x.project->CalculateBands(results);
    ASSERT_EQ(x.project->GetChildCount(), children + 1);
    // The manager was added after the existing children, so the former child count is its index.
    auto* manager = dynamic_cast<CCalcProjectManager*>(x.project->GetChild(children));
    ASSERT_NE(manager, nullptr);
    // Kept with its intermediate data: the channels still hold their blocks.
    auto* calc = dynamic_cast<CCalcProject*>(manager->GetChild(20)); // 2000 RPM
    std::vector<CCalcData*> data;
    calc->GetCalcExcit(0)->CollectData(data);
    ASSERT_FALSE(data.empty());
    // One block of 1024 samples is still held, so the raw data was not released after the
    // calculation.
    EXPECT_EQ(data[0]->GetRawCount(), 1024);
    results.Clear(TRUE);
}

TEST(ExpProject, SingleSubsystemFunctionsAtGivenRpmPoints)
{
    testing_support::TestEnvironment env;
    synthetic::Experiment x(env.tempPath(), SineSpec());
    Prepare(x);
    CRPMOptions range;
    // The mode is left at its default, which takes start, end and step. The end belongs to the
    // range, giving 1500, 2000 and 2500.
    range.SetStartRpm(1500.0f);
    range.SetEndRpm(2500.0f);
    range.SetRpmStep(500.0f);
    EXPECT_EQ(x.project->MakeRpmFunc(QStringLiteral("Nowhere"), &range), nullptr);
    // The floor exists, so the null comes from the missing options. Here they are required, while
    // Calculate falls back to the settings without them.
    EXPECT_EQ(x.project->MakeRpmFunc(QStringLiteral("Floor"), nullptr), nullptr);
    std::unique_ptr<CMElement> f(x.project->MakeRpmFunc(QStringLiteral("Floor"), &range));
    auto* rpm = dynamic_cast<CZuRpmFunc*>(f.get());
    ASSERT_NE(rpm, nullptr);
    EXPECT_EQ(rpm->GetRpmArray(), (std::vector<double>{1500.0, 2000.0, 2500.0}));
    const int b2000 = BandIndex(x.project->GetOctaveManagerEx(), 2000.0);
    // Row 1 is the second point of the range, 2000 RPM.
    EXPECT_NEAR(rpm->GetValue(1, b2000), 2.0 / std::sqrt(2.0), 1e-4);
}

// ---------------------------------------------------------------- narrow bands, dumps, limits

TEST(CalcData, ANarrowBandIsWidenedToItsStandardBand)
{
    // Flat lines of magnitude 1 every 25 Hz. The narrow band 990 .. 1030 Hz
    // (domain type 3) holds 2 lines; the standard 1000 Hz third octave
    // (891 .. 1122 Hz) holds 9. A flat spectrum over the standard band has
    // the RMS sqrt(2 x 9).
    COctaveManagerEx bands(3);
    bands.AddFreqInfo(1000.0, 990.0, 1030.0, 3);
    bands.AddFreqInfo(1000.0, 891.25, 1122.02, 0);
    // The project is given the two bands directly, without any experiment or measured data.
    CExpProject project(QStringLiteral("DAQ System"), nullptr);
    project.SetOctaveManagerEx(&bands);
    CCalcProject calc(2000, nullptr, &project);
    // The tree is built by hand from calculation to channel. The channel is given no band set of
    // its own, and its parents are its only link to the project that has one.
    auto* excit = new CCalcExcit(nullptr, &calc);
    calc.AddChild(excit);
    auto* set = new CCalcDataSet(nullptr, excit);
    excit->AddChild(set);
    auto* d = new CCalcData(nullptr, set);
    set->AddChild(d);
    const int n = 256;
    // A spectrum of n lines needs 2n points in both arrays. With real part 1 and imaginary part 0
    // every line adds 2 to the squared RMS.
    d->SetSpectrum(std::vector<float>(2 * n, 1.0f), std::vector<float>(2 * n, 0.0f), n, 25.0f);
    ASSERT_TRUE(d->CalcBandValues());
    ASSERT_EQ(d->GetBandCount(), 2);
    // The standard band holds the lines from 900 to 1100 Hz, which are 9, and gives sqrt(18),
    // about 4.243. Without the widening the 2 lines at 1000 and 1025 Hz would give only sqrt(4) =
    // 2.
    EXPECT_NEAR(d->GetBandValues()[0], std::sqrt(18.0), 1e-5);
    EXPECT_NEAR(d->GetBandValues()[1], std::sqrt(18.0), 1e-5);
}

TEST(CalcProjectManager, SubsystemsLeftOutOfAFilteredRunGiveNoLocalPointFunctions)
{
    testing_support::TestEnvironment env;
    synthetic::Experiment x(env.tempPath(), SineSpec());
    SetOrderTracking(1);
    CCalcProjectManager manager(x.project.get());
    const QString floor = QStringLiteral("Floor");
    // The name limits the run to the floor; the target is still part of the project but gets no
    // values.
    manager.CalculateBandResults(floor, nullptr, 1);
    std::unique_ptr<CZuRpmMultiVecFunc> made(manager.MakeRpmMultiVecFunc(floor));
    EXPECT_NE(made, nullptr);
    // A subsystem that exists but was left out gives null, just like the unknown name below, so
    // callers have to check the pointer.
    EXPECT_EQ(manager.MakeRpmMultiVecFunc(QStringLiteral("Cab (air)")), nullptr);
    EXPECT_EQ(manager.MakeOrderMultiVecFunc(QStringLiteral("Cab (air)")), nullptr);
    EXPECT_EQ(manager.MakeRpmFunc(QStringLiteral("Nowhere")), nullptr);
}

TEST(CalcProjectManager, ASubsystemWithoutLocalPointsGetsEmptyLocalPointFunctions)
{
    testing_support::TestEnvironment env;
    synthetic::Experiment x(env.tempPath(), SineSpec());
    Prepare(x);
    SetOrderTracking(1);
    const QString floor = QStringLiteral("Floor");
    CDAQExperiment* e = x.experiments[0];
    // Looks up the floor's stored function by its formatted name and returns the number of
    // local-point columns in its first row. The result is -1 when the function or the row is
    // missing, which keeps that case apart from a function with 0 columns.
    auto storedColumns = [&](UINT nameId) {
        auto* f = dynamic_cast<CZuRpmMultiVecFunc*>(e->FindOneChild(FormatResString(nameId, {floor})));
        EXPECT_NE(f, nullptr);
        auto* row = f && f->GetRpmCount() > 0 ? dynamic_cast<CMultiVectorFunction*>(f->GetRpmData(0)) : nullptr;
        EXPECT_NE(row, nullptr);
        return row ? row->GetSubsystemTable()->GetCount() : -1;
    };

    // A calculation with the floor's one local point, stored.
    CMElementList results;
    ASSERT_EQ(x.project->CalculateBands(results), 1);
    // The experiment keeps the stored functions after the list is cleared, since they are looked
    // up in it below.
    e->StoreResults(results);
    results.Clear(TRUE);
    EXPECT_EQ(storedColumns(MeasurementIds::LocalPointDataName), 1);
    EXPECT_EQ(storedColumns(MeasurementIds::LocalPointOrderName), 1);

    // The floor's measurement loses its channels: its local-point functions
    // are still made, without columns, and replace the stored ones.
    CExcitation* excitation = x.project->FindExcitation(floor);
    ASSERT_NE(excitation, nullptr);
    // Child 0 is deleted until none is left, because the remaining children move up after each
    // deletion.
    while (excitation->GetChildCount() > 0)
        excitation->DeleteChild(0);
    ASSERT_EQ(x.project->CalculateBands(results), 1);
    // All nine results are still made, two of each kind and a single last one, although the floor
    // has no channel left.
    EXPECT_EQ(Kinds(results), (std::vector<int>{87, 87, 103, 103, 93, 93, 106, 106, 94}));
    // Results 2, 3 (kind 103) and 6, 7 (kind 106) are the target's and the
    // floor's, in the experiment project's subsystem order: the floor's have
    // the target's rows (RPM points, orders) and no columns.
    for (int k : {2, 6}) {
        auto* a = dynamic_cast<CZuRpmMultiVecFunc*>(results[k]);
        auto* b = dynamic_cast<CZuRpmMultiVecFunc*>(results[k + 1]);
        ASSERT_TRUE(a && b) << k;
        // The floor's function is picked by its name, so the check does not depend on which of the
        // two comes first.
        auto* empty = a->GetSubsystemName() == floor ? a : b;
        auto* full = empty == a ? b : a;
        EXPECT_EQ(empty->GetSubsystemName(), floor);
        EXPECT_GT(full->GetRpmCount(), 0) << k;
        // The rows must match the target's even though there are no columns to fill.
        EXPECT_EQ(empty->GetRpmCount(), full->GetRpmCount()) << k;
        auto* row = dynamic_cast<CMultiVectorFunction*>(empty->GetRpmData(0));
        ASSERT_NE(row, nullptr) << k;
        EXPECT_EQ(row->GetSubsystemTable()->GetCount(), 0) << k;
    }
    // Storing again has to replace the functions with one column. If empty ones were skipped, the
    // counts below would still be 1 and the experiment would show old data.
    e->StoreResults(results);
    results.Clear(TRUE);
    EXPECT_EQ(storedColumns(MeasurementIds::LocalPointDataName), 0);
    EXPECT_EQ(storedColumns(MeasurementIds::LocalPointOrderName), 0);
}

// Every result a calculation makes, with order tracking off and on, has
// its key among the experiment's results: it is stored, and made again it
// replaces the one before. A kind of result a calculation newly makes
// without a key would be reported here, not dropped without a word.
TEST(CalcProjectManager, EveryResultACalculationMakesIsStoredByItsExperiment)
{
    testing_support::TestEnvironment env;
    for (int orders : {0, 1}) {
        SCOPED_TRACE(orders);
        // Each pass gets its own folder, so the second experiment does not meet files of the
        // first.
        const QString folder = env.tempPath() + QStringLiteral("/orders%1").arg(orders);
        ASSERT_TRUE(QDir().mkpath(folder));
        synthetic::Experiment x(folder, SineSpec());
        Prepare(x);
        SetOrderTracking(orders);
        std::vector<int> unknown;
        // The callback writes to unknown by reference. The hook is declared after the vector and
        // is therefore destroyed before it, so the callback is never left installed with a dead
        // reference.
        const CScopedHook report = InstallHook(&CDAQExperiment::SetUnknownResultReport,
                                               [&unknown](const CMElement& r) { unknown.push_back(r.GetKind()); });
        CDAQExperiment* e = x.experiments[0];
        CMElementList results;
        ASSERT_EQ(x.project->CalculateBands(results), 1);
        ASSERT_GT(results.GetSize(), 0);
        std::vector<int> made;
        // The kinds are gathered in list order before the experiment takes the results, which
        // gives the sequence the stored children must have.
        for (const CMElement* r : results)
            if (e->TakesResult(*r))
                made.push_back(r->GetKind());
        e->ReplaceResults(results);
        EXPECT_EQ(unknown, std::vector<int>{});
        std::vector<int> stored;
        for (int i = 0; i < e->GetChildCount(); ++i)
            stored.push_back(e->GetChild(i)->GetKind());
        // Equal sequences mean that nothing was lost, doubled or reordered, and that the
        // experiment holds no other children.
        EXPECT_EQ(stored, made);
        // This closes a gap: a result refused by TakesResult would be absent from both sequences
        // above and would not be noticed there.
        EXPECT_EQ(static_cast<int>(made.size()), results.GetSize()) << "every result is one of the experiment's";
        results.Clear(TRUE);
    }
}

TEST(CalcProjectManager, DumpsItsTablesUnderTheirHeaders)
{
    testing_support::TestEnvironment env;
    synthetic::Experiment x(env.tempPath(), SineSpec());
    CRPMOptions one;
    // A single RPM point keeps the dump small and makes its RPM index 0 throughout.
    one.SetMode(CRPMOptions::kListMode);
    one.GetRpmList().Add(2000.0f);
    CCalcProjectManager manager(x.project.get());
    // The last argument is 0 here, where the other calculations pass 1; the FFT data of a channel
    // is dumped below.
    manager.Calculate(nullptr, &one, 0);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The file object lives only in this block, so it is gone before the buffer is read.
        CStdioFile file(&buffer);
        EXPECT_EQ(manager.WriteData(&file, QString()), 1);
        auto* calc = dynamic_cast<CCalcProject*>(manager.GetChild(0));
        std::vector<CCalcData*> data;
        calc->GetCalcExcit(0)->CollectData(data);
        EXPECT_EQ(data[0]->WriteData(&file, QString()), 1);
    }
    // Line ends are brought to a single form, so the expected texts below can use plain newlines.
    const QString text = QString::fromUtf8(buffer.data()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The first row starts with the indexes 0, 0, 0 for RPM point, subsystem and band. Its value
    // is left out of the comparison.
    EXPECT_TRUE(text.startsWith(QStringLiteral("##### [rpm][ss][freq] #####\n[rpm]\t[ss]\t[freq]\t[value]\n0\t0\t0\t")))
        << text.left(200).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\n##### [rpm][ss][lp][freq] #####\n0\t0\t0\t0\t")));
    EXPECT_TRUE(text.contains(QStringLiteral("[Cab (air)]-["))) << text.right(300).toStdString();
    // The line spacing is 8192 / 1024 = 8 Hz, and a block of 1024 samples gives half as many
    // lines, 512.
    EXPECT_TRUE(text.contains(QStringLiteral("\n##### FFT Data #####\n\nDeltaF:8.000000e+00\nFFT Lines:512\n")));
}
