/*
 * Moves a sensor between its stored record and the values a property dialog edits, and holds the
 * checks made on the way. SensorDialogValuesOf fills the values from a record, ToggleSensorG
 * switches their unit, and MakeSensorInfo builds the record again, always with accelerations per
 * m/s2. The checks return a status or message number and change nothing, so a caller runs them
 * before it stores. Conversions work on copies and hand over their results only when both
 * sensitivity and limit fit. The one state kept between calls is the counter behind NextSensorID.
 */
#include "core/channels/SensorProperties.h"

#include "core/channels/Sensor.h"
#include "platform/NumberText.h"
#include "platform/Resources.h"

#include <algorithm>
#include <cmath>
#include <limits>

typed_number::Field SensorSensitivityField() { return typed_number::FloatField(kLowestSensitivity, kHighestSensitivity); }

typed_number::Field SensorLimitField() { return typed_number::FloatField(kLowestSensorLimit, kHighestSensorLimit); }

typed_number::Field EnteredSensorLimitField()
{
    return typed_number::FloatField(kLowestEnteredSensorLimit, kHighestSensorLimit);
}

typed_number::Field SensorGFlagField() { return typed_number::IntegerField(kLowestGFlag, kHighestGFlag); }

const QStringList& SensorTypeNames()
{
    // The position in this list is the nTypeIndex of the values, so the order has to match
    // kUnitCodes in MakeSensorInfo and the indexes returned by the two functions below.
    static const QStringList names = {QStringLiteral("mV/G      (Acc)"), QStringLiteral("mV/(m/s2) (Acc)"),
                                      QStringLiteral("mV/Pa     (Mic)"), QStringLiteral("mV/N   (Hammer)")};
    return names;
}

int SensorTypeIndexOfKind(int kind)
{
    switch (kind) {
    // A new accelerometer starts per G (0); index 1, per m/s2, is not returned for any kind.
    case kSensorKindAccelerometer: return 0;
    case kSensorKindMicrophone: return 2;
    case kSensorKindHammer: return 3;
    default: return -1;
    }
}

int SensorTypeIndexOf(const SENSORINFO& info)
{
    switch (info.channel.nUnitCode) {
    case kUnitCodeAcceleration: return info.channel.nGFlag == 0 ? 1 : 0;
    case kUnitCodeMicrophone: return 2;
    case kUnitCodeHammer: return 3;
    default: return -1;
    }
}

SensorDialogValues SensorDialogValuesOf(const SENSORINFO& info)
{
    // The numbers are copied without conversion. An acceleration entered per G therefore comes
    // back as type 1: 98.0665 mV/G is stored by MakeSensorInfo as 10 with G flag 0, and is shown
    // here as 10 mV/(m/s2).
    SensorDialogValues v;
    v.nTypeIndex = SensorTypeIndexOf(info);
    v.strID = info.strID;
    v.strManufacturer = info.strManufacturer;
    v.strModel = info.strModel;
    v.strSerialNumber = info.strSerialNumber;
    v.fSensitivity = info.channel.fSensitivity;
    v.fLimit = info.channel.fLimit;
    return v;
}

CoreStatus ToggleSensorG(SensorDialogValues& values, bool checked)
{
    // The work is done on a copy, which lets both refusals below return with the caller's values
    // untouched.
    SensorDialogValues v = values;
    const bool perG = checked && values.nTypeIndex == 1;
    if (perG) {
        // Sensitivity and limit move in opposite directions: 10 mV/(m/s2) with a limit of 98.0665
        // m/s2 becomes 98.0665 mV/G with a limit of 10 G. The constant is a double, so rounding to
        // float happens once, in the cast.
        v.fSensitivity = static_cast<float>(values.fSensitivity * kStandardGravity);
        v.fLimit = static_cast<float>(values.fLimit / kStandardGravity);
        v.nTypeIndex = 0;
    } else {
        v.fSensitivity = static_cast<float>(values.fSensitivity / kStandardGravity);
        v.fLimit = static_cast<float>(values.fLimit * kStandardGravity);
        v.nTypeIndex = 1;
    }
    // A value the fields would refuse after the conversion (beyond the
    // float range) or that would be lost (a sensitivity that becomes 0)
    // is refused, and the values stay as they were.
    const auto lost = [](float before, float after) { return !std::isfinite(after) || (before != 0.0f && after == 0.0f); };
    // A value that was 0 before and stays 0 is not lost, so a limit of 0 passes the toggle. When
    // both values would be lost, only the sensitivity is reported.
    if (lost(values.fSensitivity, v.fSensitivity))
        return CoreStatus::Failed(SensorPropertyIds::SensitivityNotConverted,
                                  {number_text::FloatText(values.fSensitivity), number_text::FloatText(v.fSensitivity),
                                   number_text::FloatText(kLowestSensitivity), number_text::FloatText(kHighestSensitivity)});
    if (lost(values.fLimit, v.fLimit))
        return CoreStatus::Failed(SensorPropertyIds::LimitNotConverted,
                                  {number_text::FloatText(values.fLimit), number_text::FloatText(v.fLimit),
                                   number_text::FloatText(kLowestEnteredSensorLimit),
                                   number_text::FloatText(kHighestSensorLimit)});
    values = v;
    return CoreStatus();
}

namespace {

bool IsRefusedInSensorID(QChar c)
{
    // Other_Control covers tab, line breaks, null, delete and the range U+0080 to U+009F. An
    // ordinary space belongs to another category and is accepted.
    const QChar::Category category = c.category();
    return category == QChar::Other_Control || category == QChar::Separator_Line ||
           category == QChar::Separator_Paragraph;
}

} // namespace

QString VisibleControlCharacters(const QString& text)
{
    // The hexadecimal form is padded to two digits but not cut: a null becomes "\x00", U+2028
    // becomes "\x2028". A backslash already in the text is left as it is, so the result is for
    // display and cannot be turned back reliably.
    QString shown;
    for (const QChar c : text) {
        if (!IsRefusedInSensorID(c))
            shown += c;
        else if (c == QLatin1Char('\t'))
            shown += QStringLiteral("\\t");
        else if (c == QLatin1Char('\n'))
            shown += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            shown += QStringLiteral("\\r");
        else
            shown += QStringLiteral("\\x") + QString::number(c.unicode(), 16).toUpper().rightJustified(2, QLatin1Char('0'));
    }
    return shown;
}

CoreStatus CheckSensorID(const QString& id)
{
    // An empty ID passes, since it holds no refused character; CheckSensorDialogValues is the
    // check that refuses it.
    if (std::none_of(id.begin(), id.end(), IsRefusedInSensorID))
        return {};
    return CoreStatus::Failed(SensorPropertyIds::IdHoldsControlCharacter, {VisibleControlCharacters(id)});
}

QString QuotedStart(const QString& text)
{
    constexpr qsizetype kQuoted = 40;
    // The cut comes before the escaping, so 40 counts characters of the original text: 40 tabs
    // give 80 characters here, without "..." because nothing was left out.
    QString quoted = VisibleControlCharacters(text.left(kQuoted));
    if (text.size() > kQuoted)
        quoted += QStringLiteral("...");
    return quoted;
}

bool SensorFileKeeps(const QString& text)
{
    // A text of 255 characters is kept, one of 256 is not. This is narrower than CheckSensorID in
    // what it looks for: a null or U+2028 passes here.
    return text.size() <= kLongestSensorText && !text.contains(QLatin1Char('\t')) && !text.contains(QLatin1Char('\n')) &&
           !text.contains(QLatin1Char('\r'));
}

CoreStatus CheckSensorText(SensorText which, const QString& text)
{
    if (SensorFileKeeps(text))
        return {};
    UINT label = SensorPropertyIds::IdLabel;
    switch (which) {
    case SensorText::Id: label = SensorPropertyIds::IdLabel; break;
    case SensorText::Manufacturer: label = SensorPropertyIds::ManufacturerLabel; break;
    case SensorText::Model: label = SensorPropertyIds::ModelLabel; break;
    case SensorText::SerialNumber: label = SensorPropertyIds::SerialNumberLabel; break;
    }
    QString name = ResString(label);
    // A colon at the end of the label is dropped so that the bare field name stands in the
    // message.
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    const int longest = static_cast<int>(kLongestSensorText);
    return CoreStatus::Failed(SensorPropertyIds::TextNotKept, {name, QuotedStart(text), longest, longest});
}

UINT CheckSensorDialogValues(const SensorDialogValues& values)
{
    // The negated comparisons also refuse NaN, which a test for "<= 0" would let through. A stored
    // sensor with limit 0 is refused as well until a limit is entered.
    if (values.strID.isEmpty() || !(values.fSensitivity > 0.0f) || values.nTypeIndex < 0 || !(values.fLimit > 0.0f))
        return kSensorValuesInvalidMessage;
    return 0;
}

CoreStatus ConvertPerGToPerMs2(const QString& id, float& sensitivity, float& limit)
{
    // 98.0665 mV/G becomes 10 mV/(m/s2), and a limit of 10 G becomes 98.0665 m/s2.
    const float perMs2 = static_cast<float>(sensitivity / kStandardGravity);
    const float inMs2 = static_cast<float>(limit * kStandardGravity);
    // A sensitivity that becomes 0 is lost; a limit beyond the largest
    // float becomes infinite: neither is one its field takes. (A limit of
    // 0, no limit, stays 0; one above 0 never becomes 0.)
    if (!(perMs2 >= kLowestSensitivity && perMs2 <= kHighestSensitivity))
        return CoreStatus::Failed(SensorPropertyIds::PerGSensitivityNotStored,
                                  {id, number_text::FloatText(sensitivity), number_text::FloatText(perMs2),
                                   number_text::FloatText(kLowestSensitivity), number_text::FloatText(kHighestSensitivity)});
    // The test accepts 0, so a sensor without a limit can be converted, while the message names
    // the lowest value that may be entered.
    if (!(inMs2 >= kLowestSensorLimit && inMs2 <= kHighestSensorLimit))
        return CoreStatus::Failed(SensorPropertyIds::PerGLimitNotStored,
                                  {id, number_text::FloatText(limit), number_text::FloatText(inMs2),
                                   number_text::FloatText(kLowestEnteredSensorLimit),
                                   number_text::FloatText(kHighestSensorLimit)});
    // Both references are written only here, after both tests, so a refusal never leaves one value
    // converted and the other not.
    sensitivity = perMs2;
    limit = inMs2;
    return CoreStatus();
}

CoreStatus CheckSensorDialogConversion(const SensorDialogValues& values)
{
    if (values.nTypeIndex != 0)
        return CoreStatus();
    // The conversion writes into these copies, which are then dropped; only its status matters.
    float sensitivity = values.fSensitivity;
    float limit = values.fLimit;
    return ConvertPerGToPerMs2(values.strID, sensitivity, limit);
}

BOOL MakeSensorInfo(const SensorDialogValues& values, SENSORINFO& info)
{
    // This also guards the index into kUnitCodes below. An empty ID, or a sensitivity of 0 for
    // types 1 to 3, is not refused here.
    if (values.nTypeIndex < 0 || values.nTypeIndex > 3)
        return FALSE;
    float sensitivity = values.fSensitivity;
    float limit = values.fLimit;
    // The reason for the refusal is dropped; a caller that wants to tell it asks
    // CheckSensorDialogConversion first.
    if (values.nTypeIndex == 0 && !ConvertPerGToPerMs2(values.strID, sensitivity, limit).ok())
        return FALSE;
    SENSORINFO out = SENSORINFO::NewSensor();
    out.strID = values.strID;
    out.strManufacturer = values.strManufacturer;
    out.strModel = values.strModel;
    out.strSerialNumber = values.strSerialNumber;
    static constexpr int kUnitCodes[4] = {kUnitCodeAcceleration, kUnitCodeAcceleration, kUnitCodeMicrophone,
                                          kUnitCodeHammer};
    out.channel.nUnitCode = kUnitCodes[values.nTypeIndex];
    out.channel.fSensitivity = sensitivity;
    out.channel.fLimit = limit;
    // The flag has to agree with the numbers: they are per m/s2 by now for both acceleration
    // types, and a 1 would make SensorTypeIndexOf take them as per G.
    out.channel.nGFlag = 0;
    info = out;
    return TRUE;
}

QString NextSensorID()
{
    // The count lasts as long as the program runs and is not compared with the IDs in use, so a
    // proposal can be one that a project already holds.
    static CSensorIdProposer proposer;
    return proposer.Next();
}

SensorDialogValues NewSensorDialogValues(int kind, CSensorIdProposer& proposer)
{
    // The limit keeps its default of 0, and an unknown kind gives type -1, so
    // CheckSensorDialogValues refuses these values until they are completed. Each call uses up a
    // number, even if the sensor is never added.
    SensorDialogValues v;
    v.strID = proposer.Next();
    v.nTypeIndex = SensorTypeIndexOfKind(kind);
    v.fSensitivity = 1.0f;
    return v;
}
