#pragma once
// The folders of the open project: the folder of its project file and the
// data folder beside the file.
#include "platform/CoreStatus.h"
#include "platform/Types.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// The folder of the open project document's file, with a trailing "/";
// empty when no project is open or its document has no path yet.
QString GetProjectFolder();
// The data folder inside the project folder; empty when that is empty.
QString GetProjectDataFolder();
// The data folder beside a project file; empty for an empty path.
QString DataFolderBeside(const QString& projectFilePath);
// Whether two project files read one data folder: they stand in one folder
// (also through links), and neither path is empty.
bool ShareDataFolder(const QString& projectFileA, const QString& projectFileB);
// The other project files that read the data folder beside a project file:
// the names of the files in its folder, other than the file itself, that
// are project files by what they hold (HoldsProjectFileHead), whatever
// their names, and those named as project files (*.vrn, and files of the
// given file's own extension) even when damaged; by name, firstName, when
// among them, first. Empty for an empty path or a folder that holds no
// other project file.
QStringList OtherProjectFilesBeside(const QString& projectFilePath, const QString& firstName = {});

// Whether the file at path begins as a project file of this program does,
// of any version: the header text, the four lines of the program that
// wrote it, the project's identifier, a version and the project options'
// class. Reads the beginning of a regular file alone (a folder, pipe or
// device is no project file, and is not opened); what it found is kept
// while the file stays as it was.
bool HoldsProjectFileHead(const QString& path);

// The names of the data files (inside the data folder beside it) that a
// project file reads; nothing when the file cannot be read as a project
// file. The project layer installs it (a layer below cannot read a whole
// project file).
using ProjectDataFilesReader = std::function<std::optional<QStringList>(const QString& projectFilePath)>;
ProjectDataFilesReader SetProjectDataFilesReader(ProjectDataFilesReader reader);

// The progress of reading the project files beside one (for the data files
// they read): shown while it lives when there are two or more, each file
// named as its turn comes. When the user cancels, the files left are not
// read: what they read cannot be told then.
class CProgressOverFiles {
public:
    explicit CProgressOverFiles(qsizetype count);
    ~CProgressOverFiles();
    CProgressOverFiles(const CProgressOverFiles&) = delete;
    CProgressOverFiles& operator=(const CProgressOverFiles&) = delete;
    // The next file's turn: false once the user has cancelled the reading.
    bool Next(const QString& projectFileName);

private:
    bool m_shown = false;
    bool m_started = false;
    bool m_cancelled = false;
};

// Which of the other project files of a folder (OtherProjectFilesBeside)
// read which data files, each of them read once when made, and which the
// project file itself reads as saved. A project file that cannot be read
// (damaged, of a newer program) or any file without an installed reader
// counts as a reader of every data file: what it reads cannot be told, so
// nothing of the folder may be taken from it.
class CDataFileReaders {
public:
    explicit CDataFileReaders(const QString& projectFilePath);
    // Whether a new file of that name in the data folder could be read by
    // another project file: one that can be read lists it, or one that
    // cannot be read stands beside and a file of that name is there.
    bool MayBeRead(const QString& dataFileName) const;
    // Whether a new experiment may not take that name: a file (or a link)
    // of that name stands in the data folder, or another project file may
    // read one (MayBeRead). Such a file is never the new experiment's.
    bool Taken(const QString& dataFileName) const;
    // Whether a file of that name stands in the data folder that no project
    // file saved in the folder reads, this one included: each of them could
    // be read and none lists it. Another program may be writing it (a
    // project not saved yet, its recording running).
    bool NoSavedProjectFileReads(const QString& dataFileName) const;
    // The data folder; empty for an empty path.
    const QString& DataFolder() const { return m_dataFolder; }

private:
    struct Reader {
        QString name;
        std::optional<QStringList> files; // nothing: cannot be told
    };
    bool Stands(const QString& dataFileName) const;

    QString m_dataFolder;
    std::vector<Reader> m_readers;
    // What the project file as saved reads; nothing when it cannot be told.
    std::optional<QStringList> m_own;
};
// Makes sure the data folder for a project file path exists (every missing
// folder along it is created; a failure is ignored). FALSE only for an
// empty path.
BOOL MakeProjectDataFolder(const QString& projectFilePath);

// The folder part of a path (up to and including its last "/" or "\").
QString FolderOfPath(const QString& path);
// The file name of a path without folder and extension.
QString BaseNameOfPath(const QString& path);

// A recording set aside beside an experiment's file "<name>.daq" (as older
// versions of the program did with one left by a project that was never
// saved) is named "<name>.discarded.daq", the n-th one (n > 1)
// "<name>.discarded<n>.daq". No experiment's file has a dot before ".daq",
// so these never clash with one.
QString SetAsideRecordingPath(const QString& daqPath, int n);
// Whether a path names such a set-aside recording.
bool IsSetAsideRecording(const QString& path);

// Carries the files of a project's data folder (with its subfolders) to the
// data folder beside another project file, for a save under another folder.
// Nothing is copied when both files share one folder or the first has no
// data folder. A file that stands in the new data folder already is left
// alone when it holds the same bytes; recordings set aside are not
// the project's data and stay behind; one that differs stops the copy before
// anything is written (the other project's data is never overwritten). A
// copy that fails takes back what it made. The original folder is only read.
class CProjectDataCopy {
public:
    // Done, or not done with the message that says why (the file named).
    CoreStatus Copy(const QString& fromProjectFile, const QString& toProjectFile);
    // Removes the files and folders the last copy made (the save failed).
    void Undo();
    // The files the last copy wrote.
    const QStringList& CopiedFiles() const { return m_files; }

private:
    QStringList m_files;
    QStringList m_folders;
};
