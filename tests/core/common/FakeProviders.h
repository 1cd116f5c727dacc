#pragma once
// A stand-in for the open project, its model and sensors,
// installed for the life of the object.
#include "core/bands/OctaveManager.h"
#include "core/common/OpenProjectProviders.h"
#include "platform/ScopedHook.h"

#include <QMap>

class CFakeProject : public IProjectProvider {
public:
    struct ModelSubsystem {
        int type;
        double mass, volume;
    };

    const COctaveManager* GetOctaveManager() const override { return bands; }
    int GetChannelCount() const override { return channels; }
    void SetChannelCount(int count) override { channels = count; }
    QString GetSubsystemAlias(const QString& name) const override { return aliases.value(name, name); }

    bool GetModelSubsystem(const QString& name, int& type, double& mass, double& volume) const override
    {
        if (!model.contains(name))
            return false;
        const ModelSubsystem& s = model[name];
        type = s.type;
        mass = s.mass;
        volume = s.volume;
        return true;
    }

    bool GetSensorSensitivity(const QString& id, double& s) const override
    {
        if (!sensitivities.contains(id))
            return false;
        s = sensitivities[id];
        return true;
    }
    int GetSensorAssignment(const QString& subsystem, QStringList& ids) const override
    {
        if (!assignment.contains(subsystem))
            return -1;
        ids = assignment[subsystem];
        return static_cast<int>(ids.size());
    }

    const COctaveManager* bands = nullptr;
    int channels = 16;
    QMap<QString, QString> aliases;
    QMap<QString, ModelSubsystem> model;
    QMap<QString, double> sensitivities;
    QMap<QString, QStringList> assignment;

private:
    // Installed last, put back first.
    CScopedHook m_installed = InstallHook(SetProjectProvider, this);
};
