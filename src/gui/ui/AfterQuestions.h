#pragma once
// Work that must not run under a question or a dialog that waits for the
// user's answer (the command that asked still runs under it), nor in the
// middle of a project file's read or write: a message that tells what a
// finished command did, the end of an instance whose client left. It runs
// once nothing waits, in the order it was handed over.
#include <functional>

class QObject;

// Whether a message box or a modal dialog waits for the user's answer.
bool QuestionOrDialogWaits();

// Runs work now when nothing waits and nothing handed over before still
// waits; else from the event loop once nothing waits any more (looked at
// again every tenth of a second while something does), after the work
// handed over before it. Work whose context has gone by then does not run,
// nor does it hold back work handed over after it.
void RunWhenNothingWaits(QObject* context, std::function<void()> work);
