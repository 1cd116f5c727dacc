#pragma once
// Work that nothing may enter while it runs: the read or the write of a
// project file, whose steps still run the waiting events so that the
// progress window paints. While a CEventHold lives on the program's main
// thread, what could reach the document waits for its end instead of
// running in the middle of it:
// - a posted message is kept and delivered, in the order it came, once
//   the last hold has ended (a sent message is delivered as always);
// - a timer's event is passed over (the timer fires again afterwards);
// - work handed to RunAfterEventHold (an automation call) runs then.
// Painting, layout and the windows' own input go on. A wait that needs a
// timer (a local event loop) does not belong inside a hold.
#include <functional>

class CEventHold {
public:
    // Holds on the main thread; on any other thread it does nothing.
    CEventHold();
    ~CEventHold();
    CEventHold(const CEventHold&) = delete;
    CEventHold& operator=(const CEventHold&) = delete;

private:
    bool m_held;
};

// Whether a hold is on; false on any thread but the main thread.
bool IsEventHeld();
// Runs work from the event loop of the main thread once no hold is on,
// after the work and messages that waited before it. On another thread,
// or without an application, the work runs at once.
void RunAfterEventHold(std::function<void()> work);
