// A recording of the demo project on the simulated unit, checked for
// overload and for the sensors' measuring limits: at the gains a unit that
// has just powered up gives a new measurement every channel is within its
// full scale; a channel whose gain is too high clips at its full scale and
// is marked overloaded.
#include "CommandTestSupport.h"

#include "core/acquisition/AcqTestSupport.h"
#include "core/acquisition/MultiTLXInterface.h"
#include "core/experiment/ExpDoc.h"
#include "core/measurement/DaqDataCheck.h"
#include "core/measurement/DaqExpGroups.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqProject.h"
#include "core/measurement/ExpData.h"
#include "core/measurement/ExpProject.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "gui/acquisition/FormProgress.h"
#include "gui/app/CommandIds.h"
#include "gui/app/MainFrame.h"
#include "gui/experiment/ExpFrame.h"
#include "gui/measurement/DataCheckDialogs.h"
#include "support/GridText.h"
#include "support/TestSupport.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace app_testing;
using acq_test::PumpUntil;

namespace {

// A demo of these tests' own, made once: its data folder holds no
// measurement that other tests of the program left in the shared demo's.
QString CleanDemoFile()
{
    static QTemporaryDir folder;
    static QString path;
    if (path.isEmpty() && folder.isValid())
        path = MakeQuietDemo(folder.path());
    return path;
}

// Every datum of an excitation's last data set.
std::vector<CExpData*> DataOf(CExpProject* p, const QString& excitation)
{
    std::vector<CExpData*> data;
    CMElement* e = p ? p->FindExcitation(excitation) : nullptr;
    CMElement* set = e && e->GetChildCount() > 0 ? e->GetChild(e->GetChildCount() - 1) : nullptr;
    for (int i = 0; set && i < set->GetChildCount(); ++i)
        if (auto* d = dynamic_cast<CExpData*>(set->GetChild(i)))
            data.push_back(d);
    return data;
}

// The demo opened, a new measurement of its first group on the simulated
// unit recorded with the demo's settings, and the data check that the end
// of the run opens. beforeStart runs on the new measurement's project before
// the run starts.
class RecordingRange : public ::testing::Test {
protected:
    void Record(const std::function<void(CExpProject&)>& beforeStart)
    {
        ASSERT_TRUE(app.InitInstance(QStringList()));
        app.GetMainFrame()->MdiArea()->setViewMode(QMdiArea::SubWindowView);
        const QString demo = CleanDemoFile();
        ASSERT_FALSE(demo.isEmpty());
        ASSERT_NE(app.OpenDocumentFile(demo), nullptr);
        // A copy of its own: the measurement's data go into the copy's folder.
        sim.env().ui().QueueFiles({sim.env().tempPath() + QStringLiteral("/Range/Demo.vrn")});
        ASSERT_TRUE(app.ExecuteCommand(Cmd::ProjectSaveAs));
        CVARNODoc* doc = app.GetProjectDocument();
        ASSERT_NE(doc, nullptr);
        CDaqProject* daq = doc->GetProject()->GetDaqProject(0);
        ASSERT_NE(daq, nullptr);
        auto* group = FirstOf<CVARNOExp>(daq);
        ASSERT_NE(group, nullptr);
        source = group->GetFirstSubsystemName();
        target = group->GetSecondSubsystemName();
        ASSERT_EQ(CDAQ::GetMultiInterface()->AddUnit(), 1);

        const CScopedHook yes =
            InstallHook(SetDialogRunner, [](QDialog&) { return static_cast<int>(QDialog::Accepted); });
        CExpFrame* frame = OpenNewMeasurement(app, daq);
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(frame->GetDocument()->GetProject(), nullptr);
        beforeStart(*frame->GetDocument()->GetProject());
        app.ExecuteCommand(Cmd::FwdTree1098);
        ASSERT_TRUE(PumpUntil([] { return CFormProgress::GetInstance() != nullptr; }));
        CFormProgress* form = CFormProgress::GetInstance();
        ASSERT_TRUE(PumpUntil([form] { return form->StartButton()->isEnabled(); }));
        form->StartButton()->click();
        ASSERT_TRUE(PumpUntil([] { return CDlgDaqDataCheck::GetInstance() != nullptr; }, 120000));
        CDAQ::GetMultiInterface()->AbortWorkers();
        measured = frame->GetDocument()->GetProject();
        ASSERT_NE(measured, nullptr);
        ASSERT_EQ(CDlgDaqDataCheck::GetInstance()->GetElement(), measured);
        ASSERT_EQ(DataOf(measured, source).size(), 4u);
        ASSERT_EQ(DataOf(measured, target).size(), 2u);
    }
    void TearDown() override
    {
        CloseWithoutSaving(app);
        CDAQ::Release();
    }

    acq_test::SimFixture sim{{16}, true};
    CScopedHook services = NoStartupServices();
    CVARNOApp app;
    CExpProject* measured = nullptr;
    QString source;
    QString target;
};

TEST_F(RecordingRange, ADefaultRecordingIsWithinFullScaleAndPassesTheDataCheck)
{
    Record([](CExpProject&) {});
    // Every channel at the power-up gain 0.1: full scale 10 V (10000 mV).
    // The source's accelerometers peak above 1 V, which would overload
    // gain 1 and 10, and below the full scale; the microphones stay far below.
    for (CExpData* d : DataOf(measured, source)) {
        CHANNELINFO c;
        d->GetChannelInfo(c);
        EXPECT_FLOAT_EQ(c.fInputRange, 0.1f) << d->GetName().toStdString();
        EXPECT_GT(d->GetPeakVoltage(), 1000.0f) << d->GetName().toStdString();
        EXPECT_LT(d->GetPeakVoltage(), 10000.0f) << d->GetName().toStdString();
    }
    for (CExpData* d : DataOf(measured, target)) {
        CHANNELINFO c;
        d->GetChannelInfo(c);
        EXPECT_FLOAT_EQ(c.fInputRange, 0.1f) << d->GetName().toStdString();
        EXPECT_LT(d->GetPeakVoltage(), 10000.0f) << d->GetName().toStdString();
    }
    CDlgDaqDataCheck* check = CDlgDaqDataCheck::GetInstance();
    ASSERT_NE(check->GetCheck(), nullptr);
    EXPECT_EQ(check->GetCheck()->GetOverLoadErrors()->GetDataList().GetSize(), 0);
    EXPECT_EQ(check->GetCheck()->GetInputRangeErrors()->GetDataList().GetSize(), 0);
    EXPECT_EQ(testing_support::GridRows(check->Grid()), QStringList());
}

TEST_F(RecordingRange, ASourceAtGainTenClipsAtATenthOfAVoltAndIsMarkedOverloaded)
{
    // The source's accelerometers (channels 0 to 3, 10 mV per m/s2) at gain
    // 10, as the gain setting stores it: full scale 0.1 V, far below their peaks.
    Record([](CExpProject& p) {
        for (int ch = 0; ch < 4; ++ch)
            p.SetChannelValue(ch, 10.0f);
    });
    for (CExpData* d : DataOf(measured, source)) {
        CHANNELINFO c;
        d->GetChannelInfo(c);
        EXPECT_FLOAT_EQ(c.fInputRange, 10.0f) << d->GetName().toStdString();
        // Clipped on both sides at 0.1 V: 100 mV / 10 mV per unit = 10 m/s2.
        const auto [lo, hi] = std::minmax_element(d->Samples().begin(), d->Samples().end());
        EXPECT_FLOAT_EQ(*hi, 10.0f) << d->GetName().toStdString();
        EXPECT_FLOAT_EQ(*lo, -10.0f) << d->GetName().toStdString();
        EXPECT_FLOAT_EQ(d->GetPeakVoltage(), 100.0f) << d->GetName().toStdString();
        EXPECT_TRUE(CDaqDataCheck::IsOverLoaded(*d)) << d->GetName().toStdString();
    }
    CDlgDaqDataCheck* check = CDlgDaqDataCheck::GetInstance();
    ASSERT_NE(check->GetCheck(), nullptr);
    EXPECT_EQ(check->GetCheck()->GetOverLoadErrors()->GetDataList().GetSize(), 4);
    EXPECT_EQ(check->GetCheck()->GetInputRangeErrors()->GetDataList().GetSize(), 0);
    // One row, the source's repeat, overloaded only.
    ASSERT_EQ(check->Grid()->rowCount(), 1);
    EXPECT_EQ(check->Grid()->item(0, 0)->text(), source);
    EXPECT_EQ(check->Grid()->item(0, 2)->text(), QStringLiteral("X"));
    EXPECT_TRUE(check->Grid()->item(0, 3) == nullptr || check->Grid()->item(0, 3)->text().isEmpty());
}

} // namespace
