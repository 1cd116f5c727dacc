// Opening, closing and the recent files of projects through the application.
#include "AppTestSupport.h"

#include "core/project/VARNODoc.h"
#include "core/projectbase/ProjectWindow.h"
#include "gui/app/AutomationServices.h"
#include "gui/app/MainFrame.h"
#include "gui/project/DockTreeWnd.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

using namespace app_testing;

namespace {

// Each test gets two project files on disk, a started application and an empty message record.
// Questions and file prompts take their replies from the queues of env.ui(), so a reply has to be
// queued before the call that asks. Tests mark the document modified by hand when they need the
// save question.
class ProjectCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The files come first because every test opens at least one path. A fatal failure in
        // SetUp keeps the test body from running, so the tests can rely on both files and on a
        // started application.
        first = WriteProjectFile(env.tempPath(), QStringLiteral("First"));
        second = WriteProjectFile(env.tempPath(), QStringLiteral("Second"));
        ASSERT_FALSE(first.isEmpty());
        ASSERT_FALSE(second.isEmpty());
        ASSERT_TRUE(app.InitInstance(QStringList()));
        // Drops whatever startup recorded, so the tests can compare message counts with exact
        // numbers such as 0 or 1.
        env.ui().Clear();
    }

    // The order of these members matters: they are built from top to bottom and destroyed in
    // reverse. The environment and the startup hook are in place before the application is built
    // and outlive it.
    testing_support::TestEnvironment env;
    CScopedHook services = NoStartupServices();
    CVARNOApp app;
    QString first, second;
};

TEST_F(ProjectCommands, OpenShowsOneTabPerChildProject)
{
    CVARNODoc* doc = app.OpenDocumentFile(first);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(GetOpenProjectDocument(), doc);
    EXPECT_EQ(app.GetRootProject(), doc->GetProject());
    CDockTreeWnd* window = app.GetMainFrame()->ProjectWindow();
    ASSERT_EQ(window->GetTabCount(), doc->GetProject()->GetProjectCount());
    EXPECT_EQ(app.GetActiveProjectIndex(), 0);
    // Index -1 stands for the active project. With active index 0 it gives the same child as index
    // 0, while 1 lies past the single child and -2 has no meaning, so both give null.
    EXPECT_EQ(app.GetProject(-1), doc->GetProject()->GetProjectAt(0));
    EXPECT_EQ(app.GetProject(0), doc->GetProject()->GetProjectAt(0));
    EXPECT_EQ(app.GetProject(1), nullptr);
    EXPECT_EQ(app.GetProject(-2), nullptr);
    EXPECT_TRUE(app.GetMainFrame()->windowTitle().startsWith(QStringLiteral("First.vrn - ")));
    EXPECT_TRUE(app.UpdateCommand(Cmd::ProjectSave).m_enabled);
    EXPECT_TRUE(app.UpdateCommand(Cmd::FileClose).m_enabled);
}

TEST_F(ProjectCommands, CancelledSaveQuestionKeepsTheModifiedProject)
{
    CVARNODoc* doc = app.OpenDocumentFile(first);
    ASSERT_NE(doc, nullptr);
    doc->SetModifiedFlag(TRUE);
    env.ui().QueueAnswer(IDCANCEL);
    // A cancelled switch returns the document that stayed open, not null. A caller that needs to
    // know whether the second file was opened has to compare the document or its path.
    EXPECT_EQ(app.OpenDocumentFile(second), doc);
    ASSERT_EQ(env.ui().Messages().size(), 1u);
    EXPECT_TRUE(env.ui().Messages()[0].contains(QStringLiteral("First.vrn")));
    EXPECT_EQ(app.GetProjectDocument(), doc);
    EXPECT_EQ(doc->GetPathName(), first);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(app.GetMainFrame()->ProjectWindow()->GetTabCount(), doc->GetProject()->GetProjectCount());

    // Declining to save opens the second and leaves the first file as it was.
    const QByteArray before = [&] { QFile f(first); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    // The cancel left the document modified, so this second attempt asks again and needs its own
    // answer.
    env.ui().QueueAnswer(IDNO);
    CVARNODoc* opened = app.OpenDocumentFile(second);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->GetPathName(), second);
    QFile f(first);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The bytes are compared because a save after IDNO would still leave a valid project at this
    // path.
    EXPECT_EQ(f.readAll(), before);
}

// A client opening a project in an instance the user works in asks the
// user's save question first: a cancel keeps the modified project and the
// call answers FALSE; a no opens the client's project.
TEST_F(ProjectCommands, AClientsOpeningAsksBeforeDroppingTheUsersEdits)
{
    CVARNODoc* doc = app.OpenDocumentFile(first);
    ASSERT_NE(doc, nullptr);
    doc->SetModifiedFlag(TRUE);
    const AppProxyHost host = MakeAppProxyHost();
    ASSERT_TRUE(host.openProjectFile);
    env.ui().QueueAnswer(IDCANCEL);
    // Here a cancel has to come back as FALSE, although OpenDocumentFile returns a non-null
    // document in the same case. Testing that pointer for null alone would report success to the
    // client.
    EXPECT_FALSE(host.openProjectFile(second));
    ASSERT_EQ(env.ui().Messages().size(), 1u);
    EXPECT_TRUE(env.ui().Messages()[0].contains(QStringLiteral("First.vrn")));
    EXPECT_EQ(app.GetProjectDocument(), doc);
    EXPECT_EQ(doc->GetPathName(), first);
    EXPECT_TRUE(doc->IsModified());

    env.ui().QueueAnswer(IDNO);
    EXPECT_TRUE(host.openProjectFile(second));
    ASSERT_NE(app.GetProjectDocument(), nullptr);
    EXPECT_EQ(app.GetProjectDocument()->GetPathName(), second);
}

TEST_F(ProjectCommands, CloseCommandEmptiesTheProjectWindow)
{
    ASSERT_NE(app.OpenDocumentFile(first), nullptr);
    // The document is unmodified, so the close needs no queued answer.
    EXPECT_TRUE(app.ExecuteCommand(Cmd::FileClose));
    EXPECT_EQ(app.GetProjectDocument(), nullptr);
    EXPECT_EQ(GetOpenProjectDocument(), nullptr);
    EXPECT_EQ(app.GetMainFrame()->ProjectWindow()->GetTabCount(), 0);
    EXPECT_FALSE(app.UpdateCommand(Cmd::ProjectSave).m_enabled);
}

TEST_F(ProjectCommands, SaveAsWritesTheNewFileAndListsIt)
{
    CVARNODoc* doc = app.OpenDocumentFile(first);
    ASSERT_NE(doc, nullptr);
    const QString copy = env.tempPath() + QStringLiteral("/Copy.vrn");
    env.ui().QueueFiles({copy});
    EXPECT_TRUE(app.ExecuteCommand(Cmd::ProjectSaveAs));
    EXPECT_TRUE(QFileInfo::exists(copy));
    // Save As gives the same document object the new path, so the pointer taken before the command
    // stays usable.
    EXPECT_EQ(doc->GetPathName(), copy);
    EXPECT_EQ(app.RecentFiles().Entries().first(), copy);
}

TEST_F(ProjectCommands, FailedOpenKeepsNoProjectAndDropsTheRecentEntry)
{
    const QString broken = env.tempPath() + QStringLiteral("/Broken.vrn");
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a project");
    f.close();
    // Listed by hand before the attempt, so its absence afterwards shows that the failed open
    // removed it, not that it was never added.
    app.RecentFiles().Add(broken);
    EXPECT_EQ(app.OpenDocumentFile(broken), nullptr);
    EXPECT_EQ(GetOpenProjectDocument(), nullptr);
    EXPECT_EQ(app.GetMainFrame()->ProjectWindow()->GetTabCount(), 0);
    EXPECT_FALSE(app.RecentFiles().Entries().contains(broken));
    EXPECT_EQ(env.ui().Messages().size(), 1u) << "the failure is reported";
}

TEST_F(ProjectCommands, RecentFilesKeepFourNewestFirstAndPersist)
{
    ASSERT_NE(app.OpenDocumentFile(first), nullptr);
    ASSERT_NE(app.OpenDocumentFile(second), nullptr);
    ASSERT_NE(app.OpenDocumentFile(first), nullptr);
    QStringList expected = {first, second};
    EXPECT_EQ(app.RecentFiles().Entries(), expected) << "a file opened again moves to the front";

    // The list holds first and second at this point. Adding p0 to p3 puts each new path in front
    // and pushes both out, which leaves p3, p2, p1, p0.
    for (int i = 0; i < 4; ++i)
        app.RecentFiles().Add(env.tempPath() + QStringLiteral("/p%1.vrn").arg(i));
    ASSERT_EQ(app.RecentFiles().Entries().size(), 4);
    EXPECT_EQ(app.RecentFiles().Entries().first(), env.tempPath() + QStringLiteral("/p3.vrn"));

    // A separate list object reads the stored entries. The test calls no save, so the additions
    // must already have been stored by the list itself.
    CRecentFileList stored;
    stored.ReadList();
    EXPECT_EQ(stored.Entries(), app.RecentFiles().Entries());
}

TEST_F(ProjectCommands, RecentFileCommandOpensItsEntry)
{
    ASSERT_NE(app.OpenDocumentFile(first), nullptr);
    ASSERT_NE(app.OpenDocumentFile(second), nullptr);
    // Entry 2 (command Cmd::RecentFileFirst + 1) is the first project.
    EXPECT_TRUE(app.UpdateCommand(Cmd::RecentFileFirst + 1).m_enabled);
    // The list is second, first before this command, so offset 1 opens first. That open moves it
    // to the front and the list becomes first, second.
    EXPECT_TRUE(app.ExecuteCommand(Cmd::RecentFileFirst + 1));
    ASSERT_NE(app.GetProjectDocument(), nullptr);
    EXPECT_EQ(app.GetProjectDocument()->GetPathName(), first);

    // A cancelled save question opens nothing.
    app.GetProjectDocument()->SetModifiedFlag(TRUE);
    env.ui().QueueAnswer(IDCANCEL);
    // Offset 1 now means the second project, so a path that is still first proves that the cancel
    // stopped the switch. The command returns TRUE all the same: it was handled, though nothing
    // was opened.
    EXPECT_TRUE(app.ExecuteCommand(Cmd::RecentFileFirst + 1));
    EXPECT_EQ(app.GetProjectDocument()->GetPathName(), first);
}

TEST_F(ProjectCommands, ForcedCloseDropsChangesWithoutAsking)
{
    CVARNODoc* doc = app.OpenDocumentFile(first);
    ASSERT_NE(doc, nullptr);
    doc->SetModifiedFlag(TRUE);
    // With 0 as the first parameter the close skips the save question, even for a modified
    // project. SendMessage returns after the message is handled, so the results can be checked at
    // once.
    SendMessage(app.GetMainWndHandle(), Msg::CloseApplication, 0, 0);
    EXPECT_TRUE(env.ui().Messages().empty());
    EXPECT_EQ(app.GetProjectDocument(), nullptr);
    EXPECT_TRUE(app.GetMainFrame()->IsClosing());
}

TEST_F(ProjectCommands, ForcedCloseWithCancelledQuestionStillCloses)
{
    CVARNODoc* doc = app.OpenDocumentFile(first);
    ASSERT_NE(doc, nullptr);
    doc->SetModifiedFlag(TRUE);
    env.ui().QueueAnswer(IDCANCEL);
    // With 1 as the first parameter the save question is shown, but a cancel does not stop the
    // close. Only the frame's own close honours it.
    SendMessage(app.GetMainWndHandle(), Msg::CloseApplication, 1, 0);
    EXPECT_EQ(env.ui().Messages().size(), 1u);
    EXPECT_EQ(app.GetProjectDocument(), nullptr);
}

TEST_F(ProjectCommands, ClosingTheFrameAsksAndCancelKeepsItOpen)
{
    CVARNODoc* doc = app.OpenDocumentFile(first);
    ASSERT_NE(doc, nullptr);
    doc->SetModifiedFlag(TRUE);
    env.ui().QueueAnswer(IDCANCEL);
    // Qt's close() returns false when the window refuses the close event, which is how the cancel
    // reaches the caller.
    EXPECT_FALSE(app.GetMainFrame()->close());
    EXPECT_EQ(app.GetProjectDocument(), doc);
    // The closing state must not stay set after a cancel, since the frame goes on being used.
    EXPECT_FALSE(app.GetMainFrame()->IsClosing());
}

} // namespace

namespace {

TEST_F(ProjectCommands, SaveWritesTheOpenProjectAndClearsTheMark)
{
    CVARNODoc* doc = app.OpenDocumentFile(first);
    ASSERT_NE(doc, nullptr);
    // With the file removed, its existence after the command can only come from a new write. The
    // document keeps its path, so the save needs no file prompt.
    QFile::remove(first);
    doc->SetModifiedFlag(TRUE);
    EXPECT_TRUE(app.ExecuteCommand(Cmd::ProjectSave));
    EXPECT_TRUE(QFileInfo::exists(first));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(env.ui().Messages().empty());
}

TEST_F(ProjectCommands, DroppedProjectFileOpens)
{
    auto drop = [&](const QString& path) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        return app.GetMainFrame()->OpenDroppedFiles(&data);
    };
    EXPECT_FALSE(drop(env.tempPath() + QStringLiteral("/notes.txt")));
    EXPECT_EQ(app.GetProjectDocument(), nullptr) << "only project files are taken";
    EXPECT_TRUE(drop(second));
    ASSERT_NE(app.GetProjectDocument(), nullptr);
    EXPECT_EQ(app.GetProjectDocument()->GetPathName(), second);
}

} // namespace

namespace {

TEST_F(ProjectCommands, OpenCommandsAskForTheFile)
{
    // Both command numbers lead to the file prompt. The second pass replaces the unmodified first
    // project, so no save answer is queued.
    for (UINT command : {1207u, 57601u}) {
        const QString& path = command == 1207u ? first : second;
        env.ui().QueueFiles({path});
        EXPECT_TRUE(app.ExecuteCommand(command));
        ASSERT_NE(app.GetProjectDocument(), nullptr) << command;
        EXPECT_EQ(app.GetProjectDocument()->GetPathName(), path);
    }
    // A cancelled prompt keeps the open project.
    EXPECT_TRUE(app.ExecuteCommand(Cmd::ProjectOpen));
    // No file was queued for this last prompt, so second, opened by the loop's final pass, has to
    // remain.
    EXPECT_EQ(app.GetProjectDocument()->GetPathName(), second);
}

} // namespace
