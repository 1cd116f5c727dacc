// The planning feature: the sensor window, the plan dialogs, the channel
// database, and the import of universal files with its pre-processing
// wizard and the steps it opens.
#include "gui/app/Features.h"

#include "core/analysis/AnalysisProject.h"
#include "core/channels/SensorProject.h"
#include "core/model/ModelProject.h"
#include "core/modeldb/ModelData.h"
#include "core/planning/ExpPlanIO.h"
#include "core/planning/ExtUFDaqProject.h"
#include "core/planning/MkExtAnaProject.h"
#include "core/planning/MkExtDaqProject.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "gui/app/AppIds.h"
#include "gui/app/CommandIds.h"
#include "gui/app/MainFrame.h"
#include "gui/app/SensorViewOpening.h"
#include "gui/app/VARNOApp.h"
#include "gui/planning/ChannelDBCommand.h"
#include "gui/planning/DlgAssignSensors.h"
#include "gui/planning/DlgExpPlanAddSubsystem.h"
#include "gui/planning/DlgExpPlanList.h"
#include "gui/planning/DlgWizHALVMenu.h"
#include "gui/planning/PlanDialogs.h"
#include "gui/planning/PlanOptionDialogs.h"
#include "gui/planning/PreprocessingSteps.h"
#include "gui/planning/SensorWindow.h"
#include "gui/planning/UFImportDialogs.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QWindow>

namespace {

CMainFrame* FrameOf()
{
    CVARNOApp* app = GetVARNOApp();
    return app ? app->GetMainFrame() : nullptr;
}

// The import's dialogs. The subsystem chooser opens the model view beside it.
void InstallUFImportPrompts(CHookInstallations& hooks)
{
    UFImportPrompts prompts = MakeUFImportPrompts([]() -> QWidget* { return FrameOf(); });
    prompts.subsystemChooser = [chooser = prompts.subsystemChooser](UINT message, CMElement* element,
                                                                    const CZuSubsystemTable& subsystems) {
        chooser(message, element, subsystems);
        CVARNOApp* app = GetVARNOApp();
        CModelProject* model = app && app->GetRootProject() ? app->GetRootProject()->GetModelProject() : nullptr;
        if (model && FrameOf())
            app->OpenModelView(model->GetModelData(TRUE), FrameOf()->Handle());
    };
    hooks.Install(SetUFImportPrompts, prompts);
}

// The steps of the pre-processing wizard. The main frame is asked for at each use.
void InstallPreprocessingSteps(CHookInstallations& hooks)
{
    // A step's opener, installed for as long as the feature.
    auto install = [&hooks](int step, PreprocessingStepOpener opener) {
        hooks.Install([step](PreprocessingStepOpener o) { return SetPreprocessingStepOpener(step, std::move(o)); },
                      std::move(opener));
    };
    // The sensor configuration steps: the sensor window, then its import.
    auto sensorStep = [](UINT command) {
        return [command](CExtUFDaqProject*, QWidget*) {
            CVARNOApp* app = GetVARNOApp();
            CVARNOProject* root = app ? app->GetRootProject() : nullptr;
            if (!root || !FrameOf() || !app->OpenSensorView(root->GetSensorProject(), FrameOf()->Handle()))
                return;
            if (command != 0)
                app->ExecuteCommand(command);
        };
    };
    install(PreprocessingStep::SensorWorkbookImport, sensorStep(SensorWindowCmd::ImportWorkbook));
    install(PreprocessingStep::SensorTextImport, sensorStep(SensorWindowCmd::ImportText));
    install(PreprocessingStep::SensorWindow, sensorStep(0));
    // The sensor assignment: from a local points file first (the dialog
    // only when one was read), or at once.
    auto assignStep = [](bool importFirst) {
        return [importFirst](CExtUFDaqProject*, QWidget* w) {
            CVARNOApp* app = GetVARNOApp();
            RunAssignSensors(app ? app->GetRootProject() : nullptr, w, importFirst);
        };
    };
    install(PreprocessingStep::SensorAssignmentFromFile, assignStep(true));
    install(PreprocessingStep::SensorAssignment, assignStep(false));
    // The plan steps and the short names of subsystems: the plan dialogs,
    // parented to the main frame so that closing the wizard menu never
    // closes an editor with unsaved changes.
    auto planParent = [](QWidget* given) -> QWidget* {
        QWidget* frame = FrameOf();
        return frame ? frame : given;
    };
    install(PreprocessingStep::MaxChannels, [planParent](CExtUFDaqProject* p, QWidget* w) {
        RunMaxChannelCount(p, planParent(w));
    });
    install(PreprocessingStep::NewPlan, [planParent](CExtUFDaqProject* p, QWidget* w) {
        OpenPlanEditor(p, planParent(w));
    });
    install(PreprocessingStep::PlanList, [planParent](CExtUFDaqProject* p, QWidget* w) {
        OpenPlanListDialog(p, planParent(w));
    });
    install(PreprocessingStep::SubsystemShortNames, [](CExtUFDaqProject* p, QWidget* w) {
        CVARNOApp* app = GetVARNOApp();
        // Without an external project (the import dialog) the short names
        // are the open project's: its model project leads to them.
        CBaseProject* project = p;
        if (!project && app && app->GetRootProject())
            project = app->GetRootProject()->GetModelProject();
        RunSubsystemShortNames(project, w);
    });
}

// The planning as one workbook. A failure says why here; the command then
// reports the outcome. A failed import leaves the planning as it was; a
// successful one marks the project modified.
bool PlanWorkbook(CVARNOApp& app, const QString& path, bool importing, QString* imported = nullptr)
{
    CVARNOProject* root = app.GetRootProject();
    if (!root)
        return false;
    CExpPlanIO io(*root);
    const CoreStatus done = importing ? io.Import(path) : io.Export(path);
    if (!done.ok()) {
        ShowStatus(done, MB_OK | MB_ICONWARNING);
        return false;
    }
    if (importing) {
        // Every plan is new: the plan windows let go of the old ones.
        CDlgExpPlanList::PlansReplaced();
        if (app.GetProjectDocument())
            app.GetProjectDocument()->SetModifiedFlag(TRUE);
        if (imported) {
            const CExpPlanIO::ImportCounts& read = io.GetImported();
            *imported = FormatResString(FrameIds::PlansImported, {QFileInfo(path).fileName(), read.plans, read.unitLists,
                                                                  read.subsystems, io.GetChannelCount()});
        }
    }
    return true;
}

} // namespace

CHookInstallations InstallPlanningFeature(CVARNOApp& app)
{
    CHookInstallations hooks;
    // The sensor window.
    RegisterSensorViewTemplate(app);
    // The add-subsystem dialog of the plan windows, on the open project.
    InstallPlanAddSubsystemDialogs(
        []() -> CVARNOProject* {
            CVARNOApp* running = GetVARNOApp();
            return running ? running->GetRootProject() : nullptr;
        },
        &hooks);
    InstallUFImportPrompts(hooks);
    InstallPreprocessingSteps(hooks);
    return hooks;
}

void feature::ShowExpPlanList(CVARNOApp& app, int mode, QWidget* parent)
{
    if (CDlgExpPlanList* list = CDlgExpPlanList::ShowExpPlanList(app.GetRootProject(), parent))
        list->SetMode(mode);
}

void feature::AssignSensors(CVARNOApp& app, QWidget* parent)
{
    RunAssignSensors(app.GetRootProject(), parent, false);
}

bool feature::ExportExpPlans(CVARNOApp& app, const QString& path)
{
    return PlanWorkbook(app, path, false);
}

bool feature::ImportExpPlans(CVARNOApp& app, const QString& path, QString* imported)
{
    return PlanWorkbook(app, path, true, imported);
}

void feature::ChannelDatabase(CVARNOApp& app, QWidget* parent)
{
    if (CVARNOProject* root = app.GetRootProject())
        RunChannelDBCommand(*root, parent, QGuiApplication::keyboardModifiers());
}

int feature::ChooseDaqSystem(CVARNOApp& app)
{
    if (!app.GetRootProject())
        return -1;
    CMkExtDaqProject maker(app.GetRootProject());
    CoreStatus nodeTable;
    const int choice = maker.SelectDAQSystem(nodeTable);
    // A node table beside the project that could not be read: the new
    // project's is empty, and the user is told which table and field; one
    // that could not be written: which table and the system's reason.
    if (!nodeTable.ok())
        ShowStatus(nodeTable, MB_OK | MB_ICONEXCLAMATION);
    // The new external project's tab is the active one: the wizard opens on it.
    if (choice == 1 && maker.GetProject())
        app.SendFrameCommand(PlanningIds::OpenWizardCommand);
    return choice;
}

void feature::NewExternalAnalysis(CVARNOApp& app)
{
    if (!app.GetRootProject())
        return;
    CMkExtAnaProject maker(app.GetRootProject());
    maker.CreateAnalysisProject();
}

void feature::AnalysisFromExternalData(CVARNOApp& app, CZuSubsystemTable* table, void* source)
{
    CVARNOProject* root = app.GetRootProject();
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
        if (CVARNODoc* doc = app.GetProjectDocument())
            doc->SetModifiedFlag(TRUE);
}

void feature::OpenPreprocessingWizard(CBaseProject* project, QWidget* parent)
{
    CDlgWizHALVMenu* menu = CDlgWizHALVMenu::CreateInstance();
    if (auto* frame = dynamic_cast<CMainFrame*>(parent))
        menu->WatchProjectWindow(frame->ProjectWindow());
    menu->SetProject(dynamic_cast<CExtUFDaqProject*>(project));
    // The menu has no parent widget. Left at that, the window manager puts
    // the main window over it whenever that comes forward (after each
    // message box of a step, which belongs to the main window), and clicks
    // on the menu's next step land on the main window: it is made a window
    // of the main window, which window managers keep in front of it.
    if (QWindow* owner = parent ? parent->window()->windowHandle() : nullptr) {
        menu->winId();
        if (QWindow* own = menu->windowHandle())
            own->setTransientParent(owner);
    }
    // Shown restored, raised and activated.
    menu->setWindowState(menu->windowState() & ~Qt::WindowMinimized);
    menu->show();
    menu->raise();
    menu->activateWindow();
}
