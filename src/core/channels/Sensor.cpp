/*
 * Holds a named sensor record, an ordered list of sensor IDs, and a table that assigns sensors to
 * channels by bundle and position. Edits of the table go through AddMember, which drops a previous
 * holder of the channel, notes the bundle number and leaves the members sorted by channel;
 * ShiftChannels rebuilds the table through it. Each class stores a version byte ahead of its data,
 * and lists are stored behind a count that ReadBoundedCount checks on loading. A loaded group
 * takes its bundles and members in the stored order.
 */
#include "core/channels/Sensor.h"

#include "core/common/ProjectShortcuts.h"
#include "platform/Archive.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

#include <QBuffer>

#include <algorithm>
#include <climits>

namespace {
// Reads a 32-bit count of items of at least bytesPerItem bytes each.
DWORD ReadBoundedCount(CArchive& ar, quint64 bytesPerItem)
{
    std::int32_t count = 0;
    ar >> count;
    // The sign is tested before the cast, since -1 would otherwise become a count of 4294967295.
    if (count < 0)
        ar.Fail(CArchiveException::generic, QStringLiteral("The archive holds a negative count (%1)").arg(count));
    // The check comes before the return because callers reserve memory and loop by this count.
    ar.CheckCount(static_cast<quint64>(count), bytesPerItem);
    return static_cast<DWORD>(count);
}
} // namespace

// ---------------------------------------------------------------- CSensor

IMPLEMENT_SERIAL(CSensor, CMElement, VERSIONABLE_SCHEMA | 0)

CSensor::CSensor() : m_info(SENSORINFO::NewSensor()) {}

CSensor::CSensor(const QString& id, CMElement* owner, int kind)
    : CMElement(id, owner, kind), m_info(SENSORINFO::NewSensor())
{
    m_info.strID = id;
}

// Replaces the whole record, channel settings included, then renames the element so that its name
// and strID stay the same text.
void CSensor::SetSensorInfo(const SENSORINFO& info)
{
    m_info = info;
    SetName(info.strID);
}

void CSensor::SetID(const QString& id)
{
    m_info.strID = id;
    SetName(id);
}

void CSensor::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<BYTE>(0);
    } else {
        BYTE version = 0;
        // The byte is read to step past it; the layout that follows does not depend on its value.
        ar >> version;
    }
    CMElement::Serialize(ar);
    m_info.Serialize(ar);
}

// ---------------------------------------------------------------- CSensorBundle

IMPLEMENT_SERIAL(CSensorBundle, CObject, VERSIONABLE_SCHEMA | 0)

QString CSensorBundle::GetSensorID(int i) const
{
    return (i >= 0 && i < GetSensorCount()) ? m_ids[i] : QString();
}

void CSensorBundle::AddSensor(const QString& id)
{
    // A full list, or an ID already present, leaves the bundle unchanged without telling the
    // caller. Case counts, so "S1" and "s1" are two IDs.
    if (m_ids.size() >= kMaxSensors || m_ids.contains(id, Qt::CaseSensitive))
        return;
    m_ids.append(id);
}

void CSensorBundle::RemoveSensor(const QString& id)
{
    const int i = IndexOfSensor(id);
    if (i >= 0)
        m_ids.removeAt(i);
}

BOOL CSensorBundle::RemoveSensorAt(int i)
{
    if (i < 0 || i >= GetSensorCount())
        return FALSE;
    m_ids.removeAt(i);
    return TRUE;
}

BOOL CSensorBundle::SetSensorID(int i, const QString& id)
{
    if (i < 0 || i >= GetSensorCount())
        return FALSE;
    m_ids[i] = id;
    return TRUE;
}

int CSensorBundle::IndexOfSensor(const QString& id) const
{
    return static_cast<int>(m_ids.indexOf(id));
}

QString CSensorBundle::GetNamePrefix() const
{
    // The name splits at its first dash: "A-B-1" has the prefix "A" and the suffix "B-1". Without
    // a dash both parts are empty.
    const qsizetype dash = m_strName.indexOf(QLatin1Char('-'));
    return dash < 0 ? QString() : m_strName.left(dash);
}

QString CSensorBundle::GetNameSuffix() const
{
    const qsizetype dash = m_strName.indexOf(QLatin1Char('-'));
    return dash < 0 ? QString() : m_strName.mid(dash + 1);
}

void CSensorBundle::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<BYTE>(1);
        ar << static_cast<std::int32_t>(m_ids.size());
        for (const QString& id : m_ids)
            ar << id;
        ar << static_cast<std::int32_t>(m_nNumber) << m_strName;
    } else {
        BYTE version = 0;
        ar >> version;
        m_ids.clear();
        const DWORD count = ReadBoundedCount(ar, 1);
        for (DWORD i = 0; i < count; ++i)
            m_ids.append(ar.ReadString());
        // A version 0 record ends after the IDs, so number and name keep the values they had
        // before the load.
        if (version != 0) {
            std::int32_t number = 0;
            ar >> number >> m_strName;
            m_nNumber = number;
        }
    }
}

// ---------------------------------------------------------------- CSensorGroup

IMPLEMENT_SERIAL(CSensorGroup, CObject, VERSIONABLE_SCHEMA | 0)

BOOL CSensorGroup::GetMember(int i, SENSORGROUPMEMBER& member) const
{
    if (i < 0 || i >= GetMemberCount())
        return FALSE;
    member = m_members[static_cast<std::size_t>(i)];
    return TRUE;
}

QString CSensorGroup::GetMemberName(int i) const
{
    return (i >= 0 && i < GetMemberCount()) ? m_members[static_cast<std::size_t>(i)].strSensorID : QString();
}

// Out of range gives 0, a value a member can hold as well; the result of GetMember tells the two
// cases apart.
int CSensorGroup::GetMemberBundle(int i) const
{
    return (i >= 0 && i < GetMemberCount()) ? m_members[static_cast<std::size_t>(i)].nBundle : 0;
}

int CSensorGroup::GetMemberPosition(int i) const
{
    return (i >= 0 && i < GetMemberCount()) ? m_members[static_cast<std::size_t>(i)].nPosition : 0;
}

int CSensorGroup::GetMemberChannel(int i) const
{
    return (i >= 0 && i < GetMemberCount()) ? m_members[static_cast<std::size_t>(i)].nChannel : 0;
}

int CSensorGroup::GetMemberOrder(int i) const
{
    return (i >= 0 && i < GetMemberCount()) ? m_members[static_cast<std::size_t>(i)].nOrder : 0;
}

int CSensorGroup::FindMemberByChannel(int channel) const
{
    for (std::size_t i = 0; i < m_members.size(); ++i)
        if (m_members[i].nChannel == channel)
            return static_cast<int>(i);
    return -1;
}

BOOL CSensorGroup::AddMember(const SENSORGROUPMEMBER& member)
{
    // A channel carries one member, so the previous holder goes first. This also frees a place: in
    // a full group, a new sensor can still take over an occupied channel.
    std::erase_if(m_members, [&](const SENSORGROUPMEMBER& m) { return m.nChannel == member.nChannel; });

    // A bundle position already in the group moves to the new channel instead of being added
    // twice. Just the channel changes; the sensor ID and order of the existing entry stay.
    for (SENSORGROUPMEMBER& m : m_members) {
        if (m.nBundle == member.nBundle && m.nPosition == member.nPosition) {
            m.nChannel = member.nChannel;
            SortMembers();
            return TRUE;
        }
    }

    const int channels = GetProjectChannelCount();
    if (GetMemberCount() >= channels) {
        AfxMessageBox(FormatResString(kTooManyMembersMessage, {channels}), MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }

    m_members.push_back(member);
    AddBundleNumber(member.nBundle);
    SortMembers();
    return TRUE;
}

int CSensorGroup::GetBundleNumber(int i) const
{
    return (i >= 0 && i < GetBundleCount()) ? m_bundles[static_cast<std::size_t>(i)] : -1;
}

// Gives the index of the number in the list, appending it only when it is not there yet, so
// repeated calls with one number return the same index.
int CSensorGroup::AddBundleNumber(int number)
{
    const auto it = std::find(m_bundles.begin(), m_bundles.end(), number);
    if (it != m_bundles.end())
        return static_cast<int>(it - m_bundles.begin());
    m_bundles.push_back(number);
    return GetBundleCount() - 1;
}

BOOL CSensorGroup::HasBundle(int number) const
{
    return std::find(m_bundles.begin(), m_bundles.end(), number) != m_bundles.end() ? TRUE : FALSE;
}

void CSensorGroup::SortMembers()
{
    const std::size_t n = m_members.size();
    // Exchange sort, ascending by channel: 5, 2, 3 becomes 2, 5, 3 after the first pass and 2, 3,
    // 5 after the second. Writing k + 1 < n rather than k < n - 1 keeps an empty list from
    // wrapping the unsigned size.
    for (std::size_t k = 0; k + 1 < n; ++k)
        for (std::size_t j = k + 1; j < n; ++j)
            if (m_members[j].nChannel < m_members[k].nChannel)
                std::swap(m_members[j], m_members[k]);
}

// Moves every member by the same offset, or none: gives 0 and changes nothing when a member would
// leave the range 0 to channels - 1, otherwise 1. With 8 channels and a largest channel of 5, an
// offset of 2 fits (7) and 3 is refused (8).
int CSensorGroup::ShiftChannels(int offset)
{
    const int channels = GetProjectChannelCount();
    if (offset <= 0) {
        int smallest = channels - 1;
        for (const SENSORGROUPMEMBER& m : m_members)
            smallest = std::min(smallest, m.nChannel);
        // Summed as long long so that an extreme offset cannot overflow int.
        if (static_cast<long long>(smallest) + offset < 0)
            return 0;
    } else {
        int largest = 0;
        for (const SENSORGROUPMEMBER& m : m_members)
            largest = std::max(largest, m.nChannel);
        if (static_cast<long long>(largest) + offset > channels - 1)
            return 0;
    }

    // The shifted members are collected in a second group because AddMember removes whoever holds
    // the target channel. Shifting channels 0 and 1 by 1 in place would put the first member on
    // channel 1 and drop the second before its turn.
    CSensorGroup shifted;
    for (SENSORGROUPMEMBER m : m_members) {
        m.nChannel += offset;
        shifted.AddMember(m);
    }
    // Clear empties the bundle list too; AddMember then refills it from the members' own bundle
    // numbers.
    Clear();
    for (const SENSORGROUPMEMBER& m : shifted.m_members)
        AddMember(m);
    return 1;
}

void CSensorGroup::Clear()
{
    m_bundles.clear();
    m_members.clear();
}

// Copies by storing the group to memory and loading it into a new one, so a field that Serialize
// leaves out would be missing from the copy.
std::unique_ptr<CSensorGroup> CSensorGroup::Clone() const
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        CArchive ar(&buffer, CArchive::store);
        const_cast<CSensorGroup*>(this)->Serialize(ar); // storing does not change the group
        // The storing archive is closed, and its buffer goes out of scope, before the bytes are
        // read back.
        ar.Close();
    }
    auto copy = std::make_unique<CSensorGroup>();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    copy->Serialize(ar);
    return copy;
}

void CSensorGroup::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<BYTE>(0);
        ar << static_cast<std::int32_t>(m_bundles.size());
        for (std::int32_t n : m_bundles)
            ar << n;
        ar << static_cast<std::int32_t>(m_members.size());
        for (const SENSORGROUPMEMBER& m : m_members)
            ar << m.strSensorID << m.nChannel << m.nOrder << m.nBundle << m.nPosition;
    } else {
        BYTE version = 0;
        ar >> version;
        // Loading appends to both lists, so the old content must go first.
        Clear();
        const DWORD bundles = ReadBoundedCount(ar, 4);
        m_bundles.reserve(bundles);
        for (DWORD i = 0; i < bundles; ++i) {
            std::int32_t n = 0;
            ar >> n;
            m_bundles.push_back(n);
        }
        // The smallest member takes 17 bytes: at least one for the ID text and four for each of
        // the four numbers, read in the order they were stored.
        const DWORD members = ReadBoundedCount(ar, 1 + 4 * 4);
        m_members.reserve(members);
        for (DWORD i = 0; i < members; ++i) {
            SENSORGROUPMEMBER m;
            ar >> m.strSensorID >> m.nChannel >> m.nOrder >> m.nBundle >> m.nPosition;
            m_members.push_back(m);
        }
    }
}
