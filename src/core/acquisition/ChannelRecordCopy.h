#pragma once
// The channel record as an interface's channel table takes it in and gives
// it out, one helper for every acquisition interface.
#include "core/channels/ChannelInfo.h"

// In: index, name, text, unit code, G flag, flag and mode always; the
// sensitivity and the second scale value only when non-zero (a zero keeps
// the stored value); the input range and the limit likewise when asked.
void StoreChannelRecord(CHANNELINFO& stored, const CHANNELINFO& record, bool withRange, bool withLimit);
// Out: name, text and every numeric field from the unit code to the input
// range; the limit when asked. The index is the caller's.
void GiveChannelRecord(CHANNELINFO& record, const CHANNELINFO& stored, bool withLimit);
