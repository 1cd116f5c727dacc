#pragma once
// Integer options held for this session only, never written to the store:
// while one is held, GetOptionInt and ReadOptionInt (platform/Settings.h)
// give the held value and the store keeps its own. Writing the option
// (WriteOptionInt) ends the hold, so that a value set is stored and read as
// set.
#include "platform/ScopedHook.h"
#include "platform/Types.h"

#include <optional>

// Holds the option at the value (none: lets it go); gives the hold before.
std::optional<int> HoldOptionInt(UINT id, std::optional<int> value);
// Holds the option while the installation lives; the hold before comes back after.
[[nodiscard]] CScopedHook HoldOptionIntForSession(UINT id, int value);
