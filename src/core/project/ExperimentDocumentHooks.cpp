#include "core/project/ExperimentDocumentHooks.h"

#include <utility>

namespace {
CloseExperimentDocumentsHook& CloseHook()
{
    static CloseExperimentDocumentsHook hook;
    return hook;
}
OpenDAQRawDataHook& OpenHook()
{
    static OpenDAQRawDataHook hook;
    return hook;
}
} // namespace

void SetCloseExperimentDocumentsHook(CloseExperimentDocumentsHook hook) { CloseHook() = std::move(hook); }
const CloseExperimentDocumentsHook& GetCloseExperimentDocumentsHook() { return CloseHook(); }

void SetOpenDAQRawDataHook(OpenDAQRawDataHook hook) { OpenHook() = std::move(hook); }
const OpenDAQRawDataHook& GetOpenDAQRawDataHook() { return OpenHook(); }
