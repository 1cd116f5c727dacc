/*
 * Clears the selection in each open view before highlighting the given names, so an empty list
 * simply deselects everything.
 */
#include "gui/ui/ModelViews.h"

#include "core/results/ModelSubsystemHighlighter.h"

void HighlightInModelViews(const QStringList& names)
{
    for (int kind : {0, 1}) {
        IModelSubsystemHighlighter* view = OpenModelViews::Find(kind);
        if (!view)
            continue;
        view->ClearSelection();
        for (const QString& name : names)
            view->Highlight(name);
    }
}
