// The one way a file is written: a file written in pieces on a full disk,
// and a final sync or close the system refuses, each fail with the file and
// the system's own reason, and the old file stays byte for byte with
// nothing left beside it.
#include "core/elements/StdioFile.h"
#include "platform/Exceptions.h"
#include "platform/ScopedHook.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include <unistd.h>

namespace {

const QByteArray kOldFile = QByteArray("the user's file as it was\r\n").repeated(40);

void WriteOld(const QString& path)
{
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(old.write(kOldFile), kOldFile.size());
}

QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The old file is as it was and nothing of the new one is left beside it.
void ExpectOldFileKept(const QString& folder, const QString& name)
{
    EXPECT_EQ(Read(folder + QLatin1Char('/') + name), kOldFile);
    EXPECT_EQ(QDir(folder).entryList({name + QLatin1Char('*'), QLatin1Char('.') + name + QLatin1Char('*')},
                                     QDir::Files | QDir::Hidden),
              QStringList{name});
}

QString Reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

// A file written in pieces, larger than the disk holds: the limit falls
// inside a piece, so that the system takes part of one and refuses the
// rest with its reason, which the status names.
TEST(SaveFile, AFileWrittenInPiecesOnAFullDiskNamesTheSystemsReason)
{
    const struct {
        const char* name;
        std::function<CoreStatus(CStdioFile&)> write;
    } writers[] = {
        {"bytes",
         [](CStdioFile& file) {
             for (int piece = 0; piece < 64; ++piece)
                 if (CoreStatus written = file.Write(QByteArray(10000, 'x')); !written.ok())
                     return written;
             return CoreStatus();
         }},
        {"lines of text",
         [](CStdioFile& file) {
             for (int line = 0; line < 20000; ++line)
                 file.WriteString(QStringLiteral("a line of the universal file\n"));
             return CoreStatus();
         }},
    };
    for (const auto& writer : writers) {
        SCOPED_TRACE(writer.name);
        testing_support::TestEnvironment env;
        const QString path = env.tempPath() + QStringLiteral("/run.unv");
        WriteOld(path);
        CoreStatus told;
        {
            const testing_support::FileSizeLimit full(100001);
            told = WriteFileWith(path, writer.write);
        }
        EXPECT_FALSE(told.ok());
        EXPECT_EQ(told.id(), FileWriteIds::NotWritten);
        EXPECT_TRUE(told.Text().contains(Reason(EFBIG))) << told.Text().toStdString();
        EXPECT_TRUE(told.Text().contains(QDir::toNativeSeparators(path))) << told.Text().toStdString();
        ExpectOldFileKept(env.tempPath(), QStringLiteral("run.unv"));
    }
}

namespace {

int RefusedFsync(int)
{
    errno = EIO;
    return -1;
}

int RefusedClose(int fd)
{
    ::close(fd);
    errno = EIO;
    return -1;
}

} // namespace

// The final sync and close are the system's last word on the bytes: a
// refusal of either fails the file with its reason, and the new file does
// not take the old one's place.
TEST(SaveFile, AFinalSyncOrCloseTheSystemRefusesKeepsTheOldFile)
{
    const struct {
        const char* name;
        SaveFileSystemCalls calls;
    } refusals[] = {
        {"sync", {nullptr, RefusedFsync, nullptr}},
        {"close", {nullptr, nullptr, RefusedClose}},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        testing_support::TestEnvironment env;
        const QString path = env.tempPath() + QStringLiteral("/f.txt");
        WriteOld(path);
        CScopedHook refused = InstallHook(SetSaveFileSystemCalls, refusal.calls);
        const CoreStatus told = WriteWholeFile(path, "the new file");
        refused.Restore();
        EXPECT_FALSE(told.ok());
        EXPECT_TRUE(told.Text().contains(Reason(EIO))) << told.Text().toStdString();
        ExpectOldFileKept(env.tempPath(), QStringLiteral("f.txt"));
    }
    // Without a refusal the same write replaces the file.
    testing_support::TestEnvironment env;
    const QString path = env.tempPath() + QStringLiteral("/f.txt");
    WriteOld(path);
    ASSERT_TRUE(WriteWholeFile(path, "the new file").ok());
    EXPECT_EQ(Read(path), QByteArray("the new file"));
}
