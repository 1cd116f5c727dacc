// The sensor database text file read into a sensor project: every sensor
// read holds a sensitivity above 0 and a limit a float holds, read whole.
#include "FuzzSupport.h"

#include "core/channels/SensorProject.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Init();
    const QString path = fuzz::WriteFile(QStringLiteral("sensors.txt"), data, size);
    CSensorProject sensors;
    QString title;
    fuzz::Tell(sensors.ReadText(path, title));
    for (const CSensor* sensor : sensors.GetSensors()) {
        const CHANNELINFO& channel = sensor->GetChannelInfo();
        if (!(channel.fSensitivity > 0.0f) || !std::isfinite(channel.fSensitivity) || !std::isfinite(channel.fLimit))
            __builtin_trap();
    }
    return 0;
}
