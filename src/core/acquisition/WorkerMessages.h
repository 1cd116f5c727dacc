#pragma once
// A message sent from a worker thread to a window on its own thread, which
// the worker waits for until the window has handled it. The wait ends early
// when cancelled() turns true (an abort): a message not yet delivered is
// then dropped, and one being handled is left to finish on its own, so an
// abort from the window's thread, even from inside the handler, never
// deadlocks.
#include "platform/Types.h"

#include <functional>

class QObject;

// True when the message was handled; false without a window, when the
// window went away before handling it, or when cancelled first.
bool SendMessageFromWorker(QObject* window, UINT message, WPARAM wParam, LPARAM lParam,
                           const std::function<bool()>& cancelled);
