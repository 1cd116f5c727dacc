/*
 * Keeps, for each subsystem, an ordered list of sensor IDs in which the place of an ID, counted
 * from 0, is its local point. Callers turn a name into an index with FindSubsystem and pass that
 * index to the other methods, which accept -1 and out-of-range values. An index holds only until
 * AddSubsystems sorts the records or Serialize loads new ones. The text readers fill records that
 * already exist and never create any, so AddSubsystems or a load has to come first. Pasting and
 * file import gather their lines apart and change the records only after everything was read.
 */
#include "core/planning/SensorAssignment.h"

#include "core/elements/StdioFile.h"
#include "core/elements/ZuStringList.h"
#include "core/planning/PlanEditing.h"
#include "platform/Archive.h"
#include "platform/TypedNumber.h"

#include <QFile>
#include <QStringView>

#include <cstring>
#include <map>
#include <utility>

IMPLEMENT_SERIAL(CSensorAssignment, CObject, VERSIONABLE_SCHEMA | 1)

namespace {
// Byte order of the names' multi-byte form, case-sensitive.
bool Greater(const QString& a, const QString& b)
{
    // Bytes are compared, not letters: "Z" comes before "a", and any non-ASCII letter after both.
    // The two arrays are held in locals so that the pointers given to strcmp stay valid.
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    return std::strcmp(x.constData(), y.constData()) > 0;
}
} // namespace

void CSensorAssignment::AddSubsystems(const CZuSubsystemTable* table)
{
    // A missing or empty table wipes every record along with its sensor IDs. A filled table only
    // adds: records whose names it lacks stay as they are.
    if (!table || table->GetCount() == 0) {
        m_records.clear();
        return;
    }
    for (const QString& name : table->Names()) {
        // The search sees the records pushed so far, so a name listed twice in the table still
        // gets one record.
        if (FindSubsystem(name) < 0)
            m_records.push_back(Record{name, {}});
    }
    // Whole records are exchanged, so each list of sensor IDs moves with its name. The bound is
    // written i + 1 < size() because size() - 1 would wrap around for an empty vector.
    for (std::size_t i = 0; i + 1 < m_records.size(); ++i) {
        for (std::size_t j = i + 1; j < m_records.size(); ++j) {
            if (Greater(m_records[i].subsystem, m_records[j].subsystem))
                std::swap(m_records[i], m_records[j]);
        }
    }
}

int CSensorAssignment::FindSubsystem(const QString& name) const
{
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        if (m_records[i].subsystem == name)
            return static_cast<int>(i);
    }
    return -1;
}

QString CSensorAssignment::GetSubsystemName(int index) const
{
    return index >= 0 && index < GetCount() ? m_records[static_cast<std::size_t>(index)].subsystem : QString();
}

// Gives -1 for an index outside the records, which keeps it distinct from 0 for a subsystem
// without local points.
int CSensorAssignment::GetLocalPointCount(int index) const
{
    return index >= 0 && index < GetCount()
        ? static_cast<int>(m_records[static_cast<std::size_t>(index)].localPoints.size())
        : -1;
}

void CSensorAssignment::SetLocalPointCount(int index, int n)
{
    if (index < 0 || index >= GetCount())
        return;
    QStringList& list = m_records[static_cast<std::size_t>(index)].localPoints;
    if (n < 1) {
        list.clear();
        return;
    }
    // Both loops work at the end of the list, so the points that remain keep their numbers. Going
    // from 3 to 5 appends empty points 3 and 4; going back to 3 drops those two with whatever IDs
    // they hold by then.
    while (list.size() > n)
        list.removeLast();
    while (list.size() < n)
        list.append(QString());
}

QString CSensorAssignment::GetLocalPoint(int index, int k) const
{
    if (index < 0 || index >= GetCount())
        return {};
    const QStringList& list = m_records[static_cast<std::size_t>(index)].localPoints;
    return k >= 0 && k < list.size() ? list.at(k) : QString();
}

void CSensorAssignment::SetLocalPoint(int index, int k, const QString& id)
{
    if (index < 0 || index >= GetCount())
        return;
    QStringList& list = m_records[static_cast<std::size_t>(index)].localPoints;
    // The list is never grown here; SetLocalPointCount has to make room first. Nothing checks
    // whether the ID already stands at another point.
    if (k >= 0 && k < list.size())
        list[k] = id;
}

int CSensorAssignment::FindSensorLocalPoint(int index, const QString& sensorId) const
{
    if (index < 0 || index >= GetCount())
        return -1;
    // The first match counts when an ID stands at several points. An empty ID finds the first
    // unfilled point, so callers must rule it out where that matters.
    return static_cast<int>(m_records[static_cast<std::size_t>(index)].localPoints.indexOf(sensorId));
}

BOOL CSensorAssignment::IsLocalPointUsed(const QString& sensorId) const
{
    for (const Record& r : m_records)
        if (r.localPoints.contains(sensorId))
            return TRUE;
    return FALSE;
}

int CSensorAssignment::FindLocalPoint(int index, const QString& sensorId) const
{
    // The answer is the subsystem index handed in, not the place of the sensor within it.
    return FindSensorLocalPoint(index, sensorId) >= 0 ? index : -1;
}

BOOL CSensorAssignment::FindSubsystemsOfLocalPoint(const QString& sensorId, std::vector<int>& indices) const
{
    // Results of an earlier call are dropped first; the indices then come out in ascending order.
    indices.clear();
    for (std::size_t i = 0; i < m_records.size(); ++i)
        if (m_records[i].localPoints.contains(sensorId))
            indices.push_back(static_cast<int>(i));
    return indices.empty() ? FALSE : TRUE;
}

QString CSensorAssignment::WriteText() const
{
    QString text;
    for (const Record& r : m_records) {
        text += r.subsystem;
        // The tab goes before each ID, so a subsystem without points is a bare name, and reading
        // that line back empties its list.
        for (const QString& id : r.localPoints)
            text += QLatin1Char('\t') + id;
        text += QLatin1Char('\n');
    }
    return text;
}

namespace {
// The longest field a line of the text form holds.
constexpr qsizetype kMaxField = 255;
// The longest line a local-point file may hold, in bytes: a name and its
// sensor IDs (a few thousand IDs fit).
constexpr qsizetype kMaxLineBytes = qsizetype(1) << 20;

// The lines of a text, line feeds and carriage returns removed.
QList<QStringView> TextLines(const QString& text)
{
    // The lines are views into the text, not copies, so the text must outlive them.
    QList<QStringView> lines = QStringView(text).split(QLatin1Char('\n'));
    for (QStringView& line : lines)
        while (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    // A text that ends with a line feed has no line after it.
    if (!lines.isEmpty() && lines.back().isEmpty() && text.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    return lines;
}
} // namespace

int CSensorAssignment::ReadLine(QStringView line, QStringList& ids) const
{
    const QList<QStringView> fields = line.split(QLatin1Char('\t'));
    // The name is cut to 255 characters before the lookup, so a longer first field can still match
    // a record whose name equals its first 255.
    const int index = FindSubsystem(fields.front().left(kMaxField).toString());
    ids.clear();
    if (index < 0)
        return -1;
    for (qsizetype f = 1; f < fields.size(); ++f) {
        // An overlong field ends the line, and the IDs before it are kept. PasteText refuses the
        // whole paste in the same case.
        if (fields[f].size() > kMaxField)
            break;
        // Empty fields hold no place: "Door", "S1", "", "S3" gives S1 as point 0 and S3 as point
        // 1.
        if (!fields[f].isEmpty())
            ids.append(fields[f].toString());
    }
    return index;
}

BOOL CSensorAssignment::ReadText(const QString& text)
{
    // Each line takes effect as it is read, so a later line for the same subsystem replaces the
    // earlier one. Subsystems not named keep their points, and the first empty line ends the
    // reading.
    for (QStringView line : TextLines(text)) {
        if (line.isEmpty())
            break;
        QStringList ids;
        const int index = ReadLine(line, ids);
        if (index >= 0)
            m_records[static_cast<std::size_t>(index)].localPoints = std::move(ids);
    }
    return TRUE;
}

CoreStatus CSensorAssignment::PasteText(const QString& text, bool* changed)
{
    if (changed)
        *changed = false;
    // The last line naming each record, taken only once the whole text was
    // read; the lines naming none, as "line ("name")".
    std::map<int, QStringList> read;
    QStringList passedOver;
    int emptyLine = 0;
    int firstUnread = 0;
    const std::vector<QStringList> lines = typed_number::SplitPastedText(text);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const int number = static_cast<int>(k) + 1;
        const QStringList& fields = lines[k];
        if (typed_number::IsEmptyLine(fields)) {
            // Data left unread: a line after the empty one that is not empty.
            for (std::size_t j = k + 1; j < lines.size() && firstUnread == 0; ++j)
                if (!typed_number::IsEmptyLine(lines[j]))
                    firstUnread = static_cast<int>(j) + 1;
            emptyLine = number;
            break;
        }
        const int index = FindSubsystem(fields.front().left(kMaxField));
        if (index < 0) {
            passedOver << QStringLiteral("%1 (\"%2\")").arg(number).arg(typed_number::QuotedPiece(fields.front()));
            continue;
        }
        QStringList ids;
        for (qsizetype f = 1; f < fields.size(); ++f) {
            // Returning here drops the lines gathered in read, so the records stay as they were
            // and changed stays false.
            if (fields[f].size() > kMaxField)
                return CoreStatus::Failed(PlanningIds::PastedPointTooLong,
                                          {typed_number::QuotedPiece(fields[f]), number, static_cast<int>(kMaxField)});
            if (!fields[f].isEmpty())
                ids.append(fields[f]);
        }
        // Assigning, rather than inserting, lets the last line for a subsystem win.
        read[index] = std::move(ids);
    }
    if (read.empty()) {
        // With nothing read and nothing passed over, no line with data can have come before the
        // empty one, so emptyLine is 1 here.
        if (emptyLine > 0 && firstUnread > 0 && passedOver.isEmpty())
            return CoreStatus::Done(PlanningIds::PastedNothingBeforeEmpty, {emptyLine});
        CoreStatus told = CoreStatus::Done(PlanningIds::PastedPointsNoSubsystem);
        if (firstUnread > 0)
            told = std::move(told).Then(CoreStatus::Done(PlanningIds::PastedPointsStoppedAtEmpty, {firstUnread}));
        return told;
    }
    QStringList names;
    for (auto& [index, ids] : read) {
        Record& record = m_records[static_cast<std::size_t>(index)];
        // Equal lists are skipped so that the count, the names and changed report real differences
        // only. The map runs by index, so the names come in record order.
        if (record.localPoints == ids)
            continue;
        record.localPoints = std::move(ids);
        names << record.subsystem;
    }
    if (changed)
        *changed = !names.isEmpty();
    CoreStatus told = names.isEmpty()
                          ? CoreStatus::Done(PlanningIds::PastedPointsNoChange)
                          : CoreStatus::Done(PlanningIds::PastedPointsChanged,
                                             {static_cast<int>(names.size()), QuotedNames(names)});
    if (firstUnread > 0)
        told = std::move(told).Then(CoreStatus::Done(PlanningIds::PastedPointsStoppedAtEmpty, {firstUnread}));
    if (!passedOver.isEmpty())
        told = std::move(told).Then(CoreStatus::Done(PlanningIds::PastedPointsPassedOver, {ListedFirst(passedOver)}));
    return told;
}

CoreStatus CSensorAssignment::ExportFile(const QString& path, const QString& header) const
{
    // Both texts go into one arg call, which fills them in a single pass; a "%2" inside the header
    // is therefore left alone. ImportFile expects exactly these three lines before the data.
    QString text = QStringLiteral("#@%1\n# %2\n#\n").arg(header, path) + WriteText();
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return WriteWholeFile(path, text.toUtf8());
}

CoreStatus CSensorAssignment::ImportFile(const QString& path, QString& header)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return CoreStatus::Failed(kFileNotReadMessage);
    // Line by line, each line bounded, so that a file chosen by mistake is
    // never taken into memory whole: 1 a line, 0 the end, -1 a read error,
    // -2 a line longer than kMaxLineBytes.
    int lineNumber = 0;
    auto next = [&file, &lineNumber](QString& line) {
        if (file.atEnd())
            return 0;
        ++lineNumber;
        // The two extra bytes leave room for "\r\n" after a line of exactly the longest length. If
        // no line feed arrived and the file goes on, the line is longer than that.
        QByteArray bytes = file.readLine(kMaxLineBytes + 2);
        if (file.error() != QFileDevice::NoError)
            return -1;
        if (!bytes.endsWith('\n') && !file.atEnd())
            return -2;
        while (bytes.endsWith('\n') || bytes.endsWith('\r'))
            bytes.chop(1);
        // Catches a line only a byte or two over the limit, which still fitted the read because
        // its ending was shorter or absent.
        if (bytes.size() > kMaxLineBytes)
            return -2;
        line = QString::fromUtf8(bytes);
        return 1;
    };
    const auto failed = [&](int got) {
        return got == -2 ? CoreStatus::Failed(kLineTooLongMessage, {lineNumber, path, static_cast<int>(kMaxLineBytes)})
                         : CoreStatus::Failed(kFileNotReadMessage);
    };
    QString line;
    int got = next(line);
    if (got < 0)
        return failed(got);
    // An empty file gives an empty header and counts as success, with the records untouched. A
    // first line without "#@" is itself the header and is not read as data.
    QString head = got > 0 ? line : QString();
    if (head.startsWith(QLatin1String("#@"))) {
        head = head.mid(2);
        // The path line and the closing "#" line.
        for (int i = 0; i < 2 && got > 0; ++i)
            if ((got = next(line)) < 0)
                return failed(got);
    }
    // The last line naming each record; taken only once the file was read.
    std::map<int, QStringList> read;
    // The test of got comes first so that nothing is read past the end of the file. An empty line
    // stops the loop with got still 1, which is a normal end; only a negative value is a failure.
    while (got > 0 && (got = next(line)) > 0 && !line.isEmpty()) {
        QStringList ids;
        const int index = ReadLine(line, ids);
        if (index >= 0)
            read[index] = std::move(ids);
    }
    if (got < 0)
        return failed(got);
    // From here on nothing can fail, so the records and the header change together or not at all.
    for (auto& [index, ids] : read)
        m_records[static_cast<std::size_t>(index)].localPoints = std::move(ids);
    header = head;
    return {};
}

CoreStatus CSensorAssignment::ImportText(const QString& text, QString& header)
{
    const qsizetype firstEnd = text.indexOf(QLatin1Char('\n'));
    QString first = firstEnd < 0 ? text : text.left(firstEnd);
    while (first.endsWith(QLatin1Char('\r')))
        first.chop(1);
    // For "#@Car\n# p\n#\nDoor" start is 6 after the first line, then 10 and 12 after the two
    // skipped lines, which is where "Door" begins. A text that ends early leaves start at its size
    // and no data to read.
    qsizetype start = firstEnd < 0 ? text.size() : firstEnd + 1;
    if (first.startsWith(QLatin1String("#@"))) {
        header = first.mid(2);
        // The path line and the closing "#" line.
        for (int i = 0; i < 2 && start < text.size(); ++i) {
            const qsizetype end = text.indexOf(QLatin1Char('\n'), start);
            start = end < 0 ? text.size() : end + 1;
        }
    } else {
        header = first;
    }
    ReadText(text.mid(start));
    return {};
}

void CSensorAssignment::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The loading half below must read in this same order: the count, then for each record its
        // name and its list.
        ar << static_cast<DWORD>(m_records.size());
        for (Record& r : m_records) {
            ar << r.subsystem;
            SerializeStrings(ar, r.localPoints);
        }
        return;
    }
    DWORD n = 0;
    ar >> n;
    // A record takes at least a one-byte name count and a two-byte list count.
    ar.CheckCount(n, 3);
    // Loading fills a separate vector that is swapped in at the end, so a load broken off midway
    // leaves the present records whole. Their order is taken as stored, without sorting again.
    std::vector<Record> read;
    for (DWORD i = 0; i < n; ++i) {
        Record r;
        ar >> r.subsystem;
        SerializeStrings(ar, r.localPoints);
        read.push_back(std::move(r));
    }
    m_records.swap(read);
}
