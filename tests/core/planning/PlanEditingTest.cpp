// The row operations of the plan editor without its window: block moves,
// local-point order, dropping dragged rows, the holding plan, pasted channel
// data and the edited channel-table layout.
#include "core/elements/ZuStringList.h"
#include "core/planning/ExtUFDaqProject.h"
#include "core/planning/PlanEditing.h"
#include "core/planning/SensorAssignment.h"
#include "platform/CoreStatus.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The sensors of the rows, "-" for a free row.
QStringList Sensors(const CHALVExpPlan& plan)
{
    QStringList s;
    for (const tagHALV_SENSORMAP& r : plan.Rows())
        s << (r.strSensor.isEmpty() ? QStringLiteral("-") : r.strSensor);
    return s;
}

QStringList Split(const char* text) { return QString::fromLatin1(text).split(QLatin1Char(' ')); }

// A plan whose rows 0 .. n-1 hold the sensors a, b, c, ... of "S".
CHALVExpPlan Lettered(int n)
{
    CHALVExpPlan plan(n);
    for (int i = 0; i < n; ++i) {
        plan.SetRowSensor(i, QString(QLatin1Char(static_cast<char>('a' + i))));
        plan.SetRowSubsystem(i, QStringLiteral("S"));
    }
    return plan;
}

bool NumbersKept(const CHALVExpPlan& plan)
{
    for (int i = 0; i < plan.GetRowCount(); ++i)
        if (plan.Rows()[static_cast<std::size_t>(i)].nRow != i)
            return false;
    return true;
}

TEST(PlanEditing, BlocksMoveAsOneAndStopAtTheEnds)
{
    struct Case {
        int first, last, step;
        bool moved;
        const char* after;
    } const cases[] = {
        {0, 1, -1, false, "a b c d e f"}, // rows 1 and 2 cannot go up
        {4, 5, 1, false, "a b c d e f"},  // the last row cannot go down
        {1, 2, 1, true, "a d b c e f"},
        {2, 3, -1, true, "a c d b e f"},
        {5, 5, -1, true, "a b c d f e"},
    };
    for (const Case& c : cases) {
        CHALVExpPlan plan = Lettered(6);
        EXPECT_EQ(MovePlanRows(plan, c.first, c.last, c.step), c.moved) << c.first << c.step;
        EXPECT_EQ(Sensors(plan), Split(c.after)) << c.first << c.step;
        EXPECT_TRUE(NumbersKept(plan));
    }
}

// Subsystem "S" with local points S1, S2, S3 and "T" with T1, T2.
struct SortFixture {
    SortFixture()
    {
        CZuSubsystemTable table;
        table.Add(QStringLiteral("S"));
        table.Add(QStringLiteral("T"));
        assignment.AddSubsystems(&table);
        const int s = assignment.FindSubsystem(QStringLiteral("S"));
        assignment.SetLocalPointCount(s, 3);
        for (int k = 0; k < 3; ++k)
            assignment.SetLocalPoint(s, k, QStringLiteral("S%1").arg(k + 1));
        const int t = assignment.FindSubsystem(QStringLiteral("T"));
        assignment.SetLocalPointCount(t, 2);
        for (int k = 0; k < 2; ++k)
            assignment.SetLocalPoint(t, k, QStringLiteral("T%1").arg(k + 1));
        context.assignment = &assignment;
    }
    void Put(CHALVExpPlan& plan, int row, const char* sensor) const
    {
        plan.SetRowSensor(row, QString::fromLatin1(sensor));
        plan.SetRowSubsystem(row, QString::fromLatin1(sensor).left(1));
    }
    CSensorAssignment assignment;
    PlanRowContext context;
};

TEST(PlanEditing, RowsOfASubsystemGoBackIntoLocalPointOrder)
{
    SortFixture f;
    CHALVExpPlan plan(8);
    // Rows 3 and 4 hold the local points 2 and 1 of S; T stands reversed
    // around them; a half-filled row and free rows stay where they are.
    f.Put(plan, 0, "T2");
    f.Put(plan, 3, "S2");
    f.Put(plan, 4, "S1");
    f.Put(plan, 5, "T1");
    plan.SetRowSensor(6, QStringLiteral("S3"));
    EXPECT_TRUE(SortPlanByLocalPoint(plan, f.context));
    EXPECT_EQ(Sensors(plan), Split("T1 - - S1 S2 T2 S3 -"));
    EXPECT_TRUE(NumbersKept(plan));
    EXPECT_FALSE(SortPlanByLocalPoint(plan, f.context)) << "sorted already";

    // Three rows in reverse order end fully sorted.
    CHALVExpPlan three(3);
    f.Put(three, 0, "S3");
    f.Put(three, 1, "S2");
    f.Put(three, 2, "S1");
    SortPlanByLocalPoint(three, f.context);
    EXPECT_EQ(Sensors(three), Split("S1 S2 S3"));
}

TEST(PlanEditing, DroppedRowsNeedRoomAfterTheTarget)
{
    CHALVExpPlan plan = Lettered(6);
    EXPECT_FALSE(DropPlanRows(plan, {1, 2}, 5)) << "row 5 + 2 - 1 lies beyond the plan";
    EXPECT_EQ(Sensors(plan), Split("a b c d e f"));
    EXPECT_TRUE(DropPlanRows(plan, {1, 2}, 4));
    EXPECT_EQ(Sensors(plan), Split("a e f d b c"));
    EXPECT_TRUE(NumbersKept(plan));
    EXPECT_FALSE(DropPlanRows(plan, {}, 0));
}

TEST(PlanEditing, RowsParkInFreeRowsOfTheHoldingPlan)
{
    CHALVExpPlan plan = Lettered(4);
    plan.SetRowThirdText(1, QStringLiteral("third"));
    plan.SetRowInputMode(1, QStringLiteral("DC"));
    plan.SetRowValue(1, 7);
    CHALVExpPlan holding(4);
    holding.SetRowSensor(2, QStringLiteral("x"));
    holding.SetRowSubsystem(2, QStringLiteral("X"));

    EXPECT_EQ(MoveRowsToPlan(plan, holding, {1, 2, 9}), std::vector<int>({1}));
    tagHALV_SENSORMAP moved;
    ASSERT_TRUE(holding.GetRow(1, moved));
    EXPECT_EQ(moved.strSensor, QStringLiteral("b"));
    EXPECT_EQ(moved.strSubsystem, QStringLiteral("S"));
    EXPECT_EQ(moved.strThird, QStringLiteral("third"));
    EXPECT_EQ(moved.strInputMode, QStringLiteral("DC"));
    EXPECT_EQ(moved.nValue, 7);
    EXPECT_EQ(moved.nRow, 1);
    EXPECT_TRUE(plan.IsRowFree(1));
    EXPECT_EQ(plan.Rows()[1].nValue, -1);
    EXPECT_EQ(Sensors(plan), Split("a - c d")) << "row 2 is used in the holding plan";

    EXPECT_EQ(MoveRowsToPlan(holding, plan, {1}), std::vector<int>({1}));
    EXPECT_EQ(Sensors(plan), Split("a b c d"));
}

TEST(PlanEditing, PastedLinesFillTheRowsAfterTheHeader)
{
    CHALVExpPlanList list; // the default layout: ids 1 to 12
    CHALVExpPlan plan(16);
    plan.SetRowSensor(3, QStringLiteral("keep"));
    const QString text = QStringLiteral(
        "CH.\tGlobal#\tUser Channel ID\tx\tx\tx\tInput Mode\tx\tx\tx\tx\tSubsystem Name\tLocal#\r\n"
        "1\t11\tA1\t\t\t\tICP\t\t\t\t\tFloor\t01\r\n"
        "2\t12\tA2\t\t\t\tDC\t\t\t\t\tFloor\t02\r\n"
        "3\t13\tM1\t\t\t\tICP\t\t\t\t\tCabin\t01\r\n");
    EXPECT_EQ(PastePlanRows(plan, text, list.Columns()), std::vector<int>({0, 1, 2}));
    const std::pair<const char*, const char*> expected[] = {{"A1", "Floor"}, {"A2", "Floor"}, {"M1", "Cabin"}};
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(plan.Rows()[r].strSensor, QString::fromLatin1(expected[r].first));
        EXPECT_EQ(plan.Rows()[r].strSubsystem, QString::fromLatin1(expected[r].second));
        EXPECT_EQ(plan.Rows()[r].nValue, -1) << "the Global# field is not stored";
    }
    EXPECT_EQ(plan.Rows()[1].strInputMode, QStringLiteral("DC"));
    EXPECT_EQ(Sensors(plan).mid(3), QStringList({QStringLiteral("keep")}) + QStringList(12, QStringLiteral("-")));

    // A reordered layout reads each field at its own column; without an
    // "User Channel ID" column no sensor is pasted; an empty line ends.
    list.ParseLayout(QStringLiteral("Subsystem Name,11,Input Mode,6"));
    CHALVExpPlan other(4);
    EXPECT_EQ(PastePlanRows(other, QStringLiteral("h\n1\tFloor\tDC\n\n3\tCabin\tICP\n"), list.Columns()),
              std::vector<int>({0}));
    EXPECT_EQ(other.Rows()[0].strSubsystem, QStringLiteral("Floor"));
    EXPECT_EQ(other.Rows()[0].strInputMode, QStringLiteral("DC"));
    EXPECT_TRUE(other.Rows()[0].strSensor.isEmpty());
    EXPECT_TRUE(other.IsRowFree(2));

    // No more lines are read than the plan has rows.
    CHALVExpPlan two(2);
    EXPECT_EQ(PastePlanRows(two, QStringLiteral("h\n1\tA\tDC\n2\tB\tDC\n3\tC\tDC\n"), list.Columns()).size(), 2u);
}

// A paste said "The data were pasted." whatever it did: also when it
// filled no row and when lines after an empty one or beyond the plan's
// rows were left unread. It says what was pasted, or that nothing was, and
// where it stopped; a layout with no column a paste fills changes no row.
TEST(PlanEditing, APasteSaysWhatItPastedOrThatNothingWas)
{
    testing_support::TestEnvironment env;
    CHALVExpPlanList list;
    list.ParseLayout(QStringLiteral("User Channel ID,2,Subsystem Name,11"));
    const struct {
        const char* text;
        int rows; // of the plan
        std::vector<int> filled;
        UINT id;
        std::vector<int> args;
    } cases[] = {
        {"h\n1\tA1\tFloor\n2\tA2\tCabin\n", 4, {0, 1}, PlanningIds::PlanDataPasted, {}},
        {"h\n1\tA1\tFloor\n\n\n", 4, {0}, PlanningIds::PlanDataPasted, {}}, // nothing after the empty lines
        {"h\n", 4, {}, PlanningIds::PlanPasteNoData, {}},
        {"h\n\n\n", 4, {}, PlanningIds::PlanPasteNoData, {}},
        {"h\n1\tA1\tFloor\n\n3\tA3\tCabin\n", 4, {0}, PlanningIds::PlanPasteStoppedAtEmpty, {1, 4}},
        {"h\n1\tA1\tFloor\n\n\n4\tA4\tCabin\n", 4, {0}, PlanningIds::PlanPasteStoppedAtEmpty, {1, 5}},
        {"h\n\n2\tA2\tCabin\n", 4, {}, PlanningIds::PlanPasteNothingBeforeEmpty, {2}},
        {"h\n1\tA\tF\n2\tB\tF\n3\tC\tF\n", 2, {0, 1}, PlanningIds::PlanPasteBeyondRows, {2, 4, 2}},
        {"h\n1\tA\tF\n2\tB\tF\n\n4\tC\tF\n", 2, {0, 1}, PlanningIds::PlanPasteBeyondRows, {2, 5, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CHALVExpPlan plan(c.rows);
        CoreStatus told = CoreStatus::Failed();
        EXPECT_EQ(PastePlanRows(plan, QString::fromLatin1(c.text), list.Columns(), &told), c.filled);
        EXPECT_EQ(told.id(), c.id);
        ASSERT_EQ(told.args().size(), c.args.size());
        for (std::size_t i = 0; i < c.args.size(); ++i)
            EXPECT_EQ(told.args()[i], FmtArg(c.args[i])) << told.Text().toStdString();
        for (int r = 0; r < c.rows; ++r)
            EXPECT_EQ(plan.IsRowFree(r) != FALSE, std::find(c.filled.begin(), c.filled.end(), r) == c.filled.end()) << r;
    }
    // The text states the rows and the line: 1 to 1, from line 4.
    CHALVExpPlan plan(4);
    CoreStatus told;
    PastePlanRows(plan, QStringLiteral("h\n1\tA1\tFloor\n\n3\tA3\tCabin\n"), list.Columns(), &told);
    EXPECT_EQ(told.Text(), QStringLiteral("Rows pasted into the plan: 1 to 1. The lines of the text from line 4 on "
                                          "were not read: an empty line ends the pasted data."));
    // A layout with no column a paste fills pastes nothing.
    list.ParseLayout(QStringLiteral("Global#,1"));
    CHALVExpPlan other(4);
    EXPECT_TRUE(PastePlanRows(other, QStringLiteral("h\n1\t11\n"), list.Columns(), &told).empty());
    EXPECT_EQ(told.id(), PlanningIds::PlanPasteNoColumn);
    EXPECT_FALSE(told.Text().isEmpty());
}

// A one-column list pasted into a plan emptied the sensor, input mode and
// subsystem of every row it reached and stored the list nowhere: a field a
// line does not reach was written as an empty text. A line that ends before
// a column the paste fills (a tab that ends a line ends it) refuses the
// paste, naming the line and those columns, and no row changes.
TEST(PlanEditing, ALineThatEndsBeforeAColumnThePasteFillsRefusesThePaste)
{
    testing_support::TestEnvironment env;
    CHALVExpPlanList list; // the default layout: ids 1 to 12
    const QString all = QStringLiteral("\"User Channel ID\", \"Input Mode\", \"Subsystem Name\"");
    const struct {
        const char* what;
        const char* layout; // empty: the default
        QString text;
        int line;           // refused on; 0: taken
        QString columns;
    } cases[] = {
        {"a one-column list", "", "Sensor\nACC9\nACC8\n", 2, all},
        {"a list in the first column", "User Channel ID,2,Subsystem Name,11", "Sensor\r\nACC9\r\nACC8\r\n", 2,
         QStringLiteral("\"User Channel ID\", \"Subsystem Name\"")},
        {"a line that ends at the sensor", "", "h\n1\t11\tACC9\n", 2,
         QStringLiteral("\"Input Mode\", \"Subsystem Name\"")},
        {"a short second line", "", "h\n1\t11\tACC9\t\t\t\tICP\t\t\t\t\tFloor\n2\t12\tACC8\t\t\t\tICP\n", 3,
         QStringLiteral("\"Subsystem Name\"")},
        {"an empty last field ended by its tab", "", "h\n1\t11\tACC9\t\t\t\tICP\t\t\t\t\t\t\n", 0, {}},
        {"an empty last field without its tab", "", "h\n1\t11\tACC9\t\t\t\tICP\t\t\t\t\t\n", 2,
         QStringLiteral("\"Subsystem Name\"")},
        {"a short line after an empty line", "", "h\n1\t11\tACC9\t\t\t\tICP\t\t\t\t\tFloor\n\nACC8\n", 0, {}},
        {"a short line beyond the plan's rows", "", "h\n1\t\tA\t\t\t\tICP\t\t\t\t\tF\n2\t\tB\t\t\t\tICP\t\t\t\t\tF\nC\n",
         0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        list.ParseLayout(QString::fromLatin1(*c.layout ? c.layout : CHALVExpPlanList::kDefaultLayout));
        CHALVExpPlan plan(2);
        for (int r = 0; r < 2; ++r) {
            plan.SetRowSensor(r, QStringLiteral("MIC%1").arg(r + 1));
            plan.SetRowInputMode(r, QStringLiteral("ICP"));
            plan.SetRowSubsystem(r, QStringLiteral("Cabin"));
        }
        CoreStatus told;
        const std::vector<int> filled = PastePlanRows(plan, c.text, list.Columns(), &told);
        if (c.line == 0) {
            EXPECT_TRUE(told.ok()) << told.Text().toStdString();
            EXPECT_FALSE(filled.empty());
            continue;
        }
        EXPECT_TRUE(filled.empty());
        EXPECT_FALSE(told.ok());
        EXPECT_EQ(told.Text(), QStringLiteral("Line %1 of the pasted text ends before these columns of the plan, whose "
                                              "cells it would empty: %2. Nothing was pasted.")
                                   .arg(c.line)
                                   .arg(c.columns));
        EXPECT_EQ(CheckPastedPlanTexts(plan, c.text, list.Columns()).Text(), told.Text());
        for (int r = 0; r < 2; ++r) {
            const tagHALV_SENSORMAP& row = plan.Rows()[static_cast<std::size_t>(r)];
            EXPECT_EQ(row.strSensor + "/" + row.strInputMode + "/" + row.strSubsystem,
                      QStringLiteral("MIC%1/ICP/Cabin").arg(r + 1));
        }
    }
}

// A text ended by lone carriage returns was one line, the header, and
// pasted nothing. Every line end, a byte-order mark and a tab that ends a
// line read alike.
TEST(PlanEditing, PastedLinesReadAlikeWhateverEndsThem)
{
    CHALVExpPlanList list;
    list.ParseLayout(QStringLiteral("User Channel ID,2,Subsystem Name,11"));
    const char16_t* texts[] = {
        u"CH.\tID\tName\r\n1\tA1\tFloor\r\n2\tA2\tCabin\r\n",
        u"CH.\tID\tName\n1\tA1\tFloor\n2\tA2\tCabin\n",
        u"CH.\tID\tName\r1\tA1\tFloor\r2\tA2\tCabin\r",
        u"\uFEFFCH.\tID\tName\n1\tA1\tFloor\n2\tA2\tCabin",
        u"CH.\tID\tName\t\r\n1\tA1\tFloor\t\r\n2\tA2\tCabin\t\r\n",
    };
    for (const char16_t* text : texts) {
        const QString pasted = QString::fromUtf16(text);
        SCOPED_TRACE(pasted.toStdString());
        CHALVExpPlan plan(4);
        EXPECT_EQ(PastePlanRows(plan, pasted, list.Columns()), std::vector<int>({0, 1}));
        EXPECT_EQ(plan.Rows()[0].strSensor + QLatin1Char('/') + plan.Rows()[0].strSubsystem, QStringLiteral("A1/Floor"));
        EXPECT_EQ(plan.Rows()[1].strSensor + QLatin1Char('/') + plan.Rows()[1].strSubsystem, QStringLiteral("A2/Cabin"));
        EXPECT_TRUE(plan.IsRowFree(2));
    }
}

TEST(PlanEditing, ClipboardTextEndsEveryCellWithATab)
{
    EXPECT_EQ(TableClipboardText({{QStringLiteral("CH."), QStringLiteral("Point")}, {QStringLiteral("1"), QString()}}),
              QStringLiteral("CH.\tPoint\t\r\n1\t\t\r\n"));
}

TEST(PlanEditing, EditedLayoutRowsBecomeColumns)
{
    testing_support::TestEnvironment env;
    const QStringList types = {QStringLiteral("(none)"), QStringLiteral("Global"), QStringLiteral("User")};
    auto row = [](const char* t, const char* y) { return std::pair(QString::fromUtf8(t), QString::fromUtf8(y)); };
    std::vector<tagCHTABLECOL> columns;

    ASSERT_TRUE(LayoutFromRows({row("G", "Global"), row("Odd", ""), row("U", "User")}, types, columns).ok());
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[0], (tagCHTABLECOL{1, QStringLiteral("G")}));
    EXPECT_EQ(columns[1].nID, 0) << "no type chosen: not used";
    EXPECT_EQ(columns[2].nID, 2);

    // Clearing the label of row 3 of five leaves the other four, in order.
    ASSERT_TRUE(LayoutFromRows({row("A", "User"), row("B", "Global"), row("", "User"), row("D", "User"),
                                row("E", "Global")},
                               types, columns)
                    .ok());
    ASSERT_EQ(columns.size(), 4u);
    EXPECT_EQ(columns[2], (tagCHTABLECOL{2, QStringLiteral("D")}));
    EXPECT_EQ(columns[3], (tagCHTABLECOL{1, QStringLiteral("E")}));
}

// A row the layout could not keep as typed refuses the whole layout, with
// the row and why; the columns stay as they were.
TEST(PlanEditing, ALayoutRowThatCannotBeKeptAsTypedIsRefusedWithItsRow)
{
    testing_support::TestEnvironment env;
    const QStringList types = {QStringLiteral("(none)"), QStringLiteral("Global"), QStringLiteral("User")};
    auto row = [](const QString& t, const char* y) { return std::pair(t, QString::fromUtf8(y)); };
    const std::vector<tagCHTABLECOL> kept = {{1, QStringLiteral("Kept")}};
    struct Case {
        QString title;
        const char* type;
        UINT id;
    };
    const Case cases[] = {
        {QStringLiteral("X"), "nothing", PlanningIds::LayoutTypeUnknown},
        {QStringLiteral("X"), "user", PlanningIds::LayoutTypeUnknown},
        {QStringLiteral("X"), "Global ", PlanningIds::LayoutTypeUnknown},
        {QStringLiteral("a,b"), "User", PlanningIds::LayoutTitleHasComma},
        {QString(QStringLiteral("Po")) + QChar(0) + QStringLiteral("int"), "User", PlanningIds::LayoutTitleHasControl},
        {QStringLiteral("Po\tint"), "User", PlanningIds::LayoutTitleHasControl},
        {QStringLiteral("Po\nint"), "User", PlanningIds::LayoutTitleHasControl},
        // Longer than a column title keeps: refused, never cut.
        {QString(256, QLatin1Char('L')), "User", PlanningIds::LayoutTitleTooLong},
        {QString(5 * 1024 * 1024, QLatin1Char('L')), "User", PlanningIds::LayoutTitleTooLong},
    };
    for (const Case& c : cases) {
        std::vector<tagCHTABLECOL> columns = kept;
        const CoreStatus status =
            LayoutFromRows({row(QStringLiteral("A"), "User"), row(QString(), "User"), row(c.title, c.type),
                            row(QStringLiteral("D"), "Global")},
                           types, columns);
        EXPECT_EQ(status.id(), c.id) << c.title.toStdString();
        if (c.id == PlanningIds::LayoutTypeUnknown) {
            EXPECT_EQ(status.Text(), FormatResString(c.id, {3, QString::fromUtf8(c.type)}));
        } else if (c.id == PlanningIds::LayoutTitleHasControl) {
            EXPECT_EQ(status.Text(), FormatResString(c.id, {3}));
        } else if (c.id == PlanningIds::LayoutTitleTooLong) {
            EXPECT_EQ(status.Text(), QStringLiteral("The label of row 3 is longer than 255 characters, which a column "
                                                    "title of the channel list keeps, and was not taken. Enter a label "
                                                    "of at most 255 characters."));
        }
        EXPECT_EQ(columns, kept) << c.title.toStdString();
    }
}

// A label of 255 characters is a column title as typed.
TEST(PlanEditing, ALabelOfTheLongestLengthIsTaken)
{
    testing_support::TestEnvironment env;
    const QString longest(255, QLatin1Char('L'));
    std::vector<tagCHTABLECOL> columns;
    ASSERT_TRUE(LayoutFromRows({{longest, QStringLiteral("User")}}, {QStringLiteral("(none)"), QStringLiteral("User")},
                               columns)
                    .ok());
    ASSERT_EQ(columns.size(), 1u);
    EXPECT_EQ(columns[0].strTitle, longest);
    EXPECT_TRUE(CheckLayoutTitle(1, longest).ok());
    EXPECT_EQ(CheckLayoutTitle(7, longest + QLatin1Char('x')).id(), PlanningIds::LayoutTitleTooLong);
}

// A pasted text longer than the plan keeps for its column (a sensor ID as
// the sensor list keeps it, 255 characters; an input mode or a subsystem
// as a workbook cell keeps it, 32,767) refuses the paste, with the
// column's title, the piece and its line; the texts of the longest length
// and those the paste does not store are taken.
TEST(PlanEditing, APastedTextLongerThanThePlanKeepsIsRefused)
{
    testing_support::TestEnvironment env;
    CHALVExpPlanList list;
    list.ParseLayout(QStringLiteral("User Channel ID,2,Point,4,Input Mode,6,Subsystem Name,11"));
    const QString id255(255, QLatin1Char('s'));
    const QString cell32767(32767, QLatin1Char('c'));
    const auto line = [](const QString& id, const QString& point, const QString& mode, const QString& subsystem) {
        // Every field ended by a tab, as the plan's copy writes it, so that an
        // empty last field is a field.
        return QStringLiteral("1\t") + id + QLatin1Char('\t') + point + QLatin1Char('\t') + mode + QLatin1Char('\t') +
               subsystem + QStringLiteral("\t\n");
    };
    const QString ok = line(QStringLiteral("A1"), QStringLiteral("p"), QStringLiteral("ICP"), QStringLiteral("Floor"));
    const QString header = QStringLiteral("CH.\tUser Channel ID\tPoint\tInput Mode\tSubsystem Name\n");
    struct Case {
        const char* what;
        QString text;
        QString refusal; // empty: taken
    };
    const Case cases[] = {
        {"the longest texts", header + line(id255, QString(40000, QLatin1Char('p')), cell32767, cell32767), {}},
        {"a long text after an empty line", header + ok + QStringLiteral("\n") + line(id255 + "x", {}, {}, {}), {}},
        {"a long text beyond the plan's rows", header + ok + ok + ok + ok + line(id255 + "x", {}, {}, {}), {}},
        {"a sensor ID of 256", header + ok + line(id255 + "x", {}, {}, {}),
         QStringLiteral("The User Channel ID \"%1...\" on line 3 of the pasted text is longer than 255 characters, "
                        "which the plan keeps. Nothing was pasted.")
             .arg(QString(40, QLatin1Char('s')))},
        {"a sensor ID of 5 MB", header + line(QString(5 * 1024 * 1024, QLatin1Char('s')), {}, {}, {}),
         QStringLiteral("The User Channel ID \"%1...\" on line 2 of the pasted text is longer than 255 characters, "
                        "which the plan keeps. Nothing was pasted.")
             .arg(QString(40, QLatin1Char('s')))},
        {"an input mode of 32,768", header + line({}, {}, cell32767 + "c", {}),
         QStringLiteral("The Input Mode \"%1...\" on line 2 of the pasted text is longer than 32767 characters, "
                        "which the plan keeps. Nothing was pasted.")
             .arg(QString(40, QLatin1Char('c')))},
        {"a subsystem of 32,768", header + ok + line({}, {}, {}, cell32767 + "c"),
         QStringLiteral("The Subsystem Name \"%1...\" on line 3 of the pasted text is longer than 32767 characters, "
                        "which the plan keeps. Nothing was pasted.")
             .arg(QString(40, QLatin1Char('c')))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CHALVExpPlan plan(4);
        const CoreStatus status = CheckPastedPlanTexts(plan, c.text, list.Columns());
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(status.ok()) << status.Text().toStdString();
            continue;
        }
        EXPECT_EQ(status.id(), PlanningIds::PastedPlanTextTooLong);
        EXPECT_EQ(status.Text(), c.refusal);
    }
}

TEST(PlanEditing, NewProjectsTakeTheStoredChannelCount)
{
    testing_support::TestEnvironment env;
    EXPECT_EQ(CExtUFDaqProject().GetMaxChannelCount(), CExtUFDaqProject::kDefaultMaxChannels);
    CHSEARegOptions options;
    ASSERT_TRUE(options.Open());
    options.SetDWord(CExtUFDaqProject::kMaxChannelValue, 48);
    EXPECT_EQ(CExtUFDaqProject().GetMaxChannelCount(), 48);
}

} // namespace
