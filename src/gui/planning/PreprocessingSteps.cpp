/*
 * Keeps one registry of openers by step number, shared by the functions here; a step has an entry
 * only while its opener is callable.
 */
#include "gui/planning/PreprocessingSteps.h"

#include <map>

namespace {
std::map<int, PreprocessingStepOpener>& Openers()
{
    // Built on first use, so registering works even during static initialization.
    static std::map<int, PreprocessingStepOpener> openers;
    return openers;
}
} // namespace

PreprocessingStepOpener SetPreprocessingStepOpener(int step, PreprocessingStepOpener opener)
{
    PreprocessingStepOpener previous;
    if (auto it = Openers().find(step); it != Openers().end())
        previous = std::move(it->second);
    // An empty opener is erased, not stored, because the lookups test only for an entry.
    if (opener)
        Openers()[step] = std::move(opener);
    else
        Openers().erase(step);
    return previous;
}

bool HasPreprocessingStepOpener(int step)
{
    return Openers().count(step) != 0;
}

bool OpenPreprocessingStep(int step, CExtUFDaqProject* project, QWidget* parent)
{
    const auto it = Openers().find(step);
    if (it == Openers().end())
        return false;
    // A copy: the opener may register others while it runs.
    const PreprocessingStepOpener opener = it->second;
    opener(project, parent);
    return true;
}
