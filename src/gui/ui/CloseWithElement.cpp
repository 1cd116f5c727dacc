/*
 * Ties a window's life to an element through a watcher object owned by the window. The watcher
 * hears each announcement, ignores those that do not concern its element, and otherwise stops
 * listening, runs the callback and deletes the window.
 */
#include "gui/ui/CloseWithElement.h"

#include "core/elements/ElementLifetime.h"

#include <QObject>
#include <QPointer>

namespace {

// Lives as a child of the window: it listens while the window is there.
class CElementWatch : public QObject {
public:
    CElementWatch(QObject* window, const CMElement* element, std::function<void()> beforeClose)
        : QObject(window), m_element(element), m_beforeClose(std::move(beforeClose))
    {
        m_listener.Listen([this](CMElement* going) { OnGoing(going); });
    }

private:
    void OnGoing(CMElement* going)
    {
        if (!m_element || !IsWithin(m_element, going))
            return;
        m_element = nullptr;
        m_listener.Stop();
        // Guarded pointer: it turns null if the window goes during the callback, and deleting null
        // does nothing.
        QPointer<QObject> window = parent();
        if (m_beforeClose)
            m_beforeClose();
        // This object goes with the window.
        delete window.data();
    }

    const CMElement* m_element;
    std::function<void()> m_beforeClose;
    CElementGoingListener m_listener;
};

} // namespace

void CloseWithElement(QObject* window, const CMElement* element, std::function<void()> beforeClose)
{
    if (window && element)
        new CElementWatch(window, element, std::move(beforeClose));
}
