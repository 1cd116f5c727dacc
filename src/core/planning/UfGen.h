#pragma once
// Writes universal files of a synthetic engine run-up: dataset 58 spectra
// (function type 12, frequency abscissa, acceleration on structures and
// pressure in cavities, dated ID lines) per subsystem and local point at a
// list of RPMs, with chosen values on chosen lines (fixed or following an
// engine order) and 0 or a background elsewhere, and the
// matching node table "UFNodeTable.txt". It knows nothing of the program's
// readers: the files are written from the format alone.
#include "platform/CoreStatus.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ufgen {

// A value on one spectrum line; value may grow with the RPM by rpmSlope
// per 1000 RPM (value + rpmSlope * rpm / 1000).
struct Line {
    int index = 0;
    double value = 1.0;
    double rpmSlope = 0.0;
};

// A value on the line nearest an engine order's frequency (order x rpm /
// 60), growing with the RPM as a Line's.
struct Order {
    double order = 2.0;
    double value = 1.0;
    double rpmSlope = 0.0;
};

// One measured point: its subsystem, 0-based local point and global node.
// Lines and orders that meet on one line add as energies (the root of the
// sum of squares); a background, when given, gives every line a value of
// its own at (frequency, rpm) and adds to the chosen ones the same way.
struct Point {
    QString subsystem;
    QString shortName;   // written in ID line 1 as "<short name>-<local point + 1>"
    int localPoint = 0;
    int node = 1;
    bool cavity = false; // pressure (cavity) or acceleration (structure)
    std::vector<Line> lines;
    std::vector<Order> orders;
    std::function<double(double hz, double rpm)> background;
};

struct RunUp {
    std::vector<double> rpms;
    std::vector<Point> points;
    int lineCount = 801;
    double increment = 1.25;  // Hz
    double minimum = 0.0;     // Hz
    std::int64_t startTime = 1000000000; // seconds since 1970, written as local time
    int secondsPerRpm = 0;    // the time of RPM step k is start + k x this
    int functionType = 12;
    int abscissaType = 18;
    // The program's point names: 0 writes them as "<short name>-<lp>", 1
    // leaves them out ("NONE").
    int noNames = 0;
};

// The run the ufgen tool writes: three structures of four local points
// ("Dash Panel" DP, "Side Frame -L" SFL, "Side Frame -R" SFR, nodes 1 to 12)
// and a cabin of two ("Cabin" C, nodes 13 and 14), RPM 1000 to 6000 by 250,
// 1 on line 80 (100 Hz) growing by 0.5 per 1000 RPM and 0.5 on line 160
// (200 Hz) at every point: 21 x 14 = 294 datasets.
RunUp StandardRunUp();

// The text of one dataset 58 (delimiters included).
std::string Dataset58(const RunUp& run, const Point& point, double rpm, std::int64_t time);
// Writes every dataset of the run, RPM by RPM, point by point. With a
// target size in bytes above 0 the run is repeated (one second later each
// round) until the file reaches it. Done, or failed with the file and the
// system's reason (the old file kept).
CoreStatus WriteRunUp(const QString& path, const RunUp& run, std::int64_t targetBytes = 0, int* datasets = nullptr);
// "UFNodeTable.txt" of the points: per subsystem (first appearance) a line
// with the name and its nodes in local-point order, TAB-separated. Done, or
// failed with the file and the system's reason (the old file kept).
CoreStatus WriteNodeTable(const QString& path, const RunUp& run);
// The date text of ID line 3 for a time ("18-Jun-2003 10:12:34", local time).
std::string DateText(std::int64_t time);

} // namespace ufgen
