/*
 * Keeps a project root in memory whose subsystem table and sensor project are filled once, in the
 * constructor, from the caller's lists. The getters then hand out pointers to these members, so
 * the pointers last no longer than the root. Queries about projects, documents and options answer
 * as if there were none.
 */
#pragma once
// A root project for the channel database import: a model subsystem table
// and a sensor database, nothing else.
#include "core/channels/SensorProject.h"
#include "core/elements/ZuStringList.h"
#include "core/projectbase/BaseProject.h"

#include <QStringList>

namespace chdb_test {

class SensorRoot : public IProjectRoot {
public:
    // Subsystems and sensors (ID, unit code) of the fixture.
    SensorRoot(const QStringList& subsystems, const std::vector<std::pair<QString, int>>& sensors)
    {
        for (const QString& s : subsystems)
            m_subsystems.Add(s);
        for (const auto& [id, code] : sensors) {
            SENSORINFO info = SENSORINFO::NewSensor();
            info.strID = id;
            info.channel.nUnitCode = code;
            // Sensitivity and limit are the same for all sensors, so fixture sensors differ in
            // their ID and unit code.
            info.channel.fSensitivity = 10.0f;
            info.channel.fLimit = 100.0f;
            m_sensors.AddSensor(info);
        }
    }

    int IndexOfProject(const CBaseProject*) const override { return -1; }
    CBaseProject* GetProjectAt(int) const override { return nullptr; }
    CBaseProject* FindProjectByID(int) const override { return nullptr; }
    IProjectDocument* GetProjectDocument() const override { return nullptr; }
    BOOL IsStructure(const QString&) const override { return FALSE; }
    BOOL IsAcoustic(const QString&) const override { return FALSE; }
    CHSEAOptions* GetHSEAOptions() override { return nullptr; }
    CModelData* GetModelData() const override { return nullptr; }
    COctaveManager* GetOctaveManager() const override { return nullptr; }
    const CZuSubsystemTable* GetSubsystemTable() const override { return &m_subsystems; }
    // Clearing hasModel hides the table here alone; GetSubsystemTable still returns it.
    const CZuSubsystemTable* GetModelSubsystemTable() const override { return hasModel ? &m_subsystems : nullptr; }
    QString GetTargetSubsystem() const override { return QString(); }
    BOOL HasSubsystem(const QString&) const override { return FALSE; }
    CSensorProject* GetSensorProject() const override { return &m_sensors; }
    int GetChannelCount() const override { return 16; }

    bool hasModel = true;

private:
    CZuSubsystemTable m_subsystems;
    // Mutable because the const GetSensorProject returns a pointer through which callers may
    // change the sensors.
    mutable CSensorProject m_sensors;
};

} // namespace chdb_test
