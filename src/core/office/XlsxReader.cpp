// The .xlsx reader: the zip container through minizip over the file's bytes
// in memory, each part through QXmlStreamReader. Sheet names and order come
// from the workbook part and its relationships; cells are read as shared
// strings (rich-text runs joined, phonetic runs left out), inline strings,
// numbers, booleans, error values and dates (numbers whose style has a
// date format). Of the cell styles, the struck-through font and the
// diagonal borders are kept; a shared rich text notes whether all its runs
// are struck through; merged areas and the notes of the sheet's comments
// part are read too. Every size and index read from the file is checked;
// the sheet's dimension claim is not used.
#include "core/office/Workbook.h"

#include <QDate>
#include <QXmlStreamReader>

#include <charconv>
#include <string>
#include <string_view>
#include <cmath>
#include <cstring>
#include <set>
#include <unordered_map>

#include <unzip.h>

namespace {

// ---------------------------------------------------------------- zip over memory

struct MemoryStream {
    // Borrowed from the opaque pointer that ZipReader hands to minizip, so the byte array has to
    // outlive each stream opened on it. MemOpen allocates the stream itself and MemClose deletes
    // it.
    const QByteArray* data;
    ZPOS64_T pos = 0;
};

// The file name argument is ignored, because the opaque pointer already identifies the bytes. A
// mode other than plain reading gets a null stream, which minizip treats as a failure to open.
voidpf ZCALLBACK MemOpen(voidpf opaque, const void*, int mode)
{
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
        return nullptr;
    return new MemoryStream{static_cast<const QByteArray*>(opaque)};
}

uLong ZCALLBACK MemRead(voidpf, voidpf stream, void* buf, uLong size)
{
    auto* s = static_cast<MemoryStream*>(stream);
    const ZPOS64_T total = static_cast<ZPOS64_T>(s->data->size());
    if (s->pos >= total)
        return 0;
    // A read that crosses the end is shortened and not refused: with 100 bytes in total and the
    // position at 90, a request for 64 copies 10. The caller learns of the end from the smaller
    // count.
    const ZPOS64_T n = std::min<ZPOS64_T>(size, total - s->pos);
    std::memcpy(buf, s->data->constData() + s->pos, n);
    s->pos += n;
    return static_cast<uLong>(n);
}

uLong ZCALLBACK MemWrite(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK MemTell(voidpf, voidpf stream) { return static_cast<MemoryStream*>(stream)->pos; }

// The offset is unsigned, so a seek goes forward from its base; from the end, only offset 0 is
// accepted. Standing exactly at the end is allowed: with 100 bytes and the position at 40, a
// relative seek of 60 succeeds and one of 61 returns -1, leaving the position unchanged.
long ZCALLBACK MemSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* s = static_cast<MemoryStream*>(stream);
    const ZPOS64_T total = static_cast<ZPOS64_T>(s->data->size());
    ZPOS64_T base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = s->pos; break;
    case ZLIB_FILEFUNC_SEEK_END: base = total; break;
    default: return -1;
    }
    // Testing the offset alone first bounds both terms by the total, so the sum in the second test
    // cannot wrap around 64 bits.
    if (offset > total || base + offset > total)
        return -1;
    s->pos = base + offset;
    return 0;
}

int ZCALLBACK MemClose(voidpf, voidpf stream)
{
    delete static_cast<MemoryStream*>(stream);
    return 0;
}

int ZCALLBACK MemError(voidpf, voidpf) { return 0; }

// Owns the minizip handle but only borrows the archive bytes, which must stay alive and unchanged
// as long as the reader. The handle has one current entry: Locate selects it and the calls in Read
// work on it, so two reads cannot be interleaved.
class ZipReader {
public:
    // Reads at most totalLimit unpacked bytes over all parts.
    ZipReader(const QByteArray& bytes, const QString& name, qint64 totalLimit) : m_name(name), m_left(totalLimit)
    {
        zlib_filefunc64_def io{};
        io.zopen64_file = MemOpen;
        io.zread_file = MemRead;
        io.zwrite_file = MemWrite;
        io.ztell64_file = MemTell;
        io.zseek64_file = MemSeek;
        io.zclose_file = MemClose;
        io.zerror_file = MemError;
        // The cast only satisfies the void pointer of the minizip struct. MemOpen turns it back
        // into a pointer to const, and MemWrite stores nothing, so the bytes are not modified.
        io.opaque = const_cast<QByteArray*>(&bytes);
        m_zip = unzOpen2_64("workbook", &io);
        // When the constructor throws, the destructor does not run; that leaks nothing here, since
        // a null handle has nothing to close.
        if (!m_zip)
            throw CWorkbookException(m_name, QStringLiteral("it is not a zip archive, or it is truncated"));
    }
    ~ZipReader() { unzClose(m_zip); }
    // A copy would hold the same handle, and the second destructor would close it again.
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    bool Has(const QString& part) { return Locate(part); }

    // The unpacked bytes of a part; throws when it is missing (required),
    // damaged, larger than the limit or than what is left of the limit of
    // all parts. Empty when missing and not required.
    QByteArray Read(const QString& part, qint64 partLimit, bool required = true)
    {
        // Remembers which of the two limits is the tighter one, so that the message names the
        // right cause. With a part limit of 100 and 60 bytes left in all, the limit is 60 and an
        // overrun is blamed on the total.
        const bool total = m_left < partLimit;
        const qint64 limit = std::min(partLimit, m_left);
        if (!Locate(part)) {
            if (required)
                throw CWorkbookException(m_name, QStringLiteral("the part %1 is missing").arg(part));
            return QByteArray();
        }
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            Damaged(part);
        // Bit 0 of the general purpose flags marks an encrypted entry in the zip format. Testing
        // it before the entry is opened gives a clearer message than "damaged".
        if (info.flag & 1)
            throw CWorkbookException(m_name, QStringLiteral("the part %1 is encrypted").arg(part));
        if (unzOpenCurrentFile(m_zip) != UNZ_OK)
            Damaged(part);
        QByteArray out;
        // The stated size is only a hint, never more than the limit.
        out.reserve(static_cast<qsizetype>(std::min<ZPOS64_T>(info.uncompressed_size, static_cast<ZPOS64_T>(limit))));
        constexpr int kChunk = 1 << 18;
        for (;;) {
            const qsizetype at = out.size();
            // The buffer may grow to one byte past the limit, and that extra byte is how an
            // overrun shows. With a limit of 10, a part of 10 bytes fills 10 of the 11 places and
            // the next round reads 0 and stops; a longer part fills the 11th place and is refused.
            // Unpacking therefore stops early, whatever size the archive states.
            if (at + kChunk > limit + 1)
                out.resize(static_cast<qsizetype>(limit) + 1);
            else
                out.resize(at + kChunk);
            const unsigned want = static_cast<unsigned>(out.size() - at);
            const int n = want ? unzReadCurrentFile(m_zip, out.data() + at, want) : 0;
            if (n < 0) {
                unzCloseCurrentFile(m_zip);
                Damaged(part);
            }
            // Cuts off the tail that was made room for but not filled, so the size is again the
            // number of bytes really unpacked. The limit test below and the start of the next
            // round depend on that.
            out.resize(at + n);
            if (out.size() > limit) {
                unzCloseCurrentFile(m_zip);
                // The sum of m_left and m_used stays equal to the limit given to the constructor,
                // because a finished part moves its size from one to the other. The message can
                // thus quote the whole allowance after several parts have been read.
                if (total)
                    throw CWorkbookException(m_name, QStringLiteral("its parts unpack to more than %1 bytes in all")
                                                         .arg(m_left + m_used));
                throw CWorkbookException(m_name,
                                         QStringLiteral("the part %1 is larger than %2 bytes").arg(part).arg(limit));
            }
            if (n == 0)
                break;
        }
        // minizip reports a checksum mismatch when an entry that was read to its end is closed, so
        // data that unpacks without an error but is corrupt is caught here. The result must not be
        // ignored.
        if (unzCloseCurrentFile(m_zip) != UNZ_OK)
            Damaged(part);
        // The allowance is charged only after a part was read in full. Reading the same part again
        // charges it again.
        m_left -= out.size();
        m_used += out.size();
        return out;
    }

private:
    // Success also makes the found entry the current one, which Read relies on. An exact match is
    // preferred; the second search ignores case, since part names are equivalent without regard to
    // case while zip names are not. A name over 1024 bytes in UTF-8 counts as missing.
    bool Locate(const QString& part)
    {
        const QByteArray name = part.toUtf8();
        if (name.size() > 1024)
            return false;
        if (unzLocateFile(m_zip, name.constData(), 1) == UNZ_OK)
            return true;
        return unzLocateFile(m_zip, name.constData(), 2) == UNZ_OK;
    }

    [[noreturn]] void Damaged(const QString& part)
    {
        throw CWorkbookException(m_name, QStringLiteral("the part %1 is damaged").arg(part));
    }

    QString m_name;
    unzFile m_zip = nullptr;
    qint64 m_left;     // unpacked bytes left for the parts still to read
    qint64 m_used = 0; // unpacked bytes read so far
};

// ---------------------------------------------------------------- parts

// The folder of a part ("xl/" of "xl/workbook.xml").
QString FolderOf(const QString& part)
{
    // The slash is kept, so that folder and file name can simply be joined. A part at the root,
    // such as "workbook.xml", gives an empty folder.
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash + 1);
}

// A relationship target resolved against the folder of its source part.
QString Resolve(const QString& folder, const QString& target)
{
    // A leading slash means the package root, so the folder is dropped. From "xl/worksheets/", the
    // target "../comments1.xml" becomes the pieces xl, worksheets, .., comments1.xml; the ".."
    // removes worksheets, and the result is "xl/comments1.xml". The result has no leading slash,
    // as zip entry names have none.
    QString path = target.startsWith(QLatin1Char('/')) ? target.mid(1) : folder + target;
    QStringList out;
    for (const QString& piece : path.split(QLatin1Char('/'))) {
        if (piece.isEmpty() || piece == QLatin1String("."))
            continue;
        if (piece == QLatin1String("..")) {
            // A ".." above the root is dropped, so the path cannot leave the package.
            if (!out.isEmpty())
                out.removeLast();
            continue;
        }
        out << piece;
    }
    return out.join(QLatin1Char('/'));
}

// The relationships part of a part ("xl/_rels/workbook.xml.rels").
QString RelsOf(const QString& part)
{
    const QString folder = FolderOf(part);
    return folder + QStringLiteral("_rels/") + part.mid(folder.size()) + QStringLiteral(".rels");
}

struct Relationship {
    // A URI of which the callers compare just the ending, such as "/worksheet". This accepts the
    // same kind of relationship from the transitional and the strict namespaces of the format.
    QString type;
    // Kept as written in the file; the caller resolves it against the folder of the part that owns
    // the relationship.
    QString target;
};

// Joins the XML reader with the file and part names that its error messages need. The reader does
// not throw on broken XML: atEnd() merely becomes true and the loop ends as if the part were
// complete. Each reading loop must therefore be followed by CheckXml, or a truncated part would
// pass as a short one.
class PartParser {
public:
    PartParser(const QString& file, const QString& part, const QByteArray& bytes)
        : m_file(file), m_part(part), xml(bytes)
    {
    }

    [[noreturn]] void Fail(const QString& what) const
    {
        throw CWorkbookException(m_file, QStringLiteral("%1 in the part %2").arg(what, m_part));
    }
    void CheckXml() const
    {
        if (xml.hasError())
            Fail(QStringLiteral("broken XML at line %1 (%2)").arg(xml.lineNumber()).arg(xml.errorString()));
    }

    QString m_file;
    QString m_part;
    QXmlStreamReader xml;
};

// Keyed by relationship id; if an id occurs twice, the later one replaces the earlier. The map has
// no defined order, so callers that loop over it cannot count on the order in the file.
std::unordered_map<QString, Relationship> ReadRelationships(const QString& file, const QString& part,
                                                             const QByteArray& bytes)
{
    std::unordered_map<QString, Relationship> rels;
    PartParser p(file, part, bytes);
    while (!p.xml.atEnd()) {
        if (p.xml.readNext() != QXmlStreamReader::StartElement || p.xml.name() != QLatin1String("Relationship"))
            continue;
        const QXmlStreamAttributes a = p.xml.attributes();
        // An external target is an address outside the package, so there is no part in the zip to
        // read for it.
        if (a.value(QLatin1String("TargetMode")) == QLatin1String("External"))
            continue;
        rels[a.value(QLatin1String("Id")).toString()] =
            Relationship{a.value(QLatin1String("Type")).toString(), a.value(QLatin1String("Target")).toString()};
    }
    p.CheckXml();
    return rels;
}

// Reverses the escape of characters that XML cannot hold ("_x000D_").
QString Unescape(QString text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An escape takes seven characters, so the last underscore is at i + 6. In "a_x000D_b" the
        // match is at i = 1: the digits "000D" give code 13, i moves to 7 and the loop goes on
        // with "b". Anything that does not fit the pattern is copied as it stands.
        if (text[i] == QLatin1Char('_') && i + 6 < text.size() && text[i + 1] == QLatin1Char('x') &&
            text[i + 6] == QLatin1Char('_')) {
            bool ok = false;
            const uint code = QStringView(text).mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                // The output is not scanned again, which lets an escaped underscore protect a
                // literal: "_x005F_x000D_" gives an underscore followed by the untouched "x000D_",
                // hence the text "_x000D_". Four hexadecimal digits always fit one UTF-16 unit.
                out += QChar(static_cast<char16_t>(code));
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Whether an element such as <strike/> or <strike val="1"/> is switched on.
bool SwitchedOn(const QXmlStreamReader& xml)
{
    // A missing or empty val counts as on, since the bare element is the usual form. Any value
    // besides "1" and "true", such as "0", switches it off.
    const QStringView v = xml.attributes().value(QLatin1String("val"));
    return v.isEmpty() || v == QLatin1String("1") || v == QLatin1String("true");
}

struct StringItem {
    QString text;
    bool struck = false; // rich text whose every run with text is struck through
};

// The text of a string item (<si>, or the <text> of a note): its <t>, or
// the <t> of its runs; phonetic runs are left out. The reader stands on the
// item's start.
StringItem ReadStringItem(PartParser& p)
{
    StringItem item;
    // Counts the open elements below the item. The <t> and phonetic branches consume their own end
    // tags, so they do not change it. An end tag met at depth 0 is that of the item itself and
    // ends the loop, leaving the reader on it for the caller.
    int depth = 0;
    int runs = 0;
    int struckRuns = 0;
    bool runStruck = false;
    while (!p.xml.atEnd()) {
        const auto token = p.xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = p.xml.name();
            if (name == QLatin1String("t")) {
                const QString t = p.xml.readElementText();
                item.text += t;
                // A <t> directly under the item has depth 0 and is not a run. Runs without text
                // are not counted, so they cannot spoil the result: struck "ab", an empty plain
                // run and struck "cd" give 2 runs, both struck.
                if (depth > 0 && !t.isEmpty()) {
                    ++runs;
                    if (runStruck)
                        ++struckRuns;
                }
            } else if (name == QLatin1String("rPh") || name == QLatin1String("phoneticPr")) {
                // Skipped as a whole, because a phonetic run has a <t> of its own that would
                // otherwise be joined to the visible text.
                p.xml.skipCurrentElement();
            } else {
                // The mark is cleared at each run so that it does not carry over from the one
                // before. The run's properties precede its <t>, so the mark is settled by the time
                // the text is counted.
                if (name == QLatin1String("r"))
                    runStruck = false;
                else if (name == QLatin1String("strike"))
                    runStruck = SwitchedOn(p.xml);
                ++depth;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == 0)
                break;
            --depth;
        }
    }
    p.CheckXml();
    // Done on the joined text, so that an escape divided between two runs is still recognised.
    item.text = Unescape(item.text);
    // Plain strings have no runs and so are not marked as struck; for them only the font of the
    // cell's style can tell.
    item.struck = runs > 0 && struckRuns == runs;
    return item;
}

// The position in the vector is the index that cells use, so an empty <si> must also add an item,
// or later strings would shift by one.
std::vector<StringItem> ReadSharedStrings(const QString& file, const QString& part, const QByteArray& bytes)
{
    std::vector<StringItem> strings;
    PartParser p(file, part, bytes);
    while (!p.xml.atEnd()) {
        if (p.xml.readNext() == QXmlStreamReader::StartElement && p.xml.name() == QLatin1String("si"))
            strings.push_back(ReadStringItem(p));
    }
    p.CheckXml();
    return strings;
}

// How many more cells (values, formats, merged areas, notes) the workbook
// may hold.
class CellBudget {
public:
    CellBudget(const QString& file, qint64 limit) : m_file(file), m_limit(limit), m_left(limit) {}
    // To be called before the item is stored, so that the limit stops growth and does not merely
    // report it. With a limit of 3, the third call leaves 0 and passes; the fourth gives -1 and
    // throws. One object serves all sheets of a workbook, which makes the limit apply to their
    // sum.
    void Take(qint64 n = 1)
    {
        m_left -= n;
        if (m_left < 0)
            throw CWorkbookException(m_file, QStringLiteral("it holds more than %1 cells").arg(m_limit));
    }

private:
    QString m_file;
    qint64 m_limit;
    qint64 m_left;
};

// The notes of a sheet by cell, from its comments part.
void ReadNotes(const QString& file, const QString& part, const QByteArray& bytes, CellBudget& cells,
               WorkbookSheet& sheet)
{
    PartParser p(file, part, bytes);
    while (!p.xml.atEnd()) {
        if (p.xml.readNext() != QXmlStreamReader::StartElement || p.xml.name() != QLatin1String("comment"))
            continue;
        int row = 0;
        int column = 0;
        if (!ParseCellReference(p.xml.attributes().value(QLatin1String("ref")), row, column))
            p.Fail(QStringLiteral("a note without a cell"));
        // Walks the children of one comment element. ReadStringItem and skipCurrentElement both
        // consume the end tag of the child they handle, so the first end tag seen here belongs to
        // the comment and returns control to the outer loop.
        while (!p.xml.atEnd()) {
            const auto token = p.xml.readNext();
            if (token == QXmlStreamReader::StartElement && p.xml.name() == QLatin1String("text")) {
                cells.Take();
                sheet.SetNote(row, column, ReadStringItem(p).text);
            } else if (token == QXmlStreamReader::StartElement) {
                p.xml.skipCurrentElement();
            } else if (token == QXmlStreamReader::EndElement) {
                break;
            }
        }
    }
    p.CheckXml();
}

// Whether a number format code shows a date or a time.
bool IsDateFormatCode(const QString& code)
{
    // Looks for a letter y, m, d, h or s that is real format code, passing over literal text. A
    // unit such as "days" in quotes must not turn a plain number into a date.
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (quoted) {
            if (c == QLatin1Char('"'))
                quoted = false;
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            // These three characters make the following one a literal, a space of its width or a
            // fill character, so it is stepped over: the d in "0\d" does not count.
            ++i;
        } else if (c == QLatin1Char('[')) {
            // Brackets hold colours, conditions and locales whose letters would mislead, as the d
            // in "[Red]0.00" would. In "[h]:mm" the bracket is skipped too, and the m after it
            // decides. A bracket that does not close makes the code count as no date.
            const qsizetype end = code.indexOf(QLatin1Char(']'), i);
            if (end < 0)
                return false;
            i = end;
        } else if (c == QLatin1Char(';')) {
            break; // the first section decides
        } else {
            const QChar l = c.toLower();
            if (l == QLatin1Char('y') || l == QLatin1Char('m') || l == QLatin1Char('d') || l == QLatin1Char('h') ||
                l == QLatin1Char('s'))
                return true;
        }
    }
    return false;
}

// Consulted by ReadStyles only for ids without a format code in the styles part. Both ends of the
// ranges are included: 14 and 22 are dates, 23 is not.
bool IsBuiltInDateFormat(int id) { return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58); }

// A border line of the styles part by its style name, in the line style
// and weight codes of BorderEdge; no border for "none" or an unknown name.
BorderEdge EdgeOfStyle(QStringView style)
{
    // Names are matched exactly, including case. For example, "mediumDashed" gives style -4115
    // with weight -4138, while "Thin" finds no entry and falls through to the default edge.
    static const struct {
        const char* name;
        int style;
        int weight;
    } styles[] = {{"thin", 1, 2},        {"hair", 1, 1},           {"medium", 1, -4138},
                  {"thick", 1, 4},       {"dashed", -4115, 2},     {"mediumDashed", -4115, -4138},
                  {"dotted", -4118, 2},  {"double", -4119, 2},     {"dashDot", 4, 2},
                  {"mediumDashDot", 4, -4138}, {"dashDotDot", 5, 2}, {"mediumDashDotDot", 5, -4138},
                  {"slantDashDot", 13, -4138}};
    for (const auto& s : styles)
        if (style == QLatin1String(s.name))
            return BorderEdge{s.style, s.weight, -1};
    return BorderEdge{};
}

// What the reader takes from each cell style (by index): whether it shows
// dates, and its struck-through font and diagonal borders.
struct CellStyles {
    // The two vectors run in parallel: each <xf> of cellXfs adds one entry to both, and the s
    // attribute of a cell indexes them.
    std::vector<bool> dates;
    std::vector<CellFormat> marks;
};

// Works in one pass, so an <xf> can look up only formats, fonts and borders that were read before
// it. It relies on the order of the styles part, where numFmts, fonts and borders come ahead of
// cellXfs.
CellStyles ReadStyles(const QString& file, const QString& part, const QByteArray& bytes)
{
    std::unordered_map<int, bool> custom;
    std::vector<bool> fontStruck;
    std::vector<std::pair<BorderEdge, BorderEdge>> borderDiagonals; // down, up
    CellStyles styles;
    PartParser p(file, part, bytes);
    enum class Section { Other, Fonts, Borders, CellXfs } section = Section::Other;
    // Set to 0 by the start tag of a section, so its direct children are at 1 and their children
    // at 2. For a struck font it goes 1 at <font>, 2 at <strike>, then back to 1 and 0; the end
    // tag that meets 0 is the section's own. Outside the sections the value is not used for any
    // decision.
    int depth = 0;          // depth inside the current section
    bool diagonalDown = false;
    bool diagonalUp = false;
    while (!p.xml.atEnd()) {
        const auto token = p.xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = p.xml.name();
            const QXmlStreamAttributes a = p.xml.attributes();
            ++depth;
            // Accepted at any depth, as no other element has this name. The ones inside
            // differential formats come after cellXfs, too late to affect the cell styles.
            if (name == QLatin1String("numFmt")) {
                custom[a.value(QLatin1String("numFmtId")).toInt()] =
                    IsDateFormatCode(a.value(QLatin1String("formatCode")).toString());
            } else if (section == Section::Other && name == QLatin1String("fonts")) {
                section = Section::Fonts;
                depth = 0;
            } else if (section == Section::Other && name == QLatin1String("borders")) {
                section = Section::Borders;
                depth = 0;
            } else if (section == Section::Other && name == QLatin1String("cellXfs")) {
                // The cellStyleXfs element also contains <xf> elements, but its entries are not
                // what cells point to. Requiring this section keeps them from shifting the
                // indexes.
                section = Section::CellXfs;
                depth = 0;
            } else if (section == Section::Fonts && depth == 1 && name == QLatin1String("font")) {
                // An entry is added for each font, struck or not, because fontId counts them all.
                fontStruck.push_back(false);
            } else if (section == Section::Fonts && depth == 2 && name == QLatin1String("strike") && !fontStruck.empty()) {
                fontStruck.back() = SwitchedOn(p.xml);
            } else if (section == Section::Borders && depth == 1 && name == QLatin1String("border")) {
                auto flag = [&](const char* attribute) {
                    const QStringView v = a.value(QLatin1String(attribute));
                    return v == QLatin1String("1") || v == QLatin1String("true");
                };
                // The directions stand on <border> but the line style on its <diagonal> child, so
                // the flags are kept until that child arrives. The default entry added below holds
                // the border's index even if there is no <diagonal>.
                diagonalDown = flag("diagonalDown");
                diagonalUp = flag("diagonalUp");
                borderDiagonals.emplace_back();
            } else if (section == Section::Borders && depth == 2 && name == QLatin1String("diagonal") &&
                       !borderDiagonals.empty()) {
                const BorderEdge edge = EdgeOfStyle(a.value(QLatin1String("style")));
                // One line style serves both directions and the flags choose where it is drawn.
                // With only diagonalUp set and the style "thin", the first edge stays empty and
                // the second becomes thin.
                borderDiagonals.back() = {diagonalDown ? edge : BorderEdge{}, diagonalUp ? edge : BorderEdge{}};
            } else if (section == Section::CellXfs && depth == 1 && name == QLatin1String("xf")) {
                const int id = a.value(QLatin1String("numFmtId")).toInt();
                // A format code given in the file takes precedence over the built-in ranges, also
                // for an id that lies within them. A missing numFmtId reads as 0, which is no
                // built-in date.
                const auto c = custom.find(id);
                styles.dates.push_back(c != custom.end() ? c->second : IsBuiltInDateFormat(id));
                CellFormat mark;
                bool ok = false;
                const int font = a.value(QLatin1String("fontId")).toInt(&ok);
                // A missing or out-of-range index leaves the mark plain instead of failing. The
                // style is still pushed below, so the later styles keep their indexes.
                if (ok && font >= 0 && font < static_cast<int>(fontStruck.size()))
                    mark.strikethrough = fontStruck[static_cast<std::size_t>(font)];
                const int border = a.value(QLatin1String("borderId")).toInt(&ok);
                if (ok && border >= 0 && border < static_cast<int>(borderDiagonals.size())) {
                    mark.diagonalDown = borderDiagonals[static_cast<std::size_t>(border)].first;
                    mark.diagonalUp = borderDiagonals[static_cast<std::size_t>(border)].second;
                }
                styles.marks.push_back(mark);
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == 0 && section != Section::Other)
                section = Section::Other;
            else
                --depth;
        }
    }
    p.CheckXml();
    return styles;
}

// "YYYY/MM/DD", with " HH:MM:SS" when not midnight, of a date serial.
QString DateText(double serial, bool date1904)
{
    // The whole part counts days and the fraction is the time of day, rounded to seconds: 45292.5
    // gives 43200 seconds and thus "2024/01/01 12:00:00".
    double day = std::floor(serial);
    long long seconds = std::llround((serial - day) * 86400.0);
    // Rounding can reach a full day: 45292.999999 gives 86400 seconds, which would print as
    // 24:00:00. The carry makes it "2024/01/02" without a time, and must come before the day is
    // compared with 60.
    if (seconds >= 86400) {
        day += 1;
        seconds -= 86400;
    }
    QString text;
    // The 1900 date system counts a 29 February 1900 that the calendar does not have, so QDate
    // cannot express serial 60 and the text is written out.
    if (!date1904 && day == 60) {
        text = QStringLiteral("1900/02/29");
    } else {
        // The nonexistent day shifts the base by one. Below 60, serial 59 counted from 1899-12-31
        // is 1900/02/28; above it, serial 61 counted from 1899-12-30 is 1900/03/01. In the 1904
        // system serial 0 is 1904/01/01 and no correction is needed.
        const QDate base = date1904 ? QDate(1904, 1, 1) : day < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
        const QDate date = base.addDays(static_cast<qint64>(day));
        text = QStringLiteral("%1/%2/%3")
                   .arg(date.year(), 4, 10, QLatin1Char('0'))
                   .arg(date.month(), 2, 10, QLatin1Char('0'))
                   .arg(date.day(), 2, 10, QLatin1Char('0'));
    }
    if (seconds != 0)
        text += QStringLiteral(" %1:%2:%3")
                    .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                    .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                    .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return text;
}

// What all sheets of a workbook share while they are scanned. The pointers are borrowed from
// ReadXlsxData, whose objects must outlive the scanners; only the budget is changed through them.
struct SheetContext {
    const std::vector<StringItem>* strings;
    const CellStyles* styles;
    bool date1904;
    CellBudget* cells;
};

// ---------------------------------------------------------------- sheet scanner

// Sheet parts are by far the largest parts, so their cells are read by a
// small scanner of UTF-8 XML instead of the general reader: elements with
// their attributes, character and entity references, comments, processing
// instructions and CDATA sections; tags must nest and close. A document
// type declaration is refused (no entity may expand).
class SheetScanner {
public:
    // The bytes are not copied: the element stack, the attributes and the cell type are views into
    // them, so they must stay alive until Run has returned.
    SheetScanner(const QString& file, const QString& part, const QByteArray& bytes, const SheetContext& context,
                 WorkbookSheet& sheet)
        : m_file(file), m_part(part), m_begin(bytes.constData()), m_p(m_begin), m_end(m_begin + bytes.size()),
          m_context(context), m_sheet(sheet)
    {
    }

    // Each turn of the loop consumes one stretch of text or one piece of markup. Start is called
    // with the element already on the stack and End with it already taken off, and both compare
    // stack sizes to tell which element they are in, so this order must be kept.
    void Run()
    {
        // Recognises the two UTF-16 byte order marks, which would otherwise surface as a puzzling
        // syntax error. The UTF-8 mark is skipped, as it would count as text outside the root.
        if (m_end - m_p >= 2 && ((m_p[0] == '\xFF' && m_p[1] == '\xFE') || (m_p[0] == '\xFE' && m_p[1] == '\xFF')))
            Fail("the part is not UTF-8");
        if (m_end - m_p >= 3 && m_p[0] == '\xEF' && m_p[1] == '\xBB' && m_p[2] == '\xBF')
            m_p += 3;
        bool root = false;
        while (m_p < m_end) {
            if (*m_p != '<') {
                const char* text = m_p;
                m_p = Find(m_p, '<');
                // Only text directly inside the captured element is taken, not that of elements
                // nested in it. Decoding appends, so text interrupted by a comment or a CDATA
                // section is put together again.
                if (m_capture && m_stack.size() == m_captureDepth)
                    Decode(std::string_view(text, static_cast<std::size_t>(m_p - text)), *m_capture);
                else if (m_stack.empty() && !Blank(text, m_p))
                    Fail("text outside the root element");
                continue;
            }
            // The longer openings are tested before "<!", which would otherwise refuse comments
            // and CDATA sections as document type declarations; the start tag remains as the last
            // case.
            if (Starts("<?")) {
                m_p = After(m_p + 2, "?>");
            } else if (Starts("<!--")) {
                m_p = After(m_p + 4, "-->");
            } else if (Starts("<![CDATA[")) {
                const char* text = m_p + 9;
                m_p = After(text, "]]>");
                if (m_stack.empty())
                    Fail("a CDATA section outside the root element");
                // Added without Decode, because an ampersand in a CDATA section is plain text. m_p
                // already stands behind the terminator "]]>", hence the 3.
                if (m_capture && m_stack.size() == m_captureDepth)
                    m_capture->append(text, static_cast<std::size_t>(m_p - 3 - text));
            } else if (Starts("<!")) {
                Fail("a document type declaration");
            } else if (Starts("</")) {
                m_p += 2;
                const std::string_view name = Name();
                SkipBlanks();
                if (m_p >= m_end || *m_p != '>')
                    Fail("a broken end tag");
                ++m_p;
                // The full names with their prefixes are compared, so "x:c" is not closed by "c".
                // The prefix is removed only for the calls to Start and End.
                if (m_stack.empty() || m_stack.back() != name)
                    Fail("an end tag that closes no open element");
                m_stack.pop_back();
                End(Local(name));
            } else {
                ++m_p;
                if (m_stack.empty() && root)
                    Fail("a second root element");
                root = true;
                const std::string_view name = Name();
                // The list is reused for each tag, so Attribute gives meaningful answers only
                // during the call of Start that follows. What End needs later, such as the cell's
                // type and style, must be saved there.
                m_attributes.clear();
                bool empty = false;
                for (;;) {
                    SkipBlanks();
                    if (m_p >= m_end)
                        Fail("a start tag that does not end");
                    if (*m_p == '>') {
                        ++m_p;
                        break;
                    }
                    if (*m_p == '/') {
                        if (m_p + 1 >= m_end || m_p[1] != '>')
                            Fail("a broken start tag");
                        m_p += 2;
                        empty = true;
                        break;
                    }
                    const std::string_view attribute = Name();
                    SkipBlanks();
                    if (m_p >= m_end || *m_p != '=')
                        Fail("an attribute without a value");
                    ++m_p;
                    SkipBlanks();
                    if (m_p >= m_end || (*m_p != '"' && *m_p != '\''))
                        Fail("an attribute value without quotes");
                    // The value runs to the next quote of the same kind, so the other kind may
                    // occur inside it.
                    const char quote = *m_p++;
                    const char* value = m_p;
                    m_p = Find(m_p, quote);
                    if (m_p >= m_end)
                        Fail("an attribute value that does not end");
                    const std::string_view v(value, static_cast<std::size_t>(m_p - value));
                    if (v.find('<') != std::string_view::npos)
                        Fail("a '<' in an attribute value");
                    ++m_p;
                    // Values are kept raw, with references unresolved; Start takes just cell
                    // references, indexes and type names from them. If a local name occurs twice,
                    // Attribute finds the first.
                    m_attributes.emplace_back(Local(attribute), v);
                }
                if (m_stack.size() >= 256)
                    Fail("elements nested too deeply");
                m_stack.push_back(name);
                Start(Local(name));
                // An empty element goes through the same pop and End as one with an end tag. This
                // way <c r="A1" s="3"/> still reaches Cell and its style marks are kept.
                if (empty) {
                    m_stack.pop_back();
                    End(Local(name));
                }
            }
        }
        if (!root || !m_stack.empty())
            Fail("the part ends early");
    }

private:
    [[noreturn]] void Fail(const char* what) const
    {
        throw CWorkbookException(m_file, QStringLiteral("broken XML at byte %1 (%2) in the part %3")
                                             .arg(m_p - m_begin)
                                             .arg(QLatin1String(what), m_part));
    }
    // For content that is well-formed XML but has an unusable value, where a byte position would
    // not help the user.
    [[noreturn]] void FailCell(const QString& what) const
    {
        throw CWorkbookException(m_file, QStringLiteral("%1 in the part %2").arg(what, m_part));
    }

    bool Starts(const char* text) const
    {
        const std::size_t n = std::strlen(text);
        return static_cast<std::size_t>(m_end - m_p) >= n && std::memcmp(m_p, text, n) == 0;
    }
    const char* Find(const char* from, char c) const
    {
        const void* hit = std::memchr(from, c, static_cast<std::size_t>(m_end - from));
        return hit ? static_cast<const char*>(hit) : m_end;
    }
    // The position after the terminator.
    const char* After(const char* from, const char* terminator) const
    {
        // Callers pass the position behind the opening characters, so that these cannot serve as
        // part of the terminator: "<!-->" does not close itself.
        const std::string_view rest(from, static_cast<std::size_t>(m_end - from));
        const std::size_t at = rest.find(terminator);
        if (at == std::string_view::npos)
            Fail("a markup section that does not end");
        return from + at + std::strlen(terminator);
    }
    static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    static bool Blank(const char* a, const char* b)
    {
        for (; a < b; ++a)
            if (!IsBlank(*a))
                return false;
        return true;
    }
    void SkipBlanks()
    {
        while (m_p < m_end && IsBlank(*m_p))
            ++m_p;
    }
    std::string_view Name()
    {
        const char* start = m_p;
        while (m_p < m_end && !IsBlank(*m_p) && *m_p != '>' && *m_p != '/' && *m_p != '=' && *m_p != '<' &&
               *m_p != '"' && *m_p != '\'')
            ++m_p;
        if (m_p == start)
            Fail("a missing name");
        return std::string_view(start, static_cast<std::size_t>(m_p - start));
    }
    static std::string_view Local(std::string_view name)
    {
        // Prefixes are dropped without looking up their namespaces, so "x:row" and "row" are
        // treated alike whichever prefix the file uses.
        const std::size_t colon = name.rfind(':');
        return colon == std::string_view::npos ? name : name.substr(colon + 1);
    }
    std::string_view Attribute(std::string_view name) const
    {
        for (const auto& [n, v] : m_attributes)
            if (n == name)
                return v;
        return {};
    }

    // Appends text with its references resolved.
    void Decode(std::string_view text, std::string& out) const
    {
        std::size_t i = 0;
        while (i < text.size()) {
            const std::size_t amp = text.find('&', i);
            out.append(text.substr(i, amp == std::string_view::npos ? std::string_view::npos : amp - i));
            if (amp == std::string_view::npos)
                return;
            const std::size_t semi = text.find(';', amp);
            // Bounds the distance from the ampersand to the semicolon. The longest code point in
            // hexadecimal, "&#x10FFFF;", needs 9, and a stray ampersand is not paired with a
            // semicolon far behind it.
            if (semi == std::string_view::npos || semi - amp > 12)
                Fail("a broken reference");
            const std::string_view ref = text.substr(amp + 1, semi - amp - 1);
            if (ref == "lt") out += '<';
            else if (ref == "gt") out += '>';
            else if (ref == "amp") out += '&';
            else if (ref == "quot") out += '"';
            else if (ref == "apos") out += '\'';
            else if (ref.size() > 1 && ref[0] == '#') {
                unsigned code = 0;
                const bool hex = ref[1] == 'x';
                // from_chars does not accept a base prefix, so the "#" or "#x" is stepped over by
                // hand. For "&#x41;" the digits are "41", read in base 16 as 65, which is "A".
                const char* first = ref.data() + (hex ? 2 : 1);
                const auto r = std::from_chars(first, ref.data() + ref.size(), code, hex ? 16 : 10);
                // Checking the end pointer refuses trailing characters that are no digits. Zero,
                // surrogates and values above 0x10FFFF are not valid characters and could not be
                // turned into proper UTF-8.
                if (r.ec != std::errc() || r.ptr != ref.data() + ref.size() || code == 0 || code > 0x10FFFF ||
                    (code >= 0xD800 && code <= 0xDFFF))
                    Fail("a broken character reference");
                const char32_t c = code;
                out += QString::fromUcs4(&c, 1).toStdString();
            } else {
                Fail("an unknown entity");
            }
            i = semi + 1;
        }
    }

    static QString Utf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

    void Start(std::string_view name)
    {
        // There are three states: outside sheetData, where merged areas are read; inside a cell;
        // and inside sheetData between cells, where rows and cells begin. Elements that the
        // current state does not know are passed over.
        if (!m_inData) {
            if (name == "sheetData") {
                // The element is already on the stack, so its depth is at least 1 and cannot be
                // confused with the 0 that means none.
                m_inData = m_stack.size();
            } else if (name == "mergeCell") {
                const std::string_view ref = Attribute("ref");
                WorkbookRange range;
                if (!ParseRangeReference(QString::fromLatin1(ref.data(), static_cast<qsizetype>(std::min<std::size_t>(ref.size(), 40))), range))
                    FailCell(QStringLiteral("a bad merged area \"%1\"").arg(QLatin1String(ref.data(), static_cast<qsizetype>(std::min<std::size_t>(ref.size(), 20)))));
                m_context.cells->Take();
                m_sheet.AddMerge(range);
            }
            return;
        }
        if (m_inCell) {
            if (m_inInline) {
                if (name == "rPh" || name == "phoneticPr") {
                    // Only the outermost phonetic element is recorded. An inner one would
                    // overwrite the depth, and its end would switch the capture on again too
                    // early.
                    if (!m_phonetic)
                        m_phonetic = m_stack.size();
                } else if (name == "t" && !m_phonetic) {
                    // The buffer is not cleared here but at <is>, so the <t> elements of several
                    // runs add up to one text.
                    m_capture = &m_inline;
                    m_captureDepth = m_stack.size();
                }
            } else if (name == "v") {
                m_value.clear();
                m_hasValue = true;
                m_capture = &m_value;
                m_captureDepth = m_stack.size();
            } else if (name == "is") {
                m_inline.clear();
                m_inInline = true;
                m_hasInline = true;
            }
            return;
        }
        if (name == "row") {
            const std::string_view r = Attribute("r");
            // A row without a number follows the last one, wherever that was set. Index gives -1
            // for malformed text, so that case ends in the same error as row 0.
            long long n = r.empty() ? m_row + 1LL : Index(r);
            if (n < 1)
                FailCell(QStringLiteral("a bad row number \"%1\"").arg(QLatin1String(r.data(), static_cast<qsizetype>(std::min<std::size_t>(r.size(), 20)))));
            if (n > kMaxWorkbookRows)
                FailCell(QStringLiteral("row %1 lies beyond the last row %2").arg(n).arg(kMaxWorkbookRows));
            m_row = static_cast<int>(n);
            // Lets the first cell without a reference land in column 1, as the cell branch
            // increments before use.
            m_column = 0;
        } else if (name == "c") {
            if (m_row == 0)
                m_row = 1;
            const std::string_view ref = Attribute("r");
            if (ref.empty()) {
                ++m_column;
            } else {
                std::size_t i = 0;
                long long c = 0;
                // Reads the column letters as a number in base 26 with A as 1: "AB12" gives 1,
                // then 1 * 26 + 2 = 28, and Index reads the row 12 from the rest. Clearing bit
                // 0x20 turns lower case into upper case. The loop stops after four letters, which
                // keeps the value small; a fifth letter makes Index fail.
                while (i < ref.size() && i < 4 && ((ref[i] >= 'A' && ref[i] <= 'Z') || (ref[i] >= 'a' && ref[i] <= 'z'))) {
                    c = c * 26 + ((ref[i] & ~0x20) - 'A' + 1);
                    ++i;
                }
                const long long r = Index(ref.substr(i));
                if (c < 1 || r < 1)
                    FailCell(QStringLiteral("a bad cell reference \"%1\"").arg(QLatin1String(ref.data(), static_cast<qsizetype>(std::min<std::size_t>(ref.size(), 20)))));
                if (r > kMaxWorkbookRows)
                    FailCell(QStringLiteral("row %1 lies beyond the last row %2").arg(r).arg(kMaxWorkbookRows));
                if (c > kMaxWorkbookColumns)
                    FailCell(QStringLiteral("column %1 lies beyond the last column %2").arg(c).arg(kMaxWorkbookColumns));
                // The reference of the cell wins over the number of its row element, and the next
                // cell without a reference continues from this position.
                m_row = static_cast<int>(r);
                m_column = static_cast<int>(c);
            }
            if (m_column > kMaxWorkbookColumns)
                FailCell(QStringLiteral("column %1 lies beyond the last column %2").arg(m_column).arg(kMaxWorkbookColumns));
            m_type = Attribute("t");
            // A missing or malformed index becomes -1, which Cell takes as no style: no marks and
            // no date.
            m_style = Index(Attribute("s"));
            m_inCell = m_stack.size();
            m_hasValue = m_hasInline = false;
        }
    }

    void End(std::string_view name)
    {
        // Run has already removed the element, so 1 is added to get the same depth that Start saw
        // and stored.
        const std::size_t depth = m_stack.size() + 1; // the depth of the element that ended
        if (m_capture && depth == m_captureDepth)
            m_capture = nullptr;
        if (m_phonetic == depth)
            m_phonetic = 0;
        if (m_inInline && name == "is")
            m_inInline = false;
        // The cell is evaluated at its end tag, when its value and inline text have been
        // collected, regardless of the order of its children.
        if (m_inCell == depth) {
            m_inCell = 0;
            Cell();
        }
        if (m_inData == depth)
            m_inData = 0;
    }

    static long long Index(std::string_view text)
    {
        // With at most 12 digits the result stays below 10^12 and cannot overflow. Signs, blanks
        // and empty text give -1, so callers need only a range check.
        if (text.empty() || text.size() > 12)
            return -1;
        long long v = 0;
        for (const char c : text) {
            if (c < '0' || c > '9')
                return -1;
            v = v * 10 + (c - '0');
        }
        return v;
    }

    void Cell()
    {
        // Charged for each cell element, including those that turn out empty and are not stored,
        // so a sheet full of empty cells also uses up the budget.
        m_context.cells->Take();
        // The marks of the cell's style, also on a cell without a value.
        const std::vector<CellFormat>& marks = m_context.styles->marks;
        if (m_style >= 0 && m_style < static_cast<long long>(marks.size()) &&
            !marks[static_cast<std::size_t>(m_style)].IsPlain())
            m_sheet.Format(m_row, m_column) = marks[static_cast<std::size_t>(m_style)];
        WorkbookCell cell;
        const std::string_view t = m_type;
        if (t == "inlineStr") {
            if (!m_hasInline)
                return;
            cell.text = Unescape(Utf8(m_inline));
        } else if (!m_hasValue) {
            return;
        } else if (t == "s") {
            const long long index = Index(m_value);
            // Checked against the table that was really read, not a count stated in the file. If
            // the workbook has no shared strings, any such cell fails here.
            if (index < 0 || index >= static_cast<long long>(m_context.strings->size()))
                FailCell(QStringLiteral("shared string %1 is not in the table of %2")
                             .arg(Utf8(m_value.substr(0, 20)))
                             .arg(m_context.strings->size()));
            const StringItem& item = (*m_context.strings)[static_cast<std::size_t>(index)];
            cell.text = item.text;
            cell.textStruck = item.struck;
        } else if (t == "str" || t == "e") {
            cell.text = Unescape(Utf8(m_value));
        } else if (t == "b") {
            cell.text = m_value == "0" ? QStringLiteral("FALSE") : QStringLiteral("TRUE");
        } else if (t == "d") {
            QString text = Utf8(m_value);
            // Brings an ISO date into the form that DateText produces: "2024-01-31T00:00:00"
            // becomes "2024/01/31 00:00:00", and the 9 characters of a midnight time are cut off.
            text.replace(QLatin1Char('-'), QLatin1Char('/')).replace(QLatin1Char('T'), QLatin1Char(' '));
            if (text.endsWith(QLatin1String(" 00:00:00")))
                text.chop(9);
            cell.text = text;
        } else {
            double number = 0.0;
            const char* first = m_value.data();
            const char* last = first + m_value.size();
            // from_chars skips no blanks and accepts no leading plus sign, so both are removed
            // first. It is used because it does not depend on the locale, where the decimal point
            // might be a comma.
            while (first < last && IsBlank(*first))
                ++first;
            while (last > first && IsBlank(last[-1]))
                --last;
            if (first < last && *first == '+')
                ++first;
            const auto r = std::from_chars(first, last, number, std::chars_format::general);
            // The whole text must be a number, so "12abc" is refused by the end pointer and
            // "1e400" by the range error. The finite test is needed because from_chars accepts
            // "inf" and "nan".
            if (first == last || r.ec != std::errc() || r.ptr != last || !std::isfinite(number))
                FailCell(QStringLiteral("a bad number \"%1\"").arg(Utf8(m_value.substr(0, 40))));
            const std::vector<bool>& dates = m_context.styles->dates;
            // A negative number stays a number even with a date format, as it lies before the
            // first day of both date systems. A date is stored as text, with isNumber left unset.
            const bool date = m_style >= 0 && m_style < static_cast<long long>(dates.size()) &&
                              dates[static_cast<std::size_t>(m_style)] && number >= 0;
            if (date) {
                cell.text = DateText(number, m_context.date1904);
            } else {
                cell.isNumber = true;
                cell.number = number;
            }
        }
        // Cells with empty text are not stored, though any marks of their style were set above.
        if (!cell.isNumber && cell.text.isEmpty())
            return;
        m_sheet.Append(m_row, m_column, std::move(cell));
    }

    QString m_file;
    QString m_part;
    const char* m_begin;
    const char* m_p;
    const char* m_end;
    const SheetContext& m_context;
    WorkbookSheet& m_sheet;

    // The full names of the open elements, as views into the part's bytes. Its size is the depth
    // by which the other members tell which element is open.
    std::vector<std::string_view> m_stack;
    std::vector<std::pair<std::string_view, std::string_view>> m_attributes;
    // The buffer that receives text at the moment, either m_value or m_inline, or null when text
    // is to be ignored. It is valid together with m_captureDepth, and End resets it when the
    // element at that depth closes.
    std::string* m_capture = nullptr;
    std::size_t m_captureDepth = 0;
    // Depths (stack sizes) of the open sheetData, cell and phonetic run; 0 when none.
    std::size_t m_inData = 0;
    std::size_t m_inCell = 0;
    std::size_t m_phonetic = 0;
    bool m_inInline = false;
    int m_row = 0;
    int m_column = 0;
    std::string_view m_type;
    long long m_style = -1;
    bool m_hasValue = false;
    bool m_hasInline = false;
    std::string m_value;
    std::string m_inline;
};

void ReadSheet(const QString& file, const QString& part, const QByteArray& bytes, const SheetContext& context,
               WorkbookSheet& sheet)
{
    // The scanner keeps only references and views, and it is gone when this call returns, so the
    // caller may pass the unpacked part as a temporary.
    SheetScanner(file, part, bytes, context, sheet).Run();
}

} // namespace

Workbook ReadXlsxData(const QByteArray& bytes, const QString& name, const WorkbookReadLimits& limits)
{
    if (bytes.size() > limits.maxFileBytes)
        throw CWorkbookException(name, QStringLiteral("the file is larger than %1 bytes").arg(limits.maxFileBytes));
    ZipReader zip(bytes, name, limits.maxTotalBytes);

    // The workbook part from the package relationships.
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    // Read as optional: without the package relationships the usual path set above is tried. Their
    // targets are relative to the package root, hence the empty folder given to Resolve.
    const QByteArray packageRels = zip.Read(QStringLiteral("_rels/.rels"), limits.maxSmallPartBytes, false);
    if (!packageRels.isEmpty())
        for (const auto& [id, rel] : ReadRelationships(name, QStringLiteral("_rels/.rels"), packageRels))
            if (rel.type.endsWith(QLatin1String("/officeDocument")))
                workbookPart = Resolve(QString(), rel.target);

    const QByteArray workbookBytes = zip.Read(workbookPart, limits.maxSmallPartBytes);
    const QString relsPart = RelsOf(workbookPart);
    const auto rels = ReadRelationships(name, relsPart, zip.Read(relsPart, limits.maxSmallPartBytes));
    const QString folder = FolderOf(workbookPart);

    struct SheetEntry {
        QString name;
        QString part;
    };
    std::vector<SheetEntry> entries;
    bool date1904 = false;
    {
        PartParser p(name, workbookPart, workbookBytes);
        while (!p.xml.atEnd()) {
            if (p.xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QStringView element = p.xml.name();
            const QXmlStreamAttributes a = p.xml.attributes();
            if (element == QLatin1String("workbookPr")) {
                const QStringView v = a.value(QLatin1String("date1904"));
                date1904 = v == QLatin1String("1") || v == QLatin1String("true");
            } else if (element == QLatin1String("sheet")) {
                QString id;
                // The relationship id is told from a plain id attribute by having a namespace.
                // Which one is not compared, so any prefix and both variants of the format are
                // accepted. If it is missing, the empty id normally finds no relationship and the
                // sheet is reported.
                for (const QXmlStreamAttribute& attribute : a)
                    if (attribute.name() == QLatin1String("id") && !attribute.namespaceUri().isEmpty())
                        id = attribute.value().toString();
                const QString sheetName = a.value(QLatin1String("name")).toString();
                const auto rel = rels.find(id);
                if (rel == rels.end())
                    p.Fail(QStringLiteral("the sheet \"%1\" has no part").arg(sheetName));
                // Chart sheets and other kinds are not worksheets.
                if (!rel->second.type.endsWith(QLatin1String("/worksheet")))
                    continue;
                // Only worksheets count towards the limit, as other kinds of sheets were passed
                // over before.
                if (static_cast<qint64>(entries.size()) >= limits.maxSheets)
                    throw CWorkbookException(name, QStringLiteral("it lists more than %1 sheets").arg(limits.maxSheets));
                entries.push_back(SheetEntry{sheetName, Resolve(folder, rel->second.target)});
            }
        }
        p.CheckXml();
    }

    std::vector<StringItem> strings;
    CellStyles styles;
    // Must be finished before the first sheet is read, because the scanner resolves string and
    // style indexes as it meets each cell. A workbook without one of these parts keeps the empty
    // table.
    for (const auto& [id, rel] : rels) {
        if (rel.type.endsWith(QLatin1String("/sharedStrings"))) {
            const QString part = Resolve(folder, rel.target);
            strings = ReadSharedStrings(name, part, zip.Read(part, limits.maxPartBytes));
        } else if (rel.type.endsWith(QLatin1String("/styles"))) {
            const QString part = Resolve(folder, rel.target);
            styles = ReadStyles(name, part, zip.Read(part, limits.maxSmallPartBytes));
        }
    }

    Workbook book;
    CellBudget cells(name, limits.maxCells);
    const SheetContext context{&strings, &styles, date1904, &cells};
    // Each part is read once: sheets listed with the same part get a copy
    // of the first one read (whose cells count again).
    std::unordered_map<QString, std::size_t> readParts;
    for (const SheetEntry& e : entries) {
        const auto known = readParts.find(e.part);
        if (known != readParts.end()) {
            // Copied into a local first, as adding to book.sheets may move its elements while the
            // source is still being read. The copy is charged before it is added, so a file cannot
            // multiply a large sheet by listing it many times.
            WorkbookSheet sheet = book.sheets[known->second];
            cells.Take(static_cast<qint64>(sheet.CellCount() + sheet.Formats().size() + sheet.Merges().size() +
                                           sheet.Notes().size()));
            sheet.SetName(e.name);
            book.sheets.push_back(std::move(sheet));
            continue;
        }
        WorkbookSheet sheet(e.name);
        ReadSheet(name, e.part, zip.Read(e.part, limits.maxPartBytes), context, sheet);
        // The notes, from the comments part of the sheet's relationships.
        const QString sheetRels = RelsOf(e.part);
        // Most sheets need no relationships, so a missing part is normal here, unlike that of the
        // workbook.
        const QByteArray relsBytes = zip.Read(sheetRels, limits.maxSmallPartBytes, false);
        if (!relsBytes.isEmpty()) {
            for (const auto& [id, rel] : ReadRelationships(name, sheetRels, relsBytes)) {
                if (!rel.type.endsWith(QLatin1String("/comments")))
                    continue;
                // The target is relative to the folder of the sheet, not of the workbook:
                // "../comments1.xml" from "xl/worksheets/" leads to "xl/comments1.xml".
                const QString part = Resolve(FolderOf(e.part), rel.target);
                ReadNotes(name, part, zip.Read(part, limits.maxPartBytes), cells, sheet);
            }
        }
        // The size before the sheet is added is the index it will get. An index is stored because
        // a pointer would become invalid when the vector grows.
        readParts.emplace(e.part, book.sheets.size());
        book.sheets.push_back(std::move(sheet));
    }
    return book;
}
