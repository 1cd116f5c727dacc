#pragma once
// The wait of a call to another program, shown in the program's progress
// window: its message names the program, Cancel ends the wait, and while
// the call waits the window keeps input away from every other window.
#include "core/office/DispatchClient.h"

#include <QPointer>
#include <QString>

#include <functional>

class CDlgProgress;
class QWidget;

class CDispatchWaitWindow : public IDispatchWait {
public:
    // parent gives the window to open the progress window over.
    explicit CDispatchWaitWindow(std::function<QWidget*()> parent) : m_parent(std::move(parent)) {}

    // Opens the progress window, or takes the one that is open (its
    // message and modality come back at End).
    void Begin(const QString& service) override;
    bool IsCancelled() override;
    void End() override;

private:
    std::function<QWidget*()> m_parent;
    QPointer<CDlgProgress> m_window;
    bool m_opened = false;
    QString m_message;
    Qt::WindowModality m_modality = Qt::NonModal;
    int m_depth = 0;
};
