#include "gui/experiment/DaqOptionsSheet.h"

#include "core/experiment/ExpOptions.h"
#include "core/results/CalcOptions.h"
#include "gui/measurement/CalcOptionPages.h"
#include "gui/ui/DataExchange.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <utility>

namespace {
constexpr UINT kGraph1Caption = 22520;
constexpr UINT kGraph2Caption = 22521;
constexpr UINT kRangeGroups[3] = {22522, 22523, 22524};
constexpr UINT kAutomatic = 22525;
constexpr UINT kManual = 22526;
constexpr UINT kUpperLabel = 22527;
constexpr UINT kLowerLabel = 22528;
constexpr UINT kColourGroup = 22529;
constexpr UINT kColourNames[2] = {22530, 22531};
constexpr UINT kBandTypeGroup = 22532;
constexpr UINT kBandTypeNames[2] = {22533, 22534};
constexpr UINT kSaveDefaults = 21328;
constexpr UINT kSaveDefaultsFailed = 6074;

using ddx::Name;
using ddx::Radio;

} // namespace

// ---------------------------------------------------------------- value ranges

CPPageDaqGraph1::CPPageDaqGraph1(CPSheetDAQOptions* sheet, QWidget* parent)
    : CPropertyPage(ResString(kGraph1Caption), parent), m_pSheet(sheet)
{
    auto* layout = new QVBoxLayout(this);
    for (int r = 0; r < 3; ++r) {
        auto* box = new QGroupBox(ResString(kRangeGroups[r]), this);
        auto* modes = new QButtonGroup(this);
        m_auto[r] = Radio(kAutomatic, kAutoIds[r], modes, 0, box);
        m_manual[r] = Radio(kManual, kManualIds[r], modes, 1, box);
        m_upper[r] = new QLineEdit(box);
        m_lower[r] = new QLineEdit(box);
        Name(m_upper[r], "edit", kUpperIds[r]);
        Name(m_lower[r], "edit", kLowerIds[r]);
        auto* radios = new QVBoxLayout;
        radios->addWidget(m_auto[r]);
        radios->addWidget(m_manual[r]);
        auto* fields = new QFormLayout;
        fields->addRow(ResString(kUpperLabel), m_upper[r]);
        fields->addRow(ResString(kLowerLabel), m_lower[r]);
        auto* row = new QHBoxLayout(box);
        row->addLayout(radios);
        row->addLayout(fields);
        layout->addWidget(box);
        connect(modes, &QButtonGroup::idClicked, this, [this, r](int mode) { OnModeChosen(r, mode); });
    }
    layout->addStretch();
}

void CPPageDaqGraph1::SetValues(const CExpOptions& options)
{
    for (int r = 0; r < 3; ++r) {
        m_dUpper[r] = options.GetUpperBound(r);
        m_dLower[r] = options.GetLowerBound(r);
        m_nMode[r] = options.GetRangeMode(r);
    }
}

void CPPageDaqGraph1::OnInitDialog()
{
    for (int r = 0; r < 3; ++r) {
        m_auto[r]->setChecked(m_nMode[r] == 0);
        m_manual[r]->setChecked(m_nMode[r] == 1);
        // A range in automatic mode has no bounds to edit.
        m_upper[r]->setEnabled(m_nMode[r] != 0);
        m_lower[r]->setEnabled(m_nMode[r] != 0);
    }
    ShowBounds();
}

void CPPageDaqGraph1::ShowBounds()
{
    for (int r = 0; r < 3; ++r) {
        m_upper[r]->setText(ddx::DoubleText(m_dUpper[r]));
        m_lower[r]->setText(ddx::DoubleText(m_dLower[r]));
    }
}

void CPPageDaqGraph1::OnModeChosen(int r, int mode)
{
    m_nMode[r] = mode;
    m_upper[r]->setEnabled(mode == 1);
    m_lower[r]->setEnabled(mode == 1);
}

bool CPPageDaqGraph1::OnKillActive()
{
    double upper[3];
    double lower[3];
    for (int r = 0; r < 3; ++r) {
        if (!ddx::ReadDouble(m_upper[r], upper[r]) || !ddx::ReadDouble(m_lower[r], lower[r]))
            return false;
    }
    for (int r = 0; r < 3; ++r) {
        if (lower[r] > upper[r])
            std::swap(upper[r], lower[r]);
        m_dUpper[r] = upper[r];
        m_dLower[r] = lower[r];
    }
    ShowBounds();
    return true;
}

void CPPageDaqGraph1::Apply()
{
    CExpOptions* options = m_pSheet ? m_pSheet->GetOptions() : nullptr;
    if (!options)
        return;
    for (int r = 0; r < 3; ++r) {
        options->SetUpperBound(r, m_dUpper[r]);
        options->SetLowerBound(r, m_dLower[r]);
        options->SetRangeMode(r, m_nMode[r]);
    }
}

bool CPPageDaqGraph1::OnApply()
{
    Apply();
    return true;
}

// ---------------------------------------------------------------- colour and band type

CPPageDaqGraph2::CPPageDaqGraph2(CPSheetDAQOptions* sheet, QWidget* parent)
    : CPropertyPage(ResString(kGraph2Caption), parent), m_pSheet(sheet),
      m_save(new QPushButton(ResString(kSaveDefaults), this))
{
    Name(m_save, "button", IDC_SAVE_DEFAULTS);
    auto* colourBox = new QGroupBox(ResString(kColourGroup), this);
    auto* colours = new QButtonGroup(this);
    auto* colourRows = new QVBoxLayout(colourBox);
    auto* bandBox = new QGroupBox(ResString(kBandTypeGroup), this);
    auto* bands = new QButtonGroup(this);
    auto* bandRows = new QVBoxLayout(bandBox);
    for (int v = 0; v < 2; ++v) {
        m_colour[v] = Radio(kColourNames[v], kColourIds[v], colours, v, colourBox);
        colourRows->addWidget(m_colour[v]);
        m_bandType[v] = Radio(kBandTypeNames[v], kBandTypeIds[v], bands, v, bandBox);
        bandRows->addWidget(m_bandType[v]);
    }
    connect(colours, &QButtonGroup::idClicked, this, [this](int v) {
        m_nColour = v;
        m_save->setEnabled(true);
    });
    connect(bands, &QButtonGroup::idClicked, this, [this](int v) {
        m_nBandType = v;
        m_save->setEnabled(true);
    });
    connect(m_save, &QPushButton::clicked, this, &CPPageDaqGraph2::OnSaveDefaults);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(colourBox);
    layout->addWidget(bandBox);
    layout->addWidget(m_save, 0, Qt::AlignLeft);
    layout->addStretch();
}

void CPPageDaqGraph2::SetValues(const CExpOptions& options)
{
    m_nColour = options.GetGraphColor();
    m_nBandType = options.GetGraphBandType();
}

void CPPageDaqGraph2::OnInitDialog()
{
    for (int v = 0; v < 2; ++v) {
        m_colour[v]->setChecked(m_nColour == v);
        m_bandType[v]->setChecked(m_nBandType == v);
    }
    m_save->setEnabled(false);
}

void CPPageDaqGraph2::Apply()
{
    CExpOptions* options = m_pSheet ? m_pSheet->GetOptions() : nullptr;
    if (!options)
        return;
    options->SetGraphColor(m_nColour);
    options->SetGraphBandType(m_nBandType);
}

bool CPPageDaqGraph2::OnApply()
{
    Apply();
    return true;
}

void CPPageDaqGraph2::OnSaveDefaults()
{
    Apply();
    CExpOptions* options = m_pSheet ? m_pSheet->GetOptions() : nullptr;
    if (options && options->SaveGraphDefaults())
        m_save->setEnabled(false);
    else
        AfxMessageBox(kSaveDefaultsFailed, MB_OK | MB_ICONEXCLAMATION);
}

// ---------------------------------------------------------------- sheet

CPSheetDAQOptions::CPSheetDAQOptions(const QString& caption, const CDaqOptionsInput& input, QWidget* parent,
                                     int selectPage)
    : CPropertySheet(caption, parent, selectPage), m_input(input)
{
    if (m_input.pCalcOptions) {
        m_pCalcPage = new CPPageCalcOptions;
        m_pCalcPage->SetCalcOptions(m_input.pCalcOptions);
        m_pCalcPage->SetSamplingFreq(m_input.fSamplingFrequency);
        AddPage(m_pCalcPage);
        m_pBandAvePage = new CPPageBandAve;
        if (m_input.fMaxFrequency > 0.0f)
            m_pBandAvePage->SetMaxFreq(m_input.fMaxFrequency);
        if (m_input.fSamplingFrequency > 0.0f)
            m_pBandAvePage->SetSamplingFreq(m_input.fSamplingFrequency);
        m_pBandAvePage->SetCalcOptions(m_input.pCalcOptions);
        m_pBandAvePage->SetDisplayFlags((m_input.nBlockMode == 0 ? CPPageBandAve::kShowLineCount
                                                                 : CPPageBandAve::kResolutionOnly) +
                                        (m_input.nRpmMode == 0 ? 0x100 : 0x200));
        AddPage(m_pBandAvePage);
    }
    m_pGraph1 = new CPPageDaqGraph1(this);
    m_pGraph2 = new CPPageDaqGraph2(this);
    if (m_input.pOptions) {
        m_pGraph1->SetValues(*m_input.pOptions);
        m_pGraph2->SetValues(*m_input.pOptions);
    }
    AddPage(m_pGraph1);
    AddPage(m_pGraph2);
}

bool CPSheetDAQOptions::Run(const CDaqOptionsInput& input, QWidget* parent, int selectPage)
{
    CPSheetDAQOptions sheet(ResString(kCaptionId), input, parent, selectPage);
    return sheet.DoModal() == QDialog::Accepted;
}

void CPSheetDAQOptions::accept()
{
    setResult(QDialog::Rejected);
    CPropertySheet::accept();
    if (result() != QDialog::Accepted)
        return;
    if (m_input.pCalcOptions && m_input.pDaqCalcOptions)
        m_input.pDaqCalcOptions->SetWindowType(m_input.pCalcOptions->GetWindowType());
}
