// ufgen: writes a synthetic run-up as universal files for trying the import.
//   ufgen <folder> [megabytes]
// Three structures of four local points and a cabin of two, RPM 1000 to 6000
// by 250, lines at 100 Hz (growing with RPM) and 200 Hz; run.unv and
// UFNodeTable.txt in the folder.
#include "core/planning/UfGen.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: ufgen <folder> [megabytes]\n");
        return 2;
    }
    const QDir folder(args[1]);
    const qint64 megabytes = args.size() > 2 ? args[2].toLongLong() : 0;
    const ufgen::RunUp run = ufgen::StandardRunUp();
    int datasets = 0;
    if (!ufgen::WriteRunUp(folder.filePath(QStringLiteral("run.unv")), run, megabytes << 20, &datasets) ||
        !ufgen::WriteNodeTable(folder.filePath(QStringLiteral("UFNodeTable.txt")), run)) {
        std::fprintf(stderr, "ufgen: cannot write into %s\n", qPrintable(args[1]));
        return 1;
    }
    std::printf("%d datasets\n", datasets);
    return 0;
}
