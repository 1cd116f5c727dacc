#pragma once
// The assignment of sensors to subsystems: per subsystem, the sensor IDs of
// its local points. Subsystem names are unique and kept in ascending order.
#include "platform/CoreStatus.h"
#include "platform/Object.h"
#include "platform/Types.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

class CArchive;
class CZuSubsystemTable;

namespace PlanningIds {
// What a paste into the sensor assignment did (CSensorAssignment::PasteText).
constexpr UINT PastedPointTooLong = 8237;       // "%s %d %d": the point, its line, the longest kept
constexpr UINT PastedPointsChanged = 8238;      // "%d %s": the subsystems changed, their names
constexpr UINT PastedPointsNoChange = 8239;     // the subsystems named hold those points already
constexpr UINT PastedPointsNoSubsystem = 8240;  // no line names a subsystem
constexpr UINT PastedPointsPassedOver = 8241;   // "%s": the lines naming no subsystem
constexpr UINT PastedPointsStoppedAtEmpty = 8242; // "%d": the first line not read
// "%d": the empty line that ended the paste before anything was read (the
// plan editor's word).
constexpr UINT PastedNothingBeforeEmpty = 7793;
} // namespace PlanningIds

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
    // TRUE when any record lists the sensor.
    BOOL IsLocalPointUsed(const QString& sensorId) const;
    // The index when that record lists the sensor, else -1 (also for a bad
    // index).
    int FindLocalPoint(int index, const QString& sensorId) const;
    // The indices of every record that lists the sensor (the array emptied
    // first); TRUE when there is one.
    BOOL FindSubsystemsOfLocalPoint(const QString& sensorId, std::vector<int>& indices) const;

    // The text form (also the clipboard's): per record a line of the name
    // and, each after a tab, its sensor IDs; every line ends with "\n".
    QString WriteText() const;
    // Reads such lines until the text ends or a line is empty. A line whose
    // first field names a record replaces that record's sensor IDs with
    // its further non-empty fields (fields are cut at 255 characters: the
    // first is cut, a longer later one ends the line); other lines are
    // passed over. TRUE: text has no form that could fail to read.
    BOOL ReadText(const QString& text);
    // A paste of the text form: the lines ReadText reads, read whole before
    // any is taken. A sensor ID longer than a field holds (255 characters)
    // refuses the paste with nothing changed (PastedPointTooLong: the ID,
    // its line and the longest kept). Done otherwise, telling the
    // subsystems whose local points changed (PastedPointsChanged), or that
    // none changed (PastedPointsNoChange), or that no line names a
    // subsystem (PastedPointsNoSubsystem) or an empty line came first
    // (PastedNothingBeforeEmpty); then the lines from an empty line on
    // not read and the lines passed over. changed, when given, receives
    // whether a local point changed.
    CoreStatus PasteText(const QString& text, bool* changed = nullptr);
    // "LocalPoints.txt": the header lines "#@" with the header text, "# "
    // with the path and "#", then the text form (lines ended "\r\n").
    // Written the one way (WriteFileWith): failed with the file and
    // the system's reason when it cannot be written (an old file stays).
    CoreStatus ExportFile(const QString& path, const QString& header) const;
    // Reads the file: after a first line "#@" (its rest is the header text)
    // two more lines are passed over; a first line without it is a header
    // line and is dropped. The file is read line by line up to the first
    // empty line, never whole. Failed, with nothing changed, when the file
    // cannot be opened or read (message 7608) or holds a line longer than a
    // megabyte (7609: the line, the file, the bound).
    static constexpr UINT kFileNotReadMessage = 7608;
    static constexpr UINT kLineTooLongMessage = 7609;
    CoreStatus ImportFile(const QString& path, QString& header);
    // The same from the file's text (which cannot fail to read).
    CoreStatus ImportText(const QString& text, QString& header);

    // A 32-bit record count, then per record the name and its sensor IDs
    // (a count and the strings).
    void Serialize(CArchive& ar) override;

private:
    // The record a line of the text form names (-1 for none) and its
    // sensor IDs, cut as ReadText says.
    int ReadLine(QStringView line, QStringList& ids) const;

    struct Record {
        QString subsystem;
        QStringList localPoints;
    };
    std::vector<Record> m_records;
};
