// Writes a workbook of 100,000 rows of 10 cells (8 numbers and 2 texts per
// row, unless a row count is given) into a temporary folder with the
// workbook helper, then times, on one core:
//   - inflating the sheet XML alone (the floor),
//   - reading the whole workbook back with the reader,
// and prints the read time against the floor. The file is deleted at the
// end unless a path for it is given: bench_xlsx [rows [path]].
#include "core/office/ExcelWrapper.h"
#include "core/office/Workbook.h"
#include "BenchRatio.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include <unzip.h>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// Inflates one part of the archive; gives its size, -1 on failure.
qint64 Inflate(const QString& path, const char* part)
{
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    if (!zip)
        return -1;
    qint64 total = -1;
    if (unzLocateFile(zip, part, 1) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
        std::vector<char> buffer(1 << 18);
        total = 0;
        int n;
        while ((n = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0)
            total += n;
        if (n < 0)
            total = -1;
        unzCloseCurrentFile(zip);
    }
    unzClose(zip);
    return total;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    constexpr int columns = 10;
    QTemporaryDir dir;
    const QString path = argc > 2 ? QString::fromLocal8Bit(argv[2]) : dir.filePath(QStringLiteral("bench.xlsx"));

    std::mt19937 random(12345);
    std::uniform_real_distribution<double> value(0.0, 1000.0);
    auto t = Clock::now();
    {
        CExcelWrapper excel;
        excel.Create(FALSE);
        excel.Open();
        for (int r = 1; r <= rows; ++r) {
            for (int c = 1; c <= 8; ++c)
                excel.SetCellText(r, c, NumberText(value(random)));
            excel.SetCellText(r, 9, QStringLiteral("Subsystem %1-F").arg(r % 500));
            excel.SetCellText(r, 10, QStringLiteral("row %1").arg(r));
        }
        const double fill = Seconds(t);
        t = Clock::now();
        if (!excel.SaveAs(path, 43)) {
            std::fprintf(stderr, "cannot write: %s\n", qPrintable(excel.GetLastError()));
            return 1;
        }
        std::printf("fill %d x %d cells:     %8.3f s\n", rows, columns, fill);
        std::printf("write .xlsx:             %8.3f s (%lld bytes)\n", Seconds(t), static_cast<long long>(QFile(path).size()));
    }

    // The reader's default limits fit the program's own workbooks; this one
    // is larger on purpose, so it is read with limits that fit it.
    WorkbookReadLimits limits;
    limits.maxCells = static_cast<qint64>(rows) * columns + 1000;
    limits.maxPartBytes = qint64(1) << 30;
    limits.maxTotalBytes = qint64(2) << 30;
    limits.maxFileBytes = qint64(1) << 30;

    // Best of three for each, the floor first.
    double floor = 1e9, read = 1e9;
    qint64 xmlBytes = 0;
    std::size_t cells = 0;
    for (int i = 0; i < 3; ++i) {
        t = Clock::now();
        xmlBytes = Inflate(path, "xl/worksheets/sheet1.xml");
        floor = std::min(floor, Seconds(t));
        t = Clock::now();
        const Workbook book = ReadWorkbookFile(path, limits);
        read = std::min(read, Seconds(t));
        cells = book.sheets.empty() ? 0 : book.sheets[0].CellCount();
    }
    if (xmlBytes < 0 || cells != static_cast<std::size_t>(rows) * columns) {
        std::fprintf(stderr, "read back %zu cells\n", cells);
        return 1;
    }
    std::printf("inflate sheet XML:       %8.3f s (%lld bytes)\n", floor, static_cast<long long>(xmlBytes));
    std::printf("read workbook:           %8.3f s (%zu cells)\n", read, cells);
    std::printf("read / inflate:          %8.2f x\n", read / floor);
    PrintRatio("xlsx.read/inflate", read / floor);
    return 0;
}
