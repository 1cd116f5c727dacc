// Revision of identified input powers that come out 0 or negative at the
// middle RPM row: the coupling loss factor of the top inflow is lowered by
// the revision rate pass by pass until the power is positive and steady,
// after which every row is solved again with the revised model.
#include "InputFixtures.h"

#include "core/analysis/InputPowerCalculator.h"
#include "core/results/ZuOTFunc.h"
#include "core/results/ZuOTSelFuncs.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <cmath>

using input_test::InputProject;
using input_test::Part;
using input_test::Rows;
using testing_support::TestEnvironment;

namespace {

using input_test::kChain;
using input_test::kModelNames;
using input_test::kNames;
// The couplings into S2 of the chain: from S1 and from S3.
constexpr double kClf12 = 0.004;
constexpr double kClf32 = 0.0015;

// The chain at 1000 Hz with rows RPM rows of powers 1, 0.2 and 0.1 W,
// whose measured energy of S2 is scaled by factor in the rows given.
class Revision {
public:
    Revision(const QString& folder, int rows, const std::vector<int>& lowRows, double factor)
        : p(folder, 1000.0, 1000.0, kChain, {analysis_test::ChainLosses()})
    {
        p.SetRange(1000.0f, 1000.0f + 500.0f * static_cast<float>(rows - 1), 500.0f);
        std::vector<Rows> powers(3);
        for (int s = 0; s < 3; ++s)
            for (int r = 0; r < rows; ++r)
                powers[static_cast<std::size_t>(s)].push_back({s == 0 ? 1.0 : s == 1 ? 0.2 : 0.1});
        measured = p.SolveForward(kModelNames, powers);
        for (int r : lowRows)
            measured[1][static_cast<std::size_t>(r)][0] *= factor;
        p.GiveEnergies(kNames, measured);
    }

    // The coupling into S2 over its value before the revision.
    double Ratio(const char* from, double before) const
    {
        return p.hybrid->ExtractClf(QString::fromLatin1(from), QStringLiteral("S2-F"), 0) / before;
    }
    double Power(int s, int row) const { return p.Power(kNames[static_cast<std::size_t>(s)])->GetValue(row, 0); }

    // The energies the identified powers give with the model as it now is.
    std::vector<Rows> Forward()
    {
        std::vector<Rows> powers(3);
        for (int s = 0; s < 3; ++s)
            for (int r = 0; r < p.Power(kNames[static_cast<std::size_t>(s)])->GetRpmCount(); ++r)
                powers[static_cast<std::size_t>(s)].push_back({Power(s, r)});
        return p.SolveForward(kModelNames, powers);
    }

    InputProject p;
    std::vector<Rows> measured;
};

// Whether x is rate^k for a whole k >= 0; k in *power.
bool IsPowerOf(double x, double rate, int* power)
{
    const double k = std::log(x) / std::log(rate);
    *power = static_cast<int>(std::lround(k));
    return *power >= 0 && std::fabs(x - std::pow(rate, *power)) <= 1e-12 * std::pow(rate, *power);
}

void WriteRate(const char* text)
{
    CHSEARegOptions options;
    ASSERT_TRUE(options.Open());
    ASSERT_TRUE(options.SetString(CInputPowerCalculator::kReviseRateValue, text));
}

} // namespace

TEST(InputRevision, ANegativeMiddlePowerEndsPositiveAndTheBalanceHolds)
{
    TestEnvironment env;
    Revision v(env.tempPath(), 5, {0, 1, 2, 3, 4}, 0.2);
    // Without the revision the measured energies ask for a negative power.
    ASSERT_EQ(v.p.analysis->CalcInputPower(nullptr, 1, 0), 1);
    ASSERT_LT(v.Power(1, 2), 0.0);

    ASSERT_EQ(v.p.analysis->CalcInputPower(nullptr, 1, 1), 1);
    EXPECT_GT(v.Power(1, 2), 0.0);
    int k12 = 0, k32 = 0;
    EXPECT_TRUE(IsPowerOf(v.Ratio("S1-F", kClf12), 0.95, &k12));
    EXPECT_TRUE(IsPowerOf(v.Ratio("S3-", kClf32), 0.95, &k32));
    EXPECT_GE(k12 + k32, 1);
    // Every row follows the revised model: its powers give the measured
    // energies back, so the energy check (within 1 %) raised nothing.
    const std::vector<Rows> forward = v.Forward();
    for (int s = 0; s < 3; ++s)
        for (int r = 0; r < 5; ++r) {
            const double m = v.measured[static_cast<std::size_t>(s)][static_cast<std::size_t>(r)][0];
            EXPECT_NEAR(forward[static_cast<std::size_t>(s)][static_cast<std::size_t>(r)][0], m, 1e-9 * m) << s << " " << r;
        }
    EXPECT_TRUE(env.ui().Messages().empty());
    EXPECT_FALSE(env.progress().Visible());
}

// Energies that hold fewer bands than the analysis: the powers are
// identified over the bands the energies hold; the revision cannot solve the
// model with them and says so, and nothing else changes.
TEST(InputRevision, EnergiesWithFewerBandsThanTheAnalysisAreNotRevised)
{
    TestEnvironment env;
    InputProject p(env.tempPath(), 1000.0, 1250.0, kChain, {analysis_test::ChainLosses(), analysis_test::ChainLosses()});
    ASSERT_EQ(p.analysis->GetOctaveManager()->GetFreqCount(), 2);
    p.SetRange(1000.0f, 3000.0f, 500.0f);
    std::vector<Rows> powers(3);
    for (int s = 0; s < 3; ++s)
        for (int r = 0; r < 5; ++r)
            powers[static_cast<std::size_t>(s)].push_back(std::vector<double>(2, s == 0 ? 1.0 : s == 1 ? 0.2 : 0.1));
    std::vector<Rows> measured = p.SolveForward(kModelNames, powers);
    // S2 measures a fifth of its energy: its power comes out negative.
    for (int r = 0; r < 5; ++r)
        measured[1][static_cast<std::size_t>(r)][0] *= 0.2;
    // The energies over the first band only.
    std::vector<double> rpms;
    p.analysis->GetRPMOptions().GetRpmPoints(rpms);
    CMElementList list;
    for (int s = 0; s < 3; ++s) {
        const QString& name = kNames[static_cast<std::size_t>(s)];
        CZuRpmFunc* f = CZuRpmFunc::CreateRpmFunc(name, 5, nullptr, name, {p.analysis->GetOctaveManager()->GetFreq(0)}, rpms);
        for (int r = 0; r < 5; ++r)
            f->DataValue(r, 0) = measured[static_cast<std::size_t>(s)][static_cast<std::size_t>(r)][0];
        list.Add(f);
    }
    p.analysis->CreateInputEnergyFolder()->AddResults(list);

    int result = 0;
    EXPECT_NO_THROW(result = p.analysis->CalcInputPower(nullptr, 1, 1));
    ASSERT_EQ(result, 1);
    CZuRpmFunc* s2 = p.Power(QStringLiteral("S2"));
    ASSERT_NE(s2, nullptr);
    EXPECT_EQ(s2->GetFreqCount(), 1);
    EXPECT_LT(s2->GetValue(2, 0), 0.0);
    for (int band : {0, 1}) {
        EXPECT_EQ(p.hybrid->ExtractClf(QStringLiteral("S1-F"), QStringLiteral("S2-F"), band), kClf12) << band;
        EXPECT_EQ(p.hybrid->ExtractClf(QStringLiteral("S3-"), QStringLiteral("S2-F"), band), kClf32) << band;
    }
    const QString label = p.analysis->GetOctaveManager()->GetFreqAsString(0);
    EXPECT_EQ(env.ui().Messages(), (std::vector<QString>{FormatResString(InputPowerIds::SolveFailed, {label})}));
    EXPECT_FALSE(env.progress().Visible());
}

struct RateCase {
    const char* text;
    double rate;
};

class RevisionRate : public ::testing::TestWithParam<RateCase> {};

TEST_P(RevisionRate, EachPassLowersTheTopInflowByTheRate)
{
    TestEnvironment env;
    WriteRate(GetParam().text);
    EXPECT_EQ(CInputPowerCalculator::ReadReviseRate(), GetParam().rate);
    Revision v(env.tempPath(), 5, {2}, 0.2);
    ASSERT_EQ(v.p.analysis->CalcInputPower(nullptr, 1, 1), 1);
    int k12 = 0, k32 = 0;
    EXPECT_TRUE(IsPowerOf(v.Ratio("S1-F", kClf12), GetParam().rate, &k12));
    EXPECT_TRUE(IsPowerOf(v.Ratio("S3-", kClf32), GetParam().rate, &k32));
    EXPECT_GE(k12 + k32, 1);
    EXPECT_GT(v.Power(1, 2), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Texts, RevisionRate,
                         ::testing::Values(RateCase{"0.9", 0.9}, RateCase{"0", 0.95}, RateCase{"abc", 0.95},
                                           RateCase{"-0.5", 0.95}, RateCase{"0.8 per pass", 0.8}),
                         [](const ::testing::TestParamInfo<RateCase>& i) { return "case" + std::to_string(i.index); });

TEST(InputRevision, WithoutTheSettingTheRateIs095)
{
    TestEnvironment env;
    EXPECT_EQ(CInputPowerCalculator::ReadReviseRate(), 0.95);
}

struct RowsCase {
    int rows;
    bool revised;
};

class RevisionRow : public ::testing::TestWithParam<RowsCase> {};

// Only the middle row decides: (rows - 1) / 2, row 2 of five and row 1 of
// four. A power negative at row 2 alone is revised with five rows and left
// as it is with four.
TEST_P(RevisionRow, OnlyTheMiddleRowDecides)
{
    TestEnvironment env;
    Revision v(env.tempPath(), GetParam().rows, {2}, 0.2);
    ASSERT_EQ(v.p.analysis->CalcInputPower(nullptr, 1, 1), 1);
    const bool unchanged = v.Ratio("S1-F", kClf12) == 1.0 && v.Ratio("S3-", kClf32) == 1.0;
    EXPECT_EQ(unchanged, !GetParam().revised);
    EXPECT_EQ(v.Power(1, 2) > 0.0, GetParam().revised);
}

INSTANTIATE_TEST_SUITE_P(Rows, RevisionRow, ::testing::Values(RowsCase{5, true}, RowsCase{4, false}),
                         [](const ::testing::TestParamInfo<RowsCase>& i) { return std::to_string(i.param.rows) + "rows"; });

// A subsystem measured without energy can only take power out: after 50
// passes (each lowering one coupling into it by 0.95) its message names it
// once, in the one message box of the revision.
TEST(InputRevision, FiftyFailedPassesAreReportedPerSubsystem)
{
    TestEnvironment env;
    Revision v(env.tempPath(), 3, {1}, 0.0);
    ASSERT_EQ(v.p.analysis->CalcInputPower(nullptr, 1, 1), 1);
    const double lowered = v.Ratio("S1-F", kClf12) * v.Ratio("S3-", kClf32);
    EXPECT_NEAR(lowered, std::pow(0.95, 50), 1e-12);
    ASSERT_EQ(env.ui().Messages().size(), 1u);
    const QString label = v.p.analysis->GetOctaveManager()->GetFreqAsString(0);
    EXPECT_EQ(env.ui().Messages()[0], FormatResString(InputPowerIds::NotConverged, {50, QStringLiteral("S2-F"), label}));
    EXPECT_LE(v.Power(1, 1), 0.0);
    EXPECT_FALSE(env.progress().Visible());
}

// Order tracking revises the first order row by row: each row's order band
// is checked, and after a revision every row of that model band is solved
// again.
TEST(InputRevision, OrderPowersAreRevisedRowByRow)
{
    TestEnvironment env;
    Revision v(env.tempPath(), 3, {1}, 0.2);
    CAnalysisProject* a = v.p.analysis;
    a->SetProjectType(CAnalysisProject::kOrderTracking);
    a->SetOrders(COrderList{2.0});
    a->ClearResults();
    CInputEnergyFolder* folder = a->FindInputEnergyFolder();
    folder->RemoveAll(TRUE);
    CMElementList list;
    for (int s = 0; s < 3; ++s) {
        auto* columns = new CZuSubsystemTable;
        columns->Add(QStringLiteral("Order 2"));
        auto* f = new COTMultiVecFunc(kNames[static_cast<std::size_t>(s)], columns, 3, nullptr, 5);
        f->SetSubsystemName(kNames[static_cast<std::size_t>(s)]);
        f->SetOrderList(COrderList{2.0});
        for (int r = 0; r < 3; ++r) {
            f->DataIndex(r) = 1000.0 + 500.0 * r;
            f->DataValue(r, 0) = v.measured[static_cast<std::size_t>(s)][static_cast<std::size_t>(r)][0];
        }
        list.Add(f);
    }
    folder->AddResults(list);

    ASSERT_EQ(a->CalcInputPower(nullptr, 1, 1), 1);
    int k12 = 0, k32 = 0;
    EXPECT_TRUE(IsPowerOf(v.Ratio("S1-F", kClf12), 0.95, &k12));
    EXPECT_TRUE(IsPowerOf(v.Ratio("S3-", kClf32), 0.95, &k32));
    EXPECT_GE(k12 + k32, 1);
    std::vector<Rows> powers(3);
    for (int s = 0; s < 3; ++s) {
        auto* ot = dynamic_cast<CZuOTFunc*>(a->FindInputPowerFolder()->FindBySubsystem(kNames[static_cast<std::size_t>(s)]));
        ASSERT_TRUE(ot && ot->GetRpmFunc(0));
        for (int r = 0; r < 3; ++r)
            powers[static_cast<std::size_t>(s)].push_back({ot->GetRpmFunc(0)->GetValue(r, 0)});
    }
    for (int r = 0; r < 3; ++r)
        EXPECT_GT(powers[1][static_cast<std::size_t>(r)][0], 0.0) << r;
    a->SetProjectType(CAnalysisProject::kRpmAnalysis);
    const std::vector<Rows> forward = v.p.SolveForward(kModelNames, powers);
    for (int s = 0; s < 3; ++s)
        for (int r = 0; r < 3; ++r) {
            const double m = v.measured[static_cast<std::size_t>(s)][static_cast<std::size_t>(r)][0];
            EXPECT_NEAR(forward[static_cast<std::size_t>(s)][static_cast<std::size_t>(r)][0], m, 1e-9 * m) << s << " " << r;
        }
    EXPECT_TRUE(env.ui().Messages().empty());
}
