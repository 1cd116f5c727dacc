// A model data file imported into a model project of the example model,
// as a text file and as an archive.
#include "FuzzSupport.h"

#include "core/model/ModelProject.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Init();
    const QString path = fuzz::WriteFile(QStringLiteral("data.txt"), data, size);
    CModelProject project(QStringLiteral("Model"));
    project.CreateASEAModelData(fuzz::TestDataPath("/models/small_car.xml"));
    for (const BOOL binary : {FALSE, TRUE}) {
        CoreStatus status;
        project.ImportModelData(path, binary, &status);
        fuzz::Tell(status);
    }
    return 0;
}
