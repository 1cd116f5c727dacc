#pragma once
// The numbers of the element texts (a data or function copied as text and
// read back): written with all the digits a double holds, read back as
// QString reads them (the text's own "inf" and "nan" included).
#include <QString>

namespace element_text {

inline QString Number(double v)
{
    return QString::number(v, 'g', 17);
}

// A field that is a number and nothing else, blanks around it allowed.
inline bool ParseNumber(const QString& text, double& v)
{
    bool ok = false;
    v = text.trimmed().toDouble(&ok);
    return ok;
}

} // namespace element_text
