// The subsystem-sensor table records: loading from groups, bundle-to-unit
// pairing, candidates, rebuilding local points with a missing sensor, the
// checks one by one, and making groups again.
#include "core/experiment/PropertyListFixture.h"
#include "core/experiment/SensorTable.h"
#include "support/StatusTexts.h"

#include <functional>
#include <variant>

namespace {

using namespace ExpPropertyListIds;
using namespace SensorTableIds;

// Two simulated units of eight channels: "1001" on channels 0-7 and "1002"
// on channels 8-15 of a 16-channel project; "1004" shares channels 0-7 with
// "1001", "1003" lies outside the project (16-23). Bundles, by unit:
// 1001-A {a1, a2}, 1001-B {b1}, 1002-A {c1, c2}, 1002-S {c3, a2},
// 1003-A {e1}, 1004-A {d1}.
class SensorTable : public ::testing::Test {
public:
    // Leaves both groups empty and the table unbuilt. A test first fills body and roof if it needs
    // members, then calls data.Build(), which reads the groups through the addresses stored in
    // input.
    SensorTable()
    {
        for (const auto& [serial, first] : {std::pair<const char*, int>{"1001", 0}, {"1002", 8}, {"1003", 16}, {"1004", 0}})
            AddUnit(QString::fromLatin1(serial), first);
        // The bundles are created in the order in which the candidate test expects them back. The
        // sensor a2 enters the database once, with 1001-A; 1002-S then refers to the same sensor.
        A = Bundle("1001-A", {"a1", "a2"});
        B = Bundle("1001-B", {"b1"});
        C = Bundle("1002-A", {"c1", "c2"});
        S = Bundle("1002-S", {"c3", "a2"});
        E = Bundle("1003-A", {"e1"});
        D = Bundle("1004-A", {"d1"});
        // The order of these two calls fixes the indices that Body() and Roof() use.
        input.Add(QStringLiteral("Body"), &body, &p.units);
        input.Add(QStringLiteral("Roof"), &roof, &p.units);
        input.m_pSensors = &p.Sensors();
        input.m_pRoot = p.root;
    }

    // The project helper adds only the eight channels. The unit itself has to be listed as well,
    // because a bundle is paired with a unit object and not just with channels.
    void AddUnit(const QString& serial, int firstChannel)
    {
        CTlxOmraInfo unit;
        unit.SetSerial(serial);
        p.units.GetUnits().Add(unit);
        p.AddUnit(serial, firstChannel);
    }
    CSensorBundle* Bundle(const char* name, std::initializer_list<const char*> ids)
    {
        return p.Sensors().FindBundleByNumber(p.AddBundle(QString::fromLatin1(name), ids));
    }
    // Used only after data.Build(), which fills the subsystems in the order of the input.
    CSensorTableSubsystem& Body() { return *data.GetAt(0); }
    CSensorTableSubsystem& Roof() { return *data.GetAt(1); }

    PropertyListProject p;
    CSensorGroup body;
    CSensorGroup roof;
    CSensorTableInput input;
    // Keeps the address of input, so input is declared before it and is destroyed after it.
    CSensorTableData data{&input};
    CSensorBundle *A, *B, *C, *S, *E, *D;
};

TEST_F(SensorTable, LoadingDropsAnUnknownSensorOnceAndKeepsTheRest)
{
    body.AddMember(Member("a1", A->GetNumber(), 0, 0));
    body.AddMember(Member("ghost", A->GetNumber(), 1, 1));
    body.AddMember(Member("c1", C->GetNumber(), 0, 8));
    QStringList missing;
    ASSERT_TRUE(data.Build(&missing));
    EXPECT_EQ(missing, QStringList{QStringLiteral("ghost")});
    // With the ghost dropped, c1 moves up from member 2 to local point 1 but keeps its own
    // channel.
    ASSERT_EQ(Body().m_localPoints.size(), 2u);
    EXPECT_EQ(Body().m_localPoints[0].GetSensorID(), QStringLiteral("a1"));
    EXPECT_EQ(Body().m_localPoints[0].GetChannelLabel(), QStringLiteral("1001-CH1"));
    // The label counts channels within the unit, from 1: project channel 8 is the first channel of
    // unit 1002.
    EXPECT_EQ(Body().m_localPoints[1].GetChannelLabel(), QStringLiteral("1002-CH1"));
    EXPECT_EQ(Body().m_localPoints[1].m_nBundle, C->GetNumber());
    std::vector<CSensorBundle*> bundles;
    Body().GetBundles(bundles);
    EXPECT_EQ(bundles, (std::vector<CSensorBundle*>{A, C}));
    EXPECT_EQ(SensorNotFoundText(QStringLiteral("ghost")), QStringLiteral("Sensor not found.\n\nSensor ID: ghost"));

    // Made again, the group no longer holds the unknown member.
    const std::unique_ptr<CSensorGroup> again = data.MakeSensorGroup(QStringLiteral("Body"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetMemberCount(), 2);
}

TEST_F(SensorTable, BundleIsPairedWithTheUnitOfItsDisplayNameAndItsFirstChannels)
{
    // The display name is the serial read as a number: "0077" shows as "77".
    AddUnit(QStringLiteral("0077"), 0);
    // The part of the bundle name before the dash is matched with the display name, so 77-X finds
    // the unit, while 0077-Y does not although it spells the serial exactly.
    CSensorBundle* shown = Bundle("77-X", {"x1", "x2", "x3"});
    CSensorBundle* bySerial = Bundle("0077-Y", {"y1"});
    const CSensorTableBundle pair{shown, &p.units};
    ASSERT_NE(pair.GetUnit(), nullptr);
    EXPECT_EQ(pair.GetUnit()->GetSerial(), QStringLiteral("0077"));
    CTlxOmraChInfoPtrList channels;
    ASSERT_TRUE(pair.GetUnitChannels(channels));
    ASSERT_EQ(channels.size(), 3u) << "as many channels as the bundle has IDs";
    for (int i = 0; i < 3; ++i) {
        // Unit 1001 has the same channel indices 0-7, so only the serial shows that the channels
        // come from the paired unit.
        EXPECT_EQ(channels[static_cast<std::size_t>(i)]->GetSerial(), QStringLiteral("0077"));
        EXPECT_EQ(channels[static_cast<std::size_t>(i)]->GetUnitChannel(), i + 1);
    }
    const CSensorTableBundle unpaired{bySerial, &p.units};
    EXPECT_EQ(unpaired.GetUnit(), nullptr);
    channels.clear();
    EXPECT_FALSE(unpaired.GetUnitChannels(channels));
}

TEST_F(SensorTable, CandidatesLeaveOutOtherSubsystemsBundlesButOfferTheOwnOnes)
{
    roof.AddMember(Member("c1", C->GetNumber(), 0, 8));
    body.AddMember(Member("a1", A->GetNumber(), 0, 0));
    ASSERT_TRUE(data.Build());
    std::vector<CSensorBundle*> candidates;
    EXPECT_EQ(data.GetCandidateBundles(QStringLiteral("Body"), candidates), 5);
    // 1001-A stays on offer although Body already holds it; only bundles held by another subsystem
    // are left out.
    EXPECT_EQ(candidates, (std::vector<CSensorBundle*>{A, B, S, E, D})) << "database order, 1002-A held by Roof";
    candidates.clear();
    data.GetCandidateBundles(QStringLiteral("Roof"), candidates);
    // 1001-B is offered to Roof although its unit is already in use by Body through 1001-A. The
    // list filters by bundle, not by unit; a shared unit is reported later by Validate().
    EXPECT_EQ(candidates, (std::vector<CSensorBundle*>{B, C, S, E, D}));
    EXPECT_EQ(data.GetCandidateBundles(QStringLiteral("Nowhere"), candidates), 0);
}

// A bundle whose sensors the database does not hold (a row of the sensor
// file that was not read) names them, in bundle order; a place kept by an
// empty ID is none. Choosing it tells the bundle and the IDs; bundles whose
// sensors are all there tell nothing.
TEST_F(SensorTable, ABundlesSensorsTheDatabaseDoesNotHoldAreNamed)
{
    // Filled directly, because the fixture's Bundle() would add each missing sensor to the
    // database and close the gap.
    CSensorBundle* gap = p.Sensors().AddBundle(QStringLiteral("1002-G"));
    p.AddSensor(QStringLiteral("s1"));
    for (const char* id : {"s1", "", "ACC9", "gone"})
        gap->AddSensor(QString::fromLatin1(id));
    EXPECT_EQ(MissingBundleMembers(gap, &p.Sensors()), (QStringList{"ACC9", "gone"}));
    EXPECT_EQ(MissingBundleMembers(A, &p.Sensors()), QStringList());
    EXPECT_EQ(MissingBundleMembers(nullptr, &p.Sensors()), QStringList());

    const CoreStatus chosen = TellMissingBundleMembers({A, gap, C}, &p.Sensors());
    // The text is a notice and not a refusal: the status stays ok, so a caller has to look at the
    // told texts to learn of the gap.
    EXPECT_TRUE(chosen.ok());
    EXPECT_EQ(testing_support::ToldTexts(chosen),
              std::vector<QString>{QStringLiteral("The bundle \"1002-G\" names sensors the sensor database does not "
                                                  "hold: ACC9, gone. The measurement is set up without their channels.")});
    EXPECT_TRUE(testing_support::ToldTexts(TellMissingBundleMembers({A, C}, &p.Sensors())).empty());
}

TEST_F(SensorTable, MissingSensorKeepsLaterIdsOnTheirOwnChannelAndPosition)
{
    CSensorBundle* gap = p.Sensors().AddBundle(QStringLiteral("1002-G"));
    p.AddSensor(QStringLiteral("s1"));
    p.AddSensor(QStringLiteral("s3"));
    for (const char* id : {"s1", "missing", "s3"})
        gap->AddSensor(QString::fromLatin1(id));
    ASSERT_TRUE(data.Build());
    Body().SetBundles({gap});
    // Three IDs give two local points. From here on the index of a local point differs from its
    // position in the bundle: s3 is point 1 at position 2, hence channel 8 + 2 = 10.
    ASSERT_EQ(Body().m_localPoints.size(), 2u);
    const CSensorTableLP& first = Body().m_localPoints[0];
    const CSensorTableLP& third = Body().m_localPoints[1];
    EXPECT_EQ(first.GetSensorID(), QStringLiteral("s1"));
    EXPECT_EQ(first.m_pUnitChannel->GetChannelIndex(), 8);
    EXPECT_EQ(first.m_nPosition, 0);
    EXPECT_EQ(third.GetSensorID(), QStringLiteral("s3"));
    EXPECT_EQ(third.m_pUnitChannel->GetChannelIndex(), 10) << "ID 3 is measured on the unit's third channel";
    EXPECT_EQ(third.m_nPosition, 2);
    // The choice cannot put a local point on the position of the missing ID.
    EXPECT_FALSE(Body().AssignChannel(0, 0, 1));
    // A refused assignment leaves the local point as it was.
    EXPECT_EQ(Body().m_localPoints[0].m_pUnitChannel->GetChannelIndex(), 8);
}

TEST_F(SensorTable, ChannelChoiceOffersEveryBundleChannelAndMovesOnlyTheChannelAndSensor)
{
    ASSERT_TRUE(data.Build());
    // This gives the local points a1, a2, c1 and c2 in that order, so index 2 below is c1 on
    // channel 8.
    Body().SetBundles({A, C});
    // Starts at a value that is no index, so the check below proves that the call has written it.
    int current = -2;
    const std::vector<SensorTableChoice> choices = Body().GetChannelChoices(2, &current);
    ASSERT_EQ(choices.size(), 4u) << "the two channels of each bundle";
    EXPECT_EQ(choices[2].label, QStringLiteral("1002-1"));
    // The item data packs two indices: the bundle's place in the subsystem's list in the low 16
    // bits and the channel's place in that bundle in the high 16 bits. Choice 3 is bundle 1,
    // channel 1.
    EXPECT_EQ(choices[1].ItemData(), 0u | (1u << 16));
    EXPECT_EQ(choices[3].ItemData(), 1u | (1u << 16));
    EXPECT_EQ(current, 2);
    // The arguments are the local point, the bundle's index in the list and the channel's index in
    // that bundle: c1 goes to the second channel of 1001-A and takes over the sensor there.
    ASSERT_TRUE(Body().AssignChannel(2, 0, 1));
    const CSensorTableLP& moved = Body().m_localPoints[2];
    EXPECT_EQ(moved.m_pUnitChannel->GetChannelIndex(), 1);
    EXPECT_EQ(moved.GetSensorID(), QStringLiteral("a2"));
    EXPECT_EQ(moved.m_nBundle, C->GetNumber()) << "bundle number and position stay";
    EXPECT_EQ(moved.m_nPosition, 0);
    // New bundles discard the assignment.
    Body().SetBundles({A, C});
    // Even an unchanged bundle list rebuilds the local points, which puts c1 back on its first
    // channel.
    EXPECT_EQ(Body().m_localPoints[2].m_pUnitChannel->GetChannelIndex(), 8);
}

// One fixture per check: what the two subsystems hold, and the message.
struct CheckCase {
    const char* what;
    // Runs after data.Build(), so it can use Body() and Roof() at once.
    std::function<void(SensorTable&)> arrange;
    UINT id;
    // The arguments of the expected message joined by commas, as ArgsText() gives them; empty when
    // the check passes.
    QString text;
};

// The parameter is an index into CheckCases().
class SensorTableChecks : public SensorTable, public ::testing::WithParamInterface<int> {};

const std::vector<CheckCase>& CheckCases()
{
    // Built on the first call, so taking its size for the instantiation does not depend on the
    // order in which globals are initialised.
    static const std::vector<CheckCase> cases = {
        {"no bundles comes first", [](SensorTable&) {}, NoBundles, QStringLiteral("Body")},
        {"bundles without local points",
         [](SensorTable& t) {
             // The bundle's only ID is not in the database: the subsystem has a bundle, which
             // passes the first check, but gets no local point from it.
             CSensorBundle* empty = t.p.Sensors().AddBundle(QStringLiteral("1001-Z"));
             empty->AddSensor(QStringLiteral("unknown"));
             t.Body().SetBundles({empty});
         },
         NoLocalPoints, QStringLiteral("Body")},
        {"a microphone on a structure names the local point",
         [](SensorTable& t) {
             // Added before the bundle is made, because the bundle helper would otherwise create
             // m2 as an accelerometer. It is the second ID, and the message counts local points
             // from 1.
             t.p.AddSensor(QStringLiteral("m2"), kUnitCodeMicrophone);
             t.Body().SetBundles({t.Bundle("1001-M", {"a1", "m2"})});
         },
         WrongUnitCode, QStringLiteral("Body,2")},
        {"the same bundle twice", [](SensorTable& t) { t.Body().SetBundles({t.A, t.A}); }, BundleTwice,
         QStringLiteral("Body,1001-A")},
        {"two bundles of one unit", [](SensorTable& t) { t.Body().SetBundles({t.A, t.B}); }, UnitTwice,
         QStringLiteral("Body,1001")},
        {"the same sensor twice",
         [](SensorTable& t) {
             t.Body().SetBundles({t.A});
             // Puts the second local point on the first channel, so sensor a1 and its channel both
             // occur twice. The expected message shows that the sensor is checked before the
             // channel.
             t.Body().AssignChannel(1, 0, 0);
         },
         SensorTwice, QStringLiteral("Body,a1")},
        {"the same hardware channel shows plus one", [](SensorTable& t) { t.Body().SetBundles({t.A, t.D}); },
         ChannelTwice, QStringLiteral("Body,1")},
        {"a channel outside the project", [](SensorTable& t) { t.Body().SetBundles({t.E}); }, NoChannel,
         QStringLiteral("Body,1")},
        {"the same bundle in two subsystems before the same unit",
         [](SensorTable& t) {
             // Sharing the bundle also shares its unit, channels and sensors; only the bundle may
             // be reported.
             t.Body().SetBundles({t.A});
             t.Roof().SetBundles({t.A});
         },
         BundleShared, QStringLiteral("Body,Roof,1001-A")},
        {"one unit in two subsystems",
         [](SensorTable& t) {
             // Both bundles start on channel 0 as well, so this case also holds the unit check
             // ahead of the channel check.
             t.Body().SetBundles({t.A});
             t.Roof().SetBundles({t.B});
         },
         UnitShared, QStringLiteral("Body,Roof,1001")},
        {"one hardware channel in two subsystems",
         [](SensorTable& t) {
             // Units 1001 and 1004 are different but both begin at channel 0, which leaves the
             // channel as the only thing in common. It is shown as 1.
             t.Body().SetBundles({t.A});
             t.Roof().SetBundles({t.D});
         },
         ChannelShared, QStringLiteral("Roof,1")},
        {"one sensor in two subsystems",
         [](SensorTable& t) {
             // 1002-S lies on channels 8 and 9, away from 1001-A, so a2 is all that the two
             // subsystems share.
             t.Body().SetBundles({t.A});
             t.Roof().SetBundles({t.S});
         },
         SensorShared, QStringLiteral("Body,Roof,a2")},
        {"a sound set-up passes",
         [](SensorTable& t) {
             t.Body().SetBundles({t.A});
             t.Roof().SetBundles({t.C});
         },
         0, QString()},
    };
    return cases;
}

// Flattens the message arguments to one comparable text, for instance "Body,2". Strings and whole
// numbers are taken in order; an argument of another kind would be left out.
QString ArgsText(const CoreStatus& status)
{
    QStringList parts;
    for (const FmtArg& a : status.args()) {
        if (const QString* text = std::get_if<QString>(&a.Value()))
            parts << *text;
        else if (const long long* n = std::get_if<long long>(&a.Value()))
            parts << QString::number(*n);
    }
    return parts.join(QLatin1Char(','));
}

TEST_P(SensorTableChecks, FirstViolationIsReported)
{
    const CheckCase& c = CheckCases()[static_cast<std::size_t>(GetParam())];
    // Has to come before arrange, which works on the subsystems that Build() creates.
    ASSERT_TRUE(data.Build());
    c.arrange(*this);
    const CoreStatus status = data.Validate();
    EXPECT_EQ(status.ok(), c.id == 0) << c.what;
    EXPECT_EQ(status.id(), c.id) << c.what;
    EXPECT_EQ(ArgsText(status), c.text) << c.what;
}

// The upper end of Range is exclusive, so the indices run from 0 to the last case and a case added
// to the table is run without a change here.
INSTANTIATE_TEST_SUITE_P(EachCheck, SensorTableChecks,
                         ::testing::Range(0, static_cast<int>(CheckCases().size())));

TEST_F(SensorTable, MemberOnNoUnitChannelFailsTheCheckNamingTheSubsystem)
{
    body.AddMember(Member("a1", A->GetNumber(), 0, 0));
    body.AddMember(Member("a2", A->GetNumber(), 1, 12)); // unit 1002's channel, not in A's unit: still a channel
    // The highest channel index of the four units is 23, so the member is kept as a local point
    // with a null channel instead of being dropped like an unknown sensor.
    body.AddMember(Member("b1", B->GetNumber(), 0, 30)); // no unit channel has index 30
    roof.AddMember(Member("c1", C->GetNumber(), 0, 8));
    ASSERT_TRUE(data.Build());
    ASSERT_EQ(Body().m_localPoints.size(), 3u);
    EXPECT_EQ(Body().m_localPoints[2].m_pUnitChannel, nullptr);
    // Body's two bundles of one unit are refused first; with one, the lost channel.
    Body().m_bundles.pop_back();
    // The bundle was taken from the list directly; SetBundles() would have rebuilt the local
    // points and removed the one without a channel.
    const CoreStatus status = data.Validate();
    EXPECT_EQ(status.id(), NoChannel);
    EXPECT_EQ(ArgsText(status), QStringLiteral("Body,3"));
}

TEST_F(SensorTable, MadeGroupRoundTripsThroughAddMember)
{
    // The members are given out of order on purpose of the comparison below: c2 before c1 and
    // 1002-A before 1001-A, so sorting by position or bundle would show up as a difference.
    body.AddMember(Member("c2", C->GetNumber(), 1, 9));
    body.AddMember(Member("c1", C->GetNumber(), 0, 8));
    body.AddMember(Member("a1", A->GetNumber(), 0, 0));
    ASSERT_TRUE(data.Build());
    const std::unique_ptr<CSensorGroup> made = data.MakeSensorGroup(QStringLiteral("Body"));
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->GetMemberCount(), body.GetMemberCount());
    for (int m = 0; m < made->GetMemberCount(); ++m) {
        EXPECT_EQ(made->GetMemberName(m), body.GetMemberName(m));
        EXPECT_EQ(made->GetMemberBundle(m), body.GetMemberBundle(m));
        EXPECT_EQ(made->GetMemberPosition(m), body.GetMemberPosition(m));
        EXPECT_EQ(made->GetMemberChannel(m), body.GetMemberChannel(m));
        // The order number is not copied from the source members but counts the local points from
        // 0.
        EXPECT_EQ(made->GetMemberOrder(m), m) << "the local-point index";
    }
    EXPECT_TRUE(made->HasBundle(A->GetNumber()));
    EXPECT_TRUE(made->HasBundle(C->GetNumber()));
    EXPECT_EQ(data.MakeSensorGroup(QStringLiteral("Nowhere")), nullptr);

    // A moved local point is placed on its new channel (bundle 1 of the
    // group's list is 1001-A).
    ASSERT_TRUE(Body().AssignChannel(0, 1, 1));
    const std::unique_ptr<CSensorGroup> moved = data.MakeSensorGroup(QStringLiteral("Body"));
    EXPECT_EQ(moved->FindMemberByChannel(0), -1);
    // The index is used in the next check, so the test has to stop here if no member was found.
    ASSERT_GE(moved->FindMemberByChannel(1), 0);
    // Local point 0 was c2; with the second channel of 1001-A it also took over that channel's
    // sensor.
    EXPECT_EQ(moved->GetMemberName(moved->FindMemberByChannel(1)), QStringLiteral("a2"));
}

} // namespace
