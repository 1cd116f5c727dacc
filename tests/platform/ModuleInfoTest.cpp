// Module information and GUID values.
#include "platform/ModuleInfo.h"
#include "platform/ScopedHook.h"

#include <QDateTime>
#include <QTemporaryFile>
#include <gtest/gtest.h>

TEST(ModuleInfo, VersionTexts)
{
    // The first three words are joined with points and the fourth is the build number. The file
    // name is what follows the last separator, and a backslash has to count as one on every
    // platform the test runs on.
    CModuleInfo info(QStringLiteral("C:\\Program Files\\VARNO\\VARNO.exe"), VersionWords{2, 1, 1, 40},
                     VersionWords{2, 1, 0, 7});
    EXPECT_EQ(info.GetFileName(), QStringLiteral("VARNO.exe"));
    EXPECT_EQ(info.GetFileVersionText(), QStringLiteral("2.1.1 build(40)"));
    EXPECT_EQ(info.GetProductVersionText(), QStringLiteral("2.1.0 build(7)"));
    EXPECT_EQ(info.GetModifiedTime(), 0); // no such file here

    // Without version words the texts are empty, not a row of zeros.
    CModuleInfo bare(QStringLiteral("/opt/varno/VARNO"), std::nullopt, std::nullopt);
    EXPECT_EQ(bare.GetFileName(), QStringLiteral("VARNO"));
    EXPECT_TRUE(bare.GetFileVersionText().isEmpty());
    EXPECT_TRUE(bare.GetProductVersionText().isEmpty());

    // An empty path stands for no module: the version text stays empty although version words are
    // given.
    CModuleInfo none(QString(), VersionWords{1, 0, 0, 1}, VersionWords{1, 0, 0, 1});
    EXPECT_TRUE(none.GetFileName().isEmpty());
    EXPECT_TRUE(none.GetFileVersionText().isEmpty());
    EXPECT_EQ(none.GetModifiedTime(), 0);
}

TEST(ModuleInfo, ModifiedTimeOfARealFile)
{
    QTemporaryFile f;
    ASSERT_TRUE(f.open());
    // A fixed time in whole seconds is set on the open file, so the comparison does not depend on
    // when the test runs.
    const QDateTime when = QDateTime::fromSecsSinceEpoch(1600000000);
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    CModuleInfo info(f.fileName(), std::nullopt, std::nullopt);
    EXPECT_EQ(info.GetModifiedTime(), 1600000000);
}

TEST(ModuleInfo, OverrideForTheRunningProgram)
{
    // Only a pointer to this object is installed, so it is declared before the hook and outlives
    // it.
    CModuleInfo fixed(QStringLiteral("/x/VARNO"), VersionWords{3, 2, 1, 0}, std::nullopt);
    CScopedHook installed = InstallHook(&CModuleInfo::SetOverride, &fixed);
    EXPECT_EQ(CModuleInfo::Current().GetFileVersionText(), QStringLiteral("3.2.1 build(0)"));
    // Restoring early, before the scope ends, lets the next line see the running program's own
    // information again.
    installed.Restore();
    EXPECT_FALSE(CModuleInfo::Current().GetFileVersionText().isEmpty());
}

TEST(Uuid, TextForms)
{
    // An empty text and an unreadable one both give the nil value, so a caller cannot tell them
    // apart from a written nil GUID.
    EXPECT_TRUE(CUUID::FromString(QString()).IsNil());
    EXPECT_TRUE(CUUID::FromString(QStringLiteral("not a guid")).IsNil());
    EXPECT_EQ(CUUID::CreateNil().ToString(), QStringLiteral("00000000-0000-0000-0000-000000000000"));

    // The last two groups of the text together fill the eight bytes of data4, from 0xB3 to 0xDA.
    // Upper case is read, but the text given back is in lower case.
    const CUUID u = CUUID::FromString(QStringLiteral("6B29FC40-CA47-1067-B31D-00DD010662DA"));
    EXPECT_EQ(u.data1, 0x6B29FC40u);
    EXPECT_EQ(u.data2, 0xCA47);
    EXPECT_EQ(u.data3, 0x1067);
    EXPECT_EQ(u.data4[0], 0xB3);
    EXPECT_EQ(u.data4[7], 0xDA);
    EXPECT_EQ(u.ToString(), QStringLiteral("6b29fc40-ca47-1067-b31d-00dd010662da"));
    EXPECT_EQ(CPID(u).ToText(), QStringLiteral("PID:6b29fc40-ca47-1067-b31d-00dd010662da"));

    const CUUID a = CUUID::CreateNew(), b = CUUID::CreateNew();
    EXPECT_FALSE(a.IsNil());
    EXPECT_NE(a, b);
    EXPECT_EQ(CUUID::FromString(a.ToString()), a);
}
