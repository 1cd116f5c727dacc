// Update Measured Data with an experiment window open on one of the files
// it would write: a window that holds changes not saved yet keeps them and
// the file stays as it was, the user is told which window and file to save
// or close first; once the window is closed the update writes the file.
// Each step checks the size and md5 of every file of the project's folder.
#include "CommandTestSupport.h"

#include "core/channels/Sensor.h"
#include "core/channels/SensorProject.h"
#include "core/experiment/ExpDoc.h"
#include "core/measurement/DaqFile.h"
#include "core/measurement/DaqProject.h"
#include "core/measurement/ExpData.h"
#include "core/measurement/ExpProject.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "gui/app/MainFrame.h"
#include "gui/app/SensorViewOpening.h"
#include "gui/experiment/ExpFrame.h"
#include "gui/experiment/ExpTreeView.h"
#include "gui/experiment/ExpViews.h"
#include "gui/planning/SensorWindow.h"
#include "platform/Resources.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <gtest/gtest.h>
#include <map>

using namespace app_testing;

namespace {

std::map<QString, FileSum> SumsOfFilesUnder(const QString& folder)
{
    std::map<QString, FileSum> sums;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        sums[file] = SumOf(file);
    }
    return sums;
}

TEST(SensorUpdateRoad, AWindowWithUnsavedChangesToAFileKeepsThemAndTheFileUntilItIsClosed)
{
    testing_support::TestEnvironment env;
    const CScopedHook services = NoStartupServices();
    CRecordingUiSink& ui = env.ui();
    const QString work = env.tempPath() + QStringLiteral("/work");
    const QString project = CopyOfDemo(work);
    ASSERT_FALSE(project.isEmpty());

    CVARNOApp app;
    ASSERT_TRUE(app.InitInstance(QStringList()));
    app.GetMainFrame()->MdiArea()->setViewMode(QMdiArea::SubWindowView);
    app.GetMainFrame()->show();
    CVARNODoc* doc = app.OpenDocumentFile(project);
    ASSERT_NE(doc, nullptr);
    const std::vector<CDAQExperiment*> experiments = ExperimentsOf(doc->GetProject()->GetDaqProject(0));
    ASSERT_FALSE(experiments.empty());
    CDAQExperiment* experiment = experiments.front();
    const QString daqName = CDAQIO::GetDAQFileName(experiment);
    const QString daqFile = CDAQIO::GetDAQFilePath(experiment);
    const int measured = ReadStoredExperiment(experiment).pulseSets;
    ASSERT_GE(measured, 1);

    // The sensor of the experiment's own excitation takes another
    // sensitivity in the database: the update would write its file.
    const QString sensorId = ReadStoredExperiment(experiment).firstSensor;
    CSensorProject* sensors = doc->GetProject()->GetSensorProject();
    CSensor* sensor = sensors->FindSensor(sensorId);
    ASSERT_NE(sensor, nullptr) << sensorId.toStdString();
    SENSORINFO info = sensor->GetSensorInfo();
    info.channel.fSensitivity *= 1.2f;
    sensor->SetSensorInfo(info);

    // The experiment in its window, a data set deleted there: not saved yet.
    QPointer<CExpFrame> window = OpenStoredExperiment(app, experiment);
    ASSERT_FALSE(window.isNull());
    const QString title = window->GetDocument()->GetTitle();
    CExpProject* shown = window->GetDocument()->GetProject();
    window->TreeView()->SetCurrentElement(shown->FindRpmSignalData()->GetChild(0));
    ui.QueueAnswer(IDYES);
    ASSERT_TRUE(window->TreeView()->ExecuteCommand(ExpTreeCmd::Delete));
    ASSERT_TRUE(window->GetDocument()->IsModified());

    QMdiSubWindow* sub = OpenSensorView(app, sensors);
    ASSERT_NE(sub, nullptr);
    auto* sensorFrame = sub->findChild<CSensorFrame*>();
    ASSERT_NE(sensorFrame, nullptr);

    // Yes to the update: nothing is written, the window is named with the
    // file it holds, and it keeps its change.
    const std::map<QString, FileSum> before = SumsOfFilesUnder(work);
    ui.Clear();
    ui.QueueAnswer(IDYES);
    sensorFrame->ExecuteCommand(SensorWindowCmd::UpdateMeasuredData);
    QCoreApplication::processEvents();
    EXPECT_EQ(ui.Messages(), (std::vector<QString>{ResString(SensorWindowIds::ConfirmUpdate),
                                                   FormatResString(SensorWindowIds::UpdateUnderUnsavedWindows,
                                                                   {title, daqName})}));
    EXPECT_EQ(SumsOfFilesUnder(work), before);
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->GetDocument()->IsModified());

    // The window closed without saving its change: the update writes the
    // file, which keeps every data set and takes the new sensitivity.
    ui.Clear();
    ui.QueueAnswer(IDNO);
    window->close();
    QCoreApplication::processEvents();
    ASSERT_TRUE(window.isNull() || !window->isVisible());
    EXPECT_EQ(SumsOfFilesUnder(work), before);
    ui.Clear();
    ui.QueueAnswer(IDYES);
    sensorFrame->ExecuteCommand(SensorWindowCmd::UpdateMeasuredData);
    QCoreApplication::processEvents();
    ASSERT_FALSE(ui.Messages().empty());
    EXPECT_EQ(ui.Messages().back(), ResString(SensorWindowIds::UpdateFinished));
    const std::map<QString, FileSum> after = SumsOfFilesUnder(work);
    ASSERT_TRUE(after.count(daqFile)) << daqFile.toStdString();
    EXPECT_NE(after.at(daqFile), before.at(daqFile));
    EXPECT_EQ(ReadStoredExperiment(experiment).pulseSets, measured);
    CloseWithoutSaving(app);
}

// The datum of the experiment's own excitation that an experiment window
// shows first: the first datum of its first data set.
CExpData* FirstOwnDatum(CExpProject* project)
{
    CMElement* own = project ? project->FindExperimentExcitation(0) : nullptr;
    CMElement* set = own && own->GetChildCount() > 0 ? own->GetChild(0) : nullptr;
    return set && set->GetChildCount() > 0 ? dynamic_cast<CExpData*>(set->GetChild(0)) : nullptr;
}

// The sensor record of that datum in the experiment's file.
SENSORINFO StoredFirstOwnSensor(CDAQExperiment* experiment)
{
    SENSORINFO info;
    CoreStatus status;
    std::unique_ptr<CExpProject> p = CDAQIO(experiment).Load(status);
    if (CExpData* datum = FirstOwnDatum(p.get()))
        (void)datum->GetSensorInfo(info);
    if (p)
        p->GetChildList().Clear(FALSE); // the experiments belong to the DAQ project
    return info;
}

bool LiesWithin(const CMElement* e, const CMElement* root)
{
    for (; e; e = e->GetOwner())
        if (e == root)
            return true;
    return false;
}

// An experiment window open on a file the update writes, with nothing
// unsaved: after the update it shows the written sensor record (its copy
// read again from the file, the same datum current in its tree and drawn),
// and a comment typed there afterwards and saved as the window closes goes
// into the file with the new sensitivity, asking nothing about files
// changed on disk: the update is not undone.
TEST(SensorUpdateRoad, AnOpenWindowTakesTheUpdateAndItsNextSaveKeepsIt)
{
    testing_support::TestEnvironment env;
    const CScopedHook services = NoStartupServices();
    CRecordingUiSink& ui = env.ui();
    const QString work = env.tempPath() + QStringLiteral("/work");
    const QString project = CopyOfDemo(work);
    ASSERT_FALSE(project.isEmpty());

    CVARNOApp app;
    ASSERT_TRUE(app.InitInstance(QStringList()));
    app.GetMainFrame()->MdiArea()->setViewMode(QMdiArea::SubWindowView);
    app.GetMainFrame()->show();
    CVARNODoc* doc = app.OpenDocumentFile(project);
    ASSERT_NE(doc, nullptr);
    const std::vector<CDAQExperiment*> experiments = ExperimentsOf(doc->GetProject()->GetDaqProject(0));
    ASSERT_FALSE(experiments.empty());
    CDAQExperiment* experiment = experiments.front();
    const QString daqFile = CDAQIO::GetDAQFilePath(experiment);
    const SENSORINFO before = StoredFirstOwnSensor(experiment);
    ASSERT_FALSE(before.strID.isEmpty());

    // The experiment in its window, its first own datum current; nothing
    // changed there.
    QPointer<CExpFrame> window = OpenStoredExperiment(app, experiment);
    ASSERT_FALSE(window.isNull());
    CExpDoc* expDoc = window->GetDocument();
    CExpProject* oldCopy = expDoc->GetProject();
    CExpData* shown = FirstOwnDatum(oldCopy);
    ASSERT_NE(shown, nullptr);
    const QString shownName = shown->GetName();
    const QString setName = shown->GetOwner()->GetName();
    window->TreeView()->SetCurrentElement(shown);
    expDoc->UpdateAllViews(nullptr, -1, shown);
    ASSERT_FALSE(expDoc->IsModified());

    // The database's sensor takes another sensitivity and maker.
    CSensorProject* sensors = doc->GetProject()->GetSensorProject();
    CSensor* sensor = sensors->FindSensor(before.strID);
    ASSERT_NE(sensor, nullptr) << before.strID.toStdString();
    SENSORINFO info = sensor->GetSensorInfo();
    const float sensitivity = before.channel.fSensitivity * 1.2f;
    info.channel.fSensitivity = sensitivity;
    info.strManufacturer = QStringLiteral("New maker");
    sensor->SetSensorInfo(info);

    QMdiSubWindow* sub = OpenSensorView(app, sensors);
    ASSERT_NE(sub, nullptr);
    auto* sensorFrame = sub->findChild<CSensorFrame*>();
    ASSERT_NE(sensorFrame, nullptr);
    const FileSum sumBefore = SumOf(daqFile);
    ui.Clear();
    ui.QueueAnswer(IDYES);
    sensorFrame->ExecuteCommand(SensorWindowCmd::UpdateMeasuredData);
    QCoreApplication::processEvents();
    EXPECT_EQ(ui.Messages(), (std::vector<QString>{ResString(SensorWindowIds::ConfirmUpdate),
                                                   ResString(SensorWindowIds::UpdateFinished)}));
    ASSERT_NE(SumOf(daqFile), sumBefore);
    EXPECT_EQ(StoredFirstOwnSensor(experiment).channel.fSensitivity, sensitivity);

    // The window shows what the file holds now, at the same datum, and
    // holds nothing that differs from the file.
    ASSERT_FALSE(window.isNull());
    CExpProject* copy = expDoc->GetProject();
    ASSERT_NE(copy, nullptr);
    auto* current = dynamic_cast<CExpData*>(window->TreeView()->GetCurrentElement());
    ASSERT_NE(current, nullptr);
    EXPECT_TRUE(LiesWithin(current, copy));
    EXPECT_EQ(current, FirstOwnDatum(copy));
    EXPECT_EQ(current->GetName(), shownName);
    EXPECT_EQ(current->GetOwner()->GetName(), setName);
    SENSORINFO now;
    ASSERT_TRUE(current->GetSensorInfo(now));
    EXPECT_EQ(now.channel.fSensitivity, sensitivity);
    EXPECT_EQ(now.strManufacturer, QStringLiteral("New maker"));
    EXPECT_EQ(now.channel.nIndex, before.channel.nIndex);
    EXPECT_FALSE(expDoc->IsModified());
    EXPECT_TRUE(expDoc->PendingWrite().changedOnDisk.isEmpty());
    for (QWidget* pane : {window->DiagView(), window->DataView()}) {
        if (auto* chart = qobject_cast<CExpChartView*>(pane); chart && chart->GetCurrentElement()) {
            EXPECT_TRUE(LiesWithin(chart->GetCurrentElement(), copy));
        }
    }

    // A comment typed in the window, saved as it closes: the one save
    // question, and the file keeps the update with the comment.
    now.channel.strText = QStringLiteral("typed after the update");
    current->SetSensorInfo(now);
    expDoc->SetModifiedFlag();
    ui.Clear();
    ui.QueueAnswer(IDYES);
    window->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(ui.Messages().size(), 1u);
    const SENSORINFO saved = StoredFirstOwnSensor(experiment);
    EXPECT_EQ(saved.channel.fSensitivity, sensitivity);
    EXPECT_EQ(saved.channel.strText, QStringLiteral("typed after the update"));
    CloseWithoutSaving(app);
}

} // namespace
