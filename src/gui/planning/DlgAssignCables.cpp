/*
 * Shows a grid with one row per slot and keeps the cable of each slot in m_cables, which the grid
 * only displays. SetCables fills both and has to run before the dialog is shown. When the user
 * picks a cable, OnCellChanged updates m_cables and rewrites the row that held that cable, so the
 * assignment stays one to one.
 */
#include "gui/planning/DlgAssignCables.h"

#include "core/planning/CableMap.h"
#include "gui/ui/ControlRules.h"
#include "gui/ui/EmbeddedGridWnd.h"
#include "gui/ui/GridCellTypes.h"
#include "platform/Format.h"
#include "platform/Resources.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr UINT kCaption = 23151;
constexpr int kSlotWidth = 80;
constexpr int kCableWidth = 100;
constexpr int kRowHeight = 20;

// The value of a cable's cell: its entry of the choice list.
QString CableValue(int cable) { return Sprintf(QStringLiteral("Cable %d"), {cable + 1}); }
} // namespace

CDlgAssignCables::CDlgAssignCables(QWidget* parent) : QDialog(parent), m_grid(new CEmbeddedGridWnd(this))
{
    setWindowTitle(ResString(kCaption));
    m_grid->setObjectName(QStringLiteral("grid%1").arg(IDC_GRID));
    m_grid->SetFontName(QStringLiteral("MS UI Gothic"));
    m_grid->SetFontSize(9);
    connect(m_grid, &CEmbeddedGridWnd::CellChangedByUser, this, &CDlgAssignCables::OnCellChanged);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Buttons in a dialog are auto-default by themselves and would answer Enter; together with
    // keyPressEvent this keeps Enter from closing the dialog.
    for (QAbstractButton* button : box->buttons())
        if (auto* push = qobject_cast<QPushButton*>(button))
            push->setAutoDefault(false);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(box);
    resize(260, 320);
}

void CDlgAssignCables::SetCables(const std::vector<int>& cables)
{
    // m_ticked keeps the given order for the choice list, while m_cables is reordered by the
    // user's exchanges.
    m_ticked = cables;
    m_cables = cables;
    BuildGrid();
}

void CDlgAssignCables::BuildGrid()
{
    const int n = static_cast<int>(m_cables.size());
    m_grid->SetRedraw(false);
    CGridCellTypes* types = CGridCellTypes::Of(m_grid);
    // A rebuild drops the drop-downs of the previous rows first.
    types->Clear();
    m_grid->Clear();
    m_grid->SetCols(2);
    // Row 0 holds the headings, so slot i is grid row i and element i - 1 of m_cables.
    m_grid->SetRows(n + 1);
    m_grid->SetFixedRows(1);
    m_grid->SetFixedCols(1);
    m_grid->SetColWidth(0, m_grid->PixelsToTwipsX(kSlotWidth));
    m_grid->SetColWidth(1, m_grid->PixelsToTwipsX(kCableWidth));
    m_grid->SetTextMatrix(0, 0, QStringLiteral("Slot"));
    m_grid->SetTextMatrix(0, 1, QStringLiteral("Cable ID"));
    m_grid->SetCellFontBold(0, 0, true);
    m_grid->SetCellFontBold(0, 1, true);
    m_grid->SetRowHeight(0, m_grid->PixelsToTwipsY(kRowHeight));
    const QString choices = CableChoiceList(m_ticked);
    for (int i = 1; i <= n; ++i) {
        m_grid->SetRowHeight(i, m_grid->PixelsToTwipsY(kRowHeight));
        m_grid->SetTextMatrix(i, 0, Sprintf(QStringLiteral("Slot %d"), {i}));
        m_grid->SetCellFontBold(i, 0, true);
        // Indices count from 0 and the text from 1: cable 0 reads "Cable 1".
        m_grid->SetTextMatrix(i, 1, CableValue(m_cables[static_cast<std::size_t>(i - 1)]));
        types->SetDropDown(i, 1, choices);
    }
    m_grid->SetRedraw(true);
}

void CDlgAssignCables::OnCellChanged(int cell)
{
    const int row = CellRow(cell);
    if (row < 1 || row > static_cast<int>(m_cables.size()))
        return;
    const int number = CableNumberOfText(m_grid->GetTextMatrix(row, 1));
    // With cables {0, 2, 5}, choosing "Cable 6" in row 1 gives {5, 2, 0}; other is 2, so row 3 is
    // rewritten as "Cable 1". A negative result means no other row changed.
    const int other = ExchangeCable(m_cables, row - 1, number);
    if (other >= 0)
        m_grid->SetTextMatrix(other + 1, 1, CableValue(m_cables[static_cast<std::size_t>(other)]));
}

void CDlgAssignCables::keyPressEvent(QKeyEvent* event)
{
    // Accepting the key here keeps it from QDialog, which would press the default button. Other
    // keys, Escape among them, still go there.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
