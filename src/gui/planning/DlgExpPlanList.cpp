/*
 * Shows the project's plans as rows of a list and runs the commands on them: opening the plan map,
 * applying, deleting, reordering and building from slot groups. A row carries its plan's index, by
 * which the commands find the plan in the project's plan list. The buttons go through
 * ExecuteCommand, which checks IsCommandEnabled first, and changes to the plans mark the project
 * document as modified. One window is open at a time; CloseWindow unregisters it at once, takes
 * the plan map down with it and leaves its own deletion to the event loop.
 */
#include "gui/planning/DlgExpPlanList.h"

#include "core/measurement/ExperimentShell.h"
#include "core/planning/PlanApply.h"
#include "core/planning/TLXSensorMap.h"
#include "core/planning/TLXSensorMapList.h"
#include "core/project/VARNOProject.h"
#include "core/projectbase/OpenProjectDocument.h"
#include "core/projectbase/ProjectWindow.h"
#include "gui/acquisition/TLXConnectionDialogs.h"
#include "gui/planning/DlgExpPlanCableMap.h"
#include "gui/planning/DlgExpPlanMap.h"
#include "gui/planning/PlanTextField.h"
#include "gui/project/DockTreeWnd.h"
#include "gui/ui/DialogRunner.h"
#include "gui/ui/KeyedWindows.h"
#include "gui/ui/ListSelection.h"
#include "gui/ui/SXButton.h"
#include "platform/Format.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace ExpPlanListIds;

namespace {

using OpenList = CSingleWindow<CDlgExpPlanList>;

void MarkProjectModified()
{
    if (IProjectDocument* doc = OpenProjectDocument())
        doc->SetModifiedFlag(TRUE);
}

} // namespace

CDlgExpPlanList* CDlgExpPlanList::Instance() { return OpenList::Get(); }

CDlgExpPlanList* CDlgExpPlanList::ShowExpPlanList(CVARNOProject* root, QWidget* parent)
{
    // root is needed for a new window only: an open list keeps the project it was made with.
    CDlgExpPlanList* list = OpenList::Get();
    if (!list) {
        if (!root)
            return nullptr;
        list = OpenList::Create([&] { return new CDlgExpPlanList(root, parent); });
    }
    list->show();
    list->raise();
    list->activateWindow();
    return list;
}

void CDlgExpPlanList::DestroyInstance()
{
    OpenList::Destroy();
    CDlgExpPlanMap::DestroyInstance();
    CDlgExpPlanCableMap::DestroyInstance();
}

void CDlgExpPlanList::PlansReplaced()
{
    CDlgExpPlanMap::DestroyInstance();
    if (CDlgExpPlanList* list = Instance()) {
        list->RefillList();
        list->UpdateControls();
    }
}

// The leading :: picks the free function; unqualified, the name would resolve to this member and
// the call would recurse.
void CDlgExpPlanList::ApplyPlan(CVARNOProject& root, const CTLXSensorMap& plan)
{
    ::ApplyPlan(root, plan);
    MarkProjectModified();
}

CDlgExpPlanList::CDlgExpPlanList(CVARNOProject* root, QWidget* parent)
    : QDialog(parent), m_root(root), m_list(new QTreeWidget(this))
{
    setModal(false);
    setWindowTitle(ResString(Caption));
    m_list->setObjectName(QStringLiteral("list%1").arg(IDC_LIST));
    m_list->setColumnCount(5);
    m_list->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("OMRA"), QStringLiteral("CH."),
                             QStringLiteral("Slot"), QStringLiteral("Comments")});
    const int widths[] = {80, 40, 40, 60, 300};
    for (int c = 0; c < 5; ++c)
        m_list->setColumnWidth(c, widths[c]);
    m_list->setRootIsDecorated(false);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    auto* row = new QHBoxLayout;
    // A button is wired by its command id alone, so a new command needs a button here, a case in
    // IsCommandEnabled and ExecuteCommand and, where the default does not suit, one in SetMode.
    const auto keep = [this](UINT id, QPushButton* button) {
        m_buttons.emplace_back(id, button);
        connect(button, &QPushButton::clicked, this, [this, id] { ExecuteCommand(id); });
    };
    const auto addButton = [this, row, &keep](UINT id, UINT text) { keep(id, AddCommandButton(this, row, id, ResString(text))); };
    addButton(ExpPlanListCmd::NewPlan, NewText);
    addButton(ExpPlanListCmd::EditPlan, EditText);
    addButton(ExpPlanListCmd::ApplyPlan, ApplyText);
    addButton(ExpPlanListCmd::CopyPlan, CopyText);
    addButton(ExpPlanListCmd::ViewPlan, ViewText);
    addButton(ExpPlanListCmd::FromSlotGroups, SlotGroupsText);
    addButton(ExpPlanListCmd::DeletePlans, DeleteText);
    keep(ExpPlanListCmd::MoveUp, AddIconButton(this, row, ExpPlanListCmd::MoveUp, UpIcon, ResString(UpText)));
    keep(ExpPlanListCmd::MoveDown, AddIconButton(this, row, ExpPlanListCmd::MoveDown, DownIcon, ResString(DownText)));
    row->addStretch(1);
    addButton(ExpPlanListCmd::Cancel, CloseText);
    layout->addLayout(row);
    resize(620, 320);

    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &CDlgExpPlanList::UpdateControls);
    // m_root is a plain pointer to the open project, so the window has to go when the project
    // does.
    if (auto* window = dynamic_cast<CDockTreeWnd*>(ProjectWindow()))
        connect(window, &CDockTreeWnd::projectClosing, this, [this] { CloseWindow(); });
    // Opening lists the plans only: the channel database stays as it is
    // until a plan is applied.
    RefillList();
    SetMode(m_mode);
}

CDlgExpPlanList::~CDlgExpPlanList()
{
    OpenList::Leave(this);
    CDlgExpPlanMap::DestroyInstance();
}

CTLXSensorMapList* CDlgExpPlanList::Plans() const { return m_root ? m_root->GetSensorMapList() : nullptr; }

QPushButton* CDlgExpPlanList::Button(UINT id) const { return FindCommandButton(m_buttons, id); }

void CDlgExpPlanList::SetMode(int mode)
{
    m_mode = mode;
    const bool manage = mode == Manage;
    // Cancel stays visible in both modes, and a command not named here shows only in Manage mode.
    for (const auto& [id, button] : m_buttons) {
        switch (id) {
        case ExpPlanListCmd::ApplyPlan:
        case ExpPlanListCmd::ViewPlan: button->setVisible(!manage); break;
        case ExpPlanListCmd::Cancel: break;
        default: button->setVisible(manage); break;
        }
    }
    UpdateControls();
}

// ---------------------------------------------------------------- rows

void CDlgExpPlanList::RefreshRow(int row, int planIndex, const CTLXSensorMap& plan)
{
    QTreeWidgetItem* item = m_list->topLevelItem(row);
    if (!item)
        return;
    SetPlanTextCell(item, 0, plan.GetName(), PlanTextIds::NameShortened);
    item->setText(1, Sprintf(QStringLiteral("%d"), {plan.GetUsedUnitCount()}));
    item->setText(2, Sprintf(QStringLiteral("%d"), {plan.GetUsedRowCount()}));
    item->setText(3, FormatResString(SystemText, {plan.GetSystemNo()}));
    SetPlanTextCell(item, 4, plan.GetComment(), PlanTextIds::CommentShortened);
    // SelectedPlans hands this index back, so it must be renewed whenever a plan changes its
    // place.
    item->setData(0, Qt::UserRole, planIndex);
}

void CDlgExpPlanList::RefillList()
{
    // Clearing drops the selection too, so after a refill the commands on a plan stay disabled
    // until a row is selected.
    m_list->clear();
    const CTLXSensorMapList* plans = Plans();
    for (int i = 0; plans && i < plans->GetCount(); ++i) {
        m_list->addTopLevelItem(new QTreeWidgetItem(m_list));
        RefreshRow(i, i, *plans->GetMap(i));
    }
    // A column narrower than its header or its widest cell widens to it.
    for (int c = 0; c < m_list->columnCount(); ++c) {
        // QTreeView declares sizeHintForColumn protected while QAbstractItemView has it public,
        // hence the cast. The Comments column of 300 pixels, for example, stays at 300 for a hint
        // of 120 and becomes 410 for a hint of 410.
        const int need = std::max(m_list->header()->sectionSizeHint(c),
                                  static_cast<const QAbstractItemView*>(m_list)->sizeHintForColumn(c));
        if (need > m_list->columnWidth(c))
            m_list->setColumnWidth(c, need);
    }
    UpdateControls();
}

std::vector<int> CDlgExpPlanList::SelectedPlans() const { return SelectedRowData(m_list); }

void CDlgExpPlanList::SelectPlans(const std::vector<int>& indices)
{
    SelectRowsAt(m_list, indices);
    UpdateControls();
}

CTLXSensorMap* CDlgExpPlanList::FirstSelected() const
{
    // With several rows selected the topmost one counts; deleting takes the whole selection
    // instead.
    const std::vector<int> selected = SelectedPlans();
    const CTLXSensorMapList* plans = Plans();
    return selected.empty() || !plans ? nullptr : plans->GetMap(selected.front());
}

// ---------------------------------------------------------------- commands

bool CDlgExpPlanList::IsCommandEnabled(UINT id) const
{
    switch (id) {
    case ExpPlanListCmd::NewPlan:
    case ExpPlanListCmd::FromSlotGroups:
    case ExpPlanListCmd::Cancel: return true;
    case ExpPlanListCmd::EditPlan:
    case ExpPlanListCmd::ApplyPlan:
    case ExpPlanListCmd::CopyPlan:
    case ExpPlanListCmd::ViewPlan:
    case ExpPlanListCmd::DeletePlans:
    case ExpPlanListCmd::MoveUp:
    case ExpPlanListCmd::MoveDown: return FirstSelected() != nullptr;
    default: return false;
    }
}

void CDlgExpPlanList::UpdateControls()
{
    for (const auto& [id, button] : m_buttons)
        button->setEnabled(IsCommandEnabled(id));
}

void CDlgExpPlanList::ExecuteCommand(UINT id)
{
    // The method is public, so a call can arrive for a command whose button is disabled.
    if (!IsCommandEnabled(id))
        return;
    switch (id) {
    case ExpPlanListCmd::NewPlan: OpenPlanMap(CDlgExpPlanMap::NewPlan, nullptr); break;
    case ExpPlanListCmd::CopyPlan: OpenPlanMap(CDlgExpPlanMap::NewPlan, FirstSelected()); break;
    case ExpPlanListCmd::EditPlan: OpenPlanMap(CDlgExpPlanMap::EditPlan, FirstSelected()); break;
    case ExpPlanListCmd::ViewPlan: OpenPlanMap(CDlgExpPlanMap::ViewPlan, FirstSelected()); break;
    case ExpPlanListCmd::ApplyPlan: ApplySelected(); return;
    case ExpPlanListCmd::DeletePlans: DeleteSelected(); break;
    case ExpPlanListCmd::MoveUp: MovePlan(-1); break;
    case ExpPlanListCmd::MoveDown: MovePlan(1); break;
    case ExpPlanListCmd::FromSlotGroups: RunSlotGroups(); break;
    case ExpPlanListCmd::Cancel: CloseWindow(); return;
    default: break;
    }
    // ApplyPlan and Cancel have returned already because they close the window. The test covers a
    // project that closes while one of the other commands has a dialog open.
    if (!m_closing)
        UpdateControls();
}

void CDlgExpPlanList::OpenPlanMap(int mode, CTLXSensorMap* plan)
{
    // The map gets the list's parent and not the list, so it is no child of this window and has to
    // be closed explicitly.
    CDlgExpPlanMap* map = CDlgExpPlanMap::ShowExpPlanMap(m_root, parentWidget());
    if (!map)
        return;
    // SetMode comes first: for a new plan it adds the target subsystem to the working plan, and
    // SetPlan then replaces that content when a plan is copied.
    map->SetMode(mode);
    map->SetPlan(plan);
    UpdateControls();
}

void CDlgExpPlanList::OpenCableMap(const std::vector<int>& groups)
{
    // ShowCableMap would otherwise return an open map with its old groups.
    CDlgExpPlanCableMap::DestroyInstance();
    CDlgExpPlanCableMap::ShowCableMap(m_root, groups, parentWidget());
}

void CDlgExpPlanList::RunSlotGroups()
{
    CDlgRegSlotGroup dlg(m_root, this);
    if (RunDialog(dlg) != QDialog::Accepted)
        return;
    OpenCableMap(dlg.GetResult());
}

void CDlgExpPlanList::ApplySelected()
{
    CTLXSensorMap* plan = FirstSelected();
    if (!plan || !m_root)
        return;
    // The plan must be applied before the command is sent, so that whatever the main window does
    // with it meets the new channels.
    ApplyPlan(*m_root, *plan);
    if (IExperimentShell* shell = ExperimentShell())
        shell->SendMainWindowCommand(ExpPlanListCmd::ExperimentProperties);
    CloseWindow();
}

void CDlgExpPlanList::DeleteSelected()
{
    CTLXSensorMapList* plans = Plans();
    const std::vector<int> selected = SelectedPlans();
    if (!plans || selected.empty() || AfxMessageBox(DeletePlans, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    // Removing a plan shifts the indices behind it: with plans 1 and 3 selected, plan 3 becomes
    // plan 2 once plan 1 is gone. Names stay valid, so they are collected first.
    QStringList names;
    for (int i : selected)
        if (const CTLXSensorMap* plan = plans->GetMap(i))
            names << plan->GetName();
    for (const QString& name : names) {
        // The map compares addresses, so it has to let go of the plan while FindMap can still find
        // it; an edit open there is then saved as a new plan.
        if (CDlgExpPlanMap* map = CDlgExpPlanMap::Instance())
            map->ForgetPlan(plans->FindMap(name));
        plans->RemoveMap(name);
    }
    RefillList();
    MarkProjectModified();
}

void CDlgExpPlanList::MovePlan(int step)
{
    CTLXSensorMapList* plans = Plans();
    QTreeWidgetItem* current = nullptr;
    for (int i = 0; i < m_list->topLevelItemCount() && !current; ++i)
        if (m_list->topLevelItem(i)->isSelected())
            current = m_list->topLevelItem(i);
    if (!plans || !current)
        return;
    const int row = m_list->indexOfTopLevelItem(current);
    const int other = row + step;
    // Row 2 with step -1 swaps with row 1; row 0 has no row above it and stays. Rows serve as plan
    // indices here, which holds because RefillList adds them in plan order.
    if (other < 0 || other >= m_list->topLevelItemCount() || !plans->SwapMaps(row, other))
        return;
    RefreshRow(row, row, *plans->GetMap(row));
    RefreshRow(other, other, *plans->GetMap(other));
    // The selection follows the plan, so repeated clicks move the same one on.
    SelectPlans({other});
    MarkProjectModified();
}

// ---------------------------------------------------------------- closing

void CDlgExpPlanList::CloseWindow()
{
    // Closing can be asked for twice, for instance by a close event and by the closing project.
    if (m_closing)
        return;
    m_closing = true;
    // Leaving the register now lets ShowExpPlanList open a new list before deleteLater has removed
    // this one.
    OpenList::Leave(this);
    CDlgExpPlanMap::DestroyInstance();
    hide();
    deleteLater();
}

// QDialog::reject would only hide the window; it has to be unregistered and deleted as well.
void CDlgExpPlanList::reject() { CloseWindow(); }

void CDlgExpPlanList::keyPressEvent(QKeyEvent* event)
{
    // Escape does not close the list.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void CDlgExpPlanList::closeEvent(QCloseEvent* event)
{
    event->accept();
    CloseWindow();
}
