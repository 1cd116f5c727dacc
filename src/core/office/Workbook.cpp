/*
 * Reads workbook files into sheets of sparse cells, keeps those cells in order, and writes them
 * out as .xlsx. ReadWorkbookFile picks the reader from the leading bytes; an .xls file is parsed
 * in a forked child whose records DecodeXlsRecords turns into sheets. WriteXlsxFile lets
 * XlsxWriter build a temporary file and then passes its bytes on to the target. NumberText and
 * TextIsNumber tie both directions together, as a text becomes a number in the file only if it
 * would be shown the same. Failures leave as CWorkbookException, which carries the path and the
 * reason.
 */
#include "core/office/Workbook.h"

#include "core/elements/StdioFile.h"
#include "platform/Resources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <tuple>

#include <freexl.h>
#include <xlsxwriter.h>

#include <QElapsedTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define VARNO_XLS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VARNO_XLS_SANITIZED 1
#endif
#endif
#ifndef VARNO_XLS_SANITIZED
// Set to 1, the flag makes LimitXlsChild leave the address space unlimited and ReadXlsFile clear
// the sanitizer's death callback in the child.
#define VARNO_XLS_SANITIZED 0
#endif
#if VARNO_XLS_SANITIZED
#include <sanitizer/common_interface_defs.h>
#endif

// The reason stands after a colon and before a full stop, so it has to be a clause without a
// capital or an end mark.
CWorkbookException::CWorkbookException(const QString& path, const QString& reason)
    : CException(QStringLiteral("The workbook %1 cannot be used: %2.").arg(path, reason)), m_path(path), m_reason(reason)
{
}

// ---------------------------------------------------------------- numbers as text

namespace {

// std::to_chars ignores the locale, so the decimal sign is a point whatever the user's settings.
// The buffer is ample for the 15 digits asked for; a much larger digits value would need a bigger
// one.
QString GeneralText(double value, int digits)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, digits);
    return QString::fromLatin1(buf, static_cast<qsizetype>(r.ptr - buf));
}

double ParseExact(const char* first, const char* last, bool& ok)
{
    double v = 0.0;
    const auto r = std::from_chars(first, last, v, std::chars_format::general);
    // The whole text must be used up, so "12 kg" fails. std::from_chars also accepts "inf" and
    // "nan", which the last test turns away.
    ok = r.ec == std::errc() && r.ptr == last && std::isfinite(v);
    return v;
}

} // namespace

QString NumberText(double value)
{
    // The "#NUM!" text does not parse as a number, so TextIsNumber leaves it a text.
    if (!std::isfinite(value))
        return QStringLiteral("#NUM!");
    // As "%.15g" writes it: 15 significant digits, trailing zeros dropped.
    return GeneralText(value, 15);
}

// Accepts a text only if writing the parsed number gives the same text again. "1.5" passes, but
// "1.50" would come back as "1.5" and "007" as "7", so both stay texts and lose nothing in the
// file. The value is left alone on false.
bool TextIsNumber(const QString& text, double& value)
{
    const qsizetype n = text.size();
    // The limit keeps the copy inside buf; a number of 15 significant digits is written in fewer
    // than 32 characters, so no match is lost.
    if (n == 0 || n > 32)
        return false;
    char buf[40];
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        // Must come before the cast, which would cut a wider character down to an unrelated byte.
        if (c > 0x7F)
            return false;
        buf[i] = static_cast<char>(c);
    }
    bool ok = false;
    const double v = ParseExact(buf, buf + n, ok);
    if (!ok || NumberText(v) != text)
        return false;
    value = v;
    return true;
}

QString WorkbookCell::Text() const { return isNumber ? NumberText(number) : text; }

// ---------------------------------------------------------------- sheets

const WorkbookCell* WorkbookSheet::Cell(int row, int column) const
{
    // A row is a vector sorted by column, and the binary searches here, in Slot and in SetText
    // depend on that order. The pointer given back holds only until the row gains or loses a cell.
    const auto r = m_rows.find(row);
    if (r == m_rows.end())
        return nullptr;
    const Row& cells = r->second;
    const auto it = std::lower_bound(cells.begin(), cells.end(), column,
                                     [](const Entry& e, int c) { return e.column < c; });
    return it != cells.end() && it->column == column ? &it->cell : nullptr;
}

// Finds the cell or inserts an empty one at its sorted place. An insertion moves the cells to its
// right, which is why readers use Append.
WorkbookCell& WorkbookSheet::Slot(int row, int column)
{
    Row& cells = m_rows[row];
    auto it = std::lower_bound(cells.begin(), cells.end(), column, [](const Entry& e, int c) { return e.column < c; });
    if (it == cells.end() || it->column != column)
        it = cells.insert(it, Entry{column, WorkbookCell{}});
    return it->cell;
}

void WorkbookSheet::SetText(int row, int column, const QString& text)
{
    // An empty text means no cell. The row goes with its last cell, so Rows() does not hand out
    // empty rows, and clearing a cell in an absent row creates nothing.
    if (text.isEmpty()) {
        const auto r = m_rows.find(row);
        if (r == m_rows.end())
            return;
        Row& cells = r->second;
        const auto it = std::lower_bound(cells.begin(), cells.end(), column,
                                         [](const Entry& e, int c) { return e.column < c; });
        if (it != cells.end() && it->column == column)
            cells.erase(it);
        if (cells.empty())
            m_rows.erase(r);
        return;
    }
    WorkbookCell& cell = Slot(row, column);
    // The number is reset along with the text, so a cell holds one kind of value at a time.
    cell.text = text;
    cell.isNumber = false;
    cell.number = 0.0;
}

void WorkbookSheet::SetNumber(int row, int column, double value)
{
    WorkbookCell& cell = Slot(row, column);
    cell.text.clear();
    cell.number = value;
    cell.isNumber = true;
}

// Quick way in for readers that deliver cells row by row from the left: such a cell goes to the
// end without a search. If the last row is 5 with columns 1 to 3, (5, 4) is pushed and (7, 1)
// opens a new row, while (5, 3) and (4, 1) fall through to Slot, which replaces a cell already
// there.
void WorkbookSheet::Append(int row, int column, WorkbookCell&& cell)
{
    if (!m_rows.empty()) {
        auto last = std::prev(m_rows.end());
        if (last->first == row && (last->second.empty() || last->second.back().column < column)) {
            last->second.push_back(Entry{column, std::move(cell)});
            return;
        }
        if (last->first < row) {
            // Rows tend to be alike: room for as many cells as the last one.
            Row cells;
            cells.reserve(last->second.size());
            cells.push_back(Entry{column, std::move(cell)});
            m_rows.emplace_hint(m_rows.end(), row, std::move(cells));
            return;
        }
    } else {
        m_rows[row].push_back(Entry{column, std::move(cell)});
        return;
    }
    Slot(row, column) = std::move(cell);
}

std::size_t WorkbookSheet::CellCount() const
{
    std::size_t n = 0;
    for (const auto& [row, cells] : m_rows)
        n += cells.size();
    return n;
}

void WorkbookSheet::AddMerge(const WorkbookRange& range)
{
    // Areas are taken as they come, without a test for overlap. MergeArea rebuilds its index when
    // next asked, so adding many areas costs one sort.
    m_merges.push_back(range);
    m_mergeIndexStale = true;
}

WorkbookRange WorkbookSheet::MergeArea(int row, int column) const
{
    // The index is rebuilt inside a const method, so the first call after AddMerge writes to the
    // sheet; two threads must not make that call at once.
    if (m_mergeIndexStale) {
        m_mergeIndex = m_merges;
        std::stable_sort(m_mergeIndex.begin(), m_mergeIndex.end(),
                         [](const WorkbookRange& a, const WorkbookRange& b) { return a.r1 < b.r1; });
        m_mergeReach.resize(m_mergeIndex.size());
        int reach = 0;
        // Entry i holds the lowest row reached by the areas 0 to i. Areas over rows 1-2, 3-8 and
        // 4-4 give 2, 8, 8.
        for (std::size_t i = 0; i < m_mergeIndex.size(); ++i)
            m_mergeReach[i] = reach = std::max(reach, m_mergeIndex[i].r2);
        m_mergeIndexStale = false;
    }
    // The areas that begin at or above the row, nearest first, until none
    // of the ones left reaches down to the row.
    auto it = std::upper_bound(m_mergeIndex.begin(), m_mergeIndex.end(), row,
                               [](int r, const WorkbookRange& m) { return r < m.r1; });
    // With those areas and row 6 the search starts at the third area, goes on to the second, which
    // covers rows 3 to 8, and stops before the first if the column does not fit, because 2 is
    // above row 6. The running maximum is needed since a long area can begin far above short ones.
    for (auto i = it - m_mergeIndex.begin() - 1; i >= 0 && m_mergeReach[static_cast<std::size_t>(i)] >= row; --i)
        if (m_mergeIndex[static_cast<std::size_t>(i)].Contains(row, column))
            return m_mergeIndex[static_cast<std::size_t>(i)];
    // A cell outside merged areas is given back as its own one-cell range.
    return WorkbookRange{row, column, row, column};
}

void WorkbookSheet::SetNote(int row, int column, const QString& text)
{
    // An empty text deletes the note, so the writer does not make an empty comment for it.
    if (text.isEmpty())
        m_notes.erase({row, column});
    else
        m_notes[{row, column}] = text;
}

QString WorkbookSheet::Note(int row, int column) const
{
    const auto it = m_notes.find({row, column});
    return it != m_notes.end() ? it->second : QString();
}

// Reads "B7" and also "$AB$12", in either case of letters: A is 1, then 1 * 26 + 2 = 28 for the
// column, and 12 for the row. The outputs are set only on success.
bool ParseCellReference(QStringView text, int& row, int& column)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && text[i] == QLatin1Char('$'))
        ++i;
    long long c = 0;
    const qsizetype letters = i;
    // The bounds on letters and digits keep the sums small. A fifth letter is then found where a
    // digit has to be, and a ninth digit leaves i short of n, so both are refused.
    while (i < n && i - letters < 4) {
        const char16_t ch = text[i].unicode();
        if (ch >= 'a' && ch <= 'z')
            c = c * 26 + (ch - 'a' + 1);
        else if (ch >= 'A' && ch <= 'Z')
            c = c * 26 + (ch - 'A' + 1);
        else
            break;
        ++i;
    }
    if (i == letters)
        return false;
    if (i < n && text[i] == QLatin1Char('$'))
        ++i;
    long long r = 0;
    const qsizetype digits = i;
    for (; i < n && i - digits < 8 && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i)
        r = r * 10 + (text[i].unicode() - '0');
    if (i == digits || i != n || r < 1 || r > kMaxWorkbookRows || c < 1 || c > kMaxWorkbookColumns)
        return false;
    row = static_cast<int>(r);
    column = static_cast<int>(c);
    return true;
}

// Takes a single cell or two corners in any order: "C3:A1" becomes rows 1 to 3 and columns 1 to 3.
// Whole columns such as "A:A" are refused because a corner needs a row number. The range is left
// alone on false.
bool ParseRangeReference(const QString& text, WorkbookRange& range)
{
    QStringView ref = QStringView(text).trimmed();
    // The last mark is taken because a quoted sheet name may hold one itself. The sheet name is
    // dropped, not checked.
    const qsizetype bang = ref.lastIndexOf(QLatin1Char('!'));
    if (bang >= 0)
        ref = ref.mid(bang + 1);
    const qsizetype colon = ref.indexOf(QLatin1Char(':'));
    WorkbookRange r;
    if (colon < 0) {
        if (!ParseCellReference(ref, r.r1, r.c1))
            return false;
        r.r2 = r.r1;
        r.c2 = r.c1;
    } else if (!ParseCellReference(ref.left(colon), r.r1, r.c1) || !ParseCellReference(ref.mid(colon + 1), r.r2, r.c2)) {
        return false;
    }
    if (r.r1 > r.r2)
        std::swap(r.r1, r.r2);
    if (r.c1 > r.c2)
        std::swap(r.c1, r.c2);
    range = r;
    return true;
}

int Workbook::FindSheet(const QString& name) const
{
    for (std::size_t i = 0; i < sheets.size(); ++i)
        if (sheets[i].Name() == name)
            return static_cast<int>(i);
    return -1;
}

// ---------------------------------------------------------------- reading

Workbook ReadWorkbookFile(const QString& path, const WorkbookReadLimits& limits)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw CWorkbookException(path, QStringLiteral("the file cannot be opened (%1)").arg(file.errorString()));
    // Tested before reading, so an oversized file is not loaded into memory.
    if (file.size() > limits.maxFileBytes)
        throw CWorkbookException(path, QStringLiteral("the file is larger than %1 bytes").arg(limits.maxFileBytes));
    // The content decides, not the name, so an old workbook renamed to .xlsx still goes to
    // ReadXlsFile. Peeking leaves the position at the start for readAll below.
    const QByteArray magic = file.peek(8);
    if (magic.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1"))) {
        file.close();
        return ReadXlsFile(path, limits);
    }
    const QByteArray bytes = file.readAll();
    // Catches a short read, which would otherwise pass on as a cut-off workbook.
    if (bytes.size() != file.size())
        throw CWorkbookException(path, QStringLiteral("the file cannot be read (%1)").arg(file.errorString()));
    return ReadXlsxData(bytes, path, limits);
}

namespace {

// FreeXL converts the name of each directory entry of the compound file with
// the length the entry states, reading past the 64-byte name field (and the
// stack around it) when that length is larger. So the directory is walked
// here first, along its chain in the file's allocation table, and false is
// given for an entry whose name length is over 64 bytes. A file whose
// structure cannot be followed so far is left to FreeXL to refuse.
bool DirectoryNamesFit(QFile& file)
{
    const QByteArray header = file.read(512);
    if (header.size() < 512)
        return true;
    auto u16 = [](const QByteArray& b, qsizetype at) {
        return static_cast<quint32>(static_cast<unsigned char>(b[at])) | static_cast<quint32>(static_cast<unsigned char>(b[at + 1])) << 8;
    };
    auto u32 = [&](const QByteArray& b, qsizetype at) { return u16(b, at) | u16(b, at + 2) << 16; };
    // The sector size is stored as a power of two: 9 means 512 bytes and 12 means 4096.
    const quint32 shift = u16(header, 0x1E);
    if (shift != 9 && shift != 12)
        return true;
    const qint64 sectorSize = qint64(1) << shift;
    const qint64 sectors = file.size() / sectorSize - 1; // the header takes the first
    // Gives the sector's bytes, or nothing when it is outside the file or incomplete. The
    // end-of-chain mark is a number far above any real sector and so gives nothing too; the
    // callers use that as their end.
    auto sector = [&](quint32 index) {
        if (index >= sectors || !file.seek((index + 1) * sectorSize))
            return QByteArray();
        QByteArray bytes = file.read(sectorSize);
        return bytes.size() == sectorSize ? bytes : QByteArray();
    };
    // The sectors of the allocation table: 109 in the header, the rest in
    // the chain of further table sectors.
    std::vector<quint32> table;
    // Unused entries are kept, because the position in the table says which part of the allocation
    // table an entry covers.
    for (int i = 0; i < 109; ++i)
        table.push_back(u32(header, 0x4C + 4 * i));
    quint32 next = u32(header, 0x44);
    // The count comes from the file, so it is capped by the sectors the file has; a chain that
    // loops then ends as well.
    const qint64 more = std::min<qint64>(u32(header, 0x48), sectors);
    for (qint64 n = 0; n < more && next < sectors; ++n) {
        const QByteArray list = sector(next);
        if (list.isEmpty())
            break;
        // The last four bytes of such a sector link to the next one and are no table entry: 512
        // bytes hold 127 entries and the link at byte 508.
        for (qint64 at = 0; at + 4 < sectorSize; at += 4)
            table.push_back(u32(list, at));
        next = u32(list, sectorSize - 4);
    }
    const qint64 perSector = sectorSize / 4;
    // The directory chain; a chain longer than the file has sectors loops.
    quint32 dir = u32(header, 0x30);
    for (qint64 n = 0; n < sectors; ++n) {
        const QByteArray entries = sector(dir);
        // The normal end of the directory arrives here, as does a broken chain.
        if (entries.isEmpty())
            return true;
        // A directory entry takes 128 bytes, with the length of its name right after the 64-byte
        // name field.
        for (qint64 at = 0; at + 128 <= sectorSize; at += 128)
            if (u16(entries, at + 64) > 64)
                return false;
        // Finds the link to the next directory sector. For sector 300 and 512-byte sectors, 300 /
        // 128 = 2 picks the third table sector and 300 % 128 = 44 the entry at byte 176 in it.
        const qint64 slot = dir / perSector;
        if (slot >= static_cast<qint64>(table.size()))
            return true;
        const QByteArray part = sector(table[static_cast<std::size_t>(slot)]);
        if (part.isEmpty())
            return true;
        dir = u32(part, (dir % perSector) * 4);
    }
    return true;
}

} // namespace

namespace {

// FreeXL has known faults on damaged files (it reads past its buffers while
// converting texts), so an .xls file is read by a child process that
// FreeXL may crash without harm: limited in memory and time, it sends the
// cells back through a pipe as records, and a child that dies or is
// stopped fails that one read.
//
// The records: 'S' and a text (a new sheet and its name), 'N' row (u32),
// column (u16) and a double (a number), 'T' row, column and a text, 'E' and
// a text (the reason the file is refused), 'Z' (the end). A text is its
// length (u32) and its UTF-8 bytes.

// The child's budget: a base for the library and the process, and a share
// that grows with the file (FreeXL keeps every cell of a sheet's stated
// dimensions, some 16 bytes each), up to fixed caps.
constexpr int kXlsMinSeconds = 2;
// Reached by files of 9 MB: 2 seconds plus 18 for 512 KB each.
constexpr int kXlsMaxSeconds = 20;
constexpr qint64 kXlsBytesPerSecond = qint64(512) << 10;
constexpr qint64 kXlsBaseMemory = qint64(192) << 20;
constexpr qint64 kXlsMemoryPerFileByte = 32;
constexpr qint64 kXlsMaxMemory = qint64(1) << 30;

// The address space of this process in bytes (0 when it cannot be read).
qint64 OwnAddressSpace()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray first = statm.readLine().split(' ').value(0);
    bool ok = false;
    const qint64 pages = first.toLongLong(&ok);
    // The first field of statm counts pages, so 50000 pages of 4096 bytes give 204800000. With 0
    // the child's limit is its budget alone.
    return ok && pages > 0 ? pages * ::sysconf(_SC_PAGESIZE) : 0;
}

// Collects the child's records and sends them through the pipe in large pieces. Numbers go out in
// the machine's own byte order and without padding, since the reader is the parent process; the
// sizes must match what DecodeXlsRecords takes.
class XlsOut {
public:
    explicit XlsOut(int fd) : m_fd(fd) {}
    void Byte(char c) { m_buf.push_back(c); }
    void U16(unsigned v) { Raw(&v, 2); }
    void U32(std::uint32_t v) { Raw(&v, 4); }
    void F64(double v) { Raw(&v, 8); }
    void Text(const char* text)
    {
        // A null text is sent as an empty one, so the record keeps its form.
        const std::size_t n = text ? std::strlen(text) : 0;
        U32(static_cast<std::uint32_t>(n));
        m_buf.append(text ? text : "", n);
    }
    // Counts what is still buffered too, so the size limit takes effect before the next flush.
    std::size_t Written() const { return m_written + m_buf.size(); }
    void Flush(bool all = false)
    {
        // Without all, small amounts wait, which saves a system call per cell. The last records
        // therefore need Flush(true) before the process ends.
        if (!all && m_buf.size() < 65536)
            return;
        const char* p = m_buf.data();
        std::size_t left = m_buf.size();
        while (left > 0) {
            const ssize_t n = ::write(m_fd, p, left);
            if (n < 0 && errno == EINTR)
                continue;
            // The parent can no longer be told anything, so the child ends; the status other than
            // 0 makes XlsChildFailure report a failure.
            if (n <= 0)
                _exit(3);
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        m_written += m_buf.size();
        m_buf.clear();
    }

private:
    void Raw(const void* v, std::size_t n) { m_buf.append(static_cast<const char*>(v), n); }
    int m_fd;
    std::string m_buf;
    std::size_t m_written = 0;
};

// The child's work: reads the file and writes its records; never returns.
[[noreturn]] void XlsChild(const char* path, int fd, const WorkbookReadLimits& limits)
{
    XlsOut out(fd);
    // Ends with status 0 on purpose: the refusal is a complete answer, and any other status would
    // make the parent show its general message instead of this reason. _exit skips the exit
    // handlers and stream buffers copied from the parent.
    auto refuse = [&](const std::string& reason) {
        out.Byte('E');
        out.Text(reason.c_str());
        out.Flush(true);
        _exit(0);
    };
    const void* handle = nullptr;
    if (freexl_open(path, &handle) != FREEXL_OK)
        refuse("it is not a readable .xls workbook");
    unsigned int count = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        refuse("its sheet list cannot be read");
    // A negative limit is raised to 0 first, as it would turn into a huge unsigned number.
    if (count > static_cast<unsigned>(std::max(limits.maxSheets, 0)))
        refuse("it lists more than " + std::to_string(limits.maxSheets) + " sheets");
    qint64 cells = 0;
    for (unsigned int i = 0; i < count; ++i) {
        const char* name = nullptr;
        const auto index = static_cast<unsigned short>(i);
        if (freexl_get_worksheet_name(handle, index, &name) != FREEXL_OK ||
            freexl_select_active_worksheet(handle, index) != FREEXL_OK)
            refuse("sheet " + std::to_string(i + 1) + " cannot be read");
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
            refuse("sheet " + std::to_string(i + 1) + " cannot be read");
        // The old format has at most 65536 rows of 256 columns.
        if (rows > 65536 || columns > 256)
            refuse("sheet " + std::to_string(i + 1) + " claims " + std::to_string(rows) + " rows and " +
                   std::to_string(columns) + " columns");
        out.Byte('S');
        out.Text(name);
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue value;
                // A cell that cannot be read is left out and does not fail the workbook.
                if (freexl_get_cell_value(handle, r, c, &value) != FREEXL_OK)
                    continue;
                switch (value.type) {
                case FREEXL_CELL_INT:
                case FREEXL_CELL_DOUBLE:
                    out.Byte('N');
                    out.U32(r);
                    out.U16(c);
                    // Both kinds are sent as a double, so the decoder knows one number record.
                    out.F64(value.type == FREEXL_CELL_INT ? value.value.int_value : value.value.double_value);
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_TIME:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                    // Empty texts send no record; an absent cell reads as an empty text anyway.
                    if (!value.value.text_value || !*value.value.text_value)
                        continue;
                    // Dates get a record kind of their own because the decoder rewrites them; a
                    // plain text with dashes must stay as it is.
                    out.Byte(value.type == FREEXL_CELL_DATE || value.type == FREEXL_CELL_DATETIME ? 'D' : 'T');
                    out.U32(r);
                    out.U16(c);
                    out.Text(value.value.text_value);
                    break;
                default:
                    continue;
                }
                // Only cells that were sent are counted, as the branches above go straight on to
                // the next cell. A refusal after records were sent still works, because the
                // decoder throws when it meets the 'E' record.
                if (++cells > limits.maxCells)
                    refuse("it holds more than " + std::to_string(limits.maxCells) + " cells");
                if (static_cast<qint64>(out.Written()) > limits.maxTotalBytes)
                    refuse("its cells hold more than " + std::to_string(limits.maxTotalBytes) + " bytes");
                out.Flush();
            }
        }
    }
    // The end mark lets the decoder tell a finished stream from one cut off between two records.
    out.Byte('Z');
    out.Flush(true);
    _exit(0);
}

// Reads the child's records into the workbook; false when they end early.
bool DecodeXlsRecords(const QByteArray& bytes, const QString& path, Workbook& book)
{
    qsizetype at = 0;
    auto take = [&](void* v, qsizetype n) {
        // Compares with what is left instead of adding to at, so a large length cannot overflow.
        // The values are copied out because records are not aligned.
        if (bytes.size() - at < n)
            return false;
        std::memcpy(v, bytes.constData() + at, static_cast<std::size_t>(n));
        at += n;
        return true;
    };
    auto text = [&](QString& t) {
        std::uint32_t n = 0;
        if (!take(&n, 4) || bytes.size() - at < static_cast<qsizetype>(n))
            return false;
        t = QString::fromUtf8(bytes.constData() + at, static_cast<qsizetype>(n));
        at += static_cast<qsizetype>(n);
        return true;
    };
    while (at < bytes.size()) {
        const char kind = bytes[at++];
        // Bytes after the end mark mean a damaged stream.
        if (kind == 'Z')
            return at == bytes.size();
        if (kind == 'E') {
            QString reason;
            if (!text(reason))
                return false;
            throw CWorkbookException(path, reason);
        }
        if (kind == 'S') {
            QString name;
            if (!text(name))
                return false;
            book.sheets.emplace_back(name);
            continue;
        }
        std::uint32_t r = 0;
        std::uint16_t c = 0;
        // The child may have gone wrong on a damaged file, so its records are checked as well: a
        // cell needs a sheet before it and has to lie within the old format's 65536 rows and 256
        // columns.
        if (book.sheets.empty() || !take(&r, 4) || !take(&c, 2) || r >= 65536 || c >= 256)
            return false;
        WorkbookCell cell;
        if (kind == 'N') {
            cell.isNumber = true;
            if (!take(&cell.number, 8))
                return false;
        } else if (kind == 'T' || kind == 'D') {
            if (!text(cell.text))
                return false;
            if (kind == 'D') {
                cell.text.replace(QLatin1Char('-'), QLatin1Char('/'));
                // A date at midnight loses its time, the nine characters from the blank on; other
                // times stay.
                if (cell.text.endsWith(QLatin1String(" 00:00:00")))
                    cell.text.chop(9);
            }
        } else {
            return false;
        }
        // The records count rows and columns from 0, the sheet from 1. They come row by row from
        // the left, so Append takes its quick way.
        book.sheets.back().Append(static_cast<int>(r) + 1, c + 1, std::move(cell));
    }
    // The bytes ran out without an end mark.
    return false;
}

} // namespace

// Grows the budget with the file, up to the caps. A file of 8 MB gets 2 + 16 = 18 seconds of
// processor time, (2 * 18 + 4) = 40 seconds by the clock and 192 + 256 = 448 MB of memory.
XlsChildLimits XlsChildLimitsFor(qint64 fileBytes)
{
    const qint64 bytes = std::max<qint64>(fileBytes, 0);
    XlsChildLimits l;
    l.cpuSeconds = static_cast<int>(
        std::clamp<qint64>(kXlsMinSeconds + bytes / kXlsBytesPerSecond, kXlsMinSeconds, kXlsMaxSeconds));
    // Time for a busy machine on top of the processor time.
    l.wallMs = (qint64(2) * l.cpuSeconds + 4) * 1000;
    // The division comes before the product, so a huge size cannot overflow it. The total meets
    // its cap of 1 GB at files of 26 MB.
    const qint64 share = bytes > (kXlsMaxMemory / kXlsMemoryPerFileByte) ? kXlsMaxMemory : bytes * kXlsMemoryPerFileByte;
    l.memoryBytes = std::min(kXlsBaseMemory + share, kXlsMaxMemory);
    return l;
}

// Has to run in the child after the fork; in the parent it would limit the whole program.
void LimitXlsChild(const XlsChildLimits& limits, qint64 inherited)
{
    // At the limit the processor time ends the child with SIGXCPU; the
    // hard limit a second later ends one that outlives it.
    const rlim_t seconds = static_cast<rlim_t>(std::max(limits.cpuSeconds, 1));
    rlimit cpu{seconds, seconds + 1};
    ::setrlimit(RLIMIT_CPU, &cpu);
    // No core file is written when the child crashes.
    rlimit core{0, 0};
    ::setrlimit(RLIMIT_CORE, &core);
#if !VARNO_XLS_SANITIZED
    // The child's address space (a sanitizer reserves far more than it uses).
    const rlim_t space = static_cast<rlim_t>(inherited + limits.memoryBytes);
    rlimit memory{space, space};
    ::setrlimit(RLIMIT_AS, &memory);
#else
    (void)inherited;
#endif
}

// An empty result means the child ended properly.
QString XlsChildFailure(int waitStatus, double cpuSecondsUsed, const XlsChildLimits& limits)
{
    if (WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0)
        return QString();
    if (WIFSIGNALED(waitStatus)) {
        const int sig = WTERMSIG(waitStatus);
        // SIGKILL may come from the hard processor limit or from elsewhere, for example a system
        // short of memory, so the time used decides. With a limit of 2 seconds, a child killed
        // after 3 seconds took too long, while one killed after 0.4 seconds gets the general
        // message.
        if (sig == SIGXCPU || (sig == SIGKILL && cpuSecondsUsed >= std::max(limits.cpuSeconds, 1)))
            return ResString(WorkbookIds::XlsTookTooLong);
    }
    return QStringLiteral("its reader stopped on damaged data");
}

Workbook ReadXlsFile(const QString& path, const WorkbookReadLimits& limits)
{
    qint64 fileBytes = 0;
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw CWorkbookException(path, QStringLiteral("the file cannot be opened (%1)").arg(file.errorString()));
        fileBytes = file.size();
        // Repeated from ReadWorkbookFile because this function can be called directly.
        if (file.size() > limits.maxFileBytes)
            throw CWorkbookException(path, QStringLiteral("the file is larger than %1 bytes").arg(limits.maxFileBytes));
        // Must happen before the fork, so that FreeXL does not get to open such a file.
        if (!DirectoryNamesFit(file))
            throw CWorkbookException(path, QStringLiteral("its directory has a name longer than its field"));
    }
    const QByteArray native = QFile::encodeName(path);
    const XlsChildLimits budget = XlsChildLimitsFor(fileBytes);
    // The child starts with this process's address space; it may add its budget.
    const qint64 inherited = OwnAddressSpace();
    int fds[2];
    // O_CLOEXEC keeps the pipe out of programs started meanwhile by other threads. One that held
    // the writing end would keep the parent waiting for an end that does not come.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw CWorkbookException(path, QStringLiteral("no pipe for its reader can be made"));
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        throw CWorkbookException(path, QStringLiteral("no process for its reader can be started"));
    }
    if (pid == 0) {
        ::close(fds[0]);
        // A fault ends the child alone, quietly: no handler of the parent's
        // (a crash report, a fuzzing engine's) runs in it.
        for (const int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGXCPU})
            std::signal(sig, SIG_DFL);
#if VARNO_XLS_SANITIZED
        __sanitizer_set_death_callback(nullptr);
#endif
        // The limits are set before FreeXL sees the file. XlsChild does not return, so the code
        // below runs in the parent only.
        LimitXlsChild(budget, inherited);
        XlsChild(native.constData(), fds[1], limits);
    }
    ::close(fds[1]);
    // The records, read as they come, until the child closes the pipe, its
    // output grows past the limit or its time is up.
    QByteArray records;
    // One megabyte above the child's own limit, so the child's refusal with its reason normally
    // arrives before this cap stops it.
    const qint64 cap = limits.maxTotalBytes + (qint64(1) << 20);
    QElapsedTimer clock;
    clock.start();
    // Why the reader stopped the child, if it did.
    enum class Stop { none, time, size, pipe } stopped = Stop::none;
    for (;;) {
        const qint64 left = budget.wallMs - clock.elapsed();
        if (left <= 0) {
            stopped = Stop::time;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        // Waits a second at most. A timeout or an interrupted call goes back to the top of the
        // loop, where the time left is worked out again.
        const int ready = ::poll(&p, 1, static_cast<int>(std::min<qint64>(left, 1000)));
        if (ready < 0 && errno != EINTR) {
            stopped = Stop::pipe;
            break;
        }
        if (ready <= 0)
            continue;
        char chunk[65536];
        const ssize_t n = ::read(fds[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        // A read of 0 comes once the last writing end is closed, which is why the parent closed
        // its own copy above. A failed read also ends the loop, and the decoder then misses the
        // end mark.
        if (n <= 0)
            break;
        records.append(chunk, n);
        if (records.size() > cap) {
            stopped = Stop::size;
            break;
        }
    }
    ::close(fds[0]);
    // Comes before the wait, which would otherwise last until a child still computing runs into
    // its own limit.
    if (stopped != Stop::none)
        ::kill(pid, SIGKILL);
    int status = 0;
    rusage usage{};
    // The child is waited for in every case, or it would remain as a zombie. wait4 also gives the
    // processor time of this one child.
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    // The reader's own reasons are told first, because the wait status of a child it killed says
    // only that it was killed.
    if (stopped == Stop::time)
        throw CWorkbookException(path, ResString(WorkbookIds::XlsTookTooLong));
    if (stopped == Stop::size)
        throw CWorkbookException(path, QStringLiteral("its reader read too much"));
    if (stopped == Stop::pipe)
        throw CWorkbookException(path, QStringLiteral("its reader's records could not be received"));
    const double cpuUsed = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // Tested before decoding, so records of a child that crashed are not used even if they look
    // complete.
    if (const QString failure = XlsChildFailure(status, cpuUsed, budget); !failure.isEmpty())
        throw CWorkbookException(path, failure);
    Workbook book;
    if (!DecodeXlsRecords(records, path, book))
        throw CWorkbookException(path, QStringLiteral("its reader stopped on damaged data"));
    return book;
}

// ---------------------------------------------------------------- writing

namespace {

// The default palette of colour indices 1 to 56 (0xRRGGBB).
constexpr std::uint32_t kPalette[56] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000,
    0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF,
    0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF, 0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000,
    0x008080, 0x0000FF, 0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696, 0x003366, 0x339966,
    0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};

// A text that holds the escape form of a character ("_x0041_") keeps it:
// its underscore is written escaped ("_x005F_x0041_"), as readers expect.
QString ProtectEscapes(const QString& text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    // The look-ahead takes only the underscore, so neighbouring escapes that share one are both
    // found: "_x0041_x0042_" becomes "_x005F_x0041_x005F_x0042_".
    static const QRegularExpression escape(QStringLiteral("_(?=x[0-9A-Fa-f]{4}_)"));
    QString out = text;
    return out.replace(escape, QStringLiteral("_x005F_"));
}

// The clamp keeps a wrong index inside the table: 0 gives the first colour and 60 the last.
std::uint32_t PaletteColour(int index) { return kPalette[std::clamp(index, 1, 56) - 1]; }

// The border style of a line style and weight.
std::uint8_t BorderStyle(const BorderEdge& e)
{
    // Style 1 tells four weights apart, while the dashed styles know only a normal and a medium
    // form, so weight 4 counts as medium there: style 4 with weight 4 gives a medium dash-dot
    // line. An unknown style gives no border.
    const bool medium = e.weight == -4138 || e.weight == 4;
    switch (e.style) {
    case 1:
        return e.weight == 1 ? LXW_BORDER_HAIR : e.weight == -4138 ? LXW_BORDER_MEDIUM
             : e.weight == 4 ? LXW_BORDER_THICK : LXW_BORDER_THIN;
    case -4115: return medium ? LXW_BORDER_MEDIUM_DASHED : LXW_BORDER_DASHED;
    case -4118: return LXW_BORDER_DOTTED;
    case -4119: return LXW_BORDER_DOUBLE;
    case 4: return medium ? LXW_BORDER_MEDIUM_DASH_DOT : LXW_BORDER_DASH_DOT;
    case 5: return medium ? LXW_BORDER_MEDIUM_DASH_DOT_DOT : LXW_BORDER_DASH_DOT_DOT;
    case 13: return LXW_BORDER_SLANT_DASH_DOT;
    default: return LXW_BORDER_NONE;
    }
}

// Must hold every field that FormatOf uses. Two formats that differ only in a field left out here
// would share one format in the file.
auto FormatKey(const CellFormat& f)
{
    auto edge = [](const BorderEdge& e) { return std::make_tuple(e.style, e.weight, e.colorIndex); };
    return std::make_tuple(f.interiorColorIndex, f.bold, edge(f.left), edge(f.top), edge(f.right), edge(f.bottom),
                           f.strikethrough, edge(f.diagonalDown), edge(f.diagonalUp));
}

// Builds one .xlsx file through libxlsxwriter: construct, Write once, then Close, which makes the
// file. Errors of the library become exceptions that name the target, not the temporary file the
// user does not know.
class XlsxWriter {
public:
    XlsxWriter(const QString& target, const QString& temp) : m_target(target)
    {
        lxw_workbook_options options{};
        m_book = workbook_new_opt(QFile::encodeName(temp).constData(), &options);
        if (!m_book)
            throw CWorkbookException(m_target, QStringLiteral("it cannot be created"));
    }
    ~XlsxWriter()
    {
        // Reached with a book only when Write threw before Close. It frees the library's memory;
        // the result does not matter, since only the temporary file is affected.
        if (m_book)
            workbook_close(m_book);
    }

    // Cells that look alike share one library format, found by FormatKey, so a large coloured
    // range does not add one per cell. Null stands for a plain cell. The formats belong to the
    // workbook and end with it.
    lxw_format* FormatOf(const CellFormat& f)
    {
        if (f.IsPlain())
            return nullptr;
        const auto key = FormatKey(f);
        const auto found = m_formats.find(key);
        if (found != m_formats.end())
            return found->second;
        lxw_format* format = workbook_add_format(m_book);
        if (f.interiorColorIndex >= 1 && f.interiorColorIndex <= 56) {
            format_set_pattern(format, LXW_PATTERN_SOLID);
            format_set_bg_color(format, PaletteColour(f.interiorColorIndex));
        }
        if (f.bold)
            format_set_bold(format);
        auto edge = [&](const BorderEdge& e, void (*setStyle)(lxw_format*, uint8_t),
                        void (*setColour)(lxw_format*, lxw_color_t)) {
            // An edge without a style is left out even if a colour is set.
            if (e.style == 0)
                return;
            setStyle(format, BorderStyle(e));
            if (e.colorIndex >= 1 && e.colorIndex <= 56)
                setColour(format, PaletteColour(e.colorIndex));
        };
        edge(f.left, format_set_left, format_set_left_color);
        edge(f.top, format_set_top, format_set_top_color);
        edge(f.right, format_set_right, format_set_right_color);
        edge(f.bottom, format_set_bottom, format_set_bottom_color);
        if (f.strikethrough)
            format_set_font_strikeout(format);
        const bool down = f.diagonalDown.style != 0;
        const bool up = f.diagonalUp.style != 0;
        if (down || up) {
            // The library has one line style and colour for both diagonals. When both are set, the
            // one going down decides: with a thin line down and a double line up, both are drawn
            // thin.
            const BorderEdge& e = down ? f.diagonalDown : f.diagonalUp;
            format_set_diag_type(format, down && up ? LXW_DIAGONAL_BORDER_UP_DOWN
                                         : down     ? LXW_DIAGONAL_BORDER_DOWN
                                                    : LXW_DIAGONAL_BORDER_UP);
            format_set_diag_border(format, BorderStyle(e));
            if (e.colorIndex >= 1 && e.colorIndex <= 56)
                format_set_diag_color(format, PaletteColour(e.colorIndex));
        }
        m_formats.emplace(key, format);
        return format;
    }

    void Write(const Workbook& book)
    {
        for (const WorkbookSheet& sheet : book.sheets) {
            const QByteArray name = sheet.Name().toUtf8();
            lxw_worksheet* ws = workbook_add_worksheet(m_book, name.constData());
            if (!ws)
                throw CWorkbookException(m_target, QStringLiteral("the sheet name \"%1\" is not allowed").arg(sheet.Name()));
            // The library counts rows and columns from 0, hence the - 1 here and below.
            for (const auto& [column, width] : sheet.ColumnWidths())
                Check(worksheet_set_column(ws, static_cast<lxw_col_t>(column - 1), static_cast<lxw_col_t>(column - 1), width,
                                           nullptr));
            const auto& formats = sheet.Formats();
            // Merged areas first: merging writes an empty first cell, which
            // the cell's own value then replaces.
            for (const WorkbookRange& m : sheet.Merges()) {
                if (m.r1 == m.r2 && m.c1 == m.c2)
                    continue; // a single cell is no merged area
                // The format of the first cell is given to the whole merged area.
                const auto f = formats.find({m.r1, m.c1});
                Check(worksheet_merge_range(ws, static_cast<lxw_row_t>(m.r1 - 1), static_cast<lxw_col_t>(m.c1 - 1),
                                            static_cast<lxw_row_t>(m.r2 - 1), static_cast<lxw_col_t>(m.c2 - 1), "",
                                            f != formats.end() ? FormatOf(f->second) : nullptr));
            }
            for (const auto& [at, note] : sheet.Notes()) {
                const QByteArray text = note.toUtf8();
                Check(worksheet_write_comment(ws, static_cast<lxw_row_t>(at.first - 1),
                                              static_cast<lxw_col_t>(at.second - 1), text.constData()));
            }
            for (const auto& [row, cells] : sheet.Rows()) {
                for (const WorkbookSheet::Entry& e : cells) {
                    const auto f = formats.find({row, e.column});
                    lxw_format* format = f != formats.end() ? FormatOf(f->second) : nullptr;
                    const auto r = static_cast<lxw_row_t>(row - 1);
                    const auto c = static_cast<lxw_col_t>(e.column - 1);
                    double value = 0.0;
                    if (e.cell.isNumber) {
                        Check(worksheet_write_number(ws, r, c, e.cell.number, format));
                    } else if (TextIsNumber(e.cell.text, value)) {
                        Check(worksheet_write_number(ws, r, c, value, format));
                    } else {
                        const QByteArray text = ProtectEscapes(e.cell.text).toUtf8();
                        Check(worksheet_write_string(ws, r, c, text.constData(), format));
                    }
                }
            }
            // Formatted cells without a value.
            for (const auto& [at, format] : formats)
                if (!sheet.Cell(at.first, at.second) && !format.IsPlain())
                    Check(worksheet_write_blank(ws, static_cast<lxw_row_t>(at.first - 1),
                                                static_cast<lxw_col_t>(at.second - 1), FormatOf(format)));
        }
    }

    void Close()
    {
        // Cleared first, so that a value found afterwards comes from this call, and read right
        // after it, before another call can change it.
        errno = 0;
        const lxw_error error = workbook_close(m_book);
        const int system = errno;
        // workbook_close frees the workbook even when it fails. The pointer must be cleared before
        // a throw, or the destructor would close it a second time.
        m_book = nullptr;
        if (error == LXW_NO_ERROR)
            return;
        // A file the system refused (a full disk) is told by the system's
        // reason, not by the library's code ("ZIP_ERRNO").
        const bool refused = error == LXW_ERROR_CREATING_XLSX_FILE || error == LXW_ERROR_CREATING_TMPFILE ||
                             error == LXW_ERROR_ZIP_FILE_OPERATION || error == LXW_ERROR_ZIP_CLOSE;
        if (refused && system != 0)
            throw CWorkbookException(m_target, QString::fromLocal8Bit(std::strerror(system)));
        throw CWorkbookException(m_target, QString::fromUtf8(lxw_strerror(error)));
    }

private:
    void Check(lxw_error error) const
    {
        if (error != LXW_NO_ERROR)
            throw CWorkbookException(m_target, QString::fromUtf8(lxw_strerror(error)));
    }

    QString m_target;
    lxw_workbook* m_book = nullptr;
    std::map<decltype(FormatKey(CellFormat{})), lxw_format*> m_formats;
};

} // namespace

void WriteXlsxFile(const Workbook& book, const QString& path)
{
    if (book.sheets.empty())
        throw CWorkbookException(path, QStringLiteral("a workbook needs at least one sheet"));
    // The library makes the workbook in a scratch file of its own; the
    // bytes then go to the file the one way (WriteFileWith), which
    // keeps the old file whole on any failure.
    QTemporaryFile temp(QDir::tempPath() + QStringLiteral("/varno-book-XXXXXX.xlsx"));
    // Opened only to reserve a unique name, then closed so that the library can write under it.
    // The object still removes the file at the end, also after an exception.
    if (!temp.open())
        throw CWorkbookException(path, QStringLiteral("no temporary file can be made (%1)").arg(temp.errorString()));
    const QString tempPath = temp.fileName();
    temp.close();
    {
        // The block ends the writer before the file is read back; the file is complete only after
        // Close.
        XlsxWriter writer(path, tempPath);
        writer.Write(book);
        writer.Close();
    }
    QFile made(tempPath);
    if (!made.open(QIODevice::ReadOnly))
        throw CWorkbookException(path, made.errorString());
    const QByteArray bytes = made.readAll();
    made.close();
    QString reason;
    // The failure's reason arrives through the second function and is kept aside, then thrown once
    // WriteFileWith has returned.
    const CoreStatus written = WriteFileWith(
        path, [&](CStdioFile& out) { return out.Write(bytes); },
        [&](const WriteFailure& failure) {
            reason = failure.reason;
            return CoreStatus::Failed();
        });
    if (!written.ok())
        throw CWorkbookException(path, reason);
}
