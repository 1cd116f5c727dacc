#include "core/projectbase/ProjectWindow.h"

void AddProjectTab(CBaseProject* project)
{
    if (IProjectWindow* window = ProjectWindow(); window && project)
        window->AddProjectTab(project);
}
