// Times WriteWholeFile (core/elements/StdioFile.h) of 16 and 128 MiB over a
// file that is there, against a plain write of the same bytes into a new
// file of the same folder followed by fsync and close: the best of five
// runs each, alternated so that the disk's state favours neither. The
// writer's extra work (its temporary file, the rename, the folder looked
// at for leftovers) is what the ratio shows; the bytes are not copied
// again on their way.
//   bench_savefile [folder]   (a folder on the disk to measure; default:
//                              a new one under the build's working folder)
#include "core/elements/StdioFile.h"
#include "BenchRatio.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRuns = 5;

double Seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// The plain way: a new file, one write of all the bytes, fsync, close.
bool PlainWrite(const QByteArray& path, const QByteArray& bytes)
{
    ::unlink(path.constData());
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    const char* at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, static_cast<size_t>(left));
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        at += n;
        left -= n;
    }
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTemporaryDir made(QDir::currentPath() + QStringLiteral("/bench_savefile-XXXXXX"));
    const QString folder = args.size() > 1 ? args[1] : made.path();
    if (folder.isEmpty() || !QDir(folder).exists()) {
        std::fprintf(stderr, "no folder to write into\n");
        return 1;
    }
    const QString ours = folder + QStringLiteral("/ours.bin");
    const QByteArray plain = QFile::encodeName(folder + QStringLiteral("/plain.bin"));

    for (const int mib : {16, 128}) {
        QByteArray bytes(qsizetype(mib) << 20, Qt::Uninitialized);
        quint32 x = 12345;
        for (char& c : bytes) {
            x = x * 1664525u + 1013904223u;
            c = static_cast<char>(x >> 24);
        }
        // The file replaced is there before each run, as a saved project is.
        if (!WriteWholeFile(ours, bytes).ok() || !PlainWrite(plain, bytes)) {
            std::fprintf(stderr, "could not write into %s\n", qPrintable(folder));
            return 1;
        }
        double bestOurs = 1e30;
        double bestPlain = 1e30;
        for (int run = 0; run < kRuns; ++run) {
            Clock::time_point from = Clock::now();
            if (!PlainWrite(plain, bytes))
                return 1;
            bestPlain = std::min(bestPlain, Seconds(from));
            from = Clock::now();
            if (!WriteWholeFile(ours, bytes).ok())
                return 1;
            bestOurs = std::min(bestOurs, Seconds(from));
        }
        QFile written(ours);
        if (!written.open(QIODevice::ReadOnly) || written.readAll() != bytes) {
            std::fprintf(stderr, "the file written does not hold the bytes\n");
            return 1;
        }
        const double mb = static_cast<double>(bytes.size()) / 1e6;
        std::printf("%d MiB, best of %d runs: WriteWholeFile %.3f s (%.0f MB/s), write+fsync %.3f s (%.0f MB/s)\n", mib,
                    kRuns, bestOurs, mb / bestOurs, bestPlain, mb / bestPlain);
        char name[64];
        std::snprintf(name, sizeof name, "savefile.%dmib_ours_over_plain", mib);
        PrintRatio(name, bestOurs / bestPlain);
    }
    QFile::remove(ours);
    QFile::remove(QFile::decodeName(plain));
    return 0;
}
