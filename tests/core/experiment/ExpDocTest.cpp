// The experiment document on the simulated unit: a new measurement set up
// by the DAQ project, its channels, a run, the samples in new data sets and
// the .daq files; the RPM list; the failures of set-up and reading.
#include "core/acquisition/AcqTestSupport.h"
#include "core/acquisition/MultiTLXInterface.h"
#include "core/acquisition/SimRunUp.h"
#include "core/channels/DAQConfig.h"
#include "core/channels/Sensor.h"
#include "core/channels/SensorProject.h"
#include "core/experiment/ExpDoc.h"
#include "core/measurement/DaqExpGroups.h"
#include "core/measurement/DaqFile.h"
#include "core/measurement/ExpData.h"
#include "core/measurement/ExpInfo.h"
#include "core/measurement/ExperimentShell.h"
#include "core/project/SyntheticRunUp.h"
#include "core/project/VARNOProject.h"
#include "core/projectbase/ProjectFolders.h"
#include "platform/Format.h"
#include "platform/Resources.h"
#include "platform/ScopedHook.h"
#include "platform/Settings.h"
#include "support/TestDataWrite.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include <cmath>
#include <memory>

namespace {

using acq_test::PumpUntil;

QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}
using acq_test::SimFixture;

// The tree view's part in a run: the window that takes the acquisition
// messages and hands them to the document.
class RunWindow : public CMessageTarget, public IExpView {
public:
    RunWindow()
    {
        OnMessage(Msg::AcqStarted, [this](WPARAM, LPARAM) { ++started; return 0; });
        OnMessage(Msg::AcqStopped, [](WPARAM, LPARAM) { return 0; });
        OnMessage(Msg::AcqDataReady, [this](WPARAM w, LPARAM l) {
            // What the run's end tells is shown as the tree view shows it.
            CoreStatus told;
            dataReady.push_back(doc->OnDataReadyMessage(w, l, told));
            ShowStatus(told);
            return dataReady.back();
        });
    }
    void OnUpdate(IExpView*, int, CMElement*) override { ++updates; }
    QObject* GetRunWindow() const override { return const_cast<RunWindow*>(this); }
    IExpRpmChoice* GetRpmChoice() const override { return rpmChoice; }

    CExpDoc* doc = nullptr;
    IExpRpmChoice* rpmChoice = nullptr;
    int started = 0;
    int updates = 0;
    std::vector<int> dataReady;
};

// An interface that fails to hand out one channel's samples.
class FailingInterface : public CMultiTLXInterface {
public:
    int ReadChannelData(int channel, float* buffer, int count, int first) override
    {
        return channel == failingChannel ? 0 : CMultiTLXInterface::ReadChannelData(channel, buffer, count, first);
    }
    int failingChannel = -1;
};

// The application's part: documents made on request, with their window.
class TestShell : public IExperimentShell {
public:
    IDAQSystemDocument* NewDAQSystemDocument(BOOL force) override
    {
        if (!force)
            for (auto& d : docs)
                if (d->GetRunState() == 0)
                    return nullptr;
        return Make(0);
    }
    IDAQSystemDocument* OpenDAQSystemDocumentFor(CMElement*) override { return Make(1); }
    void DestroyProgressForm() override { ++formsDestroyed; }
    void SendMainWindowCommand(UINT id) override { commands.push_back(id); }
    bool IsShuttingDown() const override { return false; }

    CExpDoc* Make(int state)
    {
        docs.push_back(std::make_unique<CExpDoc>());
        CExpDoc* d = docs.back().get();
        d->SetRunState(state);
        d->SetInterface(daq);
        d->AddView(&window);
        window.doc = d;
        return d;
    }

    CMultiTLXInterface* daq = nullptr;
    RunWindow window;
    std::vector<std::unique_ptr<CExpDoc>> docs;
    int formsDestroyed = 0;
    std::vector<UINT> commands;
};

// One simulated unit of 16 channels (tacho on 15) and a DAQ project with one
// group "S1/P0" (Floor Panel 1 on Cab (air)): sensors T1 and T2 on channels
// 0 and 1, F1-1 on channel 2, sensitivities 10, 11 and 12 mV per unit.
class ExpDocRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(multi.AddUnit(), 1);
        shell.daq = &multi;
        CDAQConfig* c = e.daq->GetDAQConfig();
        c->SetSamplingFrequency(16000.0f);
        c->SetMaxFrequency(5000.0f);
        c->SetPulseChannel(15);
        c->SetPulseCount(1.0f);
        c->SetEngineCount(1.0f);
        c->SetRecordLength(1.0f);
        c->SetRpmMode(0);
        c->SetStartRpm(1000);
        c->SetEndRpm(3000);
        c->SetRpmStep(500);
        records.AddTail(*e.experiments[0]->GetExpInfo());
    }
    void TearDown() override { m_shell.Restore(); }

    // A new measurement of the records, what it tells shown as the property
    // window's OK shows it.
    CExpDoc* CreateShown(CExpInfoList& list, int* setup = nullptr)
    {
        CoreStatus told;
        CExpDoc* doc = CExpDoc::CreateForRun(e.daq, list, told, setup);
        ShowStatus(told);
        return doc;
    }

    // A new measurement through the DAQ project, its channels set up.
    CExpDoc* NewMeasurement()
    {
        int setup = -1;
        CExpDoc* doc = CreateShown(records, &setup);
        EXPECT_EQ(setup, 1);
        // Every channel at gain 0.1 (full scale 10 V), as the program's range
        // reader gives a new project on a unit that has just powered up:
        // nothing of the run-up clips.
        if (doc && doc->GetProject())
            for (int ch = 0; ch < 16; ++ch)
                doc->GetProject()->SetChannelValue(ch, 0.1f);
        return doc;
    }
    // Starts a run and waits until it has ended.
    void Run(CExpDoc* doc)
    {
        ASSERT_TRUE(doc->StartRun().ok());
        // The progress form's start: the record begins.
        doc->OnSamplingStart(0, 0);
        ASSERT_TRUE(PumpUntil([&] { return !shell.window.dataReady.empty(); }));
        multi.AbortWorkers();
    }
    // The samples the simulation gives a channel, read as the interface
    // hands them out: volts clipped at the full scale of the gain (1 V /
    // gain) in mV over the sensitivity.
    std::vector<float> Expected(int channel, float gain, float sensitivity, int first, int count)
    {
        const int n = multi.GetAcquiredCount();
        std::vector<float> volts(static_cast<std::size_t>(n));
        CSimRunUp(multi.GetSamplingFrequency(), n, 800.0, 6500.0)
            .Generate(CSimRunUp::ChannelFor(0, channel, 16, channel == 15), volts.data(), n, 1.0f / gain);
        std::vector<float> out;
        for (int i = first; i < first + count; ++i)
            out.push_back(volts[static_cast<std::size_t>(i)] * 1000.0f / sensitivity);
        return out;
    }
    static int SetCount(CMElement* holder) { return holder ? holder->GetChildCount() : -1; }
    static std::vector<float> Samples(CMElement* holder, int set, int datum)
    {
        CMElement* s = holder ? holder->GetChild(set) : nullptr;
        auto* d = s ? dynamic_cast<CExpData*>(s->GetChild(datum)) : nullptr;
        if (!d)
            return {};
        return std::vector<float>(d->Samples().begin(), d->Samples().end());
    }

    SimFixture sim;
    QTemporaryDir dir;
    synthetic::Experiment e{dir.path(), synthetic::MakeSpec(1, 2, 1)};
    FailingInterface multi;
    TestShell shell;
    CScopedHook m_shell = InstallHook(SetExperimentShell, &shell);
    CExpInfoList records;
};

// A new measurement's set-up is written by the DAQ project that made its
// experiments alone: no other code reaches it through the experiment
// documents' base (or the document), so no window's data are written that
// way without a consent.
template <class Document>
concept WritesTheSetUpThroughIt = requires(Document& d) { d.WriteSetUp(); };
static_assert(!WritesTheSetUpThroughIt<IDAQSystemDocument>);
static_assert(!WritesTheSetUpThroughIt<CExpDoc>);

TEST_F(ExpDocRun, SweepRunStoresOneDataSetPerHolderAndWritesTheFile)
{
    CExpDoc* doc = NewMeasurement();
    ASSERT_NE(doc, nullptr);
    // The set-up made experiment 2 of the group and wrote its file at once.
    CVARNOExp* group = e.daq->FindExperimentGroup(QStringLiteral("Floor Panel 1"), QStringLiteral("Cab (air)"));
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetChildCount(), 2);
    auto* experiment = dynamic_cast<CDAQExperiment*>(group->GetChild(1));
    ASSERT_NE(experiment, nullptr);
    EXPECT_EQ(experiment->GetNumber(), 2);
    EXPECT_TRUE(CDAQIO::DAQFileExists(experiment));
    EXPECT_EQ(doc->GetTitle(), "DAQ System");
    CExpProject* p = doc->GetProject();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetChildList().GetSize(), 1);
    EXPECT_EQ(p->GetChildList()[0], experiment);
    EXPECT_EQ(SetCount(p->FindRpmSignalData()), 0);

    Run(doc);
    EXPECT_EQ(shell.window.started, 1);
    EXPECT_EQ(shell.window.dataReady, std::vector<int>({0}));
    EXPECT_EQ(shell.formsDestroyed, 1);
    EXPECT_EQ(shell.commands, std::vector<UINT>({ExpDocIds::DataCheckCommand}));
    EXPECT_FALSE(doc->IsModified());

    const int n = multi.GetAcquiredCount();
    ASSERT_EQ(n, 25600);  // one second at the 25600 Hz the unit takes for 16000 Hz
    CMElement* pulse = p->FindRpmSignalData();
    CMElement* target = p->FindExcitation(QStringLiteral("Cab (air)"));
    CMElement* first = p->FindExcitation(QStringLiteral("Floor Panel 1"));
    EXPECT_EQ(SetCount(pulse), 1);
    EXPECT_EQ(SetCount(target), 1);
    EXPECT_EQ(SetCount(first), 1);
    // Every datum holds its member's channel: target T1 on 0, T2 on 1, F1-1 on 2,
    // each at gain 0.1 and over its sensor's sensitivity; the pulse plain.
    EXPECT_EQ(Samples(pulse, 0, 0), Expected(15, 0.1f, 1.0f, 0, n));
    EXPECT_EQ(Samples(target, 0, 0), Expected(0, 0.1f, 10.0f, 0, n));
    EXPECT_EQ(Samples(target, 0, 1), Expected(1, 0.1f, 11.0f, 0, n));
    EXPECT_EQ(Samples(first, 0, 0), Expected(2, 0.1f, 12.0f, 0, n));

    // The file reads back with the run's data sets.
    CDAQIO reader(experiment);
    CoreStatus backTold;
    std::unique_ptr<CExpProject> back = reader.Load(backTold);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(SetCount(back->FindRpmSignalData()), 1);
    EXPECT_EQ(Samples(back->FindExcitation(QStringLiteral("Floor Panel 1")), 0, 0), Samples(first, 0, 0));
    EXPECT_EQ(Samples(back->FindRpmSignalData(), 0, 0), Samples(pulse, 0, 0));
    back->GetChildList().Clear(FALSE);
}

// Another program writes the new experiment's file after the set-up wrote
// it: the run's end does not write over it. The record stays in the window,
// unsaved, and the file is named.
TEST_F(ExpDocRun, ARunsEndLeavesAFileAnotherProgramWroteSinceAndSaysSo)
{
    CExpDoc* doc = NewMeasurement();
    ASSERT_NE(doc, nullptr);
    auto* experiment = dynamic_cast<CDAQExperiment*>(doc->GetProject()->GetChildList()[0]);
    ASSERT_NE(experiment, nullptr);
    const QString path = CDAQIO::GetDAQFilePath(experiment);
    const QByteArray theirs = ReadBytes(path) + QByteArray("another program's record");
    {
        QSaveFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(theirs), theirs.size());
        ASSERT_TRUE(out.commit());
    }
    sim.env().ui().Clear();
    Run(doc);
    EXPECT_EQ(SetCount(doc->GetProject()->FindRpmSignalData()), 1);
    EXPECT_EQ(ReadBytes(path), theirs);
    EXPECT_TRUE(doc->IsModified());
    const std::vector<QString> shown = sim.env().ui().Messages();
    EXPECT_NE(std::find(shown.begin(), shown.end(),
                        FormatResString(ExpDocIds::RunNotWrittenOverChange, {CDAQIO::GetDAQFileName(experiment)})),
              shown.end());
}

TEST_F(ExpDocRun, FixedRpmRecordBecomesOneDataSetPerWholeBlock)
{
    // Block size: the power of two nearest to 16000 x 800 / 5000 = 2560, 2048.
    // 1.024 s (the record rounded to whole 16384-sample blocks of 16000 Hz)
    // at 25600 Hz are 26214.4 samples: 12 whole blocks and a remainder.
    e.daq->GetDAQConfig()->SetRpmMode(1);
    e.daq->GetDAQConfig()->SetRoundedRecordLength(1.0f);
    e.daq->GetCalcOptions()->SetLineCount(800.0f);
    CExpDoc* doc = NewMeasurement();
    ASSERT_NE(doc, nullptr);
    Run(doc);
    ASSERT_EQ(multi.GetAcquiredCount() / 2048, 12);
    CExpProject* p = doc->GetProject();
    CMElement* pulse = p->FindRpmSignalData();
    CMElement* first = p->FindExcitation(QStringLiteral("Floor Panel 1"));
    ASSERT_EQ(SetCount(pulse), 12);
    ASSERT_EQ(SetCount(first), 12);
    ASSERT_EQ(SetCount(p->FindExcitation(QStringLiteral("Cab (air)"))), 12);
    for (int k : {0, 5, 11}) {
        EXPECT_EQ(Samples(pulse, k, 0), Expected(15, 0.1f, 1.0f, k * 2048, 2048)) << k;
        EXPECT_EQ(Samples(first, k, 0), Expected(2, 0.1f, 12.0f, k * 2048, 2048)) << k;
    }
}

TEST_F(ExpDocRun, FixedRpmRecordShorterThanABlockStoresNothingAndStillSaves)
{
    // 16000 x 4000 / 1000 = 64000: blocks of 65536 samples, more than the
    // 26214 of the record.
    e.daq->GetDAQConfig()->SetRpmMode(1);
    e.daq->GetDAQConfig()->SetMaxFrequency(1000.0f);
    e.daq->GetDAQConfig()->SetRoundedRecordLength(1.0f);
    e.daq->GetCalcOptions()->SetLineCount(4000.0f);
    CExpDoc* doc = NewMeasurement();
    ASSERT_NE(doc, nullptr);
    const QString path = CDAQIO::GetDAQFilePath(dynamic_cast<CDAQExperiment*>(doc->GetProject()->GetChildList()[0]));
    QFile::remove(path);
    Run(doc);
    EXPECT_EQ(SetCount(doc->GetProject()->FindRpmSignalData()), 0);
    EXPECT_EQ(SetCount(doc->GetProject()->FindExcitation(QStringLiteral("Floor Panel 1"))), 0);
    EXPECT_EQ(shell.commands, std::vector<UINT>({ExpDocIds::DataCheckCommand}));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(sim.env().ui().Messages().empty());
}

TEST_F(ExpDocRun, FailedChannelReadTakesTheRunsDataSetsAwayBeforeSaving)
{
    CExpDoc* doc = NewMeasurement();
    ASSERT_NE(doc, nullptr);
    multi.failingChannel = 2;
    auto* experiment = dynamic_cast<CDAQExperiment*>(doc->GetProject()->GetChildList()[0]);
    // The views are told of every data set before it goes, while it still hangs in the tree.
    struct Spy : IExpView {
        int released = 0;
        int detached = 0;
        void OnUpdate(IExpView*, int, CMElement*) override {}
        void ReleaseElement(const CMElement* e) override
        {
            ++released;
            detached += e->GetOwner() ? 0 : 1;
        }
    } spy;
    doc->AddView(&spy);
    sim.env().ui().Clear();
    Run(doc);
    doc->RemoveView(&spy);
    EXPECT_EQ(spy.released, 3) << "the pulse set and one set per excitation";
    EXPECT_EQ(spy.detached, 0);
    EXPECT_EQ(sim.env().ui().Messages(), std::vector<QString>({ResString(ExpDocIds::ReadFailed)}));
    EXPECT_TRUE(doc->LastReadFailed());
    CExpProject* p = doc->GetProject();
    EXPECT_EQ(SetCount(p->FindRpmSignalData()), 0);
    EXPECT_EQ(SetCount(p->FindExcitation(QStringLiteral("Cab (air)"))), 0);
    EXPECT_EQ(SetCount(p->FindExcitation(QStringLiteral("Floor Panel 1"))), 0);
    // No data check; the file holds no half-read data.
    EXPECT_TRUE(shell.commands.empty());
    EXPECT_EQ(shell.formsDestroyed, 1);
    CDAQIO reader(experiment);
    CoreStatus backTold;
    std::unique_ptr<CExpProject> back = reader.Load(backTold);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(SetCount(back->FindRpmSignalData()), 0);
    EXPECT_EQ(SetCount(back->FindExcitation(QStringLiteral("Floor Panel 1"))), 0);
    back->GetChildList().Clear(FALSE);
}

TEST_F(ExpDocRun, PrepareStoresTheRangesTheInterfaceApplied)
{
    CExpDoc* doc = NewMeasurement();
    ASSERT_NE(doc, nullptr);
    CExpProject* p = doc->GetProject();
    // The unit has ranges 0.1, 1 and 10 V: 0.5 V is taken as 10.
    p->SetChannelValue(1, 0.5f);
    p->SetChannelValue(2, 1.0f);
    p->SetChannelValue(15, 0.1f);
    EXPECT_EQ(doc->OnPrepare(), 1);
    EXPECT_EQ(p->GetChannelValue(1), 10.0f);
    EXPECT_EQ(p->GetChannelValue(2), 1.0f);
    EXPECT_EQ(p->GetChannelValue(15), 0.1f);
    EXPECT_EQ(multi.GetChannelRange(1), 10.0f);
    EXPECT_EQ(multi.GetChannelRange(2), 1.0f);
}

TEST_F(ExpDocRun, SetupFailuresAreSaidBeforeTheSetupMessage)
{
    struct Case {
        const char* name;
        std::function<void(CExpInfo&)> spoil;
        QString first;
    };
    const Case cases[] = {
        {"sensor missing", [](CExpInfo& r) {
             SENSORGROUPMEMBER m;
             m.strSensorID = QStringLiteral("NOPE");
             m.nBundle = 5;
             m.nPosition = 0;
             m.nChannel = 3;
             r.GetSensorGroup(0)->AddMember(m);
         }, FormatResString(ExpDocIds::SensorMissing, {QStringLiteral("NOPE")})},
        {"channel beyond the unit", [](CExpInfo& r) {
             SENSORGROUPMEMBER m;
             m.strSensorID = QStringLiteral("T1");
             m.nBundle = 5;
             m.nPosition = 0;
             m.nChannel = 39;
             r.GetSensorGroup(0)->AddMember(m);
         }, FormatResString(ExpDocIds::ChannelUnusable, {40})},
    };
    for (const Case& c : cases) {
        CExpInfoList spoilt;
        CExpInfo& r = spoilt.AddTail(*e.experiments[0]->GetExpInfo());
        c.spoil(r);
        sim.env().ui().Clear();
        shell.docs.clear();
        int setup = -1;
        CExpDoc* doc = CreateShown(spoilt, &setup);
        EXPECT_NE(doc, nullptr) << c.name;
        EXPECT_EQ(setup, 0) << c.name;
        EXPECT_EQ(sim.env().ui().Messages(), std::vector<QString>({c.first, ResString(ExpDocIds::SetupFailed)})) << c.name;
    }
}

// Acquisition settings no run can take (here set past the reader, which
// refuses them in a file) are said before anything is set up, and no run
// starts on them. The RPM case is kept to a short RPM list.
TEST_F(ExpDocRun, SettingsNoRunCanTakeAreSaidAndStartNothing)
{
    struct Case {
        const char* name;
        std::function<void(CDAQConfig&)> spoil;
    };
    const Case cases[] = {
        {"fs NaN", [](CDAQConfig& c) { c.SetSamplingFrequency(std::numeric_limits<float>::quiet_NaN()); }},
        {"fs 1e20", [](CDAQConfig& c) { c.SetSamplingFrequency(1e20f); }},
        {"pulse count 2147483647", [](CDAQConfig& c) { c.SetPulseCount(2147483647.0f); }},
        {"engine count inf", [](CDAQConfig& c) { c.SetEngineCount(std::numeric_limits<float>::infinity()); }},
        {"start RPM", [](CDAQConfig& c) { c.SetStartRpm(-2000001); }},
    };
    const CDAQConfig good = *e.daq->GetDAQConfig();
    for (const Case& c : cases) {
        c.spoil(*e.daq->GetDAQConfig());
        sim.env().ui().Clear();
        shell.docs.clear();
        int setup = -1;
        CExpDoc* doc = CreateShown(records, &setup);
        ASSERT_NE(doc, nullptr) << c.name;
        EXPECT_EQ(setup, 0) << c.name;
        EXPECT_EQ(sim.env().ui().Messages(),
                  std::vector<QString>({ResString(ExpDocIds::SettingsUnusable), ResString(ExpDocIds::SetupFailed)}))
            << c.name;
        EXPECT_EQ(multi.GetEnabledChannelCount(), 16) << c.name << ": no channel was set up";
        const CoreStatus start = doc->StartRun();
        EXPECT_FALSE(start.ok()) << c.name;
        EXPECT_EQ(start.id(), ExpDocIds::StartFailed) << c.name;
        EXPECT_EQ(start.Detail(), ResString(ExpDocIds::SettingsUnusable)) << c.name;
        EXPECT_EQ(doc->GetRunManager().IsRunning(), 0) << c.name;
        *e.daq->GetDAQConfig() = good;
    }
}

// A file at the name a new experiment would take that this measurement did
// not write (the record of experiment 1, or a set-up alone, under the name
// experiment 2 takes, as another program's measurement of a project not
// saved yet leaves it, its run going or not started) is another's: it is
// neither read into the new measurement nor moved, removed or written. The
// new experiment takes the next name, and its file holds this
// measurement's record alone.
TEST_F(ExpDocRun, AFileAtANewExperimentsNameIsLeftAsItIsAndTheNextNameTaken)
{
    const struct {
        const char* name;
        bool setUpOnly;
    } cases[] = {{"a recording", false}, {"a set-up alone", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDAQExperiment* first = e.experiments[0];
        const int number = first->GetNumber();
        const CVARNOExp* group = e.daq->FindExperimentGroup(first->GetFirstSubsystemName(), first->GetSecondSubsystemName());
        ASSERT_NE(group, nullptr);
        const int counter = group->GetExperimentCounter();
        first->SetNumber(counter + 1);
        const QString path = CDAQIO::GetDAQFilePath(first);
        first->SetNumber(counter + 2);
        const QString next = CDAQIO::GetDAQFilePath(first);
        first->SetNumber(number);
        CDAQIO writer(first);
        if (c.setUpOnly) {
            CExpProject setUp(QStringLiteral("DAQ System"), nullptr);
            setUp.SetDaqProject(e.daq);
            CMElementList list;
            list.Add(first);
            setUp.SetChildList(list);
            setUp.BuildTree();
            const bool written = writer.WriteFile(first, &setUp, path, CTestDataWrite::Files({QFileInfo(path).fileName()})).ok();
            setUp.GetChildList().Clear(FALSE);
            ASSERT_TRUE(written);
        } else {
            ASSERT_TRUE(writer.WriteFile(first, e.project.get(), path, CTestDataWrite::Files({QFileInfo(path).fileName()})).ok());
        }
        const QByteArray theirs = ReadBytes(path);
        ASSERT_FALSE(theirs.isEmpty());
        const QStringList before = QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files);

        sim.env().ui().Clear();
        CExpDoc* doc = NewMeasurement();
        ASSERT_NE(doc, nullptr);
        CExpProject* p = doc->GetProject();
        auto* experiment = dynamic_cast<CDAQExperiment*>(p->GetChildList()[0]);
        ASSERT_NE(experiment, nullptr);
        EXPECT_EQ(CDAQIO::GetDAQFilePath(experiment), next);
        EXPECT_EQ(ReadBytes(path), theirs) << "the file found is left byte for byte";
        QStringList after = QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files);
        after.removeAll(QFileInfo(next).fileName());
        EXPECT_EQ(after, before) << "nothing is moved aside or removed";
        EXPECT_EQ(SetCount(p->FindRpmSignalData()), 0);

        Run(doc);
        CDAQIO reader(experiment);
        CoreStatus backTold;
        std::unique_ptr<CExpProject> back = reader.Load(backTold);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(SetCount(back->FindRpmSignalData()), 1);
        EXPECT_EQ(SetCount(back->FindExcitation(QStringLiteral("Floor Panel 1"))), 1);
        back->GetChildList().Clear(FALSE);
        EXPECT_EQ(ReadBytes(path), theirs) << "the run leaves it too";
        // The next case's measurement starts afresh.
        shell.docs.clear();
        shell.window.dataReady.clear();
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QFile::remove(next));
    }
}

// A record that could not be kept is not taken: before the run the document
// says where its file cannot be written, and nothing starts. The folder and
// the file are made unwritable in ways that hold for every user, root too:
// the data folder is a regular file, the project has no folder, the file's
// permissions say read-only.
TEST_F(ExpDocRun, ARunWhoseRecordCannotBeStoredIsNotStarted)
{
    const QString dataFolder = GetProjectDataFolder();
    const QString projectPath = e.m_doc.GetPathName();
    struct Case {
        const char* name;
        std::function<QString(const QString& file)> spoil; // gives the expected message
        std::function<void(const QString& file)> mend;
    };
    const Case cases[] = {
        {"data folder is a file",
         [&](const QString&) {
             QDir(dataFolder).removeRecursively();
             WriteBytes(dataFolder, "not a folder");
             return FormatResString(CDAQIO::kMsgCannotStore, {QDir::toNativeSeparators(dataFolder)});
         },
         [&](const QString&) {
             QFile::remove(dataFolder);
             QDir().mkpath(dataFolder);
         }},
        {"project not saved",
         [&](const QString&) {
             e.m_doc.SetPathName(QString());
             return ResString(CDAQIO::kMsgNoFolder);
         },
         [&](const QString&) { e.m_doc.SetPathName(projectPath); }},
        {"file read-only",
         [&](const QString& file) {
             QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
             return FormatResString(CDAQIO::kMsgCannotStore, {QDir::toNativeSeparators(file)});
         },
         [&](const QString& file) { QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner); }},
    };
    for (const Case& c : cases) {
        shell.docs.clear();
        CExpDoc* doc = NewMeasurement();
        ASSERT_NE(doc, nullptr) << c.name;
        const QString file = CDAQIO::GetDAQFilePath(dynamic_cast<CDAQExperiment*>(doc->GetProject()->GetChildList()[0]));
        ASSERT_TRUE(QFileInfo(file).isFile()) << c.name;
        EXPECT_TRUE(doc->CheckStorage().ok()) << c.name;
        const QString expected = c.spoil(file);
        const CoreStatus status = doc->CheckStorage();
        EXPECT_FALSE(status.ok()) << c.name;
        EXPECT_EQ(status.Text().toStdString(), expected.toStdString()) << c.name;
        const CoreStatus start = doc->StartRun();
        EXPECT_FALSE(start.ok()) << c.name;
        EXPECT_EQ(start.Detail().toStdString(), expected.toStdString()) << c.name;
        EXPECT_EQ(doc->GetRunManager().IsRunning(), 0) << c.name;
        c.mend(file);
        EXPECT_TRUE(doc->CheckStorage().ok()) << c.name;
    }
    // Nothing of the probes is left behind.
    EXPECT_EQ(QDir(dataFolder).entryList({QStringLiteral("*.daq.*")}, QDir::Files | QDir::Hidden), QStringList());
}

// A new measurement whose files the data folder cannot take is refused at
// once, with the folder named, and leaves no experiment behind: none in the
// group, no number used up, nothing new in the folder. The folder is made
// unwritable in ways that hold for every user, root too: a regular file
// stands where it goes, or the project has no folder at all.
TEST_F(ExpDocRun, ANewMeasurementTheDataFolderCannotTakeMakesNoExperiment)
{
    const QString dataFolder = GetProjectDataFolder();
    const QString projectPath = e.m_doc.GetPathName();
    CMElement* group = e.experiments[0]->GetOwner();
    auto* experiments = dynamic_cast<CVARNOExp*>(group);
    ASSERT_NE(experiments, nullptr);
    struct Case {
        const char* name;
        std::function<QString()> spoil; // gives the expected message
        std::function<void()> mend;
    };
    const Case cases[] = {
        {"data folder is a file",
         [&] {
             QDir(dataFolder).removeRecursively();
             WriteBytes(dataFolder, "not a folder");
             return FormatResString(CDAQIO::kMsgCannotStore,
                                    {QDir::toNativeSeparators(QDir::cleanPath(dataFolder))});
         },
         [&] {
             EXPECT_EQ(ReadBytes(dataFolder), QByteArray("not a folder"));
             QFile::remove(dataFolder);
             QDir().mkpath(dataFolder);
         }},
        {"project not saved",
         [&] {
             e.m_doc.SetPathName(QString());
             return ResString(CDAQIO::kMsgNoFolder);
         },
         [&] { e.m_doc.SetPathName(projectPath); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shell.docs.clear();
        const int children = group->GetChildCount();
        const int counter = experiments->GetExperimentCounter();
        const int groups = e.daq->GetChildCount();
        const QString expected = c.spoil();
        sim.env().ui().Clear();
        int setup = 0;
        EXPECT_EQ(CreateShown(records, &setup), nullptr);
        EXPECT_EQ(setup, -1);
        EXPECT_EQ(sim.env().ui().Messages(), std::vector<QString>({expected}));
        EXPECT_EQ(group->GetChildCount(), children);
        EXPECT_EQ(experiments->GetExperimentCounter(), counter);
        EXPECT_EQ(e.daq->GetChildCount(), groups);
        c.mend();
    }
    // Mended, the next measurement is made and its file written.
    shell.docs.clear();
    sim.env().ui().Clear();
    CExpDoc* doc = NewMeasurement();
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(sim.env().ui().Messages().empty());
    const auto* made = dynamic_cast<CDAQExperiment*>(doc->GetProject()->GetChildList()[0]);
    EXPECT_TRUE(QFileInfo(CDAQIO::GetDAQFilePath(made)).isFile());
}

// The project's data folder, gone since the project was saved, is made
// again for a new measurement rather than refusing it.
TEST_F(ExpDocRun, AMissingDataFolderIsMadeAgainForANewMeasurement)
{
    const QString dataFolder = GetProjectDataFolder();
    ASSERT_TRUE(QDir(dataFolder).removeRecursively());
    sim.env().ui().Clear();
    CExpDoc* doc = NewMeasurement();
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(sim.env().ui().Messages().empty());
    const auto* made = dynamic_cast<CDAQExperiment*>(doc->GetProject()->GetChildList()[0]);
    EXPECT_TRUE(QFileInfo(CDAQIO::GetDAQFilePath(made)).isFile());
}

TEST_F(ExpDocRun, OnlyOneNewMeasurementAtATime)
{
    ASSERT_NE(NewMeasurement(), nullptr);
    EXPECT_EQ(CreateShown(records), nullptr);
}

// A record with a sampling frequency the unit does not have (2048 Hz, as the
// demo's settings ask): the unit takes its lowest rate, 12800 Hz, and the
// data say so, so that the speeds found on the pulse signal and the
// spectra at those speeds are where the simulated run-up put them.
TEST_F(ExpDocRun, ARecordAtARateTheUnitLacksKeepsItsSpeedsAndSpectra)
{
    constexpr double kRate = 12800.0;
    constexpr double kSeconds = 4.0;
    CDAQConfig* c = e.daq->GetDAQConfig();
    c->SetSamplingFrequency(2048.0f);
    c->SetRecordLength(static_cast<float>(kSeconds));
    c->SetEndRpm(6000);
    c->SetRpmStep(50);
    CExpDoc* doc = NewMeasurement();
    ASSERT_NE(doc, nullptr);
    Run(doc);
    const int n = multi.GetAcquiredCount();
    ASSERT_EQ(n, static_cast<int>(kRate * kSeconds));
    CExpProject* p = doc->GetProject();
    auto* pulse = dynamic_cast<CExpData*>(p->FindRpmSignalData()->GetChild(0)->GetChild(0));
    auto* panel = dynamic_cast<CExpData*>(p->FindExcitation(QStringLiteral("Floor Panel 1"))->GetChild(0)->GetChild(0));
    ASSERT_NE(pulse, nullptr);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(pulse->GetSamplingFrequency(), static_cast<float>(kRate));
    EXPECT_EQ(panel->GetSamplingFrequency(), static_cast<float>(kRate));

    // Every RPM point from 1000 to 6000 by 50 is found, each where the
    // sweep of 800 to 6500 RPM over the record passes it.
    const CSimRunUp run(kRate, n, 800.0, 6500.0);
    CRPMInfoListInt* list = pulse->GetRpmInfoList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetCount(), 101);
    for (int rpm : {1000, 3000, 6000}) {
        const tagIRPMINFO* r = list->FindRpm(rpm);
        ASSERT_NE(r, nullptr) << rpm;
        EXPECT_NEAR(run.RpmAt(r->start / kRate), rpm, 0.1 * rpm) << rpm;
    }

    // The panel's spectrum at 3000 RPM (channel 2, a vibration channel at
    // 12 mV per unit) reaches half the rate and carries order 2 at 100 Hz
    // with the amplitude the simulation gave it.
    ASSERT_TRUE(panel->CalcSpectrum(3000.0));
    const int lines = panel->GetSpectrumLineCount();
    const double df = panel->GetSpectrumLineSpacing();
    ASSERT_GT(lines, 0);
    EXPECT_NEAR(lines * df, kRate / 2.0, 2.0 * df);
    int strongest = -1;
    double power = 0.0;
    for (int k = 0; k < lines; ++k) {
        const double f = k * df;
        const double m = panel->GetSpectrumMagnitude(k);
        if (f >= 60.0 && f <= 140.0 && (strongest < 0 || m > panel->GetSpectrumMagnitude(strongest)))
            strongest = k;
        if (std::fabs(f - 100.0) <= 20.0)
            power += m * m;
    }
    ASSERT_GE(strongest, 0);
    EXPECT_NEAR(strongest * df, 100.0, 2.0 * df);
    const double expected =
        CSimRunUp::OrderAmplitude(CSimRunUp::ChannelFor(0, 2, 16, false), 2, 3000.0) * 1000.0 / 12.0 / std::sqrt(2.0);
    EXPECT_NEAR(std::sqrt(2.0 * power), expected, 0.1 * expected);
}

TEST(ExpDocRpmList, ValuesOfTheRpmChoice)
{
    struct Case {
        int mode, start, end, step, fixed;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {0, 1000, 3000, 500, 0, {1000, 1500, 2000, 2500, 3000}},
        {0, 1000, 2900, 500, 0, {1000, 1500, 2000, 2500}},
        {0, 1000, 3000, 0, 0, {1000}},
        {0, 1000, 3000, -50, 0, {1000}},
        {0, 3000, 1000, 500, 0, {}},
        {1, 1000, 3000, 500, 2200, {2200}},
        {2, 1000, 3000, 500, 2200, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeRpmList(c.mode, c.start, c.end, c.step, c.fixed), c.expected) << c.mode << " " << c.step;
}

TEST(ExpDocOptions, GraphOptionsComeFromTheSettingsStore)
{
    testing_support::TestEnvironment env;
    {
        CExpDoc doc;
        EXPECT_EQ(doc.GetOptions()->GetGraphBandType(), 0);
        EXPECT_EQ(doc.GetOptions()->GetGraphColor(), 0);
        EXPECT_EQ(doc.GetOptions()->GetInputRange(), 0);
        doc.GetOptions()->SetGraphBandType(1);
        doc.GetOptions()->SetGraphColor(1);
        ASSERT_EQ(doc.GetOptions()->SaveGraphDefaults(), 1);
    }
    CHSEARegOptions reg;
    ASSERT_EQ(reg.Open(), 1);
    ASSERT_EQ(reg.SetDWord(CExpOptions::kInputRange, 2), 1);
    CExpDoc next;
    EXPECT_EQ(next.GetOptions()->GetGraphBandType(), 1);
    EXPECT_EQ(next.GetOptions()->GetGraphColor(), 1);
    EXPECT_EQ(next.GetOptions()->GetInputRange(), 2);
}

TEST(ExpDocProject, CreateProjectGivesAnEmptyDaqSystem)
{
    CExpDoc doc;
    CExpProject* p = doc.CreateProject();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetName(), "DAQ System");
    EXPECT_EQ(p->GetOwner(), nullptr);
    EXPECT_EQ(p->GetChildCount(), 0);
    CMElementList list;
    EXPECT_EQ(doc.GetElementList(list), 1);
    EXPECT_TRUE(list.IsEmpty());
    CExpDoc none;
    EXPECT_EQ(none.GetElementList(list), 0);
}

} // namespace

// A stored experiment shown again takes its copy again from its file after
// another part of the program wrote it: the views are told where each of
// their elements is in the new copy (the same datum, or the nearest owner
// still there), the document shows what the file holds and takes the file
// for unchanged since; a document with unsaved changes, or one of a new
// measurement, is left as it is.
TEST(ExpDocReadAgain, TheCopyIsTakenAgainAndEachElementFoundAtItsPlace)
{
    class PlaceSpy : public IExpView {
    public:
        void OnUpdate(IExpView*, int, CMElement*) override {}
        void TakeCopyReadAgain(const CMElement* oldCopy,
                               const std::function<CMElement*(const CMElement*)>& samePlace) override
        {
            ++told;
            seenOld = oldCopy;
            places.clear();
            for (const CMElement* e : asked)
                places.push_back(samePlace(e));
        }
        std::vector<const CMElement*> asked;
        std::vector<CMElement*> places;
        const CMElement* seenOld = nullptr;
        int told = 0;
    };
    testing_support::TestEnvironment env;
    synthetic::Spec spec = synthetic::MakeSpec(1, 1, 2);
    spec.repeats = 2;
    synthetic::Experiment x(env.tempPath(), spec);
    ASSERT_TRUE(x.SaveFiles());
    CDAQExperiment* experiment = x.experiments[0];

    CExpDoc doc;
    doc.SetRunState(1);
    CoreStatus read;
    std::unique_ptr<CExpProject> loaded = CDAQIO(experiment).Load(read);
    ASSERT_TRUE(loaded && read.ok());
    loaded->SetDocument(&doc);
    doc.SetProject(loaded.release());
    PlaceSpy spy;
    doc.AddView(&spy);
    CExpProject* oldCopy = doc.GetProject();
    CMElement* own = oldCopy->FindExperimentExcitation(0);
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(own->GetChildCount(), 2);
    CMElement* secondSet = own->GetChild(1);
    ASSERT_GE(own->GetChild(0)->GetChildCount(), 2);
    auto* datum = dynamic_cast<CExpData*>(own->GetChild(0)->GetChild(1));
    ASSERT_NE(datum, nullptr);
    spy.asked = {datum, secondSet, own, oldCopy, nullptr, experiment};

    // Another part of the program writes the file: the datum's sensor
    // takes another sensitivity, the second data set is gone.
    {
        CoreStatus again;
        std::unique_ptr<CExpProject> other = CDAQIO(experiment).Load(again);
        ASSERT_TRUE(other && again.ok());
        CMElement* otherOwn = other->FindExperimentExcitation(0);
        auto* otherDatum = dynamic_cast<CExpData*>(otherOwn->GetChild(0)->GetChild(1));
        ASSERT_NE(otherDatum, nullptr);
        SENSORINFO info;
        ASSERT_TRUE(otherDatum->GetSensorInfo(info));
        info.channel.fSensitivity = 99.0f;
        ASSERT_TRUE(otherDatum->SetSensorInfo(info));
        otherOwn->DeleteChild(1, TRUE);
        CDAQIO writer(experiment);
        ASSERT_TRUE(writer.SaveAll(other.get(), CTestDataWrite::AllOf(writer)).ok());
        other->GetChildList().Clear(FALSE);
    }
    ASSERT_FALSE(doc.PendingWrite().changedOnDisk.isEmpty());
    // A new measurement's window has the title every one has: a message
    // names the window by its DAQ project and experiment too.
    ASSERT_NE(experiment->GetOwner(), nullptr);
    const QString shown = x.daq->GetName() + QStringLiteral(": ") + experiment->GetOwner()->GetName() +
                          QStringLiteral("-") + experiment->GetName();
    EXPECT_EQ(doc.PendingWrite().shows, shown);
    EXPECT_EQ(doc.PendingWrite().Named(), shown);
    doc.SetTitle(QStringLiteral("DAQ System"));
    EXPECT_EQ(doc.PendingWrite().title, QStringLiteral("DAQ System"));
    EXPECT_EQ(doc.PendingWrite().Named(), QStringLiteral("DAQ System (") + shown + QStringLiteral(")"));

    // Unsaved changes: left as they are.
    doc.SetModifiedFlag(TRUE);
    EXPECT_FALSE(doc.ReadFilesAgain().ok());
    EXPECT_EQ(doc.GetProject(), oldCopy);
    EXPECT_EQ(spy.told, 0);
    doc.SetModifiedFlag(FALSE);

    ASSERT_TRUE(doc.ReadFilesAgain().ok());
    ASSERT_EQ(spy.told, 1);
    EXPECT_EQ(spy.seenOld, oldCopy);
    CExpProject* copy = doc.GetProject();
    ASSERT_NE(copy, nullptr);
    CMElement* newOwn = copy->FindExperimentExcitation(0);
    ASSERT_NE(newOwn, nullptr);
    ASSERT_EQ(newOwn->GetChildCount(), 1);
    ASSERT_EQ(spy.places.size(), 6u);
    // The datum at its place, as the file holds it now.
    EXPECT_EQ(spy.places[0], newOwn->GetChild(0)->GetChild(1));
    auto* newDatum = dynamic_cast<CExpData*>(spy.places[0]);
    ASSERT_NE(newDatum, nullptr);
    SENSORINFO now;
    ASSERT_TRUE(newDatum->GetSensorInfo(now));
    EXPECT_EQ(now.channel.fSensitivity, 99.0f);
    // The data set that is gone: its owner.
    EXPECT_EQ(spy.places[1], newOwn);
    EXPECT_EQ(spy.places[2], newOwn);
    EXPECT_EQ(spy.places[3], copy);
    EXPECT_EQ(spy.places[4], nullptr);
    // The experiment belongs to the DAQ project, not to the copy.
    EXPECT_EQ(spy.places[5], experiment);
    EXPECT_EQ(copy->GetChildList().GetSize(), 1);
    EXPECT_EQ(copy->GetExperiment(0), experiment);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(doc.PendingWrite().changedOnDisk.isEmpty());

    // A new measurement's document cannot take its copy again.
    doc.SetRunState(0);
    EXPECT_FALSE(doc.CanReadFilesAgain());
    EXPECT_FALSE(doc.ReadFilesAgain().ok());
    EXPECT_EQ(doc.GetProject(), copy);
    doc.RemoveView(&spy);
}
