// Experiment plans, the plan list with its channel-table layout, the row
// contents shared by the editor and the export, and the plan workbook.
#include "core/elements/ZuStringList.h"
#include "core/office/Workbook.h"
#include "core/planning/ExpPlan.h"
#include "core/planning/PlanExport.h"
#include "core/planning/SensorAssignment.h"
#include "core/planning/TLXOmraList.h"
#include "core/planning/UFNodeMap.h"
#include "platform/Archive.h"
#include "platform/Settings.h"
#include "support/StatusTexts.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

// An assignment of one subsystem with the given sensor IDs.
CSensorAssignment Assignment(const QString& subsystem, const QStringList& sensors)
{
    CZuSubsystemTable table;
    table.Add(subsystem);
    CSensorAssignment a(&table);
    // The count is set first, and the loop then fills positions 0 to size - 1 of subsystem 0, the
    // only one in the table.
    a.SetLocalPointCount(0, static_cast<int>(sensors.size()));
    for (int k = 0; k < sensors.size(); ++k)
        a.SetLocalPoint(0, k, sensors[k]);
    return a;
}

// A plan of rows with subsystem "S" and sensors "s<i>" on the given rows.
CHALVExpPlan PlanWith(int rows, const std::vector<int>& used)
{
    // Rows not named in used keep what the constructor gives them. The tests rely on such rows
    // counting as free.
    CHALVExpPlan plan(rows);
    for (int r : used) {
        plan.SetRowSubsystem(r, QStringLiteral("S"));
        plan.SetRowSensor(r, QStringLiteral("s%1").arg(r));
    }
    return plan;
}

QByteArray Store(CObject& object)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    object.Serialize(ar);
    // Closed before the buffer is read, so that no byte the archive still holds is left out of the
    // result.
    ar.Close();
    return buffer.data();
}

// The bytes come by value because QBuffer needs an array it may write to; the caller's copy stays
// as it was. An exception from Serialize passes through to the caller, which the unit list test
// relies on.
void Load(CObject& object, QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    object.Serialize(ar);
}

// ---------------------------------------------------------------- unit lists

// A unit list states its rows and columns; each is bounded by the bytes
// left, so a zero cannot hide a huge other count (a loop over 3.3 billion
// empty rows).
TEST(UnitList, CountsAreBoundedEachOnTheirOwn)
{
    // Builds twelve bytes: rows at offset 0, columns at 4 and a filler number 7 at 8, each as a
    // little-endian 32-bit number.
    auto counts = [](quint32 rows, quint32 columns) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setByteOrder(QDataStream::LittleEndian);
        out << rows << columns << quint32(7);
        return bytes;
    };
    // Each pair has a product that is 0 in 32 bits, the last because 0x10000 times 0x10000 is
    // 2^32. A check of the product alone would let all three pass.
    for (const auto& [rows, columns] : {std::pair<quint32, quint32>{0xC520FFF7u, 0}, {0, 0xC520FFF7u}, {0x10000, 0x10000}}) {
        CTLXOmraList list(3);
        EXPECT_THROW(Load(list, counts(rows, columns)), CArchiveException) << rows << " x " << columns;
        EXPECT_EQ(list.GetSystemNo(), 3) << "unchanged";
    }
    // One row of one text: read into slot 0, position 0.
    QByteArray one = counts(1, 1);
    // Offset 8 is just behind the two counts. The three bytes are the length 2 and the letters U1,
    // so the filler 7 now follows the text.
    one.insert(8, QByteArray("\x02U1", 3));
    CTLXOmraList list;
    Load(list, one);
    EXPECT_EQ(list.GetText(0, 0), "U1");
}

// ---------------------------------------------------------------- plans

TEST(ExpPlan, AddingASubsystemNeedsAFreeRowPerSensor)
{
    std::vector<int> used;
    // r = 0 to 4 gives rows 0 to 4, and r = 5 to 13 gives rows 6 to 14, which makes 14 used rows
    // out of 16.
    for (int r = 0; r < 14; ++r)
        used.push_back(r < 5 ? r : r + 1); // rows 5 and 15 stay free
    CHALVExpPlan plan = PlanWith(16, used);
    ASSERT_EQ(plan.GetUsedRowCount(), 14);
    const CHALVExpPlan before = plan;
    // Three sensors meet two free rows. The refusal must come before anything is written: the two
    // sensors that would fit are not placed either.
    EXPECT_FALSE(plan.AddSubsystem(Assignment(QStringLiteral("Roof"), {"a", "b", "c"}), 0));
    EXPECT_EQ(plan.Rows(), before.Rows());
    EXPECT_TRUE(plan.AddSubsystem(Assignment(QStringLiteral("Roof"), {"a", "b"}), 0));
    tagHALV_SENSORMAP row;
    ASSERT_TRUE(plan.GetRow(5, row));
    EXPECT_EQ(row.strSubsystem, QStringLiteral("Roof"));
    EXPECT_EQ(row.strSensor, QStringLiteral("a"));
    // Nothing in this test sets an input mode; ICP is what a row filled by AddSubsystem ends up
    // with.
    EXPECT_EQ(row.strInputMode, QStringLiteral("ICP"));
    ASSERT_TRUE(plan.GetRow(15, row));
    EXPECT_EQ(row.strSensor, QStringLiteral("b"));
    // Adding it again changes nothing.
    const CHALVExpPlan full = plan;
    // The plan has no free row left by now, so success here shows that a subsystem already present
    // is recognised before room is looked for. The sensors x and y are not taken over.
    EXPECT_TRUE(plan.AddSubsystem(Assignment(QStringLiteral("Roof"), {"x", "y"}), 0));
    EXPECT_EQ(plan.Rows(), full.Rows());
}

TEST(ExpPlan, HalfFilledRowsAreNoRoom)
{
    // Four rows, none used, but two hold only a sensor: two free rows.
    CHALVExpPlan plan(4);
    plan.SetRowSensor(0, QStringLiteral("left"));
    plan.SetRowSensor(1, QStringLiteral("over"));
    // Row count minus used rows would give 4 and let three sensors in. The refusal below shows
    // that free rows are what counts, and there are only 2 of them.
    ASSERT_EQ(plan.GetUsedRowCount(), 0);
    EXPECT_FALSE(plan.AddSubsystem(Assignment(QStringLiteral("Roof"), {"a", "b", "c"}), 0));
    EXPECT_FALSE(plan.HasSubsystem(QStringLiteral("Roof")));
}

TEST(ExpPlan, SwappedRowsKeepTheirNumbers)
{
    CHALVExpPlan plan = PlanWith(8, {2});
    plan.SetRowValue(2, 42);
    // The swap moves sensor, subsystem and value, while nRow stays with the position. Row 5 was
    // free before, so row 2 is free afterwards and still numbered 2.
    plan.SwapRows(2, 5);
    tagHALV_SENSORMAP row;
    plan.GetRow(5, row);
    EXPECT_EQ(row.nRow, 5);
    EXPECT_EQ(row.strSensor, QStringLiteral("s2"));
    EXPECT_EQ(row.nValue, 42);
    plan.GetRow(2, row);
    EXPECT_EQ(row.nRow, 2);
    EXPECT_TRUE(plan.IsRowFree(2));
}

TEST(ExpPlan, ReassigningASubsystemFollowsTheNewSensorList)
{
    testing_support::TestEnvironment env;
    // Rows 0 to 2 of S; rows 3 and 5 free; row 4 holds only a sensor.
    CHALVExpPlan base = PlanWith(6, {0, 1, 2});
    base.SetName(QStringLiteral("Plan 1"));
    base.SetRowSensor(4, QStringLiteral("lone"));

    CHALVExpPlan shorter = base;
    // The result is 1 when the plan was changed and 0 when the new list was refused. With one
    // sensor for three rows, the first row is kept and the other two are freed.
    ASSERT_EQ(shorter.ReassignSubsystem(QStringLiteral("S"), {"n0"}), 1);
    tagHALV_SENSORMAP row;
    shorter.GetRow(0, row);
    EXPECT_EQ(row.strSensor, QStringLiteral("n0"));
    EXPECT_TRUE(shorter.IsRowFree(1));
    EXPECT_TRUE(shorter.IsRowFree(2));

    CHALVExpPlan longer = base;
    // Five sensors need the three rows of S and two more. These are taken in ascending order, so
    // n3 goes to row 3 and n4 to row 4. Unlike AddSubsystem, which passes over a row that holds
    // only a sensor, reassigning overwrites it.
    ASSERT_EQ(longer.ReassignSubsystem(QStringLiteral("S"), {"n0", "n1", "n2", "n3", "n4"}), 1);
    longer.GetRow(3, row);
    EXPECT_EQ(row.strSubsystem, QStringLiteral("S"));
    EXPECT_EQ(row.strSensor, QStringLiteral("n3"));
    longer.GetRow(4, row);
    EXPECT_EQ(row.strSensor, QStringLiteral("n4")) << "a row with only a sensor is taken";
    EXPECT_TRUE(longer.IsRowFree(5));

    CHALVExpPlan tooLong = base;
    // Seven sensors cannot fit into six rows, even with the row that holds only a sensor. The plan
    // stays as it was.
    EXPECT_EQ(tooLong.ReassignSubsystem(QStringLiteral("S"), {"a", "b", "c", "d", "e", "f", "g"}), 0);
    EXPECT_EQ(tooLong.Rows(), base.Rows());
    // Exactly one message: the two reassignments that succeeded showed none, and the refused one
    // names its plan.
    ASSERT_EQ(env.ui().Calls().size(), 1u);
    EXPECT_TRUE(env.ui().Calls()[0].text.contains(QStringLiteral("Plan 1")));
}

TEST(ExpPlan, AVersionOnePlanLoadsWithValueZero)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        CArchive ar(&buffer, CArchive::store);
        ar << BYTE(1) << QString() << QStringLiteral("Old") << QStringLiteral("note");
        // The explicit type fixes the count at four bytes; a different integer type would shift
        // everything behind it.
        ar << std::int32_t(2);
        // Each row is a number and four texts without a value, so the loader has to supply the
        // value itself.
        for (std::int32_t r = 0; r < 2; ++r)
            ar << r << QStringLiteral("id%1").arg(r) << QStringLiteral("S") << QString() << QStringLiteral("ICP");
        ar.Close();
    }
    CHALVExpPlan plan;
    Load(plan, bytes);
    EXPECT_EQ(plan.GetName(), QStringLiteral("Old"));
    EXPECT_EQ(plan.GetComment(), QStringLiteral("note"));
    ASSERT_EQ(plan.GetRowCount(), 2);
    // Zero is particular to old plans: a fresh row holds -1, as the last check of this test shows.
    for (const tagHALV_SENSORMAP& r : plan.Rows())
        EXPECT_EQ(r.nValue, 0);
    EXPECT_EQ(plan.Rows()[1].strSensor, QStringLiteral("id1"));

    // Version 2 round-trips every field.
    CHALVExpPlan stored = PlanWith(3, {1});
    stored.SetName(QStringLiteral("P"));
    stored.SetRowValue(1, 7);
    stored.SetRowThirdText(1, QStringLiteral("third"));
    CHALVExpPlan read;
    // The target starts as a default plan, so its row count has to come from the bytes as well.
    Load(read, Store(stored));
    EXPECT_EQ(read.Rows(), stored.Rows());
    EXPECT_EQ(read.Rows()[0].nValue, -1);
}

// ---------------------------------------------------------------- plan list

TEST(ExpPlanList, TheDefaultLayoutRoundTripsExactly)
{
    testing_support::TestEnvironment env;
    CHALVExpPlanList list;
    ASSERT_EQ(list.Columns().size(), 12u);
    // The default IDs run from 1 to 12 in order, so index i holds ID i + 1, and the title "unit"
    // at index 9 belongs to ID 10.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(list.Columns()[static_cast<std::size_t>(i)].nID, i + 1);
    EXPECT_EQ(list.Columns()[9].strTitle, QStringLiteral("unit"));
    EXPECT_EQ(list.LayoutText(), QString::fromLatin1(CHALVExpPlanList::kDefaultLayout));
    list.SaveLayout();
    CHSEARegOptions options;
    // The settings are read directly, not through a second list, so the stored text itself is
    // compared. A missing value turns into an empty text and fails the comparison.
    ASSERT_TRUE(options.Open());
    EXPECT_EQ(options.GetString("HALV_CHTABLECOL").value_or(QString()),
              QString::fromLatin1(CHALVExpPlanList::kDefaultLayout));
}

TEST(ExpPlanList, LayoutTextsAreReadUpToTheirFirstIncompletePair)
{
    testing_support::TestEnvironment env;
    CHALVExpPlanList list;
    // A layout text is a run of title and ID pairs. In the second case the last title lacks its ID
    // and is dropped. In the third the empty title ends the reading, so even the complete pair
    // Local#,12 behind it is lost.
    const struct {
        const char* text;
        std::vector<tagCHTABLECOL> columns;
    } cases[] = {
        {"Point,4,Global#,1", {{4, "Point"}, {1, "Global#"}}},
        {"Point,4,Global#", {{4, "Point"}}},
        {"Point,4,,5,Local#,12", {{4, "Point"}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        // One list serves all cases, so each parse must replace the columns of the one before; the
        // empty text has to leave none.
        list.ParseLayout(QString::fromLatin1(c.text));
        EXPECT_EQ(list.Columns(), c.columns) << c.text;
    }
}

TEST(ExpPlanList, ALongStoredLayoutIsReadWhole)
{
    testing_support::TestEnvironment env;
    QString text;
    // Writes 40 pairs, with a comma before each one but the first. The IDs wrap round within 1 to
    // 12: number 11 gets ID 12 and number 12 gets ID 1.
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("%1Column title number %2,%3").arg(i ? "," : "").arg(i).arg(i % 12 + 1);
    // Guards the test itself: a text of 256 characters or fewer would not show that a long one is
    // read whole.
    ASSERT_GT(text.size(), 256);
    {
        CHSEARegOptions options;
        ASSERT_TRUE(options.Open());
        options.SetString("HALV_CHTABLECOL", text.toUtf8().constData());
    }
    // The constructor reads the stored layout, so the settings have to be written before the list
    // is made.
    CHALVExpPlanList list;
    EXPECT_EQ(list.Columns().size(), 40u);
    EXPECT_EQ(list.LayoutText(), text);
}

TEST(ExpPlanList, TitlesHoldNoComma)
{
    EXPECT_TRUE(CHALVExpPlanList::IsValidTitle(QStringLiteral("Point")));
    // The comma separates the fields of a layout text. Stored with ID 4, this title would read
    // back as the three fields "Point", " x" and "4".
    EXPECT_FALSE(CHALVExpPlanList::IsValidTitle(QStringLiteral("Point, x")));
    EXPECT_FALSE(CHALVExpPlanList::IsValidTitle(QString()));
}

TEST(ExpPlanList, NewPlansAreNamedUniquely)
{
    testing_support::TestEnvironment env;
    CHALVExpPlanList list;
    EXPECT_EQ(list.AddPlan(4)->GetName(), QStringLiteral("Plan 1"));
    EXPECT_EQ(list.AddPlan(4)->GetName(), QStringLiteral("Plan 2"));
    const QString name = QStringLiteral("Plan 1");
    // A given name that is taken gets a number appended, so "Plan 1" becomes "Plan 1 1".
    EXPECT_EQ(list.AddPlan(4, &name)->GetName(), QStringLiteral("Plan 1 1"));
    EXPECT_EQ(list.RemovePlan(QStringLiteral("Plan 1")), 1);
    // The number is not derived from the count: two plans are left, but the freed name "Plan 1" is
    // used again instead of "Plan 3".
    EXPECT_EQ(list.AddPlan(4)->GetName(), QStringLiteral("Plan 1"));
    // Three plans are left, at indexes 0 to 2, so 3 is the first index past the end. The swap
    // reports 0.
    EXPECT_EQ(list.SwapPlans(0, 3), 0);
    EXPECT_EQ(list.GetPlan(-1), nullptr);
}

TEST(ExpPlanList, AVersionOneListKeepsTheStoredLayout)
{
    testing_support::TestEnvironment env;
    {
        CHSEARegOptions options;
        ASSERT_TRUE(options.Open());
        options.SetString("HALV_CHTABLECOL", "Point,4,Local#,12");
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        CArchive ar(&buffer, CArchive::store);
        // A version 1 list is its version byte and the plan count, with no columns.
        ar << BYTE(1) << std::int32_t(0);
        ar.Close();
    }
    CHALVExpPlanList list;
    // This plan must be gone after loading, which shows that a load replaces the plans and does
    // not append to them.
    list.AddPlan(2);
    Load(list, bytes);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.LayoutText(), QStringLiteral("Point,4,Local#,12"));

    // Version 2 carries its own columns and plans.
    CHALVExpPlanList stored;
    stored.ParseLayout(QStringLiteral("Global#,1,unit,10"));
    stored.AddPlan(3)->SetComment(QStringLiteral("c"));
    CHALVExpPlanList read;
    // The settings still hold the layout "Point,4,Local#,12", so the columns checked next can only
    // come from the bytes.
    Load(read, Store(stored));
    EXPECT_EQ(read.LayoutText(), QStringLiteral("Global#,1,unit,10"));
    ASSERT_EQ(read.GetCount(), 1);
    EXPECT_EQ(read.GetPlan(0)->GetComment(), QStringLiteral("c"));
    EXPECT_EQ(read.GetPlan(0)->GetRowCount(), 3);
}

// ---------------------------------------------------------------- row contents and export

struct RowFixture {
    RowFixture()
    {
        CZuSubsystemTable table;
        table.Add(QStringLiteral("Floor"));
        table.Add(QStringLiteral("Cabin"));
        assignment.AddSubsystems(&table);
        // The index is looked up by name, so the fixture does not depend on the order in which the
        // assignment keeps its subsystems.
        const int floor = assignment.FindSubsystem(QStringLiteral("Floor"));
        assignment.SetLocalPointCount(floor, 3);
        for (int k = 0; k < 3; ++k)
            assignment.SetLocalPoint(floor, k, QStringLiteral("F%1").arg(k));
        // The local index counts from 0: index 2 is the third point, F2, which the cells show as
        // 03.
        CUFNode node(QStringLiteral("Floor"), 2);
        nodes.AddNode(node); // number 1
        // The context points at members of this same object, so a fixture must not be copied: the
        // copy's context would still refer to the original.
        context.assignment = &assignment;
        context.nodes = &nodes;
        context.isStructure = [](const QString& s) { return s == QStringLiteral("Floor"); };
        // The star shows which cells use the display name: column 4 does, while column 11 shows
        // the stored name.
        context.displayName = [](const QString& s) { return s + QStringLiteral("*"); };
        context.sensitivity = [](const QString& id) { return id == QStringLiteral("F2") ? 10.0 : 0.0; };
        row.strSensor = QStringLiteral("F2");
        row.strSubsystem = QStringLiteral("Floor");
    }
    CSensorAssignment assignment;
    CUFNodeMap nodes;
    PlanRowContext context;
    tagHALV_SENSORMAP row;
};

TEST(PlanRows, CellsFollowTheColumnIds)
{
    RowFixture f;
    // Pairs of column ID and expected text for sensor F2 of Floor. Column 1 is its node number,
    // found through the local index, and column 12 is that index plus one in two digits. The
    // unknown ID 0 gives an empty text.
    const std::pair<int, const char*> cells[] = {
        {1, "1"}, {2, "F2"}, {3, "Vibration"}, {4, "Floor*:03"}, {5, ""}, {6, "ICP"}, {7, "Acceleration"},
        {8, "mV"}, {9, "10"}, {10, "mV/(m/s2)"}, {11, "Floor"}, {12, "03"}, {0, ""},
    };
    for (const auto& [id, text] : cells)
        EXPECT_EQ(PlanRowCell(f.row, id, f.context), QString::fromUtf8(text)) << id;
    f.context.reverseSensitivity = TRUE;
    // The reciprocal of 10 is 0.1, written in scientific form and padded to ten characters. The
    // unit is turned round with it.
    EXPECT_EQ(PlanRowCell(f.row, 9, f.context), QStringLiteral("  1.00e-01"));
    EXPECT_EQ(PlanRowCell(f.row, 10, f.context), QStringLiteral("(m/s2)/mV"));
    // A row without a subsystem shows nothing; a cavity reads as acoustic.
    tagHALV_SENSORMAP half;
    half.strSensor = QStringLiteral("F2");
    EXPECT_EQ(PlanRowCell(half, 2, f.context), QString());
    tagHALV_SENSORMAP cabin;
    cabin.strSensor = QStringLiteral("M1");
    cabin.strSubsystem = QStringLiteral("Cabin");
    EXPECT_EQ(PlanRowCell(cabin, 3, f.context), QStringLiteral("Acoustic"));
    // The reversed sensitivity set above is still in force, hence Pa/mV and not mV/Pa.
    EXPECT_EQ(PlanRowCell(cabin, 10, f.context), QStringLiteral("Pa/mV"));
    EXPECT_EQ(PlanRowCell(cabin, 12, f.context), QString()) << "a sensor outside the assignment";
    EXPECT_EQ(PlanRowCell(cabin, 1, f.context), QString());
}

TEST(PlanRows, SheetNamesAreCleanedAndKeptUnique)
{
    const QStringList used = {QStringLiteral("Sheet1"), QStringLiteral("SS List"), QStringLiteral("Run 12 front")};
    // Characters a sheet name may not hold are removed, not replaced: the slash leaves 12, and the
    // colon and the brackets vanish.
    EXPECT_EQ(PlanSheetName(QStringLiteral("Run 1/2: [front]"), {}), QStringLiteral("Run 12 front"));
    EXPECT_EQ(PlanSheetName(QStringLiteral("Run 1/2: [front]"), used), QStringLiteral("Run 12 front 2"));
    EXPECT_EQ(PlanSheetName(QStringLiteral("[]:"), {}), QStringLiteral("Plan"));
    // Names are compared without regard to case, as Excel does, but the new name keeps its own
    // spelling.
    EXPECT_EQ(PlanSheetName(QStringLiteral("ss list"), used), QStringLiteral("ss list 2"));
    const QString longName(40, QLatin1Char('x'));
    const QString first = PlanSheetName(longName, {});
    EXPECT_EQ(first.size(), 31);
    const QString second = PlanSheetName(longName, {first});
    // The suffix counts towards the limit of 31 characters, so the name is cut to 29 to make room
    // for " 2".
    EXPECT_EQ(second, QString(29, QLatin1Char('x')) + QStringLiteral(" 2"));
}

TEST(PlanRows, TheExportWritesTheSubsystemListAndOneSheetPerPlan)
{
    testing_support::TestEnvironment env;
    RowFixture f;
    CHALVExpPlanList list;
    list.ParseLayout(QStringLiteral("User Channel ID,2,Subsystem Name,11,Local#,12"));
    CHALVExpPlan* a = list.AddPlan(2);
    a->SetName(QStringLiteral("Run 1/2: [front]"));
    a->SetComment(QStringLiteral("first run"));
    // Only the second row is filled, so the sheet must show a gap before it and still number it as
    // channel 2.
    a->SetRowSensor(1, QStringLiteral("F2"));
    a->SetRowSubsystem(1, QStringLiteral("Floor"));
    CHALVExpPlan* b = list.AddPlan(1);
    // This is what the first plan's name becomes once cleaned, so the second sheet needs a suffix.
    b->SetName(QStringLiteral("Run 12 front"));
    CExportExpPlanToExcel exporter(list, f.context);
    exporter.SetPlans({0, 1});
    exporter.SetSubsystems({{QStringLiteral("Floor"), QStringLiteral("F"), 12.5}});
    const QString path = QDir(env.tempPath()).filePath(QStringLiteral("plans.xlsx"));
    ASSERT_TRUE(exporter.Export(path).ok());

    const Workbook book = ReadWorkbookFile(path);
    ASSERT_EQ(book.sheets.size(), 4u);
    EXPECT_EQ(book.sheets[1].Name(), QStringLiteral("SS List"));
    EXPECT_EQ(book.sheets[2].Name(), QStringLiteral("Run 12 front"));
    EXPECT_EQ(book.sheets[3].Name(), QStringLiteral("Run 12 front 2"));
    const WorkbookSheet& list0 = book.sheets[1];
    // Cell gives a null pointer for a cell that was not written, so one is checked before the
    // texts are read.
    ASSERT_NE(list0.Cell(5, 4), nullptr);
    EXPECT_EQ(list0.Cell(5, 3)->Text(), QStringLiteral("Floor"));
    EXPECT_EQ(list0.Cell(5, 4)->Text(), QStringLiteral("F"));
    EXPECT_EQ(list0.Cell(5, 5)->Text(), QStringLiteral("12.5"));
    const WorkbookSheet& sheet = book.sheets[2];
    EXPECT_EQ(sheet.Cell(2, 3)->Text(), QStringLiteral("Run 1/2: [front]"));
    EXPECT_EQ(sheet.Cell(2, 4)->Text(), QStringLiteral("first run"));
    // The header fills B to E: "CH." and the three layout titles.
    EXPECT_EQ(sheet.Cell(4, 2)->Text(), QStringLiteral("CH."));
    EXPECT_EQ(sheet.Cell(4, 3)->Text(), QStringLiteral("User Channel ID"));
    EXPECT_EQ(sheet.Cell(4, 5)->Text(), QStringLiteral("Local#"));
    EXPECT_EQ(sheet.Cell(4, 6), nullptr);
    // Plan rows start at sheet row 5, so row index 1 lands on row 6 with channel number 2.
    EXPECT_EQ(sheet.Cell(6, 2)->Text(), QStringLiteral("2"));
    EXPECT_EQ(sheet.Cell(6, 3)->Text(), QStringLiteral("F2"));
    EXPECT_EQ(sheet.Cell(6, 4)->Text(), QStringLiteral("Floor"));
    EXPECT_EQ(sheet.Cell(6, 5)->Text(), QStringLiteral("03"));
    EXPECT_EQ(sheet.Cell(5, 3), nullptr) << "an empty row";
}

// A text a workbook cell cannot hold fails the plan export, naming the
// sheet, row and column, and no workbook is written: a plan's name or
// comment, an older project's plan row, a layout title from the settings.
TEST(PlanRows, TheExportRefusesATextNoCellHoldsAndWritesNothing)
{
    testing_support::TestEnvironment env;
    RowFixture f;
    // Two characters above the 32767 that a cell can hold.
    const QString over(32769, QLatin1Char('x'));
    const QString sheet(31, QLatin1Char('x'));
    struct Case {
        const char* what;
        std::function<void(CHALVExpPlanList&, const QString&)> set;
        bool nameIsText; // the sheet is named after the long text
        int row, col;
    };
    // The last two numbers are the sheet row and column of the refused cell. The sensor of row
    // index 1 sits at 5 + 1 = 6, column 3, and the third layout title at row 4, column 5, behind
    // "CH." in column 2.
    const std::vector<Case> cases = {
        {"a plan's name", [](CHALVExpPlanList& l, const QString& t) { l.GetPlan(0)->SetName(t); }, true, 2, 3},
        {"a plan's comment", [](CHALVExpPlanList& l, const QString& t) { l.GetPlan(0)->SetComment(t); }, false, 2, 4},
        {"a row's sensor", [](CHALVExpPlanList& l, const QString& t) { l.GetPlan(0)->SetRowSensor(1, t); }, false, 6, 3},
        {"a row's subsystem",
         [](CHALVExpPlanList& l, const QString& t) {
             l.GetPlan(0)->SetRowSensor(0, QStringLiteral("F0"));
             l.GetPlan(0)->SetRowSubsystem(0, t);
         },
         false, 5, 4},
        {"a layout title", [](CHALVExpPlanList& l, const QString& t) { l.Columns()[2].strTitle = t; }, false, 4, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new list for each case, so that the long text of one case does not reach the next.
        CHALVExpPlanList list;
        list.ParseLayout(QStringLiteral("User Channel ID,2,Subsystem Name,11,Local#,12"));
        CHALVExpPlan* plan = list.AddPlan(2);
        plan->SetName(QStringLiteral("Run"));
        plan->SetRowSensor(1, QStringLiteral("F2"));
        plan->SetRowSubsystem(1, QStringLiteral("Floor"));
        // Runs after the valid texts are in place, so the long text is the only one that can be
        // refused.
        c.set(list, over);
        CExportExpPlanToExcel exporter(list, f.context);
        exporter.SetPlans({0});
        const QString path = QDir(env.tempPath()).filePath(QStringLiteral("plans.xlsx"));
        const CoreStatus written = exporter.Export(path);
        ASSERT_FALSE(written.ok());
        EXPECT_EQ(testing_support::ToldTexts(written),
                  std::vector<QString>{QStringLiteral("The workbook %1 was not written: the text for sheet \"%2\", row %3, column %4 has "
                                 "32769 characters, more than the 32767 a workbook cell holds.")
                      .arg(path, c.nameIsText ? sheet : QStringLiteral("Run"))
                      .arg(c.row)
                      .arg(c.col)});
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

} // namespace
