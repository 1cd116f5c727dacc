/*
 * Holds one global pointer per service, through which the helpers reach implementations installed
 * at run time. Each pointer starts null, and the setters swap in the new one and hand back the
 * old, so a caller can restore it later. Nothing here deletes a provider: an installed object must
 * outlive its use or be replaced first.
 */
#include "core/common/CommonProviders.h"

#include <utility>

namespace {
IAWeightingProvider* g_aWeighting = nullptr;
IProjectProvider* g_project = nullptr;
IModelProvider* g_model = nullptr;
ISensorProvider* g_sensor = nullptr;
IResultUpgrader* g_upgrader = nullptr;
} // namespace

IAWeightingProvider* SetAWeightingProvider(IAWeightingProvider* provider) { return std::exchange(g_aWeighting, provider); }
IAWeightingProvider* GetAWeightingProvider() { return g_aWeighting; }
IProjectProvider* SetProjectProvider(IProjectProvider* provider) { return std::exchange(g_project, provider); }
IProjectProvider* GetProjectProvider() { return g_project; }
IModelProvider* SetModelProvider(IModelProvider* provider) { return std::exchange(g_model, provider); }
IModelProvider* GetModelProvider() { return g_model; }
ISensorProvider* SetSensorProvider(ISensorProvider* provider) { return std::exchange(g_sensor, provider); }
ISensorProvider* GetSensorProvider() { return g_sensor; }
IResultUpgrader* SetResultUpgrader(IResultUpgrader* upgrader) { return std::exchange(g_upgrader, upgrader); }
IResultUpgrader* GetResultUpgrader() { return g_upgrader; }

double ApplyAWeighting(double f, double level)
{
    // Without a provider the level passes through unweighted.
    return g_aWeighting ? g_aWeighting->ApplyAWeighting(f, level) : level;
}
