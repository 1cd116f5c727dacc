#pragma once
// The RPM points of an analysis (a range with a step, or an explicit list)
// and the name of the DAQ project an analysis refers to, as property pages.
#include "core/results/RPMOptions.h"
#include "gui/ui/PropertySheet.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

class CPPageAnaRPMSetup : public CPropertyPage {
    Q_OBJECT
public:
    enum {
        IDD = 4039,
        IDC_LIST = 3160,
        IDC_LIST_STEP = 3079,
        IDC_STEP = 3117,
        IDC_END = 3090,
        IDC_START = 3125,
        IDC_RANGE = 3212,
        IDC_LISTMODE = 3211,
        IDC_ADD = 3001,
        IDC_DELETE = 3230
    };
    // Page modes: 0 everything editable, 1 range only, 2 list step only,
    // 3 view only (nothing is applied), 4 list only.
    enum : int { kEditAll = 0, kRangeOnly = 1, kListStepOnly = 2, kViewOnly = 3, kListOnly = 4 };
    // The highest RPM the list takes: 2^24, up to which its floats hold
    // every whole number.
    static constexpr int kMaxListRpm = 16777216;

    explicit CPPageAnaRPMSetup(QWidget* parent = nullptr);

    void SetMode(int mode) { m_nMode = mode; }
    // The page shows the RPM points of an analysis project being made (not
    // of one that exists): its note does not send the user to a new one.
    void SetNewProject(bool made) { m_newProject = made; }
    int GetMode() const { return m_nMode; }
    void SetRPMOptions(CRPMOptions* options) { m_pOptions = options; }
    CRPMOptions* GetRPMOptions() const { return m_pOptions; }
    // The copy being edited.
    const CRPMOptions& GetLocalOptions() const { return m_local; }

    QListWidget* RpmList() const { return m_list; }
    QLineEdit* StartEdit() const { return m_start; }
    QLineEdit* EndEdit() const { return m_end; }
    QLineEdit* StepEdit() const { return m_step; }
    QLineEdit* ListStepEdit() const { return m_listStep; }
    QRadioButton* RangeRadio() const { return m_range; }
    QRadioButton* ListRadio() const { return m_listMode; }
    QPushButton* AddButton() const { return m_add; }
    QPushButton* DeleteButton() const { return m_delete; }
    // The note that says why the RPM points cannot be changed (view only).
    QLabel* FixedNote() const { return m_fixedNote; }

    // Button 3001: asks for an RPM, a whole number from 1 to kMaxListRpm,
    // and adds it to the list; the box refuses another text.
    void OnAdd();
    // Button 3230: removes the selected RPM after asking.
    void OnDelete();

protected:
    void OnInitDialog() override;
    bool OnKillActive() override;
    bool OnApply() override;

private:
    void ShowValues();
    void ApplyMode();
    void OnModeChosen(int mode);
    void OnEdited(QLineEdit* edit);

    QListWidget* m_list;
    float m_fListStep = 0.0f;
    float m_fStep = 0.0f;
    float m_fEnd = 0.0f;
    float m_fStart = 0.0f;
    int m_nMode = kEditAll;
    bool m_newProject = false;
    CRPMOptions* m_pOptions = nullptr;
    CRPMOptions m_local;

    QLineEdit* m_listStep;
    QLineEdit* m_step;
    QLineEdit* m_end;
    QLineEdit* m_start;
    QRadioButton* m_range;
    QRadioButton* m_listMode;
    QPushButton* m_add;
    QPushButton* m_delete;
    QLabel* m_fixedNote;
};

// Shows the name of the DAQ project an analysis refers to; applies nothing.
class CPPageRefDaqProject : public CPropertyPage {
    Q_OBJECT
public:
    enum { IDD = 4053, IDC_NAME = 3229 };

    explicit CPPageRefDaqProject(QWidget* parent = nullptr);

    // Set before the sheet is shown.
    void SetDaqProjectName(const QString& name) { m_strName = name; }
    const QString& GetDaqProjectName() const { return m_strName; }
    QLineEdit* NameEdit() const { return m_edit; }

protected:
    void OnInitDialog() override;

private:
    QString m_strName;
    QLineEdit* m_edit;
};

// String ids of the RPM pages.
namespace RpmPageIds {
constexpr UINT ListEmpty = 6055;
constexpr UINT RpmNotPositive = 6107;
constexpr UINT DeleteRpm = 6041;
constexpr UINT RpmPrompt = 6124;
constexpr UINT RpmCaption = 6209;
constexpr UINT NoDaqProject = 6233;
// Why the RPM points of an analysis are shown only.
constexpr UINT RpmPointsFixed = 7400;
// The same for an analysis project being made, without the advice to make
// a new one.
constexpr UINT RpmPointsFixedNew = 7653;
} // namespace RpmPageIds
