// Old .xls workbooks are read (through FreeXL) and written as .xlsx. The
// file is built here byte by byte: a compound file of 512-byte sectors
// (header, one FAT sector, one directory sector) holding a "Workbook"
// stream of BIFF8 records.
#include "core/office/ExcelWrapper.h"
#include "core/office/Workbook.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <utility>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using testing_support::Bytes;

namespace {

QByteArray Record(unsigned type, const QByteArray& data)
{
    return Bytes().u16(type).u16(static_cast<unsigned>(data.size())).raw(data);
}

QByteArray Bof(unsigned kind) { return Record(0x0809, Bytes().u16(0x0600).u16(kind).u16(0x0DBB).u16(0x07CC).u32(0).u32(6)); }
QByteArray Eof() { return Record(0x000A, QByteArray()); }

// Text of 16-bit characters with a count of the given width.
QByteArray Utf16(const QString& text, bool shortCount)
{
    Bytes b;
    if (shortCount)
        b.u8(static_cast<unsigned>(text.size()));
    else
        b.u16(static_cast<unsigned>(text.size()));
    b.u8(1);
    for (const QChar c : text)
        b.u16(c.unicode());
    return b;
}

// A cell format of the number format id.
QByteArray Xf(unsigned format, bool style)
{
    return Record(0x00E0, Bytes().u16(0).u16(format).u16(style ? 0xFFF5 : 0x0001).u8(0x20).u8(0).u8(0).u8(0).u32(0).u32(0).u16(0x20C0));
}

QByteArray Number(unsigned row, unsigned col, unsigned xf, double v) { return Record(0x0203, Bytes().u16(row).u16(col).u16(xf).f64(v)); }
QByteArray Label(unsigned row, unsigned col, unsigned index) { return Record(0x00FD, Bytes().u16(row).u16(col).u16(15).u32(index)); }

// The workbook stream: sheets "Data" (A1 "Name", B1 "Wert ä", A2 1.5,
// B2 100, A3 the date 45292 in format 14) and "Zwei" (A1 0.25).
QByteArray WorkbookStream()
{
    QByteArray data = Bof(0x10) + Record(0x0200, Bytes().u32(0).u32(3).u16(0).u16(3).u16(0)) + Label(0, 0, 0) +
                      Label(0, 1, 1) + Number(1, 0, 15, 1.5) + Number(1, 1, 15, 100.0) + Number(2, 0, 16, 45292.0) + Eof();
    QByteArray two = Bof(0x10) + Record(0x0200, Bytes().u32(0).u32(1).u16(0).u16(1).u16(0)) + Number(0, 0, 15, 0.25) + Eof();
    auto globals = [&](std::uint32_t first, std::uint32_t second) {
        QByteArray g = Bof(0x05) + Record(0x0042, Bytes().u16(1200)) + Record(0x0022, Bytes().u16(0));
        for (int i = 0; i < 15; ++i)
            g += Xf(0, true);
        g += Xf(0, false) + Xf(14, false);
        g += Record(0x0085, Bytes().u32(first).u8(0).u8(0).raw(Utf16(QStringLiteral("Data"), true)));
        g += Record(0x0085, Bytes().u32(second).u8(0).u8(0).raw(Utf16(QStringLiteral("Zwei"), true)));
        g += Record(0x00FC, Bytes().u32(2).u32(2).raw(Utf16(QStringLiteral("Name"), false)).raw(Utf16(QString::fromUtf8("Wert ä"), false)));
        return g + Eof();
    };
    const qsizetype size = globals(0, 0).size();
    QByteArray stream = globals(static_cast<std::uint32_t>(size), static_cast<std::uint32_t>(size + data.size())) + data + two;
    // At least 4096 bytes: a stream of the regular sectors, not the mini stream.
    stream.append(QByteArray(4096 - stream.size(), '\0'));
    return stream;
}

QByteArray CompoundFile(const QByteArray& stream)
{
    const std::uint32_t end = 0xFFFFFFFE, free = 0xFFFFFFFF;
    const int sectors = static_cast<int>((stream.size() + 511) / 512);
    Bytes header;
    header.raw(QByteArray::fromHex("D0CF11E0A1B11AE1")).raw(QByteArray(16, '\0'));
    header.u16(0x3E).u16(3).u16(0xFFFE).u16(9).u16(6).raw(QByteArray(6, '\0'));
    // Directory sectors, FAT sectors, first directory sector, transaction,
    // mini stream cutoff, first mini FAT sector, its count, first DIFAT, its count.
    header.u32(0).u32(1).u32(1).u32(0).u32(4096).u32(end).u32(0).u32(end).u32(0);
    header.u32(0); // the FAT is sector 0
    for (int i = 0; i < 108; ++i)
        header.u32(free);
    Bytes fat;
    fat.u32(0xFFFFFFFD).u32(end); // the FAT itself, the directory
    for (int i = 0; i < sectors; ++i)
        fat.u32(i + 1 < sectors ? static_cast<std::uint32_t>(i + 3) : end);
    while (fat.data().size() < 512)
        fat.u32(free);
    auto entry = [&](const QString& name, unsigned type, std::uint32_t start, std::uint32_t size, std::uint32_t child) {
        Bytes e;
        for (const QChar c : name)
            e.u16(c.unicode());
        e.u16(0);
        e.raw(QByteArray(64 - e.data().size(), '\0'));
        e.u16(static_cast<unsigned>(2 * name.size() + 2)).u8(type).u8(1).u32(free).u32(free).u32(child);
        e.raw(QByteArray(16, '\0')).u32(0).raw(QByteArray(16, '\0')).u32(start).u32(size).u32(0);
        return QByteArray(e);
    };
    QByteArray directory = entry(QStringLiteral("Root Entry"), 5, end, 0, 1) +
                           entry(QStringLiteral("Workbook"), 2, 2, static_cast<std::uint32_t>(sectors * 512), free);
    directory.append(QByteArray(512 - directory.size(), '\0'));
    QByteArray body = stream;
    body.append(QByteArray(sectors * 512 - stream.size(), '\0'));
    return QByteArray(header) + QByteArray(fat) + directory + body;
}

} // namespace

TEST(XlsReader, OldWorkbookIsReadAndWrittenAsXlsx)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.xls"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(CompoundFile(WorkbookStream()));
    }
    CExcelWrapper excel;
    excel.Create(FALSE);
    ASSERT_TRUE(excel.Open(path)) << excel.GetLastError().toStdString();
    ASSERT_EQ(excel.GetSheetCount(), 2);
    EXPECT_EQ(excel.FindSheet(QStringLiteral("Zwei")), 2);
    EXPECT_EQ(excel.GetCellText(1, 1), "Name");
    EXPECT_EQ(excel.GetCellText(1, 2), QString::fromUtf8("Wert ä"));
    EXPECT_EQ(excel.GetCellText(2, 1), "1.5");
    EXPECT_EQ(excel.GetCellText(2, 2), "100");
    EXPECT_EQ(excel.GetCellText(3, 1), "2024/01/01");
    EXPECT_EQ(excel.GetSheetCellText(2, 1, 1), "0.25");
    EXPECT_EQ(excel.GetFullName(), path);

    // Saved in place: as .xlsx beside it; the old file is not touched.
    ASSERT_TRUE(excel.SaveAs(QString(), 43));
    EXPECT_EQ(excel.GetFullName(), path + QLatin1Char('x'));
    CExcelWrapper again;
    again.Create(FALSE);
    ASSERT_TRUE(again.Open(path + QLatin1Char('x')));
    EXPECT_EQ(again.GetSheetCellText(1, 1, 2), QString::fromUtf8("Wert ä"));
    EXPECT_EQ(again.GetSheetCellText(2, 1, 1), "0.25");
}

TEST(XlsReader, DamagedOldWorkbookIsRefusedWithItsName)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cut.xls"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(CompoundFile(WorkbookStream()).left(700));
    }
    CExcelWrapper excel;
    excel.Create(FALSE);
    EXPECT_FALSE(excel.Open(path));
    EXPECT_TRUE(excel.GetLastError().contains(path));
    EXPECT_EQ(excel.GetSheetCount(), -1);
}

// A directory entry states the byte length of its name, at most the 64
// bytes of its name field; a longer one is refused before the file reaches
// FreeXL, which would read that many bytes from the entry.
TEST(XlsReader, DirectoryNameLongerThanItsFieldIsRefused)
{
    QTemporaryDir dir;
    // The directory is the second sector after the header; entry 0 is the
    // root, entry 1 the workbook stream. The name length sits at byte 64.
    for (const auto& [entry, length] : {std::pair{0, 0xFFFF}, std::pair{1, 0xFFFF}, std::pair{1, 66}}) {
        QByteArray file = CompoundFile(WorkbookStream());
        const qsizetype at = 512 + 512 + 128 * entry + 64;
        file[at] = static_cast<char>(length & 0xFF);
        file[at + 1] = static_cast<char>(length >> 8);
        const QString path = dir.filePath(QStringLiteral("long%1-%2.xls").arg(entry).arg(length));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(file);
        }
        try {
            ReadXlsFile(path);
            ADD_FAILURE() << "entry " << entry << " with a name of " << length << " bytes was read";
        } catch (const CWorkbookException& e) {
            EXPECT_EQ(e.GetReason().toStdString(), "its directory has a name longer than its field") << entry << " " << length;
        }
    }
}

// A 1 KiB file whose directory starts at the free-sector mark: FreeXL reads
// its directory from a buffer the file never filled and converts a name of
// any length from it. Its read runs in a child process, so the fault (or a
// refusal) fails that one read and nothing else; a good file reads after it.
TEST(XlsReader, AFileThatFaultsTheLibraryFailsOnlyItsOwnRead)
{
    QTemporaryDir dir;
    QByteArray file = CompoundFile(WorkbookStream()).left(1024);
    for (int i = 0; i < 4; ++i)
        file[0x30 + i] = '\xFF';
    const QString path = dir.filePath(QStringLiteral("free-directory.xls"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(file);
    }
    for (int round = 0; round < 2; ++round) {
        try {
            ReadWorkbookFile(path);
            ADD_FAILURE() << "the damaged file was read";
        } catch (const CWorkbookException& e) {
            EXPECT_EQ(e.GetPath(), path);
        }
    }
    const QString good = dir.filePath(QStringLiteral("good.xls"));
    {
        QFile f(good);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(CompoundFile(WorkbookStream()));
    }
    const Workbook book = ReadWorkbookFile(good);
    ASSERT_EQ(book.sheets.size(), 2u);
    EXPECT_EQ(book.sheets[0].Name(), "Data");
    EXPECT_EQ(book.sheets[0].Cell(1, 2)->text, QString::fromUtf8("Wert ä"));
    EXPECT_EQ(book.sheets[0].Cell(2, 1)->number, 1.5);
    EXPECT_EQ(book.sheets[0].Cell(3, 1)->text, "2024/01/01");
    EXPECT_EQ(book.sheets[1].Cell(1, 1)->number, 0.25);
}

// The workbook limits hold for an old file too.
TEST(XlsReader, LimitsHoldForOldFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.xls"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(CompoundFile(WorkbookStream()));
    }
    WorkbookReadLimits cells;
    cells.maxCells = 5; // the file has 6
    WorkbookReadLimits sheets;
    sheets.maxSheets = 1;
    const struct {
        WorkbookReadLimits limits;
        const char* reason;
    } cases[] = {{cells, "it holds more than 5 cells"}, {sheets, "it lists more than 1 sheets"}};
    for (const auto& c : cases) {
        try {
            ReadXlsFile(path, c.limits);
            ADD_FAILURE() << c.reason << ": read";
        } catch (const CWorkbookException& e) {
            EXPECT_EQ(e.GetReason().toStdString(), c.reason);
        }
    }
    cells.maxCells = 6;
    EXPECT_EQ(ReadXlsFile(path, cells).sheets.size(), 2u);
}

namespace {

// A workbook of small sheets whose dimension records state rows x columns:
// FreeXL keeps a cell for every place of a sheet's stated dimensions.
QByteArray StatedDimensionStream(std::uint32_t rows, unsigned cols, int sheets)
{
    QByteArray sheet = Bof(0x10) + Record(0x0200, Bytes().u32(0).u32(rows).u16(0).u16(cols).u16(0)) +
                       Number(0, 0, 15, 0.25) + Eof();
    auto globals = [&](std::uint32_t first) {
        QByteArray g = Bof(0x05) + Record(0x0042, Bytes().u16(1200)) + Record(0x0022, Bytes().u16(0));
        for (int i = 0; i < 15; ++i)
            g += Xf(0, true);
        g += Xf(0, false);
        for (int i = 0; i < sheets; ++i)
            g += Record(0x0085, Bytes()
                                    .u32(first + static_cast<std::uint32_t>(i * sheet.size()))
                                    .u8(0)
                                    .u8(0)
                                    .raw(Utf16(QStringLiteral("S%1").arg(i), true)));
        return g + Eof();
    };
    QByteArray stream = globals(static_cast<std::uint32_t>(globals(0).size()));
    for (int i = 0; i < sheets; ++i)
        stream += sheet;
    stream.append(QByteArray(std::max<qsizetype>(0, 4096 - stream.size()), '\0'));
    return stream;
}

} // namespace

// The child's budget follows the file: a small file gets little memory and
// time, a large one up to the caps.
TEST(XlsReader, TheReadersBudgetFollowsTheFilesSize)
{
    const XlsChildLimits small = XlsChildLimitsFor(1024);
    EXPECT_LE(small.memoryBytes, qint64(300) << 20);
    EXPECT_LE(small.cpuSeconds, 2);
    EXPECT_GE(small.memoryBytes, qint64(64) << 20); // room for the library itself
    const XlsChildLimits large = XlsChildLimitsFor(qint64(60) << 20);
    EXPECT_EQ(large.memoryBytes, qint64(1) << 30);
    EXPECT_EQ(large.cpuSeconds, 20);
    // Never less for a larger file.
    qint64 lastMemory = 0;
    int lastSeconds = 0;
    for (qint64 bytes : {qint64(0), qint64(4096), qint64(1) << 20, qint64(8) << 20, qint64(32) << 20, qint64(64) << 20}) {
        const XlsChildLimits l = XlsChildLimitsFor(bytes);
        EXPECT_GE(l.memoryBytes, lastMemory) << bytes;
        EXPECT_GE(l.cpuSeconds, lastSeconds) << bytes;
        EXPECT_GT(l.wallMs, qint64(l.cpuSeconds) * 1000) << bytes;
        lastMemory = l.memoryBytes;
        lastSeconds = l.cpuSeconds;
    }
}

// A few KiB whose sheet states the largest dimensions make the library ask
// for some hundred MiB: refused on the small file's budget, while sheets of
// genuine size read.
TEST(XlsReader, ASmallFileStatingHugeSheetsIsRefused)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a sanitizer build gives the reader no cap on its address space";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "a sanitizer build gives the reader no cap on its address space";
#endif
#endif
    QTemporaryDir dir;
    const QString hostile = dir.filePath(QStringLiteral("huge-dimensions.xls"));
    {
        QFile f(hostile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(CompoundFile(StatedDimensionStream(65536, 256, 1)));
    }
    ASSERT_LT(QFileInfo(hostile).size(), 16 * 1024);
    // The library needs some 260 MiB for the one sheet, more than the
    // file's budget.
    EXPECT_THROW(ReadXlsFile(hostile), CWorkbookException);

    const QString genuine = dir.filePath(QStringLiteral("genuine.xls"));
    {
        QFile f(genuine);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(CompoundFile(StatedDimensionStream(2000, 64, 8)));
    }
    const Workbook book = ReadXlsFile(genuine);
    ASSERT_EQ(book.sheets.size(), 8u);
    EXPECT_EQ(book.sheets[7].Cell(1, 1)->number, 0.25);
}

namespace {

// Runs a child under the limits of the .xls reader's child, as it ends
// (0 spinning until its processor time runs out, 1 on a fault, 2 having
// finished, 3 failing), and gives what the reader makes of its end.
QString ChildEnding(int how, const XlsChildLimits& limits)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (const int sig : {SIGSEGV, SIGXCPU})
            std::signal(sig, SIG_DFL);
        LimitXlsChild(limits, 0);
        if (how == 0) {
            volatile unsigned long n = 0;
            for (;;)
                n = n + 1;
        }
        if (how == 1)
            ::raise(SIGSEGV);
        ::_exit(how == 2 ? 0 : 3);
    }
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                       + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return XlsChildFailure(status, cpu, limits);
}

} // namespace

// A reader whose processor time ran out took too long; one that died on a
// fault or failed stopped on damaged data; one that finished has nothing
// to say.
TEST(XlsReader, AReaderStoppedByItsTimeLimitTookTooLong)
{
    ASSERT_TRUE(testing_support::UseEnglishBundle());
    XlsChildLimits limits;
    limits.cpuSeconds = 1;
    limits.wallMs = 60000;
    limits.memoryBytes = qint64(1) << 40;
    const QString damaged = QStringLiteral("its reader stopped on damaged data");
    EXPECT_EQ(ChildEnding(0, limits), QStringLiteral("reading the file took too long"));
    EXPECT_EQ(ChildEnding(1, limits), damaged);
    EXPECT_EQ(ChildEnding(2, limits), QString());
    EXPECT_EQ(ChildEnding(3, limits), damaged);
}
