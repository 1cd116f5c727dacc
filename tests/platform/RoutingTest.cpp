// Messages delivered as events, command routing, the progress protocol and
// the sinks of worker threads.
#include "platform/Commands.h"
#include "platform/Messages.h"
#include "platform/Progress.h"
#include "platform/UiSink.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <thread>

TEST(Messages, SendGivesTheHandlersResultAndPostArrivesLater)
{
    CMessageTarget target;
    std::vector<std::pair<WPARAM, LPARAM>> seen;
    target.OnMessage(Msg::SetModified, [&](WPARAM w, LPARAM l) {
        seen.emplace_back(w, l);
        return LRESULT(77);
    });
    EXPECT_EQ(SendMessage(&target, Msg::SetModified, 3, -4), 77);
    EXPECT_EQ(SendMessage(&target, Msg::ReloadTexts), 0); // not handled
    EXPECT_EQ(SendMessage(nullptr, Msg::SetModified), 0);

    EXPECT_TRUE(PostMessage(&target, Msg::SetModified, 5, 6));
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
    app.OnCommandRange(57616, 57631, [&](UINT id) { ran.push_back("app " + std::to_string(id)); });
    bool canSave = false;
    document.OnCommand(1122, [&] { ran.push_back("save"); });
    document.OnUpdate(1122, [&](CCmdUI& ui) { ui.Enable(canSave); });
    frame.OnUpdate(1200, [](CCmdUI& ui) { ui.SetCheck(1); });
    frame.OnCommand(1200, [&] { ran.push_back("toggle"); });

    CCommandRouter router;
    router.SetChain({&document, nullptr, &frame, &app});
    EXPECT_TRUE(router.Execute(100));
    EXPECT_TRUE(router.Execute(101));
    EXPECT_TRUE(router.Execute(57618));
    EXPECT_FALSE(router.Execute(999));
    EXPECT_FALSE(router.Execute(1122)); // disabled
    canSave = true;
    EXPECT_TRUE(router.Execute(1122));
    EXPECT_EQ(ran, (std::vector<std::string>{"document 100", "frame 101", "app 57618", "save"}));

    EXPECT_FALSE(router.Update(999).m_enabled);
    EXPECT_TRUE(router.Update(101).m_enabled);
    EXPECT_EQ(router.Update(1200).m_check, 1);

    // The table lists what runs, not what only has a state.
    EXPECT_EQ(frame.CommandIds(), (std::vector<UINT>{100, 101, 1200}));
    document.OnUpdate(1300, [](CCmdUI& ui) { ui.Enable(); });
    EXPECT_EQ(document.CommandIds(), (std::vector<UINT>{100, 1122}));
    EXPECT_TRUE(document.CommandRanges().empty());
    EXPECT_EQ(app.CommandRanges(), (std::vector<std::pair<UINT, UINT>>{{57616, 57631}}));
}

TEST(ProgressProtocol, MessagesMapOntoTheSink)
{
    CRecordingProgressSink sink;
    // Bounds are unsigned 16-bit words: 60000 stays 60000.
    EXPECT_TRUE(HandleProgressMessage(sink, Msg::ProgressRange, MakeLong(10, 60000), 5));
    EXPECT_EQ(sink.Lower(), 10);
    EXPECT_EQ(sink.Upper(), 60000);
    EXPECT_EQ(sink.StepSize(), 5);
    EXPECT_TRUE(HandleProgressMessage(sink, Msg::ProgressShow, 0, 0));
    EXPECT_TRUE(sink.Visible());
    EXPECT_TRUE(HandleProgressMessage(sink, Msg::ProgressStep, 0, 0));
    EXPECT_TRUE(HandleProgressMessage(sink, Msg::ProgressStep, 0, 0));
    EXPECT_EQ(sink.Steps(), 2);
    const QString text = QStringLiteral("Storing [DAQ1]...");
    EXPECT_TRUE(HandleProgressMessage(sink, Msg::ProgressText, reinterpret_cast<WPARAM>(&text), 0));
    EXPECT_EQ(sink.Texts().back(), text);
    EXPECT_TRUE(HandleProgressMessage(sink, Msg::ProgressHide, 0, 0));
    EXPECT_FALSE(sink.Visible());
    EXPECT_FALSE(HandleProgressMessage(sink, Msg::SetModified, 0, 0));

    sink.CancelAfter(3);
    EXPECT_FALSE(sink.IsCancelled());
    sink.Step();
    EXPECT_TRUE(sink.IsCancelled());
}

TEST(ThreadSinks, AWorkersSinksTakeItsMessagesAndProgressAndNobodyElses)
{
    CRecordingUiSink program;
    CRecordingProgressSink programProgress;
    ScopedUiSink ui(&program);
    ScopedProgressSink progress(&programProgress);

    CRecordingUiSink worker;
    CRecordingProgressSink workerProgress;
    std::thread thread([&] {
        ScopedThreadUiSink ownUi(&worker);
        ScopedThreadProgressSink ownProgress(&workerProgress);
        AfxMessageBox(QStringLiteral("from the worker"), MB_OK);
        Progress().Step();
    });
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
        ScopedThreadUiSink ownUi(&worker);
        AfxMessageBox(QStringLiteral("held"), MB_OK);
    }
    AfxMessageBox(QStringLiteral("shown"), MB_OK);
    EXPECT_EQ(worker.Messages().back(), QStringLiteral("held"));
    EXPECT_EQ(program.Messages().back(), QStringLiteral("shown"));
}
