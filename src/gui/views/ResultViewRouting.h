#pragma once
// Which result window shows an element of the project tree, and opening it.
// Three things live here and nowhere else:
// - the routing table: rows of (which element, which document kind), tried
//   in order; the templates' Accepts is derived from the same rows;
// - the record of an element's open window (brought forward on a second
//   open, forgotten when the window goes);
// - the switchable-axis rule: when a selection function goes to
//   "SwAxisView", and that its windows are never recorded nor brought
//   forward (an element shows in one of them at a time).
// The table routes the elements that a result window shows themselves. Two
// kinds of the project tree open elsewhere, as no result window shows them:
// a stored experiment opens in its experiment window ("DAQSystem") through
// its measurement project, and an experiment group shows the average of one
// subsystem's experiments, made once the user has picked the subsystem
// (CVARNOApp::OpenDataView and OpenExperimentGroupView). Order-tracking path
// and multi-vector functions are written as text first, then routed here.
#include "gui/views/DocTemplateBase.h"

#include <QString>
#include <functional>

class CMElement;
class QObject;

// The document names of the result-window families (the second field of
// their templates' document strings), then of the other windows that the
// application opens by document name.
namespace ResultViewDoc {
inline constexpr char kDataView[] = "DataView";
inline constexpr char kVrnDataView[] = "VrnDataView";
inline constexpr char kRMVView[] = "RMVView";
inline constexpr char kSwAxisView[] = "SwAxisView";

inline constexpr char kExperiment[] = "DAQSystem";
inline constexpr char kSensorView[] = "SensorView";
inline constexpr char kWaterfallView[] = "TlxWaterFallView";
inline constexpr char kModelView[] = "ModelView";
inline constexpr char kModelViewXml[] = "ModelView2";
} // namespace ResultViewDoc

// The option that steers the routing: at 1, RPM selection functions open in
// the switchable-axis view.
namespace ResultViewOption {
inline constexpr UINT kSwAxisView = 6184;
} // namespace ResultViewOption

// The routed family of an element: its document name (empty when no
// result window shows it) and whether the window shows order values.
struct ResultViewRoute {
    QString docName;
    bool orderTracking = false;
};
// The first row of the routing table that takes the element decides; the
// family is named only when its window can show the element.
ResultViewRoute RouteResultView(CMElement* element);
// Whether a window of that family can show the element: what the family's
// rows ask of the element, without the routing conditions (kinds, option).
bool ResultViewAccepts(const QString& docName, CMElement* element);
// Whether the window shows order values: the element lies under an
// order-tracking analysis project, or holds order values per local point.
bool ShowsOrderValues(const CMElement* element);

// Whether a family's windows are recorded on their element (all but the
// switchable-axis view).
bool RecordsWindow(const QString& docName);
// The open window the element records: its own record, or for a table of
// an RPM selection function the function's (its window shows the
// function's tables); null without one.
QObject* RecordedWindow(CMElement* element);
void RecordWindow(CMElement* element, QObject* frame);
// Clears the record when it still holds that frame.
void ForgetWindow(CMElement* element, QObject* frame);
// Restores and activates an open window; false when it is gone (closed,
// its deletion pending).
bool BringForward(QObject* frame);

// Opens an element's window through a family's template: an element that
// records its window brings that forward; in the switchable-axis view an
// element already shown (shownAlready) opens nothing; otherwise `make`
// makes the window and, when the family records, it is recorded.
QObject* OpenRecordedWindow(const QString& docName, CMElement* element, const std::function<bool()>& shownAlready,
                            const std::function<QObject*()>& make);

// Opens the routed window of an element through the template of that
// document name that `find` gives (a request built on `request`); null when
// no family or template takes it.
using ViewTemplateFinder = std::function<CViewTemplate*(const QString& docName)>;
QMdiSubWindow* OpenRoutedView(const ResultViewRoute& route, ViewRequest request, const ViewTemplateFinder& find);
// The result window of a project-tree element opened from a window, over
// the templates and project that the installed result-view context gives.
QMdiSubWindow* OpenResultWindow(CMElement* element, QObject* window);
