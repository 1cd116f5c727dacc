#pragma once
// The acquisition data management: the experiments of one experiment group
// with number, date, comment and a data-file column, a use check box per
// experiment and one for the whole group; checking and deleting
// experiments whose data file is missing; opening an experiment's data,
// its calculation options and properties; the data comparison of the
// group. One dialog in the program, modeless. Cancel writes back the
// flags the dialog found (of the experiments still in the group).
#include "core/experiment/ExpDataManagement.h"
#include "platform/Types.h"

#include <QDialog>

class CDAQExperiment;
class CDaqProject;
class CPSheetAnaOptions;
class CVARNOExp;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace DataManagementMsg {
// From a comparison: select the experiment's row (wParam: the experiment).
constexpr UINT SelectExperiment = 0x2412;
} // namespace DataManagementMsg

class CDlgDaqDataManagement : public QDialog {
    Q_OBJECT
public:
    enum Column { ColSerial, ColDate, ColComment, ColFile };

    // A new dialog for the group, or null when one exists.
    static CDlgDaqDataManagement* CreateSingleton(CVARNOExp* group, QWidget* parent);
    static CDlgDaqDataManagement* GetInstance();
    // Deletes the dialog; 0 when there is none.
    static int DestroyInstance();
    // Command 1091: a new dialog for the group, set up and shown, or the
    // existing one brought back unchanged.
    static CDlgDaqDataManagement* Open(CVARNOExp* group, QWidget* parent);

    ~CDlgDaqDataManagement() override;

    // The DAQ project (external when of the external kind).
    void SetElement(CDaqProject* project);
    // The window's initialisation.
    void Create();

    CVARNOExp* GetGroup() const { return m_pGroup; }
    bool IsExternal() const { return m_bExternal != 0; }
    QTreeWidget* List() const { return m_list; }
    QLineEdit* GroupNameEdit() const { return m_groupName; }
    QCheckBox* GroupNotUsedBox() const { return m_groupNotUsed; }
    QPushButton* FileCheckButton() const { return m_fileCheck; }
    QPushButton* DeleteButton() const { return m_delete; }
    QPushButton* OpenButton() const { return m_open; }
    QPushButton* OptionsButton() const { return m_options; }
    QPushButton* PropertiesButton() const { return m_properties; }
    QPushButton* CompareButton() const { return m_compare; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }
    // The experiment of a row, when it is still in the group.
    CDAQExperiment* ExperimentAt(int row) const;

    // Resets every row's check box from its experiment.
    void ResetChecks();

    // The controls.
    void OnGroupNotUsed();
    void OnFileCheck();
    void OnDelete();
    void OnOpen();
    void OnOptions();
    void OnProperties();
    void OnCompare();
    void OnOK();
    void OnCancel();
    void reject() override;

    // The calculation-options sheet of an experiment, filled (tests look at
    // its pages); the caller runs and deletes it.
    CPSheetAnaOptions* MakeOptionsSheet(CDAQExperiment& experiment);

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    CDlgDaqDataManagement(CVARNOExp* group, QWidget* parent);
    void FillRows();
    void FillFileColumn();
    CDAQExperiment* FirstSelected() const;
    void OnItemChanged(QTreeWidgetItem* item, int column);
    void DestroyWindow();
    // The use flags stay as changed: a change is to be saved with the project.
    void KeepChecks() const;

    QTreeWidget* m_list;
    QLineEdit* m_groupName;
    QCheckBox* m_groupNotUsed;
    int m_bFileColumnFilled = 0;
    int m_bModal = 0;
    int m_bInitialised = 0;
    CVARNOExp* m_pGroup;
    CDaqCheckSnapshot m_savedChecks;
    CDaqProject* m_pDaqProject = nullptr;
    int m_bExternal = 0;
    bool m_filling = false;

    QPushButton* m_fileCheck;
    QPushButton* m_delete;
    QPushButton* m_open;
    QPushButton* m_options;
    QPushButton* m_properties;
    QPushButton* m_compare;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
