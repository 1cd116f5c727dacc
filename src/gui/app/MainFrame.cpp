/*
 * Builds the main window and ties menus, toolbar, shortcut bar and project tree to one command
 * chain. The constructor makes the widgets and registers the command and message handlers;
 * LoadFrame then reads the bundle's resources and builds menus and toolbar, which share one
 * QAction per command id. Choosing an entry goes to the application's ExecuteCommand, and a timer
 * asks UpdateCommand for the states to show. Requests from other windows arrive through the
 * message target m_handle. Closing keeps a fixed order: running work, save questions, document
 * windows, project document, single windows.
 */
#include "gui/app/MainFrame.h"
#include "gui/app/AutomationServices.h"
#include "gui/acquisition/DlgOmraStatus.h" // the unit status closed with the frame
#include "gui/experiment/DlgDaqDataManagement.h" // the data windows closed with the frame
#include "gui/experiment/DlgExpDataComp.h"
#include "gui/planning/DlgWizHALVMenu.h" // the wizard menu closed with the frame
#include "gui/acquisition/AcqLiveWindows.h"
#include "gui/analysis/DlgDaqERComp.h"
#include "gui/measurement/DataCheckDialogs.h"
#include "gui/ui/ZuDlgWizard.h"

#include "core/common/ObjectFiles.h"
#include "core/elements/ElementKinds.h"
#include "core/model/ModelProject.h"
#include "core/projectbase/ProjectWindow.h"
#include "core/project/VARNODoc.h"
#include "gui/app/AppIds.h"
#include "gui/app/CommandIds.h"
#include "gui/app/VARNOApp.h"
#include "gui/planning/DlgExpPlanList.h"
#include "gui/planning/PlanDialogs.h"
#include "gui/project/DockShortcutWnd.h"
#include "gui/project/DockTreeWnd.h"
#include "gui/project/TreeImages.h"
#include "gui/ui/ProgressStatusBar.h"
#include "gui/ui/ToolBarEx.h"
#include "platform/Messages.h"
#include "platform/Resources.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QStyle>
#include <QTimer>
#include <iterator>

namespace {

// Finds the picture for a toolbar button by its resource name: first the style's standard icons,
// then the shortcut-bar badges. A name that matches neither gets the image of kind -1, so an
// unknown button still has an icon.
QIcon ToolbarImage(const QString& name, QStyle* style)
{
    if (name == QLatin1String("new"))
        return style->standardIcon(QStyle::SP_FileIcon);
    if (name == QLatin1String("open"))
        return style->standardIcon(QStyle::SP_DialogOpenButton);
    if (name == QLatin1String("save"))
        return style->standardIcon(QStyle::SP_DialogSaveButton);
    if (name == QLatin1String("delete"))
        return style->standardIcon(QStyle::SP_TrashIcon);
    if (name == QLatin1String("tree"))
        return style->standardIcon(QStyle::SP_FileDialogDetailedView);
    if (name == QLatin1String("shortcuts"))
        return style->standardIcon(QStyle::SP_FileDialogListView);
    // The experiment window's run commands.
    if (name == QLatin1String("start"))
        return style->standardIcon(QStyle::SP_MediaPlay);
    if (name == QLatin1String("gain"))
        return style->standardIcon(QStyle::SP_MediaVolume);
    if (name == QLatin1String("accel"))
        return style->standardIcon(QStyle::SP_MediaSeekForward);
    if (name == QLatin1String("check"))
        return style->standardIcon(QStyle::SP_DialogApplyButton);
    // The others carry the badge of their shortcut-bar group.
    static const char* const groups[] = {"project", "model", "daq", "experiment", "calculation", "sensors", "identify", "response"};
    // The position in the table is the icon number, so its order must match the shortcut images:
    // "daq" stands at 2 and takes ShortcutIcon(2, false).
    for (int i = 0; i < static_cast<int>(std::size(groups)); ++i)
        if (name == QLatin1String(groups[i]))
            return TreeImages::ShortcutIcon(i, false);
    return TreeImages::KindIcon(-1);
}

// Only the result data of an RPM analysis takes a name from the tree.
bool CanRenameResult(const CMElement* element, const QString& name)
{
    if (!element || name.isEmpty() || element->GetKind() != ElementKind::RpmResultData)
        return false;
    // The element itself is skipped, so confirming its present name is accepted. The comparison is
    // case-sensitive, and an element without an owner has no siblings to clash with.
    if (const CMElement* owner = element->GetOwner())
        for (int i = 0; i < owner->GetChildCount(); ++i)
            if (owner->GetChild(i) != element && owner->GetChild(i)->GetName() == name)
                return false;
    return true;
}

// Both bars dock on the left at this width.
constexpr int kDockWidth = 220;

bool IsProjectFile(const QUrl& url)
{
    // Only the text after the last dot counts, in either case: "run.1.VRN" passes, "run.vrn.bak"
    // does not. Whether the file exists is not looked at.
    return url.isLocalFile() && QFileInfo(url.toLocalFile()).suffix().compare(QLatin1String("vrn"), Qt::CaseInsensitive) == 0;
}

} // namespace

CMainFrame::CMainFrame(CVARNOApp* app, QWidget* parent)
    : QMainWindow(parent), m_app(app), m_handle(new CMessageTarget(this)), m_mdi(new QMdiArea(this)),
      m_toolBar(new CToolBarEx(this)), m_statusBar(new CProgressStatusBar(this)),
      m_shortcutBar(new CDockShortcutWnd(this)), m_projectWindow(new CDockTreeWnd(this)), m_idle(new QTimer(this))
{
    setObjectName(QStringLiteral("MainFrame"));
    setWindowIcon(TreeImages::AppIcon());
    m_mdi->setViewMode(QMdiArea::TabbedView);
    m_mdi->setTabsClosable(true);
    m_mdi->setDocumentMode(true);
    setCentralWidget(m_mdi);

    m_toolBar->setObjectName(QStringLiteral("ToolBar"));
    m_toolBar->setIconSize(QSize(16, 16));
    // The toolbar asks the application for the state of its buttons through this call, the same
    // source UpdateCommandUI uses for the menu entries.
    m_toolBar->SetUpdateSource([this](UINT id) { return m_app->UpdateCommand(id); });
    addToolBar(Qt::TopToolBarArea, m_toolBar);

    // The progress pane: hidden until a long operation shows it.
    setStatusBar(m_statusBar);

    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks);
    addDockWidget(Qt::LeftDockWidgetArea, m_shortcutBar);
    addDockWidget(Qt::LeftDockWidgetArea, m_projectWindow);
    splitDockWidget(m_shortcutBar, m_projectWindow, Qt::Horizontal);
    resizeDocks({m_shortcutBar, m_projectWindow}, {kDockWidth, kDockWidth}, Qt::Horizontal);
    m_projectWindow->setMinimumWidth(120);
    // The tree sends its requests to this target; their handlers are registered further down,
    // before the constructor returns.
    m_projectWindow->SetMainWindow(m_handle);
    m_shortcutBar->SetPopupProvider([this](int position, QWidget* p) { return CreateShortcutPopup(position, p); });

    setAcceptDrops(true);
    InstallFrameCommands();
    InstallMessages();
    // The project, DAQ and analysis commands and the requests of dialogs.
    InstallProjectCommands();
    InstallProjectMessages();

    // Menu and toolbar states follow the command chain, as an idle update does.
    connect(m_idle, &QTimer::timeout, this, &CMainFrame::UpdateCommandUI);
    // A state shown can be up to about 300 ms old. Menus refresh it once more just before they
    // open.
    m_idle->start(300);
}

CMainFrame::~CMainFrame()
{
    // Ends the periodic updates first, so that none asks for command states while the windows are
    // being taken down.
    m_idle->stop();
    // The project window goes with the frame.
    m_hooks.RestoreAll();
    DestroySingleWindows();
}

// Runs from closeEvent and again from the destructor, which also covers a frame destroyed without
// a close. Each step must therefore cope with a window that is already gone.
void CMainFrame::DestroySingleWindows()
{
    // The pre-processing wizard's menu and every other wizard step.
    CDlgWizHALVMenu::DestroyInstance();
    CZuDlgWizard::DeleteAllWizards();
    // The plan windows (modeless, one of each).
    DestroyPlanDialogs();
    CDlgExpPlanList::DestroyInstance();
    // The data comparisons it keys and the data management.
    CDlgExpDataComp::DestroyInstance(this);
    CDlgExpLPDataComp::DestroyInstance(this);
    CDlgDaqDataManagement::DestroyInstance();
    // The unit status, the live windows of a run and the data checks.
    CDlgOmraStatus::DestroyInstance();
    CDlgAccelRpm::DestroyInstance();
    CDlgRealTimeMonitor::DestroyInstance();
    CDlgDaqERComp::DestroyInstance();
    CDlgDaqDataCheck::DestroyInstance();
    // A window of its own that none of these knows would keep the program
    // alive without its frame.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && !w->parentWidget())
            w->hide();
}

// Separate from the constructor because it can fail: without resources or a main menu it returns
// FALSE before anything is built. The menus must come before the toolbar, since the first
// MakeAction call for an id settles the action's text and key.
BOOL CMainFrame::LoadFrame()
{
    QString error;
    if (!m_resources.LoadFromCurrentBundle(&error) || !m_resources.Menu(AppIds::MainResource))
        return FALSE;
    BuildMenus();
    BuildToolbar();
    m_shortcutBar->ReloadTexts();
    SetDockTitles();
    statusBar()->showMessage(ResString(AppIds::ReadyText));
    UpdateFrameTitle();
    UpdateCommandUI();
    // The core reaches the project tree through this frame's project window.
    m_hooks.Install(SetProjectWindow, static_cast<IProjectWindow*>(m_projectWindow));
    return TRUE;
}

void CMainFrame::SetDockTitles()
{
    const QString project = ResString(AppIds::ProjectWindowTitle);
    const QString shortcuts = ResString(AppIds::ShortcutBarTitle);
    // A bundle without these strings gives the docks English titles instead of blank ones.
    m_projectWindow->setWindowTitle(project.isEmpty() ? QStringLiteral("Project Window") : project);
    m_shortcutBar->setWindowTitle(shortcuts.isEmpty() ? QStringLiteral("ShortcutBar") : shortcuts);
}

// ---------------------------------------------------------------- menus

QAction* CMainFrame::MakeAction(UINT id, const QString& text, const QString& shortcut)
{
    // There is one action per command id. A later call with the same id gets the existing action,
    // and its own text and shortcut are ignored.
    auto it = m_actions.find(id);
    if (it != m_actions.end())
        return it->second;
    auto* action = new QAction(text, this);
    // Qt shows the text after a tab in the shortcut column, so these three keys are displayed
    // without being registered. Any other key becomes a working shortcut of the action.
    if (!shortcut.isEmpty()) {
        // Keys that a tree, a window's table or an editor also uses stay
        // with them (the active window answers them itself); the menu
        // only names them.
        if (shortcut == QLatin1String("Return") || shortcut == QLatin1String("Del") ||
            shortcut == QLatin1String("Ctrl+C"))
            action->setText(text + QLatin1Char('\t') + shortcut);
        else
            action->setShortcut(QKeySequence(shortcut));
    }
    action->setProperty("commandId", id);
    connect(action, &QAction::triggered, this, [this, id] { m_app->ExecuteCommand(id); });
    m_actions.emplace(id, action);
    return action;
}

// Rebuilds the recent-file entries in place. Entries are recognised by their "recent" property and
// the place to insert by "recentAnchor", so the menu's other actions are left untouched.
void CMainFrame::FillRecentFiles(QMenu* menu)
{
    // The recent-file block sits between the separators around it.
    QList<QAction*> old = menu->actions();
    // Walks the list taken beforehand, because removeAction changes the menu's own list during the
    // loop.
    for (QAction* a : old)
        if (a->property("recent").toBool()) {
            menu->removeAction(a);
            delete a;
        }
    // Without an anchor the pointer stays null, and insertAction then appends the entries at the
    // end of the menu.
    QAction* anchor = nullptr;
    for (QAction* a : menu->actions())
        if (a->property("recentAnchor").toBool())
            anchor = a;
    const QStringList& entries = m_app->RecentFiles().Entries();
    for (int i = 0; i < entries.size(); ++i) {
        auto* a = new QAction(m_app->RecentFiles().MenuText(i), menu);
        a->setProperty("recent", true);
        a->setStatusTip(entries[i]);
        // The command id carries the position in the list: the third entry runs RecentFileFirst +
        // 2. The id is captured by value, so it holds until the next refill replaces the action.
        const UINT id = Cmd::RecentFileFirst + static_cast<UINT>(i);
        connect(a, &QAction::triggered, this, [this, id] { m_app->ExecuteCommand(id); });
        menu->insertAction(anchor, a);
    }
}

// Turns resource entries into actions and calls itself for submenus. With main set, items use the
// frame's shared actions, which UpdateCommandUI keeps current; otherwise the menu gets actions of
// its own that live and die with it.
void CMainFrame::FillMenu(QMenu* menu, const std::vector<MenuEntry>& entries, bool main)
{
    bool hasRecent = false;
    for (const MenuEntry& e : entries) {
        switch (e.type) {
        case MenuEntry::Separator: menu->addSeparator(); break;
        case MenuEntry::Popup: FillMenu(menu->addMenu(e.text), e.children, main); break;
        case MenuEntry::RecentFiles: {
            hasRecent = true;
            // An invisible separator marks the place of the recent files, so the block keeps its
            // position even while the list is empty.
            QAction* anchor = menu->addSeparator();
            anchor->setProperty("recentAnchor", true);
            anchor->setVisible(false);
            break;
        }
        case MenuEntry::Item:
            if (main) {
                menu->addAction(MakeAction(e.id, e.text, e.shortcut));
            } else {
                // Popups of the shortcut bar run the same commands.
                QAction* a = menu->addAction(e.text);
                const UINT id = e.id;
                a->setProperty("commandId", id);
                connect(a, &QAction::triggered, this, [this, id] { m_app->ExecuteCommand(id); });
                // These actions are not in m_actions, so the periodic update never reaches them.
                // Their state is taken once, here, which suits a popup made anew for each request.
                const CCmdUI ui = m_app->UpdateCommand(id);
                a->setEnabled(ui.m_enabled);
                // Made checkable first, because Qt ignores setChecked on an action that is not
                // checkable.
                a->setCheckable(ui.m_check != 0);
                a->setChecked(ui.m_check != 0);
            }
            break;
        }
    }
    if (hasRecent) {
        m_recentMenus.push_back(menu);
        FillRecentFiles(menu);
    }
    // Each submenu gets its own connection through the recursion. The refresh happens right before
    // showing, so the user does not see states left over from the last timer tick.
    connect(menu, &QMenu::aboutToShow, this, [this, menu, hasRecent] {
        if (hasRecent)
            FillRecentFiles(menu);
        UpdateCommandUI();
        // A result-list popup lists the selected project's results.
        FillResultMenu(menu);
    });
}

void CMainFrame::BuildMenus()
{
    // Clearing the bar does not delete the shared actions, since the frame is their parent. They
    // are deleted here so that MakeAction creates them again with the texts of the bundle now
    // loaded; pointers to them from before this call are no longer valid. The toolbar loses its
    // buttons too, so BuildToolbar has to follow.
    menuBar()->clear();
    for (auto& [id, action] : m_actions) {
        (void)id;
        m_toolBar->removeAction(action);
        delete action;
    }
    m_actions.clear();
    m_recentMenus.clear();
    m_dumpMenu = nullptr;
    const std::vector<MenuEntry>* popups = m_resources.Menu(AppIds::MainResource);
    if (!popups)
        return;
    for (const MenuEntry& popup : *popups)
        if (popup.type == MenuEntry::Popup)
            FillMenu(menuBar()->addMenu(popup.text), popup.children, true);

    // The dump entries exist only when the flag file lies beside the program.
    const QString flag = GetModuleFolder() + QStringLiteral("/hidden_menu.flg");
    // Looked up at each build, so a flag file added or removed while the program runs takes effect
    // at the next ReloadTexts.
    if (QFileInfo::exists(flag)) {
        m_dumpMenu = menuBar()->addMenu(QStringLiteral("&Dump"));
        m_dumpMenu->addSeparator();
        m_dumpMenu->addAction(MakeAction(Cmd::DumpData, QStringLiteral("&Dump Data ..."), QString()));
        m_dumpMenu->addAction(MakeAction(Cmd::DumpDataWithParameter, QStringLiteral("&Dump Data (with Parameter)..."), QString()));
        m_dumpMenu->addSeparator();
    }
}

void CMainFrame::BuildToolbar()
{
    m_toolBar->clear();
    const std::vector<ToolbarButton>* buttons = m_resources.Toolbar(AppIds::MainResource);
    if (!buttons)
        return;
    for (const ToolbarButton& b : *buttons) {
        if (b.separator) {
            m_toolBar->addSeparator();
            continue;
        }
        // Usually the menu's action comes back here, so the icon and tip set below land on the
        // shared action. Only a command that no menu holds is created here, with the tip as its
        // text and no key.
        QAction* a = MakeAction(b.id, b.tip, QString());
        CToolBarEx::SetCommandId(a, b.id);
        a->setIcon(ToolbarImage(b.image, style()));
        a->setToolTip(b.tip);
        m_toolBar->addAction(a);
    }
}

// The position is the index of a popup in the ShortcutMenu resource; outside that range, or
// without the resource, the result is null. Each call makes a new menu that belongs to the given
// parent, so a caller passing no parent has to delete it.
QMenu* CMainFrame::CreateShortcutPopup(int position, QWidget* parent)
{
    const std::vector<MenuEntry>* popups = m_resources.Menu(AppIds::ShortcutMenu);
    if (!popups || position < 0 || position >= static_cast<int>(popups->size()))
        return nullptr;
    const MenuEntry& popup = (*popups)[static_cast<std::size_t>(position)];
    auto* menu = new QMenu(popup.text, parent);
    FillMenu(menu, popup.children, false);
    return menu;
}

void CMainFrame::ReloadTexts()
{
    QString error;
    // If the bundle cannot be loaded, the menus and toolbar stay as they were built; titles and
    // status text are still refreshed.
    if (m_resources.LoadFromCurrentBundle(&error)) {
        BuildMenus();
        BuildToolbar();
    }
    m_shortcutBar->ReloadTexts();
    SetDockTitles();
    statusBar()->showMessage(ResString(AppIds::ReadyText));
    UpdateFrameTitle();
    UpdateCommandUI();
}

QAction* CMainFrame::Action(UINT id) const
{
    auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

// The toolbar updates its own actions, and the loop handles the rest. Actions on a visible bar are
// skipped so that their commands are not asked twice; with the bar hidden they are done here,
// because they may also stand in a menu.
void CMainFrame::UpdateCommandUI()
{
    m_toolBar->OnUpdateCmdUI();
    const QList<QAction*> onBar = m_toolBar->isVisible() ? m_toolBar->actions() : QList<QAction*>();
    for (auto& [id, action] : m_actions) {
        if (onBar.contains(action))
            continue;
        const CCmdUI ui = m_app->UpdateCommand(id);
        action->setEnabled(ui.m_enabled);
        // Once checkable, an action stays so: a toggle that is switched off keeps its kind and
        // only loses its mark.
        action->setCheckable(ui.m_check != 0 || action->isCheckable());
        // Qt flips a checkable action by itself when it is chosen; this sets the mark back to what
        // the command reports.
        action->setChecked(ui.m_check != 0);
    }
}

// ---------------------------------------------------------------- title

QString CMainFrame::TitleVersion(const QString& productVersion)
{
    // Drops the last part of the version: "3.4.12" gives "3.4". A text without a dot is kept
    // whole.
    const qsizetype dot = productVersion.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? productVersion : productVersion.left(dot);
}

void CMainFrame::UpdateFrameTitle()
{
    // The version is joined to the resource text without a separator, so any space between them
    // has to come from the string itself.
    QString title = ResString(AppIds::MainResource) + TitleVersion(GetProductVersionText());
    if (CVARNODoc* doc = GetOpenProjectDocument()) {
        QString name = doc->GetTitle();
        // An untitled document shows the name of its model project, if it has one. With neither,
        // the title is the program's alone.
        if (name.isEmpty())
            name = doc->GetProject()->GetModelProject() ? doc->GetProject()->GetModelProject()->GetName() : QString();
        // Both texts go into a single arg call, so a "%2" inside a project name is shown as it is
        // and not replaced.
        if (!name.isEmpty())
            title = QStringLiteral("%1 - %2").arg(name, title);
    }
    setWindowTitle(title);
}

// ---------------------------------------------------------------- progress

void CMainFrame::SetProgressRange(int lower, int upper, int step)
{
    // Setting a range also restarts the bar at its lower end. The step is kept for StepProgress,
    // so a range has to be set before stepping.
    QProgressBar* bar = m_statusBar->ProgressCtrl();
    bar->setRange(lower, upper);
    bar->setValue(lower);
    m_progressStep = step;
}

void CMainFrame::SetProgressText(const QString& text) { m_statusBar->SetProgressText(text); }

void CMainFrame::BeginProgress()
{
    // The status text gives way to the progress pane; EndProgress puts the ready text back.
    m_statusBar->clearMessage();
    m_statusBar->ShowProgress(true);
}

void CMainFrame::EndProgress()
{
    m_statusBar->ShowProgress(false);
    m_statusBar->showMessage(ResString(AppIds::ReadyText));
}

void CMainFrame::StepProgress()
{
    QProgressBar* bar = m_statusBar->ProgressCtrl();
    // QProgressBar ignores a value beyond its maximum, so the last step is cut to fit. With range
    // 0 to 100 and step 30 the bar goes 30, 60, 90, 100; without the cut it would stay at 90.
    bar->setValue(std::min(bar->maximum(), bar->value() + m_progressStep));
}

// This method and those below it drive two displays together, the status bar and m_progressWindow.
// The progress methods above touch the status bar alone.
void CMainFrame::SetRange(int lower, int upper, int step)
{
    SetProgressRange(lower, upper, step);
    m_progressWindow.SetRange(lower, upper, step);
}

void CMainFrame::Show()
{
    BeginProgress();
    m_progressWindow.Show();
}

void CMainFrame::Hide()
{
    EndProgress();
    m_progressWindow.Hide();
}

// The status bar pane is either shown or not, so Hide and HideAll end it alike; only the progress
// window tells the two apart.
void CMainFrame::HideAll()
{
    EndProgress();
    m_progressWindow.HideAll();
}

void CMainFrame::Step()
{
    StepProgress();
    m_progressWindow.Step();
}

void CMainFrame::SetText(const QString& text)
{
    SetProgressText(text);
    m_progressWindow.SetText(text);
}

qint64 CMainFrame::GetProcessId() const { return QCoreApplication::applicationPid(); }

BOOL CMainFrame::NotifyAutomationClient(WPARAM wParam)
{
    // The callback is optional. FALSE means that none is set or that it reported failure, and
    // closeEvent then goes on with a real close.
    auto& services = GetStartupServices();
    return services.notifyAutomationClient && services.notifyAutomationClient(wParam) ? TRUE : FALSE;
}

bool CMainFrame::ProgressVisible() const { return m_statusBar->IsProgressShown(); }
int CMainFrame::ProgressLower() const { return m_statusBar->ProgressCtrl()->minimum(); }
int CMainFrame::ProgressUpper() const { return m_statusBar->ProgressCtrl()->maximum(); }
int CMainFrame::ProgressPosition() const { return m_statusBar->ProgressCtrl()->value(); }
QString CMainFrame::ProgressText() const { return m_statusBar->GetProgressText(); }

// ---------------------------------------------------------------- commands

void CMainFrame::InstallFrameCommands()
{
    CCmdTarget& c = m_commands;
    // Tests isHidden, not isVisible: a bar inside a frame that is not shown is never visible, yet
    // it counts as hidden only when it was hidden itself. The check marks below use the same test,
    // so mark and toggle agree.
    auto toggle = [](QWidget* w) {
        w->setVisible(w->isHidden());
    };
    c.OnCommand(Cmd::ShowProjectWindow, [this, toggle] { toggle(m_projectWindow); });
    c.OnUpdate(Cmd::ShowProjectWindow, [this](CCmdUI& ui) { ui.Enable(); ui.SetCheck(m_projectWindow->isHidden() ? 0 : 1); });
    c.OnCommand(Cmd::ShowShortcutBar, [this, toggle] { toggle(m_shortcutBar); });
    c.OnUpdate(Cmd::ShowShortcutBar, [this](CCmdUI& ui) { ui.Enable(); ui.SetCheck(m_shortcutBar->isHidden() ? 0 : 1); });
    c.OnCommand(Cmd::ViewToolbar, [this, toggle] { toggle(m_toolBar); });
    c.OnUpdate(Cmd::ViewToolbar, [this](CCmdUI& ui) { ui.Enable(); ui.SetCheck(m_toolBar->isHidden() ? 0 : 1); });
    c.OnCommand(Cmd::ViewStatusBar, [this, toggle] { toggle(statusBar()); });
    c.OnUpdate(Cmd::ViewStatusBar, [this](CCmdUI& ui) { ui.Enable(); ui.SetCheck(statusBar()->isHidden() ? 0 : 1); });

    c.OnCommand(Cmd::LanguageEnglish, [this] { m_app->SetLanguage(Language::English); });
    c.OnUpdate(Cmd::LanguageEnglish, [this](CCmdUI& ui) {
        ui.Enable();
        ui.SetCheck(m_app->GetLanguage() == Language::English ? 1 : 0);
    });
    c.OnCommand(Cmd::LanguageJapanese, [this] { m_app->SetLanguage(Language::Japanese); });
    c.OnUpdate(Cmd::LanguageJapanese, [this](CCmdUI& ui) {
        ui.Enable();
        ui.SetCheck(m_app->GetLanguage() == Language::Japanese ? 1 : 0);
    });

    c.OnCommand(Cmd::OpenSelection, [this] {
        if (!m_app->GetProject(-1))
            return;
        CMElementList list;
        m_app->GetSelectedElements(list);
        for (CMElement* e : list) {
            // An external DAQ project has no view of its own: opening it
            // brings its pre-processing wizard forward.
            if (e == m_app->GetProject(-1) && e->GetKind() == ElementKind::ExternalDaqProject) {
                m_app->ExecuteCommand(Cmd::PreprocessingWizard);
                continue;
            }
            m_app->OpenDataView(e, m_handle);
        }
    });
    c.OnUpdate(Cmd::OpenSelection, [this](CCmdUI& ui) { ui.Enable(m_app->GetProject(-1) != nullptr); });
    // The selection is tested again when the command runs, since the state shown may be older than
    // the selection and the command can also arrive as Msg::Command.
    c.OnCommand(Cmd::EditDelete, [this] {
        if (m_projectWindow->CanDeleteSelection())
            m_projectWindow->DeleteSelection();
    });
    c.OnUpdate(Cmd::EditDelete, [this](CCmdUI& ui) {
        ui.Enable(GetOpenProjectDocument() && m_projectWindow->CanDeleteSelection());
    });

    // The dump entries: nothing to dump without a project.
    c.OnCommand(Cmd::DumpData, [] {});
    c.OnCommand(Cmd::DumpDataWithParameter, [] {});

    // The frame starts in tabbed view, where the documents are not free windows. Cascade and tile
    // therefore switch the view first, and neither switches back to tabs.
    c.OnCommand(Cmd::WindowCascade, [this] { m_mdi->setViewMode(QMdiArea::SubWindowView); m_mdi->cascadeSubWindows(); });
    c.OnCommand(Cmd::WindowTile, [this] { m_mdi->setViewMode(QMdiArea::SubWindowView); m_mdi->tileSubWindows(); });
    c.OnCommand(Cmd::WindowCloseAll, [this] { m_mdi->closeAllSubWindows(); });
    c.OnUpdate(Cmd::WindowCascade, [this](CCmdUI& ui) { ui.Enable(!m_mdi->subWindowList().isEmpty()); });
    c.OnUpdate(Cmd::WindowTile, [this](CCmdUI& ui) { ui.Enable(!m_mdi->subWindowList().isEmpty()); });
    c.OnUpdate(Cmd::WindowCloseAll, [this](CCmdUI& ui) { ui.Enable(!m_mdi->subWindowList().isEmpty()); });
}

void CMainFrame::InstallMessages()
{
    // Relies on the progress messages being numbered without a gap: whatever lies between the two
    // ends goes to HandleProgressMessage. The number is captured by value, so each handler passes
    // on its own.
    for (UINT m = Msg::ProgressRange; m <= Msg::ProgressText; ++m)
        m_handle->OnMessage(m, [this, m](WPARAM w, LPARAM l) {
            HandleProgressMessage(*this, m, w, l);
            return LRESULT(0);
        });
    m_handle->OnMessage(Msg::ReloadTexts, [this](WPARAM, LPARAM) {
        ReloadTexts();
        return LRESULT(0);
    });
    // Lets holders of the target run a command by its id in wParam, along the same path as a menu
    // entry.
    m_handle->OnMessage(Msg::Command, [this](WPARAM w, LPARAM) {
        m_app->ExecuteCommand(static_cast<UINT>(w));
        return LRESULT(0);
    });
    m_handle->OnMessage(Msg::SetModified, [](WPARAM w, LPARAM) {
        if (CVARNODoc* doc = GetOpenProjectDocument())
            doc->SetModifiedFlag(w ? TRUE : FALSE);
        return LRESULT(0);
    });
    // A label edit renames the result data of an RPM analysis when the new
    // name is not empty and no sibling has it.
    m_handle->OnMessage(Msg::RenameResult, [](WPARAM w, LPARAM l) {
        // Both parameters are pointers owned by the sender and must stay valid until the handler
        // returns. The answer goes through the second one, which may be null; the returned value
        // is 0 either way.
        auto* edit = reinterpret_cast<TreeLabelEdit*>(w);
        auto* result = reinterpret_cast<BOOL*>(l);
        const BOOL renamed = edit && CanRenameResult(edit->element, edit->text) ? TRUE : FALSE;
        if (renamed) {
            edit->element->SetName(edit->text);
            if (CVARNODoc* doc = GetOpenProjectDocument())
                doc->SetModifiedFlag(TRUE);
        }
        if (result)
            *result = renamed;
        return LRESULT(0);
    });
    for (UINT m : {Msg::ResultMenuDown, Msg::ResultMenuUp, Msg::ResultMenuDoubleClick})
        m_handle->OnMessage(m, [](WPARAM, LPARAM) { return LRESULT(0); });
    // A wParam other than zero saves the modified documents first; zero discards their changes.
    // The answer is 0 when the frame closed and 1 when the close was refused, for instance by work
    // that goes on running.
    m_handle->OnMessage(Msg::CloseApplication, [this](WPARAM w, LPARAM) {
        if (CVARNODoc* doc = GetOpenProjectDocument()) {
            if (w)
                m_app->SaveAllModified();
            doc->SetModifiedFlag(FALSE);
        }
        // Whatever was answered, the close asks nothing more.
        m_bSaveQuestionsDone = true;
        const bool closed = close();
        // The mark holds for this one close only, so after a refusal a later close by the user
        // asks its save questions again.
        m_bSaveQuestionsDone = false;
        return LRESULT(closed ? 0 : 1);
    });
}

// ---------------------------------------------------------------- closing

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // An instance started by an automation client only hides: the client
    // learns that the user closed the window.
    if (!m_app->HasAutomationObject() && NotifyAutomationClient(Msg::ClientFrameClosed)) {
        // The ignored event keeps frame and project alive behind the hidden window, and nothing is
        // saved or asked.
        hide();
        event->ignore();
        return;
    }
    // Comes before the save questions, so a refusal here leaves the documents untouched and the
    // user unasked.
    if (!m_app->StopRunningWork(true)) {
        event->ignore();
        return;
    }
    if (CVARNODoc* doc = GetOpenProjectDocument()) {
        // Every modified document asks (the project's and the experiment
        // windows'); Cancel keeps the program.
        if (!m_bSaveQuestionsDone && !m_app->SaveAllModified()) {
            event->ignore();
            return;
        }
        // The questions are settled by now, so the document must not count as modified when it is
        // closed below.
        doc->SetModifiedFlag(FALSE);
    }
    m_app->ReleaseAutomationObject();
    // Set only after the last point at which the close can still be refused.
    m_bClosing = TRUE;
    // The document windows close while the project document is still open; only then does the
    // document itself go.
    m_mdi->closeAllSubWindows();
    m_app->CloseProjectDocument();
    // The single windows go before the frame, which is then the last one
    // to close: the program ends with it.
    DestroySingleWindows();
    event->accept();
    // A frame that was never shown (an instance started for an automation
    // client) is no window whose closing ends the event loop: end it here.
    if (m_app->IsAutomationStart() && !isVisible())
        QCoreApplication::quit();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    // The first file alone decides, as it does in OpenDroppedFiles, so the cursor promises only
    // what a drop will do.
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty() && IsProjectFile(urls.first()))
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    if (OpenDroppedFiles(event->mimeData()))
        event->acceptProposedAction();
}

// Opens only the first file of a drop and ignores the others. Missing data counts as an empty
// list. True means that the drop was taken, not that the file could be opened.
bool CMainFrame::OpenDroppedFiles(const QMimeData* data)
{
    const QList<QUrl> urls = data ? data->urls() : QList<QUrl>();
    if (urls.isEmpty() || !IsProjectFile(urls.first()))
        return false;
    // During a drop the source program usually still has the focus, so the frame asks for it
    // before opening the file.
    activateWindow();
    m_app->OpenDocumentFile(urls.first().toLocalFile());
    return true;
}
