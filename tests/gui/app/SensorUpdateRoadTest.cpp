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

} // namespace
