/*
 * Carries the status window of an acquisition from waiting for the units to the end of the data
 * transfer. A 10 ms timer polls the interface until all units have waited, and then Start becomes
 * usable. Start and Stop change the texts and send a message to the parent. The parent's transfer
 * messages arrive in event(), which stops the time display and updates the status that paintEvent
 * draws. Cancelling and the parent's destroy message both end in Dispose.
 */
#include "gui/acquisition/FormProgress.h"

#include "core/acquisition/AcqClock.h"
#include "core/acquisition/MultiTLXInterface.h"
#include "gui/acquisition/AcqWindows.h"
#include "gui/ui/KeyedWindows.h"
#include "platform/Format.h"
#include "platform/Messages.h"
#include "platform/Resources.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr UINT kStartCaption = 21500;
constexpr UINT kProgressStopCaption = 21501;
constexpr UINT kFormCaption = 21502;

using OpenForm = CSingleWindow<CFormProgress>;

const QString kWait = QStringLiteral("<< Wait ... >>");
} // namespace

QString SamplingTimeText(double seconds)
{
    return Sprintf(QStringLiteral("Sampling Time: %3.1f sec"), {seconds});
}

CFormProgress* CFormProgress::Create(QWidget* parent)
{
    return OpenForm::Create([parent] { return new CFormProgress(parent); });
}

CFormProgress* CFormProgress::GetInstance() { return OpenForm::Get(); }

int CFormProgress::DestroyInstance() { return OpenForm::Destroy() ? 1 : 0; }

CFormProgress::CFormProgress(QWidget* parent)
    : QDialog(parent), m_pParent(parent), m_start(new QPushButton(ResString(kStartCaption), this)),
      m_stop(new QPushButton(ResString(kProgressStopCaption), this)), m_samplingTimer(new QTimer(this)),
      m_waitTimer(new QTimer(this))
{
    setWindowTitle(ResString(kFormCaption));
    setModal(false);
    m_start->setObjectName(QStringLiteral("button%1").arg(IDC_START));
    m_stop->setObjectName(QStringLiteral("button%1").arg(IDC_STOP));
    // QDialog makes its push buttons auto-default, and Enter would then press one of them.
    m_start->setAutoDefault(false);
    m_stop->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_start);
    buttons->addWidget(m_stop);
    auto* layout = new QVBoxLayout(this);
    layout->addSpacing(130);
    layout->addLayout(buttons);
    resize(460, 190);

    connect(m_start, &QPushButton::clicked, this, &CFormProgress::OnStart);
    connect(m_stop, &QPushButton::clicked, this, &CFormProgress::OnStop);
    m_samplingTimer->setInterval(100);
    m_waitTimer->setInterval(10);
    connect(m_samplingTimer, &QTimer::timeout, this, &CFormProgress::OnSamplingTimer);
    connect(m_waitTimer, &QTimer::timeout, this, &CFormProgress::OnWaitTimer);

    // Opening: waiting for the units.
    m_status = kWait;
    m_time = SamplingTimeText(0.0);
    m_start->setEnabled(true);
    m_stop->setEnabled(false);
    m_waitTimer->start();
}

// Covers a form deleted without Dispose, for instance along with its parent widget, so that the
// single-window holder forgets it in that case too.
CFormProgress::~CFormProgress() { OpenForm::Leave(this); }

CMultiTLXInterface* CFormProgress::Interface() const
{
    return m_pInterface ? m_pInterface : CDAQ::GetMultiInterface();
}

bool CFormProgress::IsTimerRunning(int id) const
{
    // The wait timer is looked at only when id is not the sampling one; an unknown id gives false.
    return id == kSamplingTimer ? m_samplingTimer->isActive() : id == kWaitTimer && m_waitTimer->isActive();
}

void CFormProgress::SetStatusText(const QString& text)
{
    m_status = text;
    // repaint() draws at once, so the new text is on screen before the caller goes on, for
    // instance to message the parent.
    repaint();
}

void CFormProgress::OnWaitTimer()
{
    CMultiTLXInterface* daq = Interface();
    // A missing interface counts as units not ready: Start stays disabled and the polling goes on.
    if (daq && daq->HaveAllUnitsWaited()) {
        m_waitTimer->stop();
        m_start->setEnabled(true);
        SetStatusText(QStringLiteral("<< Start >>"));
    } else {
        m_start->setEnabled(false);
    }
}

void CFormProgress::OnSamplingTimer()
{
    // The time is measured from m_startMs and not counted in ticks, so late ticks add no error:
    // 12340 ms after the start gives 12.34 and shows as 12.3 sec.
    m_time = SamplingTimeText(static_cast<double>(AcqClock().NowMs() - m_startMs) * 0.001);
    repaint();
}

void CFormProgress::OnStart()
{
    m_start->setEnabled(false);
    m_stop->setEnabled(true);
    SetStatusText(QStringLiteral("<< Sampling ... >>"));
    // Set before the timer starts, because each tick subtracts it.
    m_startMs = AcqClock().NowMs();
    m_samplingTimer->start();
    SendMessage(m_pParent, AcqMsg::FormStart);
}

void CFormProgress::OnStop()
{
    // The sampling timer runs on here; FormTransferWait or FormTransferBegin stops it.
    m_start->setEnabled(false);
    m_stop->setEnabled(false);
    SetStatusText(kWait);
    SendMessage(m_pParent, AcqMsg::FormStop);
}

void CFormProgress::reject()
{
    hide();
    SendMessage(m_pParent, AcqMsg::FormCancel);
    Dispose();
}

void CFormProgress::Dispose()
{
    hide();
    m_samplingTimer->stop();
    m_waitTimer->stop();
    // Deletion waits for the event loop because Dispose can run inside the form's own event().
    // Leaving the holder now frees the place for a new form meanwhile.
    OpenForm::Leave(this);
    deleteLater();
}

bool CFormProgress::event(QEvent* e)
{
    if (e->type() != CMessageEvent::EventType())
        return QDialog::event(e);
    auto* m = static_cast<CMessageEvent*>(e);
    switch (m->Message()) {
    case AcqMsg::FormTransferWait:
        m_samplingTimer->stop();
        m_start->setEnabled(false);
        m_stop->setEnabled(false);
        SetStatusText(QStringLiteral("<< Data transfer ... >>"));
        break;
    case AcqMsg::FormTransferBegin:
        m_samplingTimer->stop();
        SetStatusText(QStringLiteral("<< Data transfer ... >>"));
        break;
    case AcqMsg::FormTransferEnd:
        SetStatusText(QStringLiteral("<< Data Transfer ... done >>"));
        break;
    case AcqMsg::FormDestroy:
        Dispose();
        break;
    default:
        return QDialog::event(e);
    }
    m->SetResult(0);
    return true;
}

void CFormProgress::closeEvent(QCloseEvent* e)
{
    // The close box only stops the timers; the form stays.
    m_samplingTimer->stop();
    m_waitTimer->stop();
    e->ignore();
}

void CFormProgress::paintEvent(QPaintEvent* e)
{
    QDialog::paintEvent(e);
    QPainter p(this);
    QFont font(QStringLiteral("Arial Black"));
    font.setPointSize(23);
    p.setFont(font);
    p.setBackgroundMode(Qt::TransparentMode);
    // drawText takes the baseline, so adding the ascent makes 10, 50 and 90 the tops of the three
    // lines.
    const int ascent = p.fontMetrics().ascent();
    p.drawText(30, 10 + ascent, m_status);
    p.drawText(30, 50 + ascent, m_time);
    p.drawText(30, 90 + ascent, m_third);
}
