/*
 * Sends the writer's write, fsync, close, flock, fchmod and fchown through one shared table of
 * hooks, where a null entry falls through to the POSIX call. CopyInto writes through WriteAll and
 * ends in SystemFsync, so installed hooks reach a copy too. Seeks, reads, truncation and the whole
 * of SyncFolder go straight to the system.
 */
#include "core/elements/SaveSystemCalls.h"

#include "core/elements/StdioFile.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

SaveFileSystemCalls g_systemCalls{};

long SystemWrite(int fd, const void* data, unsigned long size)
{
    return g_systemCalls.write ? g_systemCalls.write(fd, data, size) : ::write(fd, data, size);
}

} // namespace

SaveFileSystemCalls SetSaveFileSystemCalls(const SaveFileSystemCalls& calls)
{
    return std::exchange(g_systemCalls, calls);
}

namespace writer_detail {

int SystemFsync(int fd)
{
    return g_systemCalls.fsync ? g_systemCalls.fsync(fd) : ::fsync(fd);
}

int SystemClose(int fd)
{
    return g_systemCalls.close ? g_systemCalls.close(fd) : ::close(fd);
}

int SystemFlock(int fd, int operation)
{
    return g_systemCalls.flock ? g_systemCalls.flock(fd, operation) : ::flock(fd, operation);
}

int SystemFchmod(int fd, mode_t mode)
{
    return g_systemCalls.fchmod ? g_systemCalls.fchmod(fd, mode) : ::fchmod(fd, mode);
}

int SystemFchown(int fd, uid_t owner, gid_t group)
{
    return g_systemCalls.fchown ? g_systemCalls.fchown(fd, owner, group) : ::fchown(fd, owner, group);
}

void ShareAsFile(int fd, const struct stat& file)
{
    struct stat made {};
    // The group is settled before the mode: group bits set first would open the file to the group
    // it was made with. An old mode of 0754 gives 0044 | 0600 = 0644, so execute bits are never
    // carried over.
    const bool grouped = ::fstat(fd, &made) == 0 &&
                         (made.st_gid == file.st_gid || SystemFchown(fd, static_cast<uid_t>(-1), file.st_gid) == 0);
    (void)SystemFchmod(fd, grouped ? (file.st_mode & 0066) | 0600 : 0600);
}

QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString Native(const QByteArray& path)
{
    return QDir::toNativeSeparators(QFile::decodeName(path));
}

void SyncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    (void)::fsync(fd); // a folder the system does not sync is as good as it gets
    (void)::close(fd);
}

int WriteAll(int fd, const char* at, qsizetype left)
{
    while (left > 0) {
        // Cleared so that a failure which sets no errno is not told with a stale one; it becomes
        // ENOSPC below.
        errno = 0;
        const long written = SystemWrite(fd, at, static_cast<unsigned long>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written < 0 && errno != 0 ? errno : ENOSPC;
        // A write may take only part: 4 of 10 bytes leaves 6 for the next turn.
        at += written;
        left -= written;
    }
    return 0;
}

int CopyInto(int from, int to)
{
    if (::lseek(from, 0, SEEK_SET) != 0 || ::lseek(to, 0, SEEK_SET) != 0)
        return errno;
    std::vector<char> buffer(1 << 20);
    off_t length = 0;
    for (;;) {
        const ssize_t n = ::read(from, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            break;
        if (const int error = WriteAll(to, buffer.data(), n))
            return error;
        length += n;
    }
    // Cut only after the copy: 3 bytes over a file of 10 leave 7 old ones at the end. The sync
    // follows, so it covers the new length too.
    if (::ftruncate(to, length) != 0)
        return errno;
    return SystemFsync(to) != 0 ? errno : 0;
}

} // namespace writer_detail
