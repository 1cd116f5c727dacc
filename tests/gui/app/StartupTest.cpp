// Start-up, language switch and shutdown of the application object.
#include "AppTestSupport.h"

#include "core/project/VARNODoc.h"
#include "core/projectbase/ProjectWindow.h"
#include "gui/app/MainFrame.h"
#include "gui/project/DockShortcutWnd.h"
#include "gui/project/DockTreeWnd.h"
#include "gui/ui/ProgressStatusBar.h"
#include "gui/ui/ToolBarEx.h"
#include "platform/Resources.h"
#include "platform/Settings.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace app_testing;

namespace {

// Tallies of the start-up services that were called, with the path last handed to the update
// check.
struct Counters {
    int automation = 0;
    int marlo = 0;
    int update = 0;
    QString updatePath;
};

// Replaces entries in the services now in force, so call it after NoStartupServices. The lambdas
// hold the counters by reference, and the Counters object must therefore live as long as the
// services can be called.
void CountServices(Counters& c, const QString& marloVersion = QString())
{
    auto& s = GetStartupServices();
    // Returning true reports the automation object as created, which the interactive test later
    // reads back through HasAutomationObject.
    s.createAutomationObject = [&c] { ++c.automation; return true; };
    // The version is copied into the lambda because the parameter is gone by the time the start
    // asks for it. The default empty text gives no warning.
    s.marloVersionText = [&c, marloVersion] { ++c.marlo; return marloVersion; };
    s.autoUpdateCheck = [&c](const QString& path, const QString&) { ++c.update; c.updatePath = path; };
}

TEST(Startup, EmptySettingsStoreOpensInEnglishWithNoProject)
{
    testing_support::TestEnvironment env;
    const CScopedHook services = NoStartupServices();
    CVARNOApp app;
    ASSERT_TRUE(app.InitInstance(QStringList()));
    EXPECT_EQ(CurrentLanguage(), Language::English);
    EXPECT_EQ(app.AppName(), QStringLiteral("VARNO"));
    ASSERT_NE(app.GetMainFrame(), nullptr);
    EXPECT_TRUE(app.GetMainFrame()->isVisible());
    EXPECT_EQ(app.GetRootProject(), nullptr);
    EXPECT_EQ(app.GetHSEAOptions(), nullptr);
    // With no project the active index is -1. GetProject has to take that value, and 0 as well,
    // and answer null for both.
    EXPECT_EQ(app.GetActiveProjectIndex(), -1);
    EXPECT_EQ(app.GetProject(-1), nullptr);
    EXPECT_EQ(app.GetProject(0), nullptr);
    CMElementList selection;
    EXPECT_EQ(app.GetSelectedElements(selection), 0);
    EXPECT_EQ(app.GetMainFrame()->ProjectWindow()->GetTabCount(), 0);
    // A fatal check, because the next line reads the action's text through this pointer.
    ASSERT_NE(app.GetMainFrame()->Action(Cmd::ProjectNew), nullptr);
    EXPECT_EQ(app.GetMainFrame()->Action(Cmd::ProjectNew)->text(), QStringLiteral("&New Project..."));
    EXPECT_TRUE(env.ui().Messages().empty());
    // The project template comes first and is found by its document name.
    ASSERT_FALSE(app.Templates().empty());
    EXPECT_EQ(app.Templates().front().get(), app.FindTemplateByDocName(QStringLiteral("Project")));
    EXPECT_EQ(app.FindTemplateByStringId(108), app.Templates().front().get());
    // The result windows' templates follow it, each found by its name.
    for (const char* name : {"DataView", "VrnDataView", "SwAxisView", "RMVView"})
        EXPECT_NE(app.FindTemplateByDocName(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(app.FindTemplateByDocName(QStringLiteral("NoSuchView")), nullptr);
}

TEST(Startup, MissingBundleEndsStartUp)
{
    testing_support::TestEnvironment env;
    const CScopedHook services = NoStartupServices();
    QTemporaryDir empty;
    // The environment's recording sink stays in place here, so the message lands in its list and
    // no box has to be answered.
    CScopedHook noBundle = InstallHook(SetCurrentBundle, nullptr);
    {
        ScopedBundleFolder folder(empty.path());
        CVARNOApp app;
        EXPECT_FALSE(app.InitInstance(QStringList()));
        EXPECT_EQ(app.GetMainFrame(), nullptr);
    }
    noBundle.Restore();
    ASSERT_EQ(env.ui().Messages().size(), 1u);
    EXPECT_EQ(env.ui().Messages()[0], QStringLiteral("Failed to load the resource dll."));
}

// The parameter is the command line switch, and both switches must lead to the same hidden start.
class AutomationStart : public ::testing::TestWithParam<const char*> {};

INSTANTIATE_TEST_SUITE_P(Switches, AutomationStart, ::testing::Values("/Automation", "/Embedding"));

TEST_P(AutomationStart, LeavesTheFrameHiddenAndRunsNoCheck)
{
    testing_support::TestEnvironment env;
    const CScopedHook services = NoStartupServices();
    Counters counters;
    // A build number of 1 would bring up the warning if the check ran. The empty message list
    // below therefore shows that the check was skipped, not that it passed.
    CountServices(counters, QStringLiteral("1.0.0 build(0001)"));
    CVARNOApp app;
    ASSERT_TRUE(app.InitInstance({QString::fromLatin1(GetParam())}));
    // The frame is created even for an automation start and is only left hidden.
    ASSERT_NE(app.GetMainFrame(), nullptr);
    EXPECT_FALSE(app.GetMainFrame()->isVisible());
    EXPECT_TRUE(app.IsAutomationStart());
    EXPECT_EQ(counters.automation, 0);
    EXPECT_EQ(counters.marlo, 0);
    EXPECT_EQ(counters.update, 0);
    EXPECT_FALSE(app.IsRunningObjectRegistered());
    EXPECT_TRUE(env.ui().Messages().empty());
}

TEST(Startup, InteractiveStartRunsBothChecksOnce)
{
    testing_support::TestEnvironment env;
    const CScopedHook services = NoStartupServices();
    Counters counters;
    // No version is given, so the version check runs and is counted but has nothing to warn about.
    CountServices(counters);
    CVARNOApp app;
    ASSERT_TRUE(app.InitInstance(QStringList()));
    EXPECT_TRUE(app.GetMainFrame()->isVisible());
    EXPECT_EQ(counters.automation, 1);
    EXPECT_EQ(counters.marlo, 1);
    EXPECT_EQ(counters.update, 1);
    // The check is handed a relative path, with no server name in it.
    EXPECT_EQ(counters.updatePath, QStringLiteral("software/varno2.txt"));
    EXPECT_TRUE(app.HasAutomationObject());
    EXPECT_TRUE(app.IsRunningObjectRegistered());
}

// A file given by an absolute path, one holding spaces or a relative one
// opens; a known switch beside it still counts as a switch.
class CommandLineFile : public ::testing::TestWithParam<bool> {};

// False runs the test with the absolute path, true with the relative one.
INSTANTIATE_TEST_SUITE_P(Paths, CommandLineFile, ::testing::Bool());

TEST_P(CommandLineFile, OpensTheProjectItNames)
{
    testing_support::TestEnvironment env;
    const CScopedHook services = NoStartupServices();
    // The folder name holds spaces in both runs, so the argument must be taken as one whole path.
    const QString folder = env.tempPath() + QStringLiteral("/dir with spaces");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = WriteProjectFile(folder, QStringLiteral("Car"));
    ASSERT_FALSE(path.isEmpty());
    // The leading slash is the point of the absolute case: "/Automation" begins the same way, so
    // the start must tell a path from a switch by more than its first character.
    ASSERT_TRUE(path.startsWith(QLatin1Char('/')));
    const bool relative = GetParam();
    // The current folder belongs to the whole process, so it is remembered here and put back
    // before the checks.
    const QString before = QDir::currentPath();
    if (relative) {
        ASSERT_TRUE(QDir::setCurrent(folder));
    }
    CVARNOApp app;
    // The result is kept and checked only after the folder is restored. A fatal check at this
    // point would leave the later tests in the temporary folder.
    const BOOL started = app.InitInstance({QStringLiteral("-Demo"), relative ? QStringLiteral("Car/Car.vrn") : path});
    QDir::setCurrent(before);
    ASSERT_TRUE(started);
    ASSERT_NE(app.GetProjectDocument(), nullptr);
    // The current folder is already back, so a document that had kept just "Car/Car.vrn" would
    // resolve to nothing and fail. Canonical paths also even out links in the temporary path.
    EXPECT_EQ(QFileInfo(app.GetProjectDocument()->GetPathName()).canonicalFilePath(), QFileInfo(path).canonicalFilePath());
    EXPECT_TRUE(app.GetMainFrame()->isVisible());
    EXPECT_FALSE(app.IsAutomationStart());
}

// A version text and whether it should bring up the warning.
struct MarloCase {
    const char* version;
    bool warns;
};

class MarloCheck : public ::testing::TestWithParam<MarloCase> {};

// Calls the check directly, without InitInstance, so the messages counted are those of the check
// alone.
TEST_P(MarloCheck, OnlyTheBuildNumberDecides)
{
    testing_support::TestEnvironment env;
    const CScopedHook services = NoStartupServices();
    const QString version = QString::fromLatin1(GetParam().version);
    GetStartupServices().marloVersionText = [version] { return version; };
    CVARNOApp app;
    // The check returns true with or without a warning: an old version is reported but does not
    // fail it.
    EXPECT_TRUE(app.CheckMARLOVersion());
    ASSERT_EQ(env.ui().Messages().size(), GetParam().warns ? 1u : 0u);
    if (GetParam().warns) {
        // The warning names both the version found and the one that is needed.
        EXPECT_TRUE(env.ui().Messages()[0].contains(version));
        EXPECT_TRUE(env.ui().Messages()[0].contains(QStringLiteral("1.1.1 build(0040)")));
    }
}

// The limit is build 40. "9.9.9 build(0039)" warns because 39 is below it despite the high
// version, while "0.0.0 build(0041)" passes. Build 40 itself is enough, and a text with no build
// number, "" or "1.2.3", gives no warning.
INSTANTIATE_TEST_SUITE_P(Versions, MarloCheck,
                         ::testing::Values(MarloCase{"9.9.9 build(0039)", true}, MarloCase{"0.0.0 build(0041)", false},
                                           MarloCase{"1.1.1 build(0040)", false}, MarloCase{"1.1.1 build(0001)", true},
                                           MarloCase{"", false}, MarloCase{"1.2.3", false}));

TEST(LanguageSwitch, MissingBundleKeepsTheOneInUse)
{
    testing_support::TestEnvironment env;
    const CScopedHook services = NoStartupServices();
    CVARNOApp app;
    ASSERT_TRUE(app.InitInstance(QStringList()));
    // The text is taken before the attempt, so the check afterwards compares with what the menu
    // really showed.
    const QString newText = app.GetMainFrame()->Action(Cmd::ProjectNew)->text();

    QTemporaryDir onlyEnglish;
    // The folder is valid and holds the English bundle, so only the Japanese one is missing and
    // the switch fails at that point.
    ASSERT_TRUE(QFile::copy(BundleFolder() + QStringLiteral("/VARNO_eng.rcc"), onlyEnglish.filePath(QStringLiteral("VARNO_eng.rcc"))));
    {
        ScopedBundleFolder folder(onlyEnglish.path());
        EXPECT_FALSE(app.SetLanguage(Language::Japanese));
    }
    // The language in use, the stored setting and the menu texts must all stay as they were. A
    // failed switch that changed only one of them would leave them at odds.
    EXPECT_EQ(CurrentLanguage(), Language::English);
    EXPECT_EQ(ReadLanguage(), Language::English);
    EXPECT_EQ(app.GetMainFrame()->Action(Cmd::ProjectNew)->text(), newText);
    ASSERT_EQ(env.ui().Messages().size(), 1u);
    EXPECT_EQ(env.ui().Messages()[0], QStringLiteral("Failed to load the resource dll."));
}

TEST(LanguageSwitch, CommandReloadsMenusToolbarAndShortcutBar)
{
    testing_support::TestEnvironment env;
    const CScopedHook services = NoStartupServices();
    CVARNOApp app;
    ASSERT_TRUE(app.InitInstance(QStringList()));
    CMainFrame* frame = app.GetMainFrame();
    // A check state of 1 marks the language in use, and exactly one of the two commands may carry
    // it.
    EXPECT_EQ(app.UpdateCommand(Cmd::LanguageEnglish).m_check, 1);
    EXPECT_EQ(app.UpdateCommand(Cmd::LanguageJapanese).m_check, 0);

    EXPECT_TRUE(app.ExecuteCommand(Cmd::LanguageJapanese));
    EXPECT_EQ(CurrentLanguage(), Language::Japanese);
    EXPECT_EQ(ReadLanguage(), Language::Japanese) << "the switch stores the language";
    EXPECT_EQ(frame->Action(Cmd::ProjectNew)->text(), QStringLiteral("新規プロジェクト(&N)..."));
    EXPECT_EQ(frame->ShortcutBar()->GroupCaption(0), QStringLiteral("プロジェクト"));
    EXPECT_EQ(app.UpdateCommand(Cmd::LanguageEnglish).m_check, 0);
    EXPECT_EQ(app.UpdateCommand(Cmd::LanguageJapanese).m_check, 1);
    // The actions do not follow by themselves: UpdateCommandUI asks for the state of each command
    // and sets it on the action. It is called here so that the test need not wait for the idle
    // tick.
    frame->UpdateCommandUI();
    EXPECT_TRUE(frame->Action(Cmd::LanguageJapanese)->isChecked());
    QString docName;
    app.Templates().front()->GetDocString(docName, CDocTemplate::windowTitle);
    app.Templates().front()->GetDocString(docName, CDocTemplate::fileNewName);
    EXPECT_EQ(docName, QStringLiteral("VARNOプロジェクト")) << "template texts follow the bundle";

    EXPECT_TRUE(app.ExecuteCommand(Cmd::LanguageEnglish));
    EXPECT_EQ(CurrentLanguage(), Language::English);
    EXPECT_EQ(frame->Action(Cmd::ProjectNew)->text(), QStringLiteral("&New Project..."));
    EXPECT_EQ(frame->ShortcutBar()->GroupCaption(1), QStringLiteral("Measurement"));
}

// The cut is made at the last dot and not after a fixed number of characters: "2.0.10" and "2.0.1"
// both become "2.0". An empty version stays empty. The function is static, so no application is
// needed.
TEST(Frame, TitleVersionDropsTheLastDottedPart)
{
    EXPECT_EQ(CMainFrame::TitleVersion(QStringLiteral("2.0.10")), QStringLiteral("2.0"));
    EXPECT_EQ(CMainFrame::TitleVersion(QStringLiteral("2.0.1")), QStringLiteral("2.0"));
    EXPECT_EQ(CMainFrame::TitleVersion(QStringLiteral("12.34.5678")), QStringLiteral("12.34"));
    EXPECT_EQ(CMainFrame::TitleVersion(QString()), QString());
}

TEST(Frame, ProgressMessagesDriveThePane)
{
    testing_support::TestEnvironment env;
    const CScopedHook services = NoStartupServices();
    CVARNOApp app;
    ASSERT_TRUE(app.InitInstance(QStringList()));
    CMainFrame* frame = app.GetMainFrame();
    QObject* main = app.GetMainWndHandle();
    EXPECT_FALSE(frame->ProgressVisible());

    // The first parameter packs both bounds, the upper in the high word and the lower in the low
    // word: 0x00640000 is 0x64 = 100 over 0. The second parameter is the step, so two steps from 0
    // give 10.
    EXPECT_EQ(SendMessage(main, Msg::ProgressRange, 0x00640000, 5), 0);
    EXPECT_EQ(frame->ProgressLower(), 0);
    EXPECT_EQ(frame->ProgressUpper(), 100);
    // Setting a range also moves the position to the lower bound, as the later range shows again
    // with 1000.
    EXPECT_EQ(frame->ProgressPosition(), 0);
    SendMessage(main, Msg::ProgressShow);
    EXPECT_TRUE(frame->ProgressVisible());
    SendMessage(main, Msg::ProgressStep);
    SendMessage(main, Msg::ProgressStep);
    EXPECT_EQ(frame->ProgressPosition(), 10);
    const QString text = QStringLiteral("Reading");
    // The message carries only the address of the string. SendMessage returns after the message is
    // handled, so a local string lives long enough.
    SendMessage(main, Msg::ProgressText, reinterpret_cast<WPARAM>(&text));
    EXPECT_EQ(frame->ProgressText(), text);
    SendMessage(main, Msg::ProgressHide);
    EXPECT_FALSE(frame->ProgressVisible());

    // Bounds are unsigned 16-bit words: 40000 stays 40000.
    SendMessage(main, Msg::ProgressRange, (40000u << 16) | 1000u, 1);
    // Taken as signed words, the upper bound would come out as 40000 - 65536 = -25536.
    EXPECT_EQ(frame->ProgressLower(), 1000);
    EXPECT_EQ(frame->ProgressUpper(), 40000);
    EXPECT_EQ(frame->ProgressPosition(), 1000);

    // Core code reaches the same pane through the progress sink.
    Progress().Show();
    EXPECT_TRUE(frame->ProgressVisible());
    Progress().Hide();
    EXPECT_FALSE(frame->ProgressVisible());
}

TEST(Frame, TheStatusBarShowsProgressInItsFirstPane)
{
    testing_support::TestEnvironment env;
    const CScopedHook services = NoStartupServices();
    CVARNOApp app;
    ASSERT_TRUE(app.InitInstance(QStringList()));
    CMainFrame* frame = app.GetMainFrame();
    // QMainWindow::statusBar() creates a plain bar when none has been set, so equality shows that
    // the frame's own bar is the one installed.
    ASSERT_EQ(frame->statusBar(), frame->StatusBar());
    SendMessage(app.GetMainWndHandle(), Msg::ProgressShow);
    EXPECT_TRUE(frame->StatusBar()->ProgressCtrl()->isVisible());
    EXPECT_EQ(frame->StatusBar()->ProgressCtrl()->width(), 160);
    // The text is placed 170 from the pane's left edge, which is the bar's width of 160 and 10
    // more.
    EXPECT_EQ(frame->StatusBar()->TextCtrl()->x(), frame->StatusBar()->FirstPaneRect().left() + 170);
    SendMessage(app.GetMainWndHandle(), Msg::ProgressHide);
    EXPECT_FALSE(frame->StatusBar()->ProgressCtrl()->isVisible());
}

TEST(Frame, TheToolbarFollowsTheCommandChainOnTheIdleTick)
{
    testing_support::TestEnvironment env;
    const CScopedHook services = NoStartupServices();
    CVARNOApp app;
    ASSERT_TRUE(app.InitInstance(QStringList()));
    CMainFrame* frame = app.GetMainFrame();
    QAction* tree = frame->Action(Cmd::ShowProjectWindow);
    QAction* save = frame->Action(Cmd::ProjectSave);
    ASSERT_TRUE(tree && save);
    // The toolbar holds the same QAction that Action() returns, so a state set on it shows on the
    // button too.
    ASSERT_TRUE(frame->ToolBar()->actions().contains(tree));
    EXPECT_EQ(CToolBarEx::CommandId(tree), Cmd::ShowProjectWindow);
    // The wait runs the event loop until the idle tick has set both states. 30 seconds is only the
    // limit, and the wait ends as soon as the condition holds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree->isChecked() && !save->isEnabled(); }, 30000));
    // Hiding the project window shows on the button at the next idle tick.
    frame->ProjectWindow()->hide();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tree->isChecked(); }, 30000));
}

TEST(Frame, WithNoProjectOnlyTheAlwaysCommandsAreEnabled)
{
    testing_support::TestEnvironment env;
    const CScopedHook services = NoStartupServices();
    CVARNOApp app;
    ASSERT_TRUE(app.InitInstance(QStringList()));
    // These commands need an open project. The ids in the next list must work without one.
    for (UINT id : {1122u, 1123u, 57602u, 1191u, 57635u, 1189u, 1155u, 1156u, 57616u})
        EXPECT_FALSE(app.UpdateCommand(id).m_enabled) << id;
    for (UINT id : {1200u, 1202u, 1232u, 1233u, 1206u, 1207u, 57600u, 57601u})
        EXPECT_TRUE(app.UpdateCommand(id).m_enabled) << id;
    EXPECT_EQ(app.UpdateCommand(Cmd::ShowProjectWindow).m_check, 1);
    EXPECT_EQ(app.UpdateCommand(Cmd::ShowShortcutBar).m_check, 1);
    // The command is a toggle: run once it hides the window, run again it shows it, and the check
    // state follows the window.
    EXPECT_TRUE(app.ExecuteCommand(Cmd::ShowProjectWindow));
    EXPECT_EQ(app.UpdateCommand(Cmd::ShowProjectWindow).m_check, 0);
    // isHidden() asks whether the window itself was hidden, whatever the state of its parent.
    EXPECT_TRUE(app.GetMainFrame()->ProjectWindow()->isHidden());
    EXPECT_TRUE(app.ExecuteCommand(Cmd::ShowProjectWindow));
    EXPECT_EQ(app.UpdateCommand(Cmd::ShowProjectWindow).m_check, 1);
    // False here means that the command was refused, where the toggle above returned true.
    EXPECT_FALSE(app.ExecuteCommand(Cmd::ProjectSave)) << "a disabled command does not run";
}

TEST(Frame, ShortcutPopupsComeFromMenu110)
{
    testing_support::TestEnvironment env;
    const CScopedHook services = NoStartupServices();
    CVARNOApp app;
    ASSERT_TRUE(app.InitInstance(QStringList()));
    CDockShortcutWnd* bar = app.GetMainFrame()->ShortcutBar();
    // The position runs on across the groups instead of starting again in each, and it names the
    // failing entry in the messages.
    for (int g = 0, position = 0; g < bar->GroupCount(); ++g) {
        const int count = static_cast<int>(CDockShortcutWnd::Table()[static_cast<std::size_t>(g)].items.size());
        for (int i = 0; i < count; ++i, ++position) {
            // The caller owns the menu that is returned, and the unique_ptr deletes it before the
            // next entry opens.
            std::unique_ptr<QMenu> menu(bar->OpenItem(g, i, false));
            ASSERT_TRUE(menu) << position;
            EXPECT_FALSE(menu->actions().isEmpty()) << position;
        }
    }
    std::unique_ptr<QMenu> first(app.GetMainFrame()->CreateShortcutPopup(0, nullptr));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->actions().first()->text(), QStringLiteral("&New Project..."));
    // An index with no popup gives null, not an empty menu, so callers have to test the result.
    EXPECT_EQ(app.GetMainFrame()->CreateShortcutPopup(8, nullptr), nullptr);
}

} // namespace

namespace {

TEST(Frame, DumpEntriesAppearOnlyWithTheFlagFile)
{
    testing_support::TestEnvironment env;
    const CScopedHook services = NoStartupServices();
    // The flag is looked for beside the running program, which here is the test program.
    const QString flag = QCoreApplication::applicationDirPath() + QStringLiteral("/hidden_menu.flg");
    // A run that was broken off may have left the file behind, and the first half of the test
    // needs it absent.
    QFile::remove(flag);
    CVARNOApp app;
    ASSERT_TRUE(app.InitInstance(QStringList()));
    EXPECT_FALSE(app.GetMainFrame()->HasDumpMenu());
    EXPECT_EQ(app.GetMainFrame()->Action(Cmd::DumpData), nullptr);

    // The file is left empty, so its presence alone must be enough.
    QFile file(flag);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // ReloadTexts builds the menus anew and looks for the flag again, so the entries appear
    // without a restart.
    app.GetMainFrame()->ReloadTexts();
    // Removed before the checks, so that a fatal failure cannot leave the flag lying there for
    // other tests.
    QFile::remove(flag);
    EXPECT_TRUE(app.GetMainFrame()->HasDumpMenu());
    ASSERT_NE(app.GetMainFrame()->Action(Cmd::DumpData), nullptr);
    EXPECT_EQ(app.GetMainFrame()->Action(Cmd::DumpDataWithParameter)->text(), QStringLiteral("&Dump Data (with Parameter)..."));
    // Without a project the entries do nothing.
    EXPECT_TRUE(app.ExecuteCommand(Cmd::DumpData));
    // The command above still counts as run, but it raises no message.
    EXPECT_TRUE(env.ui().Messages().empty());
}

} // namespace

namespace {

TEST(Frame, LabelEditRenamesNothingButResults)
{
    testing_support::TestEnvironment env;
    const CScopedHook services = NoStartupServices();
    CVARNOApp app;
    ASSERT_TRUE(app.InitInstance(QStringList()));
    CMElement owner(QStringLiteral("Project"), nullptr, ElementKind::Project);
    auto* element = new CMElement(QStringLiteral("Energy"), nullptr, ElementKind::Energy);
    owner.AddChild(element);
    // An ordinary name and an empty one are both refused, since the element is not a result.
    for (const QString& name : {QStringLiteral("New"), QString()}) {
        TreeLabelEdit edit{element, name};
        // Starts as TRUE so that the FALSE found afterwards must have been written by the handler.
        BOOL result = TRUE;
        // Both parameters carry addresses of locals, the edit and the place for the outcome. The
        // return value is 0 in any case, so the refusal can be read only through the pointer.
        EXPECT_EQ(SendMessage(app.GetMainWndHandle(), Msg::RenameResult, reinterpret_cast<WPARAM>(&edit),
                              reinterpret_cast<LPARAM>(&result)),
                  0);
        EXPECT_FALSE(result);
        EXPECT_EQ(element->GetName(), QStringLiteral("Energy"));
    }
    // A null outcome pointer is allowed.
    TreeLabelEdit edit{element, QStringLiteral("New")};
    EXPECT_EQ(SendMessage(app.GetMainWndHandle(), Msg::RenameResult, reinterpret_cast<WPARAM>(&edit), 0), 0);
    EXPECT_EQ(app.GetMainFrame()->GetProcessId(), QCoreApplication::applicationPid());
    // No client window has been set in this test, so there is nobody to notify and the call
    // reports false.
    EXPECT_FALSE(app.GetMainFrame()->NotifyAutomationClient(Msg::ClientFrameClosed)) << "no client window";
}

} // namespace
