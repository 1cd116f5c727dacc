// The application's commands: the project as a whole, application-wide
// dialogs, and the toolbar and shortcut commands that forward to the main
// frame under another id.
#include "gui/app/AppHelpers.h"
#include "gui/app/CommandIds.h"
#include "gui/app/Features.h"
#include "gui/app/MainFrame.h"
#include "gui/app/VARNOApp.h"

#include "core/analysis/AnalysisProject.h"
#include "core/analysis/ZuRpmResultData.h"
#include "core/common/ProjectShortcuts.h"
#include "core/model/HSEAOptions.h"
#include "core/measurement/DaqProject.h"
#include "core/model/ModelProject.h"
#include "core/project/VARNODoc.h"
#include "core/projectbase/ProjectWindow.h"
#include "core/project/VARNOProject.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "gui/project/DockTreeWnd.h"
#include "gui/project/OptionsSheet.h"
#include "gui/ui/DialogRunner.h"
#include "gui/ui/DlgRename.h"
#include "gui/ui/DlgSelectResultType.h"
#include "platform/Commands.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

namespace {

// Workbooks are written in the .xlsx format, so they are asked for under
// that extension: a name ending ".xls" would be saved under another name
// than the one chosen, and the open dialog would not list it.
constexpr const char* kWorkbookFilter = "Excel File (*.xlsx)|*.xlsx|All Files (*.*)|*.*||";

QString AskWorkbook(bool open)
{
    FilePrompt prompt;
    prompt.open = open;
    prompt.defaultExtension = QStringLiteral("xlsx");
    prompt.filter = QString::fromLatin1(kWorkbookFilter);
    const QStringList files = Ui().AskFileNames(prompt);
    return files.isEmpty() ? QString() : files.first();
}

// Done or failed; a success may say in the secondary text what it did.
void ReportOutcome(bool ok, const QString& done = {})
{
    if (ok && !done.isEmpty()) {
        AfxMessageBox(ResString(FrameIds::Done), done, MB_OK | MB_ICONINFORMATION);
        return;
    }
    AfxMessageBox(ok ? FrameIds::Done : FrameIds::Failed, ok ? MB_OK | MB_ICONINFORMATION : MB_OK | MB_ICONWARNING);
}

} // namespace

bool CVARNOApp::FrameCommandEnabled(UINT id)
{
    if (!m_pMainWnd)
        return false;
    CCmdUI ui(id);
    return m_pMainWnd->Commands()->OnUpdateCmdUI(ui) && ui.m_enabled;
}

void CVARNOApp::SendFrameCommand(UINT id)
{
    if (m_pMainWnd)
        SendMessage(m_pMainWnd->Handle(), Msg::Command, id, 0);
}

bool CVARNOApp::RunOptionsSheet(QWidget* parent)
{
    if (!GetProjectDocument())
        return false;
    CHSEAOptions* options = GetHSEAOptions();
    const QByteArray before = options ? app_helpers::StoredForm(*options) : QByteArray();
    const int channels = GetProjectChannelCount();
    CPSheetOptions sheet(ResString(FrameIds::OptionsTitle), options, 0, parent);
    if (sheet.DoModal() != QDialog::Accepted)
        return false;
    sheet.ApplyPages();
    // The options and the channel count are stored with the project.
    if ((options && app_helpers::StoredForm(*options) != before) || GetProjectChannelCount() != channels)
        GetProjectDocument()->SetModifiedFlag(TRUE);
    return true;
}

void CVARNOApp::InstallAppCommands()
{
    auto open = [this] { return GetProjectDocument() != nullptr; };

    AddCommandRule(*this, Cmd::AddModelProject, open, [this] { GetProjectDocument()->AddModelProject(); });
    // Sent anyway on the model tab, the document refuses with its message.
    OnUpdate(Cmd::DeleteActiveProject, [this](CCmdUI& ui) { ui.Enable(GetProjectDocument() && GetActiveProjectIndex() > 0); });
    OnCommand(Cmd::DeleteActiveProject, [this] {
        if (GetProjectDocument() && GetActiveProjectIndex() >= 0)
            GetProjectDocument()->DeleteProject(GetActiveProjectIndex());
    });
    AddCommandRule(*this, Cmd::RenameActiveProject, [this] { return GetProjectDocument() && GetActiveProjectIndex() > 0; }, [this] {
        const int index = GetActiveProjectIndex();
        CBaseProject* project = GetProject(index);
        if (!project)
            return;
        CVARNOProject* root = GetRootProject();
        if (!root)
            return;
        CDlgRename dlg(project->GetName(), m_pMainWnd->ProjectWindow());
        dlg.SetNameCheck([root, project](const QString& name) { return root->CheckProjectName(project, name); });
        if (RunDialog(dlg) != QDialog::Accepted || dlg.GetName().isEmpty())
            return;
        // Projects are found by name: no two children share one.
        const CoreStatus renamed = root->RenameProject(project, dlg.GetName());
        if (!renamed.ok()) {
            ShowStatus(renamed, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        m_pMainWnd->ProjectWindow()->RenameTab(index, dlg.GetName());
        GetProjectDocument()->SetModifiedFlag(TRUE);
    });
    AddCommandRule(*this, Cmd::InputPowerEditor, [this] { return GetProject(0) != nullptr; }, [this] {
        SendMessage(m_pMainWnd->ProjectWindow()->Handle(), Msg::InputPowerEditor, Cmd::InputPowerEditor,
                    reinterpret_cast<LPARAM>(GetProject(0)));
    });
    auto hybridProject = [this]() -> CModelProject* {
        auto* model = dynamic_cast<CModelProject*>(GetProject(-1));
        return model && model->GetHSEAModelData() ? model : nullptr;
    };
    AddCommandRule(*this, Cmd::InputPowerSolve, [hybridProject] { return hybridProject() != nullptr; }, [this, hybridProject] {
        SendMessage(m_pMainWnd->ProjectWindow()->Handle(), Msg::InputPowerEditor, Cmd::InputPowerSolve,
                    reinterpret_cast<LPARAM>(hybridProject()));
    });
    // The hybrid model's pickers, opened in the project window on the model data.
    for (UINT id : {Cmd::HybridClfPair, Cmd::HybridIntrinsicDlf, Cmd::HybridKind6Pair}) {
        AddCommandRule(*this, id, [hybridProject] { return hybridProject() != nullptr; }, [this, hybridProject, id] {
            const UINT message = id == Cmd::HybridIntrinsicDlf ? Msg::SubsystemPickerA : Msg::SubsystemPickerB;
            SendMessage(m_pMainWnd->ProjectWindow()->Handle(), message, id,
                        reinterpret_cast<LPARAM>(hybridProject()->GetHSEAModelData()));
        });
    }
    AddCommandRule(*this, Cmd::OptionsSheet, open, [this] { RunOptionsSheet(m_pMainWnd); });
    AddCommandRule(*this, Cmd::ImportModelData, open, [this] { GetProjectDocument()->ImportModelDataFile(); });

    // Forwarders: the target's rule, then the target as a command to the frame.
    const std::pair<UINT, UINT> forwards[] = {
        {Cmd::FwdSourceTarget1, Cmd::SourceTargetDefinition}, {Cmd::FwdSourceTarget2, Cmd::SourceTargetDefinition},
        {Cmd::FwdSensorView, Cmd::SensorView},
        {Cmd::FwdDaqSettings, Cmd::DaqSettings},
        {Cmd::FwdDaqRunSetup, Cmd::DaqRunSetup},
        {Cmd::FwdExperimentProperties, Cmd::ExperimentProperties},
        {Cmd::FwdInputIdentification, Cmd::InputIdentification},
        {Cmd::FwdEnergyResponse, Cmd::EnergyResponse},
    };
    // (to = to: clang before 16 captures no structured binding; the sources
    // are compiled alone with clang.)
    for (const auto& [from, to] : forwards)
        AddCommandRule(*this, from, [this, to = to] { return FrameCommandEnabled(to); }, [this, to = to] { SendFrameCommand(to); });
    // The experiment tree's own commands, by the tree's rules.
    const std::pair<UINT, UINT> treeForwards[] = {
        {Cmd::FwdTree1092, 1092}, {Cmd::FwdTree1098, 1098}, {Cmd::FwdTree1087, 1087}, {Cmd::FwdTree1090, 1090}};
    for (const auto& [from, to] : treeForwards)
        AddCommandRule(*this, from, [this, to = to] { return feature::ExperimentTreeEnables(*this, to); },
                       [this, to = to] { SendFrameCommand(to); });

    AddCommandRule(*this, Cmd::SelectResultType,
                   [this] {
                       if (!dynamic_cast<CAnalysisProject*>(GetProject(-1)))
                           return false;
                       CMElementList list;
                       CMElement* e = GetSelectedElements(list) > 0 ? list[0] : nullptr;
                       if (dynamic_cast<CZuRpmResultData*>(e))
                           return true;
                       // A power contribution into a subsystem the model knows.
                       auto* pc = dynamic_cast<CZuRpmPcFunc*>(e);
                       return pc && (GetRootProject()->IsAcoustic(pc->GetSubsystemName()) ||
                                     GetRootProject()->IsStructure(pc->GetSubsystemName()));
                   },
                   [this] {
                       CDlgSelectResultType dlg([this](UINT id) { return FrameCommandEnabled(id); }, m_pMainWnd);
                       if (RunDialog(dlg) != QDialog::Accepted || dlg.GetCommand() == 0)
                           return;
                       SendFrameCommand(dlg.GetCommand());
                   });

    AddCommandRule(*this, Cmd::RegisterUnits, open, [this] { feature::RegisterUnits(*this, m_pMainWnd); });
    AddCommandRule(*this, Cmd::AssignSensors, open, [this] { feature::AssignSensors(*this, m_pMainWnd); });
    AddCommandRule(*this, Cmd::ExpPlanList, open, [this] { feature::ShowExpPlanList(*this, 0, m_pMainWnd); });
    AddCommandRule(*this, Cmd::DaqExpPlanList,
                   [this] {
                       auto* daq = dynamic_cast<CDaqProject*>(GetProject(-1));
                       return daq && daq->GetKind() != ElementKind::ExternalDaqProject;
                   },
                   [this] { feature::ShowExpPlanList(*this, 1, m_pMainWnd); });
    AddCommandRule(*this, Cmd::ConnectionDialog, open, [this] { feature::ShowConnectionDialog(m_pMainWnd); });
    AddCommandRule(*this, Cmd::ExportExpPlans, open, [this] {
        const QString path = AskWorkbook(false);
        if (!path.isEmpty())
            ReportOutcome(feature::ExportExpPlans(*this, path));
    });
    AddCommandRule(*this, Cmd::ImportExpPlans, open, [this] {
        if (AfxMessageBox(FrameIds::ImportPlansQuestion, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        const QString path = AskWorkbook(true);
        if (path.isEmpty())
            return;
        QString imported;
        const bool ok = feature::ImportExpPlans(*this, path, &imported);
        ReportOutcome(ok, imported);
    });
}
