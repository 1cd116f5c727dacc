#pragma once
// The folders of the open project: the folder of its project file and the
// data folder beside the file.
#include "platform/Types.h"

#include <QString>

// The folder of the open project document's file, with a trailing "/";
// empty when no project is open or its document has no path yet.
QString GetProjectFolder();
// The data folder inside the project folder; empty when that is empty.
QString GetProjectDataFolder();
// Makes sure the data folder for a project file path exists (every missing
// folder along it is created; a failure is ignored). FALSE only for an
// empty path.
BOOL MakeProjectDataFolder(const QString& projectFilePath);

// The folder part of a path (up to and including its last "/" or "\").
QString FolderOfPath(const QString& path);
// The file name of a path without folder and extension.
QString BaseNameOfPath(const QString& path);
