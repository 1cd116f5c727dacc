// The sensor database text file read into a sensor project: every sensor
// read holds a sensitivity above 0, a limit of 0 (no limit) or above that
// a float holds, and a G flag of 0, 1 or 2, read whole.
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
        if (!(channel.fSensitivity > 0.0f) || !std::isfinite(channel.fSensitivity) || !(channel.fLimit >= 0.0f) ||
            !std::isfinite(channel.fLimit) || channel.nGFlag < 0 || channel.nGFlag > 2)
            __builtin_trap();
    }
    return 0;
}
