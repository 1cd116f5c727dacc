#pragma once
// The view-data selection: a small tool window of a data comparison with a
// tree of experiment groups and their experiments (those with results),
// each with a check box, and six icon buttons (check all, uncheck all,
// check used, check by date, properties, apply as use flags). Every change
// of the checks goes to the comparison at once (0x8303 with the checked
// list), a selection in the tree selects the experiment there (0x8301);
// the comparison selects items (0x8305) and replaces the tree (0x8307).
// One window per comparison, by key; modal through CModal.
#include "core/elements/MElement.h"
#include "platform/Types.h"

#include <QDate>
#include <QDialog>

#include <functional>

class CCustomTreeCtrl;
class CDAQExperiment;
class CSXButton;
class QCalendarWidget;
class QTreeWidgetItem;

namespace ViewDataMsg {
// To the comparison.
constexpr UINT Selected = 0x8301;     // wParam: the group or experiment of the new tree selection
constexpr UINT CheckedList = 0x8303;  // wParam: CMElementList* of the checked experiments
// From the comparison.
constexpr UINT SelectElement = 0x8305; // wParam: the element to select
constexpr UINT ReplaceLists = 0x8307;  // wParam: CMElementList* groups, lParam: CMElementList* checked
// To itself: check propagation of an item after its check changed, and a key.
constexpr UINT CheckChanged = 0x8101;  // wParam: QTreeWidgetItem*
constexpr UINT KeyDown = 0x8102;       // wParam: the key code
} // namespace ViewDataMsg

// A month calendar that gives the day picked.
class CDlgCalender : public QDialog {
    Q_OBJECT
public:
    explicit CDlgCalender(QWidget* parent = nullptr);
    QDate m_date;
    // Shows m_date in the calendar (the window's initialisation).
    void Create();
    QCalendarWidget* Calendar() const { return m_calendar; }

private:
    QCalendarWidget* m_calendar;
};

class CDlgSelectViewData : public QDialog {
    Q_OBJECT
public:
    enum Button { CheckAll, UncheckAll, CheckUsed, CheckByDate, Properties, ApplyUseFlags, ButtonCount };

    class CModal {
    public:
        explicit CModal(QWidget* parent);
        ~CModal();
        CModal(const CModal&) = delete;
        CModal& operator=(const CModal&) = delete;
        CDlgSelectViewData& Dialog() { return *m_dialog; }
        int DoModal();

    private:
        CDlgSelectViewData* m_dialog;
    };

    // A new modeless window under the key; null when the key has one.
    static CDlgSelectViewData* CreateInstance(QObject* key, QWidget* parent);
    static CDlgSelectViewData* FindInstance(QObject* key);
    // Deletes the key's window; FALSE when there is none.
    static BOOL DestroyInstance(QObject* key);

    ~CDlgSelectViewData() override;

    // Copies of the lists, set before Create.
    void SetGroups(const CMElementList& groups);
    void SetCheckedExperiments(const CMElementList& checked);
    const CMElementList& GetGroups() const { return m_groups; }
    const CMElementList& GetCheckedExperiments() const { return m_checked; }

    // The window's initialisation: icons, tips, the tree.
    void Create();

    CCustomTreeCtrl* Tree() const { return m_tree; }
    CSXButton* ButtonAt(int b) const { return b >= 0 && b < ButtonCount ? m_buttons[b] : nullptr; }
    // The tree item of an element (first in walk order), or null.
    QTreeWidgetItem* FindItem(const CMElement* element) const;
    static CMElement* ElementOf(const QTreeWidgetItem* item);

    // The buttons.
    void OnCheckAll(bool check);
    void OnCheckUsed();
    void OnCheckByDate();
    void OnProperties();
    void OnApplyUseFlags();
    void OnOK();
    void OnCancel();
    void reject() override;

protected:
    bool event(QEvent* e) override;

private:
    CDlgSelectViewData(int modal, QWidget* parent);
    void BuildTree();
    // Group items take whether all their children are checked.
    void UpdateGroupChecks();
    void RebuildCheckedList();
    void SendCheckedList();
    void PropagateCheck(QTreeWidgetItem* item);
    // Checks the experiment items wanted (others keep their check) with
    // their groups expanded, all else collapsed; then tells the comparison.
    void CheckExperimentsWhere(const std::function<bool(const CDAQExperiment&)>& wanted);
    bool Contains(const QTreeWidgetItem* item) const;
    void SetCheck(QTreeWidgetItem* item, bool check);
    void OnItemChanged(QTreeWidgetItem* item, int column);
    void OnCurrentItemChanged(QTreeWidgetItem* current);
    void DestroyWindow();

    int m_bModal;
    CCustomTreeCtrl* m_tree;
    CSXButton* m_buttons[ButtonCount] = {};
    CMElementList m_groups;
    CMElementList m_checked;
    bool m_filling = false;
};
