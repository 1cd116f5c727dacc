#include "core/project/ExperimentDocumentHooks.h"

#include <utility>

namespace {
OpenDAQRawDataHook& OpenHook()
{
    static OpenDAQRawDataHook hook;
    return hook;
}
} // namespace

void SetOpenDAQRawDataHook(OpenDAQRawDataHook hook) { OpenHook() = std::move(hook); }
const OpenDAQRawDataHook& GetOpenDAQRawDataHook() { return OpenHook(); }
