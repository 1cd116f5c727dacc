// The experiment feature: the experiment window and its shell, the
// experiment property window, the data management and the data
// comparisons of an experiment group.
#include "gui/app/Features.h"

#include "platform/CoreStatus.h"
#include "core/experiment/ExpDoc.h"
#include "core/measurement/DaqExpGroups.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqProject.h"
#include "core/measurement/ExperimentShell.h"
#include "core/project/ExperimentDocumentHooks.h"
#include "gui/app/MainFrame.h"
#include "gui/app/VARNOApp.h"
#include "gui/experiment/DlgDaqDataManagement.h"
#include "gui/experiment/DlgExpDataComp.h"
#include "gui/experiment/DlgExpProperty2.h"
#include "gui/experiment/ExpFrame.h"
#include "gui/experiment/ExpPanes.h"
#include "gui/experiment/ExpTemplate.h"
#include "gui/experiment/ExpTreeView.h"
#include "gui/experiment/MeasurementSetupHooks.h"
#include "gui/ui/CloseWithElement.h"
#include "gui/views/ResultViewRouting.h"
#include "core/elements/ElementLifetime.h"
#include "platform/ScopedHook.h"

#include <QMdiArea>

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
    // It shows the group's data: it goes before them.
    CloseWithElement(comparison, group);
    comparison->show();
}

} // namespace

CHookInstallations InstallExperimentFeature(CVARNOApp& app)
{
    CHookInstallations hooks;
    // The windows that show the project's experiments go with the project,
    // and with the DAQ project or the experiments they show, while the
    // feature is installed.
    hooks.Keep(std::make_unique<CElementGoingListener>([&app](CMElement* going) {
        auto* t = dynamic_cast<CExpDocTemplate*>(app.FindViewTemplate(QLatin1String(ResultViewDoc::kExperiment)));
        if (going) {
            if (t)
                t->CloseDocumentsShowing(going);
            return;
        }
        if (t)
            t->CloseAllDocuments(true);
        CDlgDaqDataManagement::DestroyInstance();
        if (CMainFrame* frame = app.GetMainFrame()) {
            CDlgExpDataComp::DestroyInstance(frame);
            CDlgExpLPDataComp::DestroyInstance(frame);
        }
    }));
    // The property window's OK makes the measurement's experiment document.
    // A document whose channels could not be set up is closed again (the
    // document has said why), without the questions of a measurement's end,
    // so the next OK can make a new one.
    hooks.Install(&CDlgExpProperty2::SetDocumentCreator, [](CDaqProject& project, const CExpInfoList& records) {
        CExpInfoList copy;
        for (const CExpInfo& r : records)
            copy.AddTail(r);
        int setup = 0;
        CoreStatus told;
        CExpDoc* doc = CExpDoc::CreateForRun(&project, copy, told, &setup);
        ShowStatus(told);
        if (!doc)
            return setup < 0 ? -1 : 0;
        if (setup == 0) {
            doc->CloseUnprepared();
            return -1;
        }
        return 1;
    });
    // Its "Table" and "Pictures" buttons.
    InstallMeasurementSetupHooks(&hooks);

    // The experiment window ("DAQSystem", resource 104): its template, the
    // shell through which its documents open windows and reach the main
    // window, the stored experiment of an automation client and the
    // closing with the project.
    auto expTemplate = std::make_unique<CExpDocTemplate>([&app]() -> QMdiArea* {
        return app.GetMainFrame() ? app.GetMainFrame()->MdiArea() : nullptr;
    });
    CExpDocTemplate* templ = expTemplate.get();
    app.RegisterTemplate(std::move(expTemplate));
    // Its windows' chart panes and options sheet.
    InstallExpWindowParts(&hooks);
    ExpShellLinks links;
    links.newDocument = [&app](BOOL force) { return app.NewDAQSystemDocument(force); };
    links.openDocumentFor = [&app](CMElement* e) { return app.OpenDAQSystemDocumentFor(e); };
    links.sendMainWindowCommand = [&app](UINT id) { app.SendFrameCommand(id); };
    links.shuttingDown = [&app] { return app.GetMainFrame() && app.GetMainFrame()->IsClosing(); };
    // The installation keeps the shell; it goes when the installation
    // puts back the shell before it.
    hooks.Install(SetExperimentShell, std::make_unique<CExpShell>(*templ, std::move(links)));
    hooks.Install(SetOpenDAQRawDataHook, [](CMElement* daq, CMElement* experiment) -> CMElement* {
        auto* project = dynamic_cast<CDaqProject*>(daq);
        auto* e = dynamic_cast<CDAQExperiment*>(experiment);
        if (!project || !e)
            return nullptr;
        CoreStatus status;
        CExpProject* opened = project->OpenExperimentDocument(e, status);
        ShowStatus(status);
        return opened;
    });
    return hooks;
}

void feature::OpenExperimentProperties(CDaqProject* project, QWidget* frame)
{
    // One dialog per main window (1110, and 1213 that forwards to it); it
    // edits the project's measurement set-up, so it goes before the project.
    if (CDlgExpProperty2* dialog = CDlgExpProperty2::Open(project, frame))
        CloseWithElement(dialog, project);
}

void feature::OpenDataManagement(CVARNOExp* group, QWidget* frame)
{
    // A dialog already open keeps its group; a new one manages the group's
    // experiments, so it goes before them.
    CDlgDaqDataManagement* open = CDlgDaqDataManagement::GetInstance();
    CDlgDaqDataManagement* dialog = CDlgDaqDataManagement::Open(group, frame);
    if (dialog && dialog != open)
        CloseWithElement(dialog, group);
}

void feature::OpenExpDataComparison(CVARNOExp* group, QWidget* frame)
{
    OpenGroupComparison<CDlgExpDataComp>(group, frame);
}

void feature::OpenLocalPointComparison(CVARNOExp* group, QWidget* frame)
{
    OpenGroupComparison<CDlgExpLPDataComp>(group, frame);
}

bool feature::ExperimentTreeEnables(CVARNOApp& app, UINT id)
{
    QMdiSubWindow* active = app.GetMainFrame() ? app.GetMainFrame()->MdiArea()->activeSubWindow() : nullptr;
    auto* frame = qobject_cast<CExpFrame*>(active);
    return frame && frame->TreeView() && frame->TreeView()->IsCommandEnabled(id);
}
