#pragma once
// A small tip that shows a value next to a point of a chart or grid. It
// opens without taking the focus; while it shows, an application-wide
// event filter hides it on any key, a mouse button press or a mouse move
// out of the square of the margin round the point.
#include "platform/Types.h"

#include <QFont>
#include <QPointer>
#include <QWidget>

class CZuDataTipCtrl : public QWidget {
    Q_OBJECT
public:
    CZuDataTipCtrl();
    ~CZuDataTipCtrl() override;

    // Makes the tip window of that owner (10 x 10 at (0, 0), hidden).
    bool CreateTip(QWidget* owner);
    // A point in the owner's coordinates; false when it lies outside the owner.
    bool SetTipPoint(int x, int y);
    bool SetTipText(int x, int y, const QString& text);
    // 1 places and shows the tip, 0 hides it.
    void ShowTip(BOOL show);

    void SetTipOffset(const QPoint& offset) { m_offset = offset; }
    QPoint GetTipOffset() const { return m_offset; }
    void SetMargin(WORD margin) { m_margin = margin; }
    WORD GetMargin() const { return m_margin; }
    // Kept for callers; the tip sees every mouse move of the program through
    // its event filter whether or not it holds the mouse.
    void SetCaptureMouse(bool on) { m_capture = on; }
    bool GetCaptureMouse() const { return m_capture; }
    void SetAutoHide(bool on) { m_autoHide = on; }
    void SetTipFont(const QFont& font);
    QFont GetTipFont() const { return m_font; }

    QString GetTipText() const { return m_text; }
    // The point in screen coordinates and the square round it.
    QPoint TipPoint() const { return m_point; }
    QRect HotSquare() const { return m_hot; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void HideTip();

    QPointer<QWidget> m_owner;
    QPoint m_point;
    QPoint m_offset{10, 5};
    QFont m_font;
    QString m_text;
    WORD m_margin = 2;
    QRect m_hot;
    bool m_capture = true;
    bool m_autoHide = true;
    bool m_filtering = false;
};
