#pragma once
// Pages of the analysis project's property sheet: the input identification
// options, and the input-power sources of a result (shown only).
#include "gui/ui/PropertySheet.h"

class CCalcIEOptions;
class CMElement;
class QCheckBox;
class QLineEdit;
class QListWidget;

class CPPageCalcIEOptions : public CPropertyPage {
    Q_OBJECT
public:
    enum { IDD = 4041, IDC_SYMMETRIC = 3045, IDC_MOVING_AVERAGE = 3115 };

    explicit CPPageCalcIEOptions(QWidget* parent = nullptr);

    // The record edited (set before the sheet is shown).
    void SetOptions(CCalcIEOptions* options) { m_pOptions = options; }

    QCheckBox* SymmetricCheck() const { return m_symmetric; }
    QLineEdit* MovingAverageEdit() const { return m_width; }

protected:
    void OnInitDialog() override;
    bool OnKillActive() override;
    bool OnApply() override;

private:
    CCalcIEOptions* m_pOptions = nullptr;
    BOOL m_bUseSymmetric = FALSE;
    float m_fMovingAverageWidth = 0.0f;
    QCheckBox* m_symmetric;
    QLineEdit* m_width;
};

// The input subsystems of an RPM or order-tracking result; nothing is applied.
class CPPageIPSrcList : public CPropertyPage {
    Q_OBJECT
public:
    enum { IDD = 4048, IDC_LIST = 3163 };

    explicit CPPageIPSrcList(QWidget* parent = nullptr);

    void SetResultData(CMElement* element) { m_pResult = element; }
    QListWidget* List() const { return m_list; }

protected:
    void OnInitDialog() override;

private:
    QListWidget* m_list;
    CMElement* m_pResult = nullptr;
};
