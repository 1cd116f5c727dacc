// libFuzzer entry of the channel database import: the input is read as a
// text file, as a workbook file, or as a workbook laid out from text, and
// imported into a database against a model of two subsystems and a sensor
// database of three sensors; the report's text is made each time.
//
// Input whose first byte is 'P' is taken as a whole workbook file. Input
// whose first byte is 'W' lays out the sheet "ChannelDB": the first line
// (up to a line feed) is the note of cell A1, every further line a row from
// row 2, cut at tabs into cells from column A. A cell beginning with '-' is
// struck through, one beginning with '\' has a diagonal line, and a cell
// "^k" (k a digit) merges it with the k cells below. Any other input is a
// text file.
#include "FuzzSupport.h"

#include "core/acquisition/OmraChDB.h"
#include "core/acquisition/OmraChIO.h"
#include "core/channels/SensorProject.h"
#include "core/elements/ZuStringList.h"
#include "core/office/Workbook.h"
#include "core/projectbase/BaseProject.h"
#include "core/projectbase/OpenProjectDocument.h"
#include "platform/UiSink.h"
#include "support/FakeSensorRoot.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace {

Workbook LaidOut(const QByteArray& bytes)
{
    Workbook book;
    book.sheets.emplace_back(QStringLiteral("ChannelDB"));
    WorkbookSheet& sheet = book.sheets[0];
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    sheet.SetNote(1, 1, lines.value(0));
    for (int r = 1; r < lines.size() && r < 4096; ++r) {
        const QStringList cells = lines[r].split(QLatin1Char('\t'));
        for (int c = 0; c < cells.size() && c < 64; ++c) {
            const QString& text = cells[c];
            const int row = r + 1;
            const int column = c + 1;
            if (text.startsWith(QLatin1Char('^')) && text.size() == 2 && text[1].isDigit()) {
                sheet.AddMerge(WorkbookRange{row, column, row + text[1].digitValue(), column});
                continue;
            }
            sheet.SetText(row, column, text);
            if (text.startsWith(QLatin1Char('-')))
                sheet.Format(row, column).strikethrough = true;
            if (text.startsWith(QLatin1Char('\\')))
                sheet.Format(row, column).diagonalDown = BorderEdge{1, 2, -1};
        }
    }
    return book;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Init();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    testing_support::FakeSensorRoot root;
    COmraChDB db;
    COmraChIO::CParams params;
    params.strFileName = QStringLiteral("fuzz.txt");
    params.pChDB = &db;
    params.pRoot = &root;
    COmraChIO io;
    io.SetParams(&params);
    QString header;
    if (!bytes.isEmpty() && bytes[0] == 'P') {
        WorkbookReadLimits limits;
        try {
            io.ImportWorkbook(ReadXlsxData(bytes, QStringLiteral("fuzz.xlsx"), limits), header);
        } catch (const CWorkbookException&) {
        }
    } else if (!bytes.isEmpty() && bytes[0] == 'W') {
        io.ImportWorkbook(LaidOut(bytes.mid(1)), header);
    } else {
        io.ImportText(bytes, header);
    }
    (void)io.GetErrRep()->GetText();
    // Every entry kept passed the checks.
    const COmraChDB::CItemList& items = *db.GetItemList();
    for (int i = 0; i < items.GetSize(); ++i)
        if (items.GetAt(i)->GetChannel() > 1 || !root.GetSensorProject()->FindSensor(items.GetAt(i)->GetSensorId()))
            __builtin_trap();
    DefaultUiSink().Clear();
    return 0;
}
