#pragma once
// The small modal dialog in which the user ticks the sensor bundles a
// subsystem uses: the subsystem-sensor table offers the bundles the
// subsystem may use, the ones it uses now shown ticked, and reads back the
// ticked ones in the order they were offered. A bundle that names sensors
// the sensor database does not hold shows them beside its name.
#include "platform/Types.h"

#include <QDialog>

#include <vector>

class CSensorBundle;
class CSensorProject;
class QTreeWidget;

class CDlgSelectBundle : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 4062 };

    explicit CDlgSelectBundle(QWidget* parent = nullptr);

    // Appends to the offered bundles.
    void SetCandidates(const std::vector<CSensorBundle*>& bundles);
    // Appends to the selection (shown ticked).
    void SetSelection(const std::vector<CSensorBundle*>& bundles);
    // The database the bundles' sensors are looked up in: the IDs it does
    // not hold are shown in the second column of the bundle's row.
    void SetSensorDatabase(const CSensorProject* sensors);
    // Appends the selection to the array; gives its new size.
    int GetSelection(std::vector<CSensorBundle*>& bundles) const;

    QTreeWidget* List() const { return m_list; }

    // Fills the list from the offered bundles and the selection (the
    // setters call it, so the list is ready before the dialog runs).
    void OnInitDialog();
    void accept() override;

private:
    QTreeWidget* m_list;
    std::vector<CSensorBundle*> m_offered;
    std::vector<CSensorBundle*> m_selection;
    const CSensorProject* m_sensors = nullptr;
};
