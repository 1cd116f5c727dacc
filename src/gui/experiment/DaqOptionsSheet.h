#pragma once
// The options sheet of the experiment window: the calculation page and the
// line-count page of the first experiment's calculation options, then two
// graph pages over the document's graph options: the three value ranges
// (automatic, or manual with an upper and a lower bound) and the colour
// and spectrum band type, which can be saved as defaults.
//
// The tree view runs it (Run, caption string 6164) with the document's
// options (command 1185); after OK it lets the document update its views.
#include "gui/ui/PropertySheet.h"

class CCalcOptions;
class CExpOptions;
class CPPageBandAve;
class CPPageCalcOptions;
class CPSheetDAQOptions;
class QButtonGroup;
class QLineEdit;
class QPushButton;
class QRadioButton;

// What the sheet edits.
struct CDaqOptionsInput {
    // The document's graph options (not owned).
    CExpOptions* pOptions = nullptr;
    // The first experiment's calculation options; without them the two
    // calculation pages are left out.
    CCalcOptions* pCalcOptions = nullptr;
    // The DAQ project's calculation options: OK copies the window type of
    // the calculation page into them (null: nothing is copied).
    CCalcOptions* pDaqCalcOptions = nullptr;
    // Block mode of the acquisition settings and RPM mode of the project:
    // they choose what the line-count page shows.
    int nBlockMode = 0;
    int nRpmMode = 0;
    // The maximum frequency of the acquisition settings and the sampling
    // frequency of the data: the line-count page shows the FFT size and
    // line spacing the calculation takes from them (0: the page's own).
    float fMaxFrequency = 0.0f;
    float fSamplingFrequency = 0.0f;
};

// The three value ranges.
class CPPageDaqGraph1 : public CPropertyPage {
    Q_OBJECT
public:
    enum { IDD = 4045 };
    // The fields of range r: upper bound, lower bound.
    static constexpr int kUpperIds[3] = {3130, 3132, 3133};
    static constexpr int kLowerIds[3] = {3131, 3134, 3135};
    // The radios of range r: automatic, manual.
    static constexpr int kAutoIds[3] = {3200, 3202, 3203};
    static constexpr int kManualIds[3] = {3201, 3204, 3205};

    explicit CPPageDaqGraph1(CPSheetDAQOptions* sheet, QWidget* parent = nullptr);

    // Takes the modes and bounds of the options.
    void SetValues(const CExpOptions& options);
    // Writes the modes and bounds into the document's options.
    void Apply();

    double GetUpperBound(int r) const { return m_dUpper[r]; }
    double GetLowerBound(int r) const { return m_dLower[r]; }
    int GetRangeMode(int r) const { return m_nMode[r]; }

    QLineEdit* UpperEdit(int r) const { return m_upper[r]; }
    QLineEdit* LowerEdit(int r) const { return m_lower[r]; }
    QRadioButton* ModeRadio(int r, int mode) const { return mode == 0 ? m_auto[r] : m_manual[r]; }

protected:
    void OnInitDialog() override;
    // Reads the fields and puts every pair in order, upper bound first.
    bool OnKillActive() override;
    bool OnApply() override;

private:
    void OnModeChosen(int r, int mode);
    void ShowBounds();

    double m_dUpper[3] = {};
    double m_dLower[3] = {};
    int m_nMode[3] = {-1, -1, -1};
    CPSheetDAQOptions* m_pSheet;

    QLineEdit* m_upper[3] = {};
    QLineEdit* m_lower[3] = {};
    QRadioButton* m_auto[3] = {};
    QRadioButton* m_manual[3] = {};
};

// The graph colour and the band type of spectra.
class CPPageDaqGraph2 : public CPropertyPage {
    Q_OBJECT
public:
    enum { IDD = 4046, IDC_SAVE_DEFAULTS = 3030 };
    // The radios by value: colour 0 and 1, band type 0 (narrow band) and 1 (bands).
    static constexpr int kColourIds[2] = {3186, 3185};
    static constexpr int kBandTypeIds[2] = {3195, 3196};

    explicit CPPageDaqGraph2(CPSheetDAQOptions* sheet, QWidget* parent = nullptr);

    void SetValues(const CExpOptions& options);
    // Writes colour and band type into the document's options.
    void Apply();
    // Button 3030: reads the page, applies it and saves the defaults; the
    // button is disabled on success, message 6074 is shown on failure.
    void OnSaveDefaults();

    int GetGraphColor() const { return m_nColour; }
    int GetGraphBandType() const { return m_nBandType; }

    QRadioButton* ColourRadio(int v) const { return m_colour[v]; }
    QRadioButton* BandTypeRadio(int v) const { return m_bandType[v]; }
    QPushButton* SaveDefaultsButton() const { return m_save; }

protected:
    void OnInitDialog() override;
    bool OnApply() override;

private:
    int m_nColour = -1;
    int m_nBandType = -1;
    CPSheetDAQOptions* m_pSheet;

    QRadioButton* m_colour[2] = {};
    QRadioButton* m_bandType[2] = {};
    QPushButton* m_save;
};

class CPSheetDAQOptions : public CPropertySheet {
    Q_OBJECT
public:
    static constexpr UINT kCaptionId = 6164;

    CPSheetDAQOptions(const QString& caption, const CDaqOptionsInput& input, QWidget* parent = nullptr,
                      int selectPage = 0);

    // Runs the sheet modally under caption 6164; true on OK.
    static bool Run(const CDaqOptionsInput& input, QWidget* parent = nullptr, int selectPage = 0);

    CExpOptions* GetOptions() const { return m_input.pOptions; }
    CPPageCalcOptions* CalcPage() const { return m_pCalcPage; }
    CPPageBandAve* BandAvePage() const { return m_pBandAvePage; }
    CPPageDaqGraph1* GraphPage1() const { return m_pGraph1; }
    CPPageDaqGraph2* GraphPage2() const { return m_pGraph2; }

    // OK: the pages apply themselves, then the calculation page's window
    // type goes into the DAQ project's calculation options.
    void accept() override;

private:
    CDaqOptionsInput m_input;
    CPPageCalcOptions* m_pCalcPage = nullptr;
    CPPageBandAve* m_pBandAvePage = nullptr;
    CPPageDaqGraph1* m_pGraph1 = nullptr;
    CPPageDaqGraph2* m_pGraph2 = nullptr;
};
