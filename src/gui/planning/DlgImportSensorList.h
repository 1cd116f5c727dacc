#pragma once
// The import of sensors from a workbook: the sensors of the sheets
// "Accel", "Mic" and "Hammer" are listed; the selected rows go to the
// owner window (the sensor view), which checks and adds each one; a row
// whose unit the list does not know, or whose sensitivity or limit is no
// number, is said and not sent. One
// such dialog exists at a time; it stays open until closed.
#include "core/planning/SensorListImport.h"
#include "platform/Types.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CDlgImportSensorList : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 4030, IDC_LIST = 3165, IDC_IMPORT = 3006 };
    enum { ColumnCount = 8 };

    // Makes the one dialog (modeless, owned by the owner window); null
    // while one exists.
    static CDlgImportSensorList* Create(QWidget* owner);
    // The open dialog, or null.
    static CDlgImportSensorList* Instance();

    void SetPath(const QString& path) { m_path = path; }
    const QString& Path() const { return m_path; }
    // The title read from the workbook (string 6214 when it names none).
    const QString& Title() const { return m_title; }

    // Sets the list up and loads the workbook; gives what the load gives.
    CoreStatus OnInitDialog();
    // Reads the workbook of the path and lists its sensors: accelerometers,
    // microphones, then hammers; a workbook that cannot be read lists none
    // and is failed with why (for the caller to show).
    CoreStatus LoadWorkbook();
    // Sends each selected row, in list order, to the owner as a sensor
    // record (message 4030, wParam 0, lParam the record).
    void OnImport();
    // An edit of a cell ended: an ID that holds a control character
    // (CheckSensorID), an ID, manufacturer, model or serial number the
    // sensor file cannot keep (CheckSensorText), a sensitivity or limit
    // that is no number of the list (ReadSensorListNumber), or a unit the
    // list does not know for the row (ReadSensorListUnit) is refused with
    // its message and the cell shows its text before; every other edit is
    // taken, a unit shown in the list's form ("g" becomes "mV/G").
    void OnItemEdited(QTreeWidgetItem* item, int column);

    void SetOwnerWindow(QObject* owner) { m_owner = owner; }
    QTreeWidget* List() const { return m_list; }
    QPushButton* ImportButton() const { return m_import; }

    // A double click on the caption rolls the dialog up to its caption;
    // the next one restores the height it had (position and width stay).
    void ToggleRolledUp();
    bool IsRolledUp() const { return m_rolledUp; }

    void done(int result) override;

protected:
    bool event(QEvent* e) override;

private:
    explicit CDlgImportSensorList(QWidget* owner);
    void AddRow(const SensorListRow& row);

    QString m_path;
    QString m_title;
    QPointer<QObject> m_owner;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_import = nullptr;
    bool m_rolledUp = false;
    bool m_checkingEdit = false;
    int m_savedHeight = 0;
};
