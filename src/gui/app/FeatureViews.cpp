// The result windows: their templates, the picture windows, what a new
// result window takes from the open project, and the windows of an RPM
// analysis that the main frame's commands open.
#include "gui/app/Features.h"

#include "core/analysis/AnalysisProject.h"
#include "core/elements/ElementLifetime.h"
#include "core/elements/ResultRemade.h"
#include "core/office/PictureWindows.h"
#include "core/project/MeasuredDataFollowing.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "core/results/ZuRpmFunc.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "gui/app/AppHelpers.h"
#include "gui/app/CommandIds.h"
#include "gui/app/MainFrame.h"
#include "gui/app/VARNOApp.h"
#include "gui/ui/AfterQuestions.h"
#include "gui/views/DlgCavPcView.h"
#include "gui/views/DlgCompSplBySingleIP.h"
#include "gui/views/DlgCompStAcSplBySingleIP.h"
#include "gui/views/DlgPicture.h"
#include "gui/views/ResultViewRouting.h"
#include "gui/views/ResultViewTemplates.h"
#include "gui/views/ResultWindow.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <vector>

namespace {

// The path of what a window shows: the names of its element and its owners
// below the root project, outermost first.
QString ShownElementPath(const CMElement* element)
{
    QStringList names;
    for (const CMElement* e = element; e && e->GetOwner(); e = e->GetOwner())
        names.prepend(e->GetName());
    return names.join(QLatin1Char('/'));
}

// A window closed with its result, to be told once the calculation has
// ended: its title, the path of what it showed, whether another window
// open then had the same title, and the message that says why it closed.
struct ClosedWindow {
    QString title;
    QString path;
    bool readsAlike = false;
    UINT why = FrameIds::ResultWindowClosed;
};

bool AnotherWindowReadsAlike(const QWidget& window, const QMdiArea* area)
{
    if (!area)
        return false;
    for (const QMdiSubWindow* other : area->subWindowList()) {
        if (other == &window || other->widget() == &window || other->isAncestorOf(&window))
            continue;
        if (other->windowTitle() == window.windowTitle())
            return true;
    }
    return false;
}

// Tells each window closed: by its title, or, where two would read alike
// (another window open when it closed, or another closed with it, had the
// same title), by the path of what it showed.
void TellClosedWindows(const std::vector<ClosedWindow>& closed)
{
    for (const ClosedWindow& c : closed) {
        bool alike = c.readsAlike;
        for (const ClosedWindow& other : closed)
            alike = alike || (&other != &c && other.title == c.title);
        const QString name = alike && !c.path.isEmpty() ? c.path : c.title;
        AfxMessageBox(FormatResString(c.why, {name}), MB_OK | MB_ICONINFORMATION);
    }
}

} // namespace

CHookInstallations InstallViewsFeature(CVARNOApp& app)
{
    CHookInstallations hooks;
    for (auto& t : CreateResultViewTemplates())
        app.RegisterTemplate(std::move(t));
    // The picture elements open and close their windows through the picture window.
    hooks.Install(SetPictureWindows, CDlgPicture::PictureWindows());
    hooks.Install(SetResultViewContextProvider, [&app] {
        ResultViewContext c;
        c.area = app.GetMainFrame() ? app.GetMainFrame()->MdiArea() : nullptr;
        c.project = app.GetProjectDocument();
        c.templates = &app.Templates();
        if (CVARNOProject* root = app.GetRootProject()) {
            c.properties = root->GetZuStdDataList();
            c.bands = root->GetOctaveManager();
            c.options = root->GetHSEAOptions();
        }
        return c;
    });
    // A window that shows a result a calculation made again shows the new
    // one; one whose result went without a new one closes (with its
    // element) and says why. Both after the calculation has ended.
    // The windows closed by one calculation are told together, after it.
    auto closed = std::make_shared<std::vector<ClosedWindow>>();
    hooks.Keep(std::make_unique<CResultRemadeListener>([&app, closed](CMElement* old, CMElement* replacement) {
        auto* window = qobject_cast<QWidget*>(RecordedWindow(old));
        CMainFrame* frame = app.GetMainFrame();
        if (!window || !frame)
            return;
        if (!replacement) {
            const UINT why = GoneReason() == ResultGoneReason::AveragedResultsRemade ? FrameIds::AverageWindowClosed
                                                                                     : FrameIds::ResultWindowClosed;
            // After the command's own messages: a box it shows is closed first.
            if (closed->empty())
                QTimer::singleShot(0, frame, [closed, frame] {
                    RunWhenNothingWaits(frame, [closed] {
                        const std::vector<ClosedWindow> told = std::move(*closed);
                        closed->clear();
                        TellClosedWindows(told);
                    });
                });
            closed->push_back({window->windowTitle(), ShownElementPath(old),
                               AnotherWindowReadsAlike(*window, frame->MdiArea()), why});
            return;
        }
        // The new result may itself go before its window opens.
        auto shown = std::make_shared<CMElement*>(replacement);
        auto watch = std::make_shared<CElementGoingListener>([shown](CMElement* going) {
            if (*shown && IsWithin(*shown, going))
                *shown = nullptr;
        });
        QTimer::singleShot(0, frame, [shown, watch, frame] {
            if (*shown)
                OpenResultWindow(*shown, frame);
        });
    }));
    // The comparisons with measurement follow the measured results a
    // calculation made again, once it has ended and no question waits: a
    // window on one shows the new comparison, or says why it closed.
    hooks.Keep(std::make_unique<CMeasuredDataFollowing>([&app](CMeasuredDataFollowing& following) {
        QTimer::singleShot(0, &following, [&app, &following] {
            RunWhenNothingWaits(&following, [&app, &following] {
                CVARNOProject* root = app.GetRootProject();
                if (!root || following.Follow(*root) == 0)
                    return;
                if (CVARNODoc* doc = app.GetProjectDocument())
                    doc->SetModifiedFlag(TRUE);
            });
        });
    }));
    // The result windows' options command runs the application's sheet.
    hooks.Install(&CResultWindow::SetOptionsSheetRunner,
                  [&app](QWidget* parent) { return app.RunOptionsSheet(parent); });
    return hooks;
}

void feature::ShowCavityPowerContribution(CZuRpmPcFunc* function, QWidget* parent)
{
    // A function whose window is open already keeps it as it is.
    if (CDlgCavPcView* view = CDlgCavPcView::CreateForElement(function, parent)) {
        view->SetTarget(function->GetSubsystemName(), function);
        view->show();
    }
}

// The SPL comparisons of an RPM analysis (0x2414, 0x2415): one window of
// each kind per analysis project; a project that has one keeps it as it is.
void feature::ShowSplBySingleInput(CAnalysisProject* project, const QString& target, CZuRpmMultiVecFunc* table,
                                   QWidget* parent)
{
    std::unique_ptr<CZuRpmMultiVecFunc> owned(table);
    CDlgCompSplBySingleIP* window = CDlgCompSplBySingleIP::CreateInstance(project, parent);
    if (!window)
        return;
    window->SetTargetSubsystem(target);
    window->SetEnergyTable(owned.release());
    window->show();
}

void feature::ShowStAcSplBySingleInput(CAnalysisProject* project, const QString& target,
                                       const CZuSubsystemTable& sources, QWidget* parent)
{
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
}
