#pragma once
// The archive form of the project identifier: one string "PID:<guid>".
#include "platform/ModuleInfo.h"

class CArchive;

// Storing writes "PID:" and the GUID's text; loading reads one string,
// drops the leading 'P', 'I', 'D' and ':' characters and parses the rest
// (the nil GUID when it does not parse).
void SerializePID(CArchive& ar, CPID& pid);
