/*
 * Manages modeless wizard dialogs through a registry that maps an id to an open wizard, and keeps
 * their step buttons in line with the current step. Registration is a separate call from
 * construction, while destruction removes the wizard's own entry. UpdateDialogControls sends a
 * command update for each step button; handlers answer through OnUpdateStep or OnUpdateStepRange,
 * which set the enabled state and colour the button. The first show places the wizard beside its
 * anchor, so the anchor and placement should be set before then.
 */
#include "gui/ui/ZuDlgWizard.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <map>

namespace {
std::map<WORD, CZuDlgWizard*>& Registry()
{
    static std::map<WORD, CZuDlgWizard*> wizards;
    return wizards;
}
} // namespace

CZuDlgWizard::CZuDlgWizard(UINT templateId, QWidget* parent) : QDialog(parent), m_templateId(templateId)
{
    setModal(false);
    // Closing deletes the object, so a wizard must be created with new and not be used after it
    // has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    // The buttons start hidden and without a position; showing and arranging them is left to the
    // code that uses them.
    for (auto& button : m_stepButtons) {
        button = new CColorButton(this);
        button->hide();
    }
}

CZuDlgWizard::~CZuDlgWizard()
{
    // The entry is looked up by the template id, so a wizard should be registered under that id.
    // It is erased only if it still points to this object, because another wizard may have taken
    // the id since.
    auto& r = Registry();
    auto it = r.find(static_cast<WORD>(m_templateId));
    if (it != r.end() && it->second == this)
        r.erase(it);
}

void CZuDlgWizard::RegisterWizard(WORD id, CZuDlgWizard* wizard) { Registry()[id] = wizard; }

void CZuDlgWizard::UnregisterWizard(WORD id) { Registry().erase(id); }

CZuDlgWizard* CZuDlgWizard::FindWizard(WORD id)
{
    auto it = Registry().find(id);
    return it == Registry().end() ? nullptr : it->second;
}

BOOL CZuDlgWizard::DeleteWizard(WORD id)
{
    auto it = Registry().find(id);
    if (it == Registry().end())
        return FALSE;
    CZuDlgWizard* wizard = it->second;
    // The entry goes before the object does, so the destructor finds nothing of its own left to
    // erase.
    Registry().erase(it);
    delete wizard;
    return TRUE;
}

void CZuDlgWizard::DeleteAllWizards()
{
    // The ids are copied first because DeleteWizard erases from the map, which would invalidate
    // the iterator of a loop running over it.
    std::vector<WORD> ids;
    for (const auto& [id, wizard] : Registry())
        ids.push_back(id);
    for (WORD id : ids)
        DeleteWizard(id);
}

void CZuDlgWizard::DeleteOtherWizards(WORD keep)
{
    std::vector<WORD> ids;
    for (const auto& [id, wizard] : Registry())
        if (id != keep)
            ids.push_back(id);
    for (WORD id : ids)
        DeleteWizard(id);
}

void CZuDlgWizard::UpdateAllWizards()
{
    // The list is taken before any handler runs, so a wizard registered during the update waits
    // for the next one.
    std::vector<CZuDlgWizard*> wizards;
    for (const auto& [id, wizard] : Registry())
        wizards.push_back(wizard);
    for (CZuDlgWizard* w : wizards) {
        w->UpdateWizard();
        w->UpdateDialogControls();
    }
}

void CZuDlgWizard::SetAnchorWindow(QWidget* window, int corner)
{
    m_anchor = window;
    m_anchorCorner = corner;
}

void CZuDlgWizard::SetPlacement(int mode) { m_placement = mode; }

void CZuDlgWizard::PlaceBesideAnchor()
{
    if (!m_anchor || !parentWidget())
        return;
    // A top-level anchor is measured with its frame; a child's geometry is relative to its parent,
    // so its rectangle is mapped to the screen.
    const QRect anchor = m_anchor->isWindow() ? m_anchor->frameGeometry()
                                              : QRect(m_anchor->mapToGlobal(QPoint(0, 0)), m_anchor->size());
    move(WizardTopLeft(anchor, m_anchorCorner, m_placement, frameGeometry().size()));
    update();
}

void CZuDlgWizard::Colour(CColorButton* button, StepState state)
{
    button->SetColor(MakeColorRef(0, 0, 0), StepColor(state));
}

void CZuDlgWizard::OnUpdateStepRange(int first, int last, CCmdUI& ui)
{
    const StepState state = StepRangeState(GetCurrentStep(), first, last);
    ui.Enable(state != StepState::Later);
    // The command may belong to something other than a step button, such as a menu entry; then
    // only the enabled state is set.
    if (CColorButton* button = StepButtonOf(ui.m_nID))
        Colour(button, state);
}

void CZuDlgWizard::OnUpdateStep(int step, CCmdUI& ui) { OnUpdateStepRange(step, step, ui); }

void CZuDlgWizard::SetStepButtonState(int current, int first, int last, CColorButton* button)
{
    if (!button)
        return;
    const StepState state = StepRangeState(current, first, last);
    button->setEnabled(state != StepState::Later);
    Colour(button, state);
}

void CZuDlgWizard::UpdateDialogControls()
{
    for (int i = 0; i < StepButtonCount; ++i) {
        CCmdUI ui(m_firstStepId + static_cast<UINT>(i));
        // A button whose command no handler answers keeps its present state.
        if (OnUpdateCmdUI(ui))
            m_stepButtons[static_cast<std::size_t>(i)]->setEnabled(ui.m_enabled);
    }
}

CColorButton* CZuDlgWizard::StepButton(int index) const
{
    return index >= 0 && index < StepButtonCount ? m_stepButtons[static_cast<std::size_t>(index)] : nullptr;
}

CColorButton* CZuDlgWizard::StepButtonOf(UINT commandId) const
{
    // The ids are unsigned, so a smaller one would wrap round in the subtraction. With a first id
    // of 500, 503 gives index 3, and 509 gives index 9, which StepButton answers with null.
    if (commandId < m_firstStepId)
        return nullptr;
    return StepButton(static_cast<int>(commandId - m_firstStepId));
}

void CZuDlgWizard::SetBackgroundBrush(const QBrush& brush)
{
    m_background = brush;
    update();
}

void CZuDlgWizard::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Later shows leave the wizard where the user moved it.
    if (m_placed)
        return;
    m_placed = true;
    PlaceBesideAnchor();
    UpdateDialogControls();
}

void CZuDlgWizard::keyPressEvent(QKeyEvent* event)
{
    // Accepted here so that QDialog does not see Escape and call reject(), which would close and
    // delete the wizard.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Going through close() makes a rejected wizard take the same path as its close button, deletion
// included.
void CZuDlgWizard::reject() { close(); }

// QDialog's own handler calls reject(), which here means close() again, so the event is accepted
// directly.
void CZuDlgWizard::closeEvent(QCloseEvent* event) { event->accept(); }

void CZuDlgWizard::paintEvent(QPaintEvent* event)
{
    if (m_background.style() != Qt::NoBrush) {
        QPainter p(this);
        p.fillRect(rect(), m_background);
    }
    QDialog::paintEvent(event);
}
