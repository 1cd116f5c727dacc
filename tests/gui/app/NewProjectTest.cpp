// A new project from the example model through the window's commands, and
// the demo project.
#include "AppTestSupport.h"

#include "core/model/HSEAModelData.h"
#include "core/model/ModelProject.h"
#include "core/project/DemoProjectMaker.h"
#include "core/project/VARNODoc.h"
#include "core/projectbase/ProjectWindow.h"
#include "gui/app/CommandIds.h"
#include "gui/app/DemoProject.h"
#include "gui/app/MainFrame.h"
#include "gui/model/ModelDialogs.h"
#include "gui/project/DialogRunner.h"
#include "gui/project/DlgNewProject.h"
#include "gui/project/DockTreeWnd.h"
#include "platform/Resources.h"
#include "platform/Settings.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <gtest/gtest.h>

using namespace app_testing;

namespace {

// A model of three plates, one of them a left / right pair, over three
// third-octave bands, with its companion data file.
const char* const kModelText =
    R"(<VarnoModel version="1"><Bands type="0" start="100" end="160"/><Subsystems>)"
    R"(<Shell name="Door -L" type="FP"/><Shell name="Door -R" type="FP"/><Shell name="Roof" type="FP"/>)"
    R"(</Subsystems></VarnoModel>)";
// The density, loss factor and coupling lines end in three values, one for each of the bands 100,
// 125 and 160. The two doors carry equal values, as befits a pair. Fields are separated by tabs,
// so the tabs must stay when a line is edited.
const char* const kCompanion = "#@Three plates\n"
                               "<Shell>\tRoof\t-\t2.5\t-\t6.5\t20\n"
                               "<Modal Density>\tDoor -L-F\t-\t0.1\t0.2\t0.4\n"
                               "<Modal Density>\tDoor -R-F\t-\t0.1\t0.2\t0.4\n"
                               "<Modal Density>\tRoof-F\t-\t0.5\t1\t2\n"
                               "<Intrinsic DLF>\tRoof-F\t-\t0.01\t0.01\t0.02\n"
                               "<CLF>\tRoof-F\tDoor -L-F\t0.004\t0.002\t0.001\n"
                               "<CLF>\tRoof-F\tDoor -R-F\t0.004\t0.002\t0.001\n";

// Writes the model and its companion side by side under the same base name and returns the path of
// the XML file.
QString WriteModel(const QString& folder)
{
    // Makes missing parent folders too, and succeeds if the folder is already there.
    QDir().mkpath(folder);
    // The file is closed when the function ends, so the text is on disk before anyone reads it. A
    // failed open is reported, but the test goes on.
    auto write = [](const QString& path, const char* text) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write(folder + QStringLiteral("/plates.xml"), kModelText);
    write(folder + QStringLiteral("/plates.dat"), kCompanion);
    return folder + QStringLiteral("/plates.xml");
}

// Makes a demo project first and borrows its model and its model data file as input for the new
// project. The dialogs are answered by the function from Answers, and the question for a data file
// by the files queued in the recording sink.
class NewProject : public ::testing::Test {
protected:
    void SetUp() override
    {
        kModel = WriteModel(env.tempPath() + QStringLiteral("/model"));
        // Started without arguments, so no project is open when a test begins.
        ASSERT_TRUE(app.InitInstance(QStringList()));
        // The model data of the example, as the demo makes it.
        demo = MakeDemoProject(env.tempPath() + QStringLiteral("/demo"), kModel);
        ASSERT_FALSE(demo.isEmpty());
        // Both input files are found relative to the demo's project file, so they follow wherever
        // the demo was made.
        dataFile = QFileInfo(demo).dir().filePath(QStringLiteral("Demo_model.txt"));
        // The demo's model data goes with the demo's model (the example's
        // widened to the bands of its orders).
        demoModel = QFileInfo(demo).dir().filePath(QStringLiteral("Model/plates.xml"));
        // Drops the messages of the start and of making the demo; the tests check the messages of
        // their own command.
        env.ui().Clear();
    }

    // Fills the new-project dialog, picks the model-file route and the example model.
    DialogRunner Answers(const QString& name)
    {
        // The name is copied because the returned function outlives this call. It also holds the
        // fixture, which must therefore outlive the installed hook.
        return [this, name](QDialog& d) {
            if (auto* p = dynamic_cast<CDlgNewProject*>(&d)) {
                // This dialog is really accepted, so its own handling of folder and name runs and
                // its result decides. The two below just return Accepted without being closed.
                p->SetParentFolder(env.tempPath() + QStringLiteral("/"));
                p->SetProjectName(name);
                p->accept();
                return p->result();
            }
            if (auto* m = dynamic_cast<CDlgNewModel*>(&d)) {
                m->SetChoice(1);
                return int(QDialog::Accepted);
            }
            if (auto* i = dynamic_cast<CModelInformationDlg*>(&d)) {
                i->SetModelFilePath(demoModel);
                return int(QDialog::Accepted);
            }
            // A dialog not foreseen here is refused, so it cannot quietly help a project into
            // being.
            return int(QDialog::Rejected);
        };
    }

    // The order of these members matters. The environment is built first and destroyed last, and
    // the hook for the startup services is in place before the application exists and until it is
    // gone.
    testing_support::TestEnvironment env;
    CScopedHook services = NoStartupServices();
    CVARNOApp app;
    QString kModel;
    QString dataFile;
    QString demoModel;
    QString demo;
};

TEST_F(NewProject, FromAModelFileMakesTheModelProjectTab)
{
    // Stays installed to the end of the test, so it also covers the closing and opening again
    // below.
    const CScopedHook runner = InstallHook(SetDialogRunner, Answers(QStringLiteral("Engine")));
    // Answers the question for the model data file; the test of the cancelled file leaves out this
    // one line.
    env.ui().QueueFiles({dataFile});
    EXPECT_TRUE(app.ExecuteCommand(Cmd::ProjectNew));

    CVARNODoc* doc = app.GetProjectDocument();
    ASSERT_NE(doc, nullptr);
    // The parent folder and the name give the path: the name Engine leads to Engine/Engine.vrn.
    const QString path = env.tempPath() + QStringLiteral("/Engine/Engine.vrn");
    EXPECT_EQ(doc->GetPathName(), path);
    EXPECT_TRUE(QFileInfo::exists(path));
    // The command has saved the project already, so closing it has nothing to ask.
    EXPECT_FALSE(doc->IsModified());
    ASSERT_NE(app.GetRootProject()->GetModelProject(), nullptr);
    CDockTreeWnd* window = app.GetMainFrame()->ProjectWindow();
    ASSERT_EQ(window->GetTabCount(), 1);
    EXPECT_EQ(window->GetTabText(0), app.GetRootProject()->GetModelProject()->GetName());
    EXPECT_TRUE(window->GetTreeAt(0)->IndexOf(app.GetRootProject()->GetModelProject()).isValid());
    // The first index is the project's own row; its children are what is counted.
    EXPECT_GT(window->GetTreeAt(0)->rowCount(window->GetTreeAt(0)->index(0, 0)), 0) << "the model data show below it";
    EXPECT_EQ(app.RecentFiles().Entries().first(), path);

    // Closed and opened again, it shows the same tab.
    EXPECT_TRUE(app.ExecuteCommand(Cmd::FileClose));
    // The project window belongs to the main frame, which stays when a project closes, so the
    // pointer is still good here and below.
    EXPECT_EQ(window->GetTabCount(), 0);
    // Read back from disk, so this also shows that the model project was stored and not just held
    // in memory.
    ASSERT_NE(app.OpenDocumentFile(path), nullptr);
    ASSERT_EQ(window->GetTabCount(), 1);
    ASSERT_NE(app.GetRootProject()->GetModelProject(), nullptr);
}

TEST_F(NewProject, CancelledModelInformationSaysThatNoModelWasMade)
{
    const DialogRunner answers = Answers(QStringLiteral("Engine"));
    // Wraps the usual answers and changes one of them: the dialogs before the model information
    // are accepted, so the command really gets that far.
    const CScopedHook runner = InstallHook(SetDialogRunner, [answers](QDialog& d) {
        if (dynamic_cast<CModelInformationDlg*>(&d))
            return int(QDialog::Rejected);
        return answers(d);
    });
    EXPECT_TRUE(app.ExecuteCommand(Cmd::ProjectNew));
    EXPECT_EQ(app.GetProjectDocument(), nullptr);
    EXPECT_EQ(app.GetMainFrame()->ProjectWindow()->GetTabCount(), 0);
    // Said once, then the command's last word that no project was made; no
    // data file is asked for.
    const std::vector<QString> messages = env.ui().Messages();
    // An ASSERT, since the last two messages are read by index below.
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages.back(), QStringLiteral("No project was made."));
    EXPECT_EQ(messages[messages.size() - 2], QStringLiteral("No analytical SEA model was made."));
    // The check on the last but one message would not notice an earlier repeat, so the whole list
    // is counted.
    EXPECT_EQ(std::count(messages.begin(), messages.end(), QStringLiteral("No analytical SEA model was made.")), 1);
    // The sink records each question as a call with its kind; none may be of the file kind.
    for (const auto& call : env.ui().Calls())
        EXPECT_NE(call.kind, CRecordingUiSink::Call::Files);
}

TEST_F(NewProject, CancelledModelFileMakesNothing)
{
    // All dialogs are answered as in the successful case, but no file is queued, so the command
    // stops at the data file.
    const CScopedHook runner = InstallHook(SetDialogRunner, Answers(QStringLiteral("Engine")));
    // No model data file is chosen.
    EXPECT_TRUE(app.ExecuteCommand(Cmd::ProjectNew));
    EXPECT_EQ(env.ui().Messages().back(), QStringLiteral("No project was made.")) << "the user is told";
    EXPECT_EQ(app.GetProjectDocument(), nullptr);
    // The application's document and the globally open one are asked separately; neither may be
    // left over from the attempt.
    EXPECT_EQ(GetOpenProjectDocument(), nullptr);
    EXPECT_EQ(app.GetMainFrame()->ProjectWindow()->GetTabCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(env.tempPath() + QStringLiteral("/Engine/Engine.vrn")));
}

TEST_F(NewProject, TheTitleStopsNamingTheClosedProjectWhileTheNewOneIsAskedFor)
{
    ASSERT_NE(app.OpenDocumentFile(demo), nullptr);
    const QString demoName = QFileInfo(demo).fileName();
    // Checked up front: if the title did not show the name of the open project, its absence later
    // would prove nothing.
    ASSERT_TRUE(app.GetMainFrame()->windowTitle().startsWith(demoName + QStringLiteral(" - ")));
    const QString refused = env.tempPath() + QStringLiteral("/refused.xml");
    {
        // The inner scope closes the file, so its text is written before the command reads it.
        QFile f(refused);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a model");
    }
    // The titles shown while the new project's dialogs are open.
    QStringList titles;
    const DialogRunner answers = Answers(QStringLiteral("Engine"));
    const CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& d) {
        // Noted before the dialog is answered, once for every dialog, so each title is the one the
        // user would see behind it.
        titles << app.GetMainFrame()->windowTitle();
        if (auto* i = dynamic_cast<CModelInformationDlg*>(&d)) {
            // A file that is no model makes the command fail late, after the demo has been closed.
            i->SetModelFilePath(refused);
            return int(QDialog::Accepted);
        }
        return answers(d);
    });
    EXPECT_TRUE(app.ExecuteCommand(Cmd::ProjectNew));
    EXPECT_EQ(app.GetProjectDocument(), nullptr);
    EXPECT_EQ(env.ui().Messages().back(), QStringLiteral("No project was made."));
    // With no titles collected the loop below would pass without checking a thing.
    ASSERT_FALSE(titles.isEmpty());
    for (const QString& title : titles)
        EXPECT_FALSE(title.contains(demoName)) << title.toStdString();
    // The failed command must not bring the old name back either.
    EXPECT_FALSE(app.GetMainFrame()->windowTitle().contains(demoName));
}

// Every element under the element and its descendants.
void Collect(const CMElement* e, std::vector<const CMElement*>& out)
{
    // The element itself goes in first, then its children in order, each with all below it. The
    // pointers are borrowed and hold as long as the document does.
    out.push_back(e);
    for (int i = 0; i < e->GetChildCount(); ++i)
        Collect(e->GetChild(i), out);
}

TEST(DemoProject, ModelNamesCarryOneNumberAndNothingIsNameless)
{
    testing_support::TestEnvironment env;
    const QString model = WriteModel(env.tempPath() + QStringLiteral("/model"));
    const QString demo = MakeDemoProject(env.tempPath() + QStringLiteral("/demo"), model);
    ASSERT_FALSE(demo.isEmpty());
    // The document is opened by itself, without an application or a window; names and structure
    // are all that is checked.
    CVARNODoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(demo));
    CModelProject* project = doc.GetProject()->GetModelProject();
    ASSERT_NE(project, nullptr);
    std::vector<const CMElement*> all;
    Collect(project, all);
    int hybrids = 0, modelFiles = 0;
    for (const CMElement* e : all) {
        EXPECT_FALSE(e->GetName().isEmpty()) << "an element of kind " << e->GetKind() << " has no name";
        if (const auto* hybrid = dynamic_cast<const CHSEAModelData*>(e)) {
            ++hybrids;
            // The number in the name has to be the element's own serial number: with serial number
            // 1 the name is Hybrid SEA Model #1.
            EXPECT_EQ(hybrid->GetName(), QStringLiteral("Hybrid SEA Model #%1").arg(hybrid->GetSerialNumber()));
        }
        if (e->GetKind() == 21) {
            ++modelFiles;
            EXPECT_EQ(e->GetName(), QStringLiteral("plates.xml")) << "the model file object is named after its file";
        }
    }
    // The name checks run inside the loop, so these counts also make sure that they ran, once
    // each.
    EXPECT_EQ(hybrids, 1);
    EXPECT_EQ(modelFiles, 1);
}

TEST(DemoProject, SwitchMakesTheDemoOnceAndOpensIt)
{
    testing_support::TestEnvironment env;
    const CScopedHook services = NoStartupServices();
    const QString model = WriteModel(env.tempPath() + QStringLiteral("/model"));
    // The variable belongs to the whole process, so its value is kept here and put back after the
    // starts.
    const QByteArray before = qgetenv("VARNO_DEMO_MODEL");
    qputenv("VARNO_DEMO_MODEL", model.toLocal8Bit());
    const QString demo = env.tempPath() + QStringLiteral("/demo/Demo/Demo.vrn");
    // The first start finds no demo and makes it; the second finds it there. The application is
    // destroyed at the end of each round, so each one is a full start.
    for (int start = 0; start < 2; ++start) {
        CVARNOApp app;
        app.SetDemoFolder(env.tempPath() + QStringLiteral("/demo"));
        ASSERT_TRUE(app.InitInstance({QStringLiteral("/Demo")}));
        ASSERT_NE(app.GetProjectDocument(), nullptr) << "start " << start;
        // The same path both times: the second start uses the demo that is there and makes no
        // other beside it.
        EXPECT_EQ(app.GetProjectDocument()->GetPathName(), demo);
        EXPECT_EQ(app.GetMainFrame()->ProjectWindow()->GetTabCount(), 1);
    }
    qputenv("VARNO_DEMO_MODEL", before);
    // With a missing model file no project is made, and the empty path tells the caller so.
    EXPECT_TRUE(MakeDemoProject(env.tempPath() + QStringLiteral("/none"), env.tempPath() + QStringLiteral("/missing.xml")).isEmpty());
}

// Every file under a folder, by its path there, with its bytes.
std::map<QString, QByteArray> FilesUnder(const QString& folder)
{
    std::map<QString, QByteArray> files;
    // Subfolders and hidden files are included, so a change to any file below the folder shows up.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        // Keys are relative to the folder, and a file that cannot be read still gets an entry with
        // no bytes. Comparing two such maps finds added, removed and changed files alike.
        files[QDir(folder).relativeFilePath(f.fileName())] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    return files;
}

// A demo of an older version that holds the user's work (a changed project
// file, a project file and a recording of the user's) stays byte for byte:
// the start makes this version's demo beside it, opens that, and says
// where, once; the next start opens it without a word.
TEST(DemoProject, ANewerDemoIsMadeBesideTheUsersWorkAndToldOnce)
{
    testing_support::TestEnvironment env;
    const CScopedHook services = NoStartupServices();
    const QString model = WriteModel(env.tempPath() + QStringLiteral("/model"));
    const QString folder = env.tempPath() + QStringLiteral("/demo");
    const QString old = MakeDemoProject(folder, model);
    ASSERT_EQ(old, folder + QStringLiteral("/Demo/Demo.vrn"));
    const QString oldFolder = QFileInfo(old).absolutePath();
    ASSERT_TRUE(QFile::copy(old, oldFolder + QStringLiteral("/MyCar.vrn")));
    ASSERT_TRUE(QDir().mkpath(oldFolder + QStringLiteral("/Data")));
    // With append the bytes go behind what is there; without it the file is replaced.
    const auto write = [](const QString& path, const QByteArray& bytes, bool append) {
        QFile f(path);
        ASSERT_TRUE(f.open(append ? QIODevice::Append : QIODevice::WriteOnly));
        f.write(bytes);
    };
    write(oldFolder + QStringLiteral("/Data/MyRecording.daq"), QByteArray(2048, 'r'), false);
    // Makes the project file differ from the one the program wrote, as a user's save would.
    write(old, QByteArray("saved by the user"), true);
    // The marker as the program of the version before wrote it.
    const QString marker = oldFolder + QStringLiteral("/Demo.version");
    QByteArray text;
    {
        QFile f(marker);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        text = f.readAll();
    }
    // The marker starts with the version number, followed by a space and more text. The number
    // alone is lowered by one and the rest is kept from the space on: at version 5, a marker
    // reading 5 abc would become 4 abc.
    write(marker, QByteArray::number(demo::kVersion - 1) + text.mid(text.indexOf(' ')), false);
    // Taken after all the changes above, so it is the user's state that must survive.
    const std::map<QString, QByteArray> before = FilesUnder(oldFolder);

    const QByteArray variable = qgetenv("VARNO_DEMO_MODEL");
    qputenv("VARNO_DEMO_MODEL", model.toLocal8Bit());
    // The name Demo is taken by the older folder, so the new demo goes into Demo 2 under the same
    // parent.
    const QString made = folder + QStringLiteral("/Demo 2/Demo.vrn");
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        // Emptied for each start, so that the second list does not hold the message of the first.
        env.ui().Clear();
        CVARNOApp app;
        app.SetDemoFolder(folder);
        ASSERT_TRUE(app.InitInstance({QStringLiteral("/Demo")}));
        ASSERT_NE(app.GetProjectDocument(), nullptr);
        EXPECT_EQ(app.GetProjectDocument()->GetPathName(), made);
        // The first start names the new folder and the old one, in that order and in the system's
        // notation. The second start expects an empty list.
        const std::vector<QString> told =
            start == 0 ? std::vector<QString>{FormatResString(demo::DemoIds::MadeBeside,
                                                              {QDir::toNativeSeparators(folder + QStringLiteral("/Demo 2")),
                                                               QDir::toNativeSeparators(oldFolder)})}
                       : std::vector<QString>{};
        // The whole list is compared, so an extra message fails as well as a missing one.
        EXPECT_EQ(env.ui().Messages(), told);
        // Checked after both starts, as the second could still touch the old folder.
        EXPECT_EQ(FilesUnder(oldFolder), before);
    }
    qputenv("VARNO_DEMO_MODEL", variable);
}

// A demo that cannot be made: the start says so, with the demo's folder and
// why (the system's words for a folder that cannot be made or written, or
// the model file that is missing), opens no project, and the program goes
// on: another project opens.
TEST(DemoProject, ADemoThatCannotBeMadeIsToldWithItsFolderAndWhy)
{
    testing_support::TestEnvironment env;
    const CScopedHook services = NoStartupServices();
    const QString model = WriteModel(env.tempPath() + QStringLiteral("/model"));
    // Made before anything goes wrong, to have a project that can be opened after each failure.
    const QString other = MakeDemoProject(env.tempPath() + QStringLiteral("/other"), model);
    ASSERT_FALSE(other.isEmpty());
    // A regular file where the user's data folder should be.
    const QString file = env.tempPath() + QStringLiteral("/file");
    {
        QFile f(file);
        // Opening for writing is enough to create the empty file.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A folder that cannot be written (a user who is not root is refused).
    const QString locked = env.tempPath() + QStringLiteral("/locked");
    ASSERT_TRUE(QDir().mkpath(locked));
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // Permissions do not stop every user: root can write here all the same. So a real attempt
    // decides whether this case can be tested at all.
    const bool lockedRefuses = !QFile(locked + QStringLiteral("/probe")).open(QIODevice::WriteOnly);
    // Where the attempt did succeed, its file is removed again.
    QFile::remove(locked + QStringLiteral("/probe"));
    const QString missing = env.tempPath() + QStringLiteral("/missing.xml");
    // Each case pairs a folder and a model with the reason expected in the message. The system's
    // words come from strerror, so they match the platform's own text: ENOTDIR for a path that
    // leads through a regular file, EACCES for a folder without write permission.
    const struct {
        const char* name;
        QString folder;
        QString model;
        QString why;
    } cases[] = {
        {"data folder is a file", file + QStringLiteral("/VARNO"), model, QString::fromLocal8Bit(std::strerror(ENOTDIR))},
        {"data folder cannot be written", locked, model, QString::fromLocal8Bit(std::strerror(EACCES))},
        {"no model file", env.tempPath() + QStringLiteral("/demo"), missing,
         QStringLiteral("The example model file %1 was not found.").arg(missing)},
    };
    const QByteArray before = qgetenv("VARNO_DEMO_MODEL");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves out the locked folder where writing to it works, since the demo would then be
        // made.
        if (c.folder == locked && !lockedRefuses)
            continue;
        qputenv("VARNO_DEMO_MODEL", c.model.toLocal8Bit());
        env.ui().Clear();
        CVARNOApp app;
        app.SetDemoFolder(c.folder);
        ASSERT_TRUE(app.InitInstance({QStringLiteral("/Demo")}));
        EXPECT_EQ(app.GetProjectDocument(), nullptr);
        // Exactly one message, which names the Demo folder below the chosen one and then the
        // reason on a line of its own.
        EXPECT_EQ(env.ui().Messages(),
                  std::vector<QString>{QStringLiteral("The demo project could not be made in %1:\n%2")
                                           .arg(c.folder + QStringLiteral("/Demo"), c.why)});
        // No half-made project file may stay behind, or a later start could take it for a demo.
        EXPECT_FALSE(QFileInfo::exists(c.folder + QStringLiteral("/Demo/Demo.vrn")));
        ASSERT_NE(app.GetMainFrame(), nullptr);
        // The same running application opens a project after the failure, so the failure has not
        // ended the session.
        EXPECT_NE(app.OpenDocumentFile(other), nullptr);
        ASSERT_NE(app.GetProjectDocument(), nullptr);
        EXPECT_EQ(app.GetProjectDocument()->GetPathName(), other);
    }
    qputenv("VARNO_DEMO_MODEL", before);
    // Gives the write permission back, because entries in a folder without it cannot be deleted.
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
}

TEST(DemoProject, TurnsTheLocalPointComparisonOnUnlessTheUserSetItOff)
{
    // Each round has its own environment, so the option written in one does not reach the other.
    for (const bool userSetOff : {false, true}) {
        testing_support::TestEnvironment env;
        const CScopedHook services = NoStartupServices();
        const QString model = WriteModel(env.tempPath() + QStringLiteral("/model"));
        const QByteArray before = qgetenv("VARNO_DEMO_MODEL");
        qputenv("VARNO_DEMO_MODEL", model.toLocal8Bit());
        if (userSetOff)
            WriteOptionInt(FrameIds::OptLocalPointComparison, 0);
        {
            // The inner scope ends the session before the stored value is read below.
            CVARNOApp app;
            app.SetDemoFolder(env.tempPath() + QStringLiteral("/demo"));
            ASSERT_TRUE(app.InitInstance({QStringLiteral("/Demo")}));
            // This is the value in force: 1 by way of the demo, or the user's 0, which the demo
            // must not override.
            EXPECT_EQ(GetOptionInt(FrameIds::OptLocalPointComparison), userSetOff ? 0 : 1) << userSetOff;
        }
        qputenv("VARNO_DEMO_MODEL", before);
        // On for the demo's session only: the store keeps what the user set.
        int stored = -1;
        // The return value tells whether the option is stored at all. In the first round it is
        // FALSE, so the 1 seen during the session was not written; in the second the user's entry
        // is still there.
        EXPECT_EQ(ReadOptionInt(FrameIds::OptLocalPointComparison, &stored), userSetOff ? TRUE : FALSE) << userSetOff;
        // With the application gone, both rounds read 0: the demo's 1 ended with its session.
        EXPECT_EQ(GetOptionInt(FrameIds::OptLocalPointComparison), 0) << userSetOff;
    }
}

} // namespace
