#pragma once
// The dialogs of the universal-file import: the choice between the
// acquisition system and external data for a new DAQ project, the import
// dialog (files and settings) and the data check (which scanned
// measurements are used). MakeUFImportPrompts gives the import's prompts
// shown by these dialogs and by the band-set, RPM set-up and subsystem
// chooser dialogs of the analysis.
#include "core/planning/MkExtDaqProject.h"
#include "platform/Types.h"

#include <QDialog>
#include <functional>
#include <vector>

class CUFDaqData;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace UFImportDialogIds {
constexpr UINT OpenFilter = 6263;       // the universal-file filter of Add
constexpr UINT RemoveQuestion = 6048;   // remove the selected rows?
constexpr UINT SettingsCaption = 6012;
constexpr UINT RpmSetupCaption = 6193;
constexpr UINT ChooserCaption = 6197;
} // namespace UFImportDialogIds

class CDlgSelectDAQSystem : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 4102, IDC_SYSTEM = 3206 };
    explicit CDlgSelectDAQSystem(QWidget* parent = nullptr);
    // 0 the acquisition system, 1 external universal-file data.
    int GetChoice() const;
    void SetChoice(int choice);
    QRadioButton* ChoiceRadio(int choice) const { return m_radios[choice == 1 ? 1 : 0]; }

private:
    QRadioButton* m_radios[2] = {};
};

class CDlgImportUFDaqData : public QDialog {
    Q_OBJECT
public:
    enum {
        IDD = 4103,
        IDC_ADD = 3005,
        IDC_REMOVE = 3013,
        IDC_SETTINGS = 1035,
        IDC_FIXED = 3206,
        IDC_SWEEP = 3207,
        IDC_FIXED_RPM = 3137,
        IDC_SCALE = 3139,
        IDC_POWER = 3208,
        IDC_AMPLITUDE = 3209,
        IDC_G = 3063,
        IDC_BY_NAME = 3049,
        IDC_FIRST_RPMS = 3050,
        IDC_FILES = 3163
    };

    // Edits the settings (the file list in place); the read-only flag of
    // the settings holds for the dialog's life.
    CDlgImportUFDaqData(UFImportSettings& settings, QWidget* parent = nullptr);

    QTreeWidget* FileList() const { return m_files; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* AddButton() const { return m_add; }
    QPushButton* RemoveButton() const { return m_remove; }
    QLineEdit* ScaleEdit() const { return m_scale; }
    QLineEdit* FixedRpmEdit() const { return m_fixedRpm; }
    QRadioButton* FixedRadio() const { return m_fixed; }
    QRadioButton* SweepRadio() const { return m_sweep; }
    QRadioButton* FormRadio(int form) const { return form == 0 ? m_power : m_amplitude; }
    QComboBox* GCombo() const { return m_g; }
    QCheckBox* ByNameCheck() const { return m_byName; }
    QCheckBox* FirstRpmsCheck() const { return m_firstRpms; }

    // Add (3005): files chosen in a file prompt that are not listed yet.
    void OnAdd();
    // Remove (3013): the selected rows, after the question.
    void OnRemove();
    // Settings (1035): the band-set and order-tracking pages.
    void OnSettings();
    // The spectrum form radios.
    void OnForm(int form);
    // OK: reads the controls; a scale factor that is no number above 0 is
    // refused with message 6266 and the dialog stays open.
    void accept() override;

private:
    void FillList();

    UFImportSettings& m_settings;
    QTreeWidget* m_files;
    QPushButton* m_add;
    QPushButton* m_remove;
    QPushButton* m_options;
    QRadioButton* m_fixed;
    QRadioButton* m_sweep;
    QLineEdit* m_fixedRpm;
    QRadioButton* m_power;
    QRadioButton* m_amplitude;
    QLineEdit* m_scale;
    QComboBox* m_g;
    QCheckBox* m_byName;
    QCheckBox* m_firstRpms;
    QPushButton* m_ok;
};

class CDlgUFDataCheck : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 4106, IDC_CLEAR_ALL = 3049, IDC_RECORDS = 3163, IDC_MEASUREMENTS = 3164 };

    CDlgUFDataCheck(std::vector<CUFDaqData*>& entries, const CZuSubsystemTable& table, int clearAll,
                    QWidget* parent = nullptr);

    int GetClearAll() const { return m_nClearAll; }
    QTreeWidget* RecordList() const { return m_records; }
    QTreeWidget* MeasurementList() const { return m_measurements; }
    QCheckBox* ClearAllCheck() const { return m_clearAll; }
    // The record a row of list 3163 stands for.
    CUFDaqData* RecordOf(const QTreeWidgetItem* row) const;

    void accept() override;

private:
    void FillRecords();
    void FillMeasurements();
    void OnMeasurementChanged(QTreeWidgetItem* item);

    std::vector<CUFDaqData*>& m_entries;
    const CZuSubsystemTable& m_table;
    int m_nClearAll;
    QTreeWidget* m_records;
    QTreeWidget* m_measurements;
    QCheckBox* m_clearAll;
    bool m_filling = false;
};

// The import's prompts on these dialogs and the analysis dialogs; parent
// gives the window they belong to (the main frame), asked at each prompt.
UFImportPrompts MakeUFImportPrompts(std::function<QWidget*()> parent);
