/*
 * Filters the subsystem names and sensor IDs put up for choice, carries a chosen list to the plans
 * and the assignment, and adds up channels and units. The functions keep no state of their own:
 * the assignment and the plans hold it. OfferedSensors asks the assignment which IDs are in use,
 * so what it offers can change once ApplySensorList has stored a list.
 */
#include "core/planning/SensorChoice.h"

#include "core/bands/GfxUtil.h"
#include "core/elements/MElement.h"
#include "core/planning/SensorAssignment.h"
#include "core/planning/TLXSensorMapList.h"

#include <algorithm>

namespace SensorChoice {

QStringList SubsystemsOfSide(const QStringList& subsystems, int side)
{
    QStringList shown;
    for (const QString& name : subsystems) {
        const int code = CGfxUtil::GetLeftRight(name);
        if (code < 0 || code == side)
            shown << name;
    }
    return shown;
}

QStringList OfferedSensors(const CMElement* folder, const CSensorAssignment& assignment, bool hideUsed)
{
    QStringList offered;
    for (int i = 0; folder && i < folder->GetChildCount(); ++i) {
        const CMElement* child = folder->GetChild(i);
        if (child && (!hideUsed || !assignment.IsLocalPointUsed(child->GetName())))
            offered << child->GetName();
    }
    return offered;
}

CoreStatus ApplySensorList(CSensorAssignment& assignment, CTLXSensorMapList* plans, const QString& subsystem,
                           const QStringList& sensors)
{
    // The plans get exactly the local points the assignment keeps, so that
    // a plan never wires a sensor the assignment does not know.
    const QStringList kept = sensors.mid(0, kMaxLocalPoints);
    // The plans go first because they can refuse; returning here leaves the assignment untouched.
    if (plans) {
        const CoreStatus status = plans->AssignSensorListToAll(subsystem, kept);
        if (!status.ok())
            return status;
    }
    const int index = assignment.FindSubsystem(subsystem);
    // The count is set before the loop, since SetLocalPoint ignores a k at or beyond it.
    assignment.SetLocalPointCount(index, static_cast<int>(kept.size()));
    for (int k = 0; k < kept.size(); ++k)
        assignment.SetLocalPoint(index, k, kept[k]);
    return {};
}

PlanNeeds NeededChannels(const std::vector<int>& localPointCounts, bool wholeUnits)
{
    PlanNeeds needs;
    for (const int n : localPointCounts) {
        const int count = std::max(0, n);
        // Odd counts round up: 3, 4 and -1 give 4 + 4 + 0 = 8 channels and so 4 units; without
        // whole units they give 7 and 0.
        needs.channels += wholeUnits ? count + count % 2 : count;
    }
    if (wholeUnits)
        needs.units = (needs.channels + 1) / 2;
    return needs;
}

} // namespace SensorChoice
