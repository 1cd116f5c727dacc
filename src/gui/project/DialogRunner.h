#pragma once
// The dialog runner lives with the shared dialogs of the user interface.
#include "gui/ui/DialogRunner.h"
