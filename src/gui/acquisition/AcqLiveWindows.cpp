/*
 * Two non-modal windows used while measuring, and the half-circle dial that one of them holds. The
 * acceleration window is passive: messages arriving in its event() bring the RPM, the recorded
 * samples and the start and stop of recording, and it runs its diagnosis on the samples and charts
 * the result. The real-time monitor drives the acquisition itself: OnStart prepares a channel,
 * StartRun launches a short run, OnDataReady fetches and draws its samples, and OnRunFinished
 * queues the next run until OnStop. Both windows are reached through a single-instance holder,
 * which they leave on closing and again in their destructors.
 */
#include "gui/acquisition/AcqLiveWindows.h"

#include "core/acquisition/AcqClock.h"
#include "core/acquisition/MultiTLXInterface.h"
#include "core/channels/DAQConfig.h"
#include "core/measurement/DaqProject.h"
#include "core/measurement/ExpProject.h"
#include "gui/acquisition/AcqWindows.h"
#include "gui/ui/KeyedWindows.h"
#include "platform/Format.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include "gui/ui/CustomPlot.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr UINT kAccelCaption = 21580;
constexpr UINT kStopCaption = 21581;
constexpr UINT kMonitorCaption = 21582;
constexpr UINT kMonitorStart = 21583;
constexpr UINT kMonitorStop = 21584;
// Indexed by SetCloseCaption; the constructor starts with entry 0.
constexpr UINT kCloseCaptions[2] = {6001, 6030};
constexpr UINT kChannelRefused = 7053;
constexpr UINT kStartFailed = 6069;

using OpenAccel = CSingleWindow<CDlgAccelRpm>;
using OpenMonitor = CSingleWindow<CDlgRealTimeMonitor>;

// A chart with a title ("Times New Roman") over its axes ("Arial").
QCustomPlot* NewChart(QWidget* parent, const QString& title, const QString& x, const QString& y)
{
    // QCustomPlot puts its axis rect in row 0, so a row is inserted above it for the title. The
    // title thus sits at cell (0, 0), where UpdateChannel looks it up to change its text.
    auto* chart = new QCustomPlot(parent);
    chart->plotLayout()->insertRow(0);
    auto* text = new QCPTextElement(chart, title, QFont(QStringLiteral("Times New Roman"), 12, QFont::Bold));
    chart->plotLayout()->addElement(0, 0, text);
    const QFont axisFont(QStringLiteral("Arial"), 9);
    chart->xAxis->setLabel(x);
    chart->yAxis->setLabel(y);
    chart->xAxis->setLabelFont(axisFont);
    chart->yAxis->setLabelFont(axisFont);
    chart->xAxis->setTickLabelFont(axisFont);
    chart->yAxis->setTickLabelFont(axisFont);
    return chart;
}

// The abscissa 0, 1, ... n-1 for series without one of their own. It is ascending, which lets the
// callers tell setData that the keys are already sorted.
QVector<double> Indexes(std::size_t n)
{
    QVector<double> x(static_cast<qsizetype>(n));
    for (std::size_t i = 0; i < n; ++i)
        x[static_cast<qsizetype>(i)] = static_cast<double>(i);
    return x;
}
} // namespace

// ---------------------------------------------------------------- meter

CRpmMeter::CRpmMeter(QWidget* parent) : QWidget(parent) { setMinimumSize(120, 90); }

// The value is stored unclamped and limited to the scale during painting, so a later SetRange
// shows it correctly on the new scale.
void CRpmMeter::SetValue(double value)
{
    m_value = value;
    update();
}

void CRpmMeter::SetRange(double low, double high)
{
    m_low = low;
    // An empty or reversed range becomes one unit wide: SetRange(5, 5) gives 5 to 6. paintEvent
    // divides by the width and std::clamp needs low not above high, so both rely on this.
    m_high = high > low ? high : low + 1.0;
    update();
}

// Maps the scale linearly onto the upper half circle, with the low end at the left (angle pi) and
// the high end at the right (angle 0). On a scale of 0 to 10, the value 2.5 gives 0.75 pi, halfway
// between left and straight up.
void CRpmMeter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect().adjusted(8, 8, -8, -8);
    // The radius is bound by half the width or by 90 % of the height, whichever is smaller, so the
    // half circle fits. An area of 104 by 74 pixels gives 52, from the width.
    const double radius = std::min(area.width() / 2.0, area.height() * 0.9);
    const QPointF centre(area.center().x(), area.top() + radius);
    const QRectF dial(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    p.setPen(QPen(palette().color(QPalette::WindowText), 2));
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock, so
    // this span is the upper half.
    p.drawArc(dial, 0, 180 * 16);
    // Ticks at each whole unit of the scale.
    for (int k = static_cast<int>(std::ceil(m_low)); k <= static_cast<int>(std::floor(m_high)); ++k) {
        const double a = M_PI * (1.0 - (k - m_low) / (m_high - m_low));
        // The sine is negated because widget coordinates grow downwards.
        const QPointF dir(std::cos(a), -std::sin(a));
        p.drawLine(centre + dir * radius * 0.85, centre + dir * radius);
        p.drawText(QRectF(centre + dir * radius * 0.7 - QPointF(10, 7), QSizeF(20, 14)), Qt::AlignCenter,
                   QString::number(k));
    }
    // A value off the scale leaves the needle resting at the nearer end of the dial.
    const double clamped = std::clamp(m_value, m_low, m_high);
    const double a = M_PI * (1.0 - (clamped - m_low) / (m_high - m_low));
    p.setPen(QPen(Qt::red, 2));
    p.drawLine(centre, centre + QPointF(std::cos(a), -std::sin(a)) * radius * 0.9);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRectF(area.left(), centre.y() - 18, area.width(), 16), Qt::AlignCenter,
               QStringLiteral("x1000 RPM"));
}

// ---------------------------------------------------------------- acceleration chart

CDlgAccelRpm* CDlgAccelRpm::CreateInstance(QWidget* parent)
{
    return OpenAccel::Create([parent] { return new CDlgAccelRpm(parent); });
}

CDlgAccelRpm* CDlgAccelRpm::GetInstance() { return OpenAccel::Get(); }

void CDlgAccelRpm::DestroyInstance() { OpenAccel::Destroy(); }

CDlgAccelRpm::CDlgAccelRpm(QWidget* parent)
    : QDialog(parent), m_meter(new CRpmMeter(this)), m_rpmText(new QLabel(this)), m_timeText(new QLabel(this)),
      m_chart(NewChart(this, QStringLiteral("Acceleration Diagnosis"), QStringLiteral("Time"),
                       QStringLiteral("Delta RPM / Delta T"))),
      m_frame(new QFrame(this)), m_close(new QPushButton(ResString(kCloseCaptions[0]), this)),
      m_stop(new QPushButton(ResString(kStopCaption), this)), m_timer(new QTimer(this))
{
    setWindowTitle(ResString(kAccelCaption));
    setModal(false);
    m_meter->setObjectName(QStringLiteral("meter%1").arg(IDC_METER));
    m_rpmText->setObjectName(QStringLiteral("static%1").arg(IDC_RPM_TEXT));
    m_timeText->setObjectName(QStringLiteral("static%1").arg(IDC_TIME_TEXT));
    m_chart->setObjectName(QStringLiteral("chart%1").arg(IDC_CHART));
    m_close->setObjectName(QStringLiteral("button%1").arg(IDC_CLOSE));
    m_stop->setObjectName(QStringLiteral("button%1").arg(IDC_STOP));
    m_close->setAutoDefault(false);
    m_stop->setAutoDefault(false);
    // The dial counts in thousands of RPM, so this scale ends at 10000 RPM.
    m_meter->SetRange(0.0, 10.0);
    QFont big = m_rpmText->font();
    big.setPointSize(big.pointSize() + 6);
    m_rpmText->setFont(big);
    m_frame->setFrameShape(QFrame::HLine);

    auto* texts = new QVBoxLayout;
    texts->addWidget(m_rpmText);
    texts->addWidget(m_timeText);
    texts->addStretch();
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_stop);
    buttons->addWidget(m_close);
    buttons->addStretch();
    auto* upper = new QHBoxLayout;
    upper->addWidget(m_meter);
    upper->addLayout(texts, 1);
    upper->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(upper);
    layout->addWidget(m_frame);
    layout->addWidget(m_chart, 1);
    resize(560, 460);

    // The order of the two graphs matters: DrawChart fills graph 0 with the diagnosis values and
    // graph 1 with the limit.
    QCPGraph* values = m_chart->addGraph();
    values->setPen(QPen(QColor(0, 0, 128), 2));
    QCPGraph* limit = m_chart->addGraph();
    limit->setPen(QPen(QColor(255, 69, 0), 2));

    // The timer merely refreshes the elapsed time. It is left idle here and is started by
    // AccelRecordStart.
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, &CDlgAccelRpm::OnTimer);
    connect(m_close, &QPushButton::clicked, this, &CDlgAccelRpm::OnClose);
    connect(m_stop, &QPushButton::clicked, this, &CDlgAccelRpm::OnStop);
}

// A window that was closed has already left the holder by the time its deferred deletion gets
// here. This call covers deletion by other ways, such as by the parent widget.
CDlgAccelRpm::~CDlgAccelRpm()
{
    m_timer->stop();
    OpenAccel::Leave(this);
}

// A count of 0 or more set on the window overrides the configuration; a negative one, as
// ShowAccelRpm sets, defers to it. Without a configuration the result is 0.
int CDlgAccelRpm::EngineCount() const
{
    return m_nEngineCount >= 0 ? m_nEngineCount : (m_pConfig ? static_cast<int>(m_pConfig->GetEngineCount()) : 0);
}

// Follows the same rule as EngineCount: a negative count defers to the configuration, and 0
// results without one.
int CDlgAccelRpm::PulseCount() const
{
    return m_nPulseCount >= 0 ? m_nPulseCount : (m_pConfig ? static_cast<int>(m_pConfig->GetPulseCount()) : 0);
}

void CDlgAccelRpm::SetCloseCaption(int which)
{
    // Any argument other than 1 selects the first caption, so the index stays within the array.
    m_close->setText(ResString(kCloseCaptions[which == 1 ? 1 : 0]));
}

bool CDlgAccelRpm::IsTimerRunning() const { return m_timer->isActive(); }

// Must run after the setters and before the window is shown, since it reads the RPM mode, the
// configuration and the octave bands. ShowAccelRpm keeps this order.
void CDlgAccelRpm::OnInitDialog()
{
    m_stop->setEnabled(m_nRpmMode == 0);
    Reset();
    DrawChart();
    // With a fixed RPM the chart part is not shown.
    m_chart->setVisible(m_nRpmMode != 1);
    m_frame->setVisible(m_nRpmMode != 1);
    if (m_nRpmMode == 1)
        adjustSize();
}

// Clears the RPM, the start time and the diagnosis, but repaints nothing: the old curves stay on
// the chart until DrawChart runs. Without a configuration the diagnosis gets a sampling frequency
// and record length of 0.
void CDlgAccelRpm::Reset()
{
    m_fRpm = 0.0f;
    m_nStartTime = 0;
    m_diagnosis.Reset(m_pConfig ? m_pConfig->GetSamplingFrequency() : 0.0f, m_pBands,
                      m_pConfig ? m_pConfig->GetRecordLength() : 0.0f);
}

// Redraws both curves from the diagnosis as it stands. The limit and the height of the value axis
// follow from the RPM step of the configuration; with a step of 0 or less, or no configuration,
// the axis runs from 0 to 1.
void CDlgAccelRpm::DrawChart()
{
    const int step = m_pConfig ? m_pConfig->GetRpmStep() : 0;
    const std::vector<double> values = m_diagnosis.ValueSeries();
    const std::vector<double> limit = m_diagnosis.LimitSeries(step);
    const QVector<double> x = Indexes(values.size());
    m_chart->graph(0)->setData(x, QVector<double>(values.begin(), values.end()), true);
    m_chart->graph(1)->setData(x, QVector<double>(limit.begin(), limit.end()), true);
    // The last index is the right end: five values give 0 to 4. With no value or a single one the
    // lower bound of 1 keeps the axis from collapsing.
    m_chart->xAxis->setRange(0.0, std::max<double>(1.0, static_cast<double>(values.size()) - 1.0));
    m_chart->yAxis->setRange(0.0, step > 0 ? AccelChartTop(step) : 1.0);
    m_chart->replot();
}

void CDlgAccelRpm::OnTimer()
{
    // Cut to 32 bits like the start time, so that both operands of the elapsed time have the same
    // width.
    const quint32 now = static_cast<quint32>(AcqClock().NowMs());
    m_timeText->setText(AccelTimeText(AccelElapsedMs(now, m_nStartTime)));
}

void CDlgAccelRpm::OnClose()
{
    // The parent is told while this window still exists. DestroyInstance comes last because no
    // member may be used once the window is given up.
    if (parentWidget())
        SendMessage(parentWidget(), Msg::AcqCloseRpmMonitor);
    DestroyInstance();
}

void CDlgAccelRpm::OnStop()
{
    // Disabled before the request goes out, so that a second click cannot ask for the stop again.
    m_stop->setEnabled(false);
    SendMessage(parentWidget(), Msg::AcqRequestStop);
}

// Takes the acquisition messages, which arrive as Qt events with two integer parameters; some of
// these carry pointers. A handled message is answered with 0, and an unknown one goes on to
// QDialog with its result untouched.
bool CDlgAccelRpm::event(QEvent* e)
{
    if (e->type() != CMessageEvent::EventType())
        return QDialog::event(e);
    auto* m = static_cast<CMessageEvent*>(e);
    switch (m->Message()) {
    case AcqMsg::AccelRpm:
        // WParam points to the RPM as a float. A null pointer leaves the last reading on display.
        if (const auto* rpm = reinterpret_cast<const float*>(m->WParam())) {
            m_fRpm = *rpm;
            m_meter->SetValue(AccelMeterValue(m_fRpm));
            m_rpmText->setText(AccelRpmText(m_fRpm));
        }
        break;
    case AcqMsg::AccelNothing1:
    case AcqMsg::AccelNothing2:
        break;
    case AcqMsg::AccelRedraw:
        DrawChart();
        break;
    // Returns early with its own result instead of reaching the common end. Deletion is deferred
    // because this object is still handling the event, while the holder is left at once rather
    // than when the destructor runs.
    case AcqMsg::AccelDestroy:
        m->SetResult(0);
        deleteLater();
        OpenAccel::Leave(this);
        hide();
        return true;
    case AcqMsg::AccelEnable: {
        const bool on = m->LParam() != 0;
        m_close->setEnabled(on);
        m_rpmText->setEnabled(on);
        m_timeText->setEnabled(on);
        m_stop->setEnabled(m_nRpmMode != 0 && on);
        // Enabling restarts the shown time at zero, and disabling blanks it.
        m_timeText->setText(on ? AccelTimeText(0) : QString());
        break;
    }
    case AcqMsg::AccelTimeText:
        if (const auto* text = reinterpret_cast<const QString*>(m->LParam()))
            m_timeText->setText(*text);
        break;
    case AcqMsg::AccelRecordStart:
        m_nStartTime = static_cast<quint32>(AcqClock().NowMs());
        m_timer->start();
        break;
    case AcqMsg::AccelRecordStop:
        // Only the ticking ends; the last elapsed time stays readable.
        m_timer->stop();
        break;
    case AcqMsg::AccelReset:
        Reset();
        break;
    case AcqMsg::AccelSamples:
        // Clears the results of the previous samples first, so the chart shows this evaluation
        // alone. WParam points to the float samples and LParam is their number.
        Reset();
        m_diagnosis.Evaluate(reinterpret_cast<const float*>(m->WParam()), static_cast<int>(m->LParam()), EngineCount(),
                             PulseCount());
        DrawChart();
        break;
    default:
        return QDialog::event(e);
    }
    m->SetResult(0);
    return true;
}

// QDialog itself would answer Escape with reject() and Enter with a click on the default button,
// bypassing OnClose and its message to the parent.
void CDlgAccelRpm::keyPressEvent(QKeyEvent* e)
{
    // Enter and Escape neither confirm nor close the window.
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->ignore();
        return;
    }
    QDialog::keyPressEvent(e);
}

void CDlgAccelRpm::closeEvent(QCloseEvent* e)
{
    e->accept();
    m_timer->stop();
    OpenAccel::Leave(this);
    // WA_DeleteOnClose is not set on this window, so closing would just hide it. The deletion is
    // deferred until the close event has been handled.
    deleteLater();
}

// An open window is brought to the front as it is: the configuration, bands, interface and parent
// passed in are then not applied. They take effect for a newly made window.
CDlgAccelRpm* ShowAccelRpm(const CDAQConfig* config, const COctaveManager* bands, CBaseDAQInterface* daq,
                           QWidget* parent)
{
    if (CDlgAccelRpm* open = CDlgAccelRpm::GetInstance()) {
        open->showNormal();
        open->raise();
        return open;
    }
    CDlgAccelRpm* w = CDlgAccelRpm::CreateInstance(parent);
    w->SetDAQConfig(config);
    w->SetDAQInterface(daq);
    w->SetOctaveManager(bands);
    // Negative counts make EngineCount and PulseCount read the configuration.
    w->SetEngineCount(-1);
    w->SetPulseCount(-1);
    w->SetRpmMode(config ? config->GetRpmMode() : 0);
    w->OnInitDialog();
    w->show();
    return w;
}

// ---------------------------------------------------------------- real-time monitor

CDlgRealTimeMonitor* CDlgRealTimeMonitor::CreateInstance(QWidget* parent)
{
    return OpenMonitor::Create([parent] { return new CDlgRealTimeMonitor(parent); });
}

CDlgRealTimeMonitor* CDlgRealTimeMonitor::GetInstance() { return OpenMonitor::Get(); }

void CDlgRealTimeMonitor::DestroyInstance() { OpenMonitor::Destroy(); }

// A null from CreateInstance is taken to mean that a monitor is already open. That one is raised
// and keeps its own project and channel, so a run in progress is not disturbed.
CDlgRealTimeMonitor* CDlgRealTimeMonitor::Open(CExpProject* project, int channel, QWidget* parent)
{
    CDlgRealTimeMonitor* monitor = CreateInstance(parent);
    if (!monitor) {
        monitor = OpenMonitor::Get();
        monitor->showNormal();
        monitor->raise();
        return monitor;
    }
    monitor->SetExpProject(project);
    monitor->SetChannel(channel);
    // Passing -1 keeps the channel just set and writes it into the chart title, which the
    // constructor leaves empty.
    monitor->UpdateChannel(-1);
    monitor->show();
    return monitor;
}

CDlgRealTimeMonitor::CDlgRealTimeMonitor(QWidget* parent)
    : QDialog(parent), m_chart(NewChart(this, QString(), QStringLiteral("Data Point"), QStringLiteral("Voltage [V]"))),
      m_start(new QPushButton(ResString(kMonitorStart), this)), m_stop(new QPushButton(ResString(kMonitorStop), this)),
      m_redraw(new QTimer(this))
{
    setWindowTitle(ResString(kMonitorCaption));
    setModal(false);
    m_chart->setObjectName(QStringLiteral("chart%1").arg(IDC_CHART));
    m_start->setObjectName(QStringLiteral("command%1").arg(ID_START));
    m_stop->setObjectName(QStringLiteral("command%1").arg(ID_STOP));
    m_start->setAutoDefault(false);
    m_stop->setAutoDefault(false);
    m_chart->addGraph()->setPen(QPen(QColor(0, 0, 128)));
    auto* bar = new QHBoxLayout;
    bar->addWidget(m_start);
    bar->addWidget(m_stop);
    bar->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_chart, 1);
    resize(640, 400);

    // Single shot, because OnDataReady arms it for one postponed drawing at a time.
    m_redraw->setSingleShot(true);
    connect(m_redraw, &QTimer::timeout, this, &CDlgRealTimeMonitor::Draw);
    connect(m_start, &QPushButton::clicked, this, &CDlgRealTimeMonitor::OnStart);
    connect(m_stop, &QPushButton::clicked, this, &CDlgRealTimeMonitor::OnStop);
}

// Stops the run before the window goes, as the manager and the interface both hold a pointer to
// it. The notification is detached only if it still points here, so another window that took it
// over keeps it.
CDlgRealTimeMonitor::~CDlgRealTimeMonitor()
{
    OnStop();
    if (CMultiTLXInterface* daq = Interface()) {
        if (daq->GetNotifyWindow() == this)
            daq->DetachNotifyWindow();
    }
    OpenMonitor::Leave(this);
}

// An interface set on the window takes precedence over the shared one.
CMultiTLXInterface* CDlgRealTimeMonitor::Interface() const
{
    return m_pInterface ? m_pInterface : CDAQ::GetMultiInterface();
}

// A negative argument keeps the channel and just refreshes the title. Channels count from 0 inside
// and from 1 on display, so channel 0 reads "Channel 1".
void CDlgRealTimeMonitor::UpdateChannel(int channel)
{
    if (channel >= 0)
        m_nChannel = channel;
    if (auto* title = qobject_cast<QCPTextElement*>(m_chart->plotLayout()->element(0, 0)))
        title->setText(Sprintf(QStringLiteral("Channel %d"), {m_nChannel + 1}));
}

// Checks from the cheapest to the most intrusive: not already running, system ready, interface
// present, channel accepted. A refused channel ends in a message before any run is started.
void CDlgRealTimeMonitor::OnStart()
{
    if (m_bMonitoring || m_manager.IsRunning())
        return;
    if (!MakeAcqSystemReady(0, 1))
        return;
    CMultiTLXInterface* daq = Interface();
    if (!daq)
        return;
    // The check for a negative channel comes first and keeps such an index from reaching the
    // interface. A channel that is already enabled is not enabled again.
    bool ok = m_nChannel >= 0 && (daq->IsChannelEnabled(m_nChannel) || daq->EnableChannel(m_nChannel));
    if (ok) {
        CHANNELINFO record;
        record.nIndex = m_nChannel;
        record.nMode = 2;
        ok = daq->SetChannelInfo(record) != 0;
    }
    if (!ok) {
        AfxMessageBox(FormatResString(kChannelRefused, {m_nChannel + 1}));
        return;
    }
    // Monitoring is switched on just once, after the first run has started. The repeated runs
    // leave it on, and OnStop switches it off.
    if (StartRun(true))
        daq->SetMonitoring(1);
}

// Starts one run of kRunSeconds. A failed first run is reported to the user; a failed repeat ends
// the monitoring without a message, since nobody has just pressed Start.
bool CDlgRealTimeMonitor::StartRun(bool firstRun)
{
    CMultiTLXInterface* daq = Interface();
    CDaqProject* daqProject = m_pProject ? m_pProject->GetDaqProject() : nullptr;
    // A run takes its sampling settings from the experiment's DAQ project.
    if (!daq || !daqProject) {
        m_bMonitoring = false;
        if (firstRun)
            AfxMessageBox(kStartFailed, MB_ICONWARNING);
        return false;
    }
    // The manager is set up anew for every run, before Prepare and Start, so a repeat picks up the
    // project's current DAQ configuration.
    m_manager.SetSupport(this);
    m_manager.SetInterface(daq);
    m_manager.SetOwner(daqProject);
    m_manager.SetConfig(daqProject->GetDAQConfig());
    m_manager.SetRpmMode(1);
    m_manager.SetMeasureTime(kRunSeconds);
    m_manager.Prepare();
    // Registered before Start, so that the notifications of the new run already come to this
    // window.
    daq->SetNotify(this, Msg::AcqStarted, Msg::AcqStopped, Msg::AcqDataReady);
    if (!m_manager.Start()) {
        m_bMonitoring = false;
        if (firstRun)
            AfxMessageBox(kStartFailed, MB_ICONWARNING);
        return false;
    }
    m_bMonitoring = true;
    // Kept apart from m_bMonitoring: when a repeat fails, monitoring ends but this flag stays set,
    // and OnStop still ends the worker of the earlier run.
    m_bStarted = true;
    return true;
}

// Runs from the Stop button, the closing of the window and the destructor, so it may run several
// times for one start. The flag is cleared first, so that a repeat already queued by OnRunFinished
// finds it false and does not start.
void CDlgRealTimeMonitor::OnStop()
{
    m_bMonitoring = false;
    m_manager.HandleStop(0, 0);
    CMultiTLXInterface* daq = Interface();
    if (!daq)
        return;
    daq->SetMonitoring(0);
    // The run's worker ends here, so nothing of it outlives the window.
    if (m_bStarted) {
        daq->AbortWorkers();
        m_bStarted = false;
    }
}

// Fetches the samples of the monitored channel and draws them now or a little later. A count of 0
// or less, or a failed read, leaves the buffer empty, and the next drawing then shows an empty
// curve instead of old data.
void CDlgRealTimeMonitor::OnDataReady()
{
    CMultiTLXInterface* daq = Interface();
    if (!daq)
        return;
    const int n = daq->GetSampleCount();
    m_samples.assign(static_cast<std::size_t>(std::max(n, 0)), 0.0f);
    if (n <= 0 || !daq->ReadChannelData(m_nChannel, m_samples.data(), n, 0))
        m_samples.clear();
    ++m_nRuns;
    // At most ten drawings a second: a run that ends sooner is drawn later.
    const qint64 now = AcqClock().NowMs();
    // A negative time means that nothing has been drawn yet. With an interval of 100 ms, a drawing
    // at 1000 and data at 1030 arm the timer for 70 ms. Data arriving before it fires replaces the
    // samples, so the postponed drawing shows the newest.
    if (m_lastDrawMs < 0 || now - m_lastDrawMs >= kRedrawMs)
        Draw();
    else if (!m_redraw->isActive())
        m_redraw->start(static_cast<int>(kRedrawMs - (now - m_lastDrawMs)));
}

void CDlgRealTimeMonitor::OnRunFinished()
{
    // The next run starts once this one has been handled, until Stop.
    QTimer::singleShot(0, this, [this] {
        // Both conditions are tested again when the queued call runs, since Stop or a new Start
        // may have come in between. With this window as its context, the call is dropped if the
        // window is destroyed first.
        if (m_bMonitoring && !m_manager.IsRunning())
            StartRun(false);
    });
}

void CDlgRealTimeMonitor::Draw()
{
    // A drawing made directly also settles a postponed one, which would otherwise repeat the same
    // samples.
    m_redraw->stop();
    m_lastDrawMs = AcqClock().NowMs();
    ++m_nDraws;
    const QVector<double> x = Indexes(m_samples.size());
    QVector<double> y(static_cast<qsizetype>(m_samples.size()));
    for (std::size_t i = 0; i < m_samples.size(); ++i)
        y[static_cast<qsizetype>(i)] = m_samples[i];
    m_chart->graph(0)->setData(x, y, true);
    m_chart->rescaleAxes();
    m_chart->replot();
}

// Hands the acquisition messages to the manager and returns its answer to the sender. The start,
// stop and transfer notices are accepted with 0 and need no action here; unknown messages go on to
// QDialog.
bool CDlgRealTimeMonitor::event(QEvent* e)
{
    if (e->type() != CMessageEvent::EventType())
        return QDialog::event(e);
    auto* m = static_cast<CMessageEvent*>(e);
    LRESULT result = 0;
    switch (m->Message()) {
    case Msg::AcqDataReady:
        result = m_manager.HandleDataReady(m->WParam(), m->LParam());
        break;
    // The message that the acceleration window sends to its parent on closing is treated here as a
    // stop of the run.
    case Msg::AcqCloseRpmMonitor:
        result = m_manager.HandleStop(m->WParam(), m->LParam());
        break;
    case Msg::AcqDataBlock:
        UpdateChannel(-1);
        result = m_manager.HandleBlock(m->WParam(), m->LParam());
        break;
    case Msg::AcqStarted:
    case Msg::AcqStopped:
    case Msg::MultiUnitTransferBegin:
    case Msg::MultiUnitTransferEnd:
        break;
    case AcqMsg::MonitorChannel:
        // The message parameters are not read: the channel stays and the title is written again.
        UpdateChannel(-1);
        break;
    default:
        return QDialog::event(e);
    }
    m->SetResult(result);
    return true;
}

void CDlgRealTimeMonitor::closeEvent(QCloseEvent* e)
{
    // The run ends as soon as the window closes, not when the deferred deletion takes place. The
    // destructor calls OnStop again, but m_bStarted is then false and the workers are not aborted
    // twice.
    OnStop();
    e->accept();
    OpenMonitor::Leave(this);
    deleteLater();
}
