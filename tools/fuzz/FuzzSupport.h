#pragma once
// What the fuzz targets share: a quiet program (message boxes answered
// without a trace, no progress), and a temporary folder for readers that
// take a path.
#include <QByteArray>
#include <QString>

class CoreStatus;

#include <cstddef>
#include <cstdint>

namespace fuzz {

// Sets the program up once (later calls do nothing).
void Init();

// The target's temporary folder (made at the first call, removed at exit).
QString Folder();

// Writes the bytes to the file of that name in the temporary folder and
// gives its path.
QString WriteFile(const QString& name, const std::uint8_t* data, std::size_t size);
QString WriteFile(const QString& name, const QByteArray& bytes);
// Writes the bytes to that path.
void WritePath(const QString& path, const std::uint8_t* data, std::size_t size);

// Formats every message of a status as the user would be shown it (the
// text with its arguments, the detail, each follow-on message), so that
// values read from the input pass through message formatting.
void Tell(const CoreStatus& status);

// The path of the tests' data folder followed by the given tail.
QString TestDataPath(const char* tail = "");

// The input as a byte array that does not copy it.
inline QByteArray Bytes(const std::uint8_t* data, std::size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

} // namespace fuzz
