/*
 * Keeps one global, non-owning window pointer; its setter returns the former one for restoring,
 * and tabs need both window and project.
 */
#include "core/project/ProjectWindow.h"

namespace {
IProjectWindow* g_window = nullptr;
}

IProjectWindow* ProjectWindow() { return g_window; }

IProjectWindow* SetProjectWindow(IProjectWindow* window)
{
    IProjectWindow* before = g_window;
    g_window = window;
    return before;
}

void AddProjectTab(CBaseProject* project)
{
    if (g_window && project)
        g_window->AddProjectTab(project);
}
