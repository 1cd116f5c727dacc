#pragma once
// A text file read and written line by line. Lines are written with CR LF
// ends (a "\n" in the text becomes "\r\n"); reading accepts CR LF or LF.
// Text is UTF-8. A file opened for writing is written to a temporary file
// beside it and takes the place of the old file when it is closed.
#include "platform/Types.h"

#include <QString>
#include <memory>

class QIODevice;
class QSaveFile;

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
    // Closes the file. A file written without an error in flight is kept;
    // one left by an exception is discarded and the old file stays.
    ~CStdioFile();
    CStdioFile(const CStdioFile&) = delete;
    CStdioFile& operator=(const CStdioFile&) = delete;

    // Opens a file (modeRead, or modeWrite | modeCreate). False on failure.
    bool Open(const QString& path, UINT flags);
    // Finishes the file; throws CFileException when it cannot be written.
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
};
