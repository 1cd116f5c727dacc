#pragma once
// The templates of the result windows, found by their document names
// ("VrnDataView", "RMVView", "DataView", "SwAxisView"): each opens the
// window of an element of its kind or brings the window that the element
// records forward.
#include "gui/views/DocTemplateBase.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class CHSEAOptions;
class CMElement;
class COctaveManager;
class CResultWindow;
class CZuStdDataList;
class QMdiArea;
class QObject;

// What a new result window takes from the open project.
struct ResultViewContext {
    QMdiArea* area = nullptr;               // the workspace (null: a top-level window)
    CZuStdDataList* properties = nullptr;   // the root project's property list (view settings)
    const COctaveManager* bands = nullptr;  // the project's band set
    CHSEAOptions* options = nullptr;        // the project's display options
};
using ResultViewContextProvider = std::function<ResultViewContext()>;
// Installs what the templates ask when they open a window (the application).
void SetResultViewContextProvider(ResultViewContextProvider provider);
// What the installed provider gives (an empty context without one).
ResultViewContext CurrentResultViewContext();

class CResultViewTemplate : public CViewTemplate {
public:
    using CViewTemplate::CViewTemplate;
    using CViewTemplate::OpenView;

    // The application's request: the element's window in the workspace
    // (the range flag, when given, sets the view settings' axis mode).
    QMdiSubWindow* OpenView(const ViewRequest& request) override;

    // The element's window: the open one brought forward, or a new one
    // after its initial update; null when the element is not of this
    // template's kind. axisMode 0 or 1 sets the view settings' axis mode.
    QObject* OpenView(CMElement* element, int axisMode = -1);
    QObject* OpenView(CMElement* element, const ResultViewContext& context, int axisMode = -1);
    // Whether the element is of this template's kind.
    virtual bool Accepts(CMElement* element) const = 0;
    // The result window inside a frame this template made (null otherwise).
    static CResultWindow* WindowOf(QObject* frame);

protected:
    virtual CResultWindow* MakeWindow(CMElement* element, const ResultViewContext& context, int axisMode) = 0;
    virtual QObject* RecordedFrame(CMElement* element) const = 0;
    virtual void Record(CMElement* element, QObject* frame) = 0;
    // Steps after the initial update (the bars of the selector windows).
    virtual void AfterInitialUpdate(CResultWindow*, CMElement*) {}
};

// Which result window shows an element of the project tree: the document
// name of its family ("VrnDataView", "RMVView", "DataView", "SwAxisView"),
// empty when none does; whether the window shows order values. The one
// table of these rules: the application opens what it names.
struct ResultViewRoute {
    QString docName;
    bool orderTracking = false;
};
ResultViewRoute RouteResultView(CMElement* element);

// The result-window templates, the two model-window templates and the
// waterfall's, for the application to register.
std::vector<std::unique_ptr<CDocTemplate>> CreateResultViewTemplates();
