// The memory the narrow-band waterfall holds for a universal file: the
// process's resident memory (VmRSS) and its peak (VmHWM) before the import,
// with the window open on the first set, and after the window closed, and
// the resident memory taken per value held. Runs on the offscreen platform
// unless another is chosen.
//   bench_waterfall_memory <file.unv> [threads]
// (a run-up of a chosen size: ufgen <folder> <megabytes>)
#include "core/planning/UFWorkers.h"
#include "core/views/TlxWaterFallDoc.h"
#include "gui/views/WaterfallWindow.h"
#include "support/TestSupport.h"
#include "BenchBundles.h"
#include "BenchRatio.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <memory>

namespace {

// A field of /proc/self/status in kB, -1 when it cannot be read.
long long StatusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

void Report(const char* when)
{
    std::printf("%-34s VmRSS %7.1f MB  VmHWM %7.1f MB  (anonymous %.1f MB, files %.1f MB)\n", when,
                StatusKb("VmRSS") / 1024.0, StatusKb("VmHWM") / 1024.0, StatusKb("RssAnon") / 1024.0,
                StatusKb("RssFile") / 1024.0);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2 || !QFileInfo::exists(args[1])) {
        std::fprintf(stderr, "usage: bench_waterfall_memory <file.unv> [threads]\n");
        return 2;
    }
    if (!UseBuildBundles())
        return 1;
    testing_support::TestEnvironment env;
    CScopedHook threads;
    if (args.size() > 2)
        threads = InstallHook(SetUFReadThreadCount, args[2].toInt());
    std::printf("file: %.0f MB\n", QFileInfo(args[1]).size() / 1048576.0);
    const long long start = StatusKb("VmRSS");
    Report("before the import");

    auto doc = std::make_unique<CTlxWaterFallDoc>();
    doc->m_bOctaveBand = 0;
    if (!doc->ImportFileList({args[1]}).ok() || doc->GetDataCount() == 0) {
        std::fprintf(stderr, "the import failed\n");
        return 1;
    }
    long long values = 0;
    for (int i = 0; i < doc->GetDataCount(); ++i)
        values += static_cast<long long>(doc->GetData(i)->GetRowCount()) * doc->GetData(i)->GetPointCount();
    std::printf("%d sets, %lld values\n", doc->GetDataCount(), values);
    const long long imported = StatusKb("VmRSS");
    Report("after the import");

    auto* frame = new CTlxWaterFallFrame(std::move(doc));
    frame->OnCreateClient(nullptr);
    frame->resize(1400, 900);
    frame->show();
    frame->UpdateAllViews(nullptr, 0);
    QCoreApplication::processEvents();
    const long long open = StatusKb("VmRSS");
    Report("the window open on the first set");

    frame->close();
    delete frame;
    QCoreApplication::processEvents();
    const long long closed = StatusKb("VmRSS");
    Report("after the window closed");

    const auto perValue = [values](long long kb) { return values > 0 ? kb * 1024.0 / values : 0.0; };
    std::printf("resident bytes per value: %.2f after the import, %.2f with the window open\n",
                perValue(imported - start), perValue(open - start));
    std::printf("kept after closing: %.1f MB\n", (closed - start) / 1024.0);
    PrintRatio("waterfall_memory.bytes_per_value", perValue(imported - start));
    PrintRatio("waterfall_memory.kept_over_held", imported > start ? double(closed - start) / double(imported - start) : 0.0);
    return 0;
}
