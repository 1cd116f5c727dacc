#include "gui/app/VARNOApp.h"

#include "core/measurement/ExperimentShell.h"
#include "core/measurement/RpmSettingPrompt.h"
#include "core/model/ModelInfoPrompt.h"
#include "core/project/ExperimentDocumentHooks.h"
#include "core/project/NewProjectHandler.h"
#include "core/projectbase/ProjectWindow.h"
#include "core/common/ObjectFiles.h"
#include "core/office/DispatchClient.h"
#include "core/elements/MElement.h"
#include "core/model/ModelProject.h"
#include "core/modeldb/ModelData.h"
#include "core/office/DispatchClient.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "core/projectbase/BaseProject.h"
#include "gui/app/AppHelpers.h"
#include "gui/app/AppIds.h"
#include "gui/app/AppExchangeCommands.h"
#include "gui/app/AutomationServices.h"
#include "gui/app/CommandIds.h"
#include "gui/app/DemoProject.h"
#include "gui/app/Features.h"
#include "gui/app/MainFrame.h"
#include "gui/experiment/ExpTemplate.h"
#include "gui/model/ModelImporter.h"
#include "gui/project/DlgNewProject.h"
#include "gui/project/DockTreeWnd.h"
#include "gui/ui/DialogRunner.h"
#include "gui/ui/WidgetUiSink.h"
#include "gui/views/ResultViewTemplates.h"
#include "gui/views/ResultWindow.h"
#include "platform/CoreStatus.h"
#include "platform/Format.h"
#include "platform/HeldOptions.h"
#include "platform/Messages.h"
#include "platform/Progress.h"
#include "platform/Resources.h"
#include "platform/HookProbe.h"
#include "platform/Settings.h"
#include "platform/UiSink.h"
#include "gui/ui/WaitCursor.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMdiArea>
#include <QStandardPaths>

namespace {
constexpr const char* kMarloMinimum = "1.1.1 build(0040)";

// The shell's print, DDE and registration switches: taken as switches and
// otherwise ignored.
bool IsShellSwitch(const QString& name)
{
    for (const char* known : {"p", "pt", "dde", "register", "regserver", "unregister", "unregserver"})
        if (name == QLatin1String(known))
            return true;
    return false;
}

// A switch is one of the known names after "/" or "-"; every other
// argument is a file, so an absolute path ("/home/...") opens too.
void ParseArguments(const QStringList& arguments, QString& file, bool& demo, bool& automation)
{
    for (const QString& a : arguments) {
        const QString name = (a.startsWith(QLatin1Char('/')) || a.startsWith(QLatin1Char('-'))) ? a.mid(1).toLower() : QString();
        if (name == QLatin1String("demo"))
            demo = true;
        else if (name == QLatin1String("embedding") || name == QLatin1String("automation"))
            automation = true;
        else if (IsShellSwitch(name))
            continue;
        else if (file.isEmpty() && !a.isEmpty())
            file = QFileInfo(a).absoluteFilePath();
    }
}
}

CVARNOApp* GetVARNOApp() { return dynamic_cast<CVARNOApp*>(AfxGetApp()); }

CVARNOApp::CVARNOApp() : CZuMSDIWinApp(FALSE)
{
    InstallDocumentCommands();
    // The application's own commands and the forwarders to the frame.
    InstallAppCommands();
    OnCommand(Cmd::ProjectNew, [this] { OnFileNew(); });
    OnCommand(Cmd::ProjectOpen, [this] { OnFileOpen(); });
    OnCommand(Cmd::AppExit, [this] {
        if (m_pMainWnd)
            m_pMainWnd->close();
    });
    m_hooks.Install(&CVARNODoc::SetNewProjectHandler, static_cast<INewProjectHandler*>(this));
    // About box, update check, history, dumps, analysis exchange and exports.
    InstallExchangeCommands(*this);
}

std::vector<std::shared_ptr<const CHookProbe>> CVARNOApp::HookProbes() const
{
    std::vector<std::shared_ptr<const CHookProbe>> probes = CZuMSDIWinApp::HookProbes();
    if (m_uiSinkInstalled.Probe())
        probes.push_back(m_uiSinkInstalled.Probe());
    for (const auto& p : m_hooks.Probes())
        probes.push_back(p);
    return probes;
}

CVARNOApp::~CVARNOApp()
{
    // The project goes before the windows that show it.
    if (CProjectDocTemplate* t = ProjectTemplate())
        t->CloseDocument();
    // The libraries no longer reach this application: every hook it and
    // its features installed gives way to the one before, the last first.
    m_hooks.RestoreAll();
    delete m_pMainWnd;
    m_pMainWnd = nullptr;
    // The question sink goes last (its installation, then the sink).
}

BOOL CVARNOApp::InitInstance(const QStringList& arguments)
{
    // Questions and file prompts are real dialogs from the start (a
    // missing language bundle is said before any window exists); a sink
    // installed before (tests) stays.
    if (&Ui() == &DefaultUiSink()) {
        m_uiSink = std::make_unique<CWidgetUiSink>();
        m_uiSink->SetDefaultFolder([this] { return FileDialogFolder(); });
        m_uiSinkInstalled = InstallHook(SetUiSink, static_cast<IUiSink*>(m_uiSink.get()));
    }
    if (!CZuWinApp::InitInstance())
        return FALSE;
    m_recent.ReadList();
    // The features, each with its templates and hooks; the templates
    // register in this order.
    m_hooks.Add(InstallProjectFeature(*this));
    m_hooks.Add(InstallOfficeFeature(*this));
    m_hooks.Add(InstallModelFeature(*this));
    m_hooks.Add(InstallMeasurementFeature(*this));
    m_hooks.Add(InstallAcquisitionFeature(*this));
    m_hooks.Add(InstallPlanningFeature(*this));
    m_hooks.Add(InstallExperimentFeature(*this));
    m_hooks.Add(InstallViewsFeature(*this));

    auto* frame = new CMainFrame(this);
    m_pMainWnd = frame;
    frame->resize(1100, 720);
    if (!frame->LoadFrame()) {
        delete frame;
        m_pMainWnd = nullptr;
        return FALSE;
    }
    m_hooks.Install(SetProgressSink, static_cast<IProgressSink*>(frame));
    if (m_uiSink)
        m_uiSink->SetParent(frame);

    QString file;
    bool demo = false;
    ParseArguments(arguments, file, demo, m_automationStart);
    // Started by an automation client: the frame stays hidden until the
    // client shows it, and neither check runs.
    if (m_automationStart) {
        // Automation: the application object is offered to that client.
        if (GetStartupServices().registerClassFactories)
            GetStartupServices().registerClassFactories();
        return TRUE;
    }

    StartupServices& services = GetStartupServices();
    if (!m_hasAutomationObject && services.createAutomationObject) {
        m_hasAutomationObject = services.createAutomationObject();
        m_runningObjectRegistered = true;
    }
    // Start-up never makes an empty project; a file on the command line opens.
    if (!file.isEmpty() && !OpenDocumentFile(file))
        return FALSE;
    // On request the demo project opens (made from the example model on
    // first use); one that could not be made is told over the window, and
    // the program goes on without a project. A demo made beside one that
    // holds the user's work is told there too, once.
    CoreStatus demoMade;
    if (file.isEmpty() && demo)
        demoMade = OpenDemoProject();
    frame->show();
    if (!demoMade.ok() || !demoMade.Text().isEmpty())
        ShowStatus(demoMade, MB_OK | MB_ICONEXCLAMATION);
    CheckMARLOVersion();
    if (services.autoUpdateCheck)
        services.autoUpdateCheck(QStringLiteral("software/varno2.txt"), QStringLiteral("software/VARNO2.html"));
    return TRUE;
}

CoreStatus CVARNOApp::OpenDemoProject()
{
    CoreStatus made;
    const QString demoPath = MakeDemoProject(m_demoFolder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) : m_demoFolder,
                                             ExampleModelFile(), made);
    if (!demoPath.isEmpty())
        OpenDocumentFile(demoPath);
    // The demo shows the local-point comparison of its experiments and the
    // SPL by single input of its analyses in both forms, its experiments
    // hold order results, which a recalculation makes again with order
    // tracking on, and new DAQ projects of either system are made beside
    // its DAQ project and its external one: their switches are on for this
    // session unless the user has set them. The user's stored options stay
    // as they are.
    for (const UINT option : {FrameIds::OptLocalPointComparison, FrameIds::OptSplBySingleInput,
                              FrameIds::OptStAcSplBySingleInput, FrameIds::OptOrderTracking,
                              FrameIds::OptSecondDaqProject}) {
        int value = 0;
        if (!ReadOptionInt(option, &value))
            m_hooks.Add(HoldOptionIntForSession(option, 1));
    }
    return made;
}

int CVARNOApp::ExitInstance()
{
    ReleaseAutomationObject();
    return CZuWinApp::ExitInstance();
}

void CVARNOApp::ReleaseAutomationObject()
{
    if (m_hasAutomationObject && GetStartupServices().releaseAutomationObject)
        GetStartupServices().releaseAutomationObject();
    m_hasAutomationObject = false;
    m_runningObjectRegistered = false;
}

BOOL CVARNOApp::CheckMARLOVersion()
{
    int major = -1, minor = -1, patch = -1, build = -1;
    QString version;
    if (GetStartupServices().marloVersionText) {
        {
            CWaitCursor wait;
            version = GetStartupServices().marloVersionText();
        }
        if (!version.isEmpty())
            ParseVersionText(version, major, minor, patch, build);
    }
    int minMajor = -1, minMinor = -1, minPatch = -1, minBuild = -1;
    ParseVersionText(QString::fromLatin1(kMarloMinimum), minMajor, minMinor, minPatch, minBuild);
    // Only the build numbers are compared.
    if (build > 0 && build < minBuild)
        AfxMessageBox(FormatResString(AppIds::MarloTooOld, {version, QString::fromLatin1(kMarloMinimum)}), MB_OK | MB_ICONWARNING);
    return TRUE;
}

// ---------------------------------------------------------------- accessors

CVARNOProject* CVARNOApp::GetRootProject() const
{
    CVARNODoc* doc = GetProjectDocument();
    return doc ? doc->GetProject() : nullptr;
}

CHSEAOptions* CVARNOApp::GetHSEAOptions() const
{
    CVARNODoc* doc = GetProjectDocument();
    return doc ? doc->GetHSEAOptions() : nullptr;
}

int CVARNOApp::GetActiveProjectIndex() const
{
    return m_pMainWnd ? m_pMainWnd->ProjectWindow()->GetActiveTabIndex() : -1;
}

int CVARNOApp::GetSelectedElements(CMElementList& list) const
{
    list.Clear(FALSE);
    if (m_pMainWnd)
        m_pMainWnd->ProjectWindow()->GetSelection(list);
    return list.GetSize();
}

CBaseProject* CVARNOApp::GetProject(int index) const
{
    CVARNOProject* root = GetRootProject();
    if (!root)
        return nullptr;
    if (index == -1) {
        index = GetActiveProjectIndex();
        if (index == -1)
            return nullptr;
    }
    if (index < 0 || index >= root->GetProjectCount())
        return nullptr;
    return root->GetProjectAt(index);
}

// ---------------------------------------------------------------- commands

void CVARNOApp::InstallDocumentCommands()
{
    // The project's save writes the experiments' files of its open
    // experiment windows as well (into the project's data folder).
    // A data folder that other project files read is written only when
    // the user agrees (SaveProject).
    m_docCommands.OnCommand(Cmd::ProjectSave, [this] {
        if (CVARNODoc* doc = GetProjectDocument())
            (void)SaveProject(*doc, doc->GetPathName(), false); // each failure has been said
        UpdateFrameTitle();
    });
    m_docCommands.OnCommand(Cmd::ProjectSaveAs, [this] {
        if (CVARNODoc* doc = GetProjectDocument())
            (void)SaveProject(*doc, QString(), false); // each failure has been said
        UpdateFrameTitle();
    });
    m_docCommands.OnCommand(Cmd::FileClose, [this] {
        CloseProjectDocument();
        UpdateFrameTitle();
    });
}

void CVARNOApp::UpdateRouting()
{
    std::vector<CCmdTarget*> chain;
    if (GetProjectDocument())
        chain.push_back(&m_docCommands);
    if (m_pMainWnd)
        chain.push_back(m_pMainWnd->Commands());
    // The active workspace window's frame, view and document.
    QMdiSubWindow* active = m_pMainWnd ? m_pMainWnd->MdiArea()->activeSubWindow() : nullptr;
    if (auto* child = dynamic_cast<IChildCommandChain*>(active))
        for (CCmdTarget* t : child->CommandChain())
            chain.push_back(t);
    // A result window's own table (copy, options, its family's commands).
    if (CResultWindow* result = CResultViewTemplate::WindowOf(active))
        chain.push_back(&result->Commands());
    chain.push_back(this);
    m_router.SetChain(std::move(chain));
}

// ---------------------------------------------------------------- new project

bool CVARNOApp::AskNewProject(QString& folder, QString& name)
{
    CDlgNewProject dlg(m_pMainWnd);
    dlg.SetParentFolder(m_defaultFolder.isEmpty() ? QDir::homePath() : m_defaultFolder);
    if (RunDialog(dlg) != QDialog::Accepted)
        return false;
    folder = dlg.StrippedFolder();
    name = dlg.ProjectName();
    return true;
}

CModelProject* CVARNOApp::ImportModel(CVARNODoc& doc)
{
    CModelImporter importer(&doc);
    auto* model = importer.ImportModel() ? dynamic_cast<CModelProject*>(importer.GetResult()) : nullptr;
    // Name and folder were given: a project without a model is not made, and the user is told.
    if (!model)
        AfxMessageBox(ResString(AppIds::ProjectNotMade), MB_OK | MB_ICONINFORMATION);
    return model;
}

QString CVARNOApp::FileDialogFolder() const
{
    if (CVARNODoc* doc = GetProjectDocument(); doc && !doc->GetPathName().isEmpty())
        return QFileInfo(doc->GetPathName()).absolutePath();
    return m_defaultFolder.isEmpty() ? QDir::homePath() : m_defaultFolder;
}

void CVARNOApp::UpdateFrameTitle()
{
    if (m_pMainWnd)
        m_pMainWnd->UpdateFrameTitle();
}

void CVARNOApp::OpenModelView(CModelProject* model)
{
    if (model)
        OpenModelView(model->GetModelData(TRUE), m_pMainWnd ? m_pMainWnd->Handle() : nullptr);
}
