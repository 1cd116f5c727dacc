/*
 * Hands a message to a window's own thread and polls a shared state until it is handled, dropped
 * or cancelled. The queued call and the waiting sender both try to move the state on from Pending,
 * and the atomic exchange lets just one of them succeed.
 */
#include "core/acquisition/WorkerMessages.h"

#include "core/acquisition/AcqClock.h"
#include "platform/Messages.h"

#include <QMetaObject>
#include <QThread>

#include <atomic>
#include <memory>

namespace {
enum : int { Pending, Delivering, Done, Dropped };
} // namespace

bool SendMessageFromWorker(QObject* window, UINT message, WPARAM wParam, LPARAM lParam,
                           const std::function<bool()>& cancelled)
{
    if (!window)
        return false;
    // Queueing and then waiting here would block the very thread that has to deliver the message.
    if (window->thread() == QThread::currentThread()) {
        SendMessage(window, message, wParam, lParam);
        return true;
    }
    auto state = std::make_shared<std::atomic<int>>(Pending);
    QMetaObject::invokeMethod(
        window,
        [window, message, wParam, lParam, state] {
            int expected = Pending;
            if (!state->compare_exchange_strong(expected, Delivering))
                return;  // the sender gave up
            SendMessage(window, message, wParam, lParam);
            state->store(Done);
        },
        Qt::QueuedConnection);
    for (;;) {
        const int s = state->load();
        if (s == Done)
            return true;
        // Only this thread holds the state: the call was dropped with its window.
        if (s == Pending && state.use_count() == 1)
            return false;
        if (cancelled && cancelled()) {
            int expected = Pending;
            if (state->compare_exchange_strong(expected, Dropped))
                return false;
            // The failed exchange put the current state into expected; the handler may have
            // finished since the load above.
            if (expected == Done)
                return true;
            return false;  // being handled: let it finish without us
        }
        AcqClock().SleepMs(1);
    }
}
