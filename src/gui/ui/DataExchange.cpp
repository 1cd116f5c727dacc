#include "gui/ui/DataExchange.h"

#include "platform/NumberText.h"
#include "platform/TypedNumber.h"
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

using typed_number::Field;
using typed_number::Reading;

// Reads the edit; a refusal is said, and the edit keeps the focus with its
// text selected.
std::optional<double> ReadField(QLineEdit* edit, const Field& field)
{
    const Reading reading = typed_number::Read(edit ? edit->text() : QString(), field);
    if (!reading.value)
        Refuse(edit, reading.refusal.Text());
    return reading.value;
}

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
    const Reading reading = typed_number::Read(typed, field);
    if (!reading.value) {
        const bool aNumber = typed_number::Read(typed, typed_number::AnyDouble()).value.has_value();
        Refuse(edit, aNumber ? outOfRange : ResString(TypedNumberIds::NotANumber));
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
    for (int digits = 6; digits <= 17; ++digits) {
        const QString text = QString::number(shown, 'g', digits);
        const std::optional<double> back = typed_number::Read(text, typed_number::AnyDouble()).value;
        if (back && static_cast<float>(*back / scale) == value)
            return text;
    }
    return number_text::DoubleText(shown);
}

bool ReadDouble(QLineEdit* edit, double& value)
{
    return Take(edit, value, typed_number::AnyDouble());
}

bool ReadFloat(QLineEdit* edit, float& value)
{
    return Take(edit, value, typed_number::AnyFloat());
}

bool ReadInt(QLineEdit* edit, int& value)
{
    return Take(edit, value, typed_number::IntegerField(std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool ReadUInt(QLineEdit* edit, unsigned& value)
{
    return Take(edit, value, typed_number::IntegerField(0, std::numeric_limits<unsigned>::max()));
}

bool ReadDouble(QLineEdit* edit, double& value, double min, double max)
{
    return Take(edit, value, typed_number::DoubleField(min, max));
}

bool ReadFloat(QLineEdit* edit, float& value, float min, float max)
{
    return Take(edit, value, typed_number::FloatField(min, max));
}

bool ReadFloat(QLineEdit* edit, float& value, float min, float max, const QString& outOfRange)
{
    return TakeWithin(edit, value, typed_number::FloatField(min, max), outOfRange);
}

bool ReadDouble(QLineEdit* edit, double& value, double min, double max, const QString& outOfRange)
{
    return TakeWithin(edit, value, typed_number::DoubleField(min, max), outOfRange);
}

bool ReadInt(QLineEdit* edit, int& value, int min, int max)
{
    return Take(edit, value, typed_number::IntegerField(min, max));
}

bool ReadUInt(QLineEdit* edit, unsigned& value, unsigned min, unsigned max)
{
    return Take(edit, value, typed_number::IntegerField(min, max));
}

std::optional<float> TypedFloat(const QLineEdit* edit)
{
    const Reading reading = typed_number::Read(edit ? edit->text() : QString(), typed_number::AnyFloat());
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
