#pragma once
// The system's calls the one writer (StdioFile.h) makes on the files it
// writes, through the hooks a test installs (SetSaveFileSystemCalls), and
// the few steps made of them that its parts share. Internal to
// core/elements: included by the writer's own sources only.
#include <QByteArray>
#include <QString>

#include <sys/types.h>

struct stat;

namespace writer_detail {

// Each as the POSIX function of its name, or the hook installed for it.
int SystemFsync(int fd);
int SystemClose(int fd);
int SystemFlock(int fd, int operation);
int SystemFchmod(int fd, mode_t mode);
int SystemFchown(int fd, uid_t owner, gid_t group);

// Gives a file of the writer's own that holds bytes of an existing file
// (the new bytes of its rewrite in place, its old bytes kept aside) no
// more readers than the file has: the file's group and its permissions
// for that group and the others where the system lets the saver give the
// group, else none but the saver's own. A mode the system refuses leaves
// the one it was made with (600).
void ShareAsFile(int fd, const struct stat& file);

// The system's words for an errno.
QString SystemReason(int error);
// A path of the system's, as the user reads it.
QString Native(const QByteArray& path);

// Syncs a folder's entries to the disk (a name made, renamed or removed),
// where the system allows it.
void SyncFolder(const QByteArray& folder);

// Writes size bytes at the descriptor's place; the system's reason (a
// write that takes nothing without one: the disk is full) or 0.
int WriteAll(int fd, const char* at, qsizetype left);

// Copies the whole of one file into another from the start of both, cuts
// the other to that length and syncs it: 0, or the system's reason.
int CopyInto(int from, int to);

} // namespace writer_detail
