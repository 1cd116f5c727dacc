#pragma once
// The program's application object: start-up, the open project document,
// the accessors the whole program uses (root project, HSEA options, active tab,
// selected elements, child projects), the new-project steps and the
// commands of the application. Each feature installs itself (Features.h);
// start-up steps that belong to the automation server, the data-checking
// program and the update check call the start-up services
// (AutomationServices.h).
#include "platform/CoreStatus.h"
#include "core/project/VARNODoc.h"
#include "gui/app/ZuWinApp.h"
#include "platform/ScopedHook.h"
#include "platform/Types.h"

#include <QPointer>
#include <QStringList>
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
struct ResultViewRoute;
class QMdiSubWindow;
class CMElement;
class CMElementList;
class CMARLOWrapper;
class CVARNOProject;
class CWidgetUiSink;

class CVARNOApp : public CZuMSDIWinApp, public INewProjectHandler {
    Q_OBJECT
public:
    CVARNOApp();
    ~CVARNOApp() override;

    // Start-up with the program's arguments (without the program name):
    // a project file to open, "/Embedding" or "/Automation" for a start by
    // an automation client, "/Demo" to open the demo project.
    BOOL InitInstance(const QStringList& arguments);
    BOOL InitInstance() override { return InitInstance(QStringList()); }
    int ExitInstance() override;
    std::vector<std::shared_ptr<const CHookProbe>> HookProbes() const override;

    // The start-up version check of MARLO.
    BOOL CheckMARLOVersion();
    // Automation: the shared MARLO client. Starts MARLO when it is not
    // attached, shows or hides it and opens the file (when given); null
    // with the status that tells why when MARLO does not run or the file
    // does not open.
    CMARLOWrapper* OpenFileInMARLO(const QString& path, BOOL visible, CoreStatus& status);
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
    // The view of a project-tree element: the result window that the
    // routing table names (RouteResultView), an experiment's window, the
    // average of a group.
    QMdiSubWindow* OpenDataView(CMElement* element, QObject* window);
    // "SwAxisView" on the whole RPM selection function (never brought forward).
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
    // The element's window of the routed family over the registered
    // templates (OpenRoutedView, gui/views/ResultViewRouting.h).
    QMdiSubWindow* OpenResultView(const ResultViewRoute& route, CMElement* element, int rangeFlag, QObject* window);
    // A view request on the element from that window, with the open
    // project's document and display options.
    ViewRequest RequestFor(CMElement* element, QObject* window) const;
    // The demo project, made from the example model on first use; failed,
    // saying where and why, when it could not be made.
    CoreStatus OpenDemoProject();

    CCmdTarget m_docCommands;
    std::unique_ptr<CWidgetUiSink> m_uiSink;
    // Its installation, which goes before the sink does.
    CScopedHook m_uiSinkInstalled;
    bool m_automationStart = false;
    bool m_hasAutomationObject = false;
    bool m_runningObjectRegistered = false;
    // Automation: the shared MARLO client.
    std::unique_ptr<CMARLOWrapper> m_marlo;
    QString m_defaultFolder;
    QString m_demoFolder;
    // The single windows.
    QPointer<QMdiSubWindow> m_sensorViewFrame;
    QPointer<QMdiSubWindow> m_waterfallFrame;
    // The hooks that the application and its features installed, in the
    // order of installation (gui/app/Features.h).
    CHookInstallations m_hooks;
};

CVARNOApp* GetVARNOApp();
