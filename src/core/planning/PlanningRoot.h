#pragma once
// What the planning records ask of the root project that owns them: the
// channel count, the unit lists, the sensor assignment, the plans, the
// channel database and the sensor database. The root project (at the top
// of the core) implements it.
#include "core/planning/TLXOmraList.h"

class COmraChDB;
class CSensorAssignment;
class CSensorProject;
class CTLXSensorMapList;

class IPlanningRoot {
public:
    virtual ~IPlanningRoot() = default;
    virtual int GetChannelCount() const = 0;
    // Sets the channel count of the root and of every DAQ project.
    virtual void SetChannelCount(int n) = 0;
    virtual CTLXOmraListArray GetOmraLists() const = 0;
    // Takes the unit lists in place of the present ones and relinks the plans.
    virtual void SetOmraLists(CTLXOmraListOwner lists) = 0;
    virtual CSensorAssignment* GetSensorAssignment() const = 0;
    virtual CTLXSensorMapList* GetSensorMapList() const = 0;
    virtual COmraChDB* GetOmraChDB() const = 0;
    virtual CSensorProject* GetSensorProject() const = 0;
};
