#pragma once
// A text file read and written line by line. Lines are written with CR LF
// ends (a "\n" in the text becomes "\r\n"); reading accepts CR LF or LF.
// Text is UTF-8.
//
// It is also the one way the program writes a file, text or binary: the
// bytes go to a temporary file beside it, which is flushed and then takes
// the place of the old file (Commit, Close). On any failure the old file
// stays as it was, nothing is left beside it, and the status names the
// file and the system's reason ("No space left on device"). A file that
// was never committed is discarded: nothing is finished by the destructor.
#include "platform/CoreStatus.h"
#include "platform/Types.h"

#include <QString>
#include <memory>

class QIODevice;
class QSaveFile;

namespace FileWriteIds {
// "%s could not be written: %s" (the file, the system's reason), with the
// old file kept.
constexpr UINT NotWritten = 7915;
} // namespace FileWriteIds

class CStdioFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        modeCreate = 0x1000,
        typeText = 0x4000,
    };

    CStdioFile();
    // Works on an open device that the caller keeps (a buffer in tests).
    explicit CStdioFile(QIODevice* device);
    // Closes the file. A file opened for writing that was not committed
    // (Close, Commit) is discarded and the old file stays.
    ~CStdioFile();
    CStdioFile(const CStdioFile&) = delete;
    CStdioFile& operator=(const CStdioFile&) = delete;

    // Opens a file (modeRead, or modeWrite | modeCreate). False on failure.
    bool Open(const QString& path, UINT flags);
    // Opens a file for writing (a temporary file beside it until Commit).
    // Failed with the file and the system's reason.
    CoreStatus OpenToWrite(const QString& path);
    // Writes all the bytes to a file open for writing; false when the
    // system refused them (Commit then fails with its reason).
    bool Write(const QByteArray& bytes);
    // Finishes a file opened for writing: what is buffered is written, and
    // the file takes the old one's place. On failure the file is discarded,
    // the old one stays, and the status names the file and the reason.
    CoreStatus Commit();
    // Drops what was written after a failure met while writing (an archive
    // or text writer's exception): the old file stays. Failed with the file
    // and the system's reason when the system refused a write; failed with
    // nothing to tell when the writer itself gave up.
    CoreStatus Discard();
    // The system's reason of the last failure to open, write or commit.
    const QString& FailureReason() const { return m_reason; }
    // Finishes the file (Commit for one opened for writing); throws
    // CFileException with Commit's message when it cannot be written.
    void Close();
    // Drops what was written to a file opened for writing: the old file
    // (or none) stays.
    void Abort();
    bool IsOpen() const;

    // Reads the next line without its end; false at the end of the file.
    bool ReadString(QString& line);
    // Writes the text; throws CFileException when writing fails.
    void WriteString(const QString& text);

    // The byte position, for going back to the start of a block.
    qint64 GetPosition() const;
    bool Seek(qint64 position);

    const QString& GetFilePath() const { return m_path; }
    QIODevice* Device() const { return m_device; }

private:
    QIODevice* m_device = nullptr;
    std::unique_ptr<QIODevice> m_owned;
    QSaveFile* m_saveFile = nullptr;
    QString m_path;
    QString m_reason;
    bool m_writeFailed = false;
};

// Writes a whole file the one way (CStdioFile::Commit): done, or failed
// with the file and the system's reason, the old file kept.
CoreStatus WriteWholeFile(const QString& path, const QByteArray& bytes);
