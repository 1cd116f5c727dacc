// A model file's ".dat" companion read into an analytical model of the
// example model file.
#include "FuzzSupport.h"

#include "core/model/ASEAModelData.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Init();
    static const QString model = [] {
        const QString path = fuzz::Folder() + QStringLiteral("/model.xml");
        QFile::copy(fuzz::TestDataPath("/models/small_car.xml"), path);
        return path;
    }();
    fuzz::WriteFile(QStringLiteral("model.dat"), data, size);
    CASEAModelData analytical(nullptr);
    fuzz::Tell(analytical.LoadModelFile(model));
    return 0;
}
