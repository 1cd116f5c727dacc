// Language bundles: both load, share the names that must not change with
// the language, and a missing bundle keeps the one in use.
#include "platform/Resources.h"
#include "platform/ScopedHook.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

using testing_support::TestEnvironment;

namespace {
// The path is built from the bundle folder and the file name for the language. Callers assert that
// the pointer is set before they use it.
std::unique_ptr<CResourceBundle> LoadBundle(int language)
{
    return CResourceBundle::Load(BundleFolder() + QLatin1Char('/') + BundleFileName(language));
}
} // namespace

TEST(Bundles, BothHoldTheRequiredStrings)
{
    auto eng = LoadBundle(9);
    auto jpn = LoadBundle(17);
    ASSERT_TRUE(eng) << "English bundle missing in " << BundleFolder().toStdString();
    ASSERT_TRUE(jpn);
    std::vector<UINT> required = {0xE000, 12302, 6187, 6318, 0xF108};
    // Both ends count, so this adds 13 ids to the five above and 18 are looked up in each bundle.
    for (UINT id = 6172; id <= 6184; ++id)
        required.push_back(id);
    for (UINT id : required) {
        EXPECT_TRUE(eng->HasString(id)) << id;
        EXPECT_TRUE(jpn->HasString(id)) << id;
    }
    // Settings value names and the key path read the same in both languages.
    std::vector<UINT> fixed = {6187, 6318};
    for (UINT id = 6172; id <= 6184; ++id)
        fixed.push_back(id);
    // Each of these 15 ids is also in the required list, so its presence is checked apart from the
    // equality tested here.
    for (UINT id : fixed) {
        QString a, b;
        eng->LoadString(id, a);
        jpn->LoadString(id, b);
        EXPECT_EQ(a, b) << id;
    }
    QString title;
    EXPECT_TRUE(eng->LoadString(0xE000, title));
    EXPECT_EQ(title, QStringLiteral("VARNO"));
}

TEST(Bundles, StringTableEscapes)
{
    // Six lines in, three entries out: the comment, the line without a tab and the one whose id is
    // not a number are dropped. Ids may be decimal or 0x hex, and lines may end in CRLF or LF.
    const auto table = CResourceBundle::ParseStringTable(
        "# comment\r\n10\tline one\\nline two\r\n0x20\ttab\\there\n11\tback\\\\slash\nbad line\nx1\tnot a number\n");
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table.at(10), QStringLiteral("line one\nline two"));
    EXPECT_EQ(table.at(0x20), QStringLiteral("tab\there"));
    EXPECT_EQ(table.at(11), QStringLiteral("back\\slash"));
}

TEST(Bundles, MissingBundleIsReportedAndTheOldOneStays)
{
    TestEnvironment env;
    ASSERT_TRUE(SetLanguage(9));
    const CResourceBundle* before = CurrentBundle();
    ASSERT_NE(before, nullptr);

    const QByteArray saved = qgetenv("VARNO_BUNDLE_DIR");
    qputenv("VARNO_BUNDLE_DIR", QDir(env.tempPath()).absolutePath().toUtf8()); // no bundles here
    // Cleared so that the single message counted below can only come from the failed switch.
    env.ui().Clear();
    EXPECT_FALSE(SetLanguage(17));
    // Restored ahead of the next ASSERT, which would leave the test on failure with the variable
    // still changed for later tests in the process.
    qputenv("VARNO_BUNDLE_DIR", saved);

    ASSERT_EQ(env.ui().Messages().size(), 1u);
    EXPECT_EQ(env.ui().Messages()[0], QStringLiteral("Failed to load the resource dll."));
    EXPECT_EQ(CurrentBundle(), before);
    EXPECT_EQ(CurrentLanguage(), 9);
    EXPECT_EQ(ReadLanguage(), 9);
}

TEST(Bundles, SwitchStoresTheLanguageAndRunsTheReloadHook)
{
    TestEnvironment env;
    int reloads = 0;
    // The lambda holds a reference to reloads, which is declared first and so outlives the hook
    // object.
    const CScopedHook languageReload = InstallHook(SetLanguageReloadHook, [&] { ++reloads; });
    ASSERT_TRUE(SetLanguage(17));
    EXPECT_EQ(CurrentLanguage(), 17);
    EXPECT_EQ(ReadLanguage(), 17);
    EXPECT_EQ(ResString(12302), QString::fromUtf8("設定ストアを開けませんでした。既定値を使用します。"));
    ASSERT_TRUE(SetLanguage(17)); // already in use: nothing happens
    EXPECT_EQ(reloads, 1);
    ASSERT_TRUE(SetLanguage(9));
    // Three successful calls give two reloads: 17 counts once, its repeat adds none, and 9 makes
    // the second.
    EXPECT_EQ(reloads, 2);
}
