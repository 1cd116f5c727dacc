/*
 * Shows which sensors stand at the local points of each subsystem, as a grid for one vehicle side,
 * and lets the user change them through a tick list, the clipboard or a file. The root's sensor
 * assignment is the only store: changes go straight into it, the grid is filled again from it, and
 * the project document is marked modified. Copying and exporting read the assignment and not the
 * grid. The tick list dialog needs SetSubsystem before it is run; its accept then hands the ticked
 * IDs over as the subsystem's new list.
 */
#include "gui/planning/DlgAssignSensors.h"

#include "core/bands/GfxUtil.h"
#include "core/channels/SensorProject.h"
#include "core/common/VerRes.h"
#include "core/elements/ZuStringList.h"
#include "core/planning/SensorAssignment.h"
#include "core/planning/SensorChoice.h"
#include "core/planning/TLXSensorMapList.h"
#include "core/projectbase/OpenProjectDocument.h"
#include "core/projectbase/ProjectFolders.h"
#include "core/project/VARNOProject.h"
#include "gui/ui/DataExchange.h"
#include "gui/ui/DialogRunner.h"
#include "gui/ui/MSFlexGrid.h"
#include "gui/ui/SXButton.h"
#include "platform/Format.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace AssignSensorsIds;
using SensorChoice::kMaxLocalPoints;

namespace {

// Opening and saving propose the same path, so a file saved under the proposed name is the one
// proposed at the next import.
FilePrompt LocalPointsPrompt(bool open)
{
    FilePrompt prompt;
    prompt.open = open;
    prompt.defaultExtension = QStringLiteral("txt");
    prompt.fileName = QDir(GetProjectDataFolder()).filePath(QString::fromLatin1(CDlgAssignSensors::kFileName));
    prompt.filter = ResString(FileFilter);
    return prompt;
}

// The connected slots are virtual, so OK runs an override such as CDlgSelectSensors::accept, which
// can keep the dialog open by returning early. A box with only an Ok button emits no rejected;
// Escape still reaches reject through QDialog itself.
QDialogButtonBox* OkCancel(QDialog* dialog, QDialogButtonBox::StandardButtons buttons)
{
    auto* box = new QDialogButtonBox(buttons, dialog);
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}

} // namespace

// ---------------------------------------------------------------- assignment

CDlgAssignSensors::CDlgAssignSensors(CVARNOProject* root, QWidget* parent)
    : QDialog(parent), m_root(root), m_sides(new QButtonGroup(this)), m_grid(new CMSFlexGrid(this))
{
    setWindowTitle(ResString(Caption));
    if (m_root) {
        // The names are taken once, here. RefreshGrid reads only the local points anew, so the set
        // of subsystems stays the same while the dialog is open.
        if (const CZuSubsystemTable* table = m_root->GetSubsystemTable())
            m_subsystems = table->Names();
        // The target may already stand in the subsystem table; the check keeps it from getting a
        // second row.
        const QString target = m_root->GetTargetSubsystem();
        if (!target.isEmpty() && !m_subsystems.contains(target))
            m_subsystems << target;
        // Plain QString order goes by character code, so capitals come before small letters:
        // "Zeta" stands before "alpha".
        std::sort(m_subsystems.begin(), m_subsystems.end());
    }

    auto* sides = new QHBoxLayout;
    sides->addWidget(ddx::Radio(LeftSide, IDC_SIDE_0, m_sides, 0, this));
    sides->addWidget(ddx::Radio(RightSide, IDC_SIDE_1, m_sides, 1, this));
    sides->addStretch(1);
    // setChecked emits no idClicked, so this does not fill the grid. It must come before the
    // RefreshGrid at the end, which reads the side from the checked radio.
    m_sides->button(0)->setChecked(true);
    connect(m_sides, &QButtonGroup::idClicked, this, [this](int) { RefreshGrid(); });

    ddx::Name(m_grid, "grid", IDC_GRID);
    // Column 0 holds the subsystem name, so local point k (counted from 0) stands in column k + 1:
    // point 0 is under "LP #1". RefreshGrid relies on the same shift.
    m_grid->SetCols(kMaxLocalPoints + 1);
    m_grid->SetRows(1);
    m_grid->SetFixedRows(1);
    m_grid->SetFixedCols(1);
    m_grid->SetColWidth(0, 2000);
    for (int c = 1; c <= kMaxLocalPoints; ++c)
        m_grid->SetTextMatrix(0, c, Sprintf(QStringLiteral("LP #%d"), {c}));
    connect(m_grid, &CMSFlexGrid::DblClick, this, &CDlgAssignSensors::SelectSensorsOfRow);

    struct ButtonInfo {
        UINT id, icon, tip;
    };
    // Every ID given to Button() in the connections below needs an entry here, because the pointer
    // found is used there without a check for null.
    const ButtonInfo infos[] = {{ID_COPY, 5038, CopyTip}, {ID_PASTE, 5042, PasteTip}, {ID_OPEN, 5026, OpenTip},
                                {ID_SAVE, 5044, SaveTip}};
    auto* tools = new QHBoxLayout;
    auto* select = new QPushButton(ResString(SelectText), this);
    ddx::Name(select, "button", IDC_SELECT);
    // Push buttons in a QDialog are auto-default, so Enter could press this one instead of OK. The
    // icon buttons are set the same way for the same reason.
    select->setAutoDefault(false);
    connect(select, &QPushButton::clicked, this, &CDlgAssignSensors::SelectSensorsOfRow);
    tools->addWidget(select);
    for (const ButtonInfo& info : infos) {
        CSXButton* b = MakeIconButton(info.id, info.icon, info.tip, this);
        b->setAutoDefault(false);
        tools->addWidget(b);
        m_buttons.push_back(b);
    }
    connect(Button(ID_COPY), &QPushButton::clicked, this, &CDlgAssignSensors::CopyToClipboard);
    connect(Button(ID_PASTE), &QPushButton::clicked, this, &CDlgAssignSensors::PasteFromClipboard);
    connect(Button(ID_OPEN), &QPushButton::clicked, this, [this] { ImportLocalPoints(); });
    connect(Button(ID_SAVE), &QPushButton::clicked, this, &CDlgAssignSensors::ExportLocalPoints);
    tools->addStretch(1);
    // The changes are made at once: closing in any way keeps them.
    tools->addWidget(OkCancel(this, QDialogButtonBox::Ok));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(sides);
    layout->addWidget(m_grid, 1);
    layout->addLayout(tools);
    resize(760, 420);
    RefreshGrid();
}

// Finds the icon buttons only; the sensor selection button is not kept in m_buttons, so its ID
// gives null, as does an unknown one.
CSXButton* CDlgAssignSensors::Button(UINT id) const
{
    for (CSXButton* b : m_buttons)
        if (b->GetDlgCtrlID() == static_cast<int>(id))
            return b;
    return nullptr;
}

// Setting a radio from code emits no idClicked, so the grid has to be refreshed explicitly. A side
// without a radio leaves the choice as it was and the grid is just filled again.
void CDlgAssignSensors::SetSide(int side)
{
    if (QAbstractButton* radio = m_sides->button(side))
        radio->setChecked(true);
    RefreshGrid();
}

// Throws away all data rows and builds them from the assignment. Call it after any change to the
// assignment, since nothing else updates the cells.
void CDlgAssignSensors::RefreshGrid()
{
    // checkedId is -1 when no radio is checked; that counts as side 0.
    m_nSide = std::max(0, m_sides->checkedId());
    const CSensorAssignment* assignment = m_root ? m_root->GetSensorAssignment() : nullptr;
    const QStringList shown = SensorChoice::SubsystemsOfSide(m_subsystems, m_nSide);
    m_grid->SetRedraw(false);
    // Going down to the header row first drops the old cells. Below, only as many cells are
    // written as there are local points, so a row going from five points to three would otherwise
    // still show the last two.
    m_grid->SetRows(1);
    m_grid->SetRows(static_cast<int>(shown.size()) + 1);
    for (int r = 0; r < shown.size(); ++r) {
        const int row = r + 1;
        m_grid->SetTextMatrix(row, 0, shown[r]);
        const int index = assignment ? assignment->FindSubsystem(shown[r]) : -1;
        // A subsystem unknown to the assignment keeps its row, with the name and no points, so
        // that sensors can still be chosen for it. The upper limit matches the number of columns
        // made in the constructor.
        const int count = index >= 0 ? std::min(assignment->GetLocalPointCount(index), kMaxLocalPoints) : 0;
        for (int k = 0; k < count; ++k)
            m_grid->SetTextMatrix(row, k + 1, assignment->GetLocalPoint(index, k));
    }
    m_grid->SetRedraw(true);
}

// Serves both the button and a double click on the grid. The subsystem is identified by the text
// in column 0, so that column must hold the bare name.
void CDlgAssignSensors::SelectSensorsOfRow()
{
    const int row = m_grid->GetRow();
    // Refuses the header row. With no subsystem on this side the grid has one row only, and every
    // row number is refused.
    if (row < m_grid->GetFixedRows() || row >= m_grid->GetRows())
        return;
    CDlgSelectSensors select(m_root, this);
    select.SetSubsystem(m_grid->GetTextMatrix(row, 0));
    if (RunDialog(select) != QDialog::Accepted)
        return;
    RefreshGrid();
    MarkModified();
}

// Without a root or a document there is nothing to mark, and the call does nothing.
void CDlgAssignSensors::MarkModified()
{
    IProjectDocument* doc = m_root ? m_root->GetProjectDocument() : nullptr;
    if (doc)
        doc->SetModifiedFlag(TRUE);
}

// The text comes from the whole assignment, so both sides are copied whichever one the grid shows.
void CDlgAssignSensors::CopyToClipboard()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const CSensorAssignment* assignment = m_root ? m_root->GetSensorAssignment() : nullptr;
    if (!clipboard) {
        AfxMessageBox(NoClipboard, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (!assignment) {
        AfxMessageBox(ClipboardFailed, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    clipboard->setText(assignment->WriteText());
    AfxMessageBox(Done, MB_OK | MB_ICONINFORMATION);
}

// A missing clipboard has its own message; no text on it and no assignment to paste into share
// another.
void CDlgAssignSensors::PasteFromClipboard()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        AfxMessageBox(NoClipboard, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const QMimeData* data = clipboard->mimeData();
    CSensorAssignment* assignment = m_root ? m_root->GetSensorAssignment() : nullptr;
    if (!data || !data->hasText() || !assignment) {
        AfxMessageBox(NoText, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // What was set is told, or that nothing was and why; a paste that
    // changed no local point leaves the project as it was.
    bool changed = false;
    // The flag and the status are separate answers: the flag decides on marking and refilling and
    // on the icon, the status is what the user reads. The message comes last, so the grid already
    // shows the new points behind it.
    const CoreStatus told = assignment->PasteText(data->text(), &changed);
    if (changed) {
        MarkModified();
        RefreshGrid();
    }
    (void)ShowStatus(told, MB_OK | (changed ? MB_ICONINFORMATION : MB_ICONEXCLAMATION));
}

// Cancelling the file prompt returns FALSE before the assignment is touched. RunAssignSensors uses
// the result to decide whether the dialog is shown at all.
BOOL CDlgAssignSensors::ImportLocalPoints()
{
    CSensorAssignment* assignment = m_root ? m_root->GetSensorAssignment() : nullptr;
    if (!assignment)
        return FALSE;
    const QStringList files = Ui().AskFileNames(LocalPointsPrompt(true));
    if (files.isEmpty())
        return FALSE;
    QString header;
    const CoreStatus read = assignment->ImportFile(files.first(), header);
    if (read.ok()) {
        MarkModified();
        AfxMessageBox(Done, MB_OK | MB_ICONINFORMATION);
    } else {
        // "The operation failed.", and why below it.
        ShowStatus(CoreStatus::Failed(Failed).WithDetail(read.Text()), MB_OK | MB_ICONEXCLAMATION);
    }
    // Runs after a failed read too, so the grid shows whatever the assignment holds by then.
    RefreshGrid();
    return read.ok() ? TRUE : FALSE;
}

void CDlgAssignSensors::ExportLocalPoints()
{
    const CSensorAssignment* assignment = m_root ? m_root->GetSensorAssignment() : nullptr;
    if (!assignment)
        return;
    const QStringList files = Ui().AskFileNames(LocalPointsPrompt(false));
    if (files.isEmpty())
        return;
    // "Finished" only after the file took its place; else what failed and
    // why, the old file kept.
    const CoreStatus written = assignment->ExportFile(files.first(), GetAppNameAndVersion());
    if (written.ok())
        AfxMessageBox(Done, MB_OK | MB_ICONINFORMATION);
    else
        ShowStatus(CoreStatus::Failed(Failed).WithDetail(written.Text()), MB_OK | MB_ICONEXCLAMATION);
}

// ---------------------------------------------------------------- selection

CDlgSelectSensors::CDlgSelectSensors(CVARNOProject* root, QWidget* parent)
    : QDialog(parent), m_root(root), m_hideUsed(new QCheckBox(ResString(HideUsedText), this)),
      m_count(new QLabel(this)), m_list(new QListWidget(this))
{
    setWindowTitle(ResString(SelectCaption));
    ddx::Name(m_hideUsed, "check", IDC_HIDE_USED);
    ddx::Name(m_count, "text", IDC_COUNT);
    ddx::Name(m_list, "list", IDC_LIST);
    // Set before the signal is connected, so the list is not filled while no subsystem has been
    // given.
    m_hideUsed->setChecked(true);
    connect(m_hideUsed, &QCheckBox::toggled, this, [this](bool) { FillList(); });
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem*) { UpdateCount(); });

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_count);
    bottom->addStretch(1);
    bottom->addWidget(OkCancel(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_hideUsed);
    layout->addWidget(m_list, 1);
    layout->addLayout(bottom);
    resize(260, 420);
    UpdateCount();
}

// The kind must be known before the list is filled, as FillList picks the sensor folder by it:
// accelerometers for a structure, microphones for anything else.
void CDlgSelectSensors::SetSubsystem(const QString& name)
{
    m_strSubsystem = name;
    setWindowTitle(Sprintf(QStringLiteral("%s - [%s]"), {ResString(SelectCaption), name}));
    m_bStructural = m_root && m_root->IsStructure(name);
    FillList();
}

void CDlgSelectSensors::FillList()
{
    // Each item joins the list as it is made, so its flags and check state would emit itemChanged
    // and have UpdateCount scan the whole list each time. One call at the end does instead.
    const QSignalBlocker block(m_list);
    m_list->clear();
    const CSensorAssignment* assignment = m_root ? m_root->GetSensorAssignment() : nullptr;
    const CSensorProject* sensors = m_root ? m_root->GetSensorProject() : nullptr;
    if (assignment && sensors) {
        const CMElement* folder = m_bStructural ? sensors->GetAccelerometerFolder() : sensors->GetMicrophoneFolder();
        const int index = assignment->FindSubsystem(m_strSubsystem);
        for (const QString& id : SensorChoice::OfferedSensors(folder, *assignment, m_hideUsed->isChecked())) {
            auto* item = new QListWidgetItem(id, m_list);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // The ticks come from the assignment on every fill, not from the list as it stood
            // before.
            item->setCheckState(assignment->FindLocalPoint(index, id) >= 0 ? Qt::Checked : Qt::Unchecked);
        }
    }
    UpdateCount();
}

// Read from the items themselves, so the count shown and the list applied by accept cannot differ.
QStringList CDlgSelectSensors::TickedSensors() const
{
    QStringList ids;
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->checkState() == Qt::Checked)
            ids << m_list->item(i)->text();
    return ids;
}

void CDlgSelectSensors::UpdateCount()
{
    m_count->setText(Sprintf(QStringLiteral("%d/%d"), {static_cast<int>(TickedSensors().size()), kMaxLocalPoints}));
}

// Each early return leaves the dialog open with its ticks, so the user can correct the choice and
// press OK again.
void CDlgSelectSensors::accept()
{
    CSensorAssignment* assignment = m_root ? m_root->GetSensorAssignment() : nullptr;
    if (!assignment)
        return;
    const QStringList ids = TickedSensors();
    const int n = static_cast<int>(ids.size());
    const int old = assignment->GetLocalPointCount(assignment->FindSubsystem(m_strSubsystem));
    UINT question = 0;
    // Only the numbers are compared. With 4 points before, 0 ticks ask about removing all and 6
    // ticks ask about the change; 4 ticks, or none where there were none, ask nothing.
    if (n == 0 && old > 0)
        question = RemoveAllQuestion;
    else if (n != old)
        question = ChangeQuestion;
    if (question != 0 &&
        CGfxUtil::WarningBox(FormatResString(question, {m_strSubsystem, m_strSubsystem}), MB_OKCANCEL) != IDOK)
        return;
    // m_root needs no check here: the assignment was reached through it and is not null. The plans
    // are handed over too, since the new list may not fit in them.
    const CoreStatus status =
        SensorChoice::ApplySensorList(*assignment, m_root->GetSensorMapList(), m_strSubsystem, ids);
    if (!status.ok()) {
        ShowStatus(status, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    QDialog::accept();
}

// Does nothing without a root.
void RunAssignSensors(CVARNOProject* root, QWidget* parent, bool importFirst)
{
    if (!root)
        return;
    CDlgAssignSensors dlg(root, parent);
    // The dialog exists but is not yet shown, so the file prompt and its messages appear without
    // it. A cancelled or failed read ends here.
    if (importFirst && !dlg.ImportLocalPoints())
        return;
    RunDialog(dlg);
}
