#include "core/projectbase/ProjectFolders.h"

#include "core/projectbase/OpenProjectDocument.h"
#include "core/projectbase/ProjectIds.h"
#include "platform/Resources.h"

#include <QDir>

#include <algorithm>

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

BOOL MakeProjectDataFolder(const QString& projectFilePath)
{
    if (projectFilePath.isEmpty())
        return FALSE;
    const QString data = DataFolderOf(FolderOfPath(projectFilePath));
    if (!data.isEmpty())
        QDir().mkpath(data + QLatin1Char('/'));
    return TRUE;
}
