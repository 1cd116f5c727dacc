// Writes the files that the program itself makes into a seed corpus, one
// folder per fuzz target: an object of every registered class, a project
// file, an acquisition data file, a sensor database and model data files;
// the text readers also get the test data files. The corpus under
// tests/data/fuzz began so (fuzz_write_seeds tests/data/fuzz); regression
// inputs of faults found since were added to it by hand.
#include "FuzzSupport.h"

#include "core/channels/SensorProject.h"
#include "core/common/ObjectFiles.h"
#include "core/elements/StdioFile.h"
#include "core/measurement/DaqFile.h"
#include "core/measurement/SyntheticExperiment.h"
#include "core/model/ASEAModelData.h"
#include "core/model/ModelProject.h"
#include "platform/Archive.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <memory>

namespace {

QString g_out;

void Write(const char* target, const QString& name, const QByteArray& bytes)
{
    const QString folder = g_out + QLatin1Char('/') + QLatin1String(target);
    QDir().mkpath(folder);
    QFile file(folder + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void CopyTestData(const char* target, const QString& relative)
{
    Write(target, QFileInfo(relative).fileName(), ReadAll(QStringLiteral(VARNO_TEST_DATA_DIR "/") + relative));
}

QByteArray Stored(const CObject& object)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    ar.WriteObject(&object);
    ar.Close();
    return bytes;
}

void ArchiveObjects()
{
    for (const CRuntimeClass* cls : CRuntimeClass::RegisteredClasses()) {
        if (!cls->IsSerializable() || !cls->m_pfnCreateObject)
            continue;
        std::unique_ptr<CObject> ob(cls->CreateObject());
        try {
            Write("fuzz_archive", QString::fromLatin1(cls->m_lpszClassName), Stored(*ob));
        } catch (const CException&) {
            // a default object that cannot be written gives no seed
        }
    }
}

void ProjectAndMeasurement()
{
    const QString folder = fuzz::Folder() + QStringLiteral("/project");
    QDir().mkpath(folder);
    synthetic::Experiment x(folder, synthetic::MakeSpec(1, 1, 2, 2048.0f, 0.1));
    CDAQExperiment* e = x.experiments[0];
    CDAQIO writer(e);
    if (writer.SaveAll(x.project.get()))
        Write("fuzz_daq", QStringLiteral("experiment.daq"), ReadAll(CDAQIO::GetDAQFilePath(e)));

    CVARNOProject* root = x.m_doc.GetProject();
    auto* model = new CModelProject(QStringLiteral("Model"));
    root->AddProject(model);
    model->CreateASEAModelData(QStringLiteral(VARNO_TEST_DATA_DIR "/models/small_car.xml"));
    const QString vrn = folder + QStringLiteral("/seed.vrn");
    if (x.m_doc.DoSave(vrn, TRUE))
        Write("fuzz_vrn", QStringLiteral("project.vrn"), ReadAll(vrn));

    const QString sensors = folder + QStringLiteral("/sensors.txt");
    if (root->GetSensorProject()->WriteText(sensors, QStringLiteral("Sensors")))
        Write("fuzz_sensor_text", QStringLiteral("sensors.txt"), ReadAll(sensors));

    // The analytical model as a model data text (with the header of the
    // import) and as an object file.
    if (CASEAModelData* analytical = model->GetASEAModelData(FALSE)) {
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        CStdioFile out(&buffer);
        out.WriteString(QStringLiteral("#@VARNO 1.0\n# model data\n#\n#%1\n")
                            .arg(CModelProject::TypeNameOfKind(analytical->GetKind())));
        if (analytical->Export(out))
            Write("fuzz_model_import", QStringLiteral("analytical.txt"), buffer.data());
        const QString binary = folder + QStringLiteral("/analytical.dmd");
        if (WriteObjectToFile(analytical, binary))
            Write("fuzz_model_import", QStringLiteral("analytical.dmd"), ReadAll(binary));
    }
}

void TextFiles()
{
    for (const char* f : {"badheader.unv", "notuniversal.unv", "rpm.unv", "spectra.unv", "truncated.unv",
                          "unsupported.unv"})
        CopyTestData("fuzz_uf_scan", QStringLiteral("uff/") + QLatin1String(f));
    CopyTestData("fuzz_uf_nodes", QStringLiteral("uff/UFNodeTable.txt"));
    CopyTestData("fuzz_uf_nodes", QStringLiteral("uff/UFNodeTableNoHeader.txt"));
    CopyTestData("fuzz_model_xml", QStringLiteral("models/small_car.xml"));
    CopyTestData("fuzz_model_dat", QStringLiteral("models/small_car.dat"));
    Write("fuzz_hsea_text", QStringLiteral("target_ers.txt"),
          "#Hybrid SEA Model\n(model text)\n#Target ERs\n"
          "Floor-L-F\tDash Panel-F\t0.1\t0.2\t0.3\nFloor-R\tDash Panel\t1e-3\tx\n\n\n"
          "[Dash Panel-F]\nFloor-L-F\t0.5\t0.6\t0.7\n\n"
          "#Transmission CLFs\n[Floor-L-F]\nDash Panel-F\t7\t7\t7\n#Transmission\n");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_write_seeds <folder>\n");
        return 2;
    }
    fuzz::Init();
    g_out = QString::fromLocal8Bit(argv[1]);
    ArchiveObjects();
    ProjectAndMeasurement();
    TextFiles();
    return 0;
}
