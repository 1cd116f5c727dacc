#pragma once
// A static text with its own text and background colours, either or both
// of which can blink between two colours. Every blink into the second
// phase is told with Blinked (and posted to the window set to be notified,
// by default as message 1024, with the control id).
#include "platform/Types.h"

#include <QLabel>
#include <QPointer>

class QTimer;

class CColorStaticST : public QLabel {
    Q_OBJECT
public:
    static constexpr UINT DefaultNotifyMessage = 0x0400;
    // -1 for a colour selects the style's text or face colour.
    static constexpr COLORREF DefaultColor = 0xFFFFFFFF;

    explicit CColorStaticST(QWidget* parent = nullptr);

    void SetDlgCtrlID(int id) { m_ctrlId = id; }
    int GetDlgCtrlID() const { return m_ctrlId; }

    void SetForeColor(COLORREF color);
    void SetBackColor(COLORREF color);
    COLORREF GetForeColor() const { return m_foreColor; }
    COLORREF GetBackColor() const { return m_backColor; }
    void SetForeBlinkColors(COLORREF first, COLORREF second);
    void SetBackBlinkColors(COLORREF first, COLORREF second);
    // Switching either blink kills the shared timer and starts it again
    // when switched on (period: see BlinkInterval).
    void BlinkFore(bool on, int period = 1);
    void BlinkBack(bool on, int period = 1);
    void SetBlinkNotify(QObject* window, UINT message = DefaultNotifyMessage);

    static int GetVersionNumber() { return 10; }
    static QString GetVersionText() { return QStringLiteral("1.0"); }

    // The colours the next painting uses.
    COLORREF CurrentForeColor() const;
    COLORREF CurrentBackColor() const;
    bool TimerActive() const;
    int TimerInterval() const;

signals:
    void Blinked(int ctrlId);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Restart(bool on, int period);
    void OnTick();

    QTimer* m_timer;
    COLORREF m_foreColor;
    COLORREF m_foreBlink[2];
    bool m_foreBlinking = false;
    int m_forePhase = 0;
    COLORREF m_backColor;
    COLORREF m_backBlink[2];
    bool m_backBlinking = false;
    int m_backPhase = 0;
    QPointer<QObject> m_notify;
    UINT m_notifyMessage = DefaultNotifyMessage;
    int m_ctrlId = 0;
};
