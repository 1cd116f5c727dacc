// The waterfall's axis-range and RPM-range dialogs: what the automatic
// ranges show, the range checks behind OK, Escape, one dialog of each.
#include "gui/views/WaterfallDialogs.h"
#include "core/common/NumberText.h"
#include "core/elements/ZuFunc.h"
#include "core/views/TlxWaterFallDoc.h"
#include "platform/Resources.h"
#include "support/TestSupport.h"
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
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

TEST_F(WaterfallDialogs, AutomaticFrequencyRangeShowsSixDigitsAndIsRefused)
{
    CDlgAxisMinMax* dialog = OpenAxisMinMaxDialog(&doc, nullptr);
    EXPECT_EQ(OpenAxisMinMaxDialog(&doc, nullptr), dialog) << "one at a time";
    EXPECT_EQ(dialog->FreqMinEdit()->text(), QStringLiteral("12.5"));
    EXPECT_EQ(dialog->FreqMaxEdit()->text(), QStringLiteral("3199.22"));
    EXPECT_FALSE(dialog->FreqMaxEdit()->isEnabled());
    EXPECT_EQ(dialog->RpmMaxEdit()->text(), QStringLiteral("3000"));

    QTest::keyClick(dialog, Qt::Key_Return);
    ASSERT_EQ(env.ui().Messages().size(), 1U);
    EXPECT_EQ(env.ui().Messages()[0], RangeError());
    EXPECT_EQ(doc.m_dFreqAxisMax, -1.0) << "nothing stored";
    EXPECT_EQ(AxisMinMaxDialog(), dialog);

    // Cleared, the fields keep their text and can be edited; a range inside
    // the data is stored and the dialog stays open.
    dialog->FreqAutoCheck()->click();
    EXPECT_TRUE(dialog->FreqMaxEdit()->isEnabled());
    EXPECT_EQ(dialog->FreqMaxEdit()->text(), QStringLiteral("3199.22"));
    dialog->FreqMaxEdit()->setText(QStringLiteral("3000"));
    EXPECT_TRUE(dialog->Apply());
    EXPECT_EQ(doc.m_bFreqAuto, 0);
    EXPECT_EQ(doc.m_dFreqAxisMax, 3000.0);
    EXPECT_EQ(doc.m_dRpmAxisMin, 1000.0);
    EXPECT_EQ(AxisMinMaxDialog(), dialog);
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
