/*
 * Passes Qt events through one catch-all, so a handler that throws is reported and its event
 * answered as handled.
 */
#include "gui/app/GuardedApplication.h"

#include "platform/Exceptions.h"

bool DeliverGuarded(const std::function<bool()>& deliver) noexcept
{
    try {
        return deliver();
    } catch (...) {
        ReportEscapedException();
        return true;
    }
}

bool CGuardedApplication::notify(QObject* receiver, QEvent* event)
{
    return DeliverGuarded([&] { return QApplication::notify(receiver, event); });
}
