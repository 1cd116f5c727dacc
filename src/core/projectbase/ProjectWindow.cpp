/*
 * Holds the one installed project window in a pointer and passes new project tabs to it, skipping
 * a null window or project.
 */
#include "core/projectbase/ProjectWindow.h"

#include <utility>

namespace {
IProjectWindow* g_window = nullptr;
} // namespace

IProjectWindow* ProjectWindow() { return g_window; }
IProjectWindow* SetProjectWindow(IProjectWindow* window) { return std::exchange(g_window, window); }

void AddProjectTab(CBaseProject* project)
{
    if (IProjectWindow* window = ProjectWindow(); window && project)
        window->AddProjectTab(project);
}
