#pragma once
// Picks a source and a target subsystem; the targets offered are the
// subsystems connected to the source in the SEA model (the SEA data element
// when it is a hybrid result, else the model's analytical data). Each side
// may get a wave type appended on OK as in the single picker. Modal, it
// ends with OK or Cancel; modeless, it sends 0xFE6 to its parent on every
// OK (wParam 1) and Cancel (wParam 2) with the caller's id as lParam and
// stays open. OK is enabled once a target is picked.
#include "core/elements/ZuStringList.h"
#include "platform/Types.h"

#include <QDialog>
#include <QString>

class CMElement;
class CModelProject;
class CZuData;
class QButtonGroup;
class QComboBox;
class QPushButton;
class QRadioButton;

class CDlgSelectSubsystemPair : public QDialog {
    Q_OBJECT
public:
    enum {
        IDD = 4070,
        IDC_SOURCE = 3260,
        IDC_TARGET = 3261,
        IDC_SOURCE_WAVE = 3187,
        IDC_TARGET_WAVE = 3188,
    };

    CDlgSelectSubsystemPair(CModelProject* model, QWidget* parent);

    // As in the single picker: the model's shells (5), subsystems of kind 6
    // (8) or all (9); a table's names without wave signs, each once.
    void SetModelSubsystems(int listType);
    void SetSubsystemTable(const CZuSubsystemTable& table);
    void SetCaption(const QString& text);
    // Enables both wave-type choices (radio 2) or disables them (-1).
    void EnableWaveTypeChoice(BOOL enable);
    QStringList GetSubsystems() const { return m_subsystems.Names(); }

    // Names preset before opening: with both set each list holds just its
    // own name.
    void SetNames(const QString& source, const QString& target)
    {
        m_strSource = source;
        m_strTarget = target;
    }
    // Picks a source (the target list is rebuilt) or a target; false when
    // the name is not offered.
    bool SelectSource(const QString& name);
    bool SelectTarget(const QString& name);
    // After OK, with the wave suffixes.
    QString GetSourceName() const { return m_strSource; }
    QString GetTargetName() const { return m_strTarget; }
    int GetSourceWaveType() const { return m_nSourceWave; }
    int GetTargetWaveType() const { return m_nTargetWave; }
    void SetWaveTypes(int source, int target);

    // Set by the caller before use.
    LPARAM m_nId = 0;
    BOOL m_bModeless = FALSE;
    BOOL m_bAllowSame = TRUE;
    BOOL m_bConnectedOnly = TRUE;
    CZuData* m_pSeaData = nullptr;
    CMElement* m_pTreeElement = nullptr;
    // Updates the button texts after m_bModeless changed.
    void SetModeless(BOOL modeless);
    CModelProject* GetModelProject() const { return m_pModel; }

    QComboBox* SourceList() const { return m_source; }
    QComboBox* TargetList() const { return m_target; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }
    QRadioButton* WaveRadio(int side, int index) const;

    // Fills the lists (done when the window is first shown).
    void Initialize();
    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FillSources();
    void RebuildTargets();
    void UpdateWaveTypeControls();
    QString WaveSuffix(const QString& name, int radio) const;

    QComboBox* m_target;
    QComboBox* m_source;
    int m_nSourceWave = -1;
    int m_nTargetWave = -1;
    QString m_strSource;
    QString m_strTarget;
    CZuSubsystemTable m_subsystems;
    CModelProject* m_pModel;
    BOOL m_bWaveTypeChoice = TRUE;

    QButtonGroup* m_groups[2] = {};
    QRadioButton* m_waves[2][3] = {};
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_initialized = false;
    bool m_filling = false;
};
