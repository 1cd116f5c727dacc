#pragma once
// A push button that shows an icon or a bitmap beside or instead of its
// text, optionally a coloured mark in its top-left corner and a black
// default frame. Images are loaded from the language bundle by numeric id.
// Switching the default frame is told with DefaultFrameChanged (1025).
#include "platform/Types.h"

#include <QPixmap>
#include <QPushButton>

#include <utility>
#include <vector>

class CSXButton : public QPushButton {
    Q_OBJECT
public:
    static constexpr UINT DefaultFrameMessage = 0x0401;

    explicit CSXButton(QWidget* parent = nullptr);
    explicit CSXButton(const QString& text, QWidget* parent = nullptr);

    void SetDlgCtrlID(int id) { m_ctrlId = id; }
    int GetDlgCtrlID() const { return m_ctrlId; }

    // Loads the icon of that id at that size as the image; 0 (and the
    // button as it was) when there is no such icon.
    int SetIcon(UINT id, int width, int height);
    // Loads the bitmap of that id scaled to the size, for the normal and the
    // disabled state; 0 when it cannot be loaded.
    int SetBitmap(UINT id, int width, int height);
    // As SetBitmap, with the transparent colour shown as the button face
    // (normal) or white (disabled).
    int SetMaskedBitmap(UINT id, int width, int height, COLORREF transparent);
    void SetMarkColor(COLORREF color);
    // Tells the owner with DefaultFrameChanged and gives the previous flag.
    bool SetDefaultFrame(bool on);
    int SetImageMargin(int pixels);
    int SetTextMargin(int pixels);
    QPoint SetImagePos(int x, int y);
    QPoint SetTextPos(int x, int y);

    bool HasImage() const { return !Image().isNull(); }
    QSize ImageSize() const { return m_imageSize; }
    bool HasMark() const { return m_markShown; }
    bool HasDefaultFrame() const { return m_defaultFrame; }
    // Where the image and the text are drawn at the button's present size.
    QPoint ImagePosition() const;
    QPoint TextPosition() const;

signals:
    void DefaultFrameChanged(int ctrlId);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QPixmap& Image() const { return m_useIcon ? m_icon : m_bitmap; }
    QSize TextExtent() const;

    int m_ctrlId = 0;
    bool m_autoLayout = true;
    QPoint m_imagePos{-1, -1};
    QPoint m_textPos{-1, -1};
    int m_imageMargin = 4;
    int m_textMargin = 8;
    QPixmap m_icon;
    QPixmap m_bitmap;
    QPixmap m_bitmapDisabled;
    bool m_useIcon = false;
    QSize m_imageSize;
    bool m_markShown = false;
    COLORREF m_markColor = 0;
    bool m_defaultFrame = false;
};

// A button of a dialog's tool row: named "button<id>", with the icon at
// 16 x 16 and the tooltip text (the text shown instead when the icon is
// missing).
CSXButton* MakeIconButton(UINT id, UINT icon, UINT tip, QWidget* parent);
class QBoxLayout;

// A command button of a dialog: the control id (also in its object name
// "button<id>"), never the default button, appended to the row.
CSXButton* AddCommandButton(QWidget* parent, QBoxLayout* row, UINT id, const QString& text);
// The same with the icon of that id at 16 x 16 and the tooltip text; the
// tooltip is also its caption when the icon cannot be loaded.
CSXButton* AddIconButton(QWidget* parent, QBoxLayout* row, UINT id, UINT icon, const QString& tip);
// The button kept under that command id, or null.
QPushButton* FindCommandButton(const std::vector<std::pair<UINT, QPushButton*>>& buttons, UINT id);
