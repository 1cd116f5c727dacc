// The comparisons with measurement of the root's analysis projects follow
// the measured results a calculation made again: what is noted, and what
// Follow makes of it.
#include "core/analysis/AnalysisFixtures.h"
#include "core/analysis/CompExpData.h"
#include "core/analysis/ZuRpmResultData.h"
#include "core/bands/OctaveManager.h"
#include "core/elements/ElementKinds.h"
#include "core/elements/ResultRemade.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqProject.h"
#include "core/measurement/ExpInfo.h"
#include "core/model/HSEAOptions.h"
#include "core/project/MeasuredDataFollowing.h"
#include "core/results/ZuRpmFunc.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// A measured function of the subsystem at one band (1000 Hz) and one RPM
// (1200), of that value.
CZuRpmFunc* MeasuredAt1200(CDAQExperiment* experiment, const char* subsystem, double value)
{
    CZuRpmFunc* f = CZuRpmFunc::CreateRpmFunc(QString::fromLatin1(subsystem), ElementKind::BandResponse, experiment,
                                              QString::fromLatin1(subsystem), std::vector<double>{1000.0},
                                              std::vector<double>{1200.0});
    f->DataValue(0, 0) = value;
    return f;
}

} // namespace

// The cavity's measured result made again at a tenth of the pressure: the
// first change wakes the program once; Follow makes the comparison of the
// analysis over that DAQ project again (20 dB less), and leaves the
// analysis over another DAQ project alone. A result of no experiment, and
// one of a subsystem no comparison compares, change nothing.
TEST(MeasuredDataFollowing, TheComparisonsOfTheAnalysesOverTheDaqProjectFollowItsMeasuredResults)
{
    testing_support::TestEnvironment env;
    analysis_test::ChainProject chain(env.tempPath());
    ASSERT_TRUE(chain.analytical);
    chain.root.GetHSEAOptions()->SetAveragingMode(0);
    CDaqProject* daq = chain.root.AddDaqProject();
    CDaqProject* otherDaq = chain.root.AddDaqProject();
    daq->SetOctaveManagerEx(new COctaveManagerEx(0, 1000.0, 1000.0));
    otherDaq->SetOctaveManagerEx(new COctaveManagerEx(0, 1000.0, 1000.0));
    CAnalysisProject* a = chain.analysis;
    a->SetDAQProjectID(daq->GetID());
    auto* experiment = new CDAQExperiment(QStringLiteral("01"), daq);
    experiment->SetCheck(1);
    experiment->GetExpInfo()->SetSubsystemName(0, QStringLiteral("S3"));
    experiment->GetExpInfo()->SetSubsystemName(1, QStringLiteral("S1"));
    daq->AddChild(experiment);
    CZuRpmFunc* cavity = MeasuredAt1200(experiment, "S3", 1.0);
    experiment->AddChild(cavity);
    auto* data = new CZuRpmResultData(nullptr, QString(), a, ElementKind::RpmResultData, -1, 0.0, 0.0);
    a->AddChild(data);
    CZuRpmFunc* spl = CZuRpmFunc::CreateRpmFunc(QStringLiteral("SPL [S3-]"), ElementKind::Spl, data,
                                                QStringLiteral("S3-"), std::vector<double>{1000.0},
                                                std::vector<double>{1200.0});
    spl->DataValue(0, 0) = 70.0;
    data->AddChild(spl);
    CZuRpmMultiVecFunc* before = a->CreateExpComparison(spl);
    ASSERT_NE(before, nullptr);
    EXPECT_NEAR(before->GetVecFunc(0)->DataValue(0, 0), 93.9794, 1e-4); // 1 Pa re 20 uPa

    int wakes = 0;
    CMeasuredDataFollowing following([&](CMeasuredDataFollowing&) { ++wakes; });
    // Not measured results: nothing noted.
    AnnounceResultRemade(spl, nullptr);
    CZuRpmFunc* other = MeasuredAt1200(nullptr, "S3", 5.0);
    AnnounceResultRemade(other, nullptr);
    delete other;
    EXPECT_FALSE(following.HasNoted());
    EXPECT_EQ(wakes, 0);

    // The cavity made again, told twice (as when several calculations tell it): one wake.
    CZuRpmFunc* remade = MeasuredAt1200(experiment, "S3", 0.1);
    experiment->AddChild(remade);
    AnnounceResultRemade(cavity, remade);
    AnnounceResultRemade(cavity, remade);
    ASSERT_TRUE(experiment->DeleteChild(cavity, TRUE));
    EXPECT_TRUE(following.HasNoted());
    EXPECT_EQ(wakes, 1);

    std::vector<std::pair<CMElement*, CMElement*>> told;
    const CResultRemadeListener listener([&](CMElement* old, CMElement* replacement) {
        told.emplace_back(old, replacement);
    });
    EXPECT_EQ(following.Follow(chain.root), 1);
    EXPECT_FALSE(following.HasNoted());
    CZuRpmMultiVecFunc* after = CZuRpmResultData::FindComparisonFunc(data, QStringLiteral("S3-"));
    ASSERT_NE(after, nullptr);
    EXPECT_NEAR(after->GetVecFunc(0)->DataValue(0, 0), 73.9794, 1e-4); // 0.1 Pa re 20 uPa
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].first, before);
    EXPECT_EQ(told[0].second, after);

    // The same subsystem measured anew in another DAQ project: this analysis's comparison stays.
    auto* elsewhere = new CDAQExperiment(QStringLiteral("01"), otherDaq);
    elsewhere->GetExpInfo()->SetSubsystemName(0, QStringLiteral("S3"));
    otherDaq->AddChild(elsewhere);
    CZuRpmFunc* there = MeasuredAt1200(elsewhere, "S3", 7.0);
    elsewhere->AddChild(there);
    AnnounceResultRemade(there, nullptr);
    EXPECT_EQ(wakes, 2);
    told.clear();
    EXPECT_EQ(following.Follow(chain.root), 0);
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(CZuRpmResultData::FindComparisonFunc(data, QStringLiteral("S3-")), after);
}
