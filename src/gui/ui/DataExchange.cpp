#include "gui/ui/DataExchange.h"

#include "core/common/NumberText.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

#include <QButtonGroup>
#include <QLineEdit>
#include <QRadioButton>
#include <cmath>
#include <limits>
#include <optional>

namespace {

bool Refuse(QLineEdit* edit, const QString& text)
{
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    if (edit) {
        // The field's window takes the keyboard back from the closed box
        // (a window manager may leave it elsewhere), then the field.
        edit->activateWindow();
        edit->setFocus();
        edit->selectAll();
    }
    return false;
}

// What an edit field holds: its kind of number and its range. An integer
// field takes at most its type's range; a real field without a range of
// its own takes every finite value of its type.
struct Field {
    enum Kind { Integer, Double, Float } kind = Integer;
    long long intMin = 0, intMax = 0;
    double realMin = 0.0, realMax = 0.0;
};

template <class T>
Field IntegerField(T min, T max)
{
    return {Field::Integer, static_cast<long long>(min), static_cast<long long>(max), 0.0, 0.0};
}

Field RealField(Field::Kind kind, double min, double max)
{
    return {kind, 0, 0, min, max};
}

// The one reading of an edit field. The whole text, blanks around it
// allowed, must be a plain decimal number of the field's kind ("1e3" and
// "5.0" are no integers; "inf", "nan", "0x10" and "12abc" are no numbers)
// and lie within the field's range. The number taken is the one the field
// shows, as its type holds it; otherwise the message that says what the
// field takes (with the range where the number is one of its kind but lies
// outside it).
struct Reading {
    std::optional<double> value;
    QString refusal;
};

Reading ReadText(const QString& typed, const Field& field)
{
    if (field.kind == Field::Integer) {
        const std::optional<long long> v = number_text::ReadLongLong(typed, number_text::kWholeField);
        if (!v)
            return {std::nullopt, ResString(DataExchangeIds::NotAnInteger)};
        if (*v < field.intMin || *v > field.intMax)
            return {std::nullopt, FormatResString(DataExchangeIds::IntegerOutOfRange,
                                                  {QString::number(field.intMin), QString::number(field.intMax)})};
        // Within an int's or an unsigned's range: exact in a double.
        return {static_cast<double>(*v), {}};
    }
    const std::optional<double> v = number_text::ReadDouble(typed, number_text::kWholeField);
    if (!v)
        return {std::nullopt, ResString(DataExchangeIds::NotANumber)};
    // A float field holds the float nearest to the text, and its range is
    // compared as floats: a typed 0.1 is the range's end 0.1f. A number
    // beyond the float range lies outside every range of floats.
    const bool single = field.kind == Field::Float;
    const double held = single ? static_cast<double>(static_cast<float>(*v)) : *v;
    if (!std::isfinite(held) || held < field.realMin || held > field.realMax) {
        const QString lo = single ? ddx::FloatText(static_cast<float>(field.realMin)) : ddx::DoubleText(field.realMin);
        const QString hi = single ? ddx::FloatText(static_cast<float>(field.realMax)) : ddx::DoubleText(field.realMax);
        return {std::nullopt, FormatResString(DataExchangeIds::NumberOutOfRange, {lo, hi})};
    }
    return {held, {}};
}

// Reads the edit; a refusal is said, and the edit keeps the focus with its
// text selected.
std::optional<double> ReadField(QLineEdit* edit, const Field& field)
{
    const Reading reading = ReadText(edit ? edit->text() : QString(), field);
    if (!reading.value)
        Refuse(edit, reading.refusal);
    return reading.value;
}

constexpr double kFloatMax = std::numeric_limits<float>::max();

template <class T>
bool Take(QLineEdit* edit, T& value, const Field& field)
{
    const std::optional<double> v = ReadField(edit, field);
    if (v)
        value = static_cast<T>(*v);
    return v.has_value();
}

// Take, with the field's own message for a number outside its range.
template <class T>
bool TakeWithin(QLineEdit* edit, T& value, const Field& field, const QString& outOfRange)
{
    const QString typed = edit ? edit->text() : QString();
    const Reading reading = ReadText(typed, field);
    if (!reading.value) {
        const bool aNumber = number_text::ReadDouble(typed, number_text::kWholeField).has_value();
        Refuse(edit, aNumber ? outOfRange : ResString(DataExchangeIds::NotANumber));
        return false;
    }
    value = static_cast<T>(*reading.value);
    return true;
}

} // namespace

namespace ddx {

QString FloatText(float value)
{
    return number_text::FloatText(value);
}

QString DoubleText(double value)
{
    return number_text::DoubleText(value);
}

QString ScaledFloatText(float value, double scale)
{
    const double shown = static_cast<double>(value) * scale;
    constexpr double kMax = std::numeric_limits<double>::max();
    for (int digits = 6; digits <= 17; ++digits) {
        const QString text = QString::number(shown, 'g', digits);
        const std::optional<double> back = ReadText(text, RealField(Field::Double, -kMax, kMax)).value;
        if (back && static_cast<float>(*back / scale) == value)
            return text;
    }
    return number_text::DoubleText(shown);
}

bool ReadDouble(QLineEdit* edit, double& value)
{
    constexpr double kMax = std::numeric_limits<double>::max();
    return Take(edit, value, RealField(Field::Double, -kMax, kMax));
}

bool ReadFloat(QLineEdit* edit, float& value)
{
    return Take(edit, value, RealField(Field::Float, -kFloatMax, kFloatMax));
}

bool ReadInt(QLineEdit* edit, int& value)
{
    return Take(edit, value, IntegerField(std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool ReadUInt(QLineEdit* edit, unsigned& value)
{
    return Take(edit, value, IntegerField(0u, std::numeric_limits<unsigned>::max()));
}

bool ReadDouble(QLineEdit* edit, double& value, double min, double max)
{
    return Take(edit, value, RealField(Field::Double, min, max));
}

bool ReadFloat(QLineEdit* edit, float& value, float min, float max)
{
    return Take(edit, value, RealField(Field::Float, min, max));
}

bool ReadFloat(QLineEdit* edit, float& value, float min, float max, const QString& outOfRange)
{
    return TakeWithin(edit, value, RealField(Field::Float, min, max), outOfRange);
}

bool ReadDouble(QLineEdit* edit, double& value, double min, double max, const QString& outOfRange)
{
    return TakeWithin(edit, value, RealField(Field::Double, min, max), outOfRange);
}

bool ReadInt(QLineEdit* edit, int& value, int min, int max)
{
    return Take(edit, value, IntegerField(min, max));
}

bool ReadUInt(QLineEdit* edit, unsigned& value, unsigned min, unsigned max)
{
    return Take(edit, value, IntegerField(min, max));
}

std::optional<float> TypedFloat(const QLineEdit* edit)
{
    const Reading reading = ReadText(edit ? edit->text() : QString(), RealField(Field::Float, -kFloatMax, kFloatMax));
    if (!reading.value)
        return std::nullopt;
    return static_cast<float>(*reading.value);
}

bool RefuseField(QLineEdit* edit, const QString& message)
{
    return Refuse(edit, message);
}

void Name(QWidget* w, const char* kind, int id)
{
    w->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(kind)).arg(id));
}

QRadioButton* Radio(UINT text, int id, QButtonGroup* group, int value, QWidget* parent)
{
    auto* r = new QRadioButton(ResString(text), parent);
    Name(r, "radio", id);
    group->addButton(r, value);
    return r;
}

} // namespace ddx
