/*
 * Implements IProjectRoot from fixed data held in memory. The constructor fills a table of two
 * subsystem names and a list of three sensors, and the subsystem and sensor getters hand out
 * pointers to these members, which live as long as the root does. The channel count is the
 * constant 16; the other queries answer null, FALSE, -1 or an empty string.
 */
#pragma once
// The project root the channel database imports are fuzzed against: two
// subsystems and a sensor database of three sensors.
#include "core/channels/SensorProject.h"
#include "core/elements/ZuStringList.h"
#include "core/projectbase/BaseProject.h"

#include <QString>

#include <utility>

namespace fuzz {

class ChannelDBRoot : public IProjectRoot {
public:
    ChannelDBRoot()
    {
        m_subsystems.Add(QStringLiteral("Engine"));
        m_subsystems.Add(QStringLiteral("Cabin"));
        for (const auto& [id, code] : {std::pair{"ACC1", 7}, std::pair{"ACC2", 7}, std::pair{"MIC1", 15}}) {
            // Only the ID and the unit code are set here; the other fields keep what NewSensor
            // gave them.
            SENSORINFO info = SENSORINFO::NewSensor();
            info.strID = QString::fromLatin1(id);
            info.channel.nUnitCode = code;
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
    const CZuSubsystemTable* GetModelSubsystemTable() const override { return &m_subsystems; }
    QString GetTargetSubsystem() const override { return QString(); }
    BOOL HasSubsystem(const QString&) const override { return FALSE; }
    CSensorProject* GetSensorProject() const override { return &m_sensors; }
    int GetChannelCount() const override { return 16; }

private:
    CZuSubsystemTable m_subsystems;
    // Mutable because the const getter hands out a non-const pointer; a change made through it
    // stays for later calls.
    mutable CSensorProject m_sensors;
};

} // namespace fuzz
