// The converters between data text files and workbook sheets: the layout
// of each data type on the sheet, the way back to the same text, and the
// messages of files they cannot convert.
#include "core/office/ExcelConverters.h"

#include "core/elements/StdioFile.h"
#include "core/modeldb/ModelData.h"
#include "platform/ScopedHook.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

// The labels expected in column A. The text files name only the limits 100 and 1000, so the
// converter has to supply the nine centres between them.
const QStringList kThirdOctaves = {"100", "125", "160", "200", "250", "315", "400", "500", "630", "800", "1000"};

// The header is three lines long, which puts the data type line that follows it on row 4 of the
// sheet.
QString Header(const char* kind) { return QStringLiteral("#@ 2024/01/02 03:04:05 VARNO 2.1.1 [%1]\n# D:/data/f.txt\n#\n").arg(kind); }

// Values v1 .. v11 of a block, as texts with a tag.
QString Values(const QString& tag, int count = 11)
{
    // Tag and band number are joined as text: band 1 of tag 1 is 1.1e-03 and band 10 is 1.10e-03.
    // As numbers the two are equal, so a round trip that reformats the values is noticed.
    QString line;
    for (int k = 1; k <= count; ++k)
        line += QStringLiteral("\t%1.%2e-03").arg(tag).arg(k);
    return line;
}

// One heading covers two value lines, the second with the names swapped. The tests compare the
// complete text after a round trip, so every tab and blank line here is part of the expectation.
const QString kClf = Header("CLF") +
    "#CLFs Data\n[CLF set]\nTHIRD_OCTAVE_FREQUENCY_DOMAIN\n100\n1000\nFloor-F\nCabin-\n\n\n[CLFs]\n"
    "[CLF [Floor-F <-> Cabin-]]\t36\nFloor-F\tCabin-" + Values("1") + "\nCabin-\tFloor-F" + Values("2") + "\n";

const QString kDlf = Header("DLF") +
    "#Total DLFs Data\n[Damping]\nTHIRD_OCTAVE_FREQUENCY_DOMAIN\n100\n1000\nFloor-F\nCabin-\n\n\n[Total DLFs]\n"
    "[Total DLF [Floor-F]]\t42\nFloor-F" + Values("3") + "\n[Total DLF [Cabin-]]\t42\nCabin-" + Values("4") + "\n";

// Floor-F stands once in the list of names but has two blocks. The number after the heading tells
// them apart: blocks with 3 go under "#IP" on the sheet, the one with 5 under "#IE".
const QString kInputPowers = Header("IP") +
    "#Input Power Data\n[Powers]\nTHIRD_OCTAVE_FREQUENCY_DOMAIN\n100\n1000\nFloor-F\nDash-F\n\n\n[Input powers]\n"
    "[Floor-F]\t3\nFloor-F" + Values("5") + "\n[Dash-F]\t3\nDash-F" + Values("6") +
    "\n[Floor-F]\t5\nFloor-F" + Values("7") + "\n";

// A total DLF file of 21 user-defined bands (centres 10 to 210).
QString UserBandFile(int bandLines)
{
    QString text = Header("DLF") + "#Total DLFs Data\n[User]\nUSER_DEFINED_FREQUENCY_DOMAIN\n10\n210\n";
    // Each line gives centre, lower and upper limit: k = 1 gives 10, 5, 15 and k = 21 gives 210,
    // 205, 215. The domain end 210 and the 21 values stay fixed, so a smaller bandLines makes a
    // file that lacks its last bands.
    for (int k = 1; k <= bandLines; ++k)
        text += QStringLiteral("%1\t%2\t%3\n").arg(10 * k).arg(10 * k - 5).arg(10 * k + 5);
    return text + "Floor-F\n\n\n[Total DLFs]\n[Total DLF [Floor-F]]\t42\nFloor-F" + Values("8", 21) + "\n";
}

// Each test gets a new fixture and with it a new env. Convert and BackToText share the name
// book.xlsx in its folder, so a test has to make that workbook, by Convert or WriteSheet, before
// it calls BackToText.
class Converters : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return env.tempPath() + QLatin1Char('/') + name; }

    // Writes the text with CR LF line ends.
    QString WriteText(const QString& name, const QString& text) const
    {
        QFile f(Path(name));
        // An ASSERT cannot be used here because it returns without a value; the same holds for
        // BackToText.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // replace works in place, hence the copy of the constant text.
        f.write(QString(text).replace(QLatin1Char('\n'), QLatin1String("\r\n")).toUtf8());
        return Path(name);
    }
    static QString ReadText(const QString& path)
    {
        QFile f(path);
        // A file that cannot be opened gives an empty text and so shows up as a mismatch. Line
        // ends are kept as stored, which is why expected texts go through Crlf.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // The workbook of the files as a helper opens it.
    void Convert(const QStringList& files, CExcelWrapper& book)
    {
        {
            // The inner block destroys the converter before book opens the workbook it has
            // written.
            ZuText2Excel converter;
            ASSERT_TRUE(converter.Convert(Path(QStringLiteral("book.xlsx")), files).ok());
        }
        ASSERT_TRUE(book.Create(FALSE));
        ASSERT_TRUE(book.Open(Path(QStringLiteral("book.xlsx"))));
    }
    void ExpectLabels(const CExcelWrapper& book, int firstRow)
    {
        for (int k = 0; k < kThirdOctaves.size(); ++k)
            EXPECT_EQ(book.GetCellText(firstRow + k, 1), kThirdOctaves[k]) << k;
        // The row below the last label has to be empty: with firstRow 11 the labels fill rows 11
        // to 21 and row 22 is checked.
        EXPECT_EQ(book.GetCellText(firstRow + static_cast<int>(kThirdOctaves.size()), 1), "");
    }
    // Converts the workbook back and gives the text of sheet n.
    QString BackToText(int sheet, const CModelData* model = nullptr)
    {
        ZuExcel2Text converter(model);
        EXPECT_TRUE(converter.Convert(Path(QStringLiteral("book.xlsx")), sheet).ok());
        EXPECT_EQ(converter.GetFiles().size(), 1);
        // The converter chooses this name itself, from the base name of the workbook and the sheet
        // number counted from 1.
        return ReadText(Path(QStringLiteral("book_%1.txt").arg(sheet)));
    }
    // The parameter is a copy that replace may change. It must hold plain line feeds, as an
    // existing CR LF would get a second CR.
    static QString Crlf(QString text) { return text.replace(QLatin1Char('\n'), QLatin1String("\r\n")); }

    testing_support::TestEnvironment env;
};

} // namespace

TEST_F(Converters, ClfFileGivesTwoNameRowsAndTheReverseInTheNextColumn)
{
    CExcelWrapper book;
    Convert({WriteText(QStringLiteral("clf.txt"), kClf)}, book);
    EXPECT_EQ(book.GetCellText(1, 1), "#@ 2024/01/02 03:04:05 VARNO 2.1.1 [CLF]");
    EXPECT_EQ(book.GetCellText(4, 1), "#CLFs Data");
    EXPECT_EQ(book.GetCellText(5, 1), "CLF set");
    EXPECT_EQ(book.GetCellText(6, 1), "100");
    EXPECT_EQ(book.GetCellText(6, 2), "1000");
    // Rows 7 and 8 are for the limits of user-defined bands. Third octaves give only the first and
    // last centre, side by side in row 6.
    EXPECT_EQ(book.GetCellText(7, 1), "");
    EXPECT_EQ(book.GetCellText(10, 1), "");
    // The two names take rows 10 and 11, so the values start in row 12 and the eleventh lands in
    // 12 + 10 = 22.
    EXPECT_EQ(book.GetCellText(10, 2), "Floor-F");
    EXPECT_EQ(book.GetCellText(11, 2), "Cabin-");
    EXPECT_EQ(book.GetCellText(12, 2), "1.1e-03");
    EXPECT_EQ(book.GetCellText(22, 2), "1.11e-03");
    EXPECT_EQ(book.GetCellText(10, 3), "Cabin-");
    EXPECT_EQ(book.GetCellText(11, 3), "Floor-F");
    EXPECT_EQ(book.GetCellText(12, 3), "2.1e-03");
    ExpectLabels(book, 12);
    EXPECT_EQ(BackToText(1), Crlf(kClf));
}

TEST_F(Converters, TotalDlfFileGivesOneColumnPerSubsystem)
{
    CExcelWrapper book;
    Convert({WriteText(QStringLiteral("dlf.txt"), kDlf)}, book);
    // With a single name row the values begin one row higher than for CLFs and end in row 21.
    EXPECT_EQ(book.GetCellText(10, 2), "Floor-F");
    EXPECT_EQ(book.GetCellText(11, 2), "3.1e-03");
    EXPECT_EQ(book.GetCellText(21, 2), "3.11e-03");
    EXPECT_EQ(book.GetCellText(10, 3), "Cabin-");
    EXPECT_EQ(book.GetCellText(21, 3), "4.11e-03");
    ExpectLabels(book, 11);
    EXPECT_EQ(BackToText(1), Crlf(kDlf));
}

TEST_F(Converters, InputPowersGroupByKind)
{
    CExcelWrapper book;
    Convert({WriteText(QStringLiteral("ip.txt"), kInputPowers)}, book);
    // "#IP": two columns from row 10, labels in rows 11 to 21.
    EXPECT_EQ(book.GetCellText(10, 1), "#IP");
    EXPECT_EQ(book.GetCellText(10, 2), "Floor-F");
    EXPECT_EQ(book.GetCellText(10, 3), "Dash-F");
    EXPECT_EQ(book.GetCellText(21, 3), "6.11e-03");
    ExpectLabels(book, 11);
    // "#IE" after one empty row.
    EXPECT_EQ(book.GetCellText(22, 1), "");
    EXPECT_EQ(book.GetCellText(23, 1), "#IE");
    EXPECT_EQ(book.GetCellText(23, 2), "Floor-F");
    EXPECT_EQ(book.GetCellText(23, 3), "");
    EXPECT_EQ(book.GetCellText(24, 2), "7.1e-03");
    EXPECT_EQ(book.GetCellText(24, 1), "100");
    // The text comes back unchanged because kInputPowers already has both blocks of the first kind
    // before the block of the second, the order in which the groups stand on the sheet.
    EXPECT_EQ(BackToText(1), Crlf(kInputPowers));
}

TEST_F(Converters, UserDefinedBandsFillColumnsAToU)
{
    CExcelWrapper book;
    Convert({WriteText(QStringLiteral("user.txt"), UserBandFile(21))}, book);
    // Each band has a column of its own with centre, lower and upper limit in rows 6 to 8, so band
    // 21 ends up in column U.
    EXPECT_EQ(book.GetCellText(6, 1), "10");
    EXPECT_EQ(book.GetCellText(7, 1), "5");
    EXPECT_EQ(book.GetCellText(8, 1), "15");
    EXPECT_EQ(book.GetCellText(6, 21), "210");
    EXPECT_EQ(book.GetCellText(8, 21), "215");
    EXPECT_EQ(book.GetCellText(6, 22), "");
    // The centres appear a second time as row labels, from row 11 to 11 + 20 = 31.
    EXPECT_EQ(book.GetCellText(11, 1), "10");
    EXPECT_EQ(book.GetCellText(31, 1), "210");
    EXPECT_EQ(book.GetCellText(31, 2), "8.21e-03");
    EXPECT_EQ(BackToText(1), Crlf(UserBandFile(21)));
}

TEST_F(Converters, MissingLastBandFailsWithItsMessage)
{
    // The domain still ends at 210, but after the band at 200 comes the line Floor-F where the
    // band at 210 is due.
    const QString path = WriteText(QStringLiteral("short.txt"), UserBandFile(20));
    ZuText2Excel converter;
    const CoreStatus status = converter.Convert(Path(QStringLiteral("short.xlsx")), {path});
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(status.Text(), "ZuExcel2Text: Failed to export frequencies.");
    EXPECT_TRUE(env.ui().Calls().empty()); // the caller shows it
    // A failed conversion must not leave a workbook behind.
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("short.xlsx"))));
}

TEST_F(Converters, TextFilesThatAreNoDataFilesAreNamed)
{
    // Each text gets one step further than the one before: the first fails at the header, the
    // second at the data type and the third at the blank line where the data name is due.
    const struct {
        QString text;
        QString message;
    } cases[] = {
        {"plain text\n", "ZuExcel2Text: This is not a data sheet [Sheet1]."},
        {Header("X") + "#Other Data\n", "ZuExcel2Text: Invalid data type [#Other Data]."},
        {Header("X") + "#CLFs Data\n\n", "ZuExcel2Text: Empty data name."},
    };
    for (const auto& c : cases) {
        ZuText2Excel converter;
        const CoreStatus status = converter.Convert(Path(QStringLiteral("x.xlsx")), {WriteText(QStringLiteral("x.txt"), c.text)});
        EXPECT_FALSE(status.ok());
        EXPECT_EQ(status.Text(), c.message);
    }
    ZuText2Excel converter;
    const CoreStatus status = converter.Convert(Path(QStringLiteral("x.xlsx")), {Path(QStringLiteral("none.txt"))});
    EXPECT_EQ(status.Text(), "ZuText2Excel: Failed to open a text file.\n[" + Path(QStringLiteral("none.txt")) + "]");
    EXPECT_TRUE(env.ui().Calls().empty());
}

TEST_F(Converters, TwoFilesFillSheet1AndAddSheet2)
{
    CExcelWrapper book;
    // The order of the list decides the sheets: a.txt goes to Sheet1 and b.txt to Sheet2.
    Convert({WriteText(QStringLiteral("a.txt"), kDlf), WriteText(QStringLiteral("b.txt"), kClf)}, book);
    ASSERT_EQ(book.GetSheetCount(), 2);
    EXPECT_EQ(book.FindSheet(QStringLiteral("Sheet1")), 1);
    EXPECT_EQ(book.FindSheet(QStringLiteral("Sheet2")), 2);
    EXPECT_EQ(book.GetSheetCellText(1, 4, 1), "#Total DLFs Data");
    EXPECT_EQ(book.GetSheetCellText(2, 4, 1), "#CLFs Data");
    // Every sheet back to its own file beside the workbook.
    ZuExcel2Text back(nullptr);
    // Sheet 0 stands for all sheets, while 1 or more picks one. GetFiles then lists the texts in
    // sheet order.
    ASSERT_TRUE(back.Convert(Path(QStringLiteral("book.xlsx")), 0).ok());
    EXPECT_EQ(back.GetFiles(), (QStringList{Path(QStringLiteral("book_1.txt")), Path(QStringLiteral("book_2.txt"))}));
    EXPECT_EQ(ReadText(Path(QStringLiteral("book_2.txt"))), Crlf(kClf));
}

namespace {

// A sheet in the layout, written by the helper.
void WriteSheet(const QString& path, const std::vector<std::tuple<int, int, QString>>& cells)
{
    CExcelWrapper excel;
    excel.Create(FALSE);
    ASSERT_TRUE(excel.Open());
    // Row and column count from 1, and cells not listed stay empty, which several tests rely on.
    for (const auto& [r, c, text] : cells)
        ASSERT_TRUE(excel.SetCellText(r, c, text));
    ASSERT_TRUE(excel.SaveAs(path, 43));
}

} // namespace

TEST_F(Converters, OneOrTwoUserBandsGiveAUserDefinedSection)
{
    WriteSheet(Path(QStringLiteral("book.xlsx")),
               {{1, 1, "#@ h"}, {2, 1, "# p"}, {3, 1, "#"}, {4, 1, "#Total DLFs Data"}, {5, 1, "Two"},
                {6, 1, "100"}, {7, 1, "90"}, {8, 1, "110"}, {6, 2, "200"}, {7, 2, "180"}, {8, 2, "220"},
                {10, 2, "Floor-F"}, {11, 1, "100"}, {11, 2, "0.5"}, {12, 1, "200"}, {12, 2, "0.25"}});
    EXPECT_EQ(BackToText(1), Crlf("#@ h\n# p\n#\n#Total DLFs Data\n[Two]\nUSER_DEFINED_FREQUENCY_DOMAIN\n100\n200\n"
                                  "100\t90\t110\n200\t180\t220\nFloor-F\n\n\n[Total DLFs]\n"
                                  "[Total DLF [Floor-F]]\t42\nFloor-F\t0.5\t0.25\n"));
}

TEST_F(Converters, NamesWithoutSuffixAreCompletedFromTheModel)
{
    CModelData model;
    // The type decides the suffix: Floor of type 1 becomes Floor-F and Cabin of type 6 becomes
    // Cabin-.
    model.GetSubsystemSet(1)->Add(std::make_unique<CModelSubsystem>(QStringLiteral("Floor"), 1));
    model.GetSubsystemSet(1)->Add(std::make_unique<CModelSubsystem>(QStringLiteral("Cabin"), 6));
    WriteSheet(Path(QStringLiteral("book.xlsx")),
               {{1, 1, "#@ h"}, {2, 1, "# p"}, {3, 1, "#"}, {4, 1, "#Input Power Data"}, {5, 1, "P"},
                {6, 1, "100"}, {6, 2, "125"}, {10, 2, "Floor"}, {10, 3, "Ghost"}, {10, 4, "Cabin"},
                {11, 2, "1"}, {11, 3, "2"}, {11, 4, "3"}});
    // Ghost is not in the model, so its column disappears from the list of names as well as from
    // the blocks. Only row 11 holds values, which leaves one value per block although two bands
    // are named.
    EXPECT_EQ(BackToText(1, &model),
              Crlf("#@ h\n# p\n#\n#Input Power Data\n[P]\nTHIRD_OCTAVE_FREQUENCY_DOMAIN\n100\n125\n"
                   "Floor-F\nCabin-\n\n\n[Input powers]\n[Floor-F]\t66\nFloor-F\t1\n[Cabin-]\t64\nCabin-\t3\n"));
}

namespace {

// A lock the system refuses for a reason of its own: no file of the
// writer's own can be made beside the workbook.
int RefusedLock(int, int)
{
    // A failing flock returns -1 and leaves its reason in errno; the test looks for the words of
    // this value. EWOULDBLOCK would mean instead that someone else holds the lock.
    errno = EBADF;
    return -1;
}

} // namespace

// A text file that cannot be made beside the workbook is told as one not
// opened; one that cannot take the old one's place (a folder of its name)
// under the sheet's own headline; each followed by the writer's words,
// which name the file and the system's reason.
TEST_F(Converters, ATextFileNotWrittenIsToldAtTheStepItFailed)
{
    {
        ZuText2Excel converter;
        ASSERT_TRUE(converter.Convert(Path(QStringLiteral("book.xlsx")), {WriteText(QStringLiteral("dlf.txt"), kDlf)}).ok());
    }
    const QString out = Path(QStringLiteral("book_1.txt"));
    CoreStatus notOpened;
    {
        // Only flock is replaced. The refusal has to end with this block, since the second half
        // needs a working lock to get as far as replacing the old file.
        const CScopedHook refused = InstallHook(SetSaveFileSystemCalls, SaveFileSystemCalls{.flock = RefusedLock});
        ZuExcel2Text converter(nullptr);
        notOpened = converter.Convert(Path(QStringLiteral("book.xlsx")), 1);
    }
    EXPECT_FALSE(notOpened.ok());
    EXPECT_EQ(notOpened.Text(), "ZuExcel2Text: Failed to open a text file.");
    ASSERT_EQ(notOpened.FollowOn().size(), 1u);
    EXPECT_TRUE(notOpened.FollowOn()[0].Text().contains(out)) << notOpened.FollowOn()[0].Text().toStdString();
    EXPECT_TRUE(notOpened.FollowOn()[0].Text().contains(QString::fromLocal8Bit(std::strerror(EBADF))));
    EXPECT_FALSE(QFile::exists(out));

    // A folder now has the name of the text file. It is not empty, so it cannot simply be removed,
    // and renaming a file onto it fails with EISDIR.
    ASSERT_TRUE(QDir().mkpath(out + QStringLiteral("/inside")));
    ZuExcel2Text converter(nullptr);
    const CoreStatus notWritten = converter.Convert(Path(QStringLiteral("book.xlsx")), 1);
    EXPECT_FALSE(notWritten.ok());
    EXPECT_EQ(notWritten.id(), ExcelConverterIds::SheetValueFailed);
    ASSERT_EQ(notWritten.FollowOn().size(), 1u);
    EXPECT_TRUE(notWritten.FollowOn()[0].Text().contains(out)) << notWritten.FollowOn()[0].Text().toStdString();
    EXPECT_TRUE(notWritten.FollowOn()[0].Text().contains(QString::fromLocal8Bit(std::strerror(EISDIR))));
    EXPECT_TRUE(QFileInfo(out).isDir());
    // Hidden files are listed only on request. After both failures no file with varno in its name
    // may be left in the folder.
    EXPECT_EQ(QDir(env.tempPath()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("varno")), QStringList());
}

TEST_F(Converters, FailedSheetKeepsTheOldTextFile)
{
    // Row 5, the data name, is missing, so the sheet fails after its type has been recognised.
    WriteSheet(Path(QStringLiteral("book.xlsx")), {{1, 1, "#@ h"}, {4, 1, "#CLFs Data"}});
    // This is the name the converter would write for sheet 1, so the old text is at stake when the
    // conversion fails.
    const QString out = WriteText(QStringLiteral("book_1.txt"), QStringLiteral("old\n"));
    ZuExcel2Text converter(nullptr);
    EXPECT_EQ(converter.Convert(Path(QStringLiteral("book.xlsx")), 1).Text(), "ZuExcel2Text: Empty data name.");
    EXPECT_EQ(ReadText(out), "old\r\n");
    // GetFiles lists only texts that were written; the failed sheet leaves it empty.
    EXPECT_TRUE(converter.GetFiles().isEmpty());

    // The same converter is used again after its failure and must report the new cause, not the
    // earlier one.
    EXPECT_EQ(converter.Convert(Path(QStringLiteral("missing.xlsx")), 1).Text(),
              "ZuExcel2Text: Failed to open the Excel file.\n[" + Path(QStringLiteral("missing.xlsx")) + "]");
    EXPECT_TRUE(env.ui().Calls().empty());
}
