// The analysis project: its record and archive form, its folders, and the
// lookups it makes through the root project.
#include "core/analysis/AnalysisFolders.h"
#include "core/analysis/AnalysisProject.h"
#include "core/analysis/AnalysisFixtures.h"
#include "core/bands/OctaveManager.h"
#include "core/elements/ZuStringList.h"
#include "core/measurement/DaqProject.h"
#include "core/results/ZuOTFunc.h"
#include "core/results/ZuRpmFunc.h"
#include "platform/Archive.h"
#include "platform/Resources.h"
#include "platform/ScopedHook.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <memory>

using analysis_test::ModelRoot;
using analysis_test::RecordingWindow;
using testing_support::Bytes;
using testing_support::Load;
using testing_support::Store;
using testing_support::TestEnvironment;

namespace {

// The project goes through WriteObject, so the bytes begin with its class record (tag, schema,
// class name) and not with its first field. The byte comparison and the schema test below count on
// that.
QByteArray StoreProject(const CAnalysisProject& p)
{
    return Store([&](CArchive& ar) { ar.WriteObject(&p); });
}

// ReadOwned hands the new object to a unique_ptr declared outside the lambda, so the project
// outlives the archive it was read from and each caller frees it by scope.
std::unique_ptr<CAnalysisProject> LoadProject(const QByteArray& bytes)
{
    std::unique_ptr<CAnalysisProject> p;
    Load(bytes, [&](CArchive& ar) { p = ar.ReadOwned<CAnalysisProject>(); });
    return p;
}

TEST(AnalysisProject, NewProjectDefaults)
{
    CAnalysisProject p(QStringLiteral("Analysis1"));
    EXPECT_EQ(p.GetProjectType(), 0);
    EXPECT_EQ(p.GetOrderBandWidth(), 50.0f);
    // -1 is the value for no DAQ project; with it the DAQ lookup and the band set come out null
    // and the gear factor 0.
    EXPECT_EQ(p.GetDAQProjectID(), -1);
    EXPECT_EQ(p.GetOrders().GetSize(), 0);
    EXPECT_TRUE(p.PeekBandIndexMap().empty());
    EXPECT_EQ(p.GetOctaveManager(), nullptr); // no DAQ project to take one from
    EXPECT_EQ(p.GetDAQProject(), nullptr);
    EXPECT_EQ(p.GetGearFactor(), 0.0f);
}

// With filled false, just the name and ID are set, so the case sends the default values, the empty
// lists and the absent band set through the archive.
struct RecordCase {
    const char* label;
    bool filled;
};

class AnalysisProjectRecord : public ::testing::TestWithParam<RecordCase> {};

TEST_P(AnalysisProjectRecord, RoundTripKeepsEveryField)
{
    CAnalysisProject p(QStringLiteral("Analysis4"));
    p.SetID(4);
    if (GetParam().filled) {
        CRPMOptions rpm;
        rpm.SetMode(CRPMOptions::kListMode);
        rpm.GetRpmList().Add(1500.0f);
        rpm.GetRpmList().Add(2750.0f);
        rpm.SetListRpmStep(25.0f);
        p.SetRPMOptions(rpm);
        CCalcIEOptions ie;
        ie.SetUseSymmetricSubsystem(FALSE);
        ie.SetMovingAverageWidth(150.0f);
        ie.SetReservedReal(0.25);
        p.SetIEOptions(ie);
        p.SetOrders(COrderList{2.0, 4.5, 6.0});
        p.SetProjectType(CAnalysisProject::kOrderTracking);
        p.SetOrderBandWidth(12.5f);
        p.SetDAQProjectID(3);
        // Four entries, one per band of the set below, with a repeat and a gap: the record has to
        // bring them back as given, neither sorted nor merged.
        p.SetBandIndexMap({0, 0, 1, 7});
        // The test doesn't delete this set; it is handed over to the project.
        p.SetOctaveManager(new COctaveManagerEx(0, 100.0, 200.0));
    }
    const std::unique_ptr<CAnalysisProject> r = LoadProject(StoreProject(p));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetName(), QStringLiteral("Analysis4"));
    EXPECT_EQ(r->GetID(), 4);
    EXPECT_TRUE(r->GetRPMOptions() == p.GetRPMOptions());
    // The identification options are compared getter by getter, so a field added to them needs its
    // own line here.
    EXPECT_EQ(r->GetIEOptions().GetUseSymmetricSubsystem(), p.GetIEOptions().GetUseSymmetricSubsystem());
    EXPECT_EQ(r->GetIEOptions().GetMovingAverageWidth(), p.GetIEOptions().GetMovingAverageWidth());
    EXPECT_EQ(r->GetIEOptions().GetReservedReal(), p.GetIEOptions().GetReservedReal());
    EXPECT_TRUE(r->GetOrders() == p.GetOrders());
    EXPECT_EQ(r->GetOrders().GetSize(), p.GetOrders().GetSize());
    EXPECT_EQ(r->GetProjectType(), p.GetProjectType());
    EXPECT_EQ(r->GetOrderBandWidth(), p.GetOrderBandWidth());
    EXPECT_EQ(r->GetDAQProjectID(), p.GetDAQProjectID());
    EXPECT_EQ(r->PeekBandIndexMap(), p.PeekBandIndexMap());
    // The Peek form looks at the stored band set. GetOctaveManager can take one from the DAQ
    // project, which would hide a set lost in the archive.
    if (GetParam().filled) {
        ASSERT_NE(r->PeekOctaveManager(), nullptr);
        EXPECT_TRUE(*r->PeekOctaveManager() == *p.PeekOctaveManager());
        // The bands from 100 to 200 Hz are 100, 125, 160 and 200 Hz, hence 4.
        EXPECT_EQ(r->PeekOctaveManager()->GetFreqCount(), 4);
    } else {
        EXPECT_EQ(r->PeekOctaveManager(), nullptr);
    }
}

// The label becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, AnalysisProjectRecord,
                         ::testing::Values(RecordCase{"filled", true}, RecordCase{"empty", false}),
                         [](const ::testing::TestParamInfo<RecordCase>& i) { return std::string(i.param.label); });

// The expected bytes are spelled out by hand because a round trip would still pass if writing and
// reading changed together. A failure here means that existing files are laid out differently from
// new ones.
TEST(AnalysisProject, OwnPartIsWrittenInTheFileOrder)
{
    CAnalysisProject p(QStringLiteral("A"));
    p.SetID(2);
    CRPMOptions rpm;
    rpm.SetStartRpm(1000.0f);
    rpm.SetEndRpm(2000.0f);
    rpm.SetRpmStep(500.0f);
    // The list step and the identification options are left unset, so the bytes below carry their
    // defaults: 50 for the step, then 1, 0 and 0.3321125.
    p.SetRPMOptions(rpm);
    p.SetOrders(COrderList{2.0});
    p.SetProjectType(1);
    p.SetOrderBandWidth(25.0f);
    p.SetDAQProjectID(1);
    p.SetBandIndexMap({3, 4});
    auto* bands = new COctaveManagerEx(3);
    bands->AddFreqInfo(100.0, 90.0, 110.0, 3);
    p.SetOctaveManager(bands);

    Bytes b;
    b.newClass(8, "CAnalysisProject");
    // The project base: version byte, name, kind, no children, ID.
    b.u8(1).str("A").i32(0).u16(0).u32(2);
    // RPM options: mode, start, end, step, list step, empty list.
    b.newClass(1, "CRPMOptions").i32(0).f32(1000.0f).f32(2000.0f).f32(500.0f).f32(50.0f).u16(0);
    // Identification options: symmetric subsystems, width, reserved value.
    b.newClass(2, "CCalcIEOptions").i32(1).f32(0.0f).f64(0.3321125);
    b.i32(1);                  // project type
    b.u8(0).i32(1).f64(2.0);   // order list in place
    b.f32(25.0f);              // order band width
    b.i32(1);                  // DAQ project ID
    // The count goes first: 2, then the entries 3 and 4.
    b.i32(2).i32(3).i32(4);    // band index map
    // Unlike the two options objects, the band set has no class record of its own. Its frequencies
    // 100, 90 and 110 stand in the order AddFreqInfo takes them.
    b.u16(1).u8(3).u16(1).f64(100.0).f64(90.0).f64(110.0).u8(3); // band set
    // Comparing the whole array also catches bytes left over after the last field.
    EXPECT_EQ(StoreProject(p), b.data());
}

TEST(AnalysisProject, SchemaSevenIsRefusedWithItsMessage)
{
    TestEnvironment env;
    CAnalysisProject p(QStringLiteral("Old"));
    QByteArray bytes = StoreProject(p);
    // The class record's schema word follows the new-class tag.
    ASSERT_EQ(static_cast<unsigned char>(bytes[2]), 8u);
    // This is the low byte of the little-endian schema word, so 8 becomes 7 while the fields keep
    // their present layout. The refusal therefore has to come from the schema number.
    bytes[2] = 7;
    CObject* read = nullptr;
    // Caught by hand instead of with EXPECT_THROW, since the cause inside the exception matters as
    // well as its type.
    try {
        Load(bytes, [&](CArchive& ar) { read = ar.ReadObject(RUNTIME_CLASS(CAnalysisProject)); }, false);
        ADD_FAILURE() << "schema 7 was read";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.GetCause(), CArchiveException::badSchema);
    }
    EXPECT_EQ(read, nullptr);
    // Comparing the whole list requires exactly one message, so a second report of the same
    // failure would fail too.
    EXPECT_EQ(env.ui().Messages(), std::vector<QString>{ResString(AnalysisIds::OldProject)});
}

// ---------------------------------------------------------------- folders

class AnalysisFolders : public ::testing::Test {
protected:
    TestEnvironment env;
    RecordingWindow window;
    // The hook is given the window's address, so the window has to be declared before it. Members
    // are destroyed in reverse: the project goes first, then the hook, then the window.
    CScopedHook scoped = InstallHook(SetProjectWindow, &window);
    CAnalysisProject project{QStringLiteral("Analysis1")};
};

TEST_F(AnalysisFolders, AFolderIsFoundByItsNameAndClassOnly)
{
    EXPECT_EQ(project.FindInputEnergyFolder(), nullptr);
    // A plain element of the folder's name is no folder.
    project.AddChild(new CMElement(ResString(AnalysisIds::InputEnergyFolderName), nullptr, CInputEnergyFolder::kKind));
    // The element carries the folder's kind as well as its name, so it is the class that rules it
    // out.
    EXPECT_EQ(project.FindInputEnergyFolder(), nullptr);

    CInputEnergyFolder* energies = project.CreateInputEnergyFolder();
    CInputPowerFolder* powers = project.CreateInputPowerFolder();
    CSPLsFolder* spls = project.CreateSPLsFolder();
    // The plain element still stands ahead of the folder among the children, so the search must go
    // past a matching name of the wrong class.
    EXPECT_EQ(project.FindInputEnergyFolder(), energies);
    EXPECT_EQ(project.FindInputEnergyFolder(), energies);
    EXPECT_EQ(project.FindInputPowerFolder(), powers);
    EXPECT_EQ(project.FindSPLsFolder(), spls);
    // The plain element and three folders: looking a folder up did not create one.
    EXPECT_EQ(project.GetChildCount(), 4);
    EXPECT_EQ(energies->GetKind(), 88);
    EXPECT_EQ(powers->GetKind(), 89);
    EXPECT_EQ(spls->GetKind(), 97);
    EXPECT_EQ(energies->GetName(), ResString(6092));
    EXPECT_EQ(powers->GetName(), ResString(6096));
    EXPECT_EQ(spls->GetName(), ResString(6064));
    for (CMElement* f : {static_cast<CMElement*>(energies), static_cast<CMElement*>(powers), static_cast<CMElement*>(spls)})
        EXPECT_EQ(f->GetOwner(), &project);
    // The plain element is missing here: AddChild alone does not tell the window, while the Create
    // methods do.
    EXPECT_EQ(window.calls, QStringList({"add " + ResString(6092), "add " + ResString(6096), "add " + ResString(6064)}));
}

TEST_F(AnalysisFolders, ClearResultsKeepsOnlyTheTwoFolders)
{
    CInputEnergyFolder* energies = project.CreateInputEnergyFolder();
    // Results are placed between the folders so that clearing has to step over what it keeps. The
    // children are energies 0, Result #1 1, powers 2, Result #2 3 and SPLs 4; going down from the
    // end removes 4, 3 and 1, and no removal shifts an index still to be visited.
    project.AddChild(new CMElement(QStringLiteral("Result #1"), nullptr, 90));
    CInputPowerFolder* powers = project.CreateInputPowerFolder();
    project.AddChild(new CMElement(QStringLiteral("Result #2"), nullptr, 90));
    project.CreateSPLsFolder();
    // Drops the "add" calls made by creating the folders, leaving the removals to compare.
    window.calls.clear();

    project.ClearResults();
    ASSERT_EQ(project.GetChildCount(), 2);
    EXPECT_EQ(project.GetChild(0), energies);
    EXPECT_EQ(project.GetChild(1), powers);
    // Last first, each withdrawn while still in the tree.
    EXPECT_EQ(window.calls, QStringList({"remove " + ResString(6064) + " (attached)", "remove Result #2 (attached)",
                                         "remove Result #1 (attached)"}));
}

TEST_F(AnalysisFolders, InputPowerLookupsReadTheFunctionsOfTheFolder)
{
    CZuSubsystemTable table;
    // A lookup that finds no folder must still empty the caller's table, or old names would pass
    // for a result.
    table.Add(QStringLiteral("stale"));
    EXPECT_EQ(project.GetInputPowerSubsystems(table), 0);
    EXPECT_EQ(table.GetCount(), 0);

    CInputPowerFolder* powers = project.CreateInputPowerFolder();
    auto* a = new CZuRpmFunc(QStringLiteral("IP A"), 1, nullptr, 3);
    a->SetSubsystemName(QStringLiteral("Floor"));
    // Not a function, and placed between the two: it must be skipped without leaving a hole, so
    // that b is entry 1 of the list.
    auto* other = new CMElement(QStringLiteral("note"), nullptr, 0);
    auto* b = new CZuOTFunc(QStringLiteral("IP B"), nullptr, 3);
    b->SetSubsystemName(QStringLiteral("Dash"));
    powers->AddChild(a);
    powers->AddChild(other);
    powers->AddChild(b);

    EXPECT_EQ(project.GetInputPowerSubsystems(table), 2);
    // Names come in child order, not sorted: "Floor" stays ahead of "Dash".
    EXPECT_EQ(table.Names(), QStringList({"Floor", "Dash"}));
    CMElementList list;
    EXPECT_EQ(project.GetInputPowerFunctions(list), 2);
    EXPECT_EQ(list[0], a);
    EXPECT_EQ(list[1], b);
    EXPECT_EQ(powers->FindBySubsystem(QStringLiteral("Dash")), b);
    // Subsystem names are matched with case.
    EXPECT_EQ(powers->FindBySubsystem(QStringLiteral("dash")), nullptr);
    // There is no input energy folder, and the filled power folder does not stand in for it; the
    // table used before goes in again.
    EXPECT_EQ(project.GetInputEnergySubsystems(table), 0);
}

// ---------------------------------------------------------------- lookups

class AnalysisLookups : public ::testing::Test {
protected:
    // A fatal failure here keeps GoogleTest from running the test body, which uses the fixture's
    // pointers unchecked.
    void SetUp() override { ASSERT_TRUE(fixture.analytical); }

    TestEnvironment env;
    ModelRoot fixture{env.tempPath(), "  <Bands type=\"0\" start=\"100\" end=\"160\"/>",
                      "    <Shell name=\"Panel\" type=\"FP\"/>\n",
                      "<Shell>\tPanel\t-\t1\t-\t4\t5\n"};
};

TEST_F(AnalysisLookups, TheDAQProjectIsTheChildOfItsIDWhenItIsADAQProject)
{
    CDaqProject* daq = fixture.root.AddDaqProject();
    daq->GetDAQConfig()->SetGearCount(2.5f);
    auto* project = new CAnalysisProject(QStringLiteral("Analysis2"));
    fixture.root.AddProject(project);

    // The ID does belong to a child of the root, but one of another class, so the lookup must
    // check the class too.
    project->SetDAQProjectID(fixture.model->GetID()); // a model project
    EXPECT_EQ(project->GetDAQProject(), nullptr);
    EXPECT_EQ(project->GetGearFactor(), 0.0f);
    project->SetDAQProjectID(17);
    EXPECT_EQ(project->GetDAQProject(), nullptr);
    project->SetDAQProjectID(daq->GetID());
    EXPECT_EQ(project->GetDAQProject(), daq);
    EXPECT_EQ(project->GetGearFactor(), 2.5f);
    EXPECT_EQ(project->GetModelProject(), fixture.model);
    EXPECT_EQ(project->GetModelOctaveManager(), fixture.root.GetOctaveManager());
}

TEST_F(AnalysisLookups, TheBandSetComesFromTheDAQProjectAndMapsOntoTheModelBands)
{
    CDaqProject* daq = fixture.root.AddDaqProject();
    // Carries the DAQ bands up to 200 Hz, one band beyond the model's 160 Hz, which the last map
    // entry below depends on.
    daq->GetDAQConfig()->SetMaxFrequency(200.0f);
    auto* project = new CAnalysisProject(QStringLiteral("Analysis2"));
    fixture.root.AddProject(project);
    project->SetDAQProjectID(daq->GetID());

    const COctaveManagerEx* bands = project->GetOctaveManager();
    ASSERT_NE(bands, nullptr);
    EXPECT_TRUE(*bands == *daq->GetOctaveManagerEx());
    // Equal in content but another object: the project holds its own copy of the DAQ project's
    // set.
    EXPECT_NE(bands, daq->GetOctaveManagerEx());
    EXPECT_EQ(project->GetOctaveManager(), bands); // kept
    // 100, 125, 160 and 200 Hz onto the model's 100, 125 and 160 Hz: the
    // band above the model takes its left neighbour's entry.
    EXPECT_EQ(project->GetBandIndexMap(), std::vector<int>({0, 1, 2, 2}));
}

} // namespace
