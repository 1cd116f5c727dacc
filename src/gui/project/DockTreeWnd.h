#pragma once
// The project window: a docking window with one tab per child project of
// the open project, each tab holding a tree of that project's elements. It
// carries the project tree protocol: Msg::AddElement adds an element to a
// tab's tree, Msg::RemoveElement takes it out (wParam the tab, -1 for the
// active tab; lParam the element). Mouse actions in a tree go to the main
// window: a double-click posts command Cmd::OpenSelection, the right button
// sends Msg::ResultMenuDown, ResultMenuUp and ResultMenuDoubleClick, the end
// of a label edit sends Msg::RenameResult.
#include "core/elements/MTreeCtrl.h"
#include "core/projectbase/ProjectWindow.h"
#include "platform/Messages.h"

#include <QDockWidget>
#include <QPointer>
#include <QTreeView>
#include <functional>
#include <memory>
#include <set>
#include <vector>

class CDlgSelectSubsystem;
class CDlgSelectSubsystemPair;
class QDialog;
class QTabWidget;

namespace ProjectWindowIds {
constexpr UINT DeleteQuestion = 7017;  // "Delete %s?"
constexpr UINT NoResult = 6075;        // a picker's choice computed nothing
constexpr int FirstTreeId = 200;
} // namespace ProjectWindowIds

// The input-power editor as the project window drives it. The model
// library makes it (CDockTreeWnd::SetInputPowerEditorFactory).
class IInputPowerEditor {
public:
    virtual ~IInputPowerEditor() = default;
    // The editor's window (owned by the project window).
    virtual QDialog* Dialog() = 0;
    // The element a solve writes its result into.
    virtual void SetSolveElement(CMElement* element) = 0;
    virtual CMElement* GetSolveElement() const = 0;
    // 0 close mode, 1 solve mode.
    virtual void SetMode(int mode) = 0;
};

// The end of a label edit, as Msg::RenameResult hands it over (wParam).
struct TreeLabelEdit {
    CMElement* element = nullptr;
    QString text;
};

// The element tree of one tab: the element library's tree model with an
// image per element kind and editable labels.
class CMTreeCtrlEx : public CMTreeCtrl {
    Q_OBJECT
public:
    explicit CMTreeCtrlEx(QObject* parent = nullptr) : CMTreeCtrl(parent, ShownBy::TheProjectWindow) {}
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A label edit: Msg::RenameResult to the main window, which decides the rename.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    void SetMainWindow(QObject* main) { m_main = main; }

private:
    QObject* m_main = nullptr;
};

class CDockTreeWnd : public QDockWidget, public IProjectWindow {
    Q_OBJECT
public:
    explicit CDockTreeWnd(QWidget* parent = nullptr);
    ~CDockTreeWnd() override;

    // The window's message handle (the protocol messages go here).
    CMessageTarget* Handle() const { return m_handle; }
    // Where commands and mouse messages go (the main frame's handle).
    void SetMainWindow(QObject* main);

    // A new tab with an empty tree, activated; gives the tree.
    CMTreeCtrlEx* AddTab(const QString& name);
    int GetTabCount() const { return static_cast<int>(m_trees.size()); }
    void RenameTab(int index, const QString& name);
    QString GetTabText(int index) const;
    int GetActiveTabIndex() const;
    // The tree of a tab (-1: the active tab); null outside the tabs.
    CMTreeCtrlEx* GetTreeAt(int index) const;
    CMTreeCtrlEx* GetActiveTree() const { return GetTreeAt(-1); }
    // The view showing a tab's tree (-1: the active tab).
    QTreeView* GetViewAt(int index) const;
    // The tree of a child project of the open document; null when it is no child.
    CMTreeCtrlEx* GetTreeOfProject(const CBaseProject* project) const;
    // The active tree's selected elements, in tree order.
    void GetSelection(CMElementList& list) const;
    // Whether the first selected element may be deleted.
    BOOL CanDeleteSelection() const;
    // Asks for each selected element and deletes those confirmed.
    void DeleteSelection();
    static bool IsDeletableKind(int kind);

    // Makes the input-power editor for a model project, with the window
    // as its parent (its messages go to the window's handle).
    using InputPowerEditorFactory = std::function<IInputPowerEditor*(CMElement* modelProject, CDockTreeWnd* window)>;
    static InputPowerEditorFactory SetInputPowerEditorFactory(InputPowerEditorFactory factory);
    // The open input-power editor, or null.
    IInputPowerEditor* GetInputPowerEditor() const { return m_inputPowerEditor; }

    // The subsystem pickers of the result commands (Msg::SubsystemPickerA
    // for one subsystem, Msg::SubsystemPickerB for a pair): wParam a
    // command id and lParam the data element open the window's modeless
    // picker for that command; wParam 1 (the picker's OK) computes the
    // command's result from the element and opens its view, wParam 2 (its
    // Cancel) destroys the picker.
    CDlgSelectSubsystem* GetSubsystemPicker() const { return m_picker; }
    CDlgSelectSubsystemPair* GetSubsystemPairPicker() const { return m_pairPicker; }

    // IProjectWindow: the protocol messages and the tabs.
    LRESULT AddElement(int tab, CMElement* element) override;
    LRESULT RemoveElement(int tab, CMElement* element) override;
    void AddProjectTab(CBaseProject* project) override;
    void RemoveTab(int index) override;
    void RemoveAllTabs() override;
    void ActivateTab(int index) override;

    // Which of the four squares at a window's top-left ignore double-clicks
    // (bits 1, 2, 4, 8), and their side.
    void SetButtonMask(int mask) { m_buttonMask = mask; }
    int ButtonSide() const { return m_buttonSide; }
    // True when a double-click at that point (client coordinates of the
    // window that received it) falls on a button square.
    bool InButtonSquare(const QPoint& point) const;

signals:
    // An element, with what it holds, is about to leave the project: taken
    // out of its tree, or its project's tab removed.
    void elementLeaving(CMElement* element);
    // The project is about to close (every tab goes).
    void projectClosing();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Messages sent to the window itself (by its dialogs) go to its handle.
    bool event(QEvent* event) override;

private:
    LRESULT OnAddElement(WPARAM wParam, LPARAM lParam);
    // The tab's tree shows the element (listed by its owner) and its text;
    // false without such a tab or element.
    bool ShowElement(int tab, CMElement* element);
    LRESULT OnRemoveElement(WPARAM wParam, LPARAM lParam);
    // Msg::InputPowerEditor: Cmd::InputPowerEditor shows the editor in close
    // mode, Cmd::InputPowerSolve in solve mode (lParam the element to solve
    // in), Msg::InputPowerEditorDestroy destroys it.
    LRESULT OnInputPowerEditor(WPARAM wParam, LPARAM lParam);
    void DestroyInputPowerEditor();
    LRESULT OnSubsystemPicker(WPARAM wParam, LPARAM lParam);
    LRESULT OnSubsystemPairPicker(WPARAM wParam, LPARAM lParam);
    // Computes the command's result from the element and shows it in its
    // result window.
    void ApplyChoice(CMElement* element, UINT command, const QString& first, const QString& second);
    void DestroyPickers();
    // Destroys the pickers opened for an element inside that subtree.
    void ForgetPickersUnder(const CMElement* element);
    static InputPowerEditorFactory& EditorFactory();
    void MarkModified() const;

    struct Tab {
        std::unique_ptr<CMTreeCtrlEx> tree;
        QTreeView* view = nullptr;
    };
    CMessageTarget* m_handle;
    QObject* m_main = nullptr;
    QTabWidget* m_tabs;
    std::vector<Tab> m_trees;
    IInputPowerEditor* m_inputPowerEditor = nullptr;
    CDlgSelectSubsystem* m_picker = nullptr;
    CDlgSelectSubsystemPair* m_pairPicker = nullptr;
    int m_buttonMask = 15;
    int m_buttonSide = 0;
};
