#pragma once
// How a core operation ended, for the caller to report: done, or not done
// with the string id (and the format arguments) of the message that tells
// the user why. A failure without an id needs no message: the user
// cancelled, or the flow has told him already. The core gives the status
// back; the command or dialog that called it shows it (ShowStatus).
//
// A status may carry more than one message: a box type of its own (an
// icon, say) where its message is not shown as the caller's other
// messages are, and follow-on messages told after it, in order, each with
// its own box type (a file given up after the dataset that could not be
// read, then the import that failed). A flow that ends well may still have
// something to tell (Done with an id: the import has finished).
//
// A status is never dropped unread ([[nodiscard]]), nor kept in a variable
// never read (gnu::warn_unused), nor asked ok() with the answer dropped: a
// caller that means to ignore one says why in a comment beside a cast to
// void.
#include "platform/Exceptions.h"
#include "platform/Format.h"
#include "platform/Types.h"
#include "platform/UiSink.h"

#include <QString>
#include <initializer_list>
#include <optional>
#include <vector>

class [[nodiscard, gnu::warn_unused]] CoreStatus {
public:
    // Done.
    CoreStatus() = default;
    // Not done, with the message of that string id formatted with the
    // arguments; without an id (0) there is nothing to tell.
    static CoreStatus Failed(UINT id = 0, std::initializer_list<FmtArg> args = {});
    // Done, with the message of that string id to tell.
    static CoreStatus Done(UINT id, std::initializer_list<FmtArg> args = {});

    // The same status with its message shown in a box of this type
    // (MB_OK | MB_ICONEXCLAMATION, ...) whatever type ShowStatus is given.
    CoreStatus WithBoxType(UINT type) const;
    // This status followed by next: next's messages are told after this
    // one's (and after those that follow it already); the result failed
    // when either failed. Done with nothing to tell, this status gives
    // next itself, so that messages are gathered from a done status.
    CoreStatus Then(const CoreStatus& next) const&;
    // The same from a status given up (told = std::move(told).Then(next)):
    // its messages are moved rather than copied, so that gathering n
    // messages one by one takes time in proportion to n.
    CoreStatus Then(const CoreStatus& next) &&;
    // The same status with a secondary text below its message (the file
    // it concerns, what exactly failed).
    CoreStatus WithDetail(const QString& detail) const;
    // The same messages for a flow that went on after them: done.
    CoreStatus AsDone() const;

    [[nodiscard]] bool ok() const { return m_ok; }
    // The string id of the message; 0 when there is nothing to tell.
    UINT id() const { return m_id; }
    const std::vector<FmtArg>& args() const { return m_args; }
    // The message text; empty when there is nothing to tell.
    QString Text() const;
    // The box type of the message: its own, else the one given.
    UINT BoxType(UINT given = MB_OK) const { return m_type.value_or(given); }
    // The secondary text of the message; empty when it has none.
    const QString& Detail() const { return m_detail; }
    // The messages told after this one, in order (none of them has
    // follow-ons of its own).
    const std::vector<CoreStatus>& FollowOn() const { return m_next; }

private:
    // Appends next and its follow-ons to this status's follow-ons.
    void Append(const CoreStatus& next);

    bool m_ok = true;
    UINT m_id = 0;
    std::vector<FmtArg> m_args;
    std::optional<UINT> m_type;
    QString m_detail;
    std::vector<CoreStatus> m_next;
};

// An archive that cannot be read, thrown by a Serialize that knows what to
// tell the user of it: the code that called into the archive shows the
// status in place of its own report.
class CArchiveStatusException : public CArchiveException {
public:
    CArchiveStatusException(Cause cause, const QString& message, CoreStatus status)
        : CArchiveException(cause, message), m_status(std::move(status)) {}
    const CoreStatus& Status() const { return m_status; }

private:
    CoreStatus m_status;
};

// Shows the message of a status in a message box through the UI sink (its
// detail as the box's secondary text), then
// its follow-on messages in order, each in the box type it carries, else
// in the type given. Gives the answer to the status's own message; IDOK
// when it has none (follow-on messages are shown all the same).
int ShowStatus(const CoreStatus& status, UINT type = MB_OK);
