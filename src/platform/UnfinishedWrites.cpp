/*
 * Logs each dropped write and adds it to an atomic count shared by all threads.
 */
#include "platform/UnfinishedWrites.h"

#include <QtGlobal>
#include <atomic>

namespace {
std::atomic<int> g_unfinishedWritesDropped{0};
} // namespace

void NoteUnfinishedWriteDropped(const QString& path)
{
    qCritical("A file opened for writing was dropped unfinished, never committed (the old file stays): %s",
              qUtf8Printable(path));
    ++g_unfinishedWritesDropped;
}

int TakeUnfinishedWritesDropped()
{
    // Reads and zeroes in one step, so a drop noted meanwhile is kept for the next call.
    return g_unfinishedWritesDropped.exchange(0);
}
