// ufgen: writes a synthetic run-up as universal files for trying the import.
//   ufgen <folder> [megabytes]
// Three structures of four local points and a cabin of two, RPM 1000 to 6000
// by 250, lines at 100 Hz (growing with RPM) and 200 Hz; run.unv and
// UFNodeTable.txt in the folder.
#include "core/planning/UfGen.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include <cstdio>
#include <variant>

namespace {

void PrintUsage(std::FILE* to)
{
    std::fprintf(to,
                 "usage: ufgen <folder> [megabytes]\n"
                 "Writes a synthetic engine run-up as universal files (dataset 58) into <folder>:\n"
                 "  run.unv          three structures of four local points and a cabin of two,\n"
                 "                   RPM 1000 to 6000 by 250\n"
                 "  UFNodeTable.txt  the node table of those points\n"
                 "With [megabytes], the run-up is repeated until run.unv holds about that many megabytes.\n");
}

// The file and the system's reason of a write that failed: the command
// loads no language bundle, so it says the status's texts as they are.
QString WriteFailure(const CoreStatus& status)
{
    QStringList words;
    for (const FmtArg& arg : status.args()) {
        if (const auto* text = std::get_if<QString>(&arg.Value()))
            words << *text;
    }
    return words.join(QStringLiteral(": "));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 2 && (args[1] == QLatin1String("--help") || args[1] == QLatin1String("-h"))) {
        PrintUsage(stdout);
        return 0;
    }
    if (args.size() < 2 || args.size() > 3 || args[1].startsWith(QLatin1Char('-'))) {
        if (args.size() >= 2 && args[1].startsWith(QLatin1Char('-')))
            std::fprintf(stderr, "ufgen: unknown option %s\n", qPrintable(args[1]));
        PrintUsage(stderr);
        return 2;
    }
    qint64 megabytes = 0;
    if (args.size() > 2) {
        bool ok = false;
        megabytes = args[2].toLongLong(&ok);
        // Up to a terabyte; the shift below must not overflow.
        if (!ok || megabytes < 0 || megabytes > (qint64(1) << 20)) {
            std::fprintf(stderr, "ufgen: megabytes must be a whole number from 0 to %lld, not %s\n",
                         static_cast<long long>(qint64(1) << 20), qPrintable(args[2]));
            return 2;
        }
    }
    const QDir folder(args[1]);
    const ufgen::RunUp run = ufgen::StandardRunUp();
    int datasets = 0;
    CoreStatus written = ufgen::WriteRunUp(folder.filePath(QStringLiteral("run.unv")), run, megabytes << 20, &datasets);
    if (written.ok())
        written = ufgen::WriteNodeTable(folder.filePath(QStringLiteral("UFNodeTable.txt")), run);
    if (!written.ok()) {
        std::fprintf(stderr, "ufgen: cannot write into %s\n%s\n", qPrintable(args[1]),
                     qPrintable(WriteFailure(written)));
        return 1;
    }
    std::printf("%d datasets\n", datasets);
    return 0;
}
