// libFuzzer entry of the "[Src]" line scan of a model data file, as the
// import of model data runs it: any file must leave the project's source
// subsystems a set of model subsystems, never crash.
#include "FuzzSupport.h"

#include "core/model/ModelProject.h"
#include "core/modeldb/ModelData.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"

#include <cstddef>
#include <cstdint>

namespace {

// The example model, made once.
struct World {
    CVARNODoc doc;
    CModelProject* model = nullptr;
    World()
    {
        model = new CModelProject(QStringLiteral("Model"));
        doc.GetProject()->AddProject(model);
        model->CreateASEAModelData(fuzz::TestDataPath("/models/small_car.xml"));
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Init();
    static World world;
    static const QString path = fuzz::WriteFile(QStringLiteral("model.txt"), data, size);
    fuzz::WritePath(path, data, size);
    CVARNOProject* root = world.doc.GetProject();
    root->ReadSourceSubsystems(path);
    const CZuSubsystemTable& sources = *root->GetSubsystemTable();
    for (int i = 0; i < sources.GetCount(); ++i)
        if (!root->GetModelData()->GetSubsystem(sources[i], FALSE, FALSE))
            __builtin_trap();
    return 0;
}
