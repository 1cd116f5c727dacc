#pragma once
// Picks one subsystem from a drop-down list, optionally with a wave type
// appended to the name on OK: radio 0 "-E", radio 1 "-S", radio 2 the
// model's own suffix of the subsystem ("-F" for structures, "-" for
// cavities), only when a model project is set and the wave-type choice is
// enabled. Modal, it ends with OK or Cancel. Modeless, it sends 0xFE5 to
// its parent on every OK (wParam 1) and Cancel (wParam 2) with the caller's
// id as lParam and stays open; the parent reads the chosen name while it
// handles the message. OK is enabled while a name is chosen.
#include "core/elements/ZuStringList.h"
#include "platform/Types.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class CMElement;
class CModelProject;
class QButtonGroup;
class QComboBox;
class QPushButton;
class QRadioButton;

class CDlgSelectSubsystem : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 4069, IDC_LIST = 3239, IDC_WAVE_E = 3187, IDC_WAVE_S = 3191, IDC_WAVE_MODEL = 3198 };
    // The list types of SetModelSubsystems.
    enum { kShells = 5, kKind6 = 8, kAll = 9 };

    explicit CDlgSelectSubsystem(QWidget* parent = nullptr);
    CDlgSelectSubsystem(CModelProject* model, QWidget* parent);

    // Fills the list from the model project's subsystem set: the shells,
    // the subsystems of kind 6, or all (another type leaves it empty);
    // nothing without a set.
    void SetModelSubsystems(int listType);
    // Fills the list with the table's names in order, each without its wave
    // sign when strip is set; a name already listed is skipped.
    void SetSubsystemTable(const CZuSubsystemTable& table, BOOL strip);
    // The names offered, in the order given; the choice is cleared.
    void SetSubsystems(const QStringList& names);
    QStringList GetSubsystems() const;
    // Sets the window title when the text is not empty.
    void SetCaption(const QString& text);
    // Enables or disables the wave-type radios; the radio becomes 2 when
    // enabled, -1 otherwise.
    void EnableWaveTypeChoice(BOOL enable);
    BOOL IsWaveTypeChoiceEnabled() const { return m_bWaveTypeChoice; }

    // The name chosen before opening: the first entry that begins with it
    // (letter case ignored) is selected.
    void SetName(const QString& preset);
    // Chooses a name of the list; false when it is not offered.
    bool SelectSubsystem(const QString& name);
    // The chosen name; after OK with its wave suffix.
    QString GetSelectedName() const { return m_strName; }
    // The wave-type radio (-1 none, 0, 1, 2).
    int GetWaveType() const { return m_nWaveType; }
    void SetWaveType(int index);

    void SetModeless(BOOL modeless);
    BOOL IsModeless() const { return m_bModeless; }
    // The caller's id, sent as lParam.
    void SetId(LPARAM id) { m_nId = id; }
    LPARAM GetId() const { return m_nId; }
    // The data and tree elements the picker was opened for (only kept).
    void SetContext(CMElement* data, CMElement* tree)
    {
        m_pDataElement = data;
        m_pTreeElement = tree;
    }
    CMElement* GetDataElement() const { return m_pDataElement; }
    CMElement* GetTreeElement() const { return m_pTreeElement; }
    CModelProject* GetModelProject() const { return m_pModel; }

    QComboBox* List() const { return m_list; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }
    QRadioButton* WaveRadio(int index) const;

    void accept() override;
    void reject() override;

private:
    void Fill();
    void UpdateWaveTypeControls();
    void UpdateOk();
    QString WaveSuffix(const QString& name) const;

    QComboBox* m_list;
    int m_nWaveType = -1;
    QString m_strName;
    CZuSubsystemTable m_subsystems;
    CModelProject* m_pModel = nullptr;
    LPARAM m_nId = 0;
    BOOL m_bWaveTypeChoice = TRUE;
    BOOL m_bModeless = FALSE;
    CMElement* m_pDataElement = nullptr;
    CMElement* m_pTreeElement = nullptr;

    QRadioButton* m_waves[3] = {};
    QButtonGroup* m_waveGroup = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_filling = false;
};
