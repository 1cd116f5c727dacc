// The charts of the experiment window built from the measured tree: which
// elements give a chart, the titles and labels, the points of time signals
// and spectra, and the diagnosis chart of a data set.
#include "core/experiment/ExpCharts.h"

#include "core/channels/DAQConfig.h"
#include "core/elements/ElementKinds.h"
#include "core/measurement/DaqProject.h"
#include "core/measurement/ExpData.h"
#include "core/measurement/ExpProject.h"
#include "core/measurement/ModelRoot.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// "DAQ System" with the pulse holder and one excitation "Floor", one data set each.
struct Tree {
    // Declaration order matters here: the environment is built first, then the project, then the
    // holders added to it, then their data sets. Destruction runs backwards, so the project goes
    // while the environment still exists.
    testing_support::TestEnvironment env;
    CExpProject project{QStringLiteral("DAQ System"), nullptr};
    // The lambda runs at once as the member's initialiser. Passing the project as owner does not
    // put the holder in its child list, so AddChild is called as well, before pulseSet is made
    // from it.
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
    CExpDataSet* pulseSet = pulse->AddDataSet();
    CExpDataSet* set = floor->AddDataSet();

    // A datum of local point lp with a channel record.
    CExpData* Add(CExpDataSet* into, int lp, std::vector<float> samples, float fs = 1000.0f, float sensitivity = 10.0f,
                  float inputRange = 10.0f, int unitCode = 7, int gFlag = 1)
    {
        // Local points count from 0 but names from 1, so lp = 0 gives "Floor 1", the name the
        // chart titles below start with.
        auto* d = new CExpData(QStringLiteral("Floor %1").arg(lp + 1), into, ElementKind::StructureData);
        SENSORINFO info = SENSORINFO::NewSensor();
        // The defaults describe an acceleration channel shown in G: unit code 7 with the gravity
        // flag 1. Tests that expect Pa pass 15 and 0 instead. The default 1000 Hz puts samples 1
        // ms apart.
        info.channel.fSensitivity = sensitivity;
        info.channel.fInputRange = inputRange;
        info.channel.nUnitCode = unitCode;
        info.channel.nGFlag = gFlag;
        d->SetSensorInfo(info);
        d->SetLocalPointNumber(lp);
        d->SetSamplingFrequency(fs);
        d->Samples().assign(samples.begin(), samples.end());
        // The datum is listed only once its sensor, local point and samples are filled in.
        into->AddChild(d);
        return d;
    }
};

// The channel display comes first and the pulse display second; a chart uses just the one that
// fits its datum, so swapping them changes which tests mean anything.
CExpDisplayModes Modes(int channel, int pulse)
{
    CExpDisplayModes m;
    m.nChannelDisplay = channel;
    m.nPulseDisplay = pulse;
    return m;
}

TEST(DataChart, TimeSignalOfAChannel)
{
    Tree t;
    CExpData* d = t.Add(t.set, 0, {1.0f, -2.0f, 3.0f});
    const auto chart = ExpCharts::DataChart(d, Modes(1, 3), 0, 0.0);
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->title, QStringLiteral("Floor 1 (Time Domain)"));
    EXPECT_EQ(chart->subtitle, t.set->GetName());
    EXPECT_EQ(chart->xLabel, QStringLiteral("Time[ms]"));
    EXPECT_EQ(chart->yLabel, QStringLiteral("G")); // acceleration with the gravity flag
    EXPECT_EQ(chart->colour, 0x0000C0u);
    // Sample i lies at i * 1000 / fs milliseconds, here 0, 1 and 2.
    EXPECT_EQ(chart->series.x, (std::vector<double>{0.0, 1.0, 2.0}));
    // The samples appear unchanged although the sensitivity is 10: it is not applied to the time
    // signal, unlike in the voltage display of the diagnosis chart.
    EXPECT_EQ(chart->series.y, (std::vector<double>{1.0, -2.0, 3.0}));
    EXPECT_FALSE(chart->xLog || chart->yLog);
}

TEST(DataChart, PulseDatumFollowsThePulseDisplay)
{
    Tree t;
    CExpData* d = t.Add(t.pulseSet, 0, {0.0f, 5.0f});
    // Add names the datum after the floor, and the title starts with the datum's name.
    d->SetName(QStringLiteral("Pulse"));
    struct Case {
        int display;
        const char* title;
        const char* yLabel;
    };
    // Displays 4 and 5 share title and label, so these checks do not tell them apart. Channel
    // display 2 would give a spectrum for an ordinary channel; the time axis shows that it is
    // ignored here.
    for (const Case& c : {Case{3, "Pulse (Engine Pulse)", "Voltage  mV"}, Case{4, "Pulse (Engine RPM)", "RPM"},
                          Case{5, "Pulse (Engine RPM)", "RPM"}}) {
        // The channel display does not apply to the pulse datum.
        const auto chart = ExpCharts::DataChart(d, Modes(2, c.display), 0, 0.0);
        ASSERT_TRUE(chart) << c.display;
        EXPECT_EQ(chart->title, QString::fromLatin1(c.title));
        EXPECT_EQ(chart->xLabel, QStringLiteral("Time[ms]"));
        EXPECT_EQ(chart->yLabel, QString::fromLatin1(c.yLabel));
    }
    EXPECT_EQ(ExpCharts::DataChart(d, Modes(2, 3), 0, 0.0)->series.GetCount(), 2);
    // 1 is a valid channel display but not a pulse display, so the pulse datum gives no chart.
    EXPECT_FALSE(ExpCharts::DataChart(d, Modes(1, 1), 0, 0.0));
}

TEST(DataChart, OnlyMeasuredDataWithADisplayInRangeGiveACharts)
{
    Tree t;
    CExpData* d = t.Add(t.set, 0, {1.0f});
    // The list type is spelled out because nullptr and pointers to different classes have no
    // common type to deduce.
    for (CMElement* e : std::initializer_list<CMElement*>{nullptr, &t.project, t.floor, t.set, t.pulse})
        EXPECT_FALSE(ExpCharts::DataChart(e, Modes(1, 3), 0, 0.0));
    // 3 and 0 lie just outside the channel displays 1 and 2. The pulse display of 3 is valid and
    // must not rescue the chart.
    EXPECT_FALSE(ExpCharts::DataChart(d, Modes(3, 3), 0, 0.0));
    EXPECT_FALSE(ExpCharts::DataChart(d, Modes(0, 3), 0, 0.0));
}

TEST(DataChart, ADatumOutsideTheTreeGivesAChartWithoutPoints)
{
    testing_support::TestEnvironment env;
    CExpData loose(QStringLiteral("Loose"), nullptr, ElementKind::StructureData);
    loose.SetSamplingFrequency(1000.0f);
    // Samples and sampling frequency are both present, so the empty series below comes from the
    // missing owner and not from missing data.
    loose.Samples() = {1.0f, 2.0f};
    const auto chart = ExpCharts::DataChart(&loose, Modes(1, 3), 0, 0.0);
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->title, QStringLiteral("Loose (Time Domain)"));
    EXPECT_EQ(chart->series.GetCount(), 0);
}

TEST(DataChart, NarrowBandSpectrumPeaksAtTheSineFrequency)
{
    Tree t;
    t.project.SetRpmMode(1); // the whole record at the fixed RPM
    // 1024 samples at 1024 Hz last one second and hold exactly 128 periods, so the sine falls on a
    // spectral line instead of spreading between two.
    const int n = 1024;
    const double fs = 1024.0;
    std::vector<float> sine(n);
    for (int i = 0; i < n; ++i)
        sine[static_cast<std::size_t>(i)] = static_cast<float>(std::sin(2.0 * std::numbers::pi * 128.0 * i / fs));
    CExpData* d = t.Add(t.set, 0, sine, static_cast<float>(fs), 1.0f, 10.0f, 15, 0);
    const auto chart = ExpCharts::DataChart(d, Modes(2, 3), 0, 2000.0);
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->title, QStringLiteral("Floor 1 (Freq. Domain)"));
    EXPECT_EQ(chart->xLabel, QStringLiteral("Freq. [Hz]"));
    EXPECT_EQ(chart->yLabel, QStringLiteral("Pa"));
    EXPECT_TRUE(chart->xLog && chart->yLog && chart->xManual && chart->yManual);
    const int m = d->GetSpectrumLineCount();
    ASSERT_GT(m, 1);
    ASSERT_EQ(chart->series.GetCount(), m - 1); // 0 Hz is left out
    // A 1024-sample record at 1024 Hz resolves 1 Hz: the sine is at 128 Hz.
    std::size_t top = 0;
    for (std::size_t i = 1; i < chart->series.y.size(); ++i)
        if (chart->series.y[i] > chart->series.y[top])
            top = i;
    EXPECT_DOUBLE_EQ(chart->series.x[top], 128.0);
    EXPECT_DOUBLE_EQ(chart->series.x[0], fs / m * 0.5);
    EXPECT_DOUBLE_EQ(chart->x.from, 1.0);
    EXPECT_DOUBLE_EQ(chart->x.to, 1000.0); // the lines reach fs / 2 = 512 Hz
    // The upper limit is the peak rounded up to a power of ten: a peak of 0.7 would give 1, a peak
    // of 3 would give 10.
    EXPECT_DOUBLE_EQ(chart->y.to, std::pow(10.0, std::ceil(std::log10(chart->series.y[top]))));
}

TEST(DataChart, BandSpectrumDropsBandsAboveTheMaximumFrequency)
{
    Tree t;
    // The model's bands are the thirds of 100, 125 and 160 Hz.
    CVARNODoc doc;
    // The document is declared after the tree and so destroyed before it, which is why the links
    // set below are cleared at the end of the test.
    CVARNOProject* root = doc.GetProject();
    ASSERT_NE(measurement_test::MakeModelProject(*root, t.env.tempPath(), {{"Floor", false}, {"Cab (air)", true}},
                                                 {QStringLiteral("Floor")}, QStringLiteral("Cab (air)")),
              nullptr);
    CDaqProject* daq = root->AddDaqProject();
    // 130 Hz lies between the 125 and 160 Hz bands, so exactly one band has to drop out.
    daq->GetDAQConfig()->SetMaxFrequency(130.0f);
    t.project.SetDaqProject(daq);
    t.project.SetRpmMode(1);
    const int n = 1024;
    std::vector<float> sine(n);
    for (int i = 0; i < n; ++i)
        sine[static_cast<std::size_t>(i)] = static_cast<float>(std::sin(2.0 * std::numbers::pi * 125.0 * i / n));
    CExpData* d = t.Add(t.set, 0, sine, static_cast<float>(n), 1.0f, 10.0f, 15, 0);
    const auto chart = ExpCharts::DataChart(d, Modes(2, 3), 1, 2000.0);
    ASSERT_TRUE(chart);
    // 160 Hz lies above the maximum frequency of 130 Hz.
    ASSERT_EQ(chart->series.x.size(), 2u);
    EXPECT_NEAR(chart->series.x[0], 100.0, 1.0);
    // The exact centre of the nominal 125 Hz third is about 125.9 Hz; a tolerance of 1 Hz accepts
    // either value.
    EXPECT_NEAR(chart->series.x[1], 125.0, 1.0);
    EXPECT_GT(chart->series.y[1], 10.0 * chart->series.y[0]); // the sine's band
    // The frequency axis spans the decades of the first and last band.
    EXPECT_DOUBLE_EQ(chart->x.from, 100.0);
    // The last band kept, 125 Hz, rounds up to the next decade, while 100 Hz is already a power of
    // ten and stays the lower end.
    EXPECT_DOUBLE_EQ(chart->x.to, 1000.0);
    // The DAQ project goes with the document before the tree.
    t.project.SetDaqProject(nullptr);
    t.project.SetProjectRecords(nullptr, nullptr);
}

TEST(DiagnosisChart, OneValuePerLocalPointWithItsRange)
{
    Tree t;
    // Added out of order: the chart goes by local point.
    t.Add(t.set, 2, {0.0f, 0.0f}, 1000.0f, 10.0f, 0.1f); // silent: no annotation
    t.Add(t.set, 0, {0.5f, -2.0f}, 1000.0f, 10.0f, 10.0f);
    t.Add(t.set, 1, {300.0f}, 1000.0f, 1.0f, 1.0f);
    const auto chart = ExpCharts::DiagnosisChart(t.set, 1);
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->title, QStringLiteral("Floor, ") + t.set->GetName());
    EXPECT_TRUE(chart->subtitle.isEmpty());
    EXPECT_EQ(chart->yLabel, QStringLiteral("Max Voltage, mv"));
    EXPECT_EQ(chart->colour, 0xFF0000u);
    EXPECT_EQ(chart->series.x, (std::vector<double>{1.0, 2.0, 3.0}));
    // Display 1 multiplies the largest magnitude by the sensitivity: |-2| * 10 = 20 for point 1
    // and 300 * 1 = 300 for point 2. Point 3 is silent and stays 0.
    EXPECT_EQ(chart->series.y, (std::vector<double>{20.0, 300.0, 0.0}));
    // The annotation is the channel's input range with one decimal, padded to five characters.
    EXPECT_EQ(chart->annotations, (std::vector<QString>{QStringLiteral(" 10.0"), QStringLiteral("  1.0"), QString()}));
    EXPECT_TRUE(chart->yLog && chart->yManual);
    // The axis runs from the decade below the smallest positive value (20 gives 10) to the one
    // above the largest (300 gives 1000). The silent point's 0 is left out, as it has no
    // logarithm.
    EXPECT_DOUBLE_EQ(chart->y.from, 10.0);
    EXPECT_DOUBLE_EQ(chart->y.to, 1000.0);
}

TEST(DiagnosisChart, PeakAndIntegratedValuesWithTheUnit)
{
    Tree t;
    t.Add(t.set, 0, {1.0f, -3.0f}, 100.0f, 10.0f, 10.0f, 15, 0);
    const auto peak = ExpCharts::DiagnosisChart(t.set, 2);
    ASSERT_TRUE(peak);
    EXPECT_EQ(peak->yLabel, QStringLiteral("Max Value, Pa"));
    // The peak is the largest magnitude, so -3 gives 3; the sensitivity of 10 does not enter.
    EXPECT_EQ(peak->series.y, std::vector<double>{3.0});
    EXPECT_TRUE(peak->annotations.front().isEmpty()); // only display 1 is annotated
    const auto energy = ExpCharts::DiagnosisChart(t.set, 3);
    ASSERT_TRUE(energy);
    EXPECT_EQ(energy->yLabel, QStringLiteral("Int. Value, (Pa)^2 s"));
    // The integral is the sum of the squared samples times the sample spacing of 1 / 100 s, here
    // 10 / 100 = 0.1.
    EXPECT_DOUBLE_EQ(energy->series.y.front(), (1.0 + 9.0) / 100.0);
}

TEST(DiagnosisChart, OnlyDataSetsOfAnExcitation)
{
    Tree t;
    CExpData* d = t.Add(t.set, 0, {1.0f});
    t.Add(t.pulseSet, 0, {1.0f});
    // This set holds a datum too, so it is refused for belonging to the pulse holder, not for
    // being empty.
    EXPECT_FALSE(ExpCharts::DiagnosisChart(t.pulseSet, 1));
    EXPECT_FALSE(ExpCharts::DiagnosisChart(t.floor, 1));
    EXPECT_FALSE(ExpCharts::DiagnosisChart(&t.project, 1));
    EXPECT_FALSE(ExpCharts::DiagnosisChart(d, 1)); // the view takes the owner first
    EXPECT_FALSE(ExpCharts::DiagnosisChart(t.set, 4));
    // A datum gives no diagnosis chart itself, so it is mapped to the data set that owns it; other
    // elements, such as the excitation, come back unchanged.
    EXPECT_EQ(ExpCharts::DiagnosisElementFor(d), t.set);
    EXPECT_EQ(ExpCharts::DiagnosisElementFor(t.floor), t.floor);
    EXPECT_EQ(ExpCharts::DiagnosisPointElement(t.set, 0), d);
    // The set has one point, so index 1 is past the end and yields null.
    EXPECT_EQ(ExpCharts::DiagnosisPointElement(t.set, 1), nullptr);
    // The project is found from three levels below: datum, data set, excitation, project.
    EXPECT_EQ(ExpCharts::FindExpProject(d), &t.project);
}

TEST(DiagnosisChart, NoPositiveValueKeepsOneDecade)
{
    Tree t;
    t.Add(t.set, 0, {0.0f});
    const auto chart = ExpCharts::DiagnosisChart(t.set, 1);
    ASSERT_TRUE(chart);
    // With only a 0 there is no positive value to take a decade from, so the axis falls back to
    // 0.1 to 1, which a logarithmic scale can still draw.
    EXPECT_DOUBLE_EQ(chart->y.from, 0.1);
    EXPECT_DOUBLE_EQ(chart->y.to, 1.0);
}

} // namespace
