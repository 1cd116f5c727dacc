/*
 * Takes CModelData through its life on disk: reading the XML model file, finding subsystems,
 * refusing bad files, writing the XML again, and storing and loading through CArchive. The XML
 * tests share one example model whose four subsystems are three shells followed by one cavity, so
 * the indexes 0, 1 and 3 and the count 4 serve as fixed facts. Bad files are written to the
 * environment's temporary folder, while some archive streams are built byte by byte. Trouble in a
 * file comes back as a CoreStatus with an id and a text, whereas a bad archive throws
 * CArchiveException.
 */
#include "core/elements/ZuStringList.h"
#include "core/modeldb/ModelData.h"
#include "platform/Archive.h"
#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

using testing_support::Bytes;

namespace {

QString ExampleModel()
{
    return testing_support::TestDataPath("/models/small_car.xml");
}

QString WriteFile(const QString& folder, const QString& name, const QByteArray& text)
{
    const QString path = folder + QLatin1Char('/') + name;
    QFile f(path);
    // WriteOnly truncates an existing file, so the refusal loop can reuse one name without the
    // tail of a longer earlier text staying behind.
    f.open(QIODevice::WriteOnly);
    f.write(text);
    // Leaving the scope flushes and closes f, so a caller can hand the path to ReadModelInfo
    // within the same expression.
    return path;
}

QStringList Names(const CZuSubsystemTable& t)
{
    return t.Names();
}

} // namespace

TEST(ModelFile, ExampleModelGivesBandsShellsAndCavity)
{
    testing_support::TestEnvironment env;
    CModelData model;
    const CoreStatus read = model.ReadModelInfo(ExampleModel(), 0);
    ASSERT_TRUE(read.ok()) << read.Text().toStdString();
    EXPECT_EQ(model.GetKind(), ElementKind::ModelFile);
    EXPECT_EQ(model.GetFileType(), 1);
    EXPECT_EQ(model.GetFileName(), ExampleModel());
    EXPECT_EQ(model.GetBandType(), 0);
    EXPECT_DOUBLE_EQ(model.GetStartFreq(), 100.0);
    EXPECT_DOUBLE_EQ(model.GetEndFreq(), 160.0);
    EXPECT_EQ(model.GetSubsystemCount(), 4);
    // Counts by type code: one cavity of type 6 and two shells of type 2, the side frames. With
    // the Dash Panel, type 1, they make up the four.
    EXPECT_EQ(model.GetSubsystemCount(6), 1);
    EXPECT_EQ(model.GetSubsystemCount(2), 2);

    CModelSubsystemSet* set = model.GetSubsystemSet(1);
    ASSERT_NE(set, nullptr);
    CZuSubsystemTable shells, cavities, all;
    EXPECT_EQ(set->GetShellsList(&shells), 3);
    EXPECT_EQ(Names(shells), (QStringList{"Dash Panel", "Side Frame -L", "Side Frame -R"}));
    set->GetSubsystemsList(&cavities, 6, 0);
    EXPECT_EQ(Names(cavities), QStringList{"Cabin"});
    set->GetAllSubsystemsList(&all);
    // The order matters as well as the members: other tests rely on it when they take the dash at
    // index 0 and the cabin at index 3.
    EXPECT_EQ(Names(all), (QStringList{"Dash Panel", "Side Frame -L", "Side Frame -R", "Cabin"}));

    // The cast gives null both when the name is not found and when the reader made an object of
    // another class, so the ASSERT below covers both before cabin is used.
    auto* cabin = dynamic_cast<CModelCavity*>(model.GetSubsystem(QStringLiteral("Cabin"), FALSE, FALSE));
    ASSERT_NE(cabin, nullptr);
    EXPECT_EQ(cabin->Outline().size(), 8u);
    EXPECT_EQ(cabin->GetWaveName(), QStringLiteral("Cabin-"));
    auto* dash = dynamic_cast<CModelShell*>(model.GetSubsystem(QStringLiteral("Dash Panel"), FALSE, FALSE));
    ASSERT_NE(dash, nullptr);
    EXPECT_EQ(dash->GetType(), 1);
    EXPECT_EQ(dash->GetWaveName(), QStringLiteral("Dash Panel-F"));
    EXPECT_EQ(dash->Outline()[2], (ModelPoint{0.0, 0.6, 1.0}));
}

TEST(ModelFile, SubsystemLookupByWaveNameOnlyWithFlagAndWarnsWhenAsked)
{
    testing_support::TestEnvironment env;
    CModelData model;
    ASSERT_TRUE(model.ReadModelInfo(ExampleModel(), 0).ok());
    // The last argument decides whether wave names count. The same text that finds nothing here
    // finds the panel on the next line.
    EXPECT_EQ(model.GetSubsystem(QStringLiteral("Dash Panel-F"), FALSE, FALSE), nullptr);
    EXPECT_NE(model.GetSubsystem(QStringLiteral("Dash Panel-F"), FALSE, TRUE), nullptr);
    EXPECT_NE(model.GetSubsystem(QStringLiteral("Cabin-"), FALSE, TRUE), nullptr);
    // Neither the quiet miss nor the two hits may reach the user. Checking this first ties the
    // single call counted below to the lookup of Roof, which asks for the warning.
    EXPECT_TRUE(env.ui().Calls().empty());
    EXPECT_EQ(model.GetSubsystem(QStringLiteral("Roof"), TRUE, TRUE), nullptr);
    ASSERT_EQ(env.ui().Calls().size(), 1u);
    EXPECT_TRUE(env.ui().Calls()[0].text.contains(QStringLiteral("Roof")));
}

TEST(ModelFile, RefusedFilesKeepWhatWasHeldAndTellWhy)
{
    testing_support::TestEnvironment env;
    struct Case {
        const char* what;
        const char* text;
        UINT why;
    };
    // The position of the entries matters: the check after the loop takes cases[5], the name given
    // twice, so a new case belongs at the end.
    const Case cases[] = {
        {"newer version", R"(<VarnoModel version="2"><Bands type="0" start="100" end="160"/></VarnoModel>)", ModelDbIds::ModelFileVersion},
        {"no version", R"(<VarnoModel><Bands type="0" start="100" end="160"/></VarnoModel>)", ModelDbIds::ModelFileVersion},
        {"other root", R"(<Model version="1"><Bands type="0" start="100" end="160"/></Model>)", ModelDbIds::NotAModelFile},
        {"no bands", R"(<VarnoModel version="1"><Subsystems/></VarnoModel>)", ModelDbIds::NoBandSet},
        {"bad number", R"(<VarnoModel version="1"><Bands type="0" start="x" end="160"/></VarnoModel>)", ModelDbIds::BadBandSet},
        {"name twice",
         R"(<VarnoModel version="1"><Bands type="0" start="100" end="160"/><Subsystems>)"
         R"(<Shell name="A" type="FP"/><Shell name="A" type="FP"/></Subsystems></VarnoModel>)", ModelDbIds::SubsystemNamedTwice},
        {"cavity type on a shell",
         R"(<VarnoModel version="1"><Bands type="0" start="100" end="160"/><Subsystems>)"
         R"(<Shell name="A" type="CA"/></Subsystems></VarnoModel>)", ModelDbIds::SubsystemTypeInvalid},
        {"point without z",
         R"(<VarnoModel version="1"><Bands type="0" start="100" end="160"/><Subsystems>)"
         R"(<Shell name="A" type="FP"><Point x="1" y="2"/></Shell></Subsystems></VarnoModel>)", ModelDbIds::PointNotNumeric},
        {"truncated", R"(<VarnoModel version="1"><Bands type="0" start="100" end="160"/><Subsystems>)", ModelDbIds::ModelFileMalformed},
    };
    for (const Case& c : cases) {
        CModelData model;
        // Each round starts from a fresh model holding the example, so what is left after the
        // refusal can be compared with known contents.
        ASSERT_TRUE(model.ReadModelInfo(ExampleModel(), 0).ok());
        const QString path = WriteFile(env.tempPath(), QStringLiteral("bad.xml"), QByteArray(c.text));
        const CoreStatus read = model.ReadModelInfo(path, 0);
        EXPECT_FALSE(read.ok()) << c.what;
        EXPECT_EQ(read.id(), c.why) << c.what;
        EXPECT_FALSE(read.Text().isEmpty()) << c.what;
        // The bad texts hold at most two shells. A replaced set would therefore count 0 to 2 and
        // an extended one 5 or 6; only an untouched one gives 4.
        EXPECT_EQ(model.GetSubsystemCount(), 4) << c.what;
        EXPECT_EQ(model.GetFileName(), ExampleModel()) << c.what;
    }
    // Each refusal that knows its line names it: all of these are on line 1.
    const CoreStatus twice = CModelData().ReadModelInfo(
        WriteFile(env.tempPath(), QStringLiteral("twice.xml"), QByteArray(cases[5].text)), 0);
    // The arguments come in a fixed order, first the line as a long long and then the repeated
    // name.
    ASSERT_EQ(twice.args().size(), 2u);
    EXPECT_EQ(twice.args()[0], FmtArg(1LL));
    EXPECT_EQ(twice.args()[1], FmtArg(QStringLiteral("A")));
    CModelData missing;
    const QString none = env.tempPath() + QStringLiteral("/none.xml");
    const CoreStatus read = missing.ReadModelInfo(none, 0);
    EXPECT_FALSE(read.ok());
    EXPECT_EQ(read.id(), ModelDbIds::ModelFileNotOpened);
    EXPECT_TRUE(read.Text().contains(none));
}

TEST(ModelFile, WrittenFileReadsBackTheSameModel)
{
    testing_support::TestEnvironment env;
    CModelData model;
    ASSERT_TRUE(model.ReadModelInfo(ExampleModel(), 0).ok());
    auto* dash = static_cast<CModelShell*>(model.GetSubsystem(0));
    // These values are set in memory after reading, so the copy has to get them from what
    // WriteModelInfo saved. All three are exact in binary and need few decimal digits.
    dash->SetArea(1.25);
    dash->SetPerimeter(4.5);
    dash->m_dMass = 9.75;
    const QString path = env.tempPath() + QStringLiteral("/copy.xml");
    ASSERT_TRUE(model.WriteModelInfo(path).ok());
    CModelData copy;
    ASSERT_TRUE(copy.ReadModelInfo(path, 0).ok());
    EXPECT_EQ(copy.GetSubsystemCount(), 4);
    auto* d2 = dynamic_cast<CModelShell*>(copy.GetSubsystem(0));
    ASSERT_NE(d2, nullptr);
    EXPECT_DOUBLE_EQ(d2->GetArea(), 1.25);
    EXPECT_DOUBLE_EQ(d2->GetPerimeter(), 4.5);
    EXPECT_DOUBLE_EQ(d2->m_dMass, 9.75);
    // Whole outlines are compared, so the number of points, their order and their coordinates must
    // all survive the way through text.
    EXPECT_EQ(d2->Outline(), dash->Outline());
}

TEST(ModelArchive, StoredModelReadsBackWithValues)
{
    testing_support::TestEnvironment env;
    CModelData model;
    ASSERT_TRUE(model.ReadModelInfo(ExampleModel(), 0).ok());
    static_cast<CModelShell*>(model.GetSubsystem(1))->SetArea(0.4);
    auto* cabin = static_cast<CModelCavity*>(model.GetSubsystem(3));
    cabin->m_dVolume = 3.08;
    cabin->m_dArea = 14.2;
    const QByteArray bytes = testing_support::Store([&](CArchive& ar) { ar.WriteObject(&model); });
    testing_support::Load(bytes, [&](CArchive& ar) {
        // The unique_ptr owns the loaded model and frees it at the end of the lambda. A failed
        // ASSERT below leaves only the lambda, not the test, which is harmless as nothing follows
        // Load.
        std::unique_ptr<CModelData> copy = ar.ReadOwned<CModelData>();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetKind(), ElementKind::ModelFile);
        EXPECT_EQ(copy->GetFileName(), ExampleModel());
        EXPECT_EQ(copy->GetFileType(), 1);
        EXPECT_EQ(copy->GetBandType(), 0);
        EXPECT_DOUBLE_EQ(copy->GetEndFreq(), 160.0);
        ASSERT_EQ(copy->GetSubsystemCount(), 4);
        EXPECT_DOUBLE_EQ(static_cast<CModelShell*>(copy->GetSubsystem(1))->GetArea(), 0.4);
        // This passes only if the archive brought back the derived class, not just a subsystem
        // with the right name and type.
        auto* c = dynamic_cast<CModelCavity*>(copy->GetSubsystem(3));
        ASSERT_NE(c, nullptr);
        EXPECT_DOUBLE_EQ(c->m_dVolume, 3.08);
        EXPECT_DOUBLE_EQ(c->m_dArea, 14.2);
        EXPECT_EQ(c->GetType(), 6);
        EXPECT_EQ(c->Outline().size(), 8u);
    });
}

TEST(ModelArchive, HandWrittenSubsystemSet)
{
    // The stream is laid down without the writer, so a format change made alike in storing and
    // loading still fails here, although a round trip would pass.
    Bytes b;
    b.u16(1); // count
    // Each object begins with its class, followed by the name and the type code. The order of
    // these calls is the stored format.
    b.newClass(1, "CModelShell").str("Roof").i32(1);
    b.u16(1).f64(1.0).f64(2.0).f64(3.0); // one outline point
    b.f64(2.5).f64(6.0).f64(12.0);      // area, perimeter, mass
    testing_support::Load(b.data(), [](CArchive& ar) {
        CModelSubsystemSet set;
        // Serialize is called on the set itself, so the stream starts with the count and has no
        // class entry for the set, unlike a model stored with WriteObject.
        set.Serialize(ar);
        ASSERT_EQ(set.GetCount(), 1);
        auto* roof = dynamic_cast<CModelShell*>(set.GetAt(0));
        ASSERT_NE(roof, nullptr);
        EXPECT_EQ(roof->GetName(), QStringLiteral("Roof"));
        EXPECT_EQ(roof->GetType(), 1);
        EXPECT_EQ(roof->Outline()[0], (ModelPoint{1.0, 2.0, 3.0}));
        EXPECT_DOUBLE_EQ(roof->GetArea(), 2.5);
        EXPECT_DOUBLE_EQ(roof->GetPerimeter(), 6.0);
        EXPECT_DOUBLE_EQ(roof->m_dMass, 12.0);
    });
}

TEST(ModelArchive, CountsAndTypesAreChecked)
{
    // A point count far beyond the bytes left.
    Bytes hugeOutline;
    hugeOutline.u16(1).newClass(1, "CModelShell").str("Roof").i32(1);
    // In the archive's count format 0xFFFF says that a 32-bit count follows. 0x10000000 points of
    // three doubles would take 268435456 x 24 bytes, or 6 GiB.
    hugeOutline.u16(0xFFFF).u32(0x10000000u);
    // A type code that is no type.
    Bytes badType;
    badType.u16(1).newClass(1, "CModelShell").str("Roof").i32(9).u16(0);
    for (const QByteArray& bytes : {hugeOutline.data(), badType.data()}) {
        // Only CArchiveException passes. An allocation failure caused by believing the huge count
        // would be another type and fail the test.
        EXPECT_THROW(testing_support::Load(
                         bytes,
                         [](CArchive& ar) {
                             CModelSubsystemSet set;
                             set.Serialize(ar);
                         },
                         false),
                     CArchiveException);
    }
}
