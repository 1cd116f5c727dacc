// The text form of menus and toolbars in the language bundles.
#include "gui/app/MenuResource.h"
#include "support/TestSupport.h"

#include <QFile>
#include <map>
#include <string>
#include <gtest/gtest.h>

namespace {

// The ASSERT lines stop the test before a null or too short list is read through a pointer or an
// index; the EXPECT lines only compare values, so one run can report several wrong fields.
TEST(MenuResources, ReadsNestedPopupsItemsAndToolbars)
{
    // C++ escapes are undone before the parser sees the text: "\\t" arrives as a backslash and the
    // letter t, which the parser must take as the border between text and shortcut, and "\\\\"
    // arrives as two backslashes, which must read as one.
    const QByteArray text = "# comment\n"
                            "menu 101\n"
                            "  popup &File\n"
                            "    item 1206 &New...\\tCtrl+N\n"
                            "    separator\n"
                            "    recent\n"
                            "    popup &More\n"
                            "      item 0x4D0 Back\\\\slash\n"
                            "    end\n"
                            "  end\n"
                            "end\n"
                            "toolbar 101\n"
                            "  button 1207 open Open Project\n"
                            "  separator\n"
                            "end\n";
    CMenuResources res;
    QString error;
    ASSERT_TRUE(res.Parse(text, &error)) << error.toStdString();
    const auto* menu = res.Menu(101);
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->size(), 1u);
    const MenuEntry& file = (*menu)[0];
    EXPECT_EQ(file.text, QStringLiteral("&File"));
    // Separators and the recent-files placeholder count as entries, so item, separator, recent and
    // popup make four, in the order of the text.
    ASSERT_EQ(file.children.size(), 4u);
    EXPECT_EQ(file.children[0].id, 1206u);
    EXPECT_EQ(file.children[0].text, QStringLiteral("&New..."));
    EXPECT_EQ(file.children[0].shortcut, QStringLiteral("Ctrl+N"));
    EXPECT_EQ(file.children[1].type, MenuEntry::Separator);
    EXPECT_EQ(file.children[2].type, MenuEntry::RecentFiles);
    ASSERT_EQ(file.children[3].children.size(), 1u);
    // Ids may be decimal or hexadecimal: 0x4D0 is 1232.
    EXPECT_EQ(file.children[3].children[0].id, 0x4D0u);
    EXPECT_EQ(file.children[3].children[0].text, QStringLiteral("Back\\slash"));

    const auto* bar = res.Toolbar(101);
    ASSERT_TRUE(bar);
    ASSERT_EQ(bar->size(), 2u);
    EXPECT_EQ((*bar)[0].id, 1207u);
    EXPECT_EQ((*bar)[0].image, QStringLiteral("open"));
    EXPECT_EQ((*bar)[0].tip, QStringLiteral("Open Project"));
    EXPECT_TRUE((*bar)[1].separator);
    // A menu that the text does not name gives a null pointer and not an empty list, so callers
    // must test the pointer first.
    EXPECT_EQ(res.Menu(110), nullptr);
}

TEST(MenuResources, RefusesMalformedText)
{
    // Each text has one defect. In the first, the single "end" closes the popup and leaves the
    // menu open.
    const char* broken[] = {
        "menu 101\n  popup File\n    item 1 A\n  end\n",          // missing end of the menu
        "menu 101\n  item 1 A\nend\n",                              // item outside a popup
        "menu abc\nend\n",                                          // bad id
        "menu 101\n  popup File\n    item x A\n  end\nend\n",       // bad command id
        "menu 101\n  popup File\n    item 5\n  end\nend\n",         // item without text
        "toolbar 101\n  knob 1 a b\nend\n",                         // unknown entry
        "dialog 4037\nend\n",                                       // unknown resource
    };
    for (const char* text : broken) {
        // A new object for each text keeps the result of one parse from hiding that of another.
        CMenuResources res;
        QString error;
        EXPECT_FALSE(res.Parse(QByteArray(text), &error)) << text;
        EXPECT_FALSE(error.isEmpty());
        // This counts for the texts that open menu 101: the parser has met a valid start,
        // sometimes a whole popup line, before it reaches the defect, and must still drop it all.
        EXPECT_EQ(res.Menu(101), nullptr) << "nothing is kept from a refused text";
    }
}

// Walks the tree depth first and appends item ids in reading order. Popups, separators and the
// recent-files entry add no id of their own. The File popup of the first test would give 1206,
// then 1232. The vector is not cleared, so pass an empty one for a fresh list.
void CollectIds(const std::vector<MenuEntry>& entries, std::vector<UINT>& ids)
{
    for (const MenuEntry& e : entries) {
        if (e.type == MenuEntry::Item)
            ids.push_back(e.id);
        CollectIds(e.children, ids);
    }
}

// Reads a bundle's menus.txt by path. The checks are EXPECT because the ASSERT macros work only in
// functions returning void. A failed read or parse therefore still returns an object, and callers
// must test Menu() and Toolbar() for null before using them.
CMenuResources ReadSource(const char* language)
{
    QFile file(testing_support::TestDataPath("/../../resources/%1/menus.txt").arg(QString::fromLatin1(language)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << language;
    CMenuResources res;
    QString error;
    EXPECT_TRUE(res.Parse(file.readAll(), &error)) << language << ": " << error.toStdString();
    return res;
}

TEST(MenuResources, BothBundlesHoldTheSameCommands)
{
    const CMenuResources english = ReadSource("eng");
    const CMenuResources japanese = ReadSource("jpn");
    for (UINT menu : {101u, 110u, 109u}) {
        // Both pointers are dereferenced just below, so a missing menu has to end the test here.
        ASSERT_TRUE(english.Menu(menu) && japanese.Menu(menu)) << menu;
        std::vector<UINT> a, b;
        CollectIds(*english.Menu(menu), a);
        CollectIds(*japanese.Menu(menu), b);
        // Vector equality demands the same ids in the same order, while texts and shortcuts may
        // differ by language. The lists are flat, so the nesting of popups is not compared.
        EXPECT_EQ(a, b) << "menu " << menu;
    }
    EXPECT_EQ(english.Menu(110)->size(), 8u) << "one popup per shortcut item";
    ASSERT_TRUE(english.Toolbar(101) && japanese.Toolbar(101));
    // The loop below indexes both toolbars with one counter, so unequal sizes must stop the test
    // first. Only ids and images are compared, as the tips are translated.
    ASSERT_EQ(english.Toolbar(101)->size(), japanese.Toolbar(101)->size());
    for (std::size_t i = 0; i < english.Toolbar(101)->size(); ++i) {
        EXPECT_EQ((*english.Toolbar(101))[i].id, (*japanese.Toolbar(101))[i].id) << "button " << i;
        EXPECT_EQ((*english.Toolbar(101))[i].image, (*japanese.Toolbar(101))[i].image) << "button " << i;
    }
}

// Maps each shortcut to the first command that uses it, across all levels, because the same map is
// handed down the recursion. Shortcuts are compared as exact text, so two spellings of one key
// count as different keys.
void CollectShortcuts(const std::vector<MenuEntry>& entries, std::map<QString, UINT>& keys, std::vector<std::string>& clashes)
{
    for (const MenuEntry& e : entries) {
        if (e.type == MenuEntry::Item && !e.shortcut.isEmpty()) {
            // emplace leaves an existing entry alone, so on a repeat "it" points to the earlier
            // command. If Ctrl+N belongs to 1206, a second 1206 with Ctrl+N is accepted, while
            // another id with it is recorded as a clash.
            auto [it, added] = keys.emplace(e.shortcut, e.id);
            if (!added && it->second != e.id)
                clashes.push_back(e.shortcut.toStdString());
        }
        CollectShortcuts(e.children, keys, clashes);
    }
}

TEST(MenuResources, NoTwoCommandsOfTheMainMenuShareAKey)
{
    for (const char* language : {"eng", "jpn"}) {
        const CMenuResources res = ReadSource(language);
        ASSERT_TRUE(res.Menu(101)) << language;
        // The map starts empty for each language, since the two bundles rightly use the same keys.
        std::map<QString, UINT> keys;
        std::vector<std::string> clashes;
        CollectShortcuts(*res.Menu(101), keys, clashes);
        EXPECT_TRUE(clashes.empty()) << language << ": " << (clashes.empty() ? "" : clashes.front());
        // operator[] adds a missing key with the value 0, so a lost Ctrl+C shows up as 0 against
        // 57634.
        EXPECT_EQ(keys[QStringLiteral("Ctrl+C")], 57634u) << language;
    }
}

// The access keys of a menu text: the letter after each single '&' ("&&"
// is an ampersand), upper-cased.
QString AccessKeys(const QString& text)
{
    QString keys;
    // The bound i + 1 keeps the look at the next character inside the text. A lone '&' at the very
    // end therefore gives no key, and neither does an empty text.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] != QLatin1Char('&'))
            keys += text[i + 1].toUpper();
        // Steps over the character after the '&', so the second half of "&&" is not taken for a
        // new mark. In "A&&B&c" the pair at 1 and 2 is skipped together and the '&' at 4 gives
        // "C".
        ++i;
    }
    return keys;
}

// Each entry of a level has one access key of its own. A popup whose items
// the program replaces with the project's results (the first item a result
// list id) keeps its placeholder without a key.
void CheckAccessKeys(const std::vector<MenuEntry>& level, const QString& where, std::vector<std::string>& faults)
{
    // The empty test must come first, because front() on an empty vector is undefined. The
    // exception then holds for the whole level, not just for its first entry.
    const bool resultList = !level.empty() && level.front().type == MenuEntry::Item && level.front().id == 1003u;
    std::map<QChar, QString> taken;
    for (const MenuEntry& e : level) {
        if (e.type != MenuEntry::Item && e.type != MenuEntry::Popup)
            continue;
        const QString keys = AccessKeys(e.text);
        // Two or more keys are a fault even in a result list; only the lack of a key is excused
        // there.
        if (keys.size() > 1 || (keys.isEmpty() && !resultList))
            faults.push_back(QStringLiteral("%1: \"%2\" has %3 access keys").arg(where, e.text).arg(keys.size()).toStdString());
        for (const QChar key : keys) {
            // The map keeps the text that took the key first, so the message can name both
            // entries.
            auto [it, added] = taken.emplace(key, e.text);
            if (!added)
                faults.push_back(QStringLiteral("%1: \"%2\" and \"%3\" share %4").arg(where, it->second, e.text, key).toStdString());
        }
        // The recursive call starts with an empty map, so a letter may be used again on another
        // level. The growing path, such as "menu 101 > &File", shows where a fault lies.
        if (e.type == MenuEntry::Popup)
            CheckAccessKeys(e.children, where + QStringLiteral(" > ") + e.text, faults);
    }
}

TEST(MenuResources, EveryMenuLevelHasAccessKeysOfItsOwn)
{
    QString mainKeys[2];
    int n = 0;
    for (const char* language : {"eng", "jpn"}) {
        const CMenuResources res = ReadSource(language);
        std::vector<std::string> faults;
        ASSERT_TRUE(res.Menu(101) && res.Menu(110) && res.Menu(109)) << language;
        CheckAccessKeys(*res.Menu(101), QStringLiteral("menu 101"), faults);
        // The shortcut bar and the result context menu open their popups by
        // position; the popups' own titles are never shown in a bar.
        for (UINT menu : {110u, 109u})
            for (const MenuEntry& popup : *res.Menu(menu))
                CheckAccessKeys(popup.children, QStringLiteral("menu %1 > %2").arg(menu).arg(popup.text), faults);
        // Faults are gathered first and reported one by one, so a single run shows every clash of
        // a language.
        for (const std::string& f : faults)
            ADD_FAILURE() << language << ": " << f;
        // Collects the keys of the top-level titles in menu order, so the comparison after the
        // loop also notices popups that changed places.
        for (const MenuEntry& popup : *res.Menu(101))
            mainKeys[n] += AccessKeys(popup.text);
        ++n;
    }
    // Both bundles open the same menu with the same key, and the common
    // menus keep their usual letters.
    EXPECT_EQ(mainKeys[0], mainKeys[1]);
    // Only the first bundle is compared with the fixed letters; the equality check before it
    // carries the result over to the second.
    EXPECT_EQ(mainKeys[0], QStringLiteral("FEVMSATWH"));
}

TEST(MenuResources, TheBundleInUseHasItsMenus)
{
    // This test goes through LoadFromCurrentBundle instead of a path to a menus.txt, so it covers
    // the way the bundle itself is found and read.
    testing_support::TestEnvironment env;
    CMenuResources res;
    ASSERT_TRUE(res.LoadFromCurrentBundle());
    EXPECT_TRUE(res.Menu(101));
    EXPECT_TRUE(res.Toolbar(101));
}

} // namespace
