#pragma once
// The assignment of sensors to subsystems: per subsystem, the sensor IDs of
// its local points. Subsystem names are unique and kept in ascending order.
#include "platform/Object.h"
#include "platform/Types.h"

#include <QString>
#include <QStringList>
#include <vector>

class CArchive;
class CZuSubsystemTable;

class CSensorAssignment : public CObject {
    DECLARE_SERIAL(CSensorAssignment)
public:
    CSensorAssignment() = default;
    explicit CSensorAssignment(const CZuSubsystemTable* table) { AddSubsystems(table); }
    ~CSensorAssignment() override = default;

    // Without a table, or with an empty one, every record is removed.
    // Otherwise each subsystem of the table that has no record gets an
    // empty one (records of other subsystems stay), and the records are
    // sorted by name.
    void AddSubsystems(const CZuSubsystemTable* table);

    int GetCount() const { return static_cast<int>(m_records.size()); }
    // The index of a subsystem's record, or -1.
    int FindSubsystem(const QString& name) const;
    // Empty when out of range.
    QString GetSubsystemName(int index) const;
    // -1 when out of range.
    int GetLocalPointCount(int index) const;
    // Ignored out of range; n < 1 empties the list, otherwise it is resized.
    void SetLocalPointCount(int index, int n);
    // Empty when either index is out of range.
    QString GetLocalPoint(int index, int k) const;
    // Ignored unless the record exists and 0 <= k < its count.
    void SetLocalPoint(int index, int k, const QString& id);
    // The local point of the sensor in the record; -1 when absent.
    int FindSensorLocalPoint(int index, const QString& sensorId) const;

    // A 32-bit record count, then per record the name and its sensor IDs
    // (a count and the strings).
    void Serialize(CArchive& ar) override;

private:
    struct Record {
        QString subsystem;
        QStringList localPoints;
    };
    std::vector<Record> m_records;
};
