#pragma once
// A toolbar whose buttons take their enabled and checked states from the
// command chain on every idle update, while it is visible. A button
// without a handler in the chain is disabled.
#include "platform/Commands.h"

#include <QToolBar>
#include <functional>

class CToolBarEx : public QToolBar {
    Q_OBJECT
public:
    using UpdateSource = std::function<CCmdUI(UINT)>;

    explicit CToolBarEx(QWidget* parent = nullptr);

    // The command id a button runs (0: none).
    static void SetCommandId(QAction* action, UINT id);
    static UINT CommandId(const QAction* action);
    // Where the states come from (the application's command chain).
    void SetUpdateSource(UpdateSource source) { m_source = std::move(source); }
    // The idle update: every button with a command id takes its state.
    void OnUpdateCmdUI();

private:
    UpdateSource m_source;
};
