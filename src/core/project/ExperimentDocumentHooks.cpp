/*
 * Keeps the one process-wide hook in a function-local static, so it exists, empty, whenever it is
 * first asked for.
 */
#include "core/project/ExperimentDocumentHooks.h"

#include <utility>

namespace {
OpenDAQRawDataHook& OpenHook()
{
    static OpenDAQRawDataHook hook;
    return hook;
}
} // namespace

OpenDAQRawDataHook SetOpenDAQRawDataHook(OpenDAQRawDataHook hook) { return std::exchange(OpenHook(), std::move(hook)); }
const OpenDAQRawDataHook& GetOpenDAQRawDataHook() { return OpenHook(); }
