// Times reading a sensor text file of distinct IDs into a sensor database
// at two sizes (10,000 and 40,000 sensors unless given; the best of two
// reads or more, each in a process of its own, the sizes taking turns), in
// processor time, and prints the time per sensor at each size and their
// ratio (large / small): a read whose cost grows with its size only gives
// a ratio near 1.
//
// The rows take the three kinds in turn (accelerometer, microphone,
// hammer), with IDs "S0000001" and up, a sensitivity and a limit.
#include "BenchBundles.h"
#include "BenchRatio.h"
#include "FreshProcess.h"
#include "core/channels/SensorProject.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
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

bool WriteSensorFile(const QString& path, int sensors)
{
    static const int kUnitCodes[3] = {7, 15, 8};
    QByteArray text = "#@Bench\r\n# " + path.toUtf8() + "\r\n#\r\n[Sensor List]\r\n";
    for (int i = 0; i < sensors; ++i)
        text += QStringLiteral("S%1\tMaker\tModel\t%2\t%3\t%4\t0\t%5\r\n")
                    .arg(i + 1, 7, 10, QLatin1Char('0'))
                    .arg(100000 + i)
                    .arg(1.0 + i % 97 * 0.01)
                    .arg(kUnitCodes[i % 3])
                    .arg(50 + i % 13)
                    .toUtf8();
    text += "\r\n[Sensor Bundle]\r\nBundle ID\tSensor 1\r\n\r\n[Sensor Grouping]\r\nGroup #\tChannel 1\r\n";
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!UseBuildBundles())
        return 1;
    const QStringList args = app.arguments();
    // One read, in a process of its own: bench_sensorlist --once <file> <sensors>.
    if (args.size() == 4 && args[1] == QLatin1String("--once")) {
        CSensorProject project;
        QString title;
        const double start = CpuSeconds();
        const CoreStatus read = project.ReadText(args[2], title);
        const double seconds = CpuSeconds() - start;
        if (!read.ok() || read.id() != 0 || static_cast<int>(project.GetSensors().size()) != args[3].toInt()) {
            std::fprintf(stderr, "the read of %s sensors failed or refused rows\n", qPrintable(args[3]));
            return 1;
        }
        std::printf("%.6f\n", seconds);
        return 0;
    }
    const int sizes[2] = {args.size() > 1 ? args[1].toInt() : 10000, args.size() > 2 ? args[2].toInt() : 40000};
    QTemporaryDir temp(args.size() > 3 ? args[3] + QStringLiteral("/sensorlist-XXXXXX") : QString());
    if (!temp.isValid() || sizes[0] < 1 || sizes[1] < 1)
        return 1;

    QString paths[2];
    for (int s = 0; s < 2; ++s) {
        paths[s] = QDir(temp.path()).filePath(QStringLiteral("sensors%1-%2.dat").arg(s).arg(sizes[s]));
        if (!WriteSensorFile(paths[s], sizes[s])) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(paths[s]));
            return 1;
        }
    }
    // The sizes take turns, so that a change of the machine's load meets
    // both. Each size's best of two reads or more (a short one is repeated
    // for a second, at most twenty times), each in a process of its own.
    double best[2] = {-1.0, -1.0};
    double total[2] = {0.0, 0.0};
    for (int round = 0;; ++round) {
        bool more = false;
        for (int s = 0; s < 2; ++s) {
            if (round >= 2 && (total[s] >= 1.0 || round >= 20))
                continue;
            more = true;
            const double seconds =
                TimeInFreshProcess({QStringLiteral("--once"), paths[s], QString::number(sizes[s])});
            if (seconds < 0.0)
                return 1;
            best[s] = best[s] < 0.0 ? seconds : std::min(best[s], seconds);
            total[s] += seconds;
        }
        if (!more)
            break;
    }
    double perSensor[2] = {0.0, 0.0};
    for (int s = 0; s < 2; ++s) {
        perSensor[s] = best[s] / sizes[s];
        std::printf("%d sensors: %.3f s, %.2f us per sensor\n", sizes[s], best[s], perSensor[s] * 1e6);
    }
    std::printf("time per sensor, %d / %d sensors: %.2f\n", sizes[1], sizes[0], perSensor[1] / perSensor[0]);
    PrintRatio("sensorlist.per_sensor_large/small", perSensor[1] / perSensor[0]);
    return 0;
}
