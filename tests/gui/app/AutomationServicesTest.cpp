// The application's automation services with a stand-in MARLO on the
// session bus: the start-up version check, the shared client's open-file
// operation with its messages, the wait window of a call that gets no
// answer, and the database check over a MARLO that is slow to answer.
#include "CommandTestSupport.h"

#include "core/elements/ZuStringList.h"
#include "core/measurement/DaqProject.h"
#include "core/measurement/DatabaseLimitCheck.h"
#include "core/office/DispatchClient.h"
#include "core/project/VARNOProject.h"
#include "gui/app/AppTestSupport.h"
#include "gui/app/AutomationServices.h"
#include "gui/app/CommandIds.h"
#include "gui/app/DispatchWaitWindow.h"
#include "gui/app/MainFrame.h"
#include "gui/app/VARNOApp.h"
#include "gui/measurement/DatabaseCheckDialogs.h"
#include "gui/ui/DlgProgress.h"
#include "platform/Resources.h"
#include "support/FakeBusService.h"
#include "support/FakeMarlo.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>

using namespace app_testing;
using namespace testing_support;

namespace {

TEST(AutomationServices, StartUpWarnsForAnOldMarloOnly)
{
    if (!HasSessionBus())
        GTEST_SKIP() << "no D-Bus session bus: the stand-in MARLO cannot run here";
    const struct {
        const char* version;
        bool warns;
    } cases[] = {{"1.1.1 build(0039)", true}, {"1.1.1 build(0041)", false}};
    for (const auto& c : cases) {
        TestEnvironment env;
        const CScopedHook services = NoStartupServices();
        InstallAutomationServices();
        auto state = std::make_shared<FakeMarloState>();
        state->version = QString::fromLatin1(c.version);
        auto fake = StartFakeMarlo(state);
        ASSERT_TRUE(fake->ok());
        CVARNOApp app;
        EXPECT_TRUE(app.CheckMARLOVersion());
        EXPECT_EQ(env.ui().Messages().size(), c.warns ? 1u : 0u) << c.version;
        EXPECT_EQ(state->quitCalls.load(), 1) << "the version-check MARLO is ended at once";
    }
}

TEST(AutomationServices, OpenFileInMarloSaysWhatFailed)
{
    if (!HasSessionBus())
        GTEST_SKIP() << "no D-Bus session bus: the stand-in MARLO cannot run here";
    TestEnvironment env;
    const CScopedHook services = NoStartupServices();
    CVARNOApp app;
    const CScopedHook realMarlo = InstallHook(CMARLOWrapper::SetProgId, QString());
    CoreStatus status;
    EXPECT_EQ(app.OpenFileInMARLO(QString(), FALSE, status), nullptr);
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(status.Text(), QStringLiteral("Failed to run MARLO."));

    auto state = std::make_shared<FakeMarloState>();
    auto fake = StartFakeMarlo(state);
    ASSERT_TRUE(fake->ok());
    const QString missing = QDir(env.tempPath()).filePath(QStringLiteral("none.db"));
    EXPECT_EQ(app.OpenFileInMARLO(missing, FALSE, status), nullptr);
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(status.Text(), QStringLiteral("Failed to open the file of MARLO!\n%1").arg(missing));

    const QString db = QDir(env.tempPath()).filePath(QStringLiteral("limits.db"));
    QFile(db).open(QIODevice::WriteOnly);
    CMARLOWrapper* marlo = app.OpenFileInMARLO(db, FALSE, status);
    ASSERT_NE(marlo, nullptr);
    EXPECT_TRUE(status.ok());
    EXPECT_TRUE(env.ui().Messages().empty()) << "the caller shows the status";
    EXPECT_EQ(state->opened.load(), 1);
    app.CloseMARLO();
    EXPECT_EQ(state->quitCalls.load(), 1);
}

TEST(AutomationServices, AMarloThatGivesNoAnswerFailsWithTheMessagesOfOpening)
{
    if (!HasSessionBus())
        GTEST_SKIP() << "no D-Bus session bus: the stand-in MARLO cannot run here";
    TestEnvironment env;
    const CScopedHook services = NoStartupServices();
    CVARNOApp app;
    CScopedHook waitView = InstallHook(&CDispatch::SetWaitView, nullptr);
    CScopedHook timeout = InstallHook(CDispatch::SetCallTimeout, 1000);
    const QString db = QDir(env.tempPath()).filePath(QStringLiteral("limits.db"));
    QFile(db).open(QIODevice::WriteOnly);
    {
        // The file does not open: MARLO hangs in it.
        auto state = std::make_shared<FakeMarloState>();
        auto fake = StartFakeMarlo(state);
        ASSERT_TRUE(fake->ok());
        state->hangOnOpen = true;
        CoreStatus status;
        EXPECT_EQ(app.OpenFileInMARLO(db, FALSE, status), nullptr);
        EXPECT_EQ(status.Text().toStdString(), QStringLiteral("Failed to open the file of MARLO!\n%1").arg(db).toStdString());
        state->hangOnOpen = false;
        app.CloseMARLO();
    }
    {
        // MARLO takes no call at all.
        auto state = std::make_shared<FakeMarloState>();
        auto fake = StartFakeMarlo(state);
        ASSERT_TRUE(fake->ok());
        fake->StopAnswering();
        CoreStatus status;
        EXPECT_EQ(app.OpenFileInMARLO(db, FALSE, status), nullptr);
        EXPECT_EQ(status.Text().toStdString(), "Failed to run MARLO.");
        app.CloseMARLO();
    }
    EXPECT_TRUE(env.ui().Messages().empty()) << "the caller shows the status";
    timeout.Restore();
    waitView.Restore();
}

// A call to a peer that never answers opens the progress window over the
// program; its Cancel ends the call, and the window closes again.
TEST(DispatchWaitWindow, CancelOfTheProgressWindowEndsACallThatGetsNoAnswer)
{
    TestEnvironment env;
    if (!HasSessionBus())
        GTEST_SKIP() << "no D-Bus session bus: the stand-in peer cannot run here";
    const QString name = QStringLiteral("com.orvanne.test.Hung.p%1").arg(QCoreApplication::applicationPid());
    FakeBusService peer(name, [](auto& owned) {
        auto o = std::make_unique<FakeObject>("Hung");
        o->Property("Count", [](const QVariantList&) { return QVariant(1); });
        CDispatchObject* root = o.get();
        owned.push_back(std::move(o));
        return root;
    });
    ASSERT_TRUE(peer.ok());
    CDispatch client;
    ASSERT_TRUE(client.CreateDispatch(name));
    peer.StopAnswering(false);
    CDispatchWaitWindow wait([] { return nullptr; });
    CScopedHook waitView = InstallHook(&CDispatch::SetWaitView, &wait);
    // The limit only stops a broken test.
    CScopedHook timeout = InstallHook(CDispatch::SetCallTimeout, 120000);
    QString message;
    bool modal = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        CDlgProgress* window = GetProgressDialog();
        if (!window || !window->isVisible() || !message.isEmpty())
            return;
        message = window->GetMessage();
        modal = window->windowModality() == Qt::ApplicationModal;
        window->CancelButton()->click();
    });
    user.start(20);
    quint32 scode = 0;
    try {
        client.GetPropertyLong("Count");
    } catch (const COleException& e) {
        scode = e.GetSCode();
    }
    timeout.Restore();
    waitView.Restore();
    EXPECT_EQ(scode, RPC_E_CALL_CANCELED);
    EXPECT_EQ(message.toStdString(), QStringLiteral("Waiting for an answer from %1 ...").arg(name).toStdString());
    EXPECT_TRUE(modal) << "the other windows take no input while the call waits";
    EXPECT_EQ(GetProgressDialog(), nullptr) << "the window opened for the wait is closed";
}

// A window that was open before the wait gets its message and its
// modality back: a modeless one is modeless again, one that kept input
// from the other windows (a long operation's) keeps it.
TEST(DispatchWaitWindow, AWindowThatWasOpenStaysWithItsMessageAndModality)
{
    TestEnvironment env;
    for (const Qt::WindowModality modality : {Qt::NonModal, Qt::ApplicationModal}) {
        SCOPED_TRACE(modality);
        CDlgProgress* open = OpenProgressDialog(nullptr);
        open->hide();
        open->setWindowModality(modality);
        open->show();
        open->SetMessage(QStringLiteral("Checking"));
        CDispatchWaitWindow wait([] { return nullptr; });
        wait.Begin(QStringLiteral("MARLO.Application"));
        EXPECT_EQ(GetProgressDialog(), open);
        EXPECT_EQ(open->GetMessage().toStdString(), "Waiting for an answer from MARLO.Application ...");
        EXPECT_EQ(open->windowModality(), Qt::ApplicationModal) << "nothing else takes input during the wait";
        EXPECT_FALSE(wait.IsCancelled());
        open->CancelButton()->click();
        EXPECT_TRUE(wait.IsCancelled());
        wait.End();
        ASSERT_EQ(GetProgressDialog(), open);
        EXPECT_EQ(open->GetMessage().toStdString(), "Checking");
        EXPECT_EQ(open->windowModality(), modality);
        EXPECT_TRUE(open->isVisible());
        EXPECT_TRUE(open->PumpMessages()) << "the operation that opened the window sees the cancel too";
        CloseProgressDialog();
    }
}

// The wait window of the application, with a step of the test after its
// Begin and after its first End.
class ObservedWait : public IDispatchWait {
public:
    explicit ObservedWait(IDispatchWait& inner) : m_inner(inner) {}
    void Begin(const QString& service) override
    {
        m_inner.Begin(service);
        ++begun;
        if (afterBegin)
            QTimer::singleShot(0, afterBegin);
    }
    bool IsCancelled() override { return m_inner.IsCancelled(); }
    void End() override
    {
        m_inner.End();
        if (++ended == 1 && afterFirstEnd)
            QTimer::singleShot(0, afterFirstEnd);
    }
    std::function<void()> afterBegin, afterFirstEnd;
    int begun = 0, ended = 0;

private:
    IDispatchWait& m_inner;
};

// Counts the presses of keys and mouse buttons that reach a widget of the
// given windows (a press that a widget passes on to its parent counts again).
class InputCounter : public QObject {
public:
    explicit InputCounter(std::vector<QWidget*> windows) : m_windows(std::move(windows)) { qApp->installEventFilter(this); }
    ~InputCounter() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress)
            if (auto* w = qobject_cast<QWidget*>(watched); w && std::count(m_windows.begin(), m_windows.end(), w->window()))
                ++presses;
        return false;
    }
    int presses = 0;

private:
    std::vector<QWidget*> m_windows;
};

// A press of the left button on a widget, given to its window as the
// window system gives it (so a window that a modal one blocks gets none).
void PressThroughTheWindow(QWidget* widget)
{
    QWindow* window = widget->window()->windowHandle();
    ASSERT_NE(window, nullptr);
    const QPoint at = widget->mapTo(widget->window(), widget->rect().center());
    QTest::mouseClick(window, Qt::LeftButton, {}, at);
}

// The database check (1234) with a MARLO that is slow to answer: its
// progress window keeps input away from the check dialog and the main
// window until the check ends, after the wait window has come and gone as
// well: the check dialog's OK cannot start a second check over the shared
// MARLO, Escape cannot free the main window, and the main window takes no
// click (its Close Project would delete the DAQ project being walked).
class DatabaseCheckWithASlowMarlo : public DemoProjectTest {};

TEST_F(DatabaseCheckWithASlowMarlo, NoOtherWindowTakesInputUntilTheCheckEnds)
{
    if (!HasSessionBus())
        GTEST_SKIP() << "no D-Bus session bus: the stand-in MARLO cannot run here";
    InstallAutomationServices();
    // MARLO is closed however the test ends.
    struct CloseMarlo {
        CVARNOApp& app;
        ~CloseMarlo() { app.CloseMARLO(); }
    } closeMarlo{app};
    auto state = std::make_shared<FakeMarloState>();
    state->commonNames = {QStringLiteral("Roof"), QStringLiteral("Floor")};
    auto fake = StartFakeMarlo(state);
    ASSERT_TRUE(fake->ok());
    const QString db = QDir(env.tempPath()).filePath(QStringLiteral("limits.db"));
    ASSERT_TRUE(QFile(db).open(QIODevice::WriteOnly));
    // Every model subsystem maps onto "Floor"; the check RPM has rows.
    const CZuSubsystemTable* table = root->GetModelSubsystemTable();
    ASSERT_NE(table, nullptr);
    daq->SetDBCheckItems(std::vector<std::int32_t>(static_cast<size_t>(table->GetCount()), 1));
    daq->GetDAQConfig()->SetRpmMode(0);
    daq->GetDAQConfig()->SetRpmStep(50);

    CMainFrame* frame = app.GetMainFrame();
    ASSERT_TRUE(frame->isVisible());
    {
        // The way in works: a window that nothing blocks takes the click.
        InputCounter counter({frame});
        PressThroughTheWindow(frame->centralWidget());
        ASSERT_GE(counter.presses, 1);
    }

    IDispatchWait* applications = CDispatch::GetWaitView();
    ASSERT_NE(applications, nullptr);
    ObservedWait wait(*applications);
    const CScopedHook observed = InstallHook(&CDispatch::SetWaitView, &wait);
    // The limit only stops a broken test.
    const CScopedHook timeout = InstallHook(CDispatch::SetCallTimeout, 120000);
    // The first limit hangs until the wait window is up, then answers.
    state->hangOnLimits = true;
    wait.afterBegin = [&] { state->hangOnLimits = false; };

    QPointer<CDlgDaqDbCheck> dialog;
    int presses = -1;
    bool dialogStayed = false;
    CDlgProgress* progressAfterWait = nullptr;
    bool progressModal = false;
    wait.afterFirstEnd = [&] {
        ASSERT_FALSE(dialog.isNull());
        progressAfterWait = GetProgressDialog();
        progressModal = progressAfterWait && progressAfterWait->windowModality() == Qt::ApplicationModal;
        InputCounter counter({dialog.data(), frame});
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        PressThroughTheWindow(buttons->button(QDialogButtonBox::Ok));
        if (dialog)
            QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape);
        PressThroughTheWindow(frame->centralWidget());
        presses = counter.presses;
        dialogStayed = dialog && dialog->isVisible();
    };
    int result = -1;
    {
        const CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& d) {
            auto* check = dynamic_cast<CDlgDaqDbCheck*>(&d);
            if (!check)
                return int(QDialog::Rejected);
            dialog = check;
            check->PathEdit()->setText(db);
            check->RpmCombo()->setEditText(QStringLiteral("3000"));
            // The user's OK, once the dialog is up.
            QTimer::singleShot(0, check, [check] { check->accept(); });
            result = check->exec();
            return result;
        });
        SelectIn(app, daq);
        env.ui().Clear();
        app.ExecuteCommand(Cmd::DaqDbCheck);
    }
    state->hangOnLimits = false;

    EXPECT_EQ(wait.begun, 1) << "the first limit waited past the wait window's delay";
    EXPECT_GE(wait.ended, 1);
    EXPECT_NE(progressAfterWait, nullptr) << "the check's progress window stays after the wait";
    EXPECT_TRUE(progressModal) << "the check's progress window keeps input from the other windows after the wait";
    EXPECT_EQ(presses, 0) << "no click or key reached the check dialog or the main window during the check";
    EXPECT_TRUE(dialogStayed) << "Escape did not close the check dialog during the check";
    EXPECT_EQ(state->opened.load(), 1) << "one check opened the database: no second check started";
    ASSERT_EQ(env.ui().Messages().size(), 1u);
    EXPECT_EQ(env.ui().Messages()[0].toStdString(), "The operation has finished.") << "the check ends as done";
    EXPECT_EQ(result, int(QDialog::Accepted));
    EXPECT_EQ(root->GetDaqProject(0), daq) << "the DAQ project is still there";
    EXPECT_EQ(GetProgressDialog(), nullptr);
}

// The database check through the application when MARLO does not run: the
// user is told once why, then that the check failed, each in its box; the
// check ends without anything escaping it.
class DatabaseCheckWithoutMarlo : public DemoProjectTest {};

TEST_F(DatabaseCheckWithoutMarlo, TellsWhyOnceAndThenThatTheCheckFailed)
{
    const CScopedHook realMarlo = InstallHook(CMARLOWrapper::SetProgId, QString());
    const QString db = QDir(env.tempPath()).filePath(QStringLiteral("limits.db"));
    ASSERT_TRUE(QFile(db).open(QIODevice::WriteOnly));
    env.ui().Clear();
    CDlgDaqDbCheck dlg(*daq);
    dlg.PathEdit()->setText(db);
    BOOL applied = FALSE;
    EXPECT_NO_THROW(applied = dlg.Apply());
    EXPECT_TRUE(applied);
    const auto& calls = env.ui().Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].text, QStringLiteral("Failed to run MARLO."));
    EXPECT_EQ(calls[0].type, UINT(MB_OK | MB_ICONERROR));
    constexpr UINT kCheckFailed = 6169;
    EXPECT_EQ(calls[1].text, ResString(kCheckFailed));
    EXPECT_EQ(calls[1].type, UINT(MB_OK));
    app.CloseMARLO();
}

} // namespace
