#include "core/elements/StdioFile.h"

#include "platform/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <utility>

CStdioFile::CStdioFile() = default;

CStdioFile::CStdioFile(QIODevice* device) : m_device(device) {}

void CStdioFile::Abort()
{
    if (m_saveFile && m_saveFile->isOpen())
        m_saveFile->cancelWriting();
    m_writeFailed = false;
}

CStdioFile::~CStdioFile()
{
    // Only Commit finishes a file: one left open is dropped, never taken
    // for whole unseen.
    Abort();
}

CoreStatus CStdioFile::OpenToWrite(const QString& path)
{
    m_owned.reset();
    m_saveFile = nullptr;
    m_device = nullptr;
    m_path = path;
    m_reason.clear();
    auto file = std::make_unique<QSaveFile>(path);
    if (!file->open(QIODevice::WriteOnly)) {
        m_reason = file->errorString();
        return CoreStatus::Failed(FileWriteIds::NotWritten, {QDir::toNativeSeparators(path), m_reason});
    }
    m_saveFile = file.get();
    m_owned = std::move(file);
    m_device = m_owned.get();
    return CoreStatus();
}

bool CStdioFile::Write(const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qint64 left = bytes.size();
    // A write cut short (the system took part of the bytes) is followed by
    // one for the rest, which the system refuses with its reason.
    while (left > 0) {
        const qint64 written = m_device ? m_device->write(data, left) : -1;
        if (written <= 0) {
            if (m_device)
                m_reason = m_device->errorString();
            m_writeFailed = true;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

CoreStatus CStdioFile::Commit()
{
    const QString path = m_path;
    auto failed = [&] {
        return CoreStatus::Failed(FileWriteIds::NotWritten, {QDir::toNativeSeparators(path), m_reason});
    };
    if (!m_saveFile)
        return failed();
    std::unique_ptr<QIODevice> owned = std::move(m_owned);
    QSaveFile* f = m_saveFile;
    m_saveFile = nullptr;
    m_device = nullptr;
    // A write refused on the way (also one through Device() by another
    // writer, an archive) fails the file with the system's reason.
    bool wroteAll = !std::exchange(m_writeFailed, false);
    if (wroteAll && f->error() != QFileDevice::NoError) {
        m_reason = f->errorString();
        wroteAll = false;
    }
    // What the buffer still holds is written first: a commit would take a
    // file cut short by a failed last write (a full disk) as a whole one.
    // A flush cut short gives no reason of the system's; the flush again
    // meets the refusal itself.
    if (!wroteAll || !f->isOpen() || (!f->flush() && !f->flush())) {
        if (wroteAll)
            m_reason = f->errorString();
        f->cancelWriting();
        return failed();
    }
    if (!f->commit()) {
        m_reason = f->errorString();
        return failed();
    }
    return CoreStatus();
}

CoreStatus CStdioFile::Discard()
{
    const bool refused = m_writeFailed || (m_saveFile && m_saveFile->error() != QFileDevice::NoError);
    if (m_reason.isEmpty() && m_saveFile && m_saveFile->error() != QFileDevice::NoError)
        m_reason = m_saveFile->errorString();
    Abort();
    if (!refused)
        return CoreStatus::Failed();
    return CoreStatus::Failed(FileWriteIds::NotWritten, {QDir::toNativeSeparators(m_path), m_reason});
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

bool CStdioFile::Open(const QString& path, UINT flags)
{
    m_owned.reset();
    m_saveFile = nullptr;
    m_device = nullptr;
    m_path = path;
    if (flags & (modeWrite | modeReadWrite)) {
        if (flags & modeReadWrite) {
            auto file = std::make_unique<QFile>(path);
            QIODevice::OpenMode mode = QIODevice::ReadWrite;
            if (flags & modeCreate)
                mode |= QIODevice::Truncate;
            if (!file->open(mode))
                return false;
            m_owned = std::move(file);
        } else {
            return OpenToWrite(path).ok();
        }
    } else {
        auto file = std::make_unique<QFile>(path);
        if (!file->open(QIODevice::ReadOnly))
            return false;
        m_owned = std::move(file);
    }
    m_device = m_owned.get();
    return true;
}

void CStdioFile::Close()
{
    if (m_saveFile) {
        // A save file is finished by commit (it must not be closed).
        const CoreStatus committed = Commit();
        if (!committed.ok())
            throw CFileException(CFileException::generic, m_path, committed.Text());
        return;
    }
    if (m_owned)
        m_owned->close();
    m_owned.reset();
    m_device = nullptr;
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
    const bool written = m_saveFile ? Write(out) : m_device && m_device->write(out) == out.size();
    if (!written) {
        if (m_device)
            m_reason = m_device->errorString();
        throw CFileException(CFileException::generic, m_path,
                             CoreStatus::Failed(FileWriteIds::NotWritten, {QDir::toNativeSeparators(m_path), m_reason}).Text());
    }
}

qint64 CStdioFile::GetPosition() const
{
    return m_device ? m_device->pos() : 0;
}

bool CStdioFile::Seek(qint64 position)
{
    return m_device && m_device->seek(position);
}
