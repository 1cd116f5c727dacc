#include "core/planning/UFIndex.h"

#include "platform/NumberText.h"
#include "core/planning/UFTextFile.h"
#include "core/planning/UFTextScan.h"
#include "platform/Archive.h"
#include "platform/Format.h"

#include <QStringDecoder>

#include <algorithm>
#include <climits>
#include <cstring>
#include <ctime>
#include <iterator>

IMPLEMENT_DYNAMIC(CUFIndex, CObject)
IMPLEMENT_SERIAL(CUF58Index, CUFIndex, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CHALVUFIndex, CUF58Index, VERSIONABLE_SCHEMA | 1)

namespace {

constexpr int kMaxHeaderField = 255;

// Header text: UTF-8 when the bytes are valid UTF-8, else Latin-1 (other
// programs write units such as "m/s\xb2" in Latin-1).
QString HeaderText(std::string_view bytes)
{
    const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(view);
    if (utf8.hasError())
        text = QString::fromLatin1(view);
    return text;
}

QString FieldText(std::string_view word)
{
    return HeaderText(word).left(kMaxHeaderField);
}

// A 1-based point number as a 0-based one.
int ZeroBased(const QString& numberText)
{
    return static_cast<int>(std::max<long long>(static_cast<long long>(number_text::LeadingInt(numberText)) - 1, INT_MIN));
}

// ---------------------------------------------------------------------------
// Records 6 and 8 to 11 as other programs write them, in fixed columns:
//   record 6:     2(I5,I10),2(1X,10A1,I10,I4)
//   records 8-11: I10,3I5,2(1X,20A1)
// Read by column, an entity name or axis label may hold blanks ("Mic 01",
// "Response Function"). A line counts as fixed only when every integer field
// holds a right-justified integer and the separating columns are blank;
// other lines are read word by word. Columns are counted in bytes first;
// a line whose names are UTF-8 padded by characters is tried in characters.

bool IsBlank(QChar c) { return c == u' '; }

// A header line seen in columns: its text, one character a column, and the
// text of a field from a column on.
class Columns {
public:
    // byBytes: a column per byte, fields decoded as header text; else a
    // column per character of the decoded line.
    Columns(std::string_view line, bool byBytes)
        : m_line(line)
        , m_byBytes(byBytes)
        , m_text(byBytes ? QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size())) : HeaderText(line))
    {
    }
    const QString& Text() const { return m_text; }
    // The field's text without the blanks around it, width -1: to the end.
    QString Field(qsizetype from, qsizetype width = -1) const
    {
        if (!m_byBytes)
            return m_text.mid(from, width).trimmed().left(kMaxHeaderField);
        const std::string_view bytes =
            m_line.substr(std::min(static_cast<std::size_t>(from), m_line.size()),
                          width < 0 ? std::string_view::npos : static_cast<std::size_t>(width));
        return HeaderText(bytes).trimmed().left(kMaxHeaderField);
    }

private:
    std::string_view m_line;
    bool m_byBytes;
    QString m_text;
};

// An integer field: blanks, an optional sign, then digits to the field's end.
bool FixedInt(const QString& text, qsizetype from, qsizetype width, int& value)
{
    if (from + width > text.size())
        return false;
    const std::optional<int> v = number_text::ReadInt(QStringView(text).mid(from, width), number_text::kFixedField);
    if (v)
        value = *v;
    return v.has_value();
}

// Whether only blanks stand from a column on.
bool BlankFrom(const QString& text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        if (!IsBlank(text[i]))
            return false;
    }
    return true;
}

struct Record6 {
    int functionType = 0;
    QString responseEntity;
    int responseNode = 0;
    int responseDirection = 0;
    QString referenceEntity;
    int referenceNode = 0;
    int referenceDirection = 0;
};

bool ReadFixedRecord6(const Columns& columns, Record6& r)
{
    const QString& text = columns.Text();
    int unused = 0;
    if (text.size() < 80 || !BlankFrom(text, 80) || !IsBlank(text[30]) || !IsBlank(text[55]))
        return false;
    if (!FixedInt(text, 0, 5, r.functionType) || !FixedInt(text, 5, 10, unused) || !FixedInt(text, 15, 5, unused)
        || !FixedInt(text, 20, 10, unused) || !FixedInt(text, 41, 10, r.responseNode)
        || !FixedInt(text, 51, 4, r.responseDirection) || !FixedInt(text, 66, 10, r.referenceNode)
        || !FixedInt(text, 76, 4, r.referenceDirection))
        return false;
    r.responseEntity = columns.Field(31, 10);
    r.referenceEntity = columns.Field(56, 10);
    return true;
}

bool HasNonAscii(std::string_view line)
{
    for (char c : line) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    }
    return false;
}

bool ReadFixedRecord6(std::string_view line, Record6& r)
{
    return ReadFixedRecord6(Columns(line, true), r)
        || (HasNonAscii(line) && ReadFixedRecord6(Columns(line, false), r));
}

// The units run from column 48 to the end of the line (20 characters in the
// format; a longer units text is kept whole).
bool ReadFixedAxis(const Columns& columns, int& specificType, QString& label, QString& units)
{
    const QString& text = columns.Text();
    int type = 0, unused = 0;
    if (text.size() < 48 || !IsBlank(text[25]) || !IsBlank(text[46]))
        return false;
    if (!FixedInt(text, 0, 10, type) || !FixedInt(text, 10, 5, unused) || !FixedInt(text, 15, 5, unused)
        || !FixedInt(text, 20, 5, unused))
        return false;
    specificType = type;
    label = columns.Field(26, 20);
    units = columns.Field(47);
    return true;
}

bool ReadFixedAxis(std::string_view line, int& specificType, QString& label, QString& units)
{
    return ReadFixedAxis(Columns(line, true), specificType, label, units)
        || (HasNonAscii(line) && ReadFixedAxis(Columns(line, false), specificType, label, units));
}

// The mark of a header (CUF58Index::GetHeaderMark) goes over its lines
// eight bytes at a time: the scan marks every header, and the read of a
// dataset's values marks its header again before them, so the mark must cost
// next to nothing beside the parsing of the header.
constexpr std::uint64_t kMarkStart = 0xcbf29ce484222325ull;

std::uint64_t MarkMix(std::uint64_t h, std::uint64_t word)
{
    h = (h ^ word) * 0x9e3779b97f4a7c15ull;
    return h ^ (h >> 29);
}

// The line's bytes and its length go into the mark.
std::uint64_t MarkLine(std::uint64_t mark, std::string_view line)
{
    const char* p = line.data();
    std::size_t n = line.size();
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        mark = MarkMix(mark, word);
    }
    std::uint64_t tail = 0;
    if (n > 0)
        std::memcpy(&tail, p, n);
    mark = MarkMix(mark, tail);
    return MarkMix(mark, static_cast<std::uint64_t>(line.size()));
}

// The next header line; false at the end of the file, at a delimiter (the
// dataset ends before its header does) and for a line that was cut. The
// line goes into the mark.
bool NextHeaderLine(CUFTextFile& file, std::string_view& line, std::uint64_t& mark)
{
    if (!file.ReadLine(line) || UFIsDatasetEnd(line) || file.LastLineCut())
        return false;
    mark = MarkLine(mark, line);
    return true;
}

// A header's mark: 0 stands for no mark.
std::uint64_t FinalMark(std::uint64_t mark) { return mark != 0 ? mark : 1; }

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// 1 to maxDigits digits, not followed by another digit.
bool TakeNumber(std::string_view s, std::size_t& i, int maxDigits, int& value, int* digits = nullptr)
{
    int n = 0;
    value = 0;
    while (i < s.size() && uf::IsDigit(s[i]) && n < maxDigits) {
        value = value * 10 + (s[i] - '0');
        ++i;
        ++n;
    }
    if (digits)
        *digits = n;
    return n > 0 && (i >= s.size() || !uf::IsDigit(s[i]));
}

bool Take(std::string_view s, std::size_t& i, char c)
{
    if (i < s.size() && s[i] == c) {
        ++i;
        return true;
    }
    return false;
}

// One or more blanks.
bool TakeSpaces(std::string_view s, std::size_t& i)
{
    const std::size_t from = i;
    while (i < s.size() && uf::IsSpace(s[i]))
        ++i;
    return i > from;
}

// A date separator: "-", "/" or blanks.
bool TakeDateSeparator(std::string_view s, std::size_t& i)
{
    return Take(s, i, '-') || Take(s, i, '/') || TakeSpaces(s, i);
}

std::string_view TakeWord(std::string_view s, std::size_t& i)
{
    const std::size_t from = i;
    while (i < s.size() && IsLetter(s[i]))
        ++i;
    return s.substr(from, i - from);
}

std::string Lower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

int MonthFromName(std::string_view name)
{
    static const char* const kMonths[] = {"january", "february", "march",     "april",   "may",      "june",
                                          "july",    "august",   "september", "october", "november", "december"};
    if (name.size() < 3)
        return 0;
    const std::string lower = Lower(name);
    for (int m = 0; m < 12; ++m) {
        const std::string_view full(kMonths[m]);
        if (lower == full || lower == full.substr(0, 3))
            return m + 1;
    }
    return 0;
}

int DaysInMonth(int year, int month)
{
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0))
        return 29;
    return kDays[month - 1];
}

// A year of two digits (00 to 29 are 20xx, 30 to 99 are 19xx) or four.
bool TakeYear(std::string_view s, std::size_t& i, int& year)
{
    int digits = 0;
    if (!TakeNumber(s, i, 4, year, &digits) || (digits != 2 && digits != 4))
        return false;
    if (digits == 2)
        year += year < 30 ? 2000 : 1900;
    return true;
}

// The date forms of the US-English date parser: "18-Jun-03" (day, month
// name, year; "-", "/" or blanks between), "Jun 18, 2003" (month name, day,
// year), "6/18/03" (month, day, year; "/" or "-") and "2003-06-18" (year of
// four digits, month, day; "-" or "/").
bool TakeDate(std::string_view s, std::size_t& i, int& year, int& month, int& day)
{
    if (i < s.size() && IsLetter(s[i])) {
        month = MonthFromName(TakeWord(s, i));
        if (month == 0 || !TakeDateSeparator(s, i) || !TakeNumber(s, i, 2, day))
            return false;
        Take(s, i, ',');
        return TakeDateSeparator(s, i) && TakeYear(s, i, year);
    }
    int first = 0, digits = 0;
    if (!TakeNumber(s, i, 4, first, &digits))
        return false;
    if (digits == 4) {
        year = first;
        const char sep = i < s.size() ? s[i] : '\0';
        return (sep == '-' || sep == '/') && Take(s, i, sep) && TakeNumber(s, i, 2, month) && Take(s, i, sep) &&
               TakeNumber(s, i, 2, day);
    }
    if (digits > 2)
        return false;
    const std::size_t afterFirst = i;
    if (TakeDateSeparator(s, i) && i < s.size() && IsLetter(s[i])) {
        day = first;
        month = MonthFromName(TakeWord(s, i));
        return month != 0 && TakeDateSeparator(s, i) && TakeYear(s, i, year);
    }
    i = afterFirst;
    const char sep = i < s.size() ? s[i] : '\0';
    month = first;
    return (sep == '/' || sep == '-') && Take(s, i, sep) && TakeNumber(s, i, 2, day) && Take(s, i, sep) &&
           TakeYear(s, i, year);
}

// "AM" or "PM" in any case: 1 for AM, 2 for PM, 0 for neither.
int TakeMeridiem(std::string_view s, std::size_t& i)
{
    std::size_t k = i;
    const std::string word = Lower(TakeWord(s, k));
    if (word != "am" && word != "pm")
        return 0;
    i = k;
    return word == "am" ? 1 : 2;
}

// "10:12:34", "10:12", "10:12:34 AM", "10:12 pm" or "10 AM".
bool TakeTime(std::string_view s, std::size_t& i, int& hour, int& minute, int& second)
{
    minute = second = 0;
    if (!TakeNumber(s, i, 2, hour))
        return false;
    bool minutes = false;
    if (Take(s, i, ':')) {
        if (!TakeNumber(s, i, 2, minute))
            return false;
        minutes = true;
        if (Take(s, i, ':') && !TakeNumber(s, i, 2, second))
            return false;
    }
    std::size_t k = i;
    TakeSpaces(s, k);
    const int meridiem = TakeMeridiem(s, k);
    if (meridiem != 0) {
        i = k;
        if (hour < 1 || hour > 12)
            return false;
        hour = hour % 12 + (meridiem == 2 ? 12 : 0);
    } else if (!minutes) {
        return false;
    }
    return hour <= 23 && minute <= 59 && second <= 59;
}

} // namespace

bool UFParseDateTime(std::string_view text, std::int64_t& seconds)
{
    std::size_t b = 0, e = text.size();
    while (b < e && uf::IsSpace(text[b]))
        ++b;
    while (e > b && uf::IsSpace(text[e - 1]))
        --e;
    const std::string_view s = text.substr(b, e - b);

    std::size_t i = 0;
    int day = 0, month = 0, year = 0;
    if (!TakeDate(s, i, year, month, day))
        return false;
    int hour = 0, minute = 0, second = 0;
    if (i < s.size()) {
        // The time follows after blanks (or a "T" in the ISO order).
        if (!TakeSpaces(s, i) && !Take(s, i, 'T'))
            return false;
        if (!TakeTime(s, i, hour, minute, second) || i != s.size())
            return false;
    }
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;

    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1))
        return false;
    // The time stamp is kept in 32 bits.
    if (t < INT32_MIN || t > INT32_MAX)
        return false;
    seconds = static_cast<std::int64_t>(t);
    return true;
}

void SplitPointText(const QString& text, QString& prefix, QString& name, QString& number)
{
    QString parts[3];
    int part = 0;
    for (QChar c : text) {
        if (c == u'-' || c == u':' || c == u'?' || c == u'_') {
            if (++part == 3)
                break;
            continue;
        }
        if (parts[part].size() < kMaxHeaderField)
            parts[part].append(c);
    }
    // A text ending in a separator ("Eng-5-") has an empty third part: it
    // reads as name and number.
    if (part >= 2 && !parts[2].isEmpty()) {
        prefix = parts[0];
        name = parts[1];
        number = parts[2];
    } else {
        prefix.clear();
        name = parts[0];
        number = parts[1];
    }
}

// ---------------------------------------------------------------------------

QString CUFIndex::GetFileName() const
{
    const qsizetype cut = std::max(m_strFilePath.lastIndexOf(u'/'), m_strFilePath.lastIndexOf(u'\\'));
    return m_strFilePath.mid(cut + 1);
}

void CUFIndex::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        if (m_nPosition < 0 || m_nPosition > INT32_MAX)
            ar.Fail(CArchiveException::generic,
                    Sprintf("The dataset at position %lld of [%s] lies beyond 2 GB; the project file cannot keep "
                            "its position.",
                            {static_cast<long long>(m_nPosition), m_strFilePath}));
        ar << BYTE(1);
        ar << static_cast<std::int32_t>(m_nDatasetType);
        ar << m_strFilePath;
        ar << static_cast<std::int32_t>(m_nPosition);
    } else {
        BYTE version = 0;
        std::int32_t type = 0, position = 0;
        ar >> version >> type >> m_strFilePath >> position;
        m_nDatasetType = type;
        m_nPosition = position;
    }
}

BOOL CUF58Index::ReadHeader(CUFTextFile& file)
{
    m_strFilePath = file.GetFilePath();
    std::uint64_t mark = kMarkStart;
    m_nHeaderMark = 0;
    std::string_view line;
    std::string idLine3;
    for (int i = 0; i < 5; ++i) {
        m_idLines[i].clear();
        if (!NextHeaderLine(file, line, mark))
            return FALSE;
        m_idLines[i] = HeaderText(line);
        if (i == 2)
            idLine3.assign(line);
    }
    // The time groups the datasets of a measurement: a header without one
    // cannot be placed and is not read.
    std::int64_t seconds = 0;
    if (!UFParseDateTime(idLine3, seconds)) {
        m_time = CTime();
        return FALSE;
    }
    m_time = CTime(seconds);

    // Record 6.
    uf::Field f[10];
    if (!NextHeaderLine(file, line, mark))
        return FALSE;
    Record6 fixed;
    int n = 0;
    if (ReadFixedRecord6(line, fixed)) {
        m_nFunctionType = fixed.functionType;
        m_strResponseEntity = fixed.responseEntity;
        m_nResponseNode = fixed.responseNode;
        m_nResponseDirection = static_cast<BYTE>(fixed.responseDirection);
        m_strReferenceEntity = fixed.referenceEntity;
        m_nReferenceNode = fixed.referenceNode;
        m_nReferenceDirection = static_cast<BYTE>(fixed.referenceDirection);
    } else {
        n = uf::ScanRecord(line, "ddddsddssd", f);
        if (n > 0)
            m_nFunctionType = f[0].i;
        if (n > 4)
            m_strResponseEntity = FieldText(f[4].s);
        if (n > 5)
            m_nResponseNode = f[5].i;
        if (n > 6)
            m_nResponseDirection = static_cast<BYTE>(f[6].i);
        if (n > 7)
            m_strReferenceEntity = FieldText(f[7].s);
        if (n > 8)
            m_nReferenceNode = number_text::LeadingInt(f[8].s);
        if (n > 9)
            m_nReferenceDirection = static_cast<BYTE>(f[9].i);
        if (n < 10)
            return FALSE;
    }
    if (m_nResponseNode == 0)
        m_nResponseNode = number_text::LeadingInt(m_strResponseEntity);
    if (m_nReferenceNode == 0)
        m_nReferenceNode = number_text::LeadingInt(m_strReferenceEntity);
    if (m_nResponseNode == 0)
        m_nResponseNode = number_text::LeadingInt(m_idLines[0]);
    if (m_nReferenceNode == 0)
        m_nReferenceNode = number_text::LeadingInt(m_idLines[1]);

    // Record 7 (3I10,3E13.5) holds numbers only, which never touch: its
    // words are its columns.
    if (!NextHeaderLine(file, line, mark))
        return FALSE;
    n = uf::ScanRecord(line, "dddfff", f);
    if (n > 0)
        m_nOrdinateType = f[0].i;
    if (n > 1)
        m_nValueCount = f[1].i;
    if (n > 2)
        m_nAbscissaSpacing = static_cast<BYTE>(f[2].i);
    if (n > 3)
        m_dAbscissaMinimum = f[3].d;
    if (n > 4)
        m_dAbscissaIncrement = f[4].d;
    if (n > 5)
        m_dZAxisValue = f[5].d;
    if (n < 6)
        return FALSE;

    // Records 8 to 11.
    for (AxisInfo& axis : m_axes) {
        if (!NextHeaderLine(file, line, mark))
            return FALSE;
        if (ReadFixedAxis(line, axis.specificType, axis.label, axis.units))
            continue;
        n = uf::ScanRecord(line, "ddddss", f);
        if (n > 0)
            axis.specificType = f[0].i;
        if (n > 4)
            axis.label = FieldText(f[4].s);
        if (n > 5)
            axis.units = FieldText(f[5].s);
        if (n < 6)
            return FALSE;
    }
    m_nHeaderMark = FinalMark(mark);
    return TRUE;
}

CUF58Index::HeaderCheck CUF58Index::CheckHeaderAt(CUFTextFile& file) const
{
    if (m_nHeaderMark == 0) {
        CUF58Index found;
        if (!found.ReadHeader(file))
            return HeaderCheck::Unreadable;
        return IsSameDataset(found) ? HeaderCheck::Same : HeaderCheck::Other;
    }
    // The same lines give the same fields: only their mark is taken.
    const qint64 start = file.GetPosition();
    std::uint64_t mark = kMarkStart;
    std::string_view line;
    int read = 0;
    while (read < kHeaderLines && NextHeaderLine(file, line, mark))
        ++read;
    if (read == kHeaderLines && FinalMark(mark) == m_nHeaderMark)
        return HeaderCheck::Same;
    // Another header, or none that can be read: only then are the fields
    // parsed, to tell which.
    file.Seek(start);
    CUF58Index found;
    return found.ReadHeader(file) ? HeaderCheck::Other : HeaderCheck::Unreadable;
}

bool CUF58Index::IsSameDataset(const CUF58Index& found) const
{
    if (m_nHeaderMark != 0 && found.m_nHeaderMark != 0)
        return m_nHeaderMark == found.m_nHeaderMark;
    return std::equal(std::begin(m_idLines), std::end(m_idLines), std::begin(found.m_idLines))
        && m_time.GetTime() == found.m_time.GetTime() && m_nFunctionType == found.m_nFunctionType
        && m_strResponseEntity == found.m_strResponseEntity && m_nResponseNode == found.m_nResponseNode
        && m_nResponseDirection == found.m_nResponseDirection && m_strReferenceEntity == found.m_strReferenceEntity
        && m_nReferenceNode == found.m_nReferenceNode && m_nReferenceDirection == found.m_nReferenceDirection
        && m_nOrdinateType == found.m_nOrdinateType && m_nValueCount == found.m_nValueCount
        && m_nAbscissaSpacing == found.m_nAbscissaSpacing && m_dAbscissaIncrement == found.m_dAbscissaIncrement
        && m_dAbscissaMinimum == found.m_dAbscissaMinimum && std::equal(std::begin(m_axes), std::end(m_axes), std::begin(found.m_axes));
}

void CUF58Index::Serialize(CArchive& ar)
{
    CUFIndex::Serialize(ar);
    if (ar.IsStoring()) {
        ar << BYTE(1);
        for (const QString& idLine : m_idLines)
            ar << idLine;
        ar << m_time;
        ar << static_cast<std::int32_t>(m_nFunctionType) << m_strResponseEntity
           << static_cast<std::int32_t>(m_nResponseNode) << m_nResponseDirection;
        ar << m_strReferenceEntity << static_cast<std::int32_t>(m_nReferenceNode) << m_nReferenceDirection;
        ar << static_cast<std::int32_t>(m_nOrdinateType) << static_cast<std::int32_t>(m_nValueCount)
           << m_nAbscissaSpacing;
        ar << m_dAbscissaIncrement << m_dAbscissaMinimum << m_dZAxisValue;
        for (const AxisInfo& axis : m_axes)
            ar << static_cast<std::int32_t>(axis.specificType) << axis.label << axis.units;
    } else {
        // The mark is not kept in archives.
        m_nHeaderMark = 0;
        BYTE version = 0;
        ar >> version;
        for (QString& idLine : m_idLines)
            ar >> idLine;
        std::int32_t v = 0;
        ar >> m_time;
        ar >> v >> m_strResponseEntity;
        m_nFunctionType = v;
        ar >> v >> m_nResponseDirection;
        m_nResponseNode = v;
        ar >> m_strReferenceEntity >> v >> m_nReferenceDirection;
        m_nReferenceNode = v;
        ar >> v;
        m_nOrdinateType = v;
        ar >> v >> m_nAbscissaSpacing;
        m_nValueCount = v;
        ar >> m_dAbscissaIncrement >> m_dAbscissaMinimum >> m_dZAxisValue;
        for (AxisInfo& axis : m_axes) {
            ar >> v >> axis.label >> axis.units;
            axis.specificType = v;
        }
    }
}

BOOL CHALVUFIndex::ReadHeader(CUFTextFile& file)
{
    const BOOL ok = CUF58Index::ReadHeader(file);
    if (ok) {
        ParseIdLine1(m_idLines[0]);
        ParseIdLine2(m_idLines[1]);
    }
    return ok;
}

void CHALVUFIndex::ParseIdLine1(const QString& text)
{
    // Two fields, each ended by one blank, then the point text.
    qsizetype pos = 0;
    for (int k = 0; k < 2 && pos < text.size(); ++k) {
        const qsizetype blank = text.indexOf(u' ', pos);
        pos = blank < 0 ? text.size() : blank + 1;
    }
    const QString points = text.mid(pos).left(kMaxHeaderField);

    QString prefix, name, number;
    const qsizetype slash = points.indexOf(u'/');
    if (slash > 0) {
        SplitPointText(points.left(slash), prefix, name, number);
        m_strFirstName = name;
        m_nFirstNumber = ZeroBased(number);
        SplitPointText(points.mid(slash + 1), prefix, name, number);
        m_strSecondName = name;
        m_nSecondNumber = ZeroBased(number);
    } else {
        SplitPointText(points, prefix, name, number);
        m_strSecondName = name;
        m_nSecondNumber = ZeroBased(number);
        m_strFirstName = m_strSecondName;
        m_nFirstNumber = m_nSecondNumber;
    }
}

void CHALVUFIndex::ParseIdLine2(const QString& text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && text[b] == u'[')
        ++b;
    while (e > b && text[e - 1] == u']')
        --e;
    const QString inner = text.mid(b, e - b);
    if (inner.startsWith(QLatin1String("UID=")))
        m_strUID = inner.mid(4);
    else
        m_strUID = text;
}

void CHALVUFIndex::Serialize(CArchive& ar)
{
    CUF58Index::Serialize(ar);
    if (ar.IsStoring()) {
        ar << BYTE(1);
        ar << m_strUID << m_strSecondName << static_cast<std::int32_t>(m_nSecondNumber) << m_strFirstName
           << static_cast<std::int32_t>(m_nFirstNumber);
    } else {
        BYTE version = 0;
        std::int32_t second = 0, first = 0;
        ar >> version >> m_strUID >> m_strSecondName >> second >> m_strFirstName >> first;
        m_nSecondNumber = second;
        m_nFirstNumber = first;
    }
}
