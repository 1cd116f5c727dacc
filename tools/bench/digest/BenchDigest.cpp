// Times the SHA-256 digest of 8 MiB of mixed bytes (or the MiB given), the
// best of five runs each:
//   bytes:  the buffer digested at once, by Qt's QCryptographicHash and by
//           digest::Sha256 (platform/Digest.h);
//   device: the same bytes read from a device from its start, as the
//           project file's stamp and the demo marker's digests read a file.
// Prints MB/s of each and the ratios Qt time / our time.
//   bench_digest [MiB]
#include "platform/Digest.h"
#include "BenchRatio.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRuns = 5;

// The shortest of the runs' times in seconds; the digests of the runs
// must agree with the expected one.
double BestSeconds(const std::function<QByteArray()>& run, const QByteArray& expected, bool& agreed)
{
    double best = 1e30;
    for (int i = 0; i < kRuns; ++i) {
        const Clock::time_point from = Clock::now();
        const QByteArray got = run();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - from).count());
        agreed = agreed && got == expected;
    }
    return best;
}

QByteArray FromDevice(const QByteArray& bytes, bool ours)
{
    QBuffer device;
    device.setData(bytes);
    if (!device.open(QIODevice::ReadOnly))
        return QByteArray();
    if (ours)
        return digest::Sha256(device);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&device))
        return QByteArray();
    return hash.result();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int mib = args.size() > 1 ? std::max(1, args[1].toInt()) : 8;

    QByteArray bytes(qsizetype(mib) << 20, Qt::Uninitialized);
    quint32 x = 12345;
    for (char& c : bytes) {
        x = x * 1664525u + 1013904223u;
        c = static_cast<char>(x >> 24);
    }
    const QByteArray expected = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);

    bool agreed = true;
    const double qtBytes =
        BestSeconds([&] { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256); }, expected, agreed);
    const double ourBytes = BestSeconds([&] { return digest::Sha256(bytes); }, expected, agreed);
    const double qtDevice = BestSeconds([&] { return FromDevice(bytes, false); }, expected, agreed);
    const double ourDevice = BestSeconds([&] { return FromDevice(bytes, true); }, expected, agreed);
    if (!agreed) {
        std::fprintf(stderr, "the digests differ\n");
        return 1;
    }

    const double mb = static_cast<double>(bytes.size()) / 1e6;
    std::printf("%d MiB, best of %d runs\n", mib, kRuns);
    std::printf("bytes:  Qt %.1f MB/s, ours %.1f MB/s\n", mb / qtBytes, mb / ourBytes);
    std::printf("device: Qt %.1f MB/s, ours %.1f MB/s\n", mb / qtDevice, mb / ourDevice);
    PrintRatio("digest.bytes_qt_over_ours", qtBytes / ourBytes);
    PrintRatio("digest.device_qt_over_ours", qtDevice / ourDevice);
    return 0;
}
