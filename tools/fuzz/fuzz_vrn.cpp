// A project file opened as a document and closed again, and read for the
// data files it reads without being opened.
#include "FuzzSupport.h"

#include "core/project/DataFileReaders.h"
#include "core/project/VARNODoc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Init();
    const QString path = fuzz::WriteFile(QStringLiteral("project.vrn"), data, size);
    CVARNODoc doc;
    if (doc.OnOpenDocument(path))
        doc.OnCloseDocument();
    CoreStatus read;
    (void)ReadDataFilesOfProjectFile(path, read);
    fuzz::Tell(read);
    return 0;
}
