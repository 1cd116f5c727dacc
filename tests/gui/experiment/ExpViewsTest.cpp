// The chart panes of the experiment window: which elements give a chart,
// the chart's series, colours, texts and logarithmic decade axes, the RPM
// choice of the data pane, and a click on a diagnosis point showing that
// local point in the data pane.
#include "gui/experiment/ExpViews.h"

#include "core/channels/DAQConfig.h"
#include "core/elements/ElementKinds.h"
#include "core/experiment/ExpOptions.h"
#include "core/measurement/ExpData.h"
#include "core/measurement/ExpProject.h"
#include "platform/Messages.h"
#include "support/TestSupport.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include "gui/ui/CustomPlot.h"

#include <cmath>
#include <numbers>

namespace {

// "DAQ System" with the pulse holder and the excitation "Floor", one data
// set each; local point i of the set peaks at (i + 1) x 10 mV.
struct Tree {
    // Members are built in the order they stand here and destroyed in reverse, so the environment
    // is up before the project is made and outlives it. The initialisers below lean on that order
    // too: project comes before its two holders, and floor before set.
    testing_support::TestEnvironment env;
    CDAQConfig config;
    CExpProject project{QStringLiteral("DAQ System"), nullptr};
    CRPMSignalData* pulse = [this] {
        auto* p = new CRPMSignalData(&project);
        project.AddChild(p);
        return p;
    }();
    CExcitation* floor = [this] {
        auto* e = new CExcitation(QStringLiteral("Floor"), &project);
        project.AddChild(e);
        return e;
    }();
    CExpDataSet* set = floor->AddDataSet();

    Tree()
    {
        // The project gets only the address of config, so a test can still change the start RPM or
        // step in t.config after the tree is built.
        project.SetProjectRecords(&config, nullptr);
        for (int lp = 0; lp < 4; ++lp) {
            auto* d = new CExpData(QStringLiteral("Floor %1").arg(lp + 1), set, ElementKind::StructureData);
            SENSORINFO info = SENSORINFO::NewSensor();
            // With this sensitivity of 10, the peak sample lp + 1 becomes (lp + 1) x 10 mV in the
            // diagnosis chart: local point 2 peaks at 3.0 and is expected at 30.
            info.channel.fSensitivity = 10.0f;
            info.channel.fInputRange = 10.0f;
            info.channel.nUnitCode = 15;
            d->SetSensorInfo(info);
            // The stored number counts from 0 while the name counts from 1, so the datum with
            // number 2 is called "Floor 3".
            d->SetLocalPointNumber(lp);
            // At 1000 Hz the three samples lie at 0, 1 and 2 ms.
            d->SetSamplingFrequency(1000.0f);
            // The negative sample stays smaller in magnitude than the positive one even for local
            // point 0 (0.5 against 1.0), so the peak is lp + 1 with or without regard to sign.
            d->Samples() = {0.0f, static_cast<float>(lp + 1), -0.5f};
            set->AddChild(d);
        }
    }
    // Takes the number counted from 0; Datum(2) is the third point of the diagnosis chart.
    CExpData* Datum(int lp) const { return set->FindDataByLocalPoint(lp); }
};

// Row 0 holds the main title and row 1 the line below it. A missing row or an element of another
// type gives an empty text, so a lost title fails the comparison instead of crashing the test.
QString TitleOf(QCustomPlot* chart, int row = 0)
{
    auto* text = qobject_cast<QCPTextElement*>(chart->plotLayout()->element(row, 0));
    return text ? text->text() : QString();
}

TEST(ExpDataView, DrawsTheTimeSignalOfADatumInDarkBlue)
{
    Tree t;
    CExpDataView view;
    EXPECT_EQ(view.Chart(), nullptr); // nothing before the first element
    EXPECT_EQ(view.palette().color(QPalette::Window), QColor(192, 192, 192));
    view.OnUpdate(-1, t.Datum(1));
    QCustomPlot* chart = view.Chart();
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->objectName(), QStringLiteral("1001"));
    ASSERT_EQ(chart->graphCount(), 1);
    EXPECT_EQ(chart->graph(0)->pen().color(), QColor(0, 0, 192));
    ASSERT_EQ(chart->graph(0)->dataCount(), 3);
    EXPECT_DOUBLE_EQ(chart->graph(0)->data()->at(1)->key, 1.0); // 1 ms at 1000 Hz
    // The time chart plots the sample as stored, 2.0 for local point 1, not the 20 mV that the
    // diagnosis chart makes of it.
    EXPECT_DOUBLE_EQ(chart->graph(0)->data()->at(1)->value, 2.0);
    EXPECT_EQ(TitleOf(chart), QStringLiteral("Floor 2 (Time Domain)"));
    EXPECT_EQ(TitleOf(chart, 1), t.set->GetName());
    EXPECT_EQ(chart->xAxis->label(), QStringLiteral("Time[ms]"));
    EXPECT_EQ(chart->yAxis->label(), QStringLiteral("Pa"));
    EXPECT_EQ(chart->xAxis->scaleType(), QCPAxis::stLinear);
}

TEST(ExpDataView, AnElementThatIsNoDatumRemovesTheChart)
{
    Tree t;
    CExpDataView data;
    CExpDiagView diag;
    data.OnUpdate(-1, t.Datum(0));
    diag.OnUpdate(-1, t.Datum(0));
    ASSERT_NE(data.Chart(), nullptr);
    ASSERT_NE(diag.Chart(), nullptr);
    // The list type is spelled out because the two pointers have different classes, and a plain
    // braced list of them would not compile.
    for (CMElement* e : std::initializer_list<CMElement*>{t.floor, &t.project}) {
        data.OnUpdate(-1, e);
        diag.OnUpdate(-1, e);
        EXPECT_EQ(data.Chart(), nullptr);
        EXPECT_EQ(diag.Chart(), nullptr);
        EXPECT_FALSE(data.GetShownChart());
        // The next drawable element makes the chart again.
        data.OnUpdate(-1, t.Datum(0));
        diag.OnUpdate(-1, t.Datum(0));
        EXPECT_NE(data.Chart(), nullptr);
        EXPECT_NE(diag.Chart(), nullptr);
    }
}

TEST(ExpDataView, ReleasingTheShownElementOrAnOwnerEmptiesThePane)
{
    Tree t;
    CExpDataView data;
    CExpDiagView diag;
    data.OnUpdate(-1, t.Datum(1));
    diag.OnUpdate(-1, t.Datum(1));
    // Another datum, or an element beside the shown one, changes nothing.
    data.ReleaseElement(t.Datum(0));
    // The diagnosis pane holds the data set, not the datum it was given, so releasing a single
    // datum of that set must leave its chart alone.
    diag.ReleaseElement(t.Datum(0));
    data.ReleaseElement(t.pulse);
    EXPECT_EQ(data.GetCurrentElement(), t.Datum(1));
    EXPECT_EQ(diag.GetCurrentElement(), t.set);
    EXPECT_NE(data.Chart(), nullptr);
    // The data set goes: both panes forget what lies in it.
    data.ReleaseElement(t.set);
    // The data pane shows a datum inside this set, so a view has to compare the released element
    // with the owners of its current element as well as with the element itself.
    diag.ReleaseElement(t.set);
    EXPECT_EQ(data.GetCurrentElement(), nullptr);
    EXPECT_EQ(diag.GetCurrentElement(), nullptr);
    EXPECT_EQ(data.Chart(), nullptr);
    EXPECT_EQ(diag.Chart(), nullptr);
    data.OnUpdate(-1, nullptr); // nothing to draw again
    EXPECT_EQ(data.Chart(), nullptr);
}

TEST(ExpDataView, AnUpdateWithoutElementRedrawsTheCurrentOneInTheNewMode)
{
    Tree t;
    // The sine below has no run-up in it, so the spectrum must not depend on finding the RPM
    // chosen further down.
    t.project.SetRpmMode(1); // a spectrum of the whole record
    CExpData* d = t.Datum(0);
    std::vector<float> sine(1024);
    for (std::size_t i = 0; i < sine.size(); ++i)
        sine[i] = static_cast<float>(5.0 * std::sin(2.0 * std::numbers::pi * 64.0 * static_cast<double>(i) / 1024.0));
    // 64 full periods in 1024 samples; at the 1024 Hz set next, the record lasts one second and
    // holds a 64 Hz tone.
    d->Samples().assign(sine.begin(), sine.end());
    d->SetSamplingFrequency(1024.0f);
    CExpOptions options; // band type 0: narrow band
    CExpDataView view;
    // The view is given the address of options, which is declared before the view and so outlives
    // it.
    view.SetOptions(&options);
    view.OnUpdate(-1, d);
    CExpDisplayModes modes;
    modes.nChannelDisplay = 2;
    view.SetDisplayModes(modes);
    view.SetCurrentRpm(3000.0);
    // The setters come first: this update names no element, so the view draws the datum it already
    // has with the mode and RPM set above.
    view.OnUpdate(-1, nullptr);
    QCustomPlot* chart = view.Chart();
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(view.GetCurrentElement(), d);
    EXPECT_EQ(TitleOf(chart), QStringLiteral("Floor 1 (Freq. Domain)"));
    EXPECT_EQ(chart->xAxis->label(), QStringLiteral("Freq. [Hz]"));
    EXPECT_EQ(chart->xAxis->scaleType(), QCPAxis::stLogarithmic);
    EXPECT_EQ(chart->yAxis->scaleType(), QCPAxis::stLogarithmic);
    EXPECT_TRUE(chart->xAxis->ticker().dynamicCast<QCPAxisTickerLog>());
    EXPECT_TRUE(chart->yAxis->ticker().dynamicCast<QCPAxisTickerLog>());
    // Lines up to 512 Hz: the frequency axis runs from 1 Hz to 1000 Hz.
    EXPECT_DOUBLE_EQ(chart->xAxis->range().lower, 1.0);
    // 512 Hz lies between 100 and 1000, and the axis ends at the next whole decade.
    EXPECT_DOUBLE_EQ(chart->xAxis->range().upper, 1000.0);
    const double lo = chart->yAxis->range().lower;
    const double hi = chart->yAxis->range().upper;
    EXPECT_DOUBLE_EQ(std::log10(lo), std::round(std::log10(lo))); // whole decades
    EXPECT_DOUBLE_EQ(std::log10(hi), std::round(std::log10(hi)));
}

TEST(ExpDataView, TheRpmChoiceIsStartPlusPositionTimesStep)
{
    Tree t;
    // The view is handed only a datum, so it has to reach these values through the datum's project
    // and the config given to it.
    t.config.SetStartRpm(1000);
    t.config.SetRpmStep(250);
    CExpDataView view;
    view.OnUpdate(-1, t.Datum(0));
    EXPECT_EQ(view.GetCurrentRpm(), 0.0);
    EXPECT_EQ(SendMessage(&view, CExpDataView::kRpmChoiceMessage, 3), 0);
    // Position 3 gives 1000 + 3 x 250 = 1750; positions count from 0, so the first choice is the
    // start RPM itself.
    EXPECT_DOUBLE_EQ(view.GetCurrentRpm(), 1750.0);
    SendMessage(&view, CExpDataView::kRpmChoiceMessage, 0);
    EXPECT_DOUBLE_EQ(view.GetCurrentRpm(), 1000.0);
}

TEST(ExpDiagView, DrawsOnePeakVoltagePerLocalPointInRedWithRanges)
{
    Tree t;
    CExpDiagView view;
    view.OnUpdate(-1, t.Datum(2)); // a datum shows its data set
    EXPECT_EQ(view.GetCurrentElement(), t.set);
    QCustomPlot* chart = view.Chart();
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(chart->graphCount(), 1);
    EXPECT_EQ(chart->graph(0)->pen().color(), QColor(255, 0, 0));
    ASSERT_EQ(chart->graph(0)->dataCount(), 4);
    for (int i = 0; i < 4; ++i) {
        // Keys are local point numbers counted from 1, while the index into the graph data counts
        // from 0.
        EXPECT_DOUBLE_EQ(chart->graph(0)->data()->at(i)->key, i + 1.0);
        EXPECT_DOUBLE_EQ(chart->graph(0)->data()->at(i)->value, (i + 1) * 10.0); // peak x 10 mV
    }
    EXPECT_EQ(TitleOf(chart), QStringLiteral("Floor, ") + t.set->GetName());
    EXPECT_EQ(chart->yAxis->label(), QStringLiteral("Max Voltage, mv"));
    EXPECT_EQ(chart->yAxis->scaleType(), QCPAxis::stLogarithmic);
    EXPECT_DOUBLE_EQ(chart->yAxis->range().lower, 10.0);
    // The peaks run from 10 to 40 mV, so one decade from 10 to 100 holds them.
    EXPECT_DOUBLE_EQ(chart->yAxis->range().upper, 100.0);
    // In the voltage mode each point carries a text item with its value; the other mode tried
    // below has none.
    ASSERT_EQ(chart->itemCount(), 4);
    auto* note = qobject_cast<QCPItemText*>(chart->item(0));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), QStringLiteral(" 10.0"));

    CExpDisplayModes modes;
    modes.nDiagnosisDisplay = 2;
    view.SetDisplayModes(modes);
    view.OnUpdate(-1, nullptr);
    // The chart is fetched again after the redraw instead of using the pointer from before it.
    EXPECT_EQ(view.Chart()->yAxis->label(), QStringLiteral("Max Value, Pa"));
    EXPECT_EQ(view.Chart()->itemCount(), 0);
}

TEST(ExpDiagView, ClickingTheThirdPointShowsLocalPointThreeInTheDataView)
{
    Tree t;
    CExpDiagView diag;
    CExpDataView data;
    // The frame's part: the clicked datum goes to the other views as hint 0.
    QObject::connect(&diag, &CExpDiagView::LocalPointChosen, &data,
                     [&](CMElement* datum, int) { data.OnUpdate(0, datum); });
    // The spy records the signal beside the connection above, so the test can check both the
    // number sent and what the data pane made of it.
    QSignalSpy chosen(&diag, &CExpDiagView::LocalPointChosen);
    diag.resize(600, 400);
    diag.show();
    diag.OnUpdate(-1, t.set);
    QCustomPlot* chart = diag.Chart();
    ASSERT_NE(chart, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&diag));
    // The pixel position of a point is known only once the chart has its final size and has laid
    // out its axes, so the layout is forced and the chart replotted at once before coordToPixel is
    // used.
    diag.layout()->activate();
    chart->replot(QCustomPlot::rpImmediateRefresh);
    ASSERT_GT(chart->width(), 100);
    // The third point has key 3 and its peak 3.0 x 10 mV = 30 as value.
    const QPoint at(static_cast<int>(chart->xAxis->coordToPixel(3.0)),
                    static_cast<int>(chart->yAxis->coordToPixel(30.0)));
    QTest::mouseClick(chart, Qt::LeftButton, {}, at);
    ASSERT_EQ(chosen.count(), 1);
    // The signal carries the number counted from 1, here 3, together with the datum whose stored
    // number is 2.
    EXPECT_EQ(chosen.at(0).at(1).toInt(), 3);
    EXPECT_EQ(data.GetCurrentElement(), t.Datum(2));
    ASSERT_NE(data.Chart(), nullptr);
    EXPECT_EQ(TitleOf(data.Chart()), QStringLiteral("Floor 3 (Time Domain)"));
    // The diagnosis pane keeps its data set.
    EXPECT_EQ(diag.GetCurrentElement(), t.set);
}

TEST(ExpDiagView, APointWithoutItsLocalPointChoosesNothing)
{
    Tree t;
    CExpDiagView diag;
    std::vector<CMElement*> chosen;
    QObject::connect(&diag, &CExpDiagView::LocalPointChosen, [&](CMElement* datum, int) { chosen.push_back(datum); });
    diag.OnUpdate(-1, t.set);
    // The set has four points with indexes 0 to 3, so 7 lies past the end and -1 before the start;
    // neither may send the signal.
    diag.OnPointClicked(7);
    diag.OnPointClicked(-1);
    EXPECT_TRUE(chosen.empty());
    // A valid index last shows that the connection works, so the empty list above really means
    // that nothing was sent.
    diag.OnPointClicked(0);
    EXPECT_EQ(chosen, std::vector<CMElement*>{t.Datum(0)});
}

} // namespace
