// libFuzzer entry: workbook files of any content through the .xlsx reader
// and, for input that starts as a compound file, the old .xls reader; a
// damaged file must end in a workbook error, never in a crash.
//
// Input whose first byte is 'P' is taken as a whole .xlsx file. Any other
// input is taken as the XML of a sheet part (the first half) and of the
// shared strings (the second half), packed here into an otherwise valid
// stored archive (see FuzzWorkbook.h).
#include "FuzzSupport.h"
#include "FuzzWorkbook.h"

#include "core/office/Workbook.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Init();
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    WorkbookReadLimits limits;
    try {
        const Workbook book = input.startsWith(QByteArray::fromHex("D0CF11E0"))
                                  ? ReadWorkbookFile(fuzz::WriteFile(QStringLiteral("fuzz.xls"), input), limits)
                                  : ReadXlsxData(fuzz::WorkbookInput(input), QStringLiteral("fuzz.xlsx"), limits);
        for (const WorkbookSheet& sheet : book.sheets)
            for (const auto& [row, cells] : sheet.Rows())
                for (const WorkbookSheet::Entry& e : cells)
                    (void)e.cell.Text();
    } catch (const CWorkbookException&) {
    }
    return 0;
}
