#pragma once
// The subsystem-sensor table: the modeless window in which the user lays
// out the measuring set-up of the subsystems of an experiment being
// prepared in the experiment property list. A list of the subsystems with
// the bundles each one uses (a double click chooses them anew), a grid of
// the selected subsystem's local points (unit channel, sensor ID, sensor
// serial number), and a channel choice that moves the clicked local point
// to another channel of its subsystem's bundles. OK runs the checks and
// tells the parent with kNotifyMessage (wParam 1); the parent then makes
// the new sensor groups from the table, which is still registered while
// it handles the message. Cancel tells it with wParam 2. One table per
// owner key.
#include "core/experiment/SensorTable.h"
#include "platform/Types.h"

#include <QDialog>

class CFlexGridEx;
class CSensorProject;
class QComboBox;
class QPushButton;
class QTreeWidget;

class CDlgSubsystemSensorTable : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 4081 };
    // To the parent, sent: wParam 1 confirmed (checks passed), 2 cancelled.
    static constexpr UINT kNotifyMessage = 0x0FF1;
    // The kinds of the grid's rows 1 to 3 (high 16 bits of their row data).
    enum RowKind { UnitChannelRow = 0, SensorIdRow = 1, SerialRow = 2 };

    using CInputData = CSensorTableInput;
    using CDlgData = CSensorTableData;
    using CSSData = CSensorTableSubsystem;
    using CLPData = CSensorTableLP;
    using CBundleData = CSensorTableBundle;

    // A new table registered under the key, with that parent; null when one
    // is registered for the key. The window's contents are made by Create.
    static CDlgSubsystemSensorTable* CreateModeless(QObject* ownerKey, QWidget* parent);
    static CDlgSubsystemSensorTable* GetInstance(QObject* ownerKey);
    // Deletes the table registered under the key; FALSE when none is.
    static BOOL DestroyInstance(QObject* ownerKey);

    ~CDlgSubsystemSensorTable() override;

    QObject* GetOwnerKey() const { return m_ownerKey; }
    CInputData& GetInputData() { return m_input; }
    CDlgData& GetDlgData() { return m_data; }
    // The sensor database the records read (set by the opener).
    void SetSensorDatabase(CSensorProject* sensors) { m_input.m_pSensors = sensors; }

    // The window's initialisation: the connection step, the table data
    // built from the input (a missing sensor said once each), the list,
    // the grid of the first subsystem.
    void Create();
    void FillSubsystemList();
    void FillGrid();
    // Fills the channel choice for local point lp of the current subsystem.
    void FillChannelChoice(int lp);

    int GetCurrentSubsystem() const { return m_nCurrent; }
    // Makes subsystem i current: the grid is refilled and the channel
    // choice emptied; nothing when i is current already or names nothing.
    void SetCurrentSubsystem(int i);
    // A double click on list row i: the bundle selection for its subsystem.
    void ChooseBundles(int i);
    // A click on the grid: the channel choice for a unit-channel cell, else
    // an emptied choice.
    void OnGridClick();
    // The user confirmed the choice's entry.
    void OnChannelChosen(int entry);
    // The row data of grid row 1 to 3 (subsystem index in the low, row
    // kind in the high 16 bits); -1 for other rows.
    int GetRowData(int row) const;

    void OnOK();
    void OnCancel();
    void reject() override;

    QTreeWidget* List() const { return m_list; }
    QComboBox* ChannelBox() const { return m_channelBox; }
    CFlexGridEx* Grid() const { return m_grid; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    CDlgSubsystemSensorTable(QObject* ownerKey, QWidget* parent);
    // Unregistered at once, deleted soon after.
    void DestroyWindow();
    void EmptyChannelChoice();

    QObject* m_ownerKey;
    CInputData m_input;
    CDlgData m_data;
    int m_nCurrent = 0;
    int m_rowData[4] = {-1, -1, -1, -1};
    // The local point the channel choice was filled for (-1: none).
    int m_nChoiceLP = -1;

    QTreeWidget* m_list;
    QComboBox* m_channelBox;
    CFlexGridEx* m_grid;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
