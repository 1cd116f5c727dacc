#pragma once
// The rules of the sensor property dialog that need no widget: the values
// it edits, the sensitivity types, the per-G toggle, the check before OK,
// the proposed IDs of new sensors, and the conversion between the values
// and a sensor's identity record (CSensorProject::MakeSensorInfo and the
// add and update operations there use it).
#include "core/channels/ChannelInfo.h"
#include "platform/CoreStatus.h"
#include "platform/TypedNumber.h"
#include "platform/Types.h"

#include <QString>
#include <QStringList>

#include <limits>

// Standard gravity: mV/G divided by it gives mV/(m/s2); G times it gives m/s2.
constexpr double kStandardGravity = 9.80665;

// What each value of a sensor takes, one range each, wherever it is typed
// or read: the property dialog, the cells of the import list and the
// sensor file.
// The sensitivity: the floats from the smallest above 0 to the largest.
constexpr float kLowestSensitivity = std::numeric_limits<float>::denorm_min();
constexpr float kHighestSensitivity = std::numeric_limits<float>::max();
// The limit a sensor holds: the floats from 0 to the largest. A limit of
// 0 is "no limit" (a datum of such a sensor never fails the input-range
// check): a new sensor's, an older project's, a sensor file's.
constexpr float kLowestSensorLimit = 0.0f;
constexpr float kHighestSensorLimit = std::numeric_limits<float>::max();
// Where a sensor is entered (the property dialog's OK, the import list's
// cells) its limit is above 0: from the smallest float above 0.
constexpr float kLowestEnteredSensorLimit = std::numeric_limits<float>::denorm_min();
// The G flag: 1 an acceleration per G; 0 and 2 per m/s2 (both shown
// "m/s2").
constexpr int kLowestGFlag = 0;
constexpr int kHighestGFlag = 2;
// The same as fields of the one reader of typed numbers: the limit a
// sensor holds (the sensor file's), and the limit where a sensor is
// entered (the property dialog's field, the import list's cell).
typed_number::Field SensorSensitivityField();
typed_number::Field SensorLimitField();
typed_number::Field EnteredSensorLimitField();
typed_number::Field SensorGFlagField();

// The longest ID, manufacturer, model or serial number the sensor file
// keeps (its reader takes no more of a field).
constexpr qsizetype kLongestSensorText = 255;

// The values the dialog edits.
struct SensorDialogValues {
    // The sensitivity type: 0 "mV/G (Acc)", 1 "mV/(m/s2) (Acc)",
    // 2 "mV/Pa (Mic)", 3 "mV/N (Hammer)"; -1 none.
    int nTypeIndex = -1;
    QString strID;
    QString strManufacturer;
    QString strModel;
    QString strSerialNumber;
    float fSensitivity = 0.0f; // per G for type 0, else per unit of the quantity
    float fLimit = 0.0f;       // in G for type 0, else in units of the quantity
};

// The message that refuses OK.
constexpr UINT kSensorValuesInvalidMessage = 6027;

namespace SensorPropertyIds {
// The value, what it would become, the lowest and the highest value above 0.
constexpr UINT SensitivityNotConverted = 7842;
constexpr UINT LimitNotConverted = 7843;
// An acceleration entered per G whose sensitivity or limit, stored per
// m/s2, would leave the range of its field: the sensor ID, the value, what
// it would become, the lowest and the highest value the field takes.
constexpr UINT PerGSensitivityNotStored = 8161;
constexpr UINT PerGLimitNotStored = 8162;
// The ID, its control characters written as "\t", "\n", "\r" or "\xHH".
constexpr UINT IdHoldsControlCharacter = 7967;
// The field's label, the text (its first characters, its tabs and line
// breaks written as "\t", "\n", "\r"), the longest text kept.
constexpr UINT TextNotKept = 7994;
// The labels of the four texts of a sensor.
constexpr UINT IdLabel = 21802;
constexpr UINT ManufacturerLabel = 21803;
constexpr UINT ModelLabel = 21804;
constexpr UINT SerialNumberLabel = 21805;
} // namespace SensorPropertyIds

// Whether a text may be a sensor ID: refused (IdHoldsControlCharacter) when
// it holds a control character (a tab, a line break, a null, ...) or a line
// or paragraph separator, which the sensor file, the lists and the tree
// cannot keep; done otherwise. Where an ID is typed or imported.
CoreStatus CheckSensorID(const QString& id);
// The text with those characters written as CheckSensorID names them.
QString VisibleControlCharacters(const QString& text);

// The start of a text as a message quotes it: its first 40 characters,
// control characters written as VisibleControlCharacters writes them, and
// "..." after a text that goes on.
QString QuotedStart(const QString& text);

// The four texts of a sensor.
enum class SensorText { Id, Manufacturer, Model, SerialNumber };
// Whether the sensor file keeps the text as it is: no tab or line break,
// which would split its row, and at most kLongestSensorText characters.
bool SensorFileKeeps(const QString& text);
// The same as a check where the text is typed or imported: refused
// (SensorPropertyIds::TextNotKept, with the field's label) when the sensor
// file would not keep it; done otherwise.
CoreStatus CheckSensorText(SensorText which, const QString& text);

// The four entries of the type list, in index order.
const QStringList& SensorTypeNames();
// The type a new sensor starts with for the sensor kind of the active tab
// (1 accelerometer, 2 microphone, 3 hammer): index 0, 2 or 3; -1 for
// another kind.
int SensorTypeIndexOfKind(int kind);
// The type of a stored sensor: an acceleration per m/s2 (G flag 0) is 1,
// per G is 0; a microphone 2, a hammer 3; -1 for another unit code.
int SensorTypeIndexOf(const SENSORINFO& info);
// The dialog's values of a stored sensor (texts, sensitivity, limit, type).
SensorDialogValues SensorDialogValuesOf(const SENSORINFO& info);

// The per-G toggle: checked with type 1, the values become per G (the
// sensitivity times 9.80665, the limit divided by it) and the type 0; in
// every other case they become per m/s2 and the type 1. A value the
// conversion takes beyond the float range, or a value other than 0 that it
// takes to 0, is refused (SensorPropertyIds, the sensitivity named first,
// with the range of an entered value) and the values stay as they were.
CoreStatus ToggleSensorG(SensorDialogValues& values, bool checked);

// Whether OK may go on: 0, or message 6027 for an empty ID, a sensitivity
// or limit not above 0, or no type.
UINT CheckSensorDialogValues(const SensorDialogValues& values);

// An acceleration's sensitivity (mV/G) and limit (G) as stored per m/s2:
// the sensitivity divided by 9.80665, the limit multiplied by it. Refused
// (SensorPropertyIds::PerGSensitivityNotStored, PerGLimitNotStored, with
// the ID and the range of an entered value: kLowestSensitivity or
// kLowestEnteredSensorLimit to the largest float; the sensitivity named
// first) when the sensitivity would become 0 or either would pass the
// largest float, the values then left as they were; done otherwise, with
// both converted. Wherever a value per
// G is stored: the property dialog and the import list.
CoreStatus ConvertPerGToPerMs2(const QString& id, float& sensitivity, float& limit);

// Whether the values can be stored as typed: for type 0 (per G) the
// conversion of ConvertPerGToPerMs2, refused as it refuses; done for every
// other type. The property dialog asks it on OK.
CoreStatus CheckSensorDialogConversion(const SensorDialogValues& values);

// The identity record of the values: FALSE for a type outside 0..3, or
// for values CheckSensorDialogConversion refuses. Accelerations are stored
// per m/s2 with G flag 0 (type 0 converted); the other fields are those of
// a new sensor.
BOOL MakeSensorInfo(const SensorDialogValues& values, SENSORINFO& info);

// Numbers proposed IDs "Sensor1", "Sensor2", ...
class CSensorIdProposer {
public:
    QString Next() { return QStringLiteral("Sensor%1").arg(++m_count); }

private:
    int m_count = 0;
};
// The next proposal of the program's one proposer.
QString NextSensorID();

// The values a new sensor starts with for the sensor kind of the active
// tab: the proposer's next ID, the kind's type and a sensitivity of 1.
SensorDialogValues NewSensorDialogValues(int kind, CSensorIdProposer& proposer);
