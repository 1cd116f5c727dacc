/*
 * Keeps each button's command id as a dynamic property of its action, and on the idle update hands
 * that id to the update source and copies the answer onto the action.
 */
#include "gui/ui/ToolBarEx.h"

#include <QAction>

namespace {
const char* const kCommandId = "commandId";
} // namespace

CToolBarEx::CToolBarEx(QWidget* parent) : QToolBar(parent) {}

void CToolBarEx::SetCommandId(QAction* action, UINT id)
{
    if (action)
        action->setProperty(kCommandId, id);
}

UINT CToolBarEx::CommandId(const QAction* action)
{
    return action ? action->property(kCommandId).toUInt() : 0;
}

void CToolBarEx::OnUpdateCmdUI()
{
    if (!m_source || !isVisible())
        return;
    for (QAction* action : actions()) {
        const UINT id = CommandId(action);
        if (id == 0)
            continue;
        const CCmdUI ui = m_source(id);
        action->setEnabled(ui.m_enabled);
        // Once checkable, an action stays so: a later m_check of 0 unchecks it without turning it
        // back into a plain button.
        action->setCheckable(ui.m_check != 0 || action->isCheckable());
        action->setChecked(ui.m_check != 0);
    }
}
