// What the one writer does where the system refuses it a lock, a mode or a
// group, and the step it names when the system refuses it: a system that
// does not lock is written without the lock; a lock refused for another
// reason leaves nothing behind and names that reason; a leftover is locked
// as a network mount locks it; a file whose mode the new one cannot be
// given keeps it; the copies beside a file rewritten in place are read by
// no more users than the file.
#include "core/elements/StdioFile.h"
#include "platform/ScopedHook.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace save_system {

const QByteArray kOldBytes = QByteArray("the user's file as it was\r\n").repeated(40);
const QByteArray kNewBytes = QByteArray("the file as it is saved now\r\n").repeated(60);

QByteArray Enc(const QString& path)
{
    return QFile::encodeName(path);
}

void Put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The names in a folder, in order, between "|".
std::string Entries(const QString& folder)
{
    return QDir(folder)
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)
        .join(QLatin1Char('|'))
        .toStdString();
}

QString Reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

struct stat Stat(const QString& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(Enc(path).constData(), &st), 0) << path.toStdString();
    return st;
}

// The answer of the system's lock: g_lockRefusal, or (0) the system's own.
int g_lockRefusal = 0;
int RefusedLock(int fd, int operation)
{
    if (g_lockRefusal) {
        errno = g_lockRefusal;
        return -1;
    }
    return ::flock(fd, operation);
}

// A network mount's lock: an exclusive lock of a file open only to read
// is refused (a whole-file write lock needs a descriptor that may write).
int NetworkLock(int fd, int operation)
{
    if ((operation & LOCK_EX) && (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) {
        errno = EBADF;
        return -1;
    }
    return ::flock(fd, operation);
}

// A killed save's temporary file beside Demo.vrn, which nobody holds.
const char kLeftover[] = ".Demo.vrn.varno-save-Left01";

} // namespace save_system

// A system that does not lock (a network mount without a lock manager, a
// shared-folder driver) answers each way it may: the file is written as
// without the lock, once, and nothing is left beside it. What a killed save
// left there stays, as nothing tells it from a save at work; so does a
// leftover a writer truly holds, where the system locks.
TEST(SaveLocks, ASystemThatDoesNotLockIsWrittenWithoutTheLock)
{
    const struct {
        const char* name;
        int refusal;
        bool leftoverHeld;
        bool leftoverGoes;
    } systems[] = {
        {"ENOLCK", ENOLCK, false, false},
        {"EOPNOTSUPP", EOPNOTSUPP, false, false},
        {"EINVAL", EINVAL, false, false},
        {"ENOSYS", ENOSYS, false, false},
        {"a system that locks", 0, false, true},
        {"a leftover truly held (EWOULDBLOCK)", 0, true, false},
    };
    for (const auto& s : systems) {
        SCOPED_TRACE(s.name);
        for (const bool twoNames : {false, true}) {
            SCOPED_TRACE(twoNames ? "a file of two names, rewritten in place" : "a file of one name");
            testing_support::TestEnvironment env;
            const QString folder = env.tempPath();
            const QString path = folder + QStringLiteral("/Demo.vrn");
            save_system::Put(path, save_system::kOldBytes);
            if (twoNames) {
                ASSERT_EQ(::link(save_system::Enc(path).constData(), save_system::Enc(folder + "/Other.vrn").constData()), 0);
            }
            const QString leftover = folder + QLatin1Char('/') + QLatin1String(save_system::kLeftover);
            save_system::Put(leftover, "a killed save's bytes");
            QStringList after = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
            if (s.leftoverGoes)
                after.removeAll(QLatin1String(save_system::kLeftover));
            int held = -1;
            if (s.leftoverHeld) {
                held = ::open(save_system::Enc(leftover).constData(), O_RDWR | O_CLOEXEC);
                ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
            }
            save_system::g_lockRefusal = s.refusal;
            CScopedHook refused = InstallHook(SetSaveFileSystemCalls, SaveFileSystemCalls{.flock = save_system::RefusedLock});
            const CoreStatus told = WriteWholeFile(path, save_system::kNewBytes);
            refused.Restore();
            if (held >= 0)
                ::close(held);
            EXPECT_TRUE(told.ok()) << told.Text().toStdString();
            EXPECT_TRUE(save_system::Read(path) == save_system::kNewBytes);
            if (twoNames) {
                EXPECT_TRUE(save_system::Read(folder + "/Other.vrn") == save_system::kNewBytes);
            }
            EXPECT_EQ(save_system::Entries(folder), after.join(QLatin1Char('|')).toStdString());
        }
    }
}

// A lock refused for a reason of its own (a name a writer looking for
// leftovers holds, a descriptor the system will not lock) is not taken for
// a name in use: each file made is removed, and the status names the
// reason met, never "File exists". The old file stays.
TEST(SaveLocks, ALockRefusedForAReasonOfItsOwnLeavesNothingAndNamesThatReason)
{
    for (const int refusal : {EWOULDBLOCK, EBADF}) {
        SCOPED_TRACE(std::strerror(refusal));
        testing_support::TestEnvironment env;
        const QString folder = env.tempPath();
        const QString path = folder + QStringLiteral("/Demo.vrn");
        save_system::Put(path, save_system::kOldBytes);
        save_system::g_lockRefusal = refusal;
        CScopedHook refused = InstallHook(SetSaveFileSystemCalls, SaveFileSystemCalls{.flock = save_system::RefusedLock});
        const CoreStatus told = WriteWholeFile(path, save_system::kNewBytes);
        refused.Restore();
        EXPECT_FALSE(told.ok());
        EXPECT_EQ(told.id(), FileWriteIds::NotWritten);
        EXPECT_TRUE(told.Text().contains(save_system::Reason(refusal))) << told.Text().toStdString();
        EXPECT_FALSE(told.Text().contains(save_system::Reason(EEXIST))) << told.Text().toStdString();
        EXPECT_EQ(save_system::Entries(folder), "Demo.vrn");
        EXPECT_TRUE(save_system::Read(path) == save_system::kOldBytes);
    }
}

// Where a lock needs a descriptor that may write (a network mount), a
// killed save's leftover is still held and removed by the next write, and
// a writer's own file at work is still told from it.
TEST(SaveLocks, ALeftoverIsLockedAsANetworkMountLocksIt)
{
    testing_support::TestEnvironment env;
    const QString folder = env.tempPath();
    const QString path = folder + QStringLiteral("/Demo.vrn");
    save_system::Put(path, save_system::kOldBytes);
    const QString leftover = folder + QLatin1Char('/') + QLatin1String(save_system::kLeftover);
    save_system::Put(leftover, "a killed save's bytes");
    CScopedHook network = InstallHook(SetSaveFileSystemCalls, SaveFileSystemCalls{.flock = save_system::NetworkLock});
    EXPECT_TRUE(IsWritersLeftover(leftover));
    const CoreStatus told = WriteWholeFile(path, save_system::kNewBytes);
    network.Restore();
    EXPECT_TRUE(told.ok()) << told.Text().toStdString();
    EXPECT_TRUE(save_system::Read(path) == save_system::kNewBytes);
    EXPECT_EQ(save_system::Entries(folder), "Demo.vrn");
}

namespace save_system {

int RefusedMode(int, unsigned)
{
    errno = EPERM;
    return -1;
}

// The writer's own files beside the file, each time the system is asked to
// write: their tag ("save", "keeping", "kept") with the mode and group
// each had then, the most open of each kind kept.
QString g_watched;
std::map<QString, std::pair<unsigned, unsigned>> g_seen;

void Look()
{
    for (const QString& entry : QDir(g_watched).entryList(QDir::Files | QDir::Hidden)) {
        if (!IsWritersOwnFile(entry))
            continue;
        const QString tag = entry.section(QStringLiteral(".varno-"), 1).section(QLatin1Char('-'), 0, 0);
        struct stat st {};
        if (::stat(Enc(g_watched + QLatin1Char('/') + entry).constData(), &st) != 0)
            continue;
        auto& seen = g_seen[tag];
        seen = {seen.first | (st.st_mode & 07777), static_cast<unsigned>(st.st_gid)};
    }
}

long WatchingWrite(int fd, const void* data, unsigned long size)
{
    Look();
    return ::write(fd, data, size);
}

} // namespace save_system

// The system refuses to give the new file a mode: the file keeps the one
// it has (rewritten in place), and no file beside it is ever readable by
// more users than it, while the save runs or after it.
TEST(SaveModes, AFileWhoseModeTheNewOneCannotBeGivenKeepsIt)
{
    // The usual mask (022), under which the old writer's new file was 644;
    // the test's own is put back however the test ends.
    struct Umask {
        mode_t before = ::umask(022);
        ~Umask() { ::umask(before); }
    } usual;
    for (const mode_t mode : {mode_t(0600), mode_t(0640)}) {
        SCOPED_TRACE(mode);
        testing_support::TestEnvironment env;
        const QString folder = env.tempPath();
        const QString path = folder + QStringLiteral("/Demo.vrn");
        save_system::Put(path, save_system::kOldBytes);
        ASSERT_EQ(::chmod(save_system::Enc(path).constData(), mode), 0);
        const ino_t inode = save_system::Stat(path).st_ino;
        save_system::g_watched = folder;
        save_system::g_seen.clear();
        CScopedHook refused = InstallHook(SetSaveFileSystemCalls,
                                          SaveFileSystemCalls{.write = save_system::WatchingWrite, .fchmod = save_system::RefusedMode});
        const CoreStatus told = WriteWholeFile(path, save_system::kNewBytes);
        refused.Restore();
        EXPECT_TRUE(told.ok()) << told.Text().toStdString();
        EXPECT_TRUE(save_system::Read(path) == save_system::kNewBytes);
        const struct stat after = save_system::Stat(path);
        EXPECT_EQ(after.st_mode & 07777, mode);
        EXPECT_EQ(after.st_ino, inode);
        EXPECT_EQ(save_system::Entries(folder), "Demo.vrn");
        ASSERT_FALSE(save_system::g_seen.empty()) << "the writer's own files were looked at";
        for (const auto& [tag, seen] : save_system::g_seen)
            EXPECT_EQ(seen.first & ~mode, 0u) << tag.toStdString() << " was of mode " << std::oct << seen.first;
    }
}

namespace save_system {

// The system's chown for a saver that may not give a file another owner;
// a group alone it gives where g_groupGiven.
bool g_groupGiven = false;
int OwnerRefused(int fd, unsigned owner, unsigned group)
{
    if (owner != static_cast<unsigned>(-1) || !g_groupGiven) {
        errno = EPERM;
        return -1;
    }
    return ::fchown(fd, owner, group);
}

} // namespace save_system

// A file of another owner and group (640) is rewritten in place; its new
// bytes and its old bytes kept aside beside it take its group and its
// mode where the system lets the saver give that group, else they are
// read by the saver alone (600): never by the saver's group.
TEST(SaveGroups, TheCopiesBesideAFileRewrittenInPlaceAreReadByNoMoreUsersThanIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to lay a file of another owner and group";
    constexpr uid_t kOwner = 54321;
    constexpr gid_t kGroup = 54322;
    for (const bool groupGiven : {true, false}) {
        SCOPED_TRACE(groupGiven ? "the group given" : "the group refused");
        testing_support::TestEnvironment env;
        const QString folder = env.tempPath();
        const QString path = folder + QStringLiteral("/Demo.vrn");
        save_system::Put(path, save_system::kOldBytes);
        ASSERT_EQ(::chown(save_system::Enc(path).constData(), kOwner, kGroup), 0);
        ASSERT_EQ(::chmod(save_system::Enc(path).constData(), 0640), 0);
        save_system::g_watched = folder;
        save_system::g_seen.clear();
        save_system::g_groupGiven = groupGiven;
        CScopedHook refused = InstallHook(
            SetSaveFileSystemCalls, SaveFileSystemCalls{.write = save_system::WatchingWrite, .fchown = save_system::OwnerRefused});
        const CoreStatus told = WriteWholeFile(path, save_system::kNewBytes);
        refused.Restore();
        EXPECT_TRUE(told.ok()) << told.Text().toStdString();
        EXPECT_TRUE(save_system::Read(path) == save_system::kNewBytes);
        const struct stat after = save_system::Stat(path);
        EXPECT_EQ(after.st_uid, kOwner);
        EXPECT_EQ(after.st_gid, kGroup);
        EXPECT_EQ(after.st_mode & 07777, 0640u);
        EXPECT_EQ(save_system::Entries(folder), "Demo.vrn");
        // The new bytes while they are written and copied, the old ones
        // while they are copied aside and kept.
        for (const char* tag : {"save", "keeping", "kept"}) {
            SCOPED_TRACE(tag);
            ASSERT_TRUE(save_system::g_seen.count(QString::fromLatin1(tag))) << "seen while the save ran";
            const auto [seenMode, seenGroup] = save_system::g_seen[QString::fromLatin1(tag)];
            if (groupGiven) {
                EXPECT_EQ(seenGroup, kGroup);
                EXPECT_EQ(seenMode, 0640u);
            } else {
                EXPECT_EQ(seenMode, 0600u);
            }
        }
    }
}

namespace save_system {

int RefusedSync(int)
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

long FullDisk(int, const void*, unsigned long)
{
    errno = ENOSPC;
    return -1;
}

} // namespace save_system

// A caller that words the writer's failures itself is told the step the
// system refused with its reason, and the writer's own status for it.
TEST(SaveSteps, AFailureToldInTheCallersWordsNamesTheStepTheSystemRefused)
{
    const struct {
        const char* name;
        const char* saved; // inside the folder
        SaveFileSystemCalls calls;
        FileStep step;
        int error;
    } cases[] = {
        {"a folder that is not there", "no such folder/Demo.vrn", {}, FileStep::Open, ENOENT},
        {"a write refused", "Demo.vrn", {.write = save_system::FullDisk}, FileStep::Write, ENOSPC},
        {"the sync refused", "Demo.vrn", {.fsync = save_system::RefusedSync}, FileStep::Sync, EIO},
        {"the close refused", "Demo.vrn", {.close = save_system::RefusedClose}, FileStep::Sync, EIO},
        {"a folder where the file should be", "Folder", {}, FileStep::Commit, EISDIR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TestEnvironment env;
        const QString folder = env.tempPath();
        save_system::Put(folder + QStringLiteral("/Demo.vrn"), save_system::kOldBytes);
        ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("Folder")));
        save_system::Put(folder + QStringLiteral("/Folder/inside"), "inside");
        const QString path = folder + QLatin1Char('/') + QLatin1String(c.saved);
        std::vector<WriteFailure> failures;
        CScopedHook refused = InstallHook(SetSaveFileSystemCalls, c.calls);
        const CoreStatus told = WriteFileWith(
            path, [](CStdioFile& file) { return file.Write(save_system::kNewBytes); },
            [&](const WriteFailure& failure) {
                failures.push_back(failure);
                return CoreStatus::Failed();
            });
        refused.Restore();
        EXPECT_FALSE(told.ok());
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].step, c.step);
        EXPECT_TRUE(failures[0].reason.contains(save_system::Reason(c.error))) << failures[0].reason.toStdString();
        EXPECT_EQ(failures[0].own.id(), FileWriteIds::NotWritten);
        EXPECT_TRUE(failures[0].own.Text().contains(QDir::toNativeSeparators(path))) << failures[0].own.Text().toStdString();
        EXPECT_TRUE(save_system::Read(folder + QStringLiteral("/Demo.vrn")) == save_system::kOldBytes);
    }
}
