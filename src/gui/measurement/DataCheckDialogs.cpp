#include "gui/measurement/DataCheckDialogs.h"

#include "core/measurement/DaqDataCheck.h"
#include "core/measurement/ExpData.h"
#include "gui/ui/DataExchange.h"
#include "gui/ui/DialogRunner.h"
#include "gui/ui/KeyedWindows.h"
#include "gui/ui/WaitCursor.h"
#include "platform/Resources.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr UINT kCheckCaption = 21370;
constexpr UINT kOptionsButton = 21371;
constexpr UINT kOptionCaption = 21372;
constexpr UINT kInputRangeLabel = 21373;
constexpr UINT kOverLoadLabel = 21374;
constexpr UINT kCheckLegend = 23479;
constexpr UINT kOverLoadTip = 23480;
constexpr UINT kInputRangeTip = 23481;

// Column widths of the grid in twips, and twips per pixel at 96 dpi.
constexpr int kColumnTwips[4] = {2700, 1050, 400, 400};
constexpr int kTwipsPerPixel = 15;

using OpenCheck = CSingleWindow<CDlgDaqDataCheck>;

} // namespace

CDlgDaqDataCheck* CDlgDaqDataCheck::Create(CMElement* element, QWidget* parent)
{
    CDlgDaqDataCheck* dialog =
        OpenCheck::Create([element, parent] { return new CDlgDaqDataCheck(element, parent); });
    if (dialog)
        dialog->show();
    return dialog;
}

CDlgDaqDataCheck* CDlgDaqDataCheck::GetInstance()
{
    return OpenCheck::Get();
}

void CDlgDaqDataCheck::DestroyInstance()
{
    OpenCheck::Destroy();
}

CDlgDaqDataCheck::CDlgDaqDataCheck(CMElement* element, QWidget* parent)
    : QDialog(parent), m_pElement(element), m_combo(new QComboBox(this)), m_grid(new QTableWidget(this)),
      m_options(new QPushButton(ResString(kOptionsButton), this))
{
    setWindowTitle(ResString(kCheckCaption));
    FitDialogToTitle(*this);
    setModal(false);
    m_combo->setObjectName(QStringLiteral("combo%1").arg(IDC_ELEMENT));
    m_grid->setObjectName(QStringLiteral("grid%1").arg(IDC_GRID));
    m_options->setObjectName(QStringLiteral("button%1").arg(IDC_OPTIONS));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->setVisible(false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_options, &QPushButton::clicked, this, &CDlgDaqDataCheck::OnOptions);
    connect(m_combo, &QComboBox::activated, this, &CDlgDaqDataCheck::OnElementChosen);
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int) { OnGridClicked(row); });

    auto* top = new QHBoxLayout;
    top->addWidget(m_combo, 1);
    top->addWidget(m_options);
    // What the check columns and their marks mean.
    m_legend = new QLabel(ResString(kCheckLegend), this);
    m_legend->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid);
    layout->addWidget(m_legend);
    layout->addWidget(buttons);

    m_combo->addItem(element ? element->GetName() : QString());
    m_combo->setCurrentIndex(0);
    OnElementChosen();
}

CDlgDaqDataCheck::~CDlgDaqDataCheck()
{
    OpenCheck::Leave(this);
}

void CDlgDaqDataCheck::done(int result)
{
    QDialog::done(result);
    OpenCheck::Leave(this);
    deleteLater();
}

void CDlgDaqDataCheck::OnElementChosen()
{
    CWaitCursor wait;
    m_pCheck.reset();
    m_pCheck = std::make_unique<CDaqDataCheck>(m_pElement);
    m_combo->setCurrentIndex(0);
    FillGrid();
}

void CDlgDaqDataCheck::FillGrid()
{
    m_grid->clear();
    const CMElementList empty;
    const CMElementList& sets = m_pCheck ? m_pCheck->GetErrorDataSets() : empty;
    m_grid->setColumnCount(4);
    m_grid->setRowCount(sets.GetSize());
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Src LP#"), QStringLiteral("Repeat#"), QStringLiteral("1"),
                                       QStringLiteral("2")});
    m_grid->horizontalHeaderItem(2)->setToolTip(ResString(kOverLoadTip));
    m_grid->horizontalHeaderItem(3)->setToolTip(ResString(kInputRangeTip));
    for (int r = 0; r < sets.GetSize(); ++r) {
        const CMElement* set = sets[r];
        const CMElement* excitation = set ? set->GetOwner() : nullptr;
        m_grid->setItem(r, 0, new QTableWidgetItem(excitation ? excitation->GetName() : QString()));
        m_grid->setItem(r, 1, new QTableWidgetItem(set ? set->GetName() : QString()));
        for (int c = 2; c < 4; ++c) {
            auto* cell = new QTableWidgetItem;
            cell->setTextAlignment(Qt::AlignCenter);
            m_grid->setItem(r, c, cell);
        }
    }
    const CDaqDataError* checks[2] = {m_pCheck ? m_pCheck->GetOverLoadErrors() : nullptr,
                                      m_pCheck ? m_pCheck->GetInputRangeErrors() : nullptr};
    for (int k = 0; k < 2; ++k) {
        const int column = 2 + k;
        if (!checks[k]) {
            for (int r = 0; r < sets.GetSize(); ++r)
                m_grid->item(r, column)->setBackground(QColor::fromRgb(kNoCheckColour));
            continue;
        }
        for (const CMElement* datum : checks[k]->GetDataList()) {
            const int r = datum ? sets.Index(datum->GetOwner()) : -1;
            if (r < 0)
                continue;
            QTableWidgetItem* cell = m_grid->item(r, column);
            cell->setText(QStringLiteral("X"));
            cell->setTextAlignment(Qt::AlignCenter);
            cell->setBackground(QColor::fromRgb(kFailColour));
        }
    }
    FitGrid();
}

void CDlgDaqDataCheck::FitGrid()
{
    // Each column at least its set width, wider for its header or a name;
    // the grid asks for the width that shows every column.
    int total = 0;
    const QAbstractItemView* view = m_grid;
    for (int c = 0; c < 4; ++c) {
        const int width = std::max({kColumnTwips[c] / kTwipsPerPixel, view->sizeHintForColumn(c),
                                    m_grid->horizontalHeader()->sectionSizeHint(c)});
        m_grid->setColumnWidth(c, width);
        total += width;
    }
    const int frame = 2 * m_grid->frameWidth();
    const int scroll = m_grid->verticalScrollBar()->sizeHint().width();
    m_grid->setMinimumWidth(total + frame + scroll);
}

void CDlgDaqDataCheck::OnGridClicked(int row)
{
    if (!m_pCheck || row < 0 || row >= m_pCheck->GetErrorDataSets().GetSize())
        return;
    emit dataSetChosen(m_pCheck->GetErrorDataSets()[row]);
}

void CDlgDaqDataCheck::OnOptions()
{
    CDlgExpDataCheckOption options(this);
    if (RunDialog(options) != QDialog::Accepted)
        return;
    if (m_pCheck) {
        CWaitCursor wait;
        m_pCheck->Run();
    }
    FillGrid();
}

// ---------------------------------------------------------------- options

namespace {
// The fraction a typed percentage stands for: the float nearest to
// percent / 100, so that "60" is the 0.6 of the defaults. The percentage is
// read as a double, so that every fraction has a text that gives it, and is
// shown with the digits that give it (0.1234567 as 12.34567): an untouched
// OK stores what was there.
constexpr double kPercentOfFraction = 100.0;

float FractionOfTypedPercent(double percent)
{
    return static_cast<float>(percent / kPercentOfFraction);
}
} // namespace

CDlgExpDataCheckOption::CDlgExpDataCheckOption(QWidget* parent)
    : QDialog(parent), m_pOptions(std::make_unique<CExpDataCheckOption>()), m_inputRange(new QLineEdit(this)),
      m_overLoad(new QLineEdit(this))
{
    setWindowTitle(ResString(kOptionCaption));
    m_inputRange->setObjectName(QStringLiteral("edit%1").arg(IDC_INPUT_RANGE));
    m_overLoad->setObjectName(QStringLiteral("edit%1").arg(IDC_OVERLOAD));
    m_inputRange->setText(ddx::ScaledFloatText(m_pOptions->GetInputRangeFraction(), kPercentOfFraction));
    m_overLoad->setText(ddx::ScaledFloatText(m_pOptions->GetOverLoadFraction(), kPercentOfFraction));
    auto* form = new QFormLayout;
    form->addRow(ResString(kInputRangeLabel), m_inputRange);
    form->addRow(ResString(kOverLoadLabel), m_overLoad);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgExpDataCheckOption::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

CDlgExpDataCheckOption::~CDlgExpDataCheckOption() = default;

void CDlgExpDataCheckOption::accept()
{
    double range = 0.0, over = 0.0;
    if (!ddx::ReadDouble(m_inputRange, range, 0.0, 100.0) || !ddx::ReadDouble(m_overLoad, over, 0.0, 100.0))
        return;
    m_pOptions->SetInputRangeFraction(FractionOfTypedPercent(range));
    m_pOptions->SetOverLoadFraction(FractionOfTypedPercent(over));
    if (!m_pOptions->Save())
        return;
    QDialog::accept();
}
