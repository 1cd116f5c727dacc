#include "platform/Commands.h"

#include "platform/Exceptions.h"

void CCmdUI::SetText(const QString& text) { m_text = text; }

bool CCmdTarget::HandlesCommand(UINT id) const
{
    if (m_commands.count(id))
        return true;
    for (const Range& r : m_ranges)
        if (id >= r.first && id <= r.last)
            return true;
    return false;
}

std::vector<UINT> CCmdTarget::CommandIds() const
{
    std::vector<UINT> ids;
    ids.reserve(m_commands.size());
    for (const auto& [id, handler] : m_commands) {
        (void)handler;
        ids.push_back(id);
    }
    return ids;
}

std::vector<std::pair<UINT, UINT>> CCmdTarget::CommandRanges() const
{
    std::vector<std::pair<UINT, UINT>> ranges;
    for (const Range& r : m_ranges)
        ranges.emplace_back(r.first, r.last);
    return ranges;
}

bool CCmdTarget::OnCmdMsg(UINT id)
{
    auto it = m_commands.find(id);
    if (it != m_commands.end()) {
        it->second();
        return true;
    }
    for (const Range& r : m_ranges) {
        if (id >= r.first && id <= r.last) {
            r.handler(id);
            return true;
        }
    }
    return false;
}

bool CCmdTarget::OnUpdateCmdUI(CCmdUI& ui)
{
    auto it = m_updates.find(ui.m_nID);
    if (it != m_updates.end()) {
        it->second(ui);
        ui.m_handled = true;
        return true;
    }
    if (HandlesCommand(ui.m_nID)) {
        ui.m_handled = true;
        return true;
    }
    return false;
}

bool CCommandRouter::Execute(UINT id) const
{
    // A command whose state says disabled is not run.
    CCmdUI state = Update(id);
    if (!state.m_handled || !state.m_enabled)
        return false;
    // No exception leaves a command: it is reported and the program goes
    // on with what the command left.
    try {
        for (CCmdTarget* t : m_chain)
            if (t && t->OnCmdMsg(id))
                return true;
    } catch (...) {
        ReportEscapedException();
        return true;
    }
    return false;
}

CCmdUI CCommandRouter::Update(UINT id) const
{
    CCmdUI ui(id);
    for (CCmdTarget* t : m_chain)
        if (t && t->OnUpdateCmdUI(ui))
            return ui;
    ui.m_enabled = false;
    return ui;
}
