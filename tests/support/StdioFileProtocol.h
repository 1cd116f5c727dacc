#pragma once
// The one writer's steps one by one, for the tests of the writer itself: a
// file left under way (a save killed, another save of it meanwhile) and a
// writer dropped unfinished. The program writes a file by one call,
// WriteFileWith (core/elements/StdioFile.h).
#include "core/elements/StdioFile.h"

struct StdioFileProtocol {
    static CoreStatus OpenToWrite(CStdioFile& file, const QString& path) { return file.OpenToWrite(path); }
    static CoreStatus Commit(CStdioFile& file) { return file.Commit(); }
};
