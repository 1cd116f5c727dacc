// Making analysis projects through the project document, saving and
// reopening them, and the analysis band set the result tables look up.
#include "core/analysis/AnalysisFixtures.h"
#include "core/analysis/AnalysisFolders.h"
#include "core/analysis/AnalysisProject.h"
#include "core/analysis/HSEAResultData.h"
#include "core/analysis/ZuOTResultData.h"
#include "core/analysis/ZuRpmResultData.h"
#include "core/bands/OctaveManager.h"
#include "core/measurement/DaqProject.h"
#include "core/project/VARNODoc.h"
#include "core/results/ZuOTFunc.h"
#include "platform/ScopedHook.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <memory>

using analysis_test::RecordingWindow;
using testing_support::TestEnvironment;

namespace {

// Tests how analysis projects are made through a document, what they store, and how result tables
// reach their band set. Before each test the fixture puts a model project at index 0 and a DAQ
// project at index 1, so the first analysis made lands at index 2. A recording window is hooked in
// as the project window, which lets the tests check exactly which tabs a call opened.
class AnalysisCreation : public ::testing::Test {
protected:
    void SetUp() override
    {
        model = new CModelProject(QStringLiteral("Model"));
        doc.GetProject()->AddProject(model);
        // Type 0 bands from 100 to 160 Hz are the one-third-octave bands 100, 125 and 160, indices
        // 0 to 2. The band maps expected in the tests point into these three.
        const QString xml = analysis_test::WriteModelFiles(env.tempPath(), "  <Bands type=\"0\" start=\"100\" end=\"160\"/>",
                                                           "    <Shell name=\"Panel\" type=\"FP\"/>\n",
                                                           "<Shell>\tPanel\t-\t1\t-\t4\t5\n");
        ASSERT_NE(model->CreateASEAModelData(xml), nullptr);
        daq = doc.GetProject()->AddDaqProject();
        // This reaches one band above the model's top band of 160 Hz, which gives the default band
        // map its fourth entry.
        daq->GetDAQConfig()->SetMaxFrequency(200.0f);
        // Clears the traces of the setup, so that a set flag or a recorded call comes from the
        // test's own actions.
        doc.SetModifiedFlag(FALSE);
        window.calls.clear();
    }
    TestEnvironment env;
    RecordingWindow window;
    // Declared after the window and before the document, so on teardown the document is destroyed
    // while the hook and the window still exist.
    CScopedHook scoped = InstallHook(SetProjectWindow, &window);
    CVARNODoc doc;
    CModelProject* model = nullptr;
    CDaqProject* daq = nullptr;
    // Whichever document a test made the open one, none is after it.
    CScopedHook m_openDocument = InstallHook(SetOpenProjectDocument, nullptr);
};

TEST_F(AnalysisCreation, AnRpmAnalysisWithItsOwnBandSet)
{
    CRPMOptions rpm;
    rpm.SetStartRpm(1500.0f);
    rpm.SetEndRpm(2500.0f);
    const COctaveManagerEx bands(0, 125.0, 160.0);
    CAnalysisProject* p = doc.CreateRpmAnalysisProject(daq, &rpm, &bands);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetName(), QStringLiteral("Analysis2"));
    EXPECT_EQ(p->GetID(), 2);
    EXPECT_EQ(doc.GetProject()->GetProjectAt(2), p);
    EXPECT_EQ(p->GetRoot(), doc.GetProject());
    // Comparing the whole list also proves that no second tab and no other window call occurred.
    EXPECT_EQ(window.calls, QStringList{"tab Analysis2"});
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(p->GetProjectType(), 0);
    EXPECT_EQ(p->GetDAQProjectID(), daq->GetID());
    EXPECT_TRUE(p->GetRPMOptions() == rpm);
    ASSERT_NE(p->PeekOctaveManager(), nullptr);
    // A different address with equal content: the analysis holds its own copy, so the caller's
    // local band set may go away.
    EXPECT_NE(p->PeekOctaveManager(), &bands);
    EXPECT_TRUE(*p->PeekOctaveManager() == bands);
    // 125 and 160 Hz are entries 1 and 2 of the model's bands; 100 Hz is not in the given set.
    EXPECT_EQ(p->PeekBandIndexMap(), std::vector<int>({1, 2}));
}

TEST_F(AnalysisCreation, WithoutBandSetTheDAQProjectsBandsServe)
{
    CAnalysisProject* p = doc.CreateRpmAnalysisProject(daq, nullptr, nullptr);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->PeekOctaveManager(), nullptr); // made when the map was built
    EXPECT_TRUE(*p->PeekOctaveManager() == *daq->GetOctaveManagerEx());
    // The DAQ project's range runs past the model's, so the last entry repeats index 2, the
    // model's highest band.
    EXPECT_EQ(p->PeekBandIndexMap(), std::vector<int>({0, 1, 2, 2}));

    // Without a DAQ project there is nothing to map.
    CAnalysisProject* none = doc.CreateRpmAnalysisProject(nullptr, nullptr, nullptr);
    EXPECT_EQ(none->GetName(), QStringLiteral("Analysis3"));
    EXPECT_EQ(none->GetDAQProjectID(), -1);
    EXPECT_EQ(none->GetOctaveManager(), nullptr);
    EXPECT_TRUE(none->PeekBandIndexMap().empty());
}

TEST_F(AnalysisCreation, AnOrderTrackingAnalysisNeedsItsDAQProject)
{
    CRPMOptions rpm;
    EXPECT_EQ(doc.CreateOrderAnalysisProject(nullptr, &rpm, {2.0}, 25.0f), nullptr);
    // A refused call must leave the project list as it was, with just the model and DAQ projects.
    EXPECT_EQ(doc.GetProject()->GetProjectCount(), 2);
    EXPECT_TRUE(window.calls.isEmpty());

    // The name is still Analysis2, so the refused call used up no number.
    CAnalysisProject* p = doc.CreateOrderAnalysisProject(daq, &rpm, {2.0, 4.5}, 25.0f);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(window.calls, QStringList{"tab Analysis2"});
    EXPECT_EQ(p->GetProjectType(), 1);
    EXPECT_EQ(p->GetDAQProjectID(), daq->GetID());
    EXPECT_TRUE(p->GetOrders() == COrderList({2.0, 4.5}));
    EXPECT_EQ(p->GetOrderBandWidth(), 25.0f);
    EXPECT_EQ(p->PeekBandIndexMap(), std::vector<int>({0, 1, 2, 2}));
}

TEST_F(AnalysisCreation, SavedAndReopenedWithTheFullRecordAndTheResults)
{
    CRPMOptions rpm;
    // List mode with a listed speed makes the later comparison cover the RPM list as well as the
    // plain option values.
    rpm.SetMode(CRPMOptions::kListMode);
    rpm.GetRpmList().Add(1234.0f);
    CAnalysisProject* p = doc.CreateOrderAnalysisProject(daq, &rpm, {2.0, 4.5}, 12.5f);
    CCalcIEOptions ie;
    ie.SetMovingAverageWidth(100.0f);
    p->SetIEOptions(ie);
    // Created before the result is added, so the folder is child 0 and the result child 1 after
    // reopening.
    p->CreateInputPowerFolder();
    auto* result = new CZuRpmResultData(nullptr, QString(), p, 90, 0, 100.0, 160.0);
    p->AddChild(result);
    const QString path = env.tempPath() + QStringLiteral("/Car/Car.vrn");
    ASSERT_TRUE(doc.DoSave(path, TRUE));

    CVARNODoc opened;
    ASSERT_TRUE(opened.OnOpenDocument(path));
    auto* back = dynamic_cast<CAnalysisProject*>(opened.GetProject()->GetProjectAt(2));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetName(), p->GetName());
    EXPECT_EQ(back->GetProjectType(), 1);
    EXPECT_EQ(back->GetDAQProjectID(), daq->GetID());
    EXPECT_TRUE(back->GetRPMOptions() == rpm);
    // Exact float comparison works here because 100, 12.5 and the orders 2 and 4.5 have exact
    // binary forms.
    EXPECT_EQ(back->GetIEOptions().GetMovingAverageWidth(), 100.0f);
    EXPECT_TRUE(back->GetOrders() == p->GetOrders());
    EXPECT_EQ(back->GetOrderBandWidth(), 12.5f);
    EXPECT_EQ(back->PeekBandIndexMap(), p->PeekBandIndexMap());
    ASSERT_NE(back->PeekOctaveManager(), nullptr);
    EXPECT_TRUE(*back->PeekOctaveManager() == *p->PeekOctaveManager());
    EXPECT_NE(back->FindInputPowerFolder(), nullptr);
    ASSERT_EQ(back->GetChildCount(), 2);
    EXPECT_NE(dynamic_cast<CZuRpmResultData*>(back->GetChild(1)), nullptr);
    // The DAQ project must be the reopened document's own object, not the one in the first
    // document, which is still alive.
    EXPECT_EQ(back->GetDAQProject(), opened.GetProject()->GetProjectAt(1));
}

TEST_F(AnalysisCreation, ResultTablesFindTheBandSetOfTheirAnalysis)
{
    const COctaveManagerEx bands(0, 125.0, 160.0);
    CAnalysisProject* p = doc.CreateRpmAnalysisProject(daq, nullptr, &bands);
    auto* result = new CZuOTResultData(nullptr, QString(), p, 95, 0, 100.0, 160.0);
    p->AddChild(result);
    CZuOTFunc* table = result->CreateSplFunc(QStringLiteral("Panel"));
    result->AddChild(table);

    ASSERT_NE(p->PeekOctaveManager(), nullptr);
    // Compares pointers: the table gives the analysis's own set, reached through the result that
    // owns the table, not an equal copy.
    EXPECT_EQ(table->GetBandSet(), p->PeekOctaveManager());

    // Taken out of the analysis, the table has no band set.
    result->DeleteChild(table, FALSE);
    // With FALSE the child is detached but not destroyed, so the test takes over ownership and
    // frees it here.
    std::unique_ptr<CZuOTFunc> loose(table);
    loose->SetOwner(nullptr);
    EXPECT_EQ(loose->GetBandSet(), nullptr);
}

} // namespace
