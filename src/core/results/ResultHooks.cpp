/*
 * Answers the tables' questions at call time, from the installed environment and from the
 * element's owner chain, and stores nothing between calls.
 */
#include "core/results/ResultHooks.h"

#include "core/elements/MElement.h"
#include "core/elements/ResultBandSetOwner.h"
#include "core/results/ResultEnvironment.h"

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
    if (!element)
        return nullptr;
    // An owner without the interface, or one whose band set is null, is passed over and the walk
    // goes on to the next owner up.
    for (const CMElement* e = element->GetOwner(); e; e = e->GetOwner()) {
        const auto* owner = dynamic_cast<const IResultBandSetOwner*>(e);
        if (const COctaveManager* bands = owner ? owner->GetResultBandSet() : nullptr)
            return bands;
    }
    return nullptr;
}
