#pragma once
// The application's side of the sensor window: its template and the
// opening of the one sensor window in the workspace.
class CSensorProject;
class CVARNOApp;

class QMdiSubWindow;
class QObject;

// Registers the "SensorView" template (resource 113) at its place in the
// order of the templates.
void RegisterSensorViewTemplate(CVARNOApp& app);

// Opens the sensor window on the sensor database, or brings the open one
// forward (restored); gives its document window, null when none opens
// (no database, no main window). The window is titled with the template's
// window title and bound to the open project document.
QMdiSubWindow* OpenSensorView(CVARNOApp& app, CSensorProject* project, QObject* window = nullptr);
