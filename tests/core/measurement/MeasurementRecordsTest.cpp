// Measured data: RPM point matching, segments, sensitivity changes, energy,
// pulse settings, spectra, the text dump, data creation and the archive form.
#include "core/project/SyntheticRunUp.h"
#include "core/channels/Sensor.h"
#include "core/channels/SensorProject.h"
#include "core/measurement/DaqExpGroups.h"
#include "core/measurement/ExpData.h"
#include "core/measurement/ExpInfo.h"
#include "core/project/ProjectProviders.h"
#include "core/projectbase/ProjectFolders.h"
#include "platform/Format.h"
#include "platform/Resources.h"

#include "core/elements/StdioFile.h"
#include "core/results/RPMOptions.h"
#include "platform/Archive.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using testing_support::Bytes;

namespace {
// The result for a spectrum line that does not exist. It is the most negative float, so it cannot
// be mistaken for a quiet line, whose magnitude is near 0.
constexpr float kLowest = -std::numeric_limits<float>::max();

// A project with a pulse holder and one excitation, each with one data set
// holding one datum, lent settings and options.
struct SegmentFixture {
    // The settings and options are declared before the project so that they are destroyed after
    // it; the project works with pointers to them.
    CDAQConfig config;
    CCalcOptions options;
    CExpProject project{QStringLiteral("DAQ System"), nullptr};
    // Both point into the project's tree and stay valid as long as the fixture does.
    CExpData* pulse = nullptr;
    CExpData* datum = nullptr;

    explicit SegmentFixture(int samples, float fs = 1024.0f)
    {
        // Block length for block mode 0: nearest power of two of 1024 x 100 / 400 = 256.
        config.SetBlockMode(0);
        // 256 is itself a power of two, so the block length does not depend on the rounding. The
        // calculation needs the sampling frequency too, so another fs gives another length.
        config.SetMaxFrequency(400.0f);
        options.SetLineCount(100.0f);
        project.SetProjectRecords(&config, &options);
        auto* holder = new CRPMSignalData(&project);
        project.AddChild(holder);
        pulse = new CExpData(QStringLiteral("pulse"), nullptr, ElementKind::PulseData);
        // The pulse datum and the measured datum each sit in the first data set of their holder.
        // That shared repeat is how the measured datum finds the RPM records.
        holder->AddDataSet()->AddChild(pulse);
        auto* excitation = new CExcitation(QStringLiteral("Panel"), &project);
        excitation->SetSubsystemName(QStringLiteral("Panel"));
        project.AddChild(excitation);
        datum = new CExpData(QStringLiteral("d"), nullptr, ElementKind::AcousticData);
        excitation->AddDataSet()->AddChild(datum);
        datum->SetSamplingFrequency(fs);
        // The size has to be set before samples are written through GetData. Each sample equals
        // its index, which makes a cut easy to recognise.
        datum->SetDataSize(samples);
        for (int i = 0; i < samples; ++i)
            datum->GetData()[i] = static_cast<float>(i);
    }

    // RPM points 1000, 1050, 1100 matched to records starting at the given samples.
    void SetRecords(double s1000, double s1050, double s1100)
    {
        // Start, end and step give exactly the three speeds of the records below, so each point
        // takes its own record. The start positions need not rise with the speed: one test passes
        // 500, 950 and 50.
        CRPMOptions points;
        points.SetMode(0);
        points.SetStartRpm(1000.0f);
        points.SetEndRpm(1100.0f);
        points.SetRpmStep(50.0f);
        CRPMInfoListFloat list;
        list.AddTail({1000.0, s1000, 10});
        list.AddTail({1050.0, s1050, 10});
        list.AddTail({1100.0, s1100, 10});
        // The records are stored in the pulse datum, while the tests ask the measured datum for
        // its segment. The lookup between the two is therefore part of what is tested.
        pulse->MatchRpmPoints(points, list);
    }
};
} // namespace

TEST(RpmPointMatching, PointsTakeTheFirstRecordAtOrAboveThemAndEachRecordServesOnce)
{
    testing_support::TestEnvironment env;
    CRPMOptions points;
    points.SetMode(0);
    points.SetStartRpm(1000.0f);
    points.SetEndRpm(1100.0f);
    points.SetRpmStep(50.0f);
    CRPMInfoListFloat list;
    // 990 lies below the lowest point and is passed over. 1049.9 misses 1050 by 0.1 and is passed
    // over too.
    list.AddTail({990.0, 10.2, 5});
    list.AddTail({1004.0, 20.6, 5});
    list.AddTail({1049.9, 30.0, 5});
    list.AddTail({1101.0, 40.4, 5});
    CExpData d;
    // The result is the number of points that found a record: 2 of 3.
    EXPECT_EQ(d.MatchRpmPoints(points, list), 2);
    const CRPMInfoListInt* matched = d.GetRpmInfoList();
    ASSERT_EQ(matched->GetCount(), 2);
    // 1000 takes the 1004 record (start 20.6 + 0.5 truncated), 1050 the 1101 record; 1100 finds none left.
    EXPECT_EQ((*matched)[0].rpm, 1000);
    EXPECT_EQ((*matched)[0].start, 21);
    // The record's count of 5 is not carried over; matching leaves 0.
    EXPECT_EQ((*matched)[0].count, 0);
    EXPECT_EQ((*matched)[1].rpm, 1050);
    // 40.4 + 0.5 = 40.9, truncated to 40.
    EXPECT_EQ((*matched)[1].start, 40);
}

TEST(RpmSegment, BlockIsCentredOnTheRecordAndClampedAtBothEnds)
{
    testing_support::TestEnvironment env;
    SegmentFixture f(1000);
    f.SetRecords(500.0, 950.0, 50.0);
    struct Case {
        double rpm;
        int start;
    };
    // Length 256: 500 - 128 = 372; 950 - 128 = 822 runs past 1000 and ends at the last sample (744);
    // 50 - 128 < 0 starts at 0.
    for (const Case c : {Case{1000.0, 372}, Case{1050.7, 744}, Case{1100.0, 0}}) {
        const float* start = nullptr;
        int count = 0;
        ASSERT_TRUE(f.datum->GetRpmSegment(c.rpm, &start, &count)) << c.rpm;
        EXPECT_EQ(count, 256) << c.rpm;
        // The returned pointer lies inside the datum's own samples, so the difference is the start
        // index. The caller gets no copy, and resizing the datum would leave the pointer invalid.
        EXPECT_EQ(start - f.datum->GetData(), c.start) << c.rpm;
    }
    const float* start = nullptr;
    int count = 0;
    EXPECT_FALSE(f.datum->GetRpmSegment(1200.0, &start, &count)); // no record of that RPM
}

TEST(RpmSegment, RefusedWhenTheDatumIsShorterThanTheBlockOrTheRecordLiesBeyondIt)
{
    testing_support::TestEnvironment env;
    // The block length is still 256, because it comes from the settings and the sampling frequency
    // and not from the number of samples. Rather than pad a short datum, the call refuses it.
    SegmentFixture shortDatum(200);
    shortDatum.SetRecords(50.0, 300.0, 100.0);
    const float* start = nullptr;
    int count = 0;
    EXPECT_FALSE(shortDatum.datum->GetRpmSegment(1000.0, &start, &count)); // 200 < 256
    EXPECT_FALSE(shortDatum.datum->GetRpmSegment(1050.0, &start, &count)); // start 300 >= 200
    // A detached datum has no samples to cut.
    CExpData loose;
    // 1000 samples would be plenty for a block, so the length is not the reason for the refusal.
    // Outside a tree there is no project and no pulse datum to ask.
    loose.SetDataSize(1000);
    EXPECT_FALSE(loose.GetRpmSegment(1000.0, &start, &count));
}

TEST(SensorChange, SamplesFollowTheSensitivityButNeverBecomeInfiniteOrNaN)
{
    testing_support::TestEnvironment env;
    struct Case {
        // The factor is from / to when both are above zero, and 1 otherwise.
        float from, to, factor;
    };
    // 2 -> 4 halves; equal leaves alone; to or from 0 has no ratio and leaves alone.
    for (const Case c : {Case{2.0f, 4.0f, 0.5f}, Case{2.0f, 2.0f, 1.0f}, Case{2.0f, 0.0f, 1.0f}, Case{0.0f, 4.0f, 1.0f}}) {
        CExpData d;
        SENSORINFO info = SENSORINFO::NewSensor();
        info.channel.fSensitivity = c.from;
        // The first sensor is set while the datum is still empty, so no sample is scaled by it.
        // The samples come next and the change under test last.
        d.SetSensorInfo(info);
        d.Samples() = {1.0f, -3.0f, 8.0f};
        info.channel.fSensitivity = c.to;
        // The ID changes along with the sensitivity, which shows that the rest of the record is
        // stored even when no scaling takes place.
        info.strID = QStringLiteral("A1");
        ASSERT_TRUE(d.SetSensorInfo(info));
        EXPECT_FLOAT_EQ(d.GetData()[0], 1.0f * c.factor) << c.from << "->" << c.to;
        EXPECT_FLOAT_EQ(d.GetData()[1], -3.0f * c.factor) << c.from << "->" << c.to;
        EXPECT_FLOAT_EQ(d.GetData()[2], 8.0f * c.factor) << c.from << "->" << c.to;
        SENSORINFO back;
        ASSERT_TRUE(d.GetSensorInfo(back));
        EXPECT_EQ(back.strID, QStringLiteral("A1"));
        // The new sensitivity is kept in each case. After 2 -> 0 the datum reports 0 although its
        // samples were left alone.
        EXPECT_EQ(back.channel.fSensitivity, c.to);
    }
}

TEST(SignalValues, EnergyPeakAndOverRange)
{
    CExpData d;
    d.Samples() = {1.0f, -2.0f, 3.0f};
    d.SetSamplingFrequency(100.0f);
    // The sum of the squares divided by the sampling frequency: (1 + 4 + 9) / 100 = 0.14.
    EXPECT_DOUBLE_EQ(d.GetSignalEnergy(), 14.0 / 100.0);
    d.SetSamplingFrequency(0.0f);
    EXPECT_EQ(d.GetSignalEnergy(), 0.0); // not a division by zero
    d.SetSamplingFrequency(-5.0f);
    EXPECT_EQ(d.GetSignalEnergy(), 0.0);
    EXPECT_FLOAT_EQ(d.GetPeakValue(), 3.0f);
    SENSORINFO info = SENSORINFO::NewSensor();
    info.channel.fSensitivity = 10.0f;
    info.channel.fLimit = 5.0f;
    // The samples stay as they were under this sensor, so the voltage checked next is 3 x 10 = 30.
    d.SetSensorInfo(info);
    EXPECT_FLOAT_EQ(d.GetPeakVoltage(), 30.0f);
    // The argument is a fraction of the sensor limit, and reaching the threshold exactly already
    // counts as over.
    EXPECT_TRUE(d.IsOverInputRange(0.6f));   // 3 >= 5 x 0.6
    EXPECT_FALSE(d.IsOverInputRange(0.61f)); // 3 < 3.05
    // A fraction of 0 switches the check off. Taken literally it would give 3 >= 0 and report each
    // datum with a positive peak.
    EXPECT_FALSE(d.IsOverInputRange(0.0f));
    // A sensor limit of 0 is no limit: the datum never fails the check.
    info.channel.fLimit = 0.0f;
    d.SetSensorInfo(info);
    EXPECT_FALSE(d.IsOverInputRange(0.6f));
    EXPECT_FALSE(d.IsOverInputRange(1.0f));
    CExpData empty;
    // A datum without samples has a peak of 0, so no caller has to ask for the count first.
    EXPECT_EQ(empty.GetPeakValue(), 0.0f);
}

TEST(SignalValues, ResizingKeepsTheSamplesAndAddsZeros)
{
    // The sample buffer leaves elements unset only where a read fills them:
    // a resize gives zeros.
    CExpData d;
    d.Samples() = {1.5f, -2.0f};
    d.SetDataSize(5);
    EXPECT_EQ(d.Samples(), (SampleVector{1.5f, -2.0f, 0.0f, 0.0f, 0.0f}));
    // Shrinking keeps the samples at the front.
    d.SetDataSize(1);
    EXPECT_EQ(d.Samples(), (SampleVector{1.5f}));
    d.SetDataSize(100000);
    ASSERT_EQ(d.GetDataCount(), 100000);
    EXPECT_EQ(d.GetData()[0], 1.5f);
    // Growing again from one sample must not bring back the -2 that was cut off before: all the
    // samples after the first are zero.
    EXPECT_EQ(std::count(d.Samples().begin() + 1, d.Samples().end(), 0.0f), 99999);
    // A negative size is treated as 0 and empties the datum.
    d.SetDataSize(-3);
    EXPECT_EQ(d.GetDataCount(), 0);
}

TEST(SignalValues, LargeBuffersKeepTheirSamplesAndAreReusedInAReuseScope)
{
    // Two buffers past 2 MB (4 MB and 8 MB of samples).
    const int n = 1 << 20;
    CExpData d;
    d.SetDataSize(n);
    // A mark in the last sample shows that growing carries over the whole old buffer and not just
    // its beginning.
    d.GetData()[n - 1] = 7.0f;
    d.SetDataSize(2 * n);
    EXPECT_EQ(d.GetData()[0], 0.0f);
    EXPECT_EQ(d.GetData()[n - 1], 7.0f);
    // The very end of the added half has to be zero as well, not just its start.
    EXPECT_EQ(d.GetData()[2 * n - 1], 0.0f);

    // Buffers freed while this object lives are kept for the next request, so it has to exist
    // before the vectors below are made and freed.
    const CSampleMemoryReuse reuse;
    const float* first = nullptr;
    {
        SampleVector a(static_cast<std::size_t>(n));
        // The address outlives the vector it came from. It is compared further down but must not
        // be read through.
        first = a.data();
    }
    // The same element count as the vector just freed, so the kept buffer fits this request.
    SampleVector b(static_cast<std::size_t>(n));
    EXPECT_EQ(b.data(), first) << "a freed buffer of the same size is taken again";
    SampleVector c(static_cast<std::size_t>(n) + 1000000);
    // b still holds the first buffer, so this vector must have memory of its own.
    EXPECT_NE(c.data(), first);
}

TEST(PulseSettings, NegativeCountsFallBackToTheDaqSettings)
{
    testing_support::TestEnvironment env;
    SegmentFixture f(10);
    f.config.SetEngineCount(2.0f);
    f.config.SetPulseCount(6.0f);
    f.config.SetDetectionLevel(0.7f);
    // The setter returns the value that came into effect, here the 2 of the settings and not the
    // -1 passed in.
    EXPECT_EQ(f.datum->SetEngineCount(-1), 2);
    EXPECT_EQ(f.datum->GetEngineCount(), 2);
    EXPECT_EQ(f.datum->SetPulseCount(-3), 6);
    // A count that is not negative is taken as given, whatever the settings say.
    EXPECT_EQ(f.datum->SetEngineCount(4), 4);
    // For the detection level 0 already means unset, so 0.7 comes from the settings.
    f.datum->SetDetectionLevel(0.0f);
    EXPECT_FLOAT_EQ(f.datum->GetDetectionLevel(), 0.7f);

    CExpData loose;
    // Without a project there are no settings to fall back to. The setter then returns 0 while the
    // getter gives -1, so the two can differ for a detached datum.
    EXPECT_EQ(loose.SetEngineCount(-1), 0);
    EXPECT_EQ(loose.GetEngineCount(), -1);
}

TEST(Spectrum, SineAtALineGivesItsAmplitudeOverRootTwo)
{
    testing_support::TestEnvironment env;
    SegmentFixture f(1000);
    // A rectangular window and a frequency that falls exactly on a line keep the sine within one
    // line. Another window would spread it over the neighbours and change the expected values.
    f.options.SetWindowType(0);  // rectangular
    f.options.SetHighPassFrequency(0.0f);
    // 64 Hz at 1024 Hz over 256 samples is line 16 exactly.
    for (int i = 0; i < 1000; ++i)
        f.datum->GetData()[i] = static_cast<float>(3.0 * std::sin(2.0 * std::numbers::pi * 64.0 * i / 1024.0));
    // The spectrum is computed from the block of an RPM record, so the records have to be set
    // first. For 1000 the block is samples 372 to 627.
    f.SetRecords(500.0, 950.0, 50.0);
    ASSERT_TRUE(f.datum->CalcSpectrum(1000.0));
    EXPECT_EQ(f.datum->GetSpectrumLineCount(), 128);
    EXPECT_FLOAT_EQ(f.datum->GetSpectrumLineSpacing(), 4.0f);
    EXPECT_EQ(f.datum->GetSpectrumRpm(), 1000.0);
    // sqrt(2 |X|^2) is the RMS value 3 / sqrt(2): |X| = 1.5.
    EXPECT_NEAR(f.datum->GetSpectrumMagnitude(16), 1.5, 1e-3);
    EXPECT_NEAR(f.datum->GetSpectrumMagnitude(40), 0.0, 1e-3);
    // The lines run from 0 to 127, so 128 is the first one outside.
    EXPECT_EQ(f.datum->GetSpectrumMagnitude(128), kLowest);
    EXPECT_EQ(f.datum->GetSpectrumMagnitude(-1), kLowest);
    EXPECT_NEAR(f.datum->GetAverageMagnitude(15, 3), 0.5, 1e-3);
    EXPECT_EQ(f.datum->GetAverageMagnitude(0, 4), kLowest); // line 0 is never averaged
    EXPECT_EQ(f.datum->GetAverageMagnitude(120, 9), kLowest);
    // An RPM of 0 counts as success, unlike a speed that has no record, which fails on the next
    // line.
    EXPECT_TRUE(f.datum->CalcSpectrum(0.0)); // nothing to do
    EXPECT_FALSE(f.datum->CalcSpectrum(1200.0));
}

TEST(TextDump, SectionsAndLabelsInOrder)
{
    testing_support::TestEnvironment env;
    SegmentFixture f(3);
    f.datum->SetSamplingFrequency(1024.0f);
    SENSORINFO info = SENSORINFO::NewSensor();
    info.strID = QStringLiteral("ACC-7");
    info.channel.nIndex = 4;
    f.datum->SetSensorInfo(info);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The file object lives in a scope of its own so that it is gone before the buffer is
        // read.
        CStdioFile file(&buffer);
        // An empty section name writes the complete dump; a name limits it to that section.
        EXPECT_EQ(f.datum->WriteData(&file, QString()), 1);
    }
    const QString text = QString::fromUtf8(buffer.data());
    // Lines in the dump end in CR LF on every platform.
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_GT(lines.size(), 10);
    EXPECT_EQ(lines[0], QStringLiteral("[Panel]-[Data Set 1]-[d]"));
    EXPECT_EQ(lines[1], QString());
    EXPECT_EQ(lines[2], QStringLiteral("##### RAW DATA #####"));
    EXPECT_EQ(lines[3], QString());
    EXPECT_EQ(lines[4], QStringLiteral("0\t0.000000e+00"));
    EXPECT_EQ(lines[6], QStringLiteral("2\t2.000000e+00"));
    qsizetype at = 0;
    for (const char* marker : {"##### RPM INFO LIST #####", "##### ALL RPM INFO LIST #####", "##### VARIABLES #####",
                               "Sampling Freq:\t1.024000e+03", "Local Point Number:\t-1", "##### SENSOR INFO #####",
                               "ID:\tACC-7", "##### CHANNEL INFO #####", "Channel:\t4", "Attach Point:\t",
                               "Scale:\t1.000000e+00", "Limit:\t0.000000e+00"}) {
        // Each search starts where the previous marker was found, so the order is checked and not
        // just the presence. A missing marker gives -1, which fails the check below.
        const qsizetype next = text.indexOf(QString::fromLatin1(marker), at);
        EXPECT_GE(next, at) << marker;
        // After a miss the position stays at the last hit instead of dropping to -1, so the
        // remaining markers are still checked in order.
        at = std::max(at, next);
    }
    QBuffer other;
    other.open(QIODevice::WriteOnly);
    {
        CStdioFile file(&other);
        f.datum->WriteData(&file, QStringLiteral("pulseposlist")); // case-sensitive: nothing
    }
    // An unknown section name leaves out the heading with the names too, so nothing at all is
    // written.
    EXPECT_TRUE(other.data().isEmpty());
}

TEST(TextDump, PulsePositionsOfTheRisingCrossings)
{
    testing_support::TestEnvironment env;
    SegmentFixture f(0);
    // The signal rises at samples 2 and 6 and falls at 4 and 8. The dump must list the two rises
    // and leave out the falls.
    f.datum->Samples() = {0, 0, 5, 5, 0, 0, 5, 5, 0};
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        CStdioFile file(&buffer);
        f.datum->WriteData(&file, QStringLiteral("PulsePosList"));
    }
    EXPECT_EQ(QString::fromUtf8(buffer.data()),
              QStringLiteral("[Panel]-[Data Set 1]-[d]\r\n\r\n##### PULSE POS LIST #####\r\n\r\n0\t2\r\n1\t6\r\n"));
}

TEST(DataCreation, DataTakeSensorsChannelsAndRangesFromTheGroups)
{
    testing_support::TestEnvironment env;
    synthetic::Spec spec = synthetic::MakeSpec(1, 2, 3);
    // No repeats are generated, so the first data set made by the test is also the first in its
    // holder and gets the number 1.
    spec.repeats = 0;
    synthetic::Experiment x(env.tempPath(), spec);
    // Set after the experiment was built and before any data are created, so the new pulse datum
    // has to read it from the settings at that moment.
    x.config.SetSamplingFrequency(4096.0f);
    CExpDataSet* pulseSet = x.project->NewRpmDataSet();
    ASSERT_NE(pulseSet, nullptr);
    auto* pulse = dynamic_cast<CExpData*>(pulseSet->GetChild(0));
    ASSERT_NE(pulse, nullptr);
    EXPECT_EQ(pulse->GetKind(), ElementKind::PulseData);
    EXPECT_EQ(pulse->GetName(), QStringLiteral("RPM Pulse Data"));
    EXPECT_EQ(pulse->GetSamplingFrequency(), 4096.0f);
    EXPECT_EQ(pulse->GetEngineCount(), spec.engineCount);

    CExpDataSet* set = x.project->NewDataSet(1); // the floor panel: channels 2, 3, 4
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetName(), QStringLiteral("Data Set 1"));
    ASSERT_EQ(set->GetChildCount(), 3);
    // Local points count from 0 while the names count from 1, so point 1 is "LP2". It is the
    // second of the channels 2, 3 and 4, hence channel 3 below.
    auto* second = set->FindDataByLocalPoint(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetName(), QStringLiteral("Floor Panel 1 LP2"));
    CHANNELINFO channel;
    ASSERT_TRUE(second->GetChannelInfo(channel));
    EXPECT_EQ(channel.nIndex, 3);
    EXPECT_FLOAT_EQ(channel.fInputRange, 4.0f); // the project's range of channel 3
    // The generated sensitivities are 10 plus the channel number: 13 for channel 3 here, and 14
    // for channel 4 in the channel test.
    EXPECT_FLOAT_EQ(channel.fSensitivity, 13.0f);
    // Each call adds another data set, numbered one higher.
    EXPECT_EQ(x.project->NewDataSet(1)->GetName(), QStringLiteral("Data Set 2"));
}

TEST(DataCreation, AMissingSensorStopsWithItsMessage)
{
    testing_support::TestEnvironment env;
    synthetic::Spec spec = synthetic::MakeSpec(1, 1, 2);
    spec.repeats = 0;
    synthetic::Experiment x(env.tempPath(), spec);
    CSensorProject* sensors = x.m_doc.GetProject()->GetSensorProject();
    CMElement* gone = sensors->FindSensor(QStringLiteral("F1-2"));
    ASSERT_NE(gone, nullptr);
    // The sensor is removed through its owner, so the tree stays consistent. The group member
    // still names "F1-2", which no longer exists.
    gone->GetOwner()->DeleteChild(gone);
    CExpDataSet* set = x.project->NewDataSet(1);
    // A data set is returned even though creating its data stopped early. A result that is not
    // null does not mean that the set is complete.
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetChildCount(), 1); // the datum before the failure stays
    // One message names the missing sensor, which is how the user learns which one to restore.
    ASSERT_EQ(env.ui().Messages().size(), 1u);
    EXPECT_TRUE(env.ui().Messages()[0].contains(QStringLiteral("F1-2")));
}

TEST(DatumArchive, HandWrittenRecordLoadsAndGearCountZeroBecomesOne)
{
    testing_support::TestEnvironment env;
    // The values carry no names, so their order and widths are the format. The sensor is a nested
    // object with its own class header and version byte, and the sample count stands directly
    // before the samples.
    const QByteArray bytes = Bytes()
                                 .newClass(3, "CExpData")
                                 .str("LP1").i32(ElementKind::AcousticData).u16(0) // element part, no children
                                 .f32(2048.0f)                             // sampling frequency
                                 .newClass(0, "CSensor")
                                 .u8(0).str("S9").i32(ElementKind::None).u16(0)     // version, element part
                                 .str("S9").str("Maker").str("M1").str("SN")
                                 .i32(3).str("Roof").str("").i32(7).f32(10.0f).i32(0).f32(0.0f).i32(0).i32(2)
                                 .f32(1.0f).f32(50.0f)                     // channel record
                                 .i32(2).i32(2).i32(4).f32(0.5f).f32(0.0f) // lp, engine, pulse, level, gear
                                 .i32(3).f32(1.5f).f32(-2.0f).f32(4.0f);   // samples
    std::unique_ptr<CExpData> d;
    testing_support::Load(bytes, [&](CArchive& ar) { d = ar.ReadOwned<CExpData>(); });
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetName(), QStringLiteral("LP1"));
    EXPECT_EQ(d->GetSamplingFrequency(), 2048.0f);
    EXPECT_EQ(d->GetLocalPointNumber(), 2);
    EXPECT_EQ(d->GetPulseCount(), 4);
    // The record stores a gear count of 0 and the load turns it into 1.
    EXPECT_EQ(d->GetGearCount(), 1.0f);
    ASSERT_EQ(d->GetDataCount(), 3);
    EXPECT_EQ(d->GetData()[2], 4.0f);
    SENSORINFO info;
    ASSERT_TRUE(d->GetSensorInfo(info));
    EXPECT_EQ(info.strManufacturer, QStringLiteral("Maker"));
    // The sensor's channel record comes back through the datum: channel 3 is its first value and
    // the limit of 50 its last.
    EXPECT_EQ(info.channel.nIndex, 3);
    EXPECT_EQ(info.channel.fLimit, 50.0f);
}

TEST(DatumArchive, OldSchemaAndAbsurdSampleCountsAreRefused)
{
    testing_support::TestEnvironment env;
    const QByteArray old = Bytes().newClass(2, "CExpData").str("LP1").i32(ElementKind::AcousticData).u16(0).f32(1.0f);
    EXPECT_THROW(testing_support::Load(old, [](CArchive& ar) { ar.ReadOwned<CExpData>(); }, false),
                 CArchiveException);
    // The record is complete up to the sample count, which claims 2147483647 samples while a
    // single one follows. Those would need nearly 8 GB, so the count must be refused with an
    // archive exception instead of being allocated.
    const QByteArray huge = Bytes()
                                .newClass(3, "CExpData")
                                .str("LP1").i32(ElementKind::AcousticData).u16(0).f32(1.0f)
                                .newClass(0, "CSensor").u8(0).str("").i32(ElementKind::None).u16(0)
                                .str("").str("").str("").str("")
                                .i32(-1).str("").str("").i32(0).f32(0).i32(0).f32(0).i32(0).i32(0).f32(1).f32(0)
                                .i32(0).i32(1).i32(1).f32(0).f32(1)
                                .i32(0x7FFFFFFF).f32(1.0f);
    EXPECT_THROW(testing_support::Load(huge, [](CArchive& ar) { ar.ReadOwned<CExpData>(); }, false),
                 CArchiveException);
}

TEST(RpmInfoList, PointsOfAKnownSweepStartWhereTheEngineReachesThem)
{
    testing_support::TestEnvironment env;
    // 10240 Hz for 2 seconds. With the speeds set below the sweep rises by 1000 RPM per second.
    synthetic::Spec spec = synthetic::MakeSpec(1, 1, 1, 10240.0f, 2.0);
    spec.rpm0 = 1000.0;
    spec.rpm1 = 3000.0;
    synthetic::Experiment x(env.tempPath(), spec);
    // The points have to be in the settings before the list is first asked for, because it is
    // built then and kept.
    x.config.SetStartRpm(1000);
    x.config.SetEndRpm(3000);
    x.config.SetRpmStep(250);
    CExpData* pulse = dynamic_cast<CExpData*>(x.project->FindRpmSignalData()->GetDataSet(0)->GetChild(0));
    ASSERT_NE(pulse, nullptr);
    CRPMInfoListInt* list = pulse->GetRpmInfoList();
    ASSERT_NE(list, nullptr);
    // Points 1000 .. 2750 lie inside the sweep; 3000 is reached only at the last sample.
    ASSERT_GE(list->GetCount(), 8);
    // The cast keeps the division from being done in integers, which would drop a fraction of a
    // pulse per revolution.
    const double pulsesPerRevolution = static_cast<double>(spec.pulseCount) / spec.engineCount;
    for (int k = 0; k < 8; ++k) {
        const tagIRPMINFO& r = (*list)[k];
        EXPECT_EQ(r.rpm, 1000 + 250 * k);
        // The sweep reaches the point at t = (p - rpm0) / (rpm1 - rpm0) x T; the pulse interval whose
        // speed first reaches it lies within two pulse periods of that time.
        const double t = (r.rpm - spec.rpm0) / (spec.rpm1 - spec.rpm0) * spec.seconds;
        // Seconds between two pulses at this speed. For the point 1500 the time is 500 / 2000 x 2
        // = 0.5 s, so its start is expected near sample 5120.
        const double period = 60.0 / (r.rpm * pulsesPerRevolution);
        EXPECT_NEAR(r.start / spec.fs, t, 2.0 * period) << r.rpm;
        if (k > 0) {
            // On a rising sweep a higher point must start later; two points sharing a start would
            // fail here.
            EXPECT_GT(r.start, (*list)[k - 1].start);
        }
    }
    // The list is built once: changing the counts afterwards does not rebuild it.
    pulse->SetPulseCount(1);
    EXPECT_EQ(pulse->GetRpmInfoList(), list);
    // A channel of the same repeat finds the pulse datum and cuts its block there.
    CExpData* channel = x.project->FindExcitation(QStringLiteral("Floor Panel 1"))->GetDataSet(0)->FindDataByLocalPoint(0);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->GetRpmSignalData(), pulse);
    // For a datum inside a tree this gives the sample pointer itself.
    EXPECT_EQ(channel->GetDataIfAttached(), channel->GetData());
}

TEST(LocalPoints, FlagsComeFromTheExperimentThatMeasuresTheSubsystem)
{
    testing_support::TestEnvironment env;
    synthetic::Experiment x(env.tempPath(), synthetic::MakeSpec(1, 2, 3));
    CDAQExperiment* e = x.experiments[0];
    CSubsystemLPInfoList* list = e->GetCalcOptions()->GetSubsystemLPInfoList();
    ASSERT_EQ(list->GetSize(), 2);
    // The flag is changed after the data were generated, and the data must follow it, so it is
    // looked up in the experiment when asked for.
    list->ElementAt(0).SetLPFlag(1, 0); // Floor Panel 1, local point 2 off
    CExcitation* floor = x.project->FindExcitation(QStringLiteral("Floor Panel 1"));
    CExpDataSet* set = floor->GetDataSet(0);
    EXPECT_EQ(set->FindDataByLocalPoint(0)->IsLocalPointEnabled(), 1);
    EXPECT_EQ(set->FindDataByLocalPoint(1)->IsLocalPointEnabled(), 0);
    EXPECT_EQ(x.project->GetLPFlag(QStringLiteral("Cab (air)"), 1), 1);
    EXPECT_EQ(x.project->GetLPFlag(QStringLiteral("Cab (air)"), 2), 0); // beyond its two points
    // A subsystem that no experiment measures reads as disabled, not as an error.
    EXPECT_EQ(x.project->GetLPFlag(QStringLiteral("Nowhere"), 0), 0);
    auto* pulse = dynamic_cast<CExpData*>(x.project->FindRpmSignalData()->GetDataSet(0)->GetChild(0));
    // The pulse datum belongs to no local point and always counts as enabled, so switching points
    // off cannot remove it.
    EXPECT_EQ(pulse->IsLocalPointEnabled(), 1);
    EXPECT_TRUE(x.project->HasMeasuredData());
    EXPECT_EQ(x.project->GetDataSamplingFrequency(), 2048.0f);
}

TEST(Channels, MembersAreFoundByChannelAndTheirSensorsUpdated)
{
    testing_support::TestEnvironment env;
    synthetic::Experiment x(env.tempPath(), synthetic::MakeSpec(1, 2, 3));
    // Target members on channels 0 and 1 (index 0); floor members on 2, 3, 4 (index 1).
    EXPECT_EQ(x.project->FindChannel(1), 1 * 65536 + 0);
    EXPECT_EQ(x.project->FindChannel(4), 2 * 65536 + 1);
    // -1 stands for a channel that no member uses; a caller has to test for it before taking the
    // number apart.
    EXPECT_EQ(x.project->FindChannel(9), -1);
    CHANNELINFO c;
    ASSERT_EQ(x.project->GetChannelInfo(1, 2, c), 1);
    EXPECT_FLOAT_EQ(c.fSensitivity, 14.0f);
    // SetChannelInfo finds the sensor by this channel number and not by where the record was read
    // from. Channel 4 is member 2 of index 1, which is the sensor checked below.
    c.nIndex = 4;
    c.fSensitivity = 99.0f;
    EXPECT_EQ(x.project->SetChannelInfo(c), 1);
    EXPECT_FLOAT_EQ(x.project->GetSensor(1, 2)->GetChannelInfo().fSensitivity, 99.0f);
    c.nIndex = 12;
    // No member sits on channel 12, so nothing is updated and the result is 0.
    EXPECT_EQ(x.project->SetChannelInfo(c), 0);
    EXPECT_EQ(x.project->GetChannelInfo(5, 0, c), 0);
}

TEST(DataCreation, ASubsystemWithoutMembersGetsNoData)
{
    testing_support::TestEnvironment env;
    // The floor panel gets no local points, so its group has no members to create data for.
    synthetic::Spec spec = synthetic::MakeSpec(1, 1, 0);
    spec.repeats = 0;
    synthetic::Experiment x(env.tempPath(), spec);
    // The data set is added by hand instead of through NewDataSet, so that the result of
    // CreateDataElements itself can be checked.
    CExpDataSet* set = x.project->FindExcitation(QStringLiteral("Floor Panel 1"))->AddDataSet();
    EXPECT_EQ(set->CreateDataElements(), nullptr);
    EXPECT_EQ(set->GetChildCount(), 0);
    // A data set outside a tree has no project to take groups from and gives null as well.
    CExpDataSet loose;
    EXPECT_EQ(loose.CreateDataElements(), nullptr);
}
