#include "gui/planning/PlanningLinks.h"

namespace {
PlanAddSubsystemRunner& Runner()
{
    static PlanAddSubsystemRunner runner;
    return runner;
}
} // namespace

PlanAddSubsystemRunner SetPlanAddSubsystemRunner(PlanAddSubsystemRunner runner)
{
    return std::exchange(Runner(), std::move(runner));
}

bool HasPlanAddSubsystemRunner()
{
    return static_cast<bool>(Runner());
}

bool RunPlanAddSubsystem(CExpPlan& plan, QWidget* parent)
{
    // A copy: the dialog may install another runner while it runs.
    const PlanAddSubsystemRunner runner = Runner();
    return runner ? runner(plan, parent) : false;
}
