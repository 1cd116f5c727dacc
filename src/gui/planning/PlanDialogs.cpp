/*
 * Opens and runs three modeless windows over an external DAQ project: a list of its experiment
 * plans, an editor for one plan, and a holding window where rows of the edited plan can be parked.
 * Each is registered as a single window, and they find one another through that registry instead
 * of keeping pointers. The editor works on a copy of the plan, and Save alone writes it back to
 * the project's plan list, after which the list window is refreshed and the project marked
 * modified. Buttons and shortcuts go through ExecuteCommand, which asks IsCommandEnabled first.
 * When the project closes or leaves the project window, the windows go without asking. The plans
 * can also be exported to a workbook, which needs no window.
 */
#include "gui/planning/PlanDialogs.h"

#include "core/channels/Sensor.h"
#include "core/channels/SensorProject.h"
#include "core/model/ModelProject.h"
#include "core/modeldb/ModelData.h"
#include "core/planning/ExtUFDaqProject.h"
#include "core/planning/PlanEditing.h"
#include "core/planning/SensorAssignment.h"
#include "core/planning/UFSubsystemManager.h"
#include "core/project/VARNOProject.h"
#include "core/projectbase/OpenProjectDocument.h"
#include "core/projectbase/ProjectWindow.h"
#include "gui/planning/PlanOptionDialogs.h"
#include "gui/planning/PlanTextField.h"
#include "gui/project/DockTreeWnd.h"
#include "gui/ui/ControlRules.h"
#include "gui/ui/EmbeddedGridWnd.h"
#include "gui/ui/KeyedWindows.h"
#include "gui/ui/ListSelection.h"
#include "gui/ui/SXButton.h"
#include "gui/ui/ZuDataTipCtrl.h"
#include "platform/Format.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"
#include "gui/ui/WaitCursor.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace PlanDialogIds;

namespace {

using OpenEditor = CSingleWindow<CDlgHALVExpPlan>;
using OpenHolding = CSingleWindow<CDlgHALVExpPlanEdit>;
using OpenList = CSingleWindow<CDlgHALVExpPlanList>;

// A function-local static, so the hook exists from the first use on, whichever source file calls
// first. It is shared by all editors; while it is empty, adding a subsystem is disabled.
PlanAddSubsystemHook& AddSubsystemHook()
{
    static PlanAddSubsystemHook hook;
    return hook;
}

constexpr COLORREF kLightGreen = MakeColorRef(204, 255, 204);

// Prefers the document that the project's own root belongs to. The open project's document is the
// fallback, used for a null project and for one with no root or no document.
void MarkProjectModified(CExtUFDaqProject* project)
{
    IProjectRoot* root = project ? project->GetRoot() : nullptr;
    IProjectDocument* doc = root ? root->GetProjectDocument() : nullptr;
    if (!doc)
        doc = OpenProjectDocument();
    if (doc)
        doc->SetModifiedFlag(TRUE);
}

// Null for a null root, for a root that is not a CVARNOProject, and for one without a model
// project, so callers need a fallback of their own.
CModelProject* ModelProjectOf(IProjectRoot* root)
{
    auto* project = dynamic_cast<CVARNOProject*>(root);
    return project ? project->GetModelProject() : nullptr;
}

// Runs drop when the project leaves the project window or the project closes.
void WatchProject(QObject* receiver, CExtUFDaqProject* project, const std::function<void()>& drop)
{
    // With no dock tree window as the project window there is nothing to watch, and drop is never
    // called. The receiver is the context of both connections, so Qt removes them when it is
    // destroyed.
    auto* window = dynamic_cast<CDockTreeWnd*>(ProjectWindow());
    if (!window)
        return;
    QObject::connect(window, &CDockTreeWnd::projectClosing, receiver, drop);
    // The walk starts at the project and climbs through its owners, so drop runs when the project
    // itself leaves and also when an element that contains it does. An unrelated leaving element
    // matches nothing on the way up.
    QObject::connect(window, &CDockTreeWnd::elementLeaving, receiver, [project, drop](CMElement* leaving) {
        for (const CMElement* e = project; e; e = e->GetOwner())
            if (e == leaving) {
                drop();
                return;
            }
    });
}

QPushButton* AddButton(QWidget* parent, QBoxLayout* layout, std::vector<std::pair<UINT, QPushButton*>>& buttons,
                       UINT id, UINT textId, const std::function<void(UINT)>& run)
{
    // The click handler keeps its own copies of run and id, so the caller's lambda may go out of
    // scope. Auto-default is off because otherwise Enter in a text field of the dialog would press
    // one of these buttons.
    auto* button = new CSXButton(ResString(textId), parent);
    button->SetDlgCtrlID(static_cast<int>(id));
    button->setObjectName(QStringLiteral("button%1").arg(id));
    button->setAutoDefault(false);
    layout->addWidget(button);
    buttons.emplace_back(id, button);
    QObject::connect(button, &QPushButton::clicked, parent, [run, id] { run(id); });
    return button;
}

} // namespace

// Hands back the hook that was set before, so a caller can restore it. An editor already open
// shows the new state of its button after its next command, when the buttons are evaluated again.
PlanAddSubsystemHook SetPlanAddSubsystemHook(PlanAddSubsystemHook hook)
{
    return std::exchange(AddSubsystemHook(), std::move(hook));
}

// The result holds pointers into the project and its root and must not outlive them. The names and
// sensitivities are looked up at each call, but the assignment pointer and the reverse sensitivity
// flag are taken once, here; a change of those needs a new context, as RunOptions makes.
PlanRowContext ProjectRowContext(const CExtUFDaqProject& project)
{
    IProjectRoot* root = project.GetRoot();
    PlanRowContext c;
    c.assignment = root ? root->GetSensorAssignment() : nullptr;
    c.nodes = &project.GetNodeTable();
    c.reverseSensitivity = project.GetReverseSensitivity() ? TRUE : FALSE;
    c.isStructure = [root](const QString& name) { return root && root->IsStructure(name); };
    // Without a model project the subsystem's own name is shown in place of an alias.
    c.displayName = [root](const QString& name) {
        const CModelProject* model = ModelProjectOf(root);
        return model ? model->GetSubsystemAlias(name) : name;
    };
    // An id with no sensor behind it, or a root with no sensor project, gives 0.0 and no error.
    c.sensitivity = [root](const QString& id) {
        const CSensorProject* sensors = root ? root->GetSensorProject() : nullptr;
        const CSensor* sensor = sensors ? sensors->FindSensor(id) : nullptr;
        return sensor ? static_cast<double>(sensor->GetSensorInfo().channel.fSensitivity) : 0.0;
    };
    return c;
}

// ---------------------------------------------------------------- plan editor

CDlgHALVExpPlan* CDlgHALVExpPlan::Instance() { return OpenEditor::Get(); }

// Builds the controls but leaves the grid unfilled: the caller sets mode and plan and then calls
// Start. The project must not be null. The working plan gets the project's channel count in the
// editor and in the holding window alike, so a row number means the same row in both.
CDlgHALVExpPlan::CDlgHALVExpPlan(CExtUFDaqProject* project, QWidget* parent, bool holding)
    : QDialog(parent), m_project(project), m_holding(holding),
      m_work(std::make_unique<CHALVExpPlan>(project->GetMaxChannelCount())), m_grid(new CEmbeddedGridWnd(this))
{
    setModal(false);
    setWindowTitle(ResString(holding ? HoldingCaption : EditorCaption));
    m_columns = project->GetPlanList().Columns();
    m_context = ProjectRowContext(*project);
    m_grid->setObjectName(QStringLiteral("grid%1").arg(IDC_GRID));

    auto* layout = new QVBoxLayout(this);
    // The holding window gets no name and comment fields; code that both windows share has to test
    // the field pointers for null.
    if (!holding) {
        auto* fields = new QHBoxLayout;
        m_name = new QLineEdit(this);
        m_name->setObjectName(QStringLiteral("edit%1").arg(IDC_NAME));
        m_name->setStyleSheet(QStringLiteral("QLineEdit { color: red; background: yellow; }"));
        m_comment = new QLineEdit(this);
        m_comment->setObjectName(QStringLiteral("edit%1").arg(IDC_COMMENT));
        fields->addWidget(new QLabel(ResString(NameLabel), this));
        fields->addWidget(m_name);
        fields->addWidget(new QLabel(ResString(CommentLabel), this));
        fields->addWidget(m_comment, 1);
        layout->addLayout(fields);
        using namespace PlanTextIds;
        m_nameField = new CPlanTextField(m_name, NameTooLong, NameShortened, kLongestPlanNameOrComment);
        m_commentField = new CPlanTextField(m_comment, CommentTooLong, CommentShortened, kLongestPlanNameOrComment);
    }
    layout->addWidget(m_grid, 1);
    m_note = CShortenedNote::AddTo(layout, this);
    auto* row = new QHBoxLayout;
    const auto run = [this](UINT id) { ExecuteCommand(id); };
    if (!holding) {
        AddButton(this, row, m_buttons, PlanCmd::AddSubsystem, AddSubsystemText, run);
        AddButton(this, row, m_buttons, PlanCmd::RemoveSubsystem, RemoveSubsystemText, run);
    }
    AddButton(this, row, m_buttons, PlanCmd::MoveUp, UpText, run);
    AddButton(this, row, m_buttons, PlanCmd::MoveDown, DownText, run);
    AddButton(this, row, m_buttons, PlanCmd::Drag, DragText, run);
    // The same command serves both directions: the editor sends rows to the holding window, the
    // holding window sends them back. Only the caption differs.
    AddButton(this, row, m_buttons, PlanCmd::Hold, holding ? ReturnText : HoldText, run);
    if (!holding)
        AddButton(this, row, m_buttons, PlanCmd::Options, OptionsText, run);
    row->addStretch(1);
    AddButton(this, row, m_buttons, PlanCmd::Close, CloseText, run);
    layout->addLayout(row);
    resize(holding ? 520 : 760, holding ? 360 : 520);

    // What the user types into a cell does not reach the plan: the row is written again from the
    // working plan. Grid row 0 is the header, so grid row 3 is plan row 2.
    connect(m_grid, &CEmbeddedGridWnd::CellChangedByUser, this, [this](int cell) { FillRow(CellRow(cell) - 1); });
    connect(m_grid, &CEmbeddedGridWnd::MouseMessage, this,
            [this](UINT message, Qt::MouseButtons, const QPoint& pos) { OnGridMouse(message, pos); });
    auto* copy = new QShortcut(QKeySequence::Copy, this, [this] { ExecuteCommand(PlanCmd::Copy); });
    // Limits the shortcut to focus inside this window. The editor and the holding window both
    // define the same keys, and each must act on its own plan.
    copy->setContext(Qt::WidgetWithChildrenShortcut);
    auto* paste = new QShortcut(QKeySequence::Paste, this, [this] { ExecuteCommand(PlanCmd::Paste); });
    paste->setContext(Qt::WidgetWithChildrenShortcut);
    // Escape ends a running drag and does nothing else; it never closes the window.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this, [this] {
        if (m_dragging)
            EndDrag();
    });
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    ::WatchProject(this, project, [this] { Drop(); });
}

// Matters when the window is destroyed without Drop, for instance with its parent, while a drag
// runs. After EndDrag the pointer is null and this deletes nothing.
CDlgHALVExpPlan::~CDlgHALVExpPlan() { delete m_dragLabel; }

CDlgHALVExpPlan* CDlgHALVExpPlan::Partner() const { return OpenHolding::Get(); }

// The registry entry has to go first: the list enables New, Copy and Edit by asking whether an
// editor is registered, and would otherwise leave them disabled.
void CDlgHALVExpPlan::Forget()
{
    OpenEditor::Leave(this);
    if (CDlgHALVExpPlanList* list = OpenList::Get())
        list->UpdateButtons();
}

// Fills the working plan according to the mode and then shows it. SetMode and SetPlan must have
// been called before, since both are read here. A holding window skips the filling and starts with
// an empty plan.
void CDlgHALVExpPlan::Start()
{
    if (!m_holding) {
        m_work->SetName(m_project->GetPlanList().UniqueName(nullptr));
        IProjectRoot* root = m_project->GetRoot();
        if (m_mode == NewFromTarget) {
            const QString target = root ? root->GetTargetSubsystem() : QString();
            const CSensorAssignment* assignment = root ? root->GetSensorAssignment() : nullptr;
            const int index = assignment ? assignment->FindSubsystem(target) : -1;
            // A target that the assignment does not know (index -1) is passed over silently and
            // the plan starts empty. The message comes only when the subsystem was found but could
            // not be added.
            if (index >= 0 && !m_work->AddSubsystem(*assignment, index))
                AfxMessageBox(FormatResString(TargetDoesNotFit, {target}), MB_OK | MB_ICONEXCLAMATION);
            // A new plan counts as modified from the start, so closing it untouched still asks
            // whether to save it.
            m_modified = true;
        } else if (m_edited) {
            // From here on changes go to the copy. The plan in the project stays as it is until
            // Save, which is what lets the user close without saving.
            m_work->CopyFrom(*m_edited);
            if (m_mode == CopyOfPlan) {
                // The Close button's text tells what closing will lead to: a further plan for a
                // copy, the same plan for an edit.
                Button(PlanCmd::Close)->setText(ResString(SaveAsNewText));
                m_modified = true;
            } else {
                Button(PlanCmd::Close)->setText(ResString(SaveText));
            }
        }
        // Only an edited plan shows its own name. A copy shows the working plan's name and
        // comment, as a new plan does.
        const bool edit = m_mode == EditOfPlan && m_edited;
        m_nameField->Show(edit ? m_edited->GetName() : m_work->GetName());
        m_commentField->Show(edit ? m_edited->GetComment() : m_work->GetComment());
    }
    BuildGrid();
    for (const auto& [bid, button] : m_buttons)
        button->setEnabled(IsCommandEnabled(bid));
}

QPushButton* CDlgHALVExpPlan::Button(UINT id) const { return FindCommandButton(m_buttons, id); }

// Depends on the kind of window and on what is open, not on the selection; commands that need rows
// return by themselves when none are selected.
bool CDlgHALVExpPlan::IsCommandEnabled(UINT id) const
{
    switch (id) {
    case PlanCmd::AddSubsystem: return !m_holding && static_cast<bool>(AddSubsystemHook());
    case PlanCmd::RemoveSubsystem:
    case PlanCmd::Options: return !m_holding;
    // The editor can create the holding window when it needs one, but the holding window can
    // return rows only to an editor that is already open.
    case PlanCmd::Hold: return !m_holding || OpenEditor::Get();
    case PlanCmd::MoveUp:
    case PlanCmd::MoveDown:
    case PlanCmd::Drag:
    case PlanCmd::Close:
    case PlanCmd::Copy:
    case PlanCmd::Paste: return true;
    default: return false;
    }
}

void CDlgHALVExpPlan::ExecuteCommand(UINT id)
{
    // Shortcuts and other callers arrive here without passing a button, so a disabled button alone
    // would not stop them.
    if (!IsCommandEnabled(id))
        return;
    switch (id) {
    case PlanCmd::AddSubsystem:
        // The hook changes the working plan directly and returns true when it did; the grid and
        // the modified flag follow from that.
        if (AddSubsystemHook()(*m_work, m_project, this)) {
            RefreshRows();
            Modified();
        }
        break;
    case PlanCmd::RemoveSubsystem: RemoveCurrentSubsystem(); break;
    case PlanCmd::MoveDown: MoveSelection(1); break;
    case PlanCmd::MoveUp: MoveSelection(-1); break;
    case PlanCmd::Drag: ToggleDrag(); break;
    case PlanCmd::Hold: MoveToPartner(); break;
    case PlanCmd::Options: RunOptions(); break;
    case PlanCmd::Copy: CopyToClipboard(); break;
    case PlanCmd::Paste: PasteFromClipboard(); break;
    case PlanCmd::Close: TryClose(); break;
    default: break;
    }
    // This still runs after Close: Drop leaves the deletion to the event loop, so the window and
    // its buttons exist until this call has returned.
    for (const auto& [bid, button] : m_buttons)
        button->setEnabled(IsCommandEnabled(bid));
}

// Lays the grid out anew from the plan and the columns. There is one header row and one column of
// channel numbers, so a plan of 32 rows with 10 columns makes a grid of 33 by 11, and plan row r
// stands in grid row r + 1.
void CDlgHALVExpPlan::BuildGrid()
{
    m_grid->SetRedraw(false);
    m_grid->Clear();
    m_grid->SetRows(m_work->GetRowCount() + 1);
    m_grid->SetCols(static_cast<int>(m_columns.size()) + 1);
    m_grid->SetFixedRows(1);
    m_grid->SetFixedCols(1);
    m_grid->SetTextMatrix(0, 0, QStringLiteral("CH."));
    for (std::size_t c = 0; c < m_columns.size(); ++c) {
        const int col = static_cast<int>(c) + 1;
        // A title from the settings or an older project may be longer than
        // a title keeps: it is shown shortened.
        m_grid->SetTextMatrix(0, col, ShownText(m_columns[c].strTitle, kLongestLayoutTitle));
        // Columns with id 0 get a fixed width of 50 pixels and a green header; the others are made
        // as wide as their header needs.
        if (m_columns[c].nID == 0) {
            m_grid->SetColWidth(col, m_grid->PixelsToTwipsX(50));
            m_grid->SetCellBackColor(0, col, kLightGreen);
        } else {
            m_grid->FitColumnToHeader(col);
        }
    }
    for (int r = 0; r < m_work->GetRowCount(); ++r) {
        m_grid->SetTextMatrix(r + 1, 0, Sprintf(QStringLiteral("%d"), {r + 1}));
        FillRow(r);
    }
    m_grid->SetRedraw(true);
    UpdateNote();
}

// Takes a plan row, counted from 0, and does nothing when the plan has no such row. The cells come
// in the order of m_columns, so the same index finds the column's text limit.
void CDlgHALVExpPlan::FillRow(int row)
{
    tagHALV_SENSORMAP data;
    if (!m_work->GetRow(row, data))
        return;
    // A row of an older project may hold a text longer than the plan keeps:
    // it is shown shortened, and the plan keeps it whole.
    const QStringList cells = PlanRowCells(data, m_columns, m_context);
    for (qsizetype c = 0; c < cells.size(); ++c)
        m_grid->SetTextMatrix(row + 1, static_cast<int>(c) + 1,
                              ShownText(cells[c], LongestPlanText(m_columns[static_cast<std::size_t>(c)].nID)));
}

// Enough after a change of the plan's contents. After a change of the columns BuildGrid is needed,
// as the headers and the number of columns are not touched here.
void CDlgHALVExpPlan::RefreshRows()
{
    for (int r = 0; r < m_work->GetRowCount(); ++r)
        FillRow(r);
    UpdateNote();
}

// Lists what is shown shortened: name and comment, column titles, then cells. The lengths are
// measured on the stored texts, because the grid holds the shortened ones. Rows and columns are
// told counted from 1, so plan row 0 with column index 2 is reported as 1 and 3.
void CDlgHALVExpPlan::UpdateNote()
{
    using namespace PlanTextIds;
    m_note->Clear();
    // Both pointers are null in the holding window, hence the test.
    for (const CPlanTextField* field : {m_nameField, m_commentField})
        if (field && field->IsShortened())
            m_note->Add(field == m_nameField ? NameShortened : CommentShortened,
                        {static_cast<qint64>(field->StoredLength()), static_cast<qint64>(field->Longest())});
    for (std::size_t c = 0; c < m_columns.size(); ++c)
        if (const qsizetype length = m_columns[c].strTitle.size(); length > kLongestLayoutTitle)
            m_note->Add(ColumnTitleShortened, {static_cast<int>(c) + 1, static_cast<qint64>(length),
                                               static_cast<qint64>(kLongestLayoutTitle)});
    for (int r = 0; r < m_work->GetRowCount(); ++r) {
        tagHALV_SENSORMAP data;
        if (!m_work->GetRow(r, data))
            continue;
        const QStringList cells = PlanRowCells(data, m_columns, m_context);
        for (qsizetype c = 0; c < cells.size(); ++c) {
            const qsizetype longest = LongestPlanText(m_columns[static_cast<std::size_t>(c)].nID);
            if (cells[c].size() > longest)
                m_note->Add(CellShortened, {r + 1, static_cast<int>(c) + 1, static_cast<qint64>(cells[c].size()),
                                            static_cast<qint64>(longest)});
        }
    }
    m_note->Update();
}

// Takes plan rows and selects them across the full width of the grid.
void CDlgHALVExpPlan::SelectRows(int first, int last)
{
    m_grid->SetRow(first + 1);
    // Starts at the first column after the channel numbers; with no plan columns the grid has one
    // column and the selection falls back to 0.
    m_grid->SetCol(std::min(1, m_grid->GetCols() - 1));
    m_grid->SetRowSel(last + 1);
    m_grid->SetColSel(m_grid->GetCols() - 1);
}

// The plan rows between the grid's current row and the other end of its selection, ascending and
// without gaps. A selection drawn upwards from grid row 5 to 3 is swapped and gives plan rows 2, 3
// and 4. The header is left out, so with the header alone selected the result is empty.
std::vector<int> CDlgHALVExpPlan::SelectedRows() const
{
    int a = m_grid->GetRow();
    int b = m_grid->GetRowSel();
    if (a > b)
        std::swap(a, b);
    std::vector<int> rows;
    for (int r = std::max(a, 1); r <= b && r - 1 < m_work->GetRowCount(); ++r)
        rows.push_back(r - 1);
    return rows;
}

// The flag matters for the editor only; TryClose lets a holding window go by whether it is empty.
void CDlgHALVExpPlan::Modified() { m_modified = true; }

// Moves the selected block by one row, down for 1 and up for -1. The first and last row are enough
// to describe it, since SelectedRows gives a block without gaps.
void CDlgHALVExpPlan::MoveSelection(int step)
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty() || !MovePlanRows(*m_work, rows.front(), rows.back(), step))
        return;
    {
        // The inner block ends the wait cursor before the grid is written again.
        CWaitCursor wait;
        SortPlanByLocalPoint(*m_work, m_context);
    }
    // The sort is given the whole plan, so all rows are shown again and not just the moved ones.
    RefreshRows();
    // The selection goes with the block, so that pressing the button again moves the same rows: 2
    // to 4 become 3 to 5 after one step down.
    SelectRows(rows.front() + step, rows.back() + step);
    Modified();
}

// Lists the dragged rows by the channel numbers in the grid's first column: plan rows 0 and 1 add
// ", 1ch, 2ch" to the label's text.
QString CDlgHALVExpPlan::DragLabelText() const
{
    QString text = ResString(DragLabel);
    for (int r : m_dragRows)
        text += Sprintf(QStringLiteral(", %sch"), {m_grid->GetTextMatrix(r + 1, 0)});
    return text;
}

// The drag is a mode that the command switches on and off; no mouse button has to be held. It ends
// with a drop on a row, with Escape, or with the command given again.
void CDlgHALVExpPlan::ToggleDrag()
{
    if (m_dragging) {
        EndDrag();
        return;
    }
    // The rows are noted now because a later click in the grid may change the selection.
    m_dragRows = SelectedRows();
    if (m_dragRows.empty())
        return;
    m_dragging = true;
    m_dragLabel = new CZuDataTipCtrl;
    m_dragLabel->CreateTip(m_grid);
    m_dragLabel->SetAutoHide(false);
    // Places the label at the cursor at once, so the mode is visible before the mouse first moves.
    const QPoint pos = m_grid->mapFromGlobal(QCursor::pos());
    if (m_dragLabel->SetTipText(pos.x(), pos.y(), DragLabelText()))
        m_dragLabel->ShowTip(TRUE);
}

// May be called with no drag running, as Drop does: deleting a null label has no effect.
void CDlgHALVExpPlan::EndDrag()
{
    m_dragging = false;
    delete m_dragLabel;
    m_dragLabel = nullptr;
}

// While m_dragging is set the label exists, as ToggleDrag sets up both and EndDrag removes both;
// the label is therefore used without a null test.
void CDlgHALVExpPlan::OnGridMouse(UINT message, const QPoint& pos)
{
    if (!m_dragging)
        return;
    if (message == CEmbeddedGridWnd::MouseMoveMessage) {
        if (m_dragLabel->SetTipText(pos.x(), pos.y(), DragLabelText()))
            m_dragLabel->ShowTip(TRUE);
    } else if (message == CEmbeddedGridWnd::LeftButtonUpMessage) {
        int row = 0;
        int col = 0;
        // A release on the header or beside the cells is ignored and the drag goes on.
        if (m_grid->CellAt(pos, row, col) && row >= 1)
            DropAt(row - 1);
    }
}

void CDlgHALVExpPlan::DropAt(int row)
{
    if (!m_dragging)
        return;
    // The drag ends before the drop is tried, so the label is gone when a message box opens and a
    // refused drop also finishes the drag. The rows are copied first to keep the drop independent
    // of the drag's state.
    const std::vector<int> rows = m_dragRows;
    EndDrag();
    if (!DropPlanRows(*m_work, rows, row)) {
        AfxMessageBox(DropNoRoom, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    {
        CWaitCursor wait;
        SortPlanByLocalPoint(*m_work, m_context);
    }
    RefreshRows();
    Modified();
}

// Exchanges rows between the editor and the holding window, the direction depending on which of
// the two this is.
void CDlgHALVExpPlan::MoveToPartner()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    // The holding window gets the editor's parent and not the editor itself, so neither window
    // owns the other.
    CDlgHALVExpPlan* other = m_holding ? OpenEditor::Get() : OpenHoldingPlan(m_project, parentWidget());
    if (!other)
        return;
    // Both plans have the same number of rows, and the returned row numbers serve for both grids.
    // Rows that are not returned are not redrawn, and if none are returned neither window becomes
    // modified.
    const std::vector<int> moved = MoveRowsToPlan(*m_work, other->WorkingPlan(), rows);
    for (int r : moved) {
        FillRow(r);
        other->FillRow(r);
    }
    if (!moved.empty()) {
        Modified();
        other->Modified();
    }
}

// Works from the current row, not the whole selection, but removes the row's subsystem from the
// entire plan after a question. A row without a subsystem ends the command silently.
void CDlgHALVExpPlan::RemoveCurrentSubsystem()
{
    tagHALV_SENSORMAP row;
    if (!m_work->GetRow(m_grid->GetRow() - 1, row) || row.strSubsystem.isEmpty())
        return;
    IProjectRoot* root = m_project->GetRoot();
    // The target subsystem has to stay in the plan, so this is checked before the question is
    // asked.
    if (root && row.strSubsystem == root->GetTargetSubsystem()) {
        AfxMessageBox(TargetNotRemovable, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (AfxMessageBox(FormatResString(RemoveSubsystem, {row.strSubsystem}), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    m_work->RemoveSubsystem(row.strSubsystem);
    RefreshRows();
    Modified();
}

void CDlgHALVExpPlan::RunOptions()
{
    if (!RunChannelListOptions(m_project, this))
        return;
    // The column layout belongs to the project, so the editor and the holding window both have to
    // take it over. The cast gives the list's two pointers one type. The context is renewed too,
    // because it stores some settings by value.
    for (CDlgHALVExpPlan* dlg : {OpenEditor::Get(), static_cast<CDlgHALVExpPlan*>(OpenHolding::Get())}) {
        if (!dlg)
            continue;
        dlg->m_columns = m_project->GetPlanList().Columns();
        dlg->m_context = ProjectRowContext(*m_project);
        dlg->BuildGrid();
    }
}

void CDlgHALVExpPlan::CopyToClipboard()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        AfxMessageBox(ClipboardNotOpened, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The plan's texts whole, also those the table shows shortened.
    std::vector<QStringList> lines;
    QStringList header{m_grid->GetTextMatrix(0, 0)};
    for (const tagCHTABLECOL& column : m_columns)
        header << column.strTitle;
    lines.push_back(header);
    for (int r = 0; r < m_work->GetRowCount(); ++r) {
        tagHALV_SENSORMAP data;
        m_work->GetRow(r, data);
        lines.push_back(QStringList{m_grid->GetTextMatrix(r + 1, 0)} + PlanRowCells(data, m_columns, m_context));
    }
    const QString text = TableClipboardText(lines);
    clipboard->setText(text);
    // QClipboard::setText returns nothing, so reading the text back is how a failure is noticed.
    if (clipboard->text() != text)
        AfxMessageBox(ClipboardFailed, MB_OK | MB_ICONEXCLAMATION);
    else
        AfxMessageBox(Copied, MB_OK | MB_ICONINFORMATION);
}

// Checks first and pastes afterwards, so a paste refused for a text that is too long has changed
// nothing in the working plan.
void CDlgHALVExpPlan::PasteFromClipboard()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString text = clipboard ? clipboard->text() : QString();
    if (text.isEmpty()) {
        AfxMessageBox(ClipboardNotOpened, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // A text longer than the plan keeps refuses the whole paste.
    if (const CoreStatus kept = CheckPastedPlanTexts(*m_work, text, m_columns); !kept.ok()) {
        ShowStatus(kept, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // What was pasted is told: every line, or the rows filled and the
    // lines not read, or that nothing was pasted and why.
    CoreStatus told;
    const std::vector<int> filled = PastePlanRows(*m_work, text, m_columns, &told);
    // Only the filled rows are written again, and with none filled the plan does not become
    // modified.
    for (int r : filled) {
        FillRow(r);
        Modified();
    }
    (void)ShowStatus(told, MB_OK | (filled.empty() ? MB_ICONEXCLAMATION : MB_ICONINFORMATION));
}

// Writes the working plan to the project: over the edited plan in edit mode, otherwise as a new
// plan in the list. The window itself stays open; closing is left to TryClose.
void CDlgHALVExpPlan::Save()
{
    CHALVExpPlanList& list = m_project->GetPlanList();
    const QString name = m_nameField->Taken();
    const QString comment = m_commentField->Taken();
    // An empty name field becomes a null pointer, with which the list is asked for a name of its
    // own, as Start does for a new plan.
    const QString* given = name.isEmpty() ? nullptr : &name;
    if (m_mode == EditOfPlan && m_edited) {
        const QString before = m_edited->GetName();
        m_edited->CopyFrom(*m_work);
        // UniqueName is given the wished name but not the plan it is for, so a name that has not
        // changed is not passed through it.
        if (name != before)
            m_edited->SetName(list.UniqueName(given));
        // Set after CopyFrom, so that the text of the field is what the plan ends up with.
        m_edited->SetComment(comment);
    } else {
        CHALVExpPlan* plan = list.AddPlan(m_project->GetMaxChannelCount(), given);
        plan->CopyFrom(*m_work);
        plan->SetComment(comment);
    }
    m_modified = false;
    if (CDlgHALVExpPlanList* list = OpenList::Get())
        list->Refresh();
    MarkProjectModified(m_project);
}

// Returns false when the window stays open. No rows may be lost in the holding window, so it
// closes only when empty, and the editor closes only when the holding window is empty or not open.
bool CDlgHALVExpPlan::TryClose()
{
    if (m_holding) {
        // The cast relies on m_holding being true for CDlgHALVExpPlanEdit objects alone; a plain
        // CDlgHALVExpPlan must not be created with it set.
        if (!static_cast<CDlgHALVExpPlanEdit*>(this)->IsEmpty()) {
            AfxMessageBox(HoldingNotEmpty, MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
    } else {
        if (CDlgHALVExpPlanEdit* holding = OpenHolding::Get()) {
            if (!holding->IsEmpty()) {
                AfxMessageBox(HoldingNotEmpty, MB_OK | MB_ICONEXCLAMATION);
                return false;
            }
            holding->Drop();
        }
        bool modified = m_modified;
        // Typing in the name or comment does not set m_modified, so an edited plan's fields are
        // compared with the stored texts here. New plans and copies were already marked in Start.
        if (m_mode == EditOfPlan && m_edited
            && (m_nameField->Taken() != m_edited->GetName() || m_commentField->Taken() != m_edited->GetComment()))
            modified = true;
        if (modified) {
            const int answer = AfxMessageBox(m_mode == EditOfPlan ? SaveEditedPlan : SaveNewPlan,
                                             MB_YESNOCANCEL | MB_ICONQUESTION);
            // Cancel keeps the window open, No goes on without saving, and Yes saves before the
            // window is dropped.
            if (answer == IDCANCEL)
                return false;
            if (answer == IDYES)
                Save();
        }
    }
    Drop();
    return true;
}

// Closes without a question; used once TryClose has settled matters and when the project goes.
// Leaving the registry at once lets a new window be opened before this one is destroyed. The
// deletion is put off because the call may come from a handler of one of the window's own buttons.
void CDlgHALVExpPlan::Drop()
{
    // Both signals of the project window can arrive before the deletion takes place; the second
    // one must find nothing left to do.
    if (m_closing)
        return;
    m_closing = true;
    EndDrag();
    Forget();
    hide();
    deleteLater();
}

// To be called before a plan is removed from the list, while its pointer is still valid. An editor
// working on that plan keeps its working copy and turns into a copy: Save then adds a new plan,
// and closing asks first. The null test keeps a name that was not found from matching an editor
// with no plan.
void CDlgHALVExpPlan::ForgetPlan(const CHALVExpPlan* plan)
{
    if (!plan || plan != m_edited)
        return;
    m_edited = nullptr;
    if (m_mode == EditOfPlan) {
        m_mode = CopyOfPlan;
        m_modified = true;
    }
}

// QDialog would hide the window here, without the checks in TryClose and without leaving the
// registry.
void CDlgHALVExpPlan::reject() {}

// The window's own close button is treated like the Close command: the event is refused, and
// TryClose decides whether the window goes. Once Drop has begun, the event is accepted.
void CDlgHALVExpPlan::closeEvent(QCloseEvent* event)
{
    if (m_closing) {
        event->accept();
        return;
    }
    event->ignore();
    TryClose();
}

// Escape is not passed on, as QDialog would answer it with reject.
void CDlgHALVExpPlan::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        if (m_dragging)
            EndDrag();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---------------------------------------------------------------- holding plan

CDlgHALVExpPlanEdit* CDlgHALVExpPlanEdit::Instance() { return OpenHolding::Get(); }

CDlgHALVExpPlan* CDlgHALVExpPlanEdit::Partner() const { return OpenEditor::Get(); }

// The list needs no update here, since none of its buttons depends on the holding window.
void CDlgHALVExpPlanEdit::Forget()
{
    OpenHolding::Leave(this);
}

// True when no row is occupied, and so also for a plan without rows. Both branches of TryClose
// depend on it.
bool CDlgHALVExpPlanEdit::IsEmpty() const
{
    const CHALVExpPlan& plan = WorkingPlan();
    for (int r = 0; r < plan.GetRowCount(); ++r)
        if (!plan.IsRowFree(r))
            return false;
    return true;
}

// ---------------------------------------------------------------- plan list

CDlgHALVExpPlanList* CDlgHALVExpPlanList::Instance() { return OpenList::Get(); }

// The project must not be null, as the list is filled right here.
CDlgHALVExpPlanList::CDlgHALVExpPlanList(CExtUFDaqProject* project, QWidget* parent)
    : QDialog(parent), m_project(project), m_list(new QTreeWidget(this))
{
    setModal(false);
    setWindowTitle(ResString(ListCaption));
    m_list->setObjectName(QStringLiteral("list%1").arg(IDC_LIST));
    m_list->setColumnCount(3);
    m_list->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("CH."), QStringLiteral("Comments")});
    m_list->setColumnWidth(0, 80);
    m_list->setColumnWidth(1, 40);
    m_list->setColumnWidth(2, 300);
    m_list->setRootIsDecorated(false);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    auto* row = new QHBoxLayout;
    const auto run = [this](UINT id) { ExecuteCommand(id); };
    AddButton(this, row, m_buttons, PlanCmd::NewPlan, NewText, run);
    AddButton(this, row, m_buttons, PlanCmd::CopyPlan, CopyText, run);
    AddButton(this, row, m_buttons, PlanCmd::EditPlan, EditText, run);
    AddButton(this, row, m_buttons, PlanCmd::DeletePlans, DeleteText, run);
    AddButton(this, row, m_buttons, PlanCmd::PlanUp, UpText, run);
    AddButton(this, row, m_buttons, PlanCmd::PlanDown, DownText, run);
    AddButton(this, row, m_buttons, PlanCmd::Export, ExportText, run);
    row->addStretch(1);
    auto* closeButton = new QPushButton(ResString(CloseText), this);
    closeButton->setAutoDefault(false);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    row->addWidget(closeButton);
    layout->addLayout(row);
    resize(460, 320);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &CDlgHALVExpPlanList::UpdateButtons);
    // Goes through ExecuteCommand, so a double click has no effect while an editor is open.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { ExecuteCommand(PlanCmd::EditPlan); });
    // The list holds nothing unsaved, so it can simply close when the project goes.
    WatchProject(this, project, [this] { close(); });
    // Has to come after the buttons are made, because it ends by setting their states.
    Refresh();
}

// Covers a window destroyed without a close event, for instance together with its parent.
CDlgHALVExpPlanList::~CDlgHALVExpPlanList()
{
    OpenList::Leave(this);
}

QPushButton* CDlgHALVExpPlanList::Button(UINT id) const { return FindCommandButton(m_buttons, id); }

// The index is the plan's place in the project's list and the row's place in the tree; the two
// must stay equal. It is stored with the row as well. An index without a plan or a row is ignored.
void CDlgHALVExpPlanList::WriteRow(int index)
{
    const CHALVExpPlan* plan = m_project->GetPlanList().GetPlan(index);
    QTreeWidgetItem* item = m_list->topLevelItem(index);
    if (!plan || !item)
        return;
    SetPlanTextCell(item, 0, plan->GetName(), PlanTextIds::NameShortened);
    item->setText(1, Sprintf(QStringLiteral("%d"), {plan->GetUsedRowCount()}));
    SetPlanTextCell(item, 2, plan->GetComment(), PlanTextIds::CommentShortened);
    item->setData(0, Qt::UserRole, index);
}

// Builds the rows anew, which drops the selection; the buttons depend on it and are updated last.
void CDlgHALVExpPlanList::Refresh()
{
    m_list->clear();
    for (int i = 0; i < m_project->GetPlanList().GetCount(); ++i) {
        m_list->addTopLevelItem(new QTreeWidgetItem(m_list));
        WriteRow(i);
    }
    UpdateButtons();
}

std::vector<int> CDlgHALVExpPlanList::SelectedPlans() const { return SelectedRowData(m_list); }

void CDlgHALVExpPlanList::SelectPlans(const std::vector<int>& indices)
{
    SelectRowsAt(m_list, indices);
    UpdateButtons();
}

// New, Copy and Edit wait until no editor is open. Deleting and moving stay possible meanwhile,
// and DeleteSelected informs the editor. Export is enabled without a selection, as ExportSelected
// then answers with a message.
bool CDlgHALVExpPlanList::IsCommandEnabled(UINT id) const
{
    const bool selected = !SelectedPlans().empty();
    switch (id) {
    // Before "::" the name is looked up as a type, so this is the single-window alias and not the
    // member function OpenEditor below.
    case PlanCmd::NewPlan: return !OpenEditor::Get();
    case PlanCmd::CopyPlan:
    case PlanCmd::EditPlan: return !OpenEditor::Get() && selected;
    case PlanCmd::DeletePlans:
    case PlanCmd::PlanUp:
    case PlanCmd::PlanDown: return selected;
    case PlanCmd::Export: return true;
    default: return false;
    }
}

void CDlgHALVExpPlanList::UpdateButtons()
{
    for (const auto& [id, button] : m_buttons)
        button->setEnabled(IsCommandEnabled(id));
}

void CDlgHALVExpPlanList::ExecuteCommand(UINT id)
{
    if (!IsCommandEnabled(id))
        return;
    switch (id) {
    case PlanCmd::NewPlan: OpenEditor(CDlgHALVExpPlan::NewFromTarget); break;
    case PlanCmd::CopyPlan: OpenEditor(CDlgHALVExpPlan::CopyOfPlan); break;
    case PlanCmd::EditPlan: OpenEditor(CDlgHALVExpPlan::EditOfPlan); break;
    case PlanCmd::DeletePlans: DeleteSelected(); break;
    case PlanCmd::PlanDown: MovePlan(1); break;
    case PlanCmd::PlanUp: MovePlan(-1); break;
    case PlanCmd::Export: ExportSelected(); break;
    default: break;
    }
    UpdateButtons();
}

// With several plans selected, the first one of the selection is opened. The editor gets the
// list's parent, so it stays open when the list is closed.
void CDlgHALVExpPlanList::OpenEditor(int mode)
{
    CHALVExpPlan* plan = nullptr;
    if (mode != CDlgHALVExpPlan::NewFromTarget) {
        const std::vector<int> selected = SelectedPlans();
        plan = selected.empty() ? nullptr : m_project->GetPlanList().GetPlan(selected.front());
        if (!plan)
            return;
    }
    OpenPlanEditor(m_project, parentWidget(), mode, plan);
}

void CDlgHALVExpPlanList::DeleteSelected()
{
    const std::vector<int> selected = SelectedPlans();
    if (selected.empty() || AfxMessageBox(DeletePlans, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    CHALVExpPlanList& list = m_project->GetPlanList();
    // The names are collected before anything is removed, because removing shifts the later plans:
    // with 1 and 2 selected, the former plan 2 stands at 1 once the first is gone.
    QStringList names;
    for (int i : selected)
        if (const CHALVExpPlan* plan = list.GetPlan(i))
            names << plan->GetName();
    for (const QString& name : names) {
        // The editor is told before the removal, while the plan can still be found by its name.
        if (CDlgHALVExpPlan* editor = OpenEditor::Get())
            editor->ForgetPlan(list.FindPlan(name));
        list.RemovePlan(name);
    }
    Refresh();
    MarkProjectModified(m_project);
}

// Swaps the first selected plan with its neighbour and rewrites just those two rows. Plan 2 moved
// up changes places with plan 1, and row 1 is then selected. At the end of the list SwapPlans
// refuses and nothing changes.
void CDlgHALVExpPlanList::MovePlan(int step)
{
    const std::vector<int> selected = SelectedPlans();
    if (selected.empty())
        return;
    const int i = selected.front();
    if (!m_project->GetPlanList().SwapPlans(i, i + step))
        return;
    WriteRow(i);
    WriteRow(i + step);
    SelectPlans({i + step});
    MarkProjectModified(m_project);
}

void CDlgHALVExpPlanList::ExportSelected()
{
    const std::vector<int> selected = SelectedPlans();
    if (selected.empty()) {
        AfxMessageBox(NoPlanSelected, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The suggested file takes its name from the first selected plan, though all selected plans
    // are exported.
    const CHALVExpPlan* first = m_project->GetPlanList().GetPlan(selected.front());
    FilePrompt prompt;
    prompt.open = false;
    prompt.defaultExtension = QStringLiteral("xlsx");
    prompt.fileName = Sprintf(QStringLiteral("%s.xlsx"), {first ? first->GetName() : QString()});
    IProjectRoot* root = m_project->GetRoot();
    const IProjectDocument* doc = root ? root->GetProjectDocument() : nullptr;
    // A project that has been saved gives its folder to the suggestion: plan "A" of a project in
    // /data/p suggests /data/p/A.xlsx. Without a path the bare file name is suggested.
    if (doc && !doc->GetPathName().isEmpty())
        prompt.fileName = QDir(QFileInfo(doc->GetPathName()).absolutePath()).filePath(prompt.fileName);
    prompt.filter = ResString(WorkbookFilter);
    const QStringList files = Ui().AskFileNames(prompt);
    if (files.isEmpty())
        return;
    ExportPlansToWorkbook(*m_project, selected, files.front());
}

// Keeps QDialog from merely hiding the list, which would leave it registered; closing goes through
// closeEvent.
void CDlgHALVExpPlanList::reject() {}

void CDlgHALVExpPlanList::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

// Leaves the registry before the deletion takes place, so that opening the list again meanwhile
// creates a new window and does not bring back this one.
void CDlgHALVExpPlanList::closeEvent(QCloseEvent* event)
{
    event->accept();
    OpenList::Leave(this);
    hide();
    deleteLater();
}

// ---------------------------------------------------------------- entry functions

CDlgHALVExpPlan* OpenPlanEditor(CExtUFDaqProject* project, QWidget* parent, int mode, CHALVExpPlan* plan)
{
    // An open editor is brought to the front and returned as it is: the mode and plan passed in
    // are ignored, so the caller must not take it to be showing its plan.
    if (CDlgHALVExpPlan* open = OpenEditor::Get()) {
        open->show();
        open->raise();
        open->activateWindow();
        return open;
    }
    if (!project)
        return nullptr;
    CDlgHALVExpPlan* dlg = OpenEditor::Create([&] { return new CDlgHALVExpPlan(project, parent, false); });
    // Mode and plan have to be set before Start, which fills the working plan from them.
    dlg->SetMode(mode);
    dlg->SetPlan(plan);
    dlg->Start();
    dlg->show();
    // The editor is registered now, so the list has to disable New, Copy and Edit.
    if (CDlgHALVExpPlanList* list = OpenList::Get())
        list->UpdateButtons();
    return dlg;
}

// Returns the holding window that is open, or creates an empty one. Null comes back only when none
// is open and there is no project.
CDlgHALVExpPlan* OpenHoldingPlan(CExtUFDaqProject* project, QWidget* parent)
{
    if (CDlgHALVExpPlanEdit* open = OpenHolding::Get()) {
        open->show();
        open->raise();
        return open;
    }
    if (!project)
        return nullptr;
    CDlgHALVExpPlanEdit* dlg = OpenHolding::Create([&] { return new CDlgHALVExpPlanEdit(project, parent); });
    dlg->Start();
    dlg->show();
    return dlg;
}

// An open list is reused and keeps the project it was created with; the project passed in counts
// only for a new window.
CDlgHALVExpPlanList* OpenPlanListDialog(CExtUFDaqProject* project, QWidget* parent)
{
    CDlgHALVExpPlanList* list = OpenList::Get();
    if (!list) {
        if (!project)
            return nullptr;
        list = OpenList::Create([&] { return new CDlgHALVExpPlanList(project, parent); });
    }
    list->show();
    list->raise();
    list->activateWindow();
    return list;
}

void DestroyPlanDialogs()
{
    OpenHolding::Destroy();
    OpenEditor::Destroy();
    OpenList::Destroy();
}

// Writes the plans with the given list indices and a table of subsystems to the file. A failure is
// reported to the user here, so the caller needs no message of its own; the result tells whether
// the file was written.
BOOL ExportPlansToWorkbook(CExtUFDaqProject& project, const std::vector<int>& plans, const QString& path)
{
    IProjectRoot* root = project.GetRoot();
    QStringList names;
    if (root) {
        if (const CZuSubsystemTable* table = root->GetSubsystemTable())
            names = table->Names();
        const QString target = root->GetTargetSubsystem();
        // The target subsystem is added when the table does not have it, so that it appears once
        // in either case.
        if (!target.isEmpty() && !names.contains(target))
            names << target;
    }
    // Puts an added target in its place among the others. The order is by character code, so "B"
    // comes before "a".
    std::sort(names.begin(), names.end());
    CModelProject* model = ModelProjectOf(root);
    const CZuSubsystemTable* modelNames = root ? root->GetModelSubsystemTable() : nullptr;
    const CModelData* data = root ? root->GetModelData() : nullptr;
    std::vector<CExportExpPlanToExcel::SubsystemRow> rows;
    for (const QString& name : names) {
        CExportExpPlanToExcel::SubsystemRow row;
        row.name = name;
        // Without a model project or its table of names the short name stays as the row was
        // created.
        if (model && modelNames) {
            CSubsystemManager manager(modelNames->Names(), model->GetShortNames());
            row.shortName = manager.GetShortNameOf(name);
        }
        const CModelSubsystem* s = data ? data->GetSubsystem(name, FALSE, FALSE) : nullptr;
        // One field takes the mass of a shell or the volume of a cavity. For a subsystem of
        // another kind, or one missing from the model data, it keeps its initial value.
        if (const auto* shell = dynamic_cast<const CModelShell*>(s))
            row.massOrVolume = shell->m_dMass;
        else if (const auto* cavity = dynamic_cast<const CModelCavity*>(s))
            row.massOrVolume = cavity->m_dVolume;
        rows.push_back(row);
    }
    CExportExpPlanToExcel exporter(project.GetPlanList(), ProjectRowContext(project));
    exporter.SetPlans(plans);
    exporter.SetSubsystems(rows);
    const CoreStatus written = exporter.Export(path);
    if (!written.ok())
        ShowStatus(written, MB_OK | MB_ICONEXCLAMATION);
    return written.ok();
}
