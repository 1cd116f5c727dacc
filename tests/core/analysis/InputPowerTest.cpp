// Identification of input powers from measured energies: known powers come
// back through the forward solve, a worked two-plate example, analysis bands
// outside the model's bands, order-tracking energies, and the recalculation
// of every analysis project's powers.
#include "InputFixtures.h"

#include "core/analysis/InputPowerCalculator.h"
#include "core/analysis/ZuOTResultData.h"
#include "core/projectbase/ProjectIds.h"
#include "core/results/ZuOTFunc.h"
#include "core/results/ZuOTSelFuncs.h"
#include "platform/Resources.h"
#include "platform/ScopedHook.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <cmath>

using analysis_test::RecordingWindow;
using input_test::InputProject;
using input_test::Part;
using input_test::Rows;
using model_test::Losses;
using testing_support::TestEnvironment;

namespace {

// The chain of the analysis tests (S1, S2 shells, S3 a cavity) with its
// loss factors scaled per band.
Losses ChainAt(double scale)
{
    Losses l = analysis_test::ChainLosses();
    for (double& d : l.density)
        d *= scale;
    for (double& e : l.intrinsic)
        e /= scale;
    return l;
}

using input_test::kChain;
using input_test::kModelNames;
using input_test::kNames;

} // namespace

// Known powers of three subsystems over three bands and five RPMs, solved
// forward into energies, are identified back (the revision off).
TEST(InputPower, KnownPowersComeBackFromTheirEnergies)
{
    TestEnvironment env;
    InputProject p(env.tempPath(), 800.0, 1250.0, kChain, {ChainAt(0.8), ChainAt(1.0), ChainAt(1.25)});
    ASSERT_TRUE(p.analytical);
    p.SetRange(1000.0f, 3000.0f, 500.0f);
    std::vector<Rows> powers(3);
    for (int s = 0; s < 3; ++s)
        for (int r = 0; r < 5; ++r)
            powers[static_cast<std::size_t>(s)].push_back({0.1 + 0.3 * s + 0.05 * r, 1.0 / (1 + s + r), 2.0 - 0.2 * r * s});
    const std::vector<Rows> energies = p.SolveForward(kModelNames, powers);
    ASSERT_EQ(energies[0].size(), 5u);
    p.GiveEnergies(kNames, energies);

    ASSERT_EQ(p.analysis->CalcInputPower(nullptr, 1, 0), 1);
    for (int s = 0; s < 3; ++s) {
        CZuRpmFunc* f = p.Power(kNames[static_cast<std::size_t>(s)]);
        ASSERT_TRUE(f) << s;
        EXPECT_EQ(f->GetKind(), 3);
        EXPECT_EQ(f->GetName(), kNames[static_cast<std::size_t>(s)]);
        ASSERT_EQ(f->GetRpmCount(), 5);
        for (int r = 0; r < 5; ++r)
            for (int b = 0; b < 3; ++b) {
                const double expected = powers[static_cast<std::size_t>(s)][static_cast<std::size_t>(r)][static_cast<std::size_t>(b)];
                EXPECT_NEAR(f->GetValue(r, b), expected, 1e-9 * expected) << s << " " << r << " " << b;
            }
    }
    EXPECT_TRUE(env.ui().Messages().empty());
    EXPECT_FALSE(env.progress().Visible());
}

// Two plates at 500 Hz (Norton & Karczub, problem 6.10): eta1 4.4e-3, eta2
// 2.4e-3, eta12 4.256e-4, eta21 3.910e-4. The balance of plate 1,
// P1 = omega ((eta1 + eta12) E1 - eta21 E2), and of plate 2 give, for
// E1 = 0.08722 J and E2 = 0.01330 J, P1 = 1.306 W and P2 = 0 within the
// rounding of the energies (about 2e-6 W).
TEST(InputPower, TheTwoPlatesGiveTheirPowerBack)
{
    TestEnvironment env;
    Losses l;
    l.density = {1.0, 1.0};
    l.intrinsic = {4.4e-3, 2.4e-3};
    l.clf = {{0.0, 4.256e-4}, {3.910e-4, 0.0}};
    InputProject p(env.tempPath(), 500.0, 500.0, {{"P1", false, 2.0}, {"P2", false, 2.0}}, {l});
    p.SetRange(2000.0f, 2000.0f, 50.0f);
    p.GiveEnergies({"P1", "P2"}, {{{0.08722}}, {{0.01330}}});
    ASSERT_EQ(p.analysis->CalcInputPower(nullptr, 1, 0), 1);
    EXPECT_NEAR(p.Power("P1")->GetValue(0, 0), 1.306, 1e-3);
    EXPECT_NEAR(p.Power("P2")->GetValue(0, 0), 0.0, 1e-5);
}

// An analysis band whose centre no model band holds is not identified: its
// powers stay 0 while the bands around it are solved.
TEST(InputPower, ABandBetweenTheModelBandsKeepsZeroPowers)
{
    TestEnvironment env;
    InputProject p(env.tempPath(), 500.0, 1000.0, kChain, {ChainAt(1.0), ChainAt(2.0)});
    // The model's bands: 500 and 1000 Hz with nothing between them.
    COctaveManagerEx modelBands(BandType::kUserDefined);
    modelBands.AddFreqInfo(500.0, 446.684, 562.341, BandType::kUserDefined);
    modelBands.AddFreqInfo(1000.0, 891.251, 1122.02, BandType::kUserDefined);
    p.hybrid->SetOctaveManager(modelBands);
    for (CZuFuncElement* f : {static_cast<CZuFuncElement*>(p.hybrid->GetEtaMatrix(1)),
                              static_cast<CZuFuncElement*>(p.hybrid->GetModalDensity(1)),
                              static_cast<CZuFuncElement*>(p.hybrid->GetWaveNumber(1))})
        f->DataIndex(1) = 1000.0;
    auto* bands = new COctaveManagerEx(BandType::kUserDefined);
    bands->AddFreqInfo(500.0, 446.684, 562.341, BandType::kUserDefined);
    bands->AddFreqInfo(700.0, 650.0, 750.0, BandType::kUserDefined);
    bands->AddFreqInfo(1000.0, 891.251, 1122.02, BandType::kUserDefined);
    p.analysis->SetOctaveManager(bands);
    p.SetRange(2000.0f, 2000.0f, 50.0f);
    p.GiveEnergies(kNames, {{{1e-3, 2e-3, 3e-3}}, {{4e-4, 5e-4, 6e-4}}, {{1e-4, 2e-4, 3e-4}}});
    ASSERT_EQ(p.analysis->CalcInputPower(nullptr, 1, 0), 1);

    // The powers of the outer bands give the measured energies back through
    // the model's own solve.
    for (int b : {0, 2}) {
        const int m = b == 0 ? 0 : 1;
        auto* r = new CHSEAResultData(p.hybrid, nullptr, QStringLiteral("Check"), p.analysis);
        p.analysis->AddChild(r);
        for (int s = 0; s < 3; ++s)
            r->GetInputPower(FALSE)->DataValue(m, s) = p.Power(kNames[static_cast<std::size_t>(s)])->GetValue(0, b);
        ASSERT_EQ(r->UpdateAllData(p.hybrid, 0, nullptr), 1);
        for (int s = 0; s < 3; ++s) {
            const double measured = p.Energy(kNames[static_cast<std::size_t>(s)])->GetValue(0, b);
            EXPECT_NEAR(r->GetSubsystemEnergy(kModelNames[static_cast<std::size_t>(s)], m, FALSE), measured, 1e-9 * measured);
        }
    }
    for (int s = 0; s < 3; ++s)
        EXPECT_EQ(p.Power(kNames[static_cast<std::size_t>(s)])->GetValue(0, 1), 0.0);
}

// Order 2 of a 1-gear engine at 1000, 2000 and 3000 RPM lies at 33, 66 and
// 100 Hz: in the 31.5, 63 and 100 Hz bands. The energies of each RPM's
// order band give the powers of that band back; every other band stays 0.
TEST(InputPower, OrderEnergiesGiveThePowersOfTheirOrderBands)
{
    TestEnvironment env;
    std::vector<Losses> losses;
    for (int b = 0; b < 6; ++b)
        losses.push_back(ChainAt(0.5 + 0.2 * b));
    InputProject p(env.tempPath(), 31.5, 100.0, kChain, losses);
    p.SetRange(1000.0f, 3000.0f, 1000.0f);
    p.Daq()->GetDAQConfig()->SetGearCount(1.0f);
    std::vector<Rows> powers(3);
    for (int s = 0; s < 3; ++s)
        for (int r = 0; r < 3; ++r)
            powers[static_cast<std::size_t>(s)].push_back(std::vector<double>(6, 0.2 + 0.1 * s + 0.3 * r));
    const std::vector<Rows> energies = p.SolveForward(kModelNames, powers);
    const int orderBand[3] = {0, 3, 5};

    p.analysis->SetProjectType(CAnalysisProject::kOrderTracking);
    p.analysis->SetOrders(COrderList{2.0});
    CInputEnergyFolder* folder = p.analysis->CreateInputEnergyFolder();
    CMElementList list;
    for (int s = 0; s < 3; ++s) {
        auto* columns = new CZuSubsystemTable;
        columns->Add(QStringLiteral("Order 2"));
        auto* f = new COTMultiVecFunc(kNames[static_cast<std::size_t>(s)], columns, 3, nullptr, 5);
        f->SetSubsystemName(kNames[static_cast<std::size_t>(s)]);
        f->SetOrderList(COrderList{2.0});
        for (int r = 0; r < 3; ++r) {
            f->DataIndex(r) = 1000.0 * (r + 1);
            f->DataValue(r, 0) = energies[static_cast<std::size_t>(s)][static_cast<std::size_t>(r)][static_cast<std::size_t>(orderBand[r])];
        }
        list.Add(f);
    }
    folder->AddResults(list);

    ASSERT_EQ(p.analysis->CalcInputPower(nullptr, 1, 0), 1);
    for (int s = 0; s < 3; ++s) {
        auto* ot = dynamic_cast<CZuOTFunc*>(p.analysis->FindInputPowerFolder()->FindBySubsystem(kNames[static_cast<std::size_t>(s)]));
        ASSERT_TRUE(ot);
        EXPECT_EQ(ot->GetKind(), 3);
        EXPECT_EQ(ot->GetGearFactor(), 1.0f);
        ASSERT_EQ(ot->GetOrderCount(), 1);
        EXPECT_EQ(ot->GetOrder(0), 2.0);
        CZuRpmFunc* f = ot->GetRpmFunc(0);
        ASSERT_TRUE(f);
        ASSERT_EQ(f->GetRpmCount(), 3);
        for (int r = 0; r < 3; ++r)
            for (int b = 0; b < 6; ++b) {
                const double expected = b == orderBand[r] ? powers[static_cast<std::size_t>(s)][static_cast<std::size_t>(r)][0] : 0.0;
                EXPECT_NEAR(f->GetValue(r, b), expected, 1e-9 * std::max(expected, 1.0)) << s << " " << r << " " << b;
            }
    }
}

// Order 2 at 4250 RPM lies at 141.667 Hz, just above the 141.254 Hz edge
// between the 125 and 160 Hz bands, while its whole-Hz frequency (141 Hz)
// lies below it; at 3000 RPM it lies at 100 Hz, inside the 100 Hz band. The
// power is identified, kept and responded in one band, the 125 Hz band: the
// known powers come back, and the energy response of the identified powers
// gives the measured energies back at both RPMs.
TEST(InputPower, AnOrderAtABandEdgeIsIdentifiedAndRespondedInOneBand)
{
    TestEnvironment env;
    InputProject p(env.tempPath(), 100.0, 200.0, kChain, {ChainAt(0.6), ChainAt(1.0), ChainAt(1.7), ChainAt(2.9)});
    p.SetRange(3000.0f, 4250.0f, 1250.0f);
    p.Daq()->GetDAQConfig()->SetGearCount(1.0f);
    const std::vector<double> known = {0.3, 0.5, 0.7};
    std::vector<Rows> powers(3);
    for (int s = 0; s < 3; ++s)
        powers[static_cast<std::size_t>(s)].assign(2, std::vector<double>(4, known[static_cast<std::size_t>(s)]));
    const std::vector<Rows> energies = p.SolveForward(kModelNames, powers);
    const int orderBand[2] = {0, 1}; // 100 Hz; 141 Hz in the 125 Hz band

    p.analysis->SetProjectType(CAnalysisProject::kOrderTracking);
    p.analysis->SetOrders(COrderList{2.0});
    CMElementList list;
    for (int s = 0; s < 3; ++s) {
        auto* columns = new CZuSubsystemTable;
        columns->Add(QStringLiteral("Order 2"));
        auto* f = new COTMultiVecFunc(kNames[static_cast<std::size_t>(s)], columns, 2, nullptr, 5);
        f->SetSubsystemName(kNames[static_cast<std::size_t>(s)]);
        f->SetOrderList(COrderList{2.0});
        for (int r = 0; r < 2; ++r) {
            f->DataIndex(r) = r == 0 ? 3000.0 : 4250.0;
            f->DataValue(r, 0) = energies[static_cast<std::size_t>(s)][static_cast<std::size_t>(r)][static_cast<std::size_t>(orderBand[r])];
        }
        list.Add(f);
    }
    p.analysis->CreateInputEnergyFolder()->AddResults(list);

    ASSERT_EQ(p.analysis->CalcInputPower(nullptr, 1, 0), 1);
    for (int s = 0; s < 3; ++s) {
        auto* ot = dynamic_cast<CZuOTFunc*>(p.analysis->FindInputPowerFolder()->FindBySubsystem(kNames[static_cast<std::size_t>(s)]));
        ASSERT_TRUE(ot);
        for (int r = 0; r < 2; ++r)
            EXPECT_NEAR(ot->GetRpmFunc(0)->GetValue(r, orderBand[r]), known[static_cast<std::size_t>(s)], 1e-9) << s << " " << r;
    }

    CZuSubsystemTable sources;
    for (const QString& name : kNames)
        sources.Add(name);
    auto* response = dynamic_cast<CZuOTResultData*>(p.analysis->CalcEnergyResponse(sources, 1, 1));
    ASSERT_NE(response, nullptr);
    CZuRpmResultData* order2 = response->GetResultData(0);
    ASSERT_NE(order2, nullptr);
    ASSERT_EQ(order2->GetRpmCount(), 2);
    for (int s = 0; s < 3; ++s)
        for (int r = 0; r < 2; ++r) {
            const double measured = energies[static_cast<std::size_t>(s)][static_cast<std::size_t>(r)][static_cast<std::size_t>(orderBand[r])];
            EXPECT_NEAR(order2->GetResultData(r)->GetSubsystemEnergy(kModelNames[static_cast<std::size_t>(s)], orderBand[r], FALSE),
                        measured, 1e-9 * measured) << s << " " << r;
        }
}

TEST(InputPower, WithoutEnergiesNothingIsIdentifiedAndHeldPowersStayWhenSkipped)
{
    TestEnvironment env;
    InputProject p(env.tempPath(), 1000.0, 1000.0, kChain, {ChainAt(1.0)});
    p.SetRange(2000.0f, 2000.0f, 50.0f);
    EXPECT_EQ(p.analysis->CalcInputPower(nullptr, 1, 0), 0);
    EXPECT_EQ(p.analysis->FindInputPowerFolder(), nullptr);

    p.GiveEnergies({"S1"}, {{{1e-3}}});
    ASSERT_EQ(p.analysis->CalcInputPower(nullptr, 1, 0), 1);
    CZuRpmFunc* held = p.Power("S1");
    ASSERT_TRUE(held);
    CZuSubsystemTable table;
    table.Add(QStringLiteral("S1"));
    EXPECT_EQ(p.analysis->CalcInputPower(&table, 0, 0), 1);
    EXPECT_EQ(p.Power("S1"), held);
    // A subsystem without energy fails the identification.
    table.Add(QStringLiteral("S2"));
    EXPECT_EQ(p.analysis->CalcInputPower(&table, 1, 0), 0);
}

// Every analysis project loses its results and its input powers and has
// them identified again; one without input energies is named in 7122.
TEST(InputPower, RecalculationIdentifiesEveryProjectAgain)
{
    TestEnvironment env;
    RecordingWindow window;
    const CScopedHook scoped = InstallHook(SetProjectWindow, &window);
    InputProject p(env.tempPath(), 1000.0, 1000.0, kChain, {ChainAt(1.0)});
    p.SetRange(2000.0f, 2000.0f, 50.0f);
    p.GiveEnergies(kNames, {{{1e-3}}, {{4e-4}}, {{1e-4}}});
    ASSERT_EQ(p.analysis->CalcInputPower(nullptr, 1, 0), 1);
    const double identified = p.Power("S2")->GetValue(0, 0);
    p.Power("S2")->DataValue(0, 0) = 99.0; // gone when identified again
    p.analysis->AddChild(new CZuRpmResultData(p.hybrid->GetSubsystemTable(), QString(), p.analysis, 90, 0, 1000, 1000));
    auto* second = new CAnalysisProject(QStringLiteral("Analysis2"));
    p.root.AddProject(second);
    window.calls.clear();

    EXPECT_EQ(p.root.RecalculateInputPowers(), FALSE);
    ASSERT_EQ(env.ui().Messages().size(), 1u); // no question while the option is off
    EXPECT_EQ(env.ui().Messages()[0], FormatResString(ProjectIds::InputPowersFailed, {QStringLiteral("Analysis2")}));
    EXPECT_EQ(p.analysis->GetChildCount(), 2); // the two folders only
    ASSERT_TRUE(p.Power("S2"));
    EXPECT_EQ(p.Power("S2")->GetValue(0, 0), identified);
    EXPECT_TRUE(window.calls.contains(QStringLiteral("remove %1 (attached)").arg(ResString(AnalysisIds::InputPowerFolderName))));

    // With the option on the revision is offered first.
    env.ui().Clear();
    ASSERT_TRUE(WriteOptionInt(ProjectIds::ReviseInputPowersOption, 1));
    env.ui().QueueAnswer(IDNO);
    EXPECT_EQ(p.root.RecalculateInputPowers(), FALSE);
    ASSERT_EQ(env.ui().Messages().size(), 2u);
    EXPECT_EQ(env.ui().Messages()[0], ResString(ProjectIds::ReviseInputPowersQuestion));
    EXPECT_EQ(env.ui().Calls()[0].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));

    CVARNOProject empty;
    EXPECT_EQ(empty.RecalculateInputPowers(), TRUE);
}

// A model whose third subsystem has neither damping nor coupling has no
// 1 W response of it: the identification fails and hides its progress.
TEST(InputPower, AModelThatCannotBeSolvedFailsWithTheProgressHidden)
{
    TestEnvironment env;
    Losses l;
    l.density = {1.0, 1.0, 1.0};
    l.intrinsic = {0.01, 0.01, 0.0};
    l.clf = {{0.0, 0.002, 0.0}, {0.002, 0.0, 0.0}, {0.0, 0.0, 0.0}};
    InputProject p(env.tempPath(), 1000.0, 1000.0, kChain, {l});
    p.SetRange(2000.0f, 2000.0f, 50.0f);
    p.GiveEnergies(kNames, {{{1e-3}}, {{4e-4}}, {{1e-4}}});
    EXPECT_EQ(p.analysis->CalcInputPower(nullptr, 1, 1), 0);
    EXPECT_EQ(p.Power("S1"), nullptr);
    EXPECT_FALSE(env.progress().Visible());
    ASSERT_FALSE(env.progress().Events().empty());
    EXPECT_EQ(env.progress().Events().back(), QStringLiteral("hide"));
}
