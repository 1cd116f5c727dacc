#pragma once
// What the open project answers for the result tables: its display options
// and how it classes subsystems. The project layer installs it; without one
// the tables use neutral answers (no dB display, no A-weighting, no
// structure, no acoustic space).
#include "platform/Types.h"

#include <QString>

class IResultEnvironment {
public:
    virtual ~IResultEnvironment() = default;
    // The "HSS_ShowDataInDB" option of the open project (non-zero = dB).
    virtual BOOL GetShowDataInDB() const = 0;
    // The "WeightingFilter" option of the open project (1 = A-weighting).
    virtual int GetWeightingFilter() const = 0;
    // Whether the root project classes the subsystem as a structure.
    virtual BOOL IsStructure(const QString& subsystemName) const = 0;
    // Whether the root project classes the subsystem as an acoustic space.
    virtual BOOL IsAcoustic(const QString& subsystemName) const = 0;
};

// The environment in use; null when none is installed.
IResultEnvironment* ResultEnvironment();
// Installs an environment (not owned; null removes it); gives the previous one.
IResultEnvironment* SetResultEnvironment(IResultEnvironment* environment);

// Whether the open project classes the subsystem as a structure (false
// without an environment).
inline bool IsStructureName(const QString& subsystemName)
{
    const IResultEnvironment* env = ResultEnvironment();
    return env && env->IsStructure(subsystemName);
}
