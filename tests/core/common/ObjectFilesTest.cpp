// Object copies and files, version texts, tagged values.
#include "core/bands/OctaveManager.h"
#include "core/common/ObjectFiles.h"
#include "platform/ModuleInfo.h"
#include "platform/ScopedHook.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <memory>

namespace {

COctaveManagerEx SampleBands()
{
    COctaveManagerEx bands(BandType::kThirdOctave, 100.0, 400.0);
    bands.AddFreqInfo(93.64, 90.98, 96.39, 3);
    return bands;
}

TEST(ObjectFilesTest, DuplicateViaArchive)
{
    const COctaveManagerEx bands = SampleBands();
    std::unique_ptr<CObject> copy(DuplicateViaArchive(&bands));
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(copy->IsKindOf(RUNTIME_CLASS(COctaveManagerEx)));
    EXPECT_EQ(*static_cast<COctaveManagerEx*>(copy.get()), bands);
    EXPECT_NE(copy.get(), &bands);
    EXPECT_EQ(DuplicateViaArchive(nullptr), nullptr);
}

TEST(ObjectFilesTest, WriteAndReadBack)
{
    testing_support::TestEnvironment env;
    const QString path = env.tempPath() + "/bands.obj";
    const COctaveManagerEx bands = SampleBands();
    ASSERT_TRUE(WriteObjectToFile(&bands, path).ok());
    std::unique_ptr<CObject> read(ReadObjectFromFile(path));
    ASSERT_NE(read, nullptr);
    ASSERT_TRUE(read->IsKindOf(RUNTIME_CLASS(COctaveManagerEx)));
    EXPECT_EQ(*static_cast<COctaveManagerEx*>(read.get()), bands);
    // Only the file itself is left in the folder.
    EXPECT_EQ(QDir(env.tempPath()).entryList(QDir::Files), QStringList{"bands.obj"});
}

TEST(ObjectFilesTest, FailuresGiveFalseOrNull)
{
    testing_support::TestEnvironment env;
    const COctaveManagerEx bands = SampleBands();
    const COctaveManager standard(BandType::kOctave, 16.0, 16000.0); // not serialisable
    EXPECT_FALSE(WriteObjectToFile(nullptr, env.tempPath() + "/a.obj").ok());
    EXPECT_FALSE(WriteObjectToFile(&bands, QString()).ok());
    EXPECT_FALSE(WriteObjectToFile(&bands, env.tempPath() + "/missing/a.obj").ok());
    EXPECT_FALSE(WriteObjectToFile(&standard, env.tempPath() + "/b.obj").ok());
    EXPECT_FALSE(QFile::exists(env.tempPath() + "/b.obj"));

    EXPECT_EQ(ReadObjectFromFile(QString()), nullptr);
    EXPECT_EQ(ReadObjectFromFile(env.tempPath() + "/none.obj"), nullptr);
    // A file cut short, and one naming a class nobody registered.
    const QString good = env.tempPath() + "/good.obj";
    ASSERT_TRUE(WriteObjectToFile(&bands, good).ok());
    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray all = in.readAll();
    in.close();
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"short.obj", all.left(all.size() - 3)},
        {"unknown.obj", testing_support::Bytes().newClass(1, "CNoSuchClass").u32(0)},
    };
    for (const Case& c : cases) {
        QFile f(env.tempPath() + "/" + c.name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        EXPECT_EQ(ReadObjectFromFile(f.fileName()), nullptr) << c.name;
    }
}

TEST(VersionTextTest, ParseVersionText)
{
    struct Case {
        const char* text;
        int a, b, c, d;
        BOOL both;
    };
    const Case cases[] = {
        {"1.1.1 build(0040)", 1, 1, 1, 40, TRUE},
        {"2.10.3 build(7)", 2, 10, 3, 7, TRUE},
        {"1.2 build(5)", 1, 2, -1, 5, TRUE},
        {"1.2.3", 1, 2, 3, -1, FALSE},
        {"1.x.3 build(12a))", 1, 0, 3, 12, TRUE},
        {"", -1, -1, -1, -1, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int a = 9, b = 9, cc = 9, d = 9;
        EXPECT_EQ(ParseVersionText(c.text, a, b, cc, d), c.both);
        EXPECT_EQ(a, c.a);
        EXPECT_EQ(b, c.b);
        EXPECT_EQ(cc, c.c);
        EXPECT_EQ(d, c.d);
    }
}

TEST(VersionTextTest, ProductVersionAndModuleFolder)
{
    const CModuleInfo info("/opt/varno/bin/VARNO", VersionWords{3, 1, 4, 40}, VersionWords{1, 2, 3, 41});
    const CScopedHook program = InstallHook(&CModuleInfo::SetOverride, &info);
    EXPECT_EQ(GetProductVersionText(), "1.2.3");
    EXPECT_EQ(GetModuleFolder(), "/opt/varno/bin");
    const CModuleInfo bare("/opt/varno/bin/VARNO", std::nullopt, std::nullopt);
    const CScopedHook bareProgram = InstallHook(&CModuleInfo::SetOverride, &bare);
    EXPECT_EQ(GetProductVersionText(), QString());
}

TEST(VersionTextTest, ExtractTaggedValue)
{
    struct Case {
        const char* text;
        const char* tag;
        const char* separator;
        const char* value;
    };
    const Case cases[] = {
        {"NAME=x\nFILE_VERSION=3\nBUILD=9\n", "FILE_VERSION", "=", "3"},
        {"FILE_VERSION =3\n", "FILE_VERSION", "=", ""},
        {"FILE_VERSION=3\r\nX=1\r\n", "FILE_VERSION", "=", "3"},
        {"FILE_VERSION=1.2 build(4)", "FILE_VERSION", "=", "1.2 build(4)"},
        {"A: \nB: 2", "B", ": ", "2"},
        {"NO TAG HERE", "FILE_VERSION", "=", ""},
        {"FILE_VERSION=\n", "FILE_VERSION", "=", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExtractTaggedValue(c.text, c.tag, c.separator), c.value) << c.text;
}

} // namespace
