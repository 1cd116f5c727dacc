#include "core/measurement/RpmSettingPrompt.h"

#include <utility>

namespace {
RpmSettingPrompt& Prompt()
{
    static RpmSettingPrompt prompt;
    return prompt;
}
} // namespace

void SetRpmSettingPrompt(RpmSettingPrompt prompt) { Prompt() = std::move(prompt); }
const RpmSettingPrompt& GetRpmSettingPrompt() { return Prompt(); }
