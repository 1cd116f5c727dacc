#pragma once
// What the shared helpers ask of the open project: its band set, channel
// count and subsystem aliases, its model data and its sensors. The project
// layer installs the provider at start-up (SetProjectProvider gives what was
// installed before; null removes it). Without one the helpers give the neutral answer
// documented at each.
#include <QString>
#include <QStringList>

class COctaveManager;

// The open project: its band set, channel count and subsystem aliases, its
// model data and its sensors.
class IProjectProvider {
public:
    virtual ~IProjectProvider() = default;
    // The band set of the project's model data; null without one.
    virtual const COctaveManager* GetOctaveManager() const = 0;
    virtual int GetChannelCount() const = 0;
    virtual void SetChannelCount(int count) = 0;
    // The display name of a model subsystem: its alias, else the name itself.
    virtual QString GetSubsystemAlias(const QString& name) const = 0;
    // The model subsystem of that name (without wave suffix): its type code,
    // mass and volume; false when there is no model data or no such
    // subsystem (so without model data).
    virtual bool GetModelSubsystem(const QString& name, int& typeCode, double& mass, double& volume) const
    {
        (void)name, (void)typeCode, (void)mass, (void)volume;
        return false;
    }
    // The sensitivity (mV per unit) of the sensor in the project's sensor
    // database; false when there is none (so without sensors).
    virtual bool GetSensorSensitivity(const QString& sensorId, double& sensitivity) const
    {
        (void)sensorId, (void)sensitivity;
        return false;
    }
    // Fills sensorIds with the sensor IDs of the subsystem's local points, in
    // local-point order; gives what the sensor assignment gives (the number
    // of local points, -1 when the subsystem is not assigned, so without an
    // assignment).
    virtual int GetSensorAssignment(const QString& subsystem, QStringList& sensorIds) const
    {
        (void)subsystem, (void)sensorIds;
        return -1;
    }
};

IProjectProvider* SetProjectProvider(IProjectProvider* provider);
IProjectProvider* GetProjectProvider();
