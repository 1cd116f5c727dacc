// Times the universal-file import of one run-up of four local points of
// one subsystem at two sizes (10,000 and 40,000 spectra unless given), on
// one thread, each in a process and into a project of its own (the best
// of two or more, the sizes taking turns, in processor time), and prints
// the time per spectrum at each size and their ratio (large / small): an
// import whose cost grows with its size only gives a ratio near 1.
//
// The run-up: the dash panel's local points 1 to 4, 401 lines (0 to 500 Hz)
// in single precision, one RPM a step from 1000 up; the cabin is the target
// without data of its own. The dialogs are answered by the bench.
#include "BenchBundles.h"
#include "BenchRatio.h"
#include "FreshProcess.h"
#include "core/planning/ExtUFDaqProject.h"
#include "core/planning/MkExtDaqProject.h"
#include "core/planning/SensorAssignment.h"
#include "core/planning/UFWorkers.h"
#include "core/planning/UfGen.h"
#include "core/project/DemoProjectMaker.h"
#include "core/project/ProjectProviders.h"
#include "core/project/VARNODoc.h"
#include "core/projectbase/ProjectFolders.h"
#include "platform/ScopedHook.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <ctime>
#include <cstdio>

namespace {

// The processor time of the process: a busy machine stretches it much
// less than the time on the clock (every step timed runs on one thread).
double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

constexpr int kPoints = 4;
const QString kSubsystem = QStringLiteral("Dash Panel");
const QString kTarget = QStringLiteral("Cabin");

// Writes the run-up of that many spectra (rounded down to whole RPMs) and
// its node table into the folder; the file's path, empty on failure.
QString WriteRun(const QString& folder, int spectra)
{
    ufgen::RunUp run;
    run.lineCount = 401;
    run.increment = 1.25;
    for (int lp = 0; lp < kPoints; ++lp) {
        ufgen::Point p;
        p.subsystem = kSubsystem;
        p.shortName = QStringLiteral("DP");
        p.localPoint = lp;
        p.node = lp + 1;
        p.lines = {{80, 1.0, 0.25}, {160, 0.5, 0.0}, {320, 0.1, 0.0}};
        run.points.push_back(p);
    }
    for (int k = 0; k < spectra / kPoints; ++k)
        run.rpms.push_back(1000.0 + k);
    const QString path = QDir(folder).filePath(QStringLiteral("run.unv"));
    CoreStatus written = ufgen::WriteRunUp(path, run);
    if (written.ok())
        written = ufgen::WriteNodeTable(QDir(folder).filePath(QStringLiteral("UFNodeTable.txt")), run);
    if (!written.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(written.Text()));
        return QString();
    }
    return path;
}

// The import of the file into an external DAQ project of the example
// model made in the folder; its seconds, or -1 when it failed.
double Import(const QString& folder, const QString& file)
{
    CVARNODoc doc;
    // Put back as the import ends, the last first.
    CHookInstallations settings;
    settings.Install(SetUFReadThreadCount, 1);
    doc.SetPathName(QDir(folder).filePath(QStringLiteral("project.vrn")));
    settings.Install(SetOpenProjectDocument, &doc);
    InstallOpenProjectProviders();
    MakeProjectDataFolder(doc.GetPathName());
    const QString model = QStringLiteral(VARNO_BENCH_MODEL);
    const QString dataFile = QDir(folder).filePath(QStringLiteral("model.txt"));
    CVARNOProject* root = doc.GetProject();
    if (const CoreStatus written = demo::WriteModelDataFile(model, dataFile, {kSubsystem});
        !written.ok() || !root->CreateModelProjectFromFiles(model, dataFile)) {
        if (!written.Text().isEmpty())
            std::fprintf(stderr, "%s %s\n", qPrintable(written.Text()), qPrintable(written.Detail()));
        return -1.0;
    }
    root->SetTargetSubsystem(kTarget);
    CZuSubsystemTable all;
    all.Add(kSubsystem);
    all.Add(kTarget);
    CSensorAssignment* assignment = root->GetSensorAssignment();
    assignment->AddSubsystems(&all);
    for (int i = 0; i < assignment->GetCount(); ++i) {
        const int n = assignment->GetSubsystemName(i) == kSubsystem ? kPoints : 1;
        assignment->SetLocalPointCount(i, n);
        for (int k = 0; k < n; ++k)
            assignment->SetLocalPoint(i, k, QStringLiteral("s%1-%2").arg(i).arg(k));
    }
    CoreStatus nodeTable;
    CExtUFDaqProject* ext = root->AddExtDaqProject(nodeTable);
    if (!nodeTable.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(nodeTable.Text()));
        return -1.0;
    }
    QString header;
    const QString table = QFileInfo(file).dir().filePath(QStringLiteral("UFNodeTable.txt"));
    if (!ext->GetNodeTable().ReadFile(table, header).ok()) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(table));
        return -1.0;
    }
    UFImportPrompts prompts;
    prompts.importSettings = [&](UFImportSettings& s) {
        s.files->Clear();
        s.files->Add(file);
        return true;
    };
    prompts.dataCheck = [](std::vector<CUFDaqData*>&, const CZuSubsystemTable&, int&) { return true; };
    settings.Install(SetUFImportPrompts, prompts);
    const double start = CpuSeconds();
    CMkExtDaqProject maker(ext);
    const CoreStatus imported = maker.Import();
    const double seconds = CpuSeconds() - start;
    if (imported.ok())
        return seconds;
    std::fprintf(stderr, "%s\n", qPrintable(imported.Text()));
    for (const CoreStatus& next : imported.FollowOn())
        std::fprintf(stderr, "%s\n", qPrintable(next.Text()));
    return -1.0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!UseBuildBundles())
        return 1;
    const QStringList args = app.arguments();
    // One import, in a process of its own: bench_ufscale --once <file> <folder>.
    if (args.size() == 4 && args[1] == QLatin1String("--once")) {
        testing_support::TestEnvironment env;
        const double seconds = Import(args[3], args[2]);
        if (seconds < 0.0)
            return 1;
        std::printf("%.6f\n", seconds);
        return 0;
    }
    const int sizes[2] = {args.size() > 1 ? args[1].toInt() : 10000, args.size() > 2 ? args[2].toInt() : 40000};
    QTemporaryDir temp(args.size() > 3 ? args[3] + QStringLiteral("/ufscale-XXXXXX") : QString());
    if (!temp.isValid() || sizes[0] < kPoints || sizes[1] < kPoints)
        return 1;
    testing_support::TestEnvironment env;

    int spectra[2] = {0, 0};
    QString files[2];
    for (int s = 0; s < 2; ++s) {
        spectra[s] = sizes[s] / kPoints * kPoints;
        const QString folder = QDir(temp.path()).filePath(QStringLiteral("n%1-%2").arg(s).arg(spectra[s]));
        QDir().mkpath(folder);
        files[s] = WriteRun(folder, spectra[s]);
        if (files[s].isEmpty()) {
            std::fprintf(stderr, "cannot write the run-up into %s\n", qPrintable(folder));
            return 1;
        }
    }
    // The sizes take turns, so that a change of the machine's load meets
    // both. Each size's best of two imports or more (a short one is
    // repeated for three seconds, at most six times), each in a process and
    // into a project of its own.
    double best[2] = {-1.0, -1.0};
    double total[2] = {0.0, 0.0};
    int project = 0;
    const auto importInto = [&](int s) {
        const QString folder = QDir(temp.path()).filePath(QStringLiteral("p%1").arg(project++));
        QDir().mkpath(folder);
        const double seconds = TimeInFreshProcess({QStringLiteral("--once"), files[s], folder});
        if (seconds < 0.0)
            std::fprintf(stderr, "the import of %d spectra failed\n", spectra[s]);
        return seconds;
    };
    for (int round = 0;; ++round) {
        bool more = false;
        for (int s = 0; s < 2; ++s) {
            if (round >= 2 && (total[s] >= 3.0 || round >= 6))
                continue;
            more = true;
            const double seconds = importInto(s);
            if (seconds < 0.0)
                return 1;
            best[s] = best[s] < 0.0 ? seconds : std::min(best[s], seconds);
            total[s] += seconds;
        }
        if (!more)
            break;
    }
    double perSpectrum[2] = {0.0, 0.0};
    for (int s = 0; s < 2; ++s) {
        perSpectrum[s] = best[s] / spectra[s];
        std::printf("%d spectra (%d RPMs x %d points): %.3f s, %.1f us per spectrum\n", spectra[s],
                    spectra[s] / kPoints, kPoints, best[s], perSpectrum[s] * 1e6);
    }
    std::printf("time per spectrum, %d / %d spectra: %.2f\n", sizes[1], sizes[0], perSpectrum[1] / perSpectrum[0]);
    PrintRatio("ufscale.per_spectrum_large/small", perSpectrum[1] / perSpectrum[0]);
    return 0;
}
