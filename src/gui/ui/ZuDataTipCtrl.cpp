/*
 * Places a frameless tip window near a point of its owner and paints one line of text in it.
 * CreateTip must come first, because points are checked against the owner and mapped to the screen
 * through it; then a point and text are set, and ShowTip sizes and opens the window. Showing also
 * installs the event filter on the application, and m_filtering records this so that hiding
 * removes it again.
 */
#include "gui/ui/ZuDataTipCtrl.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

CZuDataTipCtrl::CZuDataTipCtrl() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint), m_font(QApplication::font())
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
}

CZuDataTipCtrl::~CZuDataTipCtrl()
{
    if (m_filtering)
        qApp->removeEventFilter(this);
}

// The window flags are passed again with the new parent; setParent with a parent alone would turn
// the tip into an embedded child widget.
bool CZuDataTipCtrl::CreateTip(QWidget* owner)
{
    if (!owner)
        return false;
    m_owner = owner;
    // Owned by the owner's window: it goes with it.
    setParent(owner->window(), windowFlags());
    setGeometry(0, 0, 10, 10);
    hide();
    return true;
}

bool CZuDataTipCtrl::SetTipPoint(int x, int y)
{
    // m_owner is a QPointer, so it reads as null once the owner is destroyed and the point is then
    // refused.
    if (!m_owner || !m_owner->rect().contains(x, y))
        return false;
    m_point = m_owner->mapToGlobal(QPoint(x, y));
    // Both corners are inclusive: the point (100, 100) with margin 2 gives a square from 98 to 102
    // each way. A margin changed later takes effect here at the next point.
    m_hot = QRect(QPoint(m_point.x() - m_margin, m_point.y() - m_margin), QPoint(m_point.x() + m_margin, m_point.y() + m_margin));
    return true;
}

bool CZuDataTipCtrl::SetTipText(int x, int y, const QString& text)
{
    if (!SetTipPoint(x, y))
        return false;
    m_text = text;
    // A tip already open is measured and placed again for the new text; a hidden one just
    // remembers it.
    if (isVisible())
        ShowTip(TRUE);
    return true;
}

void CZuDataTipCtrl::SetTipFont(const QFont& font)
{
    m_font = font;
    update();
}

void CZuDataTipCtrl::ShowTip(BOOL flag)
{
    if (!flag) {
        HideTip();
        return;
    }
    const QSize extent = QFontMetrics(m_font).size(Qt::TextSingleLine, m_text);
    QRect r(m_point, extent);
    // A 40 x 12 text at (100, 100) with margin 2 and offset (10, 5) grows to 48 x 16 at (96, 98),
    // then moves to (106, 103).
    r.adjust(-2 * m_margin, -m_margin, 2 * m_margin, m_margin);
    r.translate(m_offset);
    setGeometry(r);
    show();
    raise();
    if (m_autoHide && !m_filtering) {
        qApp->installEventFilter(this);
        m_filtering = true;
    }
}

void CZuDataTipCtrl::HideTip()
{
    hide();
    if (m_filtering) {
        qApp->removeEventFilter(this);
        m_filtering = false;
    }
}

void CZuDataTipCtrl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::ToolTipBase));
    p.setPen(palette().color(QPalette::ToolTipText));
    p.setFont(m_font);
    p.drawText(QRect(0, m_margin / 2, width(), height()), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, m_text);
}

bool CZuDataTipCtrl::eventFilter(QObject* watched, QEvent* event)
{
    // Auto-hide may be switched off while the filter is installed; events are then passed over
    // until HideTip removes it.
    if (!m_autoHide || !isVisible())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride: HideTip(); break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto button = static_cast<QMouseEvent*>(event)->button();
        if (button == Qt::LeftButton || button == Qt::RightButton || button == Qt::MiddleButton)
            HideTip();
        break;
    }
    case QEvent::MouseMove:
        if (!m_hot.contains(static_cast<QMouseEvent*>(event)->globalPosition().toPoint()))
            HideTip();
        break;
    case QEvent::ApplicationDeactivate: HideTip(); break;
    default: break;
    }
    // The base filter returns false, so the key or click that hid the tip still reaches its
    // receiver.
    return QWidget::eventFilter(watched, event);
}
