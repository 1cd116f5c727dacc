#pragma once
// A read-only text file of the universal-file readers: the file is read in
// large blocks and handed out line by line, with "\n" and "\r\n" line ends,
// and positions are byte offsets from the start of the file.
#include "platform/Exceptions.h"

#include <QFile>
#include <QString>

#include <memory>
#include <string_view>

// The cause of a failed file operation, in the numbering of CFileException.
CFileException::Cause UFFileErrorCause(const QFileDevice& file);

class CUFTextFile {
public:
    // Lines longer than this are cut: the rest of such a line is passed over
    // and LastLineCut reports it.
    static constexpr qint64 kMaxLine = qint64(1) << 20;
    static constexpr qint64 kDefaultBlock = qint64(4) << 20;

    CUFTextFile() = default;
    ~CUFTextFile();
    CUFTextFile(const CUFTextFile&) = delete;
    CUFTextFile& operator=(const CUFTextFile&) = delete;

    // Opens the file for reading; throws CFileException when it cannot.
    // The first read takes firstBlock bytes; each further read twice as many,
    // up to kDefaultBlock.
    void Open(const QString& path, qint64 firstBlock = kDefaultBlock);
    void Close();
    bool IsOpen() const { return m_file.isOpen(); }

    // The absolute path of the open file.
    const QString& GetFilePath() const { return m_path; }
    // The path the file was opened by, as given to Open.
    const QString& GetOpenPath() const { return m_openPath; }
    // The size of the file when it was opened.
    qint64 GetLength() const { return m_length; }
    // The position of the next line.
    qint64 GetPosition() const { return m_bufferOffset + static_cast<qint64>(m_begin); }
    // Moves to a position; throws CFileException for one outside the file.
    // A position outside the bytes read reads on from there in blocks of
    // the first block's size again.
    void Seek(qint64 position);

    // The next line without its line end; false at the end of the file.
    // The text stays valid until the next call on this object. Throws
    // CFileException when the file cannot be read.
    bool ReadLine(std::string_view& line);
    // Whether the line last read was longer than kMaxLine and was cut.
    bool LastLineCut() const { return m_cut; }

private:
    // Keeps the unread bytes and reads more; false when nothing more came.
    bool Refill();

    QFile m_file;
    QString m_path;
    QString m_openPath;
    qint64 m_length = 0;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_capacity = 0;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    qint64 m_bufferOffset = 0; // file position of m_buffer[0]
    qint64 m_block = kDefaultBlock;
    qint64 m_firstBlock = kDefaultBlock;
    bool m_eof = false;
    bool m_skipRest = false;
    bool m_cut = false;
};

// Whether a line is a dataset delimiter: its first six characters are "    -1".
inline bool UFIsDelimiter(std::string_view line)
{
    return line.size() >= 6 && line.substr(0, 6) == std::string_view("    -1");
}

// Whether a line starts with the given six-character marker.
inline bool UFHasMarker(std::string_view line, std::string_view marker)
{
    return line.size() >= 6 && line.substr(0, 6) == marker.substr(0, 6);
}

// Whether a line inside a dataset is its closing delimiter: "    -1" with
// nothing but blanks after it (a value line such as "    -1.5E+00" is not).
inline bool UFIsDatasetEnd(std::string_view line)
{
    if (!UFIsDelimiter(line))
        return false;
    for (char c : line.substr(6)) {
        if (c != ' ' && c != '\t')
            return false;
    }
    return true;
}
