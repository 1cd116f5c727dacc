#include "core/measurement/ChannelRangeReader.h"

#include <utility>

namespace {
ChannelRangeReader& Reader()
{
    static ChannelRangeReader reader;
    return reader;
}
} // namespace

void SetChannelRangeReader(ChannelRangeReader reader) { Reader() = std::move(reader); }
const ChannelRangeReader& GetChannelRangeReader() { return Reader(); }
