#include "gui/ui/ModelViews.h"

#include "core/results/ModelSubsystemHighlighter.h"

namespace {
IModelSubsystemHighlighter* g_views[2] = {nullptr, nullptr};
} // namespace

void SetModelViewHighlighters(IModelSubsystemHighlighter* first, IModelSubsystemHighlighter* second)
{
    g_views[0] = first;
    g_views[1] = second;
}

void HighlightInModelViews(const QStringList& names)
{
    for (IModelSubsystemHighlighter* view : g_views) {
        if (!view)
            continue;
        view->ClearSelection();
        for (const QString& name : names)
            view->Highlight(name);
    }
}
