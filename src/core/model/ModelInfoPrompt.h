#pragma once
// The model information prompt of a new analytical model: gives the chosen
// model file, empty when cancelled. The application installs it; without
// one, an open-file prompt asks.
#include <QString>
#include <functional>

class CModelProject;

using ModelInfoPrompt = std::function<QString(CModelProject&)>;
ModelInfoPrompt SetModelInfoPrompt(ModelInfoPrompt prompt);
const ModelInfoPrompt& GetModelInfoPrompt();
