// While a project file is read or written, its steps run the waiting events
// (so that the progress window paints), yet nothing that could reach the
// half-read or half-written project runs there: an automation call is
// answered after the end, a posted message arrives after it and a timer
// fires after it; the file reads back whole.
#include "ProjectTestSupport.h"

#include "core/elements/ElementKinds.h"
#include "core/measurement/DaqProject.h"
#include "core/model/ModelProject.h"
#include "core/office/DispatchWire.h"
#include "core/project/AutomationServer.h"
#include "core/project/VARNODoc.h"
#include "platform/Messages.h"
#include "platform/ScopedHook.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusServer>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace project_test;

namespace {

// Runs the waiting events at every step and text, as the progress window
// does, and the test's action at the first step after each show.
class PumpingProgress : public CRecordingProgressSink {
public:
    void Show() override
    {
        CRecordingProgressSink::Show();
        stepsShown = 0;
    }
    void Step() override
    {
        CRecordingProgressSink::Step();
        if (++stepsShown == 1 && atFirstStep)
            atFirstStep();
        QCoreApplication::processEvents();
    }
    void SetText(const QString& text) override
    {
        CRecordingProgressSink::SetText(text);
        QCoreApplication::processEvents();
    }
    std::function<void()> atFirstStep;
    int stepsShown = 0;
};

// Runs the events until done() holds; false when a minute goes by first
// (a bound against a hang, not a measure).
bool RunEventsUntil(const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(60000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// What reached the program during the read or write, and after it.
struct Arrivals {
    bool working = false;
    int duringWork = 0;
    int after = 0;
    void Arrive() { ++(working ? duringWork : after); }
};

class ProjectFileEvents : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return env.tempPath() + QLatin1Char('/') + name; }

    // A model project and a DAQ project of a few hundred elements: the
    // write takes as many steps.
    std::unique_ptr<CVARNODoc> MakeProject()
    {
        auto doc = std::make_unique<CVARNODoc>();
        CVARNOProject* root = doc->GetProject();
        root->AddProject(new CModelProject(QStringLiteral("Model")));
        CDaqProject* daq = root->AddDaqProject();
        for (int g = 0; g < 20; ++g) {
            auto* group = new CMElement(QStringLiteral("S%1P1").arg(g), nullptr, ElementKind::GroupStructureStructure);
            daq->AddChild(group);
            for (int e = 0; e < 20; ++e)
                group->AddChild(new CMElement(QStringLiteral("%1").arg(e, 2, 10, QLatin1Char('0')), nullptr,
                                              ElementKind::Experiment));
        }
        root->SetTargetSubsystem(QStringLiteral("Cabin-"));
        return doc;
    }

    static void ExpectWhole(const CVARNOProject& root)
    {
        ASSERT_EQ(root.GetProjectCount(), 2);
        EXPECT_EQ(root.GetProjectAt(0)->GetName(), "Model");
        const CMElement* daq = root.GetProjectAt(1);
        ASSERT_EQ(daq->GetChildCount(), 20);
        for (int g = 0; g < 20; ++g) {
            const CMElement* group = daq->GetChild(g);
            EXPECT_EQ(group->GetName(), QStringLiteral("S%1P1").arg(g));
            ASSERT_EQ(group->GetChildCount(), 20);
            EXPECT_EQ(group->GetChild(19)->GetName(), "19");
        }
        EXPECT_EQ(root.GetTargetSubsystem(), "Cabin-");
    }

    testing_support::TestEnvironment env;
    FixedProgram program;
    RecordingProjectWindow m_window;
    CScopedHook m_scope = InstallHook(SetProjectWindow, &m_window);
    PumpingProgress progress;
    CScopedHook m_progress = InstallHook(SetProgressSink, &progress);
    // Whichever document a test made the open one, none is after it.
    CScopedHook m_openDocument = InstallHook(SetOpenProjectDocument, nullptr);
};

} // namespace

// The call comes over a private connection (no bus needed) while the
// project is written. A second call to the same object, made after it and
// answered at once, shows that the first has reached the program: it is
// answered only after the write, and the file reads back whole.
TEST_F(ProjectFileEvents, AnAutomationCallDuringASaveIsAnsweredAfterIt)
{
    QTemporaryDir dir;
    QDBusServer bus(QStringLiteral("unix:tmpdir=") + dir.path());
    ASSERT_TRUE(bus.isConnected());
    std::optional<QDBusConnection> serverSide;
    QObject::connect(&bus, &QDBusServer::newConnection, [&](const QDBusConnection& c) { serverSide.emplace(c); });
    QDBusConnection client = QDBusConnection::connectToPeer(bus.address(), QStringLiteral("save-call"));
    ASSERT_TRUE(RunEventsUntil([&] { return serverSide.has_value(); }));

    Arrivals calls;
    AppProxyHost host;
    host.version = [&] {
        calls.Arrive();
        return QStringLiteral("2.1.1");
    };
    CAutomationServer server(host, *serverSide);
    ASSERT_TRUE(server.Register());
    QDBusMessage id = QDBusMessage::createMethodCall(QString(), QStringLiteral("/"), QLatin1String(dispwire::kInterface),
                                                     QStringLiteral("GetIDsOfNames"));
    id.setArguments({QStringLiteral("Version")});
    const QDBusMessage dispid = client.call(id, QDBus::BlockWithGui, 10000);
    ASSERT_EQ(dispid.type(), QDBusMessage::ReplyMessage) << dispid.errorMessage().toStdString();

    QDBusMessage invoke = QDBusMessage::createMethodCall(QString(), QStringLiteral("/"),
                                                         QLatin1String(dispwire::kInterface), QStringLiteral("Invoke"));
    invoke.setArguments({dispid.arguments().value(0).toInt(), qint32(2), QVariant(QVariantList())});
    const QDBusMessage look = QDBusMessage::createMethodCall(
        QString(), QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
    std::optional<QDBusPendingCall> call;
    bool lookedAnswered = false;
    progress.atFirstStep = [&] {
        call.emplace(client.asyncCall(invoke, 60000));
        const QDBusPendingCall later = client.asyncCall(look, 60000);
        lookedAnswered = RunEventsUntil([&] { return later.isFinished(); });
    };

    auto doc = MakeProject();
    const QString path = Path("Big/Big.vrn");
    calls.working = true;
    ASSERT_TRUE(doc->DoSave(path, TRUE));
    calls.working = false;
    ASSERT_TRUE(call.has_value()) << "the write took no step";
    EXPECT_TRUE(lookedAnswered);
    EXPECT_EQ(calls.duringWork, 0) << "the call ran in the middle of the write";
    EXPECT_FALSE(doc->IsModified());

    ASSERT_TRUE(RunEventsUntil([&] { return call->isFinished(); }));
    const QDBusMessage reply = call->reply();
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_EQ(reply.arguments().value(0).value<QDBusVariant>().variant().toString(), "2.1.1");
    EXPECT_EQ(calls.after, 1);

    progress.atFirstStep = nullptr;
    CVARNODoc opened;
    ASSERT_TRUE(opened.OnOpenDocument(path));
    ExpectWhole(*opened.GetProject());
    QDBusConnection::disconnectFromPeer(QStringLiteral("save-call"));
}

// A posted message and a timer wait for the end of the write and of the
// read; a message sent in the middle is delivered at once.
TEST_F(ProjectFileEvents, PostedMessagesAndTimersWaitForTheEndOfAReadOrWrite)
{
    constexpr UINT kPosted = 0x7F01;
    constexpr UINT kSent = 0x7F02;
    Arrivals posted, sent, ticks;
    CMessageTarget target;
    target.OnMessage(kPosted, [&](WPARAM, LPARAM) {
        posted.Arrive();
        return LRESULT(0);
    });
    target.OnMessage(kSent, [&](WPARAM, LPARAM) {
        sent.Arrive();
        return LRESULT(0);
    });
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ticks.Arrive(); });
    progress.atFirstStep = [&] {
        PostMessage(&target, kPosted);
        PostMessage(&target, kPosted);
        SendMessage(&target, kSent);
    };
    const auto work = [&](const std::function<bool()>& run) {
        posted = sent = ticks = Arrivals();
        posted.working = sent.working = ticks.working = true;
        timer.start(0);
        const bool done = run();
        posted.working = sent.working = ticks.working = false;
        EXPECT_GT(progress.stepsShown, 0) << "no step";
        EXPECT_EQ(posted.duringWork, 0);
        EXPECT_EQ(ticks.duringWork, 0);
        EXPECT_EQ(sent.duringWork, 1);
        EXPECT_TRUE(RunEventsUntil([&] { return posted.duringWork + posted.after == 2 && ticks.after > 0; }));
        timer.stop();
        return done;
    };

    auto doc = MakeProject();
    const QString path = Path("Big/Big.vrn");
    {
        SCOPED_TRACE("write");
        ASSERT_TRUE(work([&] { return doc->DoSave(path, TRUE) == TRUE; }));
    }
    CVARNODoc opened;
    {
        SCOPED_TRACE("read");
        ASSERT_TRUE(work([&] { return opened.OnOpenDocument(path) == TRUE; }));
    }
    ExpectWhole(*opened.GetProject());
}
