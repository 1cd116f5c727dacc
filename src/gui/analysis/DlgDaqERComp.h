#pragma once
// The energy-ratio comparison window of a DAQ project (one at a time): the
// target energy by measurement, by measured energy ratio and by model
// energy ratio, with the two decibel differences, over the model bands at
// one RPM or over RPM in one band; Edit Copy puts the table on the clipboard.
#include "core/analysis/DaqERComparison.h"

#include <QDialog>

class CDaqProject;
class QComboBox;
class QCustomPlot;
class QRadioButton;

class CDlgDaqERComp : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 4012, IDC_CHOICE = 3235, IDC_CHART = 3269, IDC_BY_RPM = 3236, IDC_BY_BAND = 3238 };
    // Series colours: this measurement, speaker/tapping ER, model ER.
    static constexpr QRgb kThisColour = 0xFFFF0000;
    static constexpr QRgb kSpeakerColour = 0xFF008000;
    static constexpr QRgb kModelColour = 0xFF000080;

    // A new instance (not shown); null when one exists.
    static CDlgDaqERComp* CreateInstance(QWidget* parent);
    static CDlgDaqERComp* GetInstance();
    // Deletes the instance, shown or not.
    static void DestroyInstance();
    // Replaces an open window by one for the project: null (nothing kept)
    // when the project's data do not load.
    static CDlgDaqERComp* Open(CDaqProject* project, QWidget* parent);

    ~CDlgDaqERComp() override;

    // Loads the project's data under the wait cursor; FALSE when that failed.
    BOOL SetData(CDaqProject* project);
    // Fills the choice, chooses its first entry, computes and draws.
    void OnInitDialog();

    int GetMode() const { return m_nMode; }
    // The radios: mode 0 (by RPM) or 1 (by band); refills, computes, draws.
    void SetMode(int mode);
    // A choice confirmed in the combo box: computes and draws.
    void OnChoice(int index);
    // Edit Copy: the table as text on the clipboard.
    void OnEditCopy();

    const CDaqERComparison& GetComparison() const { return m_comparison; }
    QComboBox* ChoiceCombo() const { return m_choice; }
    QCustomPlot* Chart() const { return m_chart; }
    QRadioButton* ByRpmRadio() const { return m_byRpm; }
    QRadioButton* ByBandRadio() const { return m_byBand; }

    void done(int result) override;

protected:
    bool event(QEvent* e) override;

private:
    explicit CDlgDaqERComp(QWidget* parent);
    void FillChoices();
    void Draw();

    int m_nMode = CDaqERComparison::kByRpm;
    CDaqERComparison m_comparison;
    QComboBox* m_choice;
    QCustomPlot* m_chart;
    QRadioButton* m_byRpm;
    QRadioButton* m_byBand;
};

namespace ERCompIds {
constexpr UINT Caption = 21410;
} // namespace ERCompIds
