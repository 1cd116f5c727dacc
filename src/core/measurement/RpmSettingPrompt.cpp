/*
 * Keeps the prompt in a function-local static, built on first use, so even calls during static
 * initialisation find it constructed.
 */
#include "core/measurement/RpmSettingPrompt.h"

#include <utility>

namespace {
RpmSettingPrompt& Prompt()
{
    static RpmSettingPrompt prompt;
    return prompt;
}
} // namespace

RpmSettingPrompt SetRpmSettingPrompt(RpmSettingPrompt prompt) { return std::exchange(Prompt(), std::move(prompt)); }
const RpmSettingPrompt& GetRpmSettingPrompt() { return Prompt(); }
