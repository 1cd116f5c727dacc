#include "core/elements/RewriteInPlace.h"

#include "core/elements/ReachedFile.h"
#include "core/elements/SaveFileDevice.h"
#include "core/elements/SaveOwnFiles.h"
#include "core/elements/SaveSystemCalls.h"
#include "core/elements/StdioFile.h"

#include <QFile>
#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace writer_detail {

namespace {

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

} // namespace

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
void SaveFileDevice::RewriteInPlace()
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

} // namespace writer_detail

CoreStatus RecoverCutShortSave(const QString& path)
{
    using namespace writer_detail;
    QByteArray reached;
    int error = 0;
    if (!ReachedFile(QFile::encodeName(path), reached, error))
        return CoreStatus();
    const qsizetype slash = reached.lastIndexOf('/');
    const QByteArray folder = reached.left(slash + 1);
    const QByteArray name = reached.mid(slash + 1);
    return NoteRewriteLook(FinishCutShortRewrites(folder, name, ListOwnFiles(folder, name)), reached);
}
