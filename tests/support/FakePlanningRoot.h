/*
 * Holds the planning records as members and hands out raw pointers to them through the
 * IPlanningRoot getters, so the root has to outlive whatever uses them. The constructor fills the
 * assignment and one unit list; SetPoints and Points then write and read a subsystem's local
 * points by name.
 */
#pragma once
// The planning records of a project without the rest of it: a channel
// count (16), unit lists (one empty list, system 0), an assignment of the
// given subsystems, the plans, a channel database and a sensor database.
#include "core/acquisition/OmraChDB.h"
#include "core/channels/SensorProject.h"
#include "core/elements/ZuStringList.h"
#include "core/planning/PlanningRoot.h"
#include "core/planning/SensorAssignment.h"
#include "core/planning/TLXSensorMapList.h"

#include <QStringList>

namespace testing_support {

class FakePlanningRoot : public IPlanningRoot {
public:
    explicit FakePlanningRoot(const QStringList& subsystems = {"Floor", "Roof", "Dash"})
    {
        CZuSubsystemTable table;
        for (const QString& n : subsystems)
            table.Add(n);
        assignment.AddSubsystems(&table);
        lists.push_back(std::make_unique<CTLXOmraList>(0));
        maps.SetOmraLists(PointersOf(lists));
    }
    int GetChannelCount() const override { return channels; }
    void SetChannelCount(int n) override { channels = n; }
    CTLXOmraListArray GetOmraLists() const override { return PointersOf(lists); }
    void SetOmraLists(CTLXOmraListOwner l) override
    {
        lists = std::move(l);
        // The map list still has the pointers to the old lists, which the move has just destroyed,
        // so it needs the new ones at once.
        maps.SetOmraLists(PointersOf(lists));
    }
    CSensorAssignment* GetSensorAssignment() const override { return &assignment; }
    CTLXSensorMapList* GetSensorMapList() const override { return &maps; }
    COmraChDB* GetOmraChDB() const override { return &db; }
    CSensorProject* GetSensorProject() const override { return &sensors; }

    void SetPoints(const QString& name, const QStringList& ids)
    {
        // The name has to be a subsystem given to the constructor, as the index is used unchecked.
        // The count is set before the ids are filled in: two ids give count 2 and points 0 and 1.
        const int i = assignment.FindSubsystem(name);
        assignment.SetLocalPointCount(i, static_cast<int>(ids.size()));
        for (int k = 0; k < ids.size(); ++k)
            assignment.SetLocalPoint(i, k, ids[k]);
    }
    QStringList Points(const QString& name) const
    {
        const int i = assignment.FindSubsystem(name);
        QStringList ids;
        for (int k = 0; k < assignment.GetLocalPointCount(i); ++k)
            ids << assignment.GetLocalPoint(i, k);
        return ids;
    }

    int channels = 16;
    CTLXOmraListOwner lists;
    // Mutable because the const getters give out non-const pointers.
    mutable CSensorAssignment assignment;
    mutable CTLXSensorMapList maps;
    mutable COmraChDB db;
    mutable CSensorProject sensors;
};

} // namespace testing_support
