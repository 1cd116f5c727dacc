#pragma once
// What the project document asks of the experiment documents, which live
// in the application: opening stored acquisition data in one for
// automation. The application installs it.
#include <functional>

class CMElement;

// Automation: opens the acquisition data of an experiment (a
// CDAQExperiment of the DAQ project) in a new experiment document and
// gives the experiment project read from it; null when none opened. Empty:
// nothing opens.
using OpenDAQRawDataHook = std::function<CMElement*(CMElement* daqProject, CMElement* experiment)>;
OpenDAQRawDataHook SetOpenDAQRawDataHook(OpenDAQRawDataHook hook);
const OpenDAQRawDataHook& GetOpenDAQRawDataHook();
