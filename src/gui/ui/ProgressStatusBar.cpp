/*
 * Overlays a progress bar and a label on the status bar's first pane and keeps ordinary messages
 * out while they show. Showing, a new text and a resize all go through LayOut, with m_shown
 * deciding whether there is anything to place.
 */
#include "gui/ui/ProgressStatusBar.h"

#include "gui/ui/ControlRules.h"

#include <QLabel>
#include <QProgressBar>
#include <QStyle>

CProgressStatusBar::CProgressStatusBar(QWidget* parent)
    : QStatusBar(parent), m_progress(new QProgressBar(this)), m_text(new QLabel(this))
{
    m_progress->setTextVisible(false);
    m_progress->hide();
    m_text->setFont(font());
    m_text->hide();
    // While the progress shows, the pane's own message stays empty.
    connect(this, &QStatusBar::messageChanged, this, [this](const QString& message) {
        // clearMessage() emits this signal again with an empty text; the emptiness test ends that
        // recursion.
        if (m_shown && !message.isEmpty())
            clearMessage();
    });
}

QRect CProgressStatusBar::FirstPaneRect() const
{
    QRect pane = contentsRect();
    if (isSizeGripEnabled())
        pane.setWidth(std::max(0, pane.width() - style()->pixelMetric(QStyle::PM_SizeGripSize, nullptr, this)));
    return pane;
}

void CProgressStatusBar::LayOut()
{
    const ProgressPaneLayout layout = LayOutProgressPane(FirstPaneRect(), m_progressWidth);
    m_progress->setGeometry(layout.progress);
    m_text->setGeometry(layout.text);
    clearMessage();
    // Paints at once, without waiting for the event loop, which a long operation may not be
    // running.
    repaint();
}

void CProgressStatusBar::ShowProgress(bool show)
{
    // Set before LayOut, and the controls are placed before they become visible.
    m_shown = show;
    if (show)
        LayOut();
    m_progress->setVisible(show);
    m_text->setVisible(show);
    update();
}

void CProgressStatusBar::SetProgressText(const QString& text)
{
    // While hidden, the text is only stored; the next ShowProgress(true) lays it out.
    m_text->setText(text);
    if (m_shown)
        LayOut();
}

QString CProgressStatusBar::GetProgressText() const { return m_text->text(); }

void CProgressStatusBar::resizeEvent(QResizeEvent* event)
{
    QStatusBar::resizeEvent(event);
    if (m_shown)
        LayOut();
}
