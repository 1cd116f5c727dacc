#pragma once
// Closes the windows that belong to an analysis project; called by the
// project's destructor, before its contents go. The views install it.
#include <functional>

class CMElement;

using AnalysisWindowsCloser = std::function<void(CMElement*)>;
void SetAnalysisWindowsCloser(AnalysisWindowsCloser closer);
const AnalysisWindowsCloser& GetAnalysisWindowsCloser();
