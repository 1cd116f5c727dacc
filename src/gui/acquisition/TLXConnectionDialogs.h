#pragma once
// Managing the acquisition units: the connection dialog (connect,
// disconnect, reconnect and reorder the units of the multi-unit
// interface), the wait box shown while a unit connects, the editor of the
// unit tables (which unit serials sit in which slot of an acquisition
// system), and the question whether the hardware is to be initialised again.
#include "core/planning/UnitTableRules.h"
#include "platform/Types.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

class CEditFlexGrid;
class CMSFlexGrid;
class CMultiTLXInterface;
class CSXButton;
class CTLXOmraList;
class CVARNOProject;
class QListWidget;
class QPushButton;
class QTreeWidget;

// The units of the multi-unit interface in a list, with their order.
class CDlgTLXConnection : public QDialog {
    Q_OBJECT
public:
    enum {
        IDD = 4098,
        IDC_LIST = 3163,
        IDC_CONNECT = 2001,
        IDC_DISCONNECT = 2002,
        IDC_STATUS = 2003,
        IDC_RECONNECT = 2004,
        IDC_UP = 3020,
        IDC_DOWN = 3019
    };

    CDlgTLXConnection(CMultiTLXInterface* daq, QWidget* parent = nullptr);
    ~CDlgTLXConnection() override;

    // Rows "No." (i + 1) and "IP Address", item data i.
    void FillList();

    void OnConnect();
    void OnDisconnect();
    void OnStatus();
    void OnReconnect();
    void OnMoveUp();
    void OnMoveDown();

    QTreeWidget* List() const { return m_list; }
    QPushButton* Button(int id) const;
    // The selected row, -1 for none.
    int SelectedRow() const;

private:
    void SelectRow(int row);

    CMultiTLXInterface* m_pInterface;
    QTreeWidget* m_list;
    std::vector<QPushButton*> m_buttons;
};

// The box shown while a connection is made.
class CDlgConnectWaiting : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 4085 };
    explicit CDlgConnectWaiting(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* e) override;
};

// The unit tables of the root project's experiment plans, edited on
// copies that OK hands back.
class CDlgRegTLXOmra : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 4091, IDC_LIST = 3163, IDC_READ = 2001, IDC_GRID = 3262, IDC_ADD = 3270, IDC_DELETE = 3031 };

    // The rows shown: one per acquisition unit of the root's channel count.
    CDlgRegTLXOmra(CVARNOProject* root, QWidget* parent = nullptr);
    ~CDlgRegTLXOmra() override;

    // Whether an experiment plan uses the system number (such a table
    // cannot be deleted); a plan of the root project unless set otherwise.
    // An empty one: no plan uses any.
    void SetTableInUse(std::function<bool(int systemNo)> inUse) { m_inUse = std::move(inUse); }

    int GetRowCount() const { return m_nRowCount; }
    int GetSelected() const { return m_nSelected; }
    int GetTableCount() const { return static_cast<int>(m_tables.size()); }
    const CTLXOmraList& Table(int i) const { return *m_tables[static_cast<std::size_t>(i)]; }

    // Shows the selected table (none: an empty grid).
    void ShowTable();
    // Writes the grid into the selected table, normalised and checked;
    // FALSE (said with message 7119) when a unit appears twice.
    BOOL StoreTable();
    // The list's selection changed to that row.
    void OnSelectTable(int row);
    void OnReadHardware();
    void OnAdd();
    void OnDelete();
    void accept() override;

    QListWidget* List() const { return m_list; }
    CEditFlexGrid* Grid() const { return m_grid; }
    CSXButton* ReadButton() const { return m_read; }

private:
    void FillList();
    void Select(int row);
    QString Caption(int i) const;

    CVARNOProject* m_pRoot;
    int m_nRowCount;
    int m_nSelected = -1;
    std::vector<std::unique_ptr<CTLXOmraList>> m_tables;
    std::function<bool(int)> m_inUse;
    QListWidget* m_list;
    CEditFlexGrid* m_grid;
    CSXButton* m_read;
    bool m_filling = false;
};

// Picks several unit tables of the root project (shown read-only).
class CDlgRegSlotGroup : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 4100, IDC_LIST = 3163, IDC_GRID = 3262 };

    CDlgRegSlotGroup(const CVARNOProject* root, QWidget* parent = nullptr);
    ~CDlgRegSlotGroup() override;

    // The list positions of the ticked tables, after OK.
    const std::vector<int>& GetResult() const { return m_result; }
    int GetSelected() const { return m_nSelected; }
    void OnSelectTable(int row);
    // Message 6259 and the dialog stays open when nothing is ticked.
    void accept() override;

    QListWidget* List() const { return m_list; }
    CMSFlexGrid* Grid() const { return m_grid; }

private:
    void ShowTable();

    std::vector<const CTLXOmraList*> m_tables;
    int m_nRowCount;
    int m_nSelected = -1;
    std::vector<int> m_result;
    QListWidget* m_list;
    CMSFlexGrid* m_grid;
};

// Asks whether the acquisition hardware is to be initialised again.
class CDlgConfirmInitHardware : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 4007 };
    explicit CDlgConfirmInitHardware(QWidget* parent = nullptr);
};

// Makes the process-wide acquisition system ready: without a registered
// unit the connection dialog is shown (FALSE when still none is there);
// with force 1, or ask 1 and the user agreeing, every unit is opened
// again (message 6232 and FALSE when that fails). Then the open project
// takes the interface's channel count and the configuration model is
// rebuilt.
BOOL ConnectTLXSystem(int force, int ask, QWidget* parent);
// The open project takes the interface's channel count (the root's and
// every DAQ project's; a change marks the project modified) and the
// interface rebuilds its merged configuration model; TRUE when it was built.
BOOL TakeTLXChannels(CMultiTLXInterface& multi);
// The connection command: the connection dialog on the process-wide
// interface, then, when a unit is registered, its units' channels taken as
// above; without one the project keeps its channel counts.
void RunConnectionCommand(QWidget* parent);

// Entry points for the application's commands and readiness check.
// The connection dialog on the interface (the process-wide one for null).
int RunTLXConnectionDialog(CMultiTLXInterface* daq, QWidget* parent);
// The unit table editor on the root project; TRUE when OK stored the tables.
BOOL RunRegTLXOmraDialog(CVARNOProject* root, QWidget* parent);
// The unit table picker; TRUE for OK, with the positions of the ticked tables.
BOOL PickUnitTables(const CVARNOProject* root, std::vector<int>& positions, QWidget* parent);
// The hardware question; TRUE when the user agrees.
BOOL ConfirmInitHardware(QWidget* parent);
