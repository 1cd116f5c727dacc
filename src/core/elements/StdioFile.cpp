#include "core/elements/StdioFile.h"

#include "core/elements/SaveFileDevice.h"
#include "platform/UnfinishedWrites.h"

#include <QDir>
#include <QFile>
#include <QIODevice>

#include <exception>
#include <memory>
#include <utility>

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
    auto file = std::make_unique<writer_detail::SaveFileDevice>();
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
    writer_detail::SaveFileDevice* f = std::exchange(m_saveFile, nullptr);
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
