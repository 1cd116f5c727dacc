// The 1 W responses in the model's cache: solved once, reused while they
// still solve the model, solved again where the model changed.
#include "core/analysis/AnalysisFixtures.h"
#include "core/analysis/UnitResponse.h"
#include "core/elements/ZuFunc.h"
#include "core/model/GClfData.h"
#include "core/model/HSEAModelData.h"
#include "platform/Resources.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using model_test::FillModel;
using model_test::Losses;
using model_test::SetNames;
using testing_support::TestEnvironment;

namespace {

class UnitResponseCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        model = new CHSEAModelData(nullptr, &top, 1, 1, FALSE, FALSE);
        top.AddChild(model);
        model->SetFreqInfo(0, 1000.0, 1250.0);
        SetNames(*model, {"S1-F", "S2-F", "S3-"});
        FillModel(*model, {analysis_test::ChainLosses(), analysis_test::ChainLosses()});
    }
    CZuVecFunc* Prepare(const char* source, int* solved, UnitResponse::Options o = {})
    {
        return UnitResponse::Prepare(*model, QString::fromLatin1(source), o, solved);
    }

    TestEnvironment env;
    CMElement top{QStringLiteral("Top"), nullptr, 0};
    CHSEAModelData* model = nullptr;
};

TEST_F(UnitResponseCache, SolvedOnceThenReused)
{
    int solved = 0;
    CZuVecFunc* r = Prepare("S1-F", &solved);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(solved, 2);
    EXPECT_EQ(r->GetName(), QStringLiteral("S1-F"));
    EXPECT_EQ(r->GetOwner()->GetName(), ResString(6000));
    EXPECT_EQ(model->FindUnitPowerResponse(QStringLiteral("S1-F")), r);
    // Modal energies of 1 W into S1 at 1000 Hz (the chain's energies over n).
    EXPECT_NEAR(r->DataValue(0, 0), 0.0116419 / 0.5, 1e-7);
    EXPECT_NEAR(r->DataValue(0, 1), 0.00191575 / 1.0, 1e-8);
    EXPECT_NEAR(r->DataValue(0, 2), 0.000884194 / 2.0, 1e-9);
    // At 1250 Hz the same losses give the energies times 1000 / 1250.
    EXPECT_NEAR(r->DataValue(1, 2), 0.000884194 / 2.0 * 0.8, 1e-9);

    solved = 0;
    EXPECT_EQ(Prepare("S1-F", &solved), r);
    EXPECT_EQ(solved, 0);
    UnitResponse::Options again;
    again.recompute = true;
    EXPECT_EQ(Prepare("S1-F", &solved, again), r);
    EXPECT_EQ(solved, 2);
}

TEST_F(UnitResponseCache, AChangedModelIsSolvedAgainInTheBandsThatChanged)
{
    int solved = 0;
    CZuVecFunc* r = Prepare("S1-F", &solved);
    ASSERT_NE(r, nullptr);
    const double before = r->DataValue(0, 2);

    // The CLF from S2 to S3 doubles in band 1 only.
    CZuMatFunc* eta = model->GetEtaMatrix(1);
    const double delta = eta->DataValue(1, 2, 1); // -n2 eta23
    eta->DataValue(1, 2, 1) += delta;
    eta->DataValue(1, 1, 1) -= delta;
    solved = 0;
    ASSERT_EQ(Prepare("S1-F", &solved), r);
    EXPECT_EQ(solved, 1);
    EXPECT_EQ(r->DataValue(0, 2), before);
    EXPECT_TRUE(UnitResponse::Satisfies(*model->GetSolveMatrix(QStringLiteral("S1")), *r, 1, 0));

    // Only the band asked for is looked at.
    eta->DataValue(0, 2, 1) += delta;
    eta->DataValue(0, 1, 1) -= delta;
    UnitResponse::Options band1;
    band1.modelBand = 1;
    solved = 0;
    Prepare("S1-F", &solved, band1);
    EXPECT_EQ(solved, 0);
    EXPECT_EQ(r->DataValue(0, 2), before);
    Prepare("S1-F", &solved);
    EXPECT_EQ(solved, 1);
    EXPECT_GT(r->DataValue(0, 2), before); // more coupling into S3
}

TEST_F(UnitResponseCache, AFailedSolveStoresNothing)
{
    // S3 loses its damping and its couplings: its row and column are empty.
    CZuMatFunc* eta = model->GetEtaMatrix(1);
    for (int b = 0; b < 2; ++b)
        for (int k = 0; k < 3; ++k)
            eta->DataValue(b, 2, k) = eta->DataValue(b, k, 2) = 0.0;
    int solved = 0;
    EXPECT_EQ(Prepare("S1-F", &solved), nullptr);
    EXPECT_EQ(solved, 0);
    EXPECT_EQ(model->FindUnitPowerResponse(QStringLiteral("S1-F")), nullptr);
    EXPECT_EQ(Prepare("", &solved), nullptr);
    EXPECT_EQ(Prepare("S4-", &solved), nullptr);
}

TEST_F(UnitResponseCache, SourcesWithSolveMatricesOfTheirOwnAreSolvedApart)
{
    // A global CLF group of S1 couples it to S3 in S1's solve matrix only.
    auto* gclf = new CGClfData(model, 0, 1000.0, 1250.0);
    model->AddChild(gclf);
    CMElement* group = gclf->AddGroup(QStringLiteral("S1"));
    auto* clf = new CZuClfFunc(QStringLiteral("GCLF"), QStringLiteral("S1-F"), QStringLiteral("S3-"), 2, group, 36);
    for (int b = 0; b < 2; ++b)
        clf->DataValue(b, 0) = clf->DataValue(b, 1) = 0.001;
    group->AddChild(clf);
    CZuMatFunc own, shared;
    own = *model->GetSolveMatrix(QStringLiteral("S1"));
    shared = *model->GetSolveMatrix(QStringLiteral("S3"));
    ASSERT_NE(own.DataValue(0, 2, 0), shared.DataValue(0, 2, 0));

    int solved = 0;
    ASSERT_TRUE(UnitResponse::PrepareAll(*model, {"S1-F", "S3-"}, UnitResponse::Options(), &solved));
    EXPECT_EQ(solved, 4);
    const CZuVecFunc* s1 = model->FindUnitPowerResponse(QStringLiteral("S1-F"));
    const CZuVecFunc* s3 = model->FindUnitPowerResponse(QStringLiteral("S3-"));
    ASSERT_NE(s1, nullptr);
    ASSERT_NE(s3, nullptr);
    for (int b = 0; b < 2; ++b) {
        EXPECT_TRUE(UnitResponse::Satisfies(own, *s1, b, 0));
        EXPECT_FALSE(UnitResponse::Satisfies(shared, *s1, b, 0));
        EXPECT_TRUE(UnitResponse::Satisfies(shared, *s3, b, 2));
        EXPECT_FALSE(UnitResponse::Satisfies(own, *s3, b, 2));
    }
}

} // namespace
