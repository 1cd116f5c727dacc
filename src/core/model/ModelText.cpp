/*
 * Splits a tab-separated line into fields, keeping empty ones so positions hold, and reads a
 * field's number with its index range-checked.
 */
#include "core/model/ModelText.h"

#include "platform/NumberText.h"

namespace ModelText {

QStringList SplitFields(const QString& line)
{
    QStringList fields = line.split(QLatin1Char('\t'));
    for (QString& f : fields)
        f.truncate(kMaxField);
    return fields;
}

double FieldNumber(const QStringList& fields, int i)
{
    return i >= 0 && i < fields.size() ? number_text::LeadingDouble(fields[i]) : 0.0;
}

} // namespace ModelText
