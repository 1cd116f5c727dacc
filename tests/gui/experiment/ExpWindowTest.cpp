// The experiment window: the tree's delete and command rules, the frame's
// panes, display modes, RPM choice and system menu, over a measured
// experiment project of two repeats.
#include "core/acquisition/AcqTestSupport.h"
#include "core/acquisition/MultiTLXInterface.h"
#include "core/acquisition/TLXDAQInterface.h"
#include "core/elements/MTreeCtrl.h"
#include "core/elements/ZuStdData.h"
#include "core/elements/StdioFile.h"
#include "core/measurement/CalcProject.h"
#include "core/measurement/ExpData.h"
#include "core/project/SyntheticRunUp.h"
#include "core/experiment/ExpOptions.h"
#include "core/measurement/DaqDataCheck.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqFile.h"
#include "core/measurement/DaqProject.h"
#include "core/projectbase/ProjectIds.h"
#include "gui/acquisition/AcqLiveWindows.h"
#include "gui/acquisition/AcqWindows.h"
#include "gui/experiment/DaqOptionsSheet.h"
#include "gui/experiment/DlgExpProperty.h"
#include "gui/experiment/ExpFrame.h"
#include "gui/experiment/ExpPanes.h"
#include "gui/experiment/ExpTemplate.h"
#include "gui/experiment/ExpTreeView.h"
#include "gui/experiment/ExpViews.h"
#include "gui/ui/ToolBarEx.h"
#include "gui/measurement/CalcOptionPages.h"
#include "gui/measurement/DataCheckDialogs.h"
#include "gui/planning/DlgSensorProperty.h"
#include "gui/ui/DialogRunner.h"
#include "gui/ui/PropertySheet.h"
#include "core/results/CalcOptions.h"
#include "platform/ScopedHook.h"
#include "support/TestSupport.h"
#include "platform/Format.h"
#include "platform/Resources.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <type_traits>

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
        flagFolder = InstallHook(CExpFrame::SetFlagFolder, flags.path());
        frame = std::make_unique<CExpFrame>(std::move(doc), 1000, 500);
        frame->GetDocument()->SendInitialUpdate();
        tree = frame->TreeView();
        project = frame->GetDocument()->GetProject();
    }
    void TearDown() override { flagFolder.Restore(); }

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
    CScopedHook flagFolder;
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

// The data sets of each holder, as the experiment's .daq file holds them.
std::map<QString, int> StoredDataSets(CDAQExperiment* experiment)
{
    CDAQIO reader(experiment);
    CoreStatus loadedTold;
    std::unique_ptr<CExpProject> loaded = reader.Load(loadedTold);
    std::map<QString, int> sets;
    if (!loaded)
        return sets;
    for (int i = 0; i < loaded->GetChildCount(); ++i)
        sets[loaded->GetChild(i)->GetName()] = loaded->GetChild(i)->GetChildCount();
    // The experiments belong to the DAQ project.
    loaded->GetChildList().Clear(FALSE);
    return sets;
}

// The window's save with what it takes, as the question of the windows'
// writes gives it when nobody else reads the files and none changed on disk
// (nothing is asked then); files is what the consent named.
CoreStatus SaveAgreed(CExpDoc& doc, const QString& projectFile, QStringList* files = nullptr)
{
    CoreStatus saved = CoreStatus::Failed();
    const SharedDataAnswer answer = AskToWriteSharedData(projectFile, projectFile, {doc.PendingWrite()},
                                                         SharedDataDoor::Save, [&](const CDataWriteConsent& consent) {
                                                             if (files)
                                                                 *files = consent.Files();
                                                             saved = doc.DoFileSave(consent);
                                                         });
    EXPECT_EQ(answer, SharedDataAnswer::Write);
    return saved;
}

// The bytes of a file; empty when it cannot be read.
QByteArray DaqFileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Deletes change the window and mark the document and the project
// modified; the experiment's file keeps what was last saved until the
// window's save question is answered: Cancel keeps the window, No closes it
// with the file untouched.
TEST_F(ExpWindow, DeletesWaitForTheSaveQuestionAndNoLeavesTheFile)
{
    CDAQExperiment* experiment = project->GetExperiment(0);
    ASSERT_NE(experiment, nullptr);
    CExpDoc* doc = frame->GetDocument();
    doc->SetTitle(QStringLiteral("Floor.daq"));
    ASSERT_TRUE(SaveAgreed(*doc, e.m_doc.GetPathName()).ok());
    const QString pulse = Holder(nullptr)->GetName();
    const std::map<QString, int> both = {{pulse, 2}, {"Cab (air)", 2}, {"Floor Panel 1", 2}};
    ASSERT_EQ(StoredDataSets(experiment), both);
    const QByteArray saved = DaqFileBytes(CDAQIO::GetDAQFilePath(experiment));
    ASSERT_FALSE(saved.isEmpty());
    e.m_doc.SetModifiedFlag(FALSE);

    // One repeat: gone from every holder of the window, not from the file.
    tree->SetCurrentElement(Holder("Cab (air)")->GetChild(1));
    ASSERT_TRUE(tree->ExecuteCommand(ExpTreeCmd::Delete));
    EXPECT_EQ(SetNames(Holder(nullptr)).size(), 1);
    EXPECT_EQ(StoredDataSets(experiment), both);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(e.m_doc.IsModified());

    // No at the delete's own question changes nothing.
    tree->SetCurrentElement(project);
    sim.env().ui().QueueAnswer(IDNO);
    ASSERT_TRUE(tree->ExecuteCommand(ExpTreeCmd::Delete));
    EXPECT_EQ(SetNames(Holder(nullptr)).size(), 1);
    // Yes: every data set goes from the window, the holders stay.
    tree->SetCurrentElement(project);
    ASSERT_TRUE(tree->ExecuteCommand(ExpTreeCmd::Delete));
    EXPECT_EQ(SetNames(Holder(nullptr)).size(), 0);
    EXPECT_EQ(StoredDataSets(experiment), both);

    // Closing asks; Cancel keeps the window and its changes.
    sim.env().ui().Clear();
    sim.env().ui().QueueAnswer(IDCANCEL);
    EXPECT_FALSE(frame->close());
    EXPECT_EQ(sim.env().ui().Messages(), std::vector<QString>{FormatResString(ProjectIds::AskToSave, {"Floor.daq"})});
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(SetNames(Holder(nullptr)).size(), 0);
    // No closes it and leaves the file as it was saved, byte for byte.
    sim.env().ui().Clear();
    sim.env().ui().QueueAnswer(IDNO);
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(sim.env().ui().Messages().size(), 1u);
    EXPECT_EQ(DaqFileBytes(CDAQIO::GetDAQFilePath(experiment)), saved);
}

// The consent the windows' writes take is made by its makers alone: no
// other code can make one of its own, nor copy, move or assign one it was
// handed (a callback cannot keep it past the answer).
static_assert(!std::is_default_constructible_v<CDataWriteConsent>);
static_assert(!std::is_constructible_v<CDataWriteConsent, QStringList, QStringList>);
static_assert(!std::is_constructible_v<CDataWriteConsent, QStringList, QStringList, QStringList>);
static_assert(!std::is_constructible_v<CDataWriteConsent, QStringList>);
static_assert(!std::is_copy_constructible_v<CDataWriteConsent>);
static_assert(!std::is_move_constructible_v<CDataWriteConsent>);
static_assert(!std::is_copy_assignable_v<CDataWriteConsent>);
static_assert(!std::is_move_assignable_v<CDataWriteConsent>);

// A consent writes only the files of the windows the question was asked
// for: one given for no window writes nothing, and the window stays
// modified.
TEST_F(ExpWindow, AConsentWritesOnlyTheFilesOfTheWindowsTheQuestionWasAskedFor)
{
    CDAQExperiment* experiment = project->GetExperiment(0);
    ASSERT_NE(experiment, nullptr);
    CExpDoc* doc = frame->GetDocument();
    const QString projectFile = e.m_doc.GetPathName();
    ASSERT_TRUE(SaveAgreed(*doc, projectFile).ok());
    const QString path = CDAQIO::GetDAQFilePath(experiment);
    const QByteArray saved = DaqFileBytes(path);
    ASSERT_FALSE(saved.isEmpty());
    tree->SetCurrentElement(Holder("Floor Panel 1")->GetChild(0));
    ASSERT_TRUE(tree->ExecuteCommand(ExpTreeCmd::Delete));
    ASSERT_TRUE(doc->IsModified());

    QStringList noneFiles{QStringLiteral("not called")};
    CoreStatus forNone = CoreStatus::Failed();
    ASSERT_EQ(AskToWriteSharedData(projectFile, projectFile, {}, SharedDataDoor::Save,
                                   [&](const CDataWriteConsent& consent) {
                                       noneFiles = consent.Files();
                                       forNone = doc->DoFileSave(consent);
                                   }),
              SharedDataAnswer::Write);
    EXPECT_TRUE(noneFiles.isEmpty());
    EXPECT_TRUE(forNone.ok());
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(DaqFileBytes(path), saved);

    QStringList thisFiles;
    EXPECT_TRUE(SaveAgreed(*doc, projectFile, &thisFiles).ok());
    EXPECT_EQ(thisFiles, QStringList{CDAQIO::GetDAQFileName(experiment)});
    EXPECT_FALSE(doc->IsModified());
    EXPECT_NE(DaqFileBytes(path), saved);
}

// A user who, while the first question is open, lets something happen
// (another program writes a file), then answers as queued.
class CWhileAskedUiSink : public CRecordingUiSink {
public:
    std::function<void()> whileOpen;
    int MessageBox(const QString& text, const QString& caption, UINT type) override
    {
        Happen();
        return CRecordingUiSink::MessageBox(text, caption, type);
    }
    int MessageBoxWithDetail(const QString& text, const QString& detail, const QString& caption, UINT type) override
    {
        Happen();
        return CRecordingUiSink::MessageBoxWithDetail(text, detail, caption, type);
    }

private:
    void Happen()
    {
        if (!whileOpen)
            return;
        const std::function<void()> once = std::move(whileOpen);
        whileOpen = {};
        once();
    }
};

// Another program writes the window's file while the window's save
// question is open: Yes leaves that file as the other program wrote it
// (nothing asked to write over it) and says so; the window keeps its
// changes and stays open, and its next save asks about the file.
TEST_F(ExpWindow, AFileWrittenElsewhereWhileTheSaveQuestionIsOpenIsLeftAndTold)
{
    CDAQExperiment* experiment = project->GetExperiment(0);
    ASSERT_NE(experiment, nullptr);
    CExpDoc* doc = frame->GetDocument();
    doc->SetTitle(QStringLiteral("Floor.daq"));
    ASSERT_TRUE(SaveAgreed(*doc, e.m_doc.GetPathName()).ok());
    const QString path = CDAQIO::GetDAQFilePath(experiment);
    const QString name = CDAQIO::GetDAQFileName(experiment);
    tree->SetCurrentElement(Holder("Floor Panel 1")->GetChild(0));
    ASSERT_TRUE(tree->ExecuteCommand(ExpTreeCmd::Delete));
    ASSERT_TRUE(doc->IsModified());

    const QByteArray theirs("another program's recording");
    CWhileAskedUiSink ui;
    ui.whileOpen = [&] {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(theirs), theirs.size());
    };
    ui.QueueAnswer(IDYES);
    const CScopedHook asked = InstallHook(SetUiSink, static_cast<IUiSink*>(&ui));
    EXPECT_FALSE(frame->close());
    EXPECT_EQ(ui.Messages(), (std::vector<QString>{FormatResString(ProjectIds::AskToSave, {"Floor.daq"}),
                                                   FormatResString(ExpDocIds::ChangedWhileAsked, {name})}));
    EXPECT_EQ(DaqFileBytes(path), theirs);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->PendingWrite().changedOnDisk, QStringList{name});
}

// Yes to the window's save question writes what the window shows.
TEST_F(ExpWindow, YesToTheSaveQuestionWritesTheDeletes)
{
    CDAQExperiment* experiment = project->GetExperiment(0);
    ASSERT_NE(experiment, nullptr);
    ASSERT_TRUE(SaveAgreed(*frame->GetDocument(), e.m_doc.GetPathName()).ok());
    tree->SetCurrentElement(Holder("Floor Panel 1")->GetChild(0));
    ASSERT_TRUE(tree->ExecuteCommand(ExpTreeCmd::Delete));
    const QString pulse = Holder(nullptr)->GetName();
    ASSERT_EQ(StoredDataSets(experiment)[pulse], 2);
    sim.env().ui().Clear();
    sim.env().ui().QueueAnswer(IDYES);
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(sim.env().ui().Messages().size(), 1u);
    const std::map<QString, int> one = {{pulse, 1}, {"Cab (air)", 1}, {"Floor Panel 1", 1}};
    EXPECT_EQ(StoredDataSets(experiment), one);
    EXPECT_FALSE(frame->GetDocument()->IsModified());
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

// An interface whose units open as the simulated unit does and whose
// start is refused.
class RefusingInterface : public CMultiTLXInterface {
public:
    int Start() override { return 0; }
};

// Start in a stored experiment's window that cannot start says why below
// the failure, in a warning box: no unit connected, or the unit's refusal.
TEST_F(ExpWindow, AStartThatFailsSaysWhy)
{
    CMultiTLXInterface none;
    // The simulated unit goes over to the refusing interface.
    multi.RemoveUnit(0);
    RefusingInterface refusing;
    ASSERT_EQ(refusing.AddUnit(), 1);
    const struct {
        const char* name;
        CMultiTLXInterface* daq;
        UINT why;
    } cases[] = {{"no unit", &none, ExpDocIds::NoUnitConnected}, {"refused", &refusing, ExpDocIds::UnitRefusedStart}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frame->GetDocument()->SetInterface(c.daq);
        sim.env().ui().Clear();
        ASSERT_TRUE(tree->ExecuteCommand(ExpTreeCmd::StartRun));
        const auto& calls = sim.env().ui().Calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].text, ResString(ExpDocIds::StartFailed));
        EXPECT_EQ(calls[0].detail, ResString(c.why));
        EXPECT_EQ(calls[0].type & MB_ICONMASK, UINT(MB_ICONWARNING));
        EXPECT_EQ(frame->GetDocument()->GetRunManager().IsRunning(), 0);
    }
    frame->GetDocument()->SetInterface(&multi);
    refusing.RemoveUnit(0);
}

// The tree's connect on settings no run can take: the reason first, then
// that the set-up failed, each in an exclamation box, and no channel touched.
TEST_F(ExpWindow, AFailedConnectSaysWhyBeforeTheSetupMessage)
{
    const CScopedHook ready = InstallHook(SetAcqReadyCheck, AcqReadyCheck([](int, int) { return BOOL(TRUE); }));
    CDaqProject* owner = project->GetDaqProject();
    ASSERT_NE(owner, nullptr);
    owner->GetDAQConfig()->SetSamplingFrequency(std::numeric_limits<float>::quiet_NaN());
    const int enabled = multi.GetEnabledChannelCount();
    sim.env().ui().Clear();
    ASSERT_TRUE(tree->ExecuteCommand(ExpTreeCmd::Connect));
    EXPECT_EQ(sim.env().ui().Messages(),
              std::vector<QString>({ResString(ExpDocIds::SettingsUnusable), ResString(ExpDocIds::SetupFailed)}));
    for (const CRecordingUiSink::Call& call : sim.env().ui().Calls())
        EXPECT_EQ(call.type, UINT(MB_OK | MB_ICONEXCLAMATION)) << call.text.toStdString();
    EXPECT_EQ(multi.GetEnabledChannelCount(), enabled);
}

// With no acquisition unit there is no gain to read or set: the gain
// command is off, and sent anyway it opens nothing and writes nothing.
TEST_F(ExpWindow, GainSettingNeedsAnAcquisitionUnit)
{
    ASSERT_EQ(multi.RemoveUnit(0), 1);
    ASSERT_EQ(multi.GetUnitCount(), 0);
    std::vector<float> before;
    for (int ch = 0; ch < project->GetChannelCount(); ++ch)
        before.push_back(project->GetChannelValue(ch));
    int dialogs = 0;
    CScopedHook runner = InstallHook(SetDialogRunner, [&dialogs](QDialog&) {
        ++dialogs;
        return int(QDialog::Accepted);
    });

    EXPECT_FALSE(tree->IsCommandEnabled(ExpTreeCmd::GainSetting));
    EXPECT_FALSE(tree->ExecuteCommand(ExpTreeCmd::GainSetting));
    runner.Restore();
    EXPECT_EQ(dialogs, 0);
    for (int ch = 0; ch < project->GetChannelCount(); ++ch)
        EXPECT_EQ(project->GetChannelValue(ch), before[static_cast<std::size_t>(ch)]) << ch;
    EXPECT_FALSE(frame->GetDocument()->IsModified());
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

TEST_F(ExpWindow, DeletingACalculationManagerTakesOnlyIt)
{
    auto* manager = new CCalcProjectManager(project);
    project->AddChild(manager);
    const int children = project->GetChildCount();
    tree->SetCurrentElement(manager);
    ASSERT_TRUE(tree->IsCommandEnabled(ExpTreeCmd::Delete));

    sim.env().ui().QueueAnswer(IDNO);
    ASSERT_TRUE(tree->ExecuteCommand(ExpTreeCmd::Delete));
    EXPECT_EQ(sim.env().ui().Messages().back(), ResString(ExpTreeIds::DeleteQuestion));
    ASSERT_EQ(project->GetChildCount(), children) << "No keeps it";

    ASSERT_TRUE(tree->ExecuteCommand(ExpTreeCmd::Delete));
    ASSERT_EQ(project->GetChildCount(), children - 1);
    for (int i = 0; i < project->GetChildCount(); ++i)
        EXPECT_EQ(dynamic_cast<CCalcProjectManager*>(project->GetChild(i)), nullptr);
    EXPECT_EQ(SetNames(Holder(nullptr)).size(), 2) << "the measured data stay";
    EXPECT_EQ(SetNames(Holder("Cab (air)")).size(), 2);
    EXPECT_EQ(tree->GetCurrentElement(), project);
}

TEST_F(ExpWindow, RpmChoiceFollowsTheTreeSelection)
{
    CMElement* channelDatum = Holder("Floor Panel 1")->GetChild(0)->GetChild(0);
    CMElement* pulseDatum = Holder(nullptr)->GetChild(0)->GetChild(0);
    EXPECT_FALSE(frame->RpmCombo()->isEnabled()) << "the project is current";
    tree->SetCurrentElement(channelDatum);
    ASSERT_TRUE(frame->ExecuteCommand(ExpFrameCmd::ChannelSpectrum));
    EXPECT_TRUE(frame->RpmCombo()->isEnabled());

    // A click on the pulse datum: no RPM choice for it.
    frame->show();
    tree->expandAll();
    const QModelIndex pulse = tree->Model()->IndexOf(pulseDatum);
    ASSERT_TRUE(pulse.isValid());
    tree->scrollTo(pulse);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(pulse).center());
    ASSERT_EQ(tree->GetCurrentElement(), pulseDatum);
    EXPECT_FALSE(frame->RpmCombo()->isEnabled());
    // Another view showing the channel datum makes it current again.
    frame->GetDocument()->UpdateAllViews(nullptr, -1, channelDatum);
    EXPECT_EQ(tree->GetCurrentElement(), channelDatum);
    EXPECT_TRUE(frame->RpmCombo()->isEnabled());
}

// The window's Delete button follows the kind of the element clicked in the
// tree as the command does: a repeat, a calculation manager and the measured
// project have a delete; the pulse holder, an excitation and a datum have
// none, and for them the button looks disabled at once. Pressed there, it
// asks nothing and deletes nothing.
TEST_F(ExpWindow, TheBarsDeleteIsEnabledOnlyForTheKindsThatHaveADelete)
{
    auto* manager = new CCalcProjectManager(project);
    project->AddChild(manager);
    frame->GetDocument()->UpdateAllViews(nullptr, -1, project);
    frame->show();
    tree->expandAll();
    QAction* button = nullptr;
    for (QAction* a : frame->ToolBar1()->actions())
        if (CToolBarEx::CommandId(a) == ExpTreeCmd::Delete)
            button = a;
    ASSERT_NE(button, nullptr);
    auto click = [this](CMElement* element) {
        const QModelIndex index = tree->Model()->IndexOf(element);
        if (!index.isValid())
            return false;
        tree->scrollTo(index);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(index).center());
        return tree->GetCurrentElement() == element;
    };
    struct Case {
        const char* name;
        CMElement* element;
        bool enabled;
    };
    const Case cases[] = {
        {"an excitation", Holder("Cab (air)"), false},
        {"a repeat", Holder("Cab (air)")->GetChild(0), true},
        {"the pulse holder", Holder(nullptr), false},
        {"a pulse repeat", Holder(nullptr)->GetChild(1), true},
        {"a datum", Holder("Floor Panel 1")->GetChild(0)->GetChild(0), false},
        {"a calculation manager", manager, true},
        {"the measured project", project, true},
        {"another excitation", Holder("Floor Panel 1"), false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(click(c.element)) << c.name;
        EXPECT_EQ(button->isEnabled(), c.enabled) << c.name;
    }

    sim.env().ui().Clear();
    button->trigger();
    EXPECT_TRUE(sim.env().ui().Calls().empty());
    EXPECT_EQ(SetNames(Holder(nullptr)).size(), 2);
    EXPECT_EQ(SetNames(Holder("Floor Panel 1")).size(), 2);
    EXPECT_EQ(SetNames(Holder("Cab (air)")).size(), 2);
}

TEST_F(ExpWindow, TreeContextMenuOffersTheCurrentElementsCommandsByTheirRules)
{
    auto enabledIn = [this] {
        std::unique_ptr<QMenu> menu(tree->CreateContextMenu(nullptr));
        std::map<UINT, bool> enabled;
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                enabled[a->property("commandId").toUInt()] = a->isEnabled();
        return enabled;
    };
    tree->SetCurrentElement(Holder(nullptr)->GetChild(0));
    std::map<UINT, bool> pulseSet = enabledIn();
    EXPECT_TRUE(pulseSet.at(ExpTreeCmd::AccelDiagnosis));
    EXPECT_TRUE(pulseSet.at(ExpTreeCmd::Delete));
    EXPECT_TRUE(pulseSet.at(ExpTreeCmd::Properties));
    tree->SetCurrentElement(Holder("Cab (air)")->GetChild(0)->GetChild(0));
    std::map<UINT, bool> channel = enabledIn();
    EXPECT_FALSE(channel.at(ExpTreeCmd::AccelDiagnosis)) << "no pulse signal";
    EXPECT_FALSE(channel.at(ExpTreeCmd::Delete)) << "a datum is deleted with its data set";
    EXPECT_TRUE(channel.at(ExpTreeCmd::Recalculate));
}

// ---------------------------------------------------------------- the window's parts

// The same window with its chart panes and options sheet plugged in.
class ExpWindowParts : public ExpWindow {
protected:
    void SetUp() override
    {
        InstallExpWindowParts(&m_parts);
        ExpWindow::SetUp();
        data = qobject_cast<CExpDataView*>(frame->DataView());
        diag = qobject_cast<CExpDiagView*>(frame->DiagView());
    }
    void TearDown() override
    {
        frame.reset();
        m_parts.RestoreAll();
        CDlgAccelRpm::DestroyInstance();
        ExpWindow::TearDown();
    }
    // What a click in the tree tells the other views.
    void Click(CMElement* element) { frame->GetDocument()->UpdateAllViews(tree, -1, element); }
    // Runs fn in place of the user of the next modal dialog.
    void Answer(std::function<int(QDialog&)> fn)
    {
        m_runner.Replace(SetDialogRunner, std::move(fn));
    }

    CExpDataView* data = nullptr;
    CExpDiagView* diag = nullptr;

private:
    CHookInstallations m_parts;
    CScopedHook m_runner;
};

TEST_F(ExpWindowParts, ChartsFollowTheTreeTheModesAndADiagnosisClick)
{
    ASSERT_NE(data, nullptr);
    ASSERT_NE(diag, nullptr);
    auto* repeat = dynamic_cast<CExpDataSet*>(Holder("Cab (air)")->GetChild(0));
    ASSERT_NE(repeat, nullptr);
    Click(repeat);
    ASSERT_TRUE(diag->GetShownChart().has_value());
    EXPECT_EQ(diag->GetShownChart()->series.GetCount(), repeat->GetChildCount());
    EXPECT_FALSE(data->GetShownChart().has_value()) << "a data set is no datum";
    // The second point: local point 2 in the data chart and highlighted in the tree.
    diag->OnPointClicked(1);
    CExpData* second = repeat->FindDataByLocalPoint(1);
    EXPECT_EQ(data->GetCurrentElement(), second);
    EXPECT_EQ(tree->GetCurrentElement(), second);
    ASSERT_TRUE(data->GetShownChart().has_value());
    EXPECT_TRUE(data->GetShownChart()->title.endsWith(QStringLiteral(" (Time Domain)")));
    ASSERT_TRUE(frame->ExecuteCommand(ExpFrameCmd::ChannelSpectrum));
    ASSERT_TRUE(data->GetShownChart().has_value());
    EXPECT_TRUE(data->GetShownChart()->title.endsWith(QStringLiteral(" (Freq. Domain)")));
    // The project removes both charts.
    Click(project);
    EXPECT_FALSE(data->GetShownChart().has_value());
    EXPECT_FALSE(diag->GetShownChart().has_value());
}

TEST_F(ExpWindowParts, ViewsLetGoOfARepeatBeforeItIsDeleted)
{
    // A view that notes what it is told, and whether the element was still in the tree then.
    struct Spy : IExpView {
        std::vector<std::pair<const CMElement*, bool>> released;
        void OnUpdate(IExpView*, int, CMElement*) override {}
        void ReleaseElement(const CMElement* e) override { released.emplace_back(e, e->GetOwner() != nullptr); }
    } spy;
    frame->GetDocument()->AddView(&spy);
    CMElement* repeat = Holder("Floor Panel 1")->GetChild(1);
    Click(repeat->GetChild(0));
    ASSERT_TRUE(data->GetShownChart().has_value());
    ASSERT_TRUE(diag->GetShownChart().has_value());
    tree->SetCurrentElement(repeat);
    ASSERT_TRUE(tree->ExecuteCommand(ExpTreeCmd::Delete));
    frame->GetDocument()->RemoveView(&spy);
    // The repeat of every holder, each while it was still attached.
    ASSERT_EQ(spy.released.size(), 3u);
    for (const auto& [element, attached] : spy.released)
        EXPECT_TRUE(attached);
    EXPECT_FALSE(data->GetShownChart().has_value());
    EXPECT_FALSE(diag->GetShownChart().has_value());
    // A redraw in another mode reads nothing deleted.
    ASSERT_TRUE(frame->ExecuteCommand(ExpFrameCmd::DiagMaxValue));
    EXPECT_FALSE(diag->GetShownChart().has_value());
}

TEST_F(ExpWindowParts, DataCheckWindowForgetsADeletedRepeat)
{
    // Both repeats of the target overdrive a tiny input range.
    CMElement* target = Holder("Cab (air)");
    for (int r = 0; r < 2; ++r) {
        auto* datum = dynamic_cast<CExpData*>(target->GetChild(r)->GetChild(0));
        ASSERT_NE(datum, nullptr);
        SENSORINFO info;
        ASSERT_TRUE(datum->GetSensorInfo(info));
        info.channel.fInputRange = 1e-6f;
        ASSERT_TRUE(datum->SetSensorInfo(info));
    }
    ASSERT_TRUE(tree->ExecuteCommand(ExpTreeCmd::DataCheck));
    CDlgDaqDataCheck* check = CDlgDaqDataCheck::GetInstance();
    ASSERT_NE(check, nullptr);
    ASSERT_EQ(check->Grid()->rowCount(), 2);
    CMElement* second = target->GetChild(1);
    tree->SetCurrentElement(second);
    ASSERT_TRUE(tree->ExecuteCommand(ExpTreeCmd::Delete));
    ASSERT_EQ(CDlgDaqDataCheck::GetInstance(), check);
    ASSERT_EQ(check->Grid()->rowCount(), 1);
    EXPECT_EQ(check->GetCheck()->GetErrorDataSets()[0], target->GetChild(0));
    // A click on the row shows its repeat in the diagnosis chart.
    check->OnGridClicked(0);
    ASSERT_TRUE(diag->GetShownChart().has_value());
    EXPECT_EQ(diag->GetCurrentElement(), target->GetChild(0));
    CDlgDaqDataCheck::DestroyInstance();
}

TEST_F(ExpWindowParts, OptionsSheetWorksOnTheDocumentsOptionsAndRedrawsTheCharts)
{
    // The first RPM of the window's choice reaches the data chart.
    frame->GetDocument()->FillRpmList();
    ASSERT_GT(frame->RpmCombo()->count(), 0);
    EXPECT_EQ(data->GetCurrentRpm(), static_cast<double>(project->GetStartRpm()));
    CMElement* datum = Holder("Cab (air)")->GetChild(0)->GetChild(0);
    tree->SetCurrentElement(datum);
    Click(datum);
    ASSERT_TRUE(frame->ExecuteCommand(ExpFrameCmd::ChannelSpectrum));
    ASSERT_TRUE(data->GetShownChart().has_value());
    ASSERT_TRUE(data->GetShownChart()->title.endsWith(QStringLiteral(" (Freq. Domain)")));
    const int narrowBand = data->GetShownChart()->series.GetCount();
    ASSERT_GT(narrowBand, 0);
    Answer([](QDialog& d) {
        auto& sheet = dynamic_cast<CPSheetDAQOptions&>(d);
        sheet.SetActivePage(sheet.GraphPage2());
        sheet.GraphPage2()->BandTypeRadio(1)->click();
        sheet.OkButton()->click();
        return d.result();
    });
    ASSERT_TRUE(tree->ExecuteCommand(ExpTreeCmd::ExpOptions));
    EXPECT_EQ(frame->GetDocument()->GetOptions()->GetGraphBandType(), 1);
    ASSERT_TRUE(data->GetShownChart().has_value());
    EXPECT_NE(data->GetShownChart()->series.GetCount(), narrowBand) << "drawn again in bands";
}

// The line-count page shows the FFT size and line spacing of the
// calculation: the data's 2048 Hz with the 800 lines and the 5000 Hz of the
// acquisition settings, 2048 x 800 / 5000 = 327.7, nearest power of two 256
// and 2048 / 256 = 8 Hz; not the page's own 12800 Hz (2048 and 6.25 Hz).
TEST_F(ExpWindowParts, OptionsSheetShowsTheFftSizeAndSpacingOfTheCalculation)
{
    auto* datum = dynamic_cast<CExpData*>(Holder("Cab (air)")->GetChild(0)->GetChild(0));
    ASSERT_NE(datum, nullptr);
    ASSERT_EQ(datum->GetSamplingFrequency(), 2048.0f);
    ASSERT_EQ(project->GetMaxFrequency(), 5000.0f);
    ASSERT_EQ(project->GetLineCount(), 800.0f);
    ASSERT_TRUE(datum->CalcSpectrum(static_cast<double>(project->GetStartRpm())));
    EXPECT_EQ(datum->GetSpectrumLineCount(), 128) << "the calculation's block is 256 samples";
    EXPECT_EQ(datum->GetSpectrumLineSpacing(), 8.0f);
    int fftSize = 0;
    float spacing = 0.0f;
    QString shown;
    Answer([&](QDialog& d) {
        auto& sheet = dynamic_cast<CPSheetDAQOptions&>(d);
        if (sheet.BandAvePage()) {
            sheet.SetActivePage(sheet.BandAvePage());
            fftSize = sheet.BandAvePage()->GetFFTSize();
            spacing = sheet.BandAvePage()->GetResolution();
            shown = sheet.BandAvePage()->FFTSizeEdit()->text() + QLatin1Char(' ')
                    + sheet.BandAvePage()->ResolutionEdit()->text();
        }
        d.reject();
        return d.result();
    });
    tree->ExecuteCommand(ExpTreeCmd::ExpOptions);
    EXPECT_EQ(fftSize, 256);
    EXPECT_EQ(spacing, 8.0f);
    EXPECT_EQ(shown, QStringLiteral("256 8"));
}

// Every field of a channel's sensor properties either takes typing and
// keeps it (the identity texts and the comment are written back) or
// refuses it and looks it (sensitivity, limit, channel number and input
// range: the dialog's colour behind them, where an editable field is
// white); nothing typed is dropped.
TEST_F(ExpWindowParts, SensorPropertiesOfAChannelKeepWhatTheyTakeAndRefuseTheRest)
{
    auto* datum = dynamic_cast<CExpData*>(Holder("Floor Panel 1")->GetChild(0)->GetChild(0));
    ASSERT_NE(datum, nullptr);
    SENSORINFO before;
    ASSERT_TRUE(datum->GetSensorInfo(before));
    // A sensor with a limit, which the dialog needs for OK.
    before.channel.fLimit = 50.0f;
    ASSERT_TRUE(datum->SetSensorInfo(before));
    tree->SetCurrentElement(datum);
    frame->GetDocument()->SetModifiedFlag(FALSE);

    using Stored = std::function<QString(const SENSORINFO&)>;
    const struct {
        const char* name;
        QLineEdit* (CDlgSensorProperty::*edit)() const;
        Stored stored; // what the record keeps of the field; none: read-only
    } fields[] = {
        {"ID", &CDlgSensorProperty::IdEdit, [](const SENSORINFO& i) { return i.strID; }},
        {"manufacturer", &CDlgSensorProperty::ManufacturerEdit, [](const SENSORINFO& i) { return i.strManufacturer; }},
        {"model", &CDlgSensorProperty::ModelEdit, [](const SENSORINFO& i) { return i.strModel; }},
        {"serial", &CDlgSensorProperty::SerialEdit, [](const SENSORINFO& i) { return i.strSerialNumber; }},
        {"comment", &CDlgSensorProperty::CommentEdit, [](const SENSORINFO& i) { return i.channel.strText; }},
        {"sensitivity", &CDlgSensorProperty::SensitivityEdit, nullptr},
        {"limit", &CDlgSensorProperty::LimitEdit, nullptr},
        {"channel", &CDlgSensorProperty::ChannelEdit, nullptr},
        {"input range", &CDlgSensorProperty::InputRangeEdit, nullptr},
    };
    struct Seen {
        QString shown, typed;
        bool readOnly = false, looksReadOnly = false;
    };
    std::map<std::string, Seen> seen;
    Answer([&](QDialog& d) {
        auto& dlg = dynamic_cast<CDlgSensorProperty&>(d);
        const QColor behind = dlg.palette().color(QPalette::Window);
        for (const auto& f : fields) {
            QLineEdit* edit = (dlg.*f.edit)();
            Seen& s = seen[f.name];
            s.shown = edit->text();
            edit->setFocus();
            edit->end(false);
            QTest::keyClicks(edit, QStringLiteral("5"));
            s.typed = edit->text();
            s.readOnly = edit->isReadOnly() && edit->isEnabled() && edit->isVisibleTo(&dlg);
            s.looksReadOnly = edit->palette().color(QPalette::Active, QPalette::Base) == behind
                              && edit->palette().color(QPalette::Inactive, QPalette::Base) == behind;
        }
        dlg.accept();
        return d.result();
    });
    ASSERT_TRUE(tree->ExecuteCommand(ExpTreeCmd::Properties));
    SENSORINFO after;
    ASSERT_TRUE(datum->GetSensorInfo(after));
    for (const auto& f : fields) {
        SCOPED_TRACE(f.name);
        const Seen& s = seen[f.name];
        if (f.stored) {
            EXPECT_FALSE(s.readOnly);
            EXPECT_FALSE(s.looksReadOnly) << "an editable field is white";
            EXPECT_EQ(s.typed, s.shown + QStringLiteral("5"));
            EXPECT_EQ(f.stored(after), s.typed) << "what was typed is kept";
        } else {
            EXPECT_TRUE(s.readOnly);
            EXPECT_TRUE(s.looksReadOnly);
            EXPECT_EQ(s.typed, s.shown) << "no typing is taken";
        }
    }
    // The channel's own values are those of before.
    EXPECT_EQ(after.channel.nIndex, before.channel.nIndex);
    EXPECT_EQ(after.channel.fInputRange, before.channel.fInputRange);
    EXPECT_EQ(after.channel.fSensitivity, before.channel.fSensitivity);
    EXPECT_EQ(seen["channel"].shown, QString::number(before.channel.nIndex + 1));
    EXPECT_TRUE(frame->GetDocument()->IsModified());
}

TEST_F(ExpWindowParts, PropertiesElsewhereOpenOneExperimentDialogForTheTree)
{
    tree->SetCurrentElement(project);
    ASSERT_TRUE(tree->ExecuteCommand(ExpTreeCmd::Properties));
    CDlgExpProperty* dlg = CDlgExpProperty::GetInstance(tree);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->m_nMode, CDlgExpProperty::kModeEditTexts);
    EXPECT_EQ(dlg->GetInfoList().GetCount(), 1);
    ASSERT_TRUE(tree->ExecuteCommand(ExpTreeCmd::Properties));
    EXPECT_EQ(CDlgExpProperty::GetInstance(tree), dlg);
    // The tree takes it with it.
    frame.reset();
    EXPECT_EQ(CDlgExpProperty::GetInstance(tree), nullptr);
}

TEST_F(ExpWindowParts, AccelerationDiagnosisTakesThePulseSamples)
{
    CMElement* pulseSet = Holder(nullptr)->GetChild(0);
    auto* pulse = dynamic_cast<CExpData*>(pulseSet->GetChild(0));
    ASSERT_NE(pulse, nullptr);
    tree->SetCurrentElement(Holder("Cab (air)")->GetChild(0)->GetChild(0));
    EXPECT_FALSE(tree->IsCommandEnabled(ExpTreeCmd::AccelDiagnosis)) << "a measured channel";
    tree->SetCurrentElement(pulseSet);
    ASSERT_TRUE(tree->ExecuteCommand(ExpTreeCmd::AccelDiagnosis));
    CDlgAccelRpm* dlg = CDlgAccelRpm::GetInstance();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->CloseButton()->text(), ResString(6030));
    // A second time the open window takes the samples again.
    tree->SetCurrentElement(pulse);
    ASSERT_TRUE(tree->ExecuteCommand(ExpTreeCmd::AccelDiagnosis));
    EXPECT_EQ(CDlgAccelRpm::GetInstance(), dlg);
}

TEST_F(ExpWindowParts, AccelerationButtonOpensTheDiagnosisOfThePulseData)
{
    QAction* button = nullptr;
    for (QAction* a : frame->ToolBar1()->actions())
        if (a->property("commandId").toUInt() == ExpTreeCmd::AccelDiagnosis)
            button = a;
    ASSERT_NE(button, nullptr);
    tree->SetCurrentElement(Holder(nullptr)->GetChild(0));
    button->trigger();
    EXPECT_NE(CDlgAccelRpm::GetInstance(), nullptr);
}

// A window that reads its data files again after the sensor update wrote
// them closes its data-check window, which showed the records read before,
// and the update's last word says so, naming the window by its DAQ project
// and experiment. Without a data-check window nothing more is said.
TEST(ExpWindowReadAgain, ADataCheckWindowClosedByTheReadAgainIsTold)
{
    SimFixture sim;
    QTemporaryDir dir;
    QTemporaryDir flags;
    const CScopedHook flagFolder = InstallHook(CExpFrame::SetFlagFolder, flags.path());
    synthetic::Experiment x(dir.path(), synthetic::MakeSpec(1, 1, 1));
    ASSERT_TRUE(x.SaveFiles());
    CMultiTLXInterface multi;
    ASSERT_EQ(multi.AddUnit(), 1);
    QMdiArea area;
    area.resize(1000, 500);
    CExpDocTemplate templ([&area] { return &area; });
    ViewRequest request;
    request.mode = 1;
    auto* frame = dynamic_cast<CExpFrame*>(templ.OpenView(request));
    ASSERT_NE(frame, nullptr);
    CExpDoc* doc = frame->GetDocument();
    doc->SetInterface(&multi);
    CoreStatus read;
    std::unique_ptr<CExpProject> loaded = CDAQIO(x.experiments[0]).Load(read);
    ASSERT_TRUE(loaded && read.ok());
    loaded->SetDocument(doc);
    doc->SetProject(loaded.release());
    doc->SendInitialUpdate();
    const QStringList files{CDAQIO::GetDAQFileName(x.experiments[0])};
    const QString window = doc->PendingWrite().Named();
    ASSERT_TRUE(window.contains(x.daq->GetName())) << window.toStdString();

    ASSERT_TRUE(frame->TreeView()->ExecuteCommand(ExpTreeCmd::DataCheck));
    ASSERT_NE(CDlgDaqDataCheck::GetInstance(), nullptr);
    const CoreStatus told = templ.ReadAgainShowing(files);
    EXPECT_EQ(CDlgDaqDataCheck::GetInstance(), nullptr);
    EXPECT_EQ(told.id(), ExpTemplateIds::DataCheckClosedAfterFilesWritten);
    EXPECT_EQ(told.Text(), FormatResString(ExpTemplateIds::DataCheckClosedAfterFilesWritten, {window}));

    const CoreStatus again = templ.ReadAgainShowing(files);
    EXPECT_TRUE(again.ok());
    EXPECT_EQ(again.id(), 0u);
    templ.CloseAllDocuments(true);
}

} // namespace

// Recalculate first shows the calculation options of the first experiment:
// Cancel changes nothing and recalculates nothing; OK writes them into the
// project's options and every experiment's, and marks the project file
// modified.
// A dump the disk cannot take names the file and the system's reason and
// leaves the old file as it was; one that fits is written.
TEST_F(ExpWindow, ADumpThatCannotBeWrittenSaysWhyAndKeepsTheOldFile)
{
    const QString path = QDir(dir.path()).filePath(QStringLiteral("dump.txt"));
    const QByteArray old = QByteArray("an earlier dump\r\n");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    CMElement* datum = Holder("Cab (air)")->GetChild(0)->GetChild(0);
    ASSERT_NE(dynamic_cast<IDataWriter*>(datum), nullptr);
    tree->SetCurrentElement(datum);
    auto& ui = sim.env().ui();
    ui.Clear();
    ui.QueueFiles({path});
    {
        testing_support::FileSizeLimit full(old.size());
        ASSERT_TRUE(tree->ExecuteCommand(ExpTreeCmd::DumpData));
    }
    const std::vector<QString> told = ui.Messages();
    ASSERT_EQ(told.size(), 1u);
    // The file and the reason the writer gives of the system's refusal.
    const QStringList around =
        FormatResString(FileWriteIds::NotWritten, {QDir::toNativeSeparators(path), QStringLiteral("\x01")})
            .split(QLatin1Char('\x01'));
    ASSERT_EQ(around.size(), 2);
    EXPECT_TRUE(told[0].startsWith(around[0]) && told[0].endsWith(around[1]) &&
                told[0].size() > around[0].size() + around[1].size())
        << told[0].toStdString();
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), old);
    kept.close();

    ui.Clear();
    ui.QueueFiles({path});
    ASSERT_TRUE(tree->ExecuteCommand(ExpTreeCmd::DumpData));
    EXPECT_TRUE(ui.Messages().empty());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_GT(kept.size(), old.size());
}

TEST_F(ExpWindow, RecalculateAsksForTheOptionsFirstAndCancelChangesNothing)
{
    testing_support::TestEnvironment env;
    CDAQExperiment* first = e.experiments.at(0);
    first->GetCalcOptions()->SetHighPassFrequency(7.0f);
    ASSERT_NE(e.options.GetHighPassFrequency(), 7.0f);
    const float lines = e.options.GetLineCount();
    e.m_doc.SetModifiedFlag(FALSE);

    QStringList pages;
    int answer = QDialog::Rejected;
    const CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& d) {
        pages.clear();
        if (auto* sheet = dynamic_cast<CPropertySheet*>(&d)) {
            for (int i = 0; i < sheet->GetPageCount(); ++i)
                pages << QString::fromLatin1(sheet->GetPage(i)->metaObject()->className());
            if (answer == QDialog::Accepted)
                sheet->OkButton()->click();
        }
        return answer;
    });
    ASSERT_TRUE(tree->ExecuteCommand(ExpTreeCmd::Recalculate));
    EXPECT_EQ(pages, (QStringList{QStringLiteral("CPPageLocalPoint"), QStringLiteral("CPPageOctave")}));
    EXPECT_NE(e.options.GetHighPassFrequency(), 7.0f);
    EXPECT_FALSE(e.m_doc.IsModified());

    answer = QDialog::Accepted;
    ASSERT_TRUE(tree->ExecuteCommand(ExpTreeCmd::Recalculate));
    EXPECT_EQ(pages.size(), 2);
    EXPECT_EQ(e.options.GetHighPassFrequency(), 7.0f);
    EXPECT_EQ(e.daq->GetCalcOptions()->GetHighPassFrequency(), 7.0f);
    for (CDAQExperiment* x : e.experiments)
        EXPECT_EQ(x->GetCalcOptions()->GetHighPassFrequency(), 7.0f);
    EXPECT_EQ(e.options.GetLineCount(), lines);
    EXPECT_TRUE(e.m_doc.IsModified());
}
