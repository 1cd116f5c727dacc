/*
 * Keeps, searches, orders and stores the entries of the channel database. The list holds raw
 * pointers that it owns, so the pointers handed out by the searches stay good only until their
 * entry is removed or the list is loaded again. The searches by one field share two templates,
 * Collect and FindNext, and differ only in the test they pass. Saving and loading run from the
 * database through the list to each entry, in one fixed field order.
 */
#include "core/acquisition/OmraChDB.h"

#include "platform/Archive.h"

#include <algorithm>
#include <memory>

IMPLEMENT_SERIAL(COmraChDB, CObject, VERSIONABLE_SCHEMA | 0)

void COmraChDB::CItem::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_subsystem << m_omraSerial << m_channel << m_sensorId;
        return;
    }
    ar >> m_subsystem >> m_omraSerial >> m_channel >> m_sensorId;
}

// A later field decides only when the earlier ones are equal; channels compare as numbers, so 2
// comes before 10. Comparing QString's UTF-16 units instead would put characters above U+FFFF
// before those from U+E000 to U+FFFF.
bool COmraChDB::CItem::Less(const CItem& a, const CItem& b)
{
    // UTF-8 bytes order the texts as their code points do.
    if (const int c = a.m_subsystem.toUtf8().compare(b.m_subsystem.toUtf8()); c != 0)
        return c < 0;
    if (const int c = a.m_omraSerial.toUtf8().compare(b.m_omraSerial.toUtf8()); c != 0)
        return c < 0;
    if (a.m_channel != b.m_channel)
        return a.m_channel < b.m_channel;
    return a.m_sensorId.toUtf8().compare(b.m_sensorId.toUtf8()) < 0;
}

COmraChDB::CItem* COmraChDB::CItemList::GetAt(int i) const
{
    return i >= 0 && i < GetSize() ? m_items[static_cast<std::size_t>(i)] : nullptr;
}

int COmraChDB::CItemList::Add(CItem* item)
{
    // The entry must come from new and must not be null: the list deletes it later, and searching,
    // sorting and saving dereference it unchecked.
    m_items.push_back(item);
    return GetSize() - 1;
}

void COmraChDB::CItemList::RemoveAll()
{
    // The list is already empty while its former entries are being deleted.
    std::vector<CItem*> items;
    items.swap(m_items);
    for (CItem* item : items)
        delete item;
}

int COmraChDB::CItemList::RemoveAt(int start, int count)
{
    const int first = std::clamp(start, 0, GetSize());
    // The end is counted from the unclamped start: start -2 with count 5 removes entries 0 to 2,
    // not 0 to 4. The sum is formed in long long so that a huge count cannot overflow, and a count
    // of 0 or less removes nothing.
    const int last = count > 0 ? static_cast<int>(std::min<long long>(static_cast<long long>(start) + count, GetSize())) : first;
    if (last > first) {
        for (int i = first; i < last; ++i)
            delete m_items[static_cast<std::size_t>(i)];
        m_items.erase(m_items.begin() + first, m_items.begin() + last);
    }
    return GetSize();
}

template <class Pred>
int COmraChDB::CItemList::Collect(Pred pred, std::vector<CItem*>& out) const
{
    for (CItem* item : m_items)
        if (pred(*item))
            out.push_back(item);
    return static_cast<int>(out.size());
}

// A negative start searches from the beginning. To walk through all matches, pass the last result
// plus 1 until -1 comes back.
template <class Pred>
int COmraChDB::CItemList::FindNext(Pred pred, int start) const
{
    for (int i = std::max(start, 0); i < GetSize(); ++i)
        if (pred(*m_items[static_cast<std::size_t>(i)]))
            return i;
    return -1;
}

int COmraChDB::CItemList::CollectBySubsystem(const QString& subsystem, std::vector<CItem*>& out) const
{
    return Collect([&](const CItem& e) { return e.GetSubsystem() == subsystem; }, out);
}

int COmraChDB::CItemList::CollectByOmraSerial(const QString& serial, std::vector<CItem*>& out) const
{
    return Collect([&](const CItem& e) { return e.GetOmraSerial() == serial; }, out);
}

int COmraChDB::CItemList::CollectByChannel(BYTE channel, std::vector<CItem*>& out) const
{
    return Collect([&](const CItem& e) { return e.GetChannel() == channel; }, out);
}

int COmraChDB::CItemList::CollectBySensorId(const QString& sensorId, std::vector<CItem*>& out) const
{
    return Collect([&](const CItem& e) { return e.GetSensorId() == sensorId; }, out);
}

int COmraChDB::CItemList::FindNextBySubsystem(const QString& subsystem, int start) const
{
    return FindNext([&](const CItem& e) { return e.GetSubsystem() == subsystem; }, start);
}

int COmraChDB::CItemList::FindNextByOmraSerial(const QString& serial, int start) const
{
    return FindNext([&](const CItem& e) { return e.GetOmraSerial() == serial; }, start);
}

int COmraChDB::CItemList::FindNextByChannel(BYTE channel, int start) const
{
    return FindNext([&](const CItem& e) { return e.GetChannel() == channel; }, start);
}

int COmraChDB::CItemList::FindNextBySensorId(const QString& sensorId, int start) const
{
    return FindNext([&](const CItem& e) { return e.GetSensorId() == sensorId; }, start);
}

int COmraChDB::CItemList::IndexOf(const QString& subsystem, const QString& serial, BYTE channel,
                                  const QString& sensorId) const
{
    // A temporary entry lets the search use the same four-field equality as the list comparison.
    CItem key;
    key.SetSubsystem(subsystem);
    key.SetOmraSerial(serial);
    key.SetChannel(channel);
    key.SetSensorId(sensorId);
    return FindNext([&](const CItem& e) { return e == key; }, 0);
}

COmraChDB::CItem* COmraChDB::CItemList::Find(const QString& subsystem, const QString& serial, BYTE channel,
                                             const QString& sensorId) const
{
    // An index of -1 for no match becomes null in GetAt.
    return GetAt(IndexOf(subsystem, serial, channel, sensorId));
}

void COmraChDB::CItemList::Sort()
{
    // Only the pointers move, so pointers to entries stay valid while indexes taken earlier may
    // not. Entries equal in all fields keep their relative order.
    std::stable_sort(m_items.begin(), m_items.end(), [](const CItem* a, const CItem* b) { return CItem::Less(*a, *b); });
}

bool COmraChDB::CItemList::operator==(const CItemList& other) const
{
    // Compares the entries' contents, not their addresses; lists of different length are unequal.
    return std::equal(m_items.begin(), m_items.end(), other.m_items.begin(), other.m_items.end(),
                      [](const CItem* a, const CItem* b) { return *a == *b; });
}

void COmraChDB::CItemList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<std::int32_t>(m_items.size());
        for (CItem* item : m_items)
            item->Serialize(ar);
        return;
    }
    std::int32_t n = 0;
    ar >> n;
    if (n < 0)
        ar.Fail(CArchiveException::badIndex, QStringLiteral("The channel database has a negative entry count"));
    // An entry takes at least three one-byte string counts and the channel byte.
    ar.CheckCount(static_cast<quint64>(n), 4);
    // Entries are collected here first, so an exception halfway frees them and leaves the present
    // list untouched.
    std::vector<std::unique_ptr<CItem>> read;
    for (std::int32_t i = 0; i < n; ++i) {
        auto item = std::make_unique<CItem>();
        item->Serialize(ar);
        read.push_back(std::move(item));
    }
    RemoveAll();
    for (auto& item : read)
        m_items.push_back(item.release());
}

int COmraChDB::Sort()
{
    m_items.Sort();
    return m_items.GetSize();
}

void COmraChDB::Serialize(CArchive& ar)
{
    // The schema number is fetched but not used, as there is a single layout to read.
    if (ar.IsLoading())
        ar.GetObjectSchema();
    m_items.Serialize(ar);
}
