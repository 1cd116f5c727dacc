#pragma once
// Small readers of the model text files: tab-separated fields of bounded
// length and their numbers (platform/NumberText.h reads them).
#include <QString>
#include <QStringList>

namespace ModelText {
// The longest field a reader takes; longer fields are cut.
constexpr int kMaxField = 255;
// The line split at tabs, each field cut to kMaxField characters.
QStringList SplitFields(const QString& line);
// The leading number of field i (0-based; "1.5e-3 kg" gives 0.0015), 0
// when the line has no such field or the field no number.
double FieldNumber(const QStringList& fields, int i);
} // namespace ModelText
