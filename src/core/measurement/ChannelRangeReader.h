#pragma once
// The input range in use of an acquisition channel, as the process-wide
// acquisition interface reports it; the acquisition library installs it.
// Without one the experiment project keeps its own values.
#include <functional>

using ChannelRangeReader = std::function<float(int channel)>;
ChannelRangeReader SetChannelRangeReader(ChannelRangeReader reader);
const ChannelRangeReader& GetChannelRangeReader();
