#pragma once
// The small window that accompanies an acquisition run: it waits until
// every acquisition unit has settled, lets the user start and stop
// sampling, counts the sampling time and shows the state of the data
// transfer. It tells its parent what the user did (sent messages
// AcqMsg::FormStart, FormStop, FormCancel) and takes the transfer messages
// the parent passes on. One form at a time.
#include "platform/Types.h"

#include <QDialog>
#include <QString>

class CMultiTLXInterface;
class QPushButton;
class QTimer;
template <class Window>
class CSingleWindow;

class CFormProgress : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 4013, IDC_START = 3066, IDC_STOP = 3065 };
    enum { kSamplingTimer = 1, kWaitTimer = 2 };

    // A new form for the parent (not shown yet); null when one exists.
    static CFormProgress* Create(QWidget* parent);
    static CFormProgress* GetInstance();
    // Destroys the form; 1 when there was one.
    static int DestroyInstance();

    // The units it waits for (the process-wide interface unless set).
    void SetInterface(CMultiTLXInterface* daq) { m_pInterface = daq; }

    const QString& StatusText() const { return m_status; }
    const QString& TimeText() const { return m_time; }
    const QString& ThirdText() const { return m_third; }
    void SetStatusText(const QString& text);
    QPushButton* StartButton() const { return m_start; }
    QPushButton* StopButton() const { return m_stop; }
    bool IsTimerRunning(int id) const;

    // The timers' work (also run by their ticks).
    void OnWaitTimer();
    void OnSamplingTimer();

    void reject() override;

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    friend class CSingleWindow<CFormProgress>; // deletes the open form
    explicit CFormProgress(QWidget* parent);
    ~CFormProgress() override;
    void OnStart();
    void OnStop();
    // Hides the form, forgets it as the instance and deletes it later.
    void Dispose();
    CMultiTLXInterface* Interface() const;

    QString m_status;
    QString m_time;
    QString m_third;
    QWidget* m_pParent;
    qint64 m_startMs = 0;
    QPushButton* m_start;
    QPushButton* m_stop;
    QTimer* m_samplingTimer;
    QTimer* m_waitTimer;
    CMultiTLXInterface* m_pInterface = nullptr;
};

// "Sampling Time: %3.1f sec" with the seconds.
QString SamplingTimeText(double seconds);
