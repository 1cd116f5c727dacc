// The waterfall's axis-range and RPM-range dialogs: what the automatic
// ranges show, the range checks behind OK, Escape, one dialog of each.
#include "gui/views/WaterfallDialogs.h"
#include "platform/NumberText.h"
#include "core/elements/ZuFunc.h"
#include "core/views/TlxWaterFallDoc.h"
#include "platform/Resources.h"
#include "support/TestSupport.h"
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <climits>
#include <memory>

namespace {
class WaterfallDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto set = std::make_unique<CTlxRpmData>(QStringLiteral("Cabin"), 2, nullptr, 2);
        set->SetAbscissa(0, 12.5);
        set->SetAbscissa(1, 3199.21875);
        for (double rpm : {1000.0, 3000.0}) {
            auto* row = new CZuFunc(QStringLiteral("r"), 2, nullptr, 2);
            row->DataValue(0) = row->DataValue(1) = 60.0;
            set->AddRpmData(rpm, row);
        }
        doc.m_dataSets.push_back(std::move(set));
        doc.m_nCurrentDataIndex = 0;
    }
    void TearDown() override
    {
        CloseAxisMinMaxDialog();
        CloseRpmSettingDialog();
    }
    QString RangeError() const
    {
        QString text;
        EXPECT_TRUE(LoadResString(WaterfallIds::RangeError, text));
        return text;
    }
    testing_support::TestEnvironment env;
    CTlxWaterFallDoc doc;
};
} // namespace

// An automatic axis shows its data range with the digits that read back as
// it (3199.21875 was shown "3199.22", above the data, and OK refused the
// dialog's own text) and takes the data range itself on OK.
TEST_F(WaterfallDialogs, AnAutomaticAxisShowsTheDataRangeAsItReadsAndTakesIt)
{
    CDlgAxisMinMax* dialog = OpenAxisMinMaxDialog(&doc, nullptr);
    EXPECT_EQ(OpenAxisMinMaxDialog(&doc, nullptr), dialog) << "one at a time";
    EXPECT_EQ(dialog->FreqMinEdit()->text(), QStringLiteral("12.5"));
    EXPECT_EQ(dialog->FreqMaxEdit()->text(), QStringLiteral("3199.21875"));
    EXPECT_FALSE(dialog->FreqMaxEdit()->isEnabled());
    EXPECT_EQ(dialog->RpmMaxEdit()->text(), QStringLiteral("3000"));

    QTest::keyClick(dialog, Qt::Key_Return);
    EXPECT_TRUE(env.ui().Messages().empty());
    EXPECT_EQ(doc.m_bFreqAuto, 1);
    EXPECT_EQ(doc.m_dFreqAxisMin, 12.5);
    EXPECT_EQ(doc.m_dFreqAxisMax, 3199.21875);
    EXPECT_EQ(doc.m_dRpmAxisMin, 1000.0);
    EXPECT_EQ(doc.m_dRpmAxisMax, 3000.0);
    EXPECT_EQ(AxisMinMaxDialog(), dialog);

    // Cleared, the fields keep their text and can be edited; what they show
    // is taken as typed, and a range inside the data is stored with the
    // dialog open.
    dialog->FreqAutoCheck()->click();
    EXPECT_TRUE(dialog->FreqMaxEdit()->isEnabled());
    EXPECT_EQ(dialog->FreqMaxEdit()->text(), QStringLiteral("3199.21875"));
    doc.m_dFreqAxisMax = -1.0;
    EXPECT_TRUE(dialog->Apply());
    EXPECT_EQ(doc.m_bFreqAuto, 0);
    EXPECT_EQ(doc.m_dFreqAxisMax, 3199.21875);
    dialog->FreqMaxEdit()->setText(QStringLiteral("3000"));
    EXPECT_TRUE(dialog->Apply());
    EXPECT_EQ(doc.m_dFreqAxisMax, 3000.0);
    EXPECT_EQ(doc.m_dRpmAxisMin, 1000.0);
    EXPECT_EQ(AxisMinMaxDialog(), dialog);
    EXPECT_TRUE(env.ui().Messages().empty());

    // A typed axis opens showing what it holds, with the same digits.
    CloseAxisMinMaxDialog();
    doc.m_dFreqAxisMin = 12.5;
    doc.m_dFreqAxisMax = 3199.21875;
    dialog = OpenAxisMinMaxDialog(&doc, nullptr);
    EXPECT_EQ(dialog->FreqMaxEdit()->text(), QStringLiteral("3199.21875"));
    EXPECT_TRUE(dialog->Apply());
    EXPECT_EQ(doc.m_dFreqAxisMax, 3199.21875);
}

TEST_F(WaterfallDialogs, EscapeClosesNeitherDialogCancelDoes)
{
    CDlgAxisMinMax* axis = OpenAxisMinMaxDialog(&doc, nullptr);
    CDlgRpmSetting* rpm = OpenRpmSettingDialog(&doc, nullptr);
    QTest::keyClick(axis, Qt::Key_Escape);
    QTest::keyClick(rpm, Qt::Key_Escape);
    EXPECT_EQ(AxisMinMaxDialog(), axis);
    EXPECT_EQ(RpmSettingDialog(), rpm);
    EXPECT_TRUE(axis->isVisible());
    EXPECT_TRUE(rpm->isVisible());
    rpm->reject(); // the cancel button
    EXPECT_EQ(RpmSettingDialog(), nullptr);
    EXPECT_EQ(AxisMinMaxDialog(), axis);
}

// Each field holds a whole integer or is refused with its message, keeping
// the focus with its text selected, and nothing is stored; a range of RPMs
// needs a step of 1 or more, which the step's field is refused for.
TEST_F(WaterfallDialogs, EachFieldTakesAWholeIntegerAndARangeAStepOfOneOrMore)
{
    CDlgRpmSetting* dialog = OpenRpmSettingDialog(&doc, nullptr);
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    EXPECT_EQ(dialog->RpmMinEdit()->text(), QStringLiteral("1000"));
    EXPECT_EQ(dialog->RpmStepEdit()->text(), QStringLiteral("50"));
    QString noData;
    EXPECT_TRUE(LoadResString(WaterfallIds::NoDataInRange, noData));
    const QString integer = QStringLiteral("Enter an integer.");
    const QString stepOfOne =
        QStringLiteral("Enter an RPM step of 1 or more: the range from the minimum to the maximum is divided by it.");
    enum Field { kNone, kMin, kMax, kStep };
    struct Case {
        const char* minimum;
        const char* maximum;
        const char* step;
        Field refused;
        QString message;
        int storedMin, storedMax, storedStep;
    };
    const Case cases[] = {
        {"1000", "3000", "0", kStep, stepOfOne, 1000, 5000, 50},
        {"3000", "1000", "-100", kStep, stepOfOne, 1000, 5000, 50},
        {"1e3", "5000", "100", kMin, integer, 1000, 5000, 50},
        {"1000", "5000", "inf", kStep, integer, 1000, 5000, 50},
        {"1000", "5000rpm", "100", kMax, integer, 1000, 5000, 50},
        {"1000", "3000000000", "100", kMax,
         QStringLiteral("Enter an integer between -2147483648 and 2147483647."), 1000, 5000, 50},
        {"5000", "1000", "500", kNone, noData, 1000, 5000, 500},
        {"2000", "2000", "0", kNone, noData, 2000, 2000, 0},
        {" 1500 ", "+4000", "250", kNone, noData, 1500, 4000, 250},
        // At most 100000 points: the whole int range, 2^32 wide as the
        // averaging takes it, needs a step above 2^32 / 100000 = 42949.67;
        // 0 to 100000 by 1 gives one point past the most, by 2 50001.
        {"-2147483648", "2147483647", "50", kStep,
         QStringLiteral("Enter an RPM step of 42950 or more: from -2147483648 to 2147483647 RPM a smaller step gives "
                        "more than the 100000 RPM points evaluated, or points that do not advance."),
         1500, 4000, 250},
        {"0", "100000", "1", kStep,
         QStringLiteral("Enter an RPM step of 2 or more: from 0 to 100000 RPM a smaller step gives more than the "
                        "100000 RPM points evaluated, or points that do not advance."),
         1500, 4000, 250},
        {"100000", "0", "1", kStep,
         QStringLiteral("Enter an RPM step of 2 or more: from 0 to 100000 RPM a smaller step gives more than the "
                        "100000 RPM points evaluated, or points that do not advance."),
         1500, 4000, 250},
        {"0", "99999", "1", kNone, noData, 0, 99999, 1},
        {"-2147483648", "2147483647", "42950", kNone, noData, INT_MIN, INT_MAX, 42950},
    };
    for (const Case& c : cases) {
        const std::string where = std::string(c.minimum) + ' ' + c.maximum + ' ' + c.step;
        env.ui().Clear();
        dialog->RpmMinEdit()->setText(QString::fromLatin1(c.minimum));
        dialog->RpmMaxEdit()->setText(QString::fromLatin1(c.maximum));
        dialog->RpmStepEdit()->setText(QString::fromLatin1(c.step));
        dialog->RpmMinEdit()->setFocus();
        EXPECT_EQ(dialog->Apply(), c.refused == kNone) << where;
        // A range taken reloads; without a project it holds no data. A
        // range typed the wrong way round is said to be exchanged first.
        const bool exchanged = c.refused == kNone && c.storedMin != number_text::LeadingInt(QString::fromLatin1(c.minimum));
        ASSERT_EQ(env.ui().Messages().size(), exchanged ? 2U : 1U) << where;
        if (exchanged) {
            EXPECT_EQ(env.ui().Messages()[0],
                      QStringLiteral("The RPM minimum was above the maximum: the two were exchanged, and the range is "
                                     "1000 to 5000 RPM."));
        }
        EXPECT_EQ(env.ui().Messages().back(), c.message) << where;
        if (c.refused != kNone) {
            QLineEdit* blamed = c.refused == kMin   ? dialog->RpmMinEdit()
                                : c.refused == kMax ? dialog->RpmMaxEdit()
                                                    : dialog->RpmStepEdit();
            EXPECT_EQ(QApplication::focusWidget(), blamed) << where;
            EXPECT_EQ(blamed->selectedText(), blamed->text()) << where;
        }
        EXPECT_EQ(doc.m_nRpmMin, c.storedMin) << where;
        EXPECT_EQ(doc.m_nRpmMax, c.storedMax) << where;
        EXPECT_EQ(doc.m_nRpmStep, c.storedStep) << where;
        EXPECT_EQ(RpmSettingDialog(), dialog);
    }
}

// Each field of a typed axis takes a number and nothing else, within the
// data range of its axis (12.5 to 3199.21875 Hz, 1000 to 3000 RPM), the
// minimum below the maximum; anything else is refused on that field with
// its message and range, and nothing is stored. Taken, the value stored is
// the one the field shows.
TEST_F(WaterfallDialogs, AxisFieldsTakeTheWholeNumberWithinTheDataOrAreRefusedThereWithTheRange)
{
    CDlgAxisMinMax* dialog = OpenAxisMinMaxDialog(&doc, nullptr);
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    dialog->FreqAutoCheck()->click();
    dialog->RpmAutoCheck()->click();
    enum Field { kFreqMax, kFreqMin, kRpmMax, kRpmMin };
    QLineEdit* const edits[] = {dialog->FreqMaxEdit(), dialog->FreqMinEdit(), dialog->RpmMaxEdit(), dialog->RpmMinEdit()};
    const char* const baseline[] = {"3000", "20", "2500", "1500"};
    const QString number = QStringLiteral("Enter a number.");
    const QString frequencies = QStringLiteral("Enter a number between 12.5 and 3199.21875.");
    const QString rpms = QStringLiteral("Enter a number between 1000 and 3000.");
    struct Case {
        Field field;
        const char* text;
        QString message; // empty: taken
        Field blamed;
        double stored;
    };
    const Case cases[] = {
        {kFreqMax, "150abc", number, kFreqMax, 0},
        {kFreqMin, "12abc", number, kFreqMin, 0},
        {kFreqMax, "inf", number, kFreqMax, 0},
        {kFreqMin, "0x10", number, kFreqMin, 0},
        {kFreqMax, "", number, kFreqMax, 0},
        {kFreqMax, ",", number, kFreqMax, 0},
        {kFreqMax, "1,5", number, kFreqMax, 0},
        {kFreqMin, "-1e308", frequencies, kFreqMin, 0},
        {kFreqMax, "1e308", frequencies, kFreqMax, 0},
        {kFreqMax, "3200.21875", frequencies, kFreqMax, 0},
        {kFreqMin, "11.5", frequencies, kFreqMin, 0},
        {kFreqMax, "3199.21875", {}, kFreqMax, 3199.21875},
        {kFreqMin, " 12.5 ", {}, kFreqMin, 12.5},
        {kFreqMin, "3000", QStringLiteral("Enter a minimum below the maximum, 3000."), kFreqMin, 0},
        {kFreqMax, "12.5", QStringLiteral("Enter a minimum below the maximum, 12.5."), kFreqMin, 0},
        {kRpmMax, "2500rpm", number, kRpmMax, 0},
        {kRpmMin, "999", rpms, kRpmMin, 0},
        {kRpmMax, "3001", rpms, kRpmMax, 0},
        {kRpmMin, "-2147483648", rpms, kRpmMin, 0},
        {kRpmMax, "3000", {}, kRpmMax, 3000},
        {kRpmMin, "1000", {}, kRpmMin, 1000},
        {kRpmMin, "2500", QStringLiteral("Enter a minimum below the maximum, 2500."), kRpmMin, 0},
    };
    for (const Case& c : cases) {
        const std::string where = std::to_string(c.field) + " '" + c.text + "'";
        env.ui().Clear();
        doc.m_bFreqAuto = doc.m_bRpmAuto = 1;
        doc.m_dFreqAxisMin = doc.m_dFreqAxisMax = doc.m_dRpmAxisMin = doc.m_dRpmAxisMax = -1.0;
        for (int f = 0; f < 4; ++f)
            edits[f]->setText(QString::fromLatin1(f == c.field ? c.text : baseline[f]));
        edits[kFreqMax]->setFocus();
        EXPECT_EQ(dialog->Apply(), c.message.isEmpty()) << where;
        if (c.message.isEmpty()) {
            EXPECT_TRUE(env.ui().Messages().empty()) << where;
            const double stored[] = {doc.m_dFreqAxisMax, doc.m_dFreqAxisMin, doc.m_dRpmAxisMax, doc.m_dRpmAxisMin};
            EXPECT_EQ(stored[c.field], c.stored) << where;
            EXPECT_EQ(doc.m_bFreqAuto, 0) << where;
            continue;
        }
        ASSERT_EQ(env.ui().Messages().size(), 1U) << where;
        EXPECT_EQ(env.ui().Messages()[0], c.message) << where;
        EXPECT_EQ(QApplication::focusWidget(), edits[c.blamed]) << where;
        EXPECT_EQ(edits[c.blamed]->selectedText(), edits[c.blamed]->text()) << where;
        EXPECT_EQ(doc.m_bFreqAuto, 1) << where << ": nothing stored";
        EXPECT_EQ(doc.m_dFreqAxisMax, -1.0) << where;
        EXPECT_EQ(doc.m_dRpmAxisMin, -1.0) << where;
    }
}
