#pragma once
// The project window as the child projects use it (IProjectWindow of the
// core's services).
#include "core/common/CoreServices.h"

class CBaseProject;

// Creates the tab of one child project (nothing without a window).
void AddProjectTab(CBaseProject* project);
