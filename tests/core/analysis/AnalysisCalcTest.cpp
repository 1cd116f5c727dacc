// The calculations of an analysis project on its identified input powers:
// finding and recalculating the energy response, the functions derived
// per RPM and per order and how they enter the tree, the SPL by single
// input and the comparison of two analyses.
#include "core/analysis/AnalysisFixtures.h"
#include "core/analysis/AnalysisFolders.h"
#include "core/analysis/HSEAResultData.h"
#include "core/analysis/ZuOTResultData.h"
#include "core/analysis/ZuRpmResultData.h"
#include "core/bands/OctaveManager.h"
#include "core/elements/ElementKinds.h"
#include "core/elements/ZuStringList.h"
#include "core/measurement/DaqProject.h"
#include "core/model/EnergyRatioFunction.h"
#include "core/modeldb/ModelData.h"
#include "core/results/HSEAPowerContribution.h"
#include "core/results/MultiVectorFunction.h"
#include "core/results/ZuOTFunc.h"
#include "core/results/ZuOTSelFuncs.h"
#include "core/results/ZuRpmFunc.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "platform/Resources.h"
#include "platform/ScopedHook.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using analysis_test::ChainProject;
using analysis_test::RecordingWindow;
using testing_support::TestEnvironment;

namespace {

using analysis_test::kInf;

// 1 W into S1 of the chain at 1000 Hz gives E(S1) = 0.0116419 J and
// E(S3) = 0.000884194 J (the chain's hand solution). Hence, with
// rho c^2 = 1.21 x 343^2 Pa and V = 3.08 m3, p^2 = E rho c^2 / V and the SPL
// of S3 is 10 log10(p^2 / (2e-5)^2); the vibration level of S1 (6.6 kg) is
// 10 log10(E / m).
const double kSplS3 = 10.0 * std::log10(0.000884194 * 1.21 * 343.0 * 343.0 / 3.08 / 4e-10); // 110.093 dB
const double kVibS1 = 10.0 * std::log10(0.0116419 / 6.6);                                  // -27.535 dB

CZuSubsystemTable Table(std::initializer_list<const char*> names)
{
    CZuSubsystemTable t;
    for (const char* n : names)
        t.Add(QString::fromLatin1(n));
    return t;
}

// The chain analysed over three one-third-octave bands (80, 100, 125 Hz,
// all solved on the model's one band) at 1000, 2000 and 3000 RPM, with a
// DAQ project for the gear factor (1) and input powers in the folder: S1
// 1 W everywhere, S3 0.5 W at 3000 RPM only. The project window records.
class AnalysisCalc : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(chain.analytical);
        a = chain.analysis;
        Configure(*a, {1000.0f, 3000.0f});
        CInputPowerFolder* folder = a->CreateInputPowerFolder();
        folder->AddChild(Power(folder, "S1", {1.0, 1.0, 1.0}));
        folder->AddChild(Power(folder, "S3", {0.0, 0.0, 0.5}));
        window.calls.clear();
    }
    void Configure(CAnalysisProject& p, std::pair<float, float> range)
    {
        p.SetDAQProjectID(daq->GetID());
        p.SetOctaveManager(new COctaveManagerEx(0, 80.0, 125.0));
        p.SetBandIndexMap({0, 0, 0});
        CRPMOptions rpm;
        rpm.SetStartRpm(range.first);
        rpm.SetEndRpm(range.second);
        rpm.SetRpmStep(1000.0f);
        p.SetRPMOptions(rpm);
    }
    // An input power over the RPM points, the same in every band.
    static CZuRpmFunc* Power(CMElement* parent, const char* subsystem, const std::vector<double>& rows)
    {
        std::vector<double> rpms;
        for (std::size_t r = 0; r < rows.size(); ++r)
            rpms.push_back(1000.0 * static_cast<double>(r + 1));
        auto* f = CZuRpmFunc::CreateRpmFunc(QStringLiteral("IP %1").arg(subsystem), 3, parent, QString::fromLatin1(subsystem),
                                            std::vector<double>{80.0, 100.0, 125.0}, rpms);
        for (int r = 0; r < static_cast<int>(rows.size()); ++r)
            for (int b = 0; b < 3; ++b)
                f->DataValue(r, b) = rows[static_cast<std::size_t>(r)];
        return f;
    }
    CZuRpmResultData* Response(std::initializer_list<const char*> sources)
    {
        return dynamic_cast<CZuRpmResultData*>(a->CalcEnergyResponse(Table(sources), 1, 0));
    }

    TestEnvironment env;
    ChainProject chain{env.tempPath()};
    CDaqProject* daq = chain.root.AddDaqProject();
    CAnalysisProject* a = nullptr;
    RecordingWindow window;
    CScopedHook scoped = InstallHook(SetProjectWindow, &window);
};

TEST_F(AnalysisCalc, SourcesFindTheirResponseInAnyOrderAndRecomputeReplacesIt)
{
    EXPECT_EQ(a->FindEnergyResponse(Table({"S1", "S3"})), nullptr);
    CZuData* first = a->CalcEnergyResponse(Table({"S1", "S3"}), 1, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetKind(), ElementKind::RpmResultData);
    EXPECT_EQ(first->GetOwner(), a);
    EXPECT_EQ(window.calls, QStringList({"add " + first->GetName()}));

    EXPECT_EQ(a->FindEnergyResponse(Table({"S3", "S1"})), first);
    EXPECT_EQ(a->FindEnergyResponse(Table({"S1"})), nullptr);
    EXPECT_EQ(a->FindEnergyResponse(Table({"S1", "S2", "S3"})), nullptr);

    window.calls.clear();
    EXPECT_EQ(a->CalcEnergyResponse(Table({"S3", "S1"}), 1, 0), first);
    EXPECT_TRUE(window.calls.isEmpty());

    const QString oldName = first->GetName();
    CZuData* second = a->CalcEnergyResponse(Table({"S3", "S1"}), 1, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(window.calls, QStringList({"remove " + oldName + " (attached)", "add " + second->GetName()}));
    EXPECT_EQ(a->FindEnergyResponse(Table({"S1", "S3"})), second);

    // Without input powers of the sources nothing is calculated and the old one stays.
    EXPECT_EQ(a->CalcEnergyResponse(Table({"S2"}), 1, 1), nullptr);
    EXPECT_EQ(a->FindEnergyResponse(Table({"S1", "S3"})), second);
}

TEST_F(AnalysisCalc, PerRpmFunctionsHoldTheLevelOfEveryEntry)
{
    CZuRpmResultData* r = Response({"S1", "S3"});
    ASSERT_NE(r, nullptr);
    window.calls.clear();
    CZuRpmFunc* spl = a->CalcSPL(r, QStringLiteral("S3"), 1, 0);
    ASSERT_NE(spl, nullptr);
    EXPECT_EQ(spl->GetKind(), ElementKind::Spl);
    EXPECT_EQ(spl->GetName(), QStringLiteral("SPL [S3-]"));
    EXPECT_EQ(spl->GetSubsystemName(), QStringLiteral("S3-"));
    EXPECT_EQ(spl->GetOwner(), r);
    EXPECT_EQ(window.calls, QStringList({"add SPL [S3-]"}));
    ASSERT_EQ(spl->GetRpmArray(), (std::vector<double>{1000.0, 2000.0, 3000.0}));
    ASSERT_EQ(spl->GetFreqArray(), r->GetResultData(0)->GetInputPower(FALSE)->GetIndexArray());
    for (int b = 0; b < 3; ++b) {
        EXPECT_NEAR(spl->GetValue(0, b), kSplS3, 1e-4);
        EXPECT_NEAR(spl->GetValue(1, b), kSplS3, 1e-4);
        EXPECT_GT(spl->GetValue(2, b), kSplS3 + 1.0); // S3 has its own input at 3000 RPM
    }

    CZuRpmFunc* vib = a->CalcVibrationLevel(r, QStringLiteral("S1-F"), 0);
    ASSERT_NE(vib, nullptr);
    std::unique_ptr<CZuRpmFunc> owned(vib);
    EXPECT_EQ(vib->GetKind(), ElementKind::VibrationLevel);
    EXPECT_EQ(vib->GetName(), QStringLiteral("Vibration Level [S1-F]"));
    EXPECT_EQ(r->GetChildIndex(vib), -1);
    EXPECT_NEAR(vib->GetValue(0, 1), kVibS1, 1e-4);

    // An empty name is the root's target.
    chain.root.SetTargetSubsystem(QStringLiteral("S3"));
    std::unique_ptr<CZuRpmFunc> target(a->CalcSPL(r, QString(), 0, 1));
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->GetSubsystemName(), QStringLiteral("S3-"));
}

TEST_F(AnalysisCalc, SplIsReusedUnlessRecomputedAndFunctionsReplaceTheirNamesake)
{
    CZuRpmResultData* r = Response({"S1", "S3"});
    ASSERT_NE(r, nullptr);
    CZuRpmFunc* spl = a->CalcSPL(r, QStringLiteral("S3-"), 1, 0);
    ASSERT_NE(spl, nullptr);
    window.calls.clear();
    EXPECT_EQ(a->CalcSPL(r, QStringLiteral("S3"), 1, 0), spl);
    EXPECT_TRUE(window.calls.isEmpty());
    CZuRpmFunc* again = a->CalcSPL(r, QStringLiteral("S3"), 1, 1);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(window.calls, QStringList({"add SPL [S3-]", "remove SPL [S3-] (attached)"}));
    EXPECT_EQ(r->GetChildCount(), 1);
    EXPECT_EQ(r->GetChild(0), again);

    window.calls.clear();
    ASSERT_NE(a->CalcVibrationLevel(r, QStringLiteral("S1"), 1), nullptr);
    CZuRpmFunc* level = a->CalcVibrationLevel(r, QStringLiteral("S1"), 1);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(window.calls, QStringList({"add Vibration Level [S1-F]", "add Vibration Level [S1-F]",
                                         "remove Vibration Level [S1-F] (attached)"}));
    EXPECT_EQ(r->GetChildCount(), 2);
    EXPECT_EQ(r->GetChild(1), level);
}

// A recalculation that fails takes nothing away: the function of that name
// calculated before stays under its data set and in the project window.
TEST_F(AnalysisCalc, AFailedRecalculationKeepsTheFunctionOfThatName)
{
    CZuRpmResultData* r = Response({"S1", "S3"});
    ASSERT_NE(r, nullptr);
    CZuRpmFunc* level = a->CalcVibrationLevel(r, QStringLiteral("S1"), 1);
    CZuRpmFunc* spl = a->CalcSPL(r, QStringLiteral("S3"), 1, 0);
    ASSERT_TRUE(level && spl);
    window.calls.clear();

    // Without mass and volume the plate and the cavity have no levels.
    auto* shell = dynamic_cast<CModelShell*>(chain.model->GetModelSubsystem(QStringLiteral("S1"), FALSE, TRUE));
    auto* cavity = dynamic_cast<CModelCavity*>(chain.model->GetModelSubsystem(QStringLiteral("S3"), FALSE, TRUE));
    ASSERT_TRUE(shell && cavity);
    shell->m_dMass = 0.0;
    cavity->m_dVolume = 0.0;
    EXPECT_EQ(a->CalcVibrationLevel(r, QStringLiteral("S1"), 1), nullptr);
    EXPECT_EQ(a->CalcSPL(r, QStringLiteral("S3"), 1, 1), nullptr);
    EXPECT_EQ(a->CalcSPL(r, QStringLiteral("S3"), 0, 1), nullptr);

    ASSERT_EQ(r->GetChildCount(), 2);
    EXPECT_EQ(r->GetChild(0), level);
    EXPECT_EQ(r->GetChild(1), spl);
    EXPECT_NEAR(level->GetValue(0, 1), kVibS1, 1e-4);
    EXPECT_NEAR(spl->GetValue(0, 1), kSplS3, 1e-4);
    // Only the new holders came and went.
    EXPECT_EQ(window.calls, QStringList({"add Vibration Level [S1-F]", "remove Vibration Level [S1-F] (attached)",
                                         "add SPL [S3-]", "remove SPL [S3-] (attached)"}));
}

TEST_F(AnalysisCalc, AFailingEntryLeavesNoHolderAndHidesTheProgress)
{
    CZuRpmResultData* r = Response({"S1", "S3"});
    ASSERT_NE(r, nullptr);
    window.calls.clear();
    env.progress() = CRecordingProgressSink();
    // S3 is a cavity: it has no vibration level.
    EXPECT_EQ(a->CalcVibrationLevel(r, QStringLiteral("S3"), 1), nullptr);
    EXPECT_EQ(window.calls, QStringList({"add Vibration Level [S3-]", "remove Vibration Level [S3-] (attached)"}));
    EXPECT_EQ(r->GetChildCount(), 0);
    EXPECT_FALSE(env.progress().Visible());
    EXPECT_EQ(env.progress().Events().back(), QStringLiteral("hide"));

    // S1 is a shell: it has no SPL; the SPL made without the tree is dropped too.
    EXPECT_EQ(a->CalcSPL(r, QStringLiteral("S1"), 0, 1), nullptr);
    EXPECT_FALSE(env.progress().Visible());
}

// The band of the order frequency order x RPM x gear / 60 is the only one
// calculated: order 2 at 3000 RPM is 100 Hz, the second band.
TEST_F(AnalysisCalc, AnOrderRestrictsPathsAndContributionsToItsBand)
{
    CZuRpmResultData* r = Response({"S1", "S3"});
    ASSERT_NE(r, nullptr);
    std::unique_ptr<CZuRpmDpFunc> paths(a->CalcDominantPath(r, QStringLiteral("S3"), 2.0, 0));
    ASSERT_NE(paths, nullptr);
    ASSERT_EQ(paths->GetRpmCount(), 3);
    auto* at3000 = dynamic_cast<CHSEADominantPathData*>(paths->GetRpmData(2));
    ASSERT_NE(at3000, nullptr);
    EXPECT_EQ(at3000->GetPathNodeCount(0, 0), 0u);
    EXPECT_GT(at3000->GetPathNodeCount(1, 0), 0u);
    EXPECT_EQ(at3000->GetPathNodeCount(2, 0), 0u);

    std::unique_ptr<CZuRpmDpFunc> all(a->CalcDominantPath(r, QStringLiteral("S3"), 0.0, 0));
    ASSERT_NE(all, nullptr);
    auto* every = dynamic_cast<CHSEADominantPathData*>(all->GetRpmData(2));
    for (UINT b = 0; b < 3; ++b)
        EXPECT_GT(every->GetPathNodeCount(b, 0), 0u) << b;

    std::unique_ptr<CZuRpmPcFunc> pc(a->CalcPowerContribution(r, QStringLiteral("S3"), 2.0, 0));
    ASSERT_NE(pc, nullptr);
    const CHSEAPowerContribution* table = pc->GetContribution(2);
    ASSERT_NE(table, nullptr);
    const int s2 = 1; // S2 exchanges power with S3
    EXPECT_EQ(table->GetValue(0, s2, CHSEAPowerContribution::kPower), 0.0);
    EXPECT_NE(table->GetValue(1, s2, CHSEAPowerContribution::kPower), 0.0);
    EXPECT_EQ(table->GetValue(2, s2, CHSEAPowerContribution::kPower), 0.0);
    // The input slot keeps the input power in every band.
    EXPECT_EQ(table->GetValue(0, 3, CHSEAPowerContribution::kPower), 0.5);
}

// Each RPM entry holds the flows of its own input powers. The chain's
// balance in units of omega E: at 1000 RPM (1 W into S1) S2 passes 1/36 W
// on to S3 and S1 gives 29/108 W to S2; at 3000 RPM (1 W into S1, 0.5 W
// into S3) the energies are 0.0117524, 0.00268942 and 0.0134840 J, so the
// net flow from S2 into S3 is omega (0.003 E2 - 0.0015 E3) = -11/144 W and
// the strongest inflow of S3 is its own input.
TEST_F(AnalysisCalc, PathsAndContributionsHoldTheFlowsOfEachRpm)
{
    CZuRpmResultData* r = Response({"S1", "S3"});
    ASSERT_NE(r, nullptr);
    std::unique_ptr<CZuRpmPcFunc> pc(a->CalcPowerContribution(r, QStringLiteral("S3"), 0.0, 0));
    ASSERT_NE(pc, nullptr);
    ASSERT_EQ(pc->GetRpmCount(), 3);
    struct Row {
        int entry;
        double fromS2, input;
    };
    for (const Row& x : {Row{0, 1.0 / 36.0, 0.0}, Row{1, 1.0 / 36.0, 0.0}, Row{2, -11.0 / 144.0, 0.5}}) {
        SCOPED_TRACE(x.entry);
        const CHSEAPowerContribution* table = pc->GetContribution(x.entry);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->GetSubsystemTable(), r->GetSubsystemTable());
        for (int b = 0; b < 3; ++b) {
            EXPECT_NEAR(table->GetValue(b, 1, CHSEAPowerContribution::kPower), x.fromS2, 1e-9) << b;
            EXPECT_NEAR(table->GetValue(b, 3, CHSEAPowerContribution::kPower), x.input, 1e-12) << b;
        }
    }

    std::unique_ptr<CZuRpmDpFunc> paths(a->CalcDominantPath(r, QStringLiteral("S3"), 0.0, 0));
    ASSERT_NE(paths, nullptr);
    ASSERT_EQ(paths->GetRpmCount(), 3);
    EXPECT_EQ(paths->GetRpm(2), 3000.0);
    auto* at1000 = dynamic_cast<CHSEADominantPathData*>(paths->GetRpmData(0));
    ASSERT_NE(at1000, nullptr);
    ASSERT_EQ(at1000->GetPathNodeCount(1, 0), 3u);
    EXPECT_EQ(at1000->GetPathNodeName(1, 0, 0), QStringLiteral("S2-F"));
    EXPECT_NEAR(at1000->GetPathNodeValue(1, 0, 0), 1.0 / 36.0, 1e-9);
    EXPECT_EQ(at1000->GetPathNodeName(1, 0, 1), QStringLiteral("S1-F"));
    EXPECT_NEAR(at1000->GetPathNodeValue(1, 0, 1), 29.0 / 108.0, 1e-9);
    EXPECT_NEAR(at1000->GetPathNodeValue(1, 0, 2), 1.0, 1e-12);
    auto* at3000 = dynamic_cast<CHSEADominantPathData*>(paths->GetRpmData(2));
    ASSERT_NE(at3000, nullptr);
    ASSERT_EQ(at3000->GetPathNodeCount(1, 0), 1u);
    EXPECT_NEAR(at3000->GetPathNodeValue(1, 0, 0), 0.5, 1e-12);
}

TEST_F(AnalysisCalc, SplBySingleInputHasAColumnPerSourceAndIsFoundAgain)
{
    CMElement* made = a->CalcSPLBySingleInput(QStringLiteral("S3"), Table({"S1", "S3"}), 0);
    auto* f = dynamic_cast<CZuRpmMultiVecFunc*>(made);
    ASSERT_NE(f, nullptr);
    CSPLsFolder* folder = a->FindSPLsFolder();
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(f->GetOwner(), folder);
    EXPECT_EQ(f->GetKind(), ElementKind::SplBySingleInput);
    EXPECT_EQ(f->GetName(), QStringLiteral("SPL by Single Input [S3]"));
    EXPECT_EQ(f->GetSubsystemName(), QStringLiteral("S3"));
    ASSERT_EQ(f->GetRpmCount(), 3);
    // One response per source is in the tree.
    EXPECT_NE(a->FindEnergyResponse(Table({"S1"})), nullptr);
    EXPECT_NE(a->FindEnergyResponse(Table({"S3"})), nullptr);

    const CZuVecFunc* at1000 = f->GetVecFunc(0);
    ASSERT_NE(at1000, nullptr);
    EXPECT_EQ(at1000->GetSubsystemTable()->Names(), QStringList({"S1", "S3"}));
    EXPECT_EQ(at1000->GetKind(), ElementKind::Spl);
    EXPECT_EQ(at1000->GetName(), QStringLiteral("1000"));
    EXPECT_EQ(at1000->GetIndexArray(), (std::vector<double>{80.0, 100.0, 125.0}));
    EXPECT_NEAR(at1000->DataValue(1, 0), kSplS3, 1e-4);
    EXPECT_EQ(at1000->DataValue(1, 1), kInf); // no power into S3 at 1000 RPM
    // At 3000 RPM the two sources together give the SPL of both.
    const CZuVecFunc* at3000 = f->GetVecFunc(2);
    CZuRpmResultData* both = Response({"S1", "S3"});
    std::unique_ptr<CZuRpmFunc> spl(a->CalcSPL(both, QStringLiteral("S3"), 0, 1));
    const double sum = std::pow(10.0, at3000->DataValue(0, 0) / 10.0) + std::pow(10.0, at3000->DataValue(0, 1) / 10.0);
    EXPECT_NEAR(10.0 * std::log10(sum), spl->GetValue(2, 0), 1e-9);

    // The same target and sources: the result as it is, even when recomputing.
    window.calls.clear();
    EXPECT_EQ(a->CalcSPLBySingleInput(QStringLiteral("S3"), Table({"S3", "S1"}), 1), made);
    EXPECT_TRUE(window.calls.isEmpty());
    EXPECT_EQ(folder->FindResult(QStringLiteral("S3"), Table({"S1", "S2"}), 0), nullptr);
    EXPECT_EQ(folder->FindResult(QStringLiteral("S3"), Table({"S1"}), 1), nullptr);
}

TEST_F(AnalysisCalc, SplBySingleInputNamesTheSourceWithoutResponse)
{
    EXPECT_EQ(a->CalcSPLBySingleInput(QStringLiteral("S3"), Table({"S1", "S2"}), 0), nullptr);
    ASSERT_EQ(env.ui().Messages().size(), 1u);
    EXPECT_EQ(env.ui().Messages()[0], FormatResString(CAnalysisProject::kSingleResponseFailed, {QStringLiteral("S2")}));
    EXPECT_EQ(a->FindSPLsFolder()->GetChildCount(), 0);
}

// A second analysis of the same model over 1000 and 2000 RPM only.
TEST_F(AnalysisCalc, ComparingTwoAnalysesMarksRpmsTheOtherLacks)
{
    auto* other = new CAnalysisProject(QStringLiteral("Other"));
    chain.root.AddProject(other);
    Configure(*other, {1000.0f, 2000.0f});
    CInputPowerFolder* folder = other->CreateInputPowerFolder();
    folder->AddChild(Power(folder, "S1", {1.0, 1.0}));
    auto* theirs = dynamic_cast<CZuRpmResultData*>(other->CalcEnergyResponse(Table({"S1"}), 1, 0));
    ASSERT_NE(theirs, nullptr);

    CZuRpmResultData* mine = Response({"S1", "S3"});
    CZuRpmFunc* spl = a->CalcSPL(mine, QStringLiteral("S3"), 1, 0);
    ASSERT_NE(spl, nullptr);
    window.calls.clear();
    CZuRpmMultiVecFunc* c = a->CompareResult(spl, theirs);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetKind(), ElementKind::ResultSplComparison);
    EXPECT_EQ(c->GetName(), FormatResString(CAnalysisProject::kSplComparisonName, {QStringLiteral("S3-")}));
    EXPECT_EQ(c->GetOwner(), mine);
    EXPECT_EQ(window.calls, QStringList({"add SPL [S3-]", "add " + c->GetName()}));
    EXPECT_NE(theirs->FindOneChild(QStringLiteral("SPL [S3-]")), nullptr);
    ASSERT_EQ(c->GetRpmCount(), 3);
    const CZuVecFunc* at1000 = c->GetVecFunc(0);
    EXPECT_EQ(at1000->GetSubsystemTable()->Names(),
              QStringList({theirs->GetName() + "(Other)", mine->GetName() + "(Analysis1)"}));
    EXPECT_EQ(at1000->GetKind(), ElementKind::Spl);
    EXPECT_NEAR(at1000->DataValue(0, 0), kSplS3, 1e-4);
    EXPECT_NEAR(at1000->DataValue(0, 1), kSplS3, 1e-4);
    const CZuVecFunc* at3000 = c->GetVecFunc(2);
    for (int b = 0; b < 3; ++b) {
        EXPECT_EQ(at3000->DataValue(b, 0), kInf) << b;
        EXPECT_EQ(at3000->DataValue(b, 1), spl->GetValue(2, b)) << b;
    }

    // A second comparison of the subsystem replaces the first: the new one
    // is in its place before the first one goes.
    const QString name = c->GetName();
    window.calls.clear();
    CZuRpmMultiVecFunc* again = a->CompareResult(spl, theirs);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(window.calls,
              QStringList({"add SPL [S3-]", "remove SPL [S3-] (attached)", "add " + name, "remove " + name + " (attached)"}));

    // A result data set is not compared with itself.
    EXPECT_EQ(a->CompareResult(spl, mine), nullptr);
}

// ---------------------------------------------------------------- order tracking

// A shell whose in-plane wave takes the chain's second place: the result
// functions of that wave are the wave's own, under its own name, never the
// flexural wave's. With 1 W into the flexural wave the chain's hand solution
// gives E = 0.00191575 J in the second place, so the in-plane vibration
// level is 10 log10(0.00191575 / 6.6) = -35.372 dB against -27.535 dB of
// the flexural wave; the in-plane wave has no input power of its own.
struct WaveCase {
    const char* shell;
    const char* wave;
};

class InPlaneWave : public ::testing::TestWithParam<WaveCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(chain.analytical);
        a = chain.analysis;
        a->SetDAQProjectID(daq->GetID());
        a->SetOctaveManager(new COctaveManagerEx(0, 80.0, 125.0));
        a->SetBandIndexMap({0, 0, 0});
        CRPMOptions rpm;
        rpm.SetStartRpm(1000.0f);
        rpm.SetEndRpm(2000.0f);
        rpm.SetRpmStep(1000.0f);
        a->SetRPMOptions(rpm);
        CInputPowerFolder* folder = a->CreateInputPowerFolder();
        auto* f = CZuRpmFunc::CreateRpmFunc(QStringLiteral("IP"), 3, folder, Shell(), std::vector<double>{80.0, 100.0, 125.0},
                                            std::vector<double>{1000.0, 2000.0});
        for (int r = 0; r < 2; ++r)
            for (int b = 0; b < 3; ++b)
                f->DataValue(r, b) = 1.0;
        folder->AddChild(f);
        CZuSubsystemTable sources;
        sources.Add(Shell());
        data = dynamic_cast<CZuRpmResultData*>(a->CalcEnergyResponse(sources, 1, 0));
        ASSERT_NE(data, nullptr);
        env.ui().Clear();
    }
    static QString Shell() { return QString::fromUtf8(GetParam().shell); }
    static QString Wave() { return QString::fromUtf8(GetParam().wave); }

    TestEnvironment env;
    ChainProject chain{env.tempPath(), Shell(), Wave()};
    CDaqProject* daq = chain.root.AddDaqProject();
    CAnalysisProject* a = nullptr;
    CZuRpmResultData* data = nullptr;
    RecordingWindow window;
    CScopedHook scoped = InstallHook(SetProjectWindow, &window);
};

INSTANTIATE_TEST_SUITE_P(Names, InPlaneWave,
                         ::testing::Values(WaveCase{"S1", "S1-E"}, WaveCase{"Door -L", "Door -L-S"}));

TEST_P(InPlaneWave, ResultsKeepTheChosenWave)
{
    std::unique_ptr<CZuRpmFunc> vib(a->CalcVibrationLevel(data, Wave(), 0));
    ASSERT_NE(vib, nullptr);
    EXPECT_EQ(vib->GetSubsystemName(), Wave());
    EXPECT_NEAR(vib->GetValue(0, 1), 10.0 * std::log10(0.00191575 / 6.6), 1e-4);
    std::unique_ptr<CZuRpmFunc> flexural(a->CalcVibrationLevel(data, Shell() + QStringLiteral("-F"), 0));
    ASSERT_NE(flexural, nullptr);
    EXPECT_NEAR(flexural->GetValue(0, 1), kVibS1, 1e-4);
    // A name without its wave is the model's own wave.
    std::unique_ptr<CZuRpmFunc> bare(a->CalcVibrationLevel(data, Shell(), 0));
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->GetSubsystemName(), Shell() + QStringLiteral("-F"));

    std::unique_ptr<CZuRpmPcFunc> pc(a->CalcPowerContribution(data, Wave(), 0.0, 0));
    ASSERT_NE(pc, nullptr);
    EXPECT_EQ(pc->GetSubsystemName(), Wave());
    const int n = data->GetSubsystemTable()->GetCount();
    EXPECT_EQ(pc->GetContribution(0)->GetValue(1, n, CHSEAPowerContribution::kPower), 0.0);

    std::unique_ptr<CZuRpmDpFunc> dp(a->CalcDominantPath(data, Wave(), 0.0, 0));
    ASSERT_NE(dp, nullptr);
    EXPECT_EQ(dp->GetSubsystemName(), Wave());
    EXPECT_TRUE(env.ui().Messages().empty());
}

TEST_P(InPlaneWave, OrderFormsKeepTheChosenWave)
{
    a->SetProjectType(CAnalysisProject::kOrderTracking);
    a->SetOrders(COrderList{2.0});
    CInputPowerFolder* folder = a->FindInputPowerFolder();
    folder->RemoveAll(TRUE);
    const double freqs[] = {80.0, 100.0, 125.0};
    const double rpms[] = {1000.0, 2000.0};
    CZuOTFunc* f = CZuOTFunc::CreateOTFunc(QStringLiteral("IP"), 3, folder, Shell(), freqs, 3, rpms, 2, a->GetOrders(), 1.0f);
    for (int r = 0; r < 2; ++r)
        for (int b = 0; b < 3; ++b)
            f->GetRpmFunc(0)->DataValue(r, b) = 1.0;
    folder->AddChild(f);
    CZuSubsystemTable sources;
    sources.Add(Shell());
    auto* ot = dynamic_cast<CZuOTResultData*>(a->CalcEnergyResponse(sources, 1, 0));
    ASSERT_NE(ot, nullptr);
    std::unique_ptr<CZuOTFunc> vib(a->CalcVibrationLevelOT(ot, Wave(), 0));
    ASSERT_NE(vib, nullptr);
    EXPECT_NEAR(vib->GetRpmFunc(0)->GetValue(0, 1), 10.0 * std::log10(0.00191575 / 6.6), 1e-4);
    std::unique_ptr<CZuOTPcFunc> pc(a->CalcPowerContributionOT(ot, Wave(), 0));
    ASSERT_NE(pc, nullptr);
    EXPECT_EQ(pc->GetSubsystemName(), Wave());
    std::unique_ptr<CZuOTDpFunc> dp(a->CalcDominantPathOT(ot, Wave(), 0));
    ASSERT_NE(dp, nullptr);
}

// A wave the data set does not hold gives nothing and says so.
TEST_P(InPlaneWave, AMissingWaveGivesNothing)
{
    const QString other = Shell() + (Wave().endsWith(QLatin1String("-E")) ? QStringLiteral("-S") : QStringLiteral("-E"));
    EXPECT_EQ(a->CalcVibrationLevel(data, other, 1), nullptr);
    ASSERT_EQ(env.ui().Messages().size(), 1u);
    EXPECT_EQ(env.ui().Messages()[0], FormatResString(11611, {other}));
    EXPECT_EQ(data->GetChildCount(), 0);
}

// The chain analysed per order (2 and 4) with input powers per order: S1
// 1 W in every band, S3 nothing.
class AnalysisCalcOT : public AnalysisCalc {
protected:
    void SetUp() override
    {
        AnalysisCalc::SetUp();
        a->SetProjectType(CAnalysisProject::kOrderTracking);
        a->SetOrders(COrderList{2.0, 4.0});
        CInputPowerFolder* folder = a->FindInputPowerFolder();
        folder->RemoveAll(TRUE);
        const double freqs[] = {80.0, 100.0, 125.0};
        const double rpms[] = {1000.0, 2000.0, 3000.0};
        for (const char* s : {"S1", "S3"}) {
            CZuOTFunc* f = CZuOTFunc::CreateOTFunc(QStringLiteral("IP %1").arg(s), 3, folder, QString::fromLatin1(s), freqs,
                                                   3, rpms, 3, a->GetOrders(), 1.0f);
            for (int o = 0; o < 2; ++o)
                for (int r = 0; r < 3; ++r)
                    for (int b = 0; b < 3; ++b)
                        f->GetRpmFunc(o)->DataValue(r, b) = s[1] == '1' ? 1.0 : (r == 2 ? 0.5 : 0.0);
            folder->AddChild(f);
        }
        data = dynamic_cast<CZuOTResultData*>(a->CalcEnergyResponse(Table({"S1", "S3"}), 1, 0));
        ASSERT_NE(data, nullptr);
        window.calls.clear();
    }
    CZuOTResultData* data = nullptr;
};

TEST_F(AnalysisCalcOT, OrderFormsRunTheRpmFormOncePerOrder)
{
    EXPECT_EQ(a->FindEnergyResponse(Table({"S3", "S1"})), data);
    CZuOTFunc* spl = a->CalcSPLOT(data, QStringLiteral("S3"), 1, 0);
    ASSERT_NE(spl, nullptr);
    EXPECT_EQ(spl->GetName(), QStringLiteral("SPL [S3-]"));
    EXPECT_EQ(spl->GetKind(), ElementKind::Spl);
    EXPECT_EQ(window.calls, QStringList({"add SPL [S3-]"}));
    ASSERT_EQ(spl->GetOrderCount(), 2);
    EXPECT_EQ(spl->GetOrder(1), 4.0);
    EXPECT_NEAR(spl->GetRpmFunc(1)->GetValue(0, 2), kSplS3, 1e-4);
    EXPECT_EQ(spl->GetRpmFunc(0)->GetOwner(), spl);

    std::unique_ptr<CZuOTPcFunc> pc(a->CalcPowerContributionOT(data, QStringLiteral("S3"), 0));
    ASSERT_NE(pc, nullptr);
    EXPECT_EQ(pc->GetSubsystemName(), QStringLiteral("S3-"));
    // At 3000 RPM order 2 is 100 Hz, the second band; order 4 is 200 Hz,
    // above the last band's centre: the last band.
    const CHSEAPowerContribution* order2At3000 = pc->GetRpmPcFunc(0)->GetContribution(2);
    EXPECT_EQ(order2At3000->GetValue(0, 1, CHSEAPowerContribution::kPower), 0.0);
    EXPECT_NE(order2At3000->GetValue(1, 1, CHSEAPowerContribution::kPower), 0.0);
    const CHSEAPowerContribution* order4At3000 = pc->GetRpmPcFunc(1)->GetContribution(2);
    EXPECT_EQ(order4At3000->GetValue(1, 1, CHSEAPowerContribution::kPower), 0.0);
    EXPECT_NE(order4At3000->GetValue(2, 1, CHSEAPowerContribution::kPower), 0.0);

    std::unique_ptr<CZuOTDpFunc> dp(a->CalcDominantPathOT(data, QStringLiteral("S3"), 0));
    ASSERT_NE(dp, nullptr);
    EXPECT_EQ(dp->GetOrder(0), 2.0);
    EXPECT_EQ(dp->GetOrderCount(), 2);

    // A failing order drops the holder.
    window.calls.clear();
    EXPECT_EQ(a->CalcVibrationLevelOT(data, QStringLiteral("S3"), 1), nullptr);
    EXPECT_EQ(window.calls, QStringList({"add Vibration Level [S3-]", "remove Vibration Level [S3-] (attached)"}));
    EXPECT_FALSE(env.progress().Visible());
}

TEST_F(AnalysisCalcOT, SplBySingleInputKeepsOnlyTheOrderBand)
{
    auto* f = dynamic_cast<CZuOTMultiVecFunc*>(a->CalcSPLBySingleInput(QStringLiteral("S3"), Table({"S1"}), 0));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetKind(), ElementKind::SplBySingleInput);
    EXPECT_EQ(f->GetGearFactor(), 1.0f);
    ASSERT_EQ(f->GetOrderCount(), 2);
    auto* order2 = dynamic_cast<CZuRpmMultiVecFunc*>(f->GetRpmSelFunc(0));
    ASSERT_NE(order2, nullptr);
    EXPECT_EQ(order2->GetName(), QStringLiteral("2"));
    ASSERT_EQ(order2->GetRpmCount(), 3);
    // Order 2 at 3000 RPM: 100 Hz, the second band.
    const CZuVecFunc* at3000 = order2->GetVecFunc(2);
    EXPECT_EQ(at3000->DataValue(0, 0), kInf);
    EXPECT_NEAR(at3000->DataValue(1, 0), kSplS3, 1e-4);
    EXPECT_EQ(at3000->DataValue(2, 0), kInf);
    EXPECT_EQ(a->CalcSPLBySingleInput(QStringLiteral("S3"), Table({"S1"}), 1), f);
}

TEST_F(AnalysisCalcOT, ComparisonPerOrderMarksOrdersAndRpmsTheOtherLacks)
{
    auto* other = new CAnalysisProject(QStringLiteral("Other"));
    chain.root.AddProject(other);
    Configure(*other, {1000.0f, 2000.0f});
    other->SetProjectType(CAnalysisProject::kOrderTracking);
    other->SetOrders(COrderList{2.0});
    CInputPowerFolder* folder = other->CreateInputPowerFolder();
    const double freqs[] = {80.0, 100.0, 125.0};
    const double rpms[] = {1000.0, 2000.0};
    CZuOTFunc* power = CZuOTFunc::CreateOTFunc(QStringLiteral("IP"), 3, folder, QStringLiteral("S1"), freqs, 3, rpms, 2,
                                               other->GetOrders(), 1.0f);
    for (int r = 0; r < 2; ++r)
        for (int b = 0; b < 3; ++b)
            power->GetRpmFunc(0)->DataValue(r, b) = 1.0;
    folder->AddChild(power);
    auto* theirs = dynamic_cast<CZuOTResultData*>(other->CalcEnergyResponse(Table({"S1"}), 1, 0));
    ASSERT_NE(theirs, nullptr);

    CZuOTFunc* spl = a->CalcSPLOT(data, QStringLiteral("S3"), 1, 0);
    ASSERT_NE(spl, nullptr);
    CZuRpmMultiVecFunc* c = a->CompareResultOT(spl, theirs);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetOwner(), data);
    ASSERT_EQ(c->GetRpmCount(), 2);
    EXPECT_EQ(c->GetRpm(1), 4.0);
    const CZuVecFunc* order2 = c->GetVecFunc(0);
    EXPECT_EQ(order2->GetIndexArray(), (std::vector<double>{1000.0, 2000.0, 3000.0}));
    // 1000 RPM, order 2: 33 Hz, the first band; both analyses have it.
    EXPECT_NEAR(order2->DataValue(0, 0), kSplS3, 1e-4);
    EXPECT_NEAR(order2->DataValue(0, 1), kSplS3, 1e-4);
    EXPECT_EQ(order2->DataValue(2, 0), kInf); // the other has no 3000 RPM
    const CZuVecFunc* order4 = c->GetVecFunc(1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(order4->DataValue(i, 0), kInf) << i; // the other has no order 4
    EXPECT_NEAR(order4->DataValue(0, 1), kSplS3, 1e-4);
}

} // namespace
