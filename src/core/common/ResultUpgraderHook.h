#pragma once
// The conversion of old result functions, which lives with the result
// tables above the shared helpers; the result library installs it. Without
// one old result functions stay as they are.
class CMElement;

class IResultUpgrader {
public:
    virtual ~IResultUpgrader() = default;
    // Replaces the old multi-vector result functions under the element by
    // order-tracking ones.
    virtual void UpgradeToOTMultiVecFunctions(CMElement* element) = 0;
};

// Installs an upgrader (not owned; null removes it); gives the one before.
IResultUpgrader* SetResultUpgrader(IResultUpgrader* upgrader);
// The upgrader in use, or null.
IResultUpgrader* GetResultUpgrader();
