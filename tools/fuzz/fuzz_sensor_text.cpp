// The sensor database text file read into a sensor project.
#include "FuzzSupport.h"

#include "core/channels/SensorProject.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Init();
    const QString path = fuzz::WriteFile(QStringLiteral("sensors.txt"), data, size);
    CSensorProject sensors;
    QString title;
    fuzz::Tell(sensors.ReadText(path, title));
    return 0;
}
