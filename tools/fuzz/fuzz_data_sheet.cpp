// A workbook sheet converted back into a data text file, as the
// workbook-to-text command does. The input is a workbook as fuzz_workbook
// takes it (see FuzzWorkbook.h).
#include "FuzzSupport.h"
#include "FuzzWorkbook.h"

#include "core/office/ExcelConverters.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Init();
    const QString path = fuzz::WriteFile(QStringLiteral("data.xlsx"), fuzz::WorkbookInput(fuzz::Bytes(data, size)));
    // Without a model only names with a wave suffix pass; a sheet it cannot
    // convert gives a failed status.
    ZuExcel2Text converter(nullptr);
    fuzz::Tell(converter.Convert(path, 0));
    return 0;
}
