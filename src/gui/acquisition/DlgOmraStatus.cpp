/*
 * Shows the acquisition units as a coloured grid, either in a single modeless window or in a modal
 * run. The constructor and the refresh button both go through Refresh, which can open the hardware
 * again, rebuilds the chain rows from the channel manager and has ShowGrid paint them. The modal
 * flag chosen at construction decides how the window closes and who deletes it.
 */
#include "gui/acquisition/DlgOmraStatus.h"

#include "core/acquisition/MultiTLXInterface.h"
#include "core/channels/TlxConfig.h"
#include "platform/CoreStatus.h"
#include "gui/ui/ColorStaticST.h"
#include "gui/ui/DialogRunner.h"
#include "gui/ui/KeyedWindows.h"
#include "gui/ui/MSFlexGrid.h"
#include "gui/ui/WaitCursor.h"
#include "platform/Resources.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr UINT kCaption = 21510;
constexpr UINT kRefreshCaption = 21511;
constexpr UINT kGreenLegend = 21512;
constexpr UINT kYellowLegend = 21513;

// Flex grid alignment: centre, centre.
constexpr int kCentre = 4;

using OpenStatus = CSingleWindow<CDlgOmraStatus>;

} // namespace

CDlgOmraStatus::CModal::CModal(CMultiTLXInterface* daq, QWidget* parent) : m_dialog(new CDlgOmraStatus(daq, 1, parent)) {}
// The modal dialog does not delete itself on close, so it stays readable through Dialog() after
// DoModal until this object goes.
CDlgOmraStatus::CModal::~CModal() { delete m_dialog; }
int CDlgOmraStatus::CModal::DoModal() { return RunDialog(*m_dialog); }

// While a window is open it is reused, and daq and parent are then ignored; they count only when a
// new one is made.
CDlgOmraStatus* CDlgOmraStatus::CreateInstance(CMultiTLXInterface* daq, QWidget* parent)
{
    CDlgOmraStatus* status = OpenStatus::Get();
    if (!status) {
        status = OpenStatus::Create([&] { return new CDlgOmraStatus(daq, 0, parent); });
        status->setAttribute(Qt::WA_DeleteOnClose);
    }
    status->showNormal();
    status->raise();
    return status;
}

CDlgOmraStatus* CDlgOmraStatus::GetInstance() { return OpenStatus::Get(); }

void CDlgOmraStatus::DestroyInstance() { OpenStatus::Destroy(); }

CDlgOmraStatus::CDlgOmraStatus(CMultiTLXInterface* daq, int modal, QWidget* parent)
    : QDialog(parent), m_pInterface(daq), m_bModal(modal), m_grid(new CMSFlexGrid(this)),
      m_green(new CColorStaticST(this)), m_yellow(new CColorStaticST(this)),
      m_refresh(new QPushButton(ResString(kRefreshCaption), this))
{
    setWindowTitle(ResString(kCaption));
    setModal(modal != 0);
    m_grid->setObjectName(QStringLiteral("grid%1").arg(IDC_GRID));
    m_refresh->setObjectName(QStringLiteral("button%1").arg(IDC_REFRESH));
    // Keeps Enter in the dialog from pressing the button and so reopening the hardware.
    m_refresh->setAutoDefault(false);
    m_green->SetDlgCtrlID(IDC_GREEN);
    m_yellow->SetDlgCtrlID(IDC_YELLOW);
    m_green->SetBackColor(kGreen);
    m_yellow->SetBackColor(kYellow);
    m_green->setFixedSize(24, 16);
    m_yellow->setFixedSize(24, 16);

    auto* top = new QHBoxLayout;
    top->addWidget(m_refresh);
    top->addStretch();
    top->addWidget(m_green);
    top->addWidget(new QLabel(ResString(kGreenLegend), this));
    top->addWidget(m_yellow);
    top->addWidget(new QLabel(ResString(kYellowLegend), this));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    resize(760, 320);

    connect(m_refresh, &QPushButton::clicked, this, [this] {
        CWaitCursor wait;
        Refresh(TRUE);
    });

    CWaitCursor wait;
    // The first fill shows the units as they already are, without opening them again.
    Refresh(FALSE);
}

CDlgOmraStatus::~CDlgOmraStatus() { OpenStatus::Leave(this); }

BOOL CDlgOmraStatus::Refresh(BOOL reopen)
{
    if (!m_pInterface)
        return FALSE;
    // The units are opened before the channel manager is built from them. Either failure returns
    // before m_chains is replaced, so the old grid stays.
    if (reopen) {
        const CoreStatus opened = m_pInterface->OpenUnits();
        // Called for success and failure alike, ahead of the early return.
        ShowStatus(opened);
        if (!opened.ok() || !m_pInterface->BuildChannelManager())
            return FALSE;
    }
    m_chains = BuildOmraChains(m_pInterface->GetChannelManager());
    ShowGrid();
    return TRUE;
}

void CDlgOmraStatus::ShowGrid()
{
    m_grid->Clear();
    // One row more than the chains for the header: 3 chains give 4 rows.
    m_grid->SetRows(static_cast<int>(m_chains.size()) + 1);
    m_grid->SetCols(9);
    m_grid->SetFixedRows(1);
    m_grid->SetFixedCols(1);
    m_grid->SetColWidth(0, 1600);
    m_grid->SetTextMatrix(0, 0, QStringLiteral("Slot - Chain"));
    for (int c = 1; c < 9; ++c) {
        m_grid->SetColWidth(c, 800);
        m_grid->SetColAlignment(c, kCentre);
        m_grid->SetTextMatrix(0, c, OmraColumnHeader(c));
    }
    for (int r = 0; r < static_cast<int>(m_chains.size()); ++r) {
        const OmraChainRow& row = m_chains[static_cast<std::size_t>(r)];
        m_grid->SetRowHeight(r + 1, 500);
        m_grid->SetTextMatrix(r + 1, 0, OmraChainLabel(row));
        // A chain holds at most eight channels; any more have no column.
        const int shown = std::min<int>(static_cast<int>(row.channels.size()), 8);
        // Column 0 holds the chain label, so channel k goes to column k + 1 and the eighth channel
        // (k = 7) to the last column, 8.
        for (int k = 0; k < shown; ++k) {
            const CTlxOmraChInfo& ch = *row.channels[static_cast<std::size_t>(k)];
            m_grid->SetTextMatrix(r + 1, k + 1, OmraCellText(ch));
            m_grid->SetCellAlignment(r + 1, k + 1, kCentre);
            const bool marked = OmraCellMarked(ch);
            m_grid->SetCellBackColor(r + 1, k + 1, marked ? kYellow : kGreen);
            if (marked)
                m_bMarked = TRUE;
        }
    }
}

// The modeless window leaves through close(), so that closeEvent and the delete-on-close setting
// take effect.
void CDlgOmraStatus::reject()
{
    if (m_bModal)
        QDialog::reject();
    else
        close();
}

// The base handler calls reject(), which for the modeless window calls close() again; accepting
// the event directly avoids that loop.
void CDlgOmraStatus::closeEvent(QCloseEvent* e)
{
    if (m_bModal) {
        QDialog::closeEvent(e);
        return;
    }
    // The modeless window goes away (deleted on close).
    e->accept();
}
