#include "core/project/DataFileReaders.h"

#include "core/elements/ElementLifetime.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqFile.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "core/projectbase/FileStamp.h"
#include "core/projectbase/ProjectFolders.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/Progress.h"
#include "platform/Resources.h"
#include "platform/ScopedHook.h"
#include "platform/UiSink.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <map>

namespace {
void CollectDataFiles(const CMElement* element, QStringList& names)
{
    if (!element)
        return;
    if (const auto* experiment = dynamic_cast<const CDAQExperiment*>(element)) {
        const QString name = CDAQIO::GetDAQFileName(experiment);
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    }
    for (int i = 0; i < element->GetChildCount(); ++i)
        CollectDataFiles(element->GetChild(i), names);
}

// What a project file read gave, kept while the file stays as it was: a
// folder's project files are read at every save otherwise.
struct ReadDataFiles {
    CFileStamp stamp;
    QStringList names;
    CoreStatus status;
};
std::map<QString, ReadDataFiles>& ReadCache()
{
    static std::map<QString, ReadDataFiles> cache;
    return cache;
}
} // namespace

QStringList ReadDataFilesOfProjectFile(const QString& projectFile, CoreStatus& status)
{
    status = CoreStatus();
    const QString key = QFileInfo(projectFile).absoluteFilePath();
    if (const auto it = ReadCache().find(key); it != ReadCache().end()) {
        if (!it->second.stamp.IsEmpty() && !it->second.stamp.ChangedAt(projectFile) && QFileInfo::exists(projectFile)) {
            status = it->second.status;
            return it->second.names;
        }
        ReadCache().erase(it);
    }
    QFile file(projectFile);
    if (!file.open(QIODevice::ReadOnly)) {
        status = CVARNODoc::LoadFailure(QDir::toNativeSeparators(projectFile), file.errorString());
        return {};
    }
    // Read quietly: this is no opening of the project.
    CRecordingProgressSink quietProgress;
    CRecordingUiSink quietUi;
    const CScopedHook noProgress = InstallHook(SetThreadProgressSink, static_cast<IProgressSink*>(&quietProgress));
    const CScopedHook noMessages = InstallHook(SetThreadUiSink, static_cast<IUiSink*>(&quietUi));
    // The project read here is shown nowhere: its elements go unannounced.
    const CElementsShownNowhere unshown;
    QStringList names;
    try {
        // Read from memory: the archive asks its device's size at every
        // count and text, which a file answers by asking the system. A file
        // larger than any project file is read from the file as it is.
        constexpr qint64 kReadInMemory = qint64(512) << 20;
        QByteArray bytes;
        QBuffer memory(&bytes);
        QIODevice* device = &file;
        if (file.size() <= kReadInMemory) {
            bytes = file.readAll();
            memory.open(QIODevice::ReadOnly);
            device = &memory;
        }
        CVARNOProject project;
        CArchive ar(device, CArchive::load, projectFile);
        project.Serialize(ar);
        for (int i = 0; i < project.GetProjectCount(); ++i)
            CollectDataFiles(project.GetProjectAt(i), names);
    } catch (const CArchiveStatusException& e) {
        status = e.Status();
        names.clear();
    } catch (const std::exception& e) {
        status = CVARNODoc::LoadFailure(QDir::toNativeSeparators(projectFile), QString::fromUtf8(e.what()));
        names.clear();
    }
    ReadCache()[key] = ReadDataFiles{CFileStamp::Of(file), names, status};
    return names;
}

QStringList OtherProjectFilesReading(const QString& projectFile, const QStringList& dataFiles, const QString& firstName,
                                     QStringList* unreadable)
{
    QStringList readers;
    if (dataFiles.isEmpty())
        return readers;
    const QDir folder = QFileInfo(projectFile).absoluteDir();
    const QStringList others = OtherProjectFilesBeside(projectFile, firstName);
    CProgressOverFiles progress(others.size());
    for (const QString& other : others) {
        // One not read (the reading cancelled) counts as one that cannot be.
        bool reads = true;
        if (progress.Next(other)) {
            CoreStatus read;
            const QStringList names = ReadDataFilesOfProjectFile(folder.filePath(other), read);
            if (!read.ok() && unreadable) {
                *unreadable << other;
                continue;
            }
            reads = !read.ok();
            for (const QString& name : names)
                reads = reads || dataFiles.contains(name);
        }
        if (reads)
            readers << other;
    }
    return readers;
}

QString ListReadersOfDataFiles(const QStringList& readers, const QStringList& unreadable)
{
    QStringList lines = readers;
    for (const QString& name : unreadable)
        lines << FormatResString(DataFileReaderIds::UnreadableProjectFileMayRead, {name});
    return lines.join(QLatin1Char('\n'));
}
