#pragma once
// Progress of long operations: the main frame's progress pane in the GUI,
// a recording or silent sink headless. The numbered messages of the
// progress protocol map onto these calls (see HandleProgressMessage).
#include "platform/Types.h"

#include <QString>
#include <vector>

class IProgressSink {
public:
    virtual ~IProgressSink() = default;
    virtual void SetRange(int lower, int upper, int step) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void Step() = 0;
    virtual void SetText(const QString& text) = 0;
    // True when the user asked to stop the operation.
    virtual bool IsCancelled() const { return false; }
    // Ends the display however many runs had shown it: an operation broke
    // off before its own Hide.
    virtual void HideAll() { Hide(); }
};

// Records what it is told (tests, headless runs). It can be told to report
// a cancel after a number of steps.
class CRecordingProgressSink : public IProgressSink {
public:
    void SetRange(int lower, int upper, int step) override
    {
        m_lower = lower;
        m_upper = upper;
        m_step = step;
        m_events.push_back(QStringLiteral("range %1 %2 %3").arg(lower).arg(upper).arg(step));
    }
    void Show() override { m_visible = true; m_events.push_back(QStringLiteral("show")); }
    void Hide() override { m_visible = false; m_events.push_back(QStringLiteral("hide")); }
    void Step() override { ++m_steps; }
    void SetText(const QString& text) override { m_texts.push_back(text); }
    bool IsCancelled() const override { return m_cancelAfter >= 0 && m_steps >= m_cancelAfter; }

    void CancelAfter(int steps) { m_cancelAfter = steps; }
    int Steps() const { return m_steps; }
    int Lower() const { return m_lower; }
    int Upper() const { return m_upper; }
    int StepSize() const { return m_step; }
    bool Visible() const { return m_visible; }
    const std::vector<QString>& Texts() const { return m_texts; }
    const std::vector<QString>& Events() const { return m_events; }

private:
    int m_lower = 0, m_upper = 0, m_step = 0, m_steps = 0, m_cancelAfter = -1;
    bool m_visible = false;
    std::vector<QString> m_texts;
    std::vector<QString> m_events;
};

// The sink in use; a silent recording sink until another is installed.
IProgressSink& Progress();
IProgressSink* SetProgressSink(IProgressSink* sink);
// Installs a sink for the calling thread alone, in front of the program's
// sink (null takes it away again), and returns the one before: a worker
// thread's progress never reaches the main thread's pane.
IProgressSink* SetThreadProgressSink(IProgressSink* sink);

// Turns one message of the progress protocol into calls on a sink:
// range (bounds in the low and high word of wParam, read as unsigned
// 16-bit values; lParam the step), show, hide, step and text (wParam points
// to a QString). Returns false for any other message.
bool HandleProgressMessage(IProgressSink& sink, UINT message, WPARAM wParam, LPARAM lParam);
