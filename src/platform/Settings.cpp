/*
 * Keeps integer and string settings by name under backslash-separated key paths, with QSettings as
 * the default store. A path goes through SettingsBackend() to OpenKey, and the key it yields is
 * owned by a CZuRegOptions or CHSEARegOptions, whose reads and writes fail until Open has
 * succeeded. The free option functions turn a string id into a value name and open the key afresh
 * for an access to the store. Integer options look first in a session map, guarded by a mutex,
 * whose entries override the store until they are removed.
 */
#include "platform/Settings.h"

#include "platform/HeldOptions.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

#include <QSettings>

#include <map>
#include <mutex>

namespace {
// Not owned; while it is null, SettingsBackend() falls back to its own default object.
ISettingsBackend* g_backend = nullptr;
QString g_appName = QStringLiteral("VARNO");

// A key kept as a QSettings group; value names are stored as they stand.
class CQSettingsKey : public ISettingsKey {
public:
    explicit CQSettingsKey(const QString& group)
        : m_settings(QSettings::IniFormat, QSettings::UserScope, QString::fromLatin1(kRegistryKey), QStringLiteral("VARNO"))
    {
        // The group stays open for the life of the object, so the names given to the read and
        // write methods are relative to it.
        m_settings.beginGroup(group);
    }
    // OpenKey asks this once after construction, so that a store that cannot be read or written
    // counts as a key that does not open.
    bool Usable() { return m_settings.status() == QSettings::NoError && m_settings.isWritable(); }
    bool WriteDWord(const QString& name, int value) override
    {
        m_settings.setValue(name, value);
        // Writing out at once lets the status below tell whether this value reached the file,
        // rather than leaving a failure to a later flush.
        m_settings.sync();
        return m_settings.status() == QSettings::NoError;
    }
    bool WriteString(const QString& name, const QString& text) override
    {
        // Strings are kept marked so that they never read as numbers.
        m_settings.setValue(name, QStringList{QStringLiteral("sz"), text});
        m_settings.sync();
        return m_settings.status() == QSettings::NoError;
    }
    // Gives nothing for a missing value, for a marked string and for text that is no whole number.
    std::optional<int> ReadDWord(const QString& name) override
    {
        const QVariant v = m_settings.value(name);
        if (!v.isValid() || v.typeId() == QMetaType::QStringList)
            return std::nullopt;
        bool ok = false;
        // An INI file gives plain values back as text, so the number is parsed here rather than
        // taken by its type.
        const qlonglong n = v.toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        // Keeps the low 32 bits: 4294967295 comes back as -1, and -5 stays -5.
        return static_cast<int>(static_cast<std::uint32_t>(n));
    }
    std::optional<QString> ReadString(const QString& name) override
    {
        const QVariant v = m_settings.value(name);
        if (!v.isValid())
            return std::nullopt;
        if (v.typeId() == QMetaType::QStringList) {
            const QStringList l = v.toStringList();
            // Both the length and the marker must match what WriteString stores; another list is
            // not taken for a string.
            if (l.size() == 2 && l[0] == QLatin1String("sz"))
                return l[1];
            return std::nullopt;
        }
        return std::nullopt; // a 32-bit value is not a string
    }

private:
    QSettings m_settings;
};

// QSettings separates nested groups with '/', so "Software\Orvanne" becomes "Software/Orvanne".
QString GroupOf(const QString& keyPath)
{
    QString g = keyPath;
    g.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return g;
}
} // namespace

std::unique_ptr<ISettingsKey> CQSettingsBackend::OpenKey(const QString& path)
{
    if (path.isEmpty())
        return nullptr;
    auto key = std::make_unique<CQSettingsKey>(GroupOf(path));
    if (!key->Usable())
        return nullptr;
    return key;
}

ISettingsBackend& SettingsBackend()
{
    // Built on the first call, and kept even while another backend is installed, so that a null
    // g_backend can return to it.
    static CQSettingsBackend defaultBackend;
    return g_backend ? *g_backend : defaultBackend;
}

// The returned pointer may be null, which means the default was in use; passing it in again
// restores that state.
ISettingsBackend* SetSettingsBackend(ISettingsBackend* backend)
{
    ISettingsBackend* before = g_backend;
    g_backend = backend;
    return before;
}

QString AppName() { return g_appName; }
void SetAppName(const QString& name) { g_appName = name; }

// CZuRegOptions

CZuRegOptions::CZuRegOptions(const QString& keyPath)
    : m_keyPath(keyPath.isEmpty()
                    ? QStringLiteral("Software\\%1\\%2\\Settings").arg(QString::fromLatin1(kRegistryKey), AppName())
                    : keyPath)
{
}

CZuRegOptions::~CZuRegOptions() { m_key.Close(); }

// May be called again: a new key replaces the one held. After a failure m_open is FALSE, and the
// reads and writes test that flag before they touch the key.
BOOL CZuRegOptions::Open()
{
    auto key = SettingsBackend().OpenKey(m_keyPath);
    if (!key) {
        AfxMessageBox(Ids::RegistryOpenFailed, MB_ICONERROR);
        m_open = FALSE;
        return FALSE;
    }
    m_key.Reset(std::move(key));
    m_open = TRUE;
    return TRUE;
}

BOOL CZuRegOptions::WriteDWord(const char* name, int value)
{
    return m_open && m_key.Get()->WriteDWord(QString::fromUtf8(name), value) ? TRUE : FALSE;
}

BOOL CZuRegOptions::WriteString(const char* name, const char* text)
{
    return m_open && m_key.Get()->WriteString(QString::fromUtf8(name), QString::fromUtf8(text)) ? TRUE : FALSE;
}

// A stored -1 looks the same as a failure here; the ReadDWord overload with a pointer tells them
// apart.
int CZuRegOptions::ReadDWordValue(const char* name)
{
    if (!m_open)
        return -1;
    return m_key.Get()->ReadDWord(QString::fromUtf8(name)).value_or(-1);
}

// Leaves *value untouched when it gives FALSE.
BOOL CZuRegOptions::ReadDWord(const char* name, int* value)
{
    if (!m_open)
        return FALSE;
    auto v = m_key.Get()->ReadDWord(QString::fromUtf8(name));
    if (!v)
        return FALSE;
    *value = *v;
    return TRUE;
}

BOOL CZuRegOptions::ReadString(const char* name, QString& text)
{
    if (!m_open)
        return FALSE;
    auto v = m_key.Get()->ReadString(QString::fromUtf8(name));
    if (!v)
        return FALSE;
    // The store reads at most 256 bytes.
    QByteArray bytes = v->toUtf8();
    // The limit counts UTF-8 bytes, not characters: 300 ASCII letters come back as the first 255.
    if (bytes.size() > 255)
        bytes.truncate(255);
    text = QString::fromUtf8(bytes);
    return TRUE;
}

namespace {
const QString kMakerKey = QStringLiteral("Software\\Orvanne");

// The fallback serves both a key that does not open and a value that is absent. A stored -1 is
// returned as it is, since success is reported apart from the value.
int ReadMakerValue(const char* name, int fallback)
{
    CZuRegOptions reg(kMakerKey);
    if (!reg.Open())
        return fallback;
    int v = 0;
    if (!reg.ReadDWord(name, &v))
        return fallback;
    return v;
}

void WriteMakerValue(const char* name, int value)
{
    CZuRegOptions reg(kMakerKey);
    if (reg.Open())
        reg.WriteDWord(name, value);
}
} // namespace

int ReadLanguage() { return ReadMakerValue("Language", Language::English); }
void WriteLanguage(int language) { WriteMakerValue("Language", language); }
int ReadAutoCheckLastVer() { return ReadMakerValue("AutoCheckLastVer", 1); }
void WriteAutoCheckLastVer(int value) { WriteMakerValue("AutoCheckLastVer", value); }

// CHSEARegOptions

CHSEARegOptions::CHSEARegOptions()
{
    // The path comes from a resource, with a built-in format when that cannot be loaded; either
    // way the registry key name fills the placeholder.
    QString format;
    if (!LoadResString(Ids::OptionKeyPath, format))
        format = QStringLiteral("Software\\%s\\VARNO\\Settings");
    m_keyPath = Sprintf(format, {QString::fromLatin1(kRegistryKey)});
}

CHSEARegOptions::~CHSEARegOptions() { m_key.Close(); }

int CHSEARegOptions::Open()
{
    auto key = SettingsBackend().OpenKey(m_keyPath);
    if (!key) {
        AfxMessageBox(Ids::RegistryOpenFailed, MB_ICONERROR);
        m_open = 0;
        return 0;
    }
    m_key.Reset(std::move(key));
    m_open = 1;
    return 1;
}

int CHSEARegOptions::SetDWord(const char* name, int value)
{
    return m_open && m_key.Get()->WriteDWord(QString::fromUtf8(name), value) ? 1 : 0;
}

int CHSEARegOptions::SetString(const char* name, const char* text)
{
    return m_open && m_key.Get()->WriteString(QString::fromUtf8(name), QString::fromUtf8(text)) ? 1 : 0;
}

int CHSEARegOptions::GetDWord(const char* name)
{
    if (!m_open)
        return -1;
    return m_key.Get()->ReadDWord(QString::fromUtf8(name)).value_or(-1);
}

std::optional<QString> CHSEARegOptions::GetString(const char* name)
{
    if (!m_open)
        return std::nullopt;
    return m_key.Get()->ReadString(QString::fromUtf8(name));
}

// Option accessors

namespace {
// Opens the option store and loads the value name of a string id; false
// when either fails.
bool OpenOption(CHSEARegOptions& reg, UINT id, QByteArray& name)
{
    // The key is opened before the name is loaded, so a key that does not open shows its message
    // whatever the id. An empty name is refused, since it would name no value.
    if (!reg.Open())
        return false;
    QString text;
    if (!LoadResString(id, text) || text.isEmpty())
        return false;
    name = text.toUtf8();
    return true;
}
} // namespace

namespace {
// The options held for the session; read from worker threads too.
std::mutex g_heldMutex;
std::map<UINT, int> g_held;

// Returns a copy made under the lock, so the caller needs no lock to use it.
std::optional<int> HeldOption(UINT id)
{
    const std::lock_guard<std::mutex> lock(g_heldMutex);
    const auto found = g_held.find(id);
    return found == g_held.end() ? std::nullopt : std::optional<int>(found->second);
}
} // namespace

// Swaps the held value under one lock: a value replaces the entry, nothing removes it, and the
// former state is returned. Passing that result back restores what was there, including the case
// of no entry.
std::optional<int> HoldOptionInt(UINT id, std::optional<int> value)
{
    const std::lock_guard<std::mutex> lock(g_heldMutex);
    std::optional<int> before;
    if (const auto found = g_held.find(id); found != g_held.end()) {
        before = found->second;
        g_held.erase(found);
    }
    if (value)
        g_held[id] = *value;
    return before;
}

CScopedHook HoldOptionIntForSession(UINT id, int value)
{
    return InstallHook([id](std::optional<int> held) { return HoldOptionInt(id, held); }, std::optional<int>(value));
}

// A held value is returned as it is, even -1. From the store, -1 means missing and becomes 0, so
// this cannot tell an unset option from one set to 0; ReadOptionInt can.
int GetOptionInt(UINT id)
{
    if (const std::optional<int> held = HeldOption(id))
        return *held;
    CHSEARegOptions reg;
    QByteArray name;
    if (!OpenOption(reg, id, name))
        return 0;
    int v = reg.GetDWord(name.constData());
    return v == -1 ? 0 : v;
}

// When the key or the name fails to load, *value is left alone; when the value itself is missing,
// *value becomes -1 and the result is FALSE.
BOOL ReadOptionInt(UINT id, int* value)
{
    if (const std::optional<int> held = HeldOption(id)) {
        *value = *held;
        return TRUE;
    }
    CHSEARegOptions reg;
    QByteArray name;
    if (!OpenOption(reg, id, name))
        return FALSE;
    *value = reg.GetDWord(name.constData());
    return *value != -1 ? TRUE : FALSE;
}

BOOL ReadOptionString(UINT id, QString& text)
{
    CHSEARegOptions reg;
    QByteArray name;
    if (!OpenOption(reg, id, name))
        return FALSE;
    auto v = reg.GetString(name.constData());
    if (!v) {
        // The text is emptied only when the value is missing; if the key or name could not be
        // loaded, it keeps its old content.
        text.clear();
        return FALSE;
    }
    text = *v;
    return TRUE;
}

BOOL WriteOptionString(UINT id, const char* text)
{
    CHSEARegOptions reg;
    QByteArray name;
    return OpenOption(reg, id, name) ? reg.SetString(name.constData(), text) : FALSE;
}

BOOL WriteOptionInt(UINT id, int value)
{
    // The held value would hide the new one from later reads, so it goes first. It is gone even if
    // the store then refuses the write.
    HoldOptionInt(id, std::nullopt);
    CHSEARegOptions reg;
    QByteArray name;
    return OpenOption(reg, id, name) ? reg.SetDWord(name.constData(), value) : FALSE;
}
