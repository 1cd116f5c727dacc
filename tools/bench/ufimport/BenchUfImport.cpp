// Generates about a gigabyte (or the megabytes given) of dataset 58 run-up
// files, one run-up per file an hour apart, and times in the same run:
//   floor:  the scanner indexing every file and reading every dataset's values;
//   import: the import of the same files into an external DAQ project of the
//           example model (scan, grouping, band, spectrum and order values,
//           experiments), the dialogs answered by the bench.
//   cores:  the same import on four threads (a project of its own).
// Prints the times and the ratios import / floor (one thread) and one
// thread / four threads.
#include "BenchBundles.h"
#include "BenchRatio.h"
#include "UfScanFloor.h"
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

#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

ufgen::Point Point(const char *name, const char *shortName, int lp, int node,
                   bool cavity) {
  ufgen::Point p;
  p.subsystem = QString::fromLatin1(name);
  p.shortName = QString::fromLatin1(shortName);
  p.localPoint = lp;
  p.node = node;
  p.cavity = cavity;
  p.lines = {{80, 1.0, 0.25}, {160, 0.5, 0.0}, {1200, 0.1, 0.0}};
  return p;
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  if (!UseBuildBundles())
    return 1;
  const QStringList args = app.arguments();
  const qint64 megabytes = args.size() > 1 ? args[1].toLongLong() : 1024;
  QTemporaryDir temp(args.size() > 2
                         ? args[2] + QStringLiteral("/ufimport-XXXXXX")
                         : QString());
  if (!temp.isValid())
    return 1;
  testing_support::TestEnvironment env;

  // The files: 3201 lines (0 to 4000 Hz), five points, RPM 1000 up by 10.
  ufgen::RunUp run;
  run.lineCount = 3201;
  run.increment = 1.25;
  run.points = {Point("Dash Panel", "DP", 0, 1, false),
                Point("Dash Panel", "DP", 1, 2, false),
                Point("Side Frame -L", "SFL", 0, 3, false),
                Point("Side Frame -L", "SFL", 1, 4, false),
                Point("Cabin", "C", 0, 5, true)};
  const std::size_t perDataset =
      ufgen::Dataset58(run, run.points[0], 1000.0, run.startTime).size();
  const int fileCount = static_cast<int>(std::max<qint64>(1, megabytes / 128));
  const qint64 perFile = (megabytes << 20) / fileCount;
  const int rpmCount = static_cast<int>(std::max<qint64>(
      2, perFile / static_cast<qint64>(perDataset * run.points.size())));
  for (int k = 0; k < rpmCount; ++k)
    run.rpms.push_back(1000.0 + 10.0 * k);
  QStringList files;
  qint64 bytes = 0;
  int datasets = 0;
  const auto writing = Clock::now();
  for (int f = 0; f < fileCount; ++f) {
    run.startTime = 1200000000 + 3600LL * f;
    const QString path =
        QDir(temp.path()).filePath(QStringLiteral("run%1.unv").arg(f));
    int n = 0;
    if (const CoreStatus written = ufgen::WriteRunUp(path, run, 0, &n);
        !written.ok()) {
      std::fprintf(stderr, "cannot write %s\n%s\n", qPrintable(path),
                   qPrintable(written.Text()));
      return 1;
    }
    datasets += n;
    bytes += QFileInfo(path).size();
    files << path;
  }
  const QString table =
      QDir(temp.path()).filePath(QStringLiteral("UFNodeTable.txt"));
  if (const CoreStatus written = ufgen::WriteNodeTable(table, run);
      !written.ok()) {
    std::fprintf(stderr, "cannot write %s\n%s\n", qPrintable(table),
                 qPrintable(written.Text()));
    return 1;
  }
  std::printf("files: %d, %.0f MB, %d datasets of %d lines, %d RPMs per file "
              "(written in %.1f s)\n",
              fileCount, bytes / 1048576.0, datasets, run.lineCount, rpmCount,
              Seconds(writing));

  // The floor: the scanner's index of every file and every dataset's values.
  std::size_t values = 0;
  auto runFloor = [&]() { return ScanAndReadAllValues(files, values); };
  const double floorBefore = runFloor();

  // The import into an external DAQ project of the example model, on the
  // threads given, into a project of its own.
  const auto runImport = [&](int threads, const QString &name,
                             int &experiments) -> double {
    CVARNODoc doc;
    // Put back as the run ends, the last first.
    CHookInstallations settings;
    settings.Install(SetUFReadThreadCount, threads);
    QDir(temp.path()).mkpath(name);
    doc.SetPathName(
        QDir(temp.path()).filePath(name + QStringLiteral("/project.vrn")));
    settings.Install(SetOpenProjectDocument, &doc);
    InstallOpenProjectProviders();
    MakeProjectDataFolder(doc.GetPathName());
    const QString model = QStringLiteral(VARNO_BENCH_MODEL);
    const QStringList sources = {QStringLiteral("Dash Panel"),
                                 QStringLiteral("Side Frame -L")};
    const QString dataFile =
        QDir(temp.path()).filePath(name + QStringLiteral("/model.txt"));
    CVARNOProject *root = doc.GetProject();
    if (const CoreStatus written =
            demo::WriteModelDataFile(model, dataFile, sources);
        !written.ok() || !root->CreateModelProjectFromFiles(model, dataFile)) {
      if (!written.Text().isEmpty())
        std::fprintf(stderr, "%s %s\n", qPrintable(written.Text()),
                     qPrintable(written.Detail()));
      return -1.0;
    }
    root->SetTargetSubsystem(QStringLiteral("Cabin"));
    CZuSubsystemTable all;
    for (const QString &s : sources)
      all.Add(s);
    all.Add(QStringLiteral("Cabin"));
    CSensorAssignment *assignment = root->GetSensorAssignment();
    assignment->AddSubsystems(&all);
    for (int i = 0; i < assignment->GetCount(); ++i) {
      const int n =
          assignment->GetSubsystemName(i) == QStringLiteral("Cabin") ? 1 : 2;
      assignment->SetLocalPointCount(i, n);
      for (int k = 0; k < n; ++k)
        assignment->SetLocalPoint(i, k, QStringLiteral("s%1-%2").arg(i).arg(k));
    }
    CoreStatus nodeTable;
    CExtUFDaqProject *ext = root->AddExtDaqProject(nodeTable);
    if (!nodeTable.ok()) {
      std::fprintf(stderr, "%s\n", qPrintable(nodeTable.Text()));
      return -1.0;
    }
    QString header;
    if (!ext->GetNodeTable().ReadFile(table, header).ok()) {
      std::fprintf(stderr, "cannot read %s\n", qPrintable(table));
      return -1.0;
    }
    UFImportPrompts prompts;
    prompts.importSettings = [&](UFImportSettings &s) {
      s.files->Clear();
      for (const QString &f : files)
        s.files->Add(f);
      return true;
    };
    prompts.dataCheck = [](std::vector<CUFDaqData *> &,
                           const CZuSubsystemTable &, int &) { return true; };
    settings.Install(SetUFImportPrompts, prompts);
    const auto importStart = Clock::now();
    CMkExtDaqProject maker(ext);
    const BOOL ok = maker.Import().ok() ? TRUE : FALSE;
    const double import = Seconds(importStart);
    experiments = 0;
    for (int g = 0; g < ext->GetChildCount(); ++g)
      experiments += ext->GetChild(g)->GetChildCount();
    return ok ? import : -1.0;
  };
  int experiments = 0;
  const double import = runImport(1, QStringLiteral("serial"), experiments);
  const bool ok = import >= 0.0;
  constexpr int kCores = 4;
  int coreExperiments = 0;
  const double cores =
      runImport(kCores, QStringLiteral("cores"), coreExperiments);
  // The floor again after the import, so that a change of the machine's
  // load during the run shows.
  const double floorAfter = runFloor();
  const double floor = std::min(floorBefore, floorAfter);

  std::printf("floor (scan + all values): %.2f s before, %.2f s after the "
              "import, %.0f MB/s, %zu values\n",
              floorBefore, floorAfter, bytes / 1048576.0 / floor, values);
  std::printf("import on 1 thread: %.2f s, %.0f MB/s, %s, %d experiments\n",
              import, bytes / 1048576.0 / import, ok ? "done" : "FAILED",
              experiments);
  std::printf("import / floor: %.2f\n", import / floor);
  std::printf("import on %d threads: %.2f s, %s, %d experiments\n", kCores,
              cores, cores >= 0.0 ? "done" : "FAILED", coreExperiments);
  PrintRatio("ufimport.import_over_scan", import / floor);
  PrintRatio("ufimport.1thread/cores", import / cores);
  return ok && cores >= 0.0 ? 0 : 1;
}
