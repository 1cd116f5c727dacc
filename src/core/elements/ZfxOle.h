#pragma once
// Automation support of the element library: the application lock count
// that automation objects hold for their life, dispatch exceptions, and
// argument conversions.
#include "platform/Types.h"

#include <QVariant>

// Adds one lock on the application (an automation object is alive).
void ZfxOleLockApp();
// Removes one lock; never goes below zero.
void ZfxOleUnlockApp();
// The number of locks held.
int ZfxOleGetLockCount();

// Throws a COleDispatchException with that code, the resource text of
// stringId as its description, the help id and the 1-based argument
// position (0 when it concerns no argument).
[[noreturn]] void ZfxThrowOleDispatchException(int code, UINT stringId, UINT helpId = 0, int argPosition = 0);

// Conversions of automation arguments; each returns 0 on success and
// non-zero when the value cannot be converted (out is then left alone).
// Numbers convert with rounding half to even as the automation runtime
// does; texts are read as numbers (locale-independent, surrounding blanks
// allowed); true is -1 and false 0; an empty or missing value fails.
int VariantToLong(const QVariant& value, LONG& out);
int VariantToInt(const QVariant& value, int& out);
int VariantToDouble(const QVariant& value, double& out);
int VariantToString(const QVariant& value, QString& out);
