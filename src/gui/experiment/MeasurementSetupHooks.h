#pragma once
// Connects the experiment property list to the windows it opens: the
// subsystem-sensor table behind its "Table" button and the measurement
// pictures behind its "Pictures" button. The application installs them at
// start-up.
void InstallMeasurementSetupHooks();
