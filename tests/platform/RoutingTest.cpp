// Messages delivered as events, command routing, the progress protocol and
// the sinks of worker threads.
#include "platform/Commands.h"
#include "platform/Exceptions.h"
#include "platform/HookProbe.h"
#include "platform/Messages.h"
#include "platform/Progress.h"
#include "platform/Resources.h"
#include "platform/ScopedHook.h"
#include "platform/UiSink.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <thread>

TEST(Messages, SendGivesTheHandlersResultAndPostArrivesLater)
{
    CMessageTarget target;
    std::vector<std::pair<WPARAM, LPARAM>> seen;
    // The handler stores into seen by reference, so the size of seen tells when a message was
    // delivered, not when it was sent.
    target.OnMessage(Msg::SetModified, [&](WPARAM w, LPARAM l) {
        seen.emplace_back(w, l);
        return LRESULT(77);
    });
    EXPECT_EQ(SendMessage(&target, Msg::SetModified, 3, -4), 77);
    // An unhandled message and a null receiver both answer 0, so a result of 0 does not prove that
    // a handler ran.
    EXPECT_EQ(SendMessage(&target, Msg::ReloadTexts), 0); // not handled
    EXPECT_EQ(SendMessage(nullptr, Msg::SetModified), 0);

    EXPECT_TRUE(PostMessage(&target, Msg::SetModified, 5, 6));
    // The one entry is from the SendMessage above; the posted message waits until events are
    // processed. The ASSERT on the size afterwards also guards the access to seen[1].
    ASSERT_EQ(seen.size(), 1u);
    QCoreApplication::processEvents();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], (std::pair<WPARAM, LPARAM>(5, 6)));
}

TEST(Commands, ChainOrderStateAndDisabledCommands)
{
    CCmdTarget document, frame, app;
    std::vector<std::string> ran;
    document.OnCommand(100, [&] { ran.push_back("document 100"); });
    frame.OnCommand(100, [&] { ran.push_back("frame 100"); });
    frame.OnCommand(101, [&] { ran.push_back("frame 101"); });
    // Both ends belong to the range. One handler serves all its ids and is told which one was
    // called.
    app.OnCommandRange(57616, 57631, [&](UINT id) { ran.push_back("app " + std::to_string(id)); });
    bool canSave = false;
    document.OnCommand(1122, [&] { ran.push_back("save"); });
    // canSave is captured by reference, so changing it later changes the state of the command
    // without registering anything again.
    document.OnUpdate(1122, [&](CCmdUI& ui) { ui.Enable(canSave); });
    frame.OnUpdate(1200, [](CCmdUI& ui) { ui.SetCheck(1); });
    frame.OnCommand(1200, [&] { ran.push_back("toggle"); });

    CCommandRouter router;
    // The order of the chain decides who runs a command: 100 is known to document and frame, and
    // only document runs it. A null entry is passed over, so a place in the chain may be empty.
    router.SetChain({&document, nullptr, &frame, &app});
    EXPECT_TRUE(router.Execute(100));
    EXPECT_TRUE(router.Execute(101));
    EXPECT_TRUE(router.Execute(57618));
    EXPECT_FALSE(router.Execute(999));
    // Execute asks the update handler first and answers false for a disabled command, just as for
    // an unknown one.
    EXPECT_FALSE(router.Execute(1122)); // disabled
    canSave = true;
    EXPECT_TRUE(router.Execute(1122));
    EXPECT_EQ(ran, (std::vector<std::string>{"document 100", "frame 101", "app 57618", "save"}));

    // A command nobody handles is disabled, while one with a handler but no update handler, such
    // as 101, is enabled by default.
    EXPECT_FALSE(router.Update(999).m_enabled);
    EXPECT_TRUE(router.Update(101).m_enabled);
    EXPECT_EQ(router.Update(1200).m_check, 1);

    // The table lists what runs, not what only has a state.
    EXPECT_EQ(frame.CommandIds(), (std::vector<UINT>{100, 101, 1200}));
    document.OnUpdate(1300, [](CCmdUI& ui) { ui.Enable(); });
    EXPECT_EQ(document.CommandIds(), (std::vector<UINT>{100, 1122}));
    // Ranges are listed apart from single ids, so a caller that wants every command has to ask for
    // both lists.
    EXPECT_TRUE(document.CommandRanges().empty());
    EXPECT_EQ(app.CommandRanges(), (std::vector<std::pair<UINT, UINT>>{{57616, 57631}}));
}

// A command registered with its rule shows the rule as its state, and its
// handler asks the rule again: a command sent straight to the target (as a
// message is) while the rule does not hold does nothing.
TEST(Commands, ARuleEnablesTheCommandAndGuardsItsHandler)
{
    CCmdTarget target;
    bool holds = false;
    int ran = 0;
    // This single call registers both the handler and the update handler, and both use the same
    // rule.
    AddCommandRule(target, 300, [&] { return holds; }, [&] { ++ran; });

    CCommandRouter router;
    router.SetChain({&target});
    EXPECT_FALSE(router.Update(300).m_enabled);
    // OnCmdMsg goes to the target without the router's check of the state, so only the rule inside
    // the handler keeps ran at 0.
    EXPECT_TRUE(target.OnCmdMsg(300)); // handled, but not run
    EXPECT_EQ(ran, 0);
    holds = true;
    EXPECT_TRUE(router.Update(300).m_enabled);
    EXPECT_TRUE(router.Execute(300));
    EXPECT_TRUE(target.OnCmdMsg(300));
    // One run came through the router and one straight from OnCmdMsg, both while the rule held.
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(target.CommandIds(), (std::vector<UINT>{300}));
}

// One command id has one handler on a target: a second registration is a
// wiring fault that is reported (a debug build stops on it) and answered
// with false; the later handler runs, as it always did.
TEST(Commands, ASecondHandlerForOneIdIsReported)
{
    struct Case {
        const char* what;
        std::function<bool(CCmdTarget&)> first, second;
        std::vector<UINT> reported; // empty: the second one is no duplicate
    };
    // These helpers return a registration to be made later on a given target. The inner lambdas
    // copy the ids, because they are called after the helper has returned.
    const auto command = [](UINT id) { return [id](CCmdTarget& t) { return t.OnCommand(id, [] {}); }; };
    const auto range = [](UINT first, UINT last) {
        return [first, last](CCmdTarget& t) { return t.OnCommandRange(first, last, [](UINT) {}); };
    };
    const auto update = [](UINT id) { return [id](CCmdTarget& t) { return t.OnUpdate(id, [](CCmdUI&) {}); }; };
    // For an overlap the report names the lowest id the two share: 200 to 210 and 208 to 220 share
    // 208 to 210, so 208 is reported, once. Command and update handlers are kept apart, so one of
    // each for the same id is no duplicate.
    const std::vector<Case> cases = {
        {"one id twice", command(100), command(100), {100}},
        {"an id inside a range", range(200, 210), command(205), {205}},
        {"a range over an id", command(205), range(200, 210), {205}},
        {"overlapping ranges", range(200, 210), range(208, 220), {208}},
        {"a range inside a range", range(200, 210), range(202, 203), {202}},
        {"one update handler twice", update(100), update(100), {100}},
        {"two ids", command(100), command(101), {}},
        {"ranges side by side", range(200, 210), range(211, 220), {}},
        {"an id after a range", range(200, 210), command(211), {}},
        {"a command and its update handler", command(100), update(100), {}},
    };
    for (const Case& c : cases) {
        // Every row has its own list, report and target, so nothing registered by one row can
        // count as a duplicate in the next. The list is declared before the hook that refers to
        // it, so it is destroyed after the hook.
        std::vector<UINT> reported;
        const CScopedHook report =
            InstallHook(&CCmdTarget::SetDuplicateHandlerReport, [&](UINT id) { reported.push_back(id); });
        CCmdTarget target;
        EXPECT_TRUE(c.first(target)) << c.what;
        // The second registration must answer false exactly when a report is expected.
        EXPECT_EQ(c.second(target), c.reported.empty()) << c.what;
        EXPECT_EQ(reported, c.reported) << c.what;
    }

    // The later handler is the one that runs; installing a report gives
    // back the one installed before.
    std::vector<UINT> reported;
    // This hook is not const, unlike the one in the loop, because it is restored by hand before
    // the test ends.
    CScopedHook report = InstallHook(CCmdTarget::SetDuplicateHandlerReport, [&](UINT id) { reported.push_back(id); });
    CCmdTarget target;
    std::string ran;
    target.OnCommand(100, [&] { ran = "first"; });
    target.OnCommand(100, [&] { ran = "second"; });
    EXPECT_TRUE(report.Probe()->IsInstalledInUse()) << "the setter gives back the report installed";
    report.Restore();
    EXPECT_TRUE(report.Probe()->IsBeforeInUse());
    // The report is no longer installed at this point, and the handlers stay as they were
    // registered.
    EXPECT_TRUE(target.OnCmdMsg(100));
    EXPECT_EQ(ran, "second");
    EXPECT_EQ(reported, (std::vector<UINT>{100}));
}

TEST(ProgressProtocol, MessagesMapOntoTheSink)
{
    CRecordingProgressSink sink;
    // Bounds are unsigned 16-bit words: 60000 stays 60000.
    EXPECT_TRUE(HandleProgressMessage(sink, Msg::ProgressRange, MakeLong(10, 60000), 5));
    // The lower bound travels in the low word, the upper one in the high word and the step in the
    // second parameter. Read as a signed word, 60000 would come out as -5536.
    EXPECT_EQ(sink.Lower(), 10);
    EXPECT_EQ(sink.Upper(), 60000);
    EXPECT_EQ(sink.StepSize(), 5);
    EXPECT_TRUE(HandleProgressMessage(sink, Msg::ProgressShow, 0, 0));
    EXPECT_TRUE(sink.Visible());
    EXPECT_TRUE(HandleProgressMessage(sink, Msg::ProgressStep, 0, 0));
    EXPECT_TRUE(HandleProgressMessage(sink, Msg::ProgressStep, 0, 0));
    EXPECT_EQ(sink.Steps(), 2);
    // The message carries only the address of the text, so the QString has to live until the call
    // returns.
    const QString text = QStringLiteral("Storing [DAQ1]...");
    EXPECT_TRUE(HandleProgressMessage(sink, Msg::ProgressText, reinterpret_cast<WPARAM>(&text), 0));
    EXPECT_EQ(sink.Texts().back(), text);
    EXPECT_TRUE(HandleProgressMessage(sink, Msg::ProgressHide, 0, 0));
    EXPECT_FALSE(sink.Visible());
    // False tells the caller that the message is not part of the progress protocol and is still to
    // be handled.
    EXPECT_FALSE(HandleProgressMessage(sink, Msg::SetModified, 0, 0));

    // The two steps made above count towards the three, so the sink is not cancelled yet and a
    // single further step cancels it.
    sink.CancelAfter(3);
    EXPECT_FALSE(sink.IsCancelled());
    sink.Step();
    EXPECT_TRUE(sink.IsCancelled());
}

TEST(ThreadSinks, AWorkersSinksTakeItsMessagesAndProgressAndNobodyElses)
{
    // The recorders are declared before the hooks, so the hooks put the former sinks back while
    // the recorders still exist.
    CRecordingUiSink program;
    CRecordingProgressSink programProgress;
    const CScopedHook ui = InstallHook(SetUiSink, &program);
    const CScopedHook progress = InstallHook(SetProgressSink, &programProgress);

    CRecordingUiSink worker;
    CRecordingProgressSink workerProgress;
    std::thread thread([&] {
        // A thread's sinks are set for the thread that makes the call, so the hooks have to be
        // installed inside the worker. They end with the lambda, while that thread is still
        // running.
        const CScopedHook ownUi = InstallHook(SetThreadUiSink, &worker);
        const CScopedHook ownProgress = InstallHook(SetThreadProgressSink, &workerProgress);
        AfxMessageBox(QStringLiteral("from the worker"), MB_OK);
        Progress().Step();
    });
    // After the join the worker's records can be read here without a lock, since everything the
    // thread did happened before join returned.
    thread.join();
    // The calling thread still reaches the program's sinks.
    AfxMessageBox(QStringLiteral("from the main thread"), MB_OK);
    Progress().Step();

    ASSERT_EQ(worker.Messages().size(), 1u);
    EXPECT_EQ(worker.Messages()[0], QStringLiteral("from the worker"));
    EXPECT_EQ(workerProgress.Steps(), 1);
    ASSERT_EQ(program.Messages().size(), 1u);
    EXPECT_EQ(program.Messages()[0], QStringLiteral("from the main thread"));
    EXPECT_EQ(programProgress.Steps(), 1);

    // Once its scope ends a thread is back on the program's sinks.
    {
        // The same recorder now serves the main thread, so its list grows to two messages; the
        // checks below therefore look at the last one.
        const CScopedHook ownUi = InstallHook(SetThreadUiSink, &worker);
        AfxMessageBox(QStringLiteral("held"), MB_OK);
    }
    AfxMessageBox(QStringLiteral("shown"), MB_OK);
    EXPECT_EQ(worker.Messages().back(), QStringLiteral("held"));
    EXPECT_EQ(program.Messages().back(), QStringLiteral("shown"));
}

namespace {
// What the user is told of an exception that left a handler, and whether
// the progress display was ended: one entry per message box, "text|detail".
struct Escape {
    // Throws the exception of this row when called from within a handler; it never returns
    // normally.
    std::function<void()> raise;
    QString expected; // the message, "text|detail"; empty: no message
};

// The list is built on each call and not kept as a static table, because the expected texts come
// from the resources and are right only once the language has been chosen.
std::vector<Escape> Escapes()
{
    // File and archive exceptions bring a message of their own and no detail. Standard exceptions
    // get this general text with what() as the detail, and a thrown int has nothing to add, so its
    // detail is empty.
    const QString unexpected = ResString(Ids::UnexpectedError);
    return {
        {[] { throw CFileException(CFileException::diskFull, QStringLiteral("/x"), QStringLiteral("The file /x could not be written")); },
         QStringLiteral("The file /x could not be written|")},
        {[] { throw CArchiveException(CArchiveException::badSchema, QStringLiteral("Bad schema")); },
         QStringLiteral("Bad schema|")},
        {[] { throw std::out_of_range("CZuRpmFunc::DataValue"); }, unexpected + QStringLiteral("|CZuRpmFunc::DataValue")},
        {[] { throw std::bad_alloc(); }, unexpected + QStringLiteral("|std::bad_alloc")},
        {[] { throw 42; }, unexpected + QStringLiteral("|")},
        {[] { throw CUserException(); }, QString()}, // its message has been shown
    };
}

// Puts the recorded calls, in their order, into the form of Escape::expected, so a whole run
// compares as one list. A box without detail ends in a bare bar.
QStringList Shown(const CRecordingUiSink& ui)
{
    QStringList shown;
    for (const CRecordingUiSink::Call& c : ui.Calls())
        shown << c.text + QLatin1Char('|') + c.detail;
    return shown;
}
} // namespace

TEST(EscapedExceptions, ACommandThatThrowsIsReportedAndTheProgramGoesOn)
{
    // The expected messages are English, so the test stops here if the bundle cannot be loaded.
    ASSERT_TRUE(testing_support::UseEnglishBundle());
    ASSERT_EQ(ResString(Ids::UnexpectedError), QStringLiteral("An unexpected error occurred."));
    for (const Escape& escape : Escapes()) {
        // A new environment for each exception starts with no recorded messages, so the lists
        // below hold only what this row caused.
        testing_support::TestEnvironment env;
        // The display is shown first, so finding it hidden afterwards proves that the escaping
        // exception ended it.
        env.progress().Show();
        CCmdTarget frame, app;
        int before = 0, after = 0;
        frame.OnCommand(100, [&] {
            ++before;
            escape.raise();
            ++after;
        });
        frame.OnCommandRange(200, 210, [&](UINT) { escape.raise(); });
        // This handler and the line after the throw raise the same counter, so after == 0 rules
        // out both that the handler went on and that the command was passed to the next target.
        app.OnCommand(100, [&] { ++after; });
        CCommandRouter router;
        router.SetChain({&frame, &app});
        bool ran = false, ranInRange = false;
        // A command whose handler threw still counts as executed, which is why Execute answers
        // true and the chain stops at frame.
        EXPECT_NO_THROW(ran = router.Execute(100)) << escape.expected.toStdString();
        EXPECT_NO_THROW(ranInRange = router.Execute(205)) << escape.expected.toStdString();
        EXPECT_TRUE(ran);
        EXPECT_TRUE(ranInRange);
        // The command ran up to the throw, and no other target ran it.
        EXPECT_EQ(before, 1);
        EXPECT_EQ(after, 0);
        EXPECT_FALSE(env.progress().Visible());
        // The exception leaves a handler twice, once for the single id and once for the range, so
        // its message is expected twice; CUserException adds none.
        const QStringList expected =
            escape.expected.isEmpty() ? QStringList() : QStringList{escape.expected, escape.expected};
        EXPECT_EQ(Shown(env.ui()), expected);
        // The row without a message has no call to look at, so the access to the first one is
        // guarded.
        if (!expected.isEmpty()) {
            EXPECT_EQ(env.ui().Calls()[0].type, UINT(MB_OK | MB_ICONERROR));
        }
        // The router still runs commands afterwards.
        frame.OnCommand(101, [&] { ++after; });
        EXPECT_TRUE(router.Execute(101));
        // The counter was still 0 after both throws, so this 1 comes from command 101 alone.
        EXPECT_EQ(after, 1);
    }
}

TEST(EscapedExceptions, AMessageThatThrowsIsReportedWhetherSentOrPosted)
{
    ASSERT_TRUE(testing_support::UseEnglishBundle());
    for (const Escape& escape : Escapes()) {
        testing_support::TestEnvironment env;
        CMessageTarget target;
        int handled = 0;
        target.OnMessage(Msg::SetModified, [&](WPARAM, LPARAM) -> LRESULT {
            ++handled;
            escape.raise();
            return 5;
        });
        target.OnMessage(Msg::ReloadTexts, [&](WPARAM, LPARAM) { return LRESULT(9); });

        env.progress().Show();
        // The result starts at -1, so the 0 checked below must have come from SendMessage. The
        // handler's own 5 is never reached.
        LRESULT result = -1;
        EXPECT_NO_THROW(result = SendMessage(&target, Msg::SetModified)) << escape.expected.toStdString();
        EXPECT_EQ(result, 0);
        EXPECT_FALSE(env.progress().Visible());
        // The first exception has hidden the display, so it is shown again for the posted message
        // to end.
        env.progress().Show();
        EXPECT_TRUE(PostMessage(&target, Msg::SetModified));
        // The handler of the posted message throws inside the event loop, so the exception has to
        // be stopped before it leaves processEvents.
        EXPECT_NO_THROW(QCoreApplication::processEvents()) << escape.expected.toStdString();
        EXPECT_FALSE(env.progress().Visible());
        // The message was handled once when sent and once when posted, so each delivery raised the
        // exception for itself.
        EXPECT_EQ(handled, 2);
        const QStringList expected =
            escape.expected.isEmpty() ? QStringList() : QStringList{escape.expected, escape.expected};
        EXPECT_EQ(Shown(env.ui()), expected);
        // Its other messages still arrive.
        EXPECT_EQ(SendMessage(&target, Msg::ReloadTexts), 9);
    }
}

namespace {
// A receiver that handles messages in its own event handler, as windows do.
class OwnReceiver : public QObject {
public:
    // Throws for message events before QObject sees them; other events take their usual way.
    bool event(QEvent* e) override
    {
        if (e->type() == CMessageEvent::EventType())
            throw std::runtime_error("window failed");
        return QObject::event(e);
    }
};
} // namespace

TEST(EscapedExceptions, AReceiverWithItsOwnHandlerIsGuardedWhenSentTo)
{
    ASSERT_TRUE(testing_support::UseEnglishBundle());
    testing_support::TestEnvironment env;
    OwnReceiver receiver;
    LRESULT result = -1;
    // The receiver is a plain QObject with no handler table, so the guard has to lie in
    // SendMessage itself and not only in CMessageTarget.
    EXPECT_NO_THROW(result = SendMessage(&receiver, Msg::SetModified, 1, 2));
    EXPECT_EQ(result, 0);
    // The text of the runtime_error appears as the detail below the general message, as for the
    // other standard exceptions.
    EXPECT_EQ(Shown(env.ui()), QStringList{ResString(Ids::UnexpectedError) + QStringLiteral("|window failed")});
}
