// Which project files read which data files: read from the project files
// alone, and the other project files of a folder named only when they read
// one of the data files asked about.
#include "core/elements/ElementKinds.h"
#include "core/elements/ElementLifetime.h"
#include "core/elements/MElement.h"
#include "core/measurement/DaqFile.h"
#include "core/project/DataFileReaders.h"
#include "core/project/SyntheticRunUp.h"
#include "core/project/VARNODoc.h"
#include "core/projectbase/ProjectFolders.h"
#include "core/projectbase/ProjectIds.h"
#include "platform/Progress.h"
#include "platform/Resources.h"
#include "platform/ScopedHook.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>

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

// The readers of a data folder are the project files beside, known by what
// they hold: a project file saved under a name without ".vrn" (a dot inside
// it, another extension) reads the data as any other, one named ".vrn"
// that cannot be read still counts, and a text, an empty file, a folder or
// a pipe is none (a pipe is not opened: that would wait for a writer).
TEST(DataFileReaders, AProjectFileIsKnownByWhatItHoldsWhateverItsName)
{
    testing_support::TestEnvironment env;
    const QDir folder(env.tempPath());
    synthetic::Experiment x(env.tempPath(), synthetic::MakeSpec(2, 1, 1));
    ASSERT_TRUE(x.m_doc.DoSave(folder.filePath(QStringLiteral("project.vrn")), TRUE));
    for (const char* name : {"B v1.2", "C.bak", ".hidden copy"})
        ASSERT_TRUE(x.m_doc.DoSave(folder.filePath(QString::fromUtf8(name)), FALSE));
    WriteBytes(folder.filePath(QStringLiteral("Broken.vrn")), QByteArray(64, '\x7f'));
    WriteBytes(folder.filePath(QStringLiteral("notes.txt")), QByteArray("a project is no text"));
    WriteBytes(folder.filePath(QStringLiteral("empty")), QByteArray());
    ASSERT_TRUE(folder.mkpath(QStringLiteral("Folder.vrn")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.filePath(QStringLiteral("pipe"))).constData(), 0600), 0);
    const QString project = folder.filePath(QStringLiteral("project.vrn"));
    const QString first = CDAQIO::GetDAQFileName(x.experiments[0]);

    const QStringList readers{QStringLiteral(".hidden copy"), QStringLiteral("B v1.2"), QStringLiteral("Broken.vrn"),
                              QStringLiteral("C.bak")};
    EXPECT_EQ(OtherProjectFilesReading(project, {first}), readers);
    // Seen from "B v1.2" the project file named ".vrn" is one of them.
    EXPECT_TRUE(OtherProjectFilesReading(folder.filePath(QStringLiteral("B v1.2")), {first})
                    .contains(QStringLiteral("project.vrn")));
    // A file that becomes a project file is known as one; one that stops
    // being one is not.
    ASSERT_TRUE(QFile::remove(folder.filePath(QStringLiteral("C.bak"))));
    WriteBytes(folder.filePath(QStringLiteral("C.bak")), QByteArray("no longer a project"));
    ASSERT_TRUE(QFile::remove(folder.filePath(QStringLiteral("notes.txt"))));
    ASSERT_TRUE(QFile::copy(project, folder.filePath(QStringLiteral("notes.txt"))));
    EXPECT_EQ(OtherProjectFilesReading(project, {first}),
              (QStringList{QStringLiteral(".hidden copy"), QStringLiteral("B v1.2"), QStringLiteral("Broken.vrn"),
                           QStringLiteral("notes.txt")}));
}

// The one writer's temporary files beside a project file (a save under
// way or killed, the bytes of a project file whole or in part) are no
// project file of their own: they read no data.
TEST(DataFileReaders, TheWritersTemporaryFilesAreNoProjectFiles)
{
    testing_support::TestEnvironment env;
    const QDir folder(env.tempPath());
    synthetic::Experiment x(env.tempPath(), synthetic::MakeSpec(2, 1, 1));
    ASSERT_TRUE(x.m_doc.DoSave(folder.filePath(QStringLiteral("project.vrn")), TRUE));
    ASSERT_TRUE(x.m_doc.DoSave(folder.filePath(QStringLiteral("B.vrn")), FALSE));
    const QString project = folder.filePath(QStringLiteral("project.vrn"));
    for (const char* name : {".project.vrn.varno-save-AbCdEf", ".B.vrn.varno-kept-x1y2z3"})
        ASSERT_TRUE(QFile::copy(project, folder.filePath(QString::fromUtf8(name))));
    const QString first = CDAQIO::GetDAQFileName(x.experiments[0]);
    EXPECT_EQ(OtherProjectFilesReading(project, {first}), QStringList{QStringLiteral("B.vrn")});
}

// A project file's beginning, told by its parts: the six texts (header, the
// four lines of the program, the identifier), the version, then the options'
// class. Every shorter part of a real one is no project file's beginning;
// the whole, with anything after it, is. A version 0 or another first class
// is none. The end of the beginning is found independently of the reader,
// as the place of the options' class name in the bytes.
TEST(DataFileReaders, TheBeginningOfAProjectFileIsToldPartByPart)
{
    testing_support::TestEnvironment env;
    const QDir folder(env.tempPath());
    {
        CVARNODoc none;
        ASSERT_TRUE(none.DoSave(folder.filePath(QStringLiteral("whole.vrn")), TRUE));
    }
    QFile whole(folder.filePath(QStringLiteral("whole.vrn")));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    const QByteArray className("CHSEAOptions");
    const qsizetype at = bytes.indexOf(className);
    ASSERT_GT(at, 7);
    const qsizetype end = at + className.size();
    // Before the name: its length (a word), the schema (a word), the tag of a
    // new class (0xFFFF), the version (a byte).
    ASSERT_EQ(static_cast<quint8>(bytes.at(at - 2)), className.size());
    ASSERT_EQ(static_cast<quint8>(bytes.at(at - 5)), 0xFF);
    ASSERT_EQ(static_cast<quint8>(bytes.at(at - 6)), 0xFF);
    const qsizetype versionAt = at - 7;

    EXPECT_TRUE(HoldsProjectFileHead(whole.fileName()));
    for (qsizetype n = 0; n < end; ++n) {
        const QString part = folder.filePath(QStringLiteral("part%1").arg(n));
        WriteBytes(part, bytes.left(n));
        EXPECT_FALSE(HoldsProjectFileHead(part)) << n << " of " << end << " bytes";
    }
    const QString head = folder.filePath(QStringLiteral("head"));
    WriteBytes(head, bytes.left(end) + QByteArray("anything after it"));
    EXPECT_TRUE(HoldsProjectFileHead(head));
    QByteArray noVersion = bytes;
    noVersion[versionAt] = 0;
    WriteBytes(folder.filePath(QStringLiteral("version0")), noVersion);
    EXPECT_FALSE(HoldsProjectFileHead(folder.filePath(QStringLiteral("version0"))));
    QByteArray newer = bytes;
    newer[versionAt] = 99;
    WriteBytes(folder.filePath(QStringLiteral("version99")), newer);
    EXPECT_TRUE(HoldsProjectFileHead(folder.filePath(QStringLiteral("version99")))) << "a newer program's file is one";
    QByteArray otherClass = bytes;
    otherClass[at] = 'X';
    WriteBytes(folder.filePath(QStringLiteral("otherclass")), otherClass);
    EXPECT_FALSE(HoldsProjectFileHead(folder.filePath(QStringLiteral("otherclass"))));
    EXPECT_FALSE(HoldsProjectFileHead(folder.filePath(QStringLiteral("missing"))));
    EXPECT_FALSE(HoldsProjectFileHead(folder.path()));
}

// The project files beside are read with progress: each named as its turn
// comes, the display shown over two or more and hidden afterwards; one alone
// shows nothing. The user's cancel leaves the files after it unread.
TEST(DataFileReaders, TheProjectFilesBesideAreReadWithProgress)
{
    testing_support::TestEnvironment env;
    const QDir folder(env.tempPath());
    synthetic::Experiment x(env.tempPath(), synthetic::MakeSpec(1, 1, 1));
    ASSERT_TRUE(x.m_doc.DoSave(folder.filePath(QStringLiteral("project.vrn")), TRUE));
    ASSERT_TRUE(x.m_doc.DoSave(folder.filePath(QStringLiteral("One.vrn")), FALSE));
    const QString project = folder.filePath(QStringLiteral("project.vrn"));
    const QString first = CDAQIO::GetDAQFileName(x.experiments[0]);
    {
        CRecordingProgressSink progress;
        const CScopedHook shown = InstallHook(SetProgressSink, static_cast<IProgressSink*>(&progress));
        EXPECT_EQ(OtherProjectFilesReading(project, {first}), QStringList{QStringLiteral("One.vrn")});
        EXPECT_TRUE(progress.Events().empty());
    }
    ASSERT_TRUE(x.m_doc.DoSave(folder.filePath(QStringLiteral("Two v1.2")), FALSE));
    ASSERT_TRUE(x.m_doc.DoSave(folder.filePath(QStringLiteral("Three.vrn")), FALSE));
    CRecordingProgressSink progress;
    const CScopedHook shown = InstallHook(SetProgressSink, static_cast<IProgressSink*>(&progress));
    const QStringList readers{QStringLiteral("One.vrn"), QStringLiteral("Three.vrn"), QStringLiteral("Two v1.2")};
    EXPECT_EQ(OtherProjectFilesReading(project, {first}), readers);
    EXPECT_EQ(progress.Events(), (std::vector<QString>{QStringLiteral("range 0 3 1"), QStringLiteral("show"),
                                                       QStringLiteral("hide")}));
    std::vector<QString> named;
    for (const QString& name : readers)
        named.push_back(FormatResString(ProjectIds::ReadingProjectFileBeside, {name}));
    EXPECT_EQ(progress.Texts(), named);
    EXPECT_EQ(progress.Steps(), 2);
    EXPECT_FALSE(progress.Visible());

    // Cancelled at the second file, the files left are not read: like files
    // that cannot be read, they count among the readers of any data file.
    CRecordingProgressSink cancelled;
    cancelled.CancelAfter(1);
    const CScopedHook cancelling = InstallHook(SetProgressSink, static_cast<IProgressSink*>(&cancelled));
    EXPECT_EQ(OtherProjectFilesReading(project, {QStringLiteral("S9P9_0909_X-Y.daq")}),
              (QStringList{QStringLiteral("Three.vrn"), QStringLiteral("Two v1.2")}));
    EXPECT_EQ(cancelled.Texts().size(), 2u) << "the third file is not named";
    EXPECT_FALSE(cancelled.Visible());
}

// A project file read to see which data files it reads is shown nowhere: no
// listener is told of its elements going (in the program every window and
// automation object hears of each, for nothing). Elements going elsewhere
// are told as ever.
TEST(DataFileReaders, AProjectFileReadAsideTellsNoListenerOfItsElementsGoing)
{
    testing_support::TestEnvironment env;
    const QDir folder(env.tempPath());
    synthetic::Experiment x(env.tempPath(), synthetic::MakeSpec(2, 1, 1));
    ASSERT_TRUE(x.m_doc.DoSave(folder.filePath(QStringLiteral("A.vrn")), FALSE));
    int heard = 0;
    const CElementGoingListener listener([&](CMElement*) { ++heard; });
    CoreStatus read;
    EXPECT_EQ(ReadDataFilesOfProjectFile(folder.filePath(QStringLiteral("A.vrn")), read).size(), 2);
    EXPECT_TRUE(read.ok());
    EXPECT_EQ(heard, 0);
    {
        CMElement shown(QStringLiteral("shown"), nullptr, ElementKind::Project);
    }
    EXPECT_EQ(heard, 1);
}
