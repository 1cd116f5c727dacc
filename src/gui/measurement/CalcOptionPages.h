#pragma once
// The calculation options of acquired data on four property pages: the
// pre-filter and window, the FFT line count with the FFT size and line
// spacing it gives, the local points that take part, and the orders to
// track with their band width. Each page is given the record(s) it edits
// before its sheet is shown, edits a copy, and writes the settings that
// differ back into the record only in the sheet's OK step.
#include "core/results/CalcOptions.h"
#include "gui/ui/PropertySheet.h"

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

// The sheet of the calculation options of acquisition experiments; the
// caller adds the pages.
class CPSheetAnaOptions : public CPropertySheet {
    Q_OBJECT
public:
    CPSheetAnaOptions(UINT captionId, QWidget* parent = nullptr, int selectPage = 0);
    CPSheetAnaOptions(const QString& caption, QWidget* parent = nullptr, int selectPage = 0);
};

// Pre-filter cut-off and data window.
class CPPageCalcOptions : public CPropertyPage {
    Q_OBJECT
public:
    enum { IDD = 4042, IDC_CUTOFF = 3148, IDC_SAVE_DEFAULT = 3030 };
    // The radios in the order of the window type they choose (0 rectangular,
    // 1 triangular, 2 Welch, 3 Hann, 4 Hamming).
    static constexpr int kWindowRadioIds[5] = {3227, 3224, 3228, 3226, 3225};

    explicit CPPageCalcOptions(QWidget* parent = nullptr);

    void SetCalcOptions(CCalcOptions* options) { m_pOptions = options; }
    CCalcOptions* GetCalcOptions() const { return m_pOptions; }
    void SetReadOnly(BOOL readOnly) { m_bReadOnly = readOnly; }
    // The sampling frequency of the data the options calculate: a cut-off
    // above the highest at which the pre-filter of such data is still a
    // high-pass (CFFT::HighestHighPassFrequency) is refused. 0: not known,
    // the page's own range alone.
    void SetSamplingFreq(float fs) { m_fSamplingFreq = fs; }

    QLineEdit* CutOffEdit() const { return m_cutOff; }
    QRadioButton* WindowRadio(int windowType) const;
    QPushButton* SaveDefaultButton() const { return m_saveDefault; }

protected:
    void OnInitDialog() override;
    bool OnKillActive() override;
    bool OnApply() override;

private:
    void OnCutOffEdited();
    void OnWindowChosen(int windowType);

    CCalcOptions m_local;
    float m_fCutOff = 0.0f;
    float m_fSamplingFreq = 0.0f;
    int m_nWindowType = -1;
    BOOL m_bReadOnly = FALSE;
    CCalcOptions* m_pOptions = nullptr;

    QLineEdit* m_cutOff;
    QRadioButton* m_windows[5] = {};
    QPushButton* m_saveDefault;
};

// FFT line count, with the FFT size and the line spacing it gives.
class CPPageBandAve : public CPropertyPage {
    Q_OBJECT
public:
    enum {
        IDD = 4040,
        IDC_LINES = 3245,
        IDC_FFT_SIZE = 3068,
        IDC_RESOLUTION = 3073,
        IDC_LINES_LABEL = 3158,
        IDC_FFT_SIZE_LABEL = 3156,
        IDC_RESOLUTION_LABEL = 3157
    };
    // Display flags: bit 0 read-only; 0x10 show the line-count choice;
    // 0x20 show only the line spacing.
    enum : int { kReadOnly = 0x1, kShowLineCount = 0x10, kResolutionOnly = 0x20 };

    explicit CPPageBandAve(QWidget* parent = nullptr);

    void SetMaxFreq(float f) { m_fMaxFreq = f; }
    void SetSamplingFreq(float f) { m_fSamplingFreq = f; }
    // Keeps the record, copies it at once and computes FFT size and spacing.
    void SetCalcOptions(CCalcOptions* options);
    CCalcOptions* GetCalcOptions() const { return m_pOptions; }
    void SetDisplayFlags(int flags);

    // The FFT size and line spacing of the line count chosen.
    int GetFFTSize() const { return m_nFFTSize; }
    float GetResolution() const { return m_fResolution; }

    QComboBox* LineCountCombo() const { return m_lines; }
    QLineEdit* FFTSizeEdit() const { return m_fftSize; }
    QLineEdit* ResolutionEdit() const { return m_resolution; }

protected:
    void OnInitDialog() override;
    bool OnApply() override;

private:
    void Compute();
    void SelectAndShow();
    void OnLineCountChosen(int index);

    QComboBox* m_lines;
    int m_nFFTSize = 0;
    float m_fResolution = 0.0f;
    int m_flags[3] = {0, 0, 0};
    float m_fMaxFreq = 5000.0f;
    float m_fSamplingFreq = 12800.0f;
    CCalcOptions* m_pOptions = nullptr;
    CCalcOptions m_local;

    QLabel* m_linesLabel;
    QLabel* m_fftSizeLabel;
    QLabel* m_resolutionLabel;
    QLineEdit* m_fftSize;
    QLineEdit* m_resolution;
    bool m_filling = false;
};

// The local points of the measured subsystems that take part, for one or
// more records edited together: the first root is the subsystem all records
// share (the second entry of each record's list), then each record's own
// subsystem (its first entry).
class CPPageLocalPoint : public CPropertyPage {
    Q_OBJECT
public:
    enum { IDD = 4049, IDC_TREE = 3264 };

    explicit CPPageLocalPoint(QWidget* parent = nullptr);

    void SetLocalPointOptions(const std::vector<CCalcOptions*>& records) { m_records = records; }
    void SetReadOnly(BOOL readOnly) { m_bReadOnly = readOnly; }

    QTreeWidget* Tree() const { return m_tree; }

protected:
    void OnInitDialog() override;
    bool OnApply() override;

private:
    // Where a root's entry lives: local copy and entry index.
    struct Entry {
        int copy;
        int index;
    };
    CSubsystemLPInfo* EntryOf(const QTreeWidgetItem* root);
    void AddRoot(int copy, int index);
    void RestoreChecks();
    void OnItemChanged();

    QTreeWidget* m_tree;
    BOOL m_bReadOnly = FALSE;
    std::vector<CCalcOptions*> m_records;
    std::vector<CCalcOptions> m_locals;
    std::vector<Entry> m_roots;
    bool m_restoring = false;
};

// The orders to track and the width of their bands.
class CPPageOrderTracking : public CPropertyPage {
    Q_OBJECT
public:
    enum { IDD = 4052, IDC_ORDERS = 3177, IDC_WIDTH = 3073, IDC_ADD = 3001, IDC_DELETE = 3230 };

    explicit CPPageOrderTracking(QWidget* parent = nullptr);

    void SetCalcOptions(CCalcOptions* options) { m_pOptions = options; }
    CCalcOptions* GetCalcOptions() const { return m_pOptions; }
    void SetReadOnly(BOOL readOnly) { m_bReadOnly = readOnly; }

    QListWidget* OrderList() const { return m_orders; }
    QLineEdit* WidthEdit() const { return m_width; }
    QPushButton* AddButton() const { return m_add; }
    QPushButton* DeleteButton() const { return m_delete; }

    // Button 3001: asks for an order and adds it.
    void OnAdd();
    // Button 3230: removes the selected order.
    void OnDelete();

protected:
    void OnInitDialog() override;
    bool OnKillActive() override;
    bool OnApply() override;

private:
    void FillList();

    QListWidget* m_orders;
    float m_fWidth = 50.0f;
    BOOL m_bReadOnly = FALSE;
    CCalcOptions* m_pOptions = nullptr;
    CCalcOptions m_local;

    QLineEdit* m_width;
    QPushButton* m_add;
    QPushButton* m_delete;
};

// String ids of the calculation pages.
namespace CalcPageIds {
// A cut-off outside 0 to the highest at which the pre-filter is still a
// high-pass (%s: that cut-off, the sampling frequency).
constexpr UINT CutOffAboveFilter = 7804;
constexpr UINT OrderNotPositive = 6110;
constexpr UINT OrderPrompt = 6094;
constexpr UINT OrderCaption = 6095;
} // namespace CalcPageIds
