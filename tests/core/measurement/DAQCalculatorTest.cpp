// The DAQ calculator: recalculation from .daq files with its error file,
// re-averaging of stored local-point results and the sensor update.
#include "SyntheticExperiment.h"

#include "core/results/MultiVectorFunction.h"
#include "core/results/ZuRpmFunc.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "core/elements/ZuStringList.h"
#include "core/measurement/CalcProject.h"
#include "core/measurement/DAQCalculator.h"
#include "core/measurement/DaqFile.h"
#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {
QString ReadText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Three floor subsystems measured against the cabin, each in its own
// experiment and file; the DAQ project has the measurement's settings.
synthetic::Spec ThreeExperiments()
{
    synthetic::Spec spec = synthetic::MakeSpec(3, 1, 1, 8192.0f, 2.0);
    spec.rpm0 = 1000.0;
    spec.rpm1 = 3000.0;
    return spec;
}

void SaveFiles(synthetic::Experiment& x)
{
    *x.daq->GetDAQConfig() = x.config;
    CMElementList all;
    for (CDAQExperiment* e : x.experiments)
        all.Add(e);
    CDAQIO writer(all);
    ASSERT_TRUE(writer.SaveAll(x.project.get()));
}
} // namespace

TEST(DAQCalculator, RecalculatesEveryReadableExperimentAndFilesTheFailures)
{
    testing_support::TestEnvironment env;
    synthetic::Experiment x(env.tempPath(), ThreeExperiments());
    SaveFiles(x);
    // The middle experiment's file is written again without pulse-signal data.
    x.project->FindRpmSignalData()->RemoveAll(TRUE);
    CDAQIO middle(x.experiments[1]);
    ASSERT_TRUE(middle.SaveAll(x.project.get()));

    CMElementList list;
    for (CDAQExperiment* e : x.experiments)
        list.Add(e);
    CDAQCalculator calculator(x.daq);
    calculator.AddExperiments(list);
    const int stepsBefore = env.progress().Steps();
    EXPECT_FALSE(calculator.Run());
    ASSERT_EQ(calculator.GetErrorList().size(), 1u);
    EXPECT_EQ(calculator.GetErrorList()[0].nCode, 7);
    EXPECT_EQ(calculator.GetErrorList()[0].strText, CDAQIO::GetDAQFileName(x.experiments[1]));
    // The others have their functions (two per subsystem without orders); the middle one none.
    EXPECT_NE(x.experiments[0]->GetFirstSubsystemRpmFunc(), nullptr);
    EXPECT_NE(x.experiments[0]->GetSecondSubsystemRpmFunc(), nullptr);
    EXPECT_EQ(x.experiments[0]->GetChildCount(), 4);
    EXPECT_EQ(x.experiments[1]->GetChildCount(), 0);
    EXPECT_NE(x.experiments[2]->GetFirstSubsystemRpmFunc(), nullptr);
    // One progress step per experiment, the pane shown and hidden again.
    EXPECT_EQ(env.progress().Steps() - stepsBefore, 3);
    EXPECT_EQ(env.progress().Upper(), 3);
    EXPECT_FALSE(env.progress().Visible());
    ASSERT_EQ(env.progress().Texts().size(), 3u);
    EXPECT_EQ(env.progress().Texts()[1], QStringLiteral("Calculating S2/P0..."));

    const QString path = env.tempPath() + QStringLiteral("/errors.err");
    calculator.WriteErrorFile(path);
    const QString expected = QStringLiteral(
        "\r\n##### FILE NOT FOUND #####\r\n"
        "\r\n##### FAILED TO OPEN #####\r\n"
        "\r\n##### FILE LENGTH ZERO #####\r\n"
        "\r\n##### FAILED TO READ #####\r\n"
        "\r\n##### INVALID DAQ FILE #####\r\n"
        "\r\n##### FAILED TO CALC #####\r\n"
        "\r\n##### UNEXPECTED ERROR #####\r\n"
        "\r\n##### FAILED TO CALC #####\r\n%1\r\n").arg(CDAQIO::GetDAQFileName(x.experiments[1]));
    EXPECT_EQ(ReadText(path), expected);
}

TEST(DAQCalculator, ErrorsStandUnderTheHeaderThatNamesThem)
{
    struct Case {
        int code;
        int header;
    };
    for (const Case& c : {Case{1, 0}, Case{2, 1}, Case{3, 2}, Case{4, 3}, Case{8, 4}, Case{5, 6}, Case{6, 6},
                          Case{0, 6}, Case{42, 6}, Case{7, 7}})
        EXPECT_EQ(CDAQCalculator::HeaderIndexOf(c.code), c.header) << c.code;
}

TEST(DAQCalculator, AMissingFileIsFiledAsNotFoundAndTheProjectReportsTheErrorFile)
{
    testing_support::TestEnvironment env;
    synthetic::Experiment x(env.tempPath(), ThreeExperiments());
    SaveFiles(x);
    QFile::remove(CDAQIO::GetDAQFilePath(x.experiments[2]));
    CMElementList list;
    list.Add(x.experiments[0]);
    list.Add(x.experiments[2]);
    EXPECT_FALSE(x.daq->Recalculate(list, TRUE));
    const QString path = CDaqProject::GetErrorFilePath();
    const QString text = ReadText(path);
    const QString name = CDAQIO::GetDAQFileName(x.experiments[2]);
    EXPECT_TRUE(text.startsWith(QStringLiteral("\r\n##### FILE NOT FOUND #####\r\n") + name + QStringLiteral("\r\n")))
        << text.toStdString();
    ASSERT_EQ(env.ui().Messages().size(), 2u);
    EXPECT_EQ(env.ui().Messages()[0], ResString(MeasurementIds::RecalcDone));
    EXPECT_TRUE(env.ui().Messages()[1].contains(path));
}

TEST(DAQCalculator, AnEmptyListSucceedsWithoutProgress)
{
    testing_support::TestEnvironment env;
    CDaqProject daq(QStringLiteral("DAQ1"));
    CDAQCalculator calculator(&daq);
    EXPECT_TRUE(calculator.Run());
    EXPECT_TRUE(env.progress().Events().empty());
}

namespace {
// An experiment of a universal-file project (kind 1) with stored results:
// the floor's RPM function at 1000 RPM and one band (100 Hz), and its
// local-point function with three local points of values 2, 9 and 4.
struct Reaveraging {
    Reaveraging()
    {
        daq.SetKind(ElementKind::ExternalDaqProject);
        auto* group = new CVARNOExp(QStringLiteral("G"), &daq, ElementKind::GroupAcousticAcoustic);
        daq.AddChild(group);
        experiment = new CDAQExperiment(QStringLiteral("01"), group);
        group->AddChild(experiment);
        experiment->SetCheck(1);
        experiment->GetExpInfo()->SetSubsystemName(0, QStringLiteral("Floor"));
        experiment->GetExpInfo()->SetSubsystemName(1, QStringLiteral("Cab"));
        CSubsystemLPInfo floor(3), cab(1);
        floor.SetName(QStringLiteral("Floor"));
        cab.SetName(QStringLiteral("Cab"));
        experiment->GetCalcOptions()->GetSubsystemLPInfoList()->Add(floor);
        experiment->GetCalcOptions()->GetSubsystemLPInfoList()->Add(cab);

        std::unique_ptr<CZuRpmFunc> f(CZuRpmFunc::CreateRpmFunc(QStringLiteral("Floor"), 87, nullptr, QStringLiteral("Floor"),
                                                                std::vector<double>{100.0}, std::vector<double>{1000.0}));
        auto m = std::make_unique<CZuRpmMultiVecFunc>(QStringLiteral("LP Floor"), nullptr, ElementKind::LocalPointBandResponse);
        m->SetSubsystemName(QStringLiteral("Floor"));
        auto* table = new CZuSubsystemTable;
        for (const char* n : {"LP#1", "LP#2", "LP#3"})
            table->Add(QString::fromLatin1(n));
        auto* row = new CMultiVectorFunction(QStringLiteral("1000"), table, 1, m.get(), ElementKind::None);
        row->DataIndex(0) = 100.0;
        row->DataValue(0, 0) = 2.0;
        row->DataValue(0, 1) = 9.0;
        row->DataValue(0, 2) = 4.0;
        m->AddRpmData(1000.0, row);
        CMElementList results;
        results.Add(f.get());
        results.Add(m.get());
        experiment->StoreResults(results);
    }

    void SetFlags(std::initializer_list<int> flags)
    {
        CSubsystemLPInfo& floor = experiment->GetCalcOptions()->GetSubsystemLPInfoList()->ElementAt(0);
        int i = 0;
        for (int f : flags)
            floor.SetLPFlag(i++, f);
    }

    CDaqProject daq{QStringLiteral("UF1")};
    CDAQExperiment* experiment = nullptr;
};
} // namespace

TEST(DAQCalculator, ReaveragingUsesTheCheckedLocalPointsOnly)
{
    testing_support::TestEnvironment env;
    Reaveraging r;
    CMElementList list;
    list.Add(r.experiment);
    CDAQCalculator calculator(&r.daq);
    calculator.AddExperiments(list);

    r.SetFlags({1, 0, 1});
    EXPECT_TRUE(calculator.Run());
    CZuRpmFunc* floor = r.experiment->GetFirstSubsystemRpmFunc();
    ASSERT_NE(floor, nullptr);
    ASSERT_EQ(floor->GetRpmCount(), 1);
    EXPECT_EQ(floor->GetRpm(0), 1000.0);
    EXPECT_DOUBLE_EQ(floor->GetValue(0, 0), 3.0);

    r.SetFlags({0, 0, 0});
    calculator.Run();
    EXPECT_EQ(r.experiment->GetFirstSubsystemRpmFunc()->GetValue(0, 0), 0.0);
}

TEST(DAQCalculator, SensorUpdateRescalesChangedSensitivitiesAndReportsUnreadableFiles)
{
    testing_support::TestEnvironment env;
    synthetic::Experiment x(env.tempPath(), ThreeExperiments());
    SaveFiles(x);
    QFile::remove(CDAQIO::GetDAQFilePath(x.experiments[1]));
    // The first floor sensor's sensitivity doubles in the database (10 + 1 -> 22).
    CSensor* sensor = x.m_doc.GetProject()->GetSensorProject()->FindSensor(QStringLiteral("F1-1"));
    ASSERT_NE(sensor, nullptr);
    SENSORINFO info = sensor->GetSensorInfo();
    ASSERT_EQ(info.channel.fSensitivity, 11.0f);
    info.channel.fSensitivity = 22.0f;
    sensor->SetSensorInfo(info);

    CMElementList list;
    for (CDAQExperiment* e : x.experiments)
        list.Add(e);
    CDAQCalculator calculator(x.daq);
    calculator.AddExperiments(list);
    EXPECT_TRUE(calculator.UpdateSensors());
    ASSERT_EQ(calculator.GetErrorList().size(), 1u);
    EXPECT_EQ(calculator.GetErrorList()[0].nCode, CDAQIO::kFileNotFound);
    EXPECT_EQ(calculator.GetErrorList()[0].strText, CDAQIO::GetDAQFileName(x.experiments[1]));
    ASSERT_EQ(env.ui().Messages().size(), 1u);
    EXPECT_TRUE(env.ui().Messages()[0].startsWith(QStringLiteral("#### FAILED TO SAVE DAQ FILE ###\n[1]")));

    CDAQIO reader(x.experiments[0]);
    std::unique_ptr<CExpProject> read(reader.Load());
    ASSERT_TRUE(read);
    auto* datum = dynamic_cast<CExpData*>(read->FindExcitation(QStringLiteral("Floor Panel 1"))->GetDataSet(0)->GetChild(0));
    ASSERT_NE(datum, nullptr);
    const SampleVector original = x.project->FindExcitation(QStringLiteral("Floor Panel 1"))
                                            ->GetDataSet(0)->FindDataByLocalPoint(0)->Samples();
    ASSERT_EQ(datum->GetDataCount(), static_cast<int>(original.size()));
    for (int i : {100, 2000, 9000})
        EXPECT_FLOAT_EQ(datum->GetData()[i], original[static_cast<std::size_t>(i)] * 0.5f);
}

TEST(DAQCalculator, ACancelledSensorUpdateStopsWithoutAMessage)
{
    testing_support::TestEnvironment env;
    synthetic::Experiment x(env.tempPath(), ThreeExperiments());
    CMElementList list;
    for (CDAQExperiment* e : x.experiments)
        list.Add(e);
    env.progress().CancelAfter(1);
    CDAQCalculator calculator(x.daq);
    calculator.AddExperiments(list);
    EXPECT_FALSE(calculator.UpdateSensors());
    EXPECT_TRUE(env.ui().Messages().empty());
}
