/*
 * Lets the user tick experiments in a tree of groups and keeps the opening window told of the
 * ticked ones and of the current row. BuildTree makes the rows from m_groups and m_checked; after
 * a change the ticks are read back into m_checked and its address is sent to the parent. m_filling
 * is set while the code itself changes rows, so that the tree's signals start no messages. The
 * lists must be set before Create, which fills the tree, or come later with a ReplaceLists
 * message. One class serves both as a modal dialog, held by CModal, and as modeless dialogs found
 * by key.
 */
#include "gui/experiment/DlgSelectViewData.h"

#include "core/experiment/ExpDataManagement.h"
#include "core/measurement/DaqExpGroups.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqProject.h"
#include "core/measurement/ExpInfo.h"
#include "core/project/VARNOProject.h"
#include "core/projectbase/OpenProjectDocument.h"
#include "gui/experiment/DlgDaqDataManagement.h"
#include "gui/experiment/DlgExpProperty.h"
#include "gui/project/TreeImages.h"
#include "gui/ui/CustomTreeCtrl.h"
#include "gui/ui/DialogRunner.h"
#include "gui/ui/SXButton.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"
#include "gui/ui/KeyedWindows.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <map>
#include <utility>

namespace {
constexpr UINT kViewDataCaption = 22790;
constexpr UINT kCalendarCaption = 22791;

// The modeless dialogs by opening window; the modal one under null.
using ViewDataRegistry = CKeyedWindows<CDlgSelectViewData>;

// The image of an index of the tree: the project tree's image of the kind;
// the unchecked forms of groups (98 to 101) and experiments (102) greyed.
QIcon ViewDataIcon(int index)
{
    int kind = index;
    // The unchecked group forms map to kinds 26 lower: 98 gives 72 and 101 gives 75. An index
    // outside 98 to 102 is used as the kind unchanged and keeps its normal icon.
    if (index >= 98 && index <= 101)
        kind = index - 26;
    else if (index == 102)
        kind = ElementKind::Experiment;
    const QIcon icon = TreeImages::KindIcon(kind);
    if (kind == index)
        return icon;
    return QIcon(icon.pixmap(16, 16, QIcon::Disabled));
}

// Starts at the first top-level row; in an empty tree that is null and f is not called. f must not
// delete the row it is given, because the step to the next row starts from it.
template <class F>
void ForEachItem(const CCustomTreeCtrl* tree, F f)
{
    for (QTreeWidgetItem* i = tree->topLevelItem(0); i; i = tree->GetNextTreeItem(i))
        f(i);
}
} // namespace

// ---------------------------------------------------------------- calendar

CDlgCalender::CDlgCalender(QWidget* parent) : QDialog(parent), m_calendar(new QCalendarWidget(this))
{
    setWindowTitle(ResString(kCalendarCaption));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Runs only when the selection changes, so OK without picking a day leaves the date the caller
    // put into m_date.
    connect(m_calendar, &QCalendarWidget::selectionChanged, this, [this] { m_date = m_calendar->selectedDate(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_calendar);
    layout->addWidget(buttons);
}

void CDlgCalender::Create()
{
    // Showing the preset date must not come back through selectionChanged and write m_date.
    const QSignalBlocker block(m_calendar);
    m_calendar->setSelectedDate(m_date);
}

// ---------------------------------------------------------------- registry

CDlgSelectViewData::CModal::CModal(QWidget* parent) : m_dialog(new CDlgSelectViewData(1, parent))
{
    ViewDataRegistry::Enter(nullptr, m_dialog);
}

CDlgSelectViewData::CModal::~CModal()
{
    // The dialog's destructor leaves the registry, which frees the null key for the next modal
    // dialog.
    delete m_dialog;
}

int CDlgSelectViewData::CModal::DoModal()
{
    // Fills the tree just before running, so the caller has to set the groups and checked
    // experiments between constructing this object and calling DoModal.
    m_dialog->Create();
    return RunDialog(*m_dialog);
}

// The 0 makes the dialog modeless. It comes back with an empty tree: the caller still has to set
// the lists and call Create.
CDlgSelectViewData* CDlgSelectViewData::CreateInstance(QObject* key, QWidget* parent)
{
    return ViewDataRegistry::Create(key, [parent] { return new CDlgSelectViewData(0, parent); });
}

CDlgSelectViewData* CDlgSelectViewData::FindInstance(QObject* key)
{
    return ViewDataRegistry::Find(key);
}

BOOL CDlgSelectViewData::DestroyInstance(QObject* key)
{
    return ViewDataRegistry::Destroy(key) ? TRUE : FALSE;
}

// ---------------------------------------------------------------- window

CDlgSelectViewData::CDlgSelectViewData(int modal, QWidget* parent)
    : QDialog(parent), m_bModal(modal), m_tree(new CCustomTreeCtrl(this))
{
    setWindowTitle(ResString(kViewDataCaption));
    setModal(modal != 0);
    if (!modal)
        setWindowFlag(Qt::Tool);
    auto* row = new QHBoxLayout;
    for (int b = 0; b < ButtonCount; ++b) {
        m_buttons[b] = new CSXButton(this);
        // Keeps Enter from pressing one of these buttons as the dialog's default.
        m_buttons[b]->setAutoDefault(false);
        row->addWidget(m_buttons[b]);
    }
    row->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->addLayout(row);
    layout->addWidget(m_tree, 1);

    connect(m_buttons[CheckAll], &QPushButton::clicked, this, [this] { OnCheckAll(true); });
    connect(m_buttons[UncheckAll], &QPushButton::clicked, this, [this] { OnCheckAll(false); });
    connect(m_buttons[CheckUsed], &QPushButton::clicked, this, &CDlgSelectViewData::OnCheckUsed);
    connect(m_buttons[CheckByDate], &QPushButton::clicked, this, &CDlgSelectViewData::OnCheckByDate);
    connect(m_buttons[Properties], &QPushButton::clicked, this, &CDlgSelectViewData::OnProperties);
    connect(m_buttons[ApplyUseFlags], &QPushButton::clicked, this, &CDlgSelectViewData::OnApplyUseFlags);
    connect(m_tree, &QTreeWidget::itemChanged, this, &CDlgSelectViewData::OnItemChanged);
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { OnCurrentItemChanged(current); });
    resize(260, 360);
}

CDlgSelectViewData::~CDlgSelectViewData()
{
    // Covers deletion from outside, such as by the parent widget; after DestroyWindow the dialog
    // has already left and this call comes a second time.
    ViewDataRegistry::Leave(this);
}

// Copies the entries but does not touch the tree; BuildTree has to follow. The argument must not
// be m_groups itself, which is emptied before the copy.
void CDlgSelectViewData::SetGroups(const CMElementList& groups)
{
    m_groups.Clear();
    m_groups.Append(groups);
}

void CDlgSelectViewData::SetCheckedExperiments(const CMElementList& checked)
{
    m_checked.Clear();
    m_checked.Append(checked);
}

void CDlgSelectViewData::Create()
{
    for (int b = 0; b < ButtonCount; ++b) {
        m_buttons[b]->SetIcon(ViewDataIds::ButtonIcons[b], 16, 16);
        m_buttons[b]->setToolTip(ResString(ViewDataIds::ButtonTips[b]));
    }
    BuildTree();
}

CMElement* CDlgSelectViewData::ElementOf(const QTreeWidgetItem* item)
{
    return item ? reinterpret_cast<CMElement*>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

// Gives null for an element without a row, which includes an experiment that BuildTree skipped
// because it has no children.
QTreeWidgetItem* CDlgSelectViewData::FindItem(const CMElement* element) const
{
    for (QTreeWidgetItem* i = m_tree->topLevelItem(0); i; i = m_tree->GetNextTreeItem(i))
        if (ElementOf(i) == element)
            return i;
    return nullptr;
}

// Compares addresses and never follows item, so it can be asked about a row that has since been
// deleted.
bool CDlgSelectViewData::Contains(const QTreeWidgetItem* item) const
{
    bool found = false;
    ForEachItem(m_tree, [&](QTreeWidgetItem* i) { found = found || i == item; });
    return found;
}

void CDlgSelectViewData::SetCheck(QTreeWidgetItem* item, bool check)
{
    item->setCheckState(0, check ? Qt::Checked : Qt::Unchecked);
}

// Makes the rows anew, which deletes the old ones and invalidates any row pointer held elsewhere.
// The ticks come from m_checked, not from the rows that were there before.
void CDlgSelectViewData::BuildTree()
{
    // Clearing and filling emit change signals; without the flag they would be reported to the
    // parent as the user's doing.
    m_filling = true;
    m_tree->clear();
    auto makeItem = [](CMElement* e) {
        auto* item = new QTreeWidgetItem(QStringList(e->GetName()));
        item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(e)));
        item->setIcon(0, ViewDataIcon(ViewDataImageIndex(e)));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        return item;
    };
    for (CMElement* g : m_groups) {
        if (!g)
            continue;
        QTreeWidgetItem* groupItem = makeItem(g);
        m_tree->addTopLevelItem(groupItem);
        for (int i = 0; i < g->GetChildCount(); ++i) {
            CMElement* x = g->GetChild(i);
            // An experiment without children gets no row, while a group is shown even when none of
            // its experiments are. If such an experiment is in m_checked, it stays there until the
            // list is next rebuilt from the rows.
            if (x->GetChildCount() == 0)
                continue;
            QTreeWidgetItem* item = makeItem(x);
            groupItem->addChild(item);
            SetCheck(item, m_checked.Index(x) >= 0);
        }
    }
    m_filling = false;
    UpdateGroupChecks();
}

// Derives each group's tick from its experiments: two ticked out of three leave the group
// unticked, three out of three tick it.
void CDlgSelectViewData::UpdateGroupChecks()
{
    // The earlier value is put back at the end instead of false, so a caller that has already set
    // the flag keeps its guard.
    const bool filling = std::exchange(m_filling, true);
    for (int g = 0; g < m_tree->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = m_tree->topLevelItem(g);
        // Without this start value a group with no rows below it would count as fully ticked.
        bool all = group->childCount() > 0;
        for (int i = 0; i < group->childCount(); ++i)
            all = all && group->child(i)->checkState(0) == Qt::Checked;
        SetCheck(group, all);
    }
    m_filling = filling;
}

// Takes only rows that have a parent, so groups never enter the list even when ticked.
void CDlgSelectViewData::RebuildCheckedList()
{
    m_checked.Clear();
    ForEachItem(m_tree, [this](QTreeWidgetItem* i) {
        if (i->parent() && i->checkState(0) == Qt::Checked)
            m_checked.Add(ElementOf(i));
    });
}

void CDlgSelectViewData::SendCheckedList()
{
    RebuildCheckedList();
    // The parent gets the address of the member, not a copy; the contents change with the next
    // rebuild, so a receiver that wants to keep them has to copy them.
    SendMessage(parentWidget(), ViewDataMsg::CheckedList, reinterpret_cast<WPARAM>(&m_checked));
}

// Carries a tick one level in the direction it needs: from a group down to its experiments, or
// from an experiment up to its group. Unticking one of three ticked experiments unticks the group
// and leaves the other two alone.
void CDlgSelectViewData::PropagateCheck(QTreeWidgetItem* item)
{
    const bool filling = std::exchange(m_filling, true);
    if (!item->parent()) {
        for (int i = 0; i < item->childCount(); ++i)
            SetCheck(item->child(i), item->checkState(0) == Qt::Checked);
    } else {
        QTreeWidgetItem* group = item->parent();
        bool all = true;
        for (int i = 0; i < group->childCount(); ++i)
            all = all && group->child(i)->checkState(0) == Qt::Checked;
        SetCheck(group, all);
    }
    m_filling = filling;
}

// The message carries the bare row address, and the row can be gone by the time it is handled; the
// CheckChanged branch of event allows for that.
void CDlgSelectViewData::OnItemChanged(QTreeWidgetItem* item, int column)
{
    // A check changed by the user: handled once the change is complete.
    if (!m_filling && column == 0)
        PostMessage(this, ViewDataMsg::CheckChanged, reinterpret_cast<WPARAM>(item));
}

void CDlgSelectViewData::OnCurrentItemChanged(QTreeWidgetItem* current)
{
    if (m_filling || !current)
        return;
    SendMessage(parentWidget(), ViewDataMsg::Selected, reinterpret_cast<WPARAM>(ElementOf(current)));
    // The parent may have moved the focus while handling the message; taking it back lets the user
    // go on through the tree by keyboard.
    activateWindow();
    m_tree->setFocus();
}

bool CDlgSelectViewData::event(QEvent* e)
{
    if (e->type() != CMessageEvent::EventType())
        return QDialog::event(e);
    auto* m = static_cast<CMessageEvent*>(e);
    switch (m->Message()) {
    case ViewDataMsg::SelectElement: {
        QTreeWidgetItem* item = FindItem(reinterpret_cast<CMElement*>(m->WParam()));
        if (item) {
            if (item->parent())
                item->parent()->setExpanded(true);
            // The selection came from outside, so it must not be reported back as Selected, nor
            // take the focus.
            const bool filling = std::exchange(m_filling, true);
            m_tree->setCurrentItem(item);
            m_filling = filling;
        }
        m->SetResult(item ? 1 : 0);
        return true;
    }
    case ViewDataMsg::ReplaceLists: {
        auto* groups = reinterpret_cast<const CMElementList*>(m->WParam());
        auto* checked = reinterpret_cast<const CMElementList*>(m->LParam());
        // Both lists are needed; if either is null, the lists and the tree stay as they are.
        if (groups && checked) {
            SetGroups(*groups);
            SetCheckedExperiments(*checked);
            BuildTree();
        }
        return true;
    }
    case ViewDataMsg::CheckChanged: {
        auto* item = reinterpret_cast<QTreeWidgetItem*>(m->WParam());
        // BuildTree may have replaced the rows since the message was posted, so the address is
        // looked up among the present rows before it is used.
        if (Contains(item)) {
            PropagateCheck(item);
            SendCheckedList();
        }
        return true;
    }
    case ViewDataMsg::KeyDown:
        // The tick is not toggled here: the current row's state is taken as it stands, carried to
        // its group or experiments, and sent.
        if (m->WParam() == 32 && m_tree->currentItem()) {
            PropagateCheck(m_tree->currentItem());
            SendCheckedList();
        }
        return true;
    default: return QDialog::event(e);
    }
}

// ---------------------------------------------------------------- buttons

void CDlgSelectViewData::OnCheckAll(bool check)
{
    // With the flag set the rows change silently, and the parent gets one message with the final
    // list instead of one for each row.
    const bool filling = std::exchange(m_filling, true);
    ForEachItem(m_tree, [this, check](QTreeWidgetItem* i) { SetCheck(i, check); });
    m_filling = filling;
    SendCheckedList();
}

// Only adds ticks, so experiments ticked before stay ticked: with A ticked and B and C wanted, the
// result is A, B and C.
void CDlgSelectViewData::CheckExperimentsWhere(const std::function<bool(const CDAQExperiment&)>& wanted)
{
    const bool filling = std::exchange(m_filling, true);
    // Closing everything first leaves open just the groups in which a wanted experiment was found.
    m_tree->ExpandAll(CCustomTreeCtrl::Collapse);
    ForEachItem(m_tree, [this, &wanted](QTreeWidgetItem* i) {
        auto* x = dynamic_cast<CDAQExperiment*>(ElementOf(i));
        if (i->parent() && x && wanted(*x)) {
            SetCheck(i, true);
            i->parent()->setExpanded(true);
        }
    });
    m_filling = filling;
    // The experiments were ticked directly, without PropagateCheck, so the groups have to be
    // brought into line before the list goes out.
    UpdateGroupChecks();
    SendCheckedList();
}

void CDlgSelectViewData::OnCheckUsed()
{
    // Only a stored value of exactly 1 counts as used.
    CheckExperimentsWhere([](const CDAQExperiment& x) { return x.GetCheck() == 1; });
}

void CDlgSelectViewData::OnCheckByDate()
{
    CDlgCalender calendar(this);
    // Starts at today, so OK without picking a day ticks today's experiments; Cancel leaves the
    // ticks alone.
    calendar.m_date = QDate::currentDate();
    calendar.Create();
    if (RunDialog(calendar) != QDialog::Accepted)
        return;
    const QDate day = calendar.m_date;
    CheckExperimentsWhere([day](const CDAQExperiment& x) {
        // An experiment without its info record has no date to compare and is passed over.
        return x.GetExpInfo() && IsOnLocalDay(x.GetExpInfo()->GetDate(), day);
    });
}

void CDlgSelectViewData::OnProperties()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    // On a group row, or with no current row, the cast is not tried and the button does nothing.
    auto* x = item && item->parent() ? dynamic_cast<CDAQExperiment*>(ElementOf(item)) : nullptr;
    if (!x)
        return;
    // The DAQ project is two owners above the experiment. Where a step is missing the result is
    // null, and the property dialog is given null projects.
    auto* daq = x->GetOwner() ? dynamic_cast<CDaqProject*>(x->GetOwner()->GetOwner()) : nullptr;
    CDlgExpProperty::CModal modal(this);
    CDlgExpProperty& dialog = modal.Dialog();
    dialog.m_nMode = CDlgExpProperty::kModeViewOnly;
    dialog.SetRootProject(daq ? dynamic_cast<CVARNOProject*>(daq->GetRoot()) : nullptr);
    dialog.SetDaqProject(daq);
    CMElementList list;
    list.Add(x);
    dialog.SetExperiments(list);
    modal.DoModal();
}

void CDlgSelectViewData::OnApplyUseFlags()
{
    if (AfxMessageBox(ViewDataIds::ApplyQuestion, MB_YESNO | MB_ICONQUESTION) == IDYES) {
        std::vector<std::pair<CDAQExperiment*, bool>> items;
        // Collects unticked experiments too, with false, so that both states are handed on.
        // Experiments without a row are not among them.
        ForEachItem(m_tree, [&items](QTreeWidgetItem* i) {
            if (auto* x = dynamic_cast<CDAQExperiment*>(ElementOf(i)); x && i->parent())
                items.emplace_back(x, i->checkState(0) == Qt::Checked);
        });
        ApplyUseFlagsByTimeStamp(items);
        // The use flags are stored with the project.
        if (IProjectDocument* doc = OpenProjectDocument())
            doc->SetModifiedFlag(TRUE);
        // Computes the icons afresh now that the flags have been applied; the ticks are restored
        // from m_checked.
        BuildTree();
    }
    // Runs after either answer, provided the data management dialog is open.
    if (CDlgDaqDataManagement* management = CDlgDaqDataManagement::GetInstance())
        management->ResetChecks();
}

void CDlgSelectViewData::OnOK()
{
    // Reads the rows once more, because a tick whose posted message is still waiting would
    // otherwise be missing from m_checked.
    RebuildCheckedList();
    if (m_bModal)
        accept();
    else
        DestroyWindow();
}

void CDlgSelectViewData::OnCancel()
{
    // The base class is named on purpose: the override of reject calls OnCancel, so a plain
    // reject() here would recurse without end.
    if (m_bModal)
        QDialog::reject();
    else
        DestroyWindow();
}

// Qt calls this for Escape and for closing the window, so both end the same way as Cancel.
void CDlgSelectViewData::reject()
{
    OnCancel();
}

void CDlgSelectViewData::DestroyWindow()
{
    hide();
    // Leaving at once frees the key, so a new dialog can be made for the same window before this
    // one is deleted.
    ViewDataRegistry::Leave(this);
    // The call may come from one of the dialog's own handlers, so deletion waits until control is
    // back in the event loop.
    deleteLater();
}
