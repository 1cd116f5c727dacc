#pragma once
// The event of a message that PostMessage queued, told apart from a sent
// one where its delivery has to wait (see EventHold.h).
#include "platform/Messages.h"

class CPostedMessageEvent final : public CMessageEvent {
public:
    using CMessageEvent::CMessageEvent;
};
