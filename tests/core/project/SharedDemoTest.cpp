// The demo shared by the tests of a program: every change under its folder
// is named, a test that wrote into it fails, and the next test is given a
// demo as made; its making leaves the calling test's settings and sinks as
// they were. The demo is kept in a slot of the program's build folder, which
// the next process of the program reuses only while it is as made, and
// which no two processes share.
#include "support/DemoSlots.h"
#include "support/SharedDemo.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

void WriteSharedDemoTestFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray ReadSharedDemoTestFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Each change under a folder is named by its path there, and nothing else
// is: a byte changed at the same size, a file grown, gone or added (hidden
// too), a folder added or gone, a file turned into a link to a copy of
// itself. Reading the files changes nothing.
TEST(SharedDemoGuard, EveryChangeUnderTheFolderIsNamedAndNothingElse)
{
    const struct {
        const char* name;
        std::function<void(const QDir& folder)> change;
        std::vector<std::string> named; // the start of each change, in order
    } cases[] = {
        {"untouched", [](const QDir&) {}, {}},
        {"read",
         [](const QDir& f) {
             for (const char* name : {"Demo/Demo.vrn", "Demo/Data/S1.daq"})
                 EXPECT_FALSE(ReadSharedDemoTestFile(f.filePath(QString::fromLatin1(name))).isEmpty());
         },
         {}},
        {"a byte changed, the size kept",
         [](const QDir& f) { WriteSharedDemoTestFile(f.filePath(QStringLiteral("Demo/Demo.vrn")), "project fiLe"); },
         {"Demo/Demo.vrn: 12 bytes, md5 "}},
        {"a file grown",
         [](const QDir& f) { WriteSharedDemoTestFile(f.filePath(QStringLiteral("Demo/Data/S1.daq")), "recording one more"); },
         {"Demo/Data/S1.daq: 18 bytes, md5 "}},
        {"a file gone", [](const QDir& f) { ASSERT_TRUE(QFile::remove(f.filePath(QStringLiteral("Demo/Data/S1.daq")))); },
         {"Demo/Data/S1.daq: gone (was 13 bytes, md5 "}},
        {"a hidden file added",
         [](const QDir& f) { WriteSharedDemoTestFile(f.filePath(QStringLiteral("Demo/.lock")), ""); },
         {"Demo/.lock: added (0 bytes, md5 d41d8cd98f00b204e9800998ecf8427e)"}},
        {"a file added beside the demo",
         [](const QDir& f) { WriteSharedDemoTestFile(f.filePath(QStringLiteral("channels.txt")), "x"); },
         {"channels.txt: added (1 bytes, md5 9dd4e461268c8034f5c8564e155c67a6)"}},
        {"an empty folder added", [](const QDir& f) { ASSERT_TRUE(f.mkpath(QStringLiteral("Demo/Photos"))); },
         {"Demo/Photos: added (folder)"}},
        {"a folder gone with its file",
         [](const QDir& f) { ASSERT_TRUE(QDir(f.filePath(QStringLiteral("Demo/Data"))).removeRecursively()); },
         {"Demo/Data: gone (was folder)", "Demo/Data/S1.daq: gone"}},
        {"a file turned into a link to a copy of itself",
         [](const QDir& f) {
             const QString file = f.filePath(QStringLiteral("Demo/Demo.vrn"));
             ASSERT_TRUE(QFile::rename(file, f.filePath(QStringLiteral("elsewhere.vrn"))));
             ASSERT_TRUE(QFile::link(f.filePath(QStringLiteral("elsewhere.vrn")), file));
         },
         {"Demo/Demo.vrn: link to ", "elsewhere.vrn: added (12 bytes, md5 "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QDir folder(dir.path());
        ASSERT_TRUE(folder.mkpath(QStringLiteral("Demo/Data")));
        WriteSharedDemoTestFile(folder.filePath(QStringLiteral("Demo/Demo.vrn")), "project file");
        WriteSharedDemoTestFile(folder.filePath(QStringLiteral("Demo/Data/S1.daq")), "recording one");
        const std::map<QString, QString> was = testing_support::EntriesUnder(dir.path());
        ASSERT_EQ(was.size(), 4u) << "two folders and two files";
        c.change(folder);
        const std::vector<std::string> changes =
            testing_support::ChangedEntries(was, testing_support::EntriesUnder(dir.path()));
        ASSERT_EQ(changes.size(), c.named.size());
        for (std::size_t i = 0; i < changes.size(); ++i)
            EXPECT_EQ(changes[i].rfind(c.named[i], 0), 0u) << changes[i] << " does not start with " << c.named[i];
    }
}

// A test that writes into the shared demo fails, naming the file; the next
// user is given a demo made afresh in a folder of its own, as made, and the
// spoiled one is gone. The making, in the middle of a test, leaves that
// test's settings folder and messages as they were.
TEST(SharedDemoGuard, ATestThatWritesIntoItFailsAndTheNextIsGivenADemoAsMade)
{
    testing_support::TestEnvironment env;
    const QString settings = testing_support::shared_demo_detail::SettingsFolder();
    ASSERT_EQ(QFileInfo(settings).canonicalFilePath(), QFileInfo(env.tempPath()).canonicalFilePath());
    const QString spoiled = testing_support::SharedDemo().folder();
    const QString model = QDir(spoiled).filePath(QStringLiteral("Demo/Demo_model.txt"));
    const QByteArray asMade = ReadSharedDemoTestFile(model);
    ASSERT_FALSE(asMade.isEmpty());
    testing_support::ExpectSharedDemoAsMade(); // as made so far
    WriteSharedDemoTestFile(model, asMade + "# a test's note\r\n");

    EXPECT_NONFATAL_FAILURE(testing_support::ExpectSharedDemoAsMade(), "Demo/Demo_model.txt: ");
    EXPECT_FALSE(QFileInfo::exists(spoiled)) << "the spoiled demo went";

    const testing_support::MadeDemo& fresh = testing_support::SharedDemo();
    EXPECT_NE(fresh.folder(), spoiled);
    ASSERT_FALSE(fresh.path.isEmpty());
    EXPECT_EQ(ReadSharedDemoTestFile(QDir(fresh.folder()).filePath(QStringLiteral("Demo/Demo_model.txt"))), asMade);
    EXPECT_TRUE(testing_support::SharedDemoChanges().empty());
    EXPECT_TRUE(fresh.told.empty());
    EXPECT_EQ(testing_support::shared_demo_detail::SettingsFolder(), settings);
    EXPECT_TRUE(env.ui().Calls().empty()) << "the making told the test nothing";
    EXPECT_FALSE(env.progress().Visible());
}

// The shared demo is kept in a slot of the program's build folder, and the
// process holds that slot.
TEST(SharedDemoSlots, TheSharedDemoIsInASlotBesideTheProgram)
{
    const testing_support::SharedDemoUse shared;
    const QString slotRoot = QCoreApplication::applicationDirPath() + QStringLiteral("/demo-slots");
    EXPECT_EQ(testing_support::DemoSlotsFolder(), slotRoot);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^slot-\\d+$")).match(QFileInfo(shared.made().folder()).fileName()).hasMatch())
        << shared.made().folder().toStdString();
    EXPECT_EQ(QFileInfo(shared.made().folder()).absolutePath(), slotRoot);
    EXPECT_EQ(shared.path(), QDir(shared.made().folder()).filePath(QStringLiteral("Demo/Demo.vrn")));
}

namespace {

// The slot tests run this program again, on the helper test below, with
// slots in a folder of their own and a stand-in demo of two files, made in
// an instant, that names the process that made it.
constexpr char kSlotTestFolder[] = "VARNO_DEMO_SLOT_TEST_FOLDER";
constexpr char kSlotTestHold[] = "VARNO_DEMO_SLOT_TEST_HOLD";

testing_support::DemoKey SlotTestKey(const QString& slotRoot)
{
    return {QStringLiteral("stand-in"), 1, slotRoot + QStringLiteral("/../model.txt")};
}

bool WriteSlotTestFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

testing_support::DemoMaking MakeSlotTestDemo(const QString& folder)
{
    testing_support::DemoMaking making;
    making.told = {QStringLiteral("made by process %1").arg(QCoreApplication::applicationPid())};
    making.startedAt = 1234;
    if (QDir(folder).mkpath(QStringLiteral("Demo/Data")) &&
        WriteSlotTestFile(folder + QStringLiteral("/Demo/Demo.vrn"), "project in " + QFile::encodeName(folder)) &&
        WriteSlotTestFile(folder + QStringLiteral("/Demo/Data/S1.daq"), "recording one"))
        making.path = folder + QStringLiteral("/Demo/Demo.vrn");
    return making;
}

// What a process of the helper test took.
struct SlotTaken {
    int index = -1;
    bool reused = false;
    std::string told; // who made the demo in it
};

// A process of this program that takes a slot; held, it keeps the slot
// until let go.
class SlotTaker {
public:
    SlotTaker(const QString& slotRoot, bool hold)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kSlotTestFolder), slotRoot);
        if (hold)
            env.insert(QString::fromLatin1(kSlotTestHold), QStringLiteral("1"));
        else
            env.remove(QString::fromLatin1(kSlotTestHold));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--gtest_filter=SharedDemoSlots.DISABLED_TakesASlotForTheSlotTests"),
                         QStringLiteral("--gtest_also_run_disabled_tests")});
    }
    ~SlotTaker()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(-1);
        }
    }
    SlotTaker(const SlotTaker&) = delete;
    SlotTaker& operator=(const SlotTaker&) = delete;

    qint64 pid() const { return m_process.processId(); }

    // What the process took, as soon as it tells it (or it ends).
    SlotTaken Taken()
    {
        static const QRegularExpression line(QStringLiteral("demo slot: (\\d+) (made|reused) ([^\\n]*)\\n"));
        QRegularExpressionMatch m;
        for (;;) {
            m_output += QString::fromLocal8Bit(m_process.readAllStandardOutput());
            m = line.match(m_output);
            if (m.hasMatch() || !m_process.waitForReadyRead(-1))
                break;
        }
        m_output += QString::fromLocal8Bit(m_process.readAllStandardOutput());
        m = line.match(m_output);
        if (!m.hasMatch()) {
            ADD_FAILURE() << "the process told no slot:\n" << m_output.toStdString()
                          << m_process.readAllStandardError().toStdString();
            return {};
        }
        return {m.captured(1).toInt(), m.captured(2) == QLatin1String("reused"), m.captured(3).toStdString()};
    }

    // Lets the held slot go (or waits for the end) and gives the exit code.
    int Finish()
    {
        m_process.closeWriteChannel();
        m_process.waitForFinished(-1);
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

    // Ends the process as a crash would.
    void Kill()
    {
        m_process.kill();
        m_process.waitForFinished(-1);
    }

private:
    QProcess m_process;
    QString m_output;
};

SlotTaken TakeSlotInAnotherProcess(const QString& slotRoot)
{
    SlotTaker taker(slotRoot, false);
    SlotTaken taken = taker.Taken();
    EXPECT_EQ(taker.Finish(), 0);
    return taken;
}

// A file's inode and time of change: the same file, not written since.
std::pair<std::uint64_t, std::int64_t> SlotTestFileIdentity(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {0, 0};
    return {static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// The stand-in demo's entries as made in the slot, and nothing else.
std::map<QString, QString> SlotTestDemoAsMade(const QString& folder)
{
    QTemporaryDir dir;
    const QString same = dir.path() + QStringLiteral("/Demo");
    if (!QDir().mkpath(same + QStringLiteral("/Data")) ||
        !WriteSlotTestFile(same + QStringLiteral("/Demo.vrn"), "project in " + QFile::encodeName(folder)) ||
        !WriteSlotTestFile(same + QStringLiteral("/Data/S1.daq"), "recording one"))
        return {};
    return testing_support::EntriesUnder(dir.path());
}

void EditSlotTestRecord(const QString& path, const std::function<void(QJsonObject&)>& edit)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    QJsonObject record = QJsonDocument::fromJson(f.readAll()).object();
    f.close();
    ASSERT_FALSE(record.isEmpty());
    edit(record);
    ASSERT_TRUE(WriteSlotTestFile(path, QJsonDocument(record).toJson()));
}

} // namespace

// Run by the slot tests in a process of its own: takes a slot, tells which
// and whether its demo was reused, and, held, keeps it until its input ends.
TEST(SharedDemoSlots, DISABLED_TakesASlotForTheSlotTests)
{
    const QString slotRoot = qEnvironmentVariable(kSlotTestFolder);
    if (slotRoot.isEmpty())
        GTEST_SKIP() << "run by the slot tests";
    const std::unique_ptr<testing_support::DemoSlot> slot =
        testing_support::TakeDemoSlot(slotRoot, SlotTestKey(slotRoot), MakeSlotTestDemo);
    ASSERT_NE(slot, nullptr);
    ASSERT_EQ(slot->made().told.size(), 1u);
    EXPECT_EQ(slot->made().startedAt, 1234);
    std::printf("demo slot: %d %s %s\n", slot->index(), slot->reused() ? "reused" : "made",
                slot->made().told.front().toLocal8Bit().constData());
    std::fflush(stdout);
    if (!qEnvironmentVariableIsEmpty(kSlotTestHold)) {
        std::string rest;
        while (std::getline(std::cin, rest)) {
        }
    }
}

// The next process reuses the demo of its slot, untouched (the same files,
// and what its making told), only while every entry under the slot is as
// made and the record is of this program, this making and this model; a
// slot changed in any way is emptied and its demo made afresh, as made.
TEST(SharedDemoSlots, TheNextProcessReusesAnUntouchedSlotAndMakesAnyOtherAfresh)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString slotRoot = dir.path() + QStringLiteral("/demo-slots");
    const QString folder = slotRoot + QStringLiteral("/slot-0");
    const QString record = slotRoot + QStringLiteral("/slot-0.record");
    ASSERT_TRUE(WriteSlotTestFile(dir.path() + QStringLiteral("/model.txt"), "model"));
    const struct {
        const char* name;
        std::function<void()> change;
        bool reused;
    } cases[] = {
        {"untouched", [] {}, true},
        {"read", [&] { EXPECT_TRUE(QFile(folder + QStringLiteral("/Demo/Demo.vrn")).open(QIODevice::ReadOnly)); }, true},
        {"a byte changed, the size kept",
         [&] {
             QFile f(folder + QStringLiteral("/Demo/Data/S1.daq"));
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             ASSERT_EQ(f.write("R"), 1);
         },
         false},
        {"a file removed", [&] { ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/Demo/Data/S1.daq"))); }, false},
        {"a file added", [&] { ASSERT_TRUE(WriteSlotTestFile(folder + QStringLiteral("/Demo/Data/S2.daq"), "x")); }, false},
        {"a hidden file added beside the demo", [&] { ASSERT_TRUE(WriteSlotTestFile(folder + QStringLiteral("/.lock"), "")); }, false},
        {"an empty folder added", [&] { ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/Demo/Photos"))); }, false},
        {"a file turned into a link to a copy of itself",
         [&] {
             const QString file = folder + QStringLiteral("/Demo/Data/S1.daq");
             ASSERT_TRUE(QFile::rename(file, dir.path() + QStringLiteral("/S1.daq")));
             ASSERT_TRUE(QFile::link(dir.path() + QStringLiteral("/S1.daq"), file));
         },
         false},
        {"the record gone", [&] { ASSERT_TRUE(QFile::remove(record)); }, false},
        {"the record of another build of this program",
         [&] {
             EditSlotTestRecord(record, [](QJsonObject& r) {
                 QJsonObject program = r.value(QStringLiteral("executable")).toObject();
                 program.insert(QStringLiteral("size"), program.value(QStringLiteral("size")).toDouble() + 1);
                 r.insert(QStringLiteral("executable"), program);
             });
         },
         false},
        {"the record of another program",
         [&] {
             EditSlotTestRecord(record, [](QJsonObject& r) {
                 QJsonObject program = r.value(QStringLiteral("executable")).toObject();
                 program.insert(QStringLiteral("path"), program.value(QStringLiteral("path")).toString() + QStringLiteral("2"));
                 r.insert(QStringLiteral("executable"), program);
             });
         },
         false},
        {"the record of a making that did not end",
         [&] { EditSlotTestRecord(record, [](QJsonObject& r) { r.insert(QStringLiteral("complete"), false); }); }, false},
        {"the model file changed", [&] { ASSERT_TRUE(WriteSlotTestFile(dir.path() + QStringLiteral("/model.txt"), "model 2")); }, false},
        {"untouched after a making afresh", [] {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SlotTaken before = TakeSlotInAnotherProcess(slotRoot);
        ASSERT_EQ(before.index, 0);
        const auto identity = SlotTestFileIdentity(folder + QStringLiteral("/Demo/Demo.vrn"));
        c.change();
        SlotTaker next(slotRoot, false);
        const SlotTaken after = next.Taken();
        const std::string nextMaker = QStringLiteral("made by process %1").arg(next.pid()).toStdString();
        ASSERT_EQ(next.Finish(), 0);
        EXPECT_EQ(after.index, 0);
        EXPECT_EQ(after.reused, c.reused);
        if (c.reused) {
            EXPECT_EQ(after.told, before.told) << "what the earlier making told";
            EXPECT_EQ(SlotTestFileIdentity(folder + QStringLiteral("/Demo/Demo.vrn")), identity) << "the same file, unwritten";
        } else {
            EXPECT_EQ(after.told, nextMaker);
        }
        EXPECT_EQ(testing_support::ChangedEntries(SlotTestDemoAsMade(folder), testing_support::EntriesUnder(folder)),
                  std::vector<std::string>{})
            << "the demo as made, and nothing else";
    }
}

// Processes of the program that run at once hold different slots; a slot
// is held until its process ends, also when it ends as by a crash, and
// then the next process reuses its demo.
TEST(SharedDemoSlots, ProcessesAtOnceTakeDifferentSlotsAndAnEndedOneLetsItsSlotGo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString slotRoot = dir.path() + QStringLiteral("/demo-slots");
    ASSERT_TRUE(WriteSlotTestFile(dir.path() + QStringLiteral("/model.txt"), "model"));
    const QString made = QStringLiteral("made by process %1");

    SlotTaker first(slotRoot, true);
    const SlotTaken a = first.Taken();
    SlotTaker second(slotRoot, true);
    const SlotTaken b = second.Taken();
    const SlotTaken c = TakeSlotInAnotherProcess(slotRoot);
    EXPECT_EQ(a.index, 0);
    EXPECT_EQ(b.index, 1);
    EXPECT_EQ(c.index, 2);
    EXPECT_FALSE(a.reused || b.reused || c.reused);
    EXPECT_EQ(a.told, made.arg(first.pid()).toStdString());
    EXPECT_EQ(b.told, made.arg(second.pid()).toStdString());

    first.Kill();
    const SlotTaken d = TakeSlotInAnotherProcess(slotRoot);
    EXPECT_EQ(d.index, 0);
    EXPECT_TRUE(d.reused);
    EXPECT_EQ(d.told, a.told);

    EXPECT_EQ(second.Finish(), 0);
    SlotTaker third(slotRoot, true);
    const SlotTaken e = third.Taken();
    const SlotTaken f = TakeSlotInAnotherProcess(slotRoot);
    EXPECT_EQ(e.index, 0);
    EXPECT_EQ(f.index, 1);
    EXPECT_TRUE(f.reused);
    EXPECT_EQ(f.told, b.told);
    EXPECT_EQ(third.Finish(), 0);
}
