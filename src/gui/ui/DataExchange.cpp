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
        edit->setFocus();
        edit->selectAll();
    }
    return false;
}

QString Typed(const QLineEdit* edit)
{
    return edit ? edit->text().trimmed() : QString();
}

// An integer within [min, max]. A whole number outside the range (also
// one the field's type cannot hold, as -5 in a field of unsigned values)
// is told with the range; a text that is no whole number as such.
bool ReadRangedInteger(QLineEdit* edit, long long& value, long long min, long long max)
{
    bool ok = false;
    const long long v = Typed(edit).toLongLong(&ok);
    if (!ok)
        return Refuse(edit, ResString(DataExchangeIds::NotAnInteger));
    if (v < min || v > max)
        return Refuse(edit, FormatResString(DataExchangeIds::IntegerOutOfRange, {QString::number(min), QString::number(max)}));
    value = v;
    return true;
}

} // namespace

namespace ddx {

QString FloatText(float value)
{
    return QString::number(static_cast<double>(value), 'g', 6);
}

QString DoubleText(double value)
{
    return QString::number(value, 'g', 15);
}

bool ReadDouble(QLineEdit* edit, double& value)
{
    const std::optional<double> v = number_text::ReadDouble(Typed(edit), number_text::kWholeField);
    if (!v || !std::isfinite(*v))
        return Refuse(edit, ResString(DataExchangeIds::NotANumber));
    value = *v;
    return true;
}

bool ReadFloat(QLineEdit* edit, float& value)
{
    double v = 0.0;
    if (!ReadDouble(edit, v))
        return false;
    value = static_cast<float>(v);
    return true;
}

bool ReadInt(QLineEdit* edit, int& value)
{
    // An integer beyond the int range is refused, not clamped.
    const QString typed = Typed(edit);
    const std::optional<int> v = number_text::ReadInt(typed, number_text::kWholeField);
    const std::optional<double> size = number_text::ReadDouble(typed, number_text::kWholeField);
    if (!v || !size || *size > std::numeric_limits<int>::max() || *size < std::numeric_limits<int>::min())
        return Refuse(edit, ResString(DataExchangeIds::NotAnInteger));
    value = *v;
    return true;
}

bool ReadUInt(QLineEdit* edit, unsigned& value)
{
    bool ok = false;
    const unsigned v = Typed(edit).toUInt(&ok);
    if (!ok)
        return Refuse(edit, ResString(DataExchangeIds::NotAnInteger));
    value = v;
    return true;
}

bool ReadFloat(QLineEdit* edit, float& value, float min, float max)
{
    float v = 0.0f;
    if (!ReadFloat(edit, v))
        return false;
    if (v < min || v > max)
        return Refuse(edit, FormatResString(DataExchangeIds::NumberOutOfRange, {FloatText(min), FloatText(max)}));
    value = v;
    return true;
}

bool ReadInt(QLineEdit* edit, int& value, int min, int max)
{
    long long v = 0;
    if (!ReadRangedInteger(edit, v, min, max))
        return false;
    value = static_cast<int>(v);
    return true;
}

bool ReadUInt(QLineEdit* edit, unsigned& value, unsigned min, unsigned max)
{
    long long v = 0;
    if (!ReadRangedInteger(edit, v, min, max))
        return false;
    value = static_cast<unsigned>(v);
    return true;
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
