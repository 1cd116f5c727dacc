#pragma once
// The main window: menu bar, toolbar (its buttons updated from the command
// chain on every idle tick), a status bar whose first pane shows progress,
// the shortcut bar and the project window docked on the left, and the
// workspace of document windows. Its message handle takes the progress
// protocol (Msg::ProgressRange to Msg::ProgressText), the text reload after
// a language switch (Msg::ReloadTexts), commands as messages (Msg::Command)
// and the requests of dialogs and the project window. Commands go through
// the application's command chain, the open project document first.
#include "gui/app/MenuResource.h"
#include "gui/ui/DlgProgress.h"
#include "platform/Commands.h"
#include "platform/Messages.h"
#include "platform/Progress.h"
#include "platform/ScopedHook.h"

#include <QMainWindow>
#include <QStringList>
#include <map>

class CAnalysisProject;
class CBaseProject;
class CDaqProject;
class CDockShortcutWnd;
class CMElement;
class CZuSubsystemTable;
class CDockTreeWnd;
class CProgressStatusBar;
class CToolBarEx;
class CVARNOApp;
class QAction;
class QMdiArea;
class QMenu;
class QMimeData;
class QTimer;

class CMainFrame : public QMainWindow, public IProgressSink {
    Q_OBJECT
public:
    explicit CMainFrame(CVARNOApp* app, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Builds menus, toolbar, bars and title from the bundle in use; FALSE
    // when the bundle has no main menu.
    BOOL LoadFrame();
    // What the frame installed (its project window, once loaded); taken
    // back when it goes.
    const CHookInstallations& Installations() const { return m_hooks; }
    CMessageTarget* Handle() const { return m_handle; }
    // The frame's own commands (a link of the command chain).
    CCmdTarget* Commands() { return &m_commands; }

    CDockTreeWnd* ProjectWindow() const { return m_projectWindow; }
    CDockShortcutWnd* ShortcutBar() const { return m_shortcutBar; }
    QMdiArea* MdiArea() const { return m_mdi; }
    CToolBarEx* ToolBar() const { return m_toolBar; }
    CProgressStatusBar* StatusBar() const { return m_statusBar; }

    // Progress pane.
    void SetProgressRange(int lower, int upper, int step = 1);
    void SetProgressText(const QString& text);
    void BeginProgress();
    void EndProgress();
    void StepProgress();
    bool ProgressVisible() const;
    int ProgressLower() const;
    int ProgressUpper() const;
    int ProgressPosition() const;
    QString ProgressText() const;

    // IProgressSink: the same pane for core code.
    // The pane follows it and the progress window shows it, whose Cancel
    // is the cancel the core asks for.
    void SetRange(int lower, int upper, int step) override;
    void Show() override;
    void Hide() override;
    void Step() override;
    void SetText(const QString& text) override;
    bool IsCancelled() const override { return m_progressWindow.IsCancelled(); }
    void HideAll() override;
    CProgressWindowSink& ProgressWindow() { return m_progressWindow; }

    // Reloads menu, toolbar and shortcut bar from the bundle in use.
    void ReloadTexts();
    // "<frame title><version>", after "<project> - " while a project is open.
    void UpdateFrameTitle();
    // The frame title's version: the product version without its last dotted part.
    static QString TitleVersion(const QString& productVersion);

    // Enables and checks every action from the command chain (the visible
    // toolbar's through the toolbar).
    void UpdateCommandUI();
    // The action of a command in the menus or toolbar (null when none).
    QAction* Action(UINT id) const;
    // A popup of menu 110 by position, its commands bound to the chain.
    QMenu* CreateShortcutPopup(int position, QWidget* parent);
    // Whether the hidden dump entries were added (flag file beside the program).
    bool HasDumpMenu() const { return m_dumpMenu != nullptr; }

    // The id of the program's process.
    qint64 GetProcessId() const;
    // Tells the automation client that started the program (WM_USER with
    // wParam and the process id); FALSE without a client window.
    BOOL NotifyAutomationClient(WPARAM wParam);

    // Opens the first of the dropped files when it is a project file.
    bool OpenDroppedFiles(const QMimeData* data);

    // Set once the frame closes for good.
    BOOL IsClosing() const { return m_bClosing; }

    // ---- The project commands: the command table (FrameCommands.cpp),
    // the DAQ project commands (FrameDaqCommands.cpp) and the analysis
    // commands (FrameAnalysisCommands.cpp). Each handler checks its own
    // precondition again: commands also arrive as messages.
    // The project of the active tab and the first selected element.
    CBaseProject* SelectedProject() const;
    CMElement* SelectedElement() const;
    BOOL EditDAQSettings(CDaqProject* project, BOOL isNew);
    BOOL EditDAQRunSetup(CDaqProject* project, BOOL isNew);
    BOOL EditCalcOptions(CDaqProject* project, BOOL isNew);
    void RecalculateDAQProject();
    void RecalculateGroup();
    void NewDAQProject();
    void NewAnalysisProject();
    // The analysis project's settings sheet: isNew lets the RPM range be
    // edited, made says the project is the one being made.
    BOOL EditAnalysisSettings(CAnalysisProject* project, BOOL isNew, BOOL made = FALSE);
    void DuplicateAnalysisProject();
    void StartInputIdentification();
    // The subsystem chooser of 1033, 1177, 1181 or 1182 (nothing while one is open).
    void OpenCalcSubsystemChooser(UINT command, const QStringList& names);
    // Messages 0x2410, 0x2411, 0x2414 / 0x2415 and 0x241C.
    LRESULT OnInputIdentification(CZuSubsystemTable* table, CAnalysisProject* project);
    LRESULT OnEnergyResponse(CZuSubsystemTable* table, CAnalysisProject* project);
    LRESULT OnPerSourceResults(UINT message, CZuSubsystemTable* sources, CAnalysisProject* project);
    // 1067, 1057, 1003, 1036 at a chosen subsystem; 1077.
    void CalcResultFunction(UINT command);
    void ShowPowerContribution();
    // A popup whose first item is a result-list id lists the selected
    // project's hybrid results (one grayed "no result" without any).
    void FillResultMenu(QMenu* menu);
    // Menu 109 at the cursor (null when the bundle has none); tests may
    // take it without showing it.
    QMenu* CreateResultContextMenu(QWidget* parent);
    void SetShowContextMenus(bool show) { m_showContextMenus = show; }

protected:
    // Messages sent to the frame itself go to its message handle.
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Destroys the modeless single windows (wizards, plan, data, unit and
    // live windows), so that none outlives the frame and keeps the program
    // running; any other top-level window left is hidden.
    void DestroySingleWindows();
    void BuildMenus();
    void BuildToolbar();
    void FillMenu(QMenu* menu, const std::vector<MenuEntry>& entries, bool main);
    void FillRecentFiles(QMenu* menu);
    QAction* MakeAction(UINT id, const QString& text, const QString& shortcut);
    void InstallFrameCommands();
    // The two bars' titles in the bundle's language.
    void SetDockTitles();
    void InstallMessages();
    void InstallProjectCommands();
    void InstallProjectMessages();
    // Whether the analysis project is still a child of the root project.
    bool IsLiveAnalysis(const CAnalysisProject* project) const;

    CVARNOApp* m_app;
    CCmdTarget m_commands;
    CMessageTarget* m_handle;
    QMdiArea* m_mdi;
    CToolBarEx* m_toolBar;
    CProgressStatusBar* m_statusBar;
    CDockShortcutWnd* m_shortcutBar;
    CDockTreeWnd* m_projectWindow;
    QMenu* m_dumpMenu = nullptr;
    QTimer* m_idle;
    CMenuResources m_resources;
    std::map<UINT, QAction*> m_actions;
    std::vector<QMenu*> m_recentMenus;
    CHookInstallations m_hooks;
    int m_progressStep = 1;
    CProgressWindowSink m_progressWindow{this};
    BOOL m_bClosing = FALSE;
    // The save questions were dealt with before the close (an automation
    // client's close): the close asks none.
    bool m_bSaveQuestionsDone = false;
    bool m_showContextMenus = true;
};
