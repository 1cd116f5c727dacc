/*
 * Turns the three sensor sheets of a workbook into rows of text, and such rows into sensors of a
 * project. ReadWorkbook or ReadBook fills the column lists and the title, GetRows joins the
 * columns into one list, MakeSensorListRecord parses a row's texts into a record, and
 * ImportSensorListRecord checks the record and adds it. Cells stay text until
 * MakeSensorListRecord, so an unreadable unit or number is refused there with its sensor ID and
 * not while the workbook is read. The unit matters to the numbers too, because a number may end in
 * it.
 */
#include "core/planning/SensorListImport.h"

#include "core/channels/SensorProject.h"
#include "core/channels/SensorProperties.h"
#include "core/office/ExcelWrapper.h"
#include "core/office/Workbook.h"
#include "core/planning/ExpPlan.h"
#include "platform/NumberText.h"
#include "platform/Resources.h"
#include "platform/TypedNumber.h"

#include <limits>
#include <utility>

namespace {

QString CellText(const WorkbookSheet& sheet, int row, int column)
{
    const WorkbookCell* cell = sheet.Cell(row, column);
    return cell ? cell->Text() : QString();
}

} // namespace

CoreStatus CImportSensorListFromExcel::ReadWorkbook(const QString& path)
{
    // Rows of an earlier read go first, so a failed read leaves none behind.
    for (auto& columns : m_columns)
        columns.clear();
    m_title = ResString(kDefaultTitle);
    CExcelWrapper excel;
    if (!excel.Create(FALSE) || !excel.Open(path) || !excel.GetWorkbook()) {
        CoreStatus failed = CoreStatus::Failed(PlanningIds::WorkbookNotRead, {path}).WithDetail(excel.GetLastReason());
        excel.Quit();
        return failed;
    }
    // Missing sheets give no rows; the sheet search is not told.
    ReadBook(*excel.GetWorkbook());
    excel.CloseWorkbook(FALSE);
    excel.Quit();
    return {};
}

int CImportSensorListFromExcel::ReadBook(const Workbook& book)
{
    m_title = ResString(kDefaultTitle);
    // Each sheet is read in its own statement, so a missing one does not keep the later ones from
    // being read. A title is overwritten in this order: with one on Accel and one on Hammer,
    // Hammer's stays.
    const int accel = ReadAccelSheet(book);
    const int mic = ReadMicSheet(book);
    const int hammer = ReadHammerSheet(book);
    return accel && mic && hammer ? 1 : 0;
}

int CImportSensorListFromExcel::ReadAccelSheet(const Workbook& book)
{
    return ReadSheet(book, QStringLiteral("Accel"), kAccel, 8);
}

int CImportSensorListFromExcel::ReadMicSheet(const Workbook& book)
{
    return ReadSheet(book, QStringLiteral("Mic"), kMic, 7);
}

int CImportSensorListFromExcel::ReadHammerSheet(const Workbook& book)
{
    return ReadSheet(book, QStringLiteral("Hammer"), kHammer, 7);
}

int CImportSensorListFromExcel::ReadSheet(const Workbook& book, const QString& name, Sheet which, int columns)
{
    std::vector<QStringList>& out = m_columns[which];
    // The empty columns are laid out before the search, so a missing sheet still has its 8 or 7
    // lists, each without rows.
    out.assign(static_cast<std::size_t>(columns), QStringList());
    const int index = book.FindSheet(name);
    if (index < 0)
        return 0;
    const WorkbookSheet& sheet = book.sheets[static_cast<std::size_t>(index)];
    const QString a1 = CellText(sheet, 1, 1);
    int row = 2;
    if (a1.startsWith(QLatin1String("#@"))) {
        m_title = a1.mid(2);
        row = 5;
    }
    // Column 4 is the serial number, whose first empty cell ends the sheet even when filled rows
    // follow. Each row appends to every column, empty cells too, so the lists stay equally long
    // and GetRows can use one row index for them all.
    for (; row <= kMaxWorkbookRows && !CellText(sheet, row, 4).isEmpty(); ++row)
        for (int c = 0; c < columns; ++c)
            out[static_cast<std::size_t>(c)].append(CellText(sheet, row, c + 1));
    return 1;
}

int CImportSensorListFromExcel::GetRowCount(Sheet sheet) const
{
    const auto& columns = m_columns[sheet];
    return columns.empty() ? 0 : static_cast<int>(columns[0].size());
}

std::vector<SensorListRow> CImportSensorListFromExcel::GetRows() const
{
    std::vector<SensorListRow> rows;
    for (int s = kAccel; s <= kHammer; ++s) {
        const Sheet sheet = static_cast<Sheet>(s);
        const auto& c = m_columns[sheet];
        for (int r = 0; r < GetRowCount(sheet); ++r) {
            SensorListRow row;
            row.nImage = s + 1;
            row.strID = c[0][r];
            row.strManufacturer = c[1][r];
            row.strModel = c[2][r];
            row.strSerialNumber = c[3][r];
            row.strSensitivity = c[4][r];
            // Only the accelerometer sheet has a unit column, so in the others the limit and the
            // comment sit one column further left.
            if (sheet == kAccel) {
                row.strUnit = NormaliseAccelUnit(c[5][r]);
                row.strLimit = c[6][r];
                row.strComment = c[7][r];
            } else {
                row.strUnit = sheet == kMic ? QStringLiteral("mV/Pa") : QStringLiteral("mV/N");
                row.strLimit = c[5][r];
                row.strComment = c[6][r];
            }
            rows.push_back(row);
        }
    }
    return rows;
}

namespace {

const QString kPerG = QStringLiteral("mV/G");
const QString kPerMetrePerSecondSquared = QStringLiteral("mV/m/s2");
const QString kPerVolt = QStringLiteral("mV/");

// The units the list knows for a row of that image, in the list's form.
QStringList UnitsOfImage(int image)
{
    switch (image) {
    case 1: return {kPerG, kPerMetrePerSecondSquared};
    case 2: return {QStringLiteral("mV/Pa")};
    case 3: return {QStringLiteral("mV/N")};
    default: return {};
    }
}

// The unit of the list's form that the text writes (as the list shows it
// or without its "mV/", either case, blanks around); empty for none.
QString UnitWritten(const QString& text, const QStringList& units)
{
    const QString written = text.trimmed();
    // For " g " the trimmed "g" differs from "mV/G" but matches what follows its three characters
    // "mV/", and "mV/G" is returned.
    for (const QString& unit : units)
        if (written.compare(unit, Qt::CaseInsensitive) == 0 ||
            written.compare(unit.mid(kPerVolt.size()), Qt::CaseInsensitive) == 0)
            return unit;
    return {};
}

} // namespace

QString NormaliseAccelUnit(const QString& text)
{
    if (text.trimmed().isEmpty())
        return kPerMetrePerSecondSquared;
    const QString unit = UnitWritten(text, UnitsOfImage(1));
    // Unknown text is kept so that the later refusal can quote what the cell held.
    return unit.isEmpty() ? text : unit;
}

CoreStatus ReadSensorListUnit(const SensorListRow& row, QString& unit)
{
    // An image outside 1 to 3 has no units, so whatever the text, it is refused with an empty list
    // of units.
    const QStringList units = UnitsOfImage(row.nImage);
    const QString written = UnitWritten(row.strUnit, units);
    if (written.isEmpty()) {
        // The units the row takes, each as the list shows it and without its "mV/".
        QStringList taken;
        for (const QString& u : units)
            taken << u << u.mid(kPerVolt.size());
        return CoreStatus::Failed(kSensorListUnitNotReadMessage,
                                  {row.strID, QuotedStart(row.strUnit), taken.join(QStringLiteral(", "))});
    }
    unit = written;
    return {};
}

QString SensorListCellUnit(const SensorListRow& row, SensorListNumber which)
{
    QString unit;
    // An unreadable unit is no failure here: the number is then read with no unit to cut off.
    if (!ReadSensorListUnit(row, unit).ok())
        return {};
    return which == SensorListNumber::Sensitivity ? unit : unit.mid(kPerVolt.size());
}

CoreStatus ReadSensorListNumber(const SensorListRow& row, SensorListNumber which, float& value)
{
    const QString& text = which == SensorListNumber::Sensitivity ? row.strSensitivity : row.strLimit;
    QStringView number = QStringView(text).trimmed();
    const QString unit = SensorListCellUnit(row, which);
    // The cell must be longer than the unit, so one holding just the unit is left whole and
    // refused as no number. "100 mV/G" is cut to "100 ", whose trailing blank the reader allows.
    if (!unit.isEmpty() && number.size() > unit.size() && number.endsWith(unit, Qt::CaseInsensitive))
        number.chop(unit.size());
    // A sensitivity and a limit take the ranges of values entered
    // (SensorProperties.h: both above 0), and the cell says that range.
    const typed_number::Reading read = typed_number::Read(
        number, which == SensorListNumber::Sensitivity ? SensorSensitivityField() : EnteredSensorLimitField());
    if (!read.value) {
        const UINT message = which == SensorListNumber::Sensitivity ? kSensorListSensitivityNotReadMessage
                                                                    : kSensorListLimitNotReadMessage;
        return CoreStatus::Failed(message, {row.strID, text}).WithDetail(read.refusal.Text());
    }
    value = static_cast<float>(*read.value);
    return {};
}

SENSORINFO MakeSensorListRecord(const SensorListRow& row, CoreStatus& status)
{
    SENSORINFO info = SENSORINFO::NewSensor();
    info.strID = row.strID;
    info.strManufacturer = row.strManufacturer;
    info.strModel = row.strModel;
    info.strSerialNumber = row.strSerialNumber;
    static constexpr int kUnitCodes[3] = {kUnitCodeAcceleration, kUnitCodeMicrophone, kUnitCodeHammer};
    info.channel.nUnitCode = row.nImage >= 1 && row.nImage <= 3 ? kUnitCodes[row.nImage - 1] : -1;
    QString unit;
    status = row.nImage >= 1 && row.nImage <= 3 ? ReadSensorListUnit(row, unit) : CoreStatus();
    // Each number is read only while the status is good, so the first failure is the one reported.
    // Another image skips the unit step, but its numbers are still read.
    if (status.ok())
        status = ReadSensorListNumber(row, SensorListNumber::Sensitivity, info.channel.fSensitivity);
    if (status.ok())
        status = ReadSensorListNumber(row, SensorListNumber::Limit, info.channel.fLimit);
    // The unit is in the list's form by now, so a cell reading "g" sets the flag as well.
    info.channel.nGFlag = unit == kPerG ? 1 : 0;
    return info;
}

// The record is taken by value, so the unit conversion changes this copy and the caller's record
// keeps its numbers per G. AddSensor comes last, after every check has passed.
CSensor* ImportSensorListRecord(CSensorProject& project, SENSORINFO record, CoreStatus& status)
{
    status = CheckSensorID(record.strID);
    if (!status.ok())
        return nullptr;
    const std::pair<SensorText, const QString*> texts[] = {{SensorText::Id, &record.strID},
                                                           {SensorText::Manufacturer, &record.strManufacturer},
                                                           {SensorText::Model, &record.strModel},
                                                           {SensorText::SerialNumber, &record.strSerialNumber}};
    for (const auto& [which, text] : texts) {
        status = CheckSensorText(which, *text);
        if (!status.ok())
            return nullptr;
    }
    if (project.FindOne(record.strID, TRUE)) {
        status = CoreStatus::Failed(kSensorListIdTakenMessage, {record.strID});
        return nullptr;
    }
    // Written as "not above 0" so that a NaN, for which the comparison is false, is refused as
    // well.
    if (!(record.channel.fSensitivity > 0.0f)) {
        status = CoreStatus::Failed(kSensorListSensitivityMessage, {record.strID});
        return nullptr;
    }
    if (!(record.channel.fLimit > 0.0f)) {
        status = CoreStatus::Failed(kSensorListLimitMessage, {record.strID});
        return nullptr;
    }
    // With 1 G at about 9.81 m/s2, 100 mV/G becomes about 10.2 mV/m/s2 and a limit of 50 G about
    // 490 m/s2.
    if (record.channel.nUnitCode == kUnitCodeAcceleration && record.channel.nGFlag == 1) {
        // Stored per m/s2: a value the conversion takes outside the range
        // of its field (a sensitivity that becomes 0, a limit beyond the
        // largest float) is refused with that range.
        status = ConvertPerGToPerMs2(record.strID, record.channel.fSensitivity, record.channel.fLimit);
        if (!status.ok())
            return nullptr;
        // The flag must change together with the numbers, or the sensor would hold values per m/s2
        // marked as per G.
        record.channel.nGFlag = 0;
    }
    CSensor* sensor = project.AddSensor(record);
    // The project can still turn the record down; the status must then fail too, or null would
    // come back with a good status.
    if (!sensor)
        status = CoreStatus::Failed();
    return sensor;
}
