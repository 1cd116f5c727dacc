#include "gui/app/VARNOApp.h"
#include "gui/app/SensorViewOpening.h"
#include "gui/measurement/DatabaseCheckDialogs.h"
#include "gui/acquisition/AcqSettingsDialogs.h"
#include "gui/acquisition/AcqWindows.h"
#include "gui/acquisition/TLXConnectionDialogs.h"
#include "gui/planning/ChannelDBCommand.h"
#include <QGuiApplication>

#include "core/common/CoreServices.h"
#include "core/common/ObjectFiles.h"
#include "core/office/DispatchClient.h"
#include "core/elements/MElement.h"
#include "core/model/ModelProject.h"
#include "core/projectbase/BaseProject.h"
#include "core/project/VARNOProject.h"
#include "gui/acquisition/SoundOutput.h"
#include "gui/app/AppIds.h"
#include "gui/app/AppExchangeCommands.h"
#include "core/project/ProjectProviders.h"
#include "gui/app/DemoProject.h"
#include "gui/model/DlgInputPowerData.h"
#include "gui/app/MainFrame.h"
#include "gui/measurement/DlgDataViewRpmSetting.h"
#include "gui/model/ModelDialogs.h"
#include "gui/model/ModelImporter.h"
#include "gui/office/ImageSupport.h"
#include "gui/ui/DialogRunner.h"
#include "gui/project/DlgNewProject.h"
#include "gui/project/DockTreeWnd.h"
#include "gui/ui/WidgetUiSink.h"
#include "gui/views/DlgCavPcView.h"
#include "gui/views/ResultViewTemplates.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "platform/Format.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "platform/UiSink.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>

namespace {
constexpr const char* kMarloMinimum = "1.1.1 build(0040)";
}

CVARNOApp::Services& CVARNOApp::GetServices()
{
    static Services services;
    return services;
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
    CVARNODoc::SetNewProjectHandler(this);
    // About box, update check, history, dumps, analysis exchange and exports.
    InstallExchangeCommands(*this);
}

CVARNOApp::~CVARNOApp()
{
    // The project goes before the windows that show it.
    if (CProjectDocTemplate* t = ProjectTemplate())
        t->CloseDocument();
    CVARNODoc::SetNewProjectHandler(nullptr);
    // The result windows stop asking this application.
    SetResultViewContextProvider(nullptr);
    SetModelInfoPrompt(nullptr);
    SetRpmSettingPrompt(nullptr);
    if (m_pMainWnd) {
        SetProgressSink(nullptr);
        delete m_pMainWnd;
        m_pMainWnd = nullptr;
    }
    if (m_uiSink && &Ui() == m_uiSink.get())
        SetUiSink(nullptr);
}

BOOL CVARNOApp::InitInstance(const QStringList& arguments)
{
    // Questions and file prompts are real dialogs from the start (a
    // missing language bundle is said before any window exists); a sink
    // installed before (tests) stays.
    if (&Ui() == &DefaultUiSink()) {
        m_uiSink = std::make_unique<CWidgetUiSink>();
        m_uiSink->SetDefaultFolder([this] { return FileDialogFolder(); });
        SetUiSink(m_uiSink.get());
    }
    if (!CZuWinApp::InitInstance())
        return FALSE;
    // The shared helpers and result tables ask the open project.
    InstallOpenProjectProviders();
    // Pictures of other formats are decoded and bitmaps drawn by the GUI.
    InstallOfficeImaging();
    // Test noise plays through Qt Multimedia; experiments read the acquisition's input ranges.
    InstallAcquisitionServices();
    // The input-power editor opens a power function in its data view.
    CDlgInputPowerData::SetDataViewOpener([](CMElement* e, QWidget* w) {
        if (CVARNOApp* app = GetVARNOApp())
            app->OpenDataView(e, w);
    });
    // Its solve mode solves with the analysis engine.
    CDlgInputPowerData::SetSolver(CDlgInputPowerData::AnalysisSolver());
    m_recent.ReadList();
    // The project document's template comes first; each view family adds
    // its own at its place in the order.
    RegisterTemplate(std::make_unique<CProjectDocTemplate>());
    // The acquisition set-up: unit tables, connection, readiness, sampling
    // settings and the engine-rotation set-up.
    GetServices().registerUnits = [this](QWidget* parent) { RunRegTLXOmraDialog(GetRootProject(), parent); };
    GetServices().showConnectionDialog = [](QWidget* parent) { RunTLXConnectionDialog(nullptr, parent); };
    GetServices().connectTlxSystem = [this](int force, int ask) {
        return ConnectTLXSystem(force, ask, m_pMainWnd);
    };
    SetAcqReadyCheck([this](int force, int ask) { return ConnectTLXSystem(force, ask, m_pMainWnd); });
    GetServices().editDaqConfig = [](DaqConfigForm& form, QWidget* parent) {
        CDlgDAQConfig dlg(parent);
        dlg.m_bRestricted = form.readOnly ? 1 : 0;
        dlg.m_nChannelCount = form.channelCount;
        dlg.m_fMaxFrequency = form.maxFrequency;
        dlg.m_fSamplingFrequency = form.samplingFrequency;
        dlg.m_fLimitFrequency = form.limitFrequency;
        dlg.m_nPulseChannel = form.pulseChannel;
        dlg.m_fDetectionLevel = form.detectionPercent;
        dlg.m_fPulseCount = form.pulseCount;
        dlg.m_fEngineCount = form.engineCount;
        if (dlg.DoModal() != IDOK)
            return false;
        form.channelCount = dlg.m_nChannelCount;
        form.maxFrequency = dlg.m_fMaxFrequency;
        form.samplingFrequency = dlg.m_fSamplingFrequency;
        form.limitFrequency = dlg.m_fLimitFrequency;
        form.pulseChannel = dlg.m_nPulseChannel;
        form.detectionPercent = dlg.m_fDetectionLevel;
        form.pulseCount = dlg.m_fPulseCount;
        form.engineCount = dlg.m_fEngineCount;
        return true;
    };
    GetServices().editEngineRotation = [](RunSetupForm& form, QWidget* parent) {
        CDlgEngineRotationSetup dlg(form.mode, parent);
        dlg.SetDaqProject(form.project);
        dlg.m_nStartRpm = form.startRpm;
        dlg.m_nEndRpm = form.endRpm;
        dlg.m_nRpmStep = form.rpmStep;
        dlg.m_nRecordLength = form.recordLength;
        dlg.m_nFixedRpm = form.fixedRpm;
        dlg.m_fFixedTime = form.roundedRecordLength;
        dlg.m_nRpmMode = form.rpmMode;
        dlg.m_fGearFactor = form.gearCount;
        if (dlg.DoModal() != IDOK)
            return false;
        form.startRpm = dlg.m_nStartRpm;
        form.endRpm = dlg.m_nEndRpm;
        form.rpmStep = dlg.m_nRpmStep;
        form.recordLength = dlg.m_nRecordLength;
        form.fixedRpm = dlg.m_nFixedRpm;
        form.roundedRecordLength = dlg.m_fFixedTime;
        form.rpmMode = dlg.m_nRpmMode;
        form.gearCount = dlg.m_fGearFactor;
        return true;
    };
    // The database check of a DAQ project against the data-checking program.
    GetServices().showDaqDbCheck = [](CDaqProject* project, QWidget* parent) {
        if (project)
            ShowDaqDbCheck(*project, parent);
    };
    // The sensor window and the channel database's import and export.
    RegisterSensorViewTemplate(*this);
    GetServices().channelDatabase = [this](QWidget* parent) {
        if (CVARNOProject* root = GetRootProject())
            RunChannelDBCommand(*root, parent, QGuiApplication::keyboardModifiers());
    };
    // The result windows: their templates, and what a new one takes from
    // the open project.
    for (auto& t : CreateResultViewTemplates())
        RegisterTemplate(std::move(t));
    SetResultViewContextProvider([this] {
        ResultViewContext c;
        c.area = m_pMainWnd ? m_pMainWnd->MdiArea() : nullptr;
        if (CVARNOProject* root = GetRootProject()) {
            c.properties = root->GetZuStdDataList();
            c.bands = root->GetOctaveManager();
            c.options = root->GetHSEAOptions();
        }
        return c;
    });
    // The cavity power-contribution window (command 1077) and the views of
    // the results that the project window's pickers compute.
    // A function whose window is open already keeps it as it is.
    GetServices().showCavityPowerContribution = [](CZuRpmPcFunc* function, QWidget* parent) {
        if (CDlgCavPcView* view = CDlgCavPcView::CreateForElement(function, parent)) {
            view->SetTarget(function->GetSubsystemName(), function);
            view->show();
        }
    };
    CDockTreeWnd::SetResultViewOpener([](CMElement* result, QWidget* window) {
        if (CVARNOApp* app = GetVARNOApp())
            app->OpenDataView(result, window);
    });

    auto* frame = new CMainFrame(this);
    m_pMainWnd = frame;
    frame->resize(1100, 720);
    if (!frame->LoadFrame()) {
        delete frame;
        m_pMainWnd = nullptr;
        return FALSE;
    }
    SetProjectWindow(frame->ProjectWindow());
    SetProgressSink(frame);
    // The model file of a new analytical model is chosen in the model information dialog.
    SetModelInfoPrompt([this](CModelProject&) {
        CModelInformationDlg dlg(TRUE, m_pMainWnd);
        return RunDialog(dlg) == QDialog::Accepted ? dlg.ModelFilePath() : QString();
    });
    // Averaging over experiments whose RPM rows differ confirms the RPM range.
    SetRpmSettingPrompt([this](CRPMOptions& options) { return CDlgDataViewRpmSetting::Prompt(options, m_pMainWnd); });
    if (m_uiSink)
        m_uiSink->SetParent(frame);

    QString file;
    bool demo = false;
    for (const QString& a : arguments) {
        const QString flag = a.toLower();
        if (flag == QLatin1String("/demo") || flag == QLatin1String("-demo"))
            demo = true;
        else if (flag == QLatin1String("/embedding") || flag == QLatin1String("-embedding") ||
            flag == QLatin1String("/automation") || flag == QLatin1String("-automation"))
            m_automationStart = true;
        else if (!a.startsWith(QLatin1Char('/')) && !a.startsWith(QLatin1Char('-')) && file.isEmpty())
            file = a;
    }
    // Started by an automation client: the frame stays hidden until the
    // client shows it, and neither check runs.
    if (m_automationStart) {
        // Automation: the application object is offered to that client.
        if (GetServices().registerClassFactories)
            GetServices().registerClassFactories();
        return TRUE;
    }

    Services& services = GetServices();
    if (!m_hasAutomationObject && services.createAutomationObject) {
        m_hasAutomationObject = services.createAutomationObject();
        m_runningObjectRegistered = true;
    }
    // Start-up never makes an empty project; a file on the command line opens.
    if (!file.isEmpty() && !OpenDocumentFile(file))
        return FALSE;
    // On request the demo project opens (made from the example model on first use).
    if (file.isEmpty() && demo) {
        const QString demoPath = MakeDemoProject(m_demoFolder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) : m_demoFolder,
                                                 ExampleModelFile());
        if (!demoPath.isEmpty())
            OpenDocumentFile(demoPath);
    }
    frame->show();
    CheckMARLOVersion();
    if (services.autoUpdateCheck)
        services.autoUpdateCheck(QStringLiteral("software/varno2.txt"), QStringLiteral("software/VARNO2.html"));
    return TRUE;
}

int CVARNOApp::ExitInstance()
{
    ReleaseAutomationObject();
    return CZuWinApp::ExitInstance();
}

void CVARNOApp::ReleaseAutomationObject()
{
    if (m_hasAutomationObject && GetServices().releaseAutomationObject)
        GetServices().releaseAutomationObject();
    m_hasAutomationObject = false;
    m_runningObjectRegistered = false;
}

BOOL CVARNOApp::CheckMARLOVersion()
{
    int major = -1, minor = -1, patch = -1, build = -1;
    QString version;
    if (GetServices().marloVersionText) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        version = GetServices().marloVersionText();
        QGuiApplication::restoreOverrideCursor();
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
    m_docCommands.OnCommand(Cmd::ProjectSave, [this] {
        if (CVARNODoc* doc = GetProjectDocument())
            if (doc->DoFileSave())
                m_recent.Add(doc->GetPathName());
        UpdateFrameTitle();
    });
    m_docCommands.OnCommand(Cmd::ProjectSaveAs, [this] {
        if (CVARNODoc* doc = GetProjectDocument())
            if (doc->DoSave(QString(), TRUE))
                m_recent.Add(doc->GetPathName());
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
