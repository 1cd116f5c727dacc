#pragma once
// The automation object model: the application object AppProxy, the
// project document, the child projects, RPM options, history entries, DAQ
// projects, external DAQ projects, acquisition experiments, RPM functions,
// model data and subsystem tables as dispatch objects.
// Each stands for the program's live object; once that object is gone
// every call answers a dispatch exception.
#include "core/elements/MElement.h"
#include "platform/Dispatch.h"

#include <QHash>
#include <QString>

#include <functional>

class CAnalysisProject;
class CDAQExperiment;
class CDaqProject;
class CMElement;
class CVARNODoc;

namespace AutomationIds {
// The refusal of a call that would close a window whose question or dialog
// waits for the user's answer.
constexpr UINT WaitingForAnswer = 7831;
} // namespace AutomationIds

// What AppProxy asks of the application. Empty functions stand for a
// program without a main window.
struct AppProxyHost {
    std::function<CVARNODoc*()> openDocument;
    std::function<bool()> isVisible;
    // show: the first show of the process shows normally, later ones restore.
    std::function<void(bool show, bool first)> setVisible;
    std::function<QString(const QString& dir, const QString& filter, const QString& title)> getOpenFilename;
    // Opens the project file (closing the open one first, asking first when
    // it is modified); true when that file's document resulted.
    std::function<bool(const QString& path)> openProjectFile;
    // Closes every document without asking to save.
    std::function<void()> closeAll;
    // Whether the program waits for the user's answer to a question or a
    // modal dialog: the code that asked is still running under it, and
    // every call that closes or writes (OpenProjectFile, CloseProjectFile,
    // CloseWindows, the document's Save and SaveAs, the exports) is refused.
    std::function<bool()> waitingForAnswer;
    std::function<qint32()> hwnd;
    std::function<void()> closeWindows;
    std::function<qint32()> clientHwnd;
    std::function<void(qint32)> setClientHwnd;
    std::function<QString()> version;
};

class CAutomationObjects;

// The application object.
class AppProxy : public CDispatchObject {
    Q_OBJECT
public:
    AppProxy(CAutomationObjects& objects, AppProxyHost host);
    ~AppProxy() override;
    std::vector<const DispTable*> GetDispatchTables() const override;

    CAutomationObjects& Objects() { return m_objects; }
    const AppProxyHost& Host() const { return m_host; }
    // Whether SetVisible has not shown the window yet in this process.
    static bool& FirstShow();

private:
    CAutomationObjects& m_objects;
    AppProxyHost m_host;
};

// The registry of the dispatch objects handed out: one object per live
// object, kept until that object is gone (then it answers the exception).
class CAutomationObjects : public QObject {
    Q_OBJECT
public:
    CAutomationObjects();
    ~CAutomationObjects() override;

    // The object of a document, element or the RPM options of an analysis
    // project; null for null.
    CDispatchObject* OfDocument(CVARNODoc* doc);
    CDispatchObject* OfElement(CMElement* element);
    CDispatchObject* OfRPMOptions(CAnalysisProject* project);
    // The object of the subsystem table an element holds: the model
    // subsystem table of a model project, the table of a data object; null
    // for null or another element.
    CDispatchObject* OfSubsystemTable(CMElement* owner);

    // The registry made last (null when none is alive).
    static CAutomationObjects* Current();
    // What the application object of this registry asks of the program
    // (null while there is none).
    const AppProxyHost* Host() const { return m_host; }

signals:
    // A dispatch object was made (the server gives it a path).
    void ObjectMade(CDispatchObject* object);

private:
    static void OnElementDestroyed(CMElement* element);
    CDispatchObject* Remember(const void* key, int tag, CMElement* anchor, CDispatchObject* object);

    struct Entry {
        CDispatchObject* object;
        CMElement* anchor;
    };
    QHash<QPair<const void*, int>, Entry> m_objects;
    const AppProxyHost* m_host = nullptr;
    friend class AppProxy;
};

// Writes the input energies (powers FALSE) or input powers of an analysis
// project at value (RPM or order) into a text file, through a temporary
// file: nothing is left of a failed export (a file that was there stays
// as it was). For an order-tracking analysis bandType and bandWidth define
// the order bands. FALSE without the result folder or without results at
// the value.
BOOL ExportAnalysisInputs(CAnalysisProject& project, const QString& path, double value, BOOL powers, int bandType,
                          double bandWidth);
