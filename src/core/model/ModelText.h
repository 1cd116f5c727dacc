#pragma once
// Small readers of the model text files: tab-separated fields of bounded
// length and leading decimal numbers, read whatever the user's locale.
#include <QString>
#include <QStringList>

namespace ModelText {
// The longest field a reader takes; longer fields are cut.
constexpr int kMaxField = 255;
// The line split at tabs, each field cut to kMaxField characters.
QStringList SplitFields(const QString& line);
// The leading decimal number of a text ("1.5e-3 kg" gives 0.0015); 0 when
// the text does not start with a number (blanks before it are skipped).
double LeadingNumber(const QString& text);
// The number of field i (0-based), 0 when the line has no such field.
double FieldNumber(const QStringList& fields, int i);
} // namespace ModelText
