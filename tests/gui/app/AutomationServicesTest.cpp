// The application's automation services with a stand-in MARLO on the
// session bus: the start-up version check and the shared client's
// open-file operation with its messages.
#include "core/office/DispatchClient.h"
#include "gui/app/AppTestSupport.h"
#include "gui/app/AutomationServices.h"
#include "gui/app/DispatchWaitWindow.h"
#include "gui/app/VARNOApp.h"
#include "gui/ui/DlgProgress.h"
#include "support/FakeBusService.h"
#include "support/FakeMarlo.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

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
        ScopedServices services;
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
    CMARLOWrapper::SetProgId(QString());
}

TEST(AutomationServices, OpenFileInMarloSaysWhatFailed)
{
    if (!HasSessionBus())
        GTEST_SKIP() << "no D-Bus session bus: the stand-in MARLO cannot run here";
    TestEnvironment env;
    ScopedServices services;
    CVARNOApp app;
    CMARLOWrapper::SetProgId(QString());
    EXPECT_THROW(app.OpenFileInMARLO(QString(), FALSE), CUserException);
    ASSERT_EQ(env.ui().Messages().size(), 1u);
    EXPECT_EQ(env.ui().Messages()[0], QStringLiteral("Failed to run MARLO."));

    auto state = std::make_shared<FakeMarloState>();
    auto fake = StartFakeMarlo(state);
    ASSERT_TRUE(fake->ok());
    const QString missing = QDir(env.tempPath()).filePath(QStringLiteral("none.db"));
    EXPECT_THROW(app.OpenFileInMARLO(missing, FALSE), CUserException);
    ASSERT_EQ(env.ui().Messages().size(), 2u);
    EXPECT_EQ(env.ui().Messages()[1], QStringLiteral("Failed to open the file of MARLO!\n%1").arg(missing));

    const QString db = QDir(env.tempPath()).filePath(QStringLiteral("limits.db"));
    QFile(db).open(QIODevice::WriteOnly);
    CMARLOWrapper* marlo = app.OpenFileInMARLO(db, FALSE);
    ASSERT_NE(marlo, nullptr);
    EXPECT_EQ(state->opened.load(), 1);
    app.CloseMARLO();
    EXPECT_EQ(state->quitCalls.load(), 1);
    CMARLOWrapper::SetProgId(QString());
}

TEST(AutomationServices, AMarloThatGivesNoAnswerFailsWithTheMessagesOfOpening)
{
    if (!HasSessionBus())
        GTEST_SKIP() << "no D-Bus session bus: the stand-in MARLO cannot run here";
    TestEnvironment env;
    ScopedServices services;
    CVARNOApp app;
    IDispatchWait* before = CDispatch::SetWaitView(nullptr);
    CDispatch::SetCallTimeout(1000);
    const QString db = QDir(env.tempPath()).filePath(QStringLiteral("limits.db"));
    QFile(db).open(QIODevice::WriteOnly);
    {
        // The file does not open: MARLO hangs in it.
        auto state = std::make_shared<FakeMarloState>();
        auto fake = StartFakeMarlo(state);
        ASSERT_TRUE(fake->ok());
        state->hangOnOpen = true;
        EXPECT_THROW(app.OpenFileInMARLO(db, FALSE), CUserException);
        ASSERT_EQ(env.ui().Messages().size(), 1u);
        EXPECT_EQ(env.ui().Messages()[0].toStdString(), QStringLiteral("Failed to open the file of MARLO!\n%1").arg(db).toStdString());
        state->hangOnOpen = false;
        app.CloseMARLO();
    }
    {
        // MARLO takes no call at all.
        auto state = std::make_shared<FakeMarloState>();
        auto fake = StartFakeMarlo(state);
        ASSERT_TRUE(fake->ok());
        fake->StopAnswering();
        EXPECT_THROW(app.OpenFileInMARLO(db, FALSE), CUserException);
        ASSERT_EQ(env.ui().Messages().size(), 2u);
        EXPECT_EQ(env.ui().Messages()[1].toStdString(), "Failed to run MARLO.");
        app.CloseMARLO();
    }
    CDispatch::SetCallTimeout(0);
    CDispatch::SetWaitView(before);
    CMARLOWrapper::SetProgId(QString());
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
    IDispatchWait* before = CDispatch::SetWaitView(&wait);
    // The limit only stops a broken test.
    CDispatch::SetCallTimeout(120000);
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
    CDispatch::SetCallTimeout(0);
    CDispatch::SetWaitView(before);
    EXPECT_EQ(scode, RPC_E_CALL_CANCELED);
    EXPECT_EQ(message.toStdString(), QStringLiteral("Waiting for an answer from %1 ...").arg(name).toStdString());
    EXPECT_TRUE(modal) << "the other windows take no input while the call waits";
    EXPECT_EQ(GetProgressDialog(), nullptr) << "the window opened for the wait is closed";
}

TEST(DispatchWaitWindow, AWindowThatWasOpenStaysWithItsMessage)
{
    TestEnvironment env;
    CDlgProgress* open = OpenProgressDialog(nullptr);
    open->SetMessage(QStringLiteral("Checking"));
    CDispatchWaitWindow wait([] { return nullptr; });
    wait.Begin(QStringLiteral("MARLO.Application"));
    EXPECT_EQ(GetProgressDialog(), open);
    EXPECT_EQ(open->GetMessage().toStdString(), "Waiting for an answer from MARLO.Application ...");
    EXPECT_FALSE(wait.IsCancelled());
    open->CancelButton()->click();
    EXPECT_TRUE(wait.IsCancelled());
    wait.End();
    ASSERT_EQ(GetProgressDialog(), open);
    EXPECT_EQ(open->GetMessage().toStdString(), "Checking");
    EXPECT_EQ(open->windowModality(), Qt::NonModal);
    EXPECT_TRUE(open->PumpMessages()) << "the operation that opened the window sees the cancel too";
    CloseProgressDialog();
}

} // namespace
