#pragma once
// The settings store in place of the registry: keys below the user's root
// ("Software\Orvanne", the option key) holding 32-bit and string values,
// over QSettings. Tests point QSettings at a temporary folder or swap in a
// backend that fails to open.
#include "platform/Types.h"

#include <QString>
#include <memory>
#include <optional>

// One open key of the store.
class ISettingsKey {
public:
    virtual ~ISettingsKey() = default;
    virtual bool WriteDWord(const QString& name, int value) = 0;
    virtual bool WriteString(const QString& name, const QString& text) = 0;
    virtual std::optional<int> ReadDWord(const QString& name) = 0;
    virtual std::optional<QString> ReadString(const QString& name) = 0;
};

class ISettingsBackend {
public:
    virtual ~ISettingsBackend() = default;
    // Creates or opens a key ("Software\Orvanne"); null when it cannot.
    virtual std::unique_ptr<ISettingsKey> OpenKey(const QString& path) = 0;
};

// The store in QSettings (organisation "Orvanne", INI format in the user's
// configuration folder).
class CQSettingsBackend : public ISettingsBackend {
public:
    std::unique_ptr<ISettingsKey> OpenKey(const QString& path) override;
};

// A store whose keys never open.
class CFailingSettingsBackend : public ISettingsBackend {
public:
    std::unique_ptr<ISettingsKey> OpenKey(const QString&) override { return nullptr; }
};

// The backend in use (a CQSettingsBackend until another is installed).
ISettingsBackend& SettingsBackend();
// Installs a backend (not owned; null restores the default); returns the one before.
ISettingsBackend* SetSettingsBackend(ISettingsBackend* backend);

// Owns one open key.
class CRegKeyHolder {
public:
    CRegKeyHolder() = default;
    explicit CRegKeyHolder(std::unique_ptr<ISettingsKey> key) : m_key(std::move(key)) {}
    void Close() { m_key.reset(); }
    void Reset(std::unique_ptr<ISettingsKey> key) { m_key = std::move(key); }
    ISettingsKey* Get() const { return m_key.get(); }
    bool IsOpen() const { return m_key != nullptr; }

private:
    std::unique_ptr<ISettingsKey> m_key;
};

// The application's registry key name and application name.
constexpr const char* kRegistryKey = "Orvanne";
QString AppName();
void SetAppName(const QString& name);

// A key of the store, with the maker-level values "Language" and
// "AutoCheckLastVer" read through it.
class CZuRegOptions {
public:
    // Without a path: "Software\<registry key>\<application name>\Settings".
    explicit CZuRegOptions(const QString& keyPath = QString());
    virtual ~CZuRegOptions();

    // Opens the key; shows message 12302 and gives FALSE when it cannot.
    BOOL Open();
    BOOL WriteDWord(const char* name, int value);
    BOOL WriteString(const char* name, const char* text);
    // The value, or -1 when not open or the value cannot be read.
    int ReadDWordValue(const char* name);
    BOOL ReadDWord(const char* name, int* value);
    BOOL ReadString(const char* name, QString& text);

    bool IsOpen() const { return m_open; }
    const QString& KeyPath() const { return m_keyPath; }

private:
    BOOL m_open = FALSE;
    QString m_keyPath;
    CRegKeyHolder m_key;
};

int ReadLanguage();
void WriteLanguage(int language);
int ReadAutoCheckLastVer();
void WriteAutoCheckLastVer(int value);

// The store of the program's options: the key of resource string 6187
// formatted with the registry key.
class CHSEARegOptions {
public:
    CHSEARegOptions();
    virtual ~CHSEARegOptions();

    int Open();
    int SetDWord(const char* name, int value);
    int SetString(const char* name, const char* text);
    // -1 when not open or the value cannot be read.
    int GetDWord(const char* name);
    // The text, or nothing when not open or the value cannot be read.
    std::optional<QString> GetString(const char* name);

    bool IsOpen() const { return m_open != 0; }
    const QString& KeyPath() const { return m_keyPath; }

private:
    QString m_keyPath;
    CRegKeyHolder m_key;
    int m_open = 0;
};

// Option accessors by string id: the value name is the text of the string.
int GetOptionInt(UINT id);
BOOL ReadOptionInt(UINT id, int* value);
BOOL ReadOptionString(UINT id, QString& text);
BOOL WriteOptionString(UINT id, const char* text);
BOOL WriteOptionInt(UINT id, int value);
