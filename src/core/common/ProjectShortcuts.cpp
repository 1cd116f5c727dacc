/*
 * Answers questions about the open project by fetching the installed provider afresh on each call,
 * so a changed provider takes effect at once. Without one the getters fall back to 0 or -1 and the
 * setter does nothing. The channel arithmetic assumes units of eight channels, made of four pairs.
 */
#include "core/common/ProjectShortcuts.h"

#include "core/bands/GfxUtil.h"
#include "core/common/OpenProjectProviders.h"
#include "core/common/ResultUpgraderHook.h"

int GetProjectChannelCount()
{
    const IProjectProvider* project = GetProjectProvider();
    return project ? project->GetChannelCount() : 0;
}

void SetProjectChannelCount(int count)
{
    if (IProjectProvider* project = GetProjectProvider())
        project->SetChannelCount(count);
}

int GetOmraUnitCount()
{
    const int channels = GetProjectChannelCount();
    // Rounded up without channels + 7, which the largest count overflows.
    return channels <= 0 ? 0 : channels / 8 + (channels % 8 != 0 ? 1 : 0);
}

// Channel 13 gives unit 1, pair 2 and member 1. x must not be negative, since C++ division
// truncates toward zero.
int SplitChannelIndex(int x, int& unit, int& pair, int& member)
{
    unit = x / 8;
    pair = (x % 8) / 2;
    member = x % 2;
    return member;
}

// Gives the pair's first channel: unit 1, pair 2, base 0 give 12, and adding member 1 gives 13.
int MakeChannelIndex(int unit, int pair, int base)
{
    return base + unit * 8 + pair * 2;
}

double GetSubsystemMassOrVolume(const QString& name)
{
    const IProjectProvider* model = GetProjectProvider();
    if (!model)
        return 0.0;
    // RemoveWaveSign edits its argument, so it gets a copy.
    QString bare = name;
    CGfxUtil::RemoveWaveSign(bare);
    int type = -1;
    double mass = 0.0, volume = 0.0;
    if (!model->GetModelSubsystem(bare, type, mass, volume))
        return 0.0;
    return type > 4 ? volume : mass;
}

double GetSensorSensitivity(const QString& sensorId)
{
    const IProjectProvider* sensors = GetProjectProvider();
    double sensitivity = 0.0;
    if (!sensors || !sensors->GetSensorSensitivity(sensorId, sensitivity))
        return 0.0;
    return sensitivity;
}

int GetSensorAssignment(const QString& subsystemName, QStringList& sensorIds)
{
    // Cleared first, so without a project the caller sees no IDs from an earlier call.
    sensorIds.clear();
    const IProjectProvider* sensors = GetProjectProvider();
    return sensors ? sensors->GetSensorAssignment(subsystemName, sensorIds) : -1;
}

int GetSensorAssignment(const QString& subsystemName, const QString& sensorId)
{
    QStringList ids;
    if (GetSensorAssignment(subsystemName, ids) < 0)
        return -1;
    // indexOf gives the first match when an ID occurs twice, and -1 when it is absent.
    return static_cast<int>(ids.indexOf(sensorId));
}

int LookupIdByName(const NameIdMap& map, const QString& name, int id)
{
    const auto it = map.find({name, id});
    return it == map.end() ? -1 : it->second;
}

void UpgradeToOTMultiVecFunctions(CMElement* element)
{
    if (!element)
        return;
    if (IResultUpgrader* upgrader = GetResultUpgrader())
        upgrader->UpgradeToOTMultiVecFunctions(element);
}
