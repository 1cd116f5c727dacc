// The channel database's import, export and error report: text files and
// workbooks made by hand, the report's text and file, the bundles brought
// in line with the entries, and an export that reads back unchanged.
#include "core/acquisition/OmraChDB.h"
#include "core/acquisition/OmraChIO.h"
#include "core/office/Workbook.h"
#include "support/FakeSensorRoot.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <tuple>

namespace {

using Fields = std::tuple<QString, QString, int, QString>;

std::vector<Fields> FieldsOf(const COmraChDB& db)
{
    std::vector<Fields> out;
    const COmraChDB::CItemList& list = *db.GetItemList();
    for (int i = 0; i < list.GetSize(); ++i) {
        const COmraChDB::CItem* e = list.GetAt(i);
        out.emplace_back(e->GetSubsystem(), e->GetOmraSerial(), e->GetChannel(), e->GetSensorId());
    }
    return out;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

QString Caption(int code) { return COmraChIO::CErrRep::GetCaption(code); }

class ChannelDBImport : public ::testing::Test {
protected:
    ChannelDBImport()
    {
        params.pChDB = &db;
        params.pRoot = &root;
        io.SetParams(&params);
    }

    QString Write(const char* name, const QByteArray& content)
    {
        const QString path = QDir(env.tempPath()).filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    CSensorBundle* Bundle(const char* name) const
    {
        return root.GetSensorProject()->FindBundle(QString::fromLatin1(name));
    }
    std::vector<std::pair<int, QStringList>> Items() const
    {
        std::vector<std::pair<int, QStringList>> out;
        const auto& list = io.GetErrRep()->GetItemList();
        for (int i = 0; i < list.GetSize(); ++i)
            out.emplace_back(list.GetAt(i)->GetCode(), list.GetAt(i)->GetParams());
        return out;
    }

    testing_support::TestEnvironment env;
    testing_support::FakeSensorRoot root;
    COmraChDB db;
    COmraChIO::CParams params;
    COmraChIO io;
};

// The lines of a file with one fault of each kind (line numbers from 1):
//  5 three fields, 6 channel 3, 7 two tabs between two fields, 8 an
//  unknown subsystem, 9 an unknown sensor, 10 blanks around and a fifth
//  field, 12 after an empty line.
const QByteArray kTextFile =
    "#@Bench setup\r\n"
    "# C:/data/db.txt\r\n"
    "#\r\n"
    "[Subsystem]\t[OMRA SN]\t[OMRA CH]\t[Sensor]\r\n"
    "Engine\t00012\t1\r\n"
    "Engine\t12\t3\tACC1\r\n"
    "Cabin\t\t12\t2\tACC2\n"
    "Roof\t12\t1\tACC1\r\n"
    "Engine\t 0012 \t1\tNOPE\r\n"
    "  Engine\t0012\t1\tACC1\textra  \r\n"
    "\r\n"
    "Cabin\t345\t2\tMIC1\r\n";

TEST_F(ChannelDBImport, TextFileReportsEveryFaultAndChangesNothing)
{
    params.strFileName = Write("db.txt", kTextFile);
    auto* old = new COmraChDB::CItem;
    old->SetSubsystem(QStringLiteral("Cabin"));
    old->SetOmraSerial(QStringLiteral("7"));
    old->SetChannel(0);
    old->SetSensorId(QStringLiteral("MIC1"));
    db.GetItemList()->Add(old);
    CSensorProject& sensors = *root.GetSensorProject();
    sensors.AddBundle(QStringLiteral("12-OMRA"))->AddSensor(QStringLiteral("OLD"));
    QString header;
    EXPECT_FALSE(io.Import(header));
    EXPECT_EQ(header, "Bench setup");
    // A file with faults replaces nothing: the old entry and bundles stay,
    // and no bundle is added for the units the file names.
    EXPECT_EQ(FieldsOf(db), (std::vector<Fields>{{"Cabin", "7", 0, "MIC1"}}));
    EXPECT_EQ(sensors.GetBundleCount(), 1);
    EXPECT_EQ(Bundle("12-OMRA")->GetSensorIDs(), QStringList{"OLD"});
    EXPECT_EQ(Items(), (std::vector<std::pair<int, QStringList>>{{3, {"5", "Engine\t00012\t1"}},
                                                                {6, {"3"}},
                                                                {4, {"Roof"}},
                                                                {7, {"NOPE"}}}));
    // Codes in ascending order, each caption over its items and an empty line.
    EXPECT_EQ(io.GetErrRep()->GetText(), Caption(3) + "5\tEngine\t00012\t1\r\n\r\n" + Caption(4) + "Roof\r\n\r\n" +
                                             Caption(6) + "3\r\n\r\n" + Caption(7) + "NOPE\r\n\r\n");

    // The same file without its faulty lines is taken whole: the accepted
    // lines replace the old entry and each sensor sits at its channel.
    params.strFileName = Write("good.txt", "#@Bench setup\r\n"
                                           "Cabin\t\t12\t2\tACC2\n"
                                           "  Engine\t0012\t1\tACC1\textra  \r\n"
                                           "\r\n"
                                           "Cabin\t345\t2\tMIC1\r\n");
    EXPECT_TRUE(io.Import(header)) << io.GetErrRep()->GetText().toStdString();
    EXPECT_EQ(FieldsOf(db), (std::vector<Fields>{{"Cabin", "12", 1, "ACC2"}, {"Cabin", "345", 1, "MIC1"},
                                                 {"Engine", "12", 0, "ACC1"}}));
    EXPECT_EQ(Bundle("12-OMRA")->GetSensorIDs(), (QStringList{"ACC1", "ACC2"}));
    EXPECT_EQ(Bundle("345-OMRA")->GetSensorIDs(), (QStringList{"", "MIC1"}));
}

TEST_F(ChannelDBImport, CommentsAloneImportNothingAndSucceed)
{
    params.strFileName = Write("empty.txt", "\xEF\xBB\xBF#@First\n# a comment\n#@Second title\n#\n");
    QString header;
    EXPECT_TRUE(io.Import(header));
    EXPECT_EQ(header, "Second title");
    EXPECT_EQ(db.GetItemList()->GetSize(), 0);
    EXPECT_EQ(io.GetErrRep()->GetText(), "### NO ERROR ###\r\n");

    // Without a "#@" line the header is the default text.
    params.strFileName = Write("plain.txt", "Cabin\t345\t1\tMIC1\n");
    EXPECT_TRUE(io.Import(header));
    EXPECT_EQ(header, "SEA Model");
    EXPECT_EQ(db.GetItemList()->GetSize(), 1);
}

TEST_F(ChannelDBImport, ReportOfOneInvalidChannel)
{
    params.strFileName = Write("one.txt", "Engine\t12\t3\tACC1\n");
    QString header;
    EXPECT_FALSE(io.Import(header));
    const QString expected = "### INVALID OMRA CH ###\r\n[Subsystem]\t[OMRA SN]\t[OMRA CH]\t[Sensor ID]\r\n3\r\n\r\n";
    EXPECT_EQ(io.GetErrRep()->GetText(), expected);
    const QString report = QDir(env.tempPath()).filePath(QStringLiteral("one.txt.err.txt"));
    ASSERT_TRUE(io.GetErrRep()->WriteToFile(report).ok());
    EXPECT_EQ(ReadAll(report), expected.toUtf8());
    EXPECT_FALSE(io.GetErrRep()->WriteToFile(QDir(env.tempPath()).filePath(QStringLiteral("no/such/folder/x.err.txt"))).ok());
}

TEST_F(ChannelDBImport, BundlesTakeEachSensorAtItsChannel)
{
    CSensorProject& sensors = *root.GetSensorProject();
    CSensorBundle* full = sensors.AddBundle(QStringLiteral("7-OMRA"));
    for (const char* id : {"X1", "X2", "X3"})
        full->AddSensor(QString::fromLatin1(id));
    sensors.AddBundle(QStringLiteral("8-OMRA"));
    // Channel 1 of a unit whose bundle holds three IDs (c = 0, n = 3);
    // channel 2 of a unit whose bundle is empty (c = 1, n = 0).
    params.strFileName = Write("b.txt", "Engine\t7\t1\tACC1\nEngine\t8\t2\tACC2\n");
    QString header;
    EXPECT_TRUE(io.Import(header));
    EXPECT_EQ(Bundle("7-OMRA")->GetSensorIDs(), (QStringList{"ACC1", "X2", "X3"}));
    EXPECT_EQ(Bundle("8-OMRA")->GetSensorIDs(), (QStringList{"", "ACC2"}));
    EXPECT_EQ(sensors.GetBundleCount(), 2);
}

TEST_F(ChannelDBImport, NoModelNoSensorsAndNoFile)
{
    root.hasModel = false;
    params.strFileName = Write("m.txt", "Engine\t7\t1\tACC1\n");
    QString header;
    EXPECT_FALSE(io.Import(header));
    EXPECT_EQ(Items(), (std::vector<std::pair<int, QStringList>>{{4, {"Engine"}}}));

    params.strFileName = QDir(env.tempPath()).filePath(QStringLiteral("missing.txt"));
    db.GetItemList()->Add(new COmraChDB::CItem);
    EXPECT_FALSE(io.Import(header));
    EXPECT_EQ(Items(), (std::vector<std::pair<int, QStringList>>{{0, {params.strFileName}}}));
    EXPECT_EQ(db.GetItemList()->GetSize(), 1); // an unreadable file replaces nothing
    EXPECT_EQ(io.GetErrRep()->GetText(), Caption(0) + params.strFileName + "\r\n\r\n");
}

TEST_F(ChannelDBImport, EmptyExportIsTheHeaderAndTheColumnLine)
{
    params.strFileName = QDir(env.tempPath()).filePath(QStringLiteral("out.txt"));
    EXPECT_TRUE(io.Export(QString()));
    EXPECT_EQ(ReadAll(params.strFileName),
              ("#@\r\n# " + params.strFileName + "\r\n#\r\n[Subsystem]\t[OMRA SN]\t[OMRA CH]\t[Sensor]\r\n").toUtf8());

    // An unset channel (255) is written as 256.
    auto* item = new COmraChDB::CItem;
    item->SetSubsystem(QStringLiteral("Engine"));
    item->SetOmraSerial(QStringLiteral("12"));
    item->SetSensorId(QStringLiteral("ACC1"));
    db.GetItemList()->Add(item);
    EXPECT_TRUE(io.Export(QStringLiteral("T")));
    EXPECT_TRUE(ReadAll(params.strFileName).endsWith("[Sensor]\r\nEngine\t12\t256\tACC1\r\n"));

    params.strFileName = QDir(env.tempPath()).filePath(QStringLiteral("no/such/folder/out.txt"));
    EXPECT_FALSE(io.Export(QStringLiteral("T")));
    EXPECT_EQ(Items(), (std::vector<std::pair<int, QStringList>>{{1, {params.strFileName}}}));
}

TEST_F(ChannelDBImport, ExportReadsBackUnchanged)
{
    params.strFileName = Write("db.txt", "Engine\t12\t1\tACC1\nCabin\t345\t2\tMIC1\nCabin\t12\t2\tACC2\n");
    QString header;
    ASSERT_TRUE(io.Import(header));
    ASSERT_EQ(db.GetItemList()->GetSize(), 3);
    COmraChDB before;
    for (int i = 0; i < db.GetItemList()->GetSize(); ++i)
        before.GetItemList()->Add(new COmraChDB::CItem(*db.GetItemList()->GetAt(i)));

    params.strFileName = QDir(env.tempPath()).filePath(QStringLiteral("again.txt"));
    ASSERT_TRUE(io.Export(QStringLiteral("Exported")));
    EXPECT_TRUE(io.Import(header)) << io.GetErrRep()->GetText().toStdString();
    EXPECT_EQ(header, "Exported");
    EXPECT_TRUE(*db.GetItemList() == *before.GetItemList());
    EXPECT_EQ(Bundle("12-OMRA")->GetSensorIDs(), (QStringList{"ACC1", "ACC2"}));
}

TEST_F(ChannelDBImport, FileNameChoosesTheReader)
{
    // Upper-case .XLSX is a workbook; a text file under that name is not
    // a readable workbook.
    params.strFileName = Write("DB.XLSX", "Engine\t12\t1\tACC1\n");
    QString header;
    EXPECT_FALSE(io.Import(header));
    EXPECT_EQ(Items(), (std::vector<std::pair<int, QStringList>>{{11, {params.strFileName}}}));
    EXPECT_EQ(header, "SEA Model");

    // An old .xls workbook is not read, and the database stays.
    db.GetItemList()->Add(new COmraChDB::CItem);
    params.strFileName = Write("old.xls", "whatever");
    EXPECT_FALSE(io.Import(header));
    EXPECT_EQ(Items(), (std::vector<std::pair<int, QStringList>>{{15, {params.strFileName}}}));
    EXPECT_EQ(db.GetItemList()->GetSize(), 1);
    EXPECT_TRUE(io.GetErrRep()->GetText().contains(QLatin1String(".xlsx")));

    // Any other name is a text file.
    for (const char* name : {"db.csv", "db.xlsx.txt", "db"}) {
        params.strFileName = Write(name, "Engine\t12\t1\tACC1\n");
        EXPECT_TRUE(io.Import(header)) << name;
        EXPECT_EQ(db.GetItemList()->GetSize(), 1) << name;
    }
}

// ---------------------------------------------------------------- workbooks

// Sheet "ChannelDB", range B2:C13:
//   column B: unit 00012 channel 1 ACC1 Engine (rows 2-5); unit 12 merged
//   over rows 6-7, channel 2, ACC2 merged over rows 9-10, Cabin (row 11);
//   unit 12 with a struck-through channel (rows 12-15, partly below the
//   range).
//   column C: unit 345 with a channel crossed by a diagonal line (2-5); an
//   empty record (6-9); unit 345 channel 2 MIC1 Cabin (10-13).
Workbook ChannelBook()
{
    Workbook book;
    book.sheets.emplace_back(QStringLiteral("Notes"));
    book.sheets.emplace_back(QStringLiteral("ChannelDB"));
    WorkbookSheet& s = book.sheets[1];
    s.SetNote(1, 1, QStringLiteral("Exported by hand\nFILE_VERSION=V2 bench\nEXPORT_RANGE=$B$2:$C$13\n"));
    auto column = [&](int col, int row, std::initializer_list<const char*> texts) {
        for (const char* t : texts)
            s.SetText(row++, col, QString::fromLatin1(t));
    };
    column(2, 2, {"00012", "1", "ACC1", "Engine", "12", "", "2", "ACC2", "", "Cabin", "12", "1", "ACC1", "Engine"});
    s.AddMerge(WorkbookRange{6, 2, 7, 2});
    s.AddMerge(WorkbookRange{9, 2, 10, 2});
    s.Format(13, 2).strikethrough = true;
    column(3, 2, {"345", "1", "MIC1", "Cabin"});
    s.Format(3, 3).diagonalDown = BorderEdge{1, 2, -1};
    column(3, 10, {"345", "2", "MIC1", "Cabin"});
    return book;
}

TEST_F(ChannelDBImport, WorkbookRecordsWithMergedAndCrossedOutCells)
{
    CSensorProject& sensors = *root.GetSensorProject();
    CSensorBundle* old = sensors.AddBundle(QStringLiteral("12-OMRA"));
    for (const char* id : {"OLD1", "OLD2", "OLD3"})
        old->AddSensor(QString::fromLatin1(id));
    sensors.AddBundle(QStringLiteral("99-OMRA"))->AddSensor(QStringLiteral("KEEP"));

    params.strFileName = QDir(env.tempPath()).filePath(QStringLiteral("db.xlsx"));
    WriteXlsxFile(ChannelBook(), params.strFileName);
    QString header;
    EXPECT_FALSE(io.Import(header));
    EXPECT_EQ(header, "V2 bench");
    // The empty record passes the serial check as unit 0 and fails on its
    // channel; the failed import leaves the database and the bundles alone.
    EXPECT_EQ(Items(), (std::vector<std::pair<int, QStringList>>{{6, {"\t0\t\t"}}}));
    EXPECT_EQ(db.GetItemList()->GetSize(), 0);
    EXPECT_EQ(Bundle("0-OMRA"), nullptr);
    EXPECT_EQ(Bundle("345-OMRA"), nullptr);
    EXPECT_EQ(Bundle("12-OMRA")->GetSensorIDs(), (QStringList{"OLD1", "OLD2", "OLD3"}));

    // With the empty record crossed out the book is taken.
    Workbook book = ChannelBook();
    book.sheets[1].Format(7, 3).diagonalUp = BorderEdge{1, 2, -1};
    WriteXlsxFile(book, params.strFileName);
    EXPECT_TRUE(io.Import(header)) << io.GetErrRep()->GetText().toStdString();
    EXPECT_EQ(FieldsOf(db), (std::vector<Fields>{{"Cabin", "12", 1, "ACC2"}, {"Cabin", "345", 1, "MIC1"},
                                                 {"Engine", "12", 0, "ACC1"}}));
    // The bundles of the units met start empty; others stay.
    EXPECT_EQ(Bundle("12-OMRA")->GetSensorIDs(), (QStringList{"ACC1", "ACC2"}));
    EXPECT_EQ(Bundle("345-OMRA")->GetSensorIDs(), (QStringList{"", "MIC1"}));
    EXPECT_EQ(Bundle("99-OMRA")->GetSensorIDs(), QStringList{"KEEP"});
}

TEST_F(ChannelDBImport, WorkbookFaultsOfTheSheetAndTheRange)
{
    params.strFileName = QStringLiteral("in/memory.xlsx");
    QString header;
    Workbook book = ChannelBook();
    book.sheets[1].SetName(QStringLiteral("channeldb"));
    EXPECT_FALSE(io.ImportWorkbook(book, header));
    EXPECT_EQ(Items(), (std::vector<std::pair<int, QStringList>>{{13, {params.strFileName, "ChannelDB"}}}));
    EXPECT_EQ(io.GetErrRep()->GetText(), Caption(13) + params.strFileName + "\tChannelDB\r\n\r\n");

    // A note without the range, or with a key not followed by "=".
    for (const char* note : {"FILE_VERSION=1", "EXPORT_RANGE B2:C13", "EXPORT_RANGE=B2:", ""}) {
        book = ChannelBook();
        book.sheets[1].SetNote(1, 1, QString::fromLatin1(note));
        EXPECT_FALSE(io.ImportWorkbook(book, header)) << note;
        EXPECT_EQ(Items(), (std::vector<std::pair<int, QStringList>>{{14, {params.strFileName}}})) << note;
        EXPECT_EQ(io.GetErrRep()->GetText(),
                  "### EXPORT RANGE NOT FOUND ###\r\n[File Name]\r\n" + params.strFileName + "\r\n\r\n");
    }

    // A range of more records than are read.
    book = ChannelBook();
    book.sheets[1].SetNote(1, 1, QStringLiteral("EXPORT_RANGE=A2:XFD1048576"));
    book.sheets[1].SetText(1048576, 5, QStringLiteral("far"));
    EXPECT_FALSE(io.ImportWorkbook(book, header));
    EXPECT_EQ(Items().back(), (std::pair<int, QStringList>{16, {params.strFileName}}));
}

TEST_F(ChannelDBImport, WorkbookCrossingMarks)
{
    params.strFileName = QStringLiteral("marks.xlsx");
    Workbook book;
    book.sheets.emplace_back(QStringLiteral("ChannelDB"));
    WorkbookSheet& s = book.sheets[0];
    s.SetNote(1, 1, QStringLiteral("EXPORT_RANGE=A2:A13"));
    int row = 2;
    for (const char* sensor : {"ACC1", "ACC2", "MIC1"})
        for (const char* text : {"5", "1", sensor, "Engine"})
            s.SetText(row++, 1, QString::fromLatin1(text));
    // Record 1: channel text with every run struck; record 2: a diagonal
    // of style none (not crossed); record 3: a diagonal up line.
    WorkbookCell struck;
    struck.text = QStringLiteral("1");
    struck.textStruck = true;
    s.Append(3, 1, WorkbookCell(struck));
    s.Format(7, 1).diagonalDown = BorderEdge{-4142, 2, -1};
    s.Format(11, 1).diagonalUp = BorderEdge{13, -4138, -1};
    QString header;
    EXPECT_TRUE(io.ImportWorkbook(book, header)) << io.GetErrRep()->GetText().toStdString();
    EXPECT_EQ(FieldsOf(db), (std::vector<Fields>{{"Engine", "5", 0, "ACC2"}}));
    EXPECT_EQ(header, "SEA Model");
}

} // namespace
