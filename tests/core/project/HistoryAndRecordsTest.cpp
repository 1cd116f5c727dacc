// The project history entry and the small records the root project owns:
// channel database, unit lists, sensor maps and sensor assignment.
#include "ProjectTestSupport.h"

#include "core/acquisition/OmraChDB.h"
#include "core/planning/SensorAssignment.h"
#include "core/planning/TLXOmraList.h"
#include "core/planning/TLXSensorMapList.h"
#include "core/project/ProjectHistory.h"

#include <gtest/gtest.h>

using testing_support::Bytes;

namespace {

// Reads one history object from raw archive bytes and hands its ownership to the caller. The
// lambda fills the pointer by reference because Load itself passes no object back here. Exceptions
// raised during reading are not caught, which the test of an oversized count relies on.
std::unique_ptr<CProjectHistory> ReadHistory(const QByteArray& bytes)
{
    std::unique_ptr<CProjectHistory> h;
    testing_support::Load(bytes, [&](CArchive& ar) { h = ar.ReadOwned<CProjectHistory>(); });
    return h;
}

// Children are held as plain elements, so the cast both reaches the history accessors and checks
// the class: a child of another class gives null. The pointer is only borrowed; it must not
// outlive the tree it came from.
const CProjectHistory* Entry(const CMElement* e, int i)
{
    return dynamic_cast<const CProjectHistory*>(e->GetChild(i));
}

} // namespace

// Schemas 0 and 1 are expected to read alike: a count, then flat records. The head has no data of
// its own in these forms, so it comes out nameless and of unknown origin, with one child per
// record.
TEST(ProjectHistory, OldFormRecordsBecomeChildren)
{
    for (unsigned schema : {0u, 1u}) {
        SCOPED_TRACE(schema);
        // Each record holds application name, version, path, creation date and modification date,
        // in that order. The origin is not stored and has to be derived from the name.
        const QByteArray bytes = Bytes()
                                     .newClass(schema, "CProjectHistory")
                                     .u32(2)
                                     .str("QEV/TRA 3.0").str("3.0").str("C:\\Data\\engine.qev").i32(1000).i32(2000)
                                     .str("ZIRAD").str("1.2").str("D:\\x\\car.zir").i32(-5).i32(7);
        auto head = ReadHistory(bytes);
        ASSERT_NE(head, nullptr);
        EXPECT_EQ(head->GetName(), "");
        EXPECT_EQ(head->GetKind(), CProjectHistory::kOriginUnknown);
        ASSERT_EQ(head->GetChildCount(), 2);
        const CProjectHistory* first = Entry(head.get(), 0);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->GetName(), "QEV/TRA 3.0");
        // The name holds both QEV and TRA; QEV takes precedence.
        EXPECT_EQ(first->GetKind(), CProjectHistory::kOriginQEV);
        EXPECT_EQ(first->GetOwner(), head.get());
        EXPECT_EQ(first->GetStringProperty(CProjectHistory::kAppVersion), "3.0");
        // The stored path uses backslashes, and the file name must be cut at them whatever
        // separator the platform uses.
        EXPECT_EQ(first->GetFileName(), "engine.qev");
        EXPECT_EQ(first->GetLongProperty(CProjectHistory::kCreationDate), 1000);
        EXPECT_EQ(first->GetLongProperty(CProjectHistory::kModifiedDate), 2000);
        const CProjectHistory* second = Entry(head.get(), 1);
        EXPECT_EQ(second->GetKind(), CProjectHistory::kOriginZIRAD);
        // Dates are signed 32-bit values, so -5 must survive the read unchanged.
        EXPECT_EQ(second->GetLongProperty(CProjectHistory::kCreationDate), -5);
        // Neither property is in the old record. An absent property reads as an empty string or as
        // 0, according to the getter, without an error.
        EXPECT_EQ(second->GetStringProperty(CProjectHistory::kNote), "");
        EXPECT_EQ(second->GetLongProperty(CProjectHistory::kTRAModelName), 0);
    }
}

TEST(ProjectHistory, OldFormCountIsBoundedByTheFile)
{
    // The count claims 268435456 records but only one string follows. Reading must run into the
    // end of the data and throw, not return a partly filled head.
    const QByteArray bytes = Bytes().newClass(1, "CProjectHistory").u32(0x10000000).str("A");
    EXPECT_THROW(ReadHistory(bytes), CArchiveException);
}

TEST(ProjectHistory, OriginOfAnApplicationName)
{
    // The order of the checks matters where names overlap: QEV and ZIRAD each win over TRA, and
    // PELTRA, which contains TRA, must give 3 and not 2. TRA matches anywhere in the name, as in
    // "xTRAx". Matching is case-sensitive, so "qev" gives -1, as does the empty name.
    const std::vector<std::pair<const char*, int>> cases = {
        {"TRA with QEV", 0}, {"ZIRAD", 1}, {"ZIRAD TRA", 1}, {"PELTRA", 3},
        {"TRA", 2}, {"xTRAx", 2}, {"VARNO", -1}, {"", -1}, {"qev", -1},
    };
    for (const auto& [name, origin] : cases)
        EXPECT_EQ(CProjectHistory::OriginOfAppName(QString::fromLatin1(name)), origin) << name;
}

TEST(ProjectHistory, CurrentFormWithThreeLevelsRoundTrips)
{
    // The origin is given explicitly here, since the name "VARNO" alone would give -1. The value 6
    // must come back as kOriginThisProgram.
    CProjectHistory head(QStringLiteral("VARNO"), 6, nullptr);
    head.SetStringProperty(CProjectHistory::kPathName, QStringLiteral("/p/B.vrn"));
    head.SetLongProperty(CProjectHistory::kCreationDate, 11);
    auto* child = new CProjectHistory(QStringLiteral("PELTRA"), 3, nullptr);
    child->SetStringProperty(CProjectHistory::kTRAModelName, QStringLiteral("Sedan"));
    head.AddChild(child);
    auto* grandchild = new CProjectHistory(QStringLiteral("TRA"), 2, nullptr);
    grandchild->SetStringProperty(CProjectHistory::kNote, QStringLiteral("first"));
    child->AddChild(grandchild);

    const QByteArray bytes = testing_support::Store([&](CArchive& ar) { ar.WriteObject(&head); });
    // Schema 2: the property list first, then the element part.
    EXPECT_TRUE(bytes.startsWith(QByteArray(Bytes().newClass(2, "CProjectHistory").u16(2))));

    auto read = ReadHistory(bytes);
    EXPECT_EQ(read->GetName(), "VARNO");
    EXPECT_EQ(read->GetKind(), CProjectHistory::kOriginThisProgram);
    EXPECT_EQ(read->GetFileName(), "B.vrn");
    EXPECT_EQ(read->GetLongProperty(CProjectHistory::kCreationDate), 11);
    ASSERT_EQ(read->GetChildCount(), 1);
    const CProjectHistory* c = Entry(read.get(), 0);
    EXPECT_EQ(c->GetKind(), CProjectHistory::kOriginPELTRA);
    EXPECT_EQ(c->GetStringProperty(CProjectHistory::kTRAModelName), "Sedan");
    ASSERT_EQ(c->GetChildCount(), 1);
    EXPECT_EQ(Entry(c, 0)->GetStringProperty(CProjectHistory::kNote), "first");
    EXPECT_EQ(Entry(c, 0)->GetChildCount(), 0);
}

// Setting a property that exists replaces its value; otherwise one is added. Four calls on two
// identifiers therefore leave two entries, each with the later value.
TEST(ProjectHistory, PropertiesSetOrAdd)
{
    CProjectHistory h;
    EXPECT_EQ(h.GetKind(), CProjectHistory::kOriginUnknown);
    EXPECT_EQ(h.GetStringProperty(CProjectHistory::kPathName), "");
    EXPECT_EQ(h.GetFileName(), "");
    h.SetStringProperty(CProjectHistory::kPathName, QStringLiteral("C:\\a\\b\\c.vrn"));
    h.SetStringProperty(CProjectHistory::kPathName, QStringLiteral("C:\\a\\b\\d.vrn"));
    h.SetLongProperty(CProjectHistory::kModifiedDate, 5);
    h.SetLongProperty(CProjectHistory::kModifiedDate, 6);
    EXPECT_EQ(h.GetZuStdDataList()->GetCount(), 2);
    EXPECT_EQ(h.GetFileName(), "d.vrn");
    EXPECT_EQ(h.GetLongProperty(CProjectHistory::kModifiedDate), 6);
}

TEST(ChannelDatabase, ArchiveForm)
{
    COmraChDB db;
    auto* a = new COmraChDB::CItem;
    a->SetSubsystem(QStringLiteral("Floor-F"));
    a->SetOmraSerial(QStringLiteral("S1"));
    a->SetChannel(0);
    a->SetSensorId(QStringLiteral("A-1"));
    db.GetItemList()->Add(a);
    db.GetItemList()->Add(new COmraChDB::CItem);
    // An item that was never filled has channel 255, which keeps it apart from channel 0 used
    // above.
    EXPECT_EQ(db.GetItemList()->GetAt(1)->GetChannel(), 255);

    // Items follow the count directly, without a class header of their own, and the channel takes
    // a single byte.
    const QByteArray expected = Bytes()
                                    .newClass(0, "COmraChDB")
                                    .i32(2)
                                    .str("Floor-F").str("S1").u8(0).str("A-1")
                                    .str("").str("").u8(255).str("");
    EXPECT_EQ(testing_support::Store([&](CArchive& ar) { ar.WriteObject(&db); }), expected);

    std::unique_ptr<COmraChDB> read;
    testing_support::Load(expected, [&](CArchive& ar) { read = ar.ReadOwned<COmraChDB>(); });
    ASSERT_EQ(read->GetItemList()->GetSize(), 2);
    EXPECT_EQ(*read->GetItemList()->GetAt(0), *a);
    // An index just past the end gives null.
    EXPECT_EQ(read->GetItemList()->GetAt(2), nullptr);
}

TEST(UnitList, ArchiveFormAndSchemas)
{
    // The table is fixed at 32 rows of 4 texts. Writes outside it are refused with false and reads
    // outside it give an empty text. The constructor's 3 is the system number, stored last.
    CTLXOmraList list(3);
    EXPECT_TRUE(list.SetText(31, 3, QStringLiteral("last")));
    EXPECT_TRUE(list.SetText(0, 1, QStringLiteral("U01")));
    EXPECT_FALSE(list.SetText(32, 0, QStringLiteral("x")));
    EXPECT_FALSE(list.SetText(0, 4, QStringLiteral("x")));
    EXPECT_EQ(list.GetText(-1, 0), "");

    Bytes expected;
    expected.newClass(2, "CTLXOmraList").u32(32).u32(4);
    // Texts are stored row by row, at row * 4 + column: (0, 1) lands at 1 and (31, 3) at 31 * 4 +
    // 3 = 127.
    for (int i = 0; i < 128; ++i)
        expected.str(i == 1 ? "U01" : i == 127 ? "last" : "");
    expected.u32(3);
    EXPECT_EQ(testing_support::Store([&](CArchive& ar) { ar.WriteObject(&list); }), QByteArray(expected));

    // A schema-1 list has no system number; texts beyond 32 x 4 are passed over.
    Bytes old;
    // One row of five texts: "d" fills the last column, and "e" must be read but dropped. It must
    // not spill into (1, 0).
    old.newClass(1, "CTLXOmraList").u32(1).u32(5).str("a").str("b").str("c").str("d").str("e");
    std::unique_ptr<CTLXOmraList> read;
    testing_support::Load(old, [&](CArchive& ar) { read = ar.ReadOwned<CTLXOmraList>(); });
    EXPECT_EQ(read->GetSystemNo(), 0);
    EXPECT_EQ(read->GetText(0, 3), "d");
    EXPECT_EQ(read->GetText(1, 0), "");
}

TEST(SensorMapList, EmptyListArchiveForm)
{
    CTLXSensorMapList maps;
    // Even an empty list hands out one null entry, yet the archive stores a count of 0.
    EXPECT_EQ(maps.GetOmraLists(), CTLXOmraListArray{nullptr});
    EXPECT_EQ(testing_support::Store([&](CArchive& ar) { ar.WriteObject(&maps); }),
              QByteArray(Bytes().newClass(2, "CTLXSensorMapList").u32(0)));
}

TEST(SensorAssignment, AddSubsystemsKeepsRecordsSortedByName)
{
    CZuSubsystemTable first;
    for (const char* n : {"Roof-F", "Cabin-", "Floor-F"})
        first.Add(QString::fromLatin1(n));
    CSensorAssignment assignment(&first);
    ASSERT_EQ(assignment.GetCount(), 3);
    EXPECT_EQ(assignment.GetSubsystemName(0), "Cabin-");
    EXPECT_EQ(assignment.GetSubsystemName(1), "Floor-F");
    EXPECT_EQ(assignment.GetSubsystemName(2), "Roof-F");
    // Index 2 is "Roof-F" at this point. Its points belong to the record, not to the index, and
    // must move with it below.
    assignment.SetLocalPointCount(2, 2);
    assignment.SetLocalPoint(2, 1, QStringLiteral("A-7"));

    // New names join; records of names not in the table stay.
    CZuSubsystemTable second;
    second.Add(QStringLiteral("Dash-F"));
    second.Add(QStringLiteral("Cabin-"));
    assignment.AddSubsystems(&second);
    // Three records plus two names, less the "Cabin-" already there, make four. "Dash-F" sorts in
    // at 1 and pushes "Roof-F" from 2 to 3, so indexes taken before AddSubsystems no longer hold.
    ASSERT_EQ(assignment.GetCount(), 4);
    EXPECT_EQ(assignment.GetSubsystemName(1), "Dash-F");
    EXPECT_EQ(assignment.FindSubsystem("Roof-F"), 3);
    EXPECT_EQ(assignment.GetLocalPoint(3, 1), "A-7");
    EXPECT_EQ(assignment.GetLocalPointCount(3), 2);

    // Upper-case letters sort before lower-case ones (byte order).
    CZuSubsystemTable cases;
    cases.Add(QStringLiteral("b"));
    cases.Add(QStringLiteral("B"));
    CSensorAssignment ordered(&cases);
    EXPECT_EQ(ordered.GetSubsystemName(0), "B");

    // A null or an empty table clears the assignment, whereas a table with names keeps the records
    // it does not mention.
    assignment.AddSubsystems(nullptr);
    EXPECT_EQ(assignment.GetCount(), 0);
    CZuSubsystemTable empty;
    ordered.AddSubsystems(&empty);
    EXPECT_EQ(ordered.GetCount(), 0);
}

TEST(SensorAssignment, ArchiveForm)
{
    CZuSubsystemTable table;
    table.Add(QStringLiteral("A"));
    table.Add(QStringLiteral("B"));
    CSensorAssignment assignment(&table);
    assignment.SetLocalPointCount(1, 2);
    assignment.SetLocalPoint(1, 0, QStringLiteral("S1"));
    assignment.SetLocalPoint(1, 1, QStringLiteral("S2"));
    // The record has two points, slots 0 and 1. Setting slot 2 neither grows it nor reaches the
    // archive.
    assignment.SetLocalPoint(1, 2, QStringLiteral("ignored"));

    const QByteArray expected = Bytes()
                                    .newClass(1, "CSensorAssignment")
                                    .u32(2)
                                    .str("A").u16(0)
                                    .str("B").u16(2).str("S1").str("S2");
    EXPECT_EQ(testing_support::Store([&](CArchive& ar) { ar.WriteObject(&assignment); }), expected);
    std::unique_ptr<CSensorAssignment> read;
    testing_support::Load(expected, [&](CArchive& ar) { read = ar.ReadOwned<CSensorAssignment>(); });
    ASSERT_EQ(read->GetCount(), 2);
    EXPECT_EQ(read->GetLocalPointCount(0), 0);
    EXPECT_EQ(read->GetLocalPoint(1, 1), "S2");
    // An unknown record gives -1, distinct from the 0 of a record without points.
    EXPECT_EQ(read->GetLocalPointCount(5), -1);
}
