/*
 * Draws a push button with its own image, text, mark and frame, and builds such buttons for dialog
 * rows. The setters store state and schedule a repaint; paintEvent then draws from that state,
 * taking positions from LayOutSXButton. Icon and bitmap are kept separately, and m_useIcon picks
 * the one shown, so the last successful load wins. The factory functions share helpers that set
 * the control id, object name, icon and tooltip.
 */
#include "gui/ui/SXButton.h"

#include "gui/ui/ControlRules.h"
#include "gui/ui/UiResources.h"
#include "platform/Resources.h"

#include <QBoxLayout>
#include <QPainter>
#include <QStyleOptionButton>

CSXButton::CSXButton(QWidget* parent) : QPushButton(parent) {}

CSXButton::CSXButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

int CSXButton::SetIcon(UINT id, int width, int height)
{
    const QImage image = LoadBundleIcon(id, width, height);
    // Leaves before anything is changed, so a failed load keeps the earlier image.
    if (image.isNull())
        return 0;
    m_icon = QPixmap::fromImage(image);
    m_useIcon = true;
    m_imageSize = m_icon.size();
    update();
    return 1;
}

namespace {
// A button under its control id, also in its object name "button<id>".
CSXButton* NewCommandButton(QWidget* parent, UINT id, const QString& text)
{
    auto* button = new CSXButton(text, parent);
    button->SetDlgCtrlID(static_cast<int>(id));
    button->setObjectName(QStringLiteral("button%1").arg(id));
    return button;
}

// The icon at 16 x 16 and the tooltip; the tooltip is the caption when the
// icon cannot be loaded.
void SetIconAndTip(CSXButton* button, UINT icon, const QString& tip)
{
    if (!button->SetIcon(icon, 16, 16))
        button->setText(tip);
    button->setToolTip(tip);
}
} // namespace

CSXButton* MakeIconButton(UINT id, UINT icon, UINT tip, QWidget* parent)
{
    CSXButton* button = NewCommandButton(parent, id, QString());
    // The button starts without a caption, so the tip appears as text only when the icon fails to
    // load.
    SetIconAndTip(button, icon, ResString(tip));
    return button;
}

namespace {
// The image with one colour replaced.
QImage MapColor(QImage image, const QColor& from, const QColor& to)
{
    // In this format each pixel is one 32-bit QRgb, which the cast of the scan line below relies
    // on.
    image = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb f = from.rgb();
    const QRgb t = to.rgb();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] | 0xFF000000u) == f && qAlpha(line[x]) == 255)
                line[x] = t;
    }
    return image;
}
} // namespace

int CSXButton::SetBitmap(UINT id, int width, int height)
{
    const QImage normal = LoadBundleBitmap(id, width, height);
    const QImage disabled = LoadBundleBitmap(id, width, height);
    // Both images must load before either member changes, so a failure leaves the button as it
    // was.
    if (normal.isNull() || disabled.isNull())
        return 0;
    m_bitmap = QPixmap::fromImage(normal);
    m_bitmapDisabled = QPixmap::fromImage(disabled);
    m_useIcon = false;
    m_imageSize = m_bitmap.size();
    update();
    return 1;
}

int CSXButton::SetMaskedBitmap(UINT id, int width, int height, COLORREF transparent)
{
    const QImage normal = LoadBundleBitmap(id, width, height);
    const QImage disabled = LoadBundleBitmap(id, width, height);
    if (normal.isNull() || disabled.isNull())
        return 0;
    const QColor key = ColorFromRef(transparent);
    // The face colour is written into the pixels at this call; a later palette change does not
    // recolour them.
    m_bitmap = QPixmap::fromImage(MapColor(normal, key, palette().color(QPalette::Button)));
    m_bitmapDisabled = QPixmap::fromImage(MapColor(disabled, key, Qt::white));
    m_useIcon = false;
    m_imageSize = m_bitmap.size();
    update();
    return 1;
}

void CSXButton::SetMarkColor(COLORREF color)
{
    m_markColor = color;
    m_markShown = true;
    update();
}

bool CSXButton::SetDefaultFrame(bool on)
{
    // Sent before the flag changes: a directly connected slot that calls HasDefaultFrame() still
    // sees the old value.
    emit DefaultFrameChanged(m_ctrlId);
    const bool before = m_defaultFrame;
    m_defaultFrame = on;
    update();
    return before;
}

int CSXButton::SetImageMargin(int pixels)
{
    const int before = m_imageMargin;
    m_imageMargin = pixels;
    // Setting a margin returns both image and text to automatic layout, even after SetImagePos or
    // SetTextPos.
    m_autoLayout = true;
    update();
    return before;
}

int CSXButton::SetTextMargin(int pixels)
{
    const int before = m_textMargin;
    m_textMargin = pixels;
    m_autoLayout = true;
    update();
    return before;
}

QPoint CSXButton::SetImagePos(int x, int y)
{
    const QPoint before = m_imagePos;
    m_imagePos = QPoint(x, y);
    // The layout mode is shared, so placing the image by hand takes the text out of automatic
    // layout too; set both positions together.
    m_autoLayout = false;
    update();
    return before;
}

QPoint CSXButton::SetTextPos(int x, int y)
{
    const QPoint before = m_textPos;
    m_textPos = QPoint(x, y);
    m_autoLayout = false;
    update();
    return before;
}

QSize CSXButton::TextExtent() const
{
    if (text().isEmpty())
        return {};
    // Measured with the mnemonic flag, as the text is drawn, so the "&" marker adds no width.
    return fontMetrics().size(Qt::TextShowMnemonic, text());
}

QPoint CSXButton::ImagePosition() const
{
    // Without an image an empty size is passed, not a stale m_imageSize. TextPosition must build
    // the same input, or image and text would be laid out by different rules.
    SXButtonLayoutInput in{size(), HasImage() ? m_imageSize : QSize(), TextExtent(), m_autoLayout, m_imagePos, m_textPos,
                           m_imageMargin, m_textMargin};
    return LayOutSXButton(in).image;
}

QPoint CSXButton::TextPosition() const
{
    SXButtonLayoutInput in{size(), HasImage() ? m_imageSize : QSize(), TextExtent(), m_autoLayout, m_imagePos, m_textPos,
                           m_imageMargin, m_textMargin};
    return LayOutSXButton(in).text;
}

void CSXButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const bool pressed = isDown();
    const bool enabled = isEnabled();
    QRect face = rect();
    if (m_defaultFrame) {
        p.setPen(Qt::black);
        // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so a 100 x
        // 30 button needs 99 x 29 to keep the right and bottom edges inside.
        p.drawRect(face.adjusted(0, 0, -1, -1));
        // Shrinks the bevel so that it does not paint over the frame.
        face.adjust(1, 1, -1, -1);
    }
    QStyleOptionButton opt;
    opt.initFrom(this);
    opt.rect = face;
    opt.features = QStyleOptionButton::None;
    opt.state |= pressed ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawControl(QStyle::CE_PushButtonBevel, &opt, &p, this);

    if (m_markShown) {
        p.setPen(ColorFromRef(m_markColor));
        // Draws a triangle in the corner: row 0 runs from x = 1 to 7, row 6 is the single pixel at
        // x = 1, and row 7 has length 0 and is skipped. It comes after the bevel, which would
        // cover it, and does not move when the button is pressed.
        for (int i = 0; i < 8; ++i) {
            const int length = 7 - i;
            if (length > 0)
                p.drawLine(1, 1 + i, length, 1 + i);
        }
    }
    // Pressed draws everything one pixel right and down.
    const QPoint shift = pressed ? QPoint(1, 1) : QPoint(0, 0);
    if (HasImage()) {
        QPixmap image = Image();
        // The style derives the disabled look from the icon, or from the separate disabled bitmap
        // when a bitmap is shown.
        if (!enabled)
            image = style()->generatedIconPixmap(QIcon::Disabled, m_useIcon ? m_icon : m_bitmapDisabled, &opt);
        p.drawPixmap(ImagePosition() + shift, image);
    }
    if (!text().isEmpty()) {
        const QSize extent = TextExtent();
        const QRect textRect(TextPosition() + shift, extent);
        style()->drawItemText(&p, textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic, palette(), enabled, text(),
                              QPalette::ButtonText);
    }
    if (enabled && hasFocus()) {
        const int inset = FocusInset(size());
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // Measured from the whole button, not the reduced face, so the focus frame stays put when
        // the default frame is switched.
        focus.rect = rect().adjusted(inset, inset, -inset, -inset);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}

CSXButton* AddCommandButton(QWidget* parent, QBoxLayout* row, UINT id, const QString& text)
{
    CSXButton* button = NewCommandButton(parent, id, text);
    // Push buttons in a QDialog are auto-default otherwise, and Enter could then trigger this one.
    button->setAutoDefault(false);
    row->addWidget(button);
    return button;
}

CSXButton* AddIconButton(QWidget* parent, QBoxLayout* row, UINT id, UINT icon, const QString& tip)
{
    // Created with an empty caption, which SetIconAndTip fills with the tip only if the icon is
    // missing.
    CSXButton* button = AddCommandButton(parent, row, id, QString());
    SetIconAndTip(button, icon, tip);
    return button;
}

QPushButton* FindCommandButton(const std::vector<std::pair<UINT, QPushButton*>>& buttons, UINT id)
{
    // Searches in list order, so the first entry wins if an id occurs twice.
    for (const auto& [bid, button] : buttons)
        if (bid == id)
            return button;
    return nullptr;
}
