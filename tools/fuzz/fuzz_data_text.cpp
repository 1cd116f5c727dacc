// A data text file (loss factors or input powers) converted into the sheet
// of a new workbook, as the text-to-workbook command does.
#include "FuzzSupport.h"

#include "core/office/ExcelConverters.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Init();
    const QString path = fuzz::WriteFile(QStringLiteral("data.txt"), data, size);
    // A file it cannot convert gives a failed status.
    ZuText2Excel converter;
    fuzz::Tell(converter.Convert(fuzz::Folder() + QStringLiteral("/data.xlsx"), {path}));
    return 0;
}
