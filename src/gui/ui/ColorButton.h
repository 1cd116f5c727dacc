#pragma once
// A push button drawn in chosen text, face and 3-D edge colours, with
// multi-line text. Colours are 0x00BBGGRR values; the defaults are the
// style's button colours.
#include "platform/Types.h"

#include <QPushButton>

class CColorButton : public QPushButton {
    Q_OBJECT
public:
    explicit CColorButton(QWidget* parent = nullptr);
    CColorButton(COLORREF text, COLORREF face, QWidget* parent = nullptr);
    CColorButton(COLORREF text, COLORREF face, COLORREF disabledFace, QWidget* parent = nullptr);
    CColorButton(COLORREF text, COLORREF face, COLORREF disabledFace, COLORREF light, COLORREF highlight,
                 COLORREF shadow, COLORREF darkShadow, QWidget* parent = nullptr);

    void SetColor(COLORREF text, COLORREF face);
    void SetColors(COLORREF text, COLORREF face, COLORREF disabledFace);
    void SetAllColors(COLORREF text, COLORREF face, COLORREF disabledFace, COLORREF light, COLORREF highlight,
                      COLORREF shadow, COLORREF darkShadow);
    void SetDefaultColors();

    COLORREF TextColor() const { return m_text; }
    COLORREF FaceColor() const { return m_face; }
    COLORREF DisabledFaceColor() const { return m_disabledFace; }

    // Lines split at line feeds (on) or one line (off).
    void SetMultiLine(bool on);
    // Horizontal and vertical placement of the text; 0 for either centres.
    void SetTextAlignment(Qt::Alignment alignment);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Defaults();

    COLORREF m_text = 0;
    COLORREF m_face = 0;
    COLORREF m_disabledFace = 0;
    COLORREF m_light = 0;
    COLORREF m_highlight = 0;
    COLORREF m_shadow = 0;
    COLORREF m_darkShadow = 0;
    bool m_multiLine = true;
    Qt::Alignment m_alignment;
};
