// libFuzzer entry of the sensor list import from workbooks: the sheets
// "Accel", "Mic" and "Hammer" are read into rows, each row becomes a record
// and goes through the checks into a sensor database (its sensitivity and
// limit read whole, with the row's unit allowed after the number).
//
// Input whose first byte is 'P' is taken as a whole workbook file. Any
// other input lays the three sheets out from text: form feeds separate the
// sheets, line feeds the rows (from row 1), tabs the cells (from column A).
#include "FuzzSupport.h"

#include "core/channels/SensorProject.h"
#include "core/office/Workbook.h"
#include "core/planning/SensorListImport.h"
#include "platform/UiSink.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

Workbook LaidOut(const QByteArray& bytes)
{
    Workbook book;
    const QStringList sheets = QString::fromUtf8(bytes).split(QLatin1Char('\f'));
    const char* names[] = {"Accel", "Mic", "Hammer"};
    for (int s = 0; s < sheets.size() && s < 3; ++s) {
        book.sheets.emplace_back(QString::fromLatin1(names[s]));
        const QStringList rows = sheets[s].split(QLatin1Char('\n'));
        for (int r = 0; r < rows.size() && r < 4096; ++r) {
            const QStringList cells = rows[r].split(QLatin1Char('\t'));
            for (int c = 0; c < cells.size() && c < 16; ++c)
                book.sheets.back().SetText(r + 1, c + 1, cells[c]);
        }
    }
    return book;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Init();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    Workbook book;
    if (!bytes.isEmpty() && bytes[0] == 'P') {
        WorkbookReadLimits limits;
        try {
            book = ReadXlsxData(bytes, QStringLiteral("fuzz.xlsx"), limits);
        } catch (const CWorkbookException&) {
            return 0;
        }
    } else {
        book = LaidOut(bytes);
    }
    CImportSensorListFromExcel reader;
    reader.ReadBook(book);
    CSensorProject project;
    for (const SensorListRow& row : reader.GetRows()) {
        CoreStatus made;
        const SENSORINFO record = MakeSensorListRecord(row, made);
        fuzz::Tell(made);
        if (!made.ok())
            continue;
        // A number taken is one a float holds.
        if (!std::isfinite(record.channel.fSensitivity) || !std::isfinite(record.channel.fLimit))
            __builtin_trap();
        CoreStatus status;
        const CSensor* sensor = ImportSensorListRecord(project, record, status);
        // A sensor added is stored per m/s2.
        if (sensor && sensor->GetSensorInfo().channel.nGFlag != 0)
            __builtin_trap();
        fuzz::Tell(status);
    }
    DefaultUiSink().Clear();
    return 0;
}
