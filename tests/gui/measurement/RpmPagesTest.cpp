// The RPM set-up page (range or list, page modes, adding and deleting RPMs)
// and the reference DAQ project page.
#include "gui/measurement/RpmPages.h"

#include "core/results/RPMOptions.h"
#include "gui/ui/DialogRunner.h"
#include "gui/ui/DlgInputBox.h"
#include "support/TestSupport.h"
#include "platform/Resources.h"
#include "InputBoxAnswers.h"

#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>
#include <deque>

namespace {

using measurement_testing::InputBoxAnswers;

QStringList Texts(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

CRPMOptions List(std::initializer_list<float> rpms, float step = 50.0f)
{
    CRPMOptions o;
    o.SetMode(CRPMOptions::kListMode);
    o.SetListRpmStep(step);
    for (float r : rpms)
        o.GetRpmList().Add(r);
    return o;
}

CRPMOptions Range(float start, float end, float step)
{
    CRPMOptions o;
    o.SetStartRpm(start);
    o.SetEndRpm(end);
    o.SetRpmStep(step);
    return o;
}

struct RpmSheet {
    RpmSheet(const CRPMOptions& options, int mode) : record(options)
    {
        page = new CPPageAnaRPMSetup;
        page->SetRPMOptions(&record);
        page->SetMode(mode);
        sheet.AddPage(page);
        sheet.Create();
    }
    CRPMOptions record;
    CPropertySheet sheet{QStringLiteral("Analysis")};
    CPPageAnaRPMSetup* page = nullptr;
};

TEST(RpmSetupPage, RpmsAreListedAscendingWithRepeatsAndReadAsIntegers)
{
    testing_support::TestEnvironment env;
    RpmSheet s(List({}), CPPageAnaRPMSetup::kEditAll);
    {
        InputBoxAnswers answers({QStringLiteral("3000"), QStringLiteral("1500"), QStringLiteral("3000"),
                                 QStringLiteral("1500")});
        for (int i = 0; i < 4; ++i)
            s.page->AddButton()->click();
    }
    EXPECT_EQ(Texts(s.page->RpmList()), (QStringList{"1500", "1500", "3000", "3000"}));
    EXPECT_TRUE(env.ui().Messages().empty());
    s.sheet.OkButton()->click();
    EXPECT_EQ(s.sheet.result(), QDialog::Accepted);
    EXPECT_EQ(s.record, List({1500.0f, 1500.0f, 3000.0f, 3000.0f}));
}

// The prompt takes a whole RPM from 1 to 2^24, which the list's floats
// hold exactly, and shows it as typed; any other text is refused with the
// integer message or the range, and the list stays as it was.
TEST(RpmSetupPage, TheAddPromptTakesTheRpmItShowsOrRefusesIt)
{
    testing_support::TestEnvironment env;
    const QString integer = QStringLiteral("Enter an integer.");
    const QString range = QStringLiteral("Enter an integer between 1 and 16777216.");
    const struct {
        const char* text;
        float taken; // 0: refused
        const QString& message;
    } cases[] = {
        {",", 0.0f, integer},          {"-1e308", 0.0f, integer},   {"1e3", 0.0f, integer},
        {"12abc", 0.0f, integer},      {"0x10", 0.0f, integer},     {"inf", 0.0f, integer},
        {"", 0.0f, integer},           {"1500.7", 0.0f, integer},   {"0", 0.0f, range},
        {"-1", 0.0f, range},           {"16777217", 0.0f, range},   {"2147483648", 0.0f, range},
        {"1", 1.0f, integer},          {" 3000 ", 3000.0f, integer}, {"16777216", 16777216.0f, integer},
        {"16777215", 16777215.0f, integer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        RpmSheet s(List({1000.0f}), CPPageAnaRPMSetup::kListOnly);
        env.ui().Clear();
        {
            InputBoxAnswers answers({QString::fromLatin1(c.text)});
            s.page->AddButton()->click();
        }
        if (c.taken == 0.0f) {
            EXPECT_EQ(env.ui().Messages(), std::vector<QString>{c.message});
            EXPECT_EQ(Texts(s.page->RpmList()), QStringList{"1000"});
            EXPECT_EQ(s.page->GetLocalOptions(), List({1000.0f}));
            continue;
        }
        EXPECT_TRUE(env.ui().Messages().empty());
        const QString shown = QString::fromLatin1(c.text).trimmed();
        EXPECT_EQ(Texts(s.page->RpmList()), c.taken < 1000.0f ? (QStringList{shown, "1000"}) : (QStringList{"1000", shown}));
        EXPECT_EQ(s.page->GetLocalOptions(),
                  c.taken < 1000.0f ? List({c.taken, 1000.0f}) : List({1000.0f, c.taken}));
    }
}

// Values of seven and eight digits are shown with all their digits, and a
// delete leaves the others as they were held.
TEST(RpmSetupPage, DeleteRemovesTheSelectedValueAndKeepsTheOthersExact)
{
    testing_support::TestEnvironment env;
    RpmSheet s(List({1234567.0f, 3000.0f, 16777215.0f, 12345678.0f}), CPPageAnaRPMSetup::kListOnly);
    EXPECT_EQ(Texts(s.page->RpmList()), (QStringList{"1234567", "3000", "16777215", "12345678"}));
    s.page->RpmList()->setCurrentRow(1);
    env.ui().QueueAnswer(IDYES);
    s.page->DeleteButton()->click();
    EXPECT_EQ(Texts(s.page->RpmList()), (QStringList{"1234567", "16777215", "12345678"}));
    s.sheet.OkButton()->click();
    EXPECT_EQ(s.sheet.result(), QDialog::Accepted);
    EXPECT_EQ(s.record, List({1234567.0f, 16777215.0f, 12345678.0f}));
}

// With every control of the page open to change, the fields of the mode
// not chosen are grey, as the mode chosen says: nothing typed there is
// dropped unseen.
TEST(RpmSetupPage, TheFieldsOfTheModeNotChosenAreGrey)
{
    testing_support::TestEnvironment env;
    auto expectMode = [](const CPPageAnaRPMSetup& page, bool list) {
        for (QWidget* w : {static_cast<QWidget*>(page.StartEdit()), static_cast<QWidget*>(page.EndEdit()),
                           static_cast<QWidget*>(page.StepEdit())})
            EXPECT_EQ(w->isEnabled(), !list) << w->objectName().toStdString();
        for (QWidget* w : {static_cast<QWidget*>(page.RpmList()), static_cast<QWidget*>(page.ListStepEdit()),
                           static_cast<QWidget*>(page.AddButton()), static_cast<QWidget*>(page.DeleteButton())})
            EXPECT_EQ(w->isEnabled(), list) << w->objectName().toStdString();
    };
    RpmSheet listed(List({1000.0f}), CPPageAnaRPMSetup::kEditAll);
    expectMode(*listed.page, true);
    listed.page->RangeRadio()->click();
    expectMode(*listed.page, false);
    listed.page->ListRadio()->click();
    expectMode(*listed.page, true);
    RpmSheet ranged(Range(1000.0f, 6000.0f, 50.0f), CPPageAnaRPMSetup::kEditAll);
    expectMode(*ranged.page, false);
}

TEST(RpmSetupPage, DeleteAsksAndAnEmptyListKeepsTheSheetOpen)
{
    testing_support::TestEnvironment env;
    RpmSheet s(List({1000.0f, 2000.0f}), CPPageAnaRPMSetup::kEditAll);
    s.page->RpmList()->setCurrentRow(0);
    env.ui().QueueAnswer(IDNO);
    s.page->DeleteButton()->click();
    EXPECT_EQ(env.ui().Messages(), std::vector<QString>{QStringLiteral("Delete the selected RPM?")});
    EXPECT_EQ(Texts(s.page->RpmList()), (QStringList{"1000", "2000"}));
    for (int i = 0; i < 2; ++i) {
        s.page->RpmList()->setCurrentRow(0);
        env.ui().QueueAnswer(IDYES);
        s.page->DeleteButton()->click();
    }
    EXPECT_EQ(s.page->RpmList()->count(), 0);
    env.ui().Clear();
    s.sheet.OkButton()->click();
    EXPECT_NE(s.sheet.result(), QDialog::Accepted);
    EXPECT_EQ(env.ui().Messages(), std::vector<QString>{QStringLiteral("The RPM list is empty. Add at least one RPM.")});
    EXPECT_EQ(s.record, List({1000.0f, 2000.0f}));
}

TEST(RpmSetupPage, ViewOnlyModeAppliesNothing)
{
    testing_support::TestEnvironment env;
    RpmSheet s(List({1000.0f}), CPPageAnaRPMSetup::kViewOnly);
    s.page->RangeRadio()->setEnabled(true);
    s.page->RangeRadio()->click(); // even a change that gets through
    EXPECT_EQ(s.page->GetLocalOptions().GetMode(), CRPMOptions::kRangeMode);
    s.sheet.OkButton()->click();
    EXPECT_EQ(s.sheet.result(), QDialog::Accepted);
    EXPECT_EQ(s.record, List({1000.0f}));
}

TEST(RpmSetupPage, SwitchingToTheRangeAndBackKeepsTheList)
{
    testing_support::TestEnvironment env;
    RpmSheet s(List({1200.0f, 2400.0f}, 25.0f), CPPageAnaRPMSetup::kEditAll);
    EXPECT_EQ(s.page->ListStepEdit()->text(), QStringLiteral("25"));
    s.page->RangeRadio()->click();
    EXPECT_EQ(s.page->StartEdit()->text(), QStringLiteral("1000"));
    EXPECT_TRUE(s.page->StartEdit()->isEnabled());
    EXPECT_FALSE(s.page->RpmList()->isEnabled());
    s.page->StartEdit()->setText(QStringLiteral("800"));
    emit s.page->StartEdit()->textEdited(QStringLiteral("800"));
    s.page->ListRadio()->click();
    EXPECT_EQ(Texts(s.page->RpmList()), (QStringList{"1200", "2400"}));
    s.sheet.OkButton()->click();
    CRPMOptions expected = List({1200.0f, 2400.0f}, 25.0f);
    expected.SetStartRpm(800.0f);
    EXPECT_EQ(s.record, expected);
    EXPECT_EQ(s.record.GetStartRpm(), 800.0f);
}

TEST(RpmSetupPage, RangeEditsReachTheRecordOnOk)
{
    testing_support::TestEnvironment env;
    RpmSheet s(Range(1000.0f, 6000.0f, 50.0f), CPPageAnaRPMSetup::kRangeOnly);
    EXPECT_FALSE(s.page->RangeRadio()->isEnabled());
    EXPECT_FALSE(s.page->StartEdit()->isReadOnly());
    EXPECT_TRUE(s.page->ListStepEdit()->isReadOnly());
    EXPECT_FALSE(s.page->AddButton()->isEnabled());
    s.page->EndEdit()->setText(QStringLiteral("4500"));
    s.page->StepEdit()->setText(QStringLiteral("100"));
    s.sheet.OkButton()->click(); // the edits are read as the page is left
    EXPECT_EQ(s.record, Range(1000.0f, 4500.0f, 100.0f));

    RpmSheet t(Range(1000.0f, 6000.0f, 50.0f), CPPageAnaRPMSetup::kEditAll);
    t.page->StepEdit()->setText(QStringLiteral("fifty"));
    t.sheet.OkButton()->click();
    EXPECT_NE(t.sheet.result(), QDialog::Accepted);
    EXPECT_EQ(t.record, Range(1000.0f, 6000.0f, 50.0f));
}

TEST(RpmSetupPage, ModesEnableTheirControls)
{
    testing_support::TestEnvironment env;
    struct Case {
        int mode;
        bool radios, rangeWritable, list, listStepWritable, buttons;
    };
    const Case cases[] = {
        {CPPageAnaRPMSetup::kEditAll, true, true, true, true, true},
        {CPPageAnaRPMSetup::kRangeOnly, false, true, false, false, false},
        {CPPageAnaRPMSetup::kListStepOnly, false, false, true, true, false},
        {CPPageAnaRPMSetup::kViewOnly, false, false, true, false, false},
        {CPPageAnaRPMSetup::kListOnly, false, false, true, true, true},
    };
    for (const Case& c : cases) {
        RpmSheet s(List({1000.0f}), c.mode);
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(s.page->RangeRadio()->isEnabled(), c.radios);
        EXPECT_EQ(s.page->ListRadio()->isEnabled(), c.radios);
        EXPECT_EQ(!s.page->StartEdit()->isReadOnly(), c.rangeWritable);
        EXPECT_EQ(!s.page->StepEdit()->isReadOnly(), c.rangeWritable);
        EXPECT_EQ(s.page->RpmList()->isEnabled(), c.list);
        EXPECT_EQ(!s.page->ListStepEdit()->isReadOnly(), c.listStepWritable);
        EXPECT_EQ(s.page->AddButton()->isEnabled(), c.buttons);
        EXPECT_EQ(s.page->DeleteButton()->isEnabled(), c.buttons);
    }
}

// A field that cannot be written does not look as if it could, and a page
// that shows the RPM points only says why.
TEST(RpmSetupPage, FieldsShownOnlyLookSoAndThePageSaysWhy)
{
    testing_support::TestEnvironment env;
    struct Case {
        int mode;
        bool rangeShownOnly, noted;
    };
    const Case cases[] = {
        {CPPageAnaRPMSetup::kEditAll, false, false},
        {CPPageAnaRPMSetup::kRangeOnly, false, false},
        {CPPageAnaRPMSetup::kViewOnly, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        RpmSheet s(Range(1000.0f, 6000.0f, 50.0f), c.mode);
        const QColor behind = s.page->palette().color(QPalette::Active, QPalette::Window);
        const QColor writable = s.page->palette().color(QPalette::Active, QPalette::Base);
        ASSERT_NE(behind, writable) << "the style tells the two apart";
        for (QLineEdit* edit : {s.page->StartEdit(), s.page->EndEdit(), s.page->StepEdit()})
            EXPECT_EQ(edit->palette().color(QPalette::Active, QPalette::Base), c.rangeShownOnly ? behind : writable);
        EXPECT_EQ(s.page->FixedNote()->isVisibleTo(s.page), c.noted);
        EXPECT_EQ(s.page->FixedNote()->text(), ResString(RpmPageIds::RpmPointsFixed));
    }
}

TEST(RefDaqProjectPage, ShowsTheNameGivenAndAppliesNothing)
{
    testing_support::TestEnvironment env;
    CPropertySheet sheet(QStringLiteral("Analysis"));
    auto* page = new CPPageRefDaqProject;
    page->SetDaqProjectName(QStringLiteral("Run-up 3"));
    sheet.AddPage(page);
    sheet.Create();
    EXPECT_EQ(page->NameEdit()->text(), QStringLiteral("Run-up 3"));
    EXPECT_TRUE(page->NameEdit()->isReadOnly());
    sheet.OkButton()->click();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

} // namespace
