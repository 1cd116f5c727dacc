// The project files of one folder read one data folder. An experiment
// window's change that is not saved yet goes into that folder only when no
// other project file reads it, or when the user agreed after being told
// which files read it: at every door that writes the windows' changes
// (Save As, Save Project, Close Project, opening another project, Exit, the
// window's own close). Each row checks the size and md5 of every file of
// the folder before and after, and the data sets each project file shows
// when it is opened again.
#include "CommandTestSupport.h"

#include "core/experiment/ExpDoc.h"
#include "core/measurement/DaqFile.h"
#include "core/measurement/DaqProject.h"
#include "core/measurement/ExpData.h"
#include "core/measurement/ExpProject.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "core/projectbase/ProjectIds.h"
#include "gui/app/CommandIds.h"
#include "gui/app/MainFrame.h"
#include "gui/experiment/ExpFrame.h"
#include "gui/experiment/ExpTemplate.h"
#include "gui/experiment/ExpTreeView.h"
#include "platform/Messages.h"
#include "platform/Resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QPointer>
#include <QSaveFile>
#include <gtest/gtest.h>
#include <map>
#include <vector>

using namespace app_testing;

namespace {

enum class SharedDoor { SaveAs, Save, CloseProject, OpenAnother, Exit, WindowClose };
// Where the project file stands when the door is taken: alone in its
// folder; beside the file it was saved from (a Save As before the change);
// beside another project file of the folder; alone in a new folder it was
// saved into before the change. For Save As: onto its own file, beside the
// file left behind, into a folder that holds another project file (with
// the data the other file reads), into a new folder.
// Beside a project file that reads none of the data (its experiments read
// other files): as alone.
enum class SharedFolder { Alone, BesideLeft, BesideAnother, NewFolder, BesideNoReader };

std::map<QString, FileSum> SumsUnder(const QString& folder)
{
    std::map<QString, FileSum> sums;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        sums[file] = SumOf(file);
    }
    return sums;
}

// The data sets of the first experiment's pulse signal as each project
// file under the folder shows them, opened in an application of its own
// (-1: the file or its experiment did not open).
std::map<QString, int> ShownDataSets(const QString& folder)
{
    std::map<QString, int> shown;
    CVARNOApp app;
    if (!app.InitInstance(QStringList()))
        return shown;
    QDirIterator it(folder, {QStringLiteral("*.vrn")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        CVARNODoc* doc = app.OpenDocumentFile(file);
        const std::vector<CDAQExperiment*> experiments =
            doc ? ExperimentsOf(doc->GetProject()->GetDaqProject(0)) : std::vector<CDAQExperiment*>();
        shown[file] = experiments.empty() ? -1 : ReadStoredExperiment(experiments.front()).pulseSets;
        CloseWithoutSaving(app);
    }
    return shown;
}

QString SavedAs(CVARNOApp& app, CRecordingUiSink& ui, const QString& target)
{
    ui.QueueFiles({target});
    app.ExecuteCommand(Cmd::ProjectSaveAs);
    return app.GetProjectDocument() ? app.GetProjectDocument()->GetPathName() : QString();
}

TEST(SharedDataFolder, EveryDoorWritesTheWindowsChangesIntoAFolderOthersReadOnlyWhenTheUserAgrees)
{
    using D = SharedDoor;
    using F = SharedFolder;
    const struct {
        const char* name;
        D door;
        F folder;
        int answer; // to the shared-folder question, where it comes
    } cases[] = {
        {"Save As onto its own file", D::SaveAs, F::Alone, 0},
        {"Save As beside the file left behind, No", D::SaveAs, F::BesideLeft, IDNO},
        {"Save As beside another project file, No", D::SaveAs, F::BesideAnother, IDNO},
        {"Save As beside another project file, Cancel", D::SaveAs, F::BesideAnother, IDCANCEL},
        {"Save As into a new folder", D::SaveAs, F::NewFolder, 0},
        {"Save alone", D::Save, F::Alone, 0},
        {"Save beside the file left behind, No", D::Save, F::BesideLeft, IDNO},
        {"Save beside another project file, Yes", D::Save, F::BesideAnother, IDYES},
        {"Save beside another project file, Cancel", D::Save, F::BesideAnother, IDCANCEL},
        {"Save in a new folder", D::Save, F::NewFolder, 0},
        {"Close Project alone", D::CloseProject, F::Alone, 0},
        {"Close Project beside the file left behind, Cancel", D::CloseProject, F::BesideLeft, IDCANCEL},
        {"Close Project beside another project file, No", D::CloseProject, F::BesideAnother, IDNO},
        {"Close Project in a new folder", D::CloseProject, F::NewFolder, 0},
        {"opening another project alone", D::OpenAnother, F::Alone, 0},
        {"opening another project beside another project file, No", D::OpenAnother, F::BesideAnother, IDNO},
        {"opening another project beside the file left behind, Yes", D::OpenAnother, F::BesideLeft, IDYES},
        {"Exit alone", D::Exit, F::Alone, 0},
        {"Exit beside another project file, No", D::Exit, F::BesideAnother, IDNO},
        {"Exit beside the file left behind, Cancel", D::Exit, F::BesideLeft, IDCANCEL},
        {"the window's close alone", D::WindowClose, F::Alone, 0},
        {"the window's close beside another project file, No", D::WindowClose, F::BesideAnother, IDNO},
        {"the window's close beside the file left behind, Yes", D::WindowClose, F::BesideLeft, IDYES},
        {"the window's close beside another project file, Cancel", D::WindowClose, F::BesideAnother, IDCANCEL},
        {"the window's close in a new folder", D::WindowClose, F::NewFolder, 0},
        {"Save As beside a project file that reads none of the data", D::SaveAs, F::BesideNoReader, 0},
        {"Save beside a project file that reads none of the data", D::Save, F::BesideNoReader, 0},
        {"Exit beside a project file that reads none of the data", D::Exit, F::BesideNoReader, 0},
        {"the window's close beside a project file that reads none of the data", D::WindowClose, F::BesideNoReader, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TestEnvironment env;
        const CScopedHook services = NoStartupServices();
        CRecordingUiSink& ui = env.ui();
        const QString work = env.tempPath() + QStringLiteral("/work");
        const QString left = CopyOfDemo(work);
        ASSERT_FALSE(left.isEmpty());
        const QString leftName = QFileInfo(left).fileName();
        const bool asks = c.folder == F::BesideLeft || c.folder == F::BesideAnother;
        const bool closing = c.door == D::CloseProject || c.door == D::OpenAnother || c.door == D::Exit;
        // The project file that reads the folder besides the one saved.
        QStringList readers;
        QString target; // Save As
        if (c.folder == F::BesideLeft) {
            readers = {leftName};
            target = work + QStringLiteral("/Other.vrn");
        } else if (c.folder == F::BesideAnother) {
            readers = {QStringLiteral("A.vrn")};
            if (c.door == D::SaveAs) {
                // A folder that holds another project file and the byte
                // copies of the data it reads.
                const QString sub = CopyOfDemo(work + QStringLiteral("/sub"));
                ASSERT_TRUE(QFile::rename(sub, work + QStringLiteral("/sub/A.vrn")));
                target = work + QStringLiteral("/sub/B.vrn");
            } else {
                ASSERT_TRUE(QFile::copy(left, work + QStringLiteral("/A.vrn")));
            }
        } else if (c.folder == F::NewFolder) {
            target = work + QStringLiteral("/New/B.vrn");
        } else if (c.folder == F::BesideNoReader) {
            // A project file of the program whose experiment reads a data
            // file of its own, none of the demo's: beside the project file
            // (Save As: in the folder saved into).
            const QString folder = c.door == D::SaveAs ? work + QStringLiteral("/sub") : work;
            ASSERT_TRUE(QDir().mkpath(folder));
            ASSERT_TRUE(QFile::copy(testing_support::TestDataPath("/fuzz/fuzz_vrn/project.vrn"),
                                    folder + QStringLiteral("/Unrelated.vrn")));
            target = folder + QStringLiteral("/Other.vrn");
        } else {
            target = left;
        }
        const QString another = c.door == D::OpenAnother ? CopyOfDemo(env.tempPath() + QStringLiteral("/another")) : QString();

        QString project; // the project file open when the door is taken
        QString saved;   // the project file the door writes (none for the window's close)
        QString daqFile; // the experiment's file in the data folder beside that file
        QString windowTitle;
        int measured = 0;
        {
            CVARNOApp app;
            ASSERT_TRUE(app.InitInstance(QStringList()));
            app.GetMainFrame()->MdiArea()->setViewMode(QMdiArea::SubWindowView);
            app.GetMainFrame()->show();
            CVARNODoc* doc = app.OpenDocumentFile(left);
            ASSERT_NE(doc, nullptr);
            // Saved elsewhere before anything changed (nothing to ask).
            if (c.door != D::SaveAs && c.folder == F::BesideLeft) {
                ASSERT_EQ(SavedAs(app, ui, work + QStringLiteral("/Other.vrn")), work + QStringLiteral("/Other.vrn"));
            }
            if (c.door != D::SaveAs && c.folder == F::NewFolder) {
                ASSERT_EQ(SavedAs(app, ui, work + QStringLiteral("/New/Moved.vrn")), work + QStringLiteral("/New/Moved.vrn"));
            }
            ASSERT_TRUE(ui.Messages().empty()) << ui.Messages().front().toStdString();
            project = doc->GetPathName();
            saved = c.door == D::SaveAs ? target : c.door == D::WindowClose ? QString() : project;
            const QString written = QFileInfo(saved.isEmpty() ? project : saved).absolutePath();
            const std::vector<CDAQExperiment*> experiments = ExperimentsOf(doc->GetProject()->GetDaqProject(0));
            ASSERT_FALSE(experiments.empty());
            CDAQExperiment* experiment = experiments.front();
            daqFile = written + QStringLiteral("/Data/") + QFileInfo(CDAQIO::GetDAQFilePath(experiment)).fileName();
            measured = ReadStoredExperiment(experiment).pulseSets;
            ASSERT_GE(measured, 1) << "the demo's experiment is measured";

            // A data set of the experiment goes in its window: not written yet.
            QPointer<CExpFrame> frame = OpenStoredExperiment(app, experiment);
            ASSERT_FALSE(frame.isNull());
            windowTitle = frame->GetDocument()->GetTitle();
            CExpProject* shown = frame->GetDocument()->GetProject();
            frame->TreeView()->SetCurrentElement(shown->FindRpmSignalData()->GetChild(0));
            ui.QueueAnswer(IDYES);
            ASSERT_TRUE(frame->TreeView()->ExecuteCommand(ExpTreeCmd::Delete));
            ASSERT_TRUE(frame->GetDocument()->IsModified());
            ASSERT_TRUE(doc->IsModified());
            const std::map<QString, FileSum> before = SumsUnder(work);

            ui.Clear();
            const QString dataFolder = QDir::toNativeSeparators(QFileInfo(daqFile).absolutePath());
            std::vector<QString> expected;
            if (closing) {
                // The project's own question comes first: Yes.
                ui.QueueAnswer(IDYES);
                expected.push_back(FormatResString(ProjectIds::AskToSave, {QFileInfo(project).fileName()}));
            }
            if (c.door == D::WindowClose) {
                ui.QueueAnswer(asks ? c.answer : IDYES);
                expected.push_back(asks ? FormatResString(ExpTemplateIds::WindowSavesIntoSharedData,
                                                          {windowTitle, dataFolder, readers.join(QLatin1Char('\n'))})
                                        : FormatResString(ProjectIds::AskToSave, {windowTitle}));
            } else if (asks) {
                ui.QueueAnswer(c.answer);
                const QString name = QFileInfo(saved).fileName();
                expected.push_back(FormatResString(closing ? ExpTemplateIds::SaveSharesDataFolderAndCloses
                                                           : ExpTemplateIds::SaveSharesDataFolder,
                                                   {name, readers.first(), dataFolder, windowTitle,
                                                    readers.join(QLatin1Char('\n')), name, name}));
            }
            switch (c.door) {
            case D::SaveAs:
                ui.QueueFiles({target});
                app.ExecuteCommand(Cmd::ProjectSaveAs);
                break;
            case D::Save:
                app.ExecuteCommand(Cmd::ProjectSave);
                break;
            case D::CloseProject:
                app.ExecuteCommand(Cmd::FileClose);
                break;
            case D::OpenAnother:
                app.OpenDocumentFile(another);
                break;
            case D::Exit:
                app.ExecuteCommand(Cmd::AppExit);
                break;
            case D::WindowClose:
                frame->close();
                break;
            }
            QCoreApplication::processEvents();
            EXPECT_EQ(ui.Messages(), expected);

            // Every file of the folder: the project file saved may be
            // rewritten, the experiment's file holds the delete exactly
            // when it was agreed to (or nobody else reads the folder), and
            // nothing else changes; new files are the saved project file
            // and the data copied beside it.
            const bool cancelled = asks && c.answer == IDCANCEL;
            const bool deleteWritten = !asks || c.answer == IDYES;
            const std::map<QString, FileSum> after = SumsUnder(work);
            for (const auto& [file, sum] : before) {
                ASSERT_TRUE(after.count(file)) << file.toStdString();
                if (file == saved && !cancelled)
                    continue;
                if (file == daqFile)
                    EXPECT_EQ(after.at(file) != sum, deleteWritten) << file.toStdString() << " " << sum;
                else
                    EXPECT_EQ(after.at(file), sum) << file.toStdString();
            }
            for (const auto& [file, sum] : after)
                if (!before.count(file)) {
                    EXPECT_FALSE(cancelled) << file.toStdString();
                    EXPECT_TRUE(file == saved || QFileInfo(file).absolutePath() == QFileInfo(daqFile).absolutePath())
                        << file.toStdString();
                }

            // The windows that stay keep what was not written.
            const bool staysOpen = cancelled || c.door == D::SaveAs || c.door == D::Save;
            EXPECT_EQ(!frame.isNull() && frame->isVisible(), staysOpen);
            if (staysOpen && !frame.isNull()) {
                EXPECT_EQ(frame->GetDocument()->IsModified(), !deleteWritten);
            }
            if (cancelled) {
                ASSERT_NE(app.GetProjectDocument(), nullptr);
                EXPECT_EQ(app.GetProjectDocument()->GetPathName(), project);
            }
            CloseWithoutSaving(app);
        }

        // Opened again, the project files of the folder written show the
        // delete; every other project file shows the data set.
        const std::map<QString, int> shown = ShownDataSets(work);
        ASSERT_FALSE(shown.empty());
        const bool deleteWritten = !asks || c.answer == IDYES;
        const QString writtenFolder = QFileInfo(daqFile).absolutePath();
        for (const auto& [file, sets] : shown) {
            if (QFileInfo(file).fileName() == QStringLiteral("Unrelated.vrn"))
                continue; // its data file is not here
            const bool reads = QFileInfo(file).absolutePath() + QStringLiteral("/Data") == writtenFolder;
            EXPECT_EQ(sets, reads && deleteWritten ? measured - 1 : measured) << file.toStdString();
        }
        if (c.door == D::SaveAs) {
            EXPECT_EQ(shown.count(target), c.answer == IDCANCEL && c.folder != F::Alone ? 0u : 1u);
        }
    }
}

} // namespace

namespace {

// Another program writes the experiment's file while the window holds a
// change: a new file put in its place, as a save does, holding a later
// recording (here the bytes read and a tail of its own).
QByteArray WrittenElsewhere(const QString& daqFile)
{
    QFile in(daqFile);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = in.readAll() + QByteArray("a later recording of another program");
    in.close();
    QSaveFile out(daqFile);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return {};
    return bytes;
}

QByteArray BytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// A data file that another program wrote after the window read it is not
// written over unasked, at any door that writes the window's change: the
// question names the file and says it changed since it was opened. Yes
// writes over it; No leaves it as the other program wrote it and the
// window keeps its change (the project file is saved); Cancel writes
// nothing and closes nothing. The folder holds no other project file.
TEST(ChangedDataFile, EveryDoorWritesOverADataFileChangedOnDiskOnlyWhenTheUserAgrees)
{
    using D = SharedDoor;
    const struct {
        const char* name;
        D door;
        int answer;          // to the changed-file question
        bool newFolder = false; // Save As into a new folder
    } cases[] = {
        {"Save As onto its own file, Yes", D::SaveAs, IDYES},
        {"Save As onto its own file, No", D::SaveAs, IDNO},
        {"Save As into a new folder, No", D::SaveAs, IDNO, true},
        {"Save As into a new folder, Yes", D::SaveAs, IDYES, true},
        {"Save, Yes", D::Save, IDYES},
        {"Save, No", D::Save, IDNO},
        {"Save, Cancel", D::Save, IDCANCEL},
        {"Close Project, Yes", D::CloseProject, IDYES},
        {"Close Project, No", D::CloseProject, IDNO},
        {"Close Project, Cancel", D::CloseProject, IDCANCEL},
        {"opening another project, No", D::OpenAnother, IDNO},
        {"opening another project, Cancel", D::OpenAnother, IDCANCEL},
        {"Exit, Yes", D::Exit, IDYES},
        {"Exit, No", D::Exit, IDNO},
        {"Exit, Cancel", D::Exit, IDCANCEL},
        {"the window's close, Yes", D::WindowClose, IDYES},
        {"the window's close, No", D::WindowClose, IDNO},
        {"the window's close, Cancel", D::WindowClose, IDCANCEL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TestEnvironment env;
        const CScopedHook services = NoStartupServices();
        CRecordingUiSink& ui = env.ui();
        const QString work = env.tempPath() + QStringLiteral("/work");
        const QString project = CopyOfDemo(work);
        ASSERT_FALSE(project.isEmpty());
        const QString another = c.door == D::OpenAnother ? CopyOfDemo(env.tempPath() + QStringLiteral("/another")) : QString();
        const QString target = c.newFolder ? work + QStringLiteral("/New/B.vrn") : project;
        const bool closing = c.door == D::CloseProject || c.door == D::OpenAnother || c.door == D::Exit;

        CVARNOApp app;
        ASSERT_TRUE(app.InitInstance(QStringList()));
        app.GetMainFrame()->MdiArea()->setViewMode(QMdiArea::SubWindowView);
        app.GetMainFrame()->show();
        CVARNODoc* doc = app.OpenDocumentFile(project);
        ASSERT_NE(doc, nullptr);
        const std::vector<CDAQExperiment*> experiments = ExperimentsOf(doc->GetProject()->GetDaqProject(0));
        ASSERT_FALSE(experiments.empty());
        const QString daqFile = CDAQIO::GetDAQFilePath(experiments.front());
        const QString written = QFileInfo(target).absolutePath() + QStringLiteral("/Data/") + QFileInfo(daqFile).fileName();

        // The window reads the file and deletes a data set: not written yet.
        QPointer<CExpFrame> frame = OpenStoredExperiment(app, experiments.front());
        ASSERT_FALSE(frame.isNull());
        const QString windowTitle = frame->GetDocument()->GetTitle();
        CExpProject* shown = frame->GetDocument()->GetProject();
        frame->TreeView()->SetCurrentElement(shown->FindRpmSignalData()->GetChild(0));
        ui.QueueAnswer(IDYES);
        ASSERT_TRUE(frame->TreeView()->ExecuteCommand(ExpTreeCmd::Delete));
        ASSERT_TRUE(frame->GetDocument()->IsModified());

        // Meanwhile another program writes the file.
        const QByteArray theirs = WrittenElsewhere(daqFile);
        ASSERT_FALSE(theirs.isEmpty());
        const FileSum projectBefore = SumOf(project);

        ui.Clear();
        std::vector<QString> expected;
        if (closing) {
            ui.QueueAnswer(IDYES);
            expected.push_back(FormatResString(ProjectIds::AskToSave, {QFileInfo(project).fileName()}));
        }
        if (c.door == D::WindowClose) {
            ui.QueueAnswer(IDYES);
            expected.push_back(FormatResString(ProjectIds::AskToSave, {windowTitle}));
        }
        ui.QueueAnswer(c.answer);
        expected.push_back(FormatResString(closing || c.door == D::WindowClose ? ExpTemplateIds::DataChangedOnDiskAndCloses
                                                                            : ExpTemplateIds::DataChangedOnDisk,
                                           {QFileInfo(daqFile).fileName(),
                                            QDir::toNativeSeparators(QFileInfo(written).absolutePath())}));
        switch (c.door) {
        case D::SaveAs:
            ui.QueueFiles({target});
            app.ExecuteCommand(Cmd::ProjectSaveAs);
            break;
        case D::Save:
            app.ExecuteCommand(Cmd::ProjectSave);
            break;
        case D::CloseProject:
            app.ExecuteCommand(Cmd::FileClose);
            break;
        case D::OpenAnother:
            app.OpenDocumentFile(another);
            break;
        case D::Exit:
            app.ExecuteCommand(Cmd::AppExit);
            break;
        case D::WindowClose:
            frame->close();
            break;
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(ui.Messages(), expected);

        const bool cancelled = c.answer == IDCANCEL;
        // The other program's file stays as it wrote it unless the user
        // agreed to write over it; a copy in a new folder as well.
        EXPECT_EQ(BytesOf(written) == theirs, c.answer != IDYES) << written.toStdString();
        if (written != daqFile) {
            EXPECT_EQ(BytesOf(daqFile), theirs);
        }
        // The project file: saved unless cancelled (the window's own close
        // writes none).
        if (c.door == D::WindowClose || cancelled) {
            EXPECT_EQ(SumOf(project), projectBefore);
        }
        if (!cancelled && c.door != D::WindowClose) {
            EXPECT_TRUE(QFileInfo::exists(target));
        }
        // A window that stays keeps what was not written.
        const bool staysOpen = cancelled || c.door == D::SaveAs || c.door == D::Save;
        EXPECT_EQ(!frame.isNull() && frame->isVisible(), staysOpen);
        if (staysOpen && !frame.isNull()) {
            EXPECT_EQ(frame->GetDocument()->IsModified(), c.answer != IDYES);
        }
        if (cancelled) {
            ASSERT_NE(app.GetProjectDocument(), nullptr);
            EXPECT_EQ(app.GetProjectDocument()->GetPathName(), project);
        }
        CloseWithoutSaving(app);
    }
}
