/*
 * Keeps numbered copies of picture files in a project folder and fits a picture into its frame.
 * Adding and listing both make the folder first and note which levels they made, so that folders
 * left empty can be removed again. AddDaqPicture claims a free number with an empty file, lets
 * CopyPictureBytes put the bytes there, and takes the file and the new folders back on a failure.
 * IsPictureFileOf recognises the names that AddDaqPicture builds, so the two must change together.
 */
#include "core/experiment/DaqPictures.h"

#include "core/elements/StdioFile.h"
#include "platform/NumberText.h"
#include "core/projectbase/ProjectFolders.h"
#include "platform/Format.h"
#include "platform/Resources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace DaqPictureIds;

QString DaqPicturesFolder()
{
    // The empty result matters to the callers: both ScanDaqPictures and AddDaqPicture refuse an
    // empty folder.
    const QString data = GetProjectDataFolder();
    return data.isEmpty() ? QString() : QDir(data).filePath(ResString(FolderName));
}

bool IsValidPictureName(const QString& name)
{
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

bool IsPictureFileOf(const QString& fileName, const QString& name, int* number)
{
    // Tested against what follows the name: "~12.jpg" and "~12" match with number 12, "~12.tar.gz"
    // does not, as the extension may hold no second dot.
    static const QRegularExpression tail(QStringLiteral("^~(\\d+)(\\.[^.]*)?$"));
    // The prefix alone is not enough: for the name "Fan", the file "Fan2~1.jpg" passes here but
    // leaves "2~1.jpg", which the pattern refuses.
    if (!IsValidPictureName(name) || !fileName.startsWith(name))
        return false;
    const QRegularExpressionMatch m = tail.match(QStringView(fileName).mid(name.size()));
    if (!m.hasMatch())
        return false;
    // Digits that ReadInt gives no value for are reported as 0, and the file still counts as one
    // of the name's.
    if (number)
        *number = number_text::ReadInt(m.captured(1), number_text::kWholeField).value_or(0);
    return true;
}

namespace {

// Makes the folder with every missing parent; the folders made go to made,
// the outermost first. False when one could not be made (those made are
// removed again).
bool MakePictureFolder(const QString& folder, QStringList& made)
{
    QStringList missing;
    // Walks up from the folder to the first level that exists. Prepending puts the outermost level
    // first, the order mkdir needs, since it makes one level at a time.
    for (QString at = QDir::cleanPath(QDir(folder).absolutePath()); !QFileInfo::exists(at);
         at = QFileInfo(at).absolutePath()) {
        missing.prepend(at);
        // A root is its own parent, so without this stop a root that does not exist would keep the
        // loop going forever.
        if (QFileInfo(at).absolutePath() == at)
            break;
    }
    QStringList madeHere;
    for (const QString& dir : missing) {
        if (!QDir().mkdir(dir)) {
            RemoveEmptyPictureFolders(madeHere);
            return false;
        }
        madeHere << dir;
    }
    // Handed over only once every level is made, so made gains nothing from an attempt that was
    // rolled back.
    made << madeHere;
    // The path may have existed all along as a plain file, which is no use as a folder.
    return QFileInfo(folder).isDir();
}

// The picture's bytes, copied the one way into target: done, or failed with
// the file and the system's reason (nothing left of it).
CoreStatus CopyPictureBytes(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return CoreStatus::Failed(CopyFailed, {source}).WithDetail(in.errorString());
    return WriteFileWith(target, [&](CStdioFile& out) {
        constexpr qint64 kBlock = 1 << 20;
        while (!in.atEnd()) {
            const QByteArray block = in.read(kBlock);
            // An empty block alone does not tell of a failure; the device's error state does.
            if (block.isEmpty() && in.error() != QFileDevice::NoError)
                return CoreStatus::Failed(CopyFailed, {source}).WithDetail(in.errorString());
            if (CoreStatus written = out.Write(block); !written.ok())
                return written; // the file and the system's reason
        }
        return CoreStatus();
    });
}

} // namespace

QStringList ScanDaqPictures(const QString& folder, const QString& name, QStringList* made)
{
    QStringList files;
    QStringList madeHere;
    if (folder.isEmpty() || !IsValidPictureName(name) || !MakePictureFolder(folder, madeHere))
        return files;
    if (made)
        *made << madeHere;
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
    // Only the part after the last dot is kept: "a.tar.gz" is stored as "name~1.gz", which
    // IsPictureFileOf accepts.
    const QString suffix = QFileInfo(source).suffix();
    const QString extension = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    const QDir dir(folder);
    // An empty folder is refused because QDir would take it for the current directory.
    if (folder.isEmpty() || !QFileInfo(source).isFile())
        return CoreStatus::Failed(CopyFailed, {source});
    QStringList made;
    if (!MakePictureFolder(folder, made))
        return CoreStatus::Failed(CopyFailed, {source}).WithDetail(QDir::toNativeSeparators(folder));
    CoreStatus failed = CoreStatus::Failed(CopyFailed, {source});
    for (int n = 1; n > 0; ++n) {
        const QString file = QStringLiteral("%1~%2%3").arg(name).arg(n).arg(extension);
        const QString target = dir.filePath(file);
        // exists() follows links, so a link whose target is gone looks like a free name; the
        // second test keeps it from being used.
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            continue;
        // The name is taken first, so that no file of that name that came
        // in the meantime is written over; the bytes then take its place.
        QFile taken(target);
        // NewOnly makes the open fail when the file exists, so testing and claiming the name are
        // one step.
        if (!taken.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // Taken in the meantime: the next number; else the folder
            // refuses the file.
            if (QFileInfo::exists(target))
                continue;
            failed = failed.WithDetail(FormatResString(FileWriteIds::NotWritten,
                                                       {QDir::toNativeSeparators(target), taken.errorString()}));
            break;
        }
        taken.close();
        const CoreStatus copied = CopyPictureBytes(source, target);
        if (copied.ok()) {
            stored = file;
            return {};
        }
        // The claimed file would otherwise stay behind as an empty picture and use up its number.
        QFile::remove(target);
        // A read failure already names the source and is passed on as it is; a failure with
        // another id becomes the detail below CopyFailed.
        failed = copied.id() == CopyFailed ? copied : failed.WithDetail(copied.Text());
        break;
    }
    RemoveEmptyPictureFolders(made);
    return failed;
}

void RemoveEmptyPictureFolders(const QStringList& made)
{
    // Goes backwards because a parent is empty only after its child is gone.
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        QDir().rmdir(*it); // only an empty folder goes
}

QSize FitPictureSize(int w, int h, const QSize& frame)
{
    if (w <= 0 || h <= 0 || frame.width() <= 0 || frame.height() <= 0)
        return {};
    // In a 200 x 100 frame (aspect 2), a 1600 x 400 picture has x = 4 and becomes 200 x 50, while
    // a 4000 x 3000 one has x = 1.33 and becomes 133 x 100.
    const double x = static_cast<double>(w) / h;
    const double aspect = static_cast<double>(frame.width()) / frame.height();
    if (x > aspect)
        return QSize(frame.width(), static_cast<int>(frame.width() / x));
    return QSize(static_cast<int>(x * frame.height()), frame.height());
}
