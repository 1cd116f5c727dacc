// The event hold: what waits while it is on and in which order it comes
// afterwards.
#include "platform/EventHold.h"
#include "platform/Messages.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include <thread>

namespace {

void RunEventsUntil(const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(60000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

// Posted messages and held work come after the outermost hold, in the
// order they came; a sent message is delivered at once.
TEST(EventHold, WaitingWorkComesAfterTheOutermostHoldInItsOrder)
{
    std::vector<QString> seen;
    CMessageTarget target;
    target.OnMessage(0x7F10, [&](WPARAM w, LPARAM) {
        seen.push_back(QStringLiteral("posted %1").arg(w));
        return LRESULT(0);
    });
    target.OnMessage(0x7F11, [&](WPARAM, LPARAM) {
        seen.push_back(QStringLiteral("sent"));
        return LRESULT(0);
    });
    {
        CEventHold outer;
        EXPECT_TRUE(IsEventHeld());
        PostMessage(&target, 0x7F10, 1);
        QCoreApplication::processEvents();
        RunAfterEventHold([&] { seen.push_back(QStringLiteral("work")); });
        {
            CEventHold inner;
            PostMessage(&target, 0x7F10, 2);
            SendMessage(&target, 0x7F11);
            QCoreApplication::processEvents();
        }
        EXPECT_TRUE(IsEventHeld());
        QCoreApplication::processEvents();
        EXPECT_EQ(seen, std::vector<QString>{QStringLiteral("sent")});
    }
    EXPECT_FALSE(IsEventHeld());
    EXPECT_EQ(seen.size(), 1u) << "nothing runs inside the hold's own end";
    RunEventsUntil([&] { return seen.size() == 4; });
    EXPECT_EQ(seen, (std::vector<QString>{QStringLiteral("sent"), QStringLiteral("posted 1"), QStringLiteral("work"),
                                          QStringLiteral("posted 2")}));
}

// Work that waits does not run inside a hold that comes on before its
// turn: it goes on after that hold too.
TEST(EventHold, AHoldThatComesOnAgainKeepsTheRestWaiting)
{
    std::vector<int> ran;
    {
        CEventHold hold;
        RunAfterEventHold([&] {
            ran.push_back(1);
            CEventHold again;
            QCoreApplication::processEvents();
            EXPECT_EQ(ran, std::vector<int>{1});
        });
        RunAfterEventHold([&] { ran.push_back(2); });
    }
    RunEventsUntil([&] { return ran.size() == 2; });
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

// A timer's events are passed over while the hold is on, and it fires
// afterwards.
TEST(EventHold, ATimerFiresAfterTheHold)
{
    int ticks = 0;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    {
        CEventHold hold;
        timer.start(0);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(ticks, 0);
    }
    RunEventsUntil([&] { return ticks > 0; });
    EXPECT_EQ(ticks, 1);
}

// A hold on a worker thread holds nothing, and work handed over there
// runs at once.
TEST(EventHold, OnAWorkerThreadNothingIsHeld)
{
    bool held = true;
    bool ran = false;
    std::thread worker([&] {
        CEventHold hold;
        held = IsEventHeld();
        RunAfterEventHold([&] { ran = true; });
    });
    worker.join();
    EXPECT_FALSE(held);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(IsEventHeld());
}
