#pragma once
// The photographs of a measurement set-up: picture files of one subsystem
// (or measurement) name kept in the project's pictures folder under the
// names "name~n.ext", n from 1 upward. Listing, adding under the first
// free number, and the size a picture is drawn at in its frame.
#include "platform/CoreStatus.h"
#include "platform/Types.h"

#include <QSize>
#include <QString>
#include <QStringList>

namespace DaqPictureIds {
// The name of the pictures folder inside the project data folder.
constexpr UINT FolderName = 6166;
// "%s": a name holding a path separator.
constexpr UINT BadName = 23210;
// "%s": the file that could not be copied into the pictures folder.
constexpr UINT CopyFailed = 23211;
// The question before deleting a picture ("%s": the file).
constexpr UINT DeleteQuestion = 23212;
} // namespace DaqPictureIds

// The pictures folder of the open project; empty without a project folder.
QString DaqPicturesFolder();

// A name a picture may be kept under: one that holds no path separator.
bool IsValidPictureName(const QString& name);
// Whether a file name is "name~" followed by a number and at most one
// extension; the number is given when it is.
bool IsPictureFileOf(const QString& fileName, const QString& name, int* number = nullptr);

// The picture files of the name in the folder (names without folder), in
// the order the file system gives them. A missing folder is created with
// every missing parent (those made go to *made, the outermost first); when
// that fails, or the name is not valid, the list is empty.
QStringList ScanDaqPictures(const QString& folder, const QString& name, QStringList* made = nullptr);

// Copies the file into the folder as "name~n.ext" (the file's extension)
// with the first n whose name is free, never overwriting, written the one
// way; the new file name goes to stored. A missing folder is made with
// every missing parent. Fails with BadName for a name that is not valid and
// with CopyFailed when the copy fails for another reason than a taken name,
// with why below it (the file and the system's reason); the folders made
// for it are removed again and nothing is left of the copy.
CoreStatus AddDaqPicture(const QString& folder, const QString& name, const QString& source, QString& stored);

// Removes the folders (the outermost first, as ScanDaqPictures gives
// them) that are empty, the innermost first: folders made for pictures
// that were never stored.
void RemoveEmptyPictureFolders(const QStringList& made);

// The size a picture of width w and height h is drawn at in the frame: the
// frame's width when the picture is relatively wider than the frame, else
// the frame's height, keeping the picture's aspect (truncated to whole
// pixels). An empty size for a picture or frame without area.
QSize FitPictureSize(int w, int h, const QSize& frame);
