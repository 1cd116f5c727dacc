#include "core/elements/ReachedFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace writer_detail {

bool ReachedFile(const QByteArray& path, QByteArray& reached, int& error)
{
    QByteArray at = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(at.constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
            if (char* real = ::realpath(at.constData(), nullptr)) {
                reached = QByteArray(real);
                std::free(real);
                return true;
            }
            if (errno != ENOENT) {
                error = errno;
                return false;
            }
            // A dangling link: the name it holds, read from its folder.
            std::vector<char> target(PATH_MAX + 1);
            const ssize_t n = ::readlink(at.constData(), target.data(), target.size());
            if (n < 0 || n >= static_cast<ssize_t>(target.size())) {
                error = n < 0 ? errno : ENAMETOOLONG;
                return false;
            }
            const QByteArray named(target.data(), n);
            const qsizetype slash = at.lastIndexOf('/');
            at = named.startsWith('/') ? named : (slash < 0 ? QByteArray() : at.left(slash + 1)) + named;
            continue;
        }
        // A file, or no file yet: its folder as the system reaches it, and
        // its name.
        const qsizetype slash = at.lastIndexOf('/');
        const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : at.left(slash);
        const QByteArray name = at.mid(slash + 1);
        if (name.isEmpty() || name == "." || name == "..") {
            error = EISDIR;
            return false;
        }
        char* real = ::realpath(folder.constData(), nullptr);
        if (!real) {
            error = errno;
            return false;
        }
        reached = QByteArray(real);
        std::free(real);
        // A file where the folder should be: no folder to name.
        struct stat inside {};
        if (::stat(reached.constData(), &inside) != 0 || !S_ISDIR(inside.st_mode)) {
            error = ENOTDIR;
            return false;
        }
        if (!reached.endsWith('/'))
            reached += '/';
        reached += name;
        return true;
    }
    error = ELOOP;
    return false;
}

} // namespace writer_detail
