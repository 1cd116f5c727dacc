// A project file opened as a document and closed again.
#include "FuzzSupport.h"

#include "core/project/VARNODoc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Init();
    const QString path = fuzz::WriteFile(QStringLiteral("project.vrn"), data, size);
    CVARNODoc doc;
    if (doc.OnOpenDocument(path))
        doc.OnCloseDocument();
    return 0;
}
