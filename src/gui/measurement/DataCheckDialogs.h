#pragma once
// The data-quality check of a measurement as a modeless window (one at a
// time): one grid row per data set with a failing datum, column "1" the
// overload check and column "2" the input-range check, "X" on yellow where
// the check failed; and the modal dialog of the check's two percentages.
#include "platform/Types.h"

#include <QDialog>
#include <memory>

class CDaqDataCheck;
class CExpDataCheckOption;
class CMElement;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class CDlgDaqDataCheck : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 4010, IDC_ELEMENT = 3063, IDC_GRID = 3262, IDC_OPTIONS = 3021 };
    // Grid colours: a failed check, a check that was not run.
    static constexpr QRgb kFailColour = 0xFFFFFF00;
    static constexpr QRgb kNoCheckColour = 0xFF808080;

    // Makes and shows the window for the element; null when one is open.
    static CDlgDaqDataCheck* Create(CMElement* element, QWidget* parent);
    static CDlgDaqDataCheck* GetInstance();
    // Closes and deletes the open window.
    static void DestroyInstance();

    ~CDlgDaqDataCheck() override;

    CDaqDataCheck* GetCheck() const { return m_pCheck.get(); }
    CMElement* GetElement() const { return m_pElement; }
    QComboBox* ElementCombo() const { return m_combo; }
    QTableWidget* Grid() const { return m_grid; }
    QPushButton* OptionsButton() const { return m_options; }
    QLabel* Legend() const { return m_legend; }

    // Runs the check again over the element (after data sets were deleted).
    void Refresh() { OnElementChosen(); }
    // Button 3021: the options dialog; on OK the check runs again.
    void OnOptions();
    // A click on grid row r (0-based data row): the views are told of its data set.
    void OnGridClicked(int row);

    void done(int result) override;

signals:
    // The data set of a clicked row, for the measurement views to show.
    void dataSetChosen(CMElement* dataSet);

private:
    CDlgDaqDataCheck(CMElement* element, QWidget* parent);
    void OnElementChosen();
    void FillGrid();
    void FitGrid();

    CMElement* m_pElement;
    std::unique_ptr<CDaqDataCheck> m_pCheck;
    QComboBox* m_combo;
    QTableWidget* m_grid;
    QPushButton* m_options;
    QLabel* m_legend = nullptr;
};

class CDlgExpDataCheckOption : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 4023, IDC_INPUT_RANGE = 3143, IDC_OVERLOAD = 3138 };

    explicit CDlgExpDataCheckOption(QWidget* parent = nullptr);
    ~CDlgExpDataCheckOption() override;

    QLineEdit* InputRangeEdit() const { return m_inputRange; }
    QLineEdit* OverLoadEdit() const { return m_overLoad; }
    const CExpDataCheckOption& GetOptions() const { return *m_pOptions; }

    // Both percentages must lie in 0 .. 100; the record is saved and the
    // dialog closes only when saving succeeded.
    void accept() override;

private:
    std::unique_ptr<CExpDataCheckOption> m_pOptions;
    QLineEdit* m_inputRange;
    QLineEdit* m_overLoad;
};
