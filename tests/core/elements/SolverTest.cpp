// The band-by-band solver against hand-worked systems.
#include "core/elements/MatrixSolver.h"
#include "core/elements/ZuFunc.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Table(2) holds "S0-F" and "S1-F". Tables of different size therefore differ in count, which is
// what the shape test below relies on.
CZuSubsystemTable Table(int n)
{
    CZuSubsystemTable t;
    for (int i = 0; i < n; ++i)
        t.Add(QStringLiteral("S%1-F").arg(i));
    return t;
}

// The matrix and both vectors are given the address of this object's own table, so table stays the
// first member: members are built in declaration order, and the functions must not be handed a
// table that does not exist yet.
struct System {
    explicit System(int n, int bands)
        : table(Table(n)), a("A", &table, &table, bands, nullptr, ElementKind::EtaMatrix),
          b("b", &table, bands, nullptr, ElementKind::InputPower), x("x", &table, bands, nullptr, ElementKind::ModalEnergy)
    {
    }
    // Expects n * n matrix values, row by row, and n right-hand side values. The counts are not
    // checked: a shorter list leaves the remaining entries as they were, a longer one writes past
    // the last row or entry.
    void SetBand(int band, std::initializer_list<double> matrix, std::initializer_list<double> rhs)
    {
        const int n = table.GetCount();
        int k = 0;
        for (double v : matrix) {
            // The running index splits into row k / n and column k % n. With n = 2 the third value
            // (k = 2) goes to row 1, column 0.
            a.DataValue(band, k / n, k % n) = v;
            ++k;
        }
        k = 0;
        for (double v : rhs)
            b.DataValue(band, k++) = v;
    }
    CZuSubsystemTable table;
    CZuMatFunc a;
    CZuVecFunc b;
    CZuVecFunc x;
};

} // namespace

TEST(MatrixSolver, SolvesNonSymmetricSystemsPerBand)
{
    // Band 0: [[2, 1], [-1, 3]] x = [5, 5]  ->  x = (10/7, 15/7) by Cramer's
    // rule (det 7). Band 1: [[4, -2], [1, 1]] x = [2, 3] -> x = (4/3, 5/3)
    // (det 6). Band 2 has rows scaled by 1e9 and 1e-9: still exact.
    System s(2, 3);
    s.SetBand(0, {2, 1, -1, 3}, {5, 5});
    s.SetBand(1, {4, -2, 1, 1}, {2, 3});
    // Both sides of each row carry the same factor, so the answer is that of band 0. A solver that
    // compared pivots with a fixed absolute limit would take the 1e-9 row for a zero row.
    s.SetBand(2, {2e9, 1e9, -1e-9, 3e-9}, {5e9, 5e-9});
    s.x.DataValue(0, 0) = 99.0; // start values are not needed
    CCGMSolver solver(&s.a, &s.b, &s.x);
    solver.ShowProgress(0, 1, nullptr);
    ASSERT_NE(solver.Solve(), 0);
    EXPECT_NEAR(s.x.DataValue(0, 0), 10.0 / 7.0, 1e-14);
    EXPECT_NEAR(s.x.DataValue(0, 1), 15.0 / 7.0, 1e-14);
    EXPECT_NEAR(s.x.DataValue(1, 0), 4.0 / 3.0, 1e-14);
    EXPECT_NEAR(s.x.DataValue(1, 1), 5.0 / 3.0, 1e-14);
    EXPECT_NEAR(s.x.DataValue(2, 0), 10.0 / 7.0, 1e-13);
    EXPECT_NEAR(s.x.DataValue(2, 1), 15.0 / 7.0, 1e-13);
    EXPECT_EQ(solver.GetFailedBand(), -1);
}

TEST(MatrixSolver, ThreeByThreeAgainstHandSolution)
{
    // [[4, -1, 0], [-2, 5, -1], [0, -3, 6]] x = [3, 2, 3]; with x = (1, 1, 1):
    // 4-1 = 3, -2+5-1 = 2, -3+6 = 3.
    System s(3, 1);
    s.SetBand(0, {4, -1, 0, -2, 5, -1, 0, -3, 6}, {3, 2, 3});
    CCGMSolver solver(&s.a, &s.b, &s.x);
    ASSERT_NE(solver.Solve(), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(s.x.DataValue(0, i), 1.0, 1e-14);
}

TEST(MatrixSolver, MaskSolvesOnlyMarkedBands)
{
    System s(2, 3);
    s.SetBand(0, {1, 0, 0, 0}, {1, 1}); // singular, but not asked for
    s.SetBand(1, {2, 1, -1, 3}, {5, 5});
    s.SetBand(2, {1, 0, 0, 1}, {7, 7});
    s.x.DataValue(2, 0) = -1.0;
    // Shorter than the three bands on purpose: band 0 is switched off, band 1 is on, and band 2
    // has no entry at all, which has to count as off.
    const BYTE mask[] = {0, 1};
    CMatrixSolver solver(&s.a, &s.b, &s.x);
    solver.SetCalcFreq(mask, 2);
    ASSERT_NE(solver.Solve(), 0);
    EXPECT_NEAR(s.x.DataValue(1, 0), 10.0 / 7.0, 1e-14);
    // Solve returned success although band 0 is singular, and its answer still has the starting
    // value, so an unmarked band is neither factorised nor written.
    EXPECT_EQ(s.x.DataValue(0, 0), 0.0);
    EXPECT_EQ(s.x.DataValue(2, 0), -1.0); // past the mask: not solved
}

TEST(MatrixSolver, ReportsFailureInsteadOfAWrongAnswer)
{
    struct Case {
        const char* what;
        // The list only refers to its values. They live as long as the cases array because each
        // list is initialised directly from braces there; a Case copied to somewhere longer-lived
        // would dangle.
        std::initializer_list<double> matrix;
    };
    const double nan = std::nan("");
    // The matrices approach singularity in different ways. 1 * 4 - 2 * 2 is exactly 0, while
    // 2.2e-16 is the gap between 1 and the next double. 1e-3 * 1e3 - 1 * 1 is 0 on paper, but 1e-3
    // has no exact binary form, so elimination may leave a tiny pivot that is pure rounding.
    const Case cases[] = {
        {"singular", {1, 2, 2, 4}},
        {"zero row", {1, 2, 0, 0}},
        {"nearly singular", {1, 1, 1, 1 + 2.220446049250313e-16}},
        {"cond 1e15", {1, 1, 1, 1 + 1e-15}},
        {"rank deficient by rounding", {1e-3, 1, 1, 1e3}},
        {"not a number", {1, nan, 0, 1}},
    };
    for (const Case& c : cases) {
        System s(2, 2);
        // Band 0 is the identity, so the failure can only come from band 1, and the answer (1, 2)
        // shows that earlier bands keep their results.
        s.SetBand(0, {1, 0, 0, 1}, {1, 2});
        s.SetBand(1, c.matrix, {1, 1});
        s.x.DataValue(1, 0) = 42.0;
        testing_support::TestEnvironment env;
        CCGMSolver solver(&s.a, &s.b, &s.x);
        // Progress is switched on so that the last check of the loop can show it is closed on the
        // failing path too.
        solver.ShowProgress(1);
        EXPECT_EQ(solver.Solve(), 0) << c.what;
        EXPECT_EQ(solver.GetFailedBand(), 1) << c.what;
        EXPECT_EQ(s.x.DataValue(1, 0), 42.0) << c.what; // left as it was
        EXPECT_EQ(s.x.DataValue(0, 1), 2.0) << c.what;  // the band before was solved
        EXPECT_FALSE(env.progress().Visible()) << c.what;
    }
}

TEST(MatrixSolver, RefusesMismatchedShapes)
{
    CZuSubsystemTable two = Table(2), three = Table(3);
    CZuMatFunc a("A", &two, &two, 1, nullptr, ElementKind::EtaMatrix);
    // With the identity as matrix the system itself is solvable, which leaves the shapes as the
    // reason for a refusal.
    a.DataValue(0, 0, 0) = a.DataValue(0, 1, 1) = 1.0;
    CZuVecFunc b("b", &three, 1, nullptr, ElementKind::InputPower);
    CZuVecFunc x("x", &two, 1, nullptr, ElementKind::InputPower);
    EXPECT_EQ(CCGMSolver(&a, &b, &x).Solve(), 0);
    CZuVecFunc b2("b", &two, 2, nullptr, ElementKind::InputPower);
    // The subsystems agree this time; two bands against the matrix's one is the mismatch.
    EXPECT_EQ(CCGMSolver(&a, &b2, &x).Solve(), 0);
    EXPECT_EQ(CCGMSolver(nullptr, &b, &x).Solve(), 0);
}

TEST(MatrixSolver, ProgressStepsOncePerSolvedBand)
{
    testing_support::TestEnvironment env;
    System s(2, 3);
    for (int band = 0; band < 3; ++band)
        s.SetBand(band, {1, 0, 0, 1}, {1, 1});
    const int mask[] = {1, 0, 1};
    CCGMSolver solver(&s.a, &s.b, &s.x);
    solver.SetCalcFreq(mask, 3);
    solver.ShowProgress(1, 1);
    ASSERT_NE(solver.Solve(), 0);
    // The mask marks bands 0 and 2, so both the steps taken and the upper limit are 2, not the 3
    // bands of the matrix.
    EXPECT_EQ(env.progress().Steps(), 2);
    EXPECT_EQ(env.progress().Upper(), 2);
    EXPECT_FALSE(env.progress().Visible());
}

TEST(MatrixSolver, IllConditionedButMeaningfulSystemIsSolved)
{
    // [[1, 1], [1, 1 + 1e-10]] x = [2, 2 + 1e-10] has x = (1, 1); the
    // condition number is about 4e10, so about six digits remain.
    System s(2, 1);
    // Elimination leaves a second pivot of about 1e-10. Rounding of about 1e-16 against it gives
    // errors near 1e-6, hence the tolerance of 1e-5. Together with the refused 1e-15 case above,
    // this brackets where the solver may draw its limit.
    s.SetBand(0, {1, 1, 1, 1 + 1e-10}, {2, 2 + 1e-10});
    CCGMSolver solver(&s.a, &s.b, &s.x);
    ASSERT_NE(solver.Solve(), 0);
    EXPECT_NEAR(s.x.DataValue(0, 0), 1.0, 1e-5);
    EXPECT_NEAR(s.x.DataValue(0, 1), 1.0, 1e-5);
}

TEST(MatrixSolver, FurtherRightHandSidesShareTheFactorisationOfEachBand)
{
    // [[2, 1], [-1, 3]]: b = [5, 5] gives (10/7, 15/7), b = [1, 0] gives
    // (3/7, 1/7) (det 7).
    System s(2, 2);
    s.SetBand(0, {2, 1, -1, 3}, {5, 5});
    s.SetBand(1, {2, 1, -1, 3}, {5, 5});
    CZuVecFunc b2("b2", &s.table, 2, nullptr, 3);
    CZuVecFunc x2("x2", &s.table, 2, nullptr, 52);
    // Only the first entry of each band is set; the expected (3/7, 1/7) needs the second to be 0
    // from construction.
    b2.DataValue(0, 0) = b2.DataValue(1, 0) = 1.0;
    CCGMSolver solver(&s.a, &s.b, &s.x);
    solver.AddRightHandSide(&b2, &x2);
    ASSERT_NE(solver.Solve(), 0);
    for (int band = 0; band < 2; ++band) {
        EXPECT_NEAR(s.x.DataValue(band, 0), 10.0 / 7.0, 1e-14);
        EXPECT_NEAR(s.x.DataValue(band, 1), 15.0 / 7.0, 1e-14);
        EXPECT_NEAR(x2.DataValue(band, 0), 3.0 / 7.0, 1e-14);
        EXPECT_NEAR(x2.DataValue(band, 1), 1.0 / 7.0, 1e-14);
    }

    // A band whose further right-hand side cannot be solved fails, and
    // neither of its answers is written.
    s.x.DataValue(1, 0) = x2.DataValue(1, 0) = -1.0;
    // The first right-hand side stays solvable, so its answer for band 1 must be held back until
    // the further one has been solved as well.
    b2.DataValue(1, 1) = std::nan("");
    CCGMSolver failing(&s.a, &s.b, &s.x);
    failing.AddRightHandSide(&b2, &x2);
    EXPECT_EQ(failing.Solve(), 0);
    EXPECT_EQ(failing.GetFailedBand(), 1);
    EXPECT_EQ(s.x.DataValue(1, 0), -1.0);
    EXPECT_EQ(x2.DataValue(1, 0), -1.0);

    // A further right-hand side of another shape is refused.
    CZuVecFunc short1("b3", &s.table, 1, nullptr, 3);
    // The vector b3 has one band where the matrix has two; x2 has the right shape, so the
    // right-hand side alone causes the refusal.
    CCGMSolver mismatched(&s.a, &s.b, &s.x);
    mismatched.AddRightHandSide(&short1, &x2);
    EXPECT_EQ(mismatched.Solve(), 0);
}
