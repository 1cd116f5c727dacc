// A model file read into an analytical model, with the example model's
// ".dat" companion beside it.
#include "FuzzSupport.h"

#include "core/model/ASEAModelData.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Init();
    static const bool companion = QFile::copy(fuzz::TestDataPath("/models/small_car.dat"),
                                              fuzz::Folder() + QStringLiteral("/model.dat"));
    (void)companion;
    const QString path = fuzz::WriteFile(QStringLiteral("model.xml"), data, size);
    CASEAModelData model(nullptr);
    fuzz::Tell(model.LoadModelFile(path));
    return 0;
}
