// Times reading a sensor text file of distinct IDs into a sensor database
// at two sizes (10,000 and 40,000 sensors unless given), and prints the
// time per sensor at each size and their ratio (large / small): a read
// whose cost grows with its size only gives a ratio near 1.
//
// The rows take the three kinds in turn (accelerometer, microphone,
// hammer), with IDs "S0000001" and up, a sensitivity and a limit.
#include "BenchBundles.h"
#include "BenchRatio.h"
#include "core/channels/SensorProject.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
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
    const int sizes[2] = {args.size() > 1 ? args[1].toInt() : 10000, args.size() > 2 ? args[2].toInt() : 40000};
    QTemporaryDir temp(args.size() > 3 ? args[3] + QStringLiteral("/sensorlist-XXXXXX") : QString());
    if (!temp.isValid() || sizes[0] < 1 || sizes[1] < 1)
        return 1;

    double perSensor[2] = {0.0, 0.0};
    for (int s = 0; s < 2; ++s) {
        const QString path = QDir(temp.path()).filePath(QStringLiteral("sensors%1.dat").arg(sizes[s]));
        if (!WriteSensorFile(path, sizes[s])) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        // The best of two reads or more (a short one is repeated for a
        // second, at most fifty times), each into a database of its own.
        double best = -1.0;
        double total = 0.0;
        for (int round = 0; round < 2 || (total < 1.0 && round < 50); ++round) {
            CSensorProject project;
            QString title;
            const auto start = Clock::now();
            const CoreStatus read = project.ReadText(path, title);
            const double seconds = Seconds(start);
            if (!read.ok() || read.id() != 0 || static_cast<int>(project.GetSensors().size()) != sizes[s]) {
                std::fprintf(stderr, "the read of %d sensors failed or refused rows\n", sizes[s]);
                return 1;
            }
            best = best < 0.0 ? seconds : std::min(best, seconds);
            total += seconds;
        }
        perSensor[s] = best / sizes[s];
        std::printf("%d sensors: %.3f s, %.2f us per sensor\n", sizes[s], best, perSensor[s] * 1e6);
    }
    std::printf("time per sensor, %d / %d sensors: %.2f\n", sizes[1], sizes[0], perSensor[1] / perSensor[0]);
    PrintRatio("sensorlist.per_sensor_large/small", perSensor[1] / perSensor[0]);
    return 0;
}
