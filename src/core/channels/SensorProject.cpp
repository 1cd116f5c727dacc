#include "core/channels/SensorProject.h"

#include "core/channels/SensorProperties.h"
#include "platform/NumberText.h"
#include "core/common/ProjectShortcuts.h"
#include "core/elements/StdioFile.h"
#include "platform/Archive.h"
#include "platform/Format.h"
#include "platform/Resources.h"
#include "platform/TypedNumber.h"
#include "platform/UiSink.h"

#include <QFile>
#include <QSet>
#include <QScopeGuard>

#include <algorithm>
#include <climits>
#include <optional>

namespace {

const QString kSensorListSection = QStringLiteral("[Sensor List]");
const QString kSensorBundleSection = QStringLiteral("[Sensor Bundle]");
const QString kSensorGroupingSection = QStringLiteral("[Sensor Grouping]");
constexpr int kSensorFields = 8;
constexpr int kBundleFields = 2 + CSensorBundle::kMaxSensors;

int KindOfUnitCode(int unitCode)
{
    switch (unitCode) {
    case kUnitCodeAcceleration: return kSensorKindAccelerometer;
    case kUnitCodeMicrophone: return kSensorKindMicrophone;
    case kUnitCodeHammer: return kSensorKindHammer;
    default: return 0;
    }
}

// What follows the message of rows refused for an ID taken already: how
// many rows, how many IDs, and the first few of them.
QString TakenIdsDetail(int rows, const QStringList& ids)
{
    constexpr int kShown = 5;
    QString shown = QStringList(ids.mid(0, kShown)).join(QStringLiteral(", "));
    if (ids.size() > kShown)
        shown += QStringLiteral(", ...");
    return FormatResString(CSensorProject::kTakenIdsDetail, {rows, static_cast<int>(ids.size()), shown});
}

// The names of every element below the element, at any depth.
void AddNamesBelow(const CMElement& element, QSet<QString>& names)
{
    for (int i = 0; i < element.GetChildCount(); ++i) {
        const CMElement* child = element.GetChild(i);
        names.insert(child->GetName());
        AddNamesBelow(*child, names);
    }
}

// Field k of a row cut at tabs; empty when missing.
QString Field(const QStringList& fields, int k)
{
    return k < fields.size() ? fields[k] : QString();
}

// The values of a sensor row: fields 5 to 8 (counted from 1), each read
// whole by the one reader of typed numbers within the range its field
// takes (SensorProperties.h); an empty or missing field reads as 0.
struct SensorRowNumbers {
    float sensitivity = 0.0f;
    int unitCode = 0;
    int gFlag = 0;
    float limit = 0.0f;
};

// Why a row is not read: the first field refused, its number (from 1),
// its text and why (the reader's refusal, or the text of a message); a
// field of 0 where the row as a whole is refused, why then being the text
// for the whole line.
struct RefusedSensorField {
    int field = 0;
    QString text;
    QString why;
};

// The fields of a line cut at tabs, without the empty fields after the
// eighth (a spreadsheet may end a line with a tab).
QStringList SensorRowFields(const QString& line)
{
    QStringList fields = line.split(QLatin1Char('\t'));
    while (fields.size() > kSensorFields && fields.last().isEmpty())
        fields.removeLast();
    return fields;
}

// The first fault of the first eight fields of a row, a field the row
// lacks read as empty: a text the sensor list does not keep (a line
// break, or more than kLongestSensorText characters: it is never cut), a
// number its field does not take (an empty one read as 0), or a unit code
// of no sensor kind.
std::optional<RefusedSensorField> ReadSensorFields(const QStringList& fields, SensorRowNumbers& numbers)
{
    for (int k = 0; k < 4; ++k)
        if (!SensorFileKeeps(Field(fields, k)))
            return RefusedSensorField{k + 1, Field(fields, k),
                                      FormatResString(CSensorProject::kTextNotKeptReason,
                                                      {static_cast<int>(kLongestSensorText)})};
    const typed_number::Field anyInt = typed_number::IntegerField(INT_MIN, INT_MAX);
    const typed_number::Field kinds[4] = {SensorSensitivityField(), anyInt, SensorGFlagField(), SensorLimitField()};
    double values[4] = {};
    for (int k = 0; k < 4; ++k) {
        const QString text = Field(fields, 4 + k);
        const QStringView read = text.trimmed().isEmpty() ? QStringView(u"0") : QStringView(text);
        const typed_number::Reading reading = typed_number::Read(read, kinds[k]);
        if (!reading.value)
            return RefusedSensorField{5 + k, text, reading.refusal.Text()};
        values[k] = *reading.value;
        if (k == 1 && KindOfUnitCode(static_cast<int>(values[k])) == 0)
            return RefusedSensorField{5 + k, text, ResString(CSensorProject::kUnknownUnitCodeReason)};
    }
    numbers.sensitivity = static_cast<float>(values[0]);
    numbers.unitCode = static_cast<int>(values[1]);
    numbers.gFlag = static_cast<int>(values[2]);
    numbers.limit = static_cast<float>(values[3]);
    return std::nullopt;
}

// A row is read by its first eight fields: a field it lacks reads as empty
// text or 0 (a row without its limit holds no limit), and a field after
// the eighth is passed over. The first fault of a row that is not read:
// the fault of its first eight fields, told as a row that lacks fields
// (8270) when the field refused is one the row does not have, as a row
// cut apart (8163: a tab inside a text shifts the fields after it) when
// the row has more than eight fields.
std::optional<RefusedSensorField> ReadSensorRow(const QStringList& fields, int line, SensorRowNumbers& numbers)
{
    auto refused = ReadSensorFields(fields, numbers);
    if (!refused)
        return std::nullopt;
    const int count = static_cast<int>(std::min<qsizetype>(fields.size(), INT_MAX));
    if (count > kSensorFields)
        return RefusedSensorField{0, QString(),
                                  FormatResString(CSensorProject::kRowCutApartDetail, {line, count, kSensorFields})};
    if (refused->field > count)
        return RefusedSensorField{0, QString(),
                                  FormatResString(CSensorProject::kRowLacksFieldsDetail,
                                                  {line, count, kSensorFields, refused->field})};
    return refused;
}

// What follows the message of rows refused for a value their field does
// not take: the line, the field and the text of the first few rows, each
// with why.
QString RefusedFieldsDetail(const QStringList& shown, int rows)
{
    QString detail = shown.join(QLatin1Char('\n'));
    if (rows > shown.size())
        detail += QStringLiteral("\n...");
    return detail;
}

} // namespace

// The lines of a text file, split at LF with a CR before it removed.
class CSensorProject::CTextLines {
public:
    explicit CTextLines(const QByteArray& data)
    {
        m_lines = QString::fromUtf8(data).split(QLatin1Char('\n'));
        // A last line ended by LF leaves an empty piece that is no line.
        if (!m_lines.isEmpty() && m_lines.last().isEmpty())
            m_lines.removeLast();
        for (QString& l : m_lines)
            if (l.endsWith(QLatin1Char('\r')))
                l.chop(1);
    }
    // The next line; false at the end of the file.
    bool Next(QString& line)
    {
        if (m_next >= m_lines.size()) {
            line.clear();
            return false;
        }
        line = m_lines[m_next++];
        return true;
    }
    bool Skip()
    {
        QString unused;
        return Next(unused);
    }
    // The number of the line Next gave last (1 for the first); the line
    // count once the file has ended.
    int LineNumber() const { return static_cast<int>(std::min<qsizetype>(m_next, INT_MAX)); }

private:
    QStringList m_lines;
    qsizetype m_next = 0;
};

IMPLEMENT_SERIAL(CSensorProject, CMElement, VERSIONABLE_SCHEMA | 0)

CSensorProject::CSensorProject() : CMElement(QStringLiteral("Sensor Project"), nullptr, ElementKind::Project)
{
    AddChild(new CMElement(ResString(kAccelerometerFolderName), this, ElementKind::Project));
    AddChild(new CMElement(ResString(kMicrophoneFolderName), this, ElementKind::Project));
    AddChild(new CMElement(ResString(kHammerFolderName), this, ElementKind::Project));
}

CSensorProject::~CSensorProject() = default;

CMElement* CSensorProject::GetAccelerometerFolder() const
{
    return FindOneChild(ResString(kAccelerometerFolderName));
}

CMElement* CSensorProject::GetMicrophoneFolder() const { return FindOneChild(ResString(kMicrophoneFolderName)); }

CMElement* CSensorProject::GetHammerFolder() const { return FindOneChild(ResString(kHammerFolderName)); }

CMElement* CSensorProject::GetFolderOfUnitCode(int unitCode) const
{
    switch (unitCode) {
    case kUnitCodeAcceleration: return GetAccelerometerFolder();
    case kUnitCodeMicrophone: return GetMicrophoneFolder();
    case kUnitCodeHammer: return GetHammerFolder();
    default: return nullptr;
    }
}

CSensor* CSensorProject::AddSensor(const SENSORINFO& info, CoreStatus* status)
{
    if (status)
        *status = CoreStatus();
    if (m_takenNames ? m_takenNames->contains(info.strID) : FindOne(info.strID, TRUE) != nullptr) {
        if (status)
            *status = CoreStatus::Failed(kDuplicateSensorMessage);
        return nullptr;
    }
    CMElement* folder = GetFolderOfUnitCode(info.channel.nUnitCode);
    if (!folder)
        return nullptr;
    auto* sensor = new CSensor(info.strID, folder, KindOfUnitCode(info.channel.nUnitCode));
    sensor->SetSensorInfo(info);
    folder->AddChild(sensor);
    if (m_takenNames)
        m_takenNames->insert(sensor->GetName());
    return sensor;
}

CSensor* CSensorProject::FindSensor(const QString& id) const
{
    for (CMElement* folder : {GetAccelerometerFolder(), GetMicrophoneFolder(), GetHammerFolder()}) {
        if (!folder)
            continue;
        for (int i = 0; i < folder->GetChildCount(); ++i) {
            CMElement* e = folder->GetChild(i);
            if (e->GetName() == id && e->IsKindOf(RUNTIME_CLASS(CSensor)))
                return static_cast<CSensor*>(e);
        }
    }
    return nullptr;
}

std::vector<CSensor*> CSensorProject::GetSensors() const
{
    std::vector<CSensor*> sensors;
    for (CMElement* folder : {GetAccelerometerFolder(), GetMicrophoneFolder(), GetHammerFolder()}) {
        if (!folder)
            continue;
        for (int i = 0; i < folder->GetChildCount(); ++i) {
            CMElement* e = folder->GetChild(i);
            if (e->IsKindOf(RUNTIME_CLASS(CSensor)))
                sensors.push_back(static_cast<CSensor*>(e));
        }
    }
    return sensors;
}

CSensorBundle* CSensorProject::GetBundle(int i) const
{
    return (i >= 0 && i < GetBundleCount()) ? m_bundles[static_cast<std::size_t>(i)].get() : nullptr;
}

CSensorBundle* CSensorProject::FindBundleByNumber(int number) const
{
    for (const auto& b : m_bundles)
        if (b->GetNumber() == number)
            return b.get();
    return nullptr;
}

CSensorBundle* CSensorProject::FindBundle(const QString& name) const
{
    for (const auto& b : m_bundles)
        if (b->GetName() == name)
            return b.get();
    return nullptr;
}

CSensorBundle* CSensorProject::AddBundle(const QString& name)
{
    long long largest = 0;
    for (const auto& b : m_bundles)
        largest = std::max(largest, static_cast<long long>(b->GetNumber()));
    // A number read from a file may be the largest int; stay inside the range.
    const int number = static_cast<int>(std::min(largest + 1, static_cast<long long>(INT_MAX)));
    auto bundle = std::make_unique<CSensorBundle>();
    bundle->GetNumber() = number;
    bundle->GetName() = name.isEmpty() ? QString::number(static_cast<long long>(number) + 1) : name;
    m_bundles.push_back(std::move(bundle));
    return m_bundles.back().get();
}

BOOL CSensorProject::RemoveBundle(int i)
{
    if (i < 0 || i >= GetBundleCount())
        return FALSE;
    m_bundles.erase(m_bundles.begin() + i);
    return TRUE;
}

CSensorGroup* CSensorProject::GetGroup(int i) const
{
    return (i >= 0 && i < GetGroupCount()) ? m_groups[static_cast<std::size_t>(i)].get() : nullptr;
}

CSensorGroup* CSensorProject::InsertGroup(int index)
{
    if (index < 0)
        return nullptr;
    auto group = std::make_unique<CSensorGroup>();
    CSensorGroup* result = group.get();
    if (index >= GetGroupCount()) {
        m_groups.resize(static_cast<std::size_t>(index));
        m_groups.push_back(std::move(group));
    } else {
        m_groups.insert(m_groups.begin() + index, std::move(group));
    }
    return result;
}

BOOL CSensorProject::RemoveGroup(int i)
{
    if (i < 0 || i >= GetGroupCount())
        return FALSE;
    m_groups.erase(m_groups.begin() + i);
    return TRUE;
}

int CSensorProject::GetGroupUnitCode(const CSensorGroup* group, CoreStatus* status) const
{
    if (status)
        *status = CoreStatus();
    if (!group || group->GetMemberCount() == 0)
        return 0;
    int common = 0;
    for (int i = 0; i < group->GetMemberCount(); ++i) {
        const QString id = group->GetMemberName(i);
        CMElement* e = FindOne(id, TRUE);
        if (!e || !e->IsKindOf(RUNTIME_CLASS(CSensor))) {
            if (status)
                *status = CoreStatus::Failed(kUnknownSensorMessage, {id});
            return 0;
        }
        const int code = static_cast<CSensor*>(e)->GetUnitCode();
        if (code == 0)
            return 0;
        if (common == 0)
            common = code;
        else if (code != common)
            return 0;
    }
    return common;
}

void CSensorProject::Clear()
{
    for (CMElement* folder : {GetAccelerometerFolder(), GetMicrophoneFolder(), GetHammerFolder()})
        if (folder)
            folder->RemoveAll(TRUE);
    ClearBundles();
    ClearGroups();
}

void CSensorProject::ClearBundles() { m_bundles.clear(); }

void CSensorProject::ClearGroups() { m_groups.clear(); }

CMElement* CSensorProject::EnsureFolder(UINT nameId)
{
    const QString name = ResString(nameId);
    if (CMElement* folder = FindOneChild(name))
        return folder;
    auto* folder = new CMElement(name, this, ElementKind::Project);
    AddChild(folder);
    return folder;
}

// ---------------------------------------------------------------- archive

void CSensorProject::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<BYTE>(1);
        CMElement::Serialize(ar);
        ar << static_cast<std::int32_t>(m_groups.size());
        for (const auto& g : m_groups)
            ar.WriteObject(g.get());
        ar << static_cast<std::int32_t>(m_bundles.size());
        for (const auto& b : m_bundles)
            ar.WriteObject(b.get());
        return;
    }

    BYTE version = 0;
    ar >> version;
    // The element part brings the folders back with their sensors.
    RemoveAll(TRUE);
    ClearGroups();
    ClearBundles();
    CMElement::Serialize(ar);

    // Every object entry takes at least a two-byte tag.
    std::int32_t groupCount = 0;
    ar >> groupCount;
    if (groupCount < 0)
        ar.Fail(CArchiveException::generic, QStringLiteral("The sensor project holds a negative group count"));
    ar.CheckCount(static_cast<quint64>(groupCount), 2);
    std::vector<std::unique_ptr<CSensorGroup>> groups;
    for (std::int32_t i = 0; i < groupCount; ++i)
        groups.push_back(ar.ReadOwned<CSensorGroup>());

    std::int32_t bundleCount = 0;
    ar >> bundleCount;
    if (bundleCount < 0)
        ar.Fail(CArchiveException::generic, QStringLiteral("The sensor project holds a negative bundle count"));
    ar.CheckCount(static_cast<quint64>(bundleCount), 2);
    std::vector<std::unique_ptr<CSensorBundle>> bundles;
    for (std::int32_t i = 0; i < bundleCount; ++i) {
        auto bundle = ar.ReadOwned<CSensorBundle>();
        if (!bundle)
            ar.Fail(CArchiveException::badIndex, QStringLiteral("The sensor project holds an empty bundle entry"));
        bundles.push_back(std::move(bundle));
    }

    m_groups.swap(groups);
    m_bundles.swap(bundles);
    if (version == 0) {
        // Older projects kept no bundle numbers: number them by position.
        for (std::size_t i = 0; i < m_bundles.size(); ++i) {
            m_bundles[i]->GetNumber() = static_cast<int>(i);
            m_bundles[i]->GetName() = QString::number(static_cast<int>(i) + 1);
        }
    }
}

// ---------------------------------------------------------------- text file

CoreStatus CSensorProject::WriteText(const QString& path, const QString& title) const
{
    QString text;
    text += Sprintf(QStringLiteral("#@%s\n# %s\n#\n"), {title, path});
    text += kSensorListSection + QLatin1Char('\n');
    for (const CSensor* s : GetSensors()) {
        const SENSORINFO& info = s->GetSensorInfo();
        // A text the reader would cut or split is refused before anything
        // is written; the values with the digits that read back as they are.
        for (const QString* field : {&info.strID, &info.strManufacturer, &info.strModel, &info.strSerialNumber})
            if (!SensorFileKeeps(*field))
                return CoreStatus::Failed(kSensorNotWritableMessage, {VisibleControlCharacters(info.strID.left(kLongestSensorText))});
        const QString row = Sprintf(QStringLiteral("%s\t%s\t%s\t%s\t%s\t%d\t%d\t%s"),
                                    {info.strID, info.strManufacturer, info.strModel, info.strSerialNumber,
                                     number_text::FloatText(info.channel.fSensitivity), info.channel.nUnitCode,
                                     info.channel.nGFlag, number_text::FloatText(info.channel.fLimit)});
        // A value the reader would refuse (one its field does not take) is
        // refused here too, so that every row written is read back.
        SensorRowNumbers unused;
        if (const auto refused = ReadSensorRow(SensorRowFields(row), 0, unused))
            return CoreStatus::Failed(kSensorValueNotWritableMessage,
                                      {VisibleControlCharacters(info.strID), refused->field, QuotedStart(refused->text),
                                       refused->why});
        text += row + QLatin1Char('\n');
    }

    text += QLatin1Char('\n') + kSensorBundleSection + QLatin1Char('\n');
    text += QStringLiteral("Bundle ID");
    for (int k = 1; k <= CSensorBundle::kMaxSensors; ++k)
        text += Sprintf(QStringLiteral("\tSensor %d"), {k});
    text += QLatin1Char('\n');
    for (const auto& b : m_bundles) {
        text += Sprintf(QStringLiteral("%s"), {b->GetName()});
        text += Sprintf(QStringLiteral("\t%d"), {b->GetNumber()});
        for (int k = 0; k < CSensorBundle::kMaxSensors; ++k)
            text += Sprintf(QStringLiteral("\t%s"), {b->GetSensorID(k)});
        text += QLatin1Char('\n');
    }

    const int channels = GetProjectChannelCount();
    text += QLatin1Char('\n') + kSensorGroupingSection + QLatin1Char('\n');
    text += QStringLiteral("Group #");
    for (int c = 1; c <= channels; ++c)
        text += Sprintf(QStringLiteral("\tChannel %d"), {c});
    text += QLatin1Char('\n');
    for (int g = 0; g < GetGroupCount(); ++g) {
        const CSensorGroup* group = GetGroup(g);
        text += Sprintf(QStringLiteral("%d"), {g + 1});
        for (int c = 0; c < channels; ++c) {
            QString cell;
            const int m = group ? group->FindMemberByChannel(c) : -1;
            if (m >= 0) {
                // A member of a bundle that is gone has no cell.
                if (const CSensorBundle* b = FindBundleByNumber(group->GetMemberBundle(m)))
                    cell = FormatResString(kGroupCellFormat, {b->GetName(), group->GetMemberPosition(m) + 1});
            }
            text += QLatin1Char('\t') + cell;
        }
        text += QLatin1Char('\n');
    }

    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return WriteWholeFile(path, text.toUtf8());
}

CSensor* CSensorProject::AddSensorFromDialog(const SensorDialogValues& values, CoreStatus* status)
{
    if (status)
        *status = CoreStatus();
    if (const CoreStatus stored = CheckSensorDialogConversion(values); !stored.ok()) {
        if (status)
            *status = stored;
        return nullptr;
    }
    SENSORINFO info;
    return MakeSensorInfo(values, info) ? AddSensor(info, status) : nullptr;
}

CoreStatus CSensorProject::UpdateSensorFromDialog(CSensor* sensor, const SensorDialogValues& values)
{
    if (CoreStatus stored = CheckSensorDialogConversion(values); !stored.ok())
        return stored;
    SENSORINFO info;
    if (!sensor || !MakeSensorInfo(values, info))
        return CoreStatus::Failed();
    if (const CMElement* holder = FindOne(info.strID, TRUE); holder && holder != sensor)
        return CoreStatus::Failed(kDuplicateSensorMessage);
    sensor->SetSensorInfo(info);
    return CoreStatus();
}

CoreStatus CSensorProject::ReadText(const QString& path, QString& title)
{
    // A file that is not read is told alone, with why: the rows it
    // refused were not read either.
    const auto notRead = [&path](const CoreStatus& why) {
        return CoreStatus::Failed(kSensorFileNotReadMessage, {path}).WithDetail(why.Text());
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return notRead(CoreStatus::Failed(kFileNotOpenedMessage));
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return notRead(CoreStatus::Failed(kFileNotOpenedMessage));

    // Read into a scratch database, so that a file that cannot be read to
    // its end leaves this one as it was.
    CTextLines lines(data);
    CSensorProject scratch;
    QString newTitle = title;
    CoreStatus told;
    const CoreStatus parsed = scratch.ParseText(lines, newTitle, told);
    if (!parsed.ok())
        return notRead(parsed);
    TakeContentsOf(scratch);
    title = newTitle;
    return told;
}

CoreStatus CSensorProject::ParseText(CTextLines& lines, QString& title, CoreStatus& told)
{
    QString line;
    if (lines.Next(line) && line.startsWith(QLatin1String("#@"))) {
        title = line.mid(2);
        lines.Skip(); // "# path"
        lines.Skip(); // "#"
        lines.Skip(); // "[Sensor List]"
    }
    ReadSensorList(lines, told);

    if (!lines.Next(line)) {
        if (lines.LineNumber() == 0)
            return CoreStatus::Failed(kFileEmptyMessage);
        return CoreStatus::Failed(kSectionMissingMessage, {lines.LineNumber(), kSensorBundleSection});
    }
    if (line != kSensorBundleSection)
        return CoreStatus::Failed(kSectionExpectedMessage, {kSensorBundleSection, lines.LineNumber()});
    lines.Skip(); // bundle table header
    ReadBundles(lines);

    lines.Skip(); // "[Sensor Grouping]"
    lines.Skip(); // group table header
    ReadGroups(lines);
    return {};
}

void CSensorProject::ReadSensorList(CTextLines& lines, CoreStatus& told)
{
    for (CMElement* folder : {GetAccelerometerFolder(), GetMicrophoneFolder(), GetHammerFolder()})
        if (folder)
            folder->RemoveAll(TRUE);
    // The rows' IDs are looked up in the names below the database, gathered
    // once here, as AddSensor would find them among the elements.
    QSet<QString> taken;
    AddNamesBelow(*this, taken);
    m_takenNames = &taken;
    const auto stopLooking = qScopeGuard([this] { m_takenNames = nullptr; });

    // The rows refused for an ID taken already, and their IDs in file order.
    int refusedRows = 0;
    QStringList takenIds;
    QSet<QString> takenSeen;
    // The rows not read for what they hold, and the first few of them
    // named with their line and why.
    constexpr int kNamedRows = 20;
    int unreadRows = 0;
    QStringList unreadNamed;
    QString line;
    while (lines.Next(line) && !line.isEmpty()) {
        const QStringList fields = SensorRowFields(line);
        SensorRowNumbers numbers;
        if (const auto refused = ReadSensorRow(fields, lines.LineNumber(), numbers)) {
            if (++unreadRows <= kNamedRows)
                unreadNamed << (refused->field == 0
                                    ? refused->why
                                    : FormatResString(kUnreadFieldDetail, {lines.LineNumber(), refused->field,
                                                                           QuotedStart(refused->text), refused->why}));
            continue;
        }
        SENSORINFO info = SENSORINFO::NewSensor();
        info.strID = Field(fields, 0);
        info.strManufacturer = Field(fields, 1);
        info.strModel = Field(fields, 2);
        info.strSerialNumber = Field(fields, 3);
        info.channel.fSensitivity = numbers.sensitivity;
        info.channel.nUnitCode = numbers.unitCode;
        info.channel.nGFlag = numbers.gFlag;
        info.channel.fLimit = numbers.limit;
        // A duplicate ID is refused (told once below).
        CoreStatus added;
        if (!AddSensor(info, &added) && added.id() != 0) {
            if (added.id() != kDuplicateSensorMessage) {
                told = std::move(told).Then(CoreStatus::Done(added.id()));
                continue;
            }
            ++refusedRows;
            if (!takenSeen.contains(info.strID)) {
                takenSeen.insert(info.strID);
                takenIds << info.strID;
            }
        }
    }
    if (refusedRows > 0)
        told = std::move(told).Then(CoreStatus::Done(kDuplicateSensorMessage).WithDetail(TakenIdsDetail(refusedRows, takenIds)));
    if (unreadRows > 0)
        told = std::move(told).Then(
            CoreStatus::Done(kRowsNotReadMessage, {unreadRows}).WithDetail(RefusedFieldsDetail(unreadNamed, unreadRows)));
}

void CSensorProject::ReadBundles(CTextLines& lines)
{
    ClearBundles();
    QString line;
    while (lines.Next(line) && !line.isEmpty()) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        CSensorBundle* bundle = AddBundle(QString());
        bundle->GetName() = Field(fields, 0);
        bundle->GetNumber() = number_text::LeadingInt(Field(fields, 1));
        for (int k = 2; k < kBundleFields; ++k) {
            const QString id = Field(fields, k);
            if (!id.isEmpty())
                bundle->AddSensor(id); // at most eight, no ID twice
        }
    }
}

void CSensorProject::ReadGroups(CTextLines& lines)
{
    ClearGroups();
    const int channels = GetProjectChannelCount();
    QString line;
    while (lines.Next(line) && !line.isEmpty()) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        CSensorGroup* group = InsertGroup(GetGroupCount());
        int order = 0;
        for (int channel = 0; channel < channels && channel + 1 < fields.size(); ++channel) {
            const QString& cell = fields[channel + 1];
            const qsizetype hash = cell.lastIndexOf(QLatin1Char('#'));
            if (hash <= 0)
                continue;
            QString name = cell.left(hash);
            while (!name.isEmpty() && (name.endsWith(QLatin1Char(' ')) || name.endsWith(QLatin1Char('\t'))))
                name.chop(1);
            const long long position = static_cast<long long>(number_text::LeadingInt(cell.mid(hash + 1))) - 1;
            const CSensorBundle* bundle = FindBundle(name);
            if (!bundle || position < 0 || position >= bundle->GetSensorCount())
                continue;
            SENSORGROUPMEMBER member;
            member.strSensorID = bundle->GetSensorID(static_cast<int>(position));
            member.nBundle = bundle->GetNumber();
            member.nPosition = static_cast<int>(position);
            member.nChannel = channel;
            member.nOrder = order++;
            group->AddMember(member);
        }
    }
}

void CSensorProject::TakeContentsOf(CSensorProject& other)
{
    for (UINT nameId : {kAccelerometerFolderName, kMicrophoneFolderName, kHammerFolderName}) {
        CMElement* mine = EnsureFolder(nameId);
        mine->RemoveAll(TRUE);
        CMElement* theirs = other.FindOneChild(ResString(nameId));
        if (!theirs)
            continue;
        // All at once, in their order (one at a time from the front would
        // move the rest along at each).
        std::vector<CMElement*> children;
        for (int i = 0; i < theirs->GetChildCount(); ++i)
            children.push_back(theirs->GetChild(i));
        theirs->RemoveAll(FALSE);
        for (CMElement* child : children)
            mine->AddChild(child);
    }
    m_bundles = std::move(other.m_bundles);
    m_groups = std::move(other.m_groups);
    other.m_bundles.clear();
    other.m_groups.clear();
}
