#include "core/projectbase/ProjectFolders.h"

#include "core/elements/WritersOwnFiles.h"
#include "core/projectbase/FileStamp.h"
#include "core/projectbase/OpenProjectDocument.h"
#include "core/projectbase/ProjectIds.h"
#include "platform/Progress.h"
#include "platform/Resources.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>
#include <map>
#include <utility>

namespace {
qsizetype LastSeparator(const QString& path)
{
    return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}

QString DataFolderOf(const QString& folder)
{
    if (folder.isEmpty())
        return {};
    return FormatResString(ProjectIds::DataFolderFormat, {folder});
}

// The same folder on disk, also through links; a folder that does not
// exist yet is compared by its cleaned absolute path.
bool SameFolder(const QString& a, const QString& b)
{
    const QFileInfo x(a), y(b);
    if (x.exists() && y.exists())
        return x.canonicalFilePath() == y.canonicalFilePath();
    return QDir::cleanPath(x.absoluteFilePath()) == QDir::cleanPath(y.absoluteFilePath());
}

bool IsInside(const QString& path, const QString& folder)
{
    const QString f = QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) + QLatin1Char('/');
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath()).startsWith(f);
}

bool SameBytes(const QString& a, const QString& b)
{
    QFile x(a), y(b);
    if (!QFileInfo(b).isFile() || x.size() != y.size() || !x.open(QIODevice::ReadOnly) || !y.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 kChunk = 1 << 20;
    while (!x.atEnd()) {
        const QByteArray p = x.read(kChunk);
        if (p.isEmpty() || p != y.read(kChunk))
            return false;
    }
    return true;
}
} // namespace

QString FolderOfPath(const QString& path)
{
    return path.left(LastSeparator(path) + 1);
}

QString BaseNameOfPath(const QString& path)
{
    const QString name = path.mid(LastSeparator(path) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString SetAsideRecordingPath(const QString& daqPath, int n)
{
    const QString base = daqPath.endsWith(QLatin1String(".daq")) ? daqPath.chopped(4) : daqPath;
    return base + (n <= 1 ? QStringLiteral(".discarded.daq") : QStringLiteral(".discarded%1.daq").arg(n));
}

bool IsSetAsideRecording(const QString& path)
{
    static const QRegularExpression pattern(QStringLiteral("^[^.]+\\.discarded([2-9]|[1-9][0-9]+)?\\.daq$"));
    return pattern.match(path.mid(LastSeparator(path) + 1)).hasMatch();
}

QString GetProjectFolder()
{
    const IProjectDocument* doc = OpenProjectDocument();
    if (!doc)
        return {};
    return FolderOfPath(doc->GetPathName());
}

QString GetProjectDataFolder()
{
    return DataFolderOf(GetProjectFolder());
}

QString DataFolderBeside(const QString& projectFilePath)
{
    return projectFilePath.isEmpty() ? QString() : DataFolderOf(FolderOfPath(projectFilePath));
}

bool ShareDataFolder(const QString& projectFileA, const QString& projectFileB)
{
    const QString a = DataFolderBeside(projectFileA);
    const QString b = DataFolderBeside(projectFileB);
    return !a.isEmpty() && !b.isEmpty() && SameFolder(a, b);
}

namespace {
// Steps over a text of an archive at pos: its length (a byte; 0xFF, then a
// word; 0xFF, 0xFFFF, then a double word) and its bytes. False when it runs
// past the bytes or is a text of wide characters.
bool SkipArchiveText(const QByteArray& bytes, qsizetype& pos)
{
    const auto left = [&] { return bytes.size() - pos; };
    if (left() < 1)
        return false;
    quint64 length = static_cast<quint8>(bytes.at(pos));
    pos += 1;
    if (length == 0xFF) {
        if (left() < 2)
            return false;
        const quint16 word = qFromLittleEndian<quint16>(bytes.constData() + pos);
        pos += 2;
        if (word == 0xFFFE)
            return false;
        length = word;
        if (word == 0xFFFF) {
            if (left() < 4)
                return false;
            length = qFromLittleEndian<quint32>(bytes.constData() + pos);
            pos += 4;
        }
    }
    if (length > static_cast<quint64>(left()))
        return false;
    pos += static_cast<qsizetype>(length);
    return true;
}

// The first bytes of a project file: the header text, the four lines of the
// program that wrote it and the project's identifier (six texts), the
// version (a byte, not 0), then the project options, the first object:
// the tag of a new class, its schema and its name.
bool ReadsAsProjectFileHead(const QByteArray& bytes)
{
    qsizetype pos = 0;
    for (int i = 0; i < 6; ++i)
        if (!SkipArchiveText(bytes, pos))
            return false;
    static constexpr char kOptionsClass[] = "CHSEAOptions";
    constexpr qsizetype kNameLength = sizeof(kOptionsClass) - 1;
    if (bytes.size() - pos < 1 + 2 + 2 + 2 + kNameLength || bytes.at(pos) == 0)
        return false;
    pos += 1;
    if (qFromLittleEndian<quint16>(bytes.constData() + pos) != 0xFFFF)
        return false;
    pos += 2 + 2; // the tag of a new class, its schema
    if (qFromLittleEndian<quint16>(bytes.constData() + pos) != kNameLength)
        return false;
    pos += 2;
    return QByteArrayView(bytes).sliced(pos, kNameLength) == QByteArrayView(kOptionsClass, kNameLength);
}

// What the beginning of a file said, kept while the file stays as it was:
// every save and new experiment looks over the folder's files.
struct HeadSeen {
    CFileStamp stamp;
    bool project = false;
};
std::map<QString, HeadSeen>& HeadsSeen()
{
    static std::map<QString, HeadSeen> seen;
    return seen;
}
} // namespace

bool HoldsProjectFileHead(const QString& path)
{
    const QFileInfo info(path);
    // Only a regular file is opened: opening a pipe waits for a writer.
    if (!info.isFile())
        return false;
    const QString key = info.absoluteFilePath();
    if (const auto it = HeadsSeen().find(key); it != HeadsSeen().end()) {
        if (!it->second.stamp.IsEmpty() && !it->second.stamp.ChangedAt(key))
            return it->second.project;
        HeadsSeen().erase(it);
    }
    QFile file(key);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The texts before the options are short: the header, the program's
    // name, times and versions, the identifier.
    constexpr qint64 kHeadBytes = 16 * 1024;
    const bool project = ReadsAsProjectFileHead(file.read(kHeadBytes));
    HeadsSeen()[key] = HeadSeen{CFileStamp::Of(file, false), project};
    return project;
}

QStringList OtherProjectFilesBeside(const QString& projectFilePath, const QString& firstName)
{
    if (projectFilePath.isEmpty())
        return {};
    const QFileInfo file(projectFilePath);
    QStringList patterns{QStringLiteral("*.vrn")};
    if (!file.suffix().isEmpty() && file.suffix().compare(QLatin1String("vrn"), Qt::CaseInsensitive) != 0)
        patterns << QStringLiteral("*.") + file.suffix();
    const QDir folder = file.absoluteDir();
    const QStringList named = folder.entryList(patterns, QDir::Files, QDir::Name);
    // A project file saved under any other name is known by what it holds.
    // The one writer's temporary files are no one's project.
    QStringList names;
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden, QDir::Name))
        if (name != file.fileName() && !IsWritersOwnFile(name) &&
            (named.contains(name) || HoldsProjectFileHead(folder.filePath(name))))
            names << name;
    if (!firstName.isEmpty() && names.removeAll(firstName) > 0)
        names.prepend(firstName);
    return names;
}

namespace {
ProjectDataFilesReader& DataFilesReader()
{
    static ProjectDataFilesReader reader;
    return reader;
}
} // namespace

ProjectDataFilesReader SetProjectDataFilesReader(ProjectDataFilesReader reader)
{
    return std::exchange(DataFilesReader(), std::move(reader));
}

CDataFileReaders::CDataFileReaders(const QString& projectFilePath) : m_dataFolder(DataFolderBeside(projectFilePath))
{
    const QString folder = QFileInfo(projectFilePath).absolutePath() + QLatin1Char('/');
    const QStringList others = OtherProjectFilesBeside(projectFilePath);
    // Several project files read for the first time take a while.
    CProgressOverFiles progress(others.size());
    for (const QString& name : others) {
        // Not read (the reading cancelled): what it reads cannot be told.
        Reader reader{name, std::nullopt};
        if (progress.Next(name) && DataFilesReader())
            reader.files = DataFilesReader()(folder + name);
        m_readers.push_back(std::move(reader));
    }
    if (DataFilesReader() && QFileInfo(projectFilePath).isFile())
        m_own = DataFilesReader()(projectFilePath);
    else if (!projectFilePath.isEmpty() && !QFileInfo::exists(projectFilePath))
        m_own = QStringList(); // not saved yet: it reads nothing
}

CProgressOverFiles::CProgressOverFiles(qsizetype count) : m_shown(count >= 2)
{
    if (!m_shown)
        return;
    Progress().SetRange(0, static_cast<int>(std::min<qsizetype>(count, 0xFFFF)), 1);
    Progress().Show();
}

CProgressOverFiles::~CProgressOverFiles()
{
    if (m_shown)
        Progress().Hide();
}

bool CProgressOverFiles::Next(const QString& projectFileName)
{
    if (!m_shown || m_cancelled)
        return !m_cancelled;
    if (m_started)
        Progress().Step();
    m_started = true;
    Progress().SetText(FormatResString(ProjectIds::ReadingProjectFileBeside, {projectFileName}));
    m_cancelled = Progress().IsCancelled();
    return !m_cancelled;
}

bool CDataFileReaders::Stands(const QString& dataFileName) const
{
    if (m_dataFolder.isEmpty() || dataFileName.isEmpty())
        return false;
    const QFileInfo file(m_dataFolder + QLatin1Char('/') + dataFileName);
    return file.exists() || file.isSymLink();
}

bool CDataFileReaders::MayBeRead(const QString& dataFileName) const
{
    const bool there = Stands(dataFileName);
    return std::any_of(m_readers.cbegin(), m_readers.cend(),
                       [&](const Reader& r) { return r.files ? r.files->contains(dataFileName) : there; });
}

bool CDataFileReaders::Taken(const QString& dataFileName) const
{
    return Stands(dataFileName) || MayBeRead(dataFileName);
}

bool CDataFileReaders::NoSavedProjectFileReads(const QString& dataFileName) const
{
    if (!Stands(dataFileName) || !m_own || m_own->contains(dataFileName))
        return false;
    return std::all_of(m_readers.cbegin(), m_readers.cend(),
                       [&](const Reader& r) { return r.files && !r.files->contains(dataFileName); });
}

BOOL MakeProjectDataFolder(const QString& projectFilePath)
{
    if (projectFilePath.isEmpty())
        return FALSE;
    const QString data = DataFolderOf(FolderOfPath(projectFilePath));
    if (!data.isEmpty())
        QDir().mkpath(data + QLatin1Char('/'));
    return TRUE;
}

CoreStatus CProjectDataCopy::Copy(const QString& fromProjectFile, const QString& toProjectFile)
{
    m_files.clear();
    m_folders.clear();
    if (fromProjectFile.isEmpty() || toProjectFile.isEmpty())
        return {};
    const QString from = DataFolderOf(FolderOfPath(fromProjectFile));
    const QString to = DataFolderOf(FolderOfPath(toProjectFile));
    if (from.isEmpty() || to.isEmpty() || !QFileInfo(from).isDir() || SameFolder(from, to))
        return {};

    // Every file below the old data folder, by its path inside it; a new
    // data folder inside the old one is not copied into itself, nor are the
    // one writer's temporary files (those of a save under way or killed).
    QStringList relative;
    const QDir source(from);
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (!IsInside(file, to) && !IsSetAsideRecording(file) && !IsWritersOwnFile(it.fileName()))
            relative << source.relativeFilePath(file);
    }
    relative.sort();

    // Nothing is written while any file of the new folder is in the way.
    const QDir target(to);
    QStringList todo;
    for (const QString& r : relative) {
        const QString dst = target.filePath(r);
        if (!QFileInfo::exists(dst) && !QFileInfo(dst).isSymLink()) {
            todo << r;
        } else if (!SameBytes(source.filePath(r), dst)) {
            return CoreStatus::Failed(ProjectIds::DataFileInTheWay, {QDir::toNativeSeparators(dst)});
        }
    }

    for (const QString& r : todo) {
        const QString src = source.filePath(r);
        const QString dst = target.filePath(r);
        // The folders along the way that are made here, outermost first.
        QStringList made;
        for (QString folder = QFileInfo(dst).absolutePath(); !QFileInfo::exists(folder);
             folder = QFileInfo(folder).absolutePath())
            made.prepend(folder);
        bool done = true;
        QString why;
        for (const QString& folder : made) {
            if (!QDir().mkdir(folder)) {
                done = false;
                why = QDir::toNativeSeparators(folder);
                break;
            }
            m_folders << folder;
        }
        if (done && !QFileInfo(QFileInfo(dst).absolutePath()).isDir()) {
            done = false;
            why = QDir::toNativeSeparators(QFileInfo(dst).absolutePath());
        }
        if (done) {
            QFile in(src);
            done = in.copy(dst);
            if (done)
                m_files << dst;
            else
                why = in.errorString().isEmpty() ? QDir::toNativeSeparators(dst) : in.errorString();
        }
        if (!done) {
            Undo();
            return CoreStatus::Failed(ProjectIds::DataNotCarried, {QDir::toNativeSeparators(src), why});
        }
    }
    return {};
}

void CProjectDataCopy::Undo()
{
    for (const QString& file : m_files)
        QFile::remove(file);
    // Innermost first; a folder that holds anything else stays.
    for (auto it = m_folders.crbegin(); it != m_folders.crend(); ++it)
        QDir().rmdir(*it);
    m_files.clear();
    m_folders.clear();
}
