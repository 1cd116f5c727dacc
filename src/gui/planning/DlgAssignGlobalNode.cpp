/*
 * Edits the table that gives each subsystem's local points their global node numbers. MakeRows
 * decides the rows and how many points each has, Refresh fills the grid from the map, and
 * OnCellChanged checks each typed number against the range and the other cells. Typed numbers stay
 * in the grid until accept writes them to the map, whereas loading or pasting a table changes the
 * map at once. m_taken holds the last accepted texts, to which a refused cell returns.
 */
#include "gui/planning/DlgAssignGlobalNode.h"

#include "core/common/VerRes.h"
#include "core/planning/SensorAssignment.h"
#include "core/planning/UFNodeMap.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "core/projectbase/ProjectFolders.h"
#include "gui/ui/ControlRules.h"
#include "gui/ui/SXButton.h"
#include "gui/ui/WaitCursor.h"
#include "platform/CoreStatus.h"
#include "platform/Resources.h"
#include "platform/TypedNumber.h"
#include "platform/UiSink.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

using namespace GlobalNodeIds;

namespace {

constexpr UINT kAssignNodeCaption = 22830;
constexpr COLORREF kNameBack = MakeColorRef(204, 255, 204);
constexpr COLORREF kUnusedBack = MakeColorRef(228, 228, 228);
// The leading fixed columns plus one column for each possible local point; rows with fewer points
// leave the rest grey.
constexpr int kColumns = CDlgAssignGlobalNode::kFirstPointColumn + GlobalNodeGrid::kMaxLocalPoints;
constexpr const char* kNodeFileName = "UFNodeTable.txt";

void MarkNodesModified()
{
    // Without an open document there is nothing to mark.
    if (CVARNODoc* doc = GetOpenProjectDocument())
        doc->SetModifiedFlag(TRUE);
}

FilePrompt NodeFilePrompt(bool open)
{
    FilePrompt prompt;
    prompt.open = open;
    prompt.defaultExtension = QStringLiteral("txt");
    // Loading and saving suggest the same file name in the project's data folder.
    prompt.fileName = QDir(GetProjectDataFolder()).filePath(QString::fromLatin1(kNodeFileName));
    prompt.filter = ResString(NodeFileFilter);
    return prompt;
}

} // namespace

bool CNodeGridWnd::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // The index counts from the first cell that is not fixed, the predicate from the grid's
    // corner: with one fixed row, index row 0 is grid row 1. Without a predicate the base class
    // decides alone.
    if (index.isValid() && m_editable && !m_editable(index.row() + GetFixedRows(), index.column() + GetFixedCols()))
        return false;
    return CEmbeddedGridWnd::edit(index, trigger, event);
}

CDlgAssignGlobalNode::CDlgAssignGlobalNode(CUFNodeMap& map, QWidget* parent)
    : QDialog(parent), m_map(map), m_grid(new CNodeGridWnd(this))
{
    setWindowTitle(ResString(kAssignNodeCaption));
    m_grid->setObjectName(QStringLiteral("grid%1").arg(IDC_GRID));
    // The predicate reads m_counts at each call, so it stays right when MakeRows changes the rows.
    // For a subsystem with three local points only the first three point columns can be edited;
    // the heading row gives s = -1 and is refused.
    m_grid->SetEditableCell([this](int row, int col) {
        const int s = row - 1;
        return s >= 0 && s < static_cast<int>(m_counts.size()) && col >= kFirstPointColumn &&
               col - kFirstPointColumn < std::min(m_counts[static_cast<std::size_t>(s)], GlobalNodeGrid::kMaxLocalPoints);
    });
    connect(m_grid, &CEmbeddedGridWnd::CellChangedByUser, this,
            [this](int cell) { OnCellChanged(CellRow(cell), CellColumn(cell)); });

    // Paste, copy, save and load, with their icons and tooltips.
    struct ButtonInfo {
        UINT id, icon, tip;
    };
    const ButtonInfo infos[] = {{ID_PASTE, 5042, 6241}, {ID_COPY, 5038, 6237}, {ID_SAVE, 5044, 6271}, {ID_LOAD, 5026, 6270}};
    auto* buttons = new QHBoxLayout;
    // The buttons must be in m_buttons before the connections below, which find them by id through
    // Button.
    for (const ButtonInfo& info : infos) {
        CSXButton* b = MakeIconButton(info.id, info.icon, info.tip, this);
        buttons->addWidget(b);
        m_buttons.push_back(b);
    }
    connect(Button(ID_PASTE), &QPushButton::clicked, this, &CDlgAssignGlobalNode::Paste);
    // Ctrl+V in the grid pastes as the button does (a cell being edited
    // takes it for its own text).
    auto* pasteKey = new QShortcut(QKeySequence::Paste, this, this, &CDlgAssignGlobalNode::Paste);
    // The shortcut works while the focus is on the dialog or a widget inside it.
    pasteKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(Button(ID_COPY), &QPushButton::clicked, this, &CDlgAssignGlobalNode::Copy);
    connect(Button(ID_SAVE), &QPushButton::clicked, this, &CDlgAssignGlobalNode::SaveNodeTable);
    connect(Button(ID_LOAD), &QPushButton::clicked, this, [this] {
        // LoadNodeTable changes the map and the rows but leaves filling the grid to its caller;
        // after a refusal or a cancel the grid stays as it is.
        if (LoadNodeTable())
            Refresh();
    });
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    buttons->addStretch();
    buttons->addWidget(box);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(buttons);

    m_grid->SetCols(kColumns);
    // The rows have to exist before Refresh writes into them.
    MakeRows();
    m_grid->SetFixedRows(1);
    m_grid->SetFixedCols(kFirstPointColumn);
    // Width 0 hides column 0; the names are in column 1.
    m_grid->SetColWidth(0, 0);
    m_grid->SetColWidth(1, m_grid->PixelsToTwipsX(150));
    for (int c = kFirstPointColumn; c < kColumns; ++c)
        m_grid->SetColWidth(c, m_grid->PixelsToTwipsX(40));
    m_grid->SetRowHeight(0, m_grid->PixelsToTwipsY(40));
    Refresh();
    resize(800, 400);
}

void CDlgAssignGlobalNode::MakeRows()
{
    // Both lists are emptied first, so without an open project only the heading row remains. They
    // run in parallel: m_counts[s] belongs to m_subsystems[s].
    m_subsystems.clear();
    m_counts.clear();
    if (CVARNODoc* doc = GetOpenProjectDocument(); doc && doc->GetProject()) {
        CVARNOProject* root = doc->GetProject();
        QStringList given;
        if (const CZuSubsystemTable* table = root->GetSubsystemTable())
            given = table->Names();
        // The target subsystem is offered along with those of the table, even when the project has
        // no table.
        given.append(root->GetTargetSubsystem());
        const CSensorAssignment* assignment = root->GetSensorAssignment();
        m_subsystems = GlobalNodeGrid::Subsystems(given, m_map, assignment);
        // The map takes part in the counts only after a table was read or pasted; until then they
        // come from the assignment alone.
        m_counts = GlobalNodeGrid::Counts(m_subsystems, assignment, m_bCoverMap ? &m_map : nullptr);
    }
    m_grid->SetRows(1 + static_cast<int>(m_subsystems.size()));
    for (int r = 1; r < m_grid->GetRows(); ++r)
        m_grid->SetRowHeight(r, m_grid->PixelsToTwipsY(15));
}

// Run after the map was replaced by a file or the clipboard. It ends with a cleared grid, so
// Refresh has to follow to fill the cells and renew m_taken.
void CDlgAssignGlobalNode::TakeMap()
{
    // The rows show every local point the map numbers; the assignment
    // takes them only on OK.
    m_bCoverMap = true;
    MakeRows();
    // Rows may have moved: no colour of the old ones stays.
    m_grid->Clear();
}

// Null for an id without a button; the constructor asks only for the four ids it has just made.
CSXButton* CDlgAssignGlobalNode::Button(UINT id) const
{
    for (CSXButton* b : m_buttons)
        if (b->GetDlgCtrlID() == static_cast<int>(id))
            return b;
    return nullptr;
}

void CDlgAssignGlobalNode::Refresh()
{
    CWaitCursor wait;
    // Painting is held back until all cells are written.
    m_grid->SetRedraw(false);
    m_grid->SetTextMatrix(0, 1, QStringLiteral("Subsystem"));
    // The heading counts from 1 with two digits: column 2 reads "#01".
    for (int c = kFirstPointColumn; c < kColumns; ++c)
        m_grid->SetTextMatrix(0, c, QString::asprintf("LP\n#%02d", c - 1));
    // The cells come from the map, so numbers typed since the last fill and not yet confirmed are
    // replaced.
    const std::vector<GlobalNodeRow> rows = GlobalNodeGrid::Build(m_map, m_subsystems, m_counts);
    for (int s = 0; s < static_cast<int>(rows.size()); ++s) {
        const int r = s + 1;
        const GlobalNodeRow& row = rows[static_cast<std::size_t>(s)];
        m_grid->SetTextMatrix(r, 1, row.name);
        m_grid->SetCellBackColor(r, 1, kNameBack);
        for (int i = 0; i < GlobalNodeGrid::kMaxLocalPoints; ++i) {
            const int c = kFirstPointColumn + i;
            if (i < row.count) {
                m_grid->SetTextMatrix(r, c, row.cells[static_cast<std::size_t>(i)]);
            } else {
                // Points the subsystem does not have are emptied and greyed; the edit predicate
                // refuses the same cells.
                m_grid->SetTextMatrix(r, c, QString());
                m_grid->SetCellBackColor(r, c, kUnusedBack);
            }
        }
    }
    m_grid->SetRedraw(true);
    // Must come last, as it takes the finished grid as the state to which refused input returns.
    m_taken = ReadRows();
}

std::vector<GlobalNodeRow> CDlgAssignGlobalNode::ReadRows() const
{
    std::vector<GlobalNodeRow> rows;
    for (int s = 0; s < static_cast<int>(m_subsystems.size()); ++s) {
        GlobalNodeRow row;
        row.name = m_subsystems[s];
        // The count is capped at the number of point columns, like the limit in the edit
        // predicate.
        row.count = std::min(m_counts[static_cast<std::size_t>(s)], GlobalNodeGrid::kMaxLocalPoints);
        // All point columns are read, even beyond the count, so every row has the same number of
        // cells and OnCellChanged can index any of them.
        for (int i = 0; i < GlobalNodeGrid::kMaxLocalPoints; ++i)
            row.cells.push_back(m_grid->GetTextMatrix(s + 1, kFirstPointColumn + i));
        rows.push_back(std::move(row));
    }
    return rows;
}

void CDlgAssignGlobalNode::OnCellChanged(int row, int col)
{
    const int s = row - 1;
    const int lp = col - kFirstPointColumn;
    // Headings, names and cells outside the rows are ignored. The size of m_taken is checked too,
    // since it is filled only at the end of Refresh.
    if (s < 0 || s >= static_cast<int>(m_subsystems.size()) || lp < 0 || lp >= GlobalNodeGrid::kMaxLocalPoints ||
        s >= static_cast<int>(m_taken.size()))
        return;
    // A reference into m_taken: it gives the old text for a refusal and receives the new one at
    // the end.
    QString& taken = m_taken[static_cast<std::size_t>(s)].cells[static_cast<std::size_t>(lp)];
    const QString typed = m_grid->GetTextMatrix(row, col);
    // A cell holds a node number or nothing (an empty cell gives its local
    // point no node on OK); anything else is refused with the node numbers' range, and the
    // cell gets back the number it had.
    if (!typed.isEmpty()) {
        const typed_number::Reading reading = CUFNodeMap::ReadNumber(typed);
        if (!reading.value) {
            ShowStatus(reading.refusal, MB_OK | MB_ICONEXCLAMATION);
            m_grid->SetTextMatrix(row, col, taken);
            return;
        }
        const int v = static_cast<int>(*reading.value);
        // The number as the map will hold it (" +7" shows 7).
        m_grid->SetTextMatrix(row, col, QString::number(v));
        // Runs after the cell was rewritten, because ReadRows takes the texts from the grid. s and
        // lp name the cell being edited. If 7 already stands at the second point of the first row,
        // hit is row 0, point 1, and the message names row 1 and point 2.
        const GlobalNodeGrid::Cell hit = GlobalNodeGrid::FindDuplicate(ReadRows(), s, lp);
        if (hit.row >= 0) {
            AfxMessageBox(FormatResString(DuplicateNode, {v, hit.row + 1, m_subsystems[hit.row], hit.localPoint + 1}),
                          MB_OK | MB_ICONERROR);
            m_grid->SetTextMatrix(row, col, taken);
            return;
        }
    }
    // Reached by a valid number and by an empty cell, which skips the checks, so many cells may be
    // empty at once.
    taken = m_grid->GetTextMatrix(row, col);
}

BOOL CDlgAssignGlobalNode::LoadNodeTable()
{
    // The question comes before the file prompt; any answer but Yes leaves the map alone.
    if (AfxMessageBox(LoadQuestion, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return FALSE;
    const QStringList files = Ui().AskFileNames(NodeFilePrompt(true));
    if (files.isEmpty())
        return FALSE;
    QString header;
    // On a failure the rows are not rebuilt and the project is not marked.
    if (const CoreStatus read = m_map.ReadFile(files.first(), header); !read.ok()) {
        ShowStatus(read, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // The rows are remade first, since the new map may number subsystems or points the old rows
    // lacked.
    TakeMap();
    MarkNodesModified();
    AfxMessageBox(Done, MB_OK | MB_ICONINFORMATION);
    return TRUE;
}

void CDlgAssignGlobalNode::SaveNodeTable()
{
    const QStringList files = Ui().AskFileNames(NodeFilePrompt(false));
    if (files.isEmpty())
        return;
    // "The operation failed." with the file and the system's reason below
    // it, the old file kept.
    if (const CoreStatus written = m_map.WriteFile(files.first(), GetAppNameAndVersion()); !written.ok()) {
        ShowStatus(CoreStatus::Failed(Failed).WithDetail(written.Text()), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    MarkNodesModified();
    AfxMessageBox(Done, MB_OK | MB_ICONINFORMATION);
}

void CDlgAssignGlobalNode::Copy()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        AfxMessageBox(NoClipboard, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The text is UTF-8 here and is turned back into UTF-8 in Paste, so a copied table can be read
    // again.
    clipboard->setText(QString::fromUtf8(m_map.WriteBody()));
    AfxMessageBox(Copied, MB_OK | MB_ICONINFORMATION);
}

void CDlgAssignGlobalNode::Paste()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    // A missing clipboard and one without text, such as a copied picture, get the same message.
    if (!data || !data->hasText()) {
        AfxMessageBox(NoClipboard, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // A text with a field that is no node number changes nothing.
    if (const CoreStatus read = m_map.ReadText(data->text().toUtf8()); !read.ok()) {
        ShowStatus(read, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    TakeMap();
    MarkNodesModified();
    AfxMessageBox(Pasted, MB_OK | MB_ICONINFORMATION);
    // Fills the grid here, as no caller does it for a paste.
    Refresh();
}

// Runs for OK only; Cancel goes to reject, so typed numbers then never reach the map.
void CDlgAssignGlobalNode::accept()
{
    // The grid is written to the map first, because CoverMap compares the assignment with the
    // finished map.
    GlobalNodeGrid::Rebuild(ReadRows(), m_map);
    // The local points the confirmed map numbers beyond the assignment's
    // counts (rows widened by a read or pasted table) join the assignment.
    if (CVARNODoc* doc = GetOpenProjectDocument(); doc && doc->GetProject())
        if (CSensorAssignment* assignment = doc->GetProject()->GetSensorAssignment())
            if (!GlobalNodeGrid::CoverMap(m_map, *assignment).isEmpty())
                doc->SetModifiedFlag(TRUE);
    QDialog::accept();
}
