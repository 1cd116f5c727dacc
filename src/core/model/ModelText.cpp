#include "core/model/ModelText.h"

#include <QRegularExpression>

namespace ModelText {

QStringList SplitFields(const QString& line)
{
    QStringList fields = line.split(QLatin1Char('\t'));
    for (QString& f : fields)
        f.truncate(kMaxField);
    return fields;
}

double LeadingNumber(const QString& text)
{
    static const QRegularExpression number(
        QStringLiteral("^\\s*([+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?)"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return 0.0;
    bool ok = false;
    const double v = m.captured(1).toDouble(&ok);
    return ok ? v : 0.0;
}

double FieldNumber(const QStringList& fields, int i)
{
    return i >= 0 && i < fields.size() ? LeadingNumber(fields[i]) : 0.0;
}

} // namespace ModelText
