#pragma once
// Helpers shared by the tests: archive bytes, temporary settings, the
// English bundle, a recording UI sink.
#include "platform/Archive.h"
#include "platform/Progress.h"
#include "platform/ScopedHook.h"
#include "platform/Settings.h"
#include "platform/UiSink.h"

#include <QBuffer>
#include <QByteArray>
#include <QTemporaryDir>
#include <functional>
#include <initializer_list>
#include <memory>

namespace testing_support {

// The path of the tests' data folder (tests/data) followed by the given tail,
// such as "/models/small_car.xml".
QString TestDataPath(const char* tail = "");

// Builds little-endian byte sequences by hand.
class Bytes {
public:
    Bytes& u8(unsigned v) { m_data.append(static_cast<char>(v & 0xFF)); return *this; }
    Bytes& u16(unsigned v) { u8(v); u8(v >> 8); return *this; }
    Bytes& u32(std::uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); return *this; }
    Bytes& i32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
    Bytes& f32(float v) { std::uint32_t u; std::memcpy(&u, &v, 4); return u32(u); }
    Bytes& f64(double v) { std::uint64_t u; std::memcpy(&u, &v, 8); u32(u & 0xFFFFFFFFu); return u32(u >> 32); }
    Bytes& raw(const char* s) { m_data.append(s); return *this; }
    Bytes& raw(const QByteArray& b) { m_data.append(b); return *this; }
    // A counted string of fewer than 255 bytes.
    Bytes& str(const char* s) { u8(static_cast<unsigned>(std::strlen(s))); return raw(s); }
    // A new-class record: 0xFFFF, schema, name length, name.
    Bytes& newClass(unsigned schema, const char* name)
    {
        u16(0xFFFF);
        u16(schema);
        u16(static_cast<unsigned>(std::strlen(name)));
        return raw(name);
    }
    // A reference to the class record at that map index.
    Bytes& classRef(unsigned index) { return u16(0x8000 | index); }
    const QByteArray& data() const { return m_data; }
    operator QByteArray() const { return m_data; }

private:
    QByteArray m_data;
};

// Runs fn with a storing archive and gives the bytes written.
QByteArray Store(const std::function<void(CArchive&)>& fn);
// Runs fn with a loading archive over the bytes; fails the test when bytes are left over and expectAllRead.
void Load(const QByteArray& bytes, const std::function<void(CArchive&)>& fn, bool expectAllRead = true);

// Points the settings store at a fresh temporary folder for the life of the object,
// installs the English bundle and a recording UI sink.
class TestEnvironment {
public:
    TestEnvironment();
    TestEnvironment(const TestEnvironment&) = delete;
    TestEnvironment& operator=(const TestEnvironment&) = delete;
    CRecordingUiSink& ui() { return m_ui; }
    CRecordingProgressSink& progress() { return m_progress; }
    QString tempPath() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    CRecordingUiSink m_ui;
    CRecordingProgressSink m_progress;
    CHookInstallations m_sinks;
};

// Loads the English bundle into use (once); false when it is missing.
bool UseEnglishBundle();

// Lets this process write files of at most a number of bytes for one scope,
// as a full disk would: a write beyond fails (it raises no signal).
class FileSizeLimit {
public:
    explicit FileSizeLimit(long long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    long long m_soft;
    void (*m_signal)(int);
};

} // namespace testing_support
