#pragma once
// A project root of subsystems and a sensor database, nothing else: what
// the channel database's import checks its entries against. By default the
// subsystems Engine and Cabin and the sensors ACC1 and ACC2 (unit code 7)
// and MIC1 (15), each of sensitivity 10 and limit 100.
#include "core/channels/SensorProject.h"
#include "core/elements/ZuStringList.h"
#include "core/projectbase/BaseProject.h"

#include <QStringList>

#include <utility>
#include <vector>

namespace testing_support {

class FakeSensorRoot : public IProjectRoot {
public:
    // Subsystems and sensors (ID, unit code).
    explicit FakeSensorRoot(const QStringList& subsystems = {QStringLiteral("Engine"), QStringLiteral("Cabin")},
                            const std::vector<std::pair<QString, int>>& sensors = {{QStringLiteral("ACC1"), 7},
                                                                                   {QStringLiteral("ACC2"), 7},
                                                                                   {QStringLiteral("MIC1"), 15}})
    {
        for (const QString& s : subsystems)
            m_subsystems.Add(s);
        for (const auto& [id, code] : sensors) {
            SENSORINFO info = SENSORINFO::NewSensor();
            info.strID = id;
            info.channel.nUnitCode = code;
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
    const CZuSubsystemTable* GetModelSubsystemTable() const override { return hasModel ? &m_subsystems : nullptr; }
    QString GetTargetSubsystem() const override { return QString(); }
    BOOL HasSubsystem(const QString&) const override { return FALSE; }
    CSensorProject* GetSensorProject() const override { return &m_sensors; }
    int GetChannelCount() const override { return 16; }

    // Without a model the import has no subsystems to check against.
    bool hasModel = true;

private:
    CZuSubsystemTable m_subsystems;
    mutable CSensorProject m_sensors;
};

} // namespace testing_support
