/*
 * Paints a push button entirely by itself from seven stored colours, while QPushButton still
 * supplies the state, text and clicks. The setters store values and ask for a repaint, and
 * paintEvent reads them together with the enabled, pressed, focus and default states. It paints
 * from back to front: face, edges, text, focus frame.
 */
#include "gui/ui/ColorButton.h"

#include "gui/ui/ControlRules.h"

#include <QPainter>
#include <QStyleOptionFocusRect>

CColorButton::CColorButton(QWidget* parent) : QPushButton(parent) { Defaults(); }

// The palette colours are loaded first, so the edges and the disabled face have values before text
// and face are replaced.
CColorButton::CColorButton(COLORREF text, COLORREF face, QWidget* parent) : QPushButton(parent)
{
    Defaults();
    m_text = text;
    m_face = face;
}

CColorButton::CColorButton(COLORREF text, COLORREF face, COLORREF disabledFace, QWidget* parent) : QPushButton(parent)
{
    Defaults();
    m_text = text;
    m_face = face;
    m_disabledFace = disabledFace;
}

// Sets all seven colours itself, so the palette is not read here.
CColorButton::CColorButton(COLORREF text, COLORREF face, COLORREF disabledFace, COLORREF light, COLORREF highlight,
                           COLORREF shadow, COLORREF darkShadow, QWidget* parent)
    : QPushButton(parent), m_text(text), m_face(face), m_disabledFace(disabledFace), m_light(light), m_highlight(highlight),
      m_shadow(shadow), m_darkShadow(darkShadow)
{
}

// Copies the palette as it is now; a later palette change shows only after SetDefaultColors. It
// does not repaint, as the constructors use it too.
void CColorButton::Defaults()
{
    const QPalette& p = palette();
    m_text = RefFromColor(p.color(QPalette::ButtonText));
    m_face = RefFromColor(p.color(QPalette::Button));
    m_disabledFace = m_face;
    m_light = RefFromColor(p.color(QPalette::Midlight));
    m_highlight = RefFromColor(p.color(QPalette::Light));
    m_shadow = RefFromColor(p.color(QPalette::Dark));
    m_darkShadow = RefFromColor(p.color(QPalette::Shadow));
}

// The disabled face and the four edge colours keep their earlier values.
void CColorButton::SetColor(COLORREF text, COLORREF face)
{
    m_text = text;
    m_face = face;
    update();
}

void CColorButton::SetColors(COLORREF text, COLORREF face, COLORREF disabledFace)
{
    m_text = text;
    m_face = face;
    m_disabledFace = disabledFace;
    update();
}

void CColorButton::SetAllColors(COLORREF text, COLORREF face, COLORREF disabledFace, COLORREF light, COLORREF highlight,
                                COLORREF shadow, COLORREF darkShadow)
{
    m_text = text;
    m_face = face;
    m_disabledFace = disabledFace;
    m_light = light;
    m_highlight = highlight;
    m_shadow = shadow;
    m_darkShadow = darkShadow;
    update();
}

void CColorButton::SetDefaultColors()
{
    Defaults();
    update();
}

void CColorButton::SetMultiLine(bool on)
{
    m_multiLine = on;
    update();
}

void CColorButton::SetTextAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void CColorButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    const bool enabled = isEnabled();
    const bool pressed = isDown();
    p.fillRect(r, ColorFromRef(enabled ? m_face : m_disabledFace));

    // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and height,
    // hence the reduction by one.
    auto outline = [&p](const QRect& box, const QColor& color) {
        p.setPen(color);
        p.drawRect(box.adjusted(0, 0, -1, -1));
    };
    // The top-left lines stop one pixel short, so the top-right and bottom-left corner pixels
    // belong to the bottom-right colour.
    auto edges = [&p](const QRect& box, const QColor& topLeft, const QColor& bottomRight) {
        const int l = box.left(), t = box.top(), rr = box.right(), b = box.bottom();
        p.setPen(topLeft);
        p.drawLine(l, b - 1, l, t);
        p.drawLine(l, t, rr - 1, t);
        p.setPen(bottomRight);
        p.drawLine(l, b, rr, b);
        p.drawLine(rr, b, rr, t);
    };
    QRect box = r;
    if (pressed) {
        outline(box, ColorFromRef(m_darkShadow));
        outline(box.adjusted(1, 1, -1, -1), ColorFromRef(m_shadow));
    } else {
        // The black frame takes the outermost pixel, so both edge rings move inwards by one to
        // stay visible.
        if (hasFocus() || isDefault()) {
            outline(box, Qt::black);
            box.adjust(1, 1, -1, -1);
        }
        edges(box, ColorFromRef(m_highlight), ColorFromRef(m_darkShadow));
        edges(box.adjusted(1, 1, -1, -1), ColorFromRef(m_light), ColorFromRef(m_shadow));
    }

    const QStringList lines = m_multiLine ? text().split(QLatin1Char('\n')) : QStringList{QString(text()).replace(QLatin1Char('\n'), QLatin1Char(' '))};
    const int lineHeight = fontMetrics().height();
    const int count = static_cast<int>(lines.size());
    // Top edge of the whole text block. With a height of 40 and two lines of 15, top alignment
    // gives 2, bottom 39 + 1 - 30 - 2 = 8, and centred (40 - 30) / 2 - 1 = 4. The + 1 is there
    // because QRect's bottom is the last row inside.
    int y;
    if (m_alignment & Qt::AlignTop)
        y = r.top() + 2;
    else if (m_alignment & Qt::AlignBottom)
        y = r.bottom() + 1 - count * lineHeight - 2;
    else
        y = r.top() + (r.height() - count * lineHeight) / 2 - 1;
    Qt::Alignment horizontal = Qt::AlignHCenter;
    if (m_alignment & Qt::AlignLeft)
        horizontal = Qt::AlignLeft;
    else if (m_alignment & Qt::AlignRight)
        horizontal = Qt::AlignRight;

    auto drawLines = [&](const QPoint& offset, const QColor& color) {
        p.setPen(color);
        int top = y;
        for (const QString& line : lines) {
            const QRect lineRect(r.left() + 3 + offset.x(), top + offset.y(), r.width() - 6, lineHeight);
            p.drawText(lineRect, static_cast<int>(horizontal | Qt::AlignVCenter) | Qt::TextShowMnemonic, line);
            top += lineHeight;
        }
    };
    // Engraved look: a white copy down and to the right, then grey up and to the left. The grey
    // must come second so that it lies on top.
    if (!enabled) {
        drawLines(QPoint(1, 1), Qt::white);
        drawLines(QPoint(-1, -1), QColor(128, 128, 128));
    } else if (pressed) {
        // Normal text sits one pixel up and left, so pressing moves it by two pixels each way.
        drawLines(QPoint(1, 1), ColorFromRef(m_text));
    } else {
        drawLines(QPoint(-1, -1), ColorFromRef(m_text));
    }
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = r.adjusted(4, 4, -4, -4);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}
