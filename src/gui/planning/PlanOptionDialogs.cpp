/*
 * Runs three modal dialogs: the channel table's column layout with the reverse-sensitivity flag,
 * the maximum channel count, and the subsystem short names. The entry functions at the end check
 * their project, build the dialog on the stack and report whether it ended accepted. The first two
 * hold the edits in their controls and write to the project on OK, or earlier through the
 * apply-and-store button, while the short-name dialog writes when a cell changes. The layout
 * dialog keeps undo and redo as copies of its grid's cells, so a step that alters cells has to
 * take its copy first. Changes that are taken mark the project document as modified.
 */
#include "gui/planning/PlanOptionDialogs.h"

#include "core/model/ModelProject.h"
#include "core/planning/ExtUFDaqProject.h"
#include "core/planning/PlanEditing.h"
#include "core/planning/UFSubsystemManager.h"
#include "core/project/VARNOProject.h"
#include "core/projectbase/OpenProjectDocument.h"
#include "gui/planning/PlanTextField.h"
#include "gui/ui/ControlRules.h"
#include "gui/ui/DialogRunner.h"
#include "gui/ui/EmbeddedGridWnd.h"
#include "gui/ui/SXButton.h"
#include "platform/CoreStatus.h"
#include "platform/Resources.h"
#include "platform/TypedNumber.h"
#include "platform/Settings.h"
#include "platform/UiSink.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace PlanOptionIds;

namespace {

// The resource strings of the type names of column ids 0 to 12.
constexpr UINT kTypeNameIds[] = {6301, 6302, 6313, 6303, 6304, 6305, 6306, 6307, 6309, 6308, 6310, 6311, 6312};

constexpr COLORREF kLightGreen = MakeColorRef(204, 255, 204);

// Flags the document that belongs to the project's root. A null project, or a root without a
// document, falls back to the open project document, and with neither the call does nothing.
void MarkModified(CBaseProject* project)
{
    IProjectRoot* root = project ? project->GetRoot() : nullptr;
    IProjectDocument* doc = root ? root->GetProjectDocument() : nullptr;
    if (!doc)
        doc = OpenProjectDocument();
    if (doc)
        doc->SetModifiedFlag(TRUE);
}

// The "Type" cells choose from the type names in a drop-down list.
class CTypeListDelegate : public QStyledItemDelegate {
public:
    CTypeListDelegate(const QStringList& names, QObject* parent) : QStyledItemDelegate(parent), m_names(names) {}

    // The combo box is not editable, so typing cannot bring in a name outside the list. The other
    // two overrides cast the editor back to QComboBox without a check and depend on this being the
    // type made here.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* list = new QComboBox(parent);
        list->addItems(m_names);
        return list;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* list = static_cast<QComboBox*>(editor);
        // indexOf gives -1 for an empty or unknown text, and max turns that into 0. An empty cell
        // therefore opens on the first type name, and committing the editor writes that name.
        list->setCurrentIndex(std::max(0, static_cast<int>(m_names.indexOf(index.data().toString()))));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
    }

private:
    QStringList m_names;
};

} // namespace

// The position in the returned list is the column id: FillGrid looks up types[id], and the same
// list goes to LayoutFromRows to turn names back into columns. Reordering the table of resource
// ids would change what an id is shown as.
QStringList ChannelColumnTypeNames()
{
    QStringList names;
    for (UINT id : kTypeNameIds)
        names << ResString(id);
    return names;
}

// ---------------------------------------------------------------- channel-list options

CDlgHALVChListOptions::CDlgHALVChListOptions(CExtUFDaqProject* project, QWidget* parent)
    : QDialog(parent), m_project(project), m_grid(new CEmbeddedGridWnd(this)),
      m_reverse(new QCheckBox(ResString(ReverseLabel), this))
{
    setWindowTitle(ResString(ChListCaption));
    setFont(QFont(QStringLiteral("MS UI Gothic"), 9));
    m_grid->setObjectName(QStringLiteral("grid%1").arg(IDC_GRID));
    m_reverse->setObjectName(QStringLiteral("check%1").arg(IDC_REVERSE));
    m_reverse->setChecked(project->GetReverseSensitivity() != 0);

    auto* layout = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    const std::pair<UINT, UINT> buttons[] = {{PlanOptionCmd::ApplyAndStore, StoreTip},
                                             {PlanOptionCmd::Copy, CopyTip},
                                             {PlanOptionCmd::Paste, PasteTip},
                                             {PlanOptionCmd::Reload, ReloadTip},
                                             {PlanOptionCmd::Undo, UndoTip}};
    // Cut and redo have no button here and are reached through the shortcuts below.
    for (const auto& [id, tip] : buttons) {
        auto* button = new CSXButton(ResString(tip), this);
        button->SetDlgCtrlID(static_cast<int>(id));
        button->setObjectName(QStringLiteral("button%1").arg(id));
        button->setToolTip(ResString(tip));
        // Without this, Enter in the dialog could press one of these tool buttons instead of OK.
        button->setAutoDefault(false);
        // The id is copied into the lambda because the loop variable is gone by the time the
        // button is clicked.
        connect(button, &QPushButton::clicked, this, [this, cmd = id] { ExecuteCommand(cmd); });
        tools->addWidget(button);
    }
    tools->addStretch(1);
    layout->addLayout(tools);
    layout->addWidget(m_reverse);
    layout->addWidget(m_grid, 1);
    m_note = CShortenedNote::AddTo(layout, this);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(box, &QDialogButtonBox::accepted, this, &CDlgHALVChListOptions::accept);
    connect(box, &QDialogButtonBox::rejected, this, &CDlgHALVChListOptions::reject);
    layout->addWidget(box);

    const std::pair<QKeySequence, UINT> keys[] = {{QKeySequence::Copy, PlanOptionCmd::Copy},
                                                  {QKeySequence::Cut, PlanOptionCmd::Cut},
                                                  {QKeySequence::Paste, PlanOptionCmd::Paste},
                                                  {QKeySequence::Undo, PlanOptionCmd::Undo},
                                                  {QKeySequence::Redo, PlanOptionCmd::Redo}};
    for (const auto& [key, id] : keys) {
        auto* shortcut = new QShortcut(key, this, [this, cmd = id] { ExecuteCommand(cmd); });
        // The keys work while the focus is on this dialog or one of its children, and not in other
        // windows.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    }

    m_grid->SetRows(kRows + 1);
    m_grid->SetCols(3);
    m_grid->SetFixedRows(1);
    m_grid->SetFixedCols(1);
    m_grid->SetColWidth(0, m_grid->PixelsToTwipsX(30));
    m_grid->SetColWidth(1, m_grid->PixelsToTwipsX(150));
    m_grid->SetColWidth(2, m_grid->PixelsToTwipsX(120));
    for (int r = 0; r <= kRows; ++r)
        m_grid->SetRowHeight(r, m_grid->PixelsToTwipsY(15));
    // A view does not take ownership of its item delegate, so the grid is passed as parent to have
    // it deleted along with the grid.
    m_grid->setItemDelegateForColumn(1, new CTypeListDelegate(ChannelColumnTypeNames(), m_grid));
    // The snapshot is taken as editing starts, before the text changes. CheckTypedLabel relies on
    // this: the newest undo entry is then the state before the typing.
    connect(m_grid, &CEmbeddedGridWnd::StartEditing, this, [this] { Remember(); });
    connect(m_grid, &CEmbeddedGridWnd::CellChangedByUser, this, [this](int cell) { CheckTypedLabel(cell); });
    resize(360, 560);
    // Comes last because it needs the grid's rows and columns and the note to exist already.
    FillGrid();
}

CDlgHALVChListOptions::~CDlgHALVChListOptions() = default;

// Loads the cells from the project's plan list, with columns[0] in row 1 and unused rows left
// blank. The reverse-sensitivity box is not touched, so a reload leaves it as the user set it.
void CDlgHALVChListOptions::FillGrid()
{
    const QStringList types = ChannelColumnTypeNames();
    const std::vector<tagCHTABLECOL>& columns = m_project->GetPlanList().Columns();
    // One entry per row, reset on each fill. An entry stays empty unless the row's title is
    // shortened below, and Apply reads an empty stored title as "take the cell as it is".
    m_shortened.assign(kRows, {});
    m_note->Clear();
    m_grid->SetRedraw(false);
    m_grid->Clear();
    m_grid->SetTextMatrix(0, 1, QStringLiteral("Label"));
    m_grid->SetTextMatrix(0, 2, QStringLiteral("Type"));
    for (int r = 1; r <= kRows; ++r) {
        m_grid->SetTextMatrix(r, 0, QString::number(r));
        const std::size_t i = static_cast<std::size_t>(r - 1);
        if (i < columns.size()) {
            const QString& title = columns[i].strTitle;
            const QString shown = ShownText(title, kLongestLayoutTitle);
            m_grid->SetTextMatrix(r, 1, shown);
            if (title.size() > kLongestLayoutTitle) {
                // Keeps the full title beside its shortened form, so that Apply can put the full
                // one back when the label was not changed.
                m_shortened[i] = {title, shown};
                m_note->Add(PlanTextIds::LayoutLabelShortened,
                            {r, static_cast<qint64>(title.size()), static_cast<qint64>(kLongestLayoutTitle)});
            }
            const int id = columns[i].nID;
            // An id outside the type list leaves the cell blank instead of indexing past the end.
            m_grid->SetTextMatrix(r, 2, id >= 0 && id < types.size() ? types[id] : QString());
        }
    }
    m_grid->SetRedraw(true);
    m_note->Update();
}

// Builds the new layout in a local vector first. When LayoutFromRows refuses the rows, the reason
// is shown and the project's flag and columns stay as they were. With store set, the flag and the
// layout are also saved beyond the project.
bool CDlgHALVChListOptions::Apply(bool store)
{
    // A title shown shortened and left as shown is the stored title.
    std::vector<std::pair<QString, QString>> rows;
    for (int r = 1; r <= kRows; ++r) {
        const QString label = m_grid->GetTextMatrix(r, 1);
        const auto& [stored, shown] = m_shortened[static_cast<std::size_t>(r - 1)];
        rows.emplace_back(!stored.isEmpty() && label == shown ? stored : label, m_grid->GetTextMatrix(r, 2));
    }
    std::vector<tagCHTABLECOL> columns;
    if (const CoreStatus taken = LayoutFromRows(rows, ChannelColumnTypeNames(), columns); !taken.ok()) {
        ShowStatus(taken, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    m_project->SetReverseSensitivity(m_reverse->isChecked() ? 1 : 0, store ? TRUE : FALSE);
    CHALVExpPlanList& list = m_project->GetPlanList();
    list.Columns() = columns;
    // The saving follows the assignment, so that the list already holds the new columns.
    if (store)
        list.SaveLayout();
    MarkModified(m_project);
    return true;
}

void CDlgHALVChListOptions::accept()
{
    // A refused layout keeps the dialog open with the cells as typed, so they can be corrected.
    if (Apply(false))
        QDialog::accept();
}

void CDlgHALVChListOptions::ExecuteCommand(UINT id)
{
    switch (id) {
    // The dialog stays open whether or not the rows were taken; Apply has already shown the reason
    // for a refusal.
    case PlanOptionCmd::ApplyAndStore: Apply(true); break;
    case PlanOptionCmd::Reload:
        // The snapshot precedes the load, so undo can bring back the cells that the reload
        // replaces.
        Remember();
        m_project->GetPlanList().LoadLayout();
        FillGrid();
        break;
    case PlanOptionCmd::Copy: CopyBlock(false); break;
    case PlanOptionCmd::Cut: CopyBlock(true); break;
    case PlanOptionCmd::Paste: PasteBlock(); break;
    case PlanOptionCmd::Undo:
        if (!m_undo.empty()) {
            // Undo and redo mirror each other: the current cells go on the opposite stack before
            // the saved ones return. After one edit from A to B, undo puts B on the redo stack and
            // shows A; redo then puts A back on the undo stack and shows B.
            m_redo.push_back(Take());
            Restore(m_undo.back());
            // Popped after the restore, since Restore reads the entry by reference.
            m_undo.pop_back();
        }
        break;
    case PlanOptionCmd::Redo:
        if (!m_redo.empty()) {
            m_undo.push_back(Take());
            Restore(m_redo.back());
            m_redo.pop_back();
        }
        break;
    default: break;
    }
}

// Stores label then type, row by row, so row 3's type is at index (3 - 1) * 2 + 1 = 5. Restore
// walks the cells in the same order, and the two loops must stay alike. The check box is not part
// of a snapshot.
CDlgHALVChListOptions::Snapshot CDlgHALVChListOptions::Take() const
{
    Snapshot cells;
    for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c <= 2; ++c)
            cells.push_back(m_grid->GetTextMatrix(r, c));
    return cells;
}

void CDlgHALVChListOptions::Restore(const Snapshot& cells)
{
    std::size_t i = 0;
    // A snapshot shorter than the grid leaves the remaining cells empty.
    for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c <= 2; ++c)
            m_grid->SetTextMatrix(r, c, i < cells.size() ? cells[i++] : QString());
}

void CDlgHALVChListOptions::CheckTypedLabel(int cell)
{
    // A typed label longer than a column title keeps is not taken: the
    // cells go back to what they held before the typing, and the refusal
    // says the length kept.
    const int row = CellRow(cell);
    const int column = CellColumn(cell);
    // Type cells and the header row have no length to check.
    if (column != 1 || row < 1 || row > kRows)
        return;
    const CoreStatus kept = CheckLayoutTitle(row, m_grid->GetTextMatrix(row, column));
    if (kept.ok())
        return;
    if (!m_undo.empty()) {
        Restore(m_undo.back());
        // The snapshot of the refused edit is used up here, so the next undo goes to the step
        // before it.
        m_undo.pop_back();
    } else {
        m_grid->SetTextMatrix(row, column, QString());
    }
    // Told once the edit has ended, not from within it.
    QTimer::singleShot(0, this, [kept] { ShowStatus(kept, MB_OK | MB_ICONEXCLAMATION); });
}

void CDlgHALVChListOptions::Remember()
{
    // Call this before changing cells. A new change drops the redo entries, which would otherwise
    // restore states that do not follow from it.
    m_undo.push_back(Take());
    m_redo.clear();
}

// Gives the selection as inclusive bounds, in order and limited to the editable cells. Dragging
// from row 5 up to row 2 gives r0 = 2 and r1 = 5. A selection within header row 0 gives r0 = 1 and
// r1 = 0, and the result is false.
bool CDlgHALVChListOptions::Block(int& r0, int& r1, int& c0, int& c1) const
{
    r0 = std::max(1, std::min(m_grid->GetRow(), m_grid->GetRowSel()));
    r1 = std::min(kRows, std::max(m_grid->GetRow(), m_grid->GetRowSel()));
    c0 = std::max(1, std::min(m_grid->GetCol(), m_grid->GetColSel()));
    c1 = std::min(2, std::max(m_grid->GetCol(), m_grid->GetColSel()));
    return r0 <= r1 && c0 <= c1;
}

void CDlgHALVChListOptions::CopyBlock(bool clear)
{
    int r0 = 0, r1 = 0, c0 = 0, c1 = 0;
    if (!Block(r0, r1, c0, c1))
        return;
    std::vector<QStringList> lines;
    for (int r = r0; r <= r1; ++r) {
        QStringList cells;
        for (int c = c0; c <= c1; ++c)
            cells << m_grid->GetTextMatrix(r, c);
        lines.push_back(cells);
    }
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(TableClipboardText(lines));
    // A plain copy ends here without a snapshot, since no cell changes and the redo entries should
    // survive.
    if (!clear)
        return;
    Remember();
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            m_grid->SetTextMatrix(r, c, QString());
}

void CDlgHALVChListOptions::PasteBlock()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString text = clipboard ? clipboard->text() : QString();
    int r0 = 0, r1 = 0, c0 = 0, c1 = 0;
    // Only the top left corner of the block is used below; the size of the pasted area comes from
    // the text, not from the selection.
    if (text.isEmpty() || !Block(r0, r1, c0, c1))
        return;
    // A label longer than a column title keeps refuses the whole paste.
    const std::vector<QStringList> lines = typed_number::SplitPastedText(text);
    // This pass runs before any cell is written, and stops at the last grid row because lines past
    // it are not pasted.
    for (std::size_t k = 0; k < lines.size() && r0 + static_cast<int>(k) <= kRows; ++k) {
        // Labels are in column 1, so a paste that starts in the type column has no label to check.
        if (c0 != 1 || lines[k].isEmpty())
            break;
        if (const CoreStatus kept = CheckLayoutTitle(r0 + static_cast<int>(k), lines[k].front()); !kept.ok()) {
            ShowStatus(kept, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
    }
    // Taken after the checks, so a refused paste adds no undo step and keeps the redo entries.
    Remember();
    int r = r0;
    for (const QStringList& fields : lines) {
        if (r > kRows)
            break;
        int c = c0;
        for (const QString& field : fields) {
            // Fields past the type column are dropped. Pasting two fields per line at column 2
            // writes the first one and ignores the second.
            if (c > 2)
                break;
            m_grid->SetTextMatrix(r, c++, field);
        }
        ++r;
    }
}

// ---------------------------------------------------------------- maximum channel count

CDlgHALVMaxCh::CDlgHALVMaxCh(CExtUFDaqProject* project, QWidget* parent)
    : QDialog(parent), m_project(project), m_count(new QSpinBox(this)),
      m_default(new QCheckBox(ResString(StoreDefaultLabel), this))
{
    setWindowTitle(ResString(MaxChCaption));
    m_count->setObjectName(QStringLiteral("edit%1").arg(IDC_COUNT));
    // The range must be set before the value: a spin box starts with 0 to 99 and clamps, so a
    // count of 500 would otherwise show as 99.
    m_count->setRange(1, 100000);
    m_count->setValue(project->GetMaxChannelCount());
    m_default->setObjectName(QStringLiteral("check%1").arg(IDC_DEFAULT));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(ResString(ChannelCountLabel), this));
    row->addWidget(m_count);
    layout->addLayout(row);
    layout->addWidget(m_default);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(box, &QDialogButtonBox::accepted, this, &CDlgHALVMaxCh::accept);
    connect(box, &QDialogButtonBox::rejected, this, &CDlgHALVMaxCh::reject);
    layout->addWidget(box);
}

// The project gets the count in any case. The box additionally stores it in the application's
// options as a default, and if those cannot be opened the dialog still closes as accepted.
void CDlgHALVMaxCh::accept()
{
    m_project->SetMaxChannelCount(m_count->value());
    MarkModified(m_project);
    if (m_default->isChecked()) {
        CHSEARegOptions options;
        if (options.Open())
            options.SetDWord(CExtUFDaqProject::kMaxChannelValue, m_count->value());
    }
    QDialog::accept();
}

// ---------------------------------------------------------------- short names

CDlgHALVSSList::CDlgHALVSSList(CModelProject* model, const QStringList& subsystems, QWidget* parent)
    : QDialog(parent), m_model(model), m_names(subsystems), m_grid(new CEmbeddedGridWnd(this))
{
    setWindowTitle(ResString(ShortNamesCaption));
    m_grid->setObjectName(QStringLiteral("grid%1").arg(IDC_GRID));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
    // The names are the fixed first column: shown, never edited.
    m_grid->SetRows(static_cast<int>(m_names.size()) + 1);
    m_grid->SetCols(2);
    m_grid->SetFixedRows(1);
    m_grid->SetFixedCols(1);
    m_grid->SetColWidth(0, m_grid->PixelsToTwipsX(150));
    m_grid->SetColWidth(1, m_grid->PixelsToTwipsX(200));
    m_grid->SetRowHeight(0, m_grid->PixelsToTwipsY(40));
    m_grid->SetTextMatrix(0, 0, QStringLiteral("Subsystem"));
    m_grid->SetTextMatrix(0, 1, QStringLiteral("Short Name"));
    // Name i is shown in grid row i + 1, below the header; FillRow and OnCellChanged use the same
    // offset.
    for (int i = 0; i < m_names.size(); ++i) {
        m_grid->SetRowHeight(i + 1, m_grid->PixelsToTwipsY(15));
        m_grid->SetTextMatrix(i + 1, 0, m_names[i]);
        m_grid->SetCellBackColor(i + 1, 0, kLightGreen);
        FillRow(i);
    }
    // Connected after the rows are filled, so the initial texts do not reach OnCellChanged.
    connect(m_grid, &CEmbeddedGridWnd::CellChangedByUser, this, &CDlgHALVSSList::OnCellChanged);
    resize(380, 420);
}

// Reads the entry through a manager built anew from the names and the model's current short names,
// so no copy is kept between calls.
void CDlgHALVSSList::FillRow(int index)
{
    CSubsystemManager manager(m_names, m_model->GetShortNames());
    m_grid->SetTextMatrix(index + 1, 1, manager.GetEntry(index));
}

// Takes a changed short name at once, without waiting for the dialog to close. An empty text or
// one equal to the present entry is not stored and does not mark the document.
void CDlgHALVSSList::OnCellChanged(int cell)
{
    const int index = CellRow(cell) - 1;
    if (CellColumn(cell) != 1 || index < 0 || index >= m_names.size())
        return;
    const QString text = m_grid->GetTextMatrix(CellRow(cell), 1);
    CSubsystemManager manager(m_names, m_model->GetShortNames());
    if (!text.isEmpty() && text != manager.GetEntry(index)) {
        manager.SetEntry(index, text);
        MarkModified(m_model);
    }
    // Runs in both cases: a cleared cell gets its present entry back, and a stored one shows what
    // the manager now returns.
    FillRow(index);
}

// ---------------------------------------------------------------- entry functions

bool RunChannelListOptions(CExtUFDaqProject* project, QWidget* parent)
{
    // A missing project gives the same false as Cancel. False does not mean an unchanged project,
    // because apply-and-store may have run before the dialog was cancelled.
    if (!project)
        return false;
    CDlgHALVChListOptions dlg(project, parent);
    return RunDialog(dlg) == QDialog::Accepted;
}

bool RunMaxChannelCount(CExtUFDaqProject* project, QWidget* parent)
{
    if (!project)
        return false;
    CDlgHALVMaxCh dlg(project, parent);
    return RunDialog(dlg) == QDialog::Accepted;
}

bool RunSubsystemShortNames(CBaseProject* project, QWidget* parent)
{
    // The cast gives null when the root is of another project type, and the function then returns
    // false without showing a dialog, as it does without a model project or subsystem table.
    auto* root = dynamic_cast<CVARNOProject*>(project ? project->GetRoot() : nullptr);
    CModelProject* model = root ? root->GetModelProject() : nullptr;
    const CZuSubsystemTable* table = root ? root->GetModelSubsystemTable() : nullptr;
    if (!model || !table)
        return false;
    CDlgHALVSSList dlg(model, table->Names(), parent);
    return RunDialog(dlg) == QDialog::Accepted;
}
