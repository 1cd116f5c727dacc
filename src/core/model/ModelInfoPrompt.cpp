/*
 * Keeps one process-wide prompt in a function-local static, built on first use; installing another
 * hands back the previous one.
 */
#include "core/model/ModelInfoPrompt.h"

#include <utility>

namespace {
ModelInfoPrompt& Prompt()
{
    static ModelInfoPrompt prompt;
    return prompt;
}
} // namespace

ModelInfoPrompt SetModelInfoPrompt(ModelInfoPrompt prompt) { return std::exchange(Prompt(), std::move(prompt)); }
const ModelInfoPrompt& GetModelInfoPrompt() { return Prompt(); }
