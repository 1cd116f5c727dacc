// The energy of a target subsystem per RPM, band and single input, built
// from the analysis's single-input results, and its refusals.
#include "core/analysis/AnalysisFixtures.h"
#include "core/analysis/HSEAResultData.h"
#include "core/analysis/SingleInputEnergyTable.h"
#include "core/analysis/Solver.h"
#include "core/analysis/ZuRpmResultData.h"
#include "core/bands/OctaveManager.h"
#include "core/elements/ZuStringList.h"
#include "core/results/MultiVectorFunction.h"
#include "core/results/ZuRpmFunc.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "platform/Resources.h"
#include "platform/ScopedHook.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <memory>

using analysis_test::ChainProject;
using analysis_test::RecordingWindow;
using testing_support::TestEnvironment;

namespace {

// The chain at 1000, 1500 and 2000 RPM; results of one source each.
class SingleInput : public ::testing::Test {
protected:
    // Runs before each test. One band at 1000 Hz and three RPM points give every result made here
    // a single column and three rows, unless a test calls Range again first.
    void SetUp() override
    {
        ASSERT_TRUE(chain.analytical);
        chain.analysis->SetOctaveManager(new COctaveManagerEx(0, 1000.0, 1000.0));
        Range(2000.0f);
    }
    // Start and step stay fixed, so the end alone sets the row count: 2000 gives 1000, 1500 and
    // 2000, while 1500 gives just the first two.
    void Range(float end)
    {
        CRPMOptions rpm;
        rpm.SetStartRpm(1000.0f);
        rpm.SetEndRpm(end);
        rpm.SetRpmStep(500.0f);
        chain.analysis->SetRPMOptions(rpm);
    }
    // The result of one source with the powers per RPM row, under the analysis.
    CZuRpmResultData* Result(const char* source, const std::vector<double>& powers)
    {
        std::vector<double> rpms;
        // The points are read back from the analysis, so the power has exactly the rows the solver
        // will go through under the current range.
        chain.analysis->GetRPMOptions().GetRpmPoints(rpms);
        std::unique_ptr<CZuRpmFunc> f(
            CZuRpmFunc::CreateRpmFunc(QStringLiteral("IP"), 3, nullptr, QString::fromLatin1(source), {1000.0}, rpms));
        // powers is indexed without a check, so a caller must pass at least one value per RPM
        // point.
        for (std::size_t r = 0; r < rpms.size(); ++r)
            f->DataValue(static_cast<int>(r), 0) = powers[r];
        CMElementList list;
        list.Add(f.get());
        CSolver solver;
        solver.SetAnalysisProject(chain.analysis);
        solver.SetModelData(chain.hybrid);
        solver.SetInputPowers(list);
        solver.SetShowProgress(0);
        // A failed solve comes back as null. ASSERT macros cannot be used in a function that
        // returns a value, so the tests assert on the pointer themselves.
        if (!solver.Calculate())
            return nullptr;
        // The solver hands over a result that is not yet attached, and AddChild puts it under the
        // analysis. The search for a project's own result depends on that step.
        auto* result = dynamic_cast<CZuRpmResultData*>(solver.TakeResult().release());
        chain.analysis->AddChild(result);
        return result;
    }
    static CZuSubsystemTable Table(const QStringList& names)
    {
        CZuSubsystemTable t;
        for (const QString& n : names)
            t.Add(n);
        return t;
    }

    // Members are built in this order and destroyed in reverse. The chain needs the temp path of
    // env, and the hook points at window, so window has to be declared before the hook.
    TestEnvironment env;
    RecordingWindow window;
    CScopedHook scoped = InstallHook(SetProjectWindow, &window);
    ChainProject chain{env.tempPath()};
};

} // namespace

// 1 W into S1 gives S2 0.00191575 J (the chain worked out by hand); the
// energies of 0.5 W into S3 come from the model's own solve.
TEST_F(SingleInput, OneColumnPerInputAndOneVectorPerRpm)
{
    // The powers rise by row while the model stays the same, so the S2 energies must rise in the
    // same ratio. A mixed-up row would show.
    CZuRpmResultData* fromS1 = Result("S1", {1.0, 2.0, 3.0});
    CZuRpmResultData* fromS3 = Result("S3", {0.5, 0.5, 0.5});
    ASSERT_TRUE(fromS1 && fromS3);
    // Powers are given in the order S1, S2, S3. This solve supplies the reference for the second
    // column.
    CHSEAResultData* direct = chain.Solve({0.0, 0.0, 0.5});
    ASSERT_EQ(chain.solved, 1);
    const double e3 = direct->GetSubsystemEnergy(QStringLiteral("S2-F"), 0, FALSE);
    // Drops what the setup solves recorded, so the list compared below holds the builder's calls
    // alone.
    window.calls.clear();

    // The results and the names run in parallel: fromS1 belongs to S1 and becomes column 0, fromS3
    // belongs to S3 and becomes column 1.
    std::unique_ptr<CZuRpmMultiVecFunc> table(BuildEnergyMultiVecFunc(
        *chain.analysis, QStringLiteral("S2"), {fromS1, fromS3}, Table({"S1", "S3"})));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->GetSubsystemName(), QStringLiteral("S2"));
    ASSERT_EQ(table->GetRpmCount(), 3);
    for (int r = 0; r < 3; ++r) {
        auto* v = dynamic_cast<CMultiVectorFunction*>(table->GetVecFunc(r));
        ASSERT_TRUE(v);
        EXPECT_EQ(table->GetRpm(r), 1000.0 + 500.0 * r);
        EXPECT_EQ(v->GetName(), QString::number(1000 + 500 * r));
        EXPECT_EQ(v->GetKind(), 5);
        EXPECT_EQ(v->GetColumnTable()->Names(), (QStringList{"S1", "S3"}));
        EXPECT_EQ(v->DataIndex(0), 1000.0);
        // At r = 2 the 3 W into S1 give 3 * 0.00191575 = 0.00574725 J. The tolerance is loose
        // because the hand value has six digits; the next check compares two solves of one model
        // and can be far tighter.
        EXPECT_NEAR(v->DataValue(0, 0), 0.00191575 * (r + 1), 0.00191575 * (r + 1) * 1e-5);
        EXPECT_NEAR(v->DataValue(0, 1), e3, e3 * 1e-12);
    }
    // Each result keeps its target energy, entered in the project window.
    const QString title = FormatResString(HSEAResultIds::EnergyName, {QStringLiteral("S2-F")});
    // Both titles are equal because they name the target and not the input. They do not clash, as
    // each energy sits under its own result.
    EXPECT_EQ(window.calls, (QStringList{"add " + title, "add " + title}));
    auto* energy = dynamic_cast<CZuRpmFunc*>(fromS1->FindOneChild(title));
    ASSERT_TRUE(energy);
    EXPECT_EQ(energy->GetKind(), 5);
    EXPECT_EQ(energy->GetRpmCount(), 3);

    // Built again, each result's energy is replaced, not added.
    window.calls.clear();
    // The new table is built before reset deletes the old one, so both exist for a moment. Each
    // result has its old energy removed and the new one added before the next result is handled.
    table.reset(BuildEnergyMultiVecFunc(*chain.analysis, QStringLiteral("S2"), {fromS1, fromS3}, Table({"S1", "S3"})));
    ASSERT_TRUE(table);
    EXPECT_EQ(window.calls, (QStringList{"remove " + title + " (attached)", "add " + title, "remove " + title + " (attached)",
                                         "add " + title}));
    EXPECT_TRUE(env.ui().Messages().empty());
}

TEST_F(SingleInput, InputsWhoseRowsDifferAreRefused)
{
    CZuRpmResultData* fromS1 = Result("S1", {1.0, 1.0, 1.0});
    // Shortens the range after fromS1 was solved. That result keeps its three rows, while fromS3
    // gets two.
    Range(1500.0f);
    CZuRpmResultData* fromS3 = Result("S3", {1.0, 1.0});
    ASSERT_TRUE(fromS1 && fromS3);
    EXPECT_EQ(BuildEnergyMultiVecFunc(*chain.analysis, QStringLiteral("S2"), {fromS1, fromS3}, Table({"S1", "S3"})),
              nullptr);
    ASSERT_EQ(env.ui().Messages().size(), 1u);
    // The input that deviates is named first, then the one it was compared with.
    EXPECT_EQ(env.ui().Messages()[0], FormatResString(SingleInputIds::RowsDiffer, {QStringLiteral("S3"), QStringLiteral("S1")}));
}

TEST_F(SingleInput, AnEnergyThatCannotBeCalculatedIsReportedAndWithdrawn)
{
    CZuRpmResultData* fromS1 = Result("S1", {1.0, 1.0, 1.0});
    ASSERT_TRUE(fromS1);
    window.calls.clear();
    // No subsystem has this name, so the calculation already fails at the first point, 1000 RPM,
    // which the message reports.
    EXPECT_EQ(BuildTargetEnergyRpmFunc(*chain.analysis, *fromS1, QStringLiteral("Nowhere")), nullptr);
    const QString title = FormatResString(HSEAResultIds::EnergyName, {QStringLiteral("Nowhere")});
    // The energy is entered in the window before it is calculated, so a failure has to take it out
    // again, from the window and from the result.
    EXPECT_EQ(window.calls, (QStringList{"add " + title, "remove " + title + " (attached)"}));
    EXPECT_EQ(fromS1->FindOneChild(title), nullptr);
    ASSERT_FALSE(env.ui().Messages().empty());
    EXPECT_EQ(env.ui().Messages().back(), FormatResString(SingleInputIds::EnergyFailed, {QStringLiteral("Nowhere"), 1000.0}));
}

TEST_F(SingleInput, AnInputWithoutItsResultIsNamed)
{
    CZuRpmResultData* fromS1 = Result("S1", {1.0, 1.0, 1.0});
    // Stands in for the default search and knows S1 alone; null means that the input has no
    // result.
    const SingleInputResult find = [&](CAnalysisProject&, const QString& input) {
        return input == QStringLiteral("S1") ? fromS1 : nullptr;
    };
    // One missing input refuses the whole table, even though S1 was found.
    EXPECT_EQ(BuildSingleInputEnergyTable(*chain.analysis, QStringLiteral("S2"), Table({"S1", "S3"}), find), nullptr);
    ASSERT_EQ(env.ui().Messages().size(), 1u);
    EXPECT_EQ(env.ui().Messages()[0], FormatResString(SingleInputIds::NoResult, {QStringLiteral("S3")}));

    env.ui().Clear();
    // The same finder succeeds once S3 is left out, which ties the refusal to the missing input.
    std::unique_ptr<CZuRpmMultiVecFunc> one(
        BuildSingleInputEnergyTable(*chain.analysis, QStringLiteral("S2"), Table({"S1"}), find));
    EXPECT_TRUE(one);
    EXPECT_TRUE(env.ui().Messages().empty());
}

// Without a finder the project's own result of the input alone is taken.
TEST_F(SingleInput, TheProjectsOwnSingleInputResultIsFound)
{
    CZuRpmResultData* fromS1 = Result("S1", {1.0, 1.0, 1.0});
    ASSERT_TRUE(fromS1);
    EXPECT_EQ(FindOrSolveSingleInputResult(*chain.analysis, QStringLiteral("S1")), fromS1);
    // An unchanged child count shows that the build reused the attached result and did not solve
    // and attach another.
    const auto children = chain.analysis->GetChildCount();
    std::unique_ptr<CZuRpmMultiVecFunc> table(
        BuildSingleInputEnergyTable(*chain.analysis, QStringLiteral("S2"), Table({"S1"})));
    EXPECT_TRUE(table);
    EXPECT_EQ(chain.analysis->GetChildCount(), children);
    EXPECT_TRUE(env.ui().Messages().empty());
}

// A result that holds no positive power of its input asks before going on.
TEST_F(SingleInput, AResultWithoutPowerOfItsInputAsksFirst)
{
    // This result holds power in S1 only but is passed below as the result for S3, which triggers
    // the question.
    CZuRpmResultData* fromS1 = Result("S1", {1.0, 1.0, 1.0});
    // The answer must be queued before the build, because the question is put during the call.
    // Cancel yields no table, and OK lets the same arguments through.
    env.ui().QueueAnswer(IDCANCEL);
    EXPECT_EQ(BuildEnergyMultiVecFunc(*chain.analysis, QStringLiteral("S2"), {fromS1}, Table({"S3"})), nullptr);
    ASSERT_EQ(env.ui().Calls().size(), 1u);
    EXPECT_EQ(env.ui().Calls()[0].text, FormatResString(SingleInputIds::NoPositiveInput, {QStringLiteral("S3")}));
    env.ui().QueueAnswer(IDOK);
    std::unique_ptr<CZuRpmMultiVecFunc> table(
        BuildEnergyMultiVecFunc(*chain.analysis, QStringLiteral("S2"), {fromS1}, Table({"S3"})));
    EXPECT_TRUE(table);
}
