// Workbooks made to exhaust the reader: many sheets naming one part, parts
// that unpack to far more than they weigh, more cells than any of the
// program's workbooks holds. Each is refused with its reason; the limits
// hold for the file as a whole, not only for each part.
#include "WorkbookFixtures.h"

#include "core/office/Workbook.h"

#include <gtest/gtest.h>

using namespace workbook_test;

namespace {

// A workbook whose sheets "S1".."Sn" all name the one sheet part given.
Parts SheetsOnOnePart(int sheets, const QByteArray& sheetXml)
{
    Parts parts = OneSheetBook(sheetXml);
    QByteArray list;
    for (int i = 1; i <= sheets; ++i)
        list += "<sheet name=\"S" + QByteArray::number(i) + "\" sheetId=\"" + QByteArray::number(i) + "\" r:id=\"rId1\"/>";
    for (auto& [name, bytes] : parts)
        if (name == QLatin1String("xl/workbook.xml"))
            bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>" +
                    list + "</sheets></workbook>";
    return parts;
}

// A sheet part of rows x columns numeric cells: the value is the column,
// or 1 in every cell.
QByteArray NumberRows(int rows, int columns, bool ones = false)
{
    QByteArray row = "<row>";
    for (int c = 1; c <= columns; ++c)
        row += "<c><v>" + QByteArray::number(ones ? 1 : c) + "</v></c>";
    row += "</row>";
    return SheetXml(row.repeated(rows));
}

QString RefusalOf(const QByteArray& bytes, const WorkbookReadLimits& limits = {})
{
    try {
        ReadXlsxData(bytes, QStringLiteral("hostile.xlsx"), limits);
    } catch (const CWorkbookException& e) {
        return e.GetReason();
    }
    return QString();
}

} // namespace

// 40 sheets on one part of 64 rows of 16,000 numbers: some 470 times smaller
// packed than unpacked. Refused by the size of the part, read once.
TEST(WorkbookLimits, ManySheetsOnOneLargePartAreRefused)
{
    const QByteArray bytes = ZipBytes(SheetsOnOnePart(40, NumberRows(64, 16000, true)));
    ASSERT_LT(bytes.size(), 200 * 1024);
    EXPECT_EQ(RefusalOf(bytes), "the part xl/worksheets/sheet1.xml is larger than 8388608 bytes");
}

// Sheets naming the same part share what was read of it; each counts its
// cells towards the limit of the workbook.
TEST(WorkbookLimits, SheetsOnOnePartShareItAndCountTheirCells)
{
    // 25 rows of 1,000 cells: 25,000 cells a sheet.
    const QByteArray part = NumberRows(25, 1000);
    const Workbook book = ReadXlsxData(ZipBytes(SheetsOnOnePart(20, part)), QStringLiteral("shared.xlsx"));
    ASSERT_EQ(book.sheets.size(), 20u);
    EXPECT_EQ(book.sheets[0].Name(), "S1");
    EXPECT_EQ(book.sheets[19].Name(), "S20");
    ASSERT_NE(book.sheets[19].Cell(25, 1000), nullptr);
    EXPECT_EQ(book.sheets[19].Cell(25, 1000)->number, 1000.0);
    EXPECT_EQ(book.sheets[19].CellCount(), 25000u);

    // 21 sheets hold 525,000 cells, over the 500,000 of the default limit.
    EXPECT_EQ(RefusalOf(ZipBytes(SheetsOnOnePart(21, part))), "it holds more than 500000 cells");
    WorkbookReadLimits few;
    few.maxCells = 60000;
    EXPECT_EQ(RefusalOf(ZipBytes(SheetsOnOnePart(3, part)), few), "it holds more than 60000 cells");
}

TEST(WorkbookLimits, FileWideLimitsRefuseTheFile)
{
    const QByteArray small = NumberRows(2, 3);
    // 9 MiB of blanks in the sheet part: a few KiB packed.
    QByteArray blanks = small;
    blanks.insert(blanks.indexOf("<sheetData>"), QByteArray(9 << 20, ' '));
    WorkbookReadLimits large;
    large.maxPartBytes = 16 << 20;
    const QByteArray blankBytes = ZipBytes(OneSheetBook(blanks));
    ASSERT_LT(blankBytes.size(), 64 * 1024);
    WorkbookReadLimits total;
    total.maxTotalBytes = 3000;
    const struct {
        const char* what;
        QByteArray bytes;
        WorkbookReadLimits limits;
        QString reason;
    } cases[] = {
        {"blanks", blankBytes, {}, "the part xl/worksheets/sheet1.xml is larger than 8388608 bytes"},
        {"300 sheets", ZipBytes(SheetsOnOnePart(300, small)), {}, "it lists more than 256 sheets"},
        // The parts together: package and workbook relationships, workbook,
        // then the sheet part, which no longer fits.
        {"bytes in all", ZipBytes(OneSheetBook(NumberRows(30, 20))), total, "its parts unpack to more than 3000 bytes in all"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RefusalOf(c.bytes, c.limits), c.reason) << c.what;
    // Within larger limits the same files are good.
    EXPECT_EQ(ReadXlsxData(blankBytes, QStringLiteral("blanks.xlsx"), large).sheets[0].CellCount(), 6u);
    EXPECT_EQ(ReadXlsxData(ZipBytes(SheetsOnOnePart(256, small)), QStringLiteral("many.xlsx")).sheets.size(), 256u);
}
