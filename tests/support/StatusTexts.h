#pragma once
// What a status tells the user, in order: its own message when it has one,
// then the messages that follow it, as ShowStatus shows them (a message
// without a string id shows nothing and is left out).
#include "platform/CoreStatus.h"

#include <QString>
#include <vector>

namespace testing_support {

// The texts of the messages, in order.
inline std::vector<QString> ToldTexts(const CoreStatus& status)
{
    std::vector<QString> texts;
    if (status.id() != 0)
        texts.push_back(status.Text());
    for (const CoreStatus& next : status.FollowOn())
        if (next.id() != 0)
            texts.push_back(next.Text());
    return texts;
}

// The string ids of the messages, in order.
inline std::vector<UINT> ToldIds(const CoreStatus& status)
{
    std::vector<UINT> ids;
    if (status.id() != 0)
        ids.push_back(status.id());
    for (const CoreStatus& next : status.FollowOn())
        if (next.id() != 0)
            ids.push_back(next.id());
    return ids;
}

} // namespace testing_support
