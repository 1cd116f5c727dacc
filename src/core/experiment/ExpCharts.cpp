/*
 * Turns a tree element into a chart description: points, texts and axis bounds, with no drawing.
 * DataChart serves a single datum, telling a pulse datum from a channel by what its data set lies
 * under, and then follows the display mode. DiagnosisChart reduces each datum of a data set to one
 * value. DiagnosisElementFor and DiagnosisPointElement lead from a hinted element to its data set
 * and from a chart point back to its datum, so the point order must stay that of the local points.
 */
#include "core/experiment/ExpCharts.h"

#include "core/bands/OctaveManager.h"
#include "core/channels/ChannelInfo.h"
#include "core/common/DataFormat.h"
#include "core/measurement/BandMapping.h"
#include "core/measurement/ExpData.h"
#include "core/measurement/ExpProject.h"
#include "core/measurement/RpmInfo.h"
#include "platform/Format.h"

#include <cmath>

namespace ExpCharts {

namespace {

QString Text(const char* s)
{
    return QString::fromLatin1(s);
}

// The unit text of a datum's channel record ("?" without a record).
QString UnitText(const CExpData& datum)
{
    CHANNELINFO channel;
    if (!datum.GetChannelInfo(channel))
        return GetUnitText(0, 0);
    return GetUnitText(channel.nUnitCode, channel.nGFlag);
}

// The frame of every data chart: the datum's name with the suffix as
// title, its data set's name as subtitle.
CExpChart Frame(const CExpData& datum, const char* suffix, const QString& xLabel, const QString& yLabel)
{
    CExpChart chart;
    chart.title = datum.GetName() + Text(suffix);
    chart.subtitle = datum.GetOwner() ? datum.GetOwner()->GetName() : QString();
    chart.xLabel = xLabel;
    chart.yLabel = yLabel;
    return chart;
}

CExpSeries TimeOf(const CExpData& datum)
{
    const float* samples = datum.GetDataIfAttached();
    // Without attached samples the count is passed as 0 too, so the null pointer is never paired
    // with a length.
    return ExpSeries::TimeSeries(samples, samples ? datum.GetDataCount() : 0, datum.GetSamplingFrequency());
}

// One point per RPM record at its sample position in ms.
CExpSeries RpmOf(const CRPMInfoListInt* list, double fs)
{
    CExpSeries s;
    // No list gives a series without points, not a failure.
    if (!list)
        return s;
    for (const tagIRPMINFO& r : *list) {
        s.x.push_back(ExpSeries::SampleToMs(r.start, fs));
        s.y.push_back(r.rpm);
    }
    return s;
}

void SpectrumOf(CExpData& datum, int bandType, double rpm, CExpChart& chart)
{
    // Has to come first: the line count and the magnitudes read below belong to the spectrum the
    // datum holds after this call. It is also why the datum is not const here.
    datum.CalcSpectrum(rpm);
    const int m = datum.GetSpectrumLineCount();
    const double fs = datum.GetSamplingFrequency();
    const double df = ExpSeries::NarrowBandLineSpacing(m, fs);
    chart.xLog = chart.yLog = chart.xManual = chart.yManual = true;
    if (bandType == 0) {
        // A negative count would turn into a huge size in the cast, so it is cut to 0.
        std::vector<float> values(static_cast<std::size_t>(std::max(0, m)));
        for (int i = 0; i < m; ++i)
            values[static_cast<std::size_t>(i)] = datum.GetSpectrumMagnitude(i);
        chart.series = ExpSeries::NarrowBandSeries(values, fs);
        // The upper bound is the next full decade: a top of 12800 Hz has a logarithm of 4.1,
        // rounded up to 5, so the axis ends at 100000.
        const double top = df * m;
        chart.x.from = 1.0;
        chart.x.to = top > 0.0 ? std::pow(10.0, std::ceil(std::log10(top))) : 10.0;
        // A top of 1 Hz or less rounds to a bound not above 1, for instance 0.8 to 1, which would
        // leave the axis without length.
        if (!(chart.x.to > chart.x.from))
            chart.x.to = 10.0;
        chart.y = ExpSeries::DecadeBounds(chart.series.y, ExpSeries::kSpectrumLoCeiling);
        return;
    }
    const CExpProject* project = datum.GetExpProject();
    const COctaveManager* bands = project ? project->GetOctaveManager() : nullptr;
    const int bandCount = bands ? bands->GetFreqCount() : 0;
    // The band axis spans the whole band set, not just the bands that have a value, and takes
    // fixed fallback bounds when there are no bands.
    chart.x = bandCount > 0 ? ExpSeries::DecadeBounds(bands->GetFreq(0), bands->GetFreq(bandCount - 1))
                            : CExpAxisBounds{ExpSeries::kFallbackFrom, ExpSeries::kFallbackTo};
    std::vector<double> centres;
    std::vector<float> values;
    // Without a band set both lists stay empty, and the chart keeps its frame and axes.
    if (bands) {
        CBandInfoManager lines;
        // The band set, the line spacing and the line count are set before Build, which works out
        // the range of spectrum lines that falls into each band.
        lines.SetOctaveManager(bands);
        lines.SetLineSpacing(df);
        lines.SetLineCount(m);
        lines.Build();
        for (const tagBandInfo& b : *lines.GetBandInfoList()) {
            centres.push_back(b.centre);
            values.push_back(datum.GetAverageMagnitude(b.firstLine, b.lineCount));
        }
    }
    chart.series = ExpSeries::BandSeries(centres, values, project ? project->GetMaxFrequency() : 0.0);
    chart.y = ExpSeries::DecadeBounds(chart.series.y, ExpSeries::kSpectrumLoCeiling);
}

} // namespace

CExpProject* FindExpProject(CMElement* element)
{
    // Starts with the element itself, so a project finds itself; a null element skips the loop.
    for (CMElement* e = element; e; e = e->GetOwner())
        if (auto* project = dynamic_cast<CExpProject*>(e))
            return project;
    return nullptr;
}

std::optional<CExpChart> DataChart(CMElement* element, const CExpDisplayModes& modes, int bandType, double rpm)
{
    auto* datum = dynamic_cast<CExpData*>(element);
    if (!datum)
        return std::nullopt;
    const CMElement* set = datum->GetOwner();
    // A datum is a pulse when the owner of its data set is a CRPMSignalData. From here on just one
    // of the two modes counts: nPulseDisplay for a pulse, nChannelDisplay for any other datum.
    const bool pulse = set && dynamic_cast<const CRPMSignalData*>(set->GetOwner());
    const double fs = datum->GetSamplingFrequency();
    if (pulse) {
        switch (modes.nPulseDisplay) {
        case 3: {
            CExpChart chart = Frame(*datum, kPulseSuffix, Text(kTimeLabel), Text(kVoltageLabel));
            chart.series = TimeOf(*datum);
            return chart;
        }
        case 4: {
            CExpChart chart = Frame(*datum, kRpmSuffix, Text(kTimeLabel), Text(kRpmLabel));
            // A datum that is not attached keeps its title and labels but gets no points.
            if (datum->GetDataIfAttached())
                chart.series = RpmOf(datum->GetRpmInfoList(), fs);
            return chart;
        }
        case 5: {
            CExpChart chart = Frame(*datum, kRpmSuffix, Text(kTimeLabel), Text(kRpmLabel));
            if (datum->GetDataIfAttached()) {
                // The detected records live only in this block; RpmOf copies them into the series,
                // so the chart does not depend on the list.
                CRPMInfoListInt detected;
                datum->DetectRpmInfo(detected);
                chart.series = RpmOf(&detected, fs);
            }
            return chart;
        }
        default:
            return std::nullopt;
        }
    }
    switch (modes.nChannelDisplay) {
    case 1: {
        CExpChart chart = Frame(*datum, kTimeSuffix, Text(kTimeLabel), UnitText(*datum));
        chart.series = TimeOf(*datum);
        return chart;
    }
    case 2: {
        CExpChart chart = Frame(*datum, kFreqSuffix, Text(kFreqLabel), UnitText(*datum));
        SpectrumOf(*datum, bandType, rpm, chart);
        return chart;
    }
    default:
        return std::nullopt;
    }
}

CMElement* DiagnosisElementFor(CMElement* element)
{
    // A datum without an owner gives null here, which DiagnosisChart answers with no chart.
    if (dynamic_cast<CExpData*>(element))
        return element->GetOwner();
    return element;
}

CExpData* DiagnosisPointElement(CMElement* dataSet, int i)
{
    auto* set = dynamic_cast<CExpDataSet*>(dataSet);
    return set ? set->FindDataByLocalPoint(i) : nullptr;
}

std::optional<CExpChart> DiagnosisChart(CMElement* element, int diagnosisDisplay)
{
    auto* set = dynamic_cast<CExpDataSet*>(element);
    auto* excitation = set ? dynamic_cast<CExcitation*>(set->GetOwner()) : nullptr;
    // excitation can only be set when set is, so this one test covers both pointers.
    if (!excitation || diagnosisDisplay < 1 || diagnosisDisplay > 3)
        return std::nullopt;
    CExpChart chart;
    chart.title = Sprintf(QStringLiteral("%s, %s"), {excitation->GetName(), set->GetName()});
    chart.colour = CExpChart::kDiagnosisColour;
    QString unit;
    bool haveUnit = false;
    const int count = set->GetChildCount();
    // Each index gets a point, even where no datum has that local point: it then shows 0 without a
    // note. Skipping it would shift the later points away from the index DiagnosisPointElement
    // looks up.
    for (int i = 0; i < count; ++i) {
        const CExpData* datum = set->FindDataByLocalPoint(i);
        double value = 0.0;
        QString note;
        if (datum) {
            CHANNELINFO channel;
            const bool haveChannel = datum->GetChannelInfo(channel);
            // The first datum found decides the unit of the whole chart.
            if (!haveUnit) {
                unit = UnitText(*datum);
                haveUnit = true;
            }
            // Without a channel record the sensitivity is passed as 0.
            value = ExpSeries::DiagnosisValue(diagnosisDisplay, datum->GetData(), datum->GetDataCount(),
                                              haveChannel ? channel.fSensitivity : 0.0f,
                                              datum->GetSamplingFrequency());
            // The input range is a voltage limit, so it is noted only beside a maximum voltage,
            // and only where there is one.
            if (diagnosisDisplay == 1 && value > 0.0)
                note = ExpSeries::RangeAnnotation(haveChannel ? channel.fInputRange : 0.0f);
        }
        chart.series.x.push_back(i + 1);
        chart.series.y.push_back(value);
        chart.annotations.push_back(note);
    }
    if (!haveUnit)
        unit = GetUnitText(0, 0);
    // The range check at the top leaves 3 as the only value for the default case.
    switch (diagnosisDisplay) {
    case 1:
        chart.yLabel = Text(kMaxVoltageLabel);
        break;
    case 2:
        chart.yLabel = Sprintf(Text(kMaxValueLabel), {unit});
        break;
    default:
        chart.yLabel = Sprintf(Text(kIntValueLabel), {unit});
        break;
    }
    chart.yLog = chart.yManual = true;
    chart.y = ExpSeries::DecadeBounds(chart.series.y);
    chart.xManual = true;
    // Points sit at 1 to count, so one step stays free on both sides: 3 points are drawn on an
    // axis from 0 to 4.
    chart.x = {0.0, static_cast<double>(count + 1)};
    return chart;
}

} // namespace ExpCharts
