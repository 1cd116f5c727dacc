// The waterfall's axis-range and RPM-range dialogs: what the automatic
// ranges show, the range checks behind OK, Escape, one dialog of each.
#include "gui/views/WaterfallDialogs.h"
#include "core/elements/ZuFunc.h"
#include "core/views/TlxWaterFallDoc.h"
#include "platform/Resources.h"
#include "support/TestSupport.h"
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

TEST_F(WaterfallDialogs, RpmStepOfZeroOverARangeIsRefused)
{
    CDlgRpmSetting* dialog = OpenRpmSettingDialog(&doc, nullptr);
    EXPECT_EQ(dialog->RpmMinEdit()->text(), QStringLiteral("1000"));
    EXPECT_EQ(dialog->RpmStepEdit()->text(), QStringLiteral("50"));
    struct Case {
        const char* minimum;
        const char* maximum;
        const char* step;
        bool ok;
        int storedMin, storedMax, storedStep;
    };
    const Case cases[] = {
        {"1000", "3000", "0", false, 1000, 5000, 50},
        {"3000", "1000", "-100", false, 1000, 5000, 50},
        {"5000", "1000", "500", true, 1000, 5000, 500},
        {"2000", "2000", "0", true, 2000, 2000, 0},
    };
    for (const Case& c : cases) {
        env.ui().Clear();
        dialog->RpmMinEdit()->setText(QString::fromLatin1(c.minimum));
        dialog->RpmMaxEdit()->setText(QString::fromLatin1(c.maximum));
        dialog->RpmStepEdit()->setText(QString::fromLatin1(c.step));
        EXPECT_EQ(dialog->Apply(), c.ok) << c.minimum << ' ' << c.maximum << ' ' << c.step;
        // A range taken reloads; without a project it holds no data. A
        // range typed the wrong way round is said to be exchanged first.
        const bool exchanged = c.ok && c.storedMin != QString::fromLatin1(c.minimum).toInt();
        ASSERT_EQ(env.ui().Messages().size(), exchanged ? 2U : 1U);
        QString noData;
        EXPECT_TRUE(LoadResString(WaterfallIds::NoDataInRange, noData));
        if (exchanged) {
            EXPECT_EQ(env.ui().Messages()[0],
                      QStringLiteral("The RPM minimum was above the maximum: the two were exchanged, and the range is "
                                     "1000 to 5000 RPM."));
        }
        EXPECT_EQ(env.ui().Messages().back(), c.ok ? noData : RangeError());
        EXPECT_EQ(doc.m_nRpmMin, c.storedMin);
        EXPECT_EQ(doc.m_nRpmMax, c.storedMax);
        EXPECT_EQ(doc.m_nRpmStep, c.storedStep);
        EXPECT_EQ(RpmSettingDialog(), dialog);
    }
}
