/*
 * Shows the open project's trees, one tab for each project, and carries out commands that start
 * from them. Messages to the window's handle add and remove elements, open the input-power editor
 * and drive two subsystem pickers. A picker's choice ends in ApplyChoice, which computes a result,
 * replaces an older one of the same name where the command asks for it, and opens the result's
 * window. The editor and the pickers point into the element trees, so removing a tab first drops
 * those that point below its project. Clicks and keys in the views go to the main window as
 * messages.
 */
#include "gui/project/DockTreeWnd.h"

#include "core/analysis/AnalysisProject.h"
#include "core/analysis/HSEAResultData.h"
#include "core/elements/ZuData.h"
#include "core/model/EnergyRatioFunction.h"
#include "core/model/ModelProject.h"
#include "core/results/HSEAPowerContribution.h"
#include "core/projectbase/BaseProject.h"
#include "core/project/VARNOProject.h"
#include "core/project/VARNODoc.h"
#include "gui/project/TreeImages.h"
#include "gui/ui/DlgSelectSubsystem.h"
#include "gui/ui/DlgSelectSubsystemPair.h"
#include "gui/views/ResultViewRouting.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"
#include "gui/ui/WaitCursor.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QTabWidget>
#include <algorithm>
#include <functional>

namespace {
// The model project whose subsystems a picker offers for an element: the
// model project above it, else that of the analysis project above it,
// else the open project's.
CModelProject* ModelProjectOf(const CMElement* element)
{
    // The walk starts at the element itself, so a model project answers with itself.
    for (const CMElement* e = element; e; e = e->GetOwner())
        if (auto* model = dynamic_cast<const CModelProject*>(e))
            return const_cast<CModelProject*>(model);
    if (CAnalysisProject* analysis = CAnalysisProject::FindOwningProject(element))
        return analysis->GetModelProject();
    CVARNODoc* doc = GetOpenProjectDocument();
    return doc && doc->GetProject() ? doc->GetProject()->GetModelProject() : nullptr;
}

// An element counts as under itself, and a null element is under nothing, so a picker without an
// element matches no ancestor.
bool IsUnder(const CMElement* element, const CMElement* ancestor)
{
    for (const CMElement* e = element; e; e = e->GetOwner())
        if (e == ancestor)
            return true;
    return false;
}

// The caption of a command's picker: the tip part of its string.
QString CommandCaption(UINT command)
{
    // The part after the first line break is taken: "Open a file\nOpen" gives "Open". A string
    // without a line break gives an empty caption.
    return ResString(command).section(QLatin1Char('\n'), 1, 1);
}

// The list a command's picker offers (5 shells, 8 subsystems of kind 6,
// 9 all), or 0 for a command without a single-subsystem picker.
int SinglePickerFilter(UINT command)
{
    // A result of 0 makes OnSubsystemPicker ignore the command. ApplyChoice has its own lists of
    // command ids, so a new computing command has to be entered there as well.
    switch (command) {
    case 1003: case 1013: case 1036: case 1139: case 1142: case 1147: case 1149: return 9;
    case 1046: case 1057: return 8;
    case 1067: return 5;
    default: return 0;
    }
}

// The same for the pair picker, with whether only connected targets count.
int PairPickerFilter(UINT command, bool& connectedOnly)
{
    // Command 1023 gives filter 9 with unconnected targets allowed; 1140 gives filter 8 with
    // connected targets only.
    connectedOnly = command != 1023;
    switch (command) {
    case 1023: case 1138: case 1146: return 9;
    case 1140: case 1141: case 1148: return 8;
    default: return 0;
    }
}

// Gathers the addresses while the elements still exist. DeleteSelection later only compares them
// and does not follow them.
void CollectSubtree(CMElement* element, std::set<const CMElement*>& out)
{
    out.insert(element);
    for (int i = 0; i < element->GetChildCount(); ++i)
        CollectSubtree(element->GetChild(i), out);
}
} // namespace

// ---------------------------------------------------------------- tree

QVariant CMTreeCtrlEx::data(const QModelIndex& index, int role) const
{
    if (role == Qt::DecorationRole) {
        // An index without an element gets no icon, and the base class is not asked for one.
        if (CMElement* e = ElementOf(index))
            return TreeImages::KindIcon(e->GetKind());
        return QVariant();
    }
    // A label cut off by a narrow window shows in full as the item's tip.
    if (role == Qt::ToolTipRole)
        return CMTreeCtrl::data(index, Qt::DisplayRole);
    return CMTreeCtrl::data(index, role);
}

Qt::ItemFlags CMTreeCtrlEx::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Each valid item can be edited here; whether a new name is accepted is settled in setData.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool CMTreeCtrlEx::setData(const QModelIndex& index, const QVariant& value, int role)
{
    CMElement* element = ElementOf(index);
    if (role != Qt::EditRole || !element)
        return false;
    TreeLabelEdit edit{element, value.toString()};
    BOOL result = FALSE;
    // The main window decides on the rename and writes its answer through the pointer. Both the
    // edit and the answer live on this stack frame, so the message has to be sent and not posted.
    // The answer starts as FALSE, so a message that nobody handles counts as a refusal.
    SendMessage(m_main, Msg::RenameResult, reinterpret_cast<WPARAM>(&edit), reinterpret_cast<LPARAM>(&result));
    if (result)
        UpdateElement(element);
    return result != FALSE;
}

// ---------------------------------------------------------------- window

CDockTreeWnd::CDockTreeWnd(QWidget* parent)
    : QDockWidget(QStringLiteral("Project Window"), parent), m_handle(new CMessageTarget(this)), m_tabs(new QTabWidget(this))
{
    setObjectName(QStringLiteral("ProjectWindow"));
    setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);
    m_tabs->setTabPosition(QTabWidget::South);
    m_tabs->setDocumentMode(true);
    setWidget(m_tabs);
    // The side of the button squares that InButtonSquare tests: the scroll bar's width plus one
    // pixel.
    m_buttonSide = style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 1;
    m_handle->OnMessage(Msg::AddElement, [this](WPARAM w, LPARAM l) { return OnAddElement(w, l); });
    m_handle->OnMessage(Msg::RemoveElement, [this](WPARAM w, LPARAM l) { return OnRemoveElement(w, l); });
    m_handle->OnMessage(Msg::InputPowerEditor, [this](WPARAM w, LPARAM l) { return OnInputPowerEditor(w, l); });
    // SubsystemPickerA drives the picker of one subsystem, SubsystemPickerB the picker of a source
    // and a target.
    m_handle->OnMessage(Msg::SubsystemPickerA, [this](WPARAM w, LPARAM l) { return OnSubsystemPicker(w, l); });
    m_handle->OnMessage(Msg::SubsystemPickerB, [this](WPARAM w, LPARAM l) { return OnSubsystemPairPicker(w, l); });
    // The tab widget is watched too, so a double-click that reaches it outside the trees also
    // opens the selection.
    m_tabs->installEventFilter(this);
}

CDockTreeWnd::~CDockTreeWnd()
{
    // The dialogs are deleted at once here, without waiting for the event loop as
    // DestroyInputPowerEditor and DestroyPickers do. Each pointer is cleared because RemoveAllTabs
    // below runs those two methods and would otherwise touch deleted dialogs.
    if (m_inputPowerEditor)
        delete m_inputPowerEditor->Dialog();
    m_inputPowerEditor = nullptr;
    delete m_picker;
    m_picker = nullptr;
    delete m_pairPicker;
    m_pairPicker = nullptr;
    RemoveAllTabs();
}

bool CDockTreeWnd::event(QEvent* e)
{
    // The handlers are registered on m_handle, so a message that is addressed to the window itself
    // is passed on to it.
    if (e->type() == CMessageEvent::EventType())
        return QCoreApplication::sendEvent(m_handle, e);
    return QDockWidget::event(e);
}

void CDockTreeWnd::SetMainWindow(QObject* main)
{
    // Kept for the tabs that AddTab makes later; the trees that exist already get it in the loop.
    m_main = main;
    for (Tab& t : m_trees)
        t.tree->SetMainWindow(main);
}

CMTreeCtrlEx* CDockTreeWnd::AddTab(const QString& name)
{
    Tab tab;
    tab.tree = std::make_unique<CMTreeCtrlEx>();
    tab.tree->SetMainWindow(m_main);
    tab.view = new QTreeView;
    // The new tab is not counted yet, so the count equals the index it will get: the first tree is
    // named with FirstTreeId + 0.
    tab.view->setObjectName(QStringLiteral("tree%1").arg(ProjectWindowIds::FirstTreeId + GetTabCount()));
    tab.view->setHeaderHidden(true);
    // The model has to be set before the shared selection, because setModel gives the view a new
    // selection model and would replace the shared one.
    tab.view->setModel(tab.tree.get());
    // The views share the model's selection, so the tree answers what the user selected.
    QItemSelectionModel* own = tab.view->selectionModel();
    tab.view->setSelectionModel(tab.tree->SelectionModel());
    // Qt does not delete a selection model that is replaced, so the view's first one is deleted
    // here, once the view no longer uses it.
    delete own;
    tab.view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tab.view->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    tab.view->setDragDropMode(QAbstractItemView::NoDragDrop);
    tab.view->setIconSize(QSize(16, 16));
    // Mouse events arrive at the viewport and key events at the view itself, so both are watched.
    // eventFilter tells them apart by the watched object.
    tab.view->viewport()->installEventFilter(this);
    tab.view->installEventFilter(this);
    // The tree stays at its address when the tab that owns it moves into m_trees, so this pointer
    // remains good as the return value.
    CMTreeCtrlEx* tree = tab.tree.get();
    // m_trees and m_tabs have to keep the same order, as one index is used for both.
    m_trees.push_back(std::move(tab));
    const int index = m_tabs->addTab(m_trees.back().view, TreeImages::AppIcon(), name);
    m_tabs->setCurrentIndex(index);
    return tree;
}

void CDockTreeWnd::RemoveTab(int index)
{
    if (index < 0 || index >= GetTabCount())
        return;
    Tab& tab = m_trees[static_cast<std::size_t>(index)];
    const QModelIndex root = tab.tree->index(0, 0);
    // Listeners hear of the project while it still exists, and the pickers are dropped while the
    // owner chains that ForgetPickersUnder climbs are still whole.
    if (CMElement* project = root.isValid() ? CMTreeCtrl::ElementOf(root) : nullptr) {
        emit elementLeaving(project);
        ForgetPickersUnder(project);
    }
    // The tab goes before its project is deleted: an input-power editor
    // that would solve into that project goes with it.
    if (m_inputPowerEditor) {
        const CMElement* project = root.isValid() ? CMTreeCtrl::ElementOf(root) : nullptr;
        // Climbs from the editor's solve element to the top. An editor that solves for an element
        // outside this project stays open.
        for (const CMElement* e = m_inputPowerEditor->GetSolveElement(); e && project; e = e->GetOwner())
            if (e == project) {
                DestroyInputPowerEditor();
                break;
            }
    }
    m_tabs->removeTab(index);
    // removeTab only takes the page out of the tab widget, so the view is deleted here. It goes
    // before the erase below, which destroys the model it shows.
    delete tab.view;
    m_trees.erase(m_trees.begin() + index);
}

void CDockTreeWnd::RemoveAllTabs()
{
    // Sent first, while the tabs and their elements are still there.
    emit projectClosing();
    // The project is closed: the editor would hold its model project, the
    // pickers their elements.
    DestroyInputPowerEditor();
    DestroyPickers();
    // From the last tab to the first, so that a removal does not shift the indices still to come.
    for (int i = GetTabCount() - 1; i >= 0; --i)
        RemoveTab(i);
    update();
}

void CDockTreeWnd::RenameTab(int index, const QString& name)
{
    if (index >= 0 && index < GetTabCount())
        m_tabs->setTabText(index, name);
}

QString CDockTreeWnd::GetTabText(int index) const
{
    return m_tabs->tabText(index);
}

void CDockTreeWnd::ActivateTab(int index)
{
    if (index >= 0 && index < GetTabCount())
        m_tabs->setCurrentIndex(index);
}

int CDockTreeWnd::GetActiveTabIndex() const
{
    return GetTabCount() == 0 ? -1 : m_tabs->currentIndex();
}

CMTreeCtrlEx* CDockTreeWnd::GetTreeAt(int index) const
{
    // An index of -1 stands for the active tab. With no tabs it stays -1, and the range check
    // below answers null.
    if (index == -1)
        index = GetActiveTabIndex();
    if (index < 0 || index >= GetTabCount())
        return nullptr;
    return m_trees[static_cast<std::size_t>(index)].tree.get();
}

QTreeView* CDockTreeWnd::GetViewAt(int index) const
{
    if (index == -1)
        index = GetActiveTabIndex();
    if (index < 0 || index >= GetTabCount())
        return nullptr;
    return m_trees[static_cast<std::size_t>(index)].view;
}

CMTreeCtrlEx* CDockTreeWnd::GetTreeOfProject(const CBaseProject* project) const
{
    CVARNODoc* doc = GetOpenProjectDocument();
    if (!doc || !project)
        return nullptr;
    // The project's index in the document serves as the tab index, so tabs have to be added in the
    // document's order.
    const int index = doc->IndexOfProject(project);
    // A project that is not found has to stop here: GetTreeAt would take -1 for the active tab and
    // return a tree of another project.
    return index < 0 ? nullptr : GetTreeAt(index);
}

void CDockTreeWnd::GetSelection(CMElementList& list) const
{
    // The list is emptied even when there is no active tree, so the caller does not see old
    // entries.
    list.Clear(FALSE);
    if (CMTreeCtrlEx* tree = GetActiveTree())
        tree->GetSelection(list);
}

bool CDockTreeWnd::IsDeletableKind(int kind)
{
    using namespace ElementKind;
    // Results and the functions derived from them.
    static const int kinds[] = {
        InputPower, Energy, HybridResult, VibrationLevel, Spl, DominantPaths, PowerContribution, RpmResultData,
        VibrationLevelComparison, SplComparison, OtResultData, SplBySingleInput, SplFolder,
        ResultVibrationLevelComparison, ResultSplComparison};
    return std::find(std::begin(kinds), std::end(kinds), kind) != std::end(kinds);
}

BOOL CDockTreeWnd::CanDeleteSelection() const
{
    CMElementList list;
    GetSelection(list);
    // The first selected element decides for the selection; an empty selection gives FALSE before
    // the list is read.
    return list.GetSize() > 0 && IsDeletableKind(list[0]->GetKind()) ? TRUE : FALSE;
}

void CDockTreeWnd::DeleteSelection()
{
    CMTreeCtrlEx* tree = GetActiveTree();
    if (!tree)
        return;
    CMElementList list;
    tree->GetSelection(list);
    std::set<const CMElement*> gone;
    for (CMElement* element : list) {
        // Deleted already, together with an element chosen before it.
        if (gone.count(element))
            continue;
        // Each element has its own question, and a No skips just that one.
        if (AfxMessageBox(FormatResString(ProjectWindowIds::DeleteQuestion, {element->GetName()}), MB_ICONQUESTION | MB_YESNO) != IDYES)
            continue;
        // The subtree is noted and the pickers are dropped before the deletion, since both steps
        // walk through elements that are gone afterwards. If a folder and a result inside it are
        // both selected, deleting the folder enters the result in the set, and the result is then
        // skipped without a question.
        CollectSubtree(element, gone);
        ForgetPickersUnder(element);
        if (CBaseProject* project = CBaseProject::Holding(element)) {
            project->DeleteElement(element);
        } else {
            // In no project (a tab's own top element): the tree lets it go.
            tree->RemoveElement(element, TRUE);
            MarkModified();
        }
    }
}

void CDockTreeWnd::MarkModified() const
{
    if (CVARNODoc* doc = GetOpenProjectDocument())
        doc->SetModifiedFlag(TRUE);
}

// The tab index goes through LPARAM on its way to int, so that a sent -1 arrives as -1 and means
// the active tab. When there is no such tree or no element, the document is not marked.
LRESULT CDockTreeWnd::OnAddElement(WPARAM wParam, LPARAM lParam)
{
    // A window that sends the message has changed the element.
    if (ShowElement(static_cast<int>(static_cast<LPARAM>(wParam)), reinterpret_cast<CMElement*>(lParam)))
        MarkModified();
    return 0;
}

bool CDockTreeWnd::ShowElement(int tab, CMElement* element)
{
    CMTreeCtrlEx* tree = GetTreeAt(tab);
    if (!tree || !element)
        return false;
    tree->AddElement(element);
    update();
    return true;
}

LRESULT CDockTreeWnd::OnRemoveElement(WPARAM wParam, LPARAM lParam)
{
    CMTreeCtrlEx* tree = GetTreeAt(static_cast<int>(static_cast<LPARAM>(wParam)));
    auto* element = reinterpret_cast<CMElement*>(lParam);
    if (!tree || !element)
        return 0;
    // A shown child's item goes when the sender takes it out of its owner.
    tree->DetachElement(element);
    update();
    MarkModified();
    return 0;
}

CDockTreeWnd::InputPowerEditorFactory& CDockTreeWnd::EditorFactory()
{
    // Shared by all windows and empty until SetInputPowerEditorFactory is called. While it is
    // empty, the editor commands do nothing.
    static InputPowerEditorFactory factory;
    return factory;
}

CDockTreeWnd::InputPowerEditorFactory CDockTreeWnd::SetInputPowerEditorFactory(InputPowerEditorFactory factory)
{
    // Returns the factory that was in use, so the caller can put it back later.
    return std::exchange(EditorFactory(), std::move(factory));
}

LRESULT CDockTreeWnd::OnInputPowerEditor(WPARAM wParam, LPARAM lParam)
{
    // This message closes the editor and needs no element; the two commands that follow carry
    // theirs in lParam.
    if (wParam == Msg::InputPowerEditorDestroy) {
        DestroyInputPowerEditor();
        return 0;
    }
    if (wParam != Cmd::InputPowerEditor && wParam != Cmd::InputPowerSolve)
        return 0;
    auto* element = reinterpret_cast<CMElement*>(lParam);
    if (!element)
        return 0;
    if (!m_inputPowerEditor) {
        // Made on first use for the open project's model project (its first child).
        CVARNODoc* doc = GetOpenProjectDocument();
        CBaseProject* modelProject = doc ? doc->GetProject()->GetProjectAt(0) : nullptr;
        if (!modelProject || !EditorFactory())
            return 0;
        m_inputPowerEditor = EditorFactory()(modelProject, this);
        if (!m_inputPowerEditor)
            return 0;
        m_inputPowerEditor->Dialog()->show();
    }
    // An open editor is reused: it is pointed at the new element and switched to mode 1 for the
    // solve command or 0 for the editor command.
    m_inputPowerEditor->SetSolveElement(element);
    m_inputPowerEditor->SetMode(wParam == Cmd::InputPowerSolve ? 1 : 0);
    return 0;
}

void CDockTreeWnd::DestroyInputPowerEditor()
{
    if (!m_inputPowerEditor)
        return;
    // The editor asks for this from its own button handler: it goes once
    // control has left it.
    QDialog* dialog = m_inputPowerEditor->Dialog();
    // Cleared before the delayed deletion, so a command that arrives in between makes a new editor
    // and does not use the one that is going.
    m_inputPowerEditor = nullptr;
    dialog->hide();
    dialog->deleteLater();
}

// ---------------------------------------------------------------- pickers

LRESULT CDockTreeWnd::OnSubsystemPicker(WPARAM wParam, LPARAM lParam)
{
    // wParam has three meanings: 2 closes the picker, 1 applies its choice for the command in
    // lParam, and any other value is a command that opens the picker for the element in lParam.
    if (wParam == 2) {
        // The picker's Cancel: it goes once control has left its handler.
        if (m_picker) {
            m_picker->hide();
            m_picker->deleteLater();
            m_picker = nullptr;
        }
        return 0;
    }
    // The picker is not closed here, so another choice can follow.
    if (wParam == 1) {
        if (m_picker)
            ApplyChoice(m_picker->GetDataElement(), static_cast<UINT>(lParam), m_picker->GetSelectedName(), QString());
        return 0;
    }
    auto* element = reinterpret_cast<CMElement*>(lParam);
    const UINT command = static_cast<UINT>(wParam);
    const int filter = SinglePickerFilter(command);
    if (!element || filter == 0)
        return 0;
    CModelProject* model = ModelProjectOf(element);
    // A picker belongs to the model project it was made with, so it is replaced when the element
    // leads to another one. Otherwise the open picker is reused.
    if (m_picker && m_picker->GetModelProject() != model) {
        delete m_picker;
        m_picker = nullptr;
    }
    if (!m_picker) {
        m_picker = new CDlgSelectSubsystem(model, this);
        m_picker->SetModeless(TRUE);
        m_picker->show();
    }
    // Set again on each command, because one picker serves them all: 1067 lists the shells, and a
    // following 1057 switches the same window to the subsystems of kind 6.
    m_picker->SetModelSubsystems(filter);
    m_picker->SetContext(element, element->GetOwner());
    m_picker->SetId(static_cast<LPARAM>(command));
    m_picker->EnableWaveTypeChoice(TRUE);
    m_picker->SetCaption(CommandCaption(command));
    return 0;
}

LRESULT CDockTreeWnd::OnSubsystemPairPicker(WPARAM wParam, LPARAM lParam)
{
    // wParam is read as in OnSubsystemPicker: 2 closes, 1 applies, and any other value is a
    // command.
    if (wParam == 2) {
        if (m_pairPicker) {
            m_pairPicker->hide();
            m_pairPicker->deleteLater();
            m_pairPicker = nullptr;
        }
        return 0;
    }
    if (wParam == 1) {
        if (m_pairPicker)
            ApplyChoice(m_pairPicker->m_pTreeElement, static_cast<UINT>(lParam), m_pairPicker->GetSourceName(),
                        m_pairPicker->GetTargetName());
        return 0;
    }
    auto* element = reinterpret_cast<CMElement*>(lParam);
    const UINT command = static_cast<UINT>(wParam);
    bool connectedOnly = true;
    const int filter = PairPickerFilter(command, connectedOnly);
    if (!element || filter == 0)
        return 0;
    CModelProject* model = ModelProjectOf(element);
    if (m_pairPicker && m_pairPicker->GetModelProject() != model) {
        delete m_pairPicker;
        m_pairPicker = nullptr;
    }
    // A new picker is shown at the end, once its element, list and caption are set; one that is
    // open already is just refilled.
    const bool fresh = !m_pairPicker;
    if (fresh) {
        m_pairPicker = new CDlgSelectSubsystemPair(model, this);
        m_pairPicker->SetModeless(TRUE);
    }
    m_pairPicker->m_pTreeElement = element;
    // Null when the element is not a CZuData.
    m_pairPicker->m_pSeaData = dynamic_cast<CZuData*>(element);
    m_pairPicker->m_nId = static_cast<LPARAM>(command);
    m_pairPicker->m_bConnectedOnly = connectedOnly ? TRUE : FALSE;
    m_pairPicker->SetModelSubsystems(filter);
    // The lowest bit is set in 9 (binary 1001) and clear in 8 (1000), so the wave type can be
    // chosen for 1023, 1138 and 1146 but not for 1140, 1141 and 1148.
    m_pairPicker->EnableWaveTypeChoice((filter & 1) ? TRUE : FALSE);
    m_pairPicker->SetCaption(CommandCaption(command));
    if (fresh)
        m_pairPicker->show();
    return 0;
}

void CDockTreeWnd::ApplyChoice(CMElement* element, UINT command, const QString& first, const QString& second)
{
    // Nothing is computed without a first name. An empty second name is left to the pair commands
    // in compute, which then give null.
    if (!element || first.isEmpty())
        return;
    // The tab of the model project that holds the element, else the active one.
    int tab = -1;
    CVARNODoc* doc = GetOpenProjectDocument();
    for (const CMElement* e = element; e && doc && doc->GetProject(); e = e->GetOwner())
        if (auto* model = dynamic_cast<const CModelProject*>(e)) {
            tab = doc->GetProject()->IndexOfProject(model);
            break;
        }
    // A result of the same name is replaced, once the new one exists: a
    // computation that fails leaves the old one as it was.
    UINT nameId = 0;
    // Only these four commands replace an older result by name. For the others nameId stays 0, the
    // name stays empty and the replacement below is skipped.
    switch (command) {
    case 1003: nameId = 7023; break;
    case 1036: nameId = 7036; break;
    case 1057: nameId = 7038; break;
    case 1067: nameId = 7041; break;
    default: break;
    }
    const QString replacedName = nameId != 0 ? FormatResString(nameId, {first}) : QString();
    auto wait = std::make_unique<CWaitCursor>();
    // Each command works on one of these two types. If the element is of the other type, the
    // pointer is null and compute returns null.
    auto* result = dynamic_cast<CHSEAResultData*>(element);
    auto* data = dynamic_cast<CZuData*>(element);
    // A loss factor of the model data that is there already is made again
    // in place: what the data held before, to tell whether it changed.
    const bool extracts = command == 1138 || command == 1146 || command == 1139 || command == 1147 ||
                          command == 1142 || command == 1149;
    const QByteArray before = extracts && data ? data->StoredBytes() : QByteArray();
    // Null stands for a wrong element type, a missing second name or a failed computation; the
    // three end in the same message below.
    auto compute = [&]() -> CMElement* {
        switch (command) {
        case 1003: return result ? result->CalcDominantPath(first, -1, TRUE) : nullptr;
        case 1013: return result ? result->CalcEnergy(first, TRUE) : nullptr;
        case 1023: return result && !second.isEmpty() ? result->CalcEnergyRatio(first, second) : nullptr;
        case 1036: return result ? result->CalcPowerContribution(first, -1, TRUE) : nullptr;
        case 1057: return result ? result->CalcSPL(first, TRUE) : nullptr;
        case 1067: return result ? result->CalcVibrationLevel(first, TRUE) : nullptr;
        case 1138:
        case 1146: return data && !second.isEmpty() ? data->ExtractClf(first, second) : nullptr;
        case 1139:
        case 1147: return data ? data->ExtractIntrinsicDlf(first) : nullptr;
        case 1142:
        case 1149: return data ? data->ExtractTotalDlf(first) : nullptr;
        default: return nullptr;
        }
    };
    // Without this check a command that is not listed would reach the default of compute and bring
    // up the no-result message.
    static const UINT computed[] = {1003, 1013, 1023, 1036, 1057, 1067, 1138, 1146, 1139, 1147, 1142, 1149};
    if (std::find(std::begin(computed), std::end(computed), command) == std::end(computed))
        return; // the command computes nothing here
    // The project's one call tells the window of what the computation put
    // into its tree and marks the document modified.
    // One made again as it was changes nothing: its window opens, and the
    // project is as it was (not told, not marked modified).
    CMElement* made = nullptr;
    bool asItWas = false;
    const auto run = [&]() -> CMElement* {
        made = compute();
        // Equal bytes before and after mean that the loss factor was made again with the same
        // values. The caller then gets null, while made keeps the element for its window.
        asItWas = made && extracts && data && data->StoredBytes() == before;
        return asItWas ? nullptr : made;
    };
    CBaseProject* project = CBaseProject::Holding(element);
    // When no project holds the element, the computation runs directly, and the AddElement message
    // further down updates the tree and marks the document.
    if (project)
        (void)project->AddElementMadeBy(run);
    else
        (void)run();
    // The wait cursor ends before a message box or the result window comes up.
    wait.reset();
    // made is tested and not the value that run returned, because run also returns null for an
    // unchanged loss factor.
    if (!made) {
        AfxMessageBox(ProjectWindowIds::NoResult, MB_OK);
        return;
    }
    if (!replacedName.isEmpty()) {
        CMElementList named;
        element->Find(replacedName, named, TRUE);
        for (CMElement* old : named) {
            // The search can find the new result itself, which has to stay. An element that holds
            // the new result is passed over too, since deleting it would take the new result
            // along.
            if (old == made || IsUnder(made, old))
                continue;
            if (CBaseProject* holder = CBaseProject::Holding(old)) {
                holder->DeleteElement(old);
            } else {
                // No project announces this removal, so the signal is sent from here, before the
                // tree removes the element.
                emit elementLeaving(old);
                if (CMTreeCtrlEx* tree = GetTreeAt(tab))
                    tree->RemoveElement(old, TRUE);
            }
            // One result of the name: the first found, as before.
            break;
        }
    }
    // Where a project holds the element, its own call has told the window already; sending the
    // message as well would report the element twice.
    if (!project && !asItWas)
        SendMessage(m_handle, Msg::AddElement, static_cast<WPARAM>(static_cast<LPARAM>(tab)), reinterpret_cast<LPARAM>(made));
    OpenResultWindow(made, this);
}

void CDockTreeWnd::DestroyPickers()
{
    // Either picker can be missing. They are hidden now and deleted once control is back in the
    // event loop, and the pointers are cleared below so that the next command makes new ones.
    for (QDialog* d : {static_cast<QDialog*>(m_picker), static_cast<QDialog*>(m_pairPicker)}) {
        if (d) {
            d->hide();
            d->deleteLater();
        }
    }
    m_picker = nullptr;
    m_pairPicker = nullptr;
}

void CDockTreeWnd::ForgetPickersUnder(const CMElement* element)
{
    if (!element)
        return;
    // This picker holds two elements, and it is closed if either lies under the one that leaves.
    // The test climbs the owners, so it has to run before the element is taken out of its tree.
    if (m_picker && (IsUnder(m_picker->GetDataElement(), element) || IsUnder(m_picker->GetTreeElement(), element))) {
        m_picker->hide();
        m_picker->deleteLater();
        m_picker = nullptr;
    }
    if (m_pairPicker && IsUnder(m_pairPicker->m_pTreeElement, element)) {
        m_pairPicker->hide();
        m_pairPicker->deleteLater();
        m_pairPicker = nullptr;
    }
}

LRESULT CDockTreeWnd::AddElement(int tab, CMElement* element)
{
    // The project's call marks the document when it changed the tree.
    ShowElement(tab, element);
    return 0;
}

LRESULT CDockTreeWnd::RemoveElement(int tab, CMElement* element)
{
    // Listeners and pickers come first, while the element still has its place in the tree. A null
    // element skips this step, and the message handler ignores it as well.
    if (element) {
        emit elementLeaving(element);
        ForgetPickersUnder(element);
    }
    // The handler detaches the element and marks the document modified, whereas AddElement leaves
    // the marking to its caller.
    return SendMessage(m_handle, Msg::RemoveElement, static_cast<WPARAM>(static_cast<LPARAM>(tab)),
                       reinterpret_cast<LPARAM>(element));
}

void CDockTreeWnd::AddProjectTab(CBaseProject* project)
{
    if (!project)
        return;
    CMTreeCtrlEx* tree = AddTab(project->GetName());
    tree->AddRootElement(project);
    // AddTab has made the new tab the active one, so -1 gives its view. The project's item is
    // opened to show its children.
    if (QTreeView* view = GetViewAt(-1))
        view->expand(tree->IndexOf(project));
}

bool CDockTreeWnd::InButtonSquare(const QPoint& point) const
{
    // The squares stand in one row along the top edge, from the left, in the order of bits 0 to 3
    // of m_buttonMask. A clear bit takes up no room: with mask 5 and a side of 18, bit 0 covers x
    // from 0 to 17 and bit 2 covers 18 to 35, so x = 20 is inside.
    if (point.y() < 0 || point.y() >= m_buttonSide || point.x() < 0)
        return false;
    int left = 0;
    for (int k = 0; k < 4; ++k) {
        if (!(m_buttonMask & (1 << k)))
            continue;
        if (point.x() >= left && point.x() < left + m_buttonSide)
            return true;
        left += m_buttonSide;
    }
    return false;
}

bool CDockTreeWnd::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::LeftButton) {
            // A double-click on a button square is used up here and does not open the selection.
            if (InButtonSquare(me->position().toPoint()))
                return true;
            // Posted and not sent, so the selection opens after this mouse event has been dealt
            // with.
            PostMessage(m_main, Msg::Command, Cmd::OpenSelection, 0);
            // The tree itself sees a double-click on its items, as in any
            // tree: it expands or collapses the node and keeps a click on a
            // selected label from turning into a rename.
            if (qobject_cast<QTreeView*>(watched->parent()))
                break;
            // Reached when the watched object is not a tree's viewport, as with the tab widget;
            // the double-click then ends here.
            return true;
        }
        if (me->button() == Qt::RightButton)
            SendMessage(m_main, Msg::ResultMenuDoubleClick, 0, 0);
        break;
    }
    case QEvent::KeyPress: {
        // Return opens the selection and Delete deletes it, as the menu
        // commands do (a label being edited has the keys in its editor).
        auto* ke = static_cast<QKeyEvent*>(event);
        // Keys are taken only from a view itself, not from its viewport or the tab widget.
        if (!qobject_cast<QTreeView*>(watched))
            break;
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            PostMessage(m_main, Msg::Command, Cmd::OpenSelection, 0);
            // The key ends here, so the view does not react to it as well.
            return true;
        }
        if (ke->key() == Qt::Key_Delete) {
            PostMessage(m_main, Msg::Command, Cmd::EditDelete, 0);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::RightButton) {
            // The item under the cursor becomes the selection first, as a
            // right click selects in a tree.
            if (auto* view = qobject_cast<QTreeView*>(watched->parent())) {
                // The watched object is the viewport, so the position is already in the
                // coordinates that indexAt expects.
                const QModelIndex idx = view->indexAt(me->position().toPoint());
                // A right click on a selected item keeps a selection of several items, and one on
                // empty space changes nothing.
                if (idx.isValid() && !view->selectionModel()->isSelected(idx))
                    view->selectionModel()->select(idx, QItemSelectionModel::ClearAndSelect);
            }
            SendMessage(m_main, Msg::ResultMenuDown, 0, 0);
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::RightButton)
            SendMessage(m_main, Msg::ResultMenuUp, 0, 0);
        break;
    }
    default: break;
    }
    // Events that were not used up above go on to the base class, so the views still handle their
    // clicks and keys.
    return QDockWidget::eventFilter(watched, event);
}
