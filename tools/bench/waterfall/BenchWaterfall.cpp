// Writes a synthetic universal-file run-up of 16 measurement points at 101
// RPMs with 8192 spectrum lines each, then times in the same run:
//   floor:  the universal-file scanner indexing the file and reading every
//           dataset's values;
//   import: the waterfall's narrow-band import of the same file into its
//           RPM spectra sets (one set per point, one row per RPM), on one
//           thread;
//   cores:  the same import on four threads (blocks of datasets of the
//           file read side by side), which must give the same sets;
//   memory: allocating the memory the sets keep (a value per point and
//           row, and one data index per set, which its rows share), which
//           the scanner does not keep;
//   render: one full map of a set drawn offscreen (rows skipped as the
//           narrow-band window starts, and all rows).
// Prints the times, the import / floor ratio and one thread / four threads. Runs on the offscreen
// platform unless another is chosen.
#include "core/views/TlxWaterFallDoc.h"
#include "gui/views/WaterfallWindow.h"
#include "support/TestSupport.h"
#include "BenchBundles.h"
#include "BenchRatio.h"
#include "UfScanFloor.h"
#include "core/planning/UFWorkers.h"
#include "core/planning/UfGen.h"
#include "platform/ScopedHook.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include "gui/ui/CustomPlot.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

ufgen::Point Point(int n)
{
    ufgen::Point p;
    p.subsystem = n < 12 ? QStringLiteral("Dash Panel") : QStringLiteral("Cabin");
    p.shortName = n < 12 ? QStringLiteral("DP") : QStringLiteral("C");
    p.localPoint = n < 12 ? n : n - 12;
    p.node = n + 1;
    p.cavity = n >= 12;
    // Engine orders and resonances over a floor on every line.
    p.lines = {{200, 1.0, 0.5}, {410, 0.5, 0.25}, {1600, 0.2, 0.0}, {5000, 0.05, 0.1}};
    return p;
}

// Whether two documents hold the same sets, value for value.
bool SameSets(const CTlxWaterFallDoc& a, const CTlxWaterFallDoc& b)
{
    if (a.GetDataCount() != b.GetDataCount())
        return false;
    for (int i = 0; i < a.GetDataCount(); ++i) {
        const CTlxRpmData* x = a.GetData(i);
        const CTlxRpmData* y = b.GetData(i);
        if (x->GetName() != y->GetName() || x->GetKind() != y->GetKind() || x->GetRpmArray() != y->GetRpmArray()
            || x->GetPointCount() != y->GetPointCount() || x->IsAcceleration() != y->IsAcceleration())
            return false;
        for (int j = 0; j < x->GetPointCount(); ++j) {
            if (x->GetAbscissa(j) != y->GetAbscissa(j))
                return false;
            for (int r = 0; r < x->GetRowCount(); ++r)
                if (x->GetValue(r, j) != y->GetValue(r, j))
                    return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!UseBuildBundles())
        return 1;
    const QStringList args = app.arguments();
    QTemporaryDir temp(args.size() > 1 ? args[1] + QStringLiteral("/waterfall-XXXXXX") : QString());
    if (!temp.isValid())
        return 1;
    testing_support::TestEnvironment env;

    ufgen::RunUp run;
    run.lineCount = 8192;
    run.increment = 0.5;
    for (int n = 0; n < 16; ++n)
        run.points.push_back(Point(n));
    for (int k = 0; k < 101; ++k)
        run.rpms.push_back(1000.0 + 50.0 * k);
    const QString path = QDir(temp.path()).filePath(QStringLiteral("runup.unv"));
    const auto writing = Clock::now();
    int datasets = 0;
    if (const CoreStatus written = ufgen::WriteRunUp(path, run, 0, &datasets); !written.ok()) {
        std::fprintf(stderr, "cannot write %s\n%s\n", qPrintable(path), qPrintable(written.Text()));
        return 1;
    }
    const double megabytes = QFileInfo(path).size() / 1048576.0;
    std::printf("file: %.0f MB, %d datasets of %d lines (written in %.1f s)\n", megabytes, datasets, run.lineCount,
                Seconds(writing));

    // The floor: the scanner's index and every dataset's values.
    std::size_t values = 0;
    const auto runFloor = [&]() { return ScanAndReadAllValues({path}, values); };
    const double floorBefore = runFloor();

    // The import on the threads given, into a document of its own.
    const auto runImport = [&](int threads, std::unique_ptr<CTlxWaterFallDoc>& into) {
        CScopedHook threadCount = InstallHook(SetUFReadThreadCount, threads);
        into = std::make_unique<CTlxWaterFallDoc>();
        into->m_bOctaveBand = 0;
        into->m_nRpmSkip = 10;
        const auto start = Clock::now();
        const bool done = into->ImportFileList({path}).ok();
        const double seconds = Seconds(start);
        threadCount.Restore();
        return done ? seconds : -1.0;
    };
    std::unique_ptr<CTlxWaterFallDoc> doc;
    const double import = runImport(1, doc);
    const bool ok = import >= 0.0;
    constexpr int kCores = 4;
    std::unique_ptr<CTlxWaterFallDoc> coreDoc;
    const double cores = runImport(kCores, coreDoc);
    const bool same = cores >= 0.0 && ok && SameSets(*doc, *coreDoc);
    coreDoc.reset();
    const double floorAfter = runFloor();
    const double floor = std::min(floorBefore, floorAfter);
    if (!ok || doc->GetDataCount() != 16 || doc->GetData(0)->GetRowCount() != 101) {
        std::fprintf(stderr, "the import failed\n");
        return 1;
    }
    std::printf("floor (scan + all values): %.2f s before, %.2f s after the import, %zu values\n", floorBefore,
                floorAfter, values);
    std::printf("import: %.2f s, %d sets of %d rows x %d points\n", import, doc->GetDataCount(),
                doc->GetData(0)->GetRowCount(), doc->GetData(0)->GetPointCount());
    std::printf("import / floor: %.2f\n", import / floor);
    std::printf("import on %d threads: %.2f s, %s\n", kCores, cores,
                same ? "the same sets" : "FAILED or OTHER SETS");
    if (!same)
        return 1;
    PrintRatio("waterfall.import_over_scan", import / floor);
    PrintRatio("waterfall.1thread/cores", import / cores);

    // What keeping the sets costs by itself: each row holds a value per
    // point, each set one data index; fresh memory of that size, allocated
    // and zeroed the same way, in the same run.
    {
        const auto start = Clock::now();
        std::vector<std::vector<double>> kept;
        const int vectors = datasets + static_cast<int>(run.points.size());
        kept.reserve(static_cast<std::size_t>(vectors));
        for (int k = 0; k < vectors; ++k)
            kept.emplace_back(static_cast<std::size_t>(run.lineCount), 0.0);
        const double memory = Seconds(start);
        std::printf("memory the sets keep (%d MB, fresh and zeroed): %.2f s; import / (floor + memory): %.2f\n",
                    static_cast<int>(kept.size() * static_cast<std::size_t>(run.lineCount) * sizeof(double) >> 20),
                    memory, import / (floor + memory));
        PrintRatio("waterfall.import_over_scan_and_memory", import / (floor + memory));
    }

    // One full map offscreen: the rebuild of the chart and its picture.
    CTlxWaterFallFrame frame(std::move(doc));
    frame.OnCreateClient(nullptr);
    frame.resize(1400, 900);
    frame.show();
    QCoreApplication::processEvents();
    QCustomPlot* plot = frame.View()->Chart();
    for (int skip : {10, 0}) {
        frame.Doc()->m_nRpmSkip = skip;
        double best = 1e30;
        for (int round = 0; round < 3; ++round) {
            const auto start = Clock::now();
            frame.UpdateAllViews(nullptr, 0);
            const QPixmap picture = plot->toPixmap(plot->width(), plot->height());
            best = std::min(best, Seconds(start));
            if (picture.isNull())
                return 1;
            // A third argument keeps the last picture to look at.
            if (args.size() > 2 && round == 2)
                picture.save(QStringLiteral("%1-skip%2.png").arg(args[2]).arg(skip));
        }
        std::printf("render (row skip %d: %d rows x %d points, %dx%d pixels): %.1f ms\n", skip,
                    static_cast<int>(frame.View()->Data().rows.size()), frame.View()->Data().points, plot->width(),
                    plot->height(), best * 1000.0);
    }
    return 0;
}
