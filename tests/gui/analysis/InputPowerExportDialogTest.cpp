// The input-power export dialogs: the content choice follows the folders
// the analysis holds, the proposed names, the text and workbook files, and
// the refused band widths.
#include "gui/analysis/DlgExportInputPower.h"

#include "core/analysis/InputFixtures.h"
#include "core/analysis/InputPowerExport.h"
#include "core/common/VerRes.h"
#include "core/office/ExcelConverters.h"
#include "core/office/ExcelWrapper.h"
#include "core/project/VARNODoc.h"
#include "core/results/RPMOptions.h"
#include "gui/ui/DataExchange.h"
#include "gui/ui/SXButton.h"
#include "platform/Resources.h"
#include "platform/ScopedHook.h"
#include "support/ShownTexts.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>

using input_test::InputProject;

namespace {

// Reads in binary mode, so the CR LF pairs of an export stay visible to the comparison. A file
// that cannot be opened gives an empty array, which fails against the non-empty texts the tests
// expect.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Expects text with bare line feeds; a CR LF already in it would become CR CR LF.
QByteArray Crlf(QByteArray text) { return text.replace("\n", "\r\n"); }

const QString kNoFile = QStringLiteral("Enter the file to export to, or choose it with the browse button.");

// Fixture with one small analysis and a recording message sink. The header clock and the module
// version are pinned so that the text can be compared byte by byte. SetUp adds no result folders;
// each test calls Powers, Energies or both, because the dialog's choices depend on which folders
// exist when it is built.
class ExportDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(p.analytical);
        // From 2500 to 2550 in steps of 50 there are two RPM points, which match the two value
        // rows that Powers and Energies hand over.
        p.SetRange(2500.0f, 2550.0f, 50.0f);
        module.SetDescriptionTexts(QStringLiteral("VARNO"), QString());
        m_hooks.Install(&CModuleInfo::SetOverride, &module);
        // Without a fixed clock the first header line would change with every run; this one gives
        // "12/14/2024 07:02".
        m_hooks.Install(SetTextHeaderClock, [] { return QDateTime(QDate(2024, 12, 14), QTime(7, 2)); });
        // The exports get a folder of their own, so a test can list it and find any stray file.
        // Reference files go to the temporary folder above it.
        out = env.tempPath() + QStringLiteral("/out");
        ASSERT_TRUE(QDir().mkpath(out));
    }
    // The hooks point at the fixture's module and clock, so they are taken back before the members
    // go away.
    void TearDown() override { m_hooks.RestoreAll(); }
    // Each inner list is one RPM point: at 2500 RPM Panel has 0.25 and Cab 1.5e-5, at 2550 RPM
    // they have 1 and 3. ExpectedText and the workbook tests rely on these numbers. release()
    // gives up the smart pointer, so the list receives a plain pointer to each element.
    void Powers()
    {
        CMElementList list;
        list.Add(p.Function("Panel", 3, {{0.25}, {1.0}}).release());
        list.Add(p.Function("Cab", 3, {{1.5e-5}, {3.0}}).release());
        p.analysis->CreateInputPowerFolder()->AddResults(list);
    }
    // Only Panel gets energies. That is enough to enable the energy and velocity choices, and no
    // test here compares the values written from them.
    void Energies()
    {
        CMElementList list;
        list.Add(p.Function("Panel", 5, {{2.0}, {4.0}}).release());
        p.analysis->CreateInputEnergyFolder()->AddResults(list);
    }
    // The text the dialog writes for the input powers at 2500 RPM.
    QByteArray ExpectedText(const QString& path) const
    {
        // The second header line names the file exactly as given, so callers pass the full path
        // that the export should report. The band edges are powers of ten, not fractions of the
        // nominal 500: 10^2.65 is 446.684 and 10^2.75 is 562.341. Numbers are in short form, so
        // 1.5e-5 appears as 1.5e-05.
        return Crlf("#@12/14/2024 07:02 VARNO 111B40 [Input Power Data]\n# " + path.toUtf8() +
                    "\n#\n"
                    "#Input Power Data\n"
                    "[IP_Analysis1-2500RPM]\n"
                    "USER_DEFINED_FREQUENCY_DOMAIN\n"
                    "500\n"
                    "500\n"
                    "500\t446.684\t562.341\n"
                    "Panel-F\n"
                    "Cab-\n"
                    "\n"
                    "\n"
                    "[Input powers]\n"
                    "[Panel-F]\t3\n"
                    "Panel-F\t0.25\n"
                    "[Cab-]\t3\n"
                    "Cab-\t1.5e-05\n");
    }
    // Gives only the latest message, or a null string if there is none. Tests that must rule out
    // further boxes compare the whole list from the sink instead.
    QString Messages() { return env.ui().Messages().empty() ? QString() : env.ui().Messages().back(); }

    // Stays the first member: members are built in order of declaration, and the project below
    // already needs the temporary path.
    testing_support::TestEnvironment env;
    InputProject p{env.tempPath(), 500.0, 500.0, {{"Panel", false, 10.0}, {"Cab", true, 0.5}}};
    // The version words 1, 1, 1, 40 are what the text header shows as "111B40".
    CModuleInfo module{QStringLiteral("/opt/varno/VARNO"), VersionWords{1, 1, 1, 40}, VersionWords{1, 1, 1, 40}};
    // Declared after the module, so it is destroyed first and no installed hook outlasts the
    // object it points to.
    CHookInstallations m_hooks;
    QString out;
};

} // namespace

TEST_F(ExportDialog, TheContentChoiceFollowsTheFolders)
{
    {
        // With energies alone the dialog has to move its choice from 0 to 1, and choice 2 is open
        // too because it depends on the energies.
        Energies();
        CDlgExportInputPower dlg(p.analysis);
        EXPECT_EQ(dlg.Content(), 1);
        EXPECT_FALSE(dlg.ContentRadio(0)->isEnabled());
        EXPECT_TRUE(dlg.ContentRadio(1)->isEnabled());
        EXPECT_TRUE(dlg.ContentRadio(2)->isEnabled());
    }
    // The folder is added to the same analysis, and a second dialog is built to see it. The first
    // one is already gone with its scope.
    Powers();
    CDlgExportInputPower both(p.analysis);
    EXPECT_EQ(both.Content(), 0); // input powers win
    EXPECT_TRUE(both.ContentRadio(0)->isEnabled());
    EXPECT_TRUE(both.ContentRadio(2)->isEnabled());
    EXPECT_EQ(both.ValueBox()->count(), 2);
    EXPECT_EQ(both.ValueBox()->currentText(), QStringLiteral("2500"));
    EXPECT_TRUE(CanExportInputPowers(p.analysis));
}

TEST_F(ExportDialog, OnlyPowersDisableTheEnergyChoices)
{
    Powers();
    CDlgExportInputPower dlg(p.analysis);
    EXPECT_EQ(dlg.Content(), 0);
    EXPECT_FALSE(dlg.ContentRadio(1)->isEnabled());
    EXPECT_FALSE(dlg.ContentRadio(2)->isEnabled());
    // A project without any result folder is the counter-case for the check that
    // CanExportInputPowers makes.
    CAnalysisProject bare(QStringLiteral("Bare"));
    EXPECT_FALSE(CanExportInputPowers(&bare));
}

TEST_F(ExportDialog, ProposedNamesFollowContentAndRpm)
{
    Powers();
    Energies();
    CDlgExportInputPower dlg(p.analysis);
    // With all RPMs ticked the single value no longer counts, so its box is disabled and the
    // proposed name says "All RPM" in place of a number.
    dlg.AllRpmsBox()->setChecked(true);
    EXPECT_FALSE(dlg.ValueBox()->isEnabled());
    // No file is queued for this prompt. It is opened only so that its proposed name is recorded
    // as the first call.
    dlg.OnBrowse();
    dlg.AllRpmsBox()->setChecked(false);
    dlg.SetContent(2);
    // Index 1 is the second point of the range, 2550, which the second proposed name must carry.
    dlg.ValueBox()->setCurrentIndex(1);
    env.ui().QueueFiles({out + QStringLiteral("/chosen.xlsx")});
    dlg.OnBrowse();
    EXPECT_EQ(dlg.PathEdit()->text(), out + QStringLiteral("/chosen.xlsx"));
    const auto& calls = env.ui().Calls();
    // An assertion that stops the test, since the lines below index both calls.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].caption, QStringLiteral("IP_Analysis1-All RPM"));
    EXPECT_EQ(calls[0].filter, QStringLiteral("Export Input Power (*.xlsx;*.txt)|*.xlsx;*.txt||"));
    EXPECT_EQ(calls[0].type, 0u); // a save prompt
    EXPECT_EQ(calls[1].caption, QStringLiteral("IPV_Analysis1-2550RPM"));
    // The last argument selects the order form of the name: content 1 gives "IE", and the value
    // follows "OT" without a unit.
    EXPECT_EQ(input_power_export::DefaultFileName(1, QStringLiteral("A"), QStringLiteral("2.5"), false, true),
              QStringLiteral("IE_A-OT2.5"));
}

TEST_F(ExportDialog, TextFileHoldsTheHeaderAndTheBlock)
{
    Powers();
    CDlgExportInputPower dlg(p.analysis);
    const QString path = out + QStringLiteral("/ip.txt");
    // The file does not exist yet, so accept() has no replacement to ask about and writes straight
    // away.
    dlg.PathEdit()->setText(path);
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(ReadAll(path), ExpectedText(path));
}

TEST_F(ExportDialog, WorkbookHoldsTheCellsOfTheTextAndNothingIsLeftBeside)
{
    Powers();
    const QString book = out + QStringLiteral("/ip.xlsx");
    // The text beside it is not touched.
    QFile beside(out + QStringLiteral("/ip.txt"));
    // The name differs from the workbook's only in its extension, so an export that used it for an
    // intermediate text would overwrite or remove it. The bytes "mine" show that this does not
    // happen.
    ASSERT_TRUE(beside.open(QIODevice::WriteOnly));
    beside.write("mine");
    beside.close();
    {
        CDlgExportInputPower dlg(p.analysis);
        dlg.PathEdit()->setText(book);
        dlg.accept();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    EXPECT_EQ(ReadAll(out + QStringLiteral("/ip.txt")), QByteArray("mine"));
    // The exact listing also catches an intermediate file under any other visible name.
    EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name), (QStringList{QStringLiteral("ip.txt"), QStringLiteral("ip.xlsx")}));

    // A reference workbook converted from the text written out here.
    const QString refText = env.tempPath() + QStringLiteral("/ref.txt");
    QFile ref(refText);
    ASSERT_TRUE(ref.open(QIODevice::WriteOnly));
    // The text is built with the workbook's path, although it is saved as ref.txt. The header of
    // the export names the workbook, and with another path the second header line would differ.
    ref.write(ExpectedText(book));
    ref.close();
    const QString refBook = env.tempPath() + QStringLiteral("/ref.xlsx");
    {
        ZuText2Excel converter;
        ASSERT_TRUE(converter.Convert(refBook, {refText}).ok());
    }
    CExcelWrapper got, want;
    ASSERT_TRUE(got.Create(FALSE));
    ASSERT_TRUE(got.Open(book));
    ASSERT_TRUE(want.Create(FALSE));
    ASSERT_TRUE(want.Open(refBook));
    // Two fixed cells are checked first, because a cell-by-cell comparison alone would also pass
    // on two empty workbooks.
    EXPECT_EQ(got.GetCellText(1, 1), QStringLiteral("#@12/14/2024 07:02 VARNO 111B40 [Input Power Data]"));
    EXPECT_EQ(got.GetCellText(4, 1), QStringLiteral("#Input Power Data"));
    // Comparing a fixed block, not just the filled cells, also finds a cell inside it that the
    // export has and the reference lacks.
    for (int r = 1; r <= 20; ++r)
        for (int c = 1; c <= 4; ++c)
            EXPECT_EQ(got.GetCellText(r, c), want.GetCellText(r, c)) << r << "," << c;
}

// Every RPM point goes into the workbook: one sheet per section of the text
// export, each holding that section's rows under the RPM's data name.
TEST_F(ExportDialog, AllRpmWorkbookHoldsEverySectionOfTheText)
{
    Powers();
    input_power_export::Request request;
    request.allRpms = TRUE;
    const QString text = out + QStringLiteral("/all.txt");
    const QString book = out + QStringLiteral("/all.xlsx");
    ASSERT_TRUE(input_power_export::Export(*p.analysis, request, text).ok());
    ASSERT_TRUE(input_power_export::Export(*p.analysis, request, book).ok());

    // In an all-RPM text each section begins with this marker followed by its RPM. Splitting there
    // leaves the file's head in piece 0 and puts the RPM at the start of each later piece. The CRs
    // go first, or they would cling to the last field of every line.
    const QStringList sections = QString::fromUtf8(ReadAll(text)).remove(QLatin1Char('\r')).split(QStringLiteral("[Input powers]\tRPM\t"));
    ASSERT_EQ(sections.size(), 3); // the head and the two RPM points
    CExcelWrapper got;
    ASSERT_TRUE(got.Create(FALSE));
    ASSERT_TRUE(got.Open(book));
    // A workbook may hold more sheets than sections; the end of the test checks that a third one
    // is empty.
    ASSERT_GE(got.GetSheetCount(), 2);
    // Starts at 1 to pass over the head. Sheets count from 1 as well, so section k belongs to
    // sheet k.
    for (int k = 1; k < sections.size(); ++k) {
        SCOPED_TRACE(k);
        // Dropping the blank lines leaves the RPM as the first entry and the element rows after
        // it.
        const QStringList lines = sections[k].split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_TRUE(got.ActivateSheetByIndex(k));
        EXPECT_EQ(got.GetCellText(4, 1), QStringLiteral("#Input Power Data"));
        EXPECT_EQ(got.GetCellText(5, 1), QStringLiteral("IP_Analysis1-%1RPM").arg(lines[0]));
        EXPECT_EQ(got.GetCellText(10, 1), QStringLiteral("#IP"));
        // Column 1 holds the row labels, such as "#IP" in row 10, so the elements start in column
        // 2.
        int col = 2;
        // The sheet turns the text on its side. The line "Panel-F", tab, "0.25" puts the name in
        // row 10 and the value in row 11 of column 2; Cab follows in column 3. Lines such as
        // "[Panel-F]", tab, "3" only introduce an element and take no column.
        for (const QString& line : lines.mid(1)) {
            if (line.startsWith(QLatin1Char('[')))
                continue;
            const QStringList fields = line.split(QLatin1Char('\t'));
            for (int r = 0; r < fields.size(); ++r)
                EXPECT_EQ(got.GetCellText(10 + r, col), fields[r]) << r << "," << col;
            ++col;
        }
        // Two elements move the column from 2 to 4. Without this check a section with no element
        // rows would pass, since the loop would compare nothing.
        EXPECT_EQ(col, 4);
    }
    // The powers at 2550 RPM, as given.
    ASSERT_TRUE(got.ActivateSheetByIndex(2));
    // These values come from Powers and not from the exported text, so an error shared by both
    // exports would still show.
    EXPECT_EQ(got.GetCellText(11, 2), QStringLiteral("1"));
    EXPECT_EQ(got.GetCellText(11, 3), QStringLiteral("3"));
    if (got.GetSheetCount() > 2) {
        ASSERT_TRUE(got.ActivateSheetByIndex(3));
        EXPECT_TRUE(got.GetCellText(1, 1).isEmpty());
    }
}

// The sheets of neighbouring large RPMs carry names of their own: "%g"
// would title 1234567 and 1234568 both "1.23457e+06".
TEST_F(ExportDialog, SheetsOfNeighbouringRpmsAreNamedWithTheDigitsThatReadBack)
{
    CRPMOptions rpm;
    rpm.SetMode(CRPMOptions::kListMode);
    // The first two values lie below 2^24, so a float holds both exactly and they stay distinct.
    // The third tests a fraction, which six digits would cut to 1234.57. It is the smallest but
    // comes last, and its sheet is expected last: the order of the list counts, not the size.
    for (const float r : {1234567.0f, 1234568.0f, 1234.567f})
        rpm.GetRpmList().Add(r);
    p.analysis->SetRPMOptions(rpm);
    CMElementList list;
    // One value for each listed RPM, in the same order. The three differ, so a sheet with the
    // right name but another RPM's data is caught.
    list.Add(p.Function("Panel", 3, {{0.25}, {1.0}, {2.0}}).release());
    p.analysis->CreateInputPowerFolder()->AddResults(list);
    input_power_export::Request request;
    request.allRpms = TRUE;
    const QString book = out + QStringLiteral("/rpms.xlsx");
    ASSERT_TRUE(input_power_export::Export(*p.analysis, request, book).ok());
    CExcelWrapper got;
    ASSERT_TRUE(got.Create(FALSE));
    ASSERT_TRUE(got.Open(book));
    const char* const names[] = {"IP_Analysis1-1234567RPM", "IP_Analysis1-1234568RPM", "IP_Analysis1-1234.567RPM"};
    const char* const powers[] = {"0.25", "1", "2"};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        // The array counts from 0 and the sheets from 1.
        ASSERT_TRUE(got.ActivateSheetByIndex(k + 1));
        EXPECT_EQ(got.GetCellText(5, 1), QString::fromLatin1(names[k]));
        EXPECT_EQ(got.GetCellText(11, 2), QString::fromLatin1(powers[k]));
    }
}

TEST_F(ExportDialog, AFailedExportKeepsTheDialogAndTheOldFile)
{
    Energies(); // no input powers
    CDlgExportInputPower dlg(p.analysis);
    // Chooses the powers although their radio button is disabled without a folder. This lets
    // accept() get as far as an export that must fail.
    dlg.SetContent(0);
    const QString path = out + QStringLiteral("/ip.txt");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    dlg.PathEdit()->setText(path);
    dlg.accept();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    // The file exists, so the question about replacing it comes before the failure; only the last
    // message is compared here. No answer is queued, so the test relies on the sink's default
    // reply letting the export go ahead.
    EXPECT_EQ(Messages(), QStringLiteral("Failed to export the input power data."));
    EXPECT_EQ(ReadAll(path), QByteArray("old"));

    // An empty path exports nothing and says what is missing.
    env.ui().Clear();
    dlg.PathEdit()->clear();
    dlg.accept();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    // Comparing the whole list shows that an empty path gives this one message and no failure box
    // after it.
    EXPECT_EQ(env.ui().Messages(), std::vector<QString>{kNoFile});
}

// Ticking "All RPMs" keeps the file chosen; an OK without a file or an RPM
// says which is missing and keeps the dialog.
TEST_F(ExportDialog, TheAllRpmBoxKeepsTheFileAndAnOkSaysWhatIsMissing)
{
    Powers();
    CDlgExportInputPower dlg(p.analysis);
    const QString path = out + QStringLiteral("/all.xlsx");
    dlg.PathEdit()->setText(path);
    dlg.AllRpmsBox()->setChecked(true);
    EXPECT_EQ(dlg.PathEdit()->text(), path);
    dlg.AllRpmsBox()->setChecked(false);
    EXPECT_EQ(dlg.PathEdit()->text(), path);

    dlg.PathEdit()->clear();
    dlg.accept();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(env.ui().Messages(), std::vector<QString>{kNoFile});

    // A range that lists no RPM leaves an editable box, which can be emptied.
    p.SetRange(3000.0f, 2000.0f, 50.0f);
    CDlgExportInputPower empty(p.analysis);
    ASSERT_TRUE(empty.ValueBox()->isEditable());
    empty.ValueBox()->setEditText(QString());
    // The path is filled in so that the RPM is the only thing missing and its message is the one
    // to appear.
    empty.PathEdit()->setText(out + QStringLiteral("/none.txt"));
    env.ui().Clear();
    empty.accept();
    EXPECT_NE(empty.result(), QDialog::Accepted);
    EXPECT_EQ(env.ui().Messages(), std::vector<QString>{QStringLiteral("Choose or enter the RPM to export.")});
    // The missing RPM has to be noticed before the target file is created.
    EXPECT_FALSE(QFile::exists(out + QStringLiteral("/none.txt")));
}

// The RPM typed in the editable box is the number it shows or is refused
// there with the number message, before anything is written.
TEST_F(ExportDialog, ATypedRpmIsTheNumberItShowsOrIsRefused)
{
    Powers();
    // Comes after Powers, so the results are already stored while 2500 is still a listed point.
    // The accepted cases below look for those results.
    p.SetRange(3000.0f, 2000.0f, 50.0f); // lists no RPM: the box takes typing
    // "12abc" and "2500abc" catch a parser that stops at the first odd character. "0x10" and "inf"
    // are numbers to the C library but are refused here, and 1e309 is beyond the range of a
    // double. "2.5e3" and the padded " 2500 " both mean 2500 and must give the same text.
    const struct {
        const char* typed;
        bool written;
    } cases[] = {
        {"abc", false},  {"12abc", false}, {"2500abc", false}, {",", false},    {"2,5e3", false},
        {"0x10", false}, {"inf", false},   {"1e309", false},   {"2.5e3", true}, {" 2500 ", true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        CDlgExportInputPower dlg(p.analysis);
        ASSERT_TRUE(dlg.ValueBox()->isEditable());
        dlg.ValueBox()->setEditText(QString::fromLatin1(c.typed));
        dlg.SetContent(0);
        // Each case has its own file, so no question about replacing one is raised and a file left
        // by an earlier case cannot be mistaken for this one's.
        const QString path = out + QStringLiteral("/typed%1.txt").arg(++n);
        dlg.PathEdit()->setText(path);
        env.ui().Clear();
        dlg.accept();
        if (!c.written) {
            EXPECT_NE(dlg.result(), QDialog::Accepted);
            EXPECT_EQ(env.ui().Messages(), std::vector<QString>{QStringLiteral("Enter a number.")});
            EXPECT_FALSE(QFile::exists(path));
            continue;
        }
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_TRUE(env.ui().Messages().empty());
        EXPECT_EQ(ReadAll(path), ExpectedText(path)) << "the powers at 2500 RPM";
    }
}

// A file that is there is replaced only when the user agrees; a file the
// save prompt chose was asked about there and is not asked about again.
TEST_F(ExportDialog, AnExistingFileIsReplacedOnlyWhenTheUserAgrees)
{
    Powers();
    const QString path = out + QStringLiteral("/ip.txt");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // The path appears with the platform's separators, as in the other messages that name a file.
    const QString question =
        QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(QDir::toNativeSeparators(path));
    {
        CDlgExportInputPower dlg(p.analysis);
        dlg.PathEdit()->setText(path);
        // The reply is queued before accept(), because the question is asked and answered within
        // that call.
        env.ui().QueueAnswer(IDNO);
        dlg.accept();
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        ASSERT_EQ(env.ui().Calls().size(), 1u);
        EXPECT_EQ(env.ui().Calls()[0].text, question);
        EXPECT_EQ(env.ui().Calls()[0].type, UINT(MB_YESNO | MB_ICONWARNING));
        EXPECT_EQ(ReadAll(path), QByteArray("old"));

        env.ui().Clear();
        env.ui().QueueAnswer(IDYES);
        // The same dialog is accepted again, which shows that a "no" leaves it usable with its
        // path still in place.
        dlg.accept();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        // A successful export adds no message of its own, so the question is the only one.
        EXPECT_EQ(env.ui().Messages(), std::vector<QString>{question});
        EXPECT_EQ(ReadAll(path), ExpectedText(path));
    }
    CDlgExportInputPower chosen(p.analysis);
    env.ui().Clear();
    // The file exists again from the run above. Typed by hand it would raise the question; coming
    // from the prompt it must not.
    env.ui().QueueFiles({path});
    chosen.OnBrowse();
    chosen.accept();
    EXPECT_EQ(chosen.result(), QDialog::Accepted);
    ASSERT_EQ(env.ui().Calls().size(), 1u) << "the save prompt only";
    EXPECT_EQ(env.ui().Calls()[0].kind, CRecordingUiSink::Call::Files);
}

// A path that names a folder is told as a folder before anything is asked
// or written. A path without a folder stands in the open project's folder,
// or the current folder while there is none; a name without an extension
// takes the workbook's; the question before a replacement and the text's
// header name the file written, by its full path.
TEST_F(ExportDialog, AFolderIsToldAsOneAndABareNameIsWrittenWhereTheMessagesSay)
{
    Powers();
    // A failed ASSERT returns from the test at once. Restoring the current folder in a destructor
    // covers that exit too, so later tests do not start in this test's folder.
    struct CurrentFolder {
        QString before = QDir::currentPath();
        ~CurrentFolder() { QDir::setCurrent(before); }
    } restore;
    ASSERT_TRUE(QDir::setCurrent(out));
    // Read back from the system instead of reusing the fixture's path, since the two can be
    // spelled differently, for example when a symbolic link is resolved. The messages and headers
    // are compared with this spelling.
    const QString here = QDir::currentPath();
    const auto folderMessage = [](const QString& folder) {
        return QStringLiteral("%1 is a folder. Enter the name of the file to export to, or choose it with the browse "
                              "button.")
            .arg(QDir::toNativeSeparators(folder));
    };
    // A trailing slash alone marks a folder: "sub/" is told as one although no such folder exists.
    // The slash stays in the message, so "./" gives the current folder with a slash and "." gives
    // it without.
    const struct {
        const char* typed;
        QString folder;
    } folders[] = {
        {".", here}, {"./", here + QStringLiteral("/")}, {"..", QFileInfo(here).absolutePath()},
        {"sub/", here + QStringLiteral("/sub/")},
    };
    const QStringList before = QDir(here).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const auto& f : folders) {
        SCOPED_TRACE(f.typed);
        CDlgExportInputPower dlg(p.analysis);
        dlg.PathEdit()->setText(QString::fromLatin1(f.typed));
        env.ui().Clear();
        dlg.accept();
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(env.ui().Messages(), std::vector<QString>{folderMessage(f.folder)});
        // Catches a file written by mistake as well as a folder "sub" created on the way.
        EXPECT_EQ(QDir(here).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    }

    // Bare names in the current folder: a text, then a workbook.
    const QString text = here + QStringLiteral("/ip.txt");
    {
        CDlgExportInputPower dlg(p.analysis);
        dlg.PathEdit()->setText(QStringLiteral("ip.txt"));
        env.ui().Clear();
        dlg.accept();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_TRUE(env.ui().Calls().empty());
        // Only "ip.txt" was typed, yet the header must hold the full path.
        EXPECT_EQ(ReadAll(text), ExpectedText(text));
    }
    {
        CDlgExportInputPower dlg(p.analysis);
        // Without an extension the name becomes ip.xlsx. The ip.txt from the block above is a
        // different file and does not stand in the way.
        dlg.PathEdit()->setText(QStringLiteral("ip"));
        dlg.accept();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_TRUE(QFileInfo(here + QStringLiteral("/ip.xlsx")).isFile());
        EXPECT_FALSE(QFileInfo::exists(here + QStringLiteral("/ip")));
    }
    {
        // Depends on the first block, which left ip.txt in the current folder. The question must
        // name it by its full path although the bare name was typed.
        CDlgExportInputPower dlg(p.analysis);
        dlg.PathEdit()->setText(QStringLiteral("ip.txt"));
        env.ui().Clear();
        env.ui().QueueAnswer(IDNO);
        dlg.accept();
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(env.ui().Messages(),
                  std::vector<QString>{QStringLiteral("%1 already exists.\nDo you want to replace it?")
                                           .arg(QDir::toNativeSeparators(text))});
    }

    // With an open project file, its folder.
    const QString projectFolder = out + QStringLiteral("/project");
    ASSERT_TRUE(QDir().mkpath(projectFolder));
    CVARNODoc doc;
    // Only the path is needed to find the project's folder; the test does not create the .vrn
    // file.
    doc.SetPathName(projectFolder + QStringLiteral("/P.vrn"));
    // The document is declared before the hook, so it outlives it. The hook stays in place for the
    // rest of the test.
    const CScopedHook open = InstallHook(SetOpenProjectDocument, &doc);
    CDlgExportInputPower dlg(p.analysis);
    dlg.PathEdit()->setText(QStringLiteral("ip.txt"));
    env.ui().Clear();
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The current folder still holds an ip.txt. Had the bare name been resolved there, the
    // replacement question would have been recorded, so an empty list shows that the project's
    // folder takes precedence.
    EXPECT_TRUE(env.ui().Calls().empty());
    const QString inProject = projectFolder + QStringLiteral("/ip.txt");
    EXPECT_EQ(ReadAll(inProject), ExpectedText(inProject));
}

// A path that no file can have is refused on the field with its reason and
// writes nothing; a name or a path at the system's longest is written; a
// file that cannot be written is told by its path with the system's reason.
TEST_F(ExportDialog, APathThatCannotBeAFileIsRefusedWithItsReason)
{
    Powers();
    const QString control = QStringLiteral(
        "The path holds a line break, a tab or another control character, which no file name may hold. Enter the "
        "name of the file to export to, or choose it with the browse button.");
    // The limit counts bytes, not letters, and so does the number in the message.
    const auto nameTooLong = [](const QString& name, int bytes) {
        return QStringLiteral("The name %1 in the path has %2 bytes; a file name may have at most 255. Enter a shorter "
                              "name, or choose the file with the browse button.")
            .arg(name)
            .arg(bytes);
    };
    const auto pathTooLong = [](int bytes) {
        return QStringLiteral("The path has %1 bytes; a path may have at most 4095. Enter a shorter path, or choose "
                              "the file with the browse button.")
            .arg(bytes);
    };
    const auto notWritten = [](const QString& path, const QString& reason) {
        return QStringLiteral("%1 could not be written. %2").arg(QDir::toNativeSeparators(path), reason);
    };
    // The system's words, as the C library gives them.
    const QString noFolder = QString::fromLocal8Bit(std::strerror(ENOENT)) + QLatin1Char('.');
    const QString notFolder = QString::fromLocal8Bit(std::strerror(ENOTDIR)) + QLatin1Char('.');
    {
        // An empty file stands where one case below expects a folder. The scope closes it before
        // the dialogs run.
        QFile plain(out + QStringLiteral("/plain"));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    }
    const QString n252(252, QLatin1Char('n'));
    // 128 letters make 256 bytes; with ".xlsx" the name has 133 letters but 261 bytes. A check
    // that counted letters would let it through.
    const QString umlauts(128, QChar(0xe4)); // two bytes each in UTF-8
    QString deep = out;
    // The 7 is the length of "/ip.txt". The loop ends with a folder of at least 4089 bytes, so the
    // whole path has at least 4096, one over the limit. Each part has only 200 bytes, which keeps
    // the limit on names out of play.
    while (deep.toUtf8().size() <= 4095 - 7)
        deep += QLatin1Char('/') + QString(200, QLatin1Char('d'));
    const QString deepFile = deep + QStringLiteral("/ip.txt");
    // The text after the NUL matters: a C path would end at that character and quietly name the
    // file "a". The 252 letters plus ".txt" come to 256 bytes, one more than allowed. The last
    // cases have valid names and fail only when the system is asked to write.
    const struct {
        const char* what;
        QString typed;
        QString told;
    } cases[] = {
        {"a line break", out + QStringLiteral("/a\nb.txt"), control},
        {"a NUL", out + QStringLiteral("/a") + QChar(0) + QStringLiteral("12.txt"), control},
        {"a tab in a workbook's name", out + QStringLiteral("/a\tb.xlsx"), control},
        {"a name of 256 bytes", out + QLatin1Char('/') + n252 + QStringLiteral(".txt"),
         nameTooLong(n252 + QStringLiteral(".txt"), 256)},
        {"a name of 133 letters in 261 bytes", out + QLatin1Char('/') + umlauts + QStringLiteral(".xlsx"),
         nameTooLong(umlauts + QStringLiteral(".xlsx"), 261)},
        {"a path of more than 4095 bytes", deepFile, pathTooLong(static_cast<int>(deepFile.toUtf8().size()))},
        {"a folder that is not there", out + QStringLiteral("/none/ip.txt"),
         notWritten(out + QStringLiteral("/none/ip.txt"), noFolder)},
        {"a file in place of a folder", out + QStringLiteral("/plain/ip.txt"),
         notWritten(out + QStringLiteral("/plain/ip.txt"), notFolder)},
        {"a workbook in a folder that is not there", out + QStringLiteral("/none/ip.xlsx"),
         notWritten(out + QStringLiteral("/none/ip.xlsx"), noFolder)},
    };
    // Hidden entries are listed too, so a temporary file with a leading dot cannot go unnoticed.
    // The list already contains "plain".
    const QStringList before = QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CDlgExportInputPower dlg(p.analysis);
        dlg.PathEdit()->setText(c.typed);
        env.ui().Clear();
        dlg.accept();
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(env.ui().Messages(), std::vector<QString>{c.told}) << Messages().toStdString();
        EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    }

    // Names of 255 bytes, a text and a workbook, are written, and nothing
    // beside them.
    for (const QString& name : {QString(251, QLatin1Char('t')) + QStringLiteral(".txt"),
                                QString(250, QLatin1Char('w')) + QStringLiteral(".xlsx")}) {
        // Both names sit exactly on the limit: 251 + 4 and 250 + 5. An intermediate file named by
        // adding to the target's name would exceed it, so the export has to manage without one.
        ASSERT_EQ(name.toUtf8().size(), 255);
        CDlgExportInputPower dlg(p.analysis);
        dlg.PathEdit()->setText(out + QLatin1Char('/') + name);
        env.ui().Clear();
        dlg.accept();
        EXPECT_EQ(dlg.result(), QDialog::Accepted) << name.size();
        EXPECT_TRUE(env.ui().Calls().empty()) << name.size();
        EXPECT_TRUE(QFileInfo(out + QLatin1Char('/') + name).isFile()) << name.size();
    }
    // Two more entries for the two exports, and nothing else, hidden or not.
    EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), before.size() + 2);
}

TEST_F(ExportDialog, OrderDialogRefusesWidthsOutsideOneTo999)
{
    CAnalysisProject ot(QStringLiteral("OT"));
    ot.SetProjectType(CAnalysisProject::kOrderTracking);
    ot.SetOrders(COrderList{2.0, 4.5});
    CDlgExportInputPowerForOT dlg(&ot);
    EXPECT_EQ(dlg.ValueBox()->count(), 2);
    EXPECT_EQ(dlg.ValueBox()->currentText(), QStringLiteral("2"));
    dlg.PathEdit()->setText(out + QStringLiteral("/ot.txt"));
    // The values just outside the range, at either end.
    for (const char* width : {"0", "1000"}) {
        env.ui().Clear();
        dlg.WidthEdit()->setText(QString::fromLatin1(width));
        dlg.accept();
        EXPECT_NE(dlg.result(), QDialog::Accepted) << width;
        // One message only, and not that of a failed export: the width is refused before the
        // export is tried. The path is filled in and the file does not exist, so neither can cause
        // a message.
        ASSERT_EQ(env.ui().Messages().size(), 1u) << width;
        EXPECT_NE(env.ui().Messages()[0], QStringLiteral("Failed to export the input power data.")) << width;
    }
    // A width in range passes on to the export, which fails without folders.
    for (const char* width : {"1", "999"}) {
        env.ui().Clear();
        dlg.WidthEdit()->setText(QString::fromLatin1(width));
        dlg.accept();
        EXPECT_EQ(Messages(), QStringLiteral("Failed to export the input power data.")) << width;
    }
    EXPECT_FALSE(QFile::exists(out + QStringLiteral("/ot.txt")));

    // With no orders there is nothing to export, so the dialog blocks its OK button, path and
    // browse button from the start.
    CAnalysisProject none(QStringLiteral("None"));
    none.SetProjectType(CAnalysisProject::kOrderTracking);
    CDlgExportInputPowerForOT empty(&none);
    EXPECT_FALSE(empty.OkButton()->isEnabled());
    EXPECT_FALSE(empty.PathEdit()->isEnabled());
    EXPECT_FALSE(empty.BrowseButton()->isEnabled());
}

TEST(ExportChoices, OrderBandChoiceGivesModeAndBandValue)
{
    // The modes do not follow the order of the choices: 0, 1, 2 and 3 give -1, 0, 3 and 2. Choice
    // 0 ignores the width, so 80 still yields a band of 50, while the others pass the width
    // through.
    struct Case {
        int choice, width, mode;
        double band;
    } cases[] = {{0, 80, -1, 50.0}, {1, 80, 0, 80.0}, {2, 7, 3, 7.0}, {3, 999, 2, 999.0}};
    for (const Case& c : cases) {
        // Both start with values that no case expects, so an output left unset is noticed.
        int mode = 99;
        double band = -1.0;
        input_power_export::OrderBandMode(c.choice, c.width, mode, band);
        EXPECT_EQ(mode, c.mode) << c.choice;
        EXPECT_EQ(band, c.band) << c.choice;
    }
}

TEST(ExportChoices, ProposedNamesOfEveryContent)
{
    using input_power_export::DefaultFileName;
    EXPECT_EQ(DefaultFileName(0, QStringLiteral("A"), QStringLiteral("3000"), false, false), QStringLiteral("IP_A-3000RPM"));
    EXPECT_EQ(DefaultFileName(1, QStringLiteral("A"), QStringLiteral("3000"), true, false), QStringLiteral("IE_A-All RPM"));
    EXPECT_EQ(DefaultFileName(2, QStringLiteral("A"), QStringLiteral("3000"), false, false), QStringLiteral("IPV_A-3000RPM"));
    // Both flags are set here, and the order form wins: the name has "OT1.5" and not "All RPM".
    EXPECT_EQ(DefaultFileName(0, QStringLiteral("A"), QStringLiteral("1.5"), true, true), QStringLiteral("IP_A-OT1.5"));
    EXPECT_EQ(DefaultFileName(2, QStringLiteral("A"), QStringLiteral("2"), false, true), QStringLiteral("IPV_A-OT2"));
}

// Under the Japanese bundle both export dialogs show no text of the English
// ones: their labels, content choices and band definitions are the bundle's.
TEST_F(ExportDialog, BothDialogsSpeakTheLanguageOfTheBundle)
{
    Powers();
    Energies();
    // The dialogs are built anew in each call, so the second call gets ones made under the
    // Japanese bundle.
    const auto texts = [this] {
        CDlgExportInputPower rpm(p.analysis);
        CDlgExportInputPowerForOT orders(p.analysis);
        QStringList shown = testing_support::ShownTexts(rpm) + testing_support::ShownTexts(orders);
        // The project's name is the user's, in every language.
        shown.removeAll(p.analysis->GetName());
        return shown;
    };
    const QStringList english = texts();
    // These checks make sure that the English texts were really collected, since an empty list
    // would leave nothing to find untranslated.
    ASSERT_TRUE(english.contains(QStringLiteral("Velocities and sound pressures")))
        << english.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(english.contains(QStringLiteral("Mode 3"))) << english.join(QLatin1Char('|')).toStdString();
    // Installed only after the English texts are taken; it lasts until the end of the test.
    const CScopedHook japanese = testing_support::UseBundle(Language::Japanese);
    const QStringList shown = texts();
    // Joining the leftovers into one string makes a failure print the texts that stayed English.
    EXPECT_EQ(testing_support::UntranslatedTexts(english, shown).join(QLatin1Char('|')).toStdString(), "")
        << shown.join(QLatin1Char('|')).toStdString();
}

// An export that fails shows its box with the warning icon, whether it
// names the system's reason (a full disk) or only that it failed; the old
// file stays.
TEST_F(ExportDialog, AFailedExportSaysSoWithTheWarningIcon)
{
    const QString path = out + QStringLiteral("/ip.txt");
    Energies(); // no input powers yet
    // The order matters: the first pass needs the powers to be missing, and the second adds them
    // to the same analysis.
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full ? "a full disk" : "nothing to export");
        {
            // The old file is written afresh for each pass. The scope closes it, so its bytes are
            // on disk before the limit applies.
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        if (full)
            Powers();
        CDlgExportInputPower dlg(p.analysis);
        dlg.SetContent(0);
        dlg.PathEdit()->setText(path);
        env.ui().Clear();
        {
            // The limit exists only in the second pass and only around accept(), so reading the
            // file back and the test's own output are unaffected. At 16 bytes not even the first
            // header line fits, so the write breaks off part way.
            std::unique_ptr<testing_support::FileSizeLimit> limit;
            if (full)
                limit = std::make_unique<testing_support::FileSizeLimit>(16);
            dlg.accept();
        }
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        ASSERT_FALSE(env.ui().Calls().empty());
        // The old file raises the replacement question first, so the failure is the last call.
        const CRecordingUiSink::Call& told = env.ui().Calls().back();
        // The mask leaves only the icon bits, so the box's buttons play no part in the comparison.
        EXPECT_EQ(told.type & MB_ICONMASK, UINT(MB_ICONEXCLAMATION)) << told.text.toStdString();
        // In the second pass this shows that the old file is not cut short or overwritten until
        // the new content has been written completely.
        EXPECT_EQ(ReadAll(path), QByteArray("old"));
    }
}
