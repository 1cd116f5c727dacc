#include "core/elements/StdioFile.h"

#include "platform/Exceptions.h"
#include "platform/UnfinishedWrites.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <exception>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

SaveFileSystemCalls g_systemCalls{nullptr, nullptr, nullptr};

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

QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

SaveFileSystemCalls SetSaveFileSystemCalls(const SaveFileSystemCalls& calls)
{
    return std::exchange(g_systemCalls, calls);
}

// The temporary file beside the one to write: bytes are gathered in a
// buffer and written out in pieces, and the first refusal is kept with the
// system's reason (a piece the system took only in part is followed by one
// for the rest, which meets the refusal itself). Finish syncs and closes
// the file and renames it over the old one; a file not finished is removed.
class SaveFileDevice : public QIODevice {
public:
    ~SaveFileDevice() override { Cancel(); }

    // Makes the temporary file beside path (the file a link names, for a
    // link). False with the system's reason when it cannot be made.
    bool Create(const QString& path, QString& reason)
    {
        const QFileInfo info(path);
        m_final = info.isSymLink() ? info.symLinkTarget() : path;
        const QByteArray final = QFile::encodeName(m_final);
        struct stat old {};
        const bool exists = ::stat(final.constData(), &old) == 0;
        // A file the user may not write is not replaced either.
        if (exists && ::access(final.constData(), W_OK) != 0) {
            reason = SystemReason(errno);
            return false;
        }
        static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        // The temporary file is named after the file, shortened where the
        // file's own name leaves no room for the 7 bytes of its ending.
        constexpr qsizetype kLongestName = 255;
        const qsizetype slash = final.lastIndexOf('/');
        QByteArray stem = final;
        if (final.size() - (slash + 1) > kLongestName - 7)
            stem.truncate(slash + 1 + kLongestName - 7);
        for (int attempt = 0; attempt < 100; ++attempt) {
            QByteArray name = stem + '.';
            for (int i = 0; i < 6; ++i)
                name += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)];
            const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno == EEXIST)
                continue;
            if (fd < 0) {
                reason = SystemReason(errno);
                return false;
            }
            m_fd = fd;
            m_temp = name;
            // The new file keeps the old one's permissions where the system
            // allows it.
            if (exists)
                (void)::fchmod(fd, old.st_mode & 07777);
            return open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        }
        reason = SystemReason(EEXIST);
        return false;
    }

    bool Failed() const { return m_error != 0; }
    QString Reason() const { return m_error ? SystemReason(m_error) : QString(); }

    // Writes what is buffered, syncs the file to the disk, closes it and
    // puts it in the old file's place. False (the temporary file removed)
    // with the system's reason on the first refusal.
    bool Finish()
    {
        if (!m_error)
            WriteBuffer();
        if (!m_error && SystemFsync(m_fd) != 0)
            m_error = errno;
        if (!m_error) {
            const int fd = std::exchange(m_fd, -1);
            if (SystemClose(fd) != 0)
                m_error = errno;
        }
        if (!m_error && ::rename(m_temp.constData(), QFile::encodeName(m_final).constData()) != 0)
            m_error = errno;
        if (m_error) {
            Cancel();
            return false;
        }
        m_temp.clear();
        QIODevice::close();
        return true;
    }

    // Drops the temporary file.
    void Cancel()
    {
        if (m_fd >= 0)
            (void)::close(std::exchange(m_fd, -1)); // what was written is dropped
        if (!m_temp.isEmpty())
            ::unlink(std::exchange(m_temp, QByteArray()).constData());
        if (isOpen())
            QIODevice::close();
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        if (m_error || m_fd < 0)
            return -1;
        m_buffer.append(data, size);
        if (m_buffer.size() >= kPiece)
            WriteBuffer();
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
        const char* at = m_buffer.constData();
        qsizetype left = m_buffer.size();
        while (left > 0 && !m_error) {
            errno = 0;
            const long written = SystemWrite(m_fd, at, static_cast<unsigned long>(left));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                // A write that takes nothing without a reason: the disk is full.
                m_error = written < 0 && errno != 0 ? errno : ENOSPC;
                break;
            }
            at += written;
            left -= written;
        }
        m_buffer.clear();
    }

    QString m_final;
    QByteArray m_temp;
    QByteArray m_buffer;
    int m_fd = -1;
    int m_error = 0;
};

CStdioFile::CStdioFile() = default;

CStdioFile::CStdioFile(QIODevice* device) : m_device(device) {}

CStdioFile::~CStdioFile()
{
    // Only Commit finishes a file: one left open is dropped, never taken
    // for whole unseen. Left without a failure or an exception on its way,
    // its writer forgot to finish it.
    if (m_saveFile && !m_saveFile->Failed() && std::uncaught_exceptions() <= m_exceptionsAtOpen)
        NoteUnfinishedWriteDropped();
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
        return NotWritten();
    }
    return CoreStatus();
}

CoreStatus CStdioFile::Discard()
{
    const bool refused = m_saveFile && m_saveFile->Failed();
    if (refused)
        m_reason = m_saveFile->Reason();
    Abort();
    if (!refused)
        return CoreStatus::Failed();
    return NotWritten();
}

CoreStatus WriteWholeFile(const QString& path, const QByteArray& bytes)
{
    CStdioFile file;
    CoreStatus opened = file.OpenToWrite(path);
    if (!opened.ok())
        return opened;
    (void)file.Write(bytes); // a refusal is told by the commit, with its reason
    return file.Commit();
}

bool CStdioFile::Open(const QString& path, UINT)
{
    Abort();
    m_owned.reset();
    m_device = nullptr;
    m_path = path;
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
        return Commit();
    if (m_owned)
        m_owned->close();
    m_owned.reset();
    m_device = nullptr;
    return CoreStatus();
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
    const CoreStatus written = Write(out);
    if (!written.ok())
        throw CFileException(CFileException::generic, m_path, written.Text());
}

qint64 CStdioFile::GetPosition() const
{
    return m_device ? m_device->pos() : 0;
}

bool CStdioFile::Seek(qint64 position)
{
    return m_device && m_device->seek(position);
}
