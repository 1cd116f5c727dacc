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
    const QString besideProgram = QDir::cleanPath(programFolder.filePath(QStringLiteral("models/small_car.xml")));
    for (const QString& candidate : {besideProgram, QDir::cleanPath(programFolder.filePath(
                                                        QStringLiteral("../share/varno/models/small_car.xml")))}) {
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return besideProgram;
}

QString MakeDemoProject(const QString& folder, const QString& modelFile, CoreStatus& status)
{
    return demo::MakeDemoProjectFile(folder, modelFile, status);
}

QString MakeDemoProject(const QString& folder, const QString& modelFile)
{
    return demo::MakeDemoProjectFile(folder, modelFile);
}
