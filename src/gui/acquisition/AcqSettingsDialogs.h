#pragma once
// The set-up dialogs of a DAQ project's acquisition settings: the sampling
// settings (maximum frequency and the hardware's sampling frequency, the
// engine pulse channel, its detection level and counts) and the engine
// rotation set-up (the RPM sweep or the fixed RPM, with the shortest record
// or smallest RPM step the band set allows).
#include "core/acquisition/EngineRotationRules.h"
#include "core/acquisition/SamplingRules.h"
#include "platform/Types.h"

#include <QDialog>
#include <vector>

class CBaseDAQInterface;
class CDAQConfig;
class CDaqProject;
class CMultiTLXInterface;
class COctaveManager;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CDlgDAQConfig : public QDialog {
    Q_OBJECT
public:
    enum {
        IDD = 4009,
        IDC_FS = 3118,
        IDC_LIMIT = 3084,
        IDC_PULSE_CHANNEL = 3056,
        IDC_LEVEL = 3087,
        IDC_PULSE_COUNT = 3114,
        IDC_ENGINE_COUNT = 3091,
        IDC_FMAX = 3166
    };

    explicit CDlgDAQConfig(QWidget* parent = nullptr);
    ~CDlgDAQConfig() override;

    // The interface (the process-wide one unless set) and the band set
    // (the open project's unless set).
    void SetInterface(CMultiTLXInterface* daq) { m_pInterface = daq; }
    void SetOctaveManager(const COctaveManager* bands) { m_pBands = bands; }

    // The values, set by the caller before DoModal and read after it.
    int m_nChannelCount = 16;
    float m_fMaxFrequency = 0.0f;
    float m_fSamplingFrequency = 0.0f;
    float m_fLimitFrequency = 0.0f;
    int m_nPulseChannel = -1; // the channel index, -1 for none
    float m_fDetectionLevel = 0.0f; // percent
    // Whole numbers from 1 to kHighestPulseOrEngineCount when taken.
    float m_fPulseCount = 0.0f;
    float m_fEngineCount = 0.0f;
    int m_bRestricted = 0;

    // Fills and lays out the dialog, then runs it; IDOK or IDCANCEL.
    int DoModal();
    // What DoModal does before running.
    void OnInitDialog();
    // A maximum frequency was chosen in the box.
    void OnSelectMaxFrequency();
    void accept() override;

    QComboBox* MaxFrequencyBox() const { return m_fmax; }
    QComboBox* PulseChannelBox() const { return m_pulse; }
    QLineEdit* SamplingFrequencyEdit() const { return m_fs; }
    QLineEdit* LimitFrequencyEdit() const { return m_limit; }
    QLineEdit* LevelEdit() const { return m_level; }
    QLineEdit* PulseCountEdit() const { return m_pulseCount; }
    QLineEdit* EngineCountEdit() const { return m_engineCount; }

private:
    void ShowValues();
    bool ReadValues();
    CMultiTLXInterface* Interface() const;

    CMultiTLXInterface* m_pInterface = nullptr;
    // The counts as typed, checked as whole numbers before they are taken.
    double m_dTypedPulseCount = 0.0;
    double m_dTypedEngineCount = 0.0;
    const COctaveManager* m_pBands = nullptr;
    std::vector<PulseChannelEntry> m_entries;
    QLineEdit* m_fs;
    QLineEdit* m_limit;
    QComboBox* m_pulse;
    QLineEdit* m_level;
    QLineEdit* m_pulseCount;
    QLineEdit* m_engineCount;
    QComboBox* m_fmax;
};

class CDlgEngineRotationSetup : public QDialog {
    Q_OBJECT
public:
    enum {
        IDD = 4034,
        IDC_START_RPM = 3125,
        IDC_END_RPM = 3090,
        IDC_RPM_STEP = 3117,
        IDC_BOUND_STEP = 3206,   // the step is given, the record length bounded
        IDC_BOUND_LENGTH = 3207, // the record length is given, the step bounded
        IDC_RECORD_LENGTH = 3107,
        IDC_MODE_SWEEP = 3222,
        IDC_MODE_FIXED = 3215,
        IDC_FIXED_TIME = 3096,
        IDC_FIXED_RPM = 3095,
        IDC_GEAR = 3100,
        IDC_MIN_STEP_TEXT = 2071,
        IDC_MIN_LENGTH_TEXT = 2072,
        IDC_START = 3028
    };
    enum { ModeEdit = 0, ModeLockedRpmMode = 1, ModeReadOnly = 2 };

    explicit CDlgEngineRotationSetup(int displayMode, QWidget* parent = nullptr);
    ~CDlgEngineRotationSetup() override;

    void SetDaqProject(CDaqProject* project) { m_pDaqProject = project; }
    CDaqProject* GetDaqProject() const { return m_pDaqProject; }
    int DisplayMode() const { return m_nDisplayMode; }
    // The band set the bound is worked out for (the DAQ project's unless set).
    void SetOctaveManager(const COctaveManager* bands) { m_pBands = bands; }
    // Takes the initial values from the settings.
    void SetValues(const CDAQConfig& config);
    // Writes the values back in the order the settings take them.
    void GetValues(CDAQConfig& config) const;

    int m_nStartRpm = 0;
    int m_nEndRpm = 0;
    int m_nRpmStep = 0;
    int m_nBoundChoice = kBoundRpmStep;
    int m_nRecordLength = 0;
    int m_nRpmMode = 0;
    float m_fFixedTime = 0.0f;
    int m_nFixedRpm = 0;
    float m_fGearFactor = 0.0f;
    int m_nMinRecordLength = 0;
    int m_nMinRpmStep = 0;

    int DoModal();
    void OnInitDialog();
    // The bound of the sweep; with messages when the user left a field.
    void ComputeBound(bool withMessages);
    // The fixed-RPM measuring time rounded to whole blocks; with a message
    // that says the time it became when it changed.
    void RoundFixedTime(bool withMessage = false);
    void accept() override;

    QLineEdit* Edit(int id) const;
    QRadioButton* Radio(int id) const;
    QLabel* MinStepText() const { return m_minStep; }
    QLabel* MinLengthText() const { return m_minLength; }
    QPushButton* CancelButton() const { return m_cancel; }
    QPushButton* StartButton() const { return m_start; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyLayout();
    void ShowValues();
    bool ReadRpmValues();
    void SetReadOnly(int id, bool readOnly);
    double BlockTime() const;

    int m_nDisplayMode;
    // The RPM step and record length as opened or last typed: a value
    // raised to its bound goes back to them when the bound falls again.
    int m_nEnteredRpmStep = 0;
    int m_nEnteredRecordLength = 0;
    // The RPM step and record length last written into their fields.
    int m_nShownRpmStep = 0;
    int m_nShownRecordLength = 0;
    // Set while the dialog opens: a value raised then is told as the value
    // the set-up opened with, not as one entered.
    bool m_opening = false;
    CDaqProject* m_pDaqProject = nullptr;
    const COctaveManager* m_pBands = nullptr;
    std::vector<std::pair<int, QLineEdit*>> m_edits;
    std::vector<std::pair<int, QRadioButton*>> m_radios;
    QButtonGroup* m_bound;
    QButtonGroup* m_mode;
    QLabel* m_minStep;
    QLabel* m_minLength;
    QPushButton* m_start;
    QPushButton* m_cancel;
    bool m_computing = false;
    bool m_rounding = false;
};

// Opens the engine rotation set-up of a DAQ project in a display mode and,
// on OK, writes the values back into its settings; TRUE for OK.
BOOL EditEngineRotation(CDaqProject* project, int displayMode, QWidget* parent);
