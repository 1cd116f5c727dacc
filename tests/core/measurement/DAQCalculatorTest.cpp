// The DAQ calculator: recalculation from .daq files with its error file,
// re-averaging of stored local-point results and the sensor update.
#include "core/project/SyntheticRunUp.h"
#include "core/channels/Sensor.h"
#include "core/channels/SensorProject.h"
#include "core/measurement/DaqExpGroups.h"
#include "core/measurement/ExpData.h"
#include "core/measurement/ExpInfo.h"
#include "core/project/ProjectProviders.h"
#include "core/projectbase/OpenProjectDocument.h"
#include "core/projectbase/ProjectFolders.h"
#include "core/projectbase/ProjectWindow.h"
#include "platform/Format.h"
#include "platform/Resources.h"

#include "core/results/MultiVectorFunction.h"
#include "core/results/ZuRpmFunc.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "core/elements/ZuStringList.h"
#include "core/measurement/CalcProject.h"
#include "core/measurement/DAQCalculator.h"
#include "core/measurement/DaqFile.h"
#include "platform/ScopedHook.h"
#include "support/CutShortRewrite.h"
#include "support/StatusTexts.h"
#include "support/TestDataWrite.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <stdexcept>
#include <thread>

#include <unistd.h>

namespace {
QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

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
    ASSERT_TRUE(writer.SaveAll(x.project.get(), CTestDataWrite::AllOf(writer)).ok());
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
    ASSERT_TRUE(middle.SaveAll(x.project.get(), CTestDataWrite::AllOf(middle)).ok());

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

    // Each header once, in the order of the codes.
    const QString path = env.tempPath() + QStringLiteral("/errors.err");
    calculator.WriteErrorFile(path);
    const QString expected = QStringLiteral(
        "\r\n##### FILE NOT FOUND #####\r\n"
        "\r\n##### FAILED TO OPEN #####\r\n"
        "\r\n##### FILE LENGTH ZERO #####\r\n"
        "\r\n##### FAILED TO READ #####\r\n"
        "\r\n##### INVALID DAQ FILE #####\r\n"
        "\r\n##### UNEXPECTED ERROR #####\r\n"
        "\r\n##### FAILED TO CALC #####\r\n%1\r\n").arg(CDAQIO::GetDAQFileName(x.experiments[1]));
    EXPECT_EQ(ReadText(path), expected);
}

namespace {
// The open document of a test whose path cannot be had the first time it is
// asked for (as when memory runs out), and then is the one before.
class FailingOnceDocument : public IProjectDocument {
public:
    explicit FailingOnceDocument(IProjectDocument* before) : m_before(before) {}
    void SetModifiedFlag(BOOL modified) override { m_before->SetModifiedFlag(modified); }
    const QString& GetPathName() const override
    {
        if (!m_failed) {
            m_failed = true;
            throw std::bad_alloc();
        }
        return m_before->GetPathName();
    }

private:
    IProjectDocument* m_before;
    mutable bool m_failed = false;
};
} // namespace

TEST(DAQCalculator, AnExperimentBrokenOffByAnExceptionIsFiledAndTheOthersGoOn)
{
    testing_support::TestEnvironment env;
    synthetic::Experiment x(env.tempPath(), ThreeExperiments());
    SaveFiles(x);
    CMElementList list;
    for (CDAQExperiment* e : x.experiments)
        list.Add(e);
    CDAQCalculator calculator(x.daq);
    calculator.SetThreadCount(1); // the first experiment is the one that fails
    calculator.AddExperiments(list);
    ASSERT_NE(OpenProjectDocument(), nullptr);
    FailingOnceDocument failing(OpenProjectDocument());
    CScopedHook openDocument = InstallHook(SetOpenProjectDocumentLink, &failing);
    const int stepsBefore = env.progress().Steps();
    BOOL ok = TRUE;
    EXPECT_NO_THROW(ok = calculator.Run());
    openDocument.Restore();
    EXPECT_FALSE(ok);
    ASSERT_EQ(calculator.GetErrorList().size(), 1u);
    EXPECT_EQ(calculator.GetErrorList()[0].nCode, CDAQIO::kArchiveError);
    EXPECT_EQ(calculator.GetErrorList()[0].strText, CDAQIO::GetDAQFileName(x.experiments[0]));
    EXPECT_EQ(x.experiments[0]->GetChildCount(), 0);
    EXPECT_EQ(x.experiments[1]->GetChildCount(), 4);
    EXPECT_EQ(x.experiments[2]->GetChildCount(), 4);
    EXPECT_EQ(env.progress().Steps() - stepsBefore, 3);
    EXPECT_FALSE(env.progress().Visible());
}

namespace {
// A project window that fails to take an element.
class FailingTree : public IProjectWindow {
public:
    LRESULT AddElement(int, CMElement*) override { throw std::runtime_error("tree failed"); }
    LRESULT RemoveElement(int, CMElement*) override { return 1; }
    void AddProjectTab(CBaseProject*) override {}
    void RemoveTab(int) override {}
    void RemoveAllTabs() override {}
    void ActivateTab(int) override {}
};
} // namespace

TEST(DAQCalculator, AnExceptionOnTheCallingThreadEndsTheProgressDisplay)
{
    testing_support::TestEnvironment env;
    synthetic::Experiment x(env.tempPath(), ThreeExperiments());
    SaveFiles(x);
    CMElementList list;
    list.Add(x.experiments[0]);
    CDAQCalculator calculator(x.daq);
    calculator.AddExperiments(list);
    FailingTree tree;
    CScopedHook projectWindow = InstallHook(SetProjectWindow, &tree);
    EXPECT_THROW(calculator.Run(), std::runtime_error);
    projectWindow.Restore();
    EXPECT_FALSE(env.progress().Visible());
}

namespace {
// Records the element-tree calls of the project window.
class TreeRecorder : public IProjectWindow {
public:
    LRESULT AddElement(int tab, CMElement* element) override
    {
        calls.push_back(QStringLiteral("add %1 %2/%3").arg(tab).arg(ParentName(element), element->GetName()));
        return 1;
    }
    LRESULT RemoveElement(int tab, CMElement* element) override
    {
        calls.push_back(QStringLiteral("remove %1 %2/%3").arg(tab).arg(ParentName(element), element->GetName()));
        return 1;
    }
    void AddProjectTab(CBaseProject*) override {}
    void RemoveTab(int) override {}
    void RemoveAllTabs() override {}
    void ActivateTab(int) override {}

    QStringList calls;

private:
    static QString ParentName(const CMElement* e) { return e->GetOwner() ? e->GetOwner()->GetName() : QString(); }
};

// What a recalculation leaves: the calls on the tree, the messages (the
// test's folder written as <folder>), the progress, the result and error
// file, and what every experiment stores, as archive bytes.
struct Recalculated {
    BOOL ok = FALSE;
    bool cancelled = false;
    QStringList tree;
    QStringList messages;
    std::vector<QString> progressTexts;
    std::vector<QString> progressEvents;
    int steps = 0;
    QString errorFile;
    std::vector<QByteArray> storedBefore; // by the calculation before
    std::vector<QByteArray> stored;
};

std::vector<QByteArray> StoredResults(const std::vector<CDAQExperiment*>& experiments)
{
    std::vector<QByteArray> stored;
    for (CDAQExperiment* e : experiments)
        stored.push_back(testing_support::Store([e](CArchive& ar) {
            for (int i = 0; i < e->GetChildCount(); ++i)
                ar.WriteObject(e->GetChild(i));
        }));
    return stored;
}

// Six experiments, calculated once before; then every channel but the
// pulse is doubled in the files, so that the recalculation replaces the
// stored functions with others. The second file is not a .daq file (a
// message), the fourth is missing, the fifth lacks the pulse signal (its
// calculation fails); the others are recalculated.
Recalculated RecalculateSix(int threads, int cancelAfter = -1)
{
    testing_support::TestEnvironment env;
    TreeRecorder tree;
    CScopedHook projectWindow = InstallHook(SetProjectWindow, &tree);
    Recalculated out;
    {
        synthetic::Experiment x(env.tempPath(), synthetic::MakeSpec(6, 1, 2, 8192.0f, 2.0));
        SaveFiles(x);
        CMElementList list;
        for (CDAQExperiment* e : x.experiments)
            list.Add(e);
        CDAQCalculator first(x.daq);
        first.SetThreadCount(1);
        first.AddExperiments(list);
        EXPECT_TRUE(first.Run());
        out.storedBefore = StoredResults(x.experiments);

        CMElementList data;
        x.project->Find(RUNTIME_CLASS(CExpData), data, TRUE);
        for (CMElement* e : data)
            if (e->GetKind() != ElementKind::PulseData)
                for (float& v : static_cast<CExpData*>(e)->Samples())
                    v *= 2.0f;
        SaveFiles(x);
        x.project->FindRpmSignalData()->RemoveAll(TRUE);
        CDAQIO withoutPulse(x.experiments[4]);
        EXPECT_TRUE(withoutPulse.SaveAll(x.project.get(), CTestDataWrite::AllOf(withoutPulse)).ok());
        QFile foreign(CDAQIO::GetDAQFilePath(x.experiments[1]));
        EXPECT_TRUE(foreign.open(QIODevice::WriteOnly | QIODevice::Truncate));
        foreign.write(testing_support::Bytes().str("Program: other").str("a").str("b").str("c"));
        foreign.close();
        QFile::remove(CDAQIO::GetDAQFilePath(x.experiments[3]));

        tree.calls.clear();
        env.ui().Clear();
        const int stepsBefore = env.progress().Steps();
        const std::size_t textsBefore = env.progress().Texts().size();
        const std::size_t eventsBefore = env.progress().Events().size();
        if (cancelAfter >= 0)
            env.progress().CancelAfter(stepsBefore + cancelAfter);
        CDAQCalculator calculator(x.daq);
        calculator.SetThreadCount(threads);
        calculator.AddExperiments(list);
        out.ok = calculator.Run();
        out.cancelled = calculator.WasCancelled();
        const QString path = env.tempPath() + QStringLiteral("/errors.err");
        calculator.WriteErrorFile(path);
        out.errorFile = ReadText(path);

        out.tree = tree.calls;
        for (const CRecordingUiSink::Call& call : env.ui().Calls())
            out.messages.push_back(QStringLiteral("%1|%2|%3|%4")
                                       .arg(call.text, call.caption, QString::number(call.type), call.detail)
                                       .replace(env.tempPath(), QStringLiteral("<folder>")));
        out.steps = env.progress().Steps() - stepsBefore;
        out.progressTexts.assign(env.progress().Texts().begin() + static_cast<long>(textsBefore),
                                 env.progress().Texts().end());
        out.progressEvents.assign(env.progress().Events().begin() + static_cast<long>(eventsBefore),
                                  env.progress().Events().end());
        out.stored = StoredResults(x.experiments);
    }
    projectWindow.Restore();
    return out;
}
} // namespace

TEST(DAQCalculator, RecalculationOnSeveralThreadsLeavesWhatOneThreadLeaves)
{
    const Recalculated one = RecalculateSix(1);
    // The run on one thread is the reference: it must have something of everything.
    EXPECT_FALSE(one.ok);
    EXPECT_EQ(one.tree.size(), 2 * 4 * 3) << "each recalculated experiment replaces its 4 stored functions";
    ASSERT_EQ(one.messages.size(), 1u);
    EXPECT_TRUE(one.messages[0].contains(QStringLiteral("<folder>"))) << one.messages[0].toStdString();
    EXPECT_EQ(one.steps, 6);
    EXPECT_EQ(one.progressTexts.size(), 6u);
    EXPECT_TRUE(one.errorFile.contains(QStringLiteral("FAILED TO CALC #####\r\nS5")));
    ASSERT_EQ(one.stored.size(), 6u);
    ASSERT_EQ(one.storedBefore.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        const bool recalculated = i == 0 || i == 2 || i == 5;
        EXPECT_EQ(one.stored[i] != one.storedBefore[i], recalculated) << "experiment " << i;
    }

    for (const int threads : {2, 3, 6, 8}) {
        const Recalculated many = RecalculateSix(threads);
        EXPECT_EQ(many.ok, one.ok) << threads;
        EXPECT_EQ(many.tree, one.tree) << threads;
        EXPECT_EQ(many.messages, one.messages) << threads;
        EXPECT_EQ(many.steps, one.steps) << threads;
        EXPECT_EQ(many.progressTexts, one.progressTexts) << threads;
        EXPECT_EQ(many.progressEvents, one.progressEvents) << threads;
        EXPECT_EQ(many.errorFile, one.errorFile) << threads;
        EXPECT_TRUE(many.stored == one.stored) << threads;
    }
}

// A cancel before the first, in the middle of or before the last experiment
// stores no result on one thread or several: every experiment keeps what it
// had and the tree is not touched. A cancel after the last step comes too
// late: the recalculation completes.
TEST(DAQCalculator, ACancelledRecalculationKeepsEveryExperimentAsItWas)
{
    const Recalculated whole = RecalculateSix(1);
    for (const int threads : {1, 3}) {
        for (const int cancelAfter : {0, 3, 5}) {
            SCOPED_TRACE(testing::Message() << threads << " threads, cancel after " << cancelAfter);
            const Recalculated cancelled = RecalculateSix(threads, cancelAfter);
            EXPECT_FALSE(cancelled.ok);
            EXPECT_TRUE(cancelled.cancelled);
            EXPECT_EQ(cancelled.steps, cancelAfter);
            EXPECT_TRUE(cancelled.tree.isEmpty());
            EXPECT_TRUE(cancelled.stored == cancelled.storedBefore);
            EXPECT_FALSE(cancelled.progressEvents.empty());
            EXPECT_EQ(cancelled.progressEvents.back(), QStringLiteral("hide"));
        }
        const Recalculated late = RecalculateSix(threads, 6);
        EXPECT_FALSE(late.cancelled);
        EXPECT_TRUE(late.stored == whole.stored);
    }
}

TEST(DAQCalculator, ThreadsFollowTheSettingTheCoresAndTheExperiments)
{
    testing_support::TestEnvironment env;
    CDaqProject daq(QStringLiteral("DAQ1"));
    const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    EXPECT_EQ(CDAQCalculator::GetThreadLimit(), 0) << "no limit stored";
    struct Case {
        int limit;       // stored
        int threads;     // set on the calculator
        int experiments;
        int expected;
    };
    const Case cases[] = {
        {0, 0, 1000, cores},                  // the machine's cores by default
        {0, 0, 3, std::min(cores, 3)},        // never more than the experiments
        {0, 0, 0, 1},                         // nothing to do still takes one
        {2, 0, 1000, std::min(cores, 2)},     // the stored limit
        {1000, 0, 1000, cores},               // a limit above the cores leaves the cores
        {-4, 0, 1000, cores},                 // a negative limit is none
        {2, 5, 1000, 5},                      // a count set on the calculator wins
        {0, 1, 1000, 1},
        {0, 12, 7, 7},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(CDAQCalculator::SaveThreadLimit(c.limit));
        EXPECT_EQ(CDAQCalculator::GetThreadLimit(), std::max(0, c.limit));
        CDAQCalculator calculator(&daq);
        calculator.SetThreadCount(c.threads);
        EXPECT_EQ(calculator.GetThreadCountFor(c.experiments), c.expected)
            << "limit " << c.limit << " threads " << c.threads << " experiments " << c.experiments;
    }
    // The limit is an option of the program's store, under its own name.
    CHSEARegOptions reg;
    ASSERT_TRUE(reg.Open());
    ASSERT_TRUE(CDAQCalculator::SaveThreadLimit(3));
    EXPECT_EQ(reg.GetDWord(CDAQCalculator::kThreadLimitValue), 3);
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

// A file that cannot be read is filed under its header, and the project's
// recalculation does not say that it has finished: it tells how many
// experiments were recalculated, each file that was not with its reason,
// and the error file.
TEST(DAQCalculator, AFileNotReadIsToldWithItsReasonAndTheCountInsteadOfFinished)
{
    const struct {
        const char* name;
        bool remove; // else emptied
        const char* header;
        UINT reason;
    } cases[] = {{"missing", true, "FILE NOT FOUND", CDAQIO::kMsgNotFound},
                 {"empty", false, "FILE LENGTH ZERO", CDAQIO::kMsgEmpty}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TestEnvironment env;
        synthetic::Experiment x(env.tempPath(), ThreeExperiments());
        SaveFiles(x);
        const QString file = CDAQIO::GetDAQFilePath(x.experiments[2]);
        if (c.remove) {
            ASSERT_TRUE(QFile::remove(file));
        } else {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        }
        CMElementList list;
        list.Add(x.experiments[0]);
        list.Add(x.experiments[2]);
        EXPECT_FALSE(x.daq->Recalculate(list, TRUE));
        const QString path = CDaqProject::GetErrorFilePath();
        const QString text = ReadText(path);
        const QString name = CDAQIO::GetDAQFileName(x.experiments[2]);
        const QString header = QStringLiteral("\r\n##### ") + QString::fromLatin1(c.header) + QStringLiteral(" #####\r\n");
        EXPECT_TRUE(text.contains(header + name + QStringLiteral("\r\n"))) << text.toStdString();
        // One experiment of two recalculated; the other named with the
        // first line of its reader's message.
        const QString reason = ResString(c.reason).section(QLatin1Char('\n'), 0, 0);
        ASSERT_FALSE(reason.isEmpty());
        const QString told = FormatResString(MeasurementIds::RecalcIncomplete, {1, 2, 1, name + QStringLiteral(": ") + reason})
                             + QStringLiteral("\n\n") + FormatResString(MeasurementIds::RecalcErrorFile, {path});
        EXPECT_EQ(env.ui().Messages(), std::vector<QString>{told});
        EXPECT_NE(x.experiments[0]->GetFirstSubsystemRpmFunc(), nullptr);
    }
}

// The error file lists only failures that still hold: a later
// recalculation that reads an experiment's file takes that experiment off
// the list, and the file goes when no experiment is left on it. A file of
// that name the program did not write stays as it is.
TEST(DAQCalculator, TheErrorFileNoLongerListsAnExperimentALaterRecalculationRead)
{
    testing_support::TestEnvironment env;
    synthetic::Experiment x(env.tempPath(), ThreeExperiments());
    SaveFiles(x);
    const QString path = CDaqProject::GetErrorFilePath();
    const QString first = CDAQIO::GetDAQFileName(x.experiments[1]);
    const QString second = CDAQIO::GetDAQFileName(x.experiments[2]);
    const auto listed = [&](const QString& name) {
        return ReadText(path).split(QStringLiteral("\r\n")).contains(name);
    };
    const auto recalculate = [&](std::initializer_list<int> which) {
        CMElementList list;
        for (int k : which)
            list.Add(x.experiments[static_cast<std::size_t>(k)]);
        return x.daq->Recalculate(list, TRUE);
    };
    // Both files missing: both listed.
    const auto bytesOf = [&](int k) {
        QFile f(CDAQIO::GetDAQFilePath(x.experiments[static_cast<std::size_t>(k)]));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray firstBytes = bytesOf(1), secondBytes = bytesOf(2);
    ASSERT_FALSE(firstBytes.isEmpty());
    ASSERT_FALSE(secondBytes.isEmpty());
    ASSERT_TRUE(QFile::remove(CDAQIO::GetDAQFilePath(x.experiments[1])));
    ASSERT_TRUE(QFile::remove(CDAQIO::GetDAQFilePath(x.experiments[2])));
    EXPECT_FALSE(recalculate({0, 1, 2}));
    ASSERT_TRUE(listed(first));
    ASSERT_TRUE(listed(second));

    // The first comes back and is recalculated: only the second stays listed.
    {
        QFile f(CDAQIO::GetDAQFilePath(x.experiments[1]));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(firstBytes);
    }
    env.ui().Clear();
    EXPECT_TRUE(recalculate({0, 1}));
    EXPECT_EQ(env.ui().Messages(), std::vector<QString>{ResString(MeasurementIds::RecalcDone)});
    EXPECT_FALSE(listed(first));
    EXPECT_TRUE(listed(second)) << ReadText(path).toStdString();

    // The second comes back too: nothing is listed any more, and the file goes.
    {
        QFile f(CDAQIO::GetDAQFilePath(x.experiments[2]));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(secondBytes);
    }
    EXPECT_TRUE(recalculate({2}));
    EXPECT_FALSE(QFileInfo::exists(path));

    // A file of the user's under that name is not the program's to remove.
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("my notes on " + second.toUtf8() + "\r\n");
    }
    EXPECT_TRUE(recalculate({2}));
    EXPECT_EQ(ReadText(path), QStringLiteral("my notes on ") + second + QStringLiteral("\r\n"));
}

// A recalculation that fails again keeps the error file's list true: an
// experiment it read comes off the list (or stands under its new header),
// one it did not read stays listed as before, and each header stands once.
TEST(DAQCalculator, AFailedRecalculationKeepsTheEarlierFailuresOfExperimentsItDidNotRead)
{
    testing_support::TestEnvironment env;
    synthetic::Experiment x(env.tempPath(), ThreeExperiments());
    SaveFiles(x);
    const QString path = CDaqProject::GetErrorFilePath();
    std::vector<QByteArray> bytes;
    for (CDAQExperiment* e : x.experiments) {
        QFile f(CDAQIO::GetDAQFilePath(e));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        bytes.push_back(f.readAll());
    }
    const auto name = [&](int k) { return CDAQIO::GetDAQFileName(x.experiments[static_cast<std::size_t>(k)]); };
    const auto recalculate = [&](std::initializer_list<int> which) {
        CMElementList list;
        for (int k : which)
            list.Add(x.experiments[static_cast<std::size_t>(k)]);
        return x.daq->Recalculate(list, TRUE);
    };
    // The second and third files missing.
    ASSERT_TRUE(QFile::remove(CDAQIO::GetDAQFilePath(x.experiments[1])));
    ASSERT_TRUE(QFile::remove(CDAQIO::GetDAQFilePath(x.experiments[2])));
    EXPECT_FALSE(recalculate({0, 1, 2}));

    // The second comes back, the first goes; only these two are recalculated.
    {
        QFile f(CDAQIO::GetDAQFilePath(x.experiments[1]));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes[1]);
    }
    ASSERT_TRUE(QFile::remove(CDAQIO::GetDAQFilePath(x.experiments[0])));
    EXPECT_FALSE(recalculate({0, 1}));
    const QString expected = QStringLiteral("\r\n##### FILE NOT FOUND #####\r\n%1\r\n%2\r\n"
                                            "\r\n##### FAILED TO OPEN #####\r\n"
                                            "\r\n##### FILE LENGTH ZERO #####\r\n"
                                            "\r\n##### FAILED TO READ #####\r\n"
                                            "\r\n##### INVALID DAQ FILE #####\r\n"
                                            "\r\n##### UNEXPECTED ERROR #####\r\n"
                                            "\r\n##### FAILED TO CALC #####\r\n")
                                 .arg(name(2), name(0));
    EXPECT_EQ(ReadText(path), expected);
}

// A recalculation of no experiment says that nothing was recalculated.
TEST(DAQCalculator, TheProjectsRecalculationOfNoExperimentSaysNothingWasRecalculated)
{
    testing_support::TestEnvironment env;
    synthetic::Experiment x(env.tempPath(), ThreeExperiments());
    SaveFiles(x);
    EXPECT_FALSE(x.daq->Recalculate(CMElementList(), TRUE));
    EXPECT_EQ(env.ui().Messages(),
              std::vector<QString>{FormatResString(MeasurementIds::RecalcNoneChosen, {x.daq->GetName()})});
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
    // Only the first floor's file holds that sensor: the update would
    // change it alone (the missing file is passed over, nothing is said).
    const QString firstFile = CDAQIO::GetDAQFilePath(x.experiments[0]);
    const QByteArray firstBefore = ReadBytes(firstFile);
    const QStringList files = calculator.SensorUpdateFiles();
    EXPECT_EQ(files, QStringList{CDAQIO::GetDAQFileName(x.experiments[0])});
    EXPECT_EQ(ReadBytes(firstFile), firstBefore);
    EXPECT_TRUE(env.ui().Messages().empty());
    CDAQCalculator::SensorUpdateOutcome outcome;
    EXPECT_TRUE(calculator.UpdateSensors(CTestDataWrite::Files(files), outcome));
    ASSERT_EQ(calculator.GetErrorList().size(), 1u);
    EXPECT_EQ(calculator.GetErrorList()[0].nCode, CDAQIO::kFileNotFound);
    EXPECT_EQ(calculator.GetErrorList()[0].strText, CDAQIO::GetDAQFileName(x.experiments[1]));
    // The core shows nothing: the outcome tells the file written and the
    // file not read, with the reader's message naming it.
    EXPECT_TRUE(env.ui().Messages().empty());
    EXPECT_EQ(outcome.written, files);
    EXPECT_EQ(outcome.notWritten, QStringList{CDAQIO::GetDAQFileName(x.experiments[1])});
    EXPECT_EQ(testing_support::ToldIds(outcome.told), std::vector<UINT>{CDAQIO::kMsgNotFound});

    CDAQIO reader(x.experiments[0]);
    CoreStatus readTold;
    std::unique_ptr<CExpProject> read = reader.Load(readTold);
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
    CDAQCalculator::SensorUpdateOutcome outcome;
    EXPECT_FALSE(calculator.UpdateSensors(CTestDataWrite::Files({}), outcome));
    EXPECT_TRUE(env.ui().Messages().empty());
    EXPECT_TRUE(outcome.written.isEmpty());
    EXPECT_TRUE(outcome.told.ok());
}

// The sensor update writes only the files its consent names: a changed
// sensitivity in a file the consent leaves out leaves that file byte for
// byte; the files it names take the update.
TEST(DAQCalculator, TheSensorUpdateWritesOnlyTheFilesItsConsentNames)
{
    testing_support::TestEnvironment env;
    synthetic::Experiment x(env.tempPath(), ThreeExperiments());
    SaveFiles(x);
    // Every floor sensor's sensitivity changes: each file would change.
    for (const char* id : {"F1-1", "F2-1", "F3-1"}) {
        CSensor* sensor = x.m_doc.GetProject()->GetSensorProject()->FindSensor(QString::fromLatin1(id));
        ASSERT_NE(sensor, nullptr) << id;
        SENSORINFO info = sensor->GetSensorInfo();
        info.channel.fSensitivity *= 2.0f;
        sensor->SetSensorInfo(info);
    }
    CMElementList list;
    QStringList all;
    std::vector<QByteArray> before;
    for (CDAQExperiment* e : x.experiments) {
        list.Add(e);
        all << CDAQIO::GetDAQFileName(e);
        before.push_back(ReadBytes(CDAQIO::GetDAQFilePath(e)));
    }
    CDAQCalculator calculator(x.daq);
    calculator.AddExperiments(list);
    EXPECT_EQ(calculator.SensorUpdateFiles(), all);
    // A consent of the middle file alone.
    CDAQCalculator::SensorUpdateOutcome outcome;
    EXPECT_TRUE(calculator.UpdateSensors(CTestDataWrite::Files({all[1]}), outcome));
    EXPECT_TRUE(calculator.GetErrorList().empty());
    EXPECT_EQ(outcome.written, QStringList{all[1]});
    EXPECT_TRUE(outcome.notWritten.isEmpty());
    EXPECT_EQ(ReadBytes(CDAQIO::GetDAQFilePath(x.experiments[0])), before[0]);
    EXPECT_NE(ReadBytes(CDAQIO::GetDAQFilePath(x.experiments[1])), before[1]);
    EXPECT_EQ(ReadBytes(CDAQIO::GetDAQFilePath(x.experiments[2])), before[2]);
    EXPECT_EQ(calculator.SensorUpdateFiles(), (QStringList{all[0], all[2]}));
}

// A file the disk cannot take stays as it was; the outcome names it, with
// the file and the system's reason, and the core shows nothing. The files
// written before and after it are named as written.
TEST(DAQCalculator, ASensorUpdateOnAFullDiskKeepsTheFileAndTellsWhy)
{
    testing_support::TestEnvironment env;
    synthetic::Experiment x(env.tempPath(), ThreeExperiments());
    SaveFiles(x);
    for (const char* id : {"F1-1", "F2-1", "F3-1"}) {
        CSensor* sensor = x.m_doc.GetProject()->GetSensorProject()->FindSensor(QString::fromLatin1(id));
        ASSERT_NE(sensor, nullptr) << id;
        SENSORINFO info = sensor->GetSensorInfo();
        info.channel.fSensitivity *= 2.0f;
        sensor->SetSensorInfo(info);
    }
    CMElementList list;
    QStringList all;
    std::vector<QByteArray> before;
    for (CDAQExperiment* e : x.experiments) {
        list.Add(e);
        all << CDAQIO::GetDAQFileName(e);
        before.push_back(ReadBytes(CDAQIO::GetDAQFilePath(e)));
    }
    CDAQCalculator calculator(x.daq);
    calculator.AddExperiments(list);
    CDAQCalculator::SensorUpdateOutcome outcome;
    {
        // Each file holds more than a few bytes: none can be written.
        testing_support::FileSizeLimit full(64);
        EXPECT_TRUE(calculator.UpdateSensors(CTestDataWrite::Files(all), outcome));
    }
    EXPECT_TRUE(env.ui().Messages().empty());
    EXPECT_TRUE(outcome.written.isEmpty());
    EXPECT_EQ(outcome.notWritten, all);
    for (std::size_t i = 0; i < x.experiments.size(); ++i)
        EXPECT_EQ(ReadBytes(CDAQIO::GetDAQFilePath(x.experiments[i])), before[i]) << i;
    const std::vector<QString> told = testing_support::ToldTexts(outcome.told);
    ASSERT_EQ(told.size(), 3u);
    std::vector<const CoreStatus*> each{&outcome.told};
    for (const CoreStatus& next : outcome.told.FollowOn())
        each.push_back(&next);
    ASSERT_EQ(each.size(), 3u);
    // Each names its file, with what the writer said of the system's
    // refusal below it.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(each[i]->Text(), FormatResString(CDAQIO::kMsgCannotWrite, {all[static_cast<int>(i)]}));
        EXPECT_FALSE(each[i]->Detail().isEmpty());
    }
}

// The sensor update gives a measured channel the sensor's identity and
// calibration from the database and keeps what the recording set: the
// channel it was recorded on, its point name and comment, the acquisition
// interface's settings and its input range. Read back from the file written.
TEST(DAQCalculator, TheSensorUpdateKeepsTheRecordingsOwnChannelRecord)
{
    testing_support::TestEnvironment env;
    synthetic::Experiment x(env.tempPath(), ThreeExperiments());
    CExpData* recorded = x.project->FindExcitation(QStringLiteral("Floor Panel 1"))->GetDataSet(0)->FindDataByLocalPoint(0);
    ASSERT_NE(recorded, nullptr);
    SENSORINFO measured;
    ASSERT_TRUE(recorded->GetSensorInfo(measured));
    ASSERT_EQ(measured.strID, QStringLiteral("F1-1"));
    // What the recording set, none of it a sensor's value.
    measured.strManufacturer = QStringLiteral("Old maker");
    measured.strModel = QStringLiteral("Old model");
    measured.strSerialNumber = QStringLiteral("Old serial");
    measured.channel.nIndex = 5;
    measured.channel.strName = QStringLiteral("LP1");
    measured.channel.strText = QStringLiteral("on the bracket");
    measured.channel.nUnitCode = 7;
    measured.channel.fSensitivity = 11.0f;
    measured.channel.nGFlag = 0;
    measured.channel.fSecondScale = 2.5f;
    measured.channel.nFlag = 1;
    measured.channel.nMode = 3;
    measured.channel.fInputRange = 5.0f;
    measured.channel.fLimit = 100.0f;
    ASSERT_TRUE(recorded->SetSensorInfo(measured));
    SaveFiles(x);

    // The database's sensor: another sensitivity, maker, model, serial
    // number, G flag and limit; its record has the sensor invariants
    // (index -1, no name or text, input range 1).
    CSensor* sensor = x.m_doc.GetProject()->GetSensorProject()->FindSensor(QStringLiteral("F1-1"));
    ASSERT_NE(sensor, nullptr);
    SENSORINFO base = sensor->GetSensorInfo();
    base.strManufacturer = QStringLiteral("New maker");
    base.strModel = QStringLiteral("New model");
    base.strSerialNumber = QStringLiteral("New serial");
    base.channel.fSensitivity = 12.0f;
    base.channel.nGFlag = 1;
    base.channel.fLimit = 50.0f;
    sensor->SetSensorInfo(base);
    base = sensor->GetSensorInfo();
    ASSERT_EQ(base.channel.nIndex, -1);
    ASSERT_EQ(base.channel.fInputRange, 1.0f);

    CMElementList list;
    list.Add(x.experiments[0]);
    CDAQCalculator calculator(x.daq);
    calculator.AddExperiments(list);
    const QStringList files = calculator.SensorUpdateFiles();
    ASSERT_EQ(files, QStringList{CDAQIO::GetDAQFileName(x.experiments[0])});
    CDAQCalculator::SensorUpdateOutcome outcome;
    ASSERT_TRUE(calculator.UpdateSensors(CTestDataWrite::Files(files), outcome));
    ASSERT_EQ(outcome.written, files);

    CDAQIO reader(x.experiments[0]);
    CoreStatus readTold;
    std::unique_ptr<CExpProject> read = reader.Load(readTold);
    ASSERT_TRUE(read);
    const CExpData* datum = read->FindExcitation(QStringLiteral("Floor Panel 1"))->GetDataSet(0)->FindDataByLocalPoint(0);
    ASSERT_NE(datum, nullptr);
    SENSORINFO now;
    ASSERT_TRUE(datum->GetSensorInfo(now));
    read->GetChildList().Clear(FALSE);
    // The sensor's identity and calibration.
    EXPECT_EQ(now.strID, QStringLiteral("F1-1"));
    EXPECT_EQ(now.strManufacturer, QStringLiteral("New maker"));
    EXPECT_EQ(now.strModel, QStringLiteral("New model"));
    EXPECT_EQ(now.strSerialNumber, QStringLiteral("New serial"));
    EXPECT_EQ(now.channel.nUnitCode, base.channel.nUnitCode);
    EXPECT_EQ(now.channel.fSensitivity, 12.0f);
    EXPECT_EQ(now.channel.nGFlag, 1);
    EXPECT_EQ(now.channel.fLimit, 50.0f);
    // The recording's own.
    EXPECT_EQ(now.channel.nIndex, 5);
    EXPECT_EQ(now.channel.strName, QStringLiteral("LP1"));
    EXPECT_EQ(now.channel.strText, QStringLiteral("on the bracket"));
    EXPECT_EQ(now.channel.fSecondScale, 2.5f);
    EXPECT_EQ(now.channel.nFlag, 1);
    EXPECT_EQ(now.channel.nMode, 3);
    EXPECT_EQ(now.channel.fInputRange, 5.0f);
}

// A recording whose rewrite in place (a file of more names) was killed in
// the middle of its copy, part new and part old under every name, is put
// back as the recalculation reads it: its old bytes under every name,
// nothing left beside it, the user told with the file's name, and the
// experiment recalculated from it as the others are.
TEST(DAQCalculator, ARecordingCutShortInItsRewriteIsPutBackAndToldAsTheRecalculationReadsIt)
{
    const struct {
        const char* name;
        int grown; // bytes the new recording has more than the old
        long after;
    } kills[] = {
        {"killed halfway through longer new bytes", 1000, -2},
        {"killed with shorter new bytes copied whole, not cut yet", -1000, -1},
    };
    for (const auto& k : kills) {
        SCOPED_TRACE(k.name);
        testing_support::TestEnvironment env;
        synthetic::Experiment x(env.tempPath(), ThreeExperiments());
        SaveFiles(x);
        const QString file = CDAQIO::GetDAQFilePath(x.experiments[1]);
        const QString other = env.tempPath() + QStringLiteral("/shared.daq");
        ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(other).constData()), 0);
        const QByteArray old = ReadBytes(file);
        // Another recording of about the same size: another experiment's.
        QByteArray newer = ReadBytes(CDAQIO::GetDAQFilePath(x.experiments[0]));
        newer = k.grown > 0 ? newer + QByteArray(k.grown, 'x') : newer.left(old.size() + k.grown);
        ASSERT_LT(old.size(), 1 << 20) << "a copy of one write";
        testing_support::KillRewriteInPlace(file, newer, k.after == -2 ? old.size() / 2 : k.after);
        ASSERT_TRUE(ReadBytes(file) != old && ReadBytes(file) != newer);

        CMElementList list;
        for (CDAQExperiment* e : x.experiments)
            list.Add(e);
        env.ui().Clear();
        EXPECT_TRUE(x.daq->Recalculate(list, TRUE));
        ASSERT_FALSE(env.ui().Messages().empty());
        EXPECT_EQ(env.ui().Messages()[0],
                  FormatResString(FileWriteIds::CutShortPutBack, {QDir::toNativeSeparators(file)}));
        EXPECT_TRUE(ReadBytes(file) == old);
        EXPECT_TRUE(ReadBytes(other) == old);
        EXPECT_TRUE(QDir(QFileInfo(file).path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("varno")).isEmpty());
        EXPECT_NE(x.experiments[1]->GetFirstSubsystemRpmFunc(), nullptr);
    }
}
