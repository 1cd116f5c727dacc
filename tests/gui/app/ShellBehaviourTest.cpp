// What the user meets around the project: the missing-bundle message
// before any window, the language switch in document windows, bars and
// standard buttons, the save questions of every template, file prompts,
// the failed-open message, the bars' width and the RPM range prompt.
#include "AppTestSupport.h"

#include "core/measurement/RpmSettingPrompt.h"
#include "core/project/VARNODoc.h"
#include "core/projectbase/ProjectWindow.h"
#include "core/results/RPMOptions.h"
#include "gui/app/MainFrame.h"
#include "gui/measurement/DlgDataViewRpmSetting.h"
#include "gui/project/DialogRunner.h"
#include "gui/project/DockShortcutWnd.h"
#include "gui/project/DockTreeWnd.h"
#include "platform/Resources.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace app_testing;

namespace {

// The patterns of a "name|pattern|name|pattern|" filter.
QStringList FilterPatterns(const QString& filter)
{
    // SkipEmptyParts drops the empty piece after the closing bar, so names stand at even positions
    // and patterns at odd ones. "Project|*.vrn|All|*|" gives four parts and returns "*.vrn" and
    // "*". An empty name inside the filter would shift the pairs.
    const QStringList parts = filter.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    QStringList patterns;
    for (int i = 1; i < parts.size(); i += 2)
        patterns << parts[i];
    return patterns;
}

// Counts the messages a window receives.
class MessageCounter : public QObject {
public:
    explicit MessageCounter(UINT message) : m_message(message) {}
    int count = 0;

protected:
    // Returning false passes the message on, so the watched window still acts on it.
    bool eventFilter(QObject*, QEvent* e) override
    {
        // The type is compared first because the cast is valid only for a CMessageEvent.
        if (e->type() == CMessageEvent::EventType() && static_cast<CMessageEvent*>(e)->Message() == m_message)
            ++count;
        return false;
    }

private:
    UINT m_message;
};

// With no sink installed and an empty bundle folder, the start has to report through a real
// message box. The box is modal, so the test answers it from inside the box's own event loop.
TEST(MissingBundle, IsSaidInABoxBeforeAnyWindowAndOnTheErrorStream)
{
    testing_support::TestEnvironment env;
    const CScopedHook services = NoStartupServices();
    QTemporaryDir empty;
    CScopedHook noBundle = InstallHook(SetCurrentBundle, nullptr);
    // The program's own start: no sink is installed before the application's.
    const CScopedHook programSink = InstallHook(SetUiSink, nullptr);
    QString shown;
    bool windowBefore = false;
    // This is queued before InitInstance because that call does not return while the box is open.
    // Without the click on OK the test would hang.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // The frame is looked for while the box is still up. After the failed start
            // GetMainFrame() is null anyway, so a later look could not tell whether a window had
            // been there first.
            if (qobject_cast<CMainFrame*>(w))
                windowBefore = true;
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                shown = box->text();
                box->button(QMessageBox::Ok)->click();
            }
        }
    });
    testing::internal::CaptureStderr();
    {
        // The block ends the application before the last check, which needs its sink to be gone.
        ScopedBundleFolder folder(empty.path());
        CVARNOApp app;
        EXPECT_FALSE(app.InitInstance(QStringList()));
        EXPECT_EQ(app.GetMainFrame(), nullptr);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    noBundle.Restore();
    EXPECT_EQ(shown, QStringLiteral("Failed to load the resource dll."));
    EXPECT_FALSE(windowBefore);
    EXPECT_NE(err.find("Failed to load the resource dll."), std::string::npos) << err;
    // The error stream also names the bundle file, which the text expected in the box does not.
    EXPECT_NE(err.find("VARNO_eng.rcc"), std::string::npos) << err;
    EXPECT_EQ(&Ui(), &DefaultUiSink()) << "the application's sink goes with it";
}

TEST(LanguageSwitch, ReachesDocumentWindowsBarsAndStandardButtons)
{
    testing_support::TestEnvironment env;
    const CScopedHook services = NoStartupServices();
    CVARNOApp app;
    ASSERT_TRUE(app.InitInstance(QStringList()));
    CMainFrame* frame = app.GetMainFrame();
    EXPECT_EQ(frame->ProjectWindow()->windowTitle(), QStringLiteral("Project Window"));
    EXPECT_EQ(frame->ShortcutBar()->windowTitle(), QStringLiteral("ShortcutBar"));

    // A document window titled by its template, and one with a title of its own.
    app.RegisterTemplate(std::make_unique<CZuMultiDocTemplate>(6218));
    // The template just registered is the last in the list. The application owns it, so only a
    // plain pointer is kept.
    const CDocTemplate* t = app.Templates().back().get();
    QMdiSubWindow* titled = app.CreateViewFrame(new QLabel, t);
    QMdiSubWindow* own = app.CreateViewFrame(new QLabel, t, QStringLiteral("Cab (air)"));
    ASSERT_TRUE(titled && own);
    EXPECT_EQ(titled->windowTitle(), QStringLiteral("Project"));
    // One counter watches both windows, so each switch must add two: 2 after the first and 4 after
    // the second.
    MessageCounter counter(Msg::ReloadTexts);
    titled->installEventFilter(&counter);
    own->installEventFilter(&counter);

    // The box is built before the switch and never shown, so its texts can change only by reaching
    // a widget that already exists.
    QDialogButtonBox buttons(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Yes)->text(), QStringLiteral("&Yes"));

    // 17 brings the Japanese texts checked below, and 9 further down brings the English ones back.
    ASSERT_TRUE(app.SetLanguage(17));
    QCoreApplication::processEvents(); // the toolkit's language change reaches its widgets
    EXPECT_EQ(counter.count, 2) << "each document window is told";
    EXPECT_EQ(titled->windowTitle(), QStringLiteral("プロジェクト"));
    EXPECT_EQ(own->windowTitle(), QStringLiteral("Cab (air)"));
    EXPECT_EQ(frame->ProjectWindow()->windowTitle(), QStringLiteral("プロジェクトウィンドウ"));
    EXPECT_EQ(frame->ShortcutBar()->windowTitle(), QStringLiteral("ショートカットバー"));
    // The toolkit's own translations for the standard buttons.
    EXPECT_EQ(buttons.button(QDialogButtonBox::Yes)->text(), QStringLiteral("はい(&Y)"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));

    // The way back shows that the titles are read again from the bundle, not merely replaced once.
    ASSERT_TRUE(app.SetLanguage(9));
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.count, 4);
    EXPECT_EQ(titled->windowTitle(), QStringLiteral("Project"));
    EXPECT_EQ(frame->ProjectWindow()->windowTitle(), QStringLiteral("Project Window"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Yes)->text(), QStringLiteral("&Yes"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));
}

TEST(Frame, BothBarsDockAtTheirWidth)
{
    testing_support::TestEnvironment env;
    const CScopedHook services = NoStartupServices();
    CVARNOApp app;
    ASSERT_TRUE(app.InitInstance(QStringList()));
    // The dock layout settles through queued events, so the widths are read only after these have
    // run.
    QCoreApplication::processEvents();
    EXPECT_EQ(app.GetMainFrame()->ShortcutBar()->width(), 220);
    EXPECT_EQ(app.GetMainFrame()->ProjectWindow()->width(), 220);
}

// A template of another view family with one modified document.
class ModifiedViewTemplate : public CZuMultiDocTemplate {
public:
    // The template is moved into the application, so the test keeps hold of the counter and the
    // answer through these references and can change the answer between two attempts.
    ModifiedViewTemplate(int& asked, bool& answer) : CZuMultiDocTemplate(106), m_asked(asked), m_answer(answer) {}
    // False stands for a user who cancels, true for documents that may close.
    bool SaveAllModified() override
    {
        ++m_asked;
        return m_answer;
    }

private:
    int& m_asked;
    bool& m_answer;
};

class ProjectFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = WriteProjectFile(env.tempPath(), QStringLiteral("Engine"));
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // without its project file.
        ASSERT_FALSE(path.isEmpty());
        ASSERT_TRUE(app.InitInstance(QStringList()));
        // Drops what the start recorded, so that each test counts only its own prompts.
        env.ui().Clear();
    }

    // Returns the latest file prompt, or null if there was none. The pointer leads into the sink's
    // own list, so use it before another call is recorded.
    const CRecordingUiSink::Call* LastFilePrompt()
    {
        const CRecordingUiSink::Call* last = nullptr;
        for (const auto& c : env.ui().Calls())
            if (c.kind == CRecordingUiSink::Call::Files)
                last = &c;
        return last;
    }

    // The order of these members matters: they are destroyed in reverse, so the application goes
    // first, while the hooks and the environment are still in place.
    testing_support::TestEnvironment env;
    CScopedHook services = NoStartupServices();
    CVARNOApp app;
    QString path;
};

TEST_F(ProjectFiles, ClosingAsksTheDocumentsOfEveryTemplate)
{
    CVARNODoc* doc = app.OpenDocumentFile(path);
    ASSERT_NE(doc, nullptr);
    int asked = 0;
    bool answer = false;
    app.RegisterTemplate(std::make_unique<ModifiedViewTemplate>(asked, answer));
    // The modified flag makes the project ask its own question. The queued No lets the close go on
    // to the next template, which then refuses.
    doc->SetModifiedFlag(TRUE);
    env.ui().QueueAnswer(IDNO);
    // The view's document cancels: everything stays open.
    EXPECT_FALSE(app.CloseProjectDocument());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(env.ui().Messages().size(), 1u) << "the project's own question came first";
    // A refusal late in the round must leave the earlier documents alone, even though the
    // project's question was already answered.
    EXPECT_EQ(app.GetProjectDocument(), doc);
    EXPECT_EQ(app.GetMainFrame()->ProjectWindow()->GetTabCount(), doc->GetProject()->GetProjectCount());

    // Asked again, the view's document lets go: everything closes.
    answer = true;
    env.ui().QueueAnswer(IDNO);
    EXPECT_TRUE(app.CloseProjectDocument());
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(app.GetProjectDocument(), nullptr);
}

TEST_F(ProjectFiles, SaveAsOffersProjectFilesInTheProjectFolder)
{
    ASSERT_NE(app.OpenDocumentFile(path), nullptr);
    // True means that the command ran, not that a file was written.
    EXPECT_TRUE(app.ExecuteCommand(Cmd::ProjectSaveAs)); // cancelled prompt: nothing saved
    const CRecordingUiSink::Call* saveAs = LastFilePrompt();
    ASSERT_NE(saveAs, nullptr);
    EXPECT_EQ(saveAs->type, 0u) << "a save prompt";
    // The lists are compared in order, so the project pattern must be the first choice.
    EXPECT_EQ(FilterPatterns(saveAs->filter), QStringList({QStringLiteral("*.vrn"), QStringLiteral("*")}));
    EXPECT_EQ(saveAs->caption, path) << "it starts at the project's file";
    // Copied: the next prompt's record may move the recorded calls.
    const QString saveAsFilter = saveAs->filter;

    EXPECT_TRUE(app.ExecuteCommand(Cmd::ProjectOpen));
    const CRecordingUiSink::Call* open = LastFilePrompt();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->type, 1u);
    EXPECT_EQ(FilterPatterns(open->filter), FilterPatterns(saveAsFilter)) << "the same choice as Open";

    // Prompts that name no file start in the open project's folder, else
    // where new projects are proposed.
    EXPECT_EQ(app.FileDialogFolder(), QFileInfo(path).absolutePath());
    // With the project closed its folder no longer counts, and the proposed default takes over.
    EXPECT_TRUE(app.ExecuteCommand(Cmd::FileClose));
    app.SetDefaultProjectFolder(env.tempPath());
    EXPECT_EQ(app.FileDialogFolder(), env.tempPath());
}

TEST_F(ProjectFiles, AFileThatIsNoProjectGivesTheFormatMessageWithItsDetailBelow)
{
    // The extension is right and only the content is wrong, so the refusal has to come from
    // reading the file.
    const QString junk = env.tempPath() + QStringLiteral("/notes.vrn");
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("These are notes, not a project.\n");
    f.close();
    EXPECT_EQ(app.OpenDocumentFile(junk), nullptr);
    ASSERT_EQ(env.ui().Calls().size(), 1u);
    const auto& call = env.ui().Calls()[0];
    EXPECT_EQ(call.text, QStringLiteral("Unexpected file format."));
    EXPECT_TRUE(call.detail.startsWith(junk)) << call.detail.toStdString();
    EXPECT_GT(call.detail.size(), junk.size()) << "what the archive met follows the path";
    EXPECT_EQ(app.GetMainFrame()->ProjectWindow()->GetTabCount(), 0);
}

TEST(RpmRangePrompt, IsInstalledAtStartUpOverTheMainWindow)
{
    testing_support::TestEnvironment env;
    const CScopedHook services = NoStartupServices();
    QWidget* parent = nullptr;
    bool ok = true;
    // The runner stands in for the modal loop and is handed each dialog the program runs, so any
    // other type is rejected untouched.
    const CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& d) {
        auto* dlg = dynamic_cast<CDlgDataViewRpmSetting*>(&d);
        if (!dlg)
            return int(QDialog::Rejected);
        parent = dlg->parentWidget();
        // The text is entered before the cancel branch, so the second run shows that a typed value
        // is dropped on cancel.
        dlg->EndEdit()->setText(QStringLiteral("4500"));
        if (!ok)
            return int(QDialog::Rejected);
        dlg->accept();
        // The dialog's own result is passed on, so a value refused by accept() would show up as a
        // failed prompt.
        return dlg->result();
    });
    {
        CVARNOApp app;
        ASSERT_TRUE(app.InitInstance(QStringList()));
        ASSERT_TRUE(GetRpmSettingPrompt());
        CRPMOptions options;
        options.SetEndRpm(2000.0f);
        EXPECT_TRUE(GetRpmSettingPrompt()(options));
        EXPECT_EQ(options.GetEndRpm(), 4500.0f);
        EXPECT_EQ(parent, app.GetMainFrame());

        ok = false;
        // The first run left 4500 in the options. Going back to 2000 lets the last check tell an
        // untouched value from a written one.
        options.SetEndRpm(2000.0f);
        EXPECT_FALSE(GetRpmSettingPrompt()(options));
        EXPECT_EQ(options.GetEndRpm(), 2000.0f);
    }
    EXPECT_FALSE(GetRpmSettingPrompt()) << "the prompt goes with the application";
}

} // namespace
