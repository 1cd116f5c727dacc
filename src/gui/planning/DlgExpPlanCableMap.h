#pragma once
// The cable map: the wiring of every cable of the chosen slot groups (unit
// lists of the project) at once, eight cables of eight channels a group, in
// the plan map's grid. The user lays the wiring out, ticks the cables that
// will really be plugged in and gives each a slot of the system; OK then
// makes a new unit list and a new plan of it and opens that plan for
// editing. One window at a time; it stays open after OK.
#include "core/planning/TLXOmraList.h"
#include "gui/planning/DlgExpPlanMap.h"

#include <QStringList>
#include <vector>

namespace ExpPlanCableMapIds {
constexpr UINT Caption = 23150;
} // namespace ExpPlanCableMapIds

class CDlgExpPlanCableMap : public CDlgExpPlanMap {
    Q_OBJECT
public:
    enum { IDD = 4099 };

    // The open cable map, or null.
    static CDlgExpPlanCableMap* Instance();
    // A new cable map of the groups (indices in the project's unit lists,
    // in the order chosen), shown; the open one, left as it is, when there
    // is one.
    static CDlgExpPlanCableMap* ShowCableMap(CVARNOProject* root, const std::vector<int>& groups, QWidget* parent);
    // Closes the open cable map.
    static void DestroyInstance();

    const std::vector<int>& Groups() const { return m_groups; }
    const CTLXOmraList& CombinedList() const { return m_combined; }
    // The cables of the map and the grid cell of a cable's box.
    int GetCableCount() const;
    void CableCell(int cable, int& gridRow, int& gridCol) const;
    // The values of the cables' boxes in cable order ("1" ticked).
    QStringList CableCheckValues() const;

    ~CDlgExpPlanCableMap() override;

protected:
    QString FirstColumnHeader() const override;
    int FirstColumnWidth() const override { return 80; }
    void FillFirstColumnCell(int mapRow, int gridRow, int gridCol) override;
    // Ticked cables, their slots, then the new unit list and plan.
    void OnFinalCommand() override;
    void Forget() override;

private:
    CDlgExpPlanCableMap(CVARNOProject* root, const std::vector<int>& groups, QWidget* parent);

    std::vector<int> m_groups;
    CTLXOmraList m_combined{0};
    // The last left-button press on the grid came while units were being
    // moved by mouse: its release is the drop, not a click on a box.
    bool m_pressedWhileDragging = false;
};
