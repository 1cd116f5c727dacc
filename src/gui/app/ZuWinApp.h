#pragma once
// The application object's two lower layers. CZuWinApp loads the language
// bundle, sets the application title and finds templates by document name;
// CZuMSDIWinApp keeps one project document at a time and opens it through
// the first template. The one application object lives beside the one
// QApplication and is reached with AfxGetApp().
#include "gui/app/DocTemplate.h"
#include "gui/app/RecentFileList.h"
#include "platform/Commands.h"
#include "platform/CoreStatus.h"
#include "platform/ScopedHook.h"

#include <QObject>
#include <QStringList>
#include <memory>
#include <vector>

class CMainFrame;
class CVARNODoc;
class QMdiSubWindow;
class QTranslator;
class QWidget;

class CZuWinApp : public QObject, public CCmdTarget {
    Q_OBJECT
public:
    CZuWinApp();
    ~CZuWinApp() override;
    CZuWinApp(const CZuWinApp&) = delete;
    CZuWinApp& operator=(const CZuWinApp&) = delete;

    // Loads the bundle of the stored language and takes the title; FALSE
    // when no bundle can be loaded.
    virtual BOOL InitInstance();
    // Frees the bundle.
    virtual int ExitInstance();
    // The probes of every hook installation the application keeps (those of
    // its main window too), in no particular order.
    virtual std::vector<std::shared_ptr<const CHookProbe>> HookProbes() const;

    virtual CDocTemplate* FindTemplateByDocName(const QString& name) const;
    CDocTemplate* FindTemplateByStringId(UINT id) const;
    // Switches the bundle; on success reloads the templates' texts and
    // tells the main window (Msg::ReloadTexts), then stores the language.
    virtual BOOL SetLanguage(int language);
    virtual BOOL LoadResourceLibrary();
    int GetLanguage() const;
    // Asks the save question of every modified document of every
    // template; FALSE when the user cancelled one.
    virtual BOOL SaveAllModified();
    // Each template's SaveWithProject, after the project was saved, as the
    // user agreed; FALSE when a document could not be written.
    BOOL SaveWithProject(const CDataWriteConsent& consent);
    // Each template's StopRunningWork (programEnds: before the program
    // ends, not only the project); FALSE when one is kept going.
    BOOL StopRunningWork(bool programEnds = false);
    // Each template's ModifiedWithProject, in template order.
    std::vector<DataWriteOfWindow> ModifiedWithProject() const;

    void AddDocTemplate(std::unique_ptr<CDocTemplate> t) { m_templates.push_back(std::move(t)); }
    // Adds a view family's template at its place in the fixed order of the
    // templates (project 108, then 106, 10001, 10003, 113, 104, 107, 114,
    // 112, 118); a template of an id already registered replaces it.
    void RegisterTemplate(std::unique_ptr<CDocTemplate> t);
    static int TemplateRank(UINT resourceId);
    const std::vector<std::unique_ptr<CDocTemplate>>& Templates() const { return m_templates; }

    CMainFrame* GetMainFrame() const { return m_pMainWnd; }
    // The main window's message handle (null without a main window).
    QObject* GetMainWndHandle() const;
    QString AppName() const { return m_appName; }

    // The command chain and its use by menus and toolbars.
    CCommandRouter& Router() { return m_router; }
    virtual void UpdateRouting() = 0;
    bool ExecuteCommand(UINT id);
    CCmdUI UpdateCommand(UINT id);

protected:
    // Runs after the bundle changed: the toolkit's own texts, the
    // templates' texts, the open document windows, then the main window.
    virtual void OnLanguageChanged();
    // Loads the toolkit's translations (standard buttons and dialogs) for
    // the bundle's language; English needs none.
    void LoadToolkitTranslations(int language);

    std::vector<std::unique_ptr<CDocTemplate>> m_templates;
    std::unique_ptr<QTranslator> m_toolkitTranslator;
    CMainFrame* m_pMainWnd = nullptr;
    QString m_appName;
    CCommandRouter m_router;
    // A language switch reloads this application's texts; the hook before
    // comes back when it goes.
    CScopedHook m_languageReload;
};

class CZuMSDIWinApp : public CZuWinApp {
    Q_OBJECT
public:
    explicit CZuMSDIWinApp(BOOL projectFrameVisible);

    // Closes the open project (after its save question) and opens path, or
    // makes a new project with an empty path. Gives the open project
    // document afterwards (the old one when the close was cancelled).
    virtual CVARNODoc* OpenDocumentFile(const QString& path);
    // Saves (asking over every template) and closes the open project;
    // FALSE when cancelled.
    virtual BOOL CloseProjectDocument();
    // Closes the open project and every document with it without a
    // question (the close-all of a session's end): what was not saved is
    // dropped, and a recording going stops and stores nothing.
    void CloseProjectUnasked();
    // Whether a close would ask to save anything: the open project changed,
    // or a document holds changes that go with it.
    bool HoldsUnsavedChanges() const;
    // Asks over every template; a Yes to the project's question also writes
    // what the other documents hold of the project, as its Save does (see
    // SaveProject: the project closes after it).
    BOOL SaveAllModified() override;
    // Saves the project as target (the Save As prompt first when empty)
    // and then the experiment windows' changes into the data folder beside
    // it. When other project files read the data files to be written, or
    // one of them changed on disk since it was read, the user is asked
    // before anything is written (AskToWriteSharedData; closing: the
    // project closes after the save): Cancel writes nothing, No writes the
    // project file only (or leaves the changed files as they are). Done
    // when the project file and the windows' files the answer let through
    // were written; failed with nothing more to tell when the user
    // cancelled, the project file was not written, or a window's files
    // could not be written (each failure has been said).
    CoreStatus SaveProject(CVARNODoc& doc, const QString& target, bool closing);
    void OnFileNew();
    void OnFileOpen();
    void OnOpenRecentFile(UINT id);

    CProjectDocTemplate* ProjectTemplate() const;

    // A document window in the workspace showing the view, titled with the
    // template's window title when it has one (the title follows a
    // language switch); the workspace owns it.
    QMdiSubWindow* CreateViewFrame(QWidget* view, const CDocTemplate* t, const QString& title = QString());
    // Brings an open document window forward, restored; false for null.
    static bool ActivateFrame(QMdiSubWindow* frame);
    CVARNODoc* GetProjectDocument() const;
    CRecentFileList& RecentFiles() { return m_recent; }

protected:
    BOOL m_bProjectFrameVisible;
    CRecentFileList m_recent;
};

CZuWinApp* AfxGetApp();
