/*
 * Turns the values of result elements into labels, shown numbers and text, chosen by the element's
 * kind. The element functions first reduce the kind: a null element becomes -1, and a response
 * becomes velocity or pressure by the caller's flag. ShowDataValue decides the form and the
 * number, FormatShownValue writes them, and FormatDataValue chains the two. StoredOfShown runs the
 * same decisions backwards, so a change to one needs the matching change in the other. No state is
 * kept between calls.
 */
#include "core/common/DataFormat.h"

#include "core/bands/GfxCalc.h"
#include "core/bands/GfxUtil.h"
#include "core/bands/AWeighting.h"
#include "core/common/OpenProjectProviders.h"
#include "core/elements/MElement.h"
#include "platform/Format.h"

#include <cmath>
#include <limits>

namespace {

// The reference for pressure levels in both directions, also spelled out in kPressureDb, so the
// two must change together. For example, 0.02 Pa is 1000 times the reference, which is 60 dB.
constexpr double kPressureRef = 0.00002;
const QString kNoValue = QStringLiteral("----");
const QString kPressureDb = QStringLiteral("dB (ref=2E-5Pa)");
const QString kVelocityDb = QStringLiteral("dB (ref=1m/s)");

// The -1 matches none of the kinds handled here, so a null element takes the default branches:
// empty labels, and a plain scientific number as its value.
int KindOf(const CMElement* element)
{
    return element ? element->GetKind() : -1;
}

bool IsResponseKind(int kind)
{
    return kind == ElementKind::BandResponse || kind == ElementKind::OrderResponse ||
           kind == ElementKind::LocalPointBandResponse || kind == ElementKind::LocalPointOrderResponse ||
           kind == ElementKind::FrequencyResponse;
}

bool IsVibrationLevelKind(int kind)
{
    return kind == ElementKind::VibrationLevel || kind == ElementKind::VibrationLevelComparison ||
           kind == ElementKind::ResultVibrationLevelComparison;
}

bool IsSplKind(int kind)
{
    return kind == ElementKind::Spl || kind == ElementKind::SplComparison || kind == ElementKind::SplBySingleInput ||
           kind == ElementKind::ResultSplComparison;
}

// The quantity a comparison compares: its levels are those of that kind.
int QuantityKind(int kind)
{
    // Only the label functions map comparisons this way. The value functions test IsSplKind and
    // IsVibrationLevelKind instead, so a new comparison kind has to be added in both places.
    switch (kind) {
    case ElementKind::SplComparison:
    case ElementKind::ResultSplComparison:
        return ElementKind::Spl;
    case ElementKind::VibrationLevelComparison:
    case ElementKind::ResultVibrationLevelComparison:
        return ElementKind::VibrationLevel;
    default:
        return kind;
    }
}

// Negative infinity is not caught here; in ShowDataValue the kinds with a logarithm reject it
// through their own test for values of 0 or less.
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

// The weighting is applied to the finished dB level, not to the linear pressure. A frequency of 0
// or less means there is none to weight at, and the plain level is returned.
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
    const int kind = QuantityKind(KindOf(element));
    if (IsResponseKind(kind))
        return velocity ? QStringLiteral("Velocity") : QStringLiteral("Pressure");
    switch (kind) {
    case ElementKind::InputPower:
        return QStringLiteral("Input Power");
    case ElementKind::ModalDensity:
        return QStringLiteral("Modal Density");
    case ElementKind::Energy:
        return QStringLiteral("Energy");
    case ElementKind::ModalEnergy:
        return QStringLiteral("Modal Energy");
    case ElementKind::VibrationLevel:
        return QStringLiteral("Vibration Level");
    case ElementKind::Spl:
        return QStringLiteral("SPL");
    case ElementKind::Pressure:
        return QStringLiteral("Pressure");
    case ElementKind::Force:
        return QStringLiteral("Force");
    case ElementKind::Velocity:
        return QStringLiteral("Velocity");
    case ElementKind::CountPerRpmStep:
        return QStringLiteral("N");
    default:
        return QString();
    }
}

QString GetDataUnitLabel(const CMElement* element, BOOL dB, BOOL velocity, BOOL aWeighting)
{
    const int kind = QuantityKind(KindOf(element));
    if (IsResponseKind(kind)) {
        if (velocity)
            return dB ? kVelocityDb : QStringLiteral("m/s");
        // Weighting is named only on the dB label, because linear pressures are shown unweighted
        // whatever the frequency.
        return dB ? Weighted(kPressureDb, aWeighting) : QStringLiteral("Pa");
    }
    switch (kind) {
    case ElementKind::InputPower:
        return dB ? QStringLiteral("dB (ref=1W)") : QStringLiteral("W");
    case ElementKind::ModalDensity:
        return QStringLiteral("Modes/(rad/s)");
    case ElementKind::Energy:
        return dB ? QStringLiteral("dB (ref=1J)") : QStringLiteral("J");
    case ElementKind::ModalEnergy:
        return QStringLiteral("Energy/(Modal Density)");
    // Level kinds already hold dB values, so their unit ignores the dB flag, just as ShowDataValue
    // does.
    case ElementKind::VibrationLevel:
        return kVelocityDb;
    case ElementKind::Spl:
        return Weighted(kPressureDb, aWeighting);
    case ElementKind::Pressure:
        return dB ? Weighted(kPressureDb, aWeighting) : QStringLiteral("Pa");
    case ElementKind::Force:
        return QStringLiteral("N");
    case ElementKind::Velocity:
        return dB ? kVelocityDb : QStringLiteral("m/s");
    case ElementKind::CountPerRpmStep:
        return QStringLiteral("N * Delta RPM");
    default:
        return QString();
    }
}

ShownValue ShowDataValue(const CMElement* element, double value, BOOL dB, BOOL velocity, double f)
{
    using F = ShownValue::Form;
    int kind = KindOf(element);
    // These values are stored as dB levels, so no logarithm is taken and the dB flag plays no
    // part. This must come before the linear kinds below.
    if (IsVibrationLevelKind(kind) || IsSplKind(kind)) {
        // A stored 0 stands for a cell without a level. It is shown as a bare "0" and, unlike the
        // None form, still counts as having a number.
        if (value == 0.0 || std::isnan(value))
            return {F::Zero, 0.0};
        if (value == std::numeric_limits<double>::infinity())
            return {F::None, 0.0};
        // The stored level is unweighted; weighting is added only for display, and StoredOfShown
        // takes it off again.
        if (IsSplKind(kind) && f > 0.0)
            return {F::Fixed, ApplyAWeighting(f, value)};
        return {F::Fixed, value};
    }
    if (IsResponseKind(kind))
        kind = velocity ? ElementKind::Velocity : ElementKind::Pressure;
    switch (kind) {
    case ElementKind::InputPower:
    case ElementKind::Energy:
        // The logarithm needs a value above 0, and the same limit holds in linear form, so an
        // energy of 0 shows "----" with either setting of the flag.
        if (IsInvalid(value) || value <= 0.0)
            return {F::None, 0.0};
        return dB ? ShownValue{F::Fixed, CGfxCalc::GetEnergyDecibel(value)} : ShownValue{F::Scientific, value};
    case ElementKind::Pressure:
        if (IsInvalid(value) || value <= 0.0)
            return {F::None, 0.0};
        return dB ? ShownValue{F::Fixed, PressureLevel(value, f)} : ShownValue{F::Scientific, value};
    case ElementKind::Velocity:
        if (IsInvalid(value) || value <= 0.0)
            return {F::None, 0.0};
        // The reference is 1 m/s, so 0.1 m/s shows as -20 dB. Velocity is never A-weighted, even
        // when f is given.
        return dB ? ShownValue{F::Fixed, CGfxCalc::GetPressureDecibel(value, 1.0)} : ShownValue{F::Scientific, value};
    default:
        // Kinds without a dB form ignore the flag, and zero and negative numbers stay visible
        // here.
        return IsInvalid(value) ? ShownValue{F::None, 0.0} : ShownValue{F::Scientific, value};
    }
}

QString FormatShownValue(const ShownValue& shown, int decimals)
{
    switch (shown.form) {
    case ShownValue::Form::None:
        return kNoValue;
    case ShownValue::Form::Zero:
        return QStringLiteral("0");
    case ShownValue::Form::Fixed:
        return Gen(shown.number, decimals);
    case ShownValue::Form::Scientific:
        return Sci(shown.number, decimals);
    }
    // Reached only if the form holds a value outside the enum.
    return kNoValue;
}

QString FormatDataValue(const CMElement* element, double value, int decimals, BOOL dB, BOOL velocity, double f)
{
    return FormatShownValue(ShowDataValue(element, value, dB, velocity, f), decimals);
}

// Works because A-weighting adds an amount that depends on the frequency and not on the level, so
// weighting a level of 0 dB gives exactly the amount to subtract. Example: a pressure shown as 60
// dB with f = 0 gives 10^(60/20) * 0.00002 = 0.02 Pa.
std::optional<double> StoredOfShown(const CMElement* element, double shown, BOOL dB, BOOL velocity, double f)
{
    // What the display adds to a level at f: the A-weighting, or nothing.
    const double weighting = f > 0.0 ? ApplyAWeighting(f, 0.0) : 0.0;
    // A level back to its linear value: finite, and above 0 (a 0 would show
    // no value).
    const auto linear = [](double value) -> std::optional<double> {
        // Catches both ends of the range: an energy level of 4000 dB overflows to infinity, and
        // one of -4000 dB underflows to 0.
        if (!std::isfinite(value) || value <= 0.0)
            return std::nullopt;
        return value;
    };
    int kind = KindOf(element);
    if (IsVibrationLevelKind(kind) || IsSplKind(kind)) {
        // Tested before the weighting is removed. Otherwise, with a weighting of -10 dB, the empty
        // cell's 0 would be stored as a level of 10.
        if (shown == 0.0)
            return 0.0;
        const double stored = IsSplKind(kind) ? shown - weighting : shown;
        return std::isfinite(stored) ? std::optional<double>(stored) : std::nullopt;
    }
    if (IsResponseKind(kind))
        kind = velocity ? ElementKind::Velocity : ElementKind::Pressure;
    // Linear numbers are shown unchanged, so they go back unchanged, without a range check. Level
    // kinds had to be handled above, since they are in dB whatever the flag says.
    if (!dB)
        return shown;
    switch (kind) {
    case ElementKind::InputPower:
    case ElementKind::Energy:
        // Power and energy use 10 per decade with a reference of 1, so 20 dB gives 100; the field
        // quantities below use 20 per decade.
        return linear(std::pow(10.0, shown / 10.0));
    case ElementKind::Pressure:
        return linear(std::pow(10.0, (shown - weighting) / 20.0) * kPressureRef);
    case ElementKind::Velocity:
        return linear(std::pow(10.0, shown / 20.0));
    default:
        return shown;
    }
}

BOOL LinearToDecibel(double& out, const CMElement* element, double value, BOOL velocity, double f)
{
    // Set before the first return, so the caller has the unconverted value whenever the answer is
    // FALSE.
    out = value;
    if (value == 0.0 || IsInvalid(value))
        return FALSE;
    int kind = KindOf(element);
    if (IsResponseKind(kind))
        kind = velocity ? ElementKind::Velocity : ElementKind::Pressure;
    if (kind == ElementKind::InputPower || kind == ElementKind::Energy) {
        out = CGfxCalc::GetEnergyDecibel(value);
    } else if (IsSplKind(kind)) {
        // The value is a level already; only the weighting is added, yet the answer is still TRUE
        // because the result is in dB.
        out = f > 0.0 ? ApplyAWeighting(f, value) : value;
    } else if (IsVibrationLevelKind(kind)) {
        out = value;
    } else if (kind == ElementKind::Velocity) {
        out = CGfxCalc::GetPressureDecibel(value, 1.0);
    } else if (kind == ElementKind::Pressure) {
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
    // Local points count from 0 inside and from 1 on display: point 0 ends in ":01", point 99 in
    // ":100".
    return Sprintf(QStringLiteral("%s:%02d"), {shown, localPoint + 1});
}
