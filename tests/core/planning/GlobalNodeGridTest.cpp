// The node assignment's rows: numbering of local points without a node,
// the duplicate check of a typed number, what a refused cell shows again,
// the node table made again from the cells, and the clipboard text of a
// node table.
#include "core/elements/ZuStringList.h"
#include "core/planning/GlobalNodeGrid.h"
#include "core/planning/SensorAssignment.h"
#include "core/planning/UFNodeMap.h"
#include "core/planning/UfGen.h"
#include "platform/Resources.h"
#include "support/StatusTexts.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <optional>

namespace {

std::vector<int> Numbers(const GlobalNodeRow& row)
{
    std::vector<int> out;
    for (const QString& c : row.cells)
        out.push_back(c.toInt());
    return out;
}

TEST(GlobalNodeGrid, MissingLocalPointsTakeTheSmallestFreeNumbers)
{
    const QStringList names{QStringLiteral("A"), QStringLiteral("B")};
    {
        CUFNodeMap map;
        const auto rows = GlobalNodeGrid::Build(map, names, {2, 3});
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(Numbers(rows[0]), (std::vector<int>{1, 2}));
        EXPECT_EQ(Numbers(rows[1]), (std::vector<int>{3, 4, 5}));
        EXPECT_EQ(map.GetCount(), 5);
    }
    {
        // Nodes 1 and 3 are held by points of another subsystem.
        CUFNodeMap map;
        map.SetAt(1, CUFNode(1, QStringLiteral("Z"), 0));
        map.SetAt(3, CUFNode(3, QStringLiteral("Z"), 1));
        const auto rows = GlobalNodeGrid::Build(map, names, {2, 1});
        EXPECT_EQ(Numbers(rows[0]), (std::vector<int>{2, 4}));
        EXPECT_EQ(Numbers(rows[1]), (std::vector<int>{5}));
    }
    {
        // A known point keeps its number; the others fill the gaps.
        CUFNodeMap map;
        map.SetAt(7, CUFNode(7, QStringLiteral("A"), 1));
        const auto rows = GlobalNodeGrid::Build(map, names, {3, 0});
        EXPECT_EQ(Numbers(rows[0]), (std::vector<int>{1, 7, 2}));
        EXPECT_TRUE(rows[1].cells.empty()) << "no record: no cell";
    }
}

TEST(GlobalNodeGrid, SeventyLocalPointsKeepSixty)
{
    CUFNodeMap map;
    auto rows = GlobalNodeGrid::Build(map, {QStringLiteral("A")}, {70});
    ASSERT_EQ(rows[0].count, 60);
    ASSERT_EQ(rows[0].cells.size(), 60u);
    EXPECT_EQ(map.GetCount(), 60);
    GlobalNodeGrid::Rebuild(rows, map);
    EXPECT_EQ(map.GetCount(), 60);
    CUFNode last(QStringLiteral("A"), 59), beyond(QStringLiteral("A"), 60);
    EXPECT_TRUE(map.FindNode(last));
    EXPECT_EQ(last.m_nNumber, 60);
    EXPECT_FALSE(map.FindNode(beyond));
}

// A cell holds a node number, 1 to 2147483647, as its whole text, or none:
// no leading digits are taken ("7abc" was 7, "abc" 0, 4294967296 the largest
// int), and the refusal states the range.
TEST(GlobalNodeGrid, ACellHoldsAWholeNodeNumberOrNone)
{
    testing_support::TestEnvironment env;
    const QString range = QStringLiteral("Enter an integer between 1 and 2147483647.");
    const QString integer = QStringLiteral("Enter an integer.");
    const struct {
        const char* text;
        std::optional<int> value;
        QString refusal;
    } cases[] = {
        {"12", 12, {}},
        {" 7 ", 7, {}},
        {"+4", 4, {}},
        {"08", 8, {}},
        {"1", 1, {}},
        {"2147483647", 2147483647, {}},
        {"0", std::nullopt, range},
        {"-3", std::nullopt, range},
        {"2147483648", std::nullopt, range},
        {"4294967296", std::nullopt, range},
        {"-1e308", std::nullopt, integer},
        {"7abc", std::nullopt, integer},
        {"x7", std::nullopt, integer},
        {"1e3", std::nullopt, integer},
        {"5.0", std::nullopt, integer},
        {"0x10", std::nullopt, integer},
        {"abc", std::nullopt, integer},
        {"inf", std::nullopt, integer},
        {",", std::nullopt, integer},
        {"", std::nullopt, integer},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(GlobalNodeGrid::CellValue(text), c.value) << c.text;
        const typed_number::Reading reading = CUFNodeMap::ReadNumber(text);
        EXPECT_EQ(reading.value.has_value(), c.value.has_value()) << c.text;
        EXPECT_EQ(reading.refusal.Text(), c.refusal) << c.text;
    }
}

TEST(GlobalNodeGrid, DuplicatesAreFoundAndRefusedCellsRestored)
{
    CUFNodeMap map;
    auto rows = GlobalNodeGrid::Build(map, {QStringLiteral("A"), QStringLiteral("B")}, {2, 2});
    // A:1 2, B:3 4. Typing 3 into A's second cell meets B's first.
    rows[0].cells[1] = QStringLiteral("3");
    const GlobalNodeGrid::Cell hit = GlobalNodeGrid::FindDuplicate(rows, 0, 1);
    EXPECT_EQ(hit.row, 1);
    EXPECT_EQ(hit.localPoint, 0);
    EXPECT_EQ(GlobalNodeGrid::RestoredText(map, QStringLiteral("A"), 1), QStringLiteral("2"));
    EXPECT_EQ(GlobalNodeGrid::RestoredText(map, QStringLiteral("A"), 5), QString());
    // 0, text without digits and a free number are no duplicates.
    for (const char* text : {"0", "abc", "99", "2"}) {
        rows[0].cells[1] = QString::fromLatin1(text);
        EXPECT_EQ(GlobalNodeGrid::FindDuplicate(rows, 0, 1).row, -1) << text;
    }
}

// An emptied cell dropped the nodes after it in its row on OK: it gives
// its local point no node, and the cells after it keep theirs.
TEST(GlobalNodeGrid, RebuildPassesOverAnEmptyCellAndTheLaterCellWins)
{
    CUFNodeMap map;
    auto rows = GlobalNodeGrid::Build(map, {QStringLiteral("A"), QStringLiteral("B")}, {4, 1});
    rows[0].cells = {QStringLiteral("10"), QStringLiteral("11"), QString(), QStringLiteral("13")};
    rows[1].cells = {QStringLiteral("11")};
    map.SetAt(50, CUFNode(50, QStringLiteral("Gone"), 0));
    GlobalNodeGrid::Rebuild(rows, map);
    EXPECT_EQ(map.GetCount(), 3) << "10, 11 and 13; 50 is not in the grid";
    CUFNode n;
    ASSERT_TRUE(map.Lookup(11, n));
    EXPECT_EQ(n.m_strName, QStringLiteral("B"));
    EXPECT_EQ(n.m_nIndex, 0);
    ASSERT_TRUE(map.Lookup(13, n));
    EXPECT_EQ(n.m_strName, QStringLiteral("A"));
    EXPECT_EQ(n.m_nIndex, 3) << "the local point after the empty cell keeps its place";
    CUFNode emptied(QStringLiteral("A"), 2);
    EXPECT_FALSE(map.FindNode(emptied));
}

// The generated node table (four subsystems, nodes 1 to 14) read over a
// project that knows only two of its subsystems as sources and gave fewer
// local points: every subsystem of the table gets its row and its nodes, and
// confirming the grid keeps the table as read.
TEST(GlobalNodeGrid, ANodeTableShowsEverySubsystemWithItsNodes)
{
    testing_support::TestEnvironment env;
    const QString path = QDir(env.tempPath()).filePath(QStringLiteral("UFNodeTable.txt"));
    ASSERT_TRUE(ufgen::WriteNodeTable(path, ufgen::StandardRunUp()).ok());
    CUFNodeMap map;
    QString header;
    ASSERT_TRUE(map.ReadFile(path, header).ok());
    ASSERT_EQ(map.GetCount(), 14);
    const CUFNodeMap read = map;

    const QString dash = QStringLiteral("Dash Panel"), left = QStringLiteral("Side Frame -L"),
                  right = QStringLiteral("Side Frame -R"), cabin = QStringLiteral("Cabin");
    CZuSubsystemTable model;
    for (const QString& s : {cabin, dash, left, right, QStringLiteral("Roof")})
        model.Add(s);
    CSensorAssignment assignment(&model);
    assignment.SetLocalPointCount(assignment.FindSubsystem(dash), 2);
    assignment.SetLocalPoint(assignment.FindSubsystem(dash), 1, QStringLiteral("ACC1-2"));
    assignment.SetLocalPointCount(assignment.FindSubsystem(cabin), 3);
    // A subsystem of the table that the model does not have.
    map.SetAt(40, CUFNode(40, QStringLiteral("Trunk"), 0));

    const QStringList names = GlobalNodeGrid::Subsystems({dash, left, cabin}, map, &assignment);
    EXPECT_EQ(names, (QStringList{cabin, dash, left, right})) << "sorted, each once, no unknown subsystem";

    EXPECT_EQ(GlobalNodeGrid::CoverMap(map, assignment), (QStringList{dash, left, right}));
    const int expected[] = {3, 4, 4, 4, 0};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(assignment.GetLocalPointCount(assignment.FindSubsystem(model[i])), expected[i]) << model[i].toStdString();
    EXPECT_EQ(assignment.GetLocalPoint(assignment.FindSubsystem(dash), 1), QStringLiteral("ACC1-2")) << "sensors stay";
    EXPECT_TRUE(GlobalNodeGrid::CoverMap(map, assignment).isEmpty()) << "a second time changes nothing";

    std::vector<int> counts;
    for (const QString& s : names)
        counts.push_back(assignment.GetLocalPointCount(assignment.FindSubsystem(s)));
    std::vector<GlobalNodeRow> rows = GlobalNodeGrid::Build(map, names, counts);
    ASSERT_EQ(rows.size(), 4u);
    // The cabin's third local point has no node in the table: it gets the
    // smallest free number.
    EXPECT_EQ(Numbers(rows[0]), (std::vector<int>{13, 14, 15}));
    EXPECT_EQ(Numbers(rows[1]), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(Numbers(rows[2]), (std::vector<int>{5, 6, 7, 8}));
    EXPECT_EQ(Numbers(rows[3]), (std::vector<int>{9, 10, 11, 12}));

    GlobalNodeGrid::Rebuild(rows, map);
    EXPECT_EQ(map.GetCount(), 15);
    for (const auto& [number, node] : read.GetNodes()) {
        CUFNode kept;
        ASSERT_TRUE(map.Lookup(number, kept)) << number;
        EXPECT_EQ(kept, node);
    }
}

// The grid's counts: the assignment's, widened to a map to cover for the
// subsystems the assignment has a record for, the assignment itself left as
// it is.
TEST(GlobalNodeGrid, CountsCoverTheMapWithoutChangingTheAssignment)
{
    CZuSubsystemTable model;
    for (const char* s : {"A", "B", "D"})
        model.Add(QString::fromLatin1(s));
    CSensorAssignment assignment(&model);
    assignment.SetLocalPointCount(assignment.FindSubsystem(QStringLiteral("A")), 2);
    assignment.SetLocalPointCount(assignment.FindSubsystem(QStringLiteral("B")), 5);
    assignment.SetLocalPointCount(assignment.FindSubsystem(QStringLiteral("D")), 1);
    CUFNodeMap map;
    map.SetAt(1, CUFNode(1, QStringLiteral("A"), 3));  // A needs 4
    map.SetAt(2, CUFNode(2, QStringLiteral("B"), 1));  // B needs 2, has 5
    map.SetAt(3, CUFNode(3, QStringLiteral("C"), 0));  // C has no record
    map.SetAt(4, CUFNode(4, QStringLiteral("D"), 70)); // beyond the grid's 60

    const QStringList names{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")};
    EXPECT_EQ(GlobalNodeGrid::Counts(names, &assignment), (std::vector<int>{2, 5, 0, 1}));
    EXPECT_EQ(GlobalNodeGrid::Counts(names, &assignment, &map), (std::vector<int>{4, 5, 0, 1}));
    EXPECT_EQ(GlobalNodeGrid::Counts(names, nullptr, &map), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(assignment.GetLocalPointCount(assignment.FindSubsystem(QStringLiteral("A"))), 2);
}

TEST(UFNodeMapText, ClipboardTextRoundTrips)
{
    CUFNodeMap map;
    map.SetAt(4, CUFNode(4, QStringLiteral("Dash Panel"), 1));
    map.SetAt(9, CUFNode(9, QStringLiteral("Dash Panel"), 0));
    map.SetAt(2, CUFNode(2, QStringLiteral("Cabin"), 0));
    const QByteArray body = map.WriteBody();
    EXPECT_EQ(body, QByteArray("Cabin\t2\r\nDash Panel\t9\t4\r\n"));
    CUFNodeMap back;
    back.SetAt(77, CUFNode(77, QStringLiteral("Old"), 0));
    EXPECT_TRUE(back.ReadText(body).ok());
    EXPECT_EQ(back.GetNodes(), map.GetNodes());
    // With the file's header, and with plain line ends.
    EXPECT_TRUE(back.ReadText("#@VARNO\r\n# path\r\n#\r\nCabin\t5\nSide\t\t6\n").ok());
    ASSERT_EQ(back.GetCount(), 2);
    CUFNode n;
    ASSERT_TRUE(back.Lookup(6, n));
    EXPECT_EQ(n.m_nIndex, 1) << "an empty field keeps the place of its local point";
}

// A node number given twice kept one of its local points and dropped the
// other: the table is refused, naming both places, and the map stays.
TEST(UFNodeMapText, ANodeNumberGivenTwiceRefusesTheTable)
{
    testing_support::TestEnvironment env;
    const struct {
        const char* text;
        std::vector<FmtArg> args;
    } cases[] = {
        {"Cabin\t5\nDash Panel\t6\t5\n", {2, 3, 5, 1, 2}},
        {"Cabin\t5\t\t5\n", {1, 4, 5, 1, 2}},
        {"#@VARNO\r\n# path\r\n#\r\nCabin\t7\r\n\r\nSide\t7\r\n", {6, 2, 7, 4, 2}},
    };
    for (const auto& c : cases) {
        CUFNodeMap map;
        map.SetAt(3, CUFNode(3, QStringLiteral("Kept"), 0));
        const CoreStatus read = map.ReadText(QByteArray(c.text));
        EXPECT_EQ(read.id(), UFNodeIds::NodeNumberTwice) << c.text;
        EXPECT_EQ(read.args(), c.args) << c.text;
        EXPECT_EQ(map.GetCount(), 1) << c.text;
    }
    // The file reader refuses it too, naming the file first.
    const QString path = QDir(env.tempPath()).filePath(QStringLiteral("UFNodeTable.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#@VARNO\r\n# path\r\n#\r\nCabin\t5\r\nSide\t5\r\n");
    file.close();
    CUFNodeMap map;
    QString header = QStringLiteral("before");
    const CoreStatus read = map.ReadFile(path, header);
    EXPECT_EQ(testing_support::ToldIds(read), (std::vector<UINT>{UFNodeIds::NodeTableNotRead, UFNodeIds::NodeNumberTwice}));
    EXPECT_EQ(header, QStringLiteral("before"));
    EXPECT_EQ(map.GetCount(), 0);
}

// A pasted or read node table whose field is not a whole node number is
// refused whole, naming the line, the field and the range, and the map stays
// as it was: no field is read by its leading digits, and none turns into
// node 0 or the largest int.
TEST(UFNodeMapText, AFieldThatIsNoNodeNumberRefusesTheTableWithTheRange)
{
    testing_support::TestEnvironment env;
    const QString range = QStringLiteral("Enter an integer between 1 and 2147483647.");
    const QString integer = QStringLiteral("Enter an integer.");
    const struct {
        const char* text;
        int line, field;
        const char* shown;
        QString reason;
    } cases[] = {
        {"Cabin\t1\t7abc\n", 1, 3, "7abc", integer},
        {"Cabin\t1\nSide\t1e3\n", 2, 2, "1e3", integer},
        {"Cabin\tabc\n", 1, 2, "abc", integer},
        {"Cabin\t0x10\n", 1, 2, "0x10", integer},
        {"Cabin\t0\n", 1, 2, "0", range},
        {"Cabin\t-1\n", 1, 2, "-1", range},
        {"Cabin\t4294967296\n", 1, 2, "4294967296", range},
        {"Cabin\t2147483648\n", 1, 2, "2147483648", range},
        {"#@VARNO\r\n# path\r\n#\r\nCabin\t5\t \r\n", 4, 3, " ", integer},
    };
    for (const auto& c : cases) {
        CUFNodeMap map;
        map.SetAt(3, CUFNode(3, QStringLiteral("Kept"), 0));
        const CoreStatus read = map.ReadText(QByteArray(c.text));
        EXPECT_FALSE(read.ok()) << c.text;
        EXPECT_EQ(read.id(), UFNodeIds::NotANodeNumber) << c.text;
        EXPECT_EQ(read.Text(), FormatResString(UFNodeIds::NotANodeNumber, {c.line, c.field, QString::fromLatin1(c.shown)}))
            << c.text;
        EXPECT_EQ(read.Detail(), c.reason) << c.text;
        ASSERT_EQ(map.GetCount(), 1) << c.text;
        CUFNode kept;
        EXPECT_TRUE(map.Lookup(3, kept)) << c.text;
    }
    // The bounds themselves are node numbers.
    CUFNodeMap map;
    EXPECT_TRUE(map.ReadText("Cabin\t1\t2147483647\n").ok());
    CUFNode n;
    ASSERT_TRUE(map.Lookup(2147483647, n));
    EXPECT_EQ(n.m_nIndex, 1);

    // The file reader refuses the same way, naming the file first.
    const QString path = QDir(env.tempPath()).filePath(QStringLiteral("UFNodeTable.txt"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#@VARNO\r\n# path\r\n#\r\nCabin\t5\r\nSide\t6\t12abc\r\n");
    }
    QString header = QStringLiteral("before");
    const CoreStatus file = map.ReadFile(path, header);
    EXPECT_FALSE(file.ok());
    EXPECT_EQ(testing_support::ToldTexts(file),
              (std::vector<QString>{FormatResString(UFNodeIds::NodeTableNotRead, {path}),
                                    FormatResString(UFNodeIds::NotANodeNumber, {5, 3, QStringLiteral("12abc")})}));
    EXPECT_EQ(header, QStringLiteral("before"));
    EXPECT_TRUE(map.Lookup(2147483647, n)) << "the map as it was";
}

} // namespace
