/*
 * Lets the user tick subsystems and adds them to a measurement plan, after comparing the channels
 * and units they need with what the plan has free. An AddSubsystemSource supplies the names, the
 * sensor assignment and a test for names already planned, so one dialog serves both the open
 * project and an external one. SetPlan must be called before the dialog is run: it takes the free
 * numbers and fills the list, and each tick then recounts the need. On accept the ticked rows go
 * into the plan one by one. The last function installs the dialog behind two hooks, one for each
 * kind of project.
 */
#include "gui/planning/DlgExpPlanAddSubsystem.h"

#include "core/elements/ZuStringList.h"
#include "core/planning/ExtUFDaqProject.h"
#include "core/planning/SensorAssignment.h"
#include "core/planning/SensorChoice.h"
#include "core/planning/TLXSensorMap.h"
#include "core/planning/TLXSensorMapList.h"
#include "core/planning/UFNodeMap.h"
#include "core/project/VARNOProject.h"
#include "gui/planning/PlanDialogs.h"
#include "gui/planning/PlanningLinks.h"
#include "gui/ui/DataExchange.h"
#include "gui/ui/DialogRunner.h"
#include "platform/Format.h"
#include "platform/Resources.h"
#include "platform/ScopedHook.h"
#include "platform/UiSink.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <vector>

using namespace AddSubsystemIds;

namespace {

// A missing table counts as an empty one, so callers need no check.
QStringList NamesOf(const CZuSubsystemTable* table) { return table ? table->Names() : QStringList(); }

// The assignment index a row carries.
int RowIndex(const QTreeWidgetItem* row) { return row->data(0, Qt::UserRole).toInt(); }

} // namespace

// The source borrows the assignment and the plan list from the root, so it must not be used after
// the root is gone.
AddSubsystemSource AddSubsystemSource::OfRoot(const CVARNOProject& root)
{
    AddSubsystemSource source;
    source.subsystems = NamesOf(root.GetSubsystemTable());
    source.assignment = root.GetSensorAssignment();
    const CTLXSensorMapList* plans = root.GetSensorMapList();
    // Looks through the plans anew at each call, so the answer follows the plans as they are at
    // that moment. Without a plan list no name counts as planned.
    source.planned = [plans](const QString& name) {
        for (int i = 0; plans && i < plans->GetCount(); ++i)
            if (plans->GetMap(i)->HasSubsystem(name))
                return true;
        return false;
    };
    return source;
}

// Without a root the node table still gives names, but there is no assignment, and FillList then
// makes no rows. Like the other source, this one borrows from its project and must not outlive it.
AddSubsystemSource AddSubsystemSource::OfExtProject(CExtUFDaqProject& project)
{
    AddSubsystemSource source;
    const IProjectRoot* root = project.GetRoot();
    source.subsystems = NamesOf(root ? root->GetSubsystemTable() : nullptr);
    source.assignment = root ? root->GetSensorAssignment() : nullptr;
    // The external data measure the target and every point of the node
    // table as well.
    if (root && !root->GetTargetSubsystem().isEmpty())
        source.subsystems.append(root->GetTargetSubsystem());
    QStringList measured;
    project.GetNodeTable().GetNames(measured);
    source.subsystems.append(measured);
    // The three origins overlap, and a name listed twice would get two rows that could both be
    // ticked. The first place is kept: table Body, Door, target Ear and nodes Door, Ear give Body,
    // Door, Ear.
    source.subsystems.removeDuplicates();
    // The address of a reference is not null, so the loop below needs no check for it, unlike the
    // one in OfRoot.
    const CHALVExpPlanList* plans = &project.GetPlanList();
    source.planned = [plans](const QString& name) {
        for (int i = 0; i < plans->GetCount(); ++i)
            if (plans->GetPlan(i)->HasSubsystem(name))
                return true;
        return false;
    };
    return source;
}

CDlgExpPlanAddSubsystem::CDlgExpPlanAddSubsystem(AddSubsystemSource source, QWidget* parent)
    : QDialog(parent), m_source(std::move(source)), m_list(new QTreeWidget(this)), m_channels(new QLabel(this)),
      m_units(new QLabel(this)), m_unitsLabel(new QLabel(ResString(UnitsLabel), this)),
      m_showAll(new QCheckBox(ResString(ShowPlannedText), this)), m_tickAll(new QCheckBox(ResString(TickAllText), this))
{
    setWindowTitle(ResString(Caption));
    ddx::Name(m_list, "list", IDC_LIST);
    ddx::Name(m_channels, "text", IDC_CHANNELS);
    ddx::Name(m_units, "text", IDC_UNITS);
    ddx::Name(m_unitsLabel, "text", IDC_UNITS_LABEL);
    ddx::Name(m_showAll, "check", IDC_SHOW_ALL);
    ddx::Name(m_tickAll, "check", IDC_TICK_ALL);
    m_list->setRootIsDecorated(false);
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({QStringLiteral("Subsystem"), QStringLiteral("Sensors")});
    m_list->header()->resizeSection(0, 200);
    m_list->header()->resizeSection(1, 50);
    m_list->setAlternatingRowColors(true);
    // Ticking a row by hand arrives here. FillList and TickAll block the list's signals and call
    // UpdateCounts themselves.
    connect(m_list, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem*, int) { UpdateCounts(); });
    connect(m_showAll, &QCheckBox::toggled, this, [this](bool on) { FillList(on); });
    connect(m_tickAll, &QCheckBox::toggled, this, [this](bool on) { TickAll(on); });

    auto* counts = new QGridLayout;
    counts->addWidget(new QLabel(ResString(ChannelsLabel), this), 0, 0);
    counts->addWidget(m_channels, 0, 1);
    counts->addWidget(m_unitsLabel, 1, 0);
    counts->addWidget(m_units, 1, 1);
    counts->setColumnStretch(2, 1);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(m_showAll);
    boxes->addWidget(m_tickAll);
    boxes->addStretch(1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgExpPlanAddSubsystem::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgExpPlanAddSubsystem::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(boxes);
    layout->addLayout(counts);
    layout->addWidget(buttons);
    resize(320, 420);
    // Brings the counts, the units line and the list into a defined state while no plan is given.
    // It uses all the widgets, so it stays at the end.
    SetPlan(nullptr);
}

// The free numbers are taken once, here, and not again while the user ticks. A plan with 64 rows
// of which 40 are used has 24 free channels.
void CDlgExpPlanAddSubsystem::SetPlan(CExpPlan* plan)
{
    m_plan = plan;
    // Units are counted only for a CTLXSensorMap. For another plan, or none, the cast gives null,
    // the units line is hidden and the free units are 0.
    m_unitPlan = dynamic_cast<CTLXSensorMap*>(plan);
    m_nFreeChannels = plan ? plan->GetRowCount() - plan->GetUsedRowCount() : 0;
    m_nFreeUnits = m_unitPlan ? m_unitPlan->GetUnitCount() - m_unitPlan->GetUsedUnitCount() : 0;
    m_units->setVisible(m_unitPlan != nullptr);
    m_unitsLabel->setVisible(m_unitPlan != nullptr);
    // Clearing a checked box would emit toggled and fill the list, and clearing an unchecked one
    // would emit nothing. Blocking the signal and calling FillList below fills it exactly once in
    // both cases.
    const QSignalBlocker block(m_showAll);
    m_showAll->setChecked(false);
    FillList(false);
}

// Makes all rows anew and unticked, so ticks set before do not survive a change of the show-all
// box.
void CDlgExpPlanAddSubsystem::FillList(bool showAll)
{
    {
        const QSignalBlocker block(m_list);
        m_list->clear();
        const CSensorAssignment* assignment = m_source.assignment;
        for (const QString& name : m_source.subsystems) {
            if (!showAll && m_source.planned && m_source.planned(name))
                continue;
            const int index = assignment ? assignment->FindSubsystem(name) : -1;
            // A name the assignment does not know has no sensors to add and gets no row, even when
            // all are shown.
            if (index < 0)
                continue;
            auto* row = new QTreeWidgetItem({name, Sprintf(QStringLiteral("%d"), {assignment->GetLocalPointCount(index)})});
            row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
            // UpdateCounts and accept find the subsystem by this index and not by its name, so the
            // assignment must keep its order while the rows exist.
            row->setData(0, Qt::UserRole, index);
            row->setCheckState(0, Qt::Unchecked);
            // Each row goes in at the top, so the list runs backwards through the source: A, B, C
            // is shown as C, B, A.
            m_list->insertTopLevelItem(0, row);
        }
    }
    UpdateCounts();
}

void CDlgExpPlanAddSubsystem::TickAll(bool tick)
{
    {
        // Without the block every row that changes would set off a full recount: 20 rows, 20
        // passes over the list. The single call after the block is enough.
        const QSignalBlocker block(m_list);
        for (int i = 0; i < m_list->topLevelItemCount(); ++i)
            m_list->topLevelItem(i)->setCheckState(0, tick ? Qt::Checked : Qt::Unchecked);
    }
    UpdateCounts();
}

// Recounts from all ticked rows instead of adding or subtracting one, so it is right after any
// kind of change.
void CDlgExpPlanAddSubsystem::UpdateCounts()
{
    std::vector<int> counts;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = m_list->topLevelItem(i);
        if (row->checkState(0) == Qt::Checked && m_source.assignment)
            counts.push_back(m_source.assignment->GetLocalPointCount(RowIndex(row)));
    }
    // The counts are passed one per subsystem and not as a sum, together with whether the plan has
    // units.
    const SensorChoice::PlanNeeds needs = SensorChoice::NeededChannels(counts, m_unitPlan != nullptr);
    m_nNeededChannels = needs.channels;
    m_nNeededUnits = needs.units;
    // Both texts read needed/free: 12 needed with 24 free shows "12/24".
    m_channels->setText(Sprintf(QStringLiteral("%d/%d"), {m_nNeededChannels, m_nFreeChannels}));
    m_units->setText(Sprintf(QStringLiteral("%d/%d"), {m_nNeededUnits, m_nFreeUnits}));
}

// Both totals are checked before the plan is touched, channels first. A need equal to what is free
// passes: 24 of 24 is accepted, 25 of 24 is refused.
void CDlgExpPlanAddSubsystem::accept()
{
    if (m_nFreeChannels < m_nNeededChannels) {
        AfxMessageBox(NoFreeChannels, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (m_nFreeUnits < m_nNeededUnits) {
        AfxMessageBox(NoFreeUnits, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const CSensorAssignment* assignment = m_source.assignment;
    for (int i = 0; m_plan && assignment && i < m_list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = m_list->topLevelItem(i);
        const int index = RowIndex(row);
        // A ticked subsystem without local points is passed over silently, as it has nothing to
        // put into the plan.
        if (row->checkState(0) != Qt::Checked || assignment->GetLocalPointCount(index) <= 0)
            continue;
        // Enough free channels and units in total do not settle whether this one subsystem can be
        // placed, so the plan's own answer counts. The message names the subsystem refused, and
        // the dialog stays open.
        if (!m_plan->AddSubsystem(*assignment, index)) {
            AfxMessageBox(FormatResString(DoesNotFit, {row->text(0)}), MB_OK | MB_ICONEXCLAMATION);
            return;
        }
    }
    QDialog::accept();
}

// The root is asked for each time a dialog is wanted and not when the hooks are installed, so the
// dialog works on the project open at that moment. openRoot is copied into the hook, as it is
// called long after this function has returned.
void InstallPlanAddSubsystemDialogs(std::function<CVARNOProject*()> openRoot, CHookInstallations* installed)
{
    CHookInstallations hooks;
    hooks.Install(SetPlanAddSubsystemRunner, [openRoot](CExpPlan& plan, QWidget* parent) {
        CVARNOProject* root = openRoot ? openRoot() : nullptr;
        // With no project open, or no getter given, the caller gets the same answer as for a
        // cancelled dialog.
        if (!root)
            return false;
        CDlgExpPlanAddSubsystem dlg(AddSubsystemSource::OfRoot(*root), parent);
        dlg.SetPlan(&plan);
        return RunDialog(dlg) == QDialog::Accepted;
    });
    hooks.Install(SetPlanAddSubsystemHook, [](CHALVExpPlan& plan, CExtUFDaqProject* project, QWidget* parent) {
        if (!project)
            return false;
        // The dialog lives only for this modal run, which keeps it within the lifetime of the
        // project and plan it points to.
        CDlgExpPlanAddSubsystem dlg(AddSubsystemSource::OfExtProject(*project), parent);
        dlg.SetPlan(&plan);
        return RunDialog(dlg) == QDialog::Accepted;
    });
    // Hands the installations to the caller's object, since the local one ends with this function.
    hooks.MoveTo(installed);
}
