#pragma once
// A rewrite in place of the one writer killed (kill -9) in the middle of
// its copy of the new bytes into the file, as a killed program leaves it:
// the file part new, part old under every name, the old bytes kept aside.
#include "core/elements/StdioFile.h"
#include "platform/ScopedHook.h"

#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

namespace cut_short {
inline ino_t g_file = 0;
inline long g_after = 0;

// The system's write, which writes only the first g_after bytes of the
// first write into the file of inode g_file (all of them for -1) and is
// killed there.
inline long KilledWrite(int fd, const void* data, unsigned long size)
{
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_ino == g_file) {
        const unsigned long part = g_after < 0 ? size : std::min<unsigned long>(size, static_cast<unsigned long>(g_after));
        (void)::write(fd, data, part);
        ::raise(SIGKILL);
    }
    return ::write(fd, data, size);
}
} // namespace cut_short

// Writes bytes over path (a file of more names, which the writer rewrites
// in place) in a child process killed after `after` bytes of the copy into
// the file (-1: all of them, before the file is cut to their length).
inline void KillRewriteInPlace(const QString& path, const QByteArray& bytes, long after)
{
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    ASSERT_GT(st.st_nlink, 1u) << "a file of one name is not rewritten in place";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        cut_short::g_file = st.st_ino;
        cut_short::g_after = after;
        const CScopedHook killed =
            InstallHook(SetSaveFileSystemCalls, SaveFileSystemCalls{cut_short::KilledWrite, nullptr, nullptr});
        const CoreStatus written = WriteWholeFile(path, bytes);
        ::_exit(written.ok() ? 5 : 6);
    }
    int state = 0;
    while (::waitpid(child, &state, 0) < 0 && errno == EINTR) {
    }
    ASSERT_TRUE(WIFSIGNALED(state) && WTERMSIG(state) == SIGKILL) << "the rewrite was not killed in the middle";
}

} // namespace testing_support
