#include "core/projectbase/FileStamp.h"

#include <QFile>
#include <QHashFunctions>

#include <sys/stat.h>
#include <time.h>

namespace {
struct StampedIdentity {
    bool known = false;
    qint64 size = -1;
    qint64 modifiedNs = 0;
    quint64 device = 0;
    quint64 inode = 0;
};

StampedIdentity StampedIdentityOf(int handle)
{
    StampedIdentity id;
    struct stat st {};
    if (handle < 0 || ::fstat(handle, &st) != 0)
        return id;
    id.known = true;
    id.size = static_cast<qint64>(st.st_size);
    id.modifiedNs = static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000LL + static_cast<qint64>(st.st_mtim.tv_nsec);
    id.device = static_cast<quint64>(st.st_dev);
    id.inode = static_cast<quint64>(st.st_ino);
    return id;
}
qint64 NowNs()
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<qint64>(now.tv_sec) * 1000000000LL + static_cast<qint64>(now.tv_nsec);
}

// A file time closer than this to the stamp's own time may hide a later
// write in the same tick of the file system's clock.
constexpr qint64 kRacyNs = 2000000000LL;
} // namespace

CFileStamp CFileStamp::Of(QFile& file, bool withBytes)
{
    CFileStamp stamp;
    const qint64 stampedNs = NowNs();
    const StampedIdentity id = StampedIdentityOf(file.handle());
    if (!id.known)
        return stamp;
    stamp.m_size = id.size;
    stamp.m_modifiedNs = id.modifiedNs;
    stamp.m_device = id.device;
    stamp.m_inode = id.inode;
    stamp.m_stampedNs = stampedNs;
    if (!withBytes) {
        stamp.m_stamped = true;
        return stamp;
    }
    if (!file.seek(0))
        return {};
    // The bytes in whole chunks (a short read is filled up first, so that
    // the same bytes always hash alike), each hashed with the hash so far
    // as its seed.
    constexpr qint64 kChunk = 1 << 20;
    QByteArray chunk(kChunk, Qt::Uninitialized);
    size_t hash = 0x5157a3c1;
    qint64 total = 0;
    for (bool end = false; !end;) {
        qint64 filled = 0;
        while (filled < kChunk) {
            const qint64 got = file.read(chunk.data() + filled, kChunk - filled);
            if (got < 0)
                return {};
            if (got == 0) {
                end = true;
                break;
            }
            filled += got;
        }
        if (filled > 0)
            hash = qHashBits(chunk.constData(), static_cast<size_t>(filled), hash);
        total += filled;
    }
    if (total != id.size)
        return {}; // it changed while it was read
    stamp.m_hash = hash;
    stamp.m_hashed = true;
    stamp.m_stamped = true;
    return stamp;
}

CFileStamp CFileStamp::OfPath(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    return Of(file);
}

bool CFileStamp::ChangedAt(const QString& path) const
{
    if (IsEmpty() || path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const StampedIdentity id = StampedIdentityOf(file.handle());
    if (!id.known)
        return false;
    if (id.size != m_size)
        return true;
    const bool sameIdentity = id.modifiedNs == m_modifiedNs && id.device == m_device && id.inode == m_inode;
    if (!m_hashed)
        return !sameIdentity;
    if (sameIdentity && m_stampedNs - m_modifiedNs >= kRacyNs)
        return false;
    const CFileStamp now = Of(file);
    return !now.IsEmpty() && now.m_hash != m_hash;
}
