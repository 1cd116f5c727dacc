#include "AppTestSupport.h"

#include "core/project/VARNODoc.h"

#include <QDir>
#include <utility>

namespace app_testing {

CScopedHook NoStartupServices()
{
    // The services are a record the program fills in place; this setter
    // gives the record before, as the hooks' setters do.
    const auto set = [](StartupServices services) { return std::exchange(GetStartupServices(), std::move(services)); };
    return InstallHook(set, StartupServices());
}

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
