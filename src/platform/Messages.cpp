#include "platform/Messages.h"

#include <QCoreApplication>

QEvent::Type CMessageEvent::EventType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

LRESULT SendMessage(QObject* receiver, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!receiver)
        return 0;
    CMessageEvent e(message, wParam, lParam);
    QCoreApplication::sendEvent(receiver, &e);
    return e.Result();
}

bool PostMessage(QObject* receiver, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!receiver)
        return false;
    QCoreApplication::postEvent(receiver, new CMessageEvent(message, wParam, lParam));
    return true;
}

bool CMessageTarget::event(QEvent* e)
{
    if (e->type() == CMessageEvent::EventType()) {
        auto* m = static_cast<CMessageEvent*>(e);
        auto it = m_handlers.find(m->Message());
        if (it != m_handlers.end()) {
            m->SetResult(it->second(m->WParam(), m->LParam()));
            return true;
        }
        return OnUnhandledMessage(*m);
    }
    return QObject::event(e);
}
