// The main frame's analysis commands: a new analysis project, its settings
// and duplicate, the subsystem choosers of identification, energy response
// and the per-source results, and the results derived at a chosen subsystem.
#include "gui/app/AppHelpers.h"
#include "gui/app/CommandIds.h"
#include "gui/app/Features.h"
#include "gui/app/MainFrame.h"
#include "gui/app/VARNOApp.h"

#include "core/analysis/AnalysisFolders.h"
#include "core/analysis/AnalysisProject.h"
#include "core/analysis/CalcIEOptions.h"
#include "core/analysis/OTPcCreator.h"
#include "core/analysis/SingleInputEnergyTable.h"
#include "core/analysis/ZuOTResultData.h"
#include "core/analysis/ZuRpmResultData.h"
#include "core/bands/GfxUtil.h"
#include "core/measurement/DaqProject.h"
#include "core/model/ModelProject.h"
#include "core/modeldb/ModelData.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "core/projectbase/ProjectWindow.h"
#include "core/results/RPMOptions.h"
#include "core/results/ZuOTFunc.h"
#include "core/results/ZuOTSelFuncs.h"
#include "core/results/ZuRpmFunc.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "gui/analysis/AnalysisPages.h"
#include "gui/analysis/CalcDialogs.h"
#include "gui/measurement/CalcOptionPages.h"
#include "gui/measurement/RpmPages.h"
#include "gui/project/DockTreeWnd.h"
#include "gui/project/ProjectDialogs.h"
#include "gui/ui/DialogRunner.h"
#include "gui/ui/DlgSelectSubsystem.h"
#include "gui/views/DlgCompSplBySingleIP.h"
#include "platform/Exceptions.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "platform/UiSink.h"

#include <memory>

namespace {
// The texts this file shows.
constexpr UINT kDataNotMade = 7432; // "Failed to create data."
} // namespace

namespace {

// Adds the name once; with symmetric, also its left / right counterpart
// when the root knows it.
void AddNames(const CZuSubsystemTable& from, bool symmetric, const CVARNOProject* root, QStringList& names)
{
    // The result keeps the order of first appearance, and calls add up: names already in the list
    // from an earlier call are skipped, so several tables can be merged into one list. A
    // counterpart lands directly after its own name unless it is already there.
    for (const QString& name : from.Names()) {
        if (!names.contains(name))
            names.append(name);
        if (!symmetric)
            continue;
        // GetSymmetricSubsystem writes the counterpart into its argument, so it works on a copy
        // and the table's own name stays as it is. It has to run first in the condition, because
        // the later tests read what it wrote. With a null root no counterpart is added.
        QString mirrored = name;
        if (CGfxUtil::GetSymmetricSubsystem(mirrored) && root && root->HasSubsystem(mirrored) && !names.contains(mirrored))
            names.append(mirrored);
    }
}

} // namespace

// ---------------------------------------------------------------- projects

void CMainFrame::NewAnalysisProject()
{
    // Runs from the choice of DAQ project through the analysis type and the RPMs to the creation,
    // then on to the settings and identification. The ways out before the creation leave no
    // analysis project behind; cancelling the settings afterwards keeps the new project and just
    // skips identification.
    CVARNODoc* doc = GetOpenProjectDocument();
    CVARNOProject* root = m_app->GetRootProject();
    if (!doc || !root)
        return;
    CDlgSelectDaqProject select(this);
    root->GetDaqProjects(select.Candidates());
    if (RunDialog(select) != QDialog::Accepted)
        return;
    // A selection of another class and no selection at all both give null here and take the
    // external route.
    auto* daq = dynamic_cast<CDaqProject*>(select.GetSelectedProject());
    if (!daq) {
        // External data: the analysis project comes from universal files.
        feature::NewExternalAnalysis(*m_app);
        return;
    }
    const CDAQConfig* config = daq->GetDAQConfig();
    int kind = CAnalysisProject::kRpmAnalysis;
    CCalcOptions calcOptions;
    // The analysis type is asked for when the order tracking option is on and the DAQ project runs
    // in RPM mode 0, the mode with a start, an end and a step. Otherwise the kind stays at RPM
    // analysis without a question.
    if (GetOptionInt(FrameIds::OptOrderTracking) != 0 && config->GetRpmMode() == 0) {
        CDlgSelectAnalysisProjectType type(this);
        if (RunDialog(type) != QDialog::Accepted)
            return;
        kind = type.GetType();
        if (kind == CAnalysisProject::kOrderTracking) {
            calcOptions = *daq->GetCalcOptions();
            // Without orders an order tracking project would have nothing to work on, so the
            // command stops here, before anything is created.
            if (calcOptions.GetOrderList()->GetSize() == 0) {
                AfxMessageBox(FrameIds::NoOrders, MB_OK | MB_ICONWARNING);
                return;
            }
        }
    }
    CRPMOptions rpm;
    // Mode 0 hands over the range, for example start 1000, end 3000 and step 500 as three numbers.
    // Any other mode gives a list with the one fixed RPM as its single entry.
    if (config->GetRpmMode() == 0) {
        rpm.SetMode(CRPMOptions::kRangeMode);
        rpm.SetStartRpm(static_cast<float>(config->GetStartRpm()));
        rpm.SetEndRpm(static_cast<float>(config->GetEndRpm()));
        rpm.SetRpmStep(static_cast<float>(config->GetRpmStep()));
    } else {
        rpm.SetMode(CRPMOptions::kListMode);
        rpm.GetRpmList().Add(static_cast<float>(config->GetFixedRpm()));
    }
    // This becomes isNew in EditAnalysisSettings: the RPM page opens as kRangeOnly for an external
    // DAQ project with an RPM range, and as kViewOnly for the rest.
    const BOOL asNew = daq->GetKind() == ElementKind::ExternalDaqProject && config->GetRpmMode() == 0;
    CAnalysisProject* project = nullptr;
    if (kind == CAnalysisProject::kOrderTracking) {
        const COrderList& list = *calcOptions.GetOrderList();
        // The orders and the bandwidth come from the DAQ project's calculation options, fetched
        // into calcOptions above. That object stays filled only on the order tracking path, which
        // is why this branch may rely on it.
        std::vector<double> orders(list.begin(), list.end());
        project = doc->CreateOrderAnalysisProject(daq, &rpm, orders, calcOptions.GetOTBandWidth());
    } else {
        project = doc->CreateRpmAnalysisProject(daq, &rpm, daq->GetOctaveManagerEx());
    }
    if (!project)
        return;
    // The new project's tab is the selected project of what follows.
    m_projectWindow->ActivateTab(root->IndexOfProject(project));
    // The return value says that the settings were accepted, not that they were changed, so
    // accepting the defaults also leads on to identification.
    if (EditAnalysisSettings(project, asNew, TRUE))
        m_app->ExecuteCommand(Cmd::InputIdentification);
}

// Shows the settings sheet and returns TRUE on OK, changed or not; the document is marked as
// modified only when the stored records differ. isNew picks the mode of the RPM page, and made
// tells that page that the project has just been created.
BOOL CMainFrame::EditAnalysisSettings(CAnalysisProject* project, BOOL isNew, BOOL made)
{
    if (!project)
        return FALSE;
    const int orderTracking = GetOptionInt(FrameIds::OptOrderTracking);
    // A local holder that brings the project's orders and bandwidth to the order page. Nothing is
    // copied back from it, so this sheet does not alter the project's orders.
    CCalcOptions local;
    *local.GetOrderList() = project->GetOrders();
    local.SetOTBandWidth(project->GetOrderBandWidth());
    CDaqProject* daq = project->GetDAQProject();

    CPSheetAnaOptions sheet(FrameIds::AnalysisSettingsTitle, this);
    auto* rpm = new CPPageAnaRPMSetup;
    rpm->SetRPMOptions(&project->GetRPMOptions());
    rpm->SetMode(isNew ? CPPageAnaRPMSetup::kRangeOnly : CPPageAnaRPMSetup::kViewOnly);
    rpm->SetNewProject(made != FALSE);
    sheet.AddPage(rpm);
    // Without a DAQ project the input powers come from entered energies, so the page of input
    // energy options is left out.
    if (daq) {
        auto* ie = new CPPageCalcIEOptions;
        ie->SetOptions(&project->GetIEOptions());
        sheet.AddPage(ie);
    }
    auto* ref = new CPPageRefDaqProject;
    // The reference page is shown in both cases; without a DAQ project it gets a fixed text in
    // place of the name.
    ref->SetDaqProjectName(daq ? daq->GetName() : ResString(FrameIds::NoDaqProject));
    sheet.AddPage(ref);
    if (project->GetProjectType() == CAnalysisProject::kOrderTracking && orderTracking == 1) {
        auto* orders = new CPPageOrderTracking;
        orders->SetCalcOptions(&local);
        orders->SetReadOnly(TRUE);
        sheet.AddPage(orders);
    }
    // This snapshot must be taken before the sheet runs. The pages hold pointers to the project's
    // own option records, so bytes taken afterwards would already contain the edits and the
    // comparison would find no difference.
    const QByteArray before = app_helpers::StoredForm(project->GetIEOptions()) + app_helpers::StoredForm(project->GetRPMOptions());
    if (sheet.DoModal() != QDialog::Accepted)
        return FALSE;
    // The pages write into the project's own records.
    if (app_helpers::StoredForm(project->GetIEOptions()) + app_helpers::StoredForm(project->GetRPMOptions()) != before)
        if (CVARNODoc* doc = GetOpenProjectDocument())
            doc->SetModifiedFlag(TRUE);
    return TRUE;
}

void CMainFrame::DuplicateAnalysisProject()
{
    // The copy is made, renamed and stripped of its input energy folder while it is still outside
    // the root. It joins the project list and gets its tab after that, and the document is marked
    // last.
    auto* source = dynamic_cast<CAnalysisProject*>(SelectedProject());
    CVARNOProject* root = m_app->GetRootProject();
    if (!source || !root)
        return;
    if (AfxMessageBox(FrameIds::DuplicateQuestion, MB_OKCANCEL | MB_ICONINFORMATION) != IDOK)
        return;
    CWaitCursor wait;
    CAnalysisProject* copy = nullptr;
    try {
        // Two kinds of failure end here: an exception shows its own message, while a null copy
        // ends the command quietly below.
        copy = dynamic_cast<CAnalysisProject*>(source->Duplicate());
    } catch (const CException& e) {
        // A part that cannot be copied: the project stays as it was.
        AfxMessageBox(e.Message(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (!copy)
        return;
    // A second copy of one project gets a name of its own.
    copy->SetName(root->UnusedProjectName(QStringLiteral("Copy of ") + source->GetName()));
    // Identification starts again on the copy.
    if (CInputEnergyFolder* folder = copy->FindInputEnergyFolder())
        copy->DeleteChild(folder, TRUE);
    // The root gets the project before the tab is made, and by then the name is already an unused
    // one, since projects are found by name.
    root->AddProject(copy);
    AddProjectTab(copy);
    if (CVARNODoc* doc = GetOpenProjectDocument())
        doc->SetModifiedFlag(TRUE);
}

// ---------------------------------------------------------------- choosers

void CMainFrame::StartInputIdentification()
{
    // With a DAQ project this only opens the chooser, and the calculation starts later through
    // Msg::RunInputIdentification. Without one there is nothing to choose, and the calculation
    // runs at once.
    auto* project = dynamic_cast<CAnalysisProject*>(SelectedProject());
    if (!project)
        return;
    CDaqProject* daq = project->GetDAQProject();
    if (!daq) {
        // The null table is the sign for "no DAQ project" that OnInputIdentification tests for.
        OnInputIdentification(nullptr, project);
        return;
    }
    CVARNOProject* root = m_app->GetRootProject();
    const bool symmetric = project->GetIEOptions().GetUseSymmetricSubsystem() != FALSE;
    QStringList names;
    CZuSubsystemTable measured;
    daq->GetMeasuredSubsystems(measured);
    // Measured subsystems come first, then those that have input energies. Take measured {A} and
    // energies {A, B}: the list becomes A, B. With the symmetric option on and a counterpart C of
    // A known to the root, it becomes A, C, B.
    AddNames(measured, symmetric, root, names);
    CZuSubsystemTable energies;
    project->GetInputEnergySubsystems(energies);
    AddNames(energies, symmetric, root, names);
    OpenCalcSubsystemChooser(Cmd::InputIdentification, names);
}

void CMainFrame::OpenCalcSubsystemChooser(UINT command, const QStringList& names)
{
    // The chooser is bound to the project selected now. It gets that project and the message to
    // send, so the later calculation does not depend on which tab is active by then; the handler
    // checks again that the project still belongs to the root.
    auto* project = dynamic_cast<CAnalysisProject*>(SelectedProject());
    if (!project)
        return;
    UINT title = 0, message = 0;
    // The two per-source commands share a title and differ in the message, which is how
    // OnPerSourceResults tells them apart. An unknown command leaves before a chooser is opened.
    switch (command) {
    case Cmd::InputIdentification: title = FrameIds::IdentificationTitle; message = Msg::RunInputIdentification; break;
    case Cmd::EnergyResponse: title = FrameIds::EnergyResponseTitle; message = Msg::RunHseaSolve; break;
    case Cmd::SplBySingleInput: title = FrameIds::PerSourceTitle; message = Msg::OtPowerContributionMode1; break;
    case Cmd::StAcSplBySingleInput: title = FrameIds::PerSourceTitle; message = Msg::OtPowerContributionMode2; break;
    default: return;
    }
    // At most one chooser: while one is open the command does nothing.
    CDlgSelectCalcSubsystem* chooser = CDlgSelectCalcSubsystem::Open(this);
    if (!chooser)
        return;
    for (const QString& name : names)
        chooser->AddSubsystem(name, TRUE);
    chooser->SetMessage(message);
    chooser->SetProject(project);
    chooser->setWindowTitle(ResString(title));
    chooser->WatchProjectWindow(m_projectWindow);
    // The model view beside it.
    if (CModelProject* model = project->GetModelProject())
        m_app->OpenModelView(model->GetModelData(TRUE), m_handle);
    // Shown last, when the names, message, project and title are all set.
    chooser->Show();
}

// ---------------------------------------------------------------- messages

LRESULT CMainFrame::OnInputIdentification(CZuSubsystemTable* table, CAnalysisProject* project)
{
    // A project that left the root in the meantime is not touched.
    if (!IsLiveAnalysis(project))
        return 0;
    // The measured energies are computed at the project's RPMs: with none
    // nothing would be computed, and the user is told why.
    if (table) {
        // The status serves as the test and as the text for the user. A failed check ends the
        // request before the revise question and before any calculation. The return value is 0 in
        // each case, so the sender cannot tell success from refusal by it.
        if (const CoreStatus rpms = project->CheckRpmPoints(); !rpms.ok()) {
            ShowStatus(rpms);
            return 0;
        }
    } else if (const CoreStatus energies = project->CheckInputEnergyValues(); !energies.ok()) {
        // Without a DAQ project the input powers come from the input
        // energies entered: with no value there, nothing would be computed.
        ShowStatus(energies);
        return 0;
    }
    // Stays 0 unless the option asks for the question and the user answers yes. The same value
    // goes to both ways of calculating.
    int revise = 0;
    if (GetOptionInt(FrameIds::OptAskRevise) != 0)
        revise = AfxMessageBox(FrameIds::ReviseQuestion, MB_YESNO | MB_ICONQUESTION) == IDYES ? 1 : 0;
    int result = 0;
    {
        // The inner block ends the wait cursor before the message box appears.
        CWaitCursor wait;
        if (table) {
            // Only the result 1 is reported as done; other values end without a message here. The
            // success of CalcInputPower is turned into 1 or 0 so that both ways share that test.
            result = project->CalcInputIdentification(*table, 0, revise);
        } else {
            // Without a DAQ project: the input powers of every subsystem with input energies.
            result = project->CalcInputPower(nullptr, 0, revise) ? 1 : 0;
        }
    }
    if (result == 1)
        AfxMessageBox(FrameIds::CalcDone, MB_OK | MB_ICONINFORMATION);
    return 0;
}

// Unlike in identification, a null table has no meaning here and is refused. The checks and the
// question come before the solve, so a request refused there leaves the existing response as it
// is.
LRESULT CMainFrame::OnEnergyResponse(CZuSubsystemTable* table, CAnalysisProject* project)
{
    if (!table || !IsLiveAnalysis(project))
        return 0;
    // The response is solved at the project's RPMs: with none nothing would
    // be computed, and the user is told why.
    if (const CoreStatus rpms = project->CheckRpmPoints(); !rpms.ok()) {
        // Checked ahead of the question below, so that nobody is asked to give up an old response
        // when no new one could be computed.
        ShowStatus(rpms);
        return 0;
    }
    // The new response takes the place of the one of the same sources, and
    // what was computed from that goes with it: the user decides first.
    if (const CZuData* old = project->FindEnergyResponse(*table))
        if (AfxMessageBox(FormatResString(FrameIds::RecalcResponseQuestion, {app_helpers::ResultWithDerived(*old)}),
                          MB_YESNO | MB_ICONQUESTION) != IDYES)
            return 0;
    CZuData* result = nullptr;
    {
        CWaitCursor wait;
        result = project->CalcEnergyResponse(*table, TRUE, TRUE);
    }
    // The pointer is used only to choose the text; nothing is shown or deleted through it.
    AfxMessageBox(result ? FrameIds::CalcDone : FrameIds::NoEnergyResponse, MB_OK | MB_ICONINFORMATION);
    return 0;
}

// Returns -1 for a request without sources or project, and 0 for everything after that, a
// cancelled dialog included. An RPM project goes on to a view, any other type to a text file.
LRESULT CMainFrame::OnPerSourceResults(UINT message, CZuSubsystemTable* sources, CAnalysisProject* project)
{
    if (!sources || !project || sources->GetCount() == 0)
        return -1;
    if (!IsLiveAnalysis(project))
        return 0;
    CVARNOProject* root = m_app->GetRootProject();
    // The sources are already chosen when this runs; the picker asks for the one subsystem whose
    // result they contribute to. It starts at the root's target subsystem, or empty without a
    // root.
    CDlgSelectSubsystem picker(project->GetModelProject(), this);
    picker.EnableWaveTypeChoice(TRUE);
    picker.SetModelSubsystems(CDlgSelectSubsystem::kKind6);
    picker.SetName(root ? root->GetTargetSubsystem() : QString());
    // OK with an empty name counts as a cancel.
    if (RunDialog(picker) != QDialog::Accepted || picker.GetSelectedName().isEmpty())
        return 0;
    const QString target = picker.GetSelectedName();
    if (project->GetProjectType() == CAnalysisProject::kRpmAnalysis) {
        if (message == Msg::OtPowerContributionMode1) {
            // A project whose comparison is open keeps it as it is.
            if (CDlgCompSplBySingleIP::FindInstance(project))
                return 0;
            std::unique_ptr<CZuRpmMultiVecFunc> table;
            {
                CWaitCursor wait;
                // The unique_ptr owns the table until release() passes the raw pointer to the view
                // function, after which nothing here deletes it. When no table could be built, no
                // view opens.
                table.reset(BuildSingleInputEnergyTable(*project, target, *sources));
            }
            if (table)
                feature::ShowSplBySingleInput(project, target, table.release(), this);
        } else {
            // No table is built in this branch: the view function gets the sources themselves.
            feature::ShowStAcSplBySingleInput(project, target, *sources, this);
        }
        return 0;
    }
    CMElement* result = nullptr;
    {
        CWaitCursor wait;
        // The calculation is the same for both messages; they differ only in the mode given to the
        // file writer at the end.
        result = project->CalcSPLBySingleInput(target, *sources, 0);
    }
    auto* perOrder = dynamic_cast<CZuOTMultiVecFunc*>(result);
    // Covers a null result as well as one of another class. The test comes before the file dialog,
    // so no path is asked for when there is nothing to write.
    if (!perOrder) {
        AfxMessageBox(kDataNotMade, MB_OK | MB_ICONWARNING);
        return 0;
    }
    const QString path = app_helpers::AskTextFileToSave();
    if (path.isEmpty())
        return 0;
    COTInPcCreator creator;
    creator.SetSource(perOrder);
    CWaitCursor wait;
    // The message becomes the writer's mode: OtPowerContributionMode1 gives 1, and the other
    // registered message gives 2.
    creator.WriteTextFile(message == Msg::OtPowerContributionMode1 ? 1 : 2, path);
    return 0;
}

// ---------------------------------------------------------------- results

void CMainFrame::CalcResultFunction(UINT command)
{
    // Works in two passes over the command: the first switch sets up the subsystem picker, the
    // second starts the calculation once a name is chosen. The element must be result data of the
    // class that fits the project type, or nothing happens.
    auto* project = dynamic_cast<CAnalysisProject*>(SelectedProject());
    CMElement* element = SelectedElement();
    if (!project || !element)
        return;
    auto* rpmData = dynamic_cast<CZuRpmResultData*>(element);
    auto* otData = dynamic_cast<CZuOTResultData*>(element);
    const bool rpm = project->GetProjectType() == CAnalysisProject::kRpmAnalysis;
    if (rpm ? !rpmData : !otData)
        return;
    // These defaults serve DominantPath and PowerContribution; the two level commands override
    // what they need. Sound pressure level also turns the wave type choice off.
    BOOL waveType = TRUE;
    int listMode = CDlgSelectSubsystem::kAll;
    switch (command) {
    case Cmd::VibrationLevel: listMode = CDlgSelectSubsystem::kShells; break;
    case Cmd::SoundPressureLevel: waveType = FALSE; listMode = CDlgSelectSubsystem::kKind6; break;
    case Cmd::DominantPath:
    case Cmd::PowerContribution: break;
    default: return;
    }
    CVARNOProject* root = m_app->GetRootProject();
    CDlgSelectSubsystem picker(project->GetModelProject(), this);
    picker.EnableWaveTypeChoice(waveType);
    picker.SetModelSubsystems(listMode);
    picker.SetName(root ? root->GetTargetSubsystem() : QString());
    if (RunDialog(picker) != QDialog::Accepted || picker.GetSelectedName().isEmpty())
        return;
    const QString name = picker.GetSelectedName();
    // Set after the dialog, so the wait cursor covers only the calculation.
    CWaitCursor wait;
    switch (command) {
    case Cmd::VibrationLevel:
        // Both arms of the conditional need a common type, so the casts to void drop the results,
        // whatever the two methods return.
        rpm ? (void)project->CalcVibrationLevel(rpmData, name, TRUE) : (void)project->CalcVibrationLevelOT(otData, name, TRUE);
        break;
    case Cmd::SoundPressureLevel:
        rpm ? (void)project->CalcSPL(rpmData, name, TRUE, TRUE) : (void)project->CalcSPLOT(otData, name, TRUE, TRUE);
        break;
    case Cmd::DominantPath:
        rpm ? (void)project->CalcDominantPath(rpmData, name, 0, TRUE) : (void)project->CalcDominantPathOT(otData, name, TRUE);
        break;
    case Cmd::PowerContribution:
        rpm ? (void)project->CalcPowerContribution(rpmData, name, 0, TRUE)
            : (void)project->CalcPowerContributionOT(otData, name, TRUE);
        break;
    default: break;
    }
}

void CMainFrame::ShowPowerContribution()
{
    // Two outlets for one command: an RPM function opens a view, an order tracking function is
    // written to a text file the user names.
    auto* project = dynamic_cast<CAnalysisProject*>(SelectedProject());
    CMElement* element = SelectedElement();
    if (!project || !element)
        return;
    if (project->GetProjectType() == CAnalysisProject::kRpmAnalysis) {
        auto* function = dynamic_cast<CZuRpmPcFunc*>(element);
        if (function) {
            CWaitCursor wait;
            feature::ShowCavityPowerContribution(function, this);
        }
        // Leaves whether or not the element was a fitting function, so an RPM project does not get
        // to the file dialog below.
        return;
    }
    auto* function = dynamic_cast<CZuOTPcFunc*>(element);
    if (!function)
        return;
    const QString path = app_helpers::AskTextFileToSave();
    if (path.isEmpty())
        return;
    CWaitCursor wait;
    COTCavPcCreator creator;
    creator.SetSource(function);
    creator.WriteTextFile(path);
}
