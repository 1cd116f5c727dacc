#pragma once
// What model data ask of the project that owns them: the model type of a
// subsystem (with its wave suffix), whether the analytical model connects
// two subsystems, and whether the root project measures a subsystem.
#include "platform/Types.h"

#include <QString>

class CMElement;

// Implemented by a project that answers for its model subsystems. A model
// project without it is asked through its own operations.
class IModelSubsystemInfo {
public:
    virtual ~IModelSubsystemInfo() = default;
    // The model type code (0 to 4 structural, 5 and above acoustic), -1 when
    // the model has no such subsystem. With append set, a found name gets its
    // wave suffix ("-F" below 5, "-" otherwise).
    virtual int GetSubsystemType(QString& name, BOOL append) const = 0;
    // The analytical model's connection value of the pair (0 without one).
    virtual BYTE IsConnected(const QString& a, const QString& b) = 0;
};

namespace ModelOwner {
// The type code of a subsystem through the owner (see IModelSubsystemInfo);
// -1 without an owner that knows the model.
int GetSubsystemType(const CMElement* owner, QString& name, BOOL append);
// The analytical model's connection of the pair through the owner: the
// owner's answer, else that of the owner's first analytical model (kind 1);
// 0 without one.
BYTE IsConnected(CMElement* owner, const QString& a, const QString& b);
// TRUE when the root project above the element (reached through its owners)
// has the subsystem among its measured subsystems; FALSE without a root.
BOOL IsMeasured(const CMElement* element, const QString& name);
} // namespace ModelOwner
