#include "gui/app/DispatchWaitWindow.h"

#include "gui/ui/DlgProgress.h"
#include "platform/Resources.h"

namespace {
constexpr UINT kWaitingFor = 7168;

void SetModality(CDlgProgress* window, Qt::WindowModality modality)
{
    // A shown window takes a new modality only when it is shown again.
    window->hide();
    window->setWindowModality(modality);
    window->show();
    window->raise();
}
} // namespace

void CDispatchWaitWindow::Begin(const QString& service)
{
    // A wait inside a wait keeps the window of the first.
    if (m_depth++ > 0)
        return;
    CDlgProgress* open = GetProgressDialog();
    m_opened = open == nullptr;
    m_window = open ? open : OpenProgressDialog(m_parent ? m_parent() : nullptr);
    m_message = open ? open->GetMessage() : QString();
    m_modality = m_window->windowModality();
    m_window->SetMessage(FormatResString(kWaitingFor, {service}));
    SetModality(m_window, Qt::ApplicationModal);
}

bool CDispatchWaitWindow::IsCancelled()
{
    // The flag stays raised: an operation that had the window open before
    // the call sees the cancel too.
    return m_window && m_window->IsCancelPending();
}

void CDispatchWaitWindow::End()
{
    if (m_depth == 0 || --m_depth > 0)
        return;
    if (!m_window)
        return;
    if (m_opened) {
        if (GetProgressDialog() == m_window)
            CloseProgressDialog();
    } else {
        // The operation that had the window open goes on as it began: a
        // window that kept input from the other windows keeps it.
        m_window->SetMessage(m_message);
        if (m_window->windowModality() != m_modality)
            SetModality(m_window, m_modality);
    }
    m_window = nullptr;
}
