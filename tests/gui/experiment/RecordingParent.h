#pragma once
// A parent window for the experiment dialogs that records the private
// messages it is sent (and answers each with 1), and a step that lets the
// dialogs that ended delete themselves.
#include "platform/Messages.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <tuple>
#include <vector>

class RecordingParent : public QWidget {
public:
    std::vector<std::tuple<UINT, WPARAM, LPARAM>> messages;
    // Called with each message as it arrives (while its sender waits).
    std::function<void(UINT)> onMessage;

    int Count(UINT id) const
    {
        return static_cast<int>(std::count_if(messages.begin(), messages.end(),
                                              [id](const auto& m) { return std::get<0>(m) == id; }));
    }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == CMessageEvent::EventType()) {
            auto* m = static_cast<CMessageEvent*>(e);
            messages.emplace_back(m->Message(), m->WParam(), m->LParam());
            if (onMessage)
                onMessage(m->Message());
            m->SetResult(1);
            return true;
        }
        return QWidget::event(e);
    }
};

inline void Settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}
