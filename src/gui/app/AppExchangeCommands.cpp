#include "gui/app/AppExchangeCommands.h"
#include "gui/app/AutomationServices.h"

#include "core/analysis/AnalysisProject.h"
#include "core/common/UpdateCheck.h"
#include "core/elements/MElement.h"
#include "core/model/HSEAModelData.h"
#include "core/model/ModelProject.h"
#include "core/project/AnalysisExchange.h"
#include "core/project/VARNODoc.h"
#include "gui/analysis/DlgExportInputPower.h"
#include "gui/app/AboutDlg.h"
#include "gui/app/MainFrame.h"
#include "gui/app/UpdateCheck.h"
#include "gui/app/VARNOApp.h"
#include "gui/project/DlgMergeAnaProjects.h"
#include "gui/project/DlgProjectHistory.h"
#include "gui/project/ProjectDialogs.h"
#include "gui/ui/DialogRunner.h"
#include "gui/ui/DlgInputBox.h"
#include "platform/CoreStatus.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "platform/UiSink.h"

namespace {

constexpr UINT kHseaFilter = 6085;
constexpr UINT kHseaTitle = 6067;

QWidget* Frame(CVARNOApp& app) { return app.GetMainFrame(); }

// The active tab's project when it is an analysis project.
CAnalysisProject* ActiveAnalysis(CVARNOApp& app) { return dynamic_cast<CAnalysisProject*>(app.GetProject(-1)); }

CHSEAModelData* ModelData(CVARNOApp& app)
{
    CVARNOProject* root = app.GetRootProject();
    CModelProject* model = root ? root->GetModelProject() : nullptr;
    return model ? model->GetHSEAModelData() : nullptr;
}

QString AskFile(bool open, const QString& title, const QString& extension, const QString& name, const QString& filter)
{
    FilePrompt prompt;
    prompt.open = open;
    prompt.title = title;
    prompt.defaultExtension = extension;
    prompt.fileName = name;
    prompt.filter = filter;
    const QStringList files = Ui().AskFileNames(prompt);
    return files.isEmpty() ? QString() : files.first();
}

void ExportAnalysis(CVARNOApp& app)
{
    CAnalysisProject* project = ActiveAnalysis(app);
    if (!project)
        return;
    const QString path = AskFile(false, QString::fromLatin1(exchange::kVapExportTitle),
                                 QString::fromLatin1(exchange::kVapExtension), project->GetName(),
                                 QString::fromLatin1(exchange::kVapFilter));
    if (path.isEmpty())
        return;
    // A file the system refused is told with its reason.
    if (const CoreStatus written = exchange::WriteAnalysisProjectFile(*project, path); !written.ok())
        ShowStatus(written.id() ? written : CoreStatus::Failed(exchange::kVapNotWritten, {path}),
                   MB_OK | MB_ICONEXCLAMATION);
}

void ImportAnalysis(CVARNOApp& app)
{
    CVARNODoc* doc = app.GetProjectDocument();
    if (!doc)
        return;
    const QString path = AskFile(true, QString::fromLatin1(exchange::kVapImportTitle),
                                 QString::fromLatin1(exchange::kVapExtension), QString(),
                                 QString::fromLatin1(exchange::kVapFilter));
    if (path.isEmpty())
        return;
    CoreStatus status;
    if (!exchange::ImportAnalysisProject(*doc, path, &status))
        ShowStatus(status, MB_OK | MB_ICONEXCLAMATION);
    else
        ShowStatus(status, MB_OK | MB_ICONINFORMATION);
}

void ExportModelText(CVARNOApp& app)
{
    CHSEAModelData* data = ModelData(app);
    CVARNOProject* root = app.GetRootProject();
    if (!data || !root)
        return;
    const QString path = AskFile(false, ResString(kHseaTitle), QStringLiteral("txt"), data->GetName(), ResString(kHseaFilter));
    if (path.isEmpty())
        return;
    if (const CoreStatus written = exchange::ExportHSEAModelText(*root, path); !written.ok()) {
        if (written.id())
            ShowStatus(written, MB_OK | MB_ICONEXCLAMATION);
        else
            AfxMessageBox(exchange::kHseaExportFailed, MB_OK);
    }
}

// The dump of the first selected element, with a parameter when asked.
void DumpSelection(CVARNOApp& app, bool askParameter)
{
    if (!app.GetProjectDocument())
        return;
    CMElementList list;
    if (app.GetSelectedElements(list) == 0)
        return;
    CMElement* element = list.At(0);
    if (!exchange::CanDumpElement(element))
        return;
    const QString path = AskFile(false, QString(), QStringLiteral("txt"), QString(),
                                 QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*||"));
    if (path.isEmpty())
        return;
    QString parameter;
    if (askParameter)
        InputBox(ResString(InputBoxIds::ParameterPrompt), parameter, ResString(InputBoxIds::ParameterCaption), Frame(app));
    // A file the system refused is told with its reason; the old file stays.
    if (const CoreStatus written = exchange::WriteElementDump(element, path, parameter); !written.ok() && written.id())
        ShowStatus(written, MB_OK | MB_ICONEXCLAMATION);
}

} // namespace

void InstallExchangeCommands(CVARNOApp& app)
{
    using namespace ExchangeCmd;
    CVARNOApp* a = &app;

    // Application-wide.
    app.OnCommand(About, [a] {
        CAboutDlg dlg(Frame(*a));
        RunDialog(dlg);
    });
    app.OnCommand(CheckUpdateNow, [] { CheckForUpdateNow(QString::fromLatin1(update_check::kVersionPath)); });
    app.OnCommand(AutoCheckUpdate, [] { WriteAutoCheckLastVer(ReadAutoCheckLastVer() == 0 ? 1 : 0); });
    app.OnUpdate(AutoCheckUpdate, [](CCmdUI& ui) {
        ui.Enable();
        ui.SetCheck(ReadAutoCheckLastVer() != 0 ? 1 : 0);
    });
    app.OnCommand(HomePage, [] { OpenHomePage(QString::fromLatin1(update_check::kHomePage)); });
    // The start-up check answers when the host does; start-up goes on. A
    // check installed before (tests) stays.
    StartupServices& services = GetStartupServices();
    if (!services.autoUpdateCheck)
        services.autoUpdateCheck = [](const QString& path, const QString&) {
            CVARNOApp* running = GetVARNOApp();
            if (running && !running->IsAutomationStart())
                CheckForUpdateOnStartup(path, running);
        };

    // The open project's.
    CCmdTarget& doc = *app.DocumentCommands();
    doc.OnCommand(ProjectHistory, [a] {
        if (CVARNODoc* d = a->GetProjectDocument())
            ShowProjectHistory(*d, Frame(*a));
    });
    doc.OnUpdate(ProjectHistory, [a](CCmdUI& ui) { ui.Enable(a->GetProjectDocument() != nullptr); });
    doc.OnCommand(DumpData, [a] { DumpSelection(*a, false); });
    doc.OnCommand(DumpDataWithParameter, [a] { DumpSelection(*a, true); });

    doc.OnCommand(ExportAnalysisProject, [a] { ExportAnalysis(*a); });
    doc.OnUpdate(ExportAnalysisProject, [a](CCmdUI& ui) { ui.Enable(ActiveAnalysis(*a) != nullptr); });
    doc.OnCommand(ImportAnalysisProject, [a] { ImportAnalysis(*a); });
    doc.OnCommand(MergeAnalysisProjects, [a] {
        CAnalysisProject* target = ActiveAnalysis(*a);
        if (!target || !a->GetProjectDocument())
            return;
        CDlgMergeAnaProjects dlg(a->GetProjectDocument(), target, Frame(*a));
        RunDialog(dlg);
    });
    doc.OnUpdate(MergeAnalysisProjects, [a](CCmdUI& ui) { ui.Enable(ActiveAnalysis(*a) != nullptr); });
    doc.OnCommand(ExportHSEAModel, [a] { ExportModelText(*a); });
    doc.OnUpdate(ExportHSEAModel, [a](CCmdUI& ui) { ui.Enable(ModelData(*a) != nullptr); });
    doc.OnCommand(ExportInputPower, [a] {
        CAnalysisProject* project = ActiveAnalysis(*a);
        if (CanExportInputPowers(project))
            ExportInputPowers(*project, Frame(*a));
    });
    doc.OnUpdate(ExportInputPower, [a](CCmdUI& ui) { ui.Enable(CanExportInputPowers(ActiveAnalysis(*a))); });
    // The versions of the files the project's data came from.
    doc.OnCommand(ImportedFileList, [a] {
        if (CVARNOProject* root = a->GetRootProject()) {
            CDlgImportedFileList dlg(root, Frame(*a));
            RunDialog(dlg);
        }
    });
}
