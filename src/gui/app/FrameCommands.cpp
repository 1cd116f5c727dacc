// The main frame's command table: each command with the rule that enables
// it, the requests that dialogs and the project window send, and the
// result menus.
#include "gui/app/AppHelpers.h"
#include "gui/app/CommandIds.h"
#include "gui/app/Features.h"
#include "gui/app/MainFrame.h"
#include "gui/app/VARNOApp.h"

#include "core/acquisition/MultiTLXInterface.h"
#include "core/analysis/AnalysisFolders.h"
#include "core/analysis/AnalysisProject.h"
#include "core/analysis/ZuOTResultData.h"
#include "core/analysis/ZuRpmResultData.h"
#include "core/channels/SensorProject.h"
#include "core/measurement/DaqExpGroups.h"
#include "core/measurement/DaqProject.h"
#include "core/planning/ExtUFDaqProject.h"
#include "core/model/ModelProject.h"
#include "core/modeldb/ModelData.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "core/results/ZuOTFunc.h"
#include "core/results/ZuOTSelFuncs.h"
#include "core/results/ZuRpmFunc.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "gui/analysis/AnalysisPages.h"
#include "gui/analysis/CalcDialogs.h"
#include "gui/acquisition/DlgOmraStatus.h"
#include "gui/analysis/DlgDaqERComp.h"
#include "gui/model/ModelImporter.h"
#include "gui/project/DockTreeWnd.h"
#include "gui/ui/CloseWithElement.h"
#include "gui/ui/DialogRunner.h"
#include "gui/ui/DlgRename.h"
#include "gui/ui/PropertySheet.h"
#include "gui/views/ResultViewRouting.h"
#include "platform/Commands.h"
#include "platform/Format.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "platform/UiSink.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMdiArea>
#include <QMenu>

namespace {

// Lets FillResultMenu recognise the menus that are filled with results and leave the others
// untouched.
bool IsResultListId(UINT id)
{
    for (UINT r : Cmd::ResultListIds)
        if (r == id)
            return true;
    return false;
}

// The subsystem of an RPM or order-tracking power-contribution function;
// false for anything else.
bool PowerContributionSubsystem(const CMElement* element, QString& name)
{
    // The name is written only together with a true return. A null element gives false, because a
    // dynamic_cast of null is null.
    if (auto* rpm = dynamic_cast<const CZuRpmPcFunc*>(element)) {
        name = rpm->GetSubsystemName();
        return true;
    }
    if (auto* ot = dynamic_cast<const CZuOTPcFunc*>(element)) {
        name = ot->GetSubsystemName();
        return true;
    }
    return false;
}

// Project type and data class have to agree: RPM result data selected under an order tracking
// project does not count, nor does any element under a project of a third type.
bool IsResultOf(const CAnalysisProject* project, const CMElement* element)
{
    if (!project || !element)
        return false;
    if (project->GetProjectType() == CAnalysisProject::kRpmAnalysis)
        return dynamic_cast<const CZuRpmResultData*>(element) != nullptr;
    return project->GetProjectType() == CAnalysisProject::kOrderTracking &&
           dynamic_cast<const CZuOTResultData*>(element) != nullptr;
}

// Goes by the element's kind, not its class, so it does not tell RPM functions from order tracking
// ones. Callers that need the difference cast afterwards.
bool IsLevelFunction(const CMElement* element)
{
    return element && (element->GetKind() == ElementKind::VibrationLevel || element->GetKind() == ElementKind::Spl);
}

// The results of the analysis projects, which calculating their input
// powers again deletes: one line per project that has any, its name and
// each result with what was computed from it. Empty when none has results.
QString ResultsOfAnalyses(const CVARNOProject& root)
{
    CMElementList projects;
    root.GetAnalysisProjects(projects);
    QStringList lines;
    for (CMElement* e : projects) {
        CMElementList results;
        // The cast relies on GetAnalysisProjects listing nothing but analysis projects. A project
        // without results gets no line: with P1 empty and P2 holding two results, the text is the
        // single line "P2: " followed by both entries, separated by a comma.
        if (static_cast<CAnalysisProject*>(e)->GetResults(results) == 0)
            continue;
        QStringList names;
        for (CMElement* result : results)
            names << app_helpers::ResultWithDerived(*result);
        lines << e->GetName() + QStringLiteral(": ") + names.join(QStringLiteral(", "));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// ---------------------------------------------------------------- selection

CBaseProject* CMainFrame::SelectedProject() const { return m_app->GetProject(-1); }

// With several elements selected this is the first of them, and null with none. Commands that must
// have exactly one element count the selection themselves, as singleGroup does below.
CMElement* CMainFrame::SelectedElement() const
{
    CMElementList list;
    return m_app->GetSelectedElements(list) > 0 ? list[0] : nullptr;
}

// Requests arrive by message with a project pointer that may have been removed from the root
// since. The handlers for the calculations call this before they use the project; a negative index
// or a missing root means it is no longer there.
bool CMainFrame::IsLiveAnalysis(const CAnalysisProject* project) const
{
    CVARNOProject* root = m_app->GetRootProject();
    return project && root && root->IndexOfProject(project) >= 0;
}

// The message handlers are registered on m_handle, not on the frame, so a message event sent to
// the frame is passed on and gets its answer from there.
bool CMainFrame::event(QEvent* e)
{
    // Dialogs that know the frame as their parent send their messages to it.
    if (e->type() == CMessageEvent::EventType())
        return QCoreApplication::sendEvent(m_handle, e);
    return QMainWindow::event(e);
}

// ---------------------------------------------------------------- table

void CMainFrame::InstallProjectCommands()
{
    // The small lambdas below look the selection up whenever they are called, so rules and
    // handlers see the current tab, not the one at installation. They are captured by value
    // because the command table goes on using them after this function has returned.
    CCmdTarget& c = m_commands;
    auto project = [this] { return SelectedProject(); };
    // Null when the selected project is of another kind, which is what the rules test to disable a
    // command.
    auto daq = [this] { return dynamic_cast<CDaqProject*>(SelectedProject()); };
    auto analysis = [this] { return dynamic_cast<CAnalysisProject*>(SelectedProject()); };
    auto root = [this] { return m_app->GetRootProject(); };
    auto group = [this]() -> CVARNOExp* { return dynamic_cast<CVARNOExp*>(SelectedElement()); };
    // Stricter than group: two selected groups give null here, while group takes the first one.
    auto singleGroup = [this]() -> CVARNOExp* {
        CMElementList list;
        return m_app->GetSelectedElements(list) == 1 ? dynamic_cast<CVARNOExp*>(list[0]) : nullptr;
    };
    auto acquisitionDaq = [daq]() -> CDaqProject* {
        CDaqProject* p = daq();
        // External DAQ projects are left out, which disables the commands for settings, run setup
        // and experiment properties on them.
        return p && p->GetKind() != ElementKind::ExternalDaqProject ? p : nullptr;
    };
    // Null without a root as well as without a model project, so callers need one test for both.
    auto modelProject = [root]() -> CModelProject* { return root() ? root()->GetModelProject() : nullptr; };

    // The rule asks for any selected project, the handler for a model project; without a model the
    // command does nothing.
    AddCommandRule(c, Cmd::ModelView, [project] { return project() != nullptr; }, [this, modelProject] {
        if (CModelProject* model = modelProject())
            m_app->OpenModelView(model->GetModelData(TRUE), m_handle);
    });
    AddCommandRule(c, Cmd::SourceTargetDefinition, [root] { return root() != nullptr; }, [this, root] {
        if (CDlgSrcTrgDefinition* dlg = CDlgSrcTrgDefinition::Open(root(), this))
            dlg->WatchProjectWindow(m_projectWindow);
    });
    // The handler uses the root and its sensor project without a test of its own, so it counts on
    // this rule holding when it runs. Other handlers in this table do the same with the selection,
    // so loosening a rule means adding a test to its handler.
    AddCommandRule(c, Cmd::SensorView,
                   [this, root] { return root() && root()->GetSensorProject() && m_app->FindViewTemplate(QLatin1String(ResultViewDoc::kSensorView)); },
                   [this, root] { m_app->OpenSensorView(root()->GetSensorProject(), m_handle); });
    AddCommandRule(c, Cmd::DaqSettings, [acquisitionDaq] { return acquisitionDaq() != nullptr; },
                   [this, acquisitionDaq] { EditDAQSettings(acquisitionDaq(), FALSE); });
    AddCommandRule(c, Cmd::DaqRunSetup, [acquisitionDaq] { return acquisitionDaq() != nullptr; },
                   [this, acquisitionDaq] { EditDAQRunSetup(acquisitionDaq(), FALSE); });
    AddCommandRule(c, Cmd::ExperimentProperties, [acquisitionDaq] { return acquisitionDaq() != nullptr; },
                   [this, acquisitionDaq] { feature::OpenExperimentProperties(acquisitionDaq(), this); });
    AddCommandRule(c, Cmd::DataManagement, [singleGroup] { return singleGroup() != nullptr; },
                   [this, singleGroup] { feature::OpenDataManagement(singleGroup(), this); });
    // Needs an external DAQ project and exactly one selected group, while recalculating the whole
    // project below takes any DAQ project.
    AddCommandRule(c, Cmd::RecalculateGroup,
                   [daq, singleGroup] { return daq() && daq()->GetKind() == ElementKind::ExternalDaqProject && singleGroup(); },
                   [this] { RecalculateGroup(); });
    AddCommandRule(c, Cmd::RecalculateDaqProject, [daq] { return daq() != nullptr; }, [this] { RecalculateDAQProject(); });
    // No project has to be selected: the command asks for the DAQ project itself, and a model is
    // the one condition here.
    AddCommandRule(c, Cmd::NewAnalysisProject, [modelProject] { return modelProject() != nullptr; }, [this] { NewAnalysisProject(); });
    AddCommandRule(c, Cmd::InputIdentification,
                   [analysis] {
                       CAnalysisProject* p = analysis();
                       if (!p)
                           return false;
                       CMElementList functions;
                       // Identification is offered as long as no input power function exists; a
                       // missing folder counts as none. An empty folder keeps the command enabled,
                       // one function in it disables it.
                       return !p->FindInputPowerFolder() || p->GetInputPowerFunctions(functions) == 0;
                   },
                   [this] { StartInputIdentification(); });
    AddCommandRule(c, Cmd::EnergyResponse, [analysis] { return analysis() != nullptr; }, [this, analysis] {
        CZuSubsystemTable inputs;
        // The chooser offers the subsystems that already have input powers, so identification has
        // to come first; before it the list has no names to offer.
        analysis()->GetInputPowerSubsystems(inputs);
        OpenCalcSubsystemChooser(Cmd::EnergyResponse, inputs.Names());
    });
    // Switched by an option of its own, read each time the rule is asked. The names offered are
    // the same as for the energy response; the command id decides which message the chooser sends.
    AddCommandRule(c, Cmd::SplBySingleInput, [analysis] { return GetOptionInt(FrameIds::OptSplBySingleInput) != 0 && analysis(); },
                   [this, analysis] {
                       CZuSubsystemTable inputs;
                       analysis()->GetInputPowerSubsystems(inputs);
                       OpenCalcSubsystemChooser(Cmd::SplBySingleInput, inputs.Names());
                   });
    AddCommandRule(c, Cmd::StAcSplBySingleInput, [analysis] { return GetOptionInt(FrameIds::OptStAcSplBySingleInput) != 0 && analysis(); },
                   [this, analysis] {
                       CZuSubsystemTable inputs;
                       analysis()->GetInputPowerSubsystems(inputs);
                       OpenCalcSubsystemChooser(Cmd::StAcSplBySingleInput, inputs.Names());
                   });
    // One rule for four commands. The id is captured by value, so each handler passes its own
    // command to CalcResultFunction; a reference would point to a loop variable that is gone by
    // then.
    for (UINT id : {Cmd::VibrationLevel, Cmd::SoundPressureLevel, Cmd::DominantPath, Cmd::PowerContribution})
        AddCommandRule(c, id, [this, analysis] { return IsResultOf(analysis(), SelectedElement()); }, [this, id] { CalcResultFunction(id); });
    AddCommandRule(c, Cmd::PowerContributionOut,
                   [this, root] {
                       QString name;
                       CMElement* e = SelectedElement();
                       // The root decides whether the subsystem is acoustic, so the command stays
                       // disabled without a root, for any other element, and for contributions at
                       // other subsystems.
                       return root() && PowerContributionSubsystem(e, name) && root()->IsAcoustic(name);
                   },
                   [this] { ShowPowerContribution(); });
    // Needs the DAQ project as the source of the measured side, besides a selected vibration or
    // sound pressure level.
    AddCommandRule(c, Cmd::CompareWithMeasurement,
                   [this, analysis] { return analysis() && analysis()->GetDAQProject() && IsLevelFunction(SelectedElement()); },
                   [this, analysis] {
                       CWaitCursor wait;
                       CMElement* e = SelectedElement();
                       // The rule goes by kind, so the class is found out here: RPM functions and
                       // order tracking functions have separate comparison methods.
                       if (auto* rpm = dynamic_cast<CZuRpmFunc*>(e))
                           analysis()->CreateExpComparison(rpm);
                       else if (auto* ot = dynamic_cast<CZuOTFunc*>(e))
                           analysis()->CreateExpComparisonOT(ot);
                   });
    AddCommandRule(c, Cmd::ResultSelection, [this, analysis] { return analysis() && IsLevelFunction(SelectedElement()); },
                   [this, analysis] {
                       // The dialog only collects the choice. Its OK comes back as
                       // Msg::BuildResultTables, and that handler builds the comparison.
                       if (CDlgSelectResult* dlg = CDlgSelectResult::Open(analysis(), SelectedElement(), this))
                           dlg->WatchProjectWindow(m_projectWindow);
                   });
    AddCommandRule(c, Cmd::DuplicateAnalysis, [analysis] { return analysis() != nullptr; }, [this] { DuplicateAnalysisProject(); });
    AddCommandRule(c, Cmd::InputPowerSources,
                   [this] {
                       // Either class of result data will do, and the project type is not asked,
                       // unlike in IsResultOf.
                       CMElement* e = SelectedElement();
                       return dynamic_cast<CZuRpmResultData*>(e) || dynamic_cast<CZuOTResultData*>(e);
                   },
                   [this] {
                       CPropertySheet sheet(FrameIds::InputPowerSourcesTitle, this);
                       auto* page = new CPPageIPSrcList;
                       page->SetResultData(SelectedElement());
                       sheet.AddPage(page);
                       sheet.DoModal();
                   });
    AddCommandRule(c, Cmd::AnalysisSettings, [analysis] { return analysis() != nullptr; },
                   [this, analysis] { EditAnalysisSettings(analysis(), FALSE); });
    AddCommandRule(c, Cmd::NewDaqProject,
                   [root] {
                       // A root without a DAQ project can always get one; a further one takes the
                       // option. Index 0 is the first DAQ project, so null there means there is
                       // none yet.
                       return root() && (GetOptionInt(FrameIds::OptSecondDaqProject) != 0 || !root()->GetDaqProject(0));
                   },
                   [this] { NewDAQProject(); });
    AddCommandRule(c, Cmd::CalcOptions, [daq] { return daq() != nullptr; }, [this, daq] { EditCalcOptions(daq(), FALSE); });
    AddCommandRule(c, Cmd::CompareExperimentData, [group] { return group() != nullptr; },
                   [this, group] { feature::OpenExpDataComparison(group(), this); });
    AddCommandRule(c, Cmd::CompareLocalPoints,
                   [group] { return GetOptionInt(FrameIds::OptLocalPointComparison) != 0 && group(); },
                   [this, group] { feature::OpenLocalPointComparison(group(), this); });
    AddCommandRule(c, Cmd::EnergyRatioComparison, [daq] { return daq() != nullptr; }, [this, daq] {
        // An open comparison may belong to another DAQ project, so it is closed first and a new
        // one is opened for the project selected now.
        CDlgDaqERComp::DestroyInstance();
        // It reads the DAQ project's band set: it goes before the project.
        if (CDlgDaqERComp* dlg = CDlgDaqERComp::Open(daq(), this))
            CloseWithElement(dlg, daq());
    });
    auto daqOrAnalysis = [daq, analysis] { return daq() || analysis(); };
    AddCommandRule(c, Cmd::RenameProject, daqOrAnalysis, [this, project] {
        CBaseProject* p = project();
        CVARNOProject* owner = m_app->GetRootProject();
        if (!owner)
            return;
        CDlgRename dlg(p->GetName(), m_projectWindow);
        // The dialog can ask the root about a name before it closes. The project itself goes
        // along, so the check knows whose name is being changed. RenameProject has the last word
        // all the same, through its status.
        dlg.SetNameCheck([owner, p](const QString& name) { return owner->CheckProjectName(p, name); });
        if (RunDialog(dlg) != QDialog::Accepted || dlg.GetName().isEmpty())
            return;
        // Projects are found by name: no two children share one.
        const CoreStatus renamed = owner->RenameProject(p, dlg.GetName());
        // A refused name ends the command before the tab text and the modified flag are touched,
        // so tab and project keep the same name.
        if (!renamed.ok()) {
            ShowStatus(renamed, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        m_projectWindow->RenameTab(m_app->GetActiveProjectIndex(), dlg.GetName());
        if (CVARNODoc* doc = GetOpenProjectDocument())
            doc->SetModifiedFlag(TRUE);
    });
    AddCommandRule(c, Cmd::RemoveProject, daqOrAnalysis, [project] {
        CBaseProject* p = project();
        // The name for the question is read while the project still exists; after RemoveProject
        // the pointer is not used again.
        if (AfxMessageBox(FormatResString(FrameIds::RemoveProjectQuestion, {p->GetName()}), MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        if (CVARNODoc* doc = GetOpenProjectDocument()) {
            doc->RemoveProject(p);
            doc->SetModifiedFlag(TRUE);
        }
    });
    AddCommandRule(c, Cmd::ReplaceAnalyticalModel, [modelProject] { return modelProject() && modelProject()->GetASEAModelData(); },
                   [modelProject] {
                       CModelImporter importer(GetOpenProjectDocument());
                       // The import runs inside ReplaceASEAModelData through the callback. The
                       // callback refers to the local importer, so it must not be kept beyond this
                       // call. The document is marked only when the replacement reports success.
                       if (modelProject()->ReplaceASEAModelData([&importer] { return importer.ImportASEAModel(); }))
                           if (CVARNODoc* doc = GetOpenProjectDocument())
                               doc->SetModifiedFlag(TRUE);
                   });
    AddCommandRule(c, Cmd::ReplaceHybridModel, [modelProject] { return modelProject() && modelProject()->GetHSEAModelData(); },
                   [root, modelProject] {
                       // The input powers are calculated again afterwards, which deletes
                       // the analysis results: the user decides before anything changes.
                       const QString results = ResultsOfAnalyses(*root());
                       // An empty text means that no analysis project has results, so there is
                       // nothing to lose and no question to ask.
                       if (!results.isEmpty()
                           && AfxMessageBox(FormatResString(FrameIds::ReplaceHybridQuestion, {results}), MB_YESNO | MB_ICONQUESTION)
                                  != IDYES)
                           return;
                       CModelImporter importer(GetOpenProjectDocument());
                       // A replacement that fails or is given up ends here, before the document is
                       // marked and before any input powers are calculated again.
                       if (!modelProject()->ReplaceHSEAModelData([&importer] { return importer.ImportHSEAModel(); }))
                           return;
                       if (CVARNODoc* doc = GetOpenProjectDocument())
                           doc->SetModifiedFlag(TRUE);
                       CMElementList analyses;
                       // Without analysis projects there are no input powers to renew, so the
                       // command ends without the messages below.
                       if (root()->GetAnalysisProjects(analyses) == 0)
                           return;
                       AfxMessageBox(FrameIds::ReplacedHybrid, MB_OK | MB_ICONINFORMATION);
                       // The model stays replaced whatever the identification gives:
                       // the last word names the analyses left without input powers.
                       QStringList notIdentified;
                       // True means that the input powers could be calculated for the analyses.
                       // Otherwise the list holds those left without them, shown one per line.
                       if (root()->RecalculateInputPowers(&notIdentified))
                           AfxMessageBox(FrameIds::Done, MB_OK | MB_ICONINFORMATION);
                       else
                           AfxMessageBox(FormatResString(FrameIds::ReplacedHybridNotIdentified, {notIdentified.join(QLatin1Char('\n'))}),
                                         MB_OK | MB_ICONWARNING);
                   });
    AddCommandRule(c, Cmd::ChannelDatabase, [root] { return root() && root()->GetSensorProject(); },
                   [this] { feature::ChannelDatabase(*m_app, this); });
    // Also an application command: with a document window active that one runs.
    c.OnUpdate(Cmd::InputPowerEditor, [this, modelProject](CCmdUI& ui) {
        // The rule and the handler below branch on the same condition, an active document window,
        // so the enabled state belongs to the command that will run. The qualified call uses the
        // base class version of the method on the application object, even if the application
        // overrides it.
        if (m_mdi->activeSubWindow())
            m_app->CCmdTarget::OnUpdateCmdUI(ui);
        else
            ui.Enable(modelProject() != nullptr);
    });
    c.OnCommand(Cmd::InputPowerEditor, [this, root, modelProject] {
        if (m_mdi->activeSubWindow()) {
            m_app->CCmdTarget::OnCmdMsg(Cmd::InputPowerEditor);
            return;
        }
        // The handler tests the model project itself; the model project being there also means
        // that the root used next is there.
        if (!modelProject())
            return;
        const BOOL done = root()->CreateGlobalClfs();
        // The couplings are part of the stored hybrid model.
        if (done)
            if (CVARNODoc* doc = GetOpenProjectDocument())
                doc->SetModifiedFlag(TRUE);
        // One message box serves both outcomes and only the text differs; the document was marked
        // above for success alone.
        AfxMessageBox(done ? FrameIds::ClfsDone : FrameIds::Failed, MB_OK | MB_ICONINFORMATION);
    });
    // Checks for CExtUFDaqProject but returns the base type. The external waterfall command below
    // casts it on to CDaqProject without a check, which counts on the class tested here being
    // derived from that one.
    auto external = [project]() -> CBaseProject* { return dynamic_cast<CExtUFDaqProject*>(project()); };
    AddCommandRule(c, Cmd::PreprocessingWizard, [external] { return external() != nullptr; },
                   [this, external] { feature::OpenPreprocessingWizard(external(), this); });
    AddCommandRule(c, Cmd::DaqDbCheck, [daq] { return daq() != nullptr; }, [this, daq] { feature::ShowDaqDbCheck(daq(), this); });
    // The acquisition units of the process as the hardware reports them.
    AddCommandRule(c, Cmd::UnitStatus, [] { return CDAQ::GetMultiInterface() != nullptr; },
                   [this] { CDlgOmraStatus::CreateInstance(CDAQ::GetMultiInterface(), this); });
    // Like the sensor view, this needs a registered view template as well as the project. The
    // number passed to OpenWaterfall separates the two waterfall commands: 0 for the external one,
    // 1 for the DAQ one.
    AddCommandRule(c, Cmd::WaterfallExternal,
                   [this, external] { return external() && m_app->FindViewTemplate(QLatin1String(ResultViewDoc::kWaterfallView)); },
                   [this, external] { m_app->OpenWaterfall(static_cast<CDaqProject*>(external()), 0, m_handle); });
    AddCommandRule(c, Cmd::WaterfallDaq, [this, daq] { return daq() && m_app->FindViewTemplate(QLatin1String(ResultViewDoc::kWaterfallView)); },
                   [this, daq] { m_app->OpenWaterfall(daq(), 1, m_handle); });
}

// ---------------------------------------------------------------- messages

void CMainFrame::InstallProjectMessages()
{
    // The first parameter carries the subsystem table, the second the project, both as plain
    // pointers. The sender and this cast have to agree on the types, since nothing checks them at
    // run time.
    m_handle->OnMessage(Msg::RunInputIdentification, [this](WPARAM w, LPARAM l) {
        return OnInputIdentification(reinterpret_cast<CZuSubsystemTable*>(w), reinterpret_cast<CAnalysisProject*>(l));
    });
    m_handle->OnMessage(Msg::RunHseaSolve, [this](WPARAM w, LPARAM l) {
        return OnEnergyResponse(reinterpret_cast<CZuSubsystemTable*>(w), reinterpret_cast<CAnalysisProject*>(l));
    });
    // Both per-source messages share a handler; the captured value of m tells it which of the two
    // arrived.
    for (UINT m : {Msg::OtPowerContributionMode1, Msg::OtPowerContributionMode2})
        m_handle->OnMessage(m, [this, m](WPARAM w, LPARAM l) {
            return OnPerSourceResults(m, reinterpret_cast<CZuSubsystemTable*>(w), reinterpret_cast<CAnalysisProject*>(l));
        });
    // Here the second parameter is no analysis project: it is passed on as an untyped pointer. A
    // message that lacks either pointer is ignored and answered with 0 as well.
    m_handle->OnMessage(Msg::AnalysisFromExternalData, [this](WPARAM w, LPARAM l) {
        if (w && l)
            feature::AnalysisFromExternalData(*m_app, reinterpret_cast<CZuSubsystemTable*>(w), reinterpret_cast<void*>(l));
        return LRESULT(0);
    });
    // The result chooser's OK: the comparison of its function with the
    // result data set chosen.
    m_handle->OnMessage(Msg::BuildResultTables, [this](WPARAM, LPARAM) {
        // The message carries no data, so everything is read from the open dialog. A closed
        // dialog, a project that has left the root, or no chosen result data ends the request.
        CDlgSelectResult* dlg = CDlgSelectResult::Get();
        if (!dlg || !IsLiveAnalysis(dlg->GetProject()) || !dlg->GetResultData())
            return LRESULT(0);
        CWaitCursor wait;
        CAnalysisProject* p = dlg->GetProject();
        // Function and result data must be of the same family, RPM with RPM or order tracking with
        // order tracking. A mixed pair falls through without a comparison.
        if (auto* rpm = dynamic_cast<CZuRpmFunc*>(dlg->GetFunction())) {
            if (auto* other = dynamic_cast<CZuRpmResultData*>(dlg->GetResultData()))
                p->CompareResult(rpm, other);
        } else if (auto* ot = dynamic_cast<CZuOTFunc*>(dlg->GetFunction())) {
            if (auto* other = dynamic_cast<CZuOTResultData*>(dlg->GetResultData()))
                p->CompareResultOT(ot, other);
        }
        return LRESULT(0);
    });
    m_handle->OnMessage(Msg::ResultMenuDown, [this](WPARAM, LPARAM) {
        CMElement* e = SelectedElement();
        // Anything but result data gets no menu, and none is built for it.
        if (!dynamic_cast<CZuRpmResultData*>(e) && !dynamic_cast<CZuOTResultData*>(e))
            return LRESULT(0);
        QMenu* menu = CreateResultContextMenu(this);
        // exec returns when the menu has been closed, so the menu can be deleted right after it.
        // With context menus switched off it is built and deleted unseen, and deleting a null menu
        // does nothing.
        if (menu && m_showContextMenus)
            menu->exec(QCursor::pos());
        delete menu;
        return LRESULT(0);
    });
}

// ---------------------------------------------------------------- result menus

void CMainFrame::FillResultMenu(QMenu* menu)
{
    // Replaces the items of a result list menu with the selected project's current results. The
    // menu is recognised by the command id of its first item, so it has to hold at least one item
    // beforehand; the ids set below keep that true for the next filling.
    const QList<QAction*> items = menu->actions();
    if (items.isEmpty())
        return;
    const UINT base = items.first()->property("commandId").toUInt();
    if (!IsResultListId(base))
        return;
    // The loop walks its own copy of the action list, so removing actions does not disturb it.
    // Only actions the menu owns are deleted; one that belongs elsewhere is just taken out.
    for (QAction* a : items) {
        menu->removeAction(a);
        if (a->parent() == menu)
            delete a;
    }
    CMElementList results;
    // Without a selected project the list stays empty and the menu shows the same placeholder as
    // for a project without results.
    if (CBaseProject* p = SelectedProject())
        p->Find(ElementKind::HybridResult, results, TRUE);
    if (results.GetSize() == 0) {
        QAction* none = menu->addAction(QStringLiteral("no result"));
        // The placeholder carries the base id although it is disabled: the next filling reads it
        // from the first item and would otherwise no longer recognise the menu.
        none->setProperty("commandId", base);
        none->setEnabled(false);
        return;
    }
    for (int i = 0; i < results.GetSize(); ++i) {
        QAction* a = menu->addAction(results[i]->GetName());
        // The ids count up from the base. With a base of 5000 and three results they are 5000,
        // 5001 and 5002, and the first item again carries the base.
        const UINT id = base + static_cast<UINT>(i);
        a->setProperty("commandId", id);
        // Only the base id has a handler; the others stay disabled.
        a->setEnabled(i == 0 && m_app->UpdateCommand(id).m_enabled);
        // Connected for the first result only, in line with the enabling above. The id is captured
        // by value because the action outlives this loop.
        if (i == 0)
            connect(a, &QAction::triggered, this, [this, id] { m_app->ExecuteCommand(id); });
    }
}

QMenu* CMainFrame::CreateResultContextMenu(QWidget* parent)
{
    // Builds the menu from the first popup of the resource. A missing or empty resource, or a
    // first entry that is not a popup, gives null, which callers must expect. The caller may
    // delete the menu when done, as the ResultMenuDown handler does; until then it is a child of
    // the given parent.
    const std::vector<MenuEntry>* popups = m_resources.Menu(FrameIds::ResultMenu);
    if (!popups || popups->empty() || popups->front().type != MenuEntry::Popup)
        return nullptr;
    auto* menu = new QMenu(popups->front().text, parent);
    FillMenu(menu, popups->front().children, false);
    return menu;
}
