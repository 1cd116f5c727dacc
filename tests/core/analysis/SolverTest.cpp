// The energy-response solver: superposition of the cached 1 W responses at
// every RPM (and order), checked against direct solves; reuse and refresh
// of the cache; failures that leave no result.
#include "core/analysis/AnalysisFixtures.h"
#include "core/analysis/HSEAResultData.h"
#include "core/analysis/Solver.h"
#include "core/analysis/ZuOTResultData.h"
#include "core/analysis/ZuRpmResultData.h"
#include "core/bands/OctaveManager.h"
#include "core/elements/ZuFunc.h"
#include "core/results/ZuOTFunc.h"
#include "core/results/ZuRpmFunc.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <cmath>
#include <memory>
#include <vector>

using analysis_test::ChainProject;
using testing_support::TestEnvironment;

namespace {

// The chain with an analysis at 1000, 1500 and 2000 RPM over the model's
// one band, and input powers made by the test.
class SolverTest : public ::testing::Test {
protected:
    // The final assertion pins the band map that the tests rely on: analysis band 0 uses model
    // band 0. FailuresLeaveNoResult replaces this map on purpose.
    void SetUp() override
    {
        ASSERT_TRUE(chain.analytical);
        CAnalysisProject* a = chain.analysis;
        a->SetOctaveManager(new COctaveManagerEx(0, 1000.0, 1000.0));
        CRPMOptions rpm;
        rpm.SetStartRpm(1000.0f);
        rpm.SetEndRpm(2000.0f);
        rpm.SetRpmStep(500.0f);
        a->SetRPMOptions(rpm);
        ASSERT_EQ(a->GetBandIndexMap(), std::vector<int>{0});
    }
    // An input power over the three RPM points (one band), owned by the test.
    CZuRpmFunc* Power(const char* subsystem, std::vector<double> rows)
    {
        const std::vector<double> freqs = {1000.0};
        const std::vector<double> rpms = {1000.0, 1500.0, 2000.0};
        // Missing rows become zero, so {1.0} stands for 1 W at 1000 RPM and none at 1500 and 2000.
        rows.resize(3);
        auto* f = CZuRpmFunc::CreateRpmFunc(QStringLiteral("IP"), 3, nullptr, QString::fromLatin1(subsystem), freqs, rpms);
        for (int r = 0; r < 3; ++r)
            f->DataValue(r, 0) = rows[static_cast<std::size_t>(r)];
        // The function lives until the test ends, so several solvers can be run on the same raw
        // pointer.
        owned.emplace_back(f);
        return f;
    }
    // Sets the inputs common to all runs and calculates. Restrictions and other options must be
    // set on the solver before the call. Without order tracking the data is a CZuRpmResultData,
    // with it a CZuOTResultData.
    std::unique_ptr<CZuData> Run(CSolver& solver, std::initializer_list<CMElement*> powers, int orderTracking = 0)
    {
        CMElementList list;
        for (CMElement* p : powers)
            list.Add(p);
        solver.SetAnalysisProject(chain.analysis);
        solver.SetModelData(chain.hybrid);
        solver.SetInputPowers(list);
        solver.SetOrderTracking(orderTracking);
        if (!solver.Calculate()) {
            // Checked on every failing run, so a test that expects null also proves that the
            // solver kept no partial result.
            EXPECT_EQ(solver.GetResult(), nullptr);
            return nullptr;
        }
        return solver.TakeResult();
    }
    // The modal energies of a direct solve of the chain with these powers.
    std::vector<double> Direct(const std::vector<double>& powers)
    {
        // Takes the powers in the order S1, S2, S3 and solves the model as it stands now, so a
        // test that edits the matrix gets a reference for the edited model.
        CHSEAResultData* r = chain.Solve(powers);
        EXPECT_EQ(chain.solved, 1);
        std::vector<double> em;
        for (int k = 0; k < 3; ++k)
            em.push_back(r->GetModalEnergy(FALSE)->DataValue(0, k));
        // The energies were copied into em first, as r must not be used after this. Deleting it
        // keeps reference results from piling up under the analysis.
        chain.analysis->DeleteChild(r, TRUE);
        return em;
    }
    // Compares the three subsystems in band 0 with a relative tolerance of 1e-12. The added 1e-300
    // keeps the tolerance above zero when the expected value is zero.
    static void ExpectSame(const CHSEAResultData* r, const std::vector<double>& em)
    {
        for (int k = 0; k < 3; ++k) {
            const double v = r->GetModalEnergy(FALSE)->DataValue(0, k);
            EXPECT_NEAR(v, em[static_cast<std::size_t>(k)], 1e-12 * std::fabs(em[static_cast<std::size_t>(k)]) + 1e-300)
                << "subsystem " << k;
        }
    }

    // The chain is built from the temp path of env, so env has to come first. The powers in owned
    // are destroyed before the chain.
    TestEnvironment env;
    ChainProject chain{env.tempPath()};
    std::vector<std::unique_ptr<CMElement>> owned;
};

TEST_F(SolverTest, SuperpositionEqualsTheDirectSolveAtEveryRpm)
{
    CSolver solver;
    // The three rows cover a mix of both sources, S1 alone and S3 alone.
    std::unique_ptr<CZuData> data = Run(solver, {Power("S1", {0.3, 1.0, 0.0}), Power("S3", {0.7, 0.0, 2.0})});
    auto* result = dynamic_cast<CZuRpmResultData*>(data.get());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetKind(), 90);
    EXPECT_EQ(result->GetOwner(), chain.analysis);
    EXPECT_EQ(chain.analysis->GetChildIndex(result), -1); // the caller attaches it
    EXPECT_EQ(result->GetName(), QStringLiteral("Result #%1").arg(result->GetSerialNumber()));
    EXPECT_EQ(result->GetSubsystemTable()->Names(), QStringList({"S1-F", "S2-F", "S3-"}));
    EXPECT_TRUE(*result->GetOctaveManager() == *chain.analysis->GetOctaveManager());
    // Only subsystems with an input power are sources, so S2 is missing here although it is in the
    // result's table. The short name S1 was resolved to S1-F.
    EXPECT_EQ(solver.GetSources().Names(), QStringList({"S1-F", "S3-"}));
    ASSERT_EQ(result->GetRpmCount(), 3);
    // The same powers turned round: one entry per RPM, each in the order S1, S2, S3, with zero for
    // S2.
    const std::vector<std::vector<double>> powers = {{0.3, 0.0, 0.7}, {1.0, 0.0, 0.0}, {0.0, 0.0, 2.0}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(result->GetRpm(i), 1000.0 + 500.0 * i);
        const CHSEAResultData* r = result->GetResultData(i);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->GetName(), QString::number(1000 + 500 * i));
        EXPECT_EQ(r->GetOwner(), result);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(r->GetInputPower(FALSE)->DataValue(0, k), powers[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)]);
        // For row 0, 0.3 times the S1 response plus 0.7 times the S3 response must match one solve
        // with {0.3, 0, 0.7}.
        ExpectSame(r, Direct(powers[static_cast<std::size_t>(i)]));
    }
    // The energies of 1 W into S1, in joules.
    CHSEAResultData* one = result->GetResultData(1);
    // Row 1 has 1 W into S1 and nothing into S3, so its energies are the plain S1 response and can
    // be held against fixed numbers.
    EXPECT_NEAR(one->GetSubsystemEnergy(QStringLiteral("S1-F"), 0, FALSE), 0.0116419, 0.0116419 * 1e-5);
    EXPECT_NEAR(one->GetSubsystemEnergy(QStringLiteral("S3-"), 0, FALSE), 0.000884194, 0.000884194 * 1e-5);
}

TEST_F(SolverTest, ASecondCalculationSolvesNothingAndAChangedModelIsSolvedAgain)
{
    CMElement* s1 = Power("S1", {1.0, 1.0, 1.0});
    CMElement* s3 = Power("S3", {0.5, 0.5, 0.5});
    CSolver first;
    ASSERT_NE(Run(first, {s1, s3}), nullptr);
    // Two sources times one band make two solves. The three RPM points add none, since they only
    // scale the responses.
    EXPECT_EQ(first.GetSolvedBandCount(), 2);

    // A fresh sink drops the texts of the first run. The second solver is new too, so the
    // responses it reuses must come from the model and not from the solver.
    env.progress() = CRecordingProgressSink();
    CSolver second;
    ASSERT_NE(Run(second, {s1, s3}), nullptr);
    EXPECT_EQ(second.GetSolvedBandCount(), 0);
    // The steps for the 1 W energies are announced even when the cached responses are used and
    // nothing is solved.
    EXPECT_EQ(env.progress().Texts(), std::vector<QString>({"Calculating 1W Energy [S1-F]...",
                                                            "Calculating 1W Energy [S3-]...", "Calculating Energy..."}));

    // The CLF from S2 to S3 doubles: both cached responses are stale.
    CZuMatFunc* eta = chain.hybrid->GetEtaMatrix(1);
    // With a as the old value, the entry becomes 2a and the diagonal entry of S2 drops by a, so
    // their sum stays the same.
    const double delta = eta->DataValue(0, 2, 1);
    eta->DataValue(0, 2, 1) += delta;
    eta->DataValue(0, 1, 1) -= delta;
    CSolver third;
    std::unique_ptr<CZuData> data = Run(third, {s1, s3});
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(third.GetSolvedBandCount(), 2);
    // Row 0 holds 1 W into S1 and 0.5 W into S3. Direct solves the changed matrix, so a stale
    // response would show as a difference.
    ExpectSame(static_cast<CZuRpmResultData*>(data.get())->GetResultData(0), Direct({1.0, 0.0, 0.5}));

    CSolver again;
    // The model has not changed since the third run, so without this flag the count would be 0, as
    // in the second run.
    again.SetRecomputeResponses(1);
    ASSERT_NE(Run(again, {s1, s3}), nullptr);
    EXPECT_EQ(again.GetSolvedBandCount(), 2);
}

TEST_F(SolverTest, RestrictionsToOneRowAndOneBand)
{
    CSolver solver;
    // The restriction is a row index, so 2 picks 2000 RPM. The result then holds that row alone,
    // at index 0.
    solver.SetRpmRestriction(2);
    solver.SetShowProgress(0);
    std::unique_ptr<CZuData> data = Run(solver, {Power("S1", {0.0, 0.0, 4.0})});
    auto* result = dynamic_cast<CZuRpmResultData*>(data.get());
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->GetRpmCount(), 1);
    EXPECT_EQ(result->GetRpm(0), 2000.0);
    ExpectSame(result->GetResultData(0), Direct({4.0, 0.0, 0.0}));
    // Follows from SetShowProgress(0); with progress left on, a run does record texts.
    EXPECT_TRUE(env.progress().Texts().empty());

    CSolver outside;
    // Band indices start at 0, so 1 is already out of range and fails the run.
    outside.SetBandRestriction(1); // the analysis has one band
    EXPECT_EQ(Run(outside, {Power("S1", {1.0})}), nullptr);
}

TEST_F(SolverTest, OrderTrackingGivesOneRpmResultPerOrder)
{
    const double freqs[] = {1000.0};
    const double rpms[] = {1000.0, 1500.0, 2000.0};
    const CArrayEx<double, double> orders{2.0, 4.5};
    std::unique_ptr<CZuOTFunc> s1(CZuOTFunc::CreateOTFunc(QStringLiteral("IP"), 3, nullptr, QStringLiteral("S1"), freqs, 1,
                                                          rpms, 3, orders, 1.0f));
    std::unique_ptr<CZuOTFunc> s2(CZuOTFunc::CreateOTFunc(QStringLiteral("IP"), 3, nullptr, QStringLiteral("S2"), freqs, 1,
                                                          rpms, 3, orders, 1.0f));
    for (int r = 0; r < 3; ++r) {
        // Order 2.0 gets 1 W into S1 in every row. Order 4.5 gets 0, 0.25 and 0.5 W into S1 and a
        // steady 0.5 W into S2. S2 is left unset for order 2.0 and counts as zero.
        s1->GetRpmFunc(0)->DataValue(r, 0) = 1.0;
        s1->GetRpmFunc(1)->DataValue(r, 0) = 0.25 * r;
        s2->GetRpmFunc(1)->DataValue(r, 0) = 0.5;
    }
    CSolver solver;
    std::unique_ptr<CZuData> data = Run(solver, {s1.get(), s2.get()}, 1);
    auto* result = dynamic_cast<CZuOTResultData*>(data.get());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetKind(), 95);
    ASSERT_EQ(result->GetOrderCount(), 2);
    EXPECT_EQ(result->GetOrder(0), 2.0);
    EXPECT_EQ(result->GetOrder(1), 4.5);
    for (int o = 0; o < 2; ++o) {
        const CZuRpmResultData* perOrder = result->GetResultData(o);
        ASSERT_NE(perOrder, nullptr);
        EXPECT_EQ(perOrder->GetOwner(), result);
        EXPECT_EQ(perOrder->GetKind(), 90);
        ASSERT_EQ(perOrder->GetRpmCount(), 3);
    }
    // Row 2 is the telling one: there order 4.5 has 0.25 * 2 = 0.5 W in S1 beside the 0.5 W in S2,
    // while order 2.0 has S1 alone.
    ExpectSame(result->GetResultData(0)->GetResultData(2), Direct({1.0, 0.0, 0.0}));
    ExpectSame(result->GetResultData(1)->GetResultData(2), Direct({0.5, 0.5, 0.0}));

    CSolver restricted;
    restricted.SetOrderRestriction(0);
    // The assignment destroys the first result, so the old pointer is invalid until the cast below
    // sets it again.
    data = Run(restricted, {s1.get(), s2.get()}, 1);
    result = dynamic_cast<CZuOTResultData*>(data.get());
    ASSERT_NE(result, nullptr);
    // An order left out keeps its place with an empty result, so order indices stay valid. An RPM
    // restriction, by contrast, shrinks the row count.
    ASSERT_EQ(result->GetOrderCount(), 2);
    EXPECT_EQ(result->GetResultData(0)->GetRpmCount(), 3);
    EXPECT_EQ(result->GetResultData(1)->GetRpmCount(), 0);
}

TEST_F(SolverTest, FailuresLeaveNoResult)
{
    // Each case uses its own solver, so only the model and the analysis carry over from one to the
    // next.
    CSolver unknown;
    EXPECT_EQ(Run(unknown, {Power("S9", {1.0, 1.0, 1.0})}), nullptr);
    // Looks like a power by its name but is not an RPM function, so it has no rows to read.
    CMElement plain(QStringLiteral("IP"), nullptr, 3);
    CSolver notAFunction;
    EXPECT_EQ(Run(notAFunction, {&plain}), nullptr);
    auto* shortRows = static_cast<CZuRpmFunc*>(Power("S1", {1.0, 1.0, 1.0}));
    // The power no longer covers all three RPM points of the analysis, and a missing row fails the
    // run instead of counting as zero.
    shortRows->RemoveRpmData(1, 2);
    CSolver missingRow;
    EXPECT_EQ(Run(missingRow, {shortRows}), nullptr);

    chain.analysis->SetBandIndexMap({1}); // the model has one band
    CSolver beyond;
    EXPECT_EQ(Run(beyond, {Power("S1", {1.0, 1.0, 1.0})}), nullptr);
    // Puts the valid map back, so the next case can fail only for its missing octave manager. The
    // manager is restored below for the same reason.
    chain.analysis->SetBandIndexMap({0});
    chain.analysis->SetOctaveManager(nullptr);
    CSolver noBands;
    EXPECT_EQ(Run(noBands, {Power("S1", {1.0, 1.0, 1.0})}), nullptr);
    chain.analysis->SetOctaveManager(new COctaveManagerEx(0, 1000.0, 1000.0));

    // S3 loses its damping and couplings: a zero row fails the 1 W solve.
    CZuMatFunc* eta = chain.hybrid->GetEtaMatrix(1);
    // Clears the row and the column of S3, diagonal included, which makes the matrix singular.
    for (int k = 0; k < 3; ++k)
        eta->DataValue(0, 2, k) = eta->DataValue(0, k, 2) = 0.0;
    // The response cached by the earlier runs no longer solves the model and is not used.
    ASSERT_NE(chain.hybrid->FindUnitPowerResponse(QStringLiteral("S1-F")), nullptr);
    CSolver singular;
    // Only S1 has power, yet the run fails, because its 1 W solve involves the whole matrix with
    // the zero row of S3.
    EXPECT_EQ(Run(singular, {Power("S1", {1.0, 1.0, 1.0})}), nullptr);
}

} // namespace
