/*
 * Lets the user manage the acquisition units and the project's unit tables, and brings the
 * channels of the connected units into the project. The connection dialog acts on the interface
 * directly, so its changes hold at once. The table editor works on copies that reach the project
 * only on OK, while the table picker just reads the project's tables and returns the ticked
 * positions. The functions at the end run these dialogs; ConnectTLXSystem goes from having units,
 * through opening them if asked, to TakeTLXChannels, which sets the project's channel count before
 * the channel manager is built.
 */
#include "gui/acquisition/TLXConnectionDialogs.h"

#include "core/acquisition/MultiTLXInterface.h"
#include "core/acquisition/TLXDAQInterface.h"
#include "core/channels/TlxConfig.h"
#include "platform/CoreStatus.h"
#include "core/planning/TLXOmraList.h"
#include "core/planning/TLXSensorMapList.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "core/projectbase/OpenProjectDocument.h"
#include "gui/acquisition/AcqWindows.h"
#include "gui/acquisition/DlgOmraStatus.h"
#include "gui/ui/DialogRunner.h"
#include "gui/ui/EditFlexGrid.h"
#include "gui/ui/SXButton.h"
#include "gui/ui/WaitCursor.h"
#include "platform/Format.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The texts this file shows.
constexpr UINT kDisconnectFailed = 7430; // "Failed to disconnect to TLX."
} // namespace

namespace {
constexpr UINT kConnectionCaption = 21520;
constexpr UINT kConnectCaption = 21521;
constexpr UINT kDisconnectCaption = 21522;
constexpr UINT kStatusCaption = 21523;
constexpr UINT kReconnectCaption = 21524;
constexpr UINT kWaitingCaption = 21525;
constexpr UINT kWaitingText = 21526;
constexpr UINT kRegCaption = 21527;
constexpr UINT kAddCaption = 21528;
constexpr UINT kDeleteCaption = 21529;
constexpr UINT kConfirmCaption = 21530;
constexpr UINT kConfirmText = 21531;

constexpr UINT kConnectQuestion = 6167;
constexpr UINT kConnectFailed = 6071;
constexpr UINT kHardwareRead = 6168;
constexpr UINT kReadTip = 6238;
constexpr UINT kDeleteQuestion = 7017;
constexpr UINT kTableCaption = 7126;
constexpr UINT kTableInUse = 7127;
constexpr UINT kNoTableTicked = 6259;
constexpr UINT kOpenFailed = 6232;
constexpr UINT kSlotGroupCaption = 21532;

constexpr UINT kIconUp = 5025;
constexpr UINT kIconDown = 5020;
constexpr UINT kIconRead = 5039;

bool AskOk(UINT id) { return AfxMessageBox(id, MB_OKCANCEL | MB_ICONQUESTION) == IDOK; }

// The grid of the unit tables: slots down, the four positions across.
void LayOutUnitGrid(CMSFlexGrid* grid, int rowCount)
{
    // Row 0 and column 0 hold the headings, so cell (r, c) of a table is at (r + 1, c + 1) in the
    // grid. The code that fills or reads the grid relies on this shift.
    grid->SetRows(rowCount + 1);
    grid->SetCols(5);
    grid->SetFixedRows(1);
    grid->SetFixedCols(1);
    for (int r = 1; r <= rowCount; ++r)
        grid->SetTextMatrix(r, 0, Sprintf(QStringLiteral("Slot %d"), {r}));
    for (int c = 1; c <= 4; ++c)
        grid->SetTextMatrix(0, c, Sprintf(QStringLiteral("OMRA #%d"), {c}));
}
} // namespace

// ---------------------------------------------------------------- connection

CDlgTLXConnection::CDlgTLXConnection(CMultiTLXInterface* daq, QWidget* parent)
    : QDialog(parent), m_pInterface(daq ? daq : CDAQ::GetMultiInterface()), m_list(new QTreeWidget(this))
{
    // Without a daq argument the process-wide interface is used, and that may be missing too.
    // FillList and the handlers that change units therefore test m_pInterface first.
    setWindowTitle(ResString(kConnectionCaption));
    m_list->setObjectName(QStringLiteral("list%1").arg(IDC_LIST));
    m_list->setRootIsDecorated(false);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHeaderLabels({QStringLiteral("No."), QStringLiteral("IP Address")});
    m_list->setColumnWidth(0, 40);
    m_list->setColumnWidth(1, 150);

    auto* side = new QVBoxLayout;
    const std::pair<int, UINT> texts[] = {{IDC_CONNECT, kConnectCaption},
                                          {IDC_DISCONNECT, kDisconnectCaption},
                                          {IDC_STATUS, kStatusCaption},
                                          {IDC_RECONNECT, kReconnectCaption}};
    for (const auto& [id, text] : texts) {
        auto* b = new QPushButton(ResString(text), this);
        // The object name carries the control id; Button() finds the button by it.
        b->setObjectName(QStringLiteral("button%1").arg(id));
        b->setAutoDefault(false);
        m_buttons.push_back(b);
        side->addWidget(b);
    }
    for (const auto& [id, icon] : {std::pair<int, UINT>{IDC_UP, kIconUp}, std::pair<int, UINT>{IDC_DOWN, kIconDown}}) {
        auto* b = new CSXButton(this);
        b->SetDlgCtrlID(id);
        b->setObjectName(QStringLiteral("button%1").arg(id));
        b->SetIcon(icon, 16, 16);
        // Without the icon an arrow character stands in, so the button is never blank.
        if (!b->HasImage())
            b->setText(id == IDC_UP ? QStringLiteral("\u25B2") : QStringLiteral("\u25BC"));
        b->setAutoDefault(false);
        m_buttons.push_back(b);
        side->addWidget(b);
    }
    side->addStretch();
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    side->addWidget(close);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(side);
    resize(360, 260);

    // Button() gives null for an id that has not been created, so these connections have to follow
    // both loops above.
    connect(Button(IDC_CONNECT), &QPushButton::clicked, this, &CDlgTLXConnection::OnConnect);
    connect(Button(IDC_DISCONNECT), &QPushButton::clicked, this, &CDlgTLXConnection::OnDisconnect);
    connect(Button(IDC_STATUS), &QPushButton::clicked, this, &CDlgTLXConnection::OnStatus);
    connect(Button(IDC_RECONNECT), &QPushButton::clicked, this, &CDlgTLXConnection::OnReconnect);
    connect(Button(IDC_UP), &QPushButton::clicked, this, &CDlgTLXConnection::OnMoveUp);
    connect(Button(IDC_DOWN), &QPushButton::clicked, this, &CDlgTLXConnection::OnMoveDown);
    FillList();
}

CDlgTLXConnection::~CDlgTLXConnection() = default;

QPushButton* CDlgTLXConnection::Button(int id) const
{
    for (QPushButton* b : m_buttons)
        if (b->objectName() == QStringLiteral("button%1").arg(id))
            return b;
    return nullptr;
}

// Rebuilds the list from the interface, which drops the selection; callers that want to keep a row
// selected call SelectRow afterwards. A null unit still gets a row, with an empty address, so that
// rows and unit indexes stay in step.
void CDlgTLXConnection::FillList()
{
    m_list->clear();
    if (!m_pInterface)
        return;
    for (int i = 0; i < m_pInterface->GetUnitCount(); ++i) {
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(0, Sprintf(QStringLiteral("%d"), {i + 1}));
        CTLXDAQInterface* unit = m_pInterface->GetUnit(i);
        item->setText(1, unit ? unit->GetAddress() : QString());
        // The unit's index from 0 is kept apart from the shown number, which counts from 1.
        item->setData(0, Qt::UserRole, i);
    }
}

// Gives the index of the selected unit, or -1 when nothing is selected; callers must test for that
// before they use it.
int CDlgTLXConnection::SelectedRow() const
{
    const QList<QTreeWidgetItem*> items = m_list->selectedItems();
    return items.isEmpty() ? -1 : items.front()->data(0, Qt::UserRole).toInt();
}

void CDlgTLXConnection::SelectRow(int row)
{
    // A row outside the list gives no item, and the selection then stays as it is.
    if (QTreeWidgetItem* item = m_list->topLevelItem(row)) {
        m_list->setCurrentItem(item);
        item->setSelected(true);
    }
}

void CDlgTLXConnection::OnConnect()
{
    if (!m_pInterface || !AskOk(kConnectQuestion))
        return;
    CWaitCursor wait;
    // Shown without a modal loop, so the code runs on into AddUnit while the box is up. It has no
    // parent to delete it, hence the delete below, which also takes it away before any message
    // appears.
    auto* box = new CDlgConnectWaiting(nullptr);
    box->show();
    CoreStatus checked;
    const int added = m_pInterface->AddUnit(&checked);
    delete box;
    if (added)
        FillList();
    // What the check of the unit against its configuration found, then
    // whether it connected.
    ShowStatus(checked);
    if (!added)
        AfxMessageBox(kConnectFailed);
}

// Removes the selected unit. When the interface refuses, the list is left alone, as it still
// matches the units.
void CDlgTLXConnection::OnDisconnect()
{
    const int row = SelectedRow();
    if (!m_pInterface || row < 0)
        return;
    if (!m_pInterface->RemoveUnit(row)) {
        AfxMessageBox(kDisconnectFailed);
        return;
    }
    FillList();
}

void CDlgTLXConnection::OnStatus()
{
    CDlgOmraStatus::CModal status(m_pInterface, this);
    status.DoModal();
}

// Opens the units already in the list again, after asking. A failure shows first the details from
// the status and then the general message.
void CDlgTLXConnection::OnReconnect()
{
    if (!m_pInterface || !AskOk(kConnectQuestion))
        return;
    CWaitCursor wait;
    auto* box = new CDlgConnectWaiting(nullptr);
    box->show();
    const CoreStatus opened = m_pInterface->OpenUnits();
    delete box;
    ShowStatus(opened);
    if (!opened.ok())
        AfxMessageBox(kConnectFailed);
}

void CDlgTLXConnection::OnMoveUp()
{
    const int row = SelectedRow();
    // This covers both no selection (-1) and the first row (0), which has nothing above it.
    if (!m_pInterface || row <= 0)
        return;
    m_pInterface->SwapUnits(row, row - 1);
    // Refilling loses the selection, so the moved unit is selected again at its new place. With
    // row 2 selected, units 2 and 1 change places and row 1 ends up selected; further clicks keep
    // moving the same unit.
    FillList();
    SelectRow(row - 1);
}

void CDlgTLXConnection::OnMoveDown()
{
    const int row = SelectedRow();
    // The last unit has nothing below it: with three units, row 2 stops here because 2 >= 3 - 1.
    if (!m_pInterface || row < 0 || row >= m_pInterface->GetUnitCount() - 1)
        return;
    m_pInterface->SwapUnits(row, row + 1);
    FillList();
    SelectRow(row + 1);
}

// ---------------------------------------------------------------- waiting

CDlgConnectWaiting::CDlgConnectWaiting(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(ResString(kWaitingCaption));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(ResString(kWaitingText), this));
}

void CDlgConnectWaiting::showEvent(QShowEvent* e)
{
    // The frame size is needed for centring, so this is done when the dialog is shown and not in
    // the constructor. frameGeometry() includes the title bar, and move() places the frame's
    // corner, so the whole window is centred in the area that taskbars leave free.
    QDialog::showEvent(e);
    if (const QScreen* screen = this->screen()) {
        QRect r = frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
}

// ---------------------------------------------------------------- unit tables

CDlgRegTLXOmra::CDlgRegTLXOmra(CVARNOProject* root, QWidget* parent)
    : QDialog(parent), m_pRoot(root),
      m_nRowCount(std::min(UnitTableRowCount(root ? root->GetChannelCount() : 0), static_cast<int>(CTLXOmraList::kSlots))),
      m_list(new QListWidget(this)), m_grid(new CEditFlexGrid(this)), m_read(new CSXButton(this))
{
    // Whichever way the dialog is opened, a table a plan of the project
    // uses stays.
    m_inUse = [root](int systemNo) {
        // The lambda keeps the plain root pointer, so the project has to outlive the dialog. A
        // project without a plan list has no table in use.
        const CTLXSensorMapList* plans = root ? root->GetSensorMapList() : nullptr;
        return plans && plans->HasMapForSystem(systemNo);
    };
    setWindowTitle(ResString(kRegCaption));
    m_list->setObjectName(QStringLiteral("list%1").arg(IDC_LIST));
    m_grid->setObjectName(QStringLiteral("grid%1").arg(IDC_GRID));
    m_read->SetDlgCtrlID(IDC_READ);
    m_read->setObjectName(QStringLiteral("button%1").arg(IDC_READ));
    m_read->SetIcon(kIconRead, 16, 16);
    if (!m_read->HasImage())
        m_read->setText(QStringLiteral("..."));
    m_read->setToolTip(ResString(kReadTip));
    m_read->setAutoDefault(false);
    auto* add = new QPushButton(ResString(kAddCaption), this);
    add->setObjectName(QStringLiteral("button%1").arg(IDC_ADD));
    add->setAutoDefault(false);
    auto* remove = new QPushButton(ResString(kDeleteCaption), this);
    remove->setObjectName(QStringLiteral("button%1").arg(IDC_DELETE));
    remove->setAutoDefault(false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgRegTLXOmra::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* left = new QVBoxLayout;
    left->addWidget(m_list, 1);
    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(add);
    listButtons->addWidget(remove);
    left->addLayout(listButtons);
    auto* right = new QVBoxLayout;
    auto* tools = new QHBoxLayout;
    tools->addWidget(m_read);
    tools->addStretch();
    right->addLayout(tools);
    right->addWidget(m_grid, 1);
    auto* body = new QHBoxLayout;
    body->addLayout(left);
    body->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(buttons);
    resize(680, 360);

    // Working copies of the root's tables.
    if (m_pRoot)
        for (const CTLXOmraList* t : m_pRoot->GetOmraLists()) {
            // Edits go to these copies, so Cancel leaves the project as it was. All slots are
            // copied and not just the rows the grid shows, because accept replaces the project's
            // tables with these and the hidden slots would otherwise be lost.
            auto copy = std::make_unique<CTLXOmraList>(t->GetSystemNo());
            for (int r = 0; r < CTLXOmraList::kSlots; ++r)
                for (int c = 0; c < CTLXOmraList::kPositions; ++c)
                    copy->SetText(r, c, t->GetText(r, c));
            m_tables.push_back(std::move(copy));
        }

    // m_nRowCount follows from the project's channel count, taken as 0 without a project, and is
    // capped at kSlots, so that the grid has no row for a slot the tables lack.
    LayOutUnitGrid(m_grid, m_nRowCount);
    connect(m_grid, &CMSFlexGrid::DblClick, m_grid, [this] { m_grid->BeginCellEdit(); });

    // Clearing, filling and selecting in code also change the current row. Without the m_filling
    // test OnSelectTable would then run and store the grid into a table halfway through a rebuild.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_filling)
            OnSelectTable(row);
    });
    connect(m_read, &QPushButton::clicked, this, &CDlgRegTLXOmra::OnReadHardware);
    connect(add, &QPushButton::clicked, this, &CDlgRegTLXOmra::OnAdd);
    connect(remove, &QPushButton::clicked, this, &CDlgRegTLXOmra::OnDelete);

    // The order matters: Select needs the rows that FillList makes, and ShowTable shows the table
    // that Select has set. Without tables the selection is -1 and the grid stays blank.
    FillList();
    Select(m_tables.empty() ? -1 : 0);
    ShowTable();
}

CDlgRegTLXOmra::~CDlgRegTLXOmra() = default;

// Takes a position in m_tables, not a system number, and does not check it; callers pass a valid
// one.
QString CDlgRegTLXOmra::Caption(int i) const
{
    return FormatResString(kTableCaption, {m_tables[static_cast<std::size_t>(i)]->GetSystemNo()});
}

// Rebuilds the list to match m_tables. It leaves m_nSelected alone, so after tables were added or
// removed a call to Select has to follow.
void CDlgRegTLXOmra::FillList()
{
    m_filling = true;
    m_list->clear();
    for (int i = 0; i < GetTableCount(); ++i) {
        auto* item = new QListWidgetItem(Caption(i), m_list);
        item->setData(Qt::UserRole, i);
    }
    m_filling = false;
}

// Moves the selection from code. m_filling keeps the list's signal from OnSelectTable, so
// m_nSelected is set here directly; the grid is neither stored nor refreshed, which is left to the
// caller.
void CDlgRegTLXOmra::Select(int row)
{
    m_nSelected = row;
    m_filling = true;
    m_list->setCurrentRow(row);
    m_filling = false;
}

void CDlgRegTLXOmra::ShowTable()
{
    // The cells are blanked first, so nothing of the former table is left when no table is
    // selected.
    for (int r = 1; r <= m_nRowCount; ++r)
        for (int c = 1; c <= 4; ++c)
            m_grid->SetTextMatrix(r, c, QString());
    if (m_nSelected < 0 || m_nSelected >= GetTableCount()) {
        m_grid->SetTextMatrix(0, 0, QString());
        return;
    }
    m_grid->SetTextMatrix(0, 0, Caption(m_nSelected));
    const UnitTableCells cells = UnitTableCellsOf(*m_tables[static_cast<std::size_t>(m_nSelected)], m_nRowCount);
    for (int r = 0; r < static_cast<int>(cells.size()); ++r)
        for (int c = 0; c < 4; ++c)
            m_grid->SetTextMatrix(r + 1, c + 1, cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
}

// Writes the grid back into the selected table. With no valid selection there is nothing to store,
// and that counts as success. FALSE means that the table was refused and the user has been told;
// the caller must then stay on this table, so that the entries in the grid can be corrected.
BOOL CDlgRegTLXOmra::StoreTable()
{
    if (m_nSelected < 0 || m_nSelected >= GetTableCount())
        return TRUE;
    UnitTableCells cells(static_cast<std::size_t>(m_nRowCount));
    for (int r = 0; r < m_nRowCount; ++r)
        for (int c = 0; c < 4; ++c)
            cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = m_grid->GetTextMatrix(r + 1, c + 1);
    // The grid shows the cells in normal form even when a repeat stops the
    // store; the repeat is told once, by the store's status below.
    UnitTableCells shown = cells;
    (void)NormaliseUnitTable(shown);
    for (int r = 0; r < m_nRowCount; ++r)
        for (int c = 0; c < 4; ++c)
            m_grid->SetTextMatrix(r + 1, c + 1, shown[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
    // The cells go in as they were typed and not as the normalised copy, so the status speaks of
    // the user's own entries.
    const CoreStatus status = StoreUnitTable(cells, *m_tables[static_cast<std::size_t>(m_nSelected)]);
    if (!status.ok()) {
        ShowStatus(status);
        return FALSE;
    }
    return TRUE;
}

// Runs when the user picks another row. The list has already moved by then, but m_nSelected still
// names the table whose cells are in the grid.
void CDlgRegTLXOmra::OnSelectTable(int row)
{
    if (row == m_nSelected)
        return;
    // Storing has to come before Select(row), because StoreTable writes to the table m_nSelected
    // names. If the user goes from table 0 to table 2 and table 0 is refused, the list jumps back
    // to 0 and the grid keeps the entries.
    if (!StoreTable()) {
        Select(m_nSelected);
        return;
    }
    Select(row);
    ShowTable();
}

// Fills the grid with the layout found in the hardware. Only the grid changes here; the selected
// table takes the cells over at the next StoreTable, when another table is picked or on OK.
void CDlgRegTLXOmra::OnReadHardware()
{
    if (!MakeAcqSystemReady(0, 0))
        return;
    CTlxOmraChMgr model;
    {
        // The inner block ends the wait cursor before the message box opens. Without an interface
        // the model stays as constructed.
        CWaitCursor wait;
        if (CMultiTLXInterface* multi = CDAQ::GetMultiInterface())
            model.CopyFrom(multi->GetChannelManager());
    }
    const UnitTableCells cells = UnitTableFromModel(model, m_nRowCount);
    for (int r = 0; r < m_nRowCount; ++r)
        for (int c = 0; c < 4; ++c)
            m_grid->SetTextMatrix(r + 1, c + 1, cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
    AfxMessageBox(kHardwareRead, MB_ICONINFORMATION);
}

void CDlgRegTLXOmra::OnAdd()
{
    // A project without tables (a plan workbook listed none) starts again
    // with an empty first table, as a new project has.
    if (m_tables.empty()) {
        m_tables.push_back(std::make_unique<CTLXOmraList>(0));
        FillList();
        Select(0);
        ShowTable();
        return;
    }
    // The new table starts as a copy of the selected one, or of the first when none is selected.
    const int from = m_nSelected >= 0 ? m_nSelected : 0;
    // NextUnitTableSystemNo takes plain pointers. They are only borrowed for the call, and
    // m_tables keeps the ownership.
    std::vector<CTLXOmraList*> pointers;
    for (const auto& t : m_tables)
        pointers.push_back(t.get());
    auto table = std::make_unique<CTLXOmraList>(NextUnitTableSystemNo(pointers));
    for (int r = 0; r < CTLXOmraList::kSlots; ++r)
        for (int c = 0; c < CTLXOmraList::kPositions; ++c)
            table->SetText(r, c, m_tables[static_cast<std::size_t>(from)]->GetText(r, c));
    m_tables.push_back(std::move(table));
    FillList();
    Select(GetTableCount() - 1);
    ShowTable();
}

void CDlgRegTLXOmra::OnDelete()
{
    // The first table cannot be deleted, and the same test catches a selection of -1. Position 0
    // therefore still exists when it is selected after the deletion.
    if (m_nSelected <= 0 || m_nSelected >= GetTableCount())
        return;
    // Built before the table goes, as both messages below name it.
    const QString caption = Caption(m_nSelected);
    // A table that a plan uses is refused before the user is asked to confirm anything.
    if (m_inUse && m_inUse(m_tables[static_cast<std::size_t>(m_nSelected)]->GetSystemNo())) {
        AfxMessageBox(FormatResString(kTableInUse, {caption}));
        return;
    }
    if (AfxMessageBox(FormatResString(kDeleteQuestion, {caption}), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    m_tables.erase(m_tables.begin() + m_nSelected);
    FillList();
    Select(0);
    ShowTable();
}

void CDlgRegTLXOmra::accept()
{
    // The grid may hold entries that were not stored yet. If they are refused, the dialog stays
    // open and the project is not touched.
    if (!StoreTable())
        return;
    if (m_pRoot) {
        // The project takes over the working copies in place of its former tables, so pointers to
        // those should not be kept across this dialog. The clear() gives the moved-from vector a
        // definite empty state. The document is marked as modified even when no cell was changed.
        m_pRoot->SetOmraLists(std::move(m_tables));
        m_tables.clear();
        if (IProjectDocument* doc = OpenProjectDocument())
            doc->SetModifiedFlag(TRUE);
    }
    QDialog::accept();
}

// ---------------------------------------------------------------- table picker

CDlgRegSlotGroup::CDlgRegSlotGroup(const CVARNOProject* root, QWidget* parent)
    : QDialog(parent),
      m_nRowCount(std::min(UnitTableRowCount(root ? root->GetChannelCount() : 0), static_cast<int>(CTLXOmraList::kSlots))),
      m_list(new QListWidget(this)), m_grid(new CMSFlexGrid(this))
{
    setWindowTitle(ResString(kSlotGroupCaption));
    m_list->setObjectName(QStringLiteral("list%1").arg(IDC_LIST));
    m_grid->setObjectName(QStringLiteral("grid%1").arg(IDC_GRID));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgRegSlotGroup::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* body = new QHBoxLayout;
    body->addWidget(m_list);
    body->addWidget(m_grid, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(buttons);
    resize(640, 320);

    // These are the project's own tables and not copies, so the project must keep them while the
    // dialog is open.
    if (root)
        for (const CTLXOmraList* t : root->GetOmraLists())
            m_tables.push_back(t);
    LayOutUnitGrid(m_grid, m_nRowCount);
    for (int i = 0; i < static_cast<int>(m_tables.size()); ++i) {
        auto* item = new QListWidgetItem(FormatResString(kTableCaption, {m_tables[static_cast<std::size_t>(i)]->GetSystemNo()}), m_list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // A list item shows a check box only once it has a check state. The ticks make up the
        // result; the highlighted row just decides which table the grid shows.
        item->setCheckState(Qt::Unchecked);
        item->setData(Qt::UserRole, i);
    }
    // Connected after the list is filled, so filling it cannot call OnSelectTable.
    connect(m_list, &QListWidget::currentRowChanged, this, &CDlgRegSlotGroup::OnSelectTable);
    ShowTable();
}

CDlgRegSlotGroup::~CDlgRegSlotGroup() = default;

// Nothing is stored before the switch, unlike in the table editor, because this dialog never reads
// its grid back. A row of -1 is allowed and blanks the grid.
void CDlgRegSlotGroup::OnSelectTable(int row)
{
    m_nSelected = row;
    ShowTable();
}

void CDlgRegSlotGroup::ShowTable()
{
    for (int r = 1; r <= m_nRowCount; ++r)
        for (int c = 1; c <= 4; ++c)
            m_grid->SetTextMatrix(r, c, QString());
    if (m_nSelected < 0 || m_nSelected >= static_cast<int>(m_tables.size())) {
        m_grid->SetTextMatrix(0, 0, QString());
        return;
    }
    const CTLXOmraList& table = *m_tables[static_cast<std::size_t>(m_nSelected)];
    m_grid->SetTextMatrix(0, 0, FormatResString(kTableCaption, {table.GetSystemNo()}));
    const UnitTableCells cells = UnitTableCellsOf(table, m_nRowCount);
    for (int r = 0; r < static_cast<int>(cells.size()); ++r)
        for (int c = 0; c < 4; ++c)
            m_grid->SetTextMatrix(r + 1, c + 1, cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
}

// Collects the ticked tables as positions in the project's list, in ascending order, and not as
// system numbers: ticks on the first and third table give 0 and 2. With no tick the dialog tells
// the user and stays open, so an accepted result is never empty.
void CDlgRegSlotGroup::accept()
{
    // OK can be pressed again after a refusal, so each attempt starts with an empty result.
    m_result.clear();
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->checkState() == Qt::Checked)
            m_result.push_back(m_list->item(i)->data(Qt::UserRole).toInt());
    if (m_result.empty()) {
        AfxMessageBox(kNoTableTicked);
        return;
    }
    QDialog::accept();
}

// ---------------------------------------------------------------- hardware question

CDlgConfirmInitHardware::CDlgConfirmInitHardware(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(ResString(kConfirmCaption));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(ResString(kConfirmText), this));
    layout->addWidget(buttons);
}

// ---------------------------------------------------------------- entry points

BOOL ConnectTLXSystem(int force, int ask, QWidget* parent)
{
    CMultiTLXInterface* multi = CDAQ::GetMultiInterface();
    if (!multi)
        return FALSE;
    if (multi->GetUnitCount() == 0) {
        // The dialog's result is not used, because it changes the interface directly; the unit
        // count afterwards tells whether there is something to work with.
        RunTLXConnectionDialog(multi, parent);
        if (multi->GetUnitCount() == 0)
            return FALSE;
    }
    if (force == 1 || (ask == 1 && ConfirmInitHardware(parent))) {
        CWaitCursor wait;
        const CoreStatus opened = multi->OpenUnits();
        ShowStatus(opened);
        // A failed opening ends here, before the project's channel count is touched.
        if (!opened.ok()) {
            AfxMessageBox(kOpenFailed);
            return FALSE;
        }
    }
    return TakeTLXChannels(*multi);
}

// Brings the project's channel count in line with the units and then builds the channel manager,
// whose success is the result. Without an open project the first part is skipped and the manager
// is still built.
BOOL TakeTLXChannels(CMultiTLXInterface& multi)
{
    CVARNODoc* doc = GetOpenProjectDocument();
    if (CVARNOProject* root = doc ? doc->GetProject() : nullptr) {
        const int channels = multi.GetChannelCount();
        // A count the project already has is not set again, so merely connecting does not mark the
        // document as modified.
        if (!root->HasChannelCount(channels)) {
            root->SetChannelCount(channels);
            doc->SetModifiedFlag(TRUE);
        }
    }
    return multi.BuildChannelManager() ? TRUE : FALSE;
}

// Runs the connection dialog as a command of its own. Unlike ConnectTLXSystem it does not open the
// units afterwards and just takes their channels.
void RunConnectionCommand(QWidget* parent)
{
    CMultiTLXInterface* multi = CDAQ::GetMultiInterface();
    if (!multi)
        return;
    RunTLXConnectionDialog(multi, parent);
    // Without a unit there are no channels to take: the project keeps its
    // counts, as the connection step leaves them.
    if (multi->GetUnitCount() == 0)
        return;
    TakeTLXChannels(*multi);
}

int RunTLXConnectionDialog(CMultiTLXInterface* daq, QWidget* parent)
{
    CDlgTLXConnection dialog(daq, parent);
    return RunDialog(dialog);
}

// TRUE means OK was pressed and the tables are already in the project, so the caller has nothing
// left to store.
BOOL RunRegTLXOmraDialog(CVARNOProject* root, QWidget* parent)
{
    CDlgRegTLXOmra dialog(root, parent);
    return RunDialog(dialog) == QDialog::Accepted ? TRUE : FALSE;
}

// On Cancel positions keeps what the caller had in it; on OK it is replaced by the ticked
// positions.
BOOL PickUnitTables(const CVARNOProject* root, std::vector<int>& positions, QWidget* parent)
{
    CDlgRegSlotGroup dialog(root, parent);
    if (RunDialog(dialog) != QDialog::Accepted)
        return FALSE;
    positions = dialog.GetResult();
    return TRUE;
}

BOOL ConfirmInitHardware(QWidget* parent)
{
    CDlgConfirmInitHardware dialog(parent);
    return RunDialog(dialog) == QDialog::Accepted ? TRUE : FALSE;
}
