/*
 * Loads one language's string table from a binary resource file and serves its texts by id.
 * SetLanguage mounts and parses the file, makes it the bundle in use, then notes the language,
 * runs the reload hook and stores the setting. The lookups read that one shared bundle and give an
 * empty text when there is none.
 */
#include "platform/Resources.h"

#include "platform/Settings.h"
#include "platform/UiSink.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QResource>
#include <atomic>
#include <cstdio>

namespace {
std::unique_ptr<CResourceBundle> g_bundle;
std::atomic<int> g_mountCounter{0};
} // namespace

// An empty path marks a bundle that mounted nothing: one made from strings in memory, or one whose
// registration failed.
CResourceBundle::~CResourceBundle()
{
    // At exit Qt's resource registry may already be gone: unmount only while
    // the application runs (a language switch).
    if (!m_path.isEmpty() && QCoreApplication::instance())
        QResource::unregisterResource(m_path, QStringLiteral("/") + m_root);
}

std::map<UINT, QString> CResourceBundle::ParseStringTable(const QByteArray& data)
{
    std::map<UINT, QString> out;
    const QString text = QString::fromUtf8(data);
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        // Skips a line without a tab (-1) and one that starts with it (0), since neither has an
        // id.
        if (tab <= 0)
            continue;
        bool ok = false;
        const QString idText = line.left(tab).trimmed();
        // "0xE000" gives 57344 and "6187" gives 6187; an id that is no number or does not fit
        // leaves ok false, and its line is skipped.
        const UINT id = idText.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? idText.mid(2).toUInt(&ok, 16)
                                                                                      : idText.toUInt(&ok, 10);
        if (!ok)
            continue;
        QString value;
        // The text is not trimmed: blanks and further tabs after the first tab belong to it.
        const QString raw = line.mid(tab + 1);
        for (qsizetype i = 0; i < raw.size(); ++i) {
            // A backslash takes the next character with it, so two backslashes and an n give one
            // backslash and an n, not a line break. A backslash at the very end stays as it is.
            if (raw[i] == QLatin1Char('\\') && i + 1 < raw.size()) {
                const QChar c = raw[++i];
                if (c == QLatin1Char('n'))
                    value += QLatin1Char('\n');
                else if (c == QLatin1Char('t'))
                    value += QLatin1Char('\t');
                else if (c == QLatin1Char('r'))
                    value += QLatin1Char('\r');
                else
                    value += c;
            } else {
                value += raw[i];
            }
        }
        // When an id is repeated, the last line wins.
        out[id] = value;
    }
    return out;
}

std::unique_ptr<CResourceBundle> CResourceBundle::Load(const QString& path)
{
    if (!QFile::exists(path))
        return nullptr;
    std::unique_ptr<CResourceBundle> b(new CResourceBundle);
    // Each load gets a mount prefix of its own, so a new bundle can be mounted while the one in
    // use still is, even from the same file.
    b->m_root = QStringLiteral("varno_bundle_%1").arg(++g_mountCounter);
    if (!QResource::registerResource(path, QStringLiteral("/") + b->m_root))
        return nullptr;
    // Set only once the file is mounted: from here on the destructor unmounts it, also on the
    // failure returns below.
    b->m_path = path;
    QFile strings(QStringLiteral(":/%1/strings.txt").arg(b->m_root));
    if (!strings.open(QIODevice::ReadOnly))
        return nullptr;
    b->m_strings = ParseStringTable(strings.readAll());
    if (b->m_strings.empty())
        return nullptr;
    return b;
}

std::unique_ptr<CResourceBundle> CResourceBundle::FromStrings(std::map<UINT, QString> strings)
{
    std::unique_ptr<CResourceBundle> b(new CResourceBundle);
    b->m_strings = std::move(strings);
    return b;
}

bool CResourceBundle::LoadString(UINT id, QString& text) const
{
    auto it = m_strings.find(id);
    if (it == m_strings.end()) {
        text.clear();
        return false;
    }
    text = it->second;
    return true;
}

const CResourceBundle* CurrentBundle() { return g_bundle.get(); }

std::unique_ptr<CResourceBundle> SetCurrentBundle(std::unique_ptr<CResourceBundle> bundle)
{
    // The caller receives the earlier bundle; dropping the result destroys it and ends pointers
    // taken from CurrentBundle.
    std::swap(g_bundle, bundle);
    return bundle;
}

void UnloadCurrentBundle()
{
    g_bundle.reset();
}

QString BundleFileName(int language)
{
    return language == Language::Japanese ? QStringLiteral("VARNO_jpn.rcc") : QStringLiteral("VARNO_eng.rcc");
}

QString BundleFolder()
{
    const QByteArray env = qgetenv("VARNO_BUNDLE_DIR");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    // The program's folder can be asked for only while an application object exists; before that
    // the current folder serves.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QStringLiteral(".");
}

bool LoadResString(UINT id, QString& text)
{
    if (!g_bundle) {
        text.clear();
        return false;
    }
    return g_bundle->LoadString(id, text);
}

QString ResString(UINT id)
{
    QString t;
    LoadResString(id, t);
    return t;
}

QString FormatResString(UINT id, std::initializer_list<FmtArg> args) { return Sprintf(ResString(id), args); }

namespace {
int g_language = 0;
std::function<void()> g_reloadHook;
} // namespace

int CurrentLanguage() { return g_language; }

std::function<void()> SetLanguageReloadHook(std::function<void()> hook)
{
    return std::exchange(g_reloadHook, std::move(hook));
}

bool SetLanguage(int language)
{
    // The bundle is tested too, because the language starts at 0 without one and keeps its value
    // after UnloadCurrentBundle.
    if (language == g_language && g_bundle)
        return true;
    const QString path = BundleFolder() + QLatin1Char('/') + BundleFileName(language);
    auto bundle = CResourceBundle::Load(path);
    if (!bundle) {
        // Said on the error stream too: at start-up the box may be the only
        // window, and a program without one has only the stream.
        std::fprintf(stderr, "Failed to load the resource dll. (%s)\n", qPrintable(QDir::toNativeSeparators(path)));
        std::fflush(stderr);
        Ui().MessageBox(QStringLiteral("Failed to load the resource dll."), QString(), MB_OK);
        return false;
    }
    // The returned old bundle is destroyed at once. Bundle and language are both switched before
    // the hook runs, so that texts it reads are already the new language's.
    SetCurrentBundle(std::move(bundle));
    g_language = language;
    if (g_reloadHook)
        g_reloadHook();
    WriteLanguage(language);
    return true;
}
