#pragma once
// The program's features, one entry each. An entry registers what its
// feature folder brings to the running program: its view templates and
// the hooks through which the libraries below reach it. It gives back the
// hooks' installations; the application keeps them and lets them go when
// it goes, which puts back what was installed before. InitInstance
// calls the entries in the order below; the commands of the main frame
// and of the application open the features' windows through the
// functions of namespace feature, directly. Tests answer the modal
// dialogs these open through the dialog runner (gui/ui/DialogRunner.h).
#include "platform/ScopedHook.h"
#include "platform/Types.h"

class CAnalysisProject;
class CBaseProject;
class CDaqProject;
class CVARNOApp;
class CVARNOExp;
class CZuRpmMultiVecFunc;
class CZuRpmPcFunc;
class CZuSubsystemTable;
class QString;
class QWidget;

// gui/project: the project document's template, the open-project
// providers and the project window's way to the result views.
[[nodiscard]] CHookInstallations InstallProjectFeature(CVARNOApp& app);
// gui/office: pictures of other formats decoded and bitmaps drawn.
[[nodiscard]] CHookInstallations InstallOfficeFeature(CVARNOApp& app);
// gui/model: the input-power editor, the model file prompt and the
// connection to PELTRA of the model import.
[[nodiscard]] CHookInstallations InstallModelFeature(CVARNOApp& app);
// gui/measurement: the RPM range prompt of averaged experiments and the
// database check's way to MARLO.
[[nodiscard]] CHookInstallations InstallMeasurementFeature(CVARNOApp& app);
// gui/acquisition: test noise, input ranges and the readiness check of
// the acquisition system.
[[nodiscard]] CHookInstallations InstallAcquisitionFeature(CVARNOApp& app);
// gui/planning: the sensor window, the plan dialogs and the import of
// universal files with its pre-processing steps.
[[nodiscard]] CHookInstallations InstallPlanningFeature(CVARNOApp& app);
// gui/experiment: the experiment window's template and the shell through
// which experiment documents reach the application (its installation
// keeps it); its windows follow the project while installed.
[[nodiscard]] CHookInstallations InstallExperimentFeature(CVARNOApp& app);
// gui/views: the result windows' templates, the picture windows and what
// a new result window takes from the open project.
[[nodiscard]] CHookInstallations InstallViewsFeature(CVARNOApp& app);

namespace feature {
// ---- Acquisition.
// The unit registration dialog (1224) and the connection dialog (1228),
// after which the project takes the connected units' channel count.
void RegisterUnits(CVARNOApp& app, QWidget* parent);
void ShowConnectionDialog(QWidget* parent);

// ---- Planning.
// The plan list: managing plans (mode 0, 1223) or choosing one to view or
// apply (mode 1, 1226).
void ShowExpPlanList(CVARNOApp& app, int mode, QWidget* parent);
// The sensor and local-point assignment (1225).
void AssignSensors(CVARNOApp& app, QWidget* parent);
// The planning as one workbook (1229, 1230); true on success. An import
// says what it read into the project (plans, unit lists, subsystems with
// their local points, channel count).
bool ExportExpPlans(CVARNOApp& app, const QString& path);
bool ImportExpPlans(CVARNOApp& app, const QString& path, QString* imported = nullptr);
// The channel database's import or export (1130).
void ChannelDatabase(CVARNOApp& app, QWidget* parent);
// The system choice of a new DAQ project (1156): -1 cancelled or failed,
// 0 the acquisition system, 1 imported.
int ChooseDaqSystem(CVARNOApp& app);
// An analysis project from external data (1155 without a DAQ project);
// the same for a chosen table and source analysis project (0x241C).
void NewExternalAnalysis(CVARNOApp& app);
void AnalysisFromExternalData(CVARNOApp& app, CZuSubsystemTable* table, void* source);
// The pre-processing wizard of an external DAQ project (1231).
void OpenPreprocessingWizard(CBaseProject* project, QWidget* parent);

// ---- Measurement: the database check of a DAQ project (1234).
void ShowDaqDbCheck(CDaqProject* project, QWidget* parent);

// ---- Experiment.
// The experiment property window of a DAQ project (1110); the data
// management dialog (1091), the experiment data comparison (1080) and the
// local-point comparison (1081) of an experiment group.
void OpenExperimentProperties(CDaqProject* project, QWidget* frame);
void OpenDataManagement(CVARNOExp* group, QWidget* frame);
void OpenExpDataComparison(CVARNOExp* group, QWidget* frame);
void OpenLocalPointComparison(CVARNOExp* group, QWidget* frame);
// Whether the active window's experiment tree enables that command of its
// own (1092, 1098, 1087, 1090: the forwarders 1214-1217).
bool ExperimentTreeEnables(CVARNOApp& app, UINT id);

// ---- Result windows of an RPM analysis: the SPL by single input of a
// subsystem over the sources' energy table (0x2414; the window takes the
// table); the structure-borne / air-borne comparison over the sources
// (0x2415); the cavity power-contribution view (1077).
void ShowSplBySingleInput(CAnalysisProject* project, const QString& target, CZuRpmMultiVecFunc* table, QWidget* parent);
void ShowStAcSplBySingleInput(CAnalysisProject* project, const QString& target, const CZuSubsystemTable& sources,
                              QWidget* parent);
void ShowCavityPowerContribution(CZuRpmPcFunc* function, QWidget* parent);
} // namespace feature
