/*
 * Holds a single process-wide handler pointer, null until one is installed; swapping returns the
 * earlier one for restoring.
 */
#include "core/project/NewProjectHandler.h"

#include <utility>

namespace {
INewProjectHandler* g_newProjectHandler = nullptr;
} // namespace

INewProjectHandler* NewProjectHandler() { return g_newProjectHandler; }
INewProjectHandler* SetNewProjectHandler(INewProjectHandler* handler)
{
    return std::exchange(g_newProjectHandler, handler);
}
