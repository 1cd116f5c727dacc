#include "core/results/ResultHooks.h"

#include "core/elements/MElement.h"
#include "core/results/ResultEnvironment.h"

#include <utility>

namespace {
AnalysisBandSetHook& BandSetHook()
{
    static AnalysisBandSetHook hook;
    return hook;
}
} // namespace

AnalysisBandSetHook SetAnalysisBandSetHook(AnalysisBandSetHook hook) { return std::exchange(BandSetHook(), std::move(hook)); }
const AnalysisBandSetHook& GetAnalysisBandSetHook() { return BandSetHook(); }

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

const COctaveManager* FindAnalysisBandSet(const CMElement* element)
{
    const AnalysisBandSetHook& hook = GetAnalysisBandSetHook();
    if (element && hook) {
        for (const CMElement* e = element->GetOwner(); e; e = e->GetOwner()) {
            if (const COctaveManager* bands = hook(e))
                return bands;
        }
    }
    return nullptr;
}
