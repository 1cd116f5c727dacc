/*
 * Lets the user set the gain of each channel by hand, read the gains from the hardware, or have
 * them worked out by a trial recording. All three ways change the rows of m_table, which accept
 * applies; the list is a view whose items carry the index of their table row. For the trial run
 * the dialog registers as the notify window, and event() passes the incoming messages to m_manager
 * or to the progress form. OnDataReady then adjusts the table from the recorded samples and closes
 * the form.
 */
#include "gui/acquisition/DlgTlxGainSetting.h"

#include "core/acquisition/MultiTLXInterface.h"
#include "core/measurement/DaqProject.h"
#include "core/measurement/ExpProject.h"
#include "gui/acquisition/AcqWindows.h"
#include "gui/acquisition/FormProgress.h"
#include "gui/ui/DataExchange.h"
#include "gui/ui/DialogRunner.h"
#include "platform/Format.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
constexpr UINT kGainCaption = 21570;
constexpr UINT kTargetLabel = 21571;
constexpr UINT kTimeLabel = 21572;
constexpr UINT kGainLabel = 21573;
constexpr UINT kReadCaption = 21574;
constexpr UINT kAutoCaption = 21575;
constexpr UINT kGainStartFailed = 6069;
} // namespace

CDlgTlxGainSetting::CDlgTlxGainSetting(CExpProject* project, QWidget* parent)
    : QDialog(parent), m_pProject(project), m_target(new QLineEdit(this)), m_time(new QLineEdit(this)),
      m_list(new QTreeWidget(this)), m_gain(new QComboBox(this)), m_read(new QPushButton(ResString(kReadCaption), this)),
      m_auto(new QPushButton(ResString(kAutoCaption), this))
{
    setWindowTitle(ResString(kGainCaption));
    m_target->setObjectName(QStringLiteral("edit%1").arg(IDC_TARGET));
    m_time->setObjectName(QStringLiteral("edit%1").arg(IDC_TIME));
    m_list->setObjectName(QStringLiteral("list%1").arg(IDC_LIST));
    m_gain->setObjectName(QStringLiteral("combo%1").arg(IDC_GAIN));
    m_read->setObjectName(QStringLiteral("button%1").arg(IDC_READ));
    m_auto->setObjectName(QStringLiteral("button%1").arg(IDC_AUTO));
    m_read->setAutoDefault(false);
    m_auto->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->addRow(ResString(kTargetLabel), m_target);
    form->addRow(ResString(kTimeLabel), m_time);
    form->addRow(ResString(kGainLabel), m_gain);
    auto* side = new QVBoxLayout;
    side->addLayout(form);
    side->addWidget(m_read);
    side->addWidget(m_auto);
    side->addStretch();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgTlxGainSetting::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    side->addWidget(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(side);
    resize(640, 360);

    connect(m_gain, &QComboBox::activated, this, &CDlgTlxGainSetting::OnChooseGain);
    connect(m_list, &QTreeWidget::itemClicked, this, [this] { OnRowClicked(); });
    connect(m_read, &QPushButton::clicked, this, &CDlgTlxGainSetting::OnReadGains);
    connect(m_auto, &QPushButton::clicked, this, &CDlgTlxGainSetting::OnAutoAdjust);
}

// Detaches only when this dialog is still the registered notify window, so a registration made
// since by another window is kept. Workers are aborted only if a trial run was started from here.
CDlgTlxGainSetting::~CDlgTlxGainSetting()
{
    CMultiTLXInterface* daq = Interface();
    if (daq && daq->GetNotifyWindow() == this)
        daq->DetachNotifyWindow();
    // The trial run's worker ends before the window goes.
    if (daq && m_bStarted)
        daq->AbortWorkers();
    // A progress form of this dialog is its child and goes with it.
}

// Looked up on each call, so callers must test for null each time.
CMultiTLXInterface* CDlgTlxGainSetting::Interface() const
{
    return m_pInterface ? m_pInterface : CDAQ::GetMultiInterface();
}

int CDlgTlxGainSetting::DoModal()
{
    OnInitDialog();
    return RunDialog(*this) == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CDlgTlxGainSetting::OnInitDialog()
{
    // Without a project or an interface the table is not built, and FillList leaves the list
    // empty.
    if (m_pProject && Interface())
        m_table.Build(*m_pProject, *Interface());
    m_list->setHeaderLabels({QStringLiteral("Ch"), QStringLiteral("OMRA"), QStringLiteral("Subsystem"), QStringLiteral("Gain")});
    m_list->setRootIsDecorated(false);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    const int widths[] = {30, 70, 180, 70};
    for (int c = 0; c < 4; ++c)
        m_list->setColumnWidth(c, widths[c]);
    m_gain->clear();
    // The entries follow the order of kGainSteps, so a box index is also an index into that array;
    // OnChooseGain and OnRowClicked rely on it.
    for (float step : kGainSteps)
        m_gain->addItem(Sprintf(QStringLiteral("%g"), {static_cast<double>(step)}));
    m_target->setText(ddx::FloatText(m_fTargetLevel));
    m_time->setText(QString::number(m_nMeasureTime));
    FillList();
}

void CDlgTlxGainSetting::FillList()
{
    m_list->clear();
    CMultiTLXInterface* daq = Interface();
    if (!daq || !m_pProject)
        return;
    // Rows for which RowTexts fails are left out, so list positions and table indexes can differ:
    // if row 1 is skipped, the second item stands for row 2.
    for (int i = 0; i < static_cast<int>(m_table.Rows().size()); ++i) {
        QStringList texts;
        if (!m_table.RowTexts(i, daq->GetChannelManager(), *m_pProject, texts))
            continue;
        auto* item = new QTreeWidgetItem(m_list, texts);
        // The table index travels with the item; the handlers must use it and not the item's
        // position in the list.
        item->setData(0, Qt::UserRole, i);
    }
}

// Connected to activated, which fires on a user's choice but not on setCurrentIndex. Clicking a
// row can therefore move the box without writing a gain back to the selected rows.
void CDlgTlxGainSetting::OnChooseGain(int step)
{
    if (step < 0 || step >= 3)
        return;
    // The chosen step goes to every selected row, in the table and in its Gain cell.
    for (QTreeWidgetItem* item : m_list->selectedItems()) {
        GAININFO& row = m_table.Rows()[static_cast<std::size_t>(item->data(0, Qt::UserRole).toInt())];
        row.fGain = kGainSteps[step];
        item->setText(3, Sprintf(QStringLiteral("%g"), {static_cast<double>(row.fGain)}));
    }
}

void CDlgTlxGainSetting::OnRowClicked()
{
    QTreeWidgetItem* item = m_list->currentItem();
    if (!item)
        return;
    // The exact float comparison matches gains copied from kGainSteps. A gain equal to none of the
    // steps leaves the box as it was.
    const float gain = m_table.Rows()[static_cast<std::size_t>(item->data(0, Qt::UserRole).toInt())].fGain;
    for (int i = 0; i < 3; ++i)
        if (kGainSteps[i] == gain)
            m_gain->setCurrentIndex(i);
}

// Overwrites the gains of the listed rows, hand-set ones included, with the ranges the interface
// reports; rows left out of the list keep theirs.
void CDlgTlxGainSetting::OnReadGains()
{
    CMultiTLXInterface* daq = Interface();
    if (!daq)
        return;
    for (int k = 0; k < m_list->topLevelItemCount(); ++k) {
        QTreeWidgetItem* item = m_list->topLevelItem(k);
        GAININFO& row = m_table.Rows()[static_cast<std::size_t>(item->data(0, Qt::UserRole).toInt())];
        row.fGain = daq->GetChannelRange(row.nChannel);
        item->setText(3, Sprintf(QStringLiteral("%g"), {static_cast<double>(row.fGain)}));
    }
}

// Starts the trial recording and returns; the result comes later through event() and OnDataReady.
// A target outside 1 to 100 or a time outside 1 to 30 ends it before any row is marked.
void CDlgTlxGainSetting::OnAutoAdjust()
{
    // The target is a share of the full range: 1 to 100 %.
    if (!ddx::ReadFloat(m_target, m_fTargetLevel, 1.0f, 100.0f) || !ddx::ReadInt(m_time, m_nMeasureTime, 1, 30))
        return;
    m_table.MarkAllAuto();
    if (!MakeAcqSystemReady(0, 0))
        return;
    // Fetched after the readiness check, since that may have gone through the connection dialog.
    CMultiTLXInterface* daq = Interface();
    if (!daq || !m_pProject)
        return;
    CDaqProject* daqProject = m_pProject->GetDaqProject();
    m_manager.SetSupport(this);
    m_manager.SetInterface(daq);
    m_manager.SetOwner(daqProject);
    m_manager.SetConfig(daqProject ? daqProject->GetDAQConfig() : nullptr);
    m_manager.SetRpmMode(1);
    m_manager.SetMeasureTime(static_cast<float>(m_nMeasureTime));
    // Comes after the setters, so that the manager prepares with this run's interface,
    // configuration and measuring time.
    m_manager.Prepare();
    daq->SetMeasureTime(static_cast<float>(m_nMeasureTime));
    // Registered before Start, so that the run's first messages already reach event().
    daq->SetNotify(this, Msg::AcqStarted, Msg::AcqStopped, Msg::AcqDataReady);
    // The flag tells the destructor that there may be a worker to abort.
    if (m_manager.Start())
        m_bStarted = true;
    else
        AfxMessageBox(kGainStartFailed, MB_ICONWARNING);
}

// Reports success even without an interface; the table is then just not prepared.
int CDlgTlxGainSetting::OnPrepare()
{
    if (CMultiTLXInterface* daq = Interface())
        m_table.Prepare(*daq);
    return TRUE;
}

// Without an open progress form nothing is adjusted, and the gains stay as they are.
void CDlgTlxGainSetting::OnDataReady()
{
    CFormProgress* form = CFormProgress::GetInstance();
    if (!form)
        return;
    form->SetStatusText(QStringLiteral("<< Adjusting Gain... >>"));
    if (CMultiTLXInterface* daq = Interface())
        m_table.Adjust(*daq, daq->GetSampleCount(), m_fTargetLevel);
    // The list is rebuilt to show the adjusted gains, which also clears the selection.
    FillList();
    CFormProgress::DestroyInstance();
}

// Handles the posted and sent window messages of the trial run; other events, and messages not
// listed here, go to QDialog.
bool CDlgTlxGainSetting::event(QEvent* e)
{
    if (e->type() != CMessageEvent::EventType())
        return QDialog::event(e);
    auto* m = static_cast<CMessageEvent*>(e);
    const WPARAM w = m->WParam();
    const LPARAM l = m->LParam();
    LRESULT result = 0;
    switch (m->Message()) {
    case Msg::AcqStarted:
        // An existing form is brought to the front; otherwise one is made with this dialog as
        // parent, which is where its start, stop and cancel messages go.
        if (CFormProgress* form = CFormProgress::GetInstance()) {
            form->showNormal();
            form->raise();
        } else if ((form = CFormProgress::Create(this))) {
            form->SetInterface(Interface());
            form->show();
            form->StopButton()->hide();
        }
        break;
    case Msg::AcqStopped:
        break;
    // The manager's stop handling hangs on this message, while AcqStopped above is merely taken
    // with result 0.
    case Msg::AcqCloseRpmMonitor:
        result = m_manager.HandleStop(w, l);
        break;
    case Msg::AcqDataReady:
        result = m_manager.HandleDataReady(w, l);
        break;
    case Msg::AcqRecordStart:
        result = m_manager.HandleRecordStart(w, l);
        break;
    case Msg::AcqRecordStop:
        result = m_manager.HandleRecordStop(w, l);
        break;
    case AcqMsg::FormStart:
        result = m_manager.HandleTrigger();
        break;
    case AcqMsg::FormStop:
        result = m_manager.HandleRecordFinish();
        break;
    case AcqMsg::FormCancel:
        result = m_manager.HandleAbort();
        break;
    case AcqMsg::FormTransferWait:
    case AcqMsg::FormTransferBegin:
    case AcqMsg::FormTransferEnd:
    case AcqMsg::FormDestroy:
        // Transfer messages are passed on to the form and its answer is returned; with no form
        // open the result stays 0.
        if (CFormProgress* form = CFormProgress::GetInstance())
            result = SendMessage(form, m->Message(), w, l);
        break;
    default:
        return QDialog::event(e);
    }
    // Stored in the event so that the sender can read the handler's answer.
    m->SetResult(result);
    return true;
}

// The table is applied before the dialog closes. Cancel is connected to reject and so skips this
// step.
void CDlgTlxGainSetting::accept()
{
    if (CMultiTLXInterface* daq = Interface(); daq && m_pProject)
        m_table.Apply(*daq, *m_pProject);
    QDialog::accept();
}

// The dialog lives on the stack, so its destructor detaches it and ends any trial run before this
// returns.
BOOL RunTlxGainSetting(CExpProject* project, QWidget* parent)
{
    CDlgTlxGainSetting dialog(project, parent);
    return dialog.DoModal() == IDOK ? TRUE : FALSE;
}
