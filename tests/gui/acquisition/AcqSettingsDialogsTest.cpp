// The sampling settings and the engine rotation set-up: the frequencies
// that follow a chosen maximum frequency, the pulse channel carried as its
// channel index, the detection level's limits, the shortest record and
// smallest RPM step of a sweep with their messages, the order of the checks
// and the read-only display.
#include "core/acquisition/MultiTLXInterface.h"
#include "core/bands/OctaveManager.h"
#include "core/channels/DAQConfig.h"
#include "core/channels/TlxConfig.h"
#include "core/measurement/DaqProject.h"
#include "gui/acquisition/AcqSettingsDialogs.h"
#include "gui/ui/DialogRunner.h"
#include "platform/NumberText.h"
#include "platform/Resources.h"
#include "platform/ScopedHook.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testing_support::TestEnvironment;

// Units 10101 and 10102 of eight channels each, with one channel missing.
void RegisterChannels(CMultiTLXInterface& daq, int missing)
{
    for (int i = 0; i < 16; ++i) {
        if (i == missing)
            continue;
        CTlxOmraChInfo c;
        c.SetSerial(i < 8 ? QStringLiteral("10101") : QStringLiteral("10102"));
        c.SetUnitChannel(static_cast<BYTE>(i % 8 + 1));
        c.SetChannelIndex(static_cast<std::int16_t>(i));
        daq.GetChannelManager().GetChannels().Add(c);
    }
}

// Third-octave bands from 1 kHz to 40 kHz (centres 1000, ..., 5000, ..., 40000).
struct Bands {
    COctaveManagerEx bands{BandType::kThirdOctave, 1000.0, 40000.0};
};

int EntryOf(const QComboBox* box, const QString& text)
{
    for (int i = 0; i < box->count(); ++i)
        if (box->itemText(i) == text)
            return i;
    return -1;
}

// The sampling settings of a new DAQ project over the band set.
struct SamplingDialog {
    explicit SamplingDialog(CMultiTLXInterface& daq, const COctaveManager& bands, float fmax = 1000.0f)
    {
        dlg.SetInterface(&daq);
        dlg.SetOctaveManager(&bands);
        dlg.m_nChannelCount = 16;
        dlg.m_fMaxFrequency = fmax;
        dlg.m_nPulseChannel = 15;
        dlg.m_fDetectionLevel = 50.0f;
        dlg.m_fPulseCount = 1.0f;
        dlg.m_fEngineCount = 4.0f;
        dlg.OnInitDialog();
    }
    void Choose(const QString& fmax)
    {
        const int i = EntryOf(dlg.MaxFrequencyBox(), fmax);
        ASSERT_GE(i, 0) << fmax.toStdString();
        dlg.MaxFrequencyBox()->setCurrentIndex(i);
        dlg.OnSelectMaxFrequency();
    }
    CDlgDAQConfig dlg;
};

} // namespace

TEST(SamplingSettingsDialog, MaximumFrequencyGivesTheHardwareFrequencies)
{
    TestEnvironment env;
    CMultiTLXInterface daq;
    Bands b;
    SamplingDialog s(daq, b.bands);
    // fmax 5000: 2.56 x 5000 = 12800 is enough; 12800 x 0.45 in single
    // precision is 5759.99..., truncated 5759. fmax 40000: 102400 Hz and 46079.
    struct Case {
        const char* fmax;
        const char* fs;
        const char* limit;
    };
    for (const Case& c : {Case{"5000", "12800", "5759"}, Case{"40000", "102400", "46079"}, Case{"6300", "25600", "11519"}}) {
        s.Choose(QString::fromLatin1(c.fmax));
        EXPECT_EQ(s.dlg.SamplingFrequencyEdit()->text(), c.fs) << c.fmax;
        EXPECT_EQ(s.dlg.LimitFrequencyEdit()->text(), c.limit) << c.fmax;
    }
    // The caller's maximum frequency is preselected when it is a band centre.
    SamplingDialog preset(daq, b.bands, 8000.0f);
    EXPECT_EQ(preset.dlg.MaxFrequencyBox()->currentText(), "8000");
    EXPECT_EQ(preset.dlg.SamplingFrequencyEdit()->text(), "25600");
}

TEST(SamplingSettingsDialog, PulseChannelTravelsAsItsChannelIndex)
{
    TestEnvironment env;
    CMultiTLXInterface daq;
    RegisterChannels(daq, 3);
    Bands b;
    SamplingDialog s(daq, b.bands);
    ASSERT_EQ(s.dlg.PulseChannelBox()->count(), 15);
    // Channel 15 preset: the last entry (entry 14).
    EXPECT_EQ(s.dlg.PulseChannelBox()->currentIndex(), 14);
    EXPECT_EQ(s.dlg.PulseChannelBox()->itemText(3), "5: 10101-5");
    // Entry 3 stands for channel 4, not 3.
    s.dlg.PulseChannelBox()->setCurrentIndex(3);
    s.dlg.accept();
    EXPECT_EQ(s.dlg.result(), QDialog::Accepted);
    EXPECT_EQ(s.dlg.m_nPulseChannel, 4);
}

TEST(SamplingSettingsDialog, DetectionLevelUpToOneHundred)
{
    TestEnvironment env;
    CMultiTLXInterface daq;
    RegisterChannels(daq, -1);
    Bands b;
    struct Case {
        const char* level;
        bool accepted;
    };
    for (const Case& c : {Case{"100", true}, Case{"100.5", false}, Case{"0", false}}) {
        SamplingDialog s(daq, b.bands);
        s.Choose(QStringLiteral("5000"));
        s.dlg.LevelEdit()->setText(QString::fromLatin1(c.level));
        const auto before = env.ui().Calls().size();
        s.dlg.accept();
        EXPECT_EQ(s.dlg.result() == QDialog::Accepted, c.accepted) << c.level;
        if (!c.accepted) {
            ASSERT_EQ(env.ui().Calls().size(), before + 1);
            EXPECT_EQ(env.ui().Calls().back().text, ResString(6103));
        }
    }
    // A new project without a pulse channel is refused.
    SamplingDialog none(daq, b.bands);
    none.dlg.PulseChannelBox()->setCurrentIndex(-1);
    none.dlg.accept();
    EXPECT_NE(none.dlg.result(), QDialog::Accepted);
    EXPECT_EQ(env.ui().Calls().back().text, ResString(6128));
}

TEST(SamplingSettingsDialog, RestrictedKeepsTheChoicesAndTheLevel)
{
    TestEnvironment env;
    CMultiTLXInterface daq;
    Bands b;
    CDlgDAQConfig dlg;
    dlg.SetInterface(&daq);
    dlg.SetOctaveManager(&b.bands);
    dlg.m_bRestricted = 1;
    dlg.OnInitDialog();
    EXPECT_FALSE(dlg.MaxFrequencyBox()->isEnabled());
    EXPECT_FALSE(dlg.PulseChannelBox()->isEnabled());
    EXPECT_TRUE(dlg.LevelEdit()->isReadOnly());
    EXPECT_FALSE(dlg.PulseCountEdit()->isReadOnly());
    EXPECT_FALSE(dlg.EngineCountEdit()->isReadOnly());
}

// An existing project's dialog shows the frequencies the project stored,
// not the unit's nor those its maximum frequency would give (a stored limit
// of 5000 where 12800 Hz would give 5759), also a maximum frequency that is
// no band centre; its OK checks only the counts it may change.
TEST(SamplingSettingsDialog, AnExistingProjectShowsItsStoredFrequenciesAndChecksOnlyItsCounts)
{
    TestEnvironment env;
    CMultiTLXInterface daq;
    Bands b;
    const struct {
        float fmax;
        const char* shown;
    } stored[] = {{5000.0f, "5000"}, {4500.0f, "4500"}};
    const struct {
        const char* pulses;
        const char* engine;
        UINT refusal; // 0: accepted
    } typed[] = {{"2", "3", 0}, {"0", "3", 6114}, {"2", "-1", 6105}};
    for (const auto& f : stored) {
        for (const auto& t : typed) {
            SCOPED_TRACE(std::string(f.shown) + " " + t.pulses + " " + t.engine);
            CDlgDAQConfig dlg;
            dlg.SetInterface(&daq);
            dlg.SetOctaveManager(&b.bands);
            dlg.m_bRestricted = 1;
            dlg.m_fMaxFrequency = f.fmax;
            dlg.m_fSamplingFrequency = 12800.0f;
            dlg.m_fLimitFrequency = 5000.0f;
            dlg.m_fDetectionLevel = 50.0f;
            dlg.m_fPulseCount = 1.0f;
            dlg.m_fEngineCount = 4.0f;
            dlg.OnInitDialog();
            EXPECT_EQ(dlg.MaxFrequencyBox()->currentText(), QString::fromLatin1(f.shown));
            EXPECT_FALSE(dlg.MaxFrequencyBox()->isEnabled());
            EXPECT_EQ(dlg.SamplingFrequencyEdit()->text(), QStringLiteral("12800"));
            EXPECT_EQ(dlg.LimitFrequencyEdit()->text(), QStringLiteral("5000"));
            dlg.PulseCountEdit()->setText(QString::fromLatin1(t.pulses));
            dlg.EngineCountEdit()->setText(QString::fromLatin1(t.engine));
            env.ui().Clear();
            dlg.accept();
            if (t.refusal) {
                EXPECT_NE(dlg.result(), QDialog::Accepted);
                EXPECT_EQ(env.ui().Messages(), std::vector<QString>{ResString(t.refusal)});
                continue;
            }
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
            EXPECT_TRUE(env.ui().Messages().empty());
            EXPECT_EQ(dlg.m_fPulseCount, 2.0f);
            EXPECT_EQ(dlg.m_fEngineCount, 3.0f);
            EXPECT_EQ(dlg.m_fMaxFrequency, f.fmax);
            EXPECT_EQ(dlg.m_fSamplingFrequency, 12800.0f);
            EXPECT_EQ(dlg.m_fLimitFrequency, 5000.0f);
        }
    }
}

// A count is shown back with the digits it holds, so that a second OK
// stores it again. A count is stored as a float, which holds every whole
// number exactly up to 2^24 = 16777216 (16777217 lies halfway between the
// floats 16777216 and 16777218): the highest count taken is 16777216, and
// a count typed above it, or with a fraction, is refused on its field with
// that range, not kept as the float nearest to it.
TEST(SamplingSettingsDialog, ACountIsShownAsHeldAndItsLimitIsTheOneSaid)
{
    TestEnvironment env;
    CMultiTLXInterface daq;
    Bands b;
    const struct {
        const char* typed;
        float held; // 0: refused
        const char* shown;
    } cases[] = {
        {"16777216", 16777216.0f, "16777216"},
        {"1234567", 1234567.0f, "1234567"},
        {"16777215", 16777215.0f, "16777215"},
        {"5.0", 5.0f, "5"},
        {"16777217", 0.0f, ""},
        {"16777216.5", 0.0f, ""},
        {"2147483520", 0.0f, ""},
        {"2147483521", 0.0f, ""},
        {"0.1", 0.0f, ""}, // the run would cut it to none
        {"2.5", 0.0f, ""},
        {"0", 0.0f, ""},
        {"2147483647", 0.0f, ""},
        {"2147483648", 0.0f, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        CDlgDAQConfig dlg;
        dlg.SetInterface(&daq);
        dlg.SetOctaveManager(&b.bands);
        dlg.m_bRestricted = 1;
        dlg.m_fMaxFrequency = 5000.0f;
        dlg.m_fSamplingFrequency = 12800.0f;
        dlg.m_fLimitFrequency = 5000.0f;
        dlg.m_fDetectionLevel = 50.0f;
        dlg.m_fPulseCount = 1.0f;
        dlg.m_fEngineCount = 4.0f;
        dlg.OnInitDialog();
        dlg.PulseCountEdit()->setText(QString::fromLatin1(c.typed));
        dlg.EngineCountEdit()->setText(QString::fromLatin1(c.typed));
        env.ui().Clear();
        dlg.accept();
        if (c.held == 0.0f) {
            EXPECT_NE(dlg.result(), QDialog::Accepted);
            EXPECT_EQ(env.ui().Messages(),
                      std::vector<QString>{QStringLiteral("The pulse count must be a whole number from 1 to 16777216.")});
            EXPECT_EQ(dlg.PulseCountEdit()->selectedText(), QString::fromLatin1(c.typed));
            dlg.PulseCountEdit()->setText(QStringLiteral("2"));
            env.ui().Clear();
            dlg.accept();
            EXPECT_NE(dlg.result(), QDialog::Accepted);
            EXPECT_EQ(env.ui().Messages(),
                      std::vector<QString>{QStringLiteral("The engine count must be a whole number from 1 to 16777216.")});
            EXPECT_EQ(dlg.EngineCountEdit()->selectedText(), QString::fromLatin1(c.typed));
            EXPECT_EQ(dlg.m_fPulseCount, 1.0f) << "nothing is taken before every count reads";
            EXPECT_EQ(dlg.m_fEngineCount, 4.0f);
            continue;
        }
        ASSERT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(dlg.m_fPulseCount, c.held);
        // Opened again with what it took, it shows it and takes it back.
        CDlgDAQConfig again;
        again.SetInterface(&daq);
        again.SetOctaveManager(&b.bands);
        again.m_bRestricted = 1;
        again.m_fMaxFrequency = 5000.0f;
        again.m_fSamplingFrequency = 12800.0f;
        again.m_fLimitFrequency = 5000.0f;
        again.m_fDetectionLevel = 50.0f;
        again.m_fPulseCount = dlg.m_fPulseCount;
        again.m_fEngineCount = dlg.m_fEngineCount;
        again.OnInitDialog();
        EXPECT_EQ(again.PulseCountEdit()->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(again.EngineCountEdit()->text(), QString::fromLatin1(c.shown));
        again.accept();
        ASSERT_EQ(again.result(), QDialog::Accepted);
        EXPECT_EQ(again.m_fPulseCount, c.held);
        EXPECT_EQ(again.m_fEngineCount, c.held);
    }
}

// ---------------------------------------------------------------- engine rotation

namespace {

// At 16 kHz one band from 11.2 to 22.4 Hz: 2 x 16000 / 11.2 = 2857
// (truncated), a block of 4096 samples, t = 0.256 s.
struct Rotation {
    Rotation(int mode = CDlgEngineRotationSetup::ModeEdit) : dlg(mode)
    {
        bands.AddFreqInfo(16.0, 11.2, 22.4, BandType::kUserDefined);
        project.GetDAQConfig()->SetSamplingFrequency(16000.0f);
        CDAQConfig& c = *project.GetDAQConfig();
        c.SetStartRpm(1000);
        c.SetEndRpm(6000);
        c.SetRpmStep(50);
        c.SetRecordLength(10.0f);
        c.SetFixedRpm(2000);
        c.SetGearCount(1.0f);
        c.SetRpmMode(0);
        dlg.SetDaqProject(&project);
        dlg.SetOctaveManager(&bands);
        dlg.SetValues(c);
    }
    QString Text(int id) const { return dlg.Edit(id)->text(); }
    COctaveManagerEx bands{BandType::kUserDefined};
    CDaqProject project{QStringLiteral("DAQ1")};
    CDlgEngineRotationSetup dlg;
};

} // namespace

TEST(EngineRotationDialog, ShortestRecordForTheStep)
{
    TestEnvironment env;
    Rotation r;
    r.dlg.m_nBoundChoice = kBoundRecordLength;
    r.dlg.OnInitDialog();
    // (6000 - 1000) x 0.256 / 50 = 25.6: at least 26 s; the 10 s opened
    // with no longer holds, and opening says so, as the length it opened
    // with (nothing was entered), and what it became.
    EXPECT_EQ(r.dlg.m_nMinRecordLength, 26);
    EXPECT_EQ(r.Text(CDlgEngineRotationSetup::IDC_RECORD_LENGTH), "26");
    EXPECT_EQ(r.dlg.MinLengthText()->text(), FormatResString(7136, {26}));
    EXPECT_TRUE(r.dlg.MinStepText()->text().isEmpty());
    ASSERT_EQ(env.ui().Calls().size(), 1u);
    EXPECT_EQ(env.ui().Calls()[0].text,
              QStringLiteral("The record length the set-up opened with, 10 seconds, is below the least for this RPM step: "
                             "it has been raised to 26 seconds."));
    env.ui().Clear();

    // A length of 10 entered is raised again, now with message 7135.
    r.dlg.Edit(CDlgEngineRotationSetup::IDC_RECORD_LENGTH)->setText(QStringLiteral("10"));
    r.dlg.ComputeBound(true);
    EXPECT_EQ(r.Text(CDlgEngineRotationSetup::IDC_RECORD_LENGTH), "26");
    ASSERT_EQ(env.ui().Calls().size(), 1u);
    EXPECT_EQ(env.ui().Calls()[0].text,
              QStringLiteral("The record length entered is below the least for this RPM step: it has been raised to 26 seconds."));
}

TEST(EngineRotationDialog, SmallestStepForTheRecord)
{
    TestEnvironment env;
    Rotation r;
    r.dlg.OnInitDialog(); // the record length is given at first
    // 5000 x 0.256 / 10 = 128: at least 129 RPM.
    EXPECT_EQ(r.dlg.m_nMinRpmStep, 129);
    EXPECT_EQ(r.dlg.MinStepText()->text(), ">129 RPM");
    EXPECT_TRUE(r.dlg.MinLengthText()->text().isEmpty());
    EXPECT_EQ(r.Text(CDlgEngineRotationSetup::IDC_RPM_STEP), "129");
    // The 50 RPM opened with no longer holds: opening says so, as the step
    // it opened with.
    ASSERT_EQ(env.ui().Calls().size(), 1u);
    EXPECT_EQ(env.ui().Calls()[0].text,
              QStringLiteral("The RPM step the set-up opened with, 50 RPM, is below the least for this record length: it "
                             "has been raised to 129 RPM."));
    env.ui().Clear();
    r.dlg.Edit(CDlgEngineRotationSetup::IDC_RPM_STEP)->setText(QStringLiteral("100"));
    r.dlg.ComputeBound(true);
    EXPECT_EQ(r.Text(CDlgEngineRotationSetup::IDC_RPM_STEP), "129");
    ASSERT_EQ(env.ui().Calls().size(), 1u);
    EXPECT_EQ(env.ui().Calls()[0].text,
              QStringLiteral("The RPM step entered is below the least for this record length: it has been raised to 129 RPM."));
    EXPECT_EQ(env.ui().Calls()[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION)) << "no refusal";

    // Switching to the given step bounds the record length instead.
    r.dlg.Radio(CDlgEngineRotationSetup::IDC_BOUND_STEP)->click();
    EXPECT_EQ(r.dlg.m_nMinRpmStep, 0);
    EXPECT_GT(r.dlg.m_nMinRecordLength, 0);
    EXPECT_TRUE(r.dlg.MinStepText()->text().isEmpty());
}

TEST(EngineRotationDialog, ChecksBeforeOkInTheirOrder)
{
    TestEnvironment env;
    struct Case {
        const char* start;
        const char* end;
        const char* step;
        UINT message; // 0: accepted
    };
    // 3000 to 2000 is refused first; a range shorter than the step gives
    // 6211; the minimum step checked (129) is the one worked out last.
    for (const Case& c : {Case{"3000", "2000", "200", 6118}, Case{"1000", "1100", "200", 6211},
                          Case{"1000", "6000", "100", 6115}, Case{"1000", "6000", "200", 0}}) {
        Rotation r;
        r.dlg.OnInitDialog();
        r.dlg.Edit(CDlgEngineRotationSetup::IDC_START_RPM)->setText(QString::fromLatin1(c.start));
        r.dlg.Edit(CDlgEngineRotationSetup::IDC_END_RPM)->setText(QString::fromLatin1(c.end));
        r.dlg.Edit(CDlgEngineRotationSetup::IDC_RPM_STEP)->setText(QString::fromLatin1(c.step));
        env.ui().Clear();
        r.dlg.accept();
        if (c.message == 0) {
            EXPECT_EQ(r.dlg.result(), QDialog::Accepted);
            EXPECT_TRUE(env.ui().Calls().empty());
        } else {
            EXPECT_NE(r.dlg.result(), QDialog::Accepted) << c.start;
            ASSERT_EQ(env.ui().Calls().size(), 1u) << c.start;
            EXPECT_EQ(env.ui().Calls()[0].text, ResString(c.message)) << c.start;
        }
    }
}

TEST(EngineRotationDialog, ReadOnlyDisplayWritesTheValuesBackUnchanged)
{
    TestEnvironment env;
    Rotation r(CDlgEngineRotationSetup::ModeReadOnly);
    r.project.GetDAQConfig()->SetRpmStep(200);
    r.dlg.SetValues(*r.project.GetDAQConfig());
    r.dlg.OnInitDialog();
    for (int id : {CDlgEngineRotationSetup::IDC_START_RPM, CDlgEngineRotationSetup::IDC_END_RPM,
                   CDlgEngineRotationSetup::IDC_RPM_STEP, CDlgEngineRotationSetup::IDC_RECORD_LENGTH,
                   CDlgEngineRotationSetup::IDC_FIXED_RPM, CDlgEngineRotationSetup::IDC_FIXED_TIME,
                   CDlgEngineRotationSetup::IDC_GEAR})
        EXPECT_TRUE(r.dlg.Edit(id)->isReadOnly()) << id;
    EXPECT_TRUE(r.dlg.CancelButton()->isEnabled()) << "Cancel is always there";
    EXPECT_FALSE(r.dlg.Radio(CDlgEngineRotationSetup::IDC_MODE_SWEEP)->isEnabled());
    EXPECT_TRUE(r.dlg.StartButton()->isHidden());

    // Through the entry point: OK closes and the values come back as they were.
    CScopedHook runner = InstallHook(SetDialogRunner, [](QDialog& d) {
        d.accept();
        return d.result();
    });
    EXPECT_TRUE(EditEngineRotation(&r.project, CDlgEngineRotationSetup::ModeReadOnly, nullptr));
    runner.Restore();
    const CDAQConfig& c = *r.project.GetDAQConfig();
    EXPECT_EQ(c.GetStartRpm(), 1000);
    EXPECT_EQ(c.GetEndRpm(), 6000);
    EXPECT_EQ(c.GetRpmStep(), 200);
    EXPECT_EQ(c.GetRecordLength(), 10.0f);
    EXPECT_EQ(c.GetFixedRpm(), 2000);
    EXPECT_EQ(c.GetGearCount(), 1.0f);
    EXPECT_EQ(c.GetRpmMode(), 0);
}

// The stored set-up of a measured project may not meet the bound the band
// set gives today (50 RPM where a record of 10 s needs 129): shown only, it
// is closed with OK as it was opened, Cancel is there, nothing is said.
TEST(EngineRotationDialog, AShownSetUpIsClosedWithItsOwnValues)
{
    TestEnvironment env;
    Rotation r(CDlgEngineRotationSetup::ModeReadOnly);
    r.dlg.OnInitDialog();
    EXPECT_EQ(r.Text(CDlgEngineRotationSetup::IDC_RPM_STEP), "50");
    EXPECT_TRUE(r.dlg.CancelButton()->isEnabled());
    r.dlg.accept();
    EXPECT_EQ(r.dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(env.ui().Calls().empty());
    EXPECT_EQ(r.dlg.m_nRpmStep, 50);
    EXPECT_EQ(r.dlg.m_nRecordLength, 10);
}

// From 1 to 1000000 RPM a record of 10 s needs a step of at least
// 999999 x 0.256 / 10 + 1 = 25600 RPM (integer part), above the field's
// 10000. The step is not raised into a value its field refuses: the message
// says what would fit, a record of 999999 x 0.256 / 10000 + 1 = 26 s or a
// range below 10000 x 10 / 0.256 = 390625 RPM. With 26 s the step is raised
// to 999999 x 0.256 / 26 + 1 = 9847 RPM, and OK takes it.
TEST(EngineRotationDialog, AStepBeyondTheFieldIsNotRaisedButSaysWhatWouldFit)
{
    TestEnvironment env;
    Rotation r;
    r.project.GetDAQConfig()->SetStartRpm(1);
    r.project.GetDAQConfig()->SetEndRpm(1000000);
    r.dlg.SetValues(*r.project.GetDAQConfig());
    r.dlg.OnInitDialog();
    const QString fits = QStringLiteral(
        "No RPM step up to 10000 RPM fits a record length of 10 s from 1 to 1000000 RPM: the step would have to be "
        "at least 25600 RPM. Enter a record length of at least 26 s, or narrow the RPM range (end minus start) to at "
        "most 390624 RPM.");
    EXPECT_EQ(r.Text(CDlgEngineRotationSetup::IDC_RPM_STEP), "50");
    ASSERT_EQ(env.ui().Calls().size(), 1u);
    EXPECT_EQ(env.ui().Calls()[0].text, fits);
    env.ui().Clear();

    // OK says the same, not the field's range, and stays open.
    r.dlg.accept();
    EXPECT_NE(r.dlg.result(), QDialog::Accepted);
    ASSERT_EQ(env.ui().Calls().size(), 1u);
    EXPECT_EQ(env.ui().Calls()[0].text, fits);
    env.ui().Clear();

    r.dlg.Edit(CDlgEngineRotationSetup::IDC_RECORD_LENGTH)->setText(QStringLiteral("26"));
    r.dlg.ComputeBound(true);
    EXPECT_EQ(r.Text(CDlgEngineRotationSetup::IDC_RPM_STEP), "9847");
    env.ui().Clear();
    r.dlg.accept();
    EXPECT_EQ(r.dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(env.ui().Calls().empty());
    EXPECT_EQ(r.dlg.m_nRpmStep, 9847);
}

// The fixed-RPM measuring time fills whole blocks: at 16 kHz with 800 lines
// up to 5 kHz a block is the power of two nearest 16000 x 800 / 5000 = 2560,
// 2048 samples; 0.14 s = 2240 samples takes two blocks, 0.256 s. The change
// is told with the time it became; a time of whole blocks is taken silently.
TEST(EngineRotationDialog, AMeasuringTimeThatMustChangeIsToldWithWhatItBecomes)
{
    TestEnvironment env;
    Rotation r;
    r.dlg.m_nRpmMode = 1;
    r.dlg.OnInitDialog();
    env.ui().Clear();
    r.dlg.Edit(CDlgEngineRotationSetup::IDC_FIXED_TIME)->setText(QStringLiteral("0.14"));
    r.dlg.RoundFixedTime(true);
    EXPECT_EQ(r.Text(CDlgEngineRotationSetup::IDC_FIXED_TIME), "0.256");
    ASSERT_EQ(env.ui().Calls().size(), 1u);
    EXPECT_EQ(env.ui().Calls()[0].text, QStringLiteral("The measuring time 0.14 s is not a whole number of measuring "
                                                       "blocks: it has been rounded up to 0.256 s."));
    env.ui().Clear();
    r.dlg.RoundFixedTime(true);
    EXPECT_EQ(r.Text(CDlgEngineRotationSetup::IDC_FIXED_TIME), "0.256");
    EXPECT_TRUE(env.ui().Calls().empty());
}

// The field states 0.1 to 100 s. A time outside it was rounded when the
// field lost the focus: 101 s and more "rounded down" to 99.968 s as "not
// a whole number of measuring blocks" (1000 s too), 0.05 s taken as two
// blocks, -1 s told as "rounded up" to a negative time. Each is refused
// with the range and left as typed; a time within is rounded as before.
TEST(EngineRotationDialog, AMeasuringTimeOutsideTheFieldIsRefusedWithItsRange)
{
    TestEnvironment env;
    const QString range = FormatResString(21302, {QStringLiteral("0.1"), QStringLiteral("100")});
    const struct {
        const char* typed;
        const char* shown; // after the focus left the field
        const char* told;  // empty: the range refused
    } cases[] = {
        {"101", "101", ""},
        {"1000", "1000", ""},
        {"3.4e38", "3.4e38", ""},
        {"0.05", "0.05", ""},
        {"-1", "-1", ""},
        {"100", "99.968", "The measuring time 100 s is not a whole number of measuring blocks, and rounded up it would "
                          "exceed the longest time the field takes, 100 s: it has been rounded down to 99.968 s."},
        {"0.1", "0.128", "The measuring time 0.1 s is not a whole number of measuring blocks: it has been rounded up "
                         "to 0.128 s."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Rotation r;
        r.project.GetCalcOptions()->SetLineCount(800.0f);
        r.project.GetDAQConfig()->SetMaxFrequency(5000.0f);
        r.dlg.m_nRpmMode = 1;
        r.dlg.OnInitDialog();
        env.ui().Clear();
        r.dlg.Edit(CDlgEngineRotationSetup::IDC_FIXED_TIME)->setText(QString::fromLatin1(c.typed));
        r.dlg.RoundFixedTime(true);
        EXPECT_EQ(r.Text(CDlgEngineRotationSetup::IDC_FIXED_TIME), QString::fromLatin1(c.shown));
        ASSERT_EQ(env.ui().Messages().size(), 1u);
        EXPECT_EQ(env.ui().Messages()[0], *c.told ? QString::fromLatin1(c.told) : range);
    }
}

// After a change of the record length, the RPM range or the bound chosen,
// a raised value was told as "The RPM step entered is below the least ..."
// though no step was entered. The message names what caused the raise; a
// value typed and raised is told as before. At 0.256 s a block: 5000 x
// 0.256 / 10 = 128 (at least 129 RPM), 10000 x 0.256 / 30 = 85.3 (86 RPM),
// 5000 x 0.256 / 50 = 25.6 (26 s).
TEST(EngineRotationDialog, ARaisedValueIsToldWithWhatCausedTheRaise)
{
    TestEnvironment env;
    Rotation r;
    r.project.GetDAQConfig()->SetRecordLength(30.0f);
    r.dlg.SetValues(*r.project.GetDAQConfig());
    r.dlg.OnInitDialog();
    ASSERT_EQ(r.Text(CDlgEngineRotationSetup::IDC_RPM_STEP), "50");
    const struct {
        int field; // typed into, or a bound button clicked
        const char* typed;
        const char* told;
    } steps[] = {
        {CDlgEngineRotationSetup::IDC_RECORD_LENGTH, "10",
         "With a record length of 10 seconds over 1000 to 6000 RPM, the RPM step must be at least 129 RPM: the RPM "
         "step, 50 RPM, has been raised to it."},
        {CDlgEngineRotationSetup::IDC_RECORD_LENGTH, "30", ""}, // back to 50
        {CDlgEngineRotationSetup::IDC_END_RPM, "11000",
         "With a record length of 30 seconds over 1000 to 11000 RPM, the RPM step must be at least 86 RPM: the RPM "
         "step, 50 RPM, has been raised to it."},
        {CDlgEngineRotationSetup::IDC_END_RPM, "6000", ""},
        {CDlgEngineRotationSetup::IDC_RECORD_LENGTH, "10",
         "With a record length of 10 seconds over 1000 to 6000 RPM, the RPM step must be at least 129 RPM: the RPM "
         "step, 50 RPM, has been raised to it."},
        {CDlgEngineRotationSetup::IDC_RPM_STEP, "100",
         "The RPM step entered is below the least for this record length: it has been raised to 129 RPM."},
        {CDlgEngineRotationSetup::IDC_RPM_STEP, "50",
         "The RPM step entered is below the least for this record length: it has been raised to 129 RPM."},
        {CDlgEngineRotationSetup::IDC_BOUND_STEP, nullptr,
         "With an RPM step of 50 RPM over 1000 to 6000 RPM, the record length must be at least 26 seconds: the record "
         "length, 10 seconds, has been raised to it."},
        {CDlgEngineRotationSetup::IDC_RECORD_LENGTH, "20",
         "The record length entered is below the least for this RPM step: it has been raised to 26 seconds."},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << step.field << " " << (step.typed ? step.typed : "clicked"));
        env.ui().Clear();
        if (step.typed) {
            r.dlg.Edit(step.field)->setText(QString::fromLatin1(step.typed));
            r.dlg.ComputeBound(true);
        } else {
            r.dlg.Radio(step.field)->click();
        }
        if (*step.told == 0) {
            EXPECT_TRUE(env.ui().Calls().empty());
        } else {
            ASSERT_EQ(env.ui().Calls().size(), 1u);
            EXPECT_EQ(env.ui().Calls()[0].text, QString::fromUtf8(step.told));
        }
    }
}

// A value raised for another field and then moved down by a change of one
// (still above the value entered) is told as lowered, with its new value.
// At 0.256 s a block, the least is the integer part of (end - start) x
// 0.256 / the other value, plus 1: 5000 x 0.256 / 10 = 128 (129 RPM),
// 5000 x 0.256 / 11 = 116.4 (117 RPM), 2200 x 0.256 / 11 = 51.2 (52 RPM),
// 2000 x 0.256 / 11 = 46.5 (47, below the 50 entered); with the step
// bounding: 2000 x 0.256 / 20 = 25.6 (26 s), 2000 x 0.256 / 40 = 12.8 (13 s).
TEST(EngineRotationDialog, AValueMovedDownForAnotherFieldIsToldAsLowered)
{
    TestEnvironment env;
    Rotation r;
    r.project.GetDAQConfig()->SetRecordLength(30.0f);
    r.dlg.SetValues(*r.project.GetDAQConfig());
    r.dlg.OnInitDialog();
    ASSERT_EQ(r.Text(CDlgEngineRotationSetup::IDC_RPM_STEP), "50");
    const struct {
        int field; // typed into, or a bound button clicked
        const char* typed;
        const char* step;
        const char* length;
        const char* told;
    } steps[] = {
        {CDlgEngineRotationSetup::IDC_RECORD_LENGTH, "10", "129", "10",
         "With a record length of 10 seconds over 1000 to 6000 RPM, the RPM step must be at least 129 RPM: the RPM "
         "step, 50 RPM, has been raised to it."},
        {CDlgEngineRotationSetup::IDC_RECORD_LENGTH, "11", "117", "11",
         "With a record length of 11 seconds over 1000 to 6000 RPM, the RPM step must be at least 117 RPM: the RPM "
         "step, 129 RPM, has been lowered to it, as near the step entered as this allows."},
        {CDlgEngineRotationSetup::IDC_END_RPM, "3200", "52", "11",
         "With a record length of 11 seconds over 1000 to 3200 RPM, the RPM step must be at least 52 RPM: the RPM "
         "step, 117 RPM, has been lowered to it, as near the step entered as this allows."},
        {CDlgEngineRotationSetup::IDC_END_RPM, "3000", "50", "11", ""}, // back to the step entered
        {CDlgEngineRotationSetup::IDC_BOUND_STEP, nullptr, "50", "11", ""},
        {CDlgEngineRotationSetup::IDC_RPM_STEP, "20", "20", "26",
         "With an RPM step of 20 RPM over 1000 to 3000 RPM, the record length must be at least 26 seconds: the "
         "record length, 11 seconds, has been raised to it."},
        {CDlgEngineRotationSetup::IDC_RPM_STEP, "40", "40", "13",
         "With an RPM step of 40 RPM over 1000 to 3000 RPM, the record length must be at least 13 seconds: the "
         "record length, 26 seconds, has been lowered to it, as near the record length entered as this allows."},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << step.field << " " << (step.typed ? step.typed : "clicked"));
        env.ui().Clear();
        if (step.typed) {
            r.dlg.Edit(step.field)->setText(QString::fromLatin1(step.typed));
            r.dlg.ComputeBound(true);
        } else {
            r.dlg.Radio(step.field)->click();
        }
        EXPECT_EQ(r.Text(CDlgEngineRotationSetup::IDC_RPM_STEP), QString::fromLatin1(step.step));
        EXPECT_EQ(r.Text(CDlgEngineRotationSetup::IDC_RECORD_LENGTH), QString::fromLatin1(step.length));
        if (*step.told == 0) {
            EXPECT_TRUE(env.ui().Calls().empty());
        } else {
            ASSERT_EQ(env.ui().Calls().size(), 1u);
            EXPECT_EQ(env.ui().Calls()[0].text, QString::fromUtf8(step.told));
        }
    }
}

// A step raised for a record length goes back to the step entered (or
// opened with) when the length no longer needs it: 50 RPM raised to 129
// for 10 s, back to 50 for 30 s (5000 x 0.256 / 30 = 42.7: at least 43),
// without a word, and raised again, with one, for 10 s. A step typed is
// the step entered from then on; switching the bound to the record length
// gives the step entered back too.
TEST(EngineRotationDialog, ARaisedValueGoesBackWhenItsCauseGoes)
{
    TestEnvironment env;
    Rotation r;
    r.dlg.OnInitDialog();
    EXPECT_EQ(r.Text(CDlgEngineRotationSetup::IDC_RPM_STEP), "129");
    const auto typeLength = [&](const char* length) {
        env.ui().Clear();
        r.dlg.Edit(CDlgEngineRotationSetup::IDC_RECORD_LENGTH)->setText(QString::fromLatin1(length));
        r.dlg.ComputeBound(true);
    };
    typeLength("30");
    EXPECT_EQ(r.dlg.MinStepText()->text(), ">43 RPM");
    EXPECT_EQ(r.Text(CDlgEngineRotationSetup::IDC_RPM_STEP), "50");
    EXPECT_TRUE(env.ui().Calls().empty());
    typeLength("10");
    EXPECT_EQ(r.Text(CDlgEngineRotationSetup::IDC_RPM_STEP), "129");
    ASSERT_EQ(env.ui().Calls().size(), 1u);
    EXPECT_EQ(env.ui().Calls()[0].text,
              QStringLiteral("With a record length of 10 seconds over 1000 to 6000 RPM, the RPM step must be at least "
                             "129 RPM: the RPM step, 50 RPM, has been raised to it."));
    // 200 typed stands above every bound met below.
    env.ui().Clear();
    r.dlg.Edit(CDlgEngineRotationSetup::IDC_RPM_STEP)->setText(QStringLiteral("200"));
    r.dlg.ComputeBound(true);
    EXPECT_EQ(r.Text(CDlgEngineRotationSetup::IDC_RPM_STEP), "200");
    typeLength("5"); // at least 257
    EXPECT_EQ(r.Text(CDlgEngineRotationSetup::IDC_RPM_STEP), "257");
    typeLength("30");
    EXPECT_EQ(r.Text(CDlgEngineRotationSetup::IDC_RPM_STEP), "200");
    typeLength("5");
    EXPECT_EQ(r.Text(CDlgEngineRotationSetup::IDC_RPM_STEP), "257");
    // The record length bounded instead: the step is the one entered, and
    // the length is raised for it (5000 x 0.256 / 200 = 6.4: at least 7).
    env.ui().Clear();
    r.dlg.Radio(CDlgEngineRotationSetup::IDC_BOUND_STEP)->click();
    EXPECT_EQ(r.Text(CDlgEngineRotationSetup::IDC_RPM_STEP), "200");
    EXPECT_EQ(r.Text(CDlgEngineRotationSetup::IDC_RECORD_LENGTH), "7");
    r.dlg.accept();
    ASSERT_EQ(r.dlg.result(), QDialog::Accepted);
    EXPECT_EQ(r.dlg.m_nRpmStep, 200);
    EXPECT_EQ(r.dlg.m_nRecordLength, 7);
}

// The measuring time told is the time stored: at 16 kHz with 800 lines up
// to 5 kHz a block is 2048 samples, 0.128 s. 0.14 s becomes two blocks,
// 0.256 s, and the set-up stores 0.256 s, not the record's own rounding
// (16384 samples, 1.024 s). A time that rounded up would leave the field's
// 0.1 to 100 s is rounded down to the most whole blocks within it, 781
// blocks = 99.968 s, and told so. A time taken with Enter, before its field
// lost the focus, is rounded and told at OK.
TEST(EngineRotationDialog, TheMeasuringTimeStoredIsTheTimeToldWithinTheField)
{
    TestEnvironment env;
    const struct {
        const char* typed;
        const char* stored;
        const char* told; // empty: nothing said
    } cases[] = {
        {"0.14", "0.256", "The measuring time 0.14 s is not a whole number of measuring blocks: it has been rounded up "
                          "to 0.256 s."},
        {"0.1", "0.128", "The measuring time 0.1 s is not a whole number of measuring blocks: it has been rounded up "
                         "to 0.128 s."},
        {"99.9", "99.968", "The measuring time 99.9 s is not a whole number of measuring blocks: it has been rounded "
                           "up to 99.968 s."},
        {"100", "99.968", "The measuring time 100 s is not a whole number of measuring blocks, and rounded up it would "
                          "exceed the longest time the field takes, 100 s: it has been rounded down to 99.968 s."},
        {"12.8", "12.8", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Rotation r;
        r.project.GetCalcOptions()->SetLineCount(800.0f);
        r.project.GetDAQConfig()->SetMaxFrequency(5000.0f);
        r.project.GetDAQConfig()->SetRpmMode(1);
        r.dlg.SetValues(*r.project.GetDAQConfig());
        CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& d) {
            auto& dlg = static_cast<CDlgEngineRotationSetup&>(d);
            env.ui().Clear();
            dlg.Edit(CDlgEngineRotationSetup::IDC_FIXED_TIME)->setText(QString::fromLatin1(c.typed));
            dlg.accept(); // Enter: the field kept the focus
            return d.result();
        });
        ASSERT_TRUE(EditEngineRotation(&r.project, CDlgEngineRotationSetup::ModeEdit, nullptr));
        runner.Restore();
        const float stored = r.project.GetDAQConfig()->GetRoundedRecordLength();
        EXPECT_EQ(number_text::FloatText(stored), QString::fromLatin1(c.stored));
        EXPECT_GE(stored, 0.1f);
        EXPECT_LE(stored, 100.0f);
        if (*c.told == 0) {
            EXPECT_TRUE(env.ui().Calls().empty());
        } else {
            ASSERT_EQ(env.ui().Calls().size(), 1u);
            EXPECT_EQ(env.ui().Calls()[0].text, QString::fromUtf8(c.told));
        }
    }
}

// A measuring time rounded by the record (ten blocks of 16384 samples at
// 16 kHz) is shown as its decimal, 10.24, in the set-up that only shows it
// as in the one that edits it.
TEST(EngineRotationDialog, AStoredMeasuringTimeShowsAsItsDecimal)
{
    TestEnvironment env;
    for (const int mode : {CDlgEngineRotationSetup::ModeReadOnly, CDlgEngineRotationSetup::ModeEdit}) {
        SCOPED_TRACE(mode);
        Rotation r(mode);
        r.project.GetDAQConfig()->SetBlockMode(1);
        r.project.GetDAQConfig()->SetRoundedRecordLength(10.0f);
        r.dlg.SetValues(*r.project.GetDAQConfig());
        r.dlg.OnInitDialog();
        EXPECT_EQ(r.Text(CDlgEngineRotationSetup::IDC_FIXED_TIME), "10.24");
    }
}
