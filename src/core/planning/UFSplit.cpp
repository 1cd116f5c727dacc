/*
 * Copies a universal file into numbered parts, cutting only between datasets, so that no dataset
 * is spread over two parts. Split passes one CUFSplitSource through successive WritePart calls,
 * and each part goes on where the one before stopped. Bytes go from the source's buffer through
 * PartWriter to the part file, with line ends rewritten as "\r\n". Trouble with the source is
 * thrown as CFileException and trouble with a part as PartNotWritten; Split turns both into a
 * SplitFailed status.
 */
#include "core/planning/UFSplit.h"

#include "core/elements/StdioFile.h"
#include "core/planning/UFScanner.h"
#include "core/planning/UFTextFile.h"
#include "platform/Exceptions.h"
#include "platform/Format.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <memory>

// The source of a split, read in large blocks; lines of any length are
// streamed through.
class CUFSplitSource {
public:
    static constexpr std::size_t kBlock = std::size_t(4) << 20;

    explicit CUFSplitSource(const QString& path) : m_file(path), m_buffer(new char[kBlock]) {}

    void Open()
    {
        if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || QFileInfo(m_file.fileName()).isDir())
            throw CFileException(QFileInfo(m_file.fileName()).isDir() ? CFileException::accessDenied
                                                                      : UFFileErrorCause(m_file),
                                 m_file.fileName(), m_file.errorString());
    }

    // Makes at least want bytes available unless the file ends first; false
    // when nothing at all is left.
    bool Ensure(std::size_t want)
    {
        if (m_end - m_begin >= want)
            return true;
        // Reads on only when the request cannot be met from the buffer. want must not exceed
        // kBlock: with a full buffer the read would ask for 0 bytes, get 0 and be taken for the
        // end of the file.
        if (!m_eof) {
            const std::size_t kept = m_end - m_begin;
            // Moves the unread bytes to the front, so pointers obtained from Data() before a call
            // of Ensure must not be used after it.
            if (m_begin)
                std::memmove(m_buffer.get(), m_buffer.get() + m_begin, kept);
            m_begin = 0;
            m_end = kept;
            while (!m_eof && m_end - m_begin < want) {
                const qint64 got = m_file.read(m_buffer.get() + m_end, static_cast<qint64>(kBlock - m_end));
                if (got < 0)
                    throw CFileException(UFFileErrorCause(m_file), m_file.fileName(), m_file.errorString());
                if (got == 0)
                    m_eof = true;
                m_end += static_cast<std::size_t>(got);
            }
        }
        // True even with fewer than want bytes when the file has ended, so callers check
        // Available() themselves.
        return m_end > m_begin;
    }

    const char* Data() const { return m_buffer.get() + m_begin; }
    std::size_t Available() const { return m_end - m_begin; }
    void Consume(std::size_t n) { m_begin += n; }
    bool AtEnd() const { return m_eof && m_begin == m_end; }

private:
    QFile m_file;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    bool m_eof = false;
};

namespace {

// A part the system refused to write: the part is discarded and the status
// names it with the system's reason.
struct PartNotWritten {
    CoreStatus status;
    CFileException::Cause cause;
};

// Collects the output of a part and writes it in large blocks.
class PartWriter {
public:
    explicit PartWriter(CStdioFile& file) : m_file(file) { m_out.reserve(kFlush + 1024); }
    void Append(const char* data, std::size_t n)
    {
        m_out.append(data, static_cast<qsizetype>(n));
        if (static_cast<std::size_t>(m_out.size()) >= kFlush)
            Flush();
    }
    void Flush()
    {
        if (m_out.isEmpty())
            return;
        if (CoreStatus refused = m_file.Write(m_out); !refused.ok())
            throw PartNotWritten{refused, CFileException::generic};
        m_out.clear();
    }

private:
    static constexpr std::size_t kFlush = std::size_t(4) << 20;
    CStdioFile& m_file;
    QByteArray m_out;
};

} // namespace

CSplitUf::CSplitUf(const QString& path) : CSplitUf(path, Limits{}) {}

CSplitUf::CSplitUf(const QString& path, const Limits& limits) : m_path(path), m_limits(limits) {}

BOOL CSplitUf::IsSmall() const
{
    QFile file(m_path);
    // A file that cannot be opened counts as not small, so Split goes on to open the source and
    // reports the error from there.
    if (QFileInfo(m_path).isDir() || !file.open(QIODevice::ReadOnly))
        return FALSE;
    return file.size() < m_limits.minSplitSize ? TRUE : FALSE;
}

QString CSplitUf::PartPath(const QString& path, int n)
{
    // Without a separator cut is -1, which leaves the folder empty and the whole path as file
    // name. "data/run.unv" with n = 3 gives "data/run_003.unv"; a dot in a folder name is not
    // mistaken for the start of the extension.
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    const QString folder = path.left(cut + 1);
    const QString fileName = path.mid(cut + 1);
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString base = dot < 0 ? fileName : fileName.left(dot);
    const QString extension = dot < 0 ? QString() : fileName.mid(dot);
    return Sprintf("%s%s%s_%03d%s", {QString(), folder, base, n, extension});
}

CoreStatus CSplitUf::Split()
{
    if (IsSmall())
        return CoreStatus();
    try {
        CUFSplitSource source(m_path);
        source.Open();
        for (int n = 1; !WritePart(source, n); ++n) {
        }
    } catch (const CFileException& e) {
        return CoreStatus::Failed(UFScanIds::SplitFailed, {static_cast<int>(e.GetCause()), m_path});
    } catch (const PartNotWritten& e) {
        // The part that was not written, and the system's reason.
        return CoreStatus::Failed(UFScanIds::SplitFailed, {static_cast<int>(e.cause), m_path})
            .WithDetail(e.status.Text());
    }
    return CoreStatus();
}

BOOL CSplitUf::WritePart(CUFSplitSource& source, int n)
{
    const QString partPath = PartPath(m_path, n);
    BOOL exhausted = TRUE;
    const CoreStatus written = WriteFileWith(partPath, [&](CStdioFile& part) {
        PartWriter out(part);
        qint64 lines = 0;
        bool inside = false;
        while (source.Ensure(6)) {
            // One line, streamed through whatever its length.
            const bool delimiter =
                source.Available() >= 6 && std::memcmp(source.Data(), "    -1", 6) == 0;
            for (;;) {
                const char* data = source.Data();
                const std::size_t avail = source.Available();
                const void* nl = std::memchr(data, '\n', avail);
                if (nl) {
                    std::size_t len = static_cast<std::size_t>(static_cast<const char*>(nl) - data);
                    source.Consume(len + 1);
                    if (len > 0 && data[len - 1] == '\r')
                        --len;
                    out.Append(data, len);
                    break;
                }
                // No line end in the buffer: pass on all but a last "\r", which
                // may belong to a "\r\n".
                std::size_t len = avail;
                if (len > 0 && data[len - 1] == '\r')
                    --len;
                // The "\r" is kept back until another byte is there. If "\n" follows, the next
                // round finds it and drops both; if anything else follows, the "\r" is passed on
                // as text.
                if (len == 0) {
                    // Only a "\r" is left, or nothing.
                    if (!source.Ensure(avail + 1)) {
                        break;
                    }
                    if (source.Available() == avail) {
                        out.Append(source.Data(), avail); // a "\r" at the end of the file
                        source.Consume(avail);
                        break;
                    }
                    continue;
                }
                out.Append(data, len);
                source.Consume(len);
                if (!source.Ensure(1))
                    break;
            }
            // Written for every line, so "\n" ends become "\r\n" and a last line without an end
            // gets one.
            out.Append("\r\n", 2);
            if (delimiter)
                inside = !inside;
            if (!inside && lines >= m_limits.linesPerPart) {
                exhausted = FALSE;
                break;
            }
            ++lines;
        }
        // PartWriter has no destructor that flushes; without this call up to 4 MiB at the end of
        // the part would be lost.
        out.Flush();
        return CoreStatus();
    });
    if (!written.ok())
        throw PartNotWritten{written, CFileException::generic};
    // Reached only for a part that was written in full, so GetParts does not list a failed one.
    m_parts.append(partPath);
    return exhausted;
}
