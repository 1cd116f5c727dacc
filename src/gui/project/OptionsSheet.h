#pragma once
// The program's options sheet over the HSEA options of the open project:
// the data-view page (number display, table, plotting, dB and weighting of
// the result views, optionally saved as defaults in the settings store) and
// the averaging-method page; the DAQ-environment page (the channel count of
// the open project) is built with them but shown only by sheets that add it.
// The application applies the pages after OK (ApplyPages); only the pages
// that were shown write their values.
#include "gui/ui/PropertySheet.h"

class CHSEAOptions;
class CPSheetOptions;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CPPageDataView : public CPropertyPage {
    Q_OBJECT
public:
    enum {
        IDD = 4047,
        IDC_DECIMALS = 3061,
        IDC_CELL_WIDTH = 3080,
        IDC_PLOT_CHECKED = 3206,
        IDC_PLOT_ALL = 3207,
        IDC_SHOW_DB = 3049,
        IDC_LINEAR = 3190,
        IDC_AWEIGHTED = 3191,
        IDC_SAVE_DEFAULTS = 3030
    };
    static constexpr int kDecimalChoices = 10; // 0 .. 9 places

    explicit CPPageDataView(QWidget* parent = nullptr);

    void SetSheet(CPSheetOptions* sheet) { m_pSheet = sheet; }
    // Takes the five values of the options.
    void SetValues(const CHSEAOptions& options);
    // Writes the five values into the options of the sheet.
    void Apply();
    // Button 3030: reads the controls, applies, and writes the display
    // values to the settings store; message 6074 when that fails.
    void OnSaveDefaults();

    QComboBox* DecimalsCombo() const { return m_decimals; }
    QLineEdit* CellWidthEdit() const { return m_cellWidth; }
    QRadioButton* PlotRadio(int choice) const { return choice == 0 ? m_plotChecked : choice == 1 ? m_plotAll : nullptr; }
    QCheckBox* ShowInDBCheck() const { return m_showInDB; }
    QRadioButton* WeightingRadio(int choice) const { return choice == 0 ? m_linear : choice == 1 ? m_aWeighted : nullptr; }
    QPushButton* SaveDefaultsButton() const { return m_saveDefaults; }

protected:
    void OnInitDialog() override;
    bool OnKillActive() override;

private:
    void ShowValues();

    int m_nDecimalPlaces = -1;
    unsigned m_nTableCellWidth = 0;
    int m_nPlotAllData = -1;
    BOOL m_bShowInDB = FALSE;
    int m_nWeighting = -1;
    CPSheetOptions* m_pSheet = nullptr;

    QComboBox* m_decimals;
    QLineEdit* m_cellWidth;
    QRadioButton* m_plotChecked;
    QRadioButton* m_plotAll;
    QCheckBox* m_showInDB;
    QRadioButton* m_linear;
    QRadioButton* m_aWeighted;
    QPushButton* m_saveDefaults;
};

// The method by which repeated measurements are averaged: 0 and 1 a plain
// average, 2 a robust estimate over dB values.
class CPPageMeanMethod : public CPropertyPage {
    Q_OBJECT
public:
    enum { IDD = 4050, IDC_FIRST = 3206 };

    explicit CPPageMeanMethod(QWidget* parent = nullptr);

    void SetSheet(CPSheetOptions* sheet) { m_pSheet = sheet; }
    void SetMeanMethod(int method) { m_nMethod = method; }
    int GetMeanMethod() const { return m_nMethod; }
    // Writes the chosen method as the averaging mode of the sheet's options.
    void StoreMeanMethod();

    QRadioButton* MethodRadio(int method) const { return method >= 0 && method < 3 ? m_radios[method] : nullptr; }

protected:
    void OnInitDialog() override;

private:
    int m_nMethod = -1;
    CPSheetOptions* m_pSheet = nullptr;
    QRadioButton* m_radios[3] = {};
};

// The channel count of the open project; it cannot be lowered.
class CPPageDaqEnv : public CPropertyPage {
    Q_OBJECT
public:
    enum { IDD = 4044, IDC_CHANNELS = 3106 };

    // Takes the open project's channel count.
    explicit CPPageDaqEnv(QWidget* parent = nullptr);

    unsigned GetChannelCount() const { return m_nChannelCount; }
    // Sets the page's count as the channel count of the open project.
    void ApplyChannelCount();

    QLineEdit* ChannelEdit() const { return m_edit; }

protected:
    void OnInitDialog() override;
    bool OnKillActive() override;
    bool OnApply() override;

private:
    unsigned m_nChannelCount;
    QLineEdit* m_edit;
};

class CPSheetOptions : public CPropertySheet {
    Q_OBJECT
public:
    // Build the pages only.
    CPSheetOptions(UINT captionId, QWidget* parent = nullptr, int selectPage = 0);
    CPSheetOptions(const QString& caption, QWidget* parent = nullptr, int selectPage = 0);
    // Also keeps the options and adds the pages.
    CPSheetOptions(const QString& caption, CHSEAOptions* options, int selectPage = 0, QWidget* parent = nullptr);

    void SetOptions(CHSEAOptions* options) { m_pOptions = options; }
    CHSEAOptions* GetOptions() const { return m_pOptions; }

    // Adds the data-view and averaging-method pages, preset from the options.
    void AddPages();
    // After OK: every page that was shown writes its value.
    void ApplyPages();

    // Runs the sheet over the options and applies it on OK; false when cancelled.
    static bool Run(const QString& caption, CHSEAOptions& options, QWidget* parent = nullptr);

    CPPageDataView* DataViewPage() const { return m_pageDataView; }
    CPPageMeanMethod* MeanMethodPage() const { return m_pageMeanMethod; }
    CPPageDaqEnv* DaqEnvPage() const { return m_pageDaqEnv; }

private:
    void BuildPages();

    CPPageDataView* m_pageDataView = nullptr;
    CPPageMeanMethod* m_pageMeanMethod = nullptr;
    CPPageDaqEnv* m_pageDaqEnv = nullptr;
    CHSEAOptions* m_pOptions = nullptr;
};

namespace OptionsSheetIds {
constexpr UINT SaveDefaultsFailed = 6074;
constexpr UINT ChannelCountTooLow = 6216;
} // namespace OptionsSheetIds
