#include "core/elements/SaveFileDevice.h"

#include "core/elements/ReachedFile.h"
#include "core/elements/RewriteInPlace.h"
#include "core/elements/SaveOwnFiles.h"
#include "core/elements/SaveSystemCalls.h"
#include "platform/Resources.h"

#include <QFile>

#include <cerrno>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace writer_detail {

bool SaveFileDevice::Create(const QString& path, QString& reason)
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

QString SaveFileDevice::Reason() const
{
    if (!m_error)
        return QString();
    if (!m_keptPath.isEmpty())
        return FormatResString(FileWriteIds::OldBytesKept, {SystemReason(m_error), Native(m_keptPath)});
    return SystemReason(m_error);
}

bool SaveFileDevice::Finish()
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

void SaveFileDevice::Cancel()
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

qint64 SaveFileDevice::writeData(const char* data, qint64 size)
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

void SaveFileDevice::WriteBuffer()
{
    if (!m_error && !m_buffer.isEmpty())
        m_error = WriteAll(m_fd, m_buffer.constData(), m_buffer.size());
    m_buffer.clear();
}

} // namespace writer_detail
