// The queries of the sensor assignment and its text form: the clipboard
// text and the file "LocalPoints.txt".
#include "core/elements/ZuStringList.h"
#include "core/planning/SensorAssignment.h"
#include "support/StatusTexts.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

CSensorAssignment Make(const QStringList& names)
{
    CZuSubsystemTable table;
    for (const QString& n : names)
        table.Add(n);
    return CSensorAssignment(&table);
}

void SetPoints(CSensorAssignment& a, const QString& name, const QStringList& ids)
{
    const int i = a.FindSubsystem(name);
    a.SetLocalPointCount(i, static_cast<int>(ids.size()));
    for (int k = 0; k < ids.size(); ++k)
        a.SetLocalPoint(i, k, ids[k]);
}

QStringList Points(const CSensorAssignment& a, const QString& name)
{
    const int i = a.FindSubsystem(name);
    QStringList ids;
    for (int k = 0; k < a.GetLocalPointCount(i); ++k)
        ids << a.GetLocalPoint(i, k);
    return ids;
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(SensorAssignmentText, TablesAddedInTwoStepsGiveOneSortedList)
{
    CSensorAssignment a = Make({"W", "B"});
    SetPoints(a, "B", {"s1", "s2"});
    CZuSubsystemTable second;
    second.Add(QStringLiteral("A"));
    second.Add(QStringLiteral("W"));
    a.AddSubsystems(&second);
    ASSERT_EQ(a.GetCount(), 3);
    EXPECT_EQ(a.GetSubsystemName(0), "A");
    EXPECT_EQ(a.GetSubsystemName(1), "B");
    EXPECT_EQ(a.GetSubsystemName(2), "W");
    EXPECT_EQ(Points(a, "B"), (QStringList{"s1", "s2"}));
    EXPECT_EQ(a.GetLocalPoint(1, 2), "");
    a.SetLocalPoint(1, 2, QStringLiteral("x"));
    EXPECT_EQ(a.GetLocalPointCount(1), 2);
}

TEST(SensorAssignmentText, QueriesOfASensorOnTwoSubsystems)
{
    CSensorAssignment a = Make({"A", "B", "C"});
    SetPoints(a, "A", {"s1", "shared"});
    SetPoints(a, "C", {"shared"});
    EXPECT_TRUE(a.IsLocalPointUsed("shared"));
    EXPECT_FALSE(a.IsLocalPointUsed("Shared"));
    EXPECT_EQ(a.FindLocalPoint(0, "s1"), 0);
    EXPECT_EQ(a.FindLocalPoint(1, "s1"), -1);
    EXPECT_EQ(a.FindLocalPoint(7, "s1"), -1);
    std::vector<int> found{9};
    EXPECT_TRUE(a.FindSubsystemsOfLocalPoint("shared", found));
    EXPECT_EQ(found, (std::vector<int>{0, 2}));
    EXPECT_FALSE(a.FindSubsystemsOfLocalPoint("none", found));
    EXPECT_TRUE(found.empty());
}

TEST(SensorAssignmentText, ReadTextLines)
{
    CSensorAssignment a = Make({"A", "B", "C"});
    SetPoints(a, "A", {"old"});
    SetPoints(a, "C", {"keep"});
    // Empty fields are skipped; a line of the name alone empties the list;
    // an unknown name changes nothing; a blank line ends the text.
    EXPECT_TRUE(a.ReadText("B\tS1\t\tS2\nA\nZ\tq\n\nC\tlater\n"));
    EXPECT_EQ(Points(a, "B"), (QStringList{"S1", "S2"}));
    EXPECT_TRUE(Points(a, "A").isEmpty());
    EXPECT_EQ(Points(a, "C"), (QStringList{"keep"}));

    // A field over 255 characters ends its line; carriage returns go.
    const QString longField(256, QLatin1Char('x'));
    EXPECT_TRUE(a.ReadText(QStringLiteral("C\tc1\t%1\tc2\r\n").arg(longField)));
    EXPECT_EQ(Points(a, "C"), (QStringList{"c1"}));
    EXPECT_TRUE(a.ReadText(QStringLiteral("C\t%1\r\n").arg(QString(255, QLatin1Char('y')))));
    EXPECT_EQ(Points(a, "C"), (QStringList{QString(255, QLatin1Char('y'))}));

    EXPECT_EQ(a.WriteText(), QStringLiteral("A\nB\tS1\tS2\nC\t%1\n").arg(QString(255, QLatin1Char('y'))));
}

// A paste dropped a local point over 255 characters and every point after
// it on its line, replacing the subsystem's points with those before it,
// and said "The operation has finished." whatever it did. The whole text
// is read first: a point longer than kept refuses the paste with its line
// and the limit, nothing of the text stored; otherwise the word says which
// subsystems changed, or that none did and why, and whether a point changed.
TEST(SensorAssignmentText, APasteIsTakenWholeOrRefusedAndSaysWhatItSet)
{
    testing_support::TestEnvironment env;
    const QString p255(255, QLatin1Char('p'));
    const QString p40(40, QLatin1Char('p'));
    struct Case {
        const char* what;
        QString text;
        bool ok;
        std::vector<UINT> ids;
        std::vector<QString> texts; // when checked
        QStringList door;           // Door's points afterwards
        bool changed;
    };
    const QStringList kept = {"D1", "D2", "D3"};
    const Case cases[] = {
        {"a point of 256", "Door\tP1\t" + p255 + "p\tP2\n", false, {PlanningIds::PastedPointTooLong},
         {"The local point \"" + p40 + "...\" on line 1 of the pasted text is longer than 255 characters, which the "
                                       "sensor assignment keeps. Nothing was pasted."},
         kept, false},
        {"a point of 5 MB after a good line", "Roof\tR9\nDoor\t" + QString(5 * 1024 * 1024, QLatin1Char('p')) + "\n",
         false, {PlanningIds::PastedPointTooLong}, {}, kept, false},
        {"a word", "hello", true, {PlanningIds::PastedPointsNoSubsystem},
         {"Nothing was pasted: no line of the text names a subsystem of the sensor assignment."}, kept, false},
        {"an unknown subsystem", "Attic\tq\n", true, {PlanningIds::PastedPointsNoSubsystem}, {}, kept, false},
        {"a leading empty line", "\nDoor\tP1\n", true, {PlanningIds::PastedNothingBeforeEmpty},
         {"Nothing was pasted: line 1 of the text is empty, and an empty line ends the pasted data. The lines after "
          "it were not read."},
         kept, false},
        {"the points Door has", "Door\tD1\tD2\tD3\r\n", true, {PlanningIds::PastedPointsNoChange}, {}, kept, false},
        {"the longest point", "Door\t" + p255 + "\n", true, {PlanningIds::PastedPointsChanged},
         {"The pasted text changed the local points of these subsystems (1): \"Door\"."}, {p255}, true},
        {"points set, a line passed over, lines after an empty one",
         "Door\tP1\t\tP2\nhello\tx\n\nRoof\tR9\n", true,
         {PlanningIds::PastedPointsChanged, PlanningIds::PastedPointsStoppedAtEmpty,
          PlanningIds::PastedPointsPassedOver},
         {"The pasted text changed the local points of these subsystems (1): \"Door\".",
          "The lines of the text from line 4 on were not read: an empty line ends the pasted data.",
          "Lines of the pasted text passed over, as they name no subsystem of the sensor assignment: 2 (\"hello\")."},
         {"P1", "P2"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSensorAssignment a = Make({"Door", "Roof"});
        SetPoints(a, "Door", kept);
        SetPoints(a, "Roof", {"R1"});
        bool changed = !c.changed;
        const CoreStatus told = a.PasteText(c.text, &changed);
        EXPECT_EQ(told.ok(), c.ok);
        EXPECT_EQ(testing_support::ToldIds(told), c.ids);
        if (!c.texts.empty()) {
            EXPECT_EQ(testing_support::ToldTexts(told), c.texts);
        }
        EXPECT_EQ(Points(a, "Door"), c.door);
        EXPECT_EQ(Points(a, "Roof"), QStringList{"R1"});
        EXPECT_EQ(changed, c.changed);
    }
}

TEST(SensorAssignmentText, FileHeaderAndRoundTrip)
{
    testing_support::TestEnvironment env;
    QTemporaryDir dir;
    const QString path = dir.filePath("LocalPoints.txt");
    CSensorAssignment a = Make({"Floor", "Roof"});
    SetPoints(a, "Floor", {"A-1", "A-2"});
    ASSERT_TRUE(a.ExportFile(path, "VARNO 1.0").ok());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QStringLiteral("#@VARNO 1.0\r\n# %1\r\n#\r\nFloor\tA-1\tA-2\r\nRoof\r\n").arg(path).toUtf8());

    CSensorAssignment b = Make({"Floor", "Roof"});
    SetPoints(b, "Roof", {"gone"});
    QString header;
    ASSERT_TRUE(b.ImportFile(path, header).ok());
    EXPECT_EQ(header, "VARNO 1.0");
    EXPECT_EQ(Points(b, "Floor"), (QStringList{"A-1", "A-2"}));
    EXPECT_TRUE(Points(b, "Roof").isEmpty());

    // Without "#@" the first line is a header line and is lost.
    const QString plain = dir.filePath("plain.txt");
    WriteBytes(plain, "Floor\tX\nRoof\tY\n");
    CSensorAssignment c = Make({"Floor", "Roof"});
    ASSERT_TRUE(c.ImportFile(plain, header).ok());
    EXPECT_TRUE(Points(c, "Floor").isEmpty());
    EXPECT_EQ(Points(c, "Roof"), (QStringList{"Y"}));

    // A blank line in the middle ends the import.
    const QString blank = dir.filePath("blank.txt");
    WriteBytes(blank, "#@h\n# p\n#\nFloor\tX\n\nRoof\tY\n");
    ASSERT_TRUE(c.ImportFile(blank, header).ok());
    EXPECT_EQ(Points(c, "Floor"), (QStringList{"X"}));
    EXPECT_EQ(Points(c, "Roof"), (QStringList{"Y"}));
    SetPoints(c, "Roof", {"Z"});
    ASSERT_TRUE(c.ImportFile(blank, header).ok());
    EXPECT_EQ(Points(c, "Roof"), (QStringList{"Z"}));

    EXPECT_EQ(c.ImportFile(dir.filePath("missing.txt"), header).Text(), QStringLiteral("The file cannot be opened or read."));
    EXPECT_FALSE(a.ExportFile(dir.filePath("no/such/folder/x.txt"), "h").ok());
}

// The file is read line by line: a line over a megabyte (a file chosen by
// mistake) refuses the file, and nothing of it is taken, not even the lines
// before it; a last line without a line feed is read.
TEST(SensorAssignmentText, AFileWithAnOverlongLineIsRefusedWhole)
{
    testing_support::TestEnvironment env;
    QTemporaryDir dir;
    CSensorAssignment a = Make({"Floor", "Roof"});
    SetPoints(a, "Floor", {"F-0"});
    SetPoints(a, "Roof", {"R-0"});
    const QString path = dir.filePath("long.txt");
    // 1.2 MB of short sensor IDs on one line.
    QByteArray longLine = "Roof";
    while (longLine.size() <= (1 << 20) + 1000)
        longLine += "\tS-12345";
    WriteBytes(path, "#@h\n# p\n#\nFloor\tX\n" + longLine + "\nFloor\tY\n");
    QString header = QStringLiteral("before");
    // Why: the line (the fifth), the file and the bound.
    const CoreStatus refused = a.ImportFile(path, header);
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(refused.Text(), QStringLiteral("Line 5 of the file %1 is longer than 1048576 bytes.").arg(path));
    EXPECT_EQ(Points(a, "Floor"), (QStringList{"F-0"}));
    EXPECT_EQ(Points(a, "Roof"), (QStringList{"R-0"}));
    EXPECT_EQ(header, "before");

    // The same without a line feed anywhere after the header.
    WriteBytes(path, "#@h\n" + longLine);
    EXPECT_FALSE(a.ImportFile(path, header).ok());
    EXPECT_EQ(Points(a, "Roof"), (QStringList{"R-0"}));

    const QString last = dir.filePath("last.txt");
    WriteBytes(last, "#@h\r\n# p\r\n#\r\nFloor\tX\r\nRoof\tY");
    ASSERT_TRUE(a.ImportFile(last, header).ok());
    EXPECT_EQ(header, "h");
    EXPECT_EQ(Points(a, "Floor"), (QStringList{"X"}));
    EXPECT_EQ(Points(a, "Roof"), (QStringList{"Y"}));
}
