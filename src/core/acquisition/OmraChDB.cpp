#include "core/acquisition/OmraChDB.h"

#include "platform/Archive.h"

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

COmraChDB::CItem* COmraChDB::CItemList::GetAt(int i) const
{
    return i >= 0 && i < GetSize() ? m_items[static_cast<std::size_t>(i)] : nullptr;
}

int COmraChDB::CItemList::Add(CItem* item)
{
    m_items.push_back(item);
    return GetSize() - 1;
}

void COmraChDB::CItemList::RemoveAll()
{
    std::vector<CItem*> items;
    items.swap(m_items);
    for (CItem* item : items)
        delete item;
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

void COmraChDB::Serialize(CArchive& ar)
{
    if (ar.IsLoading())
        ar.GetObjectSchema();
    m_items.Serialize(ar);
}
