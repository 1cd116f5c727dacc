#include "core/experiment/DaqPictures.h"

#include "platform/NumberText.h"
#include "core/projectbase/ProjectFolders.h"
#include "platform/Resources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace DaqPictureIds;

QString DaqPicturesFolder()
{
    const QString data = GetProjectDataFolder();
    return data.isEmpty() ? QString() : QDir(data).filePath(ResString(FolderName));
}

bool IsValidPictureName(const QString& name)
{
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

bool IsPictureFileOf(const QString& fileName, const QString& name, int* number)
{
    static const QRegularExpression tail(QStringLiteral("^~(\\d+)(\\.[^.]*)?$"));
    if (!IsValidPictureName(name) || !fileName.startsWith(name))
        return false;
    const QRegularExpressionMatch m = tail.match(QStringView(fileName).mid(name.size()));
    if (!m.hasMatch())
        return false;
    if (number)
        *number = number_text::ReadInt(m.captured(1), number_text::kWholeField).value_or(0);
    return true;
}

QStringList ScanDaqPictures(const QString& folder, const QString& name)
{
    QStringList files;
    if (folder.isEmpty() || !IsValidPictureName(name) || !QDir().mkpath(folder))
        return files;
    const QDir dir(folder);
    for (const QString& file : dir.entryList(QDir::Files | QDir::Hidden, QDir::Unsorted))
        if (IsPictureFileOf(file, name))
            files.append(file);
    return files;
}

CoreStatus AddDaqPicture(const QString& folder, const QString& name, const QString& source, QString& stored)
{
    if (!IsValidPictureName(name))
        return CoreStatus::Failed(BadName, {name});
    const QString suffix = QFileInfo(source).suffix();
    const QString extension = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    const QDir dir(folder);
    if (folder.isEmpty() || !QFileInfo(source).isFile())
        return CoreStatus::Failed(CopyFailed, {source});
    for (int n = 1; n > 0; ++n) {
        const QString file = QStringLiteral("%1~%2%3").arg(name).arg(n).arg(extension);
        const QString target = dir.filePath(file);
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            continue;
        if (QFile::copy(source, target)) {
            stored = file;
            return {};
        }
        // Taken in the meantime: the next number; else the copy itself failed.
        if (!QFileInfo::exists(target))
            break;
    }
    return CoreStatus::Failed(CopyFailed, {source});
}

QSize FitPictureSize(int w, int h, const QSize& frame)
{
    if (w <= 0 || h <= 0 || frame.width() <= 0 || frame.height() <= 0)
        return {};
    const double x = static_cast<double>(w) / h;
    const double aspect = static_cast<double>(frame.width()) / frame.height();
    if (x > aspect)
        return QSize(frame.width(), static_cast<int>(frame.width() / x));
    return QSize(static_cast<int>(x * frame.height()), frame.height());
}
