/*
 * Carries messages to QObjects as Qt events, either at once through SendMessage or through the
 * event queue with PostMessage. CMessageTarget::event looks up the handler by message id and
 * stores its answer in the event, where SendMessage reads it.
 */
#include "platform/Messages.h"

#include "platform/Exceptions.h"
#include "platform/PostedMessage.h"

#include <QCoreApplication>

QEvent::Type CMessageEvent::EventType()
{
    // Registered on the first call and then kept, so that senders and receivers compare the same
    // number.
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

LRESULT SendMessage(QObject* receiver, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!receiver)
        return 0;
    CMessageEvent e(message, wParam, lParam);
    // A receiver that handles messages in its own way is guarded here.
    try {
        QCoreApplication::sendEvent(receiver, &e);
    } catch (...) {
        ReportEscapedException();
        return 0;
    }
    return e.Result();
}

bool PostMessage(QObject* receiver, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!receiver)
        return false;
    // The event must come from the heap, since the queue takes ownership and deletes it after
    // delivery.
    QCoreApplication::postEvent(receiver, new CPostedMessageEvent(message, wParam, lParam));
    return true;
}

bool CMessageTarget::event(QEvent* e)
{
    if (e->type() == CMessageEvent::EventType()) {
        auto* m = static_cast<CMessageEvent*>(e);
        auto it = m_handlers.find(m->Message());
        // No exception leaves a message, sent or posted: it is reported and
        // the message answers 0.
        try {
            if (it != m_handlers.end()) {
                m->SetResult(it->second(m->WParam(), m->LParam()));
                return true;
            }
            return OnUnhandledMessage(*m);
        } catch (...) {
            ReportEscapedException();
            m->SetResult(0);
            // Counts as handled although the handler failed.
            return true;
        }
    }
    return QObject::event(e);
}
