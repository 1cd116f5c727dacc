// Workbooks without an office program: the helper writes .xlsx files that
// our reader reads back unchanged; the reader takes hand-made files of
// other producers' forms and refuses damaged ones with the file and the
// reason, loading nothing.
#include "core/office/ExcelWrapper.h"
#include "core/office/Workbook.h"

#include "WorkbookFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace workbook_test;

// Column letters count in 26s without a zero digit: 26 is Z, 27 is AA, 53 = 2*26 + 1 is BA, and
// 702 = 26*26 + 26 is ZZ, so 703 needs a third letter.
TEST(ExcelWrapper, CellAddressesRunPastZZ)
{
    const struct {
        int row, col;
        const char* address;
    } cases[] = {{5, 1, "A5"}, {5, 26, "Z5"}, {5, 27, "AA5"}, {3, 53, "BA3"}, {1, 702, "ZZ1"}, {1, 703, "AAA1"},
                 {7, 16384, "XFD7"}};
    for (const auto& c : cases)
        EXPECT_EQ(CExcelWrapper::CellAddress(c.row, c.col), c.address);
}

// Forbidden marks are dropped, not replaced, and what is left is cut to 31 characters: forty n's
// become 31, while a name of exactly 31 stays whole.
TEST(ExcelWrapper, SheetNamesAreCleaned)
{
    EXPECT_EQ(CExcelWrapper::MakeSheetName(QStringLiteral("a/b:c[1]")), "abc1");
    EXPECT_EQ(CExcelWrapper::MakeSheetName(QStringLiteral("w?x*y\\z")), "wxyz");
    const QString forty(40, QLatin1Char('n'));
    EXPECT_EQ(CExcelWrapper::MakeSheetName(forty), QString(31, QLatin1Char('n')));
    EXPECT_EQ(CExcelWrapper::MakeSheetName(QString(31, QLatin1Char('k'))).size(), 31);
}

// The wrapper wants its calls in the order Create, Open, work, Quit. A call made too early reports
// failure by its return value: false for actions, -1 for counts and searches.
TEST(ExcelWrapper, PreconditionsGiveFalseMinusOneOrEmpty)
{
    CExcelWrapper excel;
    EXPECT_FALSE(excel.Open());
    EXPECT_EQ(excel.GetSheetCount(), -1);
    EXPECT_EQ(excel.FindSheet(QStringLiteral("Sheet1")), -1);
    EXPECT_FALSE(excel.SetCellText(1, 1, QStringLiteral("x")));
    EXPECT_TRUE(excel.Create(FALSE));
    // Open without a path starts a new workbook, which already has one sheet, named Sheet1.
    ASSERT_TRUE(excel.Open());
    EXPECT_EQ(excel.GetSheetCount(), 1);
    EXPECT_EQ(excel.GetSheetName(), "Sheet1");
    // The bounds are rows 1 to 1048576, columns 1 to 16384 and at most 32767 characters; each of
    // these calls is one step outside.
    EXPECT_FALSE(excel.SetCellText(0, 1, QStringLiteral("x")));
    EXPECT_FALSE(excel.SetCellText(1048577, 1, QStringLiteral("x")));
    EXPECT_FALSE(excel.SetCellText(1, 16385, QStringLiteral("x")));
    EXPECT_FALSE(excel.SetCellText(1, 1, QString(32768, QLatin1Char('x'))));
    // Reading outside the sheet gives the same empty text as a blank cell, so a caller can't tell
    // the two apart.
    EXPECT_EQ(excel.GetCellText(0, 1), "");
    // Sheet indexes count from 1, so 2 is past the single sheet.
    EXPECT_FALSE(excel.ActivateSheetByIndex(2));
    // Names Excel refuses: in use (without case), too long, forbidden marks.
    EXPECT_FALSE(excel.AddSheet(QStringLiteral("sheet1"), 1));
    // AddSheet refuses a bad name where MakeSheetName would repair it; a caller with a free-form
    // title has to clean it first.
    EXPECT_FALSE(excel.AddSheet(QString(32, QLatin1Char('a')), 1));
    EXPECT_FALSE(excel.AddSheet(QStringLiteral("a:b"), 1));
    EXPECT_FALSE(excel.SaveAs(QString(), 43)); // a new workbook has no name yet
    EXPECT_TRUE(excel.Quit());
    EXPECT_FALSE(excel.Quit());
}

TEST(ExcelWrapper, WrittenWorkbookReadsBackUnchanged)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    // Several texts look like numbers but would change if stored as such: 1.50 would come back as
    // 1.5, 007 as 7, 1E-05 with a small e, and the 18 digits would be rounded. The carriage return
    // and the control character need escaping in XML, and _x0041_ looks like such an escape itself
    // and must not come back as A.
    const QStringList texts = {QStringLiteral("alpha"), QStringLiteral("1.5"), QStringLiteral("100"),
                               QStringLiteral("1e-05"), QStringLiteral("1.50"), QStringLiteral("007"),
                               QStringLiteral("-0.25"), QStringLiteral("1E-05"), QStringLiteral("tab\there"),
                               QStringLiteral("two\nlines"), QStringLiteral("  spaced  "), QString::fromUtf8("日本語 テキスト"),
                               QStringLiteral("<&>\"'"), QStringLiteral("0.1"), QStringLiteral("123456789012345678"),
                               QStringLiteral("TRUE"), QStringLiteral("#N/A"), QStringLiteral("=A1"), QStringLiteral("cr\rhere"), QStringLiteral("ctl\x01x"), QStringLiteral("_x0041_")};
    {
        // The writing wrapper ends with this block, so the checks after it can rest on nothing but
        // the saved file.
        CExcelWrapper excel;
        ASSERT_TRUE(excel.Create(FALSE));
        ASSERT_TRUE(excel.Open());
        for (int i = 0; i < texts.size(); ++i)
            ASSERT_TRUE(excel.SetCellText(i + 1, 2, texts[i]));
        // The second argument is the sheet after which the new one goes, 0 meaning in front of
        // all. The new sheet becomes current, so the texts written before stay on Sheet1 and the
        // next ones go to Data. The final order is Front, Sheet1, Data.
        ASSERT_TRUE(excel.AddSheet(QStringLiteral("Data"), 1));
        ASSERT_TRUE(excel.SetCellText(3, 4, QStringLiteral("on Data")));
        ASSERT_TRUE(excel.SetCellText(1048576, 16384, QStringLiteral("corner")));
        ASSERT_TRUE(excel.AddSheet(QStringLiteral("Front"), 0));
        EXPECT_EQ(excel.GetSheetName(), "Front");
        // Fill, bold, border and widths are written along with the texts to show that they don't
        // disturb them; the checks below look at the texts.
        ASSERT_TRUE(excel.SetInteriorColor(1, 1, 2, 2, 6));
        ASSERT_TRUE(excel.SetFontBold(1, 1, 1, 3, TRUE));
        ASSERT_TRUE(excel.SetBorder(1, 1, 3, 3, CExcelWrapper::kEdgeBottom, 1, 2, -1));
        ASSERT_TRUE(excel.SetCellText(1, 1, QStringLiteral("longest text here")));
        ASSERT_TRUE(excel.AutoFitColumns(1, 3));
        ASSERT_TRUE(excel.SaveAs(path, 43));
        EXPECT_EQ(excel.GetFullName(), path);
    }
    CExcelWrapper excel;
    ASSERT_TRUE(excel.Create(FALSE));
    ASSERT_TRUE(excel.Open(path));
    ASSERT_EQ(excel.GetSheetCount(), 3);
    EXPECT_EQ(excel.FindSheet(QStringLiteral("Front")), 1);
    EXPECT_EQ(excel.FindSheet(QStringLiteral("Sheet1")), 2);
    EXPECT_EQ(excel.FindSheet(QStringLiteral("Data")), 3);
    // FindSheet minds the case, although AddSheet treats names that differ by case alone as the
    // same.
    EXPECT_EQ(excel.FindSheet(QStringLiteral("data")), -1);
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(excel.GetSheetCellText(2, i + 1, 2), texts[i]) << i;
    EXPECT_EQ(excel.GetSheetCellText(3, 3, 4), "on Data");
    EXPECT_EQ(excel.GetSheetCellText(3, 1048576, 16384), "corner");
    EXPECT_EQ(excel.GetSheetCellText(1, 1, 1), "longest text here");
    // There are three sheets; an index past the last gives an empty text, not an error.
    EXPECT_EQ(excel.GetSheetCellText(4, 1, 1), "");
    // The first sheet is current after opening.
    EXPECT_EQ(excel.GetCellText(1, 1), "longest text here");

    // Texts that read back as a number's shortest text are numbers in the
    // file; every other text stays text.
    const Workbook book = ReadWorkbookFile(path);
    // The vector counts from 0, so this is the sheet the wrapper calls 2, Sheet1.
    const WorkbookSheet& sheet = book.sheets[1];
    const QStringList numbers = {QStringLiteral("1.5"), QStringLiteral("100"), QStringLiteral("1e-05"),
                                 QStringLiteral("-0.25"), QStringLiteral("0.1")};
    for (int i = 0; i < texts.size(); ++i) {
        const WorkbookCell* cell = sheet.Cell(i + 1, 2);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->isNumber, numbers.contains(texts[i])) << texts[i].toStdString();
    }
}

// With two sheets the valid indexes are 1 and 2; both 0 and 3 give an empty text. The x lands on
// sheet 2 because AddSheet made that one current.
TEST(ExcelWrapper, TwoSheetWorkbookHasNoThirdSheetCell)
{
    CExcelWrapper excel;
    excel.Create(FALSE);
    ASSERT_TRUE(excel.Open());
    ASSERT_TRUE(excel.AddSheet(QStringLiteral("Second"), 1));
    ASSERT_TRUE(excel.SetCellText(1, 1, QStringLiteral("x")));
    EXPECT_EQ(excel.GetSheetCellText(2, 1, 1), "x");
    EXPECT_EQ(excel.GetSheetCellText(3, 1, 1), "");
    EXPECT_EQ(excel.GetSheetCellText(0, 1, 1), "");
}

TEST(ExcelWrapper, OldXlsNamesAreWrittenAsXlsx)
{
    QTemporaryDir dir;
    CExcelWrapper excel;
    excel.Create(FALSE);
    ASSERT_TRUE(excel.Open());
    excel.SetCellText(1, 1, QStringLiteral("kept"));
    // With any of these formats old43.xls and its like are saved as old43.xlsx. GetFullName then
    // reports the name really used, and no file appears under the name asked for.
    for (const int format : {43, 56, 61}) {
        const QString xls = dir.filePath(QStringLiteral("old%1.xls").arg(format));
        ASSERT_TRUE(excel.SaveAs(xls, format));
        EXPECT_EQ(excel.GetFullName(), xls + QLatin1Char('x'));
        EXPECT_FALSE(QFile::exists(xls));
        EXPECT_EQ(ReadWorkbookFile(xls + QLatin1Char('x')).sheets[0].Cell(1, 1)->text, "kept");
    }
    // The refused save must not change the name held, since the save without a name further down
    // relies on it.
    EXPECT_FALSE(excel.SaveAs(dir.filePath(QStringLiteral("a.csv")), 6));
    // Saved in place: under the name it has now.
    excel.SetCellText(1, 1, QStringLiteral("again"));
    // The last successful save in the loop was with format 61, so an empty name means old61.xlsx.
    ASSERT_TRUE(excel.SaveAs(QString(), 43));
    EXPECT_EQ(ReadWorkbookFile(dir.filePath(QStringLiteral("old61.xlsx"))).sheets[0].Cell(1, 1)->text, "again");
    // The ending decides, without regard to case; no such file needs to exist.
    EXPECT_TRUE(IsExcelFile(QStringLiteral("A.XLS")));
    EXPECT_TRUE(IsExcelFile(QStringLiteral("a.xlsx")));
    EXPECT_FALSE(IsExcelFile(QStringLiteral("a.xlsm")));
}

TEST(ExcelWrapper, FailedSaveKeepsTheOldFileAndLeavesNothingBeside)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keep.xlsx"));
    Workbook good;
    good.sheets.emplace_back(QStringLiteral("S"));
    good.sheets[0].SetText(1, 1, QStringLiteral("old"));
    WriteXlsxFile(good, path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    // The first sheet is good and the second has a name with brackets, which WriteXlsxFile refuses
    // instead of cleaning, naming it in the reason.
    Workbook bad = good;
    bad.sheets.emplace_back(QStringLiteral("bad[name]"));
    try {
        WriteXlsxFile(bad, path);
        FAIL() << "no error";
    } catch (const CWorkbookException& e) {
        EXPECT_EQ(e.GetPath(), path);
        EXPECT_TRUE(e.GetReason().contains(QLatin1String("bad[name]")));
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    // Hidden files are listed too, so a temporary file left by the failed save would show up.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("keep.xlsx")});

    CExcelWrapper excel;
    excel.Create(FALSE);
    ASSERT_TRUE(excel.Open());
    // Where WriteXlsxFile throws, the wrapper returns false and keeps the message for
    // GetLastError.
    EXPECT_FALSE(excel.SaveAs(dir.filePath(QStringLiteral("no/such/folder/b.xlsx")), 43));
    EXPECT_TRUE(excel.GetLastError().contains(QLatin1String("b.xlsx")));
}

// ---------------------------------------------------------------- reader fixtures

namespace {

// The count claims far more strings than the three present, so it can't be used to reserve memory.
// String 1 must join its two runs but leave out the phonetic text FURI, and _x000D_ in string 2
// stands for a carriage return.
const QByteArray kStrings =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"999999999\" uniqueCount=\"3\">"
    "<si><t>Plain</t></si>"
    "<si><r><rPr><b/></rPr><t>Bold</t></r><r><t xml:space=\"preserve\"> part</t></r>"
    "<rPh sb=\"0\" eb=\"4\"><t>FURI</t></rPh><phoneticPr fontId=\"1\"/></si>"
    "<si><t>Line_x000D_break</t></si>"
    "</sst>";

// Styles 1 and 2 are dates, by a built-in and a custom format. Style 3 is not: the letters y and d
// in its code are inside quotes. The date format in cellStyleXfs must not be taken for style 0 of
// the cells.
const QByteArray kStyles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"yyyy/mm/dd\\ hh:mm\"/>"
    "<numFmt numFmtId=\"165\" formatCode=\"&quot;Qty by day&quot;\\ 0.00\"/></numFmts>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"14\"/></cellStyleXfs>"
    "<cellXfs count=\"4\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/></cellXfs>"
    "</styleSheet>";

// A row or cell without a reference follows the one before it: the inline text after B1 is C1, and
// the second row is row 2. Row 3 is skipped, and H4 has no value.
const QByteArray kRows =
    "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
    "<c t=\"inlineStr\"><is><t>Inline</t></is></c></row>"
    "<row><c><v>1.5</v></c><c t=\"b\"><v>1</v></c><c t=\"e\"><v>#N/A</v></c><c t=\"s\"><v>2</v></c></row>"
    "<row r=\"4\"><c r=\"A4\" s=\"1\"><v>45292</v></c><c r=\"B4\" s=\"2\"><v>45292.5</v></c>"
    "<c r=\"C4\" s=\"3\"><v>2.5</v></c><c r=\"D4\"><v>0.30000000000000004</v></c>"
    "<c r=\"E4\" t=\"str\"><f>A1</f><v>Plain</v></c>"
    "<c r=\"F4\" t=\"inlineStr\"><is><r><t>in</t></r><r><rPr><i/></rPr><t>line</t></r></is></c>"
    "<c r=\"G4\" s=\"1\"><v>61</v></c><c r=\"H4\"/><c r=\"I4\" t=\"b\"><v>0</v></c></row>";

} // namespace

TEST(WorkbookReader, ReadsTheFormsOfOtherProducers)
{
    const Workbook book = ReadXlsxData(ZipBytes(OneSheetBook(SheetXml(kRows), kStrings, kStyles)), QStringLiteral("x.xlsx"));
    ASSERT_EQ(book.sheets.size(), 1u);
    const WorkbookSheet& s = book.sheets[0];
    EXPECT_EQ(s.Name(), "First");
    // A missing cell gets a text of its own, so it can't be mistaken for a cell with an empty
    // text.
    auto text = [&](int r, int c) {
        const WorkbookCell* cell = s.Cell(r, c);
        return cell ? cell->Text() : QStringLiteral("<none>");
    };
    EXPECT_EQ(text(1, 1), "Plain");
    EXPECT_EQ(text(1, 2), "Bold part");
    EXPECT_EQ(text(1, 3), "Inline");
    EXPECT_EQ(text(2, 1), "1.5");
    EXPECT_EQ(text(2, 2), "TRUE");
    EXPECT_EQ(text(2, 3), "#N/A");
    EXPECT_EQ(text(2, 4), "Line\rbreak");
    // Dates come out in a fixed form, not by the format's code: style 2 asks for hours and
    // minutes, yet the text has seconds. The half in 45292.5 is half a day, hence 12:00:00.
    EXPECT_EQ(text(4, 1), "2024/01/01");
    EXPECT_EQ(text(4, 2), "2024/01/01 12:00:00");
    EXPECT_EQ(text(4, 3), "2.5");
    // Rounding to 15 significant digits removes the tail of 0.30000000000000004.
    EXPECT_EQ(text(4, 4), "0.3");
    EXPECT_EQ(text(4, 5), "Plain");
    EXPECT_EQ(text(4, 6), "inline");
    // The 1900 date system counts a 29 February 1900 that never existed as day 60, so day 61 is 1
    // March.
    EXPECT_EQ(text(4, 7), "1900/03/01");
    EXPECT_EQ(text(4, 8), "<none>");
    EXPECT_EQ(text(4, 9), "FALSE");
    // Three cells in row 1, four in row 2 and eight in row 4; the empty H4 isn't counted.
    EXPECT_EQ(s.CellCount(), 15u);
}

// The dimension claims 1048576 * 16384 cells, over 17 billion, but holds one. Storage has to
// follow the cells found, not the claim.
TEST(WorkbookReader, DimensionClaimsAllocateNothing)
{
    const QByteArray sheet =
        "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<dimension ref=\"A1:XFD1048576\"/><sheetData><row r=\"1048576\" spans=\"1:16384\"><c r=\"XFD1048576\"><v>7</v></c></row>"
        "</sheetData></worksheet>";
    const Workbook book = ReadXlsxData(ZipBytes(OneSheetBook(sheet)), QStringLiteral("x.xlsx"));
    EXPECT_EQ(book.sheets[0].CellCount(), 1u);
    EXPECT_EQ(book.sheets[0].Cell(1048576, 16384)->Text(), "7");
}

TEST(WorkbookReader, DamagedWorkbooksNameTheFileAndTheReason)
{
    const Parts good = OneSheetBook(SheetXml(kRows), kStrings, kStyles);
    const QByteArray goodBytes = ZipBytes(good);
    Parts missing = good;
    // The part goes but the relationship to it stays, so the reader finds a target with nothing
    // behind it.
    missing.erase(std::remove_if(missing.begin(), missing.end(),
                                 [](const auto& p) { return p.first == QLatin1String("xl/worksheets/sheet1.xml"); }),
                  missing.end());
    // Each reason is a fragment that the real one must contain. The numbers lie just or far past a
    // bound: column XFE is 16385 of 16384, and shared string 3 is the first beyond a table of
    // three counted from 0.
    const struct {
        const char* what;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"not a zip", QByteArray("just some text that is no archive"), "not a zip archive"},
        {"truncated", goodBytes.left(goodBytes.size() / 2), "zip"},
        {"truncated at the end", goodBytes.left(goodBytes.size() - 10), "xl/workbook.xml is missing"},
        {"missing sheet part", ZipBytes(missing), "xl/worksheets/sheet1.xml is missing"},
        {"row 2,000,000", ZipBytes(OneSheetBook(SheetXml("<row r=\"2000000\"><c><v>1</v></c></row>"))), "row 2000000"},
        {"cell in row 2,000,000", ZipBytes(OneSheetBook(SheetXml("<row><c r=\"A2000000\"><v>1</v></c></row>"))), "row 2000000"},
        {"column XFE", ZipBytes(OneSheetBook(SheetXml("<row><c r=\"XFE1\"><v>1</v></c></row>"))), "column 16385"},
        {"shared string beyond the table", ZipBytes(OneSheetBook(SheetXml("<row><c t=\"s\"><v>3</v></c></row>"), kStrings)), "shared string 3"},
        {"broken XML", ZipBytes(OneSheetBook(SheetXml("<row><c><v>1</c></row>"))), "broken XML"},
        {"bad number", ZipBytes(OneSheetBook(SheetXml("<row><c><v>12abc</v></c></row>"))), "bad number"},
    };
    for (const auto& c : cases) {
        try {
            ReadXlsxData(c.bytes, QStringLiteral("damaged.xlsx"));
            // ADD_FAILURE records the failure and lets the loop go on, where FAIL would end the
            // test at the first bad case.
            ADD_FAILURE() << c.what << ": no error";
        } catch (const CWorkbookException& e) {
            EXPECT_EQ(e.GetPath(), "damaged.xlsx") << c.what;
            EXPECT_TRUE(e.GetReason().contains(QLatin1String(c.reason))) << c.what << ": " << e.GetReason().toStdString();
            EXPECT_TRUE(e.Message().contains(QLatin1String("damaged.xlsx"))) << c.what;
        }
    }
    // A sheet part above the size bound.
    WorkbookReadLimits limits;
    // The same bytes read well under the default limits, so the refusal comes from this bound
    // alone.
    limits.maxPartBytes = 100;
    try {
        ReadXlsxData(goodBytes, QStringLiteral("big.xlsx"), limits);
        ADD_FAILURE() << "no error";
    } catch (const CWorkbookException& e) {
        EXPECT_TRUE(e.GetReason().contains(QLatin1String("larger than 100 bytes"))) << e.GetReason().toStdString();
    }
}

// Open may replace the workbook held only once the new one has been read in full; otherwise a bad
// file would cost the user unsaved work, here the text in A1.
TEST(WorkbookReader, FailedOpenKeepsTheWorkbookHeld)
{
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("bad.xlsx"));
    WriteZip(bad, OneSheetBook(SheetXml("<row r=\"2000000\"><c><v>1</v></c></row>")));
    CExcelWrapper excel;
    excel.Create(FALSE);
    ASSERT_TRUE(excel.Open());
    excel.SetCellText(1, 1, QStringLiteral("still here"));
    EXPECT_FALSE(excel.Open(bad));
    EXPECT_TRUE(excel.GetLastError().contains(bad));
    EXPECT_TRUE(excel.GetLastError().contains(QLatin1String("row 2000000")));
    EXPECT_EQ(excel.GetCellText(1, 1), "still here");
    EXPECT_FALSE(excel.Open(dir.filePath(QStringLiteral("none.xlsx"))));
}

// Numbers are written with at most 15 significant digits, so 0.1 + 0.2 gives 0.3 and the sixteen
// digits of 1234567890123456 are rounded and take an exponent. An exponent has at least two
// digits.
TEST(WorkbookNumbers, ShortestTextsOfNumbers)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {{1.5, "1.5"}, {100, "100"}, {1e-5, "1e-05"}, {0.1 + 0.2, "0.3"}, {1.0 / 3, "0.333333333333333"},
                 {0.0001, "0.0001"}, {1e20, "1e+20"}, {-2.5, "-2.5"}, {123456789012345.0, "123456789012345"},
                 {1234567890123456.0, "1.23456789012346e+15"}};
    for (const auto& c : cases)
        EXPECT_EQ(NumberText(c.value), c.text);
    double v = 0;
    EXPECT_TRUE(TextIsNumber(QStringLiteral("1e-05"), v));
    EXPECT_EQ(v, 1e-5);
    // A text counts as a number just when writing that number gives the same text again: 1e-5 is
    // refused since it would come back as 1e-05, and +1 since it would lose its sign.
    for (const char* text : {"1.50", "+1", " 1", "1e-5", "inf", "nan", "0x10", "", "1,5"})
        EXPECT_FALSE(TextIsNumber(QString::fromLatin1(text), v)) << text;
}
