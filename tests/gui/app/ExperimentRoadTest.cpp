// A measurement from the demo project on the simulated unit, headless: a new
// experiment document, the run started from the main window, the progress
// form's start and stop, the data stored and checked, the .daq file read
// back, the experiment in the project tree and opened again in a window of
// its own.
#include "CommandTestSupport.h"

#include "core/acquisition/AcqTestSupport.h"
#include "core/acquisition/MultiTLXInterface.h"
#include "platform/CoreStatus.h"
#include "core/elements/MTreeCtrl.h"
#include "core/acquisition/SimTlxUnit.h"
#include "core/experiment/ExpDataComp.h"
#include "core/experiment/ExpDoc.h"
#include "core/measurement/DaqExpGroups.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqFile.h"
#include "core/measurement/DaqProject.h"
#include "core/measurement/ExpData.h"
#include "core/measurement/ExpInfo.h"
#include "core/project/DataFileReaders.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "core/projectbase/ProjectFolders.h"
#include "core/projectbase/ProjectIds.h"
#include "core/projectbase/ProjectWindow.h"
#include "gui/acquisition/AcqWindows.h"
#include "gui/acquisition/FormProgress.h"
#include "gui/app/AutomationServices.h"
#include "gui/app/CommandIds.h"
#include "gui/app/MainFrame.h"
#include "gui/experiment/DlgCheckExpPics.h"
#include "gui/experiment/DlgExpDataComp.h"
#include "gui/experiment/DlgExpProperty.h"
#include "gui/experiment/DlgExpProperty2.h"
#include "gui/experiment/ExpFrame.h"
#include "gui/experiment/ExpTemplate.h"
#include "gui/experiment/ExpTreeView.h"
#include "gui/experiment/ExpViews.h"
#include "gui/measurement/DataCheckDialogs.h"
#include "gui/planning/DlgSensorProperty.h"
#include "gui/project/DockTreeWnd.h"
#include "platform/Resources.h"
#include "platform/Archive.h"
#include "support/CutShortRewrite.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include <unistd.h>

using namespace app_testing;
using acq_test::PumpUntil;

namespace {

// The status of the progress form as the end of the transfer reaches it and
// as the data reach the experiment tree.
class FormStates : public QObject {
public:
    FormStates(QObject* form, QObject* tree)
    {
        form->installEventFilter(this);
        tree->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != CMessageEvent::EventType())
            return false;
        const UINT message = static_cast<CMessageEvent*>(e)->Message();
        CFormProgress* form = CFormProgress::GetInstance();
        if (form && (message == AcqMsg::FormTransferEnd || message == Msg::AcqDataReady) &&
            (seen.isEmpty() || seen.back() != form->StatusText()))
            seen.append(form->StatusText());
        return false;
    }
    QStringList seen;
};

// The set-up of a road on the simulated unit: one unit of 16 channels on a
// clock that moves only when told (the form's start and stop come while the
// run waits), the application with its windows side by side, the demo
// project open (the shared one, or a copy of the test's own where the test
// changes its files or its folder) and the unit connected.
class SimulatedRoad {
public:
    enum Demo { kSharedDemo, kOwnDemo };

    SimulatedRoad() : sim({16}, false) {}

    // Opens the demo and connects the unit, with the DAQ project's options
    // set first; a failure says what was missing.
    ::testing::AssertionResult Open(Demo demo, const std::function<void(CDAQConfig&)>& options = {})
    {
        if (!app.InitInstance(QStringList()))
            return ::testing::AssertionFailure() << "the application did not start";
        app.GetMainFrame()->MdiArea()->setViewMode(QMdiArea::SubWindowView);
        const QString file = demo == kSharedDemo ? DemoProjectFile()
                                                 : MakeQuietDemo(sim.env().tempPath());
        if (file.isEmpty() || !(doc = app.OpenDocumentFile(file)))
            return ::testing::AssertionFailure() << "the demo project did not open";
        if (!(daq = doc->GetProject()->GetDaqProject(0)))
            return ::testing::AssertionFailure() << "the demo has no DAQ project";
        if (options)
            options(*daq->GetDAQConfig());
        if (CDAQ::GetMultiInterface()->AddUnit() != 1)
            return ::testing::AssertionFailure() << "the simulated unit did not connect";
        return ::testing::AssertionSuccess();
    }

    // A new measurement of the DAQ project through its property window's
    // OK (the dialogs answered by the runner installed); its window, or null.
    CExpFrame* NewMeasurement()
    {
        SelectIn(app, daq);
        app.ExecuteCommand(Cmd::ExperimentProperties);
        CDlgExpProperty2* properties = CDlgExpProperty2::GetInstance(app.GetMainFrame());
        if (!properties)
            return nullptr;
        properties->OnOK();
        return qobject_cast<CExpFrame*>(app.GetMainFrame()->MdiArea()->activeSubWindow());
    }

    acq_test::SimFixture sim;
    const CScopedHook services = NoStartupServices();
    CVARNOApp app;
    CVARNODoc* doc = nullptr;
    CDaqProject* daq = nullptr;
};

// Every dialog of a new measurement is accepted but the comparison with
// the experiment before.
int AcceptAllButTheComparison(QDialog& dialog)
{
    return static_cast<int>(dynamic_cast<CDlgExpDataComp*>(&dialog) ? QDialog::Rejected : QDialog::Accepted);
}

// Runs of one second at 16 kHz, the pulse on the unit's last channel.
void ShortRuns(CDAQConfig& c)
{
    c.SetSamplingFrequency(16000.0f);
    c.SetPulseChannel(15);
    c.SetRecordLength(1.0f);
    c.SetRpmMode(0);
}

TEST(ExperimentRoad, MeasureOnTheSimulatedUnitToAStoredReopenableExperiment)
{
    // The run is stored in the project's own copy of the demo.
    SimulatedRoad road;
    ASSERT_TRUE(road.Open(SimulatedRoad::kOwnDemo, ShortRuns));
    acq_test::SimFixture& sim = road.sim;
    CVARNOApp& app = road.app;
    CDaqProject* daq = road.daq;
    auto* earlier = FirstOf<CDAQExperiment>(daq);
    ASSERT_NE(earlier, nullptr);
    auto* group = dynamic_cast<CVARNOExp*>(earlier->GetOwner());
    ASSERT_NE(group, nullptr);
    const int before = group->GetChildCount();

    // 1110 on the DAQ project's tab: the target and the first source are
    // listed with the sensor groups of the channel database, ticked. The
    // hardware question is answered yes.
    const CScopedHook yes = InstallHook(SetDialogRunner, [](QDialog&) { return static_cast<int>(QDialog::Accepted); });
    SelectIn(app, daq);
    sim.env().ui().Clear();
    app.ExecuteCommand(Cmd::ExperimentProperties);
    CDlgExpProperty2* properties = CDlgExpProperty2::GetInstance(app.GetMainFrame());
    ASSERT_NE(properties, nullptr);
    EXPECT_TRUE(sim.env().ui().Calls().empty()) << "every channel database entry found its unit channel and bundle: "
                                                 << (sim.env().ui().Calls().empty() ? std::string()
                                                                                    : sim.env().ui().Calls()[0].text.toStdString());
    QTreeWidget* list = properties->List();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), group->GetSecondSubsystemName());
    EXPECT_EQ(list->topLevelItem(0)->text(2), QStringLiteral("2"));
    EXPECT_EQ(list->topLevelItem(1)->text(0), group->GetFirstSubsystemName());
    EXPECT_EQ(list->topLevelItem(1)->text(2), QStringLiteral("4"));
    EXPECT_EQ(list->topLevelItem(1)->checkState(0), Qt::Checked);
    properties->OnOK();
    EXPECT_EQ(CDlgExpProperty2::GetInstance(app.GetMainFrame()), nullptr);
    EXPECT_TRUE(sim.env().ui().Calls().empty()) << "the checks passed and the channels were set up";
    auto* frame = qobject_cast<CExpFrame*>(app.GetMainFrame()->MdiArea()->activeSubWindow());
    ASSERT_NE(frame, nullptr);
    CExpDoc* expDoc = frame->GetDocument();
    EXPECT_EQ(expDoc->GetRunState(), 0);
    auto* dataView = qobject_cast<CExpDataView*>(frame->DataView());
    auto* diagView = qobject_cast<CExpDiagView*>(frame->DiagView());
    ASSERT_NE(dataView, nullptr);
    ASSERT_NE(diagView, nullptr);
    ASSERT_EQ(group->GetChildCount(), before + 1);
    auto* experiment = dynamic_cast<CDAQExperiment*>(group->GetChild(before));
    ASSERT_NE(experiment, nullptr);
    EXPECT_TRUE(CDAQIO::DAQFileExists(experiment));
    // The group and the new experiment are in the project tree.
    CMTreeCtrlEx* projectTree = app.GetMainFrame()->ProjectWindow()->GetTreeOfProject(daq);
    ASSERT_NE(projectTree, nullptr);
    EXPECT_TRUE(projectTree->IndexOf(group).isValid());
    EXPECT_TRUE(projectTree->IndexOf(experiment).isValid());

    // Start (1098) through the main window's forwarder and the command chain.
    EXPECT_TRUE(app.UpdateCommand(Cmd::FwdTree1098).m_enabled);
    app.ExecuteCommand(Cmd::FwdTree1098);
    ASSERT_TRUE(PumpUntil([] { return CFormProgress::GetInstance() != nullptr; }));
    CFormProgress* form = CFormProgress::GetInstance();
    EXPECT_FALSE(form->StopButton()->isHidden());
    EXPECT_EQ(form->StatusText().toStdString(), "<< Wait ... >>");
    // Once the unit has settled the form lets sampling start.
    sim.clock().Advance(30000);
    ASSERT_TRUE(PumpUntil([form] { return form->StatusText() == QStringLiteral("<< Start >>"); }));
    EXPECT_TRUE(form->StartButton()->isEnabled());
    // The record waits for the user's start, however long the unit has been ready.
    sim.clock().Advance(5000);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    acq_test::PumpPending();
    ASSERT_EQ(CFormProgress::GetInstance(), form) << "the run ended before sampling was started";
    EXPECT_EQ(form->StatusText().toStdString(), "<< Start >>");
    EXPECT_EQ(CSimTlxSystem::Instance().GetRecord(0).starts, 0);
    // The form's states from here on, as the transfer and the data reach it.
    FormStates states(form, frame->TreeView());
    form->StartButton()->click();
    EXPECT_EQ(form->StatusText().toStdString(), "<< Sampling ... >>");
    EXPECT_FALSE(form->StartButton()->isEnabled());
    EXPECT_TRUE(form->StopButton()->isEnabled());
    sim.clock().Advance(400);
    ASSERT_TRUE(PumpUntil([form] { return form->TimeText() == QStringLiteral("Sampling Time: 0.4 sec"); }));
    form->StopButton()->click();
    EXPECT_EQ(form->StatusText().toStdString(), "<< Wait ... >>");
    sim.clock().SetAutoAdvance(true);
    ASSERT_TRUE(PumpUntil([] { return CDlgDaqDataCheck::GetInstance() != nullptr; }));
    EXPECT_EQ(CFormProgress::GetInstance(), nullptr);
    EXPECT_EQ(states.seen, (QStringList{QStringLiteral("<< Data transfer ... >>"), QStringLiteral("<< Data Transfer ... done >>")}));
    EXPECT_EQ(CDlgDaqDataCheck::GetInstance()->GetElement(), expDoc->GetProject());
    CDAQ::GetMultiInterface()->AbortWorkers();

    // One data set per holder, of every sample the unit held.
    const int n = CDAQ::GetMultiInterface()->GetAcquiredCount();
    ASSERT_GT(n, 0);
    CExpProject* p = expDoc->GetProject();
    ASSERT_EQ(p->FindRpmSignalData()->GetChildCount(), 1);
    auto* pulse = dynamic_cast<CExpData*>(p->FindRpmSignalData()->GetChild(0)->GetChild(0));
    ASSERT_NE(pulse, nullptr);
    EXPECT_EQ(static_cast<int>(pulse->Samples().size()), n);
    for (int i = 0; i < p->GetExperimentCount(); ++i)
        EXPECT_EQ(p->FindExcitation(p->GetExperimentLabel(i))->GetChildCount(), 1) << i;
    {
        CDAQIO reader(experiment);
        CoreStatus backTold;
    std::unique_ptr<CExpProject> back = reader.Load(backTold);
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->FindRpmSignalData()->GetChildCount(), 1);
        auto* read = dynamic_cast<CExpData*>(back->FindRpmSignalData()->GetChild(0)->GetChild(0));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->Samples(), pulse->Samples());
        for (int i = 0; i < back->GetExperimentCount(); ++i)
            EXPECT_EQ(back->FindExcitation(back->GetExperimentLabel(i))->GetChildCount(), 1) << i;
        back->GetChildList().Clear(FALSE);
    }

    // The band results of the new record are there without a recalculation.
    EXPECT_NE(experiment->FindRpmFunc(group->GetFirstSubsystemName()), nullptr);

    // The charts follow the tree: the repeat of the source gives one
    // diagnosis point per sensor, its first datum the time signal.
    CMElement* source = p->FindExcitation(group->GetFirstSubsystemName());
    ASSERT_NE(source, nullptr);
    CMElement* repeat = source->GetChild(0);
    ASSERT_NE(repeat, nullptr);
    expDoc->UpdateAllViews(frame->TreeView(), -1, repeat);
    ASSERT_TRUE(diagView->GetShownChart().has_value());
    EXPECT_EQ(diagView->GetShownChart()->series.GetCount(), 4);
    EXPECT_FALSE(dataView->GetShownChart().has_value());
    expDoc->UpdateAllViews(frame->TreeView(), -1, repeat->GetChild(0));
    ASSERT_TRUE(dataView->GetShownChart().has_value());
    EXPECT_TRUE(dataView->GetShownChart()->title.endsWith(QStringLiteral(" (Time Domain)")));
    EXPECT_GT(dataView->GetShownChart()->series.GetCount(), 0);

    // Closing the measurement asks whether to go on; No shows the data
    // comparison of the measured groups, modally.
    // The comparison shows the new experiment beside the one measured before.
    int comparisons = 0;
    std::vector<CDAQExperiment*> compared;
    {
        const CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& dialog) {
            if (auto* c = dynamic_cast<CDlgExpDataComp*>(&dialog); c && c->isModal() && c->SubsystemList()->count() > 1) {
                ++comparisons;
                CMElementList groups;
                groups.Add(group);
                const CExpCompDataInfoList infos = BuildExpCompDataInfos(daq, groups, ExpCompFlavour::Subsystem);
                for (int i = 0; infos.size() == 2 && i < static_cast<int>(infos[1].functions.size()); ++i)
                    compared.push_back(ExpCompExperiment(infos[1], i));
            }
            return int(QDialog::Rejected);
        });
        sim.env().ui().QueueAnswer(IDNO);
        // The data check the run opened is still on screen, as in the program.
        ASSERT_NE(CDlgDaqDataCheck::GetInstance(), nullptr);
        frame->close();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(comparisons, 1);
    EXPECT_NE(std::find(compared.begin(), compared.end(), earlier), compared.end());
    EXPECT_NE(std::find(compared.begin(), compared.end(), experiment), compared.end());
    EXPECT_TRUE(app.GetMainFrame()->MdiArea()->subWindowList().isEmpty());

    // The stored experiment opens in run state 1; a second open brings the same window forward.
    CoreStatus status;
    CExpProject* shown = daq->OpenExperimentDocument(experiment, status);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(status.id(), 0u);
    auto* stored = qobject_cast<CExpFrame*>(app.GetMainFrame()->MdiArea()->activeSubWindow());
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetDocument()->GetRunState(), 1);
    EXPECT_EQ(stored->GetDocument()->GetProject(), shown);
    EXPECT_EQ(stored->GetDocument()->GetTitle(), CDAQIO::GetDAQFileName(experiment));
    EXPECT_EQ(shown->FindRpmSignalData()->GetChildCount(), 1);
    auto* other = app.GetMainFrame()->MdiArea()->addSubWindow(new QWidget);
    other->show();
    app.GetMainFrame()->MdiArea()->setActiveSubWindow(other);
    EXPECT_EQ(daq->OpenExperimentDocument(experiment, status), nullptr);
    EXPECT_EQ(status.id(), 0u) << "an open window is no failure";
    EXPECT_EQ(app.GetMainFrame()->MdiArea()->activeSubWindow(), stored);
    // The double-click's way opens nothing new either.
    EXPECT_EQ(app.OpenDataView(experiment, nullptr), stored);

    // One new measurement at a time.
    EXPECT_NE(app.NewDAQSystemDocument(FALSE), nullptr);
    EXPECT_EQ(app.NewDAQSystemDocument(FALSE), nullptr);

    CloseWithoutSaving(app);
    EXPECT_TRUE(app.GetMainFrame()->MdiArea()->subWindowList().size() <= 1);
    CDAQ::Release();
}


// The demo saved into a new folder takes its measurements along: an
// experiment of the copy opens from the copy's own data folder, with no
// message, before and after the copy is opened again from disk.
class DemoInSubWindows : public DemoProjectTest {
protected:
    void BeforeOpening() override { app.GetMainFrame()->MdiArea()->setViewMode(QMdiArea::SubWindowView); }
};

TEST_F(DemoInSubWindows, AProjectSavedIntoANewFolderOpensItsExperimentsFromItsOwnData)
{
    const QString copy = env.tempPath() + QStringLiteral("/Copies/Demo2/Demo2.vrn");
    env.ui().Clear();
    env.ui().QueueFiles({copy});
    EXPECT_TRUE(app.ExecuteCommand(Cmd::ProjectSaveAs));
    ASSERT_EQ(app.GetProjectDocument()->GetPathName(), copy);
    EXPECT_TRUE(env.ui().Messages().empty());

    for (int pass = 0; pass < 2; ++pass) {
        CDaqProject* daq = app.GetProjectDocument()->GetProject()->GetDaqProject(0);
        ASSERT_NE(daq, nullptr);
        auto* experiment = FirstOf<CDAQExperiment>(daq);
        ASSERT_NE(experiment, nullptr);
        EXPECT_EQ(CDAQIO::GetDAQFilePath(experiment),
                  env.tempPath() + QStringLiteral("/Copies/Demo2/Data/") + CDAQIO::GetDAQFileName(experiment));
        CoreStatus status;
        CExpProject* shown = daq->OpenExperimentDocument(experiment, status);
        ASSERT_NE(shown, nullptr) << pass;
        EXPECT_EQ(status.id(), 0u) << pass;
        EXPECT_TRUE(env.ui().Messages().empty())
            << pass << ": " << (env.ui().Messages().empty() ? std::string() : env.ui().Messages()[0].toStdString());
        ASSERT_NE(shown->FindRpmSignalData(), nullptr);
        EXPECT_GT(shown->FindRpmSignalData()->GetChildCount(), 0) << pass;

        CloseWithoutSaving(app);
        if (pass == 0) {
            ASSERT_NE(app.OpenDocumentFile(copy), nullptr);
            env.ui().Clear();
        }
    }
}


// An experiment whose .daq file was written by another program (its first
// header string lacks the marker) opens no window and says so once, with
// the file's path.
TEST(ExperimentRoad, AForeignDaqFileIsNamedOnceAndOpensNothing)
{
    testing_support::TestEnvironment env;
    const CScopedHook services = NoStartupServices();
    CVARNOApp app;
    ASSERT_TRUE(app.InitInstance(QStringList()));
    QMdiArea* mdi = app.GetMainFrame()->MdiArea();
    mdi->setViewMode(QMdiArea::SubWindowView);
    const QString demoFile = MakeQuietDemo(env.tempPath());
    ASSERT_FALSE(demoFile.isEmpty());
    CVARNODoc* doc = app.OpenDocumentFile(demoFile);
    ASSERT_NE(doc, nullptr);
    CDaqProject* daq = doc->GetProject()->GetDaqProject(0);
    ASSERT_NE(daq, nullptr);
    auto* experiment = FirstOf<CDAQExperiment>(daq);
    ASSERT_NE(experiment, nullptr);
    const QString path = CDAQIO::GetDAQFilePath(experiment);
    ASSERT_TRUE(QFile::exists(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(testing_support::Store([](CArchive& ar) {
        ar << QStringLiteral("Another program") << QStringLiteral("x") << QStringLiteral("y") << QStringLiteral("z");
    }));
    file.close();

    env.ui().Clear();
    const int windows = static_cast<int>(mdi->subWindowList().size());
    // Double-clicked in the tree, as a user opens it.
    EXPECT_EQ(app.OpenDataView(experiment, nullptr), nullptr);
    EXPECT_EQ(env.ui().Messages(), std::vector<QString>{FormatResString(CDAQIO::kMsgInvalid, {path})});
    EXPECT_EQ(static_cast<int>(mdi->subWindowList().size()), windows);
    CloseWithoutSaving(app);
}

// A recording whose rewrite in place (a file of more names) was killed in
// the middle of its copy, part new and part old under every name, is put
// back where it is read, and the user told with its name: at the
// project's open (killed before it), and at the experiment window's open
// (killed while the project was open: a save of another program). The
// window opens on the old recording; nothing is left beside it.
TEST(ExperimentRoad, ARecordingCutShortInItsRewriteIsPutBackWhereItIsOpenedAndTold)
{
    for (const bool whileOpen : {false, true}) {
        SCOPED_TRACE(whileOpen ? "killed while the project was open" : "killed before the project's open");
        testing_support::TestEnvironment env;
        const CScopedHook services = NoStartupServices();
        CVARNOApp app;
        ASSERT_TRUE(app.InitInstance(QStringList()));
        QMdiArea* mdi = app.GetMainFrame()->MdiArea();
        mdi->setViewMode(QMdiArea::SubWindowView);
        const QString project = CopyOfDemo(env.tempPath() + QStringLiteral("/Shared"));
        ASSERT_FALSE(project.isEmpty());
        CVARNODoc* doc = app.OpenDocumentFile(project);
        ASSERT_NE(doc, nullptr);
        auto* experiment = FirstOf<CDAQExperiment>(doc->GetProject()->GetDaqProject(0));
        ASSERT_NE(experiment, nullptr);
        const QString path = CDAQIO::GetDAQFilePath(experiment);
        const QDir data(QFileInfo(path).path());
        const QStringList recordings = data.entryList({QStringLiteral("*.daq")}, QDir::Files, QDir::Name);
        ASSERT_GE(recordings.size(), 2);
        const QString another = data.filePath(recordings[0] == QFileInfo(path).fileName() ? recordings[1] : recordings[0]);
        const QString otherName = env.tempPath() + QStringLiteral("/also.daq");
        ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(otherName).constData()), 0);
        auto bytesOf = [](const QString& file) {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray old = bytesOf(path);
        const QByteArray newer = bytesOf(another) + QByteArray(old.size(), 'x'); // longer than the old
        const long after = std::min<long>(100000, old.size() / 2);

        if (!whileOpen)
            CloseWithoutSaving(app);
        testing_support::KillRewriteInPlace(path, newer, after);
        ASSERT_TRUE(bytesOf(path) != old && bytesOf(otherName) == bytesOf(path));
        env.ui().Clear();
        if (!whileOpen) {
            doc = app.OpenDocumentFile(project);
            ASSERT_NE(doc, nullptr);
            experiment = FirstOf<CDAQExperiment>(doc->GetProject()->GetDaqProject(0));
            ASSERT_NE(experiment, nullptr);
            EXPECT_EQ(env.ui().Messages(),
                      std::vector<QString>{FormatResString(FileWriteIds::CutShortPutBack, {QDir::toNativeSeparators(path)})});
            env.ui().Clear();
        }
        // Double-clicked in the tree, as a user opens it.
        const int windows = static_cast<int>(mdi->subWindowList().size());
        EXPECT_NE(app.OpenDataView(experiment, nullptr), nullptr);
        EXPECT_EQ(static_cast<int>(mdi->subWindowList().size()), windows + 1);
        if (whileOpen) {
            EXPECT_EQ(env.ui().Messages(),
                      std::vector<QString>{FormatResString(FileWriteIds::CutShortPutBack, {QDir::toNativeSeparators(path)})});
        } else {
            EXPECT_TRUE(env.ui().Messages().empty());
        }
        EXPECT_TRUE(bytesOf(path) == old);
        EXPECT_TRUE(bytesOf(otherName) == old);
        EXPECT_TRUE(data.entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("varno")).isEmpty());
        CloseWithoutSaving(app);
    }
}

// The DAQ settings name a pulse channel that the connected unit lacks, so
// the channels of the new measurement cannot be set up. The property
// window's OK says so and the new measurement window closes at once: no
// question whether to go on measuring, so neither a second window (Yes) nor
// a comparison of data that were never measured (No). The property window
// comes back for another try.
TEST(ExperimentRoad, ASetUpThatFailsClosesTheNewMeasurementWithoutAskingToGoOn)
{
    for (const int answer : {IDYES, IDNO}) {
        // One unit of 16 channels; the pulse on the 41st.
        SimulatedRoad road;
        ASSERT_TRUE(road.Open(SimulatedRoad::kOwnDemo, [](CDAQConfig& c) { c.SetPulseChannel(40); }));
        acq_test::SimFixture& sim = road.sim;
        CVARNOApp& app = road.app;
        CDaqProject* daq = road.daq;
        QMdiArea* mdi = app.GetMainFrame()->MdiArea();

        int comparisons = 0;
        const CScopedHook runner = InstallHook(SetDialogRunner, [&comparisons](QDialog& dialog) {
            if (dynamic_cast<CDlgExpDataComp*>(&dialog))
                ++comparisons;
            return int(QDialog::Accepted);
        });
        SelectIn(app, daq);
        app.ExecuteCommand(Cmd::ExperimentProperties);
        CDlgExpProperty2* properties = CDlgExpProperty2::GetInstance(app.GetMainFrame());
        ASSERT_NE(properties, nullptr);
        sim.env().ui().Clear();
        for (int i = 0; i < 3; ++i)
            sim.env().ui().QueueAnswer(answer);
        properties->OnOK();
        QCoreApplication::processEvents();

        QStringList messages;
        for (const QString& m : sim.env().ui().Messages())
            messages << m;
        const QStringList expected{FormatResString(ExpDocIds::ChannelUnusable, {41}), ResString(ExpDocIds::SetupFailed)};
        EXPECT_EQ(messages.join(QStringLiteral(" | ")).toStdString(), expected.join(QStringLiteral(" | ")).toStdString());
        EXPECT_EQ(comparisons, 0) << answer;
        for (QMdiSubWindow* w : mdi->subWindowList())
            EXPECT_EQ(qobject_cast<CExpFrame*>(w), nullptr) << "a measurement window stayed or opened: " << answer;
        EXPECT_EQ(CDlgExpProperty2::GetInstance(app.GetMainFrame()), properties);
        EXPECT_TRUE(properties->isVisible());

        CloseWithoutSaving(app);
        CDAQ::Release();
    }
}

// A project whose folder cannot be written (here it lies below a regular
// file, which holds for every user, root too) takes no new experiment: the
// property window's OK says that the record cannot be stored and where,
// once, before it asks for the set-up pictures (they would go into that
// folder), makes no experiment (none in the group, none in the project
// tree, no window) and comes back for another try.
TEST(ExperimentRoad, ANewExperimentWhoseFileCannotBeWrittenIsRefusedAndAddsNothing)
{
    SimulatedRoad road;
    ASSERT_TRUE(road.Open(SimulatedRoad::kOwnDemo));
    acq_test::SimFixture& sim = road.sim;
    CVARNOApp& app = road.app;
    CVARNODoc* doc = road.doc;
    CDaqProject* daq = road.daq;
    QMdiArea* mdi = app.GetMainFrame()->MdiArea();
    auto* group = dynamic_cast<CVARNOExp*>(FirstOf<CDAQExperiment>(daq)->GetOwner());
    ASSERT_NE(group, nullptr);
    const int before = group->GetChildCount();
    const int counter = group->GetExperimentCounter();
    doc->SetModifiedFlag(FALSE);
    const QString blocker = sim.env().tempPath() + QStringLiteral("/blocker");
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    doc->SetPathName(blocker + QStringLiteral("/Demo.vrn"));
    const QString dataFolder = GetProjectDataFolder();
    CMTreeCtrlEx* projectTree = app.GetMainFrame()->ProjectWindow()->GetTreeOfProject(daq);
    ASSERT_NE(projectTree, nullptr);
    ASSERT_TRUE(projectTree->IndexOf(group).isValid());
    const int rows = projectTree->rowCount(projectTree->IndexOf(group));

    int pictureChecks = 0;
    const CScopedHook runner = InstallHook(SetDialogRunner, [&pictureChecks](QDialog& dialog) {
        if (dynamic_cast<CDlgCheckExpPics*>(&dialog))
            ++pictureChecks;
        return static_cast<int>(QDialog::Accepted);
    });
    SelectIn(app, daq);
    app.ExecuteCommand(Cmd::ExperimentProperties);
    CDlgExpProperty2* properties = CDlgExpProperty2::GetInstance(app.GetMainFrame());
    ASSERT_NE(properties, nullptr);
    sim.env().ui().Clear();
    properties->OnOK();
    QCoreApplication::processEvents();

    EXPECT_EQ(sim.env().ui().Messages(),
              std::vector<QString>({FormatResString(CDAQIO::kMsgCannotStore, {QDir::toNativeSeparators(dataFolder)})}));
    EXPECT_EQ(pictureChecks, 0);
    EXPECT_EQ(group->GetChildCount(), before);
    EXPECT_EQ(group->GetExperimentCounter(), counter);
    EXPECT_EQ(projectTree->rowCount(projectTree->IndexOf(group)), rows);
    for (QMdiSubWindow* w : mdi->subWindowList())
        EXPECT_EQ(qobject_cast<CExpFrame*>(w), nullptr) << "a measurement window stayed or opened";
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(CDlgExpProperty2::GetInstance(app.GetMainFrame()), properties);
    EXPECT_TRUE(properties->isVisible());

    properties->OnCancel();
    QCoreApplication::processEvents();
    CloseWithoutSaving(app);
    CDAQ::Release();
}

// A project whose folder cannot be written any more once the measurement
// was set up (here it lies below a regular file, which holds for every
// user, root too): the start of a run says that the record cannot be
// stored and where, and starts nothing, so that no record is shown as if
// it had been kept. The set-up writes the new experiment's file: the demo
// is the test's own.
TEST(ExperimentRoad, ARunWhoseRecordCannotBeStoredIsRefusedBeforeItStarts)
{
    SimulatedRoad road;
    ASSERT_TRUE(road.Open(SimulatedRoad::kOwnDemo, ShortRuns));
    acq_test::SimFixture& sim = road.sim;
    CVARNOApp& app = road.app;
    CVARNODoc* doc = road.doc;
    const QString blocker = sim.env().tempPath() + QStringLiteral("/blocker");
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString demoPath = doc->GetPathName();

    const CScopedHook runner = InstallHook(SetDialogRunner, AcceptAllButTheComparison);
    CExpFrame* frame = road.NewMeasurement();
    ASSERT_NE(frame, nullptr);
    CExpDoc* expDoc = frame->GetDocument();
    doc->SetPathName(blocker + QStringLiteral("/Demo.vrn"));
    const QString dataFolder = GetProjectDataFolder();

    sim.env().ui().Clear();
    EXPECT_TRUE(app.UpdateCommand(Cmd::FwdTree1098).m_enabled);
    app.ExecuteCommand(Cmd::FwdTree1098);
    EXPECT_EQ(sim.env().ui().Messages(),
              std::vector<QString>({FormatResString(CDAQIO::kMsgCannotStore, {QDir::toNativeSeparators(dataFolder)})}));
    EXPECT_EQ(expDoc->GetRunManager().IsRunning(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(CFormProgress::GetInstance(), nullptr);
    EXPECT_EQ(CDlgDaqDataCheck::GetInstance(), nullptr);
    CDAQ::GetMultiInterface()->AbortWorkers();

    for (int i = 0; i < 3; ++i)
        sim.env().ui().QueueAnswer(IDNO);
    frame->close();
    QCoreApplication::processEvents();
    doc->SetPathName(demoPath);
    CloseWithoutSaving(app);
    CDAQ::Release();
}

// The bytes of a file; empty when it cannot be read.
QByteArray RoadFileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The acquisition data file of the first experiment of a new measurement's
// document; empty when it has no experiment.
QString FirstExperimentFile(CExpDoc* expDoc)
{
    const auto* experiment = dynamic_cast<CDAQExperiment*>(expDoc->GetProject()->GetChildList()[0]);
    return experiment ? CDAQIO::GetDAQFilePath(experiment) : QString();
}

// Closing the project while a run is sampling says so first: No keeps the
// run and the project; Yes stops the run as the progress form's Cancel
// does (nothing of it is stored), then the project closes as ever, with its
// save question.
TEST(ExperimentRoad, ClosingTheProjectWhileSamplingAsksFirstAndStoresNothingOfTheRun)
{
    SimulatedRoad road;
    ASSERT_TRUE(road.Open(SimulatedRoad::kOwnDemo, ShortRuns));
    acq_test::SimFixture& sim = road.sim;
    CVARNOApp& app = road.app;
    CVARNODoc* doc = road.doc;

    const CScopedHook runner = InstallHook(SetDialogRunner, AcceptAllButTheComparison);
    QPointer<CExpFrame> frame = road.NewMeasurement();
    ASSERT_NE(frame, nullptr);
    CExpDoc* expDoc = frame->GetDocument();
    const QString file = FirstExperimentFile(expDoc);
    ASSERT_FALSE(file.isEmpty());
    const QByteArray setUp = RoadFileBytes(file);
    ASSERT_FALSE(setUp.isEmpty());

    // The run is sampling.
    app.ExecuteCommand(Cmd::FwdTree1098);
    ASSERT_TRUE(PumpUntil([] { return CFormProgress::GetInstance() != nullptr; }));
    CFormProgress* form = CFormProgress::GetInstance();
    sim.clock().Advance(30000);
    ASSERT_TRUE(PumpUntil([form] { return form->StartButton()->isEnabled(); }));
    form->StartButton()->click();
    sim.clock().Advance(400);
    ASSERT_TRUE(expDoc->GetRunManager().IsRunning());
    doc->SetModifiedFlag(TRUE);

    // No: nothing changes, and the save question is not reached.
    sim.env().ui().Clear();
    sim.env().ui().QueueAnswer(IDNO);
    app.ExecuteCommand(Cmd::FileClose);
    QCoreApplication::processEvents();
    EXPECT_EQ(sim.env().ui().Messages(), std::vector<QString>({ResString(ExpTemplateIds::StopRecordingQuestion)}));
    EXPECT_EQ(app.GetProjectDocument(), doc);
    EXPECT_TRUE(expDoc->GetRunManager().IsRunning());
    EXPECT_EQ(CFormProgress::GetInstance(), form);
    ASSERT_FALSE(frame.isNull());

    // Yes: the run stops, then the save question (No: the demo stays as made).
    const QString projectName = QFileInfo(doc->GetPathName()).fileName();
    sim.env().ui().Clear();
    sim.env().ui().QueueAnswer(IDYES);
    sim.env().ui().QueueAnswer(IDNO);
    app.ExecuteCommand(Cmd::FileClose);
    QCoreApplication::processEvents();
    sim.clock().SetAutoAdvance(true);
    for (int i = 0; i < 5; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        acq_test::PumpPending();
    }
    // Windows closed with the project go at the next turn of the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const std::vector<QString> messages = sim.env().ui().Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], ResString(ExpTemplateIds::StopRecordingQuestion));
    EXPECT_EQ(messages[1], FormatResString(ProjectIds::AskToSave, {projectName}));
    EXPECT_EQ(app.GetProjectDocument(), nullptr);
    EXPECT_EQ(CFormProgress::GetInstance(), nullptr);
    EXPECT_TRUE(frame.isNull());
    EXPECT_EQ(CDlgDaqDataCheck::GetInstance(), nullptr);
    // The experiment's file is the one its set-up wrote: no data of the run.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), setUp);
    CDAQ::GetMultiInterface()->AbortWorkers();
    CDAQ::Release();
}
// Starts a run of the active measurement window and its sampling (the unit
// settled, the progress form's start pressed); the form, or null when the
// run did not get that far.
CFormProgress* StartRoadSampling(SimulatedRoad& road, CExpDoc* expDoc)
{
    road.app.ExecuteCommand(Cmd::FwdTree1098);
    if (!PumpUntil([] { return CFormProgress::GetInstance() != nullptr; }))
        return nullptr;
    CFormProgress* form = CFormProgress::GetInstance();
    road.sim.clock().Advance(30000);
    if (!PumpUntil([form] { return form->StartButton()->isEnabled(); }))
        return nullptr;
    form->StartButton()->click();
    road.sim.clock().Advance(400);
    return expDoc->GetRunManager().IsRunning() ? form : nullptr;
}

// An automation client's close of every document (CloseProjectFile, or the
// client leaving the bus) while a run samples asks nothing: the run stops
// and nothing of it is stored, and the project closes unsaved.
TEST(ExperimentRoad, AnAutomationCloseWhileSamplingStopsTheRunAndAsksNothing)
{
    SimulatedRoad road;
    ASSERT_TRUE(road.Open(SimulatedRoad::kOwnDemo, ShortRuns));
    const CScopedHook runner = InstallHook(SetDialogRunner, AcceptAllButTheComparison);
    QPointer<CExpFrame> frame = road.NewMeasurement();
    ASSERT_NE(frame, nullptr);
    CExpDoc* expDoc = frame->GetDocument();
    const QString file = FirstExperimentFile(expDoc);
    const QByteArray setUp = RoadFileBytes(file);
    ASSERT_FALSE(setUp.isEmpty());
    CFormProgress* form = StartRoadSampling(road, expDoc);
    ASSERT_NE(form, nullptr);
    road.doc->SetModifiedFlag(TRUE);
    const QString vrn = road.doc->GetPathName();
    const QByteArray vrnSaved = RoadFileBytes(vrn);

    road.sim.env().ui().Clear();
    const AppProxyHost host = MakeAppProxyHost();
    ASSERT_TRUE(host.closeAll);
    host.closeAll();
    road.sim.clock().SetAutoAdvance(true);
    for (int i = 0; i < 5; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        acq_test::PumpPending();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(road.sim.env().ui().Messages().empty()) << road.sim.env().ui().Messages().front().toStdString();
    EXPECT_EQ(road.app.GetProjectDocument(), nullptr);
    EXPECT_EQ(CFormProgress::GetInstance(), nullptr);
    EXPECT_TRUE(frame.isNull());
    EXPECT_EQ(CDlgDaqDataCheck::GetInstance(), nullptr);
    EXPECT_EQ(RoadFileBytes(file), setUp) << "nothing of the run is stored";
    EXPECT_EQ(RoadFileBytes(vrn), vrnSaved) << "the project is not saved";
    CDAQ::GetMultiInterface()->AbortWorkers();
    CDAQ::Release();
}

// Every way that would end a sampling run asks first, and says what ends:
// closing the project, the program (File > Exit), the window (its close
// box, Window > Close All). No keeps the run, the window and the project.
TEST(ExperimentRoad, EveryDoorThatWouldEndASamplingRunAsksFirstAndSaysWhatCloses)
{
    SimulatedRoad road;
    ASSERT_TRUE(road.Open(SimulatedRoad::kOwnDemo, ShortRuns));
    acq_test::SimFixture& sim = road.sim;
    CVARNOApp& app = road.app;
    CVARNODoc* doc = road.doc;
    const CScopedHook runner = InstallHook(SetDialogRunner, AcceptAllButTheComparison);
    QPointer<CExpFrame> frame = road.NewMeasurement();
    ASSERT_NE(frame, nullptr);
    CExpDoc* expDoc = frame->GetDocument();
    CFormProgress* form = StartRoadSampling(road, expDoc);
    ASSERT_NE(form, nullptr);

    struct Door {
        const char* name;
        std::function<void()> open;
        UINT question;
    };
    const Door doors[] = {
        {"Close Project", [&] { app.ExecuteCommand(Cmd::FileClose); }, ExpTemplateIds::StopRecordingQuestion},
        {"File > Exit", [&] { app.ExecuteCommand(Cmd::AppExit); }, ExpTemplateIds::StopRecordingToExit},
        {"the window's close box", [&] { frame->close(); }, ExpTemplateIds::StopRecordingToCloseWindow},
        {"Window > Close All", [&] { app.ExecuteCommand(Cmd::WindowCloseAll); },
         ExpTemplateIds::StopRecordingToCloseWindow},
    };
    for (const Door& door : doors) {
        sim.env().ui().Clear();
        sim.env().ui().QueueAnswer(IDNO);
        door.open();
        QCoreApplication::processEvents();
        EXPECT_EQ(sim.env().ui().Messages(), std::vector<QString>({ResString(door.question)})) << door.name;
        ASSERT_FALSE(frame.isNull()) << door.name;
        EXPECT_TRUE(frame->isVisible()) << door.name;
        EXPECT_TRUE(expDoc->GetRunManager().IsRunning()) << door.name;
        EXPECT_EQ(CFormProgress::GetInstance(), form) << door.name;
        EXPECT_EQ(app.GetProjectDocument(), doc) << door.name;
        EXPECT_FALSE(app.GetMainFrame()->IsClosing()) << door.name;
    }
    // The texts differ: each says what closes.
    EXPECT_NE(ResString(ExpTemplateIds::StopRecordingToExit), ResString(ExpTemplateIds::StopRecordingQuestion));
    EXPECT_NE(ResString(ExpTemplateIds::StopRecordingToCloseWindow), ResString(ExpTemplateIds::StopRecordingQuestion));

    sim.env().ui().QueueAnswer(IDYES);
    CloseWithoutSaving(app);
    CDAQ::GetMultiInterface()->AbortWorkers();
    CDAQ::Release();
}

// Yes to closing the measurement window while it samples stops the run as
// the progress form's Cancel does: nothing of it is stored (the file is the
// one the set-up wrote), and the window closes as a measurement's window
// does, asking whether to go on (No: the comparison).
TEST(ExperimentRoad, YesToClosingTheWindowWhileSamplingStopsTheRunAndStoresNothing)
{
    SimulatedRoad road;
    ASSERT_TRUE(road.Open(SimulatedRoad::kOwnDemo, ShortRuns));
    acq_test::SimFixture& sim = road.sim;
    CVARNOApp& app = road.app;
    const CScopedHook runner = InstallHook(SetDialogRunner, AcceptAllButTheComparison);
    QPointer<CExpFrame> frame = road.NewMeasurement();
    ASSERT_NE(frame, nullptr);
    CExpDoc* expDoc = frame->GetDocument();
    const QString file = FirstExperimentFile(expDoc);
    ASSERT_FALSE(file.isEmpty());
    const QByteArray setUp = RoadFileBytes(file);
    ASSERT_FALSE(setUp.isEmpty());
    ASSERT_NE(StartRoadSampling(road, expDoc), nullptr);

    sim.env().ui().Clear();
    sim.env().ui().QueueAnswer(IDYES);
    sim.env().ui().QueueAnswer(IDNO);
    frame->close();
    sim.clock().SetAutoAdvance(true);
    for (int i = 0; i < 5; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        acq_test::PumpPending();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(sim.env().ui().Messages(), std::vector<QString>({ResString(ExpTemplateIds::StopRecordingToCloseWindow),
                                                               ResString(ExpDocIds::ContinueQuestion)}));
    EXPECT_TRUE(frame.isNull());
    EXPECT_EQ(CFormProgress::GetInstance(), nullptr);
    EXPECT_EQ(CDlgDaqDataCheck::GetInstance(), nullptr);
    EXPECT_EQ(RoadFileBytes(file), setUp);

    CloseWithoutSaving(app);
    CDAQ::GetMultiInterface()->AbortWorkers();
    CDAQ::Release();
}

// The program's message boxes as a user meets them: while the question is
// open, the event loop of a real box runs, so what happens meanwhile is let
// happen before the answer.
class QuestionOpenSink : public CRecordingUiSink {
public:
    int MessageBox(const QString& text, const QString& caption, UINT type) override
    {
        if (whileOpen && text == question)
            std::exchange(whileOpen, {})();
        return CRecordingUiSink::MessageBox(text, caption, type);
    }
    QString question;
    std::function<void()> whileOpen;
};

// The run ends by itself while the question whether to stop it is open (its
// record is short) and is stored as every finished run is. After Yes the
// user is told that it was stored, not thrown away as the question said;
// the project's save question follows as ever.
TEST(ExperimentRoad, ARunThatEndsWhileTheStopQuestionIsOpenIsSaidToBeStored)
{
    SimulatedRoad road;
    ASSERT_TRUE(road.Open(SimulatedRoad::kOwnDemo, ShortRuns));
    acq_test::SimFixture& sim = road.sim;
    CVARNOApp& app = road.app;
    CVARNODoc* doc = road.doc;
    const CScopedHook runner = InstallHook(SetDialogRunner, AcceptAllButTheComparison);
    QPointer<CExpFrame> frame = road.NewMeasurement();
    ASSERT_NE(frame, nullptr);
    CExpDoc* expDoc = frame->GetDocument();
    const QString file = FirstExperimentFile(expDoc);
    ASSERT_FALSE(file.isEmpty());
    const QByteArray setUp = RoadFileBytes(file);
    ASSERT_NE(StartRoadSampling(road, expDoc), nullptr);

    QuestionOpenSink sink;
    sink.question = ResString(ExpTemplateIds::StopRecordingQuestion);
    bool ended = false;
    QPointer<CExpTreeView> tree = frame->TreeView();
    sink.whileOpen = [&] {
        sim.clock().SetAutoAdvance(true);
        ended = PumpUntil([&] { return tree && !tree->IsRunGoing() && CDlgDaqDataCheck::GetInstance() != nullptr; });
    };
    const CScopedHook sinkHook = InstallHook(SetUiSink, static_cast<IUiSink*>(&sink));
    const QString projectName = QFileInfo(doc->GetPathName()).fileName();
    sink.QueueAnswer(IDYES);
    sink.QueueAnswer(IDNO);
    app.ExecuteCommand(Cmd::FileClose);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(ended);
    EXPECT_EQ(sink.Messages(), std::vector<QString>({ResString(ExpTemplateIds::StopRecordingQuestion),
                                                     ResString(ExpTemplateIds::RecordingEndedAndStored),
                                                     FormatResString(ProjectIds::AskToSave, {projectName})}));
    EXPECT_EQ(app.GetProjectDocument(), nullptr);
    // The file holds the run, as the user was told.
    const QByteArray stored = RoadFileBytes(file);
    EXPECT_GT(stored.size(), setUp.size());
    CDAQ::GetMultiInterface()->AbortWorkers();
    CDAQ::Release();
}
} // namespace


// Deletes in the experiment window wait for the user's save: No to both
// questions of Close Project leaves the project file and the .daq file as
// they were; Yes to the project's question writes both (and the window's
// question is not needed then); Save Project writes both, and closing then
// asks nothing.
TEST(ExperimentRoad, DeletesInTheExperimentWindowFollowTheSaveAnswers)
{
    SimulatedRoad road;
    ASSERT_TRUE(road.Open(SimulatedRoad::kOwnDemo));
    CVARNOApp& app = road.app;
    CRecordingUiSink& ui = road.sim.env().ui();
    const QString vrn = road.doc->GetPathName();
    const QString projectName = QFileInfo(vrn).fileName();
    std::vector<CDAQExperiment*> experiments = ExperimentsOf(road.daq);
    ASSERT_GE(experiments.size(), 2u);
    const QString daqFile = CDAQIO::GetDAQFilePath(experiments[0]);
    const QByteArray vrnSaved = RoadFileBytes(vrn);
    const QByteArray daqSaved = RoadFileBytes(daqFile);
    ASSERT_FALSE(vrnSaved.isEmpty());
    ASSERT_FALSE(daqSaved.isEmpty());
    for (CDAQExperiment* e : experiments)
        ASSERT_GE(ReadStoredExperiment(e).pulseSets, 1) << "the demo's experiments are measured";
    auto reopen = [&] {
        road.doc = app.OpenDocumentFile(vrn);
        road.daq = road.doc ? road.doc->GetProject()->GetDaqProject(0) : nullptr;
        experiments = ExperimentsOf(road.daq);
        return experiments.size() >= 2;
    };

    // "DAQ System" > Delete > Yes: the window is empty, the files are not.
    CExpFrame* frame = OpenStoredExperiment(app, experiments[0]);
    ASSERT_NE(frame, nullptr);
    const QString windowQuestion = FormatResString(ProjectIds::AskToSave, {frame->GetDocument()->GetTitle()});
    CExpProject* p = frame->GetDocument()->GetProject();
    frame->TreeView()->SetCurrentElement(p);
    ui.QueueAnswer(IDYES);
    ASSERT_TRUE(frame->TreeView()->ExecuteCommand(ExpTreeCmd::Delete));
    EXPECT_EQ(p->FindRpmSignalData()->GetChildCount(), 0);
    EXPECT_EQ(RoadFileBytes(daqFile), daqSaved);
    EXPECT_TRUE(road.doc->IsModified());

    // Close Project, No and No: both files as they were saved.
    ui.Clear();
    ui.QueueAnswer(IDNO);
    ui.QueueAnswer(IDNO);
    app.ExecuteCommand(Cmd::FileClose);
    EXPECT_EQ(ui.Messages(), (std::vector<QString>{FormatResString(ProjectIds::AskToSave, {projectName}), windowQuestion}));
    EXPECT_EQ(app.GetProjectDocument(), nullptr);
    EXPECT_EQ(RoadFileBytes(vrn), vrnSaved);
    EXPECT_EQ(RoadFileBytes(daqFile), daqSaved);

    // Reopened: the data set is there. It goes (data set > Delete > Yes),
    // then Close Project and Yes: the project's save writes the file too.
    ASSERT_TRUE(reopen());
    frame = OpenStoredExperiment(app, experiments[0]);
    ASSERT_NE(frame, nullptr);
    p = frame->GetDocument()->GetProject();
    const int measured = p->FindRpmSignalData()->GetChildCount();
    ASSERT_GE(measured, 1);
    frame->TreeView()->SetCurrentElement(p->FindRpmSignalData()->GetChild(0));
    ui.Clear();
    ui.QueueAnswer(IDYES);
    ASSERT_TRUE(frame->TreeView()->ExecuteCommand(ExpTreeCmd::Delete));
    ui.Clear();
    ui.QueueAnswer(IDYES);
    app.ExecuteCommand(Cmd::FileClose);
    EXPECT_EQ(ui.Messages(), std::vector<QString>{FormatResString(ProjectIds::AskToSave, {projectName})});
    EXPECT_EQ(app.GetProjectDocument(), nullptr);
    EXPECT_NE(RoadFileBytes(daqFile), daqSaved);

    // Reopened: the file lacks that data set. Another experiment's "DAQ
    // System" > Delete > Yes, then File > Save Project: its file holds no
    // data set, and closing asks nothing.
    ASSERT_TRUE(reopen());
    EXPECT_EQ(ReadStoredExperiment(experiments[0]).pulseSets, measured - 1);
    frame = OpenStoredExperiment(app, experiments[1]);
    ASSERT_NE(frame, nullptr);
    p = frame->GetDocument()->GetProject();
    ASSERT_GE(p->FindRpmSignalData()->GetChildCount(), 1);
    frame->TreeView()->SetCurrentElement(p);
    ui.QueueAnswer(IDYES);
    ASSERT_TRUE(frame->TreeView()->ExecuteCommand(ExpTreeCmd::Delete));
    ui.Clear();
    app.ExecuteCommand(Cmd::ProjectSave);
    EXPECT_TRUE(ui.Messages().empty());
    EXPECT_FALSE(frame->GetDocument()->IsModified());
    EXPECT_EQ(ReadStoredExperiment(experiments[1]).pulseSets, 0);
    app.ExecuteCommand(Cmd::FileClose);
    EXPECT_TRUE(ui.Messages().empty());
    EXPECT_EQ(app.GetProjectDocument(), nullptr);
    CDAQ::Release();
}

// A sensor's texts edited in the experiment window (data element >
// Properties > OK) are kept by Save Project and by Yes to the window's save
// question; closing the window or the project with the edit unsaved asks,
// and No leaves the file as it was. The experiment's texts edited in the
// tree's property dialog mark the project modified as well.
TEST(ExperimentRoad, SensorAndExperimentTextsFollowTheSaveAnswers)
{
    SimulatedRoad road;
    ASSERT_TRUE(road.Open(SimulatedRoad::kOwnDemo));
    CVARNOApp& app = road.app;
    CRecordingUiSink& ui = road.sim.env().ui();
    auto* experiment = FirstOf<CDAQExperiment>(road.daq);
    ASSERT_NE(experiment, nullptr);
    const QString daqFile = CDAQIO::GetDAQFilePath(experiment);
    const QString firstId = ReadStoredExperiment(experiment).firstSensor;
    ASSERT_FALSE(firstId.isEmpty());
    QString typed;
    const CScopedHook runner = InstallHook(SetDialogRunner, [&typed](QDialog& d) {
        if (auto* sensor = dynamic_cast<CDlgSensorProperty*>(&d)) {
            sensor->IdEdit()->setText(typed);
            sensor->ManufacturerEdit()->setText(QStringLiteral("Maker ") + typed);
            sensor->accept();
            return d.result();
        }
        return int(QDialog::Accepted);
    });
    // The sensor of the first datum of the experiment's own excitation
    // renamed in the window; gives its window.
    auto edit = [&](const QString& id) -> CExpFrame* {
        CExpFrame* frame = OpenStoredExperiment(app, experiment);
        CExpProject* p = frame ? frame->GetDocument()->GetProject() : nullptr;
        CMElement* own = p ? p->FindExperimentExcitation(0) : nullptr;
        if (!own || own->GetChildCount() == 0 || own->GetChild(0)->GetChildCount() == 0)
            return nullptr;
        frame->TreeView()->SetCurrentElement(own->GetChild(0)->GetChild(0));
        typed = id;
        frame->TreeView()->ExecuteCommand(ExpTreeCmd::Properties);
        return frame;
    };

    // Closing the window asks: No closes it and the file keeps the old ID.
    QPointer<CExpFrame> frame = edit(QStringLiteral("S-NO"));
    ASSERT_NE(frame, nullptr);
    const QString windowQuestion = FormatResString(ProjectIds::AskToSave, {frame->GetDocument()->GetTitle()});
    ASSERT_TRUE(frame->GetDocument()->IsModified()) << "the edit was taken";
    const QByteArray daqSaved = RoadFileBytes(daqFile);
    ui.Clear();
    ui.QueueAnswer(IDNO);
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(ui.Messages(), std::vector<QString>{windowQuestion});
    EXPECT_EQ(RoadFileBytes(daqFile), daqSaved);
    // Yes writes it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    frame = edit(QStringLiteral("S-YES"));
    ASSERT_NE(frame, nullptr);
    ui.Clear();
    ui.QueueAnswer(IDYES);
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(ui.Messages(), std::vector<QString>{windowQuestion});
    EXPECT_EQ(ReadStoredExperiment(experiment).firstSensor, QStringLiteral("S-YES"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Save Project keeps an edit; closing the project then asks nothing.
    frame = edit(QStringLiteral("S-SAVED"));
    ASSERT_NE(frame, nullptr);
    ui.Clear();
    app.ExecuteCommand(Cmd::ProjectSave);
    EXPECT_EQ(ReadStoredExperiment(experiment).firstSensor, QStringLiteral("S-SAVED"));
    EXPECT_FALSE(frame->GetDocument()->IsModified());
    const QString vrn = road.doc->GetPathName();
    app.ExecuteCommand(Cmd::FileClose);
    EXPECT_TRUE(ui.Messages().empty());
    ASSERT_EQ(app.GetProjectDocument(), nullptr);

    // An edit left unsaved when the project closes is asked about: the
    // project itself is unchanged, so the window's question is the only one.
    road.doc = app.OpenDocumentFile(vrn);
    ASSERT_NE(road.doc, nullptr);
    experiment = FirstOf<CDAQExperiment>(road.doc->GetProject()->GetDaqProject(0));
    frame = edit(QStringLiteral("S-DROPPED"));
    ASSERT_NE(frame, nullptr);
    const QByteArray daqKept = RoadFileBytes(daqFile);
    ui.Clear();
    ui.QueueAnswer(IDNO);
    app.ExecuteCommand(Cmd::FileClose);
    EXPECT_EQ(ui.Messages(), std::vector<QString>{windowQuestion});
    EXPECT_EQ(app.GetProjectDocument(), nullptr);
    EXPECT_EQ(RoadFileBytes(daqFile), daqKept);

    // The experiment's texts of the tree's property dialog (its edit mode)
    // mark the project modified as well as the window.
    road.doc = app.OpenDocumentFile(vrn);
    ASSERT_NE(road.doc, nullptr);
    experiment = FirstOf<CDAQExperiment>(road.doc->GetProject()->GetDaqProject(0));
    frame = OpenStoredExperiment(app, experiment);
    ASSERT_NE(frame, nullptr);
    ASSERT_FALSE(road.doc->IsModified());
    frame->TreeView()->SetCurrentElement(frame->GetDocument()->GetProject());
    ASSERT_TRUE(frame->TreeView()->ExecuteCommand(ExpTreeCmd::Properties));
    CDlgExpProperty* texts = CDlgExpProperty::GetInstance(frame->TreeView());
    ASSERT_NE(texts, nullptr);
    texts->TextEdit(1)->setText(QStringLiteral("edited in the window"));
    texts->OnOK();
    EXPECT_TRUE(frame->GetDocument()->IsModified());
    EXPECT_TRUE(road.doc->IsModified());
    CloseWithoutSaving(app);
    CDAQ::Release();
}

namespace {

// Records one run in the active measurement window: started, sampled for a
// while, stopped, and stored (the data check opens on the stored record).
bool RecordOneRun(SimulatedRoad& road, CExpDoc* expDoc)
{
    CFormProgress* form = StartRoadSampling(road, expDoc);
    if (!form)
        return false;
    form->StopButton()->click();
    road.sim.clock().SetAutoAdvance(true);
    const bool stored = PumpUntil([] { return CDlgDaqDataCheck::GetInstance() != nullptr; });
    CDAQ::GetMultiInterface()->AbortWorkers();
    road.sim.clock().SetAutoAdvance(false);
    return stored;
}

// Opens a project file in the road's application with short runs; false
// when it has no DAQ project.
bool OpenInRoad(SimulatedRoad& road, const QString& path)
{
    CloseWithoutSaving(road.app);
    road.doc = road.app.OpenDocumentFile(path);
    road.daq = road.doc ? road.doc->GetProject()->GetDaqProject(0) : nullptr;
    if (road.daq)
        ShortRuns(*road.daq->GetDAQConfig());
    return road.daq != nullptr;
}

// The first experiment of a new measurement's document.
CDAQExperiment* FirstNewExperiment(CExpDoc* expDoc)
{
    return dynamic_cast<CDAQExperiment*>(expDoc->GetProject()->GetChildList()[0]);
}

} // namespace

// A.vrn and B.vrn read one data folder. B records a new experiment of a
// group and, in the first row, is saved: B's file is then B's, and A's new
// experiment of that group takes the next name, leaving B's file byte for
// byte and saying nothing; B opens the experiment with its record. A file
// no saved project file reads (B not saved: its program may still be
// recording into it) is left byte for byte too, and A's new experiment
// takes the next name; A says only what is known: no saved project file
// reads it, another program may hold it. While a project file beside
// cannot be read, what it reads cannot be told: the name is passed over
// and nothing is said.
TEST(ExperimentRoad, ANewExperimentTakesANameNoFileOfTheDataFolderHasAndLeavesTheFileAlone)
{
    const struct {
        const char* name;
        bool bSaved;
        bool unreadableBeside;
    } cases[] = {
        {"B saved its recording", true, false},
        {"B closed without saving", false, false},
        {"B closed without saving, a project file that cannot be read beside", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedRoad road;
        ASSERT_TRUE(road.Open(SimulatedRoad::kSharedDemo));
        CRecordingUiSink& ui = road.sim.env().ui();
        const QString a = CopyOfDemo(road.sim.env().tempPath() + QStringLiteral("/shared"));
        ASSERT_FALSE(a.isEmpty());
        const QString b = QFileInfo(a).absolutePath() + QStringLiteral("/B.vrn");
        ASSERT_TRUE(QFile::copy(a, b));
        const CScopedHook runner = InstallHook(SetDialogRunner, AcceptAllButTheComparison);

        // In B: a new experiment, recorded.
        ASSERT_TRUE(OpenInRoad(road, b));
        CExpFrame* frame = road.NewMeasurement();
        ASSERT_NE(frame, nullptr);
        CDAQExperiment* bExperiment = FirstNewExperiment(frame->GetDocument());
        ASSERT_NE(bExperiment, nullptr);
        const int bNumber = bExperiment->GetNumber();
        const QString bFile = CDAQIO::GetDAQFilePath(bExperiment);
        ASSERT_TRUE(RecordOneRun(road, frame->GetDocument()));
        if (c.bSaved) {
            ASSERT_TRUE(road.doc->DoFileSave());
        }
        CloseWithoutSaving(road.app);
        if (c.unreadableBeside) {
            QFile damaged(QFileInfo(a).absolutePath() + QStringLiteral("/C.vrn"));
            ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
            damaged.write("not a project file");
        }
        const FileSum recorded = SumOf(bFile);
        ASSERT_GT(recorded.size, 0);

        // In A, which has no such experiment: a new experiment of the group.
        ASSERT_TRUE(OpenInRoad(road, a));
        ui.Clear();
        frame = road.NewMeasurement();
        ASSERT_NE(frame, nullptr);
        CDAQExperiment* aExperiment = FirstNewExperiment(frame->GetDocument());
        ASSERT_NE(aExperiment, nullptr);
        const QString aside = SetAsideRecordingPath(bFile, 1);
        EXPECT_EQ(aExperiment->GetNumber(), bNumber + 1);
        EXPECT_NE(CDAQIO::GetDAQFilePath(aExperiment), bFile);
        EXPECT_EQ(SumOf(bFile), recorded) << "B's recording is left as it was";
        EXPECT_FALSE(QFileInfo::exists(aside));
        if (c.bSaved || c.unreadableBeside) {
            EXPECT_TRUE(ui.Messages().empty()) << ui.Messages().front().toStdString();
        } else {
            EXPECT_EQ(ui.Messages(),
                      std::vector<QString>({FormatResString(CDAQIO::kMsgLeftAlone,
                                                            {QDir::toNativeSeparators(QFileInfo(bFile).absolutePath()),
                                                             QFileInfo(bFile).fileName()})}));
        }
        CloseWithoutSaving(road.app);
        EXPECT_EQ(SumOf(bFile), recorded) << "A's closing leaves it too";

        // B opened again shows its experiment with the record.
        if (c.bSaved) {
            ASSERT_TRUE(OpenInRoad(road, b));
            CDAQExperiment* reopened = nullptr;
            for (CDAQExperiment* e : ExperimentsOf(road.daq))
                if (CDAQIO::GetDAQFilePath(e) == bFile)
                    reopened = e;
            ASSERT_NE(reopened, nullptr);
            EXPECT_EQ(ReadStoredExperiment(reopened).pulseSets, 1);
            CloseWithoutSaving(road.app);
        }
        CDAQ::Release();
    }
}

// B.vrn records into a stored experiment whose file A.vrn, beside it, reads
// too: before anything is recorded the user is asked, told the file and
// that A.vrn reads it. No starts no run and leaves the file byte for byte;
// Yes records as ever. Alone in its folder B records without a question.
// A project file beside that cannot be read (notes.vrn, cut short) is named
// as one that could not be read and may read the file; changes of the
// window not saved yet, which the run writes into the same file, are named
// too.
TEST(ExperimentRoad, ARunIntoADataFileAnotherProjectFileReadsIsAskedFirst)
{
    const struct {
        const char* name;
        bool aBeside;
        int answer;
        bool notesBeside = false;
        bool unsaved = false;
    } cases[] = {
        {"alone in the folder", false, 0},
        {"A beside, No", true, IDNO},
        {"A beside, Yes", true, IDYES},
        {"an unreadable notes.vrn beside, No", false, IDNO, true},
        {"A beside, the window's changes unsaved, No", true, IDNO, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedRoad road;
        ASSERT_TRUE(road.Open(SimulatedRoad::kSharedDemo));
        CRecordingUiSink& ui = road.sim.env().ui();
        const QString demo = CopyOfDemo(road.sim.env().tempPath() + QStringLiteral("/shared"));
        ASSERT_FALSE(demo.isEmpty());
        const QString folder = QFileInfo(demo).absolutePath();
        const QString b = folder + QStringLiteral("/B.vrn");
        ASSERT_TRUE(QFile::copy(demo, b));
        if (c.notesBeside) {
            QFile whole(demo);
            ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
            QFile notes(folder + QStringLiteral("/notes.vrn"));
            ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
            ASSERT_EQ(notes.write(whole.read(64)), 64);
        }
        if (c.aBeside) {
            ASSERT_TRUE(QFile::rename(demo, folder + QStringLiteral("/A.vrn")));
        } else {
            ASSERT_TRUE(QFile::remove(demo));
        }

        ASSERT_TRUE(OpenInRoad(road, b));
        const std::vector<CDAQExperiment*> experiments = ExperimentsOf(road.daq);
        ASSERT_FALSE(experiments.empty());
        CDAQExperiment* experiment = experiments.front();
        const QString file = CDAQIO::GetDAQFilePath(experiment);
        const FileSum before = SumOf(file);
        const int sets = ReadStoredExperiment(experiment).pulseSets;
        ASSERT_GE(sets, 1);
        const CScopedHook runner = InstallHook(SetDialogRunner, AcceptAllButTheComparison);
        QPointer<CExpFrame> frame = OpenStoredExperiment(road.app, experiment);
        ASSERT_FALSE(frame.isNull());
        // The unit's channels set up for the window (Connect), and one data
        // set of every sample the run takes (the demo's own mode cuts the
        // short run into RPM blocks).
        frame->GetDocument()->GetProject()->SetRpmMode(0);
        ASSERT_TRUE(frame->TreeView()->ExecuteCommand(ExpTreeCmd::Connect));

        if (c.unsaved)
            frame->GetDocument()->SetModifiedFlag(TRUE);
        ui.Clear();
        if (c.answer)
            ui.QueueAnswer(c.answer);
        const bool records = c.answer != IDNO;
        if (records) {
            ASSERT_TRUE(RecordOneRun(road, frame->GetDocument()));
        } else {
            road.app.ExecuteCommand(Cmd::FwdTree1098);
            acq_test::PumpPending();
            EXPECT_EQ(CFormProgress::GetInstance(), nullptr);
            EXPECT_FALSE(frame->GetDocument()->GetRunManager().IsRunning());
        }
        std::vector<QString> asked;
        const QString dataFolder = QDir::toNativeSeparators(GetProjectDataFolder());
        const QString fileName = QFileInfo(file).fileName();
        if (c.unsaved)
            asked.push_back(FormatResString(ExpTemplateIds::RecordWithChangesIntoSharedData,
                                            {dataFolder, fileName, frame->GetDocument()->GetTitle(), QStringLiteral("A.vrn")}));
        else if (c.aBeside)
            asked.push_back(FormatResString(ExpTemplateIds::RecordIntoSharedData,
                                            {dataFolder, fileName, QStringLiteral("A.vrn")}));
        else if (c.notesBeside)
            asked.push_back(FormatResString(
                ExpTemplateIds::RecordIntoSharedData,
                {dataFolder, fileName, FormatResString(DataFileReaderIds::UnreadableProjectFileMayRead, {"notes.vrn"})}));
        const std::vector<QString> messages = ui.Messages();
        ASSERT_GE(messages.size(), asked.size());
        EXPECT_EQ(std::vector<QString>(messages.begin(), messages.begin() + static_cast<std::ptrdiff_t>(asked.size())),
                  asked);
        if (records) {
            EXPECT_NE(SumOf(file), before);
            EXPECT_EQ(ReadStoredExperiment(experiment).pulseSets, sets + 1);
        } else {
            EXPECT_EQ(SumOf(file), before) << "nothing was recorded into A's file";
            EXPECT_EQ(ReadStoredExperiment(experiment).pulseSets, sets);
        }
        CloseWithoutSaving(road.app);
        CDAQ::Release();
    }
}
