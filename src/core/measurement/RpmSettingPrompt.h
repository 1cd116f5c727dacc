#pragma once
// The RPM range dialog of averaging over experiments: edits start, end and
// step of the record; false when cancelled. The application installs it;
// without one the dialog counts as cancelled.
#include <functional>

class CRPMOptions;

using RpmSettingPrompt = std::function<bool(CRPMOptions&)>;
RpmSettingPrompt SetRpmSettingPrompt(RpmSettingPrompt prompt);
const RpmSettingPrompt& GetRpmSettingPrompt();
