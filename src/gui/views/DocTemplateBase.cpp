/*
 * Splits a document string into fields at its newlines and builds the file filter from two of
 * them.
 */
#include "gui/views/DocTemplateBase.h"

#include "platform/Resources.h"

void CDocTemplate::LoadTemplate()
{
    QString text;
    m_fields = LoadResString(m_resourceId, text) ? text.split(QLatin1Char('\n')) : QStringList();
}

bool CDocTemplate::GetDocString(QString& text, DocStringIndex index) const
{
    text = index < m_fields.size() ? m_fields[index] : QString();
    return !text.isEmpty();
}

QString CDocTemplate::GetFilter() const
{
    QString name, ext;
    if (!GetDocString(name, filterName) || !GetDocString(ext, filterExt))
        return QString();
    // The extension field brings its own dot: "Data" and ".abc" give "Data|*.abc|".
    return name + QLatin1Char('|') + QLatin1Char('*') + ext + QLatin1Char('|');
}
