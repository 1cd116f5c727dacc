#pragma once
// A text file read and written line by line. Lines are written with CR LF
// ends (a "\n" in the text becomes "\r\n"); reading accepts CR LF or LF.
// Text is UTF-8.
//
// It is also the one way the program writes a file, text or binary: the
// bytes go to a temporary file beside it, which is written out, synced to
// the disk and closed, and only then takes the place of the old file
// (Commit). On any failure (a write, the final sync or close) the old file
// stays as it was, nothing is left beside it, and the status names the
// file and the system's reason ("No space left on device"). A file is
// never written in place. Opening, writing, committing and discarding each
// give a status the compiler does not let a caller drop. A file that was
// neither committed nor given up (Discard, Abort) is discarded by the
// destructor, and noted as dropped unfinished (platform/UnfinishedWrites.h):
// a writer that forgot its Commit tells "done" for a file it never wrote,
// and the tests fail on it.
#include "platform/CoreStatus.h"
#include "platform/Types.h"

#include <QString>
#include <memory>

class QIODevice;
class SaveFileDevice;

namespace FileWriteIds {
// "%s could not be written: %s" (the file, the system's reason), with the
// old file kept.
constexpr UINT NotWritten = 7915;
} // namespace FileWriteIds

class CStdioFile {
public:
    // Open reads only; a file is written through OpenToWrite.
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        typeText = 0x4000,
    };

    CStdioFile();
    // Works on an open device that the caller keeps (a buffer in tests).
    explicit CStdioFile(QIODevice* device);
    // Closes the file. A file opened for writing that was not committed is
    // discarded and the old file stays.
    ~CStdioFile();
    CStdioFile(const CStdioFile&) = delete;
    CStdioFile& operator=(const CStdioFile&) = delete;

    // Opens a file to read. False when it cannot be opened.
    [[nodiscard]] bool Open(const QString& path, UINT flags = modeRead);
    // Opens a file for writing (a temporary file beside it until Commit).
    // Failed with the file and the system's reason.
    CoreStatus OpenToWrite(const QString& path);
    // Writes all the bytes to a file open for writing. Failed with the file
    // and the system's reason when the system refused them (Commit then
    // fails the same way).
    CoreStatus Write(const QByteArray& bytes);
    // Finishes a file opened for writing: what is buffered is written, the
    // file is synced and closed, and it takes the old one's place. On
    // failure the file is discarded, the old one stays, and the status
    // names the file and the reason.
    CoreStatus Commit();
    // Drops what was written after a failure met while writing (an archive
    // or text writer's exception): the old file stays. Failed with the file
    // and the system's reason when the system refused a write; failed with
    // nothing to tell when the writer itself gave up.
    CoreStatus Discard();
    // The system's reason of the last failure to open, write or commit.
    const QString& FailureReason() const { return m_reason; }
    // Finishes the file: Commit's status for one opened for writing, done
    // for one opened to read.
    CoreStatus Close();
    // Drops what was written to a file opened for writing, on purpose: the
    // old file (or none) stays.
    void Abort();
    bool IsOpen() const;

    // Reads the next line without its end; false at the end of the file.
    bool ReadString(QString& line);
    // Writes the text; throws CFileException (with the file and the
    // system's reason) when writing fails.
    void WriteString(const QString& text);

    // The byte position, for going back to the start of a block.
    qint64 GetPosition() const;
    bool Seek(qint64 position);

    const QString& GetFilePath() const { return m_path; }
    QIODevice* Device() const { return m_device; }

private:
    CoreStatus NotWritten() const;

    QIODevice* m_device = nullptr;
    std::unique_ptr<QIODevice> m_owned;
    SaveFileDevice* m_saveFile = nullptr;
    int m_exceptionsAtOpen = 0;
    QString m_path;
    QString m_reason;
};

// Writes a whole file the one way (CStdioFile::Commit): done, or failed
// with the file and the system's reason, the old file kept.
CoreStatus WriteWholeFile(const QString& path, const QByteArray& bytes);

// The system's calls the writer makes on its temporary file, for a test
// that makes the system refuse one (the final sync or close); each is
// called as the POSIX function of its name is.
struct SaveFileSystemCalls {
    long (*write)(int fd, const void* data, unsigned long size);
    int (*fsync)(int fd);
    int (*close)(int fd);
};
// Installs calls (null members: the system's own) and gives those
// installed before.
SaveFileSystemCalls SetSaveFileSystemCalls(const SaveFileSystemCalls& calls);
