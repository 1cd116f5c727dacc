#include "gui/app/DemoProject.h"

#include "core/project/DemoProjectMaker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString ExampleModelFile()
{
    const QByteArray chosen = qgetenv("VARNO_DEMO_MODEL");
    if (!chosen.isEmpty())
        return QString::fromLocal8Bit(chosen);
    // Beside the program (the build folder), else in the data folder of an
    // installed program.
    const QDir programFolder(QCoreApplication::applicationDirPath());
    for (const QString& candidate : {QStringLiteral("models/small_car.xml"),
                                     QStringLiteral("../share/varno/models/small_car.xml")}) {
        const QString path = QDir::cleanPath(programFolder.filePath(candidate));
        if (QFileInfo::exists(path))
            return path;
    }
    return QString();
}

QString MakeDemoProject(const QString& folder, const QString& modelFile)
{
    return demo::MakeDemoProjectFile(folder, modelFile);
}
