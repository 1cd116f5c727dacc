/*
 * Paints a label in its own colours and lets one timer flip the text and background between two
 * colours each. Each blink has a flag and a phase of 0 or 1; a tick flips the phases of the active
 * blinks, and painting picks the colour by flag and phase. The steady colours are kept apart, so
 * they return when a blink is switched off.
 */
#include "gui/ui/ColorStaticST.h"

#include "gui/ui/ControlRules.h"
#include "platform/Messages.h"

#include <QPainter>
#include <QStyle>
#include <QTimer>

namespace {
COLORREF TextDefault(const QWidget* w) { return RefFromColor(w->palette().color(QPalette::ButtonText)); }
COLORREF FaceDefault(const QWidget* w) { return RefFromColor(w->palette().color(QPalette::Button)); }
} // namespace

CColorStaticST::CColorStaticST(QWidget* parent) : QLabel(parent), m_timer(new QTimer(this))
{
    // Both blink colours start equal to the steady default, so blinking shows no change until a
    // pair is set.
    m_foreColor = m_foreBlink[0] = m_foreBlink[1] = TextDefault(this);
    m_backColor = m_backBlink[0] = m_backBlink[1] = FaceDefault(this);
    connect(m_timer, &QTimer::timeout, this, &CColorStaticST::OnTick);
}

void CColorStaticST::SetForeColor(COLORREF color)
{
    // The default is resolved now, so GetForeColor returns a real colour and not the marker value.
    m_foreColor = color == DefaultColor ? TextDefault(this) : color;
    update();
}

void CColorStaticST::SetBackColor(COLORREF color)
{
    m_backColor = color == DefaultColor ? FaceDefault(this) : color;
    update();
}

void CColorStaticST::SetForeBlinkColors(COLORREF first, COLORREF second)
{
    m_foreBlink[0] = first;
    m_foreBlink[1] = second;
}

void CColorStaticST::SetBackBlinkColors(COLORREF first, COLORREF second)
{
    m_backBlink[0] = first;
    m_backBlink[1] = second;
}

// Restarting replaces the running interval, so the period given last drives both blinks.
void CColorStaticST::Restart(bool on, int period)
{
    // Both blinks share the one timer.
    m_timer->stop();
    if (on)
        m_timer->start(BlinkInterval(period));
}

void CColorStaticST::BlinkFore(bool on, int period)
{
    m_foreBlinking = on;
    // Starting at phase 0 makes the first tick enter the second colour.
    m_forePhase = 0;
    Restart(on, period);
    update();
}

void CColorStaticST::BlinkBack(bool on, int period)
{
    m_backBlinking = on;
    m_backPhase = 0;
    Restart(on, period);
    update();
}

void CColorStaticST::SetBlinkNotify(QObject* window, UINT message)
{
    m_notify = window;
    m_notifyMessage = message;
}

void CColorStaticST::OnTick()
{
    if (!m_foreBlinking && !m_backBlinking)
        return;
    bool second = false;
    if (m_foreBlinking) {
        m_forePhase ^= 1;
        second = second || m_forePhase == 1;
    }
    if (m_backBlinking) {
        m_backPhase ^= 1;
        second = second || m_backPhase == 1;
    }
    update();
    // One notice per tick, even if both blinks enter their second phase together. A single blink
    // at period 1 ticks each second and so notifies every two seconds.
    if (second) {
        emit Blinked(m_ctrlId);
        // The guarded pointer is null once the window has been destroyed, so nothing is posted to
        // it then.
        if (m_notify)
            PostMessage(m_notify, m_notifyMessage, static_cast<WPARAM>(m_ctrlId), 0);
    }
}

COLORREF CColorStaticST::CurrentForeColor() const { return m_foreBlinking ? m_foreBlink[m_forePhase] : m_foreColor; }

COLORREF CColorStaticST::CurrentBackColor() const { return m_backBlinking ? m_backBlink[m_backPhase] : m_backColor; }

bool CColorStaticST::TimerActive() const { return m_timer->isActive(); }

int CColorStaticST::TimerInterval() const { return m_timer->interval(); }

void CColorStaticST::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), ColorFromRef(CurrentBackColor()));
    QPalette pal = palette();
    // Only a copy of the palette is changed; drawItemText takes the text colour from the role
    // named in its last argument.
    pal.setColor(QPalette::WindowText, ColorFromRef(CurrentForeColor()));
    const int flags = static_cast<int>(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0);
    style()->drawItemText(&p, contentsRect(), flags, pal, isEnabled(), text(), QPalette::WindowText);
}
