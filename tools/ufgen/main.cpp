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
    ufgen::RunUp run;
    for (double rpm = 1000.0; rpm <= 6000.0; rpm += 250.0)
        run.rpms.push_back(rpm);
    int node = 1;
    const struct {
        const char* name;
        const char* shortName;
        int points;
        bool cavity;
    } subsystems[] = {{"Dash Panel", "DP", 4, false},
                      {"Side Frame -L", "SFL", 4, false},
                      {"Side Frame -R", "SFR", 4, false},
                      {"Cabin", "C", 2, true}};
    for (const auto& s : subsystems)
        for (int lp = 0; lp < s.points; ++lp) {
            ufgen::Point p;
            p.subsystem = QString::fromLatin1(s.name);
            p.shortName = QString::fromLatin1(s.shortName);
            p.localPoint = lp;
            p.node = node++;
            p.cavity = s.cavity;
            p.lines = {{80, 1.0, 0.5}, {160, 0.5, 0.0}};
            run.points.push_back(p);
        }
    int datasets = 0;
    if (!ufgen::WriteRunUp(folder.filePath(QStringLiteral("run.unv")), run, megabytes << 20, &datasets) ||
        !ufgen::WriteNodeTable(folder.filePath(QStringLiteral("UFNodeTable.txt")), run)) {
        std::fprintf(stderr, "ufgen: cannot write into %s\n", qPrintable(args[1]));
        return 1;
    }
    std::printf("%d datasets\n", datasets);
    return 0;
}
