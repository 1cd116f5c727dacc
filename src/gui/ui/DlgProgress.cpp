#include "gui/ui/DlgProgress.h"

#include "gui/ui/KeyedWindows.h"
#include "platform/EventHold.h"
#include "platform/UiSink.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
using OpenProgress = CSingleWindow<CDlgProgress>;

void Step(QProgressBar* bar)
{
    bar->setValue(std::min(bar->maximum(), bar->value() + 1));
}
} // namespace

CDlgProgress::CDlgProgress(QWidget* parent)
    : QDialog(parent), m_sub(new QProgressBar(this)), m_main(new QProgressBar(this)), m_message(new QLabel(this))
{
    setModal(false);
    m_main->setObjectName(QStringLiteral("mainProgress"));
    m_sub->setObjectName(QStringLiteral("subProgress"));
    m_message->setObjectName(QStringLiteral("message"));
    for (QProgressBar* bar : {m_main, m_sub}) {
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    m_cancelButton = buttons->button(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgProgress::OnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_message);
    layout->addWidget(m_main);
    layout->addWidget(m_sub);
    layout->addWidget(buttons);
    resize(360, sizeHint().height());
}

void CDlgProgress::SetTitle(const QString& text) { setWindowTitle(text); }

void CDlgProgress::SetMessage(const QString& text)
{
    m_message->setText(text);
    m_message->repaint();
}

QString CDlgProgress::GetMessage() const { return m_message->text(); }

void CDlgProgress::SetRange(int upper, int lower)
{
    m_main->setRange(lower, upper);
    m_main->setValue(lower);
}

void CDlgProgress::SetPos(int position) { m_main->setValue(position); }

void CDlgProgress::StepIt() { Step(m_main); }

void CDlgProgress::SetSubRange(int upper, int lower)
{
    m_sub->setRange(lower, upper);
    m_sub->setValue(lower);
}

void CDlgProgress::SetSubPos(int position) { m_sub->setValue(position); }

void CDlgProgress::SubStepIt() { Step(m_sub); }

BOOL CDlgProgress::PumpMessages()
{
    QCoreApplication::processEvents();
    const BOOL cancel = m_cancel;
    m_cancel = FALSE;
    return cancel;
}

void CDlgProgress::OnCancel() { m_cancel = TRUE; }

void CDlgProgress::reject()
{
    // Escape and the close button cancel only what the Cancel button can.
    if (m_cancelButton->isEnabled())
        OnCancel();
}

CDlgProgress* OpenProgressDialog(QWidget* parent)
{
    if (CDlgProgress* open = OpenProgress::Get()) {
        open->showNormal();
        open->raise();
        return open;
    }
    CDlgProgress* dialog = OpenProgress::Create([parent] { return new CDlgProgress(parent); });
    dialog->show();
    return dialog;
}

CDlgProgress* GetProgressDialog() { return OpenProgress::Get(); }

void CloseProgressDialog() { OpenProgress::Destroy(); }

// ---------------------------------------------------------------- progress sink

CProgressWindowSink::~CProgressWindowSink()
{
    if (m_depth > 0)
        CloseProgressDialog();
}

CDlgProgress* CProgressWindowSink::Window() const { return m_depth > 0 ? GetProgressDialog() : nullptr; }

void CProgressWindowSink::Pump() const
{
    CDlgProgress* dlg = Window();
    if (!dlg)
        return;
    // The read or write of a project cannot stop halfway: its Cancel is
    // off, and the events that wait for its end stay away (EventHold.h).
    dlg->CancelButton()->setEnabled(!IsEventHeld());
    if (dlg->PumpMessages())
        m_cancelled = true;
}

void CProgressWindowSink::SetRange(int lower, int upper, int step)
{
    m_lower = lower;
    m_upper = upper;
    m_step = std::max(1, step);
    if (CDlgProgress* dlg = Window())
        dlg->SetRange(upper, lower);
}

void CProgressWindowSink::Show()
{
    if (m_depth++ > 0)
        return;
    m_cancelled = false;
    m_reported = false;
    CDlgProgress* dlg = OpenProgressDialog(m_parent);
    if (!dlg->isModal()) {
        dlg->hide();
        dlg->setWindowModality(Qt::ApplicationModal);
        dlg->show();
    }
    dlg->SetRange(m_upper, m_lower);
    dlg->SetMessage(m_text);
    Pump();
}

void CProgressWindowSink::Hide()
{
    if (m_depth == 0 || --m_depth > 0)
        return;
    CloseProgressDialog();
    if (m_reported) {
        m_reported = false;
        AfxMessageBox(OperationCancelled, MB_OK | MB_ICONINFORMATION);
    }
}

void CProgressWindowSink::HideAll()
{
    if (m_depth > 0)
        CloseProgressDialog();
    m_depth = 0;
    m_reported = false;
}

void CProgressWindowSink::Step()
{
    if (CDlgProgress* dlg = Window()) {
        QProgressBar* bar = dlg->MainBar();
        dlg->SetPos(std::min(bar->maximum(), bar->value() + m_step));
    }
    Pump();
}

void CProgressWindowSink::SetText(const QString& text)
{
    m_text = text;
    if (CDlgProgress* dlg = Window())
        dlg->SetMessage(text);
    Pump();
}

bool CProgressWindowSink::IsCancelled() const
{
    Pump();
    if (m_cancelled)
        m_reported = true;
    return m_cancelled;
}
