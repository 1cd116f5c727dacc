/*
 * Chooses the result window for a project element, opens it and remembers it on the element.
 * OpenResultWindow sends the element through an ordered table of rows, looks up the template with
 * the resulting document name and hands both to OpenRoutedView. Opening goes through
 * OpenRecordedWindow, which reuses a recorded window where it can and otherwise calls the maker it
 * was given. The record sits on a selection function or on a table, so the tables of one selection
 * function share a single record.
 */
#include "gui/views/ResultViewRouting.h"

#include "core/analysis/AnalysisProject.h"
#include "core/elements/ElementKinds.h"
#include "core/elements/ZuRpmSelFunc.h"
#include "core/elements/ZuTableData.h"
#include "core/results/ZuRpmFunc.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "gui/views/ResultViewTemplates.h"
#include "platform/Settings.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>
#include <algorithm>
#include <array>

namespace {

using ResultViewOption::kSwAxisView;

// The kinds a multi-vector window shows: band spectra per local point and
// the comparisons of calculated levels against measurement.
constexpr std::array kMultiVectorKinds = {ElementKind::LocalPointBandResponse, ElementKind::SplComparison,
                                          ElementKind::VibrationLevelComparison};
// Selection functions that stay in "DataView" with the switchable-axis view
// on: order values per local point, dominant paths, power contributions.
constexpr std::array kKeptInDataViewKinds = {ElementKind::LocalPointOrderResponse, ElementKind::DominantPaths,
                                             ElementKind::PowerContribution};

// Dereferences the element unchecked: RouteResultView and ResultViewAccepts turn null away before
// any row's test runs.
template <std::size_t N>
bool KindIn(const CMElement* e, const std::array<int, N>& kinds)
{
    return std::find(kinds.begin(), kinds.end(), e->GetKind()) != kinds.end();
}

CZuRpmSelFunc* SelectionOf(CMElement* e)
{
    return dynamic_cast<CZuRpmSelFunc*>(e);
}

// ---------------------------------------------------------------- element tests

bool IsRpmFunction(CMElement* e)
{
    return dynamic_cast<CZuRpmFunc*>(e) != nullptr;
}

// Goes by the kind number, while IsMultiVectorFunction goes by the class. The routing row uses the
// first to claim an element and the second to decide whether the window can show it.
bool IsMultiVectorKind(CMElement* e)
{
    return KindIn(e, kMultiVectorKinds);
}

bool IsMultiVectorFunction(CMElement* e)
{
    return dynamic_cast<CZuRpmMultiVecFunc*>(e) != nullptr;
}

// The option is read on each call, so a change counts from the next routing on. With a value other
// than 1, selection functions go on to the "DataView" row.
bool IsSwitchableAxisSelection(CMElement* e)
{
    return SelectionOf(e) && GetOptionInt(kSwAxisView) == 1 && !KindIn(e, kKeptInDataViewKinds);
}

// Asks only for a count above 0; unlike HasFirstTable it does not look at whether the first entry
// has data.
bool HasRpmEntries(CMElement* e)
{
    CZuRpmSelFunc* sel = SelectionOf(e);
    return sel && sel->GetRpmCount() > 0;
}

bool IsSelection(CMElement* e)
{
    return SelectionOf(e) != nullptr;
}

// "DataView" shows a selection function through its first RPM entry.
bool HasFirstTable(CMElement* e)
{
    CZuRpmSelFunc* sel = SelectionOf(e);
    return sel && sel->GetRpmCount() > 0 && sel->GetRpmData(0) != nullptr;
}

// The per-order vectors of order values per local point open in no window.
bool HoldsOrderValuesPerLocalPoint(CMElement* e)
{
    return e->GetKind() == ElementKind::LocalPointOrderResponse;
}

bool IsTable(CMElement* e)
{
    return dynamic_cast<CZuTableData*>(e) != nullptr;
}

// Fills the last column of a row that has no window, so that the column holds no null pointer.
bool Nothing(CMElement*)
{
    return false;
}

// ---------------------------------------------------------------- the table

using ElementTest = bool (*)(CMElement*);

struct RouteRow {
    ElementTest takes;    // which element: the first row that takes it decides
    const char* docName;  // which document kind (null: no window)
    ElementTest shows;    // what the family's window needs of the element
};

// The order matters. The switchable-axis row must precede IsSelection, which takes every selection
// function, and the order-value row must precede IsTable, or those vectors would open as tables.
// For example, with the option at 1, a selection function of a kind not kept in "DataView" and
// without entries is taken by the third row and gets no window; it does not fall through to the
// fourth.
constexpr RouteRow kRoutes[] = {
    {IsRpmFunction, ResultViewDoc::kVrnDataView, IsRpmFunction},
    {IsMultiVectorKind, ResultViewDoc::kRMVView, IsMultiVectorFunction},
    {IsSwitchableAxisSelection, ResultViewDoc::kSwAxisView, HasRpmEntries},
    {IsSelection, ResultViewDoc::kDataView, HasFirstTable},
    {HoldsOrderValuesPerLocalPoint, nullptr, Nothing},
    {IsTable, ResultViewDoc::kDataView, IsTable},
};

} // namespace

ResultViewRoute RouteResultView(CMElement* element)
{
    ResultViewRoute route;
    if (!element)
        return route;
    for (const RouteRow& row : kRoutes) {
        if (!row.takes(element))
            continue;
        // The row that takes the element ends the search even when its window cannot show it; the
        // route then stays empty.
        if (row.docName && row.shows(element)) {
            route.docName = QLatin1String(row.docName);
            route.orderTracking = route.docName == QLatin1String(ResultViewDoc::kDataView) && ShowsOrderValues(element);
        }
        return route;
    }
    return route;
}

bool ResultViewAccepts(const QString& docName, CMElement* element)
{
    if (!element)
        return false;
    // Several rows may name the same family, and one that fits is enough: "DataView" accepts a
    // selection function with a first table as well as a plain table. A selection function with a
    // first table is accepted by "SwAxisView" too, whatever the option says.
    return std::any_of(std::begin(kRoutes), std::end(kRoutes), [&](const RouteRow& row) {
        return row.docName && docName == QLatin1String(row.docName) && row.shows(element);
    });
}

bool ShowsOrderValues(const CMElement* element)
{
    if (!element)
        return false;
    if (element->GetKind() == ElementKind::LocalPointOrderResponse)
        return true;
    // The nearest analysis project above the element decides; projects further up are not asked.
    for (const CMElement* o = element->GetOwner(); o; o = o->GetOwner())
        if (const auto* a = dynamic_cast<const CAnalysisProject*>(o))
            return a->GetProjectType() == CAnalysisProject::kOrderTracking;
    return false;
}

// ---------------------------------------------------------------- the record

bool RecordsWindow(const QString& docName)
{
    return docName != QLatin1String(ResultViewDoc::kSwAxisView);
}

namespace {
// Who holds the record: a selection function, the selection function that
// owns a table, or the table itself.
struct RecordHolder {
    // At most one of the two is set. Both stay null for an element that is neither a selection
    // function nor a table, and such an element keeps no record.
    CZuRpmSelFunc* selection = nullptr;
    CZuTableData* table = nullptr;
};

RecordHolder HolderOf(CMElement* element)
{
    RecordHolder holder;
    if ((holder.selection = SelectionOf(element)))
        return holder;
    if (auto* table = dynamic_cast<CZuTableData*>(element)) {
        // A table without an owner, or with an owner of another class, fails this cast and holds
        // its own record.
        if (!(holder.selection = dynamic_cast<CZuRpmSelFunc*>(table->GetOwner())))
            holder.table = table;
    }
    return holder;
}
} // namespace

QObject* RecordedWindow(CMElement* element)
{
    const RecordHolder holder = HolderOf(element);
    if (holder.selection)
        return holder.selection->GetThisFrameWnd();
    return holder.table ? holder.table->GetThisFrameWnd() : nullptr;
}

void RecordWindow(CMElement* element, QObject* frame)
{
    const RecordHolder holder = HolderOf(element);
    if (holder.selection)
        holder.selection->SetThisFrameWnd(frame);
    else if (holder.table)
        holder.table->SetThisFrameWnd(frame);
}

void ForgetWindow(CMElement* element, QObject* frame)
{
    // The comparison keeps an old window that closes late from wiping the record of a newer one.
    // The null test avoids a needless write when nothing is recorded.
    if (frame && RecordedWindow(element) == frame)
        RecordWindow(element, nullptr);
}

// Handles both forms of frame, an MDI subwindow and a top-level widget. Null or another object
// gives false, which makes OpenRecordedWindow build a new window.
bool BringForward(QObject* frame)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(frame)) {
        // A window that was closed (its deletion still pending) is gone.
        QMdiArea* area = sub->mdiArea();
        if (area && !area->subWindowList().contains(sub))
            return false;
        // Only a minimized subwindow is restored, so a maximized one keeps its size.
        if (sub->isMinimized())
            sub->showNormal();
        if (area)
            area->setActiveSubWindow(sub);
        sub->raise();
        return true;
    }
    if (auto* w = qobject_cast<QWidget*>(frame)) {
        w->showNormal();
        w->raise();
        w->activateWindow();
        return true;
    }
    return false;
}

QObject* OpenRecordedWindow(const QString& docName, CMElement* element, const std::function<bool()>& shownAlready,
                            const std::function<QObject*()>& make)
{
    if (!element)
        return nullptr;
    const bool records = RecordsWindow(docName);
    if (!records) {
        // An empty shownAlready counts as not shown. The null returned for a shown element looks
        // the same to the caller as a failed opening.
        if (shownAlready && shownAlready())
            return nullptr;
    } else if (QObject* open = RecordedWindow(element); open && BringForward(open)) {
        return open;
    }
    // Reached without a record or when the recorded window is gone. The new frame then replaces
    // the old record, while a null frame leaves the record as it was.
    QObject* frame = make();
    if (frame && records)
        RecordWindow(element, frame);
    return frame;
}

// ---------------------------------------------------------------- opening

QMdiSubWindow* OpenRoutedView(const ResultViewRoute& route, ViewRequest request, const ViewTemplateFinder& find)
{
    // An empty route or an empty finder ends in no template, so the finder is not called without a
    // document name.
    CViewTemplate* t = route.docName.isEmpty() || !find ? nullptr : find(route.docName);
    CMElement* element = request.element;
    if (!t || !element)
        return nullptr;
    // The request is this function's own copy, so the caller's request stays unchanged.
    request.orderTracking = route.orderTracking ? TRUE : FALSE;
    auto shown = [&] {
        const std::vector<CViewTemplate::OpenDocument> open = t->OpenDocuments();
        return std::any_of(open.begin(), open.end(), [&](const auto& doc) { return doc.element == element; });
    };
    // The lambdas capture locals by reference, which holds because OpenRecordedWindow calls them
    // before it returns. A recorded top-level widget is brought forward too, but the cast gives
    // null for it.
    return qobject_cast<QMdiSubWindow*>(
        OpenRecordedWindow(route.docName, element, shown, [&]() -> QObject* { return t->OpenView(request); }));
}

QMdiSubWindow* OpenResultWindow(CMElement* element, QObject* window)
{
    const ResultViewContext context = CurrentResultViewContext();
    ViewRequest request;
    request.element = element;
    request.window = window;
    request.options = context.options;
    request.project = context.project;
    return OpenRoutedView(RouteResultView(element), request, [&](const QString& docName) -> CViewTemplate* {
        if (!context.templates)
            return nullptr;
        // The first template with the name ends the search. If it is not a CViewTemplate the cast
        // gives null and nothing opens.
        for (const auto& t : *context.templates) {
            QString name;
            t->GetDocString(name, CDocTemplate::docName);
            if (name == docName)
                return dynamic_cast<CViewTemplate*>(t.get());
        }
        return nullptr;
    });
}
