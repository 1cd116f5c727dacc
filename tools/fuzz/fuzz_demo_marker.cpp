// The marker of a demo's folder, read when the demo is looked for: the
// version, then the files the maker wrote with their digests, beside a
// project file and a file of the maker's. Without an example model the
// making that follows ends at once, with its status.
#include "FuzzSupport.h"

#include "core/project/DemoProjectMaker.h"
#include "platform/CoreStatus.h"

#include <QDir>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Init();
    const QString folder = QDir(fuzz::Folder()).filePath(QStringLiteral("demo"));
    const QDir demoFolder(QDir(folder).filePath(QStringLiteral("Demo")));
    QDir().mkpath(demoFolder.filePath(QStringLiteral("Data")));
    fuzz::WritePath(demoFolder.filePath(QString::fromLatin1(demo::kMarkerFile)), data, size);
    fuzz::WritePath(demoFolder.filePath(QStringLiteral("Demo.vrn")), reinterpret_cast<const std::uint8_t*>("vrn"), 3);
    fuzz::WritePath(demoFolder.filePath(QStringLiteral("Data/Demo_1.unv")), reinterpret_cast<const std::uint8_t*>("unv"), 3);
    CoreStatus status;
    (void)demo::MakeDemoProjectFile(folder, QString(), status); // the path is the status's to tell
    fuzz::Tell(status);
    return 0;
}
