// The hybrid model's text files of target energy ratios and transmission
// coupling loss factors, read into a model project of the example model.
#include "FuzzSupport.h"

#include "core/model/ModelProject.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Init();
    const QString path = fuzz::WriteFile(QStringLiteral("hsea.txt"), data, size);
    CModelProject project(QStringLiteral("Model"));
    project.CreateASEAModelData(fuzz::TestDataPath("/models/small_car.xml"));
    fuzz::Tell(project.ImportTargetERs(path));
    fuzz::Tell(project.ImportTransmissionCLFs(path));
    return 0;
}
