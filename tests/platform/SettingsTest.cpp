// The settings store: maker-level values, option values by string id and
// the failing-store path.
#include "platform/HeldOptions.h"
#include "platform/Resources.h"
#include "platform/ScopedHook.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <gtest/gtest.h>

using testing_support::TestEnvironment;

TEST(Settings, EmptyStoreGivesMakerDefaults)
{
    TestEnvironment env;
    EXPECT_EQ(ReadLanguage(), 9);
    EXPECT_EQ(ReadAutoCheckLastVer(), 1);
    WriteLanguage(17);
    WriteAutoCheckLastVer(0);
    EXPECT_EQ(ReadLanguage(), 17);
    EXPECT_EQ(ReadAutoCheckLastVer(), 0);
    EXPECT_TRUE(env.ui().Calls().empty());
}

TEST(Settings, OptionKeyPathComesFromString6187)
{
    TestEnvironment env;
    CHSEARegOptions reg;
    EXPECT_EQ(reg.KeyPath(), QStringLiteral("Software\\Orvanne\\VARNO\\Settings"));
    CZuRegOptions app;
    EXPECT_EQ(app.KeyPath(), QStringLiteral("Software\\Orvanne\\VARNO\\Settings"));
}

TEST(Settings, OptionIntMissingAndZeroBothReadZero)
{
    TestEnvironment env;
    EXPECT_EQ(GetOptionInt(6177), 0);
    int v = 123;
    EXPECT_FALSE(ReadOptionInt(6177, &v));
    EXPECT_EQ(v, -1);

    EXPECT_TRUE(WriteOptionInt(6177, 0));
    EXPECT_EQ(GetOptionInt(6177), 0);
    EXPECT_TRUE(ReadOptionInt(6177, &v));
    EXPECT_EQ(v, 0);

    EXPECT_TRUE(WriteOptionInt(6177, 5));
    EXPECT_EQ(GetOptionInt(6177), 5);
    // The value is stored under the string's text in the option key.
    CHSEARegOptions reg;
    ASSERT_TRUE(reg.Open());
    EXPECT_EQ(reg.GetDWord(ResString(6177).toUtf8().constData()), 5);
}

TEST(Settings, StringsAndDWordsStayApart)
{
    TestEnvironment env;
    CHSEARegOptions reg;
    ASSERT_TRUE(reg.Open());
    EXPECT_EQ(reg.SetString("Folder", "123"), 1);
    EXPECT_EQ(reg.GetString("Folder").value_or(QString()), QStringLiteral("123"));
    EXPECT_EQ(reg.GetDWord("Folder"), -1);
    EXPECT_EQ(reg.SetDWord("Count", -7), 1);
    EXPECT_FALSE(reg.GetString("Count").has_value());
    EXPECT_EQ(reg.GetDWord("Count"), -7);
    EXPECT_EQ(reg.GetDWord("Missing"), -1);

    QString text = QStringLiteral("old");
    EXPECT_FALSE(ReadOptionString(6172, text));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_TRUE(WriteOptionString(6172, "abc"));
    EXPECT_TRUE(ReadOptionString(6172, text));
    EXPECT_EQ(text, QStringLiteral("abc"));
}

TEST(Settings, ClosedStoreReadsMissing)
{
    TestEnvironment env;
    CHSEARegOptions reg; // never opened
    EXPECT_EQ(reg.GetDWord("HSS_Solver"), -1);
    EXPECT_EQ(reg.SetDWord("HSS_Solver", 1), 0);
    CZuRegOptions app(QStringLiteral("Software\\Orvanne"));
    EXPECT_EQ(app.ReadDWordValue("Language"), -1);
    EXPECT_FALSE(app.WriteDWord("Language", 9));
}

TEST(Settings, FailingStoreShowsMessage12302OncePerOpen)
{
    TestEnvironment env;
    CFailingSettingsBackend failing;
    CScopedHook backend = InstallHook(SetSettingsBackend, &failing);

    EXPECT_EQ(ReadLanguage(), 9);
    EXPECT_EQ(ReadAutoCheckLastVer(), 1);
    EXPECT_EQ(GetOptionInt(6177), 0);
    EXPECT_FALSE(WriteOptionInt(6177, 1));
    CHSEARegOptions reg;
    EXPECT_EQ(reg.Open(), 0);
    EXPECT_FALSE(reg.IsOpen());

    backend.Restore();
    const auto& calls = env.ui().Calls();
    ASSERT_EQ(calls.size(), 5u);
    for (const auto& c : calls) {
        EXPECT_EQ(c.text, ResString(12302));
        EXPECT_EQ(c.type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
    }
}

// The test program itself keeps every user folder apart from the real user's:
// settings, the file dialog's history and application data.
TEST(Settings, TestProgramsNeverWriteTheUsersOwnFolders)
{
    const QString home = QDir::homePath();
    for (const QString& file : {QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName(),
                                QSettings(QSettings::UserScope, QStringLiteral("Orvanne"), QStringLiteral("VARNO")).fileName(),
                                QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Orvanne")).fileName(),
                                QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                                QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)}) {
        EXPECT_FALSE(file.startsWith(home + QStringLiteral("/.config"))) << file.toStdString();
        EXPECT_FALSE(file.startsWith(home + QStringLiteral("/.local"))) << file.toStdString();
        EXPECT_FALSE(file.startsWith(home + QStringLiteral("/.cache"))) << file.toStdString();
    }
}

// An option held for the session reads as held while the store keeps its
// own value; a write ends the hold, and the installation's end lets it go.
TEST(Settings, AHeldOptionIsReadButNeverStored)
{
    TestEnvironment env;
    int v = 0;
    {
        const CScopedHook held = HoldOptionIntForSession(6172, 1);
        EXPECT_EQ(GetOptionInt(6172), 1);
        EXPECT_TRUE(ReadOptionInt(6172, &v));
        EXPECT_EQ(v, 1);
        CHSEARegOptions reg;
        ASSERT_TRUE(reg.Open());
        EXPECT_EQ(reg.GetDWord(ResString(6172).toUtf8().constData()), -1) << "not written";
    }
    EXPECT_EQ(GetOptionInt(6172), 0);
    EXPECT_FALSE(ReadOptionInt(6172, &v));

    ASSERT_TRUE(WriteOptionInt(6175, 0));
    {
        const CScopedHook held = HoldOptionIntForSession(6175, 1);
        EXPECT_EQ(GetOptionInt(6175), 1);
        // What is set is stored and read as set.
        ASSERT_TRUE(WriteOptionInt(6175, 3));
        EXPECT_EQ(GetOptionInt(6175), 3);
    }
    EXPECT_EQ(GetOptionInt(6175), 3);
}
