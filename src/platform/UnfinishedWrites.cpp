#include "platform/UnfinishedWrites.h"

#include <atomic>

namespace {
std::atomic<int> g_unfinishedWritesDropped{0};
} // namespace

void NoteUnfinishedWriteDropped()
{
    ++g_unfinishedWritesDropped;
}

int TakeUnfinishedWritesDropped()
{
    return g_unfinishedWritesDropped.exchange(0);
}
