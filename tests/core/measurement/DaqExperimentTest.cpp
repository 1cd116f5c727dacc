// DAQ experiments and experiment groups: names, local points, stored
// results and the archive forms of every group schema.
#include "core/results/ZuOTSelFuncs.h"
#include "core/results/ZuRpmFunc.h"
#include "core/elements/ZuStringList.h"
#include "platform/Resources.h"
#include "core/measurement/ExpInfo.h"
#include "core/measurement/DaqExpGroups.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqProject.h"
#include "core/channels/Sensor.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "platform/Archive.h"
#include "support/TestSupport.h"
#include "core/common/ChannelCount.h"
#include "ModelRoot.h"

#include <gtest/gtest.h>

using testing_support::Bytes;

namespace {
CSensorGroup GroupOf(int members)
{
    SetTestChannelCount(16);
    CSensorGroup g;
    for (int i = 0; i < members; ++i) {
        SENSORGROUPMEMBER m;
        m.strSensorID = QStringLiteral("S%1").arg(i);
        m.nBundle = 0;
        m.nPosition = i;
        m.nChannel = i;
        g.AddMember(m);
    }
    return g;
}

CZuRpmFunc* RpmFunc(const char* name, const char* subsystem)
{
    const std::vector<double> freqs{100.0};
    const std::vector<double> rpms{1000.0};
    CZuRpmFunc* f = CZuRpmFunc::CreateRpmFunc(QString::fromLatin1(name), 87, nullptr, QString::fromLatin1(subsystem),
                                              freqs, rpms);
    return f;
}
} // namespace

TEST(DaqExperiment, ElementNameSubsystemIndexAndLocalPoints)
{
    testing_support::TestEnvironment env;
    CDAQExperiment e;
    EXPECT_EQ(e.GetCheck(), 0);
    EXPECT_EQ(e.GetProjectNumber(), -1);
    e.SetNumber(7);
    e.UpdateElementName();
    EXPECT_EQ(e.GetName(), QStringLiteral("07"));
    e.SetNumber(123);
    e.UpdateElementName();
    EXPECT_EQ(e.GetName(), QStringLiteral("123"));

    e.GetExpInfo()->SetSubsystemName(0, QStringLiteral("Cab"));
    e.GetExpInfo()->SetSubsystemName(1, QStringLiteral("Cab"));
    EXPECT_EQ(e.FindSubsystemIndex(QStringLiteral("Cab")), 0);
    EXPECT_EQ(e.FindSubsystemIndex(QStringLiteral("cab")), -1);
    e.GetExpInfo()->SetSubsystemName(0, QStringLiteral("Roof"));
    EXPECT_EQ(e.FindSubsystemIndex(QStringLiteral("Cab")), 1);

    const CSensorGroup two = GroupOf(2);
    const CSensorGroup three = GroupOf(3);
    e.GetExpInfo()->SetSensorGroup(0, &two);
    e.GetExpInfo()->SetSensorGroup(1, &three);
    CCalcOptions options;
    options.SetWindowType(2);
    e.SetLocalPointInfo(&options);
    EXPECT_EQ(e.GetCalcOptions()->GetWindowType(), 2);
    const CSubsystemLPInfoList* list = e.GetCalcOptions()->GetSubsystemLPInfoList();
    ASSERT_EQ(list->GetSize(), 2);
    EXPECT_EQ(list->GetAt(0).GetName(), QStringLiteral("Roof"));
    EXPECT_EQ(list->GetAt(0).GetLPCount(), 2);
    EXPECT_EQ(list->GetAt(1).GetName(), QStringLiteral("Cab"));
    ASSERT_EQ(list->GetAt(1).GetLPCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list->GetAt(1).GetLPFlag(i), 1);
    e.SetLocalPointInfo(nullptr); // rebuilt, not appended
    EXPECT_EQ(e.GetCalcOptions()->GetSubsystemLPInfoList()->GetSize(), 2);
}

TEST(DaqExperiment, StoredResultsReplaceTheirOlderCopies)
{
    testing_support::TestEnvironment env;
    CDAQExperiment e;
    e.GetExpInfo()->SetSubsystemName(0, QStringLiteral("Roof"));
    e.GetExpInfo()->SetSubsystemName(1, QStringLiteral("Cab"));
    std::unique_ptr<CZuRpmFunc> roof(RpmFunc("Roof", "Roof"));
    std::unique_ptr<CZuRpmFunc> other(RpmFunc("Door", "Door"));
    std::unique_ptr<CMElement> unknown(new CMElement(QStringLiteral("x"), nullptr, ElementKind::Energy));
    CMElementList results;
    results.Add(roof.get());
    results.Add(other.get());
    results.Add(unknown.get());
    EXPECT_EQ(e.StoreResults(results), 3);
    EXPECT_EQ(e.StoreResults(results), 3);
    ASSERT_EQ(e.GetChildCount(), 1); // one copy of the Roof function; the others skipped
    EXPECT_EQ(e.GetFirstSubsystemRpmFunc(), e.GetChild(0));
    EXPECT_NE(e.GetChild(0), roof.get());
    EXPECT_EQ(e.GetChild(0)->GetOwner(), &e);
    EXPECT_EQ(e.GetSecondSubsystemRpmFunc(), nullptr);

    // A function of the subsystem named otherwise (in another language, or
    // as an older file named it) is the same result: with the same values
    // the held one stays as it is, name and all; with other values the new
    // one replaces it, under the name of the one it replaces.
    const CMElement* held = e.GetChild(0);
    std::unique_ptr<CZuRpmFunc> renamed(RpmFunc("Roof level", "Roof"));
    CMElementList again;
    again.Add(renamed.get());
    e.StoreResults(again);
    ASSERT_EQ(e.GetChildCount(), 1);
    EXPECT_EQ(e.GetChild(0), held);
    EXPECT_EQ(e.GetChild(0)->GetName(), QStringLiteral("Roof"));
    renamed->DataValue(0, 0) = 2.0;
    e.StoreResults(again);
    ASSERT_EQ(e.GetChildCount(), 1);
    EXPECT_NE(e.GetChild(0), held);
    EXPECT_EQ(e.GetChild(0)->GetName(), QStringLiteral("Roof"));
    EXPECT_EQ(static_cast<const CZuRpmFunc*>(e.GetChild(0))->DataValue(0, 0), 2.0);
    EXPECT_NE(e.GetChild(0), renamed.get());
}

// A calculation's results take the places of the ones they replace; one
// made again with the same values stays the element it was (windows on it
// stay open, the project file stays as it was); a calculation's whole
// result also takes away what an earlier calculation made and this one did
// not (the orders of a calculation with order tracking, after one
// without), and what is not a calculated result stays.
TEST(DaqExperiment, ResultsMadeAgainKeepTheirPlaceAndThoseNotMadeAgainGo)
{
    testing_support::TestEnvironment env;
    CDAQExperiment e;
    e.GetExpInfo()->SetSubsystemName(0, QStringLiteral("Roof"));
    e.GetExpInfo()->SetSubsystemName(1, QStringLiteral("Cab"));
    auto withValue = [](const char* subsystem, double v) {
        std::unique_ptr<CZuRpmFunc> f(RpmFunc(subsystem, subsystem));
        f->DataValue(0, 0) = v;
        return f;
    };
    auto* columns = new CZuSubsystemTable;
    columns->Add(QStringLiteral("Order#2"));
    std::unique_ptr<COTMultiVecFunc> orders(
        new COTMultiVecFunc(FormatResString(MeasurementIds::OrderDataName, {QStringLiteral("Cab")}), columns, 1,
                            nullptr, ElementKind::OrderResponse));
    orders->SetSubsystemName(QStringLiteral("Cab"));
    std::unique_ptr<CZuRpmFunc> roof = withValue("Roof", 1.0);
    std::unique_ptr<CZuRpmFunc> cab = withValue("Cab", 3.0);
    CMElementList first;
    first.Add(roof.get());
    first.Add(cab.get());
    first.Add(orders.get());
    e.ReplaceResults(first);
    auto* note = new CMElement(QStringLiteral("note"), &e, ElementKind::Energy);
    e.AddChild(note);
    ASSERT_EQ(e.GetChildCount(), 4);
    const CMElement* heldRoof = e.GetChild(0);
    const CMElement* heldCab = e.GetChild(1);
    const CMElement* heldOrders = e.GetChild(2);
    ASSERT_EQ(heldOrders->GetKind(), ElementKind::OrderResponse);

    // The same values again: nothing changes.
    e.StoreResults(first);
    EXPECT_EQ(e.GetChild(0), heldRoof);
    EXPECT_EQ(e.GetChild(1), heldCab);
    EXPECT_EQ(e.GetChild(2), heldOrders);

    // Without orders, and the roof at another value: the roof's new result
    // stands where the old one stood, the cab's stays, the orders go.
    std::unique_ptr<CZuRpmFunc> roof2 = withValue("Roof", 2.0);
    CMElementList second;
    second.Add(roof2.get());
    second.Add(cab.get());
    e.ReplaceResults(second);
    ASSERT_EQ(e.GetChildCount(), 3);
    EXPECT_NE(e.GetChild(0), heldRoof);
    EXPECT_EQ(e.GetFirstSubsystemRpmFunc(), e.GetChild(0));
    EXPECT_EQ(e.GetFirstSubsystemRpmFunc()->DataValue(0, 0), 2.0);
    EXPECT_EQ(e.GetChild(1), heldCab);
    EXPECT_EQ(e.GetChild(2), note);
    EXPECT_EQ(e.FindResult(FormatResString(MeasurementIds::OrderDataName, {QStringLiteral("Cab")}),
                           ElementKind::OrderResponse),
              nullptr);

    // Without data every calculated result goes; the rest stays.
    EXPECT_EQ(e.RemoveCalculatedResults(), 2);
    ASSERT_EQ(e.GetChildCount(), 1);
    EXPECT_EQ(e.GetChild(0), note);
}

TEST(DaqExperiment, ArchiveRoundTripAndOldSchemas)
{
    testing_support::TestEnvironment env;
    CDAQExperiment e(QString(), nullptr);
    e.SetCheck(1);
    e.SetNumber(4);
    e.SetProjectNumber(9);
    e.SetExpName(QStringLiteral("S1/P2"));
    e.GetExpInfo()->SetSubsystemName(0, QStringLiteral("Roof"));
    e.GetCalcOptions()->SetHighPassFrequency(12.0f);
    const QByteArray bytes = testing_support::Store([&](CArchive& ar) { ar.WriteObject(&e); });
    std::unique_ptr<CDAQExperiment> back;
    testing_support::Load(bytes, [&](CArchive& ar) { back = ar.ReadOwned<CDAQExperiment>(); });
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetCheck(), 1);
    EXPECT_EQ(back->GetNumber(), 4);
    EXPECT_EQ(back->GetProjectNumber(), 9);
    EXPECT_EQ(back->GetExpName(), QStringLiteral("S1/P2"));
    EXPECT_EQ(back->GetFirstSubsystemName(), QStringLiteral("Roof"));
    EXPECT_EQ(back->GetCalcOptions()->GetHighPassFrequency(), 12.0f);
    // The head of the form: class record of schema 6, element part, check, number, name.
    const QByteArray head =
        Bytes().newClass(6, "CDAQExperiment").str("").i32(ElementKind::Experiment).u16(0).i32(1).i32(4).str("S1/P2");
    EXPECT_TRUE(bytes.startsWith(head));

    const QByteArray old = Bytes().newClass(4, "CDAQExperiment").str("01").i32(ElementKind::Experiment).u16(0).i32(1).i32(1).str("");
    EXPECT_THROW(testing_support::Load(old, [](CArchive& ar) { ar.ReadOwned<CDAQExperiment>(); }, false),
                 CArchiveException);
}

TEST(ExperimentGroup, KindFromTheStructureAnswers)
{
    struct Case {
        bool names;
        int first, second, kind;
    };
    using namespace ElementKind;
    for (const Case c : {Case{true, 1, 1, GroupStructureStructure}, Case{true, 1, 0, GroupStructureAcoustic},
                         Case{true, 0, 1, GroupAcousticStructure}, Case{true, 0, 0, GroupAcousticAcoustic},
                         Case{true, 2, 0, Project}, Case{true, 1, -1, Project}, Case{false, 1, 1, None}})
        EXPECT_EQ(CVARNOExp::GroupKind(c.names, c.first, c.second), c.kind) << c.first << c.second;
}

TEST(ExperimentGroup, SchemasZeroToTwoLoadAsTheyWereWritten)
{
    testing_support::TestEnvironment env;
    // Schema 0: the element part only; check 1, the counter from the (absent) experiments.
    const QByteArray s0 = Bytes().newClass(0, "CVARNOExp").str("G").i32(ElementKind::GroupAcousticAcoustic).u16(0);
    // Schema 1: check, counter and label; names from the first experiment (none here: empty).
    const QByteArray s1 =
        Bytes().newClass(1, "CVARNOExp").str("G").i32(ElementKind::GroupAcousticStructure).u16(0).i32(0).i32(5).str("S1/P2");
    // Schema 2: names stored, second before first.
    const QByteArray s2 =
        Bytes().newClass(2, "CVARNOExp").str("G").i32(ElementKind::GroupStructureAcoustic).u16(0).i32(1).i32(3).str("S3/P2")
            .str("Cab").str("Roof");
    struct Case {
        QByteArray bytes;
        int check, counter;
        const char* label;
        const char* first;
        const char* second;
    };
    for (const Case& c : {Case{s0, 1, 0, "", "", ""}, Case{s1, 0, 5, "S1/P2", "", ""},
                          Case{s2, 1, 3, "S3/P2", "Roof", "Cab"}}) {
        std::unique_ptr<CVARNOExp> g;
        testing_support::Load(c.bytes, [&](CArchive& ar) { g = ar.ReadOwned<CVARNOExp>(); });
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->GetCheck(), c.check) << c.label;
        EXPECT_EQ(g->GetExperimentCounter(), c.counter) << c.label;
        EXPECT_EQ(g->GetPairLabel(), QString::fromLatin1(c.label));
        EXPECT_EQ(g->GetFirstSubsystemName(), QString::fromLatin1(c.first));
        EXPECT_EQ(g->GetSecondSubsystemName(), QString::fromLatin1(c.second));
    }
}

TEST(ExperimentGroup, OlderSchemasTakeCounterAndNamesFromTheExperiments)
{
    testing_support::TestEnvironment env;
    CVARNOExp group(QStringLiteral("G"), nullptr, ElementKind::GroupAcousticAcoustic);
    for (int number : {2, 5, 3}) {
        auto* e = new CDAQExperiment(QString(), &group);
        e->SetNumber(number);
        e->SetCheck(number == 5 ? 0 : 1);
        e->GetExpInfo()->SetSubsystemName(0, QStringLiteral("Roof"));
        e->GetExpInfo()->SetSubsystemName(1, QStringLiteral("Cab"));
        group.AddChild(e);
    }
    EXPECT_EQ(group.GetMaxExperimentNumber(), 5);
    EXPECT_EQ(group.FindExperiment(3), group.GetChild(2));
    EXPECT_EQ(group.FindExperiment(4), nullptr);
    CMElementList checked;
    EXPECT_EQ(group.GetCheckedExperiments(checked), 2);
    EXPECT_EQ(group.GetCheckedExperiments(checked), 4); // appended, not emptied

    // Stored with the current schema, then its class record patched to schema 0:
    // the trailing fields are cut off so the reader meets exactly a schema-0 group.
    group.SetExperimentCounter(9);
    group.SetFirstSubsystemName(QStringLiteral("ignored"));
    QByteArray bytes = testing_support::Store([&](CArchive& ar) { ar.WriteObject(&group); });
    const QByteArray tail = Bytes().i32(1).i32(9).str("").str("").str("ignored");
    ASSERT_TRUE(bytes.endsWith(tail));
    bytes.chop(tail.size());
    bytes[2] = 0; // schema word of the class record
    std::unique_ptr<CVARNOExp> loaded;
    testing_support::Load(bytes, [&](CArchive& ar) { loaded = ar.ReadOwned<CVARNOExp>(); });
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetCheck(), 1);
    EXPECT_EQ(loaded->GetExperimentCounter(), 5); // the next experiment continues the numbering
    EXPECT_EQ(loaded->GetFirstSubsystemName(), QStringLiteral("Roof"));
    EXPECT_EQ(loaded->GetSecondSubsystemName(), QStringLiteral("Cab"));
}

TEST(ExperimentGroup, PairsAreModelSubsystemsIndexedInTheModel)
{
    testing_support::TestEnvironment env;
    CVARNODoc doc;
    CVARNOProject* root = doc.GetProject();
    CDaqProject* bare = root->AddDaqProject();
    // Without a model project no pair is a pair of model subsystems.
    EXPECT_EQ(CVARNOExp::CreateGroup(bare, QStringLiteral("Roof"), QStringLiteral("Cab (air)")), nullptr);

    ASSERT_NE(measurement_test::MakeModelProject(*root, env.tempPath(),
                                                 {{"Roof", false}, {"Floor Panel", false}, {"Cab (air)", true}},
                                                 {QStringLiteral("Floor Panel")}, QStringLiteral("Cab (air)")),
              nullptr);
    CDaqProject* daq = root->AddDaqProject();
    struct Case {
        const char* first;
        const char* second;
        const char* label; // null: no group
        int kind;
    };
    const Case cases[] = {
        {"Floor Panel", "Cab (air)", "S1/P2", 73}, // a source with the target
        {"Roof", "Cab (air)", "S0/P2", 73},        // a model subsystem that is not a source
        {"Roof", "Floor Panel", "S0/P1", 72},
        {"Cab (air)", "Roof", "S2/P0", 74},
        {"Floor Panel-F", "Cab (air)", nullptr, 0}, // wave names are not model subsystems
        {"Floor Panel", "Trunk", nullptr, 0},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CVARNOExp> group(
            CVARNOExp::CreateGroup(daq, QString::fromLatin1(c.first), QString::fromLatin1(c.second)));
        if (!c.label) {
            EXPECT_EQ(group, nullptr) << c.first << " / " << c.second;
            continue;
        }
        ASSERT_NE(group, nullptr) << c.first << " / " << c.second;
        EXPECT_EQ(group->GetPairLabel(), QString::fromLatin1(c.label));
        EXPECT_EQ(group->GetKind(), c.kind) << c.first << " / " << c.second;
    }
}

TEST(ExperimentGroup, NewGroupsAndExperimentsTakeTheirNamesAndNumbers)
{
    testing_support::TestEnvironment env;
    SetTestChannelCount(16);
    CVARNODoc doc;
    CVARNOProject* root = doc.GetProject();
    const QString floor = QStringLiteral("Floor Panel");
    const QString cab = QStringLiteral("Cab (air)");
    // The floor panel measured with the target, the cabin air: the target
    // is a model subsystem but never a source.
    ASSERT_NE(measurement_test::MakeModelProject(*root, env.tempPath(),
                                                 {{"Roof", false}, {"Floor Panel", false}, {"Cab (air)", true}},
                                                 {QStringLiteral("Roof"), floor}, cab),
              nullptr);
    CDaqProject* daq = root->AddDaqProject();
    EXPECT_EQ(CVARNOExp::CreateGroup(daq, floor, QString()), nullptr);
    EXPECT_EQ(CVARNOExp::CreateGroup(daq, QStringLiteral("Door"), cab), nullptr);
    std::unique_ptr<CVARNOExp> group(CVARNOExp::CreateGroup(daq, floor, cab));
    ASSERT_NE(group, nullptr);
    // Indices in the model's subsystem table: Roof 0, Floor Panel 1, Cab (air) 2.
    EXPECT_EQ(group->GetPairLabel(), QStringLiteral("S1/P2"));
    EXPECT_EQ(group->GetName(), QStringLiteral("S1/P2 [Floor Panel - Cab (air)]"));
    EXPECT_EQ(group->GetKind(), ElementKind::GroupStructureAcoustic); // a structure with an acoustic space
    EXPECT_EQ(group->GetOwner(), daq);
    EXPECT_EQ(group->GetFirstSubsystemName(), floor);
    EXPECT_EQ(group->GetSecondSubsystemName(), cab);
    EXPECT_EQ(daq->GetChildCount(), 0); // not added

    CExpInfo record;
    record.SetSubsystemName(0, floor);
    record.SetSubsystemName(1, cab);
    const CSensorGroup three = GroupOf(3);
    record.SetSensorGroup(1, &three);
    record.SetComment(QStringLiteral("first"));
    CCalcOptions projectOptions;
    projectOptions.SetHighPassFrequency(8.0f);
    group->SetExperimentCounter(6);
    std::unique_ptr<CDAQExperiment> e(group->CreateExperiment(record, &projectOptions));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetNumber(), 7);
    EXPECT_EQ(group->GetExperimentCounter(), 7);
    EXPECT_EQ(e->GetName(), QStringLiteral("07"));
    EXPECT_EQ(e->GetKind(), ElementKind::Experiment);
    EXPECT_EQ(e->GetCheck(), 0);
    EXPECT_EQ(e->GetProjectNumber(), daq->GetID());
    EXPECT_EQ(e->GetExpName(), QStringLiteral("S1/P2"));
    EXPECT_EQ(e->GetExpInfo()->GetComment(), QStringLiteral("first"));
    EXPECT_EQ(e->GetCalcOptions()->GetHighPassFrequency(), 8.0f);
    ASSERT_EQ(e->GetCalcOptions()->GetSubsystemLPInfoList()->GetSize(), 2);
    EXPECT_EQ(e->GetCalcOptions()->GetSubsystemLPInfoList()->GetAt(1).GetLPCount(), 3);
    EXPECT_EQ(group->GetChildCount(), 0); // not added
}
