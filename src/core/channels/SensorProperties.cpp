#include "core/channels/SensorProperties.h"

#include "core/channels/Sensor.h"

const QStringList& SensorTypeNames()
{
    static const QStringList names = {QStringLiteral("mV/G      (Acc)"), QStringLiteral("mV/(m/s2) (Acc)"),
                                      QStringLiteral("mV/Pa     (Mic)"), QStringLiteral("mV/N   (Hammer)")};
    return names;
}

int SensorTypeIndexOfKind(int kind)
{
    switch (kind) {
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

void ToggleSensorG(SensorDialogValues& values, bool checked)
{
    if (checked && values.nTypeIndex == 1) {
        values.fSensitivity = static_cast<float>(values.fSensitivity * kStandardGravity);
        values.fLimit = static_cast<float>(values.fLimit / kStandardGravity);
        values.nTypeIndex = 0;
    } else {
        values.fSensitivity = static_cast<float>(values.fSensitivity / kStandardGravity);
        values.fLimit = static_cast<float>(values.fLimit * kStandardGravity);
        values.nTypeIndex = 1;
    }
}

UINT CheckSensorDialogValues(const SensorDialogValues& values)
{
    if (values.strID.isEmpty() || !(values.fSensitivity > 0.0f) || values.nTypeIndex < 0 || !(values.fLimit > 0.0f))
        return kSensorValuesInvalidMessage;
    return 0;
}

BOOL MakeSensorInfo(const SensorDialogValues& values, SENSORINFO& info)
{
    if (values.nTypeIndex < 0 || values.nTypeIndex > 3)
        return FALSE;
    SENSORINFO out = SENSORINFO::NewSensor();
    out.strID = values.strID;
    out.strManufacturer = values.strManufacturer;
    out.strModel = values.strModel;
    out.strSerialNumber = values.strSerialNumber;
    static constexpr int kUnitCodes[4] = {kUnitCodeAcceleration, kUnitCodeAcceleration, kUnitCodeMicrophone,
                                          kUnitCodeHammer};
    out.channel.nUnitCode = kUnitCodes[values.nTypeIndex];
    out.channel.fSensitivity = values.fSensitivity;
    out.channel.fLimit = values.fLimit;
    if (values.nTypeIndex == 0) {
        out.channel.fSensitivity = static_cast<float>(values.fSensitivity / kStandardGravity);
        out.channel.fLimit = static_cast<float>(values.fLimit * kStandardGravity);
    }
    out.channel.nGFlag = 0;
    info = out;
    return TRUE;
}

QString NextSensorID()
{
    static CSensorIdProposer proposer;
    return proposer.Next();
}

SensorDialogValues NewSensorDialogValues(int kind, CSensorIdProposer& proposer)
{
    SensorDialogValues v;
    v.strID = proposer.Next();
    v.nTypeIndex = SensorTypeIndexOfKind(kind);
    v.fSensitivity = 1.0f;
    return v;
}
