// The experiment property list's data: groups built from the channel
// database with their reports, the bundle match, the list of subsystems
// the database names, the checks before an experiment is made, ticking,
// removing, and the records handed to the experiment document.
#include "core/experiment/PropertyListFixture.h"
#include "core/measurement/DaqExpGroups.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/ExpInfo.h"
#include "platform/Resources.h"

#include <functional>
#include <iterator>

namespace {

// Drives CExpPropertyData, the rows of subsystems from which an experiment is made, against a
// project built in memory. ListSetup connects the list to the project's target and units; tests
// then fill rows by hand, from the channel database or from an earlier experiment. Where rows are
// used, ResetToTarget comes first and puts the target in row 0, with the measured subsystems after
// it. Validate judges the rows, and BuildExpInfoList turns them into records. PropertyChecks
// starts from rows that pass, so that a table of cases can break one rule at a time.
struct ListSetup {
    ListSetup()
    {
        data.SetTarget(&p.target);
        data.SetChannelManager(&p.units);
    }

    // Declared before data, which is given pointers into it: members are destroyed in reverse
    // order, so the list goes before the project it points to.
    PropertyListProject p;
    CExpPropertyData data;
};

// Inheriting ListSetup lets the test bodies use p and data directly. The set-up stays a plain
// struct so that PropertyChecks can reuse it and be constructed many times inside one test.
class PropertyList : public ::testing::Test, public ListSetup {};

// Gives the entries in database order, which matters because the bundle match takes its unit from
// the first one. The pointers are borrowed from the list and are valid only while db lives.
std::vector<COmraChDB::CItem*> Entries(const COmraChDB& db)
{
    std::vector<COmraChDB::CItem*> out;
    for (int i = 0; i < db.GetItemList()->GetSize(); ++i)
        out.push_back(db.GetItemList()->GetAt(i));
    return out;
}

// ---------------------------------------------------------------- groups from the channel database

TEST_F(PropertyList, GroupFromTheChannelDatabasePlacesEachSensorOnItsUnitChannel)
{
    // Unit 1001 sits on channels 8 to 15; its entries name the bundle's
    // sensors on unit channels 1 and 0 (database order is kept for the
    // running order numbers).
    p.AddUnit(QStringLiteral("1001"), 8);
    const int bundle = p.AddBundle(QStringLiteral("1001-A"), {"S1", "S2"});
    p.AddEntry(QStringLiteral("Body"), QStringLiteral("1001"), 1, QStringLiteral("S2"));
    // Belongs to another subsystem and names a sensor that is in no bundle. The group for Body
    // must pass over it, and the report must stay empty.
    p.AddEntry(QStringLiteral("Floor"), QStringLiteral("1001"), 3, QStringLiteral("S9"));
    p.AddEntry(QStringLiteral("Body"), QStringLiteral("1001"), 0, QStringLiteral("S1"));

    ChannelDbReport report;
    const auto group = data.BuildGroupFromChannelDB(QStringLiteral("Body"), *p.root->GetOmraChDB(), report);
    EXPECT_TRUE(report.IsEmpty());
    ASSERT_EQ(group->GetMemberCount(), 2);
    // Members are sorted by channel: S1 on unit channel 0 = channel 8.
    SENSORGROUPMEMBER m;
    ASSERT_TRUE(group->GetMember(0, m));
    EXPECT_EQ(m.strSensorID, QStringLiteral("S1"));
    EXPECT_EQ(m.nChannel, 8);
    EXPECT_EQ(m.nBundle, bundle);
    EXPECT_EQ(m.nPosition, 0);
    // The order number counts Body's own entries in database order: S2 is 0 and S1 is 1, although
    // S1 is the third entry of the database. Sorting by channel moves the members but leaves these
    // numbers alone.
    EXPECT_EQ(m.nOrder, 1);
    ASSERT_TRUE(group->GetMember(1, m));
    EXPECT_EQ(m.strSensorID, QStringLiteral("S2"));
    // First channel of the unit plus the unit channel of the entry: 8 + 1 = 9.
    EXPECT_EQ(m.nChannel, 9);
    EXPECT_EQ(m.nPosition, 1);
    EXPECT_EQ(m.nOrder, 0);
    EXPECT_EQ(group->GetBundleCount(), 1);
    EXPECT_TRUE(group->HasBundle(bundle));
}

TEST_F(PropertyList, ChannelDatabaseReportNamesEachMissingChannelAndBundleOnce)
{
    p.AddUnit(QStringLiteral("1001"), 0);
    p.AddBundle(QStringLiteral("1001-A"), {"S1", "S2"});
    // Unit 2002 is not connected; unit 1001's two entries do not fill the
    // bundle's positions 0 and 1, so no bundle matches them.
    p.AddEntry(QStringLiteral("Body"), QStringLiteral("2002"), 3, QStringLiteral("X1"));
    p.AddEntry(QStringLiteral("Body"), QStringLiteral("1001"), 5, QStringLiteral("Z9"));
    p.AddEntry(QStringLiteral("Body"), QStringLiteral("2002"), 3, QStringLiteral("X2"));
    p.AddEntry(QStringLiteral("Body"), QStringLiteral("1001"), 5, QStringLiteral("Z9"));

    ChannelDbReport report;
    const auto group = data.BuildGroupFromChannelDB(QStringLiteral("Body"), *p.root->GetOmraChDB(), report);
    // Entries that match no bundle are left out of the group as well as reported, so a caller has
    // to look at the report to learn that the group is incomplete.
    EXPECT_EQ(group->GetMemberCount(), 0);
    // Two entries sit on this unit channel with different sensors, X1 and X2, but the line holds
    // just the serial and channel, so both give the same text and it is listed once. The stored
    // channel 3 is shown as 4.
    EXPECT_EQ(report.missingChannels, QStringList{QStringLiteral("OMRA SN: 2002-4\n")});
    // This line includes the sensor, so entries on one channel with different sensors would give
    // different texts. Here both entries are Z9 on unit channel 5, shown as 6, and fall together.
    EXPECT_EQ(report.missingBundles, QStringList{QStringLiteral("OMRA CH: 1001-6\tSENSOR ID: Z9\n")});
    EXPECT_EQ(report.Text(QStringLiteral("Body")),
              FormatResString(ExpPropertyListIds::ChannelDbReportHeading, {QStringLiteral("Body")}) +
                  QStringLiteral("##### OMRA CH NOT FOUND #####\nOMRA SN: 2002-4\n\n"
                                 "##### BUNDLE NOT FOUND #####\nOMRA CH: 1001-6\tSENSOR ID: Z9\n"));

    // Only one of the two lists: only its section.
    ChannelDbReport channelsOnly;
    channelsOnly.missingChannels = report.missingChannels;
    EXPECT_FALSE(channelsOnly.Text(QStringLiteral("Body")).contains(QStringLiteral("BUNDLE")));
}

TEST_F(PropertyList, BundleMatchTakesTheFirstBundleWhoseSensorsSitOnTheirUnitChannels)
{
    struct Entry {
        const char* serial;
        int channel;
        const char* id;
    };
    // Entries go into a channel database made for the case, while the bundles come from the
    // fixture's project and are the same for all cases.
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        const char* expected; // bundle name, or null
    };
    // Bundles in database order.
    p.AddBundle(QStringLiteral("2002-A"), {"A1", "A2"});
    p.AddBundle(QStringLiteral("1001-A"), {"A1", "A2", "A3"});
    p.AddBundle(QStringLiteral("1001-B"), {"A1", "A2"});
    p.AddBundle(QStringLiteral("1001-C"), {"A1", "A2"});
    // For the first case the search passes 2002-A, which has the right sensors but another unit,
    // then 1001-A, which has three sensors for two entries. It stops at 1001-B; 1001-C would fit
    // equally well but comes later. In the fifth case A2 sits on unit channel 2 while the bundles
    // hold it at position 1, so the number of entries alone is not enough for a match.
    const Case cases[] = {
        {"the unit's bundle of that size", {{"1001", 0, "A1"}, {"1001", 1, "A2"}}, "1001-B"},
        {"channel order does not matter", {{"1001", 1, "A2"}, {"1001", 0, "A1"}}, "1001-B"},
        {"three entries take the bundle of three", {{"1001", 2, "A3"}, {"1001", 0, "A1"}, {"1001", 1, "A2"}}, "1001-A"},
        {"a sensor on the wrong channel", {{"1001", 0, "A2"}, {"1001", 1, "A1"}}, nullptr},
        {"a position without an entry", {{"1001", 0, "A1"}, {"1001", 2, "A2"}}, nullptr},
        {"the unit of the first entry", {{"2002", 0, "A1"}, {"1001", 1, "A2"}}, "2002-A"},
        {"no bundle of the unit", {{"3003", 0, "A1"}, {"3003", 1, "A2"}}, nullptr},
        {"no entries", {}, nullptr},
    };
    for (const Case& c : cases) {
        COmraChDB db;
        for (const Entry& e : c.entries) {
            auto* item = new COmraChDB::CItem;
            item->SetOmraSerial(QString::fromLatin1(e.serial));
            item->SetChannel(static_cast<BYTE>(e.channel));
            item->SetSensorId(QString::fromLatin1(e.id));
            db.GetItemList()->Add(item);
        }
        // The match is static and works from the entries and the sensor database alone, so it
        // needs neither a target nor connected units.
        const CSensorBundle* b = CExpPropertyData::FindMatchingBundle(Entries(db), p.Sensors());
        if (c.expected)
            EXPECT_TRUE(b && b->GetName() == QLatin1String(c.expected)) << c.what;
        else
            EXPECT_EQ(b, nullptr) << c.what;
    }
}

TEST_F(PropertyList, ListHoldsTheTargetFirstThenEachSubsystemOfTheDatabaseOnce)
{
    p.AddUnit(QStringLiteral("1001"), 0);
    p.AddBundle(QStringLiteral("1001-A"), {"S1"});
    p.AddEntry(QStringLiteral("Body"), QStringLiteral("9999"), 0, QStringLiteral("S5"));
    p.AddEntry(QStringLiteral("Cabin"), QStringLiteral("1001"), 0, QStringLiteral("S1"));
    p.AddEntry(QStringLiteral("Floor"), QStringLiteral("9999"), 1, QStringLiteral("S6"));
    p.AddEntry(QStringLiteral("Body"), QStringLiteral("9999"), 2, QStringLiteral("S7"));

    // Loading builds on the row for the target, so that row has to be there first.
    data.ResetToTarget();
    QStringList reports;
    data.LoadFromChannelDB(*p.root->GetOmraChDB(), reports);
    // The target leads although the database names Body first. Its own entry fills the existing
    // row instead of adding a second Cabin, and the others follow in the order of their first
    // entry.
    EXPECT_EQ(data.Names(), (QStringList{QStringLiteral("Cabin"), QStringLiteral("Body"), QStringLiteral("Floor")}));
    // Kind 1 marks the row of the target; rows made from the database get 0.
    EXPECT_EQ(data.GetAt(0)->m_nKind, 1);
    EXPECT_EQ(data.GetAt(1)->m_nKind, 0);
    EXPECT_EQ(data.GetAt(2)->m_nKind, 0);
    EXPECT_EQ(data.GetAt(0)->GetSensorCount(), 1) << "the target's group comes from the database";
    EXPECT_TRUE(data.GetAt(1)->m_bTicked);
    // Body's and Floor's units are not connected: one report each.
    ASSERT_EQ(reports.size(), 2);
    // Body's entries on unit channels 0 and 2 give 9999-1 and 9999-3, and Floor's entry between
    // them goes to the other report. Comparing the end leaves the heading out of this check.
    EXPECT_TRUE(reports[0].endsWith(QStringLiteral("OMRA SN: 9999-1\nOMRA SN: 9999-3\n\n"))) << reports[0].toStdString();
    EXPECT_TRUE(reports[1].endsWith(QStringLiteral("OMRA SN: 9999-2\n\n"))) << reports[1].toStdString();
}

// ---------------------------------------------------------------- ticks, removal, records

TEST_F(PropertyList, FirstRowCannotBeUntickedAndCannotBeRemoved)
{
    data.ResetToTarget();
    data.AddSubsystem(QStringLiteral("Body"), 0, nullptr);
    data.AddSubsystem(QStringLiteral("Floor"), 0, nullptr);
    // SetTicked returns the state the row ends up in, not whether the call worked: row 0 answers 1
    // because it stays ticked, row 1 answers 0 because it was cleared.
    EXPECT_EQ(data.SetTicked(0, FALSE), 1);
    EXPECT_EQ(data.GetAt(0)->m_bTicked, 1);
    EXPECT_EQ(data.SetTicked(1, FALSE), 0);
    EXPECT_EQ(data.TickedNames(), (QStringList{QStringLiteral("Cabin"), QStringLiteral("Floor")}));
    // Index 0 is skipped and the rest of the request is still carried out, so Floor goes and the
    // target stays.
    data.RemoveItems({2, 0});
    EXPECT_EQ(data.Names(), (QStringList{QStringLiteral("Cabin"), QStringLiteral("Body")}));
}

TEST_F(PropertyList, RecordsPairEachTickedSubsystemWithTheTarget)
{
    p.AddUnit(QStringLiteral("1001"), 0);
    data.ResetToTarget();
    // The arguments are sensor, bundle, position and channel; bundle -1 stands for a sensor used
    // without a bundle.
    data.GetAt(0)->GetGroup()->AddMember(Member("T1", -1, 0, 0));
    data.AddSubsystem(QStringLiteral("Body"), 0, nullptr)->GetGroup()->AddMember(Member("B1", -1, 0, 1));
    // An unticked row stays in the list but gives no record.
    data.AddSubsystem(QStringLiteral("Floor"), 0, nullptr)->m_bTicked = 0;
    CExpPropertyItem* roof = data.AddSubsystem(QStringLiteral("Roof"), 0, nullptr);
    roof->m_dValue = 2.5;
    roof->GetGroup()->AddMember(Member("R1", -1, 0, 2));
    roof->GetGroup()->AddMember(Member("R2", -1, 1, 3));
    // Set after the other rows were added: the target's value is read when the records are built,
    // so later changes still reach them.
    data.GetAt(0)->m_dValue = 12.0;
    data.m_creationTime = CTime(1700000000);
    data.m_strComment = QStringLiteral("run-up");
    data.m_strInfo1 = QStringLiteral("one");
    data.m_strInfo3 = QStringLiteral("three");

    CExpInfoList list;
    data.BuildExpInfoList(list);
    // Four rows less the target and the unticked Floor leave two records, in row order.
    ASSERT_EQ(list.GetCount(), 2);
    const CExpInfo& body = *list.begin();
    const CExpInfo& r = *std::next(list.begin());
    EXPECT_EQ(body.GetSubsystemName(0), QStringLiteral("Body"));
    EXPECT_EQ(r.GetSubsystemName(0), QStringLiteral("Roof"));
    // Side 0 of a record is the measured subsystem and side 1 the target, which is repeated in
    // each record with its value and group.
    EXPECT_EQ(r.GetSubsystemName(1), QStringLiteral("Cabin"));
    EXPECT_EQ(r.GetModelValue(0), 2.5);
    EXPECT_EQ(r.GetModelValue(1), 12.0);
    // No group was chosen for these rows, and -1 says so on both sides.
    EXPECT_EQ(r.GetGroupIndex(0), -1);
    EXPECT_EQ(r.GetGroupIndex(1), -1);
    EXPECT_EQ(r.GetSensorGroup(0)->GetMemberCount(), 2);
    EXPECT_EQ(r.GetSensorGroup(1)->GetMemberName(0), QStringLiteral("T1"));
    // With copies, later edits in the list cannot change a record that was already handed over.
    EXPECT_NE(r.GetSensorGroup(0), roof->GetGroup()) << "records hold copies";
    EXPECT_EQ(r.GetDate().GetTime(), 1700000000);
    EXPECT_EQ(r.GetComment(), QStringLiteral("run-up"));
    EXPECT_EQ(r.GetInfo1(), QStringLiteral("one"));
    EXPECT_EQ(r.GetInfo2(), QString());
    EXPECT_EQ(r.GetInfo3(), QStringLiteral("three"));
    // One unit was added and brings eight channels; the record reaches them through the channel
    // manager set on the list.
    EXPECT_EQ(r.GetChMgr()->GetChannels().GetSize(), 8);
}

// ---------------------------------------------------------------- checks

// Cabin (the target) on bundle 1001-A, channels 0 and 1; Body on bundle
// 1002-A, channels 2 and 3: a set-up that passes every check.
struct PropertyChecks : public ListSetup {
    // The order matters: Cabin() and Body() dereference rows 0 and 1, so ResetToTarget and
    // AddSubsystem must run before the groups are filled. The two subsystems share no sensor,
    // bundle, unit or channel, which lets a case break one rule without touching another.
    PropertyChecks()
    {
        cabinBundle = p.AddBundle(QStringLiteral("1001-A"), {"A1", "A2"});
        bodyBundle = p.AddBundle(QStringLiteral("1002-A"), {"C1", "C2"});
        data.ResetToTarget();
        Cabin().AddMember(Member("A1", cabinBundle, 0, 0));
        Cabin().AddMember(Member("A2", cabinBundle, 1, 1));
        data.AddSubsystem(QStringLiteral("Body"), 0, nullptr);
        Body().AddMember(Member("C1", bodyBundle, 0, 2));
        Body().AddMember(Member("C2", bodyBundle, 1, 3));
    }
    // Looks the row up on each call, so a case that adds rows or clears a group does not work with
    // an old reference.
    CSensorGroup& Cabin() { return *data.GetAt(0)->GetGroup(); }
    CSensorGroup& Body() { return *data.GetAt(1)->GetGroup(); }

    int cabinBundle = 0;
    int bodyBundle = 0;
};

// Shows that the starting point of the table below passes; otherwise a case could fail for a
// reason of its own set-up and not for its change.
TEST(PropertyCheck, ValidSetUpPasses)
{
    PropertyChecks t;
    CExpPropertyData& data = t.data;
    EXPECT_TRUE(data.Validate().ok()) << data.Validate().Text().toStdString();
}

TEST(PropertyCheck, EachFailureGivesItsMessage)
{
    using namespace ExpPropertyListIds;
    struct Case {
        const char* what;
        std::function<void(PropertyChecks&)> change;
        UINT id;
        // Compared by value and order, so a case also fixes which subsystem is named first and
        // that channels are given as numbers.
        std::vector<FmtArg> args;
    };
    const QString cabin = QStringLiteral("Cabin"), body = QStringLiteral("Body"), floor = QStringLiteral("Floor");
    const Case cases[] = {
        {"only the target ticked", [](PropertyChecks& t) { t.data.SetTicked(1, FALSE); }, TooFewSubsystems, {}},
        {"a group without members", [](PropertyChecks& t) { t.Body().Clear(); }, NoSensors, {body}},
        {"a bundle number the database lacks",
         [](PropertyChecks& t) { t.Body().AddMember(Member("C1", 9, 0, 5)); }, UnknownBundle, {body}},
        {"two bundles of one name",
         [](PropertyChecks& t) {
             // The twin has its own number but the same name. Both bundles are also of unit 1002,
             // yet BundleTwice is expected and not UnitTwice, so the check by name has to come
             // before the check by unit.
             const int twin = t.p.AddBundle(QStringLiteral("1002-A"), {"C3"});
             t.Body().AddMember(Member("C3", twin, 0, 5));
         },
         BundleTwice, {body, QStringLiteral("1002-A")}},
        {"two bundles of one unit",
         [](PropertyChecks& t) {
             // Another name on the same unit: the bundle check passes and the serial 1002 is what
             // clashes.
             const int other = t.p.AddBundle(QStringLiteral("1002-B"), {"C3"});
             t.Body().AddMember(Member("C3", other, 0, 5));
         },
         UnitTwice, {body, QStringLiteral("1002")}},
        {"a sensor the database lacks", [](PropertyChecks& t) { t.Body().AddMember(Member("ZZ", -1, 0, 5)); },
         UnknownSensor, {body, QStringLiteral("ZZ")}},
        {"a microphone on a structure",
         [](PropertyChecks& t) {
             // The microphone is put into the database first; otherwise the case would end at
             // UnknownSensor before its kind is looked at.
             t.p.AddSensor(QStringLiteral("M1"), kUnitCodeMicrophone);
             t.Body().AddMember(Member("M1", -1, 0, 5));
         },
         WrongSensorKind, {body, QStringLiteral("M1")}},
        {"one channel twice in a group (as a file may hold it)",
         [](PropertyChecks& t) {
             // Both members are read with channel 6, and the message counts from 1 and says 7.
             // Reading them through Serialize puts them into the group without going through
             // AddMember.
             testing_support::Load(testing_support::Bytes()
                                       .u8(0)
                                       .u32(1).i32(t.bodyBundle)
                                       .u32(2)
                                       .str("C1").i32(6).i32(0).i32(t.bodyBundle).i32(0)
                                       .str("C2").i32(6).i32(1).i32(t.bodyBundle).i32(1),
                                   [&](CArchive& ar) { t.Body().Serialize(ar); });
         },
         ChannelTwice, {body, 7}},
        {"one sensor twice in a group",
         [](PropertyChecks& t) {
             // C1 is already in the group through its bundle, on channel 2. Channels 5 and 6 are
             // free, so the sensor is the only thing that repeats.
             t.Body().AddMember(Member("C1", -1, 0, 5));
             t.Body().AddMember(Member("C1", -1, 1, 6));
         },
         SensorTwice, {body, QStringLiteral("C1")}},
        {"a channel of another ticked subsystem",
         [](PropertyChecks& t) {
             // C9 is made known first, so the sensor check lets it pass. Channel 1 already belongs
             // to Cabin's A2, and the message shows it as 2.
             t.p.AddSensor(QStringLiteral("C9"));
             t.Body().AddMember(Member("C9", -1, 0, 1));
         },
         ChannelShared, {body, 2}},
        {"a bundle of another subsystem",
         [](PropertyChecks& t) { t.Body().AddMember(Member("A2", t.cabinBundle, 1, 7)); },
         BundleShared, {cabin, body, QStringLiteral("1001-A")}},
        {"a bundle of another subsystem's unit",
         [](PropertyChecks& t) {
             // Clearing Body first leaves it with the new bundle alone. 1001-B is not used by
             // Cabin, but its unit is, and the message names the subsystems in row order, Cabin
             // before Body.
             const int other = t.p.AddBundle(QStringLiteral("1001-B"), {"D1"});
             t.Body().Clear();
             t.Body().AddMember(Member("D1", other, 0, 7));
         },
         UnitShared, {cabin, body, QStringLiteral("1001")}},
        {"a sensor of an unticked subsystem",
         [](PropertyChecks& t) {
             // Floor is unticked below and still counts: a sensor may not be in two rows even when
             // one of them takes no part. The channels differ, 3 in Body and 9 in Floor, so no
             // channel clash gets in the way.
             CExpPropertyItem* f = t.data.AddSubsystem(QStringLiteral("Floor"), 0, nullptr);
             f->GetGroup()->AddMember(Member("C2", -1, 0, 9));
             t.data.SetTicked(2, FALSE);
         },
         SensorShared, {body, floor, QStringLiteral("C2")}},
    };
    for (const Case& c : cases) {
        // A new set-up for each case keeps one change from leaking into the next.
        PropertyChecks t;
        c.change(t);
        const CoreStatus status = t.data.Validate();
        EXPECT_FALSE(status.ok()) << c.what;
        EXPECT_EQ(status.id(), c.id) << c.what << ": " << status.Text().toStdString();
        EXPECT_EQ(status.args(), c.args) << c.what << ": " << status.Text().toStdString();
    }
}

} // namespace

namespace {

// ---------------------------------------------------------------- copy from the last experiment

// A group of the pair (first, "Cabin") with one experiment whose record
// holds a group of one member on the channel for each side.
void AddExperiment(PropertyListProject& p, const QString& first, int measuredChannel, int targetChannel,
                   const QString& comment)
{
    auto* group = new CVARNOExp(first + QStringLiteral(" / Cabin"), p.daq, ElementKind::Experiment);
    // The names are set apart from the title: the pair is held in these two fields, with the
    // measured subsystem first and the target second.
    group->SetFirstSubsystemName(first);
    group->SetSecondSubsystemName(QStringLiteral("Cabin"));
    p.daq->AddChild(group);
    auto* e = new CDAQExperiment(QStringLiteral("01"), group);
    group->AddChild(e);
    // A reference to the experiment's own record, so the values set below are stored in the
    // experiment itself.
    CExpInfo& info = *e->GetExpInfo();
    info.SetComment(comment);
    info.SetInfo2(comment + QStringLiteral("-2"));
    info.GetSensorGroup(0)->AddMember(Member("M", -1, 0, measuredChannel));
    info.GetSensorGroup(1)->AddMember(Member("T", -1, 0, targetChannel));
}

TEST_F(PropertyList, CopyTakesTextsAndTargetGroupFromTheFirstPairAndEachItemsOwnGroup)
{
    data.ResetToTarget();
    // A pair needs a measured subsystem beside the target, so the copy is refused while the list
    // holds row 0 alone.
    EXPECT_EQ(data.CopyFromLastExperiment().id(), ExpPropertyListIds::TooFewSubsystems) << "one row only";

    data.AddSubsystem(QStringLiteral("Body"), 0, nullptr)->GetGroup()->AddMember(Member("B", -1, 0, 9));
    data.AddSubsystem(QStringLiteral("Floor"), 0, nullptr)->m_bTicked = 0;
    data.AddSubsystem(QStringLiteral("Roof"), 0, nullptr);
    // Body has a group without experiments: it is the first pair found,
    // so the texts and the target's group stay; Floor and Roof have experiments.
    auto* empty = new CVARNOExp(QStringLiteral("Body / Cabin"), p.daq, ElementKind::Experiment);
    empty->SetFirstSubsystemName(QStringLiteral("Body"));
    empty->SetSecondSubsystemName(QStringLiteral("Cabin"));
    p.daq->AddChild(empty);
    AddExperiment(p, QStringLiteral("Floor"), 4, 0, QStringLiteral("floor"));
    AddExperiment(p, QStringLiteral("Roof"), 5, 1, QStringLiteral("roof"));
    data.m_strComment = QStringLiteral("mine");

    ASSERT_TRUE(data.CopyFromLastExperiment().ok());
    EXPECT_EQ(data.m_strComment, QStringLiteral("mine"));
    // Floor and Roof both have a target group to offer, but the first pair found decides, even
    // when it has no experiment. The target's group therefore stays empty.
    EXPECT_EQ(data.GetAt(0)->GetSensorCount(), 0);
    EXPECT_EQ(data.GetAt(1)->GetGroup()->GetMemberChannel(0), 9) << "Body had nothing to copy";
    EXPECT_EQ(data.GetAt(2)->GetGroup()->GetMemberChannel(0), 4) << "unticked rows take theirs too";
    EXPECT_EQ(data.GetAt(3)->GetGroup()->GetMemberChannel(0), 5);

    // Without Body's group the Floor pair is the first: its texts and target group.
    p.daq->DeleteChild(empty);
    // The second run finds Floor as the first pair. Roof comes later and supplies its own row's
    // group, but neither its texts nor its target channel 1.
    ASSERT_TRUE(data.CopyFromLastExperiment().ok());
    EXPECT_EQ(data.m_strComment, QStringLiteral("floor"));
    EXPECT_EQ(data.m_strInfo2, QStringLiteral("floor-2"));
    EXPECT_EQ(data.GetAt(0)->GetGroup()->GetMemberName(0), QStringLiteral("T"));
    EXPECT_EQ(data.GetAt(0)->GetGroup()->GetMemberChannel(0), 0);
    // The row holds a group of its own, so editing it does not reach into the experiment it was
    // copied from.
    EXPECT_TRUE(data.GetAt(0)->OwnsGroup());
}

} // namespace
