// The data files a project file's experiments read, read from the file
// alone (the shared-folder question reads the other project files so), and
// whether the file begins as a project file (how the files beside are known).
#include "FuzzSupport.h"

#include "core/project/DataFileReaders.h"
#include "core/projectbase/ProjectFolders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Init();
    const QString path = fuzz::WriteFile(QStringLiteral("project.vrn"), data, size);
    (void)HoldsProjectFileHead(path);
    CoreStatus status;
    (void)ReadDataFilesOfProjectFile(path, status);
    fuzz::Tell(status);
    return 0;
}
