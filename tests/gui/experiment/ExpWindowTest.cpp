// The experiment window: the tree's delete and command rules, the frame's
// panes, display modes, RPM choice and system menu, over a measured
// experiment project of two repeats.
#include "core/acquisition/AcqTestSupport.h"
#include "core/acquisition/MultiTLXInterface.h"
#include "core/acquisition/TLXDAQInterface.h"
#include "core/elements/MTreeCtrl.h"
#include "core/measurement/ExpData.h"
#include "core/project/SyntheticRunUp.h"
#include "gui/experiment/ExpFrame.h"
#include "gui/experiment/ExpTreeView.h"
#include "platform/Format.h"
#include "platform/Resources.h"

#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QSplitter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using acq_test::SimFixture;

// A window on the measured project of one experiment (Floor Panel 1 on
// Cab (air)) with two repeats under the pulse signal and both excitations.
class ExpWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(multi.AddUnit(), 1);
        auto doc = std::make_unique<CExpDoc>();
        doc->SetRunState(1);
        doc->SetInterface(&multi);
        doc->SetProject(e.project.release());
        doc->GetProject()->SetDocument(doc.get());
        CExpFrame::SetFlagFolder(flags.path());
        frame = std::make_unique<CExpFrame>(std::move(doc), 1000, 500);
        frame->GetDocument()->SendInitialUpdate();
        tree = frame->TreeView();
        project = frame->GetDocument()->GetProject();
    }
    void TearDown() override { CExpFrame::SetFlagFolder(QString()); }

    CMElement* Holder(const char* name) const
    {
        if (name)
            return project->FindExcitation(QString::fromUtf8(name));
        return project->FindRpmSignalData();
    }
    QStringList SetNames(CMElement* holder) const
    {
        QStringList names;
        for (int i = 0; holder && i < holder->GetChildCount(); ++i)
            names << holder->GetChild(i)->GetName();
        return names;
    }

    SimFixture sim;
    QTemporaryDir dir;
    QTemporaryDir flags;
    synthetic::Experiment e{dir.path(), [] {
                                synthetic::Spec s = synthetic::MakeSpec(1, 2, 1);
                                s.repeats = 2;
                                return s;
                            }()};
    CMultiTLXInterface multi;
    std::unique_ptr<CExpFrame> frame;
    CExpTreeView* tree = nullptr;
    CExpProject* project = nullptr;
};

TEST_F(ExpWindow, TreeTakesAQuarterAndTheChartsShareTheRest)
{
    EXPECT_EQ(frame->width(), 600);
    EXPECT_EQ(frame->height(), 400);
    ASSERT_EQ(frame->OuterSplitter()->count(), 2);
    EXPECT_EQ(frame->OuterSplitter()->widget(0), tree);
    EXPECT_EQ(frame->InnerSplitter()->widget(0), frame->DiagView());
    EXPECT_EQ(frame->InnerSplitter()->widget(1), frame->DataView());
    // The project is the root and the current element.
    EXPECT_EQ(tree->GetCurrentElement(), project);
    EXPECT_EQ(tree->Model()->rowCount(), 1);
    EXPECT_EQ(CMTreeCtrl::ElementOf(tree->Model()->index(0, 0)), project);
}

TEST_F(ExpWindow, DeletingARepeatTakesItFromEveryHolder)
{
    tree->SetCurrentElement(Holder("Cab (air)")->GetChild(1));
    ASSERT_TRUE(tree->IsCommandEnabled(ExpTreeCmd::Delete));
    ASSERT_TRUE(tree->ExecuteCommand(ExpTreeCmd::Delete));
    const QStringList first = {FormatResString(MeasurementIds::DataSetName, {1})};
    EXPECT_EQ(SetNames(Holder(nullptr)), first);
    EXPECT_EQ(SetNames(Holder("Cab (air)")), first);
    EXPECT_EQ(SetNames(Holder("Floor Panel 1")), first);
    EXPECT_EQ(tree->GetCurrentElement(), project);
}

TEST_F(ExpWindow, NoToADeleteKeepsTheTree)
{
    sim.env().ui().QueueAnswer(IDNO);
    tree->SetCurrentElement(Holder(nullptr)->GetChild(0));
    tree->OnDelete();
    EXPECT_EQ(SetNames(Holder(nullptr)).size(), 2);
    EXPECT_EQ(SetNames(Holder("Floor Panel 1")).size(), 2);
}

TEST_F(ExpWindow, DeletingAtProjectLevelKeepsTheHolders)
{
    tree->SetCurrentElement(project);
    ASSERT_TRUE(tree->IsCommandEnabled(ExpTreeCmd::Delete));
    tree->OnDelete();
    EXPECT_EQ(sim.env().ui().Messages().back(), FormatResString(ExpTreeIds::DeleteAllQuestion, {project->GetName()}));
    ASSERT_EQ(project->GetChildCount(), 3);
    for (const char* h : {static_cast<const char*>(nullptr), "Cab (air)", "Floor Panel 1"}) {
        ASSERT_NE(Holder(h), nullptr);
        EXPECT_EQ(Holder(h)->GetChildCount(), 0);
    }
    // Nothing measured is left: the delete of the project is disabled.
    EXPECT_FALSE(tree->IsCommandEnabled(ExpTreeCmd::Delete));
}

TEST_F(ExpWindow, StartNeedsEveryUnitOpenAndTheLastRunFinished)
{
    EXPECT_TRUE(tree->IsCommandEnabled(ExpTreeCmd::StartRun));
    EXPECT_TRUE(tree->IsCommandEnabled(ExpTreeCmd::GainSetting));
    multi.GetUnit(0)->SetUsable(0);
    EXPECT_FALSE(tree->IsCommandEnabled(ExpTreeCmd::StartRun));
    EXPECT_FALSE(tree->IsCommandEnabled(ExpTreeCmd::GainSetting));
    multi.GetUnit(0)->SetUsable(1);
    multi.GetUnit(0)->SetFinished(0);
    EXPECT_FALSE(tree->IsCommandEnabled(ExpTreeCmd::StartRun));
    EXPECT_FALSE(tree->IsCommandEnabled(ExpTreeCmd::Connect));
    multi.GetUnit(0)->SetFinished(1);
    EXPECT_TRUE(tree->IsCommandEnabled(ExpTreeCmd::Connect));
}

TEST_F(ExpWindow, RealTimeMonitorIsNeverEnabled)
{
    for (CMElement* current : {static_cast<CMElement*>(project), Holder(nullptr)->GetChild(0)}) {
        tree->SetCurrentElement(current);
        EXPECT_FALSE(tree->IsCommandEnabled(ExpTreeCmd::RealTimeMonitor));
        EXPECT_FALSE(frame->UpdateCommand(ExpTreeCmd::RealTimeMonitor).m_enabled);
        EXPECT_FALSE(frame->ExecuteCommand(ExpTreeCmd::RealTimeMonitor));
    }
}

TEST_F(ExpWindow, DisplayModesCheckTheCurrentModeAndFollowTheCurrentData)
{
    struct Case {
        UINT command;
        int (CExpFrame::*mode)() const;
        int value;
        int need; // 0 always, 1 data under an excitation, 2 pulse data
    };
    const Case cases[] = {
        {ExpFrameCmd::DiagMaxVoltage, &CExpFrame::GetDiagDisplay, 1, 0},
        {ExpFrameCmd::DiagMaxValue, &CExpFrame::GetDiagDisplay, 2, 0},
        {ExpFrameCmd::DiagIntegrated, &CExpFrame::GetDiagDisplay, 3, 0},
        {ExpFrameCmd::ChannelTime, &CExpFrame::GetChannelDisplay, 1, 1},
        {ExpFrameCmd::ChannelSpectrum, &CExpFrame::GetChannelDisplay, 2, 1},
        {ExpFrameCmd::PulseSignal, &CExpFrame::GetPulseDisplay, 3, 2},
        {ExpFrameCmd::PulseRecordedRpm, &CExpFrame::GetPulseDisplay, 4, 2},
        {ExpFrameCmd::PulseDetectedRpm, &CExpFrame::GetPulseDisplay, 5, 2},
    };
    EXPECT_EQ(frame->GetChannelDisplay(), 1);
    EXPECT_EQ(frame->GetPulseDisplay(), 3);
    EXPECT_EQ(frame->GetDiagDisplay(), 1);
    CMElement* channelDatum = Holder("Floor Panel 1")->GetChild(0)->GetChild(0);
    CMElement* pulseDatum = Holder(nullptr)->GetChild(0)->GetChild(0);
    for (const Case& c : cases) {
        CMElement* fitting = c.need == 1 ? channelDatum : pulseDatum;
        CMElement* other = c.need == 1 ? pulseDatum : channelDatum;
        tree->SetCurrentElement(c.need == 0 ? project : other);
        EXPECT_EQ(frame->UpdateCommand(c.command).m_enabled, c.need == 0) << c.command;
        tree->SetCurrentElement(fitting);
        ASSERT_TRUE(frame->ExecuteCommand(c.command)) << c.command;
        EXPECT_EQ((frame.get()->*c.mode)(), c.value) << c.command;
        EXPECT_EQ(frame->UpdateCommand(c.command).m_check, 1) << c.command;
    }
    // The RPM choice serves the spectrum of channel data only.
    tree->SetCurrentElement(pulseDatum);
    frame->ExecuteCommand(ExpFrameCmd::DiagMaxValue);
    EXPECT_FALSE(frame->RpmCombo()->isEnabled());
    EXPECT_EQ(frame->GetChannelDisplay(), 2);
}

TEST_F(ExpWindow, RpmChoiceListsTheValuesAsRpmTexts)
{
    frame->SetRpmList({1000.0, 1500.0, 2250.5});
    ASSERT_EQ(frame->RpmCombo()->count(), 3);
    EXPECT_EQ(frame->RpmCombo()->itemText(0), "1000 RPM");
    EXPECT_EQ(frame->RpmCombo()->itemText(2), "2250.5 RPM");
    EXPECT_EQ(frame->RpmCombo()->itemData(2).toInt(), 2);
    EXPECT_EQ(frame->RpmCombo()->currentIndex(), 0);
    frame->SetRpmList({});
    EXPECT_EQ(frame->RpmCombo()->count(), 0);
}

TEST_F(ExpWindow, HiddenSystemMenuOnlyWithTheFlagFile)
{
    EXPECT_FALSE(frame->HasHiddenMenu());
    QMdiSubWindow plain;
    EXPECT_EQ(frame->systemMenu()->actions().size(), plain.systemMenu()->actions().size());

    QFile flag(QDir(flags.path()).filePath(QString::fromLatin1(ExpFrameIds::kHiddenMenuFlag)));
    ASSERT_TRUE(flag.open(QIODevice::WriteOnly));
    flag.close();
    auto doc = std::make_unique<CExpDoc>();
    CExpFrame flagged(std::move(doc), 1000, 500);
    ASSERT_TRUE(flagged.HasHiddenMenu());
    const QList<QAction*> actions = flagged.systemMenu()->actions();
    ASSERT_EQ(actions.size(), plain.systemMenu()->actions().size() + 4);
    const int n = static_cast<int>(actions.size());
    EXPECT_TRUE(actions[n - 4]->isSeparator());
    EXPECT_EQ(actions[n - 3]->text(), "&Real Time Monitor");
    EXPECT_FALSE(actions[n - 3]->isEnabled());
    EXPECT_EQ(actions[n - 2]->text(), "&Dump Data ...");
    EXPECT_EQ(actions[n - 1]->text(), "&Dump Data (with Parameter)...");
}

} // namespace
