#include "gui/ui/ModelViews.h"

#include "core/results/ModelSubsystemHighlighter.h"

namespace {
IModelSubsystemHighlighter* g_views[2] = {nullptr, nullptr};
} // namespace

std::pair<IModelSubsystemHighlighter*, IModelSubsystemHighlighter*> SetModelViewHighlighters(
    IModelSubsystemHighlighter* first, IModelSubsystemHighlighter* second)
{
    return {std::exchange(g_views[0], first), std::exchange(g_views[1], second)};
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
