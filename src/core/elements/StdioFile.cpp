#include "core/elements/StdioFile.h"

#include "platform/Resources.h"
#include "platform/UnfinishedWrites.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <set>
#include <utility>
#include <vector>

#include <dirent.h>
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

// Whether a lock refused for that reason is refused by a system that does
// not lock at all (a network mount without a lock manager, a shared-folder
// driver): its files are written without a lock.
bool DoesNotLock(int error)
{
    return error == ENOLCK || error == EOPNOTSUPP || error == EINVAL || error == ENOSYS;
}

// Gives a file of the writer's own that holds bytes of an existing file
// (the new bytes of its rewrite in place, its old bytes kept aside) no
// more readers than the file has: the file's group and its permissions
// for that group and the others where the system lets the saver give the
// group, else none but the saver's own. A mode the system refuses leaves
// the one it was made with (600).
void ShareAsFile(int fd, const struct stat& file)
{
    struct stat made {};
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
constexpr char kSaveTag[] = "save";
constexpr char kKeepingTag[] = "keeping";
constexpr char kKeptTag[] = "kept";
constexpr int kRandomLetters = 6;
constexpr qsizetype kLongestName = 255;

// "." + name + ".varno-" + tag + "-": the name cut short, at a whole
// character, where the whole would be longer than a name may be.
QByteArray OwnFilePrefix(const QByteArray& name, const char* tag)
{
    const QByteArray tail = QByteArray(".varno-") + tag + '-';
    QByteArray stem = name;
    const qsizetype room = kLongestName - 1 - tail.size() - kRandomLetters;
    if (stem.size() > room) {
        stem.truncate(room);
        // No character is cut in two: continuation bytes of UTF-8 go too.
        while (!stem.isEmpty() && (static_cast<unsigned char>(stem.back()) & 0xC0) == 0x80)
            stem.chop(1);
        if (!stem.isEmpty() && (static_cast<unsigned char>(stem.back()) & 0x80))
            stem.chop(1);
    }
    return '.' + stem + tail;
}

// The tag of old bytes kept aside from the file of that inode.
QByteArray InodeTag(const char* tag, ino_t inode)
{
    return QByteArray(tag) + '-' + QByteArray::number(qulonglong(inode), 16);
}

bool IsOwnFileOf(const QByteArray& entry, const QByteArray& prefix)
{
    if (entry.size() != prefix.size() + kRandomLetters || !entry.startsWith(prefix))
        return false;
    for (qsizetype i = prefix.size(); i < entry.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(entry[i])))
            return false;
    return true;
}

// Makes the file of the writer's own of that path, of that mode (less the
// umask), locked where the system locks: its descriptor (open to read and
// write); -1 with errno when the folder does not take it (or the system
// refuses its lock), -2 with errno when the name is taken (a file of it
// there, or one a writer looking for leftovers holds or took away).
int MakeOwnFileNamed(const QByteArray& name, mode_t mode)
{
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        return errno == EEXIST ? -2 : -1;
    // Locked at once; a writer that looks for leftovers may hold it for a
    // moment and remove it, and the name is taken then.
    const int refused = SystemFlock(fd, LOCK_EX | LOCK_NB) != 0 && !DoesNotLock(errno) ? errno : 0;
    struct stat mine {}, named {};
    const bool ours = ::fstat(fd, &mine) == 0 && ::stat(name.constData(), &named) == 0 &&
                      mine.st_ino == named.st_ino && mine.st_dev == named.st_dev;
    if (ours && !refused)
        return fd;
    // Never written: one still under its name is of no use to anyone.
    if (ours)
        (void)::unlink(name.constData());
    (void)::close(fd);
    errno = refused ? refused : EEXIST;
    return !ours || refused == EWOULDBLOCK || refused == EAGAIN ? -2 : -1;
}

// Makes a new file of the writer's own in folder, of that mode (less the
// umask), locked where the system locks, and gives its descriptor (open to
// read and write) and path; -1 with errno (the reason the last name met)
// when the folder does not take it.
int MakeOwnFile(const QByteArray& folder, const QByteArray& prefix, QByteArray& made, mode_t mode)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = folder + prefix;
        for (int i = 0; i < kRandomLetters; ++i)
            name += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)];
        const int fd = MakeOwnFileNamed(name, mode);
        if (fd == -2)
            continue;
        if (fd < 0)
            return -1;
        made = name;
        return fd;
    }
    return -1;
}

// Syncs a folder's entries to the disk (a name made, renamed or removed),
// where the system allows it.
void SyncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    (void)::fsync(fd); // a folder the system does not sync is as good as it gets
    (void)::close(fd);
}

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

// Reads a name of the writer's own: ".<name>.varno-<tag>-XXXXXX", or for
// old bytes ".<name>.varno-<tag>-<inode>-XXXXXX". False for any other name.
bool ReadOwnName(const QByteArray& entry, const char*& tag, OwnFile& own)
{
    const qsizetype n = entry.size();
    if (n < kRandomLetters + 2 || entry[0] != '.' || entry[n - kRandomLetters - 1] != '-')
        return false;
    for (qsizetype i = n - kRandomLetters; i < n; ++i)
        if (!std::isalnum(static_cast<unsigned char>(entry[i])))
            return false;
    own = OwnFile{entry, entry.right(kRandomLetters), false, QByteArray(), false};
    const QByteArray rest = entry.left(n - kRandomLetters - 1);
    for (const char* t : {kSaveTag, kKeepingTag, kKeptTag})
        if (rest.endsWith(QByteArray(".varno-") + t)) {
            tag = t;
            return true;
        }
    const qsizetype dash = rest.lastIndexOf('-');
    const QByteArray hex = rest.mid(dash + 1);
    if (dash < 0 || hex.isEmpty() || hex.size() > 16)
        return false;
    for (const char c : hex)
        if ((c < '0' || c > '9') && (c < 'a' || c > 'f'))
            return false;
    for (const char* t : {kKeepingTag, kKeptTag})
        if (rest.left(dash).endsWith(QByteArray(".varno-") + t)) {
            tag = t;
            own.byInode = true;
            own.inode = hex;
            return true;
        }
    return false;
}

OwnFiles ListOwnFiles(const QByteArray& folder, const QByteArray& name)
{
    OwnFiles own;
    own.wholeName = OwnFilePrefix(name, kKeptTag) == '.' + name + ".varno-kept-";
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return own;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray entryName(entry->d_name);
        const char* tag = nullptr;
        OwnFile file;
        if (!ReadOwnName(entryName, tag, file))
            continue;
        file.ofName = !file.byInode && IsOwnFileOf(entryName, OwnFilePrefix(name, tag));
        (tag == kSaveTag ? own.save : tag == kKeepingTag ? own.keeping : own.kept).push_back(file);
    }
    ::closedir(dir);
    return own;
}

// A file of the writer's own that nobody holds, held (locked) now: its
// descriptor, open to read and write where the saver may (a network mount
// locks a file for one who may write it only), else to read; -1 when it is
// held, gone, not a regular file, or the system does not lock.
int HoldLeftover(const QByteArray& path)
{
    int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat held {}, named {};
    if (SystemFlock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
        ::lstat(path.constData(), &named) == 0 && held.st_ino == named.st_ino && held.st_dev == named.st_dev)
        return fd;
    (void)::close(fd);
    return -1;
}

// Removes a file of the writer's own if no writer holds it any more (a
// killed save's): false where one does.
bool RemoveLeftover(const QByteArray& path)
{
    const int fd = HoldLeftover(path);
    if (fd < 0)
        return false;
    (void)::unlink(path.constData()); // one already gone is as good
    (void)::close(fd);
    return true;
}

// Removes the files of the writer's own beside a file (named after it)
// that no writer holds any more: a killed save's new bytes, and old bytes
// named the older way whose copy aside was never finished (the file was
// not touched; those of its inode go with FinishCutShortRewrites). Old
// bytes kept whole stay, and so do new bytes of their letters, whoever's
// they are: they tell together what a rewrite cut short left.
void RemoveLeftovers(const QByteArray& folder, const OwnFiles& own)
{
    std::set<QByteArray> paired;
    for (const OwnFile& kept : own.kept)
        paired.insert(kept.letters);
    for (const OwnFile& save : own.save)
        if (save.ofName && !paired.count(save.letters))
            (void)RemoveLeftover(folder + save.entry); // held: a writer's at work
    for (const OwnFile& keeping : own.keeping)
        if (!keeping.byInode && keeping.ofName)
            (void)RemoveLeftover(folder + keeping.entry);
}

// The file the system reaches through path, as the system resolves it:
// every link on the way followed, a ".." taken after the link before it
// (as in "sub/../real.txt" with sub a link). A link that names no file yet
// (a dangling link) is followed to the file it names, which a write
// through it makes. False with the system's reason when the folder cannot
// be reached.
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

// Writes size bytes at the descriptor's place; the system's reason (a
// write that takes nothing without one: the disk is full) or 0.
int WriteAll(int fd, const char* at, qsizetype left)
{
    while (left > 0) {
        errno = 0;
        const long written = SystemWrite(fd, at, static_cast<unsigned long>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written < 0 && errno != 0 ? errno : ENOSPC;
        at += written;
        left -= written;
    }
    return 0;
}

// Copies the whole of one file into another from the start of both, cuts
// the other to that length and syncs it: 0, or the system's reason.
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
    if (::ftruncate(to, length) != 0)
        return errno;
    return SystemFsync(to) != 0 ? errno : 0;
}

// What a file rewritten in place is, against the old bytes kept aside and
// the new bytes of its rewrite (newBytes -1: not known): the new bytes
// whole, the old ones whole, a state that the copy of the new bytes over
// the old leaves when it is cut short (the new bytes' first k, then the
// old ones from k on: as long as the old bytes, or the new bytes' first k
// where these are longer), or something else: changed since, by someone
// else. No file shorter than the old bytes, nor one with a byte that is
// neither where the copy stopped, is taken for a copy cut short: a byte
// removed, a byte set to 0 or a file cut by a user stays the user's.
enum class Rewritten { New, Old, Between, Other };

Rewritten JudgeRewritten(int file, int oldBytes, int newBytes)
{
    struct stat f {}, o {}, n {};
    if (::fstat(file, &f) != 0 || ::fstat(oldBytes, &o) != 0 || (newBytes >= 0 && ::fstat(newBytes, &n) != 0))
        return Rewritten::Other;
    const off_t size = f.st_size, oldSize = o.st_size, newSize = newBytes < 0 ? -1 : n.st_size;
    // Where the file first leaves the new bytes (-1: not yet), and from
    // where on it is the old bytes to its end.
    off_t newUpTo = -1, oldFrom = 0;
    constexpr off_t kChunk = 1 << 20;
    std::vector<char> at(std::min(kChunk, size)), was(std::min(kChunk, oldSize)),
        is(std::min(kChunk, std::max<off_t>(newSize, 0)));
    auto readAt = [](int fd, std::vector<char>& into, off_t from, off_t size) -> off_t {
        off_t got = 0;
        while (got < size) {
            const ssize_t r = ::pread(fd, into.data() + got, static_cast<size_t>(size - got), from + got);
            if (r < 0 && errno == EINTR)
                continue;
            if (r < 0)
                return -1;
            if (r == 0)
                break;
            got += r;
        }
        return got;
    };
    for (off_t from = 0; from < size; from += kChunk) {
        const off_t chunk = std::min<off_t>(kChunk, size - from);
        const off_t inFile = readAt(file, at, from, chunk);
        const off_t inOld = from < oldSize ? readAt(oldBytes, was, from, std::min<off_t>(chunk, oldSize - from)) : 0;
        const off_t inNew = from < newSize ? readAt(newBytes, is, from, std::min<off_t>(chunk, newSize - from)) : 0;
        if (inFile != chunk || inOld < 0 || inNew < 0)
            return Rewritten::Other;
        for (off_t i = 0; i < chunk; ++i) {
            if (newUpTo < 0 && !(i < inNew && is[i] == at[i]))
                newUpTo = from + i;
            if (!(i < inOld && was[i] == at[i]))
                oldFrom = from + i + 1;
        }
    }
    if (newUpTo < 0)
        newUpTo = size;
    if (size == newSize && newUpTo == size)
        return Rewritten::New;
    if (size == oldSize && oldFrom == 0)
        return Rewritten::Old;
    if (newBytes < 0)
        return Rewritten::Other;
    // Cut short after k bytes: the new bytes' first k (newUpTo is the most
    // the file holds), then the old bytes' rest (from oldFrom on at least).
    if (size > oldSize)
        return size <= newSize && newUpTo == size ? Rewritten::Between : Rewritten::Other;
    return size == oldSize && oldFrom <= newUpTo ? Rewritten::Between : Rewritten::Other;
}

// What a look at the leftovers of rewrites in place beside a file did.
struct RewriteLook {
    // The old bytes of a rewrite cut short were put back into the file.
    bool putBack = false;
    // Old bytes of the file that could not be put back (the file could not
    // be read or written), with the system's reason.
    std::vector<std::pair<QByteArray, int>> notPutBack;
    // Old bytes of a rewrite cut short of a file changed since: named, and
    // kept until a whole save of the file.
    std::vector<QByteArray> changed;
    // The old bytes of the file's rewrites that stay, each with its new
    // bytes' file (or none): of no use once the file is saved whole.
    std::vector<std::pair<QByteArray, QByteArray>> left;
};

// The new bytes' file of a rewrite, by its letters (named after the file
// looked at, or after another name of it): null when there is none.
const OwnFile* NewBytesOf(const OwnFiles& own, const QByteArray& letters)
{
    const OwnFile* found = nullptr;
    for (const OwnFile& save : own.save)
        if (save.letters == letters && (!found || save.ofName))
            found = &save;
    return found;
}

// Finishes, beside the file folder + name, what rewrites in place that
// were cut short (a kill, a power loss) left, as their files tell it:
// old bytes whose copy aside was not finished (".varno-keeping-") were
// taken before the file was touched, and go with the new bytes of their
// rewrite; old bytes kept aside whole (".varno-kept-") with the new bytes
// of their rewrite beside them (the same letters) tell a rewrite whose
// copy into the file may be cut short: the file that is the new bytes is
// whole and the leftovers go; one that is part new, part old as the copy
// leaves it gets its old bytes back (every name of it reads them) and
// synced, and the leftovers go. A file changed since by someone else is
// left as it is, and so are both. The leftovers are the file's by its inode
// in their names, whatever name of the file (in this folder) the rewrite
// was made through; those named the older way, by the file's whole name
// only. Only leftovers nobody holds are acted on: a writer at work holds
// its own.
RewriteLook FinishCutShortRewrites(const QByteArray& folder, const QByteArray& name, const OwnFiles& own)
{
    RewriteLook look;
    const QByteArray path = folder + name;
    struct stat target {};
    const bool exists = ::stat(path.constData(), &target) == 0;
    // Whether a file of old bytes is the file's own: by its inode, else by
    // the file's whole name; held (locked) then, and on the file's device.
    auto holdOwn = [&](const OwnFile& leftover) {
        if (leftover.byInode ? !exists || leftover.inode != QByteArray::number(qulonglong(target.st_ino), 16)
                                : !leftover.ofName || !own.wholeName)
            return -1;
        const int fd = HoldLeftover(folder + leftover.entry);
        struct stat held {};
        if (fd >= 0 && leftover.byInode && (::fstat(fd, &held) != 0 || held.st_dev != target.st_dev)) {
            (void)::close(fd);
            return -1;
        }
        return fd;
    };
    for (const OwnFile& keeping : own.keeping) {
        // Named the older way after a name that is cut short, they may be
        // another file's: of a file never touched all the same.
        const int fd = !keeping.byInode && keeping.ofName ? HoldLeftover(folder + keeping.entry) : holdOwn(keeping);
        if (fd < 0)
            continue;
        (void)::unlink((folder + keeping.entry).constData()); // a copy of bytes the file still has
        (void)::close(fd);
        // The new bytes of that rewrite never touched the file either.
        if (const OwnFile* save = NewBytesOf(own, keeping.letters))
            (void)RemoveLeftover(folder + save->entry); // held: a writer's at work
    }
    for (const OwnFile& leftover : own.kept) {
        const QByteArray keptPath = folder + leftover.entry;
        const int kept = holdOwn(leftover);
        if (kept < 0)
            continue; // another file's, a writer's at work, or gone
        const OwnFile* save = NewBytesOf(own, leftover.letters);
        const QByteArray savePath = save ? folder + save->entry : QByteArray();
        const int fresh = save ? HoldLeftover(savePath) : -1;
        int file = ::open(path.constData(), O_RDWR | O_CLOEXEC);
        bool writable = file >= 0;
        if (file < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
            file = ::open(path.constData(), O_RDONLY | O_CLOEXEC); // judged all the same
        bool done = false;
        if (file < 0) {
            look.notPutBack.emplace_back(keptPath, errno);
        } else {
            switch (JudgeRewritten(file, kept, fresh)) {
            case Rewritten::New:
            case Rewritten::Old:
                done = true;
                break;
            case Rewritten::Between:
                if (const int error = writable ? CopyInto(kept, file) : EACCES)
                    look.notPutBack.emplace_back(keptPath, error);
                else
                    done = look.putBack = true;
                break;
            case Rewritten::Other:
                look.changed.push_back(keptPath);
                break;
            }
        }
        if (done) {
            // The old bytes go before the new: old bytes kept aside never
            // lie beside a file without the new bytes that tell what it is.
            (void)::unlink(keptPath.constData());
            SyncFolder(folder);
            if (fresh >= 0)
                (void)::unlink(savePath.constData());
        } else {
            look.left.emplace_back(keptPath, fresh >= 0 ? savePath : QByteArray());
        }
        if (file >= 0)
            (void)::close(file);
        if (fresh >= 0)
            (void)::close(fresh);
        (void)::close(kept);
    }
    return look;
}

// What a look at a file's leftovers did, as a status (each message logged
// too): the old bytes put back; old bytes kept of a file changed since,
// named; old bytes that could not be put back, named with the system's
// reason.
CoreStatus NoteRewriteLook(const RewriteLook& look, const QByteArray& file)
{
    CoreStatus told;
    if (look.putBack)
        told = CoreStatus::Done(FileWriteIds::CutShortPutBack, {Native(file)});
    for (const QByteArray& kept : look.changed)
        told = std::move(told).Then(CoreStatus::Done(FileWriteIds::CutShortChangedSince, {Native(file), Native(kept)}));
    for (const auto& [kept, error] : look.notPutBack)
        told = std::move(told).Then(
            CoreStatus::Done(FileWriteIds::CutShortNotPutBack, {Native(file), SystemReason(error), Native(kept)}));
    if (told.id() != 0)
        qWarning("%s", qUtf8Printable(told.Text()));
    for (const CoreStatus& next : told.FollowOn())
        qWarning("%s", qUtf8Printable(next.Text()));
    return told;
}

} // namespace

SaveFileSystemCalls SetSaveFileSystemCalls(const SaveFileSystemCalls& calls)
{
    return std::exchange(g_systemCalls, calls);
}

CoreStatus RecoverCutShortSave(const QString& path)
{
    QByteArray reached;
    int error = 0;
    if (!ReachedFile(QFile::encodeName(path), reached, error))
        return CoreStatus();
    const qsizetype slash = reached.lastIndexOf('/');
    const QByteArray folder = reached.left(slash + 1);
    const QByteArray name = reached.mid(slash + 1);
    return NoteRewriteLook(FinishCutShortRewrites(folder, name, ListOwnFiles(folder, name)), reached);
}

bool IsWritersOwnFile(const QString& fileName)
{
    static const QRegularExpression own(
        QStringLiteral("^\\..*\\.varno-(save|(keeping|kept)(-[0-9a-f]{1,16})?)-[A-Za-z0-9]{6}$"),
                                        QRegularExpression::DotMatchesEverythingOption);
    return own.match(fileName).hasMatch();
}

bool IsWritersLeftover(const QString& path)
{
    if (!IsWritersOwnFile(QFileInfo(path).fileName()))
        return false;
    const int fd = HoldLeftover(QFile::encodeName(path));
    if (fd < 0)
        return false;
    (void)::close(fd); // only looked at
    return true;
}

// The temporary file beside the one to write: bytes are gathered in a
// buffer and written out in pieces (a large write goes to the file as it
// is), and the first refusal is kept with the system's reason (a piece the
// system took only in part is followed by one for the rest, which meets
// the refusal itself). Finish syncs and closes the file and renames it
// over the old one; a file not finished is removed.
//
// The file replaced is the one the system reaches through the path, so
// that a link of the user's stays a link and the name saved reads the new
// bytes. The new file takes the old one's mode, owner and group. A file
// that a new file cannot stand for (one of more names, hard links, or one
// whose owner or group the system does not let this user give a new file)
// is rewritten in place once the new bytes are whole and synced beside it,
// with its old bytes kept aside until the new ones are synced in it, and
// put back on any failure: every name reads the new bytes, or the old.
class SaveFileDevice : public QIODevice {
public:
    ~SaveFileDevice() override { Cancel(); }

    // Makes the temporary file beside the file path reaches. False with
    // the reason when it cannot be made.
    bool Create(const QString& path, QString& reason)
    {
        int error = 0;
        if (!ReachedFile(QFile::encodeName(path), m_final, error)) {
            reason = SystemReason(error);
            return false;
        }
        const qsizetype slash = m_final.lastIndexOf('/');
        m_folder = m_final.left(slash + 1);
        m_name = m_final.mid(slash + 1);
        struct stat old {};
        const bool exists = ::stat(m_final.constData(), &old) == 0;
        // A file the user may not write is not replaced either.
        if (exists && ::access(m_final.constData(), W_OK) != 0) {
            reason = SystemReason(errno);
            return false;
        }
        // A rewrite in place that was cut short is finished first (the old
        // bytes put back where the file is neither), then the temporary
        // files of a killed save go. One listing serves both: what the
        // first removed is passed over by the second as gone.
        const OwnFiles own = ListOwnFiles(m_folder, m_name);
        const RewriteLook look = FinishCutShortRewrites(m_folder, m_name, own);
        (void)NoteRewriteLook(look, m_final); // logged: the save goes on, and tells its own end
        m_left = look.left;
        RemoveLeftovers(m_folder, own);
        // Readable by the saver alone until it is given the old file's mode.
        const int fd = MakeOwnFile(m_folder, OwnFilePrefix(m_name, kSaveTag), m_temp, exists ? 0600 : 0666);
        if (fd < 0) {
            // The folder is the cause: it is named with the system's reason.
            const QString why = SystemReason(errno);
            reason = FormatResString(FileWriteIds::FolderRefused,
                                     {Native(slash <= 0 ? m_folder : m_final.left(slash)), why});
            return false;
        }
        m_fd = fd;
        // Held until the file has taken the old one's place: the lock stays
        // over the descriptor's close.
        m_lock = ::dup(fd);
        if (exists && S_ISREG(old.st_mode)) {
            struct stat made {};
            (void)::fstat(fd, &made);
            if (old.st_nlink > 1)
                m_inPlace = true;
            else if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
                     SystemFchown(fd, old.st_uid, old.st_gid) != 0)
                m_inPlace = true;
        }
        // The new file keeps the old one's permissions where the system
        // allows it (after its owner, which may clear some of them); a
        // file whose permissions a new file cannot be given keeps its own,
        // rewritten in place.
        if (exists && !m_inPlace && SystemFchmod(fd, old.st_mode & 07777) != 0 && S_ISREG(old.st_mode))
            m_inPlace = true;
        // The new bytes of a rewrite in place are read by no more users
        // than the file.
        if (m_inPlace)
            ShareAsFile(fd, old);
        return open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    bool Failed() const { return m_error != 0; }
    // The step the system refused (a write unless a later one is named).
    FileStep Step() const { return m_step; }
    QString Reason() const
    {
        if (!m_error)
            return QString();
        if (!m_keptPath.isEmpty())
            return FormatResString(FileWriteIds::OldBytesKept, {SystemReason(m_error), Native(m_keptPath)});
        return SystemReason(m_error);
    }
    // Where the old bytes are, when they could not be put back.
    const QByteArray& KeptPath() const { return m_keptPath; }

    // Writes what is buffered, syncs the file to the disk, closes it and
    // puts it in the old file's place. False (the temporary file removed)
    // with the system's reason on the first refusal.
    bool Finish()
    {
        if (!m_error)
            WriteBuffer();
        if (!m_error && SystemFsync(m_fd) != 0) {
            m_error = errno;
            m_step = FileStep::Sync;
        }
        if (!m_error) {
            const int fd = std::exchange(m_fd, -1);
            if (SystemClose(fd) != 0) {
                m_error = errno;
                m_step = FileStep::Sync;
            }
        }
        // Only whole, synced and closed new bytes touch the old file.
        if (!m_error && m_inPlace) {
            RewriteInPlace();
            if (m_error)
                m_step = FileStep::Commit;
        }
        if (!m_error && !m_inPlace && ::rename(m_temp.constData(), m_final.constData()) != 0) {
            m_error = errno;
            m_step = FileStep::Commit;
        }
        if (m_error) {
            // Where old bytes stay kept aside, the new bytes stay beside
            // them, so that a later look tells the file's state from them.
            if (!m_keptPath.isEmpty())
                m_temp.clear();
            Cancel();
            return false;
        }
        if (m_inPlace)
            (void)::unlink(m_temp.constData()); // the new bytes are in the file, the old ones gone
        m_temp.clear();
        if (m_lock >= 0)
            (void)::close(std::exchange(m_lock, -1));
        QIODevice::close();
        // The file is whole: what killed saves left beside it is of no use,
        // old bytes kept of it the first (before their new bytes).
        for (const auto& [kept, fresh] : m_left)
            if (RemoveLeftover(kept) && !fresh.isEmpty()) {
                SyncFolder(m_folder);
                (void)RemoveLeftover(fresh);
            }
        RemoveLeftovers(m_folder, ListOwnFiles(m_folder, m_name));
        return true;
    }

    // Drops the temporary file.
    void Cancel()
    {
        if (m_fd >= 0)
            (void)::close(std::exchange(m_fd, -1)); // what was written is dropped
        if (!m_temp.isEmpty())
            ::unlink(std::exchange(m_temp, QByteArray()).constData());
        if (m_lock >= 0)
            (void)::close(std::exchange(m_lock, -1));
        if (isOpen())
            QIODevice::close();
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        if (m_error || m_fd < 0)
            return -1;
        if (m_buffer.size() + size < kPiece) {
            m_buffer.append(data, size);
        } else {
            // A large piece goes to the file as it is, after what is
            // gathered before it.
            WriteBuffer();
            if (!m_error)
                m_error = WriteAll(m_fd, data, size);
        }
        if (m_error) {
            setErrorString(SystemReason(m_error));
            return -1;
        }
        return size;
    }

private:
    static constexpr qsizetype kPiece = 64 * 1024;

    void WriteBuffer()
    {
        if (!m_error && !m_buffer.isEmpty())
            m_error = WriteAll(m_fd, m_buffer.constData(), m_buffer.size());
        m_buffer.clear();
    }

    // The new bytes, whole and synced in the temporary file, written into
    // the old file itself: its old bytes are kept aside first and put back
    // when the system refuses any of the new ones. Kept aside where they
    // could not be put back (m_keptPath).
    //
    // Each step leaves files that tell where it stopped (for a kill or a
    // power loss; FinishCutShortRewrites): the old bytes are copied under
    // a name of their own ("keeping", the letters of the new bytes' file)
    // and renamed ("kept") only once whole and synced, before the file is
    // touched; the kept bytes go once the new ones are synced in the file,
    // and the new bytes' file only after them.
    void RewriteInPlace()
    {
        const int file = ::open(m_final.constData(), O_RDWR | O_CLOEXEC);
        if (file < 0) {
            m_error = errno;
            return;
        }
        const QByteArray letters = m_temp.right(kRandomLetters);
        struct stat rewritten {};
        if (::fstat(file, &rewritten) != 0) {
            m_error = errno;
            (void)::close(file);
            return;
        }
        const QByteArray keepingPath =
            m_folder + OwnFilePrefix(m_name, InodeTag(kKeepingTag, rewritten.st_ino).constData()) + letters;
        const QByteArray keptPath = m_folder + OwnFilePrefix(m_name, InodeTag(kKeptTag, rewritten.st_ino).constData()) + letters;
        const int kept = MakeOwnFileNamed(keepingPath, 0600);
        if (kept < 0) {
            m_error = errno;
            (void)::close(file);
            return;
        }
        // Readable by no more users than the file itself.
        struct stat mode {};
        if (::fstat(file, &mode) == 0)
            ShareAsFile(kept, mode);
        m_error = CopyInto(file, kept);
        if (!m_error && ::rename(keepingPath.constData(), keptPath.constData()) != 0)
            m_error = errno;
        if (m_error) {
            (void)::unlink(keepingPath.constData());
            (void)::close(kept);
            (void)::close(file);
            return;
        }
        SyncFolder(m_folder); // the old bytes are known whole before the file is touched
        m_error = CopyInto(m_lock, file); // the temporary file, read through the descriptor that holds its lock
        if (m_error && CopyInto(kept, file) != 0) {
            // Neither the new bytes nor the old are whole in the file:
            // the old ones stay where they were kept.
            m_keptPath = keptPath;
            (void)::close(file);
            (void)::close(kept);
            return;
        }
        (void)::close(file);
        (void)::unlink(keptPath.constData());
        SyncFolder(m_folder); // gone before the new bytes' file goes
        (void)::close(kept);
    }

    QByteArray m_final;
    QByteArray m_folder;
    QByteArray m_name;
    QByteArray m_temp;
    QByteArray m_keptPath;
    QByteArray m_buffer;
    // Old bytes kept of the file by rewrites cut short, left where they
    // were (with their new bytes' files): removed once the file is whole.
    std::vector<std::pair<QByteArray, QByteArray>> m_left;
    int m_fd = -1;
    int m_lock = -1;
    int m_error = 0;
    FileStep m_step = FileStep::Write;
    bool m_inPlace = false;
};

CStdioFile::CStdioFile() = default;

CStdioFile::CStdioFile(QIODevice* device) : m_device(device) {}

CStdioFile::~CStdioFile()
{
    // Only Commit finishes a file: one left open is dropped, never taken
    // for whole unseen. Left without a failure or an exception on its way,
    // its writer forgot to finish it.
    if (m_saveFile && !m_saveFile->Failed() && std::uncaught_exceptions() <= m_exceptionsAtOpen)
        NoteUnfinishedWriteDropped(QDir::toNativeSeparators(m_path));
    Abort();
}

void CStdioFile::Abort()
{
    if (m_saveFile) {
        m_saveFile->Cancel();
        m_saveFile = nullptr;
        m_owned.reset();
        m_device = nullptr;
    }
}

CoreStatus CStdioFile::NotWritten() const
{
    return CoreStatus::Failed(FileWriteIds::NotWritten, {QDir::toNativeSeparators(m_path), m_reason});
}

CoreStatus CStdioFile::OpenToWrite(const QString& path)
{
    Abort();
    m_owned.reset();
    m_device = nullptr;
    m_path = path;
    m_reason.clear();
    m_failedStep = FileStep::Open;
    auto file = std::make_unique<SaveFileDevice>();
    if (!file->Create(path, m_reason))
        return NotWritten();
    m_exceptionsAtOpen = std::uncaught_exceptions();
    m_saveFile = file.get();
    m_owned = std::move(file);
    m_device = m_owned.get();
    return CoreStatus();
}

CoreStatus CStdioFile::Write(const QByteArray& bytes)
{
    if (m_saveFile) {
        if (m_saveFile->write(bytes) == bytes.size())
            return CoreStatus();
        m_reason = m_saveFile->Reason();
        return NotWritten();
    }
    if (m_device && m_device->write(bytes) == bytes.size())
        return CoreStatus();
    if (m_device)
        m_reason = m_device->errorString();
    return NotWritten();
}

CoreStatus CStdioFile::Commit()
{
    if (!m_saveFile)
        return NotWritten();
    std::unique_ptr<QIODevice> owned = std::move(m_owned);
    SaveFileDevice* f = std::exchange(m_saveFile, nullptr);
    m_device = nullptr;
    if (!f->Finish()) {
        m_reason = f->Reason();
        m_failedStep = f->Step();
        // The file rewritten in place is not whole: the reason says where
        // its old contents are, and nothing says it stays as it was.
        if (!f->KeptPath().isEmpty())
            return CoreStatus::Failed(FileWriteIds::NotWrittenOldKeptAside, {QDir::toNativeSeparators(m_path), m_reason});
        return NotWritten();
    }
    return CoreStatus();
}

CoreStatus CStdioFile::Discard()
{
    const bool refused = m_saveFile && m_saveFile->Failed();
    if (refused) {
        m_reason = m_saveFile->Reason();
        m_failedStep = m_saveFile->Step();
    }
    Abort();
    if (!refused)
        return CoreStatus::Failed();
    return NotWritten();
}

CoreStatus WriteFileWith(const QString& path, const FileFill& fill, const FileNotWritten& told)
{
    CStdioFile file;
    auto writerFailed = [&](CoreStatus own) {
        return told ? told(WriteFailure{file.FailedStep(), file.FailureReason(), std::move(own)}) : own;
    };
    if (CoreStatus opened = file.OpenToWrite(path); !opened.ok())
        return writerFailed(opened);
    CoreStatus filled;
    try {
        filled = fill(file);
    } catch (...) {
        file.Abort();
        throw;
    }
    if (!filled.ok()) {
        // The fill's own message says why; a fill that gave up with nothing
        // to tell, or with Write's status, after the system refused a write
        // is told the writer's way.
        const bool refused = file.Refused();
        CoreStatus discarded = file.Discard();
        const bool writers = filled.id() == 0 || filled.id() == FileWriteIds::NotWritten;
        return refused && writers ? writerFailed(discarded) : filled;
    }
    if (CoreStatus committed = file.Commit(); !committed.ok())
        return writerFailed(committed);
    return CoreStatus();
}

CoreStatus WriteFileWith(const QString& path, const FileFill& fill)
{
    return WriteFileWith(path, fill, nullptr);
}

CoreStatus WriteWholeFile(const QString& path, const QByteArray& bytes)
{
    return WriteFileWith(path, [&bytes](CStdioFile& file) { return file.Write(bytes); });
}

bool CStdioFile::Open(const QString& path, UINT)
{
    Abort();
    m_owned.reset();
    m_device = nullptr;
    m_path = path;
    // A save of it cut short in a rewrite in place is finished first (the
    // status is logged: a reader of lines has no message of its own).
    (void)RecoverCutShortSave(path);
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        return false;
    m_owned = std::move(file);
    m_device = m_owned.get();
    return true;
}

CoreStatus CStdioFile::Close()
{
    if (m_saveFile)
        return CoreStatus(); // finished by WriteFileWith
    if (m_owned)
        m_owned->close();
    m_owned.reset();
    m_device = nullptr;
    return CoreStatus();
}

bool CStdioFile::Refused() const
{
    return m_saveFile && m_saveFile->Failed();
}

QString CStdioFile::FailureReason() const
{
    if (m_saveFile && m_saveFile->Failed())
        return m_saveFile->Reason();
    return m_reason;
}

FileStep CStdioFile::FailedStep() const
{
    if (m_saveFile && m_saveFile->Failed())
        return m_saveFile->Step();
    return m_failedStep;
}

bool CStdioFile::IsOpen() const
{
    return m_device && m_device->isOpen();
}

bool CStdioFile::ReadString(QString& line)
{
    if (!m_device || m_device->atEnd())
        return false;
    QByteArray bytes = m_device->readLine();
    if (bytes.isEmpty())
        return false;
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    line = QString::fromUtf8(bytes);
    return true;
}

void CStdioFile::WriteString(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    QByteArray out;
    out.reserve(bytes.size() + bytes.count('\n'));
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\n' && (i == 0 || bytes[i - 1] != '\r'))
            out.append('\r');
        out.append(c);
    }
    if (const CoreStatus written = Write(out); !written.ok())
        return; // kept: WriteFileWith tells it, and the file is not committed
}

qint64 CStdioFile::GetPosition() const
{
    return m_device ? m_device->pos() : 0;
}

bool CStdioFile::Seek(qint64 position)
{
    return m_device && m_device->seek(position);
}
