#pragma once
// The list of the open project's experiment plans (one window): create,
// edit, copy, view, delete and reorder plans, build one from slot groups,
// and apply one to the channel database and the units' sensor bundles.
// Mode 0 manages the plans, mode 1 selects one to view or apply.
#include "platform/Types.h"

#include <QDialog>

#include <utility>
#include <vector>

class CTLXSensorMap;
class CTLXSensorMapList;
class CVARNOProject;
class QPushButton;
class QTreeWidget;

namespace ExpPlanListIds {
constexpr UINT DeletePlans = 6048;
constexpr UINT SystemText = 7126; // "%d": the system number
// Captions.
constexpr UINT Caption = 6442;
constexpr UINT UpText = 6447;
constexpr UINT DownText = 6448;
constexpr UINT CloseText = 6452;
constexpr UINT NewText = 6453;
constexpr UINT CopyText = 6454;
constexpr UINT EditText = 6455;
constexpr UINT DeleteText = 6456;
constexpr UINT ApplyText = 6480;
constexpr UINT ViewText = 6481;
constexpr UINT SlotGroupsText = 6482;
// Icons of the move buttons.
constexpr UINT UpIcon = 5025;
constexpr UINT DownIcon = 5020;
} // namespace ExpPlanListIds

namespace ExpPlanListCmd {
constexpr UINT NewPlan = 2001;
constexpr UINT EditPlan = 2002;
constexpr UINT ApplyPlan = 2003;
constexpr UINT CopyPlan = 2004;
constexpr UINT ViewPlan = 2005;
constexpr UINT FromSlotGroups = 2009;
constexpr UINT DeletePlans = 3031;
constexpr UINT MoveUp = 3036;
constexpr UINT MoveDown = 3032;
constexpr UINT Cancel = 2;
// Routed to the main window after a plan was applied.
constexpr UINT ExperimentProperties = 1110;
} // namespace ExpPlanListCmd

class CDlgExpPlanList : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 4088, IDC_LIST = 3163 };
    enum Mode { Manage = 0, Select = 1 };

    // The open plan list, or null.
    static CDlgExpPlanList* Instance();
    // The open plan list, or a new one on the project, shown.
    static CDlgExpPlanList* ShowExpPlanList(CVARNOProject* root, QWidget* parent);
    // Closes the plan list, the plan map and the cable map.
    static void DestroyInstance();
    // The project's plans were replaced as a whole (a workbook import): the
    // plan map closes, since the plan it would save into or apply went
    // with them; an open plan list shows the new plans.
    static void PlansReplaced();

    // Applies a plan to the project: the channel database and the units'
    // sensor bundles take its wired channels; the project is marked modified.
    static void ApplyPlan(CVARNOProject& root, const CTLXSensorMap& plan);

    void SetMode(int mode);
    int GetMode() const { return m_mode; }
    // Rebuilds the rows from the plan list.
    void RefillList();
    // Rewrites one row of the list from the plan at that index.
    void RefreshRow(int row, int planIndex, const CTLXSensorMap& plan);
    // Opens the plan map in the mode on the plan (none for a new plan).
    void OpenPlanMap(int mode, CTLXSensorMap* plan);
    // Opens the cable map of the chosen slot groups (indices in the
    // project's unit lists), closing an open one first.
    void OpenCableMap(const std::vector<int>& groups);

    void ExecuteCommand(UINT id);
    bool IsCommandEnabled(UINT id) const;
    // The plan indices of the selected rows, in row order.
    std::vector<int> SelectedPlans() const;
    // Selects the rows of those plan indices only.
    void SelectPlans(const std::vector<int>& indices);
    // The buttons' states.
    void UpdateControls();

    QTreeWidget* List() const { return m_list; }
    QPushButton* Button(UINT id) const;
    CVARNOProject* Root() const { return m_root; }

    ~CDlgExpPlanList() override;
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    CDlgExpPlanList(CVARNOProject* root, QWidget* parent);
    CTLXSensorMapList* Plans() const;
    CTLXSensorMap* FirstSelected() const;
    void DeleteSelected();
    void MovePlan(int step);
    void ApplySelected();
    void RunSlotGroups();
    void CloseWindow();

    CVARNOProject* m_root;
    int m_mode = Select;
    bool m_closing = false;
    QTreeWidget* m_list;
    std::vector<std::pair<UINT, QPushButton*>> m_buttons;
};
