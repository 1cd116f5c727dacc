#pragma once
// Document templates: each names its document kind by the fields of its
// document string (window title, document name, new-file name, filter
// name, filter extension, ...), kept in the language bundle under the
// template's resource id. The application holds them in a fixed order with
// the project document's template first; the view families below the
// application make their own.
#include "core/projectbase/DataWriteConsent.h"
#include "platform/Types.h"

#include <QString>
#include <QStringList>
#include <vector>

class CHSEAOptions;
class CMElement;
class CVARNODoc;
class QMdiSubWindow;
class QObject;

class CDocTemplate {
public:
    enum DocStringIndex { windowTitle = 0, docName = 1, fileNewName = 2, filterName = 3, filterExt = 4, regFileTypeId = 5,
                          regFileTypeName = 6 };

    explicit CDocTemplate(UINT resourceId) : m_resourceId(resourceId) { LoadTemplate(); }
    virtual ~CDocTemplate() = default;

    UINT GetResourceId() const { return m_resourceId; }
    // Reads the document string from the bundle in use.
    virtual void LoadTemplate();
    // One newline-separated field of the document string; false when empty.
    bool GetDocString(QString& text, DocStringIndex index) const;
    void EmptyDocStrings() { m_fields.clear(); }
    // Sets the document string as the bundle would give it.
    void SetDocString(const QString& text) { m_fields = text.split(QLatin1Char('\n')); }
    // The file filter of the open dialog ("name|pattern|"); empty without one.
    QString GetFilter() const;
    // Whether the template's texts are reloaded on a language switch.
    virtual bool IsZuMultiDocTemplate() const { return false; }
    // Asks each modified document of the template whether to save it;
    // false when the user cancelled (the documents stay open).
    virtual bool SaveAllModified() { return true; }
    // Writes, as the user agreed (consent), each modified document whose
    // data go with the project's own save (the project was just saved);
    // false when one could not be written (it said why and stays modified).
    virtual bool SaveWithProject(const CDataWriteConsent& /*consent*/) { return true; }
    // Asks whether work going on in the template's documents (a recording)
    // may stop before the project closes (with programEnds, before the
    // program ends), and stops it; false when the user keeps it (nothing
    // stopped, the project stays open).
    virtual bool StopRunningWork(bool /*programEnds*/) { return true; }
    // Stops work going on in the template's documents without a question
    // (everything closes unasked): a recording ends and nothing of it is
    // stored.
    virtual void EndRunningWork() {}
    // What SaveWithProject would write of each modified document (its
    // title and data files), in window order.
    virtual std::vector<DataWriteOfWindow> ModifiedWithProject() const { return {}; }

    void ResetUntitledCount() { m_untitled = 0; }
    int UntitledCount() const { return m_untitled; }

protected:
    int m_untitled = 0;

private:
    UINT m_resourceId;
    QStringList m_fields;
};

class CZuMultiDocTemplate : public CDocTemplate {
public:
    using CDocTemplate::CDocTemplate;
    bool IsZuMultiDocTemplate() const override { return true; }
};

// What a view family's template is asked to open: the data, the calling
// window and what the document takes besides.
struct ViewRequest {
    CMElement* element = nullptr;   // the data shown (a sensor project, a DAQ project, ...)
    QObject* window = nullptr;      // the calling window
    CHSEAOptions* options = nullptr; // the open project's HSEA options
    CVARNODoc* project = nullptr;   // the open project document
    int rangeFlag = -1;             // the view settings' range flag when 0 or more
    BOOL orderTracking = FALSE;     // order-tracking data
    int mode = 0;                   // the waterfall's mode, an acquisition document's run state
};

// The template of a view family: it makes a document on a request, its
// frame in the workspace and its views, and runs their initial update
// visible. The application chooses the template and keeps the single
// windows; each family registers its own template.
class CViewTemplate : public CZuMultiDocTemplate {
public:
    using CZuMultiDocTemplate::CZuMultiDocTemplate;
    // The new document's frame; null when the document cannot be made
    // (nothing is kept then).
    virtual QMdiSubWindow* OpenView(const ViewRequest& request) = 0;
    // An open document: the element it shows and its run state.
    struct OpenDocument {
        CMElement* element = nullptr;
        int runState = 0;
        QMdiSubWindow* frame = nullptr;
    };
    virtual std::vector<OpenDocument> OpenDocuments() const { return {}; }
};

// A workspace window whose frame, view and document take part in the
// command chain while it is the active one.
class CCmdTarget;
class IChildCommandChain {
public:
    virtual ~IChildCommandChain() = default;
    // Frame, view and document, in the order commands are offered.
    virtual std::vector<CCmdTarget*> CommandChain() = 0;
};

// The waterfall's template: one document at a time.
class CMSDITemplate : public CViewTemplate {
public:
    using CViewTemplate::CViewTemplate;
    QMdiSubWindow* OpenView(const ViewRequest&) override { return nullptr; }
};
