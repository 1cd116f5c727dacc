#pragma once
// Shortcuts to the open project (through the project provider of
// OpenProjectProviders.h) and channel-index arithmetic.
#include <QString>
#include <QStringList>

#include <map>
#include <utility>

class CMElement;

// The open project's acquisition channel count; 0 without a project.
int GetProjectChannelCount();
// Sets it (nothing without a project).
void SetProjectChannelCount(int count);
// The number of 8-channel acquisition units: the channel count / 8 rounded up.
int GetOmraUnitCount();

// Splits channel index x into unit x / 8, pair (x mod 8) / 2 and member
// x mod 2 of the pair; gives the member.
int SplitChannelIndex(int x, int& unit, int& pair, int& member);
// base + unit x 8 + pair x 2.
int MakeChannelIndex(int unit, int pair, int base);

// The volume (cavities: type code above 4) or mass of the model subsystem
// of that name (its wave suffix removed); 0 when there is no model data or
// no such subsystem.
double GetSubsystemMassOrVolume(const QString& name);

// The sensitivity (mV per unit) of the sensor in the project's sensor
// database; 0 when there is no such sensor.
double GetSensorSensitivity(const QString& sensorId);
// Fills sensorIds with the sensor IDs of the subsystem's local points in the
// project's sensor assignment and gives what the assignment gives (-1 when
// the subsystem is not assigned or there is no project).
int GetSensorAssignment(const QString& subsystemName, QStringList& sensorIds);
// The 0-based local point of the sensor in the subsystem's assignment; -1
// when the subsystem or the sensor is not there.
int GetSensorAssignment(const QString& subsystemName, const QString& sensorId);

// Ids stored under (name, id) keys.
using NameIdMap = std::map<std::pair<QString, int>, int>;
// The id stored under (name, id); -1 when absent.
int LookupIdByName(const NameIdMap& map, const QString& name, int id);

// Converts old result functions under the element (the analysis library's
// upgrader; nothing when none is installed).
void UpgradeToOTMultiVecFunctions(CMElement* element);
