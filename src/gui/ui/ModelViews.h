#pragma once
// The open 3-D model windows, one per model kind (0 "ModelView", 1
// "ModelView2"), as the dialogs and table windows that point at model
// subsystems see them. A window enters as it shows a model and leaves as it
// closes; with none open, highlighting does nothing.
#include "gui/ui/KeyedWindows.h"

#include <QStringList>

class IModelSubsystemHighlighter;

struct OpenModelViewsTag;
using OpenModelViews = CKeyedWindows<IModelSubsystemHighlighter, int, OpenModelViewsTag>;

// Makes the subsystems the selection of each open view, in list order.
void HighlightInModelViews(const QStringList& names);
