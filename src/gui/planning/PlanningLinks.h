#pragma once
// Links between the planning windows that live in different files: the plan
// map asks for the add-subsystem dialog through a runner the application
// installs at start-up. While none is installed, the command is disabled.
#include <functional>

class CExpPlan;
class QWidget;

// Runs the add-subsystem dialog on a plan of the open project; true on OK.
using PlanAddSubsystemRunner = std::function<bool(CExpPlan& plan, QWidget* parent)>;

// Installs (an empty function removes) the runner.
PlanAddSubsystemRunner SetPlanAddSubsystemRunner(PlanAddSubsystemRunner runner);
bool HasPlanAddSubsystemRunner();
// Runs it; false when none is installed or the dialog was cancelled.
bool RunPlanAddSubsystem(CExpPlan& plan, QWidget* parent);
