#include "gui/ui/AfterQuestions.h"

#include "platform/EventHold.h"
#include "platform/UiSink.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <utility>

namespace {

struct WaitingWork {
    QPointer<QObject> context;
    std::function<void()> work;
};

std::deque<WaitingWork>& WaitingList()
{
    static std::deque<WaitingWork> waiting;
    return waiting;
}

bool& LookScheduled()
{
    static bool scheduled = false;
    return scheduled;
}

bool SomethingWaits()
{
    return QuestionOrDialogWaits() || IsEventHeld();
}

void LookAgainLater();

// Runs the work handed over, in order, while nothing waits.
void RunWaitingWork()
{
    LookScheduled() = false;
    std::deque<WaitingWork>& waiting = WaitingList();
    while (!waiting.empty()) {
        if (SomethingWaits()) {
            LookAgainLater();
            return;
        }
        WaitingWork next = std::move(waiting.front());
        waiting.pop_front();
        if (next.context && next.work)
            next.work();
    }
}

void LookAgainLater()
{
    if (LookScheduled() || !QCoreApplication::instance())
        return;
    LookScheduled() = true;
    QTimer::singleShot(100, QCoreApplication::instance(), &RunWaitingWork);
}

} // namespace

bool QuestionOrDialogWaits()
{
    // A message box or a modal dialog runs in an event loop of its own,
    // under the command that opened it.
    return OpenMessageBoxes() > 0 || QApplication::activeModalWidget() != nullptr;
}

void RunWhenNothingWaits(QObject* context, std::function<void()> work)
{
    if (!work)
        return;
    // Work whose context has gone never runs: it holds nothing back.
    std::deque<WaitingWork>& waiting = WaitingList();
    waiting.erase(std::remove_if(waiting.begin(), waiting.end(), [](const WaitingWork& w) { return !w.context; }),
                  waiting.end());
    if (WaitingList().empty() && !SomethingWaits()) {
        work();
        return;
    }
    WaitingList().push_back({QPointer<QObject>(context), std::move(work)});
    LookAgainLater();
}
