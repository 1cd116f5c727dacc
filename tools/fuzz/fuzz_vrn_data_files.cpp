// The data files a project file's experiments read, read from the file
// alone (the shared-folder question reads the other project files so).
#include "FuzzSupport.h"

#include "core/project/DataFileReaders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Init();
    const QString path = fuzz::WriteFile(QStringLiteral("project.vrn"), data, size);
    CoreStatus status;
    (void)ReadDataFilesOfProjectFile(path, status);
    fuzz::Tell(status);
    return 0;
}
