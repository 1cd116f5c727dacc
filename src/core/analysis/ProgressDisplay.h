#pragma once
// The progress pane of a calculation step: shown with its range (and text)
// when the object is made, hidden when it goes, whichever way the step
// ends.
#include "platform/Progress.h"

#include <QString>

class CProgressDisplay {
public:
    CProgressDisplay(int count, const QString& text = QString(), bool show = true) : m_show(show)
    {
        if (!m_show)
            return;
        Progress().SetRange(0, count, 1);
        if (!text.isEmpty())
            Progress().SetText(text);
        Progress().Show();
    }
    ~CProgressDisplay()
    {
        if (m_show)
            Progress().Hide();
    }
    CProgressDisplay(const CProgressDisplay&) = delete;
    CProgressDisplay& operator=(const CProgressDisplay&) = delete;

    void SetText(const QString& text) const
    {
        if (m_show)
            Progress().SetText(text);
    }
    void Step() const
    {
        if (m_show)
            Progress().Step();
    }

private:
    bool m_show;
};
