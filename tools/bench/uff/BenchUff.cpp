// Writes a universal file of dataset 58 spectra into a temporary folder
// (1 GB unless a size in megabytes is given), then times, on one core:
//   - reading the file's bytes in large blocks (the floor),
//   - the best plain parse of the same bytes: every blank-separated field
//     converted with std::from_chars (the floor of any text-to-number read),
//   - the scan that indexes every dataset 58,
//   - reading the values of every dataset.
// The file is deleted at the end.
#include "core/planning/UFData.h"
#include "core/planning/UFScanner.h"
#include "BenchBundles.h"
#include "BenchRatio.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// Spectra of 4096 values: three real datasets, then one complex.
bool WriteFile(const QString& path, qint64 targetBytes, int& datasets)
{
    // An unopened file or a short write returns false; datasets counts what was composed up to
    // then.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The fixed seed gives one build the same numbers on each run, so timings of two runs compare
    // equal work.
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> mantissa(1.0, 9.99999);
    std::uniform_int_distribution<int> exponent(-12, 3);
    std::uniform_int_distribution<int> sign(0, 1);
    // A pool of value lines, six E13.5 numbers each, some of them touching.
    std::vector<std::string> lines(8192);
    char number[32];
    for (std::string& line : lines) {
        for (int k = 0; k < 6; ++k) {
            // The magnitude lies between 1E-12 and just under 1E+04, so the exponent prints with
            // two digits: -1.23456E-05 takes 12 characters and the field of 13 keeps a leading
            // blank.
            const double v = (sign(random) ? -1 : 1) * mantissa(random) * std::pow(10.0, exponent(random));
            std::snprintf(number, sizeof number, "%13.5E", v);
            line += number;
        }
        line += '\n';
    }
    const int n = 4096;
    std::string out;
    // The text is flushed once it reaches 4 MB, and the longest dataset adds about 108 KB (1366
    // lines of 79 bytes), so the reserved 8 MB are not outgrown.
    out.reserve(8 << 20);
    qint64 written = 0;
    std::size_t next = 0;
    datasets = 0;
    char text[512];
    // Only flushed bytes count towards the target, so the file ends at or past it, by up to a
    // little over one 4 MB flush, and always after a whole dataset.
    while (written < targetBytes) {
        // Counting from zero, datasets 3, 7, 11 and so on are complex.
        const bool complex = datasets % 4 == 3;
        const int id = datasets + 1;
        // The id varies the header from dataset to dataset: id 125 gives Floor-26, time 10:02:05
        // and a last number of 2250.
        std::snprintf(text, sizeof text,
                      "    -1\n    58\n%d Auto Spectrum Floor-%d\n[UID=bench%d]\n18-Jun-03 10:%02d:%02d\nNONE\nNONE\n"
                      "    2    1    1    1 NONE    %6d   3 NONE         1   3\n"
                      "%5d%10d%5d%13.5E%13.5E%13.5E\n"
                      "   18    0    0    0 Frequency            Hz\n"
                      "   12    0    0    0 Auto                 g^2\n"
                      "    0    0    0    0 NONE                 NONE\n"
                      "    0    0    0    0 NONE                 NONE\n",
                      id, id % 50 + 1, id, (id / 60) % 60, id % 60, id, complex ? 5 : 2, n, 1, 0.0, 0.5,
                      1000.0 + 10 * (id % 300));
        out += text;
        const int numbers = complex ? 2 * n : n;
        // Pool lines are copied whole, so the last one may run past the count: 4096 numbers take
        // 683 lines holding 4098, and the 8192 of a complex dataset take 1366 lines holding 8196.
        for (int k = 0; k < numbers; k += 6)
            out += lines[next++ % lines.size()];
        out += "    -1\n";
        ++datasets;
        if (out.size() >= (4u << 20)) {
            if (file.write(out.data(), static_cast<qint64>(out.size())) != static_cast<qint64>(out.size()))
                return false;
            written += static_cast<qint64>(out.size());
            out.clear();
        }
    }
    if (!out.empty() && file.write(out.data(), static_cast<qint64>(out.size())) != static_cast<qint64>(out.size()))
        return false;
    return true;
}

// Every field of the file between blanks and line ends converted with
// std::from_chars, read in 4 MB blocks; gives the count of numbers and
// their sum.
std::size_t ParseAllNumbers(const QString& path, double& sum)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return 0;
    const std::size_t block = 4 << 20;
    // The spare 4096 bytes hold the unfinished line carried over, so that a full block can still
    // be read behind it.
    std::unique_ptr<char[]> buffer(new char[block + 4096]);
    std::size_t kept = 0, count = 0;
    sum = 0.0;
    for (;;) {
        const qint64 got = file.read(buffer.get() + kept, static_cast<qint64>(block));
        if (got < 0)
            return 0;
        std::size_t end = kept + static_cast<std::size_t>(got);
        // Up to the last line end; the rest waits for the next block.
        std::size_t stop = end;
        // Cutting at a line end keeps a number from being converted in two halves. At the end of
        // the file nothing more can follow, so the remainder is parsed even without a line end.
        if (got > 0) {
            while (stop > 0 && buffer[stop - 1] != '\n')
                --stop;
        }
        const char* p = buffer.get();
        const char* last = p + stop;
        while (p < last) {
            // std::from_chars does not skip leading blanks itself, so they are passed over here.
            while (p < last && (*p == ' ' || *p == '\n' || *p == '\r'))
                ++p;
            if (p == last)
                break;
            double v = 0.0;
            const auto res = std::from_chars(p, last, v);
            // Parsing goes on right where the number stopped, so header text can count too:
            // "18-Jun-03 10:02:05" yields 18 and 10, and the rests "-Jun-03" and ":02:05" are
            // skipped as no numbers.
            if (res.ec == std::errc() && res.ptr != p) {
                sum += v;
                ++count;
                p = res.ptr;
            } else {
                // The character at p is neither a blank nor a line end here, so this moves on by
                // at least one and the outer loop cannot stall.
                while (p < last && *p != ' ' && *p != '\n')
                    ++p;
            }
        }
        if (got == 0)
            break;
        kept = end - stop;
        // The carried-over part may overlap its new place at the front, which memmove allows and
        // memcpy does not.
        std::memmove(buffer.get(), buffer.get() + stop, kept);
        if (kept > 4096)
            return 0; // a line longer than the spare room
    }
    return count;
}

} // namespace

// Writes the file, then times four passes over it one after the other; the value pass depends on
// the indexes the scan leaves in the scanner. A failed step ends the run with 1 before any ratio
// is printed.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!UseBuildBundles())
        return 1;
    const qint64 megabytes = argc > 1 ? std::atoll(argv[1]) : 1024;
    // Its destructor removes the folder with the file, on the early returns as well.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const QString path = dir.filePath(QStringLiteral("bench.unv"));
    int datasets = 0;
    auto start = Clock::now();
    if (!WriteFile(path, megabytes << 20, datasets)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    // Taken from the finished file, not from the size asked for, since the writer overshoots;
    // every MB/s figure below divides this size.
    const double size = static_cast<double>(QFile(path).size()) / (1 << 20);
    std::printf("file: %.0f MB, %d datasets 58 of 4096 values (3 real, 1 complex in 4), written in %.1f s\n", size,
                datasets, Seconds(start));

    // The floor: the file's bytes in 4 MB blocks.
    start = Clock::now();
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        std::unique_ptr<char[]> buffer(new char[4 << 20]);
        // Adding up the last byte of each block makes the result depend on what was read. The file
        // is text with no byte below the line end's 10, so the sum is never 1 and the blank below
        // is not printed.
        unsigned long long sum = 0;
        qint64 got;
        while ((got = file.read(buffer.get(), 4 << 20)) > 0)
            sum += static_cast<unsigned char>(buffer[static_cast<std::size_t>(got - 1)]);
        if (sum == 1)
            std::printf(" ");
    }
    const double floorSeconds = Seconds(start);

    start = Clock::now();
    double parsedSum = 0.0;
    const std::size_t parsed = ParseAllNumbers(path, parsedSum);
    const double parseSeconds = Seconds(start);

    start = Clock::now();
    CUFScanner scanner;
    if (!scanner.ScanFile(path).ok()) {
        std::fprintf(stderr, "the scan failed\n");
        return 1;
    }
    const double scanSeconds = Seconds(start);

    start = Clock::now();
    double checksum = 0.0;
    std::size_t values = 0;
    TAG_UFREADOPTIONS options;
    for (const auto& index : scanner.GetIndexes()) {
        // A fresh block per dataset, so setting it up and releasing its values are part of the
        // measured time.
        CHALVFreqData block;
        block.SetIndex(*index);
        if (!block.Load(dir.path(), &options).ok()) {
            std::fprintf(stderr, "a value read failed at %lld\n", static_cast<long long>(index->GetPosition()));
            return 1;
        }
        values += block.GetValues().size();
        // back() needs at least one value, which each written dataset has. Printing the checksum
        // keeps the values in use.
        checksum += block.GetValues().back().real();
    }
    const double valueSeconds = Seconds(start);

    std::printf("read the bytes   %7.3f s  %8.1f MB/s\n", floorSeconds, size / floorSeconds);
    std::printf("from_chars parse %7.3f s  %8.1f MB/s  (%zu fields read as numbers, sum %g)\n", parseSeconds,
                size / parseSeconds, parsed, parsedSum);
    std::printf("scan             %7.3f s  %8.1f MB/s  (%zu datasets indexed)\n", scanSeconds, size / scanSeconds,
                scanner.GetIndexes().size());
    std::printf("read the values  %7.3f s  %8.1f MB/s  (%zu values, checksum %g)\n", valueSeconds,
                size / valueSeconds, values, checksum);
    // Ratios of times from the same run depend less on the machine than seconds do; 2.0 means
    // twice as long as the pass named after the slash. The value time leaves out the scan.
    PrintRatio("uff.scan/bytes", scanSeconds / floorSeconds);
    PrintRatio("uff.values/bytes", valueSeconds / floorSeconds);
    PrintRatio("uff.from_chars/bytes", parseSeconds / floorSeconds);
    PrintRatio("uff.values/from_chars", valueSeconds / parseSeconds);
    return 0;
}
