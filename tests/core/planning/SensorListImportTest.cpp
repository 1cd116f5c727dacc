// Sensor lists from a workbook: where each sheet's data begin, where they
// end, the title, the unit column, missing sheets, the numbers of the
// cells, and the checks and the per-G conversion when the rows reach the
// sensor database.
#include "core/channels/SensorProject.h"
#include "core/office/Workbook.h"
#include "core/planning/SensorListImport.h"
#include "core/channels/SensorProperties.h"
#include "platform/Format.h"
#include "platform/Resources.h"
#include "platform/TypedNumber.h"
#include "support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

void Row(WorkbookSheet& s, int row, std::initializer_list<const char*> texts)
{
    int column = 1;
    for (const char* t : texts)
        s.SetText(row, column++, QString::fromUtf8(t));
}

// "Accel" titled in A1 with data from row 5; "Mic" as given; "Hammer" from
// row 2 with an empty serial number in its third row.
Workbook SensorBook(bool withMic = true)
{
    Workbook book;
    book.sheets.emplace_back(QStringLiteral("Accel"));
    WorkbookSheet& accel = book.sheets.back();
    Row(accel, 1, {"#@Bench sensors"});
    Row(accel, 2, {"ignored", "x", "x", "x", "1", "G", "1"});
    Row(accel, 4, {"ID", "Maker", "Model", "Serial", "Sens", "Unit", "Limit", "Comment"});
    Row(accel, 5, {"A1", "Kistler", "8702", "1001", "100", " g ", "50", "front"});
    Row(accel, 6, {"A2", "PCB", "352", "1002", "10.2", "m/s2", "490", ""});
    if (withMic) {
        book.sheets.emplace_back(QStringLiteral("Mic"));
        WorkbookSheet& mic = book.sheets.back();
        Row(mic, 1, {"Microphones"});
        Row(mic, 2, {"M1", "GRAS", "40AE", "2001", "50", "140", "cabin"});
    }
    book.sheets.emplace_back(QStringLiteral("Hammer"));
    WorkbookSheet& hammer = book.sheets.back();
    Row(hammer, 1, {"Hammers"});
    Row(hammer, 2, {"H1", "PCB", "086C03", "3001", "2.25", "2200", ""});
    Row(hammer, 3, {"H2", "PCB", "086C03", "3002", "2.3", "2200", ""});
    Row(hammer, 4, {"H3", "PCB", "086C03", "", "2.3", "2200", ""});
    Row(hammer, 5, {"H4", "PCB", "086C03", "3004", "2.3", "2200", ""});
    return book;
}

} // namespace

TEST(SensorListImport, SheetsBeginAtTheirTitleAndEndAtAnEmptySerial)
{
    testing_support::TestEnvironment env;
    CImportSensorListFromExcel reader;
    EXPECT_EQ(reader.ReadBook(SensorBook()), 1);
    EXPECT_EQ(reader.GetTitle(), "Bench sensors");
    EXPECT_EQ(reader.GetRowCount(CImportSensorListFromExcel::kAccel), 2);
    EXPECT_EQ(reader.GetRowCount(CImportSensorListFromExcel::kMic), 1);
    EXPECT_EQ(reader.GetRowCount(CImportSensorListFromExcel::kHammer), 2);
    EXPECT_EQ(reader.GetColumns(CImportSensorListFromExcel::kAccel).size(), 8u);
    EXPECT_EQ(reader.GetColumns(CImportSensorListFromExcel::kMic).size(), 7u);

    const std::vector<SensorListRow> rows = reader.GetRows();
    ASSERT_EQ(rows.size(), 5u);
    QStringList ids;
    for (const SensorListRow& r : rows)
        ids << QStringLiteral("%1:%2").arg(r.nImage).arg(r.strID);
    EXPECT_EQ(ids, (QStringList{"1:A1", "1:A2", "2:M1", "3:H1", "3:H2"}));
    EXPECT_EQ(rows[0].strUnit, "mV/G");
    EXPECT_EQ(rows[0].strLimit, "50");
    EXPECT_EQ(rows[0].strComment, "front");
    EXPECT_EQ(rows[1].strUnit, "mV/m/s2");
    EXPECT_EQ(rows[2].strUnit, "mV/Pa");
    EXPECT_EQ(rows[2].strLimit, "140");
    EXPECT_EQ(rows[2].strComment, "cabin");
    EXPECT_EQ(rows[4].strUnit, "mV/N");
}

TEST(SensorListImport, MissingSheetStillListsTheOthers)
{
    testing_support::TestEnvironment env;
    const QString path = QDir(env.tempPath()).filePath(QStringLiteral("sensors.xlsx"));
    WriteXlsxFile(SensorBook(false), path);
    CImportSensorListFromExcel reader;
    // The sheet search is not told: a workbook that was read is done.
    EXPECT_TRUE(reader.ReadWorkbook(path).ok());
    EXPECT_EQ(reader.GetRows().size(), 4u);
    EXPECT_EQ(reader.GetRowCount(CImportSensorListFromExcel::kMic), 0);
    EXPECT_EQ(reader.GetTitle(), "Bench sensors");

    // A later sheet's title replaces an earlier one; without any the
    // default title stays.
    Workbook book = SensorBook();
    book.sheets[2].SetText(1, 1, QStringLiteral("#@Hammer list"));
    EXPECT_EQ(reader.ReadBook(book), 1);
    EXPECT_EQ(reader.GetTitle(), "Hammer list");
    EXPECT_EQ(reader.GetRowCount(CImportSensorListFromExcel::kHammer), 1); // rows 5 on
    book = SensorBook();
    book.sheets[0].SetText(1, 1, QStringLiteral("Accelerometers"));
    EXPECT_EQ(reader.ReadBook(book), 1);
    EXPECT_EQ(reader.GetTitle(), ResString(CImportSensorListFromExcel::kDefaultTitle));
    // From row 2, which is read, to row 3, which has no serial number.
    EXPECT_EQ(reader.GetRowCount(CImportSensorListFromExcel::kAccel), 1);
    EXPECT_EQ(reader.GetRows()[0].strID, "ignored");

    EXPECT_FALSE(reader.ReadWorkbook(QDir(env.tempPath()).filePath(QStringLiteral("missing.xlsx"))).ok());
    EXPECT_TRUE(reader.GetRows().empty());
}

// A file that cannot be read as a workbook is named, with the workbook
// layer's reason below as a sentence of its own, and lists no rows.
TEST(SensorListImport, AFileThatIsNoWorkbookIsToldWithTheReason)
{
    testing_support::TestEnvironment env;
    const QString missing = QDir(env.tempPath()).filePath(QStringLiteral("missing.xlsx"));
    const QString text = QDir(env.tempPath()).filePath(QStringLiteral("sensors.xlsx"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("ID\tmanufacturer\nA-1\tNone\n");
    file.close();
    for (const QString& path : {missing, text}) {
        SCOPED_TRACE(path.toStdString());
        CImportSensorListFromExcel reader;
        const CoreStatus read = reader.ReadWorkbook(path);
        EXPECT_FALSE(read.ok());
        EXPECT_EQ(read.Text(), QStringLiteral("The workbook %1 could not be read.").arg(path));
        EXPECT_FALSE(read.Detail().isEmpty());
        EXPECT_TRUE(read.Detail().endsWith(QLatin1Char('.'))) << read.Detail().toStdString();
        EXPECT_FALSE(read.Detail().contains(path)) << "the reason alone: the message names the file";
        EXPECT_TRUE(reader.GetRows().empty());
    }
}

TEST(SensorListImport, UnitCellsAndRecords)
{
    for (const char* g : {"G", " g ", "g", "\tG", "mV/G", "mv/g"})
        EXPECT_EQ(NormaliseAccelUnit(QString::fromLatin1(g)), "mV/G") << g;
    for (const char* perSI : {"", " ", "m/s2", "mV/m/s2", "MV/M/S2"})
        EXPECT_EQ(NormaliseAccelUnit(QString::fromLatin1(perSI)), "mV/m/s2") << perSI;
    // A unit the list does not know stays as it is, for the import to refuse.
    for (const char* other : {"GG", "pC/g", "mV/Pa", "V/g"})
        EXPECT_EQ(NormaliseAccelUnit(QString::fromLatin1(other)), QString::fromLatin1(other)) << other;

    SensorListRow row;
    row.nImage = 1;
    row.strID = QStringLiteral("A1");
    row.strSensitivity = QStringLiteral(" 100.5 mV/g ");
    row.strUnit = QStringLiteral("mV/G");
    row.strLimit = QStringLiteral("50G");
    row.strComment = QStringLiteral("not taken");
    CoreStatus made;
    const SENSORINFO info = MakeSensorListRecord(row, made);
    ASSERT_TRUE(made.ok());
    EXPECT_EQ(info.channel.nUnitCode, 7);
    EXPECT_EQ(info.channel.nGFlag, 1);
    EXPECT_EQ(info.channel.fSensitivity, 100.5f);
    EXPECT_EQ(info.channel.fLimit, 50.0f);
    EXPECT_EQ(info.channel.nIndex, -1);
    EXPECT_TRUE(info.channel.strText.isEmpty());
    for (const auto& [image, code] : {std::pair{2, 15}, std::pair{3, 8}, std::pair{0, -1}, std::pair{4, -1}}) {
        row.nImage = image;
        EXPECT_EQ(MakeSensorListRecord(row, made).channel.nUnitCode, code) << image;
    }
}

// The Unit cell takes the units the list knows for the row's kind, as the
// list shows them or without their "mV/", either case: a unit per g is
// converted to per m/s2 on import (100 mV/g = 100 / 9.80665 = 10.197162
// mV/(m/s2); 50 g = 50 x 9.80665 = 490.3325 m/s2); any other unit is
// refused with the units the row takes, and the row is not imported.
TEST(SensorListImport, TheUnitCellTakesTheListsUnitsConvertedAsWrittenOrIsRefused)
{
    testing_support::TestEnvironment env;
    struct Case {
        int image;
        const char* unit;
        const char* shown; // null: refused
        float sensitivity; // stored, when taken
        float limit;
    };
    const float perG = 10.197162f;  // 100 / 9.80665, worked by hand
    const float gLimit = 490.3325f; // 50 * 9.80665
    const Case cases[] = {
        {1, "mV/G", "mV/G", perG, gLimit},
        {1, "mV/g", "mV/G", perG, gLimit},
        {1, "G", "mV/G", perG, gLimit},
        {1, " g ", "mV/G", perG, gLimit},
        {1, "mV/m/s2", "mV/m/s2", 100.0f, 50.0f},
        {1, "m/s2", "mV/m/s2", 100.0f, 50.0f},
        {2, "mV/Pa", "mV/Pa", 100.0f, 50.0f},
        {2, "pa", "mV/Pa", 100.0f, 50.0f},
        {3, "mV/N", "mV/N", 100.0f, 50.0f},
        {3, "N", "mV/N", 100.0f, 50.0f},
        {1, "pC/g", nullptr, 0, 0},
        {1, "V/g", nullptr, 0, 0},
        {1, "", nullptr, 0, 0},
        {1, "mV/Pa", nullptr, 0, 0},
        {1, "mV/G/G", nullptr, 0, 0},
        {2, "mV/G", nullptr, 0, 0},
        {2, "m/s2", nullptr, 0, 0},
        {3, "mV/Pa", nullptr, 0, 0},
    };
    const char* taken[] = {"", "mV/G, G, mV/m/s2, m/s2", "mV/Pa, Pa", "mV/N, N"};
    for (const Case& c : cases) {
        SensorListRow row;
        row.nImage = c.image;
        row.strID = QStringLiteral("A%1").arg(&c - cases);
        row.strSensitivity = QStringLiteral("100");
        row.strLimit = QStringLiteral("50");
        row.strUnit = QString::fromLatin1(c.unit);
        QString unit;
        const CoreStatus read = ReadSensorListUnit(row, unit);
        CoreStatus made;
        const SENSORINFO record = MakeSensorListRecord(row, made);
        CSensorProject project;
        CoreStatus imported;
        const CSensor* sensor = made.ok() ? ImportSensorListRecord(project, record, imported) : nullptr;
        if (!c.shown) {
            EXPECT_FALSE(read.ok()) << c.unit;
            EXPECT_EQ(read.Text(), QStringLiteral("The unit of the sensor \"%1\", \"%2\", is not one this list takes. "
                                                  "Enter one of these: %3.")
                                       .arg(row.strID, row.strUnit, QString::fromLatin1(taken[c.image])));
            EXPECT_EQ(made.Text(), read.Text()) << "the row is not imported";
            EXPECT_EQ(sensor, nullptr);
            continue;
        }
        ASSERT_TRUE(read.ok()) << c.unit << ": " << read.Text().toStdString();
        EXPECT_EQ(unit, QString::fromLatin1(c.shown));
        ASSERT_NE(sensor, nullptr) << c.unit << ": " << made.Text().toStdString() << imported.Text().toStdString();
        EXPECT_EQ(sensor->GetChannelInfo().nGFlag, 0) << c.unit;
        EXPECT_FLOAT_EQ(sensor->GetChannelInfo().fSensitivity, c.sensitivity) << c.unit;
        EXPECT_FLOAT_EQ(sensor->GetChannelInfo().fLimit, c.limit) << c.unit;
    }
    // The number cells may end in the unit the Unit cell writes.
    SensorListRow row;
    row.nImage = 1;
    row.strID = QStringLiteral("A1");
    row.strSensitivity = QStringLiteral("100 mV/G");
    row.strLimit = QStringLiteral("50 g");
    row.strUnit = QStringLiteral("g");
    CoreStatus made;
    const SENSORINFO record = MakeSensorListRecord(row, made);
    ASSERT_TRUE(made.ok()) << made.Text().toStdString();
    EXPECT_EQ(record.channel.nGFlag, 1);
    EXPECT_EQ(record.channel.fSensitivity, 100.0f);
}

// A manufacturer, model or serial number of a workbook that the sensor
// file cannot keep is refused on import, as an ID is.
TEST(SensorListImport, ATextTheSensorFileCannotKeepIsRefusedOnImport)
{
    testing_support::TestEnvironment env;
    CSensorProject project;
    const QString tooLong(256, QLatin1Char('9'));
    for (const auto& [field, text] : {std::pair{1, QStringLiteral("A\tB")}, std::pair{2, QStringLiteral("M\nX")},
                                      std::pair{3, tooLong}, std::pair{0, tooLong}}) {
        SENSORINFO record = SENSORINFO::NewSensor();
        record.strID = QStringLiteral("A1");
        QString* texts[] = {&record.strID, &record.strManufacturer, &record.strModel, &record.strSerialNumber};
        *texts[field] = text;
        record.channel.nUnitCode = 7;
        record.channel.fSensitivity = 1.0f;
        record.channel.fLimit = 1.0f;
        CoreStatus status;
        EXPECT_EQ(ImportSensorListRecord(project, record, status), nullptr) << field;
        EXPECT_EQ(status.id(), SensorPropertyIds::TextNotKept) << field;
    }
    EXPECT_TRUE(project.GetSensors().empty());
}

// A sensitivity or limit cell is a number read whole, which the unit the
// list shows for it may follow; anything else is said as what it is (no
// number, or beyond what a float holds) with the sensor and the text.
TEST(SensorListImport, ASensitivityOrLimitIsANumberWithItsUnitOrIsRefused)
{
    testing_support::TestEnvironment env;
    const QString noNumber = ResString(TypedNumberIds::NotANumber);
    struct Case {
        const char* sensitivity;
        const char* limit;
        const char* unit;
        float wantSensitivity; // when taken
        float wantLimit;
        UINT refusal; // 0: taken
        bool beyondFloat;
    };
    const Case cases[] = {
        {"10.197162", "490.3325", "mV/m/s2", 10.197162f, 490.3325f, 0, false},
        {"100 mV/G", "50 G", "mV/G", 100.0f, 50.0f, 0, false},
        {" 100mv/g ", "50 g", "mV/G", 100.0f, 50.0f, 0, false},
        {"50 mV/Pa", "140 Pa", "mV/Pa", 50.0f, 140.0f, 0, false},
        {"2.25 mV/N", "2200N", "mV/N", 2.25f, 2200.0f, 0, false},
        {"1e-3", "1E3", "mV/m/s2", 1e-3f, 1000.0f, 0, false},
        {"1,5", "50", "mV/G", 0, 0, kSensorListSensitivityNotReadMessage, false},
        {"100.5abc", "50", "mV/G", 0, 0, kSensorListSensitivityNotReadMessage, false},
        {"0x10", "50", "mV/G", 0, 0, kSensorListSensitivityNotReadMessage, false},
        {"inf", "50", "mV/G", 0, 0, kSensorListSensitivityNotReadMessage, false},
        {"", "50", "mV/G", 0, 0, kSensorListSensitivityNotReadMessage, false},
        {"mV/G", "50", "mV/G", 0, 0, kSensorListSensitivityNotReadMessage, false},
        {"100 mV/Pa", "50", "mV/G", 0, 0, kSensorListSensitivityNotReadMessage, false}, // not the row's unit
        {"1e39", "50", "mV/G", 0, 0, kSensorListSensitivityNotReadMessage, true},
        {"-1e39", "50", "mV/G", 0, 0, kSensorListSensitivityNotReadMessage, true},
        {"100", "1e39", "mV/G", 0, 0, kSensorListLimitNotReadMessage, true},
        {"100", "50 mV/G", "mV/G", 0, 0, kSensorListLimitNotReadMessage, false}, // the sensitivity's unit
        {"100", "50 m/s2", "mV/G", 0, 0, kSensorListLimitNotReadMessage, false},
        {"100", "12abc", "mV/m/s2", 0, 0, kSensorListLimitNotReadMessage, false},
        {"1,5", "1e39", "mV/G", 0, 0, kSensorListSensitivityNotReadMessage, false}, // the sensitivity first
    };
    for (const Case& c : cases) {
        SensorListRow row;
        // A microphone's or a hammer's row for their units.
        const QString unit = QString::fromUtf8(c.unit);
        row.nImage = unit == QLatin1String("mV/Pa") ? 2 : unit == QLatin1String("mV/N") ? 3 : 1;
        row.strID = QStringLiteral("A1");
        row.strSensitivity = QString::fromUtf8(c.sensitivity);
        row.strLimit = QString::fromUtf8(c.limit);
        row.strUnit = QString::fromUtf8(c.unit);
        CoreStatus made;
        const SENSORINFO info = MakeSensorListRecord(row, made);
        const QString label = QStringLiteral("%1 / %2 %3").arg(row.strSensitivity, row.strLimit, row.strUnit);
        if (c.refusal == 0) {
            ASSERT_TRUE(made.ok()) << label.toStdString() << ": " << made.Text().toStdString();
            EXPECT_EQ(info.channel.fSensitivity, c.wantSensitivity) << label.toStdString();
            EXPECT_EQ(info.channel.fLimit, c.wantLimit) << label.toStdString();
            continue;
        }
        EXPECT_EQ(made.id(), c.refusal) << label.toStdString();
        const QString text = c.refusal == kSensorListSensitivityNotReadMessage ? row.strSensitivity : row.strLimit;
        EXPECT_EQ(made.Text(), FormatResString(c.refusal, {QStringLiteral("A1"), text})) << label.toStdString();
        if (c.beyondFloat)
            EXPECT_TRUE(made.Detail().startsWith(QStringLiteral("Enter a number between"))) << made.Detail().toStdString();
        else
            EXPECT_EQ(made.Detail(), noNumber) << label.toStdString();
    }
}

// An ID that the sensor file and the lists could not keep is refused with
// the ID shown, its control characters written out; other IDs are taken.
TEST(SensorListImport, AnIdWithAControlCharacterIsRefused)
{
    testing_support::TestEnvironment env;
    CSensorProject project;
    const std::pair<QString, QString> refused[] = {
        {QStringLiteral("A\tB"), QStringLiteral("A\\tB")},
        {QStringLiteral("A\nB"), QStringLiteral("A\\nB")},
        {QStringLiteral("A\r"), QStringLiteral("A\\r")},
        {QString(QStringLiteral("A")) + QChar(0) + QStringLiteral("B"), QStringLiteral("A\\x00B")},
        {QStringLiteral("A\x1f"), QStringLiteral("A\\x1F")},
        {QStringLiteral("A") + QChar(0x2028), QStringLiteral("A\\x2028")},
    };
    for (const auto& [id, shown] : refused) {
        SENSORINFO record = SENSORINFO::NewSensor();
        record.strID = id;
        record.channel.nUnitCode = 7;
        record.channel.fSensitivity = 1.0f;
        record.channel.fLimit = 1.0f;
        CoreStatus status;
        EXPECT_EQ(ImportSensorListRecord(project, record, status), nullptr) << shown.toStdString();
        EXPECT_EQ(status.Text(), FormatResString(SensorPropertyIds::IdHoldsControlCharacter, {shown}));
    }
    EXPECT_TRUE(project.GetSensors().empty());
    for (const QString& id : {QStringLiteral("A B"), QStringLiteral("Sensor #1"), QStringLiteral("\u5927\u200f1")}) {
        SENSORINFO record = SENSORINFO::NewSensor();
        record.strID = id;
        record.channel.nUnitCode = 7;
        record.channel.fSensitivity = 1.0f;
        record.channel.fLimit = 1.0f;
        CoreStatus status;
        EXPECT_NE(ImportSensorListRecord(project, record, status), nullptr) << id.toStdString();
    }
}

TEST(SensorListImport, RowsReachTheDatabaseAfterTheirChecks)
{
    testing_support::TestEnvironment env;
    CImportSensorListFromExcel reader;
    reader.ReadBook(SensorBook());
    CSensorProject project;
    std::vector<UINT> messages;
    for (const SensorListRow& row : reader.GetRows()) {
        CoreStatus status;
        CoreStatus made;
        const SENSORINFO record = MakeSensorListRecord(row, made);
        ASSERT_TRUE(made.ok()) << made.Text().toStdString();
        const CSensor* sensor = ImportSensorListRecord(project, record, status);
        EXPECT_EQ(sensor != nullptr, status.ok());
        messages.push_back(status.id());
    }
    EXPECT_EQ(messages, std::vector<UINT>(5, 0));
    // " g ": 100 mV/G and 50 G stored as 10.197 mV/(m/s2) and 490.3325 m/s2.
    const CSensor* a1 = project.FindSensor(QStringLiteral("A1"));
    ASSERT_NE(a1, nullptr);
    EXPECT_EQ(a1->GetSensorInfo().channel.nGFlag, 0);
    EXPECT_FLOAT_EQ(a1->GetChannelInfo().fSensitivity, 10.197162f);
    EXPECT_FLOAT_EQ(a1->GetChannelInfo().fLimit, 490.3325f);
    EXPECT_EQ(a1->GetSensorInfo().strManufacturer, "Kistler");
    EXPECT_FLOAT_EQ(project.FindSensor(QStringLiteral("A2"))->GetChannelInfo().fSensitivity, 10.2f);
    EXPECT_EQ(project.FindSensor(QStringLiteral("M1"))->GetUnitCode(), 15);
    EXPECT_EQ(project.FindSensor(QStringLiteral("H2"))->GetUnitCode(), 8);

    // The same rows again add nothing: each is refused with 7137 and its ID.
    for (const SensorListRow& row : reader.GetRows()) {
        CoreStatus status;
        CoreStatus made;
        EXPECT_EQ(ImportSensorListRecord(project, MakeSensorListRecord(row, made), status), nullptr);
        EXPECT_EQ(status.id(), kSensorListIdTakenMessage);
        EXPECT_EQ(status.args().size(), 1u);
        EXPECT_EQ(status.args()[0], FmtArg(row.strID));
    }
    EXPECT_TRUE(env.ui().Calls().empty());

    SENSORINFO bad = SENSORINFO::NewSensor();
    bad.strID = QStringLiteral("N1");
    bad.channel.nUnitCode = 7;
    bad.channel.fLimit = 10.0f;
    CoreStatus status;
    EXPECT_EQ(ImportSensorListRecord(project, bad, status), nullptr);
    EXPECT_EQ(status.id(), kSensorListSensitivityMessage);
    bad.channel.fSensitivity = 1.0f;
    bad.channel.fLimit = 0.0f;
    EXPECT_EQ(ImportSensorListRecord(project, bad, status), nullptr);
    EXPECT_EQ(status.id(), kSensorListLimitMessage);
    bad.channel.fLimit = 1.0f;
    bad.channel.nUnitCode = -1;  // no folder: refused without a message
    EXPECT_EQ(ImportSensorListRecord(project, bad, status), nullptr);
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(status.id(), 0u);
}

// A sensitivity and a limit are above 0: a cell beyond the floats or not
// above 0 is refused with the range the cell takes, from the smallest
// float above 0 to the largest; the ends are taken.
TEST(SensorListImport, ACellStatesTheRangeAboveZeroItTakes)
{
    testing_support::TestEnvironment env;
    const QString range = QStringLiteral("Enter a number between 1.4013e-45 and 3.4028235e+38.");
    const struct {
        const char* text;
        bool taken;
        float value;
    } cases[] = {
        {"1e39", false, 0.0f},       {"-1e39", false, 0.0f},
        {"0", false, 0.0f},          {"-2", false, 0.0f},
        {"1e-46", false, 0.0f},      {"1.4013e-45", true, std::numeric_limits<float>::denorm_min()},
        {"3.4028235e+38", true, std::numeric_limits<float>::max()},
        {"2.5", true, 2.5f},
    };
    for (const auto& c : cases) {
        for (const SensorListNumber which : {SensorListNumber::Sensitivity, SensorListNumber::Limit}) {
            SCOPED_TRACE(std::string(c.text) + (which == SensorListNumber::Limit ? " limit" : " sensitivity"));
            SensorListRow row;
            row.nImage = 1;
            row.strID = QStringLiteral("A1");
            row.strUnit = QStringLiteral("mV/m/s2");
            (which == SensorListNumber::Sensitivity ? row.strSensitivity : row.strLimit) = QString::fromLatin1(c.text);
            float value = -1.0f;
            const CoreStatus read = ReadSensorListNumber(row, which, value);
            if (c.taken) {
                EXPECT_TRUE(read.ok()) << read.Detail().toStdString();
                EXPECT_EQ(value, c.value);
                continue;
            }
            EXPECT_FALSE(read.ok());
            EXPECT_EQ(read.Detail(), range);
            EXPECT_EQ(value, -1.0f) << "left alone";
        }
    }
}

// An acceleration per G is stored per m/s2: a sensitivity the division by
// 9.80665 takes to 0 (below half the smallest float above 0 once divided,
// about 6.9e-45 mV/G) or a limit the product takes beyond the largest float
// (above about 3.47e37 G) is refused with the range of its field, and the
// database stays as it was; the values just inside are taken.
TEST(SensorListImport, APerGValueConvertedOutOfItsRangeIsRefusedWithTheRange)
{
    testing_support::TestEnvironment env;
    const QString range = QStringLiteral("a number from 1.4013e-45 to 3.4028235e+38.");
    const struct {
        const char* sensitivity;
        const char* limit;
        UINT refused; // 0: taken
        const char* start;
    } cases[] = {
        {"1.4013e-45", "1", kSensorListSensitivityNotConvertedMessage,
         "The sensor \"A1\" cannot be taken: its sensitivity 1.4013e-45 mV/G would become 0 mV/(m/s2), and a "
         "sensitivity is "},
        {"5.6e-45", "1", kSensorListSensitivityNotConvertedMessage,
         "The sensor \"A1\" cannot be taken: its sensitivity 5.60519e-45 mV/G would become 0 mV/(m/s2), and a "
         "sensitivity is "},
        {"1e-44", "1", 0, ""},
        {"1", "3.4028235e+38", kSensorListLimitNotConvertedMessage,
         "The sensor \"A1\" cannot be taken: its limit 3.4028235e+38 G would become "},
        {"1", "3.5e37", kSensorListLimitNotConvertedMessage,
         "The sensor \"A1\" cannot be taken: its limit 3.5e+37 G would become "},
        {"1", "3.4e37", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sensitivity) + " mV/G, " + c.limit + " G");
        SensorListRow row;
        row.nImage = 1;
        row.strID = QStringLiteral("A1");
        row.strUnit = QStringLiteral("mV/G");
        row.strSensitivity = QString::fromLatin1(c.sensitivity);
        row.strLimit = QString::fromLatin1(c.limit);
        CoreStatus made;
        const SENSORINFO record = MakeSensorListRecord(row, made);
        ASSERT_TRUE(made.ok()) << made.Text().toStdString();
        CSensorProject project;
        CoreStatus status;
        const CSensor* sensor = ImportSensorListRecord(project, record, status);
        if (c.refused == 0) {
            ASSERT_NE(sensor, nullptr) << status.Text().toStdString();
            EXPECT_GT(sensor->GetChannelInfo().fSensitivity, 0.0f);
            EXPECT_LE(sensor->GetChannelInfo().fLimit, std::numeric_limits<float>::max());
            continue;
        }
        EXPECT_EQ(sensor, nullptr);
        EXPECT_TRUE(project.GetSensors().empty());
        EXPECT_EQ(status.id(), c.refused);
        EXPECT_TRUE(status.Text().startsWith(QString::fromLatin1(c.start))) << status.Text().toStdString();
        EXPECT_TRUE(status.Text().endsWith(range)) << status.Text().toStdString();
    }
}
