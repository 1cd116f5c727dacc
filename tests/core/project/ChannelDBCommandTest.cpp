// The root project's channel database commands: on failure the report is
// written beside the file and the status tells where it went, or that it
// could not be written.
#include "ProjectTestSupport.h"

#include "core/acquisition/OmraChDB.h"
#include "core/common/VerRes.h"
#include "platform/ScopedHook.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ChannelDBCommands : public ::testing::Test {
protected:
    QString Path(const char* name) const { return QDir(env.tempPath()).filePath(QString::fromLatin1(name)); }
    QString Write(const char* name, const QByteArray& content) const
    {
        QFile f(Path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return f.fileName();
    }

    testing_support::TestEnvironment env;
    CVARNOProject root;
};

TEST_F(ChannelDBCommands, FailedImportWritesTheReportBesideTheFile)
{
    // Without a model project no subsystem is known.
    const QString path = Write("db.txt", "Engine\t12\t1\tACC1\n");
    const CoreStatus imported = root.ImportChannelDB(path);
    EXPECT_FALSE(imported.ok());
    const QString report = path + QStringLiteral(".err.txt");
    EXPECT_EQ(ReadAll(report), "### SUBSYSTEM NOT FOUND ###\r\n[Subsystem]\t[OMRA SN]\t[OMRA CH]\t[Sensor ID]\r\nEngine\r\n\r\n");
    EXPECT_TRUE(env.ui().Calls().empty()) << "the caller shows the status";
    EXPECT_EQ(imported.Text(), FormatResString(CVARNOProject::kChannelReportWritten, {report}));
    EXPECT_TRUE(imported.Text().contains(report));
    EXPECT_EQ(imported.BoxType(), static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
    EXPECT_EQ(root.GetOmraChDB()->GetItemList()->GetSize(), 0);
}

TEST_F(ChannelDBCommands, SuccessfulImportAndExportSayNothing)
{
    EXPECT_TRUE(root.ImportChannelDB(Write("comments.txt", "#@Title\n# nothing else\n")).ok());
    const QString out = Path("out.txt");
    CScopedHook clock = InstallHook(SetTextHeaderClock, [] { return QDateTime(QDate(2026, 12, 24), QTime(9, 5, 41)); });
    EXPECT_TRUE(root.ExportChannelDB(out).ok());
    clock.Restore();
    EXPECT_TRUE(env.ui().Calls().empty());
    // The dated header of the program's text exports: time of writing,
    // program and version, the data kind.
    EXPECT_TRUE(ReadAll(out).startsWith(
        ("#@12/24/2026 09:05 " + GetAppNameAndVersion() + " [Channel Database]\r\n# " + out + "\r\n#\r\n").toUtf8()))
        << ReadAll(out).toStdString();
    EXPECT_FALSE(QFile::exists(out + QStringLiteral(".err.txt")));
}

TEST_F(ChannelDBCommands, ReportThatCannotBeWrittenIsNamed)
{
    const QString out = Path("no/such/folder/out.txt");
    const CoreStatus exported = root.ExportChannelDB(out);
    EXPECT_FALSE(exported.ok());
    EXPECT_EQ(exported.Text(),
              FormatResString(CVARNOProject::kChannelReportNotWritten, {out + QStringLiteral(".err.txt")}));
}

} // namespace
