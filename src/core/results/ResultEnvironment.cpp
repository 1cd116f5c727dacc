/*
 * Keeps one unowned pointer for the whole program; a caller can put the returned previous one
 * back.
 */
#include "core/results/ResultEnvironment.h"

#include <utility>

namespace {
IResultEnvironment* g_environment = nullptr;
} // namespace

IResultEnvironment* ResultEnvironment() { return g_environment; }
IResultEnvironment* SetResultEnvironment(IResultEnvironment* environment)
{
    return std::exchange(g_environment, environment);
}
