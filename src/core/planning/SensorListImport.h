#pragma once
// Sensor lists taken over from a workbook: the sheets "Accel", "Mic" and
// "Hammer" list one sensor per row (ID, manufacturer, model, serial number,
// sensitivity, then for accelerometers the unit, the limit and a comment,
// for the others the limit and a comment). A sheet whose cell A1 begins
// with "#@" names the list's title and starts its data in row 5; any other
// sheet starts in row 2. A sheet's rows end at the first row without a
// serial number. Every cell is read as text.
//
// The rows become identity records that the sensor database takes after
// its checks (ImportSensorListRecord).
#include "core/channels/ChannelInfo.h"
#include "core/channels/SensorProperties.h"
#include "platform/CoreStatus.h"
#include "platform/Types.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

class CSensor;
class CSensorProject;
class WorkbookSheet;
struct Workbook;

// One row of the import list: the kind's image (1 accelerometer, 2
// microphone, 3 hammer) and the eight texts of the list's columns.
struct SensorListRow {
    int nImage = 0;
    QString strID;
    QString strManufacturer;
    QString strModel;
    QString strSerialNumber;
    QString strSensitivity;
    QString strUnit;      // "mV/G", "mV/m/s2", "mV/Pa" or "mV/N"
    QString strLimit;
    QString strComment;
};

class CImportSensorListFromExcel {
public:
    enum Sheet { kAccel = 0, kMic = 1, kHammer = 2 };
    static constexpr UINT kDefaultTitle = 6214;

    // Reads the workbook file: the rows of the sheets found (a missing
    // sheet gives no rows). Failed with message 7524 (the file, the
    // workbook layer's reason as the detail) when the file cannot be read
    // as a workbook; no rows then.
    CoreStatus ReadWorkbook(const QString& path);
    // The same over a workbook already read: 1 only when all three sheets
    // were found (the rows of the sheets found stay available in any
    // case), 0 otherwise.
    int ReadBook(const Workbook& book);

    // The title: string 6214, or the text after "#@" of the last sheet
    // that had one.
    const QString& GetTitle() const { return m_title; }
    // The texts of a sheet by column (8 for accelerometers, 7 for the
    // others), one entry per row read.
    const std::vector<QStringList>& GetColumns(Sheet sheet) const { return m_columns[sheet]; }
    int GetRowCount(Sheet sheet) const;
    // The rows as the import list shows them: accelerometers, microphones,
    // hammers.
    std::vector<SensorListRow> GetRows() const;

private:
    int ReadAccelSheet(const Workbook& book);
    int ReadMicSheet(const Workbook& book);
    int ReadHammerSheet(const Workbook& book);
    int ReadSheet(const Workbook& book, const QString& name, Sheet sheet, int columns);

    QString m_title;
    std::array<std::vector<QStringList>, 3> m_columns;
};

// The unit an accelerometer row of a workbook shows for its unit cell:
// "mV/G" for a cell that reads per G ("G", "mV/G"), "mV/m/s2" for an empty
// cell or one that reads per m/s2 ("m/s2", "mV/m/s2"), letters of either
// case and blanks around allowed; any other text as it stands, which the
// import then refuses (ReadSensorListUnit).
QString NormaliseAccelUnit(const QString& text);

// The unit of the row's Unit cell, as a workbook gives it or an edit of
// the list holds it: one of the units the list knows for the row's kind,
// in the list's form ("mV/G" or "mV/m/s2" for an accelerometer, "mV/Pa"
// for a microphone, "mV/N" for a hammer), written as the list shows it or
// without its "mV/" ("g", "m/s2", "Pa", "N"), letters of either case and
// blanks around allowed. Anything else is refused with message 7918, the
// sensor ID, the text and the units the row takes.
constexpr UINT kSensorListUnitNotReadMessage = 7918;
CoreStatus ReadSensorListUnit(const SensorListRow& row, QString& unit);

// The unit a sensitivity or limit cell of the row may end in: the row's
// unit ("mV/G", "mV/m/s2", "mV/Pa", "mV/N") for the sensitivity, the same
// without its "mV/" ("G", "m/s2", "Pa", "N") for the limit; none when the
// Unit cell holds no unit of the list.
enum class SensorListNumber { Sensitivity, Limit };
QString SensorListCellUnit(const SensorListRow& row, SensorListNumber which);

// The number of a sensitivity or limit cell, as a workbook cell or an edit
// of the list holds it: a decimal number read whole by the one reader of
// typed numbers (blanks around it allowed), a float above 0 (from the
// smallest to the largest float), which may be followed by the cell's unit
// (SensorListCellUnit, blanks before it allowed, letters of either case):
// "100", "100 mV/G", "50 G". Anything else ("1,5", "100.5abc", "0x10",
// "1e39", "0", "-2", "") is refused with
// message 7965 (sensitivity) or 7966 (limit), the sensor ID and the text,
// and the reason (no number, or the range) as its detail.
constexpr UINT kSensorListSensitivityNotReadMessage = 7965;
constexpr UINT kSensorListLimitNotReadMessage = 7966;
CoreStatus ReadSensorListNumber(const SensorListRow& row, SensorListNumber which, float& value);

// The identity record of a row: its texts, the unit code of its image (7,
// 15, 8; -1 for another image), G flag 1 for a unit per G
// (ReadSensorListUnit), sensitivity and limit read by ReadSensorListNumber;
// the rest as in a new sensor. The comment is not taken. A unit, a
// sensitivity or a limit that cannot be read fails the status with why
// (in that order); the record is then not to be used.
SENSORINFO MakeSensorListRecord(const SensorListRow& row, CoreStatus& status);

// Messages of the checks of an imported row, each with the sensor ID.
constexpr UINT kSensorListIdTakenMessage = 7137;
constexpr UINT kSensorListSensitivityMessage = 7138;
constexpr UINT kSensorListLimitMessage = 7139;

// An acceleration per G whose sensitivity or limit, converted to per m/s2,
// leaves the range of its field: the sensor ID, the value, what it would
// become, the lowest and the highest value the field takes.
constexpr UINT kSensorListSensitivityNotConvertedMessage = SensorPropertyIds::PerGSensitivityNotStored;
constexpr UINT kSensorListLimitNotConvertedMessage = SensorPropertyIds::PerGLimitNotStored;

// Adds the record to the sensor database after its checks, in this order:
// an ID that holds a control character (CheckSensorID, message 7967), an
// ID, manufacturer, model or serial number that the sensor file cannot
// keep (CheckSensorText, 7994), an element of that name in the project (7137), a sensitivity not above 0
// (7138), a limit not above 0 (7139); an acceleration per G is converted to
// per m/s2 first, and refused when its sensitivity or limit leaves the
// range of its field (8161, 8162). Gives the sensor added, or null with
// the status telling why (no message for a unit code without a folder).
CSensor* ImportSensorListRecord(CSensorProject& project, SENSORINFO record, CoreStatus& status);
