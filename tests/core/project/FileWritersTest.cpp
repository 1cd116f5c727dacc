// Every writer of a file, on a disk that holds no more: each runs in a
// child process whose files may grow to a few bytes only (the test program
// itself is not limited), over a file that was there before. The old file
// stays byte for byte, nothing is left beside it, and what the writer tells
// names the file and the system's reason.
#include "ProjectTestSupport.h"
#include "core/analysis/InputFixtures.h"

#include "core/acquisition/OmraChIO.h"
#include "core/channels/SensorProject.h"
#include "core/elements/StdioFile.h"
#include "core/modeldb/ModelData.h"
#include "core/office/DibStream.h"
#include "core/office/Workbook.h"
#include "core/planning/SensorAssignment.h"
#include "core/planning/UFNodeMap.h"
#include "core/planning/UFSplit.h"
#include "core/planning/UfGen.h"
#include "core/analysis/InputPowerExport.h"
#include "core/project/AnalysisExchange.h"
#include "core/project/VARNODoc.h"
#include "platform/Exceptions.h"
#include "platform/UnfinishedWrites.h"
#include "support/ChildProcess.h"
#include "support/StatusTexts.h"
#include "support/StdioFileProtocol.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What a writer told: the texts of a status with the detail below its
// message.
QString TextOfWriteStatus(const CoreStatus& status)
{
    QStringList texts;
    for (const QString& text : testing_support::ToldTexts(status))
        texts << text;
    return texts.join(QLatin1Char('\n')) + QLatin1Char('\n') + status.Detail();
}

// Runs write in a child process that may write files of at most limit
// bytes (a write beyond fails with the system's reason and raises no
// signal), and gives back what it told. Empty with a failure when the
// child did not end by itself.
QString ToldUnderSizeLimit(const std::function<QString()>& write, rlim_t limit)
{
    const QByteArray got = testing_support::RunInChild(
        [limit] {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit size{};
            ::getrlimit(RLIMIT_FSIZE, &size);
            size.rlim_cur = limit;
            return ::setrlimit(RLIMIT_FSIZE, &size) == 0;
        },
        [&] {
            try {
                return write().toUtf8();
            } catch (const CException& e) {
                return "escaped: " + e.Message().toUtf8();
            }
        });
    return QString::fromUtf8(got);
}

model_test::Losses WriterLosses()
{
    model_test::Losses l;
    l.density = {1.0, 2.0};
    l.intrinsic = {0.01, 0.02};
    l.clf = {{0.0, 0.004}, {0.002, 0.0}};
    return l;
}

class FileWriters : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(p.analytical);
        p.SetRange(2500.0f, 2550.0f, 50.0f);
        CInputPowerFolder* folder = p.analysis->CreateInputPowerFolder();
        CMElementList list;
        list.Add(p.Function("Panel", 3, {{0.25}, {1.0}}).release());
        list.Add(p.Function("Cab", 3, {{1.5e-5}, {3.0}}).release());
        folder->AddResults(list);
        ASSERT_TRUE(QDir().mkpath(Folder()));
    }
    QString Folder() const { return env.tempPath() + QStringLiteral("/out"); }

    testing_support::TestEnvironment env;
    input_test::InputProject p{env.tempPath(), 500.0, 500.0, {{"Panel", false, 10.0}, {"Cab", true, 0.5}}, {WriterLosses()}};
};

struct WriterCase {
    const char* name;
    const char* file;
    // Writes the file; gives what the writer told the user.
    std::function<QString(const QString& path)> write;
};

} // namespace

TEST_F(FileWriters, AFullDiskKeepsTheOldFileWholeAndEveryWriterSaysWhy)
{
    // The source of the split, read under the limit (reading is not limited).
    const QString source = Folder() + QStringLiteral("/run.unv");
    project_test::WriteFile(source, QByteArray("    -1\n  58\nline one\nline two\n    -1\n").repeated(8));
    const QString projectSource = env.tempPath() + QStringLiteral("/source.vrn");
    project_test::WriteFile(projectSource, project_test::ProjectFileV8());
    CVARNODoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(projectSource));

    const std::vector<WriterCase> writers = {
        {"local points", "LocalPoints.txt",
         [](const QString& path) {
             CSensorAssignment assignment;
             return TextOfWriteStatus(assignment.ExportFile(path, QStringLiteral("header")));
         }},
        {"sensor file", "Sensors.dat",
         [](const QString& path) {
             CSensorProject sensors;
             return TextOfWriteStatus(sensors.WriteText(path, QStringLiteral("title")));
         }},
        {"channel report", "channels.err.txt",
         [](const QString& path) {
             const COmraChIO::CErrRep report;
             return TextOfWriteStatus(report.WriteToFile(path));
         }},
        {"analysis project file", "a.vap",
         [this](const QString& path) {
             return TextOfWriteStatus(exchange::WriteAnalysisProjectFile(*p.analysis, path));
         }},
        {"hybrid model text", "model.txt",
         [this](const QString& path) {
             return TextOfWriteStatus(exchange::ExportHSEAModelText(p.root, path));
         }},
        {"input power text", "ip.txt",
         [this](const QString& path) {
             input_power_export::Request request;
             request.allRpms = TRUE;
             const CoreStatus status = input_power_export::Export(*p.analysis, request, path);
             EXPECT_FALSE(status.ok());
             return TextOfWriteStatus(status);
         }},
        {"input power workbook", "ip.xlsx",
         [this](const QString& path) {
             input_power_export::Request request;
             request.allRpms = TRUE;
             const CoreStatus status = input_power_export::Export(*p.analysis, request, path);
             EXPECT_FALSE(status.ok());
             return TextOfWriteStatus(status);
         }},
        {"workbook", "book.xlsx",
         [](const QString& path) {
             Workbook book;
             book.sheets.emplace_back(QStringLiteral("Sheet1"));
             book.sheets.back().SetText(1, 1, QStringLiteral("text"));
             try {
                 WriteXlsxFile(book, path);
             } catch (const CWorkbookException& e) {
                 return e.GetPath() + QLatin1Char('\n') + e.GetReason();
             }
             return QString();
         }},
        {"picture", "picture.bmp",
         [](const QString& path) {
             DibStream picture;
             EXPECT_TRUE(picture.Create(4, 4, 24));
             return TextOfWriteStatus(picture.WriteBmpFile(path));
         }},
        {"part of a split universal file", "run_001.unv",
         [&source](const QString&) {
             CSplitUf split(source, CSplitUf::Limits{1, 2});
             return TextOfWriteStatus(split.Split());
         }},
        {"node table", "UFNodeTable.txt",
         [](const QString& path) {
             CUFNodeMap map;
             return TextOfWriteStatus(map.WriteFile(path, QStringLiteral("header")));
         }},
        {"model information", "model.xml",
         [](const QString& path) {
             CModelData model;
             return TextOfWriteStatus(model.WriteModelInfo(path));
         }},
        {"generated run-up", "demo.unv",
         [](const QString& path) {
             ufgen::RunUp run;
             run.rpms = {1000.0};
             run.points.push_back(ufgen::Point{QStringLiteral("Panel-F"), QStringLiteral("P"), 0, 1, false, {}, {}, {}});
             return TextOfWriteStatus(ufgen::WriteRunUp(path, run));
         }},
        {"generated node table", "GeneratedNodeTable.txt",
         [](const QString& path) { return TextOfWriteStatus(ufgen::WriteNodeTable(path, ufgen::StandardRunUp())); }},
        {"text file", "text.txt",
         [](const QString& path) {
             return TextOfWriteStatus(WriteFileWith(path, [](CStdioFile& file) {
                 file.WriteString(QStringLiteral("a line longer than the disk holds\n"));
                 return CoreStatus();
             }));
         }},
        {"project file", "p.vrn",
         [&doc](const QString& path) { return TextOfWriteStatus(doc.SaveDocumentFile(path)); }},
    };

    const QByteArray old = QByteArray("the user's file as it was\r\n").repeated(40);
    const QString reason = QString::fromLocal8Bit(std::strerror(EFBIG));
    for (const WriterCase& writer : writers) {
        SCOPED_TRACE(writer.name);
        const QString path = Folder() + QLatin1Char('/') + QString::fromLatin1(writer.file);
        project_test::WriteFile(path, old);
        const QString told = ToldUnderSizeLimit([&] { return writer.write(path); }, 8);
        EXPECT_EQ(project_test::ReadFile(path), old);
        EXPECT_EQ(QDir(Folder()).entryList({QString::fromLatin1(writer.file) + QLatin1Char('*'),
                                            QLatin1Char('.') + QString::fromLatin1(writer.file) + QLatin1Char('*')},
                                           QDir::Files | QDir::Hidden),
                  QStringList{QString::fromLatin1(writer.file)});
        EXPECT_TRUE(told.contains(reason)) << told.toStdString();
        EXPECT_TRUE(told.contains(QDir::toNativeSeparators(path))) << told.toStdString();
    }
}

// A text file its writer left without closing it (a return on the way) is
// never finished unseen: the old file stays and nothing is left beside it.
TEST(FileWrite, ATextFileLeftWithoutCloseIsDropped)
{
    testing_support::TestEnvironment env;
    const QString path = env.tempPath() + QStringLiteral("/f.txt");
    project_test::WriteFile(path, "old");
    {
        CStdioFile file;
        ASSERT_TRUE(StdioFileProtocol::OpenToWrite(file, path).ok());
        file.WriteString(QStringLiteral("new, never closed\n"));
    }
    // The writer that left it is told to the tests.
    EXPECT_EQ(TakeUnfinishedWritesDropped(), 1);
    EXPECT_EQ(project_test::ReadFile(path), QByteArray("old"));
    EXPECT_EQ(QDir(env.tempPath()).entryList({"f.txt*", ".f.txt*"}, QDir::Files | QDir::Hidden), QStringList{"f.txt"});
}

// The one way itself: only a commit that succeeded replaces the old file;
// a file that cannot be made is refused with its name.
TEST(FileWrite, OnlyACommitThatSucceededReplacesTheOldFile)
{
    testing_support::TestEnvironment env;
    const QString path = env.tempPath() + QStringLiteral("/f.txt");
    project_test::WriteFile(path, "old");
    {
        CStdioFile file;
        ASSERT_TRUE(StdioFileProtocol::OpenToWrite(file, path).ok());
        ASSERT_TRUE(file.Write("new, never committed").ok());
    }
    EXPECT_EQ(TakeUnfinishedWritesDropped(), 1);
    EXPECT_EQ(project_test::ReadFile(path), QByteArray("old"));

    ASSERT_TRUE(WriteWholeFile(path, "new").ok());
    EXPECT_EQ(project_test::ReadFile(path), QByteArray("new"));

    const CoreStatus refused = WriteWholeFile(env.tempPath() + QStringLiteral("/no folder/f.txt"), "x");
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(refused.id(), FileWriteIds::NotWritten);
    EXPECT_TRUE(refused.Text().contains(QStringLiteral("no folder"))) << refused.Text().toStdString();
}

namespace {
QStringList g_critical;
void KeepCritical(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtCriticalMsg)
        g_critical << text;
}
} // namespace

// A writer dropped unfinished is logged in the program too, with its file.
TEST(FileWrite, ADroppedWriterIsLoggedWithItsFile)
{
    testing_support::TestEnvironment env;
    const QString path = env.tempPath() + QStringLiteral("/f.txt");
    g_critical.clear();
    const QtMessageHandler before = qInstallMessageHandler(KeepCritical);
    {
        CStdioFile file;
        EXPECT_TRUE(StdioFileProtocol::OpenToWrite(file, path).ok());
    }
    qInstallMessageHandler(before);
    EXPECT_EQ(TakeUnfinishedWritesDropped(), 1);
    ASSERT_EQ(g_critical.size(), 1);
    EXPECT_TRUE(g_critical[0].contains(QDir::toNativeSeparators(path))) << g_critical[0].toStdString();
}

// The one call discards on a fill's failure, its own message told, and on an
// exception out of it; it commits only a fill that is done.
TEST(FileWrite, OneCallCommitsOnlyAFillThatIsDone)
{
    testing_support::TestEnvironment env;
    const QString path = env.tempPath() + QStringLiteral("/f.txt");
    project_test::WriteFile(path, "old");
    const CoreStatus refused = WriteFileWith(path, [](CStdioFile& file) {
        file.WriteString(QStringLiteral("new\n"));
        return CoreStatus::Failed(7995);
    });
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(refused.id(), 7995u);
    EXPECT_EQ(project_test::ReadFile(path), QByteArray("old"));
    EXPECT_THROW(
        {
            const CoreStatus never = WriteFileWith(path, [](CStdioFile& file) -> CoreStatus {
                file.WriteString(QStringLiteral("new\n"));
                throw CUserException();
            });
            ADD_FAILURE() << never.Text().toStdString();
        },
        CUserException);
    EXPECT_EQ(project_test::ReadFile(path), QByteArray("old"));
    EXPECT_EQ(QDir(env.tempPath()).entryList({"f.txt*", ".f.txt*"}, QDir::Files | QDir::Hidden), QStringList{"f.txt"});
    ASSERT_TRUE(WriteFileWith(path, [](CStdioFile& file) {
                    file.WriteString(QStringLiteral("new\n"));
                    return CoreStatus();
                }).ok());
    EXPECT_EQ(project_test::ReadFile(path), QByteArray("new\r\n"));
    EXPECT_EQ(TakeUnfinishedWritesDropped(), 0);
}
