// The entries of the smaller features: the project document, pictures of
// other formats, the model's editors and prompts, the measurement prompts.
#include "gui/app/Features.h"

#include "core/measurement/DatabaseLimitCheck.h"
#include "core/measurement/RpmSettingPrompt.h"
#include "core/model/ModelInfoPrompt.h"
#include "core/measurement/DaqProject.h"
#include "core/model/ModelProject.h"
#include "core/project/PeltraConnection.h"
#include "core/project/ProjectProviders.h"
#include "core/results/ResultUpgrader.h"
#include "gui/app/DispatchWaitWindow.h"
#include "gui/app/DocTemplate.h"
#include "gui/app/MainFrame.h"
#include "gui/app/VARNOApp.h"
#include "gui/measurement/DatabaseCheckDialogs.h"
#include "gui/measurement/DlgDataViewRpmSetting.h"
#include "gui/model/DlgInputPowerData.h"
#include "gui/model/ModelDialogs.h"
#include "gui/office/ImageSupport.h"
#include "gui/ui/DialogRunner.h"

CHookInstallations InstallProjectFeature(CVARNOApp& app)
{
    CHookInstallations hooks;
    // The shared helpers and result tables ask the open project.
    InstallOpenProjectProviders(&hooks);
    // Old order results are converted by the result library.
    InstallResultUpgrader(&hooks);
    // The project document's template comes first; each view family adds
    // its own at its place in the order.
    app.RegisterTemplate(std::make_unique<CProjectDocTemplate>());
    return hooks;
}

CHookInstallations InstallOfficeFeature(CVARNOApp&)
{
    CHookInstallations hooks;
    InstallOfficeImaging(&hooks);
    // A call to another program that waits shows the progress window with
    // Cancel over the running application's main window.
    static CDispatchWaitWindow wait([]() -> QWidget* {
        CVARNOApp* running = GetVARNOApp();
        return running ? running->GetMainFrame() : nullptr;
    });
    hooks.Install(&CDispatch::SetWaitView, &wait);
    return hooks;
}

CHookInstallations InstallModelFeature(CVARNOApp& app)
{
    CHookInstallations hooks;
    // The project window makes the input-power editor, which opens a power
    // function in its data view and solves with the analysis engine.
    CDlgInputPowerData::InstallEditorFactory(&hooks);
    hooks.Install(&CDlgInputPowerData::SetSolver, CDlgInputPowerData::AnalysisSolver());
    // The model file of a new analytical model is chosen in the model information dialog.
    hooks.Install(SetModelInfoPrompt, [&app](CModelProject&) {
        CModelInformationDlg dlg(TRUE, app.GetMainFrame());
        return RunDialog(dlg) == QDialog::Accepted ? dlg.ModelFilePath() : QString();
    });
    // Models from a PELTRA project are exported by the PELTRA service on the
    // session bus; without one every PELTRA import ends in its error.
    hooks.Install(&CDlgImportHSEAModel::SetConnector,
                  CDlgImportHSEAModel::Connector([](const QString& projectFile, PeltraEnd& ending) -> std::unique_ptr<IPeltraProject> {
                      return CPeltraConnection::Open(projectFile, &ending);
                  }));
    return hooks;
}

CHookInstallations InstallMeasurementFeature(CVARNOApp& app)
{
    CHookInstallations hooks;
    // Averaging over experiments whose RPM rows differ confirms the RPM
    // range, which the acquisition settings keep in whole RPMs: the fields
    // take whole RPMs.
    hooks.Install(SetRpmSettingPrompt, [&app](CRPMOptions& options) {
        return CDlgDataViewRpmSetting::Prompt(options, app.GetMainFrame(), true);
    });
    // The database check reaches MARLO through the application's shared client.
    hooks.Install(&CDatabaseLimitCheck::SetMarloAccess,
                  CDatabaseLimitCheck::MarloAccess{[&app](const QString& path, BOOL visible, CoreStatus& status) {
                                                       return app.OpenFileInMARLO(path, visible, status);
                                                   },
                                                   [&app] { app.CloseMARLO(); }});
    return hooks;
}

void feature::ShowDaqDbCheck(CDaqProject* project, QWidget* parent)
{
    // The database check of a DAQ project against the data-checking program.
    if (project)
        ::ShowDaqDbCheck(*project, parent);
}
