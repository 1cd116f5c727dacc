#include "core/common/DataFormat.h"

#include "core/bands/GfxCalc.h"
#include "core/bands/GfxUtil.h"
#include "core/bands/AWeighting.h"
#include "core/common/CoreServices.h"
#include "core/elements/MElement.h"
#include "platform/Format.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kPressureRef = 0.00002;
const QString kNoValue = QStringLiteral("----");
const QString kPressureDb = QStringLiteral("dB (ref=2E-5Pa)");
const QString kVelocityDb = QStringLiteral("dB (ref=1m/s)");

int KindOf(const CMElement* element)
{
    return element ? element->GetKind() : -1;
}

bool IsResponseKind(int kind)
{
    return kind == 87 || kind == 93 || kind == 103 || kind == 106 || kind == 110;
}

bool IsVibrationLevelKind(int kind)
{
    return kind == 53 || kind == 91 || kind == 104;
}

bool IsSplKind(int kind)
{
    return kind == 54 || kind == 92 || kind == 96 || kind == 105;
}

bool IsInvalid(double v)
{
    return std::isnan(v) || v == std::numeric_limits<double>::infinity();
}

QString Gen(double v, int decimals)
{
    QString t;
    return CGfxUtil::GenFormat(t, v, decimals);
}

QString Sci(double v, int decimals)
{
    QString t;
    return CGfxUtil::SciFormat(t, v, decimals);
}

double PressureLevel(double value, double f)
{
    const double level = CGfxCalc::GetPressureDecibel(value, kPressureRef);
    return f > 0.0 ? ApplyAWeighting(f, level) : level;
}

QString Weighted(const QString& label, BOOL aWeighting)
{
    return aWeighting ? label + QStringLiteral(" (A-Weight)") : label;
}

} // namespace

QString GetUnitText(int unitCode, int subUnitFlag)
{
    switch (unitCode) {
    case 5:
    case 8:
        return QStringLiteral("N");
    case 7:
        return subUnitFlag == 1 ? QStringLiteral("G") : QStringLiteral("m/s2");
    case 9:
    case 15:
        return QStringLiteral("Pa");
    case 10:
        return QStringLiteral("Kg");
    case 11:
        return QStringLiteral("Sec");
    case 12:
        return QStringLiteral("Hz");
    default:
        return QStringLiteral("?");
    }
}

QString GetDataTypeName(const CMElement* element, BOOL velocity)
{
    const int kind = KindOf(element);
    if (IsResponseKind(kind))
        return velocity ? QStringLiteral("Velocity") : QStringLiteral("Pressure");
    switch (kind) {
    case 3:
        return QStringLiteral("Input Power");
    case 4:
        return QStringLiteral("Modal Density");
    case 5:
        return QStringLiteral("Energy");
    case 52:
        return QStringLiteral("Modal Energy");
    case 53:
        return QStringLiteral("Vibration Level");
    case 54:
        return QStringLiteral("SPL");
    case 64:
        return QStringLiteral("Pressure");
    case 65:
        return QStringLiteral("Force");
    case 66:
        return QStringLiteral("Velocity");
    case 94:
        return QStringLiteral("N");
    default:
        return QString();
    }
}

QString GetDataUnitLabel(const CMElement* element, BOOL dB, BOOL velocity, BOOL aWeighting)
{
    const int kind = KindOf(element);
    if (IsResponseKind(kind)) {
        if (velocity)
            return dB ? kVelocityDb : QStringLiteral("m/s");
        return dB ? Weighted(kPressureDb, aWeighting) : QStringLiteral("Pa");
    }
    switch (kind) {
    case 3:
        return dB ? QStringLiteral("dB (ref=1W)") : QStringLiteral("W");
    case 4:
        return QStringLiteral("Modes/(rad/s)");
    case 5:
        return dB ? QStringLiteral("dB (ref=1J)") : QStringLiteral("J");
    case 52:
        return QStringLiteral("Energy/(Modal Density)");
    case 53:
        return kVelocityDb;
    case 54:
        return Weighted(kPressureDb, aWeighting);
    case 64:
        return dB ? Weighted(kPressureDb, aWeighting) : QStringLiteral("Pa");
    case 65:
        return QStringLiteral("N");
    case 66:
        return dB ? kVelocityDb : QStringLiteral("m/s");
    case 94:
        return QStringLiteral("N * Delta RPM");
    default:
        return QString();
    }
}

QString FormatDataValue(const CMElement* element, double value, int decimals, BOOL dB, BOOL velocity, double f)
{
    int kind = KindOf(element);
    if (IsVibrationLevelKind(kind) || IsSplKind(kind)) {
        if (value == 0.0 || std::isnan(value))
            return QStringLiteral("0");
        if (value == std::numeric_limits<double>::infinity())
            return kNoValue;
        if (IsSplKind(kind) && f > 0.0)
            return Gen(ApplyAWeighting(f, value), decimals);
        return Gen(value, decimals);
    }
    if (IsResponseKind(kind))
        kind = velocity ? 66 : 64;
    switch (kind) {
    case 3:
    case 5:
        if (IsInvalid(value) || value <= 0.0)
            return kNoValue;
        return dB ? Gen(CGfxCalc::GetEnergyDecibel(value), decimals) : Sci(value, decimals);
    case 64:
        if (IsInvalid(value) || value <= 0.0)
            return kNoValue;
        return dB ? Gen(PressureLevel(value, f), decimals) : Sci(value, decimals);
    case 66:
        if (IsInvalid(value) || value <= 0.0)
            return kNoValue;
        return dB ? Gen(CGfxCalc::GetPressureDecibel(value, 1.0), decimals) : Sci(value, decimals);
    default:
        return IsInvalid(value) ? kNoValue : Sci(value, decimals);
    }
}

double DecibelToLinear(const CMElement* element, double x, BOOL dB, BOOL velocity)
{
    const int kind = KindOf(element);
    if ((kind == 3 || kind == 5) && dB == 1)
        return std::pow(10.0, x / 10.0);
    if (kind == 64 && dB == 1)
        return std::pow(10.0, x / 20.0) * kPressureRef;
    if (kind == 66 && dB == 1)
        return std::pow(10.0, x / 20.0);
    // All response kinds are shown in dB like 64 / 66 (LinearToDecibel), so
    // all of them convert back.
    if (IsResponseKind(kind) && dB != 0)
        return velocity ? std::pow(10.0, x / 20.0) : std::pow(10.0, x / 20.0) * kPressureRef;
    return x;
}

BOOL LinearToDecibel(double& out, const CMElement* element, double value, BOOL velocity, double f)
{
    out = value;
    if (value == 0.0 || IsInvalid(value))
        return FALSE;
    int kind = KindOf(element);
    if (IsResponseKind(kind))
        kind = velocity ? 66 : 64;
    if (kind == 3 || kind == 5) {
        out = CGfxCalc::GetEnergyDecibel(value);
    } else if (IsSplKind(kind)) {
        out = f > 0.0 ? ApplyAWeighting(f, value) : value;
    } else if (IsVibrationLevelKind(kind)) {
        out = value;
    } else if (kind == 66) {
        out = CGfxCalc::GetPressureDecibel(value, 1.0);
    } else if (kind == 64) {
        out = PressureLevel(value, f);
    } else {
        return FALSE;
    }
    return TRUE;
}

QString FormatLocalPointName(const QString& subsystemName, int localPoint)
{
    const IProjectProvider* project = GetProjectProvider();
    const QString shown = project ? project->GetSubsystemAlias(subsystemName) : subsystemName;
    return Sprintf(QStringLiteral("%s:%02d"), {shown, localPoint + 1});
}
