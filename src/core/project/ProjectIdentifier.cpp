/*
 * Stores a project identifier in an archive as the single string ToText gives, and on loading
 * parses the identifier from what follows the leading label characters.
 */
#include "core/project/ProjectIdentifier.h"

#include "platform/Archive.h"

void SerializePID(CArchive& ar, CPID& pid)
{
    if (ar.IsStoring()) {
        ar << pid.ToText();
        return;
    }
    const QString text = ar.ReadString();
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('P') && c != QLatin1Char('I') && c != QLatin1Char('D') && c != QLatin1Char(':'))
            break;
        ++i;
    }
    pid = CPID(CUUID::FromString(text.mid(i)));
}
