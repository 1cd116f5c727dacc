/*
 * Keeps the installed environment, band-set hook and view closer in file-wide variables and
 * answers calls through them, with neutral results while one is not set.
 */
#include "core/analysis/ResultHooks.h"

#include "core/elements/MElement.h"

#include <utility>

namespace {
// Only the pointer is kept, so the environment has to outlive its use here or be removed with null
// first.
IResultEnvironment* g_environment = nullptr;
AnalysisBandSetHook g_bandSetHook;
PowerContributionViewCloser g_viewCloser;
} // namespace

IResultEnvironment* ResultEnvironment()
{
    return g_environment;
}

IResultEnvironment* SetResultEnvironment(IResultEnvironment* environment)
{
    return std::exchange(g_environment, environment);
}

ResultDisplayOptions GetResultDisplayOptions(const QString& subsystemName)
{
    ResultDisplayOptions o;
    if (const IResultEnvironment* env = ResultEnvironment()) {
        o.showInDB = env->GetShowDataInDB() ? TRUE : FALSE;
        o.aWeighting = env->GetWeightingFilter() == 1 ? TRUE : FALSE;
        o.structure = env->IsStructure(subsystemName) ? TRUE : FALSE;
    }
    return o;
}

void SetAnalysisBandSetHook(AnalysisBandSetHook hook)
{
    g_bandSetHook = std::move(hook);
}

// A null answer from the hook sends the search one owner higher, so an inner element without a
// band set does not hide an outer one.
const COctaveManager* FindAnalysisBandSet(const CMElement* element)
{
    if (element && g_bandSetHook) {
        for (const CMElement* e = element->GetOwner(); e; e = e->GetOwner()) {
            if (const COctaveManager* bands = g_bandSetHook(e))
                return bands;
        }
    }
    return nullptr;
}

void SetPowerContributionViewCloser(PowerContributionViewCloser closer)
{
    g_viewCloser = std::move(closer);
}

BOOL ClosePowerContributionView(CMElement* element)
{
    return g_viewCloser ? g_viewCloser(element) : FALSE;
}
