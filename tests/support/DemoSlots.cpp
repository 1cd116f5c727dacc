/*
 * Hands a process a locked slot folder with a demo in it, either found as an earlier process left
 * it or made there on the spot. The lock is taken before the record is read and held by the
 * returned slot, so checking, emptying, making and recording all happen under it. The record is a
 * JSON object beside the folder that joins the key, the result of the making and a listing of the
 * folder. A demo is reused when both the key and a fresh listing equal what the record holds.
 */
#include "support/DemoSlots.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace testing_support {

std::map<QString, QString> EntriesUnder(const QString& folder)
{
    std::map<QString, QString> entries;
    const QDir top(folder);
    // Hidden and System bring in dot files and broken links, which would otherwise change
    // unnoticed. Without FollowSymlinks the walk does not descend into linked folders.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        QString what;
        // Asked first, because isDir and isFile look through a link at its target.
        if (info.isSymLink()) {
            what = QStringLiteral("link to ") + info.symLinkTarget();
        } else if (info.isDir()) {
            what = QStringLiteral("folder");
        } else if (info.isFile()) {
            QFile f(path);
            QCryptographicHash digest(QCryptographicHash::Md5);
            if (f.open(QIODevice::ReadOnly) && digest.addData(&f))
                what = QStringLiteral("%1 bytes, md5 %2").arg(info.size()).arg(QString::fromLatin1(digest.result().toHex()));
            else
                what = QStringLiteral("%1 bytes, unreadable").arg(info.size());
        } else {
            what = QStringLiteral("neither file nor folder");
        }
        // Keyed by the path below the folder; the map sorts, so the order in which the disk lists
        // entries does not matter.
        entries[top.relativeFilePath(path)] = what;
    }
    return entries;
}

namespace {

// A file by its path, size and time of change: another build of a program,
// or another model file, differs in one of them.
QJsonObject FileKey(const QString& path)
{
    const QFileInfo info(path);
    // Size and time go in as doubles, which hold whole numbers exactly up to 2^53; milliseconds
    // since the epoch are far below that.
    return {{QStringLiteral("path"), info.absoluteFilePath()},
            {QStringLiteral("size"), static_cast<double>(info.size())},
            {QStringLiteral("mtime"), static_cast<double>(info.lastModified().toMSecsSinceEpoch())}};
}

QString ProgramPath()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    // Without an application object Qt cannot give the program's path, so the kernel's link to the
    // running program is resolved instead.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

// What the record of a demo made from the key must hold, beside what the
// making gave and the entries.
QJsonObject KeyRecord(const DemoKey& key)
{
    // TakeDemoSlot compares each field put in here, so adding one makes older records fail to
    // match and their demos be made again.
    return {{QStringLiteral("executable"), FileKey(ProgramPath())},
            {QStringLiteral("making"), key.making},
            {QStringLiteral("version"), key.version},
            {QStringLiteral("model"), FileKey(key.model)}};
}

QJsonObject EntriesRecord(const std::map<QString, QString>& entries)
{
    QJsonObject o;
    for (const auto& [name, what] : entries)
        o.insert(name, what);
    return o;
}

QJsonObject ReadRecord(const QString& path)
{
    QFile f(path);
    // A missing, unreadable or malformed record gives an empty object, in which "complete" reads
    // as false, so the demo is made afresh.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    return doc.isObject() ? doc.object() : QJsonObject();
}

// Writes the record whole or not at all.
bool WriteRecord(const QString& path, const QJsonObject& record)
{
    QSaveFile f(path);
    const QByteArray bytes = QJsonDocument(record).toJson();
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}

QString RecordOf(const QString& slotsFolder, int index)
{
    // Kept outside the slot's folder, since inside it the record would alter the very listing it
    // stores.
    return slotsFolder + QStringLiteral("/slot-%1.record").arg(index);
}

// The lock of slot k, taken without waiting; -1 when another holds it.
// Not handed down to programs this process starts.
int TakeLock(const QString& slotsFolder, int index)
{
    const QByteArray path = QFile::encodeName(slotsFolder + QStringLiteral("/slot-%1.lock").arg(index));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    // The lock belongs to this opening of the file, so a second take in the same process is
    // refused too and moves on to the next slot. A forked child shares it until its copy of the
    // descriptor is closed.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

DemoSlot::DemoSlot(int index, QString folder, int lock) : m_index(index), m_folder(std::move(folder)), m_lock(lock) {}

DemoSlot::~DemoSlot()
{
    // Closing frees the lock. The lock file itself stays: were it removed, two processes could
    // each lock a different file of the same name.
    if (m_lock >= 0)
        ::close(m_lock);
}

void DemoSlot::Discard()
{
    // The record goes first, so that a process ended halfway leaves a folder without a record,
    // which the next taker makes anew.
    QFile::remove(RecordOf(QFileInfo(m_folder).absolutePath(), m_index));
    QDir(m_folder).removeRecursively();
}

QString DemoSlotsFolder()
{
    const QString program = ProgramPath();
    return QFileInfo(program).absolutePath() + QStringLiteral("/demo-slots");
}

std::unique_ptr<DemoSlot> TakeDemoSlot(const QString& slotsFolder, const DemoKey& key,
                                       const std::function<DemoMaking(const QString& folder)>& make)
{
    constexpr int kSlots = 256;
    if (!QDir().mkpath(slotsFolder))
        return nullptr;
    // Made absolute so that the slot's paths survive a later change of the working directory.
    const QString top = QFileInfo(slotsFolder).absoluteFilePath();
    for (int index = 0; index < kSlots; ++index) {
        const int lock = TakeLock(top, index);
        if (lock < 0)
            continue;
        // From here the slot owns the lock: each continue below frees it, and each return hands it
        // to the caller.
        auto slot = std::make_unique<DemoSlot>(index, top + QStringLiteral("/slot-%1").arg(index), lock);
        const QString recordPath = RecordOf(top, index);

        // Reused only when made complete from this key and untouched since.
        const QJsonObject record = ReadRecord(recordPath);
        const QJsonObject wanted = KeyRecord(key);
        bool asMade = record.value(QStringLiteral("complete")).toBool();
        // Stops at the first field that differs; a field missing from the record counts as
        // different.
        for (auto it = wanted.begin(); asMade && it != wanted.end(); ++it)
            asMade = record.value(it.key()) == it.value();
        if (asMade) {
            // Reached only when the key matches, as listing the folder reads and digests every
            // file in it.
            const std::map<QString, QString> now = EntriesUnder(slot->m_folder);
            asMade = EntriesRecord(now) == record.value(QStringLiteral("entries")).toObject() && !now.empty();
            if (asMade)
                slot->m_entries = now;
        }
        const QString path = record.value(QStringLiteral("path")).toString();
        // The closing slash keeps slot-1 from accepting a path in slot-10, whose name begins the
        // same way.
        if (asMade && !path.isEmpty() && path.startsWith(slot->m_folder + QLatin1Char('/'))) {
            slot->m_reused = true;
            slot->m_made.path = path;
            slot->m_made.startedAt = static_cast<qint64>(record.value(QStringLiteral("startedAt")).toDouble());
            for (const QJsonValue& told : record.value(QStringLiteral("told")).toArray())
                slot->m_made.told.push_back(told.toString());
            slot->m_made.progressLeftShown = record.value(QStringLiteral("progressLeftShown")).toBool();
            return slot;
        }

        // Made afresh in an empty folder; a slot that cannot be emptied is
        // left for the next one.
        slot->Discard();
        if (QFileInfo::exists(slot->m_folder) || QFileInfo::exists(recordPath) || !QDir().mkpath(slot->m_folder))
            continue;
        // Runs with the lock held, so other processes go on to later slots instead of waiting for
        // this making.
        slot->m_made = make(slot->m_folder);
        slot->m_entries = EntriesUnder(slot->m_folder);
        // A failed making gets no record, so the next process tries again. The slot is still
        // returned, and the caller must look for an empty path in made().
        if (!slot->m_made.path.isEmpty()) {
            // Starts from the wanted key, so the next process compares exactly these fields.
            QJsonObject made = wanted;
            made.insert(QStringLiteral("complete"), true);
            made.insert(QStringLiteral("path"), slot->m_made.path);
            made.insert(QStringLiteral("startedAt"), static_cast<double>(slot->m_made.startedAt));
            QJsonArray told;
            for (const QString& t : slot->m_made.told)
                told.append(t);
            made.insert(QStringLiteral("told"), told);
            made.insert(QStringLiteral("progressLeftShown"), slot->m_made.progressLeftShown);
            made.insert(QStringLiteral("entries"), EntriesRecord(slot->m_entries));
            // The result is not needed: without a record this slot still serves its caller, and
            // the next process makes the demo again.
            WriteRecord(recordPath, made);
        }
        return slot;
    }
    // Reached when each of the 256 slots was locked elsewhere, could not be locked or could not be
    // emptied.
    return nullptr;
}

} // namespace testing_support
