#pragma once
// Which project files read which data files: a project file's experiments
// each read one file of the data folder beside it (CDAQIO::GetDAQFileName),
// so the experiments stored in a project file name the data files it shows.
#include "platform/CoreStatus.h"
#include "platform/Types.h"

#include <QString>
#include <QStringList>

namespace DataFileReaderIds {
// "%s": a project file of the folder that could not be read, named among
// those that read data files: it may read them.
constexpr UINT UnreadableProjectFileMayRead = 7936;
} // namespace DataFileReaderIds

// The names of the data files the experiments of a project file read (in
// the data folder beside it), read from the file alone without opening it
// as the project: no window, message or progress comes of it. Fills status
// (done, or failed with why the file cannot be read) and gives the names,
// each once, in the order of the experiments (none when it cannot be read).
QStringList ReadDataFilesOfProjectFile(const QString& projectFile, CoreStatus& status);

// The other project files beside projectFile (OtherProjectFilesBeside) that
// read any of the data files named (names in the data folder beside it);
// firstName, when among them, comes first. A project file that cannot be
// read may read them (nothing tells that it does not): with unreadable it is
// named there instead, else it is counted among them; so are those left
// unread when the user cancels the reading (its progress is shown over two
// or more). Empty when dataFiles is.
QStringList OtherProjectFilesReading(const QString& projectFile, const QStringList& dataFiles,
                                     const QString& firstName = {}, QStringList* unreadable = nullptr);

// The project files that read data files, as the questions name them, one a
// line: the readers, then each project file that could not be read, said so
// (UnreadableProjectFileMayRead).
QString ListReadersOfDataFiles(const QStringList& readers, const QStringList& unreadable);
