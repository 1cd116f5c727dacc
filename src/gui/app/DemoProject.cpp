#include "gui/app/DemoProject.h"

#include "core/common/CoreStatus.h"
#include "core/elements/StdioFile.h"
#include "core/model/ASEAModelData.h"
#include "core/model/HSEAModelData.h"
#include "core/model/ModelProject.h"
#include "core/project/VARNODoc.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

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
    const QString projectFolder = QDir(folder).filePath(QStringLiteral("Demo"));
    const QString path = QDir(projectFolder).filePath(QStringLiteral("Demo.vrn"));
    if (QFileInfo::exists(path))
        return path;
    if (modelFile.isEmpty() || !QFileInfo::exists(modelFile) || !QDir().mkpath(projectFolder))
        return QString();

    // The hybrid model data: the analytical model's values as a model data text.
    const QString dataFile = QDir(projectFolder).filePath(QStringLiteral("Demo_model.txt"));
    {
        CModelProject scratch(QStringLiteral("Model"));
        CASEAModelData* analytical = scratch.CreateASEAModelData(modelFile);
        if (!analytical)
            return QString();
        CHSEAModelData hybrid(analytical, nullptr, 1, 1, FALSE, FALSE);
        // The file carries the plain kind name: the import adds the
        // model's own number to the name it reads.
        hybrid.SetName(QStringLiteral("Hybrid SEA Model"));
        QSaveFile out(dataFile);
        if (!out.open(QIODevice::WriteOnly))
            return QString();
        out.write("#Hybrid SEA Model\r\n");
        bool written = false;
        {
            CStdioFile text(&out);
            written = hybrid.Export(text) != 0;
        }
        if (!written || !out.commit())
            return QString();
    }

    CVARNODoc doc;
    CoreStatus status;
    if (!doc.GetProject()->CreateModelProjectFromFiles(modelFile, dataFile, &status)) {
        ShowStatus(status);
        return QString();
    }
    if (!doc.OnSaveDocument(path))
        return QString();
    doc.OnCloseDocument();
    return path;
}
