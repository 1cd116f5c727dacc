#pragma once
// The experiment plans of a project, in display order, linked to the root
// project's unit lists.
#include "platform/CoreStatus.h"
#include "core/planning/TLXOmraList.h"
#include "core/planning/TLXSensorMap.h"
#include "platform/Object.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

class CArchive;

class CTLXSensorMapList : public CObject {
    DECLARE_SERIAL(CTLXSensorMapList)
public:
    // Without unit lists the list holds one empty entry until SetOmraLists.
    CTLXSensorMapList();
    explicit CTLXSensorMapList(const CTLXOmraListArray& lists);
    ~CTLXSensorMapList() override;
    CTLXSensorMapList(const CTLXSensorMapList&) = delete;
    CTLXSensorMapList& operator=(const CTLXSensorMapList&) = delete;

    // Copies the root project's unit-list pointers (never deleted here) and
    // relinks every plan to the list of its system number (or to none).
    void SetOmraLists(const CTLXOmraListArray& lists);
    const CTLXOmraListArray& GetOmraLists() const { return m_omraLists; }

    int GetCount() const { return static_cast<int>(m_maps.size()); }
    // Null out of range.
    CTLXSensorMap* GetMap(int index) const;
    CTLXSensorMap* FindMap(const QString& name) const { return GetMap(FindMapIndex(name)); }
    // -1 when no plan has the name.
    int FindMapIndex(const QString& name) const;
    // FALSE when either index is out of range.
    BOOL SwapMaps(int i, int j);
    // Delete the plan; FALSE when there is none.
    BOOL RemoveMapAt(int index);
    BOOL RemoveMap(const QString& name) { return RemoveMapAt(FindMapIndex(name)); }
    void RemoveAll();

    // The base when no plan has it; otherwise "%s %d" with the base (or
    // "Plan" without one) and the first free number from 1.
    QString MakeUniqueName(const QString* base = nullptr) const;
    // A new plan built from the unit list of that system number (none when
    // there is no such list: system number 0, empty unit texts), named
    // uniquely from the name (or "Plan n" without one), appended.
    CTLXSensorMap* AddMap(int systemNo, const QString* name = nullptr);
    // Takes the plans in place of the present ones (deleted), in order.
    void ReplaceMaps(std::vector<std::unique_ptr<CTLXSensorMap>> maps);
    // Hands the plans over, leaving the list without plans.
    std::vector<std::unique_ptr<CTLXSensorMap>> TakeMaps() { return std::exchange(m_maps, {}); }
    // TRUE when a plan has that system number.
    BOOL HasMapForSystem(int systemNo) const;
    // AssignSensorList on every plan in order; stops at the first plan that
    // refuses (plans before it keep their change) and gives its status.
    CoreStatus AssignSensorListToAll(const QString& subsystem, const QStringList& sensors);

    // A 32-bit plan count, then each plan as an object. Loading replaces the
    // plans only when every plan was read.
    void Serialize(CArchive& ar) override;

private:
    CTLXOmraListArray m_omraLists;
    std::vector<std::unique_ptr<CTLXSensorMap>> m_maps;
};
