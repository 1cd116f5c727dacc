#pragma once
// A text file read and written line by line. Lines are written with CR LF
// ends (a "\n" in the text becomes "\r\n"); reading accepts CR LF or LF.
// Text is UTF-8.
//
// It is also the one way the program writes a file, text or binary, by
// one call: WriteFileWith(path, fill) opens the file, lets fill write it,
// and commits it when fill is done (WriteWholeFile for bytes made in
// memory). The bytes go to a temporary file beside it, which is written
// out, synced to the disk and closed, and only then takes the place of the
// old file. On a failed fill, an exception out of it or any failure (a
// write, the final sync or close) the old file stays as it was, nothing is
// left beside it, and the status names the file and the system's reason
// ("No space left on device"); a folder that does not take the temporary
// file is named. A write the system refused is kept by the writer: the
// writes after it do nothing, and the status of WriteFileWith tells it.
// The steps of the protocol (open, commit, discard) are the writer's own:
// no other code can open a file for writing, nor forget its commit. A
// file opened for writing and dropped unfinished, with no failure met and
// no exception on its way, is noted and logged
// (platform/UnfinishedWrites.h): the tests fail on it.
//
// The file written is the one the system reaches through the path (links
// followed, a link stays a link; ReachedFile.h), and keeps the old one's
// mode, owner and group; a file a new one cannot stand for (more names, an
// owner, group or mode a new file cannot be given) is rewritten in place,
// every name reading the new bytes or the old ones (SaveFileDevice.h). The
// temporary files are hidden, locked while in use, removed by the next
// write of the file when a killed save left them, and passed over by the
// readers of a folder (WritersOwnFiles.h). A rewrite in place killed in
// the middle is put right by the next look at the file (RecoverCutShortSave,
// RewriteInPlace.h). Each part of the writer is a file of its own in
// core/elements: SaveSystemCalls, ReachedFile, SaveOwnFiles,
// RewriteInPlace, SaveFileDevice (internal to core/elements).
#include "core/elements/WritersOwnFiles.h"
#include "platform/CoreStatus.h"
#include "platform/Types.h"

#include <QString>
#include <functional>
#include <memory>

class CStdioFile;
class QIODevice;
namespace writer_detail {
class SaveFileDevice;
}
struct StdioFileProtocol;

// What writes a file's contents to the open writer (Write, WriteString, or
// a writer on Device(), an archive): done, or failed with what to tell.
using FileFill = std::function<CoreStatus(CStdioFile& file)>;

// Writes a file the one way: opens it (a temporary file beside it), lets
// fill write it, and commits it when fill is done. Failed with the file
// and the system's reason when the system refused to open it, a write
// (fill failing with nothing to tell or with Write's status), the sync or
// the rename; else with fill's own status when it failed. Either way the
// old file stays. An exception out of fill leaves the old file too, and goes
// on to the caller.
[[nodiscard]] CoreStatus WriteFileWith(const QString& path, const FileFill& fill);

// The writer's step the system refused: the file not opened (no temporary
// file beside it, a file the user may not write), a write (while fill
// writes, or what was buffered at the end), the final sync or close, or
// the file's taking the old one's place (a rename, a rewrite in place).
enum class FileStep { Open, Write, Sync, Commit };

// A failure of the writer itself: the step the system refused, the
// system's reason, and the writer's own status for it (the file and the
// reason, and whether the old file stays as it was).
struct WriteFailure {
    FileStep step;
    QString reason;
    CoreStatus own;
};
// How a caller tells a failure of the writer itself in its own words:
// given the failure, the status to give.
using FileNotWritten = std::function<CoreStatus(const WriteFailure& failure)>;
// The same, the writer's own failures told by told (an exception out of it
// goes on to the caller; nothing of the file is open then).
[[nodiscard]] CoreStatus WriteFileWith(const QString& path, const FileFill& fill, const FileNotWritten& told);

namespace FileWriteIds {
// "%s could not be written: %s" (the file, the system's reason), with the
// old file kept.
constexpr UINT NotWritten = 7915;
// The reason a folder gives when it does not take the temporary file:
// "The folder %s does not take a new file: %s" (the folder, the system's
// reason).
constexpr UINT FolderRefused = 7908;
// The reason of a rewrite in place whose old bytes could not be put back:
// "%s, and its old contents could not be put back: they are kept in %s"
// (the system's reason, the file that keeps them).
constexpr UINT OldBytesKept = 7909;
// "%s could not be written: %s" (the file, the reason), the old file not
// whole: the reason says where its old contents are.
constexpr UINT NotWrittenOldKeptAside = 7910;
// "The save of %s was cut short; its contents from before that save were
// put back." (the file): told where a file is opened.
constexpr UINT CutShortPutBack = 7911;
// "%s was changed after a save of it was cut short; its contents from
// before that save are kept in %s." (the file, the file that keeps them):
// told where a file is opened, the file left as it is.
constexpr UINT CutShortChangedSince = 8170;
// "The save of %s was cut short, and its contents from before that save
// could not be put back: %s. They are kept in %s." (the file, the system's
// reason, the file that keeps them): told where a file is opened.
constexpr UINT CutShortNotPutBack = 8171;
} // namespace FileWriteIds

class CStdioFile {
public:
    // Open reads only; a file is written through WriteFileWith.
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
    // Writes all the bytes. Failed with the file and the system's reason
    // when the system refused them; the refusal is kept, and the file is
    // not committed.
    CoreStatus Write(const QByteArray& bytes);
    // Writes the text. A refusal is kept as Write's is: the writes after it
    // do nothing, and the status of WriteFileWith tells it with the file
    // and the system's reason.
    void WriteString(const QString& text);
    // Whether the system refused a write to the file being written (the
    // writes after it do nothing), for a fill that stops at once.
    [[nodiscard]] bool Refused() const;
    // Closes a file opened to read: done. A file being written is finished
    // by WriteFileWith alone.
    CoreStatus Close();
    bool IsOpen() const;

    // Reads the next line without its end; false at the end of the file.
    bool ReadString(QString& line);

    // The byte position, for going back to the start of a block.
    qint64 GetPosition() const;
    bool Seek(qint64 position);

    const QString& GetFilePath() const { return m_path; }
    QIODevice* Device() const { return m_device; }

private:
    // The system's reason of the last failure to open, write or commit
    // (of a write refused while a fill writes, at once): told through
    // WriteFileWith's status.
    QString FailureReason() const;
    // The step the system refused, with that reason.
    FileStep FailedStep() const;
    // The protocol's steps, for WriteFileWith (and for the tests of the
    // protocol itself, StdioFileProtocol) only.
    friend CoreStatus WriteFileWith(const QString& path, const FileFill& fill, const FileNotWritten& told);
    friend struct StdioFileProtocol;

    // Opens a file for writing (a temporary file beside it until Commit).
    // Failed with the file and the system's reason.
    CoreStatus OpenToWrite(const QString& path);
    // Finishes a file opened for writing: what is buffered is written, the
    // file is synced and closed, and it takes the old one's place. On
    // failure the file is discarded, the old one stays, and the status
    // names the file and the reason.
    CoreStatus Commit();
    // Drops what was written after a failure: the old file stays. Failed
    // with the file and the system's reason when the system refused a
    // write; failed with nothing to tell otherwise.
    CoreStatus Discard();
    // Drops what was written to a file opened for writing: the old file
    // (or none) stays.
    void Abort();
    CoreStatus NotWritten() const;

    QIODevice* m_device = nullptr;
    std::unique_ptr<QIODevice> m_owned;
    writer_detail::SaveFileDevice* m_saveFile = nullptr;
    int m_exceptionsAtOpen = 0;
    QString m_path;
    QString m_reason;
    FileStep m_failedStep = FileStep::Open;
};

// Finishes what a rewrite in place of the file path reaches left when it
// was cut short (RewriteInPlace.h): done, with CutShortPutBack where the
// file's old bytes were put back, CutShortChangedSince for old bytes kept
// of a file changed since, CutShortNotPutBack for old bytes that could not
// be put back (the file not written), each logged too; with nothing to
// tell otherwise. Leftovers not acted on stay.
CoreStatus RecoverCutShortSave(const QString& path);

// Writes a whole file the one way (WriteFileWith): done, or failed with
// the file and the system's reason, the old file kept.
[[nodiscard]] CoreStatus WriteWholeFile(const QString& path, const QByteArray& bytes);

// The system's calls the writer makes on its own files, for a test that
// makes the system refuse one (the final sync or close, a lock, a mode or
// a group); each is called as the POSIX function of its name is.
struct SaveFileSystemCalls {
    long (*write)(int fd, const void* data, unsigned long size) = nullptr;
    int (*fsync)(int fd) = nullptr;
    int (*close)(int fd) = nullptr;
    int (*flock)(int fd, int operation) = nullptr;
    int (*fchmod)(int fd, unsigned mode) = nullptr;
    int (*fchown)(int fd, unsigned owner, unsigned group) = nullptr;
};
// Installs calls (null members: the system's own) and gives those
// installed before.
SaveFileSystemCalls SetSaveFileSystemCalls(const SaveFileSystemCalls& calls);
