/*
 * Two modal dialogs edit the acquisition settings of a project, one for sampling and one for
 * engine rotation. Both work on copies of the values: the caller hands them in, OnInitDialog shows
 * them, and accept reads the fields back and checks them before the dialog closes with OK. In the
 * sampling dialog, choosing a maximum frequency derives the sampling and limit frequencies; for a
 * new project, OK also configures the connected units. The rotation dialog recomputes the least
 * RPM step and record length whenever a sweep field loses the focus, and rounds the fixed
 * recording time. Values must be set before DoModal, since the first display and calculation use
 * them.
 */
#include "gui/acquisition/AcqSettingsDialogs.h"

#include "core/acquisition/MultiTLXInterface.h"
#include "core/bands/OctaveManager.h"
#include "core/channels/DAQConfig.h"
#include "platform/CoreStatus.h"
#include "core/common/OpenProjectProviders.h"
#include "core/measurement/DaqProject.h"
#include "core/results/CalcOptions.h"
#include "gui/acquisition/AcqLiveWindows.h"
#include "gui/ui/DataExchange.h"
#include "gui/ui/DialogRunner.h"
#include "platform/Format.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "platform/UiSink.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {
// String resource numbers, resolved through ResString while the dialog is being built.
constexpr UINT kDAQConfigCaption = 21540;
constexpr UINT kMaxFrequencyLabel = 21541;
constexpr UINT kSamplingFrequencyLabel = 21542;
constexpr UINT kLimitFrequencyLabel = 21543;
constexpr UINT kPulseChannelLabel = 21544;
constexpr UINT kLevelLabel = 21545;
constexpr UINT kPulseCountLabel = 21546;
constexpr UINT kEngineCountLabel = 21547;

constexpr UINT kRotationCaption = 21550;
constexpr UINT kStartRpmLabel = 21551;
constexpr UINT kEndRpmLabel = 21552;
constexpr UINT kRpmStepLabel = 21553;
constexpr UINT kRecordLengthLabel = 21554;
constexpr UINT kBoundStepLabel = 21555;
constexpr UINT kBoundLengthLabel = 21556;
constexpr UINT kModeSweepLabel = 21557;
constexpr UINT kModeFixedLabel = 21558;
constexpr UINT kFixedRpmLabel = 21559;
constexpr UINT kFixedTimeLabel = 21560;
constexpr UINT kGearLabel = 21561;
constexpr UINT kStartLabel = 21562;

// The option that lets a locked RPM mode still edit the fixed RPM.
constexpr UINT kFixedRpmEditableOption = 6173;

// The object name carries the control number, so a field made for control 12 is named edit12 and
// can be found by that name. The parent owns the field and deletes it.
QLineEdit* NewEdit(QWidget* parent, int id)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("edit%1").arg(id));
    return e;
}
} // namespace

// ---------------------------------------------------------------- sampling settings

CDlgDAQConfig::CDlgDAQConfig(QWidget* parent)
    : QDialog(parent), m_fs(NewEdit(this, IDC_FS)), m_limit(NewEdit(this, IDC_LIMIT)), m_pulse(new QComboBox(this)),
      m_level(NewEdit(this, IDC_LEVEL)), m_pulseCount(NewEdit(this, IDC_PULSE_COUNT)),
      m_engineCount(NewEdit(this, IDC_ENGINE_COUNT)), m_fmax(new QComboBox(this))
{
    setWindowTitle(ResString(kDAQConfigCaption));
    m_pulse->setObjectName(QStringLiteral("combo%1").arg(IDC_PULSE_CHANNEL));
    m_fmax->setObjectName(QStringLiteral("combo%1").arg(IDC_FMAX));
    m_fs->setReadOnly(true);
    m_limit->setReadOnly(true);
    auto* form = new QFormLayout;
    form->addRow(ResString(kMaxFrequencyLabel), m_fmax);
    form->addRow(ResString(kSamplingFrequencyLabel), m_fs);
    form->addRow(ResString(kLimitFrequencyLabel), m_limit);
    form->addRow(ResString(kPulseChannelLabel), m_pulse);
    form->addRow(ResString(kLevelLabel), m_level);
    form->addRow(ResString(kPulseCountLabel), m_pulseCount);
    form->addRow(ResString(kEngineCountLabel), m_engineCount);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // OK goes to the dialog's own accept, so the checks there decide whether it closes; Cancel
    // goes straight to QDialog::reject and checks nothing.
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgDAQConfig::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // Qt emits activated for a choice by the user only, not for setCurrentIndex. Filling the list
    // in OnInitDialog therefore does not derive frequencies, and OnInitDialog calls
    // OnSelectMaxFrequency itself when it needs that.
    connect(m_fmax, &QComboBox::activated, this, [this](int) { OnSelectMaxFrequency(); });
}

CDlgDAQConfig::~CDlgDAQConfig() = default;

// An interface set on the dialog wins over the process-wide one. The result can be null, so
// callers test it before use.
CMultiTLXInterface* CDlgDAQConfig::Interface() const
{
    return m_pInterface ? m_pInterface : CDAQ::GetMultiInterface();
}

int CDlgDAQConfig::DoModal()
{
    OnInitDialog();
    return RunDialog(*this) == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CDlgDAQConfig::OnInitDialog()
{
    // A new project takes the frequencies of the unit; an existing one
    // shows those it stored, which it keeps whatever unit is connected.
    const bool open = m_bRestricted == 0;
    CMultiTLXInterface* daq = Interface();
    if (daq && open) {
        m_fSamplingFrequency = daq->GetSamplingFrequency();
        m_fLimitFrequency = static_cast<float>(daq->GetMaxFrequency());
    }
    const COctaveManager* bands = m_pBands;
    // The band set may still be null after this; the loop below then adds no entry and nothing is
    // selected.
    if (!bands && GetProjectProvider())
        bands = GetProjectProvider()->GetOctaveManager();
    m_fmax->clear();
    // The stored value and the band centres are compared as text in the same format, because a
    // float and a double rarely compare equal: 0.8 as a float is about 0.800000012, yet both print
    // as 0.8.
    const QString wanted = Sprintf(QStringLiteral("%g"), {static_cast<double>(m_fMaxFrequency)});
    int selected = -1;
    for (int i = 0; bands && i < bands->GetFreqCount(); ++i) {
        const QString text = Sprintf(QStringLiteral("%g"), {bands->GetFreq(i)});
        m_fmax->addItem(text, static_cast<double>(static_cast<float>(bands->GetFreq(i))));
        if (selected < 0 && text == wanted)
            selected = i;
    }
    // An existing project's maximum frequency is shown also when it is no
    // band centre of the band set.
    if (selected < 0 && !open && m_fMaxFrequency > 0.0f) {
        m_fmax->addItem(wanted, static_cast<double>(m_fMaxFrequency));
        selected = m_fmax->count() - 1;
    }
    // An index of -1 leaves the list without a selection, and OnSelectMaxFrequency then returns
    // without deriving anything.
    m_fmax->setCurrentIndex(selected);
    if (open)
        m_fLimitFrequency = static_cast<float>(LimitFrequencyFor(m_fSamplingFrequency));

    // Each entry carries its channel index, so a missing channel shifts no other.
    m_pulse->clear();
    m_entries.clear();
    // Without an interface the entry list stays empty, and the pulse list has nothing to choose.
    if (daq)
        m_entries = PulseChannelEntries(daq->GetChannelManager(), m_nChannelCount);
    for (const PulseChannelEntry& e : m_entries)
        m_pulse->addItem(e.text, e.channel);

    ShowValues();
    // The counts are shown once: choosing a maximum frequency keeps what was
    // typed in them.
    m_pulseCount->setText(ddx::FloatText(m_fPulseCount));
    m_engineCount->setText(ddx::FloatText(m_fEngineCount));
    // This has to follow the texts set above, because OnSelectMaxFrequency first reads every field
    // back, the counts included. When an entry is selected, the sampling and limit frequencies
    // just shown are replaced by those derived from it.
    if (open)
        OnSelectMaxFrequency();
    // Only a new project may change its frequencies, pulse channel and detection level. The two
    // counts stay editable in both cases, so accept has to check them for an existing project too.
    m_fmax->setEnabled(open);
    m_pulse->setEnabled(open);
    m_level->setReadOnly(!open);
    m_engineCount->setReadOnly(false);
    m_pulseCount->setReadOnly(false);
}

void CDlgDAQConfig::ShowValues()
{
    m_fs->setText(ddx::FloatText(m_fSamplingFrequency));
    m_limit->setText(ddx::FloatText(m_fLimitFrequency));
    // A channel number is not a list position: with channels 0, 2 and 3 listed, channel 2 is at
    // position 1. ShowValues translates the channel to a position, and ReadValues goes back
    // through the number stored in the entry.
    m_pulse->setCurrentIndex(PulseEntryOfChannel(m_entries, m_nPulseChannel));
    m_level->setText(ddx::FloatText(m_fDetectionLevel));
}

// Reading stops at the first field that is refused, so members read before it may already hold new
// numbers while those after it keep their old ones. Callers give up on false and leave the dialog
// open. With no pulse entry selected the channel becomes -1.
bool CDlgDAQConfig::ReadValues()
{
    if (!ddx::ReadFloat(m_fs, m_fSamplingFrequency) || !ddx::ReadFloat(m_limit, m_fLimitFrequency) ||
        !ddx::ReadFloat(m_level, m_fDetectionLevel))
        return false;
    // A count is read as typed (its range is checked on OK, in the order of
    // the checks); a number beyond a double's range is told with it.
    constexpr double kAnyNumber = std::numeric_limits<double>::max();
    if (!ddx::ReadDouble(m_pulseCount, m_dTypedPulseCount, -kAnyNumber, kAnyNumber, ResString(6114)) ||
        !ddx::ReadDouble(m_engineCount, m_dTypedEngineCount, -kAnyNumber, kAnyNumber, ResString(6105)))
        return false;
    const int entry = m_pulse->currentIndex();
    m_nPulseChannel = entry >= 0 ? m_pulse->itemData(entry).toInt() : -1;
    return true;
}

void CDlgDAQConfig::OnSelectMaxFrequency()
{
    const int i = m_fmax->currentIndex();
    if (i < 0)
        return;
    // Reading comes before deriving: ReadValues overwrites the sampling and limit frequencies with
    // the texts still shown, so calling it later would undo the new ones. It also picks up a typed
    // detection level, which ShowValues would otherwise replace with the old one.
    if (!ReadValues())
        return;
    // Each entry carries its frequency: the text shows it to six digits.
    m_fMaxFrequency = static_cast<float>(m_fmax->itemData(i).toDouble());
    m_fSamplingFrequency = SamplingFrequencyFor(m_fMaxFrequency);
    m_fLimitFrequency = static_cast<float>(LimitFrequencyFor(m_fSamplingFrequency));
    ShowValues();
}

void CDlgDAQConfig::accept()
{
    if (!ReadValues())
        return;
    // A count is checked as typed: 16777217 or 16777216.5 is refused, not
    // kept as the nearest float.
    const UINT failed = CheckSamplingSettings(m_fMaxFrequency, m_fSamplingFrequency, m_fLimitFrequency,
                                              m_fDetectionLevel, m_dTypedPulseCount, m_dTypedEngineCount,
                                              m_nPulseChannel, m_bRestricted == 0);
    // A result other than zero is the string number of the message. The two count messages are
    // tied to their fields, the others appear in a plain box; either way the dialog stays open.
    if (failed) {
        if (failed == 6114 || failed == 6105)
            ddx::RefuseField(failed == 6114 ? m_pulseCount : m_engineCount, ResString(failed));
        else
            AfxMessageBox(failed);
        return;
    }
    // The counts are narrowed to float only once the typed numbers have passed, so a refused OK
    // leaves the previous counts in place.
    m_fPulseCount = static_cast<float>(m_dTypedPulseCount);
    m_fEngineCount = static_cast<float>(m_dTypedEngineCount);
    CMultiTLXInterface* daq = Interface();
    // Hardware is touched only for a new project, and only when there is at least one unit and all
    // are open. Otherwise the derived frequencies are kept as they are.
    if (m_bRestricted == 0 && daq && daq->GetUnitCount() > 0 && daq->AreAllUnitsOpen()) {
        for (int ch = 0; ch < daq->GetChannelCount(); ++ch)
            daq->EnableChannel(ch);
        daq->SetSamplingFrequency(m_fSamplingFrequency);
        daq->Configure(static_cast<int>(m_fLimitFrequency));
        // Both frequencies are read back from the interface, so the dialog's values, which the
        // caller takes after OK, are the ones the interface reports and not the ones asked for.
        m_fSamplingFrequency = daq->GetSamplingFrequency();
        m_fLimitFrequency = static_cast<float>(daq->GetMaxFrequency());
        ShowValues();
    }
    QDialog::accept();
}

// ---------------------------------------------------------------- engine rotation

CDlgEngineRotationSetup::CDlgEngineRotationSetup(int displayMode, QWidget* parent)
    : QDialog(parent), m_nDisplayMode(displayMode), m_bound(new QButtonGroup(this)), m_mode(new QButtonGroup(this)),
      m_minStep(new QLabel(this)), m_minLength(new QLabel(this)), m_start(new QPushButton(ResString(kStartLabel), this)),
      m_cancel(nullptr)
{
    setWindowTitle(ResString(kRotationCaption));
    m_minStep->setObjectName(QStringLiteral("static%1").arg(IDC_MIN_STEP_TEXT));
    m_minLength->setObjectName(QStringLiteral("static%1").arg(IDC_MIN_LENGTH_TEXT));
    m_start->setObjectName(QStringLiteral("button%1").arg(IDC_START));
    m_start->setAutoDefault(false);
    // The event filter is what lets the dialog notice a field losing the focus; a field without it
    // would never trigger ComputeBound or RoundFixedTime. A field added here also becomes
    // reachable through Edit.
    for (int id : {IDC_START_RPM, IDC_END_RPM, IDC_RPM_STEP, IDC_RECORD_LENGTH, IDC_FIXED_RPM, IDC_FIXED_TIME, IDC_GEAR}) {
        QLineEdit* e = NewEdit(this, id);
        e->installEventFilter(this);
        m_edits.emplace_back(id, e);
    }
    const std::pair<int, UINT> radios[] = {{IDC_BOUND_STEP, kBoundStepLabel},
                                           {IDC_BOUND_LENGTH, kBoundLengthLabel},
                                           {IDC_MODE_SWEEP, kModeSweepLabel},
                                           {IDC_MODE_FIXED, kModeFixedLabel}};
    for (const auto& [id, text] : radios) {
        auto* r = new QRadioButton(ResString(text), this);
        r->setObjectName(QStringLiteral("radio%1").arg(id));
        m_radios.emplace_back(id, r);
    }
    // The step button carries the id kBoundRecordLength and the length button kBoundRpmStep.
    // ComputeBound passes this id on as the choice, so follow the id and not the button's name.
    m_bound->addButton(Radio(IDC_BOUND_STEP), kBoundRecordLength);
    m_bound->addButton(Radio(IDC_BOUND_LENGTH), kBoundRpmStep);
    // These ids are the RPM mode values themselves, 0 for the sweep and 1 for the fixed RPM. They
    // are copied straight into m_nRpmMode and must stay equal to what the configuration stores.
    m_mode->addButton(Radio(IDC_MODE_SWEEP), 0);
    m_mode->addButton(Radio(IDC_MODE_FIXED), 1);

    auto* sweep = new QGridLayout;
    sweep->addWidget(Radio(IDC_MODE_SWEEP), 0, 0, 1, 3);
    sweep->addWidget(new QLabel(ResString(kStartRpmLabel), this), 1, 0);
    sweep->addWidget(Edit(IDC_START_RPM), 1, 1);
    sweep->addWidget(new QLabel(ResString(kEndRpmLabel), this), 2, 0);
    sweep->addWidget(Edit(IDC_END_RPM), 2, 1);
    sweep->addWidget(Radio(IDC_BOUND_STEP), 3, 0);
    sweep->addWidget(new QLabel(ResString(kRpmStepLabel), this), 3, 1);
    sweep->addWidget(Edit(IDC_RPM_STEP), 3, 2);
    sweep->addWidget(m_minStep, 3, 3);
    sweep->addWidget(Radio(IDC_BOUND_LENGTH), 4, 0);
    sweep->addWidget(new QLabel(ResString(kRecordLengthLabel), this), 4, 1);
    sweep->addWidget(Edit(IDC_RECORD_LENGTH), 4, 2);
    sweep->addWidget(m_minLength, 4, 3);
    sweep->addWidget(Radio(IDC_MODE_FIXED), 5, 0, 1, 3);
    sweep->addWidget(new QLabel(ResString(kFixedRpmLabel), this), 6, 0);
    sweep->addWidget(Edit(IDC_FIXED_RPM), 6, 1);
    sweep->addWidget(new QLabel(ResString(kFixedTimeLabel), this), 7, 0);
    sweep->addWidget(Edit(IDC_FIXED_TIME), 7, 1);
    sweep->addWidget(new QLabel(ResString(kGearLabel), this), 8, 0);
    sweep->addWidget(Edit(IDC_GEAR), 8, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The box creates its Cancel button, so the pointer can only be taken here and starts as null
    // in the initialiser list.
    m_cancel = buttons->button(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgEngineRotationSetup::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_start);
    bottom->addStretch();
    bottom->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(sweep);
    layout->addLayout(bottom);

    // Qt emits idClicked for clicks but not for setChecked. ShowValues can therefore check the
    // buttons without starting another calculation or changing the layout.
    connect(m_bound, &QButtonGroup::idClicked, this, [this](int) { ComputeBound(true); });
    connect(m_mode, &QButtonGroup::idClicked, this, [this](int id) {
        m_nRpmMode = id;
        ApplyLayout();
    });
}

CDlgEngineRotationSetup::~CDlgEngineRotationSetup()
{
    // The acceleration chart is a single window reached through static functions, so it does not
    // outlive this dialog, whichever code opened it.
    CDlgAccelRpm::DestroyInstance();
}

// An id that was not created in the constructor gives null. SetReadOnly tests for that, but
// ShowValues and others use the result directly, so a new id has to be added to the constructor's
// list first.
QLineEdit* CDlgEngineRotationSetup::Edit(int id) const
{
    for (const auto& [i, e] : m_edits)
        if (i == id)
            return e;
    return nullptr;
}

QRadioButton* CDlgEngineRotationSetup::Radio(int id) const
{
    for (const auto& [i, r] : m_radios)
        if (i == id)
            return r;
    return nullptr;
}

void CDlgEngineRotationSetup::SetValues(const CDAQConfig& config)
{
    m_nStartRpm = config.GetStartRpm();
    m_nEndRpm = config.GetEndRpm();
    m_nRpmStep = config.GetRpmStep();
    // The dialog handles the record length in whole numbers: a stored 12.7 is shown as 12, and
    // GetValues then writes 12.0.
    m_nRecordLength = static_cast<int>(config.GetRecordLength());
    m_nFixedRpm = config.GetFixedRpm();
    m_fFixedTime = config.GetRoundedRecordLength();
    m_nRpmMode = config.GetRpmMode();
    m_fGearFactor = config.GetGearCount();
}

// Call this after DoModal has returned IDOK; by then accept has read the fields into the members
// and checked them.
void CDlgEngineRotationSetup::GetValues(CDAQConfig& config) const
{
    config.SetStartRpm(m_nStartRpm);
    config.SetEndRpm(m_nEndRpm);
    config.SetRpmStep(m_nRpmStep);
    config.SetRecordLength(static_cast<float>(m_nRecordLength));
    config.SetFixedRpm(m_nFixedRpm);
    config.SetRoundedRecordLengthAsTold(m_fFixedTime);
    config.SetRpmMode(m_nRpmMode);
    config.SetGearCount(m_fGearFactor);
}

int CDlgEngineRotationSetup::DoModal()
{
    OnInitDialog();
    return RunDialog(*this) == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CDlgEngineRotationSetup::SetReadOnly(int id, bool readOnly)
{
    if (QLineEdit* e = Edit(id))
        e->setReadOnly(readOnly);
}

// Fields of the mode not in use become read-only and are not disabled, and eventFilter relies on
// that flag to skip them. The gear field is writable in either mode, so a caller that wants
// everything locked must lock it afterwards.
void CDlgEngineRotationSetup::ApplyLayout()
{
    const bool sweep = m_nRpmMode == 0;
    for (int id : {IDC_BOUND_STEP, IDC_BOUND_LENGTH})
        Radio(id)->setEnabled(sweep);
    m_start->setEnabled(sweep);
    for (int id : {IDC_START_RPM, IDC_END_RPM, IDC_RPM_STEP, IDC_RECORD_LENGTH})
        SetReadOnly(id, !sweep);
    SetReadOnly(IDC_FIXED_RPM, sweep);
    SetReadOnly(IDC_FIXED_TIME, sweep);
    SetReadOnly(IDC_GEAR, false);
}

void CDlgEngineRotationSetup::OnInitDialog()
{
    switch (m_nDisplayMode) {
    case ModeLockedRpmMode: {
        Radio(IDC_MODE_SWEEP)->setEnabled(false);
        Radio(IDC_MODE_FIXED)->setEnabled(false);
        ApplyLayout();
        // With the option on, the fixed mode button can be clicked although the mode is otherwise
        // locked. Being enabled is separate from being read-only: in sweep mode the two fixed
        // fields still refuse typing until that click runs ApplyLayout.
        const bool fixedEditable = GetOptionInt(kFixedRpmEditableOption) != 0;
        Radio(IDC_MODE_FIXED)->setEnabled(fixedEditable);
        Edit(IDC_FIXED_RPM)->setEnabled(fixedEditable);
        Edit(IDC_FIXED_TIME)->setEnabled(fixedEditable);
        break;
    }
    case ModeReadOnly:
        // The layout comes first because it makes the current mode's fields and the gear writable;
        // the loops after it then lock everything.
        ApplyLayout();
        for (const auto& [id, r] : m_radios)
            r->setEnabled(false);
        m_start->setEnabled(false);
        for (const auto& [id, e] : m_edits)
            e->setReadOnly(true);
        break;
    default:
        Radio(IDC_MODE_SWEEP)->setEnabled(true);
        Radio(IDC_MODE_FIXED)->setEnabled(true);
        ApplyLayout();
        break;
    }
    // ComputeBound and RoundFixedTime take their input from the fields and buttons, not from the
    // members, so the values have to be on screen before either runs.
    ShowValues();
    m_nEnteredRpmStep = m_nRpmStep;
    m_nEnteredRecordLength = m_nRecordLength;
    // A value opened with that no longer holds is said at once, as the value
    // the set-up opened with, with what it became or what would fit; a
    // dialog that only shows the set-up changes none of its values and says
    // nothing.
    const bool tell = m_nDisplayMode != ModeReadOnly;
    // While this flag is set, ComputeBound words a raise as a change to the value the dialog
    // opened with. It is cleared at once so that later raises get the ordinary messages.
    m_opening = true;
    ComputeBound(tell);
    m_opening = false;
    if (m_nDisplayMode != ModeReadOnly)
        RoundFixedTime(tell);
    m_start->hide();
}

void CDlgEngineRotationSetup::ShowValues()
{
    Edit(IDC_START_RPM)->setText(QString::number(m_nStartRpm));
    Edit(IDC_END_RPM)->setText(QString::number(m_nEndRpm));
    Edit(IDC_RPM_STEP)->setText(QString::number(m_nRpmStep));
    Edit(IDC_RECORD_LENGTH)->setText(QString::number(m_nRecordLength));
    // These two remember what the fields now display. ComputeBound compares the next reading with
    // them to tell a typed value from one left alone, so code that sets these fields elsewhere
    // must update them too.
    m_nShownRpmStep = m_nRpmStep;
    m_nShownRecordLength = m_nRecordLength;
    Edit(IDC_FIXED_RPM)->setText(QString::number(m_nFixedRpm));
    Edit(IDC_FIXED_TIME)->setText(ddx::FloatText(m_fFixedTime));
    Edit(IDC_GEAR)->setText(ddx::FloatText(m_fGearFactor));
    // An id with no button gives null, and the current check mark then stays where it is.
    if (QAbstractButton* b = m_bound->button(m_nBoundChoice))
        b->setChecked(true);
    if (QAbstractButton* b = m_mode->button(m_nRpmMode))
        b->setChecked(true);
}

// All seven fields must be in range whatever the mode, so a bad fixed time also blocks a sweep.
// Reading stops at the first refusal, with earlier members already updated. The start and end RPM
// are not compared with each other here.
bool CDlgEngineRotationSetup::ReadRpmValues()
{
    return ddx::ReadInt(Edit(IDC_START_RPM), m_nStartRpm, 1, 10000) &&
           ddx::ReadInt(Edit(IDC_END_RPM), m_nEndRpm, 100, 1000000) &&
           ddx::ReadInt(Edit(IDC_RPM_STEP), m_nRpmStep, 1, kHighestRotationRpmStep) &&
           ddx::ReadInt(Edit(IDC_RECORD_LENGTH), m_nRecordLength, 1, kHighestRecordLength) &&
           ddx::ReadInt(Edit(IDC_FIXED_RPM), m_nFixedRpm, 1, 10000) &&
           ddx::ReadFloat(Edit(IDC_FIXED_TIME), m_fFixedTime, kLowestFixedRpmTime, kHighestFixedRpmTime) &&
           ddx::ReadFloat(Edit(IDC_GEAR), m_fGearFactor, 0.1f, 1000.0f);
}

// The band set given to the dialog takes precedence over the project's. Without a project the time
// is 0, and that value goes into the bound calculation.
double CDlgEngineRotationSetup::BlockTime() const
{
    if (!m_pDaqProject)
        return 0.0;
    return RotationBlockTime(m_pDaqProject->GetDAQConfig()->GetSamplingFrequency(),
                             m_pBands ? m_pBands : m_pDaqProject->GetOctaveManager());
}

void CDlgEngineRotationSetup::ComputeBound(bool withMessages)
{
    // The message box and setFocus further down make a field lose the focus, which leads back here
    // through eventFilter. The flag stops that second run, and every return after it is set has to
    // clear it.
    if (m_computing)
        return;
    m_computing = true;
    // The id is -1 when no button is checked; the previous choice then remains.
    m_nBoundChoice = m_bound->checkedId() < 0 ? m_nBoundChoice : m_bound->checkedId();
    if (!ReadRpmValues()) {
        m_computing = false;
        return;
    }
    // A value that differs from the one shown was typed; one left as shown
    // is the value entered before, raised or not.
    const bool stepTyped = m_nRpmStep != m_nShownRpmStep;
    const bool lengthTyped = m_nRecordLength != m_nShownRecordLength;
    // Only a typed value replaces the entered one. A value this method raised itself equals the
    // shown one on the next run and does not count as entered.
    if (stepTyped)
        m_nEnteredRpmStep = m_nRpmStep;
    if (lengthTyped)
        m_nEnteredRecordLength = m_nRecordLength;
    // Both readings are kept because the members are about to be overwritten; the raise test and
    // the messages need the numbers from before.
    const int readStep = m_nRpmStep;
    const int readLength = m_nRecordLength;
    const bool editable = m_nDisplayMode != ModeReadOnly;
    // The bound is worked out for the values entered, so that a value raised
    // for a bound that no longer holds goes back to what was entered.
    const RotationBound b = ComputeRotationBound(m_nStartRpm, m_nEndRpm, editable ? m_nEnteredRpmStep : m_nRpmStep,
                                                 editable ? m_nEnteredRecordLength : m_nRecordLength, m_nBoundChoice,
                                                 BlockTime());
    // accept later checks against these two minima, so they are stored even when the values
    // themselves may not change.
    m_nMinRecordLength = b.minRecordLength;
    m_nMinRpmStep = b.minRpmStep;
    if (editable) {
        // Suppose a step of 10 was entered and the least is 25: the field shows 25 while 10 stays
        // remembered. If a longer record length brings the least down to 15, the step becomes 15;
        // if it falls to 5, the step returns to 10.
        m_nRecordLength = b.recordLength;
        m_nRpmStep = b.rpmStep;
    }
    ShowValues();
    m_minStep->setText(b.minRpmStepText);
    m_minLength->setText(b.minRecordLengthText);
    // A raise is told when it changes the value the field showed.
    const bool raised = (b.status.id() == kStepBelowBoundMessage && m_nRpmStep != readStep) ||
                        (b.status.id() == kLengthBelowBoundMessage && m_nRecordLength != readLength);
    // A bound that still applies is not announced again. With 10 entered and 25 already shown, the
    // next run raises 10 to 25 once more, but the field does not change and no message appears.
    if (withMessages && !b.status.ok() && (b.beyondField() || raised)) {
        // The value entered (or opened with) has been raised to its least:
        // the message says so and to what; or no value of its field fits:
        // the message says what would.
        // A value not typed now was raised for another field's change: the
        // message names what bounds it.
        CoreStatus told = b.status;
        // The opening cases must be tested first: nothing has been typed at that point, so the
        // branches for untyped values would match as well and blame another field.
        if (m_opening && b.status.id() == kStepBelowBoundMessage)
            told = CoreStatus::Failed(kOpenedStepBelowBoundMessage, {readStep, m_nRpmStep});
        else if (m_opening && b.status.id() == kLengthBelowBoundMessage)
            told = CoreStatus::Failed(kOpenedLengthBelowBoundMessage, {readLength, m_nRecordLength});
        else if (!stepTyped && b.status.id() == kStepBelowBoundMessage)
            // A step raised before moves down when its least does.
            told = CoreStatus::Failed(m_nRpmStep < readStep ? kStepLoweredForLengthMessage : kStepRaisedForLengthMessage,
                                      {m_nRecordLength, m_nStartRpm, m_nEndRpm, m_nRpmStep, readStep});
        else if (!lengthTyped && b.status.id() == kLengthBelowBoundMessage)
            told = CoreStatus::Failed(m_nRecordLength < readLength ? kLengthLoweredForStepMessage
                                                                   : kLengthRaisedForStepMessage,
                                      {m_nRpmStep, m_nStartRpm, m_nEndRpm, m_nRecordLength, readLength});
        ShowStatus(told, MB_OK | (b.beyondField() ? MB_ICONEXCLAMATION : MB_ICONINFORMATION));
        QLineEdit* focus = Edit(b.status.id() == kStepBelowBoundMessage ? IDC_RPM_STEP : IDC_RECORD_LENGTH);
        focus->setFocus();
        focus->selectAll();
    }
    // Cleared only after the focus has moved, so the focus change above is still covered by the
    // guard.
    m_computing = false;
}

void CDlgEngineRotationSetup::RoundFixedTime(bool withMessage)
{
    if (!m_pDaqProject || m_rounding)
        return;
    // A time outside the field's range is refused with the range, as OK
    // refuses it: only a time the field takes is rounded to whole blocks.
    float t = 0.0f;
    // The time is read into a local variable, so a refused text leaves m_fFixedTime as it was.
    if (!ddx::ReadFloat(Edit(IDC_FIXED_TIME), t, kLowestFixedRpmTime, kHighestFixedRpmTime))
        return;
    const CDAQConfig& config = *m_pDaqProject->GetDAQConfig();
    m_fFixedTime = RoundFixedRpmTime(t, config.GetSamplingFrequency(), config.GetBlockMode(),
                                     m_pDaqProject->GetCalcOptions()->GetLineCount(), config.GetMaxFrequency(),
                                     kHighestFixedRpmTime);
    Edit(IDC_FIXED_TIME)->setText(ddx::FloatText(m_fFixedTime));
    // A time that had to change is told with the time it became; one that
    // moved by less than a sample (the rounding of its float) is not.
    const double movedSamples = std::fabs((static_cast<double>(m_fFixedTime) - t) * config.GetSamplingFrequency());
    // The limit is half a sample. At 48000 Hz a shift of 0.00001 s is 0.48 samples and passes
    // silently, while 0.001 s is 48 samples and is reported.
    if (withMessage && movedSamples >= 0.5) {
        // The message box takes the focus from the field, and eventFilter would then call this
        // method again while the box is open.
        m_rounding = true;
        if (m_fFixedTime < t)
            ShowStatus(CoreStatus::Failed(kFixedTimeRoundedDownMessage,
                                          {ddx::FloatText(t), ddx::FloatText(kHighestFixedRpmTime),
                                           ddx::FloatText(m_fFixedTime)}),
                       MB_OK | MB_ICONINFORMATION);
        else
            ShowStatus(CoreStatus::Failed(kFixedTimeRoundedMessage, {ddx::FloatText(t), ddx::FloatText(m_fFixedTime)}),
                       MB_OK | MB_ICONINFORMATION);
        m_rounding = false;
    }
}

bool CDlgEngineRotationSetup::eventFilter(QObject* watched, QEvent* event)
{
    // Only the four sweep fields feed the bound, and only the fixed time is rounded; leaving the
    // fixed RPM or the gear field does nothing here. Read-only fields are skipped because nothing
    // can have been typed in them. The event is passed on, so the field still handles its own loss
    // of focus.
    if (event->type() == QEvent::FocusOut) {
        for (int id : {IDC_START_RPM, IDC_END_RPM, IDC_RPM_STEP, IDC_RECORD_LENGTH})
            if (watched == Edit(id) && !Edit(id)->isReadOnly()) {
                ComputeBound(true);
                break;
            }
        if (watched == Edit(IDC_FIXED_TIME) && !Edit(IDC_FIXED_TIME)->isReadOnly())
            RoundFixedTime(true);
    }
    return QDialog::eventFilter(watched, event);
}

void CDlgEngineRotationSetup::accept()
{
    // A dialog that only shows the set-up has nothing to check: OK closes
    // it with the values it was opened with.
    if (m_nDisplayMode == ModeReadOnly) {
        QDialog::accept();
        return;
    }
    if (!ReadRpmValues())
        return;
    // A time typed and taken with Enter, before its field lost the focus,
    // is rounded and told here: the time stored is the time told.
    RoundFixedTime(true);
    // With no mode button checked the id is -1, and the mode set earlier is kept.
    m_nRpmMode = m_mode->checkedId() < 0 ? m_nRpmMode : m_mode->checkedId();
    // Only the two minima are filled in, as the last ComputeBound left them; the check takes the
    // values themselves as separate arguments.
    RotationBound last;
    last.minRpmStep = m_nMinRpmStep;
    last.minRecordLength = m_nMinRecordLength;
    const UINT failed = CheckEngineRotation(m_nStartRpm, m_nEndRpm, m_nRpmStep, m_nRecordLength, m_fGearFactor, last);
    if (failed) {
        // A bound no value of its field meets is said with what would fit.
        const RotationBound now =
            ComputeRotationBound(m_nStartRpm, m_nEndRpm, m_nRpmStep, m_nRecordLength, m_nBoundChoice, BlockTime());
        // The bound is worked out again just to choose the wording: a result beyond the field's
        // range brings its own message with the numbers, and every other failure shows its plain
        // string. The dialog stays open in both cases.
        if ((failed == 6115 || failed == 6109) && now.beyondField())
            ShowStatus(now.status, MB_OK | MB_ICONEXCLAMATION);
        else
            AfxMessageBox(failed);
        return;
    }
    QDialog::accept();
}

// TRUE means the user pressed OK, also for a set-up that was only shown, so it does not prove that
// the project changed. A null project or Cancel gives FALSE. The dialog edits its own copies,
// which is why Cancel leaves the project's configuration untouched.
BOOL EditEngineRotation(CDaqProject* project, int displayMode, QWidget* parent)
{
    if (!project)
        return FALSE;
    CDlgEngineRotationSetup dialog(displayMode, parent);
    dialog.SetDaqProject(project);
    dialog.SetValues(*project->GetDAQConfig());
    if (dialog.DoModal() != IDOK)
        return FALSE;
    // A set-up that is only shown writes nothing back.
    if (displayMode != CDlgEngineRotationSetup::ModeReadOnly)
        dialog.GetValues(*project->GetDAQConfig());
    return TRUE;
}
