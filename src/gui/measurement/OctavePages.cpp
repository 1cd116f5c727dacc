/*
 * Two property pages that edit data for a recalculation and hand it over when the sheet applies
 * them. The first takes a source band set, lets the user tick bands and pick a subdivision, and
 * shows the resulting bands in a preview; the edited set is written in OnApply. Source band i is
 * looked up as row i of the tables below, so the source set has to begin at the 100 Hz band.
 * SetOctaveManagers must come before OnInitDialog, which does nothing without both sets. The
 * second page copies one local point selection out of the project, shows it as a tree of ticks and
 * writes the ticks back to its own copy.
 */
#include "gui/measurement/OctavePages.h"
#include "gui/ui/DataExchange.h"

#include "core/bands/OctaveManager.h"
#include "core/elements/MElement.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqProject.h"
#include "gui/measurement/CalcOptionPages.h"
#include "platform/Format.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr UINT kOctaveCaption = 21360;
constexpr UINT kSourceLabel = 21361;
constexpr UINT kPreviewLabel = 21362;
constexpr UINT kAllBands = 21363;
// Indexed by the subdivision choice: kNoSubdivision, kTwelfthOctave, kNarrowBands. The order must
// stay that of the enum, because the radio's index is also its button id.
constexpr UINT kChoiceTexts[3] = {21364, 21365, 21366};
constexpr UINT kTargetLPCaption = 21367;

// Centres of the four twelfth-octave sub-bands of each third-octave band
// from 100 Hz to 10 kHz.
constexpr double kTwelfthCentres[CPPageOctave::kRows][4] = {
    {93.64, 99.21, 105.1, 111.4},     {118.0, 125.0, 132.4, 140.3},     {148.7, 157.5, 166.9, 176.8},
    {187.3, 198.4, 210.2, 222.7},     {236.0, 250.0, 264.9, 280.6},     {297.3, 315.0, 333.7, 353.6},
    {374.6, 396.9, 420.4, 445.4},     {471.9, 500.0, 529.7, 561.2},     {594.6, 630.0, 667.4, 707.1},
    {749.2, 793.7, 840.9, 890.9},     {943.9, 1000.0, 1059.0, 1122.0}, {1189, 1260, 1335, 1414},
    {1498, 1587, 1682, 1782},         {1888, 2000, 2119, 2245},         {2378, 2520, 2670, 2828},
    {2997, 3175, 3364, 3564},         {3775, 4000, 4238, 4490},         {4757, 5040, 5339, 5657},
    {5993, 6350, 6727, 7127},         {7551, 8000, 8476, 8980},         {9514, 10080, 10680, 11310},
};
// The lower edges of the sub-bands, row by row; each upper edge is the next
// lower edge, the last one kLastUpper.
constexpr double kTwelfthLower[CPPageOctave::kRows * 4] = {
    90.98, 96.39, 102.1, 108.2, 114.6, 121.4, 128.7, 136.3, 144.4, 153.0, 162.1, 171.7, 182.0, 192.8,
    204.2, 216.4, 229.3, 242.9, 257.3, 272.6, 288.8, 306.0, 324.2, 343.5, 363.9, 385.6, 408.5, 432.8,
    458.5, 485.8, 514.7, 545.3, 577.7, 612.0, 648.4, 687.0, 727.8, 771.1, 817.0, 865.5, 917.0, 971.5,
    1029,  1091,  1155,  1224,  1297,  1374,  1456,  1542,  1634,  1731,  1834,  1943,  2059,  2181,
    2311,  2448,  2594,  2748,  2911,  3084,  3268,  3462,  3668,  3886,  4117,  4362,  4621,  4896,
    5187,  5496,  5823,  6169,  6536,  6924,  7336,  7772,  8234,  8724,  9243,  9792,  10370, 10990,
};
constexpr double kLastUpper = 11650.0;
// The first and last multiple of 50 Hz inside each third-octave band.
constexpr int kNarrowLines[CPPageOctave::kRows][2] = {
    {100, 100},   {-1, -1},     {150, 150},   {200, 200},   {250, 250},   {300, 350},   {400, 400},
    {450, 550},   {600, 700},   {750, 850},   {900, 1100},  {1150, 1400}, {1450, 1750}, {1800, 2200},
    {2250, 2800}, {2850, 3550}, {3600, 4450}, {4500, 5650}, {5700, 7100}, {7150, 8950}, {9000, 11250},
};
// With a half width of half the step, neighbouring narrow bands touch without overlapping: the
// line at 350 Hz covers 325 to 375 Hz and the one at 400 Hz covers 375 to 425 Hz. Changing one
// constant means changing the other, and the table of lines above as well.
constexpr int kNarrowStep = 50;
constexpr int kNarrowHalfWidth = 25;

using ddx::Name;
} // namespace

CPPageOctave::CPPageOctave(QWidget* parent)
    : CPropertyPage(ResString(kOctaveCaption), parent), m_preview(new QListWidget(this)),
      m_bands(new QListWidget(this)), m_all(new QCheckBox(ResString(kAllBands), this)),
      m_label1(new QLabel(ResString(kSourceLabel), this)), m_label2(new QLabel(ResString(kPreviewLabel), this))
{
    Name(m_preview, "list", IDC_PREVIEW);
    Name(m_bands, "list", IDC_BANDS);
    Name(m_all, "check", IDC_ALL);
    Name(m_label1, "static", IDC_LABEL1);
    Name(m_label2, "static", IDC_LABEL2);
    auto* choices = new QButtonGroup(this);
    const int ids[3] = {IDC_NONE, IDC_TWELFTH, IDC_NARROW};
    // Each button id equals its choice value, so idClicked can pass its argument straight to
    // OnChoice.
    for (int c = 0; c < 3; ++c) {
        m_choices[c] = new QRadioButton(ResString(kChoiceTexts[c]), this);
        Name(m_choices[c], "radio", ids[c]);
        choices->addButton(m_choices[c], c);
    }
    // Both this signal and clicked below answer to clicks, not to setChecked. OnInitDialog can
    // therefore set the radios without m_bChosen becoming true, and OnChoice can clear the
    // all-bands box without running OnAllBands.
    connect(choices, &QButtonGroup::idClicked, this, &CPPageOctave::OnChoice);
    connect(m_all, &QCheckBox::clicked, this, &CPPageOctave::OnAllBands);
    // Ticks set by code raise itemChanged just as the user's do. RefreshPreview itself clears
    // ticks, so without the m_refreshing test it would re-enter itself.
    connect(m_bands, &QListWidget::itemChanged, this, [this] {
        if (!m_refreshing)
            RefreshPreview();
    });

    auto* grid = new QGridLayout(this);
    auto* radios = new QVBoxLayout;
    for (QRadioButton* r : m_choices)
        radios->addWidget(r);
    radios->addStretch();
    grid->addLayout(radios, 0, 0, 3, 1);
    grid->addWidget(m_label1, 0, 1);
    grid->addWidget(m_bands, 1, 1);
    grid->addWidget(m_all, 2, 1);
    grid->addWidget(m_label2, 0, 2);
    grid->addWidget(m_preview, 1, 2, 2, 1);
}

// Null for kNoChoice and for other values outside 0 to 2.
QRadioButton* CPPageOctave::ChoiceRadio(int choice) const
{
    return choice >= 0 && choice < 3 ? m_choices[choice] : nullptr;
}

// The edges lie in one flat table, so a sub-band ends where the next begins, across rows too. Row
// 1, k 3 gives index 7: lower 136.3, and upper 144.4, which is the first edge of row 2. Index 83
// has no successor and takes kLastUpper. On false the outputs are left untouched.
bool CPPageOctave::TwelfthBand(int row, int k, double& centre, double& lower, double& upper)
{
    if (row < 0 || row >= kRows || k < 0 || k > 3)
        return false;
    const int i = row * 4 + k;
    centre = kTwelfthCentres[row][k];
    lower = kTwelfthLower[i];
    upper = i + 1 < kRows * 4 ? kTwelfthLower[i + 1] : kLastUpper;
    return true;
}

// True tells that the row exists, not that it has lines: row 1, the 125 Hz band from 114.6 to
// 144.4 Hz, holds no multiple of 50 and gives -1 twice. Callers have to test first as well.
bool CPPageOctave::NarrowLines(int row, int& first, int& last)
{
    if (row < 0 || row >= kRows)
        return false;
    first = kNarrowLines[row][0];
    last = kNarrowLines[row][1];
    return true;
}

// A band may be split when each new band is at least three line spacings wide, the quotient being
// cut to a whole number. Bands beyond the tables are refused whatever the choice.
bool CPPageOctave::CanSubdivide(int choice, int band, double df)
{
    if (band < 0 || band >= kRows)
        return false;
    // No known spacing, as LineSpacing reports with 0, means no limit; it also keeps the divisions
    // below from dividing by zero.
    if (df <= 0.0)
        return true;
    if (choice == kTwelfthOctave) {
        for (int k = 0; k < 4; ++k) {
            double centre = 0.0, lower = 0.0, upper = 0.0;
            TwelfthBand(band, k, centre, lower, upper);
            // The narrowest sub-band decides. In row 0 the first is 96.39 - 90.98 = 5.41 Hz wide:
            // a spacing of 1.5 Hz gives 3 and passes, 2 Hz gives 2 and refuses the whole band.
            if (static_cast<int>((upper - lower) / df) < 3)
                return false;
        }
        return true;
    }
    if (choice == kNarrowBands)
        return static_cast<int>(kNarrowStep / df) >= 3;
    return true;
}

void CPPageOctave::OnInitDialog()
{
    if (!m_pSource || !m_pEdited)
        return;
    // Domain type 0 opens as not subdivided; another type opens with no choice, since the page
    // does not work out which subdivision made the set.
    m_nChoice = m_pEdited->GetDomainType() == 0 ? kNoSubdivision : kNoChoice;
    m_bChosen = false;
    for (int c = 0; c < 3; ++c)
        m_choices[c]->setChecked(c == m_nChoice);
    // Adding the check states would otherwise run RefreshPreview for each item and fill the
    // preview from the source set.
    m_refreshing = true;
    m_bands->clear();
    for (int i = 0; i < m_pSource->GetFreqCount(); ++i) {
        auto* item = new QListWidgetItem(m_pSource->GetFreqAsString(i), m_bands);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    m_refreshing = false;
    // The preview opens on the edited set as it stands, and is derived from the source bands from
    // the first refresh on.
    m_preview->clear();
    for (int i = 0; i < m_pEdited->GetFreqCount(); ++i)
        m_preview->addItem(m_pEdited->GetFreqAsString(i));
    UpdateEnables();
}

// Run after each change of m_nChoice. The band ticks matter just for the two real subdivisions,
// hence the test for a choice above 0. A read-only page hides the band list, the all-bands box and
// both labels, and keeps the preview with disabled radios.
void CPPageOctave::UpdateEnables()
{
    const bool editable = !m_bReadOnly;
    m_bands->setEnabled(m_nChoice > 0 && editable);
    m_all->setEnabled(m_nChoice > 0 && editable);
    for (QRadioButton* r : m_choices)
        r->setEnabled(editable);
    for (QWidget* w : {static_cast<QWidget*>(m_label1), static_cast<QWidget*>(m_label2),
                       static_cast<QWidget*>(m_bands), static_cast<QWidget*>(m_all)})
        w->setVisible(editable);
}

// Going from one subdivision to the other keeps the ticks, and RefreshPreview tests them again
// under the new choice; going back to no subdivision clears them.
void CPPageOctave::OnChoice(int choice)
{
    if (!m_pSource || !m_pEdited)
        return;
    m_nChoice = choice;
    m_bChosen = true;
    // The method is public and can be called without a click, so the radios are set to match here.
    for (int c = 0; c < 3; ++c)
        m_choices[c]->setChecked(c == m_nChoice);
    if (choice == kNoSubdivision) {
        m_all->setChecked(false);
        m_refreshing = true;
        for (int i = 0; i < m_bands->count(); ++i)
            m_bands->item(i)->setCheckState(Qt::Unchecked);
        m_refreshing = false;
        RefreshPreview();
    } else {
        RefreshPreview();
    }
    UpdateEnables();
}

void CPPageOctave::OnAllBands()
{
    const Qt::CheckState state = m_all->isChecked() ? Qt::Checked : Qt::Unchecked;
    // Holding back itemChanged gives one refresh for the whole list, and so at most one message
    // about refused bands.
    m_refreshing = true;
    for (int i = 0; i < m_bands->count(); ++i)
        m_bands->item(i)->setCheckState(state);
    m_refreshing = false;
    RefreshPreview();
}

// QListWidget::item gives null for a row outside the list, which counts as not checked.
bool CPPageOctave::IsChecked(int band) const
{
    const QListWidgetItem* item = m_bands->item(band);
    return item && item->checkState() == Qt::Checked;
}

// The spacing is read from the band averaging page of the same sheet at each refresh. Without a
// sheet or such a page the result is 0, which CanSubdivide takes as no limit.
double CPPageOctave::LineSpacing() const
{
    const CPropertySheet* sheet = GetSheet();
    for (int i = 0; sheet && i < sheet->GetPageCount(); ++i)
        if (const auto* bandAve = dynamic_cast<const CPPageBandAve*>(sheet->GetPage(i)))
            return bandAve->GetResolution();
    return 0.0;
}

// Lists the bands that the ticks and the choice lead to, in source order. A ticked band that
// CanSubdivide refuses is listed whole and loses its tick. BuildBandSet relies on this, as it
// splits ticked bands without asking CanSubdivide; the two loops must keep the same rules.
void CPPageOctave::RefreshPreview()
{
    if (!m_pSource)
        return;
    const double df = LineSpacing();
    const int count = m_pSource->GetFreqCount();
    bool unchecked = false;
    m_refreshing = true;
    m_preview->clear();
    for (int i = 0; i < count; ++i) {
        // The last source band may end below its table row, so new bands centred above its upper
        // edge are dropped. With row 20 last and a top of 11220 Hz, the twelfth-octave centres
        // 9514, 10080 and 10680 stay and 11310 goes; the narrow lines end at 11200 instead of
        // 11250.
        const bool last = i == count - 1;
        const double top = m_pSource->GetUpperFreq(i);
        if (!IsChecked(i)) {
            m_preview->addItem(m_pSource->GetFreqAsString(i));
        } else if (CanSubdivide(m_nChoice, i, df)) {
            if (m_nChoice == kTwelfthOctave) {
                for (int k = 0; k < 4; ++k) {
                    double centre = 0.0, lower = 0.0, upper = 0.0;
                    TwelfthBand(i, k, centre, lower, upper);
                    if (!last || centre <= top)
                        m_preview->addItem(Sprintf(QStringLiteral("%g"), {centre}));
                }
            } else if (m_nChoice == kNarrowBands) {
                int first = -1, lastLine = -1;
                NarrowLines(i, first, lastLine);
                if (first >= 0) {
                    if (last)
                        lastLine = std::min(lastLine, static_cast<int>(top));
                    for (int f = first; f <= lastLine; f += kNarrowStep)
                        m_preview->addItem(Sprintf(QStringLiteral("%d"), {f}));
                }
            } else {
                m_preview->addItem(m_pSource->GetFreqAsString(i));
            }
        } else {
            m_preview->addItem(m_pSource->GetFreqAsString(i));
            m_bands->item(i)->setCheckState(Qt::Unchecked);
            unchecked = true;
        }
    }
    m_refreshing = false;
    // Told once after the loop, however many bands lost their tick, and with the list and preview
    // already consistent.
    if (unchecked)
        AfxMessageBox(OctavePageIds::BandsNotSubdivided, MB_OK | MB_ICONEXCLAMATION);
}

void CPPageOctave::BuildBandSet()
{
    // Until a choice is made on the page the bands stay as they are:
    // already subdivided bands are not turned back into third-octave bands,
    // and bands the page opens on as not subdivided are not replaced by the
    // source set, which may cover other frequencies.
    if (m_bReadOnly || !m_pSource || !m_pEdited || m_nChoice == kNoChoice || !m_bChosen)
        return;
    if (m_nChoice == kNoSubdivision) {
        *m_pEdited = *m_pSource;
        return;
    }
    // The new set is built apart and assigned at the end. Unticked bands keep the source's centre
    // and edges but are entered as user defined, like the split ones.
    COctaveManagerEx bands(BandType::kUserDefined);
    const int count = m_pSource->GetFreqCount();
    for (int i = 0; i < count; ++i) {
        const bool last = i == count - 1;
        const double top = m_pSource->GetUpperFreq(i);
        if (!IsChecked(i)) {
            bands.AddFreqInfo(m_pSource->GetFreq(i), m_pSource->GetLowerFreq(i), top, BandType::kUserDefined);
        } else if (m_nChoice == kTwelfthOctave) {
            for (int k = 0; k < 4; ++k) {
                double centre = 0.0, lower = 0.0, upper = 0.0;
                if (TwelfthBand(i, k, centre, lower, upper) && (!last || centre <= top))
                    bands.AddFreqInfo(centre, lower, upper, BandType::kUserDefined);
            }
        } else if (m_nChoice == kNarrowBands) {
            int first = -1, lastLine = -1;
            if (NarrowLines(i, first, lastLine) && first >= 0) {
                if (last)
                    lastLine = std::min(lastLine, static_cast<int>(top));
                // The edges come from the line, not from the third-octave band: 100 Hz is entered
                // as 75 to 125 Hz.
                for (int f = first; f <= lastLine; f += kNarrowStep)
                    bands.AddFreqInfo(f, f - kNarrowHalfWidth, f + kNarrowHalfWidth, BandType::kUserDefined);
            }
        }
    }
    *m_pEdited = bands;
}

bool CPPageOctave::OnApply()
{
    BuildBandSet();
    return true;
}

// ---------------------------------------------------------------- target local points

CPPageTargetLP::CPPageTargetLP(QWidget* parent)
    : CPropertyPage(ResString(kTargetLPCaption), parent), m_tree(new QTreeWidget(this))
{
    Name(m_tree, "tree", IDC_TREE);
    m_tree->setHeaderHidden(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tree);
}

// The ticks start from the first checked experiment alone. Without a checked experiment, or with
// fewer than two entries in its list, m_selection stays as it was and the tree shows that.
void CPPageTargetLP::OnInitDialog()
{
    if (!m_pProject)
        return;
    CMElementList experiments;
    if (m_pProject->GetCheckedExperiments(experiments) > 0) {
        const auto* first = dynamic_cast<const CDAQExperiment*>(experiments.At(0));
        const CSubsystemLPInfoList* list = first ? first->GetCalcOptions()->GetSubsystemLPInfoList() : nullptr;
        // This is a copy, so ticking points on the page does not alter the experiment's own
        // options.
        if (list && list->GetSize() > 1)
            m_selection = list->GetAt(1);
    }
    m_tree->clear();
    auto* root = new QTreeWidgetItem(m_tree, {m_selection.GetName()});
    root->setFlags(root->flags() | Qt::ItemIsUserCheckable);
    root->setCheckState(0, Qt::Checked);
    for (int p = 0; p < m_selection.GetLPCount(); ++p) {
        auto* child = new QTreeWidgetItem(root, {QStringLiteral("LP #%1").arg(p + 1)});
        // The item carries the zero-based index that OnApply reads back, while its label counts
        // from 1: "LP #1" is point 0.
        child->setData(0, Qt::UserRole, p);
        child->setFlags(child->flags() | Qt::ItemIsUserCheckable);
        child->setCheckState(0, m_selection.GetLPFlag(p) ? Qt::Checked : Qt::Unchecked);
    }
    root->setExpanded(true);
}

// Writes the points' ticks into m_selection as 1 or 0; the project is not touched. The index comes
// from the item's data rather than its row and is checked against the point count. If OnInitDialog
// found no project the tree is empty and the selection stays unchanged.
bool CPPageTargetLP::OnApply()
{
    for (int r = 0; r < m_tree->topLevelItemCount(); ++r) {
        const QTreeWidgetItem* root = m_tree->topLevelItem(r);
        for (int c = 0; c < root->childCount(); ++c) {
            const QTreeWidgetItem* child = root->child(c);
            const int p = child->data(0, Qt::UserRole).toInt();
            if (p >= 0 && p < m_selection.GetLPCount())
                m_selection.SetLPFlag(p, child->checkState(0) == Qt::Checked ? 1 : 0);
        }
    }
    return true;
}
