#include "AppTestSupport.h"

#include "core/project/VARNODoc.h"

#include <QDir>

namespace app_testing {

QString WriteProjectFile(const QString& folder, const QString& name)
{
    QDir(folder).mkpath(name);
    const QString path = QStringLiteral("%1/%2/%2.vrn").arg(folder, name);
    CVARNODoc doc;
    doc.GetProject()->AddDaqProject();
    if (!doc.OnSaveDocument(path))
        return QString();
    return path;
}

} // namespace app_testing
