// The result windows of the demo project opened in the main window at its
// default size, in each language: the table pane shows the first value
// column whole (also after a window of the kind with a narrower column
// left its pane widths), and the graph shows the curve whole.
#include "CommandTestSupport.h"

#include "core/analysis/AnalysisProject.h"
#include "core/elements/ElementKinds.h"
#include "core/results/ZuRpmFunc.h"
#include "gui/app/MainFrame.h"
#include "gui/views/ResultTableModel.h"
#include "gui/views/ResultViewTemplates.h"
#include "gui/views/ResultWindow.h"
#include "platform/Resources.h"

#include <QHeaderView>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include "gui/ui/CustomPlot.h"

#include <algorithm>

using namespace app_testing;

namespace {

class ResultWindowsAtDefaultSize : public DemoProjectTest, public ::testing::WithParamInterface<int> {
protected:
    void BeforeOpening() override { ASSERT_TRUE(app.SetLanguage(GetParam())); }
};

// The first RPM function of the kind under the element.
CZuRpmFunc* FirstFunctionOfKind(CMElement* element, int kind)
{
    if (auto* f = dynamic_cast<CZuRpmFunc*>(element); f && f->GetKind() == kind)
        return f;
    for (int i = 0; element && i < element->GetChildCount(); ++i)
        if (CZuRpmFunc* f = FirstFunctionOfKind(element->GetChild(i), kind))
            return f;
    return nullptr;
}

} // namespace

TEST_P(ResultWindowsAtDefaultSize, TheSplWindowShowsItsFirstValueColumnAndItsCurveWhole)
{
    CMainFrame* frame = app.GetMainFrame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    ASSERT_EQ(frame->size(), QSize(1100, 720)) << "the default size";
    // An input energy first, whose narrower value column sets the pane
    // widths the window kind keeps for the next one.
    CZuRpmFunc* energy = FirstFunctionOfKind(rpm, ElementKind::Energy);
    ASSERT_NE(energy, nullptr);
    QMdiSubWindow* first = app.OpenDataView(energy, frame->Handle());
    ASSERT_NE(first, nullptr);
    QCoreApplication::processEvents();
    CResultWindow* energyWindow = CResultViewTemplate::WindowOf(first);
    ASSERT_NE(energyWindow, nullptr);
    const int energyPane = energyWindow->Table()->width();
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    CZuRpmFunc* spl = FirstFunctionOfKind(rpm, ElementKind::Spl);
    ASSERT_NE(spl, nullptr);
    QMdiSubWindow* sub = app.OpenDataView(spl, frame->Handle());
    ASSERT_NE(sub, nullptr);
    QCoreApplication::processEvents();
    CResultWindow* w = CResultViewTemplate::WindowOf(sub);
    ASSERT_NE(w, nullptr);
    QTableView* table = w->Table();
    CResultTableModel* m = w->Model();
    ASSERT_GE(m->columnCount(), 2);
    ASSERT_GE(m->rowCount(), 2);
    ASSERT_TRUE(m->GridText(0, 1).startsWith(QStringLiteral("SPL [dB"))) << m->GridText(0, 1).toStdString();
    ASSERT_GT(w->TablePaneWidthFor(1), energyPane) << "sure of what is measured: the SPL column needs more room";
    // The first value column in the pane, its header not cut.
    const QRect cell = table->visualRect(m->index(1, 1));
    EXPECT_TRUE(table->viewport()->rect().contains(cell))
        << cell.x() << "+" << cell.width() << " in " << table->viewport()->width();
    EXPECT_GE(table->columnWidth(1), table->horizontalHeader()->sectionSizeHint(1));
    // The curve of the first RPM inside the value range, with room above
    // its highest point and below its lowest.
    QCustomPlot* plot = w->Graph();
    ASSERT_EQ(plot->graphCount(), 1);
    double lowest = 0.0;
    double highest = 0.0;
    for (int i = 0; i < plot->graph(0)->dataCount(); ++i) {
        const double y = plot->graph(0)->data()->at(i)->value;
        lowest = i == 0 ? y : std::min(lowest, y);
        highest = i == 0 ? y : std::max(highest, y);
    }
    ASSERT_GT(plot->graph(0)->dataCount(), 1);
    EXPECT_GT(plot->yAxis->range().upper, highest);
    EXPECT_LT(plot->yAxis->range().lower, lowest);
}

INSTANTIATE_TEST_SUITE_P(Languages, ResultWindowsAtDefaultSize, ::testing::Values(Language::English, Language::Japanese),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == Language::Japanese ? std::string("Japanese") : std::string("English");
                         });
