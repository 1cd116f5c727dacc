// The demo project made headless from the example model: what it holds,
// that a second call reuses it, and that an older or damaged one is made
// again.
#include "ProjectTestSupport.h"
#include "SmallCarModel.h"
#include "core/project/DemoProjectMaker.h"
#include "support/ChildProcess.h"
#include "support/ExperimentLevels.h"
#include "support/SharedDemo.h"

#include "core/acquisition/OmraChDB.h"
#include "core/analysis/AnalysisFolders.h"
#include "core/channels/Sensor.h"
#include "core/channels/SensorProject.h"
#include "core/common/VerRes.h"
#include "core/elements/StdioFile.h"
#include "core/elements/ZuData.h"
#include "core/measurement/DaqDataCheck.h"
#include "core/measurement/DaqExpGroups.h"
#include "core/measurement/DaqFile.h"
#include "core/measurement/ExpData.h"
#include "core/measurement/ExpProject.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/ExpInfo.h"
#include "core/analysis/AnalysisProject.h"
#include "core/analysis/ZuRpmResultData.h"
#include "core/measurement/CalcProject.h"
#include "core/model/ASEAModelData.h"
#include "core/model/ModelProject.h"
#include "core/modeldb/ModelData.h"
#include "core/measurement/DAQCalculator.h"
#include "core/measurement/DaqProject.h"
#include "core/planning/TLXSensorMapList.h"
#include "core/results/CalcOptions.h"
#include "core/results/ZuOTFunc.h"
#include "core/results/ZuRpmFunc.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "core/project/VARNODoc.h"
#include "core/projectbase/ProjectWindow.h"
#include "core/project/VARNOProject.h"
#include "platform/Digest.h"
#include "platform/Resources.h"
#include "platform/ScopedHook.h"
#include "platform/Settings.h"
#include "support/StatusTexts.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSettings>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <cmath>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <tuple>
#include <utility>
#include <vector>
#include <chrono>
#include <thread>
#include <string_view>
#include <optional>
#include <mutex>
#include <condition_variable>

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

// The first function of that class holding an SPL, depth first.
template <class Function>
Function* FindSpl(CMElement* e)
{
    if (auto* f = dynamic_cast<Function*>(e); f && e->GetKind() == ElementKind::Spl)
        return f;
    for (int i = 0; i < e->GetChildCount(); ++i)
        if (Function* f = FindSpl<Function>(e->GetChild(i)))
            return f;
    return nullptr;
}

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
    const testing_support::SharedDemoUse shared;
    const QString path = shared.path();
    ASSERT_EQ(path, QDir(shared.made().folder()).filePath(QStringLiteral("Demo/Demo.vrn")));
    EXPECT_TRUE(shared.made().told.empty()) << "made at start-up without a word";
    EXPECT_FALSE(shared.made().progressLeftShown);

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

// Every data object read after the model project counted as a new one: a
// project opened and saved again stored a higher data counter each time
// (the demo's 1043 became 1554), so that a look and a save changed the
// file. Opened, saved and opened again, the counter is the one the model
// project stored, and the model project is saved again as it was.
TEST(DemoProjectFile, OpenedAndSavedAgainItKeepsItsDataCounter)
{
    testing_support::TestEnvironment env;
    const testing_support::SharedDemoUse shared;
    const auto read = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QString first = QDir(env.tempPath()).filePath(QStringLiteral("first.vrn"));
    const QString second = QDir(env.tempPath()).filePath(QStringLiteral("second.vrn"));
    DWORD opened = 0;
    {
        CVARNODoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(shared.path()));
        opened = CZuData::GetCreationCount();
        ASSERT_TRUE(doc.SaveDocumentFile(first).ok());
        doc.OnCloseDocument();
    }
    {
        CVARNODoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(first));
        EXPECT_EQ(CZuData::GetCreationCount(), opened);
        ASSERT_TRUE(doc.SaveDocumentFile(second).ok());
        doc.OnCloseDocument();
    }
    // The root's records and the model project, up to the DAQ project's
    // record, read alike (the history at the file's end records each save).
    const QByteArray a = read(first);
    const QByteArray b = read(second);
    const qsizetype daq = a.indexOf("CDaqProject");
    ASSERT_GT(daq, 0);
    EXPECT_EQ(b.indexOf("CDaqProject"), daq);
    EXPECT_TRUE(a.left(daq) == b.left(daq));
}

TEST(DemoProjectFile, SensorsHaveTheirKindsAndLimitsAndExperimentsTheirTimeStamps)
{
    testing_support::TestEnvironment env;
    const testing_support::SharedDemoUse shared;
    const qint64 start = shared.made().startedAt;
    const QString path = shared.path();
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

// The demo's sensor database written as a sensor file reads back whole:
// every sensor, with its values, and nothing told.
TEST(DemoProjectFile, TheDemosSensorFileReadsBackWhole)
{
    testing_support::TestEnvironment env;
    const testing_support::SharedDemoUse shared;
    CVARNODoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(shared.path()));
    const CSensorProject* sensors = doc.GetProject()->GetSensorProject();
    ASSERT_NE(sensors, nullptr);
    const QString file = env.tempPath() + QStringLiteral("/demo-sensors.dat");
    const CoreStatus written = sensors->WriteText(file, QStringLiteral("Demo"));
    ASSERT_TRUE(written.ok()) << written.Text().toStdString();
    CSensorProject read;
    QString title;
    const CoreStatus status = read.ReadText(file, title);
    ASSERT_TRUE(status.ok()) << status.Text().toStdString();
    EXPECT_TRUE(testing_support::ToldIds(status).empty()) << status.Text().toStdString();
    ASSERT_EQ(read.GetSensors().size(), sensors->GetSensors().size());
    EXPECT_EQ(read.GetSensors().size(), 10u);
    for (const CSensor* s : sensors->GetSensors()) {
        const CSensor* back = read.FindSensor(s->GetID());
        ASSERT_NE(back, nullptr) << s->GetID().toStdString();
        EXPECT_EQ(back->GetChannelInfo().fSensitivity, s->GetChannelInfo().fSensitivity);
        EXPECT_EQ(back->GetChannelInfo().fLimit, s->GetChannelInfo().fLimit);
        EXPECT_EQ(back->GetChannelInfo().nUnitCode, s->GetChannelInfo().nUnitCode);
        EXPECT_EQ(back->GetChannelInfo().nGFlag, s->GetChannelInfo().nGFlag);
    }
    doc.OnCloseDocument();
}

TEST(DemoProjectFile, ChannelDatabaseFollowsTwoChannelUnitsAndRoundTrips)
{
    testing_support::TestEnvironment env;
    const testing_support::SharedDemoUse shared;
    const QString path = shared.path();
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

namespace {

// Every file under a folder, by its path there, with its bytes.
std::map<QString, QByteArray> FilesOf(const QString& folder)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[QDir(folder).relativeFilePath(path)] = ReadAll(path);
    }
    return files;
}

// Copies the files of one folder into another, made as needed.
void CopyFiles(const std::map<QString, QByteArray>& files, const QString& to)
{
    for (const auto& [name, bytes] : files) {
        const QString path = QDir(to).filePath(name);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        WriteAll(path, bytes);
    }
}

// The demo's marker as a program of the version before would find it: the
// version one lower, the rest as it stands.
void MarkAsOlder(const QString& projectFolder)
{
    const QString marker = QDir(projectFolder).filePath(QString::fromLatin1(demo::kMarkerFile));
    const QByteArray text = ReadAll(marker);
    ASSERT_TRUE(text.startsWith(QByteArray::number(demo::kVersion) + ' '));
    WriteAll(marker, QByteArray::number(demo::kVersion - 1) + text.mid(text.indexOf(' ')));
}

QString DemoFileIn(const QString& folder, const QString& demoFolder)
{
    return QDir(folder).filePath(demoFolder + QStringLiteral("/Demo.vrn"));
}

} // namespace

// A demo of this version is reused as it is: the same file, even without
// the model at hand, with the user's files beside it and a project file
// the user changed (even into one that no longer reads: it is the user's).
TEST(DemoProjectFile, ADemoOfThisVersionOpensAsTheUserLeftIt)
{
    testing_support::TestEnvironment env;
    const QString path = demo::MakeDemoProjectFile(env.tempPath(), kModel);
    ASSERT_EQ(path, DemoFileIn(env.tempPath(), QStringLiteral("Demo")));
    const QString marker = QDir(env.tempPath()).filePath(QStringLiteral("Demo/Demo.version"));
    ASSERT_TRUE(ReadAll(marker).startsWith(QByteArray::number(demo::kVersion) + ' '));

    const QString stray = QDir(env.tempPath()).filePath(QStringLiteral("Demo/stray.txt"));
    WriteAll(stray, "kept while the demo is current");
    const QByteArray first = ReadAll(path);
    WriteAll(path, first.left(first.size() / 2));
    const std::map<QString, QByteArray> before = FilesOf(QFileInfo(path).absolutePath());
    CoreStatus status;
    EXPECT_EQ(demo::MakeDemoProjectFile(env.tempPath(), QString(), status), path);
    EXPECT_TRUE(status.ok());
    EXPECT_TRUE(testing_support::ToldTexts(status).empty());
    EXPECT_EQ(FilesOf(QFileInfo(path).absolutePath()), before);
    EXPECT_FALSE(QFileInfo::exists(DemoFileIn(env.tempPath(), QStringLiteral("Demo 2"))));
}

// Across a version change, a demo the user worked in stays byte for byte:
// a saved change to its project file, a project file of the user's beside
// it, a recording of the user's in its data folder and a recording made
// again into one of its experiments. The new demo is made beside it, told
// once, and opens.
TEST(DemoProjectFile, TheUsersWorkInAnOlderDemoStaysByteForByteAndTheNewDemoIsMadeBeside)
{
    testing_support::TestEnvironment env;
    const QString path = demo::MakeDemoProjectFile(env.tempPath(), kModel);
    ASSERT_FALSE(path.isEmpty());
    const QString folder = QFileInfo(path).absolutePath();
    {
        CVARNODoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(path));
        CDaqProject* daq = doc.GetProject()->GetDaqProject(0);
        ASSERT_NE(daq, nullptr);
        daq->SetName(QStringLiteral("Renamed by the user"));
        ASSERT_TRUE(doc.OnSaveDocument(path));
        ASSERT_TRUE(doc.OnSaveDocument(QDir(folder).filePath(QStringLiteral("MyCar.vrn"))));
        doc.OnCloseDocument();
    }
    WriteAll(QDir(folder).filePath(QStringLiteral("Data/MyRecording.daq")), QByteArray(4096, 'r'));
    const QStringList recordings = QDir(QDir(folder).filePath(QStringLiteral("Data")))
                                       .entryList({QStringLiteral("S*.daq")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(recordings.isEmpty());
    const QString recordedAgain = QDir(folder).filePath(QStringLiteral("Data/") + recordings.front());
    QByteArray again = ReadAll(recordedAgain);
    again.append("one more data set");
    WriteAll(recordedAgain, again);
    MarkAsOlder(folder);
    const std::map<QString, QByteArray> before = FilesOf(folder);

    CoreStatus status;
    const QString made = demo::MakeDemoProjectFile(env.tempPath(), kModel, status);
    const QString beside = QDir(env.tempPath()).filePath(QStringLiteral("Demo 2"));
    EXPECT_EQ(made, DemoFileIn(env.tempPath(), QStringLiteral("Demo 2")));
    EXPECT_TRUE(status.ok());
    EXPECT_EQ(testing_support::ToldTexts(status),
              std::vector<QString>{FormatResString(demo::DemoIds::MadeBeside, {QDir::toNativeSeparators(beside),
                                                                              QDir::toNativeSeparators(folder)})});
    EXPECT_EQ(FilesOf(folder), before) << "every file of the user's demo as it was";
    CVARNODoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(made));
    EXPECT_EQ(doc.GetProject()->GetDaqProject(0)->GetChildCount() > 0, true);
    doc.OnCloseDocument();

    // The next start opens the new demo and tells nothing.
    const std::map<QString, QByteArray> made2 = FilesOf(beside);
    CoreStatus next;
    EXPECT_EQ(demo::MakeDemoProjectFile(env.tempPath(), kModel, next), made);
    EXPECT_TRUE(testing_support::ToldTexts(next).empty());
    EXPECT_EQ(FilesOf(folder), before);
    EXPECT_EQ(FilesOf(beside), made2);
}

namespace {

// Marks a demo's folder with the version given, the rest of its marker as
// it stands.
void MarkAs(const QString& projectFolder, int version)
{
    const QString marker = QDir(projectFolder).filePath(QString::fromLatin1(demo::kMarkerFile));
    const QByteArray text = ReadAll(marker);
    ASSERT_TRUE(text.startsWith(QByteArray::number(demo::kVersion) + ' '));
    WriteAll(marker, QByteArray::number(version) + text.mid(text.indexOf(' ')));
}

// Cuts a demo's marker short after the bytes that at gives for its text.
void CutMarker(const QString& projectFolder, const std::function<qsizetype(const QByteArray&)>& at)
{
    const QString marker = QDir(projectFolder).filePath(QString::fromLatin1(demo::kMarkerFile));
    const QByteArray text = ReadAll(marker);
    const qsizetype keep = at(text);
    ASSERT_TRUE(keep >= 0 && keep < text.size());
    WriteAll(marker, text.left(keep));
}

// Replaces a file by a FIFO of its name.
void MakeFifo(const QString& path)
{
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0) << std::strerror(errno);
}

// Makes the demo as a start does, while a guard waits for it: when the
// making has not ended after a minute (a read of a FIFO that nothing
// writes into), the guard opens each FIFO given for writing and closes it
// again, so that the read ends and the test fails instead of hanging.
// True when the making ended by itself.
bool MakeUnheld(const QString& folder, const QString& model, const QStringList& fifos, QString& path,
                CoreStatus& status)
{
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    bool held = false;
    std::thread guard([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (ended.wait_for(lock, std::chrono::seconds(60), [&] { return done; }))
            return;
        held = true;
        while (!done) {
            for (const QString& fifo : fifos) {
                const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
            }
            ended.wait_for(lock, std::chrono::seconds(1), [&] { return done; });
        }
    });
    path = demo::MakeDemoProjectFile(folder, model, status);
    {
        const std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    ended.notify_all();
    guard.join();
    return !held;
}

// The names in a folder, hidden ones too.
QStringList NamesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// An older demo is replaced in its own folder only when that holds nothing
// but the files the maker wrote, each a regular file as written, in the
// folders it made for them; else it stays as it is, the new demo is made
// beside, and the message says truly why it stays: a file or folder
// changed or added, a marker of an older program that does not list the
// files, a link or a FIFO, or a demo of a newer version. No link is
// followed: files of the user's elsewhere, of the demo's names, stay byte
// for byte, and a FIFO holds no start.
TEST(DemoProjectFile, AnOlderDemoIsReplacedInPlaceOnlyWhenItHoldsTheMakersFilesUnchanged)
{
    testing_support::TestEnvironment env;
    const testing_support::SharedDemoUse shared; // the files of a demo as made
    const QString made = shared.path();
    ASSERT_FALSE(made.isEmpty());
    const std::map<QString, QByteArray> demoFiles = FilesOf(QFileInfo(made).absolutePath());
    ASSERT_TRUE(demoFiles.count(QStringLiteral("Demo_model.txt")));
    ASSERT_TRUE(demoFiles.count(QStringLiteral("Model/small_car.xml")));
    // The user's own files elsewhere, of the names the demo writes into
    // its Data and Model folders.
    std::map<QString, QByteArray> usersFiles;
    for (const auto& [name, bytes] : demoFiles)
        if (name.startsWith(QLatin1String("Data/")) || name.startsWith(QLatin1String("Model/")))
            usersFiles[name] = "the user's own " + name.toUtf8();
    const auto linkTo = [](const QString& link, const QString& target) {
        ASSERT_TRUE(QDir(link).removeRecursively());
        ASSERT_TRUE(QFile::link(target, link));
    };
    const int older = demo::kVersion - 1;
    const struct {
        const char* name;
        std::function<void(const QString& demoFolder, const QString& elsewhere)> change;
        UINT told; // 0: replaced in place
        int version;
        QStringList fifos;
    } cases[] = {
        {"untouched", [](const QString&, const QString&) {}, 0, older, {}},
        {"a file added", [](const QString& f, const QString&) { WriteAll(QDir(f).filePath(QStringLiteral("Notes.txt")), "mine"); },
         demo::DemoIds::MadeBeside, older, {}},
        {"a file added to its data folder",
         [](const QString& f, const QString&) { WriteAll(QDir(f).filePath(QStringLiteral("Data/Mine.daq")), "mine"); },
         demo::DemoIds::MadeBeside, older, {}},
        {"an empty folder of the user's",
         [](const QString& f, const QString&) { ASSERT_TRUE(QDir(f).mkpath(QStringLiteral("Photos/Cabin"))); },
         demo::DemoIds::MadeBeside, older, {}},
        {"a file of the demo changed",
         [](const QString& f, const QString&) {
             const QString file = QDir(f).filePath(QStringLiteral("Demo_model.txt"));
             WriteAll(file, ReadAll(file) + "# my note\r\n");
         },
         demo::DemoIds::MadeBeside, older, {}},
        {"a marker that lists no file",
         [](const QString& f, const QString&) {
             const QString marker = QDir(f).filePath(QString::fromLatin1(demo::kMarkerFile));
             const QByteArray text = ReadAll(marker);
             WriteAll(marker, text.left(text.indexOf('\n') + 1));
         },
         demo::DemoIds::MadeBesideUnlisted, older, {}},
        {"an untouched demo of a newer version", [](const QString&, const QString&) {}, demo::DemoIds::MadeBesideNewer,
         demo::kVersion + 1, {}},
        {"its data folder a link to the user's folder elsewhere",
         [&](const QString& f, const QString& elsewhere) {
             linkTo(QDir(f).filePath(QStringLiteral("Data")), QDir(elsewhere).filePath(QStringLiteral("Data")));
         },
         demo::DemoIds::MadeBesideForeign, older, {}},
        {"its model folder a link to the user's folder elsewhere",
         [&](const QString& f, const QString& elsewhere) {
             linkTo(QDir(f).filePath(QStringLiteral("Model")), QDir(elsewhere).filePath(QStringLiteral("Model")));
         },
         demo::DemoIds::MadeBesideForeign, older, {}},
        {"a FIFO of a name its marker lists",
         [](const QString& f, const QString&) { MakeFifo(QDir(f).filePath(QStringLiteral("Demo_model.txt"))); },
         demo::DemoIds::MadeBesideForeign, older, {QStringLiteral("Demo/Demo_model.txt")}},
        {"its marker a FIFO",
         [](const QString& f, const QString&) { MakeFifo(QDir(f).filePath(QString::fromLatin1(demo::kMarkerFile))); },
         demo::DemoIds::MadeBesideForeign, older, {QStringLiteral("Demo/") + QString::fromLatin1(demo::kMarkerFile)}},
        // A marker that cannot be read says nothing of the demo's version
        // or files, and is told as such.
        {"its marker cut short to the first digit of its version",
         [](const QString& f, const QString&) { CutMarker(f, [](const QByteArray&) { return 1; }); },
         demo::DemoIds::MadeBesideUnreadable, older, {}},
        {"its marker cut short within its first line",
         [](const QString& f, const QString&) { CutMarker(f, [](const QByteArray& t) { return t.indexOf('\n') / 2; }); },
         demo::DemoIds::MadeBesideUnreadable, older, {}},
        {"its marker cut short within a file's line",
         [](const QString& f, const QString&) {
             CutMarker(f, [](const QByteArray& t) { return t.indexOf('\n', t.indexOf('\n') + 1) + 20; });
         },
         demo::DemoIds::MadeBesideUnreadable, older, {}},
        // Only the record of a making under way names what its step writes.
        {"a file of its marker named as being written",
         [](const QString& f, const QString&) {
             const QString marker = QDir(f).filePath(QString::fromLatin1(demo::kMarkerFile));
             QByteArray text = ReadAll(marker);
             const qsizetype at = text.indexOf('\n') + 1;
             WriteAll(marker, text.left(at) + "writing" + text.mid(text.indexOf(' ', at)));
         },
         demo::DemoIds::MadeBesideUnreadable, older, {}},
        {"its marker empty", [](const QString& f, const QString&) { CutMarker(f, [](const QByteArray&) { return 0; }); },
         demo::DemoIds::MadeBesideUnreadable, older, {}},
        {"its marker gone",
         [](const QString& f, const QString&) { ASSERT_TRUE(QFile::remove(QDir(f).filePath(QString::fromLatin1(demo::kMarkerFile)))); },
         demo::DemoIds::MadeBesideUnreadable, older, {}},
        // One line of the marker edited: a file differs from what the
        // marker records, which may be the marker's change.
        {"a digit of a file's digest in its marker edited",
         [](const QString& f, const QString&) {
             const QString marker = QDir(f).filePath(QString::fromLatin1(demo::kMarkerFile));
             QByteArray text = ReadAll(marker);
             const qsizetype at = text.indexOf('\n') + 1;
             text[at] = text[at] == '0' ? '1' : '0';
             WriteAll(marker, text);
         },
         demo::DemoIds::MadeBeside, older, {}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = QDir(env.tempPath()).filePath(QStringLiteral("case%1").arg(++n));
        const QString old = QDir(folder).filePath(QStringLiteral("Demo"));
        const QString elsewhere = QDir(env.tempPath()).filePath(QStringLiteral("elsewhere%1").arg(n));
        CopyFiles(demoFiles, old);
        CopyFiles(usersFiles, elsewhere);
        MarkAs(old, c.version);
        c.change(old, elsewhere);
        const std::map<QString, QByteArray> before = FilesOf(old);
        const std::map<QString, QByteArray> elsewhereBefore = FilesOf(elsewhere);
        const QStringList oldNames = NamesIn(old);
        QStringList fifos;
        for (const QString& fifo : c.fifos)
            fifos << QDir(folder).filePath(fifo);
        CoreStatus status;
        QString path;
        EXPECT_TRUE(MakeUnheld(folder, kModel, fifos, path, status)) << "a FIFO held the start";
        const QString marker = QDir(QFileInfo(path).absolutePath()).filePath(QString::fromLatin1(demo::kMarkerFile));
        EXPECT_TRUE(ReadAll(marker).startsWith(QByteArray::number(demo::kVersion) + ' '));
        EXPECT_EQ(FilesOf(elsewhere), elsewhereBefore) << "the user's files elsewhere as they were";
        if (c.told == 0) {
            EXPECT_EQ(path, DemoFileIn(folder, QStringLiteral("Demo")));
            EXPECT_TRUE(testing_support::ToldTexts(status).empty());
            EXPECT_EQ(NamesIn(folder), QStringList{QStringLiteral("Demo")}) << "nothing left beside";
            std::map<QString, QByteArray> now = FilesOf(old);
            EXPECT_EQ(now.size(), demoFiles.size()) << "the demo's files, none left over";
        } else {
            const QString beside = QDir(folder).filePath(QStringLiteral("Demo 2"));
            EXPECT_EQ(path, DemoFileIn(folder, QStringLiteral("Demo 2")));
            EXPECT_EQ(testing_support::ToldTexts(status),
                      std::vector<QString>{FormatResString(
                          c.told, {QDir::toNativeSeparators(beside), QDir::toNativeSeparators(old)})});
            EXPECT_EQ(FilesOf(old), before);
            EXPECT_EQ(NamesIn(old), oldNames);
            if (c.told == demo::DemoIds::MadeBeside) {
                // Files that differ from the marker's record: the message
                // names the marker, which may be what changed.
                EXPECT_TRUE(testing_support::ToldTexts(status).front().contains(QString::fromLatin1(demo::kMarkerFile)));
            }
            if (c.name == std::string_view("an empty folder of the user's")) {
                EXPECT_TRUE(QFileInfo(QDir(old).filePath(QStringLiteral("Photos/Cabin"))).isDir());
            }
        }
    }
}

// A "Demo" that is a link to a folder elsewhere is not followed, even to
// an older demo there as the maker wrote it: the new demo is made in a
// folder of its own beside, and every file elsewhere stays byte for byte.
TEST(DemoProjectFile, ADemoFolderThatIsALinkIsPassedOver)
{
    testing_support::TestEnvironment env;
    const testing_support::SharedDemoUse shared; // the files of a demo as made
    const QString made = shared.path();
    ASSERT_FALSE(made.isEmpty());
    const QString elsewhere = QDir(env.tempPath()).filePath(QStringLiteral("elsewhere/Demo"));
    CopyFiles(FilesOf(QFileInfo(made).absolutePath()), elsewhere);
    MarkAs(elsewhere, demo::kVersion - 1);
    const std::map<QString, QByteArray> before = FilesOf(elsewhere);
    const QString folder = QDir(env.tempPath()).filePath(QStringLiteral("start"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::link(elsewhere, QDir(folder).filePath(QStringLiteral("Demo"))));

    CoreStatus status;
    EXPECT_EQ(demo::MakeDemoProjectFile(folder, kModel, status), DemoFileIn(folder, QStringLiteral("Demo 2")));
    EXPECT_TRUE(status.ok());
    EXPECT_EQ(FilesOf(elsewhere), before);
    EXPECT_TRUE(QFileInfo(QDir(folder).filePath(QStringLiteral("Demo"))).isSymLink());
}

// A "Demo" that is no folder of its own (a link to one, a FIFO, a file) is
// neither followed nor written over: the demo is made beside it, and the
// message says so, once.
TEST(DemoProjectFile, ADemoNameThatIsNoFolderIsPassedOverAndTold)
{
    testing_support::TestEnvironment env;
    const QString elsewhere = QDir(env.tempPath()).filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const struct {
        const char* name;
        std::function<void(const QString& demo)> make;
    } cases[] = {
        {"a link to a folder", [&](const QString& d) { ASSERT_TRUE(QFile::link(elsewhere, d)); }},
        {"a FIFO", [](const QString& d) { ASSERT_EQ(::mkfifo(QFile::encodeName(d).constData(), 0600), 0); }},
        {"a file", [](const QString& d) { WriteAll(d, "the user's own"); }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = QDir(env.tempPath()).filePath(QStringLiteral("case%1").arg(++n));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString named = QDir(folder).filePath(QStringLiteral("Demo"));
        c.make(named);
        CoreStatus status;
        EXPECT_EQ(demo::MakeDemoProjectFile(folder, kModel, status), DemoFileIn(folder, QStringLiteral("Demo 2")));
        EXPECT_TRUE(status.ok());
        EXPECT_EQ(testing_support::ToldTexts(status),
                  std::vector<QString>{FormatResString(demo::DemoIds::MadeBesideNotAFolder,
                                                       {QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("Demo 2"))),
                                                        QDir::toNativeSeparators(named)})});
        CoreStatus next;
        EXPECT_EQ(demo::MakeDemoProjectFile(folder, kModel, next), DemoFileIn(folder, QStringLiteral("Demo 2")));
        EXPECT_TRUE(testing_support::ToldTexts(next).empty());
    }
    EXPECT_TRUE(NamesIn(elsewhere).isEmpty());
}

namespace {

// Writes the files into a folder as a making of this version does until it
// is cut short: with the record of what it wrote so far (each file's
// SHA-256 digest, worked out here) and of what the step under way writes
// (writing), and no marker.
void WriteHalfMade(const std::map<QString, QByteArray>& files, const QString& to, const QStringList& writing = {})
{
    CopyFiles(files, to);
    QByteArray record = QByteArray::number(demo::kVersion) + ' ' + QByteArray(64, '0') + '\n';
    for (const auto& [name, bytes] : files)
        record += digest::Sha256(bytes).toHex() + ' ' + name.toUtf8() + '\n';
    for (const QString& name : writing)
        record += "writing " + name.toUtf8() + '\n';
    ASSERT_TRUE(QDir().mkpath(to));
    WriteAll(QDir(to).filePath(QString::fromLatin1(demo::kMakingFile)), record);
}

// The making's record left beside a demo made whole, as its marker lists
// it (the program ended before the record went).
void LeaveMakingsRecord(const QString& projectFolder)
{
    const QByteArray record = QByteArray::number(demo::kVersion) + ' ' + QByteArray(64, '0') + '\n';
    WriteAll(QDir(projectFolder).filePath(QString::fromLatin1(demo::kMakingFile)), record);
    const QString marker = QDir(projectFolder).filePath(QString::fromLatin1(demo::kMarkerFile));
    QList<QByteArray> lines = ReadAll(marker).split('\n');
    const QByteArray listed = ' ' + QByteArray(demo::kMakingFile);
    const auto line = std::find_if(lines.begin(), lines.end(), [&](const QByteArray& l) { return l.endsWith(listed); });
    ASSERT_NE(line, lines.end()) << "the marker lists the making's record";
    *line = digest::Sha256(record).toHex() + listed;
    WriteAll(marker, lines.join('\n'));
}

// The files of a demo as made, without its marker.
std::map<QString, QByteArray> WithoutMarker(std::map<QString, QByteArray> files)
{
    files.erase(QString::fromLatin1(demo::kMarkerFile));
    return files;
}

// The message that an older demo waits beside a making cut short, and the
// one that tells where the new demo was made and why the folder stays.
std::vector<QString> BothTold(const QString& folder, UINT keptWhy)
{
    const QString own = QDir(folder).filePath(QStringLiteral("Demo"));
    const QString aside = QDir(folder).filePath(QStringLiteral(".Demo.older"));
    const QString beside = QDir(folder).filePath(QStringLiteral("Demo 2"));
    return {FormatResString(demo::DemoIds::HalfMadeOlderAside, {QDir::toNativeSeparators(own), QDir::toNativeSeparators(aside)}),
            FormatResString(keptWhy, {QDir::toNativeSeparators(beside), QDir::toNativeSeparators(own)})};
}

} // namespace

// The program ended (killed) while it replaced an older demo: the older
// demo waits beside under its other name, and its folder holds what the
// making wrote so far (with the record of it), or nothing, or this
// version's demo made whole. The next start puts the older demo back
// before anything else (what the making wrote goes) and replaces it as
// usual; beside a demo made whole the older demo's remaining files go.
// Nothing is left beside, nothing is told. Where the making's folder holds
// anything its record does not tell (files without a record, a file of
// another's, a link), nothing there goes: the older demo stays beside byte
// for byte, the new demo is made in the next folder, and the messages say
// where both are.
TEST(DemoProjectFile, AReplacementCutShortIsPutRightAtTheNextStart)
{
    ASSERT_TRUE(testing_support::UseEnglishBundle());
    testing_support::TestEnvironment env;
    const testing_support::SharedDemoUse shared; // the files of a demo as made
    ASSERT_FALSE(shared.path().isEmpty());
    const std::map<QString, QByteArray> demoFiles = FilesOf(QFileInfo(shared.path()).absolutePath());
    const QString marker = QString::fromLatin1(demo::kMarkerFile);
    // The files a making writes before its project file and marker.
    std::map<QString, QByteArray> halfMade;
    for (const auto& [name, bytes] : demoFiles)
        if (name.startsWith(QLatin1String("Model/")) || name == QLatin1String("Demo_model.txt")
            || name.endsWith(QLatin1String(".daq")))
            halfMade[name] = bytes;
    ASSERT_FALSE(halfMade.empty());
    // A write of the making killed in the middle: its temporary file left
    // beside the project file, held by a writer at work in another
    // instance (heldBy) or by nobody.
    int heldBy = -1;
    const auto killedWrite = [&](const QString& d, bool held) {
        WriteHalfMade(WithoutMarker(demoFiles), d);
        const QString left = QDir(d).filePath(QStringLiteral(".Demo.vrn.varno-save-AbC123"));
        WriteAll(left, "half a project");
        if (held) {
            heldBy = ::open(QFile::encodeName(left).constData(), O_RDONLY | O_CLOEXEC);
            ASSERT_EQ(::flock(heldBy, LOCK_EX | LOCK_NB), 0);
        }
    };
    const struct {
        const char* name;
        std::function<void(const QString& demo, const QString& aside)> cut;
        UINT keptWhy; // 0: put back; else the older demo stays beside, told with this
    } cases[] = {
        {"before the new folder was made", [](const QString&, const QString&) {}, 0},
        {"with the new folder empty", [](const QString& d, const QString&) { ASSERT_TRUE(QDir().mkpath(d)); }, 0},
        {"halfway through the making", [&](const QString& d, const QString&) { WriteHalfMade(halfMade, d); }, 0},
        {"in the middle of a write, its temporary file left",
         [&](const QString& d, const QString&) { killedWrite(d, false); }, 0},
        {"in the middle of a write, its temporary file held by a writer at work",
         [&](const QString& d, const QString&) { killedWrite(d, true); }, demo::DemoIds::MadeBesideHalfMade},
        {"with the project file written, the marker not",
         [&](const QString& d, const QString&) { WriteHalfMade(WithoutMarker(demoFiles), d); }, 0},
        {"with the new demo made whole, its making's record not yet gone",
         [&](const QString& d, const QString&) {
             CopyFiles(demoFiles, d);
             LeaveMakingsRecord(d);
         },
         0},
        {"with the new demo made whole, the older partly removed",
         [&](const QString& d, const QString& aside) {
             CopyFiles(demoFiles, d);
             for (const auto& [name, bytes] : halfMade)
                 ASSERT_TRUE(QFile::remove(QDir(aside).filePath(name)));
         },
         0},
        {"halfway through the making, without its record",
         [&](const QString& d, const QString&) { CopyFiles(halfMade, d); }, demo::DemoIds::MadeBesideUnreadable},
        {"with a file its record does not list",
         [&](const QString& d, const QString&) {
             WriteHalfMade(halfMade, d);
             WriteAll(QDir(d).filePath(QStringLiteral("Notes.txt")), "mine");
         },
         demo::DemoIds::MadeBesideHalfMade},
        {"with a file changed since its record",
         [&](const QString& d, const QString&) {
             WriteHalfMade(halfMade, d);
             WriteAll(QDir(d).filePath(QStringLiteral("Demo_model.txt")), "changed");
         },
         demo::DemoIds::MadeBesideHalfMade},
        {"with a link in the new folder",
         [&](const QString& d, const QString&) {
             WriteHalfMade(halfMade, d);
             ASSERT_TRUE(QFile::link(QDir(env.tempPath()).filePath(QStringLiteral("nowhere")), QDir(d).filePath(QStringLiteral("link"))));
         },
         demo::DemoIds::MadeBesideHalfMade},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = QDir(env.tempPath()).filePath(QStringLiteral("case%1").arg(++n));
        const QString own = QDir(folder).filePath(QStringLiteral("Demo"));
        const QString aside = QDir(folder).filePath(QStringLiteral(".Demo.older"));
        CopyFiles(demoFiles, aside);
        MarkAs(aside, demo::kVersion - 1);
        c.cut(own, aside);
        const std::map<QString, QByteArray> asideBefore = FilesOf(aside);
        const std::map<QString, QByteArray> ownBefore = FilesOf(own);
        const QStringList ownNames = NamesIn(own);
        CoreStatus status;
        const QString path = demo::MakeDemoProjectFile(folder, kModel, status);
        if (c.keptWhy == 0) {
            EXPECT_EQ(path, DemoFileIn(folder, QStringLiteral("Demo")));
            EXPECT_TRUE(testing_support::ToldTexts(status).empty());
            EXPECT_EQ(NamesIn(folder), QStringList{QStringLiteral("Demo")}) << "nothing left beside";
            EXPECT_EQ(FilesOf(own).size(), demoFiles.size()) << "the demo's files, none left over";
            EXPECT_TRUE(ReadAll(QDir(own).filePath(marker)).startsWith(QByteArray::number(demo::kVersion) + ' '));
        } else {
            EXPECT_EQ(FilesOf(aside), asideBefore) << "the older demo whole where it waits";
            EXPECT_EQ(FilesOf(own), ownBefore) << "nothing of the cut-short folder goes";
            EXPECT_EQ(NamesIn(own), ownNames);
            EXPECT_EQ(path, DemoFileIn(folder, QStringLiteral("Demo 2")));
            EXPECT_TRUE(status.ok());
            EXPECT_EQ(testing_support::ToldTexts(status), BothTold(folder, c.keptWhy));
            // The next start opens that demo and tells again where the older waits.
            CoreStatus next;
            EXPECT_EQ(demo::MakeDemoProjectFile(folder, kModel, next), path);
            EXPECT_EQ(testing_support::ToldTexts(next), std::vector<QString>{BothTold(folder, c.keptWhy).front()});
            EXPECT_EQ(FilesOf(aside), asideBefore);
            EXPECT_EQ(FilesOf(own), ownBefore);
        }
        if (heldBy >= 0)
            ::close(std::exchange(heldBy, -1));
    }
}

// The program ended (killed) after the project file of the demo that
// replaces an older one was written, before the marker; the user opened
// that demo in a normal start, changed and saved it, and kept a recording
// and notes there. The next start removes none of it: every file of the
// user's folder stays byte for byte, the older demo stays whole where it
// waits, this version's demo is made beside, and the user is told where
// both are.
TEST(DemoProjectFile, TheUsersWorkInADemoWhoseReplacementWasCutShortStays)
{
    ASSERT_TRUE(testing_support::UseEnglishBundle());
    testing_support::TestEnvironment env;
    const testing_support::SharedDemoUse shared; // the files of a demo as made
    ASSERT_FALSE(shared.path().isEmpty());
    const std::map<QString, QByteArray> demoFiles = FilesOf(QFileInfo(shared.path()).absolutePath());
    const QString folder = QDir(env.tempPath()).filePath(QStringLiteral("start"));
    const QString own = QDir(folder).filePath(QStringLiteral("Demo"));
    const QString aside = QDir(folder).filePath(QStringLiteral(".Demo.older"));
    CopyFiles(demoFiles, aside);
    MarkAs(aside, demo::kVersion - 1);
    WriteHalfMade(WithoutMarker(demoFiles), own);
    {
        CVARNODoc doc;
        const QString path = QDir(own).filePath(QStringLiteral("Demo.vrn"));
        ASSERT_TRUE(doc.OnOpenDocument(path));
        CDaqProject* daq = doc.GetProject()->GetDaqProject(0);
        ASSERT_NE(daq, nullptr);
        daq->SetName(QStringLiteral("Renamed by the user"));
        ASSERT_TRUE(doc.OnSaveDocument(path));
        doc.OnCloseDocument();
    }
    WriteAll(QDir(own).filePath(QStringLiteral("Data/MyRecording.daq")), QByteArray(700 * 1024, 'r'));
    WriteAll(QDir(own).filePath(QStringLiteral("Notes.txt")), "what I found");
    const std::map<QString, QByteArray> ownBefore = FilesOf(own);
    const std::map<QString, QByteArray> asideBefore = FilesOf(aside);

    CoreStatus status;
    EXPECT_EQ(demo::MakeDemoProjectFile(folder, kModel, status), DemoFileIn(folder, QStringLiteral("Demo 2")));
    EXPECT_EQ(FilesOf(own), ownBefore) << "every file of the user's as it was";
    EXPECT_EQ(FilesOf(aside), asideBefore) << "the older demo whole where it waits";
    EXPECT_TRUE(status.ok());
    EXPECT_EQ(testing_support::ToldTexts(status), BothTold(folder, demo::DemoIds::MadeBesideHalfMade));
}

// A first making cut short leaves a "Demo" with no marker. Holding only
// what its record tells, unchanged, it is made again in its own folder
// without a word; else nothing of it goes, the demo is made in "Demo 2",
// and the message says where the cut-short demo is (also one cut short by
// a program that kept no record of its making).
TEST(DemoProjectFile, AFirstMakingCutShortIsMadeAgainOrToldWhereItIs)
{
    ASSERT_TRUE(testing_support::UseEnglishBundle());
    testing_support::TestEnvironment env;
    const testing_support::SharedDemoUse shared; // the files of a demo as made
    ASSERT_FALSE(shared.path().isEmpty());
    const std::map<QString, QByteArray> demoFiles = FilesOf(QFileInfo(shared.path()).absolutePath());
    std::map<QString, QByteArray> halfMade;
    for (const auto& [name, bytes] : demoFiles)
        if (name.startsWith(QLatin1String("Model/")) || name == QLatin1String("Demo_model.txt"))
            halfMade[name] = bytes;
    ASSERT_FALSE(halfMade.empty());
    const struct {
        const char* name;
        std::function<void(const QString& demo)> cut;
        UINT told; // 0: made again in "Demo"
    } cases[] = {
        {"untouched, with its record", [&](const QString& d) { WriteHalfMade(halfMade, d); }, 0},
        {"with its project file written, untouched", [&](const QString& d) { WriteHalfMade(WithoutMarker(demoFiles), d); }, 0},
        {"with a killed write's temporary file left",
         [&](const QString& d) {
             WriteHalfMade(halfMade, d);
             WriteAll(QDir(d).filePath(QStringLiteral(".Demo_model.txt.varno-kept-x1y2z3")), "old bytes kept aside");
         },
         0},
        {"cut short in a step that makes a folder its record names",
         [&](const QString& d) {
             WriteHalfMade(halfMade, d, {QStringLiteral("Data/")});
             ASSERT_TRUE(QDir().mkpath(QDir(d).filePath(QStringLiteral("Data"))));
         },
         0},
        {"cut short in a step whose files its record names, one of them written",
         [&](const QString& d) {
             WriteHalfMade(halfMade, d, {QStringLiteral("Data/Demo_1.unv"), QStringLiteral("Data/Demo_2.unv")});
             ASSERT_TRUE(QDir().mkpath(QDir(d).filePath(QStringLiteral("Data"))));
             WriteAll(QDir(d).filePath(QStringLiteral("Data/Demo_1.unv")), "a universal file");
         },
         0},
        {"with the user's notes beside",
         [&](const QString& d) {
             WriteHalfMade(halfMade, d);
             WriteAll(QDir(d).filePath(QStringLiteral("Notes.txt")), "mine");
         },
         demo::DemoIds::MadeBesideHalfMade},
        {"with the user's notes beside what its record names as being written",
         [&](const QString& d) {
             WriteHalfMade(halfMade, d, {QStringLiteral("Data/Demo_1.unv")});
             ASSERT_TRUE(QDir().mkpath(QDir(d).filePath(QStringLiteral("Data"))));
             WriteAll(QDir(d).filePath(QStringLiteral("Data/Demo_1.unv")), "a universal file");
             WriteAll(QDir(d).filePath(QStringLiteral("Data/Notes.txt")), "mine");
         },
         demo::DemoIds::MadeBesideHalfMade},
        {"without its record, no project file yet", [&](const QString& d) { CopyFiles(halfMade, d); },
         demo::DemoIds::MadeBesideUnreadable},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = QDir(env.tempPath()).filePath(QStringLiteral("case%1").arg(++n));
        const QString own = QDir(folder).filePath(QStringLiteral("Demo"));
        c.cut(own);
        const std::map<QString, QByteArray> before = FilesOf(own);
        CoreStatus status;
        const QString path = demo::MakeDemoProjectFile(folder, kModel, status);
        EXPECT_TRUE(status.ok());
        if (c.told == 0) {
            EXPECT_EQ(path, DemoFileIn(folder, QStringLiteral("Demo")));
            EXPECT_TRUE(testing_support::ToldTexts(status).empty());
            EXPECT_EQ(NamesIn(folder), QStringList{QStringLiteral("Demo")}) << "nothing left beside";
            EXPECT_EQ(FilesOf(own).size(), demoFiles.size()) << "the demo's files, none left over";
        } else {
            const QString beside = QDir(folder).filePath(QStringLiteral("Demo 2"));
            EXPECT_EQ(path, DemoFileIn(folder, QStringLiteral("Demo 2")));
            EXPECT_EQ(testing_support::ToldTexts(status),
                      std::vector<QString>{FormatResString(c.told, {QDir::toNativeSeparators(beside), QDir::toNativeSeparators(own)})});
            EXPECT_EQ(FilesOf(own), before);
        }
    }
}

namespace killed_making {

// The writer's syncs of the files it writes, counted in a process that is
// killed at the one given (0: none).
int g_syncs = 0;
int g_killAt = 0;

int CountingSync(int fd)
{
    if (++g_syncs == g_killAt)
        ::kill(::getpid(), SIGKILL);
    return ::fsync(fd);
}

// Makes the demo into the folder as a start does, counting the writer's
// syncs and killed at the one given (0: none); gives the syncs counted.
int MakeCounting(const QString& folder, int killAt)
{
    g_syncs = 0;
    g_killAt = killAt;
    SaveFileSystemCalls calls{};
    calls.fsync = CountingSync;
    const CScopedHook counting = InstallHook(SetSaveFileSystemCalls, calls);
    (void)demo::MakeDemoProjectFile(folder, kModel);
    return g_syncs;
}

// The same in a child process of its own; true when it was killed.
bool MadeKilledAt(const QString& folder, int sync)
{
    const int state = testing_support::RunInChildToItsEnd([&] { (void)MakeCounting(folder, sync); });
    return WIFSIGNALED(state) && WTERMSIG(state) == SIGKILL;
}

QStringList NamesOf(const std::map<QString, QByteArray>& files)
{
    QStringList names;
    for (const auto& entry : files)
        names << entry.first;
    return names;
}

} // namespace killed_making

// The program killed at any moment of a first making, or of one that
// replaces an older demo (at each of the writer's syncs: a file's bytes
// written, not yet in place, every file before it in place, the making's
// record among them): the next start puts it right before anything else.
// The older demo is back in its folder byte for byte (a start whose
// example model is missing stops there), what the making wrote is gone,
// and the demo is made whole in "Demo", with nothing told and nothing of
// the program's own left beside it or hidden in it. A file of the user's
// added to the folder after the kill keeps everything there as it is.
TEST(DemoProjectFile, AMakingKilledAtAnyOfItsWritesIsPutRightAtTheNextStart)
{
    using killed_making::MadeKilledAt;
    using killed_making::NamesOf;
    ASSERT_TRUE(testing_support::UseEnglishBundle());
    testing_support::TestEnvironment env;
    const testing_support::SharedDemoUse shared; // the files of a demo as made
    ASSERT_FALSE(shared.path().isEmpty());
    const std::map<QString, QByteArray> demoFiles = FilesOf(QFileInfo(shared.path()).absolutePath());
    const int syncs = killed_making::MakeCounting(QDir(env.tempPath()).filePath(QStringLiteral("counted")), 0);
    ASSERT_GT(syncs, static_cast<int>(demoFiles.size())) << "a sync per file, and the making's record besides";
    const QString missing = QDir(env.tempPath()).filePath(QStringLiteral("nowhere/small_car.xml"));
    const auto notMade = [&](const QString& demoFolder) {
        return FormatResString(demo::DemoIds::NotMade,
                               {QDir::toNativeSeparators(demoFolder),
                                FormatResString(demo::DemoIds::NoModelFile, {QDir::toNativeSeparators(missing)})});
    };
    for (const bool replacing : {false, true}) {
        for (int at = 1; at <= syncs; ++at) {
            SCOPED_TRACE(std::string(replacing ? "replacing an older demo" : "a first making") + ", killed at sync "
                         + std::to_string(at) + " of " + std::to_string(syncs));
            const QString folder =
                QDir(env.tempPath()).filePath(QStringLiteral("%1-%2").arg(replacing ? "replacing" : "first").arg(at));
            const QString own = QDir(folder).filePath(QStringLiteral("Demo"));
            if (replacing) {
                CopyFiles(demoFiles, own);
                MarkAs(own, demo::kVersion - 1);
            }
            const std::map<QString, QByteArray> older = FilesOf(own);
            ASSERT_TRUE(MadeKilledAt(folder, at));

            // The user's notes put into a copy of what the kill left.
            const QString users = folder + QStringLiteral(" with notes");
            CopyFiles(FilesOf(folder), users);
            ASSERT_TRUE(QDir().mkpath(QDir(users).filePath(QStringLiteral("Demo"))));
            WriteAll(QDir(users).filePath(QStringLiteral("Demo/Notes.txt")), "mine");
            const std::map<QString, QByteArray> usersBefore = FilesOf(users);
            CoreStatus kept;
            EXPECT_TRUE(demo::MakeDemoProjectFile(users, missing, kept).isEmpty());
            EXPECT_EQ(FilesOf(users), usersBefore) << "everything in the user's folder as it was";
            const std::vector<QString> keptTold = testing_support::ToldTexts(kept);
            ASSERT_FALSE(keptTold.empty());
            EXPECT_EQ(keptTold.back().toStdString(), notMade(QDir(users).filePath(QStringLiteral("Demo 2"))).toStdString())
                << "the demo goes beside";
            if (replacing) {
                EXPECT_EQ(keptTold.front(),
                          FormatResString(demo::DemoIds::HalfMadeOlderAside,
                                          {QDir::toNativeSeparators(QDir(users).filePath(QStringLiteral("Demo"))),
                                           QDir::toNativeSeparators(QDir(users).filePath(QStringLiteral(".Demo.older")))}));
            }

            if (replacing) {
                CoreStatus back;
                EXPECT_TRUE(demo::MakeDemoProjectFile(folder, missing, back).isEmpty());
                EXPECT_EQ(NamesIn(folder).join(QStringLiteral(", ")).toStdString(), "Demo")
                    << "the older demo back, nothing beside";
                EXPECT_EQ(FilesOf(own), older) << "the older demo byte for byte";
                EXPECT_EQ(testing_support::ToldTexts(back), std::vector<QString>{notMade(own)});
            }
            CoreStatus status;
            EXPECT_EQ(demo::MakeDemoProjectFile(folder, kModel, status).toStdString(),
                      DemoFileIn(folder, QStringLiteral("Demo")).toStdString());
            EXPECT_TRUE(testing_support::ToldTexts(status).empty())
                << testing_support::ToldTexts(status).front().toStdString();
            EXPECT_EQ(NamesIn(folder).join(QStringLiteral(", ")).toStdString(), "Demo") << "nothing left beside";
            EXPECT_EQ(NamesOf(FilesOf(own)).join(QStringLiteral(", ")).toStdString(),
                      NamesOf(demoFiles).join(QStringLiteral(", ")).toStdString())
                << "the demo's files, nothing left hidden";
            EXPECT_TRUE(ReadAll(QDir(own).filePath(QString::fromLatin1(demo::kMarkerFile)))
                            .startsWith(QByteArray::number(demo::kVersion) + ' '));
            if (HasFailure())
                return; // one moment told is enough
        }
    }
}

// An older demo that is to be replaced goes only once the new demo is made
// whole: a making that fails halfway (the example model missing, a full
// disk, or an older demo whose files cannot be removed) leaves the older
// demo byte for byte in its folder and nothing beside it; a later making
// replaces it in place.
TEST(DemoProjectFile, AReplacementThatFailsLeavesTheOlderDemoWhole)
{
    testing_support::TestEnvironment env;
    const testing_support::SharedDemoUse shared; // the files of a demo as made
    const QString made = shared.path();
    ASSERT_FALSE(made.isEmpty());
    const std::map<QString, QByteArray> demoFiles = FilesOf(QFileInfo(made).absolutePath());
    const QString missing = QDir(env.tempPath()).filePath(QStringLiteral("nowhere/small_car.xml"));
    const struct {
        const char* name;
        QString model;
        long long sizeLimit; // -1: none
        bool readOnly;
    } cases[] = {
        {"the example model missing", missing, -1, false},
        {"a full disk", kModel, 200000, false},
        {"its top folder read-only", kModel, -1, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = QDir(env.tempPath()).filePath(QStringLiteral("case%1").arg(++n));
        const QString old = QDir(folder).filePath(QStringLiteral("Demo"));
        CopyFiles(demoFiles, old);
        MarkAs(old, demo::kVersion - 1);
        const std::map<QString, QByteArray> before = FilesOf(old);
        if (c.readOnly) {
            ASSERT_TRUE(QFile::setPermissions(old, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            QFile probe(QDir(old).filePath(QStringLiteral("probe")));
            if (probe.open(QIODevice::WriteOnly)) { // a user who writes every folder (root)
                probe.remove();
                QFile::setPermissions(old, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
                continue;
            }
        }
        CoreStatus status;
        {
            std::optional<testing_support::FileSizeLimit> full;
            if (c.sizeLimit >= 0)
                full.emplace(c.sizeLimit);
            EXPECT_TRUE(demo::MakeDemoProjectFile(folder, c.model, status).isEmpty());
        }
        EXPECT_EQ(status.id(), demo::DemoIds::NotMade);
        if (c.readOnly) {
            const QString told = status.Text();
            EXPECT_TRUE(told.contains(QString::fromLocal8Bit(std::strerror(EACCES)))) << told.toStdString();
            QFile::setPermissions(old, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        EXPECT_EQ(FilesOf(old), before) << "the older demo whole";
        EXPECT_EQ(NamesIn(folder), QStringList{QStringLiteral("Demo")}) << "nothing left beside it";
        CoreStatus next;
        EXPECT_EQ(demo::MakeDemoProjectFile(folder, kModel, next), DemoFileIn(folder, QStringLiteral("Demo")));
        EXPECT_TRUE(testing_support::ToldTexts(next).empty());
        EXPECT_EQ(FilesOf(old).size(), demoFiles.size());
        EXPECT_EQ(NamesIn(folder), QStringList{QStringLiteral("Demo")});
    }
}

// An example model that cannot be read (text that is no model, or a file
// that cannot be opened) is told as such, with the model reader's reason,
// and nothing is written.
TEST(DemoProjectFile, AnUnreadableExampleModelIsToldWithTheReadersReason)
{
    testing_support::TestEnvironment env;
    const QString garbage = QDir(env.tempPath()).filePath(QStringLiteral("garbage.xml"));
    WriteAll(garbage, "these are not the lines of a model\n<<<");
    const QString locked = QDir(env.tempPath()).filePath(QStringLiteral("locked.xml"));
    WriteAll(locked, ReadAll(kModel));
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::WriteOwner));
    const bool lockedRefuses = !QFile(locked).open(QIODevice::ReadOnly);
    const struct {
        const char* name;
        QString model;
        UINT readerId;
    } cases[] = {{"garbage", garbage, 0}, {"no read permission", locked, ModelDbIds::ModelFileNotOpened}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.model == locked && !lockedRefuses)
            continue; // a user who reads every file (root)
        const QString folder = QDir(env.tempPath()).filePath(QStringLiteral("case%1").arg(++n));
        CoreStatus status;
        EXPECT_TRUE(demo::MakeDemoProjectFile(folder, c.model, status).isEmpty());
        const CoreStatus reader = CModelData().ReadModelInfo(c.model, 0);
        ASSERT_FALSE(reader.ok());
        if (c.readerId != 0) {
            EXPECT_EQ(reader.id(), c.readerId);
        }
        const QString demoFolder = QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("Demo")));
        std::vector<QString> expected{FormatResString(
            demo::DemoIds::NotMade,
            {demoFolder, FormatResString(demo::DemoIds::ModelUnreadable, {QDir::toNativeSeparators(c.model)})})};
        for (const QString& text : testing_support::ToldTexts(reader))
            expected.push_back(text);
        EXPECT_EQ(testing_support::ToldTexts(status), expected);
        EXPECT_TRUE(FilesOf(folder).empty());
    }
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// A file the making cannot write, as on a full disk, is told by its name
// and the system's reason; what the making wrote goes, so that the next
// start makes the demo in its own folder.
TEST(DemoProjectFile, AFileThatCannotBeWrittenIsToldWithItsNameAndTheSystemsReason)
{
    testing_support::TestEnvironment env;
    const QString folder = QDir(env.tempPath()).filePath(QStringLiteral("full"));
    const QString demoFolder = QDir(folder).filePath(QStringLiteral("Demo"));
    // No byte can be written: the first file, the making's record, is
    // told with the system's words.
    {
        CoreStatus status;
        {
            testing_support::FileSizeLimit full(0);
            EXPECT_TRUE(demo::MakeDemoProjectFile(folder, kModel, status).isEmpty());
        }
        EXPECT_EQ(testing_support::ToldTexts(status),
                  std::vector<QString>{FormatResString(
                      demo::DemoIds::NotMade,
                      {QDir::toNativeSeparators(demoFolder),
                       FormatResString(demo::DemoIds::NotWrittenBecause,
                                       {QDir::toNativeSeparators(QDir(demoFolder).filePath(QString::fromLatin1(demo::kMakingFile))),
                                        QString::fromLocal8Bit(std::strerror(EFBIG))})})});
        EXPECT_FALSE(QFileInfo::exists(demoFolder)) << "what the making wrote went with it";
    }
    // Room for the smaller files only: the making stops at a larger one
    // (a recording, or the project file), which is named with the system's
    // words, also where the system wrote a part of it.
    const struct {
        long long limit;
        QString file;
    } cases[] = {{200000, QStringLiteral(".daq")}, {2000000, QStringLiteral("Demo.vrn")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        CoreStatus status;
        {
            testing_support::FileSizeLimit full(c.limit);
            EXPECT_TRUE(demo::MakeDemoProjectFile(folder, kModel, status).isEmpty());
        }
        const QString told = status.Text() + QLatin1Char('\n') + status.Detail();
        EXPECT_EQ(status.id(), demo::DemoIds::NotMade);
        EXPECT_TRUE(told.contains(c.file)) << told.toStdString();
        EXPECT_TRUE(told.contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << told.toStdString();
        EXPECT_FALSE(told.contains(ResString(demo::DemoIds::NotWritten))) << told.toStdString();
        EXPECT_FALSE(QFileInfo::exists(demoFolder)) << "what the making wrote went with it";
    }
    EXPECT_EQ(demo::MakeDemoProjectFile(folder, kModel), DemoFileIn(folder, QStringLiteral("Demo")));
}

namespace {

// A project window that, when the making adds the tab of its first
// analysis (its recordings written, its universal files not yet), limits
// the size of a file from then on.
class LimitingProjectWindow : public project_test::RecordingProjectWindow {
public:
    explicit LimitingProjectWindow(long long limitAtAnalysis) : m_limit(limitAtAnalysis) {}
    void AddProjectTab(CBaseProject* project) override
    {
        RecordingProjectWindow::AddProjectTab(project);
        if (m_limit >= 0 && !limited && dynamic_cast<CAnalysisProject*>(project)) {
            full.emplace(m_limit);
            limited = true;
        }
    }
    std::optional<testing_support::FileSizeLimit> full;
    bool limited = false;

private:
    long long m_limit;
};

} // namespace

// A demo that cannot be made, at whichever of its writes (the model's
// copies, the data files, a recording, a universal file, the project
// file), names the file, and leaves nothing behind: no tab or tree item of
// the making's document in the project window, no open document, no
// folder; the next making makes it whole.
TEST(DemoProjectFile, AMakingThatFailsAtAnyWriteNamesTheFileAndLeavesNoTabBehind)
{
    testing_support::TestEnvironment env;
    const testing_support::SharedDemoUse shared; // the sizes of the files as made
    ASSERT_FALSE(shared.path().isEmpty());
    const QString madeFolder = QFileInfo(shared.path()).absolutePath();
    const auto sizeOf = [&](const QString& file) { return QFileInfo(QDir(madeFolder).filePath(file)).size(); };
    const QString xml = QStringLiteral("Model/small_car.xml"), dat = QStringLiteral("Model/small_car.dat");
    const QString modelData = QStringLiteral("Demo_model.txt");
    const QString daq1 = QStringLiteral("Data/S1P0_0101_DashPanel-Cabin.daq");
    const QString daq2 = QStringLiteral("Data/S2P0_0101_SideFrame-L-Cabin.daq");
    const QString unv1 = QStringLiteral("Data/Demo_1.unv"), unv2 = QStringLiteral("Data/Demo_2.unv");
    // Each file fails under a limit halfway between its size and that of
    // the largest file written before it while the limit holds (the
    // project file's size depends on the length of its folder's path).
    const struct {
        QString file;
        QString before; // the largest file written before it under the limit
        bool fromAnalysis; // the limit holds from the first analysis's tab on, else from the start
        bool systemsReason; // the system's own words told
    } cases[] = {
        {xml, QString(), false, true},
        {dat, xml, false, true},
        {modelData, dat, false, true},
        {daq1, modelData, false, true},
        {unv1, QString(), true, false},
        {unv2, unv1, true, false},
        {QStringLiteral("Demo.vrn"), sizeOf(daq1) > sizeOf(daq2) ? daq1 : daq2, false, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const long long below = c.before.isEmpty() ? 0 : sizeOf(c.before);
        ASSERT_LT(below + 16, sizeOf(c.file));
        const long long limit = (below + sizeOf(c.file)) / 2;
        const QString folder = QDir(env.tempPath()).filePath(QStringLiteral("case%1").arg(++n));
        const QString demoFolder = QDir(folder).filePath(QStringLiteral("Demo"));
        LimitingProjectWindow window(c.fromAnalysis ? limit : -1);
        CoreStatus status;
        {
            const CScopedHook shown = InstallHook(SetProjectWindow, static_cast<IProjectWindow*>(&window));
            std::optional<testing_support::FileSizeLimit> full;
            if (!c.fromAnalysis)
                full.emplace(limit);
            EXPECT_TRUE(demo::MakeDemoProjectFile(folder, kModel, status).isEmpty());
            window.full.reset();
        }
        EXPECT_EQ(status.id(), demo::DemoIds::NotMade);
        const QString told = status.Text() + QLatin1Char('\n') + status.Detail();
        EXPECT_TRUE(told.contains(QFileInfo(c.file).fileName())) << told.toStdString();
        if (c.systemsReason) {
            EXPECT_TRUE(told.contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << told.toStdString();
        }
        EXPECT_TRUE(window.tabs.isEmpty()) << window.tabs.join(QStringLiteral(", ")).toStdString();
        EXPECT_EQ(GetOpenProjectDocument(), nullptr);
        EXPECT_FALSE(QFileInfo::exists(demoFolder)) << "what the making wrote went with it";
        EXPECT_EQ(window.limited, c.fromAnalysis) << "the limit came where the case puts it";
    }
    const QString folder = QDir(env.tempPath()).filePath(QStringLiteral("case1"));
    EXPECT_EQ(demo::MakeDemoProjectFile(folder, kModel), DemoFileIn(folder, QStringLiteral("Demo")));
}

// The demo's experiments are calculated with the options it stores: the DAQ
// project's, which every experiment keeps too (the experiment window edits
// the first experiment's and writes them into all). Calculated again with
// them, each experiment's band levels come out as stored.
TEST(DemoProjectFile, ItsStoredResultsAreWhatItsStoredOptionsGive)
{
    testing_support::TestEnvironment env;
    const testing_support::SharedDemoUse shared;
    const QString path = shared.path();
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

// The cabin's band levels, against a computation of their own from the
// run-up's description alone: a sweep from 950 to 6050 RPM in 4 s at
// 12800 Hz with one pulse per revolution; on both microphones (weights 1.1
// and 0.7, mean 0.9) lines of 1.0, 0.8 and 0.6 mm/s velocity at 100, 125
// and 160 Hz as acceleration amplitudes (2 pi f v m/s2), orders 2, 3 and 4
// of 0.5, 0.1 and 0.3 m/s2 at 1000 RPM growing as the speed, and noise of
// 0.02 (m/s2)^2 per unit of ln f (sines on every 12800 / 8192 Hz from 20 to
// 5760 Hz, amplitude sqrt(2 x 0.02 x df / f), phases from std::mt19937
// seeded 1) growing as the speed to the power 1.5; all through the cabin's
// transfer, taken here from its own table. The block at an RPM is 4096
// samples (1600 lines) centred on the first pulse interval at or above it
// (the rising edge at the first sample past a whole revolution, the
// interval's speed 60 fs / its samples), kept inside the run. The DFT of it
// through a Hann window w(i) = 0.5 - 0.5 cos(2 pi i / (N - 1)), summed over
// the lines of each third-octave band (2 sum |X(k)|^2 / (N sum w^2), root
// taken), times the mean weight, is the band's level.
namespace cabin_check {

constexpr double kFs = 12800.0;
constexpr int kSamples = 51200;
constexpr int kBlock = 4096;
constexpr double kPi = 3.14159265358979323846;

double Revolutions(double t)
{
    return (950.0 * t + 5100.0 * t * t / (2.0 * 4.0)) / 60.0;
}

double Speed(double t)
{
    return 950.0 + 5100.0 * t / 4.0;
}

// The third-octave centres of the cabin's transfer table, 31.5 to 400 Hz.
constexpr double kTransferHz[12] = {31.5, 40.0, 50.0, 63.0, 80.0, 100.0, 125.0, 160.0, 200.0, 250.0, 315.0, 400.0};

// The cabin's transfer in dB: the table's values at its centres, straight
// in between over log f, 6 dB per octave up below 31.5 Hz and 3 dB per
// octave down above 400 Hz.
double TransferDb(double hz, const double (&table)[12])
{
    if (hz <= 31.5)
        return table[0] + 20.0 * std::log10(31.5 / hz);
    if (hz >= 400.0)
        return table[11] - 3.0 * std::log2(hz / 400.0);
    int k = 0;
    while (hz >= kTransferHz[k + 1])
        ++k;
    return table[k] + (table[k + 1] - table[k]) * std::log(hz / kTransferHz[k]) / std::log(kTransferHz[k + 1] / kTransferHz[k]);
}

// The first sample of the block at an RPM.
int BlockStart(int rpm)
{
    std::vector<int> edges;
    for (int i = 1, k = 1; i < kSamples; ++i)
        if (Revolutions(i / kFs) >= k) {
            edges.push_back(i);
            ++k;
        }
    for (std::size_t k = 0; k + 1 < edges.size(); ++k)
        if (60.0 * kFs / (edges[k + 1] - edges[k]) >= rpm)
            return std::clamp(edges[k] - kBlock / 2, 0, kSamples - kBlock);
    return -1;
}

// The microphones' signal at weight 1 over the block.
std::vector<double> Signal(int first, const std::function<double(double)>& transferDb, bool withNoise = true)
{
    const auto gain = [&](double hz) { return std::pow(10.0, transferDb(hz) / 20.0); };
    std::vector<double> x(kBlock, 0.0);
    const double lines[3][2] = {{100.0, 0.0010}, {125.0, 0.0008}, {160.0, 0.0006}};
    const double orders[3][2] = {{2.0, 0.5}, {3.0, 0.1}, {4.0, 0.3}};
    for (int i = 0; i < kBlock; ++i) {
        const double t = (first + i) / kFs;
        for (const auto& [f, v] : lines)
            x[i] += 2.0 * kPi * f * v * gain(f) * std::sin(2.0 * kPi * f * t);
        for (const auto& [order, a] : orders)
            x[i] += a * Speed(t) / 1000.0 * gain(order * Speed(t) / 60.0) * std::sin(2.0 * kPi * order * Revolutions(t));
    }
    std::mt19937 draw(1);
    const double df = kFs / 8192.0;
    std::vector<double> noise(kBlock, 0.0);
    for (int k = 13; k * df <= 5760.0; ++k) {
        const double phase = 2.0 * kPi * static_cast<double>(draw()) / 4294967296.0;
        const double a = std::sqrt(2.0 * 0.02 * df / (k * df)) * std::min(1.0, k * df / 100.0) * gain(k * df);
        for (int i = 0; i < kBlock; ++i)
            noise[i] += a * std::sin(2.0 * kPi * k * ((first + i) % 8192) / 8192.0 + phase);
    }
    for (int i = 0; i < kBlock && withNoise; ++i)
        x[i] += noise[i] * std::pow(Speed((first + i) / kFs) / 1000.0, 1.5);
    return x;
}

// The level of every third-octave band from 25 Hz to 5 kHz, keyed by its centre's index x (0 at 1000 Hz).
std::map<int, double> BandLevels(const std::vector<double>& x)
{
    std::vector<double> w(kBlock);
    double w2 = 0.0;
    for (int i = 0; i < kBlock; ++i) {
        w[i] = 0.5 - 0.5 * std::cos(2.0 * kPi * i / (kBlock - 1));
        w2 += w[i] * w[i];
    }
    // The lines up to the 5 kHz band's upper edge (5623 Hz).
    std::vector<double> power(kBlock / 2, 0.0);
    for (int k = 0; k * kFs / kBlock < 5700.0; ++k) {
        double re = 0.0, im = 0.0;
        for (int i = 0; i < kBlock; ++i) {
            re += w[i] * x[i] * std::cos(2.0 * kPi * k * i / kBlock);
            im -= w[i] * x[i] * std::sin(2.0 * kPi * k * i / kBlock);
        }
        power[k] = 2.0 * (re * re + im * im) / (kBlock * w2);
    }
    std::map<int, double> levels;
    const double spacing = kFs / kBlock;
    for (int band = -16; band <= 7; ++band) {
        const double lower = std::pow(10.0, 3.0 + 0.1 * band - 0.05), upper = std::pow(10.0, 3.0 + 0.1 * band + 0.05);
        double sum = 0.0;
        for (int k = 0; k < kBlock / 2; ++k)
            if (lower <= k * spacing && k * spacing < upper)
                sum += power[k];
        levels[band] = 20.0 * std::log10(0.9 * std::sqrt(sum) / 2e-5);
    }
    return levels;
}

} // namespace cabin_check
TEST(DemoProjectFile, CabinLevelsAreThoseOfItsSignalsInEveryBand)
{
    testing_support::TestEnvironment env;
    const testing_support::SharedDemoUse shared;
    const QString path = shared.path();
    CVARNODoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    CDaqProject* daq = doc.GetProject()->GetDaqProject(0);
    ASSERT_NE(daq, nullptr);
    EXPECT_EQ(daq->GetDAQConfig()->GetSamplingFrequency(), 12800.0f);
    EXPECT_EQ(daq->GetDAQConfig()->GetMaxFrequency(), 5000.0f);
    EXPECT_EQ(daq->GetDAQConfig()->GetLimitFrequency(), 5759.0f);
    CMElementList experiments;
    ASSERT_EQ(daq->GetCheckedExperiments(experiments), 2);
    // The cabin's transfer as the run-up's description gives it.
    const double transfer[12] = {-16.8, -18.6, -18.4, -20.2, -19.9, -20.5, -22.7, -22.3, -24.0, -23.9, -25.8, -25.6};
    // At 1000 RPM the first interval at or above it starts at sample 777:
    // the block is the run's first.
    ASSERT_EQ(cabin_check::BlockStart(1000), 0);
    for (const int rpm : {1000, 3000, 5500}) {
        const std::map<int, double> expected =
            cabin_check::BandLevels(cabin_check::Signal(cabin_check::BlockStart(rpm), [&](double hz) { return cabin_check::TransferDb(hz, transfer); }));
        for (CMElement* e : experiments) {
            const CZuRpmFunc* cabin = static_cast<CDAQExperiment*>(e)->GetSecondSubsystemRpmFunc();
            ASSERT_NE(cabin, nullptr);
            const int row = cabin->GetRpmIndex(rpm);
            ASSERT_GE(row, 0) << rpm;
            const std::vector<double>& bands = cabin->GetFreqArray();
            int checked = 0;
            for (std::size_t b = 0; b < bands.size(); ++b) {
                const auto band = expected.find(static_cast<int>(std::lround(10.0 * std::log10(bands[b]) - 30.0)));
                if (band == expected.end())
                    continue;
                const double pa = cabin->DataValue(row, static_cast<int>(b));
                ASSERT_GT(pa, 0.0) << bands[b];
                EXPECT_NEAR(20.0 * std::log10(pa / 2e-5), band->second, 0.01) << bands[b] << " Hz at " << rpm << " RPM";
                ++checked;
            }
            EXPECT_EQ(checked, 23) << "every band from 31.5 Hz to 5 kHz";
        }
    }
    doc.OnCloseDocument();
}

// The hybrid model's prediction of the cabin from the measured sources and
// the cabin's measurement agree within 3 dB in every band at every RPM of
// the RPM analysis, and for every order wherever the order analysis holds
// both.
TEST(DemoProjectFile, TheModelPredictsTheMeasuredCabinWithinThreeDecibels)
{
    testing_support::TestEnvironment env;
    const testing_support::SharedDemoUse shared;
    const QString path = shared.path();
    CVARNODoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    CMElementList analyses;
    ASSERT_EQ(doc.GetProject()->GetAnalysisProjects(analyses), 3);
    auto* byRpm = static_cast<CAnalysisProject*>(analyses[0]);
    auto* byOrder = static_cast<CAnalysisProject*>(analyses[1]);
    CZuRpmFunc* spl = FindSpl<CZuRpmFunc>(byRpm);
    CZuOTFunc* splByOrder = FindSpl<CZuOTFunc>(byOrder);
    ASSERT_NE(spl, nullptr);
    ASSERT_NE(splByOrder, nullptr);
    const struct {
        const char* analysis;
        CZuRpmMultiVecFunc* comparison;
        int least;
    } cases[] = {{"RPM", byRpm->CreateExpComparison(spl), 3 * 95},
                 {"order", byOrder->CreateExpComparisonOT(splByOrder), 30}};
    for (const auto& c : cases) {
        ASSERT_NE(c.comparison, nullptr) << c.analysis;
        int compared = 0;
        double largest = 0.0;
        for (int i = 0; i < c.comparison->GetRpmCount(); ++i) {
            const CZuVecFunc* entry = c.comparison->GetVecFunc(i);
            for (int j = 0; j < entry->GetDataCount(); ++j) {
                const double measured = entry->DataValue(j, 0), predicted = entry->DataValue(j, 1);
                if (!std::isfinite(measured) || !std::isfinite(predicted) || predicted < -300.0)
                    continue;
                EXPECT_NEAR(predicted, measured, 3.0)
                    << c.analysis << " analysis, " << c.comparison->GetRpm(i) << ", point " << entry->DataIndex(j);
                largest = std::max(largest, std::abs(predicted - measured));
                ++compared;
            }
        }
        EXPECT_GE(compared, c.least) << c.analysis;
        std::cout << c.analysis << " analysis: " << compared << " levels, largest difference " << largest << " dB\n";
    }
    doc.OnCloseDocument();
}

// No band of the demo's sound pressure is below 0 dB (20 uPa): the cabin of
// both experiments, at every RPM.
TEST(DemoProjectFile, NoCabinBandLevelIsBelowZeroDecibels)
{
    testing_support::TestEnvironment env;
    const testing_support::SharedDemoUse shared;
    const QString path = shared.path();
    CVARNODoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    CMElementList experiments;
    ASSERT_EQ(doc.GetProject()->GetDaqProject(0)->GetCheckedExperiments(experiments), 2);
    double lowest = 1e300;
    for (CMElement* e : experiments) {
        const CZuRpmFunc* cabin = static_cast<CDAQExperiment*>(e)->GetSecondSubsystemRpmFunc();
        ASSERT_NE(cabin, nullptr);
        ASSERT_GT(cabin->GetRpmCount(), 90);
        for (int row = 0; row < cabin->GetRpmCount(); ++row)
            for (int band = 0; band < cabin->GetFreqCount(); ++band) {
                const double level = 20.0 * std::log10(cabin->DataValue(row, band) / 2e-5);
                lowest = std::min(lowest, level);
                EXPECT_GE(level, 0.0) << cabin->GetFreq(band) << " Hz at " << cabin->GetRpm(row) << " RPM";
            }
    }
    std::cout << "lowest cabin band level " << lowest << " dB\n";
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

// The order analysis reads each order in the band of its own frequency,
// order x RPM / 60: at 1000 RPM orders 2, 3 and 4 (33.3, 50 and 66.7 Hz) in
// the 31.5, 50 and 63 Hz third-octave bands, at 6000 RPM (200, 300 and 400
// Hz) in the 200, 315 and 400 Hz bands; each order's cabin level is the
// level of its own band, and the three lie apart.
TEST(DemoProjectFile, ItsOrdersReadTheBandsOfTheirOwnFrequenciesAndLieApart)
{
    testing_support::TestEnvironment env;
    const testing_support::SharedDemoUse shared;
    const QString path = shared.path();
    CVARNODoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    CMElementList analyses;
    ASSERT_EQ(doc.GetProject()->GetAnalysisProjects(analyses), 3);
    auto* byOrder = static_cast<CAnalysisProject*>(analyses[1]);
    ASSERT_EQ(byOrder->GetProjectType(), CAnalysisProject::kOrderTracking);
    const CZuOTFunc* spl = FindSpl<CZuOTFunc>(byOrder);
    ASSERT_NE(spl, nullptr);
    ASSERT_EQ(spl->GetOrderCount(), 3);
    const struct {
        int rpm;
        double bands[3];
    } cases[] = {{1000, {31.5, 50.0, 63.0}}, {6000, {200.0, 315.0, 400.0}}};
    for (const auto& c : cases) {
        double levels[3] = {};
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(spl->GetOrder(k), 2.0 + k);
            const CZuRpmFunc* table = spl->GetRpmFunc(k);
            ASSERT_NE(table, nullptr);
            const int row = table->GetRpmIndex(c.rpm);
            ASSERT_GE(row, 0) << c.rpm;
            const std::vector<double>& centres = table->GetFreqArray();
            const auto band = std::find_if(centres.begin(), centres.end(),
                                           [&](double f) { return std::abs(f - c.bands[k]) < 1e-6 * c.bands[k]; });
            ASSERT_NE(band, centres.end()) << "the " << c.bands[k] << " Hz band";
            // The level in dB.
            levels[k] = spl->GetCellValue(row, k);
            ASSERT_TRUE(std::isfinite(levels[k])) << "order " << 2 + k << " at " << c.rpm << " RPM";
            EXPECT_EQ(levels[k], table->DataValue(row, static_cast<int>(band - centres.begin())))
                << "order " << 2 + k << " at " << c.rpm << " RPM reads the " << c.bands[k] << " Hz band";
        }
        for (int i = 0; i < 3; ++i)
            for (int j = i + 1; j < 3; ++j)
                EXPECT_GE(std::abs(levels[i] - levels[j]), 1.0)
                    << "orders " << 2 + i << " and " << 2 + j << " at " << c.rpm << " RPM: " << levels[i] << " and "
                    << levels[j] << " dB";
    }
    doc.OnCloseDocument();
}

// Every recorded channel of the demo's experiments keeps within its input:
// at the scale 1 the channel's full scale is 1 V (1000 mV), and each peak
// stays below half of it (6 dB to spare; 10 mV per m/s2 for the
// accelerometers: 50 m/s2, 50 mV per Pa for the microphones: 10 Pa) and
// below three quarters of its sensor's limit; the program's data check of
// each experiment's recording finds nothing.
TEST(DemoProjectFile, ItsRecordingsStayWithinTheirInputRangeAndPassTheDataCheck)
{
    testing_support::TestEnvironment env;
    const testing_support::SharedDemoUse shared;
    const QString path = shared.path();
    CVARNODoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    CMElementList experiments;
    ASSERT_EQ(doc.GetProject()->GetDaqProject(0)->GetCheckedExperiments(experiments), 2);
    for (CMElement* e : experiments) {
        CDAQIO io(static_cast<CDAQExperiment*>(e));
        CoreStatus told;
        const std::unique_ptr<CExpProject> recording = io.Load(told);
        ASSERT_TRUE(recording) << e->GetName().toStdString();
        int channels = 0;
        for (int i = 0; i < recording->GetChildCount(); ++i) {
            auto* excitation = dynamic_cast<CExcitation*>(recording->GetChild(i));
            for (int j = 0; excitation && j < excitation->GetChildCount(); ++j) {
                auto* set = dynamic_cast<CExpDataSet*>(excitation->GetChild(j));
                for (int k = 0; set && k < set->GetChildCount(); ++k) {
                    const auto* datum = dynamic_cast<const CExpData*>(set->GetChild(k));
                    if (!datum)
                        continue;
                    CHANNELINFO channel;
                    ASSERT_TRUE(datum->GetChannelInfo(channel));
                    const std::string name = e->GetName().toStdString() + " " + datum->GetName().toStdString();
                    EXPECT_EQ(channel.fInputRange, 1.0f) << name;
                    EXPECT_LT(datum->GetPeakVoltage(), 500.0f) << name;
                    EXPECT_LT(datum->GetPeakValue(), 0.75f * channel.fLimit) << name;
                    ++channels;
                }
            }
        }
        EXPECT_EQ(channels, 6) << "two microphones and four accelerometers";
        const CDaqDataCheck check(recording.get());
        EXPECT_EQ(check.GetOverLoadErrors()->GetDataList().GetSize(), 0) << e->GetName().toStdString();
        EXPECT_EQ(check.GetInputRangeErrors()->GetDataList().GetSize(), 0) << e->GetName().toStdString();
        EXPECT_EQ(check.GetErrorDataSets().GetSize(), 0) << e->GetName().toStdString();
    }
    doc.OnCloseDocument();
}

// The cabin's overall A-weighted level over the run-up lies where a car's
// does under full load: from about 55-65 dB(A) at 1000 RPM to 70-80 dB(A)
// at 6000 RPM, rising with the speed. The overall level is the power sum of
// the measured cabin's third-octave bands (31.5 Hz to 5 kHz), each weighted
// at its exact centre 1000 x 10^(x/10) Hz by the A-weighting of IEC
// 61672-1, worked out here: 20 log10(12194^2 f^4 / ((f^2 + 20.6^2)
// sqrt((f^2 + 107.7^2)(f^2 + 737.9^2)) (f^2 + 12194^2))) + 2.00 dB.
TEST(DemoProjectFile, ItsCabinIsAsLoudAsACarsUnderFullLoad)
{
    const auto aWeighting = [](double f) {
        const double f2 = f * f;
        const double ra = 12194.0 * 12194.0 * f2 * f2
                          / ((f2 + 20.6 * 20.6) * std::sqrt((f2 + 107.7 * 107.7) * (f2 + 737.9 * 737.9))
                             * (f2 + 12194.0 * 12194.0));
        return 20.0 * std::log10(ra) + 2.0;
    };
    // The formula's published values: -50.5 dB at 20 Hz (31.5 Hz: -39.4), 0 at 1 kHz.
    ASSERT_NEAR(aWeighting(31.5), -39.5, 0.15);
    ASSERT_NEAR(aWeighting(1000.0), 0.0, 0.01);
    testing_support::TestEnvironment env;
    const testing_support::SharedDemoUse shared;
    const QString path = shared.path();
    CVARNODoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    CMElementList experiments;
    ASSERT_EQ(doc.GetProject()->GetDaqProject(0)->GetCheckedExperiments(experiments), 2);
    for (CMElement* e : experiments) {
        const CZuRpmFunc* cabin = static_cast<CDAQExperiment*>(e)->GetSecondSubsystemRpmFunc();
        ASSERT_NE(cabin, nullptr);
        const auto overall = [&](int rpm) {
            const int row = cabin->GetRpmIndex(rpm);
            EXPECT_GE(row, 0) << rpm;
            double sum = 0.0;
            int bands = 0;
            for (int b = 0; row >= 0 && b < cabin->GetFreqCount(); ++b) {
                const double x = std::round(10.0 * std::log10(cabin->GetFreq(b) / 1000.0));
                const double pa = cabin->DataValue(row, b);
                sum += pa * pa / (2e-5 * 2e-5) * std::pow(10.0, aWeighting(1000.0 * std::pow(10.0, x / 10.0)) / 10.0);
                ++bands;
            }
            EXPECT_EQ(bands, 23) << "31.5 Hz to 5 kHz";
            return 10.0 * std::log10(sum);
        };
        const double low = overall(1000), high = overall(6000);
        std::cout << e->GetName().toStdString() << ": " << low << " dB(A) at 1000 RPM, " << high << " at 6000 RPM\n";
        EXPECT_GE(low, 55.0);
        EXPECT_LE(low, 65.0);
        EXPECT_GE(high, 70.0);
        EXPECT_LE(high, 80.0);
        double before = 0.0;
        for (int rpm = 1000; rpm <= 6000; rpm += 500) {
            const double level = overall(rpm);
            EXPECT_GT(level, before) << rpm;
            before = level;
        }
    }
    doc.OnCloseDocument();
}

// The demo's model is the example model over the third-octave bands 31.5 to
// 400 Hz: in the example's bands (100, 125 and 160 Hz) its values, outside
// them each row's trend carried on as the power of f through its first and
// last value (the dash panel's modal density 0.5 to 0.7, the left side
// frame's wave number 3.0 to 3.8); the cabin's modal density comes from its
// volume in every band.
TEST(DemoProjectFile, ItsModelCarriesTheExampleModelOverTheBandsOfTheOrders)
{
    testing_support::TestEnvironment env;
    CoreStatus written;
    const QString model = demo::WriteDemoModelFiles(kModel, env.tempPath(), written);
    ASSERT_FALSE(model.isEmpty()) << written.Text().toStdString();
    CModelProject scratch(QStringLiteral("Model"));
    CASEAModelData* data = scratch.CreateASEAModelData(model);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->GetFreqCount(), 12);
    const double centres[12] = {31.5, 40.0, 50.0, 63.0, 80.0, 100.0, 125.0, 160.0, 200.0, 250.0, 315.0, 400.0};
    for (int b = 0; b < 12; ++b)
        EXPECT_NEAR(data->GetFreq(b), centres[b], 1e-9);
    const auto trend = [](double first, double last, double f) {
        return first * std::pow(f / 100.0, std::log(last / first) / std::log(160.0 / 100.0));
    };
    CZuVecFunc* density = data->GetModalDensity(TRUE);
    CZuVecFunc* waves = data->GetWaveNumber(TRUE);
    ASSERT_NE(density, nullptr);
    ASSERT_NE(waves, nullptr);
    const QString dash = QStringLiteral("Dash Panel-F"), side = QStringLiteral("Side Frame -L-F");
    const struct {
        CZuVecFunc* row;
        QString name;
        int band;
        double expected;
    } cases[] = {
        {density, dash, 5, 0.5},
        {density, dash, 7, 0.7},
        {density, dash, 0, trend(0.5, 0.7, 31.5)},
        {density, dash, 11, trend(0.5, 0.7, 400.0)},
        {waves, side, 6, 3.4},
        {waves, side, 0, trend(3.0, 3.8, 31.5)},
        {waves, side, 11, trend(3.0, 3.8, 400.0)},
        // 4 pi f^2 V / c^3 of the cabin's 3.08 m3.
        {density, QStringLiteral("Cabin-"), 0, 4.0 * 3.14159265358979 * 31.5 * 31.5 * 3.08 / std::pow(343.0, 3.0)},
    };
    for (const auto& c : cases) {
        const int k = c.row->GetIndex(c.name);
        ASSERT_GE(k, 0) << c.name.toStdString();
        EXPECT_NEAR(c.row->DataValue(c.band, k), c.expected, 1e-5 * c.expected) << c.name.toStdString() << " band " << c.band;
    }
}

// A model that covers the bands already is copied as it is: a model of the
// same name in the folder stays whole until its copy is, and a copy the
// disk cannot take names the file and the system's reason.
TEST(DemoProjectFile, AModelCopiedAsItIsKeepsTheFileThereUntilItsCopyIsWhole)
{
    testing_support::TestEnvironment env;
    CoreStatus written;
    const QString widened =
        demo::WriteDemoModelFiles(kModel, QDir(env.tempPath()).filePath(QStringLiteral("first")), written);
    ASSERT_FALSE(widened.isEmpty()) << written.Text().toStdString();
    const QString folder = QDir(env.tempPath()).filePath(QStringLiteral("second"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString there = QDir(folder).filePath(QFileInfo(widened).fileName());
    const QByteArray older(64, 'o');
    ASSERT_TRUE(WriteWholeFile(there, older).ok());
    {
        testing_support::FileSizeLimit full(16);
        EXPECT_TRUE(demo::WriteDemoModelFiles(widened, folder, written).isEmpty());
    }
    EXPECT_FALSE(written.ok());
    const QString fault = written.Text();
    EXPECT_TRUE(fault.contains(QDir::toNativeSeparators(there))) << fault.toStdString();
    EXPECT_TRUE(fault.contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << fault.toStdString();
    QFile kept(there);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), older);

    EXPECT_EQ(demo::WriteDemoModelFiles(widened, folder, written), there) << written.Text().toStdString();
    EXPECT_TRUE(written.ok());
    QFile copy(there), source(widened);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), source.readAll());
}

// The demo's model files, its model data file and its universal files say
// more than "not written": a model that cannot be read names the model
// file and the reader's reason, a folder that cannot be made names the
// folder and the system's reason, and nothing is written.
TEST(DemoProjectFile, AModelThatCannotBeReadOrAFolderThatCannotBeMadeIsNamedWithTheReason)
{
    ASSERT_TRUE(testing_support::UseEnglishBundle());
    testing_support::TestEnvironment env;
    const QString garbage = QDir(env.tempPath()).filePath(QStringLiteral("garbage.xml"));
    WriteAll(garbage, "these are not the lines of a model\n<<<");
    const QString aFile = QDir(env.tempPath()).filePath(QStringLiteral("a file"));
    WriteAll(aFile, "the user's own");
    const QString underAFile = QDir(aFile).filePath(QStringLiteral("Model"));
    const QString reader = testing_support::ToldTexts(CModelData().ReadModelInfo(garbage, 0)).front();
    const QString notAFolder = QString::fromLocal8Bit(std::strerror(ENOTDIR));
    const auto notWritten = [](const QString& path, const QString& why) {
        return FormatResString(demo::DemoIds::NotWrittenBecause, {QDir::toNativeSeparators(path), why});
    };
    const auto unreadable = [](const QString& path) {
        return FormatResString(demo::DemoIds::ModelUnreadable, {QDir::toNativeSeparators(path)});
    };
    const QString folder = QDir(env.tempPath()).filePath(QStringLiteral("made"));

    // The model files.
    CoreStatus written;
    EXPECT_TRUE(demo::WriteDemoModelFiles(garbage, folder, written).isEmpty());
    EXPECT_FALSE(written.ok());
    EXPECT_EQ(written.Text(), unreadable(garbage));
    EXPECT_TRUE(written.Detail().contains(reader)) << written.Detail().toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(demo::WriteDemoModelFiles(kModel, underAFile, written).isEmpty());
    EXPECT_FALSE(written.ok());
    EXPECT_EQ(written.Text(), notWritten(underAFile, notAFolder));

    // The model data file.
    const QString dataFile = QDir(env.tempPath()).filePath(QStringLiteral("model.txt"));
    const CoreStatus data = demo::WriteModelDataFile(garbage, dataFile, {});
    EXPECT_FALSE(data.ok());
    EXPECT_EQ(data.Text(), unreadable(garbage));
    EXPECT_FALSE(QFileInfo::exists(dataFile));

    // The universal files' data folder.
    CVARNODoc doc;
    const demo::RunUpPlan plan = demo::PlanRunUp(kModel);
    ASSERT_FALSE(plan.target.isEmpty());
    const QString dataFolder = QDir(aFile).filePath(QStringLiteral("Data"));
    const CoreStatus external = demo::AddExternalRunUp(*doc.GetProject(), dataFolder, demo::RunUpSpec(plan));
    EXPECT_FALSE(external.ok());
    EXPECT_EQ(external.Text(), notWritten(dataFolder, notAFolder));
    EXPECT_EQ(ReadAll(aFile), QByteArray("the user's own"));
    doc.OnCloseDocument();
}
