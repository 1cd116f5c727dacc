/*
 * Three modeless dialogs serve the calculations: one ticks subsystems, one edits the source and
 * target subsystems of a root project, and one takes a result from the selection in the project
 * window. Each is registered with CSingleWindow, opened by a static Open and ended by Close, which
 * takes it out of the register, hides it and defers its deletion. The first and the last report to
 * the parent by message before they close, while the definition dialog writes the root project
 * itself. The shared base class watches a project window, so that a dialog can react when an
 * element it holds is about to go.
 */
#include "gui/analysis/CalcDialogs.h"

#include "core/analysis/AnalysisProject.h"
#include "core/elements/ElementKinds.h"
#include "core/elements/MElement.h"
#include "core/elements/MTreeCtrl.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "core/results/RPMOptions.h"
#include "gui/project/DockTreeWnd.h"
#include "gui/ui/DlgSelectSubsystem.h"
#include "gui/ui/KeyedWindows.h"
#include "gui/ui/ModelViews.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr UINT kChooserCaption = 21424;
constexpr UINT kSelectAll = 21420;
constexpr UINT kTargetLabel = 21421;
constexpr UINT kSourcesLabel = 21422;
constexpr UINT kAdd = 21343;
constexpr UINT kDelete = 21344;
constexpr UINT kDefinitionCaption = 21423;
constexpr UINT kResultCaption = 21425;
constexpr UINT kProjectLabel = 21426;
constexpr UINT kResultLabel = 21427;

using OpenChooser = CSingleWindow<CDlgSelectCalcSubsystem>;
using OpenDefinition = CSingleWindow<CDlgSrcTrgDefinition>;
using OpenResult = CSingleWindow<CDlgSelectResult>;

// Forgets the dialog and lets it go once the events that reached it are done.
template <class Dialog>
void Release()
{
    // Leave runs before the deferred delete, so the register no longer names a dialog that is only
    // waiting for the event loop. The destructors call Leave too, which covers a dialog destroyed
    // without Close, for example along with its parent.
    Dialog* dialog = CSingleWindow<Dialog>::Get();
    CSingleWindow<Dialog>::Leave(dialog);
    if (dialog) {
        dialog->hide();
        dialog->deleteLater();
    }
}

QStringList Names(const CZuSubsystemTable* table)
{
    // A null table counts as an empty one, so callers can loop over the model's names without a
    // check.
    return table ? table->Names() : QStringList();
}
} // namespace

// ---------------------------------------------------------------- shared

void CCalcDialog::WatchProjectWindow(CDockTreeWnd* window)
{
    // The old connections are cut first, so changing the window, or passing the same one again,
    // never leaves two sets of signals. Null just ends the watching.
    if (m_projectWindow)
        disconnect(m_projectWindow, nullptr, this, nullptr);
    m_projectWindow = window;
    if (!window)
        return;
    connect(window, &CDockTreeWnd::elementLeaving, this, &CCalcDialog::OnElementLeaving);
    connect(window, &CDockTreeWnd::projectClosing, this, [this] { Drop(); });
}

bool CCalcDialog::IsInside(const CMElement* held, const CMElement* leaving)
{
    // The walk goes from the held element up through its owners, and the element itself counts.
    // For a result owned by a project, either of the two leaving gives true; a null held element
    // gives false.
    for (const CMElement* e = held; e; e = e->GetOwner())
        if (e == leaving)
            return true;
    return false;
}

void CCalcDialog::OnElementLeaving(CMElement* element)
{
    for (const CMElement* held : HeldElements())
        if (IsInside(held, element)) {
            // One affected element is enough to end the dialog, so the rest are not tested after
            // Drop.
            Drop();
            return;
        }
}

// ---------------------------------------------------------------- subsystem chooser

CDlgSelectCalcSubsystem* CDlgSelectCalcSubsystem::Open(QWidget* parent)
{
    // Open only creates the dialog. The rows are then added with AddSubsystem, and Show fills the
    // list and brings it up.
    return OpenChooser::Create([parent] { return new CDlgSelectCalcSubsystem(parent); });
}

CDlgSelectCalcSubsystem* CDlgSelectCalcSubsystem::Get()
{
    return OpenChooser::Get();
}

void CDlgSelectCalcSubsystem::Close()
{
    Release<CDlgSelectCalcSubsystem>();
}

CDlgSelectCalcSubsystem::CDlgSelectCalcSubsystem(QWidget* parent)
    : CCalcDialog(parent), m_list(new QListWidget(this)), m_all(new QCheckBox(ResString(kSelectAll), this))
{
    setWindowTitle(ResString(kChooserCaption));
    setModal(false);
    m_list->setObjectName(QStringLiteral("list%1").arg(IDC_LIST));
    m_all->setObjectName(QStringLiteral("check%1").arg(IDC_ALL));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgSelectCalcSubsystem::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgSelectCalcSubsystem::reject);
    connect(m_all, &QCheckBox::clicked, this, &CDlgSelectCalcSubsystem::OnSelectAll);
    // itemChanged also comes for ticks set by code. m_filling holds those back, so a fill or a
    // select-all updates the model views once at its end instead of once per row.
    connect(m_list, &QListWidget::itemChanged, this, [this] {
        if (!m_filling)
            Highlight();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(m_all);
    layout->addWidget(buttons);
}

CDlgSelectCalcSubsystem::~CDlgSelectCalcSubsystem()
{
    OpenChooser::Leave(this);
}

void CDlgSelectCalcSubsystem::AddSubsystem(const QString& name, BOOL checked)
{
    // The row waits here until Show builds the list. Any nonzero flag is stored as 1, the value
    // accept() compares with.
    m_rows.push_back({name, checked ? 1 : 0});
}

void CDlgSelectCalcSubsystem::Show()
{
    // The select-all box starts ticked whatever the rows' own ticks are. setChecked does not emit
    // clicked, so OnSelectAll is not run and the rows keep their ticks.
    m_bSelectAll = TRUE;
    m_all->setChecked(true);
    m_all->show();
    m_filling = true;
    m_list->clear();
    for (const tagSELSUBSYSTEM& row : m_rows) {
        auto* item = new QListWidgetItem(row.name, m_list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(row.checked ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
    Highlight();
    show();
}

void CDlgSelectCalcSubsystem::OnSelectAll()
{
    m_bSelectAll = m_all->isChecked() ? TRUE : FALSE;
    m_filling = true;
    for (int i = 0; i < m_list->count(); ++i)
        m_list->item(i)->setCheckState(m_bSelectAll ? Qt::Checked : Qt::Unchecked);
    m_filling = false;
    Highlight();
}

void CDlgSelectCalcSubsystem::Highlight() const
{
    // With nothing ticked an empty list is still passed on, so the views hear of the last tick
    // being removed as well.
    QStringList checked;
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->checkState() == Qt::Checked)
            checked << m_list->item(i)->text();
    HighlightInModelViews(checked);
}

std::vector<const CMElement*> CDlgSelectCalcSubsystem::HeldElements() const
{
    return {m_pProject};
}

void CDlgSelectCalcSubsystem::accept()
{
    // List row i belongs to m_rows entry i, because Show adds them in that order. The loop ends at
    // the shorter of the two; an entry added after Show has no list row and keeps the tick it came
    // with.
    for (int i = 0; i < m_list->count() && i < static_cast<int>(m_rows.size()); ++i)
        m_rows[static_cast<std::size_t>(i)].checked = m_list->item(i)->checkState() == Qt::Checked ? 1 : 0;
    hide();
    CZuSubsystemTable table;
    for (const tagSELSUBSYSTEM& row : m_rows)
        if (row.checked == 1)
            table.Add(row.name);
    // The parent receives the address of a local table, valid only until this method returns, so
    // the receiver has to copy the names it wants to keep. With A ticked and B not, the table
    // holds just A. Without a parent the choice is dropped.
    if (QWidget* parent = parentWidget())
        SendMessage(parent, m_nMessage, reinterpret_cast<WPARAM>(&table), reinterpret_cast<LPARAM>(m_pProject));
    Close();
}

void CDlgSelectCalcSubsystem::reject()
{
    // Cancel closes without a message, so the parent is not told.
    Close();
}

// ---------------------------------------------------------------- source / target definition

CDlgSrcTrgDefinition* CDlgSrcTrgDefinition::Open(CVARNOProject* root, QWidget* parent)
{
    // The constructor reads the root without a check, so null has to be turned away here.
    if (!root)
        return nullptr;
    CDlgSrcTrgDefinition* dialog =
        OpenDefinition::Create([root, parent] { return new CDlgSrcTrgDefinition(root, parent); });
    if (dialog)
        dialog->show();
    return dialog;
}

CDlgSrcTrgDefinition* CDlgSrcTrgDefinition::Get()
{
    return OpenDefinition::Get();
}

void CDlgSrcTrgDefinition::Close()
{
    Release<CDlgSrcTrgDefinition>();
}

CDlgSrcTrgDefinition::CDlgSrcTrgDefinition(CVARNOProject* root, QWidget* parent)
    : CCalcDialog(parent), m_pRoot(root), m_sources(new QListWidget(this)), m_target(new QComboBox(this)),
      m_add(new QPushButton(ResString(kAdd), this)), m_delete(new QPushButton(ResString(kDelete), this))
{
    setWindowTitle(ResString(kDefinitionCaption));
    setModal(false);
    m_sources->setObjectName(QStringLiteral("list%1").arg(IDC_SOURCES));
    m_target->setObjectName(QStringLiteral("combo%1").arg(IDC_TARGET));
    m_add->setObjectName(QStringLiteral("button%1").arg(IDC_ADD));
    m_delete->setObjectName(QStringLiteral("button%1").arg(IDC_DELETE));
    m_sources->setSelectionMode(QAbstractItemView::MultiSelection);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgSrcTrgDefinition::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgSrcTrgDefinition::reject);
    connect(m_add, &QPushButton::clicked, this, &CDlgSrcTrgDefinition::OnAddSources);
    connect(m_delete, &QPushButton::clicked, this, &CDlgSrcTrgDefinition::OnDeleteSources);
    // activated comes only from the user's choice, not from the clear and refill in RefillTargets.
    // OnPicked and OnDeleteSources therefore call RefreshPicker themselves.
    connect(m_target, &QComboBox::activated, this, &CDlgSrcTrgDefinition::OnTargetChosen);
    connect(m_sources, &QListWidget::itemSelectionChanged, this, [this] {
        QStringList selected;
        for (int i = 0; i < m_sources->count(); ++i)
            if (m_sources->item(i)->isSelected())
                selected << m_sources->item(i)->text();
        HighlightInModelViews(selected);
    });

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(ResString(kTargetLabel), this), 0, 0);
    grid->addWidget(m_target, 0, 1, 1, 2);
    grid->addWidget(new QLabel(ResString(kSourcesLabel), this), 1, 0);
    grid->addWidget(m_sources, 1, 1, 3, 1);
    grid->addWidget(m_add, 1, 2);
    grid->addWidget(m_delete, 2, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    // The copies of the root's choice.
    m_strTarget = root->GetTargetSubsystem();
    m_sourceTable = *root->GetSubsystemTable();
    // All model names go in first so that the stored target can be selected; RefillTargets then
    // reads it back from the box and removes the names listed as sources. A stored target that the
    // model does not have gives index -1, which means no choice.
    m_target->addItems(Names(root->GetModelSubsystemTable()));
    m_target->setCurrentIndex(m_target->findText(m_strTarget));
    m_sources->addItems(m_sourceTable.Names());
    RefillTargets();
}

CDlgSrcTrgDefinition::~CDlgSrcTrgDefinition()
{
    // The picker is deleted here rather than later with the widget's children, so it is gone while
    // this class's members and its event() override still exist. With no picker open the pointer
    // is null and the delete does nothing.
    delete m_picker;
    OpenDefinition::Leave(this);
}

QStringList CDlgSrcTrgDefinition::ListedSources() const
{
    QStringList names;
    for (int i = 0; i < m_sources->count(); ++i)
        names << m_sources->item(i)->text();
    return names;
}

void CDlgSrcTrgDefinition::RefillTargets()
{
    // The shown name has to be read before clear() loses it. With the model names A, B and C,
    // source B and target A, the box is refilled with A and C, and A is selected again. If the
    // shown name has itself become a source, no target stays selected.
    const QString shown = m_target->currentText();
    const QStringList listed = ListedSources();
    m_target->clear();
    for (const QString& name : Names(m_pRoot->GetModelSubsystemTable()))
        if (!listed.contains(name))
            m_target->addItem(name);
    m_target->setCurrentIndex(m_target->findText(shown));
}

CZuSubsystemTable CDlgSrcTrgDefinition::Candidates() const
{
    // What is left to pick is the model's names less the listed sources and the target. With A to
    // D in the model, source B and target A, that is C and D.
    const QStringList listed = ListedSources();
    const QString target = m_target->currentText();
    CZuSubsystemTable candidates;
    for (const QString& name : Names(m_pRoot->GetModelSubsystemTable()))
        if (!listed.contains(name) && name != target)
            candidates.Add(name);
    return candidates;
}

void CDlgSrcTrgDefinition::RefreshPicker()
{
    // An open picker works on its own table, so it needs a new one after each change of the
    // sources or the target; otherwise it would go on offering names that are already taken.
    if (m_picker)
        m_picker->SetSubsystemTable(Candidates(), FALSE);
}

void CDlgSrcTrgDefinition::OnAddSources()
{
    // One picker at a time: m_picker stays set until OnPicked receives 2 and clears it.
    if (m_picker)
        return;
    m_picker = new CDlgSelectSubsystem(nullptr, this);
    m_picker->SetModeless(TRUE);
    m_picker->EnableWaveTypeChoice(FALSE);
    m_picker->SetSubsystemTable(Candidates(), FALSE);
    m_picker->SetCaption(ResString(CalcDialogIds::PickerCaption));
    m_picker->show();
}

bool CDlgSrcTrgDefinition::event(QEvent* e)
{
    if (e->type() == CMessageEvent::EventType()) {
        auto* m = static_cast<CMessageEvent*>(e);
        // The picker reports to its parent by message. Result 1 marks it as handled; other
        // messages go on to the base class.
        if (m->Message() == Msg::SubsystemPickerA) {
            OnPicked(m->WParam());
            m->SetResult(1);
            return true;
        }
    }
    return CCalcDialog::event(e);
}

void CDlgSrcTrgDefinition::OnPicked(WPARAM wParam)
{
    if (!m_picker)
        return;
    // The value 2 ends the picker, 1 adds its selected name, and others are ignored. The pointer
    // is cleared before the deferred delete, so that OnAddSources can open a new picker while the
    // old one still waits for the event loop.
    if (wParam == 2) {
        CDlgSelectSubsystem* picker = m_picker;
        m_picker = nullptr;
        picker->hide();
        picker->deleteLater();
        return;
    }
    if (wParam != 1)
        return;
    const QString name = m_picker->GetSelectedName();
    if (name.isEmpty())
        return;
    if (ListedSources().contains(name)) {
        AfxMessageBox(FormatResString(CalcDialogIds::SourceListed, {name}), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The picker stays open after a name is taken, so several sources can be added in turn. The
    // targets are refilled before the picker is refreshed, since Candidates reads the target from
    // the box.
    m_sources->addItem(name);
    RefillTargets();
    RefreshPicker();
}

void CDlgSrcTrgDefinition::OnDeleteSources()
{
    bool asked = false;
    // Going from the last row to the first keeps the indexes of the rows still to be visited valid
    // when one is taken out.
    for (int i = m_sources->count() - 1; i >= 0; --i) {
        if (!m_sources->item(i)->isSelected())
            continue;
        // The question comes once, at the first selected row found. No row has been removed by
        // then, so answering No leaves the list whole.
        if (!asked) {
            if (AfxMessageBox(CalcDialogIds::DeleteSources, MB_YESNO | MB_ICONQUESTION) != IDYES)
                return;
            asked = true;
        }
        // takeItem hands the item over to the caller, so it has to be deleted here.
        delete m_sources->takeItem(i);
    }
    // Still false means that no row was selected and nothing changed. Otherwise the removed names
    // become available again as targets and in the picker.
    if (!asked)
        return;
    RefillTargets();
    RefreshPicker();
}

void CDlgSrcTrgDefinition::OnTargetChosen()
{
    // The former target becomes a candidate for a source again, and the new one drops out of an
    // open picker.
    RefreshPicker();
    if (!m_target->currentText().isEmpty())
        HighlightInModelViews({m_target->currentText()});
}

void CDlgSrcTrgDefinition::accept()
{
    const QString target = m_target->currentText();
    const QStringList sources = ListedSources();
    // The first test that fails decides the message: with neither target nor sources, just the
    // missing target is reported. A refusal leaves the dialog open and the project untouched.
    UINT refusal = 0;
    if (target.isEmpty())
        refusal = CalcDialogIds::NoTarget;
    else if (sources.isEmpty())
        refusal = CalcDialogIds::NoSources;
    else if (sources.contains(target))
        refusal = CalcDialogIds::TargetIsSource;
    if (refusal) {
        AfxMessageBox(refusal, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_strTarget = target;
    m_sourceTable.Clear();
    for (const QString& name : sources)
        m_sourceTable.Add(name);
    // The choice is stored with the project: a changed one is to be saved.
    const bool changed =
        m_pRoot->GetTargetSubsystem() != m_strTarget || m_pRoot->GetSubsystemTable()->Names() != m_sourceTable.Names();
    // The comparison has to come before these writes; afterwards both sides would be equal and no
    // change would be seen. It compares name lists, so the same sources in another order count as
    // changed.
    m_pRoot->SetTargetSubsystem(m_strTarget);
    *m_pRoot->GetSubsystemTable() = m_sourceTable;
    if (changed)
        if (CVARNODoc* doc = m_pRoot->GetDocument())
            doc->SetModifiedFlag(TRUE);
    Close();
}

void CDlgSrcTrgDefinition::reject()
{
    // Only the dialog's copies are emptied; the root project keeps its stored choice.
    m_strTarget.clear();
    m_sourceTable.Clear();
    Close();
}

// ---------------------------------------------------------------- result chooser

CDlgSelectResult* CDlgSelectResult::Open(CAnalysisProject* project, CMElement* function, QWidget* parent)
{
    // A dialog still open is closed first, so the new one starts with the project and function
    // given here and no earlier result.
    Close();
    CDlgSelectResult* dialog = OpenResult::Create([&] { return new CDlgSelectResult(project, function, parent); });
    dialog->show();
    dialog->m_timer.start();
    return dialog;
}

CDlgSelectResult* CDlgSelectResult::Get()
{
    return OpenResult::Get();
}

void CDlgSelectResult::Close()
{
    // The timer stops first, because Release only defers the deletion and a tick could still
    // arrive before it.
    if (CDlgSelectResult* dialog = OpenResult::Get())
        dialog->m_timer.stop();
    Release<CDlgSelectResult>();
}

CDlgSelectResult::CDlgSelectResult(CAnalysisProject* project, CMElement* function, QWidget* parent)
    : CCalcDialog(parent), m_pProject(project), m_pFunction(function), m_projectText(new QLabel(this)),
      m_resultText(new QLabel(this))
{
    setWindowTitle(ResString(kResultCaption));
    setModal(false);
    m_projectText->setObjectName(QStringLiteral("static%1").arg(IDC_PROJECT));
    m_resultText->setObjectName(QStringLiteral("static%1").arg(IDC_RESULT));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    // OK stays off until a tick finds a usable result.
    m_ok->setEnabled(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgSelectResult::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgSelectResult::reject);
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, &CDlgSelectResult::OnTimer);
    auto* form = new QFormLayout;
    form->addRow(ResString(kProjectLabel), m_projectText);
    form->addRow(ResString(kResultLabel), m_resultText);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

CDlgSelectResult::~CDlgSelectResult()
{
    OpenResult::Leave(this);
}

std::vector<const CMElement*> CDlgSelectResult::HeldElements() const
{
    // The chosen result is left out on purpose of this list: losing it clears the choice, whereas
    // losing the project or the function ends the dialog.
    return {m_pProject, m_pFunction};
}

void CDlgSelectResult::OnElementLeaving(CMElement* element)
{
    // The pointer is dropped before the element goes, so OK cannot hand on a result that no longer
    // exists. The base class then decides whether the dialog itself has to end.
    if (m_pResultData && IsInside(m_pResultData, element)) {
        m_pResultData = nullptr;
        m_resultText->clear();
        m_ok->setEnabled(false);
    }
    CCalcDialog::OnElementLeaving(element);
}

void CDlgSelectResult::OnTimer()
{
    // Each tick starts from nothing and works the choice out again, so a result stays chosen only
    // as long as it is selected in a compatible project.
    m_pResultData = nullptr;
    CMElementList selection;
    CMElement* selected = nullptr;
    if (m_projectWindow) {
        m_projectWindow->GetSelection(selection);
        selected = selection.At(0);
    }
    // The project of the selection: the selected element's project, else
    // the project of the active tab.
    const CAnalysisProject* other = nullptr;
    // The walk up the owners stops at the nearest analysis project, counting the selected element
    // itself.
    for (const CMElement* e = selected; e && !other; e = e->GetOwner())
        other = dynamic_cast<const CAnalysisProject*>(e);
    // The active tab counts only when nothing is selected. An element selected outside any
    // analysis project gives no project at all, not that of the tab.
    if (!selected && m_projectWindow)
        if (const CMTreeCtrlEx* tree = m_projectWindow->GetActiveTree())
            if (const QModelIndex root = tree->index(0, 0); root.isValid())
                other = dynamic_cast<const CAnalysisProject*>(CMTreeCtrl::ElementOf(root));
    // The projects must agree in type, number of orders and RPM options. Only the count of the
    // orders is compared: 3 against 4 fails, while 3 against 3 passes whatever the orders are. A
    // null project on either side counts as incompatible.
    const bool compatible = other && m_pProject && other->GetProjectType() == m_pProject->GetProjectType() &&
                            other->GetOrders().GetSize() == m_pProject->GetOrders().GetSize() &&
                            other->GetRPMOptions() == m_pProject->GetRPMOptions();
    if (!compatible) {
        m_projectText->setText(QStringLiteral("Not Available"));
        m_resultText->clear();
        m_ok->setEnabled(false);
        return;
    }
    m_projectText->setText(other->GetName());
    // Selecting some other element of a compatible project shows the project's name but leaves the
    // result empty and OK off.
    if (selected && (selected->GetKind() == ElementKind::RpmResultData || selected->GetKind() == ElementKind::OtResultData)) {
        m_resultText->setText(selected->GetName());
        m_ok->setEnabled(true);
        m_pResultData = selected;
    } else {
        m_resultText->clear();
        m_ok->setEnabled(false);
    }
}

void CDlgSelectResult::accept()
{
    // Stopped before the message, since a handler that runs its own event loop would otherwise let
    // OnTimer replace the choice. The message carries no result; the parent has to read it from
    // the dialog, which stays registered until Close.
    m_timer.stop();
    if (QWidget* parent = parentWidget())
        SendMessage(parent, Msg::ResultChosen, 0, 0);
    Close();
}

void CDlgSelectResult::reject()
{
    // Cancel sends the parent no message.
    m_timer.stop();
    Close();
}
