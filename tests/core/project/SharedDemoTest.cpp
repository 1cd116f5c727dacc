// The demo shared by the tests of a program: every change under its folder
// is named, a test that wrote into it fails, and the next test is given a
// demo as made; its making leaves the calling test's settings and sinks as
// they were.
#include "support/SharedDemo.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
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
