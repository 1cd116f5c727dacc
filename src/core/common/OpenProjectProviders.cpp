#include "core/common/OpenProjectProviders.h"

#include <utility>

namespace {
IProjectProvider* g_project = nullptr;
IModelProvider* g_model = nullptr;
ISensorProvider* g_sensor = nullptr;
} // namespace

IProjectProvider* SetProjectProvider(IProjectProvider* provider) { return std::exchange(g_project, provider); }
IProjectProvider* GetProjectProvider() { return g_project; }
IModelProvider* SetModelProvider(IModelProvider* provider) { return std::exchange(g_model, provider); }
IModelProvider* GetModelProvider() { return g_model; }
ISensorProvider* SetSensorProvider(ISensorProvider* provider) { return std::exchange(g_sensor, provider); }
ISensorProvider* GetSensorProvider() { return g_sensor; }
