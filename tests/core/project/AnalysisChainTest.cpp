// The analysis chain end to end on a synthetic run-up of the example model:
// a recalculated DAQ project, an RPM and an order-tracking analysis, input
// energies, identification, energy response and the functions derived from
// it, then the project saved and opened again.
#include "SmallCarModel.h"
#include "core/analysis/AnalysisFixtures.h"
#include "core/analysis/AnalysisFolders.h"
#include "core/analysis/AnalysisProject.h"
#include "core/analysis/HSEAResultData.h"
#include "core/analysis/ZuOTResultData.h"
#include "core/analysis/ZuRpmResultData.h"
#include "core/bands/OctaveManager.h"
#include "core/elements/ZuStringList.h"
#include "core/measurement/DaqProject.h"
#include "core/project/DemoProjectMaker.h"
#include "core/results/MultiVectorFunction.h"
#include "core/results/RPMOptions.h"
#include "core/results/ZuOTFunc.h"
#include "core/results/ZuRpmFunc.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "platform/Resources.h"
#include "platform/ScopedHook.h"
#include "support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>
#include <cmath>

using analysis_test::RecordingWindow;

namespace {

using project_test::kModel;

// Builds the subsystem table that identification, energy response and response lookup take as
// their key; the names go in one by one, so the table keeps the order of the list.
CZuSubsystemTable Table(const QStringList& names)
{
    CZuSubsystemTable t;
    for (const QString& n : names)
        t.Add(n);
    return t;
}

// A run-up of the example model (microphone in the cabin, channels on the
// dash panel and the left side frame), its DAQ project recalculated the
// user's way; the project window records.
class AnalysisChain : public ::testing::Test {
protected:
    // Works in a fixed order: plan, data file, experiment, recalculation, then bands and RPM
    // options. A fatal assertion here makes Google Test skip the test body, so the tests use root,
    // run and bands without checking them again.
    void SetUp() override
    {
        plan = demo::PlanRunUp(kModel);
        // The tests spell these names out in the window entries they expect, such as "add SPL
        // [Cabin-]", so a changed plan shows up here first.
        ASSERT_EQ(plan.target, QStringLiteral("Cabin"));
        ASSERT_EQ(plan.sources, (QStringList{QStringLiteral("Dash Panel"), QStringLiteral("Side Frame -L")}));
        const QString dataFile = QDir(env.tempPath()).filePath(QStringLiteral("model.txt"));
        const CoreStatus written = demo::WriteModelDataFile(kModel, dataFile, plan.sources);
        ASSERT_TRUE(written.ok()) << written.Text().toStdString() << ' ' << written.Detail().toStdString();
        // The callback captures the local dataFile by reference, so it must have run before SetUp
        // returns. The file is written beforehand because the callback passes its path on.
        run = std::make_unique<synthetic::Experiment>(env.tempPath(), demo::RunUpSpec(plan), [&](CVARNODoc& doc) {
            doc.GetProject()->CreateModelProjectFromFiles(kModel, dataFile);
        });
        root = run->m_doc.GetProject();
        ASSERT_NE(root->GetModelData(), nullptr);
        EXPECT_EQ(root->GetSubsystemTable()->Names(), plan.sources) << "the data file's source lines";
        const CoreStatus calculated = demo::RecalculateRunUp(*run);
        ASSERT_TRUE(calculated.ok()) << calculated.Text().toStdString();
        bands = std::make_unique<COctaveManagerEx>(*root->GetOctaveManager());
        // From 1000 to 6000 RPM in steps of 50 gives (6000 - 1000) / 50 + 1 = 101 rows, the count
        // the RPM test asserts.
        rpm.SetStartRpm(1000.0f);
        rpm.SetEndRpm(6000.0f);
        rpm.SetRpmStep(50.0f);
    }

    // Members are destroyed in reverse order: the experiment goes while the recording window is
    // still installed, the hook goes before the window it points to, and the temporary folder
    // outlives them all.
    testing_support::TestEnvironment env;
    RecordingWindow window;
    CScopedHook scoped = InstallHook(SetProjectWindow, &window);
    demo::RunUpPlan plan;
    std::unique_ptr<synthetic::Experiment> run;
    // Borrowed from the document inside run and valid only as long as run is.
    CVARNOProject* root = nullptr;
    std::unique_ptr<COctaveManagerEx> bands;
    CRPMOptions rpm;
};

// Tries the two folder kinds in turn, because each brings its own FindBySubsystem. The result is
// null for a null folder, for another kind of folder and for a function that is not an RPM
// function, so callers check it before use.
CZuRpmFunc* RpmFunctionOf(const CMElement* folder, const QString& subsystem)
{
    if (const auto* energies = dynamic_cast<const CInputEnergyFolder*>(folder))
        return dynamic_cast<CZuRpmFunc*>(energies->FindBySubsystem(subsystem));
    if (const auto* powers = dynamic_cast<const CInputPowerFolder*>(folder))
        return dynamic_cast<CZuRpmFunc*>(powers->FindBySubsystem(subsystem));
    return nullptr;
}

} // namespace

TEST_F(AnalysisChain, RpmAnalysisReproducesTheMeasuredEnergiesAndReopensWithTheSameNumbers)
{
    CAnalysisProject* a = run->m_doc.CreateRpmAnalysisProject(run->daq, &rpm, bands.get());
    ASSERT_NE(a, nullptr);
    // Forgets what creating the project recorded, so the entries checked below come from the
    // calculations.
    window.calls.clear();
    ASSERT_TRUE(a->CalcInputIdentification(Table(plan.sources), 1, 0));
    auto* response = dynamic_cast<CZuRpmResultData*>(a->CalcEnergyResponse(Table(plan.sources), 1, 1));
    ASSERT_NE(response, nullptr);
    CZuRpmFunc* spl = a->CalcSPL(response, plan.target, 1, 1);
    ASSERT_NE(spl, nullptr);
    ASSERT_NE(a->CalcVibrationLevel(response, plan.sources.first(), 1), nullptr);
    ASSERT_NE(a->CalcDominantPath(response, plan.target, 0.0, 1), nullptr);
    ASSERT_NE(a->CalcPowerContribution(response, plan.target, 0.0, 1), nullptr);
    for (const QString& entry : {QStringLiteral("add Input Energies"), QStringLiteral("add Input Powers"),
                                 QStringLiteral("add SPL [Cabin-]"), QStringLiteral("add Vibration Level [Dash Panel-F]"),
                                 QStringLiteral("add Dominant Paths [Cabin-]"), QStringLiteral("add Power Contribution [Cabin-]")})
        EXPECT_TRUE(window.calls.contains(entry)) << entry.toStdString() << "\n" << window.calls.join('\n').toStdString();
    EXPECT_TRUE(window.calls.contains(QStringLiteral("add %1").arg(response->GetName())));

    // No revision ran: the identified powers solved forward give the
    // measured energies of the sources in every band and row.
    const int bandCount = bands->GetFreqCount();
    // Counts the cells with positive energy; without it the comparison would also pass on
    // functions full of zeros.
    int cells = 0;
    for (const QString& source : plan.sources) {
        CZuRpmFunc* measured = RpmFunctionOf(a->FindInputEnergyFolder(), source);
        CZuRpmFunc* power = RpmFunctionOf(a->FindInputPowerFolder(), source);
        ASSERT_TRUE(measured && power) << source.toStdString();
        ASSERT_EQ(measured->GetRpmCount(), response->GetRpmCount());
        ASSERT_EQ(measured->GetRpmCount(), 101);
        // The folders are searched by plain subsystem name, the result data by model name: "Dash
        // Panel" becomes "Dash Panel-F".
        const QString modelName = source + QStringLiteral("-F");
        for (int r = 0; r < measured->GetRpmCount(); ++r) {
            for (int b = 0; b < bandCount; ++b) {
                const double e = measured->GetValue(r, b);
                const double forward = response->GetResultData(r)->GetSubsystemEnergy(modelName, b, FALSE);
                // The tolerance is relative, so a cell with zero measured energy must come back as
                // exactly zero.
                EXPECT_NEAR(forward, e, 1e-9 * std::abs(e)) << source.toStdString() << " row " << r << " band " << b;
                cells += e > 0.0 ? 1 : 0;
            }
        }
    }
    // One band of one source can fill at most 101 cells, one per row, so a larger count shows
    // energy in more than that.
    EXPECT_GT(cells, 101) << "the run-up measures energy in the model's bands";

    // Saved and opened again, the numbers are the same.
    const QString path = run->m_doc.GetPathName();
    ASSERT_TRUE(run->m_doc.OnSaveDocument(path));
    CVARNODoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(path));
    // The reopened document holds new objects, so the analysis is found again by its name; the
    // cast leaves b null if that project is of another kind.
    CAnalysisProject* b = nullptr;
    for (int i = 0; i < reopened.GetProject()->GetProjectCount(); ++i)
        if (reopened.GetProject()->GetProjectAt(i)->GetName() == a->GetName())
            b = dynamic_cast<CAnalysisProject*>(reopened.GetProject()->GetProjectAt(i));
    ASSERT_NE(b, nullptr);
    for (const QString& source : plan.sources) {
        CZuRpmFunc* before = RpmFunctionOf(a->FindInputPowerFolder(), source);
        CZuRpmFunc* after = RpmFunctionOf(b->FindInputPowerFolder(), source);
        ASSERT_NE(after, nullptr);
        ASSERT_EQ(after->GetRpmCount(), before->GetRpmCount());
        // Compared without tolerance: saving and loading must keep each power value exactly,
        // unlike the forward solution above, which may round.
        for (int r = 0; r < before->GetRpmCount(); ++r)
            for (int k = 0; k < bandCount; ++k)
                EXPECT_EQ(after->GetValue(r, k), before->GetValue(r, k));
    }
    // The response is looked up, not calculated again. The sound pressure level made from it can
    // only match if the stored response came back whole.
    auto* again = dynamic_cast<CZuRpmResultData*>(b->FindEnergyResponse(Table(plan.sources)));
    ASSERT_NE(again, nullptr);
    CZuRpmFunc* splAfter = b->CalcSPL(again, plan.target, 0, 0);
    ASSERT_NE(splAfter, nullptr);
    for (int r = 0; r < spl->GetRpmCount(); ++r)
        for (int k = 0; k < bandCount; ++k)
            EXPECT_EQ(splAfter->GetValue(r, k), spl->GetValue(r, k));
    // Closed last, since b, again and the functions taken from them belong to this document.
    reopened.OnCloseDocument();
}

TEST_F(AnalysisChain, OrderTrackingAnalysisIdentifiesAndSolves)
{
    CAnalysisProject* a = run->m_doc.CreateOrderAnalysisProject(run->daq, &rpm, demo::DemoOrders(),
                                                               CAnalysisProject::kDefaultOrderBandWidth);
    ASSERT_NE(a, nullptr);
    // The analysis gets a copy of its own, as the fixture keeps bands. The band index map is built
    // after the manager is set and before identification.
    a->SetOctaveManager(new COctaveManagerEx(*bands));
    ASSERT_TRUE(a->BuildBandIndexMap());
    window.calls.clear();
    ASSERT_TRUE(a->CalcInputIdentification(Table(plan.sources), 1, 0));
    // Order 2 of the dash panel at 3000 RPM (100 Hz) was measured.
    auto* energy = dynamic_cast<CMultiVectorFunction*>(a->FindInputEnergyFolder()->FindBySubsystem(plan.sources.first()));
    ASSERT_NE(energy, nullptr);
    // 3000 RPM is 50 revolutions per second, so order 2 lies at 2 * 50 = 100 Hz. The index is
    // checked before it serves as a row.
    const int row = energy->GetDataIndex(3000.0);
    ASSERT_GE(row, 0);
    EXPECT_GT(energy->DataValue(row, 0), 0.0);
    ASSERT_NE(a->FindInputPowerFolder(), nullptr);
    // The cast is part of the test: an order analysis has to deliver order-tracking result data,
    // not the RPM kind of the test above.
    auto* response = dynamic_cast<CZuOTResultData*>(a->CalcEnergyResponse(Table(plan.sources), 1, 1));
    ASSERT_NE(response, nullptr);
    EXPECT_NE(a->CalcSPLOT(response, plan.target, 1, 1), nullptr);
    EXPECT_NE(a->CalcPowerContributionOT(response, plan.target, 1), nullptr);
    EXPECT_TRUE(window.calls.contains(QStringLiteral("add Input Powers"))) << window.calls.join('\n').toStdString();
}
