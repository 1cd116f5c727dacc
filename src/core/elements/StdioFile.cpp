#include "core/elements/StdioFile.h"

#include "platform/Exceptions.h"

#include <QFile>
#include <QSaveFile>

#include <exception>

CStdioFile::CStdioFile() = default;

CStdioFile::CStdioFile(QIODevice* device) : m_device(device) {}

void CStdioFile::Abort()
{
    if (m_saveFile && m_saveFile->isOpen())
        m_saveFile->cancelWriting();
}

CStdioFile::~CStdioFile()
{
    if (m_saveFile && m_saveFile->isOpen()) {
        if (std::uncaught_exceptions() == 0)
            m_saveFile->commit();
        else
            m_saveFile->cancelWriting();
    }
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
            auto file = std::make_unique<QSaveFile>(path);
            if (!file->open(QIODevice::WriteOnly))
                return false;
            m_saveFile = file.get();
            m_owned = std::move(file);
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
        std::unique_ptr<QIODevice> owned = std::move(m_owned);
        QSaveFile* f = m_saveFile;
        m_saveFile = nullptr;
        m_device = nullptr;
        // What the buffer still holds is written first: a commit would
        // take a file cut short by a failed last write (a full disk) as a
        // whole one. Left uncommitted, the file is discarded.
        if (f->isOpen() && (!f->flush() || !f->commit()))
            throw CFileException(CFileException::generic, m_path,
                                 QStringLiteral("The file %1 could not be written").arg(m_path));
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
    if (!m_device || m_device->write(out) != out.size())
        throw CFileException(CFileException::generic, m_path,
                             QStringLiteral("The file %1 could not be written").arg(m_path));
}

qint64 CStdioFile::GetPosition() const
{
    return m_device ? m_device->pos() : 0;
}

bool CStdioFile::Seek(qint64 position)
{
    return m_device && m_device->seek(position);
}
