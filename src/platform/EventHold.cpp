#include "platform/EventHold.h"

#include "platform/Exceptions.h"
#include "platform/PostedMessage.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <deque>
#include <memory>

namespace {

// Keeps what must wait while a hold is on; installed on the application
// for the time of the outermost hold.
class CHoldFilter : public QObject {
protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event->type() == CMessageEvent::EventType()) {
            const auto* message = dynamic_cast<const CPostedMessageEvent*>(event);
            if (!message)
                return false;
            QPointer<QObject> to(receiver);
            const UINT id = message->Message();
            const WPARAM wParam = message->WParam();
            const LPARAM lParam = message->LParam();
            // Delivered in its turn among the work that waited.
            RunAfterEventHold([to, id, wParam, lParam] {
                if (!to)
                    return;
                CPostedMessageEvent again(id, wParam, lParam);
                QCoreApplication::sendEvent(to.data(), &again);
            });
            return true;
        }
        // A window's own update timer paints; every other timer fires again.
        if (event->type() == QEvent::Timer)
            return !receiver->isWindowType();
        return false;
    }
};

struct HoldState {
    int depth = 0;
    bool drainPosted = false;
    std::deque<std::function<void()>> waiting;
    std::unique_ptr<CHoldFilter> filter;
};

HoldState& State()
{
    static HoldState state;
    return state;
}

bool OnMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void PostDrain();

// Runs what waited, in order, until a hold comes on again; the end of that
// hold goes on from there.
void Drain()
{
    HoldState& state = State();
    state.drainPosted = false;
    while (!state.waiting.empty() && state.depth == 0) {
        std::function<void()> work = std::move(state.waiting.front());
        state.waiting.pop_front();
        try {
            work();
        } catch (...) {
            ReportEscapedException();
        }
    }
}

void PostDrain()
{
    HoldState& state = State();
    if (state.drainPosted || state.waiting.empty())
        return;
    state.drainPosted = true;
    QMetaObject::invokeMethod(QCoreApplication::instance(), &Drain, Qt::QueuedConnection);
}

} // namespace

CEventHold::CEventHold() : m_held(OnMainThread())
{
    if (!m_held)
        return;
    HoldState& state = State();
    if (state.depth++ == 0) {
        state.filter = std::make_unique<CHoldFilter>();
        QCoreApplication::instance()->installEventFilter(state.filter.get());
    }
}

CEventHold::~CEventHold()
{
    if (!m_held)
        return;
    HoldState& state = State();
    if (--state.depth > 0)
        return;
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->removeEventFilter(state.filter.get());
        state.filter.reset();
        PostDrain();
    }
    state.filter.reset();
}

bool IsEventHeld() { return OnMainThread() && State().depth > 0; }

void RunAfterEventHold(std::function<void()> work)
{
    if (!work)
        return;
    if (!OnMainThread()) {
        work();
        return;
    }
    State().waiting.push_back(std::move(work));
    if (State().depth == 0)
        PostDrain();
}
