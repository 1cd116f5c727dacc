#pragma once
// Command routing: a command id is offered to a chain of targets in order
// (the open project document first, then frame, view, document and
// application); the first target that has a handler runs it. The same
// chain answers the enable and check state of menu items and buttons.
#include "platform/Types.h"

#include <QString>
#include <functional>
#include <map>
#include <utility>
#include <vector>

// The state a target gives a command's menu item or button.
class CCmdUI {
public:
    explicit CCmdUI(UINT id) : m_nID(id) {}
    void Enable(bool on = true) { m_enabled = on; m_enableChanged = true; }
    void SetCheck(int check = 1) { m_check = check; }
    void SetText(const QString& text);

    UINT m_nID;
    bool m_enabled = true;
    bool m_enableChanged = false;
    int m_check = 0;
    QString m_text;
    bool m_handled = false;
};

class CCmdTarget {
public:
    using Handler = std::function<void()>;
    using RangeHandler = std::function<void(UINT)>;
    using UpdateHandler = std::function<void(CCmdUI&)>;

    virtual ~CCmdTarget() = default;

    // One command id has one handler on a target. Registering a second one
    // (a single id, or a range that covers an id already handled) is a
    // wiring fault: it is reported (see SetDuplicateHandlerReport) and false
    // is returned. Routing stays as it was: a later single handler replaces
    // the earlier one, a single id goes before a range, and an earlier range
    // before a later one.
    bool OnCommand(UINT id, Handler handler);
    bool OnCommandRange(UINT first, UINT last, RangeHandler handler);
    // Likewise one update handler per id.
    bool OnUpdate(UINT id, UpdateHandler handler);

    // Called with the id when a target is given a second handler for it.
    // Without one, a debug build stops on an assertion and a release build
    // goes on. Gives the report installed before; null removes it.
    using DuplicateHandlerReport = std::function<void(UINT id)>;
    static DuplicateHandlerReport SetDuplicateHandlerReport(DuplicateHandlerReport report);

    // Runs the command when this target handles it.
    virtual bool OnCmdMsg(UINT id);
    // Fills the state when this target has an update handler, or marks the
    // command enabled when it has a command handler.
    virtual bool OnUpdateCmdUI(CCmdUI& ui);
    bool HandlesCommand(UINT id) const;
    // The table: the ids of single commands in ascending order, and the
    // (first, last) of each range in the order they were added.
    std::vector<UINT> CommandIds() const;
    std::vector<std::pair<UINT, UINT>> CommandRanges() const;

private:
    struct Range {
        UINT first, last;
        RangeHandler handler;
    };
    std::map<UINT, Handler> m_commands;
    std::vector<Range> m_ranges;
    std::map<UINT, UpdateHandler> m_updates;
};

// Registers a command on the target with the rule that enables it: the
// update handler shows the rule, and the command handler asks the rule
// again and runs only when it holds, since a command also arrives as a
// message that no menu state has checked.
void AddCommandRule(CCmdTarget& target, UINT id, std::function<bool()> enabled, CCmdTarget::Handler run);

class CCommandRouter {
public:
    // The chain, in the order commands are offered (null entries skipped).
    void SetChain(std::vector<CCmdTarget*> chain) { m_chain = std::move(chain); }
    const std::vector<CCmdTarget*>& Chain() const { return m_chain; }
    // True when a target ran the command.
    bool Execute(UINT id) const;
    // The state of a command; a command no target handles is disabled.
    CCmdUI Update(UINT id) const;

private:
    std::vector<CCmdTarget*> m_chain;
};
