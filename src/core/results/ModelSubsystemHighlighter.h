#pragma once
// The 3-D model that a power-contribution table colours.
#include "platform/Types.h"

#include <QString>

class IModelSubsystemHighlighter {
public:
    virtual ~IModelSubsystemHighlighter() = default;
    // Marks the model subsystem of that name (without wave suffix) for
    // highlighting; FALSE when the model has no such subsystem.
    virtual BOOL Highlight(const QString& subsystemName) = 0;
    // Gives the model subsystem the colour (components 0 to 1) and marks it
    // for highlighting; FALSE when the model has no such subsystem.
    virtual BOOL HighlightWithColor(const QString& subsystemName, float red, float green, float blue) = 0;
    // Ends the highlighting of every subsystem (models that keep none do nothing).
    virtual void ClearSelection() {}
};
