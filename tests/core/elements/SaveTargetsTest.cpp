// What the one writer replaces, over the kinds of file a name may reach: a
// link, a chain of links, a link through a linked folder and "..", a link
// that names no file yet, a file of more names (hard links), a file of
// another owner and group, and a file in a folder that takes no new file.
// Every entry of the folders around is described before and after the
// write (its kind, a link's text, a file's bytes, owner, group, mode and
// number of names): only the bytes of the file the name reaches change,
// and the name saved reads them. Cases that need a user of no privilege
// run the write in a child process that drops to "nobody".
#include "support/StdioFileProtocol.h"
#include "core/elements/StdioFile.h"
#include "platform/Resources.h"
#include "platform/ScopedHook.h"
#include "support/ChildProcess.h"
#include "support/StatusTexts.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <functional>
#include <map>
#include <ostream>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace save_targets {

const QByteArray kOld = QByteArray("the project as it was saved before\r\n").repeated(30);
const QByteArray kNew = QByteArray("the project as it is saved now\r\n").repeated(50);

QByteArray Enc(const QString& path)
{
    return QFile::encodeName(path);
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void Put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

void Link(const char* target, const QString& name)
{
    ASSERT_EQ(::symlink(target, Enc(name).constData()), 0) << name.toStdString() << ": " << std::strerror(errno);
}

void Folder(const QString& path)
{
    ASSERT_TRUE(QDir().mkpath(path)) << path.toStdString();
}

// An entry of a folder as the system keeps it.
struct Entry {
    char kind = '?'; // 'f' file, 'd' folder, 'l' link
    QByteArray linkText;
    QByteArray bytes;
    uid_t uid = 0;
    gid_t gid = 0;
    mode_t mode = 0;
    nlink_t names = 0;
    bool operator==(const Entry& o) const
    {
        return kind == o.kind && linkText == o.linkText && bytes == o.bytes && uid == o.uid && gid == o.gid &&
               mode == o.mode && (kind != 'f' || names == o.names);
    }
};

std::string Describe(const Entry& e)
{
    return std::string(1, e.kind) + " link=" + e.linkText.toStdString() + " bytes=" + std::to_string(e.bytes.size()) +
           " uid=" + std::to_string(e.uid) + " gid=" + std::to_string(e.gid) + " mode=" + std::to_string(e.mode & 07777) +
           " names=" + std::to_string(e.names);
}

// Every entry below root (links not followed), by its path inside it.
void Describe(const QString& root, const QString& inside, std::map<QString, Entry>& entries)
{
    DIR* dir = ::opendir(Enc(root + inside).constData());
    if (!dir)
        return;
    QStringList names;
    while (const dirent* d = ::readdir(dir))
        if (std::strcmp(d->d_name, ".") != 0 && std::strcmp(d->d_name, "..") != 0)
            names << QFile::decodeName(d->d_name);
    ::closedir(dir);
    for (const QString& name : names) {
        const QString relative = inside + QLatin1Char('/') + name;
        struct stat st {};
        if (::lstat(Enc(root + relative).constData(), &st) != 0)
            continue;
        Entry e;
        e.uid = st.st_uid;
        e.gid = st.st_gid;
        e.mode = st.st_mode & 07777;
        e.names = st.st_nlink;
        if (S_ISLNK(st.st_mode)) {
            e.kind = 'l';
            char text[4096];
            const ssize_t n = ::readlink(Enc(root + relative).constData(), text, sizeof text);
            e.linkText = QByteArray(text, n < 0 ? 0 : n);
            e.mode = 0;
        } else if (S_ISDIR(st.st_mode)) {
            e.kind = 'd';
            Describe(root, relative, entries);
        } else {
            e.kind = 'f';
            e.bytes = ReadAll(root + relative);
        }
        entries[relative] = e;
    }
}

std::map<QString, Entry> Tree(const QString& root)
{
    std::map<QString, Entry> entries;
    Describe(root, QString(), entries);
    return entries;
}

// The user "nobody" and a group it is not in, where there are such.
struct Unprivileged {
    uid_t uid = 0;
    gid_t gid = 0;
    gid_t otherGroup = 0;
    bool found = false;
};

Unprivileged Nobody()
{
    Unprivileged u;
    const passwd* pw = ::getpwnam("nobody");
    if (!pw || pw->pw_uid == 0)
        return u;
    u.uid = pw->pw_uid;
    u.gid = pw->pw_gid;
    // A group of its own number, which no user is in.
    u.otherGroup = 54321;
    u.found = true;
    return u;
}

// What a write told, carried from the child that made it.
struct Told {
    bool ok = false;
    UINT id = 0;
    QString text;
};

Told Run(const std::function<CoreStatus()>& write)
{
    const CoreStatus status = write();
    return {status.ok(), status.id(), testing_support::ToldTexts(status).empty() ? QString() : testing_support::ToldTexts(status).front()};
}

// Runs write in a child process as the user given (its groups its own
// only), and gives what it told.
Told RunAs(const Unprivileged& user, const std::function<CoreStatus()>& write)
{
    const QByteArray got = testing_support::RunInChild(
        [&] { return ::setgroups(0, nullptr) == 0 && ::setgid(user.gid) == 0 && ::setuid(user.uid) == 0; },
        [&] {
            const Told told = Run(write);
            return QByteArray(told.ok ? "1" : "0") + QByteArray::number(told.id) + '\n' + told.text.toUtf8();
        });
    const qsizetype line = got.indexOf('\n');
    if (got.isEmpty() || line < 0)
        return {};
    return {got.startsWith('1'), static_cast<UINT>(got.mid(1, line - 1).toUInt()), QString::fromUtf8(got.mid(line + 1))};
}

struct TargetCase {
    const char* name;
    // Lays the files out below root (as root, or as the test's user).
    std::function<void(const QString& root, const Unprivileged& user)> lay;
    // The name saved, inside root.
    const char* saved;
    // The files whose bytes become the new ones (inside root); the file
    // made where a link names none yet.
    std::vector<const char*> replaced;
    const char* made;
    // Laid out with files of another owner or group (root only).
    bool otherOwners;
    // Written by nobody; refused by the folder named (inside root).
    bool unprivileged;
    const char* refusingFolder;
};

std::vector<TargetCase> Cases()
{
    return {
        {"a link",
         [](const QString& r, const Unprivileged&) {
             Folder(r + "/work");
             Folder(r + "/real");
             Put(r + "/real/Car.vrn", kOld);
             Link("../real/Car.vrn", r + "/work/Car.vrn");
         },
         "work/Car.vrn", {"/real/Car.vrn"}, nullptr, false, false, nullptr},
        {"a chain of links",
         [](const QString& r, const Unprivileged&) {
             Folder(r + "/work");
             Folder(r + "/links");
             Folder(r + "/real");
             Put(r + "/real/Car.vrn", kOld);
             Link("../real/Car.vrn", r + "/links/Car.vrn");
             Link("../links/Car.vrn", r + "/work/Car.vrn");
         },
         "work/Car.vrn", {"/real/Car.vrn"}, nullptr, false, false, nullptr},
        {"a link through a linked folder and ..",
         [](const QString& r, const Unprivileged&) {
             Folder(r + "/d");
             Folder(r + "/out/inner");
             Put(r + "/out/real.txt", kOld);
             Link("../out/inner", r + "/d/sub");
             Link("sub/../real.txt", r + "/d/target.txt");
         },
         "d/target.txt", {"/out/real.txt"}, nullptr, false, false, nullptr},
        {"a dangling link, through a chain, a linked folder and ..",
         [](const QString& r, const Unprivileged&) {
             Folder(r + "/d");
             Folder(r + "/out/inner");
             Link("../out/inner", r + "/d/sub");
             Link("sub/../made.txt", r + "/d/next.txt");
             Link("next.txt", r + "/d/new.txt");
         },
         "d/new.txt", {}, "/out/made.txt", false, false, nullptr},
        {"a hard-linked file",
         [](const QString& r, const Unprivileged&) {
             Folder(r + "/else");
             Put(r + "/Demo.vrn", kOld);
             ASSERT_EQ(::link(Enc(r + "/Demo.vrn").constData(), Enc(r + "/else/hard.vrn").constData()), 0);
         },
         "Demo.vrn", {"/Demo.vrn", "/else/hard.vrn"}, nullptr, false, false, nullptr},
        {"a file of another owner and group, written by root",
         [](const QString& r, const Unprivileged& u) {
             Put(r + "/Demo.vrn", kOld);
             ASSERT_EQ(::chown(Enc(r + "/Demo.vrn").constData(), u.uid, u.otherGroup), 0);
             ASSERT_EQ(::chmod(Enc(r + "/Demo.vrn").constData(), 0640), 0);
         },
         "Demo.vrn", {"/Demo.vrn"}, nullptr, true, false, nullptr},
        {"a file of another group, written by its owner",
         [](const QString& r, const Unprivileged& u) {
             Folder(r + "/shared");
             ASSERT_EQ(::chown(Enc(r + "/shared").constData(), u.uid, u.gid), 0);
             Put(r + "/shared/Demo.vrn", kOld);
             ASSERT_EQ(::chown(Enc(r + "/shared/Demo.vrn").constData(), u.uid, u.otherGroup), 0);
             ASSERT_EQ(::chmod(Enc(r + "/shared/Demo.vrn").constData(), 0660), 0);
         },
         "shared/Demo.vrn", {"/shared/Demo.vrn"}, nullptr, true, true, nullptr},
        {"a hard-linked file of another group, through a link, written by its owner",
         [](const QString& r, const Unprivileged& u) {
             Folder(r + "/shared/else");
             ASSERT_EQ(::chown(Enc(r + "/shared").constData(), u.uid, u.gid), 0);
             Put(r + "/shared/Demo.vrn", kOld);
             ASSERT_EQ(::link(Enc(r + "/shared/Demo.vrn").constData(), Enc(r + "/shared/else/hard.vrn").constData()), 0);
             ASSERT_EQ(::chown(Enc(r + "/shared/Demo.vrn").constData(), u.uid, u.otherGroup), 0);
             ASSERT_EQ(::chmod(Enc(r + "/shared/Demo.vrn").constData(), 0664), 0);
             Link("shared/Demo.vrn", r + "/Demo.vrn");
         },
         "Demo.vrn", {"/shared/Demo.vrn", "/shared/else/hard.vrn"}, nullptr, true, true, nullptr},
        {"a writable file in a read-only folder",
         [](const QString& r, const Unprivileged& u) {
             Folder(r + "/rodir");
             Put(r + "/rodir/Demo.vrn", kOld);
             ASSERT_EQ(::chown(Enc(r + "/rodir/Demo.vrn").constData(), u.uid, u.gid), 0);
             ASSERT_EQ(::chown(Enc(r + "/rodir").constData(), u.uid, u.gid), 0);
             ASSERT_EQ(::chmod(Enc(r + "/rodir").constData(), 0555), 0);
         },
         "rodir/Demo.vrn", {}, nullptr, true, true, "/rodir"},
        {"a writable file reached through a link into a read-only folder",
         [](const QString& r, const Unprivileged& u) {
             Folder(r + "/work");
             ASSERT_EQ(::chown(Enc(r + "/work").constData(), u.uid, u.gid), 0);
             Folder(r + "/rodir");
             Put(r + "/rodir/Demo.vrn", kOld);
             ASSERT_EQ(::chown(Enc(r + "/rodir/Demo.vrn").constData(), u.uid, u.gid), 0);
             ASSERT_EQ(::chmod(Enc(r + "/rodir").constData(), 0555), 0);
             Link("../rodir/Demo.vrn", r + "/work/Demo.vrn");
         },
         "work/Demo.vrn", {}, nullptr, true, true, "/rodir"},
    };
}

// A case is shown by its name.
void PrintTo(const TargetCase& c, std::ostream* os)
{
    *os << c.name;
}

void RunCase(const TargetCase& c, const Unprivileged& user)
{
    SCOPED_TRACE(c.name);
    testing_support::TestEnvironment env;
    // The folders of the test, open to the user of no privilege.
    const QString root = env.tempPath() + QStringLiteral("/t");
    Folder(root);
    ASSERT_EQ(::chmod(Enc(env.tempPath()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(Enc(root).constData(), 0755), 0);
    c.lay(root, user);
    if (::testing::Test::HasFatalFailure())
        return; // the layout could not be made
    const std::map<QString, Entry> before = Tree(root);
    const QString saved = root + QLatin1Char('/') + QString::fromUtf8(c.saved);
    const std::function<CoreStatus()> write = [&] { return WriteWholeFile(saved, kNew); };
    const Told told = c.unprivileged ? RunAs(user, write) : Run(write);
    std::map<QString, Entry> after = Tree(root);

    std::map<QString, Entry> expected = before;
    if (c.refusingFolder) {
        EXPECT_FALSE(told.ok);
        EXPECT_EQ(told.id, FileWriteIds::NotWritten);
        const QString folder = QDir::toNativeSeparators(root + QString::fromUtf8(c.refusingFolder));
        const QString why = FormatResString(FileWriteIds::FolderRefused, {folder, QString::fromLocal8Bit(std::strerror(EACCES))});
        EXPECT_TRUE(told.text.contains(why)) << told.text.toStdString();
        EXPECT_TRUE(told.text.contains(QDir::toNativeSeparators(saved))) << told.text.toStdString();
        EXPECT_TRUE(ReadAll(saved) == kOld) << "the name saved does not read the old file";
    } else {
        EXPECT_TRUE(told.ok) << told.text.toStdString();
        // The name saved reads what was saved.
        EXPECT_TRUE(ReadAll(saved) == kNew) << "the name saved does not read what was saved";
        for (const char* name : c.replaced)
            expected[QString::fromUtf8(name)].bytes = kNew;
        if (c.made) {
            const QString made = QString::fromUtf8(c.made);
            ASSERT_TRUE(after.count(made)) << "no file made where the link points";
            EXPECT_EQ(after[made].kind, 'f');
            EXPECT_TRUE(after[made].bytes == kNew);
            expected[made] = after[made];
        }
    }
    // Nothing else changed, nothing was added (no file beside a link, no
    // temporary file), no link was replaced, and every file kept its
    // owner, group, mode and names.
    for (const auto& [path, entry] : expected) {
        ASSERT_TRUE(after.count(path)) << path.toStdString() << " is gone";
        EXPECT_TRUE(after[path] == entry) << path.toStdString() << ": " << Describe(after[path]) << ", was "
                                          << Describe(entry);
    }
    for (const auto& [path, entry] : after)
        EXPECT_TRUE(expected.count(path)) << path.toStdString() << " was added";
}

} // namespace save_targets

// Each kind of target a test of its own.
class SaveTargets : public ::testing::TestWithParam<save_targets::TargetCase> {};

TEST_P(SaveTargets, TheFileReplacedIsTheOneTheNameReachesAndKeepsWhatItWas)
{
    const save_targets::TargetCase& c = GetParam();
    const save_targets::Unprivileged user = save_targets::Nobody();
    if (c.otherOwners && (::geteuid() != 0 || !user.found))
        GTEST_SKIP() << c.name << ": needs root, to lay files of another owner and group and to write as \"nobody\"";
    save_targets::RunCase(c, user);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SaveTargets, ::testing::ValuesIn(save_targets::Cases()),
                         [](const ::testing::TestParamInfo<save_targets::TargetCase>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                                 else if (!name.empty() && name.back() != '_')
                                     name += '_';
                             return name;
                         });

// ---------------------------------------------------------------- in place

namespace save_targets {

int g_writes = 0;
int g_halfAt = 0;
int g_refuseWrite = 0;
int g_refuseFrom = 0;
int g_syncs = 0;
int g_refuseSync = 0;

// The system's write, which takes only half of the bytes of the write
// numbered g_halfAt, and refuses the write numbered g_refuseWrite and
// every write from g_refuseFrom on (a full disk).
long CountedWrite(int fd, const void* data, unsigned long size)
{
    ++g_writes;
    if (g_writes == g_refuseWrite || (g_refuseFrom && g_writes >= g_refuseFrom)) {
        errno = ENOSPC;
        return -1;
    }
    return ::write(fd, data, g_writes == g_halfAt ? size / 2 : size);
}

// The system's sync, which refuses the sync numbered g_refuseSync.
int CountedSync(int fd)
{
    if (++g_syncs == g_refuseSync) {
        errno = EIO;
        return -1;
    }
    return ::fsync(fd);
}

// Demo.vrn, also named else/hard.vrn.
struct TwoNames {
    TwoNames()
    {
        QDir().mkpath(root + QStringLiteral("/else"));
        Put(path, kOld);
        EXPECT_EQ(::link(Enc(path).constData(), Enc(other).constData()), 0);
        g_writes = g_halfAt = g_refuseWrite = g_refuseFrom = g_syncs = g_refuseSync = 0;
    }
    // Both names read the same file, of these bytes, and nothing is beside them.
    void ExpectBoth(const QByteArray& bytes)
    {
        struct stat a {}, b {};
        ASSERT_EQ(::stat(Enc(path).constData(), &a), 0);
        ASSERT_EQ(::stat(Enc(other).constData(), &b), 0);
        EXPECT_EQ(a.st_ino, b.st_ino);
        EXPECT_EQ(a.st_nlink, 2u);
        EXPECT_TRUE(ReadAll(path) == bytes);
        EXPECT_TRUE(ReadAll(other) == bytes);
        EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  (QStringList{QStringLiteral("Demo.vrn"), QStringLiteral("else")}));
    }

    testing_support::TestEnvironment env;
    const QString root = env.tempPath() + QStringLiteral("/t");
    const QString path = root + QStringLiteral("/Demo.vrn");
    const QString other = root + QStringLiteral("/else/hard.vrn");
};

} // namespace save_targets

// A file of more names is rewritten in place once the new bytes are whole
// beside it: the system's writes are, in order, the new bytes into the
// temporary file (1), the old bytes kept aside (2), the new bytes into the
// file (3), and the old bytes put back (4 on); its syncs the same. A
// refusal of the rewrite, even after half of it was written, puts the old
// bytes back: every name reads them, nothing is left beside the file, and
// the status names the file and the reason.
TEST(SaveInPlace, ARefusedRewriteOfAFileOfMoreNamesPutsTheOldBytesBackUnderEveryName)
{
    const struct {
        const char* name;
        int halfAt, refuseWrite, refuseSync, error;
    } refusals[] = {
        {"the disk full halfway through the new bytes", 3, 4, 0, ENOSPC},
        {"the file's sync refused", 0, 0, 3, EIO},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.name);
        save_targets::TwoNames files;
        save_targets::g_halfAt = r.halfAt;
        save_targets::g_refuseWrite = r.refuseWrite;
        save_targets::g_refuseSync = r.refuseSync;
        CScopedHook refused = InstallHook(SetSaveFileSystemCalls,
                                          SaveFileSystemCalls{save_targets::CountedWrite, save_targets::CountedSync, nullptr});
        const CoreStatus told = WriteWholeFile(files.path, save_targets::kNew);
        refused.Restore();
        EXPECT_FALSE(told.ok());
        EXPECT_EQ(told.id(), FileWriteIds::NotWritten);
        EXPECT_TRUE(told.Text().contains(QString::fromLocal8Bit(std::strerror(r.error)))) << told.Text().toStdString();
        EXPECT_TRUE(told.Text().contains(QDir::toNativeSeparators(files.path))) << told.Text().toStdString();
        EXPECT_GE(save_targets::g_writes, 3) << "the rewrite was tried";
        files.ExpectBoth(save_targets::kOld);
    }
}

// When the old bytes cannot be put back either, they stay in the file they
// were kept in, which the status names, readable by no more users than the
// file (of mode 600 here); the next whole save of the file removes it.
TEST(SaveInPlace, OldBytesThatCannotBePutBackStayKeptAsideAndAreNamed)
{
    save_targets::TwoNames files;
    ASSERT_EQ(::chmod(save_targets::Enc(files.path).constData(), 0600), 0);
    save_targets::g_halfAt = 3;
    save_targets::g_refuseFrom = 4;
    CScopedHook refused = InstallHook(SetSaveFileSystemCalls, SaveFileSystemCalls{save_targets::CountedWrite, nullptr, nullptr});
    const CoreStatus told = WriteWholeFile(files.path, save_targets::kNew);
    refused.Restore();
    EXPECT_FALSE(told.ok());
    EXPECT_EQ(told.id(), FileWriteIds::NotWrittenOldKeptAside);
    const QStringList kept = QDir(files.root).entryList({QStringLiteral(".Demo.vrn.varno-kept-*")}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(IsWritersOwnFile(kept[0]));
    const QString keptPath = files.root + QLatin1Char('/') + kept[0];
    EXPECT_TRUE(save_targets::ReadAll(keptPath) == save_targets::kOld);
    struct stat mode {};
    ASSERT_EQ(::stat(save_targets::Enc(keptPath).constData(), &mode), 0);
    EXPECT_EQ(mode.st_mode & 0777, 0600u);
    EXPECT_TRUE(told.Text().contains(QDir::toNativeSeparators(keptPath))) << told.Text().toStdString();
    EXPECT_TRUE(told.Text().contains(QDir::toNativeSeparators(files.path))) << told.Text().toStdString();

    ASSERT_TRUE(WriteWholeFile(files.path, save_targets::kNew).ok());
    files.ExpectBoth(save_targets::kNew);
}

// ---------------------------------------------------------------- leftovers

namespace save_targets {

// Starts a save of path in a child process that is killed (kill -9) with
// its bytes written but before its commit.
void KilledSave(const QString& path)
{
    const pid_t child = ::fork();
    if (child == 0) {
        CStdioFile file;
        if (!StdioFileProtocol::OpenToWrite(file, path).ok() || !file.Write(QByteArray(200 * 1024, 'k')).ok())
            ::_exit(3);
        ::raise(SIGKILL);
        ::_exit(4);
    }
    int state = 0;
    while (::waitpid(child, &state, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFSIGNALED(state) && WTERMSIG(state) == SIGKILL) << "the save was not killed in the middle";
}

QStringList EntriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace save_targets

// A save killed in the middle leaves its temporary file: hidden, named for
// the file and for what it is, with nothing of the file's own ending at
// its end, a whole name of at most 255 bytes also for a file whose own
// name is long and not ASCII. The next save of the file removes it when it
// starts (a save killed in its turn leaves only its own) and when it ends.
TEST(SaveLeftovers, AKilledSaveLeavesAFileThatSaysWhatItIsAndTheNextSaveRemovesIt)
{
    // 123 two-byte characters and ".vrn": a name of 250 bytes.
    const QString longName = QString(123, QChar(0x00E9)) + QStringLiteral(".vrn");
    ASSERT_EQ(QFile::encodeName(longName).size(), 250);
    for (const QString& name : {QStringLiteral("Demo.vrn"), longName}) {
        SCOPED_TRACE(name.toStdString());
        testing_support::TestEnvironment env;
        const QString folder = env.tempPath() + QStringLiteral("/t");
        save_targets::Folder(folder);
        const QString path = folder + QLatin1Char('/') + name;
        save_targets::Put(path, save_targets::kOld);
        save_targets::KilledSave(path);
        const QStringList first = save_targets::EntriesOf(folder);
        ASSERT_EQ(first.size(), 2) << first.join(QLatin1Char('|')).toStdString();
        // The first one's letters made others' (the processes forked from
        // this one draw the same), so that it is told from the second's.
        const QString firstLeft = first[0] == name ? first[1] : first[0];
        const QString renamed = firstLeft.chopped(6) + QStringLiteral("zzzzzz");
        ASSERT_TRUE(QDir(folder).rename(firstLeft, renamed));
        save_targets::KilledSave(path);
        const QStringList entries = save_targets::EntriesOf(folder);
        ASSERT_EQ(entries.size(), 2) << entries.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(entries.contains(renamed)) << "the first killed save's file is gone";
        EXPECT_TRUE(save_targets::ReadAll(path) == save_targets::kOld);
        for (const QString& entry : entries) {
            if (entry == name)
                continue;
            const QByteArray bytes = QFile::encodeName(entry);
            EXPECT_TRUE(entry.startsWith(QLatin1Char('.'))) << bytes.toStdString();
            EXPECT_TRUE(entry.contains(QStringLiteral(".varno-save-"))) << bytes.toStdString();
            EXPECT_FALSE(entry.endsWith(QStringLiteral(".vrn"), Qt::CaseInsensitive)) << bytes.toStdString();
            EXPECT_LE(bytes.size(), 255);
            EXPECT_EQ(QString::fromUtf8(bytes).toUtf8(), bytes) << "a character cut in two";
            EXPECT_TRUE(IsWritersOwnFile(entry)) << bytes.toStdString();
        }
        ASSERT_TRUE(WriteWholeFile(path, save_targets::kNew).ok());
        EXPECT_EQ(save_targets::EntriesOf(folder), QStringList{name});
        EXPECT_TRUE(save_targets::ReadAll(path) == save_targets::kNew);
    }
}

// Only the writer's own files that nobody holds are removed: the
// temporary file of a save still under way (in this program or another)
// stays, and so do a user's files that only look alike and the leftovers
// beside another file.
TEST(SaveLeftovers, ASaveUnderWayAndTheUsersFilesStay)
{
    testing_support::TestEnvironment env;
    const QString folder = env.tempPath() + QStringLiteral("/t");
    save_targets::Folder(folder);
    const QString path = folder + QStringLiteral("/Demo.vrn");
    save_targets::Put(path, save_targets::kOld);
    const QStringList alike = {QStringLiteral("Demo.vrn.RdxTaP"), QStringLiteral(".Demo.vrn.varno-save-abc"),
                               QStringLiteral(".Demo.vrn.varno-save-AbCdEf.vrn"), QStringLiteral("Demo.vrn.varno-save-AbCdEf")};
    for (const QString& name : alike)
        save_targets::Put(folder + QLatin1Char('/') + name, "the user's");
    save_targets::KilledSave(folder + QStringLiteral("/Other.vrn"));
    const QStringList before = save_targets::EntriesOf(folder);

    CStdioFile underWay;
    ASSERT_TRUE(StdioFileProtocol::OpenToWrite(underWay, path).ok());
    ASSERT_TRUE(underWay.Write("the save under way").ok());
    const QStringList withIt = save_targets::EntriesOf(folder);
    ASSERT_EQ(withIt.size(), before.size() + 1);

    ASSERT_TRUE(WriteWholeFile(path, save_targets::kNew).ok());
    EXPECT_EQ(save_targets::EntriesOf(folder), withIt);
    EXPECT_TRUE(save_targets::ReadAll(path) == save_targets::kNew);
    ASSERT_TRUE(StdioFileProtocol::Commit(underWay).ok());
    EXPECT_EQ(save_targets::ReadAll(path), QByteArray("the save under way"));
    EXPECT_EQ(save_targets::EntriesOf(folder), before);
    for (const QString& name : alike)
        EXPECT_EQ(save_targets::ReadAll(folder + QLatin1Char('/') + name), QByteArray("the user's"));
}

TEST(SaveLeftovers, TheWritersOwnFilesAreKnownByName)
{
    const struct {
        const char* name;
        bool own;
    } names[] = {
        {".Demo.vrn.varno-save-AbC123", true},
        {".Demo.vrn.varno-kept-abcdef", true},
        {".Demo.vrn.varno-keeping-abcdef", true},
        {".Demo.vrn.varno-keeping-abc", false},
        {".Demo.vrn.varno-kept-1f2e3d-abcdef", true},
        {".Demo.vrn.varno-keeping-ffffffffffffffff-abcdef", true},
        {".Demo.vrn.varno-kept-1F2E-abcdef", false},
        {".Demo.vrn.varno-kept-12345678901234567-abcdef", false},
        {".Demo.vrn.varno-save-1f2e-abcdef", false},
        {".x.varno-save-000000", true},
        {"Demo.vrn", false},
        {"Demo.vrn.RdxTaP", false},
        {".Demo.vrn.varno-save-abc", false},
        {".Demo.vrn.varno-save-AbCdEf.vrn", false},
        {"Demo.vrn.varno-save-AbCdEf", false},
        {".Demo.vrn.varno-copy-AbCdEf", false},
        {".hidden copy", false},
    };
    for (const auto& n : names)
        EXPECT_EQ(IsWritersOwnFile(QString::fromUtf8(n.name)), n.own) << n.name;
}

// ---------------------------------------------------------------- cut short

namespace save_targets {

// Where a child's rewrite in place is killed (kill -9).
enum class KillAt {
    CopyAside,  // halfway through the copy of the old bytes aside
    IntoFile,   // after g_killAfter bytes of the copy into the file
    FileSynced, // once the new bytes are synced in the file
};

KillAt g_killAt = KillAt::IntoFile;
long g_killAfter = 0; // -1: all the bytes of the write
ino_t g_file = 0;

bool IsTheFile(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 && st.st_ino == g_file;
}

long KillingWrite(int fd, const void* data, unsigned long size)
{
    ++g_writes;
    if (g_killAt == KillAt::CopyAside && g_writes == 2) {
        (void)::write(fd, data, size / 2);
        ::raise(SIGKILL);
    }
    if (g_killAt == KillAt::IntoFile && IsTheFile(fd)) {
        const unsigned long part = g_killAfter < 0 ? size : std::min<unsigned long>(size, g_killAfter);
        (void)::write(fd, data, part);
        ::raise(SIGKILL);
    }
    return ::write(fd, data, size);
}

int KillingSync(int fd)
{
    const int synced = ::fsync(fd);
    if (g_killAt == KillAt::FileSynced && IsTheFile(fd))
        ::raise(SIGKILL);
    return synced;
}

// The system's write, which refuses the new bytes of a save (a disk full
// for its temporary file) and takes every other.
long RefusingSaveWrite(int fd, const void* data, unsigned long size)
{
    char target[PATH_MAX + 1] = {};
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    if (::readlink(link.constData(), target, PATH_MAX) > 0 && std::strstr(target, ".varno-save-")) {
        errno = ENOSPC;
        return -1;
    }
    return ::write(fd, data, size);
}

// Rewrites path (a file of more names) with bytes in a child process
// that is killed at the point given.
void KilledRewrite(const QString& path, const QByteArray& bytes, KillAt at, long after = 0)
{
    struct stat st {};
    ASSERT_EQ(::stat(Enc(path).constData(), &st), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        g_file = st.st_ino;
        g_killAt = at;
        g_killAfter = after;
        g_writes = 0;
        const CScopedHook killing = InstallHook(SetSaveFileSystemCalls, SaveFileSystemCalls{KillingWrite, KillingSync, nullptr});
        (void)WriteWholeFile(path, bytes);
        ::_exit(5);
    }
    int state = 0;
    while (::waitpid(child, &state, 0) < 0 && errno == EINTR) {
    }
    ASSERT_TRUE(WIFSIGNALED(state) && WTERMSIG(state) == SIGKILL) << "the rewrite was not killed in the middle";
}

} // namespace save_targets

// A rewrite in place killed in the middle leaves files that tell how far
// it went, and the next look at the file (an open to read, a write even
// one the disk then refuses, a project's open) finishes it: a file killed
// in the middle of the copy into it (part new, part old, or the new bytes
// over longer old ones not cut yet) gets its old bytes back under every
// name, and the project's open tells it with the file's name; a file whose
// new bytes were synced keeps them; a file killed before it was touched
// (the old bytes half copied aside) stays as it was. Nothing is left
// beside it.
TEST(SaveCutShort, TheNextLookAtAFileKilledInTheMiddleOfItsRewriteFindsItWholeUnderEveryName)
{
    using save_targets::kNew;
    using save_targets::kOld;
    using save_targets::KillAt;
    const struct {
        const char* name;
        QByteArray before, written;
        KillAt at;
        long after;
        bool putBack; // else: the file as the kill left it
    } kills[] = {
        {"killed after 700 bytes of the copy into the file", kOld, kNew, KillAt::IntoFile, 700, true},
        {"killed with the shorter new bytes copied over the old, not cut yet", kNew, kOld, KillAt::IntoFile, -1, true},
        {"killed once the new bytes were synced in the file", kOld, kNew, KillAt::FileSynced, 0, false},
        {"killed halfway through the copy of the old bytes aside", kOld, kNew, KillAt::CopyAside, 0, false},
    };
    enum class Look { Open, RefusedWrite, ProjectOpen };
    const std::pair<Look, const char*> looks[] = {
        {Look::Open, "opened to read"},
        {Look::RefusedWrite, "written, the disk refusing the write"},
        {Look::ProjectOpen, "looked at as a project's open does"},
    };
    ASSERT_TRUE(testing_support::UseEnglishBundle());
    for (const auto& k : kills) {
        for (const auto& [look, lookName] : looks) {
            SCOPED_TRACE(std::string(k.name) + ", then " + lookName);
            save_targets::TwoNames files;
            save_targets::Put(files.path, k.before);
            save_targets::KilledRewrite(files.path, k.written, k.at, k.after);
            const QByteArray left = save_targets::ReadAll(files.path);
            EXPECT_TRUE(save_targets::ReadAll(files.other) == left);
            EXPECT_EQ(left == k.before || left == k.written, !k.putBack) << "not killed where it was meant to be";
            EXPECT_GT(save_targets::EntriesOf(files.root).size(), 2) << "nothing left beside the file";
            const QByteArray whole = k.at == KillAt::FileSynced ? k.written : k.before;

            CoreStatus told;
            switch (look) {
            case Look::Open: {
                CStdioFile file;
                ASSERT_TRUE(file.Open(files.path));
                EXPECT_TRUE(file.Device()->readAll() == whole);
                break;
            }
            case Look::RefusedWrite: {
                CScopedHook refused =
                    InstallHook(SetSaveFileSystemCalls, SaveFileSystemCalls{save_targets::RefusingSaveWrite, nullptr, nullptr});
                EXPECT_FALSE(WriteWholeFile(files.path, "never written").ok());
                break;
            }
            case Look::ProjectOpen:
                told = RecoverCutShortSave(files.path);
                EXPECT_TRUE(told.ok());
                EXPECT_EQ(told.id(), k.putBack ? FileWriteIds::CutShortPutBack : 0u);
                if (k.putBack) {
                    EXPECT_TRUE(told.Text().contains(QDir::toNativeSeparators(files.path))) << told.Text().toStdString();
                }
                break;
            }
            files.ExpectBoth(whole);
        }
    }
}

// Leftovers of a rewrite that a writer holds (locked) are its own at
// work: they stay, and so does the file, until nobody holds them. A file
// changed since the kill by someone else (neither the new bytes nor the
// old, nor something between) stays as it is, its leftovers with it, and
// the look names where its old bytes are; the next whole save of it
// removes them.
TEST(SaveCutShort, HeldLeftoversAndAFileChangedSinceStayAsTheyAre)
{
    {
        SCOPED_TRACE("held");
        save_targets::TwoNames files;
        save_targets::KilledRewrite(files.path, save_targets::kNew, save_targets::KillAt::IntoFile, 700);
        const QByteArray half = save_targets::ReadAll(files.path);
        const QStringList left = save_targets::EntriesOf(files.root);
        const QStringList kept = left.filter(QStringLiteral(".varno-kept-"));
        ASSERT_EQ(kept.size(), 1) << left.join(QLatin1Char('|')).toStdString();
        const int held = ::open(save_targets::Enc(files.root + QLatin1Char('/') + kept[0]).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
        CStdioFile file;
        ASSERT_TRUE(file.Open(files.path));
        EXPECT_TRUE(file.Close().ok());
        EXPECT_EQ(RecoverCutShortSave(files.path).id(), 0u);
        EXPECT_TRUE(save_targets::ReadAll(files.path) == half);
        EXPECT_EQ(save_targets::EntriesOf(files.root), left);
        ::close(held);
        EXPECT_EQ(RecoverCutShortSave(files.path).id(), FileWriteIds::CutShortPutBack);
        files.ExpectBoth(save_targets::kOld);
    }
    {
        SCOPED_TRACE("changed since");
        save_targets::TwoNames files;
        save_targets::KilledRewrite(files.path, save_targets::kNew, save_targets::KillAt::IntoFile, 700);
        const QStringList left = save_targets::EntriesOf(files.root);
        const QByteArray theirs = QByteArray("written by another program since\n").repeated(20);
        save_targets::Put(files.path, theirs);
        const QStringList kept = left.filter(QStringLiteral(".varno-kept-"));
        ASSERT_EQ(kept.size(), 1) << left.join(QLatin1Char('|')).toStdString();
        // Told, with the file that keeps the old bytes named.
        const CoreStatus told = RecoverCutShortSave(files.path);
        EXPECT_EQ(told.id(), FileWriteIds::CutShortChangedSince);
        EXPECT_TRUE(told.Text().contains(QDir::toNativeSeparators(files.root + QLatin1Char('/') + kept[0])))
            << told.Text().toStdString();
        CStdioFile file;
        ASSERT_TRUE(file.Open(files.path));
        EXPECT_TRUE(file.Device()->readAll() == theirs);
        EXPECT_EQ(save_targets::EntriesOf(files.root), left);
        ASSERT_TRUE(WriteWholeFile(files.path, save_targets::kNew).ok());
        files.ExpectBoth(save_targets::kNew);
    }
}

// A file cut short in its rewrite, then changed by its user before any
// look: a file cut shorter (in a shell), its last byte removed, any one
// byte set to 0, a byte added. None of these is a state the copy leaves
// (the new bytes' first k, then the old bytes' rest, never shorter than
// the old bytes unless the new bytes whole): the file stays the user's
// under every name, the look names where the old bytes are kept and keeps
// them, and the file as the kill left it is still put back after all.
TEST(SaveCutShort, AChangeOfTheUsersAfterTheKillIsNeverTakenForACopyCutShort)
{
    using save_targets::kNew;
    using save_targets::kOld;
    ASSERT_TRUE(testing_support::UseEnglishBundle());
    const struct {
        const char* name;
        QByteArray before, written;
        long after;
    } kills[] = {
        {"killed after 700 bytes of longer new bytes", kOld, kNew, 700},
        {"killed with shorter new bytes copied over the old, not cut yet", kNew, kOld, -1},
    };
    for (const auto& k : kills) {
        SCOPED_TRACE(k.name);
        save_targets::TwoNames files;
        save_targets::Put(files.path, k.before);
        save_targets::KilledRewrite(files.path, k.written, save_targets::KillAt::IntoFile, k.after);
        const QByteArray killed = save_targets::ReadAll(files.path);
        ASSERT_EQ(killed.size(), k.before.size());
        ASSERT_TRUE(killed != k.before && killed != k.written) << "not killed in the middle of the copy";
        const QStringList left = save_targets::EntriesOf(files.root);
        const QStringList kept = left.filter(QStringLiteral(".varno-kept-"));
        ASSERT_EQ(kept.size(), 1) << left.join(QLatin1Char('|')).toStdString();
        const QString keptPath = QDir::toNativeSeparators(files.root + QLatin1Char('/') + kept[0]);

        std::vector<std::pair<std::string, QByteArray>> changes;
        changes.emplace_back("the last byte removed", killed.left(killed.size() - 1));
        changes.emplace_back("a byte added at the end", killed + 'x');
        for (const qsizetype length : {qsizetype(0), qsizetype(1), qsizetype(18), qsizetype(700), killed.size() - 2})
            changes.emplace_back("cut to " + std::to_string(length) + " bytes", killed.left(length));
        for (qsizetype at = 0; at < killed.size(); ++at) {
            ASSERT_NE(killed[at], '\0');
            QByteArray zero = killed;
            zero[at] = '\0';
            changes.emplace_back("byte " + std::to_string(at) + " set to 0", zero);
        }
        int undone = 0;
        for (const auto& [change, theirs] : changes) {
            SCOPED_TRACE(change);
            save_targets::Put(files.path, theirs); // the same file: its other name reads it too
            const CoreStatus told = RecoverCutShortSave(files.path);
            EXPECT_EQ(told.id(), FileWriteIds::CutShortChangedSince);
            EXPECT_TRUE(told.Text().contains(keptPath)) << told.Text().toStdString();
            CStdioFile file;
            ASSERT_TRUE(file.Open(files.path));
            const bool stayed = file.Device()->readAll() == theirs && save_targets::ReadAll(files.other) == theirs;
            EXPECT_TRUE(stayed);
            undone += stayed ? 0 : 1;
            EXPECT_EQ(save_targets::EntriesOf(files.root), left);
        }
        EXPECT_EQ(undone, 0) << "of " << changes.size() << " changes";
        save_targets::Put(files.path, killed);
        EXPECT_EQ(RecoverCutShortSave(files.path).id(), FileWriteIds::CutShortPutBack);
        files.ExpectBoth(k.before);
    }
}

// A rewrite cut short through one name of a file is found and put right
// through another name of it in the same folder, by a look (told with the
// name looked through) and by a write; nothing is left beside it.
TEST(SaveCutShort, AnotherNameOfTheFileInItsFolderFindsWhatTheRewriteLeft)
{
    using save_targets::kNew;
    using save_targets::kOld;
    ASSERT_TRUE(testing_support::UseEnglishBundle());
    for (const bool written : {false, true}) {
        SCOPED_TRACE(written ? "written through the other name" : "looked at through the other name");
        save_targets::TwoNames files;
        const QString sibling = files.root + QStringLiteral("/Demo copy.vrn");
        ASSERT_EQ(::link(save_targets::Enc(files.path).constData(), save_targets::Enc(sibling).constData()), 0);
        save_targets::KilledRewrite(files.path, kNew, save_targets::KillAt::IntoFile, 700);
        ASSERT_TRUE(save_targets::ReadAll(sibling) != kOld && save_targets::ReadAll(sibling) != kNew);
        if (written) {
            ASSERT_TRUE(WriteWholeFile(sibling, kNew).ok());
        } else {
            const CoreStatus told = RecoverCutShortSave(sibling);
            EXPECT_EQ(told.id(), FileWriteIds::CutShortPutBack);
            EXPECT_TRUE(told.Text().contains(QDir::toNativeSeparators(sibling))) << told.Text().toStdString();
        }
        const QByteArray whole = written ? kNew : kOld;
        EXPECT_TRUE(save_targets::ReadAll(sibling) == whole);
        ASSERT_EQ(::unlink(save_targets::Enc(sibling).constData()), 0);
        ASSERT_EQ(::link(save_targets::Enc(files.path).constData(), save_targets::Enc(files.other).constData()), -1);
        files.ExpectBoth(whole);
    }
}

namespace save_targets {

// Two files whose names (80 characters of three bytes, ".vrn") agree on
// their first 78 characters: more than a name of the writer's own beside
// them keeps of either.
struct AlikeNames {
    AlikeNames()
    {
        const QString common(78, QChar(0x6F22));
        a = root + QLatin1Char('/') + common + QString(2, QChar(0x5B57)) + QStringLiteral(".vrn");
        b = root + QLatin1Char('/') + common + QString(2, QChar(0x6587)) + QStringLiteral(".vrn");
        EXPECT_EQ(QFileInfo(a).fileName().toUtf8().size(), 244);
        QDir().mkpath(root + QStringLiteral("/else"));
        Put(a, QByteArray());
        Put(b, kOld);
        EXPECT_EQ(::link(Enc(b).constData(), Enc(bOther).constData()), 0);
    }
    testing_support::TestEnvironment env;
    const QString root = env.tempPath() + QStringLiteral("/t");
    const QString bOther = root + QStringLiteral("/else/b.vrn");
    QString a, b;
};

} // namespace save_targets

// What a rewrite cut short left beside a file is never taken for another
// file's, however much of their names agree: an open, a look and a save of
// the one leave it to the other, which is put right at its own look.
TEST(SaveCutShort, AFileWhoseNameBeginsAlikeNeverTakesAnothersLeftovers)
{
    using save_targets::kNew;
    using save_targets::kOld;
    save_targets::AlikeNames files;
    save_targets::KilledRewrite(files.b, kNew, save_targets::KillAt::IntoFile, 700);
    const QByteArray half = save_targets::ReadAll(files.b);
    ASSERT_TRUE(half != kOld && half != kNew);
    const QStringList left = save_targets::EntriesOf(files.root);
    ASSERT_EQ(left.filter(QStringLiteral(".varno-kept-")).size(), 1) << left.join(QLatin1Char('|')).toStdString();

    CStdioFile file;
    ASSERT_TRUE(file.Open(files.a));
    EXPECT_TRUE(file.Device()->readAll().isEmpty());
    EXPECT_TRUE(file.Close().ok());
    EXPECT_EQ(RecoverCutShortSave(files.a).id(), 0u);
    EXPECT_TRUE(save_targets::ReadAll(files.a).isEmpty());
    ASSERT_TRUE(WriteWholeFile(files.a, "the other project").ok());
    EXPECT_TRUE(save_targets::ReadAll(files.a) == "the other project");
    EXPECT_TRUE(save_targets::ReadAll(files.b) == half);
    EXPECT_EQ(save_targets::EntriesOf(files.root), left);

    EXPECT_EQ(RecoverCutShortSave(files.b).id(), FileWriteIds::CutShortPutBack);
    EXPECT_TRUE(save_targets::ReadAll(files.b) == kOld);
    EXPECT_TRUE(save_targets::ReadAll(files.bOther) == kOld);
    EXPECT_EQ(save_targets::EntriesOf(files.root).size(), 3) << "the two files and the folder else";
}

// Old bytes kept by a writer that named them without the file's inode
// (".<name>.varno-kept-XXXXXX", with the new bytes ".<name>.varno-save-"
// of the same letters) are put back where the file's whole name is in
// theirs, and left to nobody where it is cut short in them: two names may
// agree on what is left of them.
TEST(SaveCutShort, OldBytesKeptByAnEarlierWriterAreTheFilesOnlyByItsWholeName)
{
    using save_targets::kNew;
    using save_targets::kOld;
    const QByteArray half = kNew.left(700) + kOld.mid(700);
    {
        SCOPED_TRACE("the whole name");
        save_targets::TwoNames files;
        save_targets::Put(files.path, half);
        save_targets::Put(files.root + QStringLiteral("/.Demo.vrn.varno-kept-x1Y2z3"), kOld);
        save_targets::Put(files.root + QStringLiteral("/.Demo.vrn.varno-save-x1Y2z3"), kNew);
        EXPECT_EQ(RecoverCutShortSave(files.path).id(), FileWriteIds::CutShortPutBack);
        files.ExpectBoth(kOld);
    }
    {
        SCOPED_TRACE("a name cut short");
        save_targets::AlikeNames files;
        save_targets::Put(files.b, half);
        // The names the earlier writer gave them, cut to a whole character
        // within 236 bytes.
        const QByteArray stem = QFile::encodeName(QFileInfo(files.b).fileName()).left(234);
        save_targets::Put(files.root + QLatin1Char('/') + QFile::decodeName("." + stem + ".varno-kept-x1Y2z3"), kOld);
        save_targets::Put(files.root + QLatin1Char('/') + QFile::decodeName("." + stem + ".varno-save-x1Y2z3"),
                          kNew);
        const QStringList left = save_targets::EntriesOf(files.root);
        EXPECT_EQ(RecoverCutShortSave(files.a).id(), 0u);
        ASSERT_TRUE(WriteWholeFile(files.a, "the other project").ok());
        EXPECT_EQ(RecoverCutShortSave(files.b).id(), 0u);
        EXPECT_TRUE(save_targets::ReadAll(files.a) == "the other project");
        EXPECT_TRUE(save_targets::ReadAll(files.b) == half);
        EXPECT_EQ(save_targets::EntriesOf(files.root), left);
    }
}

// A reader that may read a file cut short in its rewrite but not write it
// (nor its folder) leaves it as it is; the look names where its old bytes
// are kept and the system's reason. A look that may write puts it back.
TEST(SaveCutShort, AReaderWhoCannotWriteTheFileIsToldWhereItsOldBytesAreKept)
{
    const save_targets::Unprivileged nobody = save_targets::Nobody();
    if (::geteuid() != 0 || !nobody.found)
        GTEST_SKIP() << "needs root, to read as \"nobody\"";
    ASSERT_TRUE(testing_support::UseEnglishBundle());
    save_targets::TwoNames files;
    save_targets::KilledRewrite(files.path, save_targets::kNew, save_targets::KillAt::IntoFile, 700);
    const QByteArray half = save_targets::ReadAll(files.path);
    const QStringList left = save_targets::EntriesOf(files.root);
    const QStringList kept = left.filter(QStringLiteral(".varno-kept-"));
    ASSERT_EQ(kept.size(), 1) << left.join(QLatin1Char('|')).toStdString();
    for (const QString& folder : {files.env.tempPath(), files.root, files.root + QStringLiteral("/else")})
        ASSERT_EQ(::chmod(save_targets::Enc(folder).constData(), 0755), 0);
    for (const QString& entry : left) {
        if (entry != QStringLiteral("else")) {
            ASSERT_EQ(::chmod(save_targets::Enc(files.root + QLatin1Char('/') + entry).constData(), 0644), 0);
        }
    }

    const save_targets::Told told = save_targets::RunAs(nobody, [&] { return RecoverCutShortSave(files.path); });
    EXPECT_TRUE(told.ok);
    EXPECT_EQ(told.id, FileWriteIds::CutShortNotPutBack);
    EXPECT_TRUE(told.text.contains(QDir::toNativeSeparators(files.root + QLatin1Char('/') + kept[0]))) << told.text.toStdString();
    EXPECT_TRUE(told.text.contains(QString::fromLocal8Bit(std::strerror(EACCES)))) << told.text.toStdString();
    EXPECT_TRUE(save_targets::ReadAll(files.path) == half);
    EXPECT_EQ(save_targets::EntriesOf(files.root), left);

    EXPECT_EQ(RecoverCutShortSave(files.path).id(), FileWriteIds::CutShortPutBack);
    files.ExpectBoth(save_targets::kOld);
}
