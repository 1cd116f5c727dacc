// The data-check window (one row per failing data set, "X" on yellow in
// the column of each failed check, one window at a time) and the dialog of
// its two percentages.
#include "gui/measurement/DataCheckDialogs.h"

#include "core/measurement/DaqDataCheck.h"
#include "core/measurement/ExpData.h"
#include "gui/ui/DialogRunner.h"
#include "platform/Resources.h"
#include "platform/ScopedHook.h"
#include "platform/Settings.h"
#include "support/GridText.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

// One excitation "Floor LP1" under the experiment project; each datum holds
// the samples 0, -peak, peak / 2.
struct Tree {
    // The name is taken from the child count before the set is added, so sets are called "1", "2"
    // and so on. These names are what the Repeat# column shows. A set is linked both ways: it gets
    // its parent in the constructor and is then added to the parent's children.
    CExpDataSet* Set()
    {
        auto* s = new CExpDataSet(QStringLiteral("%1").arg(excitation->GetChildCount() + 1), excitation);
        excitation->AddChild(s);
        return s;
    }
    // The largest sample by size is the negative one, so a check that looked at the highest value
    // instead of the magnitude would see half the peak and miss the failure. A limit of 0 leaves
    // the input range check without a mark, as the first data set below shows.
    void Add(CExpDataSet* set, float peak, float scale, float sensitivity, float limit)
    {
        auto* d = new CExpData(QStringLiteral("d%1").arg(set->GetChildCount()), set, ElementKind::AcousticData);
        SENSORINFO info = SENSORINFO::NewSensor();
        info.channel.fInputRange = scale;
        info.channel.fSensitivity = sensitivity;
        info.channel.fLimit = limit;
        d->SetSensorInfo(info);
        d->Samples() = {0.0f, -peak, peak * 0.5f};
        set->AddChild(d);
    }
    CMElement root{QStringLiteral("DAQ System"), nullptr, 0};
    // Built by a lambda that is called on the spot. It uses root, so root must stay declared above
    // it.
    CExcitation* excitation = [this] {
        auto* e = new CExcitation(QStringLiteral("Floor LP1"), &root);
        root.AddChild(e);
        return e;
    }();
};

class DataCheckTest : public ::testing::Test {
protected:
    // The window is a single instance that outlives the test body, and a leftover one would make
    // the next Create return null. No event loop runs here, so deferred deletions are carried out
    // by hand, while env still exists.
    void TearDown() override
    {
        CDlgDaqDataCheck::DestroyInstance();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    testing_support::TestEnvironment env;
};

TEST_F(DataCheckTest, FailingDataSetsAreRowsWithAnXOnYellowPerFailedCheck)
{
    Tree t;
    CExpDataSet* first = t.Set();
    CExpDataSet* second = t.Set();
    CExpDataSet* third = t.Set();
    CExpDataSet* fourth = t.Set();
    // Worked through the calls below: 100 x 10 = 1000 reaches the limit, 99.9 x 10 = 999 does not,
    // and 37.5 equals 50 x 0.75, so reaching a limit already counts as failing. The third set has
    // one failing and one passing datum, and the failing one is enough for its row.
    t.Add(first, 100.0f, 1.0f, 10.0f, 0.0f);  // 100 x 10 mV reaches 1000 mV: overload
    t.Add(second, 99.9f, 1.0f, 10.0f, 0.0f);  // below it: passes
    t.Add(third, 37.5f, 1.0f, 1.0f, 50.0f);   // 50 x 0.75 reached: input range
    t.Add(third, 37.4f, 1.0f, 1.0f, 50.0f);   // below it
    t.Add(fourth, 100.0f, 1.0f, 10.0f, 50.0f); // both checks fail: one row, two marks
    (void)second;
    CDlgDaqDataCheck* dlg = CDlgDaqDataCheck::Create(&t.root, nullptr);
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->ElementCombo()->count(), 1);
    EXPECT_EQ(dlg->ElementCombo()->currentText(), QStringLiteral("DAQ System"));
    QTableWidget* grid = dlg->Grid();
    ASSERT_EQ(grid->columnCount(), 4);
    QStringList headers;
    for (int c = 0; c < 4; ++c)
        headers << grid->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headers, (QStringList{"Src LP#", "Repeat#", "1", "2"}));
    // One string per row with the cells joined by "|". Set 2 passes and has no row, so the row
    // number and the Repeat# number part ways from the second row on.
    EXPECT_EQ(testing_support::GridRows(grid), (QStringList{"Floor LP1|1|X|", "Floor LP1|3||X", "Floor LP1|4|X|X"}));
    const QColor yellow = QColor::fromRgb(CDlgDaqDataCheck::kFailColour);
    EXPECT_EQ(grid->item(0, 2)->background().color(), yellow);
    EXPECT_EQ(grid->item(2, 3)->background().color(), yellow);
    EXPECT_NE(grid->item(0, 3)->background().color(), yellow);
    EXPECT_EQ(grid->item(2, 2)->textAlignment(), int(Qt::AlignCenter));

    // A click on a row names its data set to the views.
    CMElement* chosen = nullptr;
    QObject::connect(dlg, &CDlgDaqDataCheck::dataSetChosen, [&](CMElement* set) { chosen = set; });
    // Row 1 belongs to the third set, as the second has no row. A lookup by position among all the
    // sets would give the wrong one.
    dlg->OnGridClicked(1);
    EXPECT_EQ(chosen, third);
}

TEST_F(DataCheckTest, TheWindowShowsEveryColumnAndSaysWhatTheChecksMean)
{
    for (int language : {Language::English, Language::Japanese}) {
        ASSERT_TRUE(SetLanguage(language));
        Tree t;
        // A name far wider than the "Src LP#" header, so the column has to be sized by its cells
        // and not by its header alone. The datum fails both checks, which puts an X in both check
        // columns.
        t.excitation->SetName(QStringLiteral("Floor LP1 near the dash panel, left side"));
        t.Add(t.Set(), 100.0f, 1.0f, 10.0f, 50.0f);
        CDlgDaqDataCheck* dlg = CDlgDaqDataCheck::Create(&t.root, nullptr);
        ASSERT_NE(dlg, nullptr);
        // Lets the events posted when the window was shown run first, so the widths are measured
        // on the finished layout.
        QCoreApplication::processEvents();
        QTableWidget* grid = dlg->Grid();
        const QFontMetrics cells(grid->font());
        const QFontMetrics headers(grid->horizontalHeader()->font());
        int total = 0;
        for (int c = 0; c < 4; ++c) {
            EXPECT_GE(grid->columnWidth(c), headers.horizontalAdvance(grid->horizontalHeaderItem(c)->text())) << c;
            // Strictly greater, so some room is left beside the text; the header test above is
            // content with an equal width.
            EXPECT_GT(grid->columnWidth(c), cells.horizontalAdvance(grid->item(0, c)->text())) << c;
            total += grid->columnWidth(c);
        }
        EXPECT_GE(grid->viewport()->width(), total) << "every column in view as the window opens";
        // The check columns are explained on the window and on their headers.
        EXPECT_EQ(dlg->Legend()->text(), ResString(23479));
        // Checked apart from the comparison with the resource text, since two empty strings would
        // be equal as well.
        EXPECT_FALSE(dlg->Legend()->text().isEmpty());
        EXPECT_TRUE(dlg->Legend()->isVisible());
        EXPECT_EQ(grid->horizontalHeaderItem(2)->toolTip(), ResString(23480));
        EXPECT_EQ(grid->horizontalHeaderItem(3)->toolTip(), ResString(23481));
        EXPECT_FALSE(grid->horizontalHeaderItem(3)->toolTip().isEmpty());
        if (language == Language::Japanese) {
            // Shows that the legend comes from the Japanese texts; the comparison with ResString
            // alone would also hold if both sides had stayed in English.
            EXPECT_TRUE(dlg->Legend()->text().contains(QString::fromUtf8("過負荷"))) << "the Japanese bundle's text";
        }
        // The window must go before the next pass, because Create returns null while one is open.
        CDlgDaqDataCheck::DestroyInstance();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The language is set for the whole program, so it is put back for the tests that follow.
    ASSERT_TRUE(SetLanguage(Language::English));
}

TEST_F(DataCheckTest, OneWindowAtATimeAndAnEmptyElementGivesAnEmptyGrid)
{
    CMElement empty(QStringLiteral("Nothing measured"), nullptr, ElementKind::Project);
    CDlgDaqDataCheck* dlg = CDlgDaqDataCheck::Create(&empty, nullptr);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->Grid()->rowCount(), 0);
    // A second Create does not hand out the open window but returns null; GetInstance is the way
    // to reach it.
    EXPECT_EQ(CDlgDaqDataCheck::Create(&empty, nullptr), nullptr);
    EXPECT_EQ(CDlgDaqDataCheck::GetInstance(), dlg);
    dlg->close();
    // Closing gives up the instance at once, before the deferred deletion on the next line has
    // run, so a new window can be created afterwards.
    EXPECT_EQ(CDlgDaqDataCheck::GetInstance(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_NE(CDlgDaqDataCheck::Create(&empty, nullptr), nullptr);
}

TEST_F(DataCheckTest, NewOptionsRunTheCheckAgain)
{
    Tree t;
    t.Add(t.Set(), 30.0f, 1.0f, 1.0f, 50.0f); // 30 < 37.5: passes at 75 %
    CDlgDaqDataCheck* dlg = CDlgDaqDataCheck::Create(&t.root, nullptr);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->Grid()->rowCount(), 0);
    // Stands in for the modal run of a dialog: it fills in the options, accepts and returns the
    // result as if a user had done so. The cast is to a reference, so any other dialog arriving
    // here throws.
    CScopedHook runner = InstallHook(SetDialogRunner, [](QDialog& d) {
        auto& options = dynamic_cast<CDlgExpDataCheckOption&>(d);
        options.InputRangeEdit()->setText(QStringLiteral("50"));
        options.accept();
        return options.result();
    });
    dlg->OptionsButton()->click();
    runner.Restore();
    // At 50 % the limit is 50 x 0.5 = 25, which the peak of 30 reaches. The row appears in the
    // window already open, with no new Create.
    EXPECT_EQ(testing_support::GridRows(dlg->Grid()), QStringList{"Floor LP1|1||X"}); // 30 >= 25
}

TEST_F(DataCheckTest, OptionsAreShownAsPercentagesAndStoredAsFractions)
{
    // Nothing has been stored yet, so the fields show the defaults, 75 and 95.
    CDlgExpDataCheckOption first;
    EXPECT_EQ(first.InputRangeEdit()->text(), QStringLiteral("75"));
    EXPECT_EQ(first.OverLoadEdit()->text(), QStringLiteral("95"));
    first.InputRangeEdit()->setText(QStringLiteral("60"));
    first.OverLoadEdit()->setText(QStringLiteral("90"));
    first.accept();
    ASSERT_EQ(first.result(), QDialog::Accepted);
    CHSEARegOptions reg;
    ASSERT_TRUE(reg.Open());
    // Stored as the short text "0.6", not with the long tail of the nearest float.
    EXPECT_EQ(reg.GetString(CExpDataCheckOption::kInputRangeValue).value_or(QString()), QStringLiteral("0.6"));

    CDlgExpDataCheckOption second;
    EXPECT_EQ(second.InputRangeEdit()->text(), QStringLiteral("60"));
    second.InputRangeEdit()->setText(QStringLiteral("75"));
    second.OverLoadEdit()->setText(QStringLiteral("95"));
    second.accept();
    EXPECT_EQ(reg.GetString(CExpDataCheckOption::kInputRangeValue).value_or(QString()), QStringLiteral("0.75"));
    EXPECT_EQ(reg.GetString(CExpDataCheckOption::kOverLoadValue).value_or(QString()), QStringLiteral("0.95"));
    // A new options object reads what the dialog stored, so this checks the way back from text to
    // float.
    CExpDataCheckOption loaded;
    EXPECT_EQ(loaded.GetInputRangeFraction(), 0.75f);
    EXPECT_EQ(loaded.GetOverLoadFraction(), 0.95f);

    // A percentage whose fraction needs all nine digits of a float is
    // stored as it was taken (seven digits stored 0.1234568 for the
    // 0.12345679 of 12.345679 %).
    CDlgExpDataCheckOption third;
    third.InputRangeEdit()->setText(QStringLiteral("12.345679"));
    third.OverLoadEdit()->setText(QStringLiteral("99.99999"));
    third.accept();
    ASSERT_EQ(third.result(), QDialog::Accepted);
    const CExpDataCheckOption stored;
    // The division is done in double and rounded to float once. Dividing in float would round
    // twice and could miss the stored value in its last digit.
    EXPECT_EQ(stored.GetInputRangeFraction(), static_cast<float>(12.345679 / 100.0));
    EXPECT_EQ(stored.GetOverLoadFraction(), static_cast<float>(99.99999 / 100.0));
}

// Each percentage is shown with the digits that give the stored fraction
// back, so that an untouched OK stores the options as they were (worked by
// hand: 0.1234567 is shown 12.34567, where six digits, 12.3457, would store
// 0.123457; 0.3333333 is 33.33333).
TEST_F(DataCheckTest, APercentageIsShownAsTheFractionHeldAndAnUntouchedOkChangesNothing)
{
    struct Case {
        float range, over;
        const char* shownRange;
        const char* shownOver;
    };
    // The last case takes both ends of the range, 100 % and 0 %, which must be accepted like any
    // other percentage.
    for (const Case& c : {Case{0.6f, 0.95f, "60", "95"}, Case{0.1234567f, 0.3333333f, "12.34567", "33.33333"},
                          Case{1.0f, 0.0f, "100", "0"}}) {
        CExpDataCheckOption stored;
        stored.SetInputRangeFraction(c.range);
        stored.SetOverLoadFraction(c.over);
        ASSERT_TRUE(stored.Save());
        // Loaded after Save and before the dialog opens, so a difference between before and after
        // comes from the dialog. The comparisons with the case values further down also cover the
        // saving and loading.
        CExpDataCheckOption before;
        CDlgExpDataCheckOption dlg;
        EXPECT_EQ(dlg.InputRangeEdit()->text(), QString::fromLatin1(c.shownRange));
        EXPECT_EQ(dlg.OverLoadEdit()->text(), QString::fromLatin1(c.shownOver));
        dlg.accept();
        ASSERT_EQ(dlg.result(), QDialog::Accepted) << c.shownRange;
        CExpDataCheckOption after;
        EXPECT_EQ(after.GetInputRangeFraction(), before.GetInputRangeFraction()) << c.shownRange;
        EXPECT_EQ(after.GetOverLoadFraction(), before.GetOverLoadFraction()) << c.shownOver;
        EXPECT_EQ(after.GetInputRangeFraction(), c.range);
        EXPECT_EQ(after.GetOverLoadFraction(), c.over);
    }
}

TEST_F(DataCheckTest, APercentageOutsideTheRangeOrAStoreThatDoesNotOpenKeepsTheDialog)
{
    CDlgExpDataCheckOption dlg;
    // One below the range, one above it and one that is no number. The input range field keeps its
    // valid text, so the single message comes from the overload field.
    for (const char* refused : {"-1", "100.5", "many"}) {
        dlg.OverLoadEdit()->setText(QString::fromUtf8(refused));
        env.ui().Clear();
        dlg.accept();
        EXPECT_NE(dlg.result(), QDialog::Accepted) << refused;
        EXPECT_EQ(env.ui().Messages().size(), 1u) << refused;
    }
    // A valid percentage at the upper end, so the store that does not open is the one remaining
    // reason to keep the dialog.
    dlg.OverLoadEdit()->setText(QStringLiteral("100"));
    CFailingSettingsBackend failing;
    // The backend is installed by address, so it is declared before the hook and outlives it.
    CScopedHook backend = InstallHook(SetSettingsBackend, &failing);
    env.ui().Clear();
    dlg.accept();
    backend.Restore();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(env.ui().Messages(), std::vector<QString>{ResString(Ids::RegistryOpenFailed)});
    // The same dialog with the same text, now with the usual store back in place: a failed save
    // leaves the dialog ready for another OK.
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

} // namespace
