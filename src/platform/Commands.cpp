/*
 * Keeps each target's command handlers, single or by id range, and its update handlers, and sends
 * a command id along a chain of targets until one takes it. Execute first asks Update for the
 * command's state and runs the command only if some target answered and left it enabled.
 * Registration goes through even when it collides with an earlier one; the collision is reported
 * and the call returns false.
 */
#include "platform/Commands.h"

#include "platform/Exceptions.h"

#include <QtGlobal>
#include <algorithm>
#include <optional>
#include <utility>

void CCmdUI::SetText(const QString& text) { m_text = text; }

namespace {
CCmdTarget::DuplicateHandlerReport& DuplicateReport()
{
    static CCmdTarget::DuplicateHandlerReport report;
    return report;
}

// Gives false in every case, so that a registration can return its result directly. Without an
// installed report it asserts, which does nothing in a build with Qt's asserts off.
bool ReportDuplicate(UINT id)
{
    if (const auto& report = DuplicateReport())
        report(id);
    else
        Q_ASSERT_X(false, "CCmdTarget", qPrintable(QStringLiteral("a second handler for command %1").arg(id)));
    return false;
}
} // namespace

CCmdTarget::DuplicateHandlerReport CCmdTarget::SetDuplicateHandlerReport(DuplicateHandlerReport report)
{
    return std::exchange(DuplicateReport(), std::move(report));
}

bool CCmdTarget::OnCommand(UINT id, Handler handler)
{
    // Asked before the store below, which would make every id look taken. Ranges count too, so a
    // single handler inside a range is reported.
    const bool second = HandlesCommand(id);
    m_commands[id] = std::move(handler);
    return second ? ReportDuplicate(id) : true;
}

bool CCmdTarget::OnCommandRange(UINT first, UINT last, RangeHandler handler)
{
    // The first id of the new range that a handler already covers.
    std::optional<UINT> taken;
    for (const auto& [id, h] : m_commands) {
        (void)h;
        if (id >= first && id <= last) {
            taken = id;
            break;
        }
    }
    for (const Range& r : m_ranges) {
        if (r.first <= last && first <= r.last) {
            // The lowest id the two ranges share: an old 10-20 and a new 15-30 give 15.
            const UINT overlap = std::max(first, r.first);
            if (!taken || overlap < *taken)
                taken = overlap;
        }
    }
    // Added last, so on shared ids an earlier range still wins in OnCmdMsg, whereas a repeated
    // single id replaces its handler.
    m_ranges.push_back({first, last, std::move(handler)});
    return taken ? ReportDuplicate(*taken) : true;
}

bool CCmdTarget::OnUpdate(UINT id, UpdateHandler handler)
{
    const bool second = m_updates.count(id) != 0;
    m_updates[id] = std::move(handler);
    return second ? ReportDuplicate(id) : true;
}

void AddCommandRule(CCmdTarget& target, UINT id, std::function<bool()> enabled, CCmdTarget::Handler run)
{
    target.OnUpdate(id, [enabled](CCmdUI& ui) { ui.Enable(enabled()); });
    // Asks the condition again at the run, because OnCmdMsg can be called without the state check
    // that Execute makes.
    target.OnCommand(id, [enabled, run = std::move(run)] {
        if (enabled())
            run();
    });
}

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
    // A command with a handler but no update handler counts as handled, and its state stays as it
    // came in.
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
        // A command that threw counts as run, so no later target gets it.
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
    // No target answered, so the command shows as disabled and m_handled is not set here.
    ui.m_enabled = false;
    return ui;
}
