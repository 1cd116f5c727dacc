#pragma once
// The live windows of an acquisition: the acceleration diagnosis chart
// (whether the engine speed changes too fast for the RPM step, with the
// current RPM on a meter) and the real-time monitor (one channel of an
// experiment acquired again and again and drawn after each run). One of
// each at a time.
#include "core/acquisition/AccelDiagnosis.h"
#include "core/acquisition/DAQExeManager.h"
#include "core/acquisition/DAQInterface.h"
#include "platform/Types.h"

#include <QDialog>
#include <QString>
#include <QWidget>
#include <vector>

class CDAQConfig;
class CExpProject;
class CMultiTLXInterface;
class COctaveManager;
class QCustomPlot;
class QFrame;
class QLabel;
class QPushButton;
class QTimer;
template <class Window>
class CSingleWindow;

// A read-only round gauge of a value on a fixed scale.
class CRpmMeter : public QWidget {
    Q_OBJECT
public:
    explicit CRpmMeter(QWidget* parent = nullptr);
    void SetValue(double value);
    double Value() const { return m_value; }
    void SetRange(double low, double high);
    double Maximum() const { return m_high; }
    QSize sizeHint() const override { return {140, 110}; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    double m_value = 0.0;
    double m_low = 0.0;
    double m_high = 10.0;
};

class CDlgAccelRpm : public QDialog {
    Q_OBJECT
public:
    enum {
        IDD = 4001,
        IDC_METER = 3167,
        IDC_RPM_TEXT = 3257,
        IDC_TIME_TEXT = 3256,
        IDC_CHART = 3150,
        IDC_CLOSE = 3000,
        IDC_STOP = 3265
    };
    enum { kTimer = 1 };

    // A new window (not shown yet); null when one exists.
    static CDlgAccelRpm* CreateInstance(QWidget* parent);
    static CDlgAccelRpm* GetInstance();
    static void DestroyInstance();

    void SetDAQConfig(const CDAQConfig* config) { m_pConfig = config; }
    void SetDAQInterface(CBaseDAQInterface* daq) { m_pInterface = daq; }
    void SetOctaveManager(const COctaveManager* bands) { m_pBands = bands; }
    void SetEngineCount(int n) { m_nEngineCount = n; }
    void SetPulseCount(int n) { m_nPulseCount = n; }
    void SetRpmMode(int mode) { m_nRpmMode = mode; }
    // Button 3000's caption: string 6001 (0) or 6030 (1).
    void SetCloseCaption(int which);

    // Lays the window out for its settings; run before it is shown.
    void OnInitDialog();
    // Starts again from no values.
    void Reset();
    // Draws the chart from the values.
    void DrawChart();
    void OnTimer();

    const CAccelDiagnosis& Diagnosis() const { return m_diagnosis; }
    float CurrentRpm() const { return m_fRpm; }
    CRpmMeter* Meter() const { return m_meter; }
    QLabel* RpmText() const { return m_rpmText; }
    QLabel* TimeText() const { return m_timeText; }
    QCustomPlot* Chart() const { return m_chart; }
    QPushButton* CloseButton() const { return m_close; }
    QPushButton* StopButton() const { return m_stop; }
    bool IsTimerRunning() const;

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    friend class CSingleWindow<CDlgAccelRpm>; // deletes the open window
    explicit CDlgAccelRpm(QWidget* parent);
    ~CDlgAccelRpm() override;
    void OnClose();
    void OnStop();
    int EngineCount() const;
    int PulseCount() const;

    const CDAQConfig* m_pConfig = nullptr;
    CBaseDAQInterface* m_pInterface = nullptr;
    const COctaveManager* m_pBands = nullptr;
    int m_nEngineCount = -1;
    int m_nPulseCount = -1;
    int m_nRpmMode = 0;
    float m_fRpm = 0.0f;
    quint32 m_nStartTime = 0;
    CAccelDiagnosis m_diagnosis;
    CRpmMeter* m_meter;
    QLabel* m_rpmText;
    QLabel* m_timeText;
    QCustomPlot* m_chart;
    QFrame* m_frame;
    QPushButton* m_close;
    QPushButton* m_stop;
    QTimer* m_timer;
};

class CDlgRealTimeMonitor : public QDialog, public IDAQExeSupport {
    Q_OBJECT
public:
    enum { IDD = 4056, IDC_CHART = 3149, ID_START = 1169, ID_STOP = 1170 };
    // The length of one monitoring run and the shortest time between two
    // drawings of the chart.
    static constexpr float kRunSeconds = 0.5f;
    static constexpr int kRedrawMs = 100;

    // A new monitor (not shown yet); null when one exists.
    static CDlgRealTimeMonitor* CreateInstance(QWidget* parent);
    static CDlgRealTimeMonitor* GetInstance();
    static void DestroyInstance();
    // Opens the monitor on the channel of an experiment, or shows the one
    // that is open.
    static CDlgRealTimeMonitor* Open(CExpProject* project, int channel, QWidget* parent);

    void SetExpProject(CExpProject* project) { m_pProject = project; }
    // The interface to run (the process-wide one unless set).
    void SetInterface(CMultiTLXInterface* daq) { m_pInterface = daq; }
    void SetChannel(int channel) { m_nChannel = channel; }
    int GetChannel() const { return m_nChannel; }
    // A channel of 0 or more becomes the monitored one; -1 keeps it.
    void UpdateChannel(int channel);

    void OnStart();
    void OnStop();
    bool IsMonitoring() const { return m_bMonitoring; }
    int RunCount() const { return m_nRuns; }
    int DrawCount() const { return m_nDraws; }
    const std::vector<float>& Samples() const { return m_samples; }
    QCustomPlot* Chart() const { return m_chart; }
    QPushButton* StartButton() const { return m_start; }
    QPushButton* StopButton() const { return m_stop; }
    CDAQExeManager& RunManager() { return m_manager; }

    // IDAQExeSupport
    int OnPrepare() override { return TRUE; }
    void OnRpm(float) override {}
    void OnProgress(int, int) override {}
    void OnRecordStart() override {}
    void OnRecordStop() override {}
    void OnRunStopped() override {}
    void OnRunFinished() override;
    void OnDataReady() override;

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    friend class CSingleWindow<CDlgRealTimeMonitor>; // deletes the open window
    explicit CDlgRealTimeMonitor(QWidget* parent);
    ~CDlgRealTimeMonitor() override;
    CMultiTLXInterface* Interface() const;
    // Starts one run; false (said) when it cannot.
    bool StartRun(bool firstRun);
    void Draw();

    CExpProject* m_pProject = nullptr;
    CMultiTLXInterface* m_pInterface = nullptr;
    int m_nChannel = -1;
    bool m_bMonitoring = false;
    bool m_bStarted = false; // a run was started since the last stop
    int m_nRuns = 0;
    int m_nDraws = 0;
    qint64 m_lastDrawMs = -1;
    bool m_drawPending = false;
    std::vector<float> m_samples;
    CDAQExeManager m_manager;
    QCustomPlot* m_chart;
    QPushButton* m_start;
    QPushButton* m_stop;
    QTimer* m_redraw;
};

// Entry point: shows the acceleration chart of a DAQ project's settings, or
// the open one.
CDlgAccelRpm* ShowAccelRpm(const CDAQConfig* config, const COctaveManager* bands, CBaseDAQInterface* daq,
                           QWidget* parent);
