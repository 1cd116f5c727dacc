#pragma once
// How a core operation ended, for the caller to report: done, or not done
// with the string id (and the format arguments) of the message that tells
// the user why. A failure without an id needs no message: the user
// cancelled, or the flow has told him already. The core gives the status
// back; the command or dialog that called it shows it (ShowStatus).
#include "platform/Format.h"
#include "platform/Types.h"
#include "platform/UiSink.h"

#include <QString>
#include <initializer_list>
#include <vector>

class CoreStatus {
public:
    // Done.
    CoreStatus() = default;
    // Not done, with the message of that string id formatted with the
    // arguments; without an id (0) there is nothing to tell.
    static CoreStatus Failed(UINT id = 0, std::initializer_list<FmtArg> args = {});

    bool ok() const { return m_ok; }
    // The string id of the message; 0 when there is nothing to tell.
    UINT id() const { return m_id; }
    const std::vector<FmtArg>& args() const { return m_args; }
    // The message text; empty when there is nothing to tell.
    QString Text() const;

private:
    bool m_ok = true;
    UINT m_id = 0;
    std::vector<FmtArg> m_args;
};

// Shows the message of a status in a message box of that type through the
// UI sink and gives the answer; IDOK without showing anything when the
// status has no message.
int ShowStatus(const CoreStatus& status, UINT type = MB_OK);
