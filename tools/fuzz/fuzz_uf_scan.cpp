// A universal file scanned for its datasets 58, then the values of every
// dataset found read as spectra and as RPM data.
#include "FuzzSupport.h"

#include "core/planning/UFData.h"
#include "core/planning/UFScanner.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Init();
    const QString path = fuzz::WriteFile(QStringLiteral("input.unv"), data, size);
    CUFScanner scanner;
    fuzz::Tell(scanner.ScanFile(path));
    TAG_UFREADOPTIONS plain;
    TAG_UFREADOPTIONS all;
    all.reload = all.reverse = all.gToSI = all.squareRoot = 1;
    for (const auto& index : scanner.GetIndexes()) {
        CHALVFreqData spectrum;
        spectrum.SetIndex(*index);
        fuzz::Tell(spectrum.Load(fuzz::Folder(), &plain));
        CHALVRpmData rpm;
        rpm.SetIndex(*index);
        fuzz::Tell(rpm.Load(fuzz::Folder(), &all));
    }
    return 0;
}
