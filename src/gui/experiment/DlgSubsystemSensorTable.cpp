/*
 * Runs a modeless window that edits which sensor bundles a subsystem uses and which channel its
 * local points sit on. Create builds m_data from m_input, so the opener must fill the input first;
 * after that the list, the grid and the channel box are views of m_data, and an edit changes
 * m_data before it refills them. m_nCurrent ties the grid to the selected subsystem and
 * m_nChoiceLP ties the channel box to the clicked local point, so both must change together with
 * what is shown. OK, Cancel and the close box all end in DestroyWindow, which unregisters the
 * window before it is deleted.
 */
#include "gui/experiment/DlgSubsystemSensorTable.h"

#include "core/channels/Sensor.h"
#include "gui/acquisition/AcqWindows.h"
#include "gui/experiment/DlgSelectBundle.h"
#include "gui/ui/DataExchange.h"
#include "gui/ui/DialogRunner.h"
#include "gui/ui/FlexGridEx.h"
#include "platform/Format.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"
#include "gui/ui/KeyedWindows.h"
#include "gui/ui/WaitCursor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <map>

namespace {
constexpr UINT kSensorTableCaption = 23220;
constexpr UINT kChannelLabel = 23226;
// Create writes one subsystem heading plus this many bundle headings, so its literal list of five
// labels has to change with this number.
constexpr int kFirstBundleColumns = 4;

// The tables by the property window that opened them.
using SensorTableRegistry = CKeyedWindows<CDlgSubsystemSensorTable>;
} // namespace

// Key and parent have separate jobs: the key finds the table again, the parent receives the OK and
// Cancel messages.
CDlgSubsystemSensorTable* CDlgSubsystemSensorTable::CreateModeless(QObject* ownerKey, QWidget* parent)
{
    return SensorTableRegistry::Create(ownerKey, [ownerKey, parent] { return new CDlgSubsystemSensorTable(ownerKey, parent); });
}

CDlgSubsystemSensorTable* CDlgSubsystemSensorTable::GetInstance(QObject* ownerKey)
{
    return SensorTableRegistry::Find(ownerKey);
}

BOOL CDlgSubsystemSensorTable::DestroyInstance(QObject* ownerKey)
{
    return SensorTableRegistry::Destroy(ownerKey) ? TRUE : FALSE;
}

// m_data gets the address of m_input, so the input can still be filled between construction and
// Create.
CDlgSubsystemSensorTable::CDlgSubsystemSensorTable(QObject* ownerKey, QWidget* parent)
    : QDialog(parent), m_ownerKey(ownerKey), m_data(&m_input), m_list(new QTreeWidget(this)),
      m_channelBox(new QComboBox(this)), m_grid(new CFlexGridEx(this))
{
    setWindowTitle(ResString(kSensorTableCaption));
    setModal(false);
    ddx::Name(m_list, "list", 1000);
    ddx::Name(m_channelBox, "combo", 1001);
    ddx::Name(m_grid, "grid", 1002);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A plain grid: no in-place list, no delete callback.
    m_grid->m_flags = 0;

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_cancel = buttons->button(QDialogButtonBox::Cancel);
    connect(m_ok, &QPushButton::clicked, this, &CDlgSubsystemSensorTable::OnOK);
    connect(m_cancel, &QPushButton::clicked, this, &CDlgSubsystemSensorTable::OnCancel);
    // A row carries its subsystem index as user data, set in FillSubsystemList, so the lookup does
    // not depend on the row's text.
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (QTreeWidgetItem* row = m_list->currentItem())
            SetCurrentSubsystem(row->data(0, Qt::UserRole).toInt());
    });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* row, int) { ChooseBundles(row->data(0, Qt::UserRole).toInt()); });
    connect(m_grid, &QAbstractItemView::clicked, this, [this](const QModelIndex&) { OnGridClick(); });
    // activated is emitted for a user's choice but not for setCurrentIndex, so FillChannelChoice
    // can preselect an entry without assigning a channel.
    connect(m_channelBox, qOverload<int>(&QComboBox::activated), this, &CDlgSubsystemSensorTable::OnChannelChosen);

    auto* choice = new QHBoxLayout;
    choice->addWidget(new QLabel(ResString(kChannelLabel), this));
    choice->addWidget(m_channelBox, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(choice);
    layout->addWidget(m_grid, 1);
    layout->addWidget(buttons);
    resize(640, 480);
}

// Covers a deletion that did not pass through DestroyWindow, such as one by the parent; without it
// the registry would keep a pointer to a dead table.
CDlgSubsystemSensorTable::~CDlgSubsystemSensorTable()
{
    SensorTableRegistry::Leave(this);
}

void CDlgSubsystemSensorTable::Create()
{
    bool ready = false;
    QStringList missing;
    {
        // The enclosing block ends the wait cursor before the message boxes below appear.
        CWaitCursor wait;
        m_list->setColumnCount(1 + kFirstBundleColumns);
        m_list->setHeaderLabels({QStringLiteral("Subsystem"), QStringLiteral("Bundle 1"), QStringLiteral("Bundle 2"),
                                 QStringLiteral("Bundle 3"), QStringLiteral("Bundle 4")});
        m_list->header()->resizeSection(0, 150);
        for (int c = 1; c <= kFirstBundleColumns; ++c)
            m_list->header()->resizeSection(c, 70);
        ready = MakeAcqSystemReady(0, 0);
        if (ready)
            m_data.Build(&missing);
    }
    // When the system is not ready, m_data has not been built, so the controls that work on it are
    // disabled and Cancel stays usable.
    if (!ready) {
        for (QWidget* w : std::initializer_list<QWidget*>{m_list, m_channelBox, m_grid, m_ok})
            w->setEnabled(false);
        return;
    }
    for (const QString& id : missing)
        AfxMessageBox(SensorNotFoundText(id), MB_OK | MB_ICONEXCLAMATION);
    FillSubsystemList();
    FillGrid();
}

// Updates existing rows in place and inserts the ones not there yet, so ChooseBundles can call it
// again without losing the list's selection.
void CDlgSubsystemSensorTable::FillSubsystemList()
{
    QTreeWidgetItem* previous = nullptr;
    for (int i = 0; i < m_data.GetCount(); ++i) {
        const CSSData& s = *m_data.GetAt(i);
        const int needed = static_cast<int>(s.m_bundles.size()) + 1;
        // Columns are added but not taken away. With six bundles needed is 7, so a list of five
        // columns gains columns 5 and 6, headed with those same numbers.
        while (m_list->columnCount() < needed) {
            const int column = m_list->columnCount();
            m_list->setColumnCount(column + 1);
            m_list->headerItem()->setText(column, Sprintf(QStringLiteral("OMRA %d"), {column}));
            m_list->header()->resizeSection(column, 70);
        }
        QTreeWidgetItem* row = nullptr;
        for (int r = 0; r < m_list->topLevelItemCount() && !row; ++r)
            if (m_list->topLevelItem(r)->data(0, Qt::UserRole).toInt() == i)
                row = m_list->topLevelItem(r);
        if (!row) {
            row = new QTreeWidgetItem;
            m_list->insertTopLevelItem(previous ? m_list->indexOfTopLevelItem(previous) + 1 : 0, row);
            row->setData(0, Qt::UserRole, i);
        }
        row->setText(0, s.m_strName);
        // Bundle c - 1 goes into column c; columns past the subsystem's last bundle are blanked,
        // which clears names left from a longer earlier selection.
        for (int c = 1; c < m_list->columnCount(); ++c)
            row->setText(c, c <= static_cast<int>(s.m_bundles.size()) ? s.m_bundles[static_cast<std::size_t>(c - 1)].GetName()
                                                                       : QString());
        previous = row;
    }
}

// Rebuilds the whole grid from the current subsystem. Redrawing is off in between, so a return
// added on the way must turn it on again.
void CDlgSubsystemSensorTable::FillGrid()
{
    const CSSData* s = m_data.GetAt(m_nCurrent);
    const int points = s ? static_cast<int>(s->m_localPoints.size()) : 0;
    m_grid->SetRedraw(false);
    m_grid->Clear();
    m_grid->SetRows(4);
    m_grid->SetFixedRows(1);
    // One column per local point plus the heading column: 5 points give 6 columns. With no points,
    // or no subsystem, one empty point column remains.
    m_grid->SetCols(points > 0 ? points + 1 : 2);
    m_grid->SetFixedCols(1);
    m_grid->SetAllowUserResizing(3);
    m_grid->SetMergeCells(1);
    m_grid->SetColWidth(0, 2000);
    m_grid->SetMergeCol(0, true);
    m_grid->SetTextMatrix(0, 0, QStringLiteral("Subsystem"));
    for (int j = 1; j < m_grid->GetCols(); ++j) {
        m_grid->SetColWidth(j, 1200);
        m_grid->SetMergeCol(j, true);
        m_grid->SetColAlignment(j, FlexAlign::CenterCenter);
        m_grid->SetTextMatrix(0, j, Sprintf(QStringLiteral("LP#%d"), {j}));
    }
    for (int r = 1; r <= 3; ++r) {
        m_grid->SetTextMatrix(r, 0, s ? s->m_strName : QString());
        // Packs the subsystem index into the low and the row kind into the high 16 bits: subsystem
        // 2 in row 3 gives 2 + 2 * 0x10000 = 0x20002, which OnGridClick splits into index 2 and
        // SerialRow.
        m_rowData[r] = m_nCurrent + (r - 1) * 0x10000;
    }
    for (int j = 0; j < points; ++j) {
        const CLPData& lp = s->m_localPoints[static_cast<std::size_t>(j)];
        m_grid->SetTextMatrix(1, j + 1, lp.GetChannelLabel());
        m_grid->SetTextMatrix(2, j + 1, lp.GetSensorID());
        m_grid->SetTextMatrix(3, j + 1, lp.GetSerialNumber());
    }
    m_grid->SetRedraw(true);
}

int CDlgSubsystemSensorTable::GetRowData(int row) const
{
    return row >= 1 && row <= 3 ? m_rowData[row] : -1;
}

void CDlgSubsystemSensorTable::SetCurrentSubsystem(int i)
{
    if (i == m_nCurrent || !m_data.GetAt(i))
        return;
    // Must be set before FillGrid, which reads it to find the subsystem to show.
    m_nCurrent = i;
    // The choice belongs to a local point of the subsystem it was made for.
    EmptyChannelChoice();
    FillGrid();
}

// Works on copies of the selection: the subsystem is changed after the dialog was accepted, so
// cancelling leaves list, grid and channel choice as they were.
void CDlgSubsystemSensorTable::ChooseBundles(int i)
{
    CSSData* s = m_data.GetAt(i);
    if (!s)
        return;
    std::vector<CSensorBundle*> candidates;
    m_data.GetCandidateBundles(s->m_strName, candidates);
    std::vector<CSensorBundle*> present;
    s->GetBundles(present);
    CDlgSelectBundle dialog(this);
    dialog.SetSensorDatabase(s->m_pSensors);
    dialog.SetCandidates(candidates);
    dialog.SetSelection(present);
    if (RunDialog(dialog) != QDialog::Accepted)
        return;
    std::vector<CSensorBundle*> chosen;
    dialog.GetSelection(chosen);
    s->SetBundles(chosen);
    // New bundles can change the local points and their channels, so a choice filled for the old
    // ones must not stay open to OnChannelChosen.
    if (i == m_nCurrent)
        EmptyChannelChoice();
    FillSubsystemList();
    FillGrid();
    // The chosen bundles' sensors the database does not hold get no channel.
    ShowStatus(TellMissingBundleMembers(chosen, s->m_pSensors), MB_OK | MB_ICONEXCLAMATION);
}

void CDlgSubsystemSensorTable::EmptyChannelChoice()
{
    m_channelBox->clear();
    m_nChoiceLP = -1;
}

void CDlgSubsystemSensorTable::OnGridClick()
{
    // A row outside 1 to 3 gives -1, which must be caught before the bits are split, since -1 &
    // 0xFFFF would pass as index 65535.
    const int data = GetRowData(m_grid->GetRow());
    // Grid columns count the fixed heading column: column 3 is local point 2, and the heading
    // column gives -1, which empties the choice.
    const int lp = m_grid->GetCol() - m_grid->GetFixedCols();
    const CSSData* s = data >= 0 ? m_data.GetAt(data & 0xFFFF) : nullptr;
    if (s && (data >> 16) == UnitChannelRow && lp >= 0 && lp < static_cast<int>(s->m_localPoints.size()))
        FillChannelChoice(lp);
    else
        EmptyChannelChoice();
}

void CDlgSubsystemSensorTable::FillChannelChoice(int lp)
{
    // Emptying first also resets m_nChoiceLP, so the early return below leaves no entry that could
    // be assigned to an earlier point.
    EmptyChannelChoice();
    const CSSData* s = m_data.GetAt(m_nCurrent);
    if (!s)
        return;
    int current = -1;
    for (const SensorTableChoice& c : s->GetChannelChoices(lp, &current))
        m_channelBox->addItem(c.label, QVariant::fromValue(c.ItemData()));
    // current stays -1 unless GetChannelChoices sets it, and index -1 shows the box without a
    // chosen entry.
    m_channelBox->setCurrentIndex(current);
    m_nChoiceLP = lp;
}

void CDlgSubsystemSensorTable::OnChannelChosen(int entry)
{
    CSSData* s = m_data.GetAt(m_nCurrent);
    if (!s || m_nChoiceLP < 0 || entry < 0 || entry >= m_channelBox->count())
        return;
    // The entry's data holds two numbers: 0x00020005 passes 5 and then 2 to AssignChannel. The
    // grid is refilled only when that call returns true.
    const quint32 data = m_channelBox->itemData(entry).toUInt();
    if (s->AssignChannel(m_nChoiceLP, static_cast<int>(data & 0xFFFF), static_cast<int>(data >> 16)))
        FillGrid();
}

// A failed validation keeps the window open with the user's edits. Otherwise the message is sent
// before DestroyWindow, because the parent's handler finds the table through the registry.
void CDlgSubsystemSensorTable::OnOK()
{
    const CoreStatus status = m_data.Validate();
    if (!status.ok()) {
        ShowStatus(status, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    hide();
    SendMessage(parentWidget(), kNotifyMessage, 1, 0);
    DestroyWindow();
}

void CDlgSubsystemSensorTable::OnCancel()
{
    hide();
    SendMessage(parentWidget(), kNotifyMessage, 2, 0);
    DestroyWindow();
}

// QDialog calls this for the Escape key; passing it on to OnCancel makes the parent hear of that
// as well.
void CDlgSubsystemSensorTable::reject()
{
    OnCancel();
}

// The base class is not called, since QDialog's own handler can go through reject, which would
// send the parent the cancel message.
void CDlgSubsystemSensorTable::closeEvent(QCloseEvent* e)
{
    // The close box: no notification.
    e->accept();
    DestroyWindow();
}

// Leaving the registry at once frees the key for a new table, while deleteLater keeps this object
// alive until the slot or event handler that called here has returned.
void CDlgSubsystemSensorTable::DestroyWindow()
{
    hide();
    SensorTableRegistry::Leave(this);
    deleteLater();
}
