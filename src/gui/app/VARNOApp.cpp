#include "gui/app/VARNOApp.h"
#include "gui/app/SensorViewOpening.h"
#include "gui/measurement/DatabaseCheckDialogs.h"
#include "gui/acquisition/AcqSettingsDialogs.h"
#include "gui/acquisition/AcqWindows.h"
#include "gui/acquisition/TLXConnectionDialogs.h"
#include "gui/planning/ChannelDBCommand.h"
// Universal files: import dialogs, node assignment and the pre-processing wizard.
#include "core/analysis/AnalysisProject.h"
#include "core/planning/ExpPlanIO.h"
#include "core/project/VARNODoc.h"
#include "core/planning/ExtUFDaqProject.h"
#include "core/modeldb/ModelData.h"
#include "core/planning/MkExtAnaProject.h"
#include "core/planning/MkExtDaqProject.h"
#include "gui/planning/DlgAssignSensors.h"
#include "gui/planning/DlgExpPlanAddSubsystem.h"
#include "gui/planning/DlgExpPlanList.h"
#include "gui/planning/DlgWizHALVMenu.h"
#include "core/project/VARNOProject.h"
#include "gui/planning/PlanDialogs.h"
#include "gui/planning/PlanOptionDialogs.h"
#include "gui/planning/PreprocessingSteps.h"
#include "gui/planning/SensorWindow.h"
#include "gui/planning/UFImportDialogs.h"
#include "core/experiment/ExpDoc.h"
#include "gui/experiment/DlgDaqDataManagement.h"
#include "gui/experiment/DlgExpDataComp.h"
#include "gui/experiment/DlgExpProperty2.h"
#include "gui/experiment/MeasurementSetupHooks.h"
#include "gui/experiment/ExpFrame.h"
#include "gui/experiment/ExpPanes.h"
#include "gui/experiment/ExpTemplate.h"
#include "gui/experiment/ExpTreeView.h"
#include "core/measurement/DaqExpGroups.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqProject.h"
#include <QGuiApplication>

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
#include "core/projectbase/BaseProject.h"
#include "core/project/VARNOProject.h"
#include "gui/acquisition/SoundOutput.h"
#include "gui/app/AppHelpers.h"
#include "gui/app/AppIds.h"
#include "gui/app/CommandIds.h"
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
#include "gui/views/DlgPicture.h"
#include "gui/views/DlgCavPcView.h"
#include "gui/views/DlgCompSplBySingleIP.h"
#include "gui/views/DlgCompStAcSplBySingleIP.h"
#include "gui/views/ResultViewTemplates.h"
#include "gui/views/ResultWindow.h"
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
#include <QMdiArea>
#include <QGuiApplication>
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
}

CVARNOApp::Services& CVARNOApp::GetServices()
{
    static Services services;
    return services;
}

CVARNOApp* GetVARNOApp() { return dynamic_cast<CVARNOApp*>(AfxGetApp()); }

namespace {
// A comparison of the group keyed by and parented to the main frame, when
// the frame has none of that kind yet.
template <class Comparison>
void OpenGroupComparison(CVARNOExp* group, QWidget* frame)
{
    auto* daq = group ? dynamic_cast<CDaqProject*>(group->GetOwner()) : nullptr;
    if (!daq)
        return;
    Comparison* comparison = Comparison::CreateInstance(frame, frame);
    if (!comparison)
        return;
    comparison->SetElement(daq);
    CMElementList groups;
    groups.Add(group);
    comparison->SetElementList(groups);
    comparison->Create();
    comparison->show();
}
} // namespace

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
    // The experiment documents no longer reach this application.
    if (ExperimentShell() == m_expShell.get())
        SetExperimentShell(nullptr);
    SetOpenDAQRawDataHook(nullptr);
    SetCloseExperimentDocumentsHook(nullptr);
    CVARNODoc::SetNewProjectHandler(nullptr);
    // The result windows stop asking this application.
    SetResultViewContextProvider(nullptr);
    CResultWindow::SetOptionsSheetRunner(nullptr);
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
    // The result windows' options command runs the application's sheet.
    CResultWindow::SetOptionsSheetRunner([this](QWidget* parent) { return RunOptionsSheet(parent); });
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
    // The experiment property list of a DAQ project (1110, and 1213 that
    // forwards to it): one dialog per main window.
    GetServices().openExperimentProperties = [](CDaqProject* project, QWidget* frame) {
        CDlgExpProperty2::Open(project, frame);
    };
    // The data management of an experiment group (1091) and the two data
    // comparisons of a group keyed by the main frame (1080, 1081).
    GetServices().openDataManagement = [](CVARNOExp* group, QWidget* frame) {
        CDlgDaqDataManagement::Open(group, frame);
    };
    GetServices().openExpDataComparison = [](CVARNOExp* group, QWidget* frame) {
        OpenGroupComparison<CDlgExpDataComp>(group, frame);
    };
    GetServices().openLocalPointComparison = [](CVARNOExp* group, QWidget* frame) {
        OpenGroupComparison<CDlgExpLPDataComp>(group, frame);
    };
    // Its OK makes the measurement's experiment document. A document whose
    // channels could not be set up is closed again (the document has said
    // why), so the next OK can make a new one.
    CDlgExpProperty2::SetDocumentCreator([](CDaqProject& project, const CExpInfoList& records) {
        CExpInfoList copy;
        for (const CExpInfo& r : records)
            copy.AddTail(r);
        int setup = 0;
        CExpDoc* doc = CExpDoc::CreateForRun(&project, copy, &setup);
        if (!doc)
            return 0;
        if (setup == 0) {
            doc->CloseDocument();
            return -1;
        }
        return 1;
    });
    // Its "Table" and "Pictures" buttons.
    InstallMeasurementSetupHooks();
    // The sensor window and the channel database's import and export.
    RegisterSensorViewTemplate(*this);
    GetServices().channelDatabase = [this](QWidget* parent) {
        if (CVARNOProject* root = GetRootProject())
            RunChannelDBCommand(*root, parent, QGuiApplication::keyboardModifiers());
    };
    // The plan list: managing plans (1223) or choosing one to view or apply (1226).
    GetServices().showExpPlanList = [this](int mode, QWidget* parent) {
        if (CDlgExpPlanList* list = CDlgExpPlanList::ShowExpPlanList(GetRootProject(), parent))
            list->SetMode(mode);
    };
    // The planning as one workbook (1229, 1230). A failure says why here;
    // the command then reports the outcome. A failed import leaves the
    // planning as it was; a successful one marks the project modified.
    auto planWorkbook = [this](const QString& path, bool importing) {
        CVARNOProject* root = GetRootProject();
        if (!root)
            return false;
        CExpPlanIO io(*root);
        QString error;
        const bool ok = importing ? io.Import(path, &error) : io.Export(path, &error);
        if (!ok) {
            if (!error.isEmpty())
                AfxMessageBox(error, MB_OK | MB_ICONWARNING);
            return false;
        }
        if (importing && GetProjectDocument())
            GetProjectDocument()->SetModifiedFlag(TRUE);
        return true;
    };
    GetServices().exportExpPlans = [planWorkbook](const QString& path) { return planWorkbook(path, false); };
    GetServices().importExpPlans = [planWorkbook](const QString& path) { return planWorkbook(path, true); };
    // The sensor assignment (1225) and the add-subsystem dialog of the plan
    // windows, on the open project.
    GetServices().assignSensors = [this](QWidget* parent) { RunAssignSensors(GetRootProject(), parent, false); };
    InstallPlanAddSubsystemDialogs([]() -> CVARNOProject* {
        CVARNOApp* app = GetVARNOApp();
        return app ? app->GetRootProject() : nullptr;
    });
    // ---- Universal files: the import's dialogs, command 1156's system
    // choice, analysis projects from external data (1155 without a DAQ
    // project, then 0x241C), the pre-processing wizard (1231) and the sensor
    // window steps it opens. The main frame is asked for at each use.
    {
        auto frameOf = []() -> CMainFrame* {
            CVARNOApp* app = GetVARNOApp();
            return app ? app->GetMainFrame() : nullptr;
        };
        UFImportPrompts prompts = MakeUFImportPrompts([frameOf]() -> QWidget* { return frameOf(); });
        // The subsystem chooser opens the model view beside it.
        prompts.subsystemChooser = [frameOf, chooser = prompts.subsystemChooser](
                                       UINT message, CMElement* element, const CZuSubsystemTable& subsystems) {
            chooser(message, element, subsystems);
            CVARNOApp* app = GetVARNOApp();
            CModelProject* model = app && app->GetRootProject() ? app->GetRootProject()->GetModelProject() : nullptr;
            if (model && frameOf())
                app->OpenModelView(model->GetModelData(TRUE), frameOf()->Handle());
        };
        SetUFImportPrompts(prompts);
        GetServices().chooseDaqSystem = [](QWidget*) {
            CVARNOApp* app = GetVARNOApp();
            if (!app || !app->GetRootProject())
                return -1;
            CMkExtDaqProject maker(app->GetRootProject());
            const int choice = maker.SelectDAQSystem();
            // The new external project's tab is the active one: the wizard opens on it.
            if (choice == 1 && maker.GetProject())
                app->SendFrameCommand(PlanningIds::OpenWizardCommand);
            return choice;
        };
        GetServices().newExternalAnalysis = [](QWidget*) {
            CVARNOApp* app = GetVARNOApp();
            if (!app || !app->GetRootProject())
                return;
            CMkExtAnaProject maker(app->GetRootProject());
            maker.CreateAnalysisProject();
        };
        GetServices().analysisFromExternalData = [](CZuSubsystemTable* table, void* source) {
            CVARNOApp* app = GetVARNOApp();
            CVARNOProject* root = app ? app->GetRootProject() : nullptr;
            // Only an analysis project that is still in the project.
            CAnalysisProject* project = nullptr;
            for (int i = 0; root && i < root->GetProjectCount(); ++i)
                if (auto* p = dynamic_cast<CAnalysisProject*>(root->GetProjectAt(i)); p && static_cast<void*>(p) == source)
                    project = p;
            if (!table || !project)
                return;
            CMkExtAnaProject maker(root);
            maker.SetAnalysisProject(project);
            if (maker.SetSources(*table))
                if (CVARNODoc* doc = app->GetProjectDocument())
                    doc->SetModifiedFlag(TRUE);
        };
        GetServices().openPreprocessingWizard = [](CBaseProject* project, QWidget* parent) {
            CDlgWizHALVMenu* menu = CDlgWizHALVMenu::CreateInstance();
            if (auto* frame = dynamic_cast<CMainFrame*>(parent))
                menu->WatchProjectWindow(frame->ProjectWindow());
            menu->SetProject(dynamic_cast<CExtUFDaqProject*>(project));
            // The menu has no parent, so the window manager would keep it
            // behind the main window that was just clicked: it is shown
            // restored, raised and activated.
            menu->setWindowState(menu->windowState() & ~Qt::WindowMinimized);
            menu->show();
            menu->raise();
            menu->activateWindow();
        };
        // The sensor configuration steps: the sensor window, then its import.
        auto sensorStep = [frameOf](UINT command) {
            return [frameOf, command](CExtUFDaqProject*, QWidget*) {
                CVARNOApp* app = GetVARNOApp();
                CVARNOProject* root = app ? app->GetRootProject() : nullptr;
                if (!root || !frameOf() || !app->OpenSensorView(root->GetSensorProject(), frameOf()->Handle()))
                    return;
                if (command != 0)
                    app->ExecuteCommand(command);
            };
        };
        SetPreprocessingStepOpener(PreprocessingStep::SensorWorkbookImport, sensorStep(SensorWindowCmd::ImportWorkbook));
        SetPreprocessingStepOpener(PreprocessingStep::SensorTextImport, sensorStep(SensorWindowCmd::ImportText));
        SetPreprocessingStepOpener(PreprocessingStep::SensorWindow, sensorStep(0));
        // The sensor assignment: from a local points file first (the dialog
        // only when one was read), or at once.
        auto assignStep = [](bool importFirst) {
            return [importFirst](CExtUFDaqProject*, QWidget* w) {
                CVARNOApp* app = GetVARNOApp();
                RunAssignSensors(app ? app->GetRootProject() : nullptr, w, importFirst);
            };
        };
        SetPreprocessingStepOpener(PreprocessingStep::SensorAssignmentFromFile, assignStep(true));
        SetPreprocessingStepOpener(PreprocessingStep::SensorAssignment, assignStep(false));
        // The plan steps and the short names of subsystems: the plan dialogs,
        // parented to the main frame so that closing the wizard menu never
        // closes an editor with unsaved changes.
        auto planParent = [](QWidget* given) -> QWidget* {
            CVARNOApp* app = GetVARNOApp();
            QWidget* frame = app ? app->GetMainFrame() : nullptr;
            return frame ? frame : given;
        };
        SetPreprocessingStepOpener(PreprocessingStep::MaxChannels, [planParent](CExtUFDaqProject* p, QWidget* w) {
            RunMaxChannelCount(p, planParent(w));
        });
        SetPreprocessingStepOpener(PreprocessingStep::NewPlan, [planParent](CExtUFDaqProject* p, QWidget* w) {
            OpenPlanEditor(p, planParent(w));
        });
        SetPreprocessingStepOpener(PreprocessingStep::PlanList, [planParent](CExtUFDaqProject* p, QWidget* w) {
            OpenPlanListDialog(p, planParent(w));
        });
        SetPreprocessingStepOpener(PreprocessingStep::SubsystemShortNames, [](CExtUFDaqProject* p, QWidget* w) {
            CVARNOApp* app = GetVARNOApp();
            // Without an external project (the import dialog) the short names
            // are the open project's: its model project leads to them.
            CBaseProject* project = p;
            if (!project && app && app->GetRootProject())
                project = app->GetRootProject()->GetModelProject();
            RunSubsystemShortNames(project, w);
        });
    }
    // The experiment window ("DAQSystem", resource 104): its template, the
    // shell through which its documents open windows and reach the main
    // window, the stored experiment of an automation client, the closing
    // with the project, and the experiment tree's rules for the forwarders
    // 1214-1217 (the property window 1110 is filled by its own dialog).
    {
        auto expTemplate = std::make_unique<CExpDocTemplate>([this] { return m_pMainWnd ? m_pMainWnd->MdiArea() : nullptr; });
        CExpDocTemplate* templ = expTemplate.get();
        RegisterTemplate(std::move(expTemplate));
        // Its windows' chart panes and options sheet.
        InstallExpWindowParts();
        ExpShellLinks links;
        links.newDocument = [this](BOOL force) { return NewDAQSystemDocument(force); };
        links.openDocumentFor = [this](CMElement* e) { return OpenDAQSystemDocumentFor(e); };
        links.sendMainWindowCommand = [this](UINT id) { SendFrameCommand(id); };
        links.shuttingDown = [this] { return m_pMainWnd && m_pMainWnd->IsClosing(); };
        m_expShell = std::make_unique<CExpShell>(*templ, std::move(links));
        SetExperimentShell(m_expShell.get());
        SetOpenDAQRawDataHook([](CMElement* daq, CMElement* experiment) -> CMElement* {
            auto* project = dynamic_cast<CDaqProject*>(daq);
            auto* e = dynamic_cast<CDAQExperiment*>(experiment);
            return project && e ? project->OpenExperimentDocument(e) : nullptr;
        });
        // The windows that show the project's experiments go with it.
        SetCloseExperimentDocumentsHook([this] {
            if (auto* t = dynamic_cast<CExpDocTemplate*>(FindViewTemplate(QStringLiteral("DAQSystem"))))
                t->CloseAllDocuments(true);
            CDlgDaqDataManagement::DestroyInstance();
            if (m_pMainWnd) {
                CDlgExpDataComp::DestroyInstance(m_pMainWnd);
                CDlgExpLPDataComp::DestroyInstance(m_pMainWnd);
            }
        });
        GetServices().experimentTreeEnables = [this](UINT id) {
            QMdiSubWindow* active = m_pMainWnd ? m_pMainWnd->MdiArea()->activeSubWindow() : nullptr;
            auto* frame = qobject_cast<CExpFrame*>(active);
            return frame && frame->TreeView() && frame->TreeView()->IsCommandEnabled(id);
        };
    }
    // The result windows: their templates, and what a new one takes from
    // the open project.
    for (auto& t : CreateResultViewTemplates())
        RegisterTemplate(std::move(t));
    // The picture elements open and close their windows through the picture window.
    CDlgPicture::InstallPictureWindows();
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
    // The SPL comparisons of an RPM analysis (0x2414, 0x2415): one window of
    // each kind per analysis project; a project that has one keeps it as it is.
    GetServices().showSplBySingleInput = [](CAnalysisProject* project, const QString& target,
                                            CZuRpmMultiVecFunc* table, QWidget* parent) {
        std::unique_ptr<CZuRpmMultiVecFunc> owned(table);
        CDlgCompSplBySingleIP* window = CDlgCompSplBySingleIP::CreateInstance(project, parent);
        if (!window)
            return;
        window->SetTargetSubsystem(target);
        window->SetEnergyTable(owned.release());
        window->show();
    };
    GetServices().showStAcSplBySingleInput = [](CAnalysisProject* project, const QString& target,
                                                const CZuSubsystemTable& sources, QWidget* parent) {
        if (!project || CDlgCompStAcSplBySingleIP::FindInstance(project))
            return;
        const CZuRpmMultiVecFunc* table = nullptr;
        {
            CWaitCursor wait;
            table = dynamic_cast<CZuRpmMultiVecFunc*>(project->CalcSPLBySingleInput(target, sources, 0));
        }
        if (!table)
            return;
        CDlgCompStAcSplBySingleIP* window = CDlgCompStAcSplBySingleIP::CreateInstance(project, parent);
        if (!window)
            return;
        window->SetTargetSubsystem(target);
        window->SetSplTable(table);
        window->show();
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

    // A switch is one of the known names after "/" or "-"; every other
    // argument is a file, so an absolute path ("/home/...") opens too.
    QString file;
    bool demo = false;
    for (const QString& a : arguments) {
        const QString name = (a.startsWith(QLatin1Char('/')) || a.startsWith(QLatin1Char('-'))) ? a.mid(1).toLower() : QString();
        if (name == QLatin1String("demo"))
            demo = true;
        else if (name == QLatin1String("embedding") || name == QLatin1String("automation"))
            m_automationStart = true;
        else if (IsShellSwitch(name))
            continue;
        else if (file.isEmpty() && !a.isEmpty())
            file = QFileInfo(a).absoluteFilePath();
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
        // The demo shows the local-point comparison of its experiments: its
        // switch is turned on unless the user has set it.
        int localPoints = 0;
        if (!ReadOptionInt(FrameIds::OptLocalPointComparison, &localPoints))
            WriteOptionInt(FrameIds::OptLocalPointComparison, 1);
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
