#pragma once
// The sensor maps of a project's experiment plans, linked to the root
// project's unit lists.
#include "core/planning/TLXOmraList.h"
#include "platform/Object.h"

class CArchive;

class CTLXSensorMapList : public CObject {
    DECLARE_SERIAL(CTLXSensorMapList)
public:
    // Without unit lists the list holds one empty entry until SetOmraLists.
    CTLXSensorMapList();
    explicit CTLXSensorMapList(const CTLXOmraListArray& lists);
    ~CTLXSensorMapList() override = default;

    // Copies the root project's unit-list pointers (never deleted here).
    void SetOmraLists(const CTLXOmraListArray& lists) { m_omraLists = lists; }
    const CTLXOmraListArray& GetOmraLists() const { return m_omraLists; }

    // The number of plans.
    int GetCount() const { return 0; }

    // A 32-bit plan count, then each plan as an object.
    void Serialize(CArchive& ar) override;

private:
    CTLXOmraListArray m_omraLists;
};
