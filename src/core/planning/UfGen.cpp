/*
 * Builds dataset 58 text in memory and hands it to the file-writing helpers. A RunUp, from
 * StandardRunUp or from the caller, drives both outputs: WriteRunUp calls Dataset58 for each pair
 * of RPM and point, and WriteNodeTable lists the nodes of the same points, so the two files agree
 * when given the same run. Header records are laid out by Append with printf formats, the spectrum
 * values mainly by AppendScientific.
 */
#include "core/planning/UfGen.h"

#include "core/elements/StdioFile.h"

#include <QByteArray>
#include <QDateTime>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <system_error>

namespace ufgen {

namespace {

void Append(std::string& out, const char* format, auto... args)
{
    // snprintf returns the length the full text needs, which can exceed the buffer, so the append
    // stops at the 255 characters it holds.
    char buffer[256];
    const int n = std::snprintf(buffer, sizeof buffer, format, args...);
    if (n > 0)
        out.append(buffer, static_cast<std::size_t>(std::min<int>(n, sizeof buffer - 1)));
}

// The value right-aligned in a field of 13 characters with six significant
// digits, as printf's "%13.5E" writes it (and several times faster, which
// counts over a run's thousands of lines): std::to_chars rounds the exact
// binary value to that precision as the C library does (ties to even) and
// writes the exponent with its sign and at least two digits, in lower case
// ("-1.23457e+300", "inf", "-nan"), which is turned to upper case.
void AppendScientific(std::string& out, double value)
{
    constexpr std::size_t width = 13;
    char buffer[32];
    const std::to_chars_result r =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 5);
    if (r.ec != std::errc()) {
        Append(out, "%13.5E", value);
        return;
    }
    const std::size_t n = static_cast<std::size_t>(r.ptr - buffer);
    for (std::size_t i = 0; i < n; ++i)
        if (buffer[i] >= 'a' && buffer[i] <= 'z')
            buffer[i] = static_cast<char>(buffer[i] - 'a' + 'A');
    if (n < width)
        out.append(width - n, ' ');
    out.append(buffer, n);
}

std::string Word(const QString& text)
{
    // Blanks would split the name into several fields on reading, so "Dash Panel" becomes
    // "Dash_Panel"; an empty name becomes NONE so that its field is not missing.
    QString w = text;
    w.replace(QLatin1Char(' '), QLatin1Char('_'));
    return w.isEmpty() ? std::string("NONE") : w.toStdString();
}

} // namespace

std::string DateText(std::int64_t time)
{
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDateTime t = QDateTime::fromSecsSinceEpoch(time).toLocalTime();
    const QDate d = t.date();
    const QTime c = t.time();
    std::string out;
    Append(out, "%02d-%s-%04d %02d:%02d:%02d", d.day(), months[d.month() - 1], d.year(), c.hour(), c.minute(),
           c.second());
    return out;
}

RunUp StandardRunUp()
{
    RunUp run;
    // These steps are exact in binary, so the loop does reach 6000: 5000 / 250 + 1 = 21 RPMs.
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
            Point p;
            p.subsystem = QString::fromLatin1(s.name);
            p.shortName = QString::fromLatin1(s.shortName);
            p.localPoint = lp;
            p.node = node++;
            p.cavity = s.cavity;
            p.lines = {{80, 1.0, 0.5}, {160, 0.5, 0.0}};
            run.points.push_back(p);
        }
    return run;
}

std::string Dataset58(const RunUp& run, const Point& point, double rpm, std::int64_t time)
{
    std::string out;
    out.reserve(static_cast<std::size_t>(run.lineCount) * 14 + 1024);
    out += "    -1\n    58\n";
    if (run.noNames)
        Append(out, "%d X NONE\n", point.node);
    else
        Append(out, "%d X %s-%d\n", point.node, Word(point.shortName).c_str(), point.localPoint + 1);
    out += "NONE\n";
    out += DateText(time) + "\n";
    Append(out, "%s LP%d at %.0f rpm\n", Word(point.subsystem).c_str(), point.localPoint + 1, rpm);
    out += "NONE\n";
    Append(out, "%5d%10d%5d%10d %-10s%10d%4d %-10s%10d%4d\n", run.functionType, 1, 1, 0, "PNT", point.node, 3,
           "NONE", 0, 0);
    // The frequency axis is given by its start and step alone; only the values follow below, the
    // first one at run.minimum. The RPM takes the last field.
    Append(out, "%10d%10d%10d%13.5E%13.5E%13.5E\n", 2, run.lineCount, 1, run.minimum, run.increment, rpm);
    Append(out, "%10d%5d%5d%5d %-20s %-20s\n", run.abscissaType, 0, 0, 0, "Frequency", "Hz");
    if (point.cavity)
        Append(out, "%10d%5d%5d%5d %-20s %-20s\n", 15, 0, 0, 0, "Pressure", "Pa");
    else
        Append(out, "%10d%5d%5d%5d %-20s %-20s\n", 12, 0, 0, 0, "Acceleration", "m/s2");
    Append(out, "%10d%5d%5d%5d %-20s %-20s\n", 0, 0, 0, 0, "NONE", "NONE");
    Append(out, "%10d%5d%5d%5d %-20s %-20s\n", 0, 0, 0, 0, "NONE", "NONE");
    // Lines and orders are merged first, so that the output loop writes one value per line. Values
    // that land on the same index combine by hypot: 3 and 4 give 5.
    std::map<int, double> chosen;
    const auto add = [&chosen](int index, double value) {
        const auto [it, fresh] = chosen.emplace(index, value);
        if (!fresh)
            it->second = std::hypot(it->second, value);
    };
    for (const Line& l : point.lines)
        add(l.index, l.value + l.rpmSlope * rpm / 1000.0);
    for (const Order& o : point.orders) {
        const double index = std::round((o.order * rpm / 60.0 - run.minimum) / run.increment);
        if (index >= 0.0 && index < run.lineCount)
            add(static_cast<int>(index), o.value + o.rpmSlope * rpm / 1000.0);
    }
    for (int i = 0; i < run.lineCount; ++i) {
        const auto it = chosen.find(i);
        const double background = point.background ? point.background(run.minimum + i * run.increment, rpm) : 0.0;
        // The fixed text equals what AppendScientific gives for 0, without the conversion. A
        // chosen value with no background is written as it is and keeps its sign, which hypot
        // would drop.
        if (it == chosen.end() && background == 0.0)
            out += "  0.00000E+00";
        else
            AppendScientific(out, it == chosen.end()      ? background
                                  : background == 0.0 ? it->second
                                                      : std::hypot(it->second, background));
        // Six values a row, the last row possibly shorter: 801 lines give 133 full rows and one of
        // three. A count divisible by six gets no empty row.
        if (i % 6 == 5 || i + 1 == run.lineCount)
            out += "\n";
    }
    out += "    -1\n";
    return out;
}

CoreStatus WriteRunUp(const QString& path, const RunUp& run, std::int64_t targetBytes, int* datasets)
{
    // Written the one way: on any failure the old file stays whole and the
    // status names the file and the system's reason.
    int count = 0;
    CoreStatus status = WriteFileWith(path, [&](CStdioFile& file) {
        std::int64_t written = 0;
        for (int round = 0;; ++round) {
            for (std::size_t k = 0; k < run.rpms.size(); ++k) {
                const std::int64_t time = run.startTime + round + static_cast<std::int64_t>(k) * run.secondsPerRpm;
                for (const Point& p : run.points) {
                    const std::string text = Dataset58(run, p, run.rpms[k], time);
                    if (CoreStatus refused = file.Write(QByteArray::fromStdString(text)); !refused.ok())
                        return refused;
                    written += static_cast<std::int64_t>(text.size());
                    ++count;
                }
            }
            // The size is tested after whole rounds, so the file ends on a complete run and may
            // pass the target. An empty run adds no bytes and would loop forever without the last
            // two tests.
            if (targetBytes <= 0 || written >= targetBytes || run.points.empty() || run.rpms.empty())
                break;
        }
        return CoreStatus();
    });
    if (status.ok() && datasets)
        *datasets = count;
    return status;
}

CoreStatus WriteNodeTable(const QString& path, const RunUp& run)
{
    // The map sorts by name, so the order of first appearance is kept separately.
    QStringList order;
    std::map<QString, std::map<int, int>> nodes;
    for (const Point& p : run.points) {
        if (!order.contains(p.subsystem))
            order << p.subsystem;
        nodes[p.subsystem][p.localPoint] = p.node;
    }
    QByteArray text = "#@ufgen\r\n# " + path.toUtf8() + "\r\n#\r\n";
    for (const QString& name : order) {
        text += name.toUtf8();
        int next = 0;
        // Local points come in ascending order, and a skipped one leaves an empty column: nodes at
        // 0 and 2 give name, TAB, node, TAB, TAB, node.
        for (const auto& [lp, node] : nodes[name]) {
            for (; next < lp; ++next)
                text += "\t";
            text += "\t" + QByteArray::number(node);
            next = lp + 1;
        }
        text += "\r\n";
    }
    return WriteWholeFile(path, text);
}

} // namespace ufgen
