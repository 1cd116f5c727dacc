#pragma once
// The file the one writer (StdioFile.h) writes is the one the system
// reaches through the path: links are followed as the system follows them
// (a chain, a linked folder and ".." after it, a link that names no file
// yet), so that a link of the user's stays a link. Internal to
// core/elements: included by the writer's own sources only.
#include <QByteArray>

namespace writer_detail {

// The file the system reaches through path, as the system resolves it:
// every link on the way followed, a ".." taken after the link before it
// (as in "sub/../real.txt" with sub a link). A link that names no file yet
// (a dangling link) is followed to the file it names, which a write
// through it makes. False with the system's reason when the folder cannot
// be reached.
bool ReachedFile(const QByteArray& path, QByteArray& reached, int& error);

} // namespace writer_detail
