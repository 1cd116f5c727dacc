#include "gui/views/ResultViewTemplates.h"

#include "core/analysis/AnalysisProject.h"
#include "core/elements/ZuRpmSelFunc.h"
#include "core/elements/ZuTableData.h"
#include "core/results/ZuRpmFunc.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "gui/views/HSEADataWindow.h"
#include "gui/views/ModelWindow.h"
#include "gui/views/SwAxisWindow.h"
#include "gui/views/TLXDataWindow.h"
#include "gui/views/WaterfallWindow.h"
#include "gui/ui/CloseWithElement.h"
#include "platform/Settings.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace {

ResultViewContextProvider& Provider()
{
    static ResultViewContextProvider provider;
    return provider;
}

constexpr UINT kDataViewId = 106;
constexpr UINT kVrnDataViewId = 107;
constexpr UINT kRMVViewId = 112;
constexpr UINT kSwAxisViewId = 114;

bool IsOrderTrackingOwner(const CMElement* e)
{
    for (const CMElement* o = e ? e->GetOwner() : nullptr; o; o = o->GetOwner())
        if (const auto* a = dynamic_cast<const CAnalysisProject*>(o))
            return a->GetProjectType() == CAnalysisProject::kOrderTracking;
    return false;
}

// ---------------------------------------------------------------- families

class CVrnDataTemplate : public CResultViewTemplate {
public:
    CVrnDataTemplate() : CResultViewTemplate(kVrnDataViewId) {}
    bool Accepts(CMElement* e) const override { return dynamic_cast<CZuRpmFunc*>(e) != nullptr; }

protected:
    CResultWindow* MakeWindow(CMElement* e, const ResultViewContext& c, int axisMode) override
    {
        auto* w = new CVRNDataWindow(static_cast<CZuRpmFunc*>(e), c.properties, c.bands, c.options);
        if (axisMode >= 0)
            w->Doc().SetAxisMode(axisMode);
        w->InitBar();
        return w;
    }
    QObject* RecordedFrame(CMElement* e) const override { return static_cast<CZuTableData*>(e)->GetThisFrameWnd(); }
    void Record(CMElement* e, QObject* f) override { static_cast<CZuTableData*>(e)->SetThisFrameWnd(f); }
};

class CRMVTemplate : public CResultViewTemplate {
public:
    CRMVTemplate() : CResultViewTemplate(kRMVViewId) {}
    bool Accepts(CMElement* e) const override { return dynamic_cast<CZuRpmMultiVecFunc*>(e) != nullptr; }

protected:
    CResultWindow* MakeWindow(CMElement* e, const ResultViewContext& c, int axisMode) override
    {
        auto* w = new CRMVDataWindow(static_cast<CZuRpmMultiVecFunc*>(e), c.properties, c.bands, c.options);
        if (axisMode >= 0)
            w->Doc().SetAxisMode(axisMode);
        w->InitBar();
        return w;
    }
    QObject* RecordedFrame(CMElement* e) const override { return static_cast<CZuRpmSelFunc*>(e)->GetThisFrameWnd(); }
    void Record(CMElement* e, QObject* f) override { static_cast<CZuRpmSelFunc*>(e)->SetThisFrameWnd(f); }
};

// A table, or an RPM selection function shown through its first table.
class CDataViewTemplate : public CResultViewTemplate {
public:
    CDataViewTemplate() : CResultViewTemplate(kDataViewId) {}
    bool Accepts(CMElement* e) const override
    {
        if (auto* sel = dynamic_cast<CZuRpmSelFunc*>(e))
            return sel->GetRpmCount() > 0 && sel->GetRpmData(0) != nullptr;
        return dynamic_cast<CZuTableData*>(e) != nullptr;
    }

protected:
    static CZuTableData* TableOf(CMElement* e)
    {
        if (auto* sel = dynamic_cast<CZuRpmSelFunc*>(e))
            return sel->GetRpmData(0);
        return static_cast<CZuTableData*>(e);
    }
    CResultWindow* MakeWindow(CMElement* e, const ResultViewContext& c, int) override
    {
        const BOOL order = IsOrderTrackingOwner(e) || e->GetKind() == 106;
        return new CHSEADataWindow(TableOf(e), c.options, order);
    }
    QObject* RecordedFrame(CMElement* e) const override
    {
        if (auto* sel = dynamic_cast<CZuRpmSelFunc*>(e))
            return sel->GetThisFrameWnd();
        CZuTableData* t = TableOf(e);
        if (auto* sel = dynamic_cast<CZuRpmSelFunc*>(t->GetOwner()))
            return sel->GetThisFrameWnd();
        return t->GetThisFrameWnd();
    }
    void Record(CMElement* e, QObject* f) override
    {
        if (auto* sel = dynamic_cast<CZuRpmSelFunc*>(e)) {
            sel->SetThisFrameWnd(f);
            return;
        }
        CZuTableData* t = TableOf(e);
        if (auto* sel = dynamic_cast<CZuRpmSelFunc*>(t->GetOwner()))
            sel->SetThisFrameWnd(f);
        else
            t->SetThisFrameWnd(f);
    }
    void AfterInitialUpdate(CResultWindow* w, CMElement*) override
    {
        auto* hsea = static_cast<CHSEADataWindow*>(w);
        if (hsea->GetSelector())
            hsea->ShowRpmBar();
    }
};

class CSwAxisTemplate : public CResultViewTemplate {
public:
    CSwAxisTemplate() : CResultViewTemplate(kSwAxisViewId) {}
    bool Accepts(CMElement* e) const override
    {
        auto* sel = dynamic_cast<CZuRpmSelFunc*>(e);
        return sel && sel->GetRpmCount() > 0;
    }

protected:
    CResultWindow* MakeWindow(CMElement* e, const ResultViewContext& c, int) override
    {
        return new CSwAxisWindow(static_cast<CZuRpmSelFunc*>(e), c.options);
    }
    QObject* RecordedFrame(CMElement* e) const override { return static_cast<CZuRpmSelFunc*>(e)->GetThisFrameWnd(); }
    void Record(CMElement* e, QObject* f) override { static_cast<CZuRpmSelFunc*>(e)->SetThisFrameWnd(f); }
    void AfterInitialUpdate(CResultWindow* w, CMElement*) override
    {
        auto* sw = static_cast<CSwAxisWindow*>(w);
        if (sw->GetAnalysisType() == 1)
            sw->ShowOrderAxisBar();
        else
            sw->ShowRpmAxisBar();
        sw->UpdateAllViews(CResultWindow::kNoPane, 0);
    }
};

} // namespace

void SetResultViewContextProvider(ResultViewContextProvider provider)
{
    Provider() = std::move(provider);
}

ResultViewContext CurrentResultViewContext()
{
    return Provider() ? Provider()() : ResultViewContext();
}

CResultWindow* CResultViewTemplate::WindowOf(QObject* frame)
{
    if (!frame)
        return nullptr;
    if (auto* w = qobject_cast<CResultWindow*>(frame))
        return w;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(frame))
        return qobject_cast<CResultWindow*>(sub->widget());
    return nullptr;
}

QMdiSubWindow* CResultViewTemplate::OpenView(const ViewRequest& request)
{
    return qobject_cast<QMdiSubWindow*>(OpenView(request.element, request.rangeFlag));
}

QObject* CResultViewTemplate::OpenView(CMElement* element, int axisMode)
{
    return OpenView(element, Provider() ? Provider()() : ResultViewContext(), axisMode);
}

QObject* CResultViewTemplate::OpenView(CMElement* element, const ResultViewContext& context, int axisMode)
{
    if (!element || !Accepts(element))
        return nullptr;
    if (QObject* open = RecordedFrame(element)) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(open)) {
            if (sub->isMinimized())
                sub->showNormal();
            if (QMdiArea* area = sub->mdiArea())
                area->setActiveSubWindow(sub);
        } else if (auto* w = qobject_cast<QWidget*>(open)) {
            w->showNormal();
            w->raise();
            w->activateWindow();
        }
        return open;
    }
    CResultWindow* w = MakeWindow(element, context, axisMode);
    if (!w)
        return nullptr;
    QString title;
    GetDocString(title, windowTitle);
    title = element->GetName().isEmpty() ? title : element->GetName();
    QObject* frame = w;
    if (context.area) {
        QMdiSubWindow* sub = context.area->addSubWindow(w);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setWindowTitle(title);
        // 900 x 420, within the workspace that the docks leave.
        QSize size(900, 420);
        if (context.area->isVisible())
            size = size.boundedTo(context.area->viewport()->size());
        sub->resize(size);
        frame = sub;
    } else {
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->setWindowTitle(title);
        w->resize(900, 420);
    }
    Record(element, frame);
    w->SetRecordedFrame(frame);
    // The window forgets its element and closes when the element goes.
    CloseWithElement(frame, element, [window = QPointer<CResultWindow>(w)] {
        if (window)
            window->Detach();
    });
    w->InitialUpdate();
    AfterInitialUpdate(w, element);
    if (auto* sub = qobject_cast<QMdiSubWindow*>(frame)) {
        sub->show();
        context.area->setActiveSubWindow(sub);
    } else {
        w->show();
    }
    return frame;
}

std::vector<std::unique_ptr<CDocTemplate>> CreateResultViewTemplates()
{
    std::vector<std::unique_ptr<CDocTemplate>> list;
    list.push_back(std::make_unique<CDataViewTemplate>());
    list.push_back(std::make_unique<CVrnDataTemplate>());
    list.push_back(std::make_unique<CSwAxisTemplate>());
    list.push_back(std::make_unique<CRMVTemplate>());
    list.push_back(std::make_unique<C3DModelTemplate>(C3DModelTemplate::kModelViewId));
    list.push_back(std::make_unique<C3DModelTemplate>(C3DModelTemplate::kModelView2Id));
    list.push_back(std::make_unique<CTlxWaterFallTemplate>());
    return list;
}

// ---------------------------------------------------------------- routing

namespace {
// Option 6184 at 1: selection functions open in the switchable-axis view,
// except dominant paths and power contributions.
constexpr UINT kOptionSwAxisView = 6184;
} // namespace

ResultViewRoute RouteResultView(CMElement* element)
{
    ResultViewRoute route;
    if (!element)
        return route;
    if (dynamic_cast<CZuRpmFunc*>(element)) {
        route.docName = QStringLiteral("VrnDataView");
        return route;
    }
    const int kind = element->GetKind();
    if (kind == ElementKind::LocalPointBandResponse || kind == ElementKind::SplComparison ||
        kind == ElementKind::VibrationLevelComparison) {
        route.docName = QStringLiteral("RMVView");
        return route;
    }
    if (auto* selection = dynamic_cast<CZuRpmSelFunc*>(element)) {
        if (kind != ElementKind::LocalPointOrderResponse && GetOptionInt(kOptionSwAxisView) == 1 &&
            kind != ElementKind::DominantPaths && kind != ElementKind::PowerContribution) {
            if (selection->GetRpmCount() > 0)
                route.docName = QStringLiteral("SwAxisView");
            return route;
        }
        // "DataView" shows the first RPM entry.
        if (selection->GetRpmCount() == 0 || !selection->GetRpmData(0))
            return route;
        auto* owner = dynamic_cast<CAnalysisProject*>(selection->GetOwner());
        route.docName = QStringLiteral("DataView");
        route.orderTracking = (owner && owner->GetProjectType() == CAnalysisProject::kOrderTracking) ||
                              kind == ElementKind::LocalPointOrderResponse;
        return route;
    }
    if (kind == ElementKind::LocalPointOrderResponse)
        return route;
    if (dynamic_cast<CZuTableData*>(element))
        route.docName = QStringLiteral("DataView");
    return route;
}
