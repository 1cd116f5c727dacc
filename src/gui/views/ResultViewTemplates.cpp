/*
 * Builds the windows of the result families and supplies the list of templates that open them. The
 * OpenView overloads end in the one that takes a context; it checks the element, looks for an open
 * window and otherwise runs MakeFrame. MakeFrame gets the window from the family's MakeWindow,
 * gives it a frame, ties it to the element, and then fills and shows it. The opened windows are
 * noted in m_open, from which OpenDocuments reports those still showing an element. Settings and
 * the MDI area come from a provider shared by all templates.
 */
#include "gui/views/ResultViewTemplates.h"

#include "core/elements/ZuRpmSelFunc.h"
#include "core/elements/ZuTableData.h"
#include "core/results/ZuRpmFunc.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "gui/views/HSEADataWindow.h"
#include "gui/views/ModelWindow.h"
#include "gui/views/ResultViewRouting.h"
#include "gui/views/SwAxisWindow.h"
#include "gui/views/TLXDataWindow.h"
#include "gui/views/WaterfallWindow.h"
#include "gui/ui/CloseWithElement.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <algorithm>

namespace {

// Built on the first call, so it does not depend on the order in which static objects are
// initialized. The reference lets SetResultViewContextProvider replace it in place.
ResultViewContextProvider& Provider()
{
    static ResultViewContextProvider provider;
    return provider;
}

constexpr UINT kDataViewId = 106;
constexpr UINT kVrnDataViewId = 107;
constexpr UINT kRMVViewId = 112;
constexpr UINT kSwAxisViewId = 114;

// ---------------------------------------------------------------- families

class CVrnDataTemplate : public CResultViewTemplate {
public:
    CVrnDataTemplate() : CResultViewTemplate(kVrnDataViewId, ResultViewDoc::kVrnDataView) {}

protected:
    CResultWindow* MakeWindow(CMElement* e, const ResultViewContext& c, int axisMode) override
    {
        // The unchecked cast rests on Accepts, which for this family passes only a CZuRpmFunc.
        auto* w = new CVRNDataWindow(static_cast<CZuRpmFunc*>(e), c.properties, c.bands, c.options);
        // A negative mode leaves the window's own axis mode. A given mode is set before InitBar
        // runs.
        if (axisMode >= 0)
            w->Doc().SetAxisMode(axisMode);
        w->InitBar();
        return w;
    }
};

class CRMVTemplate : public CResultViewTemplate {
public:
    CRMVTemplate() : CResultViewTemplate(kRMVViewId, ResultViewDoc::kRMVView) {}

protected:
    CResultWindow* MakeWindow(CMElement* e, const ResultViewContext& c, int axisMode) override
    {
        // The kind alone would not justify this cast; Accepts has tested the class for this
        // family.
        auto* w = new CRMVDataWindow(static_cast<CZuRpmMultiVecFunc*>(e), c.properties, c.bands, c.options);
        if (axisMode >= 0)
            w->Doc().SetAxisMode(axisMode);
        w->InitBar();
        return w;
    }
};

// A table, or an RPM selection function shown through its first table.
class CDataViewTemplate : public CResultViewTemplate {
public:
    CDataViewTemplate() : CResultViewTemplate(kDataViewId, ResultViewDoc::kDataView) {}

protected:
    CResultWindow* MakeWindow(CMElement* e, const ResultViewContext& c, int) override
    {
        // Accepts guarantees a non-null first table for a selection function, and that any other
        // element reaching the else branch is a table.
        CZuTableData* table = nullptr;
        if (auto* sel = dynamic_cast<CZuRpmSelFunc*>(e))
            table = sel->GetRpmData(0);
        else
            table = static_cast<CZuTableData*>(e);
        // Asks about the element, not the table taken from it, so that a selection function's own
        // kind counts.
        return new CHSEADataWindow(table, c.options, ShowsOrderValues(e) ? TRUE : FALSE);
    }
    void AfterInitialUpdate(CResultWindow* w, CMElement*) override
    {
        auto* hsea = static_cast<CHSEADataWindow*>(w);
        // Only a window with a selector gets the RPM bar.
        if (hsea->GetSelector())
            hsea->ShowRpmBar();
    }
};

class CSwAxisTemplate : public CResultViewTemplate {
public:
    CSwAxisTemplate() : CResultViewTemplate(kSwAxisViewId, ResultViewDoc::kSwAxisView) {}

protected:
    CResultWindow* MakeWindow(CMElement* e, const ResultViewContext& c, int) override
    {
        return new CSwAxisWindow(static_cast<CZuRpmSelFunc*>(e), c.options);
    }
    void AfterInitialUpdate(CResultWindow* w, CMElement*) override
    {
        auto* sw = static_cast<CSwAxisWindow*>(w);
        // Analysis type 1 gets the order axis; every other type gets the RPM axis. The views are
        // updated after the bar has been chosen.
        if (sw->GetAnalysisType() == 1)
            sw->ShowOrderAxisBar();
        else
            sw->ShowRpmAxisBar();
        sw->UpdateAllViews(CResultWindow::kNoPane, 0);
    }
};

} // namespace

ResultViewContextProvider SetResultViewContextProvider(ResultViewContextProvider provider)
{
    // Hands back the previous provider, so a caller can install its own for a while and restore
    // the old one.
    return std::exchange(Provider(), std::move(provider));
}

ResultViewContext CurrentResultViewContext()
{
    // The provider is called anew each time, so the context is as current as the provider makes
    // it. Without a provider the context is default-built.
    return Provider() ? Provider()() : ResultViewContext();
}

CResultViewTemplate::CResultViewTemplate(UINT resourceId, const char* docName)
    : CViewTemplate(resourceId), m_docName(docName)
{
}

// Finds the result window whether the frame is that window itself or an MDI subwindow around it;
// null for anything else.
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
    // Only the element and the range flag are taken from the request, the flag serving as axis
    // mode. Options come from the provider's context. A top-level window gives null here because
    // it is no MDI subwindow.
    return qobject_cast<QMdiSubWindow*>(OpenView(request.element, request.rangeFlag));
}

QObject* CResultViewTemplate::OpenView(CMElement* element, int axisMode)
{
    return OpenView(element, Provider() ? Provider()() : ResultViewContext(), axisMode);
}

QObject* CResultViewTemplate::OpenView(CMElement* element, const ResultViewContext& context, int axisMode)
{
    // This test must stay ahead of MakeFrame, since the families cast the element without checking
    // it again.
    if (!element || !Accepts(element))
        return nullptr;
    const QString docName = QLatin1String(m_docName);
    auto shown = [&] {
        const std::vector<OpenDocument> open = OpenDocuments();
        return std::any_of(open.begin(), open.end(), [&](const OpenDocument& doc) { return doc.element == element; });
    };
    return OpenRecordedWindow(docName, element, shown, [&] { return MakeFrame(element, context, axisMode); });
}

QObject* CResultViewTemplate::MakeFrame(CMElement* element, const ResultViewContext& context, int axisMode)
{
    CResultWindow* w = MakeWindow(element, context, axisMode);
    if (!w)
        return nullptr;
    QString title;
    GetDocString(title, windowTitle);
    // An element without a name gets the template's window title instead.
    title = element->GetName().isEmpty() ? title : element->GetName();
    QObject* frame = w;
    if (context.area) {
        QMdiSubWindow* sub = context.area->addSubWindow(w);
        // Closing deletes the subwindow and with it the result window it holds.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setWindowTitle(title);
        // 900 x 420, within the workspace that the docks leave.
        QSize size(900, 420);
        // A hidden area may not have its final size yet, so the limit applies only to a visible
        // one. A viewport of 800 x 600 gives 800 x 420.
        if (context.area->isVisible())
            size = size.boundedTo(context.area->viewport()->size());
        sub->resize(size);
        frame = sub;
    } else {
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->setWindowTitle(title);
        w->resize(900, 420);
    }
    // The element is set before the window is listed, because OpenDocuments skips windows without
    // one.
    w->SetOpenedFor(element, frame);
    // Drops the entries whose frames are gone, so the list does not grow with each window opened
    // and closed.
    std::erase_if(m_open, [](const auto& entry) { return entry.first.isNull(); });
    m_open.emplace_back(frame, w);
    // The window forgets its element and closes when the element goes.
    CloseWithElement(frame, element, [window = QPointer<CResultWindow>(w)] {
        if (window)
            window->ElementGoing();
    });
    // The family's hook comes after the first update and before the window is shown, so its bars
    // are chosen before the user sees it.
    w->InitialUpdate();
    AfterInitialUpdate(w, element);
    // The frame is a subwindow only when the context had an area, so the area used below is not
    // null.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(frame)) {
        sub->show();
        context.area->setActiveSubWindow(sub);
    } else {
        w->show();
    }
    return frame;
}

bool CResultViewTemplate::Accepts(CMElement* element) const
{
    return ResultViewAccepts(QLatin1String(m_docName), element);
}

std::vector<CViewTemplate::OpenDocument> CResultViewTemplate::OpenDocuments() const
{
    std::vector<OpenDocument> docs;
    for (const auto& [frame, window] : m_open) {
        auto* w = qobject_cast<CResultWindow*>(window.data());
        // Passes over entries whose frame or window is gone and windows that no longer have an
        // element, so such an element does not count as shown.
        if (!frame || !w || !w->OpenedFor())
            continue;
        OpenDocument doc;
        doc.element = w->OpenedFor();
        // Null for a top-level window; the element is still listed, and the checks for an open
        // window compare only that.
        doc.frame = qobject_cast<QMdiSubWindow*>(frame.data());
        docs.push_back(doc);
    }
    return docs;
}

// The caller owns the templates. OpenResultWindow takes the first one whose document name matches,
// so the order would matter if two shared a name. The model template is listed twice, once per id.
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
