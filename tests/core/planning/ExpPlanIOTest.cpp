// The plan workbook, the text block of a plan and applying a plan to the
// channel database and the sensor bundles.
#include "core/channels/Sensor.h"
#include "core/office/Workbook.h"
#include "core/planning/ExpPlanIO.h"
#include "core/planning/PlanApply.h"
#include "core/planning/PlanEditing.h"
#include "support/FakePlanningRoot.h"
#include "support/StatusTexts.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

namespace {

using FakeRoot = testing_support::FakePlanningRoot;
using testing_support::ToldTexts;

// A 16-channel project: list 0 with units on slot 0 (U1, U2) and slot 1
// (U5), list 4 with one unit; a plan "Run 1/2" of list 0 with Floor (3
// points) and Roof (1 point), and an empty plan "B" of list 4.
void Fill(FakeRoot& root)
{
    // A list's SetText takes slot, position and text, both counted from 0. Each slot has four
    // positions and each unit two channels, so a unit starts at plan row 8 * slot + 2 * position:
    // U2 at row 2, U5 at row 8.
    CTLXOmraListOwner lists;
    lists.push_back(std::make_unique<CTLXOmraList>(0));
    lists[0]->SetText(0, 0, QStringLiteral("U1"));
    lists[0]->SetText(0, 1, QStringLiteral("U2"));
    lists[0]->SetText(1, 0, QStringLiteral("U5"));
    lists.push_back(std::make_unique<CTLXOmraList>(4));
    lists[1]->SetText(0, 3, QStringLiteral("W4"));
    root.SetOmraLists(std::move(lists));
    root.SetPoints("Floor", {"A-1", "A-2", "A-3"});
    root.SetPoints("Roof", {"R-1"});
    const QString name = QStringLiteral("Run 1/2");
    CTLXSensorMap* plan = root.maps.AddMap(0, &name);
    plan->SetComment(QStringLiteral("first run"));
    // The points must be set before this, since the plan copies in what the assignment holds. A
    // subsystem starts on a fresh unit: Floor takes rows 0 to 2, row 3 stays empty and Roof's R-1
    // lands on row 4. The sheet and text tests below count on that gap.
    plan->AddSubsystem(root.assignment, root.assignment.FindSubsystem("Floor"));
    plan->AddSubsystem(root.assignment, root.assignment.FindSubsystem("Roof"));
    const QString b = QStringLiteral("B");
    // The plan stays with root.maps; it has no sensors, so what it adds to an export is its line
    // in the plan list and a sheet of its own.
    root.maps.AddMap(4, &b);
}

// Rows and columns are those of the sheet, counted from 1 as in C3 for row 3, column 3. A missing
// sheet gives a marker text, so an expectation of "" cannot pass by accident when the sheet itself
// is absent; a missing cell and an empty one both read as "".
QString CellOf(const Workbook& book, const QString& sheet, int row, int col)
{
    const int i = book.FindSheet(sheet);
    if (i < 0)
        return QStringLiteral("<no sheet>");
    const WorkbookCell* c = book.sheets[static_cast<std::size_t>(i)].Cell(row, col);
    return c ? c->Text() : QString();
}

// Sensor/subsystem of every used row of every plan, with its name and
// system number.
QStringList PlanningOf(const FakeRoot& root)
{
    // The result is a flat list of lines, so two projects compare with one EXPECT_EQ and a failure
    // prints the lines that differ. Anything an import may change has to appear here, or the
    // "unchanged" tests would not notice it.
    QStringList out;
    out << QString::number(root.channels);
    for (const CTLXOmraList* l : root.GetOmraLists()) {
        out << QStringLiteral("list %1").arg(l->GetSystemNo());
        // The position is written with the text, so a unit that moved to another slot shows as a
        // difference. Empty positions are left out.
        for (int s = 0; s < 32; ++s)
            for (int p = 0; p < 4; ++p)
                if (!l->GetText(s, p).isEmpty())
                    out << QStringLiteral("%1,%2=%3").arg(s).arg(p).arg(l->GetText(s, p));
    }
    // A subsystem without points still gives a line, such as "Dash:", so emptied and absent
    // subsystems are told apart.
    for (int i = 0; i < root.assignment.GetCount(); ++i)
        out << root.assignment.GetSubsystemName(i) + ":" + root.Points(root.assignment.GetSubsystemName(i)).join(",");
    for (int i = 0; i < root.maps.GetCount(); ++i) {
        const CTLXSensorMap* m = root.maps.GetMap(i);
        out << QStringLiteral("plan %1 (%2) %3 units %4").arg(m->GetName()).arg(m->GetSystemNo()).arg(m->GetComment())
                   .arg(m->GetUnitCount());
        for (int r = 0; r < m->GetRowArraySize(); ++r) {
            tagSENSORMAP row;
            m->GetRow(r, row);
            // A row counts as used when either field is set, so a row left with a sensor and no
            // subsystem would show up here. The row index leads the line, which makes a shifted
            // plan differ as well.
            if (!row.strSensor.isEmpty() || !row.strSubsystem.isEmpty())
                out << QStringLiteral("%1 %2 %3/%4").arg(r).arg(row.strUnit, row.strSensor, row.strSubsystem);
        }
    }
    return out;
}

// A file that cannot be opened gives the same empty array as an empty file, so callers first
// assert that the file was written.
QByteArray BytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// GoogleTest builds a new fixture for each test, so files and planning do not carry over. Members
// are destroyed in reverse order: root goes first, then the folder with its files, and env
// outlives both.
class ExpPlanIOTest : public ::testing::Test {
protected:
    testing_support::TestEnvironment env;
    QTemporaryDir dir;
    FakeRoot root;
};

} // namespace

TEST_F(ExpPlanIOTest, ExportLaysOutTheFourKindsOfSheet)
{
    // The expected cells below are worked out from this planning, so a change in Fill changes the
    // numbers in this test and in the others that call it.
    Fill(root);
    const QString path = dir.filePath("plans.xlsx");
    ASSERT_TRUE(CExpPlanIO(root).Export(path).ok());
    const Workbook book = ReadWorkbookFile(path);
    // Four fixed sheets (Sheet1, OMRAs, Local Points and Exp. Plans) plus one for each of the two
    // plans.
    ASSERT_EQ(book.sheets.size(), 6u);
    EXPECT_EQ(book.sheets[0].Name(), "Sheet1");
    // A sheet name cannot hold a slash, so it is dropped here; the plan list further down still
    // gives the full name "Run 1/2".
    EXPECT_EQ(book.sheets[4].Name(), "Run 12");
    EXPECT_EQ(book.sheets[5].Name(), "B");

    const QString omras = QStringLiteral("OMRAs");
    EXPECT_EQ(CellOf(book, omras, 3, 2), "Max CH#");
    EXPECT_EQ(CellOf(book, omras, 3, 3), "16");
    EXPECT_EQ(CellOf(book, omras, 4, 2), "Max TLX Slot#");
    // The slot count follows from the channels: four units of two channels make 8 to a slot, and
    // 16 / 8 = 2.
    EXPECT_EQ(CellOf(book, omras, 4, 3), "2");
    // Each entry is {row, column} and the text expected there. A list takes a heading row with its
    // system number, one row per slot and a blank row: list 0 fills rows 6 to 8, row 9 is blank
    // and list 4 starts at row 10. W4 is position 3 of slot 0, hence row 11, column 3 + 3 = 6.
    const std::vector<std::pair<std::pair<int, int>, QString>> units = {
        {{6, 2}, "0"}, {{6, 3}, "OMRA #1"}, {{6, 6}, "OMRA #4"}, {{7, 2}, "Slot 1"}, {{7, 3}, "U1"},
        {{7, 4}, "U2"}, {{8, 2}, "Slot 2"}, {{8, 3}, "U5"}, {{9, 2}, ""},
        {{10, 2}, "4"}, {{11, 6}, "W4"}, {{12, 2}, "Slot 2"}, {{13, 2}, ""}};
    for (const auto& [at, text] : units)
        EXPECT_EQ(CellOf(book, omras, at.first, at.second), text) << at.first << "," << at.second;

    // Point n of a subsystem stands in column 2 + n, so LP#60 is in column 62 and Floor's third
    // point, A-3, in column 5. Dash has a row although Fill gives it no points.
    const QString lp = QStringLiteral("Local Points");
    EXPECT_EQ(CellOf(book, lp, 2, 2), "Subsystem");
    EXPECT_EQ(CellOf(book, lp, 2, 3), "LP#01");
    EXPECT_EQ(CellOf(book, lp, 2, 62), "LP#60");
    EXPECT_EQ(CellOf(book, lp, 3, 2), "Dash");
    EXPECT_EQ(CellOf(book, lp, 4, 2), "Floor");
    EXPECT_EQ(CellOf(book, lp, 4, 5), "A-3");

    const QString list = QStringLiteral("Exp. Plans");
    const QStringList head = {"Name", "OMRA", "CH", "Group", "Comments"};
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(CellOf(book, list, 2, 2 + c), head[c]);
    // The unit list of the plan has three units (U1, U2, U5), which makes 6 channels at two each.
    // "Group" holds the system number of the list, 0 here and 4 for plan B below.
    const QStringList first = {"Run 1/2", "3", "6", "0", "first run"};
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(CellOf(book, list, 3, 2 + c), first[c]);
    EXPECT_EQ(CellOf(book, list, 4, 5), "4");

    // One block of 32 rows (columns 2 to 6) for 16 channels.
    const QString sheet = QStringLiteral("Run 12");
    // Plan row r is sheet row 3 + r. Slot and unit are written where they start, the channel
    // number on every row. Row 6 is the gap after Floor's three points, and row 34 (r = 31) still
    // has its channel number because a block is laid out in full, though 16 channels end at r =
    // 15.
    const std::vector<std::pair<std::pair<int, int>, QString>> cells = {
        {{3, 2}, "Slot 1"}, {{3, 3}, "U1"}, {{3, 4}, "1"}, {{3, 5}, "A-1"}, {{3, 6}, "Floor"},
        {{4, 2}, ""}, {{4, 3}, ""}, {{4, 4}, "2"}, {{4, 5}, "A-2"}, {{5, 3}, "U2"}, {{5, 5}, "A-3"},
        {{6, 5}, ""}, {{7, 5}, "R-1"}, {{7, 6}, "Roof"}, {{11, 2}, "Slot 2"}, {{11, 3}, "U5"},
        {{34, 2}, ""}, {{34, 4}, "2"}, {{35, 4}, ""}, {{3, 7}, ""}};
    for (const auto& [at, text] : cells)
        EXPECT_EQ(CellOf(book, sheet, at.first, at.second), text) << at.first << "," << at.second;
}

TEST_F(ExpPlanIOTest, WrittenWorkbookReadsBackToTheSamePlanning)
{
    // The snapshot is taken before the export and compared with a second project, so it covers
    // writing and reading together.
    Fill(root);
    const QStringList before = PlanningOf(root);
    const QString path = dir.filePath("plans.xlsx");
    ASSERT_TRUE(CExpPlanIO(root).Export(path).ok());

    // The target starts with other values for what the workbook gives: another channel count,
    // another Floor point and a Dash point the source lacks. An import that merged instead of
    // replacing would leave one of them behind.
    FakeRoot other;
    other.channels = 64;
    other.SetPoints("Floor", {"gone"});
    other.SetPoints("Dash", {"D-1"});
    CExpPlanIO io(other);
    // The counts of what was imported start at zero and are filled by Import, so they are read
    // from the same object that ran it.
    EXPECT_EQ(io.GetImported().plans, 0);
    ASSERT_TRUE(io.Import(path).ok());
    // Both counts come from the workbook's OMRAs sheet; the target had 64 channels before.
    EXPECT_EQ(io.GetChannelCount(), 16);
    EXPECT_EQ(io.GetSlotCount(), 2);
    // What was read: the two plans, lists 0 and 4, and Dash, Floor and Roof.
    EXPECT_EQ(io.GetImported().plans, 2);
    EXPECT_EQ(io.GetImported().unitLists, 2);
    EXPECT_EQ(io.GetImported().subsystems, 3);
    // Dash is listed with no points: emptied.
    EXPECT_EQ(PlanningOf(other), before);
}

TEST_F(ExpPlanIOTest, AFailedImportLeavesTheProjectUnchanged)
{
    Fill(root);
    const QString path = dir.filePath("plans.xlsx");
    ASSERT_TRUE(CExpPlanIO(root).Export(path).ok());
    // One good workbook serves as the base; each case damages a copy, so a failure can come from
    // that one change alone.
    Workbook book = ReadWorkbookFile(path);

    // The target has contents of its own that differ from the workbook's, so an import that
    // applied some sheets before failing on a later one would show in the snapshot.
    FakeRoot target;
    target.channels = 32;
    target.SetPoints("Roof", {"keep"});
    const QString kept = QStringLiteral("Kept");
    target.maps.AddMap(0, &kept);
    const QStringList before = PlanningOf(target);

    struct Case {
        const char* what;
        // Edits the copy of the workbook in place before it is written to disk.
        std::function<void(Workbook&)> damage;
        QString message;
        QString detail; // the reason below the message, naming the workbook
    };
    // Returns an edit that overwrites column 3 of the OMRAs sheet: row 3 is the channel count, row
    // 4 the slot count. The inner lambda captures by value because it runs after this call has
    // returned; the text must outlive it, which string literals do.
    const auto countCell = [](int row, const char* text) {
        return [row, text](Workbook& b) { b.sheets[static_cast<std::size_t>(b.FindSheet("OMRAs"))].SetText(row, 3, text); };
    };
    // The same function names the file that is written and the file expected in the detail, so the
    // two cannot drift apart. An empty count gives the file name ".xlsx".
    const auto fileOf = [this](const char* what) { return dir.filePath(QStringLiteral("%1.xlsx").arg(QString::fromLatin1(what))); };
    const auto channelsOutside = [&](const char* what, const char* text) {
        return QStringLiteral("The workbook %1 gives \"%2\" as the channel count (sheet \"OMRAs\", cell C3); an acquisition "
                              "system has from 1 to 32768 channels.")
            .arg(fileOf(what), QString::fromLatin1(text));
    };
    // The "no plan sheet" case removes the sheet of the second plan, so the first plan is complete
    // and must still not reach the target. Missing sheets give no detail, while bad counts give
    // one that quotes the cell's text as it stands.
    std::vector<Case> cases = {
        {"no plan list", [](Workbook& b) { b.sheets.erase(b.sheets.begin() + b.FindSheet("Exp. Plans")); },
         "The excel worksheet is not found.\n[Exp. Plans]", {}},
        {"no plan sheet", [](Workbook& b) { b.sheets.erase(b.sheets.begin() + b.FindSheet("B")); },
         "The excel worksheet is not found.\n[B]", {}},
        {"no local points", [](Workbook& b) { b.sheets.erase(b.sheets.begin() + b.FindSheet("Local Points")); },
         "The excel worksheet is not found.\n[Local Points]", {}},
        {"bad channel count", countCell(3, "x"), "Invalid Max Ch#.", channelsOutside("bad channel count", "x")},
        {"bad slot count", countCell(4, "-2"), "Invalid Max TLX Slot#.",
         QStringLiteral("The workbook %1 gives \"-2\" as the slot count (sheet \"OMRAs\", cell C4); it must be 1 or more.")
             .arg(fileOf("bad slot count"))},
    };
    // No count at all, none above 0, or more channels than an acquisition
    // system can number (32768): the Part's text, then the workbook, the
    // count as it gives it and the bounds.
    for (const char* count : {"0", "-1", "-5", "", "32769", "40000", "2147483647", "99999999999999999999", "100000000"})
        cases.push_back({count, countCell(3, count), "Invalid Max Ch#.", channelsOutside(count, count)});
    // The same target is used for all cases; this works because each import has to leave it as it
    // was.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Workbook damaged = book;
        c.damage(damaged);
        const QString broken = fileOf(c.what);
        // The damaged workbook goes through a real file, so the import runs its usual path and has
        // a file name to report.
        WriteXlsxFile(damaged, broken);
        const CoreStatus read = CExpPlanIO(target).Import(broken);
        EXPECT_FALSE(read.ok());
        // The comparison is of the whole list of messages, so a second message would fail the test
        // too.
        EXPECT_EQ(ToldTexts(read), std::vector<QString>({c.message}));
        EXPECT_EQ(read.Detail(), c.detail);
        EXPECT_EQ(PlanningOf(target), before);
    }
    // A file that cannot be read is named, with why below.
    const QString missing = dir.filePath("missing.xlsx");
    // Nothing was ever written to this path. The message names the workbook and the reason is kept
    // apart in the detail, as the next checks require.
    const CoreStatus read = CExpPlanIO(target).Import(missing);
    EXPECT_FALSE(read.ok());
    EXPECT_EQ(ToldTexts(read), std::vector<QString>({QStringLiteral("The workbook %1 could not be read.").arg(missing)}));
    EXPECT_FALSE(read.Detail().isEmpty());
    EXPECT_FALSE(read.Detail().contains(missing)) << "the reason alone: the message names the file";
}

TEST_F(ExpPlanIOTest, ImportEdgeCases)
{
    Workbook book;
    // Each entry is sheet, row, column and text. "8 channels" is read as 8, so a number followed
    // by text is accepted. Roof's first point cell is empty and its second is filled: reading
    // stops at the empty one. Plan P names list 3, which does not exist, and its second row has a
    // sensor without a subsystem.
    const std::vector<std::tuple<const char*, int, int, const char*>> cells = {
        {"OMRAs", 3, 3, "8 channels"}, {"OMRAs", 4, 3, "1"},
        {"Local Points", 3, 2, "Nowhere"}, {"Local Points", 3, 3, "N-1"},
        {"Local Points", 4, 2, "Roof"}, {"Local Points", 4, 4, "skipped"},
        {"Exp. Plans", 3, 2, "P"}, {"Exp. Plans", 3, 5, "3"},
        {"P", 3, 5, "S-1"}, {"P", 3, 6, "Floor"}, {"P", 4, 5, "only sensor"}};
    for (const auto& [sheet, row, col, text] : cells) {
        // A sheet is added when its name first turns up, so the order follows the table: OMRAs,
        // Local Points, Exp. Plans, P. The later edit of sheets[2] relies on that order.
        if (book.FindSheet(QString::fromLatin1(sheet)) < 0)
            book.sheets.emplace_back(QString::fromLatin1(sheet));
        book.sheets[static_cast<std::size_t>(book.FindSheet(QString::fromLatin1(sheet)))].SetText(row, col, QString::fromLatin1(text));
    }
    const QString path = dir.filePath("edge.xlsx");
    WriteXlsxFile(book, path);

    // Gives Roof a point that the import must take away, since the workbook lists Roof with no
    // point in its first column.
    root.SetPoints("Roof", {"R-9"});
    CExpPlanIO io(root);
    ASSERT_TRUE(io.Import(path).ok());
    EXPECT_EQ(root.channels, 8);
    // Only Roof of the two listed subsystems is the project's.
    EXPECT_EQ(io.GetImported().plans, 1);
    EXPECT_EQ(io.GetImported().unitLists, 0);
    EXPECT_EQ(io.GetImported().subsystems, 1);
    // No unit-list rows: no lists; the plan is built without one.
    EXPECT_TRUE(root.lists.empty());
    EXPECT_EQ(root.assignment.FindSubsystem("Nowhere"), -1);
    EXPECT_TRUE(root.Points("Roof").isEmpty());
    ASSERT_EQ(root.maps.GetCount(), 1);
    const CTLXSensorMap* plan = root.maps.GetMap(0);
    // With no list 3 to attach to, the plan reports system number 0 rather than the 3 in its group
    // cell.
    EXPECT_EQ(plan->GetSystemNo(), 0);
    tagSENSORMAP row;
    plan->GetRow(0, row);
    EXPECT_EQ(row.strSensor + "/" + row.strSubsystem, "S-1/Floor");
    // The row that had a sensor alone comes back empty in both fields: a row is taken with both
    // texts or not at all.
    plan->GetRow(1, row);
    EXPECT_EQ(row.strSensor + "/" + row.strSubsystem, "/");

    // Two plans of one name: the second is "P 1", whose sheet is missing.
    book.sheets[2].SetText(4, 2, "P");
    WriteXlsxFile(book, path);
    EXPECT_EQ(ToldTexts(CExpPlanIO(root).Import(path)),
              std::vector<QString>({QStringLiteral("The excel worksheet is not found.\n[P 1]")}));
}

TEST_F(ExpPlanIOTest, HugeCountsReadAndWriteOnlyWhatExists)
{
    Workbook book;
    for (const char* name : {"OMRAs", "Local Points", "Exp. Plans", "P"})
        book.sheets.emplace_back(QString::fromLatin1(name));
    // The most channels a system can number, and a slot count without bound.
    book.sheets[0].SetText(3, 3, "32768");
    // The largest 32-bit int. A reader that looped up to this count, or reserved memory for it,
    // would not finish in reasonable time; it has to go by the cells that exist.
    book.sheets[0].SetText(4, 3, "2147483647");
    // List 5 with one unit: row 7 is its slot 0 and column 6 its position 3. The group cell of
    // plan P names the same list.
    book.sheets[0].SetText(6, 2, "5");
    book.sheets[0].SetText(7, 6, "U4");
    book.sheets[2].SetText(3, 2, "P");
    book.sheets[2].SetText(3, 5, "5");
    // Row 255: line 31 of block 7.
    book.sheets[3].SetText(34, 40, "S-255");
    book.sheets[3].SetText(34, 41, "Roof");
    CExpPlanIO io(root);
    // Takes the workbook from memory, without a file in between.
    ASSERT_TRUE(io.ImportWorkbook(book).ok());
    EXPECT_EQ(root.channels, 32768);
    EXPECT_EQ(io.GetSlotCount(), 2147483647);
    ASSERT_EQ(root.lists.size(), 1u);
    EXPECT_EQ(root.lists[0]->GetText(0, 3), "U4");
    EXPECT_EQ(root.maps.GetMap(0)->Rows()[255].strSensor, "S-255");
    // The importing object reports the slot count it read, while a new one works it out from the
    // project's channels: 32768 / 8 = 4096.
    EXPECT_EQ(CExpPlanIO(root).GetSlotCount(), 4096);
    EXPECT_TRUE(CExpPlanIO(root).Export(dir.filePath("huge.xlsx")).ok());
    const Workbook written = ReadWorkbookFile(dir.filePath("huge.xlsx"));
    EXPECT_EQ(CellOf(written, "P", 34, 40), "S-255");
    // A list is written with at most 32 slots whatever the slot count: with its heading in row 6,
    // slot 32 is in row 38 and row 39 is blank.
    EXPECT_EQ(CellOf(written, "OMRAs", 38, 2), "Slot 32");
    EXPECT_EQ(CellOf(written, "OMRAs", 39, 2), "");
}

// A workbook over the reader's limits (here more sheets than any plan
// workbook lists) is refused with the reason, and the plans stay as they were.
TEST_F(ExpPlanIOTest, AWorkbookOverTheLimitsChangesNothing)
{
    Fill(root);
    const QString path = dir.filePath("many.xlsx");
    ASSERT_TRUE(CExpPlanIO(root).Export(path).ok());
    Workbook book = ReadWorkbookFile(path);
    // One sheet more than the limit of 256. The loop is bounded by the size of the workbook; i
    // serves to keep the added names apart.
    for (int i = 0; book.sheets.size() < 257; ++i)
        book.sheets.emplace_back(QStringLiteral("More %1").arg(i));
    WriteXlsxFile(book, path);
    // The project is the one that was exported, so its own plans are what the refused import must
    // leave alone.
    const QStringList before = PlanningOf(root);
    const CoreStatus read = CExpPlanIO(root).Import(path);
    EXPECT_FALSE(read.ok());
    EXPECT_EQ(read.id(), PlanningIds::WorkbookNotRead);
    EXPECT_TRUE(read.Detail().startsWith(QLatin1String("It lists more than 256 sheets"))) << read.Detail().toStdString();
    EXPECT_TRUE(read.Detail().endsWith(QLatin1Char('.'))) << "the reason is a sentence of its own";
    EXPECT_EQ(PlanningOf(root), before);
}

TEST_F(ExpPlanIOTest, ExportReportsAFailedSave)
{
    Fill(root);
    // The folders in this path are not created by the test, so the save itself fails although the
    // planning is fine to export.
    const QString path = dir.filePath("no/such/folder/plans.xlsx");
    const CoreStatus written = CExpPlanIO(root).Export(path);
    EXPECT_FALSE(written.ok());
    EXPECT_EQ(ToldTexts(written), std::vector<QString>({QStringLiteral("The workbook %1 could not be written.").arg(path)}));
    EXPECT_FALSE(written.Detail().isEmpty());
}

// A text a workbook cell cannot hold (a plan's name or comment, or an older
// project's plan row, over 32,767 characters) fails the export naming the
// sheet, row and column, and no workbook is written: neither a new one nor
// over the one the path holds.
TEST_F(ExpPlanIOTest, ATextNoCellHoldsFailsTheExportAndWritesNothing)
{
    // One character over the limit and, below, exactly at it: each case runs with both, so the
    // test pins the boundary and not just some long text.
    const QString over(32768, QLatin1Char('s'));
    const QString held(32767, QLatin1Char('s'));
    const QString list = QStringLiteral("Exp. Plans");
    struct Case {
        const char* what;
        // Puts the given text into one place of the planning. It is called twice on the same
        // project, first with the text that fits and then with the longer one, so it must
        // overwrite and not add.
        std::function<void(FakeRoot&, const QString&)> set;
        QString sheet;
        int row, col;
    };
    // The expected cell follows from the layout: plan 1 is on row 4 of the list, plan row 1 on
    // sheet row 4, plan row 3 on sheet row 6, and Roof is the third subsystem, on row 5, with its
    // second point in column 4.
    const std::vector<Case> cases = {
        {"a plan's name", [](FakeRoot& r, const QString& t) { r.maps.GetMap(1)->SetName(t); }, list, 4, 2},
        {"a plan's comment", [](FakeRoot& r, const QString& t) { r.maps.GetMap(0)->SetComment(t); }, list, 3, 6},
        {"a row's sensor", [](FakeRoot& r, const QString& t) { r.maps.GetMap(0)->SetRowSensor(1, t); },
         QStringLiteral("Run 12"), 4, 5},
        {"a row's subsystem", [](FakeRoot& r, const QString& t) { r.maps.GetMap(0)->SetRowSubsystem(3, t); },
         QStringLiteral("Run 12"), 6, 6},
        {"a local point", [](FakeRoot& r, const QString& t) { r.SetPoints("Roof", {"R-1", t}); },
         QStringLiteral("Local Points"), 5, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new project for each case, so the long text of one case cannot make the next one fail.
        FakeRoot one;
        Fill(one);
        c.set(one, held);
        const QString kept = dir.filePath("kept.xlsx");
        ASSERT_TRUE(CExpPlanIO(one).Export(kept).ok()) << "32,767 characters are what a cell holds";
        // Comparing bytes catches a rewrite that would still read back as a valid workbook.
        const QByteArray before = BytesOf(kept);
        c.set(one, over);
        const CoreStatus written = CExpPlanIO(one).Export(kept);
        EXPECT_FALSE(written.ok());
        EXPECT_EQ(ToldTexts(written),
                  std::vector<QString>({QStringLiteral("The workbook %1 was not written: the text for sheet \"%2\", "
                                                       "row %3, column %4 has 32768 characters, more than the 32767 "
                                                       "a workbook cell holds.")
                                            .arg(kept, c.sheet)
                                            .arg(c.row)
                                            .arg(c.col)}));
        EXPECT_EQ(BytesOf(kept), before) << "the workbook the path held stays";
        // The second path has no file yet, which checks that a refused export does not leave an
        // empty or partial one. No case creates it, so the name can be used again in the next
        // round.
        const QString fresh = dir.filePath("fresh.xlsx");
        EXPECT_FALSE(CExpPlanIO(one).Export(fresh).ok());
        EXPECT_FALSE(QFileInfo::exists(fresh));
    }
}

TEST_F(ExpPlanIOTest, SheetNamesAreValidAndUnique)
{
    // Names are compared without regard to case, so "omras" clashes with the fixed sheet OMRAs.
    // "Run 1/2" becomes "Run 12" and takes that name first, which pushes the real "Run 12" to "Run
    // 12 2". "[]" has no character a sheet name may hold and falls back to "Plan".
    const QStringList others = {"OMRAs", "Local Points", "Exp. Plans", "Sheet1"};
    EXPECT_EQ(CExpPlanIO::PlanSheetNames({"Run 1/2", "Run 12", "omras", "sheet1", "[]"}, others),
              (QStringList{"Run 12", "Run 12 2", "omras 2", "sheet1 2", "Plan"}));
}

TEST_F(ExpPlanIOTest, TextBlockOfAPlan)
{
    Fill(root);
    const CTLXSensorMap& plan = *root.maps.GetMap(0);
    const QString text = CExpPlanIO::WriteSensorMapText(plan);
    // The fields of a line are slot, unit, channel, sensor and subsystem, parted by tabs. As in
    // the sheet, slot and unit stand where they start and are empty on the rows below. The split
    // gives 33 parts because the text ends with a line feed.
    const QStringList lines = text.split('\n');
    ASSERT_EQ(lines.size(), 33); // 32 lines, each ended by a line feed
    EXPECT_EQ(lines[0], "Slot 1\tU1\t1\tA-1\tFloor");
    EXPECT_EQ(lines[1], "\t\t2\tA-2\tFloor");
    EXPECT_EQ(lines[2], "\tU2\t1\tA-3\tFloor");
    EXPECT_EQ(lines[8], "Slot 2\tU5\t1\t\t");
    EXPECT_EQ(lines[31], "\t\t2\t\t");

    // Pasted into a plan of the same unit list: every sensor and subsystem.
    CTLXSensorMap copy(root.GetOmraLists()[0]);
    // Row 9 has no sensor in the source plan. Its line carries two empty fields, so the paste must
    // clear these old texts.
    copy.SetRowSensor(9, QStringLiteral("old"));
    copy.SetRowSubsystem(9, QStringLiteral("Old"));
    EXPECT_TRUE(CExpPlanIO::ReadSensorMapText(text, copy).ok());
    EXPECT_EQ(copy.Rows().size(), plan.Rows().size());
    for (int r = 0; r < 256; ++r) {
        EXPECT_EQ(copy.Rows()[r].strSensor, plan.Rows()[r].strSensor) << r;
        EXPECT_EQ(copy.Rows()[r].strSubsystem, plan.Rows()[r].strSubsystem) << r;
    }

    // Two blocks: the second block's fields follow one tab; a short line
    // leaves the rows of its missing blocks; empty fields empty a row.
    CTLXSensorMap wide;
    wide.SetRowSensor(33, QStringLiteral("keep"));
    wide.SetRowSubsystem(33, QStringLiteral("K"));
    wide.SetRowSensor(2, QStringLiteral("x"));
    wide.SetRowSubsystem(2, QStringLiteral("X"));
    EXPECT_TRUE(
        CExpPlanIO::ReadSensorMapText("a\tb\t1\tS0\tF\t\t\t1\tS32\tG\r\n\t\t2\tS1\tF\n\t\t1\t\t\n", wide).ok());
    EXPECT_EQ(wide.Rows()[0].strSensor + wide.Rows()[0].strSubsystem, "S0F");
    EXPECT_EQ(wide.Rows()[32].strSensor + wide.Rows()[32].strSubsystem, "S32G");
    EXPECT_EQ(wide.Rows()[1].strSensor, "S1");
    EXPECT_EQ(wide.Rows()[33].strSensor, "keep");
    EXPECT_EQ(wide.Rows()[2].strSensor + wide.Rows()[2].strSubsystem, "");
}

// A text ended by lone carriage returns was one line and filled only the
// first row. Every line end, a byte-order mark and a tab that ends a line
// read alike; a tab after an empty subsystem still empties the row.
TEST_F(ExpPlanIOTest, PastedSensorMapLinesReadAlikeWhateverEndsThem)
{
    // The same three rows five times: ended by CR LF, LF and CR, then with a byte-order mark and
    // no final line end, then with an extra tab on each line. The third line gives empty fields,
    // which must empty row 2.
    const char16_t* texts[] = {
        u"Slot 1\tU1\t1\tA-1\tFloor\r\n\t\t2\tA-2\tCabin\r\n\t\t1\t\t\r\n",
        u"Slot 1\tU1\t1\tA-1\tFloor\n\t\t2\tA-2\tCabin\n\t\t1\t\t\n",
        u"Slot 1\tU1\t1\tA-1\tFloor\r\t\t2\tA-2\tCabin\r\t\t1\t\t\r",
        u"\uFEFFSlot 1\tU1\t1\tA-1\tFloor\n\t\t2\tA-2\tCabin\n\t\t1\t\t",
        u"Slot 1\tU1\t1\tA-1\tFloor\t\r\n\t\t2\tA-2\tCabin\t\r\n\t\t1\t\t\t\r\n",
    };
    for (const char16_t* text : texts) {
        const QString pasted = QString::fromUtf16(text);
        SCOPED_TRACE(pasted.toStdString());
        CTLXSensorMap plan;
        plan.SetRowSensor(2, QStringLiteral("x"));
        plan.SetRowSubsystem(2, QStringLiteral("X"));
        // No text has a fourth line, so this row must stay. It would be lost if the line end after
        // the third line, or CR LF taken as two ends, counted as a line with empty fields.
        plan.SetRowSensor(3, QStringLiteral("keep"));
        EXPECT_TRUE(CExpPlanIO::ReadSensorMapText(pasted, plan).ok());
        EXPECT_EQ(plan.Rows()[0].strSensor + QLatin1Char('/') + plan.Rows()[0].strSubsystem, QStringLiteral("A-1/Floor"));
        EXPECT_EQ(plan.Rows()[1].strSensor + QLatin1Char('/') + plan.Rows()[1].strSubsystem, QStringLiteral("A-2/Cabin"));
        EXPECT_EQ(plan.Rows()[2].strSensor + plan.Rows()[2].strSubsystem, QString());
        EXPECT_EQ(plan.Rows()[3].strSensor, QStringLiteral("keep"));
    }
}

// A paste into the plan map said "The operation has finished." for any
// text and emptied a row whose line gave a sensor without a subsystem; a
// sensor of any length was taken. The whole text is read first: a line that
// would empty a row by one field alone, or a text longer than the plan
// keeps, refuses the paste with the plan as it was; otherwise the word says
// which rows changed, or that none did and why.
TEST_F(ExpPlanIOTest, APastedSensorMapIsTakenWholeOrRefusedAndSaysWhatChanged)
{
    const QString sensor255(255, QLatin1Char('s'));
    // Messages quote the first 40 characters of an overlong text and then "...", so even the 5 MB
    // sensor gives a short message.
    const QString s40(40, QLatin1Char('s'));
    const QString subsystem32767(32767, QLatin1Char('c'));
    const QString c40(40, QLatin1Char('c'));
    struct Case {
        const char* what;
        QString text;
        bool ok;
        // The ids of all messages in the order they are told, so an extra or missing one fails the
        // case.
        std::vector<UINT> ids;
        QString first;           // the first message's text, when checked
        QStringList rows01;      // rows 0 and 1 afterwards, "sensor/subsystem"
        int changed;
    };
    // The two rows each plan starts with. A refused paste must leave exactly these, also when an
    // earlier line of the text was good, as with the ACC9 line before the half row.
    const QStringList kept = {"MIC1/Cabin", "ACC1/Floor"};
    // Refusals have ok false. A text with no data, or with nothing new, is ok but changes no row.
    // Unknown names are ok too: the rows are taken and the names are told after the count of
    // changed rows. Limits are tried on both sides, 255 and 256 for a sensor, 32767 and 32768 for
    // a subsystem.
    const Case cases[] = {
        {"a word", "hello", true, {PlanningIds::PastedMapNoData},
         "Nothing was pasted: no line of the text reaches the sensor and subsystem fields of a row of the plan "
         "(fields 4 and 5 of a line as the plan's copy writes it).",
         kept, 0},
        {"a sensor without a subsystem", "\t\t1\tMIC9\n", false, {PlanningIds::PastedMapRowHalf},
         "Line 1 of the pasted text gives the sensor \"MIC9\" and the subsystem \"\" (fields 4 and 5): a row of the "
         "plan takes a sensor and a subsystem together, and one of them alone would empty the row. Nothing was pasted.",
         kept, 0},
        {"a subsystem without a sensor, after a good line", "\t\t1\tACC9\tFloor\n\t\t2\t\tCabin\n", false,
         {PlanningIds::PastedMapRowHalf}, {}, kept, 0},
        {"a sensor alone in the second block", "\t\t1\tMIC1\tCabin\t\t\t1\tX\t\n", false,
         {PlanningIds::PastedMapRowHalf}, {}, kept, 0},
        {"a sensor of 256", "\t\t1\tACC9\tFloor\n\t\t2\t" + sensor255 + "x\tFloor\n", false,
         {PlanningIds::PastedPlanTextTooLong},
         "The Sensor \"" + s40 + "...\" on line 2 of the pasted text is longer than 255 characters, which the plan "
                                 "keeps. Nothing was pasted.",
         kept, 0},
        {"a sensor of 5 MB", "\t\t1\t" + QString(5 * 1024 * 1024, QLatin1Char('s')) + "\tFloor\n", false,
         {PlanningIds::PastedPlanTextTooLong}, {}, kept, 0},
        {"a subsystem of 32,768", "\t\t1\tACC9\t" + subsystem32767 + "c\n", false,
         {PlanningIds::PastedPlanTextTooLong},
         "The Subsystem \"" + c40 + "...\" on line 1 of the pasted text is longer than 32767 characters, which the "
                                    "plan keeps. Nothing was pasted.",
         kept, 0},
        {"the plan's own rows", "Slot 1\tU1\t1\tMIC1\tCabin\n\t\t2\tACC1\tFloor\n", true,
         {PlanningIds::PastedMapNoChange}, {}, kept, 0},
        {"one row given, one emptied", "\t\t1\tACC9\tFloor\n\t\t2\t\t\n", true, {PlanningIds::PastedMapRowsChanged},
         "Rows of the plan changed by the paste: 1 given a sensor and subsystem, 1 emptied.", {"ACC9/Floor", "/"}, 2},
        {"the longest texts", "\t\t1\t" + sensor255 + "\t" + subsystem32767 + "\n", true,
         {PlanningIds::PastedMapRowsChanged, PlanningIds::PastedMapUnknownSensors,
          PlanningIds::PastedMapUnknownSubsystems},
         {}, {sensor255 + "/" + subsystem32767, "ACC1/Floor"}, 1},
        {"names the project lacks", "\t\t1\tX9\tAttic\n\t\t2\tACC1\tFloor\n", true,
         {PlanningIds::PastedMapRowsChanged, PlanningIds::PastedMapUnknownSensors,
          PlanningIds::PastedMapUnknownSubsystems},
         {}, {"X9/Attic", "ACC1/Floor"}, 1},
    };
    // The caller supplies the lookups, so the text reader needs no database of its own. They
    // affect which messages are told, not which rows are taken: X9 is unknown here and still ends
    // up in the plan.
    CExpPlanIO::KnownNames known;
    known.sensor = [](const QString& id) { return id == "MIC1" || id == "ACC1" || id == "ACC9"; };
    known.subsystem = [](const QString& name) { return name == "Cabin" || name == "Floor"; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTLXSensorMap plan;
        plan.SetRowSensor(0, QStringLiteral("MIC1"));
        plan.SetRowSubsystem(0, QStringLiteral("Cabin"));
        plan.SetRowSensor(1, QStringLiteral("ACC1"));
        plan.SetRowSubsystem(1, QStringLiteral("Floor"));
        // Starts at a value no paste gives, so the zeros expected for refused and unchanged pastes
        // prove that the call wrote the count.
        int changed = -1;
        const CoreStatus told = CExpPlanIO::ReadSensorMapText(c.text, plan, known, &changed);
        EXPECT_EQ(told.ok(), c.ok);
        EXPECT_EQ(testing_support::ToldIds(told), c.ids);
        if (!c.first.isEmpty()) {
            EXPECT_EQ(told.Text(), c.first);
        }
        QStringList rows;
        for (int r = 0; r < 2; ++r)
            rows << plan.Rows()[r].strSensor + "/" + plan.Rows()[r].strSubsystem;
        EXPECT_EQ(rows, c.rows01);
        EXPECT_EQ(changed, c.changed);
        EXPECT_TRUE(plan.Rows()[2].strSensor.isEmpty());
    }
    // The names the project lacks are named once each.
    CTLXSensorMap plan;
    const CoreStatus told =
        CExpPlanIO::ReadSensorMapText("\t\t1\tX9\tAttic\n\t\t2\tACC1\tFloor\n\t\t3\tX9\tAttic\n", plan, known);
    EXPECT_EQ(ToldTexts(told),
              (std::vector<QString>{"Rows of the plan changed by the paste: 3 given a sensor and subsystem, 0 emptied.",
                                    "Sensors pasted into the plan that the sensor database does not have: \"X9\".",
                                    "Subsystems pasted into the plan that the project does not have: \"Attic\"."}));
}

TEST_F(ExpPlanIOTest, ApplyPlanFillsTheChannelDatabaseAndTheBundles)
{
    CTLXOmraListOwner lists;
    lists.push_back(std::make_unique<CTLXOmraList>(0));
    // The serial has leading zeros on purpose: the channel items keep the text as it is, while the
    // bundle is named by the number, "12-OMRA".
    lists[0]->SetText(0, 0, QStringLiteral("00012"));
    lists[0]->SetText(0, 1, QStringLiteral("7"));
    lists[0]->SetText(2, 0, QStringLiteral("99"));
    root.SetOmraLists(std::move(lists));
    CTLXSensorMap* plan = root.maps.AddMap(0);
    // Unit 12: channel 1 only. Unit 7: both. Unit 99 sits on row 16, beyond
    // the 16 channels.
    const std::vector<std::tuple<int, const char*, const char*>> wired = {
        {1, "S-b", "Floor"}, {2, "S-c", "Roof"}, {3, "S-d", "Roof"}, {16, "S-x", "Dash"}};
    // Rows pair up by unit: row 1 is channel 1 of unit 12, rows 2 and 3 are channels 0 and 1 of
    // unit 7. Row 16 is complete, with a unit, sensor and subsystem, so nothing but the channel
    // count can keep it out.
    for (const auto& [r, sensor, subsystem] : wired) {
        plan->SetRowSensor(r, QString::fromLatin1(sensor));
        plan->SetRowSubsystem(r, QString::fromLatin1(subsystem));
    }
    // An item from earlier, which applying the plan must remove. The pointer is not used again
    // after ApplyPlan, as the list is rebuilt there.
    auto* stale = new COmraChDB::CItem;
    stale->SetSensorId(QStringLiteral("stale"));
    root.db.GetItemList()->Add(stale);
    // A bundle that already exists for unit 7, with more sensors than the unit has channels, to
    // show that its contents are replaced and not added to.
    CSensorBundle* existing = root.sensors.AddBundle(QStringLiteral("7-OMRA"));
    existing->AddSensor(QStringLiteral("old-1"));
    existing->AddSensor(QStringLiteral("old-2"));
    existing->AddSensor(QStringLiteral("old-3"));

    ApplyPlan(root, *plan);
    const COmraChDB::CItemList& items = *root.db.GetItemList();
    // Three of the four wired rows: the stale item is gone and row 16 is left out.
    ASSERT_EQ(items.GetSize(), 3);
    EXPECT_EQ(items.GetAt(0)->GetOmraSerial(), "00012");
    EXPECT_EQ(items.GetAt(0)->GetChannel(), 1);
    EXPECT_EQ(items.GetAt(0)->GetSensorId(), "S-b");
    EXPECT_EQ(items.GetAt(0)->GetSubsystem(), "Floor");
    // The third item comes from plan row 3; channels count from 0 within a unit, so 3 - 2 = 1.
    EXPECT_EQ(items.GetAt(2)->GetChannel(), 1);

    const CSensorBundle* twelve = root.sensors.FindBundle(QStringLiteral("12-OMRA"));
    ASSERT_NE(twelve, nullptr);
    // A bundle lists its sensors by channel, so the empty first entry holds the place of channel
    // 0; without it S-b would move to the wrong channel.
    EXPECT_EQ(twelve->GetSensorIDs(), (QStringList{"", "S-b"}));
    // Read through the pointer taken before ApplyPlan, so the bundle must be refilled in place and
    // not deleted and made anew.
    EXPECT_EQ(existing->GetSensorIDs(), (QStringList{"S-c", "S-d"}));
    EXPECT_EQ(root.sensors.FindBundle(QStringLiteral("99-OMRA")), nullptr);
}
