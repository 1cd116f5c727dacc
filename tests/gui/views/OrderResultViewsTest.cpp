// The order results in the result windows: the order table's unit names the
// A weighting only over cells that are weighted, and a comparison of orders
// titles its orders "Order" and its RPM values "RPM", over a linear axis in
// both axis modes.
#include "gui/views/HSEADataWindow.h"
#include "gui/views/ResultTableModel.h"
#include "gui/views/ResultViewTemplates.h"
#include "gui/views/TLXDataWindow.h"

#include "core/bands/FreqInfo.h"
#include "core/bands/OctaveManager.h"
#include "core/elements/OrderResultOwner.h"
#include "core/elements/ResultBandSetOwner.h"
#include "core/elements/ZuFunc.h"
#include "core/elements/ZuStdData.h"
#include "core/elements/ZuStringList.h"
#include "core/model/HSEAOptions.h"
#include "core/results/MultiVectorFunction.h"
#include "core/results/ResultEnvironment.h"
#include "core/results/ZuOTFunc.h"
#include "core/results/ZuRpmFunc.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "core/views/TableSources.h"
#include "platform/ScopedHook.h"
#include "support/AWeightingReference.h"
#include "support/TestSupport.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QMdiArea>
#include <QRadioButton>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include "gui/ui/CustomPlot.h"

#include <memory>
#include <vector>

namespace {

// The open project's display: levels in dB, A-weighted or not.
struct OrderViewDisplay : IResultEnvironment {
    BOOL GetShowDataInDB() const override { return TRUE; }
    int GetWeightingFilter() const override { return weighting; }
    BOOL IsStructure(const QString&) const override { return FALSE; }
    BOOL IsAcoustic(const QString&) const override { return TRUE; }
    int weighting = 1;
};

// An order-tracking result stand-in: the order tables below it take its
// third-octave bands (20 Hz to 1 kHz), the comparisons directly below it
// hold one entry per order (gear factor 1).
struct OrderResultHolder : CMElement, IResultBandSetOwner, IOrderResultOwner {
    OrderResultHolder() : CMElement(QStringLiteral("Result #1"), nullptr, ElementKind::OtResultData) {}
    const COctaveManager* GetResultBandSet() const override { return &bands; }
    float GetOrderGearFactor() const override { return 1.0f; }
    COctaveManagerEx bands{BandType::kThirdOctave, 20.0, 1000.0};
};

class OrderResultViews : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_templates = CreateResultViewTemplates();
        m_options.SetDecimalPlaces(4);
        m_options.SetShowDataInDB(TRUE);
        m_options.SetWeightingFilter(1);
    }
    ResultViewContext Context()
    {
        ResultViewContext c;
        c.area = &m_area;
        c.properties = &m_properties;
        c.bands = &m_holder.bands;
        c.options = &m_options;
        return c;
    }
    CResultWindow* Open(const char* docName, CMElement* element)
    {
        for (const auto& t : m_templates) {
            QString doc;
            t->GetDocString(doc, CDocTemplate::docName);
            if (doc == QLatin1String(docName))
                return CResultViewTemplate::WindowOf(
                    static_cast<CResultViewTemplate*>(t.get())->OpenView(element, Context()));
        }
        return nullptr;
    }
    // The A-weighting on or off, in the project's options and its display alike.
    void Weighting(int on)
    {
        m_display.weighting = on;
        m_options.SetWeightingFilter(on);
    }

    testing_support::TestEnvironment m_env;
    OrderViewDisplay m_display;
    CScopedHook m_shown = InstallHook(SetResultEnvironment, &m_display);
    CZuStdDataList m_properties;
    CHSEAOptions m_options;
    QMdiArea m_area;
    std::vector<std::unique_ptr<CDocTemplate>> m_templates;
    // Goes first: its tables close their windows while the rest stands.
    OrderResultHolder m_holder;
};

double ShownNumber(const QString& text)
{
    double value = 0.0;
    EXPECT_TRUE(ParseCellNumber(text, value)) << text.toStdString();
    return value;
}

} // namespace

// Orders 2 and 4 at 1500 and 3000 RPM, every band at 70 dB: with
// A-weighting the table window shows each level weighted at its order
// frequency (order 2 at 3000 RPM: 100 Hz) under a unit that names the
// weighting; without it, 70 dB under a unit without. A table whose cells are
// never weighted names no weighting.
TEST_F(OrderResultViews, TheOrderTableNamesTheWeightingOverWeightedCellsOnly)
{
    std::vector<double> centres;
    for (int b = 0; b < m_holder.bands.GetFreqCount(); ++b)
        centres.push_back(m_holder.bands.GetFreq(b));
    const std::vector<double> rpms = {1500.0, 3000.0};
    const CArrayEx<double, double> orders({2.0, 4.0});
    CZuOTFunc* ot = CZuOTFunc::CreateOTFunc(QStringLiteral("SPL [Cabin-]"), ElementKind::Spl, &m_holder,
                                            QStringLiteral("Cabin-"), centres.data(), static_cast<int>(centres.size()),
                                            rpms.data(), 2, orders, 1.0f);
    m_holder.AddChild(ot);
    for (int k = 0; k < 2; ++k)
        for (int r = 0; r < 2; ++r)
            for (int b = 0; b < static_cast<int>(centres.size()); ++b)
                ot->GetRpmFunc(k)->DataValue(r, b) = 70.0;

    auto* w = dynamic_cast<CHSEADataWindow*>(Open("DataView", ot));
    ASSERT_NE(w, nullptr);
    const double weighted = 70.0 + testing_support::ReferenceAWeighting(100.0);
    EXPECT_EQ(w->GetUnitLabel(), QStringLiteral("dB (ref=2E-5Pa) (A-Weight)"));
    EXPECT_EQ(w->Graph()->yAxis->label(), QStringLiteral("dB (ref=2E-5Pa) (A-Weight)"));
    EXPECT_NEAR(ShownNumber(w->Model()->GridText(2, 1)), weighted, testing_support::kAWeightingTolerance);
    ASSERT_GE(w->Graph()->graphCount(), 1);
    ASSERT_EQ(w->Graph()->graph(0)->dataCount(), 2);
    EXPECT_NEAR(w->Graph()->graph(0)->data()->at(1)->value, weighted, testing_support::kAWeightingTolerance);

    Weighting(0);
    w->UpdateAllViews(CResultWindow::kNoPane, 0);
    EXPECT_EQ(w->GetUnitLabel(), QStringLiteral("dB (ref=2E-5Pa)"));
    EXPECT_EQ(w->Graph()->yAxis->label(), QStringLiteral("dB (ref=2E-5Pa)"));
    EXPECT_EQ(w->Model()->GridText(2, 1), QStringLiteral("70.0000"));

    // Sound levels of a plain table: never weighted.
    Weighting(1);
    CZuSubsystemTable names;
    names.Add(QStringLiteral("Cabin-"));
    auto* levels = new CZuVecFunc(QStringLiteral("SPL"), &names, 2, &m_holder, ElementKind::Spl);
    m_holder.AddChild(levels);
    levels->SetTableDataType(3);
    levels->DataIndex(0) = 100.0;
    levels->DataIndex(1) = 125.0;
    auto* plain = dynamic_cast<CHSEADataWindow*>(Open("DataView", levels));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetUnitLabel(), QStringLiteral("dB (ref=2E-5Pa)"));
}

// A comparison of orders 2 and 3 over 1000, 2000 and 4000 RPM. Over RPM
// (axis mode 0) the select list offers the orders, the table's rows and the
// graph's linear axis are RPM values; over orders (mode 1) the list offers
// the RPM values and the rows and the axis are orders.
TEST_F(OrderResultViews, AnOrderComparisonTitlesOrdersAndRpmOverALinearAxis)
{
    auto* comparison = new CZuRpmMultiVecFunc(QStringLiteral("SPL Comparison [Cabin-]"), &m_holder,
                                              ElementKind::SplComparison);
    m_holder.AddChild(comparison);
    comparison->SetSubsystemName(QStringLiteral("Cabin-"));
    const double rpms[] = {1000.0, 2000.0, 4000.0};
    for (double order : {2.0, 3.0}) {
        auto* columns = new CZuSubsystemTable;
        columns->Add(QStringLiteral("Exp"));
        columns->Add(QStringLiteral("Calc"));
        auto* entry = new CMultiVectorFunction(QStringLiteral("Cabin-"), columns, 3, comparison, ElementKind::Spl);
        for (int j = 0; j < 3; ++j) {
            entry->DataIndex(j) = rpms[j];
            entry->DataValue(j, 0) = 60.0 + j;
            entry->DataValue(j, 1) = 61.0 + j;
        }
        comparison->AddRpmData(order, entry);
    }
    auto* w = dynamic_cast<CRMVDataWindow*>(Open("RMVView", comparison));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->AxisRadio(0)->isChecked());
    EXPECT_EQ(w->AxisRadio(0)->text(), QStringLiteral("RPM"));
    EXPECT_EQ(w->AxisRadio(1)->text(), QStringLiteral("Order"));

    struct Mode {
        const char* listTitle;
        QStringList listed;
        const char* rowTitle;
        const char* axisTitle;
        int points;
    };
    const Mode modes[] = {{"Order", {"2.00", "3.00"}, "RPM", "RPM", 3},
                          {"RPM", {"1000", "2000", "4000"}, "Order", "Order", 2}};
    for (int mode : {0, 1}) {
        const Mode& m = modes[mode];
        if (mode == 1)
            w->AxisRadio(1)->click();
        QTreeWidget* list = w->SelectList();
        EXPECT_EQ(list->headerItem()->text(0), QLatin1String(m.listTitle)) << mode;
        QStringList listed;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            listed << list->topLevelItem(i)->text(0);
        EXPECT_EQ(listed, m.listed) << mode;
        EXPECT_EQ(w->Model()->GridText(0, 0), QLatin1String(m.rowTitle)) << mode;
        QCustomPlot* plot = w->Graph();
        EXPECT_EQ(plot->xAxis->label(), QLatin1String(m.axisTitle)) << mode;
        EXPECT_EQ(plot->xAxis->scaleType(), QCPAxis::stLinear) << mode;
        ASSERT_EQ(plot->graphCount(), 2) << mode;
        EXPECT_EQ(plot->graph(0)->dataCount(), m.points) << mode;
    }
}

// The comparison of orders 2 and 3 over 1000, 2000 and 4000 RPM ("Exp"
// 60, 61, 62 dB, "Calc" 1 dB more) in its window: the value axis, the title
// and the copy name the quantity and its unit as the order table does; over
// orders the band and overall choices are greyed, a stored "Overall 31.5 -
// 400" sums nothing (each order keeps its level at the RPM shown, where a
// sum over the first RPM values would give 10 lg(10^6 + 10^6.1 + 10^6.2)
// = 65.6 dB), and the select list of RPM values stays.
TEST_F(OrderResultViews, AnOrderComparisonNamesItsQuantityAndSumsNoBandsOverOrders)
{
    Weighting(0);
    auto* comparison = new CZuRpmMultiVecFunc(QStringLiteral("SPL Comparison [Cabin-]"), &m_holder,
                                              ElementKind::SplComparison);
    m_holder.AddChild(comparison);
    comparison->SetSubsystemName(QStringLiteral("Cabin-"));
    const double rpms[] = {1000.0, 2000.0, 4000.0};
    for (double order : {2.0, 3.0}) {
        auto* columns = new CZuSubsystemTable;
        columns->Add(QStringLiteral("Exp"));
        columns->Add(QStringLiteral("Calc"));
        auto* entry = new CMultiVectorFunction(QStringLiteral("Cabin-"), columns, 3, comparison, ElementKind::Spl);
        for (int j = 0; j < 3; ++j) {
            entry->DataIndex(j) = rpms[j];
            entry->DataValue(j, 0) = 60.0 + j;
            entry->DataValue(j, 1) = 61.0 + j;
        }
        comparison->AddRpmData(order, entry);
    }
    auto* w = dynamic_cast<CRMVDataWindow*>(Open("RMVView", comparison));
    ASSERT_NE(w, nullptr);
    const QString unit = QStringLiteral("dB (ref=2E-5Pa)");
    EXPECT_EQ(w->Graph()->yAxis->label(), unit);
    EXPECT_EQ(w->LastAxes().title, QStringLiteral("SPL [Cabin-]"));
    w->OnCopyTable();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(
        QStringLiteral("Cabin-\t2 [Order]\tSPL [%1]\r\nRPM\tExp\tCalc\r\n").arg(unit)))
        << QGuiApplication::clipboard()->text().toStdString();

    // "Overall" over the first 12 bands on the RPM axis, stored by another
    // window: it sums nothing here, nor does it switch the project's
    // display to dB as a band sum would.
    m_options.SetShowDataInDB(FALSE);
    w->Core().SetAxisMode(1);
    w->Core().SetRangeMode(1);
    w->Core().SetBandRange(0, 11);
    w->InitBar();
    EXPECT_FALSE(m_options.GetShowDataInDB());
    w->AxisRadio(1)->click();
    for (int i : {0, 1}) {
        EXPECT_FALSE(w->RangeRadio(i)->isEnabled()) << i;
        EXPECT_FALSE(w->BandList(i)->isEnabled()) << i;
    }
    EXPECT_TRUE(w->IsSelectPaneShown());
    for (int row : {1, 2}) {
        EXPECT_NEAR(ShownNumber(w->Model()->GridText(row, 1)), 60.0, 1e-9) << row;
        EXPECT_NEAR(ShownNumber(w->Model()->GridText(row, 2)), 61.0, 1e-9) << row;
    }
    w->SelectList()->setCurrentItem(w->SelectList()->topLevelItem(2));
    EXPECT_NEAR(ShownNumber(w->Model()->GridText(2, 2)), 63.0, 1e-9) << "order 3 at 4000 RPM";
    EXPECT_EQ(w->Graph()->yAxis->label(), unit);
    w->OnCopyTable();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(
        QStringLiteral("Cabin-\t4000 [RPM]\tSPL [%1]\r\nOrder\tExp\tCalc\r\n").arg(unit)))
        << QGuiApplication::clipboard()->text().toStdString();
}
