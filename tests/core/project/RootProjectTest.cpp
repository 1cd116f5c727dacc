// The root project: its file block, numbering of child projects, lookups
// and the announcements of elements to the project window.
#include "platform/CoreStatus.h"
#include "core/common/OpenProjectProviders.h"
#include "core/results/ResultEnvironment.h"
#include "core/results/ResultHooks.h"
#include "ProjectTestSupport.h"

#include "core/channels/DAQConfig.h"
#include "core/acquisition/OmraChDB.h"
#include "core/analysis/AnalysisProject.h"
#include "core/measurement/DaqProject.h"
#include "core/model/ASEAModelData.h"
#include "core/model/ModelProject.h"
#include "core/planning/ExtUFDaqProject.h"
#include "core/planning/SensorAssignment.h"
#include "core/channels/SensorProject.h"
#include "core/planning/TLXSensorMapList.h"
#include "core/elements/ElementLifetime.h"
#include "core/elements/MTreeCtrl.h"
#include "core/elements/ZfxOle.h"
#include "core/common/ProjectShortcuts.h"
#include "core/project/ProjectIdentifier.h"
#include "core/project/ProjectProviders.h"
#include "core/projectbase/ProjectIds.h"
#include "platform/LoggedAsserts.h"
#include "platform/ScopedHook.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "platform/ScopedHook.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace project_test;
using testing_support::Bytes;

namespace {

// Written in lower case, the form ToString gives back, and equal to the identifier in the
// hand-written headers, so loaded fixtures can be compared with it.
const char* kPidText = "0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9";

CVARNOProject* LoadRoot(CVARNOProject& root, const QByteArray& bytes)
{
    testing_support::Load(bytes, [&](CArchive& ar) { root.Serialize(ar); }, false);
    return &root;
}

} // namespace

// FixedProgram has to exist before the store, because the header takes its date and version
// strings from the module information. The file time 1704164645 read as UTC gives
// 01/02/2024(03:04:05), month first, and the version words 2, 1, 1, 40 give 2.1.1 build(40).
TEST(RootProjectFile, HeaderStringsIdentifierAndVersionComeFirst)
{
    testing_support::TestEnvironment env;
    FixedProgram program;
    CVARNOProject root;
    root.SetPID(CPID(CUUID::FromString(QString::fromLatin1(kPidText))));

    const QByteArray bytes = testing_support::Store([&](CArchive& ar) { root.Serialize(ar); });

    const QByteArray expected = Bytes()
                                    .str("VARNO Project File")
                                    .str("EXENAME:varno")
                                    .str("Program date: 01/02/2024(03:04:05)")
                                    .str("File version: 2.1.1 build(40)")
                                    .str("Product version: 2.1.0 build(7)")
                                    .str("PID:0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9")
                                    .u8(8)
                                    .newClass(5, "CHSEAOptions");
    ASSERT_GE(bytes.size(), expected.size());
    EXPECT_EQ(bytes.left(expected.size()).toHex(' ').toStdString(), expected.toHex(' ').toStdString());
}

TEST(RootProjectFile, StoringReportsProgressPerChildAndElement)
{
    testing_support::TestEnvironment env;
    CVARNOProject root;
    root.AddProject(new CModelProject(QStringLiteral("Model")));
    CDaqProject* daq = root.AddDaqProject();
    daq->AddChild(new CMElement(QStringLiteral("A"), nullptr, ElementKind::Folder));
    daq->AddChild(new CMElement(QStringLiteral("B"), nullptr, ElementKind::Folder));

    testing_support::Store([&](CArchive& ar) { root.Serialize(ar); });

    // The range counts two children and their two elements; every element
    // written steps once, the sensor project and its three folders too.
    EXPECT_EQ(env.progress().Upper(), 4);
    EXPECT_EQ(env.progress().StepSize(), 1);
    // Eight steps: Model, DAQ1, A, B, the sensor project and its three folders. The steps may thus
    // pass the range of 4, which leaves the sensor project out.
    EXPECT_EQ(env.progress().Steps(), 8);
    EXPECT_EQ(env.progress().Texts(), (std::vector<QString>{"Storing [Model]...", "Storing [DAQ1]..."}));
    // A static member shared by the elements: it has to be back at 0 after the store, or the value
    // would outlast this archive.
    EXPECT_EQ(CMElement::sm_messageID, 0u);
}

TEST(RootProjectFile, Version8BlockLoadsEveryRecord)
{
    testing_support::TestEnvironment env;
    CVARNOProject root;
    const QByteArray file = ProjectFileV8();
    testing_support::Load(file, [&](CArchive& ar) { root.Serialize(ar); }, false);

    EXPECT_EQ(root.GetPID().ToString(), QString::fromLatin1(kPidText));
    // The fixture writes 1, 0, 1, 1, 0, 1 as the six options, and the four read here are those set
    // to 1. The version-4 fixture sets the second and fifth instead, so the two tests together
    // cover the six positions.
    EXPECT_EQ(root.GetHSEAOptions()->GetSolver(), 1);
    EXPECT_EQ(root.GetHSEAOptions()->GetDlfConstraint(), 1);
    EXPECT_EQ(root.GetHSEAOptions()->GetKeepClfReciprocity(), 1);
    EXPECT_EQ(root.GetHSEAOptions()->GetAveragingMode(), 1);
    EXPECT_EQ(root.GetNextProjectNumber(), 5);
    ASSERT_EQ(root.GetProjectCount(), 2);
    ASSERT_NE(root.GetModelProject(), nullptr);
    auto* daq = dynamic_cast<CDaqProject*>(root.GetProjectAt(1));
    ASSERT_NE(daq, nullptr);
    EXPECT_EQ(daq->GetName(), "DAQ3");
    // The ID is the u32 stored after the child list, 3 here, while the project stands at position
    // 1; lookups by ID and by position therefore differ.
    EXPECT_EQ(daq->GetID(), 3);
    EXPECT_EQ(daq->GetRoot(), &root);
    ASSERT_EQ(daq->GetChildCount(), 1);
    EXPECT_EQ(daq->GetChild(0)->GetKind(), ElementKind::Folder);
    EXPECT_EQ(root.FindProjectByID(3), daq);
    EXPECT_EQ(root.GetTargetSubsystem(), "Cabin-");
    EXPECT_EQ(root.GetSubsystemTable()->Names(), (QStringList{"Engine-F", "Floor-F"}));
    EXPECT_TRUE(root.HasSubsystem("Floor-F"));
    EXPECT_FALSE(root.HasSubsystem("floor-F"));
    // The root's own record says 24; the 16 among the DAQ project's fields must not replace it.
    EXPECT_EQ(root.GetChannelCount(), 24);
    ASSERT_EQ(root.GetOmraChDB()->GetItemList()->GetSize(), 1);
    EXPECT_EQ(root.GetOmraChDB()->GetItemList()->GetAt(0)->GetSensorId(), "A-1");
    const CTLXOmraListArray lists = root.GetOmraLists();
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0]->GetText(0, 1), "U1");
    EXPECT_EQ(lists[1]->GetSystemNo(), 1);
    // The plans refer to the unit lists of the root, so a load that brings new lists has to hand
    // these to the plan list as well; otherwise it would still refer to the list a new root starts
    // with.
    EXPECT_EQ(root.GetSensorMapList()->GetOmraLists(), lists);
    EXPECT_EQ(root.GetZuStdDataList()->GetString(39), "#@Other 1.0");
}

TEST(RootProjectFile, Version4BlockKeepsTheNewRecords)
{
    testing_support::TestEnvironment env;
    CVARNOProject root;
    // Set before the load, so the last check can tell a list that was left alone from one that was
    // cleared.
    root.GetZuStdDataList()->SetString(39, "kept?");
    testing_support::Load(ProjectFileV4(), [&](CArchive& ar) { root.Serialize(ar); });

    ASSERT_EQ(root.GetProjectCount(), 1);
    EXPECT_EQ(root.GetHSEAOptions()->GetClfConstraint(), 1);
    EXPECT_EQ(root.GetHSEAOptions()->GetSymmetricCopy(), 1);
    // Below version 5: no DAQ project, so the count stays 16.
    EXPECT_EQ(root.GetChannelCount(), 16);
    EXPECT_EQ(root.GetOmraChDB()->GetItemList()->GetSize(), 0);
    ASSERT_EQ(root.GetOmraLists().size(), 1u);
    EXPECT_EQ(root.GetOmraLists()[0]->GetText(0, 0), "");
    EXPECT_EQ(root.GetSensorMapList()->GetCount(), 0);
    EXPECT_EQ(root.GetSensorAssignment()->GetCount(), 0);
    // Below version 6 the list is not part of the block and keeps what it held.
    EXPECT_EQ(root.GetZuStdDataList()->GetString(39), "kept?");
}

TEST(RootProjectFile, Version7BlockHoldsOneUnitListReadIntoTheFirstPlace)
{
    testing_support::TestEnvironment env;
    CVARNOProject root;
    // No count precedes the list in version 7, whereas version 8 stores a u32 count first. The
    // list is 1 x 1 with the text W0 and then its system number 4, which it keeps although it sits
    // at index 0.
    const QByteArray single = Bytes().newClass(2, "CTLXOmraList").u32(1).u32(1).str("W0").u32(4);
    testing_support::Load(ProjectFileV8({{"unitlists", single}}, 7), [&](CArchive& ar) { root.Serialize(ar); }, false);
    const CTLXOmraListArray lists = root.GetOmraLists();
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0]->GetText(0, 0), "W0");
    EXPECT_EQ(lists[0]->GetSystemNo(), 4);
    EXPECT_EQ(root.GetSensorMapList()->GetOmraLists(), lists);
    EXPECT_EQ(root.GetChannelCount(), 24);
}

TEST(RootProjectFile, TwoPlansSaveAndReopenLinkedToTheirLists)
{
    testing_support::TestEnvironment env;
    CVARNOProject root;
    CTLXOmraListOwner lists;
    lists.push_back(std::make_unique<CTLXOmraList>(0));
    lists[0]->SetText(0, 0, QStringLiteral("U1"));
    lists.push_back(std::make_unique<CTLXOmraList>(2));
    // Texts are set by slot and unit. A slot has 4 units of 2 channels, 8 rows, so slot 1, unit 0
    // covers rows 8 and 9 of plan B, where W is looked for after the load.
    lists[1]->SetText(1, 0, QStringLiteral("W"));
    // The lists go into the root before plans are added, because AddMap fills the unit names of a
    // plan from the list of its system. They are moved, so the local variable must not be used for
    // them afterwards.
    root.SetOmraLists(std::move(lists));
    CTLXSensorMapList& maps = *root.GetSensorMapList();
    const QString a = QStringLiteral("A"), b = QStringLiteral("B");
    CTLXSensorMap* first = maps.AddMap(0, &a);
    first->SetComment(QStringLiteral("c"));
    first->SetRowSensor(0, QStringLiteral("S1"));
    first->SetRowSubsystem(0, QStringLiteral("Floor"));
    maps.AddMap(2, &b);
    const QByteArray bytes = testing_support::Store([&](CArchive& ar) { root.Serialize(ar); });

    // Plan A as the file holds it: 256 rows, units from list 0.
    Bytes planA;
    planA.newClass(2, "CTLXSensorMap").str("").str("A").str("c").u32(0).u32(256);
    for (int r = 0; r < 256; ++r) {
        // r / 8 is the slot and r % 2 the channel within the unit: row 9 is slot 1, channel 1.
        // Unit U1 takes rows 0 and 1, one for each of its channels, and the sensor stands in row
        // 0.
        planA.u32(static_cast<std::uint32_t>(r / 8)).str(r < 2 ? "U1" : "").u32(static_cast<std::uint32_t>(r % 2));
        planA.str(r == 0 ? "S1" : "").str(r == 0 ? "Floor" : "");
    }
    // Only plan A is compared byte for byte. The tag with the class name belongs to the first
    // object of a class, and later ones refer back to it, so plan B begins differently and is
    // checked through the loaded root instead.
    EXPECT_TRUE(bytes.contains(QByteArray(Bytes().newClass(2, "CTLXSensorMapList").u32(2).raw(planA.data()))));

    CVARNOProject loaded;
    testing_support::Load(bytes, [&](CArchive& ar) { loaded.Serialize(ar); });
    const CTLXSensorMapList& read = *loaded.GetSensorMapList();
    ASSERT_EQ(read.GetCount(), 2);
    EXPECT_EQ(read.GetOmraLists(), loaded.GetOmraLists());
    const CTLXSensorMap* readA = read.GetMap(0);
    EXPECT_EQ(readA->GetName(), "A");
    EXPECT_EQ(readA->GetComment(), "c");
    EXPECT_EQ(readA->GetUnitCount(), 1);
    EXPECT_EQ(readA->Rows()[0].strSensor, "S1");
    const CTLXSensorMap* readB = read.GetMap(1);
    EXPECT_EQ(readB->GetSystemNo(), 2);
    EXPECT_EQ(readB->Rows()[8].strUnit, "W");
    EXPECT_EQ(readB->GetUnitCount(), 1);
}

TEST(RootProjectFile, HandWrittenPlanIsLinkedToTheLoadedList)
{
    testing_support::TestEnvironment env;
    CVARNOProject root;
    // A plan stored with two rows rather than 256, a number the load keeps. Its head gives name,
    // comment and system number 1 before the row count; each row then gives slot, unit, channel,
    // sensor and subsystem.
    const QByteArray plans = Bytes()
                                 .newClass(2, "CTLXSensorMapList").u32(1)
                                 .newClass(2, "CTLXSensorMap").str("").str("Run").str("").u32(1).u32(2)
                                 .u32(0).str("").u32(0).str("S1").str("Floor-F")
                                 .u32(0).str("").u32(1).str("").str("");
    LoadRoot(root, ProjectFileV8({{"sensormaps", plans}}));
    ASSERT_EQ(root.GetSensorMapList()->GetCount(), 1);
    const CTLXSensorMap* plan = root.GetSensorMapList()->GetMap(0);
    EXPECT_EQ(plan->GetName(), "Run");
    EXPECT_EQ(plan->GetSystemNo(), 1);
    EXPECT_EQ(plan->GetRowArraySize(), 2);
    EXPECT_EQ(plan->Rows()[0].strSensor, "S1");
    // System 1 belongs to the second list of the fixture, so its units are the ones counted. The
    // check fails if the plan is linked to the first list, which has two units instead of one.
    EXPECT_EQ(plan->GetUnitCount(), root.GetOmraLists()[1]->CountUnits());
}

TEST(RootProjectFile, VersionBelow4IsRefusedWithMessage6113)
{
    testing_support::TestEnvironment env;
    CVARNOProject root;
    // The bytes end right after version byte 3, so the refusal has to come from that byte and not
    // from a later object.
    const QByteArray bytes = Bytes().str("VARNO Project File").str("").str("").str("").str("").str("PID:").u8(3);
    try {
        LoadRoot(root, bytes);
        FAIL() << "a version-3 block was read";
    } catch (const CArchiveStatusException& e) {
        EXPECT_EQ(e.GetCause(), CArchiveException::badSchema);
        // The reader shows nothing: the document that called it tells
        // that the file is too old, then that it cannot be read.
        EXPECT_TRUE(env.ui().Calls().empty());
        EXPECT_EQ(e.Status().Text(), ResString(6113));
        ASSERT_EQ(e.Status().FollowOn().size(), 1u);
        EXPECT_EQ(e.Status().FollowOn()[0].id(), ProjectIds::InvalidFileFormat);
    }
}

TEST(RootProjectFile, EveryObjectItemMustBePresentAndOfItsClass)
{
    testing_support::TestEnvironment env;
    // A zero tag is how an archive stores a null pointer. The other value is a well-formed object
    // of a class that fits none of these items, so the reader must check the class and not just
    // that an object could be read.
    const QByteArray nullTag = Bytes().u16(0);
    const QByteArray wrongClass = Bytes().newClass(1, "CZuStringList").u16(0);
    const std::vector<std::pair<std::string, QByteArray>> cases = {
        {"options", nullTag},
        {"options", wrongClass},
        {"children", Bytes().u32(1).u16(0)},
        {"children", Bytes().u32(1).raw(wrongClass)},
        {"sources", nullTag},
        {"sources", wrongClass},
        {"sensors", nullTag},
        {"sensors", Bytes().newClass(1, "CMElement").str("S").i32(ElementKind::Project).u16(0)},
        {"daqconfig", nullTag},
        {"daqconfig", wrongClass},
        {"channeldb", nullTag},
        {"channeldb", wrongClass},
        {"unitlists", Bytes().u32(1).u16(0)},
        {"unitlists", Bytes().u32(1).raw(wrongClass)},
        {"sensormaps", nullTag},
        {"sensormaps", wrongClass},
        {"assignment", nullTag},
        {"assignment", wrongClass},
    };
    for (const auto& [item, bytes] : cases) {
        SCOPED_TRACE(item);
        CVARNOProject root;
        EXPECT_THROW(LoadRoot(root, ProjectFileV8({{item, bytes}})), CArchiveException);
        // Nothing of the damaged block was taken over.
        EXPECT_EQ(root.GetProjectCount(), 0);
        // These are the values of a new root. When "assignment" is the damaged item, two children,
        // the number 5, 24 channels and two unit lists come before it in the file, so the reader
        // has to hold them apart until the object items are through.
        EXPECT_EQ(root.GetNextProjectNumber(), 0);
        EXPECT_EQ(root.GetChannelCount(), 16);
        EXPECT_EQ(root.GetOmraLists().size(), 1u);
    }
}

TEST(RootProjectFile, CountsBeyondTheFileAreRefusedBeforeAllocating)
{
    testing_support::TestEnvironment env;
    // Counts are checked against what the file can still hold. 0x10000 x 0x10000 is 2^32, which is
    // 0 in 32 bits, so a product formed in 32 bits would look harmless; -1 becomes a huge count
    // when taken as unsigned. A failed allocation would throw another type than the one expected.
    for (const auto& [item, bytes] : std::vector<std::pair<std::string, QByteArray>>{
             {"children", Bytes().u32(0x7FFFFFFF)},
             {"unitlists", Bytes().u32(0xFFFFFFFF)},
             {"channeldb", Bytes().newClass(0, "COmraChDB").i32(0x40000000)},
             {"channeldb", Bytes().newClass(0, "COmraChDB").i32(-1)},
             {"unitlists", Bytes().u32(1).newClass(2, "CTLXOmraList").u32(0x10000).u32(0x10000)},
             {"assignment", Bytes().newClass(1, "CSensorAssignment").u32(0x20000000)},
         }) {
        SCOPED_TRACE(item);
        CVARNOProject root;
        EXPECT_THROW(LoadRoot(root, ProjectFileV8({{item, bytes}})), CArchiveException);
    }
}

// Counts and settings no acquisition can have make the file unreadable, and
// nothing of it is taken over.
TEST(RootProjectFile, ChannelCountsAndSettingsNoAcquisitionCanHaveAreRefused)
{
    testing_support::TestEnvironment env;
    // Three settings vary and the rest are the values of DaqConfigValues: config(16000, 1, 1000)
    // would equal the fixture's own daqconfig item. Each daqconfig refusal below is therefore due
    // to the one argument that differs.
    auto config = [](float fs, float pulses, std::int32_t startRpm) {
        Bytes b;
        b.newClass(0, "CDAQConfig").u8(5).f32(fs).f32(8000).i32(15).f32(0.8f).f32(pulses).f32(1).i32(startRpm).i32(6000);
        b.i32(50).f32(10).f32(3000).f32(10.24f).i32(0).f32(1).f32(5000).i32(0);
        return QByteArray(b);
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // 32769 is one above the accepted maximum. As a float, 2147483647 rounds to 2147483648, one
    // more than a 32-bit int holds. NaN compares false with each limit, so a check written only as
    // "too small or too large" would let it pass.
    for (const auto& [item, bytes] : std::vector<std::pair<std::string, QByteArray>>{
             {"channelcount", Bytes().u32(0xFFFFFFFF)},
             {"channelcount", Bytes().u32(32769)},
             {"channelcount", Bytes().u32(100000000)},
             {"channelcount", Bytes().u32(0x7FFFFFFF)},
             {"daqconfig", config(nan, 1, 1000)},
             {"daqconfig", config(inf, 1, 1000)},
             {"daqconfig", config(1e20f, 1, 1000)},
             {"daqconfig", config(16000, 2147483647.0f, 1000)},
             {"daqconfig", config(16000, 1, 2147483647)},
         }) {
        SCOPED_TRACE(item);
        CVARNOProject root;
        EXPECT_THROW(LoadRoot(root, ProjectFileV8({{item, bytes}})), CArchiveException);
        EXPECT_EQ(root.GetChannelCount(), 16);
        EXPECT_EQ(root.GetProjectCount(), 0);
        EXPECT_EQ(root.GetDAQConfig()->GetSamplingFrequency(), 16000.0f);
    }
    // The most channels a system can number are read.
    CVARNOProject root;
    LoadRoot(root, ProjectFileV8({{"channelcount", Bytes().u32(32768)}}));
    EXPECT_EQ(root.GetChannelCount(), 32768);
}

TEST(RootProjectFile, OneObjectCannotStandForTwoRecords)
{
    testing_support::TestEnvironment env;
    // Object map of the fixture: 1 options class, 2 options, 3 model class,
    // 4 model project, 5 DAQ class, 6 DAQ project ...; the second child
    // refers back to the model project (index 4).
    const QByteArray twice = Bytes()
                                 .u32(2)
                                 .newClass(0, "CModelProject").u8(5).u8(1).str("Model").i32(ElementKind::Project).u16(0)
                                 .u32(0).u32(9).u16(0)
                                 .u16(4);
    CVARNOProject root;
    try {
        // Each child is owned by the root alone. Taking the same object for both places would
        // delete it twice when the root goes.
        LoadRoot(root, ProjectFileV8({{"children", twice}}));
        ADD_FAILURE() << "a reference to an earlier child was taken as a second child";
    } catch (const CArchiveException& e) {
        // The text is checked as well as the type, because a misread byte could also raise a
        // CArchiveException and would pass for the right refusal.
        EXPECT_TRUE(e.Message().contains("two owners")) << e.Message().toStdString();
    }
    EXPECT_EQ(root.GetProjectCount(), 0);

    // A child project taken into another child's tree.
    const QByteArray adopted = Bytes()
                                   .u32(2)
                                   .newClass(0, "CModelProject").u8(5).u8(1).str("Model").i32(ElementKind::Project).u16(0)
                                   .u32(0).u32(9).u16(0)
                                   .newClass(0, "CDaqProject").u8(8).u8(1).str("DAQ").i32(ElementKind::Project).u16(1)
                                   .u16(4).u32(1)
                                   .raw(DaqProjectFields());
    CVARNOProject root2;
    try {
        // The reference stands in the DAQ project's child list, after a child count of 1. The
        // model project would then have both the root and the DAQ project as owners, although the
        // root's own list names it only once.
        LoadRoot(root2, ProjectFileV8({{"children", adopted}}));
        ADD_FAILURE() << "a child taken into another child's tree was accepted";
    } catch (const CArchiveException& e) {
        EXPECT_TRUE(e.Message().contains("two owners")) << e.Message().toStdString();
    }
    EXPECT_EQ(root2.GetProjectCount(), 0);

    // The same in a file that ends early: the read fails at the adoption,
    // and the child is freed once.
    const QByteArray truncated = ProjectFileV8({{"children", adopted}});
    CVARNOProject root3;
    // Three bytes are cut from the end, well behind the children, so the block is still refused
    // where the DAQ project's child list names the model project.
    EXPECT_THROW(LoadRoot(root3, truncated.left(truncated.size() - 3)), CArchiveException);
    EXPECT_EQ(root3.GetProjectCount(), 0);
}

TEST(RootProject, NumbersOnlyGrowAndAreNeverReused)
{
    CVARNOProject root;
    root.AddProject(new CModelProject(QStringLiteral("Model")));
    CDaqProject* d1 = root.AddDaqProject();
    CDaqProject* d2 = root.AddDaqProject();
    EXPECT_EQ(d1->GetName(), "DAQ1");
    EXPECT_EQ(d1->GetID(), 1);
    EXPECT_EQ(d2->GetID(), 2);

    // RemoveProject gives back the position the project had and deletes it, so d1 must not be used
    // again. Its number 1 is not given out a second time: the next project becomes DAQ3.
    EXPECT_EQ(root.RemoveProject(d1), 1);
    EXPECT_EQ(root.FindProjectByID(1), nullptr);
    CDaqProject* d3 = root.AddDaqProject();
    EXPECT_EQ(d3->GetName(), "DAQ3");
    EXPECT_EQ(d3->GetID(), 3);
    EXPECT_EQ(root.GetNextProjectNumber(), 4);

    // An imported project is renumbered.
    auto* imported = new CAnalysisProject(QStringLiteral("Analysis0"));
    imported->SetID(0);
    // The returned 5 is the next free number, not the ID 4 the project was given nor its position
    // 3.
    EXPECT_EQ(root.AddProject(imported), 5);
    EXPECT_EQ(imported->GetID(), 4);
    EXPECT_EQ(imported->GetRoot(), &root);

    // Removing outside the list changes nothing; the last child goes by index.
    EXPECT_EQ(root.RemoveProjectAt(7), 7);
    EXPECT_EQ(root.GetProjectCount(), 4);
    // The imported project with ID 4 is deleted here, yet the next one gets 5: the counter is not
    // set back even when the highest number goes.
    EXPECT_EQ(root.RemoveProjectAt(3), 3);
    EXPECT_EQ(root.RemoveProject(nullptr), -1);
    EXPECT_EQ(root.AddDaqProject()->GetID(), 5);
}

TEST(RootProject, AProjectTakenOutIsAnnouncedWhileItIsWhole)
{
    CVARNOProject root;
    root.AddProject(new CModelProject(QStringLiteral("Model")));
    CDaqProject* byIndex = root.AddDaqProject();
    CDaqProject* byPointer = root.AddDaqProject();
    // What a listener finds of the project announced: a DAQ project still
    // holding its acquisition settings, or nothing of the kind.
    std::vector<CMElement*> whole;
    std::vector<CMElement*> announced;
    // Declared after the root and the vectors it writes to, so it is destroyed before them and
    // hears nothing of the root's own end.
    CElementGoingListener listener([&](CMElement* going) {
        announced.push_back(going);
        // The element is announced again from the destructor of its base class. By then its
        // dynamic type is no longer CDaqProject, the cast gives null, and only the first
        // announcement counts as whole.
        if (auto* daq = dynamic_cast<CDaqProject*>(going); daq && daq->GetDAQConfig())
            whole.push_back(going);
    });
    root.RemoveProjectAt(1);
    root.RemoveProject(byPointer);
    EXPECT_EQ(whole, (std::vector<CMElement*>{byIndex, byPointer}));
    EXPECT_EQ(root.GetProjectCount(), 1);
    // Nothing is announced for a project that is not there.
    announced.clear();
    root.RemoveProjectAt(4);
    root.RemoveProject(nullptr);
    EXPECT_TRUE(announced.empty());
}

TEST(RootProject, NumbersSurviveTheFile)
{
    testing_support::TestEnvironment env;
    CVARNOProject root;
    root.AddProject(new CModelProject(QStringLiteral("Model")));
    root.AddDaqProject();
    root.AddDaqProject();
    // Removes DAQ2, the child with the highest number. The IDs left are 0 and 1, from which one
    // would work out 2 as next; the 3 expected after the load can only come from the stored
    // counter.
    root.RemoveProjectAt(2);
    const QByteArray bytes = testing_support::Store([&](CArchive& ar) { root.Serialize(ar); });

    CVARNOProject loaded;
    testing_support::Load(bytes, [&](CArchive& ar) { loaded.Serialize(ar); });
    EXPECT_EQ(loaded.GetNextProjectNumber(), 3);
    EXPECT_EQ(loaded.AddDaqProject()->GetID(), 3);
    EXPECT_EQ(loaded.GetPID(), root.GetPID());
}

TEST(RootProject, LookupsByKind)
{
    CVARNOProject root;
    EXPECT_EQ(root.GetModelProject(), nullptr);
    EXPECT_EQ(root.GetModelSubsystemTable(), nullptr);
    root.AddProject(new CModelProject(QStringLiteral("Model")));
    CDaqProject* d1 = root.AddDaqProject();
    auto* ext = new CExtUFDaqProject(QStringLiteral("DAQ2"));
    root.AddProject(ext);
    auto* analysis = new CAnalysisProject(QStringLiteral("Analysis3"));
    root.AddProject(analysis);

    EXPECT_EQ(ext->GetKind(), ElementKind::ExternalDaqProject);
    // The index counts DAQ projects only: d1 is number 0 here although it stands at position 1 in
    // the root. The external DAQ project counts too, in spite of its own kind.
    EXPECT_EQ(root.GetDaqProject(0), d1);
    EXPECT_EQ(root.GetDaqProject(1), ext);
    EXPECT_EQ(root.GetDaqProject(2), nullptr);
    EXPECT_EQ(root.GetDaqProject(-1), nullptr);
    CMElementList daqs, analyses;
    EXPECT_EQ(root.GetDaqProjects(daqs), 2);
    EXPECT_EQ(root.GetAnalysisProjects(analyses), 1);
    EXPECT_EQ(analyses[0], analysis);
    EXPECT_EQ(root.FindProjectByID(-1), nullptr);
    EXPECT_EQ(root.GetProjectAt(4), nullptr);
    EXPECT_EQ(root.IndexOfProject(analysis), 3);

    // The root passes the count on to the DAQ projects it has and gives it to those added later.
    root.SetChannelCount(32);
    EXPECT_EQ(d1->GetChannelCount(), 32);
    EXPECT_EQ(ext->GetChannelCount(), 32);
    EXPECT_EQ(root.AddDaqProject()->GetChannelCount(), 32);
}

TEST(BaseProject, OldVersionByteReadsNoProjectId)
{
    testing_support::TestEnvironment env;
    // The version-0 bytes stop after the child count. A reader that looked for an ID would run
    // past the end; the ID stays at -1 instead. Version 1 adds the u32, 7 here.
    const QByteArray v0 = Bytes().newClass(0, "CBaseProject").u8(0).str("DAQ").i32(ElementKind::Project).u16(0);
    const QByteArray v1 = Bytes().newClass(0, "CBaseProject").u8(1).str("DAQ").i32(ElementKind::Project).u16(0).u32(7);
    std::unique_ptr<CBaseProject> old, current;
    testing_support::Load(v0, [&](CArchive& ar) { old = ar.ReadOwned<CBaseProject>(); });
    testing_support::Load(v1, [&](CArchive& ar) { current = ar.ReadOwned<CBaseProject>(); });
    EXPECT_EQ(old->GetID(), -1);
    EXPECT_EQ(current->GetID(), 7);
    EXPECT_EQ(current->GetName(), "DAQ");
}

// A list of a shown project changes on the event loop's thread only inside
// its project's one call: appended, inserted, deleted or emptied anywhere
// else, the change is logged as a broken rule (which fails the test that
// makes it), as the document is not marked modified and the windows
// showing what goes are not told. A project shown nowhere changes freely.
TEST(BaseProject, AShownListChangedOutsideItsProjectsOneCallIsLoggedAsABrokenRule)
{
    // Each case holds one change and the number of broken rules it should log: 0 when it runs
    // through a project's own call or on a project that is not shown.
    struct Case {
        const char* name;
        std::function<void(CDaqProject& shown, CMElement& folder, CDaqProject& aside)> change;
        int broken;
    };
    auto element = [](const char* name, CMElement* owner = nullptr) {
        return new CMElement(QString::fromUtf8(name), owner, ElementKind::HybridResult);
    };
    const std::vector<Case> cases = {
        {"appended to the project", [&](CDaqProject& shown, CMElement&, CDaqProject&) { shown.AddChild(element("x")); }, 1},
        {"inserted below a shown folder",
         [&](CDaqProject&, CMElement& folder, CDaqProject&) { folder.InsertChild(0, element("x")); }, 1},
        {"deleted from its owner", [](CDaqProject&, CMElement& folder, CDaqProject&) { folder.DeleteChild(0, TRUE); }, 1},
        {"taken out to be kept", [](CDaqProject&, CMElement& folder, CDaqProject&) {
             // DeleteChild with FALSE takes the element out without deleting it, so kept holds it
             // from before the call and frees it when the lambda ends.
             std::unique_ptr<CMElement> kept(folder.GetChild(0));
             folder.DeleteChild(kept.get(), FALSE);
         }, 1},
        {"a shown list emptied", [](CDaqProject&, CMElement& folder, CDaqProject&) { folder.RemoveAll(TRUE); }, 1},
        {"added and deleted by the project's calls",
         [&](CDaqProject& shown, CMElement& folder, CDaqProject&) {
             shown.AddElement(&folder, element("x"));
             shown.DeleteElement(folder.GetChild(0));
         },
         0},
        {"put into the tree by a computation the project's call runs",
         [&](CDaqProject& shown, CMElement& folder, CDaqProject&) {
             // The callback changes the folder's list directly with AddChild. This is not logged,
             // since it runs inside AddElementMadeBy, and the returned element tells that call
             // what was made.
             shown.AddElementMadeBy([&] {
                 CMElement* made = element("made", &folder);
                 folder.AddChild(made);
                 return made;
             });
         },
         0},
        {"a project shown nowhere",
         [&](CDaqProject&, CMElement&, CDaqProject& aside) {
             aside.AddChild(element("x"));
             aside.DeleteChild(aside.GetChildCount() - 1, TRUE);
         },
         0},
    };
    for (const Case& c : cases) {
        CDaqProject shown(QStringLiteral("Shown"));
        CDaqProject aside(QStringLiteral("Aside"));
        auto* folder = element("Folder");
        // The tree is filled before the model takes it as root. Afterwards the project is shown
        // and these same calls would be logged.
        shown.AddChild(folder);
        folder->AddChild(element("Result"));
        // ShownBy::TheProjectWindow is what makes the rule apply; the view at the end of the test
        // is built without it and logs nothing. The model is declared after the projects, so it is
        // destroyed before them.
        CMTreeCtrl model(nullptr, ShownBy::TheProjectWindow);
        model.AddRootElement(&shown);
        (void)TakeBrokenRules();
        c.change(shown, *folder, aside);
        // TakeBrokenRules gives the count and clears it. Entries from the set-up were dropped just
        // before the change, so the number belongs to this case alone.
        EXPECT_EQ(TakeBrokenRules().count, c.broken) << c.name;
        // The views follow every change, told or not.
        EXPECT_EQ(model.rowCount(model.IndexOf(folder)), folder->GetChildCount()) << c.name;
    }

    // A tree another window shows (an experiment's own) keeps its own
    // document's rules: its lists change unlogged on the event loop's thread.
    CDaqProject other(QStringLiteral("Other"));
    CMTreeCtrl view;
    view.AddRootElement(&other);
    (void)TakeBrokenRules();
    other.AddChild(element("x"));
    other.DeleteChild(other.GetChildCount() - 1, TRUE);
    EXPECT_EQ(TakeBrokenRules().count, 0);
}

TEST(BaseProject, OneCallAddsOrDeletesAnElementTellsTheProjectsTabAndMarksTheDocumentModified)
{
    CVARNODoc doc;
    CVARNOProject* root = doc.GetProject();
    root->AddProject(new CModelProject(QStringLiteral("Model")));
    CDaqProject* daq = root->AddDaqProject();
    // Positions below are relative to this count, so the test does not depend on the elements a
    // new DAQ project starts with.
    const int before = daq->GetChildCount();
    auto* first = new CMElement(QStringLiteral("Result"), nullptr, ElementKind::HybridResult);
    auto* second = new CMElement(QStringLiteral("Second"), nullptr, ElementKind::HybridResult);

    RecordingProjectWindow window(root);
    QStringList going;
    const CElementGoingListener listener([&going](CMElement* e) { going << (e ? e->GetName() : QStringLiteral("all")); });
    {
        // The hook installs the window for the inner block only. The project named loose is
        // created after it and thus destroyed while the window is still installed.
        const CScopedHook scope = InstallHook(SetProjectWindow, &window);
        EXPECT_EQ(daq->AddElement(daq, first), before);
        EXPECT_EQ(first->GetOwner(), daq);
        EXPECT_TRUE(doc.IsModified());
        // Put before the first; one listed already stays where it is.
        doc.SetModifiedFlag(FALSE);
        // The third argument is the position to insert at: second takes before, and first moves on
        // to before + 1.
        EXPECT_EQ(daq->AddElement(daq, second, before), before);
        // Adding an element its owner lists already returns its present position and leaves the
        // count alone, but still tells the window, hence the second "add 1 Result" in the recorded
        // calls.
        EXPECT_EQ(daq->AddElement(daq, first), before + 1);
        EXPECT_EQ(daq->GetChildCount(), before + 2);
        EXPECT_TRUE(doc.IsModified());

        doc.SetModifiedFlag(FALSE);
        daq->DeleteElement(first);
        EXPECT_EQ(daq->GetChildCount(), before + 1);
        EXPECT_EQ(daq->GetChild(before), second);
        EXPECT_TRUE(doc.IsModified());

        // A project that is not a child of its root uses the active tab.
        CDaqProject loose(QStringLiteral("Loose"));
        // The root is set without adding the project to it, so the project has no position there
        // and the window gets -1 as tab.
        loose.SetRoot(root);
        loose.AddElement(&loose, new CMElement(QStringLiteral("Loose result"), nullptr, ElementKind::HybridResult));
    }
    EXPECT_EQ(window.calls, (QStringList{"add 1 Result", "add 1 Second", "add 1 Result", "remove 1 Result",
                                         "add -1 Loose result"}));
    // Whatever showed the deleted element heard it go while it was whole,
    // and once more from its destructor; the loose project's element went
    // with its project.
    EXPECT_EQ(going, (QStringList{"Result", "Result", "Loose", "Loose result"}));

    // Without a window the change is still offered for saving.
    doc.SetModifiedFlag(FALSE);
    daq->DeleteElement(second);
    EXPECT_EQ(daq->GetChildCount(), before);
    EXPECT_TRUE(doc.IsModified());
    doc.SetModifiedFlag(FALSE);
    EXPECT_EQ(daq->AddElement(daq, new CMElement(QStringLiteral("Third"), nullptr, ElementKind::HybridResult)), before);
    EXPECT_TRUE(doc.IsModified());
}

// An element is in one list at a time: added to a second owner while its
// first still lists it, it is refused and logged (deleting both owners would
// delete it twice); a move takes it from the first list, then adds it. A
// call that changes no list marks nothing.
TEST(BaseProject, AnElementIsInOneListAndACallThatChangesNothingMarksNothing)
{
    CVARNODoc doc;
    CVARNOProject* root = doc.GetProject();
    root->AddProject(new CModelProject(QStringLiteral("Model")));
    CDaqProject* daq = root->AddDaqProject();
    auto* first = new CMElement(QStringLiteral("First folder"), nullptr, ElementKind::HybridResult);
    auto* second = new CMElement(QStringLiteral("Second folder"), nullptr, ElementKind::HybridResult);
    auto* result = new CMElement(QStringLiteral("Result"), nullptr, ElementKind::HybridResult);
    daq->AddElement(daq, first);
    daq->AddElement(daq, second);
    daq->AddElement(first, result);
    CMTreeCtrl model(nullptr, ShownBy::TheProjectWindow);
    model.AddRootElement(daq);
    // Aborts the run when the model's signals and row counts disagree, so each list change below
    // also checks that rows are announced in the right order.
    const QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    (void)TakeBrokenRules();

    // Listed already by its owner: nothing changes, nothing is marked.
    doc.SetModifiedFlag(FALSE);
    EXPECT_EQ(daq->AddElement(first, result), 0);
    EXPECT_FALSE(doc.IsModified());
    // What a computation put into its list itself is new or filled again.
    EXPECT_EQ(daq->AddElementMadeBy([&] { return result; }), result);
    EXPECT_TRUE(doc.IsModified());
    doc.SetModifiedFlag(FALSE);
    EXPECT_EQ(TakeBrokenRules().count, 0);

    // Listed by another owner: refused, logged, both lists as they were.
    EXPECT_EQ(daq->AddElement(second, result), -1);
    EXPECT_EQ(TakeBrokenRules().count, 1);
    EXPECT_EQ(first->GetChildCount(), 1);
    EXPECT_EQ(second->GetChildCount(), 0);
    EXPECT_EQ(result->GetOwner(), first);
    EXPECT_FALSE(doc.IsModified());

    // Moved: out of the first list, into the second, once; the views follow.
    EXPECT_EQ(daq->MoveElement(second, result), 0);
    // Taking the element from the first list and adding it to the second happen inside one project
    // call, so neither half is logged as a broken rule.
    EXPECT_EQ(TakeBrokenRules().count, 0);
    EXPECT_EQ(first->GetChildCount(), 0);
    EXPECT_EQ(second->GetChildCount(), 1);
    EXPECT_EQ(second->GetChild(0), result);
    EXPECT_EQ(result->GetOwner(), second);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(model.rowCount(model.IndexOf(first)), 0);
    EXPECT_EQ(model.rowCount(model.IndexOf(second)), 1);
    EXPECT_EQ(model.ElementOf(model.index(0, 0, model.IndexOf(second))), result);

    // Both owners go: the result is deleted once (its destructor tells it
    // goes), with its one owner.
    QStringList going;
    const CElementGoingListener listener([&going](CMElement* e) { going << (e ? e->GetName() : QStringLiteral("all")); });
    daq->DeleteElement(first);
    daq->DeleteElement(second);
    // An element deleted directly is announced twice, whole and from its destructor. Here result
    // goes with its owner second, so only its destructor speaks, and deleting first beforehand
    // must not touch it.
    EXPECT_EQ(going.count(QStringLiteral("Result")), 1) << going.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(TakeBrokenRules().count, 0);
}

TEST(ProjectIdentifier, ArchiveForm)
{
    CPID pid(CUUID::FromString(QString::fromLatin1(kPidText)));
    const QByteArray stored = testing_support::Store([&](CArchive& ar) { SerializePID(ar, pid); });
    EXPECT_EQ(stored, QByteArray(Bytes().str("PID:0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9")));

    // Reading accepts the prefix used for storing, another prefix and the bare identifier, in
    // upper or lower case, and gives the lower-case form. Text it cannot parse, such as "PID:not a
    // guid", gives the nil identifier and no exception.
    const std::vector<std::pair<const char*, QString>> cases = {
        {"PID:0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9", QString::fromLatin1(kPidText)},
        {"DIP::PPID0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9", QString::fromLatin1(kPidText)},
        {"0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9", QString::fromLatin1(kPidText)},
        {"PID:not a guid", QStringLiteral("00000000-0000-0000-0000-000000000000")},
        {"", QStringLiteral("00000000-0000-0000-0000-000000000000")},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        // Starts from a new identifier, so a read that left the old value in place would fail the
        // comparison.
        CPID read(CUUID::CreateNew());
        testing_support::Load(Bytes().str(text), [&](CArchive& ar) { SerializePID(ar, read); });
        EXPECT_EQ(read.ToString(), expected);
    }
}

TEST(OpenProjectProviders, AnswerFromTheOpenProject)
{
    testing_support::TestEnvironment env;
    CHookInstallations providers;
    InstallOpenProjectProviders(&providers);
    // First without a document: the providers answer with 0 channels and -1 for an assignment and
    // must not follow a null pointer.
    providers.Install(SetOpenProjectDocument, nullptr);
    EXPECT_EQ(GetProjectChannelCount(), 0);
    QStringList ids;
    EXPECT_EQ(GetSensorAssignment(QStringLiteral("Floor-F"), ids), -1);

    CVARNODoc doc;
    CVARNOProject* root = doc.GetProject();
    auto* model = new CModelProject(QStringLiteral("Model"));
    // Aliases are matched to subsystems by position: the table gets one alias for the first
    // subsystem, and Roof, the second, falls back to its own name.
    model->GetSubsystemTable()->Add(QStringLiteral("Floor"));
    model->GetSubsystemTable()->Add(QStringLiteral("Roof"));
    model->GetAliasTable()->Add(QStringLiteral("Floor panel"));
    root->AddProject(model);
    CDaqProject* daq = root->AddDaqProject();
    SENSORINFO info = SENSORINFO::NewSensor();
    info.strID = QStringLiteral("A-1");
    info.channel.nUnitCode = 7;
    info.channel.fSensitivity = 10.5f;
    ASSERT_NE(root->GetSensorProject()->AddSensor(info), nullptr);
    root->GetSensorAssignment()->AddSubsystems(model->GetSubsystemTable());
    // Floor gets two points but only the second gets a sensor. The list returned has two entries
    // all the same, the first blank, so an index in it is the local point index.
    root->GetSensorAssignment()->SetLocalPointCount(0, 2);
    root->GetSensorAssignment()->SetLocalPoint(0, 1, QStringLiteral("A-1"));
    providers.Install(SetOpenProjectDocument, &doc);

    SetProjectChannelCount(40);
    EXPECT_EQ(GetProjectChannelCount(), 40);
    EXPECT_EQ(daq->GetChannelCount(), 40);
    EXPECT_EQ(GetSensorSensitivity(QStringLiteral("A-1")), 10.5);
    EXPECT_EQ(GetSensorSensitivity(QStringLiteral("B-2")), 0.0);
    EXPECT_EQ(GetSensorAssignment(QStringLiteral("Floor"), ids), 2);
    EXPECT_EQ(ids, (QStringList{"", "A-1"}));
    // This overload takes a sensor and looks for it in the subsystem; A-1 sits on Floor, so Roof
    // gives -1.
    EXPECT_EQ(GetSensorAssignment(QStringLiteral("Roof"), QStringLiteral("A-1")), -1);
    ASSERT_NE(GetProjectProvider(), nullptr);
    EXPECT_EQ(GetProjectProvider()->GetSubsystemAlias(QStringLiteral("Floor")), "Floor panel");
    EXPECT_EQ(GetProjectProvider()->GetSubsystemAlias(QStringLiteral("Roof")), "Roof");

    // The result tables follow the open project's display options.
    root->GetHSEAOptions()->SetShowDataInDB(TRUE);
    root->GetHSEAOptions()->SetWeightingFilter(1);
    // The options are held as they were at this moment, so they must be fetched again after the
    // change below.
    ResultDisplayOptions shown = GetResultDisplayOptions(QStringLiteral("Floor-F"));
    EXPECT_TRUE(shown.showInDB);
    EXPECT_TRUE(shown.aWeighting);
    root->GetHSEAOptions()->SetShowDataInDB(FALSE);
    root->GetHSEAOptions()->SetWeightingFilter(0);
    shown = GetResultDisplayOptions(QStringLiteral("Floor-F"));
    EXPECT_FALSE(shown.showInDB);
    EXPECT_FALSE(shown.aWeighting);

    // doc is declared after providers and so is destroyed first. RestoreAll takes its pointer out
    // of the hooks while it is still valid; afterwards no project provider is installed.
    providers.RestoreAll();
    EXPECT_EQ(GetProjectProvider(), nullptr);
    EXPECT_EQ(ResultEnvironment(), nullptr);
}

// The mass of a structure or the volume of a cavity of the open project's
// model, through the providers the program installs.
TEST(OpenProjectProviders, MassOrVolumeFromTheOpenProjectsModel)
{
    testing_support::TestEnvironment env;
    CHookInstallations providers;
    InstallOpenProjectProviders(&providers);
    const QString path = env.tempPath() + QStringLiteral("/car.xml");
    {
        // The inner block closes both files, which writes out their buffers, before the model is
        // loaded.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"(<VarnoModel version="1"><Bands type="0" start="100" end="160"/><Subsystems>)"
                R"(<Shell name="Roof" type="FP" mass="12.5"/><Shell name="Trunk Lid" type="SC" mass="7"/>)"
                R"(<Cavity name="Cabin" type="CA" volume="3.2"/></Subsystems></VarnoModel>)");
        QFile companion(env.tempPath() + QStringLiteral("/car.dat"));
        ASSERT_TRUE(companion.open(QIODevice::WriteOnly));
        companion.write("<Modal Density>\tRoof-F\t-\t1\t1\t1\n");
    }
    CVARNODoc doc;
    CVARNOProject* root = doc.GetProject();
    auto* model = new CModelProject(QStringLiteral("Model"));
    root->AddProject(model);
    auto* data = new CASEAModelData(model);
    model->AddChild(data);
    ASSERT_TRUE(data->LoadModelFile(path).ok());
    // A loaded model alone is not enough: until its document is installed as the open one the
    // result is 0.0.
    EXPECT_EQ(GetSubsystemMassOrVolume(QStringLiteral("Roof-F")), 0.0) << "no open project";

    providers.Install(SetOpenProjectDocument, &doc);
    struct Case {
        const char* name;
        double expected;
    };
    // A subsystem is found by its plain name and by the name with its suffix: "Roof-F" and "Roof"
    // both give 12.5, "Cabin-" and "Cabin" both 3.2. An unknown name gives 0.0, the same as no
    // open project, so callers cannot tell these apart.
    const Case cases[] = {{"Roof-F", 12.5}, {"Roof", 12.5}, {"Trunk Lid-F", 7.0},
                          {"Cabin-", 3.2},  {"Cabin", 3.2}, {"Floor-F", 0.0}};
    for (const Case& c : cases)
        EXPECT_EQ(GetSubsystemMassOrVolume(QString::fromLatin1(c.name)), c.expected) << c.name;
    providers.RestoreAll();
}

TEST(BaseProject, ProjectsAndDocumentsHoldTheApplicationLock)
{
    const int before = ZfxOleGetLockCount();
    {
        CVARNODoc doc;
        // The document with its root counts once; each child project adds one more, so two
        // children give before + 3 and removing one gives before + 2.
        EXPECT_EQ(ZfxOleGetLockCount(), before + 1);
        doc.GetProject()->AddProject(new CModelProject(QStringLiteral("Model")));
        doc.GetProject()->AddDaqProject();
        EXPECT_EQ(ZfxOleGetLockCount(), before + 3);
        doc.GetProject()->RemoveProjectAt(1);
        EXPECT_EQ(ZfxOleGetLockCount(), before + 2);
    }
    // The end of the block destroys the document with its root and the remaining child, and the
    // count must come back to exactly where it began.
    EXPECT_EQ(ZfxOleGetLockCount(), before);
}

namespace {

// Projects are found by name (automation, merges, exports): a rename to the
// name of another child is refused with the name, and a new child never
// takes a name another child has, even one a user gave.
TEST(RootProjectNames, NoTwoChildrenShareOneName)
{
    testing_support::TestEnvironment env;
    CVARNOProject root;
    // Numbers start at 0 in a new root, so these three take 0, 1 and 2 whatever the variable names
    // suggest, and the next number is 3.
    CAnalysisProject* a2 = root.AddAnalysisProject(nullptr, nullptr);
    CAnalysisProject* a3 = root.AddAnalysisProject(nullptr, nullptr);
    CDaqProject* daq = root.AddDaqProject();
    const QString idle = QStringLiteral("Idle run A");
    ASSERT_TRUE(root.RenameProject(a2, idle).ok());
    EXPECT_EQ(a2->GetName(), idle);

    const QString before = a3->GetName();
    // Both an analysis and a DAQ project are refused: names are unique across the kinds, not just
    // within one.
    for (CBaseProject* other : std::initializer_list<CBaseProject*>{a3, daq}) {
        const CoreStatus refused = root.RenameProject(other, idle);
        EXPECT_FALSE(refused.ok());
        EXPECT_EQ(refused.Text(), QStringLiteral("Another project is named \"Idle run A\" already. Choose another name."));
    }
    EXPECT_EQ(a3->GetName(), before);
    // Its own name is free for it.
    EXPECT_TRUE(root.RenameProject(a2, idle).ok());
    EXPECT_TRUE(root.CheckProjectName(a2, idle).ok());
    EXPECT_FALSE(root.CheckProjectName(a3, idle).ok());

    // A new analysis project would be "Analysis<n>" with the next number:
    // a user's name of that form stays the other child's.
    const QString next = QStringLiteral("Analysis%1").arg(root.GetNextProjectNumber());
    // a3 is given "Analysis3", the name the next analysis project would get with number 3, so the
    // new one is named "Copy of Analysis3".
    ASSERT_TRUE(root.RenameProject(a3, next).ok());
    CAnalysisProject* added = root.AddAnalysisProject(nullptr, nullptr);
    EXPECT_NE(added->GetName(), next);
    EXPECT_EQ(added->GetName(), QStringLiteral("Copy of ") + next);
    const QString nextDaq = QStringLiteral("DAQ%1").arg(root.GetNextProjectNumber());
    // Number 4 is next by now, so the DAQ project is renamed to "DAQ4" and the one added after it
    // must be given another name.
    ASSERT_TRUE(root.RenameProject(daq, nextDaq).ok());
    EXPECT_NE(root.AddDaqProject()->GetName(), nextDaq);
    QStringList names;
    for (int i = 0; i < root.GetProjectCount(); ++i)
        names << root.GetProjectAt(i)->GetName();
    // removeDuplicates returns how many entries it took out, so 0 means that the names were
    // distinct.
    EXPECT_EQ(names.removeDuplicates(), 0) << names.join(QStringLiteral(", ")).toStdString();
}

} // namespace
