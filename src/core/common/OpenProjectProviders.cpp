/*
 * Keeps one provider pointer for the whole program, never deleting it; setting hands back the
 * previous one.
 */
#include "core/common/OpenProjectProviders.h"

#include <utility>

namespace {
IProjectProvider* g_project = nullptr;
} // namespace

IProjectProvider* SetProjectProvider(IProjectProvider* provider) { return std::exchange(g_project, provider); }
IProjectProvider* GetProjectProvider() { return g_project; }
