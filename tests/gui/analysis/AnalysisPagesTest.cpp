// The input identification options page and the input sources page of the
// analysis project's sheet.
#include "gui/analysis/AnalysisPages.h"

#include "core/analysis/AnalysisFixtures.h"
#include "core/analysis/CalcIEOptions.h"
#include "core/analysis/HSEAResultData.h"
#include "core/analysis/ZuOTResultData.h"
#include "core/analysis/ZuRpmResultData.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Drives two pages through a real property sheet without anyone at the screen, then checks what
// reached the record or the list. IESheet gives the record to the options page before the sheet is
// created, so the widgets already show it when a test starts. The tests edit those widgets, click
// the sheet's buttons and read the record they passed in, which must therefore outlive the
// IESheet. The source list is tested on small results built by hand, which Shown puts through a
// fresh sheet and returns as text.
struct IESheet {
    explicit IESheet(CCalcIEOptions& record)
    {
        page = new CPPageCalcIEOptions;
        page->SetOptions(&record);
        sheet.AddPage(page);
        sheet.Create();
    }
    CPropertySheet sheet{QStringLiteral("Analysis")};
    CPPageCalcIEOptions* page = nullptr;
};

TEST(CalcIEOptionsPage, OkStoresTheWidthAndTheSwitch)
{
    testing_support::TestEnvironment env;
    CCalcIEOptions record;
    // No widget is touched for this value; it is a marker that must come back unchanged after OK
    // has written the other two.
    record.SetReservedReal(0.25);
    IESheet s(record);
    EXPECT_TRUE(s.page->SymmetricCheck()->isChecked());
    EXPECT_EQ(s.page->MovingAverageEdit()->text(), QStringLiteral("0"));
    s.page->MovingAverageEdit()->setText(QStringLiteral("120"));
    s.page->SymmetricCheck()->setChecked(false);
    s.sheet.OkButton()->click();
    EXPECT_EQ(s.sheet.result(), QDialog::Accepted);
    EXPECT_EQ(record.GetMovingAverageWidth(), 120.0f);
    EXPECT_EQ(record.GetUseSymmetricSubsystem(), FALSE);
    EXPECT_EQ(record.GetReservedReal(), 0.25);
}

TEST(CalcIEOptionsPage, CancelAfterEditingStoresNothingAndAWidthThatIsNoNumberKeepsTheSheet)
{
    testing_support::TestEnvironment env;
    CCalcIEOptions record;
    record.SetMovingAverageWidth(40.0f);
    IESheet s(record);
    // Text that is no number makes OK leave the sheet open with one message, so the same sheet can
    // go on to be edited and cancelled.
    s.page->MovingAverageEdit()->setText(QStringLiteral("wide"));
    s.sheet.OkButton()->click();
    EXPECT_NE(s.sheet.result(), QDialog::Accepted);
    EXPECT_EQ(env.ui().Messages().size(), 1u);
    s.page->MovingAverageEdit()->setText(QStringLiteral("120"));
    s.page->SymmetricCheck()->setChecked(false);
    s.sheet.CancelButton()->click();
    EXPECT_EQ(record.GetMovingAverageWidth(), 40.0f);
    EXPECT_EQ(record.GetUseSymmetricSubsystem(), TRUE);
}

// A negative width is refused on OK with a message that says what is
// accepted, and the record keeps its width; 0 (no moving average) is taken.
TEST(CalcIEOptionsPage, ANegativeWidthIsRefusedWithAMessageAndZeroIsTaken)
{
    testing_support::TestEnvironment env;
    CCalcIEOptions record;
    record.SetMovingAverageWidth(40.0f);
    IESheet s(record);
    s.page->MovingAverageEdit()->setText(QStringLiteral("-50"));
    s.sheet.OkButton()->click();
    EXPECT_NE(s.sheet.result(), QDialog::Accepted);
    EXPECT_EQ(record.GetMovingAverageWidth(), 40.0f);
    // An assertion that stops the test, because front() on an empty list is undefined.
    ASSERT_EQ(env.ui().Messages().size(), 1u);
    EXPECT_EQ(env.ui().Messages().front(), QStringLiteral("Enter a moving average width of 0 or more (0: no moving average)."));
    s.page->MovingAverageEdit()->setText(QStringLiteral("0"));
    s.sheet.OkButton()->click();
    EXPECT_EQ(s.sheet.result(), QDialog::Accepted);
    EXPECT_EQ(record.GetMovingAverageWidth(), 0.0f);
    EXPECT_EQ(env.ui().Messages().size(), 1u);
}

QStringList Items(const QListWidget* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

// Returns copies of the row texts, since the sheet goes out of scope on return.
QStringList Shown(CMElement* element)
{
    CPropertySheet sheet(QStringLiteral("Result"));
    auto* page = new CPPageIPSrcList;
    page->SetResultData(element);
    sheet.AddPage(page);
    sheet.Create();
    return Items(page->List());
}

TEST(IPSrcListPage, ListsTheInputSubsystemsOfAnRpmOrOrderResult)
{
    testing_support::TestEnvironment env;
    CMElement top(QStringLiteral("Top"), nullptr, 0);
    auto* model = new CHSEAModelData(nullptr, &top, 1, 1, FALSE, FALSE);
    top.AddChild(model);
    model->SetFreqInfo(0, 1000.0, 1000.0);
    // The page shows only the part before the dash: "A-F" is listed as "A" and "C-" as "C".
    model_test::SetNames(*model, {"A-F", "B-F", "C-"});
    model_test::FillModel(*model, {analysis_test::ChainLosses()});
    // Fills row 0 with one input power per subsystem, in the order A, B, C.
    auto result = [&](std::vector<double> powers) {
        auto* r = new CHSEAResultData(model, nullptr, QStringLiteral("R"), nullptr);
        for (int k = 0; k < 3; ++k)
            r->GetInputPower(FALSE)->DataValue(0, k) = powers[static_cast<std::size_t>(k)];
        return r;
    };
    CZuRpmResultData rpm(model->GetSubsystemTable(), QString(), nullptr, 90, 0, 1000.0, 1000.0);
    // At 1000 only C has power, at 1500 A and C have. C is listed once, B with zero power
    // throughout is left out, and C comes before A although the model has them the other way
    // round.
    rpm.AddRpmResult(1000.0, result({0.0, 0.0, 2.0}));
    rpm.AddRpmResult(1500.0, result({1.0, 0.0, 1.0}));
    EXPECT_EQ(Shown(&rpm), (QStringList{"C", "A"}));

    // Here the RPM result sits one level deeper, inside order 2.0, and the page must still reach
    // its powers. Only B has any.
    CZuOTResultData ot(model->GetSubsystemTable(), QString(), nullptr, 95, 0, 1000.0, 1000.0);
    auto* order = new CZuRpmResultData(model->GetSubsystemTable(), QString(), nullptr, 90, 0, 1000.0, 1000.0);
    order->AddRpmResult(1000.0, result({0.0, 3.0, 0.0}));
    ot.AddOrderResult(2.0, order);
    EXPECT_EQ(Shown(&ot), QStringList{"B"});

    EXPECT_TRUE(Shown(model).isEmpty()) << "neither an RPM nor an order-tracking result";
    EXPECT_TRUE(Shown(nullptr).isEmpty());
}

} // namespace
