// The demo project made headless from the example model: what it holds,
// that a second call reuses it, and that an older or damaged one is made
// again.
#include "SmallCarModel.h"
#include "core/project/DemoProjectMaker.h"
#include "support/ExperimentLevels.h"

#include "core/acquisition/OmraChDB.h"
#include "core/analysis/AnalysisFolders.h"
#include "core/channels/Sensor.h"
#include "core/channels/SensorProject.h"
#include "core/common/VerRes.h"
#include "core/measurement/DaqExpGroups.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/ExpInfo.h"
#include "core/analysis/AnalysisProject.h"
#include "core/analysis/ZuRpmResultData.h"
#include "core/measurement/CalcProject.h"
#include "core/measurement/DAQCalculator.h"
#include "core/measurement/DaqProject.h"
#include "core/planning/TLXSensorMapList.h"
#include "core/results/CalcOptions.h"
#include "core/results/ZuRpmFunc.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "platform/Resources.h"
#include "platform/ScopedHook.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QSettings>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

namespace {

using project_test::kModel;

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

void Kinds(const CMElement* e, QSet<int>& out)
{
    out.insert(e->GetKind());
    for (int i = 0; i < e->GetChildCount(); ++i)
        Kinds(e->GetChild(i), out);
}

using testing_support::BandLevels;

// The settings file of the test's store.
QString SettingsFile()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QString::fromLatin1(kRegistryKey), QStringLiteral("VARNO"))
        .fileName();
}

} // namespace

TEST(DemoProjectFile, HoldsTheRunUpAndBothAnalysesSolved)
{
    testing_support::TestEnvironment env;
    const QString path = demo::MakeDemoProjectFile(env.tempPath(), kModel);
    ASSERT_EQ(path, QDir(env.tempPath()).filePath(QStringLiteral("Demo/Demo.vrn")));
    EXPECT_TRUE(env.ui().Messages().empty()) << "made at start-up without a word";
    EXPECT_FALSE(env.progress().Visible());

    CVARNODoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    CVARNOProject* root = doc.GetProject();
    ASSERT_NE(root->GetModelData(), nullptr);
    EXPECT_EQ(root->GetTargetSubsystem(), QStringLiteral("Cabin"));
    ASSERT_NE(root->GetDaqProject(0), nullptr);
    CMElementList experiments;
    EXPECT_EQ(root->GetDaqProject(0)->GetCheckedExperiments(experiments), 2);
    for (CMElement* e : experiments)
        EXPECT_NE(static_cast<CDAQExperiment*>(e)->GetFirstSubsystemRpmFunc(), nullptr) << "recalculated";

    CMElementList analyses;
    ASSERT_EQ(root->GetAnalysisProjects(analyses), 3) << "an RPM and an order-tracking analysis, and one to compare with";
    QSet<int> types;
    for (CMElement* e : analyses) {
        auto* a = static_cast<CAnalysisProject*>(e);
        types.insert(a->GetProjectType());
        EXPECT_EQ(a->GetDAQProjectID(), root->GetDaqProject(0)->GetID());
        ASSERT_NE(a->FindInputEnergyFolder(), nullptr);
        ASSERT_NE(a->FindInputPowerFolder(), nullptr);
        EXPECT_EQ(a->FindInputPowerFolder()->GetChildCount(), 2);
        QSet<int> kinds;
        Kinds(a, kinds);
        // SPL, vibration level, dominant paths and power contributions.
        for (int kind : {54, 53, 55, 56})
            EXPECT_TRUE(kinds.contains(kind)) << a->GetName().toStdString() << " lacks kind " << kind;
    }
    EXPECT_EQ(types, (QSet<int>{CAnalysisProject::kRpmAnalysis, CAnalysisProject::kOrderTracking}));
    // The analysis to compare with: RPM, over the RPMs of the first, so that
    // the result chooser takes its result data set; solved with the last
    // source's input power alone.
    auto* byRpm = static_cast<CAnalysisProject*>(analyses[0]);
    auto* toCompare = static_cast<CAnalysisProject*>(analyses[2]);
    EXPECT_EQ(byRpm->GetProjectType(), CAnalysisProject::kRpmAnalysis);
    EXPECT_EQ(toCompare->GetProjectType(), CAnalysisProject::kRpmAnalysis);
    EXPECT_TRUE(toCompare->GetRPMOptions() == byRpm->GetRPMOptions());
    const auto* comparedResult = dynamic_cast<const CZuRpmResultData*>(toCompare->FindOne(ElementKind::RpmResultData, TRUE));
    ASSERT_NE(comparedResult, nullptr);
    CZuSubsystemTable solvedWith;
    comparedResult->GetInputSubsystems(solvedWith, TRUE);
    EXPECT_EQ(solvedWith.Names(), QStringList{root->GetSubsystemTable()->Names().last()});

    // A plan on the first unit list wires the target from the first channel.
    ASSERT_EQ(root->GetSensorMapList()->GetCount(), 1);
    const CTLXSensorMap* plan = root->GetSensorMapList()->GetMap(0);
    EXPECT_EQ(plan->GetName(), QStringLiteral("Plan 1"));
    EXPECT_EQ(plan->GetSystemNo(), 0);
    EXPECT_EQ(plan->GetRowCount(), 8) << "four units on slot 0";
    tagSENSORMAP first;
    ASSERT_TRUE(plan->GetRow(0, first));
    EXPECT_EQ(first.strSubsystem, QStringLiteral("Cabin"));
    EXPECT_FALSE(first.strSensor.isEmpty());
    EXPECT_FALSE(first.strUnit.isEmpty());
    doc.OnCloseDocument();
}

TEST(DemoProjectFile, SensorsHaveTheirKindsAndLimitsAndExperimentsTheirTimeStamps)
{
    testing_support::TestEnvironment env;
    const qint64 start = QDateTime::currentSecsSinceEpoch();
    const QString path = demo::MakeDemoProjectFile(env.tempPath(), kModel);
    CVARNODoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    CVARNOProject* root = doc.GetProject();
    const CSensorProject* sensors = root->GetSensorProject();
    ASSERT_NE(sensors, nullptr);
    // Accelerometers under their own folder in m/s2, microphones in Pa; each
    // with a limit above 0, so that the property dialog takes its values.
    const CMElement* accelerometers = sensors->GetAccelerometerFolder();
    const CMElement* microphones = sensors->GetMicrophoneFolder();
    ASSERT_NE(accelerometers, nullptr);
    ASSERT_NE(microphones, nullptr);
    EXPECT_EQ(microphones->GetChildCount(), 2);
    EXPECT_EQ(accelerometers->GetChildCount(), 8) << "four on each of the two sources";
    for (const CMElement* folder : {accelerometers, microphones}) {
        for (int i = 0; i < folder->GetChildCount(); ++i) {
            const auto* sensor = dynamic_cast<const CSensor*>(folder->GetChild(i));
            ASSERT_NE(sensor, nullptr);
            const CHANNELINFO& c = sensor->GetSensorInfo().channel;
            const bool acc = folder == accelerometers;
            EXPECT_EQ(c.nUnitCode, acc ? kUnitCodeAcceleration : kUnitCodeMicrophone) << sensor->GetName().toStdString();
            EXPECT_EQ(sensor->GetName().startsWith(QLatin1String(acc ? "ACC" : "MIC")), true);
            EXPECT_GT(c.fLimit, 0.0f) << sensor->GetName().toStdString();
            EXPECT_GT(c.fSensitivity, 0.0f) << sensor->GetName().toStdString();
        }
    }
    // The experiments carry the time they were made.
    CMElementList experiments;
    ASSERT_EQ(root->GetDaqProject(0)->GetCheckedExperiments(experiments), 2);
    for (CMElement* e : experiments) {
        const std::int64_t stamp = static_cast<CDAQExperiment*>(e)->GetExpInfo()->GetDate().GetTime();
        EXPECT_GE(stamp, start);
        EXPECT_LE(stamp, QDateTime::currentSecsSinceEpoch());
    }
    doc.OnCloseDocument();
}

TEST(DemoProjectFile, ChannelDatabaseFollowsTwoChannelUnitsAndRoundTrips)
{
    testing_support::TestEnvironment env;
    const QString path = demo::MakeDemoProjectFile(env.tempPath(), kModel);
    CVARNODoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    CVARNOProject* root = doc.GetProject();
    const COmraChDB::CItemList& items = *root->GetOmraChDB()->GetItemList();
    // The cabin's two microphones on one unit, the first source's four
    // accelerometers on two more; channels 1 and 2 of each unit only.
    std::vector<std::tuple<QString, QString, int, QString>> entries;
    for (int i = 0; i < items.GetSize(); ++i) {
        const COmraChDB::CItem* e = items.GetAt(i);
        entries.emplace_back(e->GetSubsystem(), e->GetOmraSerial(), e->GetChannel(), e->GetSensorId());
    }
    const QString source = root->GetDaqProject(0)->GetChildCount() > 0
                               ? static_cast<CVARNOExp*>(root->GetDaqProject(0)->GetChild(0))->GetFirstSubsystemName()
                               : QString();
    std::sort(entries.begin(), entries.end());
    std::vector<std::tuple<QString, QString, int, QString>> expected = {
        {"Cabin", "10107", 0, "MIC1"}, {"Cabin", "10107", 1, "MIC2"},
        {source, "10101", 0, "ACC1-1"}, {source, "10101", 1, "ACC1-2"},
        {source, "10102", 0, "ACC1-3"}, {source, "10102", 1, "ACC1-4"}};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries, expected);
    // Each unit's bundle holds its sensors at their channels.
    const CSensorProject* sensors = root->GetSensorProject();
    ASSERT_NE(sensors->FindBundle(QStringLiteral("10107-OMRA")), nullptr);
    EXPECT_EQ(sensors->FindBundle(QStringLiteral("10107-OMRA"))->GetSensorIDs(), (QStringList{"MIC1", "MIC2"}));
    ASSERT_NE(sensors->FindBundle(QStringLiteral("10102-OMRA")), nullptr);
    EXPECT_EQ(sensors->FindBundle(QStringLiteral("10102-OMRA"))->GetSensorIDs(), (QStringList{"ACC1-3", "ACC1-4"}));

    // Export, import, export: the same file, and nothing to report.
    CScopedHook clock = InstallHook(SetTextHeaderClock, [] { return QDateTime(QDate(2026, 3, 1), QTime(8, 0)); });
    const QString first = QDir(env.tempPath()).filePath(QStringLiteral("channels.txt"));
    const QString second = QDir(env.tempPath()).filePath(QStringLiteral("channels2.txt"));
    ASSERT_TRUE(root->ExportChannelDB(first).ok());
    EXPECT_TRUE(root->ImportChannelDB(first).ok()) << ReadAll(first + QStringLiteral(".err.txt")).toStdString();
    ASSERT_TRUE(root->ExportChannelDB(second).ok());
    clock.Restore();
    const QByteArray a = ReadAll(first), b = ReadAll(second);
    EXPECT_EQ(a.count('\n'), 10) << "three header lines, the column line and six entries";
    // The files differ only in the path line.
    EXPECT_EQ(QByteArray(a).replace(first.toUtf8(), "<path>"), QByteArray(b).replace(second.toUtf8(), "<path>"));
    EXPECT_TRUE(env.ui().Messages().empty());
    doc.OnCloseDocument();
}

TEST(DemoProjectFile, ASecondCallReusesTheDemoAndAnOlderOrDamagedOneIsMadeAgain)
{
    testing_support::TestEnvironment env;
    const QString path = demo::MakeDemoProjectFile(env.tempPath(), kModel);
    ASSERT_FALSE(path.isEmpty());
    const QString marker = QDir(env.tempPath()).filePath(QStringLiteral("Demo/Demo.version"));
    ASSERT_TRUE(ReadAll(marker).startsWith(QByteArray::number(demo::kVersion) + ' '));

    // Reused: the same file, even without the model at hand.
    const QByteArray first = ReadAll(path);
    const QString stray = QDir(env.tempPath()).filePath(QStringLiteral("Demo/stray.txt"));
    WriteAll(stray, "kept while the demo is current");
    EXPECT_EQ(demo::MakeDemoProjectFile(env.tempPath(), QString()), path);
    EXPECT_EQ(ReadAll(path), first);
    EXPECT_TRUE(QFile::exists(stray));

    // An older demo (another version in the marker) is made again.
    const QByteArray current = ReadAll(marker);
    const QByteArray old = QByteArray::number(demo::kVersion - 1) + current.mid(current.indexOf(' '));
    WriteAll(marker, old);
    EXPECT_EQ(demo::MakeDemoProjectFile(env.tempPath(), kModel), path);
    EXPECT_FALSE(QFile::exists(stray)) << "the old demo went as a whole";
    EXPECT_TRUE(ReadAll(marker).startsWith(QByteArray::number(demo::kVersion) + ' '));

    // A damaged project file too; the new one opens.
    WriteAll(path, first.left(first.size() / 2));
    EXPECT_EQ(demo::MakeDemoProjectFile(env.tempPath(), kModel), path);
    CVARNODoc doc;
    EXPECT_TRUE(doc.OnOpenDocument(path));
    doc.OnCloseDocument();
    // Without a model nothing is made.
    WriteAll(marker, "");
    EXPECT_TRUE(demo::MakeDemoProjectFile(env.tempPath(), QString()).isEmpty());
}

// The demo's experiments are calculated with the options it stores: the DAQ
// project's, which every experiment keeps too (the experiment window edits
// the first experiment's and writes them into all). Calculated again with
// them, each experiment's band levels come out as stored.
TEST(DemoProjectFile, ItsStoredResultsAreWhatItsStoredOptionsGive)
{
    testing_support::TestEnvironment env;
    const QString path = demo::MakeDemoProjectFile(env.tempPath(), kModel);
    CVARNODoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    CDaqProject* daq = doc.GetProject()->GetDaqProject(0);
    ASSERT_NE(daq, nullptr);
    const CCalcOptions& used = *daq->GetCalcOptions();
    EXPECT_EQ(used.GetHighPassFrequency(), 0.0f);
    EXPECT_EQ(*used.GetOrderList(), (COrderList{2.0, 3.0, 4.0}));
    CMElementList experiments;
    ASSERT_EQ(daq->GetCheckedExperiments(experiments), 2);
    std::vector<std::vector<double>> stored;
    for (CMElement* e : experiments) {
        const CCalcOptions& own = *static_cast<CDAQExperiment*>(e)->GetCalcOptions();
        EXPECT_EQ(own.GetHighPassFrequency(), used.GetHighPassFrequency());
        EXPECT_EQ(own.GetWindowType(), used.GetWindowType());
        EXPECT_EQ(*own.GetOrderList(), *used.GetOrderList());
        EXPECT_EQ(own.GetOTBandWidth(), used.GetOTBandWidth());
        EXPECT_EQ(own.GetLineCount(), used.GetLineCount());
        EXPECT_EQ(own.GetFrequencyStep(), used.GetFrequencyStep());
        stored.push_back(BandLevels(static_cast<CDAQExperiment*>(e)));
        ASSERT_FALSE(stored.back().empty());
    }

    CDAQCalculator calculator(daq);
    calculator.AddExperiments(experiments);
    ASSERT_TRUE(calculator.Run());
    for (int i = 0; i < experiments.GetSize(); ++i) {
        const std::vector<double> again = BandLevels(static_cast<CDAQExperiment*>(experiments[i]));
        ASSERT_EQ(again.size(), stored[static_cast<std::size_t>(i)].size());
        for (std::size_t k = 0; k < again.size(); ++k) {
            const double was = stored[static_cast<std::size_t>(i)][k];
            EXPECT_NEAR(again[k], was, 1e-6 * std::abs(was) + 1e-30) << "experiment " << i << ", value " << k;
        }
    }
    doc.OnCloseDocument();
}

// The cabin's band levels at 1000 RPM, against a computation of their own
// from the run-up's description: MIC1 0.2 Pa at 125 Hz, MIC2 0.3 Pa on
// order 2 of the sweep from 950 to 6050 RPM in 4 s, at 12800 Hz. The first
// pulse interval at or above 1000 RPM starts at sample 777, so the block of
// 12800 x 800 / 5000 = 2048 samples (6.25 Hz lines) centred there begins at
// sample 0. A rectangular window's DFT of those samples, summed over the
// lines of each third-octave band (2 sum |X(k) / N|^2, root taken) and
// averaged over the two microphones, gives 0.00375373 Pa (100 Hz),
// 0.0740667 Pa (125 Hz: 0.2 / sqrt 2 from MIC1 on line 20, 0.0067 from
// MIC2's leakage) and 0.000816445 Pa (1000 Hz), that is 45.47, 71.37 and
// 32.22 dB re 20 uPa. Sampled at 2048 Hz the demo gave 61.19, 70.93 and
// 40.59 dB, and nothing above 1024 Hz.
TEST(DemoProjectFile, CabinLevelsAt1000RpmAreThoseOfItsSignals)
{
    testing_support::TestEnvironment env;
    const QString path = demo::MakeDemoProjectFile(env.tempPath(), kModel);
    CVARNODoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    CDaqProject* daq = doc.GetProject()->GetDaqProject(0);
    ASSERT_NE(daq, nullptr);
    EXPECT_EQ(daq->GetDAQConfig()->GetSamplingFrequency(), 12800.0f);
    EXPECT_EQ(daq->GetDAQConfig()->GetMaxFrequency(), 5000.0f);
    EXPECT_EQ(daq->GetDAQConfig()->GetLimitFrequency(), 5759.0f);
    CMElementList experiments;
    ASSERT_EQ(daq->GetCheckedExperiments(experiments), 2);
    const struct {
        double band;
        double dB;
    } expected[] = {{100.0, 45.4687}, {125.0, 71.3719}, {1000.0, 32.2179}};
    for (CMElement* e : experiments) {
        const CZuRpmFunc* cabin = static_cast<CDAQExperiment*>(e)->GetSecondSubsystemRpmFunc();
        ASSERT_NE(cabin, nullptr);
        const int row = cabin->GetRpmIndex(1000.0);
        ASSERT_GE(row, 0);
        for (const auto& c : expected) {
            const std::vector<double>& bands = cabin->GetFreqArray();
            const auto at = std::find(bands.begin(), bands.end(), c.band);
            ASSERT_NE(at, bands.end()) << c.band;
            const double pa = cabin->DataValue(row, static_cast<int>(at - bands.begin()));
            ASSERT_GT(pa, 0.0) << c.band;
            EXPECT_NEAR(20.0 * std::log10(pa / 2e-5), c.dB, 0.01) << c.band << " Hz";
        }
    }
    doc.OnCloseDocument();
}

// Making the demo calculates with order tracking on without writing the
// user's options: the settings file is as it was.
TEST(DemoProjectFile, MakingItLeavesTheUsersSettingsFileAsItWas)
{
    testing_support::TestEnvironment env;
    // A store the user has written to before: a default data window.
    CHSEARegOptions reg;
    ASSERT_TRUE(reg.Open());
    ASSERT_TRUE(reg.SetDWord(CCalcOptions::kWindowTypeValue, 1));
    const QByteArray before = ReadAll(SettingsFile());
    ASSERT_FALSE(before.isEmpty());
    ASSERT_FALSE(demo::MakeDemoProjectFile(env.tempPath(), kModel).isEmpty());
    EXPECT_EQ(ReadAll(SettingsFile()), before);
    int value = 0;
    EXPECT_FALSE(ReadOptionInt(MeasurementIds::OrderTrackingOption, &value));
}
