/*
 * Names, makes, finds, locks and removes the files that the writer keeps beside the file it saves.
 * A name carries a tag, random letters shared by the files of one rewrite, and for old bytes the
 * inode in hex, so that a later look can sort them by name alone. An exclusive flock tells a file
 * in use from a leftover: it is taken when a file is made and must be won before a leftover is
 * touched. ListOwnFiles reads the folder once, and its lists serve both the recovery of rewrites
 * and RemoveLeftovers.
 */
#include "core/elements/SaveOwnFiles.h"

#include "core/elements/SaveSystemCalls.h"
#include "core/elements/WritersOwnFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cctype>
#include <cerrno>
#include <set>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace writer_detail {

namespace {

// Whether a lock refused for that reason is refused by a system that does
// not lock at all (a network mount without a lock manager, a shared-folder
// driver): its files are written without a lock.
bool DoesNotLock(int error)
{
    return error == ENOLCK || error == EOPNOTSUPP || error == EINVAL || error == ENOSYS;
}

// In bytes, not characters: the limit that OwnFilePrefix shortens names to meet.
constexpr qsizetype kLongestName = 255;

bool IsOwnFileOf(const QByteArray& entry, const QByteArray& prefix)
{
    if (entry.size() != prefix.size() + kRandomLetters || !entry.startsWith(prefix))
        return false;
    for (qsizetype i = prefix.size(); i < entry.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(entry[i])))
            return false;
    return true;
}

// Reads a name of the writer's own: ".<name>.varno-<tag>-XXXXXX", or for
// old bytes ".<name>.varno-<tag>-<inode>-XXXXXX". False for any other name.
bool ReadOwnName(const QByteArray& entry, const char*& tag, OwnFile& own)
{
    // The letters are cut off the end first, so dots and dashes in the file's own name do no harm.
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
            // The constant itself is handed out, not a copy: ListOwnFiles picks the list by
            // comparing addresses.
            tag = t;
            return true;
        }
    // With ".a.txt.varno-kept-1f-abc123", rest is ".a.txt.varno-kept-1f": the hex is "1f" and what
    // stands before the dash ends in the tag. Sixteen digits hold any 64-bit inode.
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

} // namespace

QByteArray OwnFilePrefix(const QByteArray& name, const char* tag)
{
    const QByteArray tail = QByteArray(".varno-") + tag + '-';
    QByteArray stem = name;
    // For the tag "kept" the tail takes 12 bytes and the letters 6, which leaves 255 - 1 - 12 - 6
    // = 236 bytes for the name.
    const qsizetype room = kLongestName - 1 - tail.size() - kRandomLetters;
    if (stem.size() > room) {
        stem.truncate(room);
        // No character is cut in two: continuation bytes of UTF-8 go too.
        while (!stem.isEmpty() && (static_cast<unsigned char>(stem.back()) & 0xC0) == 0x80)
            stem.chop(1);
        // What is left at the end may be the lead byte of the character just cut; it goes too.
        if (!stem.isEmpty() && (static_cast<unsigned char>(stem.back()) & 0x80))
            stem.chop(1);
    }
    return '.' + stem + tail;
}

QByteArray InodeTag(const char* tag, ino_t inode)
{
    // Lowercase hex without padding, the only form ReadOwnName accepts: inode 255 with "kept"
    // gives "kept-ff".
    return QByteArray(tag) + '-' + QByteArray::number(qulonglong(inode), 16);
}

// Returns the locked descriptor, -2 when the name is taken and another is worth trying, or -1 for
// any other refusal, with errno set for both.
int MakeOwnFileNamed(const QByteArray& name, mode_t mode)
{
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        return errno == EEXIST ? -2 : -1;
    // Locked at once; a writer that looks for leftovers may hold it for a
    // moment and remove it, and the name is taken then.
    const int refused = SystemFlock(fd, LOCK_EX | LOCK_NB) != 0 && !DoesNotLock(errno) ? errno : 0;
    struct stat mine {}, named {};
    // Between the open and the lock the name may have been removed or given to another file; only
    // the same inode and device under it prove that the locked file is still reachable there.
    const bool ours = ::fstat(fd, &mine) == 0 && ::stat(name.constData(), &named) == 0 &&
                      mine.st_ino == named.st_ino && mine.st_dev == named.st_dev;
    if (ours && !refused)
        return fd;
    // Never written: one still under its name is of no use to anyone.
    if (ours)
        (void)::unlink(name.constData());
    (void)::close(fd);
    // Set last, since the unlink and close above may overwrite errno, which callers report.
    errno = refused ? refused : EEXIST;
    return !ours || refused == EWOULDBLOCK || refused == EAGAIN ? -2 : -1;
}

int MakeOwnFile(const QByteArray& folder, const QByteArray& prefix, QByteArray& made, mode_t mode)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = folder + prefix;
        // The array's size counts its closing zero, so one is taken off to draw from the 62
        // letters and digits.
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

OwnFiles ListOwnFiles(const QByteArray& folder, const QByteArray& name)
{
    OwnFiles own;
    // True when the name was not shortened: up to 236 bytes for this tag. Longer names may share a
    // prefix, so such a match does not prove whose file it is.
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
        // Old bytes named by inode leave this false; they are matched by inode in
        // FinishCutShortRewrites.
        file.ofName = !file.byInode && IsOwnFileOf(entryName, OwnFilePrefix(name, tag));
        (tag == kSaveTag ? own.save : tag == kKeepingTag ? own.keeping : own.kept).push_back(file);
    }
    ::closedir(dir);
    return own;
}

int HoldLeftover(const QByteArray& path)
{
    // A link is refused instead of followed, and a pipe under that name cannot block the open.
    int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat held {}, named {};
    // Any refusal of the lock counts as held, even on a system that does not lock. The caller owns
    // the descriptor returned and keeps the lock until it closes it.
    if (SystemFlock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
        ::lstat(path.constData(), &named) == 0 && held.st_ino == named.st_ino && held.st_dev == named.st_dev)
        return fd;
    (void)::close(fd);
    return -1;
}

bool RemoveLeftover(const QByteArray& path)
{
    // The name goes while the lock is held, so a writer that has just made the file finds its name
    // gone and picks another.
    const int fd = HoldLeftover(path);
    if (fd < 0)
        return false;
    (void)::unlink(path.constData()); // one already gone is as good
    (void)::close(fd);
    return true;
}

void RemoveLeftovers(const QByteArray& folder, const OwnFiles& own)
{
    // New bytes with the letters of kept old bytes stay, because they are what a later look judges
    // the file against. The kept bytes themselves are not removed here.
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

} // namespace writer_detail

bool IsWritersOwnFile(const QString& fileName)
{
    // The same pattern as ReadOwnName takes apart: a change of tags, letters or inode form must be
    // made in both.
    static const QRegularExpression own(
        QStringLiteral("^\\..*\\.varno-(save|(keeping|kept)(-[0-9a-f]{1,16})?)-[A-Za-z0-9]{6}$"),
                                        QRegularExpression::DotMatchesEverythingOption);
    return own.match(fileName).hasMatch();
}

bool IsWritersLeftover(const QString& path)
{
    // Checked before the lock is tried, so that no other file is opened or locked.
    if (!IsWritersOwnFile(QFileInfo(path).fileName()))
        return false;
    const int fd = writer_detail::HoldLeftover(QFile::encodeName(path));
    if (fd < 0)
        return false;
    (void)::close(fd); // only looked at
    return true;
}
