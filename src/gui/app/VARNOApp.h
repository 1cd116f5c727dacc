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

#include <QStringList>
#include <functional>
#include <memory>

class CBaseProject;
class CHSEAOptions;
class CMElement;
class CMElementList;
class CMARLOWrapper;
class CVARNOProject;
class CWidgetUiSink;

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
        // Opens the view of an element (the view families fill it); null
        // when the element has no view.
        std::function<QWidget*(CMElement*, QObject*)> openDataView;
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

    // Opens the view of an element (null when none opens).
    QWidget* OpenDataView(CMElement* element, QObject* window);

    // The project's save and close commands (the project document's link
    // of the command chain).
    CCmdTarget* DocumentCommands() { return &m_docCommands; }
    void UpdateRouting() override;

    // INewProjectHandler: the new-project dialog and the model import.
    bool AskNewProject(QString& folder, QString& name) override;
    CModelProject* ImportModel(CVARNODoc& doc) override;
    void UpdateFrameTitle() override;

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

    CCmdTarget m_docCommands;
    std::unique_ptr<CWidgetUiSink> m_uiSink;
    bool m_automationStart = false;
    bool m_hasAutomationObject = false;
    bool m_runningObjectRegistered = false;
    // Automation: the shared MARLO client.
    std::unique_ptr<CMARLOWrapper> m_marlo;
    QString m_defaultFolder;
    QString m_demoFolder;
};

CVARNOApp* GetVARNOApp();
