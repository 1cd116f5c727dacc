// The .xlsx reader: the zip container through minizip over the file's bytes
// in memory, each part through QXmlStreamReader. Sheet names and order come
// from the workbook part and its relationships; cells are read as shared
// strings (rich-text runs joined, phonetic runs left out), inline strings,
// numbers, booleans, error values and dates (numbers whose style has a
// date format). Every size and index read from the file is checked; the
// sheet's dimension claim is not used.
#include "core/office/Workbook.h"

#include <QDate>
#include <QXmlStreamReader>

#include <charconv>
#include <cmath>
#include <cstring>
#include <set>
#include <unordered_map>

#include <unzip.h>

namespace {

// ---------------------------------------------------------------- zip over memory

struct MemoryStream {
    const QByteArray* data;
    ZPOS64_T pos = 0;
};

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
    const ZPOS64_T n = std::min<ZPOS64_T>(size, total - s->pos);
    std::memcpy(buf, s->data->constData() + s->pos, n);
    s->pos += n;
    return static_cast<uLong>(n);
}

uLong ZCALLBACK MemWrite(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK MemTell(voidpf, voidpf stream) { return static_cast<MemoryStream*>(stream)->pos; }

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

class ZipReader {
public:
    ZipReader(const QByteArray& bytes, const QString& name) : m_name(name)
    {
        zlib_filefunc64_def io{};
        io.zopen64_file = MemOpen;
        io.zread_file = MemRead;
        io.zwrite_file = MemWrite;
        io.ztell64_file = MemTell;
        io.zseek64_file = MemSeek;
        io.zclose_file = MemClose;
        io.zerror_file = MemError;
        io.opaque = const_cast<QByteArray*>(&bytes);
        m_zip = unzOpen2_64("workbook", &io);
        if (!m_zip)
            throw CWorkbookException(m_name, QStringLiteral("it is not a zip archive, or it is truncated"));
    }
    ~ZipReader() { unzClose(m_zip); }
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    bool Has(const QString& part) { return Locate(part); }

    // The unpacked bytes of a part; throws when it is missing (required),
    // damaged or larger than the limit. Empty when missing and not required.
    QByteArray Read(const QString& part, qint64 limit, bool required = true)
    {
        if (!Locate(part)) {
            if (required)
                throw CWorkbookException(m_name, QStringLiteral("the part %1 is missing").arg(part));
            return QByteArray();
        }
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            Damaged(part);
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
            out.resize(at + n);
            if (out.size() > limit) {
                unzCloseCurrentFile(m_zip);
                throw CWorkbookException(m_name,
                                         QStringLiteral("the part %1 is larger than %2 bytes").arg(part).arg(limit));
            }
            if (n == 0)
                break;
        }
        if (unzCloseCurrentFile(m_zip) != UNZ_OK)
            Damaged(part);
        return out;
    }

private:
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
};

// ---------------------------------------------------------------- parts

// The folder of a part ("xl/" of "xl/workbook.xml").
QString FolderOf(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash + 1);
}

// A relationship target resolved against the folder of its source part.
QString Resolve(const QString& folder, const QString& target)
{
    QString path = target.startsWith(QLatin1Char('/')) ? target.mid(1) : folder + target;
    QStringList out;
    for (const QString& piece : path.split(QLatin1Char('/'))) {
        if (piece.isEmpty() || piece == QLatin1String("."))
            continue;
        if (piece == QLatin1String("..")) {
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
    QString type;
    QString target;
};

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

std::unordered_map<QString, Relationship> ReadRelationships(const QString& file, const QString& part,
                                                             const QByteArray& bytes)
{
    std::unordered_map<QString, Relationship> rels;
    PartParser p(file, part, bytes);
    while (!p.xml.atEnd()) {
        if (p.xml.readNext() != QXmlStreamReader::StartElement || p.xml.name() != QLatin1String("Relationship"))
            continue;
        const QXmlStreamAttributes a = p.xml.attributes();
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
        if (text[i] == QLatin1Char('_') && i + 6 < text.size() && text[i + 1] == QLatin1Char('x') &&
            text[i + 6] == QLatin1Char('_')) {
            bool ok = false;
            const uint code = QStringView(text).mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                out += QChar(static_cast<char16_t>(code));
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// The text of a string item (<si> or <is>): its <t>, or the <t> of its
// runs; phonetic runs are left out. The reader stands on the item's start.
QString ReadStringItem(PartParser& p)
{
    QString text;
    int depth = 0;
    while (!p.xml.atEnd()) {
        const auto token = p.xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = p.xml.name();
            if (name == QLatin1String("t")) {
                text += p.xml.readElementText();
            } else if (name == QLatin1String("rPh") || name == QLatin1String("phoneticPr")) {
                p.xml.skipCurrentElement();
            } else {
                ++depth;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == 0)
                break;
            --depth;
        }
    }
    p.CheckXml();
    return Unescape(text);
}

std::vector<QString> ReadSharedStrings(const QString& file, const QString& part, const QByteArray& bytes)
{
    std::vector<QString> strings;
    PartParser p(file, part, bytes);
    while (!p.xml.atEnd()) {
        if (p.xml.readNext() == QXmlStreamReader::StartElement && p.xml.name() == QLatin1String("si"))
            strings.push_back(ReadStringItem(p));
    }
    p.CheckXml();
    return strings;
}

// Whether a number format code shows a date or a time.
bool IsDateFormatCode(const QString& code)
{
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
            ++i;
        } else if (c == QLatin1Char('[')) {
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

bool IsBuiltInDateFormat(int id) { return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58); }

// Whether each cell style (by index) shows dates.
std::vector<bool> ReadDateStyles(const QString& file, const QString& part, const QByteArray& bytes)
{
    std::unordered_map<int, bool> custom;
    std::vector<bool> dates;
    PartParser p(file, part, bytes);
    bool inCellXfs = false;
    while (!p.xml.atEnd()) {
        const auto token = p.xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = p.xml.name();
            if (name == QLatin1String("numFmt")) {
                const QXmlStreamAttributes a = p.xml.attributes();
                custom[a.value(QLatin1String("numFmtId")).toInt()] =
                    IsDateFormatCode(a.value(QLatin1String("formatCode")).toString());
            } else if (name == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (inCellXfs && name == QLatin1String("xf")) {
                const int id = p.xml.attributes().value(QLatin1String("numFmtId")).toInt();
                const auto c = custom.find(id);
                dates.push_back(c != custom.end() ? c->second : IsBuiltInDateFormat(id));
            }
        } else if (token == QXmlStreamReader::EndElement && p.xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    p.CheckXml();
    return dates;
}

// "YYYY/MM/DD", with " HH:MM:SS" when not midnight, of a date serial.
QString DateText(double serial, bool date1904)
{
    double day = std::floor(serial);
    long long seconds = std::llround((serial - day) * 86400.0);
    if (seconds >= 86400) {
        day += 1;
        seconds -= 86400;
    }
    QString text;
    if (!date1904 && day == 60) {
        text = QStringLiteral("1900/02/29");
    } else {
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

// A number of the file's text, or false.
bool ParseNumber(QStringView text, double& value)
{
    char buf[64];
    const qsizetype n = text.size();
    if (n == 0 || n >= static_cast<qsizetype>(sizeof buf))
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c > 0x7F)
            return false;
        buf[i] = static_cast<char>(c);
    }
    const char* first = buf;
    if (*first == '+')
        ++first;
    const auto r = std::from_chars(first, buf + n, value, std::chars_format::general);
    return r.ec == std::errc() && r.ptr == buf + n && std::isfinite(value);
}

// A non-negative integer, or -1.
long long ParseIndex(QStringView text)
{
    if (text.isEmpty() || text.size() > 12)
        return -1;
    long long v = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        v = v * 10 + (c.unicode() - '0');
    }
    return v;
}

struct SheetContext {
    const std::vector<QString>* strings;
    const std::vector<bool>* dateStyles;
    bool date1904;
};

void ReadSheet(const QString& file, const QString& part, const QByteArray& bytes, const SheetContext& context,
               WorkbookSheet& sheet)
{
    PartParser p(file, part, bytes);
    QXmlStreamReader& xml = p.xml;
    int row = 0;
    int column = 0;
    bool inData = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (xml.name() == QLatin1String("sheetData"))
                inData = false;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.name();
        if (!inData) {
            if (name == QLatin1String("sheetData"))
                inData = true;
            continue;
        }
        if (name == QLatin1String("row")) {
            const QStringView r = xml.attributes().value(QLatin1String("r"));
            if (r.isEmpty()) {
                ++row;
            } else {
                const long long n = ParseIndex(r);
                if (n < 1)
                    p.Fail(QStringLiteral("a bad row number \"%1\"").arg(r));
                if (n > kMaxWorkbookRows)
                    p.Fail(QStringLiteral("row %1 lies beyond the last row %2").arg(n).arg(kMaxWorkbookRows));
                row = static_cast<int>(n);
            }
            if (row > kMaxWorkbookRows)
                p.Fail(QStringLiteral("row %1 lies beyond the last row %2").arg(row).arg(kMaxWorkbookRows));
            column = 0;
            continue;
        }
        if (name != QLatin1String("c")) {
            xml.skipCurrentElement();
            continue;
        }
        if (row == 0)
            row = 1;
        const QXmlStreamAttributes attributes = xml.attributes();
        const QStringView ref = attributes.value(QLatin1String("r"));
        if (ref.isEmpty()) {
            ++column;
        } else {
            // Letters, then the row number.
            qsizetype i = 0;
            long long c = 0;
            while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 0x80 && i < 4) {
                c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
                ++i;
            }
            const long long r = ParseIndex(ref.mid(i));
            if (c < 1 || r < 1)
                p.Fail(QStringLiteral("a bad cell reference \"%1\"").arg(ref));
            if (r > kMaxWorkbookRows)
                p.Fail(QStringLiteral("row %1 lies beyond the last row %2").arg(r).arg(kMaxWorkbookRows));
            if (c > kMaxWorkbookColumns)
                p.Fail(QStringLiteral("column %1 lies beyond the last column %2").arg(c).arg(kMaxWorkbookColumns));
            row = static_cast<int>(r);
            column = static_cast<int>(c);
        }
        if (column > kMaxWorkbookColumns)
            p.Fail(QStringLiteral("column %1 lies beyond the last column %2").arg(column).arg(kMaxWorkbookColumns));
        const QString type = attributes.value(QLatin1String("t")).toString();
        const long long style = ParseIndex(attributes.value(QLatin1String("s")));
        QString value;
        bool hasValue = false;
        QString inlineText;
        bool hasInline = false;
        while (!xml.atEnd()) {
            const auto t = xml.readNext();
            if (t == QXmlStreamReader::EndElement)
                break; // the end of <c>
            if (t != QXmlStreamReader::StartElement)
                continue;
            const QStringView child = xml.name();
            if (child == QLatin1String("v")) {
                value = xml.readElementText();
                hasValue = true;
            } else if (child == QLatin1String("is")) {
                inlineText = ReadStringItem(p);
                hasInline = true;
            } else {
                xml.skipCurrentElement();
            }
        }
        p.CheckXml();
        WorkbookCell cell;
        if (type == QLatin1String("inlineStr")) {
            if (!hasInline)
                continue;
            cell.text = inlineText;
        } else if (!hasValue) {
            continue;
        } else if (type == QLatin1String("s")) {
            const long long index = ParseIndex(value);
            if (index < 0 || index >= static_cast<long long>(context.strings->size()))
                p.Fail(QStringLiteral("shared string %1 is not in the table of %2").arg(value).arg(context.strings->size()));
            cell.text = (*context.strings)[static_cast<std::size_t>(index)];
        } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
            cell.text = Unescape(value);
        } else if (type == QLatin1String("b")) {
            cell.text = value.trimmed() == QLatin1String("0") ? QStringLiteral("FALSE") : QStringLiteral("TRUE");
        } else if (type == QLatin1String("d")) {
            QString text = value;
            text.replace(QLatin1Char('-'), QLatin1Char('/')).replace(QLatin1Char('T'), QLatin1Char(' '));
            if (text.endsWith(QLatin1String(" 00:00:00")))
                text.chop(9);
            cell.text = text;
        } else {
            double number = 0.0;
            if (!ParseNumber(value, number))
                p.Fail(QStringLiteral("a bad number \"%1\"").arg(value.left(40)));
            const bool date = style >= 0 && style < static_cast<long long>(context.dateStyles->size()) &&
                              (*context.dateStyles)[static_cast<std::size_t>(style)] && number >= 0;
            if (date) {
                cell.text = DateText(number, context.date1904);
            } else {
                cell.isNumber = true;
                cell.number = number;
            }
        }
        if (!cell.isNumber && cell.text.isEmpty())
            continue;
        sheet.Append(row, column, std::move(cell));
    }
    p.CheckXml();
}

} // namespace

Workbook ReadXlsxData(const QByteArray& bytes, const QString& name, const WorkbookReadLimits& limits)
{
    if (bytes.size() > limits.maxFileBytes)
        throw CWorkbookException(name, QStringLiteral("the file is larger than %1 bytes").arg(limits.maxFileBytes));
    ZipReader zip(bytes, name);

    // The workbook part from the package relationships.
    QString workbookPart = QStringLiteral("xl/workbook.xml");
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
                entries.push_back(SheetEntry{sheetName, Resolve(folder, rel->second.target)});
            }
        }
        p.CheckXml();
    }

    std::vector<QString> strings;
    std::vector<bool> dateStyles;
    for (const auto& [id, rel] : rels) {
        if (rel.type.endsWith(QLatin1String("/sharedStrings"))) {
            const QString part = Resolve(folder, rel.target);
            strings = ReadSharedStrings(name, part, zip.Read(part, limits.maxPartBytes));
        } else if (rel.type.endsWith(QLatin1String("/styles"))) {
            const QString part = Resolve(folder, rel.target);
            dateStyles = ReadDateStyles(name, part, zip.Read(part, limits.maxSmallPartBytes));
        }
    }

    Workbook book;
    const SheetContext context{&strings, &dateStyles, date1904};
    for (const SheetEntry& e : entries) {
        WorkbookSheet sheet(e.name);
        ReadSheet(name, e.part, zip.Read(e.part, limits.maxPartBytes), context, sheet);
        book.sheets.push_back(std::move(sheet));
    }
    return book;
}
