#pragma once
// Applying an experiment plan: its wired channels become the project's
// channel database and the sensor bundles of the units.
class CTLXSensorMap;
class IPlanningRoot;

// The bundle name of a unit: string 7067 with the unit's serial number.
constexpr unsigned kUnitBundleNameId = 7067;

// Empties the channel database, then adds an entry for every row below
// the channel count that has a sensor and a subsystem; every unit's bundle
// is emptied (or made) and takes the sensors at the places of their
// channels. The caller marks the project modified.
void ApplyPlan(IPlanningRoot& root, const CTLXSensorMap& plan);
