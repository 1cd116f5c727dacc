#pragma once
// Files opened for writing that their writer dropped unfinished: neither
// committed nor given up, with no failure met and no exception on its way.
// Such a writer forgot its Commit and tells "done" for a file it never
// wrote; the test programs fail the test in which one was dropped.

#include <QString>

// Notes one dropped file and logs it as a critical message with its path:
// the program goes on, the old file kept (the one writer does,
// core/elements/StdioFile.h).
void NoteUnfinishedWriteDropped(const QString& path);
// How many were dropped since the last call.
int TakeUnfinishedWritesDropped();
