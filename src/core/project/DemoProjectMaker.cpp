#include "core/project/DemoProjectMaker.h"

#include "core/acquisition/OmraChDB.h"
#include "core/acquisition/SamplingRules.h"
#include "core/acquisition/SimTlxUnit.h"
#include "core/analysis/AnalysisProject.h"
#include "core/analysis/ZuOTResultData.h"
#include "core/analysis/ZuRpmResultData.h"
#include "core/bands/OctaveManager.h"
#include "core/channels/Sensor.h"
#include "core/channels/SensorProject.h"
#include "platform/CoreStatus.h"
#include "core/elements/StdioFile.h"
#include "core/elements/WritersOwnFiles.h"
#include "core/elements/ZuStringList.h"
#include "core/measurement/CalcProject.h"
#include "core/measurement/DAQCalculator.h"
#include "core/measurement/DaqFile.h"
#include "core/measurement/SpectralCore.h"
#include "platform/NumberText.h"
#include "core/model/ASEAModelData.h"
#include "core/modeldb/ModelData.h"
#include "core/model/HSEAModelData.h"
#include "core/model/ModelProject.h"
#include "core/planning/ExtUFDaqProject.h"
#include "core/planning/MkExtDaqProject.h"
#include "core/planning/PlanApply.h"
#include "core/planning/SensorAssignment.h"
#include "core/planning/TLXOmraList.h"
#include "core/planning/TLXSensorMap.h"
#include "core/planning/TLXSensorMapList.h"
#include "core/project/VARNOProject.h"
#include "core/results/RPMOptions.h"
#include "core/projectbase/ProjectFolders.h"
#include "platform/Digest.h"
#include "platform/HeldOptions.h"
#include "platform/Resources.h"
#include "platform/Settings.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <string_view>
#include <system_error>

#include <unistd.h>

namespace demo {

namespace {

constexpr double kRunUpStart = 950.0;
constexpr double kRunUpEnd = 6050.0;
// The maximum frequency of the run-up's acquisition settings: the last band
// of its DAQ project's analysis bands.
constexpr float kMaxFrequency = 5000.0f;

CZuSubsystemTable Table(const QStringList& names)
{
    CZuSubsystemTable table;
    for (const QString& n : names)
        table.Add(n);
    return table;
}

// A file that could not be written, and the system's reason.
CoreStatus DemoWriteFault(const QString& path, const QString& reason)
{
    return CoreStatus::Failed(DemoIds::NotWrittenBecause, {QDir::toNativeSeparators(path), reason});
}

// What a status tells, its detail below it.
QString DemoStatusWords(const CoreStatus& status)
{
    QString words = status.Text();
    if (!status.Detail().isEmpty())
        words += (words.isEmpty() ? QString() : QStringLiteral("\n")) + status.Detail();
    return words;
}

// A file the one writer could not write, told as DemoWriteFault tells it
// (the file, the system's reason); another status as it tells itself.
CoreStatus DemoWriteFault(const CoreStatus& written)
{
    if (written.id() == FileWriteIds::NotWritten && written.args().size() == 2)
        return CoreStatus::Failed(DemoIds::NotWrittenBecause, {written.args()[0], written.args()[1]});
    return written;
}

// A step of the making that tells nothing when it fails: done or not.
CoreStatus DemoStepDone(bool done)
{
    return done ? CoreStatus() : CoreStatus::Failed();
}

// A model file or its data file that could not be read, and the reader's
// reason below it.
CoreStatus DemoModelUnreadable(const QString& path, const QString& reason)
{
    return CoreStatus::Failed(DemoIds::ModelUnreadable, {QDir::toNativeSeparators(path)}).WithDetail(reason);
}

// Makes a folder with its parents when it is missing; empty when it is
// there, else the system's reason.
QString MadeFolderFault(const QString& folder)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(folder).toStdString()), error);
    if (!error && !QFileInfo(folder).isDir())
        error = std::make_error_code(std::errc::not_a_directory);
    return error ? QString::fromLocal8Bit(error.message()) : QString();
}

// The SHA-256 digest of a file in hex; empty when it cannot be read.
QByteArray DemoFileDigest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return digest::Sha256(f).toHex();
}

// Every file under a folder (hidden ones too, links as files, folders
// not followed through links), by its path relative to the folder with
// "/" between names.
QStringList DemoFilesUnder(const QString& folder)
{
    QStringList files;
    const QDir root(folder);
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << root.relativeFilePath(it.next());
    files.sort();
    return files;
}

// Removes the empty folders under a folder, the deepest first.
void RemoveEmptyFoldersUnder(const QString& folder)
{
    QStringList folders;
    QDirIterator it(folder, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        folders << it.next();
    std::sort(folders.begin(), folders.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& f : folders)
        QDir().rmdir(f);
}

// What the marker of a demo's folder records: the demo's version, and
// each file the maker wrote there with its digest as written. A marker of
// an older program holds the version and the project file's digest only.
// A marker that is there but not as the maker writes it (cut short, a line
// that is no version and digest or no digest and path) is unreadable: it
// records nothing. Without a marker, the record of a making cut short
// (kMakingFile) tells the same of what that making wrote (halfMade), and
// what the step under way writes (writing): files of any bytes or none yet,
// and folders (their paths ending with "/"). A marker holds no such line.
struct DemoRecord {
    int version = -1;
    std::map<QString, QByteArray> files;
    QSet<QString> writing;
    bool marker = false;
    bool unreadable = false;
    bool halfMade = false;
};

// A digest as the marker writes it: 64 lower-case hex digits.
bool IsMarkerDigest(const QByteArray& text)
{
    return text.size() == 64
           && std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// What the making's record writes in place of a digest before a file or
// folder the step under way writes or makes. A reader of an older program
// takes the record for unreadable, and so leaves the folder as it is.
constexpr const char* kWritingMark = "writing";

// The record of one file of the folder (the marker or the making's record).
DemoRecord ReadRecordFile(const QString& projectFolder, const char* recordName)
{
    DemoRecord record;
    QFile marker(QDir(projectFolder).filePath(QString::fromLatin1(recordName)));
    // Only a regular file is read: a link leads elsewhere, and a FIFO would
    // hold the start until something writes into it.
    std::error_code error;
    const std::filesystem::file_status type =
        std::filesystem::symlink_status(QFile::encodeName(marker.fileName()).toStdString(), error);
    if (error || !std::filesystem::exists(type))
        return record;
    record.marker = true;
    const auto unreadable = [&] {
        record = DemoRecord();
        record.marker = true;
        record.unreadable = true;
        return record;
    };
    if (!std::filesystem::is_regular_file(type) || !marker.open(QIODevice::ReadOnly))
        return unreadable();
    const QByteArray text = marker.readAll();
    // Every line the maker writes ends with a line feed.
    if (marker.error() != QFileDevice::NoError || !text.endsWith('\n'))
        return unreadable();
    QList<QByteArray> lines = text.split('\n');
    lines.removeLast();
    const QList<QByteArray> first = lines.front().split(' ');
    const std::optional<int> version =
        first.size() == 2 ? number_text::ReadInt(std::string_view(first[0].constData(), static_cast<std::size_t>(first[0].size())),
                                                 number_text::kWholeField)
                          : std::nullopt;
    if (!version || *version < 0 || !IsMarkerDigest(first[1]))
        return unreadable();
    record.version = *version;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype space = lines[i].indexOf(' ');
        if (space < 0 || space + 1 >= lines[i].size())
            return unreadable();
        const QByteArray field = lines[i].left(space);
        const QString file = QString::fromUtf8(lines[i].mid(space + 1));
        if (field == kWritingMark && qstrcmp(recordName, kMakingFile) == 0)
            record.writing.insert(file);
        else if (IsMarkerDigest(field))
            record.files[file] = field;
        else
            return unreadable();
    }
    return record;
}

// The marker's record; without a marker, that of a making cut short.
DemoRecord ReadDemoRecord(const QString& projectFolder)
{
    if (DemoRecord record = ReadRecordFile(projectFolder, kMarkerFile); record.marker)
        return record;
    DemoRecord making = ReadRecordFile(projectFolder, kMakingFile);
    making.halfMade = making.marker;
    return making;
}

// The marker's text: the version and the digest of the project file, then
// a line per file in the folder (the maker's, as it wrote them): its digest
// and its path in the folder. The making's record (recordName kMakingFile)
// is written as the marker is, the project file's digest all zeros while
// there is none, and names after kWritingMark what the next step writes
// (writing: files, and folders ending with "/"), before it writes them: a
// file it names is listed there only, whether it is there yet or not.
// Failed with nothing to tell when a file of the folder cannot be read.
CoreStatus WriteRecord(const QString& projectFolder, const char* recordName, const QString& projectFile,
                       const QStringList& writing = {})
{
    const QString markerName = QString::fromLatin1(recordName);
    QByteArray project = DemoFileDigest(projectFile);
    if (project.isEmpty() && qstrcmp(recordName, kMakingFile) == 0 && !QFileInfo::exists(projectFile))
        project = QByteArray(64, '0');
    if (project.isEmpty())
        return CoreStatus::Failed();
    QByteArray text = QByteArray::number(kVersion) + ' ' + project + '\n';
    for (const QString& file : DemoFilesUnder(projectFolder)) {
        if (file == markerName || writing.contains(file))
            continue;
        const QByteArray digest = DemoFileDigest(QDir(projectFolder).filePath(file));
        if (digest.isEmpty())
            return CoreStatus::Failed();
        text += digest + ' ' + file.toUtf8() + '\n';
    }
    for (const QString& next : writing)
        text += QByteArray(kWritingMark) + ' ' + next.toUtf8() + '\n';
    const QString markerPath = QDir(projectFolder).filePath(markerName);
    return WriteFileWith(
        markerPath, [&](CStdioFile& marker) { return marker.Write(text); },
        [&](const WriteFailure& failure) { return DemoWriteFault(markerPath, failure.reason); });
}

CoreStatus WriteMarker(const QString& projectFolder, const QString& projectFile)
{
    return WriteRecord(projectFolder, kMarkerFile, projectFile);
}

// What a demo's folder holds, walked without following a link: its regular
// files and real folders by their paths relative to it ("/" between names),
// and whether it holds anything else (a link, a FIFO, a socket, a device) or
// a folder that could not be read.
struct DemoFolderContents {
    QStringList files;
    QStringList folders;
    bool foreign = false;
};

DemoFolderContents WalkDemoFolder(const QString& folder)
{
    namespace fs = std::filesystem;
    DemoFolderContents contents;
    const fs::path root(QFile::encodeName(folder).toStdString());
    std::error_code error;
    fs::recursive_directory_iterator it(root, fs::directory_options::none, error);
    for (const fs::recursive_directory_iterator end{}; !error && it != end; it.increment(error)) {
        const fs::file_status type = it->symlink_status(error);
        if (error)
            break;
        const QString relative =
            QFile::decodeName(QByteArray::fromStdString(it->path().lexically_relative(root).generic_string()));
        if (fs::is_regular_file(type))
            contents.files << relative;
        else if (fs::is_directory(type))
            contents.folders << relative;
        else
            contents.foreign = true;
    }
    if (error)
        contents.foreign = true;
    contents.files.sort();
    contents.folders.sort();
    return contents;
}

// What an older demo's folder is to the maker: one it may replace (only
// the marker and the files its record lists, each as the maker wrote it,
// in folders the maker made for them), or one that stays, and why. What
// differs from the record (Changed) may be a file or the marker itself: the
// marker tells only which files the maker wrote and how. A making cut
// short that holds more than its record tells stays too (HalfMade); what
// its record names as written by the step under way is the maker's,
// whatever it holds (the step was cut short in it or after it).
enum class OlderDemo { Replace, Changed, Unlisted, Foreign, Newer, Unreadable, NotAFolder, HalfMade };

OlderDemo JudgeOlderDemo(const DemoFolderContents& contents, const DemoRecord& record, const QString& projectFolder)
{
    if (contents.foreign)
        return OlderDemo::Foreign;
    if (record.unreadable)
        return OlderDemo::Unreadable;
    if (record.version > kVersion)
        return OlderDemo::Newer;
    // The record itself: the marker, or the record of a making cut short.
    const QString markerName = QString::fromLatin1(record.halfMade ? kMakingFile : kMarkerFile);
    // What a killed write left (nobody holds it) is the writer's own, not
    // the user's: passed over, and removed with the maker's files.
    QStringList files;
    for (const QString& file : contents.files)
        if (file != markerName && !IsWritersLeftover(QDir(projectFolder).filePath(file)))
            files << file;
    const bool holdsMore = !files.isEmpty() || !contents.folders.isEmpty();
    if (!record.marker && holdsMore)
        return OlderDemo::Unreadable;
    if (record.version >= 0 && record.files.empty() && record.writing.isEmpty() && holdsMore)
        return OlderDemo::Unlisted;
    // The folders the maker made: those that hold a file it wrote or
    // writes, and those it makes.
    QSet<QString> makersFolders;
    const auto madeFor = [&](const QString& path) {
        for (qsizetype slash = path.indexOf(QLatin1Char('/')); slash > 0; slash = path.indexOf(QLatin1Char('/'), slash + 1))
            makersFolders.insert(path.left(slash));
    };
    for (const auto& entry : record.files)
        madeFor(entry.first);
    for (const QString& next : record.writing)
        madeFor(next);
    for (const QString& f : contents.folders)
        if (!makersFolders.contains(f))
            return OlderDemo::Changed;
    for (const QString& file : files) {
        if (record.writing.contains(file))
            continue;
        const auto recorded = record.files.find(file);
        if (recorded == record.files.end() || DemoFileDigest(QDir(projectFolder).filePath(file)) != recorded->second)
            return OlderDemo::Changed;
    }
    return OlderDemo::Replace;
}

// The message that tells where this version's demo was made and why the
// older demo stays.
UINT KeptMessage(OlderDemo why)
{
    switch (why) {
    case OlderDemo::Unlisted:
        return DemoIds::MadeBesideUnlisted;
    case OlderDemo::Foreign:
        return DemoIds::MadeBesideForeign;
    case OlderDemo::Newer:
        return DemoIds::MadeBesideNewer;
    case OlderDemo::Unreadable:
        return DemoIds::MadeBesideUnreadable;
    case OlderDemo::NotAFolder:
        return DemoIds::MadeBesideNotAFolder;
    case OlderDemo::HalfMade:
        return DemoIds::MadeBesideHalfMade;
    case OlderDemo::Replace:
    case OlderDemo::Changed:
        break;
    }
    return DemoIds::MadeBeside;
}

// Where the demo opens or is made, among "Demo", "Demo 2", "Demo 3", ...
// in the folder, tried in that order up to the first that does not exist.
struct DemoPlace {
    // The project file of a demo of this version: it opens as it is.
    QString current;
    // The folder to make the demo in: one that does not exist, or one that
    // holds only an older demo's files as the maker wrote them (replace),
    // which are then these.
    QString folder;
    bool replace = false;
    DemoFolderContents replaced;
    // The first demo that stays as it is, and why.
    QString kept;
    OlderDemo keptWhy = OlderDemo::Changed;
};

constexpr int kMostDemoFolders = 99;

DemoPlace FindDemoPlace(const QString& folder)
{
    DemoPlace place;
    for (int n = 1; n <= kMostDemoFolders; ++n) {
        const QString candidate =
            QDir(folder).filePath(n == 1 ? QStringLiteral("Demo") : QStringLiteral("Demo %1").arg(n));
        const QFileInfo info(candidate);
        if (!info.exists() && !info.isSymLink()) {
            if (place.folder.isEmpty())
                place.folder = candidate;
            break;
        }
        // Not a folder of its own (a file, a FIFO, or a link to somewhere
        // else): the user's, not followed, and told.
        if (info.isSymLink() || !info.isDir()) {
            if (place.kept.isEmpty()) {
                place.kept = candidate;
                place.keptWhy = OlderDemo::NotAFolder;
            }
            continue;
        }
        const DemoRecord record = ReadDemoRecord(candidate);
        const QString project = QDir(candidate).filePath(QStringLiteral("Demo.vrn"));
        // A demo of this version opens as the user left it.
        if (!record.halfMade && record.version == kVersion && QFileInfo::exists(project)) {
            place.current = project;
            return place;
        }
        // An older demo, a making cut short (replaced like an older demo
        // when it holds only what its record tells), or a folder of
        // another's: the first that stays is told, whatever it holds.
        const DemoFolderContents contents = WalkDemoFolder(candidate);
        const OlderDemo judged = JudgeOlderDemo(contents, record, candidate);
        if (place.folder.isEmpty() && judged == OlderDemo::Replace) {
            place.folder = candidate;
            place.replace = true;
            place.replaced = contents;
        } else if (judged != OlderDemo::Replace && place.kept.isEmpty()) {
            place.kept = candidate;
            place.keptWhy = record.halfMade ? OlderDemo::HalfMade : judged;
        }
    }
    return place;
}

// The making's record beside the marker of a demo made whole (the program
// ended between the marker's write and the record's removal) goes when
// the marker lists it as it is.
void RemoveFinishedRecord(const QString& projectFolder)
{
    const QString name = QString::fromLatin1(kMakingFile);
    const DemoRecord marker = ReadRecordFile(projectFolder, kMarkerFile);
    const auto listed = marker.files.find(name);
    const QString record = QDir(projectFolder).filePath(name);
    const QFileInfo info(record);
    if (listed != marker.files.end() && !info.isSymLink() && info.isFile() && DemoFileDigest(record) == listed->second)
        QFile::remove(record);
}

// Empty when every file of an older demo's folder can be removed (each
// folder that holds one lets its entries go), else the first file that
// cannot and the system's reason.
QString WhyOlderDemoStays(const QString& projectFolder, const DemoFolderContents& contents)
{
    for (const QString& file : contents.files) {
        const QString path = QDir(projectFolder).filePath(file);
        const QByteArray holder = QFile::encodeName(QFileInfo(path).absolutePath());
        if (::access(holder.constData(), W_OK | X_OK) != 0) {
            const int error = errno;
            return FormatResString(DemoIds::NotReplaced, {QDir::toNativeSeparators(path),
                                                          QString::fromLocal8Bit(std::strerror(error))});
        }
    }
    return QString();
}

// A folder's name beside it that nothing has, where an older demo waits
// while this version's is made; empty when there is none.
QString AsideFolder(const QString& projectFolder)
{
    const QFileInfo info(projectFolder);
    for (int n = 1; n <= kMostDemoFolders; ++n) {
        const QString name = QStringLiteral(".%1.older%2").arg(info.fileName(), n == 1 ? QString() : QString::number(n));
        const QString path = QDir(info.absolutePath()).filePath(name);
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            return path;
    }
    return QString();
}

// Renames a folder; empty when done, else the system's reason.
QString RenameFolder(const QString& from, const QString& to)
{
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(from).toStdString()),
                            std::filesystem::path(QFile::encodeName(to).toStdString()), error);
    return error ? QString::fromLocal8Bit(error.message()) : QString();
}

// Removes an older demo's files (those found when it was judged, each
// still a regular file) and the folders the maker made for them, then the
// folder itself when that leaves it empty. The marker goes last: a removal
// cut short leaves files the marker still lists.
void RemoveTheMakersFiles(const QString& projectFolder, const DemoFolderContents& contents)
{
    namespace fs = std::filesystem;
    QStringList files = contents.files;
    for (const char* record : {kMakingFile, kMarkerFile}) {
        const QString name = QString::fromLatin1(record);
        if (files.removeAll(name) > 0)
            files << name;
    }
    for (const QString& file : files) {
        const fs::path path(QFile::encodeName(QDir(projectFolder).filePath(file)).toStdString());
        std::error_code error;
        if (fs::is_regular_file(fs::symlink_status(path, error)))
            fs::remove(path, error);
    }
    QStringList folders = contents.folders;
    std::sort(folders.begin(), folders.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& f : folders)
        QDir().rmdir(QDir(projectFolder).filePath(f));
    QDir().rmdir(projectFolder);
}

// The replacements of older demos that were cut short (the program ended
// while this version's demo was made, or before the older demo went): an
// older demo waiting beside under its other name (AsideFolder) goes back
// into its own folder unless a demo was made whole there (the marker is
// written last). What the cut-short making wrote there goes first, only
// when its folder holds nothing else: no file its record does not list
// (as written, or as written by the step under way), none changed since
// (the user may have opened and saved the demo, or kept files there), no
// link; else nothing there goes, the older demo
// stays where it waits, and the message tells where both are. Beside a
// demo made whole, the older demo's files go as the making would have let
// them go. Tells each older demo that could not go back, where it waits
// and why.
CoreStatus PutBackOlderDemos(const QString& folder)
{
    CoreStatus told;
    static const QRegularExpression asideName(QStringLiteral("^\\.(Demo(?: [0-9]+)?)\\.older[0-9]*$"));
    const QStringList names =
        QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QString& name : names) {
        const QRegularExpressionMatch match = asideName.match(name);
        if (!match.hasMatch())
            continue;
        const QString aside = QDir(folder).filePath(name);
        const QString own = QDir(folder).filePath(match.captured(1));
        // A link or a file of that name stays: the move back refuses it.
        const QFileInfo ownInfo(own);
        if (!ownInfo.isSymLink() && ownInfo.isDir()) {
            const DemoRecord record = ReadDemoRecord(own);
            if (record.marker && !record.halfMade) {
                const DemoFolderContents older = WalkDemoFolder(aside);
                if (JudgeOlderDemo(older, ReadDemoRecord(aside), aside) == OlderDemo::Replace)
                    RemoveTheMakersFiles(aside, older);
                continue;
            }
            // Without a record, only an empty folder (or one of a killed
            // write's leftovers alone) is the making's.
            const DemoFolderContents half = WalkDemoFolder(own);
            if (JudgeOlderDemo(half, record, own) != OlderDemo::Replace) {
                told = std::move(told).Then(
                    CoreStatus::Done(DemoIds::HalfMadeOlderAside,
                                     {QDir::toNativeSeparators(own), QDir::toNativeSeparators(aside)})
                        .WithBoxType(MB_OK | MB_ICONEXCLAMATION));
                continue;
            }
            RemoveTheMakersFiles(own, half);
        }
        if (const QString why = RenameFolder(aside, own); !why.isEmpty())
            told = std::move(told).Then(
                CoreStatus::Done(DemoIds::OlderDemoAside,
                                 {QDir::toNativeSeparators(aside), QDir::toNativeSeparators(own), why})
                    .WithBoxType(MB_OK | MB_ICONEXCLAMATION));
    }
    return told;
}

// The calculations on one identified analysis; FALSE when one fails.
BOOL SolveRpm(CAnalysisProject& a, const RunUpPlan& plan)
{
    auto* data = dynamic_cast<CZuRpmResultData*>(a.CalcEnergyResponse(Table(plan.sources), 1, 1));
    if (!data)
        return FALSE;
    return a.CalcSPL(data, plan.target, 1, 1) && a.CalcVibrationLevel(data, plan.sources.first(), 1)
           && a.CalcDominantPath(data, plan.target, 0.0, 1) && a.CalcPowerContribution(data, plan.target, 0.0, 1);
}

BOOL SolveOrders(CAnalysisProject& a, const RunUpPlan& plan)
{
    auto* data = dynamic_cast<CZuOTResultData*>(a.CalcEnergyResponse(Table(plan.sources), 1, 1));
    if (!data)
        return FALSE;
    return a.CalcSPLOT(data, plan.target, 1, 1) && a.CalcVibrationLevelOT(data, plan.sources.first(), 1)
           && a.CalcDominantPathOT(data, plan.target, 1) && a.CalcPowerContributionOT(data, plan.target, 1);
}

// The RPMs of the demo's analyses: 1000 to 6000 by 50.
CRPMOptions AnalysisRpms()
{
    CRPMOptions rpm;
    rpm.SetStartRpm(1000.0f);
    rpm.SetEndRpm(6000.0f);
    rpm.SetRpmStep(50.0f);
    return rpm;
}

// The model project alone, for a model the run-up cannot measure, saved
// as path. Failed when it was not made: model holds the model's reason
// when the model could not be read (the status then has nothing to tell),
// else the status names the file that could not be written and why.
CoreStatus MakeModelOnly(const QString& path, const QString& modelFile, const QString& dataFile, CoreStatus& model)
{
    CVARNODoc doc;
    // The document closes on every road: nothing of it stays in the project window.
    CoreStatus made = CoreStatus::Failed();
    if (!doc.GetProject()->CreateModelProjectFromFiles(modelFile, dataFile, &model)) {
        if (model.ok())
            model = CoreStatus::Failed();
    } else {
        made = doc.SaveDocumentFile(path);
    }
    doc.OnCloseDocument();
    return made;
}

// The system's reason why no file can be written into the demo's folder,
// which is made with its parents when it is missing; empty when a file can
// be written there.
QString DemoFolderFault(const QString& folder)
{
    if (const QString why = MadeFolderFault(folder); !why.isEmpty())
        return why;
    QFile probe(QDir(folder).filePath(QStringLiteral("Demo.probe")));
    if (!probe.open(QIODevice::WriteOnly))
        return probe.errorString();
    probe.close();
    probe.remove();
    return QString();
}

} // namespace

RunUpPlan PlanRunUp(const QString& modelFile)
{
    RunUpPlan plan;
    CModelProject scratch(QStringLiteral("Model"));
    if (!scratch.CreateASEAModelData(modelFile))
        return plan;
    QString target;
    QStringList shells;
    for (const QString& name : scratch.GetSubsystemTable()->Names()) {
        if (scratch.IsAcoustic(name)) {
            if (target.isEmpty())
                target = name;
        } else if (shells.size() < 2) {
            shells << name;
        }
    }
    if (!target.isEmpty() && !shells.isEmpty()) {
        plan.target = target;
        plan.sources = shells;
    }
    return plan;
}

namespace {

// The per-band rows of a model's data file and where their values start.
constexpr int kFirstBandField = 3;

bool IsBandRow(const QByteArray& line)
{
    for (const char* marker : {"<Modal Density", "<Wave Number>", "<Intrinsic DLF", "<CLF>"})
        if (line.contains(marker))
            return true;
    return false;
}

// A row's values over the widened bands: its own in the model's bands (the
// text as written), the trend carried on outside.
QList<QByteArray> WidenedRow(const QList<QByteArray>& fields, bool clf, const COctaveManager& own,
                             const COctaveManager& widened)
{
    const int count = own.GetFreqCount();
    std::vector<double> values(static_cast<std::size_t>(count));
    QList<QByteArray> texts;
    for (int b = 0; b < count; ++b) {
        const int i = kFirstBandField + b;
        const QByteArray text = i < fields.size() ? fields[i].trimmed() : QByteArray("0");
        values[static_cast<std::size_t>(b)] =
            number_text::LeadingDouble(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
        texts << text;
    }
    if (clf) {
        // As the model reader does: empty bands from above, then from below.
        bool filled = false;
        for (int b = count - 2; b >= 0; --b)
            if (values[static_cast<std::size_t>(b)] == 0.0) {
                values[static_cast<std::size_t>(b)] = values[static_cast<std::size_t>(b) + 1];
                filled = true;
            }
        for (int b = 1; b < count; ++b)
            if (values[static_cast<std::size_t>(b)] == 0.0) {
                values[static_cast<std::size_t>(b)] = values[static_cast<std::size_t>(b) - 1];
                filled = true;
            }
        if (filled)
            for (int b = 0; b < count; ++b)
                texts[b] = QByteArray::number(values[static_cast<std::size_t>(b)], 'g', 17);
    }
    const double first = values.front(), last = values.back();
    const double f0 = own.GetFreq(0), f1 = own.GetFreq(count - 1);
    const bool trend = count > 1 && first > 0.0 && last > 0.0;
    const double exponent = trend ? std::clamp(std::log(last / first) / std::log(f1 / f0), -2.0, 2.0) : 0.0;
    QList<QByteArray> out = fields.mid(0, kFirstBandField);
    for (int b = 0; b < widened.GetFreqCount(); ++b) {
        const double f = widened.GetFreq(b);
        const int k = own.GetFreqInfoList().FindIndex(f);
        if (k >= 0)
            out << texts[k];
        else if (f < f0)
            out << QByteArray::number(first * std::pow(f / f0, exponent), 'g', 6);
        else
            out << QByteArray::number(last * std::pow(f / f1, exponent), 'g', 6);
    }
    return out;
}

// The files WriteDemoModelFiles writes into the folder: the model file, then
// its data file.
QStringList DemoModelFiles(const QString& modelFile, const QString& folder)
{
    const QString widenedFile = QDir(folder).filePath(QFileInfo(modelFile).fileName());
    return {widenedFile, CASEAModelData::CompanionPath(widenedFile)};
}

} // namespace

QString WriteDemoModelFiles(const QString& modelFile, const QString& folder, CoreStatus& status)
{
    status = CoreStatus();
    const QStringList files = DemoModelFiles(modelFile, folder);
    const QString& widenedFile = files.front();
    const QString ownData = CASEAModelData::CompanionPath(modelFile);
    const QString& widenedData = files.back();
    const auto failed = [&](const QString& path, const QString& reason) {
        status = DemoWriteFault(path, reason);
        return QString();
    };
    const auto unreadable = [&](const QString& path, const QString& reason) {
        status = DemoModelUnreadable(path, reason);
        return QString();
    };
    const auto notWritten = [&](const CoreStatus& written) {
        status = DemoWriteFault(written);
        return QString();
    };
    CModelData model;
    if (QFileInfo(widenedFile).absoluteFilePath() == QFileInfo(modelFile).absoluteFilePath()) {
        status = CoreStatus::Failed();
        return QString();
    }
    if (const CoreStatus read = model.ReadModelInfo(modelFile, 0); !read.ok())
        return unreadable(modelFile, DemoStatusWords(read));
    if (const QString why = MadeFolderFault(folder); !why.isEmpty())
        return failed(folder, why);
    const int type = model.GetBandType();
    const COctaveManager own(type, model.GetStartFreq(), model.GetEndFreq());
    const double start = std::min(model.GetStartFreq(), kModelLowestBand);
    const double end = std::max(model.GetEndFreq(), kModelHighestBand);
    const COctaveManager widened(type, start, end);
    const bool widen = (type == BandType::kThirdOctave || type == BandType::kOctave) && own.GetFreqCount() > 0
                       && widened.GetFreqCount() > own.GetFreqCount();
    QFile in(ownData);
    if (!in.open(QIODevice::ReadOnly))
        return unreadable(ownData, in.errorString());
    if (!widen) {
        // Copied as they are, each the one way: a file already there stays
        // whole until its copy is.
        QFile source(modelFile);
        if (!source.open(QIODevice::ReadOnly))
            return unreadable(modelFile, source.errorString());
        if (const CoreStatus copied = WriteWholeFile(widenedFile, source.readAll()); !copied.ok())
            return notWritten(copied);
        if (const CoreStatus copied = WriteWholeFile(widenedData, in.readAll()); !copied.ok())
            return notWritten(copied);
        return widenedFile;
    }
    model.SetFreqInfo(type, start, end);
    if (const CoreStatus written = model.WriteModelInfo(widenedFile); !written.ok())
        return notWritten(written);
    QString reason;
    const CoreStatus written = WriteFileWith(
        widenedData,
        [&](CStdioFile& out) {
            while (!in.atEnd()) {
                QByteArray line = in.readLine();
                while (line.endsWith('\n') || line.endsWith('\r'))
                    line.chop(1);
                if (IsBandRow(line) && !line.startsWith("#@"))
                    line = WidenedRow(line.split('\t'), line.contains("<CLF>"), own, widened).join('\t');
                if (!out.Write(line + "\r\n").ok())
                    return CoreStatus::Failed(); // told with the system's reason
            }
            return CoreStatus();
        },
        [&](const WriteFailure& failure) {
            reason = failure.reason;
            return CoreStatus::Failed();
        });
    if (written.ok())
        return widenedFile;
    return failed(widenedData, reason);
}

CoreStatus WriteModelDataFile(const QString& modelFile, const QString& dataFile, const QStringList& sources)
{
    CModelProject scratch(QStringLiteral("Model"));
    CoreStatus read;
    CASEAModelData* analytical = scratch.CreateASEAModelData(modelFile, &read);
    if (!analytical)
        return DemoModelUnreadable(modelFile, DemoStatusWords(read));
    CHSEAModelData hybrid(analytical, nullptr, 1, 1, FALSE, FALSE);
    // The file carries the plain kind name: the import adds the model's
    // own number to the name it reads.
    hybrid.SetName(QStringLiteral("Hybrid SEA Model"));
    // A write the system refused is told with its reason; a model the
    // export gave nothing for is no write fault, and leaves no file.
    const CoreStatus written = WriteFileWith(
        dataFile,
        [&](CStdioFile& out) {
            if (!out.Write("#Hybrid SEA Model\r\n").ok())
                return CoreStatus::Failed();
            CStdioFile text(out.Device());
            const bool exported = hybrid.Export(text) != 0;
            // An empty line ends the global CLF groups; the source lines follow.
            bool refused = !out.Write("\r\n").ok();
            for (const QString& s : sources)
                refused = refused || !out.Write("[Src]\t" + s.toUtf8() + "\r\n").ok();
            return exported && !refused ? CoreStatus() : CoreStatus::Failed();
        },
        [&](const WriteFailure& failure) { return DemoWriteFault(dataFile, failure.reason); });
    return written;
}

double CabinTransferDb(double hz)
{
    constexpr std::size_t last = std::size(kCabinTransferHz) - 1;
    if (hz <= kCabinTransferHz[0])
        return kCabinTransferDb[0] + 20.0 * std::log10(kCabinTransferHz[0] / hz);
    if (hz >= kCabinTransferHz[last])
        return kCabinTransferDb[last] - kCabinTransferSlope * std::log2(hz / kCabinTransferHz[last]);
    std::size_t k = 0;
    while (hz >= kCabinTransferHz[k + 1])
        ++k;
    const double at = std::log(hz / kCabinTransferHz[k]) / std::log(kCabinTransferHz[k + 1] / kCabinTransferHz[k]);
    return kCabinTransferDb[k] + at * (kCabinTransferDb[k + 1] - kCabinTransferDb[k]);
}

synthetic::Spec RunUpSpec(const RunUpPlan& plan)
{
    synthetic::Spec spec;
    // Sampled as the acquisition settings sample for the maximum frequency
    // (2.56 x 5000 Hz: 12800 Hz), so that every analysis band has lines.
    spec.fs = SamplingFrequencyFor(kMaxFrequency);
    spec.seconds = 4.0;
    spec.rpm0 = kRunUpStart;
    spec.rpm1 = kRunUpEnd;
    // One engine pulse per revolution: the tacho of the simulated unit gives
    // that, and a new DAQ project's settings expect it, so that a recording
    // made from the demo finds the speeds its run-up passes.
    spec.engineCount = 1;
    spec.pulseCount = 1;
    // The parts of every channel, times its weight.
    const auto channel = [](const QString& id, double weight) {
        synthetic::Channel c{id, 0.0, 0.0, 1.0f, 0.0};
        for (const auto& [frequency, velocity] : kLineVelocity)
            c.tones.push_back({frequency, 0.0, weight * 2.0 * 3.14159265358979323846 * frequency * velocity});
        for (std::size_t k = 0; k < std::size(kOrderAcceleration); ++k)
            c.tones.push_back({0.0, DemoOrders()[k], weight * kOrderAcceleration[k]});
        c.noise = {{kNoiseLevel * weight * weight, kNoiseLow, kNoiseHigh, kNoiseSeed, kNoiseCorner}};
        c.orderRise = kOrderRise;
        c.noiseRise = kNoiseRise;
        return c;
    };
    // Microphones of 50 mV/Pa up to 200 Pa (140 dB), through the cabin's
    // transfer.
    std::vector<synthetic::Channel> microphones;
    for (std::size_t m = 0; m < std::size(kMicrophoneWeight); ++m) {
        synthetic::Channel c = channel(QStringLiteral("MIC%1").arg(m + 1), kMicrophoneWeight[m]);
        c.sensitivity = 50.0f;
        c.unitCode = kUnitCodeMicrophone;
        c.limit = 200.0f;
        c.gain = [](double hz) { return std::pow(10.0, CabinTransferDb(hz) / 20.0); };
        microphones.push_back(std::move(c));
    }
    spec.target = {plan.target, microphones};
    // Accelerometers of 10 mV/(m/s2) up to 500 m/s2.
    int k = 0;
    for (const QString& s : plan.sources) {
        const QString prefix = QStringLiteral("ACC%1-").arg(++k);
        const double scale = k == 1 ? 1.0 : kSecondSourceScale;
        synthetic::Subsystem source{s, {}};
        for (std::size_t a = 0; a < std::size(kAccelerometerWeight); ++a) {
            synthetic::Channel c = channel(prefix + QString::number(a + 1), scale * kAccelerometerWeight[a]);
            c.sensitivity = 10.0f;
            c.unitCode = kUnitCodeAcceleration;
            c.limit = 500.0f;
            source.channels.push_back(std::move(c));
        }
        spec.firsts.push_back(std::move(source));
    }
    return spec;
}

std::vector<double> DemoOrders()
{
    return {2.0, 3.0, 4.0};
}

CoreStatus RecalculateRunUp(synthetic::Experiment& run)
{
    // The DAQ project's options are the ones its experiments are calculated
    // with; each experiment keeps the same, so that a recalculation with the
    // options unchanged gives the results stored here.
    // The acquisition settings as the settings dialog gives them for the
    // maximum frequency: the run-up's sampling frequency and its limit.
    run.config.SetMaxFrequency(kMaxFrequency);
    run.config.SetLimitFrequency(static_cast<float>(LimitFrequencyFor(run.config.GetSamplingFrequency())));
    CCalcOptions options(run.options);
    COrderList orders;
    for (double o : DemoOrders())
        orders.Add(o);
    options.SetOrderList(orders);
    options.SetOTBandWidth(kOrderBandWidth);
    options.SetWindowType(kWindowHann);
    options.SetLineCount(kLineCount);
    options.SetHighPassFrequency(0.0f);
    run.project->ApplyRecalculationOptions(options);
    if (CoreStatus written = run.WriteFiles(); !written.ok())
        return written;
    // Order tracking is on for the making only; the user's stored options
    // are not written.
    const CScopedHook orderTracking = HoldOptionIntForSession(MeasurementIds::OrderTrackingOption, 1);
    // Quietly: the demo is made at start-up.
    CDAQCalculator calculator(run.daq);
    calculator.AddExperiments(run.ExperimentList());
    return DemoStepDone(calculator.Run());
}

CoreStatus AnalyseRunUp(synthetic::Experiment& run, const RunUpPlan& plan)
{
    CVARNODoc& doc = run.m_doc;
    CVARNOProject* root = doc.GetProject();
    const COctaveManager* modelBands = root->GetOctaveManager();
    if (!modelBands)
        return CoreStatus::Failed();
    const COctaveManagerEx bands(*modelBands);
    const CRPMOptions rpm = AnalysisRpms();
    const CZuSubsystemTable sources = Table(plan.sources);

    CAnalysisProject* byRpm = doc.CreateRpmAnalysisProject(run.daq, &rpm, &bands);
    if (!byRpm || !byRpm->CalcInputIdentification(sources, 1, 1) || !SolveRpm(*byRpm, plan))
        return CoreStatus::Failed();
    CAnalysisProject* byOrder =
        doc.CreateOrderAnalysisProject(run.daq, &rpm, DemoOrders(), kOrderBandWidth);
    if (!byOrder)
        return CoreStatus::Failed();
    byOrder->SetOctaveManager(new COctaveManagerEx(bands));
    byOrder->BuildBandIndexMap();
    return DemoStepDone(byOrder->CalcInputIdentification(sources, 1, 1) && SolveOrders(*byOrder, plan));
}

CoreStatus AddLastSourceAnalysis(synthetic::Experiment& run, const RunUpPlan& plan)
{
    const COctaveManager* modelBands = run.m_doc.GetProject()->GetOctaveManager();
    if (!modelBands || plan.sources.isEmpty())
        return CoreStatus::Failed();
    const COctaveManagerEx bands(*modelBands);
    const CRPMOptions rpm = AnalysisRpms();
    CAnalysisProject* analysis = run.m_doc.CreateRpmAnalysisProject(run.daq, &rpm, &bands);
    RunUpPlan last = plan;
    last.sources = QStringList{plan.sources.last()};
    return DemoStepDone(analysis && analysis->CalcInputIdentification(Table(plan.sources), 1, 1)
                        && SolveRpm(*analysis, last));
}

CoreStatus AddMeasurementSetUp(CVARNOProject& root, const synthetic::Spec& spec)
{
    CSensorAssignment* assignment = root.GetSensorAssignment();
    if (!assignment)
        return CoreStatus::Failed();
    std::vector<const synthetic::Subsystem*> measured = {&spec.target};
    if (!spec.firsts.empty())
        measured.push_back(&spec.firsts.front());
    for (const synthetic::Subsystem* s : measured) {
        if (assignment->FindSubsystem(s->name) < 0) {
            CZuSubsystemTable one;
            one.Add(s->name);
            assignment->AddSubsystems(&one);
        }
        const int index = assignment->FindSubsystem(s->name);
        if (index < 0)
            return CoreStatus::Failed();
        assignment->SetLocalPointCount(index, static_cast<int>(s->channels.size()));
        for (std::size_t k = 0; k < s->channels.size(); ++k)
            assignment->SetLocalPoint(index, static_cast<int>(k), s->channels[k].sensorId);
    }
    return CoreStatus();
}

ufgen::RunUp NarrowBandRunUp(const synthetic::Spec& spec)
{
    ufgen::RunUp run;
    run.lineCount = 400;
    run.increment = 1.25;
    run.minimum = 0.0;
    // As dense as the DAQ project's run-up: 101 rows by 50 RPM.
    for (int row = 0; row <= 100; ++row)
        run.rpms.push_back(1000.0 + 50.0 * row);
    // Line k lies at k x 1.25 Hz: 80 is 100 Hz, 100 is 125 Hz, 128 is 160 Hz, 200 is 250 Hz.
    const auto point = [](const synthetic::Subsystem& s, int lp, int node, bool cavity, std::vector<ufgen::Line> lines) {
        ufgen::Point p;
        p.subsystem = s.name;
        p.shortName = s.name.left(2).toUpper();
        p.localPoint = lp;
        p.node = node;
        p.cavity = cavity;
        p.lines = std::move(lines);
        return p;
    };
    // Orders 2, 3 and 4 and a broadband background on every point, growing
    // with the RPM as the DAQ project's run-up does; the background falls
    // with frequency (below 20 Hz it holds its value there).
    const auto orders = [](double scale) {
        return std::vector<ufgen::Order>{{2.0, 0.3 * scale, 0.3 * scale}, {3.0, 0.1 * scale, 0.1 * scale},
                                         {4.0, 0.15 * scale, 0.15 * scale}};
    };
    const auto background = [](double atHundredHz, double slope) {
        return [atHundredHz, slope](double hz, double rpm) {
            return atHundredHz * std::pow(rpm / 1000.0, 1.5) * std::pow(100.0 / std::max(hz, 20.0), slope);
        };
    };
    const synthetic::Subsystem& target = spec.target;
    run.points.push_back(point(target, 0, 1, true, {{100, 0.05, 0.02}, {200, 0.01, 0.01}}));
    run.points.push_back(point(target, 1, 2, true, {{100, 0.03, 0.01}, {200, 0.02, 0.02}}));
    for (ufgen::Point& p : run.points) {
        p.orders = orders(0.05);
        p.background = background(0.002, 0.75);
    }
    if (!spec.firsts.empty()) {
        const synthetic::Subsystem& source = spec.firsts.front();
        run.points.push_back(point(source, 0, 11, false, {{80, 0.5, 0.2}, {100, 0.3, 0.1}, {128, 0.2, 0.1}}));
        run.points.push_back(point(source, 1, 12, false, {{80, 0.2, 0.1}, {100, 0.4, 0.2}, {128, 0.1, 0.05}}));
        for (std::size_t k = 2; k < run.points.size(); ++k) {
            run.points[k].orders = orders(1.0);
            run.points[k].background = background(0.02, 0.5);
        }
    }
    return run;
}

namespace {

// The subsystems the external run-up measures, in the order of its files:
// the target, then the first source.
std::vector<synthetic::Subsystem> ExternalRunUpSubsystems(const synthetic::Spec& spec)
{
    std::vector<synthetic::Subsystem> measured = {spec.target};
    if (!spec.firsts.empty())
        measured.push_back(spec.firsts.front());
    return measured;
}

// The universal file of the external run-up's subsystem at index in the
// data folder.
QString ExternalRunUpFile(const QString& dataFolder, std::size_t index)
{
    return QDir(dataFolder).filePath(QStringLiteral("Demo_%1.unv").arg(index + 1));
}

} // namespace

CoreStatus AddExternalRunUp(CVARNOProject& root, const QString& dataFolder, const synthetic::Spec& spec)
{
    const ufgen::RunUp run = NarrowBandRunUp(spec);
    CSensorAssignment* assignment = root.GetSensorAssignment();
    if (!assignment)
        return CoreStatus::Failed();
    if (const QString why = MadeFolderFault(dataFolder); !why.isEmpty())
        return DemoWriteFault(dataFolder, why);
    // The files and local points per subsystem, in the order of the points.
    const std::vector<synthetic::Subsystem> measured = ExternalRunUpSubsystems(spec);
    QStringList files;
    for (const synthetic::Subsystem& s : measured) {
        ufgen::RunUp part = run;
        part.points.clear();
        for (const ufgen::Point& p : run.points)
            if (p.subsystem == s.name)
                part.points.push_back(p);
        const QString path = ExternalRunUpFile(dataFolder, static_cast<std::size_t>(files.size()));
        if (const CoreStatus written = ufgen::WriteRunUp(path, part); !written.ok())
            return DemoWriteFault(written);
        files << path;
        if (assignment->FindSubsystem(s.name) < 0) {
            CZuSubsystemTable one;
            one.Add(s.name);
            assignment->AddSubsystems(&one);
        }
        const int index = assignment->FindSubsystem(s.name);
        if (index < 0)
            return CoreStatus::Failed();
        if (assignment->GetLocalPointCount(index) < static_cast<int>(part.points.size())) {
            assignment->SetLocalPointCount(index, static_cast<int>(part.points.size()));
            for (std::size_t k = 0; k < part.points.size() && k < s.channels.size(); ++k)
                assignment->SetLocalPoint(index, static_cast<int>(k), s.channels[k].sensorId);
        }
    }
    CoreStatus nodeTable;
    CExtUFDaqProject* external = root.AddExtDaqProject(nodeTable);
    if (!external)
        return CoreStatus::Failed();
    // What the new project told of its node table is not told here: the
    // run-up's table is written over it below, and a failure told then.
    for (const QString& path : files)
        external->GetFileList().Add(path);
    for (const ufgen::Point& p : run.points)
        external->GetNodeTable().SetAt(p.node, CUFNode(p.node, p.subsystem, p.localPoint));
    if (const CoreStatus saved = CMkExtDaqProject(external).SaveNodeTable(); !saved.ok())
        return DemoWriteFault(saved);
    return CoreStatus();
}

CoreStatus AddDemoPlan(CVARNOProject& root, const synthetic::Spec& spec)
{
    CSensorAssignment* assignment = root.GetSensorAssignment();
    CTLXSensorMapList* plans = root.GetSensorMapList();
    if (!assignment || !plans)
        return CoreStatus::Failed();
    auto units = std::make_unique<CTLXOmraList>(0);
    // The microphones go on the simulated unit's sound channels (its
    // measuring unit on channels 12 and 13), the accelerometers on the
    // measuring units from channel 0 on.
    const int firstChannels[CTLXOmraList::kPositions] = {12, 0, 2, 4};
    for (int position = 0; position < CTLXOmraList::kPositions; ++position)
        units->SetText(0, position, QString::fromLatin1(CSimTlxSystem::Instance().Serial(0, firstChannels[position])));
    CTLXOmraListOwner lists;
    lists.push_back(std::move(units));
    root.SetOmraLists(std::move(lists));
    const QString name = QStringLiteral("Plan 1");
    CTLXSensorMap* plan = plans->AddMap(0, &name);
    if (!plan)
        return CoreStatus::Failed();
    plan->SetComment(QStringLiteral("Demo run-up"));
    const int target = assignment->FindSubsystem(spec.target.name);
    if (target < 0 || !plan->AddSubsystem(*assignment, target))
        return CoreStatus::Failed();
    if (!spec.firsts.empty()) {
        const int source = assignment->FindSubsystem(spec.firsts.front().name);
        if (source >= 0)
            plan->AddSubsystem(*assignment, source);
    }
    // The channel database and the units' bundles follow the plan.
    ApplyPlan(root, *plan);
    return CoreStatus();
}

namespace {

// The example model that gave no model, told with the reader's reason.
CoreStatus ExampleModelUnreadable(const QString& projectFolder, const QString& modelFile, const CoreStatus& model)
{
    return CoreStatus::Failed(DemoIds::NotMade,
                              {QDir::toNativeSeparators(projectFolder),
                               FormatResString(DemoIds::ModelUnreadable, {QDir::toNativeSeparators(modelFile)})})
        .Then(model);
}

// Why the demo cannot be made from the example model (missing, or not a
// model, told with the reader's reason); ok when the model reads. Checked
// before anything is written or an older demo moves.
CoreStatus CheckExampleModel(const QString& projectFolder, const QString& modelFile)
{
    if (modelFile.isEmpty() || !QFileInfo::exists(modelFile))
        return CoreStatus::Failed(DemoIds::NotMade,
                                  {QDir::toNativeSeparators(projectFolder),
                                   FormatResString(DemoIds::NoModelFile, {QDir::toNativeSeparators(modelFile)})});
    if (const CoreStatus read = CModelData().ReadModelInfo(modelFile, 0); !read.ok())
        return ExampleModelUnreadable(projectFolder, modelFile, read);
    return CoreStatus();
}

// Makes the demo in its folder, which holds no file yet, from an example
// model that reads.
QString MakeDemoIn(const QString& projectFolder, const QString& modelFile, CoreStatus& status)
{
    const QString path = QDir(projectFolder).filePath(QStringLiteral("Demo.vrn"));
    const auto notMade = [&](const QString& why) {
        status = CoreStatus::Failed(DemoIds::NotMade, {QDir::toNativeSeparators(projectFolder), why});
        return QString();
    };
    // A step that failed: the file it could not write and the system's
    // reason when it names them, else the folder's fault when the system
    // names one, else the step's.
    CoreStatus step;
    const auto notWritten = [&] {
        if (const QString told = DemoStatusWords(step); !told.isEmpty())
            return notMade(told);
        const QString why = DemoFolderFault(projectFolder);
        return notMade(why.isEmpty() ? ResString(DemoIds::NotWritten) : why);
    };
    // Runs a step: whether it was done, its status kept for notWritten.
    const auto ran = [&](CoreStatus done) {
        step = std::move(done);
        return step.ok();
    };
    const auto modelUnreadable = [&](const CoreStatus& model) {
        status = ExampleModelUnreadable(projectFolder, modelFile, model);
        return QString();
    };
    // The folder is made, and the making's record is the first file
    // written into it.
    if (const QString why = MadeFolderFault(projectFolder); !why.isEmpty())
        return notMade(why);
    // The making's record before each step that writes files: what the
    // making has written so far, each file with its digest, and what the
    // step writes (files and folders by their paths), so that a making cut
    // short at any moment can be told from what changed since. The probe
    // of the folder's fault (DemoFolderFault) may come at any step.
    const auto recordedBefore = [&](const QStringList& paths) {
        QStringList writing{QStringLiteral("Demo.probe")};
        for (const QString& p : paths)
            writing << QDir(projectFolder).relativeFilePath(p) + (p.endsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString());
        return ran(WriteRecord(projectFolder, kMakingFile, path, writing));
    };

    // The demo's own model, over the bands its orders cross.
    const QString modelFolder = QDir(projectFolder).filePath(QStringLiteral("Model"));
    if (!recordedBefore(DemoModelFiles(modelFile, modelFolder)))
        return notWritten();
    const QString demoModel = WriteDemoModelFiles(modelFile, modelFolder, step);
    if (demoModel.isEmpty())
        return notWritten();
    const RunUpPlan plan = PlanRunUp(demoModel);
    const QString dataFile = QDir(projectFolder).filePath(QStringLiteral("Demo_model.txt"));
    if (!recordedBefore({dataFile}) || !ran(WriteModelDataFile(demoModel, dataFile, plan.sources)))
        return notWritten();
    QString made;
    if (plan.target.isEmpty()) {
        if (!recordedBefore({path}))
            return notWritten();
        CoreStatus model;
        const bool saved = ran(MakeModelOnly(path, demoModel, dataFile, model));
        if (!model.ok())
            return modelUnreadable(model);
        if (!saved || !recordedBefore({}))
            return notWritten();
        made = path;
    } else {
        synthetic::Spec spec = RunUpSpec(plan);
        spec.fileName = QFileInfo(path).fileName();
        // The run-up makes its data folder.
        if (!recordedBefore({DataFolderBeside(path) + QLatin1Char('/')}))
            return notWritten();
        CoreStatus model;
        bool madeModel = false;
        synthetic::Experiment run(projectFolder, spec, [&](CVARNODoc& doc) {
            madeModel = doc.GetProject()->CreateModelProjectFromFiles(demoModel, dataFile, &model) != nullptr;
        });
        // Its recordings, then the external run-up's universal files and
        // node table, then the project file.
        QStringList recordings;
        for (const CDAQExperiment* e : run.experiments)
            recordings << CDAQIO::GetDAQFilePath(e);
        QStringList external;
        for (std::size_t i = 0; i < ExternalRunUpSubsystems(spec).size(); ++i)
            external << ExternalRunUpFile(GetProjectDataFolder(), i);
        external << CMkExtDaqProject::NodeTableFile(projectFolder);
        bool saved = false;
        if (madeModel && recordedBefore(recordings) && ran(RecalculateRunUp(run)) && recordedBefore(external)
            && ran(AnalyseRunUp(run, plan)) && ran(AddMeasurementSetUp(*run.m_doc.GetProject(), spec))
            && ran(AddExternalRunUp(*run.m_doc.GetProject(), GetProjectDataFolder(), spec)) && recordedBefore({path})
            && ran(AddDemoPlan(*run.m_doc.GetProject(), spec)) && ran(AddLastSourceAnalysis(run, plan)))
            saved = ran(run.m_doc.SaveDocumentFile(path)) && recordedBefore({});
        // The making's document closes whether the demo was made or not:
        // none of its tabs, tree items or windows stays behind it.
        run.project.reset();
        run.m_doc.OnCloseDocument();
        if (!madeModel)
            return modelUnreadable(model);
        if (!saved)
            return notWritten();
        made = path;
    }
    if (made.isEmpty() || !ran(WriteMarker(projectFolder, made)))
        return notWritten();
    // The marker lists the making's record as it stands; it goes now.
    QFile::remove(QDir(projectFolder).filePath(QString::fromLatin1(kMakingFile)));
    return made;
}

} // namespace

namespace {

QString FindOrMakeDemo(const QString& folder, const QString& modelFile, CoreStatus& status)
{
    status = CoreStatus();
    const DemoPlace place = FindDemoPlace(folder);
    if (!place.current.isEmpty()) {
        RemoveFinishedRecord(QFileInfo(place.current).absolutePath());
        return place.current;
    }
    const QString projectFolder = place.folder.isEmpty() ? QDir(folder).filePath(QStringLiteral("Demo")) : place.folder;
    const auto notMade = [&](const QString& why) {
        status = CoreStatus::Failed(DemoIds::NotMade, {QDir::toNativeSeparators(projectFolder), why});
        return QString();
    };
    if (place.folder.isEmpty())
        return notMade(ResString(DemoIds::NotWritten));
    if (CoreStatus model = CheckExampleModel(projectFolder, modelFile); !model.ok()) {
        status = std::move(model);
        return QString();
    }
    // An older demo that holds only what the maker wrote, unchanged, gives
    // way to this version's, but only once that is made whole: until then
    // it waits beside under another name, and comes back when the making
    // fails. Nothing of it goes that could not all go.
    QString aside;
    if (place.replace) {
        if (const QString why = WhyOlderDemoStays(projectFolder, place.replaced); !why.isEmpty())
            return notMade(why);
        aside = AsideFolder(projectFolder);
        if (aside.isEmpty())
            return notMade(ResString(DemoIds::NotWritten));
        if (const QString why = RenameFolder(projectFolder, aside); !why.isEmpty())
            return notMade(FormatResString(DemoIds::NotReplaced, {QDir::toNativeSeparators(projectFolder), why}));
    }
    const bool existed = QFileInfo(projectFolder).isDir();
    const QString made = MakeDemoIn(projectFolder, modelFile, status);
    if (made.isEmpty()) {
        // What this making wrote goes with it (the folder held no file
        // before), so that the next start makes the demo there again.
        // Its record goes last: a removal cut short leaves what it lists.
        if (QFileInfo(projectFolder).isDir()) {
            QStringList files = DemoFilesUnder(projectFolder);
            if (files.removeAll(QString::fromLatin1(kMakingFile)) > 0)
                files << QString::fromLatin1(kMakingFile);
            for (const QString& file : files)
                QFile::remove(QDir(projectFolder).filePath(file));
            RemoveEmptyFoldersUnder(projectFolder);
            if (!existed)
                QDir().rmdir(projectFolder);
        }
        if (!aside.isEmpty()) {
            if (const QString why = RenameFolder(aside, projectFolder); !why.isEmpty())
                status = std::move(status).Then(CoreStatus::Failed(
                    DemoIds::OlderDemoAside, {QDir::toNativeSeparators(aside), QDir::toNativeSeparators(projectFolder), why}));
        }
        return made;
    }
    if (!aside.isEmpty())
        RemoveTheMakersFiles(aside, place.replaced);
    // The demo that stays is told once, as the new demo is made, with
    // where it is and why it stays.
    if (!place.kept.isEmpty())
        status = CoreStatus::Done(KeptMessage(place.keptWhy), {QDir::toNativeSeparators(projectFolder),
                                                              QDir::toNativeSeparators(place.kept)})
                     .WithBoxType(MB_OK | MB_ICONINFORMATION);
    return made;
}

} // namespace

QString MakeDemoProjectFile(const QString& folder, const QString& modelFile, CoreStatus& status)
{
    // An older demo whose replacement was cut short is back in its folder
    // before anything else.
    const CoreStatus putBack = PutBackOlderDemos(folder);
    const QString made = FindOrMakeDemo(folder, modelFile, status);
    status = putBack.Then(status);
    return made;
}

QString MakeDemoProjectFile(const QString& folder, const QString& modelFile)
{
    CoreStatus status;
    const QString made = MakeDemoProjectFile(folder, modelFile, status);
    // Where the reason is not told, an empty path says the demo was not made.
    (void)status;
    return made;
}

} // namespace demo
