#pragma once
// The templates of the result windows, found by their document names
// (ResultViewDoc in gui/views/ResultViewRouting.h): each opens the window of
// an element its family accepts, or brings the window that the element
// records forward. Which family shows which element is the routing table's.
#include "gui/views/DocTemplateBase.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class CHSEAOptions;
class CMElement;
class COctaveManager;
class CVARNODoc;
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
    CVARNODoc* project = nullptr;           // the open project document
    // The registered templates, where a routed window is opened (null: none).
    const std::vector<std::unique_ptr<CDocTemplate>>* templates = nullptr;
};
using ResultViewContextProvider = std::function<ResultViewContext()>;
// Installs what the templates ask when they open a window (the application).
ResultViewContextProvider SetResultViewContextProvider(ResultViewContextProvider provider);
// What the installed provider gives (an empty context without one).
ResultViewContext CurrentResultViewContext();

class CResultViewTemplate : public CViewTemplate {
public:
    // docName: the family's document name (a ResultViewDoc constant).
    CResultViewTemplate(UINT resourceId, const char* docName);
    using CViewTemplate::OpenView;

    // The application's request: the element's window in the workspace
    // (the range flag, when given, sets the view settings' axis mode).
    QMdiSubWindow* OpenView(const ViewRequest& request) override;

    // The element's window: the open one brought forward, or a new one
    // after its initial update; null when the element is not of this
    // template's kind. axisMode 0 or 1 sets the view settings' axis mode.
    QObject* OpenView(CMElement* element, int axisMode = -1);
    QObject* OpenView(CMElement* element, const ResultViewContext& context, int axisMode = -1);
    // Whether the element is of this template's kind (the routing table's
    // rows of the family).
    bool Accepts(CMElement* element) const;
    // The open windows and the elements they show.
    std::vector<OpenDocument> OpenDocuments() const override;
    // The result window inside a frame this template made (null otherwise).
    static CResultWindow* WindowOf(QObject* frame);

protected:
    virtual CResultWindow* MakeWindow(CMElement* element, const ResultViewContext& context, int axisMode) = 0;
    // Steps after the initial update (the bars of the selector windows).
    virtual void AfterInitialUpdate(CResultWindow*, CMElement*) {}

private:
    // A new window in a frame of the workspace (or a top-level one).
    QObject* MakeFrame(CMElement* element, const ResultViewContext& context, int axisMode);

    const char* m_docName;
    // The frames this template made and the windows inside them.
    std::vector<std::pair<QPointer<QObject>, QPointer<QObject>>> m_open;
};

// The result-window templates, the two model-window templates and the
// waterfall's, for the application to register.
std::vector<std::unique_ptr<CDocTemplate>> CreateResultViewTemplates();
