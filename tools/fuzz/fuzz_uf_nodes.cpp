// The node table text file, read and written back.
#include "FuzzSupport.h"

#include "core/planning/UFNodeMap.h"
#include "platform/Exceptions.h"

// Puts the input into a file first, because the map reads its table from a path.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Init();
    const QString path = fuzz::WriteFile(QStringLiteral("UFNodeTable.txt"), data, size);
    CUFNodeMap map;
    QString header;
    const CoreStatus read = map.ReadFile(path, header);
    fuzz::Tell(read);
    // A table that fails to read is not written back.
    if (read.ok())
        map.WriteBody();
    return 0;
}
