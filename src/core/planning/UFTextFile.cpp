/*
 * Reads a file line by line through a buffer that it manages itself, so that lines come back as
 * views without being copied. The unread bytes lie between m_begin and m_end, m_bufferOffset is
 * the file position of the buffer's first byte, and the device stands at m_bufferOffset + m_end.
 * Open sets this up, ReadLine takes lines from the buffer and calls Refill when no line end is
 * left in it, and Seek moves within the buffer where it can. A view is valid only until a later
 * call refills the buffer.
 */
#include "core/planning/UFTextFile.h"

#include "platform/Format.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>

CFileException::Cause UFFileErrorCause(const QFileDevice& file)
{
    switch (file.error()) {
    case QFileDevice::PermissionsError:
        return CFileException::accessDenied;
    case QFileDevice::ResourceError:
        return CFileException::diskFull;
    case QFileDevice::OpenError:
        // Qt reports a missing file as OpenError like other open failures, so the file is looked
        // up to tell them apart.
        if (!file.fileName().isEmpty() && !QFileInfo::exists(file.fileName()))
            return CFileException::fileNotFound;
        return CFileException::generic;
    default:
        return CFileException::generic;
    }
}

CUFTextFile::~CUFTextFile() = default;

void CUFTextFile::Open(const QString& path, qint64 firstBlock)
{
    Close();
    m_file.setFileName(path);
    if (QFileInfo(path).isDir() || !m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        const CFileException::Cause cause =
            QFileInfo(path).isDir() ? CFileException::accessDenied : UFFileErrorCause(m_file);
        throw CFileException(cause, path, Sprintf("Cannot open [%s]: %s", {path, m_file.errorString()}));
    }
    m_path = QFileInfo(path).absoluteFilePath();
    m_openPath = path;
    m_length = m_file.size();
    m_block = m_firstBlock = std::clamp<qint64>(firstBlock, 4096, kDefaultBlock);
    m_begin = m_end = 0;
    m_bufferOffset = 0;
    m_eof = false;
    m_skipRest = false;
    m_cut = false;
}

void CUFTextFile::Close()
{
    if (m_file.isOpen())
        m_file.close();
    m_openPath.clear();
}

void CUFTextFile::Seek(qint64 position)
{
    if (!m_file.isOpen() || position < 0 || position > m_length)
        throw CFileException(CFileException::generic, m_path,
                             Sprintf("Cannot seek to %lld in [%s]", {static_cast<long long>(position), m_path}));
    // A jump ends the passing over of a cut line; otherwise the next ReadLine would drop text up
    // to the next line end.
    m_skipRest = false;
    m_cut = false;
    // A position still in the buffer, its end included, needs no read: with m_bufferOffset 8192
    // and m_end 4096, position 10000 sets m_begin to 1808. Bytes already handed out count too, so
    // short steps back are cheap.
    if (position >= m_bufferOffset && position <= m_bufferOffset + static_cast<qint64>(m_end)) {
        m_begin = static_cast<std::size_t>(position - m_bufferOffset);
        return;
    }
    if (!m_file.seek(position))
        throw CFileException(UFFileErrorCause(m_file), m_path,
                             Sprintf("Cannot seek to %lld in [%s]", {static_cast<long long>(position), m_path}));
    m_begin = m_end = 0;
    m_bufferOffset = position;
    m_block = m_firstBlock;
    m_eof = false;
}

bool CUFTextFile::Refill()
{
    if (m_eof)
        return false;
    // Keep the unread bytes at the front.
    const std::size_t kept = m_end - m_begin;
    if (m_begin > 0) {
        if (kept)
            std::memmove(m_buffer.get(), m_buffer.get() + m_begin, kept);
        m_bufferOffset += static_cast<qint64>(m_begin);
        m_begin = 0;
        m_end = kept;
    }
    const std::size_t want = kept + static_cast<std::size_t>(m_block);
    // When ReadLine calls, fewer than kMaxLine bytes are kept, so the buffer stays below kMaxLine
    // plus kDefaultBlock.
    if (m_capacity < want) {
        std::unique_ptr<char[]> grown(new char[want]);
        if (kept)
            std::memcpy(grown.get(), m_buffer.get(), kept);
        m_buffer = std::move(grown);
        m_capacity = want;
    }
    // Fills all the free room, which is at least m_block bytes; the request is never empty, so 0
    // bytes means the end of the file.
    const qint64 got = m_file.read(m_buffer.get() + m_end, static_cast<qint64>(m_capacity - m_end));
    if (got < 0)
        throw CFileException(UFFileErrorCause(m_file), m_path,
                             Sprintf("Cannot read [%s]: %s", {m_path, m_file.errorString()}));
    if (got == 0) {
        m_eof = true;
        return false;
    }
    m_end += static_cast<std::size_t>(got);
    m_block = std::min(m_block * 2, kDefaultBlock);
    return true;
}

bool CUFTextFile::ReadLine(std::string_view& line)
{
    m_cut = false;
    // Pass over the rest of a line that was cut.
    while (m_skipRest) {
        const char* s = m_buffer.get() + m_begin;
        const std::size_t avail = m_end - m_begin;
        if (const void* nl = avail ? std::memchr(s, '\n', avail) : nullptr) {
            m_begin += static_cast<std::size_t>(static_cast<const char*>(nl) - s) + 1;
            m_skipRest = false;
            break;
        }
        m_begin = m_end;
        if (!Refill())
            return false;
    }
    // Offset from m_begin up to which no line end was found. It stays right across Refill, which
    // keeps the unread bytes in order, and spares searching them again.
    std::size_t searched = 0;
    for (;;) {
        const char* s = m_buffer.get() + m_begin;
        const std::size_t avail = m_end - m_begin;
        const void* nl = avail > searched ? std::memchr(s + searched, '\n', avail - searched) : nullptr;
        if (nl) {
            std::size_t len = static_cast<std::size_t>(static_cast<const char*>(nl) - s);
            m_begin += len + 1;
            if (len > static_cast<std::size_t>(kMaxLine)) {
                len = static_cast<std::size_t>(kMaxLine);
                m_cut = true;
            } else if (len > 0 && s[len - 1] == '\r') {
                --len;
            }
            line = std::string_view(s, len);
            return true;
        }
        if (avail >= static_cast<std::size_t>(kMaxLine)) {
            // Too long: hand out the first kMaxLine bytes and pass over the rest.
            line = std::string_view(s, static_cast<std::size_t>(kMaxLine));
            // The bytes are given up as read but stay in place until the next Refill, so line
            // remains valid.
            m_begin = m_end;
            m_skipRest = true;
            m_cut = true;
            return true;
        }
        searched = avail;
        if (!Refill()) {
            // A last line without a line end is still handed out; the call after it returns false.
            const std::size_t rest = m_end - m_begin;
            if (rest == 0)
                return false;
            line = std::string_view(m_buffer.get() + m_begin, rest);
            m_begin = m_end;
            return true;
        }
    }
}
