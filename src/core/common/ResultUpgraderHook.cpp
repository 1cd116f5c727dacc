/*
 * Holds the installed upgrader as a bare pointer that is never deleted here; installing hands back
 * the one it replaces.
 */
#include "core/common/ResultUpgraderHook.h"
#include "core/common/ResultUpgraderHook.h"

#include <utility>

namespace {
IResultUpgrader* g_upgrader = nullptr;
} // namespace

IResultUpgrader* SetResultUpgrader(IResultUpgrader* upgrader) { return std::exchange(g_upgrader, upgrader); }
IResultUpgrader* GetResultUpgrader() { return g_upgrader; }
