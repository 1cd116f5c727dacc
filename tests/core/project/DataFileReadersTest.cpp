// Which project files read which data files: read from the project files
// alone, and the other project files of a folder named only when they read
// one of the data files asked about.
#include "core/measurement/DaqFile.h"
#include "core/project/DataFileReaders.h"
#include "core/project/SyntheticRunUp.h"
#include "core/project/VARNODoc.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

} // namespace

TEST(DataFileReaders, AProjectFileNamesTheDataFilesOfItsExperiments)
{
    testing_support::TestEnvironment env;
    const QDir folder(env.tempPath());
    synthetic::Experiment x(env.tempPath(), synthetic::MakeSpec(2, 1, 1));
    ASSERT_TRUE(x.m_doc.DoSave(folder.filePath(QStringLiteral("A.vrn")), FALSE));
    CoreStatus read;
    EXPECT_EQ(ReadDataFilesOfProjectFile(folder.filePath(QStringLiteral("A.vrn")), read),
              (QStringList{CDAQIO::GetDAQFileName(x.experiments[0]), CDAQIO::GetDAQFileName(x.experiments[1])}));
    EXPECT_TRUE(read.ok());

    // A project file of no DAQ project reads none; one that is no project
    // file says why.
    {
        CVARNODoc none;
        ASSERT_TRUE(none.DoSave(folder.filePath(QStringLiteral("None.vrn")), TRUE));
    }
    EXPECT_TRUE(ReadDataFilesOfProjectFile(folder.filePath(QStringLiteral("None.vrn")), read).isEmpty());
    EXPECT_TRUE(read.ok());
    WriteBytes(folder.filePath(QStringLiteral("Broken.vrn")), QByteArray("not a project file at all"));
    EXPECT_TRUE(ReadDataFilesOfProjectFile(folder.filePath(QStringLiteral("Broken.vrn")), read).isEmpty());
    EXPECT_FALSE(read.ok());
    EXPECT_NE(read.id(), 0u);

    // A file read again after it changed is read anew.
    ASSERT_TRUE(QFile::remove(folder.filePath(QStringLiteral("None.vrn"))));
    ASSERT_TRUE(QFile::copy(folder.filePath(QStringLiteral("A.vrn")), folder.filePath(QStringLiteral("None.vrn"))));
    EXPECT_EQ(ReadDataFilesOfProjectFile(folder.filePath(QStringLiteral("None.vrn")), read).size(), 2);
}

// The project being saved is project.vrn; beside it stand a project file
// that reads both experiments' files, one of no DAQ project and one that
// cannot be read (nothing tells that it does not read them).
TEST(DataFileReaders, TheOtherProjectFilesNamedAreThoseThatReadTheDataFilesAskedAbout)
{
    testing_support::TestEnvironment env;
    const QDir folder(env.tempPath());
    synthetic::Experiment x(env.tempPath(), synthetic::MakeSpec(2, 1, 1));
    ASSERT_TRUE(x.m_doc.DoSave(folder.filePath(QStringLiteral("project.vrn")), TRUE));
    ASSERT_TRUE(x.m_doc.DoSave(folder.filePath(QStringLiteral("Reads.vrn")), FALSE));
    {
        CVARNODoc none;
        ASSERT_TRUE(none.DoSave(folder.filePath(QStringLiteral("NoDaq.vrn")), TRUE));
    }
    const QString project = folder.filePath(QStringLiteral("project.vrn"));
    const QString first = CDAQIO::GetDAQFileName(x.experiments[0]);
    const QString second = CDAQIO::GetDAQFileName(x.experiments[1]);

    const struct {
        const char* name;
        QStringList files;
        bool broken; // Broken.vrn stands in the folder too
        QStringList named;
    } cases[] = {
        {"the first experiment's file", {first}, false, {QStringLiteral("Reads.vrn")}},
        {"both files", {second, first}, false, {QStringLiteral("Reads.vrn")}},
        {"a file no project file reads", {QStringLiteral("S9P9_0909_X-Y.daq")}, false, {}},
        {"no file", {}, false, {}},
        {"beside a file that cannot be read", {first}, true, {QStringLiteral("Broken.vrn"), QStringLiteral("Reads.vrn")}},
        {"beside a file that cannot be read, no file", {}, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString broken = folder.filePath(QStringLiteral("Broken.vrn"));
        if (c.broken)
            WriteBytes(broken, QByteArray(64, '\x7f'));
        else
            QFile::remove(broken);
        EXPECT_EQ(OtherProjectFilesReading(project, c.files), c.named);
        // Asked for apart, a file that cannot be read is named apart: it
        // may read them, nothing says that it does.
        QStringList unreadable;
        QStringList readers = OtherProjectFilesReading(project, c.files, {}, &unreadable);
        EXPECT_EQ(unreadable, c.broken && !c.files.isEmpty() ? QStringList{QStringLiteral("Broken.vrn")} : QStringList());
        readers.removeAll(QStringLiteral("Broken.vrn"));
        QStringList known = c.named;
        known.removeAll(QStringLiteral("Broken.vrn"));
        EXPECT_EQ(readers, known);
    }
    // The file the project was read from comes first.
    WriteBytes(folder.filePath(QStringLiteral("Broken.vrn")), QByteArray(64, '\x7f'));
    EXPECT_EQ(OtherProjectFilesReading(project, {first}, QStringLiteral("Reads.vrn")),
              (QStringList{QStringLiteral("Reads.vrn"), QStringLiteral("Broken.vrn")}));
}
