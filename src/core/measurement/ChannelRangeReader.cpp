/*
 * Keeps one process-wide reader in a function-local static; setting a new one returns the previous
 * for restoring.
 */
#include "core/measurement/ChannelRangeReader.h"

#include <utility>

namespace {
ChannelRangeReader& Reader()
{
    static ChannelRangeReader reader;
    return reader;
}
} // namespace

ChannelRangeReader SetChannelRangeReader(ChannelRangeReader reader) { return std::exchange(Reader(), std::move(reader)); }
const ChannelRangeReader& GetChannelRangeReader() { return Reader(); }
