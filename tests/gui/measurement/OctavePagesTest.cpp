// The band subdivision page (twelfth-octave and 50 Hz narrow bands under
// the line spacing of the sheet's FFT page) and the target local-point page.
#include "gui/measurement/CalcOptionPages.h"
#include "gui/measurement/OctavePages.h"

#include "core/bands/OctaveManager.h"
#include "core/measurement/DaqExpGroups.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqProject.h"
#include "core/project/VARNOProject.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

QStringList Texts(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// The third-octave bands 100 Hz to 10 kHz, an edited set, and a sheet
// with an FFT page giving the line spacing (fs x ... / 1024 lines) and the
// subdivision page.
struct OctaveSheet {
    // spacing 0: no FFT page in the sheet.
    // start: the edited set the page opens with (the source when empty).
    explicit OctaveSheet(float samplingFreq, float maxFreq, bool readOnly = false, const COctaveManagerEx* start = nullptr)
        : source(BandType::kThirdOctave, 100.0, 10000.0), edited(source)
    {
        if (start)
            edited = *start;
        lines.SetLineCount(400.0f);
        if (samplingFreq > 0.0f) {
            auto* fft = new CPPageBandAve;
            fft->SetSamplingFreq(samplingFreq);
            fft->SetMaxFreq(maxFreq);
            fft->SetCalcOptions(&lines);
            sheet.AddPage(fft);
            spacing = fft->GetResolution();
        }
        page = new CPPageOctave;
        page->SetOctaveManagers(&source, &edited);
        page->SetReadOnly(readOnly ? TRUE : FALSE);
        sheet.AddPage(page);
        sheet.SetActivePage(page);
        sheet.Create();
    }
    void Check(int band) { page->BandList()->item(band)->setCheckState(Qt::Checked); }

    COctaveManager source;
    COctaveManagerEx edited;
    CCalcOptions lines;
    CPropertySheet sheet{QStringLiteral("Recalculation")};
    CPPageOctave* page = nullptr;
    float spacing = 0.0f;
};

TEST(OctavePage, TwentyHertzLinesRefuseFiftyHertzBandsWithOneMessage)
{
    testing_support::TestEnvironment env;
    OctaveSheet s(20480.0f, 8000.0f); // 20480 / 1024 = 20 Hz
    ASSERT_EQ(s.spacing, 20.0f);
    ASSERT_EQ(s.source.GetFreqCount(), CPPageOctave::kRows);
    EXPECT_EQ(s.page->GetChoice(), CPPageOctave::kNoSubdivision);
    s.page->OnChoice(CPPageOctave::kNarrowBands);
    s.page->AllBandsButton()->click();
    EXPECT_EQ(env.ui().Messages().size(), 1u);
    for (int i = 0; i < s.page->BandList()->count(); ++i)
        EXPECT_EQ(s.page->BandList()->item(i)->checkState(), Qt::Unchecked) << i;
    EXPECT_EQ(Texts(s.page->Preview()).size(), CPPageOctave::kRows);
    s.sheet.OkButton()->click();
    EXPECT_EQ(s.edited.GetFreqCount(), CPPageOctave::kRows);
    EXPECT_EQ(s.edited.GetDomainType(), BandType::kUserDefined);
}

TEST(OctavePage, TenHertzLinesMakeFiftyHertzBandsAndThe125HzRowAddsNone)
{
    testing_support::TestEnvironment env;
    OctaveSheet s(10240.0f, 4000.0f); // 10 Hz
    ASSERT_EQ(s.spacing, 10.0f);
    s.page->OnChoice(CPPageOctave::kNarrowBands);
    s.Check(0);  // 100 Hz: the line 100
    s.Check(1);  // 125 Hz: no multiple of 50 inside
    s.Check(20); // 10 kHz: 9000 .. its upper edge
    EXPECT_TRUE(env.ui().Messages().empty());
    const QStringList preview = Texts(s.page->Preview());
    EXPECT_EQ(preview.mid(0, 2), (QStringList{"100", "160"}));
    s.sheet.OkButton()->click();
    const double top = s.source.GetUpperFreq(20);
    const int lastLine = static_cast<int>(top) / 50 * 50;
    const int lastBands = (lastLine - 9000) / 50 + 1;
    ASSERT_EQ(s.edited.GetFreqCount(), 1 + 18 + lastBands);
    EXPECT_EQ(s.edited.GetFreq(0), 100.0);
    EXPECT_EQ(s.edited.GetLowerFreq(0), 75.0);
    EXPECT_EQ(s.edited.GetUpperFreq(0), 125.0);
    EXPECT_EQ(s.edited.GetFreq(1), s.source.GetFreq(2)) << "160 Hz follows the 100 Hz line";
    EXPECT_EQ(s.edited.GetFreq(19), 9000.0);
    EXPECT_EQ(s.edited.GetFreq(s.edited.GetFreqCount() - 1), lastLine);
    EXPECT_LE(lastLine + 0.0, top);
    for (int i = 0; i < s.edited.GetFreqCount(); ++i)
        EXPECT_EQ(s.edited.GetFreqInfo(i)->GetDomainType(), BandType::kUserDefined);
}

TEST(OctavePage, TwelfthOctaveBandsOfTheFirstAndLastRows)
{
    testing_support::TestEnvironment env;
    OctaveSheet s(0.0f, 0.0f); // no FFT page: any spacing goes
    s.page->OnChoice(CPPageOctave::kTwelfthOctave);
    s.Check(0);
    s.Check(20);
    EXPECT_EQ(Texts(s.page->Preview()).mid(0, 4), (QStringList{"93.64", "99.21", "105.1", "111.4"}));
    EXPECT_EQ(Texts(s.page->Preview()).mid(23), (QStringList{"9514", "10080", "10680"}));
    s.sheet.OkButton()->click();
    ASSERT_EQ(s.edited.GetFreqCount(), 4 + 19 + 3);
    EXPECT_EQ(s.edited.GetLowerFreq(0), 90.98);
    EXPECT_EQ(s.edited.GetUpperFreq(0), 96.39);
    EXPECT_EQ(s.edited.GetUpperFreq(3), 114.6);
    EXPECT_EQ(s.edited.GetFreq(25), 10680.0);
    EXPECT_EQ(s.edited.GetUpperFreq(25), 10990.0);
}

TEST(OctavePage, SubdivisionNeedsThreeLinesInEverySubBand)
{
    struct Case {
        int choice;
        int band;
        double df;
        bool can;
    };
    const Case cases[] = {
        {CPPageOctave::kTwelfthOctave, 0, 1.8, true},   // narrowest sub-band 5.41 Hz: 3 lines
        {CPPageOctave::kTwelfthOctave, 0, 1.81, false}, // 2.99 lines
        {CPPageOctave::kNarrowBands, 5, 16.6, true},    // 50 / 16.6 = 3.01
        {CPPageOctave::kNarrowBands, 5, 16.7, false},
        {CPPageOctave::kNarrowBands, 5, 0.0, true},     // no spacing known
        {CPPageOctave::kTwelfthOctave, 21, 0.0, false}, // beyond the table
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPPageOctave::CanSubdivide(c.choice, c.band, c.df), c.can) << c.choice << " " << c.band << " " << c.df;
}

TEST(OctavePage, ChoiceZeroCopiesTheSourceAndUnchecksEveryBand)
{
    testing_support::TestEnvironment env;
    OctaveSheet s(0.0f, 0.0f);
    s.edited = COctaveManagerEx(BandType::kUserDefined);
    s.edited.AddFreqInfo(100.0, 90.0, 110.0, BandType::kUserDefined);
    s.page->OnChoice(CPPageOctave::kTwelfthOctave);
    s.Check(3);
    s.page->ChoiceRadio(CPPageOctave::kNoSubdivision)->click();
    EXPECT_EQ(s.page->BandList()->item(3)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(s.page->BandList()->isEnabled());
    s.sheet.OkButton()->click();
    EXPECT_EQ(s.edited, COctaveManagerEx(s.source));
}

// Bands that are already subdivided open with no choice made; OK without
// a choice keeps them as they are.
TEST(OctavePage, OkWithNoChoiceKeepsSubdividedBands)
{
    testing_support::TestEnvironment env;
    COctaveManagerEx before(BandType::kUserDefined);
    before.AddFreqInfo(100.0, 75.0, 125.0, BandType::kUserDefined);
    before.AddFreqInfo(150.0, 125.0, 175.0, BandType::kUserDefined);
    OctaveSheet s(0.0f, 0.0f, false, &before);
    s.sheet.show();
    EXPECT_EQ(s.page->GetChoice(), CPPageOctave::kNoChoice);
    s.sheet.OkButton()->click();
    EXPECT_EQ(s.edited, before);
    EXPECT_EQ(s.edited.GetFreqCount(), 2);
}

// Bands that are not subdivided open on "no subdivision"; OK with that
// choice untouched keeps them, though the source set covers other
// frequencies (the model's bands beside a DAQ project's to 5 kHz).
TEST(OctavePage, OkWithTheOpeningChoiceUntouchedKeepsTheBands)
{
    testing_support::TestEnvironment env;
    const COctaveManagerEx before(BandType::kThirdOctave, 100.0, 5000.0);
    ASSERT_EQ(before.GetFreqCount(), 18);
    OctaveSheet s(0.0f, 0.0f, false, &before);
    s.sheet.show();
    EXPECT_EQ(s.page->GetChoice(), CPPageOctave::kNoSubdivision);
    EXPECT_EQ(Texts(s.page->Preview()).size(), 18) << "the page shows the bands as they are";
    s.sheet.OkButton()->click();
    EXPECT_EQ(s.edited, before);
}

TEST(OctavePage, ReadOnlyHidesTheBandChoiceAndChangesNothing)
{
    testing_support::TestEnvironment env;
    OctaveSheet s(0.0f, 0.0f, true);
    s.sheet.show();
    const COctaveManagerEx before = s.edited;
    EXPECT_FALSE(s.page->BandList()->isVisible());
    EXPECT_FALSE(s.page->AllBandsButton()->isVisible());
    for (int c = 0; c < 3; ++c)
        EXPECT_FALSE(s.page->ChoiceRadio(c)->isEnabled());
    s.page->OnChoice(CPPageOctave::kNarrowBands);
    s.Check(0);
    s.sheet.OkButton()->click();
    EXPECT_EQ(s.edited, before);
}

// ---------------------------------------------------------------- target local points

TEST(TargetLPPage, TicksOfTheTargetsPointsBecomeTheSelection)
{
    testing_support::TestEnvironment env;
    CVARNOProject root;
    CDaqProject* daq = root.AddDaqProject();
    {
        CPropertySheet sheet(QStringLiteral("Recalculation"));
        auto* page = new CPPageTargetLP;
        page->SetDaqProject(daq);
        sheet.AddPage(page);
        sheet.Create();
        ASSERT_EQ(page->Tree()->topLevelItemCount(), 1);
        EXPECT_EQ(page->Tree()->topLevelItem(0)->text(0), QString());
        EXPECT_EQ(page->Tree()->topLevelItem(0)->childCount(), 0);
    }
    auto* group = new CVARNOExp(QStringLiteral("S1/P0"), daq, ElementKind::GroupAcousticAcoustic);
    daq->AddChild(group);
    auto* e = new CDAQExperiment(QString(), group);
    group->AddChild(e);
    e->SetCheck(1);
    CSubsystemLPInfo floor(2), cabin(3);
    floor.SetName(QStringLiteral("Floor-L"));
    cabin.SetName(QStringLiteral("Cabin"));
    cabin.SetLPFlag(1, 0);
    e->GetCalcOptions()->GetSubsystemLPInfoList()->Add(floor);
    e->GetCalcOptions()->GetSubsystemLPInfoList()->Add(cabin);

    CPropertySheet sheet(QStringLiteral("Recalculation"));
    auto* page = new CPPageTargetLP;
    page->SetDaqProject(daq);
    sheet.AddPage(page);
    sheet.Create();
    QTreeWidgetItem* target = page->Tree()->topLevelItem(0);
    EXPECT_EQ(target->text(0), QStringLiteral("Cabin"));
    ASSERT_EQ(target->childCount(), 3);
    EXPECT_EQ(target->child(1)->checkState(0), Qt::Unchecked);
    target->child(0)->setCheckState(0, Qt::Unchecked);
    target->child(1)->setCheckState(0, Qt::Checked);
    sheet.OkButton()->click();
    EXPECT_EQ(page->GetSelection().GetName(), QStringLiteral("Cabin"));
    EXPECT_EQ(page->GetSelection().GetLPFlag(0), 0);
    EXPECT_EQ(page->GetSelection().GetLPFlag(1), 1);
    EXPECT_EQ(page->GetSelection().GetLPFlag(2), 1);
    EXPECT_EQ(e->GetCalcOptions()->GetSubsystemLPInfoList()->GetAt(1), cabin) << "the experiment is not changed";
}

} // namespace
