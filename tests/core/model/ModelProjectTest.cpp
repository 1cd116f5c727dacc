// The model project: model subsystem types and wave suffixes, look-ups,
// the text and binary model data readers and the archive form.
#include "core/elements/StdioFile.h"
#include "core/elements/ZuData.h"
#include "core/elements/ZuStdData.h"
#include "core/model/ASEAModelData.h"
#include "core/model/ModelProject.h"
#include "core/modeldb/ModelData.h"
#include "core/model/ModelProjectFixtures.h"
#include "platform/Archive.h"
#include "platform/Resources.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <gtest/gtest.h>

using namespace model_project_test;
using testing_support::Bytes;

namespace {

// gtest builds a new fixture for each test, so each one starts with its own environment and
// freshly written model files; a test may overwrite them without harm to the others.
class ModelProjectTest : public ::testing::Test {
protected:
    void SetUp() override { m_modelPath = WriteSmallModel(m_env.tempPath()); }

    // A project holding the small model.
    std::unique_ptr<CModelProject> LoadedProject()
    {
        auto project = std::make_unique<CModelProject>(QStringLiteral("Model"));
        // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile
        // in a function that returns one. After a failed load the caller still gets a project, but
        // without its analytical model.
        EXPECT_NE(project->CreateASEAModelData(m_modelPath), nullptr);
        return project;
    }

    QString Path(const char* name) const { return QDir(m_env.tempPath()).filePath(QString::fromUtf8(name)); }

    testing_support::TestEnvironment m_env;
    QString m_modelPath;
};

// A failed model data import tells the caller message 7052 with the path.
void ExpectFileFailure(const CoreStatus& status, const QString& path)
{
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(status.id(), 7052u);
    EXPECT_EQ(status.args(), std::vector<FmtArg>{path});
    EXPECT_EQ(status.Text(), "The model data file could not be read:\n" + path);
}

// The archive bytes of a plain SEA data object (class CZuData) without
// children, bands or subsystems.
Bytes ZuDataObject(const char* name, int kind)
{
    Bytes b;
    b.newClass(1, "CZuData");
    b.str(name).i32(kind).u16(0);                   // element: name, kind, no children
    b.u16(1).i32(-1).f64(0.0).f64(0.0);             // format, band type, start, end
    b.u16(1).u8(0).u16(0);                          // band list: format, domain, no bands
    b.u16(0);                                       // no subsystems
    // The nonzero merge order lets the import test tell a reset to 0 from the value in the file;
    // the serial number 77 is expected back unchanged.
    b.i32(77).i32(3).u32(0);                        // serial, merge order, data flag
    return b;
}

} // namespace

// ---------------------------------------------------------------------------
// Subsystem types and wave suffixes

TEST_F(ModelProjectTest, SubsystemTypeAppendsTheWaveSuffixOfItsModelType)
{
    // The codes follow the type attribute in the model file: FP gives 1, SC 2, CA 6. The two
    // structural types add "-F" to the name, the cavity a bare "-". "Roof" is not in the model, so
    // it gives -1, keeps its name and counts as neither structure nor acoustic space.
    auto project = LoadedProject();
    struct Case {
        const char* name;
        int type;
        const char* named;
        BOOL structure;
        BOOL acoustic;
    } cases[] = {
        {"Dash Panel", 1, "Dash Panel-F", TRUE, FALSE},
        {"Floor-R", 2, "Floor-R-F", TRUE, FALSE},
        {"Cabin", 6, "Cabin-", FALSE, TRUE},
        {"Roof", -1, "Roof", FALSE, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With TRUE the call writes the suffix into the string it is given, so the second call
        // needs a new copy; otherwise it would look up "Dash Panel-F" instead of "Dash Panel".
        QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(project->GetSubsystemType(name, TRUE), c.type);
        EXPECT_EQ(name, QString::fromUtf8(c.named));
        QString unchanged = QString::fromUtf8(c.name);
        EXPECT_EQ(project->GetSubsystemType(unchanged, FALSE), c.type);
        EXPECT_EQ(unchanged, QString::fromUtf8(c.name));
        EXPECT_EQ(project->IsStructure(QString::fromUtf8(c.name)), c.structure);
        EXPECT_EQ(project->IsAcoustic(QString::fromUtf8(c.name)), c.acoustic);
    }
}

TEST_F(ModelProjectTest, WithoutAnalyticalModelNothingIsKnown)
{
    CModelProject project(QStringLiteral("Model"));
    QString name = QStringLiteral("Dash Panel");
    EXPECT_EQ(project.GetSubsystemType(name, TRUE), -1);
    EXPECT_EQ(name, QStringLiteral("Dash Panel"));
    EXPECT_FALSE(project.IsStructure(name));
    EXPECT_FALSE(project.IsAcoustic(name));
    EXPECT_EQ(project.IsConnected(QStringLiteral("A"), QStringLiteral("B")), 0);
    // Start values that differ from the expected results show that the call writes its three
    // outputs even when there is no model: -1, 0 and 0.
    int type = 5;
    double start = 1.0, end = 2.0;
    project.GetModelFreqInfo(type, start, end);
    EXPECT_EQ(type, -1);
    EXPECT_EQ(start, 0.0);
    EXPECT_EQ(end, 0.0);

    // The look-up tells why in the status and shows nothing itself.
    m_env.ui().Clear();
    // The status argument may be left out; the failure then shows in the null result alone. The
    // empty message list below covers both calls.
    EXPECT_EQ(project.GetASEAModelData(), nullptr);
    CoreStatus status;
    EXPECT_EQ(project.GetASEAModelData(&status), nullptr);
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(status.id(), 6014u);
    EXPECT_TRUE(status.args().empty());
    EXPECT_TRUE(m_env.ui().Messages().empty());
}

// ---------------------------------------------------------------------------
// Look-ups

TEST_F(ModelProjectTest, ModelFileGivesBandsSubsystemOrderAndConnections)
{
    auto project = LoadedProject();
    int type = -1;
    double start = 0.0, end = 0.0;
    project->GetModelFreqInfo(type, start, end);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(start, 100.0);
    EXPECT_EQ(end, 160.0);
    EXPECT_EQ(project->GetSubsystemTable()->Names(),
              (QStringList{"Dash Panel", "Floor-L", "Floor-R", "Cabin"}));
    ASSERT_NE(project->GetModelData(FALSE), nullptr);
    EXPECT_EQ(project->GetModelSubsystemSet()->GetCount(), 4);
    // Only the dash panel and the left floor are coupled in the companion.
    EXPECT_NE(project->IsConnected(QStringLiteral("Dash Panel"), QStringLiteral("Floor-L")), 0);
    // The companion has one CLF row, from dash panel to floor; the connection must hold in both
    // directions.
    EXPECT_NE(project->IsConnected(QStringLiteral("Floor-L"), QStringLiteral("Dash Panel")), 0);
    EXPECT_EQ(project->IsConnected(QStringLiteral("Floor-L"), QStringLiteral("Floor-R")), 0);
}

TEST_F(ModelProjectTest, SeaModelDataIsFoundBySerialNumber)
{
    auto project = LoadedProject();
    CASEAModelData* analytical = project->GetASEAModelData();
    ASSERT_NE(analytical, nullptr);
    CoreStatus found;
    EXPECT_EQ(project->FindSEAModelData(static_cast<unsigned>(analytical->GetSerialNumber()), &found), analytical);
    EXPECT_TRUE(found.ok());

    // A missing number is told in the status, with the number; nothing is shown.
    m_env.ui().Clear();
    // The project holds a single model data object, so a number 1000 above its own cannot be
    // found.
    const unsigned missing = static_cast<unsigned>(analytical->GetSerialNumber()) + 1000;
    EXPECT_EQ(project->FindSEAModelData(missing), nullptr);
    CoreStatus status;
    EXPECT_EQ(project->FindSEAModelData(missing, &status), nullptr);
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(status.id(), 7100u);
    EXPECT_EQ(status.args(), std::vector<FmtArg>{missing});
    EXPECT_EQ(status.Text(), QStringLiteral("There is no model data with the number %1.").arg(missing));
    EXPECT_TRUE(m_env.ui().Messages().empty());
}

TEST_F(ModelProjectTest, AliasIsTakenAtTheIndexOfTheName)
{
    auto project = LoadedProject();
    // The alias table runs parallel to the subsystem table, so aliases must be added in its order:
    // "Floor-L" has index 1 and gets the second alias.
    project->GetAliasTable()->Add(QStringLiteral("Dash"));
    project->GetAliasTable()->Add(QStringLiteral("Left floor"));
    EXPECT_EQ(project->GetSubsystemAlias(QStringLiteral("Floor-L")), QStringLiteral("Left floor"));
    // Index 2 is beyond the alias table; an unknown name is its own alias.
    EXPECT_EQ(project->GetSubsystemAlias(QStringLiteral("Floor-R")), QStringLiteral("Floor-R"));
    EXPECT_EQ(project->GetSubsystemAlias(QStringLiteral("Roof")), QStringLiteral("Roof"));
}

TEST_F(ModelProjectTest, UnreadableModelFileAddsNoAnalyticalModel)
{
    CModelProject project(QStringLiteral("Model"));
    EXPECT_EQ(project.CreateASEAModelData(Path("missing.xml")), nullptr);
    // The failed load must not leave a half-made model behind as a child.
    EXPECT_EQ(project.GetChildCount(), 0);
}

TEST_F(ModelProjectTest, NewAnalyticalModelTakesThePromptedFile)
{
    CModelProject project(QStringLiteral("Model"));
    // One answer is queued. The first prompt uses it up, and the second finds none and counts as
    // cancelled.
    m_env.ui().QueueFiles({m_modelPath});
    EXPECT_NE(project.NewASEAModelData(), nullptr);
    EXPECT_EQ(project.GetChildCount(), 1);
    // A cancelled prompt makes nothing.
    EXPECT_EQ(project.NewASEAModelData(), nullptr);
    EXPECT_EQ(project.GetChildCount(), 1);
}

TEST_F(ModelProjectTest, ReplacedAnalyticalModelTakesThePlaceOfTheOldOne)
{
    auto project = LoadedProject();
    // Nothing made: the old model stays.
    CASEAModelData* old = project->GetASEAModelData();
    // The cast gives the lambda the return type CMElement*; a bare nullptr would make it
    // std::nullptr_t. A null result must leave the old model in place, so the old one may not be
    // given up before the new one exists.
    EXPECT_EQ(project->ReplaceASEAModelData([] { return static_cast<CMElement*>(nullptr); }), nullptr);
    EXPECT_EQ(project->GetASEAModelData(), old);

    // A model of other subsystems: the table and connections follow it.
    const QString other = QDir(m_env.tempPath()).filePath(QStringLiteral("other"));
    // The writer uses fixed file names, so the second model needs a folder of its own; in the same
    // folder it would overwrite the first model's file.
    QDir().mkpath(other);
    const QString otherModel = WriteSmallModel(other, false);
    CMElement* made = nullptr;
    CMElement* result = project->ReplaceASEAModelData([&] {
        // CreateASEAModelData already makes the new model a child of the project, so the
        // replacement must not add it a second time. The count of 1 and the index 0 below show
        // that the old model is gone and the new one has its place. The pointer old must not be
        // used past this point.
        made = project->CreateASEAModelData(otherModel);
        return made;
    });
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result, made);
    EXPECT_EQ(project->GetChildCount(), 1);
    EXPECT_EQ(project->GetChild(0), made);
    EXPECT_EQ(project->GetSubsystemTable()->Names(), (QStringList{"Dash Panel", "Floor-L", "Floor-R"}));
    EXPECT_NE(project->IsConnected(QStringLiteral("Dash Panel"), QStringLiteral("Floor-L")), 0);

    // A model that the flow made outside the project becomes its child.
    auto loose = std::make_unique<CASEAModelData>(nullptr);
    ASSERT_TRUE(loose->LoadModelFile(m_modelPath).ok());
    // The lambda gives up the unique_ptr's ownership through release(), so the raw pointer is
    // taken beforehand for the checks. Afterwards the project owns the model.
    CASEAModelData* looseModel = loose.get();
    EXPECT_EQ(project->ReplaceASEAModelData([&] { return static_cast<CMElement*>(loose.release()); }), looseModel);
    EXPECT_EQ(project->GetChildCount(), 1);
    EXPECT_EQ(looseModel->GetOwner(), project.get());
    EXPECT_EQ(project->GetSubsystemTable()->GetCount(), 4);
}

// ---------------------------------------------------------------------------
// Binary model data files

TEST_F(ModelProjectTest, BinaryImportNamesTheDataAfterTheTakenNames)
{
    CModelProject project(QStringLiteral("Model"));
    // Plain elements are enough to take a name. "X" and "X~1" are in use, so the imported "X"
    // becomes "X~2".
    project.AddChild(new CMElement(QStringLiteral("X"), nullptr, ElementKind::ClfData));
    project.AddChild(new CMElement(QStringLiteral("X~1"), nullptr, ElementKind::ClfData));
    const QString path = Path("x.dmd");
    WriteText(path, ZuDataObject("X", 58));

    CZuData* data = project.ImportModelData(path, TRUE);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetName(), QStringLiteral("X~2"));
    EXPECT_EQ(data->GetOwner(), &project);
    EXPECT_EQ(project.GetChildIndex(data), 2);
    EXPECT_EQ(data->GetMergeOrder(), 0);
    EXPECT_EQ(data->GetSerialNumber(), 77);

    // A name of its own is kept; a "~" name that is taken starts again at "~1".
    WriteText(path, ZuDataObject("Y", 58));
    EXPECT_EQ(project.ImportModelData(path, TRUE)->GetName(), QStringLiteral("Y"));
    WriteText(path, ZuDataObject("X~2", 58));
    // After this the children are "X", "X~2" and "Y". The file's "X~2" is taken, so its suffix is
    // dropped and counting starts over: "X" is taken too, "X~1" is free.
    project.DeleteChild(1, TRUE); // frees "X~1"
    EXPECT_EQ(project.ImportModelData(path, TRUE)->GetName(), QStringLiteral("X~1"));
}

TEST_F(ModelProjectTest, BinaryImportFailuresLeaveTheProjectUnchanged)
{
    const QByteArray full = ZuDataObject("X", 58);
    // An object of a class that is not SEA data: the import has to refuse it by its type, even
    // though the bytes describe a complete element.
    Bytes element;
    element.newClass(0, "CMElement").str("E").i32(3).u16(0);
    Bytes empty;
    empty.u16(0); // the null object
    // The truncated case loses 3 of the 4 bytes of the last field, the data flag, so nearly the
    // whole object has been read when the failure comes, and it must still be discarded.
    struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"truncated", full.left(full.size() - 3)},
        {"not SEA data", element},
        {"no object", empty},
        {"empty file", QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CModelProject project(QStringLiteral("Model"));
        const QString path = Path("bad.dmd");
        WriteText(path, c.bytes);
        m_env.ui().Clear();
        CoreStatus status;
        EXPECT_EQ(project.ImportModelData(path, TRUE, &status), nullptr);
        EXPECT_EQ(project.GetChildCount(), 0);
        ExpectFileFailure(status, path);
        EXPECT_TRUE(m_env.ui().Messages().empty());
    }
    CModelProject project(QStringLiteral("Model"));
    m_env.ui().Clear();
    CoreStatus status;
    EXPECT_EQ(project.ImportModelData(Path("none.dmd"), TRUE, &status), nullptr);
    ExpectFileFailure(status, Path("none.dmd"));
    EXPECT_TRUE(m_env.ui().Messages().empty());
}

// ---------------------------------------------------------------------------
// Text model data files

TEST_F(ModelProjectTest, TextImportFailuresReportThePathOnce)
{
    // The cases fail at different stages: some have no usable type line, one ends within the "#@"
    // header, and the last names a valid type but has a block that does not parse. In that last
    // case the object being read must not end up in the project.
    struct Case {
        const char* what;
        const char* text;
    } cases[] = {
        {"type line without #", "Hybrid SEA Model\n"},
        {"kind not importable by name", "#Exp. Target ERs\n"},
        {"unknown type", "#Loss Factors\n"},
        {"empty file", ""},
        {"header cut short", "#@Title\n#@ line 2\n"},
        {"empty type line", "\n"},
        {"data that does not read", "#Analytical SEA Model\n[ZuData]\nName\tX\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CModelProject project(QStringLiteral("Model"));
        const QString path = Path("bad.txt");
        WriteText(path, c.text);
        m_env.ui().Clear();
        CoreStatus status;
        EXPECT_EQ(project.ImportModelData(path, FALSE, &status), nullptr);
        EXPECT_EQ(project.GetChildCount(), 0);
        ExpectFileFailure(status, path);
        EXPECT_TRUE(m_env.ui().Messages().empty());
    }
}

TEST_F(ModelProjectTest, TextImportTakesTitleNameAndConnections)
{
    // Shells only: the SEA text form carries structural subsystems.
    auto project = std::make_unique<CModelProject>(QStringLiteral("Model"));
    // SetUp has already written car.xml with the cabin; this call overwrites it and its companion
    // without the cabin.
    ASSERT_NE(project->CreateASEAModelData(WriteSmallModel(m_env.tempPath(), false)), nullptr);
    CASEAModelData* analytical = project->GetASEAModelData();
    // The analytical model's own text block, behind a common header and its type line.
    const QString block = Path("block.txt");
    ASSERT_TRUE(WriteFileWith(block, [&](CStdioFile& out) {
                    return analytical->Export(out) ? CoreStatus() : CoreStatus::Failed();
                }).ok());
    const QString path = Path("model.txt");
    // The common header is three "#@" lines before the type line. The first gives the title; the
    // other two do not become part of it.
    WriteText(path, "#@Body model v2\n#@ line 2\n#@ line 3\n#Analytical SEA Model\n" + ReadBytes(block));

    // The import adds a second analytical model beside the one already there; it does not replace
    // it.
    const int before = project->GetChildCount();
    CZuData* data = project->ImportModelData(path, FALSE);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(project->GetChildCount(), before + 1);
    EXPECT_EQ(data->GetOwner(), project.get());
    EXPECT_EQ(data->GetKind(), ElementKind::AnalyticalModel);
    // The name is made from the type text and the serial number, not from the title in the file.
    EXPECT_EQ(data->GetName(), QStringLiteral("Analytical SEA Model #%1").arg(data->GetSerialNumber()));
    const CZuStdData* title = data->GetZuStdDataList()->GetData(39);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetText(), QStringLiteral("Body model v2"));
    EXPECT_DOUBLE_EQ(data->ExtractModalDensity(QStringLiteral("Dash Panel-F"), 2), 0.4);
    // Its connections are built on the model subsystem table.
    ASSERT_NE(data->GetAllSubsystems(), nullptr);
    // The same names in the same order as in the project, so an index means the same subsystem in
    // both tables.
    EXPECT_EQ(data->GetAllSubsystems()->Names(), project->GetSubsystemTable()->Names());
    EXPECT_NE(data->IsConnected(QStringLiteral("Dash Panel"), QStringLiteral("Floor-L"), 0), 0);

    // Without the header the title is the default one.
    WriteText(path, "#Analytical SEA Model\n" + ReadBytes(block));
    CZuData* plain = project->ImportModelData(path, FALSE);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetZuStdDataList()->GetString(39), ResString(ModelProjectIds::DefaultModelTitle));
}

// ---------------------------------------------------------------------------
// Archive form

TEST_F(ModelProjectTest, ArchiveKeepsChildrenCounterAndShortNames)
{
    auto project = LoadedProject();
    project->SetID(4);
    // GetShortNames gives access to the list itself, so the names are added to the project in
    // place. The entry with a semicolon has to come back as one string, not split.
    project->GetShortNames() << QStringLiteral("DP") << QStringLiteral("FL;floor left") << QStringLiteral("FR")
                             << QStringLiteral("C");
    project->GetAliasTable()->Add(QStringLiteral("Dash"));
    // The creation counter is shared by the whole process and is stored with the project. Setting
    // it to 1 before loading makes sure that the value checked afterwards comes from the archive.
    const DWORD counter = CZuData::GetCreationCount();
    const QByteArray bytes = testing_support::Store([&](CArchive& ar) { ar.WriteObject(project.get()); });

    CZuData::SetCreationCount(1);
    std::unique_ptr<CModelProject> back;
    testing_support::Load(bytes, [&](CArchive& ar) { back = ar.ReadOwned<CModelProject>(); });
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetName(), QStringLiteral("Model"));
    EXPECT_EQ(back->GetID(), 4);
    EXPECT_EQ(CZuData::GetCreationCount(), counter);
    EXPECT_EQ(back->GetShortNames(), project->GetShortNames());
    // The subsystem table is rebuilt from the model file; aliases are not kept.
    EXPECT_EQ(back->GetSubsystemTable()->Names(), project->GetSubsystemTable()->Names());
    EXPECT_EQ(back->GetAliasTable()->GetCount(), 0);
    ASSERT_NE(back->GetASEAModelData(), nullptr);
    EXPECT_NE(back->IsConnected(QStringLiteral("Dash Panel"), QStringLiteral("Floor-L")), 0);
}

TEST(ModelProjectArchive, OlderVersionsReadTheirOwnForm)
{
    // Version byte, project base (version 1, element "Model" kind 0 without
    // children, ID 6), the creation counter, then the table slot by version.
    auto bytesOf = [](int version, bool withTable) {
        Bytes b;
        b.newClass(0, "CModelProject").u8(static_cast<unsigned>(version));
        b.u8(1).str("Model").i32(0).u16(0).u32(6);
        b.u32(41);
        if (withTable)
            b.u16(2).str("EMR").str("FrDPL");
        return QByteArray(b);
    };
    // The bytes carry ID 6 in each case, but a version 0 project reads as ID 0. Versions 2, 5 and
    // 6 have the short-name table, while 0, 1 and 4 do not; a reader that expected it there would
    // run past the end of the bytes.
    struct Case {
        int version;
        bool table;
        int id;
        QStringList shortNames;
    } cases[] = {
        {0, false, 0, {}},
        {1, false, 6, {}},
        {2, true, 6, {"EMR", "FrDPL"}},
        {4, false, 6, {}},
        {5, true, 6, {"EMR", "FrDPL"}},
        {6, true, 6, {"EMR", "FrDPL"}},
    };
    // Loading sets the process-wide creation counter to the 41 in the bytes, so the value is kept
    // here and put back for tests that run later.
    const DWORD before = CZuData::GetCreationCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        std::unique_ptr<CModelProject> p;
        testing_support::Load(bytesOf(c.version, c.table), [&](CArchive& ar) { p = ar.ReadOwned<CModelProject>(); });
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetID(), c.id);
        EXPECT_EQ(p->GetShortNames(), c.shortNames);
        EXPECT_EQ(CZuData::GetCreationCount(), 41u);
    }
    CZuData::SetCreationCount(before);

    // A short-name count beyond the bytes left is refused.
    Bytes bad;
    // A version 5 project whose table claims 500 names and holds one. The count has to be checked
    // against the remaining bytes, and the result is an exception rather than a partly filled
    // project.
    bad.newClass(0, "CModelProject").u8(5).u8(1).str("Model").i32(0).u16(0).u32(6).u32(41).u16(500).str("A");
    EXPECT_THROW(testing_support::Load(bad, [](CArchive& ar) { ar.ReadOwned<CModelProject>(); }),
                 CArchiveException);
    // The counter stands before the table in the bytes, so it may already have been set when the
    // load throws.
    CZuData::SetCreationCount(before);
}

// ---------------------------------------------------------------------------
// The example model

TEST(ModelProjectExample, SidesOfTheExampleModelKeepTheirTypesAndMirrorTheirPairs)
{
    testing_support::TestEnvironment env;
    CModelProject project(QStringLiteral("Model"));
    ASSERT_NE(project.CreateASEAModelData(testing_support::TestDataPath("/models/small_car.xml")), nullptr);
    EXPECT_EQ(project.GetSubsystemTable()->Names(),
              (QStringList{"Dash Panel", "Side Frame -L", "Side Frame -R", "Cabin"}));
    QString right = QStringLiteral("Side Frame -R");
    EXPECT_EQ(project.GetSubsystemType(right, TRUE), 2);
    EXPECT_EQ(right, QStringLiteral("Side Frame -R-F"));
    EXPECT_TRUE(project.IsAcoustic(QStringLiteral("Cabin")));
    EXPECT_NE(project.IsConnected(QStringLiteral("Dash Panel"), QStringLiteral("Side Frame -L")), 0);
    EXPECT_EQ(project.IsConnected(QStringLiteral("Side Frame -L"), QStringLiteral("Side Frame -R")), 0);

    // A target energy ratio of the left side answers for the right side.
    const QString path = QDir(env.tempPath()).filePath(QStringLiteral("ers.txt"));
    // The row names the side frame first and the dash panel second, both with wave suffix; the
    // look-up below takes the dash panel first and bare subsystem names.
    WriteText(path, "#Target ERs\nSide Frame -L-F\tDash Panel-F\t1\t2\t3\n\n");
    ASSERT_TRUE(project.ImportTargetERs(path).ok());
    const CZuFunc* left = project.GetModelTargetER(QStringLiteral("Dash Panel"), QStringLiteral("Side Frame -L"));
    ASSERT_NE(left, nullptr);
    // The same pointer, not an equal copy: the file has no row for the right side, which is
    // answered through its left partner.
    EXPECT_EQ(project.GetModelTargetER(QStringLiteral("Dash Panel"), QStringLiteral("Side Frame -R")), left);
}
