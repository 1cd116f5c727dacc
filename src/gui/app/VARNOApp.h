#pragma once
// The program's application object: start-up, the open project document,
// the accessors the whole program uses (root project, HSEA options, active tab,
// selected elements, child projects), the new-project steps and the
// commands of the application. Start-up steps that belong to the
// automation server, the data-checking program and the update check call
// the services below, which those libraries fill.
#include "core/project/VARNODoc.h"
#include "gui/app/ZuWinApp.h"
#include "platform/Types.h"

#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class CAnalysisProject;
class CBaseProject;
class CDaqProject;
class CHSEAOptions;
class CModelData;
class CSensorProject;
class CVARNOExp;
class CZuRpmFunc;
class CZuRpmMultiVecFunc;
class CZuRpmPcFunc;
class CZuRpmSelFunc;
class CZuSubsystemTable;
class QMdiSubWindow;
class CMElement;
class CMElementList;
class CMARLOWrapper;
class CVARNOProject;
class CWidgetUiSink;
class IExperimentShell;

// The sampling settings of a DAQ project as its dialog shows them.
struct DaqConfigForm {
    bool readOnly = false;
    int channelCount = 0;
    float maxFrequency = 0.0f;
    float samplingFrequency = 0.0f;
    float limitFrequency = 0.0f;
    int pulseChannel = 0;
    float detectionPercent = 0.0f; // the detection level times 100
    float pulseCount = 0.0f;
    float engineCount = 0.0f;
};

// The engine-rotation set-up of a DAQ project (mode 0 new, 2 existing).
struct RunSetupForm {
    int mode = 0;
    CDaqProject* project = nullptr;
    int startRpm = 0;
    int endRpm = 0;
    int rpmStep = 0;
    int recordLength = 0; // whole seconds
    int fixedRpm = 0;
    float roundedRecordLength = 0.0f;
    int rpmMode = 0;
    float gearCount = 0.0f;
};

class CVARNOApp : public CZuMSDIWinApp, public INewProjectHandler {
    Q_OBJECT
public:
    // What other libraries plug into start-up and shutdown. Empty
    // functions stand for services that are absent.
    struct Services {
        // Creates the automation object of an interactive start and
        // registers it as the running object; true when one was made.
        std::function<bool()> createAutomationObject;
        // Revokes the registration and releases the automation object.
        std::function<void()> releaseAutomationObject;
        // The version text of the data-checking program MARLO; empty when
        // it cannot be started.
        std::function<QString()> marloVersionText;
        // The automatic update check (host path, home page path).
        std::function<void(const QString&, const QString&)> autoUpdateCheck;
        // Tells the automation client that started the program (WM_USER
        // with that wParam); false when there is no client window.
        std::function<bool(WPARAM)> notifyAutomationClient;

        // ---- Windows of later libraries, one slot each; a command whose
        // slot is empty is disabled. The QWidget* is the main frame.
        // Experiment windows: the experiment property window of a DAQ
        // project (1110); the data management dialog (1091), the experiment
        // data comparison (1080) and the local-point comparison (1081) of an
        // experiment group.
        std::function<void(CDaqProject*, QWidget*)> openExperimentProperties;
        std::function<void(CVARNOExp*, QWidget*)> openDataManagement;
        std::function<void(CVARNOExp*, QWidget*)> openExpDataComparison;
        std::function<void(CVARNOExp*, QWidget*)> openLocalPointComparison;
        // Whether the active window's experiment tree enables that command
        // of its own (1092, 1098, 1087, 1090: the forwarders 1214-1217).
        std::function<bool(UINT)> experimentTreeEnables;
        // Acquisition: the unit registration dialog (1224); the connection
        // dialog (1228); the connection of the acquisition system
        // (force, ask; FALSE when no unit is there or it fails); the
        // sampling settings dialog and the engine-rotation set-up dialog
        // on their forms (true on OK).
        std::function<void(QWidget*)> registerUnits;
        std::function<void(QWidget*)> showConnectionDialog;
        std::function<BOOL(int, int)> connectTlxSystem;
        std::function<bool(DaqConfigForm&, QWidget*)> editDaqConfig;
        std::function<bool(RunSetupForm&, QWidget*)> editEngineRotation;
        // Plans: the plan list in mode 0 (1223) or 1 (1226); the sensor and
        // local-point assignment (1225); plans written to / read from a
        // workbook (1229, 1230; true on success).
        std::function<void(int, QWidget*)> showExpPlanList;
        std::function<void(QWidget*)> assignSensors;
        std::function<bool(const QString&)> exportExpPlans;
        std::function<bool(const QString&)> importExpPlans;
        // Universal files: the system choice of a new DAQ project (1156:
        // -1 cancelled or failed, 0 the acquisition system, 1 imported);
        // an analysis project from external data (1155 without a DAQ
        // project); the same for a chosen table and source (0x241C); the
        // pre-processing wizard of an external DAQ project (1231).
        std::function<int(QWidget*)> chooseDaqSystem;
        std::function<void(QWidget*)> newExternalAnalysis;
        std::function<void(CZuSubsystemTable*, void*)> analysisFromExternalData;
        std::function<void(CBaseProject*, QWidget*)> openPreprocessingWizard;
        // The database check of a DAQ project (1234).
        std::function<void(CDaqProject*, QWidget*)> showDaqDbCheck;
        // The channel database's import or export (1130).
        std::function<void(QWidget*)> channelDatabase;
        // Result windows of an RPM analysis: the SPL by single input of a
        // subsystem over the sources' energy table (0x2414); the
        // structure-borne / air-borne comparison of a subsystem over the
        // sources (0x2415); the cavity power-contribution view (1077).
        std::function<void(CAnalysisProject*, const QString&, CZuRpmMultiVecFunc*, QWidget*)> showSplBySingleInput;
        std::function<void(CAnalysisProject*, const QString&, const CZuSubsystemTable&, QWidget*)> showStAcSplBySingleInput;
        std::function<void(CZuRpmPcFunc*, QWidget*)> showCavityPowerContribution;
        // Automation: offers the application object to the client that
        // started the program with "/Automation" or "/Embedding".
        std::function<bool()> registerClassFactories;
    };
    static Services& GetServices();

    CVARNOApp();
    ~CVARNOApp() override;

    // Start-up with the program's arguments (without the program name):
    // a project file to open, "/Embedding" or "/Automation" for a start by
    // an automation client, "/Demo" to open the demo project.
    BOOL InitInstance(const QStringList& arguments);
    BOOL InitInstance() override { return InitInstance(QStringList()); }
    int ExitInstance() override;

    // The start-up version check of MARLO.
    BOOL CheckMARLOVersion();
    // Automation: the shared MARLO client. Starts MARLO when it is not
    // attached, shows or hides it and opens the file (when given); a
    // failure shows its message and throws CUserException.
    CMARLOWrapper* OpenFileInMARLO(const QString& path, BOOL visible);
    // Ends the MARLO of the shared client.
    void CloseMARLO();
    // Whether the program was started by an automation client.
    bool IsAutomationStart() const { return m_automationStart; }
    bool HasAutomationObject() const { return m_hasAutomationObject; }
    bool IsRunningObjectRegistered() const { return m_runningObjectRegistered; }
    // Revokes and releases the automation object (the main frame's close).
    void ReleaseAutomationObject();

    // Accessors (null or 0 without an open project).
    CVARNOProject* GetRootProject() const;
    CHSEAOptions* GetHSEAOptions() const;
    int GetActiveProjectIndex() const;
    int GetSelectedElements(CMElementList& list) const;
    CBaseProject* GetProject(int index) const;

    // ---- View opening over the templates of the view families. Each
    // gives the frame it opened or brought forward, or null.
    // The view of a project-tree element, by the element's class and kind.
    QMdiSubWindow* OpenDataView(CMElement* element, QObject* window);
    // "VrnDataView" for an RPM function, "RMVView" for a multi-vector one.
    QMdiSubWindow* OpenVrnDataView(CMElement* function, int rangeFlag, QObject* window);
    QMdiSubWindow* OpenRMVView(CMElement* function, int rangeFlag, QObject* window);
    // "DataView" on the first RPM entry of an RPM selection function;
    // "SwAxisView" on the whole function (never brought forward).
    QMdiSubWindow* OpenSelectDataView(CZuRpmSelFunc* function, QObject* window);
    QMdiSubWindow* OpenSwAxisView(CZuRpmSelFunc* function, QObject* window);
    // The average of a subsystem over an experiment group (asked for when
    // the name is empty) in "VrnDataView".
    QMdiSubWindow* OpenExperimentGroupView(CVARNOExp* group, const QString& subsystem, int rangeFlag, QObject* window);
    // Single windows: the model view (the other closes first), the sensor
    // view, the waterfall (an open one closes first).
    QMdiSubWindow* OpenModelView(CMElement* modelData, QObject* window);
    QMdiSubWindow* OpenSensorView(CSensorProject* sensors, QObject* window);
    QMdiSubWindow* OpenWaterfall(CDaqProject* project, int mode, QObject* window);
    // Acquisition documents: one in run state 0 unless forced; one in run
    // state 1 per first element.
    QMdiSubWindow* NewDAQSystemDocument(BOOL force);
    QMdiSubWindow* OpenDAQSystemDocumentFor(CMElement* element);
    // The view template of that document name, or null.
    CViewTemplate* FindViewTemplate(const QString& docName) const;

    // ---- Application commands (AppCommands.cpp).
    // The enable rule of a main-frame command (the forwarders use it).
    bool FrameCommandEnabled(UINT id);
    // Sends a command to the main window (Msg::Command).
    void SendFrameCommand(UINT id);
    // The options sheet over the open project's display options (1184);
    // true when the user applied it. The result windows run it too.
    bool RunOptionsSheet(QWidget* parent);

    // The project's save and close commands (the project document's link
    // of the command chain).
    CCmdTarget* DocumentCommands() { return &m_docCommands; }
    void UpdateRouting() override;

    // INewProjectHandler: the new-project dialog and the model import.
    bool AskNewProject(QString& folder, QString& name) override;
    CModelProject* ImportModel(CVARNODoc& doc) override;
    void UpdateFrameTitle() override;
    // The model window of a model project the document has just added.
    void OpenModelView(CModelProject* model) override;

    // Where new projects are proposed (the dialog's starting folder).
    void SetDefaultProjectFolder(const QString& folder) { m_defaultFolder = folder; }
    // Where file prompts start: the open project's folder, else where new
    // projects are proposed.
    QString FileDialogFolder() const;
    // Where "/Demo" makes and finds the demo project (default: the
    // application's data folder).
    void SetDemoFolder(const QString& folder) { m_demoFolder = folder; }

private:
    void InstallDocumentCommands();
    void InstallAppCommands();
    QMdiSubWindow* OpenViewOf(const QString& docName, const ViewRequest& request);

    CCmdTarget m_docCommands;
    std::unique_ptr<CWidgetUiSink> m_uiSink;
    bool m_automationStart = false;
    bool m_hasAutomationObject = false;
    bool m_runningObjectRegistered = false;
    // Automation: the shared MARLO client.
    std::unique_ptr<CMARLOWrapper> m_marlo;
    QString m_defaultFolder;
    QString m_demoFolder;
    // The single windows.
    QPointer<QMdiSubWindow> m_modelViewFrame;
    QPointer<QMdiSubWindow> m_sensorViewFrame;
    QPointer<QMdiSubWindow> m_waterfallFrame;
    // The experiment documents' way to the application.
    std::unique_ptr<IExperimentShell> m_expShell;
};

CVARNOApp* GetVARNOApp();
