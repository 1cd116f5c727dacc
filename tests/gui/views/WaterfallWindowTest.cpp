// The waterfall window: frame and pane sizes, the narrow-band tree, the
// bar's level units, hold and orientation, the cross-hair on the chart,
// the rendered map's colours at their frequency and RPM, the read-out,
// copying data and picture, the range dialogs going with the window, and
// the window over the demo project.
#include "gui/views/WaterfallWindow.h"

#include "core/elements/ZuFunc.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqProject.h"
#include "core/planning/ExtUFDaqProject.h"
#include "core/project/DemoProjectMaker.h"
#include "core/project/ProjectProviders.h"
#include "platform/ScopedHook.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "core/views/TlxWaterFallDoc.h"
#include "gui/ui/SXButton.h"
#include "gui/ui/ZuDataTipCtrl.h"
#include "gui/views/WaterfallDialogs.h"
#include "platform/Resources.h"
#include "support/MessagesOverProgress.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFocusEvent>
#include <QFormLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <gtest/gtest.h>
#include "gui/ui/CustomPlot.h"

#include <climits>
#include <cmath>
#include <memory>

namespace {

// 20 log10(1 / 2E-5) = 93.9794 dB.
constexpr double k1Pa = 93.97940008672037;

void AddSet(CTlxWaterFallDoc& doc, const QString& name, int kind, const std::vector<double>& abscissa,
            const std::vector<double>& rpms, const std::vector<std::vector<double>>& rows, int fileIndex = 0)
{
    auto set = std::make_unique<CTlxRpmData>(name, static_cast<int>(abscissa.size()), nullptr, kind);
    for (std::size_t j = 0; j < abscissa.size(); ++j)
        set->SetAbscissa(static_cast<int>(j), abscissa[j]);
    for (std::size_t r = 0; r < rpms.size(); ++r) {
        auto* row = new CZuFunc(QStringLiteral("r"), static_cast<int>(abscissa.size()), nullptr, kind);
        for (std::size_t j = 0; j < abscissa.size(); ++j) {
            row->DataIndex(static_cast<int>(j)) = abscissa[j];
            row->DataValue(static_cast<int>(j)) = rows[r][j];
        }
        set->AddRpmData(rpms[r], row);
    }
    set->SetFileIndex(fileIndex);
    doc.m_dataSets.push_back(std::move(set));
}

// An octave-band document: "Cabin" (sound pressure) with levels 40 to 62 dB,
// so that the 22 colour bands are 1 dB wide, and "Roof" (vibration).
std::unique_ptr<CTlxWaterFallDoc> OctaveDoc()
{
    auto doc = std::make_unique<CTlxWaterFallDoc>();
    AddSet(*doc, QStringLiteral("Roof"), 1, {100.0, 200.0, 400.0, 800.0}, {1000.0, 2000.0, 3000.0},
           {{-60.0, -50.0, -40.0, -30.0}, {-60.0, -50.0, -40.0, -30.0}, {-60.0, -50.0, -40.0, -30.0}});
    AddSet(*doc, QStringLiteral("Cabin"), 2, {100.0, 200.0, 400.0, 800.0}, {1000.0, 2000.0, 3000.0},
           {{40.0, 45.0, 47.5, 52.5}, {55.0, 58.5, 50.5, CTlxWaterFallDoc::kMissingLevel}, {62.0, 44.0, 42.0, 41.0}});
    return doc;
}

class WaterfallWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        area.setFrameShape(QFrame::NoFrame);
        area.resize(1000, 600);
        area.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    }
    void TearDown() override
    {
        area.closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    CTlxWaterFallFrame* Open(std::unique_ptr<CTlxWaterFallDoc> doc, int index)
    {
        auto* frame = new CTlxWaterFallFrame(std::move(doc));
        area.addSubWindow(frame);
        EXPECT_TRUE(frame->OnCreateClient(&area));
        frame->show();
        if (index >= 0)
            frame->UpdateAllViews(nullptr, index);
        QCoreApplication::processEvents();
        return frame;
    }
    // The pixel of the chart at a frequency and RPM (orientation 0).
    static QPoint PixelAt(CTlxWaterFallView* view, double frequency, double rpm)
    {
        QCustomPlot* plot = view->Chart();
        return QPoint(static_cast<int>(std::lround(plot->xAxis->coordToPixel(frequency))),
                      static_cast<int>(std::lround(plot->yAxis->coordToPixel(rpm))));
    }
    static QColor ColourOf(int band)
    {
        const waterfall::Rgb c = waterfall::ContourColour(band);
        return QColor(c.r, c.g, c.b);
    }

    // The demo project, made afresh and opened with the open-project
    // providers installed; null when it does not open. The window tests
    // keep it until they end.
    CVARNODoc* OpenDemo()
    {
        const QString path =
            demo::MakeDemoProjectFile(env.tempPath(), testing_support::TestDataPath("/models/small_car.xml"));
        if (path.isEmpty())
            return nullptr;
        InstallOpenProjectProviders(&m_demoProviders);
        m_demo = std::make_unique<CVARNODoc>();
        return m_demo->OnOpenDocument(path) ? m_demo.get() : nullptr;
    }

    testing_support::TestEnvironment env;
    QMdiArea area;
    CHookInstallations m_demoProviders;
    std::unique_ptr<CVARNODoc> m_demo;
};

} // namespace

TEST_F(WaterfallWindow, FrameTakesPartsOfTheWorkspaceAndTheListAQuarter)
{
    EXPECT_EQ(CTlxWaterFallFrame::FrameSize(QSize(1000, 600)), QSize(950, 480));
    EXPECT_EQ(CTlxWaterFallFrame::PaneWidths(950), std::make_pair(237, 711));

    ASSERT_EQ(area.viewport()->size(), QSize(1000, 600));
    CTlxWaterFallFrame* frame = Open(OctaveDoc(), 1);
    EXPECT_EQ(frame->size(), QSize(950, 480));
    QSplitter* splitter = frame->Splitter();
    const int w = splitter->width();
    ASSERT_GT(w, 800);
    const QList<int> sizes = splitter->sizes();
    ASSERT_EQ(sizes.size(), 2);
    EXPECT_EQ(sizes[0], w / 4);
    EXPECT_EQ(sizes[0] + splitter->handleWidth() + sizes[1], w);
    EXPECT_EQ(splitter->widget(0), frame->ListView());
    EXPECT_EQ(splitter->widget(1), frame->View());

    // Octave band: the list sorted by name, the RPM range button but no row skip.
    ASSERT_EQ(frame->ListView()->topLevelItemCount(), 2);
    EXPECT_EQ(frame->ListView()->topLevelItem(0)->text(0), QStringLiteral("Cabin"));
    EXPECT_EQ(frame->ListView()->topLevelItem(0)->data(0, Qt::UserRole).toInt(), 1);
    EXPECT_FALSE(frame->Bar()->RowSkipEdit()->isVisible());
    EXPECT_TRUE(frame->Bar()->RpmRangeButton()->isVisible());

    // The title names the document, the project and the mode.
    frame->OnUpdateFrameTitle(QStringLiteral("Waterfall"));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Waterfall - [] Octave Band"));
}

TEST_F(WaterfallWindow, FrameBarAndLegendStayInsideANarrowWorkspace)
{
    // The workspace left between docks at their default widths.
    for (int width : {1000, 760, 560}) {
        area.resize(width, 600);
        QCoreApplication::processEvents();
        CTlxWaterFallFrame* frame = Open(OctaveDoc(), 1);
        QCoreApplication::processEvents();
        const QRect workspace = area.viewport()->rect();
        EXPECT_LE(frame->width(), workspace.width()) << width;
        EXPECT_TRUE(workspace.contains(frame->geometry())) << width;
        // Every control of the bar inside the bar, the bar inside the frame.
        CTlxWaterFallBar* bar = frame->Bar();
        const QRect inFrame(bar->mapTo(frame, QPoint(0, 0)), bar->size());
        EXPECT_TRUE(frame->rect().contains(inFrame)) << width;
        for (QWidget* w : bar->findChildren<QWidget*>()) {
            if (w->isVisible()) {
                EXPECT_TRUE(bar->rect().contains(w->geometry())) << width << " " << w->objectName().toStdString();
            }
        }
        for (QWidget* w : {static_cast<QWidget*>(bar->LevelMaxEdit()), static_cast<QWidget*>(bar->LevelMinEdit()),
                           static_cast<QWidget*>(bar->HoldCheck())})
            EXPECT_TRUE(w->isVisible()) << width;
        // The level legend inside the chart, the chart inside the frame.
        QCustomPlot* chart = frame->View()->Chart();
        const QRect chartInFrame(chart->mapTo(frame, QPoint(0, 0)), chart->size());
        EXPECT_TRUE(frame->rect().contains(chartInFrame)) << width;
        QCPColorScale* legend = nullptr;
        for (int e = 0; e < chart->plotLayout()->elementCount(); ++e)
            if (auto* s = qobject_cast<QCPColorScale*>(chart->plotLayout()->elementAt(e)))
                legend = s;
        ASSERT_NE(legend, nullptr);
        EXPECT_TRUE(chart->rect().contains(legend->outerRect())) << width;
        frame->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(WaterfallWindow, TreeGroupsPointsByFileAndAPointClickedTwiceUpdatesOnce)
{
    auto doc = std::make_unique<CTlxWaterFallDoc>();
    doc->m_bOctaveBand = 0;
    for (int i = 0; i < 3; ++i)
        AddSet(*doc, QStringLiteral("%1-UID").arg(i + 1, 5, 10, QLatin1Char('0')), 2, {0.0, 10.0},
               {1000.0, 2000.0}, {{50.0, 51.0}, {52.0, 53.0}}, i == 0 ? 0 : 2);
    TAG_UFSUBSYSTEM record;
    record.name = QStringLiteral("Dash");
    record.fileIndex = {0, 2, 2};
    record.node = {1, 2, 3};
    record.dataIndex = {0, 1, 2};
    doc->m_ufSubsystems.push_back(record);
    CTlxWaterFallFrame* frame = Open(std::move(doc), 0);
    CTlxSubsystemTreeView* tree = frame->TreeView();
    ASSERT_NE(tree, nullptr);
    EXPECT_FALSE(frame->Bar()->RpmRangeButton()->isVisible());
    EXPECT_TRUE(frame->Bar()->RowSkipEdit()->isVisible());

    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* dash = tree->topLevelItem(0);
    ASSERT_EQ(dash->childCount(), 2);
    EXPECT_EQ(dash->child(0)->text(0), QStringLiteral("01"));
    EXPECT_EQ(dash->child(1)->text(0), QStringLiteral("03"));
    ASSERT_EQ(dash->child(1)->childCount(), 2);
    EXPECT_EQ(dash->child(1)->child(1)->text(0), QStringLiteral("LP #2"));
    tree->expandAll();

    QSignalSpy updates(tree, &CTlxSubsystemTreeView::Selected);
    const auto click = [tree](QTreeWidgetItem* item) {
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    };
    click(dash);
    click(dash->child(1));
    EXPECT_EQ(updates.count(), 0) << "subsystem and file items change nothing";
    click(dash->child(1)->child(1));
    click(dash->child(1)->child(1));
    ASSERT_EQ(updates.count(), 1);
    EXPECT_EQ(updates[0][0].toInt(), 2);
    EXPECT_EQ(frame->Doc()->m_nCurrentDataIndex, 2);
    EXPECT_EQ(frame->View()->Title(), QStringLiteral("SPL[Dash-03-LP#2]"));
}

TEST_F(WaterfallWindow, RenderedMapShowsACellsBandColourAtItsFrequencyAndRpm)
{
    CTlxWaterFallFrame* frame = Open(OctaveDoc(), 1);
    CTlxWaterFallView* view = frame->View();
    QCustomPlot* plot = view->Chart();
    EXPECT_EQ(view->Title(), QStringLiteral("SPL[Cabin]"));
    EXPECT_EQ(view->Subtitle(), QStringLiteral("dB (ref=2E-5Pa)"));
    EXPECT_EQ(plot->xAxis->label(), QStringLiteral("Freq.[Hz]"));
    EXPECT_EQ(plot->yAxis->label(), QStringLiteral("RPM"));
    // Octave band from 100 Hz: a logarithmic axis from the decade below the
    // first band to the end of the last one (800 Hz, to 1600 Hz).
    EXPECT_EQ(plot->xAxis->scaleType(), QCPAxis::stLogarithmic);
    EXPECT_DOUBLE_EQ(plot->xAxis->range().lower, 100.0);
    EXPECT_DOUBLE_EQ(plot->xAxis->range().upper, 1600.0);
    // The colour bar shows exactly the range of the bar's fields.
    EXPECT_EQ(frame->Bar()->LevelMinEdit()->text(), QStringLiteral("40.0"));
    EXPECT_EQ(frame->Bar()->LevelMaxEdit()->text(), QStringLiteral("62.0"));
    EXPECT_DOUBLE_EQ(view->ColourScale()->dataRange().lower, 40.0);
    EXPECT_DOUBLE_EQ(view->ColourScale()->dataRange().upper, 62.0);
    ASSERT_EQ(view->LegendLabels().size(), 23);
    EXPECT_EQ(view->LegendLabels().first(), QStringLiteral("40.0"));
    EXPECT_EQ(view->LegendLabels().last(), QStringLiteral("62.0"));

    const QImage image = plot->toPixmap(plot->width(), plot->height()).toImage();
    struct Case {
        double frequency, rpm;
        int band;
    };
    // Cells reach from their band and RPM to the next: 400 Hz at 2000 RPM
    // covers 400..800 Hz and 2000..3000 RPM. With bands 1 dB wide from
    // 40 dB, 50.5 dB lies in band 10 and the top level, 62 dB, in band 21;
    // the band without a level is a gap; the last band and the last row
    // show whole.
    const Case cases[] = {{560.0, 2500.0, 10}, {140.0, 1500.0, 0},  {300.0, 1200.0, 5},
                          {600.0, 1800.0, 7},  {900.0, 1500.0, 12}, {250.0, 2900.0, 18},
                          {900.0, 2500.0, -1}, {140.0, 3500.0, 21}, {1400.0, 3900.0, 1}};
    for (const Case& c : cases) {
        const QColor colour = image.pixelColor(PixelAt(view, c.frequency, c.rpm));
        const QColor expected = c.band < 0 ? QColor(Qt::white) : ColourOf(c.band);
        EXPECT_EQ(colour, expected) << c.frequency << " Hz, " << c.rpm << " RPM";
    }
    // The RPM axis ends with the cell of the last drawn row (3000 to 4000).
    EXPECT_DOUBLE_EQ(plot->yAxis->range().lower, 1000.0);
    EXPECT_DOUBLE_EQ(plot->yAxis->range().upper, 4000.0);
}

TEST_F(WaterfallWindow, ANarrowBandFarBelowAPixelStillShowsAtItsFrequency)
{
    // 4096 lines of 1 Hz over some 700 pixels: one line at 1000 Hz holds
    // the top level, one at 2000 Hz the middle, one at 3000 Hz the bottom
    // one; every other has no level (a value of 0).
    auto doc = std::make_unique<CTlxWaterFallDoc>();
    doc->m_bOctaveBand = 0;
    std::vector<double> abscissa, levels(4096, CTlxWaterFallDoc::kMissingLevel);
    for (int j = 0; j < 4096; ++j)
        abscissa.push_back(j);
    levels[1000] = 60.0;
    levels[2000] = 51.0;
    levels[3000] = 40.0;
    AddSet(*doc, QStringLiteral("00001-UID"), 1, abscissa, {1000.0, 2000.0}, {levels, levels});
    CTlxWaterFallFrame* frame = Open(std::move(doc), 0);
    CTlxWaterFallView* view = frame->View();
    QCustomPlot* plot = view->Chart();
    EXPECT_EQ(plot->xAxis->scaleType(), QCPAxis::stLinear) << "narrow band";
    ASSERT_LT(plot->axisRect()->width(), 1000);
    const QImage image = plot->toPixmap(plot->width(), plot->height()).toImage();
    EXPECT_EQ(image.pixelColor(PixelAt(view, 1000.0, 1500.0)), ColourOf(21));
    // 51 dB in 40 to 60 dB: 11 / (20 / 22) = 12.1, band 12.
    EXPECT_EQ(image.pixelColor(PixelAt(view, 2000.0, 1500.0)), ColourOf(12));
    EXPECT_EQ(image.pixelColor(PixelAt(view, 3000.0, 1500.0)), ColourOf(0));
    EXPECT_EQ(image.pixelColor(PixelAt(view, 2500.0, 1500.0)), ColourOf(0)) << "no level: below the range, not white";
}

TEST_F(WaterfallWindow, AccelerationIsLabelledAsAccelerationInDbAndLinearDisplay)
{
    auto doc = std::make_unique<CTlxWaterFallDoc>();
    AddSet(*doc, QStringLiteral("Dash"), 1, {100.0, 200.0}, {1000.0, 2000.0}, {{0.0, 6.0}, {10.0, 20.0}});
    doc->m_dataSets.back()->SetAcceleration(true);
    CTlxWaterFallFrame* frame = Open(std::move(doc), 0);
    EXPECT_EQ(frame->View()->Title(), QStringLiteral("VAL[Dash]"));
    EXPECT_EQ(frame->View()->Subtitle(), QStringLiteral("dB (ref=1m/s2)"));
    frame->Bar()->DisplayRadio(1)->click();
    EXPECT_EQ(frame->View()->Title(), QStringLiteral("Acceleration[Dash]"));
    EXPECT_EQ(frame->View()->Subtitle(), QStringLiteral("m/s2"));
    EXPECT_EQ(frame->Bar()->UnitLabel()->text(), QStringLiteral("m/s2"));
    // 20 dB re 1 m/s2 is 10 m/s2.
    EXPECT_EQ(frame->Bar()->LevelMaxEdit()->text(), QStringLiteral(" 1.00e+01"));
}

TEST_F(WaterfallWindow, LevelHoldClampsAndLinearDisplayTypesPascals)
{
    CTlxWaterFallFrame* frame = Open(OctaveDoc(), 1);
    CTlxWaterFallBar* bar = frame->Bar();
    CTlxWaterFallDoc* doc = frame->Doc();
    // The bar shows the data's range.
    EXPECT_EQ(bar->UnitLabel()->text(), QStringLiteral("dB"));
    EXPECT_EQ(bar->LevelMaxEdit()->text(), QStringLiteral("62.0"));
    EXPECT_EQ(bar->LevelMinEdit()->text(), QStringLiteral("40.0"));

    // A range typed without hold changes nothing until hold is clicked.
    bar->LevelMaxEdit()->setText(QStringLiteral("50"));
    bar->LevelMinEdit()->setText(QStringLiteral("45"));
    EXPECT_EQ(doc->m_dLevelMax[2], 62.0);
    bar->HoldCheck()->click();
    EXPECT_EQ(doc->GetLevelHold(), 1);
    EXPECT_EQ(doc->m_dLevelMax[2], 50.0);
    EXPECT_EQ(doc->m_dLevelMin[2], 45.0);
    EXPECT_FALSE(bar->LevelMaxEdit()->isEnabled());
    const waterfall::ChartData& drawn = frame->View()->Data();
    EXPECT_DOUBLE_EQ(drawn.Level(0, 0), 0.99 * 45.0) << "40 dB below the held range";
    EXPECT_DOUBLE_EQ(drawn.Level(2, 0), 1.01 * 50.0) << "62 dB above it";
    EXPECT_DOUBLE_EQ(drawn.Level(0, 2), 47.5);

    // Linear display, sound pressure: the range in pascals, stored in dB.
    bar->HoldCheck()->click();
    bar->DisplayRadio(1)->click();
    EXPECT_EQ(doc->m_bLinearDisplay, 1);
    EXPECT_EQ(bar->UnitLabel()->text(), QStringLiteral("Pa"));
    // 62 dB re 2e-5 Pa is 2e-5 x 10^3.1 = 0.0251785 Pa, shown with three digits.
    EXPECT_EQ(bar->LevelMaxEdit()->text(), QStringLiteral(" 2.52e-02")) << "62 dB";
    EXPECT_EQ(frame->View()->Title(), QStringLiteral("Pressure[Cabin]"));
    bar->LevelMaxEdit()->setText(QStringLiteral("1"));
    bar->LevelMinEdit()->setText(QStringLiteral("0.02"));
    bar->HoldCheck()->click();
    EXPECT_NEAR(doc->m_dLevelMax[2], k1Pa, 1e-6);
    EXPECT_NEAR(doc->m_dLevelMin[2], 60.0, 1e-6);
    EXPECT_NEAR(frame->View()->Data().Level(1, 0), 0.99 * 0.02, 1e-9) << "55 dB (0.011 Pa) below 0.02 Pa";

    // The vibration set keeps its own range and hold.
    frame->UpdateAllViews(nullptr, 0);
    EXPECT_EQ(bar->UnitLabel()->text(), QStringLiteral("m/s"));
    EXPECT_FALSE(bar->HoldCheck()->isChecked());
    EXPECT_EQ(frame->View()->Title(), QStringLiteral("Vibration[Roof]"));
}

// A level typed is one both displays can show and take back: within -6000
// to 6000 dB, in linear display their pascals (2E-5 times 10^-300 and
// 10^300); 0 Pa has no level and is refused where it is typed. After each
// level taken, the hold is released in either display without a word, and
// what the other display shows is taken again.
TEST_F(WaterfallWindow, ExtremeLevelsAreRefusedWhereTypedAndTheHoldIsReleasedInEitherDisplay)
{
    CTlxWaterFallFrame* frame = Open(OctaveDoc(), 1);
    CTlxWaterFallBar* bar = frame->Bar();
    CTlxWaterFallDoc* doc = frame->Doc();
    const QString dbRange = QStringLiteral("Enter a number between -6000 and 6000.");
    const QString paRange = QStringLiteral("Enter a number between 2e-305 and 2e+295.");
    enum Field { kLower, kUpper };
    struct Case {
        int display; // 0 dB, 1 linear
        Field field;
        const char* text;
        QString message; // empty: taken
    };
    const Case cases[] = {
        {0, kLower, "-1e308", dbRange},
        {0, kUpper, "1e308", dbRange},
        {0, kLower, "-6001", dbRange},
        {0, kUpper, "6001", dbRange},
        {0, kLower, "-6000", {}},
        {0, kUpper, "6000", {}},
        {0, kLower, "0", {}},
        {1, kLower, "0", paRange},
        {1, kLower, "-1", paRange},
        {1, kLower, "1e-320", paRange},
        {1, kLower, "1.9e-305", paRange},
        {1, kUpper, "1e308", paRange},
        {1, kUpper, "2.1e295", paRange},
        {1, kLower, "2e-305", {}},
        {1, kUpper, "2e295", {}},
        {1, kLower, "1e-300", {}},
    };
    for (const Case& c : cases) {
        for (int release : {c.display, 1 - c.display}) {
            const std::string where = std::to_string(c.display) + " '" + c.text + "' released in " + std::to_string(release);
            env.ui().Clear();
            if (doc->GetLevelHold())
                bar->HoldCheck()->click();
            ASSERT_EQ(doc->GetLevelHold(), 0) << where;
            bar->DisplayRadio(c.display)->click();
            bar->LevelMinEdit()->setText(c.field == kLower ? QString::fromLatin1(c.text)
                                                           : QString::fromLatin1(c.display ? "0.02" : "40"));
            bar->LevelMaxEdit()->setText(c.field == kUpper ? QString::fromLatin1(c.text)
                                                           : QString::fromLatin1(c.display ? "1" : "62"));
            bar->HoldCheck()->click();
            if (!c.message.isEmpty()) {
                ASSERT_EQ(env.ui().Messages().size(), 1U) << where;
                EXPECT_EQ(env.ui().Messages()[0], c.message) << where;
                EXPECT_EQ(doc->GetLevelHold(), 0) << where;
                EXPECT_FALSE(bar->HoldCheck()->isChecked()) << where;
                break;
            }
            ASSERT_TRUE(env.ui().Messages().empty()) << where;
            ASSERT_EQ(doc->GetLevelHold(), 1) << where;
            // Released in this or the other display.
            bar->DisplayRadio(release)->click();
            bar->HoldCheck()->click();
            EXPECT_TRUE(env.ui().Messages().empty()) << where << ": " << bar->LevelMinEdit()->text().toStdString()
                                                     << " - " << bar->LevelMaxEdit()->text().toStdString();
            EXPECT_EQ(doc->GetLevelHold(), 0) << where;
            // What that display showed of the held range is held again.
            bar->DisplayRadio(c.display)->click();
            bar->DisplayRadio(release)->click();
            env.ui().Clear();
            bar->HoldCheck()->click();
            EXPECT_TRUE(env.ui().Messages().empty()) << where;
            EXPECT_EQ(doc->GetLevelHold(), 1) << where;
            EXPECT_TRUE(std::isfinite(doc->m_dLevelMin[2]) && std::isfinite(doc->m_dLevelMax[2])) << where;
        }
    }
}

TEST_F(WaterfallWindow, CrosshairFollowsOrientationAndHidesOutsideTheRanges)
{
    CTlxWaterFallFrame* frame = Open(OctaveDoc(), 1);
    CTlxWaterFallView* view = frame->View();
    // Placed by a click on the graph.
    QTest::mouseClick(view->Chart(), Qt::LeftButton, {}, PixelAt(view, 250.0, 2000.0));
    ASSERT_TRUE(view->Crosshair().IsShown());
    EXPECT_NEAR(view->Crosshair().H(), 250.0, 2.0);
    EXPECT_NEAR(view->Crosshair().V(), 2000.0, 10.0);
    view->SetCrosshair(250.0, 2000.0, waterfall::CCrosshair::kBoth);
    EXPECT_TRUE(view->VerticalLine()->visible());
    EXPECT_EQ(view->VerticalLineLabel()->text(), QStringLiteral("  250.0 Hz "));
    EXPECT_EQ(view->HorizontalLineLabel()->text(), QStringLiteral("2000.0 RPM"));

    frame->Bar()->OrientationRadio(1)->click();
    EXPECT_EQ(frame->Doc()->m_nOrientation, 1);
    EXPECT_EQ(view->Chart()->xAxis->label(), QStringLiteral("RPM"));
    EXPECT_EQ(view->Crosshair().H(), 2000.0);
    EXPECT_EQ(view->Crosshair().V(), 250.0);
    EXPECT_EQ(view->VerticalLine()->point1->coords().x(), 2000.0);
    EXPECT_EQ(view->HorizontalLine()->point1->coords().y(), 250.0);
    EXPECT_EQ(view->VerticalLineLabel()->text(), QStringLiteral("  2000.0 RPM "));
    EXPECT_EQ(view->HorizontalLineLabel()->text(), QStringLiteral("250.0 Hz"));

    view->SetCrosshair(5000.0, 250.0, waterfall::CCrosshair::kBoth);
    EXPECT_FALSE(view->Crosshair().IsShown());
    EXPECT_FALSE(view->VerticalLine()->visible());
    EXPECT_FALSE(view->HorizontalLineLabel()->visible());

    // With click mode set a click places nothing.
    frame->Bar()->ClickModeCheck()->click();
    EXPECT_EQ(frame->Doc()->m_bClickMode, 1);
    QTest::mouseClick(view->Chart(), Qt::LeftButton, {}, PixelAt(view, 2000.0, 250.0));
    EXPECT_FALSE(view->Crosshair().IsShown());
}

TEST_F(WaterfallWindow, ReadoutShowsTheLowerNeighbourAndNothingOffTheGraph)
{
    CTlxWaterFallFrame* frame = Open(OctaveDoc(), 1);
    CTlxWaterFallView* view = frame->View();
    view->ShowReadout(PixelAt(view, 790.0, 2990.0));
    EXPECT_EQ(view->DataTip()->GetTipText(), QStringLiteral("50.5dB at 400Hz, 2000RPM"));
    EXPECT_TRUE(view->DataTip()->isVisible());
    view->ShowReadout(QPoint(1, 1));
    EXPECT_FALSE(view->DataTip()->isVisible());

    // A mouse move on the graph arms the 400 ms timer.
    QTest::mouseMove(view->Chart(), PixelAt(view, 300.0, 1500.0));
    EXPECT_TRUE(view->ReadoutTimer()->isActive());
    EXPECT_EQ(view->ReadoutTimer()->interval(), 400);
    EXPECT_TRUE(view->ReadoutTimer()->isSingleShot());
}

TEST_F(WaterfallWindow, CopiesDataAndPictureAndTheDialogsGoWithTheWindow)
{
    CTlxWaterFallFrame* frame = Open(OctaveDoc(), 1);
    frame->OnEditCopy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), frame->Doc()->GetCopyText());
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("Cabin\t1000\t2000\t3000\n100\t40\t55\t62\n")));
    ASSERT_EQ(env.ui().Messages().size(), 1U);
    EXPECT_EQ(env.ui().Messages()[0], ResString(WaterfallIds::Copied));

    env.ui().Clear();
    ASSERT_TRUE(frame->Bar()->CopyPictureButton()->isEnabled());
    frame->Bar()->CopyPictureButton()->click();
    ASSERT_EQ(env.ui().Messages().size(), 1U);
    EXPECT_EQ(env.ui().Messages()[0], ResString(WaterfallIds::PictureCopied));
    const QImage image = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(image.isNull());
    // The part of the chart on the desktop.
    EXPECT_LE(image.width(), frame->View()->Chart()->width());
    EXPECT_LE(image.height(), frame->View()->Chart()->height());

    frame->Bar()->AxisRangeButton()->click();
    frame->Bar()->RpmRangeButton()->click();
    ASSERT_NE(AxisMinMaxDialog(), nullptr);
    ASSERT_NE(RpmSettingDialog(), nullptr);
    QTest::keyClick(AxisMinMaxDialog(), Qt::Key_Escape);
    EXPECT_NE(AxisMinMaxDialog(), nullptr);
    frame->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(AxisMinMaxDialog(), nullptr);
    EXPECT_EQ(RpmSettingDialog(), nullptr);
}

// The range dialogs take their texts from the bundle in use: with the
// Japanese one they speak Japanese.
TEST_F(WaterfallWindow, RangeDialogsShowTheTextsOfTheBundleInUse)
{
    auto japanese = CResourceBundle::Load(BundleFolder() + QLatin1Char('/') + BundleFileName(17));
    ASSERT_TRUE(japanese);
    const CScopedHook bundle = InstallHook(SetCurrentBundle, std::move(japanese));
    auto doc = OctaveDoc();
    const auto label = [](QWidget* field) {
        auto* form = field->parentWidget()->findChild<QFormLayout*>();
        QWidget* text = form ? form->labelForField(field) : nullptr;
        auto* l = qobject_cast<QLabel*>(text);
        return l ? l->text() : QString();
    };
    CDlgAxisMinMax axes(doc.get());
    EXPECT_EQ(axes.windowTitle(), QString::fromUtf8("軸範囲"));
    EXPECT_EQ(label(axes.FreqMaxEdit()), QString::fromUtf8("周波数 最大"));
    EXPECT_EQ(label(axes.FreqMinEdit()), QString::fromUtf8("周波数 最小"));
    EXPECT_EQ(label(axes.RpmMaxEdit()), QString::fromUtf8("RPM 最大"));
    EXPECT_EQ(label(axes.RpmMinEdit()), QString::fromUtf8("RPM 最小"));
    EXPECT_EQ(axes.FreqAutoCheck()->text(), QString::fromUtf8("自動"));
    EXPECT_EQ(axes.RpmAutoCheck()->text(), QString::fromUtf8("自動"));
    CDlgRpmSetting rpm(doc.get());
    EXPECT_EQ(rpm.windowTitle(), QString::fromUtf8("RPM範囲"));
    EXPECT_EQ(label(rpm.RpmMinEdit()), QString::fromUtf8("RPM 最小"));
    EXPECT_EQ(label(rpm.RpmMaxEdit()), QString::fromUtf8("RPM 最大"));
    EXPECT_EQ(label(rpm.RpmStepEdit()), QString::fromUtf8("RPM ステップ"));
}

TEST_F(WaterfallWindow, AxisRangesApplyToTheSetOnDisplayAndASetWithoutLevelsKeepsTheStoredRange)
{
    auto doc = OctaveDoc();
    const double missing = CTlxWaterFallDoc::kMissingLevel;
    AddSet(*doc, QStringLiteral("Trunk"), 2, {100.0, 200.0}, {1000.0, 2000.0}, {{missing, missing}, {missing, missing}});
    CTlxWaterFallFrame* frame = Open(std::move(doc), 0);
    CTlxWaterFallDoc* d = frame->Doc();
    ASSERT_EQ(d->GetCurrentDataIndex(), -1) << "no set is named after a target";

    // The axis ranges redraw "Roof", the set on display.
    frame->Bar()->AxisRangeButton()->click();
    ASSERT_NE(AxisMinMaxDialog(), nullptr);
    AxisMinMaxDialog()->FreqAutoCheck()->setChecked(false);
    AxisMinMaxDialog()->FreqMinEdit()->setText(QStringLiteral("200"));
    ASSERT_TRUE(AxisMinMaxDialog()->Apply());
    EXPECT_EQ(d->m_nCurrentDataIndex, 0);
    EXPECT_EQ(frame->View()->Title(), QStringLiteral("VVL[Roof]"));
    EXPECT_DOUBLE_EQ(frame->View()->Chart()->xAxis->range().lower, 100.0) << "200 Hz in whole decades";
    EXPECT_EQ(d->m_dFreqAxisMin, 200.0);

    // Every cell missing: nothing to range over, the stored range stays.
    frame->UpdateAllViews(nullptr, 2);
    EXPECT_FALSE(frame->View()->Data().hasLevels);
    EXPECT_EQ(d->m_dLevelMax[2], 100.0);
    EXPECT_EQ(d->m_dLevelMin[2], -100.0);
    EXPECT_EQ(frame->Bar()->LevelMaxEdit()->text(), QStringLiteral("100.0"));
}

TEST_F(WaterfallWindow, WithoutACurrentSetTheButtonsAreOffAndLinearTextsStay)
{
    CTlxWaterFallFrame* frame = Open(OctaveDoc(), -1);
    CTlxWaterFallBar* bar = frame->Bar();
    EXPECT_FALSE(bar->AxisRangeButton()->isEnabled());
    EXPECT_FALSE(bar->CopyPictureButton()->isEnabled());
    bar->DisplayRadio(0)->click();
    const QString before = bar->LevelMaxEdit()->text();
    bar->DisplayRadio(1)->click();
    EXPECT_EQ(bar->LevelMaxEdit()->text(), before);
    frame->OnEditCopy();
    EXPECT_TRUE(env.ui().Messages().empty()) << "nothing to copy";
}

TEST_F(WaterfallWindow, OpensOverTheDemoDaqProjectOnTheTargetSubsystem)
{
    CVARNODoc* opened = OpenDemo();
    ASSERT_NE(opened, nullptr);
    CVARNODoc& project = *opened;
    CDaqProject* daq = project.GetProject()->GetDaqProject(0);
    ASSERT_NE(daq, nullptr);

    CTlxWaterFallTemplate templ;
    QString name;
    ASSERT_TRUE(templ.GetDocString(name, CDocTemplate::docName));
    EXPECT_EQ(name, QStringLiteral("TlxWaterFallView"));
    CTlxWaterFallFrame* frame = templ.OpenWaterfall(daq, 1, &area);
    ASSERT_NE(frame, nullptr);
    CTlxWaterFallDoc* doc = frame->Doc();
    ASSERT_GT(doc->GetDataCount(), 1);
    EXPECT_EQ(frame->ListView()->topLevelItemCount(), doc->GetDataCount());
    EXPECT_EQ(doc->m_nCurrentDataIndex, doc->GetCurrentDataIndex());
    EXPECT_EQ(frame->View()->Title(), QStringLiteral("SPL[Cabin]"));
    EXPECT_TRUE(frame->windowTitle().endsWith(QStringLiteral("] Octave Band")));
    EXPECT_TRUE(frame->View()->Data().hasLevels);
    EXPECT_EQ(area.activeSubWindow(), frame);

    // Another subsystem from the list.
    QTreeWidgetItem* other = nullptr;
    for (int i = 0; i < frame->ListView()->topLevelItemCount(); ++i)
        if (frame->ListView()->topLevelItem(i)->text(0) != QStringLiteral("Cabin"))
            other = frame->ListView()->topLevelItem(i);
    ASSERT_NE(other, nullptr);
    frame->ListView()->setCurrentItem(other);
    frame->ListView()->OnSelect();
    EXPECT_EQ(frame->View()->Title().section(u'[', 1).chopped(1), other->text(0));
    frame->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    project.OnCloseDocument();
}

namespace {

// The empty state of the octave-band chart: no sets, no map, no title and
// no colour scale to read levels from, no frequency ticks, the RPM axis
// over the range asked for, the buttons that need a set disabled, and the
// message that says so.
void ExpectEmptyChart(CTlxWaterFallFrame* frame, double rpmLo, double rpmHi, testing_support::TestEnvironment& env)
{
    ASSERT_EQ(env.ui().Messages().size(), 1U);
    EXPECT_EQ(env.ui().Messages()[0], ResString(WaterfallIds::NoDataInRange));
    EXPECT_EQ(frame->Doc()->GetDataCount(), 0);
    EXPECT_EQ(frame->ListView()->topLevelItemCount(), 0);
    EXPECT_TRUE(frame->View()->Data().rows.empty()) << "the chart lets go of the deleted sets";
    EXPECT_EQ(frame->View()->Title(), QString());
    EXPECT_TRUE(frame->View()->LegendLabels().isEmpty());
    EXPECT_FALSE(frame->View()->ColourScale()->visible()) << "no level scale beside an empty map";
    QCustomPlot* plot = frame->View()->Chart();
    EXPECT_FALSE(plot->xAxis->ticks()) << "no frequencies without a set";
    EXPECT_FALSE(plot->xAxis->grid()->visible());
    EXPECT_TRUE(plot->yAxis->ticks());
    EXPECT_DOUBLE_EQ(plot->yAxis->range().lower, rpmLo);
    EXPECT_DOUBLE_EQ(plot->yAxis->range().upper, rpmHi);
    EXPECT_FALSE(frame->Bar()->AxisRangeButton()->isEnabled());
    EXPECT_FALSE(frame->Bar()->CopyPictureButton()->isEnabled());
    // Drawn again (as a resize or an expose does) it paints an empty map.
    plot->replot();
    EXPECT_FALSE(plot->toPixmap().isNull());
}

} // namespace

TEST_F(WaterfallWindow, AnRpmRangeWithoutMeasuredDataClearsTheChartAndSaysSo)
{
    CVARNODoc* opened = OpenDemo();
    ASSERT_NE(opened, nullptr);
    CVARNODoc& project = *opened;
    CTlxWaterFallTemplate templ;
    CTlxWaterFallFrame* frame = templ.OpenWaterfall(project.GetProject()->GetDaqProject(0), 1, &area);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->View()->Data().hasLevels);
    ASSERT_FALSE(frame->View()->LegendLabels().isEmpty());

    // Above the demo's run-up (1000 to 6000 RPM) there is nothing to show.
    frame->Bar()->RpmRangeButton()->click();
    CDlgRpmSetting* dialog = RpmSettingDialog();
    ASSERT_NE(dialog, nullptr);
    env.ui().Clear();
    dialog->RpmMinEdit()->setText(QStringLiteral("8000"));
    dialog->RpmMaxEdit()->setText(QStringLiteral("9000"));
    dialog->RpmStepEdit()->setText(QStringLiteral("50"));
    ASSERT_TRUE(dialog->Apply());
    ExpectEmptyChart(frame, 8000.0, 9000.0, env);

    // Back over part of the run-up: the rows up to its end, shown and listed.
    env.ui().Clear();
    dialog->RpmMinEdit()->setText(QStringLiteral("5000"));
    dialog->RpmMaxEdit()->setText(QStringLiteral("7000"));
    dialog->RpmStepEdit()->setText(QStringLiteral("500"));
    ASSERT_TRUE(dialog->Apply());
    EXPECT_TRUE(env.ui().Messages().empty());
    EXPECT_EQ(frame->ListView()->topLevelItemCount(), frame->Doc()->GetDataCount());
    EXPECT_EQ(frame->View()->Title(), QStringLiteral("SPL[Cabin]"));
    ASSERT_NE(frame->Doc()->GetCurrentData(), nullptr);
    EXPECT_EQ(frame->Doc()->GetCurrentData()->GetRpmArray(), (std::vector<double>{5000, 5500, 6000}));
    EXPECT_EQ(frame->View()->Data().rows.size(), 3U);
    EXPECT_TRUE(frame->View()->ColourScale()->visible());
    EXPECT_EQ(frame->View()->LegendLabels().size(), 23);
    EXPECT_TRUE(frame->View()->Chart()->xAxis->ticks());
    EXPECT_TRUE(frame->View()->Chart()->xAxis->grid()->visible());
    frame->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    project.OnCloseDocument();
}

// A minimum typed above the maximum is stored exchanged: the fields show the
// range stored and a message says so; typed in order, nothing is said.
TEST_F(WaterfallWindow, AnRpmRangeTypedTheWrongWayRoundIsExchangedAndSaidSo)
{
    CVARNODoc* opened = OpenDemo();
    ASSERT_NE(opened, nullptr);
    CVARNODoc& project = *opened;
    CTlxWaterFallTemplate templ;
    CTlxWaterFallFrame* frame = templ.OpenWaterfall(project.GetProject()->GetDaqProject(0), 1, &area);
    ASSERT_NE(frame, nullptr);
    frame->Bar()->RpmRangeButton()->click();
    CDlgRpmSetting* dialog = RpmSettingDialog();
    ASSERT_NE(dialog, nullptr);
    env.ui().Clear();
    dialog->RpmMinEdit()->setText(QStringLiteral("7000"));
    dialog->RpmMaxEdit()->setText(QStringLiteral("5000"));
    dialog->RpmStepEdit()->setText(QStringLiteral("500"));
    ASSERT_TRUE(dialog->Apply());
    EXPECT_EQ(frame->Doc()->m_nRpmMin, 5000);
    EXPECT_EQ(frame->Doc()->m_nRpmMax, 7000);
    EXPECT_EQ(dialog->RpmMinEdit()->text(), QStringLiteral("5000"));
    EXPECT_EQ(dialog->RpmMaxEdit()->text(), QStringLiteral("7000"));
    EXPECT_EQ(env.ui().Messages(),
              std::vector<QString>{QStringLiteral(
                  "The RPM minimum was above the maximum: the two were exchanged, and the range is 5000 to 7000 RPM.")});
    ASSERT_NE(frame->Doc()->GetCurrentData(), nullptr);
    EXPECT_EQ(frame->Doc()->GetCurrentData()->GetRpmArray(), (std::vector<double>{5000, 5500, 6000}));

    // Applied again as the fields now stand: nothing more to say.
    env.ui().Clear();
    ASSERT_TRUE(dialog->Apply());
    EXPECT_TRUE(env.ui().Messages().empty());
    frame->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    project.OnCloseDocument();
}

// With every experiment unchecked the window opens on the same empty
// state over the project's RPM range, and says so.
TEST_F(WaterfallWindow, NoCheckedExperimentOpensTheEmptyChartAndSaysSo)
{
    CVARNODoc* opened = OpenDemo();
    ASSERT_NE(opened, nullptr);
    CVARNODoc& project = *opened;
    CDaqProject* daq = project.GetProject()->GetDaqProject(0);
    ASSERT_NE(daq, nullptr);
    int unchecked = 0;
    for (int g = 0; g < daq->GetChildCount(); ++g)
        for (int e = 0; e < daq->GetChild(g)->GetChildCount(); ++e)
            if (auto* experiment = dynamic_cast<CDAQExperiment*>(daq->GetChild(g)->GetChild(e))) {
                experiment->SetCheck(0);
                ++unchecked;
            }
    ASSERT_GT(unchecked, 0);
    env.ui().Clear();
    CTlxWaterFallTemplate templ;
    CTlxWaterFallFrame* frame = templ.OpenWaterfall(daq, 1, &area);
    ASSERT_NE(frame, nullptr);
    ExpectEmptyChart(frame, frame->Doc()->m_nRpmMin, frame->Doc()->m_nRpmMax, env);
    EXPECT_LT(frame->Doc()->m_nRpmMin, frame->Doc()->m_nRpmMax);
    frame->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    project.OnCloseDocument();
}

// A narrow-band window over an external project whose second file has gone:
// the window tells the missing file and the failed import once the progress
// window has closed, each in a plain box, and opens with what was read.
TEST_F(WaterfallWindow, AMissingUniversalFileIsToldAfterTheProgressHasClosed)
{
    ASSERT_TRUE(testing_support::UseEnglishBundle());
    CVARNODoc* opened = OpenDemo();
    ASSERT_NE(opened, nullptr);
    CVARNODoc& project = *opened;
    CExtUFDaqProject* external = nullptr;
    for (int i = 0; i < project.GetProject()->GetProjectCount(); ++i)
        if (auto* p = dynamic_cast<CExtUFDaqProject*>(project.GetProject()->GetProjectAt(i)))
            external = p;
    ASSERT_NE(external, nullptr);
    ASSERT_GE(external->GetFileList().GetCount(), 2);
    const QString gone = external->GetFileList()[1];
    ASSERT_TRUE(QFile::remove(gone));

    testing_support::MessagesOverProgress messages(env.progress());
    const CScopedHook telling = InstallHook(SetUiSink, &messages);
    CTlxWaterFallTemplate templ;
    CTlxWaterFallFrame* frame = templ.OpenWaterfall(external, 0, &area);
    ASSERT_NE(frame, nullptr) << "a failed import still opens the window";
    EXPECT_GT(frame->Doc()->GetDataCount(), 0) << "the sets of the first file stay";
    std::vector<std::pair<QString, UINT>> told;
    for (const CRecordingUiSink::Call& call : messages.Calls())
        told.emplace_back(call.text, call.type);
    EXPECT_EQ(told, (std::vector<std::pair<QString, UINT>>{
                        {QStringLiteral("The universal file was not found.\n%1").arg(gone), UINT(MB_OK)},
                        {QStringLiteral("The universal files could not be read."), UINT(MB_OK)}}));
    EXPECT_EQ(messages.overProgress, std::vector<QString>());
    EXPECT_FALSE(env.progress().Visible());
}

// The row-skip field takes a whole integer when it loses the focus, any int
// included: a skip past the last row draws the first; a text that is not
// wholly an int is refused with its message, and the rows stay as drawn.
TEST_F(WaterfallWindow, RowSkipTakesAnyWholeIntAndASkipPastTheRowsDrawsTheFirst)
{
    auto doc = std::make_unique<CTlxWaterFallDoc>();
    doc->m_bOctaveBand = 0;
    AddSet(*doc, QStringLiteral("00001-UID"), 2, {0.0, 10.0}, {1000.0, 1100.0, 1200.0, 1300.0, 1400.0},
           {{50.0, 51.0}, {52.0, 53.0}, {54.0, 55.0}, {56.0, 57.0}, {58.0, 59.0}});
    CTlxWaterFallFrame* frame = Open(std::move(doc), 0);
    QLineEdit* skip = frame->Bar()->RowSkipEdit();
    const QString integer = QStringLiteral("Enter an integer.");
    const QString intRange = QStringLiteral("Enter an integer between -2147483648 and 2147483647.");
    const std::vector<int> all = {0, 1, 2, 3, 4};
    struct Case {
        const char* text;
        int skip;              // the document's skip afterwards
        std::vector<int> rows; // the rows drawn afterwards
        QString message;       // empty when the text is taken
    };
    const Case cases[] = {
        {"2147483647", INT_MAX, {0}, {}},
        {"2", 2, {0, 3}, {}},
        {"2147483646", INT_MAX - 1, {0}, {}},
        {"0", 0, all, {}},
        {"4", 4, {0}, {}},
        {"-1", -1, all, {}},
        {" 3 ", 3, {0, 4}, {}},
        {"-2147483648", INT_MIN, all, {}},
        {"2147483648", INT_MIN, all, intRange},
        {"12abc", INT_MIN, all, integer},
        {"1e3", INT_MIN, all, integer},
        {"", INT_MIN, all, integer},
        {"+1", 1, {0, 2, 4}, {}},
    };
    for (const Case& c : cases) {
        env.ui().Clear();
        skip->setText(QString::fromLatin1(c.text));
        QFocusEvent left(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(skip, &left);
        QCoreApplication::processEvents(); // the leaving is told once the focus has gone
        EXPECT_EQ(frame->Doc()->m_nRpmSkip, c.skip) << c.text;
        EXPECT_EQ(frame->View()->Data().rows, c.rows) << c.text;
        const std::vector<QString> said = c.message.isEmpty() ? std::vector<QString>{} : std::vector<QString>{c.message};
        EXPECT_EQ(env.ui().Messages(), said) << c.text;
        // Refused, the field keeps what was typed, selected; taken, it shows
        // the skip.
        EXPECT_EQ(skip->text(), c.message.isEmpty() ? QString::number(c.skip) : QString::fromLatin1(c.text)) << c.text;
        EXPECT_EQ(skip->selectedText(), c.message.isEmpty() ? QString() : skip->text()) << c.text;
    }
}

// The level fields show the data's levels as the bar shows levels: one
// decimal in dB ("%.1f"), three digits in the linear display ("%9.2e").
// A hold with a field left as shown takes the level the field was given,
// not its rounded text: levels from 40.06 to 62.04 dB, shown as 40.1 and
// 62.0, are held as 40.06 and 62.04 in either display; a field typed in is
// taken as typed, the other as shown.
TEST_F(WaterfallWindow, TheLevelHoldTakesTheLevelsShownAsTheyAre)
{
    auto made = std::make_unique<CTlxWaterFallDoc>();
    AddSet(*made, QStringLiteral("Cabin"), 1, {100.0, 200.0}, {1000.0, 2000.0}, {{40.06, 50.0}, {55.0, 62.04}});
    CTlxWaterFallFrame* frame = Open(std::move(made), 0);
    CTlxWaterFallBar* bar = frame->Bar();
    CTlxWaterFallDoc* doc = frame->Doc();
    const int k = doc->GetKind();
    EXPECT_EQ(bar->LevelMaxEdit()->text(), QStringLiteral("62.0"));
    EXPECT_EQ(bar->LevelMinEdit()->text(), QStringLiteral("40.1"));
    bar->HoldCheck()->click();
    ASSERT_EQ(doc->GetLevelHold(), 1);
    EXPECT_EQ(doc->m_dLevelMax[k], 62.04);
    EXPECT_EQ(doc->m_dLevelMin[k], 40.06);
    bar->HoldCheck()->click();
    ASSERT_EQ(doc->GetLevelHold(), 0);
    EXPECT_EQ(doc->m_dLevelMax[k], 62.04) << "released as shown, nothing changes";
    EXPECT_EQ(doc->m_dLevelMin[k], 40.06);

    // Linear display of a vibration level (re 1): 62.04 dB is 10^3.102 =
    // 1264.7, 40.06 dB 10^2.003 = 100.69. Untouched, the hold keeps the
    // levels the display holds.
    bar->DisplayRadio(1)->click();
    EXPECT_EQ(bar->LevelMaxEdit()->text(), QStringLiteral(" 1.26e+03"));
    EXPECT_EQ(bar->LevelMinEdit()->text(), QStringLiteral(" 1.01e+02"));
    const double upper = doc->m_dLevelMax[k], lower = doc->m_dLevelMin[k];
    EXPECT_NEAR(upper, 62.04, 1e-9);
    EXPECT_NEAR(lower, 40.06, 1e-9);
    bar->HoldCheck()->click();
    ASSERT_EQ(doc->GetLevelHold(), 1);
    EXPECT_EQ(doc->m_dLevelMax[k], upper);
    EXPECT_EQ(doc->m_dLevelMin[k], lower);
    bar->HoldCheck()->click();

    // The upper field typed in (1000 is 60 dB), the lower left as shown.
    bar->LevelMaxEdit()->setText(QStringLiteral("1000"));
    bar->HoldCheck()->click();
    ASSERT_EQ(doc->GetLevelHold(), 1);
    EXPECT_NEAR(doc->m_dLevelMax[k], 60.0, 1e-9);
    EXPECT_NEAR(doc->m_dLevelMin[k], 40.06, 1e-9);
    bar->DisplayRadio(0)->click();
    EXPECT_EQ(bar->LevelMaxEdit()->text(), QStringLiteral("60.0")) << "held";
}
