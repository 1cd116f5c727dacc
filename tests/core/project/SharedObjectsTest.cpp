// Damaged files that make one archived object part of itself, give it two
// owners, or refer to it after it was released: each is refused with an
// archive exception, and every object read is freed exactly once.
#include "ProjectTestSupport.h"

#include "core/measurement/DaqFile.h"
#include "core/model/ASEAModelData.h"
#include "core/model/EnergyRatioFunction.h"
#include "core/modeldb/ModelData.h"
#include "core/project/SyntheticRunUp.h"
#include "core/project/VARNOProject.h"
#include "platform/Archive.h"
#include "support/StatusTexts.h"
#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

using project_test::ProjectFileV8;
using testing_support::Bytes;

namespace {

// The message of the archive exception that reading the bytes throws, or
// "" (a test failure) when nothing is thrown.
QString Refusal(const QByteArray& bytes, const std::function<void(CArchive&)>& read)
{
    try {
        testing_support::Load(bytes, read, false);
    } catch (const CArchiveException& e) {
        return e.Message();
    }
    ADD_FAILURE() << "no archive exception";
    return QString();
}

// Calculation options of schema 8: no orders, no local points.
Bytes& CalcOptionsBody(Bytes& b)
{
    return b.f32(20).i32(0).u8(0).i32(0).f32(50).f32(800).f32(62.5f).u16(0);
}

// An experiment record of version 2 with two empty sensor groups. Its
// objects take four map indexes: the class, the record, the group class
// and the two groups.
Bytes& ExpInfoObject(Bytes& b)
{
    b.newClass(0, "CExpInfo").u8(2);
    b.u32(2).str("Floor").str("Cabin").u32(2).f64(0).f64(0).u32(2).i32(0).i32(0);
    b.u32(2).newClass(0, "CSensorGroup").u8(0).i32(0).i32(0);
    return b;
}

// A DAQ experiment "S1/P0" whose element part holds the given children;
// firstIndex is the map index of its class record.
Bytes Experiment(const QByteArray& children, int childCount, int firstIndex, int childIndexes)
{
    Bytes b;
    b.newClass(6, "CDAQExperiment").str("E").i32(84).u16(static_cast<unsigned>(childCount)).raw(children);
    b.i32(1).i32(1).str("S1/P0");
    ExpInfoObject(b);
    const int groupClass = firstIndex + 2 + childIndexes + 2;
    b.classRef(static_cast<unsigned>(groupClass)).u8(0).i32(0).i32(0);
    b.i32(1600000000);
    for (int i = 0; i < 8; ++i)
        b.str("");
    b.newClass(8, "CCalcOptions");
    CalcOptionsBody(b);
    return b.i32(3);
}

// An experiment project "P" with the given children and no ranges.
Bytes ExpProject(const QByteArray& children, int childCount)
{
    return Bytes().newClass(3, "CExpProject").str("P").i32(0).u16(static_cast<unsigned>(childCount)).raw(children).u32(0).u32(0);
}

// The element part, SEA data part and empty property list of SEA model data
// (schema 30) without bands, subsystems or children.
Bytes& SeaBody(Bytes& b, const char* name)
{
    b.str(name).i32(1).u16(0);
    b.u16(1).i32(-1).f64(0.0).f64(0.0).u16(1).u8(0).u16(0).u16(0).i32(1).i32(0).u32(0);
    return b.u16(0);
}

} // namespace

// A measured datum whose sensor's element tree takes in the datum itself,
// whose reading has not finished: the read fails at the adoption, and the
// sensor and the datum are each freed once.
TEST(SharedObjects, AnObjectCannotBeAdoptedWhileItIsRead)
{
    // The datum: element part, sampling frequency, then its sensor: a
    // version byte, an element part with one child, object 2 (the datum).
    const QByteArray bytes = QByteArray::fromHex("ffff 0300 0800 4345 7870 4461 7461 0000 0000 0000 0000 0000 00ff"
                                                 "ff00 0007 0043 5365 6e73 6f72 0000 0000 0000 0100 0200");
    ASSERT_EQ(bytes.size(), 48);
    for (const CRuntimeClass* expected : {static_cast<const CRuntimeClass*>(nullptr), RUNTIME_CLASS(CObject)}) {
        const QString message = Refusal(bytes, [&](CArchive& ar) { ar.ReadObject(expected); });
        EXPECT_TRUE(message.contains("CExpData part of itself")) << message.toStdString();
    }
}

// Options that a reader copies and releases cannot be handed out again by a
// later reference: in a DAQ project, and in the DAQ project of a project file.
TEST(SharedObjects, AReleasedObjectIsNotHandedOutAgain)
{
    testing_support::TestEnvironment env;
    // A DAQ project of version 5 (map: 1 class, 2 project, 3 options class,
    // 4 options), then a reference to its options.
    Bytes daq;
    daq.newClass(0, "CDaqProject").u8(5).u8(1).str("DAQ5").i32(0).u16(0).u32(5);
    daq.u8(5).f32(25600).f32(10000).i32(3).f32(0.5f).f32(2).f32(4).i32(1500).i32(4500).i32(100);
    daq.f32(8).f32(2500).f32(8).i32(1).f32(1.5f).f32(6400).i32(1);
    daq.newClass(8, "CCalcOptions");
    CalcOptionsBody(daq).u16(4);
    QString message = Refusal(daq, [](CArchive& ar) {
        auto project = ar.ReadOwned<CDaqProject>();
        ar.ReadObject(nullptr);
    });
    EXPECT_TRUE(message.contains("released")) << message.toStdString();

    // In the project file the DAQ child's options are object 10; the source
    // table refers to them.
    CVARNOProject root;
    message = Refusal(ProjectFileV8({{"sources", Bytes().u16(10)}}), [&](CArchive& ar) { root.Serialize(ar); });
    EXPECT_TRUE(message.contains("released")) << message.toStdString();
    EXPECT_EQ(root.GetProjectCount(), 0);
}

// Acquisition data files whose experiment and project share objects: the
// options of the experiment named as the project, the experiment taken into
// the project's tree, the project taken into the experiment's tree. Each
// gives the archive error and no project; a whole file still loads.
TEST(SharedObjects, DaqFilesWithSharedObjectsGiveTheArchiveError)
{
    testing_support::TestEnvironment env;
    synthetic::Experiment x(env.tempPath(), synthetic::MakeSpec(1, 1, 1));
    CDAQExperiment* e = x.experiments[0];
    const QString path = CDAQIO::GetDAQFilePath(e);
    const Bytes header = Bytes().str("EXENAME:VARNO").str("Program date: x").str("File version: x").str("Product version: x");
    // Experiment map: 1 class, 2 experiment, 3 record class, 4 record,
    // 5 group class, 6 and 7 groups, 8 options class, 9 options.
    const QByteArray plain = Experiment(QByteArray(), 0, 1, 0);
    // The project as a child of the experiment: 3 class, 4 project.
    const QByteArray holding = Experiment(ExpProject(QByteArray(), 0), 1, 1, 2);
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* detail;
    };
    const Case cases[] = {
        {"the options as the project", Bytes(header).raw(plain).u16(9), "released"},
        {"the experiment in the project's tree", Bytes(header).raw(plain).raw(ExpProject(Bytes().u16(2), 1)),
         "two owners"},
        {"the project in the experiment's tree", Bytes(header).raw(holding).u16(4), "two owners"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString message;
        try {
            testing_support::Load(c.bytes, [](CArchive& ar) {
                for (int i = 0; i < 4; ++i)
                    ar.ReadString();
                auto experiment = ar.ReadOwned<CDAQExperiment>();
                auto project = ar.ReadOwned<CExpProject>();
            }, false);
        } catch (const CArchiveException& ex) {
            message = ex.Message();
        }
        EXPECT_TRUE(message.contains(QLatin1String(c.detail))) << message.toStdString();

        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        CDAQIO io(e);
        CoreStatus told;
        EXPECT_EQ(io.Load(told), nullptr);
        EXPECT_FALSE(told.ok());
        ASSERT_EQ(testing_support::ToldIds(told), std::vector<UINT>{CDAQIO::kMsgCannotRead});
    }
    // The same experiment and an empty project of its own load.
    std::unique_ptr<CExpProject> read;
    testing_support::Load(Bytes(header).raw(plain).raw(ExpProject(QByteArray(), 0)), [&](CArchive& ar) {
        for (int i = 0; i < 4; ++i)
            ar.ReadString();
        auto experiment = ar.ReadOwned<CDAQExperiment>();
        read = ar.ReadOwned<CExpProject>();
        ASSERT_NE(experiment, nullptr);
        EXPECT_EQ(experiment->GetExpName(), QStringLiteral("S1/P0"));
    });
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetName(), QStringLiteral("P"));
}

// Records that hold archived objects of their own cannot share one with a
// record of the same kind read before.
TEST(SharedObjects, RecordsDoNotShareTheObjectsTheyHold)
{
    testing_support::TestEnvironment env;
    // Two subsystem sets; the second names the first one's shell (object 2).
    Bytes sets;
    sets.u16(1).newClass(1, "CModelShell").str("Roof").i32(1).u16(0).f64(2.5).f64(6.0).f64(12.0);
    sets.u16(1).u16(2);
    QString message = Refusal(sets, [](CArchive& ar) {
        CModelSubsystemSet first, second;
        first.Serialize(ar);
        second.Serialize(ar);
    });
    EXPECT_TRUE(message.contains("two owners")) << message.toStdString();

    // Two analytical models; the second names the first one's data files record (object 4).
    Bytes models;
    SeaBody(models.newClass(30, "CASEAModelData"), "A").newClass(2, "CHSEAAnalyticalDataFiles");
    models.i32(1).i32(0).i32(1).i32(0).str("eta.txt");
    for (int type = 0; type < 8; ++type)
        models.str("").str("").str("").i32(0);
    SeaBody(models.classRef(1), "B").u16(4);
    message = Refusal(models, [](CArchive& ar) {
        auto first = ar.ReadOwned<CASEAModelData>();
        auto second = ar.ReadOwned<CASEAModelData>();
    });
    EXPECT_TRUE(message.contains("two owners")) << message.toStdString();

    // A dominant path record that names a path read before it: the record
    // as the program writes it, its one path replaced by a reference to
    // the path read first (object 2).
    CHSEADominantPathData d(QStringLiteral("Cabin"), 1, 1, nullptr);
    d.DataIndex(0) = 100.0;
    const QByteArray written = testing_support::Store([&](CArchive& ar) { ar.WriteObject(&d); });
    const qsizetype pathClass = written.indexOf("CHSEAPath") - 6;
    ASSERT_GT(pathClass, 0);
    ASSERT_EQ(written.size() - pathClass, 6 + 9 + 4); // the class record, no steps
    const QByteArray path = written.mid(pathClass);
    message = Refusal(Bytes().raw(path).raw(written.left(pathClass)).u16(2), [](CArchive& ar) {
        auto first = ar.ReadObject(nullptr);
        ar.ClaimOwnership(first);
        delete first;
        auto record = ar.ReadOwned<CHSEADominantPathData>();
    });
    EXPECT_TRUE(message.contains("released")) << message.toStdString();
    message = Refusal(Bytes().raw(path).raw(written.left(pathClass)).u16(2), [](CArchive& ar) {
        std::unique_ptr<CObject> first(ar.ReadObject(nullptr));
        ar.ClaimOwnership(first.get());
        auto record = ar.ReadOwned<CHSEADominantPathData>();
    });
    EXPECT_TRUE(message.contains("two owners")) << message.toStdString();
}

// The hybrid model of a project file reads its set names as a table that
// the root then names as its source table: the second owner is refused.
TEST(SharedObjects, TheRootDoesNotTakeATableOfAHybridModel)
{
    testing_support::TestEnvironment env;
    // Map: 1 and 2 options, 3 and 4 model project, 5 and 6 hybrid model,
    // 7 and 8 its set names.
    Bytes children;
    children.u32(1).newClass(0, "CModelProject").u8(5).u8(1).str("Model").i32(0).u16(1);
    SeaBody(children.newClass(30, "CHSEAModelData"), "H");
    children.newClass(1, "CZuSubsystemTable").u16(1).str("Roof-F").i32(0).i32(0).i32(1).i32(0).i32(0);
    children.u32(0).u32(9).u16(0);
    CVARNOProject root;
    const QString message = Refusal(ProjectFileV8({{"children", children}, {"sources", Bytes().u16(8)}}),
                                    [&](CArchive& ar) { root.Serialize(ar); });
    EXPECT_TRUE(message.contains("two owners")) << message.toStdString();
    EXPECT_EQ(root.GetProjectCount(), 0);

    // With a table of its own the same file loads.
    CVARNOProject whole;
    testing_support::Load(ProjectFileV8({{"children", children}}), [&](CArchive& ar) { whole.Serialize(ar); }, false);
    EXPECT_EQ(whole.GetProjectCount(), 1);
}
