#include "core/planning/TLXSensorMapList.h"

#include "platform/Archive.h"

IMPLEMENT_SERIAL(CTLXSensorMapList, CObject, VERSIONABLE_SCHEMA | 2)

CTLXSensorMapList::CTLXSensorMapList() : m_omraLists(1, nullptr) {}

CTLXSensorMapList::CTLXSensorMapList(const CTLXOmraListArray& lists) : m_omraLists(lists) {}

void CTLXSensorMapList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(GetCount());
        return;
    }
    ar.GetObjectSchema();
    DWORD n = 0;
    ar >> n;
    // The plans themselves are not kept by this program yet.
    if (n != 0)
        ar.Fail(CArchiveException::badClass,
                QStringLiteral("The project holds %1 sensor maps, which this program cannot read").arg(n));
}
