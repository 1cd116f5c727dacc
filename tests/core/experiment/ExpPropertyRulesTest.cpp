// What the experiment property dialog shows: channel pages, the subsystem
// grid, the bundle-position labels of the channel grid; the texts written
// back; the take-over from the last experiment of each pair.
#include "core/channels/Sensor.h"
#include "core/experiment/ExpPropertyRules.h"
#include "core/experiment/PropertyListFixture.h"
#include "core/measurement/DaqExpGroups.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/ExpInfo.h"

namespace {

// Feeds small hand-made records to the functions behind the experiment property dialog and
// compares the texts they return or write. Side 0 of a record is the measured subsystem and side 1
// the target. Channels, bundles, positions and group indexes are stored from 0 and shown from 1.
// WriteExpTexts and TakeOverLastExperiments work in the other direction and change the records in
// place. Tests that put members into groups first create a PropertyListProject, which then
// outlives the records.
SENSORGROUPMEMBER At(int bundle, int position, int channel)
{
    return Member("S", bundle, position, channel);
}

// A record measuring the subsystem against "Cabin".
CExpInfo Record(const QString& measured)
{
    CExpInfo info;
    info.SetSubsystemName(0, measured);
    info.SetSubsystemName(1, QStringLiteral("Cabin"));
    return info;
}

TEST(ExpChannelPages, OnlyWholePagesOfEightChannels)
{
    // 20 channels fill two pages of eight; channels 17 to 20 would make a partial page and get
    // none.
    const auto pages = ExpChannelPages(20);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].label, QStringLiteral("Ch1 - Ch8"));
    EXPECT_EQ(pages[1].label, QStringLiteral("Ch9 - Ch16"));
    EXPECT_EQ(pages[0].itemData, 0u | (7u << 16));
    // The low 16 bits hold the first channel and the high 16 bits the last, both from 0: 8 and 15
    // for the label Ch9 - Ch16.
    EXPECT_EQ(pages[1].itemData, 8u | (15u << 16));
    EXPECT_TRUE(ExpChannelPages(7).empty());
    EXPECT_EQ(ExpChannelPages(16).size(), 2u);
}

TEST(ExpChannelGrid, MemberShowsItsBundleAndPositionOnItsPage)
{
    PropertyListProject p; // the groups ask the open project's channel count
    CExpInfoList infos;
    // AddTail returns a reference to the record in the list, so the members added below end up in
    // what the grid reads.
    CExpInfo& r = infos.AddTail(Record(QStringLiteral("Body")));
    // Bundle number 2 at position 0 on channel 8 (0-based): the second
    // page's first column reads 3-1.
    r.GetSensorGroup(0)->AddMember(At(2, 0, 8));
    r.GetSensorGroup(1)->AddMember(At(0, 4, 1));

    const auto page2 = ExpChannelGridTexts(infos, 8, 15);
    // Header, the target's group, Body's group, the extra row of a named
    // measured subsystem.
    ASSERT_EQ(page2.size(), 3u);
    EXPECT_EQ(page2[0], (QStringList{QString(), QStringLiteral("Ch 9"), QStringLiteral("Ch 10"), QStringLiteral("Ch 11"),
                                     QStringLiteral("Ch 12"), QStringLiteral("Ch 13"), QStringLiteral("Ch 14"),
                                     QStringLiteral("Ch 15"), QStringLiteral("Ch 16")}));
    EXPECT_EQ(page2[1], (QStringList{QStringLiteral("1"), {}, {}, {}, {}, {}, {}, {}, {}})) << "the target is on page 1";
    EXPECT_EQ(page2[2][0], QStringLiteral("2"));
    EXPECT_EQ(page2[2][1], QStringLiteral("3-1"));
    EXPECT_EQ(page2[2].mid(2), QStringList(7));

    const auto page1 = ExpChannelGridTexts(infos, 0, 7);
    // The column is the channel less the page's first channel plus 1, as column 0 holds the row
    // number: 1 - 0 + 1 = 2. Bundle 0 at position 4 reads 1-5.
    EXPECT_EQ(page1[1][2], QStringLiteral("1-5"));
    EXPECT_EQ(page1[2].mid(1), QStringList(8));
}

TEST(ExpChannelGrid, WithoutRecordsOnlyTheHeader)
{
    const auto rows = ExpChannelGridTexts(CExpInfoList(), 0, 7);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][8], QStringLiteral("Ch 8"));
    // The target's row is missing too: its name comes from the records, so an empty list has
    // nothing to show for it.
    EXPECT_EQ(ExpSubsystemGridTexts(CExpInfoList()).size(), 1u);
}

TEST(ExpSubsystemGrid, TargetRowThenOneRowPerRecord)
{
    PropertyListProject p;
    CExpInfoList infos;
    CExpInfo& body = infos.AddTail(Record(QStringLiteral("Body")));
    body.SetModelValue(0, 12.5);
    // A value of 0 leaves the cell blank, as the target's row shows; Roof's -1 below does the
    // same. Body's 12.5 is printed with six decimals.
    body.SetModelValue(1, 0.0);
    body.SetGroupIndex(0, 2);
    // Index -1 means that no group is chosen and gives a blank cell, while Body's index 2 is shown
    // as 3.
    body.SetGroupIndex(1, -1);
    body.GetSensorGroup(0)->AddMember(At(1, 0, 0));
    body.GetSensorGroup(0)->AddMember(At(1, 1, 1));
    CExpInfo& roof = infos.AddTail(Record(QStringLiteral("Roof")));
    roof.SetModelValue(0, -1.0);

    const auto rows = ExpSubsystemGridTexts(infos);
    // Header, target, two records and one empty row at the end.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], (QStringList{QString(), QStringLiteral("Sybsystem"), QStringLiteral("Mass/Volume"),
                                    QStringLiteral("Sensor Group"), QStringLiteral("Number of Sensor")}));
    EXPECT_EQ(rows[1], (QStringList{QStringLiteral("1"), QStringLiteral("Cabin"), {}, {}, {}}));
    EXPECT_EQ(rows[2], (QStringList{QStringLiteral("2"), QStringLiteral("Body"), QStringLiteral("12.500000"),
                                    QStringLiteral("3"), QStringLiteral("2")}));
    EXPECT_EQ(rows[3], (QStringList{QStringLiteral("3"), QStringLiteral("Roof"), {}, {}, {}}));
    EXPECT_EQ(rows[4].mid(1), QStringList(4)) << "the empty last row";
}

TEST(ExpTextsWriteBack, ChangedOnlyWhenARecordHeldAnotherText)
{
    CExpInfo a, b;
    a.SetComment(QStringLiteral("c"));
    a.SetInfo2(QStringLiteral("two"));
    b.SetComment(QStringLiteral("c"));
    b.SetInfo2(QStringLiteral("two"));
    // The fields are the comment and then info texts 1 to 3, so this equals what both records hold
    // and the first call reports no change.
    const ExpTexts same{QStringLiteral("c"), {}, QStringLiteral("two"), {}};
    EXPECT_FALSE(WriteExpTexts({&a, &b}, same));
    // One differing record is enough for the result to be true, even though the first still
    // matches.
    b.SetInfo3(QStringLiteral("x"));
    EXPECT_TRUE(WriteExpTexts({&a, &b}, same));
    EXPECT_EQ(b.GetInfo3(), QString()) << "every record takes the texts";
}

TEST(ExpTakeOver, LastExperimentOfEachPairGivesGroupsAndTexts)
{
    PropertyListProject p;
    auto* group = new CVARNOExp(QStringLiteral("Body / Cabin"), p.daq, ElementKind::Experiment);
    group->SetFirstSubsystemName(QStringLiteral("Body"));
    group->SetSecondSubsystemName(QStringLiteral("Cabin"));
    p.daq->AddChild(group);
    // Both experiments hold the same groups and info text; the comment alone tells which of them
    // was taken.
    for (const char* comment : {"first", "last"}) {
        auto* e = new CDAQExperiment(QString::fromLatin1(comment), group);
        group->AddChild(e);
        CExpInfo& info = *e->GetExpInfo();
        info.SetComment(QString::fromLatin1(comment));
        info.SetInfo1(QStringLiteral("i1"));
        info.SetGroupIndex(0, 4);
        info.GetSensorGroup(0)->AddMember(At(1, 0, 3));
        info.GetSensorGroup(1)->AddMember(At(2, 0, 0));
    }
    CExpInfoList infos;
    infos.AddTail(Record(QStringLiteral("Body")));
    infos.AddTail(Record(QStringLiteral("Roof"))); // no group: unchanged
    ExpTexts texts{QStringLiteral("mine"), {}, {}, {}};

    // Counts the records for which an experiment was found: Body has one, Roof has no group in the
    // project.
    EXPECT_EQ(TakeOverLastExperiments(*p.daq, infos, texts), 1);
    // The dialog's own text is replaced, not kept, once an experiment is found.
    EXPECT_EQ(texts.comment, QStringLiteral("last"));
    EXPECT_EQ(texts.info1, QStringLiteral("i1"));
    const CExpInfo& body = *infos.begin();
    EXPECT_EQ(body.GetGroupIndex(0), 4);
    EXPECT_EQ(body.GetSensorGroup(0)->GetMemberChannel(0), 3);
    // The target's side is taken over together with the measured one.
    EXPECT_EQ(body.GetSensorGroup(1)->GetMemberBundle(0), 2);
    EXPECT_EQ(std::next(infos.begin())->GetSensorGroup(0)->GetMemberCount(), 0);
}

} // namespace
