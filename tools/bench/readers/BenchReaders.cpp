// Makes the demo project (its model from the build's bundle folder), then,
// for 1, 10 and 50 copies of its project file beside the project being
// saved (or the counts given), times in one folder each:
//   - reading every project file's bytes once (the floor of any look-up
//     that opens them),
//   - the first look-up of the other project files that read the demo's
//     data files (what the first save in the folder does),
//   - the same look-up again, the files unchanged (every later save).
// The folders are made in a temporary folder and deleted.
#include "core/project/DataFileReaders.h"
#include "core/project/DemoProjectMaker.h"
#include "platform/CoreStatus.h"
#include "BenchBundles.h"
#include "BenchRatio.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// Reads every byte of the files; the number of bytes read.
qint64 ReadAll(const QStringList& files)
{
    qint64 total = 0;
    for (const QString& path : files) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            total += f.readAll().size();
    }
    return total;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!UseBuildBundles())
        return 1;
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) {
        bool ok = false;
        const int n = QString::fromLocal8Bit(argv[i]).toInt(&ok);
        if (ok && n > 0)
            counts.push_back(n);
    }
    if (counts.empty())
        counts = {1, 10, 50};

    QTemporaryDir temp;
    if (!temp.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const QString model = QStringLiteral(VARNO_BUILD_BUNDLE_DIR) + QStringLiteral("/models/small_car.xml");
    const QString demo = demo::MakeDemoProjectFile(temp.filePath(QStringLiteral("demo")), model);
    if (demo.isEmpty()) {
        std::fprintf(stderr, "the demo could not be made from %s\n", qPrintable(model));
        return 1;
    }
    CoreStatus read;
    const QStringList dataFiles = ReadDataFilesOfProjectFile(demo, read);
    if (!read.ok() || dataFiles.isEmpty()) {
        std::fprintf(stderr, "the demo's project file names no data file\n");
        return 1;
    }
    std::printf("demo project file: %lld bytes, %lld data files\n", static_cast<long long>(QFileInfo(demo).size()),
                static_cast<long long>(dataFiles.size()));

    double lastFirst = 0.0, lastFloor = 0.0, lastAgain = 0.0;
    for (const int n : counts) {
        const QString folder = temp.filePath(QStringLiteral("beside%1").arg(n));
        QDir().mkpath(folder + QStringLiteral("/Data"));
        const QString project = folder + QStringLiteral("/A.vrn");
        QStringList others;
        bool copied = QFile::copy(demo, project);
        for (int i = 0; i < n && copied; ++i) {
            others << folder + QStringLiteral("/P%1.vrn").arg(i, 3, 10, QLatin1Char('0'));
            copied = QFile::copy(demo, others.last());
        }
        if (!copied) {
            std::fprintf(stderr, "the project files could not be copied into %s\n", qPrintable(folder));
            return 1;
        }
        Clock::time_point t = Clock::now();
        const qint64 bytes = ReadAll(others);
        const double floor = Seconds(t);
        t = Clock::now();
        const QStringList first = OtherProjectFilesReading(project, dataFiles);
        const double firstSeconds = Seconds(t);
        t = Clock::now();
        const QStringList again = OtherProjectFilesReading(project, dataFiles);
        const double againSeconds = Seconds(t);
        if (first.size() != n || again != first) {
            std::fprintf(stderr, "the look-up named %lld and %lld project files, not %d\n",
                         static_cast<long long>(first.size()), static_cast<long long>(again.size()), n);
            return 1;
        }
        std::printf("%3d beside (%lld bytes): read the bytes (floor) %8.4f s, first look-up %8.4f s (%.1f x), "
                    "again %8.4f s\n",
                    n, static_cast<long long>(bytes), floor, firstSeconds, firstSeconds / floor, againSeconds);
        lastFirst = firstSeconds;
        lastFloor = floor;
        lastAgain = againSeconds;
    }
    PrintRatio("readers.first/floor", lastFirst / lastFloor);
    PrintRatio("readers.again/floor", lastAgain / lastFloor);
    return 0;
}
