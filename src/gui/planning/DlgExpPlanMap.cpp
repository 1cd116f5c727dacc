/*
 * Edits one experiment plan as a grid of channel rows, in blocks side by side. Edits go to a
 * working copy, m_work: SetPlan fills it from a stored plan, which m_stored remembers, and
 * ApplyFinal writes it back, adds it as a new plan or applies the stored plan, as the mode says.
 * BuildGrid draws the frame with units and channels, RefreshRows the sensors and subsystems, so a
 * change of units needs both, in that order. Selected rows are remembered in m_rows and move as
 * whole units. The cable map derives from this class and replaces the first column and the final
 * command.
 */
#include "gui/planning/DlgExpPlanMap.h"

#include "core/channels/SensorProject.h"
#include "core/channels/TlxConfig.h"
#include "core/elements/ZuStringList.h"
#include "core/planning/ExpPlanIO.h"
#include "core/planning/PlanEditing.h"
#include "core/planning/PlanExport.h"
#include "core/planning/SensorAssignment.h"
#include "core/planning/TLXOmraList.h"
#include "core/planning/TLXSensorMap.h"
#include "core/planning/TLXSensorMapList.h"
#include "core/project/VARNOProject.h"
#include "core/projectbase/OpenProjectDocument.h"
#include "core/projectbase/ProjectWindow.h"
#include "gui/acquisition/TLXConnectionDialogs.h"
#include "gui/planning/DlgExpPlanList.h"
#include "gui/planning/PlanTextField.h"
#include "gui/planning/PlanningLinks.h"
#include "gui/project/DockTreeWnd.h"
#include "gui/ui/ControlRules.h"
#include "gui/ui/DialogRunner.h"
#include "gui/ui/EmbeddedGridWnd.h"
#include "gui/ui/KeyedWindows.h"
#include "gui/ui/SXButton.h"
#include "gui/ui/ZuDataTipCtrl.h"
#include "platform/CoreStatus.h"
#include "platform/Format.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"
#include "gui/ui/WaitCursor.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>

using namespace ExpPlanMapIds;

const COLORREF CDlgExpPlanMap::kLightGreen = MakeColorRef(204, 255, 204);
const COLORREF CDlgExpPlanMap::kLightYellow = MakeColorRef(255, 255, 204);
const COLORREF CDlgExpPlanMap::kRed = MakeColorRef(255, 0, 0);
const COLORREF CDlgExpPlanMap::kBlack = MakeColorRef(0, 0, 0);

namespace {

using OpenMap = CSingleWindow<CDlgExpPlanMap>;

// Block column widths (pixels) after the first column, and their headers.
constexpr int kUnitWidth = 45;
constexpr int kChannelWidth = 35;
constexpr int kSensorWidth = 60;
constexpr int kSubsystemWidth = 150;
// Width of grid column 0, the fixed column to the left of the first block.
constexpr int kIndexColWidth = 10;
constexpr int kRowHeight = 15;

int ProjectChannelCount(const CVARNOProject* root) { return root ? root->GetChannelCount() : 0; }

// The working plan: no unit list, a free name of the project's plans,
// then linked to the first unit list when there is one.
std::unique_ptr<CTLXSensorMap> NewWorkingPlan(const CVARNOProject* root)
{
    // A plan is returned even without a project, so the constructor can use m_work without a null
    // check.
    auto plan = std::make_unique<CTLXSensorMap>();
    if (!root)
        return plan;
    if (const CTLXSensorMapList* plans = root->GetSensorMapList())
        plan->SetName(plans->MakeUniqueName());
    const CTLXOmraListArray lists = root->GetOmraLists();
    if (!lists.empty() && lists.front())
        plan->Relink(lists.front());
    return plan;
}

} // namespace

// ---------------------------------------------------------------- construction

CDlgExpPlanMap* CDlgExpPlanMap::Instance() { return OpenMap::Get(); }

CDlgExpPlanMap* CDlgExpPlanMap::ShowExpPlanMap(CVARNOProject* root, QWidget* parent)
{
    CDlgExpPlanMap* map = OpenMap::Get();
    if (!map) {
        if (!root)
            return nullptr;
        map = OpenMap::Create([&] { return new CDlgExpPlanMap(root, parent); });
        // The grid is filled here and not in the constructor because that calls virtual methods:
        // from the base constructor they would not reach a derived class. The cable map makes the
        // same calls at the end of its own constructor.
        map->BuildGrid();
        map->RefreshRows();
        map->UpdateControls();
    }
    map->show();
    map->raise();
    map->activateWindow();
    return map;
}

void CDlgExpPlanMap::DestroyInstance() { OpenMap::Destroy(); }

CDlgExpPlanMap::CDlgExpPlanMap(CVARNOProject* root, QWidget* parent)
    : CDlgExpPlanMap(root, ProjectChannelCount(root), true, parent)
{
}

// Shared by both windows: the plan map passes the project's channel count, the cable map one that
// follows from its groups, with false for planControls. The clamp keeps the slot arithmetic of
// BuildGrid within int.
CDlgExpPlanMap::CDlgExpPlanMap(CVARNOProject* root, int channelCount, bool planControls, QWidget* parent)
    : QDialog(parent), m_root(root), m_work(NewWorkingPlan(root)), m_channelCount(std::clamp(channelCount, 0, kMaxTlxChannelCount)),
      m_grid(new CEmbeddedGridWnd(this))
{
    setModal(false);
    setWindowTitle(ResString(Caption));
    m_grid->setObjectName(QStringLiteral("grid%1").arg(IDC_GRID));
    m_grid->Model()->SetEditable(false);
    m_grid->SetFontName(QStringLiteral("MS UI Gothic"));
    m_grid->SetFontSize(9);
    CreateControls(planControls);
    // m_name is null in a window without plan controls; the name and comment fields exist only
    // together with it.
    if (m_name) {
        m_nameField->Show(m_work->GetName());
        m_commentField->Show(m_work->GetComment());
    }

    // Made without a parent, so the destructor deletes it.
    m_tip = new CZuDataTipCtrl;
    m_tip->CreateTip(this);
    m_tip->SetTipOffset(QPoint(10, -10));
    m_tip->SetAutoHide(false);

    connect(m_grid, &CEmbeddedGridWnd::MouseMessage, this,
            [this](UINT message, Qt::MouseButtons, const QPoint& pos) { OnGridMouse(message, pos); });
    // The window goes with the project.
    if (auto* window = dynamic_cast<CDockTreeWnd*>(ProjectWindow()))
        connect(window, &CDockTreeWnd::projectClosing, this, [this] { CloseWindow(); });
}

CDlgExpPlanMap::~CDlgExpPlanMap()
{
    delete m_tip;
    OpenMap::Leave(this);
}

// planControls decides which commands the window has: without it there are no name and comment
// fields, no Units and no subsystem buttons, and the final button is Ok in place of Final. Later
// code tells the two cases apart by a null m_name or a missing button.
void CDlgExpPlanMap::CreateControls(bool planControls)
{
    auto* layout = new QVBoxLayout(this);
    const auto addButton = [this](QBoxLayout* row, UINT id, const QString& text) {
        return Keep(id, AddCommandButton(this, row, id, text));
    };
    const auto addTool = [this](QBoxLayout* row, UINT id, UINT icon, UINT tip) {
        Keep(id, AddIconButton(this, row, id, icon, ResString(tip)));
    };

    if (planControls) {
        auto* fields = new QHBoxLayout;
        m_name = new QLineEdit(this);
        m_name->setObjectName(QStringLiteral("edit%1").arg(IDC_NAME));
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
    auto* tools = new QHBoxLayout;
    addTool(tools, ExpPlanMapCmd::Copy, CopyIcon, CopyTip);
    addTool(tools, ExpPlanMapCmd::MoveUp, UpIcon, UpTip);
    addTool(tools, ExpPlanMapCmd::MoveDown, DownIcon, DownTip);
    addTool(tools, ExpPlanMapCmd::Drag, MoveIcon, MoveTip);
    addTool(tools, ExpPlanMapCmd::Paste, PasteIcon, PasteTip);
    tools->addStretch(1);
    if (planControls)
        addButton(tools, ExpPlanMapCmd::Units, QString());
    layout->addLayout(tools);
    layout->addWidget(m_grid, 1);
    m_note = CShortenedNote::AddTo(layout, this);

    auto* row = new QHBoxLayout;
    if (planControls) {
        addButton(row, ExpPlanMapCmd::AddSubsystem, ResString(AddSubsystemText));
        addButton(row, ExpPlanMapCmd::RemoveSubsystem, ResString(RemoveSubsystemText));
    }
    row->addStretch(1);
    addButton(row, planControls ? ExpPlanMapCmd::Final : ExpPlanMapCmd::Ok,
              planControls ? ResString(SaveAsNewText) : QStringLiteral("OK"));
    addButton(row, ExpPlanMapCmd::Cancel, ResString(CloseText));
    layout->addLayout(row);
    resize(860, 620);
}

// Command buttons must pass through this method: Button, UpdateControls and IsCommandEnabled know
// just those entered in m_buttons.
QPushButton* CDlgExpPlanMap::Keep(UINT id, QPushButton* button)
{
    m_buttons.emplace_back(id, button);
    connect(button, &QPushButton::clicked, this, [this, id] { ExecuteCommand(id); });
    return button;
}

QPushButton* CDlgExpPlanMap::Button(UINT id) const { return FindCommandButton(m_buttons, id); }

// ---------------------------------------------------------------- mode and plan

void CDlgExpPlanMap::SetMode(int mode)
{
    m_mode = mode;
    QPushButton* finalButton = Button(ExpPlanMapCmd::Final);
    if (mode == NewPlan) {
        if (finalButton)
            finalButton->setText(ResString(SaveAsNewText));
        const QString target = m_root ? m_root->GetTargetSubsystem() : QString();
        const CSensorAssignment* assignment = m_root ? m_root->GetSensorAssignment() : nullptr;
        // A new plan starts with the target subsystem's points. An index of -1, for no project, no
        // target or a target the assignment does not know, leaves the plan as it is without a
        // message.
        const int index = assignment && !target.isEmpty() ? assignment->FindSubsystem(target) : -1;
        if (index >= 0 && !m_work->AddSubsystem(*assignment, index))
            AfxMessageBox(FormatResString(TargetDoesNotFit, {target}), MB_OK | MB_ICONEXCLAMATION);
    } else if (mode == EditPlan) {
        if (finalButton)
            finalButton->setText(ResString(SaveText));
    } else if (finalButton) {
        finalButton->setText(ResString(ApplyText));
    }
    // A plan that is only viewed keeps its name; its comment can still be changed, and ApplyFinal
    // stores it.
    if (m_name)
        m_name->setEnabled(mode != ViewPlan);
    UpdateControls();
}

void CDlgExpPlanMap::SetPlan(CTLXSensorMap* plan)
{
    // Without a plan the working plan stays as it is, which in a new window is the one
    // NewWorkingPlan made.
    if (plan) {
        m_stored = plan;
        *m_work = *plan;
        // The copy keeps its own unit counts: take those of the plan's unit list.
        m_work->Relink(m_root ? FindBySystemNo(m_root->GetOmraLists(), plan->GetSystemNo()) : nullptr);
    }
    if (m_name) {
        m_nameField->Show(m_work->GetName());
        m_commentField->Show(m_work->GetComment());
    }
    UpdateControls();
    // The plan may be linked to another unit list than before, so the unit names are drawn anew
    // and not just the rows.
    BuildGrid();
    RefreshRows();
}

void CDlgExpPlanMap::ForgetPlan(const CTLXSensorMap* plan)
{
    // With m_stored cleared, ApplyFinal saves an edited plan as a new one and leaves a viewed one
    // unapplied, instead of using a pointer to a removed plan.
    if (plan && plan == m_stored)
        m_stored = nullptr;
}

// ---------------------------------------------------------------- grid

QString CDlgExpPlanMap::FirstColumnHeader() const { return QStringLiteral("Slot"); }

void CDlgExpPlanMap::FillFirstColumnCell(int mapRow, int gridRow, int gridCol)
{
    m_grid->SetTextMatrix(gridRow, gridCol, Sprintf(QStringLiteral("Slot %d"), {CTLXOmraList::SlotOfRow(mapRow) + 1}));
    m_grid->SetCellBackColor(gridRow, gridCol, kLightGreen);
}

void CDlgExpPlanMap::BuildGrid()
{
    // The count is clamped to what a system can number: no sum here overflows.
    const int slotCount = (m_channelCount + CTLXOmraList::kRowsPerSlot - 1) / CTLXOmraList::kRowsPerSlot;
    // Both divisions round up. With eight rows a slot, 100 channels take (100 + 7) / 8 = 13 slots,
    // and these (13 + 3) / 4 = 4 blocks, the last with a single slot in use.
    const int blocks = (slotCount + 3) / 4;
    // Redrawing stays off until the last line, so an early return added in between would leave the
    // grid undrawn.
    m_grid->SetRedraw(false);
    m_grid->ClearCellSpans();
    m_grid->Clear();
    m_grid->SetRows(kBlockRows + 1);
    m_grid->SetCols(1 + blocks * kBlockCols);
    m_grid->SetFixedRows(1);
    m_grid->SetFixedCols(1);
    m_grid->SetColWidth(0, m_grid->PixelsToTwipsX(kIndexColWidth));
    for (int r = 1; r <= kBlockRows; ++r)
        m_grid->SetRowHeight(r, m_grid->PixelsToTwipsY(kRowHeight));
    const int widths[kBlockCols] = {FirstColumnWidth(), kUnitWidth, kChannelWidth, kSensorWidth, kSubsystemWidth};
    const QString headers[kBlockCols] = {FirstColumnHeader(), QStringLiteral("OMRA"), QStringLiteral("CH#"),
                                         QString::fromLatin1(CExpPlanIO::kSensorTitle),
                                         QString::fromLatin1(CExpPlanIO::kSubsystemTitle)};
    for (int b = 0; b < blocks; ++b) {
        // Column 0 is the fixed one, so blocks of five columns start at 1, 6, 11 and so on.
        const int first = b * kBlockCols + 1;
        for (int k = 0; k < kBlockCols; ++k) {
            m_grid->SetColWidth(first + k, m_grid->PixelsToTwipsX(widths[k]));
            m_grid->SetTextMatrix(0, first + k, headers[k]);
            m_grid->SetCellFontBold(0, first + k, true);
            m_grid->SetCellBackColor(0, first + k, kLightGreen);
        }
        // The slot cell covers its eight rows, the unit cell its two.
        for (int r = 1; r <= kBlockRows; r += kSlotRows)
            m_grid->SetCellSpan(r, first, kSlotRows, 1);
        for (int r = 1; r <= kBlockRows; r += CTLXOmraList::kChannels)
            m_grid->SetCellSpan(r, first + 1, CTLXOmraList::kChannels, 1);
    }
    // The plan may hold more or fewer rows than the window has channels; only rows within both
    // counts are shown.
    const int rows = std::min(m_channelCount, m_work->GetRowArraySize());
    for (int r = 0; r < rows; ++r) {
        const tagSENSORMAP& row = m_work->Rows()[static_cast<std::size_t>(r)];
        const int gr = GridRowOf(r);
        const int c = BlockColOf(r);
        FillFirstColumnCell(r, gr, c);
        m_grid->SetTextMatrix(gr, c + 1, row.strUnit);
        m_grid->SetTextMatrix(gr, c + 2, Sprintf(QStringLiteral("%d"), {row.nChannel + 1}));
        m_grid->SetCellBackColor(gr, c + 1, kLightYellow);
        m_grid->SetCellBackColor(gr, c + 2, kLightYellow);
    }
    m_grid->SetRedraw(true);
}

void CDlgExpPlanMap::RefreshRows()
{
    CWaitCursor wait;
    const int rows = std::min(m_channelCount, m_work->GetRowArraySize());
    // A row of an older project may hold a text longer than the plan keeps:
    // it is shown shortened and said below the grid; the plan keeps it whole.
    const qsizetype longestSensor = LongestPlanText(2);
    const qsizetype longestSubsystem = LongestPlanText(11);
    // The notes are gathered anew on each call and shown by Update at the end, so a text that has
    // become short enough is no longer mentioned.
    m_note->Clear();
    for (int r = 0; r < rows; ++r) {
        const tagSENSORMAP& row = m_work->Rows()[static_cast<std::size_t>(r)];
        const int gr = GridRowOf(r);
        const int c = BlockColOf(r);
        const COLORREF color = row.nHighlight ? kRed : kBlack;
        m_grid->SetTextMatrix(gr, c + 3, ShownText(row.strSensor, longestSensor));
        m_grid->SetTextMatrix(gr, c + 4, ShownText(row.strSubsystem, longestSubsystem));
        if (row.strSensor.size() > longestSensor)
            m_note->Add(PlanTextIds::MapSensorShortened,
                        {r + 1, static_cast<qint64>(row.strSensor.size()), static_cast<qint64>(longestSensor)});
        if (row.strSubsystem.size() > longestSubsystem)
            m_note->Add(PlanTextIds::MapSubsystemShortened,
                        {r + 1, static_cast<qint64>(row.strSubsystem.size()), static_cast<qint64>(longestSubsystem)});
        m_grid->SetCellForeColor(gr, c + 3, color);
        m_grid->SetCellForeColor(gr, c + 4, color);
    }
    // A column narrower than its texts (unit names, long sensor ids or
    // subsystem names) widens to them.
    for (int col = 1; col < m_grid->GetCols(); ++col)
        m_grid->FitColumnToCells(col);
    m_note->Update();
}

void CDlgExpPlanMap::UpdateControls()
{
    // The Units button also displays the plan's system number, so this has to run after a Relink.
    if (QPushButton* units = Button(ExpPlanMapCmd::Units))
        units->setText(FormatResString(SystemText, {m_work->GetSystemNo()}));
    for (const auto& [id, button] : m_buttons)
        button->setEnabled(IsCommandEnabled(id));
}

// ---------------------------------------------------------------- commands

bool CDlgExpPlanMap::IsCommandEnabled(UINT id) const
{
    // The two windows have different sets of buttons; a command without one is refused, so the
    // cable map does not run a subsystem or unit command.
    if (!Button(id))
        return false;
    switch (id) {
    case ExpPlanMapCmd::AddSubsystem: return m_mode != ViewPlan && HasPlanAddSubsystemRunner();
    case ExpPlanMapCmd::RemoveSubsystem:
    case ExpPlanMapCmd::MoveUp:
    case ExpPlanMapCmd::MoveDown:
    case ExpPlanMapCmd::Drag:
    case ExpPlanMapCmd::Units: return m_mode != ViewPlan;
    default: return true;
    }
}

void CDlgExpPlanMap::ExecuteCommand(UINT id)
{
    if (!IsCommandEnabled(id))
        return;
    switch (id) {
    // The final command may close the window, so the controls are not updated after it.
    case ExpPlanMapCmd::Final:
    case ExpPlanMapCmd::Ok: OnFinalCommand(); return;
    case ExpPlanMapCmd::Cancel: CloseWindow(); return;
    case ExpPlanMapCmd::AddSubsystem:
        // The working plan is handed over, not the stored one, so the project's plan stays
        // unchanged until the final command.
        if (RunPlanAddSubsystem(*m_work, this))
            RefreshRows();
        break;
    case ExpPlanMapCmd::RemoveSubsystem: RemoveCurrentSubsystem(); break;
    case ExpPlanMapCmd::MoveUp: MoveUp(); break;
    case ExpPlanMapCmd::MoveDown: MoveDown(); break;
    case ExpPlanMapCmd::Drag: ToggleDrag(); break;
    case ExpPlanMapCmd::Units: RunUnitRegistration(); break;
    case ExpPlanMapCmd::Copy: CopyToClipboard(); break;
    case ExpPlanMapCmd::Paste: PasteFromClipboard(); break;
    default: break;
    }
    UpdateControls();
}

// Virtual: the cable map replaces this whole sequence and stays open.
void CDlgExpPlanMap::OnFinalCommand()
{
    ApplyFinal();
    MarkProjectModified();
    CloseWindow();
}

void CDlgExpPlanMap::ApplyFinal()
{
    CTLXSensorMapList* plans = m_root ? m_root->GetSensorMapList() : nullptr;
    if (!plans || !m_name)
        return;
    const QString name = m_nameField->Taken();
    const QString comment = m_commentField->Taken();
    // An edited plan that was deleted meanwhile is saved as a new one.
    const int mode = m_mode == EditPlan && !m_stored ? NewPlan : m_mode;
    if (mode == NewPlan) {
        CTLXSensorMap* plan = plans->AddMap(m_work->GetSystemNo(), name.isEmpty() ? nullptr : &name);
        // AddMap settles the name, which may differ from the one asked for. It is kept aside
        // because the assignment that follows copies the working plan's own name over it.
        const QString unique = plan->GetName();
        *plan = *m_work;
        plan->SetName(unique);
        plan->SetComment(comment);
    } else if (mode == EditPlan) {
        *m_stored = *m_work;
        // The comparison runs after the assignment, so it is against the name the working plan
        // brought along. An unchanged name has to skip MakeUniqueName, since this very plan
        // already holds it in the list.
        if (name != m_stored->GetName())
            m_stored->SetName(plans->MakeUniqueName(&name));
        m_stored->SetComment(comment);
    } else {
        if (!m_stored)
            return;
        // Refilling drops the list's selection, so an unchanged comment leaves the list alone.
        if (comment != m_stored->GetComment()) {
            m_stored->SetComment(comment);
            if (CDlgExpPlanList* list = CDlgExpPlanList::Instance())
                list->RefillList();
        }
        CDlgExpPlanList::ApplyPlan(*m_root, *m_stored);
        return;
    }
    if (CDlgExpPlanList* list = CDlgExpPlanList::Instance())
        list->RefillList();
}

void CDlgExpPlanMap::RemoveCurrentSubsystem()
{
    const int gr = m_grid->GetRow();
    const int gc = m_grid->GetCol();
    tagSENSORMAP row;
    // The header row and column 0 lead to no plan row. GetRow fills a local copy, so the name
    // stays usable while RemoveSubsystem changes the plan.
    if (gr < 1 || gc < 1 || !m_work->GetRow(MapRowOf(gr, gc), row) || row.strSubsystem.isEmpty())
        return;
    if (m_root && row.strSubsystem == m_root->GetTargetSubsystem()) {
        AfxMessageBox(TargetNotRemovable, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (AfxMessageBox(FormatResString(RemoveSubsystemQuestion, {row.strSubsystem}), MB_OKCANCEL | MB_ICONQUESTION)
        != IDOK)
        return;
    m_work->RemoveSubsystem(row.strSubsystem);
    RefreshRows();
}

// ---------------------------------------------------------------- selection and moves

int CDlgExpPlanMap::GetSelectedRows()
{
    // A remembered selection wins over the grid's. After a move the grid marks just one row, yet
    // the next move still takes the whole group.
    if (!m_rows.empty())
        return static_cast<int>(m_rows.size());
    const int top = std::min(m_grid->GetRow(), m_grid->GetRowSel());
    const int bottom = std::max(m_grid->GetRow(), m_grid->GetRowSel());
    // Only the leftmost selected column counts, so a selection across two blocks takes the rows of
    // the left one.
    const int c = std::min(m_grid->GetCol(), m_grid->GetColSel());
    if (top < 1 || c < 1)
        return 0;
    // Only channels of the map: rows beyond the channel count are not shown.
    const int limit = std::min(m_channelCount, m_work->GetRowArraySize());
    const int first = MapRowOf(top, c);
    if (first < 0 || first >= limit)
        return 0;
    // Units have two channels and move whole. Selecting rows 3 to 4 gives first = 3, the second
    // channel of its unit, so row 2 is put in front; row 4 is a first channel, so row 5 is added
    // at the end. The result is 2, 3, 4, 5.
    if (CTLXOmraList::ChannelOfRow(first) == 1)
        m_rows.push_back(first - 1);
    for (int gr = top; gr <= bottom; ++gr) {
        const int r = MapRowOf(gr, c);
        if (r >= limit)
            break;
        m_rows.push_back(r);
    }
    // m_rows is not empty here: the first pass of the loop adds the row already tested against
    // limit.
    const int last = m_rows.back();
    if (CTLXOmraList::ChannelOfRow(last) == 0 && last + 1 < m_work->GetRowArraySize())
        m_rows.push_back(last + 1);
    return static_cast<int>(m_rows.size());
}

void CDlgExpPlanMap::SwapUnit(int a, int b)
{
    // a and b must each be the first row of a unit; the second rows follow along.
    m_work->SwapRows(a, b);
    m_work->SwapRows(a + 1, b + 1);
    if (const CSensorAssignment* assignment = m_root ? m_root->GetSensorAssignment() : nullptr)
        m_work->RefreshSensorNames(*assignment);
    RefreshRows();
}

void CDlgExpPlanMap::SelectRows(int first, int last)
{
    // Clearing m_rows makes GetSelectedRows read the grid again. The column comes from first
    // alone, so first and last have to lie in the same block.
    m_rows.clear();
    const int c = BlockColOf(first);
    m_grid->SetRow(GridRowOf(first));
    m_grid->SetCol(c + 3);
    m_grid->SetRowSel(GridRowOf(last));
    m_grid->SetColSel(c + 4);
}

void CDlgExpPlanMap::SelectCell(int gridRow, int gridCol)
{
    m_grid->SetRow(gridRow);
    m_grid->SetCol(gridCol);
}

void CDlgExpPlanMap::SelectFirstRemembered()
{
    // m_rows must not be empty. Only its first row is marked in the grid, in the sensor and
    // subsystem columns; the group itself lives on in m_rows.
    const int r = m_rows.front();
    const int c = BlockColOf(r);
    m_grid->SetRow(GridRowOf(r));
    m_grid->SetCol(c + 3);
    m_grid->SetRowSel(GridRowOf(r));
    m_grid->SetColSel(c + 4);
}

void CDlgExpPlanMap::MoveUp()
{
    const int n = GetSelectedRows();
    if (n == 0 || m_rows.front() == 0)
        return;
    // Each unit changes places with the one above, from the top down. For rows 4 to 7 the unit at
    // 2 swaps with the one at 4 and then, now at 4 itself, with the one at 6: the group ends at 2
    // to 5 and the displaced unit at 6.
    for (int i = 0; i < n; i += 2)
        SwapUnit(m_rows[static_cast<std::size_t>(i)] - 2, m_rows[static_cast<std::size_t>(i)]);
    for (int& r : m_rows)
        r -= 2;
    SelectFirstRemembered();
}

void CDlgExpPlanMap::MoveDown()
{
    const int n = GetSelectedRows();
    if (n == 0 || m_rows.back() + 1 >= m_channelCount)
        return;
    // Here the last unit goes first. For rows 4 to 7, row 8 swaps with 6 and then 6 with 4, so the
    // displaced unit passes up through the group to row 4. Starting at the top would carry the
    // group's first unit past its second.
    for (int i = n - 2; i >= 0; i -= 2)
        SwapUnit(m_rows[static_cast<std::size_t>(i)] + 2, m_rows[static_cast<std::size_t>(i)]);
    for (int& r : m_rows)
        r += 2;
    SelectFirstRemembered();
}

// ---------------------------------------------------------------- move by mouse

void CDlgExpPlanMap::ToggleDrag()
{
    if (m_dragging) {
        EndDrag();
        return;
    }
    // This call also fills m_rows, which the drop moves later; without a selection there is
    // nothing to drag.
    if (GetSelectedRows() == 0)
        return;
    // The tip was created on the dialog, so its position is given in the dialog's coordinates.
    const QPoint pos = mapFromGlobal(QCursor::pos());
    if (m_tip->SetTipText(pos.x(), pos.y(), ResString(DragText)))
        m_tip->ShowTip(TRUE);
    m_dragging = true;
}

void CDlgExpPlanMap::EndDrag()
{
    m_tip->ShowTip(FALSE);
    m_dragging = false;
}

void CDlgExpPlanMap::OnGridMouse(UINT message, const QPoint& pos)
{
    if (message == CEmbeddedGridWnd::LeftButtonDownMessage) {
        // During a drag the press that picks the target cell must not lose the rows being moved;
        // the release that follows drops them.
        if (!m_dragging)
            ForgetRows();
    } else if (message == CEmbeddedGridWnd::MouseMoveMessage) {
        if (m_dragging) {
            const QPoint at = m_grid->mapTo(this, pos);
            if (m_tip->SetTipText(at.x(), at.y(), ResString(DragText)))
                m_tip->ShowTip(TRUE);
        }
    } else if (message == CEmbeddedGridWnd::LeftButtonUpMessage && m_dragging) {
        DropOnCurrentCell();
    }
}

void CDlgExpPlanMap::DropOnCurrentCell()
{
    if (!m_dragging)
        return;
    // The drag is over even if the target proves unfit below; the rows then stay where they were.
    EndDrag();
    const int n = static_cast<int>(m_rows.size());
    const int gr = m_grid->GetRow();
    const int gc = m_grid->GetCol();
    if (n == 0 || gr < 1 || gc < 1)
        return;
    // A drop on a unit's second channel goes to its first. Rows 4 to 7 dropped on row 13 give a =
    // 12, so 4 swaps with 12 and 6 with 14; the drop is refused when a + n, here 16, exceeds the
    // channel count.
    int a = MapRowOf(gr, gc);
    if (CTLXOmraList::ChannelOfRow(a) == 1)
        --a;
    if (a + n > m_channelCount)
        return;
    const std::vector<int> rows = m_rows;
    for (int i = 0; i < n; i += 2)
        SwapUnit(rows[static_cast<std::size_t>(i)], a + i);
}

void CDlgExpPlanMap::mousePressEvent(QMouseEvent* event)
{
    // Presses on the dialog's own area arrive here; those on the enabled buttons do not, so a
    // click on MoveUp keeps the remembered rows.
    if (event->button() == Qt::LeftButton && !m_dragging)
        ForgetRows();
    QDialog::mousePressEvent(event);
}

// ---------------------------------------------------------------- units and clipboard

void CDlgExpPlanMap::RunUnitRegistration()
{
    if (!m_root)
        return;
    CDlgRegTLXOmra dlg(m_root, this);
    if (RunDialog(dlg) != QDialog::Accepted)
        return;
    // Read after the dialog has closed, so that its index is applied to the lists as they are
    // then.
    const CTLXOmraListArray lists = m_root->GetOmraLists();
    const int index = dlg.GetSelected();
    if (index < 0 || index >= static_cast<int>(lists.size()))
        return;
    m_work->Relink(lists[static_cast<std::size_t>(index)]);
    UpdateControls();
    BuildGrid();
    RefreshRows();
}

void CDlgExpPlanMap::CopyToClipboard()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        AfxMessageBox(ClipboardNotOpened, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // This is the working plan with its unsaved changes, not the stored one.
    clipboard->setText(CExpPlanIO::WriteSensorMapText(*m_work));
    AfxMessageBox(Done, MB_OK | MB_ICONINFORMATION);
}

void CDlgExpPlanMap::PasteFromClipboard()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        AfxMessageBox(ClipboardNotOpened, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const QString text = clipboard->text();
    if (text.isEmpty()) {
        AfxMessageBox(NoClipboardText, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Unknown sensors and subsystems are named: those of the sensor
    // database, and those of the project: its subsystems, its target and
    // the subsystems of the sensor assignment, which plans take theirs from.
    CExpPlanIO::KnownNames known;
    if (m_root) {
        const CSensorProject* sensors = m_root->GetSensorProject();
        // Without a sensor database every id counts as unknown.
        known.sensor = [sensors](const QString& id) { return sensors && sensors->FindSensor(id); };
        known.subsystem = [root = m_root](const QString& name) {
            const CZuSubsystemTable* table = root->GetSubsystemTable();
            const CSensorAssignment* assignment = root->GetSensorAssignment();
            return name == root->GetTargetSubsystem() || (table && table->GetIndex(name) >= 0) ||
                   (assignment && assignment->FindSubsystem(name) >= 0);
        };
    }
    // What was pasted is told, or that nothing was and why; a paste that
    // changed no row leaves the project as it was.
    int changed = 0;
    const CoreStatus told = CExpPlanIO::ReadSensorMapText(text, *m_work, known, &changed);
    if (changed > 0) {
        RefreshRows();
        MarkProjectModified();
    }
    (void)ShowStatus(told, MB_OK | (changed > 0 ? MB_ICONINFORMATION : MB_ICONEXCLAMATION));
}

// ---------------------------------------------------------------- closing

void CDlgExpPlanMap::MarkProjectModified()
{
    if (IProjectDocument* doc = OpenProjectDocument())
        doc->SetModifiedFlag(TRUE);
}

// Virtual because the two windows are held in separate registers: the cable map leaves its own one
// in its override. The plan list then refreshes its buttons.
void CDlgExpPlanMap::Forget()
{
    OpenMap::Leave(this);
    if (CDlgExpPlanList* list = CDlgExpPlanList::Instance())
        list->UpdateControls();
}

void CDlgExpPlanMap::CloseWindow()
{
    if (m_closing)
        return;
    m_closing = true;
    if (m_dragging)
        EndDrag();
    // Unregistering comes before the deferred deletion, so Instance no longer returns this window
    // and a new one can be opened meanwhile.
    Forget();
    hide();
    deleteLater();
}

// Escape arrives here through QDialog and closes the map, whereas the plan list swallows that key.
void CDlgExpPlanMap::reject() { CloseWindow(); }

void CDlgExpPlanMap::closeEvent(QCloseEvent* event)
{
    event->accept();
    CloseWindow();
}
