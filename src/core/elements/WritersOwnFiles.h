#pragma once
// The files the one writer (core/elements/StdioFile.h) makes beside a file
// while it writes it, told apart from the user's for whatever reads a
// folder.
//
// The temporary files are hidden and say what they are
// (".Demo.vrn.varno-save-XXXXXX" for the new bytes; for old bytes kept
// aside ".Demo.vrn.varno-keeping-INODE-XXXXXX" while they are copied and
// ".Demo.vrn.varno-kept-INODE-XXXXXX" once whole and synced, with the
// file's inode in hex and the letters of the new bytes' file), and are
// locked while in use: those of a killed save (nobody holds them) are
// removed by the next write of that file, and the readers of a folder pass
// over them (IsWritersOwnFile). A name too long for the whole of it in
// theirs is cut short there; the inode tells whose old bytes they are. A
// system that does not lock (a network mount without a lock manager) is
// written without the lock; there what a killed save left stays, as
// nothing tells it from the files of a save at work.
#include <QString>

// Whether a file of that name is one the one writer makes beside a file
// while writing it (its new bytes, or old bytes kept aside): never a
// user's file, passed over by whatever reads a folder.
bool IsWritersOwnFile(const QString& fileName);
// Whether the file of that path is one of the writer's own (by its name)
// that no writer holds: a leftover of a killed save, never a user's file.
bool IsWritersLeftover(const QString& path);
