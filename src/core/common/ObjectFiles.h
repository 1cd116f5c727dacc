#pragma once
// Copies and files of serialisable objects, the program's folder and
// version texts.
#include "platform/CoreStatus.h"
#include "platform/Types.h"

#include <QString>

class CObject;

// A new, independent copy of the object with all its owned data, made
// through an archive in memory; null for a null or non-serialisable object
// or when the copy fails. The caller owns the copy.
CObject* DuplicateViaArchive(const CObject* object);

// Writes the object (class record and data) to the file the one way
// (CStdioFile::Commit), replacing it only when the whole write succeeded.
// Failed for a null object or empty path, a file that cannot be written, or
// any failure while writing (failed with nothing to tell); a file the
// system refused fails with the file and the system's reason.
CoreStatus WriteObjectToFile(const CObject* object, const QString& path);

// Reads one object written by WriteObjectToFile; null for an empty path, a
// missing file or any failure while reading. The caller owns the object.
CObject* ReadObjectFromFile(const QString& path);

// The folder of the program file, without a trailing separator.
QString GetModuleFolder();

// "%d.%d.%d" of the program's product version; empty without a version.
QString GetProductVersionText();

// Reads a version text of the form "1.1.1 build(0040)": the part before
// " build(" split at "." into the first three numbers, the build number
// (with ")" trimmed from its right) into the fourth; each number is the
// leading decimal integer of its piece (0 when it has none). Numbers that
// the text does not hold stay -1. TRUE when the text had both parts.
BOOL ParseVersionText(const QString& text, int& major, int& minor, int& patch, int& build);

// The text after tag + separator up to the next line end (or the end of the
// text) when the first occurrence of the tag is followed directly by the
// separator; empty otherwise. A CR before the line feed is not part of the
// value.
QString ExtractTaggedValue(const QString& text, const QString& tag, const QString& separator);
