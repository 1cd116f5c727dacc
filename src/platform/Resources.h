#pragma once
// Language resource bundles: the string table (by numeric id) and, later,
// menus, toolbars and icons of one language, built into a binary resource
// file beside the program ("VARNO_eng.rcc", "VARNO_jpn.rcc").
#include "platform/Format.h"
#include "platform/Types.h"

#include <QString>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>

class CResourceBundle {
public:
    ~CResourceBundle();
    // Loads a bundle file; null when it cannot be loaded.
    static std::unique_ptr<CResourceBundle> Load(const QString& path);
    // A bundle made from a string table in memory (tests).
    static std::unique_ptr<CResourceBundle> FromStrings(std::map<UINT, QString> strings);

    bool LoadString(UINT id, QString& text) const;
    bool HasString(UINT id) const { return m_strings.count(id) != 0; }
    const QString& Path() const { return m_path; }
    // The prefix under which the bundle's files are mounted (":/<prefix>/...").
    const QString& Root() const { return m_root; }

    // Parses the text form of a string table: one "id<TAB>text" per line,
    // id decimal or 0x-hexadecimal, "\n", "\t" and "\\" escaped, lines
    // starting with '#' ignored.
    static std::map<UINT, QString> ParseStringTable(const QByteArray& data);

private:
    CResourceBundle() = default;
    QString m_path;
    QString m_root;
    std::map<UINT, QString> m_strings;
};

// The bundle in use (null before one is loaded).
const CResourceBundle* CurrentBundle();
// Makes a bundle the one in use, returning the one before.
std::unique_ptr<CResourceBundle> SetCurrentBundle(std::unique_ptr<CResourceBundle> bundle);
// Unloads the bundle in use as the program ends, while the application
// still runs (the bundle's resources go with it).
void UnloadCurrentBundle();

// The language ids of the bundles (the system's primary language ids).
namespace Language {
constexpr int English = 9;
constexpr int Japanese = 17;
} // namespace Language

// The bundle file for a language: Japanese, anything else English.
QString BundleFileName(int language);
// The folder the bundles are looked for in: VARNO_BUNDLE_DIR in the
// environment when set, else the program's folder.
QString BundleFolder();

// The string of that id in the bundle in use; false (and text emptied)
// when it is missing.
bool LoadResString(UINT id, QString& text);
// The string of that id, or an empty text.
QString ResString(UINT id);
// The string of that id used as a checked format.
QString FormatResString(UINT id, std::initializer_list<FmtArg> args);

// Strings with fixed ids.
namespace Ids {
constexpr UINT AppTitle = 0xE000;
constexpr UINT RegistryOpenFailed = 12302;
constexpr UINT OptionKeyPath = 6187;
// The report of an exception that no part of the program caught.
constexpr UINT UnexpectedError = 0xF108;
} // namespace Ids

// Switches the bundle in use to a language's bundle (Japanese, anything
// else English). When it is already in use nothing happens. When the bundle
// cannot be loaded, "Failed to load the resource dll." is shown, the bundle in
// use stays and false is returned. On success the language is stored as the
// "Language" setting and the reload hook (menus, toolbars, views) runs.
bool SetLanguage(int language);
// The language of the bundle in use; 0 before the first load.
int CurrentLanguage();
// Called after a successful switch (the GUI reloads its texts).
std::function<void()> SetLanguageReloadHook(std::function<void()> hook);
