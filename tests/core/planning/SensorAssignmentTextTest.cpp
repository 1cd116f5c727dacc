// The queries of the sensor assignment and its text form: the clipboard
// text and the file "LocalPoints.txt".
#include "core/elements/ZuStringList.h"
#include "core/planning/SensorAssignment.h"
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
