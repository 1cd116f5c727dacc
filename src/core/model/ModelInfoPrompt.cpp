#include "core/model/ModelInfoPrompt.h"

#include <utility>

namespace {
ModelInfoPrompt& Prompt()
{
    static ModelInfoPrompt prompt;
    return prompt;
}
} // namespace

void SetModelInfoPrompt(ModelInfoPrompt prompt) { Prompt() = std::move(prompt); }
const ModelInfoPrompt& GetModelInfoPrompt() { return Prompt(); }
