#pragma once
// Services that the shared helpers take from libraries built above them.
// Each library that owns such a service installs its provider at start-up
// (Set...Provider returns the provider that was installed before; null
// removes it). Without a provider the helpers give the neutral answer
// documented at each helper.
#include <QString>
#include <QStringList>

class CMElement;
class COctaveManager;

// A-weighting of the spectral core.
class IAWeightingProvider {
public:
    virtual ~IAWeightingProvider() = default;
    // The level with the A-weighting correction at frequency f added.
    virtual double ApplyAWeighting(double f, double level) const = 0;
};

// The open project: its band set, channel count and subsystem aliases.
class IProjectProvider {
public:
    virtual ~IProjectProvider() = default;
    // The band set of the project's model data; null without one.
    virtual const COctaveManager* GetOctaveManager() const = 0;
    virtual int GetChannelCount() const = 0;
    virtual void SetChannelCount(int count) = 0;
    // The display name of a model subsystem: its alias, else the name itself.
    virtual QString GetSubsystemAlias(const QString& name) const = 0;
};

// The model data of the open project.
class IModelProvider {
public:
    virtual ~IModelProvider() = default;
    // The model subsystem of that name (without wave suffix): its type code,
    // mass and volume; false when there is no model data or no such subsystem.
    virtual bool GetModelSubsystem(const QString& name, int& typeCode, double& mass, double& volume) const = 0;
};

// The open project's sensor database and sensor assignment.
class ISensorProvider {
public:
    virtual ~ISensorProvider() = default;
    // The sensitivity (mV per unit) of the sensor; false when there is none.
    virtual bool GetSensorSensitivity(const QString& sensorId, double& sensitivity) const = 0;
    // Fills sensorIds with the sensor IDs of the subsystem's local points, in
    // local-point order; gives what the sensor assignment gives (the number
    // of local points, -1 when the subsystem is not assigned).
    virtual int GetSensorAssignment(const QString& subsystem, QStringList& sensorIds) const = 0;
};

// Conversion of old result functions (the analysis library).
class IResultUpgrader {
public:
    virtual ~IResultUpgrader() = default;
    // Replaces the old multi-vector result functions under the element by
    // order-tracking ones.
    virtual void UpgradeToOTMultiVecFunctions(CMElement* element) = 0;
};

IAWeightingProvider* SetAWeightingProvider(IAWeightingProvider* provider);
IAWeightingProvider* GetAWeightingProvider();
IProjectProvider* SetProjectProvider(IProjectProvider* provider);
IProjectProvider* GetProjectProvider();
IModelProvider* SetModelProvider(IModelProvider* provider);
IModelProvider* GetModelProvider();
ISensorProvider* SetSensorProvider(ISensorProvider* provider);
ISensorProvider* GetSensorProvider();
IResultUpgrader* SetResultUpgrader(IResultUpgrader* upgrader);
IResultUpgrader* GetResultUpgrader();

// ApplyAWeighting of the installed provider; the level unchanged without one.
double ApplyAWeighting(double f, double level);
