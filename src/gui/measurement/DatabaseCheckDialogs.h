#pragma once
// The check of a DAQ project against an experimental database of MARLO:
// the dialog of its settings (database file, check RPM, averaging range,
// mapping), which runs the check on OK, and the dialog that maps the
// model's subsystems onto the database's common names.
#include "platform/Types.h"

#include <QDialog>
#include <QStringList>

#include <vector>

class CDaqProject;
class CZuSubsystemTable;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QTableWidget;

class CDlgExpDatabaseMapping : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 20531, IDC_GRID = 3280, ID_CUT = 57635, ID_SWITCH = 57637, ID_COPY = 3064, ID_CONFIRM = 3002 };

    explicit CDlgExpDatabaseMapping(QWidget* parent = nullptr);

    void SetDatabasePath(const QString& path) { m_path = path; }
    void SetMapping(const std::vector<int>& mapping) { m_mapping = mapping; }
    const std::vector<int>& GetMapping() const { return m_mapping; }
    // The model's subsystem table (default: the open project's).
    void SetModelSubsystemTable(const CZuSubsystemTable* table) { m_model = table; }

    // Reads the common names through MARLO and fills the grid; FALSE (grid
    // empty) when MARLO cannot open the file. Run by the first show.
    BOOL OnInitDialog();

    // Grid rows are 1-based (row 0 is the header); columns 0 "No.", 1
    // "Common Name", 2 "Subsystem Name".
    int GetRowCount() const;
    QString CellText(int row, int col) const;
    const QStringList& CommonNames() const { return m_common; }

    // Cut the subsystem name of a cell; switch the held name with the name
    // of a row (the current cell's when no row is given).
    void Cut(int row, int col);
    void Switch(int row);
    void OnCut();
    void OnSwitch();
    // Rebuilds the mapping from the grid and closes with OK.
    void OnConfirm();
    // The grid as tab-separated text (header row first).
    QString GridText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void AppendRow(const QString& common, const QString& subsystem);

    QString m_path;
    std::vector<int> m_mapping;
    const CZuSubsystemTable* m_model = nullptr;
    QStringList m_common;
    QStringList m_sorted;
    QString m_heldText;
    int m_heldRow = 0;
    int m_heldCol = 0;
    bool m_initialised = false;
    QTableWidget* m_grid = nullptr;
};

class CDlgDaqDbCheck : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 4214, IDC_BROWSE = 3016, IDC_PATH = 3112, IDC_RPM = 3063, IDC_RANGE = 3137, IDC_AVERAGE = 3049, ID_MAPPING = 2001 };

    CDlgDaqDbCheck(CDaqProject& project, QWidget* parent = nullptr);

    // Loads the project's settings and fills the RPM list.
    void OnInitDialog();
    // A database file chosen by browsing: a different file rebuilds the
    // mapping from MARLO's common names.
    void ChooseDatabase(const QString& path);
    void OnBrowse();
    void OnMapping();
    // Stores the settings, runs the check and tells its outcome; FALSE
    // (dialog stays) when the database file does not exist.
    BOOL Apply();
    void accept() override;

    QLineEdit* PathEdit() const { return m_pathEdit; }
    QComboBox* RpmCombo() const { return m_rpm; }
    QCheckBox* AverageCheck() const { return m_average; }
    QLineEdit* RangeEdit() const { return m_range; }
    const std::vector<int>& GetMapping() const { return m_mapping; }
    void SetMapping(const std::vector<int>& mapping) { m_mapping = mapping; }

private:
    CDaqProject& m_project;
    std::vector<int> m_mapping;
    bool m_sweep = true;
    QLineEdit* m_pathEdit = nullptr;
    QComboBox* m_rpm = nullptr;
    QCheckBox* m_average = nullptr;
    QLineEdit* m_range = nullptr;
};

// Command 1234: the database check of a DAQ project.
int ShowDaqDbCheck(CDaqProject& project, QWidget* parent);
