/*
 * Stores typed values under integer keys in a list that owns them, and writes text dumps through a
 * writer interface. A key may occur more than once: lookups walk the list in order, and the
 * getters and setters by key work on the first match. Copying clones the entries, so no two lists
 * share one. Each typed entry stores the key through its base class and then its value, and the
 * list stores the entries as objects, so their types come back on reading.
 */
#include "core/elements/ZuStdData.h"

#include "core/elements/StdioFile.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <memory>

IMPLEMENT_SERIAL(CZuStdData, CObject, 1)
IMPLEMENT_SERIAL(CZuStdStringData, CZuStdData, 1)
IMPLEMENT_SERIAL(CZuStdLongData, CZuStdData, 1)
IMPLEMENT_SERIAL(CZuStdIntData, CZuStdData, 1)
IMPLEMENT_SERIAL(CZuStdDataList, CObject, 1)

void CZuStdData::Serialize(CArchive& ar)
{
    // The key goes through a fixed 32-bit type, so the stored form does not depend on the size of
    // int.
    if (ar.IsStoring())
        ar << static_cast<std::int32_t>(m_key);
    else {
        std::int32_t key = 0;
        ar >> key;
        m_key = key;
    }
}

void CZuStdStringData::Serialize(CArchive& ar)
{
    // The base part comes first in both directions; changing the order would make stored lists
    // unreadable.
    CZuStdData::Serialize(ar);
    if (ar.IsStoring())
        ar << m_text;
    else
        ar >> m_text;
}

void CZuStdLongData::Serialize(CArchive& ar)
{
    CZuStdData::Serialize(ar);
    if (ar.IsStoring())
        ar << m_value;
    else
        ar >> m_value;
}

void CZuStdIntData::Serialize(CArchive& ar)
{
    CZuStdData::Serialize(ar);
    if (ar.IsStoring())
        ar << static_cast<std::int32_t>(m_value);
    else {
        std::int32_t v = 0;
        ar >> v;
        m_value = v;
    }
}

CZuStdDataList::CZuStdDataList(const CZuStdDataList& other) : CObject()
{
    *this = other;
}

CZuStdDataList& CZuStdDataList::operator=(const CZuStdDataList& other)
{
    if (this == &other)
        return *this;
    // The clones are complete before the old entries are deleted, so this list keeps its content
    // until the copy is ready.
    std::vector<CZuStdData*> copy;
    copy.reserve(other.m_items.size());
    for (const CZuStdData* d : other.m_items)
        copy.push_back(d->Clone());
    DeleteAll();
    m_items.swap(copy);
    return *this;
}

CZuStdDataList::~CZuStdDataList()
{
    DeleteAll();
}

int CZuStdDataList::Add(CZuStdData* data)
{
    // Null is refused here and in Serialize, so the loops over the entries can use each pointer
    // without a check.
    if (!data)
        return -1;
    m_items.push_back(data);
    return static_cast<int>(m_items.size()) - 1;
}

CZuStdData* CZuStdDataList::GetAt(int i) const
{
    if (i < 0 || i >= GetCount())
        return nullptr;
    return m_items[static_cast<std::size_t>(i)];
}

CZuStdData* CZuStdDataList::GetData(int key, int n) const
{
    if (n < 0)
        return nullptr;
    // n counts down only on entries with the key, since the key is compared first. With keys 5, 7,
    // 5 and n = 1, the first 5 lowers n to 0, the 7 leaves it, and the second 5 is returned.
    for (CZuStdData* d : m_items) {
        if (d->GetKey() == key && n-- == 0)
            return d;
    }
    return nullptr;
}

int CZuStdDataList::GetDataList(int key, std::vector<CZuStdData*>& list) const
{
    // Matches are appended to what the caller's vector already holds; the result counts only those
    // added here.
    int n = 0;
    for (CZuStdData* d : m_items) {
        if (d->GetKey() == key) {
            list.push_back(d);
            ++n;
        }
    }
    return n;
}

int CZuStdDataList::GetDataCount(int key) const
{
    return static_cast<int>(std::count_if(m_items.begin(), m_items.end(),
                                          [key](const CZuStdData* d) { return d->GetKey() == key; }));
}

BOOL CZuStdDataList::Delete(CZuStdData* data)
{
    // The search compares pointers, not values, so an equal entry of another list is neither
    // removed nor deleted.
    auto it = std::find(m_items.begin(), m_items.end(), data);
    if (it == m_items.end())
        return FALSE;
    m_items.erase(it);
    delete data;
    return TRUE;
}

void CZuStdDataList::DeleteAll()
{
    std::vector<CZuStdData*> items;
    // The list is already empty while the entries are being deleted.
    items.swap(m_items);
    for (CZuStdData* d : items)
        delete d;
}

QString CZuStdDataList::GetString(int key) const
{
    // GetText works for every type, so a long entry of 42 gives "42".
    const CZuStdData* d = GetData(key);
    return d ? d->GetText() : QString();
}

LONG CZuStdDataList::GetLong(int key) const
{
    // A dynamic_cast of null gives null, so a missing key falls through both casts to 0, as a
    // string entry does.
    const CZuStdData* d = GetData(key);
    if (auto* l = dynamic_cast<const CZuStdLongData*>(d))
        return l->GetLong();
    if (auto* i = dynamic_cast<const CZuStdIntData*>(d))
        return i->GetInt();
    return 0;
}

// Sets the value of the entry under key: in place when it has the type,
// as a new entry of the type in its place when it has another, appended
// when there is none.
template <class Entry, class Value, class Setter>
void CZuStdDataList::SetTyped(int key, const Value& value, Setter set)
{
    // Only the first entry of the key is touched; later duplicates keep their values. SetLong on
    // an int entry turns it into a long entry.
    CZuStdData* d = GetData(key);
    if (auto* e = dynamic_cast<Entry*>(d)) {
        (e->*set)(value);
        return;
    }
    if (d) {
        // The new entry takes over the old one's slot, so the order and the other indices stay.
        // Pointers to the old entry end here.
        auto it = std::find(m_items.begin(), m_items.end(), d);
        *it = new Entry(key, value);
        delete d;
        return;
    }
    Add(new Entry(key, value));
}

void CZuStdDataList::SetString(int key, const QString& text)
{
    SetTyped<CZuStdStringData>(key, text, &CZuStdStringData::SetString);
}

void CZuStdDataList::SetLong(int key, LONG value) { SetTyped<CZuStdLongData>(key, value, &CZuStdLongData::SetLong); }

void CZuStdDataList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(m_items.size()));
        for (const CZuStdData* d : m_items)
            ar.WriteObject(d);
        return;
    }
    const DWORD n = ar.ReadCount(2);
    // Entries are collected apart and owned by unique_ptr, so a read that throws frees them and
    // leaves the present list as it was.
    std::vector<std::unique_ptr<CZuStdData>> read;
    for (DWORD i = 0; i < n; ++i) {
        std::unique_ptr<CZuStdData> d = ar.ReadOwned<CZuStdData>();
        if (!d)
            ar.Fail(CArchiveException::badIndex, QStringLiteral("A property list has an empty entry"));
        read.push_back(std::move(d));
    }
    DeleteAll();
    for (auto& r : read)
        m_items.push_back(r.release());
}

CoreStatus WriteDataFile(IDataWriter& writer, const QString& path, const QString& option)
{
    // A dump the writer gave up, or its archive's exception: the old file
    // stays, and a write the system refused is told with its reason.
    return WriteFileWith(path, [&](CStdioFile& file) {
        // Both a zero result and a CException become a failure without a reason; exceptions of
        // other types pass through.
        try {
            if (!writer.WriteData(&file, option))
                return CoreStatus::Failed();
        } catch (const CException&) {
            return CoreStatus::Failed();
        }
        return CoreStatus();
    });
}
