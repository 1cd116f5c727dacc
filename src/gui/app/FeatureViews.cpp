// The result windows: their templates, the picture windows, what a new
// result window takes from the open project, and the windows of an RPM
// analysis that the main frame's commands open.
#include "gui/app/Features.h"

#include "core/analysis/AnalysisProject.h"
#include "core/elements/ElementLifetime.h"
#include "core/elements/ResultRemade.h"
#include "core/measurement/DaqExpGroups.h"
#include "core/measurement/DaqProject.h"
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

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The group or DAQ project that holds an average (which is no child of
// it), or null.
const CMElement* HolderOfAverage(const CVARNOProject& root, const CMElement& average)
{
    CMElementList projects;
    root.GetDaqProjects(projects);
    for (const CMElement* element : projects) {
        const auto* daq = dynamic_cast<const CDaqProject*>(element);
        if (!daq)
            continue;
        if (daq->GetAveragedResult() == &average)
            return daq;
        for (int i = 0; i < daq->GetChildCount(); ++i)
            if (const auto* group = dynamic_cast<const CVARNOExp*>(daq->GetChild(i));
                group && group->GetAveragedResult() == &average)
                return group;
    }
    return nullptr;
}

// The path of what a window shows: the names of its element and its owners
// below the root project, outermost first; an average's path leads through
// the group or DAQ project that holds it. An element held by a child
// project itself (the DAQ project's average) is named through the project,
// so that its path never reads as its name alone.
QString ShownElementPath(const CMElement* element, const CVARNOProject* root)
{
    QStringList names;
    const CMElement* e = element;
    if (e && root) {
        if (const CMElement* holder = HolderOfAverage(*root, *e)) {
            names.prepend(e->GetName());
            e = holder;
        }
    }
    for (; e && e->GetOwner(); e = e->GetOwner())
        names.prepend(e->GetName());
    if (names.size() == 1 && e && e != element)
        names.prepend(e->GetName());
    return names.join(QLatin1Char('/'));
}

// A window closed with its result, to be told once the calculation has
// ended: its title, the path of what it showed, whether another window
// open then had the same title, and why it closed (the message for one
// window, and the one for several).
struct ClosedWindow {
    QString title;
    QString path;
    bool readsAlike = false;
    UINT why = FrameIds::ResultWindowClosed;
    UINT whySeveral = FrameIds::ResultWindowsClosed;
};

bool AnotherWindowReadsAlike(const QWidget& window, const QMdiArea* area)
{
    if (!area)
        return false;
    for (const QMdiSubWindow* other : area->subWindowList()) {
        if (other == &window || other->widget() == &window || other->isAncestorOf(&window) || other->isHidden())
            continue;
        if (other->windowTitle() == window.windowTitle())
            return true;
    }
    return false;
}

// Tells the windows one command closed in one box: each by its title, or,
// where two would read alike (another window open when it closed or when
// it is told - a result's new window opens after the old one closed - or
// another closed with it, has the same title), by the path of what it
// showed. The windows closed for one reason are named together.
void TellClosedWindows(const std::vector<ClosedWindow>& closed, const QMdiArea* area)
{
    QStringList openTitles;
    if (area)
        for (const QMdiSubWindow* open : area->subWindowList())
            if (!open->isHidden()) // one closed waits to be deleted
                openTitles << open->windowTitle();
    std::vector<std::pair<const ClosedWindow*, QString>> named;
    for (const ClosedWindow& c : closed) {
        bool alike = c.readsAlike || openTitles.contains(c.title);
        for (const ClosedWindow& other : closed)
            alike = alike || (&other != &c && other.title == c.title);
        named.emplace_back(&c, alike && !c.path.isEmpty() ? c.path : c.title);
    }
    QStringList paragraphs;
    std::vector<UINT> reasons;
    for (const ClosedWindow& c : closed)
        if (std::find(reasons.begin(), reasons.end(), c.why) == reasons.end())
            reasons.push_back(c.why);
    for (const UINT why : reasons) {
        QStringList names;
        UINT several = 0;
        for (const auto& [c, name] : named) {
            if (c->why != why)
                continue;
            names << name;
            several = c->whySeveral;
        }
        if (names.size() == 1) {
            paragraphs << FormatResString(why, {names.front()});
            continue;
        }
        for (QString& name : names)
            name = QLatin1Char('"') + name + QLatin1Char('"');
        paragraphs << FormatResString(several, {names.join(QLatin1Char('\n'))});
    }
    if (!paragraphs.isEmpty())
        AfxMessageBox(paragraphs.join(QStringLiteral("\n\n")), MB_OK | MB_ICONINFORMATION);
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
            const bool average = GoneReason() == ResultGoneReason::AveragedResultsRemade;
            // After the command's own messages: a box it shows is closed
            // first. The windows of results made again open first, so that
            // the names told are judged beside them.
            if (closed->empty())
                QTimer::singleShot(0, frame, [closed, frame] {
                    RunWhenNothingWaits(frame, [closed, frame] {
                        QTimer::singleShot(0, frame, [closed, frame] {
                            const std::vector<ClosedWindow> told = std::move(*closed);
                            closed->clear();
                            TellClosedWindows(told, frame->MdiArea());
                        });
                    });
                });
            closed->push_back({window->windowTitle(), ShownElementPath(old, app.GetRootProject()),
                               AnotherWindowReadsAlike(*window, frame->MdiArea()),
                               average ? FrameIds::AverageWindowClosed : FrameIds::ResultWindowClosed,
                               average ? FrameIds::AverageWindowsClosed : FrameIds::ResultWindowsClosed});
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
