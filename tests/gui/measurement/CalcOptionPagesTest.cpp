// The calculation option pages in their sheet: what each shows, what OK
// writes back (only what was edited), what Cancel and read-only pages leave.
#include "gui/measurement/CalcOptionPages.h"

#include "core/results/CalcOptions.h"
#include "gui/ui/DialogRunner.h"
#include "gui/ui/DlgInputBox.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"
#include "InputBoxAnswers.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <deque>

namespace {

using measurement_testing::InputBoxAnswers;

// Reads the rows from top to bottom, so comparing the result with a list checks the order of the
// rows as well as their texts.
QStringList Texts(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// Compares contents: the two list getters return pointers, and without the dereference two records
// with equal lists would count as different. The floats are compared exactly, which suits values
// that were either left alone or set from the same literal. A setting added to the record is
// covered by this helper once it is compared here too.
bool SameRecord(const CCalcOptions& a, const CCalcOptions& b)
{
    return a.GetHighPassFrequency() == b.GetHighPassFrequency() && a.GetWindowType() == b.GetWindowType() &&
           a.GetOTBandWidth() == b.GetOTBandWidth() && a.GetLineCount() == b.GetLineCount() &&
           *a.GetOrderList() == *b.GetOrderList() && *a.GetSubsystemLPInfoList() == *b.GetSubsystemLPInfoList();
}

// The number of flags fixes the number of local points, since the constructor takes that count
// before any flag is set. Entry("Cabin", {1, 1, 0}) is thus a subsystem of three points with the
// third switched off.
CSubsystemLPInfo Entry(const char* name, std::initializer_list<int> flags)
{
    CSubsystemLPInfo info(static_cast<int>(flags.size()));
    info.SetName(QString::fromUtf8(name));
    int i = 0;
    for (int f : flags)
        info.SetLPFlag(i++, f);
    return info;
}

// ---------------------------------------------------------------- filter and window

TEST(CalcOptionsPage, OkWritesTheEditedCutOffAndWindowOnly)
{
    testing_support::TestEnvironment env;
    CCalcOptions record;
    // A setting this page does not show. The expected record below carries the same 1600, so the
    // final comparison fails if OK touches more than the two edited fields.
    record.SetLineCount(1600.0f);
    CPSheetAnaOptions sheet(QStringLiteral("Calculation"));
    auto* page = new CPPageCalcOptions;
    // The record is handed over before Create, and the checks right after Create already read its
    // values from the controls: cut-off 20, window type 0. The page keeps working on this record
    // until OK, so the record is declared ahead of the sheet and outlives it.
    page->SetCalcOptions(&record);
    sheet.AddPage(page);
    sheet.Create();
    EXPECT_EQ(page->CutOffEdit()->text(), QStringLiteral("20"));
    EXPECT_TRUE(page->WindowRadio(0)->isChecked());
    page->CutOffEdit()->setText(QStringLiteral("12.5"));
    // QLineEdit::setText emits textChanged but not textEdited, which Qt keeps for typing. The
    // signal is sent by hand so that the page sees the change as a user's edit.
    emit page->CutOffEdit()->textEdited(page->CutOffEdit()->text());
    page->WindowRadio(3)->click(); // Hann
    EXPECT_TRUE(page->IsModified());
    EXPECT_EQ(record.GetWindowType(), 0) << "nothing before OK";
    sheet.OkButton()->click();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    // Starts from the same defaults as the record and applies the line count and the two edits, so
    // whatever else OK might write shows up as a difference.
    CCalcOptions expected;
    expected.SetLineCount(1600.0f);
    expected.SetHighPassFrequency(12.5f);
    expected.SetWindowType(3);
    EXPECT_TRUE(SameRecord(record, expected));
}

TEST(CalcOptionsPage, CancelLeavesTheRecordAndACutOffThatIsNoNumberKeepsTheSheet)
{
    // Four pages edit one record, and each gets a pending change before OK. A single bad field on
    // the first page has to hold back the other three pages as well; if OK wrote page by page as
    // it went along, the stored bytes would differ at the end.
    testing_support::TestEnvironment env;
    CCalcOptions record;
    record.GetSubsystemLPInfoList()->Add(Entry("Floor-L", {1, 0}));
    record.GetSubsystemLPInfoList()->Add(Entry("Cabin", {1}));
    // Captures the record by reference, so each call serializes its state at that moment.
    // Comparing the bytes covers whatever Serialize writes, without naming the settings one by
    // one.
    auto stored = [&record] { return testing_support::Store([&](CArchive& ar) { record.Serialize(ar); }); };
    const QByteArray before = stored();
    CPSheetAnaOptions sheet(QStringLiteral("Calculation"));
    auto* page = new CPPageCalcOptions;
    page->SetCalcOptions(&record);
    sheet.AddPage(page);
    auto* lines = new CPPageBandAve;
    lines->SetCalcOptions(&record);
    lines->SetDisplayFlags(CPPageBandAve::kShowLineCount);
    sheet.AddPage(lines);
    auto* points = new CPPageLocalPoint;
    points->SetLocalPointOptions({&record});
    sheet.AddPage(points);
    auto* orders = new CPPageOrderTracking;
    orders->SetCalcOptions(&record);
    sheet.AddPage(orders);
    sheet.Create();
    sheet.SetActivePage(lines);
    // QComboBox emits activated for a user's choice and not for setCurrentIndex, so the test emits
    // it with the index of the entry to choose.
    emit lines->LineCountCombo()->activated(0);
    sheet.SetActivePage(points);
    // Item 0 is Cabin, although Floor-L was added first: the tree lists subsystems by name. Its
    // one point starts checked, so this is a real change.
    points->Tree()->topLevelItem(0)->child(0)->setCheckState(0, Qt::Unchecked);
    sheet.SetActivePage(orders);
    // 10 lies within the accepted band widths of 0.1 to 1000, so this page gives OK no reason to
    // refuse.
    orders->WidthEdit()->setText(QStringLiteral("10"));
    sheet.SetActivePage(page);
    page->WindowRadio(4)->click();
    // The one text in the sheet that cannot be taken. The page is the active one when OK is
    // clicked.
    page->CutOffEdit()->setText(QStringLiteral("high"));
    sheet.OkButton()->click();
    EXPECT_NE(sheet.result(), QDialog::Accepted);
    // Exactly one message: the refusal is reported once, not once per page.
    EXPECT_EQ(env.ui().Messages().size(), 1u);
    sheet.CancelButton()->click();
    EXPECT_EQ(sheet.result(), QDialog::Rejected);
    EXPECT_EQ(stored(), before);
}

TEST(CalcOptionsPage, ANegativeCutOffIsRefusedWithAMessage)
{
    // Runs a refused and an accepted OK on the same sheet, which shows that a refusal leaves the
    // sheet open and the field open to correction.
    testing_support::TestEnvironment env;
    CCalcOptions record;
    CPSheetAnaOptions sheet(QStringLiteral("Calculation"));
    auto* page = new CPPageCalcOptions;
    page->SetCalcOptions(&record);
    sheet.AddPage(page);
    sheet.Create();
    page->CutOffEdit()->setText(QStringLiteral("-50"));
    emit page->CutOffEdit()->textEdited(page->CutOffEdit()->text());
    sheet.OkButton()->click();
    EXPECT_NE(sheet.result(), QDialog::Accepted);
    ASSERT_EQ(env.ui().Messages().size(), 1u);
    // 20 is the cut-off a new record starts with, so the refused -50 has not reached it.
    EXPECT_EQ(record.GetHighPassFrequency(), 20.0f) << "the record keeps its cut-off";
    // 0 switches the filter off and is taken.
    page->CutOffEdit()->setText(QStringLiteral("0"));
    emit page->CutOffEdit()->textEdited(page->CutOffEdit()->text());
    sheet.OkButton()->click();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(record.GetHighPassFrequency(), 0.0f);
}

// With the sampling frequency of the data known (12800 Hz), a cut-off is
// taken up to 2037.18 Hz: 12800 / (2 pi) = 2037.1833, where the pre-filter's
// r = 1 - 2 pi fc / fs reaches 0; above it r falls below 0 and the filter
// is no longer a high-pass. Every number outside
// 0 .. 2037.18 is refused with that one range, the record keeping its
// cut-off; without the sampling frequency only the page's own range holds.
TEST(CalcOptionsPage, ACutOffAtWhichThePreFilterIsNoLongerAHighPassIsRefusedWithTheOneRange)
{
    testing_support::TestEnvironment env;
    // The limit is quoted with two decimals, cut down from 2037.1833, so the number in the message
    // is itself one that is taken. At 2037.18 the coefficient is about 0.0000016, still above 0;
    // at 2037.19 it is about -0.0000033.
    const QString outside = QStringLiteral(
        "Enter a cut-off frequency between 0 and 2037.18 Hz: for data sampled at 12800 Hz the pre-filter's "
        "coefficient, 1 - 2 pi fc / fs, falls below 0 above it, where the filter is no longer a high-pass.");
    // An empty message marks a case that OK accepts, and the loop derives the expected dialog
    // result from it. For refused cases the stored value is 20, the cut-off of a new record.
    struct Case {
        float fs;
        const char* typed;
        QString message; // empty: taken
        float stored;
    };
    // The first rows also break the page's own limit of 100000 or, like 1e39, exceed what a float
    // can hold, yet they must give the sampling message and not another one. 4074.36 is twice the
    // limit, where the coefficient is about -1; at 3000 it is about -0.47. A text that is no
    // number keeps its own message. The last two rows pass a sampling frequency of 0, meaning not
    // known, and there 100000 is taken and 100001 refused with the page's range.
    const Case cases[] = {
        {12800.0f, "100001", outside, 20.0f},
        {12800.0f, "100000", outside, 20.0f},
        {12800.0f, "1e39", outside, 20.0f},
        {12800.0f, "4074.36", outside, 20.0f},
        {12800.0f, "3000", outside, 20.0f},
        {12800.0f, "2037.19", outside, 20.0f},
        {12800.0f, "-1", outside, 20.0f},
        {12800.0f, "abc", QStringLiteral("Enter a number."), 20.0f},
        {12800.0f, "2037.18", {}, 2037.18f},
        {12800.0f, "0", {}, 0.0f},
        {12800.0f, "20", {}, 20.0f},
        {0.0f, "100000", {}, 100000.0f},
        {0.0f, "100001", QStringLiteral("Enter a number between 0 and 100000."), 20.0f},
    };
    for (const Case& c : cases) {
        // Messages pile up in the environment, which is shared by all the cases. Without clearing,
        // the count of one below would fail from the second refusal on.
        env.ui().Clear();
        CCalcOptions record;
        CPSheetAnaOptions sheet(QStringLiteral("Calculation"));
        auto* page = new CPPageCalcOptions;
        page->SetCalcOptions(&record);
        page->SetSamplingFreq(c.fs);
        sheet.AddPage(page);
        sheet.Create();
        page->CutOffEdit()->setText(QString::fromLatin1(c.typed));
        emit page->CutOffEdit()->textEdited(page->CutOffEdit()->text());
        sheet.OkButton()->click();
        // One comparison for both outcomes: accepted exactly when no message is expected. A
        // wrongly accepted number fails here just as a wrongly refused one does.
        EXPECT_EQ(sheet.result() == QDialog::Accepted, c.message.isEmpty()) << c.typed;
        if (c.message.isEmpty()) {
            EXPECT_TRUE(env.ui().Messages().empty()) << c.typed;
        } else {
            ASSERT_EQ(env.ui().Messages().size(), 1u) << c.typed;
            EXPECT_EQ(env.ui().Messages()[0], c.message) << c.typed;
            // After a refusal the whole text is selected, so the next key typed replaces it.
            EXPECT_EQ(page->CutOffEdit()->selectedText(), page->CutOffEdit()->text()) << c.typed;
        }
        // Exact comparison works because the literal and the typed text round to the same float,
        // for example 2037.18.
        EXPECT_EQ(record.GetHighPassFrequency(), c.stored) << c.typed;
    }
}

TEST(CalcOptionsPage, ReadOnlyHidesSaveDefaultAndDisablesTheSixControls)
{
    testing_support::TestEnvironment env;
    CCalcOptions record;
    CPSheetAnaOptions sheet(QStringLiteral("Calculation"));
    auto* page = new CPPageCalcOptions;
    page->SetCalcOptions(&record);
    page->SetReadOnly(TRUE);
    sheet.AddPage(page);
    // Shown and not just created: in Qt a child of a window that was never shown reports
    // isVisible() as false, and the check on the button would then hold for a page that is not
    // read-only too.
    sheet.show();
    EXPECT_FALSE(page->SaveDefaultButton()->isVisible());
    EXPECT_FALSE(page->CutOffEdit()->isEnabled());
    // The five window types, 0 to 4; with the cut-off field they make the six controls.
    for (int type = 0; type < 5; ++type)
        EXPECT_FALSE(page->WindowRadio(type)->isEnabled()) << type;
}

TEST(CalcOptionsPage, SaveDefaultStoresTheWindowShown)
{
    testing_support::TestEnvironment env;
    CCalcOptions record;
    CPSheetAnaOptions sheet(QStringLiteral("Calculation"));
    auto* page = new CPPageCalcOptions;
    page->SetCalcOptions(&record);
    sheet.AddPage(page);
    sheet.Create();
    page->WindowRadio(4)->click();
    // Takes effect at once, with no OK: the default follows the radio button now selected, while
    // the record, which was never confirmed, keeps window type 0.
    page->SaveDefaultButton()->click();
    EXPECT_EQ(CCalcOptions::GetDefaultWindowType(), 4);
    EXPECT_EQ(record.GetWindowType(), 0);
}

// ---------------------------------------------------------------- line count

TEST(BandAvePage, FftSizeAndLineSpacingOfTheLineCount)
{
    // Worked for 400 lines: 400 x 12800 / 5000 = 1024, already a power of two, and the spacing is
    // 12800 / 1024 = 12.5 Hz. For 6400 lines it is 16384 and 12800 / 16384 = 0.78125 Hz. These
    // spacings are exact in binary, so the floats can be compared with EXPECT_EQ.
    struct Case {
        float lines;
        int fftSize;
        float resolution;
    };
    // fs 12800 Hz, fmax 5000 Hz: lines x 12800 / 5000 rounded to a power of two.
    for (const Case& c : {Case{400.0f, 1024, 12.5f}, Case{800.0f, 2048, 6.25f}, Case{6400.0f, 16384, 0.78125f}}) {
        CCalcOptions record;
        record.SetLineCount(c.lines);
        // The page stands alone, in no sheet and without Create: both getters work from the
        // record, not from the controls.
        CPPageBandAve page;
        page.SetCalcOptions(&record);
        EXPECT_EQ(page.GetFFTSize(), c.fftSize) << c.lines;
        EXPECT_EQ(page.GetResolution(), c.resolution) << c.lines;
    }
}

TEST(BandAvePage, ChosenLineCountIsShownAndWrittenOnOk)
{
    testing_support::TestEnvironment env;
    CCalcOptions record;
    record.SetLineCount(400.0f);
    CPSheetAnaOptions sheet(QStringLiteral("Calculation"));
    auto* page = new CPPageBandAve;
    page->SetCalcOptions(&record);
    page->SetDisplayFlags(CPPageBandAve::kShowLineCount);
    sheet.AddPage(page);
    sheet.show();
    // The fifth entry, at index 4, is 6400. The entry selected at the start comes from the
    // record's 400.
    QComboBox* lines = page->LineCountCombo();
    ASSERT_EQ(lines->count(), 5);
    EXPECT_EQ(lines->itemText(4), QStringLiteral("6400"));
    EXPECT_EQ(lines->currentText(), QStringLiteral("400"));
    EXPECT_EQ(page->FFTSizeEdit()->text(), QStringLiteral("1024"));
    EXPECT_EQ(page->ResolutionEdit()->text(), QStringLiteral("12.5"));
    EXPECT_TRUE(lines->isEnabled());
    EXPECT_TRUE(page->FFTSizeEdit()->isReadOnly());
    // Emitted by hand, as a user's choice of 6400 would. The two derived fields have to follow
    // straight away, while the record holds 400 until OK.
    emit lines->activated(4);
    EXPECT_EQ(page->FFTSizeEdit()->text(), QStringLiteral("16384"));
    EXPECT_EQ(page->ResolutionEdit()->text(), QStringLiteral("0.78125"));
    EXPECT_EQ(record.GetLineCount(), 400.0f);
    sheet.OkButton()->click();
    EXPECT_EQ(record.GetLineCount(), 6400.0f);
}

TEST(BandAvePage, DisplayFlagsShowOnlyTheSpacingOrLockTheChoice)
{
    testing_support::TestEnvironment env;
    CCalcOptions record;
    {
        CPSheetAnaOptions sheet(QStringLiteral("Calculation"));
        auto* page = new CPPageBandAve;
        page->SetCalcOptions(&record);
        // The flags are bits joined with |. kResolutionOnly hides the combo box and the FFT size,
        // and the spacing stays visible as a field that can be read but not edited. The
        // expectations hold with the extra bit 0x200 set.
        page->SetDisplayFlags(CPPageBandAve::kResolutionOnly | CPPageBandAve::kReadOnly | 0x200);
        sheet.AddPage(page);
        sheet.show();
        EXPECT_FALSE(page->LineCountCombo()->isVisible());
        EXPECT_FALSE(page->FFTSizeEdit()->isVisible());
        EXPECT_TRUE(page->ResolutionEdit()->isVisible());
        EXPECT_TRUE(page->ResolutionEdit()->isReadOnly());
    }
    {
        CPSheetAnaOptions sheet(QStringLiteral("Calculation"));
        auto* page = new CPPageBandAve;
        page->SetCalcOptions(&record);
        // Here kReadOnly leaves the combo box in view and disables it, so the line count can still
        // be read.
        page->SetDisplayFlags(CPPageBandAve::kShowLineCount | CPPageBandAve::kReadOnly);
        sheet.AddPage(page);
        sheet.show();
        EXPECT_TRUE(page->LineCountCombo()->isVisible());
        EXPECT_FALSE(page->LineCountCombo()->isEnabled());
    }
}

// ---------------------------------------------------------------- local points

TEST(LocalPointPage, OneRecordShowsTheSharedAndItsOwnSubsystem)
{
    testing_support::TestEnvironment env;
    CCalcOptions record;
    record.GetSubsystemLPInfoList()->Add(Entry("Floor-L", {1, 0}));
    record.GetSubsystemLPInfoList()->Add(Entry("Cabin", {1, 1, 0}));
    CPSheetAnaOptions sheet(QStringLiteral("Calculation"));
    auto* page = new CPPageLocalPoint;
    page->SetLocalPointOptions({&record});
    sheet.AddPage(page);
    sheet.Create();
    // The tree is ordered by name and not by the record's list, so Cabin comes before Floor-L
    // although it was added second. The indices below rely on this.
    QTreeWidget* tree = page->Tree();
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Cabin"));
    EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("Floor-L"));
    const QTreeWidgetItem* cabin = tree->topLevelItem(0);
    ASSERT_EQ(cabin->childCount(), 3);
    // Points are labelled from 1 while children and flags count from 0: child(2) is "LP #3" and
    // shows the third flag, which is 0.
    EXPECT_EQ(cabin->child(2)->text(0), QStringLiteral("LP #3"));
    EXPECT_EQ(cabin->child(1)->checkState(0), Qt::Checked);
    EXPECT_EQ(cabin->child(2)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(tree->topLevelItem(1)->child(1)->checkState(0), Qt::Unchecked);
}

TEST(LocalPointPage, ClearingASharedPointChangesEveryRecord)
{
    testing_support::TestEnvironment env;
    CCalcOptions a, b;
    a.GetSubsystemLPInfoList()->Add(Entry("Floor-L", {1, 1}));
    a.GetSubsystemLPInfoList()->Add(Entry("Cabin", {1, 1}));
    b.GetSubsystemLPInfoList()->Add(Entry("Floor-R", {1}));
    b.GetSubsystemLPInfoList()->Add(Entry("Cabin", {1, 1}));
    CPSheetAnaOptions sheet(QStringLiteral("Calculation"));
    auto* page = new CPPageLocalPoint;
    // The page gets pointers to both records and merges their subsystems by name: four entries
    // give three items, because Cabin occurs in both and is shown once.
    page->SetLocalPointOptions({&a, &b});
    sheet.AddPage(page);
    sheet.Create();
    QTreeWidget* tree = page->Tree();
    ASSERT_EQ(tree->topLevelItemCount(), 3); // Cabin, Floor-L, Floor-R
    // Clears the second point of the shared Cabin, which must reach both records; the next line
    // clears the first point of Floor-L, which only record a has.
    tree->topLevelItem(0)->child(1)->setCheckState(0, Qt::Unchecked);
    tree->topLevelItem(1)->child(0)->setCheckState(0, Qt::Unchecked);
    // Index 1 in the record is Cabin, since the record keeps the order in which entries were
    // added, whatever the order in the tree.
    EXPECT_EQ(a.GetSubsystemLPInfoList()->GetAt(1).GetLPFlag(1), 1) << "nothing before OK";
    sheet.OkButton()->click();
    ASSERT_EQ(a.GetSubsystemLPInfoList()->GetSize(), 2);
    EXPECT_EQ(a.GetSubsystemLPInfoList()->GetAt(0), Entry("Floor-L", {0, 1}));
    EXPECT_EQ(a.GetSubsystemLPInfoList()->GetAt(1), Entry("Cabin", {1, 0}));
    // Floor-R was in the tree but not edited, so its flag stays 1 while Cabin next to it changes.
    EXPECT_EQ(b.GetSubsystemLPInfoList()->GetAt(0), Entry("Floor-R", {1}));
    EXPECT_EQ(b.GetSubsystemLPInfoList()->GetAt(1), Entry("Cabin", {1, 0}));
}

TEST(LocalPointPage, ReadOnlyUndoesEveryCheck)
{
    testing_support::TestEnvironment env;
    CCalcOptions record;
    record.GetSubsystemLPInfoList()->Add(Entry("Floor-L", {1, 0}));
    record.GetSubsystemLPInfoList()->Add(Entry("Cabin", {1}));
    const CCalcOptions before = record;
    CPSheetAnaOptions sheet(QStringLiteral("Calculation"));
    auto* page = new CPPageLocalPoint;
    page->SetLocalPointOptions({&record});
    page->SetReadOnly(TRUE);
    sheet.AddPage(page);
    sheet.Create();
    // Floor-L sorts after Cabin, hence item 1. Its flags are {1, 0}, so checking its second point
    // and clearing the whole subsystem are both changes the page has to take back.
    QTreeWidgetItem* floor = page->Tree()->topLevelItem(1);
    floor->child(1)->setCheckState(0, Qt::Checked);
    floor->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(floor->child(1)->checkState(0), Qt::Unchecked);
    // The subsystem's own box is back at Checked although one of its two points is off: a tick
    // there does not mean that all its points are on.
    EXPECT_EQ(floor->checkState(0), Qt::Checked);
    // OK still runs on a read-only page, and the record must come out equal to the copy taken
    // before.
    sheet.OkButton()->click();
    EXPECT_TRUE(SameRecord(record, before));
}

// ---------------------------------------------------------------- order tracking

struct OrderSheet {
    // A new record lists the orders 1 to 4, so the list is emptied first and the tests see just
    // the orders they add. This has to come before SetCalcOptions and Create, which bring the list
    // to the controls.
    OrderSheet()
    {
        record.SetOrderList(COrderList{});
        page = new CPPageOrderTracking;
        page->SetCalcOptions(&record);
        sheet.AddPage(page);
        sheet.Create();
    }
    // Declared before the sheet: members are destroyed in reverse order, so the record is still
    // there while the sheet and its page go.
    CCalcOptions record;
    CPSheetAnaOptions sheet{QStringLiteral("Calculation")};
    CPPageOrderTracking* page = nullptr;
};

TEST(OrderTrackingPage, OrdersAreListedAscendingAndADuplicateIsIgnoredSilently)
{
    testing_support::TestEnvironment env;
    OrderSheet s;
    {
        // Supplies the text for the add prompts in turn, one per click. "2.0" is the same number
        // as the "2" before it, so duplicates are found by value and not by text.
        InputBoxAnswers answers({QStringLiteral("3"), QStringLiteral("1.5"), QStringLiteral("2"), QStringLiteral("2.0")});
        for (int i = 0; i < 4; ++i)
            s.page->AddButton()->click();
    }
    // Entered as 3, 1.5, 2 and listed in rising order, with the second 2 dropped and no message
    // given for it.
    EXPECT_EQ(Texts(s.page->OrderList()), (QStringList{QStringLiteral("1.5"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_TRUE(env.ui().Messages().empty());
    EXPECT_EQ(s.record.GetOrderList()->GetSize(), 0) << "nothing before OK";
    s.sheet.OkButton()->click();
    EXPECT_EQ(*s.record.GetOrderList(), (COrderList{1.5, 2.0, 3.0}));
}

TEST(OrderTrackingPage, AnOrderNotAboveZeroIsRefusedAndDeleteRemovesTheSelectedOne)
{
    testing_support::TestEnvironment env;
    OrderSheet s;
    {
        // Five answers for six clicks: with none left, the last prompt counts as cancelled and
        // must add nothing and report nothing.
        InputBoxAnswers answers({QStringLiteral("0"), QStringLiteral("-1"), QStringLiteral("none"), QStringLiteral("4"),
                                 QStringLiteral("0.5")});
        for (int i = 0; i < 5; ++i)
            s.page->AddButton()->click();
        s.page->AddButton()->click(); // cancelled: nothing
    }
    // The messages come in the order of the answers: 0 and -1 break the range, "none" is no
    // number. 4 and 0.5 are taken and give no message.
    EXPECT_EQ(env.ui().Messages(),
              (std::vector<QString>{QStringLiteral("The order must be greater than 0."),
                                    QStringLiteral("The order must be greater than 0."), QStringLiteral("Enter a number.")}));
    EXPECT_EQ(Texts(s.page->OrderList()), (QStringList{QStringLiteral("0.5"), QStringLiteral("4")}));
    // Adding an order leaves no row selected, so Delete has nothing to remove until setCurrentRow
    // picks one. Row 0 is 0.5, the smallest.
    s.page->DeleteButton()->click(); // nothing selected
    EXPECT_EQ(s.page->OrderList()->count(), 2);
    s.page->OrderList()->setCurrentRow(0);
    s.page->DeleteButton()->click();
    EXPECT_EQ(Texts(s.page->OrderList()), QStringList{QStringLiteral("4")});
    s.sheet.OkButton()->click();
    EXPECT_EQ(*s.record.GetOrderList(), (COrderList{4.0}));
}

// The prompt takes a number above 0 and lists it with the digits that read
// back as it; a text that is no number is refused with the number message,
// a number not above 0 with the order's range, and the list stays.
TEST(OrderTrackingPage, TheAddPromptTakesTheOrderItShowsOrRefusesIt)
{
    testing_support::TestEnvironment env;
    const QString number = QStringLiteral("Enter a number.");
    const QString positive = QStringLiteral("The order must be greater than 0.");
    // A null message marks an order that is taken. A comma is not read as a decimal point, and
    // 1e309 exceeds the largest double, so both count as no number; -1e308 is still finite and so
    // gets the range message. Blanks around a number are ignored. 1.2345678901 would shrink to
    // 1.23457 with six digits, and the largest double needs all 17 digits to read back unchanged.
    const struct {
        const char* text;
        double taken; // 0: refused
        const char* shown;
        const QString* message;
    } cases[] = {
        {",", 0.0, "", &number},
        {"1,5", 0.0, "", &number},
        {"12abc", 0.0, "", &number},
        {"0x10", 0.0, "", &number},
        {"inf", 0.0, "", &number},
        {"", 0.0, "", &number},
        {"1e309", 0.0, "", &number},
        {"-1e308", 0.0, "", &positive},
        {"0", 0.0, "", &positive},
        {"-1", 0.0, "", &positive},
        {"1e3", 1000.0, "1000", nullptr},
        {" 0.1 ", 0.1, "0.1", nullptr},
        {"1.2345678901", 1.2345678901, "1.2345678901", nullptr},
        {"1.7976931348623157e308", 1.7976931348623157e308, "1.7976931348623157e+308", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A new record, sheet and list for each text, so an order taken in one case cannot appear
        // in the next.
        OrderSheet s;
        env.ui().Clear();
        {
            InputBoxAnswers answers({QString::fromLatin1(c.text)});
            s.page->AddButton()->click();
        }
        if (c.message) {
            EXPECT_EQ(env.ui().Messages(), std::vector<QString>{*c.message});
            EXPECT_EQ(s.page->OrderList()->count(), 0);
            // OK after a refusal closes over a list that is still empty, which shows that the
            // refused text was not kept aside.
            s.sheet.OkButton()->click();
            EXPECT_EQ(s.record.GetOrderList()->GetSize(), 0);
            continue;
        }
        EXPECT_TRUE(env.ui().Messages().empty());
        EXPECT_EQ(Texts(s.page->OrderList()), QStringList{QString::fromLatin1(c.shown)});
        s.sheet.OkButton()->click();
        // Compares doubles exactly: the value written is the one typed, with nothing lost by way
        // of the text in the list.
        EXPECT_EQ(*s.record.GetOrderList(), (COrderList{c.taken}));
    }
}

TEST(OrderTrackingPage, BandWidthMustLieBetweenATenthAndAThousand)
{
    testing_support::TestEnvironment env;
    OrderSheet s;
    EXPECT_EQ(s.page->WidthEdit()->text(), QStringLiteral("50"));
    // One below 0.1, one above 1000 and one that is no number. The same sheet is used throughout,
    // so each refusal must leave it ready for the next OK.
    for (const char* refused : {"0.05", "1000.5", "wide"}) {
        s.page->WidthEdit()->setText(QString::fromUtf8(refused));
        env.ui().Clear();
        s.sheet.OkButton()->click();
        EXPECT_NE(s.sheet.result(), QDialog::Accepted) << refused;
        EXPECT_EQ(env.ui().Messages().size(), 1u) << refused;
    }
    EXPECT_EQ(s.record.GetOTBandWidth(), 50.0f);
    // The upper bound itself is taken. The text is set without a textEdited signal, so the width
    // is written from what the field holds at OK.
    s.page->WidthEdit()->setText(QStringLiteral("1000"));
    s.sheet.OkButton()->click();
    EXPECT_EQ(s.sheet.result(), QDialog::Accepted);
    EXPECT_EQ(s.record.GetOTBandWidth(), 1000.0f);
    EXPECT_EQ(s.record.GetOrderList()->GetSize(), 0) << "an unchanged list is not written";
}

TEST(OrderTrackingPage, ReadOnlyLocksTheListAndTheWidth)
{
    testing_support::TestEnvironment env;
    CCalcOptions record;
    CPSheetAnaOptions sheet(QStringLiteral("Calculation"));
    auto* page = new CPPageOrderTracking;
    page->SetCalcOptions(&record);
    page->SetReadOnly(TRUE);
    sheet.AddPage(page);
    sheet.Create();
    // A read-only page still shows what the record holds, here the four orders of a new record; it
    // is the controls that are locked.
    EXPECT_EQ(Texts(page->OrderList()), (QStringList{"1", "2", "3", "4"}));
    EXPECT_FALSE(page->OrderList()->isEnabled());
    EXPECT_FALSE(page->AddButton()->isEnabled());
    EXPECT_FALSE(page->DeleteButton()->isEnabled());
    // The width field is read-only rather than checked for being disabled, unlike the list and its
    // buttons.
    EXPECT_TRUE(page->WidthEdit()->isReadOnly());
}

} // namespace
