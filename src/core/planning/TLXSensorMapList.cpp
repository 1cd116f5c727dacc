/*
 * Owns the plans of a project and ties each to a borrowed unit list by system number. Plans are
 * reached by display index or name, and GetMap and FindMapIndex supply the range and not-found
 * handling for the other methods. Loading does not link the plans it reads, so SetOmraLists has to
 * follow for their units and counts to match the lists.
 */
#include "core/planning/TLXSensorMapList.h"

#include "platform/Archive.h"

#include <utility>

IMPLEMENT_SERIAL(CTLXSensorMapList, CObject, VERSIONABLE_SCHEMA | 2)

CTLXSensorMapList::CTLXSensorMapList() : m_omraLists(1, nullptr) {}

CTLXSensorMapList::CTLXSensorMapList(const CTLXOmraListArray& lists) : m_omraLists(lists) {}

CTLXSensorMapList::~CTLXSensorMapList() = default;

void CTLXSensorMapList::SetOmraLists(const CTLXOmraListArray& lists)
{
    m_omraLists = lists;
    // A plan whose list is missing keeps its system number, so a later call that brings the list
    // links it again.
    for (auto& map : m_maps)
        map->Relink(FindBySystemNo(m_omraLists, map->GetSystemNo()));
}

CTLXSensorMap* CTLXSensorMapList::GetMap(int index) const
{
    return index >= 0 && index < GetCount() ? m_maps[static_cast<std::size_t>(index)].get() : nullptr;
}

int CTLXSensorMapList::FindMapIndex(const QString& name) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_maps[static_cast<std::size_t>(i)]->GetName() == name)
            return i;
    return -1;
}

BOOL CTLXSensorMapList::SwapMaps(int i, int j)
{
    if (!GetMap(i) || !GetMap(j))
        return FALSE;
    // Only the owning pointers change places; plan pointers obtained from GetMap stay valid.
    std::swap(m_maps[static_cast<std::size_t>(i)], m_maps[static_cast<std::size_t>(j)]);
    return TRUE;
}

BOOL CTLXSensorMapList::RemoveMapAt(int index)
{
    // RemoveMap passes -1 for an unknown name, which is refused here before the iterator is
    // formed.
    if (!GetMap(index))
        return FALSE;
    m_maps.erase(m_maps.begin() + index);
    return TRUE;
}

void CTLXSensorMapList::RemoveAll()
{
    m_maps.clear();
}

QString CTLXSensorMapList::MakeUniqueName(const QString* base) const
{
    return UniquePlanName(base, [this](const QString& name) { return FindMapIndex(name) >= 0; });
}

CTLXSensorMap* CTLXSensorMapList::AddMap(int systemNo, const QString* name)
{
    auto map = std::make_unique<CTLXSensorMap>(FindBySystemNo(m_omraLists, systemNo));
    map->SetName(MakeUniqueName(name));
    m_maps.push_back(std::move(map));
    // The list keeps ownership. Growing the vector moves the owners and not the plans, so pointers
    // given out earlier remain valid.
    return m_maps.back().get();
}

void CTLXSensorMapList::ReplaceMaps(std::vector<std::unique_ptr<CTLXSensorMap>> maps)
{
    // The loops over the plans dereference each entry untested, so the vector handed in must hold
    // no null.
    m_maps = std::move(maps);
}

BOOL CTLXSensorMapList::HasMapForSystem(int systemNo) const
{
    for (const auto& map : m_maps)
        if (map->GetSystemNo() == systemNo)
            return TRUE;
    return FALSE;
}

CoreStatus CTLXSensorMapList::AssignSensorListToAll(const QString& subsystem, const QStringList& sensors)
{
    for (auto& map : m_maps) {
        CoreStatus status = map->AssignSensorList(subsystem, sensors);
        if (!status.ok())
            return status;
    }
    return {};
}

void CTLXSensorMapList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(m_maps.size());
        for (const auto& map : m_maps)
            ar.WriteObject(map.get());
        return;
    }
    ar.GetObjectSchema();
    DWORD n = 0;
    ar >> n;
    // Every plan takes at least a two-byte class reference.
    ar.CheckCount(n, 2);
    std::vector<std::unique_ptr<CTLXSensorMap>> read;
    for (DWORD i = 0; i < n; ++i) {
        std::unique_ptr<CTLXSensorMap> map = ar.ReadOwned<CTLXSensorMap>();
        if (!map)
            ar.Fail(CArchiveException::badClass, QStringLiteral("The sensor map list holds an empty plan"));
        read.push_back(std::move(map));
    }
    // The previous plans are deleted with the local vector, which ends any pointer obtained from
    // GetMap before.
    m_maps.swap(read);
}
