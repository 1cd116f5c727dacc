#pragma once
// The rules behind the sensor-assignment dialogs and the add-subsystem
// dialog: which subsystems one side of the vehicle shows, which sensors the
// selection offers, how a chosen sensor list reaches the plans and the
// assignment, and how many channels and units a set of subsystems needs.
#include "platform/CoreStatus.h"

#include <QString>
#include <QStringList>
#include <vector>

class CMElement;
class CSensorAssignment;
class CTLXSensorMapList;

namespace SensorChoice {

// The local points a subsystem keeps (and the assignment grid shows).
constexpr int kMaxLocalPoints = 60;

// The subsystems shown for a side (0 left, 1 right), in the given order:
// those whose name marks that side and those that mark no side.
QStringList SubsystemsOfSide(const QStringList& subsystems, int side);

// The sensor IDs offered in the selection: the names of the folder's
// children in order; with hideUsed only those that no subsystem of the
// assignment lists.
QStringList OfferedSensors(const CMElement* folder, const CSensorAssignment& assignment, bool hideUsed);

// Gives the subsystem the sensor list: the first kMaxLocalPoints of it go
// to every plan of the list (when there is one) and then replace the
// subsystem's local points. When a plan has no room, the status names it;
// plans before it keep the new list, the assignment is left as it was.
CoreStatus ApplySensorList(CSensorAssignment& assignment, CTLXSensorMapList* plans, const QString& subsystem,
                           const QStringList& sensors);

// The channels and units that subsystems of those local-point counts
// need. With whole units every subsystem takes an even number of channels
// (it never shares a unit) and the units are the channels / 2, rounded up;
// without, the channels are the sum and no units are counted.
struct PlanNeeds {
    int channels = 0;
    int units = 0;
};
PlanNeeds NeededChannels(const std::vector<int>& localPointCounts, bool wholeUnits);

} // namespace SensorChoice
