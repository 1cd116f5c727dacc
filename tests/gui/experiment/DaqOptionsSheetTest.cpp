// The options sheet of the experiment window: its pages, the value ranges
// put in order when their page is left, the colour and band type saved as
// defaults, and what OK and Cancel write.
#include "gui/experiment/DaqOptionsSheet.h"

#include "core/experiment/ExpOptions.h"
#include "core/results/CalcOptions.h"
#include "gui/measurement/CalcOptionPages.h"
#include "gui/ui/DialogRunner.h"
#include "platform/ScopedHook.h"
#include "platform/Settings.h"
#include "support/ShownTexts.h"
#include "support/TestSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <gtest/gtest.h>
#include <functional>

namespace {

// Drives the options sheet without a user and checks what it shows and what it writes back. Run
// passes the fixture's option records to the sheet and installs a dialog runner that calls the
// test's function, which works the controls and ends with OK or Cancel. The sheet holds pointers
// to these records, so the test reads the outcome from them once Run has returned. Anything that
// shapes the sheet, such as withCalcOptions, samplingFrequency or starting values, must be set
// before Run.
class DaqOptionsSheetTest : public ::testing::Test {
protected:
    // Runs the sheet with fn in place of the user; true on OK.
    bool Run(const std::function<void(CPSheetDAQOptions&)>& fn, int selectPage = 0)
    {
        CDaqOptionsInput input;
        input.pOptions = &options;
        // Null leaves out the calculation pages, which also shifts the page indexes: the first
        // graph page is 2 with them and 0 without.
        input.pCalcOptions = withCalcOptions ? &first : nullptr;
        input.pDaqCalcOptions = &daq;
        input.fSamplingFrequency = samplingFrequency;
        // The cast is to a reference, so a dialog of another type throws std::bad_cast instead of
        // being driven by mistake.
        CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& d) {
            fn(dynamic_cast<CPSheetDAQOptions&>(d));
            // The button clicked in fn sets the result. If an ASSERT leaves fn early, no button is
            // clicked, the result stays at QDialog's initial Rejected and Run returns false.
            return d.result();
        });
        const bool ok = CPSheetDAQOptions::Run(input, nullptr, selectPage);
        // The runner refers to fn, which belongs to this call, so it is taken out before
        // returning.
        runner.Restore();
        return ok;
    }

    // Comes first because a CExpOptions reads saved defaults when it is constructed, so the test
    // settings must already be in place for `options`.
    testing_support::TestEnvironment env;
    CExpOptions options;
    CCalcOptions first;
    CCalcOptions daq;
    bool withCalcOptions = true;
    float samplingFrequency = 0.0f;
};

TEST_F(DaqOptionsSheetTest, EmptySettingsShowNarrowBandAndTheFirstColour)
{
    EXPECT_EQ(options.GetGraphBandType(), 0);
    EXPECT_EQ(options.GetGraphColor(), 0);
    EXPECT_EQ(options.GetInputRange(), 0);
    // Opens at page 3, the last of four: the calculation and band pages are 0 and 1, the two graph
    // pages 2 and 3.
    EXPECT_FALSE(Run(
        [](CPSheetDAQOptions& sheet) {
            EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Options"));
            ASSERT_EQ(sheet.GetPageCount(), 4);
            EXPECT_EQ(sheet.GetPage(0), sheet.CalcPage());
            EXPECT_EQ(sheet.GetPage(1), sheet.BandAvePage());
            EXPECT_EQ(sheet.GetActivePage(), sheet.GraphPage2());
            CPPageDaqGraph2* page = sheet.GraphPage2();
            EXPECT_TRUE(page->BandTypeRadio(0)->isChecked());
            EXPECT_EQ(page->BandTypeRadio(0)->objectName(), QStringLiteral("radio3195"));
            EXPECT_FALSE(page->BandTypeRadio(1)->isChecked());
            EXPECT_TRUE(page->ColourRadio(0)->isChecked());
            // There is nothing to save until the user makes a choice.
            EXPECT_FALSE(page->SaveDefaultsButton()->isEnabled());
            sheet.CancelButton()->click();
        },
        3));
}

TEST_F(DaqOptionsSheetTest, LeavingTheRangePagePutsEveryPairInOrder)
{
    // Mode 1 makes a range manual and its fields editable, mode 0 automatic. The first two ranges
    // are manual so that text can be entered for them.
    options.SetRangeMode(0, 1);
    options.SetRangeMode(1, 1);
    options.SetRangeMode(2, 0);
    EXPECT_TRUE(Run(
        [](CPSheetDAQOptions& sheet) {
            CPPageDaqGraph1* page = sheet.GraphPage1();
            // Range 3 is automatic: its fields are disabled.
            EXPECT_TRUE(page->UpperEdit(0)->isEnabled());
            EXPECT_FALSE(page->UpperEdit(2)->isEnabled());
            EXPECT_FALSE(page->LowerEdit(2)->isEnabled());
            EXPECT_EQ(page->UpperEdit(1)->objectName(), QStringLiteral("edit3132"));
            EXPECT_EQ(page->LowerEdit(1)->objectName(), QStringLiteral("edit3134"));
            // The first pair is entered the wrong way round, upper 10 and lower 100, and must be
            // swapped. The second is entered correctly and must stay, which rules out a swap done
            // regardless of the values.
            page->UpperEdit(0)->setText(QStringLiteral("10"));
            page->LowerEdit(0)->setText(QStringLiteral("100"));
            page->UpperEdit(1)->setText(QStringLiteral("100"));
            page->LowerEdit(1)->setText(QStringLiteral("10"));
            // Leaving the page is what orders the pairs, so the fields are read only after this
            // call and before OK.
            ASSERT_TRUE(sheet.SetActivePage(sheet.GraphPage2()));
            EXPECT_EQ(page->UpperEdit(0)->text(), QStringLiteral("100"));
            EXPECT_EQ(page->LowerEdit(0)->text(), QStringLiteral("10"));
            EXPECT_EQ(page->UpperEdit(1)->text(), QStringLiteral("100")); // already in order
            EXPECT_EQ(page->LowerEdit(1)->text(), QStringLiteral("10"));
            sheet.OkButton()->click();
        },
        2));
    // OK stores the ordered values, not those typed: 100 as the upper bound although 10 was
    // entered there.
    EXPECT_DOUBLE_EQ(options.GetUpperBound(0), 100.0);
    EXPECT_DOUBLE_EQ(options.GetLowerBound(0), 10.0);
    EXPECT_DOUBLE_EQ(options.GetUpperBound(1), 100.0);
    EXPECT_DOUBLE_EQ(options.GetLowerBound(1), 10.0);
}

TEST_F(DaqOptionsSheetTest, TheModeRadiosDisableAndEnableTheirFields)
{
    EXPECT_FALSE(Run(
        [](CPSheetDAQOptions& sheet) {
            CPPageDaqGraph1* page = sheet.GraphPage1();
            // Mode 0 at first: automatic.
            EXPECT_TRUE(page->ModeRadio(1, 0)->isChecked());
            EXPECT_EQ(page->ModeRadio(1, 1)->objectName(), QStringLiteral("radio3204"));
            page->ModeRadio(1, 1)->click();
            EXPECT_TRUE(page->UpperEdit(1)->isEnabled());
            EXPECT_TRUE(page->LowerEdit(1)->isEnabled());
            // Each range has its own mode: switching the second to manual leaves the first one's
            // fields disabled.
            EXPECT_FALSE(page->UpperEdit(0)->isEnabled());
            page->ModeRadio(1, 0)->click();
            EXPECT_FALSE(page->UpperEdit(1)->isEnabled());
            sheet.CancelButton()->click();
        },
        2));
}

TEST_F(DaqOptionsSheetTest, SavingTheDefaultsDisablesTheSaveButtonUntilTheNextChoice)
{
    EXPECT_FALSE(Run(
        [](CPSheetDAQOptions& sheet) {
            CPPageDaqGraph2* page = sheet.GraphPage2();
            page->BandTypeRadio(1)->click();
            EXPECT_TRUE(page->SaveDefaultsButton()->isEnabled());
            page->ColourRadio(1)->click();
            page->SaveDefaultsButton()->click();
            EXPECT_FALSE(page->SaveDefaultsButton()->isEnabled());
            // A choice made after saving enables the button again, but it is not part of the saved
            // defaults.
            page->ColourRadio(0)->click();
            EXPECT_TRUE(page->SaveDefaultsButton()->isEnabled());
            sheet.CancelButton()->click();
        },
        3));
    // A successful save is silent.
    EXPECT_TRUE(env.ui().Messages().empty());
    // Saving applied the page; a new record reads the saved defaults.
    EXPECT_EQ(options.GetGraphBandType(), 1);
    CExpOptions fresh;
    EXPECT_EQ(fresh.GetGraphBandType(), 1);
    // Colour 1 was chosen when the button was clicked; the later change to 0 was cancelled and
    // never saved.
    EXPECT_EQ(fresh.GetGraphColor(), 1);
}

TEST_F(DaqOptionsSheetTest, AFailedSaveSaysSoAndKeepsTheButton)
{
    EXPECT_FALSE(Run(
        [](CPSheetDAQOptions& sheet) {
            CPPageDaqGraph2* page = sheet.GraphPage2();
            page->BandTypeRadio(1)->click();
            // Declared before the hook that points to it, so it outlives the hook even if the
            // function is left early.
            CFailingSettingsBackend failing;
            CScopedHook backend = InstallHook(SetSettingsBackend, &failing);
            page->SaveDefaultsButton()->click();
            // Only the click above meets the failing store; the real test settings are back before
            // the sheet closes.
            backend.Restore();
            // The button stays enabled so that the user can try again.
            EXPECT_TRUE(page->SaveDefaultsButton()->isEnabled());
            sheet.CancelButton()->click();
        },
        3));
    const std::vector<QString> messages = env.ui().Messages();
    ASSERT_EQ(messages.size(), 2u); // the closed store, then the failed save
    EXPECT_EQ(messages.back(), QStringLiteral("The display settings could not be saved as defaults."));
}

TEST_F(DaqOptionsSheetTest, OkAppliesTheGraphPagesAndCopiesTheWindowType)
{
    // The two records start with different window types, 3 and 0, and a third value is chosen, so
    // finding 4 in both can only come from this run.
    first.SetWindowType(3);
    daq.SetWindowType(0);
    EXPECT_TRUE(Run(
        [](CPSheetDAQOptions& sheet) {
            sheet.CalcPage()->WindowRadio(4)->click();
            sheet.SetActivePage(sheet.GraphPage2());
            sheet.GraphPage2()->BandTypeRadio(1)->click();
            sheet.OkButton()->click();
        }));
    EXPECT_EQ(first.GetWindowType(), 4);
    EXPECT_EQ(daq.GetWindowType(), 4);
    EXPECT_EQ(options.GetGraphBandType(), 1);
    // The colour was not touched, so applying the page writes back the value it started with.
    EXPECT_EQ(options.GetGraphColor(), 0);
}

// The experiment window's data sampled at 12800 Hz: above 12800 / (2 pi) =
// 2037.1833 Hz the pre-filter's coefficient r = 1 - 2 pi fc / fs falls below
// 0, where the filter no longer falls towards low frequencies as a high-pass
// does. Every cut-off above 2037.18 is refused with that one range and that
// reason, in both languages, and the options keep their cut-off.
TEST_F(DaqOptionsSheetTest, ACutOffAtWhichThePreFilterIsNoLongerAHighPassIsRefusedWithTheOneRange)
{
    samplingFrequency = 12800.0f;
    const QString english = QStringLiteral(
        "Enter a cut-off frequency between 0 and 2037.18 Hz: for data sampled at 12800 Hz the pre-filter's "
        "coefficient, 1 - 2 pi fc / fs, falls below 0 above it, where the filter is no longer a high-pass.");
    const QString japanese = QStringLiteral(
        "カットオフ周波数には 0 から 2037.18 Hz までの値を入力してください。12800 Hz でサンプリングしたデータでは、"
        "これを超えるとプリフィルタの係数 1 - 2 pi fc / fs が 0 を下回り、フィルタはハイパスではなくなります。");
    const auto refusedWith = [&](const QString& told) {
        // Runs from far above the limit to just above it. At 3000 Hz r is 1 - 1.4726 = -0.4726; at
        // 2037.19 Hz it is only about -0.000003. The limit in the message is rounded down, so
        // 2037.18 itself still gives an r just above 0.
        for (const char* typed : {"100001", "100000", "6400", "3000", "2037.19"}) {
            // Messages and cut-off are reset for each value, so one refusal cannot pass for the
            // next.
            env.ui().Clear();
            first.SetHighPassFrequency(20.0f);
            bool refused = false;
            EXPECT_FALSE(Run([&](CPSheetDAQOptions& sheet) {
                QLineEdit* cutOff = sheet.CalcPage()->CutOffEdit();
                cutOff->setText(QString::fromLatin1(typed));
                // setText does not emit textEdited, which Qt keeps for edits by the user, so the
                // signal is sent by hand to make the text count as typed.
                emit cutOff->textEdited(cutOff->text());
                sheet.OkButton()->click();
                refused = sheet.result() != QDialog::Accepted;
                // A refused OK leaves the sheet open and Cancel has to end it. After an accepted
                // OK, Cancel would overwrite the result and hide the failure.
                if (refused)
                    sheet.CancelButton()->click();
            })) << typed;
            EXPECT_TRUE(refused) << typed;
            ASSERT_EQ(env.ui().Messages().size(), 1u) << typed;
            EXPECT_EQ(env.ui().Messages()[0], told);
            EXPECT_EQ(first.GetHighPassFrequency(), 20.0f) << typed;
        }
    };
    refusedWith(english);
    // Has to stay alive through the second round, because the message text is looked up while the
    // sheet runs.
    const CScopedHook bundle = testing_support::UseBundle(Language::Japanese);
    refusedWith(japanese);
}

TEST_F(DaqOptionsSheetTest, WithoutCalculationOptionsOnlyTheGraphPagesAreShown)
{
    withCalcOptions = false;
    // Set on the record that is not passed to the sheet, so a 3 turning up in `daq` would show
    // that it was used all the same.
    first.SetWindowType(3);
    EXPECT_TRUE(Run([](CPSheetDAQOptions& sheet) {
        ASSERT_EQ(sheet.GetPageCount(), 2);
        EXPECT_EQ(sheet.CalcPage(), nullptr);
        EXPECT_EQ(sheet.GetActivePage(), sheet.GraphPage1());
        sheet.OkButton()->click();
    }));
    EXPECT_EQ(daq.GetWindowType(), 0); // nothing to copy
}

TEST_F(DaqOptionsSheetTest, CancelAppliesNothing)
{
    // Same starting values as in the OK test, so the difference in outcome comes from the button.
    first.SetWindowType(3);
    daq.SetWindowType(0);
    EXPECT_FALSE(Run(
        [](CPSheetDAQOptions& sheet) {
            sheet.CalcPage()->WindowRadio(4)->click();
            sheet.SetActivePage(sheet.GraphPage1());
            sheet.GraphPage1()->ModeRadio(0, 1)->click();
            // This leaves the range page after its mode was changed. Leaving may reorder the
            // fields but must not store anything, which the range mode of 0 at the end confirms.
            sheet.SetActivePage(sheet.GraphPage2());
            sheet.GraphPage2()->BandTypeRadio(1)->click();
            sheet.CancelButton()->click();
        }));
    EXPECT_EQ(first.GetWindowType(), 3);
    EXPECT_EQ(daq.GetWindowType(), 0);
    EXPECT_EQ(options.GetGraphBandType(), 0);
    EXPECT_EQ(options.GetRangeMode(0), 0);
}

} // namespace
