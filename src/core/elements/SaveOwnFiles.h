#pragma once
// Internal to core/elements: included by the one writer's (StdioFile.h)
// own sources only; the readers of a folder pass over these files with
// WritersOwnFiles.h. They are made, listed, and removed where a killed
// save left them, here.
//
// The writer's own files beside the file it writes, hidden and named after
// it, with no ending of the user's at their end:
//   .<name>.varno-save-XXXXXX     the new bytes, until they take the file's
//                                 place (or, for a rewrite in place, until
//                                 the old bytes kept aside are gone);
//   .<name>.varno-keeping-<inode>-XXXXXX  the old bytes of a file to be
//                                 rewritten in place while they are copied
//                                 aside;
//   .<name>.varno-kept-<inode>-XXXXXX  the same once whole and synced, until
//                                 the new bytes are whole in the file.
// The old bytes of a rewrite take the letters of its new bytes' file, so
// that the two are told together, and the file's inode (in hex, the file's
// own through every name and whatever its name is cut to), so that they
// are the file's whatever name it is looked at by, and never another's
// whose name begins alike. Each is locked (flock) by the writer for as long
// as it is in use, so that a file of that name nobody holds locked is one a
// writer left behind when it was killed. Where the system does not lock,
// they are written without, and no file of that name is taken for a
// leftover: nothing tells it from one a writer at work uses. Old bytes kept
// by a writer before the inode was in their name
// (".<name>.varno-kept-XXXXXX") are the file's only where its whole name is
// in theirs.
#include <QByteArray>

#include <vector>

#include <sys/types.h>

namespace writer_detail {

inline constexpr char kSaveTag[] = "save";
inline constexpr char kKeepingTag[] = "keeping";
inline constexpr char kKeptTag[] = "kept";
inline constexpr int kRandomLetters = 6;

// "." + name + ".varno-" + tag + "-": the name cut short, at a whole
// character, where the whole would be longer than a name may be.
QByteArray OwnFilePrefix(const QByteArray& name, const char* tag);

// The tag of old bytes kept aside from the file of that inode.
QByteArray InodeTag(const char* tag, ino_t inode);

// Makes the file of the writer's own of that path, of that mode (less the
// umask), locked where the system locks: its descriptor (open to read and
// write); -1 with errno when the folder does not take it (or the system
// refuses its lock), -2 with errno when the name is taken (a file of it
// there, or one a writer looking for leftovers holds or took away).
int MakeOwnFileNamed(const QByteArray& name, mode_t mode);

// Makes a new file of the writer's own in folder, of that mode (less the
// umask), locked where the system locks, and gives its descriptor (open to
// read and write) and path; -1 with errno (the reason the last name met)
// when the folder does not take it.
int MakeOwnFile(const QByteArray& folder, const QByteArray& prefix, QByteArray& made, mode_t mode);

// A file of the writer's own in a folder, as its name tells it.
struct OwnFile {
    QByteArray entry;
    QByteArray letters;
    // Kept bytes (whole or being copied) of the file of this inode, from
    // their name; not for new bytes, nor for old bytes named the older way.
    bool byInode = false;
    QByteArray inode; // in hex, as InodeTag writes it
    // Named the older way (not by inode) after the file looked at, its name
    // as the writer cuts it: its new bytes, and old bytes of a writer
    // before the inode was in their names.
    bool ofName = false;
};

// The writer's own files in the folder of a file: new bytes, old bytes
// being copied aside, old bytes kept, each of every file of the folder.
struct OwnFiles {
    std::vector<OwnFile> save, keeping, kept;
    // The file's whole name is in the names of its own (not cut short).
    bool wholeName = false;
};

// Lists the writer's own files in folder (as their names tell them), and
// whether the file of that name has its whole name in those of its own.
OwnFiles ListOwnFiles(const QByteArray& folder, const QByteArray& name);

// A file of the writer's own that nobody holds, held (locked) now: its
// descriptor, open to read and write where the saver may (a network mount
// locks a file for one who may write it only), else to read; -1 when it is
// held, gone, not a regular file, or the system does not lock.
int HoldLeftover(const QByteArray& path);

// Removes a file of the writer's own if no writer holds it any more (a
// killed save's): false where one does.
bool RemoveLeftover(const QByteArray& path);

// Removes the files of the writer's own beside a file (named after it)
// that no writer holds any more: a killed save's new bytes, and old bytes
// named the older way whose copy aside was never finished (the file was
// not touched; those of its inode go with FinishCutShortRewrites). Old
// bytes kept whole stay, and so do new bytes of their letters, whoever's
// they are: they tell together what a rewrite cut short left.
void RemoveLeftovers(const QByteArray& folder, const OwnFiles& own);

} // namespace writer_detail
