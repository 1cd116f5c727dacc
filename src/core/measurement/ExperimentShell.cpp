/*
 * Keeps one process-wide shell pointer, null until installed, in a plain variable without locking
 * or ownership.
 */
#include "core/measurement/ExperimentShell.h"

#include <utility>

namespace {
IExperimentShell* g_experimentShell = nullptr;
} // namespace

IExperimentShell* ExperimentShell() { return g_experimentShell; }
IExperimentShell* SetExperimentShell(IExperimentShell* shell) { return std::exchange(g_experimentShell, shell); }
