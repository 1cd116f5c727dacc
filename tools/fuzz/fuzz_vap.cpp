// libFuzzer entry of the analysis project file reader: the input is read as
// the bytes of an exported analysis project; a project that reads is
// written out again and read back.
#include "FuzzSupport.h"

#include "core/analysis/AnalysisProject.h"
#include "platform/CoreStatus.h"
#include "core/project/AnalysisExchange.h"
#include "platform/Archive.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Init();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    CoreStatus status;
    std::unique_ptr<CAnalysisProject> project(exchange::ReadAnalysisProjectData(bytes, QStringLiteral("fuzz.vap"), &status));
    fuzz::Tell(status);
    if (!project)
        return 0;
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    try {
        CArchive ar(&out, CArchive::store);
        ar.WriteObject(project.get());
        ar.Close();
    } catch (const CException&) {
        return 0;
    }
    std::unique_ptr<CAnalysisProject> again(exchange::ReadAnalysisProjectData(out.data(), QStringLiteral("again.vap")));
    return 0;
}
