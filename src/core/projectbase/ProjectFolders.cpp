#include "core/projectbase/ProjectFolders.h"

#include "core/projectbase/OpenProjectDocument.h"
#include "core/projectbase/ProjectIds.h"
#include "platform/Resources.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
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

QStringList OtherProjectFilesBeside(const QString& projectFilePath, const QString& firstName)
{
    if (projectFilePath.isEmpty())
        return {};
    const QFileInfo file(projectFilePath);
    QStringList patterns{QStringLiteral("*.vrn")};
    if (!file.suffix().isEmpty() && file.suffix().compare(QLatin1String("vrn"), Qt::CaseInsensitive) != 0)
        patterns << QStringLiteral("*.") + file.suffix();
    QStringList names = file.absoluteDir().entryList(patterns, QDir::Files, QDir::Name);
    names.removeAll(file.fileName());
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
    for (const QString& name : OtherProjectFilesBeside(projectFilePath)) {
        Reader reader{name, std::nullopt};
        if (DataFilesReader())
            reader.files = DataFilesReader()(folder + name);
        m_readers.push_back(std::move(reader));
    }
}

bool CDataFileReaders::MayBeRead(const QString& dataFileName) const
{
    const bool there = !m_dataFolder.isEmpty() && QFileInfo::exists(m_dataFolder + QLatin1Char('/') + dataFileName);
    return std::any_of(m_readers.cbegin(), m_readers.cend(),
                       [&](const Reader& r) { return r.files ? r.files->contains(dataFileName) : there; });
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
    // data folder inside the old one is not copied into itself.
    QStringList relative;
    const QDir source(from);
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (!IsInside(file, to) && !IsSetAsideRecording(file))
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
