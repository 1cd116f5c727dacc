#pragma once
class CHookInstallations;

// Connects the experiment property list to the windows it opens: the
// subsystem-sensor table behind its "Table" button, the measurement
// pictures behind its "Pictures" button, and the check for subsystems still
// without pictures that its OK runs. The application installs them at
// start-up; with installed, the hooks before come back when those go.
void InstallMeasurementSetupHooks(CHookInstallations* installed = nullptr);
