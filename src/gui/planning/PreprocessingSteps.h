#pragma once
// The windows of the pre-processing workflow that other libraries make
// (the sensor window, the sensor assignment, the plan dialogs, the short
// names of subsystems). The application registers an opener for each;
// while a window has none, the button that opens it is disabled.
#include <functional>

class CExtUFDaqProject;
class QWidget;

namespace PreprocessingStep {
enum : int {
    SensorWorkbookImport = 1,     // the sensor window, then its command 1132
    SensorTextImport = 2,         // the sensor window, then its command 1158
    SensorWindow = 3,             // the sensor window only
    SensorAssignmentFromFile = 4, // local points read from a file ("LocalPoints.txt"), then the assignment
    SensorAssignment = 5,         // the assignment at once
    MaxChannels = 6,              // the maximum channel count of the project (modal)
    NewPlan = 7,                  // the plan editor of the project, starting a new plan
    PlanList = 8,                 // the plan list of the project
    SubsystemShortNames = 9,      // the short names of the subsystems (modal)
};
} // namespace PreprocessingStep

// Opens the window for the external DAQ project (may be null) over the parent.
using PreprocessingStepOpener = std::function<void(CExtUFDaqProject*, QWidget*)>;

// Registers (an empty function removes) the opener of a window.
PreprocessingStepOpener SetPreprocessingStepOpener(int step, PreprocessingStepOpener opener);
bool HasPreprocessingStepOpener(int step);
// Runs the opener; false when the window has none.
bool OpenPreprocessingStep(int step, CExtUFDaqProject* project, QWidget* parent);
