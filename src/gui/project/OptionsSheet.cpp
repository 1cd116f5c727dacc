/*
 * Builds the options sheet and moves option values through it. The sheet holds the pointer to the
 * options, while its pages hold copies: a page is preset from the options, reads them again when
 * it opens, follows its controls while the user works, and writes back in ApplyPages after OK.
 * Text fields are not followed but read when a page is checked, so that check has to come before
 * the values are written. The channel-count page bypasses the options and works on the open
 * project directly.
 */
#include "gui/project/OptionsSheet.h"

#include "core/common/ProjectShortcuts.h"
#include "core/model/HSEAOptions.h"
#include "gui/ui/DataExchange.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr UINT kDataViewCaption = 21380;
constexpr UINT kDecimalsLabel = 21381;
constexpr UINT kCellWidthLabel = 21382;
constexpr UINT kPlotGroup = 21383;
constexpr UINT kPlotChecked = 21384;
constexpr UINT kPlotAll = 21385;
constexpr UINT kShowInDB = 21386;
constexpr UINT kWeightingGroup = 21387;
constexpr UINT kLinear = 21388;
constexpr UINT kAWeighted = 21389;
constexpr UINT kSaveDefaults = 21390;
constexpr UINT kMeanCaption = 21391;
// Indexed by averaging method: entry m labels the radio whose group id is m.
constexpr UINT kMeanTexts[3] = {21392, 21393, 21394};
constexpr UINT kDaqEnvCaption = 21395;
constexpr UINT kChannelsLabel = 21396;
constexpr unsigned kMinCellWidth = 1;
constexpr unsigned kMaxCellWidth = 50;
// The most acquisition channels a project takes, as many as a plan may
// have: the sensor tables and grids have a column per channel.
constexpr unsigned kMostChannels = 100000;

using ddx::Name;
using ddx::Radio;

} // namespace

// ---------------------------------------------------------------- data view

CPPageDataView::CPPageDataView(QWidget* parent)
    : CPropertyPage(ResString(kDataViewCaption), parent), m_decimals(new QComboBox(this)),
      m_cellWidth(new QLineEdit(this)), m_showInDB(new QCheckBox(ResString(kShowInDB), this)),
      m_saveDefaults(new QPushButton(ResString(kSaveDefaults), this))
{
    Name(m_decimals, "combo", IDC_DECIMALS);
    Name(m_cellWidth, "edit", IDC_CELL_WIDTH);
    Name(m_showInDB, "check", IDC_SHOW_DB);
    Name(m_saveDefaults, "button", IDC_SAVE_DEFAULTS);
    for (int places = 0; places < kDecimalChoices; ++places)
        m_decimals->addItem(QString::number(places));
    auto* plotBox = new QGroupBox(ResString(kPlotGroup), this);
    auto* plot = new QButtonGroup(this);
    // The group ids 0 and 1 are the option values themselves: idClicked stores them unchanged and
    // ShowValues compares against them, so they must stay in step.
    m_plotChecked = Radio(kPlotChecked, IDC_PLOT_CHECKED, plot, 0, plotBox);
    m_plotAll = Radio(kPlotAll, IDC_PLOT_ALL, plot, 1, plotBox);
    auto* plotRows = new QVBoxLayout(plotBox);
    plotRows->addWidget(m_plotChecked);
    plotRows->addWidget(m_plotAll);
    auto* weightingBox = new QGroupBox(ResString(kWeightingGroup), this);
    auto* weighting = new QButtonGroup(this);
    m_linear = Radio(kLinear, IDC_LINEAR, weighting, 0, weightingBox);
    m_aWeighted = Radio(kAWeighted, IDC_AWEIGHTED, weighting, 1, weightingBox);
    auto* weightingRows = new QVBoxLayout(weightingBox);
    weightingRows->addWidget(m_linear);
    weightingRows->addWidget(m_aWeighted);

    connect(plot, &QButtonGroup::idClicked, this, [this](int id) { m_nPlotAllData = id; });
    connect(weighting, &QButtonGroup::idClicked, this, [this](int id) { m_nWeighting = id; });
    connect(m_showInDB, &QCheckBox::toggled, this, [this](bool on) { m_bShowInDB = on ? TRUE : FALSE; });
    // The entries run from 0 upwards, so the index is the number of places. The signal comes from
    // user choices only, so filling the combo in ShowValues does not change the member.
    connect(m_decimals, &QComboBox::activated, this, [this](int index) {
        m_nDecimalPlaces = index;
        m_saveDefaults->setEnabled(true);
    });
    connect(m_cellWidth, &QLineEdit::textChanged, this, [this] { m_saveDefaults->setEnabled(true); });
    connect(m_saveDefaults, &QPushButton::clicked, this, &CPPageDataView::OnSaveDefaults);

    auto* form = new QFormLayout;
    form->addRow(ResString(kDecimalsLabel), m_decimals);
    form->addRow(ResString(kCellWidthLabel), m_cellWidth);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(plotBox);
    layout->addWidget(m_showInDB);
    layout->addWidget(weightingBox);
    layout->addWidget(m_saveDefaults, 0, Qt::AlignLeft);
    layout->addStretch();
}

// Fills the members only; the controls follow when OnInitDialog calls ShowValues.
void CPPageDataView::SetValues(const CHSEAOptions& options)
{
    m_nDecimalPlaces = options.GetDecimalPlaces();
    m_nTableCellWidth = static_cast<unsigned>(options.GetTableCellWidth());
    m_nPlotAllData = options.GetPlotAllData();
    m_bShowInDB = options.GetShowDataInDB();
    m_nWeighting = options.GetWeightingFilter();
}

// Reads the options again, so changes made since the preset are shown. Without a sheet or options
// the members keep what they had. Saving starts disabled because nothing has been edited yet.
void CPPageDataView::OnInitDialog()
{
    if (m_pSheet && m_pSheet->GetOptions())
        SetValues(*m_pSheet->GetOptions());
    ShowValues();
    m_saveDefaults->setEnabled(false);
}

void CPPageDataView::ShowValues()
{
    // A value outside 0 to 9 leaves the combo without a selection: 12 gives index -1, and the
    // member stays 12 until the user picks an entry.
    m_decimals->setCurrentIndex(m_nDecimalPlaces >= 0 && m_nDecimalPlaces < kDecimalChoices ? m_nDecimalPlaces : -1);
    // Setting the text would otherwise emit textChanged and enable the save button as if the user
    // had typed.
    const QSignalBlocker block(m_cellWidth);
    m_cellWidth->setText(QString::number(m_nTableCellWidth));
    m_plotChecked->setChecked(m_nPlotAllData == 0);
    m_plotAll->setChecked(m_nPlotAllData == 1);
    m_showInDB->setChecked(m_bShowInDB != 0);
    m_linear->setChecked(m_nWeighting == 0);
    m_aWeighted->setChecked(m_nWeighting == 1);
}

// Only the cell width needs reading here, since the other four values are kept current by the
// signals connected in the constructor.
bool CPPageDataView::OnKillActive()
{
    return ddx::ReadUInt(m_cellWidth, m_nTableCellWidth, kMinCellWidth, kMaxCellWidth);
}

void CPPageDataView::Apply()
{
    CHSEAOptions* options = m_pSheet ? m_pSheet->GetOptions() : nullptr;
    if (!options)
        return;
    options->SetDecimalPlaces(m_nDecimalPlaces);
    options->SetTableCellWidth(static_cast<int>(m_nTableCellWidth));
    options->SetPlotAllData(m_nPlotAllData);
    options->SetShowDataInDB(m_bShowInDB);
    options->SetWeightingFilter(m_nWeighting);
}

void CPPageDataView::OnSaveDefaults()
{
    // The width must be read before Apply, which writes the member and not the text. Apply in turn
    // must precede the write, which works from the options; they therefore change at once, without
    // waiting for OK.
    if (!OnKillActive())
        return;
    Apply();
    CHSEAOptions* options = m_pSheet ? m_pSheet->GetOptions() : nullptr;
    // Success disables the button until the decimals or the cell width change again. Missing
    // options count as a failure, and the button then stays enabled for another try.
    if (options && options->WriteDisplayOptions())
        m_saveDefaults->setEnabled(false);
    else
        AfxMessageBox(OptionsSheetIds::SaveDefaultsFailed, MB_OK | MB_ICONEXCLAMATION);
}

// ---------------------------------------------------------------- averaging method

CPPageMeanMethod::CPPageMeanMethod(QWidget* parent) : CPropertyPage(ResString(kMeanCaption), parent)
{
    auto* group = new QButtonGroup(this);
    auto* layout = new QVBoxLayout(this);
    for (int m = 0; m < 3; ++m) {
        // Method number, group id and array index are the same, and the control ids follow on:
        // method 2 gets 3206 + 2 = 3208.
        m_radios[m] = Radio(kMeanTexts[m], IDC_FIRST + m, group, m, this);
        layout->addWidget(m_radios[m]);
    }
    layout->addStretch();
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { m_nMethod = id; });
}

void CPPageMeanMethod::OnInitDialog()
{
    if (m_pSheet && m_pSheet->GetOptions())
        m_nMethod = m_pSheet->GetOptions()->GetAveragingMode();
    for (int m = 0; m < 3; ++m)
        m_radios[m]->setChecked(m == m_nMethod);
}

void CPPageMeanMethod::StoreMeanMethod()
{
    // A negative method means none was chosen, and the options then keep their averaging mode.
    if (m_pSheet && m_pSheet->GetOptions() && m_nMethod >= 0)
        m_pSheet->GetOptions()->SetAveragingMode(m_nMethod);
}

// ---------------------------------------------------------------- channel count

CPPageDaqEnv::CPPageDaqEnv(QWidget* parent)
    : CPropertyPage(ResString(kDaqEnvCaption), parent),
      m_nChannelCount(static_cast<unsigned>(std::max(0, GetProjectChannelCount()))), m_edit(new QLineEdit(this))
{
    Name(m_edit, "edit", IDC_CHANNELS);
    auto* form = new QFormLayout(this);
    form->addRow(ResString(kChannelsLabel), m_edit);
}

void CPPageDaqEnv::OnInitDialog()
{
    m_edit->setText(QString::number(m_nChannelCount));
}

bool CPPageDaqEnv::OnKillActive()
{
    // Checks the range only; the comparison with the project's present count is left to OnApply.
    return ddx::ReadUInt(m_edit, m_nChannelCount, 0, kMostChannels);
}

// Refuses a count below the project's own and puts that one back into the field: with 64 channels
// in the project, 32 brings the message and resets the edit to 64, while 64 or more passes.
bool CPPageDaqEnv::OnApply()
{
    if (!ddx::ReadUInt(m_edit, m_nChannelCount, 0, kMostChannels))
        return false;
    const int current = GetProjectChannelCount();
    // Widened so that both sides compare as signed; compared as unsigned, a negative current count
    // would turn into a huge one.
    if (static_cast<long long>(m_nChannelCount) < current) {
        AfxMessageBox(OptionsSheetIds::ChannelCountTooLow, MB_OK | MB_ICONEXCLAMATION);
        m_nChannelCount = static_cast<unsigned>(current);
        m_edit->setText(QString::number(m_nChannelCount));
        return false;
    }
    return true;
}

void CPPageDaqEnv::ApplyChannelCount()
{
    // Makes no comparison with the present count itself and relies on OnApply having refused a
    // lower one.
    SetProjectChannelCount(static_cast<int>(m_nChannelCount));
}

// ---------------------------------------------------------------- sheet

CPSheetOptions::CPSheetOptions(UINT captionId, QWidget* parent, int selectPage)
    : CPropertySheet(captionId, parent, selectPage)
{
    BuildPages();
}

CPSheetOptions::CPSheetOptions(const QString& caption, QWidget* parent, int selectPage)
    : CPropertySheet(caption, parent, selectPage)
{
    BuildPages();
}

CPSheetOptions::CPSheetOptions(const QString& caption, CHSEAOptions* options, int selectPage, QWidget* parent)
    : CPropertySheet(caption, parent, selectPage), m_pOptions(options)
{
    // The options pointer is already set by the initialiser list, so AddPages can preset the pages
    // from it.
    BuildPages();
    AddPages();
}

void CPSheetOptions::BuildPages()
{
    m_pageDataView = new CPPageDataView(this);
    m_pageMeanMethod = new CPPageMeanMethod(this);
    m_pageDaqEnv = new CPPageDaqEnv(this);
    // The pages are children of the sheet and would appear on it along with the sheet if not
    // hidden. This matters most for the channel-count page, which AddPages leaves out.
    for (QWidget* page : {static_cast<QWidget*>(m_pageDataView), static_cast<QWidget*>(m_pageMeanMethod),
                          static_cast<QWidget*>(m_pageDaqEnv)})
        page->hide();
}

void CPSheetOptions::AddPages()
{
    // The pages reach the options through the sheet, so they need this link before they can load
    // or store anything. With no options set, they are added with their initial values.
    m_pageDataView->SetSheet(this);
    m_pageMeanMethod->SetSheet(this);
    if (m_pOptions) {
        m_pageDataView->SetValues(*m_pOptions);
        m_pageMeanMethod->SetMeanMethod(m_pOptions->GetAveragingMode());
    }
    AddPage(m_pageDataView);
    AddPage(m_pageMeanMethod);
}

void CPSheetOptions::ApplyPages()
{
    // A page that was never opened is skipped, so its option values stay untouched.
    if (m_pageDataView->IsCreated())
        m_pageDataView->Apply();
    if (m_pageMeanMethod->IsCreated())
        m_pageMeanMethod->StoreMeanMethod();
    if (m_pageDaqEnv->IsCreated())
        m_pageDaqEnv->ApplyChannelCount();
}

bool CPSheetOptions::Run(const QString& caption, CHSEAOptions& options, QWidget* parent)
{
    // The sheet lives until the function returns, so its pages can still be read after the modal
    // loop ends.
    CPSheetOptions sheet(caption, &options, 0, parent);
    if (sheet.DoModal() != QDialog::Accepted)
        return false;
    sheet.ApplyPages();
    return true;
}
